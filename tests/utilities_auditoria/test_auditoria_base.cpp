// "Auditoria de base de dados": every check on the real server (a fixture row that breaks it is
// listed, its sound twin is not; on the clean demo each check finds only the rows the demo holds
// on purpose), the marking
// of the transaction sequence, a check whose view is missing, the title processing failing
// before check 6, the summary's text, and the window driven as a person uses it, opened from
// the menu of the started program.
#include "ZVCGrade.h"
#include "ZVTestDb.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "zvdaudit.h"
#include "zvfaudit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// The literals hold accented text such as "Orçamento", so they are decoded explicitly as UTF-8. An
// SQL statement or expected text read in another encoding would not match what the server or the
// window gives back.
inline QString N(const char* t) { return QString::fromUtf8(t); }

// Common ground of the tests that talk to the database. It opens the session's permissions,
// answers message boxes in place of a person and undoes whatever transaction a test leaves open.
// The window tests build on it, so its SetUp runs before the window exists and its TearDown after
// the window is gone.
class AuditoriaBase : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // All 1000 positions of the permission string hold 'S', so no test depends on which
        // position a command looks at.
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        // Each box is answered with idOK at once, so nothing waits for a person, and its text is
        // kept for the test to compare. The handler captures this fixture, which is why TearDown
        // has to take it off before the object dies.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m.mensagem;
            return int(idOK);
        });
    }
    void TearDown() override
    {
        // A test may end with its transaction open, either on purpose or because an ASSERT left
        // the body early. Rolling back here keeps its rows out of the next test, whose counts and
        // keys are compared with the plain demo.
        if (Conexao()->InTransaction())
            Conexao()->Rollback();
        DefineRespostaMensagens(nullptr);
    }
    // Runs on the shared connection, so the statement belongs to the transaction the test has
    // open. With none open, as when the view is dropped or the function renamed, a rollback does
    // not take it back.
    static void Executa(const QString& sql) { Conexao()->ExecSQL(sql); }
    // Every row of the query, its fields joined by '|'.
    static QStringList Linhas(TZQuery* q)
    {
        // First() rewinds, so the result does not depend on where an earlier reader stopped, and
        // the loop leaves the query at its end. An empty field keeps its place, which is why
        // expected texts such as "001||925NN1|B|" have two bars together.
        QStringList r;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList campos;
            for (int i = 0; i < q->FieldCount(); ++i)
                campos << q->Fields(i).AsString();
            r << campos.join(QLatin1Char('|'));
        }
        return r;
    }
    // Texts of the boxes shown since the test began, in order. An empty list is how the tests
    // prove that a run went through without complaint, and the list is also printed when a check
    // fails to run.
    QStringList caixas;
};

// What each check finds on the clean demo: the key columns of every row, the rows the demo
// holds on purpose (a negative stock, a branch registered as a client, gaps in the note
// numbers...). A check not named here finds nothing. Checks 2 and 3 list most of the demo's
// catalogue (items with no retail price, no state rates) and are pinned by the table of cases.
struct TDemoChecagem {
    // Field positions, counted from 0, that are joined with '|' to form a row's key. Check 10 uses
    // 0, 1, 2 and 5, giving "10|20|002|923", and leaves out the fields between them.
    std::vector<int> colunas;
    // Being a set, it ignores the order of the rows and merges rows with equal keys. The
    // comparison therefore pins which keys appear and not how many rows carry each one.
    std::set<QString> chaves;
};

// Each entry reads as check number, key columns, expected keys. A change to the demo data that
// adds or removes such a row must be matched here. The last column of a key can be empty, as in
// "001|1|000|" of check 21, and the closing bar must then stay.
const std::map<int, TDemoChecagem> DemoChecagens = {
    {1, {{1}, {"ETQ-FEIJAO"}}},
    {4, {{2}, {"N1/902-90201"}}},
    {8, {{3}, {"0019011", "0019014"}}},
    {10, {{0, 1, 2, 5}, {"10|20|002|923"}}},
    // 919100: the bank-collection demo's sales of series 3 start above the series' lower notes;
    // 927000, 927001: the commissions demo's sales likewise in series 1.
    {14, {{0, 1, 2, 3}, {"001|1|000|901100", "001|1|001|8900", "001|1|001|8903", "001|1|001|983100", "001|1|001|983101",
                         "001|1|001|983102", "001|1|001|983103", "001|1|001|12000", "001|D1|001|8700", "001|M1|000|90004",
                         "001|N1|001|8920", "001|N1|001|8922", "001|N1|001|11400", "001|NC|001|90006", "001|NC|001|90013",
                         "001|S9|002|90003", "002|2|001|8901", "001|3|001|919100", "001|1|001|927000",
                         "001|1|001|927001"}}},
    {15, {{6}, {"000101", "000103", "000104", "000114"}}},
    {17, {{0, 3}, {"001|CUPOM 9114", "001|CT-0001", "001|NF 8924", "002|NOTA 77"}}},
    {21, {{0, 1, 2, 3}, {"001|1|000|1001", "001|1|000|1003", "001|1|000|", "001|N1|001|11402", "001|N1|001|11403"}}},
};

// Runs the checks in the order of the tree on a single data module, without fixtures. EXPECT is
// used for the outcome so that one failing check still lets the following ones report.
TEST_F(AuditoriaBase, DemoLimpaRodaTodasAsChecagens)
{
    TdmAuditoriaBase dm;
    for (const TNoAuditoria& no : NosAuditoria()) {
        // Nodes with a negative number are the group headings, which have no query.
        if (no.numero < 0)
            continue;
        EXPECT_EQ(dm.Executa(no.numero), TdmAuditoriaBase::TExecucao::Executado)
            << no.numero << ": " << dm.TextoErro(no.numero).join("\n").toStdString();
        // The query object stays with the data module after the run. The test reads it from there,
        // and the ASSERT below guards the dereferences that follow.
        TZQuery* q = dm.Consulta(no.numero);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->Name, QStringLiteral("Query%1").arg(no.numero));
        EXPECT_TRUE(q->Active());
        // These two still have to run and open without error. Only the comparison of their rows is
        // skipped.
        if (no.numero == 2 || no.numero == 3)
            continue;
        const auto demo = DemoChecagens.find(no.numero);
        std::set<QString> chaves;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList campos;
            // A check without an entry uses column 0 as its key. Its value does not matter: one
            // row is enough to put a key in the set, which then differs from the empty list
            // expected below.
            for (int c : demo == DemoChecagens.end() ? std::vector<int>{0} : demo->second.colunas)
                campos << q->Fields(c).AsString();
            chaves.insert(campos.join(QLatin1Char('|')));
        }
        // Both sides come out of a std::set, so both lists are in ascending order and can be
        // compared directly. Lists are used so that a failure can print the keys.
        EXPECT_EQ(QStringList(chaves.begin(), chaves.end()),
                  demo == DemoChecagens.end() ? QStringList()
                                              : QStringList(demo->second.chaves.begin(), demo->second.chaves.end()))
            << "check " << no.numero;
    }
    // A second run of a check answers what it holds.
    EXPECT_EQ(dm.Executa(1), TdmAuditoriaBase::TExecucao::JaExecutado);
    // This is the highest number run and not the latest one: check 1 was asked for just before,
    // and the last node of the tree is check 18.
    EXPECT_EQ(dm.MaiorExecutado(), 21);
}


// One check, a fixture that breaks it and its sound twin: every text of listados is found in a
// row of the check, no text of ausentes is. The rows live in a transaction rolled back after.
// Two grade items of the demo, as the sale items of the fixtures use them.
#define GRADE1 " FROM (SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM TV_IPR ORDER BY FILMAT, CODMAT, CODCOR, CODTAM LIMIT 1) G"
// Same order as GRADE1 but one row further, so the two give different items. The ORDER BY is what
// makes this hold, because LIMIT alone may return any row. Check 20 needs it: an item pointing to
// an origin of another product is listed, and one with the same product is not.
#define GRADE2 " FROM (SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM TV_IPR ORDER BY FILMAT, CODMAT, CODCOR, CODTAM OFFSET 1 LIMIT 1) G"
// Left open after the seventh column. Each use adds its own columns, the closing parenthesis and a
// SELECT, joined by the compiler as adjacent literals. That SELECT must yield branch, sequence and
// item number first and then G.*, whose four columns come in the order FILMAT, CODMAT, CODCOR,
// CODTAM.
#define ITEM "INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, "

