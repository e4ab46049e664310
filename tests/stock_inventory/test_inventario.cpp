// The inventory window as a stock keeper uses it: counts found by their key, the last count
// typed through the grid, products added and refused, saved and reloaded; the save checks;
// read-only loads; cancel and reactivate; the difference filter; applying in both date modes
// (and by two users at once); collector files imported (fixed and delimited, cancelled, bad)
// and the reference file exported byte for byte; both sheets printed; the open-inventory
// check in both forms.
#include "ZVCGrade.h"
#include "ZVFAchaBase.h"
#include "ZVFINVAB.h"
#include "RBPOPMEN.h"
#include "ZVFRELAT.h"
#include "ZVFLCGRA.h"
#include "ZVRRelatorio.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVUArquivoInteiro.h"
#include "ZVTesteControles.h"
#include "ZVTesteMenus.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "ZvdInven.h"
#include "ZvfInven.h"
#include "zvfcoletor.h"
#include "zvfrInve.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QTableWidget>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// GoogleTest looks for PrintTo in the namespace of the printed type. QString is global, so this
// overload has to stay outside the anonymous namespace below; inside it, failed comparisons would
// no longer show the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Rows the tests take their numbers from. SEQUEN is stored right-aligned in ten characters, so
// queries must write '       901' with its seven blanks. Count 901 holds items 1, 2, 3 and 7; the
// gap shows that a new item takes 8, the highest plus one, and not 5, the row count plus one.
// Count 902 shares product 064004 with 901, 903 belongs to branch 002, 904 is closed and 905 is
// tied to sub-stock 2. Changing a quantity or cost here changes the expected differences and
// entries below.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
INSERT INTO TD_SUB (CODTAB, NOMSUB, CODSAL, SUBATI) VALUES (64, 'CAIXAS INV', 1, 'T');
INSERT INTO ZV_SUB (CODITE, CODSUB, NOMEXT, ORDSUB) VALUES ('6406', 64, 'CX6', 1);
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD) VALUES
    ('001', '064001', 'ARROZ INV', 'ARROZ', 'TIPO 1', '0', 'T', 1, 0, 'UN'),
    ('001', '064002', 'BOLO INV', 'BOLO', 'FUBA', '0', 'T', 1, 0, 'UN'),
    ('001', '064003', 'DOCE INV', 'DOCE', 'LEITE', '0', 'T', 1, 0, 'UN'),
    ('001', '064004', 'ERVA INV', 'ERVA', 'MATE', '0', 'T', 1, 0, 'UN'),
    ('001', '064005', 'OVO INV', 'OVO', 'BRANCO', '0', 'T', 1, 0, 'UN'),
    ('001', '064006', 'KIT INV', 'KIT', 'CAFE', '0', 'T', 1, 0, 'UN'),
    ('001', '064007', 'EMBALAGEM INV', 'EMBALAGEM', 'SEIS', '0', 'T', 1, 0, 'UN'),
    ('001', '064008', 'FARINHA INV', 'FARINHA', 'TRIGO', '0', 'T', 1, 0, 'UN'),
    ('001', '064009', 'GRAO INV', 'GRAO', 'BICO', '0', 'T', 1, 0, 'UN'),
    ('001', '064010', 'SAL INV', 'SAL', 'GROSSO', '0', 'T', 1, 0, 'UN'),
    ('001', '064011', 'VELHO INV', 'VELHO', 'DESATIVADO', '0', 'T', -2, 0, 'UN');
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, CUSREP) VALUES
    ('001', '064001', 0, 0, 'INV-A', '001', 1, 'UNICA', 'UNICO', 2.5),
    ('001', '064002', 0, 0, 'INV-B', '001', 1, 'UNICA', 'UNICO', 1),
    ('001', '064003', 0, 0, 'INV-D', '001', 1, 'UNICA', 'UNICO', 1),
    ('001', '064004', 0, 0, 'INV-E', '001', 1, 'UNICA', 'UNICO', 3),
    ('001', '064005', 0, 0, 'INV-OUT', '001', 1, 'UNICA', 'UNICO', 1),
    ('001', '064006', 0, 0, 'INV-KIT', '001', 1, 'UNICA', 'UNICO', 1),
    ('001', '064007', 0, 6406, 'INV-EMB', '001', 1, 'UNICA', 'CX6', 1),
    ('001', '064008', 0, 0, 'INV-F', '001', 1, 'UNICA', 'UNICO', 4),
    ('001', '064009', 0, 0, 'INV-G', '001', 1, 'UNICA', 'UNICO', 2),
    ('001', '064010', 0, 0, 'INV-H', '001', 1, 'UNICA', 'UNICO', 1),
    ('001', '064011', 0, 0, 'INV-V', '001', 1, 'UNICA', 'UNICO', 1);
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV)
SELECT '001', '064008', 0, 0, CFG.FILPRE, CFG.CODPRE, 9.9 FROM ZV_CFG CFG;
INSERT INTO ZV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, FILITE, CODITE, CORITE, TAMITE, QTDITE)
VALUES ('001', '064006', 0, 0, '001', '064001', 0, 0, 2);
INSERT INTO ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN) VALUES ('001', '064002', 0, 0, '7890000640025');
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, LOCAL1, LOCAL2) VALUES
    ('001', '001', '064001', 0, 0, 0, 10, 0, 'RUA 1', 'PRAT 2'),
    ('001', '001', '064001', 0, 0, 1, 5, 0, NULL, NULL),
    ('001', '001', '064002', 0, 0, 0, 4, 0, NULL, NULL),
    ('001', '001', '064003', 0, 0, 0, 2, 0, NULL, NULL),
    ('001', '001', '064004', 0, 0, 0, 9, 0, NULL, NULL),
    ('001', '001', '064008', 0, 0, 0, 6, 1, NULL, NULL),
    ('001', '001', '064008', 0, 0, 2, 3, 0, NULL, NULL),
    ('001', '001', '064009', 0, 0, 0, 8, 0, 'RUA 0', NULL),
    ('001', '001', '064009', 0, 0, 2, 5, 0, 'DEPOSITO', 'FUNDOS'),
    ('001', '001', '064010', 0, 0, 0, 10, 0, NULL, NULL),
    ('001', '001', '064010', 0, 0, 2, 4, 0, NULL, NULL),
    ('001', '001', '064011', 0, 0, 2, 2, 0, NULL, NULL)
ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE SET QTDEST = EXCLUDED.QTDEST,
    RESERV = EXCLUDED.RESERV, LOCAL1 = EXCLUDED.LOCAL1, LOCAL2 = EXCLUDED.LOCAL2;
INSERT INTO ZV_INV (CODFIL, SEQUEN, TITINV, FLGEST, CODMUL, DATCRI, FILCRI, CODCRI)
SELECT I.CODFIL, I.SEQUEN, I.TITINV, I.FLGEST, I.CODMUL, TIMESTAMP '2026-03-01 10:00:00', USU.FILUSU, USU.CODUSU
  FROM (VALUES ('001', '       901', 'CONTAGEM TESTE', 'A', NULL::numeric),
               ('001', '       902', 'OUTRA CONTAGEM', 'A', NULL),
               ('002', '       903', 'CONTAGEM FILIAL 2', 'A', NULL),
               ('001', '       904', 'CONTAGEM FECHADA', 'E', NULL),
               ('001', '       905', 'CONTAGEM DEPOSITO', 'A', 2)) AS I (CODFIL, SEQUEN, TITINV, FLGEST, CODMUL)
 CROSS JOIN ZV_USU USU WHERE USU.APEUSU = 'GERENTE';
INSERT INTO ZV_IIN (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDEST, RESERV, CONPRI, CONULT) VALUES
    ('001', '       901', 1, '001', '064001', 0, 0, 10, 0, NULL, NULL),
    ('001', '       901', 2, '001', '064002', 0, 0, 4, 0, 3, NULL),
    ('001', '       901', 3, '001', '064004', 0, 0, 9, 0, NULL, NULL),
    ('001', '       901', 7, '001', '064003', 0, 0, 2, 0, NULL, 2),
    ('001', '       902', 1, '001', '064005', 0, 0, 1, 0, NULL, NULL),
    ('001', '       902', 2, '001', '064004', 0, 0, 9, 0, NULL, NULL),
    ('002', '       903', 1, '001', '064001', 0, 0, 3, 0, NULL, NULL),
    ('001', '       904', 1, '001', '064002', 0, 0, 4, 0, 4, NULL),
    ('001', '       905', 1, '001', '064009', 0, 0, 5, 0, NULL, NULL),
    ('001', '       905', 3, '001', '064011', 0, 0, 2, 0, NULL, NULL);
-- Goods in transit by branch and sub-stock (the demo schema keeps none).
CREATE TABLE TT_TRANSITO (CODFIL VARCHAR(3), CODMAT VARCHAR(6), CODMUL NUMERIC, QTDTRA NUMERIC);
GRANT SELECT ON TT_TRANSITO TO PUBLIC;
INSERT INTO TT_TRANSITO VALUES ('001', '064009', 0, 7), ('001', '064009', 2, 1.5), ('001', '064010', 0, 9),
    ('001', '064010', 2, 2.25);
CREATE OR REPLACE FUNCTION SaldoEmTransito(pFilMat VARCHAR, pCodMat VARCHAR, pCodCor NUMERIC, pCodTam NUMERIC,
                                           pCodMul NUMERIC, pCodFil VARCHAR) RETURNS NUMERIC AS $$
    SELECT COALESCE(SUM(QTDTRA), 0) FROM TT_TRANSITO
     WHERE CODFIL = pCodFil AND CODMAT = pCodMat AND (pCodMul IS NULL OR CODMUL = pCodMul)
$$ LANGUAGE sql STABLE;
)SQL";

// Drives the real window against a test database. A test calls Abre, then Carrega, acts through
// the helpers, and compares three things: the rows in the data module, the messages collected in
// mensagens, and the stored rows read back by Valor, Contagem, Lancamentos and Saldo. Dialogs do
// not wait for a person: message boxes take their answers from respostas, searches run a script,
// file choosers are replaced by functions. Several tests close or rename count 901 while others
// expect it open with its first title, so the suite relies on the database being put back between
// tests.
class Inventarios : public ZVDatabaseTest {
public:
    // The base class has to come first: it prepares the database named by s_banco, into which the
    // rows are then loaded. This runs once for the suite, not once for each test.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

