// "Novo Inventário" (the product-action window in mode 1) driven offscreen as a stock keeper
// uses it. The fixture clears the demo's balances and inventories of branch 001 and stocks:
//   001/098101 rice        Contagem teste, producer and supplier 001/401, class 1;
//                           10 (reserve 1) in Principal, 5 (reserve 0,5) in Depósito
//   001/098102 beans       Contagem teste, producer and supplier 001/402, class 2; 4 in Principal
//   001/098103 a kit (kit number set)         3 in Principal
//   001/098104 a box whose balance is kept under size 1 (packaging control): 12
//   001/098105 an inactive grade item         2
//   001/098106 a deactivated product          6
//   001/098107 producer 001/402, supplier 001/401, class 2; 7 in Depósito only
//   001/098151 .. 098170 "Auditoria teste": twenty items, one balance row each
// New inventories are read back from ZV_INV and ZV_IIN.
#include "ZVDACAOPROD.h"
#include "ZVFACAOPRO.h"
#include "ZVFINVAB.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUSQLAD.h"
#include "ZvdInven.h"
#include "ZvfInven.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>

// Drives the stock-count creation window against a test database and compares the messages shown,
// the rows written and the state the window is left in. The first fixture seeds the data once per
// suite, then empties the inventories of branch 001 and builds a new data module and window for
// each test. ConfiguraAcao holds its caller in a modal loop, so the steps are queued beforehand
// and run inside that loop. Some tests bypass the window and call the SQL builder, the insert or
// the random draw directly. The last suite starts the whole program and reaches the window through
// its menu. The printer below is global so that GoogleTest finds it by argument-dependent lookup.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// Each product isolates one rule: 098105 is inactive only through GRAATI 'F', 098106 only through
// SIGNAT -2, and 098107 has different producer and supplier so those filters can be told apart.
// NUMITE NULL and 0 both mean "not a kit". Branch 002 holds 40 of 098101, which must never enter a
// total. Its balances are not deleted first, hence the ON CONFLICT updates. The generated codes
// are '0981' followed by 50 + N, so N = 1 gives 098151 and N = 20 gives 098170.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
DELETE FROM ZV_IIN;
DELETE FROM ZV_INV;
DELETE FROM ZV_SAL WHERE CODFIL = '001';
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '   401', 'M'), ('001', '   402', 'M') ON CONFLICT DO NOTHING;
INSERT INTO TD_DEP (CODTAB, DESDEP, DEPATI) VALUES (981, 'Contagem teste', 'T'), (982, 'Auditoria teste', 'T');
INSERT INTO TD_SUB (CODTAB, NOMSUB, CODSAL, SUBATI) VALUES (9810, 'CAIXAS NOVO INV', 1, 'T');
INSERT INTO ZV_SUB (CODITE, CODSUB, NOMEXT, ORDSUB) VALUES ('9811', 9810, 'CX12', 1);
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, TIPPRO, SIGNAT, UNIDAD, DEPART, CLASS1, FILMAR, CODMAR, TIPMAR, ITEMAR,
                    NUMITE) VALUES
    ('001', '098101', 'ARROZ NI', 'ARROZ', '0', 1, 'UN', 981, 1, '001', '   401', 'M', 1, NULL),
    ('001', '098102', 'FEIJAO NI', 'FEIJAO', '0', 1, 'UN', 981, 2, '001', '   402', 'M', 1, 0),
    ('001', '098103', 'KIT NI', 'KIT', '0', 1, 'UN', 981, 1, '001', '   401', 'M', 1, 1),
    ('001', '098104', 'CAIXA NI', 'CAIXA', '0', 1, 'UN', 981, 1, '001', '   401', 'M', 1, NULL),
    ('001', '098105', 'INATIVO NI', 'INATIVO', '0', 1, 'UN', 981, 1, '001', '   401', 'M', 1, NULL),
    ('001', '098106', 'DESATIVADO NI', 'DESATIVADO', '0', -2, 'UN', 981, 1, '001', '   401', 'M', 1, NULL),
    ('001', '098107', 'DEPOSITO NI', 'DEPOSITO', '0', 1, 'UN', 981, 2, '001', '   402', 'M', 1, NULL);
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, TIPPRO, SIGNAT, UNIDAD, DEPART)
SELECT '001', '0981' || (50 + N), 'AUDITORIA ' || N, 'AUDITORIA', '0', 1, 'UN', 982
  FROM GENERATE_SERIES(1, 20) N;
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, GRAATI) VALUES
    ('001', '098101', 0, 0, 'NI-ARROZ', '001', 1, 'UNICA', 'UNICO', 'T'),
    ('001', '098102', 0, 0, 'NI-FEIJAO', '001', 1, 'UNICA', 'UNICO', 'T'),
    ('001', '098103', 0, 0, 'NI-KIT', '001', 1, 'UNICA', 'UNICO', 'T'),
    ('001', '098104', 0, 9811, 'NI-CX', '001', 1, 'UNICA', 'CX12', 'T'),
    ('001', '098105', 0, 0, 'NI-INATIVO', '001', 1, 'UNICA', 'UNICO', 'F'),
    ('001', '098106', 0, 0, 'NI-DESATIVADO', '001', 1, 'UNICA', 'UNICO', 'T'),
    ('001', '098107', 0, 0, 'NI-DEPOSITO', '001', 1, 'UNICA', 'UNICO', 'T');
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, GRAATI)
SELECT '001', '0981' || (50 + N), 0, 0, 'NI-AUD' || N, '001', 1, 'UNICA', 'UNICO', 'T'
  FROM GENERATE_SERIES(1, 20) N;
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR) VALUES
    ('001', '098101', 0, 0, '001', '   401'), ('001', '098102', 0, 0, '001', '   402'),
    ('001', '098107', 0, 0, '001', '   401');
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV) VALUES
    ('001', '001', '098101', 0, 0, 0, 10, 1),
    ('001', '001', '098101', 0, 0, 2, 5, 0.5),
    ('001', '001', '098102', 0, 0, 0, 4, NULL),
    ('001', '001', '098103', 0, 0, 0, 3, 0),
    ('001', '001', '098104', 0, 9811, 0, 12, 0),
    ('001', '001', '098105', 0, 0, 0, 2, 0),
    ('001', '001', '098106', 0, 0, 0, 6, 0),
    ('001', '001', '098107', 0, 0, 2, 7, 0),
    ('002', '001', '098101', 0, 0, 0, 40, 0)
ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE SET QTDEST = EXCLUDED.QTDEST,
    RESERV = EXCLUDED.RESERV;
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV)
SELECT '001', '001', '0981' || (50 + N), 0, 0, 0, N, 0 FROM GENERATE_SERIES(1, 20) N
ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE SET QTDEST = EXCLUDED.QTDEST;
)SQL";

