// TfrmProduto: the page "&Tabelas de Preço" of the grade. Every grade item has one price row
// per price table (deactivated tables included): the stored items' missing rows are
// inserted at once, a new item's rows live in the cache until the save. The buyer types
// prices and their parameters, marks rows active and "Replicar", and copies values across
// tables and items. Everything else stays in the cache of dmProduto->Preco until OK.
#include "Zvfcdpro.h"

#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVUDataSet.h"
#include "ZVUGradeItens.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ZvfcdproComum;

namespace {

const QString Ativa = QStringLiteral("A");

TChavePreco ChaveLinha(TZQuery& q)
{
    const auto v = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).Value(); };
    return ChavePreco(v("FILPRE"), v("CODPRE"), v("FILMAT"), v("CODMAT"), v("CODCOR"), v("CODTAM"));
}

bool TabelaAtiva(TZQuery& q) { return q.FieldByName(QStringLiteral("TABATV")).AsString() != QLatin1String("D"); }

// A row of the cache as it was changed: its kind, its key and the values to lay back.
struct TAlteracaoPreco {
    TZUpdateStatus status;
    TChavePreco chave;
    QList<QPair<QString, QVariant>> valores;
};

bool VaiParaChave(TZQuery& q, const TChavePreco& chave)
{
    for (q.First(); !q.Eof(); q.Next())
        if (ChaveLinha(q) == chave)
            return true;
    return false;
}

// The item's filter text of the price rows ("CODCOR = x AND CODTAM = y").
bool MesmoItemPreco(TZQuery& q, const QString& cor, const QString& tam)
{
    return q.FieldByName(QStringLiteral("CODCOR")).AsString().trimmed() == cor
        && q.FieldByName(QStringLiteral("CODTAM")).AsString().trimmed() == tam;
}

// Freezes a dataset's display while it lives, with its row kept.
class TCongela {
public:
    explicit TCongela(TZQuery& q) : m_q(q), m_marca(q.GetBookmark()) { m_q.DisableControls(); }
    ~TCongela()
    {
        try {
            if (m_volta && m_q.Active() && m_q.BookmarkValid(m_marca))
                m_q.GotoBookmark(m_marca);
        } catch (...) {
        }
        m_q.EnableControls();
    }
    void NaoVolta() { m_volta = false; }
    TCongela(const TCongela&) = delete;
    TCongela& operator=(const TCongela&) = delete;

private:
    TZQuery& m_q;
    TZBookmark m_marca;
    bool m_volta = true;
};

} // namespace

