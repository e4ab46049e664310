// The filter panel of TfrmManPro: its three tabs, how each check box switches its controls,
// the look-ups behind the code fields, the checks of "&Pesquisar" and the filter handed to
// the search.
#include "ZVFMANPRO.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDMANPRO.h"
#include "ZVFLCCLA.h"
#include "ZVFLCPAR.h"
#include "ZVFMANPROComum.h"
#include "ZVUChecaFiltroManPro.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVULocalizaNCM.h"
#include "ZVUMensagem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

using namespace ManProTela;

namespace {

// Domain numbers handed to PreencheComboDominio by PreencheCombosFiltro, which pairs them with the
// combos they fill. The four class combos have no constant here: they take the numbers 0 to 3
// directly in that list.
constexpr int kFiliais = 31, kDepartamentos = 4, kSubEstoques = 68, kListasControlados = 79, kNiveisServico = 139,
              kEstados = 53, kAliquotasICMS = 8, kAliquotasEsp = 12, kRetencoes = 13, kReducoes7 = 16, kReducoes12 = 17,
              kCfopProduto = 76;

// Builds a named edit with an optional length limit: a `tamanho` of 0 skips setMaxLength, so Qt's
// own default limit stays. `maiusculas` turns typed text into capitals while the user writes.
QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho, bool maiusculas)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    // textEdited is emitted for the user's typing and not for setText, so the setText inside this
    // handler does not call it again. For the same reason, text placed by code keeps its case.
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) {
                // setText moves the cursor to the end, so the position is saved and put back.
                // Typing "b" between "A" and "C" leaves the cursor at 2; after the change to "ABC"
                // it would jump to 3 without the restore.
                const int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            }
        });
    return e;
}

QToolButton* BotaoDialogo(QWidget* pai, const char* nome)
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setText(QStringLiteral("..."));
    // Without a focus policy the button is left out of the Tab order, so Tab goes from the code
    // field straight to the next control.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* SoLeitura(QWidget* pai, const char* nome)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    // The field shows a looked-up name: the user cannot type in it or reach it with Tab, while
    // setText from the look-ups still works.
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Digits with one decimal mark ("," or ".").
void SoNumero(QLineEdit* e)
{
    // The validator matches the whole text and each part of the pattern is optional: "12,5",
    // "-3.2" and an empty field are accepted, while the second mark of "1.234,5" is refused as it
    // is typed. The edit is the validator's parent and so frees it.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*[,.]?[0-9]*")), e));
}

// Wraps a tab's content. setWidget takes ownership of `conteudo`, and the scroll area itself has
// no parent until addTab adopts it. Because the content is resizable and the horizontal bar is
// off, it follows the panel's width and scrolls vertically; a control wider than the panel would
// be cut off.
QScrollArea* Rolagem(QWidget* conteudo, const char* nome)
{
    auto* r = Nomeia(new QScrollArea, nome);
    r->setWidget(conteudo);
    r->setWidgetResizable(true);
    r->setFrameShape(QFrame::NoFrame);
    r->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return r;
}

