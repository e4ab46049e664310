// "Cheques Recebidos" on the real server: every action from the situations that offer it
// with the rows read back, the refusals that save nothing, a cheque changed meanwhile, the
// supplier transfer and its redemption with their current-account entries, the pre-discount,
// the deposit file and the Bradesco list against their golden files, a failed file leaving
// neither file nor row; the window driven offscreen; and the window opened from the menu.
#include "ZVCGrade.h"
#include "ZVDCHCTR.h"
#include "ZVFAchaBase.h"
#include "ZVFCHCTR.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

using namespace ZVControles;

// Must stay outside the unnamed namespace: googletest finds PrintTo through the namespace of its
// argument, and QString is in the global one. With it, a failed comparison shows the quoted text
// instead of the generic dump.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The test customer 001/  1229 and its cheques (SEQUEN '    1221nn'), re-made before every
// test; bearer 122 is the demo's bank bearer (Bradesco 237, agency 01220, account
// 000000012201, at most 20 cheques of up to 5.000,00 each), 1221 the discounting one.
//   01 A due 01/10/2026 100,00  02 A due 02/10/2026 250,00  03 A due 03/10/2026 250,00
//   04 D 80,00 (bearer 122)    05 V 90,00 alínea 11
//   06 A post-dated 0,10       07 A post-dated 0,20
//   08 D 120,00 with the supplier 001/    13 and two entries: -99,00 (older) and -120,00
const char* Fixture()
{
    // Order matters: the current-account entries go before the cheques they name, and the deposit
    // stamps are cleared before ZV_DEP is emptied, so no step leaves a row pointing at a deleted
    // one. Cheques are deleted by SEQUEN alone, which also removes a row that a test inserted for
    // another branch. The two customers are kept if they exist (ON CONFLICT DO NOTHING), so a test
    // that changes one must put it back itself.
    return R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_encoding = 'UTF8';
SET client_min_messages = warning;
DROP TRIGGER IF EXISTS TT_FALHA_DEP ON ZV_DEP;
DELETE FROM ZV_CCC WHERE SEQCHR LIKE '    1221%';
UPDATE ZV_CHR SET FILDEP = NULL, SEQDEP = NULL WHERE SEQUEN LIKE '    1221%';
DELETE FROM ZV_DEP;
DELETE FROM ZV_PXC WHERE NOMTAB = 'ZV_DEP';
DELETE FROM ZV_CHR WHERE SEQUEN LIKE '    1221%';
UPDATE TD_FIL SET FINMIN = NULL, FINMAX = NULL WHERE CODFIL = '001';
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, FLGTIP, SIGNAT) VALUES
    ('001', '  1229', 'TESTE', 'CHEQUES', '99912200000', 0, 0), ('001', '  1228', 'OUTRO', 'CLIENTE', NULL, 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CHR (CODFIL, SEQUEN, FILCLI, CODCLI, CODBCO, CODAGE, NUMCON, NUMCHE, CDCMC7, DATVEN, VLRCHE, FLGEST,
                    ALINEA, DATOPE, NUMECF, PORTAD, TIPCOB, NUMDEP, FILUSU, CODUSU, NUMDOC, FILFOR, SEQFOR) VALUES
 ('001', '    122101', '001', '  1229', '237', '01220', '0000122901', '000201', '237012200001229010002010000100',
  '2026-10-01', 100.00, 'A', NULL, '2026-09-01 10:00', '001', 1, 'C', 0, '001', '  2', '99912200000', NULL, NULL),
 ('001', '    122102', '001', '  1229', '237', '01220', '0000122901', '000202', '237012200001229010002020000250',
  '2026-10-02', 250.00, 'A', NULL, '2026-09-01 10:01', '001', 1, 'C', 0, '001', '  2', NULL, NULL, NULL),
 ('001', '    122103', '001', '  1229', '341', '00122', '0000012290', '000203', '3410012200000122900002030',
  '2026-10-03', 250.00, 'A', NULL, '2026-09-01 10:02', '001', 1, 'C', 0, '001', '  2', NULL, NULL, NULL),
 ('001', '    122104', '001', '  1229', '341', '00122', '0000012290', '000204', NULL,
  '2026-10-04', 80.00, 'D', NULL, '2026-09-01 10:03', '001', 122, 'B', 1, '001', '  2', NULL, NULL, NULL),
 ('001', '    122105', '001', '  1229', '104', '00012', '0000001229', '000205', NULL,
  '2026-10-05', 90.00, 'V', 11, '2026-09-01 10:04', '001', 1, 'C', 1, '001', '  2', NULL, NULL, NULL),
 ('001', '    122106', '001', '  1229', '237', '01220', '0000122901', '000206', '111',
  '2031-01-10', 0.10, 'A', NULL, '2026-09-01 10:05', '001', 1, 'C', 0, '001', '  2', NULL, NULL, NULL),
 ('001', '    122107', '001', '  1229', '237', '01220', '0000122901', '000207', '222',
  '2031-01-11', 0.20, 'A', NULL, '2026-09-01 10:06', '001', 1, 'C', 0, '001', '  2', NULL, NULL, NULL),
 ('001', '    122108', '001', '  1229', '237', '01220', '0000122901', '000208', NULL,
  '2026-10-08', 120.00, 'D', NULL, '2026-09-01 10:07', '001', 1, 'C', 1, '001', '  2', 'DOC8', '001', '    13');
INSERT INTO ZV_CCC (CODFIL, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, NUMDOC, COMPLE, EXPORT, PORORI, FILCHR, SEQCHR) VALUES
 ('001', '001', '    13', 1, -99.00, '2026-01-01 10:00', 'A', 'ANTIGO', 'x', 'F', 1, '001', '    122108'),
 ('001', '001', '    13', 2, -120.00, '2026-02-01 10:00', 'A', 'DOC8', 'y', 'F', 1, '001', '    122108');
)SQL";
}

// Builds the ten-character key exactly as stored, leading spaces included: Seq(1) gives four
// spaces, 1221 and 01. The two-digit padding is what keeps the result equal to the fixture's
// literals.
QString Seq(int n) { return QStringLiteral("    1221%1").arg(n, 2, 10, QLatin1Char('0')); }

