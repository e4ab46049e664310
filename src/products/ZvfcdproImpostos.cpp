// TfrmProduto: the tab "&Impostos" — the state rows ("&Estaduais"), the federal settings
// ("&Federais" and "Complemento") — and, on the characteristics page, the product type,
// the assembly pattern, the NCM with its CEST list and tax model, and the service code.
// The rows stay in the caches of qrIUF and Produto until OK.
#include "Zvfcdpro.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDPRO.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUImpostosProduto.h"
#include "ZVULocalizaNCM.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "ZvfcdproComum.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ZvfcdproComum;

namespace {

// Builds the tax controls of the product form and keeps each choice consistent with the fields
// that depend on it. MontaPaginasImpostos creates and binds the controls, and PreparaImpostosCarga
// then sets locks, remembered values and lists for the product that was loaded. After that,
// control signals lead to small handlers that first store the control in its field and then read
// the field, so later steps see the new value. The state grid works the same way: a typed cell
// goes to CampoEstadualAlterado, which fills the companion fields of the row. Bulk writes, such as
// replication and the NCM model, hold off those rules through m_regrasImpostos and set the
// companion fields themselves.
QString T(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); }
// Gives the raw value, where T gives text. Copies between fields use this one so that a null
// arrives as a null instead of an empty string.
QVariant V(TZQuery& q, const char* c) { return q.FieldByName(QString::fromLatin1(c)).Value(); }

// A list of a bound combo: texts and stored codes.
struct Lista {
    // The two lists run in parallel: the code at position i is what gets stored when the text at
    // position i is chosen. An entry added to one list needs its partner at the same position in
    // the other.
    QStringList itens, valores;
};

// A plain-text memo kept within the column's size: what is typed or pasted past it is cut.
void LimitaMemo(QTextEdit* memo, int maximo)
{
    // Removing text fires textChanged again, so the handler re-enters itself once; by then the
    // length is within the limit and the first test ends it. With a limit of 254, a paste that
    // leaves 300 characters selects positions 254 to 300 and removes those 46.
    QObject::connect(memo, &QTextEdit::textChanged, memo, [memo, maximo] {
        // A QTextDocument counts its closing paragraph separator as a character, so an empty memo
        // reports 1. Without the -1 the user would lose the last permitted character.
        if (memo->document()->characterCount() - 1 <= maximo)
            return;
        QTextCursor c(memo->document());
        // The cut is made at the end of the whole text, not where the user typed: inserting into
        // the middle of a full memo pushes out its last characters.
        c.setPosition(maximo);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });
}

Lista ListaFixa(const QStringList& itens, const QStringList& valores) { return {itens, valores}; }

// A reference table as a combo list (text, code, active flag).
Lista ListaTabela(TZConnection* conexao, const QString& sql, bool vazio = false)
{
    const TZEditorColuna e = EditorConsulta(conexao, sql, vazio);
    return {e.itens, e.valores};
}


// Position links each text to the code below it: "Substituído" is fourth, so the row stores "3".
// Reordering one list alone would change the meaning of rows already stored.
const QStringList SituacoesIUF{"Tributado", "Não tributado", "Isento", "Substituído", "Isento no Estado"};
const QStringList CodigosSituacao{"0", "1", "2", "3", "4"};

} // namespace

