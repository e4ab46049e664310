/*
 * Builds the filter panel, buttons and installment grid of a payables window and drives them
 * between two states: searching, with the panel enabled, and working, with the grid and OK
 * enabled. A search reads the panel into TCriteriosParcelas, validates it, runs the derived
 * class's ExecutaPesquisa and enters the working state when rows come back. OK and Cancelar lead
 * back through ReiniciaTela, which closes the datasets. Itens() must already answer a dataset when
 * MontaTela runs, because LigaEventos connects to it. Buttons, keys and closing share the same
 * click methods, and closeEvent relies on the result of btOkClick to decide whether the window may
 * go.
 */
#include "ZVFBasePagar.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVFVisLctos.h"
#include "ZVUDataSet.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"
#include "zvcFiltroData.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int DominioFiliais = 31;
QString N(const char* t) { return QString::fromUtf8(t); }

QLineEdit* Edit(QWidget* pai, const char* nome, int tamanho, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    // A size of 0 sets no limit here, as for DBNOMPAR, which is read-only and shows a name.
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    e->setReadOnly(leitura);
    e->setProperty("Tag", leitura ? 0 : 1);
    return e;
}

QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(N(nome));
    c->setProperty("Tag", 1);
    return c;
}

QToolButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    return b;
}

void Digitos(QLineEdit* e, int n)
{
    // Blanks are accepted besides digits, and so is an empty field: n = 3 gives [0-9 ]{0,3}.
    // QLineEdit sends editingFinished only for acceptable input, so a pattern refusing blanks
    // could silence the padding handlers of LigaEventos.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,%1}").arg(n)), e));
}

// Trimmed and left-padded, or empty when nothing was typed.
QString Completa(const QString& texto, int tamanho)
{
    // A blank field must stay empty, because padding it could turn "nothing typed" into a code
    // made up of filler.
    return texto.trimmed().isEmpty() ? QString() : CompletaCodigoPagar(texto, tamanho);
}

// Typed letters shown in upper case.
void Maiusculas(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            // setText moves the cursor to the end, so the position is kept and restored for edits
            // in the middle of the text. It does not emit textEdited, so this handler does not
            // call itself.
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
}

// The key of the current row, to tell the selected row apart while cells are painted.
QString ChaveLinha(TZQuery* q)
{
    QString chave;
    // The separator keeps different keys apart: values "1" and "23" give "1|23|", while "12" and
    // "3" give "12|3|". Key fields the dataset does not have are skipped.
    for (const QString& campo : q->KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (TZField* f = q->FindField(campo))
            chave += f->AsString() + QLatin1Char('|');
    return chave;
}

} // namespace

QString FilialAtivaUsuario(const QString& filusu, const QString& codusu)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Assign({N("SELECT FILATV FROM ZV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU")});
    q.ParamByName(N("FILUSU")).SetAsString(filusu);
    q.ParamByName(N("CODUSU")).SetAsString(codusu);
    q.Open();
    // A missing user row and a blank FILATV both come out as an empty string, so the caller needs
    // a single test.
    const QString filatv = q.IsEmpty() ? QString() : q.FieldByName(N("FILATV")).AsString().trimmed();
    q.Close();
    return filatv;
}

// The controls are not built here: MontaTela calls virtual methods such as MontaGrade, and while
// this constructor runs those calls would not yet reach the derived class.
TfrmBasePagar::TfrmBasePagar(QWidget* pai, const QString& nome, const QString& titulo) : QWidget(pai)
{
    setObjectName(nome);
    setWindowTitle(titulo);
    setAttribute(Qt::WA_DeleteOnClose);
}

TfrmBasePagar::~TfrmBasePagar() = default;

// ------------------------------------------------------------------ layout

void TfrmBasePagar::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    // The order of the calls matters. MontaResultado creates grdItens, which MontaGrade and
    // PreparaGrade then configure, and LigaEventos comes last because it puts the key filter on
    // the child widgets that exist at that moment.
    esquerda->addWidget(MontaCriterios(), 1);
    esquerda->addWidget(MontaBotoes());
    raiz->addLayout(esquerda);
    raiz->addWidget(MontaResultado(), 1);
    MontaGrade();
    PreparaGrade();
    LigaEventos();
    resize(1200, 720);
}

