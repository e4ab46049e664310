// The chart of accounts in the database: account numbering, the keys of the groups, the codes
// and paths shown for accounts and groups, and the movements per account with their balances.
#include "ZVTestDb.h"
#include "ZVUPlanoContas.h"
#include "ZVUDataSet.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <gtest/gtest.h>
#include <set>

namespace {
class PlanoDeContas : public ZVDatabaseTest {
protected:
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    QString Texto(const QString& sql) { return Valor(sql).toString(); }
};

TEST_F(PlanoDeContas, ContaSemNumeroRecebeOProximoLivreDaFilial)
{
    // Another tool writes the numbers the sequence would give next: the database skips them.
    const qint64 proximo = Valor(QStringLiteral("SELECT nextval('SQCTA') + 1")).toLongLong();
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA) VALUES"
                                      " ('005', %1, 'G', 'Escrita por fora'), ('005', %2, 'N', 'Escrita por fora 2')")
                           .arg(proximo)
                           .arg(proximo + 1));
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    // Numbers are kept right-aligned to 10 characters, the generated ones and those written as plain numbers.
    std::set<QString> vistos{QString::number(proximo).rightJustified(10), QString::number(proximo + 1).rightJustified(10)};
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CTA WHERE CODFIL = '005' AND SEQUEN IN ('%1', '%2')")
                        .arg(*vistos.begin(), *vistos.rbegin()))
                  .toInt(),
              2);
    for (int i = 0; i < 4; ++i) {
        TZConnection* con = i % 2 ? outra.get() : Conexao();
        const QString seq = con->ExecSQLScalar(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, TIPCTA, TITCTA) VALUES"
                                                              " ('005', 'G', 'Nova') RETURNING SEQUEN"))
                                .toString();
        EXPECT_EQ(seq, seq.trimmed().rightJustified(10));
        EXPECT_TRUE(vistos.insert(seq).second) << "repetiu " << seq.toStdString();
    }
    // The key is the branch and the number: another type does not make a second account of one number.
    EXPECT_THROW(Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA) VALUES"
                                                   " ('005', '%1', 'N', 'Outro tipo')")
                                        .arg(proximo)),
                 Exception);
    // Another branch may reuse a number; within one branch it never repeats.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM (SELECT CODFIL, SEQUEN FROM ZV_CTA GROUP BY CODFIL, SEQUEN"
                                   " HAVING COUNT(*) > 1) X"))
                  .toInt(),
              0);
}

TEST_F(PlanoDeContas, ChavesDosGruposSeguemOGrupoEOPai)
{
    const QString topo = Texto(QStringLiteral("INSERT INTO ZV_ECT (CODFIL, TITECT, ORDECT) VALUES ('002', 'Topo', 9)"
                                              " RETURNING SEQUEN"));
    const QString filho = Texto(QStringLiteral("INSERT INTO ZV_ECT (CODFIL, TITECT, FILECT, SEQECT, ORDECT) VALUES"
                                                " ('002', 'Filho', '002', '%1', 1) RETURNING SEQUEN")
                                    .arg(topo));
    auto chaves = [&](const QString& seq) {
        return Texto(QStringLiteral("SELECT CHVPRJ || '|' || COALESCE(CHVPAI, '-') FROM ZV_ECT WHERE CODFIL = '002'"
                                    " AND SEQUEN = '%1'")
                         .arg(seq));
    };
    EXPECT_EQ(topo.size(), 10);
    EXPECT_EQ(chaves(topo), QStringLiteral("002") + topo.rightJustified(10) + QStringLiteral("|-"));
    EXPECT_EQ(chaves(filho), QStringLiteral("002") + filho.rightJustified(10) + QStringLiteral("|002") + topo.rightJustified(10));
    EXPECT_EQ(chaves(filho).size(), 27) << "both keys are 13 characters";

    // Moved to the top, the group loses its parent key.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_ECT SET FILECT = NULL, SEQECT = NULL WHERE CODFIL = '002' AND SEQUEN = '%1'").arg(filho));
    EXPECT_TRUE(chaves(filho).endsWith(QStringLiteral("|-")));
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_ECT SET FILECT = '002', SEQECT = '%1' WHERE CODFIL = '002' AND SEQUEN = '%2'")
                           .arg(topo, filho));

    // What the database refuses: a group under itself, a group with subgroups or accounts, an
    // account in a group that does not exist.
    EXPECT_THROW(Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_ECT SET FILECT = '002', SEQECT = SEQUEN WHERE CODFIL = '002'"
                                                   " AND SEQUEN = '%1'")
                                        .arg(topo)),
                 Exception);
    EXPECT_THROW(Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_ECT WHERE CODFIL = '002' AND SEQUEN = '%1'").arg(topo)), Exception);
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, TIPCTA, TITCTA, FILECT, SEQECT, ORDCTA) VALUES"
                                       " ('002', 'G', 'No filho', '002', '%1', 1)")
                           .arg(filho));
    EXPECT_THROW(Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_ECT WHERE CODFIL = '002' AND SEQUEN = '%1'").arg(filho)), Exception);
    EXPECT_THROW(Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, TIPCTA, TITCTA, FILECT, SEQECT) VALUES"
                                                   " ('002', 'G', 'Sem grupo', '002', 999999999)")),
                 Exception);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_ECT WHERE CODFIL = '002' AND SEQUEN IN ('%1', '%2')").arg(topo, filho)).toInt(), 2);
}

