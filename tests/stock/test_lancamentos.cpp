// The manual stock-entry window as a stock keeper uses it: rows typed through the grid with
// the real lists and searches, saved, and the rows, balances and movement summaries checked
// in the database; the stock question with the supervisor, a commit that fails and its
// retry, the row reactions (kit, multiple, values, lots), rows from a note, a purchase and
// a partition, and the printed list.
#include "ZVCGrade.h"
#include "ZVDLCEST.h"
#include "ZVFAchaBase.h"
#include "ZVFDUMMY.h"
#include "ZVFLCEST.h"
#include "ZVFLCLOT.h"
#include "ZVDLCCOM.h"
#include "ZVFPRINC.h"
#include "ZVFRELAT.h"
#include "ZVRLCEST.h"
#include "ZVRRelatorio.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteMenus.h"
#include "ZVFckaut.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUManutencaoProduto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one. Moved into the anonymous namespace below, it would no longer be found
// and failed comparisons would lose their readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The numbers in the tests come from these rows. LCT-A costs 2.5 to replace and starts with a
// balance of 10, LCT-MUL moves in multiples of 6 at a cost of 1, LCT-LOTE uses lots, and LCT-KIT
// is made of two LCT-A. L-UM is the number of one lot and L-DOIS that of two, so one can be taken
// directly and the other has to be chosen. The sequences and customer, supplier and user codes are
// padded with blanks on the left, and that padding is part of the key.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
INSERT INTO TD_SUB (CODTAB, NOMSUB, CODSAL, SUBATI) VALUES (90, 'UNICO LCT', NULL, 'T');
INSERT INTO TD_GRA (CODTAB, NOMGRA, GRAATI, CODDIV, CODSUB) VALUES (90, 'GRADE LCT', 'T', 1, 90);
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, USALOT, VALEST) VALUES
    ('001', '090001', 'CANETA LCT', 'LCTB', 'CANETA', 'AZUL', '0', 'T', 1, 0, 'UN', 'F', 'T'),
    ('001', '090002', 'CAIXA LCT', NULL, 'CAIXA', 'SEIS', '0', 'T', 1, 6, 'UN', 'F', 'T'),
    ('001', '090003', 'TINTA LCT', NULL, 'TINTA', 'LOTE', '0', 'T', 1, 0, 'UN', 'T', 'T'),
    ('001', '090004', 'KIT LCT', NULL, 'KIT', 'ESCOLAR', '0', 'T', 1, 0, 'UN', 'F', 'T');
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, CUSREP) VALUES
    ('001', '090001', 0, 0, 'LCT-A', '001', 1, 'UNICA', 'UNICO', 2.5),
    ('001', '090002', 0, 0, 'LCT-MUL', '001', 1, 'UNICA', 'UNICO', 1),
    ('001', '090003', 0, 0, 'LCT-LOTE', '001', 1, 'UNICA', 'UNICO', 3),
    ('001', '090004', 0, 0, 'LCT-KIT', '001', 1, 'UNICA', 'UNICO', 9);
UPDATE ZV_PRO SET CODGRA = 90 WHERE CODMAT = '090003';
INSERT INTO ZV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, FILITE, CODITE, CORITE, TAMITE, QTDITE)
VALUES ('001', '090004', 0, 0, '001', '090001', 0, 0, 2);
INSERT INTO ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN) VALUES ('001', '090001', 0, 0, '7890000090017'),
    ('001', '090004', 0, 0, '7890000090048');
INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV)
VALUES ('001', '001', '090001', 0, 0, 0, 10, 0)
ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE SET QTDEST = 10, RESERV = 0;
INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT, LOTATI) VALUES
    ('001', '      9801', '001', '090003', 0, 0, '001', '     8', 'L-UM', 'T'),
    ('001', '      9802', '001', '090003', 0, 0, '001', '     8', 'L-DOIS', 'T'),
    ('001', '      9803', '001', '090003', 0, 0, '001', '     8', 'L-DOIS', 'T');
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FILVEN, CODVEN, CODNAT, DATHOR, NUMECF, CODSER, NUMNOT, CNT_RO,
                    MODNOT, FLGEST, FLGNFE, FLGEXT)
VALUES ('001', '      9901', '001', '     7', '001', '  1', 1, LOCALTIMESTAMP(0), '001', 'L9', '  7701', 0, '2D', 'A', '0', 'F');
INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV) VALUES
    ('001', '      9901', 1, '001', '090001', 0, 0, 3, 30),
    ('001', '      9901', 2, '001', '090002', 0, 0, 12, 12);
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, FINNFE, VLRLIQ) VALUES
    ('001', '      9911', '001', '     8', '1', NULL, '     7791', 'C', 'A', date_trunc('day', LOCALTIMESTAMP),
     date_trunc('day', LOCALTIMESTAMP), '1', 40),
    ('001', '      9912', '001', '     8', '1', NULL, '     7792', 'C', 'A', date_trunc('day', LOCALTIMESTAMP),
     date_trunc('day', LOCALTIMESTAMP), '2', 5);
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV) VALUES
    ('001', '      9911', 1, '001', '090001', 0, 0, 4, 40),
    ('001', '      9912', 1, '001', '090001', 0, 0, 1, 5);
)SQL";

// Replaces the whole permission set instead of adding to it, so a test lists everything its user
// holds. The numbers are those shown in the messages, counted from 1, while the array counts from
// 0: permission 170 is element 169.
void Permissoes(std::initializer_list<int> numeros)
{
    PermissoesSessao.fill(false);
    for (int n : numeros)
        PermissoesSessao[n - 1] = true;
}

// Each test gets its own data module and temporary folder, while the database and the fixture rows
// are shared by the suite. Message boxes never wait for a person: they are noted in mensagens and
// answered from respostas, so a test queues its answers before the click that needs them and then
// compares the texts. The typing helpers work on the current record of the batch through the
// grid's real editors, so the row reactions run as they do in use.
class Lancamentos : public ZVDatabaseTest {
public:
    // The rows go in once for the suite, after the base class has done its own set-up. SetUp puts
    // back just the tables and columns it names, so any other change a test makes to the data
    // stays for the tests after it.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

