/*
 * Takes the filters on screen, runs the invoice query and shows the result in a modal report
 * window, from which the invoices are printed or queued as e-mails. Both buttons fix the mode and
 * template first; ConsultaFaturas then checks the criteria, opens the query and runs the window.
 * In e-mail mode the send button writes the pages as pictures and GeraEmails stores them, reading
 * the same query, so that query must stay open until the window has closed. m_modoEmail, m_modelo
 * and m_janela carry the state between these steps, and m_imprimindo keeps a second run from
 * starting inside the first.
 */
#include "ZVFIMPFA.h"

#include "RBPOPMEN.h"
#include "ZVDDOMIN.h"
#include "ZVDIMPFA.h"
#include "ZVDIMPFARegras.h"
#include "ZVDLCPAR.h"
#include "ZVFLCPAR.h"
#include "ZVFRELAT.h"
#include "ZVRIMPFA.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"
#include "zvuSalAr.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

// Accepts an action either owned by the submenu or merely shown in it, since Qt lets a menu
// display actions that have another parent. A null item or submenu gives false, which
// MarcaTipoModelo relies on when the button itself was clicked.
bool ItemDoSubmenu(QAction* item, QAction* submenu)
{
    return item && submenu && submenu->menu()
           && (item->parent() == submenu->menu() || item->associatedObjects().contains(submenu->menu()));
}

// A null item matches neither branch, so the kind checked earlier stays in force. Checking one
// kind unchecks the other through the exclusive action group built in MontaMenu.
void MarcaTipoModelo(QAction* item, QAction* texto, QAction* textoPadrao, QAction* grafico, QAction* graficoPadrao)
{
    if (item == textoPadrao || ItemDoSubmenu(item, texto))
        texto->setChecked(true);
    else if (item == graficoPadrao || ItemDoSubmenu(item, grafico))
        grafico->setChecked(true);
    if (!texto->isChecked() && !grafico->isChecked())
        grafico->setChecked(true);
}

// The factory passes no data module, so a window opened this way gets its own from
// CriaDmImprimeFatura.
static TRegistraJanela s_registro("frmImprimeFatura", [](QWidget* pai) -> QWidget* { return new TfrmImprimeFatura(pai); });

namespace {

constexpr int DominioFiliais = 31;
// N is for plain ASCII literals and U for those with accents: accented UTF-8 text read as Latin-1
// would show two wrong characters for each accented letter.
QString N(const char* t) { return QString::fromLatin1(t); }
QString U(const char* t) { return QString::fromUtf8(t); }

QString SecaoPorta() { return N("_frmInterfaceTKE") + ApelidoUsuario; }

// An Exception carries its text as a QString already; the text of other standard exceptions is
// read as UTF-8.
QString Mensagem(const std::exception& e)
{
    const auto* ex = dynamic_cast<const Exception*>(&e);
    return ex ? ex->Message() : QString::fromUtf8(e.what());
}

// Shows the `texto` column and keeps `codigo` as the item's data, which is what Criterios reads
// back. The query is left at its end.
void Preenche(QComboBox* combo, TZQuery* q, const char* codigo, const char* texto)
{
    combo->clear();
    for (q->First(); !q->Eof(); q->Next())
        combo->addItem(q->FieldByName(N(texto)).AsString(), q->FieldByName(N(codigo)).AsString());
    // Qt selects the first item added to an empty combo, so the selection is removed to keep a
    // filter from being set without the user choosing it.
    combo->setCurrentIndex(-1);
}

QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(N(nome));
    return c;
}

QCheckBox* Caixa(QWidget* pai, const char* nome, const QString& texto)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(N(nome));
    return c;
}

} // namespace

