// The services tab of the purchase register: the grid of the service items, its in-cell
// lists, locks and colours, the reference entry restricted to services, the commands of the
// tab and the field rules (TRegrasCampoItem::CampoServicoAlterado).
#include "ZVFCDCOM.h"

#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFLCGRA.h"
#include "ZVFPedCompra.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVULocalizaNCM.h"
#include "ZVUMensagem.h"
#include "ZVURegrasItemCompra.h"
#include "ZVUSessao.h"
#include "ZVUValoresItemCompra.h"
#include "ZVUZelvarException.h"
#include "zvflcref.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString N(const char* nome) { return AjustaNomeBanco(QString::fromLatin1(nome)); }
bool P35() { return TemPermissao(35); }
QString Aviso() { return QStringLiteral("Aviso"); }
// A field the query does not have reads as an empty string, so a rule can name it without looking
// for it first.
QString Txt(TZQuery* q, const char* campo)
{
    const TZField* f = q->FindField(N(campo));
    return f ? f->AsString().trimmed() : QString();
}
void Forca(TZQuery* q, const char* campo, const QVariant& valor) { TdmRegCompras::DefineForcado(*q, N(campo), valor); }
void EmEdicao(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse && !q->IsEmpty())
        q->Edit();
}
bool EditandoOuInserindo(TZQuery* q)
{
    return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert;
}
void Trava(TZQuery* q, const char* campo, bool v)
{
    if (TZField* f = q->FindField(N(campo)))
        f->ReadOnly = v;
}
// A field that is not in the query counts as locked, whereas Trava passes over it in silence.
// Callers return on a locked field, so they do not go on to write one that does not exist.
bool Travado(TZQuery* q, const char* campo)
{
    const TZField* f = q->FindField(N(campo));
    return !f || f->ReadOnly;
}
// The PIS/COFINS situation that lets its base, rate and value be typed.
bool SituacaoDigitavel(const QString& s)
{
    // A blank situation, 70 to 75 and 98 keep the amounts closed: "50" and "99" give true, "73"
    // and "98" give false. gd_ServicosCalcCellColors paints by the same ranges, so a change here
    // has to be made there too.
    if (s.isEmpty())
        return false;
    const int n = s.toInt();
    return (n < 70 || n > 75) && n != 98;
}
// Copies a combo into an in-cell list, showing the item text and storing the item data, or the
// text itself when an item has no data. It is a snapshot: later changes to the combo do not reach
// the grid until the list is built again.
TZEditorColuna Lista(const QComboBox* c)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < c->count(); ++i) {
        e.itens << c->itemText(i);
        e.valores << (c->itemData(i).isValid() ? c->itemData(i).toString() : c->itemText(i));
    }
    return e;
}
// The grid's field-changed event detached for a scope.
struct CampoAlteradoDesligado {
    // A counter and not a flag, so scopes can nest: two of them take it from 0 to 1 to 2 and back,
    // and gd_ServicosFieldChanged stays silent until the outer one ends. It refers to the caller's
    // counter, which must outlive the scope.
    int& n;
    explicit CampoAlteradoDesligado(int& contador) : n(contador) { ++n; }
    ~CampoAlteradoDesligado() { --n; }
};
const QString MsgNenhumServico = QStringLiteral("Nenhum Serviço foi selecionado.");