void TfrmProduto::MontaPaginaPrecos()
{
    TdmProduto& dm = *m_dm;
    QWidget* barra = BarraPagina(tsTabelaPreco, "ToolBar1");
    const auto botao = [&](QToolButton*& b, const char* nome, const QString& dica) { b = BotaoBarra(barra, nome, dica); };
    botao(btReplicaTodos, "btReplicaTodos", QStringLiteral("Replicar valor para todos os itens"));
    botao(btReplicaMarcados, "btReplicaMarcados", QStringLiteral("Replicar o valor apenas para os itens seguintes"));
    botao(tbReplicarvalor, "tbReplicarvalor", QStringLiteral("Replicar Valores para todos os itens de grade"));
    pmReplicarValor = new QMenu(tbReplicarvalor);
    pmReplicarValor->setObjectName(QStringLiteral("pmReplicarValor"));
    ReplicaremTodos = pmReplicarValor->addAction(QStringLiteral("Replicar valor selecionado para todos"));
    ReplicaremTodos->setObjectName(QStringLiteral("ReplicaremTodos"));
    Replicarparamarcados = pmReplicarValor->addAction(QStringLiteral("Replicar valor selecionado para marcados"));
    Replicarparamarcados->setObjectName(QStringLiteral("Replicarparamarcados"));
    Replicarvalores1 = pmReplicarValor->addAction(QStringLiteral("Replicar coluna \"Valor\" para todos"));
    Replicarvalores1->setObjectName(QStringLiteral("Replicarvalores1"));
    Replicarvalores1->setToolTip(QStringLiteral("Replicar o valor do campo \"Valor\" para todos os ítens de grade"));
    tbReplicarvalor->setMenu(pmReplicarValor);
    tbReplicarvalor->setPopupMode(QToolButton::InstantPopup);
    tbReplicarvalor->setEnabled(false);

    // The marking buttons: a click acts on "Ativa" of the item; the menu offers both columns
    // for the item or for every item.
    const auto marcacao = [&](QToolButton*& b, QMenu*& menu, const char* nome, const char* nomeMenu, const QString& dica,
                              const QString& prefixo, QChar modo) {
        botao(b, nome, dica);
        menu = new QMenu(b);
        menu->setObjectName(QString::fromLatin1(nomeMenu));
        for (const auto& [campo, coluna] : {std::pair<const char*, const char*>{"FLGEST", "Ativa"}, {"REPLIC", "Replicar"}}) {
            QMenu* sub = menu->addMenu(prefixo + QStringLiteral("'") + QString::fromLatin1(coluna) + QStringLiteral("'"));
            const QString c = QString::fromLatin1(campo);
            connect(sub->addAction(QStringLiteral("Neste item de grade")), &QAction::triggered, this,
                    [this, c, modo] { MarcaPrecos(c, modo, false); });
            connect(sub->addAction(QStringLiteral("Todos os itens de grade")), &QAction::triggered, this,
                    [this, c, modo] { MarcaPrecos(c, modo, true); });
        }
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        connect(b, &QToolButton::clicked, this, [this, modo] { MarcaPrecos(QStringLiteral("FLGEST"), modo, false); });
    };
    marcacao(btInvAtiva, pmInverterPreco, "btInvAtiva", "pmInverterPreco", QStringLiteral("Inverter seleção"),
             QStringLiteral("Inverter coluna "), QLatin1Char(' '));
    marcacao(btMarcaAtiva, pmMarcarPrecos, "btMarcaAtiva", "pmMarcarPrecos", QStringLiteral("Marcar todos"),
             QStringLiteral("Marcar todos na coluna "), QLatin1Char('T'));
    marcacao(btDesmarcaAtiva, pmDesmarcarPreco, "btDesmarcaAtiva", "pmDesmarcarPreco", QStringLiteral("Desmarcar todos"),
             QStringLiteral("Desmarcar todos na coluna "), QLatin1Char('F'));

    connect(btReplicaTodos, &QToolButton::clicked, this, [this] { ReplicaPrecoItem(); });
    connect(btReplicaMarcados, &QToolButton::clicked, this, [this] { ReplicaPrecoItem(); });
    connect(ReplicaremTodos, &QAction::triggered, this, [this] { ReplicaValorPreco(false); });
    connect(Replicarparamarcados, &QAction::triggered, this, [this] { ReplicaValorPreco(true); });
    connect(Replicarvalores1, &QAction::triggered, this, [this] { ReplicaColunaValor(); });
    connect(pmReplicarValor, &QMenu::aboutToShow, this, [this] { AtualizaMenuReplicar(); });

    // The grid: two title lines, check boxes for "Replicar" and "Ativa", the currencies in
    // a list; rows come from the tables, never from the keyboard.
    struct Coluna {
        const char* campo;
        int largura;
        const char* titulo;
    };
    static const Coluna colunas[] = {{"REPLIC", 5, "Replicar"},         {"DESPRE", 20, "Listas de Preços"},
                                     {"PRECOV", 10, "Valor"},           {"CODMOE", 10, "Moeda"},
                                     {"FLGEST", 5, "Ativa"},            {"DESMAX", 8, "Desconto~Máximo (%)"},
                                     {"DESIDE", 8, "Desconto~Ideal (%)"}, {"MULTIP", 8, "Multiplicador"},
                                     {"MARKUP", 8, "Markup"},           {"PERLUC", 8, "% Lucro"}};
    QStringList linhas;
    for (const Coluna& c : colunas) {
        TZColunaGrade col;
        col.campo = QString::fromLatin1(c.campo);
        col.largura = c.largura;
        col.titulo = QString::fromUtf8(c.titulo);
        col.somenteLeitura = col.campo == QLatin1String("DESPRE");
        linhas << col.Linha();
    }
    grPreco->SetSelected(linhas);
    grPreco->AllowInsert = false;
    grPreco->AllowDelete = false;
    grPreco->DefineColunaMarca(QStringLiteral("REPLIC"));
    grPreco->DefineColunaMarca(QStringLiteral("FLGEST"));
    {
        TZEditorColuna moeda;
        moeda.tipo = TZEditorColuna::ecLista;
        TZQuery moedas(dm.Conexao());
        moedas.SQL().Add(QStringLiteral("SELECT CODTAB, DESMOE, MOEATI FROM TD_MOE ORDER BY DESMOE"));
        moedas.Open();
        for (moedas.First(); !moedas.Eof(); moedas.Next()) {
            QString texto = moedas.FieldByName(QStringLiteral("DESMOE")).AsString();
            if (moedas.FieldByName(QStringLiteral("MOEATI")).AsString() == QLatin1String("F"))
                texto += QStringLiteral(" --> Desativado");
            moeda.itens << texto;
            moeda.valores << moedas.FieldByName(QStringLiteral("CODTAB")).AsString();
        }
        grPreco->DefineEditorColuna(QStringLiteral("CODMOE"), moeda);
    }
    TZEditorColuna valor;
    valor.tipo = TZEditorColuna::ecNumero;
    valor.decimais = 4;
    grPreco->DefineEditorColuna(QStringLiteral("PRECOV"), valor);

    // Colours: read-only columns, rows of a deactivated table, every row of an inactive item
    // and the table's name on the button face.
    grPreco->OnCalcCellColors = [this](TZGrade& g, const QString& campo, TZAparenciaCelula& a) {
        TZQuery& pre = *m_dm->Preco;
        TZQuery& gra = *m_dm->Grade;
        const bool inativo = gra.Active() && !gra.IsEmpty() && gra.FieldByName(QStringLiteral("GRAATI")).AsString() == QLatin1String("F");
        TZField* f = pre.FindField(campo);
        const bool cinzaLinha = inativo || !TabelaAtiva(pre) || campo.compare(QLatin1String("DESPRE"), Qt::CaseInsensitive) == 0;
        if (cinzaLinha) {
            a.fundo = palette().color(QPalette::Button);
            a.texto = Qt::black;
        } else if (f && f->ReadOnly) {
            a.fundo = palette().color(QPalette::Button);
        }
    };
    connect(grPreco->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                AtualizaMenuReplicar();
                if (anterior.isValid() && atual.column() != anterior.column() && CampoDaColuna(grPreco, anterior.column()) == QLatin1String("MARKUP"))
                    ConfereMarkupPrecos();
            });
    connect(dm.Preco, &TZQuery::CursorMovido, this, [this](int) {
        if (!m_dm->Preco->ControlsDisabled())
            LinhaPrecoMudou();
    });
    // The "Replicar" mark belongs to a price table: ticked on one row, on the table's rows
    // of every item. Fields are made again at every open.
    auto anterior = dm.Preco->AfterOpen;
    dm.Preco->AfterOpen = [this, anterior](TZQuery& q) {
        if (anterior)
            anterior(q);
        if (TZField* f = q.FindField(QStringLiteral("REPLIC")))
            f->OnChange = [this](TZField& c) { ReplicarMarcado(c); };
    };
    if (dm.Preco->Active())
        dm.Preco->AfterOpen(*dm.Preco);
}