TEST_F(PlanoDeContas, CodigosECaminhosDoPlanoDemonstracao)
{
    struct Caso {
        const char* sql;
        const char* esperado;
    };
    const Caso casos[] = {
        {"CODIGO_CONTA('001', 10, 'X')", "3.1.1"},
        {"CODIGO_CONTA('001', 11, 'X')", "3.1.2"},
        {"CODIGO_CONTA('001', 917007, 'E')", "3.1"},
        {"CODIGO_CONTA('001', 917006, 'E')", "3"},
        {"CODIGO_CONTA('001', 914010, 'X')", "4.1"},
        {"EstruturaDeContas('001', 10)", "Despesas > Compras"},
        {"EstruturaDeContas('001', 914001)", "Disponível > Caixas e tesourarias"},
        {"EstruturaDeContas('001', 9041)", "Receitas"},
        // Outside the structure: the branch and number, and no path.
        {"CODIGO_CONTA('001', 424242, 'X')", "001-424242"},
        {"EstruturaDeContas('001', 424242)", ""},
        // The number as stored, and the account shown as code and title.
        {"CODIGO_CONTA('001', '    917007', 'E')", "3.1"},
        {"EstruturaDeContas('001', '        10')", "Despesas > Compras"},
        {"COD_TITCTA('001', '        10')", "3.1.1 - Mercadorias para revenda"},
        {"COD_TITCTA('001', '      9001')", "1.3.1 - DIFERENÇAS DE CAIXA"},
        {"COD_TITCTA('001', 424242)", "001-424242 - Solta"},
        {"COALESCE(COD_TITCTA('001', '    999999'), 'nenhuma')", "nenhuma"},
    };
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA) VALUES ('001', 424242, 'G', 'Solta')"));
    for (const Caso& c : casos)
        EXPECT_EQ(Texto(QStringLiteral("SELECT %1").arg(QLatin1String(c.sql))), QString::fromUtf8(c.esperado)) << c.sql;

    // Every demo account (not those the other cases add) sits in a group, numerary accounts never with applicability 'G',
    // managerial and transfer accounts always with it.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CTA WHERE CODFIL NOT IN ('004', '005') AND TITCTA NOT IN ('Solta', 'No filho')"
                                   " AND (FILECT IS NULL OR ORDCTA IS NULL"
                                   " OR (TIPCTA IN ('G', 'M')) <> (APLNUM = 'G'))"))
                  .toInt(),
              0);
    // The demo chart has every kind of account: each type and applicability, the uses the program
    // tests, managerial accounts with their corresponding inflow or outflow account, the bank
    // accounts behind every bank data, an opening balance counted in the balance.
    const Caso demonstracao[] = {
        {"SELECT string_agg(DISTINCT TIPCTA, '' ORDER BY TIPCTA) FROM ZV_CTA", "GMN"},
        {"SELECT string_agg(DISTINCT APLNUM, '' ORDER BY APLNUM) FROM ZV_CTA", "ABCDGN"},
        {"SELECT string_agg(DISTINCT USOCTA, '' ORDER BY USOCTA) FROM ZV_CTA WHERE USOCTA IN ('+', '-', 'E', 'O')", "+-EO"},
        {"SELECT string_agg(G.TITCTA || '>' || N.USOCTA, ',' ORDER BY G.SEQUEN) FROM ZV_CTA G JOIN ZV_CTA N ON N.CODFIL = G.FILVIN"
         " AND N.SEQUEN = G.SEQVIN AND N.TIPCTA = G.TIPVIN WHERE G.TIPCTA = 'G'",
         "Receitas de vendas a prazo>+,Compras a prazo>-"},
        {"SELECT COUNT(*) FROM ZV_CTB B WHERE NOT EXISTS (SELECT 1 FROM ZV_CTA C WHERE C.CODFIL = B.FILCTA AND C.SEQUEN = B.SEQCTA"
         " AND C.TIPCTA = B.TIPCTA)",
         "0"},
        {"SELECT COD_TITCTA('001', '      9011')", "1.2.5 - Bradesco cobrança"},
        {"SELECT TO_CHAR(SALREA, 'FM999990.00') FROM ZV_CTA WHERE CODFIL = '001' AND SEQUEN = '    917011'", "10000.00"},
    };
    for (const Caso& c : demonstracao)
        EXPECT_EQ(Texto(QString::fromUtf8(c.sql)), QString::fromUtf8(c.esperado)) << c.sql;
}