// Keeps the event loop turning instead of sleeping, so timers and queued signals are delivered
// during the wait. Espera(0) returns without processing anything.
void Espera(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Sends a real press and release to the centre of the tab, so the page changes through the tab
// bar's own mouse handling, as for a user. The index must exist, since tabRect gives an empty
// rectangle otherwise.
void ClicaAba(QTabWidget* abas, int indice)
{
    QTabBar* barra = abas->tabBar();
    const QPoint p = barra->tabRect(indice).center();
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument is the state after the event, so the release reports no button
        // held.
        QMouseEvent e(t, p, barra->mapToGlobal(p), Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(barra, &e);
    }
    QApplication::processEvents();
}

// Matches by prefix and without regard to case, so a test needs only the start of an entry. The
// first match wins, and without a match the index passed on is -1.
void EscolheTexto(QComboBox* c, const QString& texto) { Escolhe(c, c->findText(texto, Qt::MatchStartsWith)); }

// A number typed over the spin's text and the field left.
void DigitaNumero(QSpinBox* s, int valor)
{
    // Keyboard focus belongs to the active window, so the window is activated before the field is
    // focused.
    QApplication::setActiveWindow(s->window());
    s->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Selecting and deleting the old text first makes the digits replace it; otherwise they would
    // be added to the number already there.
    s->selectAll();
    Tecla(s, Qt::Key_Delete);
    Teclas(s, QString::number(valor));
    // Leaving the field makes the spin box settle the typed text as its value before the caller
    // goes on.
    Tecla(s, Qt::Key_Tab);
}

// The page as a person fills it: the title, the sub-stock (empty: every sub-stock) and a
// department of the group page.
void PreenchePagina(TfrmAcaoPro* j, const QString& titulo, const QString& subEstoque, const QString& departamento)
{
    Substitui(j->edTituloInventario, titulo);
    // A click toggles, so it is sent only when the box differs from the wanted state. An empty
    // sub-stock wants it ticked, a named one unticked.
    if (j->ck_TodosSubEstoques->isChecked() != subEstoque.isEmpty())
        j->ck_TodosSubEstoques->click();
    // This comes after the tick box because the combo is enabled only while "every sub-stock" is
    // off.
    if (!subEstoque.isEmpty())
        EscolheTexto(j->CampoMultEst, subEstoque);
    // An empty department leaves the group page as it was; it does not clear a department chosen
    // by an earlier call.
    if (!departamento.isEmpty()) {
        ClicaAba(j->pcFiltros, 1);
        if (!j->CheckBoxDepto->isChecked())
            j->CheckBoxDepto->click();
        EscolheTexto(j->ComboDepto, departamento);
    }
}

// The items of an inventory of branch 001: "number:code=quantity/reserve", in number order.
QString ItensInventario(TZConnection* c, const QString& numero)
{
    TZQuery q(c);
    // The number is compared as stored, including its leading spaces. An inventory without items
    // gives an empty string, which some tests expect as the result.
    q.SQL().Add(QStringLiteral("SELECT NUMITE, CODMAT, QTDEST, RESERV FROM ZV_IIN WHERE CODFIL = '001' AND SEQUEN = :SEQUEN "
                               "ORDER BY NUMITE"));
    q.ParamByName(QStringLiteral("SEQUEN")).SetAsString(numero);
    q.Open();
    QStringList r;
    for (q.First(); !q.Eof(); q.Next())
        r << QStringLiteral("%1:%2=%3/%4")
                 .arg(q.FieldByName("NUMITE").AsInteger())
                 .arg(q.FieldByName("CODMAT").AsString())
                 .arg(q.FieldByName("QTDEST").AsFloat())
                 .arg(q.FieldByName("RESERV").AsFloat());
    return r.join(QLatin1Char(' '));
}

// ---------------------------------------------------------------------------------------
// The window on a test database

class NovoInventario : public ZVDatabaseTest {
public:
    // Runs once for the suite, after the base class has prepared the database. Products and
    // balances are then shared by the tests, so a test that changes them would affect those that
    // follow.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    void SetUp() override
    {
        // Each message is recorded and answered with OK, so no box waits for a person. The lambda
        // captures this fixture and must therefore be removed in TearDown.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            return int(idOK);
        });
        // The session is set before the window is built. Branch 001 and user "  1" are the values
        // expected later in the header row.
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        // A fixed seed makes the audit draw repeatable from run to run.
        TfrmAcaoPro::SementeAuditoria = [] { return quint32(7); };
        // Items go before their headers, so no item row is left without its inventory.
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_IIN WHERE CODFIL = '001'"));
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_INV WHERE CODFIL = '001'"));
        dm = new TdmAcaoProd();
        janela = new TfrmAcaoPro(nullptr, dm);
    }
    void TearDown() override
    {
        // The window was given the data module, so it is destroyed first.
        delete janela;
        delete dm;
        // The seed source is static and outlives the test, which may have replaced it with its
        // own.
        TfrmAcaoPro::SementeAuditoria = nullptr;
        DefineRespostaMensagens(nullptr);
    }
    // ConfiguraAcao(1) with the steps run inside the modal window, which is then closed with
    // "Fechar" when the steps left it open.
    void NaJanela(const std::function<void()>& passos)
    {
        bool rodou = false;
        // A zero-delay timer fires once an event loop runs, which here is the modal loop inside
        // ConfiguraAcao. The captured locals stay valid because that call does not return before
        // the window closes.
        QTimer::singleShot(0, janela, [&] {
            rodou = true;
            Ativa(janela);
            passos();
            // Without this click the modal loop would not end when the steps leave the window
            // open. After a successful creation the window has already closed itself.
            if (janela->isVisible())
                janela->btFecha->click();
        });
        janela->ConfiguraAcao(1);
        // Catches the case where ConfiguraAcao returns without running the loop; the expectations
        // inside the steps would otherwise be skipped unnoticed.
        EXPECT_TRUE(rodou);
    }
    // One inventory made through the window; its number (empty when none was made).
    QString Cria(const QString& titulo, const QString& subEstoque, const QString& departamento,
                 const std::function<void()>& mais = {})
    {
        NaJanela([&] {
            PreenchePagina(janela, titulo, subEstoque, departamento);
            // The extra steps run between filling the page and processing it, so they can add to
            // or change what was filled in.
            if (mais)
                mais();
            janela->btProcessa->click();
        });
        // A test may call this several times on the same window. An empty result after an earlier
        // success therefore also shows that the previous number was cleared.
        return janela->property("SequenciaGerada").toString();
    }
    QString Escalar(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    int Inventarios() { return Escalar(QStringLiteral("SELECT COUNT(*) FROM ZV_INV WHERE CODFIL = '001'")).toInt(); }
    // Joins title and text as "title|message", so one list comparison checks the caption, the
    // wording, the order and the number of messages.
    QStringList Textos() const
    {
        QStringList r;
        for (const TMensagemMostrada& m : mensagens)
            r << m.titulo + QLatin1Char('|') + m.mensagem;
        return r;
    }

    TdmAcaoProd* dm = nullptr;
    TfrmAcaoPro* janela = nullptr;
    // In the order shown. It grows throughout the test, so a test with several stages clears it
    // before each one it checks.
    QList<TMensagemMostrada> mensagens;
};