QString Dados(const QString& arquivo)
{
    // ZV_TEST_DATA, when set, replaces the whole directory. Otherwise the golden files are looked
    // for in "data" beside this source, using the path the compiler put in __FILE__; a relative
    // one is resolved against the working directory.
    const QString env = qEnvironmentVariable("ZV_TEST_DATA");
    return (env.isEmpty() ? QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/data") : env) + QLatin1Char('/')
           + arquivo;
}

QByteArray Le(const QString& arquivo)
{
    QFile f(arquivo);
    // A file that cannot be opened yields a marker text instead of empty bytes, so a missing file
    // does not pass for an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

// Shared base of the database tests. The usual path is Pesquisa to load rows, Marca to choose
// them, Muda to fill what the action needs, then Confirma; the result is read back with Cheque or
// Valor, straight from the tables and not from the data set.
class Cheques : public ZVDatabaseTest {
public:
    // The fixture runs first because VerificaDataFilial then takes the branch's financial window,
    // which the fixture has just cleared. The session user is 1 while the fixture's cheques carry
    // user 2, so the user columns tell a saved row from an untouched one.
    void SetUp() override
    {
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(Fixture()));
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        VerificaDataFilial(FilialAtual, true, QDateTime());
        mensagens.clear();
        respostas.clear();
        // Every message is recorded as "title: text". Types below 3 are answered OK; the others
        // take the next queued answer, or No when the queue is empty, so a question the test did
        // not foresee is declined instead of blocking the run.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + QStringLiteral(": ") + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        dm = std::make_unique<TdmDepChe>(nullptr, Conexao());
    }
    // The handlers must be cleared here: the message one captures this test object, which is
    // destroyed afterwards. The data module goes first, while messages can still be answered.
    void TearDown() override
    {
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }

    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    static void Executa(const QString& sql)
    {
        // Goes through the superuser helper and not through Conexao(), the connection given to dm,
        // so it can alter tables and triggers and play the part of another user. The search path
        // is set on each call so that statements can use bare table names.
        ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle, pg_catalog, public; ") + sql);
    }
    // Columns of a test cheque in the database, joined by '|'.
    static QString Cheque(int n, const char* colunas)
    {
        // The columns text is put into the SQL as it is, so it may be any expression. In
        // PostgreSQL a NULL operand makes a whole || chain NULL, which would come back as an empty
        // string; callers therefore wrap columns that may be NULL in COALESCE.
        return Valor(QStringLiteral("SELECT %1 FROM ZV_CHR WHERE CODFIL = '001' AND SEQUEN = '%2'")
                         .arg(QString::fromLatin1(colunas), Seq(n)));
    }
    // The test customer's cheques in a situation ("T" every one), for an action.
    int Pesquisa(const char* situacao, char acao, int tipo = tcTodos)
    {
        // The customer code is given unpadded, though the table holds it with leading spaces: the
        // search has to align it itself, and the row counts the tests expect would fail otherwise.
        // The returned count is that of the rows loaded into DinCheque.
        TCriteriosCheque c;
        c.situacao = QLatin1String(situacao);
        c.acao = QString(QLatin1Char(acao));
        c.tipoCheque = tipo;
        c.parceiro = true;
        c.filcli = QStringLiteral("001");
        c.codcli = QStringLiteral("1229");
        return dm->Pesquisa(c);
    }
    TZQuery* Q() const { return dm->DinCheque; }
    void Vai(int n)
    {
        // ASSERT_TRUE returns from this helper only; the calling test records the failure and
        // carries on with whatever row is current.
        ASSERT_TRUE(Q()->Locate(QStringLiteral("SEQUEN"), Seq(n))) << n;
    }
    // Leaves the last cheque of the list as the current row. Calls that act on the current row,
    // such as TrocaPortador or TrocaFornecedor, need a Vai first when they are meant for another
    // one.
    void Marca(std::initializer_list<int> ns)
    {
        for (int n : ns) {
            Vai(n);
            dm->Marca(true);
        }
    }
    // The cheque must already be marked: the data set aborts an edit on an unmarked row, as
    // MarcacaoTotaisEEdicao shows. Post is needed for the change to reach the row's derived values
    // and the totals.
    void Muda(int n, const char* campo, const QVariant& v)
    {
        Vai(n);
        Q()->Edit();
        Q()->FieldByName(QString::fromLatin1(campo)).SetValue(v);
        Q()->Post();
    }
    // Returns the refusal text, or an empty string after saving. GravaConfirmacao runs only when
    // the preparation accepted the batch, and its exceptions pass through to the caller; tests
    // that expect one call the two steps themselves. The batch data the file tests need is left in
    // lote.
    QString Confirma(QChar acao, int tipo = tcTodos)
    {
        TConfirmacaoCheques c;
        c.acao = acao;
        c.situacao = dm->Situacao;
        c.tipoCheque = tipo;
        const QString r = dm->PreparaConfirmacao(c, lote);
        if (r.isEmpty())
            dm->GravaConfirmacao();
        return r;
    }
    QString Mensagens() const { return mensagens.join(QStringLiteral(" | ")); }

    std::unique_ptr<TdmDepChe> dm;
    TLoteArquivoCheques lote;
    QStringList mensagens;
    // Answers for the coming questions, used up in order; set them before the call that asks.
    QList<int> respostas;
    // googletest builds a new fixture object for every test, so each one starts with its own empty
    // directory, removed with the object.
    QTemporaryDir pasta;
};

} // namespace

// Each action from a situation that offers it: the marked cheques get the new situation, the
// user and the time of change; the unmarked ones are left as they were.
TEST_F(Cheques, CadaAcaoGravaASituacao)
{
    const struct {
        const char* situacao;
        char acao;
        int cheque;
        const char* campo; // an extra the action needs (or nullptr)
        QVariant valor;
        // Empty parts stand for NULL columns. A fifth part is present just for the M case and
        // makes the loop below read OBSLOG as well. In the B case the cheque of 90,00 was received
        // as 85,50, hence the difference 4.50.
        const char* esperado; // FLGEST|VLRDIF|ALINEA|PAGAME after
    } casos[] = {
        {"A", 'M', 1, "OBSLOG", QStringLiteral("anotado"), "A||||anotado"},
        {"A", 'D', 1, nullptr, {}, "D|||"},
        {"A", 'U', 1, nullptr, {}, "U|||"},
        {"D", 'A', 4, nullptr, {}, "A|||"},
        {"D", 'V', 4, "ALINEA", 12, "V||12|"},
        {"D", 'C', 4, "PAGAME", QDateTime(QDate(2026, 10, 9), QTime()), "C|||2026-10-09"},
        {"V", 'B', 5, "VLRFIN", Currency::DoTexto(QStringLiteral("85.5")).ParaVariant(), "B|4.50|11|2026-10-10"},
        {"V", 'I', 5, "PAGAME", QDateTime(QDate(2026, 10, 10), QTime()), "I||11|2026-10-10"},
        {"V", 'D', 5, nullptr, {}, "D||11|"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.situacao) + " -> " + c.acao);
        // Each case starts from the fixture again; without this, cheque 1 would no longer be in
        // situation A after the second case, and the third could not find it.
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(Fixture()));
        ASSERT_GT(Pesquisa(c.situacao, c.acao), 0);
        Marca({c.cheque});
        // B needs a payment date besides the received value, and the table has room for one extra
        // field per case, so the date is filled here.
        if (c.acao == 'B')
            Muda(c.cheque, "PAGAME", QDateTime(QDate(2026, 10, 10), QTime()));
        if (c.campo)
            Muda(c.cheque, c.campo, c.valor);
        EXPECT_EQ(Confirma(QLatin1Char(c.acao)), "");
        const QString esperado = QString::fromLatin1(c.esperado);
        QString r = Cheque(c.cheque, "FLGEST||'|'||COALESCE(TO_CHAR(VLRDIF,'FM990.00'),'')||'|'||COALESCE(ALINEA::TEXT,'')"
                                     "||'|'||COALESCE(TO_CHAR(PAGAME,'YYYY-MM-DD'),'')");
        if (esperado.count(QLatin1Char('|')) == 4)
            r += QLatin1Char('|') + Cheque(c.cheque, "OBSLOG");
        EXPECT_EQ(r, esperado);
        // Branch 001, user "  1" and a T for a filled ATU_EM: the row now carries the session's
        // user instead of the fixture's.
        EXPECT_EQ(Cheque(c.cheque, "FILUSU||CODUSU||CASE WHEN ATU_EM IS NOT NULL THEN 'T' END"), "001  1T");
        // The witness is a cheque that was not marked: 2 when cheque 1 is the one under test,
        // otherwise 1. It must still show the fixture's user 2 and no time of change.
        const int outro = c.cheque == 1 ? 2 : 1;
        EXPECT_EQ(Cheque(outro, "FILUSU||CODUSU||COALESCE(ATU_EM::TEXT,'-')"), "001  2-") << "unmarked, untouched";
        EXPECT_EQ(Mensagens(), "");
    }
}

