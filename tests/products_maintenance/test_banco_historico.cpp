// What the database keeps and answers for the product history, over the demo coffee maker
// HIS-CAFETEIRA (001/098301): the change logs of prices, grade items and products written by
// the database with the user and the access-register row of the connection that changed the
// row (and only the database writes them); the stock of a branch at a date; the goods in
// transit to a branch and the goods sold for future delivery.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class BancoHistorico : public ZVDatabaseTest {
protected:
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    static double Numero(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toDouble(); }
    static int Logs()
    {
        return Conexao()
            ->ExecSQLScalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM TL_PRE) + (SELECT COUNT(*) FROM TL_GRA) + "
                                           "(SELECT COUNT(*) FROM TL_PRO)"))
            .toInt();
    }
};

// GERENTE changes the item through a session that registered its access row: every log row
// carries GERENTE's key and that row, the old and new values of what changed, the price
// before and after. Nothing changed (or ATU_EM alone) writes nothing; one statement over
// several rows writes one row each; the user cannot write the logs himself.
TEST_F(BancoHistorico, LogsDeAlteracaoComUsuarioESessao)
{
    std::unique_ptr<TZConnection> sessao(ConectaBancoTeste(s_banco, QStringLiteral("GERENTE"), QStringLiteral("Tarvix25")));
    const QString pid = sessao->ExecSQLScalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_UID (CODUID, SESSION_ID, TERMIN, USEROS, NOMMAQ, NOMSIS, VERSIS, VERBAS) "
                                      "VALUES (98301, %1, 'F', 'joao', 'CAIXA01', 'Tarvix', '1.0', 7)")
                           .arg(pid));
    const QString item = QStringLiteral("FILMAT = '001' AND CODMAT = '098301'");
    const QString preco1 = "SEQPRE = '" + Valor("SELECT SEQUEN FROM ZV_PRE WHERE " + item + " AND CODPRE = 1") + "'";
    const QString preco3 = "SEQPRE = '" + Valor("SELECT SEQUEN FROM ZV_PRE WHERE " + item + " AND CODPRE = 3") + "'";
    struct Caso {
        const char* nome;
        QString comando, log, onde, esperado;
    } casos[] = {
        {"preço alterado", "UPDATE ZV_PRE SET PRECOV = 209.90 WHERE " + item + " AND CODPRE = 1", "TL_PRE", preco1,
         "PRECOV: 199.9000 -> 209.9000\r\n|199.9000|209.9000"},
        {"preço excluído", "DELETE FROM ZV_PRE WHERE " + item + " AND CODPRE = 3", "TL_PRE", preco3,
         "Preço excluído|189.9000|"},
        {"item da grade alterado", "UPDATE ZV_GRA SET ITEDIV = 'PRETO', LOCALI = NULL WHERE " + item, "TL_GRA", item,
         "ITEDIV: INOX -> PRETO\r\nLOCALI: CORREDOR 5 -> \r\n"},
        {"item da grade incluído",
         "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, SIGNAT) VALUES ('001', '098301', 0, 220, "
         "'HIS-CAFETEIRA-220', 1)",
         "TL_GRA", item + " AND CODTAM = 220", "Item da grade incluído"},
        {"item da grade excluído", "DELETE FROM ZV_GRA WHERE " + item + " AND CODTAM = 220", "TL_GRA",
         item + " AND CODTAM = 220", "Item da grade excluído"},
        {"produto alterado", "UPDATE ZV_PRO SET DESMAT = 'CAFETEIRA', ATU_EM = LOCALTIMESTAMP WHERE " + item, "TL_PRO",
         item, "DESMAT: CAFETEIRA ELETRICA -> CAFETEIRA\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        sessao->ExecSQL(c.comando);
        // A price's log also tells the price before and after.
        const QString precos = c.log == QLatin1String("TL_PRE")
                                   ? QStringLiteral(" || '|' || COALESCE(PREANT::text, '') || '|' || COALESCE(PRECOV::text, '')")
                                   : QString();
        EXPECT_EQ(Valor("SELECT MSGLOG" + precos + " FROM " + c.log + " WHERE " + c.onde + " ORDER BY SEQUEN DESC LIMIT 1"),
                  c.esperado);
        EXPECT_EQ(Valor("SELECT FILUSU || CODUSU || '/' || CODUID FROM " + c.log + " WHERE " + c.onde +
                        " ORDER BY SEQUEN DESC LIMIT 1"),
                  "001  1/98301");
    }

    const int antes = Logs();
    for (const QString& semMudanca :
         {"UPDATE ZV_PRE SET PRECOV = PRECOV WHERE " + item, "UPDATE ZV_PRO SET ATU_EM = LOCALTIMESTAMP WHERE " + item,
          "UPDATE ZV_GRA SET ITEDIV = ITEDIV WHERE " + item})
        sessao->ExecSQL(semMudanca);
    EXPECT_EQ(Logs(), antes);
    sessao->ExecSQL("UPDATE ZV_PRE SET PRECOV = PRECOV + 1 WHERE " + item);
    EXPECT_EQ(Logs(), antes + 2);

    EXPECT_ANY_THROW(sessao->ExecSQL(QStringLiteral("INSERT INTO TL_PRE (FILPRE, SEQPRE) VALUES ('001', 'X')")));
    EXPECT_ANY_THROW(sessao->ExecSQL(QStringLiteral("DELETE FROM TL_GRA")));
    sessao.reset();
    Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_UID WHERE CODUID = 98301"));
}