// For 098101 the two sub-stocks give 10 + 5 = 15 and reserves 1 + 0.5 = 1.5, hence "15/1.5"; the
// 40 of branch 002 stay out.
TEST_F(NovoInventario, PorDepartamentoSomaOsSubEstoquesEDeixaDeForaKitEmbalagemEInativos)
{
    // The apostrophe and the accented letter must reach the title column unchanged.
    const QString numero = Cria(QStringLiteral("CONTAGEM D'ÁGUA"), QString(), QStringLiteral("Contagem teste"));
    ASSERT_EQ(numero.size(), 10);
    // The number is stored padded on the left with spaces to ten characters, while the message
    // shows it trimmed.
    EXPECT_EQ(numero, PreencheEsquerda(numero, QLatin1Char(' '), 10));
    EXPECT_EQ(Textos(), QStringList{"Aviso|Inventário gerado!\rNúmero do inventário: " + numero.trimmed()});
    EXPECT_EQ(mensagens.value(0).tipo, 2);
    EXPECT_FALSE(janela->isVisible()) << "closed for the inventory window to load it";
    // The header: the typed title as it is, the session's user, open, every sub-stock.
    EXPECT_EQ(Escalar("SELECT TITINV || '|' || FILCRI || '|' || CODCRI || '|' || FLGEST || '|' || COALESCE(CODMUL::TEXT, 'nulo') "
                      "FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '" + numero + "'"),
              QString::fromUtf8("CONTAGEM D'ÁGUA|001|  1|A|nulo"));
    // One item per grade item, numbered from 1, quantity and reserve summed over the
    // sub-stocks; the kit, the box kept under another size, the inactive item and the
    // deactivated product are left out.
    EXPECT_EQ(ItensInventario(Conexao(), numero), "1:098101=15/1.5 2:098102=4/0 3:098107=7/0");
}