TfrmImprimeFatura::TfrmImprimeFatura(QWidget* pai, TdmImprimeFatura* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmImprimeFatura())
{
    setObjectName(N("frmImprimeFatura"));
    setWindowTitle(U("Impressão de Fatura"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The widgets must exist before LePorta, which writes into PrinterTextPort.
    MontaTela();
    LePorta();
    // The address is not kept here; Criterios and GeraEmails ask for it again. A failure is only
    // logged, so the window still opens for printing.
    try {
        m_dm->EmailUsuario(FilialUsuario, CodigoUsuario);
    } catch (const std::exception& e) {
        GravaLogErro(Mensagem(e), windowTitle(), objectName());
    }
}

TfrmImprimeFatura::~TfrmImprimeFatura() = default;

// ------------------------------------------------------------------ layout

void TfrmImprimeFatura::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(MontaFatura());
    raiz->addWidget(MontaCliente());
    raiz->addWidget(MontaCategorias());
    raiz->addWidget(MontaBotoes());
    raiz->addStretch(1);
    // Comes after the four groups because it connects widgets and menu actions that they create.
    // The reset that follows then sets the buttons' first state.
    LigaEventos();
    btDesfazClick();
}

QWidget* TfrmImprimeFatura::MontaFatura()
{
    auto* g = new QGroupBox(N("Fatura"), this);
    auto* l = new QGridLayout(g);
    DataDaFatura = new QDateEdit(QDate::currentDate(), g);
    DataDaFatura->setObjectName(N("DataDaFatura"));
    DataDaFatura->setDisplayFormat(N("dd/MM/yyyy"));
    DataDaFatura->setCalendarPopup(true);
    luContaCorrente = Combo(g, "luContaCorrente");
    PrinterTextPort = new QLineEdit(g);
    PrinterTextPort->setObjectName(N("PrinterTextPort"));
    l->addWidget(new QLabel(N("Data da Fatura"), g), 0, 0);
    l->addWidget(DataDaFatura, 0, 1);
    l->addWidget(new QLabel(N("Tipo de Conta Corrente"), g), 1, 0);
    l->addWidget(luContaCorrente, 1, 1);
    l->addWidget(new QLabel(N("Porta p/ Impressora Texto"), g), 2, 0);
    l->addWidget(PrinterTextPort, 2, 1);
    // The required fields on the info background.
    for (QWidget* w : {static_cast<QWidget*>(DataDaFatura), static_cast<QWidget*>(luContaCorrente),
                       static_cast<QWidget*>(PrinterTextPort)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, QApplication::palette(w).color(QPalette::ToolTipBase));
        w->setPalette(p);
    }
    return g;
}

QWidget* TfrmImprimeFatura::MontaCliente()
{
    auto* g = new QGroupBox(N("Cliente"), this);
    auto* l = new QGridLayout(g);
    cbPortador = Caixa(g, "cbPortador", N("Portador"));
    luPortador = Combo(g, "luPortador");
    cbCli = Caixa(g, "cbCli", N("Cliente"));
    cbFilCli = Combo(g, "cbFilCli");
    cbCliente = new QLineEdit(g);
    cbCliente->setObjectName(N("cbCliente"));
    // Six characters is also the width to which BuscaCliente and Criterios pad the code.
    cbCliente->setMaxLength(6);
    cbClienteBotao = new QToolButton(g);
    cbClienteBotao->setObjectName(N("cbClienteBotao"));
    cbClienteBotao->setText(N("..."));
    lbNomCli = new QLabel(g);
    lbNomCli->setObjectName(N("lbNomCli"));
    cb_Email = Combo(g, "cb_Email");
    // The order of these items matters: FiltroAlterado enables the e-mail button only for index 0,
    // and Criterios passes the index on as the filter, with -1 for no choice.
    cb_Email->addItems({U("Somente Clientes com indicação de e-mail"), U("Somente Clientes sem indicação de e-mail"),
                        U("Ambas as Opções ( Todos os Clientes )")});
    chkFilial = Caixa(g, "chkFilial", N("Filial"));
    cbFilial = Combo(g, "cbFilial");
    l->addWidget(cbPortador, 0, 0);
    l->addWidget(luPortador, 0, 1, 1, 3);
    l->addWidget(cbCli, 1, 0);
    l->addWidget(cbFilCli, 1, 1);
    l->addWidget(cbCliente, 1, 2);
    l->addWidget(cbClienteBotao, 1, 3);
    l->addWidget(lbNomCli, 2, 1, 1, 3);
    l->addWidget(new QLabel(N("Selecionar..."), g), 3, 0);
    l->addWidget(cb_Email, 3, 1, 1, 3);
    l->addWidget(chkFilial, 4, 0);
    l->addWidget(cbFilial, 4, 1, 1, 3);
    return g;
}

QWidget* TfrmImprimeFatura::MontaCategorias()
{
    auto* g = new QGroupBox(N("Categoria"), this);
    auto* l = new QGridLayout(g);
    for (int i = 0; i < 3; ++i) {
        // The temporary byte array lives until the end of the whole statement, so the pointer
        // stays valid during the call. The caption is provisional; PreparaListas may replace it
        // with the configured one.
        cbCateg[i] = Caixa(g, QStringLiteral("cbCateg%1").arg(i + 1).toLatin1().constData(), QStringLiteral("Categoria %1").arg(i + 1));
        luCateg[i] = Combo(g, QStringLiteral("luCateg%1").arg(i + 1).toLatin1().constData());
        l->addWidget(cbCateg[i], i, 0);
        l->addWidget(luCateg[i], i, 1);
    }
    return g;
}

// Builds one print or e-mail menu with a text and a graphic submenu and hands the four actions
// back through the reference parameters. The checked submenu action is the only record of the
// chosen kind, read later by the click handlers and ExecutaRelatorio.
TRBPopupMenu* TfrmImprimeFatura::MontaMenu(const char* nome, const char* texto, const char* grafico, QAction*& miT,
                                           QAction*& miG, QAction*& padraoT, QAction*& padraoG)
{
    auto* menu = new TRBPopupMenu(this);
    menu->setObjectName(N(nome));
    menu->RBIniVar = N("FATURA");
    auto* grupo = new QActionGroup(menu);
    grupo->setExclusive(true);
    // The submenu's action is checkable and belongs to the exclusive group, so text and graphic
    // can never both be checked. Its object name is also the key of its RBList entry.
    const auto submenu = [&](const char* componente, const QString& legenda, QAction*& padrao) {
        auto* m = new QMenu(legenda, menu);
        QAction* a = menu->addMenu(m);
        a->setObjectName(N(componente));
        a->setCheckable(true);
        grupo->addAction(a);
        padrao = m->addAction(U("Padrão"));
        padrao->setObjectName(N(componente) + N("Padrao"));
        return a;
    };
    miT = submenu(texto, N("Texto"), padraoT);
    miG = submenu(grafico, U("Gráfico"), padraoG);
    miG->setChecked(true);
    // Each entry is the object name, an equals sign and the template folder, such as
    // Texto=FATURA\TEXTO. ModeloEscolhido searches by that name, so the two must stay equal.
    menu->RBList = {N(texto) + N("=FATURA\\TEXTO"), N(grafico) + N("=FATURA\\GRAFICO")};
    return menu;
}

QWidget* TfrmImprimeFatura::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    const auto botao = [&](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(w);
        b->setObjectName(N(nome));
        b->setText(texto);
        b->setToolTip(dica);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        l->addWidget(b);
        return b;
    };
    btEmail = botao("btEmail", N("E-Mail"), N("Envia as faturas por e-mail. Via teclado use F11"));
    btImprimir = botao("btImprimir", N("Imprimir"), N("Imprime as faturas. Via teclado use F8"));
    btDesfaz = botao("btDesfaz", N("Desfaz"), N("Desfaz Filtros. Via teclado use ESC"));
    l->addStretch(1);
    RBPopupMenuImp = MontaMenu("RBPopupMenuImp", "Texto", "Grafico", miTexto, miGrafico, miTextoPadrao, miGraficoPadrao);
    // The e-mail menu has its own actions and names, so the kind chosen for e-mail is independent
    // of the one chosen for printing.
    RBPopupMenuMai = MontaMenu("RBPopupMenuMai", "TextoMai", "GraficoMai", miTextoMai, miGraficoMai, miTextoMaiPadrao,
                               miGraficoMaiPadrao);
    btImprimir->setMenu(RBPopupMenuImp);
    // In this mode the face of the button emits clicked, handled with a null item, while the arrow
    // opens the template menu.
    btImprimir->setPopupMode(QToolButton::MenuButtonPopup);
    btEmail->setMenu(RBPopupMenuMai);
    btEmail->setPopupMode(QToolButton::MenuButtonPopup);
    return w;
}

