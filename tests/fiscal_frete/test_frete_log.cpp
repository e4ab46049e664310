// The freight calculator's trace file.
#include "ImprimeTexto.h"
#include "ZVUCalculadorFrete.h"
#include "ZVUDadosFrete.h"
#include "ZVUFNGER.h"
#include "ZVUPoliticaFrete.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder and runs under a Brazilian default locale, because the
// trace's path and its number format both depend on process-wide state. SetUp saves that state
// before changing it, and TearDown puts it back so that other tests do not inherit it. The tests
// then run a calculator whose clock is fixed, read the trace file back as text and compare its
// lines with the expected ones.
class TraceFrete : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion here stops the test body from running, so no trace is written to a
        // path that does not exist.
        ASSERT_TRUE(m_temp.isValid());
        m_tmpdirAnterior = qgetenv("TMPDIR");
        // This must come before anything asks for the temporary folder, since PastaLog builds on
        // the path found at the time of the call.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        m_localeAnterior = QLocale();
        // The expected lines write decimals with a comma, as in 1,5, so they hold only under this
        // default locale.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override
    {
        qputenv("TMPDIR", m_tmpdirAnterior);
        QLocale::setDefault(m_localeAnterior);
    }
    // The program's own folder inside the temporary folder holds the trace.
    QString PastaLog() const { return ObtemPastaTemporaria() + "Log"; }
    // The name is the day of cAgora as dd_MM_yy, so it must change together with that constant.
    QString Arquivo() const { return PastaLog() + "/05_03_24_Order.txt"; }

    // The folder and its contents are removed when the fixture object is destroyed, which is after
    // TearDown has run.
    QTemporaryDir m_temp;
    QByteArray m_tmpdirAnterior;
    QLocale m_localeAnterior;
};

// This instant fixes both the file name and the prefix of every expected line in the first test.
const QDateTime cAgora(QDate(2024, 3, 5), QTime(14, 3, 7));

// The columns of itens are not in the order AdicionaItem takes them: both subsidies go before the
// value and the weight. The lists chaves and tipos run parallel to itens and need at least as many
// entries.
void AdicionaItens(TDadosFrete& d, const QList<QList<double>>& itens, const QStringList& chaves, const QStringList& tipos)
{
    for (int i = 0; i < itens.size(); ++i) {
        const auto& v = itens[i]; // quantity, value, weight, product subsidy, cost subsidy
        d.AdicionaItem(chaves[i], "2", tipos[i], v[0], v[3], v[4], v[1], v[2], 0, 0, 0);
    }
}

} // namespace

