/*
 * Builds the partner search dialog and answers lookups for six partner roles, each a database
 * view, on one dialog object. An entry method hands its view to Entrada, which drops an earlier
 * result of another view, lets PreparaPesquisa load the role's texts and calls the base class's
 * Localiza. The overrides here supply what that search needs: the key check, the filter check, the
 * query and the grid columns. VerificaFiltros copies the controls into m_filtro, and BuscaDemorada
 * and MontaSql read that copy, so it has to run before them. The chosen key travels back through
 * Entrada, and for providers the partner type does too.
 */
#include "ZVFLCPAR.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaPar* frmAchaPar = nullptr;

// Builds the dialog on the first call and returns the same object afterwards. The global is
// assigned only once the constructor has returned, so code run from the constructor must not read
// frmAchaPar. The destructor resets the pointer, after which the next call builds a new dialog.
TfrmAchaPar* CriaFrmAchaPar()
{
    if (!frmAchaPar)
        frmAchaPar = new TfrmAchaPar(nullptr, CriaDmAchaPar());
    return frmAchaPar;
}

// The registered function goes through the same factory, so it does not matter whether the
// registry or a direct caller comes first: both get the one instance.
static TRegistraCriacaoInicial s_registro(300, "frmAchaPar", [](QObject*) -> QObject* { return CriaFrmAchaPar(); });

namespace {
// The texts of a role.
struct TPapel {
    // Search key of the row. It must stay plain ASCII because it is compared and converted as
    // Latin-1, while the accented texts below go through fromUtf8.
    const char* visao;
    const char* titulo;
    // Becomes TextoNenhumaEscolha of the base class.
    const char* nenhumaEscolha;
    const char* vazio;
    // Handed to VerificaFiltrosParceiro as the message for a search without conditions.
    const char* semCondicao;
    const char* dicaOK;
    const char* dicaPesquisa;
};

// The strings of a row are matched to the fields of TPapel by position alone, so two swapped texts
// would still compile. The order of the rows matters only for the first one, which Papel uses as
// its fallback.
const TPapel Papeis[] = {
    {"TV_PAR", "Pesquisa Parceiro", "Nenhum parceiro foi selecionado", "Nenhum parceiro satisfaz a condição",
     "Preencha pelo menos uma das condições para localizar o parceiro", "Escolhe o parceiro. Via teclado use F12",
     "Localiza parceiros conforme os dados informados. Via teclado use F4."},
    {"TV_MAR", "Pesquisa Produtor", "Nenhum produtor foi selecionado", "Nenhum produtor satisfaz a condição",
     "Preencha pelo menos uma das condições para localizar o produtor", "Escolhe o produtor. Via teclado use F12",
     "Localiza produtores conforme os dados informados. Via teclado use F4."},
    {"TV_FOR", "Pesquisa Fornecedor", "Nenhum fornecedor foi selecionado", "Nenhum fornecedor satisfaz a condição",
     "Preencha pelo menos uma das condições para localizar o fornecedor", "Escolhe o fornecedor. Via teclado use F12",
     "Localiza fornecedores conforme os dados informados. Via teclado use F4."},
    {"TV_TRA", "Pesquisa Transportadora", "Nenhuma transportadora foi selecionada",
     "Nenhuma transportadora satisfaz a condição", "Preencha pelo menos uma das condições para localizar a transportadora",
     "Escolhe a transportadora. Via teclado use F12",
     "Localiza transportadoras conforme os dados informados. Via teclado use F4."},
    {"TV_IND", "Pesquisa Indicador", "Nenhuma indicador foi selecionado", "Nenhuma indicador satisfaz a condição",
     "Preencha pelo menos uma das condições para localizar o indicador", "Escolhe o indicador. Via teclado use F12",
     "Localiza indicadores conforme os dados informados. Via teclado use F4."},
    {"TV_PVD", "Pesquisa Fornecedor/Provedor", "Nenhum fornecedor foi selecionado", "Nenhum fornecedor satisfaz a condição",
     "Preencha pelo menos uma das condições para localizar o fornecedor", "Escolhe o fornecedor. Via teclado use F12",
     "Localiza fornecedores conforme os dados informados. Via teclado use F4."},
};

// Walks the table ignoring case: "tv_for" finds the TV_FOR row, while an unknown name such as
// "TV_XYZ" falls through to the first row, TV_PAR. The reference points into a static table and
// stays valid for the whole run.
const TPapel& Papel(const QString& visao)
{
    for (const TPapel& p : Papeis)
        if (visao.compare(QLatin1String(p.visao), Qt::CaseInsensitive) == 0)
            return p;
    return Papeis[0];
}

// An edit whose text is kept in upper case as it is typed.
void Maiusculas(QLineEdit* e)
{
    // The setText below raises textChanged a second time. That nested call finds the text already
    // in upper case and returns, which ends the recursion.
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& t) {
        const QString u = t.toUpper();
        if (u == t)
            return;
        // setText moves the cursor to the end, so its place is saved and put back. Typing "r"
        // after the second letter of "MAIA" gives "MArIA" with the cursor at 3; without the
        // restore the next letter would land after the final A.
        const int cursor = e->cursorPosition();
        e->setText(u);
        e->setCursorPosition(cursor);
    });
}
} // namespace

