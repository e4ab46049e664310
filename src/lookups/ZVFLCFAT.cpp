/*
 * Searches payable invoices and hands the chosen one back through a TAchaFat, which carries the
 * criteria in, the chosen row out, and the progress in Situacao. PesquisaFatura builds and opens
 * the query, decides from the rows whether a dialog is needed, and PreencheClasseTAchaFat copies
 * the result. While the dialog is open, btPesquisarClick rebuilds the same TAchaFat from the
 * controls and calls PesquisaFatura again; OK and Novo finish the choice. The query in dm, m_param
 * and m_origem are shared by these steps, so a caller's TAchaFat must stay alive as long as the
 * dialog can use it. Multiple choice and the period also pass through the invoice register and the
 * session dates.
 */
#include "ZVFLCFAT.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVUAchaFat.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaFat* frmAchaFat = nullptr;

// Creates the form on first use and returns the same one afterwards. The destructor clears the
// global pointer, so a call after destruction builds a new form instead of returning a dangling
// one.
TfrmAchaFat* CriaFrmAchaFat()
{
    if (!frmAchaFat)
        frmAchaFat = new TfrmAchaFat(nullptr, CriaDmAchaFat());
    return frmAchaFat;
}

// The parent passed to the lambda is ignored, because the form is a single shared instance created
// without a parent.
static TRegistraCriacaoInicial s_registro(300, "frmAchaFat", [](QObject*) -> QObject* { return CriaFrmAchaFat(); });

namespace {
// Returns a reference to the pointer, so that DefineRegistroFaturas writes the same slot
// RegistroFaturas reads. The register is not owned here and may be null; the users below test it
// first.
TRegistroFaturas*& Registro()
{
    static TRegistroFaturas* r = nullptr;
    return r;
}

QString Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }

// Selects the entry holding this code. A blank code, or one findData does not find (it returns
// -1), leaves the combo with nothing selected, which Codigo then reads as an empty string.
void EscolheCodigo(QComboBox* c, const QString& codigo)
{
    c->setCurrentIndex(codigo.trimmed().isEmpty() ? -1 : c->findData(codigo));
}

// Text made only of blanks counts as not given, which matters because codes are padded with
// blanks.
bool Dado(const QString& texto) { return !texto.trimmed().isEmpty(); }

void Aviso(const QString& texto) { MostraMensagem(texto, QStringLiteral("Aviso"), 1); }

// Kept in one place because the tick column is removed and added again as the use changes;
// FormShow and btPesquisarClick put back exactly this definition.
const QString ColunaMarcacao = QStringLiteral("VIRTUAL\t5\tSel.");
} // namespace

void DefineRegistroFaturas(TRegistroFaturas* registro) { Registro() = registro; }
TRegistroFaturas* RegistroFaturas() { return Registro(); }

TfrmAchaFat::TfrmAchaFat(QWidget* pai, TdmAchaFat* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaFat())
{
    setObjectName(QStringLiteral("frmAchaFat"));
    setWindowTitle(QStringLiteral("Pesquisa títulos a Pagar"));
    resize(900, 560);
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")};
    TextoVazio = QStringLiteral("Nenhuma Fatura satisfaz a condição");
    TextoNenhumaEscolha = QStringLiteral("Nenhuma Fatura foi selecionada");
    // The controls must exist before the query and columns are attached; MontaTela also runs
    // AjustaFornecedor once, when no search parameter has been given yet.
    MontaTela();
    Grade()->setObjectName(QStringLiteral("GridItens"));
    DefineConsulta(dm->dinFatura);
    m_colunas = QStringList{QStringLiteral("FLGEST\t2\t \tT"),
                            ColunaMarcacao,
                            QStringLiteral("NUMNOT\t8\tNº da Nota\tT"),
                            QStringLiteral("NOMCLI\t44\tFornecedor\tT"),
                            QStringLiteral("ULTNOM\t30\tNome Fantasia\tT"),
                            QStringLiteral("CODAVU\t20\tCódigo Avulso\tT"),
                            QStringLiteral("CODSER\t2\tSérie\tT"),
                            QStringLiteral("DATCMP\t10\tCompra\tT"),
                            QStringLiteral("DATOPE\t10\tEntrada\tT"),
                            QStringLiteral("DATVEN\t10\t1o Vencimento\tT"),
                            QStringLiteral("DATPGT\t10\tPagamento\tT"),
                            QStringLiteral("VLRLIQ\t10\tValor Líquido\tT"),
                            QStringLiteral("OBSFAT\t50\tObservação\nFatura\tT")};
    AplicaColunas();
}

