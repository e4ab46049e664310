// The financial entries and their update, in the database: numbering, the reflection of the
// documents per account, the daily totals and what the update cannot process.
#include "ZVDVISFI.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <gtest/gtest.h>
#include <set>

namespace {
// Runs against a real test database and checks the rules kept there for financial entries.
// Inserting or changing a ZV_FIN row queues its document in TL_FIN; AtualizaFinanceiro then
// reflects it in TV_RFIN_FIN and takes it off the queue, or leaves it there with state 'I' and a
// message in TV_DIA. The daily totals per account are read from TR_CTA. SetUp runs one update
// first, so the counts in a test refer to the entries it made itself, mostly through Lancamento.
class FinanceiroBanco : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // The demo company's documents updated first: each case sees only its own.
        Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // A manual entry of branch 001: the treasury against the given managerial account.
    QString Lancamento(const QString& valor, const QString& gerencial = QStringLiteral("'001', 2, 'G'"))
    {
        // SEQUEN is left out so that the database numbers the entry, and RETURNING hands that key
        // back for the later queries. The gerencial text is pasted in as SQL and must supply
        // exactly three values, for FILGER, SEQGER and TIPGER. DATFIS is left out too, which the
        // fiscal date test relies on.
        return Valor(QStringLiteral("INSERT INTO ZV_FIN (CODFIL, FILNUM, SEQNUM, TIPNUM, FILGER, SEQGER, TIPGER, DATOPE, VLRMOV,"
                                    " ORILAN, NUMDOC) VALUES ('001', '001', 914001, 'N', %1, TIMESTAMP '2026-12-10 09:00:00', %2,"
                                    " 'B', 'NF 1') RETURNING SEQUEN")
                         .arg(gerencial, valor))
            .toString();
    }
};

// For ZV_FIN this gathers nine numbers: four rounds of two, plus one taken straight from the
// sequence. A repeat shows up as a failed insert into the set.
TEST_F(FinanceiroBanco, NumeracoesMisturadasNuncaRepetemNaFilial)
{
    // The three ways of numbering an entry, interleaved by two sessions, and the tables whose
    // own numbering shares its sequence with PROXIMOCODIGO.
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    struct Caso {
        const char* tabela;
        QString porPrograma;
        QString semChave;
    };
    const Caso casos[] = {
        {"ZV_FIN", QStringLiteral("SELECT PROXIMOCODIGO('ZV_FIN', '001') AS SEQUEN FROM DUAL"),
         QStringLiteral("INSERT INTO ZV_FIN (CODFIL, FILNUM, SEQNUM, TIPNUM, DATOPE, VLRMOV) VALUES"
                        " ('001', '001', 914001, 'N', LOCALTIMESTAMP(0), 1) RETURNING SEQUEN")},
        {"ZV_CCC", QStringLiteral("SELECT PROXIMOCODIGO('ZV_CCC', '001') AS SEQUEN FROM DUAL"),
         QStringLiteral("INSERT INTO ZV_CCC (CODFIL, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE) VALUES"
                        " ('001', '001', '   401', 1, 1, LOCALTIMESTAMP(0)) RETURNING SEQUEN")},
        {"ZV_COM", QStringLiteral("SELECT PROXIMOCODIGO('ZV_COM', '001') AS SEQUEN FROM DUAL"),
         QStringLiteral("INSERT INTO ZV_COM (CODFIL, FILFOR, CODFOR, TIPNOT, FLGEST, DATCMP) VALUES"
                        " ('001', '001', '   401', 'C', 'A', LOCALTIMESTAMP(0)) RETURNING SEQUEN")},
    };
    for (const Caso& c : casos) {
        // Numbers need to be unique within one table, not across tables, so each case starts with
        // an empty set.
        std::set<qint64> vistos;
        for (int i = 0; i < 4; ++i) {
            // Rounds 0 and 2 use the fixture's connection, rounds 1 and 3 the second one, so a
            // number kept back by one session would collide with the other's.
            TZConnection* con = i % 2 ? outra.get() : Conexao();
            // No row is inserted with this number, so the set is what remembers that it was handed
            // out.
            const qint64 programa = con->ExecSQLScalar(c.porPrograma).toLongLong();
            // Nor a number a row of the branch (the demo's included) already has.
            EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODFIL = '001' AND SEQUEN = LPAD('%2', 10, ' ')")
                                .arg(QLatin1String(c.tabela))
                                .arg(programa))
                          .toInt(),
                      0)
                << c.tabela << " deu um número já usado: " << programa;
            const qint64 banco = con->ExecSQLScalar(c.semChave).toString().trimmed().toLongLong();
            EXPECT_TRUE(vistos.insert(programa).second) << c.tabela << " repetiu " << programa;
            EXPECT_TRUE(vistos.insert(banco).second) << c.tabela << " repetiu " << banco;
        }
        if (QLatin1String(c.tabela) == QLatin1String("ZV_FIN")) {
            // If PROXIMOCODIGO or the key filled in on insert counted apart from SQFIN, the raw
            // sequence could return a number already given.
            const qint64 sequencia = Valor(QStringLiteral("SELECT NEXTVAL('SQFIN')")).toLongLong();
            EXPECT_TRUE(vistos.insert(sequencia).second) << "SQFIN repetiu " << sequencia;
        }
    }
}

