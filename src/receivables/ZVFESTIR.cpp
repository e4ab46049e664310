/*
 * Runs a screen that searches receivable titles, lets the user mark rows in a grid and reverses
 * the marked ones. The screen has two states, criteria entry and results, and HabilitaCor switches
 * between them; whether btPesquisar is enabled doubles as the state flag. A search copies the
 * widgets into a criteria struct, the data module fills qrDin_Contas, and the grid, footers and
 * zoom panel all read from that query. ReiniciaTela leads back to criteria entry after a cancel or
 * a reversal. DadosAlterados records marking changes, so that cancelling or closing can ask first.
 */
#include "ZVFESTIR.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDESTIR.h"
#include "ZVFLCPAR.h"
#include "ZVFVisLctos.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Registers the form under its name during static initialisation, with a factory that passes only
// the parent, so the form then builds its own data module.
static TRegistraJanela s_registro("frmEstornaTitulos", [](QWidget* pai) -> QWidget* { return new TfrmEstornaTitulos(pai); });

namespace {

constexpr int DominioFiliais = 31;
constexpr int PermissaoEstornarTitulos = 22;
// These names serve both as grid columns and as the argument of SomaMarcadas, so each must stay in
// step with the column list in MontaGrade and with the query.
const char* const Rodapes[] = {"VLRPGT", "VLRLIQ", "VLRPAR"};

// The literals hold accented letters in UTF-8, hence the explicit conversion.
QString N(const char* t) { return QString::fromUtf8(t); }

// A tamanho of 0 keeps the default length limit, and a digitos of 0 leaves the box without a
// validator, so letters are accepted.
QLineEdit* Edit(QWidget* pai, const char* nome, int tamanho, int digitos = 0, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    if (digitos > 0)
        // At most `digitos` digits, after the blanks the box pads the text with on leaving.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(" *[0-9]{0,%1}").arg(digitos)), e));
    e->setReadOnly(leitura);
    return e;
}

QToolButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    return b;
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(N(nome));
    d->setDisplayFormat(N("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Gives a widget a white base when it is usable and the button colour when it is not. Only the
// widget's own palette copy changes, so the application palette stays a reliable source for the
// grey.
void Pinta(QWidget* w, bool branco)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, branco ? Qt::white : QApplication::palette().color(QPalette::Button));
    w->setPalette(p);
}

} // namespace

// Without a data module argument the form creates one itself. The order of the calls matters:
// MontaGrade needs the grid made by MontaResultado, and LigaEventos comes last because it connects
// the finished widgets and installs the event filter on the children that exist by then. Combo
// contents, dates and the permission check wait for the first showEvent.
TfrmEstornaTitulos::TfrmEstornaTitulos(QWidget* pai, TdmEstornaTitulosAReceber* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmEstornaTitulosAReceber())
{
    setObjectName(N("frmEstornaTitulos"));
    setWindowTitle(N("Estorno de Títulos a Receber"));
    // An accepted close also destroys the form, so nothing may keep using it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(MontaCriterios(), 1);
    esquerda->addWidget(MontaBotoes());
    raiz->addLayout(esquerda);
    raiz->addWidget(MontaResultado(), 1);
    MontaGrade();
    LigaEventos();
    resize(1200, 720);
}

TfrmEstornaTitulos::~TfrmEstornaTitulos() = default;

// ------------------------------------------------------------------ layout