struct TCasoChecagem {
    // The same number may appear in more than one case. Check 15 does: without a configured limit
    // a row in state 'A' is listed at 3 days late, and with DAT_CHRPRE = 5 the one at 3 days is
    // left out while the one at 6 is listed.
    int numero;
    // Statements run in this order inside one transaction, so a row that others refer to comes
    // first. They may also change ZV_CFG, which affects every other row the check reads, until the
    // rollback.
    std::vector<const char*> preparo;
    // Pieces of a row as Linhas joins it. The bars in them pin neighbouring fields: "|-7|ESTOQUE
    // AUDITORIA" asks for the quantity directly followed by the stock's name, and not just for
    // both somewhere.
    std::vector<const char*> listados;
    // Texts of the sound twins, each differing from the broken row in the one condition under
    // test. In check 19, sale 701 of 2 units has 3 linked to it and is listed. Sale 703 of 5 units
    // has 3 linked plus a line of 9 with SITMOV 'C', and stays out, so that line does not count.
    std::vector<const char*> ausentes;
};

// Fixture codes start mostly with 925 so that they cannot be mistaken for demo rows, which the
// checks still return beside them. Example, check 14: notes 1, 2, 3, 8, 9 and 10 give only 7, the
// number just before 8. Note 1 gives no 0, as it is the lowest, and the numbers before 9 and 10
// exist. Dates relative to agora() keep the age limits true on whatever day the test runs.
const TCasoChecagem CasosChecagens[] = {
    {1,
     {"INSERT INTO TD_MUL (CODTAB, DESMUL) VALUES (925, 'ESTOQUE AUDITORIA'), (926, 'ESTOQUE SEM FALTA')",
      "UPDATE ZV_SAL SET CODMUL = 925, QTDEST = -7 WHERE ctid = (SELECT S.ctid FROM ZV_SAL S JOIN TV_IPR I ON I.FILMAT = S.FILMAT"
      " AND I.CODMAT = S.CODMAT AND I.CODCOR = S.CODCOR AND I.CODTAM = S.CODTAM WHERE S.QTDEST >= 0 ORDER BY S.CODMAT LIMIT 1)",
      "UPDATE ZV_SAL SET CODMUL = 926, QTDEST = 0 WHERE ctid = (SELECT S.ctid FROM ZV_SAL S JOIN TV_IPR I ON I.FILMAT = S.FILMAT"
      " AND I.CODMAT = S.CODMAT AND I.CODCOR = S.CODCOR AND I.CODTAM = S.CODTAM WHERE S.QTDEST > 0 ORDER BY S.CODMAT DESC LIMIT 1)"},
     {"|-7|ESTOQUE AUDITORIA"},
     {"ESTOQUE SEM FALTA"}},
    {2,
     {"UPDATE ZV_PRE SET PRECOV = 0 WHERE FILMAT = '001' AND CODMAT = '  857'"},
     {"|RC857"},
     {"RC858"}},
    {3,
     {"INSERT INTO ZV_PRO (FILMAT, CODMAT, DESMAT, ESPMAT, REFBAS) VALUES ('001', '925001', 'AUD SEM ALIQUOTA', 'AZUL', 'R925'),"
      " ('001', '925002', 'AUD SEM ESPEC', '  ', 'R926'), ('001', '925003', 'AUD COM ALIQUOTA', NULL, 'R927')",
      "INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP) SELECT '001', '925003', 'RJ', REGESP FROM ZV_IUF LIMIT 1"},
     {"AUD SEM ALIQUOTA - AZUL|SP|001-925001|", "AUD SEM ALIQUOTA - AZUL|PR|001-925001|", "AUD SEM ESPEC|SP|",
      "AUD SEM ESPEC|PR|"},
     {"AUD COM ALIQUOTA", "AUD SEM ESPEC -"}},
    {4,
     {"INSERT INTO TD_NAT (CODTAB, NATURE) VALUES (925, 'NATUREZA AUDITORIA')",
      "INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT, DATHOR, CODNAT) VALUES"
      " ('001', '925000401', 'A9', '925', '   401', add_day(agora(), -10), 925),"
      " ('001', '925000402', 'A9', '925', '   402', add_day(agora(), -2), 925),"
      " ('001', '925000403', 'A9', '925', '   403', add_day(agora(), -10), 925),"
      " ('001', '925000404', 'A9', '925', '   404', add_day(agora(), -1), 925)",
      ITEM "LANEST, VEN_DATHOR, QTDMOV, FILORI) SELECT '001', '925000401', 1, G.*, 'R', add_day(agora(), -10), 41, '001'" GRADE1,
      ITEM "LANEST, VEN_DATHOR, QTDMOV, FILORI) SELECT '001', '925000402', 1, G.*, 'R', add_day(agora(), -2), 42, '001'" GRADE1,
      ITEM "LANEST, VEN_DATHOR, QTDMOV, FILORI) SELECT '001', '925000403', 1, G.*, 'R', add_day(agora(), -10), 43, '001'" GRADE1,
      ITEM "LANEST, QTDMOV, NUMORI, ITEORI) SELECT '001', '925000404', 1, G.*, 'B', 43, '925000403', 1" GRADE1,
      "INSERT INTO ZV_ORC (CODFIL, TIPPED, NUMPED, FILVEN, CODVEN, PED_EM, FLGEST, RESERV) VALUES"
      " ('001', 'O', '925401', '001', '  1', add_day(agora(), -10), 'A', 'T'),"
      " ('001', 'O', '925402', '001', '  1', add_day(agora(), -10), 'A', 'F')",
      "INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, FLGEST, QTDITE)"
      " SELECT '001', 'O', P.NUMPED, 1, G.*, 'A', 44 FROM (SELECT '925401' NUMPED UNION ALL SELECT '925402') P CROSS JOIN"
      " (SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM TV_IPR ORDER BY FILMAT, CODMAT, CODCOR, CODTAM LIMIT 1) G"},
     {"001|NATUREZA AUDITORIA|A9/925-401|", "001|Orçamento|925401|"},
     {"A9/925-402", "A9/925-403", "A9/925-404", "925402"}},
    {5,
     {"UPDATE ZV_CFG SET CLI_DATNAS = 'T', CLI_CODSEX = 'F'",
      "INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, FLGTIP, SIGNAT, DATNAS, CODSEX) VALUES"
      " ('925', '     1', 'AUD PESSOA SEM NASC', 'X', 0, 0, NULL, 0),"
      " ('925', '     2', 'AUD PESSOA COM NASC', 'Y', 0, 0, DATE '1980-01-01', 0),"
      " ('925', '     3', 'AUD PESSOA INATIVA', 'Z', 0, -1, NULL, 0)"},
     {"925-1|AUD PESSOA SEM NASC|X||Data de Nascimento"},
     {"AUD PESSOA COM NASC", "AUD PESSOA INATIVA", "|Sexo"}},
    {6,
     {"INSERT INTO ZV_TIT (CODFIL, SEQUEN, NOSNUM, FLGEST, CODERR, VLRORI) VALUES"
      " ('001', '925000001', '925NN1', 'I', 'X', 10), ('001', '925000002', '925NN2', 'A', NULL, 10)"},
     // The title processing before the check sets the error letter; with no text for it in the
     // domains, "Motivo" shows the letter.
     {"001||925NN1|B|"},
     {"925NN2"}},
    {7,
     {"INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, FLGTIP, SIGNAT, NUMDOC) VALUES ('925', '     3', 'AUD EMPRESA', 1, 0, '11111111000191')",
      "INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NUMDOC) VALUES ('925', '     3', '001', 1, '22222222000191'),"
      " ('925', '     3', '001', 2, '11111111000272')"},
     {"AUD EMPRESA||11111111000191|22222222000191|9253"},
     {"11111111000272"}},
    {8,
     {"INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, FLGTIP, SIGNAT, NUMDOC) VALUES"
      " ('925', '     4', 'AUD MATRIZ', 1, 0, '33333333000191'), ('925', '     5', 'AUD FILIAL', 1, 0, '33333333000272'),"
      " ('925', '     6', 'AUD UNICA', 1, 0, '44444444000191'), ('925', '     7', 'AUD PESSOA', 0, 0, '44444444000272')"},
     {"AUD MATRIZ||33333333000191|9254", "AUD FILIAL||33333333000272|9255"},
     {"AUD UNICA", "AUD PESSOA"}},
    {9,
     {"INSERT INTO ZV_LCF (CODFIL, SEQUEN, NUMECF, TRN_ID, CODSER, CUPFIS, TIPOPE, CODERR, FLGEST) VALUES"
      " ('001', '925001', '925', 925001, '--', ' 123', 'VENDA', 'E1', 'T'),"
      " ('001', '925002', '925', 925002, 'D1', '456', 'CANCELA', NULL, 'T'),"
      " ('001', '925003', '925', 925003, '--', '789', 'VENDA', NULL, 'P'),"
      " ('001', '925004', '925', 925004, 'D1', '321', NULL, 'E2', 'T')"},
     {"|123|925|VENDA,E1|925001", "|D1-456|925|CANCELA|925002", "|D1-321|925|,E2|925004"},
     {"925003"}},
    {10,
     {"INSERT INTO TR_ECF (CODFIL, NUMECF, DATOPE, DIAFEC, CUPINI, CUPFIM, CNT_RZ) VALUES"
      " ('001', '925', TIMESTAMP '2026-12-01 00:00:00', NULL, 925001, 925009, 123456),"
      " ('001', '925', TIMESTAMP '2026-12-02 00:00:00', 'T', 925011, 925019, 1),"
      " ('925', '925', TIMESTAMP '2026-12-01 00:00:00', NULL, 925021, 925029, 1)"},
     {"925001|925009|001|", "|123456|925"},
     {"925011", "925021"}},
    {11,
     {"INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, LIDPOS) VALUES ('001', '925', 1, 'F'), ('001', '925', 2, 'F'),"
      " ('001', '925', 5, 'F'), ('001', '926', 1, 'F'), ('001', '926', 2, 'F')"},
     {"001|925|3|4|5"},
     {"001|926|"}},
    {12,
     {"INSERT INTO TD_NAT (CODTAB, NATURE, LIMITE) VALUES (925, 'NATUREZA AUDITORIA', 3)",
      "INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT, DATHOR, CODNAT, VINCUL) VALUES"
      " ('001', '925000501', 'A9', '925', '   501', add_day(agora(), -5), 925, 'T'),"
      " ('001', '925000502', 'A9', '925', '   502', add_day(agora(), -5), 925, 'T'),"
      " ('001', '925000503', 'A9', '925', '   503', add_day(agora(), -2), 925, 'T'),"
      " ('001', '925000504', 'A9', '925', '   504', add_day(agora(), -5), 925, 'F')",
      ITEM "QTDMOV, QTDPEN) SELECT '001', V.SEQUEN, 1, G.*, 2, V.QTDPEN FROM (SELECT '925000501' SEQUEN, 1 QTDPEN UNION ALL"
      " SELECT '925000502', 0 UNION ALL SELECT '925000503', 1 UNION ALL SELECT '925000504', 1) V CROSS JOIN"
      " (SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM TV_IPR ORDER BY FILMAT, CODMAT, CODCOR, CODTAM LIMIT 1) G"},
     {"001|A9/925-   501|"},
     {"   502", "   503", "   504"}},
    {13,
     {"INSERT INTO TD_NAT (CODTAB, NATURE) VALUES (926, 'TRANSFERENCIA AUDITORIA')",
      "INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT, DATHOR, CODNAT, FLGEST, FILCLI, CODCLI) VALUES"
      " ('001', '925000601', 'A9', '925', '   601', add_day(agora(), -10), 926, 'A', '001', '    10'),"
      " ('001', '925000602', 'A9', '925', '   602', add_day(agora(), -10), 926, 'A', '001', '    10'),"
      " ('001', '925000603', 'A9', '925', '   603', add_day(agora(), -10), 926, 'C', '001', '    10'),"
      " ('001', '925000604', 'A9', '925', '   604', add_day(agora(), -3), 926, 'A', '001', '    10')",
      ITEM "QTDMOV) SELECT '001', V.SEQUEN, 1, G.*, 1 FROM (SELECT '925000601' SEQUEN UNION ALL SELECT '925000602' UNION ALL"
      " SELECT '925000603' UNION ALL SELECT '925000604') V CROSS JOIN"
      " (SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM TV_IPR ORDER BY FILMAT, CODMAT, CODCOR, CODTAM LIMIT 1) G",
      "INSERT INTO ZV_TRA (CODFIL, SEQUEN, FILIVE, SEQIVE, NUMIVE, FILICO) VALUES"
      " ('001', '925601', '001', '925000601', 1, NULL), ('001', '925602', '001', '925000602', 1, '002'),"
      " ('001', '925603', '001', '925000603', 1, NULL), ('001', '925604', '001', '925000604', 1, NULL)"},
     {"001|001|A9|925|   601|", "|3"},
     {"   602", "   603", "   604"}},
    {14,
     {"INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT) VALUES"
      " ('001', '925000001', 'A9', '925', '     1'), ('001', '925000002', 'A9', '925', '     2'),"
      " ('001', '925000003', 'A9', '925', '     3'), ('001', '925000004', 'A9', '925', '     8'),"
      " ('001', '925000005', 'A9', '925', '     9'), ('001', '925000006', 'A9', '925', '    10'),"
      " ('001', '925000007', 'A9', '925', '   X12'), ('001', '925000008', 'CC', '925', '    20')",
      // Numbers of 7 digits: the predecessor keeps all its digits.
      "INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT) VALUES"
      " ('001', '925000009', 'A8', '925', '1000000'), ('001', '925000010', 'A8', '925', '1000001'),"
      " ('001', '925000011', 'A8', '925', '1000005')"},
     {"001|A9|925|7", "001|A8|925|1000004"},
     {"001|A9|925|0", "001|A9|925|9", "001|CC|", "001|A8|925|1000000", "001|A8|925|999999"}},
    {15,
     {"INSERT INTO ZV_CHR (CODFIL, SEQUEN, FLGEST, DATVEN, NUMCHE, NUMDEP, VLRCHE) VALUES"
      " ('001', '925001', 'A', add_day(agora(), -3), '925001', 0, 1),"
      " ('001', '925002', 'A', add_day(agora(), -1), '925002', 0, 1),"
      " ('001', '925003', 'V', add_day(agora(), -8), '925003', 2, 1),"
      " ('001', '925004', 'V', add_day(agora(), -8), '925004', 1, 1)"},
     {"|925001|", "|925004|"},
     {"|925002|", "|925003|"}},
    {16,
     {"INSERT INTO TD_CAR (CODTAB, DESOUT) VALUES (925, 'CARTAO AUDITORIA')",
      "INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT) VALUES ('001', '925000101', 'A9', '925', '    50')",
      "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, CARTAO, FLGEST, DATVEN, VLRPAR) VALUES"
      " ('001', '925000101', 1, 0, '925', 'A', add_day(agora(), -5), 9251),"
      " ('001', '925000101', 2, 0, '925', 'A', add_day(agora(), 5), 9252),"
      " ('001', '925000101', 3, 0, '925', 'P', add_day(agora(), -5), 9253)"},
     {"CARTAO AUDITORIA|001|"},
     {"9252", "9253"}},
    {17,
     {"INSERT INTO ZV_CCC (FILCLI, CODCLI, TIPCCC, CODFIL, SEQUEN, STATUS, NUMDOC, COMPLE, PLACAS, VLRLAN) VALUES"
      " ('001', '    10', 1, '001', '925001', 'S', '925CC1', 'AUD', 'ABC1234', 1),"
      " ('001', '    10', 1, '001', '925002', 'A', '925CC2', 'AUD', NULL, 1),"
      " ('001', '    10', 1, '001', '925003', 'S', '925CC3', NULL, 'DEF5678', 1)"},
     {"|925CC1|", "AUD - Placas:ABC1234", "|925CC3|1| - Placas:DEF5678"},
     {"925CC2"}},
    {18,
     {"INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT, DATHOR, FLGEST, FILCLI, CODCLI) VALUES"
      " ('001', '925000201', 'A9', '925', '    60', TIMESTAMP '2026-12-01 10:00:00', 'A', '001', '    10'),"
      " ('001', '925000202', 'A9', '925', '    61', TIMESTAMP '2002-12-01 10:00:00', 'A', '001', '    10')",
      "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, FLGEST, DATVEN, VLRPAR) VALUES"
      " ('001', '925000201', 1, 0, 'X', TIMESTAMP '2026-12-10 00:00:00', 9261),"
      " ('001', '925000201', 2, 0, 'X', TIMESTAMP '2026-12-10 00:00:00', 9262),"
      " ('001', '925000201', 2, 1, 'A', TIMESTAMP '2026-12-10 00:00:00', 9263),"
      " ('001', '925000202', 1, 0, 'X', TIMESTAMP '2002-12-10 00:00:00', 9264)"},
     {"|9261|"},
     {"|9262|", "|9264|"}},
    {19,
     {"INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT, DATHOR, VINCUL, FILCLI, CODCLI) VALUES"
      " ('001', '925000701', 'A9', '925', '   701', add_day(agora(), -1), 'T', '001', '    10'),"
      " ('001', '925000702', 'A9', '925', '   702', add_day(agora(), -1), 'F', '001', '    10'),"
      " ('001', '925000703', 'A9', '925', '   703', add_day(agora(), -1), 'T', '001', '    10')",
      ITEM "QTDMOV, FILORI) SELECT '001', '925000701', 1, G.*, 2, '001'" GRADE1,
      ITEM "QTDMOV, FILORI) SELECT '001', '925000703', 1, G.*, 5, '001'" GRADE1,
      ITEM "QTDMOV, NUMORI, ITEORI) SELECT '001', '925000702', 1, G.*, -3, '925000701', 1" GRADE1,
      ITEM "QTDMOV, NUMORI, ITEORI) SELECT '001', '925000702', 2, G.*, -3, '925000703', 1" GRADE1,
      ITEM "QTDMOV, NUMORI, ITEORI, SITMOV) SELECT '001', '925000702', 3, G.*, -9, '925000703', 1, 'C'" GRADE1},
     {"001|A9/925-701|"},
     {"A9/925-703", "A9/925-702"}},
    {20,
     {"INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT, DATHOR) VALUES"
      " ('001', '925000801', 'A9', '925', '   801', add_day(agora(), -1)),"
      " ('001', '925000802', 'A9', '925', '   802', add_day(agora(), -2)),"
      " ('001', '925000803', 'A9', '925', '   803', add_day(agora(), -1)),"
      " ('001', '925000804', 'A9', '925', '   804', add_day(agora(), -2))",
      ITEM "QTDMOV, FILORI) SELECT '001', '925000802', 1, G.*, 2, '001'" GRADE1,
      ITEM "QTDMOV, NUMORI, ITEORI) SELECT '001', '925000801', 1, G.*, 1, '925000802', 1" GRADE2,
      ITEM "QTDMOV, FILORI) SELECT '001', '925000804', 1, G.*, 2, '001'" GRADE1,
      ITEM "QTDMOV, NUMORI, ITEORI) SELECT '001', '925000803', 1, G.*, 1, '925000804', 1" GRADE1},
     {"001|A9/925-801|A9/925-802|"},
     {"A9/925-803"}},
    {21,
     {"INSERT INTO TD_SER (CODSER, MODNOT) VALUES ('N9', '55')",
      "INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT, DATHOR, FLGEST, FLGNFE, FILUSU, CODUSU, FILCLI, CODCLI) VALUES"
      " ('001', '925000301', 'N9', '925', '   925', TIMESTAMP '2026-12-01 10:00:00', 'A', '0', '001', '  1', '001', '    10'),"
      " ('001', '925000302', 'N9', '925', '   926', TIMESTAMP '2026-12-01 10:00:00', 'A', '1', '001', '  1', '001', '    10'),"
      " ('001', '925000303', 'N9', '925', '   927', TIMESTAMP '2026-12-01 10:00:00', 'C', '1', '001', '  1', '001', '    10'),"
      " ('001', '925000304', 'N9', '925', '   928', TIMESTAMP '2026-12-01 10:00:00', 'C', '2', '001', '  1', '001', '    10'),"
      " ('001', '925000305', 'N9', '925', '   929', TIMESTAMP '2026-12-01 10:00:00', 'C', '8', '001', '  1', '001', '    10')",
      "INSERT INTO ZV_VEN (CODFIL, SEQUEN, CODSER, NUMECF, NUMNOT, DATHOR, FLGEST, FLGNFE, FILUSU, CODUSU, FILCLI, CODCLI, FILEST)"
      " VALUES ('001', '925000306', 'N9', '925', '   930', TIMESTAMP '2026-12-01 10:00:00', 'C', '1', '001', '  1', '001', '    10', '001')"},
     {"001|N9|925|925|", "001|N9|925|927|", "001|N9|925|928|", "001|N9|925|929|"},
     {"001|N9|925|926|", "001|N9|925|930|"}},
    // Check 15 again: the limits of the other states, and a configured limit over its default.
    {15,
     {"UPDATE ZV_CFG SET DAT_CHRPRE = 5",
      "INSERT INTO ZV_CHR (CODFIL, SEQUEN, FLGEST, DATVEN, NUMCHE, NUMDEP, VLRCHE) VALUES"
      " ('001', '925101', 'D', add_day(agora(), -5), '925101', 0, 1),"
      " ('001', '925102', 'D', add_day(agora(), -3), '925102', 0, 1),"
      " ('001', '925103', 'P', add_day(agora(), -8), '925103', 0, 1),"
      " ('001', '925104', 'P', add_day(agora(), -5), '925104', 0, 1),"
      " ('001', '925105', 'A', add_day(agora(), -6), '925105', 0, 1),"
      " ('001', '925106', 'A', add_day(agora(), -3), '925106', 0, 1)"},
     {"|925101|", "|925103|", "|925105|"},
     {"|925102|", "|925104|", "|925106|"}},
    // Check 5 again: persons only, the generic consumer and code 0 left out, and the address, CEP
    // and telephone lines.
    {5,
     {"UPDATE ZV_CFG SET CLI_DATNAS = 'T', CLI_CODSEX = 'F', CLI_ESTCIV = 'F', CLI_CATEG1 = 'F', CLI_CATEG2 = 'F',"
      " CLI_CATEG3 = 'F', CLI_DOCCON = 'F', CLI_NASCON = 'F', CLI_CONJUG = 'F', CLI_INSEST = 'F', CLI_ENDERE = 'T',"
      " CLI_CODCEP = 'T', CLI_NUMFON = 'T', USADOC = 'F', VC_FILCLI = '925', VC_CODCLI = '     9'",
      "INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, FLGTIP, SIGNAT, DATNAS, TELCON) VALUES"
      " ('925', '    11', 'AUD EMPRESA COMPLETA', 'X', 1, 0, NULL, '1'),"
      " ('925', '     9', 'AUD CONSUMIDOR', 'X', 0, 0, NULL, NULL),"
      " ('925', '     0', 'AUD CODIGO ZERO', 'X', 0, 0, NULL, NULL),"
      " ('925', '    12', 'AUD SEM ENDERECO', 'X', 1, 0, NULL, '1'),"
      " ('925', '    13', 'AUD ESTRANGEIRO', 'X', 1, 0, NULL, '1'),"
      " ('925', '    14', 'AUD SEM CEP', 'X', 1, 0, NULL, '1'),"
      " ('925', '    15', 'AUD SEM TELEFONE', 'X', 1, 0, NULL, NULL),"
      " ('925', '    16', 'AUD SO CELULAR', 'X', 1, 0, NULL, NULL)",
      "INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, ENDERE, FLGNAC, NOMCID, SIGEST, ESTRAN, CODCEP, CODLOG) VALUES"
      " ('925', '    11', '001', 1, 'R', 'F', 'C', 'SP', NULL, '01000', '000'),"
      " ('925', '    13', '001', 1, 'R', 'T', NULL, NULL, 'EXTERIOR', NULL, NULL),"
      " ('925', '    14', '001', 1, 'R', 'F', 'C', 'SP', NULL, NULL, '000'),"
      " ('925', '    15', '001', 1, 'R', 'F', 'C', 'SP', NULL, '01000', '000'),"
      " ('925', '    16', '001', 1, 'R', 'F', 'C', 'SP', NULL, '01000', '000')",
      "INSERT INTO ZV_SPC (FILCLI, CODCLI, NUMCEL) VALUES ('925', '    16', '9')"},
     {"925-12|AUD SEM ENDERECO|X||Endereço", "925-14|AUD SEM CEP|X||CEP", "925-15|AUD SEM TELEFONE|X||Telefone"},
     {"AUD EMPRESA COMPLETA", "AUD CONSUMIDOR", "AUD CODIGO ZERO", "AUD ESTRANGEIRO", "AUD SO CELULAR",
      "AUD SEM ENDERECO|X||CEP", "AUD SEM CEP|X||Endereço", "AUD SEM TELEFONE|X||Endereço"}},
};

