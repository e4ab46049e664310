/*
 * Loads a known set of rows into the test database and gives each test a logged-in session whose
 * message boxes are answered by code. Setup runs the SQL script first, then resets the session,
 * fills in branch, user and rights, and installs a handler that records each message and picks a
 * reply. Tests queue replies in one list before acting and read the shown texts from the other
 * afterwards. Teardown rolls back an open transaction and removes the handler, which points into
 * the fixture object. Two small query helpers let tests check stored values as text.
 */
#pragma once
// Rows of the title receipt, the ledger and the simulation tests, re-made before every test:
//   titles of customer 001/905901 ("ANA TESTE"): 9059001 (branch 001, reais, interest 1% a
//   day) ' 1' 100.00 due ten days ago and ' 2' 50.00 due in ten days; 9059002 (branch 002,
//   the same company) ' 1' 70.00; 9059003 (branch 003, another company, euros without a
//   rate) ' 1' 80.00; 9059004 (no currency: the base one) ' 1' 60.00 received yesterday;
//   9059005 (returned, 'D') ' 1' received; 9059006 ' 1' already reversed.
//   ledger of 905901: 2026-10-05 debit 300 (balance 300), 2026-11-10 receipt 290 with a
//   discount of 10 (0), 2026-11-15 debit 40 with a discount of 2 of a cancelled instalment
//   (38), 2026-11-20 debit 120 (158); customers 905905 and 905906 have no rows (the ledger
//   trigger cases); customer 905902 billed through 905903 ('G'): unbilled current-account
//   entries of 50.00 (2026-10-20), 30.00 (2026-11-25), 7.00 (2026-12-01 at midnight) and
//   999.00 (2026-12-05).
//   sales of 905904 (plan with 1% a day): ' 1' 100 overdue five days, ' 2' 200 due in ten
//   days, ' 3' 300 due in thirty, ' 4' paid by card (never listed).
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QStringList>