QWidget* TfrmEstornaTitulos::MontaCriterios()
{
    pnCriterios = new QGroupBox(N("Condições de Busca"), this);
    pnCriterios->setObjectName(N("pnCriterios"));
    auto* lc = new QVBoxLayout(pnCriterios);
    auto* gd = new QGroupBox(N("Documento:"), pnCriterios);
    auto* ld = new QGridLayout(gd);
    edCODFIL = new QComboBox(gd);
    edCODFIL->setObjectName(N("edCODFIL"));
    edCODSER = Edit(gd, "edCODSER", 2);
    edSUBSER = Edit(gd, "edSUBSER", 3, 3);
    // Nine characters but eight digits: leaving the box turns 12345678 into the same digits with
    // one blank in front.
    edNUMNOT = Edit(gd, "edNUMNOT", 9, 8);
    edNUMPAR = Edit(gd, "edNUMPAR", 2, 2);
    const char* rotulos[] = {"Filial", "Série", "Sub.", "Número", "Parcela"};
    // Runs parallel to rotulos, so a field added or moved here needs its label at the same
    // position.
    const QList<QWidget*> campos{edCODFIL, edCODSER, edSUBSER, edNUMNOT, edNUMPAR};
    for (int i = 0; i < campos.size(); ++i) {
        ld->addWidget(new QLabel(N(rotulos[i]), gd), 0, i);
        ld->addWidget(campos[i], 1, i);
    }
    lc->addWidget(gd);
    auto* gp = new QGroupBox(N("Parceiro:"), pnCriterios);
    auto* lp = new QGridLayout(gp);
    ckParceiro = new QCheckBox(N("Código"), gp);
    ckParceiro->setObjectName(N("ckParceiro"));
    edParFil = new QComboBox(gp);
    edParFil->setObjectName(N("edParFil"));
    ComboDlgPar = Edit(gp, "ComboDlgPar", 6);
    ComboDlgParBotao = Botao(gp, "ComboDlgParBotao", "...", "");
    DBNOMPAR = Edit(gp, "DBNOMPAR", 0, 0, true);
    lp->addWidget(ckParceiro, 0, 0);
    lp->addWidget(edParFil, 0, 1);
    lp->addWidget(ComboDlgPar, 0, 2);
    lp->addWidget(ComboDlgParBotao, 0, 3);
    lp->addWidget(DBNOMPAR, 1, 0, 1, 4);
    lc->addWidget(gp);
    auto* gs = new QGroupBox(N("Período de Pagamento:"), pnCriterios);
    auto* ls = new QGridLayout(gs);
    ckPeriodo = new QCheckBox(gs);
    ckPeriodo->setObjectName(N("ckPeriodo"));
    dtInicial = Data(gs, "dtInicial");
    dtFinal = Data(gs, "dtFinal");
    ls->addWidget(ckPeriodo, 0, 0);
    ls->addWidget(new QLabel(N("Inicial"), gs), 0, 1);
    ls->addWidget(dtInicial, 0, 2);
    ls->addWidget(new QLabel(N("Final"), gs), 0, 3);
    ls->addWidget(dtFinal, 0, 4);
    lc->addWidget(gs);
    auto* go = new QGroupBox(N("Ordenação"), pnCriterios);
    auto* lo = new QVBoxLayout(go);
    // The list must hold at least four entries, and its order is significant: the index of the
    // chosen button is what Criterios sends as ordenacao.
    const QStringList ordens = ItensOrdenacaoEstornaTitulos();
    for (int i = 0; i < 4; ++i) {
        rbOrdem[i] = new QRadioButton(ordens[i], go);
        rbOrdem[i]->setObjectName(QStringLiteral("rbOrdem%1").arg(i));
        lo->addWidget(rbOrdem[i]);
    }
    rbOrdem[0]->setChecked(true);
    lc->addWidget(go);
    lc->addStretch(1);
    return pnCriterios;
}

QWidget* TfrmEstornaTitulos::MontaBotoes()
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
    btCancelar = botao("btCancelar", "&Cancelar", "Cancelar estorno(s). Via teclado use Esc ");
    btPesquisar = botao("btPesquisar", "&Pesquisar", "Localizar títulos a receber conforme os dados informados. Via teclado use F4");
    btOK = botao("btOK", "O&K", "Iniciar estorno(s). Via teclado use F12");
    return w;
}