    void SetUp() override
    {
        // Each test gets a directory of its own, removed with the fixture. TMPDIR is pointed at it
        // before the data module and the window exist, so temporary files made through the usual
        // lookup land there too.
        pasta = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", pasta->path().toUtf8());
        mensagens.clear();
        respostas.clear();
        // Takes the place of the message boxes. The text is kept as "title: message", the form the
        // expectations compare, and questions are logged as well as notices, so an exact
        // comparison of the list also proves that no question was asked.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            // Types below 3 are answered with OK and use up nothing from respostas. The other
            // types take the next answer in order, and No once the list is empty. Applying asks
            // two questions, so {idYes, idNo} confirms the first and says No to the second.
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        // The session is reset before its values are set. User "  1" is padded to three characters
        // like the stored codes; the closing checks trim it, which is why they expect "E0011":
        // state E, branch 001, user 1.
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        // By default a search window is given no choice, so a search opened in passing ends
        // without a product. Tests that need a result install their own script.
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        dm = std::make_unique<TdmInventario>(nullptr, Conexao());
    }
    // The order matters: the window goes first because it works on the data module through a plain
    // pointer, then the module, then the hooks, which the window may still call while closing.
    void TearDown() override
    {
        if (janela) {
            // Replaces answers a test left unused. A leftover Cancel would keep the window open,
            // while No lets it close without writing pending edits.
            respostas = {idNo};
            janela->close();
            delete janela;
        }
        dm.reset();
        // The message hook captures this fixture and the file choosers are static, so both would
        // outlive the test. Left in place, they would reach a destroyed object or hand a later
        // test an old path.
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        TfrmInventario::EscolheArquivoColetor = nullptr;
        TfrmInventario::EscolheArquivoExportacao = nullptr;
        qunsetenv("TMPDIR");
    }
    // Reads through the same connection the window's data module uses, so it would also see that
    // module's uncommitted changes. A check of an undone save therefore rests on a real rollback,
    // not on the reader being a separate session.
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // Runs statements that change rights, constraints, triggers or configuration as superuser. The
    // search path is put in front of the SQL so that the unqualified table names resolve.
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }

    // Has to run before Carrega, Digita, Inclui or Importa, which use janela without checking it.
    // The window is created without a parent and belongs to the fixture until TearDown deletes it.
    TfrmInventario* Abre()
    {
        janela = new TfrmInventario(nullptr, dm.get());
        ZVControles::Ativa(janela);
        return janela;
    }
    // Loads as a person does: picks the branch by its code, types the sequence and leaves the
    // field, and leaving is what starts the load. A failed ASSERT here returns from this helper
    // only, so tests that depend on the load check Editando() themselves.
    void Carrega(const char* sequencia, const char* filial = "001")
    {
        const int k = janela->cbFilial->findData(QString::fromLatin1(filial));
        ASSERT_GE(k, 0);
        ZVControles::Escolhe(janela->cbFilial, k);
        ZVControles::DigitaESai(janela->edSequen, QString::fromLatin1(sequencia));
    }
    TZQuery* Itens() const { return dm->Itens; }
    // Gives the row of a reference in the current view, or -1. Rows hidden by the difference
    // filter are not found, and an index kept over an insertion, removal or reload may point at
    // another row, so look it up again. Values are trimmed before comparing because references may
    // carry padding.
    int Linha(const char* referencia) const
    {
        for (int i = 0; i < Itens()->RecordCount(); ++i)
            if (Itens()->ValorLinha(i, Itens()->IndiceCampo(QStringLiteral("REFPRO"))).toString().trimmed() ==
                QLatin1String(referencia))
                return i;
        return -1;
    }
    // Reads the dataset and not the grid, so it also answers for fields whose column is hidden or
    // absent, such as NOMDIV in the detail test.
    QVariant Celula(int linha, const char* campo) const
    {
        return Itens()->ValorLinha(linha, Itens()->IndiceCampo(QString::fromLatin1(campo)));
    }
    // A cell typed through its editor and left.
    void Digita(int linha, const char* campo, const QString& texto)
    {
        TZGrade* g = janela->Grade;
        // Lets events queued by the previous step finish before an editor is opened on the row.
        QApplication::processEvents();
        QWidget* editor = ZVControles::EditaCelula(g, linha, QString::fromLatin1(campo));
        ASSERT_TRUE(editor) << campo;
        // The editor is either the line edit itself or a widget that contains one, as in the
        // reference column, whose editor also has a search button.
        auto* caixa = qobject_cast<QLineEdit*>(editor);
        if (!caixa)
            caixa = editor->findChild<QLineEdit*>();
        ASSERT_TRUE(caixa) << campo;
        ZVControles::Substitui(caixa, texto);
        ZVControles::ConfirmaCelula(g, editor);
        // Events queued by leaving the cell run here, so callers see the rows as they are after
        // the value was accepted or refused.
        QApplication::processEvents();
    }
    // New items are appended, so the row just included is the last one. With no rows this gives
    // -1.
    int Ultima() const { return Itens()->RecordCount() - 1; }
    // The item added with the include button and its reference typed.
    void Inclui(const char* referencia)
    {
        janela->btInclui->click();
        // The last row is looked up after the click, when the new item already counts. Once this
        // returns the row may be gone, if the product was refused, so callers find it again with
        // Linha.
        Digita(Ultima(), "REFPRO", QString::fromLatin1(referencia));
    }
    // Answers the modal windows of the collector import as a person does, as they come.
    // `naRevisao` runs while the review is on screen, before it is answered.
    void AtendeJanelas(const QString& layout, bool confirmaRevisao, QStringList* revisao = nullptr,
                       std::function<void()> naRevisao = {})
    {
        // The click that starts an import does not return while its modal windows are open, so the
        // answers have to come from a timer that fires inside their event loops. The window owns
        // the timer, which ends it with the window at the latest.
        auto* relogio = new QTimer(janela);
        relogio->setInterval(20);
        // Captures by copy because the slot runs after this function has returned. The revisao
        // pointer is copied too, so the caller's list must live until the review is answered.
        QObject::connect(relogio, &QTimer::timeout, [=] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Between two windows there may be no modal one, or one not shown yet; the next tick,
            // 20 ms later, tries again.
            if (!d || !d->isVisible())
                return;
            // The first window asks for the collector layout. The row is found by its name, not by
            // position, and clicked so that it is the current one when OK is pressed.
            if (auto* escolha = qobject_cast<TfrmEscolheColetor*>(d)) {
                TZQuery* q = escolha->Grade->DataSet();
                for (int i = 0; i < q->RecordCount(); ++i)
                    if (q->ValorLinha(i, q->IndiceCampo(QStringLiteral("NOMCOL"))).toString() == layout)
                        ZVControles::ClicaCelula(escolha->Grade, ZVControles::Celula(escolha->Grade, i, "NOMCOL"));
                escolha->btOk->click();
            } else if (auto* coletor = qobject_cast<TfrmColetor*>(d)) {
                TZQuery* q = coletor->Grade->DataSet();
                // Each row is added as "reference=found" in the order of the review, for example
                // "NAO-EXISTE=F". This is done before a button is pressed, while the window and
                // its dataset still exist.
                if (revisao)
                    for (int i = 0; i < q->RecordCount(); ++i)
                        *revisao << q->ValorLinha(i, q->IndiceCampo(QStringLiteral("REFPRO"))).toString().trimmed() + "=" +
                                        q->ValorLinha(i, q->IndiceCampo(QStringLiteral("ACHOU"))).toString();
                if (naRevisao)
                    naRevisao();
                (confirmaRevisao ? coletor->btOk : coletor->btCancela)->click();
                // The review is the last window, so the timer stops with it. An import that ends
                // earlier, for example on an unreadable file, leaves it ticking until the window
                // is deleted.
                relogio->stop();
            }
        });
        relogio->start();
    }
    // The bytes are written unchanged: without the text flag the "\r\n" line ends stay as given.
    // The file is closed when f goes out of scope, so it is complete before the import reads it.
    QString Arquivo(const char* nome, const QByteArray& conteudo)
    {
        const QString caminho = QDir(pasta->path()).filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return caminho;
    }
    // Everything has to be ready before the click, which returns only when the import is over: the
    // chosen path, the Yes to the confirmation, and the timer that answers the windows. The answer
    // list is replaced, not extended.
    void Importa(const QString& layout, const QString& arquivo, bool confirma, QStringList* revisao = nullptr,
                 std::function<void()> naRevisao = {})
    {
        // The path is captured by value because the static hook stays installed after this call
        // returns.
        TfrmInventario::EscolheArquivoColetor = [arquivo](QWidget*) { return arquivo; };
        respostas = {idYes};
        AtendeJanelas(layout, confirma, revisao, std::move(naRevisao));
        janela->btImporta->click();
    }
    // Reads one item of count 901 from the table, not from the window. Callers test isNull()
    // because an item nobody counted is stored as null, which is different from a count of 0.
    static QVariant Contagem(int numite, const char* coluna = "CONULT")
    {
        return Valor(QStringLiteral("SELECT %1 FROM ZV_IIN WHERE CODFIL = '001' AND SEQUEN = '       901' AND NUMITE = %2")
                         .arg(QString::fromLatin1(coluna))
                         .arg(numite));
    }
    // Gives one line for each entry of a document: product, quantity, value, entry type, document,
    // sub-stock, movement type joined to situation, and user. With 7 counted against 10 at a cost
    // of 2.5, ARROZ gives "064001 -3 7.5 4 001/901 0 AN 1": the quantity is signed, the value is
    // not. In the expected entries decreases carry type 4 and increases type 1.
    static QStringList Lancamentos(const char* documento = "001/901")
    {
        TZQuery q(Conexao());
        q.SQL().Add(QStringLiteral("SELECT L.CODMAT, L.QTDMOV, L.VLRMOV, L.TIPLAN, L.DOCUME, L.CODMUL, L.TIPMOV, L.SITMOV, "
                                   "L.CODUSU FROM ZV_LAN L WHERE L.DOCUME = '%1' ORDER BY L.CODMAT")
                        .arg(QString::fromLatin1(documento)));
        q.Open();
        QStringList r;
        // The nine values go into a single arg call, which replaces the placeholders in one pass,
        // so a percent sign in the data could not be taken for a placeholder.
        for (q.First(); !q.Eof(); q.Next())
            r << QStringLiteral("%1 %2 %3 %4 %5 %6 %7%8 %9")
                     .arg(q.FieldByName("CODMAT").AsString(), QString::number(q.FieldByName("QTDMOV").AsFloat()),
                          QString::number(q.FieldByName("VLRMOV").AsFloat()), q.FieldByName("TIPLAN").AsString(),
                          q.FieldByName("DOCUME").AsString(), q.FieldByName("CODMUL").AsString(),
                          q.FieldByName("TIPMOV").AsString(), q.FieldByName("SITMOV").AsString(),
                          q.FieldByName("CODUSU").AsString().trimmed());
        return r;
    }
    // Balance of one sub-stock in branch 001, sub-stock 0 unless told otherwise. A null result
    // also reads as 0, so expecting 0 says nothing about whether the row exists.
    static double Saldo(const char* codmat, int codmul = 0)
    {
        return Valor(QStringLiteral("SELECT QTDEST FROM ZV_SAL WHERE CODFIL = '001' AND CODMAT = '%1' AND CODMUL = %2")
                         .arg(QString::fromLatin1(codmat))
                         .arg(codmul))
            .toDouble();
    }

    std::unique_ptr<QTemporaryDir> pasta;
    // Must outlive janela, which receives it as a plain pointer.
    std::unique_ptr<TdmInventario> dm;
    // Owned by the fixture and deleted in TearDown, so a test may close the window but must not
    // delete it.
    TfrmInventario* janela = nullptr;
    // Grows in the order the messages appear. Tests clear it just before the step they check, so
    // that an exact comparison covers that step alone.
    QStringList mensagens;
    // Taken from the front, one for each question. Tests assign the whole list anew instead of
    // adding to it.
    QList<int> respostas;
};

} // namespace

