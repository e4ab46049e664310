// The title search criteria run on the server: each criterion as a table of cases against a
// small set of titles.
#include "ZVTestDb.h"
#include "ZVUCobreBemFiltro.h"
#include "ZVUDataSet.h"

#include <QDate>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Runs the title search SQL against a real database and checks which titles come back. The suite
// setup stores four titles with the sales, installments, remittances and return records they
// depend on. Acha turns a panel into a filter with MontaFiltro, runs both the list query and the
// key query, and reduces each result to the last digits of the SEQUEN values. The two TEST_F tests
// share these rows, so a changed row can move the expected result of many cases at once.
class FiltroTitulos : public ZVDatabaseTest {
protected:
    // Runs once for the suite, after the base setup, since the inserts go through s_banco. Every
    // title key holds 907, which the queries of the tests use to leave out other titles in the
    // database.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // The gaps in these rows are deliberate edge cases. Sale 907102 has neither a date nor a
        // billing address, and sale 907103 has no ECF. Title 1 has one remittance not yet sent,
        // title 2 has one sent at 23:30 and another still waiting, and titles 3 and 4 have none.
        // Filling in a NULL here removes the case that tests it.
        ExecutaComoSuperusuario(s_banco, QStringLiteral(
            "SET search_path = zelvar, oracle, pg_catalog, public;"
            // A customer whose only document is its linked partner's (customer 001/7).
            "INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, NUMDOC, ESTRAN, FILVIN, CODVIN) VALUES"
            " ('001', '    907103', 'VINCULADO 907', NULL, 'F', '001', '     7');"
            "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FILCOB, ENDCOB, NUMECF, CODSER, NUMNOT, DATHOR) VALUES"
            " ('001', '    907101', '001', '     7', '001', 1, '001', 'A', '   101', TIMESTAMP '2026-03-10 15:00:00'),"
            " ('001', '    907102', '001', '     7', NULL, NULL, '002', 'B', '   102', NULL),"
            " ('001', '    907103', '001', '    907103', '001', 1, NULL, 'C', '   103', TIMESTAMP '2026-03-15 10:00:00');"
            "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST, PORTAD, PAGAME) VALUES"
            " ('001', '    907101', ' 1', ' 0', TIMESTAMP '2026-04-10 00:00:00', 10, 'A', NULL, NULL),"
            " ('001', '    907101', ' 2', ' 0', TIMESTAMP '2026-05-10 00:00:00', 10, 'A', 907, NULL),"
            " ('001', '    907102', ' 1', ' 0', TIMESTAMP '2026-04-11 00:00:00', 10, 'A', NULL, TIMESTAMP '2026-04-01 10:00:00'),"
            " ('001', '    907103', ' 1', ' 0', TIMESTAMP '2026-06-10 00:00:00', 10, 'A', NULL, NULL);"
            // Title 2 has an unknown error letter, title 4 the letter B and bank 341.
            "INSERT INTO ZV_TIT (CODFIL, SEQUEN, FILREC, SEQREC, PARREC, SUBREC, CODBCO, NUMAGE, CTACRR, FLGEST,"
            "                    CODCCB, CODECB, CODERR) VALUES"
            " ('001', '    907101', '001', '    907101', ' 1', ' 0', '907', '1', '9', 'A', 1, 2, NULL),"
            " ('001', '    907102', '001', '    907101', ' 2', ' 0', '907', '2', '9', 'I', NULL, NULL, 'Z'),"
            " ('001', '    907103', '001', '    907102', ' 1', ' 0', '908', '1', '9', 'P', NULL, NULL, NULL),"
            " ('001', '    907104', '001', '    907103', ' 1', ' 0', '341', '1', '9', 'A', NULL, NULL, 'B');"
            // A cash operation that settled instalment 2 of sale 907101.
            "INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR) VALUES ('001', '907', 90701, TIMESTAMP '2026-03-12 09:00:00');"
            "INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE, FILREC, SEQREC, NUMPAR, SUBPAR, DATOPE) VALUES"
            " ('001', '907', 90701, 1, 10, '001', '    907101', ' 2', ' 0', TIMESTAMP '2026-03-12 09:00:00');"
            // Return records (their error set by the database as they are stored): title 1's,
            // correct, with rejection reason '02' (the bank's table lists it as '2'); title 2's,
            // with another value (error 5) and a reason that is not a number.
            "INSERT INTO TD_REJ (CODBCO, CODREJ, DESREJ) VALUES ('907', '2', 'REJEITADO 907');"
            "INSERT INTO ZV_RTB (CODFIL, SEQARQ, CBANCO, CODLOT, SEQREG, IDEEMP, VLRTIT, MOTOCO, DATOCO) VALUES"
            " ('001', '    907001', 907, 1, 1, '001/907101', NULL, '02', TIMESTAMP '2026-03-20 08:00:00'),"
            " ('001', '    907001', 907, 1, 2, '001/907102', 1, 'AB', TIMESTAMP '2026-03-25 08:00:00');"
            "INSERT INTO ZV_IXT (CODFIL, SEQTIT, CODREM, DATSOL, DATENV) VALUES"
            " ('001', '    907101', 1, TIMESTAMP '2026-03-11 10:00:00', NULL),"
            " ('001', '    907102', 1, TIMESTAMP '2026-03-12 10:00:00', TIMESTAMP '2026-03-13 23:30:00'),"
            " ('001', '    907102', 6, TIMESTAMP '2026-03-14 10:00:00', NULL);"));
    }
    // The titles the list and the key query find (both must agree), as their SEQUEN digits.
    static QString Acha(const std::function<void(TPainelTitulos&)>& ajusta)
    {
        // Each call starts from a fresh panel, so a case states just what it changes and nothing
        // carries over from the case before.
        TPainelTitulos p;
        ajusta(p);
        TCobreBemFiltro f;
        TParDatas foco;
        EXPECT_EQ(MontaFiltro(p, f, foco), QString());
        // The parameter map is taken by reference on purpose: the SQL builder in the same call
        // fills it, and the body reads it after both arguments are evaluated. A copy could be made
        // before the builder had run and would then be empty.
        const auto roda = [](const QStringList& sql, const QVariantMap& par) {
            TZQuery q(Conexao());
            // The statement under test becomes a subquery, so the 907 condition and the ordering
            // apply from outside without touching its own WHERE.
            q.SQL().Assign(QStringList{QStringLiteral("SELECT T.SEQUEN FROM (")} << sql
                           << QStringLiteral(") T WHERE T.SEQUEN LIKE '%907%' ORDER BY 1"));
            for (auto it = par.cbegin(); it != par.cend(); ++it)
                q.ParamByName(it.key()).SetValue(it.value());
            q.Open();
            QStringList r;
            for (q.First(); !q.Eof(); q.Next())
                r << q.Fields(0).AsString().trimmed().right(1);
            return r.join(QLatin1Char(','));
        };
        // Each builder gets its own map, so a value the key query needs but fails to supply is not
        // hidden by one left over from the list query.
        QVariantMap p1, p2;
        const QString lista = roda(SqlListaTitulos(f, p1), p1);
        EXPECT_EQ(roda(SqlChavesTitulos(f, p2), p2), lista);
        return lista;
    }
};

} // namespace