QWidget* TfrmBasePagar::MontaCriterios()
{
    pnCriterios = new QGroupBox(N("Condições de Busca"), this);
    pnCriterios->setObjectName(N("pnCriterios"));
    auto* lc = new QVBoxLayout(pnCriterios);
    auto* gp = new QGroupBox(N("Parceiro:"), pnCriterios);
    auto* lp = new QGridLayout(gp);
    CheckBoxPar = new QCheckBox(N("Código"), gp);
    CheckBoxPar->setObjectName(N("CheckBoxPar"));
    edParFil = Combo(gp, "edParFil");
    ComboDlgPar = Edit(gp, "ComboDlgPar", 6);
    ComboDlgParBotao = Botao(gp, "ComboDlgParBotao", "...", "");
    DBNOMPAR = Edit(gp, "DBNOMPAR", 0, true);
    lp->addWidget(CheckBoxPar, 0, 0);
    lp->addWidget(edParFil, 0, 1);
    lp->addWidget(ComboDlgPar, 0, 2);
    lp->addWidget(ComboDlgParBotao, 0, 3);
    lp->addWidget(DBNOMPAR, 1, 0, 1, 4);
    lc->addWidget(gp);

    auto* gs = new QGroupBox(N("Situação:"), pnCriterios);
    auto* ls = new QVBoxLayout(gs);
    FiltroData = new TzvFiltroData(gs);
    FiltroData->setObjectName(N("FiltroData"));
    for (const TSituacaoPagar& s : Situacoes())
        FiltroData->AdicionaLinha(s.legenda, s.expressao);
    FiltroData->setMinimumHeight(110);
    ls->addWidget(FiltroData);
    lc->addWidget(gs);

    auto* gd = new QGroupBox(N("Documento:"), pnCriterios);
    auto* ld = new QGridLayout(gd);
    ckDocumento = new QCheckBox(gd);
    ckDocumento->setObjectName(N("ckDocumento"));
    edCODFIL = Combo(gd, "edCODFIL");
    edCODSER = Edit(gd, "edCODSER", 2);
    edSUBSER = Edit(gd, "edSUBSER", 3);
    Digitos(edSUBSER, 3);
    edNUMNOT = Edit(gd, "edNUMNOT", 9);
    Digitos(edNUMNOT, 9);
    edNUMPAR = Edit(gd, "edNUMPAR", 2);
    Digitos(edNUMPAR, 2);
    const char* rotulos[] = {"Filial", "Série", "Subsérie", "Nota", "Parcela"};
    // Labels and fields are matched by position, so both lists must keep the same order and
    // length. Column 0 belongs to the check box, hence i + 1.
    const QList<QWidget*> campos{edCODFIL, edCODSER, edSUBSER, edNUMNOT, edNUMPAR};
    ld->addWidget(ckDocumento, 1, 0);
    for (int i = 0; i < campos.size(); ++i) {
        ld->addWidget(new QLabel(N(rotulos[i]), gd), 0, i + 1);
        ld->addWidget(campos[i], 1, i + 1);
    }
    lc->addWidget(gd);

    auto* rodape = new QGridLayout;
    int linha = 0;
    // linha goes by reference so that the derived class can advance it past the rows it fills.
    // With one extra row it returns as 1 and "Ordenação" lands in row 1; the default leaves it at
    // 0.
    MontaCriteriosExtras(rodape, linha);
    DBComboOrd = Combo(pnCriterios, "DBComboOrd");
    DBComboOrd->addItems(Ordenacoes());
    DBComboOrd->setCurrentIndex(0);
    rodape->addWidget(new QLabel(N("Ordenação"), pnCriterios), linha, 0);
    rodape->addWidget(DBComboOrd, linha, 1);
    lc->addLayout(rodape);
    lc->addStretch(1);
    return pnCriterios;
}