// Follows one count from load to save in a single window, so the later steps depend on the earlier
// ones: the 8 typed for ARROZ has to survive six refused references before it is saved.
TEST_F(Inventarios, CarregaDigitaIncluiRecusaEGrava)
{
    Abre();
    Carrega("901");
    ASSERT_TRUE(janela->Editando());
    // The typed "901" is padded to the ten characters under which the sequence is stored.
    EXPECT_EQ(janela->edSequen->text(), QStringLiteral("       901"));
    EXPECT_EQ(janela->edTitulo->text(), QStringLiteral("CONTAGEM TESTE"));
    ASSERT_EQ(Itens()->RecordCount(), 4);
    // Ordered by name; the load's difference: nobody counted ARROZ, so minus its book quantity.
    EXPECT_EQ(Celula(0, "REFPRO").toString().trimmed(), QStringLiteral("INV-A"));
    EXPECT_EQ(Celula(0, "DIFERE").toDouble(), -10);
    // Without a last count the first one is used: BOLO has 3 counted against 4, giving -1. DOCE's
    // last count of 2 equals its 2 in the books, giving 0.
    EXPECT_EQ(Celula(Linha("INV-B"), "DIFERE").toDouble(), -1);
    EXPECT_EQ(Celula(Linha("INV-D"), "DIFERE").toDouble(), 0);
    // The two location fields of the balance row are joined with a comma, and the result is padded
    // to 40 characters, hence the trim here and the size check below.
    EXPECT_EQ(Celula(0, "LOCALI").toString().trimmed(), QStringLiteral("RUA 1, PRAT 2"));
    EXPECT_EQ(Celula(0, "LOCALI").toString().size(), 40);

    // The last count typed: the difference follows; cleared, the grid's rule gives 0.
    Digita(0, "CONULT", "7");
    // 7 counted less 10 in the books. Clearing the cell then gives 0, unlike a fresh load, where
    // the same uncounted item shows -10.
    EXPECT_EQ(Celula(0, "DIFERE").toDouble(), -3);
    Digita(0, "CONULT", "");
    EXPECT_EQ(Celula(0, "DIFERE").toDouble(), 0);
    Digita(0, "CONULT", "-2");
    // A negative count is refused with a message and the cell ends empty, as it was before the
    // typing.
    EXPECT_TRUE(mensagens.contains("Erro: Valor inválido!"));
    EXPECT_TRUE(Celula(0, "CONULT").isNull());
    Digita(0, "CONULT", "8");

    // A refused reference typed over a counted row keeps the row and its count.
    mensagens.clear();
    Digita(0, "REFPRO", "INV-B");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Este produto já foi incluido neste inventário"});
    EXPECT_EQ(Itens()->RecordCount(), 4);
    EXPECT_EQ(Celula(0, "REFPRO").toString().trimmed(), QStringLiteral("INV-A"));
    EXPECT_EQ(Celula(0, "CONULT").toDouble(), 8);

    // Each refusal of a new row removes that row, and only it.
    struct Recusa {
        const char* referencia;
        // Null where the product is refused without a message; the expected list is then empty.
        const char* mensagem;
    };
    // The reasons come from the fixture: INV-B is already in 901, INV-OUT is in the open count
    // 902, INV-EMB has the packaging size 6406, INV-KIT has a component row in ZV_KIT, and
    // NAO-EXISTE matches no product.
    const Recusa recusas[] = {
        {"INV-B", "Aviso: Este produto já foi incluido neste inventário"},
        {"INV-OUT", "Atenção: Este produto está no inventário [001       902] que esta em aberto!"},
        {"INV-EMB", "Aviso: Este produto possui controle de embalagem"},
        {"INV-KIT", "Aviso: Este produto é um produto header de KIT e não pode ser inserido neste inventário!"},
        {"NAO-EXISTE", nullptr},
    };
    for (const Recusa& r : recusas) {
        mensagens.clear();
        Inclui(r.referencia);
        // The row count is back at 4 after each refusal, which shows that a refused row does not
        // stay behind to be posted by the next inclusion.
        EXPECT_EQ(Itens()->RecordCount(), 4) << r.referencia;
        EXPECT_EQ(mensagens, r.mensagem ? QStringList{QString::fromUtf8(r.mensagem)} : QStringList()) << r.referencia;
    }
    EXPECT_EQ(Celula(0, "CONULT").toDouble(), 8);

    // An accepted product: the next number after the highest (7), the book quantity summed
    // over the branch's sub-stocks (the header has none), the counts empty.
    mensagens.clear();
    Inclui("INV-F");
    ASSERT_EQ(Itens()->RecordCount(), 5);
    const int nova = Linha("INV-F");
    ASSERT_GE(nova, 0);
    EXPECT_EQ(Celula(nova, "NUMITE").toInt(), 8);
    // Sub-stock 0 holds 6 and sub-stock 2 holds 3, giving 9; the reserved quantity is 1 plus 0.
    EXPECT_EQ(Celula(nova, "QTDEST").toDouble(), 9);
    EXPECT_EQ(Celula(nova, "RESERV").toDouble(), 1);
    EXPECT_EQ(Celula(nova, "DESMAT").toString(), QStringLiteral("FARINHA"));
    EXPECT_TRUE(Celula(nova, "CONULT").isNull());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();

    ZVControles::Substitui(janela->edTitulo, QStringLiteral("CONTAGEM REVISTA"));
    janela->btOk->click();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT TITINV FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("CONTAGEM REVISTA"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IIN WHERE CODFIL = '001' AND SEQUEN = '       901'").toInt(), 5);
    EXPECT_EQ(Contagem(1).toDouble(), 8);
    EXPECT_EQ(Contagem(8, "QTDEST").toDouble(), 9);
    // The untyped count is stored as null and not as 0, so the product still reads as never
    // counted after the reload.
    EXPECT_TRUE(Contagem(8).isNull());

    // Reloaded: the new row, never counted, has minus its book quantity.
    Carrega("901");
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(Celula(Linha("INV-F"), "DIFERE").toDouble(), -9);
}

// The save checks collect their findings into one message, title first and then the items by
// number, instead of stopping at the first. The two included rows take numbers 8 and 9 after the
// existing 7.
TEST_F(Inventarios, GravacaoRecusadaMostraOsProblemasJuntos)
{
    Abre();
    Carrega("901");
    ZVControles::Substitui(janela->edTitulo, QString());
    janela->btInclui->click();
    janela->btInclui->click();
    mensagens.clear();
    janela->btOk->click();
    // One message in total: the problems are not shown box by box.
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens.first(), QStringLiteral("Erro: Título do Inventário deve ser informado!\n"
                                                "Informe a referência do produto no item nº 8!\n"
                                                "Informe a referência do produto no item nº 9!"));
    EXPECT_TRUE(janela->Editando());
    // The title and the row count in the table are as before, so the checks ran ahead of the first
    // write.
    EXPECT_EQ(Valor("SELECT TITINV FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("CONTAGEM TESTE"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IIN WHERE CODFIL = '001' AND SEQUEN = '       901'").toInt(), 4);
}

// Three loads with different limits. An empty sequence finds nothing; a count of another branch
// shows its header but opens no items; a closed count opens with its items but locked.
TEST_F(Inventarios, CodigoInexistenteOutraFilialEFechado)
{
    Abre();
    Carrega("");
    EXPECT_TRUE(mensagens.contains("Aviso: Código não existe!"));
    EXPECT_FALSE(janela->Editando());

    mensagens.clear();
    Carrega("903", "002");
    // The session is logged into branch 001, so count 903 of branch 002 may be looked at but not
    // edited. Its title is on screen while the item dataset stays closed.
    EXPECT_EQ(mensagens, QStringList{"Aviso: Para editar esse inventário é preciso estar logado na respectiva filial"});
    EXPECT_EQ(janela->edTitulo->text(), QStringLiteral("CONTAGEM FILIAL 2"));
    EXPECT_FALSE(janela->Editando());
    EXPECT_FALSE(Itens()->Active());
    EXPECT_FALSE(janela->btOk->isEnabled());

    Carrega("904");
    // A closed count also puts the window into its editing state, so Editando() alone does not
    // mean that something can be changed; the disabled controls and the read-only grid do that
    // work.
    ASSERT_TRUE(janela->Editando());
    EXPECT_FALSE(janela->AplicaDataAtual->isEnabled());
    EXPECT_FALSE(janela->AplicaDataInventario->isEnabled());
    EXPECT_FALSE(janela->btFiltra->isEnabled());
    EXPECT_TRUE(janela->Grade->ReadOnly);
    EXPECT_FALSE(janela->edTitulo->isEnabled());
}

// The cancel button only switches the state on screen and its own caption, which offers the
// opposite action. The database changes when OK saves, as the two FLGEST checks show: C after the
// first save, A after the second.
TEST_F(Inventarios, CancelaEReativa)
{
    Abre();
    Carrega("901");
    janela->btCancela->click();
    EXPECT_EQ(janela->btCancela->text(), QStringLiteral("&Ativa"));
    EXPECT_FALSE(janela->btInclui->isEnabled());
    janela->btOk->click();
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("C"));
    Carrega("901");
    EXPECT_EQ(janela->btCancela->text(), QStringLiteral("&Ativa"));
    EXPECT_TRUE(janela->Grade->ReadOnly);
    // A cancelled count is neither imported into nor applied.
    mensagens.clear();
    janela->btImporta->click();
    respostas = {idYes};
    janela->AplicaDataAtual->trigger();
    // The list holds just the two refusals, so both actions stopped before asking for
    // confirmation; the Yes prepared for the apply was not needed.
    EXPECT_EQ(mensagens, (QStringList{"Inventário Cancelado: Não é permitido importar inventário cancelado.",
                                      "Inventário Cancelado: Não é permitido aplicar inventário cancelado."}));
    janela->btCancela->click();
    EXPECT_EQ(janela->btCancela->text(), QStringLiteral("&Cancela"));
    janela->btOk->click();
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("A"));
}

