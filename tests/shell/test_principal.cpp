// The main window as a user meets it: menus, toolbars and tree gated by permissions, the
// dispatcher opening windows by name with one task-bar button each, layouts and settings.
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUMenuDados.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The handler installed by SetUp appends here. Tests that count messages after an earlier step
// clear the list first, because an index such as g_mensagens[0] means the first message since the
// last clear.
QList<TMensagemMostrada> g_mensagens;

// Replaces the whole permission set of the session instead of adding to it. Permission numbers
// start at 1 and the array at 0, so 323 lands in PermissoesSessao[322]; a 0 in the list would
// index before the start. An open window's menus do not follow until AplicaPermissoes or an
// activation runs, while command handlers read the new set straight away.
void Permissoes(std::initializer_list<int> numeros)
{
    PermissoesSessao.fill(false);
    for (int n : numeros)
        PermissoesSessao[n - 1] = true;
}

// A feature window stand-in: counts how many were created per name.
QHash<QString, int> g_criadas;
// Builds the widget without a parent, so ownership goes to whoever called the factory. The count
// is keyed in lower case, which is why tests look up "frmparceiro" and not "frmParceiro". The
// object name is left unset here: the names the tests read through FormAtual() have to be given by
// the code that opens the window.
QWidget* Janela(const QString& nome, const QString& caption)
{
    auto* w = new QWidget;
    w->setWindowTitle(caption);
    w->resize(300, 200);
    g_criadas[nome.toLower()]++;
    return w;
}

class ModoGrade : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE void DefineModo(int modo, const QString& texto)
    {
        Modo = modo;
        Texto = texto;
    }
    // -1 means DefineModo was never called, so a test expecting 1 cannot pass on the initial
    // value.
    int Modo = -1;
    QString Texto;
};

// A modal window that a person closes at once, every time it is shown.
class DialogoAutomatico : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // The accept is queued with a zero timer instead of being called here. By the next turn of the
    // event loop a modal exec() is already running and can be ended by it; accepting while the
    // dialog is still being shown would come before that loop exists. Because it hangs on the show
    // event, a dialog that is kept and shown again closes itself again.
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

// The factories hold no state of a particular test: they write to g_criadas, which SetUp empties,
// so one registration can serve the whole run.
void RegistraJanelasTeste()
{
    // SetUp calls this before each test of the fixture; the static flag lets the registrations
    // happen the first time and makes later calls return at once.
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    RegistraJanela(QStringLiteral("frmParceiro"), [](QWidget*) { return Janela(QStringLiteral("frmParceiro"), QStringLiteral("Cadastro de Parceiros")); });
    RegistraJanela(QStringLiteral("frmPedCompra"), [](QWidget*) {
        QWidget* w = Janela(QStringLiteral("frmPedCompra"), QStringLiteral("Pedido de Compra - Registro e Manutenção"));
        // Gives this window a splitter with two panes, so that the dispatcher's treatment of
        // splitters can be checked on a window it opened itself.
        auto* s = new QSplitter(w);
        s->addWidget(new QWidget);
        s->addWidget(new QWidget);
        return w;
    });
    RegistraJanela(QStringLiteral("frmHistoricoOrcamento"), [](QWidget*) { return Janela(QStringLiteral("frmHistoricoOrcamento"), QStringLiteral("Movimentação de DAV")); });
    RegistraJanela(QStringLiteral("frmNCM"), [](QWidget*) { return Janela(QStringLiteral("frmNCM"), QStringLiteral("NCM")); });
    RegistraJanela(QStringLiteral("frmFmcPre"), [](QWidget*) { return Janela(QStringLiteral("frmFmcPre"), QStringLiteral("Formação de Preço")); });
    RegistraJanela(QStringLiteral("frmCompromissosRepetitivos"), [](QWidget*) { return Janela(QStringLiteral("frmCompromissosRepetitivos"), QStringLiteral("Compromissos Repetitivos")); });
    RegistraJanela(QStringLiteral("frmImpRps"), [](QWidget*) { return Janela(QStringLiteral("frmImpRps"), QStringLiteral("RPS")); });
    // Does not go through Janela, so g_criadas has no entry for this window; its test looks at the
    // recorded mode instead. The cast gives the lambda the return type QWidget*.
    RegistraJanela(QStringLiteral("frmManGrade"), [](QWidget*) {
        auto* w = new ModoGrade;
        w->setWindowTitle(QStringLiteral("União de Grades"));
        return static_cast<QWidget*>(w);
    });
    // Modal windows that close themselves as soon as they are shown.
    for (const char* nome : {"frmCusMed", "frmSugVen"}) {
        // The lambdas below run long after this loop has ended, so they capture their own copy of
        // the name.
        const QString n = QString::fromLatin1(nome);
        RegistraJanela(n, [n](QWidget* pai) {
            auto* d = new DialogoAutomatico(pai);
            g_criadas[n.toLower()]++;
            // A second counter under the name plus "-fim" rises when the dialog is destroyed,
            // whoever deletes it. Comparing it with the creation count tells a dialog made per
            // call from one that is kept.
            QObject::connect(d, &QObject::destroyed, [n] { g_criadas[n.toLower() + "-fim"]++; });
            return static_cast<QWidget*>(d);
        });
    }
    // A window the dispatcher does not list: the dispatcher must not open it.
    RegistraJanela(QStringLiteral("frmForaDaLista"), [](QWidget*) { return Janela(QStringLiteral("frmForaDaLista"), QStringLiteral("Fora")); });
}

