/*
 * Carries one price formation row into a calculator and the results back into the same row.
 * Calcula is the way in: a first run without the multiplier rewrites the price, profit and markup,
 * and a second calculator is then filled from the row as just rewritten, so the two steps cannot
 * be swapped. The second run gives the multiplied price, on which the database may be asked for a
 * psychological suggestion. The row is left in edit state: nothing here posts it.
 */
#include "ZVUHelperFPV.h"

#include "ZVUCalculadorFPV.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUJanelaFPV.h"
#include "ZVUSQLAD.h"

const char* const cTextoMPDoBem =
    "Para produtos all-in-one (NCM 84714900 sem tipo de MP do BEM definido), consideramos a venda de teclado e "
    "mouse para avaliar a isenção pela MP do BEM";

namespace {
double R4(double valor) { return ArredondaValor(valor, 4); }

double Le(TZQuery& linha, const char* campo) { return R4(linha.FieldByName(QLatin1String(campo)).AsFloat()); }

QString Texto(TZQuery& linha, const char* campo) { return linha.FieldByName(QLatin1String(campo)).AsString().trimmed(); }

void Grava(TZQuery& linha, const char* campo, const QVariant& valor)
{
    // An invalid QVariant is passed on as it is; GravaPrecoMultiplicado counts on the same
    // behaviour of SetValue to empty PRESUG.
    linha.FieldByName(QLatin1String(campo)).SetValue(valor);
}

// PRESUG is written only here; the user never types it.
class TPresugGravavel {
public:
    explicit TPresugGravavel(TZQuery& linha) : m_campo(linha.FieldByName(QStringLiteral("PRESUG")))
    {
        m_campo.ReadOnly = false;
    }
    // Runs also when the psychological price query throws, so PRESUG is read-only again before the
    // error reaches the caller.
    ~TPresugGravavel() { m_campo.ReadOnly = true; }
    TPresugGravavel(const TPresugGravavel&) = delete;
    TPresugGravavel& operator=(const TPresugGravavel&) = delete;
    TZField& Campo() { return m_campo; }

private:
    // A reference to the row's own field, so this object must not outlive the dataset.
    TZField& m_campo;
};
} // namespace

void THelperFPV::Calcula(TZQuery& linha, IJanelaFPV& janela, uint8_t modo, uint8_t saidas)
{
    // The temporary calculator lives until the end of this statement, so the reference passed on
    // stays valid while the results are written.
    GravaResultados(linha, *CriaCalculador(linha, janela, modo, false, saidas));
    // Reads EDPRECAL, EDPERLUC and MARKUPCAL as the line above left them. The outputs are fixed
    // here and do not follow the caller's saidas.
    GravaPrecoMultiplicado(linha, janela,
                           *CriaCalculador(linha, janela, modo, true,
                                           TCalculadorFPV::saPreco | TCalculadorFPV::saLucro | TCalculadorFPV::saMarkup));
}

std::unique_ptr<TCalculadorFPV> THelperFPV::CriaCalculador(TZQuery& linha, IJanelaFPV& janela, uint8_t modo,
                                                           bool multiplicador, uint8_t saidas)
{
    auto c = std::make_unique<TCalculadorFPV>();
    c->REGTRI = Texto(linha, "REGTRI");
    c->TIPLUC = Texto(linha, "TIPLUC");
    c->PERSOC = Le(linha, "PERSOC");
    c->PERIRE = Le(linha, "PERIRE");
    c->VENPIS = Le(linha, "VENPIS");
    c->VENCOF = Le(linha, "VENCOF");
    c->PERCOM = Le(linha, "PERCOM");
    c->PEROPE = Le(linha, "PEROPE");
    c->PEROPEFIX = Le(linha, "PEROPEFIX");
    c->PERIVE = Le(linha, "PERIVE");
    c->CUSAQS = Le(linha, "CUSAQS");
    c->VLRMRK = Le(linha, "VLRMRK");
    c->PREPSI = Texto(linha, "PREPSI") == QLatin1String("T");
    c->CODNCM = Texto(linha, "CODNCM");
    c->TIPMPB = Texto(linha, "TIPMPB");
    c->PPB = Texto(linha, "PPB");
    c->Preco = Le(linha, "EDPRECAL");
    c->PercLucro = Le(linha, "EDPERLUC");
    c->PercMarkup = Le(linha, "MARKUPCAL");

    c->ClassificadorMPBem = janela.ClassificadorMPBem();
    c->AplicaMPBem = janela.AplicaMPBem();
    c->PisCofinsSemIcms = janela.PisCofinsSemIcms();
    c->DataMPBem = janela.DataMPBem();

    // MULTIP is read in the second run; the first gets 1.0 whatever the row holds.
    c->Multiplicador = multiplicador ? Le(linha, "MULTIP") : 1.0;
    c->Modo = modo;
    c->Saidas = saidas;
    // Has to come after every input above is set, since the caller receives the calculator already
    // run.
    c->Calcula();
    return c;
}