TfrmAchaFat::~TfrmAchaFat()
{
    // Only the shared instance clears the global pointer; a form built separately must leave it
    // alone.
    if (frmAchaFat == this)
        frmAchaFat = nullptr;
}

// ------------------------------------------------------------------ screen

void TfrmAchaFat::MontaTela()
{
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    pnFiltrosFatura = new QWidget(pnFiltros);
    pnFiltrosFatura->setObjectName(QStringLiteral("pnFiltrosFatura"));
    auto* lf = new QVBoxLayout(pnFiltrosFatura);
    lf->setContentsMargins(0, 0, 0, 0);

    auto* gCli = new QGroupBox(QStringLiteral("Cliente"), pnFiltrosFatura);
    auto* lc = new QGridLayout(gCli);
    CheckBoxFor = new QCheckBox(QStringLiteral("Código"), gCli);
    CheckBoxFor->setObjectName(QStringLiteral("CheckBoxFor"));
    edFilFor = new QComboBox(gCli);
    edFilFor->setObjectName(QStringLiteral("edFilFor"));
    ComboDlgFor = new QLineEdit(gCli);
    ComboDlgFor->setObjectName(QStringLiteral("ComboDlgFor"));
    ComboDlgFor->setMaxLength(6);
    btBuscaFor = new QToolButton(gCli);
    btBuscaFor->setObjectName(QStringLiteral("btBuscaFor"));
    btBuscaFor->setText(QStringLiteral("..."));
    DBNOMFOR = new QLineEdit(gCli);
    DBNOMFOR->setObjectName(QStringLiteral("DBNOMFOR"));
    DBNOMFOR->setReadOnly(true);
    DBNOMFOR->setFocusPolicy(Qt::NoFocus);
    lc->addWidget(CheckBoxFor, 0, 0, 1, 3);
    lc->addWidget(edFilFor, 1, 0);
    lc->addWidget(ComboDlgFor, 1, 1);
    lc->addWidget(btBuscaFor, 1, 2);
    lc->addWidget(DBNOMFOR, 2, 0, 1, 3);
    lf->addWidget(gCli);

    auto* gSit = new QGroupBox(QStringLiteral("Situação:"), pnFiltrosFatura);
    auto* ls = new QVBoxLayout(gSit);
    // Builds a named check box without placing it in a layout, since the situation boxes and the
    // period boxes are laid out differently.
    auto caixa = [](QWidget* pai, const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, pai);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    CheckBoxEnt = caixa(gSit, "CheckBoxEnt", QStringLiteral("Quitada"));
    CheckBoxAbe = caixa(gSit, "CheckBoxAbe", QStringLiteral("Em aberto"));
    CheckBoxAbe->setChecked(true);
    CheckBoxCan = caixa(gSit, "CheckBoxCan", QStringLiteral("Cancelada"));
    for (QCheckBox* c : {CheckBoxEnt, CheckBoxAbe, CheckBoxCan})
        ls->addWidget(c);
    lf->addWidget(gSit);

    // Builds one period group. The pointers are taken by reference so that the members themselves
    // receive the new controls, and each group is appended to the panel at the moment of the call,
    // so the call order is the screen order.
    auto periodo = [&](const QString& titulo, QCheckBox*& caixaPeriodo, const char* nomeCaixa, const QString& textoCaixa,
                       QDateEdit*& inicial, const char* nomeIni, QDateEdit*& final, const char* nomeFim) {
        auto* g = new QGroupBox(titulo, pnFiltrosFatura);
        auto* l = new QGridLayout(g);
        caixaPeriodo = caixa(g, nomeCaixa, textoCaixa);
        inicial = CriaData(g, QString::fromLatin1(nomeIni));
        final = CriaData(g, QString::fromLatin1(nomeFim));
        l->addWidget(caixaPeriodo, 0, 0, 1, 2);
        l->addWidget(inicial, 1, 0);
        l->addWidget(final, 1, 1);
        lf->addWidget(g);
    };
    periodo(QStringLiteral("Período da Compra"), chkCompra, "chkCompra", QStringLiteral("Compra entre data"), edInicial,
            "edInicial", edFinal, "edFinal");
    periodo(QStringLiteral("Período de Vencimento"), chkVencimento, "chkVencimento", QStringLiteral("Vencimento entre data"),
            edIniVEN, "edIniVEN", edFinVEN, "edFinVEN");
    auto* gAvu = new QGroupBox(QStringLiteral("Código Avulso"), pnFiltrosFatura);
    auto* la = new QVBoxLayout(gAvu);
    EdCodAvu = new QLineEdit(gAvu);
    EdCodAvu->setObjectName(QStringLiteral("EdCodAvu"));
    la->addWidget(EdCodAvu);
    lf->addWidget(gAvu);
    periodo(QStringLiteral("Período de Pagamento"), ck_Pagamento, "ck_Pagamento", QStringLiteral("Pagamento entre data"),
            dt_PagamentoInicial, "dt_PagamentoInicial", dt_PagamentoFinal, "dt_PagamentoFinal");
    lf->addStretch();
    lp->addWidget(pnFiltrosFatura);

    lbAviso = new QLabel(QStringLiteral("Tratamento de faturas canceladas, selecione a operação desejada !"), pnFiltros);
    lbAviso->setObjectName(QStringLiteral("lbAviso"));
    lbAviso->setWordWrap(true);
    QPalette p = lbAviso->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    lbAviso->setPalette(p);
    // The notice starts hidden; MostraPainel shows either it or the filters, never both.
    lbAviso->setVisible(false);
    lp->addWidget(lbAviso);

    connect(CheckBoxFor, &QCheckBox::toggled, this, [this] { AjustaFornecedor(); });
    connect(ComboDlgFor, &QLineEdit::editingFinished, this, [this] { SaiCodigoFornecedor(); });
    connect(btBuscaFor, &QToolButton::clicked, this, [this] { BuscaFornecedor(); });
    AjustaFornecedor();

    btNovo = new QToolButton(this);
    btNovo->setObjectName(QStringLiteral("btNovo"));
    btNovo->setText(QStringLiteral("&Novo"));
    btNovo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btNovo->setAutoRaise(true);
    btNovo->setEnabled(false);
    BarraBotoes->insertWidget(0, btNovo);
    connect(btNovo, &QToolButton::clicked, this, [this] { btNovoClick(); });
}