    void SetUp() override
    {
        pasta = std::make_unique<QTemporaryDir>();
        // Qt takes its temporary folder from TMPDIR on Unix, so files written there land in a
        // folder that goes away with the test. TearDown removes the variable again.
        qputenv("TMPDIR", pasta->path().toUtf8());
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            // Boxes of a type below 3 are plain notices: they get OK and use up no queued answer.
            // The others take the next answer from the queue, or No when it is empty, so a
            // question the test did not foresee does not save anything by itself.
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        IniciaEstadoSessao();
        // The user of the session is GERENTE, code 1 of branch 001. The saved rows carry this pair
        // as FILUSU and CODUSU, which Gravados shows as "001/1", so a change here changes the
        // expected texts.
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        FilialFixaUsuario.clear();
        const QDate hoje = QDate::currentDate();
        DataInicialPeriodo = QDateTime(hoje.addDays(-30), QTime(0, 0));
        DataFinalPeriodo = QDateTime(hoje, QTime(0, 0));
        // The default user may do everything these tests touch: stock entries (170), transfers
        // between sub-stocks (181), the lot register (367) and saving without stock (412). Tests
        // about a refusal narrow the set afterwards.
        Permissoes({170, 181, 367, 412});
        // The balances are set after the deletions, so whatever those do to them the test starts
        // with 10 of LCT-A in sub-stock 0 and with 0 in the other ZV_SAL rows of the fixture's
        // products. The last two updates give the user the date window 0/0 and let the exchange
        // rule accept movements, which some tests turn off.
        Executa("DELETE FROM ZV_LAN; DELETE FROM TR_MOV WHERE CODMAT LIKE '0900%'; DELETE FROM ZV_MLT WHERE SEQLOT LIKE '%98%';"
                "UPDATE ZV_SAL SET QTDEST = CASE WHEN CODMUL = 0 AND CODMAT = '090001' THEN 10 ELSE 0 END "
                "WHERE CODMAT LIKE '0900%';"
                "UPDATE ZV_USU SET MINDAT = 0, MAXDAT = 0 WHERE APEUSU = 'GERENTE';"
                "UPDATE ZV_IED SET INCLUI = 'T' WHERE TABELA = 'MOV'");
        // The fixture owns the data module and the window gets a bare pointer to it, so the module
        // must outlive the window. TearDown keeps to that order.
        dm = std::make_unique<TdmLcto>(nullptr, Conexao());
        // A search dialog that opens unasked is cancelled, as a person would.
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
    }
    void TearDown() override
    {
        // The window may already be gone, which the QPointer shows as null. The queue is replaced,
        // not added to, because an answer left over from the test, such as Yes, would otherwise
        // meet the question about unsaved rows and save them.
        if (janela) {
            respostas = {idNo};
            janela->close();
        }
        // Objects released with deleteLater go when an event loop runs or when their events are
        // sent, as here. Without this line a closed window could still exist when the data module
        // it points to is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        // These hooks are global and their lambdas hold the fixture or local variables of the test
        // by reference. Left in place, they would be called in the next test with references to
        // objects that no longer exist.
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        CriaFrmAutoriza()->AoMostrar = nullptr;
        DefineCadastroLote(nullptr);
        qunsetenv("TMPDIR");
    }
    // Unqualified table names are resolved through the search path, so it is set in front of each
    // command. Commands go in as superuser, while Valor reads through the program's own
    // connection.
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    // The window is created without a parent and janela does not own it. A test that opens a
    // second window closes the first and sends the deferred deletes before it calls this again,
    // because the pointer then follows the new one.
    TFrmLcto* Abre()
    {
        janela = new TFrmLcto(nullptr, dm.get());
        janela->show();
        QApplication::setActiveWindow(janela);
        return janela;
    }
    TZQuery* Lote() const { return dm->Lancamento; }
    // Types a cell of the current row as a person does: the cell's editor opened, the list item
    // chosen or the text typed, and the cell left.
    void Digita(const char* campo, const QString& texto)
    {
        TZGrade* g = janela->Grade;
        const QString nome = QString::fromLatin1(campo);
        QApplication::processEvents(); // a person's next key comes after what the last one set going
        // RecNo counts records from 1 and the grid counts rows from 0, hence the minus one here
        // and in the other cell helpers.
        QWidget* editor = ZVControles::EditaCelula(g, Lote()->RecNo() - 1, nome);
        // An ASSERT leaves just this function, by default, so a failed cell is reported but the
        // caller goes on typing. The index widget is checked as well because an editor object
        // alone does not prove that it is open in the cell.
        ASSERT_TRUE(editor && g->indexWidget(ZVControles::Celula(g, Lote()->RecNo() - 1, nome))) << campo << " has no editor open";
        if (auto* lista = qobject_cast<QComboBox*>(editor)) {
            const TZEditorColuna* e = g->EditorColuna(nome);
            ASSERT_TRUE(e) << campo;
            int k = -1;
            // List cells are matched by the code they store, not by the label shown: the item data
            // in a lookup column, the parallel value in a list that has values, and the item text
            // in one that has none. So "2" typed into CODMULPARA picks the item shown as
            // "Depósito". Both sides are trimmed because stored codes may carry padding.
            for (int n = 0; n < lista->count() && k < 0; ++n) {
                const QString valor = e->tipo == TZEditorColuna::ecLookup ? lista->itemData(n).toString()
                                      : e->valores.isEmpty()              ? e->itens.value(n)
                                                                          : e->valores.value(n);
                if (valor.trimmed() == texto.trimmed())
                    k = n;
            }
            ASSERT_GE(k, 0) << campo << " offers no " << texto.toStdString();
            ZVControles::Escolhe(lista, k);
        } else {
            QLineEdit* linha = TextoDoEditor(editor);
            ASSERT_TRUE(linha) << campo;
            ZVControles::Substitui(linha, texto);
        }
        // Leaving the cell is what passes the value to the row, and with it come the lookups,
        // calculations and message boxes of that field. DigitaSemSair differs in leaving out this
        // step.
        ZVControles::ConfirmaCelula(g, editor);
    }
    // Types into the cell's own editor and leaves it open, the cursor still in the cell.
    QLineEdit* DigitaSemSair(const char* campo, const QString& texto)
    {
        QLineEdit* linha = TextoDoEditor(ZVControles::EditaCelula(janela->Grade, Lote()->RecNo() - 1, QString::fromLatin1(campo)));
        if (linha)
            ZVControles::Substitui(linha, texto);
        // Null comes back when the cell has no text editor, for example because it opened a list,
        // so callers check the result before going on.
        return linha;
    }
    // The text box of a cell editor (an ellipsis editor holds one beside its button).
    static QLineEdit* TextoDoEditor(QWidget* editor)
    {
        // A null editor is accepted and gives null, since qobject_cast allows it and the second
        // test stops before findChild. A list that cannot be edited also ends in null here.
        auto* linha = qobject_cast<QLineEdit*>(editor);
        return linha || !editor ? linha : editor->findChild<QLineEdit*>();
    }
    // The partition box answered (or cancelled) as a person would.
    void Particiona(const QString& resposta, bool aceita = true)
    {
        // The answer is scheduled before the click because the box is modal: click() does not
        // return until the box closes, and the timer fires inside the box's own event loop. Set up
        // after the click, the answer would come too late and the test would hang.
        QTimer::singleShot(0, [resposta, aceita] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* caixa = qobject_cast<QInputDialog*>(w); caixa && caixa->isVisible()) {
                    caixa->setTextValue(resposta);
                    aceita ? caixa->accept() : caixa->reject();
                }
        });
        janela->btParticionar->click();
    }
    // A "Dados padrão" list set to the item of the code, with the arrow keys.
    static void EscolhePadrao(QComboBox* c, const QString& codigo)
    {
        // The code is looked up in the item data, so the expected label does not matter. A code
        // that is not in the list gives -1 and stops here instead of choosing some other item.
        const int k = c->findData(codigo);
        ASSERT_GE(k, 0) << codigo.toStdString();
        ZVControles::Escolhe(c, k);
    }
    QString Campo(const char* campo) const { return Lote()->FieldByName(QString::fromLatin1(campo)).AsString(); }
    double Numero(const char* campo) const { return Lote()->FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    // A new row typed cell by cell: branch, reason, reference, quantity, document.
    void Linha(const char* motivo, const char* referencia, const char* quantidade, const char* documento)
    {
        // Branch and reason stand before the reference arrives, and the quantity comes after it,
        // so the total follows from the cost just found: reason 1, LCT-A and 4 give 4 x 2.5 = 10.
        // Tests that need lots, sub-stocks or a typed value add those cells afterwards, on the
        // same current row.
        janela->btInsereRefVen->click();
        Digita("CODFIL", "001");
        Digita("TIPLAN", QString::fromLatin1(motivo));
        Digita("REFERENCIA", QString::fromLatin1(referencia));
        Digita("QTDDIG", QString::fromLatin1(quantidade));
        Digita("DOCUME", QString::fromUtf8(documento));
    }
    static double Saldo(int codmul, const char* codmat = "090001")
    {
        // SUM with COALESCE turns a sub-stock that has no balance row into 0, so a test can ask
        // for the balance of a sub-stock before anything has moved there.
        return Valor(QStringLiteral("SELECT COALESCE(SUM(QTDEST), 0) FROM ZV_SAL WHERE CODFIL = '001' AND CODMAT = '%1' AND CODMUL = %2")
                         .arg(QString::fromLatin1(codmat))
                         .arg(codmul))
            .toDouble();
    }
    // One text for each saved row, so a whole save is compared at once: sub-stock, signed
    // quantity, signed value, reason, document, type with situation, and branch/user. An exit of 3
    // LCT-A reads "0 -3 -7.5 2 NF 11 AN 001/1". Ordering by SEQUEN puts the exit half of a
    // transfer before its entry half.
    static QStringList Gravados()
    {
        TZQuery q(Conexao());
        q.SQL().Add("SELECT CODMUL, QTDMOV, VLRMOV, TIPLAN, DOCUME, TIPMOV, SITMOV, FILUSU, CODUSU FROM ZV_LAN ORDER BY SEQUEN");
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << QStringLiteral("%1 %2 %3 %4 %5 %6%7 %8/%9")
                     .arg(q.FieldByName("CODMUL").AsString(), QString::number(q.FieldByName("QTDMOV").AsFloat()),
                          QString::number(q.FieldByName("VLRMOV").AsFloat()), q.FieldByName("TIPLAN").AsString(),
                          q.FieldByName("DOCUME").AsString(), q.FieldByName("TIPMOV").AsString(),
                          q.FieldByName("SITMOV").AsString(), q.FieldByName("FILUSU").AsString(),
                          q.FieldByName("CODUSU").AsString().trimmed());
        return r;
    }
    static int ContaLancamentos() { return Valor("SELECT COUNT(*) FROM ZV_LAN").toInt(); }
    // The program's identification row the reports head their pages with.
    static void CabecalhoDosRelatorios()
    {
        // The query is pointed at the test connection and given one constant row, which the
        // printed pages then show as company, branch and user. It has to be closed before
        // connection and text change, and it must be open when a report starts, so report tests
        // call this before the print.
        TZQuery* cabecalho = ObtemDummy()->IDFCFG;
        cabecalho->Close();
        cabecalho->SetConnection(Conexao());
        cabecalho->ParamCheck = false;
        cabecalho->SQL().Clear();
        cabecalho->SQL().Add("SELECT '54d' AS VERSAO, '54d' AS VEREXE, 'PGSQL' AS VERBAS, 'EMPRESA LCT' AS NOMEMP, "
                             "'GERENTE' AS APEUSU, '001' AS CODFIL FROM DUAL");
        cabecalho->Open();
    }

    std::unique_ptr<QTemporaryDir> pasta;
    QStringList mensagens;
    // Answers for the questions to come, taken from the front. Tests assign the list rather than
    // append to it, so that an answer nobody asked for does not slip into the next question.
    QList<int> respostas;
    std::unique_ptr<TdmLcto> dm;
    // This pointer turns null when the window is destroyed, which lets TearDown and the tests ask
    // whether it still exists.
    QPointer<TFrmLcto> janela;
};
} // namespace