QWidget* TfrmBasePagar::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    const auto botao = [w, l](const char* nome, const char* texto, const char* dica) {
        auto* b = new QPushButton(N(texto), w);
        b->setObjectName(N(nome));
        b->setToolTip(N(dica));
        b->setAutoDefault(false);
        l->addWidget(b);
        return b;
    };
    btPesquisar = botao("btPesquisar", "&Pesquisar", "Localiza contas conforme os dados informados. Via teclado use F4.");
    btCancelar = botao("btCancelar", "&Cancelar", "Cancela a pesquisa. Via teclado use Esc.");
    btOK = botao("btOK", "  &OK", "Inicia o(s) pagamento(s). Via teclado use F12");
    return w;
}

QWidget* TfrmBasePagar::MontaResultado()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* linha = new QHBoxLayout;
    grdItens = new TZGrade(w);
    grdItens->setObjectName(N("grdItens"));
    grdItens->AllowInsert = false;
    grdItens->AllowDelete = false;
    linha->addWidget(grdItens, 1);
    pnBarraItens = new QWidget(w);
    pnBarraItens->setObjectName(N("pnBarraItens"));
    auto* barra = new QVBoxLayout(pnBarraItens);
    barra->setContentsMargins(0, 0, 0, 0);
    btZoom = Botao(pnBarraItens, "btZoom", "Zoom", "Ativa exibição detalhada.");
    barra->addWidget(btZoom);
    MontaBarraExtras(barra);
    btFinanceiro = Botao(pnBarraItens, "btFinanceiro", "Financeiro", "Visualiza Lançamentos Financeiros");
    barra->addWidget(btFinanceiro);
    barra->addStretch(1);
    linha->addWidget(pnBarraItens);
    l->addLayout(linha, 1);
    pnZoom = new QWidget(w);
    pnZoom->setObjectName(N("pnZoom"));
    auto* lz = new QVBoxLayout(pnZoom);
    lz->setContentsMargins(0, 0, 0, 0);
    lvZoom = new QTreeWidget(pnZoom);
    lvZoom->setObjectName(N("lvZoom"));
    lvZoom->setHeaderLabels({N("Razão Social"), N("Nome Fantasia"), N("Compra"), N("Valor Líqüido")});
    lvZoom->setRootIsDecorated(false);
    lz->addWidget(lvZoom);
    // Starts hidden to agree with m_zoom, which is false until btZoomClick toggles both.
    pnZoom->hide();
    l->addWidget(pnZoom);
    MontaAbaixoGrade(l);
    return w;
}

// What every installment grid shows alike: the state picture, the fixed mark and state
// columns, the non-editable columns painted as buttons, the selected cell of the window.
void TfrmBasePagar::PreparaGrade()
{
    grdItens->DefineColunaFigura(N("FLGEST"), [](const QVariant& v) { return ImagemEstadoParcela(v.toString()); });
    grdItens->SetColunasFixas(2);
    grdItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        // The name is upper-cased before the lookup, so ColunasEditaveis must list its names in
        // upper case. A lower-case entry would be painted, and after a search locked, as not
        // editable.
        if (!ColunasEditaveis().contains(campo.toUpper()))
            a.fundo = palette().color(QPalette::Button);
        // Runs after the default background is set, so a window can replace the button colour of a
        // cell.
        CoresCelula(campo.toUpper(), a);
    };
}