// True when the focus was lost because another window became active or a popup opened, such as the
// edit's context menu. The user has not really left the field then, so eventFilter does not start
// a look-up.
bool SemFoco(const QFocusEvent* f)
{
    return f->reason() == Qt::ActiveWindowFocusReason || f->reason() == Qt::PopupFocusReason;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Layout

void TfrmManPro::MontaPainelFiltros(QWidget* pai)
{
    // Creates the filter controls and stores them in the members that the rest of the panel uses,
    // so it has to run before LigaFiltros, PreencheCombosFiltro, Painel or Filtro. The search
    // button is placed below the tabs and outside the scroll areas, so it stays in view whatever
    // the scroll position.
    auto* l = new QVBoxLayout(pai);
    l->setContentsMargins(0, 0, 0, 0);
    pc_Filtros = Nomeia(new QTabWidget(pai), "pc_Filtros");
    // Each tab scrolls, so that the window fits a small screen.
    tabGeral = Rolagem(MontaAbaGeral(), "tabGeral");
    tabOutrosFiltros = Rolagem(MontaAbaProduto(), "tabOutrosFiltros");
    tabImpostosEstaduais = Rolagem(MontaAbaImpostos(), "tabImpostosEstaduais");
    pc_Filtros->addTab(tabGeral, S("&Geral"));
    pc_Filtros->addTab(tabOutrosFiltros, S("&Produto"));
    pc_Filtros->addTab(tabImpostosEstaduais, S("Impostos &Estaduais"));
    l->addWidget(pc_Filtros, 1);
    bt_Pesquisar = Nomeia(new QPushButton(S("&Pesquisar"), pai), "bt_Pesquisar");
    // Inside a dialog, Qt makes push buttons auto-default, and Enter in a field could then start
    // the search. This turns that off.
    bt_Pesquisar->setAutoDefault(false);
    bt_Pesquisar->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    l->addWidget(bt_Pesquisar);
    // This must come after the addTab calls: the tabs are built without a parent, and findChildren
    // reaches their combos only once they belong to `pai`. Sizing by six characters instead of by
    // content keeps long entries from widening the panel.
    for (QComboBox* c : pai->findChildren<QComboBox*>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
    }
}

QWidget* TfrmManPro::MontaAbaGeral()
{
    auto* p = Nomeia(new QWidget, "pnGeral");
    auto* l = new QVBoxLayout(p);
    grbREFBAS = Nomeia(new QGroupBox(S("Referência:"), p), "grbREFBAS");
    auto* lr = new QGridLayout(grbREFBAS);
    ckREFBAS = Nomeia(new QCheckBox(S("Básica"), grbREFBAS), "ckREFBAS");
    edREFBAS = Texto(grbREFBAS, "edREFBAS", 20, false);
    ckRefpro = Nomeia(new QCheckBox(S("Grade"), grbREFBAS), "ckRefpro");
    edREFPRO = Texto(grbREFBAS, "edREFPRO", 20, false);
    lr->addWidget(ckREFBAS, 0, 0);
    lr->addWidget(edREFBAS, 0, 1);
    lr->addWidget(ckRefpro, 1, 0);
    lr->addWidget(edREFPRO, 1, 1);
    l->addWidget(grbREFBAS);
    // Builds one group with a "starts with" and a "contains" edit, both in capitals. The group and
    // the edits are references to members, which the helper fills in; `tamanho` is passed to
    // Texto, so the 0 used for the specification and the brand sets no limit.
    const auto duplo = [p, l](QGroupBox*& grupo, const char* nome, const QString& titulo, QLineEdit*& inicia,
                              const char* nomeInicia, QLineEdit*& contem, const char* nomeContem, int tamanho) {
        grupo = Nomeia(new QGroupBox(titulo, p), nome);
        auto* lg = new QGridLayout(grupo);
        inicia = Texto(grupo, nomeInicia, tamanho, true);
        contem = Texto(grupo, nomeContem, tamanho, true);
        lg->addWidget(new QLabel(S("Inicia com"), grupo), 0, 0);
        lg->addWidget(inicia, 0, 1);
        lg->addWidget(new QLabel(S("Contém"), grupo), 1, 0);
        lg->addWidget(contem, 1, 1);
        l->addWidget(grupo);
    };
    duplo(grbNomeProd, "grbNomeProd", S("Nome do produto:"), edProdutoInicia, "edProdutoInicia", edProdutoCom, "edProdutoCom", 30);
    duplo(gb_Espec, "gb_Espec", S("Especificação:"), ed_EspIni, "ed_EspIni", ed_EspCon, "ed_EspCon", 0);
    duplo(grbMarca, "grbMarca", S("Marca:"), edMarIni, "edMarIni", edMarCon, "edMarCon", 0);
    rgAtivos = Nomeia(new QGroupBox(S("Situação:"), p), "rgAtivos");
    auto* la = new QHBoxLayout(rgAtivos);
    grupoAtivos = new QButtonGroup(rgAtivos);
    rbTodos = Nomeia(new QRadioButton(S("Todos"), rgAtivos), "rbTodos");
    rbAtivos = Nomeia(new QRadioButton(S("Ativos"), rgAtivos), "rbAtivos");
    rbDesativados = Nomeia(new QRadioButton(S("Desativados"), rgAtivos), "rbDesativados");
    int id = 0;
    for (QRadioButton* r : {rbTodos, rbAtivos, rbDesativados}) {
        grupoAtivos->addButton(r, id++);
        la->addWidget(r);
    }
    rbTodos->setChecked(true);
    l->addWidget(rgAtivos);
    gbFilial = Nomeia(new QGroupBox(S("Estoque"), p), "gbFilial");
    auto* lf = new QGridLayout(gbFilial);
    ckFilial = Nomeia(new QCheckBox(S("Filial"), gbFilial), "ckFilial");
    dbFilial = Nomeia(new QComboBox(gbFilial), "dbFilial");
    ckEstoque = Nomeia(new QCheckBox(S("Descrição"), gbFilial), "ckEstoque");
    cbEstoque = Nomeia(new QComboBox(gbFilial), "cbEstoque");
    lf->addWidget(ckFilial, 0, 0);
    lf->addWidget(dbFilial, 0, 1);
    lf->addWidget(ckEstoque, 1, 0);
    lf->addWidget(cbEstoque, 1, 1);
    l->addWidget(gbFilial);
    l->addStretch();
    return p;
}

QWidget* TfrmManPro::MontaAbaProduto()
{
    auto* p = Nomeia(new QWidget, "pnOutrosFiltros");
    auto* l = new QVBoxLayout(p);
    // The whole product tab sits in this one group because CaixaReferencia shows or hides it in a
    // single step when a reference is searched.
    grbOutrosFiltros = Nomeia(new QGroupBox(S("&Outros filtros:"), p), "grbOutrosFiltros");
    MontaOutrosFiltros(grbOutrosFiltros);
    l->addWidget(grbOutrosFiltros);
    l->addStretch();
    return p;
}

void TfrmManPro::MontaOutrosFiltros(QWidget* g)
{
    auto* l = new QGridLayout(g);
    l->setColumnStretch(1, 1);
    // The running grid row, shared by reference with both helpers below. Each call moves it past
    // the rows it used, so the order of the calls is the order on the screen.
    int linha = 0;
    const auto combo = [g, l, &linha](QCheckBox*& caixa, const char* nomeCaixa, const QString& titulo, QComboBox*& c,
                                      const char* nomeCombo) {
        caixa = Nomeia(new QCheckBox(titulo, g), nomeCaixa);
        c = Nomeia(new QComboBox(g), nomeCombo);
        l->addWidget(caixa, linha++, 0, 1, 3);
        l->addWidget(c, linha++, 0, 1, 3);
    };
    // A check box with a branch combo, a code field with its dialog button and a name.
    const auto chave = [g, l, &linha](QCheckBox*& caixa, const char* nomeCaixa, const QString& titulo, QComboBox*& filial,
                                      const char* nomeFilial, QLineEdit*& codigo, const char* nomeCodigo, int tamanho,
                                      QToolButton*& botao, const char* nomeBotao, QLineEdit*& nome, const char* nomeNome) {
        // Three rows are used: the caption, then branch, code and button side by side, then the
        // name. The counter moves on only at the button, so starting at row 5 the box is on 5, the
        // three controls on 6, the name on 7, and the next call starts at 8.
        caixa = Nomeia(new QCheckBox(titulo, g), nomeCaixa);
        filial = Nomeia(new QComboBox(g), nomeFilial);
        codigo = Texto(g, nomeCodigo, tamanho, false);
        botao = BotaoDialogo(g, nomeBotao);
        nome = SoLeitura(g, nomeNome);
        l->addWidget(caixa, linha++, 0, 1, 3);
        l->addWidget(filial, linha, 0);
        l->addWidget(codigo, linha, 1);
        l->addWidget(botao, linha++, 2);
        l->addWidget(nome, linha++, 0, 1, 3);
    };
    combo(CheckBoxDepto, "CheckBoxDepto", S("Departamento"), ComboDepto, "ComboDepto");
    // The arrays count from 0 but the object names from 1: index 0 is "CheckBoxClasse1" with
    // "ComboClasse1". These names are not decoration, since ControlesDaCaixa finds the combo
    // through the name of its box. The boxes carry no text of their own; the caption is in
    // DBTextClass, from which Painel() reads it.
    for (int i = 0; i < 4; ++i) {
        CheckBoxClasse[i] = new QCheckBox(g);
        CheckBoxClasse[i]->setObjectName(QStringLiteral("CheckBoxClasse%1").arg(i + 1));
        DBTextClass[i] = new QLabel(g);
        DBTextClass[i]->setObjectName(QStringLiteral("DBTextClass%1").arg(i + 1));
        ComboClasse[i] = new QComboBox(g);
        ComboClasse[i]->setObjectName(QStringLiteral("ComboClasse%1").arg(i + 1));
        auto* lc = new QHBoxLayout;
        lc->addWidget(CheckBoxClasse[i]);
        lc->addWidget(DBTextClass[i], 1);
        l->addLayout(lc, linha++, 0, 1, 3);
        l->addWidget(ComboClasse[i], linha++, 0, 1, 3);
    }
    // The length limits of the code fields, 6 for the producer and the supplier and 10 for the
    // classification, equal the widths to which the exit methods pad the codes. Change one
    // together with the other.
    chave(CheckBoxMarca, "CheckBoxMarca", S("Produtor"), edMarcaFil, "edMarcaFil", ComboDlgMarca, "ComboDlgMarca", 6,
          ComboDlgMarcaBotao, "ComboDlgMarcaBotao", DBNOMMAR, "DBNOMMAR");
    chave(ck_cla, "ck_cla", S("Classificação"), cb_filcla, "cb_filcla", cb_seqcla, "cb_seqcla", 10, cb_seqclaBotao,
          "cb_seqclaBotao", ed_descla, "ed_descla");
    combo(ck_lpc, "ck_lpc", S("Prod. Controlado"), cb_lpc, "cb_lpc");
    chave(ck_Fornecedor, "ck_Fornecedor", S("Fornecedor"), cb_filfor, "cb_filfor", cd_CODFOR, "cd_CODFOR", 6, cd_CODFORBotao,
          "cd_CODFORBotao", ed_nomfor, "ed_nomfor");
    combo(ck_codniv, "ck_codniv", S("Nível do Serviço"), cb_codniv, "cb_codniv");
    ck_CODNCM = Nomeia(new QCheckBox(S("NCM"), g), "ck_CODNCM");
    // Eight characters is a full NCM code, the longer of the two lengths that AplicaNCMEscolhido
    // accepts.
    cd_CODNCM = Texto(g, "cd_CODNCM", 8, false);
    cd_CODNCMBotao = BotaoDialogo(g, "cd_CODNCMBotao");
    l->addWidget(ck_CODNCM, linha, 0);
    l->addWidget(cd_CODNCM, linha, 1);
    l->addWidget(cd_CODNCMBotao, linha++, 2);
    ck_NCMDesativado = Nomeia(new QCheckBox(S("NCM Desativado"), g), "ck_NCMDesativado");
    ck_SemNCM = Nomeia(new QCheckBox(S("Sem NCM"), g), "ck_SemNCM");
    l->addWidget(ck_NCMDesativado, linha++, 0, 1, 3);
    l->addWidget(ck_SemNCM, linha++, 0, 1, 3);
    // The branch combos are kept narrow so that the stretching column 1, which holds the code,
    // gets the rest of the row.
    for (QComboBox* c : {edMarcaFil, cb_filfor, cb_filcla})
        c->setMaximumWidth(90);
}

QWidget* TfrmManPro::MontaAbaImpostos()
{
    auto* p = Nomeia(new QWidget, "pnImpostosEstaduais");
    auto* lp = new QVBoxLayout(p);
    gbImpostosEstaduais = Nomeia(new QGroupBox(S("Impostos &Estaduais:"), p), "gbImpostosEstaduais");
    auto* l = new QGridLayout(gbImpostosEstaduais);
    l->setColumnStretch(1, 1);
    QWidget* g = gbImpostosEstaduais;
    int linha = 0;
    // Same idea as the helper of the product tab, but over two columns: a combo takes a row below
    // its box, while a number field from `numero` shares the row with its box and moves the
    // counter by one.
    const auto combo = [g, l, &linha](QCheckBox*& caixa, const char* nomeCaixa, const QString& titulo, QComboBox*& c,
                                      const char* nomeCombo) {
        caixa = Nomeia(new QCheckBox(titulo, g), nomeCaixa);
        c = Nomeia(new QComboBox(g), nomeCombo);
        // Long entries (the substituted-product modes) do not widen the panel.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
        l->addWidget(caixa, linha++, 0, 1, 2);
        l->addWidget(c, linha++, 0, 1, 2);
    };
    const auto numero = [g, l, &linha](QCheckBox*& caixa, const char* nomeCaixa, const QString& titulo, QLineEdit*& e,
                                       const char* nomeEdit) {
        caixa = Nomeia(new QCheckBox(titulo, g), nomeCaixa);
        e = Texto(g, nomeEdit, 12, false);
        e->setMaximumWidth(80);
        SoNumero(e);
        l->addWidget(caixa, linha, 0);
        l->addWidget(e, linha++, 1);
    };
    combo(ck_UfImpEst, "ck_UfImpEst", S("UF"), DBUF, "DBUF");
    DBREGESP = Nomeia(new QCheckBox(S("Regime especial"), g), "DBREGESP");
    l->addWidget(DBREGESP, linha++, 0, 1, 2);
    combo(ck_AliquotaICMSImpEst, "ck_AliquotaICMSImpEst", S("Alíquota ICMS"), DBALIQICMS, "DBALIQICMS");
    combo(ck_AliquotaEspImpEst, "ck_AliquotaEspImpEst", S("Alíquota (ESP.)"), DBALIQESP, "DBALIQESP");
    combo(ck_ProdSubstImpEst, "ck_ProdSubstImpEst", S("Produto Substituído"), DBPRODSUBS, "DBPRODSUBS");
    // The second argument is the item data, which ValorCombo returns and Filtro() passes on as
    // `calSub`: "R" or "D". The visible text can be reworded freely; the letters are what the
    // search gets.
    DBPRODSUBS->addItem(S("Retém o ICMS no cálculo da substituição tributária"), QStringLiteral("R"));
    DBPRODSUBS->addItem(S("Destaca o ICMS no cálculo da substituição tributária"), QStringLiteral("D"));
    combo(ck_RetencaoImpEst, "ck_RetencaoImpEst", S("% Retenção (M.E)"), DBRETENCAOME, "DBRETENCAOME");
    combo(ck_ReducaoEst7ImpEst, "ck_ReducaoEst7ImpEst", S("Reduçao (Est 7%)"), DBREDUCAO7, "DBREDUCAO7");
    combo(ck_ReducaoEst12ImpEst, "ck_ReducaoEst12ImpEst", S("Reduçao (Est 12%)"), DBREDUCAO12, "DBREDUCAO12");
    combo(ck_LucroSubsImpEst, "ck_LucroSubsImpEst", S("Lucro Substituído"), DBLUCSUBS, "DBLUCSUBS");
    combo(ck_SituacaoTributariaImpEst, "ck_SituacaoTributariaImpEst", S("Situação Tributaria"), DBSITTRIB, "DBSITTRIB");
    const char* situacoes[] = {"Tributado", "Não tributado", "Isento", "Substituído", "Isento no Estado"};
    // The code of a tax situation is its position in the array, as text: "Tributado" is "0" and
    // "Isento no Estado" is "4". A new entry belongs at the end, with the loop limit raised, or
    // the existing codes shift.
    for (int i = 0; i < 5; ++i)
        DBSITTRIB->addItem(S(situacoes[i]), QString::number(i));
    combo(ck_CfopProdImpEst, "ck_CfopProdImpEst", S("CFOP por produto"), DBCFOPPROD, "DBCFOPPROD");
    CheckBoxMVA = Nomeia(new QCheckBox(S("% MVA para Venda"), g), "CheckBoxMVA");
    l->addWidget(CheckBoxMVA, linha++, 0, 1, 2);
    edMVAFiltro1 = Texto(g, "edMVAFiltro1", 9, false);
    edMVAFiltro2 = Texto(g, "edMVAFiltro2", 9, false);
    // Both ends of the range take digits only, without sign or decimal mark, unlike the fields
    // built by `numero`.
    for (QLineEdit* e : {edMVAFiltro1, edMVAFiltro2}) {
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setMaximumWidth(70);
    }
    auto* lm = new QHBoxLayout;
    lm->addWidget(new QLabel(S("de :"), g));
    lm->addWidget(edMVAFiltro1);
    lm->addWidget(new QLabel(S("até :"), g));
    lm->addWidget(edMVAFiltro2);
    l->addLayout(lm, linha++, 0, 1, 2);
    numero(ck_MvaComp4ImpEst, "ck_MvaComp4ImpEst", S("%MVA para Compra(4%)"), edtMVACOMP4, "edtMVACOMP4");
    numero(ck_MvaComp7ImpEst, "ck_MvaComp7ImpEst", S("%MVA para Compra(7%)"), edtMVACOMP7, "edtMVACOMP7");
    numero(ck_MvaComp12ImpEst, "ck_MvaComp12ImpEst", S("%MVA para Compra(12%)"), edtMVACOMP12, "edtMVACOMP12");
    numero(ck_PERFCP, "ck_PERFCP", S("% FCP"), edtPERFCP, "edtPERFCP");
    ck_PERFCP->setToolTip(S("Fundo de Combate à Pobreza"));
    lp->addWidget(gbImpostosEstaduais);
    lp->addStretch();
    return p;
}

// ---------------------------------------------------------------------------------------
// Switching

QList<QWidget*> TfrmManPro::ControlesDaCaixa(const QCheckBox* c) const
{
    // Ties each box to the controls it opens. The map is built from the member pointers at each
    // call, so the tabs must exist by then. DBREGESP is not listed under ck_UfImpEst because it
    // also depends on the editing state; AplicaCaixa handles it apart.
    const QList<QPair<const QCheckBox*, QList<QWidget*>>> mapa{
        {ckREFBAS, {edREFBAS}},
        {ckRefpro, {edREFPRO}},
        {ckFilial, {dbFilial}},
        {ckEstoque, {cbEstoque}},
        {CheckBoxMarca, {edMarcaFil, ComboDlgMarca, ComboDlgMarcaBotao}},
        {ck_cla, {cb_filcla, cb_seqcla, cb_seqclaBotao}},
        {ck_lpc, {cb_lpc}},
        {ck_Fornecedor, {cb_filfor, cd_CODFOR, cd_CODFORBotao}},
        {ck_codniv, {cb_codniv}},
        {ck_CODNCM, {cd_CODNCM, cd_CODNCMBotao}},
        {ck_UfImpEst, {DBUF}},
        {ck_AliquotaICMSImpEst, {DBALIQICMS}},
        {ck_AliquotaEspImpEst, {DBALIQESP}},
        {ck_ProdSubstImpEst, {DBPRODSUBS}},
        {ck_RetencaoImpEst, {DBRETENCAOME}},
        {ck_ReducaoEst7ImpEst, {DBREDUCAO7}},
        {ck_ReducaoEst12ImpEst, {DBREDUCAO12}},
        {ck_LucroSubsImpEst, {DBLUCSUBS}},
        {ck_SituacaoTributariaImpEst, {DBSITTRIB}},
        {ck_CfopProdImpEst, {DBCFOPPROD}},
        {CheckBoxMVA, {edMVAFiltro1, edMVAFiltro2}},
        {ck_MvaComp4ImpEst, {edtMVACOMP4}},
        {ck_MvaComp7ImpEst, {edtMVACOMP7}},
        {ck_MvaComp12ImpEst, {edtMVACOMP12}},
        {ck_PERFCP, {edtPERFCP}},
    };
    for (const auto& [caixa, controles] : mapa)
        if (caixa == c)
            return controles;
    // The department and class boxes: the combo named "Combo" + the box's name from its
    // ninth character on.
    if (auto* combo = findChild<QComboBox*>(QStringLiteral("Combo") + c->objectName().mid(8)))
        return {combo};
    return {};
}

// A ticked box opens its controls on the search colour; an unticked one locks them.
void TfrmManPro::AplicaCaixa(QCheckBox* caixa)
{
    // The two reference boxes lock each other and other groups too, so they cannot be treated as a
    // box with its own controls. Passing null applies their state without moving the focus.
    if (caixa == ckREFBAS || caixa == ckRefpro) {
        CaixaReferencia(nullptr);
        return;
    }
    // Unticking locks and recolours the controls but keeps their contents, so ticking the box
    // again brings back the earlier value. CheckBoxClick adds the clearing for the boxes that need
    // it.
    const bool marcada = caixa->isChecked();
    for (QWidget* w : ControlesDaCaixa(caixa)) {
        w->setEnabled(marcada);
        PintaControle(w, marcada ? CorInfo() : CorDesabilitada());
    }
    // The special-regime box is usable only while the UF filter is on and no record is being
    // edited.
    if (caixa == ck_UfImpEst)
        DBREGESP->setEnabled(marcada && !m_edicao);
}

// The department and class boxes: unticking also drops the combo's choice.
void TfrmManPro::CheckBoxClick(QCheckBox* caixa)
{
    AplicaCaixa(caixa);
    // With index -1 ValorCombo returns an empty string and Painel() no longer counts the combo in
    // `algumaEscolha`. The combos go through AplicaCaixa first, so they are already locked when
    // they are cleared.
    if (!caixa->isChecked())
        for (QWidget* w : ControlesDaCaixa(caixa))
            if (auto* c = qobject_cast<QComboBox*>(w))
                c->setCurrentIndex(-1);
}

// "Básica" and "Grade": a reference searched leaves out the name, ESPMAT, brand and
// every filter of "&Outros filtros:". `clicada` is the box just ticked (its edit takes the
// focus); null re-applies the state of both.
void TfrmManPro::CaixaReferencia(QCheckBox* clicada)
{
    const bool basica = ckREFBAS->isChecked(), grade = ckRefpro->isChecked();
    const bool referencia = basica || grade;
    // Each box is disabled while the other is ticked, so the user has to untick one before
    // choosing the other and the two cannot both be ticked by hand.
    ckRefpro->setEnabled(!basica);
    ckREFBAS->setEnabled(!grade);
    edREFBAS->setEnabled(basica);
    edREFPRO->setEnabled(grade);
    PintaControle(edREFBAS, basica ? CorInfo() : CorDesabilitada());
    PintaControle(edREFPRO, grade ? CorInfo() : CorDesabilitada());
    // These groups are closed for two reasons, a reference search or a record being edited, while
    // the colours below follow the reference alone. Call this method again when `m_edicao`
    // changes, as ReaplicaCaixas does.
    for (QGroupBox* g : {grbNomeProd, gb_Espec, grbMarca})
        g->setEnabled(!referencia && !m_edicao);
    for (QLineEdit* e : {edProdutoInicia, edProdutoCom, ed_EspIni, ed_EspCon, edMarIni, edMarCon})
        PintaControle(e, referencia ? CorDesabilitada() : CorJanela());
    grbOutrosFiltros->setVisible(!referencia);
    // This comes last because a disabled edit cannot take the focus, and the edit is enabled
    // further up. Unticking a box moves no focus.
    if (clicada && clicada->isChecked())
        (clicada == ckREFBAS ? edREFBAS : edREFPRO)->setFocus();
}

// The three NCM boxes exclude one another.
void TfrmManPro::CaixaNCM(QCheckBox* caixa)
{
    const QList<QCheckBox*> caixas{ck_CODNCM, ck_NCMDesativado, ck_SemNCM};
    for (QCheckBox* outra : caixas) {
        if (outra == caixa)
            continue;
        // The signals of the other box are blocked while it is cleared. Its toggled signal would
        // otherwise run CaixaNCM for that box, now unticked, and enable again the boxes this loop
        // is locking.
        if (caixa->isChecked()) {
            const QSignalBlocker bloqueio(outra);
            outra->setChecked(false);
        }
        // Ticking "Sem NCM" clears and disables the other two boxes; unticking it enables both
        // again but does not restore their earlier ticks.
        outra->setEnabled(!caixa->isChecked());
    }
    // Needed for each of the three boxes: ck_CODNCM may just have been cleared with its signals
    // blocked, so nothing else would lock its code field and button.
    AplicaCaixa(ck_CODNCM);
}

// After editing every box is applied again, so that its controls follow it.
void TfrmManPro::ReaplicaCaixas()
{
    // Set `m_edicao` to its new value before calling this, because the reference boxes and the UF
    // box read it to decide what to open. No choice is lost here: AplicaCaixa changes state and
    // colour, not contents.
    for (QCheckBox* c : {ckREFBAS, ckRefpro, ckFilial, ckEstoque, CheckBoxMarca, ck_cla, ck_lpc, ck_codniv, ck_Fornecedor,
                         CheckBoxClasse[0], CheckBoxClasse[1], CheckBoxClasse[2], CheckBoxClasse[3], ck_UfImpEst})
        AplicaCaixa(c);
}

// Connects the controls and then brings them to their starting state. It needs the tabs already
// built and should run once, since a second run would double the connections and with them each
// look-up.
void TfrmManPro::LigaFiltros()
{
    // The reference boxes use clicked, which is emitted for the user's action but not for
    // setChecked. A tick set by code therefore needs its own call to CaixaReferencia. The other
    // boxes use toggled and react to both.
    connect(ckREFBAS, &QCheckBox::clicked, this, [this] { CaixaReferencia(ckREFBAS); });
    connect(ckRefpro, &QCheckBox::clicked, this, [this] { CaixaReferencia(ckRefpro); });
    QList<QCheckBox*> comuns{ckFilial, ckEstoque, CheckBoxMarca, ck_cla, ck_lpc, ck_Fornecedor, ck_codniv};
    for (QCheckBox* c : comuns)
        connect(c, &QCheckBox::toggled, this, [this, c] { AplicaCaixa(c); });
    for (QCheckBox* c : {CheckBoxDepto, CheckBoxClasse[0], CheckBoxClasse[1], CheckBoxClasse[2], CheckBoxClasse[3]})
        connect(c, &QCheckBox::toggled, this, [this, c] { CheckBoxClick(c); });
    for (QCheckBox* c : {ck_CODNCM, ck_NCMDesativado, ck_SemNCM})
        connect(c, &QCheckBox::toggled, this, [this, c] { CaixaNCM(c); });
    // The first three buttons start their search with empty keys, whatever the field holds; the
    // NCM button hands over the typed code as the starting point.
    connect(ComboDlgMarcaBotao, &QToolButton::clicked, this, [this] { PesquisaProdutor(QString(), QString()); });
    connect(cb_seqclaBotao, &QToolButton::clicked, this, [this] { LocalizaClasseFiltro(QString(), QString()); });
    connect(cd_CODFORBotao, &QToolButton::clicked, this, [this] { LocalizaFornecedorFiltro(QString(), QString()); });
    connect(cd_CODNCMBotao, &QToolButton::clicked, this, [this] { PesquisaNCM(cd_CODNCM->text().trimmed(), cd_CODNCM); });
    // QLineEdit has no signal that tells why the focus was lost, so these three fields are watched
    // in eventFilter, which can leave out window changes and popups.
    for (QLineEdit* e : {ComboDlgMarca, cb_seqcla, cd_CODFOR})
        e->installEventFilter(this);
    LigaImpostos();
    // Connecting emits nothing, so the controls would stay enabled beside unticked boxes until the
    // first click. Applying each box once sets the starting state.
    for (QCheckBox* c : comuns)
        AplicaCaixa(c);
    for (QCheckBox* c : {CheckBoxDepto, CheckBoxClasse[0], CheckBoxClasse[1], CheckBoxClasse[2], CheckBoxClasse[3], ck_CODNCM})
        AplicaCaixa(c);
    CaixaReferencia(nullptr);
}

void TfrmManPro::LigaImpostos()
{
    // The tax boxes are connected and applied in one pass. They use AplicaCaixa, not
    // CheckBoxClick, so unticking one keeps the value chosen in its combo.
    for (QCheckBox* c : {ck_UfImpEst, ck_AliquotaICMSImpEst, ck_AliquotaEspImpEst, ck_ProdSubstImpEst, ck_RetencaoImpEst,
                         ck_ReducaoEst7ImpEst, ck_ReducaoEst12ImpEst, ck_LucroSubsImpEst, ck_SituacaoTributariaImpEst,
                         ck_CfopProdImpEst, CheckBoxMVA, ck_MvaComp4ImpEst, ck_MvaComp7ImpEst, ck_MvaComp12ImpEst, ck_PERFCP}) {
        connect(c, &QCheckBox::toggled, this, [this, c] { AplicaCaixa(c); });
        AplicaCaixa(c);
    }
}

// ---------------------------------------------------------------------------------------
// Filling

void TfrmManPro::PreencheCombosFiltro()
{
    // Pairs each combo with its domain number. DBLUCSUBS is absent because
    // PreencheMargensSubstituicao fills it, and the two combos reset at the end got their fixed
    // entries when the tab was built.
    const QList<QPair<QComboBox*, int>> dominios{
        {dbFilial, kFiliais},         {cbEstoque, kSubEstoques},       {ComboDepto, kDepartamentos},
        {ComboClasse[0], 0},          {ComboClasse[1], 1},             {ComboClasse[2], 2},
        {ComboClasse[3], 3},          {edMarcaFil, kFiliais},          {cb_filcla, kFiliais},
        {cb_lpc, kListasControlados}, {cb_filfor, kFiliais},           {cb_codniv, kNiveisServico},
        {DBUF, kEstados},             {DBALIQICMS, kAliquotasICMS},    {DBALIQESP, kAliquotasEsp},
        {DBRETENCAOME, kRetencoes},   {DBREDUCAO7, kReducoes7},        {DBREDUCAO12, kReducoes12},
        {DBCFOPPROD, kCfopProduto}};
    for (const auto& [combo, dominio] : dominios) {
        PreencheComboDominio(combo, dominio);
        // Qt selects the first entry added to an empty combo. Going back to -1 leaves the filter
        // without a choice, so that Painel() and Filtro() do not report a value the user never
        // picked.
        combo->setCurrentIndex(-1);
    }
    DBPRODSUBS->setCurrentIndex(-1);
    DBSITTRIB->setCurrentIndex(-1);
}

void TfrmManPro::PreencheMargensSubstituicao(QComboBox* combo)
{
    if (!combo)
        return;
    // Clearing first lets the list be loaded again without doubling its entries. The margin's code
    // is stored as text in the item data, which is the form ValorCombo returns.
    combo->clear();
    for (const auto& [texto, codigo] : m_dm->MargensSubstituicao())
        combo->addItem(texto, QString::number(codigo));
    combo->setCurrentIndex(-1);
}

// The classification box takes the configured name of the classification.
void TfrmManPro::CarregaNomeClassificacao()
{
    const QString nome = m_dm->NomeClassificacao().trimmed();
    // A blank name keeps the caption given at construction. The caption is more than display,
    // because Painel() also hands the text of the box to the checks.
    if (!nome.isEmpty())
        ck_cla->setText(nome);
}

void TfrmManPro::CarregaEstadosFiliais()
{
    EstadosFiliais = m_dm->EstadosFiliais();
}

QString TfrmManPro::ValorCombo(const QComboBox* combo) const
{
    // Returns the code stored with the entry, not the text shown: with "Isento" chosen in
    // DBSITTRIB the answer is "2". No choice gives an empty string.
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

// ---------------------------------------------------------------------------------------
// Look-ups of the code fields

bool TfrmManPro::eventFilter(QObject* objeto, QEvent* evento)
{
    // Enter on a grid confirms when EnterConfirma() allows it. Returning true stops the key there,
    // so the grid does not act on it as well.
    if (evento->type() == QEvent::KeyPress && qobject_cast<TZGrade*>(objeto)) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && EnterConfirma()) {
            bt_OkClick();
            return true;
        }
    }
    // A look-up may open a dialog, which takes the focus and can bring further FocusOut events
    // here. `m_saindo` makes those pass through, so that a second look-up does not start inside
    // the first.
    if (evento->type() == QEvent::FocusOut && !m_saindo && !SemFoco(static_cast<QFocusEvent*>(evento))) {
        m_saindo = true;
        // The destructor clears the flag however the block is left, even through an exception. A
        // flag left set would switch off the exit look-ups for good.
        struct Fim {
            bool& f;
            ~Fim() { f = false; }
        } fim{m_saindo};
        if (objeto == ComboDlgMarca)
            ComboDlgMarcaExit();
        else if (objeto == cb_seqcla)
            cb_seqclaExit();
        else if (objeto == cd_CODFOR)
            cd_CODFORExit();
    }
    // The focus event is passed on rather than consumed, so the edit still does its own work on
    // losing the focus.
    return QWidget::eventFilter(objeto, evento);
}