// Without a data module of its own the dialog uses the shared one from CriaDmAchaPar.
TfrmAchaPar::TfrmAchaPar(QWidget* pai, TdmAchaPar* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaPar())
{
    setObjectName(QStringLiteral("frmAchaPar"));
    setWindowTitle(QStringLiteral("Pesquisa parceiros"));
    resize(736, 577);
    setMinimumWidth(626);
    // Branch first, then code. Entrada builds its key list in this order, and ExisteChave,
    // AoConfirmar and ObtemPKParceiro read positions 0 and 1 accordingly.
    CamposChave = {QStringLiteral("FILCLI"), QStringLiteral("CODCLI")};
    RolagemLateral = true;
    MontaTela();
    Grade()->setObjectName(QStringLiteral("GridParceiros"));
    DefineConsulta(dm->qrDin_Parceiro);
    // Branch, code and status stay in sight while the other columns scroll sideways.
    Grade()->SetColunasFixas(3);
    // These pointers are set by MontaTela, so the list can only be filled after it has run.
    GruposLembrados = {gb_TipPar, gb_Outros, gb_Periodo};
    LimpaChaveEscolhida();
}

// The comparison keeps the destruction of a separately created dialog from clearing the pointer to
// the shared one.
TfrmAchaPar::~TfrmAchaPar()
{
    if (frmAchaPar == this)
        frmAchaPar = nullptr;
}