// Either permission alone opens the window, 170 or 181, and a user with neither gets one message
// that names both. The action runs through the real menu, so the check tested is the one in front
// of the window, not one inside it.
TEST_F(Lancamentos, MenuAbrePorPermissao)
{
    struct Caso {
        std::initializer_list<int> permissoes;
        bool abre;
    } casos[] = {{{170}, true}, {{181}, true}, {{42}, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.abre);
        Permissoes(c.permissoes);
        mensagens.clear();
        auto m = std::make_unique<TfrmMenu>();
        // The file does not exist in the fresh temporary folder, so the settings are empty and the
        // menu takes its layout without any choice saved earlier.
        QSettings ini(QDir(pasta->path()).filePath(QStringLiteral("TESTE.INI")), QSettings::IniFormat);
        m->LeLayout(ini);
        m->AplicaPermissoes();
        m->show();
        m->ExecutaAcao(QStringLiteral("acLanEst"));
        auto* form = qobject_cast<TFrmLcto*>(m->FormAtual());
        ASSERT_EQ(form != nullptr, c.abre);
        if (form) {
            EXPECT_EQ(form->windowTitle(), "Lançamentos Avulsos no Estoque");
            EXPECT_FALSE(form->btOk->isEnabled());
            EXPECT_FALSE(form->cbMpaDef->isEnabled()) << "no default transfer reason";
            // Midnight is how the date field shows that no time was typed. The save test below
            // relies on this difference.
            EXPECT_EQ(form->DataLcto->time(), QTime(0, 0));
            form->close();
        } else {
            EXPECT_EQ(mensagens, QStringList{"Aviso: Usuário sem as permissões:\r\n170 - Lançamento avulso no estoque e 181 - "
                                             "Transferir produtos entre sub-estoques."});
        }
        // The closed form is destroyed while its menu still exists, so the next case starts with
        // no form of the previous one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Three typed rows become four saved ones, because a transfer is written as an exit from one
// sub-stock and an entry into the other. The same save is then followed through the movement rows,
// the balances and the movement summary.
TEST_F(Lancamentos, EntradaSaidaETransferenciaGravadasEPostadas)
{
    Abre();
    Linha("1", "LCT-A", "4", "NF 10");
    EXPECT_EQ(Campo("SINAL"), "+");
    EXPECT_EQ(Campo("DESMAT"), "CANETA");
    EXPECT_DOUBLE_EQ(Numero("VLRUNT"), 2.5) << "replacement cost of reason 1";
    EXPECT_DOUBLE_EQ(Numero("VLRDIG"), 10);
    EXPECT_EQ(Campo("CODMUL"), "0") << "the reference fills the main sub-stock";
    EXPECT_TRUE(janela->btOk->isEnabled());
    Linha("2", "LCT-A", "3", "NF 11");
    EXPECT_EQ(Campo("SINAL"), "-");
    // A transfer from the main stock to "Depósito", typed by its EAN.
    Linha("5", "7890000090017", "2", "TR 1");
    // The EAN finds the product but stays in the cell as typed; it is not replaced by the
    // product's reference.
    EXPECT_EQ(Campo("REFERENCIA"), "7890000090017");
    Digita("CODMULPARA", "2");
    EXPECT_EQ(Campo("MULDES"), "Depósito");
    Digita("USUORI", "GERENTE");
    // The typed nickname is turned into the key of the user, branch and padded code: "001"
    // followed by "  1".
    EXPECT_EQ(Campo("FILORI") + Campo("CODORI"), "001  1");
    // The sign column: pictures for an entry and an exit, the character for a transfer.
    const struct {
        // A figure of -1 means that the cell has no picture, and then the character itself is
        // shown. The pictures for plus and minus leave the text empty, so each row shows its sign
        // one way, not both.
        int linha;
        int figura;
        const char* texto;
    } sinais[] = {{0, 84, ""}, {1, 85, ""}, {2, -1, "*"}};
    for (const auto& c : sinais) {
        SCOPED_TRACE(c.linha);
        EXPECT_EQ(janela->Grade->FiguraCelula(c.linha, "SINAL"), c.figura);
        EXPECT_EQ(ZVControles::Celula(janela->Grade, c.linha, "SINAL").data().toString().toStdString(), c.texto);
    }
    // The entry date keeps the time the workstation saves at.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: 4 registro(s) incluso(s)"});
    EXPECT_EQ(Gravados(), (QStringList{"0 4 10 1 NF 10 AN 001/1", "0 -3 -7.5 2 NF 11 AN 001/1",
                                       "0 -2 -5 5 TR 1 AN 001/1", "2 2 5 5 TR 1 AN 001/1"}));
    // The entry adds 4, the exit takes 3 and the transfer takes 2, which leaves 9 in sub-stock 0,
    // while sub-stock 2 receives the 2.
    EXPECT_DOUBLE_EQ(Saldo(0), 10 + 4 - 3 - 2);
    EXPECT_DOUBLE_EQ(Saldo(2), 2);
    // The summary of sub-stock 0 holds the net of the same rows, 4 - 3 - 2 = -1, and beside it the
    // balance of 10 from before the first of them.
    EXPECT_DOUBLE_EQ(Valor("SELECT QTDOUT FROM TR_MOV WHERE CODMAT = '090001' AND CODMUL = 0").toDouble(), -1);
    EXPECT_DOUBLE_EQ(Valor("SELECT SALANT FROM TR_MOV WHERE CODMAT = '090001' AND CODMUL = 0").toDouble(), 10);
    const QDateTime datmov = Valor("SELECT MIN(DATMOV) FROM ZV_LAN").toDateTime();
    // The field was left at midnight, so the save has put in the clock time. The margin on both
    // sides allows for a stored time without fractions of a second.
    EXPECT_GE(datmov, antes.addSecs(-1));
    EXPECT_LE(datmov, QDateTime::currentDateTime().addSecs(1));
    // Both halves of the transfer have a sequence of their own, and each sequence fills the ten
    // characters of the key.
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT SEQUEN) FROM ZV_LAN WHERE LENGTH(SEQUEN) = 10").toInt(), 4);
    EXPECT_EQ(Valor("SELECT FILORI || CODORI FROM ZV_LAN WHERE CODMUL = 2").toString(), "001  1");
    EXPECT_TRUE(Lote()->IsEmpty()) << "the batch starts again";
    EXPECT_FALSE(janela->btOk->isEnabled());
    // The batch is emptied by the save, but the window remembers the document of the last row
    // saved.
    EXPECT_EQ(janela->DocumentoLembrado(), "TR 1");

    // A typed time stands as it is.
    mensagens.clear();
    janela->DataLcto->setDateTime(QDateTime(QDate::currentDate(), QTime(14, 30)));
    Linha("1", "LCT-A", "1", "NF 12");
    janela->btOk->click();
    EXPECT_EQ(Valor("SELECT DATMOV FROM ZV_LAN WHERE DOCUME = 'NF 12'").toDateTime(),
              QDateTime(QDate::currentDate(), QTime(14, 30)));
}

// Each case breaks the save in its own way, and the first message shows which check speaks. The
// first case breaks two rules at once, the exchange rule and the missing document, and expects the
// message of the exchange rule, which fixes the order of these checks.
TEST_F(Lancamentos, GravacaoRecusadaPelaPrimeiraVerificacao)
{
    struct Caso {
        const char* nome;
        std::initializer_list<int> permissoes;
        std::function<void(Lancamentos&)> prepara;
        QString mensagem;
        QString coluna;
    } casos[] = {
        {"regra de intercâmbio", {170, 181}, [](Lancamentos& t) { Executa("UPDATE ZV_IED SET INCLUI = 'F' WHERE TABELA = 'MOV'"); t.Digita("DOCUME", ""); },
         "Aviso: Não é possível incluir lançamentos no estoque", ""},
        {"documento", {170, 181}, [](Lancamentos& t) { t.Digita("DOCUME", ""); }, "Aviso: Informar documento", "DOCUME"},
        {"saída só com 181", {181}, [](Lancamentos&) {}, "Aviso: Usuário sem permissão 170 - Lançamento avulso no estoque.", ""},
        {"amanhã fora da janela",
         {170},
         [](Lancamentos& t) {
             Executa("UPDATE ZV_USU SET MINDAT = 3, MAXDAT = NULL WHERE APEUSU = 'GERENTE'");
             t.janela->DataLcto->setDateTime(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
         },
         "Aviso: Lançamento fora do limite de dias aceitos para este usuário.", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Permissoes({170, 181});
        Abre();
        Linha("2", "LCT-A", "1", "NF 20");
        // The row is typed with full permissions and the case's own set comes into force
        // afterwards. With 181 alone the exit reason would already cancel the row while it is
        // being typed, and the check made on saving would not be reached.
        Permissoes(c.permissoes);
        c.prepara(*this);
        mensagens.clear();
        janela->btOk->click();
        EXPECT_EQ(mensagens.value(0), c.mensagem);
        EXPECT_EQ(ContaLancamentos(), 0);
        EXPECT_EQ(Lote()->RecordCount(), 1) << "the batch stays";
        // When the refusal belongs to a cell, the grid must stand on that cell afterwards, so the
        // user can type the missing value at once.
        if (!c.coluna.isEmpty()) {
            EXPECT_EQ(janela->Grade->CampoSelecionado().toUpper(), c.coluna);
        }
        // The rule is shared by the whole database. Left at 'F', it would answer in place of the
        // check that the next case is about.
        Executa("UPDATE ZV_IED SET INCLUI = 'T' WHERE TABELA = 'MOV'");
        respostas = {idNo};
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Three days back is inside the window of MINDAT 3.
    Executa("UPDATE ZV_USU SET MINDAT = 3, MAXDAT = NULL WHERE APEUSU = 'GERENTE'");
    // The same window of MINDAT 3 that refused tomorrow accepts a date three days back, the last
    // day it allows for. Together the two cases show that the limit counts the days before today.
    Permissoes({170});
    Abre();
    Linha("1", "LCT-A", "1", "NF 21");
    janela->DataLcto->setDateTime(QDateTime(QDate::currentDate().addDays(-3), QTime(8, 0)));
    janela->btOk->click();
    EXPECT_EQ(ContaLancamentos(), 1);
}

// The question can be answered in two steps: Yes, and then the approval of somebody who holds 412.
// The same batch goes through all the refused answers before the accepted one, so each refusal
// also proves that it left the rows as they were.
TEST_F(Lancamentos, SaidaSemSaldoPerguntaEPedeSupervisor)
{
    Permissoes({170, 181});
    // The program's "Autorização" dialog, typed into as a person does: a nickname and its
    // password, or Esc when none.
    QStringList rotulos;
    QString quem;
    // The hook runs when the dialog appears and reads quem at that moment, so each case just
    // changes the name. A user who is refused leaves the dialog open after OK; the reject at the
    // end closes it, since the click on the save button would otherwise not return.
    CriaFrmAutoriza()->AoMostrar = [&](TfrmAutoriza& f) {
        rotulos << f.windowTitle() + " " + f.Label1->text();
        if (quem.isEmpty()) {
            ZVControles::Tecla(&f, Qt::Key_Escape);
            return;
        }
        f.edNome->setText(quem);
        f.edSenha->setText(QStringLiteral("Tarvix25"));
        f.btnOk->click();
        if (f.isVisible())
            f.reject();
    };
    Abre();
    Linha("2", "LCT-A", "8", "NF 30");
    // Neither row exceeds the balance of 10 alone. The check adds up the rows of one product in
    // one sub-stock, 8 + 4 = 12, which is the figure in the message.
    Linha("2", "LCT-A", "4", "NF 31");
    const QString pergunta = "Aviso: Os erros abaixo podem ser gravados mediante permissão \r\n412 - \"Autoriza lançamento "
                             "avulso sem estoque\".\r\nDeseja gravar lançamentos com estas inconsistências?\r\n- Estoque "
                             "insuficiente para o produto: LCT-A - CANETA AZUL (Disponível: 10 / Informado: 12)\r\n";
    // No: only the question. Yes, then the dialog left with Esc, or a user without 412 (the
    // dialog's own warning): nothing is written, the batch stays. A user who holds 412 lets
    // the save go on.
    const struct {
        int resposta;
        const char* usuario;
        QStringList mensagens;
        QStringList dialogos;
        int gravados;
    } casos[] = {
        {idNo, "", {pergunta}, {}, 0},
        {idYes, "", {pergunta}, {"Autorização Usuário"}, 0},
        {idYes, "CAIXA", {pergunta, "Aviso: Você não possui privilégios suficientes para esta operação.\r\nPermissão: 412"},
         {"Autorização Usuário"}, 0},
        {idYes, "GERENTE", {pergunta, "Aviso: 2 registro(s) incluso(s)"}, {"Autorização Usuário"}, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.resposta) + " " + c.usuario);
        mensagens.clear();
        rotulos.clear();
        quem = QString::fromLatin1(c.usuario);
        respostas = {c.resposta};
        janela->btOk->click();
        EXPECT_EQ(mensagens, c.mensagens);
        EXPECT_EQ(rotulos, c.dialogos);
        EXPECT_EQ(ContaLancamentos(), c.gravados);
        // A save that goes through empties the batch, and any other outcome keeps both rows for
        // another try.
        EXPECT_EQ(Lote()->RecordCount(), c.gravados ? 0 : 2);
    }
    // An approved save is allowed to take the balance below zero: 10 - 12 = -2.
    EXPECT_DOUBLE_EQ(Saldo(0), -2);
    // With 412 the question is enough.
    Permissoes({170, 412});
    rotulos.clear();
    Linha("2", "LCT-A", "1", "NF 32");
    respostas = {idYes};
    janela->btOk->click();
    // A user who holds 412 answers the question, and no dialog asks for a second person.
    EXPECT_TRUE(rotulos.isEmpty());
    EXPECT_EQ(ContaLancamentos(), 3);
}

TEST_F(Lancamentos, CommitQueFalhaMantemOLoteEONovoOkGravaUmaVez)
{
    // Without the program's database-error dialog the error box tells the failure.
    DefineTratamentoErroAtualizacaoPadrao(nullptr);
    // A constraint trigger that is deferred runs at the commit, so both inserts succeed first and
    // the failure comes from the commit itself. It applies to sub-stock 2, the entry half of the
    // transfer; the exit half would be acceptable alone, so finding no rows afterwards proves that
    // the two are undone together.
    Executa("CREATE OR REPLACE FUNCTION TESTE_FALHA_LAN() RETURNS TRIGGER AS $$ BEGIN "
            "RAISE EXCEPTION 'falha simulada no commit'; END $$ LANGUAGE plpgsql;"
            "CREATE CONSTRAINT TRIGGER TG_TESTE_FALHA_LAN AFTER INSERT ON ZV_LAN DEFERRABLE INITIALLY DEFERRED "
            "FOR EACH ROW WHEN (NEW.CODMUL = 2) EXECUTE FUNCTION TESTE_FALHA_LAN()");
    Abre();
    Linha("5", "LCT-A", "3", "TR 9");
    Digita("CODMULPARA", "2");
    janela->btOk->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains("falha simulada no commit")) << mensagens[0].toStdString();
    EXPECT_EQ(ContaLancamentos(), 0);
    EXPECT_DOUBLE_EQ(Saldo(0), 10);
    EXPECT_EQ(Lote()->RecordCount(), 1);
    // The data set that holds the other half of the transfer must be empty again after the
    // failure. The retry below reports 2 records, and a half left over from the first try would
    // not fit that count.
    EXPECT_EQ(dm->Transferencia->RecordCount(), 0);
    EXPECT_TRUE(janela->btOk->isEnabled());

    // With the cause gone, the same batch is saved by a second click, without retyping anything,
    // and the balances move once: 10 - 3 = 7 and 0 + 3 = 3.
    Executa("DROP TRIGGER TG_TESTE_FALHA_LAN ON ZV_LAN");
    mensagens.clear();
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: 2 registro(s) incluso(s)"});
    EXPECT_EQ(Gravados(), (QStringList{"0 -3 -7.5 5 TR 9 AN 001/1", "2 3 7.5 5 TR 9 AN 001/1"}));
    EXPECT_DOUBLE_EQ(Saldo(0), 7);
    EXPECT_DOUBLE_EQ(Saldo(2), 3);
}

// One row is corrected again and again, so each step starts from what the one before left. The
// order of the steps therefore matters, and a step put in between has to leave product, quantity
// and reason as the next one expects them.
TEST_F(Lancamentos, EdicaoDaLinha)
{
    Abre();
    // A kit is refused and leaves the reference empty.
    Linha("1", "LCT-KIT", "1", "NF 40");
    // Exactly one message is expected although Linha goes on to type the quantity and the document
    // after the refusal: a row without a product raises no further box.
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não é possível fazer lançamentos no estoque para um kit de produtos."});
    EXPECT_EQ(Campo("REFERENCIA"), "");
    EXPECT_EQ(Campo("DESMAT"), "");
    // Also when typed by its EAN.
    mensagens.clear();
    Digita("REFERENCIA", "7890000090048");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não é possível fazer lançamentos no estoque para um kit de produtos."});
    EXPECT_EQ(Campo("REFERENCIA") + Campo("CODMAT"), "");
    // Unknown reference.
    mensagens.clear();
    Digita("REFERENCIA", "NAO-EXISTE-LCT");
    // Just the last message is compared, because the search for an unknown reference may have
    // shown others before it.
    EXPECT_EQ(mensagens.value(mensagens.size() - 1), "Aviso: Nenhum registro encontrado");
    EXPECT_EQ(Campo("REFERENCIA"), "");
    // Sale multiple of 6.
    Digita("QTDDIG", "");
    // The quantity was emptied first so that the 1 left from the row above plays no part in the
    // check of the multiple.
    Digita("REFERENCIA", "LCT-MUL");
    mensagens.clear();
    Digita("QTDDIG", "10");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Deve ser digitada uma quantida múltipla de 6 para este item."});
    // Ten is not a multiple of 6, so the quantity is refused and the total that depended on it
    // goes too. Twelve passes and gives 12 x 1 = 12.
    EXPECT_TRUE(Lote()->FieldByName("QTDDIG").IsNull());
    EXPECT_TRUE(Lote()->FieldByName("VLRDIG").IsNull());
    Digita("QTDDIG", "12");
    EXPECT_DOUBLE_EQ(Numero("VLRDIG"), 12);
    // Typed values (reason 1): the total gives the unit value, unrounded.
    Digita("REFERENCIA", "LCT-A");
    Digita("QTDDIG", "4");
    Digita("VLRDIG", "30");
    // A typed total is divided back by the quantity: 30 / 4 = 7.5. Typing the unit value works the
    // other way and recalculates the total.
    EXPECT_DOUBLE_EQ(Numero("VLRUNT"), 7.5);
    Digita("QTDDIG", "2");
    // A unit value with five decimals is rounded to the column's four, not cut: 1,2346 times
    // 2 is 2,4692.
    Digita("VLRUNT", "1,23456");
    EXPECT_DOUBLE_EQ(Numero("VLRUNT"), 1.2346);
    EXPECT_NEAR(Numero("VLRDIG"), 2.4692, 1e-9);
    EXPECT_EQ(Lote()->FieldByName("VLRDIG").DisplayText(), "2,4692");
    // A reason without a sale price: the box, and the save refuses the row.
    mensagens.clear();
    Digita("TIPLAN", "3");
    EXPECT_EQ(mensagens, QStringList{"Erro: Não há Preço de Venda definido para este produto"});
    // This reason takes its value from the sale price and not from typing. Without a price the
    // value stays empty and cannot be typed in, so the row can be saved only after another reason
    // or product is chosen; the click below shows the refusal.
    EXPECT_EQ(Campo("LANEDI"), "F");
    EXPECT_TRUE(Lote()->FieldByName("VLRDIG").IsNull());
    mensagens.clear();
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Para lançamentos com motivo não editável é necessário que o produto tenha "
                                     "valor unitário maior que zero"});
    // A transfer reason keeps the transfer fields; another sign clears them.
    Digita("TIPLAN", "5");
    Digita("CODMULPARA", "2");
    Digita("TIPLAN", "2");
    // The destination belongs to transfers. Kept on an exit, it would point to a sub-stock that
    // the row does not move.
    EXPECT_EQ(Campo("CODMULPARA") + Campo("MULDES"), "");
    // The balance button hands the reference to the balance window.
    QString saldo;
    // The hook stands in for the balance window and holds a local variable by reference. TearDown
    // does not clear this one, so the test does so itself at its end.
    DefineSaldoEstoque([&](QWidget*, const QString& r) { saldo = r; });
    janela->tbSaldo->click();
    EXPECT_EQ(saldo, "LCT-A");
    DefineSaldoEstoque(nullptr);
}

