/*
 * Computes price, profit, markup, taxes and final cost of one item through fields that all the
 * steps share. Calcula runs CalculaPorModo once or twice, then works out the shares and copies the
 * requested results to the output fields. Because the steps communicate through members, their
 * order matters: the profit percentage must be known before the social contribution and income
 * tax, and those before the totals. A caller fills the inputs, calls Calcula and reads the
 * results, bearing in mind that the inputs themselves may be overwritten.
 */
#include "ZVUCalculadorFPV.h"

#include "ZVUFNGER.h"
#include "ZVUMPBem.h"

#include <cmath>
#include <memory>

namespace {
double R4(double valor) { return ArredondaValor(valor, 4); }

// A quotient that is 0 where the divisor is 0 or the result is not a number.
double Divide(double dividendo, double divisor)
{
    if (divisor == 0)
        return 0;
    const double r = dividendo / divisor;
    return std::isfinite(r) ? r : 0;
}

const QLatin1String cNcmAllInOne("84714900");
const int32_t cNcmTeclado = 84716052;
const int32_t cNcmMouse = 84716053;
} // namespace

// The inputs are saved because a pass overwrites them. With a price of 100 and a multiplier of
// 1.1, the first pass leaves 110; unless 100 were restored, the second would give 121. The outputs
// start as the inputs, so a result not requested in Saidas comes back as it was given.
void TCalculadorFPV::Calcula()
{
    PercLucroSalvo = PercLucro;
    PrecoSalvo = Preco;
    PercMarkupSalvo = PercMarkup;
    VenPisSalvo = VENPIS;
    VenCofSalvo = VENCOF;

    PrecoSaida = Preco;
    PercLucroSaida = PercLucro;
    PercMarkupSaida = PercMarkup;
    IsentoMPBem = false;

    if (AplicaMPBem && !CODNCM.trimmed().isEmpty()) {
        VENPIS = 0;
        VENCOF = 0;
        CalculaPorModo();
        VerificaIsencaoMPBem();
    }
    if (!IsentoMPBem) {
        PercLucro = PercLucroSalvo;
        Preco = PrecoSalvo;
        PercMarkup = PercMarkupSalvo;
        VENPIS = VenPisSalvo;
        VENCOF = VenCofSalvo;
        CalculaPorModo();
    }
    CalculaParticipacoes();

    if (Saidas & saPreco)
        PrecoSaida = Preco;
    if (Saidas & saLucro)
        PercLucroSaida = PercLucro;
    if (Saidas & saMarkup)
        PercMarkupSaida = PercMarkup;
}

QString TCalculadorFPV::PrecoComoTexto() const
{
    // Ten significant digits, then four decimals; QString::number writes a point whatever
    // the workstation's locale.
    const double dez = QString::number(PrecoSaida, 'g', 10).toDouble();
    return QString::number(dez, 'f', 4).replace(QLatin1Char(','), QLatin1Char('.'));
}

void TCalculadorFPV::CalculaPorModo()
{
    switch (Modo) {
    case 0:
        LucroPeloPreco();
        CalculaMarkup();
        break;
    case 1:
        PrecoPeloLucro();
        CalculaMarkup();
        break;
    case 2:
        PrecoPeloMarkup();
        LucroPeloPreco();
        break;
    default: // any other mode forms nothing; the table's multiplier still applies
        break;
    }
    AplicaMultiplicador();
}

// Tests the multiplier at four places, so 1.00001 counts as 1 and changes nothing. After the price
// is multiplied, profit and markup are worked out again to match it, even when the profit was the
// given value.
void TCalculadorFPV::AplicaMultiplicador()
{
    const double m = R4(Multiplicador);
    if (!(m > 0 && m != 1 && R4(Preco) > 0 && (Saidas & saPreco)))
        return;
    Preco = R4(Preco * Multiplicador);
    LucroPeloPreco();
    CalculaMarkup();
}