// Common ground for the window tests: messages are answered by code, session state is reset, and
// settings go to a temporary folder. Tests that touch just the tables use plain TEST and do
// without all of this.
class Principal : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        RegistraJanelasTeste();
        g_mensagens.clear();
        g_criadas.clear();
        // Answers OK at once and keeps a copy of the message, so no box waits for a person and the
        // text, title and type can be checked afterwards. int(idOK) makes the lambda return a
        // plain int.
        DefineRespostaMensagens([](const TMensagemMostrada& m) {
            g_mensagens.append(m);
            return int(idOK);
        });
        // The reset comes before the assignment below, so that the database type set for the test
        // is the one that stays.
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        // A new folder per test keeps settings written by one test out of the next; QTemporaryDir
        // removes it when the fixture is destroyed.
        m_ini.reset(new QTemporaryDir);
        // On Unix, Qt takes its temporary path from TMPDIR, so code asking for that path lands in
        // the test's own folder.
        qputenv("TMPDIR", m_ini->path().toUtf8());
    }
    // Takes the handler out again, so messages raised outside this fixture are not recorded in
    // g_mensagens.
    void TearDown() override { DefineRespostaMensagens(nullptr); }

    // Main window shown for a user holding those permissions, gated as after a login.
    std::unique_ptr<TfrmMenu> Abre(std::initializer_list<int> permissoes, bool layoutNovo = false)
    {
        // The permissions must be in the session before AplicaPermissoes runs below, since that
        // call turns them into enabled and visible items.
        Permissoes(permissoes);
        auto m = std::make_unique<TfrmMenu>();
        m->resize(1280, 800);
        QSettings ini(QDir(m_ini->path()).filePath(QStringLiteral("TESTE.INI")), QSettings::IniFormat);
        // QSettings returns a value set on the same object immediately, so LeLayout sees the
        // chosen layout without a sync() in between.
        ini.setValue(QStringLiteral("MENU/LayoutNovo"), layoutNovo);
        m->LeLayout(ini);
        m->AplicaPermissoes();
        m->show();
        return m;
    }
    int BotoesTarefa(TfrmMenu& m) { return m.BotoesTarefa().size(); }
    // Outlives the windows, which are locals of the test bodies, so the folder is still there
    // while they are being destroyed.
    std::unique_ptr<QTemporaryDir> m_ini;
};

TEST_F(Principal, MenusEToolbarsSeguemAsPermissoesDoUsuario)
{
    // 39 is granted without 35 on purpose: the Compras > Registro handler would accept it, yet the
    // toolbar button is tagged 35 and must stay hidden, while the untagged menu item stays
    // enabled.
    auto m = Abre({1, 3, 39, 41, 73});
    struct Caso {
        const char* item;
        bool habilitado;
    } menus[] = {
        {"Parceiro > Cadastro", true},           // Tag 0: always enabled, the handler tests 1 or 280
        {"Parceiro > Histórico", false},         // 323
        {"Parceiro > Movimentação de DAV", false}, // 324
        {"Parceiro > Mala Direta > Registro", true}, // 41
        {"Produtos > Cadastro", true},           // 3
        {"Produtos > Preços > Aplica", false},   // needs 70 or 318 at activation
        {"Compras > Pedidos > Autorizar", true}, // 73
        {"Compras > Registro", true},            // Tag 0
        {"Tabelas > NCM", false},                // 383, as the tree tests it
        {"Produtos > Disponibilidade de Entrega", false}, // 281, as under Parceiro
        {"Usuários > Cadastro", false},          // 4
    };
    for (const Caso& c : menus) {
        QAction* a = m->ItemMenu(QString::fromUtf8(c.item));
        // Stops the test on a path that is not found, before the pointer is used; the path in the
        // message tells which row is wrong.
        ASSERT_TRUE(a) << c.item;
        EXPECT_EQ(a->isEnabled(), c.habilitado) << c.item;
    }
    // A missing permission shows in two ways. A button placed directly on the bar disappears, as
    // Produtos > Saldo does without 40, while an entry inside a drop-down stays visible but
    // disabled, as Contratos does without 52.
    struct CasoBarra {
        const char* item;
        bool visivel;
        bool habilitado;
    } barras[] = {
        {"Parceiros > Cadastro", true, true},       // Tag 0
        {"Parceiros > Resumo de Débitos", false, true}, // 286
        {"Parceiros > Mala Direta > Registro", true, true}, // drop-down item, 41
        {"Parceiros > Outros > Contratos", true, false},    // drop-down item, 52
        {"Produtos > Produtos", true, true},        // 3
        {"Produtos > Saldo", false, true},          // 40
        {"Compras > Registro", false, true},        // toolbar Tag 35 although the handler takes 39
        {"Produtos > Protocolo\\Convênio ICMS", true, true}, // Tag 0, does nothing
        {"Produtos > Sugestões de Lista de Presentes", false, true}, // 388, as in the menu
    };
    for (const CasoBarra& c : barras) {
        QAction* a = m->ItemBarra(QString::fromUtf8(c.item));
        ASSERT_TRUE(a) << c.item;
        EXPECT_EQ(a->isVisible(), c.visivel) << c.item;
        // The enabled state is compared for visible items alone, so for rows expected to be hidden
        // the habilitado column is informative.
        if (c.visivel)
            EXPECT_EQ(a->isEnabled(), c.habilitado) << c.item;
    }
    // Vendas has no item the user may see: the toolbar is closed and unticked.
    EXPECT_FALSE(m->ItemVisualizar(QStringLiteral("mn_venda"))->isChecked());
    // isVisible() is also false while the main window is hidden, so these checks depend on Abre
    // having shown it. They also need the classic layout, because the new one hides the toolbars.
    EXPECT_FALSE(m->Barra(QStringLiteral("TBVendas"))->isVisible());
    // Parceiros holds drop-downs and never counts as empty.
    EXPECT_TRUE(m->Barra(QStringLiteral("TBParceiro"))->isVisible());
}