// Ties a field to its check box: unticked, the field is disabled and grey but keeps its value. One
// box may govern several fields, as cbCli does with three.
void TfrmImprimeFatura::LigaFiltro(QCheckBox* caixa, QWidget* campo)
{
    const auto aplica = [caixa, campo] {
        campo->setEnabled(caixa->isChecked());
        QPalette p = campo->palette();
        p.setColor(QPalette::Base, caixa->isChecked() ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
        campo->setPalette(p);
    };
    connect(caixa, &QCheckBox::toggled, this, aplica);
    // toggled fires only on a change, so the starting state has to be applied by hand.
    aplica();
}

void TfrmImprimeFatura::LigaEventos()
{
    LigaFiltro(cbPortador, luPortador);
    LigaFiltro(chkFilial, cbFilial);
    for (int i = 0; i < 3; ++i)
        LigaFiltro(cbCateg[i], luCateg[i]);
    for (QWidget* w : {static_cast<QWidget*>(cbFilCli), static_cast<QWidget*>(cbCliente), static_cast<QWidget*>(cbClienteBotao)})
        LigaFiltro(cbCli, w);
    for (QComboBox* c : {luContaCorrente, luPortador, cbFilial, cbFilCli, cb_Email, luCateg[0], luCateg[1], luCateg[2]})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { FiltroAlterado(); });
    // Another branch is another customer: it must be found again.
    connect(cbFilCli, &QComboBox::currentIndexChanged, this, [this] {
        // The general combo connection above has already run FiltroAlterado with the old found
        // flag, so it runs again once the flag is cleared. m_buscandoCliente marks the change
        // BuscaCliente makes itself, which must not count as the user's.
        if (m_clienteAchado && !m_buscandoCliente) {
            m_clienteAchado = false;
            lbNomCli->clear();
            FiltroAlterado();
        }
    });
    connect(cbCliente, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses focus. Only typed text sets the
        // modified flag, so tabbing past a customer already found does not search again.
        if (cbCliente->isModified())
            BuscaCliente(false);
    });
    connect(cbClienteBotao, &QToolButton::clicked, this, [this] { BuscaCliente(true); });
    connect(btImprimir, &QToolButton::clicked, this, [this] { btImprimirClick(nullptr); });
    connect(btEmail, &QToolButton::clicked, this, [this] { btEmailClick(nullptr); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    // The default items are wired one by one; the templates listed by the menus arrive through
    // OnRBEventItem below.
    connect(miTextoPadrao, &QAction::triggered, this, [this] { btImprimirClick(miTextoPadrao); });
    connect(miGraficoPadrao, &QAction::triggered, this, [this] { btImprimirClick(miGraficoPadrao); });
    connect(miTextoMaiPadrao, &QAction::triggered, this, [this] { btEmailClick(miTextoMaiPadrao); });
    connect(miGraficoMaiPadrao, &QAction::triggered, this, [this] { btEmailClick(miGraficoMaiPadrao); });
    RBPopupMenuImp->OnRBEventItem = [this](QAction* item) { btImprimirClick(item); };
    RBPopupMenuMai->OnRBEventItem = [this](QAction* item) { btEmailClick(item); };
}

// ------------------------------------------------------------------ showing and closing

void TfrmImprimeFatura::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Every show event puts the billing date back to today, even when the user had chosen another
    // one.
    DataDaFatura->setDate(QDate::currentDate());
    // The lists are loaded on the first show only. The flag is set before loading, so a failed
    // load is reported once and not tried again on the next show.
    if (!m_mostrado) {
        m_mostrado = true;
        try {
            PreparaListas();
        } catch (const std::exception& ex) {
            MostraMensagem(Mensagem(ex), N("Erro"), 0);
        }
        luContaCorrente->setFocus();
    }
    // The template lists are refreshed on every show, each menu in its own try, so a failure in
    // one does not stop the other.
    for (TRBPopupMenu* m : {RBPopupMenuImp, RBPopupMenuMai}) {
        try {
            m->AtualizaItens();
        } catch (const std::exception& ex) {
            // Without a report folder the menus keep their own items: logged, nothing on screen.
            GravaLogErro(Mensagem(ex), windowTitle(), objectName());
        }
    }
}