struct ColunaServico {
    const char* campo;
    int largura;
    const char* titulo;
};
// This is the order of the grid. SetColunasFixas(4) fixes the first four, VIRTUAL to REFPRO, so a
// column inserted among them pushes REFPRO out of the fixed part. The ~ in a title marks its line
// break.
const ColunaServico ColunasServicos[] = {
    {"VIRTUAL", 4, "Replicar"},
    {"NUMITE", 4, "Nº"},
    {"SITMOV", 3, ""},
    {"REFPRO", 16, "Referência"},
    {"DESMAT", 30, "Descrição"},
    {"ESPMAT", 20, "Especificação"},
    {"NOMDIV", 10, "Divisão~(Nome)"},
    {"NOMITDIV", 10, "Divisão~(Item)"},
    {"NOMSUB", 10, "Subdivisão~(Nome)"},
    {"NOMITSUB", 10, "Subdivisão~(Item)"},
    {"QTDCOM", 10, "Quantidade"},
    {"VLRMOV", 12, "Valor Total do Serviço"},
    {"DESCFO", 20, "CFOP"},
    {"ULTVLR", 12, "Preço Última Compra~nesta Filial"},
    {"PRECOM", 12, "Preço da~Última Compra"},
    {"BASISS", 12, "Base de ISS"},
    {"PERISS", 8, "% de ISS"},
    {"VLRISS", 12, "Valor de ISS"},
    {"CODBUS", 14, "Ref. Busca"},
    {"SITCOF", 8, "CST Cofins"},
    {"BASCOF", 12, "Base Cofins"},
    {"PERCOF", 8, "Percentual~Cofins"},
    {"VLRCOF", 12, "Valor de COFINS"},
    {"SITPIS", 8, "CST PIS"},
    {"BASPIS", 12, "Base PIS"},
    {"PERPIS", 8, "Percentual~PIS"},
    {"VLRPIS", 12, "Valor de PIS"},
    {"CODNCM", 10, "Código NCM"},
    {"NATBCC", 16, "Base de Cálculo de~Crédito de PIS/Cofins"},
    {"CODORI", 14, "Origem"},
    {"ICMTIP", 14, "Tipo de Tributação"},
    {"CODCST", 10, "CST/CSOSN"},
    {"REDITE", 8, "% Redução~Base ICMS"},
    {"BASICM", 12, "Base ICMS"},
    {"ICMITE", 8, "% ICMS"},
    {"VLRICM", 12, "Valor ICMS"},
    {"OUTICM", 12, "Outros ICMS"},
    {"ISEICM", 12, "Isento ICMS"},
};
} // namespace

// Builds the services tab in the order buttons, detail panel, columns, cell editors, events. It
// must run once per window: a second run would create the widgets again and fire each handler
// twice.
void TfrmRegCompras::ConfiguraGradeServicos()
{
    // The tab's own commands and the detail panel.
    auto* barra = qobject_cast<QHBoxLayout*>(FichaServicos->layout()->itemAt(0)->layout());
    bt_ZoomServicos = new QToolButton(FichaServicos);
    bt_ZoomServicos->setObjectName(QStringLiteral("bt_ZoomServicos"));
    bt_ZoomServicos->setText(QStringLiteral("Detalhes"));
    bt_ZoomServicos->setCheckable(true);
    bt_ZoomServicos->setToolTip(QStringLiteral("Ativar exibição detalhada"));
    bt_HistoricoServicos = new QToolButton(FichaServicos);
    bt_HistoricoServicos->setObjectName(QStringLiteral("bt_HistoricoServicos"));
    bt_HistoricoServicos->setText(QStringLiteral("Histórico"));
    bt_HistoricoServicos->setToolTip(QStringLiteral("Visualizar histórico do produto"));
    // Both buttons go in just before the bar's last entry: with 5 entries Detalhes takes index 4
    // and Histórico index 5, leaving the old last entry at 6.
    if (barra) {
        barra->insertWidget(barra->count() - 1, bt_ZoomServicos);
        barra->insertWidget(barra->count() - 1, bt_HistoricoServicos);
    }
    btIncluiServico->setToolTip(QStringLiteral("Incluir item"));
    btExcluiServico->setToolTip(QStringLiteral("Excluir item"));
    pnl_ZoomServicos = new QWidget(FichaServicos);
    pnl_ZoomServicos->setObjectName(QStringLiteral("pnl_ZoomServicos"));
    auto* lz = new QVBoxLayout(pnl_ZoomServicos);
    lz->setContentsMargins(0, 0, 0, 0);
    lv_ZoomServicos = new QTreeWidget(pnl_ZoomServicos);
    lv_ZoomServicos->setObjectName(QStringLiteral("lv_ZoomServicos"));
    lv_ZoomServicos->setRootIsDecorated(false);
    lv_ZoomServicos->setHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Especificação"), QStringLiteral("Unid."),
                                      QStringLiteral("Divisão"), QStringLiteral("Subdivisão")});
    lv_ZoomServicos->setMaximumHeight(70);
    lz->addWidget(lv_ZoomServicos);
    FichaServicos->layout()->addWidget(pnl_ZoomServicos);
    pnl_ZoomServicos->setVisible(false);

    // Columns.
    QStringList colunas;
    for (const ColunaServico& c : ColunasServicos)
        colunas << QStringLiteral("%1\t%2\t%3\tF").arg(N(c.campo)).arg(c.largura).arg(QString::fromUtf8(c.titulo));
    gd_Servicos->setToolTip(QStringLiteral("Tabela com os Serviços desta Compra"));
    gd_Servicos->SetSelected(colunas);
    gd_Servicos->SetColunasFixas(4);
    gd_Servicos->setWordWrap(true);
    gd_Servicos->DefineColunaFigura(N("SITMOV"), [](const QVariant& v) { return FiguraSituacaoItem(v.toString()); });
    gd_Servicos->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        gd_ServicosCalcCellColors(campo, a);
    };
    TZEditorColuna referencia;
    referencia.tipo = TZEditorColuna::ecReticencias;
    referencia.aoClicar = [this](TZGrade&) { DBREFPROServicosCustomDlg(); };
    gd_Servicos->DefineEditorColuna(N("REFPRO"), referencia);
    TZEditorColuna ncm;
    ncm.tipo = TZEditorColuna::ecReticencias;
    ncm.aoClicar = [this](TZGrade&) { DBCODNCMServicosCustomDlg(); };
    gd_Servicos->DefineEditorColuna(N("CODNCM"), ncm);

    // Events: the reference cell left, the row moved, the typed cells, the grid left.
    connect(gd_Servicos->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                TZDataSetModel* m = gd_Servicos->Modelo();
                TZQuery* q = m_dm->qr_Servicos;
                const int c = anterior.isValid() && m ? m->CampoDaColuna(anterior.column()) : -1;
                const QString antes = c >= 0 ? q->Fields(c).FieldName().toUpper() : QString();
                // The reference is resolved when the cell left was REFPRO, its text differs from
                // OLDREFPRO and the query is still on the row left. Model rows count from 0 and
                // RecNo from 1, so row 2 matches RecNo 3. Without the row test, text of the row
                // arrived at could be taken for that of the row left.
                if (anterior.isValid() && atual != anterior && antes == QLatin1String("REFPRO") && anterior.row() == q->RecNo() - 1
                    && Txt(q, "REFPRO") != Txt(q, "OLDREFPRO"))
                    DBREFPROServicosExit();
                gd_ServicosCellChanged();
            });
    connect(gd_Servicos->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) { gd_ServicosFieldChanged(campo); });
    m_conexaoFocoServicos = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        // focusChanged is sent for the whole application. The exit counts when the focus goes from
        // the grid or its editor to another widget of the same window; a dialog, or no widget at
        // all when another program comes forward, does not count.
        const auto naGrade = [this](QWidget* w) { return w && (w == gd_Servicos || gd_Servicos->isAncestorOf(w)); };
        if (naGrade(antes) && !naGrade(agora) && agora && window()->isAncestorOf(agora) && isVisible())
            gd_ServicosExit();
    });
    connect(btIncluiServico, &QToolButton::clicked, this, [this] { bt_IncluirServicoClick(); });
    connect(btExcluiServico, &QToolButton::clicked, this, [this] { bt_ExcluirServicoClick(); });
    connect(bt_ZoomServicos, &QToolButton::clicked, this, [this] { bt_ZoomServicosClick(); });
    connect(bt_HistoricoServicos, &QToolButton::clicked, this, [this] { bt_HistoricoServicosClick(); });
}