// A ticked criterion with no text is ignored: ECF ticked alone still finds 1,2,3,4, and so does a
// customer with a branch but no code. Typed text is adapted to the stored form, so "101 " finds
// the number stored as '   101' and "a" finds series A. The branch text with an apostrophe must be
// compared as a plain value and match nothing; if it became part of the SQL, its OR would let
// titles through.
TEST_F(FiltroTitulos, CadaCriterioNoServidor)
{
    // The ends of a date range do not behave alike. With both dates, the last day counts whole: 10
    // March to 10 March finds the sale of 15:00. With the second date alone, sale and due date
    // stop before that day begins: a due date of 10 April is missed by 10 April and found by 11
    // April. The sending date alone does include its day, so 13 March finds the remittance of
    // 23:30. A sale range without dates finds the sale that has no date, while a sending range
    // without dates filters nothing.
    const QDate d10(2026, 3, 10), d11(2026, 3, 11), d13(2026, 3, 13), a10(2026, 4, 10);
    struct Caso {
        const char* nome;
        std::function<void(TPainelTitulos&)> ajusta;
        // Last digits of the expected titles in ascending order; an empty string means that no
        // title may be found.
        const char* esperado;
    } casos[] = {
        {"sem critério", [](TPainelTitulos&) {}, "1,2,3,4"},
        {"filial do documento", [](TPainelTitulos& p) { p.ckFilialDoc = true; p.filialDoc = "002"; }, ""},
        {"ECF", [](TPainelTitulos& p) { p.ckEcf = true; p.ecf = "002"; }, "3"},
        {"série em minúscula", [](TPainelTitulos& p) { p.ckSerie = true; p.serie = "a"; }, "1,2"},
        {"número alinhado", [](TPainelTitulos& p) { p.ckNumero = true; p.numero = "101 "; }, "1,2"},
        {"parcela", [](TPainelTitulos& p) { p.ckParcela = true; p.parcela = "2"; }, "2"},
        {"marcado sem texto", [](TPainelTitulos& p) { p.ckEcf = true; }, "1,2,3,4"},
        {"cliente sem código", [](TPainelTitulos& p) { p.ckCliente = true; p.cliFilial = "001"; }, "1,2,3,4"},
        {"cliente", [](TPainelTitulos& p) { p.ckCliente = true; p.cliFilial = "001"; p.cliCodigo = "7"; }, "1,2,3"},
        {"portador", [](TPainelTitulos& p) { p.ckPortador = true; p.portador = "907"; }, "2"},
        {"carteira e espécie", [](TPainelTitulos& p) { p.ckCarteira = p.ckEspecie = true; p.carteira = "1"; p.especie = "2"; }, "1"},
        {"banco e agência", [](TPainelTitulos& p) { p.ckBanco = p.ckAgencia = true; p.banco = "907"; p.agencia = "2"; }, "2"},
        {"agência com apóstrofo", [](TPainelTitulos& p) { p.ckAgencia = true; p.agencia = "1' OR '1'='1"; }, ""},
        {"nenhum estado", [](TPainelTitulos& p) { p.aberto = p.pago = p.inconsistente = p.cancelado = p.protestado = false; }, ""},
        {"só pagos", [](TPainelTitulos& p) { p.aberto = p.inconsistente = false; }, "3"},
        {"venda sem datas", [&](TPainelTitulos& p) { p.venda.marcado = true; }, "3"},
        {"venda com as duas", [&](TPainelTitulos& p) { p.venda = {true, d10, d10}; }, "1,2"},
        {"venda só a primeira", [&](TPainelTitulos& p) { p.venda = {true, d10, {}}; }, "1,2,4"},
        {"venda só a segunda", [&](TPainelTitulos& p) { p.venda = {true, {}, d10}; }, ""},
        {"vencimento só a segunda", [&](TPainelTitulos& p) { p.vencimento = {true, {}, a10}; }, ""},
        {"vencimento só a segunda, dia seguinte", [&](TPainelTitulos& p) { p.vencimento = {true, {}, a10.addDays(1)}; }, "1"},
        {"pagamento com as duas", [&](TPainelTitulos& p) { p.pagamento = {true, QDate(2026, 4, 1), QDate(2026, 4, 1)}; }, "3"},
        {"envio sem datas", [&](TPainelTitulos& p) { p.envio.marcado = true; }, "1,2,3,4"},
        {"envio só a segunda", [&](TPainelTitulos& p) { p.envio = {true, {}, d13}; }, "2"},
        {"solicitação só a primeira", [&](TPainelTitulos& p) { p.solicitacao = {true, d11.addDays(1), {}}; }, "2"},
        {"solicitação com as duas", [&](TPainelTitulos& p) { p.solicitacao = {true, d11, d11}; }, "1"},
        {"nunca enviado", [](TPainelTitulos& p) { p.nuncaEnviado = true; }, "1"},
        {"envio pendente", [](TPainelTitulos& p) { p.envioPendente = true; }, "1,2"},
        {"os dois: vale nunca enviado", [](TPainelTitulos& p) { p.envioPendente = p.nuncaEnviado = true; }, "1"},
        {"retorno com problemas", [](TPainelTitulos& p) { p.retornoProblemas = true; }, "2"},
        {"retorno com rejeições, comparadas como números", [](TPainelTitulos& p) { p.retornoRejeicoes = true; }, "1"},
        {"retorno só a primeira", [&](TPainelTitulos& p) { p.retorno = {true, QDate(2026, 3, 21), {}}; }, "2"},
        {"retorno com as duas", [&](TPainelTitulos& p) { p.retorno = {true, QDate(2026, 3, 20), QDate(2026, 3, 20)}; }, "1"},
    };
    // Never sent needs a remittance to exist with none of them sent, so it finds title 1 but not 3
    // and 4, which have none. Pending needs just one unsent remittance, so title 2 counts too.
    // Rejection '02' must match the table's '2', and the reason 'AB' must not make the numeric
    // comparison fail.
    for (const auto& c : casos)
        EXPECT_EQ(Acha(c.ajusta), QString::fromLatin1(c.esperado)) << c.nome;
}