// Which balance rows become items, on the database: each filter alone and with the
// others it switches off; typed texts stay values.
TEST_F(NovoInventario, CadaFiltroSeleciona)
{
    // Each case adjusts a filter already set to department 981, and the expected text has the
    // format of ItensInventario. The Principal case expects 098107 with 0/0 although the fixture
    // stocks it only in Depósito, whereas 098102, stocked only in Principal, is not expected under
    // Depósito. The first producer-only case clears the department and gives "402", which must
    // match the stored "   402".
    struct Caso {
        const char* nome;
        std::function<void(TFiltroAcaoProd&, TInventarioNovo&)> ajusta;
        const char* esperado;
    } casos[] = {
        {"departamento", [](auto&, auto&) {}, "1:098101=15/1.5 2:098102=4/0 3:098107=7/0"},
        {"sub-estoque Depósito", [](auto&, auto& i) { i.subEstoque = 2; }, "1:098101=5/0.5 2:098107=7/0"},
        {"sub-estoque Principal", [](auto&, auto& i) { i.subEstoque = 0; }, "1:098101=10/1 2:098102=4/0 3:098107=0/0"},
        {"desativados incluídos, kit e embalagem nunca", [](auto& f, auto&) { f.desativados = true; },
         "1:098101=15/1.5 2:098102=4/0 3:098105=2/0 4:098106=6/0 5:098107=7/0"},
        {"único produto deixa o grupo de lado",
         [](auto& f, auto&) {
             // Department 982 and producer 401 both contradict product 098102, which belongs to
             // 981 and 402. The item is still expected, which shows that these filters are ignored
             // once a single product is chosen.
             f.produto = true; f.filialProduto = "001"; f.codigoProduto = "098102"; f.departamento = 982;
             f.produtor = true; f.filialProdutor = "001"; f.codigoProdutor = "401";
         },
         "1:098102=4/0"},
        {"produtor com o código completado",
         [](auto& f, auto&) { f.departamento = QVariant(); f.produtor = true; f.filialProdutor = "001"; f.codigoProdutor = "402"; },
         "1:098102=4/0 2:098107=7/0"},
        {"fornecedor", [](auto& f, auto&) { f.fornecedor = true; f.filialFornecedor = "001"; f.codigoFornecedor = "   401"; },
         "1:098101=15/1.5 2:098107=7/0"},
        {"classe 1", [](auto& f, auto&) { f.classes[0] = 2; }, "1:098102=4/0 2:098107=7/0"},
        {"marca inicia com", [](auto& f, auto&) { f.marca = true; f.marcaInicia = "DOCE"; }, "1:098102=4/0 2:098107=7/0"},
        {"marca contém", [](auto& f, auto&) { f.marca = true; f.marcaContem = "DO CAM"; }, "1:098101=15/1.5"},
        {"aspas na marca são texto", [](auto& f, auto&) { f.marca = true; f.marcaInicia = "X' OR '1'='1"; }, ""},
        {"quantidade: os primeiros itens", [](auto&, auto& i) { i.quantidade = 2; }, "1:098101=15/1.5 2:098102=4/0"},
        {"tabela e faixa de preço não contam",
         [](auto& f, auto&) {
             f.tabela = true; f.tabelaEscolhida = QStringLiteral("Tabela varejo\t0011");
             f.preco = true; f.precoInicial = "900"; f.precoFinal = "901";
         },
         "1:098101=15/1.5 2:098102=4/0 3:098107=7/0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Filter and inventory are built anew for each case, so no setting carries over from the
        // one before.
        TFiltroAcaoProd f;
        f.departamento = 981;
        TInventarioNovo inv;
        inv.filial = QStringLiteral("001");
        // Only items are inserted under this number; no header is created for it here.
        inv.numero = QStringLiteral("     99999");
        c.ajusta(f, inv);
        // The transaction is rolled back after the check, so each case finds no items although
        // they share one number.
        Conexao()->StartTransaction();
        // The last argument identifies the sequence that numbers the items on PostgreSQL. A new
        // one is created per case, and the expected numbers start at 1 each time.
        dm->InsereItensInventario(f, inv, CriaSequenciaRownumUni(Conexao()));
        // Read through the same connection before the rollback, while the uncommitted rows are
        // still visible.
        EXPECT_EQ(ItensInventario(Conexao(), inv.numero), c.esperado);
        Conexao()->Rollback();
    }
}

// The quantity limits the balance rows read on Oracle and the grade items inserted on
// PostgreSQL; the audit sample stands for every product filter.
TEST_F(NovoInventario, LimiteDeLinhasPorBanco)
{
    TFiltroAcaoProd f;
    f.departamento = 981;
    TInventarioNovo inv;
    inv.filial = QStringLiteral("001");
    inv.numero = QStringLiteral("       123");
    inv.quantidade = 3;
    // Builds the statement for the given database without running it, so the Oracle text can be
    // checked on a PostgreSQL connection. The database type is global and is restored before
    // returning. The filter and inventory are captured by reference, so the audit settings made
    // further down affect the last call.
    const auto texto = [&](uint8_t banco) {
        const uint8_t antes = DefineTipoBanco(banco);
        TZQuery q(Conexao());
        TSqlAdd sql(q);
        MontaSqlItensInventario(sql, f, inv, 4);
        DefineTipoBanco(antes);
        return q.SQL().Text().simplified();
    };
    const QString oracle = texto(tbOracle);
    EXPECT_TRUE(oracle.startsWith("INSERT INTO ZV_IIN (NUMITE, FILMAT,CODMAT, CODCOR, CODTAM, QTDEST, RESERV, CODFIL, SEQUEN) "
                                  "SELECT ROWNUM AS NUMITE,")) << oracle.toStdString();
    // On Oracle the limit stands inside the inner selection, before balances are grouped, so an
    // item with two sub-stock rows can use up two of the three.
    EXPECT_TRUE(oracle.contains("AND COALESCE(PRO.NUMITE,0) = 0 AND ROWNUM<=3 AND PRO.DEPART = :DEPART")) << oracle.toStdString();
    EXPECT_TRUE(oracle.endsWith(") TAB WHERE 1 = 1")) << oracle.toStdString();
    const QString postgres = texto(tbPostgreSQL);
    EXPECT_TRUE(postgres.contains("SELECT nextval('sqrownumtemp4') AS NUMITE,")) << postgres.toStdString();
    EXPECT_FALSE(postgres.contains("ROWNUM<=")) << postgres.toStdString();
    // Here the limit follows the grouping. That is why a quantity of 2 in the previous test still
    // yields two whole items, with 098101 summed from both its rows.
    EXPECT_TRUE(postgres.endsWith(") TAB WHERE 1 = 1 LIMIT 3")) << postgres.toStdString();

    // With the audit on, the sampled balance rows replace the department and even the active-item
    // condition, as those were applied when the candidates were chosen.
    inv.auditoria = true;
    inv.amostra = CondicaoAmostraAuditoria({QStringLiteral("12"), QStringLiteral("15")});
    const QString auditoria = texto(tbPostgreSQL);
    EXPECT_TRUE(auditoria.contains("AND SLE.SEQUEN IN('12','15') GROUP BY")) << auditoria.toStdString();
    EXPECT_FALSE(auditoria.contains("DEPART")) << auditoria.toStdString();
    EXPECT_FALSE(auditoria.contains("GRAATI")) << auditoria.toStdString();
}

// The audit sample: the wanted number of distinct balance rows of the filters, drawn at
// random; all of them when there are not more.
TEST_F(NovoInventario, AmostraDeAuditoria)
{
    // The department has 20 balance rows, so asking for 50 yields 20 items.
    struct Caso {
        int quantidade;
        int itens;
    } casos[] = {{5, 5}, {20, 20}, {50, 20}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.quantidade);
        mensagens.clear();
        const QString numero = Cria(QStringLiteral("AUDITORIA"), QString(), QStringLiteral("Auditoria teste"), [&] {
            // The window keeps the tick between passes, so clicking without the test would switch
            // the audit off on the second one.
            if (!janela->ckAuditoria->isChecked())
                janela->ckAuditoria->click();
            EXPECT_TRUE(janela->ckQuantProdutos->isChecked());
            // Ticking the audit also ticks the quantity box; this click tries to untick it and
            // must have no effect.
            janela->ckQuantProdutos->click();
            EXPECT_TRUE(janela->ckQuantProdutos->isChecked()) << "kept while the audit is ticked";
            DigitaNumero(janela->SpinEditQuantProdutos, c.quantidade);
        });
        ASSERT_FALSE(numero.isEmpty()) << Textos().join(" | ").toStdString();
        // Distinct codes, rows, lowest and highest number in one value: for five items "5/5/1/5",
        // which rules out repeats and gaps in the numbering.
        EXPECT_EQ(Escalar("SELECT COUNT(DISTINCT CODMAT) || '/' || COUNT(*) || '/' || MIN(NUMITE) || '/' || MAX(NUMITE) "
                          "FROM ZV_IIN WHERE CODMAT BETWEEN '098151' AND '098170' AND SEQUEN = '" + numero + "'"),
                  QStringLiteral("%1/%1/1/%1").arg(c.itens));
        // Counting again without the code range shows that no item from outside the department was
        // added.
        EXPECT_EQ(Escalar("SELECT COUNT(*) FROM ZV_IIN WHERE SEQUEN = '" + numero + "'").toInt(), c.itens);
        // The inventory is removed because its items, still in an open count, would make the next
        // pass be refused.
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_IIN WHERE CODFIL = '001'"));
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_INV WHERE CODFIL = '001'"));
    }

    // The seed decides the sample; the product filters decide the candidates.
    std::map<quint32, QString> amostras;
    NaJanela([&] {
        PreenchePagina(janela, QStringLiteral("AUDITORIA"), QString(), QStringLiteral("Auditoria teste"));
        EXPECT_TRUE(janela->ckAuditoria->isChecked()) << "as the last call left it";
        DigitaNumero(janela->SpinEditQuantProdutos, 3);
        // Seed 7 comes twice so that the second draw can be compared with the first; seed 8 must
        // give another sample.
        for (quint32 semente : {7u, 7u, 8u}) {
            TfrmAcaoPro::SementeAuditoria = [semente] { return semente; };
            const QString a = janela->SorteiaAmostraAuditoria();
            // Two commas mean three values, the quantity typed above.
            EXPECT_EQ(a.count(QLatin1Char(',')), 2) << a.toStdString();
            if (amostras.count(semente)) {
                EXPECT_EQ(a, amostras[semente]);
            }
            amostras[semente] = a;
        }
        EXPECT_NE(amostras[7], amostras[8]);
        // No candidate (the audit items have no balance in Depósito): nothing to count.
        mensagens.clear();
        // Unticks "every sub-stock", which PreenchePagina had ticked, and so enables the combo.
        janela->ck_TodosSubEstoques->click();
        EscolheTexto(janela->CampoMultEst, QString::fromUtf8("Depósito"));
        janela->btProcessa->click();
        EXPECT_EQ(Textos(), QStringList{"Aviso|Não existe(m) produto(s) para inventário nesta seleção!"});
        EXPECT_TRUE(janela->isVisible());
    });
    EXPECT_EQ(Inventarios(), 0);
    // The loop above created inventories with this same window, so the empty number shows that the
    // old one does not survive a failed attempt.
    EXPECT_TRUE(janela->NumeroInventario().isEmpty());
}