// Only marked rows change; unmarking puts the row back as loaded; totals follow the marks.
TEST_F(Cheques, MarcacaoTotaisEEdicao)
{
    ASSERT_EQ(Pesquisa("V", 'B'), 1);
    Vai(5);
    Q()->Edit();
    // The row is not marked yet, so assigning to a field is refused with EAbort even though Edit
    // was called; after Cancel the loaded bank code must still be there.
    EXPECT_THROW(Q()->FieldByName("CODBCO").SetAsString("999"), EAbort);
    Q()->Cancel();
    EXPECT_EQ(Q()->FieldByName("CODBCO").AsString(), "104");
    dm->Marca(true);
    EXPECT_EQ(dm->TotalCheques, Currency(90));
    Muda(5, "CODBCO", QStringLiteral("999"));
    Muda(5, "VLRFIN", Currency(80).ParaVariant());
    // The difference is derived on posting: cheque value 90 less the received 80 gives 10, while
    // the effective total follows the received value.
    EXPECT_EQ(Q()->FieldByName("VLRDIF").AsCurrency(), Currency(10));
    EXPECT_EQ(dm->TotalEfetivo, Currency(80));
    dm->Marca(false);
    EXPECT_EQ(Q()->FieldByName("CODBCO").AsString(), "104");
    EXPECT_TRUE(Q()->FieldByName("VLRDIF").IsNull());
    // Unmarking restores the loaded row, not an empty one: VLRFIN is 90 again, equal to the
    // cheque's value, and the difference is NULL rather than zero.
    EXPECT_EQ(Q()->FieldByName("VLRFIN").AsCurrency(), Currency(90));
    EXPECT_EQ(dm->TotalCheques, Currency());
    EXPECT_EQ(dm->TotalEfetivo, Currency());

    ASSERT_EQ(Pesquisa("A", 'M'), 5);
    dm->MarcaTodos();
    // The five cheques in situation A are 01, 02, 03, 06 and 07: 100,00 + 250,00 + 250,00 + 0,10 +
    // 0,20 = 600,30.
    EXPECT_EQ(dm->TotalCheques, Currency::DoTexto("600.30"));
    dm->InverteSelecao();
    EXPECT_EQ(dm->TotalCheques, Currency());
    Vai(2);
    // With nothing marked, inverting marks all five rows wherever the cursor stands, so being on
    // cheque 2 must not change the total.
    dm->InverteSelecao();
    EXPECT_EQ(dm->TotalCheques, Currency::DoTexto("600.30"));
    dm->DesmarcaTodos();
    EXPECT_EQ(dm->TotalCheques, Currency());
    // The CMC7 locator marks the first row holding those digits.
    EXPECT_TRUE(dm->LocalizaCmc7(QStringLiteral("237012200001229010002020000250")));
    EXPECT_EQ(Q()->FieldByName("SEQUEN").AsString(), Seq(2));
    EXPECT_TRUE(dm->Marcada());
    EXPECT_FALSE(dm->LocalizaCmc7(QStringLiteral("999")));
}

// Unmarking after a bearer change puts back the code with its own type and description:
// saved again, the cheque keeps a bearer pair that exists and is still found.
TEST_F(Cheques, DesmarcarDevolvePortadorComSeuTipo)
{
    ASSERT_EQ(Pesquisa("A", 'M'), 5);
    Vai(1);
    dm->Marca(true);
    dm->TrocaPortador(QStringLiteral("Bradesco Cheques"));
    const auto portador = [this] {
        return Q()->FieldByName("PORTAD").AsString() + QLatin1Char('|') + Q()->FieldByName("TIPCOB").AsString()
               + QLatin1Char('|') + Q()->FieldByName("DESCOB").AsString();
    };
    EXPECT_EQ(portador(), "122|B|Bradesco Cheques");
    dm->Marca(false);
    EXPECT_EQ(portador(), "1|C|Carteira");
    // Marked once more because an unmarked row is not saved. The M confirmation then writes the
    // bearer pair the row holds, which has to be the restored 1 and C; a restored code with the
    // type B left over would be a pair from two bearers.
    dm->Marca(true);
    EXPECT_EQ(Confirma(QLatin1Char('M')), "");
    EXPECT_EQ(Cheque(1, "PORTAD||TIPCOB"), "1C");
    EXPECT_EQ(Pesquisa("A", 'M'), 5) << "the cheque is still found";
}

// Refusals stop the batch with their text and save nothing.
TEST_F(Cheques, RecusasNaoGravamNada)
{
    ASSERT_EQ(Pesquisa("D", 'V'), 2);
    EXPECT_EQ(Confirma(QLatin1Char('V')), "Marque pelo menos um cheque para poder processar!");
    Marca({4});
    EXPECT_EQ(Confirma(QLatin1Char('V')), "É preciso informar a alínea!");
    ASSERT_EQ(Pesquisa("D", 'C'), 2);
    Marca({4, 8});
    // Cheque 4 gets its date and cheque 8 does not, so one incomplete row among the marked ones is
    // enough to refuse the whole batch.
    Muda(4, "PAGAME", QDateTime(QDate(2026, 10, 9), QTime()));
    EXPECT_EQ(Confirma(QLatin1Char('C')), "É preciso informar a data de pagamento/perda!");
    // A payment date outside the branch's financial window stops everything.
    Executa(QStringLiteral("UPDATE TD_FIL SET FINMIN = '2026-10-10', FINMAX = '2026-12-31' WHERE CODFIL = '001'"));
    // The branch's window was changed behind the session's back; this call makes the session take
    // the new limits before the next confirmation.
    VerificaDataFilial(FilialAtual, true, QDateTime());
    // Cheque 8 now falls inside the window of 10/10 to 31/12, but cheque 4 still has 09/10, one
    // day too early, so the refusal comes from the date and no longer from a missing one.
    Muda(8, "PAGAME", QDateTime(QDate(2026, 10, 12), QTime()));
    EXPECT_TRUE(Confirma(QLatin1Char('C')).startsWith("Data de Pagamento/Perda não está entre o intervalo de fechamento"));
    ASSERT_EQ(Pesquisa("A", 'T'), 5);
    Marca({1});
    EXPECT_EQ(Confirma(QLatin1Char('T')), "É preciso informar o tipo de conta!");
    ASSERT_EQ(Pesquisa("A", 'P'), 5);
    Marca({1});
    EXPECT_EQ(Confirma(QLatin1Char('P')), "Primeiro calcule o pré-desconto!");
    // At sight, the search returns cheques 01 to 03; the two due in 2031 are left out. Their
    // bearer is still the fixture's 1 of type C, which is not a bank and leads to the refusal
    // below.
    ASSERT_EQ(Pesquisa("A", 'G', tcAVista), 3);
    Marca({1});
    EXPECT_EQ(Confirma(QLatin1Char('G'), tcAVista), "É preciso trocar o portador por um portador bancário!");
    Vai(1);
    dm->TrocaPortador(QStringLiteral("Bradesco Cheques"));
    // Marca leaves cheque 2 current, so the next bearer change applies to it while cheque 1 keeps
    // the Bradesco one: two different bank bearers in one batch.
    Marca({2});
    dm->TrocaPortador(QStringLiteral("Banco do Brasil"));
    EXPECT_EQ(Confirma(QLatin1Char('G'), tcAVista),
              "É preciso selecionar um único portador de destino! Aplique um portador bancário a todos os registros.");
    // The fixture leaves ATU_EM empty, so a single saved cheque would show up in this count. The
    // two current-account rows expected next are the ones the fixture made for cheque 08.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CHR WHERE SEQUEN LIKE '    1221%' AND ATU_EM IS NOT NULL"), "0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CCC WHERE SEQCHR LIKE '    1221%'"), "2");
}