// Creates the controls of the characteristics, federal and complement pages and then calls the
// builders of the state, municipal and supplier pages. The pages, their layouts and the data
// module's connection must exist beforehand, since the lists are queried while the controls are
// being made.
void TfrmProduto::MontaPaginasImpostos()
{
    TdmProduto& dm = *m_dm;
    TZConnection* con = dm.Conexao();

    // ---- characteristics page: type, assembly, NCM and its model, service
    {
        auto* caixa = new QWidget(tsCaracteristicas);
        caixa->setObjectName(QStringLiteral("pnFiscal"));
        auto* f = new QFormLayout(caixa);
        cbTipo = new QComboBox(caixa);
        cbTipo->setObjectName(QStringLiteral("cbTipo"));
        // The stored codes matter beyond this combo: TipoProdutoMudou, FechaTipoProduto and
        // AjustaEdicaoPERSRV compare TIPPRO with "0", "1" and "2". LimpaServicoMaterial goes by
        // position instead, and expects "Material" to stay first.
        VinculaCampo(cbTipo, dm.Produto, QStringLiteral("TIPPRO"))
            ->DefineValoresCombo({"Material", "Serviço", "Terceirizado"}, {"0", "1", "2"});
        cb_CODMON = new QComboBox(caixa);
        cb_CODMON->setObjectName(QStringLiteral("cb_CODMON"));
        {
            const Lista l = ListaTabela(con, QStringLiteral("SELECT DESMON, CODTAB, MONATI FROM TD_MON ORDER BY DESMON"), true);
            VinculaCampo(cb_CODMON, dm.Produto, QStringLiteral("CODMON"))->DefineValoresCombo(l.itens, l.valores);
        }
        cd_CodNCM = new QLineEdit(caixa);
        cd_CodNCM->setObjectName(QStringLiteral("cd_CodNCM"));
        cd_CodNCM->setMaxLength(8);
        VinculaCampo(cd_CodNCM, dm.Produto, QStringLiteral("CODNCM"));
        cd_CodNCMBotao = new QToolButton(caixa);
        cd_CodNCMBotao->setObjectName(QStringLiteral("cd_CodNCMBotao"));
        cd_CodNCMBotao->setText(QStringLiteral("..."));
        auto* ncm = new QHBoxLayout;
        ncm->addWidget(cd_CodNCM);
        ncm->addWidget(cd_CodNCMBotao);
        // The check box must already exist here; it is only moved into the new panel, unlike its
        // partner, which is created on the next line.
        ck_ModeloParaNCM->setParent(caixa);
        ck_AplicarParaNCM = new QCheckBox(QStringLiteral("Aplicar as configurações de impostos para os\ndemais produtos com este NCM"), caixa);
        ck_AplicarParaNCM->setObjectName(QStringLiteral("ck_AplicarParaNCM"));
        ncm->addWidget(ck_ModeloParaNCM);
        ncm->addWidget(ck_AplicarParaNCM);
        cbServico = new QComboBox(caixa);
        cbServico->setObjectName(QStringLiteral("cbServico"));
        // Not bound: the type decides whether it can be used (a binding enables it with its field).
        for (const auto& [texto, codigo] : QList<QPair<QString, QString>>{
                 {"Normal", "N"}, {"Equipamento", "E"}, {"Cobertura", "B"}, {"Contrato", "C"}})
            cbServico->addItem(texto, codigo);
        cbCODSRV = new QComboBox(caixa);
        cbCODSRV->setObjectName(QStringLiteral("cbCODSRV"));
        cbCODSRV->setEditable(true);
        // The text is what the user sees and may edit, while the code travels as item data.
        // Because the combo is editable, SaiServico works from the text in it and not from the
        // selected index.
        for (const auto& [codigo, texto] : dm.Servicos())
            cbCODSRV->addItem(texto, codigo);
        f->addRow(QStringLiteral("Tipo:"), cbTipo);
        lbTipoServico = new QLabel(QStringLiteral("Tipo de Serviço:"), caixa);
        lbTipoServico->setObjectName(QStringLiteral("lbTipoServico"));
        lbServico = new QLabel(QStringLiteral("Serviço:"), caixa);
        lbServico->setObjectName(QStringLiteral("lbServico"));
        f->addRow(lbTipoServico, cbServico);
        f->addRow(QStringLiteral("Padrão de Montagem:"), cb_CODMON);
        f->addRow(QStringLiteral("NCM:"), ncm);
        f->addRow(lbServico, cbCODSRV);
        // The cast relies on the page having a box layout. Index 0 puts the fiscal panel above
        // whatever the page already holds.
        static_cast<QBoxLayout*>(tsCaracteristicas->layout())->insertWidget(0, caixa);
        cd_CodNCM->setStyleSheet(QStringLiteral("background-color: palette(tool-tip-base);"));

        // The order counts: GravaControle puts the new type into TIPPRO first, because the three
        // methods after it read the field. The activated signal comes only from a choice by the
        // user, so setting the combo from code does not start this chain.
        connect(cbTipo, &QComboBox::activated, this, [this] {
            GravaControle(cbTipo);
            TipoProdutoMudou();
            FechaTipoProduto();
            TipoProdutoSaiu();
        });
        // With no binding on cbServico, this handler is what carries the chosen code into FLGSER;
        // the opposite direction, field to combo, is done at the end of TipoProdutoMudou. Outside
        // editing the choice is not stored.
        connect(cbServico, &QComboBox::activated, this, [this](int i) {
            TZQuery& pro = *m_dm->Produto;
            if (!m_editando || !pro.Active())
                return;
            Edita(pro);
            pro.FieldByName(QStringLiteral("FLGSER")).SetAsString(cbServico->itemData(i).toString());
        });
        connect(cb_CODMON, &QComboBox::activated, this, [this] { AjustaEdicaoPERSRV(); });
        AoSair(cd_CodNCM, [this] { SaiNCM(); });
        connect(cd_CodNCMBotao, &QToolButton::clicked, this, [this] { BuscaNCM(); });
        // Two routes lead to SaiServico: leaving the combo catches text that was typed, and
        // activated catches a pick from the list without waiting for the focus to move.
        AoSair(cbCODSRV, [this] { SaiServico(); });
        connect(cbCODSRV, &QComboBox::activated, this, [this] { SaiServico(); });
        // The clicked signal is used rather than toggled because setChecked called from code does
        // not emit it. ModeloNCMClicado can therefore untick a box, and the load can set both,
        // without starting the permission check again.
        connect(ck_ModeloParaNCM, &QCheckBox::clicked, this, [this] { ModeloNCMClicado(ck_ModeloParaNCM); });
        connect(ck_AplicarParaNCM, &QCheckBox::clicked, this, [this] { ModeloNCMClicado(ck_AplicarParaNCM); });
        ck_AplicarParaNCM->setEnabled(false);
    }

    // ---- federal page
    {
        auto* l = static_cast<QVBoxLayout*>(tsFederais->layout());
        auto* grade = new QGridLayout;
        int linha = 0;
        // The first parameter is a reference to the member pointer, so a call both creates the
        // control and leaves it in the form's member. The row counter advances only when the
        // control is added, which keeps the label and its control on the same row.
        const auto combo = [&](QComboBox*& c, const char* nome, const QString& rotulo, const char* campo, const Lista& lista) {
            c = new QComboBox(tsFederais);
            c->setObjectName(QString::fromLatin1(nome));
            VinculaCampo(c, m_dm->Produto, QString::fromLatin1(campo))->DefineValoresCombo(lista.itens, lista.valores);
            grade->addWidget(new QLabel(rotulo, tsFederais), linha, 0);
            grade->addWidget(c, linha++, 1);
        };
        const auto edita = [&](QLineEdit*& e, const char* nome, const QString& rotulo, const char* campo) {
            e = new QLineEdit(tsFederais);
            e->setObjectName(QString::fromLatin1(nome));
            VinculaCampo(e, m_dm->Produto, QString::fromLatin1(campo));
            grade->addWidget(new QLabel(rotulo, tsFederais), linha, 0);
            grade->addWidget(e, linha++, 1);
        };
        const auto marca = [&](QCheckBox*& k, const char* nome, const QString& rotulo, const char* campo, QWidget* pai) {
            k = new QCheckBox(rotulo, pai);
            k->setObjectName(QString::fromLatin1(nome));
            VinculaCampo(k, m_dm->Produto, QString::fromLatin1(campo));
        };
        // Builds the query for one coded list. For example, dom("DESDOM", "PRO", "SITIPI") gives
        // SELECT DESDOM, CODSTR FROM ZV_DOM WHERE CODARQ = 'PRO' AND NOMCPO = 'SITIPI' ORDER BY
        // CODSTR. The parts are pasted in as text, not bound as parameters, so they have to remain
        // literals from the code.
        const auto dom = [](const char* mostra, const char* arquivo, const char* coluna) {
            return QStringLiteral("SELECT %1, CODSTR FROM ZV_DOM WHERE CODARQ = '%2' AND NOMCPO = '%3' ORDER BY CODSTR")
                .arg(QLatin1String(mostra), QLatin1String(arquivo), QLatin1String(coluna));
        };
        combo(cbRESIPI, "cbRESIPI", QStringLiteral("Alíquota do IPI:"), "RESIPI",
              ListaTabela(con, QStringLiteral("SELECT RESIPI, CODTAB, IPIATI FROM TD_IPI ORDER BY 1")));
        combo(cbRESIRR, "cbRESIRR", QStringLiteral("Alíquota do IRRF:"), "RESIRR",
              ListaTabela(con, QStringLiteral("SELECT RESIRR, CODTAB, IRRATI FROM TD_IRR ORDER BY 1")));
        edita(ed_COD_EX, "ed_COD_EX", QStringLiteral("Código de Exceção do IPI:"), "COD_EX");
        ed_COD_EX->setMaxLength(3);
        // ",", "-" and "+" are never typed into the exception code.
        ed_COD_EX->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^,+\\-]{0,3}")), ed_COD_EX));
        combo(cb_SITIPI, "cb_SITIPI", QStringLiteral("Código de Situação Tributária do IPI:"), "SITIPI",
              ListaTabela(con, dom("DESDOM", "PRO", "SITIPI")));
        combo(cb_SITPIS, "cb_SITPIS", QStringLiteral("Código de Situação Tributária do PIS:"), "SITPIS",
              ListaTabela(con, dom("CODSTR || ' - ' || DESDOM", "PRO", "SITPIS")));
        combo(cb_SITCOF, "cb_SITCOF", QStringLiteral("Código de Situação Tributária do COFINS:"), "SITCOF",
              ListaTabela(con, dom("CODSTR || ' - ' || DESDOM", "PRO", "SITCOF")));
        edita(DB_VLRPIS, "DB_VLRPIS", QStringLiteral("Alíquota de PIS por Valor"), "VLRPIS");
        edita(DB_VLRCOF, "DB_VLRCOF", QStringLiteral("Alíquota de COFINS por Valor"), "VLRCOF");
        edita(DB_VENPIS, "DB_VENPIS", QStringLiteral("% de PIS para Venda"), "VENPIS");
        edita(DB_VENCOF, "DB_VENCOF", QStringLiteral("% de COFINS para Venda"), "VENCOF");
        // The purchase combos take their codes from the "ICO" lists, whereas the sale combos above
        // use "PRO". The column name inside the list is the same, SITPIS or SITCOF, although the
        // product fields end in COM.
        combo(DBSITPISCOM, "DBSITPISCOM", QStringLiteral("Código de Situação Tributária do PIS para Compra:"), "SITPISCOM",
              ListaTabela(con, dom("CODSTR || ' - ' || DESDOM", "ICO", "SITPIS")));
        combo(DBSITCOFCOM, "DBSITCOFCOM", QStringLiteral("Código de Situação Tributária do COFINS para Compra:"), "SITCOFCOM",
              ListaTabela(con, dom("CODSTR || ' - ' || DESDOM", "ICO", "SITCOF")));
        // The leading empty pair lets the user go back to no type at all; an empty TIPMPB is also
        // what PreparaImpostosCarga tests to decide whether the note can be edited.
        combo(cbTIPMPB, "cbTIPMPB", QStringLiteral("Tipo do MP do Bem:"), "TIPMPB",
              ListaFixa({"", "Conjunto CPU Teclado e Mouse", "Tablets", "Modem", "CPU", "Notebooks", "Smartphones",
                         "Roteadores", "All in One"},
                        {"", "C", "T", "D", "U", "N", "S", "R", "A"}));
        reOBSMPB = new QTextEdit(tsFederais);
        reOBSMPB->setObjectName(QStringLiteral("reOBSMPB"));
        reOBSMPB->setAcceptRichText(false);
        LimitaMemo(reOBSMPB, 254);
        VinculaCampo(reOBSMPB, m_dm->Produto, QStringLiteral("OBSMPB"));
        grade->addWidget(new QLabel(QStringLiteral("Observação para MP do Bem:"), tsFederais), linha, 0);
        grade->addWidget(reOBSMPB, linha++, 1);
        combo(cb_CODENQ, "cb_CODENQ", QStringLiteral("Código do Enquadramento Legal do IPI:"), "CODENQ",
              ListaTabela(con, QStringLiteral("SELECT CODENQ || ' - ' || DESENQ, CODENQ FROM ZV_ENQ ORDER BY CODENQ")));
        edita(DBVENPISIMP, "DBVENPISIMP", QStringLiteral("% PIS na Importação"), "VENPISIMP");
        edita(DBVENCOFIMP, "DBVENCOFIMP", QStringLiteral("% COFINS na Importação"), "VENCOFIMP");
        edita(DBPER_II, "DBPER_II", QStringLiteral("% de Imposto sobre Importação"), "PER_II");
        auto* marcas = new QHBoxLayout;
        marca(DBRETCOF, "DBRETCOF", QStringLiteral("Retém Cofins/PIS/CSSL"), "RETCOF", tsFederais);
        marca(ck_SUBFED, "ck_SUBFED", QStringLiteral("Substituído os impostos federais"), "SUBFED", tsFederais);
        marca(DBISEPIS, "DBISEPIS", QStringLiteral("Isento Pis/Cofins"), "ISEPIS", tsFederais);
        for (QCheckBox* k : {DBRETCOF, ck_SUBFED, DBISEPIS})
            marcas->addWidget(k);
        // Inserting at positions 0 and 1 keeps the grid and the check boxes, in that order, above
        // anything the page's layout already contains.
        l->insertLayout(0, grade);
        l->insertLayout(1, marcas);
        for (QComboBox* c : {cb_SITIPI, cb_SITPIS, cb_SITCOF, cb_CODENQ})
            c->setStyleSheet(QStringLiteral("background-color: palette(tool-tip-base);"));

        connect(cb_SITPIS, &QComboBox::activated, this, [this] { SaiSituacaoPisCofins(cb_SITPIS); });
        connect(cb_SITCOF, &QComboBox::activated, this, [this] { SaiSituacaoPisCofins(cb_SITCOF); });
        connect(DBSITPISCOM, &QComboBox::activated, this, [this] { SaiSituacaoPisCofins(DBSITPISCOM); });
        connect(DBSITCOFCOM, &QComboBox::activated, this, [this] { SaiSituacaoPisCofins(DBSITCOFCOM); });
        // The editor pointer is captured by value because e changes with each turn of the loop;
        // every handler has to keep its own editor.
        for (QLineEdit* e : {DB_VLRPIS, DB_VLRCOF, DB_VENPIS, DB_VENCOF, DBVENPISIMP, DBVENCOFIMP, DBPER_II})
            AoSair(e, [this, e] { SaiNumeroFederal(e); });
        connect(cbTIPMPB, &QComboBox::activated, this, [this] {
            reOBSMPB->setEnabled(true);
            reOBSMPB->setStyleSheet(QStringLiteral("background-color: white;"));
        });
    }

    // ---- "Complemento": the CEST of the NCM and the forced substitution
    {
        tsImpostosComplemento = new QWidget(pcImpostos);
        tsImpostosComplemento->setObjectName(QStringLiteral("tsImpostosComplemento"));
        auto* f = new QFormLayout(tsImpostosComplemento);
        DBCODCES = new QComboBox(tsImpostosComplemento);
        DBCODCES->setObjectName(QStringLiteral("DBCODCES"));
        DBCODCES->setToolTip(QStringLiteral("Código Especificador da Substituição Tributária"));
        // The combo is bound without a list, because the permitted codes depend on the product's
        // NCM. MontaListaCest supplies them later through this same binding.
        VinculaCampo(DBCODCES, dm.Produto, QStringLiteral("CODCES"));
        f->addRow(QStringLiteral("CEST:"), DBCODCES);
        DBFOR060 = new QCheckBox(QStringLiteral("Forçar substituído (60) mesmo para empresa substituta"), tsImpostosComplemento);
        DBFOR060->setObjectName(QStringLiteral("DBFOR060"));
        VinculaCampo(DBFOR060, dm.Produto, QStringLiteral("FOR060"));
        f->addRow(DBFOR060);
        pcImpostos->addTab(tsImpostosComplemento, QStringLiteral("Complemento"));
        connect(DBCODCES, &QComboBox::activated, this, [this] { CestEscolhido(); });
        // The list is rebuilt each time the tab is shown, since DefineNCM can change the NCM
        // without touching the CEST list. Comparing the widget instead of the index keeps this
        // working if tabs are added or moved.
        connect(pcImpostos, &QTabWidget::currentChanged, this, [this](int i) {
            if (pcImpostos->widget(i) == tsImpostosComplemento)
                MontaListaCest();
        });
    }

    MontaPaginaEstaduais();
    MontaPaginaMunicipais();
    MontaPaginaImpostosFornecedores();
}