// The columns the lists derive, in the maintenance forms and in the remittance forms.
TEST_F(FiltroTitulos, ColunasDerivadasDasListas)
{
    // Binds no parameters, so it suits only statements that need no values, such as that of an
    // untouched panel.
    const auto linhas = [](QStringList sql) {
        TZQuery q(Conexao());
        q.SQL().Assign(QStringList{QStringLiteral("SELECT T.SEQUEN, T.NUMDOC, T.DOCCLI, T.VALIDA, T.DESERR, T.OPEREC FROM (")}
                       << sql << QStringLiteral(") T WHERE T.SEQUEN LIKE '%907%' ORDER BY 1"));
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            // NULL is written as "-" to keep it apart from a blank text, since the expected rows
            // contain both.
            for (int i = 0; i < q.FieldCount(); ++i)
                l << (q.Fields(i).IsNull() ? QStringLiteral("-") : q.Fields(i).AsString());
            r << QLatin1Char('[') + l.join(QLatin1Char('|')) + QLatin1Char(']');
        }
        return r;
    };
    TPainelTitulos p;
    TCobreBemFiltro f;
    TParDatas foco;
    MontaFiltro(p, f, foco);
    QVariantMap par;
    const QString semEndereco = QStringLiteral("Endereço de cobrança não informado na venda.");
    // Built from the ZV_OPE row: ECF, transaction and operation number, date, and value with a
    // decimal comma. It belongs to title 2 alone because the operation settled installment 2.
    const QString operacao = QStringLiteral("ECF 907 Op. 90701/1 12/03/2026 10,00");
    // The document number is branch, ECF, a space, series and number, as in "001002 B   102".
    // Without an ECF the branch disappears too, which leaves " C   103" for title 4. That title
    // shows its linked partner's document here, so it has no validation message. The unknown error
    // letter Z gives a blank description, not a failure.
    EXPECT_EQ(linhas(SqlListaTitulos(f, par)),
              (QStringList{"[    907101|001001 A   101|12345678909|-|Correto|]",
                           "[    907102|001001 A   101|12345678909|-| |" + operacao + "]",
                           "[    907103|001002 B   102|12345678909|" + semEndereco + "| |]",
                           "[    907104| C   103|12345678909|-|Conta bancária inválida.|]"}));
    // The remittance forms: the customer's own document only, 'OK' when valid.
    EXPECT_EQ(linhas(ColunasListaTitulos(true) << JuncoesListaTitulos(false)),
              (QStringList{"[    907101|001001 A   101|12345678909|OK|Correto|]",
                           "[    907102|001001 A   101|12345678909|OK| |" + operacao + "]",
                           "[    907103|001002 B   102|12345678909|" + semEndereco + "| |]",
                           "[    907104| C   103|-|Cliente sem documento cadastrado.|Conta bancária inválida.|]"}));
}