// The in-cell lists, once the window's combos are filled: CFOP as the products grid's, the
// PIS/COFINS situations, NATBCC, the origins, the CSTs without the ST codes and the ICMS
// kinds without kind 3.
void TfrmRegCompras::ConfiguraListasServicos()
{
    gd_Servicos->DefineEditorColuna(N("SITPIS"), Lista(cb_SITPISServicos));
    gd_Servicos->DefineEditorColuna(N("SITCOF"), Lista(cb_SITCOFServicos));
    gd_Servicos->DefineEditorColuna(N("NATBCC"), Lista(DBNATBCC_SERV));
    // Builds a list from a lookup query, reading by row number instead of stepping its current
    // record. Codes in fora are left out: in the CST list "00" would be shown as "00 -
    // description" and stored as "00", while "60" is skipped. A closed query gives an empty list.
    const auto lista = [](TZQuery* q, const char* codigo, const char* descricao, const QStringList& fora) {
        TZEditorColuna e;
        e.tipo = TZEditorColuna::ecLista;
        if (!q->Active())
            return e;
        const int c = q->IndiceCampo(N(codigo)), d = q->IndiceCampo(N(descricao));
        for (int r = 0; r < q->RecordCount(); ++r) {
            const QString v = q->ValorLinha(r, c).toString().trimmed();
            if (fora.contains(v))
                continue;
            e.itens << v + QStringLiteral(" - ") + q->ValorLinha(r, d).toString().trimmed();
            e.valores << v;
        }
        return e;
    };
    gd_Servicos->DefineEditorColuna(N("CODORI"), lista(m_dm->qrOrigem, "CODINT", "DESORI", {}));
    gd_Servicos->DefineEditorColuna(
        N("CODCST"), lista(m_dm->qrCST, "CODCST", "DESCST", {"10", "30", "60", "70", "201", "202", "203", "500"}));
    gd_Servicos->DefineEditorColuna(N("ICMTIP"), lista(m_dm->qrDominio, "CODCHR", "DESDOM", {"3"}));
    // The CFOP list shows code, description and status but stores CODTAB, so the value behind an
    // entry is the row's key and not the code on screen.
    TZEditorColuna cfop;
    cfop.tipo = TZEditorColuna::ecLista;
    TZQuery* c = m_dm->qrCFOPItens;
    if (c->Active()) {
        const int codigo = c->IndiceCampo(N("CODCFO")), descricao = c->IndiceCampo(N("DESCFO")), status = c->IndiceCampo(N("STATUS")),
                  chave = c->IndiceCampo(N("CODTAB"));
        for (int r = 0; r < c->RecordCount(); ++r) {
            cfop.itens << c->ValorLinha(r, codigo).toString().trimmed() + QStringLiteral(" - ")
                              + c->ValorLinha(r, descricao).toString().trimmed() + QStringLiteral(" - ")
                              + c->ValorLinha(r, status).toString().trimmed();
            cfop.valores << c->ValorLinha(r, chave).toString();
        }
    }
    gd_Servicos->DefineEditorColuna(N("DESCFO"), cfop);
}