// ---------------------------------------------------------------- state rows

void TfrmProduto::MontaPaginaEstaduais()
{
    // Sets up the state grid in three layers: the toolbar with its replication menu, the columns
    // with their editors, and the connections that run the row and cell rules. The column names
    // used here are looked up again by the editors, the colours and the replication, so a renamed
    // column has to be changed in all of them.
    TdmProduto& dm = *m_dm;
    TZConnection* con = dm.Conexao();
    QWidget* barra = BarraPagina(tsEstaduais, "tbIUF");
    bt_IncluiIUF = BotaoBarra(barra, "bt_IncluiIUF", QStringLiteral("Incluir UF"), QStringLiteral("Inclui"));
    bt_ExcluiIUF = BotaoBarra(barra, "bt_ExcluiIUF", QStringLiteral("Excluir UF"), QStringLiteral("Exclui"));
    bt_Replicar = BotaoBarra(barra, "bt_Replicar", QStringLiteral("Replicar valores"), QStringLiteral("Replicar"));
    pm_Replicar = new QMenu(bt_Replicar);
    pm_Replicar->setObjectName(QStringLiteral("pm_Replicar"));
    mi_ReplicarParaTodos = pm_Replicar->addAction(QStringLiteral("Replicar para todos"));
    mi_ReplicarParaTodos->setObjectName(QStringLiteral("mi_ReplicarParaTodos"));
    mi_ReplicarParaMarcados = pm_Replicar->addAction(QStringLiteral("Replicar para marcados"));
    mi_ReplicarParaMarcados->setObjectName(QStringLiteral("mi_ReplicarParaMarcados"));
    bt_Replicar->setMenu(pm_Replicar);
    // The button has two parts in this mode: its face replicates at once to the marked rows, and
    // its arrow opens the menu that also offers all rows.
    bt_Replicar->setPopupMode(QToolButton::MenuButtonPopup);
    bt_Replicar->setEnabled(false);
    connect(bt_IncluiIUF, &QToolButton::clicked, this, [this] { IncluiEstadual(); });
    connect(bt_ExcluiIUF, &QToolButton::clicked, this, [this] { ExcluiEstadual(); });
    connect(bt_Replicar, &QToolButton::clicked, this, [this] { ReplicaEstadual(false); });
    connect(mi_ReplicarParaTodos, &QAction::triggered, this, [this] { ReplicaEstadual(true); });
    connect(mi_ReplicarParaMarcados, &QAction::triggered, this, [this] { ReplicaEstadual(false); });
    // The menu texts name the selected column, so they are refreshed just before the menu opens as
    // well as on each change of cell or row.
    connect(pm_Replicar, &QMenu::aboutToShow, this, [this] { AtualizaMenuReplicarEstadual(); });
    auto* nota = new QLabel(QStringLiteral("(*) Margem de Valor Agregado ou Lucro Substituído"), tsEstaduais);
    nota->setObjectName(QStringLiteral("lbNotaMVA"));
    tsEstaduais->layout()->addWidget(nota);

    const char* trib = "Tributação";
    const char* red = "% Redução Base ICMS";
    const char* mva = "% MVA";
    ColunasPagina(grIUF, {{"VIRTUAL", 5, "Replicar", false, ""},
                    {"ESTADO", 4, "UF", false, ""},
                    {"ESPECIAL", 5, "Especial", true, ""},
                    {"RESICM", 8, "Alíquota~do ICMS", false, trib},
                    {"SUBTRI", 12, "Situação~Tributária", false, trib},
                    {"CALSUB", 14, "Produto~Substituído", false, trib},
                    {"REDESP", 10, "Alíquotas~(Esp.)", false, trib},
                    {"ICMSRE", 8, "% Redução~Interno", false, red},
                    {"REDUC1", 10, "% Redução~Interestadual 7%", false, red},
                    {"REDUC2", 10, "% Redução~Interestadual 12%", false, red},
                    {"REDSIM", 10, "% Redução para Base ~ST Simples", false, red},
                    {"FLGRED", 20, "Regra para Redução de Alíquota", false, red},
                    {"REDINT", 14, "% Redução de ICMS para~Operações Interestaduais com este Destino", false, red},
                    {"MVAVEN", 8, "MVA~Interno (*)", false, mva},
                    {"MVAC04", 8, "MVA~Interestadual 4% (*)", false, mva},
                    {"MVAC07", 8, "MVA~Interestadual 7% (*)", false, mva},
                    {"MVAC12", 8, "MVA~Interestadual 12% (*)", false, mva},
                    {"CODCFP", 10, "CFOP~por Produto", false, ""},
                    {"REDUME", 10, "% Retenção~(M.E.)", false, ""},
                    {"PERSRV", 10, "% Serviço Regime ~Especial 80/20", false, ""},
                    {"INSAGR", 8, "Insumo Agropecuário ~Deduzido", false, ""},
                    {"ICMISE", 8, "Isentar ICMS p/ ~Formação de Preço", false, ""},
                    {"REGESPIMP", 8, "Regime Especial ~ p/ Importação", false, ""},
                    {"REDICM", 8, "Reduz base de ~ ICMS no cálculo do ~ valor de ICMS próprio", false, ""},
                    {"PERFCP", 8, "% Fundo de~Combate à Pobreza", false, ""}});
    grIUF->AllowDelete = false;
    // VIRTUAL is the user's tick for replication: ReplicaEstadual(false) copies only to rows where
    // it holds "T".
    grIUF->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    for (const char* c : {"ESPECIAL", "INSAGR", "ICMISE", "REGESPIMP", "REDICM"})
        grIUF->DefineColunaMarca(QString::fromLatin1(c));
    grIUF->DefineEditorColuna(QStringLiteral("ESTADO"),
                              EditorConsulta(con, QStringLiteral("SELECT ESTADO, ESTADO, ESTATI FROM TD_EST ORDER BY ESTADO")));
    grIUF->DefineEditorColuna(QStringLiteral("RESICM"),
                              EditorConsulta(con, QStringLiteral("SELECT RESICM, CODTAB, ICMATI FROM TD_ICM ORDER BY 1")));
    grIUF->DefineEditorColuna(QStringLiteral("SUBTRI"), EditorLista(SituacoesIUF, CodigosSituacao));
    grIUF->DefineEditorColuna(QStringLiteral("CALSUB"),
                              EditorLista({"Retém - Produto Substituto", "Destaca - Produto Substituído"}, {"R", "D"}));
    grIUF->DefineEditorColuna(
        QStringLiteral("FLGRED"),
        EditorLista({"Redução somente para Contribuintes", "Redução para pessoas Jurídicas ", "Redução somente para Revendas",
                     "Redução para pessoas Jurídicas exceto Revenda"},
                    {"C", "J", "R", "E"}));
    grIUF->DefineEditorColuna(QStringLiteral("REDESP"),
                              EditorConsulta(con, QStringLiteral("SELECT ICMSES, CODTAB, ES_ATI FROM TD_IES ORDER BY 1")));
    grIUF->DefineEditorColuna(QStringLiteral("REDUC1"),
                              EditorConsulta(con, QStringLiteral("SELECT ICMSR1, CODTAB, R1_ATI FROM TD_IR1 ORDER BY 1")));
    grIUF->DefineEditorColuna(QStringLiteral("REDUC2"),
                              EditorConsulta(con, QStringLiteral("SELECT ICMSR2, CODTAB, R2_ATI FROM TD_IR2 ORDER BY 1")));
    grIUF->DefineEditorColuna(QStringLiteral("CODCFP"),
                              EditorConsulta(con, QStringLiteral("SELECT DESCFP, CODTAB, CFPATI FROM TD_CFP ORDER BY 1")));
    grIUF->DefineEditorColuna(QStringLiteral("REDUME"),
                              EditorConsulta(con, QStringLiteral("SELECT ICMSME, CODTAB, ME_ATI FROM TD_IME ORDER BY 1")));
    // The reduction rules: the rule's reductions and where the second applies; the code is
    // what the row keeps (REDALI).
    {
        // The list starts with an empty rule. Choosing it sends an empty code through
        // CampoEstadualAlterado, and DefineRegraReducao then clears the rule of the row.
        Lista regras;
        regras.itens << QString();
        regras.valores << QString();
        TZQuery q(con);
        q.SQL().Add(QStringLiteral("SELECT CODTAB, ICMSRE, REDCON, APLCON FROM TD_IRE ORDER BY ICMSRE"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString aplica = T(q, "APLCON");
            const QString descricao = aplica == QLatin1String("T")   ? QStringLiteral("Todos")
                                      : aplica == QLatin1String("D") ? QStringLiteral("Somente Dentro")
                                      : aplica == QLatin1String("O") ? QStringLiteral("Somente Fora")
                                                                     : QStringLiteral("Não Se Aplica");
            // The text joins both reductions and the scope, so rules with the same first figure
            // can be told apart. A rule with APLCON "D" ends in "| Somente Dentro"; a value other
            // than T, D or O reads "Não Se Aplica".
            regras.itens << T(q, "ICMSRE") + QStringLiteral(" | ") + q.FieldByName(QStringLiteral("REDCON")).DisplayText()
                    + QStringLiteral(" | ") + descricao;
            regras.valores << T(q, "CODTAB");
        }
        // The editor puts the rule's CODTAB into ICMSRE, although the column shows a reduction.
        // That lasts only until CampoEstadualAlterado runs, which moves the code to REDALI and
        // writes the rule's reduction back into ICMSRE.
        grIUF->DefineEditorColuna(QStringLiteral("ICMSRE"), EditorLista(regras.itens, regras.valores));
    }
    m_titulosReducao = TitulosReducao(QStringLiteral("C"), false);
    // Colours are worked out from the row being read, not from the selected one. Grey marks what
    // cannot be typed, yellow a few chosen columns, and white the rest.
    grIUF->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZQuery& q = *m_dm->qrIUF;
        const QString c = campo.toUpper();
        const bool filial = m_ufsFiliais.contains(T(q, "ESTADO").trimmed());
        const QColor cinza = palette().color(QPalette::Button), amarelo = palette().color(QPalette::ToolTipBase);
        a.texto = Qt::black;
        // These two columns go by the row's own state and not by ReadOnly. That flag belongs to
        // the field and is switched by LinhaEstadualMudou for the current row, so it would paint
        // the whole column according to a single row.
        if (c == QLatin1String("ESTADO") || c == QLatin1String("REDINT")) {
            a.fundo = filial ? cinza : (c == QLatin1String("ESTADO") ? amarelo : QColor(Qt::white));
            return;
        }
        TZField* f = q.FindField(campo);
        if ((f && f->ReadOnly) || c == QLatin1String("ESPECIAL"))
            a.fundo = cinza;
        else if (c == QLatin1String("RESICM") || c == QLatin1String("CODTRI") || c == QLatin1String("CALSUB") || c == QLatin1String("FLGRED"))
            a.fundo = amarelo;
        else
            a.fundo = Qt::white;
    };
    connect(grIUF->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex&) { AtualizaMenuReplicarEstadual(); });
    // Loops that run with controls disabled pass over many rows, and the row rules would run for
    // each of them. Such code has to call LinhaEstadualMudou itself afterwards, as
    // CarregaModeloNCM does.
    connect(dm.qrIUF, &TZQuery::CursorMovido, this, [this](int) {
        if (!m_dm->qrIUF->ControlsDisabled())
            LinhaEstadualMudou();
    });
    // The rules of the cells follow what the user types in the grid (values set by code,
    // the load's and the model's, pass untouched).
    connect(grIUF->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        TZQuery& q = *m_dm->qrIUF;
        // A signal whose index matches no field is dropped here, before Fields is asked for it.
        if (campo >= 0 && campo < q.FieldCount())
            CampoEstadualAlterado(q.Fields(campo));
    });
}