TEST_F(Principal, TrocaDeUsuarioRefazAsPermissoes)
{
    auto m = Abre({});
    EXPECT_FALSE(m->ItemMenu(QStringLiteral("Parceiro > Histórico"))->isEnabled());
    Permissoes({323});
    // Changing the session array leaves the open window as it was; this call recomputes the
    // gating. The item was disabled at first, so the test shows that a later pass can enable items
    // as well as disable them.
    m->AplicaPermissoes();
    EXPECT_TRUE(m->ItemMenu(QStringLiteral("Parceiro > Histórico"))->isEnabled());
}

TEST_F(Principal, CliqueNaArvoreAbreAJanelaUmaVezComUmBotao)
{
    auto m = Abre({1}, true);
    m->AbrePainelMenu();
    EXPECT_TRUE(m->PainelMenuVisivel());
    // Tree rows are counted from 1, and group rows count too: row 1 is a group, so the first
    // command is row 2.
    m->SelecionaLinhaArvore(2); // Parceiro > Cadastro
    m->CliqueArvore();
    EXPECT_FALSE(m->PainelMenuVisivel());
    ASSERT_TRUE(m->FormAtual());
    // The object name keeps the capitals of the registered name, although the creation counters
    // use lower case.
    EXPECT_EQ(m->FormAtual()->objectName(), "frmParceiro");
    // The selected action survives the click: a second click brings the same window forward.
    m->CliqueArvore();
    EXPECT_EQ(g_criadas.value("frmparceiro"), 1);
    EXPECT_EQ(m->AreaTrabalho()->subWindowList().size(), 1);
    EXPECT_EQ(BotoesTarefa(*m), 1);
    QToolButton* b = m->BotaoTarefa(QStringLiteral("frmParceiro"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text(), "Cadastro de Parceiros");
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(g_mensagens.isEmpty());
}

TEST_F(Principal, ArvoreTestaAPermissaoDaAcao)
{
    // Two layers can refuse a click. An action with a Tag is stopped by the generic text: row 191
    // without 383 gives "Usuário sem a permissão: 383". An action with Tag 0 gets through to its
    // handler, which answers in its own words, as row 5 does without 324. Where both strings are
    // empty, the row must neither open a window nor show a message.
    struct Caso {
        int linha;
        std::initializer_list<int> permissoes;
        const char* mensagem; // empty: opens
        const char* janela;
    } casos[] = {
        {191, {}, "Usuário sem a permissão: 383", ""},         // NCM: action Tag 383
        {191, {383}, "", "frmNCM"},
        {5, {}, "Usuário sem permissão 324 - Acesso a Movimentação de DAV.", ""}, // action Tag 0, handler tests 324
        {5, {324}, "", "frmHistoricoOrcamento"},
        {2, {}, "Usuário não tem permissão para acessar o Cadastro de Parceiros!", ""},
        {2, {280}, "", "frmParceiro"},
        {190, {}, "", ""},                                     // Fretes por Região e Peso: no action
        {1, {}, "", ""},                                       // a group row
    };
    for (const Caso& c : casos) {
        // A new main window per case, because a form left open by the previous case would still be
        // in the work area and spoil the check that nothing opened.
        auto m = Abre(c.permissoes, true);
        // Cleared after Abre, so that just the messages caused by the click are counted.
        g_mensagens.clear();
        m->SelecionaLinhaArvore(c.linha);
        m->CliqueArvore();
        const QString esperado = QString::fromUtf8(c.mensagem);
        if (esperado.isEmpty()) {
            EXPECT_TRUE(g_mensagens.isEmpty()) << c.linha;
        } else {
            ASSERT_EQ(g_mensagens.size(), 1) << c.linha;
            EXPECT_EQ(g_mensagens[0].mensagem, esperado);
            EXPECT_EQ(g_mensagens[0].titulo, "Aviso");
            EXPECT_EQ(g_mensagens[0].tipo, 1);
        }
        const QString janela = QString::fromUtf8(c.janela);
        if (janela.isEmpty())
            EXPECT_TRUE(m->AreaTrabalho()->subWindowList().isEmpty()) << c.linha;
        else
            EXPECT_TRUE(m->FormAtual() && m->FormAtual()->objectName() == janela) << c.linha;
    }
}

TEST_F(Principal, ComandosDaBarraTestamAsPermissoesDoMenu)
{
    // The toolbar commands test the permission of their menu commands.
    auto m = Abre({});
    m->ExecutaAcao(QStringLiteral("acCompromissosRep"));
    m->ExecutaAcao(QStringLiteral("acccImpBoleto"));
    ASSERT_EQ(g_mensagens.size(), 2);
    EXPECT_EQ(g_mensagens[0].mensagem, "Usuário não tem permissão para acessar compromissos repetitivos!");
    EXPECT_EQ(g_mensagens[1].mensagem, "Usuário não tem permissão para Re-imprimir Boletos!");
    // AplicaPermissoes is deliberately not called after this: the command opens its window all the
    // same, which shows that the handler tests the session when it runs and not the state the
    // items were given earlier.
    Permissoes({272});
    g_mensagens.clear();
    m->ExecutaAcao(QStringLiteral("acCompromissosRep"));
    EXPECT_TRUE(g_mensagens.isEmpty());
    ASSERT_TRUE(m->FormAtual());
    EXPECT_EQ(m->FormAtual()->objectName(), "frmCompromissosRepetitivos");
}

TEST_F(Principal, RecusaDoComandoSemAPermissao)
{
    auto m = Abre({});
    struct Caso {
        const char* acao;
        const char* mensagem;
    } casos[] = {
        {"acLanEst", "Usuário sem as permissões:\r\n170 - Lançamento avulso no estoque e 181 - Transferir produtos entre sub-estoques."},
        {"acRegCom", "Usuário não tem permissão para \"35 - Digitar Compras\" ou \"39 - Consultar Compras\"!"},
        {"acSaldoPorGrade", "Usuário não tem permissão para acessar Saldo Por Grade!"},
    };
    for (const Caso& c : casos) {
        // One window serves all the cases, so without this clear the second case would find two
        // messages and the size check would fail.
        g_mensagens.clear();
        m->ExecutaAcao(QString::fromUtf8(c.acao));
        ASSERT_EQ(g_mensagens.size(), 1) << c.acao;
        EXPECT_EQ(g_mensagens[0].mensagem, QString::fromUtf8(c.mensagem)) << c.acao;
        EXPECT_EQ(g_mensagens[0].titulo, "Aviso");
        EXPECT_EQ(g_mensagens[0].tipo, 1);
    }
}

TEST_F(Principal, TestesDeFuncionalidadeEBancoAntesDeAbrir)
{
    // The demo database has PEDDESESP and ZariVav but not PRODCART; ST_FPV2 and ATUNFE are
    // taken away here (ATUNFE given back below).
    ExecutaComoSuperusuario(s_banco, QStringLiteral("DELETE FROM zelvar.ZV_FUN WHERE NOMFUN IN ('ATUNFE', 'ST_FPV2')"));
    // acMTFiscal depends on this value: with 1 it answers that the option exists for Oracle alone.
    TipoBancoSessao = 1;
    auto m = Abre({351, 356, 352});
    struct Caso {
        const char* acao;
        const char* mensagem;
        const char* janela;
    } casos[] = {
        {"acFormaCusto", "Funcionalidade Formação de Preço de Venda para Atacado [ST_FPV2] não encontrada no banco de dados. Atualize o banco de dados.", ""},
        {"acForCus", "", "frmFmcPre"},
        {"ac_ProdutosCartoes", "Funcionalidade \"PRODCART\" não disponibilizada.", ""},
        {"acAtuNFE", "Funcionalidade \"ATUNFE\" não disponibilizada. Atualize o banco de dados.", ""},
        {"acMTFiscal", "Opção disponível somente para banco de dados Oracle", ""},
        {"acEscrituracaoFiscalDigital", "Opção indisponível. Consulte o suporte!", ""},
        {"acTabCambio", "Não existe moedas cadastradas!", ""},
        {"acConciliacaoRecibosProvServicos", "", "frmImpRps"},
        {"ac_IntegracaoSynchro", "Funcionalidade Mapa Resumo \"MAPA_RES2\" não disponibilizada.", ""},
    };
    for (const Caso& c : casos) {
        g_mensagens.clear();
        // Windows opened by an earlier case have to go first, or frmFmcPre from the second case
        // would still be in the work area for the third.
        m->AreaTrabalho()->closeAllSubWindows();
        // Closing a subwindow leaves its deletion queued, and no event loop is running in the test
        // body, so the queued deletions are carried out here by hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m->ExecutaAcao(QString::fromUtf8(c.acao));
        const QString msg = QString::fromUtf8(c.mensagem);
        if (msg.isEmpty())
            EXPECT_TRUE(g_mensagens.isEmpty()) << c.acao;
        else {
            ASSERT_EQ(g_mensagens.size(), 1) << c.acao;
            EXPECT_EQ(g_mensagens[0].mensagem, msg) << c.acao;
        }
        // Tests the first character, so an empty name skips the check. Refusals are judged by
        // their message, openings by the current form as well.
        if (*c.janela)
            EXPECT_TRUE(m->FormAtual() && m->FormAtual()->objectName() == QString::fromUtf8(c.janela)) << c.acao;
    }
    // The feature row present: NF-e status with messaging kind 0 refuses with an error box.
    ExecutaComoSuperusuario(s_banco, QStringLiteral("INSERT INTO zelvar.ZV_FUN (NOMFUN) VALUES ('ATUNFE')"));
    g_mensagens.clear();
    // The same command on the same window was refused a moment ago for want of the feature. It now
    // gets past that test, so the row has to be looked up when the command runs and not remembered
    // from the first refusal.
    m->ExecutaAcao(QStringLiteral("acAtuNFE"));
    ASSERT_EQ(g_mensagens.size(), 1);
    EXPECT_EQ(g_mensagens[0].mensagem, "Atualização de status de NF-e não permitida quando Mensageria utilizada for Zelvar Middleware.");
    EXPECT_EQ(g_mensagens[0].tipo, 0);
}

TEST_F(Principal, JanelasModaisPorChamadaOuUmaSoVez)
{
    auto m = Abre({201, 288});
    // Two rounds are needed to tell the policies apart: after a single one, both dialogs would
    // show a creation count of 1.
    for (int i = 0; i < 2; ++i) {
        m->ExecutaAcao(QStringLiteral("acCusMed"));
        m->ExecutaAcao(QStringLiteral("acSugVen"));
    }
    // Average cost: created and destroyed per call; suggestions: created once and kept.
    EXPECT_EQ(g_criadas.value("frmcusmed"), 2);
    EXPECT_EQ(g_criadas.value("frmcusmed-fim"), 2);
    EXPECT_EQ(g_criadas.value("frmsugven"), 1);
    // Still 0 because the main window is alive at this point; a dialog that is kept must not have
    // been destroyed between the calls.
    EXPECT_EQ(g_criadas.value("frmsugven-fim"), 0);
    // Dialogs shown modally stay out of the work area, so neither command may leave a subwindow
    // behind.
    EXPECT_TRUE(m->AreaTrabalho()->subWindowList().isEmpty());
}

TEST_F(Principal, DespachanteAbrePorNomeEmQualquerCaixa)
{
    auto m = Abre({});
    for (const char* nome : {"FRMPEDCOMPRA", "frmpedcompra", "frmPedCompra"})
        m->AbreFormulario(QString::fromLatin1(nome));
    // Three spellings, one creation: the second and third calls must find the window that the
    // first one opened.
    EXPECT_EQ(g_criadas.value("frmpedcompra"), 1);
    EXPECT_EQ(BotoesTarefa(*m), 1);
    QWidget* w = m->FormAtual();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "frmPedCompra");
    // Centred in the work area.
    QMdiSubWindow* sub = m->AreaTrabalho()->subWindowList().value(0);
    const QSize area = m->AreaTrabalho()->viewport()->size();
    // The subwindow is measured with its frame, not the 300x200 of the widget inside. In an area
    // 1000 wide, a frame of 308 would start at (1000 - 308) / 2 = 346.
    EXPECT_EQ(sub->x(), (area.width() - sub->width()) / 2);
    EXPECT_EQ(sub->y(), (area.height() - sub->height()) / 2);
    // Splitters stop collapsing and keep 20 pixels.
    QSplitter* s = w->findChild<QSplitter*>();
    EXPECT_FALSE(s->childrenCollapsible());
    // A plain QWidget has a minimum width of 0, so reaching 20 shows that the dispatcher set it on
    // the pane.
    EXPECT_GE(s->widget(0)->minimumWidth(), 20);
    // The caption of 39 characters is cut to 22 and "...", the hint keeps it whole.
    QToolButton* b = m->BotaoTarefa(QStringLiteral("frmPedCompra"));
    // 22 characters plus three dots make 25. "Cadastro de Parceiros", at 21 characters, appears
    // whole on its button in the tree click test.
    EXPECT_EQ(b->text(), "Pedido de Compra - Reg...");
    EXPECT_EQ(b->toolTip(), "Pedido de Compra - Registro e Manutenção");
    // Minimised, it comes back to normal when asked for again.
    sub->showMinimized();
    m->AbreFormulario(QStringLiteral("frmPedCompra"));
    EXPECT_FALSE(sub->isMinimized());
    // Names outside the list, or listed but not built, open nothing.
    for (const char* nome : {"frmForaDaLista", "frmIntegracaoSynchro", "frmExpACContabil"})
        m->AbreFormulario(QString::fromLatin1(nome));
    // This name does have a registered factory, so the 0 shows that the dispatcher's own list
    // decides before the registry is used.
    EXPECT_EQ(g_criadas.value("frmforadalista"), 0);
    EXPECT_EQ(m->AreaTrabalho()->subWindowList().size(), 1);
    // Closing the window removes its button.
    sub->close();
    // The deletion is deferred, so the queue is run by hand before the buttons are counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(BotoesTarefa(*m), 0);
    EXPECT_EQ(m->FormAtual(), nullptr);
    // A hidden start-up form is found, not shown, and still gets its button.
    QWidget inicial;
    // No factory is registered under this name. The dispatcher has to find the existing widget by
    // its object name, again in any case, and the pointer comparison below proves it is this one
    // and not a new window.
    inicial.setObjectName(QStringLiteral("frmAchaPar"));
    inicial.setWindowTitle(QStringLiteral("Pesquisa de Parceiros"));
    m->AbreFormulario(QStringLiteral("FRMACHAPAR"));
    EXPECT_EQ(m->FormAtual(), &inicial);
    EXPECT_FALSE(inicial.isVisible());
    EXPECT_TRUE(m->BotaoTarefa(QStringLiteral("frmAchaPar")));
    // União de Grades starts in its mode.
    m->AbreFormulario(QStringLiteral("FRMMANGRADE"));
    // ModoGrade is private to this test, so the main window cannot know the type; DefineModo has
    // to be reached by name through Qt's meta-object system.
    auto* g = qobject_cast<ModoGrade*>(m->FormAtual());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Modo, 1);
    EXPECT_EQ(g->Texto, "União de Grades");
}

