// Editing in "Manutenção de Produtos" (TfrmManPro) driven offscreen as product staff type in its
// grids, over a catalogue of its own ("EDICAO ..."): the pen ED001 (items ED-A, whose cost came
// from a purchase order and whose warranty is 12 months, and ED-B without a purchase price;
// producer 9861 with two brands, a supplier link each, prices, state rows in SP, a branch state,
// and in MT, a supplier-tax row), the notebook ED002 (the model product of an NCM), the pencil
// ED003 (which has a lot) and, outside the search, an item of another product whose reference
// and EAN code are taken. Each rule is seen in the grid's cells and, where it reaches the
// database, in the rows after OK.
#include "ZVCGrade.h"
#include "ZVDMANPRO.h"
#include "ZVFAchaBase.h"
#include "ZVFMANPRO.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteSeletorNCM.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUManProRegras.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVUServicosLogin.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in QString's own,
// global namespace. Inside the unnamed namespace below it would not be found, and a failed
// comparison would not show the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// What the catalogue refers to, made once for the suite.
const char* kReferencias = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
INSERT INTO ZV_DIV (CODDIV, CODITE, NOMITE, NOMEXT) VALUES (9831, '9831', 'AZUL', 'AZUL ROYAL'), (9832, '9832', 'PRETA', 'PRETA FOSCA');
INSERT INTO ZV_SUB (CODSUB, CODITE, NOMITE, NOMEXT) VALUES (9841, '9841', 'UN', 'UNICO');
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM) VALUES ('001', '  9861', 'PRODUTOR EDICAO A', 'PA'),
    ('001', '  9862', 'PRODUTOR EDICAO B', 'PB'), ('001', '  9863', 'FORNECEDOR EDICAO', 'FE');
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '  9861', 'M'), ('001', '  9862', 'M'), ('001', '  9863', 'F');
INSERT INTO ZV_MAR (FILMAR, CODMAR, ITEMAR, DESMAR, TIPMAR) VALUES ('001', '  9861', 1, 'MARCA ED A1', 'M'),
    ('001', '  9861', 2, 'MARCA ED A2', 'M'), ('001', '  9862', 1, 'MARCA ED B1', 'M');
INSERT INTO ZV_CLA (CODFIL, SEQUEN, DESCLA) VALUES ('001', '      9871', 'CLASSE EDICAO');
INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, USOCTA) VALUES ('001', 9881, 'G', 'ESTOQUE EDICAO', 'O');
INSERT INTO ZV_NCM (CODNCM, NOMNCM, FLGATI) VALUES ('98', 'CAPITULO EDICAO', 'T'), ('9876', 'POSICAO EDICAO', 'T'),
    ('98761000', 'NCM EDICAO', 'T'), ('98769999', 'NCM EDICAO DESATIVADO', 'F');
INSERT INTO ZV_NCM (CODNCM, NOMNCM, FLGATI, FILMAT, CODMAT) VALUES ('98763000', 'NCM MODELO EDICAO', 'T', '001', 'ED002');
INSERT INTO ZV_CES (CODCES, DESCES, CESATI) VALUES ('9876501', 'CEST EDICAO', 'T'), ('9876502', 'CEST EDICAO INATIVO', 'F'),
    ('9876503', 'CEST DE OUTRO NCM', 'T');
INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE) VALUES ('001', 9891, 'EDVAREJO');
INSERT INTO ZV_CESxNCM (CODCES, CODNCM) VALUES ('9876501', '9608'), ('9876501', '9876'), ('9876502', '960810'),
    ('9876503', '2201');
)SQL";

// The catalogue itself, put back before each test (a test may save its changes).
const char* kProdutos = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
DELETE FROM ZV_LOT WHERE CODMAT IN ('ED001', 'ED002', 'ED003', 'XE005');
DELETE FROM ZV_IFO WHERE CODMAT IN ('ED001', 'ED002', 'ED003', 'XE005');
DELETE FROM ZV_IUF WHERE CODMAT IN ('ED001', 'ED002', 'ED003', 'XE005');
DELETE FROM ZV_PRE WHERE CODMAT IN ('ED001', 'ED002', 'ED003', 'XE005');
DELETE FROM ZV_PXF WHERE CODMAT IN ('ED001', 'ED002', 'ED003', 'XE005');
DELETE FROM ZV_SAL WHERE CODMAT IN ('ED001', 'ED002', 'ED003', 'XE005');
DELETE FROM ZV_EAN WHERE CODMAT IN ('ED001', 'ED002', 'ED003', 'XE005');
DELETE FROM ZV_GRA WHERE CODMAT IN ('ED001', 'ED002', 'ED003', 'XE005');
DELETE FROM ZV_PRO WHERE CODMAT IN ('ED001', 'ED002', 'ED003', 'XE005');
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, SIGNAT, TIPPRO, FILMAR, CODMAR, TIPMAR, ITEMAR, CODNCM,
                    CODCES, SITIPI, SITPIS, SITCOF, CODRGC, CODIMG, ESTCHE, USALOT, SUGSER, CODSRV, CODFPS) VALUES
    ('001', 'ED001', 'ED', 'ED-CAN', 'EDICAO CANETA', 'ESFERA', 1, '0', '001', '  9861', 'M', 1, '96081000', '9876501',
     '99', '01', '01', '1', '1', '1', 'F', 'F', NULL, '00'),
    ('001', 'ED002', 'ED', 'ED-CAD', 'EDICAO CADERNO', NULL, 1, '0', NULL, NULL, NULL, NULL, '98763000', NULL,
     '99', '01', '01', '1', '1', '1', 'F', 'F', NULL, '00'),
    ('001', 'ED003', 'ED', 'ED-LAP', 'EDICAO LAPIS', NULL, 1, '0', NULL, NULL, NULL, NULL, NULL, NULL,
     '99', '01', '01', '1', '1', '1', 'T', 'F', NULL, '00'),
    ('001', 'XE005', 'XE', 'XE-ALH', 'ALHEIO', 'OUTRO', 1, '0', NULL, NULL, NULL, NULL, NULL, NULL,
     '99', '01', '01', '1', '1', '1', 'F', 'F', NULL, '00');
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, UNIDAD, UNIFOR, VALCON, USABON, ORICUS,
                    FILPED, NUMPED, ITEPED, PRECOM, PERFRE, MARKUP, TIPVAL, VALIDA) VALUES
    ('001', 'ED001', 9831, 9841, 'ED-A', '001', 1, 'T', 'UN', 'UN', 1, 'F', 'P', '001', '  77', 1, 10, 5, 2, '2', 12),
    ('001', 'ED001', 9832, 9841, 'ED-B', '001', 1, 'T', 'UN', 'UN', 1, 'F', 'M', NULL, NULL, NULL, 0, 3, 2, '0', 0),
    ('001', 'ED002', 9831, 9841, 'ED-CAD-A', '001', 1, 'T', 'UN', 'UN', 1, 'F', 'M', NULL, NULL, NULL, 4, 0, 2, '0', 0),
    ('001', 'ED003', 9831, 9841, 'ED-LAP-A', '001', 1, 'T', 'UN', 'UN', 1, 'F', 'M', NULL, NULL, NULL, 1, 0, 2, '0', 0),
    ('001', 'XE005', 9832, 9841, 'ALHEIO-1', '001', 1, 'T', 'UN', 'UN', 1, 'F', 'M', NULL, NULL, NULL, 1, 0, 2, '0', 0);
INSERT INTO ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN) VALUES ('001', 'XE005', 9832, 9841, '7891000000021'),
    ('001', 'ED001', 9831, 9841, '7891000000038');
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, FAZCMP, FLGATI) VALUES
    ('001', '001', 'ED001', 9831, 9841, 1, 'T', 'T');
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PRECOM, PERFRE, ORICUS, PRESIM, DACSIM) VALUES
    ('001', 'ED001', 9831, 9841, '001', '  9863', 'F', 10, 5, 'C', 100, -10),
    ('001', 'ED001', 9832, 9841, '001', '  9863', 'F', 0, 3, 'C', 40, 0);
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, FLGEST, CODMOE, MARKUP) VALUES
    ('001', 'ED001', 9831, 9841, '001', 9891, 5, 'T', 1, 2), ('001', 'ED001', 9832, 9841, '001', 9891, 5, 'T', 1, 2);
INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, MVAVEN, CALSUB) VALUES
    ('001', 'ED001', 'SP', '0', 1, '0', 10, 'D'), ('001', 'ED001', 'MT', '0', 1, '0', 10, 'D'),
    ('001', 'ED002', 'MT', '0', 1, '0', 10, 'D');
INSERT INTO ZV_IFO (CODFIL, FILMAT, CODMAT, FILFOR, CODFOR, UF_ORI, ORIPRO, ICMTIP, PERIPI, PERICM_INT_ORIG, PERICM_INT_DEST,
                    PERICM_FOR_DEST, REDICM, PERMVA) VALUES
    ('001', '001', 'ED001', '001', '  9863', 'SP', '0', '0', 0, 12, 12, 18, 0, 30),
    ('001', '001', 'ED002', '001', '  9863', 'SP', '0', '0', 0, 12, 12, 18, 0, 30);
INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, NUMLOT) VALUES ('001', '     98901', '001', 'ED003', 9831, 9841, 'L1');
)SQL";

// Runs the event loop for at least ms milliseconds, so that queued slots and short timers of the
// window get their turn before a test looks at the result. Each pass handles events for up to 10
// ms and the loop goes on even when none are left. With 0 nothing is processed.
void Espera(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Fixture that gives each test a fresh catalogue, data module and window with the search already
// done. Tests type through Digita, read the shown text with Ve, the flags with Editavel and the
// colour with Cor, save with Grava, and look into the tables with Banco. Messages the window shows
// are gathered in mensagens and tipos and answered from respostas, so no test waits for a person.
class ManProEdicao : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // The reference rows are only inserted, never deleted first, so running them again before
        // each test would insert the same keys twice. They have to be there before kProdutos,
        // whose rows point at these colours, sizes, partners and price table.
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kReferencias));
    }

protected:
    void SetUp() override
    {
        // Each message is noted with its type and answered at once. Answers queued in respostas
        // are used up first, in order. With none left, types from 3 up get Yes and the others OK,
        // so a test that wants a No has to queue it: with {idNo}, the first message gets No and a
        // second question gets Yes.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            tipos << m.tipo;
            return respostas.isEmpty() ? int(m.tipo >= 3 ? idYes : idOK) : respostas.takeFirst();
        });
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        // The callback belongs to the shared login services, not to this fixture. It is kept here
        // and replaced with one that does nothing while the test runs, and TearDown puts it back,
        // so the replacement does not leak into tests that run later in the same process.
        registro = ServicosLogin().RegistraAcesso;
        ServicosLogin().RegistraAcesso = [](TZConnection*) {};
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        DBGeral = Conexao();
        PostoAtivo = false;
        PermissoesSessao.fill(false);
        // The array counts from 0 and the permission numbers from 1: index 379 is permission 380,
        // the one named in the message that the tolerance test expects. All other permissions are
        // off.
        PermissoesSessao[379] = true;
        // Dependent tables are emptied before ZV_GRA and ZV_PRO and filled in the reverse order.
        // This has to happen before the data module and the window exist, so that the search in
        // Pesquisa reads the restored rows and not what an earlier test saved.
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kProdutos));
        dm = std::make_unique<TdmManPro>();
        // The window works on the data module through a plain pointer and does not own it. The
        // module is therefore made first here and released last in TearDown.
        janela = TfrmManPro::Cria(nullptr, dm.get());
        // A fatal failure here, or inside Pesquisa, makes GoogleTest skip the test body but still
        // run TearDown, which is why TearDown copes with a window that was never made.
        ASSERT_NE(janela, nullptr);
        Ativa(janela);
        Pesquisa();
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        // A deletion asked for with deleteLater waits for the event loop, so it is carried out
        // here by hand. If closing the window led to its deletion, the QPointer is null by the
        // next line and the delete there does nothing; otherwise that delete frees the window.
        // Either way it is destroyed once, before dm.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        DefineRoteiroPesquisas(nullptr);
        ServicosLogin().RegistraAcesso = registro;
        DefineRespostaMensagens(nullptr);
        DBGeral = nullptr;
        PermissoesSessao.fill(false);
    }
    // The name start typed and "&Pesquisar" pressed: the window edits the catalogue.
    void Pesquisa()
    {
        // ED001, ED002 and ED003 have names beginning with EDICAO and are found; XE005 is called
        // ALHEIO and stays outside the grids, so its reference and EAN code can only be met in the
        // database. The lists are cleared at the end, leaving each test to see only the messages
        // of its own steps.
        Substitui(janela->edProdutoInicia, QStringLiteral("EDICAO"));
        janela->bt_Pesquisar->click();
        ASSERT_TRUE(janela->EmEdicao()) << mensagens.join(" | ").toStdString();
        mensagens.clear();
        tipos.clear();
    }
    // OK pressed: the save; false when it stopped (its message noted).
    bool Grava()
    {
        // Leaving edit mode is taken as the sign that the save went through. The short wait lets
        // work queued by the click finish before the state is read. Messages shown meanwhile stay
        // in mensagens, which callers print when the save stops.
        janela->bt_Ok->click();
        Espera(20);
        return !janela->EmEdicao();
    }
    // The row of a grid whose field shows the text.
    static int Linha(TZGrade* g, const char* campo, const QString& valor)
    {
        // Takes the first row whose shown text, without outer blanks, equals the value. When there
        // is none the test is marked as failed but goes on with row 0, so later failures in the
        // same test may only be a consequence of this one. The number also serves as the row index
        // in the grid's dataset, counted from 0.
        for (int l = 0; l < g->Modelo()->rowCount(); ++l)
            if (Celula(g, l, QString::fromLatin1(campo)).data().toString().trimmed() == valor)
                return l;
        ADD_FAILURE() << "no row with " << campo << " = " << valor.toStdString();
        return 0;
    }
    // What a cell shows.
    static QString Ve(TZGrade* g, int linha, const char* campo)
    {
        // This is the display text, already formatted or translated from a code: a freight of 2
        // reads "2,00" and an ORICUS of M reads "Manual". Tests that need the stored value ask the
        // dataset through ValorLinha or the table through Banco.
        return Celula(g, linha, QString::fromLatin1(campo)).data().toString().trimmed();
    }
    static bool Editavel(TZGrade* g, int linha, const char* campo)
    {
        // Taken from the item flags, so the answer comes without opening an editor or changing the
        // row.
        return Celula(g, linha, QString::fromLatin1(campo)).flags() & Qt::ItemIsEditable;
    }
    static QColor Cor(TZGrade* g, int linha, const char* campo)
    {
        // A cell without a background of its own gives an invalid QColor, which equals none of the
        // palette colours the tests compare with, so a missing colour fails instead of passing by
        // chance.
        return Celula(g, linha, QString::fromLatin1(campo)).data(Qt::BackgroundRole).value<QColor>();
    }
    // A value typed into a cell (or, in a list, the entry beginning with it chosen) and the
    // cell left.
    void Digita(TZGrade* g, int linha, const char* campo, const QString& texto)
    {
        // Opens the cell's real editor, so the column's own rules run when the cell is left. The
        // checks inside are fatal only for this helper: after a failure the calling test carries
        // on with the cell unchanged.
        QWidget* editor = EditaCelula(g, linha, QString::fromLatin1(campo));
        ASSERT_NE(editor, nullptr) << campo;
        if (auto* lista = qobject_cast<QComboBox*>(editor)) {
            // The first entry that begins with the text wins, so "98.765.02" is enough to choose
            // "98.765.02 - CEST EDICAO INATIVO --> Desativado". An empty text is compared for
            // equality, because every entry begins with an empty string and the first one would be
            // chosen whatever it held.
            int k = -1;
            for (int i = 0; i < lista->count() && k < 0; ++i)
                if (texto.isEmpty() ? lista->itemText(i).isEmpty() : lista->itemText(i).startsWith(texto))
                    k = i;
            ASSERT_GE(k, 0) << "no entry " << texto.toStdString() << " in " << campo;
            lista->setCurrentIndex(k);
        } else {
            auto* linhaTexto = qobject_cast<QLineEdit*>(editor);
            // Some columns use a composite editor, with a text field named "texto" and, in the
            // note and NCM columns, a button named "botao". The field inside it is the one to type
            // in.
            if (!linhaTexto)
                linhaTexto = editor->findChild<QLineEdit*>(QStringLiteral("texto"));
            ASSERT_NE(linhaTexto, nullptr) << campo;
            Substitui(linhaTexto, texto);
        }
        // Confirming the cell is what hands the value over to the grid. The wait after it lets
        // reactions that were posted to the event loop happen before the caller reads other cells.
        ConfirmaCelula(g, editor);
        Espera(5);
    }
    // Gives the scalar result of the query as text without outer blanks; NULL comes back as an
    // empty string. The trim covers only the ends of the whole result, so queries that join padded
    // codes such as '  9862' trim each part themselves.
    static QString Banco(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString().trimmed(); }
    // A column without an editor gives an empty list, so a comparison fails instead of
    // dereferencing a null pointer.
    static QStringList Itens(const TZEditorColuna* e) { return e ? e->itens : QStringList(); }

    std::unique_ptr<TdmManPro> dm;
    // A QPointer because the window may be destroyed by its own close: it turns null then, and
    // TearDown can tell.
    QPointer<TfrmManPro> janela;
    QStringList mensagens;
    QList<int> tipos;
    // Answers for the coming messages, consumed from the front. Tests assign the whole list just
    // before the step that asks.
    QList<int> respostas;
    std::function<void(TZConnection*)> registro;
};