// Tells whether the current row belongs to a state in which the company has a branch; a closed or
// empty query answers no. The state is trimmed because the column may come padded, while the
// comparison needs the bare code.
bool TfrmProduto::LinhaDeFilial() const
{
    TZQuery& q = *m_dm->qrIUF;
    return q.Active() && !q.IsEmpty() && m_ufsFiliais.contains(T(q, "ESTADO").trimmed());
}

void TfrmProduto::LinhaEstadualMudou()
{
    // Runs for each new current row. ReadOnly is a property of the field, not of the row, so both
    // outcomes are assigned: if it were only switched on, the lock of a branch row would stay on
    // for the next row.
    TZQuery& q = *m_dm->qrIUF;
    if (!q.Active())
        return;
    const bool filial = LinhaDeFilial();
    for (const char* c : {"ESTADO", "REDINT"})
        if (TZField* f = q.FindField(QString::fromLatin1(c)))
            f->ReadOnly = filial;
    // An empty answer means there are no titles for this rule, and the headings already on show
    // are kept.
    const QStringList titulos = TitulosReducao(T(q, "FLGRED"), true);
    if (!titulos.isEmpty())
        m_titulosReducao = titulos;
    AtualizaMenuReplicarEstadual();
}

void TfrmProduto::CampoEstadualAlterado(TZField& f)
{
    // Applies the consequences of a changed cell to the rest of its row. Nothing happens while
    // m_regrasImpostos is off, and the guard below holds it off during the method, so the values
    // written here do not trigger the same rules again.
    if (!m_regrasImpostos)
        return;
    TZQuery& q = *m_dm->qrIUF;
    TSemRegras sem(m_regrasImpostos);
    const QString campo = f.FieldName().toUpper();
    if (campo == QLatin1String("ESTADO")) {
        // A branch state is never picked by hand.
        if (m_ufsFiliais.contains(f.AsString().trimmed())) {
            // The earlier state comes back if there was one: on a row loaded with "BA", picking a
            // branch state restores "BA". On a new row there is nothing to restore, so the cell is
            // emptied.
            const QVariant lido = f.OldValue();
            if (!lido.isNull() && !lido.toString().trimmed().isEmpty())
                f.SetValue(lido);
            else
                f.Clear();
        }
    } else if (campo == QLatin1String("FLGRED")) {
        const QStringList titulos = TitulosReducao(f.AsString(), false);
        if (!titulos.isEmpty())
            m_titulosReducao = titulos;
    } else if (campo == QLatin1String("ICMSRE")) {
        // The rule chosen in the list: its code into REDALI, its reductions shown.
        const QString codigo = f.AsString().trimmed();
        DefineRegraReducao(codigo.isEmpty() ? QVariant() : QVariant(codigo));
    } else if (campo == QLatin1String("RESICM")) {
        // RESICM stores a code; ICM_RESICM carries the rate that belongs to it. Both have to
        // change together, or the row would show the rate of the former code.
        EscreveLivre(q.FieldByName(QStringLiteral("ICM_RESICM")), TextoAliquotaICM(f.Value()));
    } else if (campo == QLatin1String("CALSUB")) {
        // Only a notice: the choice "R" stays in the cell whatever the user does with the message.
        if (f.AsString() == QLatin1String("R"))
            MostraMensagem(MensagemRetemSubstituto, QStringLiteral("Aviso"), 1);
    } else if (campo == QLatin1String("PERSRV")) {
        // PercentualServico returns the value to use and reports through fora whether the typed
        // one was out of range. The cell is rewritten only when it was empty or out of range, and
        // only the latter brings up the message.
        bool fora = false;
        const double v = PercentualServico(f.Value(), fora);
        if (f.IsNull() || fora)
            f.SetValue(v);
        if (fora)
            MostraMensagem(MensagemPercentualServico, TituloSistema, 2);
    }
}