// A cheque another user moved after the search fails the batch: nothing of it is saved.
TEST_F(Cheques, ChequeAlteradoPorOutroUsuario)
{
    ASSERT_EQ(Pesquisa("A", 'D'), 5);
    Marca({1, 2});
    // Done between the search and the save, so the loaded row still says A while the table says X.
    // The preparation below accepts the batch all the same; the clash comes out when the rows are
    // written.
    Executa(QStringLiteral("UPDATE ZV_CHR SET FLGEST = 'X' WHERE SEQUEN = '%1'").arg(Seq(2)));
    TConfirmacaoCheques c;
    c.acao = QLatin1Char('D');
    c.situacao = QStringLiteral("A");
    ASSERT_EQ(dm->PreparaConfirmacao(c, lote), "");
    try {
        dm->GravaConfirmacao();
        ADD_FAILURE() << "saved over another user's change";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("foi alterado por outro usuário")) << e.Message().toStdString();
    }
    // Cheque 1 had no conflict of its own, yet it must remain in A: the batch is saved as a whole
    // or not at all.
    EXPECT_EQ(Cheque(1, "FLGEST"), "A");
    EXPECT_EQ(Cheque(2, "FLGEST"), "X");
}

// A save failing for another reason (here a server check) says so, not that someone changed the cheque.
TEST_F(Cheques, FalhaDoServidorNaoCulpaOutroUsuario)
{
    ASSERT_EQ(Pesquisa("A", 'D'), 5);
    Marca({1});
    Executa(QStringLiteral("CREATE FUNCTION ZV_TESTE_RECUSA() RETURNS TRIGGER LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION 'recusado pelo servidor'; END $$"));
    // Makes every update of a cheque fail on the server, whoever issues it. It has to be gone
    // before the next test, because the fixture itself updates ZV_CHR.
    Executa(QStringLiteral("CREATE TRIGGER TG_ZV_TESTE_RECUSA BEFORE UPDATE ON ZV_CHR FOR EACH ROW EXECUTE FUNCTION ZV_TESTE_RECUSA()"));
    TConfirmacaoCheques c;
    c.acao = QLatin1Char('D');
    c.situacao = QStringLiteral("A");
    ASSERT_EQ(dm->PreparaConfirmacao(c, lote), "");
    QString mensagem;
    // The exception is kept as text and judged after the clean-up, so the trigger and its function
    // are dropped first. If nothing is thrown, the text stays empty and the first check on it
    // fails. The trigger goes before the function because it depends on it.
    try {
        dm->GravaConfirmacao();
    } catch (const Exception& e) {
        mensagem = e.Message();
    }
    Executa(QStringLiteral("DROP TRIGGER TG_ZV_TESTE_RECUSA ON ZV_CHR"));
    Executa(QStringLiteral("DROP FUNCTION ZV_TESTE_RECUSA()"));
    EXPECT_TRUE(mensagem.contains("recusado pelo servidor")) << mensagem.toStdString();
    EXPECT_FALSE(mensagem.contains("outro usuário")) << mensagem.toStdString();
    EXPECT_EQ(Cheque(1, "FLGEST"), "A");
}

// Transfer: the cheque with a supplier gets D and a negative entry; the one without keeps
// D or U by the cheque type and no entry. Redemption: back to A, no supplier, the opposite
// of the latest negative entry, status P.
TEST_F(Cheques, TransferenciaEResgate)
{
    ASSERT_EQ(Pesquisa("A", 'T'), 5);
    Marca({1, 2});
    // Back to cheque 1, as Marca stopped on 2: the supplier is meant for the first cheque alone,
    // so the batch holds one with a supplier and one without.
    Vai(1);
    dm->TrocaFornecedor(QStringLiteral("001"), QStringLiteral("    13"));
    EXPECT_FALSE(Q()->FieldByName("FORNECEDOR").AsString().isEmpty());
    Muda(1, "TIPCCC", 1);
    // Copies the account type from the current row to the other marked one. Cheque 2 needs it too,
    // although it has no supplier and makes no entry; the refusal near the end of this test shows
    // that.
    ASSERT_EQ(dm->Replica(QStringLiteral("TIPCCC")), "");
    EXPECT_EQ(Confirma(QLatin1Char('T')), "");
    EXPECT_EQ(Cheque(1, "FLGEST||FILFOR||SEQFOR"), "D001    13");
    EXPECT_EQ(Cheque(2, "FLGEST||COALESCE(FILFOR,'-')"), "U-");
    // One entry with the cheque's value negated, taking its document number from the cheque and
    // its user from the session. The concatenation also proves that none of these columns was left
    // NULL.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CODFIL||'|'||FILCLI||CODCLI||'|'||VLRLAN||'|'||STATUS||'|'||EXPORT||'|'||TIPCCC||'|'"
                                   "||PORORI||'|'||NUMDOC||'|'||COMPLE||'|'||FILUSU||CODUSU FROM ZV_CCC WHERE SEQCHR = '%1'")
                        .arg(Seq(1))),
              "001|001    13|-100.00|A|F|1|1|99912200000|Cheque depositado/transferido para fornecedor.|001  1");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CCC WHERE SEQCHR = '%1'").arg(Seq(2))), "0");

    // The two are cheque 1, transferred just above, and the fixture's cheque 08; cheque 04 is also
    // in D but has no supplier.
    ASSERT_EQ(Pesquisa("D", 'R'), 2) << "only cheques with a supplier";
    Marca({8});
    EXPECT_EQ(Confirma(QLatin1Char('R')), "");
    EXPECT_EQ(Cheque(8, "FLGEST||COALESCE(FILFOR,'-')||COALESCE(SEQFOR,'-')"), "A--");
    // The fixture gave cheque 08 two negative entries, -99,00 of type 1 in January and -120,00 of
    // type 2 in February. The expected 120.00, type 2 and DOC8 can come only from the later one.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FILCLI||CODCLI||'|'||VLRLAN||'|'||STATUS||'|'||TIPCCC||'|'||NUMDOC||'|'||COMPLE"
                                   " FROM ZV_CCC WHERE SEQCHR = '%1' AND VLRLAN > 0")
                        .arg(Seq(8))),
              "001    13|120.00|P|2|DOC8|Cheque resgatado que estava com fornecedor.");
    // A refused confirmation leaves no prepared entry behind: confirmed again, each transfer
    // reaches the database once.
    ASSERT_EQ(Pesquisa("A", 'T'), 4);
    // Four cheques are in A now: five at the start, less 1 and 2, plus the redeemed 08. Cheque 3
    // is complete and cheque 6 lacks its account type, so the refusal comes with a valid transfer
    // in the same batch.
    Marca({3, 6});
    Vai(3);
    dm->TrocaFornecedor(QStringLiteral("001"), QStringLiteral("    13"));
    Muda(3, "TIPCCC", 1);
    EXPECT_EQ(Confirma(QLatin1Char('T')), "É preciso informar o tipo de conta!");
    EXPECT_TRUE(dm->Lancamentos.isEmpty());
    Muda(6, "TIPCCC", 2);
    EXPECT_EQ(Confirma(QLatin1Char('T')), "");
    // A count of two here would mean that the entry prepared in the refused attempt had been kept
    // and written along with the new one.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CCC WHERE SEQCHR = '%1'").arg(Seq(3))), "1");
    EXPECT_EQ(Cheque(6, "FLGEST"), "U");
}