TEST_F(NovoInventario, SorteioSemVicioNemRepeticao)
{
    struct Caso {
        const char* nome;
        QStringList candidatos;
        int quantidade;
        QStringList esperado;  // empty: any draw of `quantidade`
    } casos[] = {
        {"vazios e repetidos não contam", {"", "  ", "A", "A", "B"}, 5, {"A", "B"}},
        {"tantos quantos há", {"A", "B", "C"}, 3, {"A", "B", "C"}},
        {"nenhum candidato", {}, 4, {}},
        {"uma parte", {"A", "B", "C", "D", "E"}, 2, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // When every distinct candidate is taken, the result is compared in candidate order;
        // asking for 5 of "A", "A", "B" gives just "A" and "B".
        const QStringList r = SorteiaAmostra(c.candidatos, c.quantidade, 1);
        // An empty expectation normally means that the exact draw is not checked. With no
        // candidates it is the real answer, so that case is compared as well.
        if (!c.esperado.isEmpty() || c.candidatos.isEmpty())
            EXPECT_EQ(r, c.esperado);
        else {
            EXPECT_EQ(r.size(), c.quantidade);
            EXPECT_EQ(QSet<QString>(r.begin(), r.end()).size(), c.quantidade);
        }
    }
    // Every candidate is drawn about as often as the others.
    std::map<QString, int> vezes;
    // An even draw of one in four over 400 seeds gives about 100 each. The bound of 60 tolerates
    // chance, and as the seeds are fixed the outcome does not vary between runs.
    for (quint32 semente = 0; semente < 400; ++semente)
        ++vezes[SorteiaAmostra({"A", "B", "C", "D"}, 1, semente).value(0)];
    for (const char* c : {"A", "B", "C", "D"})
        EXPECT_GT(vezes[c], 60) << c;

    // Oracle takes at most 1000 values in a list.
    QStringList muitos;
    // One more than the limit, to force a second list.
    for (int i = 1; i <= 1001; ++i)
        muitos << QString::number(i);
    // The values are split into two IN lists joined by OR. The outer parentheses are needed
    // because the condition follows an AND, which would otherwise bind to the first list alone.
    const QString condicao = CondicaoAmostraAuditoria(muitos);
    EXPECT_TRUE(condicao.startsWith("(SLE.SEQUEN IN('1','2',")) << condicao.left(40).toStdString();
    EXPECT_TRUE(condicao.endsWith("'1000') OR SLE.SEQUEN IN('1001') ) ")) << condicao.right(60).toStdString();
}

// The checks before anything is written, and a selection without items.
TEST_F(NovoInventario, VerificacoesAntesDeCriar)
{
    struct Caso {
        const char* nome;
        const char* titulo;
        bool todos;
        bool faixaVazia;
        const char* mensagem;
    } casos[] = {
        {"sem título nem sub-estoque", "  ", false, false,
         "Aviso|Título do Inventário não informado!\r\nVocê deve escolher um substoque para realizar o inventário!"},
        {"sem título", "", true, false, "Aviso|Título do Inventário não informado!"},
        {"sem sub-estoque", "CONTAGEM", false, false, "Aviso|Você deve escolher um substoque para realizar o inventário!"},
        {"a faixa de preço vem antes", "", false, true, "Aviso|Informe os valores de Preço."},
    };
    NaJanela([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            mensagens.clear();
            Substitui(janela->edTituloInventario, QString::fromUtf8(c.titulo));
            if (janela->ck_TodosSubEstoques->isChecked() != c.todos)
                janela->ck_TodosSubEstoques->click();
            EXPECT_EQ(janela->CampoMultEst->isEnabled(), !c.todos);
            if (janela->cb_Valor->isChecked() != c.faixaVazia)
                janela->cb_Valor->click();
            // Uses the key instead of the button, so the shortcut is covered too.
            Tecla(janela, Qt::Key_F12);
            // Exactly one box is expected: a missing title and sub-stock are reported together,
            // while an empty price range is reported alone even though the title is missing as
            // well.
            EXPECT_EQ(Textos(), QStringList{QString::fromUtf8(c.mensagem)});
            EXPECT_TRUE(janela->isVisible());
        }
        // The last case left the price filter ticked; its message would come before the check that
        // follows.
        janela->cb_Valor->click();
        // A selection without balance rows.
        mensagens.clear();
        PreenchePagina(janela, QStringLiteral("VAZIO"), QString(), QString());
        janela->CheckProduto->click();
        EscolheTexto(janela->EdtFilial, QStringLiteral("001"));
        // The box: its balance is kept under another size.
        Substitui(janela->comboDlgcodigo, QStringLiteral("098104"));
        janela->btProcessa->click();
        EXPECT_EQ(Textos(), QStringList{"Aviso|Não existe(m) produto(s) para inventário nesta seleção!"});
        EXPECT_TRUE(janela->isVisible());
        janela->CheckProduto->click();
    });
    EXPECT_EQ(Inventarios(), 0);
    // A refused creation must not leave a transaction open on the shared connection.
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_TRUE(janela->property("SequenciaGerada").toString().isEmpty());
}