// The reduction rule of the current row by its code (none clears it), with the rule's
// reductions shown beside it.
void TfrmProduto::DefineRegraReducao(const QVariant& codigo)
{
    // REDALI, ICMSRE and REDCON are written as one unit. A null code, a closed qrIRE or a code it
    // does not contain clears all three, so no reduction remains on view without its rule.
    TZQuery& q = *m_dm->qrIUF;
    TZQuery& ire = *m_dm->qrIRE;
    TSemRegras sem(m_regrasImpostos);
    Edita(q);
    // Locate also moves qrIRE to the rule found, and the two V(ire, ...) calls below read from
    // that position. The search therefore has to come before the writes.
    const bool achou = !codigo.isNull() && ire.Active() && ire.Locate(QStringLiteral("CODTAB"), codigo);
    EscreveLivre(q.FieldByName(QStringLiteral("REDALI")), achou ? codigo : QVariant());
    EscreveLivre(q.FieldByName(QStringLiteral("ICMSRE")), achou ? V(ire, "ICMSRE") : QVariant());
    EscreveLivre(q.FieldByName(QStringLiteral("REDCON")), achou ? V(ire, "REDCON") : QVariant());
}

// Turns a rate code into the rate text of TD_ICM. A blank code returns null without a query, and
// so does a code that is not in the table. Each other call opens its own query, which counts when
// it is used once per row.
QVariant TfrmProduto::TextoAliquotaICM(const QVariant& codigo)
{
    if (codigo.isNull() || codigo.toString().trimmed().isEmpty())
        return QVariant();
    TZQuery q(m_dm->Conexao());
    q.SQL().Add(QStringLiteral("SELECT RESICM FROM TD_ICM WHERE CODTAB = :CODTAB"));
    q.ParamByName(QStringLiteral("CODTAB")).SetValue(codigo);
    q.Open();
    return q.IsEmpty() ? QVariant() : V(q, "RESICM");
}

void TfrmProduto::PreparaImpostosCarga()
{
    // Brings the controls into line with a product just loaded, so Produto and the tax queries
    // have to be filled before it runs. The branch states are read first because
    // LinhaEstadualMudou and the grid colours depend on them.
    TdmProduto& dm = *m_dm;
    m_ufsFiliais = dm.EstadosFiliais();
    // ESPECIAL is derived from the row's tax regime, as CarregaModeloNCM shows, so the user can
    // see it but not change it.
    if (TZField* f = dm.qrIUF->FindField(QStringLiteral("ESPECIAL")))
        f->ReadOnly = true;
    dm.qrIUF->First();
    LinhaEstadualMudou();
    AjustaEdicaoPERSRV();
    AjustaEdicaoImpostosMunicipais();
    // Remembers the NCM as loaded. SaiNCM compares against it and rebuilds the CEST list only when
    // an accepted code is a different one.
    m_ncmMemoria = T(*dm.Produto, "CODNCM");
    MostraServicoProduto();
    MontaListaCest();
    reOBSMPB->setEnabled(!T(*dm.Produto, "TIPMPB").trimmed().isEmpty());
    ck_ModeloParaNCM->setChecked(m_modeloNcm);
    // Applying to the other products starts unticked for each product loaded and can only be
    // chosen while the model box is ticked.
    ck_AplicarParaNCM->setChecked(false);
    ck_AplicarParaNCM->setEnabled(ck_ModeloParaNCM->isChecked());
}

void TfrmProduto::AjustaEdicaoPERSRV()
{
    TdmProduto& dm = *m_dm;
    TZField* f = dm.qrIUF->Active() ? dm.qrIUF->FindField(QStringLiteral("PERSRV")) : nullptr;
    if (!f || !dm.Produto->Active())
        return;
    // The service percentage can be edited only for a material ("0") that has an assembly pattern.
    // A service with a pattern is locked, and so is a material without one. The condition concerns
    // the product, so it holds for the column in every row; CarregaModeloNCM reads the same flag
    // before copying PERSRV.
    f->ReadOnly = !(!T(*dm.Produto, "CODMON").trimmed().isEmpty() && T(*dm.Produto, "TIPPRO").trimmed() == QLatin1String("0"));
    grIUF->AtualizaCores();
}

void TfrmProduto::IncluiEstadual()
{
    TZQuery& q = *m_dm->qrIUF;
    if (!q.Active())
        return;
    // The row being edited has to be settled before another is appended.
    q.CheckBrowseMode();
    q.Append();
    // A new row has no state yet, so this call lifts the lock a branch row may have left on
    // ESTADO, just before the focus goes to that cell.
    LinhaEstadualMudou();
    grIUF->setFocus();
    grIUF->VaiParaCampo(QStringLiteral("ESTADO"));
}

void TfrmProduto::ExcluiEstadual()
{
    TZQuery& q = *m_dm->qrIUF;
    if (!q.Active() || q.IsEmpty())
        return;
    // A row still being inserted is not stored in the cache, so cancelling the insertion is all it
    // takes. The test comes before the branch check, which is meant for existing rows.
    if (q.State() == TZDataSetState::dsInsert) {
        q.Cancel();
        return;
    }
    if (LinhaDeFilial()) {
        MostraMensagem(MensagemExclusaoEstadual, QStringLiteral("Aviso"), 1);
        return;
    }
    q.Delete();
}

void TfrmProduto::AtualizaMenuReplicarEstadual()
{
    const QString campo = grIUF->CampoSelecionado();
    const TZField* f = m_dm->qrIUF->Active() ? m_dm->qrIUF->FindField(campo) : nullptr;
    // Replication needs a column from the permitted set that is not locked at the moment. A column
    // without a field behind it is judged by the first condition alone.
    const bool pode = ColunaReplicavelEstadual(campo) && !(f && f->ReadOnly);
    bt_Replicar->setEnabled(pode);
    if (!pode)
        return;
    for (const TZColunaGrade& c : grIUF->Colunas())
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0) {
            mi_ReplicarParaTodos->setText(LegendaReplicarEstadual(c.titulo, false));
            mi_ReplicarParaMarcados->setText(LegendaReplicarEstadual(c.titulo, true));
        }
}

// Copies the selected cell of the current row to all rows or to the marked ones. The source is not
// treated apart: if the loop reaches it, it receives its own values again.
void TfrmProduto::ReplicaEstadual(bool todos)
{
    TZQuery& q = *m_dm->qrIUF;
    if (!q.Active() || q.IsEmpty())
        return;
    // Text still in an open editor has to reach the field, and the row has to be settled, before
    // anything is read. Otherwise the copy would spread the value from before the user's last
    // typing.
    GravaEdicaoPendente(this);
    q.CheckBrowseMode();
    const QString campo = grIUF->CampoSelecionado().toUpper();
    if (!ColunaReplicavelEstadual(campo))
        return;
    TZField& f = q.FieldByName(campo);
    const int tipo = f.DataType();
    if (!(f.Numerico() || f.EhData() || tipo == QMetaType::QString || tipo == QMetaType::Bool)) {
        MostraMensagem(MensagemTipoNaoReplicavel, QStringLiteral("Aviso"), 1);
        return;
    }
    // The value shown beside a code goes with it, so that the copy is what is stored (the
    // reduction rule's code travels with its reduction, the rate with its code).
    QStringList campos{campo};
    if (campo == QLatin1String("ICMSRE"))
        campos << QStringLiteral("REDALI") << QStringLiteral("REDCON");
    else if (campo == QLatin1String("RESICM"))
        campos << QStringLiteral("ICM_RESICM");
    // The values are taken before the loop because First leaves the source row; read inside the
    // loop, each field would just be copied onto itself.
    QVariantList valores;
    for (const QString& c : campos)
        valores << q.FieldByName(c).Value();
    {
        // With the rules held off, messages such as the one for "R" in CALSUB do not appear once
        // per row. For the same reason the companion fields have to be listed in campos, as no
        // rule will fill them in.
        TSemRegras sem(m_regrasImpostos);
        TCongela congela(q);
        for (q.First(); !q.Eof(); q.Next()) {
            if (!todos && T(q, "VIRTUAL") != QLatin1String("T"))
                continue;
            q.Edit();
            for (int i = 0; i < campos.size(); ++i)
                EscreveLivre(q.FieldByName(campos[i]), valores[i]);
            q.Post();
        }
    }
    grIUF->viewport()->update();
    grIUF->setFocus();
}