TEST_F(PlanoDeContas, MovimentosPorContaConferemComTotaisESaldos)
{
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    const QString seq = Texto(QStringLiteral("INSERT INTO ZV_FIN (CODFIL, FILNUM, SEQNUM, TIPNUM, FILGER, SEQGER, TIPGER, DATOPE,"
                                             " VLRMOV, ORILAN, NUMDOC, FILUSU, CODUSU) VALUES ('001', '001', 914001, 'N', '001', 2,"
                                             " 'G', TIMESTAMP '2026-12-11 10:30:00', 123.45, 'B', 'NF 917', '001', '  1')"
                                             " RETURNING SEQUEN"));
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));

    // The entry as each of its two accounts sees it (a manual entry moves both by its amount).
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral("SELECT FILCTA || '/' || TRIM(SEQCTA) || TIPCTA || '>' || FILCRT || '/'"
                               " || TRIM(SEQCRT) || TIPCRT AS CONTAS, VLRPGT, TABORI, NOMORI, FLGFLX,"
                               " FILREC, CODUSU, DATPGT, ATU_EM FROM TV_FIN WHERE TABORI = 'FIN' AND CODFIL = '001'"
                               " AND SEQUEN = :SEQ ORDER BY CONTAS"));
    q.ParamByName(QStringLiteral("SEQ")).SetAsString(seq);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        linhas << q.FieldByName(QStringLiteral("CONTAS")).AsString() + QLatin1Char(' ')
                      + QString::number(q.FieldByName(QStringLiteral("VLRPGT")).AsFloat(), 'f', 2) + QLatin1Char(' ')
                      + q.FieldByName(QStringLiteral("TABORI")).AsString() + QLatin1Char(' ')
                      + q.FieldByName(QStringLiteral("FLGFLX")).AsString() + QLatin1Char(' ')
                      + q.FieldByName(QStringLiteral("FILREC")).AsString() + QLatin1Char(' ')
                      + q.FieldByName(QStringLiteral("CODUSU")).AsString().trimmed();
        EXPECT_FALSE(q.FieldByName(QStringLiteral("NOMORI")).AsString().isEmpty());
        EXPECT_FALSE(q.FieldByName(QStringLiteral("ATU_EM")).IsNull());
    }
    EXPECT_EQ(linhas, QStringList({QStringLiteral("001/2G>001/914001N 123.45 FIN R 001 1"),
                                   QStringLiteral("001/914001N>001/2G 123.45 FIN R 001 1")}));

    // Per account: the movements of the view, the daily totals and the balance kept on the account
    // (its opening balances and the totals of the days after the earliest opening date) agree.
    EXPECT_EQ(Valor(QStringLiteral(
                        "SELECT COUNT(*) FROM ZV_CTA C"
                        "  LEFT JOIN (SELECT FILCTA, SEQCTA, TIPCTA, SUM(VLRPGT) AS V FROM TV_FIN GROUP BY 1, 2, 3) V"
                        "    ON V.FILCTA = C.CODFIL AND V.SEQCTA = C.SEQUEN AND V.TIPCTA = C.TIPCTA"
                        "  LEFT JOIN (SELECT FILCTA, SEQCTA, TIPCTA, SUM(VLRMOV) AS T FROM TR_CTA GROUP BY 1, 2, 3) T"
                        "    ON T.FILCTA = C.CODFIL AND T.SEQCTA = C.SEQUEN AND T.TIPCTA = C.TIPCTA"
                        "  LEFT JOIN (SELECT FILCTA, SEQCTA, TIPCTA, SUM(SALDO_INICIAL_R) AS R, MIN(DATA_INICIAL) AS D FROM ZV_CTAXFIL"
                        "              GROUP BY 1, 2, 3) I ON I.FILCTA = C.CODFIL AND I.SEQCTA = C.SEQUEN AND I.TIPCTA = C.TIPCTA"
                        " WHERE COALESCE(V.V, 0) <> COALESCE(T.T, 0)"
                        "    OR C.SALREA <> COALESCE(I.R, 0) + COALESCE((SELECT SUM(M.VLRMOV) FROM TR_CTA M WHERE M.FILCTA = C.CODFIL"
                        "                     AND M.SEQCTA = C.SEQUEN AND M.TIPCTA = C.TIPCTA"
                        "                     AND (I.D IS NULL OR M.DATMOV::pg_catalog.date > I.D::pg_catalog.date)), 0)"))
                  .toInt(),
              0);
    EXPECT_GT(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CTA WHERE SALREA <> 0")).toInt(), 1);

    // Reversed by hand to zero, the treasury's balance follows.
    const double antes = Valor(QStringLiteral("SELECT SALREA FROM ZV_CTA WHERE CODFIL = '001' AND SEQUEN = '    914001'")).toDouble();
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_FIN SET VLRMOV = 0 WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq));
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    EXPECT_NEAR(Valor(QStringLiteral("SELECT SALREA FROM ZV_CTA WHERE CODFIL = '001' AND SEQUEN = '    914001'")).toDouble(),
                antes - 123.45, 0.001);
}