// Leaving the producer's code: the typed code padded to 6 and looked up (the dialog when the
// key does not exist). A blank code is left alone.
void TfrmManPro::ComboDlgMarcaExit()
{
    if (ComboDlgMarca->text().trimmed().isEmpty())
        return;
    PesquisaProdutor(ValorCombo(edMarcaFil), PreencheEsquerda(ComboDlgMarca->text().trimmed(), QLatin1Char(' '), 6));
}

// The producer's key through the partner search; a cancelled dialog changes nothing.
void TfrmManPro::PesquisaProdutor(const QString& filial, const QString& codigo)
{
    // The search works on copies of the key and the fields are written from them after it
    // succeeds, so a cancelled search leaves branch, code and name as they were.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaProdutor(fil, cod))
        return;
    // findData gives -1 when the branch is not among the entries, and the combo then shows no
    // choice.
    edMarcaFil->setCurrentIndex(edMarcaFil->findData(fil));
    ComboDlgMarca->setText(cod);
    DBNOMMAR->setText(m_dm->NomeProdutor(fil, cod));
}

void TfrmManPro::cb_seqclaExit()
{
    // An empty or blank code starts no search and leaves the branch and the description untouched.
    // Otherwise the code is padded to 10, the length limit of the field.
    if (cb_seqcla->text().trimmed().isEmpty())
        return;
    LocalizaClasseFiltro(ValorCombo(cb_filcla), PreencheEsquerda(cb_seqcla->text().trimmed(), QLatin1Char(' '), 10));
}