TEST_F(Principal, BotaoPressionadoSegueAJanelaAtiva)
{
    auto m = Abre({});
    m->AbreFormulario(QStringLiteral("frmParceiro"));
    m->AbreFormulario(QStringLiteral("frmNCM"));
    EXPECT_TRUE(m->BotaoTarefa(QStringLiteral("frmNCM"))->isChecked());
    EXPECT_FALSE(m->BotaoTarefa(QStringLiteral("frmParceiro"))->isChecked());
    // subWindowList() returns creation order by default, so index 0 is frmParceiro although frmNCM
    // was opened last and is the active one.
    QMdiSubWindow* parceiro = m->AreaTrabalho()->subWindowList().value(0);
    parceiro->showMinimized();
    // One click has to do three things: restore the minimised window, make it active, and move the
    // pressed state over from the other button.
    m->BotaoTarefa(QStringLiteral("frmParceiro"))->click();
    EXPECT_FALSE(parceiro->isMinimized());
    EXPECT_EQ(m->AreaTrabalho()->activeSubWindow(), parceiro);
    EXPECT_TRUE(m->BotaoTarefa(QStringLiteral("frmParceiro"))->isChecked());
    EXPECT_FALSE(m->BotaoTarefa(QStringLiteral("frmNCM"))->isChecked());
}