void TfrmBasePagar::LigaEventos()
{
    // clicked is sent for user actions and not for setChecked, so code that changes the box must
    // call HabilitaCor itself to bring the dependent fields into line.
    connect(CheckBoxPar, &QCheckBox::clicked, this, [this](bool) {
        for (QWidget* w : QList<QWidget*>{edParFil, ComboDlgPar, ComboDlgParBotao})
            w->setEnabled(CheckBoxPar->isChecked() && CheckBoxPar->isEnabled());
        ColoreCamposObrigatorios(pnCriterios);
    });
    connect(ckDocumento, &QCheckBox::clicked, this, [this](bool) {
        for (QWidget* w : QList<QWidget*>{edCODFIL, edCODSER, edSUBSER, edNUMNOT, edNUMPAR})
            w->setEnabled(ckDocumento->isChecked() && ckDocumento->isEnabled());
        ColoreCamposObrigatorios(pnCriterios);
    });
    connect(ComboDlgPar, &QLineEdit::editingFinished, this, [this] {
        // setText clears the modified flag, so merely passing through a field filled by the
        // program does not start another supplier search.
        if (ComboDlgPar->isModified())
            BuscaParceiro(false);
    });
    connect(ComboDlgParBotao, &QToolButton::clicked, this, [this] { BuscaParceiro(true); });
    Maiusculas(edCODSER);
    const auto alinha = [this](QLineEdit* e, int n) {
        connect(e, &QLineEdit::editingFinished, this, [e, n] { e->setText(Completa(e->text(), n)); });
    };
    alinha(edSUBSER, 3);
    alinha(edNUMNOT, 9);
    alinha(edNUMPAR, 2);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });
    connect(btFinanceiro, &QToolButton::clicked, this, [this] {
        TZQuery* q = Itens();
        // With no open dataset or no row there is no CODFIL or SEQUEN to pass on, so the click
        // does nothing.
        if (q->Active() && !q->IsEmpty())
            TfrmVisualisaLctosFinanceiros::ExibeLancamentos(OrigemFinanceiro(), q->FieldByName(N("CODFIL")).AsString(),
                                                           q->FieldByName(N("SEQUEN")).AsString(), QString(), QString());
    });
    connect(Itens(), &TZQuery::CursorMovido, this, [this] {
        // The key is stored when the cursor moves because, while cells are painted, Itens()
        // answers for the row being drawn. CelulaSelecionada compares the two to find the current
        // row. An empty key means there is no current row.
        m_chaveAtual = Itens()->Active() && !Itens()->IsEmpty() ? ChaveLinha(Itens()) : QString();
        AtualizaZoom();
        LinhaMudou();
    });
    // Item views and their direct children, such as the viewport, get no filter, so they handle
    // their own keys first. Keys they leave unaccepted can still reach the window through
    // keyPressEvent.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
}

bool TfrmBasePagar::CelulaSelecionada(const QString& campo) const
{
    // Three things must hold: a current row exists, the grid's selected column is campo, and the
    // row being painted has the stored key. Without the last test the whole column would count as
    // selected.
    return !m_chaveAtual.isEmpty() && grdItens->CampoSelecionado().compare(campo, Qt::CaseInsensitive) == 0
           && ChaveLinha(Itens()) == m_chaveAtual;
}

// ------------------------------------------------------------------ panel

void TfrmBasePagar::HabilitaCor(bool habilita)
{
    // The panel is switched as a whole first, and the lines below then correct single controls.
    // Reversing the order could enable fields whose check box is off.
    HabilitaControles(pnCriterios, habilita);
    CheckBoxPar->setEnabled(habilita);
    ckDocumento->setEnabled(habilita);
    FiltroData->setEnabled(habilita);
    DBComboOrd->setEnabled(habilita);
    // The supplier fields need both conditions: with habilita true and the box unticked they stay
    // disabled. The document fields below follow the same rule.
    for (QWidget* w : QList<QWidget*>{edParFil, ComboDlgPar, ComboDlgParBotao})
        w->setEnabled(habilita && CheckBoxPar->isChecked());
    for (QWidget* w : QList<QWidget*>{edCODFIL, edCODSER, edSUBSER, edNUMNOT, edNUMPAR})
        w->setEnabled(habilita && ckDocumento->isChecked());
    DBNOMPAR->setEnabled(habilita);
    ColoreCamposObrigatorios(pnCriterios);
}