// Enables the supplier fields from the tick and the locks in Bloqueios: bit 1 locks the branch,
// bit 2 the code and its search button. With Bloqueios = 3 everything stays disabled even when the
// box is ticked; with no parameter there are no locks. It has to run again after m_param or its
// locks change, as FormShow does.
void TfrmAchaFat::AjustaFornecedor()
{
    const bool marcada = CheckBoxFor->isChecked();
    const uint8_t travas = m_param ? m_param->Bloqueios : 0;
    edFilFor->setEnabled(marcada && !(travas & 1));
    ComboDlgFor->setEnabled(marcada && !(travas & 2));
    btBuscaFor->setEnabled(marcada && !(travas & 2));
    for (QWidget* w : std::initializer_list<QWidget*>{edFilFor, ComboDlgFor}) {
        w->setProperty("Tag", 1);
        w->setProperty("HelpContext", 1);
    }
    ColoreCamposObrigatorios(pnFiltrosFatura);
}

// Switches between normal searching and the cancelled-invoice notice. With the notice up,
// Pesquisar disappears as well, so the listed rows can only be accepted, sent to Novo or
// abandoned.
void TfrmAchaFat::MostraPainel(bool mostra)
{
    pnFiltrosFatura->setVisible(mostra);
    lbAviso->setVisible(!mostra);
    btPesquisar->setVisible(mostra);
}

// Applies m_colunas to the grid and sets the state picture again. States other than Q and D, a
// blank one included, get picture 24.
void TfrmAchaFat::AplicaColunas()
{
    Grade()->SetSelected(m_colunas);
    Grade()->DefineColunaFigura(QStringLiteral("FLGEST"), [](const QVariant& v) {
        const QString s = v.toString();
        return s == QLatin1String("Q") ? 50 : s == QLatin1String("D") ? 9 : 24;
    });
}

// Unlike DefineMultiplaSelecao alone, this also records the mode in the register, where
// PesquisaFatura and FormShow read it for the next use.
void TfrmAchaFat::DefineMultiplaSelecaoFatura(bool multipla)
{
    DefineMultiplaSelecao(multipla);
    if (TRegistroFaturas* r = RegistroFaturas())
        r->IncluindoDocumentos = multipla;
}

// ------------------------------------------------------------------ partner