void TfrmProduto::ReplicarMarcado(TZField& f)
{
    if (!m_regrasPreco)
        return;
    TZQuery& pre = *m_dm->Preco;
    const QString valor = f.AsString();
    const QString filpre = pre.FieldByName(QStringLiteral("FILPRE")).AsString();
    if (filpre.trimmed().isEmpty() || valor.isEmpty())
        return;
    const QString codpre = pre.FieldByName(QStringLiteral("CODPRE")).AsString();
    TSemRegras sem(m_regrasPreco);
    pre.Post();
    TCongela congela(pre);
    TSemFiltro todos({&pre});
    for (pre.First(); !pre.Eof(); pre.Next()) {
        if (pre.FieldByName(QStringLiteral("FILPRE")).AsString() != filpre
            || pre.FieldByName(QStringLiteral("CODPRE")).AsString() != codpre || !TabelaAtiva(pre)
            || pre.FieldByName(QStringLiteral("REPLIC")).AsString() == valor)
            continue;
        pre.Edit();
        pre.FieldByName(QStringLiteral("REPLIC")).SetValue(valor);
        pre.Post();
    }
}

void TfrmProduto::GeraPrecosGrade()
{
    TdmProduto& dm = *m_dm;
    TZQuery& pre = *dm.Preco;
    if (!pre.Active() || !dm.Produto->Active() || dm.Produto->IsEmpty())
        return;
    TSemRegras sem(m_regrasPreco);
    pre.CheckBrowseMode();
    const int inseridas = dm.GeraPrecosFaltantes(dm.Produto->FieldByName(QStringLiteral("FILMAT")).AsString(),
                                                 dm.Produto->FieldByName(QStringLiteral("CODMAT")).AsString());
    if (inseridas > 0) {
        // The rows are read again with the new ones: what the buyer changed in the cache is
        // kept and laid back on them.
        QList<TAlteracaoPreco> alteracoes;
        {
            TTiposRegistro tipos(pre, rtModified | rtInserted | rtDeleted);
            pre.PercorreRegistros([&](TZUpdateStatus s) {
                TAlteracaoPreco a{s, ChaveLinha(pre), {}};
                if (s != TZUpdateStatus::usDeleted)
                    for (int i = 0; i < pre.FieldCount(); ++i) {
                        TZField& f = pre.Fields(i);
                        if (f.FieldKind != TZFieldKind::fkData || f.FieldName().compare(QLatin1String("SEQUEN"), Qt::CaseInsensitive) == 0)
                            continue;
                        if (s == TZUpdateStatus::usInserted || f.Value() != f.OldValue())
                            a.valores.append({f.FieldName(), f.Value()});
                    }
                alteracoes << a;
            });
        }
        const bool filtrado = pre.Filtered();
        pre.DisableControls();
        try {
            dm.Reabre(&pre);
            dm.FormataPrecos();
            pre.SetFiltered(false);
            Bloqueia(false, 4);
            for (const TAlteracaoPreco& a : alteracoes) {
                const bool achou = VaiParaChave(pre, a.chave);
                if (a.status == TZUpdateStatus::usDeleted) {
                    if (achou)
                        pre.Delete();
                    continue;
                }
                if (achou)
                    pre.Edit();
                else
                    pre.Append();
                for (const auto& [campo, valor] : a.valores)
                    pre.FieldByName(campo).SetValue(valor);
                pre.Post();
            }
        } catch (...) {
            Bloqueia(true, 4);
            pre.SetFiltered(filtrado);
            pre.EnableControls();
            throw;
        }
        Bloqueia(true, 4);
        pre.SetFiltered(filtrado);
        pre.EnableControls();
    }
    // The keys of every row, whatever the filter shows.
    m_chavesPreco.clear();
    TCongela congela(pre);
    TSemFiltro todos({&pre});
    for (pre.First(); !pre.Eof(); pre.Next())
        m_chavesPreco.insert(ChaveLinha(pre));
}