// ---------------------------------------------------------------- federal page

void TfrmProduto::SaiSituacaoPisCofins(QComboBox* combo)
{
    // Keeps PIS and COFINS on the same situation code, separately for sale and purchase. Choosing
    // "01" in cb_SITPIS stores it in SITPIS and copies it to SITCOF, and the same works in the
    // other direction. The copy goes into the field, and a change made by code emits no activated
    // signal, so the two combos do not answer each other.
    TZQuery& pro = *m_dm->Produto;
    if (!pro.Active())
        return;
    struct Par {
        QComboBox* origem;
        const char* de;
        const char* para;
    };
    const QList<Par> pares{{cb_SITPIS, "SITPIS", "SITCOF"}, {cb_SITCOF, "SITCOF", "SITPIS"},
                           {DBSITPISCOM, "SITPISCOM", "SITCOFCOM"}, {DBSITCOFCOM, "SITCOFCOM", "SITPISCOM"}};
    for (const Par& p : pares) {
        if (p.origem != combo)
            continue;
        // The copy below reads the field, so the choice has to be stored in it first.
        GravaControle(combo);
        Edita(pro);
        pro.FieldByName(QString::fromLatin1(p.para)).SetValue(V(pro, p.de));
    }
}

void TfrmProduto::SaiNumeroFederal(QLineEdit* editor)
{
    // Shared by the seven federal number editors: stores the text, and on a negative value shows
    // the message for that editor and returns the focus to it. An empty field and zero both pass.
    TZQuery& pro = *m_dm->Produto;
    if (!pro.Active() || !m_editando)
        return;
    // The first element must equal the objectName given in MontaPaginasImpostos, as that is how
    // the editor is recognised. An editor whose name is not listed gets no check.
    static const QList<QPair<const char*, const char*>> mensagens{
        {"DB_VLRPIS", "A alíquota de PIS por valor não pode ser negativa."},
        {"DB_VLRCOF", "A alíquota de COFINS por valor não pode ser negativa."},
        {"DB_VENPIS", "% de PIS para Venda não pode ser negativa."},
        {"DB_VENCOF", "% de COFINS para Venda não pode ser negativa."},
        {"DBVENPISIMP", "% PIS na Importação não pode ser negativa."},
        {"DBVENCOFIMP", "% COFINS na Importação não pode ser negativa."},
        {"DBPER_II", "% de Imposto sobre Importação não pode ser negativa."}};
    GravaControle(editor);
    // Follows the order of mensagens: the same index picks both message and field, so DBPER_II, at
    // index 6, is checked against PER_II.
    static const QStringList campos{"VLRPIS", "VLRCOF", "VENPIS", "VENCOF", "VENPISIMP", "VENCOFIMP", "PER_II"};
    for (int i = 0; i < mensagens.size(); ++i) {
        if (editor->objectName() != QLatin1String(mensagens[i].first))
            continue;
        TZField& f = pro.FieldByName(campos[i]);
        if (!f.IsNull() && f.AsCurrency() < Currency(0)) {
            MostraMensagem(QString::fromUtf8(mensagens[i].second), QStringLiteral("Aviso"), 1);
            editor->setFocus();
        }
    }
}

void TfrmProduto::MontaListaCest()
{
    // Fills the CEST combo with the codes of the current NCM. The texts, the codes and
    // m_cestsAtivos are built in one pass, because CestEscolhido uses the combo's index to look up
    // the active flag.
    TZQuery& pro = *m_dm->Produto;
    // The binding is looked for as a direct child object of the combo. Without it there is nothing
    // to receive the list, and the method stops before changing anything.
    auto* vinculo = DBCODCES->findChild<TZVinculoCampo*>(QString(), Qt::FindDirectChildrenOnly);
    if (!vinculo || !pro.Active())
        return;
    const QString ncm = T(pro, "CODNCM").trimmed();
    QStringList itens, valores;
    m_cestsAtivos.clear();
    for (const TdmProduto::TCest& c : m_dm->CestsDoNCM(ncm)) {
        itens << c.texto;
        valores << c.codigo;
        m_cestsAtivos << c.ativo;
    }
    const bool vazio = itens.isEmpty();
    // An NCM without CEST cannot keep a code chosen for another one. The field is cleared only if
    // the product is already being edited, so merely showing the tab does not turn viewing into a
    // change.
    if (vazio && EmEdicao(pro) && !pro.FieldByName(QStringLiteral("CODCES")).IsNull())
        pro.FieldByName(QStringLiteral("CODCES")).Clear();
    DBCODCES->setProperty("TravaSomenteLeitura", vazio);
    vinculo->DefineValoresCombo(itens, valores);
    DBCODCES->setStyleSheet(vazio ? QStringLiteral("background-color: palette(button);")
                                  : QStringLiteral("background-color: white;"));
}

void TfrmProduto::CestEscolhido()
{
    // Active codes need nothing further here. An index of -1, or one beyond the flags, also ends
    // the method; only a code marked inactive is announced and taken out of the product.
    const int i = DBCODCES->currentIndex();
    if (i < 0 || i >= m_cestsAtivos.size() || m_cestsAtivos[i])
        return;
    MostraMensagem(MensagemCodigoDesativado, QStringLiteral("Aviso"), 1);
    TZQuery& pro = *m_dm->Produto;
    Edita(pro);
    pro.FieldByName(QStringLiteral("CODCES")).Clear();
}

void TfrmProduto::DefineNCM(const QString& texto)
{
    // Only writes the field: the code is not looked up in the table and neither model nor CEST
    // list is touched. A text of unaccepted length is ignored, so the product keeps the NCM it
    // had.
    TZQuery& pro = *m_dm->Produto;
    if (!TamanhoNCMValido(texto) || !pro.Active())
        return;
    Edita(pro);
    pro.FieldByName(QStringLiteral("CODNCM")).SetAsString(texto.trimmed());
}

void TfrmProduto::SaiNCM()
{
    // Decides what becomes of the NCM when the user leaves the field. An empty text clears it
    // quietly, an unknown or inactive code is announced and cleared, and an active one is stored
    // and its tax model offered. Each path that clears the code also rebuilds the CEST list.
    TZQuery& pro = *m_dm->Produto;
    if (!m_editando || !pro.Active())
        return;
    GravaControle(cd_CodNCM);
    Edita(pro);
    TZField& ncm = pro.FieldByName(QStringLiteral("CODNCM"));
    const QString texto = cd_CodNCM->text().trimmed();
    if (texto.isEmpty()) {
        ncm.Clear();
        m_ncmMemoria.clear();
        MontaListaCest();
        return;
    }
    // A code of the wrong length does not reach the table; it gets an empty result instead of one
    // read by LeNCM.
    const TdmProduto::TNcmLido lido = TamanhoNCMValido(texto) ? m_dm->LeNCM(texto) : TdmProduto::TNcmLido{};
    if (!lido.existe) {
        MostraMensagem(MensagemCodigoInvalido, QStringLiteral("Aviso"), 1);
        ncm.Clear();
        MontaListaCest();
    } else if (!lido.ativo) {
        MostraMensagem(MensagemCodigoDesativado, QStringLiteral("Aviso"), 1);
        ncm.Clear();
        MontaListaCest();
    } else {
        ncm.SetAsString(texto);
        AplicaModeloNCM(2, texto);
        // Leaving the field with the same code does not rebuild the list, although the model above
        // has been offered in that case too.
        if (texto != m_ncmMemoria)
            MontaListaCest();
    }
    // Taken from the field and not from the typed text: after a refused code the memory is empty,
    // so typing the former NCM again counts as a change and brings its CEST list back.
    m_ncmMemoria = ncm.AsString();
}

void TfrmProduto::BuscaNCM()
{
    QString escolhido;
    // The current NCM goes in as the starting point, and the choice comes back through escolhido.
    // DefineNCM then decides whether that text can be used.
    LocalizaNCM(T(*m_dm->Produto, "CODNCM"), this, escolhido);
    DefineNCM(escolhido);
}

void TfrmProduto::SaiServico()
{
    TZQuery& pro = *m_dm->Produto;
    if (!m_editando || !pro.Active())
        return;
    // Three outcomes: no value means the text gives no code and CODSRV stays as it was, an empty
    // code clears the field, and any other code is stored.
    const std::optional<QString> codigo = CodigoServicoDoTexto(cbCODSRV->currentText());
    Edita(pro);
    if (!codigo)
        return;
    if (codigo->isEmpty())
        pro.FieldByName(QStringLiteral("CODSRV")).Clear();
    else
        pro.FieldByName(QStringLiteral("CODSRV")).SetAsString(*codigo);
}

void TfrmProduto::MostraServicoProduto()
{
    // The order matters in an editable combo: setting the index to -1 also empties the edit text,
    // so the service text has to be written afterwards.
    cbCODSRV->setCurrentIndex(-1);
    cbCODSRV->setEditText(m_dm->TextoServico(T(*m_dm->Produto, "CODSRV")));
}

