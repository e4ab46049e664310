/*
 * Gives the reversal tests one known database state and one known session, both rebuilt before
 * each test. The SQL text runs first, then the session globals are set from the same branch and
 * user that it writes, and then message boxes are routed to two lists: what was shown goes into
 * one, and the answers to give come from the other. The static helpers read results back through
 * Conexao(), so a test compares what the database holds and not what a window shows. TearDown
 * closes what a test may have left open.
 */
#pragma once
// Received instalments of series "T5" (customer 001/ 11599), re-made before every test of
// the reversal, with the session of user ZELVAR (the database user of the tests) and its
// difference account 001/9001 (numerary, kind D).
//   115901  received here: ' 1' 100.00 with 70.00 received and an open balance ' 1'/' 1' of
//           30.00; ' 2' 50.00
//   115902  received at the point of sale: ' 1' 80.00 with cheque 115902 (transaction
//           115902), ' 2' 40.00 with card operation 115903 (transaction 115903, two card
//           instalments); the cash session that took them is closed
//   115904  received at the point of sale a day ago, cash session still open (trans. 115906)
//   115905  the same three days ago (transaction 115907)
//   115906  received here, its bank title paid
//   115907  ' 1' open, never received
//   115908  received here 60 days ago (outside the user's 30 days)
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QDateTime>
#include <QStringList>

namespace ZVEstorno {

// Deletes run from the operations down to the sales, so rows that point at others go first, and
// ZV_FIN is emptied whole. Dates are relative to the server's clock, which keeps "three days ago"
// true on any day. Amounts agree across tables: sale 115901 is 150 = 100 + 50, and its first
// instalment leaves 100 - 70 = 30 as the open balance. The cash session covers transactions 115900
// to 115905, so 115902 and 115903 fall inside it while 115906 and 115907 do not. Leading blanks
// are part of the keys.
inline const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_min_messages = warning;
DELETE FROM ZV_OPE WHERE NUMECF = '000' OR TRN_ID BETWEEN 115900 AND 115999;
DELETE FROM ZV_LID WHERE NUMECF = '000' OR TRN_ID BETWEEN 115900 AND 115999;
DELETE FROM ZV_FIN;
DELETE FROM ZV_ITF WHERE SEQUEN LIKE '    1159%';
DELETE FROM ZV_TEF WHERE SEQUEN LIKE '    1159%';
DELETE FROM ZV_CHR WHERE SEQUEN LIKE '    1159%';
DELETE FROM ZV_TIT WHERE SEQUEN LIKE '    1159%';
DELETE FROM ZV_REC WHERE SEQUEN LIKE '    1159%';
DELETE FROM ZV_VEN WHERE SEQUEN LIKE '    1159%';
DELETE FROM TR_CAI WHERE ID_INI = 115900;
INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, FILDIF, SEQDIF, TIPDIF, MINDAT, MAXDAT) VALUES
    ('001', '    99', 'ZELVAR', '001', '9001', 'N', 30, 30)
ON CONFLICT (FILUSU, CODUSU) DO UPDATE SET APEUSU = 'ZELVAR', FILDIF = '001', SEQDIF = '9001', TIPDIF = 'N',
    MINDAT = 30, MAXDAT = 30;
UPDATE ZV_USU SET MINDAT = 30, MAXDAT = 30 WHERE APEUSU = 'CAIXA';
UPDATE TD_FIL SET FINMIN = NULL, FINMAX = NULL WHERE CODFIL = '001';
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, SIGNAT) VALUES ('001', ' 11599', 'CLIENTE T5', 'T5', 0)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, DATHOR, FILCLI, CODCLI, VLRLIQ, VLRNOT, FLGEST, SIGNAT) VALUES
    ('001', '    115901', '000', 'T5', ' 15901', 0, LOCALTIMESTAMP(0) - INTERVAL '10 days', '001', ' 11599', 150, 150, 'A', 0),
    ('001', '    115902', '001', 'T5', ' 15902', 0, LOCALTIMESTAMP(0) - INTERVAL '9 days', '001', ' 11599', 120, 120, 'Q', 0),
    ('001', '    115904', '001', 'T5', ' 15904', 3, LOCALTIMESTAMP(0) - INTERVAL '1 day', '001', ' 11599', 50, 50, 'Q', 0),
    ('001', '    115905', '001', 'T5', ' 15905', 0, LOCALTIMESTAMP(0) - INTERVAL '3 days', '001', ' 11599', 50, 50, 'Q', 0),
    ('001', '    115906', '000', 'T5', ' 15906', 0, LOCALTIMESTAMP(0) - INTERVAL '8 days', '001', ' 11599', 70, 70, 'Q', 0),
    ('001', '    115907', '000', 'T5', ' 15907', 0, LOCALTIMESTAMP(0) - INTERVAL '8 days', '001', ' 11599', 20, 20, 'A', 0),
    ('001', '    115908', '000', 'T5', ' 15908', 0, LOCALTIMESTAMP(0) - INTERVAL '70 days', '001', ' 11599', 20, 20, 'Q', 0);
INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, SUBORI, DATVEN, VLRPAR, VLRPGT, FLGEST, PAGAME, PORTAD, FILREC,
                    SEQCHE, CARTAO, NUMECF, FILUSU, CODUSU, CODMOE) VALUES
    ('001', '    115901', ' 1', ' 0', NULL, CURRENT_DATE, 100, 70, 'P', CURRENT_DATE - 1, 1, '001', NULL, NULL, '000', '001', '  1', 0),
    ('001', '    115901', ' 1', ' 1', ' 0', CURRENT_DATE, 30, 0, 'A', NULL, 1, NULL, NULL, NULL, NULL, '001', '  1', 0),
    ('001', '    115901', ' 2', ' 0', NULL, CURRENT_DATE, 50, 50, 'P', CURRENT_DATE - 1, 1, '001', NULL, NULL, '000', '001', '  1', 0),
    ('001', '    115902', ' 1', ' 0', NULL, CURRENT_DATE, 80, 80, 'P', CURRENT_DATE - 1, 1, '001', '    115902', NULL, '001', '001', '  2', 0),
    ('001', '    115902', ' 2', ' 0', NULL, CURRENT_DATE, 40, 40, 'P', CURRENT_DATE - 1, 1, '001', NULL, 'VISA', '001', '001', '  2', 0),
    ('001', '    115904', ' 1', ' 0', NULL, CURRENT_DATE, 50, 50, 'P', CURRENT_DATE - 1, 1, '001', NULL, NULL, '001', '001', '  2', 0),
    ('001', '    115905', ' 1', ' 0', NULL, CURRENT_DATE, 50, 50, 'P', CURRENT_DATE - 1, 1, '001', NULL, NULL, '001', '001', '  2', 0),
    ('001', '    115906', ' 1', ' 0', NULL, CURRENT_DATE, 70, 70, 'P', CURRENT_DATE - 1, 1, '001', NULL, NULL, '000', '001', '  1', 0),
    ('001', '    115907', ' 1', ' 0', NULL, CURRENT_DATE, 20, 0, 'A', NULL, 1, NULL, NULL, NULL, NULL, '001', '  1', 0),
    ('001', '    115908', ' 1', ' 0', NULL, CURRENT_DATE, 20, 20, 'P', CURRENT_DATE - 60, 1, '001', NULL, NULL, '000', '001', '  1', 0);
INSERT INTO ZV_CHR (CODFIL, SEQUEN, FILCLI, CODCLI, CODBCO, NUMCHE, DATEMI, DATVEN, VLRCHE, FLGEST) VALUES
    ('001', '    115902', '001', ' 11599', '341', '159020', CURRENT_DATE - 9, CURRENT_DATE + 20, 80, 'A');
INSERT INTO ZV_TEF (CODFIL, SEQUEN, NUMECF, TRN_ID, CARTAO, FILCLI, CODCLI, DATTEF, VLRTEF, DOCTEF, FLGEST) VALUES
    ('001', '    115903', '001', 115903, 'VISA', '001', ' 11599', LOCALTIMESTAMP(0), 40, 'AUT159030', 'A');
INSERT INTO ZV_ITF (CODFIL, SEQUEN, NUMPAR, DATVEN, VLRPAR, FLGEST) VALUES
    ('001', '    115903', ' 1', CURRENT_DATE + 30, 20, 'A'), ('001', '    115903', ' 2', CURRENT_DATE + 60, 20, 'A');
INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR, TIPOPE, VLROPE) VALUES
    ('001', '001', 115902, LOCALTIMESTAMP(0), 'REC', 80), ('001', '001', 115903, LOCALTIMESTAMP(0), 'REC', 40),
    ('001', '001', 115906, LOCALTIMESTAMP(0), 'REC', 50), ('001', '001', 115907, LOCALTIMESTAMP(0), 'REC', 50);
INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, DATOPE, TIPOPE, DOCUME, FILREC, SEQREC, NUMPAR, SUBPAR,
                    FILCHR, SEQCHR, CARTAO) VALUES
    ('001', '001', 115902, 1, 80, LOCALTIMESTAMP(0), 'CHQ', 'Cheque 341 159020', NULL, NULL, NULL, NULL, '001', '    115902', NULL),
    ('001', '001', 115902, 2, -80, LOCALTIMESTAMP(0), 'REC', 'T5 parcela 1', '001', '    115902', ' 1', ' 0', NULL, NULL, NULL),
    ('001', '001', 115903, 1, 40, LOCALTIMESTAMP(0), 'CAR', 'Cartão VISA', NULL, NULL, NULL, NULL, NULL, NULL, 'VISA'),
    ('001', '001', 115903, 2, -40, LOCALTIMESTAMP(0), 'REC', 'T5 parcela 2', '001', '    115902', ' 2', ' 0', NULL, NULL, NULL),
    ('001', '001', 115906, 1, -50, LOCALTIMESTAMP(0), 'REC', 'T5 venda 15904', '001', '    115904', ' 1', ' 0', NULL, NULL, NULL),
    ('001', '001', 115907, 1, -50, LOCALTIMESTAMP(0), 'REC', 'T5 venda 15905', '001', '    115905', ' 1', ' 0', NULL, NULL, NULL);
INSERT INTO TR_CAI (CODFIL, NUMECF, ID_INI, ID_FIM, DATABE, DATFEC) VALUES
    ('001', '001', 115900, 115905, LOCALTIMESTAMP(0) - INTERVAL '10 days', LOCALTIMESTAMP(0) - INTERVAL '8 days');
INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, PORTAD, NOSNUM, DATVEN, VLRTIT, FLGEST, DATPGT, VLRPGT) VALUES
    ('001', '    115906', '001', '    115906', ' 1', ' 0', 1, '0000115906', CURRENT_DATE, 70, 'P', CURRENT_DATE, 70);
)SQL";

// Builds the ten-character key as stored, four blanks included: Seq(1) gives "    115901" and
// Seq(8) gives "    115908". The number is padded to two digits, so n must stay between 0 and 99.
inline QString Seq(int n) { return QStringLiteral("    1159%1").arg(n, 2, 10, QLatin1Char('0')); }

// The fixture's session: branch 001, user ZELVAR, messages answered by the test.
class TesteEstorno : public ZVDatabaseTest {
public:
    // The order matters: the rows must exist before the session is set to point at them, and the
    // two date checks take the branch and user assigned just above them.
    void SetUp() override
    {
        // The user row is updated when it already exists, so limits or a difference account
        // changed by an earlier test are put back to 30 days and 001/9001.
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("    99");
        ApelidoUsuario = QStringLiteral("ZELVAR");
        // Both checks get the globals as arguments, so they have to stay below the assignments.
        // Moved up, they would run for the branch and user of an unset session.
        VerificaDataFilial(FilialAtual, true, QDateTime());
        VerificaDataUsuario(FilialUsuario, CodigoUsuario, true, QDateTime());
        mensagens.clear();
        respostas.clear();
        // Stands in for the message boxes, so no test waits for a person. Each text is kept as
        // "title: message", the form in which tests compare it.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + QStringLiteral(": ") + m.mensagem;
            // Types below 3 are answered OK and use up no prepared answer; only the other types
            // draw from the list.
            if (m.tipo < 3)
                return int(idOK);
            // Answers are taken in the order the questions come. With none left the reply is No,
            // so a question the test did not expect is declined.
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
    }
    // Runs after a failed ASSERT too, which is why the cleanup stands here and not at the end of
    // each test.
    void TearDown() override
    {
        // A test that stops halfway may leave a transaction open; it is undone here so that its
        // changes and locks do not reach the next fixture.
        if (Conexao()->InTransaction())
            Conexao()->Rollback();
        // The handler holds a pointer to this test object, so it must be removed before the object
        // is destroyed.
        DefineRespostaMensagens(nullptr);
    }
    static QString Texto(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // Instalment numbers are two characters padded with a blank, as stored. Right after the
    // fixture, SituacaoParcela(1, " 1") gives "P" for the received part, and SituacaoParcela(1, "
    // 1", " 1") gives "A" for the balance of 30.00.
    static QString SituacaoParcela(int venda, const char* par, const char* sub = " 0")
    {
        return Texto(QStringLiteral("SELECT FLGEST FROM ZV_REC WHERE CODFIL = '001' AND SEQUEN = '%1' AND NUMPAR = '%2' "
                                    "AND SUBPAR = '%3'")
                         .arg(Seq(venda), QString::fromLatin1(par), QString::fromLatin1(sub)));
    }
    static int Conta(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toInt(); }
    // The fixture deletes the operations of '000' and inserts its own under '001', so the count
    // starts at zero and whatever it finds was written during the test.
    static int OperacoesPrograma() { return Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_OPE WHERE NUMECF = '000'")); }

    QStringList mensagens;
    // Filled by the test before the action that asks; SetUp empties it, so no answer is left over
    // from another test.
    QList<int> respostas;
};

} // namespace ZVEstorno