// Items already in another open inventory of the branch (of the same sub-stock when one is
// chosen) refuse the new one: the list is shown and nothing is kept.
TEST_F(NovoInventario, RecusadoPorInventarioAberto)
{
    const QString principal = Cria(QStringLiteral("PRINCIPAL"), QStringLiteral("Principal"), QStringLiteral("Contagem teste"));
    ASSERT_FALSE(principal.isEmpty()) << Textos().join(" | ").toStdString();
    // Another sub-stock does not collide.
    const QString deposito = Cria(QStringLiteral("DEPÓSITO"), QString::fromUtf8("Depósito"), QStringLiteral("Contagem teste"));
    ASSERT_FALSE(deposito.isEmpty()) << Textos().join(" | ").toStdString();
    // 2 is the sub-stock code under which the fixture keeps the Depósito balances.
    EXPECT_EQ(Escalar("SELECT CODMUL FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '" + deposito + "'"), "2");
    EXPECT_EQ(ItensInventario(Conexao(), deposito), "1:098101=5/0.5 2:098107=7/0");

    // Every sub-stock collides with both.
    mensagens.clear();
    QStringList lista;
    // The list of open inventories is itself modal and blocks inside the click on btProcessa, so
    // it can only be answered from an event. The timer polls every 20 ms until that window is the
    // active one.
    auto* relogio = new QTimer(janela);
    relogio->setInterval(20);
    QObject::connect(relogio, &QTimer::timeout, [&] {
        auto* abertos = qobject_cast<TfrmInventarioAberto*>(QApplication::activeModalWidget());
        if (!abertos)
            return;
        // The rows are read before the button closes the window, in the form of branch, padded
        // number and reference.
        TZQuery* q = abertos->Grade->DataSet();
        for (q->First(); !q->Eof(); q->Next())
            lista << q->FieldByName("INVENTARIO").AsString().trimmed() + " " + q->FieldByName("REFERENCIA").AsString();
        abertos->findChild<QPushButton*>(QStringLiteral("btOk"))->click();
    });
    relogio->start();
    const QString recusado = Cria(QStringLiteral("TUDO"), QString(), QStringLiteral("Contagem teste"));
    // Stopped before the test ends, as the handler writes to a local list.
    relogio->stop();
    EXPECT_TRUE(recusado.isEmpty());
    // Three items from the Principal inventory, counting 098107 with zero balance, plus two from
    // Depósito.
    EXPECT_EQ(lista.size(), 5) << lista.join(" | ").toStdString();
    EXPECT_TRUE(lista.contains("001" + deposito + " NI-ARROZ"))
        << lista.join(" | ").toStdString();
    // The list window stands in for a message, so none is expected.
    EXPECT_TRUE(Textos().isEmpty()) << Textos().join(" | ").toStdString();
    EXPECT_EQ(Inventarios(), 2);
    EXPECT_FALSE(Conexao()->InTransaction());
}