// The class search; the fields take what it answers (empty when cancelled).
void TfrmManPro::LocalizaClasseFiltro(const QString& filial, const QString& sequencia)
{
    QString fil = filial, seq = sequencia;
    // Unlike in PesquisaProdutor there is no early return: branch, sequence and description are
    // all rewritten with what `fil` and `seq` hold after the search, so the three stay in step.
    CriaFrmlccla()->LocalizaClassificacao(fil, seq);
    cb_filcla->setCurrentIndex(cb_filcla->findData(fil));
    cb_seqcla->setText(PreencheEsquerda(seq, QLatin1Char(' '), 10));
    MostraDescricaoClasse(fil, seq);
}

void TfrmManPro::MostraDescricaoClasse(const QString& filial, const QString& sequencia)
{
    // The sequence is padded here too because LocalizaClasseFiltro passes it as the search left
    // it. Callers need not prepare the key.
    ed_descla->setText(m_dm->DescricaoClasse(filial, PreencheEsquerda(sequencia, QLatin1Char(' '), 10)));
}

void TfrmManPro::cd_CODFORExit()
{
    if (cd_CODFOR->text().trimmed().isEmpty())
        return;
    LocalizaFornecedorFiltro(ValorCombo(cb_filfor), PreencheEsquerda(cd_CODFOR->text().trimmed(), QLatin1Char(' '), 6));
}