// Each case goes through the same steps: open a transaction, insert the fixture, run the check,
// search the joined rows, roll back. A failed ASSERT ends the whole test and leaves the rollback
// to TearDown, while a failed EXPECT goes on to the next text or case.
TEST_F(AuditoriaBase, CadaChecagemListaSoOQueAQuebra)
{
    for (const TCasoChecagem& caso : CasosChecagens) {
        // Adds the check's number to every failure below, since all the cases share the same
        // lines.
        SCOPED_TRACE(caso.numero);
        Conexao()->StartTransaction();
        for (const char* sql : caso.preparo)
            ASSERT_NO_THROW(Executa(N(sql))) << sql;
        // A new module for every case. One that had already run the check would answer JaExecutado
        // and keep its old rows, and checks 5 and 15 come twice in the table.
        TdmAuditoriaBase dm;
        // The boxes are printed along with the error text because the title processing before
        // check 6 reports its failure in a box.
        ASSERT_EQ(dm.Executa(caso.numero), TdmAuditoriaBase::TExecucao::Executado)
            << dm.TextoErro(caso.numero).join("\n").toStdString() << caixas.join("|").toStdString();
        // A line break separates the rows, and no searched text contains one, so a match always
        // lies within a single row.
        const QString linhas = Linhas(dm.Consulta(caso.numero)).join(QLatin1Char('\n'));
        for (const char* t : caso.listados)
            EXPECT_TRUE(linhas.contains(N(t))) << t << "\n" << linhas.toStdString();
        // The search covers the demo's rows as well as the fixture's. A text put in ausentes must
        // therefore be one that no demo row can contain.
        for (const char* t : caso.ausentes)
            EXPECT_FALSE(linhas.contains(N(t))) << t << "\n" << linhas.toStdString();
        // Has to come before the next turn of the loop, which starts a transaction of its own on
        // the same connection and expects the plain demo again.
        Conexao()->Rollback();
    }
}