// The lot of a row is three fields that go together: the typed number, the key made of branch and
// sequence, and the supplier's name. Each step checks that they are filled together or emptied
// together, since a number without its key would not point to a lot.
TEST_F(Lancamentos, LotesDoItem)
{
    Abre();
    // An exit with a lot that does not exist.
    Linha("2", "LCT-LOTE", "1", "NF 50");
    mensagens.clear();
    Digita("NUMLOT", "L-NOVO");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Lote não cadastrado."});
    EXPECT_EQ(Campo("NUMLOT") + Campo("FILLOT") + Campo("SEQLOT"), "");
    // One active lot of that number is taken at once, with its supplier.
    Digita("NUMLOT", "L-UM");
    EXPECT_EQ(Campo("FILLOT") + Campo("SEQLOT"), "001      9801");
    EXPECT_FALSE(Campo("LOT_NOMFOR").isEmpty());
    // Erasing the number clears the lot.
    Digita("NUMLOT", "");
    EXPECT_EQ(Campo("FILLOT") + Campo("SEQLOT") + Campo("LOT_NOMFOR"), "");
    // An entry registers a new lot through the lot register (permission 367).
    Digita("TIPLAN", "1");
    QStringList cadastros;
    // The hook plays the user in the lot register and inserts the lot that was asked for. It
    // returns nothing, so the key 9804 found in the row afterwards shows that the window looked
    // the number up again once the register had closed.
    DefineCadastroLote([&](QWidget* chamador, const QString& filial, int codtam, int codcor, const QString& codmat,
                           const QString& filmat, const QString& numlot, const QString&, const QString&) {
        cadastros << chamador->objectName() + " " + filial + " " + filmat + codmat + " " + numlot;
        Executa("INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT, LOTATI) "
                "VALUES ('001', '      9804', '001', '090003', 0, 0, '001', '     8', 'L-NOVO', 'T')");
    });
    respostas = {idYes};
    Digita("NUMLOT", "L-NOVO");
    EXPECT_EQ(cadastros, QStringList{"FrmLcto 001 001090003 L-NOVO"});
    EXPECT_EQ(Campo("FILLOT") + Campo("SEQLOT"), "001      9804");
    // Without 367 the entry may not register one.
    Permissoes({170});
    // Permission 367 matters for lots that do not exist yet. With 170 alone the row below still
    // takes L-UM, which is already registered.
    mensagens.clear();
    Digita("NUMLOT", "L-OUTRO");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Lote não cadastrado. Usuário não possui permissão para cadastrar novos lotes.\r\n"
                                     "367 - Acessar manutenção de lotes."});
    // Without a lot the save asks for it.
    mensagens.clear();
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Para produto que usa lote, o preenchimento do número do lote é obrigatório."});
    // Saved with its lot, the entry is a lot movement too.
    Digita("NUMLOT", "L-UM");
    mensagens.clear();
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: 1 registro(s) incluso(s)"});
    EXPECT_DOUBLE_EQ(Valor("SELECT QTDEST FROM TV_SLT WHERE FILLOT = '001' AND SEQLOT = '      9801'").toDouble(), 1);

    // A row corrected to another product in the cell's editor loses the first product's lot.
    Linha("1", "LCT-LOTE", "2", "NF 51");
    Digita("NUMLOT", "L-UM");
    ASSERT_EQ(Campo("FILLOT") + Campo("SEQLOT"), "001      9801");
    // The cell is left open on purpose, so the save itself has to take over the new reference
    // first and then drop the lot of the old product. The typed quantity stays, and the row is
    // saved under 090001.
    ASSERT_TRUE(DigitaSemSair("REFERENCIA", "LCT-A"));
    mensagens.clear();
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: 1 registro(s) incluso(s)"});
    // Nothing after the slash means that both parts of the lot key are empty in the saved row.
    EXPECT_EQ(Valor("SELECT CODMAT || '/' || COALESCE(FILLOT, '') || COALESCE(SEQLOT, '') "
                    "FROM ZV_LAN WHERE DOCUME = 'NF 51'").toString(), "090001/");
    // The lot still holds the 1 of the first save. A lot kept by mistake would have added the 2 of
    // this row.
    EXPECT_DOUBLE_EQ(Valor("SELECT QTDEST FROM TV_SLT WHERE FILLOT = '001' AND SEQLOT = '      9801'").toDouble(), 1);
}