// A supplier key found at once, else through the partner search; the fields take what
// qrCliente then holds (empty when the search was cancelled).
void TfrmManPro::LocalizaFornecedorFiltro(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    // The first attempt uses the key as given. Only when it fails does the partner search open,
    // and qrCliente is then opened again with the key left by the search.
    if (!m_dm->AbreFornecedor(fil, cod)) {
        CriaFrmAchaPar()->LocalizaFornecedor(fil, cod);
        m_dm->AbreFornecedor(fil, cod);
    }
    TZQuery* q = m_dm->qrCliente;
    // The key is read back from the record rather than from `fil` and `cod`, so the fields show a
    // supplier that was really found. With an empty query both parts become empty strings.
    fil = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("FILCLI")).AsString();
    cod = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("CODCLI")).AsString();
    cb_filfor->setCurrentIndex(cb_filfor->findData(fil));
    cd_CODFOR->setText(cod);
    MostraNomeFornecedor(fil, cod);
}

void TfrmManPro::MostraNomeFornecedor(const QString& filial, const QString& codigo)
{
    ed_nomfor->setText(m_dm->NomeParceiro(filial, codigo));
}

// The NCM picker; only a full code (8 digits) or a chapter (2) is taken.
void TfrmManPro::PesquisaNCM(const QString& ncm, QLineEdit* caixa)
{
    // `escolhido` starts empty, so when the picker leaves it alone its length is 0 and
    // AplicaNCMEscolhido changes nothing.
    QString escolhido;
    LocalizaNCM(ncm, this, escolhido);
    AplicaNCMEscolhido(escolhido, caixa);
}