TCriteriosParcelas TfrmBasePagar::LeCriterios() const
{
    TCriteriosParcelas c;
    // The supplier keys are filled even when the box is off, so readers of the criteria must look
    // at this flag. condicoesData is left for btPesquisarClick, because building it can throw.
    c.parceiro = CheckBoxPar->isChecked();
    c.filPar = edParFil->currentData().toString();
    c.codPar = Completa(ComboDlgPar->text(), 6);
    c.documento = ckDocumento->isChecked();
    if (c.documento) {
        c.codfil = edCODFIL->currentData().toString();
        c.codser = edCODSER->text().trimmed();
        c.subser = Completa(edSUBSER->text(), 3);
        c.numnot = Completa(edNUMNOT->text(), 9);
        c.numpar = Completa(edNUMPAR->text(), 2);
    }
    // Is -1 when no ordering is selected, which btPesquisarClick refuses.
    c.ordenacao = DBComboOrd->currentIndex();
    return c;
}

void TfrmBasePagar::AtualizaNomeParceiro(const QString& filcli, const QString& codcli)
{
    QString nome;
    // A supplier that is not found clears the name, so the panel does not keep showing that of the
    // previous code.
    DBNOMPAR->setText(AbreParceiro(filcli, codcli, nome) ? nome : QString());
}

void TfrmBasePagar::BuscaParceiro(bool dialogo)
{
    // Leaving an empty code is no request to search. The dialog button does not depend on typed
    // text and goes on.
    if (!dialogo && ComboDlgPar->text().trimmed().isEmpty())
        return;
    QString fil = dialogo ? QString() : edParFil->currentData().toString();
    QString cod = dialogo ? QString() : CompletaCodigoPagar(ComboDlgPar->text(), 6);
    // fil and cod go in as the starting keys and are read back as the supplier found. When the
    // call answers false, the panel keeps what it had.
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    // A branch missing from the list gives -1 from findData, which leaves the combo without a
    // selection.
    edParFil->setCurrentIndex(edParFil->findData(fil));
    ComboDlgPar->setText(cod);
    ComboDlgPar->setModified(false);
    AtualizaNomeParceiro(fil, cod);
}

// ------------------------------------------------------------------ states

void TfrmBasePagar::MostraPrimeiraVez()
{
    // Set before the loading, so a further show event in the meantime does not fill the combos
    // twice.
    m_mostrado = true;
    for (QComboBox* c : {edParFil, edCODFIL}) {
        PreencheComboDominio(c, DominioFiliais);
        // The blank entry at index 0 means "no branch". The selections below rely on it: findData
        // gives -1 for an unknown branch and qMax turns that into 0, the blank entry.
        c->insertItem(0, QString(), QString());
    }
    edParFil->setCurrentIndex(qMax(0, edParFil->findData(FilialAtual)));
    // The branch the user works in, when the user row names one.
    QString filatv;
    try {
        filatv = FilialAtivaUsuario(FilialUsuario, CodigoUsuario);
    } catch (const Exception&) {
        // The active branch is just a starting value, so a failed read leaves it blank and the
        // window still opens.
        filatv.clear();
    }
    edCODFIL->setCurrentIndex(filatv.isEmpty() ? 0 : qMax(0, edCODFIL->findData(filatv)));
    ReiniciaTela();
    CheckBoxPar->setFocus();
}

void TfrmBasePagar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_mostrado) {
        MostraPrimeiraVez();
        return;
    }
    // Coming back to the window: the supplier's name as it is now.
    if (!edParFil->currentData().toString().isEmpty() && !ComboDlgPar->text().trimmed().isEmpty())
        AtualizaNomeParceiro(edParFil->currentData().toString(), CompletaCodigoPagar(ComboDlgPar->text(), 6));
}

void TfrmBasePagar::EstadoTrabalho(bool trabalho)
{
    // The panel and Pesquisar are enabled exactly when OK, Cancelar and the grid are not. Other
    // methods take an enabled btOK as the sign of the working state.
    HabilitaCor(!trabalho);
    btPesquisar->setEnabled(!trabalho);
    btOK->setEnabled(trabalho);
    btCancelar->setEnabled(trabalho);
    grdItens->setEnabled(trabalho);
    btZoom->setEnabled(trabalho);
    btFinanceiro->setEnabled(trabalho);
    // Comes last so that the derived class can adjust its buttons after the common ones are set.
    HabilitaTrabalho(trabalho);
}