// The balance kept on an account: the movements of its own type only (a document that names
// its number with another type moves another account), the opening balances of its branches
// and the movements of the days after the earliest opening date; an opening balance written,
// changed or removed moves the balance at once.
TEST_F(PlanoDeContas, SaldoDaContaComSaldoInicialEPelaChaveInteira)
{
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA) VALUES ('004', 7, 'N', 'Caixa com saldo inicial')"));
    const auto lanca = [&](const char* dia, const char* valor, const char* tipo) {
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_FIN (CODFIL, FILNUM, SEQNUM, TIPNUM, DATOPE, VLRMOV) VALUES"
                                          " ('004', '004', 7, '%3', TIMESTAMP '%1 10:00:00', %2)")
                               .arg(QLatin1String(dia), QLatin1String(valor), QLatin1String(tipo)));
    };
    const auto saldos = [&]() {
        return Texto(QStringLiteral("SELECT TO_CHAR(SALREA, 'FM999990.00') || '/' || TO_CHAR(SALARE, 'FM999990.00') FROM ZV_CTA"
                                    " WHERE CODFIL = '004' AND SEQUEN = '         7'"));
    };
    lanca("2031-01-05", "10", "N");
    lanca("2031-01-10", "20", "N");
    lanca("2031-01-11", "40", "N");
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    EXPECT_EQ(saldos(), QStringLiteral("70.00/0.00"));
    lanca("2031-01-12", "1000", "B");
    Conexao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    EXPECT_EQ(saldos(), QStringLiteral("70.00/0.00")) << "a movement of another type is not this account's";

    struct Caso {
        const char* sql;
        const char* saldos;
    };
    const Caso casos[] = {
        // Opening at the end of the 10th: the movements of the 5th and the 10th are in it.
        {"INSERT INTO ZV_CTAXFIL (FILCTA, SEQCTA, TIPCTA, CODFIL, DATA_INICIAL, SALDO_INICIAL_R, SALDO_INICIAL_A) VALUES"
         " ('004', 7, 'N', '004', TIMESTAMP '2031-01-10 00:00:00', 500, 25)",
         "540.00/25.00"},
        {"UPDATE ZV_CTAXFIL SET SALDO_INICIAL_R = 300 WHERE FILCTA = '004' AND SEQCTA = '         7'", "340.00/25.00"},
        // Another branch's opening adds; the earliest date decides which movements count.
        {"INSERT INTO ZV_CTAXFIL (FILCTA, SEQCTA, TIPCTA, CODFIL, DATA_INICIAL, SALDO_INICIAL_R) VALUES"
         " ('004', 7, 'N', '001', TIMESTAMP '2031-01-04 00:00:00', 100)",
         "470.00/25.00"},
        {"DELETE FROM ZV_CTAXFIL WHERE FILCTA = '004' AND SEQCTA = '         7'", "70.00/0.00"},
    };
    for (const Caso& c : casos) {
        Conexao()->ExecSQL(QString::fromLatin1(c.sql));
        EXPECT_EQ(saldos(), QString::fromLatin1(c.saldos)) << c.sql;
    }
}