QWidget* TfrmEstornaTitulos::MontaResultado()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QHBoxLayout;
    btZoom = Botao(w, "btZoom", "Zoom", "Ativa exibição detalhada");
    btInverter = Botao(w, "btInverter", "Inverter", "Inverter seleção");
    btMarcarTodos = Botao(w, "btMarcarTodos", "Marcar", "Marcar todos");
    btDesmarcarTodos = Botao(w, "btDesmarcarTodos", "Desmarcar", "Desmarcar todos");
    btFinanceiro = Botao(w, "btFinanceiro", "Financeiro", "Visualiza Lançamentos Financeiros");
    for (QToolButton* b : {btZoom, btInverter, btMarcarTodos, btDesmarcarTodos, btFinanceiro})
        barra->addWidget(b);
    barra->addStretch(1);
    l->addLayout(barra);
    pnDetalhe = new QWidget(w);
    pnDetalhe->setObjectName(N("pnDetalhe"));
    auto* ld = new QVBoxLayout(pnDetalhe);
    ld->setContentsMargins(0, 0, 0, 0);
    lvParceiro = new QTreeWidget(pnDetalhe);
    lvParceiro->setHeaderLabels({N("Parceiro"), QString()});
    lvParceiro->setRootIsDecorated(false);
    // AtualizaDetalhe fills these rows by position, 0 to 3, so their order here must match the one
    // used there.
    for (const char* r : {"Razão Social", "Nome Fantasia", "Data da Operação", "Valor Líquido"})
        new QTreeWidgetItem(lvParceiro, QStringList{N(r), QString()});
    ld->addWidget(lvParceiro);
    // Starts hidden to agree with zoom being off; ZoomClick shows and hides it from then on.
    pnDetalhe->hide();
    l->addWidget(pnDetalhe);
    grdItens = new TZGrade(w);
    grdItens->setObjectName(N("grdItens"));
    l->addWidget(grdItens, 1);
    return w;
}

void TfrmEstornaTitulos::MontaGrade()
{
    grdItens->AllowInsert = false;
    grdItens->AllowDelete = false;
    // Packs one column into a tab-separated text of field, width, title and read-only flag. The
    // first column becomes VIRTUAL, 5, Estornar and F, with tabs between them.
    const auto c = [](const char* campo, int largura, const char* titulo, bool leitura) {
        return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + QLatin1Char('\t')
               + (leitura ? QLatin1Char('T') : QLatin1Char('F'));
    };
    // VIRTUAL is the sole column with the flag F, so the mark is all the user can edit; the other
    // columns are read-only.
    grdItens->SetSelected({c("VIRTUAL", 5, "Estornar", false), c("NOMCLI", 25, "Razão Social", true),
                           c("ULTNOM", 20, "Nome Fantasia", true), c("CODFIL", 4, "Filial", true),
                           c("CODSER", 4, "Série", true), c("SUBSER", 5, "Subsérie", true),
                           c("NUMNOT", 9, "Nº~da Nota", true), c("DATOPE", 10, "Data da ~Operação", true),
                           c("VLRLIQ", 11, "Valor~Líquido", true), c("NUMPAR", 5, "Nº da~Parcela", true),
                           c("SUBPAR", 5, "Nº da~Subparcela", true), c("DATVEN", 10, "Vencimento", true),
                           c("VLRPAR", 11, "Valor da~Parcela", true), c("DESMOE", 10, "Moeda", true),
                           c("VLRPGT", 11, "Valor~Pago", true), c("VLRDES", 11, "Desconto", true)});
    grdItens->SetDataSet(m_dm->qrDin_Contas);
    grdItens->DefineColunaMarca(N("VIRTUAL"));
    // Footers start out blank and get their text from ExecutaSomatorioGrid.
    for (const char* r : Rodapes)
        grdItens->DefineRodape(N(r), rfTexto, QString());
    // Paints the cells alike in the form's own colours, ignoring the cell's column. The lambda
    // captures this, so it relies on the form outliving the grid's painting.
    grdItens->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        a.texto = palette().color(QPalette::WindowText);
        a.fundo = palette().color(QPalette::Button);
    };
}

