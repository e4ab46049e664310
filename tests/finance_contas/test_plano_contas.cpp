// The chart of accounts in the database: account numbering, the keys of the groups, the codes
// and paths shown for accounts and groups, and the movements per account with their balances.
#include "ZVTestDb.h"
#include "ZVUPlanoContas.h"
#include "ZVUDataSet.h"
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

    // Per account: the movements of the view, the daily totals and the balance kept on the account agree.
    EXPECT_EQ(Valor(QStringLiteral(
                        "SELECT COUNT(*) FROM ZV_CTA C"
                        "  LEFT JOIN (SELECT FILCTA, SEQCTA, TIPCTA, SUM(VLRPGT) AS V FROM TV_FIN GROUP BY 1, 2, 3) V"
                        "    ON V.FILCTA = C.CODFIL AND V.SEQCTA = C.SEQUEN AND V.TIPCTA = C.TIPCTA"
                        "  LEFT JOIN (SELECT FILCTA, SEQCTA, TIPCTA, SUM(VLRMOV) AS T FROM TR_CTA GROUP BY 1, 2, 3) T"
                        "    ON T.FILCTA = C.CODFIL AND T.SEQCTA = C.SEQUEN AND T.TIPCTA = C.TIPCTA"
                        " WHERE COALESCE(V.V, 0) <> COALESCE(T.T, 0) OR C.SALREA <> COALESCE(T.T, 0)"))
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

TEST_F(PlanoDeContas, ContaEmUsoNaoEExcluida)
{
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_CTA (CODFIL, SEQUEN, TIPCTA, TITCTA) VALUES ('004', 1, 'N', 'Com lançamento'),"
                                      " ('004', 2, 'G', 'Livre')"));
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_FIN (CODFIL, FILNUM, SEQNUM, TIPNUM, DATOPE, VLRMOV) VALUES"
                                      " ('004', '004', 1, 'N', LOCALTIMESTAMP(0), 5)"));
    struct Caso {
        const char* conta;
        const char* onde;
    };
    const Caso casos[] = {
        {"CODFIL = '001' AND SEQUEN = '    914001'", "filiais"},
        {"CODFIL = '001' AND SEQUEN = '    914010'", "transferência"},
        {"CODFIL = '004' AND SEQUEN = '         1'", "lançamentos financeiros"},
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
    Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_CTA WHERE CODFIL = '004' AND SEQUEN = '         2'"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CTA WHERE CODFIL = '004' AND SEQUEN = '         2'")).toInt(), 0);
}

// Tables that name an account get its number right-aligned whoever writes them (a plain number,
// a trimmed text), so a join on the three key columns finds the account.
TEST_F(PlanoDeContas, NumeroDaContaNasOutrasTabelasFicaAlinhado)
{
    for (const char* escrita : {"INSERT INTO TD_CTA (CFGCOL, FILCTA, SEQCTA, TIPCTA) VALUES ('CONTA_TESTE', '001', 11, 'G')",
                                "UPDATE TD_FIL SET TESSEQ = '914001 ' WHERE CODFIL = '001'",
                                "UPDATE ZV_USU SET FILDIF = '001', SEQDIF = '9001', TIPDIF = 'N' WHERE APEUSU = 'GERENTE'",
                                "INSERT INTO ZV_CTAXDCUS (CODFIL, SEQCTA, CODCUS, RATEIO) VALUES ('001', '  2', '1', 100)"})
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
        {"SELECT '[' || SEQCTA || ']' FROM ZV_CTAXDCUS WHERE CODFIL = '001' AND CODCUS = '1' AND SEQCTA = '         2'",
         "[         2]"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Texto(QString::fromLatin1(c.sql)).trimmed(), QString::fromUtf8(c.esperado)) << c.sql;
}

TEST_F(PlanoDeContas, NumeroEOrdemDeNovosGruposEContas)
{
    using namespace ZVPlanoContas;
    const QString numero = NumeroNovoGrupo(Conexao());
    EXPECT_EQ(numero.size(), 10);
    EXPECT_EQ(numero, numero.trimmed().rightJustified(10));
    EXPECT_NE(NumeroNovoGrupo(Conexao()), numero);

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