// The filter hides items whose difference is 0. It leaves the numbering alone: the hidden DOCE
// holds number 7, so the next item has to be 8, or the numbers would collide on saving.
TEST_F(Inventarios, FiltroDeDiferencasEProximoItem)
{
    Abre();
    Carrega("901");
    janela->btFiltra->click();
    ASSERT_TRUE(janela->Editando());
    // DOCE (item 7) was counted equal to its book quantity: hidden, but its number still counts.
    EXPECT_EQ(Itens()->RecordCount(), 3);
    EXPECT_EQ(Linha("INV-D"), -1);
    janela->btInclui->click();
    EXPECT_EQ(Celula(Ultima(), "NUMITE").toInt(), 8);
    // The row is still being inserted at this point, so Esc has something to abandon and asks
    // first; the Yes answers that question.
    EXPECT_EQ(Itens()->State(), TZDataSetState::dsInsert);
    respostas = {idYes};
    ZVControles::Tecla(janela, Qt::Key_Escape);
    Carrega("901");
    // The filter stays on over the reload, so this second click turns it off and the four items
    // are back.
    janela->btFiltra->click();
    EXPECT_EQ(Itens()->RecordCount(), 4);
}

TEST_F(Inventarios, FiltroLigadoNaoMudaALinhaDigitada)
{
    Abre();
    Carrega("901");
    janela->btFiltra->click();
    ASSERT_EQ(Itens()->RecordCount(), 3);
    // A reference typed over the second row goes to that row, not to the first one.
    const int bolo = Linha("INV-B");
    // The row must not be the first one, or the test could not tell a write to the right row from
    // a write to the first.
    ASSERT_GT(bolo, 0);
    mensagens.clear();
    // Replacing the product gives the item a new number: BOLO's row was 2 and becomes 8.
    Digita(bolo, "REFPRO", "INV-F");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(Itens()->FieldByName(QStringLiteral("CODMAT")).AsString(), QStringLiteral("064008"));
    EXPECT_EQ(Itens()->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed(), QStringLiteral("INV-F"));
    // Numbered after the highest, DOCE's hidden 7 included.
    EXPECT_EQ(Itens()->FieldByName(QStringLiteral("NUMITE")).AsInteger(), 8);
}

// A window may hold a count that somebody else has closed in the meantime. Save, import and apply
// are tried in turn from the stale window, and each has to look at the stored state again instead
// of relying on the one it loaded.
TEST_F(Inventarios, GravacaoDeJanelaAntigaNaoReabreInventarioAplicado)
{
    Abre();
    Carrega("901");
    // Another user applies the same count while this window holds it.
    TdmInventario outro(nullptr, Conexao());
    ASSERT_TRUE(outro.AbreInventario(QStringLiteral("001"), QStringLiteral("       901")));
    // Applied through a second data module as user 2, so that the closing user differs from the
    // one of the window.
    outro.Aplica(1, true, QStringLiteral("001"), QStringLiteral("  2"), QDateTime::currentDateTime());
    // ARROZ, BOLO and ERVA have a difference and give an entry each; DOCE, counted as booked,
    // gives none.
    ASSERT_EQ(Lancamentos().size(), 3);

    Digita(Linha("INV-A"), "CONULT", "7");
    mensagens.clear();
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Erro: Este inventário foi encerrado por outro usuário depois de carregado nesta tela. "
                                     "Nada foi gravado: carregue o inventário novamente."});
    // State and closing user are read together: "E2" shows that the stale window neither reopened
    // the count nor put its own user in.
    EXPECT_EQ(Valor("SELECT FLGEST || TRIM(CODENC) FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("E2"));
    // The count typed is not written into the closed count, and stays on screen.
    EXPECT_TRUE(Contagem(1).isNull());
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Celula(Linha("INV-A"), "CONULT").toDouble(), 7);
    // Nor is a collector file imported into it.
    mensagens.clear();
    Importa(QStringLiteral("Coletor delimitado"), Arquivo("velho.txt", "1;INV-A;5\r\n"), true);
    EXPECT_TRUE(mensagens.contains("Erro: Este inventário foi encerrado por outro usuário depois de carregado nesta tela. "
                                   "Nada foi gravado: carregue o inventário novamente."))
        << mensagens.join('\n').toStdString();
    EXPECT_TRUE(Contagem(1).isNull());
    // TW_IIN receives the collector's readings during an import; a refused import has to leave it
    // empty.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TW_IIN").toInt(), 0);
    // Nor can it be applied a second time.
    mensagens.clear();
    respostas = {idYes, idYes};
    janela->AplicaDataAtual->trigger();
    EXPECT_TRUE(mensagens.contains("Erro: O inventário não está mais em aberto.")) << mensagens.join('\n').toStdString();
    // Still the three entries of the first apply. A second set would move the stock twice.
    EXPECT_EQ(Lancamentos().size(), 3);
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("E"));
}

// The save checks have to look past the filter. An item without a reference has difference 0, so
// the filter hides the very row that must be reported.
TEST_F(Inventarios, GravacaoVerificaAsLinhasEscondidasPeloFiltro)
{
    Abre();
    Carrega("901");
    janela->btFiltra->click();
    // Two rows added and left without a reference: the first is posted (and hidden by the
    // filter, its difference being 0) when the second is added, the second when OK leaves it.
    janela->btInclui->click();
    janela->btInclui->click();
    mensagens.clear();
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Erro: Informe a referência do produto no item nº 8!\n"
                                     "Informe a referência do produto no item nº 9!"});
    EXPECT_TRUE(janela->Editando());
    // The filter is still on after the refused save, so the check does not change what the user
    // was looking at.
    EXPECT_TRUE(Itens()->Filtered());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IIN WHERE CODFIL = '001' AND SEQUEN = '       901'").toInt(), 4);
}

TEST_F(Inventarios, AplicadoComGravacaoRecusadaFicaFechadoNaJanela)
{
    // Between the apply and the save that follows it the database stops taking writes to the
    // header (its rights are taken away): that save fails.
    DefineRespostaMensagens([this](const TMensagemMostrada& m) {
        mensagens << m.titulo + ": " + m.mensagem;
        // The success message is the one moment between the committed apply and the following
        // save, so the right is withdrawn here. REVOKE needs a role name and accepts no
        // expression, hence the DO block that looks up the table owner and runs the command as
        // text.
        if (m.mensagem == QStringLiteral("Operação realizada com sucesso."))
            Executa("DO $$ BEGIN EXECUTE 'REVOKE UPDATE ON ZV_INV FROM ' || "
                    "(SELECT TABLEOWNER FROM PG_TABLES WHERE TABLENAME = 'zv_inv' LIMIT 1); END $$");
        if (m.tipo < 3)
            return int(idOK);
        return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
    });
    Abre();
    Carrega("901");
    respostas = {idYes, idYes};
    janela->AplicaDataAtual->trigger();
    // The text of the database error depends on the server's language, so the check below accepts
    // English or Portuguese.
    EXPECT_TRUE(mensagens.contains("Aviso: Operação realizada com sucesso."));
    EXPECT_TRUE(mensagens.filter("permission denied", Qt::CaseInsensitive).size() +
                    mensagens.filter("permissão negada", Qt::CaseInsensitive).size() >
                0)
        << mensagens.join('\n').toStdString();
    // The apply had already been committed and is not undone by the failed save: entries and
    // closed state stay. The window must then show the count as closed, or the user could edit or
    // apply it again.
    EXPECT_EQ(Lancamentos().size(), 3);
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("E"));
    ASSERT_TRUE(janela->Editando());
    EXPECT_FALSE(janela->btInclui->isEnabled());
    EXPECT_FALSE(janela->btRemove->isEnabled());
    EXPECT_FALSE(janela->AplicaDataAtual->isEnabled());
    EXPECT_FALSE(janela->AplicaDataInventario->isEnabled());
    EXPECT_TRUE(janela->Grade->ReadOnly);
}

// An emptied reference opens the product search, which by default ends without a choice. The row
// must then go back to its product with its count, and still be savable, instead of being removed
// like a refused new row.
TEST_F(Inventarios, ReferenciaApagadaVoltaAoProduto)
{
    Abre();
    Carrega("901");
    const int arroz = Linha("INV-A");
    Digita(arroz, "CONULT", "6");
    mensagens.clear();
    // The grade search that follows is cancelled.
    Digita(arroz, "REFPRO", "");
    EXPECT_EQ(Itens()->RecordCount(), 4);
    EXPECT_EQ(Celula(arroz, "REFPRO").toString().trimmed(), QStringLiteral("INV-A"));
    EXPECT_EQ(Celula(arroz, "CONULT").toDouble(), 6);
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Contagem(1).toDouble(), 6);
}

// Choosing another order normally reads the list again. With an unsaved title that would throw the
// typing away, so the edited header has to survive the change and reach the table on saving.
TEST_F(Inventarios, OrdemNovaNaoApagaOCabecalhoDigitado)
{
    Abre();
    Carrega("901");
    ZVControles::Substitui(janela->edTitulo, QStringLiteral("TITULO NOVO"));
    ZVControles::Escolhe(janela->cbOrdem, 1);
    EXPECT_EQ(janela->edTitulo->text(), QStringLiteral("TITULO NOVO"));
    janela->btOk->click();
    EXPECT_EQ(Valor("SELECT TITINV FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("TITULO NOVO"));
    // Nothing pending: the list is read again in the chosen order (here by class 4).
    Carrega("901");
    ZVControles::Escolhe(janela->cbOrdem, 8);
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Itens()->RecordCount(), 4);
}

TEST_F(Inventarios, BuscaPelaTeclaEPeloBotao)
{
    int mostradas = 0;
    bool escolhe = false;
    // One script serves both searches: it counts each opening and picks a row only once escolhe is
    // set. The locals are captured by reference so that the test can switch it between the two
    // calls.
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        ++mostradas;
        if (!escolhe)
            return;
        d.Marca(QStringLiteral("CheckBoxTitulo"));
        d.Digita(QStringLiteral("edTitulo"), QStringLiteral("OUTRA"));
        d.Clica(QStringLiteral("btPesquisar"));
        d.EscolheLinha(0);
        d.Clica(QStringLiteral("btOK"));
    });
    Abre();
    ZVControles::Escolhe(janela->cbFilial, janela->cbFilial->findData(QStringLiteral("001")));
    // F4 with a half-typed sequence: the search opens, and the field is not read as left.
    janela->edSequen->setFocus(Qt::TabFocusReason);
    ZVControles::Teclas(janela->edSequen, QStringLiteral("9"));
    ZVControles::Tecla(janela->edSequen, Qt::Key_F4);
    EXPECT_EQ(mostradas, 1);
    // No message means that losing the focus to the search did not load "9" as a sequence, which
    // would have been reported as not existing.
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(janela->edSequen->text(), QStringLiteral("9"));
    EXPECT_FALSE(janela->Editando());
    // "&Busca": the inventory chosen in the search is loaded.
    escolhe = true;
    janela->btBusca->click();
    EXPECT_EQ(mostradas, 2);
    ASSERT_TRUE(janela->Editando()) << mensagens.join('\n').toStdString();
    // The script searches for the title OUTRA, which only count 902 has, so its title on screen
    // proves that the chosen row was loaded.
    EXPECT_EQ(janela->edTitulo->text(), QStringLiteral("OUTRA CONTAGEM"));
}