void TfrmManPro::AplicaNCMEscolhido(const QString& ncm, QLineEdit* caixa)
{
    // The length decides: "84" and an eight-digit code are taken, while a four-digit heading such
    // as "8471" is dropped without a message and the old value stays.
    const int tamanho = ncm.trimmed().size();
    if (tamanho != 8 && tamanho != 2)
        return;
    // `caixa` selects the target. With an edit, the code goes into the filter; with null, it goes
    // into the product record below.
    if (caixa) {
        caixa->setText(ncm.trimmed());
        return;
    }
    TZQuery* q = m_dm->qrDin_Produto;
    if (!q->Active() || q->IsEmpty())
        return;
    // A record being browsed must be put into edit mode before a field can be set; one already
    // being edited or inserted is used as it stands. The change is not posted here.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    q->FieldByName(QStringLiteral("CODNCM")).SetAsString(ncm.trimmed());
}

// ---------------------------------------------------------------------------------------
// Checks and the filter

TPainelManPro TfrmManPro::Painel() const
{
    // Takes a snapshot of the panel for the checks: for each box its tick, the text of its control
    // and its caption. The texts are the visible ones, whereas Filtro() collects the stored codes
    // for the search.
    TPainelManPro p;
    const auto caixa = [](const QCheckBox* c, const QString& texto) {
        return TCaixaPainelManPro{c->isChecked(), texto, c->text()};
    };
    p.basica = caixa(ckREFBAS, edREFBAS->text());
    p.grade = caixa(ckRefpro, edREFPRO->text());
    p.filial = caixa(ckFilial, dbFilial->currentText());
    p.estoque = caixa(ckEstoque, cbEstoque->currentText());
    p.produtor = caixa(CheckBoxMarca, edMarcaFil->currentText());
    p.produtorCodigo = ComboDlgMarca->text();
    p.classe = caixa(ck_cla, cb_filcla->currentText());
    p.classeSequencia = cb_seqcla->text();
    p.lpc = caixa(ck_lpc, cb_lpc->currentText());
    p.departamento = caixa(CheckBoxDepto, ComboDepto->currentText());
    // The class boxes have no text, so the caption comes from the label beside them and the
    // `caixa` helper cannot be used.
    for (int i = 0; i < 4; ++i)
        p.classes[i] = {CheckBoxClasse[i]->isChecked(), ComboClasse[i]->currentText(), DBTextClass[i]->text()};
    p.nivel = caixa(ck_codniv, cb_codniv->currentText());
    p.ncm = caixa(ck_CODNCM, cd_CODNCM->text());
    p.ncmDesativado = ck_NCMDesativado->isChecked();
    p.semNcm = ck_SemNCM->isChecked();
    // The position in this list is the index in `p.impostos`, so its order has to agree with what
    // the checks expect, and it needs at least ipQuantidadeImpostos entries. The FCP box is kept
    // in a field of its own.
    const QList<QPair<QCheckBox*, QWidget*>> impostos{
        {ck_UfImpEst, DBUF},           {ck_AliquotaICMSImpEst, DBALIQICMS},         {ck_AliquotaEspImpEst, DBALIQESP},
        {ck_ProdSubstImpEst, DBPRODSUBS}, {ck_RetencaoImpEst, DBRETENCAOME},        {ck_ReducaoEst7ImpEst, DBREDUCAO7},
        {ck_ReducaoEst12ImpEst, DBREDUCAO12}, {ck_LucroSubsImpEst, DBLUCSUBS},      {ck_SituacaoTributariaImpEst, DBSITTRIB},
        {ck_CfopProdImpEst, DBCFOPPROD}, {ck_MvaComp4ImpEst, edtMVACOMP4},          {ck_MvaComp7ImpEst, edtMVACOMP7},
        {ck_MvaComp12ImpEst, edtMVACOMP12}};
    for (int i = 0; i < ipQuantidadeImpostos; ++i) {
        QWidget* w = impostos[i].second;
        // A control that is not a combo is cast to QLineEdit without a test, so the list above may
        // hold only these two types.
        const QString texto = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentText()
                                                          : static_cast<QLineEdit*>(w)->text();
        p.impostos[i] = caixa(impostos[i].first, texto);
    }
    p.fornecedor = caixa(ck_Fornecedor, cd_CODFOR->text());
    p.fcp = caixa(ck_PERFCP, edtPERFCP->text());
    const QLineEdit* livres[6] = {edProdutoInicia, edProdutoCom, ed_EspIni, ed_EspCon, edMarIni, edMarCon};
    for (int i = 0; i < 6; ++i)
        p.textosLivres[i] = livres[i]->text();
    p.mvaVenda = CheckBoxMVA->isChecked();
    p.mvaDe = edMVAFiltro1->text();
    p.mvaAte = edMVAFiltro2->text();
    // The two keys join the stored branch code and the code exactly as it stands in the field; the
    // padding was done earlier, when the field was left or the search answered.
    p.chaveProdutor = ValorCombo(edMarcaFil) + ComboDlgMarca->text();
    p.chaveClasse = ValorCombo(cb_filcla) + cb_seqcla->text();
    // This looks at whether an entry is chosen in the combo, not at whether its box is ticked.
    for (const QComboBox* c : {cb_lpc, ComboDepto, ComboClasse[0], ComboClasse[1], ComboClasse[2], ComboClasse[3], cb_codniv})
        p.algumaEscolha = p.algumaEscolha || c->currentIndex() >= 0;
    return p;
}

