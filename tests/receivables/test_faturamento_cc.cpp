// "Faturamento C/C": the rules of the billing as tables (search checks and cut-off, the row's
// discount edits, the discount of a billing, the due dates and the split into instalments);
// the window driven offscreen as the finance staff use it (choose the type, search, tick
// rows, edit a discount, process) with the invoices, items, instalments and links read back
// from the server; an entry that another connection adds between the search and the run
// failing that customer alone; and the window opened from the started program's menu.
#include "ZVDFATCC.h"
#include "ZVDFATCCRegras.h"
#include "ZVFFATCC.h"
#include "ZVFPRINC.h"
#include "ZVFProcesso.h"
#include "ZVTContaCorrente.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUInicioPrograma.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>

using namespace ZVContaCorrenteTeste;
using namespace ZVControles;

namespace {
Currency M(const char* t) { return Currency::DoTexto(QString::fromLatin1(t)); }
QDate D(int a, int m, int d) { return QDate(a, m, d); }
} // namespace

// ------------------------------------------------------------------ rules

TEST(RegrasFaturamentoCC, VerificacoesEDataDeCorte)
{
    struct Caso {
        const char* nome;
        std::function<void(TCriteriosFatCC&)> muda;
        QString mensagem;
    } casos[] = {
        {"sem tipo", [](TCriteriosFatCC& c) { c.tipo.clear(); }, "Informe o tipo de C/C."},
        {"tudo certo", [](TCriteriosFatCC&) {}, ""},
        {"filial antes do cliente",
         [](TCriteriosFatCC& c) {
             c.filial = true;
             c.cliente = true;
         },
         "Selecione uma filial."},
        {"cliente sem código",
         [](TCriteriosFatCC& c) {
             c.cliente = true;
             c.filcli = "001";
         },
         "Preencha corretamente os dados do cliente."},
        {"data em branco", [](TCriteriosFatCC& c) { c.faturarAte = true; }, "Preencha corretamente a data máxima para faturamento."},
        {"terceira categoria",
         [](TCriteriosFatCC& c) {
             c.categoria[0] = c.categoria[2] = true;
             c.codCategoria[0] = "4";
         },
         "Informe a terceira categoria."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TCriteriosFatCC k;
        k.tipo = "1";
        c.muda(k);
        EXPECT_EQ(VerificaCriteriosFatCC(k), c.mensagem);
    }
    // The chosen date: refused after the processing date, taken up to it; none: the processing date.
    TCriteriosFatCC k;
    QString recusa;
    EXPECT_EQ(DataCorteFatCC(k, D(2026, 5, 10), recusa), D(2026, 5, 10));
    k.faturarAte = true;
    k.dataMaxima = D(2026, 5, 10);
    EXPECT_EQ(DataCorteFatCC(k, D(2026, 5, 10), recusa), D(2026, 5, 10));
    EXPECT_TRUE(recusa.isEmpty());
    EXPECT_FALSE(DataCorteFatCC(k, D(2026, 5, 9), recusa).isValid());
    EXPECT_EQ(recusa, "A data informada 10/05/2026 é maior do que os dias para retorno configurados para esta conta corrente.");
    EXPECT_EQ(TextoSqlCorte(D(2026, 1, 2)), "TO_DATE('02/01/2026','DD/MM/YYYY HH24:MI:SS')");
}

TEST(RegrasFaturamentoCC, Descontos)
{
    // The row's edits, both ways.
    TDescontoLinhaFatCC l = DescontoPorPercentual(M("250.00"), M("-10"));
    EXPECT_EQ(l.vlrdes, M("-25.00"));
    EXPECT_EQ(l.vlrliq, M("225.00"));
    l = DescontoPorValor(M("250.00"), M("-25.00"));
    EXPECT_EQ(l.descon, M("-10.00"));
    EXPECT_EQ(l.vlrliq, M("225.00"));
    EXPECT_EQ(DescontoPorPercentual(M("33.33"), M("2.5")).vlrdes, M("0.83")) << "rounded to cents";
    EXPECT_EQ(DescontoPorValor(M("300"), M("1")).descon, M("0.33"));
    // The discount of a billing: bands, the row's, the plan's (not rounded).
    struct Caso {
        const char* nome;
        bool faixa;
        const char *faixaDescon, *faixaDesfat, *rowDescon, *rowVlrdes, *de1ide;
        const char *p, *n;
        bool dado;
    } casos[] = {
        {"faixa", true, "6", "2", "-10", "-30", "1", "-2", "294", true},
        {"faixa sem desconto cai no plano", true, "0", "0", "-10", "-30", "-5", "-5", "285", false},
        {"linha", false, "6", "2", "-10", "-30", "1", "-10", "270", true},
        {"só o valor da linha", false, "0", "0", "0", "12.5", "1", "0", "312.5", true},
        {"plano sem arredondar", false, "0", "0", "0", "0", "-3.33", "-3.33", "290.01", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TDescontoFatCC d = DescontoFaturamento(c.faixa, M("300"), M(c.faixaDescon), M(c.faixaDesfat),
                                                     M(c.rowDescon), M(c.rowVlrdes), M(c.de1ide));
        EXPECT_EQ(d.percentual, M(c.p));
        EXPECT_EQ(d.liquido, M(c.n));
        EXPECT_EQ(d.dado, c.dado);
    }
}

TEST(RegrasFaturamentoCC, Vencimentos)
{
    struct Caso {
        QDate base;
        int diafix;
        bool parcelado;
        QDate esperado;
    } primeiros[] = {
        {D(2026, 1, 31), 30, true, D(2026, 2, 28)},   // February clamps to 28
        {D(2026, 3, 10), 10, true, D(2026, 4, 10)},   // a day equal to the fixed day: next month
        {D(2026, 3, 9), 10, true, D(2026, 3, 10)},
        {D(2026, 4, 5), 31, false, D(2026, 4, 30)},   // a 30-day month
        {D(2026, 3, 5), 31, true, D(2026, 3, 31)},
        {D(2028, 1, 31), 30, false, D(2028, 2, 29)},  // other plans: the month's last day
        {D(2028, 1, 31), 30, true, D(2028, 2, 28)},
        {D(2026, 12, 20), 5, true, D(2027, 1, 5)},    // December rolls over
        {D(2026, 6, 17), 0, false, D(2026, 6, 17)},   // no fixed day
    };
    for (const Caso& c : primeiros) {
        SCOPED_TRACE(c.base.toString("dd/MM/yyyy").toStdString() + " dia " + std::to_string(c.diafix));
        EXPECT_EQ(PrimeiroVencimentoFatCC(c.base, c.diafix, c.parcelado), c.esperado);
    }
    struct Seguinte {
        QDate anterior;
        int diafix, periodo;
        QDate esperado;
    } seguintes[] = {
        {D(2026, 1, 31), 0, 0, D(2026, 2, 28)},  // a month
        {D(2026, 1, 31), 0, 15, D(2026, 2, 15)}, // PERIOD days
        {D(2026, 1, 10), 10, 15, D(2026, 2, 10)},
        {D(2026, 1, 31), 31, 0, D(2026, 3, 31)}, // 2 March found: the 31st of March
        {D(2026, 1, 30), 30, 0, D(2026, 3, 30)}, // 1 March found: the 30th of that month
        {D(2026, 3, 31), 31, 0, D(2026, 4, 30)},
    };
    for (const Seguinte& s : seguintes) {
        SCOPED_TRACE(s.anterior.toString("dd/MM/yyyy").toStdString() + " dia " + std::to_string(s.diafix));
        EXPECT_EQ(ProximoVencimentoFatCC(s.anterior, s.diafix, s.periodo), s.esperado);
    }
}

TEST(RegrasFaturamentoCC, DivisaoEmParcelas)
{
    struct Caso {
        const char* total;
        bool parcelado;
        int paride;
        const char* priide;
        QStringList valores;
    } casos[] = {
        {"100.00", true, 3, "50", {"50.00", "25.00", "25.00"}},
        {"100.01", true, 3, "50", {"50.01", "25.00", "25.00"}},
        {"100.00", true, 3, "0", {"0.00", "50.00", "50.00"}},
        {"535.25", true, 3, "40", {"214.09", "160.58", "160.58"}},
        {"-90.00", true, 2, "50", {"-45.00", "-45.00"}},
        {"100.00", true, 1, "50", {"100.00"}},
        {"100.00", false, 3, "50", {"100.00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.total) + " em " + std::to_string(c.paride));
        QStringList r;
        Currency soma;
        for (Currency v : ParcelasFatCC(M(c.total), c.parcelado, c.paride, M(c.priide))) {
            r << v.ParaTextoFixo(2);
            soma += v;
        }
        EXPECT_EQ(r, c.valores);
        EXPECT_EQ(soma, M(c.total)) << "the instalments add up to the amount";
    }
}

// ------------------------------------------------------------------ the window

namespace {

// Customers of the billing (type 1), all entries of January 2020:
//  1171 FROTA UM (a company): plan 117 of 3 instalments (40% first, 5 more days), fixed day
//       10; -500.00 of diesel (COFINS retained), -100.25 of washing, a credit of 50.00 (no
//       product); a suspended and an already billed entry left out. Owes 550.25.
//  1172 ESCOLA DOIS: billed per address, plan 118 (one instalment, 10 days of grace, 5%
//       discount); -120.00 of a sale delivered to address 1, -80.00 billed to address 2.
//  1173 SEM COBRANCA: a limit without a collection address, an address to give it; owes 40.
//  1174 DESATIVADO: its collection address deactivated; owes 15.
const char* Fixture()
{
    return R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
SET client_encoding = 'UTF8';
DELETE FROM ZV_CCC WHERE CODCLI IN ('  1171', '  1172', '  1173', '  1174');
DELETE FROM ZV_FXC WHERE CODCLI IN ('  1171', '  1172', '  1173', '  1174');
DELETE FROM ZV_REC WHERE (CODFIL, SEQUEN) IN (SELECT CODFIL, SEQUEN FROM ZV_VEN WHERE CODCLI LIKE '  117_' AND NUMECF = '000');
DELETE FROM ZV_IVE WHERE (CODFIL, SEQUEN) IN (SELECT CODFIL, SEQUEN FROM ZV_VEN WHERE CODCLI LIKE '  117_' AND NUMECF = '000');
DELETE FROM ZV_VEN WHERE CODCLI LIKE '  117_' AND NUMECF = '000';
DELETE FROM ZV_LIMXFIL WHERE CODCLI LIKE '  117_';
INSERT INTO TD_CCC (CODTAB, DESCCC, CCCATI) VALUES (117, 'Ctf', 'T') ON CONFLICT DO NOTHING;
UPDATE ZV_CFG SET ABATER_DESCONTO_NF = 'F', FATURA_CC_POR_FILIAL = 'F', NAT_FAT_CC = 5102, SERIE_FAT_CC = '1', PERCOF_RET = 3;
INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, PROPOR, RENEGO, SIGNAT, PRAIDE, PARIDE, PRIIDE, PERIOD, CARFAT, DE1IDE)
VALUES ('001', '117', 'FAT TESTE 3X', 'FT3X', 4, 'F', 'F', 0, 5, 3, 40, 0, 0, 0),
       ('001', '118', 'FAT TESTE 1X', 'FT1X', 0, 'F', 'F', 0, 0, 1, 0, 0, 10, -5)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, TIPPRO, SIGNAT, QTDMUL, UNIDAD, RETCOF) VALUES
    ('001', '117001', 'DIESEL TESTE', '1', 1, 1, 'LT', 'T'), ('001', '117002', 'LAVAGEM TESTE', '1', 1, 1, 'UN', 'F')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, NUMDOC, SIGNAT, GLOBAL, FLGTIP, SIMPLE, DATOPE) VALUES
    ('001', '  1171', 'FROTA UM', 'UM', '11222333000181', 0, 'I', 1, 'F', '2019-01-01'),
    ('001', '  1172', 'ESCOLA DOIS', 'DOIS', '12345678909', 0, 'I', 0, 'F', '2019-01-01'),
    ('001', '  1173', 'SEM COBRANCA', 'TRES', NULL, 0, 'I', 0, 'F', '2019-01-01'),
    ('001', '  1174', 'DESATIVADO', 'QUATRO', NULL, 0, 'I', 0, 'F', '2019-01-01')
ON CONFLICT DO NOTHING;
INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NUMDOC, TIPEND, NOMCID, SIGEST, ENDCOB, SIGNAT) VALUES
    ('001', '  1171', '001', 1, '11222333000181', 2, 'RIO CLARO', 'SP', 'T', 0),
    ('001', '  1172', '001', 1, '12345678909', 1, 'CAMPINAS', 'SP', 'T', 0),
    ('001', '  1172', '001', 2, '12345678909', 3, 'SOROCABA', 'SP', 'F', 0),
    ('001', '  1173', '001', 1, NULL, 1, 'ITU', 'SP', 'F', 0),
    ('001', '  1174', '001', 1, NULL, 1, 'SALTO', 'SP', 'T', -1)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_LIM (FILCLI, CODCLI, TIPCCC, LIMCCC, FILPGT, CODPGT, FILCOB, ENDCOB, CODCOB, CARENC, DIAFIX, DESCON, FATEND)
VALUES ('001', '  1171', 1, 9000, '001', '117', '001', 1, 2, 0, 10, 0, 'F'),
       ('001', '  1172', 1, 9000, '001', '118', '001', 1, 1, 0, NULL, 0, 'T'),
       ('001', '  1173', 1, 9000, '001', '118', NULL, NULL, 1, 0, NULL, 0, 'F'),
       ('001', '  1174', 1, 9000, '001', '118', '001', 1, 1, 0, NULL, 0, 'F')
ON CONFLICT DO NOTHING;
UPDATE ZV_LIM SET FILCOB = NULL, ENDCOB = NULL WHERE CODCLI = '  1173';
INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, CODSER, NUMNOT, FLGEST, VLRLIQ, FILENT, ENDENT) VALUES
    ('001', '    117201', '001', '  1172', '2020-01-03', '001', '1', '117201', 'Q', 120, '001', 1)
ON CONFLICT DO NOTHING;
INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, QTDLAN, DATOPE, STATUS, FILFAT, SEQFAT, CHKFAT,
                    FILMAT, CODMAT, CODCOR, CODTAM, CODVEN, SEQVEN, FILEND, NUMEND) VALUES
    ('001', '    117101', '001', '  1171', 1, -500.00, 100, '2020-01-05 08:00', 'A', NULL, NULL, 'T', '001', '117001', 0, 0, NULL, NULL, NULL, NULL),
    ('001', '    117102', '001', '  1171', 1, -100.25, 1, '2020-01-06 08:00', 'A', NULL, NULL, 'T', '001', '117002', 0, 0, NULL, NULL, NULL, NULL),
    ('001', '    117103', '001', '  1171', 1, 50.00, NULL, '2020-01-07 08:00', 'A', NULL, NULL, 'T', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('001', '    117104', '001', '  1171', 1, -30.00, 1, '2020-01-08 08:00', 'S', NULL, NULL, 'T', '001', '117002', 0, 0, NULL, NULL, NULL, NULL),
    ('001', '    117105', '001', '  1171', 1, -70.00, 1, '2020-01-02 08:00', 'A', '001', '    999117', 'T', '001', '117002', 0, 0, NULL, NULL, NULL, NULL),
    ('001', '    117201', '001', '  1172', 1, -120.00, 1, '2020-01-03 08:00', 'A', NULL, NULL, 'T', '001', '117002', 0, 0, '001', '    117201', NULL, NULL),
    ('001', '    117202', '001', '  1172', 1, -80.00, 1, '2020-01-04 08:00', 'A', NULL, NULL, 'T', '001', '117002', 0, 0, NULL, NULL, '001', 2),
    ('001', '    117301', '001', '  1173', 1, -40.00, 1, '2020-01-05 08:00', 'A', NULL, NULL, 'T', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('001', '    117401', '001', '  1174', 1, -15.00, 1, '2020-01-05 08:00', 'A', NULL, NULL, 'T', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)SQL";
}

class JanelaFaturamento : public Base {
public:
    void SetUp() override
    {
        Base::SetUp();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(Fixture()));
        PermissoesSessao[229 - 1] = true;
        memo.clear();
        DefineRespostaProcesso([this](TfrmProcesso& p) { memo = p.TextoMemo(); });
        dm = std::make_unique<Tdmfatcc>(nullptr, Conexao());
        janela = new Tfrmfatcc(nullptr, dm.get());
        Ativa(janela);
    }
    void TearDown() override
    {
        Executa("CREATE OR REPLACE FUNCTION AGORA() RETURNS TIMESTAMP(0) AS $$ SELECT LOCALTIMESTAMP(0) $$ LANGUAGE sql STABLE;");
        DefineRespostaProcesso(nullptr);
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        Base::TearDown();
    }
    // Type 1 chosen, then F4.
    void Pesquisa()
    {
        Escolhe(janela->lctipccc, janela->lctipccc->findData(QStringLiteral("1")));
        Tecla(janela->lctipccc, Qt::Key_F4);
    }
    TZQuery* Lista() const { return dm->qrDinPes; }
    // The list's rows of a customer (0-based), in list order.
    QList<int> Linhas(const char* codcli) const
    {
        QList<int> r;
        const int c = Lista()->IndiceCampo(QStringLiteral("CODCLI"));
        for (int i = 0; i < Lista()->RecordCount(); ++i)
            if (Lista()->ValorLinha(i, c).toString() == QLatin1String(codcli))
                r << i;
        return r;
    }
    QString Celula(int linha, const char* campo) const
    {
        return Lista()->ValorLinha(linha, Lista()->IndiceCampo(QLatin1String(campo))).toString();
    }
    void Marca(const char* codcli)
    {
        for (int l : Linhas(codcli))
            ClicaCelula(janela->gd, ZVControles::Celula(janela->gd, l, QStringLiteral("SELECAO")));
    }
    static QString V(const QString& sql) { return Valor(sql).toString(); }
    static void RefazClientes() { ExecutaComoSuperusuario(s_banco, QString::fromUtf8(Fixture())); }
    // The server's clock stopped at a known moment (given back in TearDown).
    static void RelogioServidor(const char* momento)
    {
        Executa(QStringLiteral("CREATE OR REPLACE FUNCTION AGORA() RETURNS TIMESTAMP(0) AS $$ SELECT TIMESTAMP '%1' $$ "
                               "LANGUAGE sql STABLE;")
                    .arg(QLatin1String(momento)));
    }

    std::unique_ptr<Tdmfatcc> dm;
    QPointer<Tfrmfatcc> janela;
    QString memo;
};

} // namespace

