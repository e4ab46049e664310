/*
 * Puts known rows into the test database before each test and gives the test a signed-in session
 * whose message boxes are answered by code. SetUp runs the SQL script, fills the session globals
 * and installs a responder that logs each message and takes answers from a queue. A test queues
 * answers before the action that asks, then compares the log and reads the stored rows back
 * through the helpers. A derived fixture has to run this SetUp before it builds its windows and
 * this TearDown after it has destroyed them.
 */
#pragma once
// Rows of the card and adjustment windows' tests, re-made before every test, with the session
// of user ZELVAR (the tests' database login) and its difference account 001/9001 (numerary, kind D).
//
// Cards (administrators 39 "CARTAO TESTE", fee 4%, and 38 "OUTRO TESTE", fee 2%):
//   903901  card 39, credit, three open instalments of 100.00 (fee 4.00), not reconciled
//   903902  card 39, debit, one paid instalment of 50.00 (fee 2.00), reconciled
//   903903  card 38, credit, two open instalments of 80.00
//   transaction 903909 at the point of sale: a card 39 payment of 70.00 with no operation yet
// Open sales instalments, customer 001/ 90391:
//   903911  ' 1' 100.00, ' 2' 50.00, ' 3' 60.00, bearer 3 (no bank titles), SIGNAT 1
//   903912  ' 1' 40.00 paid by cheque 903912, ' 2' 30.00 paid by card
//   903913  loose title ' 1' 90.00, bearer 0, to be received into account 001/1/N
//   903914  ' 1' received with two open balances ' 1'/' 1' 30.00 and ' 1'/' 2' 20.00
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QDateTime>
#include <QStringList>

namespace ZVCartoes {

// The deletes come first so the script can run again over whatever the last test left, and ZV_ITF
// goes before ZV_TEF because its subquery still needs the ZV_TEF rows. ZV_FIN is emptied whole.
// Due dates count from CURRENT_DATE, so an instalment is equally far off on whatever day the tests
// run. Amounts have to agree across tables: card 38 at 2% on 80 gives VLRTAX 1.6, its two
// instalments make VLRTEF 160, and sale 903911 is 100 + 50 + 60 = 210. Bearers in TD_COB are not
// reset here, so a test that changes one must put it back.
inline const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_min_messages = warning;
DELETE FROM TL_TEF WHERE SEQTEF IN (SELECT SEQUEN FROM ZV_TEF WHERE SEQUEN LIKE '    903%' OR TRN_ID BETWEEN 903900 AND 903999);
DELETE FROM TI_ITF WHERE SEQTEF LIKE '    903%';
DELETE FROM ZV_ITF WHERE SEQUEN IN (SELECT SEQUEN FROM ZV_TEF WHERE SEQUEN LIKE '    903%' OR TRN_ID BETWEEN 903900 AND 903999);
DELETE FROM ZV_TEF WHERE SEQUEN LIKE '    903%' OR TRN_ID BETWEEN 903900 AND 903999;
DELETE FROM ZV_OPE WHERE NUMECF = '000' OR TRN_ID BETWEEN 903900 AND 903999;
DELETE FROM ZV_LID WHERE NUMECF = '000' OR TRN_ID BETWEEN 903900 AND 903999;
DELETE FROM ZV_FIN;
DELETE FROM ZV_TIT WHERE SEQREC LIKE '    9039%';
DELETE FROM ZV_REC WHERE SEQUEN LIKE '    9039%';
DELETE FROM ZV_CHR WHERE SEQUEN LIKE '    9039%';
DELETE FROM ZV_VEN WHERE SEQUEN LIKE '    9039%';
INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, FILDIF, SEQDIF, TIPDIF, MINDAT, MAXDAT) VALUES
    ('001', '    99', 'ZELVAR', '001', '9001', 'N', 30, 30)
ON CONFLICT (FILUSU, CODUSU) DO UPDATE SET APEUSU = 'ZELVAR', FILDIF = '001', SEQDIF = '9001', TIPDIF = 'N',
    MINDAT = 30, MAXDAT = 30;