TEST_F(Inventarios, EnterPassaAdianteNasCaixasDeEscolha)
{
    Abre();
    janela->cbFilial->setFocus(Qt::TabFocusReason);
    // The focus change is settled before the key is sent, so that the key starts from the combo
    // box.
    QApplication::processEvents();
    ZVControles::Tecla(janela->cbFilial, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), janela->edSequen);
    Carrega("901");
    janela->cbOrdem->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ZVControles::Tecla(janela->cbOrdem, Qt::Key_Return);
    // Here it is enough that the focus left the box; the widget that follows is not part of the
    // expectation.
    EXPECT_NE(QApplication::focusWidget(), janela->cbOrdem);
}

// Applies with both questions answered Yes: the first confirms, the second includes the items
// nobody counted, which are then taken as counted 0.
TEST_F(Inventarios, AplicaComDataAtual)
{
    Abre();
    Carrega("901");
    Digita(Linha("INV-A"), "CONULT", "7");
    respostas = {idYes, idYes};
    janela->AplicaDataAtual->trigger();
    EXPECT_TRUE(mensagens.contains("Aviso: Operação realizada com sucesso.")) << mensagens.join('\n').toStdString();
    // ARROZ 7 - 10 = -3 at 2.5 gives 7.5; BOLO 3 - 4 = -1 at 1 gives 1; the uncounted ERVA 0 - 9 =
    // -9 at 3 gives 27. DOCE has no difference and so no entry.
    EXPECT_EQ(Lancamentos(), (QStringList{"064001 -3 7.5 4 001/901 0 AN 1", "064002 -1 1 4 001/901 0 AN 1",
                                          "064004 -9 27 4 001/901 0 AN 1"}));
    // The balances follow the entries: 10 - 3 = 7 and 9 - 9 = 0, while DOCE keeps its 2.
    EXPECT_EQ(Saldo("064001"), 7);
    EXPECT_EQ(Saldo("064004"), 0);
    EXPECT_EQ(Saldo("064003"), 2);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LAN WHERE DOCUME = '001/901' AND DATE(DATMOV) = CURRENT_DATE").toInt(), 3);
    EXPECT_EQ(Valor("SELECT FLGEST || FILENC || TRIM(CODENC) FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'")
                  .toString(),
              QStringLiteral("E0011"));
    EXPECT_EQ(Contagem(1).toDouble(), 7);
    // After a successful apply the window leaves its editing state, unlike after a refused one.
    EXPECT_FALSE(janela->Editando());
}

// The other date mode: the entries carry the creation time of the count and not today's date.
// ARROZ is counted above the books this time, so the entry of 12 - 10 = 2 at 2.5 is an increase of
// type 1. BOLO has just a first count and still passes as counted.
TEST_F(Inventarios, AplicaComDataDoInventarioSoContados)
{
    Abre();
    Carrega("901");
    Digita(Linha("INV-A"), "CONULT", "12");
    // No: the items nobody counted (ERVA) stay out.
    respostas = {idYes, idNo};
    janela->AplicaDataInventario->trigger();
    EXPECT_EQ(Lancamentos(), (QStringList{"064001 2 5 1 001/901 0 AN 1", "064002 -1 1 4 001/901 0 AN 1"}));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LAN WHERE DOCUME = '001/901' AND DATMOV = TIMESTAMP '2026-03-01 10:00:00'")
                  .toInt(),
              2);
    EXPECT_EQ(Saldo("064001"), 12);
    // ERVA keeps its 9: had it been included as uncounted, it would have gone to 0.
    EXPECT_EQ(Saldo("064004"), 9);
}

// Cancel on the second question is different from No: No applies without the uncounted items,
// Cancel gives up the whole apply and leaves the count open.
TEST_F(Inventarios, AplicacaoCanceladaNaoGravaNada)
{
    Abre();
    Carrega("901");
    respostas = {idYes, idCancel};
    janela->AplicaDataAtual->trigger();
    EXPECT_TRUE(mensagens.contains("Aviso: Algum problema ocorreu. Tente novamente!"));
    EXPECT_TRUE(Lancamentos().isEmpty());
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("A"));
}

TEST_F(Inventarios, DuasConexoesAplicandoGeramUmSoConjunto)
{
    // The first user's apply holds its transaction open; the second waits on the header and
    // then finds the count closed.
    TZConnection* primeira = Conexao();
    dm->AbreInventario(QStringLiteral("001"), QStringLiteral("       901"));
    // An outer transaction on the first connection keeps the apply uncommitted, and with it the
    // lock on the header, until the Commit further down.
    primeira->StartTransaction();
    dm->Aplica(1, true, QStringLiteral("001"), QStringLiteral("  1"), QDateTime::currentDateTime());
    std::atomic<bool> terminou{false};
    // Written by the second thread and read only after join, which puts the two accesses in order,
    // so it needs no lock. The flag above is read while the thread still runs and therefore is
    // atomic.
    QString erro;
    std::thread segunda([&] {
        // The second user needs a connection of its own: row locks belong to a database session,
        // and within one session the second apply would not wait.
        std::unique_ptr<TZConnection> c(ConectaBancoTeste(s_banco));
        TdmInventario outro(nullptr, c.get());
        outro.AbreInventario(QStringLiteral("001"), QStringLiteral("       901"));
        try {
            outro.Aplica(1, true, QStringLiteral("001"), QStringLiteral("  1"), QDateTime::currentDateTime());
        } catch (const Exception& e) {
            erro = e.Message();
        }
        terminou = true;
    });
    // Time for the second thread to connect, load the count and reach the lock. If it were too
    // short, the check below would pass without showing that the apply waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // EXPECT and not ASSERT: returning here would destroy a thread that has not been joined, which
    // ends the program, and would leave the first transaction open.
    EXPECT_FALSE(terminou.load()) << "the second apply did not wait for the first";
    primeira->Commit();
    segunda.join();
    // Once the lock is free, the second apply reads the state again and finds the count closed,
    // although it was open when that thread loaded it.
    EXPECT_EQ(erro, QStringLiteral("O inventário não está mais em aberto."));
    EXPECT_EQ(Lancamentos().size(), 3);
    // 10 less 10 once. A second set of entries would have taken the balance to -10.
    EXPECT_EQ(Saldo("064001"), 0);
}

// In this layout the code fills the first 16 characters and the quantity follows in thousandths:
// 7000 means 7. The import writes to the tables itself, so Contagem sees the result without OK
// being pressed.
TEST_F(Inventarios, ImportaArquivoPosicional)
{
    Abre();
    Carrega("901");
    const QString arquivo = Arquivo("fixo.txt", "INV-A           7000\r\n"
                                                "INV-B           1500\r\n"
                                                "7890000640025   2500\r\n"
                                                "NAO-EXISTE      1000\r\n");
    QStringList revisao;
    Importa(QStringLiteral("Coletor posicional"), arquivo, true, &revisao);
    EXPECT_TRUE(mensagens.contains("Confirmação: Caso exista mais de uma leitura para o mesmo produto o sistema irá somar "
                                   "os valores. \r\nTodas as referências de vendas serão consideradas.\r\nConfirma importar?"));
    // Not found first.
    ASSERT_EQ(revisao.size(), 4);
    EXPECT_EQ(revisao.first(), QStringLiteral("NAO-EXISTE=F"));
    // Two readings of BOLO (its reference and its bar code) summed; items without readings emptied.
    EXPECT_EQ(Contagem(1).toDouble(), 7);
    // 1500 and 2500 thousandths, read once by reference and once by bar code, add up to 4. DOCE
    // has no reading, so its former last count of 2 is emptied.
    EXPECT_EQ(Contagem(2).toDouble(), 4);
    EXPECT_TRUE(Contagem(7).isNull());
    EXPECT_TRUE(Contagem(3).isNull());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TW_IIN").toInt(), 0);
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(Celula(Linha("INV-A"), "CONULT").toDouble(), 7);
}

TEST_F(Inventarios, ImportaArquivoDelimitadoComCabecalhoERodape)
{
    // Turns on the header and footer options of the delimited layout before the import, so the
    // first line "COLETOR X" and the last line "FIM" are skipped instead of being refused as bad
    // readings.
    Executa("UPDATE TD_COL SET HEADER = 'T', FOOTER = 'T' WHERE CODTAB = 2");
    Abre();
    Carrega("901");
    const QString arquivo = Arquivo("delimitado.txt", "COLETOR X\r\n1;INV-A;2,5\r\n1;INV-E;1\r\n1;INV-E;0,5\r\nFIM\r\n");
    Importa(QStringLiteral("Coletor delimitado"), arquivo, true);
    // The decimal comma is accepted: "2,5" is 2.5. The two readings of INV-E, 1 and 0,5, are
    // summed to 1.5.
    EXPECT_EQ(Contagem(1).toDouble(), 2.5);
    EXPECT_EQ(Contagem(3).toDouble(), 1.5);
    EXPECT_TRUE(Contagem(2).isNull());
}

// Three imports that must change nothing: one cancelled at the review, one with a bad quantity,
// one with an oversized file. DOCE's stored 2 is the telltale, because a completed import would
// have emptied it.
TEST_F(Inventarios, ImportacaoCanceladaOuComErroNaoDeixaLeituras)
{
    Abre();
    Carrega("901");
    Importa(QStringLiteral("Coletor delimitado"), Arquivo("a.txt", "1;INV-A;3\r\n"), false);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TW_IIN").toInt(), 0);
    EXPECT_TRUE(Contagem(1).isNull());
    EXPECT_EQ(Contagem(7).toDouble(), 2);
    ASSERT_TRUE(janela->Editando());

    mensagens.clear();
    Importa(QStringLiteral("Coletor delimitado"), Arquivo("b.txt", "1;INV-A;3\r\n1;INV-B;três\r\n"), true);
    // The confirmation and the error. The first line of the file is valid, yet nothing of it is
    // kept: one bad line refuses the whole file.
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens.last().startsWith(
        "Erro: Formato incompatível com o tipo de coletor\r\nou dados do arquivo lido estão incorretos\r\n"))
        << mensagens.last().toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TW_IIN").toInt(), 0);
    EXPECT_EQ(Contagem(7).toDouble(), 2);
    EXPECT_TRUE(janela->Editando());

    // A file larger than any collector writes is refused before it is read (a sparse one here).
    mensagens.clear();
    const QString grande = Arquivo("grande.txt", "1;INV-A;3\r\n");
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // One byte over the limit. Resizing extends the file without writing the bytes, which
        // keeps the test quick.
        ASSERT_TRUE(f.resize(TamanhoMaximoArquivoInteiro + 1));
    }
    QStringList revisao;
    Importa(QStringLiteral("Coletor delimitado"), grande, true, &revisao);
    ASSERT_EQ(mensagens.size(), 2) << mensagens.join('|').toStdString();
    EXPECT_EQ(mensagens.last(), "Erro: O arquivo " + QDir::toNativeSeparators(grande) + " tem mais de 50 MB e não foi lido.");
    // An empty list shows that the review did not open, so the file was refused before that point.
    EXPECT_TRUE(revisao.isEmpty());
    EXPECT_TRUE(Contagem(1).isNull());
    EXPECT_EQ(Contagem(7).toDouble(), 2);
    EXPECT_TRUE(janela->Editando());
}