// Tests the marking step by itself and then the check that relies on the marks. The transaction
// stays open at the end, and TearDown rolls it back.
TEST_F(AuditoriaBase, FullRunMarcaSoAsTransacoesComSeguinte)
{
    Conexao()->StartTransaction();
    // In 927 the numbers are 1, 2, 3, 6 and 9. 1 and 2 have a successor and turn to 'T'; 3 and 6
    // have none and stay 'F'. 9 starts as 'T' without a 10 after it, which shows that an existing
    // mark is not taken back. 928 has a single row, which stays 'F'.
    Executa("INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, LIDPOS) VALUES ('001', '927', 1, 'F'), ('001', '927', 2, 'F'),"
            " ('001', '927', 3, 'F'), ('001', '927', 6, 'F'), ('001', '927', 9, 'T'), ('001', '928', 3, 'F')");
    TdmAuditoriaBase dm;
    dm.AtualizaSequenciaTransacoes();
    TZQuery q;
    q.SQL().Add("SELECT TRN_ID, NUMECF, LIDPOS FROM ZV_LID WHERE NUMECF IN ('927', '928') ORDER BY NUMECF, TRN_ID");
    q.Open();
    EXPECT_EQ(Linhas(&q), QStringList({"1|927|T", "2|927|T", "3|927|F", "6|927|F", "9|927|T", "3|928|F"}));
    // The gaps of check 11 follow from the marks: 4 to 5 before 6, 7 to 8 before 9.
    ASSERT_EQ(dm.Executa(11), TdmAuditoriaBase::TExecucao::Executado);
    // Check 11 covers every NUMECF in the table, so the rows of 927 are picked out before the
    // exact comparison.
    const QStringList gaps = Linhas(dm.Consulta(11)).filter("|927|");
    // Fields three and four are the first and last missing number. The fifth is 9 in both rows,
    // the highest TRN_ID of 927, and not the number that follows the gap: the first gap ends
    // before 6.
    EXPECT_EQ(gaps, QStringList({"001|927|4|5|9", "001|927|7|8|9"}));
}