void TfrmEstornaTitulos::LigaEventos()
{
    // The enabled state of the search button is passed back in, so toggling the box refreshes the
    // dependent fields without changing the screen's state.
    connect(ckParceiro, &QCheckBox::toggled, this, [this] { HabilitaCor(btPesquisar->isEnabled()); });
    connect(ckPeriodo, &QCheckBox::toggled, this, [this] { HabilitaCor(btPesquisar->isEnabled()); });
    connect(ComboDlgPar, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when the box merely loses focus, so the lookup runs only
        // after the user has really typed something.
        if (!ComboDlgPar->isModified() || ComboDlgPar->text().trimmed().isEmpty())
            return;
        // Cleared before the lookup, because a window opened by it can take the focus and fire
        // editingFinished again, which would start a second lookup.
        ComboDlgPar->setModified(false);
        BuscaParceiro(edParFil->currentData().toString(), PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6));
    });
    // The button starts the lookup with no branch and no code, whereas a typed code is looked up
    // together with the branch chosen in edParFil.
    connect(ComboDlgParBotao, &QToolButton::clicked, this, [this] { BuscaParceiro(QString(), QString()); });
    // Right-aligns what was typed in a field of n characters: 7 in edNUMPAR becomes a blank and 7.
    // Trimming first makes a second pass harmless, and a box holding only blanks becomes empty, so
    // it does not reach the criteria as blanks.
    const auto alinha = [this](QLineEdit* e, int n) {
        connect(e, &QLineEdit::editingFinished, this, [e, n] {
            e->setText(e->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(e->text().trimmed(), QLatin1Char(' '), n));
        });
    };
    alinha(edSUBSER, 3);
    alinha(edNUMNOT, 9);
    alinha(edNUMPAR, 2);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { ZoomClick(); });
    connect(btInverter, &QToolButton::clicked, this, [this] { InverterClick(); });
    connect(btMarcarTodos, &QToolButton::clicked, this, [this] { MarcarTodosClick(); });
    connect(btDesmarcarTodos, &QToolButton::clicked, this, [this] { DesmarcarTodosClick(); });
    connect(btFinanceiro, &QToolButton::clicked, this, [this] { FinanceiroClick(); });
    TZQuery* q = m_dm->qrDin_Contas;
    // Covers marks changed directly in the grid. Changes in other columns are ignored, since the
    // totals depend on which rows are marked.
    connect(q, &TZQuery::ValorAlterado, this, [this, q](int, int coluna, const QVariant&) {
        if (coluna != q->IndiceCampo(N("VIRTUAL")))
            return;
        DadosAlterados = true;
        ExecutaSomatorioGrid();
    });
    // Keeps the zoom panel on the row under the cursor.
    connect(q, &TZQuery::CursorMovido, this, [this] { AtualizaDetalhe(); });
    // Item views and their direct children, such as the viewport, are left out so that the grid
    // keeps its own key handling. Widgets created after this loop would not get the shortcuts.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
    installEventFilter(this); // the window's own activation
}

// ------------------------------------------------------------------ states