// While the review waits for a person, another user can still lock the inventory's header and
// its items (the import locks the header once the review is answered); the import then gives
// the same counts.
TEST_F(Inventarios, RevisaoDoColetorNaoPrendeOInventario)
{
    Abre();
    Carrega("901");
    // A separate session, because one session is not stopped by the locks it holds itself.
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    QStringList outraSessao;
    // Runs on the same thread as the import, so waiting without limit would hang the test. NOWAIT
    // makes the header lock fail at once and lock_timeout limits the wait for the items to half a
    // second. The update sets CONPRI to its own value: it takes the row locks and changes nothing.
    const auto tentaTravar = [&] {
        outra->StartTransaction();
        try {
            outra->ExecSQL("SET LOCAL lock_timeout = '500ms'");
            outra->ExecSQLScalar("SELECT FLGEST FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901' FOR UPDATE NOWAIT");
            outra->ExecSQL("UPDATE ZV_IIN SET CONPRI = CONPRI WHERE CODFIL = '001' AND SEQUEN = '       901'");
            outraSessao << "livre";
        } catch (const Exception& e) {
            outraSessao << e.Message();
        }
        // Needed after success and failure alike. The locks must be gone before the review is
        // answered, or the import would wait for a lock that this same thread holds.
        outra->Rollback();
    };
    Importa(QStringLiteral("Coletor delimitado"), Arquivo("revisao.txt", "1;INV-A;2,5\r\n1;INV-E;1\r\n"), true, nullptr,
            tentaTravar);
    // A single "livre" also shows that the review was on screen exactly once.
    EXPECT_EQ(outraSessao, QStringList{"livre"});
    EXPECT_EQ(Contagem(1).toDouble(), 2.5);
    EXPECT_EQ(Contagem(3).toDouble(), 1);
    EXPECT_TRUE(Contagem(2).isNull());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TW_IIN").toInt(), 0);
}

// The references come from the command stored in ZV_OUT. It is replaced here by three fixed
// values, one shorter than, one longer than and one exactly 13 characters, the width of a line in
// the file.
TEST_F(Inventarios, ExportaArquivoDeReferencias)
{
    Executa("UPDATE ZV_OUT SET SQLOUT = 'SELECT X FROM (SELECT ''12345'' AS X, 1 AS O UNION ALL "
            "SELECT ''ABCDEFGHIJKLMNO'', 2 UNION ALL SELECT ''7890000090017'', 3) T ORDER BY O'");
    Abre();
    Carrega("901");
    const QString destino = QDir(pasta->path()).filePath("refs.txt");
    TfrmInventario::EscolheArquivoExportacao = [destino](QWidget*) { return destino; };
    janela->btExporta->click();
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "12345" gets eight zeros in front, the 15 letters are cut to the first 13, and the 13-digit
    // code passes unchanged. Comparing bytes also checks the "\r\n" after the last line.
    EXPECT_EQ(f.readAll(), QByteArray("0000000012345\r\nABCDEFGHIJKLM\r\n7890000090017\r\n"));
    EXPECT_EQ(mensagens.last(), QStringLiteral("Aviso: Arquivo de exportação gerado, porém com 1 referências modificadas."));

    // A cancelled save dialog writes nothing; no command, no file.
    f.close();
    // Removed so that the existence check below can only find a file written by the next export.
    f.remove();
    TfrmInventario::EscolheArquivoExportacao = [](QWidget*) { return QString(); };
    janela->btExporta->click();
    // An empty path is what a cancelled save dialog gives, and no file may appear for it.
    EXPECT_FALSE(QFile::exists(destino));
    Executa("UPDATE ZV_OUT SET SQLOUT = NULL");
    janela->btExporta->click();
    EXPECT_EQ(mensagens.last(), QStringLiteral("Erro: Formato de exportação não definido."));
}

// Prints to a PDF and reads its text back. Each print action also saves and leaves the count, so
// it is loaded again before the next one.
TEST_F(Inventarios, FolhasDeContagemEConferencia)
{
    Abre();
    Carrega("901");
    const QString pdf = QDir(pasta->path()).filePath("contagem.pdf");
    TImpressaoTeste impressao;
    impressao.pdf = pdf;
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->PadraoContagem->trigger(); }, impressao), 1);
    // The window remembers which sheet was printed: 1 after the counting sheet, and 2 after the
    // conference sheet in the next test.
    EXPECT_EQ(janela->ModoImpressao(), 1);
    QString texto = TextoPdf(pdf);
    for (const char* esperado : {"Contagem de Inventário", "Título: CONTAGEM TESTE", "INV-A", "ARROZ TIPO 1", "INV-D",
                                 "RUA 1, PRAT 2", "Localização", "Data de Criação:", "01/03/2026"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();

    // The conference sheet, with the difference filter on: only the items with a difference.
    Carrega("901");
    janela->btFiltra->click();
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->PadraoConferencia->trigger(); }, impressao), 1);
    texto = TextoPdf(pdf);
    for (const char* esperado : {"Conferência de Inventário", "Situação: A", "INV-A", "INV-B", "INV-E"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // DOCE has no difference, so the filter keeps it off the sheet as it does off the grid.
    EXPECT_FALSE(texto.contains(QStringLiteral("INV-D"))) << texto.toStdString();
    // The mode stays for a plain OK.
    Carrega("901");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btOk->click(); }, impressao), 1);
}

TEST_F(Inventarios, ModeloDaPastaDeRelatoriosNaConferencia)
{
    // A conference sheet kept in the configured report folder, under INVCONFE.
    const QString base = QDir(pasta->path()).filePath("relatorios");
    ASSERT_TRUE(QDir().mkpath(base + "/INVCONFE"));
    // The report folder is read from the configuration, so it is set before the window opens.
    // SqlLiteral quotes the path for the statement.
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(base));
    {
        TfrmReportInventario modelos(dm.get());
        // Starts from the built-in conference layout, so the report's own fields stay valid, and
        // adds a marker text by which the printed page can be recognised. The report module is
        // gone at the end of this block, before the window opens.
        TRBModelo m = modelos.rpInventarioConferencia->Modelo;
        m.nome = "Resumida";
        MarcaModelo(m, "CONFERENCIA RESUMIDA DA PASTA INVCONFE");
        m.Salva(base + "/INVCONFE/Resumida.RTM");
    }
    Abre();
    Carrega("901");
    // OK's menu, then "Salva e Imprime Conferência": "Padrão" and the template of the folder.
    QMenu* modelos = ZVControles::AbreMenu(janela->mnOk, janela->MenuItemSalvaImprimeConferencia);
    ASSERT_TRUE(modelos->isVisible());
    QAction* modelo = ZVControles::ItemDoMenu(modelos, "Resumida");
    // The menu is closed before the result is asserted, so a missing item does not leave an open
    // menu behind when the test returns.
    ZVControles::FechaMenu(janela->mnOk);
    ASSERT_TRUE(modelo) << "the template of the report folder";
    QString arquivo, relatorio;
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta->path()).filePath("conferencia.pdf");
    impressao.relatorio = &relatorio;
    // Looks for the visible report window among the top-level ones and notes the template file in
    // use; it has to be read while that window exists.
    impressao.aberto = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && r->isVisible())
                arquivo = r->ObtemRelatorio()->TemplateFileName;
    };
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { modelo->trigger(); }, impressao), 1);
    EXPECT_EQ(relatorio, "rpInventarioConferencia");
    // The full path proves that the file in the folder was loaded, not the built-in layout under
    // the same name.
    EXPECT_EQ(arquivo, base + "/INVCONFE/Resumida.RTM");
    EXPECT_TRUE(TextoPdf(impressao.pdf).contains("CONFERENCIA RESUMIDA DA PASTA INVCONFE"));
    EXPECT_EQ(janela->ModoImpressao(), 2);
    // The action saves before it prints, so the count is no longer being edited.
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
}

TEST_F(Inventarios, VerificaInventarioAbertoNasDuasFormas)
{
    // The new-inventory dialog's form: items of 901 against the other open counts of the
    // branch; 901 is not reported against itself.
    const QString condicao = QStringLiteral("IIN.CODFIL = '001' AND IIN.SEQUEN = '       901'");
    QStringList lista;
    // Queued before the call because the check opens a modal list and does not return until it is
    // closed; the timer fires inside that dialog's event loop, copies the rows and accepts it.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TfrmInventarioAberto*>(QApplication::activeModalWidget())) {
            TZQuery* q = d->Grade->DataSet();
            for (int i = 0; i < q->RecordCount(); ++i)
                lista << q->ValorLinha(i, 0).toString() + "|" + q->ValorLinha(i, 2).toString();
            d->accept();
        }
    });
    EXPECT_FALSE(TfrmInventarioAberto::VerificaInventarioAberto(condicao, true, 0, dm.get()));
    // Of 901's products, 064004 is also in 902 and is listed. 064001 is also in 903, but in
    // another branch, and 064002 in 904, which is closed, so neither appears. The first column
    // joins the branch with the padded sequence.
    EXPECT_EQ(lista, QStringList{"001       902|INV-E"});
    // The one-row form reports the inventory being edited too.
    mensagens.clear();
    EXPECT_FALSE(TfrmInventarioAberto::VerificaInventarioAberto(
        "SELECT '001' AS FILMAT,'064001' AS CODMAT,0 AS CODCOR,0 AS CODTAM FROM DUAL", false, 0, dm.get()));
    EXPECT_EQ(mensagens, QStringList{"Atenção: Este produto está no inventário [001       901] que esta em aberto!"});
    // Product 064008 is in no count, so the result is true, meaning that it may be included.
    EXPECT_TRUE(TfrmInventarioAberto::VerificaInventarioAberto(
        "SELECT '001' AS FILMAT,'064008' AS CODMAT,0 AS CODCOR,0 AS CODTAM FROM DUAL", false, 0, dm.get()));
    // The limit: ordered inside, limited outside, on both servers.
    dm->ConsultaAbertos(QStringLiteral("IIN.CODFIL = '001' AND IIN.SEQUEN = '       902'"), QStringLiteral("001"), 1);
    EXPECT_EQ(dm->Abertos->RecordCount(), 1);
    // Only the SQL text for the other server is built here, not run. The former type is restored
    // at once, because later statements have to be written for the connected server.
    const uint8_t antes = ObtemTipoBanco();
    DefineTipoBanco(tbOracle);
    const QString oracle = TdmInventario::SqlAbertos(condicao, 5);
    DefineTipoBanco(antes);
    EXPECT_TRUE(oracle.startsWith(QStringLiteral("SELECT * FROM (SELECT "))) << oracle.toStdString();
    // Oracle numbers rows before it sorts them. A ROWNUM condition beside the ORDER BY would take
    // some five rows and then sort those, so the limit has to stand outside the ordered subquery.
    EXPECT_GT(oracle.indexOf(QStringLiteral("ROWNUM<=5")), oracle.indexOf(QStringLiteral("ORDER BY"))) << oracle.toStdString();
    EXPECT_TRUE(oracle.endsWith(QStringLiteral(") LISTA WHERE 1 = 1   AND ROWNUM<=5"))) << oracle.toStdString();
}