// A database error midway: everything is rolled back, announced and passed on.
TEST_F(NovoInventario, ErroDoBancoDesfazTudo)
{
    // The trigger rejects 098102, one of the three items selected, so the failure comes from the
    // database while the items are being inserted.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "SET search_path = zelvar, oracle, pg_catalog, public;"
        "CREATE OR REPLACE FUNCTION NI_RECUSA() RETURNS trigger AS $$ BEGIN "
        "IF NEW.CODMAT = '098102' THEN RAISE EXCEPTION 'item recusado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
        "CREATE TRIGGER TG_NI_RECUSA BEFORE INSERT ON ZV_IIN FOR EACH ROW EXECUTE FUNCTION NI_RECUSA();"));
    // The trigger belongs to the suite's database and would break later tests. A destructor
    // removes it even when the test is left early.
    struct Remove {
        ~Remove() { ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP TRIGGER TG_NI_RECUSA ON zelvar.ZV_IIN")); }
    } remove;
    NaJanela([&] {
        PreenchePagina(janela, QStringLiteral("COM ERRO"), QString(), QStringLiteral("Contagem teste"));
        // The handler is called directly because Qt does not support exceptions thrown through
        // signal delivery; this way the exception reaches the macro.
        EXPECT_ANY_THROW(janela->btProcessaClick());
        EXPECT_TRUE(janela->isVisible());
    });
    EXPECT_EQ(Textos(), QStringList{"Aviso|Algum problema ocorreu. Tente novamente."});
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Inventarios(), 0);
    EXPECT_TRUE(janela->NumeroInventario().isEmpty());
}