TEST(TabelasDoMenu, ArvoreAcoesEDespachanteConsistentes)
{
    // The row count is fixed here, so adding or removing a menu row means changing this number
    // too. It is checked first, as the loops below walk the whole table.
    ASSERT_EQ(QtdeMenuZelvar, 236u);
    EXPECT_EQ(MenuZelvar[0].Level, 0);
    // A row may go at most one level deeper than the row before it. A level 2 right after a level
    // 0 would have no parent to hang from in the tree. Going back up by several levels at once is
    // fine.
    for (std::size_t i = 1; i < QtdeMenuZelvar; ++i)
        EXPECT_LE(MenuZelvar[i].Level, MenuZelvar[i - 1].Level + 1) << i + 1;
    // Every action a tree row names exists, and every action's row names it back.
    for (std::size_t i = 0; i < QtdeMenuZelvar; ++i)
        if (*MenuZelvar[i].ActionName)
            EXPECT_TRUE(LocalizaAcaoPrincipal(MenuZelvar[i].ActionName)) << MenuZelvar[i].ActionName;
    // linhaArvore counts from 1 and 0 or less means no tree row, hence the filter and the - 1: row
    // 2 is MenuZelvar[1]. The names are compared without regard to case.
    for (std::size_t i = 0; i < QtdeAcoesPrincipais; ++i)
        if (AcoesPrincipais[i].linhaArvore > 0)
            EXPECT_STRCASEEQ(MenuZelvar[AcoesPrincipais[i].linhaArvore - 1].ActionName, AcoesPrincipais[i].nome);
    ASSERT_EQ(QtdeFormulariosDespachante, 183u);
    // Names go in as lower case, so two entries that differ only in capitals would merge and the
    // size would drop below 183. The same set then answers the lookups for the actions' forms.
    QSet<QString> nomes;
    for (std::size_t i = 0; i < QtdeFormulariosDespachante; ++i)
        nomes.insert(QString::fromLatin1(FormulariosDespachante[i]).toLower());
    EXPECT_EQ(nomes.size(), 183);
    // Windows the actions open by name are in the dispatcher's list (Synchro's is not, on purpose).
    for (std::size_t i = 0; i < QtdeAcoesPrincipais; ++i)
        if (AcoesPrincipais[i].execucao == TExecucao::Abre && std::string(AcoesPrincipais[i].nome) != "ac_IntegracaoSynchro")
            EXPECT_TRUE(nomes.contains(QString::fromUtf8(AcoesPrincipais[i].formulario).toLower())) << AcoesPrincipais[i].nome;
}