// The keys have to follow the same paths as the mouse: Enter loads by leaving the field, Esc runs
// the abandon button with its question, F12 saves.
TEST_F(Inventarios, TeclasDaJanela)
{
    Abre();
    // Enter in the sequence field moves on, which loads the inventory.
    const int k = janela->cbFilial->findData(QStringLiteral("001"));
    ZVControles::Escolhe(janela->cbFilial, k);
    ZVControles::DigitaEConfirma(janela->edSequen, QStringLiteral("901"));
    ASSERT_TRUE(janela->Editando());
    // Esc runs "&Desfaz", which asks first; No keeps everything.
    respostas = {idNo};
    ZVControles::Tecla(janela, Qt::Key_Escape);
    // The question comes even though the count was only loaded and nothing was typed.
    EXPECT_EQ(mensagens.last(),
              QStringLiteral("Abandono de alteração: Foram alterados dados de Inventário. Deseja abandonar as alterações?"));
    EXPECT_TRUE(janela->Editando());
    respostas = {idYes};
    ZVControles::Tecla(janela, Qt::Key_Escape);
    EXPECT_FALSE(janela->Editando());
    // F12 saves.
    Carrega("901");
    ZVControles::Substitui(janela->edTitulo, QStringLiteral("PELO TECLADO"));
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT TITINV FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("PELO TECLADO"));
}

// The apply saves the window's edits too, so it passes the same checks as OK first. An empty title
// has to stop it before entries, counts or state are touched.
TEST_F(Inventarios, AplicacaoRecusadaPelasVerificacoesNaoGravaNada)
{
    Abre();
    Carrega("901");
    Digita(Linha("INV-A"), "CONULT", "7");
    ZVControles::Substitui(janela->edTitulo, QString());
    mensagens.clear();
    respostas = {idYes, idYes};
    janela->AplicaDataAtual->trigger();
    // Only the error is in the list, so the checks ran before the two questions and the prepared
    // answers were not used; they are set again for the second try.
    EXPECT_EQ(mensagens, QStringList{"Erro: Título do Inventário deve ser informado!"});
    EXPECT_TRUE(Lancamentos().isEmpty());
    // State and title are read joined: "A" followed by the old title shows that neither was
    // written.
    EXPECT_EQ(Valor("SELECT FLGEST || TITINV FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("ACONTAGEM TESTE"));
    EXPECT_TRUE(Contagem(1).isNull());
    ASSERT_TRUE(janela->Editando());
    EXPECT_TRUE(janela->btInclui->isEnabled());
    // With the title typed the same apply goes through, title and count included.
    ZVControles::Substitui(janela->edTitulo, QStringLiteral("CONTAGEM FINAL"));
    mensagens.clear();
    respostas = {idYes, idYes};
    janela->AplicaDataAtual->trigger();
    EXPECT_TRUE(mensagens.contains("Aviso: Operação realizada com sucesso.")) << mensagens.join('\n').toStdString();
    EXPECT_EQ(Valor("SELECT FLGEST || TITINV FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("ECONTAGEM FINAL"));
    // The 7 typed before the refused attempt was kept in the window and is stored by the second
    // one.
    EXPECT_EQ(Contagem(1).toDouble(), 7);
    EXPECT_EQ(Lancamentos().size(), 3);
}

TEST_F(Inventarios, GravacaoRecusadaPeloBancoDesfazTudoEMantemAsEdicoes)
{
    // The database refuses a count of 13: the header, written first, is rolled back too.
    Executa("ALTER TABLE ZV_IIN ADD CONSTRAINT CK_CONTAGEM_TESTE CHECK (CONULT IS NULL OR CONULT <> 13)");
    Abre();
    Carrega("901");
    ZVControles::Substitui(janela->edTitulo, QStringLiteral("TITULO NOVO"));
    const int arroz = Linha("INV-A");
    Digita(arroz, "CONULT", "13");
    mensagens.clear();
    janela->btOk->click();
    // PostgreSQL folds the unquoted constraint name to lower case, so the message is searched
    // without regard to case.
    EXPECT_EQ(mensagens.filter("ck_contagem_teste", Qt::CaseInsensitive).size(), 1) << mensagens.join('\n').toStdString();
    EXPECT_EQ(Valor("SELECT TITINV FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("CONTAGEM TESTE"));
    EXPECT_TRUE(Contagem(1).isNull());
    // Everything typed is still there, the header back in edit state.
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->edTitulo->text(), QStringLiteral("TITULO NOVO"));
    // The rollback undoes the database but not the window, so the header has to return to edit
    // state; otherwise the next save would skip the new title.
    EXPECT_EQ(dm->Inventario->State(), TZDataSetState::dsEdit);
    EXPECT_EQ(Celula(Linha("INV-A"), "CONULT").toDouble(), 13);
    // Corrected, the same save goes through.
    Digita(Linha("INV-A"), "CONULT", "12");
    mensagens.clear();
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT TITINV FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString(),
              QStringLiteral("TITULO NOVO"));
    EXPECT_EQ(Contagem(1).toDouble(), 12);
}

// Count 905 belongs to sub-stock 2. The fixture gives its products different numbers in sub-stock
// 0, so a lookup that ignored the sub-stock would show at once.
TEST_F(Inventarios, SubEstoqueNaCargaNoPreenchimentoENaAplicacao)
{
    Abre();
    Carrega("905");
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->cbSubEstoque->currentData().toInt(), 2);
    // The loaded item: the location of the sub-stock's balance row, the transit of that sub-stock.
    const int grao = Linha("INV-G");
    ASSERT_GE(grao, 0);
    EXPECT_EQ(Celula(grao, "LOCALI").toString().trimmed(), QStringLiteral("DEPOSITO, FUNDOS"));
    // Sub-stock 2 has 1.5 in transit. The 7 of sub-stock 0, or a sum of 8.5, would mean that the
    // header's sub-stock was not used.
    EXPECT_EQ(Celula(grao, "EM_TRANSITO").toDouble(), 1.5);
    // A new item: only the header's sub-stock's quantity and transit.
    Inclui("INV-H");
    const int sal = Linha("INV-H");
    ASSERT_GE(sal, 0);
    // Sub-stock 2 holds 4. In a count without a sub-stock the same product would have got 10 + 4 =
    // 14.
    EXPECT_EQ(Celula(sal, "QTDEST").toDouble(), 4);
    EXPECT_EQ(Celula(sal, "EM_TRANSITO").toDouble(), 2.25);
    // The highest number in 905 is 3, held by VELHO, so the new item is 4.
    EXPECT_EQ(Celula(sal, "NUMITE").toInt(), 4);
    Digita(Linha("INV-G"), "CONULT", "3");
    Digita(Linha("INV-H"), "CONULT", "6");
    // Applied (only the counted items): the entries move that sub-stock, not the main one.
    respostas = {idYes, idNo};
    janela->AplicaDataAtual->trigger();
    EXPECT_TRUE(mensagens.contains("Aviso: Operação realizada com sucesso.")) << mensagens.join('\n').toStdString();
    // GRAO 3 - 5 = -2 at 2 gives 4, a decrease; SAL 6 - 4 = 2 at 1 gives 2, an increase. VELHO was
    // not counted and the second question was answered No, so it has no entry.
    EXPECT_EQ(Lancamentos("001/905"), (QStringList{"064009 -2 4 4 001/905 2 AN 1", "064010 2 2 1 001/905 2 AN 1"}));
    EXPECT_EQ(Saldo("064009", 2), 3);
    EXPECT_EQ(Saldo("064009", 0), 8);
    EXPECT_EQ(Saldo("064010", 2), 6);
    EXPECT_EQ(Saldo("064010", 0), 10);
}

TEST_F(Inventarios, ProdutosDesativadosForaComONovoInventarioNaTela)
{
    // The new-inventory dialog on screen, "Considerar produtos desativados" not ticked.
    QDialog acao;
    // The names of the dialog and its check box are those the load looks for, so they must match
    // exactly; the rest of the dialog plays no part.
    acao.setObjectName(QStringLiteral("frmAcaoPro"));
    // Showing this dialog must not take the focus, as the inventory window needs it for typed
    // input.
    acao.setAttribute(Qt::WA_ShowWithoutActivating);
    auto* desativados = new QCheckBox(QStringLiteral("Considerar produtos desativados"), &acao);
    desativados->setObjectName(QStringLiteral("ck_despro"));
    acao.show();
    Abre();
    Carrega("905");
    ASSERT_TRUE(janela->Editando());
    // 064011 is the fixture's inactive product, with SIGNAT -2. It is left out because the dialog
    // is visible and its box is not ticked.
    EXPECT_EQ(Linha("INV-V"), -1);
    EXPECT_GE(Linha("INV-G"), 0);
    // The number of a new item still follows the inactive product's.
    janela->btInclui->click();
    // VELHO is not listed but keeps number 3 in the table, so a new item has to start at 4.
    EXPECT_EQ(Celula(Ultima(), "NUMITE").toInt(), 4);
    respostas = {idYes};
    ZVControles::Tecla(janela, Qt::Key_Escape);
    ASSERT_FALSE(janela->Editando());

    // Ticked, they are listed.
    desativados->click();
    Carrega("905");
    EXPECT_GE(Linha("INV-V"), 0);
    respostas = {idYes};
    ZVControles::Tecla(janela, Qt::Key_Escape);
    // The dialog gone, they are listed too.
    desativados->click();
    // The box is cleared again before the dialog is hidden, so the product can be listed only
    // because a dialog that is off screen no longer has a say.
    acao.hide();
    Carrega("905");
    EXPECT_GE(Linha("INV-V"), 0);
}

TEST_F(Inventarios, ImportaComZerosAEsquerda)
{
    // ZERESQ makes the import drop leading zeros from the codes of the delimited layout, including
    // those in front of letters.
    Executa("UPDATE TD_COL SET ZERESQ = 'T' WHERE CODTAB = 2");
    Abre();
    Carrega("901");
    // Codes read with leading zeros: a grade reference and an extra bar code.
    QStringList revisao;
    Importa(QStringLiteral("Coletor delimitado"), Arquivo("zeros.txt", "1;000INV-A;2\r\n1;0007890000640025;1,5\r\n"), true,
            &revisao);
    // The review shows the codes as looked up, without the zeros. Both are found: INV-A as a
    // reference, the 13 digits as BOLO's extra bar code, whose 1,5 lands in item 2.
    EXPECT_EQ(revisao, (QStringList{"7890000640025=T", "INV-A=T"}));
    EXPECT_EQ(Contagem(1).toDouble(), 2);
    EXPECT_EQ(Contagem(2).toDouble(), 1.5);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TW_IIN").toInt(), 0);
}

TEST_F(Inventarios, BotaoDaReferenciaBuscaOProduto)
{
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        // A failed ASSERT in this script leaves only the script, not the test; the checks after
        // the search then fail as well.
        ASSERT_NE(qobject_cast<TfrmAchaGra*>(&d), nullptr);
        d.Digita(QStringLiteral("edGradeInicia"), QStringLiteral("FARINHA"));
        // F4 runs the search with the typed text, and F12 further down accepts the chosen row.
        d.Tecla(Qt::Key_F4);
        TZQuery* q = d.Consulta();
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo(QStringLiteral("REFPRO"))).toString().trimmed() == QLatin1String("INV-F"))
                d.EscolheLinha(i);
        d.Tecla(Qt::Key_F12);
    });
    Abre();
    Carrega("901");
    janela->btInclui->click();
    QWidget* editor = ZVControles::EditaCelula(janela->Grade, Ultima(), QStringLiteral("REFPRO"));
    ASSERT_TRUE(editor);
    // The button is a child of the cell's editor, so the editor has to be open before the button
    // can be found.
    auto* botao = editor->findChild<QToolButton*>(QStringLiteral("botao"));
    ASSERT_TRUE(botao);
    botao->click();
    ZVControles::ConfirmaCelula(janela->Grade, editor);
    QApplication::processEvents();
    const int nova = Linha("INV-F");
    ASSERT_GE(nova, 0) << mensagens.join('\n').toStdString();
    // A product picked in the search is filled in like a typed one: next number 8, and 6 + 3 = 9
    // as book quantity.
    EXPECT_EQ(Celula(nova, "NUMITE").toInt(), 8);
    EXPECT_EQ(Celula(nova, "QTDEST").toDouble(), 9);
    EXPECT_EQ(Celula(nova, "DESMAT").toString(), QStringLiteral("FARINHA"));
    janela->btOk->click();
    EXPECT_FALSE(janela->Editando()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(Valor("SELECT CODMAT FROM ZV_IIN WHERE CODFIL = '001' AND SEQUEN = '       901' AND NUMITE = 8").toString(),
              QStringLiteral("064008"));
}