TEST_F(FinanceiroBanco, DataFiscalVaziaTomaADataDaOperacao)
{
    // The entry gives DATOPE as 2026-12-10 09:00:00 and no DATFIS; the time of day must be carried
    // over as well as the date.
    const QString seq = Lancamento(QStringLiteral("10"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT TO_CHAR(DATFIS, 'YYYY-MM-DD HH24:MI') FROM ZV_FIN WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq)).toString(),
              QStringLiteral("2026-12-10 09:00"));
}

TEST_F(FinanceiroBanco, AtualizacaoRefleteLancamentoETotaisDiarios)
{
    const QString saida = Lancamento(QStringLiteral("-100.00"));
    const QString entrada = Lancamento(QStringLiteral("40.50"));
    // Each insert queues its own document with state 'N'. The count is exactly 2 because SetUp has
    // already worked off the demo's documents.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE FLGEST = 'N' AND ORIGEM = 'FIN'")).toInt(), 2);
    // The return value counts the documents processed, here the two just queued.
    EXPECT_EQ(Valor(QStringLiteral("SELECT AtualizaFinanceiro()")).toInt(), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE ORIGEM = 'FIN'")).toInt(), 0);
    // The text ends in branch 001 followed by the trimmed account 2, hence 0012. ATU_EM must be
    // filled, which shows that the update has handled the row.
    EXPECT_EQ(Valor(QStringLiteral("SELECT TIPLAN || ' ' || TO_CHAR(VLRLAN, 'FM9990.00') || ' ' || FILCRT || TRIM(SEQCRT)"
                                   "  FROM TV_RFIN_FIN WHERE CODFIL = '001' AND SEQUEN = '%1' AND ATU_EM IS NOT NULL").arg(saida))
                  .toString(),
              QStringLiteral("Financeira Numeraria -100.00 0012"));
    // Both sides of both movements in the day's totals: the treasury moved -59,50, the
    // managerial account the same.
    EXPECT_EQ(Valor(QStringLiteral("SELECT TO_CHAR(VLRMOV, 'FM9990.00') FROM TR_CTA WHERE FILCTA = '001' AND SEQCTA = '    914001'"
                                   "   AND DATMOV = DATE '2026-12-10'")).toString(),
              QStringLiteral("-59.50"));
    // -100.00 + 40.50 gives -59.50 here too: a managerial counter-account takes the same sign as
    // the treasury.
    EXPECT_EQ(Valor(QStringLiteral("SELECT TO_CHAR(VLRMOV, 'FM9990.00') FROM TR_CTA WHERE FILCTA = '001' AND SEQCTA = '         2'"
                                   "   AND TIPCTA = 'G' AND DATMOV = DATE '2026-12-10'")).toString(),
              QStringLiteral("-59.50"));
    // A change moves the totals; the reflection follows on the next update.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_FIN SET VLRMOV = 50 WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(entrada));
    // The old amount has to be replaced, not added to: -100.00 + 50.00 gives -50.00, whereas
    // keeping the 40.50 as well would give -9.50.
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT TO_CHAR(VLRMOV, 'FM9990.00') FROM TR_CTA WHERE FILCTA = '001' AND SEQCTA = '    914001'"
                                   "   AND DATMOV = DATE '2026-12-10'")).toString(),
              QStringLiteral("-50.00"));
}