TEST_F(Lancamentos, LinhasDeNotaDeCompraEParticao)
{
    Abre();
    // Rows taken from a note have no reason of their own, so they take the default set here.
    // Reason 1 uses the replacement cost, and that decides the totals checked below.
    for (int i = 0; i < janela->cbMotDef->count(); ++i)
        if (janela->cbMotDef->itemData(i).toString() == "1")
            janela->cbMotDef->setCurrentIndex(i);
    // The sales note 7701 of ECF 001, series L9.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        d.Marca("ch_Documento");
        d.Digita("ed_SerDoc", "L9");
        d.Digita("ed_EcfDoc", "001");
        d.Digita("ed_NumDoc", "7701");
        d.Tecla(Qt::Key_F4);
        // F4 runs the search with the fields above, and Return in the result grid takes the note
        // found.
        d.Tecla(Qt::Key_Return, "gd_NF");
    });
    janela->btBuscaVen->click();
    ASSERT_EQ(Lote()->RecordCount(), 2) << mensagens.join("|").toStdString();
    Lote()->First();
    EXPECT_EQ(Campo("REFERENCIA") + " " + Campo("TIPLAN"), "LCT-A 1");
    EXPECT_DOUBLE_EQ(Numero("QTDDIG"), 3);
    // The note's own value for this item is 30. The row ignores it and takes 3 x 2.5 = 7.5.
    EXPECT_DOUBLE_EQ(Numero("VLRDIG"), 7.5) << "quantity times the replacement cost";
    Lote()->Next();
    EXPECT_EQ(Campo("REFERENCIA"), "LCT-MUL");
    EXPECT_DOUBLE_EQ(Numero("QTDDIG"), 12);

    // The purchase 7791 of supplier 8; the complementary 7792 adds nothing.
    const auto compra = [](const char* nota, const char* sequencia) {
        // The purchase is picked by its sequence and not by its position in the list, so other
        // notes in the result do not disturb the test. If it is not in the list nothing is chosen,
        // and the count of rows checked afterwards shows it.
        DefineRoteiroPesquisas([nota, sequencia](TfrmAchaBase& d) {
            d.Digita("edNroNota", nota);
            d.Tecla(Qt::Key_F4);
            TZQuery* r = dmAchaCom->qrDin_Compra;
            for (int i = 0; r->Active() && i < r->RecordCount(); ++i)
                if (r->ValorLinha(i, r->IndiceCampo("SEQUEN")).toString().trimmed() == sequencia)
                    d.EscolheLinha(i);
            d.Tecla(Qt::Key_F12);
        });
    };
    compra("7791", "9911");
    janela->btBuscaCom->click();
    ASSERT_EQ(Lote()->RecordCount(), 3) << mensagens.join("|").toStdString();
    // The row just added is the current one: the 4 pieces of the purchase at 2.5 each, which makes
    // 10 and not the 40 of the note.
    EXPECT_DOUBLE_EQ(Numero("QTDDIG"), 4);
    EXPECT_DOUBLE_EQ(Numero("VLRDIG"), 10);
    mensagens.clear();
    compra("7792", "9912");
    janela->btBuscaCom->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não é possível fazer lançamentos com base em Nota Complementar."});
    EXPECT_EQ(Lote()->RecordCount(), 3);

    // Partition of a row of 10 at 2.00 (typed values) into 3, after refused answers.
    Linha("1", "LCT-A", "10", "NF 60");
    Digita("VLRUNT", "2");
    const auto particiona = [this](const QString& resposta) {
        QTimer::singleShot(0, [resposta] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* caixa = qobject_cast<QInputDialog*>(w); caixa && caixa->isVisible()) {
                    EXPECT_EQ(caixa->windowTitle(), "Particionamento de itens");
                    caixa->setTextValue(resposta);
                    caixa->accept();
                }
        });
        janela->btParticionar->click();
    };
    // Two numbers just outside the accepted range of 1 to 10 and a text that is no number. Each
    // refusal must leave the four rows as they were, so the partition below starts from the
    // untouched row.
    for (const QString& r : {QStringLiteral("11"), QStringLiteral("0"), QStringLiteral("x")}) {
        mensagens.clear();
        particiona(r);
        EXPECT_EQ(mensagens, QStringList{r == "x" ? "Erro: Número inválido" : "Erro: A quantidade de divisões deve estar entre 1 e 10"});
        EXPECT_EQ(Lote()->RecordCount(), 4);
    }
    particiona("3");
    // The row of 10 is replaced by its three pieces, 4 - 1 + 3 = 6. They stand at the end of the
    // batch, which is why the loop walks back from the last record.
    ASSERT_EQ(Lote()->RecordCount(), 6);
    Lote()->Last();
    for (int i = 0; i < 3; ++i, Lote()->Prior()) {
        // The pieces keep the full fraction and just the display is cut to four decimals. Rounded
        // to 3.3333 each, the three would add up to 9.9999 instead of 10.
        EXPECT_NEAR(Numero("QTDDIG"), 10.0 / 3, 1e-12);
        EXPECT_NEAR(Numero("VLRDIG"), 20.0 / 3, 1e-12);
        EXPECT_EQ(Campo("DOCUME"), "NF 60");
        EXPECT_EQ(Lote()->FieldByName("QTDDIG").DisplayText(), "3,3333");
    }
}