void TfrmImprimeFatura::PreparaListas()
{
    m_dm->AbreListas();
    Preenche(luContaCorrente, m_dm->qrContaCorrente, "CODTAB", "DESCCC");
    Preenche(luPortador, m_dm->qrPortador, "CODTAB", "DESCOB");
    TZQuery* categorias[3] = {m_dm->qrCateg1, m_dm->qrCateg2, m_dm->qrCateg3};
    for (int i = 0; i < 3; ++i) {
        Preenche(luCateg[i], categorias[i], "CODTAB", QStringLiteral("NOMCT%1").arg(i + 1).toLatin1().constData());
        // The configured caption replaces the numbered one only when it is not blank. Criterios
        // also passes the caption on with the filter.
        const QString rotulo = m_dm->qrCFG->IsEmpty() ? QString()
                                                      : m_dm->qrCFG->FieldByName(QStringLiteral("CATEG%1").arg(i + 1)).AsString().trimmed();
        cbCateg[i]->setText(rotulo.isEmpty() ? QStringLiteral("Categoria %1").arg(i + 1) : rotulo);
    }
    PreencheComboDominio(cbFilial, DominioFiliais);
    PreencheComboDominio(cbFilCli, DominioFiliais);
    cbFilial->setCurrentIndex(-1);
    // The customer's branch starts as the current branch; if the domain does not hold it, findData
    // gives -1 and nothing is selected.
    cbFilCli->setCurrentIndex(cbFilCli->findData(FilialAtual));
    // Leaves cbFilCli alone, so the branch just selected survives this reset.
    btDesfazClick();
}