void THelperFPV::GravaResultados(TZQuery& linha, const TCalculadorFPV& c)
{
    // Shares of the cost parts in the final cost; a final cost of 0 keeps the ones there.
    if (c.CUSFIN != 0) {
        // Each pair is the share column written and the cost column it is taken from.
        static const char* const partes[][2] = {
            {"PARVLR", "VLRUNI"},     {"PARDES", "DESITE"},       {"PARDESESP", "VLRDESESP"}, {"PARFRE", "FREITE"},
            {"PARIPI", "VLRIPI"},     {"PARICM", "VLRICM"},       {"PARSUB", "SUBITE"},       {"VLRRET_PAR", "VLRRET_UNI"},
            {"PICFRE", "ICMFRE"},     {"PSTFRE", "ST_FRE"},       {"PARMAR", "MARGEM"},       {"PARALI", "ALIINT"},
            {"PARSEG", "SEGITE"},     {"PAROUT", "OUTRAS"},       {"PARTAX", "TAXITE"},       {"PAR_PISCOF", "VLR_PISCOF"},
            {"PFRPIS", "PISFRE"},     {"PARICMAGR", "VLRICMAGR"}, {"PARAQS", "CUSAQS"}};
        // The divisor is the calculator's new final cost, not the row's CUSFIN, which is written
        // further down. With VLRUNI 50 and a final cost of 80, PARVLR becomes 62.5.
        for (const auto& p : partes)
            Grava(linha, p[0], R4(linha.FieldByName(QLatin1String(p[1])).AsFloat() / c.CUSFIN * 100));
    }

    const std::pair<const char*, double> venda[] = {
        {"VLR_VENPIS", c.VLR_VENPIS}, {"VLR_VENCOF", c.VLR_VENCOF}, {"VLRIRE", c.VLRIRE},   {"VLRSOC", c.VLRSOC},
        {"VLRIVE", c.VLRIVE},         {"VLROPE", c.VLROPE},         {"VLRCOM", c.VLRCOM},   {"PAR_VENPIS", c.PAR_VENPIS},
        {"PAR_VENCOF", c.PAR_VENCOF}, {"PARIRE", c.PARIRE},         {"PARCTS", c.PARCTS},   {"PARIVE", c.PARIVE},
        {"PAROPE", c.PAROPE},         {"PARCOM", c.PARCOM},         {"TOTVEN", c.TOTVEN}};
    for (const auto& [campo, valor] : venda)
        Grava(linha, campo, valor);

    Grava(linha, "ISEMPB", c.IsentoMPBem ? QStringLiteral("T") : QStringLiteral("F"));
    // Written in both cases, so an item that stops being exempt loses the explanation of an
    // earlier run.
    Grava(linha, "TEXTO_MPDOBEM", c.IsentoMPBem ? QString::fromUtf8(cTextoMPDoBem) : QString());

    Grava(linha, "VLRLUC", c.VLRLUC);
    Grava(linha, "VLROPEFIX", c.VLROPEFIX);
    Grava(linha, "CUSFIN", c.CUSFIN);
    // These three columns are also inputs in CriaCalculador: what is stored here is the starting
    // point of the multiplied run and of the next recalculation.
    Grava(linha, "EDPRECAL", c.PrecoSaida);
    Grava(linha, "EDPERLUC", c.PercLucroSaida);
    Grava(linha, "MARKUPCAL", c.PercMarkupSaida);
}

void THelperFPV::GravaPrecoMultiplicado(TZQuery& linha, IJanelaFPV& janela, const TCalculadorFPV& c)
{
    Grava(linha, "EDPREMUL", c.PrecoSaida);
    TPresugGravavel presug(linha);
    // Stays invalid unless a price is found, so writing it at the end also wipes a suggestion left
    // by an earlier price.
    QVariant sugestao;
    // The database is asked when the item allows it, the configuration uses it and the price is
    // still above zero at four decimals; a price of 0.00004 rounds to 0 and skips the query.
    if (c.PREPSI && R4(c.PrecoSaida) > 0 && janela.PrePsiUtiliza().trimmed() == QLatin1String("T")) {
        const std::optional<double> p = ObtemPrecoPsicologico(c, janela.qr_PrePsi());
        if (p)
            sugestao = *p;
    }
    presug.Campo().SetValue(sugestao);
}

void THelperFPV::PreparaPrecoPsicologico(const TCalculadorFPV& c, TZQuery& qr_PrePsi)
{
    // Closed first because the text and the parameter are about to be replaced.
    qr_PrePsi.Close();
    TSqlAdd sql(qr_PrePsi);
    sql.AdicionaLinha(QStringLiteral("SELECT CAST(PRECOPSICOLOGICO(:PRECOV) AS FLOAT) AS PRESUG"));
    sql.AdicionaLinha(QStringLiteral("FROM DUAL"));
    if (ObtemTipoBanco() != tbOracle)
        qr_PrePsi.ParamByName(QStringLiteral("PRECOV")).SetAsString(c.PrecoComoTexto());
    else
        qr_PrePsi.ParamByName(QStringLiteral("PRECOV")).SetAsFloat(c.PrecoSaida);
}

std::optional<double> THelperFPV::ObtemPrecoPsicologico(const TCalculadorFPV& c, TZQuery& qr_PrePsi)
{
    PreparaPrecoPsicologico(c, qr_PrePsi);
    qr_PrePsi.Open();
    std::optional<double> preco;
    const TZField& campo = qr_PrePsi.FieldByName(QStringLiteral("PRESUG"));
    if (!qr_PrePsi.IsEmpty() && !campo.IsNull())
        preco = campo.AsFloat();
    // The value is already copied into preco, so the query can be closed; campo must not be used
    // after this.
    qr_PrePsi.Close();
    return preco;
}