// Brings the detail panel and the field locks in line with the current row. The locks sit on the
// fields and not on the rows, so they must be set again on each move and after each change;
// otherwise a row would keep the locks of the one before.
void TfrmRegCompras::gd_ServicosCellChanged()
{
    TZQuery* q = m_dm->qr_Servicos;
    if (!q->Active())
        return;
    // 1.
    if (pnl_ZoomServicos && pnl_ZoomServicos->isVisible()) {
        // The panel is filled before the permission test, so a user without permission 35 still
        // sees the details. The headings of columns 3 and 4 are taken from the row, as they can
        // differ between items.
        lv_ZoomServicos->clear();
        if (!q->IsEmpty()) {
            lv_ZoomServicos->headerItem()->setText(3, Txt(q, "NOMDIV"));
            lv_ZoomServicos->headerItem()->setText(4, Txt(q, "NOMSUB"));
            auto* item = new QTreeWidgetItem(lv_ZoomServicos);
            for (const auto& [coluna, campo] :
                 {std::pair{0, "DESMAT"}, std::pair{1, "ESPMAT"}, std::pair{2, "CMEDCOM"}, std::pair{3, "NOMITDIV"}, std::pair{4, "NOMITSUB"}})
                item->setText(coluna, Txt(q, campo));
        }
    }
    // 2. The locks of the row.
    if (!P35() || q->IsEmpty())
        return;
    const QString cst = Txt(q, "CODCST");
    // ICMTIP opens with CST 90 alone. REDITE closes for CST 60 and also while bt_EditarNFE is not
    // hidden. The colours in gd_ServicosCalcCellColors repeat these tests, so the two must change
    // together.
    Trava(q, "ICMTIP", cst != QLatin1String("90"));
    Trava(q, "REDITE", !bt_EditarNFE->isHidden() || cst == QLatin1String("60"));
    Trava(q, "REDITEDIF", Txt(q, "CODCSTDIF") == QLatin1String("60"));
    Trava(q, "RETSUB", Txt(q, "DESDOM") != QLatin1String("Tributado"));
    for (const char* c : {"BASCOF", "PERCOF", "VLRCOF"})
        Trava(q, c, !SituacaoDigitavel(Txt(q, "SITCOF")));
    for (const char* c : {"BASPIS", "PERPIS", "VLRPIS"})
        Trava(q, c, !SituacaoDigitavel(Txt(q, "SITPIS")));
    gd_Servicos->AtualizaCores();
}