void TfrmImprimeFatura::closeEvent(QCloseEvent* e)
{
    // The port is saved only here, on closing, so a port typed during the session is not in the
    // INI file until then.
    GravaPorta();
    m_dm->FechaListas();
    QWidget::closeEvent(e);
}

void TfrmImprimeFatura::LePorta()
{
    // LPT1 stands in when the user has no port saved yet.
    PrinterTextPort->setText(TIniFile(ObtemArquivoIni()).ReadString(SecaoPorta(), N("LPTTexto"), N("LPT1")));
}

void TfrmImprimeFatura::GravaPorta()
{
    TIniFile ini(ObtemArquivoIni());
    // Removes the user's section named after this window; the port is written to the section
    // SecaoPorta gives, the same one LePorta reads.
    ini.EraseSection(N("_frmImprimeFatura") + ApelidoUsuario);
    ini.WriteString(SecaoPorta(), N("LPTTexto"), PrinterTextPort->text());
}

// ------------------------------------------------------------------ filters and keys

void TfrmImprimeFatura::FiltroAlterado()
{
    // The customer counts as a filter only when ticked and found, so the preselected branch alone
    // does not enable the undo button. The other optional combos count only while enabled: a
    // bearer left over under an unticked box is ignored.
    bool algum = luContaCorrente->currentIndex() >= 0 || cb_Email->currentIndex() >= 0 || (cbCli->isChecked() && m_clienteAchado);
    for (QComboBox* c : {luPortador, cbFilial, luCateg[0], luCateg[1], luCateg[2]})
        algum = algum || (c->isEnabled() && c->currentIndex() >= 0);
    btDesfaz->setEnabled(algum);
    btEmail->setEnabled(cb_Email->currentIndex() == 0);
}

void TfrmImprimeFatura::btDesfazClick()
{
    luContaCorrente->setCurrentIndex(-1);
    // Unticking disables the fields but does not empty them, and the date and port stay as typed.
    for (QCheckBox* c : {cbPortador, cbCli, chkFilial, cbCateg[0], cbCateg[1], cbCateg[2]})
        c->setChecked(false);
    cb_Email->setCurrentIndex(-1);
    // Set directly because setCurrentIndex emits nothing when the index is already -1, as it is
    // during construction, and FiltroAlterado would then not run.
    btEmail->setEnabled(false);
    btDesfaz->setEnabled(false);
    luContaCorrente->setFocus();
}

void TfrmImprimeFatura::BuscaCliente(bool dialogo)
{
    QString fil = cbFilCli->currentData().toString();
    QString cod = cbCliente->text().trimmed();
    // Cleared before the search, so every way out without a hit leaves no customer marked as found
    // and no stale name on screen.
    m_clienteAchado = false;
    lbNomCli->clear();
    // Without the dialog a search needs both branch and code; if either is missing, only the
    // button states are refreshed.
    if (!dialogo && (fil.isEmpty() || cod.isEmpty())) {
        FiltroAlterado();
        return;
    }
    // The code is padded with blanks on the left: 123 becomes three blanks and 123. An empty code
    // stays empty instead of turning into six blanks.
    cod = cod.isEmpty() ? QString() : PreencheEsquerda(cod, QLatin1Char(' '), 6);
    if (CriaFrmAchaPar()->LocalizaParceiro(fil, cod)) {
        m_buscandoCliente = true;
        cbFilCli->setCurrentIndex(cbFilCli->findData(fil));
        m_buscandoCliente = false;
        cbCliente->setText(cod);
        // Marks the text as handled, so leaving the field does not search again. After a failed
        // search the flag stays set and the next leave repeats it.
        cbCliente->setModified(false);
        const QString nome = m_dm->NomeCliente(fil, cod);
        // A customer whose name is blank still counts as found when the lookup returned a row.
        m_clienteAchado = !nome.isEmpty() || !m_dm->qrCliente->IsEmpty();
        lbNomCli->setText(nome);
    }
    FiltroAlterado();
}