// Creates the controls of both filter tabs and assigns the public widget fields. Filtro, FormShow
// and eventFilter use those fields without null checks, so a control removed here must be removed
// there as well. Each widget is owned by its Qt parent.
void TfrmAchaPar::MontaTela()
{
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    pcFiltros = new QTabWidget(pnFiltros);
    pcFiltros->setObjectName(QStringLiteral("pcFiltros"));
    lp->addWidget(pcFiltros);

    // Tab "Geral".
    tsGeral = new QWidget;
    tsGeral->setObjectName(QStringLiteral("tsGeral"));
    auto* lg = new QVBoxLayout(tsGeral);
    // Upper-casing is optional: the name fields ask for it, while document, phone, external code
    // and plate keep the text as typed.
    auto edit = [](QWidget* pai, const char* nome, int maximo, bool maiusculas) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(maximo);
        if (maiusculas)
            Maiusculas(e);
        return e;
    };
    // Adds one group with a "starts with" and a "contains" edit. The last two parameters are
    // references to member pointers, so the call itself fills fields such as edNomeInicia and
    // edNomeContem.
    auto par = [&](const QString& titulo, const char* nomeInicia, const char* nomeContem, int maximo, QLineEdit*& inicia,
                   QLineEdit*& contem) {
        auto* g = new QGroupBox(titulo, tsGeral);
        auto* l = new QGridLayout(g);
        inicia = edit(g, nomeInicia, maximo, true);
        contem = edit(g, nomeContem, maximo, true);
        l->addWidget(new QLabel(QStringLiteral("Inicia com"), g), 0, 0);
        l->addWidget(inicia, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Contém"), g), 1, 0);
        l->addWidget(contem, 1, 1);
        lg->addWidget(g);
    };
    par(QStringLiteral("Nome/Razão Social:"), "edNomeInicia", "edNomeContem", 44, edNomeInicia, edNomeContem);
    par(QStringLiteral("Sobrenome/Nome fantasia:"), "edSobreInicia", "edSobreContem", 30, edSobreInicia, edSobreContem);
    par(QStringLiteral("Nome de Tratamento:"), "edNomeTratInicia", "edNomeTratContem", 30, edNomeTratInicia, edNomeTratContem);

    auto* gDoc = new QGroupBox(QStringLiteral("Documento:"), tsGeral);
    auto* ld = new QGridLayout(gDoc);
    edDocPar = edit(gDoc, "edDocPar", 15, false);
    ld->addWidget(new QLabel(QStringLiteral("CPF/CNPJ"), gDoc), 0, 0);
    ld->addWidget(edDocPar, 0, 1);
    lg->addWidget(gDoc);

    auto* gOutros = new QGroupBox(QStringLiteral("Outros Filtros"), tsGeral);
    auto* lo = new QGridLayout(gOutros);
    // 32767 is the default maximum length of QLineEdit, so this field has no practical limit of
    // its own.
    ed_fone = edit(gOutros, "ed_fone", 32767, false);
    // The star also accepts an empty field, which stands for no phone condition. The validator
    // covers pasted text too, which the key check in eventFilter does not see.
    ed_fone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ed_fone));
    ed_codext = edit(gOutros, "ed_codext", 32767, false);
    // Accepts any text without an apostrophe, whether typed or pasted.
    ed_codext->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^']*")), ed_codext));
    ed_placa = edit(gOutros, "ed_placa", 7, false);
    lo->addWidget(new QLabel(QStringLiteral("Telefone:"), gOutros), 0, 0);
    lo->addWidget(ed_fone, 0, 1);
    lo->addWidget(new QLabel(QStringLiteral("Cód. Externo:"), gOutros), 1, 0);
    lo->addWidget(ed_codext, 1, 1);
    lo->addWidget(new QLabel(QStringLiteral("Placas:"), gOutros), 2, 0);
    lo->addWidget(ed_placa, 2, 1);
    lg->addWidget(gOutros);

    rgSituacao = new QGroupBox(QStringLiteral("Situação"), tsGeral);
    rgSituacao->setObjectName(QStringLiteral("rgSituacao"));
    auto* ls = new QHBoxLayout(rgSituacao);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), rgSituacao);
    rbTodos->setObjectName(QStringLiteral("rbTodos"));
    rbAtivos = new QRadioButton(QStringLiteral("Ativos "), rgSituacao);
    rbAtivos->setObjectName(QStringLiteral("rbAtivos"));
    rbDesativados = new QRadioButton(QStringLiteral("Desativados"), rgSituacao);
    rbDesativados->setObjectName(QStringLiteral("rbDesativados"));
    rbTodos->setChecked(true);
    ls->addWidget(rbTodos);
    ls->addWidget(rbAtivos);
    ls->addWidget(rbDesativados);
    lg->addWidget(rgSituacao);
    lg->addStretch();
    pcFiltros->addTab(tsGeral, QStringLiteral("Geral"));

    // Tab "Tipos".
    tsTipos = new QWidget;
    tsTipos->setObjectName(QStringLiteral("tsTipos"));
    auto* lt = new QVBoxLayout(tsTipos);
    gb_TipPar = new QGroupBox(QStringLiteral("Classificação"), tsTipos);
    gb_TipPar->setObjectName(QStringLiteral("gb_TipPar"));
    auto* lc = new QGridLayout(gb_TipPar);
    auto caixa = [](QWidget* pai, const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, pai);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    ch_Produtor = caixa(gb_TipPar, "ch_Produtor", QStringLiteral("Produtor"));
    ch_Fornece = caixa(gb_TipPar, "ch_Fornece", QStringLiteral("Fornecedor"));
    ch_Transp = caixa(gb_TipPar, "ch_Transp", QStringLiteral("Transportador"));
    ch_CliTransp = caixa(gb_TipPar, "ch_CliTransp", QStringLiteral("Cliente Transportadora"));
    ch_Repres = caixa(gb_TipPar, "ch_Repres", QStringLiteral("Representante"));
    ch_IndiVen = caixa(gb_TipPar, "ch_IndiVen", QStringLiteral("Indicador de Vendas"));
    ch_Motor = caixa(gb_TipPar, "ch_Motor", QStringLiteral("Motorista"));
    ch_TecPro = caixa(gb_TipPar, "ch_TecPro", QStringLiteral("Técnico Próprio"));
    ch_TecTer = caixa(gb_TipPar, "ch_TecTer", QStringLiteral("Técnico Terceirizado"));
    ch_Cartoes = caixa(gb_TipPar, "ch_Cartoes", QStringLiteral("Administ. de Cartões"));
    ch_Usuario = caixa(gb_TipPar, "ch_Usuario", QStringLiteral("Usuário"));
    ch_Cliente = caixa(gb_TipPar, "ch_Cliente", QStringLiteral("Cliente"));
    const QList<QCheckBox*> tipos{ch_Produtor, ch_Fornece, ch_Transp, ch_CliTransp, ch_Repres, ch_IndiVen,
                                  ch_Motor,    ch_TecPro,  ch_TecTer, ch_Cartoes,   ch_Usuario, ch_Cliente};
    // Two boxes per row: index 5, ch_IndiVen, lands in row 2, column 1. The twelve boxes fill rows
    // 0 to 5.
    for (int i = 0; i < tipos.size(); ++i)
        lc->addWidget(tipos[i], i / 2, i % 2);
    gb_Periodo = new QGroupBox(QStringLiteral("Período de Vendas"), gb_TipPar);
    gb_Periodo->setObjectName(QStringLiteral("gb_Periodo"));
    auto* lpv = new QGridLayout(gb_Periodo);
    edInicial = CriaData(gb_Periodo, QStringLiteral("edInicial"));
    edFinal = CriaData(gb_Periodo, QStringLiteral("edFinal"));
    lpv->addWidget(new QLabel(QStringLiteral("De"), gb_Periodo), 0, 0);
    lpv->addWidget(edInicial, 0, 1);
    lpv->addWidget(new QLabel(QStringLiteral("Até"), gb_Periodo), 1, 0);
    lpv->addWidget(edFinal, 1, 1);
    // Row 6 is the first one free below the twelve boxes, so another pair of boxes would need this
    // row moved down.
    lc->addWidget(gb_Periodo, 6, 0, 1, 2);
    // The sales period belongs to the customer box, which starts unticked. toggled is not raised
    // for a starting state, so the dates have to be disabled by hand once.
    edInicial->setEnabled(false);
    edFinal->setEnabled(false);
    connect(ch_Cliente, &QCheckBox::toggled, this, [this](bool marcado) {
        edInicial->setEnabled(marcado);
        edFinal->setEnabled(marcado);
    });
    lt->addWidget(gb_TipPar);

    gb_Outros = new QGroupBox(QStringLiteral("Outros"), tsTipos);
    gb_Outros->setObjectName(QStringLiteral("gb_Outros"));
    auto* lou = new QVBoxLayout(gb_Outros);
    ch_Prospect = caixa(gb_Outros, "ch_Prospect", QStringLiteral("Em Prospecção"));
    ch_Conjuge = caixa(gb_Outros, "ch_Conjuge", QStringLiteral("Apresentar dados do cônjuge"));
    ch_Contato = caixa(gb_Outros, "ch_Contato", QStringLiteral("Apresentar contatos do cliente"));
    lou->addWidget(ch_Prospect);
    lou->addWidget(ch_Conjuge);
    lou->addWidget(ch_Contato);
    lt->addWidget(gb_Outros);

    gbCategorias = new QGroupBox(QStringLiteral("Categorias"), tsTipos);
    gbCategorias->setObjectName(QStringLiteral("gbCategorias"));
    auto* lcat = new QGridLayout(gbCategorias);
    for (int i = 0; i < 3; ++i) {
        ck_categ[i] = new QCheckBox(QStringLiteral("Categoria %1").arg(i + 1), gbCategorias);
        ck_categ[i]->setObjectName(QStringLiteral("ck_categ%1").arg(i + 1));
        cb_categ[i] = new QComboBox(gbCategorias);
        cb_categ[i]->setObjectName(QStringLiteral("cb_categ%1").arg(i + 1));
        cb_categ[i]->setEnabled(false);
        lcat->addWidget(ck_categ[i], i, 0);
        lcat->addWidget(cb_categ[i], i, 1);
        // The lambda outlives the loop, so it captures its own copy of the combo pointer rather
        // than the index.
        QComboBox* combo = cb_categ[i];
        connect(ck_categ[i], &QCheckBox::toggled, this, [combo](bool marcado) {
            combo->setEnabled(marcado);
            // Unticking also drops the choice, so ticking the box again starts with no category.
            if (!marcado)
                combo->setCurrentIndex(-1);
        });
    }
    lt->addWidget(gbCategorias);
    lt->addStretch();
    pcFiltros->addTab(tsTipos, QStringLiteral("Tipos"));
}