namespace ZVTitulosRazao {

// Instalment rows go before their titles and sales, and the ledger rows go after the sales
// instalments, so entries posted by those deletes are cleared too. The patterns also catch sale
// 99059005, which a ledger test makes itself. Customers are inserted with DO NOTHING, so one
// already there keeps its stored values. Titles and simulated sales are dated from CURRENT_DATE,
// keeping "overdue ten days" true on each run, while the ledger has fixed dates. Its balances must
// chain by VLRLAN plus DESACR: 300 - 290 - 10 = 0, then 40 - 2 = 38, then 38 + 120 = 158.
inline const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_min_messages = warning;
DELETE FROM ZV_PTR WHERE SEQUEN LIKE '   90590%';
DELETE FROM ZV_TRC WHERE SEQUEN LIKE '   90590%';
DELETE FROM ZV_CCC WHERE CODCLI IN ('905902', '905903');
DELETE FROM ZV_LIM WHERE CODCLI IN ('905902', '905903');
DELETE FROM ZV_REC WHERE SEQUEN LIKE '  990590%';
DELETE FROM ZV_VEN WHERE SEQUEN LIKE '  990590%';
DELETE FROM ZV_RZR WHERE CODCLI IN ('905901', '905902', '905903', '905904', '905905', '905906');
UPDATE TD_FIL SET BAIFIL = '1', BAIOUT = '2' WHERE CODFIL = '001';
INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) SELECT 1, CURRENT_DATE - 400, 1
 WHERE NOT EXISTS (SELECT 1 FROM ZV_CAM WHERE CODMOE = 1 AND DATREF = CURRENT_DATE - 400);
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, FLGTIP, GLOBAL, FILVIN, CODVIN, SIGNAT) VALUES
    ('001', '905901', 'ANA', 'TESTE', 0, 'I', NULL, NULL, 0),
    ('001', '905902', 'LOJA VINCULADA LTDA', 'VINCULADA', 1, 'G', '001', '905903', 0),
    ('001', '905903', 'MATRIZ FATURADA S/A', 'FATURADA', 1, 'I', NULL, NULL, 0),
    ('001', '905904', 'BRUNO', 'SIMULADO', 0, 'I', NULL, NULL, 0),
    ('001', '905905', 'CAIO', 'LANCADO', 0, 'I', NULL, NULL, 0),
    ('001', '905906', 'DORA', 'NOVA', 0, 'I', NULL, NULL, 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_TRC (CODFIL, SEQUEN, FILPAR, CODPAR, CODSER, SUBSER, NUMNOT, DATOPE, VLRLIQ, CODMOE,
                    VLTXJU, INCOJU, INTPJU, VLTXMU, INTPMU, FILPAG, SEQPAG, FLGEST) VALUES
    ('001', '   9059001', '001', '905901', 'TT', '  1', '   905901', CURRENT_DATE - 30, 150, 1, 1, 'D', 'S', 0, '%', '001', 9051, 'A'),
    ('002', '   9059002', '001', '905901', 'TT', '  1', '   905902', CURRENT_DATE - 30, 70, 1, 0, '0', 'S', 0, '%', '001', 9051, 'A'),
    ('003', '   9059003', '001', '905901', 'TT', '  1', '   905903', CURRENT_DATE - 30, 80, 3, 0, '0', 'S', 0, '%', '001', 9051, 'A'),
    ('001', '   9059004', '001', '905901', 'TT', '  1', '   905904', CURRENT_DATE - 30, 60, NULL, 0, '0', 'S', 0, '%', '001', 9051, 'A'),
    ('001', '   9059005', '001', '905901', 'TT', '  1', '   905905', CURRENT_DATE - 30, 60, 1, 0, '0', 'S', 0, '%', '001', 9051, 'D'),
    ('001', '   9059006', '001', '905901', 'TT', '  1', '   905906', CURRENT_DATE - 30, 60, 1, 0, '0', 'S', 0, '%', '001', 9051, 'A');
INSERT INTO ZV_PTR (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, DATPGT, VLRPGT, SIGNAT) VALUES
    ('001', '   9059001', ' 1', ' 0', CURRENT_DATE - 10, 100, 'A', NULL, NULL, 2),
    ('001', '   9059001', ' 2', ' 0', CURRENT_DATE + 10, 50, 'A', NULL, NULL, 2),
    ('002', '   9059002', ' 1', ' 0', CURRENT_DATE + 5, 70, 'A', NULL, NULL, 2),
    ('003', '   9059003', ' 1', ' 0', CURRENT_DATE + 5, 80, 'A', NULL, NULL, 2),
    ('001', '   9059004', ' 1', ' 0', CURRENT_DATE - 5, 60, 'P', CURRENT_DATE - 1, 60, 4),
    ('001', '   9059005', ' 1', ' 0', CURRENT_DATE - 5, 60, 'P', CURRENT_DATE - 1, 60, 4),
    ('001', '   9059006', ' 1', ' 0', CURRENT_DATE - 5, 60, 'X', CURRENT_DATE - 1, 60, 4);
INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, DATHOR, FILCLI, CODCLI, VLRLIQ, FLGEST, FILPGT, CODPGT, SIGNAT) VALUES
    ('001', '  99059001', '000', 'VD', '   959001', 0, TIMESTAMP '2026-01-01 10:00:00', '001', '905901', 40, 'C', '001', '905', 0),
    ('001', '  99059002', '001', 'VD', '   959002', 2, CURRENT_DATE - 100, '001', '905904', 600, 'A', '001', '905', 0);
INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, ACRDIA, SIGNAT) VALUES ('001', '905', 'PLANO SIMULADO', 'SIMUL', 1, 0)
ON CONFLICT (FILPGT, CODPGT) DO UPDATE SET ACRDIA = 1, APEPGT = 'SIMUL';
INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, CARTAO, CODMOE) VALUES
    ('001', '  99059001', ' 1', ' 0', TIMESTAMP '2026-11-30', 40, 'C', NULL, 0),
    ('001', '  99059002', ' 1', ' 0', CURRENT_DATE - 5, 100, 'A', NULL, 0),
    ('001', '  99059002', ' 2', ' 0', CURRENT_DATE + 10, 200, 'A', NULL, 0),
    ('001', '  99059002', ' 3', ' 0', CURRENT_DATE + 30, 300, 'A', NULL, 0),
    ('001', '  99059002', ' 4', ' 0', CURRENT_DATE + 30, 400, 'A', 'VISA', 0);
INSERT INTO ZV_RZR (FILCLI, CODCLI, SEQUEN, CODFIL, DATINC, CODSER, NUMNOT, DATVEN, DATPGT, VLRLAN, DESACR, VLRSAL,
                    FILREC, SEQREC, NUMREC, SUBREC)