// Solves price = cost + price * (e% + f) for the price. With a cost of 60, charges of 20 % and a
// profit of 20 %, that is 60 / (1 - 0.2 - 0.2) = 100. With LucroReal the two profit taxes enlarge
// f instead: 9 % and 15 % on a 20 % profit give 1.24 * 0.2 = 0.248.
void TCalculadorFPV::PrecoPeloLucro()
{
    double p = VENPIS, c = VENCOF;
    if (PisCofinsSemIcms) {
        // When ICMS leaves the PIS and COFINS base, their rates shrink by the same proportion:
        // 1.65 % with 18 % of ICMS weighs 1.353 % of the price.
        p *= 1 - PERIVE / 100;
        c *= 1 - PERIVE / 100;
    }
    double e, f;
    if (LucroReal()) {
        e = p + c + PERCOM + PEROPE + PERIVE + PEROPEFIX;
        f = (PERSOC / 100 + 1 + PERIRE / 100) * PercLucro / 100;
    } else {
        e = p + c + PERSOC + PERIRE + PERCOM + PEROPE + PERIVE + PEROPEFIX;
        f = PercLucro / 100;
    }
    // A divisor of 0 (or a price beyond a double) forms no price.
    Preco = R4(Divide(CUSAQS, (1 - e / 100) - f));
    if (R4(Preco) < 0)
        Preco = 0;
    CalculaImpostosVenda();
    CalculaContribuicaoSocial();
    CalculaImpostoRenda();
    TotalizaCustoVenda();
    CalculaDespesaFixa();
    TotalizaCustoFinal();
    VLRLUC = Preco - CUSFIN;
}

// The reverse of PrecoPeloLucro. With LucroReal, what is left after the other costs still contains
// the taxes on profit, so it is divided: 24.8 / 1.24 = 20. The percentage is taken before VLRLUC
// is rounded, and before the two tax steps that read it.
void TCalculadorFPV::LucroPeloPreco()
{
    CalculaImpostosVenda();
    CalculaDespesaFixa();
    if (LucroReal())
        VLRLUC = Divide(Preco - (CUSAQS + VLR_VENPIS + VLR_VENCOF + VLRCOM + VLROPE + VLRIVE + VLROPEFIX),
                        PERSOC / 100 + 1 + PERIRE / 100);
    else
        VLRLUC = Preco
            - (R4(Preco * PERSOC / 100) + CUSAQS + VLR_VENPIS + VLR_VENCOF + R4(Preco * PERIRE / 100) + VLRCOM + VLROPE
               + VLRIVE + VLROPEFIX);
    // A price of 0 leaves no profit percentage.
    PercLucro = R4(Divide(VLRLUC, Preco) * 100);
    VLRLUC = R4(VLRLUC);
    CalculaContribuicaoSocial();
    CalculaImpostoRenda();
    TotalizaCustoVenda();
    TotalizaCustoFinal();
}

// A base of 80 with a markup of 20 % gives 80 / 0.8 = 100, which CalculaMarkup turns back into 20
// %.
void TCalculadorFPV::PrecoPeloMarkup()
{
    // The markup is a margin on the price: 100 % or more has no price.
    if (R4(PercMarkup) < 100)
        Preco = R4(VLRMRK / (1 - PercMarkup / 100));
    else
        Preco = 0;
}

void TCalculadorFPV::CalculaMarkup()
{
    if (R4(Preco) > 0 && R4(VLRMRK) > 0)
        PercMarkup = R4((Preco - VLRMRK) / Preco * 100);
    else
        PercMarkup = 0;
}

void TCalculadorFPV::CalculaImpostosVenda()
{
    // Comes first because the PIS and COFINS base may subtract it: a price of 100 with 18 % of
    // ICMS leaves a base of 82.
    VLRIVE = R4(Preco * PERIVE / 100);
    const double base = PisCofinsSemIcms ? Preco - VLRIVE : Preco;
    VLR_VENPIS = R4(base * VENPIS / 100);
    VLR_VENCOF = R4(base * VENCOF / 100);
    VLRCOM = R4(Preco * PERCOM / 100);
    VLROPE = R4(Preco * PEROPE / 100);
}

