// The plain rules of the title receipt, the title reversal search and the ledger checks:
// the edit rules of a received row, the collected refusals, the branch rule, the typed
// criteria bound into the searches.
#include "ZVDBXTIR.h"
#include "ZVDESTIR.h"
#include "ZVDRAZAUX.h"

#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup, so a failed comparison shows the
// text in quotes instead of a generic dump of characters.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
Currency C(const char* t) { return Currency::DoTexto(QString::fromLatin1(t)); }
QDateTime D(int dia, int mes = 11) { return QDateTime(QDate(2026, mes, dia), QTime(0, 0)); }
} // namespace

// The rules of one edit of a row: what is shown and what the row becomes.
TEST(RegrasBaixaTitulos, EdicaoDaLinha)
{
    // The columns from pgt to prx are the row as it stands after the edit of campo and before the
    // rule runs; those from pgtFinal on are what the rule must leave. The cases are filled by
    // position, so the order of the fields matters.
    struct Caso {
        const char* nome;
        TCampoTitulo campo;
        const char *pgt, *dif;
        bool parcial;
        QDateTime prx;
        const char* aviso;
        const char *pgtFinal, *difFinal;
        bool parcialFinal;
        QDateTime prxFinal;
        // Expected difference, received plus converted balance minus corrected, as text with four
        // decimals padded to seven characters: " 5.5000" beside "40.0000". It is empty where the
        // edit is refused or only concerns the next due date, because the difference is then not
        // computed.
        const char* des;
        // Change of the received value against OLDPGT, reported for edits of VLRPGT: 90 against
        // 100 gives -10. Cases that edit another field expect 0, even with 60 received against
        // 100.
        const char* variacao;
    } casos[] = {
        {"valor exato", TCampoTitulo::VLRPGT, "100", "0", false, {}, "", "100", "0", false, {}, " 0.0000", "0"},
        {"a menor sem saldo: desconto", TCampoTitulo::VLRPGT, "90", "0", false, {}, "", "90", "0", false, {}, "-10.0000", "-10"},
        {"a maior: acréscimo", TCampoTitulo::VLRPGT, "105,5", "0", false, {}, "", "105,5", "0", false, {}, " 5.5000", "5,5"},
        {"saldo marca parcial e propõe o vencimento", TCampoTitulo::VLRDIF, "100", "40", false, {}, "", "100", "40", true, D(10),
         "40.0000", "0"},
        {"valor negativo vira zero", TCampoTitulo::VLRPGT, "-5", "0", false, {}, "", "0", "0", false, {}, "-100.0000", "-100"},
        {"saldo negativo vira zero", TCampoTitulo::VLRDIF, "100", "-3", true, D(12), "", "100", "0", false, {}, " 0.0000", "0"},
        {"parcial sem saldo recusado", TCampoTitulo::PARCIAL, "100", "0", true, {}, "Saldo precisa ser maior que zero!", "100",
         "0", false, {}, "", "0"},
        {"desmarcar parcial com saldo recusado", TCampoTitulo::PARCIAL, "60", "40", false, {}, "Saldo precisa ser igual a zero!",
         "60", "40", true, D(10), "", "0"},
        {"próximo antes do vencimento", TCampoTitulo::DATPRX, "60", "40", true, D(5), "", "60", "40", true, D(10), "", "0"},
        {"próximo depois fica", TCampoTitulo::DATPRX, "60", "40", true, D(20), "", "60", "40", true, D(20), "", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TValoresLinhaTitulo v;
        v.VLRPGT = C(c.pgt);
        v.OLDPGT = C("100");
        v.VLRDIF = C(c.dif);
        v.VLRCOR = C("100");
        v.parcial = c.parcial;
        // The due date is the floor for the next one: a typed D(5) is raised to D(10), while D(20)
        // stays.
        v.DATVEN = D(10);
        v.DATPRX = c.prx;
        // The balance converted at a rate of 1 for this table.
        const TResultadoEdicaoTitulo r = AplicaEdicaoTitulo(v, c.campo, [](Currency s) { return s.ParaReal(); });
        EXPECT_EQ(r.aviso, QString::fromUtf8(c.aviso));
        EXPECT_EQ(v.VLRPGT, C(c.pgtFinal));
        EXPECT_EQ(v.VLRDIF, C(c.difFinal));
        EXPECT_EQ(v.parcial, c.parcialFinal);
        // Two default-constructed QDateTime values compare equal, so {} in the table means that no
        // next due date is left.
        EXPECT_EQ(v.DATPRX, c.prxFinal);
        EXPECT_EQ(v.VLRDES, QString::fromLatin1(c.des));
        EXPECT_EQ(r.variacaoRecebido, C(c.variacao));
    }
}

// The balance counts in the base currency when the difference is computed.
TEST(RegrasBaixaTitulos, SaldoConvertidoNaDiferenca)
{
    TValoresLinhaTitulo v;
    v.VLRPGT = C("250");
    v.OLDPGT = C("500");
    v.VLRDIF = C("10");
    v.VLRCOR = C("500");
    v.DATVEN = D(10);
    AplicaEdicaoTitulo(v, TCampoTitulo::VLRDIF, [](Currency s) { return s.ParaReal() * 5; });
    // 250 received plus 10 times 5 of balance minus 500 corrected is -200; at face value the
    // balance would give -240.
    EXPECT_EQ(v.VLRDES, "-200.0000");
    EXPECT_TRUE(v.parcial);
}

TEST(RegrasBaixaTitulos, MensagensColetadasERegraDaFilial)
{
    // The flags are positional. This row has no next due date either (second flag), which raises
    // no message because the row is not partial.
    TLinhaBaixaTitulo ok{" 1", " 0", "RIBEIRO", "   905001", false, false, true, true};
    TLinhaBaixaTitulo parcial{" 2", " 1", "AURORA", "   905002", true, false, true, true};
    TLinhaBaixaTitulo semConta{" 1", " 0", "X", "   905003", false, false, false, false};
    EXPECT_EQ(MensagensBaixa({ok}), "");
    // Messages come in row order, each closed by CRLF; a valid row adds nothing and one row can
    // add several, as semConta does for its account and its payment date.
    EXPECT_EQ(MensagensBaixa({ok, parcial, semConta}),
              QString::fromUtf8("Parc. [ 2. 1] AURORA sem próximo vencimento.\r\nTítulo:   905003  não possue conta.\r\n"
                                "Data de Pagamento não foi informada.\r\n"));
    EXPECT_EQ(RegraBaixaFilial(QStringLiteral("1")), TRegraFilial::Avisa);
    EXPECT_EQ(RegraBaixaFilial(QStringLiteral("2")), TRegraFilial::Proibe);
    // Codes other than 1 and 2, the empty one included, permit the receipt.
    for (const char* v : {"0", "3", ""})
        EXPECT_EQ(RegraBaixaFilial(QString::fromLatin1(v)), TRegraFilial::Permite) << v;
}

// Typed criteria reach the statements only as parameters; the receipt date replaces *DATCAL*.
TEST(RegrasBaixaTitulos, CriteriosVinculados)
{
    TCriteriosRecebeTitulos c;
    c.parceiro = true;
    c.filPar = QStringLiteral("001");
    c.codPar = QStringLiteral("x' OR '1'='1");
    c.codfil = QStringLiteral("001");
    c.codser = QStringLiteral("'; DROP TABLE ZV_PTR; --");
    c.subser = QStringLiteral("1");
    c.numnot = QStringLiteral("905001");
    c.numpar = QStringLiteral("1");
    c.recebimento = QDate(2026, 12, 18);
    c.ordenacao = 1;
    QVariantMap p;
    const QString sql = MontaSqlRecebeTitulos(c, p).join(QLatin1Char('\n'));
    EXPECT_FALSE(sql.contains(QStringLiteral("OR '1'='1")));
    EXPECT_FALSE(sql.contains(QStringLiteral("DROP")));
    EXPECT_FALSE(sql.contains(QStringLiteral("*DATCAL*")));
    // The receipt date is written into the call as a literal, 18 December 2026 as '18122026'; it
    // comes from a QDate, so no typed text gets in this way.
    EXPECT_TRUE(sql.contains(QStringLiteral("CALCPTRATU(PTR.CODFIL,PTR.SEQUEN,PTR.NUMPAR,PTR.SUBPAR,0,TO_DATE('18122026','DDMMYYYY'))")));
    // Typed numbers are left-padded to a fixed width, nine here, three for SUBSER and two for
    // NUMPAR; unpadded they would not match the stored keys.
    EXPECT_EQ(p.value("NUMNOT").toString(), "   905001");
    EXPECT_EQ(p.value("SUBSER").toString(), "  1");
    EXPECT_EQ(p.value("NUMPAR").toString(), " 1");
    EXPECT_TRUE(sql.endsWith(QStringLiteral(" ORDER BY\nCLI.ULTNOM,\nPTR.CODFIL,TRC.CODSER,TRC.NUMNOT,PTR.NUMPAR,PTR.SUBPAR")));

    TCriteriosEstornaTitulos e;
    e.codser = QStringLiteral("x' OR 'a'='a");
    e.periodo = true;
    e.inicial = QDate(2026, 11, 1);
    e.final_ = QDate(2026, 11, 30);
    e.ordenacao = 2;
    QVariantMap pe;
    const QString sqle = MontaSqlEstornaTitulos(e, pe).join(QLatin1Char('\n'));
    EXPECT_FALSE(sqle.contains(QStringLiteral("'a'='a")));
    EXPECT_EQ(pe.value("PGTINI").toDateTime(), QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
    // The last day is taken to its final second, so a payment made during 30 November falls inside
    // the period.
    EXPECT_EQ(pe.value("PGTFIM").toDateTime(), QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59)));
    EXPECT_TRUE(sqle.contains(QStringLiteral(" WHERE TRC.FLGEST <> 'D'\n   AND PTR.FLGEST = 'P'")));
    EXPECT_TRUE(sqle.endsWith(QStringLiteral("CLI.NOMCLI,\nPTR.CODFIL,TRC.CODSER,TRC.NUMNOT,PTR.NUMPAR,PTR.SUBPAR")));
}