// Three calculations append to one file, and esperado collects their lines in the same order. The
// comparison comes once, at the end, so adding or moving a block means moving its expected lines
// too.
TEST_F(TraceFrete, CadaPassoUmaLinhaNoArquivoDoDia)
{
    QStringList esperado;
    const auto L = [&](const QString& passo, const QString& texto) {
        esperado << QStringLiteral("05/03/2024 14:03:07 - ") + passo + " " + texto;
    };
    // Each step is framed by a line ending in 1 and a line ending in 2, both logged under
    // CalculeFrete. An empty body therefore means that the step ran but wrote nothing of its own.
    const auto passo = [&](const QString& nome, const std::function<void()>& dentro) {
        L("CalculeFrete", nome + " 1");
        dentro();
        L("CalculeFrete", nome + " 2");
    };

    // 1. Per weight with a discount, a 100% freight-cost subsidy (nets 0, no cut), a product
    //    subsidy above the item's freight (cut to 0) and a non-material item.
    {
        auto* p = new TPoliticaFrete;
        p->TipoCobranca = TPoliticaFrete::ConverteTipoCobranca("P");
        p->ValorPeso = 10;
        p->PercentualDesconto = 10;
        auto* d = new TDadosFrete;
        d->TipoControle = 1;
        // This is the sum of the item quantities below, 1 + 2 + 1 + 1, and is set by hand.
        d->QuantidadeTotal = 5;
        AdicionaItens(*d, {{1, 100, 1.5, 0, 100}, {2, 50, 1, 20, 0}, {1, 10, 1, 0, 0}, {1, 5, 0.5, 0, 0}},
                      {"1", "2", "3", "4"}, {"0", "0", "0", "1"});
        TCalculadorFrete calc(p, d);
        calc.Relogio = [] { return cAgora; };
        ASSERT_TRUE(calc.CalculeFrete(true));
        // Of the 45 left after the discount, items 0 and 1 net 0 and item 3 is zeroed, so only the
        // 9 of item 2 remains. The check sits inside the block, while calc still exists.
        EXPECT_EQ(d->ValorTotalFrete, 9);
    }
    const QString R = "CalculaRateioItensFrete";
    L("CalculeFrete", "1");
    passo("CalculaPesoTotal", [&] {
        // These are running totals of quantity times unit weight: 1 x 1.5, then 2 x 1 more, then
        // 1, then 0.5.
        for (const char* v : {"1,5", "3,5", "4,5", "5"})
            L("CalculaPesoTotal", QStringLiteral("DadosFrete.PesoBruto = ") + v);
    });
    passo("CalculaCapacidadeVeiculo", [&] { L("CalculaCapacidadeVeiculo", "QtdEntrega = 1  peso max = 0"); });
    // The total weight of 5 at 10 per unit of weight gives 50, and the 10% discount later brings
    // it to 45.
    passo("CalculaValorTotalFrete", [&] { L("CalculaValorTotalFrete", "Por peso = 50"); });
    passo("CalculaFreteMinimo", [] {});
    passo("CalculaDescontoMinimo", [&] { L("CalculaDescontoMinimo", "DadosFrete.ValorTotalFrete = 45"); });
    passo("CalculaValorTotalItens", [&] {
        const QString T = "CalculaValorTotalItens";
        // The text is the index followed directly by the running value of the items: 0 and 100,
        // then 1 and 200 (100 + 2 x 50), then 2 and 210. The non-material item 3 logs nothing in
        // this step.
        L(T, "Item 0100");
        L(T, "Item 0 -> ValorSubsidioValorProduto = 0");
        L(T, "Item 0 -> ValorTotalSubsidioValorProduto = 0");
        L(T, "Item 1200");
        // The subsidy of 20 is not multiplied by the quantity of 2.
        L(T, "Item 1 -> ValorSubsidioValorProduto = 20");
        L(T, "Item 1 -> ValorTotalSubsidioValorProduto = 20");
        L(T, "Item 2210");
        L(T, "Item 2 -> ValorSubsidioValorProduto = 0");
        L(T, "Item 2 -> ValorTotalSubsidioValorProduto = 20");
    });
    passo(R, [&] {
        L(R, "Item 0 -> Rateio por peso. Peso -> 5");
        // The share is 45 x 1.5 / 5 = 13.5. Spacing and wording must match the trace exactly,
        // including the double space before the equals sign.
        L(R, "Item 0nValorFreteRateado ->  = 13,5");
        L(R, "Item 0ValorFreteSemSubsidio ->  = 13,5");
        L(R, "Item 0ValorSubsidioCustoFrete ->  = 13,5");
        L(R, "Item 0 -> Valor Frete = 0");
        L(R, "Item 0 -> oItemFrete.ValorFreteSemSubsidio = 13,5");
        L(R, "Item 1 -> Rateio por peso. Peso -> 5");
        L(R, "Item 1nValorFreteRateado ->  = 18");
        L(R, "Item 1ValorFreteSemSubsidio ->  = 18");
        L(R, "Item 1ValorSubsidioCustoFrete ->  = 0");
        // The share of 18 less the product subsidy of 20 gives -2, which is logged before the cut
        // to zero.
        L(R, "Item 1 -> Valor Frete = -2");
        L(R, "Item 1 -> Subsídio é maior que frete, por isso zera frete.");
        L(R, "Item 1 -> oItemFrete.ValorFreteSemSubsidio = 18");
        L(R, "Item 2 -> Rateio por peso. Peso -> 5");
        L(R, "Item 2nValorFreteRateado ->  = 9");
        L(R, "Item 2ValorFreteSemSubsidio ->  = 9");
        L(R, "Item 2ValorSubsidioCustoFrete ->  = 0");
        L(R, "Item 2 -> Valor Frete = 9");
        L(R, "Item 2 -> oItemFrete.ValorFreteSemSubsidio = 9");
        // The zeroed item logs no share, and its 4.5 is not spread over the other items.
        L(R, "Item 3 -> Zera Frete, produto não é material e tipo de entrega é cliente leva ou retira no depósito");
        L(R, "Item 3 -> oItemFrete.ValorFreteSemSubsidio = 0");
        L(R, "Diferença 2");
        L(R, "Valor Total de Frete -> 9");
    });

    // 2. The same file takes the next calculation: a minimum freight shared with remainders.
    {
        // Three equal items weigh 3 in all, so the price by weight is 3 and the minimum of 100
        // takes over. The keys are out of order, but the trace names items by index.
        auto* p = new TPoliticaFrete;
        p->TipoCobranca = tcfPeso;
        p->ValorPeso = 1;
        p->FreteMinimo = 100;
        auto* d = new TDadosFrete;
        d->TipoControle = 1;
        d->QuantidadeTotal = 3;
        AdicionaItens(*d, {{1, 10, 1, 0, 0}, {1, 10, 1, 0, 0}, {1, 10, 1, 0, 0}}, {"3", "1", "2"}, {"0", "0", "0"});
        TCalculadorFrete calc(p, d);
        calc.Relogio = [] { return cAgora; };
        ASSERT_TRUE(calc.CalculeFrete(true));
    }
    L("CalculeFrete", "1");
    passo("CalculaPesoTotal", [&] {
        for (const char* v : {"1", "2", "3"})
            L("CalculaPesoTotal", QStringLiteral("DadosFrete.PesoBruto = ") + v);
    });
    passo("CalculaCapacidadeVeiculo", [&] { L("CalculaCapacidadeVeiculo", "QtdEntrega = 1  peso max = 0"); });
    passo("CalculaValorTotalFrete", [&] { L("CalculaValorTotalFrete", "Por peso = 3"); });
    passo("CalculaFreteMinimo", [&] { L("CalculaFreteMinimo", "DadosFrete.ValorTotalFrete = 100"); });
    passo("CalculaDescontoMinimo", [] {});
    passo("CalculaValorTotalItens", [&] {
        for (int i = 0; i < 3; ++i) {
            const QString item = "Item " + QString::number(i);
            // With 10 per item this yields Item 010, Item 120 and Item 230.
            L("CalculaValorTotalItens", item + QString::number(10 * (i + 1)));
            L("CalculaValorTotalItens", item + " -> ValorSubsidioValorProduto = 0");
            L("CalculaValorTotalItens", item + " -> ValorTotalSubsidioValorProduto = 0");
        }
    });
    passo(R, [&] {
        for (int i = 0; i < 3; ++i) {
            const QString item = "Item " + QString::number(i);
            L(R, item + " -> Rateio por peso. Peso -> 3");
            L(R, item + "nValorFreteRateado ->  = 33,33");
            L(R, item + "ValorFreteSemSubsidio ->  = 33,33");
            L(R, item + "ValorSubsidioCustoFrete ->  = 0");
            L(R, item + " -> Valor Frete = 33,33");
            L(R, item + " -> oItemFrete.ValorFreteSemSubsidio = 33,33");
        }
        // The three shares of 33.33 add up to 99.99, yet the logged total is the full 100. Both
        // difference lines appear here, while the first calculation logs only the second.
        L(R, "Diferença 1");
        L(R, "Diferença 2");
        L(R, "Valor Total de Frete -> 100");
    });

    // 3. A failed validation ends the trace at once.
    {
        auto* p = new TPoliticaFrete;
        p->TipoCobranca = tcfQuantidade;
        auto* d = new TDadosFrete;
        TCalculadorFrete calc(p, d);
        calc.Relogio = [] { return cAgora; };
        ASSERT_FALSE(calc.CalculeFrete(true));
    }
    L("CalculeFrete", "1");
    // No closing line and no step lines follow, because the calculation returns before its first
    // step.
    L("CalculeFrete", "Result := False porque ValidaPoliticaFrete retornou falso");

    QFile f(Arquivo());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << Arquivo().toStdString();
    // Single-byte text with CR LF line ends.
    const QStringList linhas = Cp1252ParaTexto(f.readAll()).split("\r\n");
    // The last line also ends in CR LF, so the split leaves one empty string, which is dropped
    // before comparing.
    ASSERT_EQ(linhas.last(), "");
    // Comparing whole lists makes a missing, extra or reordered line fail, not just a wrong text.
    EXPECT_EQ(linhas.mid(0, linhas.size() - 1), esperado);
}