// The search lists the due accounts with their balances (one row per address for the
// account billed per address); a limit without a collection address gets one; the run bills
// the ticked rows: invoice, items, instalments and links add up to the balances.
TEST_F(JanelaFaturamento, PesquisaEFaturaOsMarcados)
{
    RelogioServidor("2026-01-26 09:30:00");
    Pesquisa();
    ASSERT_TRUE(Lista()->Active()) << Mensagens().toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_FALSE(janela->Filtrando());
    ASSERT_EQ(Linhas("  1171").size(), 1);
    const int um = Linhas("  1171")[0];
    EXPECT_EQ(CurrencyDeVariant(Lista()->ValorLinha(um, Lista()->IndiceCampo("VSALDO"))), M("550.25"));
    EXPECT_EQ(Celula(um, "DIAFIX"), "10");
    EXPECT_EQ(Celula(um, "ENDERECO"), "RIO CLARO/SEDE/001/11222333000181/SP");
    ASSERT_EQ(Linhas("  1172").size(), 2) << "one row per address";
    EXPECT_EQ(CurrencyDeVariant(Lista()->ValorLinha(Linhas("  1172")[0], Lista()->IndiceCampo("VSALDO"))), M("120"));
    EXPECT_EQ(CurrencyDeVariant(Lista()->ValorLinha(Linhas("  1172")[1], Lista()->IndiceCampo("VSALDO"))), M("80"));
    ASSERT_EQ(Linhas("  1173").size(), 1);
    EXPECT_EQ(Celula(Linhas("  1173")[0], "ENDERECO"), "ITU/RESIDÊNCIA/001//SP") << "collection address given";
    EXPECT_EQ(V("SELECT FILCOB || '/' || ENDCOB FROM ZV_LIM WHERE CODCLI = '  1173'"), "001/1");
    EXPECT_FALSE(Conexao()->InTransaction());

    // A discount typed in the percentage column gives its value (-11.005, the half rounded
    // toward plus infinity) and the net value.
    ASSERT_TRUE(DigitaNaCelula(janela->gd, um, QStringLiteral("DESCON"), QStringLiteral("-2")));
    EXPECT_EQ(CurrencyDeVariant(Lista()->ValorLinha(um, Lista()->IndiceCampo("VLRDES"))), M("-11.00"));
    EXPECT_EQ(CurrencyDeVariant(Lista()->ValorLinha(um, Lista()->IndiceCampo("VLRLIQ"))), M("539.25"));
    EXPECT_FALSE(CelulaAberta(janela->gd, um, QStringLiteral("VSALDO")));

    Marca("  1171");
    Marca("  1172");
    janela->btProcessar->click();
    EXPECT_TRUE(mensagens.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(memo, "Concluído com sucesso.");
    EXPECT_TRUE(janela->Filtrando());
    EXPECT_FALSE(Lista()->Active());
    EXPECT_FALSE(Conexao()->InTransaction());

    // FROTA UM: net 539.25 (its own discount, P -2), COFINS 3% of the diesel retained, three
    // instalments of the rest, the rounding rest on the first; bearer 2; fixed day 10.
    const QString venda = V("SELECT SEQUEN FROM ZV_VEN WHERE CODCLI = '  1171' AND NUMECF = '000'");
    ASSERT_FALSE(venda.isEmpty());
    const QString w = QStringLiteral(" WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(venda);
    EXPECT_EQ(V("SELECT VLRNOT || '|' || VLRLIQ || '|' || DESCON || '|' || VLRCOF || '|' || TIPNOT || '|' || FLGEST || '|' "
                "|| CODSER || '|' || CODNAT || '|' || FILPGT || CODPGT || '|' || ENDCOB || '|' || FILCOB FROM ZV_VEN" + w),
              "550.25|539.25|-2.00|15.00|F|A|1|5102|001117|1|001");
    EXPECT_EQ(V("SELECT string_agg(NUMITE || ':' || CODMAT || ':' || QTDMOV || ':' || VLRMOV, ' ' ORDER BY NUMITE) FROM ZV_IVE" + w),
              "1:117001:100.0000:500.00 2:117002:1.0000:100.25");
    // Run on 26 January: 5 days on is the 31st, past the 10th, so February 10; then 30 days on
    // and back to the 10th.
    EXPECT_EQ(V("SELECT string_agg(to_char(DATVEN, 'YYYY-MM-DD') || ' ' || VLRPAR || ' ' || PORTAD, '|' ORDER BY NUMPAR) FROM ZV_REC" + w),
              "2026-02-10 209.69 2|2026-03-10 157.28 2|2026-04-10 157.28 2");
    EXPECT_EQ(V("SELECT SUM(VLRPAR) FROM ZV_REC" + w), "524.25") << "net less the retained COFINS";
    // The billed entries carry the link and add up to the balance; the invoice's entry the other way.
    EXPECT_EQ(V("SELECT string_agg(TRIM(SEQUEN), ',' ORDER BY SEQUEN) FROM ZV_CCC WHERE SEQFAT = '" + venda + "' AND STATUS <> 'F'"),
              "117101,117102,117103");
    EXPECT_EQ(V("SELECT SUM(VLRLAN) FROM ZV_CCC WHERE FILFAT = '001' AND SEQFAT = '" + venda + "' AND STATUS = 'F'"), "550.25");
    EXPECT_EQ(V("SELECT COALESCE(SEQFAT, '-') FROM ZV_CCC WHERE SEQUEN = '    117104'"), "-") << "suspended";
    EXPECT_EQ(V("SELECT to_char(ULTFAT, 'YYYY-MM-DD') || ' ' || TIPCCC FROM ZV_FXC WHERE CODCLI = '  1171'"), "2026-01-26 1");

    // ESCOLA DOIS: one invoice per address, 5% off by its plan, one instalment 10 days on.
    EXPECT_EQ(V("SELECT string_agg(ENDFAT || ':' || VLRNOT || ':' || VLRLIQ || ':' || DESCON, ' ' ORDER BY ENDFAT) FROM ZV_VEN "
                "WHERE CODCLI = '  1172' AND NUMECF = '000'"),
              "1:120.00:114.00:-5.00 2:80.00:76.00:-5.00");
    EXPECT_EQ(V("SELECT string_agg(REC.VLRPAR || ' ' || to_char(REC.DATVEN, 'YYYY-MM-DD') || ' ' || REC.PORTAD, '|' ORDER BY VEN.ENDFAT) "
                "FROM ZV_REC REC JOIN ZV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN "
                "WHERE VEN.CODCLI = '  1172' AND VEN.NUMECF = '000'"),
              "114.00 2026-02-05 1|76.00 2026-02-05 1");
    EXPECT_EQ(V("SELECT COUNT(DISTINCT SEQFAT) FROM ZV_CCC WHERE CODCLI = '  1172' AND STATUS <> 'F'"), "2");
    EXPECT_EQ(V("SELECT COUNT(*) FROM ZV_VEN WHERE CODCLI IN ('  1173', '  1174') AND NUMECF = '000'"), "0") << "not ticked";
}

// An entry that another connection adds to a listed customer between the search and the run
// (an entry of a point of sale with its own key) fails that customer alone, rolled back; the
// other is billed and the memo says so.
TEST_F(JanelaFaturamento, LancamentoNovoFalhaSoAqueleCliente)
{
    Pesquisa();
    ASSERT_TRUE(Lista()->Active()) << Mensagens().toStdString();
    Marca("  1171");
    Marca("  1173");
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    outra->ExecSQL("INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, CHKFAT) "
                   "VALUES ('001', '    117199', '001', '  1171', 1, -9.90, '2020-01-09', 'A', 'T')");
    outra->Disconnect();
    janela->btProcessar->click();
    EXPECT_EQ(memo, "Erro faturando C/C cliente \nFROTA UM-UM:\nDados da conta corrente foram alterados durante o "
                    "processo. Operação será abortada.\n\nConcluído, mas com erros!");
    EXPECT_EQ(V("SELECT COUNT(*) FROM ZV_VEN WHERE CODCLI = '  1171' AND NUMECF = '000'"), "0");
    EXPECT_EQ(V("SELECT COUNT(*) FROM ZV_CCC WHERE CODCLI = '  1171' AND SEQFAT IS NOT NULL AND SEQUEN <> '    117105'"), "0");
    EXPECT_EQ(V("SELECT COUNT(*) FROM ZV_FXC WHERE CODCLI = '  1171'"), "0");
    EXPECT_EQ(V("SELECT VLRLIQ || '' FROM ZV_VEN WHERE CODCLI = '  1173' AND NUMECF = '000'"), "38.00");
    EXPECT_TRUE(janela->Filtrando());
    EXPECT_FALSE(Conexao()->InTransaction());
}

// The checks of "Processar" and of the search, each with its text; the discount columns
// closed without permission 229 and in discount-band mode, which bills by the bands.
TEST_F(JanelaFaturamento, RecusasEFaixasDeDesconto)
{
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe o tipo de C/C."});
    mensagens.clear();
    Escolhe(janela->lctipccc, janela->lctipccc->findData(QStringLiteral("1")));
    janela->ch_faturar->click();
    janela->dt_datamaxima->setDate(QDate::currentDate().addDays(1));
    janela->btPesquisar->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Aviso: A data informada ")) << Mensagens().toStdString();
    EXPECT_TRUE(janela->Filtrando());
    mensagens.clear();
    janela->ch_faturar->click();

    PermissoesSessao[229 - 1] = false;
    janela->btPesquisar->click();
    ASSERT_TRUE(Lista()->Active()) << Mensagens().toStdString();
    EXPECT_FALSE(CelulaAberta(janela->gd, Linhas("  1171")[0], QStringLiteral("DESCON")));
    janela->btProcessar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Pelo menos um item deve ser marcado para faturamento."});
    mensagens.clear();
    Marca("  1174");
    janela->btProcessar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não é permitido faturar para um endereço desativado!"});
    EXPECT_TRUE(memo.isEmpty()) << "no run";
    janela->btCancelar->click();
    EXPECT_TRUE(janela->Filtrando());

    // Bands: FROTA UM's 550.25 (charges less its credit) fall in the 2% band (up to 2000).
    mensagens.clear();
    Executa("UPDATE ZV_CFG SET ABATER_DESCONTO_NF = 'T'; DELETE FROM ZV_FDF; "
            "INSERT INTO ZV_FDF VALUES (1, 500, 0), (2, 2000, 2), (3, 99999, 5);");
    PermissoesSessao[229 - 1] = true;
    janela->btPesquisar->click();
    ASSERT_TRUE(Lista()->Active()) << Mensagens().toStdString();
    EXPECT_FALSE(CelulaAberta(janela->gd, Linhas("  1171")[0], QStringLiteral("VLRDES"))) << "band mode";
    Marca("  1171");
    janela->btProcessar->click();
    EXPECT_EQ(memo, "Concluído com sucesso.");
    // Discount 2% of 550.25 = 11.005; net 539.245, kept in cents by the sale.
    EXPECT_EQ(V("SELECT DESCON || '|' || VLRLIQ FROM ZV_VEN WHERE CODCLI = '  1171' AND NUMECF = '000'"), "-2.00|539.25");
}

// Billing bound to the branch: the branch filter fixed to the current branch, the bearer of
// the branch's row of the limit, only the branch's entries; "CTF" ticks the marked-entries
// box, which leaves out the entries not marked; a discount above the balance makes the
// instalments negative, and they go without bearer.
TEST_F(JanelaFaturamento, FilialFixaMarcadosEPortador)
{
    Executa("UPDATE ZV_CFG SET FATURA_CC_POR_FILIAL = 'T'; "
            "INSERT INTO ZV_LIMXFIL (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, CODCOB) "
            "VALUES ('001', NEXTVAL('SQLIMXFIL'), '001', '  1171', 1, 3); "
            "UPDATE ZV_CCC SET CHKFAT = 'F' WHERE SEQUEN = '    117102'; "
            "INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, CHKFAT) "
            "VALUES ('002', '    117106', '001', '  1171', 1, -25, '2020-01-05', 'A', 'T');");
    janela->close();
    janela = new Tfrmfatcc(nullptr, dm.get());
    Ativa(janela);
    EXPECT_TRUE(janela->chkfilial->isChecked());
    EXPECT_FALSE(janela->chkfilial->isEnabled());
    EXPECT_EQ(janela->cbfilial->currentData().toString(), "001");
    Escolhe(janela->lctipccc, janela->lctipccc->findText(QStringLiteral("Ctf")));
    EXPECT_TRUE(janela->ck_MarcadosFat->isChecked());
    Escolhe(janela->lctipccc, janela->lctipccc->findData(QStringLiteral("1")));
    EXPECT_FALSE(janela->ck_MarcadosFat->isChecked());
    janela->ck_MarcadosFat->click();
    janela->btPesquisar->click();
    ASSERT_TRUE(Lista()->Active()) << Mensagens().toStdString();
    ASSERT_EQ(Linhas("  1171").size(), 1);
    const int um = Linhas("  1171")[0];
    EXPECT_EQ(CurrencyDeVariant(Lista()->ValorLinha(um, Lista()->IndiceCampo("VSALDO"))), M("450.00"))
        << "the branch's marked entries: 500.00 less the credit";
    EXPECT_EQ(Celula(um, "DESCOB"), "Protesto");
    EXPECT_EQ(Celula(um, "CODCOB"), "3");

    ASSERT_TRUE(DigitaNaCelula(janela->gd, um, QStringLiteral("VLRDES"), QStringLiteral("-500")));
    EXPECT_EQ(CurrencyDeVariant(Lista()->ValorLinha(um, Lista()->IndiceCampo("DESCON"))), M("-111.11"));
    EXPECT_EQ(CurrencyDeVariant(Lista()->ValorLinha(um, Lista()->IndiceCampo("VLRLIQ"))), M("-50.00"));
    Marca("  1171");
    janela->btProcessar->click();
    EXPECT_EQ(memo, "Concluído com sucesso.") << Mensagens().toStdString();
    const QString venda = V("SELECT SEQUEN FROM ZV_VEN WHERE CODCLI = '  1171' AND NUMECF = '000'");
    // -50.00 less 15.00 of COFINS: -26.00, -19.50, -19.50, all without bearer.
    EXPECT_EQ(V("SELECT string_agg(VLRPAR || '/' || PORTAD, ' ' ORDER BY NUMPAR) FROM ZV_REC WHERE SEQUEN = '" + venda + "'"),
              "-26.00/0 -19.50/0 -19.50/0");
    EXPECT_EQ(V("SELECT string_agg(TRIM(SEQUEN), ',' ORDER BY SEQUEN) FROM ZV_CCC WHERE SEQFAT = '" + venda + "' AND STATUS <> 'F'"),
              "117101,117103");
}

// Only customers whose next billing date has come are listed: one billed today waits for
// tomorrow unless months are anticipated, which also move the cut-off (an entry dated 20 days
// ahead comes in). A customer with several dated rows of past billings is billed, every row
// keeps its date and records the billing moved by the months, and the next search no longer
// lists it.
TEST_F(JanelaFaturamento, SoListaQuemJaVenceEAntecipacao)
{
    Executa("INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, DATOPE, STATUS, CHKFAT) "
            "VALUES ('001', '    117107', '001', '  1171', 1, -20, CURRENT_DATE + 20, 'A', 'T');");
    const char* hoje = "INSERT INTO ZV_FXC (FILCLI, CODCLI, TIPCCC, DATFAT) VALUES ('001', '  1171', 1, CURRENT_DATE);";
    struct Caso {
        const char* nome;
        const char* faturas;
        int meses;
        const char* saldo; // null: not listed
    } casos[] = {
        {"nunca faturado", "", 0, "550.25"},
        {"faturado hoje", hoje, 0, nullptr},
        {"faturado hoje, um mês antecipado", hoje, 1, "570.25"},
        {"duas faturas antigas",
         "INSERT INTO ZV_FXC (FILCLI, CODCLI, TIPCCC, DATFAT) VALUES ('001', '  1171', 1, '2020-02-01'), "
         "('001', '  1171', 1, '2020-03-01');",
         1, "570.25"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (Lista()->Active())
            janela->btCancelar->click();
        Executa(QStringLiteral("DELETE FROM ZV_FXC WHERE CODCLI = '  1171'; ") + QLatin1String(c.faturas));
        janela->sp_Antecipacao->setValue(c.meses);
        Pesquisa();
        ASSERT_TRUE(Lista()->Active()) << Mensagens().toStdString();
        if (!c.saldo) {
            EXPECT_TRUE(Linhas("  1171").isEmpty());
            continue;
        }
        ASSERT_EQ(Linhas("  1171").size(), 1);
        EXPECT_EQ(CurrencyDeVariant(Lista()->ValorLinha(Linhas("  1171")[0], Lista()->IndiceCampo("VSALDO"))), M(c.saldo));
    }

    // The last case billed, one month anticipated.
    Marca("  1171");
    janela->btProcessar->click();
    EXPECT_EQ(memo, "Concluído com sucesso.") << Mensagens().toStdString();
    EXPECT_EQ(V("SELECT VLRNOT || '' FROM ZV_VEN WHERE CODCLI = '  1171' AND NUMECF = '000'"), "570.25");
    EXPECT_EQ(V("SELECT string_agg(to_char(DATFAT, 'YYYY-MM-DD') || CASE WHEN ULTFAT::pg_catalog.date = add_months(Agora(), 1)::pg_catalog.date "
                "THEN '' ELSE ' ' || COALESCE(ULTFAT::text, '-') END, ',' ORDER BY DATFAT) FROM ZV_FXC WHERE CODCLI = '  1171'"),
              "2020-02-01,2020-03-01");
    Pesquisa();
    ASSERT_TRUE(Lista()->Active()) << Mensagens().toStdString();
    EXPECT_TRUE(Linhas("  1171").isEmpty()) << "just billed";
}

// Accounts billed per address: each address's invoice takes only its own entries and goods
// (an entry with neither address nor sale goes to the collection address). In band mode the
// band comes from the customer's whole total and its percentage applies to each address's own
// total; a total above every band gets no band discount and falls to the plan's rate. The
// instalments add up to the net value the invoice keeps in cents.
TEST_F(JanelaFaturamento, EnderecosEFaixas)
{
    struct Caso {
        const char* nome;
        const char* faixas; // empty: band mode off
        const char* frota;  // DESCON|VLRLIQ of FROTA UM
        const char* escola; // ENDFAT:VLRNOT:VLRLIQ:DESCON of each address of ESCOLA DOIS
    } casos[] = {
        {"sem faixas: o plano", "", "0.00|550.25", "1:100.05:95.05:-5.00 2:80.00:76.00:-5.00"},
        {"faixa de 4% pelo total do cliente", "(1, 100, 1), (2, 1000, 4)", "-4.00|528.24",
         "1:100.05:96.05:-4.00 2:80.00:76.80:-4.00"},
        {"acima de todas as faixas", "(1, 100, 2)", "0.00|550.25", "1:100.05:95.05:-5.00 2:80.00:76.00:-5.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RefazClientes();
        const bool faixa = *c.faixas != '\0';
        Executa(QStringLiteral(
                    "INSERT INTO ZV_CCC (CODFIL, SEQUEN, FILCLI, CODCLI, TIPCCC, VLRLAN, QTDLAN, DATOPE, STATUS, CHKFAT, "
                    "FILMAT, CODMAT, CODCOR, CODTAM) VALUES "
                    "('001', '    117203', '001', '  1172', 1, 30.00, NULL, '2020-01-05', 'A', 'T', NULL, NULL, NULL, NULL), "
                    "('001', '    117204', '001', '  1172', 1, -10.05, 2, '2020-01-06', 'A', 'T', '001', '117001', 0, 0); "
                    "DELETE FROM ZV_FDF; %1 UPDATE ZV_CFG SET ABATER_DESCONTO_NF = '%2';")
                    .arg(faixa ? QStringLiteral("INSERT INTO ZV_FDF VALUES %1;").arg(QLatin1String(c.faixas)) : QString(),
                         faixa ? QStringLiteral("T") : QStringLiteral("F")));
        Pesquisa();
        ASSERT_TRUE(Lista()->Active()) << Mensagens().toStdString();
        Marca("  1171");
        Marca("  1172");
        janela->btProcessar->click();
        EXPECT_EQ(memo, "Concluído com sucesso.") << Mensagens().toStdString();
        EXPECT_EQ(V("SELECT DESCON || '|' || VLRLIQ FROM ZV_VEN WHERE CODCLI = '  1171' AND NUMECF = '000'"), c.frota);
        EXPECT_EQ(V("SELECT string_agg(ENDFAT || ':' || VLRNOT || ':' || VLRLIQ || ':' || DESCON, ' ' ORDER BY ENDFAT) "
                    "FROM ZV_VEN WHERE CODCLI = '  1172' AND NUMECF = '000'"),
                  c.escola);
        EXPECT_EQ(V("SELECT string_agg(VEN.ENDFAT || ':' || TRIM(CCC.SEQUEN), ' ' ORDER BY VEN.ENDFAT, CCC.SEQUEN) "
                    "FROM ZV_CCC CCC JOIN ZV_VEN VEN ON VEN.CODFIL = CCC.FILFAT AND VEN.SEQUEN = CCC.SEQFAT "
                    "WHERE CCC.CODCLI = '  1172' AND CCC.STATUS <> 'F'"),
                  "1:117201 1:117203 1:117204 2:117202");
        EXPECT_EQ(V("SELECT string_agg(VEN.ENDFAT || ':' || IVE.CODMAT || ':' || IVE.VLRMOV, ' ' ORDER BY VEN.ENDFAT, IVE.CODMAT) "
                    "FROM ZV_IVE IVE JOIN ZV_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN "
                    "WHERE VEN.CODCLI = '  1172' AND VEN.NUMECF = '000'"),
                  "1:117001:10.05 1:117002:120.00 2:117002:80.00");
        EXPECT_EQ(V("SELECT COALESCE(string_agg(TRIM(VEN.CODCLI) || '/' || VEN.ENDFAT || ' ' || VEN.VLRLIQ, ' '), '') "
                    "FROM ZV_VEN VEN WHERE VEN.CODCLI IN ('  1171', '  1172') AND VEN.NUMECF = '000' "
                    "AND VEN.VLRLIQ - COALESCE(VEN.VLRCOF, 0) IS DISTINCT FROM (SELECT SUM(REC.VLRPAR) FROM ZV_REC REC "
                    "WHERE REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN)"),
                  "")
            << "invoices whose instalments do not add up to their net value";
    }
}

// A collection address that cannot be given stops the search with the database's error and
// is rolled back: the limit keeps no address and the window stays filtering.
TEST_F(JanelaFaturamento, IncluiLimiteQueFalhaParaAPesquisa)
{
    Executa("CREATE OR REPLACE FUNCTION ZV_TESTE_LIMITE_BLOQUEADO() RETURNS TRIGGER AS $$ BEGIN "
            "RAISE EXCEPTION 'limite bloqueado'; END $$ LANGUAGE plpgsql; "
            "CREATE TRIGGER TG_ZV_TESTE_LIMITE AFTER UPDATE ON ZV_LIM FOR EACH ROW "
            "WHEN (NEW.CODCLI = '  1173') EXECUTE FUNCTION ZV_TESTE_LIMITE_BLOQUEADO();");
    const auto retira = qScopeGuard([] {
        Executa("DROP TRIGGER IF EXISTS TG_ZV_TESTE_LIMITE ON ZV_LIM; DROP FUNCTION IF EXISTS ZV_TESTE_LIMITE_BLOQUEADO();");
    });
    Pesquisa();
    ASSERT_EQ(mensagens.size(), 1) << Mensagens().toStdString();
    EXPECT_TRUE(mensagens[0].startsWith("Erro: ")) << Mensagens().toStdString();
    EXPECT_TRUE(mensagens[0].contains("limite bloqueado")) << Mensagens().toStdString();
    EXPECT_FALSE(Lista()->Active());
    EXPECT_TRUE(janela->Filtrando());
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(V("SELECT COALESCE(FILCOB, '-') FROM ZV_LIM WHERE CODCLI = '  1173'"), "-");
}

// ------------------------------------------------------------------ in the started program

namespace {
class FaturamentoNoPrograma : public ZVPrograma::TTesteNoPrograma {
protected:
    void TearDown() override
    {
        DefineRespostaProcesso(nullptr);
        ZVPrograma::TTesteNoPrograma::TearDown();
    }
};
} // namespace

// "A Receber > Conta Corrente > Faturamento" opens the window on its start-up data module;
// the demo's fleet customer is listed and billed through the start-up progress window.
TEST_F(FaturamentoNoPrograma, AbrePeloMenuEFatura)
{
    QString memo;
    DefineRespostaProcesso([&memo](TfrmProcesso& p) { memo = p.TextoMemo(); });
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmfatcc, nullptr) << "made at start-up";
    ASSERT_NE(frmProcesso, nullptr) << "made at start-up";

    QAction* item = principal->ItemMenu(QStringLiteral("A Receber > Conta Corrente > Faturamento"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* f = qobject_cast<Tfrmfatcc*>(principal->LocalizaFormulario(QStringLiteral("frmFatCC")));
    ASSERT_NE(f, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(f->Dm(), dmfatcc);
    EXPECT_EQ(f->windowTitle(), "Faturamento C/C");
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(f->parentWidget()), nullptr);
    Escolhe(f->lctipccc, f->lctipccc->findData(QStringLiteral("1")));
    f->chcliente->click();
    Escolhe(f->cbfilcli, f->cbfilcli->findData(QStringLiteral("001")));
    DigitaESai(f->cdcliente, QStringLiteral("8951"));
    f->btPesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    TZQuery* q = dmfatcc->qrDinPes;
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(CurrencyDeVariant(q->ValorLinha(0, q->IndiceCampo("VSALDO"))), M("2250.00"));
    f->btMarcarTodos->click();
    f->btProcessar->click();
    EXPECT_EQ(memo, "Concluído com sucesso.") << caixas.join(" | ").toStdString();
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_REC REC JOIN ZV_VEN VEN ON VEN.CODFIL = REC.CODFIL "
                                             "AND VEN.SEQUEN = REC.SEQUEN WHERE VEN.CODCLI = '  8951' AND VEN.NUMECF = '000'")
                  .toInt(),
              3);
}