void TfrmImprimeFatura::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    case Qt::Key_F8:
        btImprimirClick(nullptr);
        return;
    case Qt::Key_F11:
        // The key is swallowed even while the button is disabled.
        if (btEmail->isEnabled())
            btEmailClick(nullptr);
        return;
    case Qt::Key_Escape:
        // The first Esc clears the filters and a later one closes. Inside the MDI area the frame
        // is closed, which closes this widget too and so reaches closeEvent, where the port is
        // saved.
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else if (auto* sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
            sub->close();
        else
            close();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// ------------------------------------------------------------------ printing

TCriteriosImpFatura TfrmImprimeFatura::Criterios() const
{
    TCriteriosImpFatura c;
    c.data = DataDaFatura->date();
    // Today's date comes from the server, not from the workstation's clock.
    c.hojeServidor = ObtemDataHoraServidor().date();
    c.tipo = luContaCorrente->currentData().toString();
    c.porta = PrinterTextPort->text();
    // For each optional filter both the tick and the value are copied, even when unticked, so
    // whoever uses the criteria must test the tick first.
    c.cliente = cbCli->isChecked();
    c.clienteAchado = m_clienteAchado;
    c.filcli = cbFilCli->currentData().toString();
    c.codcli = cbCliente->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(cbCliente->text().trimmed(), QLatin1Char(' '), 6);
    c.portador = cbPortador->isChecked();
    c.codPortador = luPortador->currentData().toString();
    c.filial = chkFilial->isChecked();
    c.codfil = cbFilial->currentData().toString();
    for (int i = 0; i < 3; ++i) {
        c.categoria[i] = cbCateg[i]->isChecked();
        c.codCategoria[i] = luCateg[i]->currentData().toString();
        c.rotuloCategoria[i] = cbCateg[i]->text();
    }
    c.email = cb_Email->currentIndex();
    c.modoEmail = m_modoEmail;
    // The sender, subject and text are fetched only for e-mail, so a print run does not depend on
    // them.
    if (m_modoEmail) {
        c.emailUsuario = m_dm->EmailUsuario(FilialUsuario, CodigoUsuario);
        c.assunto = m_dm->CampoTipo(c.tipo, N("ASSCCC"));
        c.texto = m_dm->CampoTipo(c.tipo, N("TXTCCC"));
    }
    return c;
}

QString TfrmImprimeFatura::ModeloEscolhido(QAction* item, bool grafico) const
{
    // m_modoEmail picks the menu, so the click handlers must set it before calling this.
    const TRBPopupMenu* menu = m_modoEmail ? RBPopupMenuMai : RBPopupMenuImp;
    const bool padrao = item == miTextoPadrao || item == miGraficoPadrao || item == miTextoMaiPadrao || item == miGraficoMaiPadrao;
    // A default item means no particular template, whatever the menu remembers. A null item, the
    // button itself, falls back on the path the menu last recorded.
    const QString escolhido = padrao ? QString() : menu->CaminhoEscolhido();
    // The menu keeps its entries in its own order: the folder by the entry's name.
    const QString nome = (grafico ? (m_modoEmail ? miGraficoMai : miGrafico) : (m_modoEmail ? miTextoMai : miTexto))->objectName();
    // For a graphic print the name is Grafico, which picks Grafico=FATURA\GRAFICO. Without a match
    // the entry stays empty.
    QString entrada;
    for (const QString& e : menu->RBList)
        if (e.startsWith(nome + QLatin1Char('='), Qt::CaseInsensitive))
            entrada = e;
    return ObtemCaminhoRelatorio(entrada, escolhido);
}

void TfrmImprimeFatura::btImprimirClick(QAction* item)
{
    if (m_imprimindo)
        return;
    // The order matters: the kind is checked first, then the mode set, because the template lookup
    // below depends on both.
    MarcaTipoModelo(item, miTexto, miTextoPadrao, miGrafico, miGraficoPadrao);
    m_modoEmail = false;
    m_modelo = ModeloEscolhido(item, miGrafico->isChecked());
    ConsultaFaturas();
}

void TfrmImprimeFatura::btEmailClick(QAction* item)
{
    if (m_imprimindo || !btEmail->isEnabled())
        return;
    MarcaTipoModelo(item, miTextoMai, miTextoMaiPadrao, miGraficoMai, miGraficoMaiPadrao);
    m_modoEmail = true;
    m_modelo = ModeloEscolhido(item, miGraficoMai->isChecked());
    ConsultaFaturas();
    // ConsultaFaturas returns only after the modal window has closed, so the mode stays on during
    // the whole run, sending included.
    m_modoEmail = false;
}

void TfrmImprimeFatura::ConsultaFaturas()
{
    TCriteriosImpFatura c;
    // Reading the criteria already asks the server for data and may throw; nothing has to be
    // restored at this point.
    try {
        c = Criterios();
    } catch (const std::exception& e) {
        MostraMensagem(Mensagem(e), N("Erro"), 0);
        return;
    }
    const QString erros = VerificaImpressaoFatura(c);
    if (!erros.isEmpty()) {
        MostraMensagem(erros, N("Erro"), 1);
        return;
    }
    // Set only once the criteria have passed, and cleared by the guard below on every way out,
    // early returns included.
    m_imprimindo = true;
    // Whatever happens, the query gets its own text back (the bank-slip reprint uses it too).
    const auto fim = qScopeGuard([this] {
        m_dm->RestauraConsulta();
        m_imprimindo = false;
    });
    try {
        // The date goes as day/month/year text and the account type as a number; a type that is
        // not numeric would become 0.
        m_dm->AbreConsulta(c.data.toString(N("dd/MM/yyyy")), c.tipo.trimmed().toLongLong(), FiltroFaturas(c));
    } catch (const std::exception& e) {
        MostraErroOriginal(N("Falha na busca por faturas."), Mensagem(e));
        return;
    }
    if (m_dm->qrConsulta->IsEmpty()) {
        MostraMensagem(U("Não foi encontrada nenhuma fatura."), N("Aviso"), 1);
        return;
    }
    // Blocks until the report window closes, so the guard restores the query only after printing
    // or queueing has finished with it.
    ExecutaRelatorio();
}

void TfrmImprimeFatura::ExecutaRelatorio()
{
    const bool grafico = m_modoEmail ? miGraficoMai->isChecked() : miGrafico->isChecked();
    ExecutaRelatorioFatura(m_janela, CriaJanelaRelatorio(grafico));
}

TFRMRELATORIOS* CriaRelatorioFatura(QWidget* dono, TdmImprimeFatura* dm, bool grafico, const QString& modelo,
                                    const QString& portaDigitada, bool email, const std::function<void()>& enviar)
{
    // The report window creates the form through this factory; dm is captured by value because the
    // lambda outlives this call's parameters.
    const auto classe = [dm]() -> QWidget* { return new TfrmRelatorioFatura(dm); };
    QWidget* formulario = nullptr;
    TFRMRELATORIOS* janela = nullptr;
    const QString porta = PortaImpressoraTexto(portaDigitada);
    if (grafico) {
        janela = TFRMRELATORIOS::CriaRelatorio(dono, classe, formulario, N("rpFatura"), N("dsFatura"), modelo, QString(),
                                               QString(), QString(), QString(), QString(), QString(), false, true, QString());
    } else {
        // The text report is written to a temporary file first and goes to the port only when the
        // user prints.
        janela = TFRMRELATORIOS::CriaRelatorioTexto(dono, classe, formulario, N("rpFatura"), N("dsFatura"),
                                                    ObtemPastaTemporaria() + N("imprime.txt"), true, porta, modelo, false,
                                                    QString(), QString());
        // A port that cannot be written ends in a clear error before anything is copied.
        janela->DefineAcaoImprimir([janela, porta] {
            QFile f(porta);
            // Append mode keeps existing content if the port name leads to an ordinary file. The
            // file is opened only as a test and closed again before ImprimeTexto runs.
            if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
                MostraMensagem(U("Não foi possível imprimir na porta ") + porta + N(": ") + f.errorString() + N("."), N("Erro"), 0);
                return;
            }
            f.close();
            janela->ImprimeTexto();
        });
    }
    janela->SpdBtnImprimir->setEnabled(!email);
    janela->SpdBtnSalvar->setEnabled(!email);
    janela->SpdBtnEnviar->setEnabled(email);
    // Drops the window's own reactions to the send button, so in e-mail mode a click runs only
    // `enviar`.
    QObject::disconnect(janela->SpdBtnEnviar, &QToolButton::clicked, janela, nullptr);
    if (email)
        QObject::connect(janela->SpdBtnEnviar, &QToolButton::clicked, dono, enviar);
    return janela;
}

