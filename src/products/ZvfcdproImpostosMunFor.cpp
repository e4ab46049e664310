// TfrmProduto: the pages "&Municipais" (the ISS of each branch municipality, editable for
// services and outsourced products only) and "For&necedores" (the fiscal data of each
// supplier and state of origin) of the tab "&Impostos". The rows stay in the caches of
// qrIMU and qrIFO until OK.
#include "Zvfcdpro.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDPRO.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUImpostosProduto.h"
#include "ZVUMensagem.h"
#include "ZVUFNGER.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

using namespace ZvfcdproComum;

namespace {

QString T(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); }
QVariant V(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).Value(); }

const QStringList ColunasISS{"RESISS", "SITTRI", "EXIISS", "NATNFS", "TRINFS", "DESRPS"};

// A municipal row differs from the defaults (situation 'N', nothing else).
bool ForaDoPadrao(TZQuery& q)
{
    if (T(q, "SITTRI") != QLatin1String("N"))
        return true;
    for (const QString& c : ColunasISS)
        if (c != QLatin1String("SITTRI") && !Vazio(q.FieldByName(c).Value()))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- municipal rows

void TfrmProduto::MontaPaginaMunicipais()
{
    TdmProduto& dm = *m_dm;
    TZConnection* con = dm.Conexao();
    ColunasPagina(grIMU, {{"CIDADE", 25, "Cidade/UF", true, ""},
                    {"SITTRI", 12, "Código de Tributação~do ISSQN", false, ""},
                    {"RESISS", 8, "Alíquota do ISS", false, ""},
                    {"EXIISS", 14, "Exigibilidade ISS~para NFSe", false, ""},
                    {"NATNFS", 14, "Natureza ou Operação~da NFSe", false, ""},
                    {"TRINFS", 12, "Tipo de~Tributação", false, ""},
                    {"DESRPS", 30, "Dados Complementares~do RPS", false, ""}});
    grIMU->AllowInsert = false;
    grIMU->AllowDelete = false;
    grIMU->DefineEditorColuna(QStringLiteral("SITTRI"),
                              EditorLista({"NORMAL", "RETIDA", "SUBSTITUTA", "ISENTA"}, {"N", "R", "S", "I"}));
    grIMU->DefineEditorColuna(QStringLiteral("RESISS"),
                              EditorConsulta(con, QStringLiteral("SELECT RESISS, CODTAB, ISSATI FROM TD_ISS ORDER BY 1")));
    const QString dom = QStringLiteral("SELECT DESDOM, CODINT FROM ZV_DOM WHERE CODARQ = 'IMU' AND NOMCPO = '%1' ORDER BY CODINT");
    grIMU->DefineEditorColuna(QStringLiteral("EXIISS"), EditorConsulta(con, dom.arg(QStringLiteral("EXIISS"))));
    grIMU->DefineEditorColuna(QStringLiteral("NATNFS"), EditorConsulta(con, dom.arg(QStringLiteral("NATNFS"))));
    grIMU->DefineEditorColuna(QStringLiteral("TRINFS"), EditorConsulta(con, dom.arg(QStringLiteral("TRINFS"))));
    grIMU->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const bool material = T(*m_dm->Produto, "TIPPRO").trimmed() == QLatin1String("0");
        a.texto = Qt::black;
        a.fundo = material || campo.compare(QLatin1String("CIDADE"), Qt::CaseInsensitive) == 0
            ? palette().color(QPalette::Button)
            : QColor(Qt::white);
    };
}

void TfrmProduto::LiberaEdicaoImpostosMunicipais()
{
    TZQuery& q = *m_dm->qrIMU;
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).ReadOnly = false;
}

void TfrmProduto::AjustaEdicaoImpostosMunicipais()
{
    TdmProduto& dm = *m_dm;
    TZQuery& q = *dm.qrIMU;
    if (!q.Active() || !dm.Produto->Active())
        return;
    const bool material = T(*dm.Produto, "TIPPRO").trimmed() == QLatin1String("0");
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).ReadOnly = material || q.Fields(i).FieldName().compare(QLatin1String("CIDADE"), Qt::CaseInsensitive) == 0;
    grIMU->AtualizaCores();
}