bool TfrmManPro::ChecaFiltros()
{
    // Both rounds of checks use this one snapshot, so the second judges the same filters as the
    // first even though a question was shown in between.
    const TPainelManPro painel = Painel();
    TResultadoChecagemManPro r = ChecaFiltroManPro(painel);
    // The slow-search check asks instead of refusing. After "yes" the checks resume at the
    // following number, so the question is not repeated but later checks can still fail; any other
    // answer stops the search without a further message.
    if (r.numero == kChecagemBuscaDemorada) {
        if (MostraMensagem(r.mensagem, windowTitle(), 3) != idYes)
            return false;
        r = ChecaFiltroManPro(painel, kChecagemBuscaDemorada + 1);
    }
    if (r.Passou())
        return true;
    MostraFalha(r.numero, r.mensagem);
    return false;
}

// The warning of a failed check, then its filter tab and control.
void TfrmManPro::MostraFalha(int numero, const QString& mensagem)
{
    MostraMensagem(mensagem, kAviso, 1);
    // The index is the number of the check: 1 leads to edREFBAS, 14 to cd_CODNCM, 34 to
    // edMVAFiltro1. A null entry, as at 30 and 31, gives the message without moving the focus. A
    // new check needs its entry at the matching position.
    QWidget* controles[] = {
        nullptr,     edREFBAS,     edREFPRO,       dbFilial,         cbEstoque,      ComboDlgMarca, cb_seqcla,   cb_lpc,
        ComboDepto,  ComboClasse[0], ComboClasse[1], ComboClasse[2], ComboClasse[3], cb_codniv,     cd_CODNCM,   DBUF,
        DBALIQICMS,  DBALIQESP,    DBPRODSUBS,     DBRETENCAOME,     DBREDUCAO7,     DBREDUCAO12,   DBLUCSUBS,   DBSITTRIB,
        DBCFOPPROD,  edtMVACOMP4,  edtMVACOMP7,    edtMVACOMP12,     cd_CODFOR,      edtPERFCP,     nullptr,     nullptr,
        edMVAFiltro1, edMVAFiltro2, edMVAFiltro1};
    if (numero <= 0 || numero >= int(std::size(controles)) || !controles[numero])
        return;
    // Numbers 1 to 4 are on the general tab, and 5 to 14 on the product tab. The supplier is also
    // there although its number is 28, hence the extra test; the rest belong to the state taxes.
    QWidget* aba = numero <= 4 ? tabGeral : (numero <= 14 || numero == 28) ? tabOutrosFiltros : tabImpostosEstaduais;
    // The tab is brought to the front first, because a control on a hidden page cannot be scrolled
    // into view or take the focus at once. The cast below relies on the tabs being the scroll
    // areas made by Rolagem.
    pc_Filtros->setCurrentWidget(aba);
    static_cast<QScrollArea*>(aba)->ensureWidgetVisible(controles[numero]);
    controles[numero]->setFocus();
}