void TfrmEstornaTitulos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can be shown several times, for instance after being hidden; the set-up below must
    // run once, or it would throw away the current search.
    if (m_mostrado)
        return;
    m_mostrado = true;
    if (!TemPermissao(PermissaoEstornarTitulos)) {
        // Set before the message box, because closing that box reactivates this window, and
        // FormActivate and closeEvent must already know to skip their work.
        m_semPermissao = true;
        MostraMensagem(QStringLiteral("Usuário sem a permissão: %1").arg(PermissaoEstornarTitulos), N("Aviso"), 1);
        // Closing is put off to the event loop, since the window is still in the middle of being
        // shown.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    for (QComboBox* c : {edCODFIL, edParFil}) {
        PreencheComboDominio(c, DominioFiliais);
        // The blank entry at index 0 means no branch. It is also the fallback wherever findData
        // returns -1, which qMax turns into 0.
        c->insertItem(0, QString(), QString());
    }
    edCODFIL->setCurrentIndex(0);
    edParFil->setCurrentIndex(qMax(0, edParFil->findData(FilialAtual)));
    // Looks up the branch stored for the current user. When there is one, it is preselected and
    // the combo is locked through the Fixo property, which HabilitaCor checks; no row or a blank
    // value leaves the choice open.
    TZQuery u(m_dm->Conexao());
    u.SQL().Assign({N("SELECT FILATV FROM ZV_USU"), N("WHERE FILUSU = :FILUSU"), N("  AND CODUSU = :CODUSU")});
    u.ParamByName(N("FILUSU")).SetAsString(FilialUsuario);
    u.ParamByName(N("CODUSU")).SetAsString(CodigoUsuario);
    u.Open();
    const QString filatv = u.IsEmpty() ? QString() : u.Fields(0).AsString().trimmed();
    if (!filatv.isEmpty()) {
        edCODFIL->setCurrentIndex(qMax(0, edCODFIL->findData(filatv)));
        edCODFIL->setProperty("Fixo", true);
    }
    // The period comes from the values closeEvent stored when the form was last closed, or is
    // today when none has been stored.
    dtInicial->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo.date() : QDate::currentDate());
    dtFinal->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo.date() : QDate::currentDate());
    // Has to follow the Fixo setting, which it applies through HabilitaCor. It also enables
    // ckParceiro, which could not take the focus while disabled.
    ReiniciaTela();
    ckParceiro->setFocus();
}

// Switches the whole screen: true opens the criteria and disables the grid and its actions, false
// does the reverse. Keeping both groups opposite means the criteria cannot be altered while their
// results are on display.
void TfrmEstornaTitulos::HabilitaCor(bool habilita)
{
    edCODFIL->setEnabled(habilita && !edCODFIL->property("Fixo").toBool());
    Pinta(edCODFIL, edCODFIL->isEnabled());
    for (QWidget* w : QList<QWidget*>{edCODSER, edSUBSER, edNUMNOT, edNUMPAR}) {
        w->setEnabled(habilita);
        Pinta(w, habilita);
    }
    for (QRadioButton* r : rbOrdem)
        r->setEnabled(habilita);
    ckParceiro->setEnabled(habilita);
    ckPeriodo->setEnabled(habilita);
    // Partner fields need both the criteria state and their check box. With the box ticked but
    // results showing they stay disabled, and cancelling brings them back; the dates below follow
    // the same rule with ckPeriodo.
    for (QWidget* w : QList<QWidget*>{edParFil, ComboDlgPar, ComboDlgParBotao}) {
        w->setEnabled(habilita && ckParceiro->isChecked());
        Pinta(w, w->isEnabled());
    }
    for (QWidget* w : QList<QWidget*>{dtInicial, dtFinal}) {
        w->setEnabled(habilita && ckPeriodo->isChecked());
        Pinta(w, w->isEnabled());
    }
    btPesquisar->setEnabled(habilita);
    for (QWidget* w : QList<QWidget*>{btOK, btCancelar, btZoom, btInverter, btMarcarTodos, btDesmarcarTodos, btFinanceiro, grdItens})
        w->setEnabled(!habilita);
}

void TfrmEstornaTitulos::ReiniciaTela()
{
    // Zoom goes off before the query is closed, while ZoomClick can still find the fields whose
    // columns it has to show again.
    if (m_zoom)
        ZoomClick();
    m_dm->FechaPesquisa();
    // Reset after closing the query, so that nothing signalled by the close can leave the flag
    // set.
    DadosAlterados = false;
    HabilitaCor(true);
    ExecutaSomatorioGrid();
}