void TfrmAchaFat::SaiCodigoFornecedor()
{
    if (!Dado(ComboDlgFor->text()) || !ComboDlgFor->isEnabled())
        return;
    QString filial = Codigo(edFilFor);
    // Codes are compared at their full width of 6, so "123" becomes three blanks followed by
    // "123".
    QString codigo = PreencheEsquerda(ComboDlgFor->text().trimmed(), QLatin1Char(' '), 6);
    ComboDlgFor->setText(codigo);
    if (!CriaFrmAchaPar()->LocalizaParceiro(filial, codigo))
        return;
    EscolheCodigo(edFilFor, filial);
    ComboDlgFor->setText(codigo);
    QString nome, fantasia;
    dm->LocalizaParceiro(2, filial, codigo, nome, fantasia);
    DBNOMFOR->setText(nome);
    // The parameter receives the confirmed supplier before the search, because btPesquisarClick
    // takes a locked supplier from it rather than from the controls.
    if (m_param) {
        m_param->FilFor = filial;
        m_param->CodFor = codigo;
    }
    btPesquisarClick();
}

// The "..." button starts from an empty key and only fills the fields; unlike leaving the code
// field, it does not start the invoice search.
void TfrmAchaFat::BuscaFornecedor()
{
    QString filial, codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(filial, codigo))
        return;
    EscolheCodigo(edFilFor, filial);
    ComboDlgFor->setText(codigo);
    QString nome, fantasia;
    dm->LocalizaParceiro(2, filial, codigo, nome, fantasia);
    DBNOMFOR->setText(nome);
}

// ------------------------------------------------------------------ search

TFiltroFatura TfrmAchaFat::FiltroDialogo() const
{
    TFiltroFatura f;
    f.compra = chkCompra->isChecked();
    f.vencimento = chkVencimento->isChecked();
    f.venIni = DataDe(edIniVEN);
    f.venFim = DataDe(edFinVEN);
    f.pagamento = ck_Pagamento->isChecked();
    f.pagIni = DataDe(dt_PagamentoInicial);
    f.pagFim = DataDe(dt_PagamentoFinal);
    f.codAvu = EdCodAvu->text();
    return f;
}