// The stock of a branch at the end of a day: the current balance for today, else the
// closing balance of the last movement summary up to that day; of one kind or of all.
TEST_F(BancoHistorico, SaldoDaFilialNoDiaPorEstoque)
{
    const QString mes = QStringLiteral("date_trunc('month', LOCALTIMESTAMP(0))");
    struct Caso {
        const char* nome;
        QString dia, filial, estoque;
        double esperado;
    } casos[] = {
        {"hoje, todos os estoques", "LOCALTIMESTAMP(0)", "001", "", 38},
        {"hoje, principal", "LOCALTIMESTAMP(0)", "001", "0", 34},
        {"hoje, loja", "LOCALTIMESTAMP(0)", "001", "1", 4},
        {"hoje, outra filial", "LOCALTIMESTAMP(0)", "002", "", 6},
        {"após a perda de M-3", mes + " - interval '3 months' + interval '27 days'", "001", "", 23},
        {"dia 16 de M-2, os dois estoques", mes + " - interval '2 months' + interval '15 days'", "001", "", 37},
        {"dia 16 de M-2, loja", mes + " - interval '2 months' + interval '15 days'", "001", "1", 4},
        {"dia da primeira compra, à noite", mes + " - interval '6 months' + interval '4 days 23 hours'", "001", "0", 10},
        {"antes de qualquer movimento", mes + " - interval '7 months'", "001", "", 0},
        {"outra filial antes da compra", mes + " - interval '2 months'", "002", "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString estoque = c.estoque.isEmpty() ? QString() : QStringLiteral(", ") + c.estoque;
        EXPECT_DOUBLE_EQ(Numero("SELECT SaldoDaFilial(CAST(" + c.dia + " AS TIMESTAMP), '001', '098301', 0, 0, '" +
                                c.filial + "'" + estoque + ")"),
                         c.esperado);
    }
}

// The transfer of 2 sent to branch 002 two days ago is in transit to 002 until a purchase
// item there names it; the future-delivery sale of 3 (nature 9831) is bound in branch 001
// until its future quantity is delivered. Both calls in every form their callers use.
TEST_F(BancoHistorico, EmTransitoEVinculoFuturo)
{
    const QString transferencia = QStringLiteral("CODFIL = '001' AND SEQUEN = '    983104'");
    const QString futura = QStringLiteral("CODFIL = '001' AND SEQUEN = '    983103'");
    const QString transito = QStringLiteral("SaldoEmTransito('001', '098301', 0, 0, 0, '002')");
    const QString vinculo = QStringLiteral("SaldoVinculoFuturo('001', NULL, '001', '098301', 0, 0, 0)");
    struct Caso {
        const char* nome;
        QString altera, desfaz, expressao;
        double esperado;
    } casos[] = {
        {"em trânsito, todas as filiais e estoques", "", "", "SaldoEmTransito('001', '098301', 0, 0)", 2},
        {"em trânsito para a 002", "", "", transito, 2},
        {"nada em trânsito para a 001", "", "", "SaldoEmTransito('001', '098301', 0, 0, 0, '001')", 0},
        {"nada em trânsito no estoque 1", "", "", "SaldoEmTransito('001', '098301', 0, 0, 1, '002')", 0},
        {"recebida na 002",
         "INSERT INTO ZV_TRA (CODFIL, SEQUEN, FILICO, SEQICO, NUMICO, FILIVE, SEQIVE, NUMIVE) "
         "VALUES ('002', '    983199', '002', '    983007', 1, '001', '    983104', 1)",
         "DELETE FROM ZV_TRA WHERE CODFIL = '002' AND SEQUEN = '    983199'", transito, 0},
        {"transferência cancelada", "UPDATE ZV_VEN SET FLGEST = 'C' WHERE " + transferencia,
         "UPDATE ZV_VEN SET FLGEST = 'A' WHERE " + transferencia, transito, 0},
        {"entrega futura, toda natureza", "", "", vinculo, 3},
        {"entrega futura, natureza como número", "", "",
         "SaldoVinculoFuturo('001', CAST(9831 AS NUMERIC(6)), '001', '098301', 0, 0, 0)", 3},
        {"entrega futura, natureza como texto", "", "", "SaldoVinculoFuturo('001', '9831', '001', '098301', 0, 0, 0)", 3},
        {"outra natureza", "", "", "SaldoVinculoFuturo('001', 1, '001', '098301', 0, 0, 0)", 0},
        {"outra filial", "", "", "SaldoVinculoFuturo('002', NULL, '001', '098301', 0, 0, 0)", 0},
        {"item cancelado", "UPDATE ZV_IVE SET SITMOV = 'C' WHERE " + futura,
         "UPDATE ZV_IVE SET SITMOV = 'N' WHERE " + futura, vinculo, 0},
        {"entregue", "UPDATE ZV_IVE SET QTDFUT = 0 WHERE " + futura, "UPDATE ZV_IVE SET QTDFUT = 3 WHERE " + futura,
         vinculo, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.altera.isEmpty())
            Conexao()->ExecSQL(c.altera);
        EXPECT_DOUBLE_EQ(Numero("SELECT " + c.expressao), c.esperado);
        if (!c.desfaz.isEmpty())
            Conexao()->ExecSQL(c.desfaz);
    }
}

} // namespace