TEST_F(PlanoDeContas, ContaEmUsoNaoEExcluida)
{
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA) VALUES ('004', 1, 'N', 'Com lançamento'),"
                                      " ('004', 2, 'G', 'Livre'), ('004', 11, 'N', 'Com dados bancários'), ('004', 12, 'N', 'Portador'),"
                                      " ('004', 13, 'G', 'Do sistema'), ('004', 16, 'G', 'Gerencial de usuário'),"
                                      " ('004', 17, 'N', 'Diferença de usuário'), ('004', 18, 'N', 'Correspondente'),"
                                      " ('004', 20, 'G', 'Conta de compra')"));
    for (const char* uso :
         {"INSERT INTO ZV_FIN (CODFIL, FILNUM, SEQNUM, TIPNUM, DATOPE, VLRMOV) VALUES ('004', '004', 1, 'N', LOCALTIMESTAMP(0), 5)",
          "INSERT INTO ZV_CTB (FILCTA, SEQCTA, TIPCTA) VALUES ('004', 11, 'N')",
          "INSERT INTO TD_COB (CODTAB, DESCOB, TIPCOB, FILCTA, SEQCTA, TIPCTA) VALUES (4012, 'Portador da conta', 'B', '004', 12, 'N')",
          "INSERT INTO TD_CTA (CFGCOL, FILCTA, SEQCTA, TIPCTA) VALUES ('CONTA_EM_USO', '004', 13, 'G')",
          "UPDATE ZV_USU SET FILGER = '004', SEQGER = 16, TIPGER = 'G', FILDIF = '004', SEQDIF = 17, TIPDIF = 'N' WHERE APEUSU = 'GERENTE'",
          "INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, FILVIN, SEQVIN, TIPVIN) VALUES ('004', 19, 'G', 'Com correspondente',"
          " '004', 18, 'N')",
          // A purchase on the account: its movements are reflected, and keep the account.
          "INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, VLRLIQ, FILCTA, SEQCTA,"
          " TIPCTA) VALUES ('001', '    917020', '001', '   401', '1', '   917020', 'C', 'A', TIMESTAMP '2031-02-01',"
          " TIMESTAMP '2031-02-01', 30, '004', 20, 'G')",
          "SELECT AtualizaFinanceiro()"})
        Conexao()->ExecSQL(QString::fromUtf8(uso));
    struct Caso {
        const char* conta;
        const char* onde;
    };
    const Caso casos[] = {
        {"CODFIL = '004' AND SEQUEN = '        11'", "dados bancários"},
        {"CODFIL = '004' AND SEQUEN = '        12'", "portadores"},
        {"CODFIL = '004' AND SEQUEN = '        13'", "contas do sistema"},
        {"CODFIL = '001' AND SEQUEN = '    914001'", "filiais"},
        {"CODFIL = '001' AND SEQUEN = '    914004'", "filiais"},
        {"CODFIL = '001' AND SEQUEN = '    914010'", "transferência"},
        {"CODFIL = '004' AND SEQUEN = '        16'", "usuários"},
        {"CODFIL = '004' AND SEQUEN = '        17'", "usuários"},
        {"CODFIL = '004' AND SEQUEN = '        18'", "correspondentes"},
        {"CODFIL = '004' AND SEQUEN = '         1'", "lançamentos financeiros"},
        {"CODFIL = '004' AND SEQUEN = '        20'", "movimentos de documentos"},
    };
    for (const Caso& c : casos) {
        try {
            Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_CTA WHERE %1").arg(QLatin1String(c.conta)));
            ADD_FAILURE() << c.conta << " excluída";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.onde))) << e.Message().toStdString();
        }
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CTA WHERE %1").arg(QLatin1String(c.conta))).toInt(), 1) << c.conta;
    }
    // A free account goes, and its settings per branch and default apportionments with it.
    for (const char* ajuste : {"INSERT INTO ZV_CTAXFIL (FILCTA, SEQCTA, TIPCTA, CODFIL, PERIOD, VLRPRE) VALUES ('004', 2, 'G', '004', 'M', 10)",
                               "INSERT INTO ZV_CTAXDCUS (FILCTA, SEQCTA, TIPCTA, CODCUS, RATEIO) VALUES ('004', 2, 'G', '1', 100)",
                               "INSERT INTO ZV_CTAXDCTR (FILCTA, SEQCTA, TIPCTA, CODCTR, RATEIO) VALUES ('004', 2, 'G', 1, 100)"})
        Conexao()->ExecSQL(QString::fromLatin1(ajuste));
    Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_CTA WHERE CODFIL = '004' AND SEQUEN = '         2'"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CTA WHERE CODFIL = '004' AND SEQUEN = '         2'")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM ZV_CTAXFIL WHERE FILCTA = '004' AND SEQCTA = '         2')"
                                   " + (SELECT COUNT(*) FROM ZV_CTAXDCUS WHERE FILCTA = '004' AND SEQCTA = '         2')"
                                   " + (SELECT COUNT(*) FROM ZV_CTAXDCTR WHERE FILCTA = '004' AND SEQCTA = '         2')"))
                  .toInt(),
              0);
}