// Builds the text from invented states, with no query run, so every wording can be checked in one
// summary: not run, with rows, without rows, error with text and error without text.
TEST_F(AuditoriaBase, ResumoTextoLinhaALinha)
{
    // The hour, minute and second are below 10 on purpose: the last line must show them padded, as
    // 09:05:07.
    const QDateTime quando(QDate(2026, 12, 18), QTime(9, 5, 7));
    // Stands in for the data module: the summary asks for a check's state by number. Every number
    // not treated here returns the default state, which must read "Não avaliado.".
    auto estado = [](int n) {
        TEstadoAuditoria e;
        if (n == 1) {
            e.situacao = TSituacaoAuditoria::ComOcorrencias;
            e.linhas = 3;
        } else if (n == 2) {
            e.situacao = TSituacaoAuditoria::SemOcorrencia;
        } else if (n == 11) {
            e.situacao = TSituacaoAuditoria::Erro;
            // The SQL is given on two lines because each is indented separately. Five blanks are
            // put before each one, so "  FROM TV_FID", which has two of its own, ends up with
            // seven.
            e.erro = TextoErroAuditoria("relation \"tv_fid\" does not exist", "SELECT *\n  FROM TV_FID");
        } else if (n == 6) {
            e.situacao = TSituacaoAuditoria::Erro;  // the title processing failed: no error text
        }
        return e;
    };
    // Items and errors follow the order of the tree and not the check numbers, so the error of
    // check 6 comes before that of check 11. Check 6 has no error text and leaves its heading with
    // nothing under it. The blank after the colon in the error headings is part of the text.
    const QStringList esperado = {
        "", "AUDITORIA DE BASE DE DADOS:", "--------------------------", "",
        "Produtos:", "   Em Trânsito Atrasados: Não avaliado.", "   Estoques Negativos: 3 Ocorrência(s).",
        "   Sem Preço Varejo: Não há ocorrência deste item.", "   Sem Alíquota Impostos: Não avaliado.",
        "   Reservas Antigas: Não avaliado.",
        "Clientes:", "   Cadastros Incompletos: Não avaliado.", "   Endereços com CNPJ divergente: Não avaliado.",
        "   Filiais cadastradas como clientes: Não avaliado.", "   Títulos Inconsistentes: Erro na avaliação.",
        "CheckOuts:", "   Dias Não Fechados: Não avaliado.", "   Transações Inválidas: Não avaliado.",
        "   Transações Inexistentes: Erro na avaliação.",
        "Notas Fiscais Emitidas:", "   A Vincular Antiga: Não avaliado.", "   Números Inexistentes: Não avaliado.",
        "   Inconsistências da NFe: Não avaliado.", "   Vinculadas Qtd. Inconsistentes: Não avaliado.",
        "   Vinculadas Prod. Divergentes: Não avaliado.",
        "A Receber:", "   Cartão de Crédito a Receber: Não avaliado.", "   Cheques Não Recebidos: Não avaliado.",
        "   Conta Corrente Suspensa: Não avaliado.", "   Parcelas ausentes: Não avaliado.",
        "", "ERROS NA BUSCA DOS DADOS:", "------------------------", "",
        "TÍTULOS INCONSISTENTES: ",
        "TRANSAÇÕES INEXISTENTES: ", "relation \"tv_fid\" does not exist", "     SELECT *", "       FROM TV_FID",
        "", "----------------------------------", "Auditado em 18/12/2026, as 09:05:07",
    };
    const TResumoAuditoria r = MontaResumoAuditoria(estado, quando);
    EXPECT_EQ(r.texto, esperado) << r.texto.join("\n").toStdString();
    // Five lines: the heading of check 6, the heading of check 11, the server's message and two
    // lines of SQL. The section's title, its underline and the blank lines around them are not
    // counted.
    EXPECT_EQ(r.erros.size(), 5);
    // Nothing run: every check "Não avaliado." and no error section.
    const QStringList vazio = MontaResumoAuditoria([](int) { return TEstadoAuditoria(); }, quando).texto;
    // One line for each of the 21 checks. The five group lines end in a bare colon and do not
    // match the filter.
    EXPECT_EQ(vazio.filter(": Não avaliado.").size(), 21);
    EXPECT_FALSE(vazio.contains("ERROS NA BUSCA DOS DADOS:"));
}