void TfrmEstornaTitulos::BuscaParceiro(const QString& filial, const QString& codigo)
{
    // Working copies, because the lookup writes the partner it found into them. If it returns
    // false, the fields on screen stay as they were.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    edParFil->setCurrentIndex(qMax(0, edParFil->findData(fil)));
    ComboDlgPar->setText(cod);
    ComboDlgPar->setModified(false);
    const bool achou = m_dm->AbreParceiro(fil, cod);
    DBNOMPAR->setText(achou ? m_dm->Parceiro->FieldByName(N("NOMCLI")).AsString() : QString());
}

// ------------------------------------------------------------------ search

TCriteriosEstornaTitulos TfrmEstornaTitulos::Criterios() const
{
    TCriteriosEstornaTitulos c;
    // The check box states travel with the values, and the partner and dates are copied even when
    // their box is clear, so parceiro and periodo must be consulted before using them.
    c.parceiro = ckParceiro->isChecked();
    c.filPar = edParFil->currentData().toString();
    // Pads the code to six characters as the partner lookup does: 123 gets three blanks in front.
    // An empty box stays empty and does not become six blanks.
    c.codPar = ComboDlgPar->text().trimmed().isEmpty() ? QString()
                                                       : PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6);
    c.codfil = edCODFIL->currentData().toString();
    c.codser = edCODSER->text();
    c.subser = edSUBSER->text();
    c.numnot = edNUMNOT->text();
    c.numpar = edNUMPAR->text();
    c.periodo = ckPeriodo->isChecked();
    c.inicial = dtInicial->date();
    c.final_ = dtFinal->date();
    for (int i = 0; i < 4; ++i)
        if (rbOrdem[i]->isChecked())
            c.ordenacao = i;
    return c;
}

// Validates, searches and moves to the results state only when rows came back. Each early return
// leaves the criteria enabled, so the user can correct them and try again.
void TfrmEstornaTitulos::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // The dates are compared even when the period is not used.
    if (dtInicial->date() > dtFinal->date()) {
        MostraMensagem(N("Data inicial não pode ser maior que a data final!"), N("Erro"), 0);
        return;
    }
    bool ordem = false;
    for (QRadioButton* r : rbOrdem)
        ordem = ordem || r->isChecked();
    if (!ordem) {
        MostraMensagem(N("Informe a ordenação!"), N("Erro"), 0);
        return;
    }
    // Without a partner the search may be slow, so it needs an explicit yes; any other answer
    // gives up.
    if (!ckParceiro->isChecked()
        && MostraMensagem(N("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"), N("Pesquisa pedido"), 3)
               != idYes)
        return;
    int linhas = 0;
    try {
        linhas = m_dm->Pesquisa(Criterios());
    } catch (const Exception& e) {
        // Drops whatever the failed search left open before the error is shown.
        m_dm->FechaPesquisa();
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    if (linhas == 0) {
        MostraMensagem(N("Nenhuma conta satisfaz a condição"), N("Erro"), 0);
        return;
    }
    HabilitaCor(false);
    // Cleared once the rows are loaded, so filling the query does not count as a change by the
    // user.
    DadosAlterados = false;
    ExecutaSomatorioGrid();
    // The grid accepts the focus only now, as HabilitaCor has just enabled it.
    grdItens->setFocus();
}

void TfrmEstornaTitulos::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    if (DadosAlterados
        && MostraMensagem(N("Dados alterados. Deseja abandonar alterações?"), N("Abandono de Alteração"), 3) != idYes)
        return;
    ReiniciaTela();
}

// ------------------------------------------------------------------ marking