void ExecutaRelatorioFatura(TFRMRELATORIOS*& janela, TFRMRELATORIOS* criada)
{
    // Stored before exec because EnviaEmails is called from inside the modal loop and reaches the
    // window through this same variable. The guard deletes the window even if exec throws; a null
    // `criada` simply runs nothing.
    janela = criada;
    const auto fim = qScopeGuard([&janela] {
        delete janela;
        janela = nullptr;
    });
    if (janela)
        janela->exec();
}

TFRMRELATORIOS* TfrmImprimeFatura::CriaJanelaRelatorio(bool grafico)
{
    return CriaRelatorioFatura(this, m_dm, grafico, m_modelo, PrinterTextPort->text(), m_modoEmail, [this] { EnviaEmails(); });
}

// ------------------------------------------------------------------ e-mail queue

void TfrmImprimeFatura::EnviaEmails()
{
    // Works only while the report window is open.
    if (!m_janela)
        return;
    if (TRBReport* rp = m_janela->ObtemRelatorio()) {
        rp->DeviceType = N("GraphicFile");
        // GeraEmails later looks for these pictures in the same temporary folder under the names
        // NomeImagemPagina gives, so the pattern here and those names must agree.
        rp->TextFileName = ObtemPastaTemporaria() + N("IMGxxxx.jpg");
        // The pictures are written straight away: the window's save button stays disabled in
        // e-mail mode, and the device and file name were just set, so there is nothing to ask.
        m_janela->ImprimeSemDialogo();
    }
    // Ends the modal loop, but exec returns only after this handler does. GeraEmails therefore
    // still finds the window, its form and the open query.
    m_janela->close();
    GeraEmails();
}