void TfrmProduto::LimpaServicoMaterial()
{
    TZQuery& pro = *m_dm->Produto;
    // Index 0 is "Material" in the list of cbTipo. The text is tested too, so a material that
    // shows no service does not enter editing for nothing.
    if (cbTipo->currentIndex() != 0 || cbCODSRV->currentText().isEmpty())
        return;
    Edita(pro);
    pro.FieldByName(QStringLiteral("CODSRV")).Clear();
    cbCODSRV->setCurrentIndex(-1);
    cbCODSRV->setEditText(QString());
}

void TfrmProduto::TipoProdutoMudou()
{
    TZQuery& pro = *m_dm->Produto;
    if (!pro.Active())
        return;
    // Adjusts the form to the stored type, which has to be in TIPPRO already. Services and
    // outsourced products use a service code, while only services have a kind in FLGSER and lose
    // their stock accounts. The first part, up to the early return, serves all types; what follows
    // is for services.
    const QString tipo = T(pro, "TIPPRO").trimmed();
    const QString branco = QStringLiteral("background-color: white;");
    const QString cinza = QStringLiteral("background-color: palette(button);");
    const QString obrigatorio = QStringLiteral("background-color: palette(tool-tip-base);");
    const bool servico = tipo == QLatin1String("1");
    const bool terceirizado = tipo == QLatin1String("2");
    DBRETCOF->setVisible(servico || terceirizado);
    // An outsourced product takes neither ICMS nor IPI rates: the rate column of the state
    // grid is locked with the IPI combo.
    cbRESIPI->setEnabled(!terceirizado);
    // The state query may still be closed, in which case there is no column to lock. ReadOnly is
    // assigned both ways, so changing from outsourced to another type opens the column again.
    if (TZField* icms = m_dm->qrIUF->Active() ? m_dm->qrIUF->FindField(QStringLiteral("RESICM")) : nullptr) {
        icms->ReadOnly = terceirizado;
        grIUF->AtualizaCores();
    }
    cbServico->setEnabled(servico);
    lbTipoServico->setEnabled(servico);
    cbCODSRV->setEnabled(servico || terceirizado);
    lbServico->setEnabled(servico || terceirizado);
    cbCODSRV->setStyleSheet(servico || terceirizado ? obrigatorio : branco);
    for (QComboBox* conta : {DBVENEST, DBCOMEST}) {
        conta->setEnabled(!servico);
        conta->setStyleSheet(servico ? cinza : branco);
    }
    TipoCabecalho(tipo);
    if (!servico) {
        // The kind belongs to services: a material or an outsourced product shows none.
        cbServico->setCurrentIndex(-1);
        // Only a material is forced to "F" in CONTRA, and only while editing and when the value
        // differs, so showing a product does not alter it.
        if (tipo == QLatin1String("0") && EmEdicao(pro) && T(pro, "CONTRA") != QLatin1String("F"))
            pro.FieldByName(QStringLiteral("CONTRA")).SetAsString(QStringLiteral("F"));
        return;
    }
    // A service keeps no stock: both stock accounts go.
    Edita(pro);
    // Prefix and suffix combine into six columns, from FILCTA_VENEST to TIPCTA_COMEST. An account
    // is made up of three of them, and clearing just one would leave half a reference.
    for (const QString& sufixo : {QStringLiteral("VENEST"), QStringLiteral("COMEST")})
        for (const QString& coluna : {QStringLiteral("FILCTA_"), QStringLiteral("SEQCTA_"), QStringLiteral("TIPCTA_")})
            if (!pro.FieldByName(coluna + sufixo).IsNull())
                pro.FieldByName(coluna + sufixo).Clear();
    for (QComboBox* conta : {DBVENEST, DBCOMEST})
        conta->setCurrentIndex(conta->count() > 0 ? 0 : -1);
    // A service has to have a kind: a blank FLGSER becomes "N", and the combo then shows "Normal".
    // A code missing from the list gives index -1, that is, no selection.
    if (T(pro, "FLGSER").trimmed().isEmpty())
        pro.FieldByName(QStringLiteral("FLGSER")).SetAsString(QStringLiteral("N"));
    cbServico->setCurrentIndex(cbServico->findData(T(pro, "FLGSER").trimmed()));
}

void TfrmProduto::FechaTipoProduto()
{
    // Changing the type resets the municipal taxes, and a product that became a service stops
    // using lots. USALOT is written only while editing and when it is not "F" yet.
    ReiniciaImpostosMunicipais();
    TZQuery& pro = *m_dm->Produto;
    if (pro.Active() && T(pro, "TIPPRO").trimmed() == QLatin1String("1") && EmEdicao(pro)
        && T(pro, "USALOT") != QLatin1String("F"))
        pro.FieldByName(QStringLiteral("USALOT")).SetAsString(QStringLiteral("F"));
}

void TfrmProduto::PreencheImpostosUnicos()
{
    // Fills in taxes that leave no choice: where a list has exactly one active entry, that entry
    // is taken. The product fields come first, then the current state row.
    TdmProduto& dm = *m_dm;
    // The value of the one active entry of a list, or none.
    const auto unico = [](const QStringList& itens, const QStringList& valores) {
        // Blank entries and those ending in the deactivated mark do not count. From "", "12" and
        // "18 --> Desativado" one entry remains and its code is returned; with two active entries
        // the user has to decide. The mark must match the text the lists are built with.
        int achado = -1, ativos = 0;
        for (int i = 0; i < itens.size(); ++i)
            if (!itens.at(i).trimmed().isEmpty() && !itens.at(i).endsWith(QLatin1String("--> Desativado"))) {
                achado = i;
                ++ativos;
            }
        return ativos == 1 ? QVariant(valores.value(achado, itens.at(achado))) : QVariant();
    };
    TZQuery& pro = *dm.Produto;
    if (pro.Active()) {
        const QList<QPair<const char*, const char*>> listas{
            {"RESIPI", "SELECT RESIPI, CODTAB, IPIATI FROM TD_IPI ORDER BY 1"},
            {"RESIRR", "SELECT RESIRR, CODTAB, IRRATI FROM TD_IRR ORDER BY 1"}};
        for (const auto& [campo, sql] : listas) {
            const Lista l = ListaTabela(dm.Conexao(), QString::fromLatin1(sql));
            const QVariant v = unico(l.itens, l.valores);
            if (v.isValid()) {
                Edita(pro);
                pro.FieldByName(QString::fromLatin1(campo)).SetValue(v);
            }
        }
    }
    TZQuery& iuf = *dm.qrIUF;
    // Without a state row the method ends here, so the reduction rule at the bottom is not looked
    // at either.
    if (!iuf.Active() || iuf.IsEmpty())
        return;
    // Chosen as in the grid: the cell's rule follows.
    for (const char* campo : {"RESICM", "REDESP", "FLGRED", "REDUC1", "REDUC2"}) {
        // Reads the list already held by the grid's editor instead of querying again. A column
        // without an editor yields no value and is skipped.
        const TZEditorColuna* e = grIUF->EditorColuna(QString::fromLatin1(campo));
        const QVariant v = e ? unico(e->itens, e->valores) : QVariant();
        if (!v.isValid())
            continue;
        Edita(iuf);
        TZField& f = iuf.FieldByName(QString::fromLatin1(campo));
        EscreveLivre(f, v);
        // Values written by code do not go through the grid's signal, so the rule is called by
        // hand; for RESICM it is what fills in the rate shown.
        CampoEstadualAlterado(f);
    }
    TZQuery& ire = *dm.qrIRE;
    // ICMSRE is missing from the loop above because its cell needs three fields written together.
    // A single rule in qrIRE goes through DefineRegraReducao instead.
    if (ire.Active() && ire.RecordCount() == 1) {
        ire.First();
        DefineRegraReducao(V(ire, "CODTAB"));
    }
}

void TfrmProduto::TipoProdutoSaiu()
{
    // Runs last in the chain of a type change. The type is stored before AjustaEdicaoPERSRV, which
    // reads TIPPRO from the field.
    GravaControle(cbTipo);
    AjustaEdicaoPERSRV();
    ReiniciaImpostosMunicipais();
    LimpaServicoMaterial();
}

// ---------------------------------------------------------------- the NCM tax model

void TfrmProduto::ModeloNCMClicado(QCheckBox* caixa)
{
    // Permission 379 is needed only for ticking; anyone may untick. A refused tick is undone
    // before the next lines, so they see the final state.
    if (caixa->isChecked() && !TemPermissao(379)) {
        MostraMensagem(QStringLiteral("Usuário sem permissão \"379 - Definir modelo de impostos por NCM\""),
                       QStringLiteral("Aviso Permissão"), 1);
        caixa->setChecked(false);
    }
    // The second box depends on the first: without a model there is nothing to apply, and an old
    // tick must not remain in a disabled box.
    ck_AplicarParaNCM->setEnabled(ck_ModeloParaNCM->isChecked());
    if (!ck_AplicarParaNCM->isEnabled())
        ck_AplicarParaNCM->setChecked(false);
}