TEST(TabelasDoMenu, ComandoQueAbreCadaJanela)
{
    // A window counts as reachable when some item leading to it is usable and the handler's
    // own test passes; every case below is a route of the tables as the window builds it.
    struct Caso {
        const char* nome;
        std::initializer_list<int> permissoes;
        bool alcanca;
    } casos[] = {
        {"frmUsuarios", {}, false},
        {"FRMUSUARIOS", {4}, true},
        // Untagged items, the handler asks 1 or 280.
        {"frmParceiro", {}, false},
        {"frmParceiro", {280}, true},
        // Menu untagged, toolbar 35, handler 35 or 39.
        {"frmRegCompras", {39}, true},
        {"frmRegCompras", {}, false},
        // Menu and toolbar untagged, but the handler asks 428.
        {"frmSaldoGrade", {}, false},
        {"frmSaldoGrade", {428}, true},
        // Writes ZV_MUN: the municipality register's permission.
        {"frmcompararmunicipios", {}, false},
        {"frmcompararmunicipios", {117}, true},
        // Two commands open it, both ask 318.
        {"frmFmcPre", {}, false},
        {"frmFmcPre", {318}, true},
        {"frmCambio", {7}, true},
        {"frmCambio", {}, false},
        // Shown modally, never through the dispatcher; no command at all; unknown.
        {"frmCusMed", {201}, false},
        {"frmCopiaPermisUsuario", {4, 236}, false},
        {"frmNada", {}, false},
        {"", {}, false},
    };
    for (const Caso& c : casos) {
        // No main window is built here: the answer comes from the tables plus the predicate, which
        // reads the session filled in at this point. For frmRegCompras with 39, the toolbar item
        // asks 35 and is out, but the menu item has no tag and the handler accepts 39, so the
        // window is reachable.
        Permissoes(c.permissoes);
        EXPECT_EQ(ComandoAbreFormulario(QString::fromLatin1(c.nome), TemPermissao), c.alcanca)
            << c.nome << " with " << c.permissoes.size() << " permissions";
    }
    // With every permission each window an opening command names is reached.
    PermissoesSessao.fill(true);
    for (std::size_t i = 0; i < QtdeAcoesPrincipais; ++i)
        if (AcoesPrincipais[i].execucao == TExecucao::Abre)
            EXPECT_TRUE(ComandoAbreFormulario(QString::fromUtf8(AcoesPrincipais[i].formulario), TemPermissao)) << AcoesPrincipais[i].nome;
    // The permission array is global and this test has no fixture to reset it, so it is emptied
    // before the next test runs.
    PermissoesSessao.fill(false);
}

TEST(TabelasDoMenu, ImagemDaTela)
{
    // Unlike the dispatcher, this lookup respects case: "frmparceiro" gives 37, while
    // "frmParceiro" gives 30, the same image the unknown frmNada receives.
    struct Caso {
        const char* nome;
        int imagem;
    } casos[] = {{"frmProduto", 46}, {"frmParceiro", 30}, {"frmparceiro", 37}, {"frmHistoricoOrcamento", 30}, {"frmNada", 30}};
    for (const Caso& c : casos)
        EXPECT_EQ(TfrmMenu::ImagemDaTela(QString::fromLatin1(c.nome)), c.imagem) << c.nome;
}