// The pre-discount splits the net over the marked cheques; saving writes P, the bearer and
// the differences.
TEST_F(Cheques, PreDesconto)
{
    ASSERT_EQ(Pesquisa("A", 'P'), 5);
    Marca({1, 2, 3});
    Vai(1);
    dm->TrocaPortador(QString::fromUtf8("Fomento Pré-Desconto"));
    // The first value is a percentage and the second an amount: 2% of 600,00 is 12,00, plus 6,00
    // makes 18,00, leaving 582,00. Split by value, 100,00 bears 18 x 100 / 600 = 3,00 and each
    // 250,00 bears 7,50.
    ASSERT_EQ(dm->CalculaPreDesconto(Currency(2), Currency(6)), "");
    EXPECT_EQ(dm->TotalEfetivo, Currency(582));
    EXPECT_TRUE(dm->PreDescontoCalculado);
    EXPECT_EQ(Confirma(QLatin1Char('P')), "");
    // The bearer was changed on cheque 1 alone and not replicated by the test, yet all three rows
    // must end with 1221 and F.
    for (int n : {1, 2, 3})
        EXPECT_EQ(Cheque(n, "FLGEST||'|'||PORTAD||TIPCOB||'|'||VLRDIF"),
                  QStringList({"P|1221F|3.00", "P|1221F|7.50", "P|1221F|7.50"})[n - 1]);
}

namespace {

// Adds the way to a batch ready for its file. Confirming and making the file are two separate
// steps: Confirma saves the cheques and fills lote, and GeraArquivoDeposito then works from the
// list, type and bearer found there.
class ArquivosCheques : public Cheques {
public:
    // The three due cheques sent to the bank bearer by file.
    void ConfirmaDeposito()
    {
        ASSERT_EQ(Pesquisa("A", 'G', tcAVista), 3);
        Marca({1, 2, 3});
        Vai(1);
        dm->TrocaPortador(QStringLiteral("Bradesco Cheques"));
        // The batch is refused unless all marked cheques share one bank bearer, so the one set on
        // cheque 1 is copied to the others before confirming.
        ASSERT_EQ(dm->ReplicaPortador(), "");
        ASSERT_EQ(Confirma(QLatin1Char('G'), tcAVista), "");
        // Each item is the branch and the sequence joined and quoted, ready for an SQL IN list.
        // The branch has to be part of it, since another branch may use the same sequence.
        EXPECT_EQ(lote.lista, "'001    122101','001    122102','001    122103'");
        EXPECT_EQ(Cheque(3, "FLGEST||PORTAD||TIPCOB"), "D122B");
    }
    QString Arquivo(const char* nome) const { return pasta.filePath(QString::fromLatin1(nome)); }
};

} // namespace

// The deposit file equals its golden file byte for byte; ZV_DEP holds it and its cheques point
// to it. The Bradesco list of the same cheques too.
TEST_F(ArquivosCheques, DepositoEBradescoIguaisAoModelo)
{
    ConfirmaDeposito();
    const QString nome = Arquivo("deposito.txt");
    ASSERT_TRUE(dm->GeraArquivoDeposito(nome, lote.lista, lote.tipcob, lote.portad, tcAVista));
    EXPECT_EQ(Le(nome), Le(Dados("cheques_deposito.txt")));
    // The total is 100,00 + 250,00 + 250,00, and the number is 1 because the fixture empties
    // ZV_DEP and removes its row from ZV_PXC. The account is the bearer's, and NOMARQ holds the
    // file name without its directory.
    EXPECT_EQ(Valor("SELECT CODFIL||'|'||SEQUEN||'|'||CODBCO||NUMAGE||CTACRR||'|'||VLRTOT||'|'||VLRCOM||'|'||NOMARQ"
                    "||'|'||CASE WHEN DATDEP = TRUNC(AGORA()) THEN 'hoje' END FROM ZV_DEP"),
              "001|         1|23701220000000012201|600.00|0.00|deposito.txt|hoje");
    EXPECT_EQ(Valor("SELECT string_agg(FILDEP||SEQDEP, ',' ORDER BY SEQUEN) FROM ZV_CHR WHERE SEQDEP IS NOT NULL"),
              "001         1,001         1,001         1");
    // Must be checked before the Bradesco file is written to the same directory.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files) == QStringList{"deposito.txt"}) << "no temporary left";

    const QString bradesco = Arquivo("bradesco.txt");
    dm->GeraArquivoBradesco(bradesco, QStringLiteral("1234"));
    EXPECT_EQ(Le(bradesco), Le(Dados("cheques_bradesco.txt")));
}

// A cheque of another branch with the same number, on the same bearer and waiting for a file,
// stays out of this batch's file and keeps no stamp.
TEST_F(ArquivosCheques, MesmoNumeroDeOutraFilialFicaFora)
{
    ConfirmaDeposito();
    // The row is what the file looks for in every respect but the branch: situation D, bearer 122
    // of type B and no deposit stamp. Taking it in would add 77,00 and a record, and the golden
    // file would no longer match. It is inserted after the confirmation, so the list in lote does
    // not hold it.
    Executa(QStringLiteral(
        "INSERT INTO ZV_CHR (CODFIL, SEQUEN, FILCLI, CODCLI, CODBCO, CODAGE, NUMCON, NUMCHE, CDCMC7, DATVEN, VLRCHE, FLGEST,"
        " DATOPE, NUMECF, PORTAD, TIPCOB, NUMDEP, FILUSU, CODUSU) VALUES ('002', '    122101', '001', '  1229', '237',"
        " '01220', '0000122901', '000299', '237012200001229010002990000100', '2026-10-01', 77.00, 'D',"
        " '2026-09-01 10:00', '001', 122, 'B', 0, '001', '  2')"));
    const QString nome = Arquivo("deposito.txt");
    ASSERT_TRUE(dm->GeraArquivoDeposito(nome, lote.lista, lote.tipcob, lote.portad, tcAVista));
    EXPECT_EQ(Le(nome), Le(Dados("cheques_deposito.txt")));
    EXPECT_EQ(Valor("SELECT COALESCE(SEQDEP,'-') FROM ZV_CHR WHERE CODFIL = '002' AND SEQUEN = '    122101'"), "-");
}