TEST_F(FinanceiroBanco, ContaForaDoPlanoDeixaDocumentoInconsistenteAteSerCorrigida)
{
    // Account 914999 is not in the chart, yet the insert is accepted; the problem surfaces when
    // the update runs.
    const QString seq = Lancamento(QStringLiteral("25"), QStringLiteral("'001', 914999, 'G'"));
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT FLGEST FROM TL_FIN WHERE ORIGEM = 'FIN' AND SEQORI = '%1'").arg(seq)).toString(), QStringLiteral("I"));
    // The message starts with origin, branch and sequence, so the LIKE pattern finds this
    // document's own message; the last percent sign is the SQL wildcard, not a placeholder for
    // arg.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TV_DIA WHERE TIPDIA = '02' AND MSGERR LIKE 'FIN 001-%1:%'").arg(seq)).toInt(), 1);
    // Changing the entry is enough to have the next general update try it again; both the queue
    // row and the message must then be gone.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_FIN SET SEQGER = 2 WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq));
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE ORIGEM = 'FIN' AND SEQORI = '%1'").arg(seq)).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TV_DIA WHERE TIPDIA = '02' AND MSGERR LIKE 'FIN 001-%1:%'").arg(seq)).toInt(), 0);
}

TEST_F(FinanceiroBanco, ContaCriadaDepoisFazODocumentoSerRefeito)
{
    const QString seq = Lancamento(QStringLiteral("25"), QStringLiteral("'001', 914998, 'G'"));
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    // The state must be 'I' at this point, or finding 'N' further down would not show that the new
    // account requeued the document.
    ASSERT_EQ(Valor(QStringLiteral("SELECT FLGEST FROM TL_FIN WHERE ORIGEM = 'FIN' AND SEQORI = '%1'").arg(seq)).toString(), QStringLiteral("I"));
    // The missing account is created: the document waits again and the next run clears it.
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA) VALUES ('001', 914998, 'G', 'Conta nova')"));
    // Read before the next update, so the step from 'I' to 'N' comes from inserting the account;
    // the entry itself was not touched.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FLGEST FROM TL_FIN WHERE ORIGEM = 'FIN' AND SEQORI = '%1'").arg(seq)).toString(), QStringLiteral("N"));
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE ORIGEM = 'FIN' AND SEQORI = '%1'").arg(seq)).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TV_DIA WHERE TIPDIA = '02' AND MSGERR LIKE 'FIN 001-%1:%'").arg(seq)).toInt(), 0);
}

TEST_F(FinanceiroBanco, DuasAtualizacoesAoMesmoTempoEsperamUmaPelaOutra)
{
    // A transfer note may take 255 characters.
    const QString seq = Lancamento(QStringLiteral("10"));
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_FIN SET OBSERV = REPEAT('x', 255) WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq));
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    // Both sessions run on this one thread, so an unlimited wait would hang the test: the commit
    // that ends it comes later on the same thread. The timeout turns the wait into an exception
    // after 300 ms.
    outra->ExecSQL(QStringLiteral("SET lock_timeout = '300ms'"));
    {
        // The transaction keeps the first update open, and its locks held, while the second
        // session tries both forms: the general one and the one for a single document.
        TTransacaoEscopo transacao(*Conexao());
        Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
        // Both forms wait while another update is still open.
        EXPECT_THROW(outra->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()")), Exception);
        EXPECT_THROW(outra->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro('FIN', '001', '%1')").arg(seq)), Exception);
        transacao.Commit();
    }
    // The same call that failed above now goes through, which shows that the open transaction was
    // what blocked it.
    EXPECT_NO_THROW(outra->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro('FIN', '001', '%1')").arg(seq)));
    // The entry knows when it was processed, and that mark logs nothing new.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_FIN WHERE CODFIL = '001' AND SEQUEN = '%1' AND ATU_EM IS NOT NULL").arg(seq)).toInt(), 1);
    // Writing ATU_EM changes the ZV_FIN row; if that queued the document again, each update would
    // leave work for the next.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE ORIGEM = 'FIN' AND SEQORI = '%1'").arg(seq)).toInt(), 0);
}

// An origin is checked in the database and in the program. MontaSqlLancamentosDocumento must throw
// rather than return a statement built from unknown text, and the check is case-sensitive:
// lower-case "com" is refused although COM is an origin.
TEST_F(FinanceiroBanco, OrigemDesconhecidaERecusada)
{
    EXPECT_THROW(Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro('XYZ', '001', '         1')")), Exception);
    EXPECT_THROW(MontaSqlLancamentosDocumento(QStringLiteral("COM; DROP TABLE ZV_FIN")), Exception);
    EXPECT_FALSE(OrigemFinanceiraValida(QStringLiteral("com")));
    EXPECT_TRUE(OrigemFinanceiraValida(QStringLiteral("TEF")));
}
} // namespace