void TfrmProduto::CompletaPrecosDoItem(const QVariant& codcor, const QVariant& codtam, const QDateTime& agora)
{
    TdmProduto& dm = *m_dm;
    TZQuery& pre = *dm.Preco;
    TZQuery& tab = *dm.TabelaPreco;
    if (Vazio(codcor) || Vazio(codtam) || !pre.Active() || !tab.Active())
        return;
    const QString filmat = dm.Produto->FieldByName(QStringLiteral("FILMAT")).AsString();
    const QString codmat = dm.Produto->FieldByName(QStringLiteral("CODMAT")).AsString();
    TSemRegras sem(m_regrasPreco);
    Bloqueia(false, 4);
    try {
        for (tab.First(); !tab.Eof(); tab.Next()) {
            const QVariant filpre = tab.FieldByName(QStringLiteral("CODFIL")).Value();
            const QVariant codpre = tab.FieldByName(QStringLiteral("CODPRE")).Value();
            const TChavePreco chave = ChavePreco(filpre, codpre, filmat, codmat, codcor, codtam);
            if (m_chavesPreco.count(chave))
                continue;
            m_chavesPreco.insert(chave);
            pre.Append();
            const auto poe = [&pre](const char* c, const QVariant& v) { pre.FieldByName(QString::fromLatin1(c)).SetValue(v); };
            poe("FILPRE", filpre);
            poe("CODPRE", codpre);
            poe("CODFIL", filpre);
            poe("DESPRE", tab.FieldByName(QStringLiteral("DESPRE")).Value());
            poe("SIGNAT", tab.FieldByName(QStringLiteral("SIGNAT")).Value());
            poe("TABATV", tab.FieldByName(QStringLiteral("TABATV")).Value());
            poe("FILMAT", filmat);
            poe("CODMAT", codmat);
            poe("CODCOR", codcor);
            poe("CODTAM", codtam);
            poe("FLGEST", QStringLiteral("T"));
            poe("ULTREA", agora);
            poe("CODMOE", 0);
            poe("DESIDE", 0);
            poe("REPLIC", QStringLiteral("T"));
            pre.Post();
        }
    } catch (...) {
        Bloqueia(true, 4);
        throw;
    }
    Bloqueia(true, 4);
}