// ---------------------------------------------------------------------------------------
// The started program: "Novo" of the inventory window

class NovoInventarioNoPrograma : public ZVPrograma::TTesteNoPrograma {
public:
    // The data is loaded before the program starts, so its windows find the departments and
    // balances when they open.
    static void SetUpTestSuite()
    {
        TTesteNoPrograma::SetUpTestSuite();
        ExecutaComoSuperusuario(Banco(), QString::fromUtf8(kFixture));
    }
};

TEST_F(NovoInventarioNoPrograma, NovoDoInventarioCriaECarrega)
{
    // Receives the message texts without their titles, unlike Textos.
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));

    QAction* item = principal->ItemMenu(QStringLiteral("Produtos > Inventário > Apuração"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Gives the menu action time to open its window inside the MDI area before the search below.
    Espera(50);
    TfrmInventario* inventario = nullptr;
    for (QMdiSubWindow* s : principal->findChild<QMdiArea*>()->subWindowList())
        if (auto* w = qobject_cast<TfrmInventario*>(s->widget()))
            inventario = w;
    ASSERT_NE(inventario, nullptr);

    // Becomes null if the window is destroyed, so the later check also shows that it still exists
    // after closing.
    QPointer<TfrmAcaoPro> acao;
    // Must be queued before btNovo is clicked, because that click returns only when the modal
    // window has closed. If another window is active the pointer stays null and the test fails
    // below.
    QTimer::singleShot(0, [&] {
        acao = qobject_cast<TfrmAcaoPro*>(QApplication::activeModalWidget());
        if (!acao)
            return;
        Ativa(acao);
        PreenchePagina(acao, QStringLiteral("CONTAGEM DO MENU"), QString::fromUtf8("Depósito"), QStringLiteral("Contagem teste"));
        acao->btProcessa->click();
    });
    inventario->btNovo->click();
    Espera(50);
    ASSERT_TRUE(acao) << "the new-inventory window";
    // The window is a long-lived instance that is hidden on closing, which is why its number can
    // still be read here.
    EXPECT_EQ(acao, frmAcaoPro) << "the start-up instance";
    EXPECT_EQ(acao->windowTitle(), QString::fromUtf8("Novo Inventário"));
    EXPECT_FALSE(acao->isVisible());
    const QString numero = acao->NumeroInventario();
    ASSERT_FALSE(numero.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(caixas, QStringList{"Inventário gerado!\rNúmero do inventário: " + numero.trimmed()});
    // The join shows that the creator stored in the header is the user who logged in, and 2 is
    // again Depósito.
    EXPECT_EQ(ConexaoPadrao()
                  ->ExecSQLScalar("SELECT I.TITINV || '/' || I.CODMUL || '/' || U.APEUSU FROM ZV_INV I "
                                  "JOIN ZV_USU U ON U.FILUSU = I.FILCRI AND U.CODUSU = I.CODCRI "
                                  "WHERE I.CODFIL = '001' AND I.SEQUEN = '" + numero + "'")
                  .toString(),
              "CONTAGEM DO MENU/2/GERENTE");
    EXPECT_EQ(ItensInventario(ConexaoPadrao(), numero), "1:098101=5/0.5 2:098107=7/0");
    // The inventory window shows it.
    EXPECT_EQ(inventario->edSequen->text(), numero);
    EXPECT_EQ(inventario->cbFilial->currentData().toString(), "001");
    // Checked with ASSERT because the record count below has meaning only on an open data set.
    ASSERT_TRUE(inventario->Dm()->Itens->Active());
    EXPECT_EQ(inventario->Dm()->Itens->RecordCount(), 2);
}

} // namespace