// Runs the search described by p and leaves the outcome in Situacao: 2 nothing found, 3 one row
// already copied into p, 4 a choice is pending, 6 unknown partner. Entering with 0 asks for the
// dialog even for a single row. With another value, one live row returns true silently, while
// three rows, or a cancelled first row, open the dialog. When a dialog was opened here, the result
// tells whether it was accepted.
bool TfrmAchaFat::PesquisaFatura(TAchaFat* p)
{
    m_param = p;
    if (!p)
        return false;
    // Must be read before the next line overwrites Situacao, which is both the request on entry
    // and the answer on return.
    bool mostrar = p->Situacao == 0;
    p->Situacao = 1;
    AjustaCriteriosFatura(*p);
    // A new context leaves the old result behind; the one searched now is the one shown.
    if (!isVisible() && p->Origem != m_origem) {
        dm->dinFatura->Close();
        m_origem = p->Origem;
    }
    // Several purchases for an invoice while the register includes documents.
    if (!isVisible()) {
        TRegistroFaturas* r = RegistroFaturas();
        DefineMultiplaSelecao(r && p->Origem == QLatin1String("COM") && r->IncluindoDocumentos);
    }
    TZQuery* q = dm->dinFatura;
    q->Close();
    bool montada = true;
    // A known sequence goes straight to one invoice and ignores the dialog filters. If that
    // statement cannot be built, the query stays closed and the case is handled below as nothing
    // found.
    if (Dado(p->Sequen)) {
        TSqlAdd sql(q);
        montada = MontaSqlFaturaDireta(sql, *p);
    } else {
        // Only a call from outside the dialog checks the partner here. An unknown one ends with
        // Situacao 6 and no dialog, even if the caller asked for one; the names found are kept for
        // FormShow to display.
        if (!isVisible() && Dado(p->FilFor) && Dado(p->CodFor) && p->TipoParceiro <= 4) {
            QString nome, fantasia;
            if (!dm->LocalizaParceiro(p->TipoParceiro, p->FilFor, p->CodFor, nome, fantasia)) {
                p->Situacao = 6;
                p->NomCli.clear();
                p->UltNom.clear();
                return false;
            }
            p->NomCli = nome;
            p->UltNom = fantasia;
        }
        TSqlAdd sql(q);
        MontaSqlFaturas(sql, *p, FiltroDialogo());
    }
    if (montada) {
        q->Open();
        if (TZField* f = q->FindField(QStringLiteral("VLRLIQ")))
            ConfiguraCampoNumerico(f, 12, 2, false, 2);
        // ReadOnly is reset on every search because a cancelled first row in an earlier result may
        // have set it.
        if (TZField* f = q->FindField(CampoMarcacao)) {
            f->Visible = MultiplaSelecao();
            f->ReadOnly = false;
        }
        AplicaColunas();
        Grade()->AtualizaColunas();
        // An empty result is not kept: a later show must not take it for a result.
        if (q->IsEmpty())
            q->Close();
    }
    // Covers both a statement that was not built and an empty result, since each leaves the query
    // closed. The filters come back so the user can change them, and the dialog opens only if it
    // was requested and is not already showing.
    if (!q->Active()) {
        p->Situacao = 2;
        Grade()->setEnabled(false);
        MostraPainel(true);
        AtualizaNovo();
        if (!isVisible() && mostrar) {
            m_ok = false;
            return ExibeDialogo() == QDialog::Accepted;
        }
        return false;
    }
    q->First();
    // Only the first row decides whether the whole result is treated as cancelled.
    const bool cancelada = q->FieldByName(QStringLiteral("FLGEST")).AsString() == QLatin1String("D");
    // A cancelled first row: the ticks stay as they are.
    if (cancelada) {
        if (TZField* f = q->FindField(CampoMarcacao))
            f->ReadOnly = true;
    }
    p->Situacao = 3;
    if (q->RecordCount() > 1) {
        p->Situacao = 4;
        mostrar = true;
    }
    // A cancelled invoice is never accepted silently, even as the only row: the user must choose
    // between picking it and Novo.
    if (cancelada) {
        p->Situacao = 4;
        mostrar = true;
        MostraPainel(false);
    } else {
        MostraPainel(true);
    }
    // Moves the session's start date to the purchase day of the first row, even in a silent
    // search. FormShow then uses it for the due and payment periods, and for the purchase period
    // when p has no start date.
    DataInicialPeriodo = QDateTime(q->FieldByName(QStringLiteral("DATCMP")).AsDateTime().date(), QTime(0, 0));
    Grade()->setEnabled(true);
    if (Grade()->model() && Grade()->model()->rowCount() > 0)
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
    GradeAlterada();
    // A single live row is copied at once, so a silent caller finds its data ready. With Situacao
    // 4 the copy waits for OK or Novo.
    if (p->Situacao == 3)
        PreencheClasseTAchaFat();
    // Already inside the dialog, the method must not open it a second time; btPesquisarClick only
    // needs the true below.
    if (!isVisible() && mostrar) {
        m_ok = false;
        return ExibeDialogo() == QDialog::Accepted;
    }
    return true;
}

// Opens the dialog without searching, with the session period as the starting dates. A null p
// still opens it, and FormShow then warns and closes.
void TfrmAchaFat::AbrePesquisa(TAchaFat* p)
{
    m_param = p;
    if (p) {
        p->DataInicial = DataInicialPeriodo.date();
        p->DataFinal = DataFinalPeriodo.date();
        p->Situacao = 2;
    }
    MostraPainel(true);
    if (!isVisible()) {
        m_ok = false;
        ExibeDialogo();
    }
}