// A mouse event on a node of the tree, as a person's hand makes it.
void MouseNo(QTreeWidget* arvore, QTreeWidgetItem* item, QEvent::Type tipo)
{
    // An item view receives its mouse events through the viewport, and visualItemRect is given in
    // the viewport's coordinates. The item must be shown, in an expanded branch of a visible tree,
    // or there is no rectangle to aim at.
    QWidget* vp = arvore->viewport();
    const QPoint p = arvore->visualItemRect(item).center();
    // The first button is the one that caused the event, the second the buttons still held after
    // it. On a release nothing is held any more, hence NoButton.
    QMouseEvent e(tipo, QPointF(p), QPointF(vp->mapToGlobal(p)), Qt::LeftButton,
                  tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
    QApplication::processEvents();
}

void DuploCliqueNo(QTreeWidget* arvore, QTreeWidgetItem* item)
{
    // The sequence Qt delivers for a real double click: the second press arrives as
    // MouseButtonDblClick. The window therefore sees a complete single click first, and whatever a
    // click does happens before the double click is handled.
    for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease})
        MouseNo(arvore, item, tipo);
}

void TeclaEm(QWidget* alvo, int tecla)
{
    // sendEvent returns only when the handler has finished, so after F2 the whole run is over and
    // the test can look at its result directly. A key the target ignores is passed by Qt to its
    // parent widgets, which is how keys sent to the tree can reach the window.
    QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(alvo, &e);
    QApplication::processEvents();
}

// The window as a person uses it.
class JanelaAuditoria : public AuditoriaBase {
protected:
    void SetUp() override
    {
        // The base goes first so that the permissions and the box handler are in place before the
        // window is built. A box shown by the constructor would otherwise wait for a person.
        AuditoriaBase::SetUp();
        janela = new TFrmAuditoriaBase();
        janela->resize(1000, 700);
        // The window has to be shown and laid out before the mouse helpers can find an item's
        // rectangle.
        janela->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes before the base rolls back and removes the box handler. A test whose
        // window has already destroyed itself sets janela to null, which makes this delete do
        // nothing.
        delete janela;
        AuditoriaBase::TearDown();
    }
    // Goes from check number to node index to item. LocalizaNo answers -1 for an unknown number,
    // so this is meant for numbers that are in the tree.
    QTreeWidgetItem* Item(int numero) const { return janela->No(janela->LocalizaNo(numero)); }
    void Mouse(QTreeWidgetItem* item, QEvent::Type tipo) { MouseNo(janela->TreeView, item, tipo); }
    void Clique(int numero)
    {
        Mouse(Item(numero), QEvent::MouseButtonPress);
        Mouse(Item(numero), QEvent::MouseButtonRelease);
    }
    void DuploClique(int numero) { DuploCliqueNo(janela->TreeView, Item(numero)); }
    void Tecla(int tecla) { TeclaEm(janela->TreeView, tecla); }
    bool Figura(int numero, int figura) const
    {
        // QIcon has no comparison of its own, so both icons are drawn at 16 pixels and the images
        // compared. Two different numbers with the same drawing would count as equal.
        return Item(numero)->icon(0).pixmap(16).toImage() == FiguraForms(figura, 16).pixmap(16).toImage();
    }
    // Pages are told apart by object name, so the tests do not depend on their order in the stack.
    QString Pagina() const { return janela->PageControl->currentWidget()->objectName(); }
    // Owned by the fixture. Any test in which the window may be destroyed on its own must set this
    // to null, or TearDown would delete it twice.
    TFrmAuditoriaBase* janela = nullptr;
};

TEST_F(JanelaAuditoria, ArvoreNaOrdemComFigurasIniciais)
{
    QStringList arvore;
    // No(i) walks groups and checks in one sequence, in the order shown, and gives null after the
    // last, which ends the loop.
    for (int i = 0; QTreeWidgetItem* no = janela->No(i); ++i)
        arvore << no->data(0, Qt::UserRole).toString() + " " + no->text(0);
    // 5 groups and 21 checks. "CheckOuts" is at index 11 because Produtos and its 5 checks take 0
    // to 5 and Clientes and its 4 checks take 6 to 10.
    ASSERT_EQ(arvore.size(), 26);
    EXPECT_EQ(arvore.first(), "-1 Produtos");
    EXPECT_EQ(arvore[1], "13 Em Trânsito Atrasados");
    EXPECT_EQ(arvore[11], "-1 CheckOuts");
    EXPECT_EQ(arvore.last(), "18 Parcelas ausentes");
    // The groups must start open: the mouse tests click on the checks without expanding anything
    // first.
    EXPECT_TRUE(Item(13)->parent()->isExpanded());
    // Picture 2 marks a check not run yet. The later tests expect 12 for a check with rows, 50 for
    // one without rows and 9 for one that failed.
    EXPECT_TRUE(Figura(5, 2));
    EXPECT_EQ(Pagina(), "Instrucoes");
    EXPECT_EQ(janela->PanelTitulo->text(), "Instruções");
    EXPECT_EQ(janela->LocalizaNo(99), -1);
}

TEST_F(JanelaAuditoria, DuploCliqueRodaUmaVezECliqueMostraOGuardado)
{
    // A check not run yet: a click shows the instructions.
    Clique(17);
    EXPECT_EQ(Pagina(), "Instrucoes");
    DuploClique(17);
    EXPECT_EQ(Pagina(), "Resultado");
    EXPECT_EQ(janela->PanelTitulo->text(), "Conta Corrente Suspensa");
    // Only the beginning is compared because the seconds vary. It holds as long as the query takes
    // less than a minute.
    EXPECT_TRUE(janela->PanelTempo->text().startsWith("Tempo de Pesquisa: 00:00:")) << janela->PanelTempo->text().toStdString();
    EXPECT_TRUE(Figura(17, 12));
    EXPECT_TRUE(janela->PanelDica->isHidden());  // check 17 has no hint
    // Kept to compare after the data changes. It must be above zero, or the later comparison could
    // not tell stored rows from a new, empty query.
    const int linhas = janela->ShowGrid->DataSet()->RecordCount();
    ASSERT_GT(linhas, 0);
    EXPECT_EQ(janela->ShowGrid->model()->columnCount(), 6);
    EXPECT_EQ(janela->ShowGrid->model()->headerData(5, Qt::Horizontal).toString(), "Complemento");
    // The rows change in the database; the check is not queried again in this window.
    Conexao()->StartTransaction();
    // Check 17 lists rows with STATUS 'S', so a new query would now find none. The row count
    // staying the same proves that the second double click shows the stored result. TearDown
    // undoes the update.
    Executa("UPDATE ZV_CCC SET STATUS = 'A' WHERE STATUS = 'S'");
    DuploClique(17);
    EXPECT_EQ(janela->ShowGrid->DataSet()->RecordCount(), linhas);
    // Leaving for a check that has not run changes the page, so the click on 17 that follows has
    // to bring the stored result back and not merely leave it in place.
    Clique(13);
    EXPECT_EQ(Pagina(), "Instrucoes");
    Clique(17);
    EXPECT_EQ(Pagina(), "Resultado");
    // A check with a hint and no rows: the empty page, picture 50.
    DuploClique(9);
    EXPECT_EQ(Pagina(), "Vazio");
    EXPECT_EQ(janela->PanelVazio->text(), "Não há ocorrências deste item !");
    EXPECT_TRUE(Figura(9, 50));
    EXPECT_FALSE(janela->PanelDica->isHidden());
    EXPECT_TRUE(janela->Dica->text().startsWith("Procure as causas"));
    // A double click on a group runs nothing.
    DuploClique(-1);
    // Check 9 ran after 17, but the highest number stays 17, so neither it nor the double click on
    // the group has raised it.
    EXPECT_EQ(janela->Dm()->MaiorExecutado(), 17);
}