// Needs no database, because MontaFiltro checks the dates before any SQL exists. It does not stop
// at the first bad range: the messages are joined, each starting with a line break, and the focus
// goes to the last bad pair.
TEST(FiltroTitulosDatas, MensagensDeOrdemEFocoNoUltimoPar)
{
    TPainelTitulos p;
    p.venda = {true, QDate(2026, 3, 2), QDate(2026, 3, 1)};
    p.envio = {true, QDate(2026, 3, 2), QDate(2026, 3, 1)};
    p.vencimento = {true, QDate(2026, 3, 1), QDate(2026, 3, 2)};
    TCobreBemFiltro f;
    TParDatas foco;
    EXPECT_EQ(MontaFiltro(p, f, foco), QStringLiteral("\r\nA segunda data da Venda deve ser superior ou igual a primeira!"
                                                      "\r\nA segunda Data de Envio deve ser superior ou igual a primeira!"));
    EXPECT_EQ(foco, pdEnvio);
    // A reversed range is left out of the filter, while the valid due date range is still set
    // although other ranges failed.
    EXPECT_FALSE(f.Venda.Algum());
    EXPECT_TRUE(f.Vencimento.ambas);
    // On the filter itself the last call wins: setting pending clears never sent. On the panel,
    // with both ticked, never sent wins, so MontaFiltro has to keep that precedence when it uses
    // these setters.
    f.SetNuncaEnviado(true);
    f.SetEnvioPendente(true);
    EXPECT_FALSE(f.NuncaEnviado);
}