TEST_F(Principal, BarrasELayoutNoArquivoIni)
{
    auto m = Abre({});
    const QString arquivo = QDir(m_ini->path()).filePath(QStringLiteral("BARRAS.INI"));
    {
        // No BARRAS section: everything shown.
        QSettings ini(arquivo, QSettings::IniFormat);
        // The file does not exist yet, so this reads pure defaults. The block around it matters
        // too: when it ends, the QSettings destructor writes the pending changes, and the checks
        // below read them through another object.
        m->LeBarras(ini);
        for (const char* v : {"mn_parceiro", "mn_util", "mn_link", "mm_TaskBar"})
            EXPECT_TRUE(m->ItemVisualizar(QString::fromLatin1(v))->isChecked()) << v;
        m->ItemVisualizar(QStringLiteral("mn_tabelas"))->setChecked(false);
        m->ItemVisualizar(QStringLiteral("mm_TaskBar"))->setChecked(false);
        // Adding a toolbar that is already in the window moves it, which stands in for the user
        // dragging it to the bottom edge.
        m->addToolBar(Qt::BottomToolBarArea, m->Barra(QStringLiteral("TBCompras")));
        m->GravaBarras(ini);
        m->GravaLayout(ini);
    }
    QSettings ini(arquivo, QSettings::IniFormat);
    EXPECT_FALSE(ini.value(QStringLiteral("BARRAS/Tabelas")).toBool());
    EXPECT_TRUE(ini.value(QStringLiteral("BARRAS/Parceiro")).toBool());
    EXPECT_FALSE(ini.value(QStringLiteral("BARRAS/TaskBar")).toBool());
    EXPECT_EQ(ini.value(QStringLiteral("POSICOESTBParceiro/DockedTo")).toString(), "TBDockTop");
    // The key joins POSICOES with the toolbar's name, and the value is compared exactly as it is
    // stored, spelling included.
    EXPECT_EQ(ini.value(QStringLiteral("POSICOESTBCompras/DockedTo")).toString(), "TBDockBotton");
    {
        // Another session finds the toolbar where it was left.
        auto outra = Abre({});
        // Reads the settings the first window wrote into a second one, so the position has to come
        // from the file and not from anything the first window holds in memory.
        outra->LeBarras(ini);
        EXPECT_EQ(outra->toolBarArea(outra->Barra(QStringLiteral("TBCompras"))), Qt::BottomToolBarArea);
        EXPECT_EQ(outra->toolBarArea(outra->Barra(QStringLiteral("TBParceiro"))), Qt::TopToolBarArea);
    }
    // toBool() also gives false for a key that is absent, so these two checks alone do not prove
    // that the keys were written; the true values at the end of the test do.
    EXPECT_FALSE(ini.value(QStringLiteral("MENU/LayoutNovo")).toBool());
    EXPECT_FALSE(ini.value(QStringLiteral("GERAL/MenuClaro")).toBool());
    // In memory the user shows Tabelas again; reading the file puts back the stored marks.
    m->ItemVisualizar(QStringLiteral("mn_tabelas"))->setChecked(true);
    // GravaBarras has not run since the box was ticked again, so the file still holds false for
    // Tabelas, and reading it must undo the change on screen.
    m->LeBarras(ini);
    EXPECT_FALSE(m->ItemVisualizar(QStringLiteral("mn_tabelas"))->isChecked());
    EXPECT_FALSE(m->Barra(QStringLiteral("TBTabelas"))->isVisible());
    EXPECT_FALSE(m->BarraTarefas()->isVisible());
    // Light theme saved through the caption of its action; the new layout hides menu and toolbars.
    m->ExecutaAcao(QStringLiteral("ac_PadraoClaro"));
    EXPECT_EQ(m->Acao(QStringLiteral("ac_PadraoClaro"))->text(), "Menu Escuro");
    m->ExecutaAcao(QStringLiteral("acAltMenu"));
    EXPECT_TRUE(m->LayoutNovo());
    EXPECT_FALSE(m->Barra(QStringLiteral("TBParceiro"))->isVisible());
    m->GravaLayout(ini);
    EXPECT_TRUE(ini.value(QStringLiteral("GERAL/MenuClaro")).toBool());
    EXPECT_TRUE(ini.value(QStringLiteral("MENU/LayoutNovo")).toBool());
}

TEST_F(Principal, PainelDaArvoreCresceEmPassosDe50)
{
    // Apart from the smallest case the results are multiples of 50: 800 gives 650, and both 677
    // and 678 give 550, since one more pixel is not enough for another step. At 177 no step fits
    // and the panel stays at 1.
    struct Caso {
        int altura;
        int painel;
    } casos[] = {{800, 650}, {677, 550}, {678, 550}, {177, 1}};
    for (const Caso& c : casos) {
        auto m = Abre({}, true);
        // Lifts the window's own minimum size, which could otherwise stop the resize from reaching
        // the low heights.
        m->setMinimumSize(0, 0);
        m->resize(1000, c.altura);
        if (m->height() != c.altura)
            continue; // the platform keeps a taller window
        m->AbrePainelMenu();
        EXPECT_EQ(m->findChild<QFrame*>(QStringLiteral("pn_menu"))->height(), c.painel) << c.altura;
    }
}

TEST_F(Principal, AlertaDeProblemasNaBase)
{
    auto m = Abre({});
    int chamadas = 0;
    // Takes the place of the database check. Returning 1 reports a problem, which is what makes
    // the alert button appear, and the counter shows how often the check was asked for.
    m->VerificaProblemasNaBase = [&] {
        ++chamadas;
        return 1;
    };
    // The timer's handler is called directly, so the test does not have to wait for an interval to
    // pass.
    m->tmAlertTimer();
    EXPECT_TRUE(m->BotaoAlerta()->isVisible());
    EXPECT_TRUE(m->TimerAlerta()->isActive());
    m->tmAlertTimer();
    EXPECT_EQ(chamadas, 1); // checked once per process
    // The level decides what a click on the alert does: at 3 the user is told to contact the
    // administrator, and at 0 the click stops the alert timer.
    NivelUsuario = 3;
    m->btAlertClick();
    ASSERT_EQ(g_mensagens.size(), 1);
    EXPECT_EQ(g_mensagens[0].mensagem, "Existem lançamentos não confirmados. Comunique ao administrador do sistema");
    NivelUsuario = 0;
    m->btAlertClick();
    EXPECT_FALSE(m->TimerAlerta()->isActive());
}