// Validates the controls, rebuilds the parameter from them and searches again. Each refusal comes
// before p is cleared, so the previous criteria survive a rejected attempt.
void TfrmAchaFat::btPesquisarClick()
{
    TAchaFat* p = m_param;
    if (!p)
        return;
    if (!CheckBoxEnt->isChecked() && !CheckBoxAbe->isChecked() && !CheckBoxCan->isChecked()) {
        Aviso(QStringLiteral("Selecione uma situação no mínimo."));
        return;
    }
    const struct {
        QDateEdit *inicial, *final;
        const char* texto;
    } periodos[] = {
        {edInicial, edFinal, "Data inicial em Compra não pode ser maior que a data final"},
        {edIniVEN, edFinVEN, "Data inicial em Vencimento não pode ser maior que a data final"},
        {dt_PagamentoInicial, dt_PagamentoFinal, "Data inicial em Pagamento não pode ser maior que a data final."},
    };
    // Checks all three periods, including those whose box is not ticked. Equal dates pass, and a
    // period with either end blank is not compared.
    for (const auto& per : periodos) {
        const QDate i = DataDe(per.inicial), f = DataDe(per.final);
        if (i.isValid() && f.isValid() && f < i) {
            Aviso(QString::fromUtf8(per.texto));
            return;
        }
    }
    if (CheckBoxFor->isChecked()) {
        if (!Dado(Codigo(edFilFor))) {
            Aviso(QStringLiteral("Selecione a filial dos fornecedores"));
            return;
        }
        // The question appears only when the code is blank, because the search then covers every
        // supplier of the branch.
        if (!Dado(ComboDlgFor->text())
            && MostraMensagem(QStringLiteral("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"),
                              QStringLiteral("Pesquisa Fatura"), 3)
                   != idYes)
            return;
    }
    // The criteria are made again from the dialog.
    const bool trava = p->Bloqueios & 1;
    const QString filFor = p->FilFor, codFor = p->CodFor;
    const bool qualquer = p->QualquerTipo;
    const QString extra = p->FiltroExtra;
    p->Limpa();
    if (trava) {
        CheckBoxFor->setEnabled(false);
        p->FilFor = filFor;
        p->CodFor = codFor;
        p->Bloqueios = 3;
    } else {
        CheckBoxFor->setEnabled(true);
    }
    p->CodFil = FilialAtual;
    const QDate inicial = DataDe(edInicial), final = DataDe(edFinal);
    // A blank date goes in as a null QVariant rather than an invalid date, so that end of the
    // period reads as not given.
    p->DataInicial = inicial.isValid() ? QVariant(inicial) : QVariant();
    p->DataFinal = final.isValid() ? QVariant(final) : QVariant();
    if (CheckBoxFor->isChecked()) {
        p->FilFor = Codigo(edFilFor);
        p->CodFor = ComboDlgFor->text();
    }
    // One bit per situation: 1 open, 2 cancelled, 4 paid. Open and paid ticked together give 5;
    // FormShow reads the same bits back into the boxes.
    p->Estados = (CheckBoxAbe->isChecked() ? 1 : 0) | (CheckBoxCan->isChecked() ? 2 : 0) | (CheckBoxEnt->isChecked() ? 4 : 0);
    p->QualquerTipo = qualquer;
    if (Dado(extra))
        p->FiltroExtra = extra;
    if (PesquisaFatura(p)) {
        Grade()->setEnabled(true);
        Grade()->setFocus();
        // m_origem still holds the use the dialog was opened for, since PesquisaFatura does not
        // change it while the dialog is visible. The parameter gets it back after being rebuilt.
        p->Origem = m_origem;
        // Removing before adding keeps the tick column from appearing twice after repeated
        // searches; only the "COM" use gets it back.
        RemoveColunaGrade(m_colunas, QStringLiteral("VIRTUAL"));
        if (m_origem == QLatin1String("COM"))
            AdicionaColunaGrade(m_colunas, QStringLiteral("VIRTUAL"), ColunaMarcacao, 0);
        AplicaColunas();
        Grade()->AtualizaColunas();
    } else {
        Aviso(TextoVazio);
    }
}

void TfrmAchaFat::LinhaAlterada() { AtualizaNovo(); }

bool TfrmAchaFat::TemResultado() const
{
    const TZQuery* q = dm->dinFatura;
    return q->Active() && !q->IsEmpty();
}

// Novo is available only while the current row is cancelled (FLGEST "D"), so it is recalculated
// whenever the row changes. TemResultado comes first so that no field is read from a closed or
// empty query.
void TfrmAchaFat::AtualizaNovo()
{
    btNovo->setEnabled(TemResultado()
                       && dm->dinFatura->FieldByName(QStringLiteral("FLGEST")).AsString() == QLatin1String("D"));
}