void TCalculadorFPV::CalculaContribuicaoSocial()
{
    if (REGTRI == QLatin1String("N") && LucroReal()) {
        // Converts a rate on the profit into a rate on the price: 9 % of a 20 % profit is 1.8 % of
        // the price. A loss would make it negative, so it stops at 0.
        PercSocialPreco = R4(PERSOC * PercLucro / 100);
        if (PercSocialPreco < 0)
            PercSocialPreco = 0;
    } else
        PercSocialPreco = PERSOC;
    VLRSOC = R4(Preco * PercSocialPreco / 100);
}

void TCalculadorFPV::CalculaImpostoRenda()
{
    if (REGTRI == QLatin1String("N") && LucroReal()) {
        PercRendaPreco = R4(PERIRE * PercLucro / 100);
        if (PercRendaPreco < 0)
            PercRendaPreco = 0;
    } else
        PercRendaPreco = PERIRE;
    VLRIRE = R4(Preco * PercRendaPreco / 100);
}

void TCalculadorFPV::CalculaDespesaFixa() { VLROPEFIX = R4(Preco * PEROPEFIX / 100); }

void TCalculadorFPV::TotalizaCustoVenda()
{
    TOTVEN = VLR_VENPIS + VLR_VENCOF + VLRSOC + VLRIRE + VLRCOM + VLROPE + VLRIVE;
}

void TCalculadorFPV::TotalizaCustoFinal() { CUSFIN = CUSAQS + VLROPEFIX + TOTVEN; }

void TCalculadorFPV::CalculaParticipacoes()
{
    // Without a final cost there is nothing to divide by, and the shares keep the values they had.
    if (CUSFIN == 0)
        return;
    auto parte = [this](double valor) { return R4(valor / CUSFIN * 100); };
    PAR_VENPIS = parte(VLR_VENPIS);
    PAR_VENCOF = parte(VLR_VENCOF);
    PARCTS = parte(VLRSOC);
    PARIRE = parte(VLRIRE);
    PARCOM = parte(VLRCOM);
    PAROPE = parte(VLROPE);
    PARIVE = parte(VLRIVE);
}

void TCalculadorFPV::VerificaIsencaoMPBem()
{
    IsentoMPBem = false;
    if (!ClassificadorMPBem)
        return;
    TMPBem& mpb = *ClassificadorMPBem;
    const QString ncmTexto = CODNCM.trimmed();
    const int32_t ncm = TextoParaInteiro(ncmTexto);
    const QDateTime data = DataMPBem.isValid() ? DataMPBem : QDateTime::currentDateTime();
    const bool ppb = PPB == QLatin1String("T");
    const QString chave = QStringLiteral("1");
    // Emptied however the check ends, ready for the next row.
    struct Limpeza {
        TMPBem& m;
        ~Limpeza() { m.Limpa(); }
    } limpeza{mpb};
    // The item of the row is added first because the answer is read from position 0; the keyboard
    // and mouse added later share its key but are not looked at. The NCM was converted before this
    // point, so a failed conversion leaves the classifier without items from this check.
    mpb.AdicionaItem(ncm, 1, Preco, QString(), chave, data, TIPMPB, ppb);
    // An all-in-one computer not registered as a CPU set is sold with keyboard and mouse.
    if (ncmTexto == cNcmAllInOne && TIPMPB != QLatin1String("C")) {
        mpb.AdicionaItem(cNcmTeclado, 1, 0, QString(), chave, data, QString(), ppb);
        mpb.AdicionaItem(cNcmMouse, 1, 0, QString(), chave, data, QString(), ppb);
    }
    mpb.EnquadraItens();
    const std::unique_ptr<TItemFiscalList> itens = mpb.ObtemItens();
    IsentoMPBem = itens->Count() > 0 && itens->Items(0)->QuantidadeEnquadrada > 0;
}