void TfrmProduto::CompletaPrecosItem()
{
    TZQuery& g = *m_dm->Grade;
    if (!g.Active() || g.IsEmpty())
        return;
    TZQuery& pre = *m_dm->Preco;
    TCongela congela(pre);
    CompletaPrecosDoItem(g.FieldByName(QStringLiteral("CODCOR")).Value(), g.FieldByName(QStringLiteral("CODTAM")).Value(),
                         ObtemDataHoraServidor());
}

void TfrmProduto::CompletaPrecosTodosItens()
{
    TdmProduto& dm = *m_dm;
    TZQuery& g = *dm.Grade;
    if (!dm.Preco->Active() || !g.Active())
        return;
    if (dm.TabelaPreco->Active()) {
        dm.TabelaPreco->Close();
        dm.TabelaPreco->Open();
    }
    GeraPrecosGrade();
    const QDateTime agora = ObtemDataHoraServidor();
    TCongela gradeParada(g);
    TCongela precosParados(*dm.Preco);
    TSemFiltro todos({&g, dm.Preco});
    g.CheckBrowseMode();
    for (g.First(); !g.Eof(); g.Next())
        CompletaPrecosDoItem(g.FieldByName(QStringLiteral("CODCOR")).Value(), g.FieldByName(QStringLiteral("CODTAM")).Value(), agora);
}

void TfrmProduto::PreparaPaginaPrecos()
{
    TdmProduto& dm = *m_dm;
    if (!dm.Preco->Active())
        return;
    if (dm.TabelaPreco->Active()) {
        dm.TabelaPreco->Close();
        dm.TabelaPreco->Open();
    }
    GeraPrecosGrade();
    CompletaPrecosItem();
}

void TfrmProduto::LinhaPrecoMudou()
{
    TZQuery& pre = *m_dm->Preco;
    TZQuery& g = *m_dm->Grade;
    const bool inativo = g.Active() && !g.IsEmpty() && g.FieldByName(QStringLiteral("GRAATI")).AsString() == QLatin1String("F");
    grPreco->ReadOnly = inativo || (pre.Active() && !pre.IsEmpty() && !TabelaAtiva(pre));
    grPreco->AtualizaCores();
}

void TfrmProduto::AtualizaMenuReplicar()
{
    const QString campo = grPreco->CampoSelecionado().toUpper();
    const bool pode = ColunaReplicavelPreco(campo);
    tbReplicarvalor->setEnabled(pode);
    if (!pode)
        return;
    for (const TZColunaGrade& c : grPreco->Colunas())
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0) {
            ReplicaremTodos->setText(LegendaReplicarPreco(c.titulo, false));
            Replicarparamarcados->setText(LegendaReplicarPreco(c.titulo, true));
        }
}

void TfrmProduto::ConfereMarkupPrecos()
{
    TZQuery& pre = *m_dm->Preco;
    if (!pre.Active())
        return;
    pre.CheckBrowseMode();
    TCongela congela(pre);
    for (pre.First(); !pre.Eof(); pre.Next())
        if (MarkupInvalido(pre.FieldByName(QStringLiteral("MARKUP")).Value())) {
            pcGeral->setCurrentWidget(tsGradePage);
            pcGrade->setCurrentWidget(tsTabelaPreco);
            MostraMensagem(MensagemMarkup, QStringLiteral("Informação"), 1);
            return;
        }
}

void TfrmProduto::ReplicaPrecoItem()
{
    TZQuery& pre = *m_dm->Preco;
    if (!pre.Active() || pre.IsEmpty() || !TemPermissao(70))
        return;
    if (grPreco->CampoSelecionado().compare(QLatin1String("PRECOV"), Qt::CaseInsensitive) != 0) {
        MostraMensagem(QStringLiteral("Este valor não pode ser replicado"), QStringLiteral("Atenção"), 2);
        grPreco->setFocus();
        return;
    }
    pre.CheckBrowseMode();
    const QVariant valor = pre.FieldByName(QStringLiteral("PRECOV")).Value();
    {
        TCongela congela(pre);
        for (pre.First(); !pre.Eof(); pre.Next()) {
            if (!TabelaAtiva(pre))
                continue;
            pre.Edit();
            pre.FieldByName(QStringLiteral("PRECOV")).SetValue(valor);
            pre.Post();
        }
    }
    grPreco->viewport()->update();
    grPreco->setFocus();
}