// Copies the choice out of the query. In multiple choice with a purchase list, the ticked rows go
// to that list and the single-invoice fields of p stay untouched; otherwise the current row fills
// p. Without a parameter or rows it does nothing.
void TfrmAchaFat::PreencheClasseTAchaFat()
{
    TAchaFat* p = m_param;
    TZQuery* q = dm->dinFatura;
    if (!p || !q->Active() || q->IsEmpty())
        return;
    TRegistroFaturas* r = RegistroFaturas();
    auto texto = [q](const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); };
    // The series is returned in capitals and padded to two characters, so "a" becomes "A" and a
    // blank.
    auto serie = [&texto] { return PreencheDireita(texto("CODSER").toUpper(), QLatin1Char(' '), 2); };
    if (MultiplaSelecao() && r && r->qrListaCompras) {
        TZQuery* lista = r->qrListaCompras;
        lista->Close();
        lista->Open();
        q->CheckBrowseMode();
        // The loop below moves the query to its end, so the current row is remembered and restored
        // for the grid.
        const int atual = q->RecNo();
        // A lone row is taken even without a tick; with two or more, only rows marked "T" are.
        const bool todas = q->RecordCount() == 1;
        for (q->First(); !q->Eof(); q->Next()) {
            if (!todas && texto("VIRTUAL") != QLatin1String("T"))
                continue;
            lista->Append();
            for (const char* campo : {"CODFIL", "SEQUEN", "FILFOR", "CODFOR", "SUBSER", "NUMNOT", "TIPNOT", "FLGEST"})
                lista->FieldByName(QString::fromLatin1(campo)).SetAsString(texto(campo));
            lista->FieldByName(QStringLiteral("CODSER")).SetAsString(serie());
            lista->Post();
        }
        q->SetRecNo(atual);
    } else {
        p->Sequen = texto("SEQUEN");
        p->CodFil = texto("CODFIL");
        p->FilFor = texto("FILFOR");
        p->CodFor = texto("CODFOR");
        p->CodSer = serie();
        p->SubSer = texto("SUBSER");
        p->NumNot = texto("NUMNOT");
        p->SeqCan = texto("SEQCAN");
        p->SeqFat = texto("SEQFAT");
        // Both ends of the period become the purchase day, so p afterwards describes that single
        // day instead of the range searched.
        const QDate compra = q->FieldByName(QStringLiteral("DATCMP")).AsDateTime().date();
        p->DataInicial = compra;
        p->DataFinal = compra;
        p->TipNot = texto("TIPNOT");
        p->CodAvu = texto("CODAVU");
        const QString estado = texto("FLGEST");
        // Turns the row's state into the same bits as the filter: A gives 1, Q gives 4, D gives 2,
        // and another state gives 0.
        p->Estados = estado == QLatin1String("A") ? 1 : estado == QLatin1String("Q") ? 4 : estado == QLatin1String("D") ? 2 : 0;
    }
    // Marks a pending choice as made. Only 4 is changed, so the 7 set by btNovoClick survives.
    if (p->Situacao == 4)
        p->Situacao = 3;
}

// Situacao 1 and 2 mean that no search has produced rows, so OK warns and the dialog stays open.
void TfrmAchaFat::btOKClick()
{
    if (!m_param || m_param->Situacao == 1 || m_param->Situacao == 2 || !TemResultado()) {
        Aviso(TextoNenhumaEscolha);
        return;
    }
    PreencheClasseTAchaFat();
    m_ok = true;
    accept();
}

void TfrmAchaFat::btNovoClick()
{
    if (!m_param || !TemResultado())
        return;
    // Set before the copy: 7 tells the caller that the user asked for a new one based on this
    // cancelled invoice, whose data is still filled in.
    m_param->Situacao = 7;
    PreencheClasseTAchaFat();
    m_ok = true;
    accept();
}

// ------------------------------------------------------------------ show, close and keys