void TfrmImprimeFatura::MontaPaginasClientes(QStringList& paginas)
{
    TZQuery* q = m_dm->qrConsulta;
    QVector<QPair<QString, QString>> clientes;
    // Collects one branch and code pair per query row, in query order, so a customer with two
    // invoices appears twice.
    for (q->First(); !q->Eof(); q->Next())
        clientes.append({q->FieldByName(N("FILCLI")).AsString(), q->FieldByName(N("CODCLI")).AsString()});
    // Rewinds the query, which the loop left at its end.
    q->First();
    paginas = PaginasPorCliente(clientes);
}

void TfrmImprimeFatura::GeraEmails()
{
    QStringList vazia;
    // A reference, not a copy: when the form's list is empty, MontaPaginasClientes fills the
    // form's own list. Without a form the local list takes its place.
    QStringList& paginas = frmRelatorioFatura ? frmRelatorioFatura->PaginasClientes() : vazia;
    TZQuery* q = m_dm->qrConsulta;
    try {
        m_dm->AbreFila();
        // Mails and attachments share one transaction, so an exception on any page leaves before
        // Commit and none of the run is committed.
        TTransacaoEscopo t(m_dm->Conexao());
        if (paginas.isEmpty())
            MontaPaginasClientes(paginas);
        const QString tipo = luContaCorrente->currentData().toString();
        const QString assunto = m_dm->CampoTipo(tipo, N("ASSCCC"));
        const QString texto = m_dm->CampoTipo(tipo, N("TXTCCC"));
        const QString de = m_dm->EmailUsuario(FilialUsuario, CodigoUsuario);
        QString seqmai;
        // Each plan entry is one page picture. seqmai keeps its value until an entry starts a new
        // mail: with entries 1 and 3 of three marked as new, pages 1 and 2 go to the first mail
        // and page 3 to the second.
        for (const TAnexoFatura& a : PlanoAnexosFatura(paginas, N(".JPG"))) {
            if (a.novoEmail) {
                seqmai = m_dm->ProximaSequenciaMail();
                // Moves the query to the customer's row, from which the address and invoice number
                // below are read. A base subject Cobrança with invoice 1234 becomes "Cobrança [
                // Fatura: 1234 ] ".
                q->Locate({N("FILCLI"), N("CODCLI")}, {a.entrada.filcli, a.entrada.codcli}, loCaseInsensitive);
                m_dm->InsereMail(seqmai, a.entrada.filcli, a.entrada.codcli, q->FieldByName(N("E_MAIL")).AsString(), de,
                                 assunto + N(" [ Fatura: ") + q->FieldByName(N("NUMNOT")).AsString() + N(" ] "), texto);
            }
            const QString imagem = ObtemPastaTemporaria() + NomeImagemPagina(a.posicao, N(".jpg"));
            TzvSalvaArqServidor arquivo(qApp, m_dm->Conexao(), N("Emails"), imagem, true, true);
            // The picture is stored first, because the attachment row needs the value Salva
            // returns; only then is the local file removed.
            m_dm->InsereAnexo(seqmai, a.nome, arquivo.Salva(true));
            QFile::remove(imagem);
        }
        m_dm->AplicaAnexos();
        t.Commit();
        // Confirmed only after the commit, so a failed commit does not leave the attachment rows
        // marked as saved.
        m_dm->qrAnexos->CommitUpdates();
    } catch (const std::exception& e) {
        MostraMensagem(Mensagem(e), QString(), 2);
    }
    // Runs after success and after a reported error alike, since the handler above does not
    // rethrow.
    m_dm->FechaFila();
}