// ------------------------------------------------------------------ entries

void TfrmAchaPar::PreparaPesquisa(const QString& filial, const QString& codigo, const QString& visao)
{
    LimpaChaveEscolhida();
    const TPapel& p = Papel(visao);
    // Stores the table's spelling rather than the caller's, so m_visao is one of the six listed
    // names and the case-sensitive test for TV_PVD in AoConfirmar can rely on it.
    m_visao = QString::fromLatin1(p.visao);
    setWindowTitle(QString::fromUtf8(p.titulo));
    btOK->setToolTip(QString::fromUtf8(p.dicaOK));
    btPesquisar->setToolTip(QString::fromUtf8(p.dicaPesquisa));
    TextoNenhumaEscolha = QString::fromUtf8(p.nenhumaEscolha);
    TextoVazio = QString::fromUtf8(p.vazio);
    TextoSemCondicao = QString::fromUtf8(p.semCondicao);
    Q_UNUSED(filial);
    Q_UNUSED(codigo);
}

// Common path of the entries that may show the dialog. The caller's branch, code and type are
// overwritten only when a partner is found; on false they keep their values. A null tipo means
// that the role has no type, and m_tipo is then empty.
bool TfrmAchaPar::Entrada(const QString& visao, QString& filial, QString& codigo, QString* tipo)
{
    // Another role's rows are never shown.
    if (visao != m_ultimaVisao) {
        // The comparison uses m_ultimaVisao, not m_visao, because ExisteParceiro and
        // ExisteFornecedor change only the latter. LocalizaParceiro, ExisteFornecedor,
        // LocalizaParceiro therefore keeps the partner result open.
        dm->qrDin_Parceiro->Close();
        m_ultimaVisao = visao;
    }
    PreparaPesquisa(filial, codigo, visao);
    // Must be set before Localiza, since ExisteChave passes m_tipo to the direct lookup.
    m_tipo = tipo ? *tipo : QString();
    // Goes in as the requested key and comes out of a successful Localiza as the one found.
    QStringList chave{filial, codigo};
    if (!Localiza(chave))
        return false;
    filial = chave[0];
    codigo = chave[1];
    // By now AoConfirmar may have replaced m_tipo with the type of the chosen partner.
    if (tipo)
        *tipo = m_tipo;
    return true;
}