TEST_F(Inventarios, FecharPerguntaSeGrava)
{
    const QString pergunta =
        QStringLiteral("Aviso: Foram alterados dados do Inventário. Deseja gravar as alterações antes de sair da tela?");
    // Reads the stored title anew at each call, so it can be compared after each way of closing.
    const auto titulo = [] {
        return Valor("SELECT TITINV FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString();
    };
    Abre();
    Carrega("901");
    ZVControles::Substitui(janela->edTitulo, QStringLiteral("FECHANDO"));
    // Cancel: the window stays, with what was typed.
    respostas = {idCancel};
    // Closing with pending edits asks three ways. Cancel keeps the window and the typing, Yes
    // saves first and closes only if the save succeeds, No closes and drops the edits.
    janela->close();
    EXPECT_EQ(mensagens.last(), pergunta);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(janela->edTitulo->text(), QStringLiteral("FECHANDO"));
    EXPECT_EQ(titulo(), QStringLiteral("CONTAGEM TESTE"));
    // Yes with a save that is refused: the window stays.
    ZVControles::Substitui(janela->edTitulo, QString());
    respostas = {idYes};
    janela->close();
    EXPECT_EQ(mensagens.last(), QStringLiteral("Erro: Título do Inventário deve ser informado!"));
    // The refused save must also stop the closing, or the user would lose the edits after having
    // asked to keep them.
    EXPECT_TRUE(janela->isVisible());
    // Yes: saved and closed.
    ZVControles::Substitui(janela->edTitulo, QStringLiteral("FECHADO COM SIM"));
    respostas = {idYes};
    janela->close();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(titulo(), QStringLiteral("FECHADO COM SIM"));
    // No: closed without saving.
    ZVControles::Ativa(janela);
    Carrega("901");
    ZVControles::Substitui(janela->edTitulo, QStringLiteral("NAO GRAVADO"));
    mensagens.clear();
    respostas = {idNo};
    janela->close();
    // Just the question and no error: on No the save is not tried at all, so its checks do not run
    // either.
    EXPECT_EQ(mensagens, QStringList{pergunta});
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(titulo(), QStringLiteral("FECHADO COM SIM"));
}

TEST_F(Inventarios, VisaoDetalhadaMostraOPainelDaLinha)
{
    Abre();
    Carrega("901");
    TZGrade* g = janela->Grade;
    // A column is out of the grid when its field is not shown at all or its column is hidden.
    const auto oculta = [g](const char* campo) {
        const QModelIndex c = ZVControles::Celula(g, 0, QString::fromLatin1(campo));
        return !c.isValid() || g->isColumnHidden(c.column());
    };
    EXPECT_FALSE(janela->pnDetalhes->isVisible());
    EXPECT_FALSE(oculta("DESMAT"));
    janela->btDetalhe->click();
    EXPECT_TRUE(janela->pnDetalhes->isVisible());
    // These fields move from the grid to the panel; the reference stays in the grid so that the
    // rows can still be told apart.
    for (const char* campo : {"DESMAT", "ESPMAT", "ITEDIV", "ITESUB", "UNIMED"})
        EXPECT_TRUE(oculta(campo)) << campo;
    EXPECT_FALSE(oculta("REFPRO"));
    EXPECT_EQ(janela->btDetalhe->toolTip(), QStringLiteral("Desativa exibição detalhada"));
    // The panel follows the row clicked.
    const int bolo = Linha("INV-B");
    // REFBAS is clicked because the row must be chosen through a column that stays in the grid in
    // detailed view.
    ZVControles::ClicaCelula(g, ZVControles::Celula(g, bolo, QStringLiteral("REFBAS")));
    QTableWidget* d = janela->gdDetalhes;
    EXPECT_EQ(d->item(0, 0)->text(), QStringLiteral("BOLO"));
    EXPECT_EQ(d->item(0, 1)->text(), QStringLiteral("FUBA"));
    EXPECT_EQ(d->item(0, 3)->text(), Celula(bolo, "ITEDIV").toString());
    // The panel's heading comes from the row too: NOMDIV names the column whose value is ITEDIV.
    EXPECT_EQ(d->horizontalHeaderItem(3)->text(), Celula(bolo, "NOMDIV").toString());
    const int doce = Linha("INV-D");
    ZVControles::ClicaCelula(g, ZVControles::Celula(g, doce, QStringLiteral("REFBAS")));
    // A second row is clicked to show that the panel follows the selection and does not keep what
    // it first showed.
    EXPECT_EQ(d->item(0, 0)->text(), QStringLiteral("DOCE"));
    // Kept over a reload (the filter).
    janela->btFiltra->click();
    EXPECT_TRUE(janela->pnDetalhes->isVisible());
    EXPECT_TRUE(oculta("DESMAT"));
    // Off: the columns come back, the panel goes.
    janela->btDetalhe->click();
    EXPECT_FALSE(janela->pnDetalhes->isVisible());
    // The reload in between must not have lost track of which columns to show again.
    EXPECT_FALSE(oculta("DESMAT"));
    EXPECT_EQ(janela->btDetalhe->toolTip(), QStringLiteral("Ativa exibição detalhada"));
}

TEST_F(Inventarios, AplicacaoRecusadaPeloBancoDesfazTudo)
{
    // The database refuses to close the header: the entries already inserted and the counts
    // written before go back too.
    Executa("CREATE FUNCTION TG_INV_SEM_FECHAR() RETURNS TRIGGER LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.FLGEST = 'E' THEN RAISE EXCEPTION 'fechamento recusado pelo banco'; END IF; RETURN NEW; END $$; "
            "CREATE TRIGGER TG_INV_SEM_FECHAR BEFORE UPDATE ON ZV_INV FOR EACH ROW EXECUTE FUNCTION TG_INV_SEM_FECHAR();");
    const auto situacao = [] {
        return Valor("SELECT FLGEST FROM ZV_INV WHERE CODFIL = '001' AND SEQUEN = '       901'").toString();
    };
    Abre();
    Carrega("901");
    Digita(Linha("INV-A"), "CONULT", "7");
    mensagens.clear();
    respostas = {idYes, idYes};
    janela->AplicaDataAtual->trigger();
    EXPECT_EQ(mensagens.filter("fechamento recusado pelo banco").size(), 1) << mensagens.join('\n').toStdString();
    EXPECT_FALSE(mensagens.contains("Aviso: Operação realizada com sucesso."));
    // Entries, state, count and balance are checked separately because the apply writes to a
    // different place for each; one left behind would show a step outside the transaction.
    EXPECT_TRUE(Lancamentos().isEmpty());
    EXPECT_EQ(situacao(), QStringLiteral("A"));
    EXPECT_TRUE(Contagem(1).isNull());
    EXPECT_EQ(Saldo("064001"), 10);
    // The window still holds the open count and what was typed.
    ASSERT_TRUE(janela->Editando());
    // The header in memory must be back at A too. If it kept the E of the failed apply, the next
    // plain save would try to close the count.
    EXPECT_EQ(dm->Inventario->FieldByName(QStringLiteral("FLGEST")).AsString(), QStringLiteral("A"));
    EXPECT_EQ(dm->Inventario->State(), TZDataSetState::dsEdit);
    EXPECT_TRUE(janela->btInclui->isEnabled());
    EXPECT_EQ(Celula(Linha("INV-A"), "CONULT").toDouble(), 7);
    // A plain save then writes the count, and leaves the count open.
    mensagens.clear();
    // The trigger refuses only a change to E, so this save goes through while it is still
    // installed.
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Contagem(1).toDouble(), 7);
    EXPECT_EQ(situacao(), QStringLiteral("A"));
}