void TfrmProduto::LimpaImpostoMunicipal()
{
    TZQuery& q = *m_dm->qrIMU;
    q.FieldByName(QStringLiteral("SITTRI")).SetAsString(QStringLiteral("N"));
    for (const QString& c : ColunasISS)
        if (c != QLatin1String("SITTRI"))
            q.FieldByName(c).Clear();
}

void TfrmProduto::ReiniciaImpostosMunicipais()
{
    TdmProduto& dm = *m_dm;
    TZQuery& q = *dm.qrIMU;
    try {
        if (q.Active() && dm.Produto->Active() && T(*dm.Produto, "TIPPRO").trimmed() == QLatin1String("0")) {
            LiberaEdicaoImpostosMunicipais();
            q.CheckBrowseMode();
            TCongela congela(q);
            congela.NaoVolta();
            for (q.First(); !q.Eof(); q.Next())
                if (ForaDoPadrao(q)) {
                    q.Edit();
                    LimpaImpostoMunicipal();
                    q.Post();
                }
            q.First();
        }
    } catch (const Exception&) {
        AjustaEdicaoImpostosMunicipais();
        throw;
    }
    AjustaEdicaoImpostosMunicipais();
}

// ---------------------------------------------------------------- supplier rows

void TfrmProduto::MontaPaginaImpostosFornecedores()
{
    TdmProduto& dm = *m_dm;
    TZConnection* con = dm.Conexao();
    QWidget* barra = BarraPagina(tsImpFornecedores, "tbIFO");
    bt_IncluirImpostosFornecedores = BotaoBarra(barra, "bt_IncluirImpostosFornecedores", QStringLiteral("Incluir"), QStringLiteral("Inclui"));
    bt_ExcluirImpostosFornecedores = BotaoBarra(barra, "bt_ExcluirImpostosFornecedores", QStringLiteral("Excluir"), QStringLiteral("Exclui"));
    bt_ReplicarImpostosFornecedor = BotaoBarra(barra, "bt_ReplicarImpostosFornecedor", QStringLiteral("Replicar valores"),
                                               QStringLiteral("Replicar"));
    auto* menu = new QMenu(bt_ReplicarImpostosFornecedor);
    miCopiaImpostosEstaduais = menu->addAction(QStringLiteral("Usar produtor e copiar de impostos estaduais"));
    miCopiaImpostosEstaduais->setObjectName(QStringLiteral("miCopiaImpostosEstaduais"));
    bt_ReplicarImpostosFornecedor->setMenu(menu);
    bt_ReplicarImpostosFornecedor->setPopupMode(QToolButton::MenuButtonPopup);
    connect(bt_IncluirImpostosFornecedores, &QToolButton::clicked, this, [this] { IncluiImpostoFornecedor(); });
    connect(bt_ExcluirImpostosFornecedores, &QToolButton::clicked, this, [this] { ExcluiImpostoFornecedor(); });
    connect(bt_ReplicarImpostosFornecedor, &QToolButton::clicked, this, [this] { UsaProdutorImpostosEstaduais(); });
    connect(miCopiaImpostosEstaduais, &QAction::triggered, this, [this] { UsaProdutorImpostosEstaduais(); });

    ColunasPagina(grIFO, {{"FILFOR", 5, "Filial", false, ""},
                    {"CODFOR", 8, "Código", false, ""},
                    {"NOMCLI", 25, "Nome/Razão Social", true, ""},
                    {"ULTNOM", 20, "Sobrenome/Fantasia", true, ""},
                    {"UF_ORI", 5, "UF da Origem", false, ""},
                    {"ORIPRO", 14, "Origem do Produto ", false, ""},
                    {"ICMTIP", 12, "Tipo de Tributação", false, ""},
                    {"PERICM_INT_ORIG", 8, "% ICMS~Interno na Origem", false, ""},
                    {"PERICM_INT_DEST", 8, "% ICMS~Interno no Destino", false, ""},
                    {"PERICM_FOR_DEST", 8, "% ICMS Interestadual~no Destino", false, ""},
                    {"REDICM", 8, "% Red. ICMS", false, ""},
                    {"PERMVA", 8, "% MVA", false, ""},
                    {"FLGSUB", 6, "Retém ICMS ST?", false, ""},
                    {"FLGRED_ICM_P_ST", 6, "Red BC ICMS Prop ST?", false, ""},
                    {"PERIPI", 8, "% de IPI", false, ""}});
    grIFO->AllowDelete = false;
    grIFO->DefineColunaMarca(QStringLiteral("FLGSUB"));
    grIFO->DefineColunaMarca(QStringLiteral("FLGRED_ICM_P_ST"));
    grIFO->DefineEditorColuna(QStringLiteral("FILFOR"),
                              EditorConsulta(con, QStringLiteral("SELECT CODFIL || ' - ' || NOMFIL, CODFIL FROM TD_FIL ORDER BY CODFIL")));
    grIFO->DefineEditorColuna(QStringLiteral("UF_ORI"),
                              EditorConsulta(con, QStringLiteral("SELECT ESTADO, ESTADO, ESTATI FROM TD_EST ORDER BY ESTADO")));
    grIFO->DefineEditorColuna(QStringLiteral("ICMTIP"),
                              EditorLista({"Tributado", "Não Tributado", "Isento", "Substituído", "Isento no Estado"},
                                         {"0", "1", "2", "3", "4"}));
    grIFO->DefineEditorColuna(QStringLiteral("ORIPRO"),
                              EditorConsulta(con, QStringLiteral("SELECT DESDOM, CODCHR FROM ZV_DOM WHERE CODARQ = 'PRO' "
                                                                 "AND NOMCPO = 'ORIPRO' ORDER BY DESDOM")));
    {
        TZEditorColuna busca;
        busca.tipo = TZEditorColuna::ecReticencias;
        busca.aoClicar = [this](TZGrade&) { BuscaFornecedorImposto(QString(), QString()); };
        grIFO->DefineEditorColuna(QStringLiteral("CODFOR"), busca);
    }
    grIFO->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        // The supplier, its state of origin and the tax type are required.
        static const QStringList obrigatorios{"FILFOR", "CODFOR", "UF_ORI", "ICMTIP"};
        TZField* f = m_dm->qrIFO->FindField(campo);
        a.texto = Qt::black;
        a.fundo = f && f->ReadOnly                        ? palette().color(QPalette::Button)
                  : obrigatorios.contains(campo.toUpper()) ? palette().color(QPalette::ToolTipBase)
                                                           : QColor(Qt::white);
    };
    // The supplier is looked up when its branch or code is typed (the editor closed, by any
    // way out) and when the cell is left.
    connect(grIFO->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        TZQuery& q = *m_dm->qrIFO;
        if (campo < 0 || campo >= q.FieldCount())
            return;
        const QString nome = q.Fields(campo).FieldName().toUpper();
        if (nome == QLatin1String("FILFOR") || nome == QLatin1String("CODFOR"))
            SaiFornecedorImposto();
    });
    connect(grIFO->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                if (!anterior.isValid() || (atual.column() == anterior.column() && atual.row() == anterior.row())
                    || anterior.column() >= grIFO->Colunas().size())
                    return;
                const QString campo = grIFO->Colunas()[anterior.column()].campo;
                if (campo == QLatin1String("FILFOR") || campo == QLatin1String("CODFOR"))
                    SaiFornecedorImposto();
            });
    auto anterior = dm.qrIFO->AfterOpen;
    dm.qrIFO->AfterOpen = [this, anterior](TZQuery& q) {
        if (anterior)
            anterior(q);
        for (const char* c : {"FILFOR", "CODFOR", "UF_ORI"})
            if (TZField* f = q.FindField(QString::fromLatin1(c)))
                f->OnChange = [this](TZField&) {
                    if (m_regrasImpostosFornecedor)
                        AplicaModeloFornecedor();
                };
    };
    if (dm.qrIFO->Active())
        dm.qrIFO->AfterOpen(*dm.qrIFO);
}