bool TfrmAchaPar::LocalizaParceiro(QString& filial, QString& codigo) { return Entrada(QStringLiteral("TV_PAR"), filial, codigo, nullptr); }
bool TfrmAchaPar::LocalizaProdutor(QString& filial, QString& codigo) { return Entrada(QStringLiteral("TV_MAR"), filial, codigo, nullptr); }
bool TfrmAchaPar::LocalizaFornecedor(QString& filial, QString& codigo) { return Entrada(QStringLiteral("TV_FOR"), filial, codigo, nullptr); }
bool TfrmAchaPar::LocalizaTransportadora(QString& filial, QString& codigo) { return Entrada(QStringLiteral("TV_TRA"), filial, codigo, nullptr); }
bool TfrmAchaPar::LocalizaIndicador(QString& filial, QString& codigo) { return Entrada(QStringLiteral("TV_IND"), filial, codigo, nullptr); }
// The one entry that passes a type pointer: the type narrows the lookup on the way in and is
// filled on the way out.
bool TfrmAchaPar::LocalizaProvedor(QString& filial, QString& codigo, QString& tipo) { return Entrada(QStringLiteral("TV_PVD"), filial, codigo, &tipo); }
bool TfrmAchaPar::LocalizaProdutorTipo(QString& filial, QString& codigo, QString& tipo)
{
    // The type is not used and comes back as passed.
    const QString passado = tipo;
    const bool r = Entrada(QStringLiteral("TV_MAR"), filial, codigo, nullptr);
    tipo = passado;
    return r;
}

// Asks the data module directly, without Localiza. The call still switches m_visao and the
// dialog's texts to this role, which VisaoAtual then reports; m_ultimaVisao stays as it was.
bool TfrmAchaPar::ExisteParceiro(const QString& filial, const QString& codigo)
{
    PreparaPesquisa(filial, codigo, QStringLiteral("TV_PAR"));
    return dm->ExisteChave(m_visao, filial, codigo);
}