void TfrmAchaFat::FormShow()
{
    TfrmAchaBase::FormShow();
    m_ok = false;
    TAchaFat* p = m_param;
    if (!p) {
        MostraMensagem(QStringLiteral("TAchaFat.Param esta NIL, busca não poderá ser efetuada !!!"), TituloSistema, 2);
        // The rejection is queued rather than called directly, so it runs once the show handling
        // has returned to the event loop.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    // Rows found for another use must not be offered here; a result of the same origin stays
    // available.
    if (p->Origem != m_origem)
        dm->dinFatura->Close();
    m_origem = p->Origem;
    // Several purchases are chosen only for an invoice, while the register exists; in any
    // other use (a silent search may have left it on) the search chooses one.
    TRegistroFaturas* r = RegistroFaturas();
    const bool compras = m_origem == QLatin1String("COM");
    if (r) {
        RemoveColunaGrade(m_colunas, QStringLiteral("VIRTUAL"));
        if (compras)
            AdicionaColunaGrade(m_colunas, QStringLiteral("VIRTUAL"), ColunaMarcacao, 0);
    }
    if (r && compras)
        DefineMultiplaSelecaoFatura(r->IncluindoDocumentos);
    else
        DefineMultiplaSelecao(false);
    if (TZField* f = dm->dinFatura->FindField(CampoMarcacao))
        f->Visible = MultiplaSelecao();
    AplicaColunas();
    Grade()->AtualizaColunas();

    // The selection is saved around the reload of the combo and then restored by code. A branch
    // given in the parameter takes precedence over it.
    const QString filial = Codigo(edFilFor);
    PreencheComboDominio(edFilFor, 31);
    EscolheCodigo(edFilFor, filial);
    if (Dado(p->FilFor))
        EscolheCodigo(edFilFor, p->FilFor);
    if (Dado(p->CodFor))
        ComboDlgFor->setText(p->CodFor);
    // With a complete supplier, ticking the box also fires AjustaFornecedor through its toggled
    // signal.
    if (Dado(p->FilFor) && Dado(p->CodFor)) {
        DBNOMFOR->setText(p->NomCli);
        CheckBoxFor->setChecked(true);
    }
    // A null or invalid date in the parameter falls back to the session date.
    auto data = [](const QVariant& v, const QDateTime& sessao) {
        return v.isNull() || !v.toDate().isValid() ? sessao.date() : v.toDate();
    };
    DefineDataDe(edInicial, data(p->DataInicial, DataInicialPeriodo));
    DefineDataDe(edFinal, data(p->DataFinal, DataFinalPeriodo));
    DefineDataDe(edIniVEN, DataInicialPeriodo.date());
    DefineDataDe(edFinVEN, DataFinalPeriodo.date());
    DefineDataDe(dt_PagamentoInicial, DataInicialPeriodo.date());
    DefineDataDe(dt_PagamentoFinal, DataFinalPeriodo.date());
    if (p->Situacao == 4) {
        Grade()->setEnabled(true);
        Grade()->setFocus();
    } else if (pnFiltrosFatura->isVisible()) {
        CheckBoxFor->setFocus();
    }
    CheckBoxFor->setEnabled(!(p->Bloqueios & 1));
    AjustaFornecedor();
    // Bit 4 of Bloqueios fixes the three situations: the boxes still show Estados but cannot be
    // changed.
    for (QCheckBox* c : {CheckBoxEnt, CheckBoxAbe, CheckBoxCan})
        c->setEnabled(!(p->Bloqueios & 4));
    CheckBoxAbe->setChecked(p->Estados & 1);
    CheckBoxCan->setChecked(p->Estados & 2);
    CheckBoxEnt->setChecked(p->Estados & 4);
    // AbrePesquisa sets Situacao to 2 even if an earlier result of the same use is still open.
    // Changing it to 4 lets btOKClick accept one of those rows.
    if (TemResultado())
        p->Situacao = 4;
    AtualizaNovo();
}

// Carries the purchase period back to the session for later searches, whether the dialog was
// accepted or not; blank dates leave the session as it was, and the due and payment periods are
// not kept. Multiple choice is turned off in the register too, so it has to be requested again.
void TfrmAchaFat::FormClose()
{
    CheckBoxFor->setEnabled(true);
    const QDate inicial = DataDe(edInicial), final = DataDe(edFinal);
    if (inicial.isValid())
        DataInicialPeriodo = QDateTime(inicial, QTime(0, 0));
    if (final.isValid())
        DataFinalPeriodo = QDateTime(final, QTime(0, 0));
    DefineMultiplaSelecaoFatura(false);
    TfrmAchaBase::FormClose();
}

// Gives Enter its own meaning outside the grid: it tries OK first and, if the dialog was not
// accepted, moves to the next field. Other keys, and Enter inside the grid, follow the base
// dialog.
bool TfrmAchaFat::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            bool naGrade = false;
            // The key may arrive at a child of the grid, such as its viewport, so the whole parent
            // chain is checked.
            for (QObject* o = objeto; o && !naGrade; o = o->parent())
                naGrade = o == Grade();
            if (!naGrade) {
                // In the supplier branch and code fields Enter only moves on, because the code
                // must be confirmed first. The focus leaving ComboDlgFor is what triggers
                // SaiCodigoFornecedor, since the key itself is swallowed below.
                if (btOK->isEnabled() && objeto != edFilFor && objeto != ComboDlgFor
                    && !(edFilFor->isAncestorOf(qobject_cast<QWidget*>(objeto))))
                    btOKClick();
                // m_ok is true once btOKClick has accepted, when moving the focus would make no
                // sense. Date fields keep the focus; the parent is tested as well because the line
                // edit inside a QDateEdit may receive the key.
                if (!m_ok && !qobject_cast<QDateEdit*>(objeto) && !(objeto->parent() && qobject_cast<QDateEdit*>(objeto->parent())))
                    focusNextChild();
                return true;
            }
        }
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}