// ---------------------------------------------------------------------------------------
// Grade grid

struct CasoGrade {
    // One typing scenario for a grade row. The entries of digitado are typed in order and may name
    // the same field twice, as with PROFUN 30 and then 0. The cells in mostrado are compared only
    // after the last entry, not between them, and mensagens has to match exactly, so an empty list
    // means that nothing may be shown.
    const char* nome;
    const char* referencia;   // the row typed in
    QList<QPair<const char*, QString>> digitado;
    QList<QPair<const char*, QString>> mostrado;   // cells afterwards
    QStringList mensagens;
};

TEST_F(ManProEdicao, RegrasDaGradeSeguemOValorDigitado)
{
    const QString aviso = QStringLiteral("O Mark-Up deve estar entre 0% e 99%.");
    // ED-A costs 10 with 5 % freight. Typing a freight value of 2 gives 2 / 10 = 20 %; a
    // percentage of 12,5 gives 1,25; a new price of 20 keeps the 5 % and gives 1,00. ED-B has a
    // price of 0, so no percentage can be worked out and the old 3 % stays. The measures give 10 x
    // 20 x 30 / 100 = 60, and a later zero leaves that result. A mark-up of 99 is the last one
    // accepted: 99,01 and -0,01 bring back the stored 2,00.
    const QList<CasoGrade> casos{
        {"valor do frete dá o percentual; o custo vira manual e perde o pedido", "ED-A", {{"VLRFRE", "2"}},
         {{"PERFRE", "20,00"}, {"VLRFRE", "2,00"}, {"ORICUS", "Manual"}, {"DOCUME", "manual"}}, {}},
        {"valor do frete sem preço de compra: o percentual fica e o valor volta", "ED-B", {{"VLRFRE", "7"}},
         {{"PERFRE", "3,00"}, {"VLRFRE", "0,00"}}, {}},
        {"percentual do frete dá o valor", "ED-A", {{"PERFRE", "12,5"}}, {{"VLRFRE", "1,25"}, {"ORICUS", "Manual"}}, {}},
        {"preço de compra refaz o valor do frete", "ED-A", {{"PRECOM", "20"}}, {{"VLRFRE", "1,00"}}, {}},
        {"as três medidas dão o volume dividido por 100", "ED-A", {{"ALTURA", "10"}, {"LARGUR", "20"}, {"PROFUN", "30"}},
         {{"VOLUME", "60,00000"}}, {}},
        {"uma medida zero deixa o volume", "ED-A", {{"ALTURA", "10"}, {"LARGUR", "20"}, {"PROFUN", "30"}, {"PROFUN", "0"}},
         {{"VOLUME", "60,00000"}}, {}},
        {"volume apagado vira zero", "ED-A", {{"VOLUME", "5"}, {"VOLUME", ""}}, {{"VOLUME", "0,00000"}}, {}},
        {"preço fiscal negativo vira zero", "ED-A", {{"PREFIS", "-1"}}, {{"PREFIS", "0,00"}}, {}},
        {"quantidade múltipla negativa fica positiva", "ED-A", {{"QTDMUL", "-3"}}, {{"QTDMUL", "3,00"}}, {}},
        {"mark-up 99 aceito", "ED-A", {{"MARKUP", "99"}}, {{"MARKUP", "99,00"}}, {}},
        {"mark-up 99,01 recusado", "ED-A", {{"MARKUP", "99,01"}}, {{"MARKUP", "2,00"}}, {aviso}},
        {"mark-up negativo recusado", "ED-A", {{"MARKUP", "-0,01"}}, {{"MARKUP", "2,00"}}, {aviso}},
        {"unidade sem garantia apaga a validade", "ED-A", {{"TIPVAL", "Não controla"}}, {{"VALIDA", ""}}, {}},
    };
    for (const CasoGrade& c : casos) {
        SCOPED_TRACE(c.nome);
        // Cancelling drops what the previous case typed and the new search loads the stored rows
        // again, so each case starts from the same catalogue and an empty message list. The row is
        // looked up again after that for the same reason.
        janela->bt_Cancelar->click();
        Pesquisa();
        TZGrade* g = janela->GridProdutosGrade;
        const int linha = Linha(g, "REFPRO", QString::fromLatin1(c.referencia));
        for (const auto& [campo, texto] : c.digitado)
            Digita(g, linha, campo, texto);
        for (const auto& [campo, esperado] : c.mostrado)
            EXPECT_EQ(Ve(g, linha, campo), esperado) << campo;
        EXPECT_EQ(mensagens, c.mensagens);
    }
}

// A tax type changed on a grade row whose cost came from an order: the cost is manual from now,
// without the order, and so it is saved; the same change on a supplier row keeps its own data.
TEST_F(ManProEdicao, CustoManualNaGradeENoFornecedor)
{
    TZGrade* g = janela->GridProdutosGrade;
    const int a = Linha(g, "REFPRO", QStringLiteral("ED-A"));
    // Two seconds of slack, so that a DATA value cut to whole seconds does not seem older than the
    // moment just before the typing.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-2);
    Digita(g, a, "ICMTIP", QStringLiteral("Isento"));
    EXPECT_EQ(Ve(g, a, "ORICUS"), "Manual");
    EXPECT_EQ(Ve(g, a, "DOCUME"), "manual");
    TZQuery* q = dm->qrDin_ProdutoGra;
    // Read from the dataset, because what matters is the value that will be saved and not the text
    // of the grid. ED-A started with order '  77' and ORICUS 'P'; the typed tax type must have set
    // a new date and emptied the order number.
    const QDateTime data = q->ValorLinha(a, q->IndiceCampo(QStringLiteral("DATA"))).toDateTime();
    EXPECT_GE(data, antes);
    EXPECT_TRUE(q->ValorLinha(a, q->IndiceCampo(QStringLiteral("NUMPED"))).isNull());
    // The read-only cost columns stay locked for the user.
    EXPECT_FALSE(Editavel(g, a, "ORICUS"));
    EXPECT_FALSE(Editavel(g, a, "DOCUME"));

    janela->pc_Tabelas->setCurrentWidget(janela->tabFornecedor);
    TZGrade* f = janela->gd_Fornecedor;
    const int fa = Linha(f, "REFPRO", QStringLiteral("ED-A"));
    Digita(f, fa, "ICMTIP", QStringLiteral("Não-Tributado"));
    EXPECT_EQ(Ve(f, fa, "ORICUS"), "Manual");
    EXPECT_EQ(Ve(f, fa, "DOCUME"), "manual");
    ASSERT_TRUE(Grava()) << mensagens.join(" | ").toStdString();
    // Isento is stored as 2 in the grade row, while the supplier row checked next holds 1 for
    // Não-Tributado: the two tables keep their own tax type for the same item. COALESCE is needed
    // because joining a NULL with || would make the whole result NULL and hide the other parts.
    EXPECT_EQ(Banco(QStringLiteral("SELECT ORICUS || '/' || ICMTIP || '/' || COALESCE(NUMPED, 'sem pedido') FROM ZV_GRA "
                                   "WHERE REFPRO = 'ED-A'")),
              "M/2/sem pedido");
    EXPECT_EQ(Banco(QStringLiteral("SELECT PXF.ORICUS || '/' || PXF.ICMTIP FROM ZV_PXF PXF JOIN ZV_GRA GRA ON GRA.FILMAT = PXF.FILMAT "
                                   "AND GRA.CODMAT = PXF.CODMAT AND GRA.CODCOR = PXF.CODCOR AND GRA.CODTAM = PXF.CODTAM "
                                   "WHERE GRA.REFPRO = 'ED-A'")),
              "M/1");
}