TEST_F(JanelaAuditoria, F2RodaORestoUmaVezEF4MostraOResumo)
{
    // F4 before any check has run: the summary must be available at once and not start a run
    // itself.
    Tecla(Qt::Key_F4);
    EXPECT_EQ(Pagina(), "Resumo");
    EXPECT_EQ(janela->Resumo->toPlainText().split('\n').filter(": Não avaliado.").size(), 21);
    DuploClique(17);
    // The address of the query is kept so that the comparisons after F2 can tell whether check 17
    // still holds the same object.
    TZQuery* q17 = janela->Dm()->Consulta(17);
    Tecla(Qt::Key_F2);
    EXPECT_FALSE(janela->BtnTodos->isEnabled());
    EXPECT_TRUE(janela->ProgressBar->isHidden());
    // After the run the window shows check 1, wherever the selection was when F2 was pressed.
    EXPECT_EQ(janela->PanelTitulo->text(), "Estoques Negativos");
    EXPECT_EQ(janela->Dm()->Consulta(17), q17) << "a check already run is skipped";
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join("|").toStdString();
    Tecla(Qt::Key_F4);
    const QStringList resumo = janela->Resumo->toPlainText().split('\n');
    EXPECT_TRUE(resumo.filter(": Não avaliado.").isEmpty());
    EXPECT_TRUE(resumo.contains(QString("   Conta Corrente Suspensa: %1 Ocorrência(s).").arg(janela->Dm()->Consulta(17)->RecordCount()))) << resumo.join("\n").toStdString();
    EXPECT_TRUE(resumo.contains("   Transações Inválidas: Não há ocorrência deste item."));
    EXPECT_FALSE(resumo.contains("ERROS NA BUSCA DOS DADOS:"));
    // The last line holds the current time, so only its form can be checked. It is left out of the
    // full comparison further down for the same reason.
    EXPECT_TRUE(QRegularExpression("^Auditado em \\d\\d/\\d\\d/\\d{4}, as \\d\\d:\\d\\d:\\d\\d$").match(resumo.last()).hasMatch());
    // The whole text line by line, from the rows each check holds.
    QStringList esperado = {"", "AUDITORIA DE BASE DE DADOS:", "--------------------------", ""};
    // Builds the expected text from the tree and from the row counts held by the data module. A
    // difference then means that the summary disagrees with the queries, and changes in the demo's
    // counts do not break the test.
    for (int i = 0; QTreeWidgetItem* no = janela->No(i); ++i) {
        const int numero = no->data(0, Qt::UserRole).toString().toInt();
        if (numero < 0) {
            esperado << no->text(0) + ":";
            continue;
        }
        const int linhas = janela->Dm()->Consulta(numero)->RecordCount();
        esperado << "   " + no->text(0) +
                        (linhas ? QString(": %1 Ocorrência(s).").arg(linhas) : QString(": Não há ocorrência deste item."));
    }
    esperado << "" << "----------------------------------";
    // All but the last line, which carries the time.
    EXPECT_EQ(resumo.mid(0, resumo.size() - 1), esperado) << resumo.join("\n").toStdString();
    // F2 now does nothing: nothing runs twice.
    Tecla(Qt::Key_F2);
    EXPECT_EQ(janela->Dm()->Consulta(17), q17);
    Tecla(Qt::Key_F3);
    EXPECT_EQ(Pagina(), "Instrucoes");
}