// Chooses a cell's colours by a chain of rules in which a later match overwrites an earlier one,
// so their order matters. Without permission 35 every cell gets the button colour and the chain
// stops.
void TfrmRegCompras::gd_ServicosCalcCellColors(const QString& campo, TZAparenciaCelula& a)
{
    TZQuery* q = m_dm->qr_Servicos;
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor info = QApplication::palette().color(QPalette::ToolTipBase);
    const QColor janela = QApplication::palette().color(QPalette::Base);
    const QString c = campo.toUpper();
    const TZField* f = q->FindField(campo);
    // 1.
    if ((f && f->ReadOnly && c != QLatin1String("ICMTIP") && q->IndiceCampo(campo) >= gd_Servicos->ColunasFixas()) || !P35())
        a.fundo = face;
    if (!P35())
        return;
    const auto pinta = [&a](const QColor& cor) {
        a.fundo = cor;
        a.texto = Qt::black;
    };
    const auto em = [&c](std::initializer_list<const char*> l) {
        for (const char* n : l)
            if (c == QLatin1String(n))
                return true;
        return false;
    };
    // 2-4.
    if (CompraNova && em({"REFPRO", "QTDCOM", "VLRMOV", "VLRITE", "CODORI", "CODCST"}))
        pinta(info);
    if (em({"SITPIS", "SITCOF", "DESCFO"}))
        pinta(info);
    if (!CompraNova && c == QLatin1String("VLRUNI") && f && f->ReadOnly)
        pinta(face);
    if (em({"BASPIS", "BASCOF"}))
        pinta(face);
    // 5.
    const auto situacao = [&](const char* s) {
        // Gives white for a situation whose amounts can be typed and the face colour for a blank
        // one, 70 to 75 and 98: "50" is white, "73" is not.
        const QString t = Txt(q, s);
        const int n = t.toInt();
        if (!t.isEmpty() && n >= 70 && n <= 75)
            return face;
        return !t.isEmpty() && n != 98 ? QColor(Qt::white) : face;
    };
    if (em({"VLRPIS", "PERPIS"}))
        pinta(situacao("SITPIS"));
    if (em({"VLRCOF", "PERCOF"}))
        pinta(situacao("SITCOF"));
    // 6.
    const QString cst = Txt(q, "CODCST");
    if (c == QLatin1String("ICMTIP"))
        pinta(cst == QLatin1String("90") ? QColor(Qt::white) : face);
    if (c == QLatin1String("RETSUB"))
        pinta(Txt(q, "DESDOM") == QLatin1String("Tributado") ? QColor(Qt::white) : face);
    if (c == QLatin1String("REDITE"))
        pinta(!bt_EditarNFE->isHidden() || cst == QLatin1String("60") ? face : janela);
    // 7.
    if (c == QLatin1String("NATBCC"))
        pinta(NATBCCPermitido(q) ? info : face);
}