// The report is written to a PDF and its text read back, so the test sees what is on the page and
// not what the data set holds. ImprimeRelatorioDaAcao gives 1 for the runs that print and -1 for
// the plain save at the end.
TEST_F(Lancamentos, ListaImpressaEmPdf)
{
    CabecalhoDosRelatorios();
    Abre();
    Linha("1", "LCT-A", "4", "NF 70");
    Linha("2", "LCT-A", "2", "NF 71");
    const QString pdf = QDir(pasta->path()).filePath("lancamentos.pdf");
    TImpressaoTeste impressao;
    impressao.pdf = pdf;
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->Padrao->trigger(); }, impressao), 1);
    EXPECT_TRUE(janela->ModoImpressao());
    EXPECT_TRUE(janela->SalvaImprime->isChecked());
    const QString texto = TextoPdf(pdf);
    // The money texts follow from the cost of 2.5: 4 entered make $10,00 and 2 taken out make
    // -$5,00.
    for (const char* esperado : {"EMPRESA LCT", "Filial: 001", "Página: 1", "Motivo", "Vlr. Unit.", "Res. Destino",
                                 "LCT-A", "CANETA", "NF 70", "$10,00", "-$5,00", "Totais", "$5,00", "por GERENTE"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // The totals line itself: 4 - 2 units, $10,00 - $5,00.
    QStringList totais;
    // "Totais" alone would also be found elsewhere in the text, so the lines that begin with it
    // are collected. The comparison fails too if the totals line is printed twice.
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        if (linha.trimmed().startsWith(QStringLiteral("Totais")))
            totais << linha.simplified();
    EXPECT_EQ(totais, QStringList{"Totais 2,0000 $5,00"}) << texto.toStdString();
    // The print mode stays for the next OK until "Salva".
    Linha("1", "LCT-A", "1", "NF 72");
    // Choosing the print once changes what the button does from then on. Triggering Salva changes
    // it back and saves at the same time, which is why the row NF 73 counts among the four saved.
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btOk->click(); }, impressao), 1);
    Linha("1", "LCT-A", "1", "NF 73");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->Salva->trigger(); }, impressao), -1);
    EXPECT_FALSE(janela->ModoImpressao());
    EXPECT_EQ(ContaLancamentos(), 4);
}

// The template is a copy of the standard one with a mark in it, saved where the window looks for
// templates. The mark in the PDF shows that this file was printed and not the built-in layout,
// which would look the same otherwise.
TEST_F(Lancamentos, ModeloDaPastaDeRelatoriosNoSalvaEImprime)
{
    // A template kept in the configured report folder, under LANEST, with a line of its own.
    const QString base = QDir(pasta->path()).filePath("relatorios");
    ASSERT_TRUE(QDir().mkpath(base + "/LANEST"));
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(base));
    {
        // The report form is needed just to take its standard model, and the block destroys it
        // before the window opens.
        TfrmImpLan modelos(dm.get());
        TRBModelo m = modelos.rpLanEst->Modelo;
        m.nome = "Conferencia";
        MarcaModelo(m, "MODELO CONFERENCIA DA PASTA LANEST");
        m.Salva(base + "/LANEST/Conferencia.RTM");
    }
    CabecalhoDosRelatorios();
    Abre();
    Linha("1", "LCT-A", "4", "NF 70");
    // OK's menu, then "Salva e Imprime": "Padrão" and the template of the folder.
    QMenu* modelos = ZVControles::AbreMenu(janela->mnLanEst, janela->SalvaImprime);
    ASSERT_TRUE(modelos->isVisible());
    QAction* modelo = ZVControles::ItemDoMenu(modelos, "Conferencia");
    EXPECT_TRUE(ZVControles::ItemDoMenu(modelos, "Padrão"));
    ZVControles::FechaMenu(janela->mnLanEst);
    // This is checked after the menu is closed, because a failed ASSERT leaves the test at once
    // and would leave the open menu behind.
    ASSERT_TRUE(modelo) << "the template of the report folder";
    QString arquivo;
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta->path()).filePath("modelo.pdf");
    // This runs while the report window is on the screen, the moment at which the template in use
    // can be read from it.
    impressao.aberto = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && r->isVisible())
                arquivo = r->ObtemRelatorio()->TemplateFileName;
    };
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { modelo->trigger(); }, impressao), 1);
    EXPECT_EQ(arquivo, base + "/LANEST/Conferencia.RTM");
    EXPECT_TRUE(TextoPdf(impressao.pdf).contains("MODELO CONFERENCIA DA PASTA LANEST"));
    EXPECT_EQ(ContaLancamentos(), 1) << mensagens.join("\n").toStdString();
    EXPECT_TRUE(janela->SalvaImprime->isChecked());
    // The next OK prints with the same template.
    Linha("2", "LCT-A", "1", "NF 71");
    // Emptied so that the check after the second print cannot pass on the path noted by the first.
    arquivo.clear();
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btOk->click(); }, impressao), 1);
    EXPECT_EQ(arquivo, base + "/LANEST/Conferencia.RTM");
    EXPECT_EQ(ContaLancamentos(), 2);
}

// close() returns whether the window really closed, and that return value carries the test. Yes
// with a missing document is refused by the save and keeps the window open, Cancel keeps it too,
// and Yes with a complete row saves and closes.
TEST_F(Lancamentos, FecharComPendenciaPergunta)
{
    Abre();
    Linha("1", "LCT-A", "1", "");
    // Yes saves; a save refused by a check keeps the window and its batch.
    respostas = {idYes};
    EXPECT_FALSE(janela->close());
    EXPECT_TRUE(mensagens.contains("Aviso: Informar documento"));
    EXPECT_EQ(Lote()->RecordCount(), 1);
    Digita("DOCUME", "NF 80");
    respostas = {idCancel};
    EXPECT_FALSE(janela->close());
    respostas = {idYes};
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(ContaLancamentos(), 1);
}


// Linha leaves a quantity of 4 in the row and the open cell holds 3. A save that skipped the open
// editor would write "0 4 10", while the right one writes 3 x 2.5 = 7.5.
TEST_F(Lancamentos, ValorAbertoNaCelulaEntraNaGravacao)
{
    struct Caso {
        const char* nome;
        std::function<void(Lancamentos&, QLineEdit*)> comando;
    };
    const Caso casos[] = {
        {"F12 no editor", [](Lancamentos&, QLineEdit* editor) {
             // The key goes straight to the cell's editor, as it does while the cursor stands
             // there, so the window has to take it from inside the cell.
             QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
             QApplication::sendEvent(editor, &f12);
         }},
        {"O&K", [](Lancamentos& t, QLineEdit*) { t.janela->btOk->click(); }},
        {"Inclui e O&K", [](Lancamentos& t, QLineEdit*) {
             // Adding a row first takes over the open cell and leaves an empty row behind. That
             // one is deleted again, so the save finds the same single row as in the other cases.
             t.janela->btInsereRefVen->click();
             t.janela->btApagaRefVen->click();
             t.janela->btOk->click();
         }},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Gravados reads the whole table, so the rows of the previous case have to go before the
        // next comparison.
        Executa("DELETE FROM ZV_LAN");
        mensagens.clear();
        Linha("1", "LCT-A", "4", "NF 90");
        QLineEdit* editor = DigitaSemSair("QTDDIG", "3");
        ASSERT_TRUE(editor);
        c.comando(*this, editor);
        EXPECT_EQ(mensagens, QStringList{"Aviso: 1 registro(s) incluso(s)"});
        EXPECT_EQ(Gravados(), QStringList{"0 3 7.5 1 NF 90 AN 001/1"});
    }
    // Closing with Yes saves what the open cell holds.
    Executa("DELETE FROM ZV_LAN");
    Linha("1", "LCT-A", "4", "NF 92");
    ASSERT_TRUE(DigitaSemSair("QTDDIG", "5"));
    respostas = {idYes};
    EXPECT_TRUE(janela->close());
    EXPECT_EQ(Valor("SELECT QTDMOV FROM ZV_LAN WHERE DOCUME = 'NF 92'").toDouble(), 5);
}