TEST_F(JanelaAuditoria, TeclasDuranteARodadaNaoFazemNada)
{
    // F2, Esc and a double click waiting in the queue when the run starts: it repaints between
    // the checks, but none of them starts a second run, runs a check out of turn or closes it.
    QList<int> progresso;
    // Records each value of the progress bar, which is the test's view into the run while F2 is
    // still being handled.
    QObject::connect(janela->ProgressBar, &QProgressBar::valueChanged, [&](int v) { progresso << v; });
    // Posted, not sent: the keys stay in the queue until the run lets Qt process events, and so
    // arrive in the middle of it. Qt takes ownership of a posted event, which is why it is created
    // with new.
    QApplication::postEvent(janela->TreeView, new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
    QApplication::postEvent(janela->TreeView, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // Becomes null by itself if the window is destroyed, so the test can ask about it without
    // touching freed memory.
    QPointer<TFrmAuditoriaBase> viva(janela);
    Tecla(Qt::Key_F2);
    // processEvents does not carry out a deleteLater made at this level. Asking for the deferred
    // deletes explicitly makes a closed window really disappear, so the test below cannot miss it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!viva)
        janela = nullptr;
    ASSERT_TRUE(viva) << "Esc closed the window during the run";
    EXPECT_TRUE(janela->isVisible());
    // A run moves the bar forward only. A second one started inside it would begin again from a
    // low value, giving something like 0, 1, 2, 0, 1, which is not sorted.
    EXPECT_TRUE(std::is_sorted(progresso.begin(), progresso.end())) << "a second run started inside the first";
    EXPECT_FALSE(janela->BtnTodos->isEnabled());
    EXPECT_EQ(janela->PanelTitulo->text(), "Estoques Negativos");
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join("|").toStdString();
    // Once the run is over the keys work again.
    Tecla(Qt::Key_F4);
    EXPECT_EQ(Pagina(), "Resumo");
}

TEST_F(JanelaAuditoria, FecharDuranteARodadaEsperaOFim)
{
    // In its sub-window, as the program shows it: a close the program asks while the checks run
    // (the main window closing its windows, say) waits for the run to end, so the queries the
    // run uses are not freed under it.
    QMdiArea area;
    // From here on the sub-window is the window's parent and destroys it along with itself. That
    // is why the test ends by setting janela to null.
    QPointer<QMdiSubWindow> sub(area.addSubWindow(janela));
    area.resize(1000, 700);
    area.show();
    sub->show();
    QApplication::processEvents();
    QList<int> progresso;
    QPointer<TFrmAuditoriaBase> viva(janela);
    bool abertaDepoisDoPedido = false;
    // Uses the bar as a clock for the run: the close is asked at value 5, and at value 6, one step
    // later, the window and its sub-window must both still exist and be visible.
    QObject::connect(janela->ProgressBar, &QProgressBar::valueChanged, [&](int v) {
        progresso << v;
        if (v == 5 && sub)
            sub->close();
        if (v == 6)
            abertaDepoisDoPedido = viva && viva->isVisible() && sub && sub->isVisible();
    });
    Tecla(Qt::Key_F2);
    ASSERT_FALSE(progresso.isEmpty());
    // The bar counts nodes from 0, groups included, so the last of 26 is 25. Reaching it shows
    // that the close request did not cut the run short.
    EXPECT_EQ(progresso.last(), 25) << "the run went through every node";
    EXPECT_TRUE(abertaDepoisDoPedido) << "the close waited for the run";
    EXPECT_TRUE(!sub || !sub->isVisible()) << "closed once the run was over";
    // The close may leave the deletion to deleteLater, so it is carried out here before the test
    // asks whether the window is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viva);
    janela = nullptr;
}

// A check whose view is missing fails alone (a suite of its own: the view is dropped for good).
class AuditoriaSemVisao : public JanelaAuditoria {};

TEST_F(AuditoriaSemVisao, ChecagemComErroMostraPaginaErroEResumo)
{
    // Run outside a transaction, so it takes effect at once and TearDown's rollback does not bring
    // the view back.
    Executa("DROP VIEW TV_FID");
    Tecla(Qt::Key_F2);
    EXPECT_TRUE(Figura(11, 9));
    // Check 17 comes after check 11 in the tree, so its picture shows that the run went on past
    // the failure.
    EXPECT_TRUE(Figura(17, 12));
    Clique(11);
    EXPECT_EQ(Pagina(), "Erro");
    const QStringList erro = janela->MemoErro->toPlainText().split('\n');
    // The lines below are read by index, which needs the list to be long enough.
    ASSERT_GE(erro.size(), 4);
    EXPECT_EQ(erro[0], "");
    EXPECT_EQ(erro[1], "Falha na busca das informações:");
    // The message comes from the server, so only the view's name is looked for, in either case.
    // The SQL line compared next is the check's own text with its indentation.
    EXPECT_TRUE(erro[2].contains("tv_fid", Qt::CaseInsensitive));
    EXPECT_TRUE(erro.contains("       FROM TV_FID")) << erro.join("\n").toStdString();
    Tecla(Qt::Key_F4);
    const QStringList resumo = janela->Resumo->toPlainText().split('\n');
    EXPECT_TRUE(resumo.contains("   Transações Inexistentes: Erro na avaliação."));
    EXPECT_TRUE(resumo.contains(QString("   Conta Corrente Suspensa: %1 Ocorrência(s).").arg(janela->Dm()->Consulta(17)->RecordCount())));
    const int secao = resumo.indexOf("ERROS NA BUSCA DOS DADOS:");
    ASSERT_GT(secao, 0);
    // Offset 1 is the underline of the title, 2 the blank line and 3 the first heading. The
    // message follows directly after the heading.
    EXPECT_EQ(resumo[secao + 2], "");
    EXPECT_EQ(resumo[secao + 3], "TRANSAÇÕES INEXISTENTES: ");
    EXPECT_TRUE(resumo[secao + 4].contains("tv_fid", Qt::CaseInsensitive));
    EXPECT_TRUE(resumo.mid(secao).contains("       FROM TV_FID"));
    // Showing the summary also replaces the text of the error memo. Before, its first line was
    // empty and it held one check's error; now it starts with the heading used in the summary's
    // error section.
    EXPECT_EQ(janela->MemoErro->toPlainText().split('\n').first(), "TRANSAÇÕES INEXISTENTES: ");
}

// The title processing failing before check 6 ends the full run (a suite of its own).
class AuditoriaProcessamentoTitulos : public JanelaAuditoria {};

TEST_F(AuditoriaProcessamentoTitulos, FalhaEncerraARodadaECheckContaComoFalha)
{
    // Renaming makes the call fail as if the function did not exist, and its body is kept so that
    // it can be put back at the end.
    Executa("ALTER FUNCTION PROCESSATITULOS() RENAME TO PROCESSATITULOS_FORA");
    Tecla(Qt::Key_F2);
    // Exactly one box for the whole run: the failure is reported once and the run stops there.
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas.first().startsWith("Erro ao processar títulos!")) << caixas.first().toStdString();
    EXPECT_TRUE(Figura(6, 9));
    EXPECT_TRUE(janela->ProgressBar->isHidden());
    // Consulta gives null for a check that has not run. Check 10 comes right after check 6 in the
    // tree, so it is the first one the stopped run left out.
    EXPECT_EQ(janela->Dm()->Consulta(10), nullptr) << "the checks after check 6 did not run";
    EXPECT_EQ(Pagina(), "Instrucoes");
    Tecla(Qt::Key_F4);
    QStringList resumo = janela->Resumo->toPlainText().split('\n');
    EXPECT_TRUE(resumo.contains("   Títulos Inconsistentes: Erro na avaliação."));
    EXPECT_TRUE(resumo.contains("   Dias Não Fechados: Não avaliado."));
    // The check's own query never ran, so the heading appears in the error section without any SQL
    // of check 6 being required under it.
    EXPECT_TRUE(resumo.contains("TÍTULOS INCONSISTENTES: "));
    // The run did not reach its end: "&Todos" runs the rest, and check 6 stays failed without
    // its processing being tried again.
    ASSERT_TRUE(janela->BtnTodos->isEnabled());
    // The function is still missing here. If the second run tried the processing again, it would
    // fail again and show a second box, and the count below would be 2.
    Tecla(Qt::Key_F2);
    EXPECT_EQ(caixas.size(), 1) << caixas.join("|").toStdString();
    EXPECT_NE(janela->Dm()->Consulta(10), nullptr);
    EXPECT_FALSE(janela->BtnTodos->isEnabled());
    EXPECT_EQ(janela->PanelTitulo->text(), "Estoques Negativos");
    Tecla(Qt::Key_F4);
    resumo = janela->Resumo->toPlainText().split('\n');
    // Check 6 counts as evaluated although it failed, so after the second run no line may read
    // "Não avaliado.".
    EXPECT_TRUE(resumo.filter(": Não avaliado.").isEmpty()) << resumo.join("\n").toStdString();
    EXPECT_TRUE(resumo.contains("   Títulos Inconsistentes: Erro na avaliação."));
    // The rename was not made in a transaction, so nothing else would restore the name for the
    // tests that use this database afterwards.
    Executa("ALTER FUNCTION PROCESSATITULOS_FORA() RENAME TO PROCESSATITULOS");
}

// Does not use the fixtures above: here the program itself builds the main window, and the audit
// window is reached through it.
class AuditoriaNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(AuditoriaNoPrograma, AbrePeloMenu)
{
    // Passed to IniciaPrograma and read at the end, when it must be empty. It plays the part that
    // the fixture's own list has in the tests above.
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    QAction* item = principal->ItemMenu(QStringLiteral("Utilitários > Auditoria"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Gives the program time to open the window before it is looked up by name.
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TFrmAuditoriaBase*>(principal->LocalizaFormulario(QStringLiteral("frmAuditoriaBase")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // The form's parent must be an MDI sub-window, which shows that the program opened it inside
    // its main window and not as a separate one.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    auto pagina = [j] { return j->PageControl->currentWidget()->objectName(); };
    // Driven inside its sub-window: a double click runs one check, the keys reach the window from
    // the focused tree.
    j->TreeView->setFocus();
    DuploCliqueNo(j->TreeView, j->No(j->LocalizaNo(17)));
    EXPECT_EQ(pagina(), "Resultado") << j->MemoErro->toPlainText().toStdString();
    EXPECT_EQ(j->PanelTitulo->text(), "Conta Corrente Suspensa");
    TeclaEm(j->TreeView, Qt::Key_F2);
    EXPECT_FALSE(j->BtnTodos->isEnabled());
    // Check 17 was run alone before. Only the full run can raise the highest number to 21.
    EXPECT_EQ(j->Dm()->MaiorExecutado(), 21);
    EXPECT_EQ(j->PanelTitulo->text(), "Estoques Negativos");
    TeclaEm(j->TreeView, Qt::Key_F4);
    EXPECT_EQ(pagina(), "Resumo");
    EXPECT_TRUE(j->Resumo->toPlainText().split('\n').filter(": Não avaliado.").isEmpty());
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    // Esc closes it.
    QPointer<TFrmAuditoriaBase> viva(j);
    TeclaEm(j->TreeView, Qt::Key_Escape);
    ZVPrograma::Espera(50);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing may destroy the window or only hide it, and both are accepted. The lookup below adds
    // that the main window no longer finds it.
    EXPECT_TRUE(!viva || !viva->isVisible());
    EXPECT_EQ(principal->LocalizaFormulario(QStringLiteral("frmAuditoriaBase")), nullptr);
}

}  // namespace