bool TfrmAchaPar::ExisteFornecedor(const QString& filial, const QString& codigo)
{
    PreparaPesquisa(filial, codigo, QStringLiteral("TV_FOR"));
    return dm->ExisteChave(m_visao, filial, codigo);
}

// Overwrites both arguments in any case; value() gives an empty string for a missing part of the
// key.
void TfrmAchaPar::ObtemPKParceiro(QString& filial, QString& codigo) const
{
    filial = ChaveEscolhida().value(0);
    codigo = ChaveEscolhida().value(1);
}

// Looks in the view of the latest PreparaPesquisa, narrowed by m_tipo, which is empty except for a
// provider search.
bool TfrmAchaPar::ExisteChave()
{
    return dm->ExisteChave(m_visao, ChaveRequerida().value(0), ChaveRequerida().value(1), m_tipo);
}

// Only a provider search hands back a type, so it alone looks up the type of the confirmed key.
// Entrada then copies m_tipo to the caller.
void TfrmAchaPar::AoConfirmar()
{
    if (m_visao == QLatin1String("TV_PVD"))
        m_tipo = dm->ObtemTipoParceiro(m_visao, ChaveRequerida().value(0), ChaveRequerida().value(1));
}

// ------------------------------------------------------------------ search

TFiltroParceiro TfrmAchaPar::Filtro() const
{
    TFiltroParceiro f;
    // Before the first entry no role is set, and the full partner view stands in.
    f.visao = m_visao.isEmpty() ? QStringLiteral("TV_PAR") : m_visao;
    f.nomeInicia = edNomeInicia->text();
    f.nomeContem = edNomeContem->text();
    f.sobreInicia = edSobreInicia->text();
    f.sobreContem = edSobreContem->text();
    f.tratInicia = edNomeTratInicia->text();
    f.tratContem = edNomeTratContem->text();
    f.documento = edDocPar->text();
    f.fone = ed_fone->text();
    f.codigoExterno = ed_codext->text();
    f.placa = ed_placa->text();
    // 0 means all, 1 active and 2 deactivated.
    f.situacao = rbAtivos->isChecked() ? 1 : rbDesativados->isChecked() ? 2 : 0;
    // Each ticked box adds its letter, in the order of this list: Fornecedor and Motorista give
    // "FO". User and customer have no letter and travel as separate flags below.
    const std::pair<QCheckBox*, QChar> tipos[] = {
        {ch_Produtor, 'M'}, {ch_Fornece, 'F'}, {ch_Transp, 'T'}, {ch_CliTransp, 'A'}, {ch_Repres, 'R'},
        {ch_IndiVen, 'I'},  {ch_Motor, 'O'},   {ch_TecPro, 'N'}, {ch_TecTer, 'X'},    {ch_Cartoes, 'C'}};
    for (const auto& [caixa, codigo] : tipos)
        if (caixa->isChecked())
            f.tipos += codigo;
    f.usuario = ch_Usuario->isChecked();
    f.cliente = ch_Cliente->isChecked();
    // The dates are read even while the customer box is unticked, so readers of the filter have to
    // look at f.cliente as well.
    f.inicial = DataDe(edInicial);
    f.final = DataDe(edFinal);
    f.prospeccao = ch_Prospect->isChecked();
    f.conjuge = ch_Conjuge->isChecked();
    f.contatos = ch_Contato->isChecked();
    for (int i = 0; i < 3; ++i) {
        f.categoriaMarcada[i] = ck_categ[i]->isChecked();
        // A ticked category without a chosen entry gives categoriaMarcada true with an invalid
        // QVariant.
        f.categoria[i] = cb_categ[i]->currentIndex() >= 0 ? cb_categ[i]->currentData() : QVariant();
    }
    return f;
}

// Freezes the controls into m_filtro and checks that copy. Later edits in the controls do not
// reach the query until this runs again. A failed check shows its message and returns false.
bool TfrmAchaPar::VerificaFiltros()
{
    m_filtro = Filtro();
    const TVerificacaoFiltro v = VerificaFiltrosParceiro(m_filtro, TextoSemCondicao);
    if (v.Ok())
        return true;
    MostraMensagem(v.mensagem, v.titulo, v.tipo);
    return false;
}