TEST_F(Lancamentos, DataVoltaAHojeSoAoVoltarDeOutraJanela)
{
    QMainWindow principal;
    auto* area = new QMdiArea(&principal);
    principal.setCentralWidget(area);
    QMdiSubWindow* outra = area->addSubWindow(new QWidget);
    // The window is built here and not by Abre because it must sit in a subwindow of the area. It
    // is destroyed at the latest with the main window at the end of this test, before TearDown
    // releases the data module.
    janela = new TFrmLcto(nullptr, dm.get());
    QMdiSubWindow* sub = area->addSubWindow(janela);
    principal.show();
    outra->show();
    sub->show();
    QApplication::setActiveWindow(&principal);
    area->setActiveSubWindow(sub);
    const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
    EXPECT_EQ(janela->DataLcto->dateTime(), hoje);
    const QDateTime marcada(QDate::currentDate(), QTime(8, 0));
    janela->DataLcto->setDateTime(marcada);
    // A box of the window's own comes and goes; the main window is active again after it.
    {
        // A dialog takes the activation from the main window and gives it back. The date must not
        // be reset by that, or each message box would throw away the time the user typed.
        QDialog caixa(janela);
        caixa.show();
        QApplication::setActiveWindow(&caixa);
        caixa.close();
    }
    QApplication::setActiveWindow(&principal);
    EXPECT_EQ(janela->DataLcto->dateTime(), marcada);
    Linha("1", "LCT-A", "1", "NF 93");
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: 1 registro(s) incluso(s)"});
    EXPECT_EQ(Valor("SELECT DATMOV FROM ZV_LAN WHERE DOCUME = 'NF 93'").toDateTime(), marcada);
    // Coming back from another window of the area starts from today again.
    janela->DataLcto->setDateTime(marcada);
    area->setActiveSubWindow(outra);
    // Leaving the window changes nothing; the reset to today comes with the return to it, checked
    // two lines below.
    EXPECT_EQ(janela->DataLcto->dateTime(), marcada);
    area->setActiveSubWindow(sub);
    EXPECT_EQ(janela->DataLcto->dateTime(), hoje);
    janela->close();
}

TEST_F(Lancamentos, TeclasValemOndeEstiverOFoco)
{
    // F4 and F5 open the searches of a sales note and of a purchase (cancelled here), F12
    // saves, whatever control holds the focus: a list that would open its items with F4 too.
    QStringList buscas;
    // The script notes the class of the dialog and chooses nothing, so the search ends as
    // cancelled and adds no row.
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) { buscas << QString::fromLatin1(d.metaObject()->className()); });
    Abre();
    Linha("1", "LCT-A", "1", "NF 95");
    // This opens the list in the first row of the grid, so it needs a row in the batch. The case
    // that saves stands last, because the save empties the batch.
    const auto motivoNaCelula = [](Lancamentos& t) { return ZVControles::EditaCelula(t.janela->Grade, 0, "TIPLAN"); };
    const struct {
        const char* nome;
        std::function<QWidget*(Lancamentos&)> foco;
        int tecla;
        QStringList buscas;
        int gravados;
    } casos[] = {
        {"F4 na lista de motivo padrão", [](Lancamentos& t) -> QWidget* { return t.janela->cbMotDef; }, Qt::Key_F4,
         {"TfrmLocalizaNF"}, 0},
        {"F4 na lista da célula", motivoNaCelula, Qt::Key_F4, {"TfrmLocalizaNF"}, 0},
        {"F5 na lista de filial padrão", [](Lancamentos& t) -> QWidget* { return t.janela->cbFilDef; }, Qt::Key_F5,
         {"TfrmAchaCom"}, 0},
        {"F4 na data", [](Lancamentos& t) -> QWidget* { return t.janela->DataLcto; }, Qt::Key_F4, {"TfrmLocalizaNF"}, 0},
        {"F12 na lista da célula", motivoNaCelula, Qt::Key_F12, {}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        buscas.clear();
        QApplication::setActiveWindow(janela);
        // The key may destroy the control that receives it: a save closes the cell's editor. The
        // QPointer then turns null and the check of the list is skipped instead of reading a dead
        // object.
        QPointer<QWidget> w = c.foco(*this);
        ASSERT_TRUE(w);
        w->setFocus();
        QApplication::processEvents();
        ZVControles::Tecla(w, c.tecla);
        EXPECT_EQ(buscas, c.buscas);
        if (auto* lista = qobject_cast<QComboBox*>(w.data())) {
            // A QComboBox opens its items with F4 by itself, so a list on the screen here would
            // mean that the key reached it as well as the window.
            EXPECT_FALSE(lista->view()->isVisible()) << "the list did not open";
            lista->hidePopup();
        }
        EXPECT_EQ(ContaLancamentos(), c.gravados);
    }
}

// The print action sets its mode first and saves afterwards, so a save that stops has to undo the
// mode. Otherwise the next OK would print although the user never got the printout that was asked
// for.
TEST_F(Lancamentos, GravacaoQueParaVoltaAoModoSalva)
{
    // "Salva e Imprime" chosen, the save stops before writing: the print mode is off and its
    // menu items say so.
    const struct {
        const char* nome;
        bool linha;
        const char* regra;
        QString mensagem;
    } casos[] = {
        {"regra de intercâmbio", true, "F", "Aviso: Não é possível incluir lançamentos no estoque"},
        {"lote vazio", false, "T", "Aviso: Nenhum registro foi incluído"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Abre();
        if (c.linha)
            Linha("1", "LCT-A", "1", "NF 94");
        Executa(QStringLiteral("UPDATE ZV_IED SET INCLUI = '%1' WHERE TABELA = 'MOV'").arg(QLatin1String(c.regra)));
        mensagens.clear();
        // The same click chooses the print and starts the save. Both cases stop before the
        // database is touched, one at the exchange rule with a row ready and the other because
        // there is no row at all.
        janela->Padrao->trigger();
        EXPECT_EQ(mensagens, QStringList{c.mensagem});
        EXPECT_FALSE(janela->ModoImpressao());
        EXPECT_TRUE(janela->Salva->isChecked());
        EXPECT_FALSE(janela->SalvaImprime->isChecked());
        EXPECT_EQ(ContaLancamentos(), 0);
        Executa("UPDATE ZV_IED SET INCLUI = 'T' WHERE TABELA = 'MOV'");
        respostas = {idNo};
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The names of the sub-stocks are fields of the row beside their codes, and a partition has to
// carry both to each piece. Four pieces in two parts give 2 each.
TEST_F(Lancamentos, ParticaoLevaOsNomesDosSubEstoques)
{
    // A transfer from "Depósito" to "Loja" with no defaults: every piece names its own sub-stocks,
    // and so does the stock question of the save.
    Abre();
    Linha("5", "LCT-A", "4", "TR 5");
    Digita("CODMUL", "2");
    Digita("CODMULPARA", "1");
    ASSERT_EQ(Campo("MULORI") + ">" + Campo("MULDES"), "Depósito>Loja");
    Particiona("2");
    ASSERT_EQ(Lote()->RecordCount(), 2);
    for (Lote()->First(); !Lote()->Eof(); Lote()->Next()) {
        EXPECT_EQ(Campo("CODMUL") + ">" + Campo("CODMULPARA"), "2>1");
        EXPECT_EQ(Campo("MULORI") + ">" + Campo("MULDES"), "Depósito>Loja");
        EXPECT_DOUBLE_EQ(Numero("QTDDIG"), 2);
    }
    respostas = {idNo};
    janela->btOk->click();
    ASSERT_EQ(mensagens.size(), 1);
    // Sub-stock 2 starts at 0, so the transfer out of it raises the stock question, and the
    // question names the sub-stock with the text held by the row. The answer No keeps the batch
    // unsaved.
    EXPECT_TRUE(mensagens[0].contains("no Estoque: Depósito")) << mensagens[0].toStdString();
}

TEST_F(Lancamentos, NumeroDeLoteNaLinha)
{
    // The lot dialog, when it opens, chooses by the lot's sequence.
    QString escolhido;
    int dialogos = 0;
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        // Other searches pass through the same script. They are left alone, which cancels them,
        // and are not counted.
        if (!qobject_cast<TfrmAchaLot*>(&d))
            return;
        ++dialogos;
        TZQuery* r = d.Consulta();
        for (int i = 0; r && r->Active() && i < r->RecordCount(); ++i)
            if (r->ValorLinha(i, r->IndiceCampo("SEQUEN")).toString().trimmed() == escolhido)
                d.EscolheLinha(i);
        d.Tecla(Qt::Key_F12);
    });
    QStringList cadastros;
    DefineCadastroLote([&](QWidget*, const QString&, int, int, const QString&, const QString&, const QString& numlot,
                           const QString&, const QString&) { cadastros << numlot; });
    const struct {
        const char* nome;
        const char* motivo;
        const char* lote;
        const char* escolhido;
        int dialogos;
        QStringList mensagens;
        const char* chave;
    } casos[] = {
        // Two active lots of that number: the dialog opens on the item's lots.
        {"dois L-DOIS, um deles escolhido", "1", "L-DOIS", "9803", 1, {}, "L-DOIS/001      9803"},
        {"dois L-DOIS, outro lote escolhido", "1", "L-DOIS", "9801", 1,
         {"Aviso: Lote Selecionado difere do digitado inicialmente."}, "L-UM/001      9801"},
        {"sem motivo", "", "L-NENHUM", "", 0, {"Aviso: É necessário informar o motivo para preencher o número do lote."}, "/"},
        {"cadastro recusado", "1", "L-NENHUM", "", 0, {"Aviso: Lote não cadastrado, Deseja Cadastrar este lote?"}, "/"},
    };
    Abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        janela->btInsereRefVen->click();
        Digita("CODFIL", "001");
        if (*c.motivo)
            Digita("TIPLAN", QString::fromLatin1(c.motivo));
        Digita("REFERENCIA", "LCT-LOTE");
        escolhido = QString::fromLatin1(c.escolhido);
        dialogos = 0;
        mensagens.clear();
        // The one question of this test is whether to register the lot, and No must leave the
        // register uncalled and the three lot fields empty, which the key "/" stands for.
        respostas = {idNo};
        Digita("NUMLOT", QString::fromLatin1(c.lote));
        EXPECT_EQ(dialogos, c.dialogos);
        EXPECT_EQ(mensagens, c.mensagens);
        EXPECT_EQ(Campo("NUMLOT") + "/" + Campo("FILLOT") + Campo("SEQLOT"), QString::fromLatin1(c.chave));
        EXPECT_TRUE(cadastros.isEmpty());
    }
}