SELECT '001', '905901', LPAD(NEXTVAL('SQRZR')::TEXT, 10, ' '), '001', d.DATINC, 'VD', d.NUMNOT, NULL, NULL,
       d.VLRLAN, d.DESACR, d.VLRSAL, '001', d.SEQREC, ' 1', ' 0'
  FROM (VALUES (1, TIMESTAMP '2026-10-05 09:00:00', '   959000', 300.00, 0.00, 300.00, '  99059000'),
               (2, TIMESTAMP '2026-11-10 11:00:00', '   959000', -290.00, -10.00, 0.00, '  99059000'),
               (3, TIMESTAMP '2026-11-15 08:00:00', '   959001', 40.00, -2.00, 38.00, '  99059001'),
               (4, TIMESTAMP '2026-11-20 15:00:00', '   959003', 120.00, 0.00, 158.00, '  99059003'))
       AS d(ORDEM, DATINC, NUMNOT, VLRLAN, DESACR, VLRSAL, SEQREC)
 ORDER BY d.ORDEM;
INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC) VALUES ('001', '905902', 1);
INSERT INTO ZV_CCC (FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, NUMDOC) VALUES
    ('001', '905902', 1, -50, TIMESTAMP '2026-10-20 10:00:00', 'A', 'CF905001'),
    ('001', '905902', 1, -30, TIMESTAMP '2026-11-25 10:00:00', 'A', 'CF905002'),
    ('001', '905902', 1, -999, TIMESTAMP '2026-12-05 10:00:00', 'A', 'CF905003'),
    ('001', '905902', 1, -7, TIMESTAMP '2026-12-01 00:00:00', 'A', 'CF905004');
)SQL";

// Base for the ledger and simulation fixtures. A derived fixture that overrides SetUp must call
// this one first and its TearDown last, since windows need the rows, the session and the message
// handler.
class TesteTitulosRazao : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        // The script writes ledger rows directly, which the ledger test expects the role
        // zelvar_basico to be refused, so it runs as superuser.
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
        // Reset comes before the assignments below, so that the values set here are the ones the
        // test sees.
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("    99");
        ApelidoUsuario = QStringLiteral("ZELVAR");
        // The same 'S' in each of the 1000 positions means a test on this fixture need not know
        // which right numbers its window asks for.
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        mensagens.clear();
        respostas.clear();
        // The text is recorded before the reply is chosen, so questions land in the list as well
        // as notices. Title and message are joined, giving for instance "Aviso: Informe os dados
        // do cliente", which tests compare whole.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + QStringLiteral(": ") + m.mensagem;
            // Types below 3 are answered with OK and leave the queue untouched, so a notice
            // between two questions does not shift the replies.
            if (m.tipo < 3)
                return int(idOK);
            // Other types take the oldest queued reply. With none queued the answer is No, so a
            // question the test did not foresee is declined.
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
    }
    void TearDown() override
    {
        // A test stopped by a failed ASSERT can leave a transaction open, and its locks could hold
        // up the deletes of the next setup.
        if (Conexao()->InTransaction())
            Conexao()->Rollback();
        // The handler captured this object, so it must be gone before the object is destroyed.
        DefineRespostaMensagens(nullptr);
    }
    // Values come back as text, so a test fixes the format in its SQL, as with VLRSAL::text giving
    // "190.00".
    static QString Texto(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // Reads one original instalment (SUBPAR ' 0') of a title. Keys are blank-padded: sequen takes
    // seven digits, "9059001" becoming '   9059001', and par takes both characters, as in " 1".
    // The colunas text goes into the SELECT as it is, so an SQL expression works too.
    static QString Parcela(const char* sequen, const char* colunas, const char* par = " 1")
    {
        // One arg call with three values replaces the markers in a single pass, so a percent sign
        // inside colunas is not taken for a later marker.
        return Texto(QStringLiteral("SELECT %1 FROM ZV_PTR WHERE SEQUEN = '   %2' AND NUMPAR = '%3' AND SUBPAR = ' 0'")
                         .arg(QString::fromLatin1(colunas), QString::fromLatin1(sequen), QString::fromLatin1(par)));
    }
    // Texts in the order shown; last() is the newest, and on an empty list it must not be called.
    QStringList mensagens;
    // Replies to questions, used from the front; a test fills it before the action that asks.
    QList<int> respostas;
};

} // namespace ZVTitulosRazao