void TfrmBasePagar::ReiniciaTela()
{
    // The zoom is closed while the datasets are still open, since btZoomClick makes the hidden
    // partner columns visible again through their fields. It toggles, so it may run only when the
    // zoom is on.
    if (m_zoom)
        btZoomClick();
    FechaDados();
    EstadoTrabalho(false);
    AtualizaRodapes();
}

// ------------------------------------------------------------------ search, cancel, OK

QString TfrmBasePagar::ValidaPesquisa(const TCriteriosParcelas& c) const
{
    // One narrowing condition is enough: a situation row or an active supplier filter.
    if (c.condicoesData.isEmpty() && !FiltroParceiroAtivo(c))
        return N("Escolha pelo menos uma situação!");
    return QString();
}

bool TfrmBasePagar::PerguntaPesquisaLonga(const TCriteriosParcelas& c) const { return !FiltroParceiroAtivo(c); }

QString TfrmBasePagar::TituloRecusaPesquisa(int& tipo) const
{
    tipo = 0;
    return N("Erro");
}

QString TfrmBasePagar::PerguntaFechamento() const
{
    return N("Foram alterados dados das parcelas Deseja gravar as alterações antes de sair da tela?");
}

QString TfrmBasePagar::TextoNadaEncontrado() const { return N("Nenhuma conta satisfaz a condição"); }

QString TfrmBasePagar::OrigemFinanceiro() const { return N("PAG"); }