// Custody of post-dated cheques: the amounts add as fixed point (0,10 + 0,20 = 30 cents).
TEST_F(ArquivosCheques, CustodiaSomaEmCentavos)
{
    ASSERT_EQ(Pesquisa("A", 'G', tcAPrazo), 2);
    Marca({6, 7});
    Vai(6);
    dm->TrocaPortador(QStringLiteral("Bradesco Cheques"));
    ASSERT_EQ(dm->ReplicaPortador(), "");
    ASSERT_EQ(Confirma(QLatin1Char('G'), tcAPrazo), "");
    // Post-dated cheques go to U, where the same action at sight leaves them in D.
    EXPECT_EQ(Cheque(6, "FLGEST"), "U");
    const QString nome = Arquivo("custodia.txt");
    ASSERT_TRUE(dm->GeraArquivoDeposito(nome, lote.lista, lote.tipcob, lote.portad, tcAPrazo));
    const QList<QByteArray> linhas = Le(nome).split('\n');
    // Six lines, each ended by a line feed, split into seven parts, the last one empty. The batch
    // trailer is therefore at index 4.
    ASSERT_EQ(linhas.size(), 7) << "header, batch header, two cheques, batch trailer, trailer, end";
    EXPECT_TRUE(linhas[1].startsWith("23700011C01")) << linhas[1].constData();
    // The 24 characters are a six-digit record count and an eighteen-digit amount in cents. The
    // count is 4: batch header, two cheques and batch trailer. The amount is 30, a sum that binary
    // floating point would not hold exactly.
    EXPECT_EQ(linhas[4].mid(17, 24), QByteArray("000004000000000000000030"));
    EXPECT_EQ(Valor("SELECT TO_CHAR(VLRTOT, 'FM0.00') FROM ZV_DEP"), "0.30");
}