void TfrmProduto::AplicaModeloNCM(int modo, const QString& codncm)
{
    // Finds the model product of an NCM and acts by mode. Mode 2 loads it into the open product
    // after asking, and mode 1 hands it to CopiaModeloNCM; another value would load without the
    // question. With no record for the NCM it ends silently, while a record without a product
    // brings a notice.
    TdmProduto& dm = *m_dm;
    QString filmod, codmod;
    if (!dm.ModeloDoNCM(codncm, filmod, codmod))
        return;
    if (filmod.isEmpty() || codmod.isEmpty()) {
        MostraMensagem(MensagemSemModeloNCM, QStringLiteral("Aviso"), 1);
        return;
    }
    TZQuery& pro = *dm.Produto;
    if (modo == 2) {
        // The open product is itself the model, so there is nothing to load and no reason to ask.
        if (filmod == T(pro, "FILMAT") && codmod == T(pro, "CODMAT"))
            return;
        if (MostraMensagem(PerguntaCarregaModeloNCM, QStringLiteral("Aviso"), 3) != idYes)
            return;
    }
    if (modo == 1) {
        // Both the reading and the copying are covered: a failure ends in an error message here
        // and does not reach the caller, which carries on.
        try {
            const auto federais = dm.LeModelo(TdmProduto::TParteModelo::Federais, filmod, codmod);
            dm.CopiaModeloNCM(codncm, filmod, codmod, *federais);
        } catch (const Exception& e) {
            MostraMensagem(MensagemErroImpostos + e.Message(), QStringLiteral("Erro"), 0);
        }
        return;
    }
    // The four queries stay owned by these variables until CarregaModeloNCM returns, since it
    // receives only references to them.
    const auto federais = dm.LeModelo(TdmProduto::TParteModelo::Federais, filmod, codmod);
    const auto municipais = dm.LeModelo(TdmProduto::TParteModelo::Municipais, filmod, codmod);
    const auto estaduais = dm.LeModelo(TdmProduto::TParteModelo::Estaduais, filmod, codmod);
    const auto fornecedores = dm.LeModelo(TdmProduto::TParteModelo::Fornecedores, filmod, codmod);
    CarregaModeloNCM(*federais, *municipais, *estaduais, *fornecedores);
}

// Mode 2: the model's taxes into the open product's caches (nothing is written before OK).
void TfrmProduto::CarregaModeloNCM(TZQuery& federais, TZQuery& municipais, TZQuery& estaduais, TZQuery& fornecedores)
{
    TdmProduto& dm = *m_dm;
    TZQuery& pro = *dm.Produto;
    // The keys of the open product are kept to stamp the new rows; the rows read from the model
    // belong to another product.
    const QVariant filmat = V(pro, "FILMAT"), codmat = V(pro, "CODMAT");
    TSemRegras sem(m_regrasImpostos);
    TSemRegras semFornecedor(m_regrasImpostosFornecedor);
    Edita(pro);
    const QStringList numeros = TdmProduto::ColunasNumericasModelo();
    if (!federais.IsEmpty())
        for (const QString& c : TdmProduto::ColunasFederaisModelo())
            if (!numeros.contains(c) || !federais.FieldByName(c).IsNull())
                EscreveLivre(pro.FieldByName(c), federais.FieldByName(c).Value());

    // State rows: all replaced.
    TZQuery& iuf = *dm.qrIUF;
    {
        TCongela congela(iuf);
        // All existing rows are about to be deleted, so there is no earlier position to return to;
        // the block ends with First instead.
        congela.NaoVolta();
        iuf.CheckBrowseMode();
        iuf.First();
        while (!iuf.IsEmpty())
            iuf.Delete();
        // The lock set by AjustaEdicaoPERSRV is respected here: a product that may not have a
        // service percentage does not receive the model's.
        const bool persrvLivre = !iuf.FieldByName(QStringLiteral("PERSRV")).ReadOnly;
        static const QStringList colunas{"ESTADO", "SUBTRI", "LUCSUB", "RESICM", "INSAGR", "CALSUB", "CODFIS", "CODTRI",
                                         "REDALI", "REDESP", "REDUC1", "REDUC2", "REDUME", "REGESP", "DUMMY", "MVAVEN",
                                         "MVAC04", "MVAC07", "MVAC12", "ICMISE", "REDSIM", "FLGRED", "REGESPIMP", "REDICM",
                                         "REDINT"};
        for (estaduais.First(); !estaduais.Eof(); estaduais.Next()) {
            iuf.Append();
            EscreveLivre(iuf.FieldByName(QStringLiteral("FILMAT")), filmat);
            EscreveLivre(iuf.FieldByName(QStringLiteral("CODMAT")), codmat);
            for (const QString& c : colunas)
                if (TZField* f = iuf.FindField(c); f && estaduais.FindField(c))
                    EscreveLivre(*f, estaduais.FieldByName(c).Value());
            // Only "0" means no special regime. Any other content, a blank one included, ticks the
            // column.
            const QString regime = T(estaduais, "REGESP").trimmed();
            EscreveLivre(iuf.FieldByName(QStringLiteral("ESPECIAL")),
                         regime == QLatin1String("0") ? QStringLiteral("F") : QStringLiteral("T"));
            if (persrvLivre)
                iuf.FieldByName(QStringLiteral("PERSRV")).SetValue(estaduais.FieldByName(QStringLiteral("PERSRV")).Value());
            // A null CFOP in the model is not written, which leaves the new row with whatever
            // Append gave it.
            if (!estaduais.FieldByName(QStringLiteral("CODCFP")).IsNull())
                EscreveLivre(iuf.FieldByName(QStringLiteral("CODCFP")), estaduais.FieldByName(QStringLiteral("CODCFP")).Value());
            const QVariant regra = estaduais.FieldByName(QStringLiteral("REDALI")).Value();
            // REDALI came over with the columns above, but the reductions shown beside it have to
            // be looked up. If the rule is not found, the code stays and the two shown fields
            // remain unfilled.
            if (dm.qrIRE->Active() && !regra.isNull() && dm.qrIRE->Locate(QStringLiteral("CODTAB"), regra)) {
                EscreveLivre(iuf.FieldByName(QStringLiteral("ICMSRE")), V(*dm.qrIRE, "ICMSRE"));
                EscreveLivre(iuf.FieldByName(QStringLiteral("REDCON")), V(*dm.qrIRE, "REDCON"));
            }
            EscreveLivre(iuf.FieldByName(QStringLiteral("ICM_RESICM")),
                         TextoAliquotaICM(estaduais.FieldByName(QStringLiteral("RESICM")).Value()));
            iuf.Post();
        }
        iuf.First();
    }
    // The cursor signal is ignored during the loop, so the locks and headings are brought up to
    // date for the first row here.
    LinhaEstadualMudou();

    // Municipal rows: the model's municipalities the product has.
    TZQuery& imu = *dm.qrIMU;
    {
        TCongela congela(imu);
        imu.CheckBrowseMode();
        for (municipais.First(); !municipais.Eof(); municipais.Next()) {
            // Unlike the state rows, none are added or removed: a municipality the product lacks
            // is skipped, and one the model lacks keeps its values.
            if (!imu.Locate(QStringLiteral("CODCID"), municipais.FieldByName(QStringLiteral("CODCID")).Value()))
                continue;
            imu.Edit();
            for (const char* c : {"RESISS", "SITTRI", "EXIISS", "NATNFS", "TRINFS", "DESRPS"})
                EscreveLivre(imu.FieldByName(QString::fromLatin1(c)), V(municipais, c));
            imu.Post();
        }
    }

    // Supplier rows: all replaced.
    TZQuery& ifo = *dm.qrIFO;
    {
        TCongela congela(ifo);
        // As with the state rows, the old position disappears with the deleted rows.
        congela.NaoVolta();
        ifo.CheckBrowseMode();
        ifo.First();
        while (!ifo.IsEmpty())
            ifo.Delete();
        for (fornecedores.First(); !fornecedores.Eof(); fornecedores.Next()) {
            ifo.Append();
            EscreveLivre(ifo.FieldByName(QStringLiteral("FILMAT")), filmat);
            EscreveLivre(ifo.FieldByName(QStringLiteral("CODMAT")), codmat);
            // Only the product's side is checked for each column, so the model's query has to
            // supply all the names in this list.
            for (const char* c : {"CODFIL", "FILFOR", "CODFOR", "NOMCLI", "ULTNOM", "UF_ORI", "PERIPI", "PERICM_INT_ORIG",
                                  "PERICM_INT_DEST", "PERICM_FOR_DEST", "REDICM", "PERMVA", "ICMTIP", "ORIPRO", "DESORI",
                                  "FLGSUB", "FLGRED_ICM_P_ST"})
                if (TZField* f = ifo.FindField(QString::fromLatin1(c)))
                    EscreveLivre(*f, V(fornecedores, c));
            ifo.Post();
        }
        ifo.First();
    }
    // The state rows were exchanged while the grid was held still, so it is asked to repaint.
    grIUF->viewport()->update();
}