// The current date is passed in, so the limit can be tested on both sides: with today at 18
// December, an end on the 18th or 19th is refused and the 17th passes. Each refused case holds a
// single fault, and an empty message means the filter is accepted.
TEST(RegrasRazaoAuxiliar, VerificacoesNaOrdem)
{
    const QDate hoje(2026, 12, 18);
    struct Caso {
        QDate ini, fim;
        bool cliente;
        const char *fil, *cod, *msg;
    } casos[] = {
        {{}, QDate(2026, 11, 30), false, "", "", "Data inicial e data final devem ser informadas"},
        {QDate(2026, 11, 1), {}, false, "", "", "Data inicial e data final devem ser informadas"},
        {QDate(2026, 11, 2), QDate(2026, 11, 1), false, "", "", "Data inicial deve ser menor ou igual a data final"},
        {QDate(2026, 11, 1), QDate(2026, 11, 30), true, "001", "", "Informe os dados do cliente"},
        {QDate(2026, 11, 1), QDate(2026, 12, 18), false, "", "", "A data final deve ser inferior a data atual em pelo menos 1 dia"},
        {QDate(2026, 11, 1), QDate(2026, 12, 19), false, "", "", "A data final deve ser inferior a data atual em pelo menos 1 dia"},
        {QDate(2026, 11, 1), QDate(2026, 12, 17), true, "001", "905001", ""},
    };
    for (const Caso& c : casos) {
        TFiltroRazao f{c.ini, c.fim, c.cliente, QString::fromLatin1(c.fil), QString::fromLatin1(c.cod)};
        EXPECT_EQ(VerificaRazao(f, hoje), QString::fromUtf8(c.msg)) << c.msg;
    }
}