void TfrmProduto::ReplicaValorPreco(bool marcados)
{
    TZQuery& pre = *m_dm->Preco;
    if (!pre.Active() || pre.IsEmpty() || !TemPermissao(70))
        return;
    const QString campo = grPreco->CampoSelecionado().toUpper();
    if (!ColunaReplicavelPreco(campo))
        return;
    pre.CheckBrowseMode();
    TZField& f = pre.FieldByName(campo);
    const int tipo = f.DataType();
    if (!(f.Numerico() || f.EhData() || tipo == QMetaType::QString || tipo == QMetaType::Bool)) {
        MostraMensagem(QStringLiteral("Este tipo de dado não pode ser replicado."), QStringLiteral("Atenção"), 2);
        return;
    }
    const QVariant valor = f.Value();
    {
        TSemRegras sem(m_regrasPreco);
        TCongela congela(pre);
        congela.NaoVolta();
        TSemFiltro todos({&pre});
        for (pre.First(); !pre.Eof(); pre.Next()) {
            if (!TabelaAtiva(pre) || (marcados && pre.FieldByName(QStringLiteral("REPLIC")).AsString() != QLatin1String("T")))
                continue;
            pre.Edit();
            pre.FieldByName(campo).SetValue(valor);
            pre.Post();
        }
    }
    pre.First();
    grPreco->viewport()->update();
    grPreco->setFocus();
}

void TfrmProduto::ReplicaColunaValor()
{
    TdmProduto& dm = *m_dm;
    TZQuery& pre = *dm.Preco;
    TZQuery& g = *dm.Grade;
    if (!pre.Active() || !g.Active() || g.IsEmpty() || !TemPermissao(70))
        return;
    pre.CheckBrowseMode();
    g.CheckBrowseMode();
    // 1. The item's prices of active tables, in grid order.
    QVariantList valores;
    {
        TCongela congela(pre);
        for (pre.First(); !pre.Eof(); pre.Next())
            if (TabelaAtiva(pre))
                valores << pre.FieldByName(QStringLiteral("PRECOV")).Value();
    }
    // 2. Every item, in grade order, ready with its rows: they take the values by position.
    {
        if (dm.TabelaPreco->Active()) {
            dm.TabelaPreco->Close();
            dm.TabelaPreco->Open();
        }
        GeraPrecosGrade();
        const QDateTime agora = ObtemDataHoraServidor();
        TSemRegras sem(m_regrasPreco);
        TCongela gradeParada(g);
        gradeParada.NaoVolta();
        TCongela precosParados(pre);
        TSemFiltro todos({&pre});
        for (g.First(); !g.Eof(); g.Next()) {
            const QVariant codcor = g.FieldByName(QStringLiteral("CODCOR")).Value();
            const QVariant codtam = g.FieldByName(QStringLiteral("CODTAM")).Value();
            if (Vazio(codcor) || Vazio(codtam))
                continue;
            CompletaPrecosDoItem(codcor, codtam, agora);
            const QString cor = codcor.toString().trimmed(), tam = codtam.toString().trimmed();
            int proximo = 0;
            for (pre.First(); !pre.Eof() && proximo < valores.size(); pre.Next()) {
                if (!MesmoItemPreco(pre, cor, tam) || !TabelaAtiva(pre))
                    continue;
                pre.Edit();
                pre.FieldByName(QStringLiteral("PRECOV")).SetValue(valores[proximo++]);
                pre.Post();
            }
        }
    }
    // 3. Back to the first item.
    g.First();
    grPreco->setFocus();
}

void TfrmProduto::MarcaPrecos(const QString& campo, QChar modo, bool todosItens)
{
    TdmProduto& dm = *m_dm;
    TZQuery& pre = *dm.Preco;
    if (!pre.Active() || !TemPermissao(70))
        return;
    pre.CheckBrowseMode();
    if (todosItens)
        CompletaPrecosTodosItens();
    const bool replicar = campo.compare(QLatin1String("REPLIC"), Qt::CaseInsensitive) == 0;
    {
        TSemRegras sem(m_regrasPreco);
        TCongela congela(pre);
        congela.NaoVolta();
        std::optional<TSemFiltro> todos;
        if (todosItens)
            todos.emplace(QList<TZQuery*>{&pre});
        for (pre.First(); !pre.Eof(); pre.Next()) {
            if (replicar && !TabelaAtiva(pre))
                continue;
            TZField& f = pre.FieldByName(campo);
            pre.Edit();
            f.SetValue(ValorMarcaColuna(f.Value(), modo));
            pre.Post();
        }
    }
    pre.First();
    grPreco->viewport()->update();
}