TEST_F(TraceFrete, SoGravaQuandoPedidoENumerosPelaLocalidade)
{
    const auto calcula = [](bool grava, const QDateTime& quando) {
        auto* p = new TPoliticaFrete;
        p->TipoCobranca = tcfEntrega;
        p->ValorEntrega = 12.5;
        auto* d = new TDadosFrete;
        d->TipoControle = 3;
        d->QuantidadeTotal = 1;
        // A load of 1.25 at 0.4 per vehicle is 3.125 trips, rounded up to 4 deliveries, and 4 x
        // 12.5 gives the freight of 50.
        d->PesoMaximoVeiculo = 0.4;
        d->AdicionaItem("1", "2", "0", 1, 0, 0, 10, 1.25, 0, 0, 0);
        TCalculadorFrete calc(p, d);
        calc.Relogio = [quando] { return quando; };
        return calc.CalculeFrete(grava);
    };
    // This has to run first: the later call creates the folder, and the check for its absence
    // would then fail.
    ASSERT_TRUE(calcula(false, cAgora));
    EXPECT_FALSE(QDir(PastaLog()).exists());

    // The folder is made when missing; the day names the file; numbers follow the locale.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(calcula(true, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))));
    QFile f(PastaLog() + "/31_12_24_Order.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromLatin1(f.readAll()).split("\r\n");
    const QString prefixo = "31/12/2024 23:59:58 - ";
    EXPECT_TRUE(linhas.contains(prefixo + "CalculaPesoTotal DadosFrete.PesoBruto = 1.25"));
    EXPECT_TRUE(linhas.contains(prefixo + "CalculaCapacidadeVeiculo QtdEntrega = 4"));
    EXPECT_TRUE(linhas.contains(prefixo + "CalculaValorTotalFrete Por quantidade de entrega = 50"));
    EXPECT_TRUE(linhas.contains(prefixo + "CalculaRateioItensFrete Item 0nValorFreteRateado ->  = 50"));
    // The unrecorded run used cAgora, so a file with that day's name would mean it had written
    // something after all.
    EXPECT_FALSE(QFile::exists(Arquivo()));
}