UPDATE TD_FIL SET FINMIN = NULL, FINMAX = NULL WHERE CODFIL = '001';
INSERT INTO TD_CAR (CODTAB, DESOUT, CARATI, TAXCAR) VALUES (39, 'CARTAO TESTE', 'T', 4), (38, 'OUTRO TESTE', 'T', 2)
ON CONFLICT (CODTAB) DO UPDATE SET DESOUT = EXCLUDED.DESOUT, CARATI = 'T', TAXCAR = EXCLUDED.TAXCAR;
INSERT INTO TD_COB (CODTAB, DESCOB, COBATI, TIPCOB, GERTIT) VALUES (0, 'NAO USA', 'T', 'C', 'F')
ON CONFLICT (CODTAB) DO NOTHING;
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, SIGNAT) VALUES
    ('001', ' 90390', 'CLIENTE CARTAO', 'CARTAO', 0), ('001', ' 90391', 'CLIENTE AJUSTE', 'AJUSTE', 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_TEF (CODFIL, SEQUEN, NUMECF, TRN_ID, CARTAO, FILCLI, CODCLI, DATTRN, VLRTEF, FLGEST, TIPOPE, PORORI,
                    FILUSU, CODUSU, NUMAUT, NSUTRN) VALUES
    ('001', '    903901', '039', 903901, '39', '001', ' 90390', CURRENT_DATE - 3, 300, 'A', 'C', 1, '001', '    99', 'A903901', ' 903901'),
    ('001', '    903902', '039', 903902, '39', '001', ' 90390', CURRENT_DATE - 40, 50, 'A', 'D', 1, '001', '    99', 'A903902', ' 903902'),
    ('001', '    903903', '039', 903903, '38', '001', ' 90390', CURRENT_DATE - 2, 160, 'A', 'C', 1, '001', '    99', 'A903903', ' 903903');
INSERT INTO ZV_ITF (CODFIL, SEQUEN, NUMITE, DATVEN, VLRITE, VLRTAX, DATPGT, FLGEST, FILUSU, CODUSU) VALUES
    ('001', '    903901', ' 1', CURRENT_DATE + 27, 100, 4, NULL, 'A', '001', '    99'),
    ('001', '    903901', ' 2', CURRENT_DATE + 57, 100, 4, NULL, 'A', '001', '    99'),
    ('001', '    903901', ' 3', CURRENT_DATE + 87, 100, 4, NULL, 'A', '001', '    99'),
    ('001', '    903902', ' 1', CURRENT_DATE - 39, 50, 2, CURRENT_DATE - 39, 'P', '001', '    99'),
    ('001', '    903903', ' 1', CURRENT_DATE + 28, 80, 1.6, NULL, 'A', '001', '    99'),
    ('001', '    903903', ' 2', CURRENT_DATE + 58, 80, 1.6, NULL, 'A', '001', '    99');
INSERT INTO TI_ITF (FILTEF, SEQTEF, NUMITE, STATUS) VALUES ('001', '    903902', ' 1', 1), ('001', '    903901', ' 1', 2);
INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR, TIPOPE, VLROPE) VALUES ('001', '039', 903909, CURRENT_DATE - 1, 'REC', 70);
INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, DATOPE, TIPOPE, DOCUME, FILCLI, CODCLI, CARTAO) VALUES
    ('001', '039', 903909, 1, 70, CURRENT_DATE - 1, 'CAR', 'Cartão 39', '001', ' 90390', '39');
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, CNT_RO, FLGEST, VLRLIQ, TITAVU) VALUES
    ('001', '    903911', '001', ' 90391', LOCALTIMESTAMP(0), '000', 'A9', ' 90391', 0, 'A', 210, 'F'),
    ('001', '    903912', '001', ' 90391', LOCALTIMESTAMP(0), '000', 'A9', ' 90392', 0, 'A', 70, 'F'),
    ('001', '    903913', '001', ' 90391', LOCALTIMESTAMP(0), '000', 'A9', ' 90393', 0, 'A', 90, 'T'),
    ('001', '    903914', '001', ' 90391', LOCALTIMESTAMP(0), '000', 'A9', ' 90394', 0, 'A', 100, 'F');
INSERT INTO ZV_CHR (CODFIL, SEQUEN, FILCLI, CODCLI, CODBCO, CODAGE, NUMCON, NUMCHE, DATEMI, DATVEN, VLRCHE, FLGEST) VALUES
    ('001', '    903912', '001', ' 90391', '341', '0903', '90391', '903912', CURRENT_DATE, CURRENT_DATE + 30, 40, 'A');
INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, SUBORI, DATVEN, VLRPAR, VLRPGT, FLGEST, PORTAD, FILREC, SEQCHE, CARTAO,
                    CODMOE, SIGNAT, FILCTA, SEQCTA, TIPCTA) VALUES
    ('001', '    903911', ' 1', ' 0', NULL, CURRENT_DATE + 10, 100, 0, 'A', 3, NULL, NULL, NULL, 0, 1, NULL, NULL, NULL),
    ('001', '    903911', ' 2', ' 0', NULL, CURRENT_DATE + 40, 50, 0, 'A', 3, NULL, NULL, NULL, 0, 1, NULL, NULL, NULL),
    ('001', '    903911', ' 3', ' 0', NULL, CURRENT_DATE + 70, 60, 0, 'A', 3, NULL, NULL, NULL, 0, 1, NULL, NULL, NULL),
    ('001', '    903912', ' 1', ' 0', NULL, CURRENT_DATE + 11, 40, 0, 'A', 3, '001', '    903912', NULL, 0, 1, NULL, NULL, NULL),
    ('001', '    903912', ' 2', ' 0', NULL, CURRENT_DATE + 41, 30, 0, 'A', 3, NULL, NULL, '39', 0, 1, NULL, NULL, NULL),
    ('001', '    903913', ' 1', ' 0', NULL, CURRENT_DATE + 12, 90, 0, 'A', 0, NULL, NULL, NULL, 0, 1, '001', 1, 'N'),
    ('001', '    903914', ' 1', ' 0', NULL, CURRENT_DATE + 13, 50, 50, 'P', 3, '001', NULL, NULL, 0, 1, NULL, NULL, NULL),
    ('001', '    903914', ' 1', ' 1', ' 0', CURRENT_DATE + 13, 30, 0, 'A', 3, NULL, NULL, NULL, 0, 1, NULL, NULL, NULL),
    ('001', '    903914', ' 1', ' 2', ' 0', CURRENT_DATE + 13, 20, 0, 'A', 3, NULL, NULL, NULL, 0, 1, NULL, NULL, NULL);
)SQL";

// Builds the ten-character key the script uses, its four leading spaces included: Seq(11) gives "
// 903911" and Seq(1) gives "    903901". Keep n within 0 to 99, since 100 would make the key
// eleven characters long.
inline QString Seq(int n) { return QStringLiteral("    9039%1").arg(n, 2, 10, QLatin1Char('0')); }

// The fixture's session: branch 001, user ZELVAR, messages answered by the test.
class TesteCartoes : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        // Decoded as UTF-8 because the script holds accented text such as 'Cartão 39'.
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
        // Called ahead of the assignments so that the branch and user set below are the ones that
        // stand.
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("    99");
        ApelidoUsuario = QStringLiteral("ZELVAR");
        VerificaDataFilial(FilialAtual, true, QDateTime());
        VerificaDataUsuario(FilialUsuario, CodigoUsuario, true, QDateTime());
        mensagens.clear();
        tipos.clear();
        respostas.clear();
        // Installed last, so a message raised by the date checks above is not logged as the test's
        // own.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            // Title and text are joined as the tests expect them, for example "Aviso: Defina uma
            // data final."
            mensagens << m.titulo + QStringLiteral(": ") + m.mensagem;
            tipos << m.tipo;
            // Kinds below 3 get OK without using up an answer, so a warning shown between two
            // questions does not shift the queue.
            if (m.tipo < 3)
                return int(idOK);
            // A question with no answer queued gets No. With respostas = {idYes}, the first
            // question gets Yes and the second No.
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
    }
    void TearDown() override
    {
        // A test that stops halfway can leave a transaction open, whose row locks could hold up
        // the next test's deletes.
        if (Conexao()->InTransaction())
            Conexao()->Rollback();
        // The responder captures this object, so it must not outlive the test.
        DefineRespostaMensagens(nullptr);
    }
    // Reads on the connection the windows' data module is given, so it also sees changes not yet
    // committed. A null comes back as an empty string; use COALESCE in the query where the
    // difference matters.
    static QString Texto(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // A null result also gives 0, the same as a count of zero.
    static int Conta(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toInt(); }
    static void Executa(const QString& sql)
    {
        // The text may hold several statements. Superuser rights let a test switch triggers off
        // through session_replication_role, or play another user changing a row between search and
        // save.
        ExecutaComoSuperusuario(s_banco, QStringLiteral("SET search_path = zelvar, oracle; ") + sql);
    }
    QString Mensagens() const { return mensagens.join(QStringLiteral(" | ")); }

    // Filled in step with tipos: entry i of both lists belongs to the same message.
    QStringList mensagens;
    QList<int> tipos; // the kind of each message shown (0 error, 1 warning, ...)
    // Used from the front; an answer not consumed stays for the next question unless the test
    // assigns the list again.
    QList<int> respostas;
};

} // namespace ZVCartoes