// A failure while the file is made leaves no file, no ZV_DEP row and no stamp; an existing
// file kept by the user is not touched.
TEST_F(ArquivosCheques, FalhaNaoDeixaArquivoNemLinha)
{
    ConfirmaDeposito();
    // The trigger fires on update and not on insert, so the failure comes once the ZV_DEP row
    // already exists, and the checks below show that it was taken back. The function stays in the
    // database after the test, hence CREATE OR REPLACE; the fixture drops a trigger left by a
    // broken run.
    Executa(QStringLiteral("CREATE OR REPLACE FUNCTION TT_FALHA_DEP() RETURNS TRIGGER AS $$ BEGIN "
                           "RAISE EXCEPTION 'falha de teste'; END $$ LANGUAGE plpgsql; "
                           "CREATE TRIGGER TT_FALHA_DEP BEFORE UPDATE ON ZV_DEP FOR EACH ROW EXECUTE FUNCTION TT_FALHA_DEP();"));
    const QString nome = Arquivo("deposito.txt");
    EXPECT_THROW(dm->GeraArquivoDeposito(nome, lote.lista, lote.tipcob, lote.portad, tcAVista), Exception);
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_DEP"), "0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CHR WHERE SEQDEP IS NOT NULL"), "0");
    // The confirmation was saved before the file was begun, so undoing the file must not bring the
    // cheques back to A.
    EXPECT_EQ(Cheque(1, "FLGEST"), "D") << "the cheques stay saved";

    // With the trigger gone, the second attempt can be stopped only by the answer No about the
    // existing file.
    Executa(QStringLiteral("DROP TRIGGER TT_FALHA_DEP ON ZV_DEP"));
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo");
    f.close();
    respostas << idNo;
    EXPECT_FALSE(dm->GeraArquivoDeposito(nome, lote.lista, lote.tipcob, lote.portad, tcAVista));
    EXPECT_EQ(Le(nome), QByteArray("antigo"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_DEP"), "0");
    // The whole list is compared, so this also shows that the failed first attempt put up no
    // message of its own: it reported by exception.
    EXPECT_EQ(Mensagens(), "Pergunta: O arquivo já existe. Deseja sobrepor?");
}

// ------------------------------------------------------------------ the window

namespace {

// Drives the real window over the base class's data module. File names are scripted through nomes
// in the order the dialogs ask for them.
class JanelaCheques : public Cheques {
public:
    // The base goes first because the window is built on dm. EscolheArquivo belongs to the class
    // and not to the window, so replacing it affects every instance until TearDown clears it; the
    // replacement records the dialog's title and returns an empty name when none is queued.
    void SetUp() override
    {
        Cheques::SetUp();
        janela = new TfrmDepChe(nullptr, dm.get());
        Ativa(janela);
        TfrmDepChe::EscolheArquivo = [this](const QString& titulo) {
            mensagens << titulo;
            return nomes.isEmpty() ? QString() : nomes.takeFirst();
        };
    }
    // The order is the reverse of the set-up: the hook that captures this object is cleared, the
    // search is closed while the window still exists, the window is deleted, and only then does
    // the base free the dm it points to. The QPointer is null if the window was already destroyed.
    void TearDown() override
    {
        TfrmDepChe::EscolheArquivo = nullptr;
        if (janela) {
            dm->FechaPesquisa();
            delete janela;
        }
        Cheques::TearDown();
    }
    // Fills the partner criteria as a user would: the page, the check box, the branch and then the
    // code. Leaving the code field is part of the input, since the name lookup that tests read
    // from DBNOMCLI has happened by the time this returns.
    void Cliente()
    {
        janela->pcSelecao->setCurrentIndex(2);
        janela->CheckBoxPar->click();
        Escolhe(janela->edParFil, janela->edParFil->findData(QStringLiteral("001")));
        DigitaESai(janela->ComboDlgPar, QStringLiteral("1229"));
    }
    QPointer<TfrmDepChe> janela;
    QStringList nomes;
};

} // namespace

// Collecting from a returned cheque: the received value typed in the grid sets the
// difference and the footers; F12 saves and the window returns to its criteria.
TEST_F(JanelaCheques, CobraChequeDevolvidoPelaGrade)
{
    Cliente();
    EXPECT_EQ(janela->DBNOMCLI->text(), "TESTE");
    Escolhe(janela->DBComboSituacao, janela->DBComboSituacao->findData(QStringLiteral("V")));
    // The list of actions depends on the situation, so the situation must be chosen before the
    // action is looked up.
    EXPECT_EQ(janela->DBComboAcao->count(), 8);
    Escolhe(janela->DBComboAcao, janela->DBComboAcao->findData(QStringLiteral("B")));
    Tecla(janela->DBComboAcao, Qt::Key_F4);
    // Leaving the selection state is the sign that the search found rows; if it was refused, the
    // recorded messages explain why.
    ASSERT_FALSE(janela->Selecionando()) << Mensagens().toStdString();
    EXPECT_FALSE(janela->DBComboSituacao->isEnabled());
    TZGrade* g = janela->grdItens;
    janela->pcDetalhes->setCurrentIndex(3);
    janela->edCMC7->setText(QStringLiteral("<999>"));
    janela->btLocalizar->click();
    EXPECT_EQ(Mensagens(), "Aviso: Cheque não localizado nesta pesquisa!");
    EXPECT_TRUE(janela->edCMC7->text().isEmpty());
    Vai(5);
    dm->Marca(true);
    Muda(5, "VLRFIN", Currency(85).ParaVariant());
    Muda(5, "PAGAME", QDateTime(QDate(2026, 10, 20), QTime()));
    janela->btParcelas->click();
    EXPECT_EQ(g->TextoRodape(QStringLiteral("VLRCHE")), "90,00");
    EXPECT_EQ(g->TextoRodape(QStringLiteral("VLRFIN")), "85,00");
    // Drops the warning of the locator, so that the check after F12 sees just what the
    // confirmation says.
    mensagens.clear();
    Tecla(g, Qt::Key_F12);
    EXPECT_EQ(Mensagens(), "");
    EXPECT_TRUE(janela->Selecionando());
    EXPECT_EQ(Cheque(5, "FLGEST||'|'||VLRDIF||'|'||TO_CHAR(PAGAME,'DD/MM/YYYY')"), "B|5.00|20/10/2026");
}

// Coming back to the window looks the partner's name up again.
TEST_F(JanelaCheques, NomeDoParceiroAoVoltarAJanela)
{
    Cliente();
    EXPECT_EQ(janela->DBNOMCLI->text(), "TESTE");
    Executa(QStringLiteral("UPDATE ZV_CLI SET NOMCLI = 'TESTE NOVO' WHERE FILCLI = '001' AND CODCLI = '  1229'"));
    // The activation is sent by hand because an offscreen run has no window manager to switch
    // windows. The partner's code has not been touched, so the new name can come only from a fresh
    // lookup.
    QEvent ativa(QEvent::WindowActivate);
    QApplication::sendEvent(janela, &ativa);
    EXPECT_EQ(janela->DBNOMCLI->text(), "TESTE NOVO");
    // The fixture does not overwrite an existing customer, so the changed name would last into the
    // following tests.
    Executa(QStringLiteral("UPDATE ZV_CLI SET NOMCLI = 'TESTE' WHERE FILCLI = '001' AND CODCLI = '  1229'"));
}

// The Zoom: the buyer's names, the sale and the net value leave the instalment grid for a list
// of the current instalment (the demo's cheque that paid two instalments); off again, they
// come back.
TEST_F(JanelaCheques, ZoomDasParcelas)
{
    janela->pcSelecao->setCurrentIndex(2);
    janela->CheckBoxPar->click();
    Escolhe(janela->edParFil, janela->edParFil->findData(QStringLiteral("001")));
    DigitaESai(janela->ComboDlgPar, QStringLiteral("122"));
    Escolhe(janela->DBComboSituacao, janela->DBComboSituacao->findData(QStringLiteral("A")));
    Escolhe(janela->DBComboAcao, janela->DBComboAcao->findData(QStringLiteral("M")));
    Tecla(janela->DBComboAcao, Qt::Key_F4);
    ASSERT_FALSE(janela->Selecionando()) << Mensagens().toStdString();
    ASSERT_TRUE(Q()->Locate(QStringLiteral("SEQUEN"), QStringLiteral("    122001")));
    janela->btParcelas->click();
    TZQuery* parcelas = dm->DinDetalhe;
    ASSERT_EQ(parcelas->RecordCount(), 2);
    TZGrade* g = janela->grdDetalhe;
    const auto escondidas = [g] {
        QStringList r;
        // NUMNOT is here as a control: it must stay visible while the other four are hidden, so it
        // is missing from both expected results.
        for (const char* c : {"NUMNOT", "NOMCLI", "ULTNOM", "DATHOR", "VLRLIQ"})
            if (g->isColumnHidden(Celula(g, 0, QString::fromLatin1(c)).column()))
                r << QString::fromLatin1(c);
        return r.join(QLatin1Char(','));
    };
    const auto lista = [this] {
        QStringList r;
        for (int i = 0; i < janela->lbZoom->count(); ++i)
            r << janela->lbZoom->item(i)->text();
        return r.join(QStringLiteral(" | "));
    };
    janela->btZoom->click();
    EXPECT_EQ(escondidas(), "NOMCLI,ULTNOM,DATHOR,VLRLIQ");
    EXPECT_TRUE(janela->lbZoom->isVisibleTo(janela));
    const QString esperado = QString::fromUtf8(
        "Razão Social: RENATA | Nome Fantasia: ALVES | Venda: 20/11/2026 10:00:00 | Valor Líqüido: 600,0000");
    EXPECT_EQ(lista(), esperado);
    // Emptied by hand so that the text found after Next must have been written again. The two
    // instalments belong to the same sale, so the expected text is the same for both.
    janela->lbZoom->clear();
    parcelas->Next();
    EXPECT_EQ(parcelas->FieldByName("NUMPAR").AsInteger(), 2);
    EXPECT_EQ(lista(), esperado) << "moving in the instalments fills the list";
    janela->btZoom->click();
    EXPECT_EQ(escondidas(), "");
    EXPECT_FALSE(janela->lbZoom->isVisibleTo(janela));
}

// The search refuses with its texts; the long-search question; nothing found.
TEST_F(JanelaCheques, PesquisaRecusaEPergunta)
{
    janela->pcSelecao->setCurrentIndex(1);
    DigitaESai(janela->edNroBco, QStringLiteral("1A"));
    janela->ckPlaca->click();
    janela->btPesquisar->click();
    // Both faults arrive in a single message, one line each: the letter in the bank number and the
    // plate that was ticked but left empty.
    EXPECT_EQ(Mensagens(), "Aviso: Existem caracteres inválidos em banco ou agência\nO campo placa está vazio! \n");
    janela->ckPlaca->click();
    DigitaESai(janela->edNroBco, QStringLiteral("999"));
    mensagens.clear();
    // Bank 999 is well formed but too wide a criterion alone, so the window asks first. The answer
    // No ends it there; Yes runs the search, which finds nothing and leaves the window in its
    // criteria.
    respostas << idNo;
    janela->btPesquisar->click();
    EXPECT_EQ(Mensagens(), "Pesquisa pedido: Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?");
    mensagens.clear();
    respostas << idYes;
    janela->btPesquisar->click();
    EXPECT_EQ(Mensagens(), "Pesquisa pedido: Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"
                           " | Aviso: Nenhum cheque satisfaz a condição!");
    EXPECT_TRUE(janela->Selecionando());
}

// A supplier code typed into the grid's cell under the transfer: aligned, looked up and named;
// an unknown code is refused with its message and the cell keeps what it had; an empty one
// clears the supplier. The transfer then saves the aligned key.
TEST_F(JanelaCheques, FornecedorDigitadoNaGrade)
{
    Cliente();
    Escolhe(janela->DBComboSituacao, janela->DBComboSituacao->findData(QStringLiteral("A")));
    Escolhe(janela->DBComboAcao, janela->DBComboAcao->findData(QStringLiteral("T")));
    Tecla(janela->DBComboAcao, Qt::Key_F4);
    ASSERT_FALSE(janela->Selecionando()) << Mensagens().toStdString();
    TZGrade* g = janela->grdItens;
    Vai(1);
    // RecNo counts from 1 and the grid's rows from 0.
    const int linha = Q()->RecNo() - 1;
    // Clicking this cell marks the row, which is needed before its supplier can be edited.
    ClicaCelula(g, Celula(g, linha, QStringLiteral("VIRTUAL")));
    ASSERT_TRUE(dm->Marcada());
    const struct {
        // The cases run in order on the same row and build on each other: a refused code must
        // leave the supplier of the case before it. 1229 exists as a customer, which does not make
        // it a supplier. The last case sets the supplier again after the empty one cleared it,
        // because the transfer below needs it.
        const char* digitado;
        const char* esperado; // FILFOR|SEQFOR|FORNECEDOR after leaving the cell
        const char* mensagem;
    } casos[] = {
        {"13", "001|    13|DIEGO", ""},
        {"999999", "001|    13|DIEGO", "Aviso: Fornecedor 001/999999 não encontrado! Informe o código de um fornecedor cadastrado."},
        {"1229", "001|    13|DIEGO", "Aviso: Fornecedor 001/1229 não encontrado! Informe o código de um fornecedor cadastrado."},
        {"", "||", ""},
        {"  13 ", "001|    13|DIEGO", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        mensagens.clear();
        QWidget* editor = EditaCelula(g, linha, QStringLiteral("SEQFOR"));
        auto* caixa = qobject_cast<QLineEdit*>(editor);
        // The grid's editor may be the line edit itself or a widget that contains one; both are
        // accepted.
        if (!caixa && editor)
            caixa = editor->findChild<QLineEdit*>();
        ASSERT_NE(caixa, nullptr);
        caixa->setText(QString::fromLatin1(c.digitado));
        ConfirmaCelula(g, editor);
        // Ends an edit still pending on the row, so that the fields are read after the change was
        // posted.
        Q()->CheckBrowseMode();
        Vai(1);
        EXPECT_EQ(Q()->FieldByName("FILFOR").AsString() + QLatin1Char('|') + Q()->FieldByName("SEQFOR").AsString()
                      + QLatin1Char('|') + Q()->FieldByName("FORNECEDOR").AsString(),
                  QString::fromLatin1(c.esperado));
        EXPECT_EQ(Mensagens(), QString::fromUtf8(c.mensagem));
    }
    Muda(1, "TIPCCC", 1);
    EXPECT_EQ(Confirma(QLatin1Char('T')), "");
    EXPECT_EQ(Cheque(1, "FILFOR||'|'||SEQFOR"), "001|    13");
    EXPECT_EQ(Valor(QStringLiteral("SELECT FILCLI||'|'||CODCLI FROM ZV_CCC WHERE SEQCHR = '%1'").arg(Seq(1))), "001|    13");
}

// Deposit by file through the window: the two save dialogs (deposit, then Bradesco) and both
// files written; the pre-discount needs computing again after its percentage changes.
TEST_F(JanelaCheques, ArquivosEPreDescontoPelaJanela)
{
    Cliente();
    janela->rbVista->click();
    Escolhe(janela->DBComboAcao, janela->DBComboAcao->findData(QStringLiteral("G")));
    janela->pcSelecao->setCurrentIndex(1);
    janela->ck_ExpBradesco->click();
    DigitaESai(janela->ed_AgeFil, QStringLiteral("1234"));
    janela->btPesquisar->click();
    ASSERT_FALSE(janela->Selecionando()) << Mensagens().toStdString();
    janela->br_MarAcao->click();
    Vai(1);
    dm->TrocaPortador(QStringLiteral("Bradesco Cheques"));
    // Spreads the bearer of cheque 1 over the marked rows, without which the batch would be
    // refused.
    janela->ReplicaPortadorClick();
    // The order counts: the deposit dialog takes the first name and the Bradesco dialog the
    // second. The three cheques are those of ArquivosCheques, so the same golden files apply.
    nomes << pasta.filePath("dep.txt") << pasta.filePath("bra.txt");
    ASSERT_TRUE(janela->btOKClick()) << Mensagens().toStdString();
    EXPECT_EQ(Le(pasta.filePath("dep.txt")), Le(Dados("cheques_deposito.txt")));
    EXPECT_EQ(Le(pasta.filePath("bra.txt")), Le(Dados("cheques_bradesco.txt")));
    EXPECT_EQ(mensagens.count("Selecione o caminho para gravar o arquivo"), 2);

    mensagens.clear();
    janela->rbTodos->click();
    // A second click turns the Bradesco export off again. Cheques 1 to 3 have left situation A by
    // now, so the search that follows works on 6 and 7.
    janela->ck_ExpBradesco->click();
    Escolhe(janela->DBComboSituacao, janela->DBComboSituacao->findData(QStringLiteral("A")));
    Escolhe(janela->DBComboAcao, janela->DBComboAcao->findData(QStringLiteral("P")));
    janela->btPesquisar->click();
    ASSERT_FALSE(janela->Selecionando()) << Mensagens().toStdString();
    EXPECT_TRUE(janela->gbPreDesconto->isVisible());
    Marca({6, 7});
    Vai(6);
    dm->TrocaPortador(QString::fromUtf8("Fomento Pré-Desconto"));
    DigitaESai(janela->VLRDES, QStringLiteral("10"));
    janela->btCalcula->click();
    // 10% of 0,30 is 0,03, which leaves 0,27.
    EXPECT_EQ(janela->grdItens->TextoRodape(QStringLiteral("VLRFIN")), "0,27");
    // Changing the percentage makes the earlier calculation void, so confirming is refused until
    // it is done again. At 20% the cheque of 0,10 bears 0,02, the difference read back at the end.
    DigitaESai(janela->VLRDES, QStringLiteral("20"));
    EXPECT_FALSE(janela->btOKClick());
    EXPECT_EQ(Mensagens(), "Aviso: Primeiro calcule o pré-desconto!");
    janela->btCalcula->click();
    EXPECT_TRUE(janela->btOKClick()) << Mensagens().toStdString();
    EXPECT_EQ(Cheque(6, "FLGEST||VLRDIF"), "P0.02");
}

// ------------------------------------------------------------------ from the menu

namespace {
class ChequesNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

TEST_F(ChequesNoPrograma, AbrePeloMenu)
{
    // Collects the boxes the program shows; it must still be empty after the search, and its text
    // explains a window that did not open.
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmDepChe, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("A Receber > Vendas > Depósitos"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Lets the event loop run so that the window exists before it is looked up by name.
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmDepChe*>(principal->LocalizaFormulario(QStringLiteral("frmDepChe")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // The window must use the data module made at start-up rather than one of its own, since the
    // checks below read dmDepChe directly.
    EXPECT_EQ(j->Dm(), dmDepChe);
    EXPECT_EQ(j->windowTitle(), "Cheques Recebidos");
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    Escolhe(j->DBComboSituacao, j->DBComboSituacao->findData(QStringLiteral("T")));
    j->pcSelecao->setCurrentIndex(2);
    j->CheckBoxPar->click();
    Escolhe(j->edParFil, j->edParFil->findData(QStringLiteral("001")));
    DigitaESai(j->ComboDlgPar, QStringLiteral("122"));
    j->btPesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(dmDepChe->DinCheque->RecordCount(), 14) << "the demo's cheques, one of each situation and more";
    j->pcResultado->setCurrentIndex(1);
    EXPECT_EQ(dmDepChe->DinTotais->RecordCount(), 12);
    // Each cheque counts once in its situation's total, however many instalments it paid.
    QStringList somas, valores;
    for (dmDepChe->DinTotais->First(); !dmDepChe->DinTotais->Eof(); dmDepChe->DinTotais->Next()) {
        // Formatted with two decimals to match the text of the numeric sums from the server. The
        // situation's name goes into somas alone, which serves the failure message; the comparison
        // is made on the amounts, in order of situation.
        valores << dmDepChe->DinTotais->FieldByName("SOMA").AsCurrency().ParaTextoFixo(2);
        somas << dmDepChe->DinTotais->FieldByName("SITUACAO").AsString() + QLatin1Char('=') + valores.last();
    }
    // Sums the cheques table by itself, with no join to the instalments, so a cheque that paid two
    // of them counts once here. A total query that multiplied it would differ.
    const QString esperado = ConexaoPadrao()
                                 ->ExecSQLScalar(QStringLiteral(
                                     "SELECT STRING_AGG(S::TEXT, ' ' ORDER BY FLGEST) FROM (SELECT FLGEST, SUM(VLRCHE) AS S"
                                     "  FROM ZV_CHR WHERE FILCLI = '001' AND CODCLI = '   122' GROUP BY FLGEST) X"))
                                 .toString();
    EXPECT_EQ(valores.join(QLatin1Char(' ')), esperado) << somas.join(QStringLiteral(" | ")).toStdString();
}