void TfrmProduto::IncluiImpostoFornecedor()
{
    TZQuery& q = *m_dm->qrIFO;
    if (!q.Active())
        return;
    q.CheckBrowseMode();
    q.Append();
    grIFO->setFocus();
    grIFO->VaiParaCampo(QStringLiteral("FILFOR"));
}

void TfrmProduto::ExcluiImpostoFornecedor()
{
    TZQuery& q = *m_dm->qrIFO;
    if (!q.Active() || q.IsEmpty())
        return;
    if (q.State() == TZDataSetState::dsInsert)
        q.Cancel();
    else
        q.Delete();
}

void TfrmProduto::SaiFornecedorImposto()
{
    TZQuery& q = *m_dm->qrIFO;
    if (!q.Active() || !EmEdicao(q))
        return;
    const QString filfor = T(q, "FILFOR").trimmed();
    const QString codfor = T(q, "CODFOR").trimmed();
    if (!codfor.isEmpty() && T(q, "CODFOR") != PreencheEsquerda(codfor, QLatin1Char(' '), 6)) {
        TSemRegras sem(m_regrasImpostosFornecedor);
        q.FieldByName(QStringLiteral("CODFOR")).SetAsString(PreencheEsquerda(codfor, QLatin1Char(' '), 6));
    }
    if (!filfor.isEmpty() && !codfor.isEmpty())
        BuscaFornecedorImposto(filfor, PreencheEsquerda(codfor, QLatin1Char(' '), 6));
}