TEST_F(Lancamentos, MotivoDeEntradaOuSaidaSem170CancelaALinha)
{
    // With 181 alone, a reason that moves stock in or out cancels the row; a transfer stays.
    Permissoes({181});
    Abre();
    const struct {
        const char* motivo;
        bool cancela;
    } casos[] = {{"1", true}, {"2", true}, {"5", false}};
    // The transfer comes last because its row stays. While the batch is still empty, the disabled
    // OK after a cancelled row shows that nothing of it was left behind.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo);
        mensagens.clear();
        janela->btInsereRefVen->click();
        Digita("CODFIL", "001");
        Digita("TIPLAN", QString::fromLatin1(c.motivo));
        EXPECT_EQ(mensagens, c.cancela ? QStringList{"Aviso: Usuário sem permissão para fazer lançamentos"} : QStringList{});
        EXPECT_EQ(janela->btOk->isEnabled(), !c.cancela);
        EXPECT_EQ(Campo("TIPLAN"), c.cancela ? "" : c.motivo);
    }
}

TEST_F(Lancamentos, DesfazEExcluiSemLinhas)
{
    Abre();
    // "Exclui" on an empty batch.
    janela->btApagaRefVen->click();
    EXPECT_EQ(mensagens, QStringList{"Erro: Não há nenhum registro a ser excluído!"});
    // "&Desfaz" asks: Yes saves, No drops the batch, Cancel keeps it.
    const struct {
        int resposta;
        int gravados;
        bool fica;
    } casos[] = {{idYes, 1, false}, {idNo, 0, false}, {idCancel, 0, true}};
    // Each round first drops what the one before may have left, by answering No, and then asks the
    // question again with the answer under test.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resposta);
        Executa("DELETE FROM ZV_LAN");
        respostas = {idNo};
        janela->btDesfaz->click();
        Linha("1", "LCT-A", "1", "NF 96");
        mensagens.clear();
        respostas = {c.resposta};
        janela->btDesfaz->click();
        // Just the first message is the question. The answer Yes adds the message of the save
        // after it.
        EXPECT_EQ(mensagens.value(0), "Aviso: Dados alterados. Salvar alterações?");
        EXPECT_EQ(ContaLancamentos(), c.gravados);
        EXPECT_EQ(janela->btOk->isEnabled(), c.fica);
        EXPECT_EQ(Campo("DOCUME"), c.fica ? "NF 96" : "");
    }
}

TEST_F(Lancamentos, FilialFixaEPadroesDaTransferencia)
{
    // A user fixed to a branch: new rows take it and the branch cell is no list.
    FilialFixaUsuario = QStringLiteral("001");
    Abre();
    janela->btInsereRefVen->click();
    EXPECT_EQ(Campo("CODFIL"), "001");
    // Whatever editor the cell gives, or none, it must not be a list. The read-only field checked
    // below keeps the branch from being changed by other ways as well.
    EXPECT_FALSE(qobject_cast<QComboBox*>(ZVControles::EditaCelula(janela->Grade, 0, "CODFIL")));
    EXPECT_TRUE(Lote()->FieldByName("CODFIL").ReadOnly);
    respostas = {idNo};
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cleared before the second window opens, so that its rows start from a user who is free to
    // choose the branch.
    FilialFixaUsuario.clear();

    // A transfer reason as default opens the transfer defaults; new rows take them all.
    Abre();
    EXPECT_FALSE(janela->cbMpaDef->isEnabled());
    EscolhePadrao(janela->cbMotDef, "5");
    EXPECT_TRUE(janela->cbMpaDef->isEnabled());
    EscolhePadrao(janela->cbMdeDef, "2");
    EscolhePadrao(janela->cbMpaDef, "1");
    EscolhePadrao(janela->cbResOriDef, "GERENTE");
    EscolhePadrao(janela->cbResDesDef, "CAIXA");
    janela->btInsereRefVen->click();
    EXPECT_EQ(Campo("TIPLAN") + Campo("SINAL"), "5*");
    // The defaults travel as codes, and the row has to add what belongs to them: the sign of the
    // reason, the names of both sub-stocks and, below, the branch and code of each user named by
    // nickname.
    EXPECT_EQ(Campo("CODMUL") + " " + Campo("MULORI") + " > " + Campo("CODMULPARA") + " " + Campo("MULDES"),
              "2 Depósito > 1 Loja");
    EXPECT_EQ(Campo("USUORI") + " " + Campo("FILORI") + Campo("CODORI"), "GERENTE 001  1");
    EXPECT_EQ(Campo("USUDES") + " " + Campo("FILDES") + Campo("CODDES"), "CAIXA 001  2");
    // Another default reason closes them again.
    EscolhePadrao(janela->cbMotDef, "1");
    EXPECT_FALSE(janela->cbMpaDef->isEnabled());
    // The index of -1 shows that the choice itself is dropped. Had the list just been disabled, a
    // hidden default could still reach the new rows.
    EXPECT_EQ(janela->cbMpaDef->currentIndex(), -1);
}

TEST_F(Lancamentos, ParticaoCanceladaMultiploETransferenciaNoMesmoEstoque)
{
    Abre();
    // The box cancelled: the row comes back as one piece, as it was.
    Linha("1", "LCT-A", "4", "NF 97");
    // The answer is filled in and then the box is cancelled, so the test also shows that the typed
    // 3 has no effect.
    Particiona("3", false);
    ASSERT_EQ(Lote()->RecordCount(), 1);
    EXPECT_EQ(Campo("REFERENCIA") + " " + Campo("DOCUME"), "LCT-A NF 97");
    EXPECT_DOUBLE_EQ(Numero("QTDDIG"), 4);
    EXPECT_DOUBLE_EQ(Numero("VLRDIG"), 10);
    // 12 of a multiple of 6 into 3: each piece of 4 is refused and left without a quantity.
    Linha("1", "LCT-MUL", "12", "NF 98");
    mensagens.clear();
    Particiona("3");
    ASSERT_EQ(Lote()->RecordCount(), 4);
    // Twelve is a multiple of 6 but its pieces of 4 are not, so the check speaks once for each of
    // the three. The pieces stay in the batch for the user to type their quantities.
    EXPECT_EQ(mensagens, QStringList(3, "Aviso: Deve ser digitada uma quantida múltipla de 6 para este item."));
    Lote()->Last();
    for (int i = 0; i < 3; ++i, Lote()->Prior()) {
        EXPECT_EQ(Campo("REFERENCIA"), "LCT-MUL");
        EXPECT_TRUE(Lote()->FieldByName("QTDDIG").IsNull());
    }
    // No drops both rows left in the batch; the saved rows compared below must be those of the
    // transfer alone.
    respostas = {idNo};
    janela->btDesfaz->click();

    // A transfer within one sub-stock is saved as two opposite rows of it.
    mensagens.clear();
    Linha("5", "LCT-A", "2", "TR 7");
    Digita("CODMULPARA", "0");
    janela->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: 2 registro(s) incluso(s)"});
    EXPECT_EQ(Gravados(), (QStringList{"0 -2 -5 5 TR 7 AN 001/1", "0 2 5 5 TR 7 AN 001/1"}));
    // The exit and the entry cancel each other in the same sub-stock, 10 - 2 + 2 = 10, yet both
    // rows are kept as a record of the movement.
    EXPECT_DOUBLE_EQ(Saldo(0), 10);
}

TEST_F(Lancamentos, ErroAoAbrirOLote)
{
    // Renaming the table makes the window's query fail without touching its code. The lock timeout
    // ends the command with an error after ten seconds if another session still holds the table,
    // instead of waiting without end.
    Executa("SET lock_timeout = '10s'; ALTER TABLE ZV_LAN RENAME TO ZV_LAN_FORA");
    Abre();
    QApplication::processEvents();
    // The name is put back before the first ASSERT, which could leave the test early. Without the
    // table, SetUp of each later test would fail at its first DELETE.
    Executa("ALTER TABLE ZV_LAN_FORA RENAME TO ZV_LAN");
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro: Erro na abertura do arquivo:\r\r\n")) << mensagens[0].toStdString();
    // The window may be hidden or already destroyed at this point, and both count as closed, so
    // the pointer is tested first.
    EXPECT_FALSE(janela && janela->isVisible()) << "the window closes";
}