void TfrmBasePagar::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // Taking the focus away makes the field being typed finish its edit, so padding and the
    // supplier lookup run before LeCriterios reads the panel.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    TCriteriosParcelas c = LeCriterios();
    try {
        FiltroData->MontaCondicoes(c.condicoesData);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    // The derived class's refusal comes first, with its own title and kind. The ordering is
    // checked only when there is none, and always uses "Erro" and kind 0.
    QString erro = ValidaPesquisa(c);
    int tipo = 0;
    QString titulo = N("Erro");
    if (!erro.isEmpty())
        titulo = TituloRecusaPesquisa(tipo);
    else if (c.ordenacao < 0)
        erro = N("Informe a ordenação!");
    if (!erro.isEmpty()) {
        MostraMensagem(erro, titulo, tipo);
        return;
    }
    if (PerguntaPesquisaLonga(c)
        && MostraMensagem(N("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"), N("Pesquisa pedido"), 3)
               != idYes)
        return;
    int linhas = 0;
    // The grid stays disabled on the failure and no-rows paths, which matches the search state.
    // EstadoTrabalho(true) enables it again once rows were found.
    grdItens->setEnabled(false);
    try {
        linhas = ExecutaPesquisa(c);
    } catch (const Exception& e) {
        // ExecutaPesquisa may have failed after opening some datasets, so they are closed before
        // the message is shown.
        FechaDados();
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    if (linhas == 0) {
        FechaDados();
        MostraMensagem(TextoNadaEncontrado(), N("Erro"), 0);
        return;
    }
    TZQuery* q = Itens();
    const QStringList editaveis = ColunasEditaveis();
    // Applied after each successful search, so a change in what ColunasEditaveis answers takes
    // effect with the next one.
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = !editaveis.contains(q->Fields(i).FieldName().toUpper());
    if (TZField* vlrcor = q->FindField(N("VLRCOR")))
        vlrcor->DisplayFormat = FormatoValorCorrigido();
    if (m_zoom)
        btZoomClick();
    // The state changes before AposPesquisa so the hook can override button states, and before
    // setFocus because a disabled grid cannot take the focus.
    EstadoTrabalho(true);
    AposPesquisa();
    AtualizaRodapes();
    grdItens->setFocus();
}

bool TfrmBasePagar::btCancelarClick()
{
    if (!btCancelar->isEnabled() || !ConfirmaCancelamento())
        return false;
    ReiniciaTela();
    return true;
}

bool TfrmBasePagar::btOkClick()
{
    if (!btOK->isEnabled())
        return false;
    // Gives the focused control the chance to finish its edit before Grava runs.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    // On failure the working state and its data stay as they are, and closeEvent uses the false
    // result to keep the window open.
    if (!Grava())
        return false;
    ReiniciaTela();
    return true;
}

void TfrmBasePagar::btZoomClick()
{
    m_zoom = !m_zoom;
    TZQuery* zoom = ItensZoom();
    // These four fields move between grid and panel: hidden as columns while lvZoom shows them,
    // visible again when it closes. Fields the dataset lacks are skipped.
    for (const char* c : {"NOMCLI", "ULTNOM", "DATCMP", "VLRLIQ"})
        if (TZField* f = zoom->FindField(N(c)))
            f->Visible = !m_zoom;
    grdItens->AtualizaColunas();
    // Another grid may show the same dataset, and its columns must be refreshed too, or it would
    // not follow the changed visibility.
    for (TZGrade* g : findChildren<TZGrade*>())
        if (g != grdItens && g->DataSet() == zoom)
            g->AtualizaColunas();
    pnZoom->setVisible(m_zoom);
    AtualizaDicaZoom();
    AtualizaZoom();
}

void TfrmBasePagar::DicaZoomSemPonto()
{
    m_dicaZoomSemPonto = true;
    AtualizaDicaZoom();
}

void TfrmBasePagar::AtualizaDicaZoom()
{
    QString dica = m_zoom ? N("Desativa exibição detalhada.") : N("Ativa exibição detalhada.");
    // Cuts the last character, so both hints must end with their full stop: "detalhada." becomes
    // "detalhada".
    if (m_dicaZoomSemPonto)
        dica.chop(1);
    btZoom->setToolTip(dica);
}

void TfrmBasePagar::AtualizaZoom()
{
    if (!m_zoom)
        return;
    // Cleared before the dataset is tested, so a closed or empty dataset leaves the panel blank
    // instead of showing the previous row.
    lvZoom->clear();
    TZQuery* q = ItensZoom();
    if (!q->Active() || q->IsEmpty())
        return;
    // The tree given as parent owns the item, and the next clear() deletes it.
    new QTreeWidgetItem(lvZoom, {q->FieldByName(N("NOMCLI")).AsString(), q->FieldByName(N("ULTNOM")).AsString(),
                                 q->FieldByName(N("DATCMP")).AsDateTime().toString(N("dd/MM/yyyy")),
                                 FormatFloat(N("#,##0.0000"), q->FieldByName(N("VLRLIQ")).AsCurrency().ParaReal())});
}

// ------------------------------------------------------------------ keys and closing

bool TfrmBasePagar::FormKeyDown(QKeyEvent* e)
{
    // A key that no control accepts climbs through the parent widgets and can arrive here more
    // than once, so an AoTeclar override must tolerate repeated calls for one key press.
    AoTeclar();
    switch (e->key()) {
    case Qt::Key_F4:
        // The key counts as handled even while the button is disabled, so F4 does not reach the
        // focused control, for example to open a combo box. F12 works alike.
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOkClick();
        return true;
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* f = focusWidget();
        // Lists and multi-line editors need Enter for themselves, so false hands the key back to
        // them.
        if (!f || qobject_cast<QAbstractItemView*>(f) || qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

bool TfrmBasePagar::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && o != this && FormKeyDown(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

void TfrmBasePagar::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TfrmBasePagar::closeEvent(QCloseEvent* e)
{
    TZQuery* q = Itens();
    // The question needs both unsaved changes and an enabled OK, because the Yes answer can only
    // save through btOkClick, which refuses while the button is disabled.
    if (q->Active() && q->UpdatesPending() && btOK->isEnabled()) {
        const int r = MostraMensagem(PerguntaFechamento(), N("Aviso"), 4);
        // The window stays open on Cancel, and also on Yes when saving fails, so the changes are
        // not lost. After a successful Yes, btOkClick has already reset the screen.
        if (r == idCancel || (r == idYes && !btOkClick())) {
            e->ignore();
            return;
        }
        if (r == idNo)
            ReiniciaTela();
    }
    // Runs even when ReiniciaTela has just closed the datasets, so FechaDados must accept being
    // called twice in a row.
    FechaDados();
    AoFechar();
    QWidget::closeEvent(e);
}