// A group that limits a user's accounts or is a branch's treasury group is not removed.
TEST_F(PlanoDeContas, GrupoEmUsoNaoEExcluido)
{
    const QString doUsuario = Texto(QStringLiteral("INSERT INTO ZV_ECT (CODFIL, TITECT) VALUES ('004', 'Do usuário') RETURNING SEQUEN"));
    const QString tesouraria = Texto(QStringLiteral("INSERT INTO ZV_ECT (CODFIL, TITECT) VALUES ('004', 'Tesouraria') RETURNING SEQUEN"));
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_USU SET FILECT = '004', SEQECT = '%1' WHERE APEUSU = 'GERENTE'").arg(doUsuario));
    // The configuration tool writes the number plain.
    Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET FILTES = '004', SEQTES = '%1' WHERE CODFIL = '002'").arg(tesouraria.trimmed()));
    struct Caso {
        QString grupo;
        const char* onde;
    };
    for (const Caso& c : {Caso{doUsuario, "usuários"}, Caso{tesouraria, "tesouraria"}}) {
        try {
            Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_ECT WHERE CODFIL = '004' AND SEQUEN = '%1'").arg(c.grupo));
            ADD_FAILURE() << c.onde << " excluído";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.onde))) << e.Message().toStdString();
        }
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_ECT WHERE CODFIL = '004' AND SEQUEN = '%1'").arg(c.grupo)).toInt(), 1);
    }
}

// What the database refuses in the chart: types and applicabilities outside their lists, orders
// below 1, two accounts of one group with one order (checked at commit, so a save may swap
// them), a group under a group that does not exist or under one of its own subgroups.
TEST_F(PlanoDeContas, PlanoRecusaTiposOrdensEGruposInvalidos)
{
    const QString a = Texto(QStringLiteral("INSERT INTO ZV_ECT (CODFIL, TITECT, ORDECT) VALUES ('004', 'A', 7) RETURNING SEQUEN"));
    const QString b = Texto(QStringLiteral("INSERT INTO ZV_ECT (CODFIL, TITECT, FILECT, SEQECT, ORDECT) VALUES ('004', 'B', '004', '%1', 1)"
                                           " RETURNING SEQUEN")
                                .arg(a));
    const QString c = Texto(QStringLiteral("INSERT INTO ZV_ECT (CODFIL, TITECT, FILECT, SEQECT, ORDECT) VALUES ('004', 'C', '004', '%1', 1)"
                                           " RETURNING SEQUEN")
                                .arg(b));
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA, FILECT, SEQECT, ORDCTA, APLNUM) VALUES"
                                      " ('004', 71, 'N', 'Um', '004', '%1', 1, 'B'), ('004', 72, 'N', 'Dois', '004', '%1', 2, 'C')")
                           .arg(b));
    const QString recusas[] = {
        QStringLiteral("INSERT INTO ZV_CTA (CODFIL, TIPCTA, TITCTA) VALUES ('004', 'B', 'Banco de antes')"),
        QStringLiteral("INSERT INTO ZV_CTA (CODFIL, TIPCTA, TITCTA) VALUES ('004', 'D', 'Diferença de antes')"),
        QStringLiteral("INSERT INTO ZV_CTA (CODFIL, TIPCTA, TITCTA, APLNUM) VALUES ('004', 'N', 'Aplicabilidade', 'X')"),
        QStringLiteral("UPDATE ZV_CTA SET ORDCTA = 1 WHERE CODFIL = '004' AND SEQUEN = '        72'"),
        QStringLiteral("UPDATE ZV_CTA SET ORDCTA = 0 WHERE CODFIL = '004' AND SEQUEN = '        72'"),
        QStringLiteral("UPDATE ZV_ECT SET ORDECT = 0 WHERE CODFIL = '004' AND SEQUEN = '%1'").arg(a),
        QStringLiteral("UPDATE ZV_ECT SET FILECT = '004', SEQECT = '%1' WHERE CODFIL = '004' AND SEQUEN = '%2'").arg(b, a),
        QStringLiteral("UPDATE ZV_ECT SET FILECT = '004', SEQECT = '%1' WHERE CODFIL = '004' AND SEQUEN = '%2'").arg(c, a),
        QStringLiteral("INSERT INTO ZV_ECT (CODFIL, TITECT, FILECT, SEQECT) VALUES ('004', 'Sem pai', '004', 999999999)"),
    };
    for (const QString& sql : recusas)
        EXPECT_THROW(Conexao()->ExecSQL(sql), Exception) << sql.toStdString();
    EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(CHVPAI, '-') FROM ZV_ECT WHERE CODFIL = '004' AND SEQUEN = '%1'").arg(a)),
              QStringLiteral("-"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_ECT WHERE TITECT = 'Sem pai'")).toInt(), 0);

    // Swapped in one transaction, the orders stay unique at the end.
    {
        TTransacaoEscopo t(Conexao());
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CTA SET ORDCTA = 2 WHERE CODFIL = '004' AND SEQUEN = '        71'"));
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CTA SET ORDCTA = 1 WHERE CODFIL = '004' AND SEQUEN = '        72'"));
        t.Commit();
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT string_agg(TRIM(SEQUEN) || ':' || ORDCTA, ',' ORDER BY SEQUEN) FROM ZV_CTA"
                                   " WHERE CODFIL = '004' AND SEQECT = '%1'")
                        .arg(b)),
              QStringLiteral("71:2,72:1"));
    // Every type and applicability of the lists is taken.
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, TIPCTA, TITCTA, APLNUM) VALUES ('004', 'M', 'Trânsito', 'G'),"
                                      " ('004', 'G', 'Gerencial', 'G'), ('004', 'N', 'Aplicações', 'A'), ('004', 'N', 'Não definida', 'N'),"
                                      " ('004', 'N', 'Diferença', 'D')"));
}