void TfrmProduto::BuscaFornecedorImposto(const QString& filial, const QString& codigo)
{
    TdmProduto& dm = *m_dm;
    TZQuery& q = *dm.qrIFO;
    if (!q.Active())
        return;
    QString filfor = filial, codfor = codigo;
    if (filfor.trimmed().isEmpty() || codfor.trimmed().isEmpty()) {
        bool aceito = false;
        {
            TfrmAchaPar busca(this);
            aceito = busca.LocalizaFornecedor(filfor, codfor);
        }
        if (!aceito)
            return;
    }
    const TdmProduto::TFornecedorImposto f = dm.LeFornecedorImposto(filfor, codfor);
    {
        TSemRegras sem(m_regrasImpostosFornecedor);
        Edita(q);
        const auto poe = [&q](const char* c, const QString& v) {
            EscreveLivre(q.FieldByName(QString::fromLatin1(c)), v.isEmpty() ? QVariant() : QVariant(v));
        };
        poe("FILFOR", f.filcli);
        poe("CODFOR", f.codcli);
        poe("NOMCLI", f.nomcli);
        poe("ULTNOM", f.ultnom);
        poe("UF_ORI", f.uf);
    }
    AplicaModeloFornecedor();
}

// The NCM model's row of the same supplier and state of origin, copied into the current row.
void TfrmProduto::AplicaModeloFornecedor()
{
    TdmProduto& dm = *m_dm;
    TZQuery& q = *dm.qrIFO;
    const QString filfor = T(q, "FILFOR").trimmed(), codfor = T(q, "CODFOR").trimmed(), uf = T(q, "UF_ORI").trimmed();
    const QString ncm = T(*dm.Produto, "CODNCM").trimmed();
    if (filfor.isEmpty() || codfor.isEmpty() || uf.isEmpty() || ncm.isEmpty())
        return;
    QString filmod, codmod;
    if (!dm.ModeloDoNCM(ncm, filmod, codmod) || filmod.isEmpty())
        return;
    QVariantMap valores;
    if (!dm.ImpostoFornecedorModelo(filmod, codmod, filfor, codfor, uf, valores))
        return;
    TSemRegras sem(m_regrasImpostosFornecedor);
    Edita(q);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        EscreveLivre(q.FieldByName(it.key()), it.value());
}

