// The runner of the point-of-sale transaction scripts on the real server: how a script is
// read (comments, IGNORE markers, the missing ";"), the rows-touched checks, a failing
// statement, a transaction already in ZV_LID, the cash check and a script's own ROLLBACK, with
// what stays in the database after each run.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMANUT.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString Q = QStringLiteral("\r\n");

class ExecutaScriptPDV : public ZVDatabaseTest {
protected:
    static TTransacaoPDV Transacao(int trn, const QString& valor, const QString& tipo = QStringLiteral("VEN"))
    {
        TTransacaoPDV t;
        t.valores = {{"CODFIL", "924"}, {"NUMECF", "0001"}, {"TRN_ID", trn},
                     {"DATHOR", QDateTime(QDate(2026, 12, 1), QTime(10, 30, 15))}, {"CODSER", "1"},
                     {"CUPFIS", QString::number(1000 + trn)}, {"TIPOPE", tipo}, {"VLROPE", valor}, {"VERSAO", "5.4d"},
                     {"RELEAS", 2}, {"VERBAS", 194}, {"CONGNF", 7}, {"CONCOO", 55}, {"BUILD", 10537},
                     {"DATFIS", QDate(2026, 12, 1)}};
        return t;
    }
    // A cash operation of the transaction as the point-of-sale scripts write it.
    static QString Operacao(int trn, int numero, const QString& valor)
    {
        return QStringLiteral("INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE) VALUES ('924', '0001', %1, %2, %3)")
            .arg(trn)
            .arg(numero)
            .arg(valor);
    }
    static int Conta(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toInt(); }
    static int LinhasLid(int trn) { return Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_LID WHERE CODFIL = '924' AND TRN_ID = %1").arg(trn)); }
    static int LinhasOpe(int trn) { return Conta(QStringLiteral("SELECT COUNT(*) FROM ZV_OPE WHERE CODFIL = '924' AND TRN_ID = %1").arg(trn)); }
    // The result with the server's date and time replaced by <DATA>.
    static QString SemData(const QString& r)
    {
        return QString(r).replace(QRegularExpression(QStringLiteral("\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}")), QStringLiteral("<DATA>"));
    }
};

struct CasoScript {
    const char* nome;
    int trn;
    QString valor;
    QString script;
    QString resultado;   // exact, with <DATA> for the server's clock; "~x" = begins with x
    int lid;             // ZV_LID rows of the transaction after the run
    int ope;             // ZV_OPE rows of the transaction after the run
};

TEST_F(ExecutaScriptPDV, TabelaDeCasos)
{
    auto op = [](int trn, int n, const char* v) { return Operacao(trn, n, QString::fromLatin1(v)); };
    auto lid = [](int trn) {
        return QStringLiteral("INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, VLROPE) VALUES ('924', '0001', %1, 10)").arg(trn);
    };
    const QString cabecalho = Q + QStringLiteral("-- Tentativa realizada em <DATA>") + Q + QStringLiteral("-- Instrução 2") + Q;
    const std::vector<CasoScript> casos = {
        {"sem ponto e vírgula", 1, "10", op(1, 1, "-10") + Q + op(1, 2, "10"), QStringLiteral("-- Não foi encontrado \";\"."), 0, 0},
        {"ponto e vírgula só em comentário", 2, "10", op(2, 1, "-10") + QStringLiteral(" -- fim;") + Q + QStringLiteral("/* ; */"),
         QStringLiteral("-- Não foi encontrado \";\"."), 0, 0},
        // "--" cuts the rest of its line (the "/*" after it too); a block comment ends at the end
        // of its line and takes the statement after its "*/" with it.
        {"comentários cortados", 3, "10",
         op(3, 1, "-10") + QStringLiteral(" -- primeiro; /* ainda") + Q + QStringLiteral(";") + Q + op(3, 2, "10")
             + QStringLiteral("; /* bloco ; */ DELETE FROM ZV_OPE;") + Q + QStringLiteral("sobra sem ponto e vírgula"),
         QString(), 1, 2},
        {"IGNORE sem linhas passa", 4, "10",
         QStringLiteral("/*IGNORE 0*/ DELETE FROM ZV_OPE WHERE TRN_ID = -1;") + Q + QStringLiteral("/*ignore=0*/ UPDATE ZV_OPE SET VLROPE = 0 WHERE TRN_ID = -1;")
             + Q + op(4, 1, "-10") + QStringLiteral(";") + Q + op(4, 2, "10") + QStringLiteral(";"),
         QString(), 1, 2},
        {"DELETE sem linhas falha", 5, "10", op(5, 1, "-10") + QStringLiteral(";") + Q + QStringLiteral("DELETE FROM ZV_OPE WHERE TRN_ID = -1;"),
         QStringLiteral("-- Instrução número: 2") + Q + QStringLiteral("-- DELETE não excluiu nenhuma linha") + Q, 0, 0},
        {"UPDATE sem linhas falha", 6, "10", QStringLiteral("UPDATE ZV_OPE SET VLROPE = 1 WHERE TRN_ID = -1;"),
         QStringLiteral("-- Instrução número: 1") + Q + QStringLiteral("-- UPDATE não atualizou nenhuma linha") + Q, 0, 0},
        {"instrução com erro desfaz tudo", 7, "10", op(7, 1, "-10") + QStringLiteral(";") + Q + QStringLiteral("INSERT INTO ZV_NAO_EXISTE VALUES (1);"),
         QStringLiteral("~-- Instrução número: 2") + Q + QStringLiteral("-- "), 0, 0},
        {"débitos e créditos diferentes", 8, "8", op(8, 1, "-10") + QStringLiteral(";") + Q + op(8, 2, "8") + QStringLiteral(";"),
         cabecalho + QStringLiteral("-- Erro de diferença entre valores de Operação de Caixa. - Débitos (10) e Créditos (8).") + Q, 0, 0},
        {"créditos abaixo do valor", 9, "10,5", op(9, 1, "-5.25") + QStringLiteral(";") + Q + op(9, 2, "5.25") + QStringLiteral(";"),
         cabecalho + QStringLiteral("-- Erro de diferença entre valores de Operação de Caixa.(10,5) <> (5,25).") + Q, 0, 0},
        {"ROLLBACK do próprio script", 10, "10", op(10, 1, "-10") + QStringLiteral(";") + Q + op(10, 2, "10") + QStringLiteral(";") + Q + QStringLiteral("ROLLBACK;"),
         QString(), 0, 0},
        {"script limpo com EXECUTE", 11, "10",
         QStringLiteral("EXECUTE AGORA();") + Q + op(11, 1, "-10") + QStringLiteral(";") + Q + op(11, 2, "10") + QStringLiteral(";"), QString(), 1, 2},
        {"EXECUTE depois da primeira instrução", 12, "10",
         op(12, 1, "-10") + QStringLiteral(";") + Q + QStringLiteral("EXECUTE AGORA();") + Q + op(12, 2, "10") + QStringLiteral(";"), QString(), 1, 2},
        {"EXECUTE marcado com IGNORE", 13, "10",
         op(13, 1, "-10") + QStringLiteral(";") + Q + QStringLiteral("/*IGNORE 0*/ EXECUTE AGORA();") + Q + op(13, 2, "10") + QStringLiteral(";"),
         QString(), 1, 2},
        // After the script's own ROLLBACK the rest still runs in one transaction: a later failure
        // undoes it, and a clean end keeps it.
        // (The ROLLBACK also undoes the runner's ZV_LID row, which the cash operations need.)
        {"ROLLBACK no meio e falha depois", 14, "10",
         op(14, 1, "-10") + QStringLiteral(";") + Q + QStringLiteral("ROLLBACK;") + Q + lid(14) + QStringLiteral(";") + Q
             + QStringLiteral("DELETE FROM ZV_OPE WHERE TRN_ID = -1;"),
         QStringLiteral("-- Instrução número: 4") + Q + QStringLiteral("-- DELETE não excluiu nenhuma linha") + Q, 0, 0},
        {"ROLLBACK no meio e o resto confirmado", 15, "10",
         op(15, 1, "-10") + QStringLiteral(";") + Q + QStringLiteral("ROLLBACK;") + Q + lid(15) + QStringLiteral(";") + Q
             + op(15, 2, "-10") + QStringLiteral(";") + Q + op(15, 3, "10") + QStringLiteral(";"),
         QString(), 1, 2},
    };
    for (const CasoScript& c : casos) {
        SCOPED_TRACE(c.nome);
        QString resultado = QStringLiteral("lixo");
        ExecutaScript(Conexao(), Transacao(c.trn, c.valor), c.script, resultado);
        if (c.resultado.startsWith(QLatin1Char('~')))
            EXPECT_TRUE(resultado.startsWith(c.resultado.mid(1))) << resultado.toStdString();
        else
            EXPECT_EQ(SemData(resultado), c.resultado) << resultado.toStdString();
        EXPECT_FALSE(TransacaoAbertaNoServidor(Conexao()));
        EXPECT_FALSE(Conexao()->InTransaction());
        EXPECT_EQ(LinhasLid(c.trn), c.lid);
        EXPECT_EQ(LinhasOpe(c.trn), c.ope);
    }
}

TEST_F(ExecutaScriptPDV, LinhaDeZV_LIDComOsValoresTipados)
{
    QString resultado;
    ExecutaScript(Conexao(), Transacao(20, QStringLiteral("10"), QStringLiteral("FECHAECF")),
                  QStringLiteral("SELECT 1 FROM DUAL;"), resultado);
    EXPECT_EQ(resultado, QString());
    TZQuery q(Conexao());
    q.SQL().SetText(QStringLiteral("SELECT * FROM ZV_LID WHERE CODFIL = '924' AND NUMECF = '0001' AND TRN_ID = 20"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("DATHOR").AsDateTime(), QDateTime(QDate(2026, 12, 1), QTime(10, 30, 15)));
    EXPECT_EQ(q.FieldByName("DATFIS").AsDate(), QDate(2026, 12, 1));
    EXPECT_EQ(q.FieldByName("TIPOPE").AsString(), "FECHAECF");
    EXPECT_EQ(q.FieldByName("VLROPE").AsCurrency(), Currency::DoTexto("10"));
    EXPECT_EQ(q.FieldByName("CUPFIS").AsString(), "1020");
    EXPECT_EQ(q.FieldByName("BUILD").AsInteger(), 10537);
    EXPECT_TRUE(q.FieldByName("TIPPED").IsNull());
}

// A transaction already recorded: the run goes on but fails; its text stays made of comment
// lines, so the script it is appended to still runs.
TEST_F(ExecutaScriptPDV, TransacaoJaEmZV_LID)
{
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, VLROPE) VALUES ('924', '0001', 30, 10)"));
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, VLROPE) VALUES ('924', '0001', 31, 10)"));
    const QString falha = QStringLiteral("-- Instrução: 1") + Q + QStringLiteral("-- Tentativa realizada em <DATA>") + Q
        + QStringLiteral("-- Registro já existe em ZV_LID. ");