void TfrmEstornaTitulos::InverterClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Goes by row index, not by moving the cursor: marks of yes, no, yes become no, yes, no.
    for (int i = 0; i < q->RecordCount(); ++i)
        m_dm->DefineMarca(i, !m_dm->LinhaMarcada(i));
    QApplication::restoreOverrideCursor();
    // Set explicitly, so that cancelling or closing asks for confirmation after a mass change too.
    DadosAlterados = true;
    ExecutaSomatorioGrid();
}

void TfrmEstornaTitulos::MarcarTodosClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active())
        return;
    // Each override cursor needs its matching restore, or the hourglass would remain for the whole
    // application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int i = 0; i < q->RecordCount(); ++i)
        m_dm->DefineMarca(i, true);
    QApplication::restoreOverrideCursor();
    DadosAlterados = true;
    ExecutaSomatorioGrid();
}

void TfrmEstornaTitulos::DesmarcarTodosClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int i = 0; i < q->RecordCount(); ++i)
        m_dm->DefineMarca(i, false);
    QApplication::restoreOverrideCursor();
    ExecutaSomatorioGrid();
}

// ------------------------------------------------------------------ reversal

bool TfrmEstornaTitulos::btOKClick()
{
    // Returns true only when the reversals were written. The first two refusals keep the rows and
    // marks on screen, while a failed write resets the screen just as a successful one does.
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active() || q->IsEmpty()) {
        MostraMensagem(N("É preciso fazer uma pesquisa primeiro!"), N("Erro"), 0);
        return false;
    }
    // Comes before the count, so that a mark still being edited in the grid is settled first.
    q->CheckBrowseMode();
    if (m_dm->QuantidadeMarcadas() == 0) {
        MostraMensagem(N("Marque pelo menos um Título para iniciar o estorno!"), N("Erro"), 0);
        return false;
    }
    try {
        // The time is taken once and handed over, giving the whole batch a single moment.
        m_dm->GravaEstornos(QDateTime::currentDateTime());
    } catch (const Exception& e) {
        // The screen is reset before the message appears, so it is already back at criteria entry
        // while the user reads the error.
        ReiniciaTela();
        MostraMensagem(e.Message(), N("Erro"), 0);
        return false;
    }
    ReiniciaTela();
    return true;
}

// ------------------------------------------------------------------ footers, zoom, financial entries

void TfrmEstornaTitulos::ExecutaSomatorioGrid()
{
    // With no open query the footers show a fixed zero and SomaMarcadas is not called. Otherwise
    // each footer adds up the marked rows only.
    const bool ativo = m_dm->qrDin_Contas->Active();
    for (const char* r : Rodapes)
        grdItens->DefineTextoRodape(N(r), ativo ? FormatFloat(N("#,##0.00"), m_dm->SomaMarcadas(N(r)).ParaReal()) : N("0,00"));
}

QString TfrmEstornaTitulos::TextoRodape(const QString& campo) const { return grdItens->TextoRodape(campo); }

// A plain toggle, which is why ReiniciaTela tests m_zoom before calling it. The four columns
// hidden here are the ones the panel shows instead, and they come back when zoom goes off.
void TfrmEstornaTitulos::ZoomClick()
{
    m_zoom = !m_zoom;
    pnDetalhe->setVisible(m_zoom);
    btZoom->setToolTip(m_zoom ? N("Desativa exibição detalhada") : N("Ativa exibição detalhada"));
    TZQuery* q = m_dm->qrDin_Contas;
    for (const char* c : {"NOMCLI", "ULTNOM", "DATOPE", "VLRLIQ"})
        if (TZField* f = q->FindField(N(c)))
            f->Visible = !m_zoom;
    grdItens->AtualizaColunas();
    AtualizaDetalhe();
}