// Runs the rules of the column just changed, then the shared service rules, then the row's locks.
// Code that writes a field as a correction holds CampoAlteradoDesligado, so that write is not
// handled as a user's change.
void TfrmRegCompras::gd_ServicosFieldChanged(int campo)
{
    if (m_campoAlteradoDesligado > 0)
        return;
    TZQuery* q = m_dm->qr_Servicos;
    const QString nome = q->Fields(campo).FieldName().toUpper();
    try {
        if (P35() && !q->IsEmpty()) {
            if (nome == QLatin1String("DESCFO"))
                dbCFOPgridCloseUp(true);
            else if (nome == QLatin1String("CODNCM"))
                DBCODNCMServicosExit();
            else if (nome == QLatin1String("SITPIS") || nome == QLatin1String("SITCOF"))
                CalculaPISCOFINS(q);
            else if (nome == QLatin1String("CODORI")) {
                TZQuery* o = m_dm->qrOrigem;
                if (o->Active() && o->Locate(N("CODINT"), q->FieldByName(N("CODORI")).Value()))
                    Forca(q, "DESORI", o->FieldByName(N("DESORI")).Value());
            } else if (nome == QLatin1String("CODCST")) {
                const QString cst = Txt(q, "CODCST");
                if (!cst.isEmpty()) {
                    AlteraCST(q, true, cst);
                    AplicaSituacaoICMS(q, false);
                }
            } else if (nome == QLatin1String("ICMTIP") && Txt(q, "CODCST") == QLatin1String("90")) {
                // The kind chosen: its description, the situation, and the amounts kept.
                TZQuery* d = m_dm->qrDominio;
                if (d->Active() && d->Locate(N("CODCHR"), q->FieldByName(N("ICMTIP")).Value()))
                    Forca(q, "DESDOM", d->FieldByName(N("DESDOM")).Value());
                // Both amounts are saved before AplicaSituacaoICMS, which may rewrite them, and
                // one is put back by kind. With OUTICM 20, ISEICM 50 and kind 1, 50 returns to
                // ISEICM and OUTICM keeps what AplicaSituacaoICMS left; with kind 0, 20 returns to
                // OUTICM.
                Forca(q, "OLDOUTICM", q->FieldByName(N("OUTICM")).Value());
                Forca(q, "OLDISEICM", q->FieldByName(N("ISEICM")).Value());
                AplicaSituacaoICMS(q, false);
                const QString t = Txt(q, "ICMTIP");
                if (t == QLatin1String("1") || t == QLatin1String("2") || t == QLatin1String("4"))
                    Forca(q, "ISEICM", q->FieldByName(N("OLDISEICM")).Value());
                else if (t == QLatin1String("0") || t == QLatin1String("3"))
                    Forca(q, "OUTICM", q->FieldByName(N("OLDOUTICM")).Value());
            }
        }
        // REFPRO is left out because a typed reference is resolved on leaving the cell, in
        // DBREFPROServicosExit, and not at the change itself.
        if (nome != QLatin1String("REFPRO")) {
            RegrasCampo().CampoServicoAlterado(nome);
            DevolveEstadoItem();
        }
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
    // Runs after a reported error as well, so locks and colours fit whatever the row now holds.
    gd_ServicosCellChanged();
}

void TfrmRegCompras::gd_ServicosExit()
{
    TZQuery* q = m_dm->qr_Servicos;
    // A pending reference, one that differs from OLDREFPRO in a row being typed, is resolved
    // before the totals, so the header counts the item it brings in.
    if (q->Active() && EditandoOuInserindo(q) && !Travado(q, "REFPRO") && Txt(q, "REFPRO") != Txt(q, "OLDREFPRO"))
        DBREFPROServicosExit();
    AtualizaTotaisCompra();
}

void TfrmRegCompras::bt_IncluirServicoClick()
{
    if (CompraDeNFe) {
        MostraMensagem(QStringLiteral("Não é possível realizar a inclusão de novos itens em Notas Fiscais Eletrônicas."), Aviso(), 1);
        return;
    }
    TZQuery* q = m_dm->qr_Servicos;
    if (!q->Active())
        return;
    // A row being typed with no reference yet is left in place, so a second press does not add
    // another blank one.
    if (!q->IsEmpty() && q->FieldByName(N("REFPRO")).IsNull() && EditandoOuInserindo(q))
        return;
    gd_Servicos->setFocus();
    gd_Servicos->VaiParaCampo(N("REFPRO"));
    q->Append();
    gd_Servicos->VaiParaCampo(N("REFPRO"));
}

void TfrmRegCompras::bt_ExcluirServicoClick() { ExcluiItem(m_dm->qr_Servicos); }

void TfrmRegCompras::bt_ZoomServicosClick()
{
    {
        TZQuery* q = m_dm->qr_Servicos;
        q->DisableControls();
        struct Fim {
            TZQuery* q;
            ~Fim() { q->EnableControls(); }
        } fim{q};
        const bool mostra = !pnl_ZoomServicos->isVisible();
        pnl_ZoomServicos->setVisible(mostra);
        bt_ZoomServicos->setToolTip(mostra ? QStringLiteral("Desativa exibição detalhada") : QStringLiteral("Ativa exibição detalhada"));
        bt_ZoomServicos->setChecked(mostra);
    }
    if (pnl_ZoomServicos->isVisible())
        gd_ServicosCellChanged();
}

void TfrmRegCompras::bt_HistoricoServicosClick()
{
    TZQuery* q = m_dm->qr_Servicos;
    if (!q->Active() || q->IsEmpty())
        return;
    const QString referencia = Txt(q, "REFPRO");
    DefineReferenciaHistorico(referencia);
    MostraHistoricoProduto(referencia);
    DefineReferenciaHistorico(QString());
}

// The row being typed goes away: an inserted row is dropped, a stored row deleted.
static void DescartaLinhaServico(TfrmRegCompras& janela, TZQuery* q)
{
    if (q->State() == TZDataSetState::dsInsert)
        q->Cancel();
    else if (!q->IsEmpty())
        janela.ExcluiItem(q);
}

// Resolves a typed service reference into one or more rows. It checks the kind, records the text
// in OLDREFPRO, asks about a repeated item, then searches by the text or, when blank, opens the
// multi-selection. The kind is checked first, while OLDREFPRO still holds the former reference to
// restore.
void TfrmRegCompras::DBREFPROServicosExit()
{
    TZQuery* q = m_dm->qr_Servicos;
    // The dialogs and row changes below can move the focus and the current cell, which would call
    // this method again; m_resolvendoServico stops that second entry. Nothing is resolved during a
    // save or on a locked reference either.
    if (m_resolvendoServico || m_fechado || !q->Active() || Travado(q, "REFPRO") || Gravando)
        return;
    if (q->IsEmpty() && q->State() != TZDataSetState::dsInsert)
        return;
    m_resolvendoServico = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_resolvendoServico};
    try {
        // 1. A registered product that is not a service is refused.
        if (!ConfereTipoReferencia(Txt(q, "REFPRO"), false)) {
            MostraMensagem(QStringLiteral("Não é permitido a inclusão de produtos na guia de Serviços"), Aviso(), 2);
            // The former reference is put back, or null when there was none, with the change event
            // off so that the correction does not start the field rules.
            const CampoAlteradoDesligado desligado(m_campoAlteradoDesligado);
            EmEdicao(q);
            Forca(q, "REFPRO", Txt(q, "OLDREFPRO").isEmpty() ? QVariant() : q->FieldByName(N("OLDREFPRO")).Value());
            return;
        }
        // 2-3.
        const QString ref = Txt(q, "REFPRO");
        // Text equal to OLDREFPRO has been through here before, so leaving the cell again does
        // nothing. A blank OLDREFPRO does not stop the method, which lets a blank reference in a
        // new row reach the multi-selection.
        if (!Txt(q, "OLDREFPRO").isEmpty() && ref == Txt(q, "OLDREFPRO"))
            return;
        EmEdicao(q);
        Forca(q, "OLDREFPRO", q->FieldByName(N("REFPRO")).Value());
        if (!ConfirmaItemRepetido(q))
            return;
        TZQuery* cab = m_dm->qrDin_Compra;
        if (!ref.isEmpty()) {
            // 4. The typed reference among the services.
            QStringList lista;
            bool achou = false;
            {
                TfrmAchaRef refs(this);
                achou = refs.LocalizaReferencias(lista, ref, Txt(cab, "FILFOR"), Txt(cab, "CODFOR"), Txt(cab, "TIPPAR"), false, true,
                                                 CompraDeNFe);
            }
            // Found with entries goes on; found with an empty list shows the message and drops the
            // row; not found drops the row with no message from here.
            if (!achou || lista.isEmpty()) {
                if (achou)
                    MostraMensagem(MsgNenhumServico, Aviso(), 2);
                DescartaLinhaServico(*this, q);
                return;
            }
            // The first entry fills the row already open and each later one posts it and appends
            // another: three entries give the current row and two new ones. A failure in
            // LocalizaGradeItem ends the loop and leaves the rows placed so far.
            for (int k = 0; k < lista.size(); ++k) {
                if (k > 0) {
                    if (EditandoOuInserindo(q))
                        q->Post();
                    q->Append();
                }
                if (!LocalizaGradeItem(lista[k], ref, true))
                    return;
                // ReferenciasInformadas may be null; when it is there, a reference is noted once,
                // for the repeat question of IncluiServicosEscolhidos.
                if (ReferenciasInformadas && !ReferenciasInformadas->contains(lista[k]))
                    *ReferenciasInformadas << lista[k];
            }
        } else {
            // 5. An empty reference: the multi-selection among the services.
            QStringList lista;
            {
                TfrmAchaGra grade(this);
                grade.SelecionaGrades(lista, false, true, Txt(cab, "FILFOR"), Txt(cab, "CODFOR"));
            }
            lista.removeAll(QString());
            if (lista.isEmpty()) {
                MostraMensagem(MsgNenhumServico, Aviso(), 2);
                // A row that already has a description is deleted through ExcluiItem; one without
                // it is merely cancelled.
                if (!Txt(q, "DESMAT").isEmpty())
                    ExcluiItem(q);
                else if (EditandoOuInserindo(q))
                    q->Cancel();
                return;
            }
            IncluiServicosEscolhidos(lista, false);
        }
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
    SomaTotaisItens();
}

// Each chosen service into a row: the first into the current row when its reference is
// blank, the others into new rows; a service already in the purchase asks whether to repeat
// it (No deletes its row; from the button it also ends the loop).
bool TfrmRegCompras::IncluiServicosEscolhidos(const QStringList& lista, bool botao)
{
    TZQuery* q = m_dm->qr_Servicos;
    for (int k = 0; k < lista.size(); ++k) {
        const QString r = lista[k];
        if (k > 0 || !Txt(q, "REFPRO").isEmpty()) {
            if (EditandoOuInserindo(q))
                q->Post();
            q->Append();
        }
        if (ReferenciasInformadas && ReferenciasInformadas->contains(r)
            && MostraMensagem(QStringLiteral("Este Serviço já foi informado ") + r + QStringLiteral(". Deseja repeti-lo? "),
                              QStringLiteral("Confirmação"), 3)
                   == idNo) {
            // With A, B and C chosen and No answered for B, a call from DBREFPROServicosExit
            // leaves A and C, while one from the button leaves A and returns false. The next pass
            // appends its own row, so dropping this one leaves no gap.
            DescartaLinhaServico(*this, q);
            if (botao)
                return false;
            continue;
        }
        EmEdicao(q);
        if (!IncluiItem(r, QString(), true))
            return false;
        q->Last();
        if (ReferenciasInformadas && !ReferenciasInformadas->contains(r))
            *ReferenciasInformadas << r;
    }
    return true;
}

// Opens the multi-selection from the cell's button or F4. The flag is set before the window opens
// and held while rows are added, so that moves of the current cell do not make the exit handler
// resolve a reference meanwhile.
void TfrmRegCompras::DBREFPROServicosCustomDlg()
{
    TZQuery* q = m_dm->qr_Servicos;
    if (!q->Active() || Travado(q, "REFPRO"))
        return;
    m_resolvendoServico = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_resolvendoServico};
    TZQuery* cab = m_dm->qrDin_Compra;
    QStringList lista;
    {
        TfrmAchaGra grade(this);
        grade.SelecionaGrades(lista, false, true, Txt(cab, "FILFOR"), Txt(cab, "CODFOR"));
    }
    lista.removeAll(QString());
    if (lista.isEmpty()) {
        MostraMensagem(MsgNenhumServico, Aviso(), 2);
        if (EditandoOuInserindo(q))
            q->Cancel();
        return;
    }
    try {
        IncluiServicosEscolhidos(lista, true);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
    SomaTotaisItens();
}

void TfrmRegCompras::DBCODNCMServicosExit()
{
    TZQuery* q = m_dm->qr_Servicos;
    if (!q->Active() || q->IsEmpty() || Travado(q, "CODNCM"))
        return;
    // ValidaNCM answers with an error text, empty when the code is accepted. A refused code is
    // cleared with the change event off, so the clearing does not come back through
    // gd_ServicosFieldChanged and run this validation on the blank.
    const QString erro = ValidaNCM(Txt(q, "CODNCM"));
    if (!erro.isEmpty()) {
        MostraMensagem(erro, Aviso(), 1);
        const CampoAlteradoDesligado desligado(m_campoAlteradoDesligado);
        Forca(q, "CODNCM", QVariant());
    }
}

void TfrmRegCompras::DBCODNCMServicosCustomDlg()
{
    TZQuery* q = m_dm->qr_Servicos;
    if (!q->Active() || q->IsEmpty() || Travado(q, "CODNCM"))
        return;
    QString escolhido;
    LocalizaNCM(Txt(q, "CODNCM"), this, escolhido);
    EmEdicao(q);
    const QString t = escolhido.trimmed();
    // A choice is taken when it has 8 or 2 characters; an empty text, as when nothing is chosen,
    // leaves CODNCM as it was. With the event off the chosen code does not pass through
    // DBCODNCMServicosExit.
    if (t.size() == 8 || t.size() == 2) {
        const CampoAlteradoDesligado desligado(m_campoAlteradoDesligado);
        Forca(q, "CODNCM", t);
    }
}

// Handles a key for the items grid that holds the focus and returns true only when F4 led to the
// reference dialog, so the caller can tell a key used here from one to pass on. The replication
// button is refreshed whichever key it is.
bool TfrmRegCompras::TeclaGradeItens(QWidget* foco, int tecla)
{
    for (TZGrade* g : {gd_Produtos, gd_Servicos}) {
        if (!g || !(foco == g || g->isAncestorOf(foco)))
            continue;
        pm_ReplicarPopup();
        if (tecla != Qt::Key_F4 || !g->Modelo())
            return false;
        const QModelIndex i = g->currentIndex();
        const int c = i.isValid() ? g->Modelo()->CampoDaColuna(i.column()) : -1;
        TZQuery* q = g->DataSet();
        if (c < 0 || !q || q->Fields(c).FieldName().compare(QLatin1String("REFPRO"), Qt::CaseInsensitive) != 0 || Travado(q, "REFPRO"))
            return false;
        if (g == gd_Servicos)
            DBREFPROServicosCustomDlg();
        else
            DBREFPROCustomDlg();
        return true;
    }
    return false;
}