void TfrmProduto::UsaProdutorImpostosEstaduais()
{
    TdmProduto& dm = *m_dm;
    const QString filmar = T(*dm.Produto, "FILMAR").trimmed(), codmar = T(*dm.Produto, "CODMAR").trimmed();
    if (filmar.isEmpty() || codmar.isEmpty()) {
        MostraMensagem(MensagemProdutorNaoInformado, QStringLiteral("Aviso"), 1);
        return;
    }
    if (!dm.qrIUF->Active() || dm.qrIUF->IsEmpty())
        return;
    dm.qrIFO->CheckBrowseMode();
    CopiaImpostosEstaduaisFornecedor(T(*dm.Produto, "FILMAR"), T(*dm.Produto, "CODMAR"));
}

void TfrmProduto::CopiaImpostosEstaduaisFornecedor(const QString& filmar, const QString& codmar)
{
    TdmProduto& dm = *m_dm;
    TZQuery& ifo = *dm.qrIFO;
    TZQuery& iuf = *dm.qrIUF;
    iuf.CheckBrowseMode();
    const QString ufFilial = dm.EstadoFilial(FilialAtual);
    const QStringList estados = dm.EstadosParceiro(filmar, codmar);
    // A state row into the current supplier row.
    const auto copia = [&](TZQuery& origem) {
        const TCopiaEstadualFornecedor c =
            CopiaEstadualFornecedor(V(origem, "SUBTRI"), V(origem, "CALSUB"), V(origem, "REDICM"),
                                    PercentualDeTexto(V(origem, "ICM_RESICM")), PercentualDeTexto(V(origem, "ICMSRE")),
                                    V(origem, "MVAVEN"));
        EscreveLivre(ifo.FieldByName(QStringLiteral("ICMTIP")), c.icmtip);
        EscreveLivre(ifo.FieldByName(QStringLiteral("FLGSUB")), c.flgsub);
        EscreveLivre(ifo.FieldByName(QStringLiteral("FLGRED_ICM_P_ST")), c.flgredIcmPSt);
        EscreveLivre(ifo.FieldByName(QStringLiteral("PERICM_INT_ORIG")), c.pericmIntOrig);
        EscreveLivre(ifo.FieldByName(QStringLiteral("PERICM_INT_DEST")), c.pericmIntDest);
        EscreveLivre(ifo.FieldByName(QStringLiteral("REDICM")), c.redicm);
        EscreveLivre(ifo.FieldByName(QStringLiteral("PERMVA")), c.permva);
        ifo.Post();
    };
    const auto linhaDoProdutor = [&](const QString& uf) {
        for (ifo.First(); !ifo.Eof(); ifo.Next())
            if (T(ifo, "FILFOR") == filmar && T(ifo, "CODFOR") == codmar && T(ifo, "UF_ORI").trimmed() == uf)
                return true;
        return false;
    };
    TCongela congelaEstados(iuf);
    TCongela congela(ifo);
    congela.NaoVolta();
    try {
        for (const QString& uf : estados) {
            const bool temEstado = iuf.Locate(QStringLiteral("ESTADO"), uf);
            if (linhaDoProdutor(uf)) {
                if (temEstado) {
                    ifo.Edit();
                    copia(iuf);
                }
                continue;
            }
            if (!temEstado && !iuf.Locate(QStringLiteral("ESTADO"), ufFilial))
                continue;
            ifo.Append();
            BuscaFornecedorImposto(filmar, codmar);
            {
                TSemRegras sem(m_regrasImpostosFornecedor);
                EscreveLivre(ifo.FieldByName(QStringLiteral("UF_ORI")), uf);
                EscreveLivre(ifo.FieldByName(QStringLiteral("ORIPRO")), V(*dm.Produto, "ORIPRO"));
            }
            copia(iuf);
        }
    } catch (const EAbort&) {
        // A producer that is no supplier leaves the row without one: its post is dropped
        // and the copy ends there.
    }
    ifo.First();
}