void TfrmEstornaTitulos::AtualizaDetalhe()
{
    // Runs on every cursor move, so it stops at once while the panel is hidden; ZoomClick calls it
    // when the panel appears.
    if (!m_zoom)
        return;
    TZQuery* q = m_dm->qrDin_Contas;
    // Without a current row the values are blanked, so that details of an earlier row do not
    // linger.
    const bool linha = q->Active() && !q->IsEmpty();
    lvParceiro->topLevelItem(0)->setText(1, linha ? q->FieldByName(N("NOMCLI")).AsString() : QString());
    lvParceiro->topLevelItem(1)->setText(1, linha ? q->FieldByName(N("ULTNOM")).AsString() : QString());
    lvParceiro->topLevelItem(2)->setText(1, linha ? q->FieldByName(N("DATOPE")).AsDate().toString(N("dd/MM/yyyy")) : QString());
    // Shown with four decimals, unlike the two used in the footers.
    lvParceiro->topLevelItem(3)->setText(
        1, linha ? FormatFloat(N("#,##0.0000"), q->FieldByName(N("VLRLIQ")).AsCurrency().ParaReal()) : QString());
}

void TfrmEstornaTitulos::FinanceiroClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!btFinanceiro->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    // Reads from the row under the cursor; the marks play no part here.
    const auto v = [q](const char* c) { return q->FieldByName(N(c)).AsString(); };
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(N("PTR"), v("CODFIL"), v("SEQUEN"), v("NUMPAR"), v("SUBPAR"));
}

// ------------------------------------------------------------------ keys and closing

bool TfrmEstornaTitulos::FormKeyDown(QKeyEvent* e)
{
    // The result tells the caller whether the key is used up. F4 and F12 count as used even while
    // their button is disabled, so they never reach the focused widget.
    switch (e->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return true;
    case Qt::Key_Escape:
        // Escape works in two stages: with results showing it cancels the search, and at criteria
        // entry it closes the window.
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* f = focusWidget();
        // Enter moves on like Tab, except in an item view, which keeps the key for itself.
        if (!f || qobject_cast<QAbstractItemView*>(f))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

// Each time the window becomes the active one the partner's name and the totals are read
// again (another window may have changed them meanwhile).
void TfrmEstornaTitulos::FormActivate()
{
    // Activation can arrive before the first show has filled the combos, or after permission was
    // refused; neither case should touch the data.
    if (!m_mostrado || m_semPermissao)
        return;
    if (!edParFil->currentData().toString().isEmpty() && !ComboDlgPar->text().trimmed().isEmpty()) {
        const bool achou = m_dm->AbreParceiro(edParFil->currentData().toString(),
                                              PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6));
        DBNOMPAR->setText(achou ? m_dm->Parceiro->FieldByName(N("NOMCLI")).AsString() : QString());
    }
    ExecutaSomatorioGrid();
}

bool TfrmEstornaTitulos::eventFilter(QObject* o, QEvent* e)
{
    if (o == this && e->type() == QEvent::WindowActivate)
        FormActivate();
    // Keys sent to the window itself are left to keyPressEvent; handling them here as well would
    // run FormKeyDown twice for a key it does not use.
    if (e->type() == QEvent::KeyPress && o != this && FormKeyDown(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

void TfrmEstornaTitulos::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TfrmEstornaTitulos::closeEvent(QCloseEvent* e)
{
    // Asks only when marks changed and a search is still open. Cancel keeps the window, Yes runs
    // the reversal first, and No closes without writing anything.
    if (!m_semPermissao && DadosAlterados && m_dm->qrDin_Contas->Active()) {
        const int r = MostraMensagem(N("Dados com Modificações. Estornar itens selecionados antes de Fechar?"), N("Aviso"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes)
            btOKClick();
    }
    // Stores the period for the next opening. It is skipped without permission, because the date
    // boxes were then never set up and would overwrite the remembered period.
    if (!m_semPermissao) {
        DataInicialPeriodo = QDateTime(dtInicial->date(), QTime(0, 0));
        DataFinalPeriodo = QDateTime(dtFinal->date(), QTime(0, 0));
    }
    m_dm->FechaPesquisa();
    m_dm->Parceiro->Close();
    QWidget::closeEvent(e);
}