// Tables that name an account get its number right-aligned whoever writes them (a plain number,
// a trimmed text), so a join on the three key columns finds the account.
TEST_F(PlanoDeContas, NumeroDaContaNasOutrasTabelasFicaAlinhado)
{
    for (const char* escrita : {"INSERT INTO TD_CTA (CFGCOL, FILCTA, SEQCTA, TIPCTA) VALUES ('CONTA_TESTE', '001', 11, 'G')",
                                "UPDATE TD_FIL SET TESSEQ = '914001 ' WHERE CODFIL = '001'",
                                "UPDATE ZV_USU SET FILDIF = '001', SEQDIF = '9001', TIPDIF = 'N' WHERE APEUSU = 'GERENTE'",
                                "INSERT INTO ZV_CTAXDCUS (FILCTA, SEQCTA, TIPCTA, CODCUS, RATEIO) VALUES ('001', '  2', 'G', '1', 100)"})
        Conexao()->ExecSQL(QString::fromLatin1(escrita));
    struct Caso {
        const char* sql;
        const char* esperado;
    };
    const Caso casos[] = {
        {"SELECT CTA.TITCTA FROM TD_CTA X JOIN ZV_CTA CTA ON CTA.CODFIL = X.FILCTA AND CTA.SEQUEN = X.SEQCTA"
         " AND CTA.TIPCTA = X.TIPCTA WHERE X.CFGCOL = 'CONTA_TESTE'",
         "Material de consumo"},
        {"SELECT CTA.TITCTA FROM TD_FIL X JOIN ZV_CTA CTA ON CTA.CODFIL = X.TESFIL AND CTA.SEQUEN = X.TESSEQ"
         " AND CTA.TIPCTA = X.TESTIP WHERE X.CODFIL = '001'",
         "Tesouraria Matriz"},
        {"SELECT CTA.APLNUM FROM ZV_USU X JOIN ZV_CTA CTA ON CTA.CODFIL = X.FILDIF AND CTA.SEQUEN = X.SEQDIF"
         " AND CTA.TIPCTA = X.TIPDIF WHERE X.APEUSU = 'GERENTE'",
         "D"},
        {"SELECT '[' || SEQCTA || ']' FROM ZV_CTAXDCUS WHERE FILCTA = '001' AND CODCUS = '1' AND SEQCTA = '         2'",
         "[         2]"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Texto(QString::fromLatin1(c.sql)).trimmed(), QString::fromUtf8(c.esperado)) << c.sql;
}

// Every table that names an account by a branch, number and type triple of columns (FILCTA,
// SEQCTA, TIPCTA; TESFIL, TESSEQ, TESTIP; ...) keeps the number aligned by its trigger, so a
// table that begins naming an account without it shows here. Left out: the chart itself (its own
// trigger), the reflection and daily totals (written by the update from aligned numbers) and the
// freight bill of a purchase (FILFRE, SEQFRE, TIPFRE name a document, not an account).
TEST_F(PlanoDeContas, TodaTabelaQueNomeiaContaAlinhaONumero)
{
    TZQuery q(Conexao());
    q.SQL().Add(QStringLiteral(
        "SELECT C.TABLE_NAME || '.' || C.COLUMN_NAME AS COLUNA,"
        "       CASE WHEN EXISTS (SELECT 1 FROM pg_trigger G"
        "                          WHERE G.tgrelid = (quote_ident(C.table_schema) || '.' || quote_ident(C.table_name))::regclass"
        "                            AND G.tgname = 'tg_' || C.table_name || '_conta'"
        "                            AND position(C.column_name IN encode(G.tgargs, 'escape')) > 0) THEN 'T' ELSE 'F' END AS ALINHA"
        "  FROM information_schema.columns C"
        "  JOIN information_schema.tables T ON T.table_schema = C.table_schema AND T.table_name = C.table_name"
        "   AND T.table_type = 'BASE TABLE'"
        " WHERE C.table_schema = current_schema() AND C.column_name LIKE '%seq%'"
        "   AND C.table_name NOT IN ('zv_cta', 'zv_ect', 'tr_fin', 'tr_cta')"
        "   AND (C.table_name, C.column_name) <> ('zv_com', 'seqfre')"
        "   AND EXISTS (SELECT 1 FROM information_schema.columns F WHERE F.table_schema = C.table_schema"
        "                  AND F.table_name = C.table_name AND F.column_name = replace(C.column_name, 'seq', 'fil'))"
        "   AND EXISTS (SELECT 1 FROM information_schema.columns P WHERE P.table_schema = C.table_schema"
        "                  AND P.table_name = C.table_name AND P.column_name = replace(C.column_name, 'seq', 'tip'))"
        " ORDER BY 1"));
    q.Open();
    QStringList colunas, semAlinhamento;
    for (q.First(); !q.Eof(); q.Next()) {
        colunas << q.FieldByName(QStringLiteral("COLUNA")).AsString();
        if (q.FieldByName(QStringLiteral("ALINHA")).AsString() != QLatin1String("T"))
            semAlinhamento << colunas.last();
    }
    // The search finds the account columns of every kind of name.
    for (const char* c : {"td_fil.tesseq", "td_fil.seq_ct", "zv_cfg.seqcta_trn", "zv_usu.seqdif", "zv_ctaxdcus.seqcta"})
        EXPECT_TRUE(colunas.contains(QLatin1String(c))) << c;
    EXPECT_EQ(semAlinhamento.join(QStringLiteral(", ")), QString());
}

TEST_F(PlanoDeContas, NumeroEOrdemDeNovosGruposEContas)
{
    using namespace ZVPlanoContas;
    // Another tool wrote groups of branch 001 with the numbers the sequence gives next: they are skipped.
    const qint64 proximo = Valor(QStringLiteral("SELECT nextval('SQECT') + 1")).toLongLong();
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_ECT (CODFIL, SEQUEN, TITECT) VALUES ('001', %1, 'Escrito por fora'),"
                                      " ('001', %2, 'Escrito por fora 2')")
                           .arg(proximo)
                           .arg(proximo + 1));
    const QString numero = NumeroNovoGrupo(Conexao(), QStringLiteral("001"));
    EXPECT_EQ(numero, QString::number(proximo + 2).rightJustified(10));
    EXPECT_NE(NumeroNovoGrupo(Conexao(), QStringLiteral("001")), numero);

    // A top-level group counts the other top-level groups (null parent), whatever the number width.
    const int topo = Valor(QStringLiteral("SELECT MAX(ORDECT) + 1 FROM ZV_ECT WHERE FILECT IS NULL")).toInt();
    EXPECT_EQ(OrdemNovoGrupo(Conexao(), QString(), QString()), topo);
    EXPECT_EQ(OrdemNovoGrupo(Conexao(), QStringLiteral("001"), QStringLiteral("917001")), 4);
    EXPECT_EQ(OrdemNovoGrupo(Conexao(), QStringLiteral("001"), QStringLiteral("    917006")), 3);
    EXPECT_EQ(OrdemNovoGrupo(Conexao(), QStringLiteral("001"), QStringLiteral("917002")), 1) << "first child";

    // Accounts: after the highest order of the group, each one already placed adding 1.
    const int caixas = Valor(QStringLiteral("SELECT MAX(ORDCTA) FROM ZV_CTA WHERE FILECT = '001' AND SEQECT = '    917002'")).toInt();
    EXPECT_EQ(OrdemNovaConta(Conexao(), QStringLiteral("001"), QStringLiteral("917002")), caixas + 1);
    EXPECT_EQ(OrdemNovaConta(Conexao(), QStringLiteral("001"), QStringLiteral("917002"), 2), caixas + 3);
    EXPECT_EQ(OrdemNovaConta(Conexao(), QStringLiteral("001"), QStringLiteral("917001")), 1) << "a group without accounts";
}
} // namespace