bool TfrmAchaPar::BuscaDemorada()
{
    // Filtro does not fill uneNome, and each VerificaFiltros replaces m_filtro, so the flag has to
    // be set again here before the copy is judged.
    m_filtro.uneNome = dm->UneNomeSobrenome();
    return BuscaDemoradaParceiro(m_filtro);
}

void TfrmAchaPar::MontaSql() { dm->MontaPesquisa(m_filtro); }

void TfrmAchaPar::ConfiguraColunas()
{
    // Each entry holds field name, width, title and a flag, separated by tabs. The first three are
    // the columns the constructor keeps fixed, so their order matters.
    Grade()->SetSelected({QStringLiteral("FILCLI\t3\tFilial\tT"), QStringLiteral("CODCLI\t6\tCódigo\tT"),
                          QStringLiteral("SIGNAT\t2\t \tT"), QStringLiteral("NOMCLI\t23\tNome/Razão Social\tT"),
                          QStringLiteral("ULTNOM\t23\tSobrenome/Nome Fantasia\tT"),
                          QStringLiteral("NOMTRA\t23\tNome de Tratamento\tT"), QStringLiteral("NUMDOC\t15\tCPF/CNPJ\tT"),
                          QStringLiteral("DATNAS\t18\tNascimento/Fundação\tT")});
    // SIGNAT as the status picture (50 active, 9 inactive), found by its name as the server
    // writes identifiers.
    Grade()->DefineColunaSituacao(AjustaNomeBanco(QStringLiteral("SIGNAT")));
    // The user's own order and widths, when the grid keeps a layout.
    if (Grade()->IniAttributes.Enabled)
        Grade()->LoadFromIniFile();
}

// ------------------------------------------------------------------ show and close

void TfrmAchaPar::FormShow()
{
    if (edNomeInicia->isEnabled())
        edNomeInicia->setFocus();
    // Set before CarregaIni, because the remembered groups are kept per user.
    Apelido = ApelidoUsuario;
    CarregaIni();
    pcFiltros->setCurrentWidget(tsGeral);
    // Reopened on each show so that changed category captions are picked up without restarting the
    // program.
    dm->qrCfg->Close();
    dm->qrCfg->Open();
    const QStringList legendas{QStringLiteral("CATEG1"), QStringLiteral("CATEG2"), QStringLiteral("CATEG3")};
    // Paired with the captions by index: the second combo takes CATEG2 and domain 25.
    const int dominios[] = {23, 25, 26};
    for (int i = 0; i < 3; ++i) {
        if (!dm->qrCfg->IsEmpty()) {
            const QString legenda = dm->qrCfg->FieldByName(legendas[i]).AsString().trimmed();
            if (!legenda.isEmpty())
                ck_categ[i]->setText(legenda);
        }
        // The entry chosen in an earlier call stays chosen.
        const QVariant escolhido = cb_categ[i]->currentIndex() >= 0 ? cb_categ[i]->currentData() : QVariant();
        // Refilling would lose the choice, so its data is read beforehand and searched for
        // afterwards. If the entry has gone, findData returns -1 and the combo shows nothing.
        PreencheComboDominio(cb_categ[i], dominios[i]);
        cb_categ[i]->setCurrentIndex(escolhido.isValid() ? cb_categ[i]->findData(escolhido) : -1);
    }
}

// Saves the remembered groups and closes only the configuration query. qrDin_Parceiro is left
// alone, because callers read the partner's names from it after the dialog.
void TfrmAchaPar::FormClose()
{
    SalvaIni();
    dm->qrCfg->Close();
}

bool TfrmAchaPar::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && (objeto == ed_fone || objeto == ed_codext)) {
        const QString texto = static_cast<QKeyEvent*>(evento)->text();
        // Backspace, Delete and other control keys carry no text or a control character, so they
        // count as not printable and editing keeps working.
        const bool imprimivel = texto.size() == 1 && texto[0].unicode() >= 0x20 && texto[0].unicode() != 0x7f;
        // A letter in the phone field beeps and is swallowed; a digit goes on to the base class.
        if (objeto == ed_fone && imprimivel && !texto[0].isDigit()) {
            QApplication::beep();
            return true;
        }
        if (objeto == ed_codext && texto == QLatin1String("'"))
            return true;
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}