    QString resultado;
    ExecutaScript(Conexao(), Transacao(30, QStringLiteral("10")), Operacao(30, 1, QStringLiteral("-10")) + QStringLiteral(";"), resultado);
    const QString r = SemData(resultado);
    EXPECT_TRUE(r.startsWith(QStringLiteral("-- Instrução número: 1") + Q + QStringLiteral("-- INSERT não incluiu nenhuma linha") + Q + falha))
        << r.toStdString();
    EXPECT_EQ(LinhasOpe(30), 0);

    ExecutaScript(Conexao(), Transacao(31, QStringLiteral("10")), QStringLiteral("EXECUTE AGORA();"), resultado);
    const QString r2 = SemData(resultado);
    EXPECT_TRUE(r2.startsWith(Q + falha)) << r2.toStdString();
    for (const QString& linha : r2.split(Q))
        EXPECT_TRUE(linha.isEmpty() || linha.startsWith(QStringLiteral("-- "))) << linha.toStdString();
    EXPECT_FALSE(TransacaoAbertaNoServidor(Conexao()));
    EXPECT_EQ(LinhasLid(31), 1);
}

// A failing cash check rolls the run back before its error reaches the caller.
TEST_F(ExecutaScriptPDV, FalhaDaConferenciaDeCaixaDesfazEChegaAoChamador)
{
    Conexao()->ExecSQL(QStringLiteral("ALTER TABLE ZV_OPE RENAME TO ZV_OPE_FORA"));
    QString resultado;
    EXPECT_THROW(ExecutaScript(Conexao(), Transacao(40, QStringLiteral("10")), QStringLiteral("SELECT 1 FROM DUAL;"), resultado),
                 std::exception);
    EXPECT_FALSE(TransacaoAbertaNoServidor(Conexao()));
    Conexao()->ExecSQL(QStringLiteral("ALTER TABLE ZV_OPE_FORA RENAME TO ZV_OPE"));
    EXPECT_EQ(LinhasLid(40), 0);
}

TEST_F(ExecutaScriptPDV, InstrucoesSeparadasELinhasJuntadasPorBranco)
{
    const QStringList linhas = LimpaLinhasScript(QStringLiteral("UPDATE X\r\nSET A = 1 -- c\r\n  WHERE B = 2;SELECT 1;\r\n/*IGNORE 0*/ DELETE -- fica\r\nresto"));
    EXPECT_EQ(linhas[1], "SET A = 1 ");
    EXPECT_EQ(linhas[3], "/*IGNORE 0*/ DELETE -- fica");
    EXPECT_EQ(SeparaInstrucoesScript(linhas), (QStringList{"UPDATE X SET A = 1   WHERE B = 2", "SELECT 1"}));
}

}  // namespace