TEST_F(Principal, GanchosDaAtivacaoEDoFechamento)
{
    Permissoes({73});
    // Built without Abre, so the test never calls AplicaPermissoes itself. The menu states checked
    // below must therefore come from the activation.
    TfrmMenu m;
    int primeira = 0, ativacoes = 0;
    m.AoPrimeiraAtivacao = [&] { ++primeira; };
    m.AoAtivar = [&] { ++ativacoes; };
    bool deixa = false;
    // The hook's answer decides whether the window may close. deixa is captured by reference, so
    // flipping it later changes the answer without installing a new hook.
    m.AoFechar = [&] { return deixa; };
    m.show();
    // Adds an activation to the one that comes with show(). The first-time hook must stay at 1,
    // while the other is checked with a lower bound because the platform may deliver further
    // activations.
    m.Ativacao();
    EXPECT_EQ(primeira, 1);
    EXPECT_GE(ativacoes, 2);
    // ItemMenu takes an item's object name here, as well as the caption path used in the other
    // tests.
    EXPECT_TRUE(m.ItemMenu(QStringLiteral("MenuAutorizaPedidos"))->isEnabled());
    EXPECT_FALSE(m.ItemMenu(QStringLiteral("ProdutosAplicaPreco"))->isEnabled());
    EXPECT_FALSE(m.close());
    deixa = true;
    EXPECT_TRUE(m.close());
}

TEST_F(Principal, TelasDosDoisLayouts)
{
    // The folder is a string literal defined by the build and is created if absent. The pictures
    // are meant for a person to look at: the test checks that they were saved, not what they show.
    const QString pasta = QStringLiteral(ZV_TELAS_DIR);
    QDir().mkpath(pasta);
    for (bool novo : {false, true}) {
        auto m = Abre({1, 3, 4, 17, 19, 41, 72, 73, 104, 189}, novo);
        m->AbreFormulario(QStringLiteral("frmParceiro"));
        m->AbreFormulario(QStringLiteral("frmPedCompra"));
        // Pending activations must be handled before a row is selected, because rebuilding the
        // tree afterwards would lose the selection.
        QApplication::processEvents(); // activation rebuilds the tree
        if (novo) {
            m->AbrePainelMenu();
            m->SelecionaLinhaArvore(48); // Compras > Pedidos > Registro
            // Opens the selected row and its ancestors up to the root, so that the row can be seen
            // in the picture.
            for (QTreeWidgetItem* i = m->ArvoreMenu()->currentItem(); i; i = i->parent())
                i->setExpanded(true);
        }
        const QString arquivo = pasta + (novo ? QStringLiteral("/layout_novo.png") : QStringLiteral("/layout_classico.png"));
        EXPECT_TRUE(m->grab().save(arquivo));
    }
}

} // namespace

#include "test_principal.moc"

namespace {
// Finds a menu by the object name of its menu action, then an entry by its exact caption. Just the
// direct entries of that menu are compared, not those of its submenus, and the first match wins.
QAction* Comando(TfrmMenu& m, const char* menu, const char* caption)
{
    for (QMenu* mn : m.findChildren<QMenu*>())
        if (mn->menuAction()->objectName() == QLatin1String(menu))
            for (QAction* a : mn->actions())
                if (a->text() == QLatin1String(caption))
                    return a;
    // A null result means that the menu or the caption does not exist, so a renamed entry shows up
    // here first.
    return nullptr;
}
} // namespace

TEST_F(Principal, ComandosDeEdicaoEJanela)
{
    auto m = Abre({});
    auto* campo = new QLineEdit;
    // addSubWindow wraps the field in a subwindow and takes ownership of it, so the field is not
    // deleted by the test. That wrapper also counts among the children later on.
    m->AreaTrabalho()->addSubWindow(campo)->show();
    m->activateWindow();
    campo->setFocus();
    QApplication::processEvents();
    // The editing commands are meant for the field that has the focus. Without it the later checks
    // would fail for an unrelated reason, so the test stops here.
    ASSERT_EQ(QApplication::focusWidget(), campo);
    // ASSERT_NE inside a lambda returns from the lambda alone: a missing command is reported and
    // skipped, and the test goes on.
    auto edita = [&](const char* caption) {
        QAction* a = Comando(*m, "MenuItemEditar", caption);
        ASSERT_NE(a, nullptr) << caption;
        a->trigger();
    };
    campo->setText("abc");
    // Moving the cursor clears any selection, so the Apagar that follows has nothing to delete and
    // must leave "abc" untouched.
    campo->setCursorPosition(0);
    // Apagar deletes the selection only.
    edita("Apagar");
    EXPECT_EQ(campo->text(), "abc");
    edita("SelecionarTudo");
    EXPECT_EQ(campo->selectedText(), "abc");
    edita("Copiar");
    EXPECT_EQ(QApplication::clipboard()->text(), "abc");
    edita("Apagar");
    EXPECT_EQ(campo->text(), "");
    edita("Colar");
    // Apagar must not have touched the clipboard: the pasted "abc" is what Copiar put there before
    // the field was emptied.
    EXPECT_EQ(campo->text(), "abc");
    // Start 1 and length 1 select the "b" of "abc", so cutting leaves "ac" in the field and "b" on
    // the clipboard.
    campo->setSelection(1, 1);
    edita("Recortar");
    EXPECT_EQ(campo->text(), "ac");
    EXPECT_EQ(QApplication::clipboard()->text(), "b");

    // Window commands act on every child, the field's window included.
    m->AbreFormulario("frmParceiro");
    m->AbreFormulario("frmNCM");
    ASSERT_EQ(m->AreaTrabalho()->subWindowList().size(), 3);
    Comando(*m, "MenuItemJanela", "Minimizar Todas")->trigger();
    for (QMdiSubWindow* s : m->AreaTrabalho()->subWindowList())
        EXPECT_TRUE(s->isMinimized()) << s->windowTitle().toStdString();
    Comando(*m, "MenuItemJanela", "Fechar Todas")->trigger();
    QApplication::processEvents();
    // Counts visible windows instead of the length of the list, because a closed subwindow can
    // stay listed until its deferred deletion has run.
    int abertas = 0;
    for (QMdiSubWindow* s : m->AreaTrabalho()->subWindowList())
        abertas += s->isVisible() ? 1 : 0;
    EXPECT_EQ(abertas, 0);
}