// The references typed: an EAN word, another item's reference or EAN code refused (the row
// loses it), the row's own reference and EAN code kept, a hostile text only a text.
TEST_F(ManProEdicao, ReferenciaDigitadaConferidaNoBanco)
{
    const QString naoEan = QStringLiteral("Referência informada não é um código EAN válido.");
    // The message is built from the other item's product name, its specification and the long
    // names of colour and size, so PRETA FOSCA and UNICO appear and not PRETA and UN. Branch and
    // product code follow.
    const QString alheio = QStringLiteral("Referência repetida: \r\n\"ALHEIO - OUTRO - PRETA FOSCA - UNICO\", Código: 001-XE005");
    struct Caso {
        const char* digitado;
        QString fica;
        QStringList mensagens;
    };
    // Two checks run one after the other. A text that is no EAN code only brings the first message
    // and stays; a reference or EAN code that belongs to another item brings the second and
    // empties the cell. Blanks around the text do not hide a repeat. 7891000000014 is valid
    // because 16 + 3 x 10 = 46 and its last digit brings that to 50. The cases share one row
    // without a reset, so each starts from what the one before left.
    const QList<Caso> casos{
        {"ED-NOVA", QStringLiteral("ED-NOVA"), {naoEan}},
        {"7891000000014", QStringLiteral("7891000000014"), {}},
        {"ALHEIO-1", QString(), {naoEan, alheio}},
        {" ALHEIO-1 ", QString(), {naoEan, alheio}},
        {"7891000000021", QString(), {alheio}},
        {"ED-A", QStringLiteral("ED-A"), {naoEan}},
        {"7891000000038", QStringLiteral("7891000000038"), {}},
        {"X' OR '1'='1", QStringLiteral("X' OR '1'='1"), {naoEan}},
    };
    TZGrade* g = janela->GridProdutosGrade;
    const int a = Linha(g, "REFPRO", QStringLiteral("ED-A"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        mensagens.clear();
        tipos.clear();
        Digita(g, a, "REFPRO", QString::fromLatin1(c.digitado));
        EXPECT_EQ(Ve(g, a, "REFPRO"), c.fica);
        EXPECT_EQ(mensagens, c.mensagens);
    }
    // The last case left a text that is no EAN code in the cell. A free and valid code is typed
    // again, so that the save has a known reference to store.
    Digita(g, a, "REFPRO", QStringLiteral("7891000000014"));
    ASSERT_TRUE(Grava()) << mensagens.join(" | ").toStdString();
    // The row is found by product and colour, since its reference is the very thing that changed.
    EXPECT_EQ(Banco(QStringLiteral("SELECT REFPRO FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = 'ED001' AND CODCOR = 9831")),
              "7891000000014");
    // Without a reference there is nothing to look up.
    mensagens.clear();
    EXPECT_FALSE(VerificaReferenciaUnica(QStringLiteral("  ")));
    EXPECT_TRUE(mensagens.isEmpty());
}

// Tolerances typed without permission 380 take every change of the row not yet posted with them.
TEST_F(ManProEdicao, ToleranciaSemPermissao380DesfazALinha)
{
    TZGrade* g = janela->GridProdutosGrade;
    const int a = Linha(g, "REFPRO", QStringLiteral("ED-A")), b = Linha(g, "REFPRO", QStringLiteral("ED-B"));
    Digita(g, a, "PERTOLREP", QStringLiteral("5"));
    EXPECT_EQ(Ve(g, a, "PERTOLREP"), "5,00");
    EXPECT_TRUE(mensagens.isEmpty());
    // This splits the changes of ED-A in two: the 5,00 typed so far is posted, and what is typed
    // after coming back to the row is not. The refusal below must undo only the second part.
    ClicaCelula(g, Celula(g, b, QStringLiteral("PRECOM")));   // leaving the row posts it

    PermissoesSessao[379] = false;
    // 5 % of 25 is 1,25, so this one entry changes two cells of the open row. When the tolerance
    // is refused both go back, to 10,0000 and to 5 % of 10 = 0,50, along with the typed tolerance
    // itself.
    Digita(g, a, "PRECOM", QStringLiteral("25"));
    EXPECT_EQ(Ve(g, a, "VLRFRE"), "1,25");
    Digita(g, a, "VLRTOLREP", QStringLiteral("3"));
    EXPECT_EQ(mensagens, QStringList{"Usuário sem permissão 380"});
    EXPECT_EQ(Ve(g, a, "VLRTOLREP"), "");
    EXPECT_EQ(Ve(g, a, "PRECOM"), "10,0000");
    EXPECT_EQ(Ve(g, a, "VLRFRE"), "0,50");
    EXPECT_EQ(Ve(g, a, "PERTOLREP"), "5,00") << "the posted change stays";
}

// The reserve branch taken away: the row goes without it and is posted at once.
TEST_F(ManProEdicao, FilialDeReservaApagadaGravaALinha)
{
    TZGrade* g = janela->GridProdutosGrade;
    TZQuery* q = dm->qrDin_ProdutoGra;
    const int a = Linha(g, "REFPRO", QStringLiteral("ED-A"));
    // Setting the branch leaves the row open in edit mode like any other entry. That makes the
    // change to browse mode below meaningful, since only emptying the field posts the row without
    // the user leaving it.
    Digita(g, a, "FILRES", QStringLiteral("001"));
    EXPECT_EQ(q->State(), TZDataSetState::dsEdit);
    Digita(g, a, "FILRES", QString());
    EXPECT_EQ(Ve(g, a, "FILRES"), "");
    EXPECT_EQ(q->State(), TZDataSetState::dsBrowse);
    // Posting ends the edit of the row in the dataset, but the change is still held there as a
    // pending update.
    EXPECT_TRUE(q->UpdatesPending());
}

// Which cells the user may type and how they look: the warranty length by the warranty unit,
// the opening average cost on sub-stock 0 only, the price grid's five columns.
TEST_F(ManProEdicao, CelulasEditaveisECoresDasGradesDeItensSaldoEPrecos)
{
    // The colours come from the application's palette and not from fixed values, so the comparison
    // holds under whatever style the tests run with: Button marks a locked cell and Base an open
    // one.
    const QColor cinza = QApplication::palette().color(QPalette::Button);
    const QColor aberta = QApplication::palette().color(QPalette::Base);
    TZGrade* g = janela->GridProdutosGrade;
    const int a = Linha(g, "REFPRO", QStringLiteral("ED-A")), b = Linha(g, "REFPRO", QStringLiteral("ED-B"));
    // ED-A has warranty unit 2 and a length of 12, ED-B has unit 0. Each row is made current
    // before its cell is asked for. The two colours are then compared while ED-B is current, which
    // shows that a cell is painted by its own row's unit and not by the current row's.
    ClicaCelula(g, Celula(g, a, QStringLiteral("VALIDA")));
    EXPECT_TRUE(Editavel(g, a, "VALIDA"));
    ClicaCelula(g, Celula(g, b, QStringLiteral("VALIDA")));
    EXPECT_FALSE(Editavel(g, b, "VALIDA"));
    EXPECT_EQ(Cor(g, a, "VALIDA"), aberta);
    EXPECT_EQ(Cor(g, b, "VALIDA"), cinza);

    janela->pc_Tabelas->setCurrentWidget(janela->tabSaldo);
    TZGrade* s = janela->GridSaldo;
    TZQuery* saldo = dm->qrDin_Saldo;
    for (int l = 0; l < saldo->RecordCount(); ++l) {
        // What is expected is worked out for each row from its CODMUL: the five cost columns are
        // open at 0 and locked at any other number. QTDMIN stays open in both cases, so the lock
        // belongs to those columns and not to the whole row.
        const bool outro = saldo->ValorLinha(l, saldo->IndiceCampo(QStringLiteral("CODMUL"))).toInt() != 0;
        ClicaCelula(s, Celula(s, l, QStringLiteral("QTD_CM")));
        for (const char* campo : {"INI_CM", "QTD_CM", "VLR_CM", "VLRCMG", "MOT_CM"})
            EXPECT_EQ(Editavel(s, l, campo), !outro) << campo << " row " << l;
        EXPECT_TRUE(Editavel(s, l, "QTDMIN"));
    }

    janela->pc_Tabelas->setCurrentWidget(janela->tabPrecos);
    TZGrade* p = janela->gd_Precos;
    ClicaCelula(p, Celula(p, 0, QStringLiteral("PRECOV")));
    for (const char* campo : {"PRECOV", "MARKUP", "MULTIP", "PERLUC", "DESIDE"}) {
        EXPECT_TRUE(Editavel(p, 0, campo)) << campo;
        EXPECT_EQ(Cor(p, 0, campo), aberta) << campo;
    }
    for (const char* campo : {"DESPRE", "VALIDA", "DESMAT", "REFPRO"}) {
        EXPECT_FALSE(Editavel(p, 0, campo)) << campo;
        EXPECT_EQ(Cor(p, 0, campo), cinza) << campo;
    }
    // The price grid keeps the same limits as the grade grid: 120 lies above 99, so the message
    // appears and the cell returns to the stored 2,00.
    Digita(p, 0, "MARKUP", QStringLiteral("120"));
    EXPECT_EQ(mensagens, QStringList{"O Mark-Up deve estar entre 0% e 99%."});
    EXPECT_EQ(Ve(p, 0, "MARKUP"), "2,00");
}

// ---------------------------------------------------------------------------------------
// Supplier grid

// Simulated and net prices follow each other; a discount of 100 % leaves the simulated price.
TEST_F(ManProEdicao, PrecoSimuladoELiquidoDoFornecedor)
{
    janela->pc_Tabelas->setCurrentWidget(janela->tabFornecedor);
    TZGrade* f = janela->gd_Fornecedor;
    const int a = Linha(f, "REFPRO", QStringLiteral("ED-A")), b = Linha(f, "REFPRO", QStringLiteral("ED-B"));
    // ED-A starts with a simulated price of 100 and -10 %, hence 90 net. A net price of 45 is
    // turned back into 45 / 0,90 = 50. At -100 % the net price is 0 whatever the simulated one is,
    // so a typed 10 has no simulated price to lead to: 50 stays and the net price returns to 0.
    EXPECT_EQ(Ve(f, a, "PRELIQ"), "90,00");
    Digita(f, a, "PRELIQ", QStringLiteral("45"));
    EXPECT_EQ(Ve(f, a, "PRESIM"), "50,00");
    Digita(f, a, "DACSIM", QStringLiteral("-100"));
    EXPECT_EQ(Ve(f, a, "PRELIQ"), "0,00");
    Digita(f, a, "PRELIQ", QStringLiteral("10"));
    EXPECT_EQ(Ve(f, a, "PRESIM"), "50,00");
    EXPECT_EQ(Ve(f, a, "PRELIQ"), "0,00");
    // Freight of a row without a purchase price: the percentage stays.
    Digita(f, b, "VLRFRE", QStringLiteral("4"));
    EXPECT_EQ(Ve(f, b, "PERFRE"), "3,00");
    EXPECT_EQ(Ve(f, b, "VLRFRE"), "0,00");
    // The freight value could not be applied, so the row does not count as changed by hand and
    // keeps its origin. Only the simulated price typed next, which does change the row, turns it
    // to Manual. Its discount is 0, so 44 is the net price as well.
    EXPECT_EQ(Ve(f, b, "ORICUS"), "Compras");
    Digita(f, b, "PRESIM", QStringLiteral("44"));
    EXPECT_EQ(Ve(f, b, "PRELIQ"), "44,00");
    EXPECT_EQ(Ve(f, b, "ORICUS"), "Manual");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    ASSERT_TRUE(Grava()) << mensagens.join(" | ").toStdString();
    // Ordering inside STRING_AGG fixes the sequence of the two items, and the casts fix the number
    // of decimals, so the result can be compared as one text. Each part reads simulated price,
    // discount and freight percentage.
    EXPECT_EQ(Banco(QStringLiteral("SELECT STRING_AGG(GRA.REFPRO || ':' || PXF.PRESIM::NUMERIC(10,2) || '/' || PXF.DACSIM::NUMERIC(10,2)"
                                   " || '/' || PXF.PERFRE::NUMERIC(10,2), ' ' ORDER BY GRA.REFPRO) FROM ZV_PXF PXF JOIN ZV_GRA GRA"
                                   " ON GRA.FILMAT = PXF.FILMAT AND GRA.CODMAT = PXF.CODMAT AND GRA.CODCOR = PXF.CODCOR"
                                   " AND GRA.CODTAM = PXF.CODTAM WHERE PXF.CODMAT = 'ED001'")),
              "ED-A:50.00/-100.00/5.00 ED-B:44.00/0.00/3.00");
}

// The three "Formar preço?" commands act on every supplier row, only while the supplier tab shows.
TEST_F(ManProEdicao, ComandosFormarPreco)
{
    TZQuery* q = dm->qrDin_Fornecedor;
    // Reads the mark of each supplier row from the dataset, in row order, so one comparison covers
    // the whole grid and also works while another tab is showing.
    const auto marcas = [q] {
        QStringList r;
        for (int l = 0; l < q->RecordCount(); ++l)
            r << q->ValorLinha(l, q->IndiceCampo(QStringLiteral("FORPRE"))).toString();
        return r;
    };
    janela->InverteraselecaodeFormarpreco1->trigger();
    EXPECT_EQ(marcas(), (QStringList{"T", "T"})) << "not on the grade tab";
    janela->pc_Tabelas->setCurrentWidget(janela->tabFornecedor);
    EXPECT_TRUE(janela->InverteraselecaodeFormarpreco1->isEnabled());
    // The click does two things: it turns the mark of row 1 from T to F and makes that row
    // current. The mixed T and F show that inverting goes row by row, and the current row is
    // compared again at the end, after the commands have gone through all rows.
    ClicaCelula(janela->gd_Fornecedor, Celula(janela->gd_Fornecedor, 1, QStringLiteral("FORPRE")));
    EXPECT_EQ(marcas(), (QStringList{"T", "F"}));
    janela->InverteraselecaodeFormarpreco1->trigger();
    EXPECT_EQ(marcas(), (QStringList{"F", "T"}));
    janela->InverteraselecaodeFormarpreco1->trigger();
    EXPECT_EQ(marcas(), (QStringList{"T", "F"}));
    janela->MarcartodosFormarpreco1->trigger();
    EXPECT_EQ(marcas(), (QStringList{"T", "T"}));
    janela->DesmarcartodosFormarpreco1->trigger();
    EXPECT_EQ(marcas(), (QStringList{"F", "F"}));
    EXPECT_EQ(janela->gd_Fornecedor->currentIndex().row(), 1) << "back at the current row";
}

// ---------------------------------------------------------------------------------------
// Product grid

TEST_F(ManProEdicao, RegrasDoProduto)
{
    janela->pc_Tabelas->setCurrentWidget(janela->tabProdutos);
    TZGrade* g = janela->GridProdutos;
    const int caneta = Linha(g, "DESMAT", QStringLiteral("EDICAO CANETA"));
    const int lapis = Linha(g, "DESMAT", QStringLiteral("EDICAO LAPIS"));
    const QString pergunta = QStringLiteral("Para sugerir na montagem o tipo deve ser \"Serviço\". Deseja alterar para \"Serviço\"?");
    // Suggesting at assembly: No unticks, Yes makes the product a service.
    respostas = {idNo};
    ClicaCelula(g, Celula(g, caneta, QStringLiteral("SUGSER")));
    EXPECT_EQ(mensagens, QStringList{pergunta});
    EXPECT_EQ(tipos, QList<int>{4});
    // The column shows a tick and not a text, so its state is read from the check role.
    EXPECT_EQ(Celula(g, caneta, QStringLiteral("SUGSER")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    mensagens.clear();
    respostas = {idYes};
    ClicaCelula(g, Celula(g, caneta, QStringLiteral("SUGSER")));
    EXPECT_EQ(mensagens, QStringList{pergunta});
    EXPECT_EQ(Ve(g, caneta, "TIPPRO"), "Serviço");
    EXPECT_TRUE(Editavel(g, caneta, "CODSRV"));
    // A service: fiscal purpose 9 and the stock accounts locked; back to material, no service.
    Digita(g, caneta, "TIPPRO", QStringLiteral("Terceirizado"));
    TZQuery* q = dm->qrDin_Produto;
    const auto valor = [q](int l, const char* c) { return q->ValorLinha(l, q->IndiceCampo(QString::fromLatin1(c))).toString(); };
    EXPECT_EQ(valor(caneta, "CODFPS"), "9");
    EXPECT_FALSE(Editavel(g, caneta, "TITCTA_VENEST"));
    // The service code cell has a third colour of its own, different from the ones used for locked
    // and for ordinary open cells.
    EXPECT_EQ(Cor(g, caneta, "CODSRV"), QApplication::palette().color(QPalette::ToolTipBase));
    // PIS and COFINS situations stay equal, in the row typed only.
    Digita(g, caneta, "SITPIS", QStringLiteral("02"));
    EXPECT_EQ(valor(caneta, "SITCOF"), "02");
    // ED003 also started with 01 in both fields, so an unchanged value here shows that the copy
    // went to the typed row alone.
    EXPECT_EQ(valor(lapis, "SITCOF"), "01");
    // A product with lots keeps "Usa lote?".
    mensagens.clear();
    ClicaCelula(g, Celula(g, lapis, QStringLiteral("USALOT")));
    EXPECT_EQ(mensagens, QStringList{"Produto já possui Lotes vinculados, opção \"Usa lote?\" não pode ser desativada."});
    EXPECT_EQ(valor(lapis, "USALOT"), "T");
    // Turned off without the rule (as a replicate does), ticking it on again asks nothing.
    q->SetRecNo(lapis + 1);
    q->Edit();
    q->FieldByName(QStringLiteral("USALOT")).SetAsString(QStringLiteral("F"));
    q->Post();
    mensagens.clear();
    ClicaCelula(g, Celula(g, lapis, QStringLiteral("USALOT")));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(valor(lapis, "USALOT"), "T");
    // Negative sale PIS: the warning, the value stays for the save to refuse.
    mensagens.clear();
    Digita(g, lapis, "VENPIS", QStringLiteral("-1"));
    EXPECT_EQ(mensagens, QStringList{"% de PIS para Venda não pode ser negativa."});
    // The IPI exception code ignores ',', '-' and '+'.
    Digita(g, lapis, "COD_EX", QStringLiteral("1-2"));
    EXPECT_EQ(valor(lapis, "COD_EX"), "12");
    // The tax data of an NCM's model product is locked, its NCM with it.
    const int caderno = Linha(g, "DESMAT", QStringLiteral("EDICAO CADERNO"));
    ClicaCelula(g, Celula(g, caderno, QStringLiteral("CODNCM")));
    for (const char* campo : {"CODNCM", "SITPIS", "RESIPI", "VENPIS"}) {
        EXPECT_FALSE(Editavel(g, caderno, campo)) << campo;
        EXPECT_EQ(Cor(g, caderno, campo), QApplication::palette().color(QPalette::Button)) << campo;
    }
    EXPECT_EQ(Cor(g, lapis, "SITPIS"), QApplication::palette().color(QPalette::Base));
}

// The MP do Bem note is written in its own editor, which keeps to 254 characters; the model
// product's note cannot be opened there.
TEST_F(ManProEdicao, ObservacaoMPBemNoSeuEditor)
{
    janela->pc_Tabelas->setCurrentWidget(janela->tabProdutos);
    TZGrade* g = janela->GridProdutos;
    const int lapis = Linha(g, "DESMAT", QStringLiteral("EDICAO LAPIS"));
    // The first line with its break takes 9 characters, so the text has 309 and the cut at 254
    // falls inside the run of x: 245 of them remain. The line break counts as one character and
    // must survive.
    const QString longa = QStringLiteral("Linha um\n") + QString(300, QLatin1Char('x'));
    // The editor opened from the cell's button, the text typed, the editor closed.
    const auto escreve = [&](const QString& texto) {
        QString mostrado = QStringLiteral("(sem editor)");
        QWidget* celula = EditaCelula(g, lapis, QStringLiteral("OBSMPB"));
        EXPECT_NE(celula, nullptr);
        if (!celula)
            return mostrado;
        // Scheduled before the button is pressed, because the click does not return while the
        // modal dialog is open. The dialog's own event loop runs the timer, which fills the dialog
        // in and closes it. Capturing by reference works since the local variables live on while
        // the click is waiting.
        QTimer::singleShot(0, janela, [&] {
            QWidget* dialogo = QApplication::activeModalWidget();
            auto* editor = dialogo ? dialogo->findChild<QTextEdit*>(QStringLiteral("reOBSMPB")) : nullptr;
            if (!editor) {
                // Without the expected editor nothing else would close the dialog, and the test
                // would hang in the click.
                if (dialogo)
                    dialogo->close();
                return;
            }
            EXPECT_EQ(dialogo->windowTitle(), "Observação para MP do Bem");
            mostrado = editor->toPlainText();
            // Selecting everything first makes the inserted text replace the old note instead of
            // being added to it.
            editor->selectAll();
            editor->insertPlainText(texto);
            dialogo->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        celula->findChild<QToolButton*>(QStringLiteral("botao"))->click();
        ConfirmaCelula(g, celula);
        return mostrado;
    };
    EXPECT_EQ(escreve(longa), "");
    TZQuery* q = dm->qrDin_Produto;
    const QString obs = q->ValorLinha(lapis, q->IndiceCampo(QStringLiteral("OBSMPB"))).toString();
    EXPECT_EQ(obs, longa.left(254));
    // Opened again, it shows the note.
    EXPECT_EQ(escreve(QStringLiteral("Nota curta")), longa.left(254));
    // Typed in the cell, the note keeps to the same size.
    Digita(g, lapis, "OBSMPB", QString(260, QLatin1Char('y')));
    EXPECT_EQ(q->ValorLinha(lapis, q->IndiceCampo(QStringLiteral("OBSMPB"))).toString(), QString(254, QLatin1Char('y')));
    // Reads back the typed note, already cut, and at the same time writes a short one with a line
    // break. That last text is the one looked for in the table after the save.
    EXPECT_EQ(escreve(QStringLiteral("Nota\nfinal")), QString(254, QLatin1Char('y')));
    const int caderno = Linha(g, "DESMAT", QStringLiteral("EDICAO CADERNO"));
    ClicaCelula(g, Celula(g, caderno, QStringLiteral("OBSMPB")));
    EXPECT_FALSE(Editavel(g, caderno, "OBSMPB"));
    ASSERT_TRUE(Grava()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Banco(QStringLiteral("SELECT OBSMPB FROM ZV_PRO WHERE CODMAT = 'ED003'")), "Nota\nfinal");
}

// The NCM typed on a product row: its check, the CEST it keeps or loses, the CEST list of the NCM.
TEST_F(ManProEdicao, NcmECestDoProduto)
{
    janela->pc_Tabelas->setCurrentWidget(janela->tabProdutos);
    TZGrade* g = janela->GridProdutos;
    TZQuery* q = dm->qrDin_Produto;
    const int caneta = Linha(g, "DESMAT", QStringLiteral("EDICAO CANETA"));
    const auto valor = [q](int l, const char* c) { return q->ValorLinha(l, q->IndiceCampo(QString::fromLatin1(c))).toString(); };
    // The CEST list of the row's NCM: codes for a prefix of it, inactive ones marked.
    ClicaCelula(g, Celula(g, caneta, QStringLiteral("CODCES")));
    const QStringList lista = Itens(g->EditorColuna(QStringLiteral("CODCES")));
    EXPECT_TRUE(lista.contains(QStringLiteral("98.765.01 - CEST EDICAO")));
    EXPECT_TRUE(lista.contains(QStringLiteral("98.765.02 - CEST EDICAO INATIVO --> Desativado")));
    EXPECT_FALSE(lista.contains(QStringLiteral("98.765.03 - CEST DE OUTRO NCM")));
    // A deactivated code can be seen in the list but not kept: choosing it brings the message and
    // leaves the field empty.
    Digita(g, caneta, "CODCES", QStringLiteral("98.765.02"));
    EXPECT_EQ(mensagens, QStringList{"Este código está desativado!"});
    EXPECT_EQ(valor(caneta, "CODCES"), "");
    Digita(g, caneta, "CODCES", QStringLiteral("98.765.01"));
    EXPECT_EQ(valor(caneta, "CODCES"), "9876501");
    // The same NCM again keeps the CEST; another clears it; the CEST column takes the focus.
    mensagens.clear();
    Digita(g, caneta, "CODNCM", QStringLiteral("96081000"));
    EXPECT_EQ(valor(caneta, "CODCES"), "9876501");
    // The CEST goes even though 9876501 is also linked to 9876, a prefix of the new NCM. A changed
    // code clears the field in any case, and the user has to choose again.
    Digita(g, caneta, "CODNCM", QStringLiteral("98761000"));
    EXPECT_EQ(valor(caneta, "CODCES"), "");
    Espera(10);
    // Grid columns and dataset fields are numbered separately, so the current column is translated
    // to its field before the comparison.
    EXPECT_EQ(g->Modelo()->CampoDaColuna(g->currentIndex().column()), q->IndiceCampo(QStringLiteral("CODCES")));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Refused codes go, taking the CEST with them and locking it; a chapter is an NCM.
    struct Caso {
        const char* ncm;
        QString fica;
        QStringList mensagens;
    };
    // Four and six digits are refused even though such prefixes are valid in the CEST links, and
    // so is an eight-digit code that is not registered. The chapter 98 is accepted as it is. An
    // empty code is no error and brings no message, but it takes the CEST away as well.
    const QList<Caso> casos{{"9608", QString(), {QStringLiteral("Código Inválido!")}},
                            {"123456", QString(), {QStringLiteral("Código Inválido!")}},
                            {"12345678", QString(), {QStringLiteral("Código Inválido!")}},
                            {"98769999", QString(), {QStringLiteral("Este código está desativado!")}},
                            {"98", QStringLiteral("98"), {}},
                            {"", QString(), {}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ncm);
        // Each case starts again from a valid pair, so that the lost CEST is really an effect of
        // the typed NCM. The order matters: the CEST column is open and its list filled only when
        // the row has an NCM.
        Digita(g, caneta, "CODNCM", QStringLiteral("96081000"));
        Digita(g, caneta, "CODCES", QStringLiteral("98.765.01"));
        mensagens.clear();
        Digita(g, caneta, "CODNCM", QString::fromLatin1(c.ncm));
        EXPECT_EQ(valor(caneta, "CODNCM"), c.fica);
        EXPECT_EQ(valor(caneta, "CODCES"), "");
        EXPECT_EQ(mensagens, c.mensagens);
        EXPECT_EQ(Editavel(g, caneta, "CODCES"), !c.fica.isEmpty());
    }
    // A code chosen in the NCM picker is followed as a typed one.
    Digita(g, caneta, "CODNCM", QStringLiteral("96081000"));
    Digita(g, caneta, "CODCES", QStringLiteral("98.765.01"));
    // Makes sure there is a CEST to lose before the picker is used; otherwise the empty field
    // checked afterwards would prove nothing.
    ASSERT_EQ(valor(caneta, "CODCES"), "9876501");
    QWidget* editor = EditaCelula(g, caneta, QStringLiteral("CODNCM"));
    ASSERT_NE(editor, nullptr);
    // The answer has to be in place before the button is pressed, since it is what operates the
    // picker once that opens.
    ZVSeletorNCM::Responde([](TfrmNCM& f) { ZVSeletorNCM::EscolheCodigo(f, QStringLiteral("9876"), QStringLiteral("98761000")); });
    editor->findChild<QToolButton*>(QStringLiteral("botao"))->click();
    ConfirmaCelula(g, editor);
    EXPECT_EQ(valor(caneta, "CODNCM"), "98761000");
    EXPECT_EQ(valor(caneta, "CODCES"), "");
    ASSERT_TRUE(Grava()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Banco(QStringLiteral("SELECT CODNCM || '/' || COALESCE(CODCES, 'sem CEST') FROM ZV_PRO WHERE CODMAT = 'ED001'")),
              "98761000/sem CEST");
}

// The names chosen in the look-up columns give the product its keys.
TEST_F(ManProEdicao, ProdutorMarcaClassificacaoEContaDoProduto)
{
    janela->pc_Tabelas->setCurrentWidget(janela->tabProdutos);
    TZGrade* g = janela->GridProdutos;
    const int caneta = Linha(g, "DESMAT", QStringLiteral("EDICAO CANETA"));
    // The brand list holds the row's producer's brands.
    ClicaCelula(g, Celula(g, caneta, QStringLiteral("DESMAR")));
    // The leading empty entry is what lets a user, or Digita with an empty text, take the brand
    // away. ED001 belongs to producer 9861, whose two brands are listed; the brand of 9862 is not.
    EXPECT_EQ(Itens(g->EditorColuna(QStringLiteral("DESMAR"))), (QStringList{"", "MARCA ED A1", "MARCA ED A2"}));
    // Leaves the row with a brand of the first producer, so that the change of producer below has
    // something to clear.
    Digita(g, caneta, "DESMAR", QStringLiteral("MARCA ED A2"));
    // Another producer takes the brand away; its brand list follows.
    Digita(g, caneta, "PRODUTOR", QStringLiteral("PRODUTOR EDICAO B"));
    EXPECT_EQ(Ve(g, caneta, "DESMAR"), "");
    ClicaCelula(g, Celula(g, caneta, QStringLiteral("DESMAR")));
    EXPECT_EQ(Itens(g->EditorColuna(QStringLiteral("DESMAR"))), (QStringList{"", "MARCA ED B1"}));
    Digita(g, caneta, "DESMAR", QStringLiteral("MARCA ED B1"));
    Digita(g, caneta, "DESCLA", QStringLiteral("CLASSE EDICAO"));
    // The accounts' lists show code and title.
    const QString conta = Banco(QStringLiteral("SELECT COD_TITCTA('001', '      9881')"));
    ASSERT_TRUE(conta.endsWith(QStringLiteral(" - ESTOQUE EDICAO"))) << conta.toStdString();
    Digita(g, caneta, "TITCTA_VENEST", conta);
    Digita(g, caneta, "TITCTA_COMEST", conta);
    // The account is set and taken away again, to show that the empty entry also clears the stored
    // key and not just the shown title.
    Digita(g, caneta, "TITCTA_COMEST", QString());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    ASSERT_TRUE(Grava()) << mensagens.join(" | ").toStdString();
    // The expected text reads producer, brand number, class, stock account for sales with its
    // type, and stock account for purchases. Only names were chosen in the grid, so each of these
    // keys was looked up by the window. The inner TRIMs remove the left padding of the codes.
    EXPECT_EQ(Banco(QStringLiteral("SELECT TRIM(CODMAR) || '/' || ITEMAR || '/' || TRIM(SEQCLA) || '/' || TRIM(SEQCTA_VENEST) || '/'"
                                   " || TIPCTA_VENEST || '/' || COALESCE(SEQCTA_COMEST, 'nenhuma') FROM ZV_PRO WHERE CODMAT = 'ED001'")),
              "9862/1/9871/9881/G/nenhuma");
}

// ---------------------------------------------------------------------------------------
// Tax grids

// A model product's tax data is locked in both tax grids; an ordinary product's interstate
// reduction only where the chain has a branch; a product origin chosen gives its code.
TEST_F(ManProEdicao, ImpostosDoProdutoModeloEDasFiliais)
{
    const QColor cinza = QApplication::palette().color(QPalette::Button);
    janela->pc_Tabelas->setCurrentWidget(janela->tabImpostosEst);
    TZGrade* ie = janela->GridIE;
    TZQuery* iuf = dm->qrDin_Impostos;
    int modelo = -1, sp = -1, mt = -1;
    for (int l = 0; l < iuf->RecordCount(); ++l) {
        // Rows are told apart by product first, because ED002 also has a row for MT and would
        // otherwise be taken for the ordinary one. What remains belongs to ED001: SP goes to sp
        // and any other state to mt. The check after the loop stops the test if one of the three
        // was not found.
        const QString mat = iuf->ValorLinha(l, iuf->IndiceCampo(QStringLiteral("CODMAT"))).toString();
        const QString uf = iuf->ValorLinha(l, iuf->IndiceCampo(QStringLiteral("ESTADO"))).toString();
        (mat == QLatin1String("ED002") ? modelo : uf == QLatin1String("SP") ? sp : mt) = l;
    }
    ASSERT_TRUE(modelo >= 0 && sp >= 0 && mt >= 0);
    ClicaCelula(ie, Celula(ie, modelo, QStringLiteral("RESICM")));
    for (const char* campo : {"RESICM", "MVAVEN", "REDINT", "CALSUB", "PERFCP"}) {
        EXPECT_FALSE(Editavel(ie, modelo, campo)) << campo;
        EXPECT_EQ(Cor(ie, modelo, campo), cinza) << campo;
    }
    ClicaCelula(ie, Celula(ie, sp, QStringLiteral("RESICM")));
    EXPECT_TRUE(Editavel(ie, sp, "RESICM"));
    // REDINT goes by the state of the row: it is locked in SP and open in MT. RESICM is open in
    // the same SP row, so this lock is separate from the one on a model product.
    EXPECT_FALSE(Editavel(ie, sp, "REDINT"));
    EXPECT_EQ(Cor(ie, sp, "REDINT"), cinza);
    ClicaCelula(ie, Celula(ie, mt, QStringLiteral("REDINT")));
    EXPECT_TRUE(Editavel(ie, mt, "REDINT"));
    // The message here is only a notice. The choice stays in the cell and is saved as R, which the
    // last query confirms.
    Digita(ie, mt, "CALSUB", QStringLiteral("Retém"));
    EXPECT_EQ(mensagens, QStringList{"Retém - Produto Substituto é somente para produtos importados ou de fabricação própria"});
    EXPECT_EQ(Ve(ie, mt, "CALSUB"), "Retém - Produto Substituto");

    janela->pc_Tabelas->setCurrentWidget(janela->tabImpostosFornecedor);
    TZGrade* ifo = janela->GridImpostosFornecedores;
    const int ifoModelo = Linha(ifo, "DESMAT", QStringLiteral("EDICAO CADERNO"));
    const int ifoCaneta = Linha(ifo, "DESMAT", QStringLiteral("EDICAO CANETA"));
    ClicaCelula(ifo, Celula(ifo, ifoModelo, QStringLiteral("PERMVA")));
    for (const char* campo : {"PERMVA", "DESORI", "ICMTIP", "FLGSUB"})
        EXPECT_EQ(Cor(ifo, ifoModelo, campo), cinza) << campo;
    EXPECT_FALSE(Editavel(ifo, ifoModelo, "DESORI"));
    ClicaCelula(ifo, Celula(ifo, ifoCaneta, QStringLiteral("DESORI")));
    // The user picks a description, and the code goes to a field of its own: ORIPRO changes from 0
    // to 1 and is the value saved.
    Digita(ifo, ifoCaneta, "DESORI", QStringLiteral("Estrangeira - importação direta"));
    TZQuery* q = dm->qrDin_ImpostosFornecedor;
    EXPECT_EQ(q->ValorLinha(ifoCaneta, q->IndiceCampo(QStringLiteral("ORIPRO"))).toString(), "1");
    ASSERT_TRUE(Grava()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Banco(QStringLiteral("SELECT ORIPRO FROM ZV_IFO WHERE CODMAT = 'ED001'")), "1");
    EXPECT_EQ(Banco(QStringLiteral("SELECT CALSUB FROM ZV_IUF WHERE CODMAT = 'ED001' AND ESTADO = 'MT'")), "R");
}

// ---------------------------------------------------------------------------------------
// Rules alone

TEST(ManProRegras, ValoresDerivadosEMarcas)
{
    using namespace ManProRegras;
    // These functions return an optional value, empty when the sum has no answer: a freight
    // percentage over a price of 0, a volume with a measure that is zero or negative, or a
    // simulated price behind a 100 % discount. The grids then keep the old value. The opposite
    // direction always has a result: 50 less 100 % is 0.
    EXPECT_EQ(PercentualFrete(2, 10), 20.0);
    EXPECT_FALSE(PercentualFrete(2, 0).has_value());
    EXPECT_EQ(Volume(10, 20, 30), 60.0);
    EXPECT_FALSE(Volume(10, 0, 30).has_value());
    EXPECT_FALSE(Volume(-1, 20, 30).has_value());
    EXPECT_EQ(PrecoSimulado(45, -10), 50.0);
    EXPECT_FALSE(PrecoSimulado(45, -100).has_value());
    EXPECT_EQ(PrecoLiquido(50, -100), 0.0);
    // The code is cut out only when three or four digits stand before the separator. "12 - X" has
    // too few, and "1234" has no separator, so both come back whole.
    const struct {
        const char* texto;
        const char* codigo;
    } servicos[] = {{"1234 - LIMPEZA", "1234"}, {"123 - CORTE", "123"}, {"12 - X", "12 - X"}, {"1234", "1234"}};
    for (const auto& s : servicos)
        EXPECT_EQ(CodigoServico(QString::fromLatin1(s.texto)), QString::fromLatin1(s.codigo)) << s.texto;
    for (const char* marca : {"T", "F", ""}) {
        // Inverting twice brings T and F back to themselves. An empty mark counts as not set, so
        // it becomes T and then F and does not return to empty.
        const QString uma = NovaMarca(QString::fromLatin1(marca), TComandoMarcaManPro::Inverte);
        EXPECT_EQ(NovaMarca(uma, TComandoMarcaManPro::Inverte), QLatin1String(marca) == QLatin1String("T") ? "T" : "F") << marca;
    }
    EXPECT_TRUE(NovaMarca(QString(), TComandoMarcaManPro::Marca).isEmpty()) << "marking turns only 'F' into 'T'";
}

} // namespace