TFiltroManPro TfrmManPro::Filtro() const
{
    // Copies ticks and values side by side. A value is filled in even when its box is unticked,
    // since unticking mostly keeps the contents, so the reader of the filter must test the flag
    // before using the value that goes with it.
    TFiltroManPro f;
    f.refBasica = ckREFBAS->isChecked();
    f.refBas = edREFBAS->text();
    f.refGrade = ckRefpro->isChecked();
    f.refPro = edREFPRO->text();
    f.nomeInicia = edProdutoInicia->text();
    f.nomeContem = edProdutoCom->text();
    f.espInicia = ed_EspIni->text();
    f.espContem = ed_EspCon->text();
    f.marcaInicia = edMarIni->text();
    f.marcaContem = edMarCon->text();
    f.situacao = qMax(0, grupoAtivos->checkedId());
    f.filial = ckFilial->isChecked();
    f.filialEstoque = ValorCombo(dbFilial);
    f.estoque = ckEstoque->isChecked();
    f.subEstoque = ValorCombo(cbEstoque);
    f.produtor = CheckBoxMarca->isChecked();
    f.filMar = ValorCombo(edMarcaFil);
    // The code fields are passed as they stand, without trimming or padding here. They rely on the
    // exit look-ups having already brought the code to its full width.
    f.codMar = ComboDlgMarca->text();
    f.classe = ck_cla->isChecked();
    f.filCla = ValorCombo(cb_filcla);
    f.seqCla = cb_seqcla->text();
    f.departamento = CheckBoxDepto->isChecked();
    f.depart = ValorCombo(ComboDepto);
    for (int i = 0; i < 4; ++i) {
        f.classeN[i] = CheckBoxClasse[i]->isChecked();
        f.codClasse[i] = ValorCombo(ComboClasse[i]);
    }
    f.lpc = ck_lpc->isChecked();
    f.codLpc = ValorCombo(cb_lpc);
    f.nivel = ck_codniv->isChecked();
    f.codNiv = ValorCombo(cb_codniv);
    f.fornecedor = ck_Fornecedor->isChecked();
    f.filFor = ValorCombo(cb_filfor);
    f.codFor = cd_CODFOR->text();
    f.ncm = ck_CODNCM->isChecked();
    f.codNcm = cd_CODNCM->text();
    f.ncmDesativado = ck_NCMDesativado->isChecked();
    f.semNcm = ck_SemNCM->isChecked();
    f.uf = ck_UfImpEst->isChecked();
    f.estado = ValorCombo(DBUF);
    f.regimeEspecial = DBREGESP->isChecked();
    f.aliqIcms = ck_AliquotaICMSImpEst->isChecked();
    f.resIcm = ValorCombo(DBALIQICMS);
    f.aliqEsp = ck_AliquotaEspImpEst->isChecked();
    f.redEsp = ValorCombo(DBALIQESP);
    f.prodSubst = ck_ProdSubstImpEst->isChecked();
    f.calSub = ValorCombo(DBPRODSUBS);
    f.retencao = ck_RetencaoImpEst->isChecked();
    f.redUme = ValorCombo(DBRETENCAOME);
    f.reducao7 = ck_ReducaoEst7ImpEst->isChecked();
    f.reduc1 = ValorCombo(DBREDUCAO7);
    f.reducao12 = ck_ReducaoEst12ImpEst->isChecked();
    f.reduc2 = ValorCombo(DBREDUCAO12);
    f.lucroSubst = ck_LucroSubsImpEst->isChecked();
    f.lucSub = ValorCombo(DBLUCSUBS);
    f.sitTrib = ck_SituacaoTributariaImpEst->isChecked();
    f.subTri = ValorCombo(DBSITTRIB);
    f.cfop = ck_CfopProdImpEst->isChecked();
    f.codCfp = ValorCombo(DBCFOPPROD);
    f.mvaVenda = CheckBoxMVA->isChecked();
    f.mvaDe = edMVAFiltro1->text();
    f.mvaAte = edMVAFiltro2->text();
    f.mvaC04 = ck_MvaComp4ImpEst->isChecked();
    // The percentages travel as typed text, so "12,5" and "12.5" both leave here unconverted; the
    // validator accepts either decimal mark.
    f.mvaC04Texto = edtMVACOMP4->text();
    f.mvaC07 = ck_MvaComp7ImpEst->isChecked();
    f.mvaC07Texto = edtMVACOMP7->text();
    f.mvaC12 = ck_MvaComp12ImpEst->isChecked();
    f.mvaC12Texto = edtMVACOMP12->text();
    f.fcp = ck_PERFCP->isChecked();
    f.perFcp = edtPERFCP->text();
    return f;
}
