/*
 * Supplies the common steps of a tax calculation: checking the input, spreading document amounts
 * over the items, totalling, and writing the remark lines. Calcula runs the checks, the sharing
 * and the parameter steps in that order, and raises the collected messages only at the end. The
 * steps communicate through the document and its items: one writes fields that a later one reads,
 * so the remarks and the checks after the calculation need values already computed. Because a
 * failed check does not stop the sequence at once, steps test for null parts themselves and leave
 * quietly when something they need is absent.
 */
#include "ZVUCalculoImpostosClass.h"

#include "ZVUFNGER.h"
#include "ZVUImpostosConfiguracoes.h"
#include "ZVUImpostosDocumento.h"
#include "ZVUImpostosEstaduais.h"
#include "ZVUImpostosFilial.h"
#include "ZVUImpostosItemDocumento.h"
#include "ZVUImpostosItemDocumentoList.h"
#include "ZVUImpostosNatureza.h"
#include "ZVUImpostosParceiro.h"
#include "ZVUImpostosProduto.h"
#include "ZVUImpostosFederais.h"
#include "ZVUImpostosUF.h"
#include "ZVUImpostosValidacao.h"
#include "ZVUZelvarException.h"

#include <QLocale>
#include <cmath>

namespace {
const QString CRLF = QStringLiteral("\r\n");

// ",0.00": thousands grouped, two decimals, the Brazilian separators.
QString FormataValor(double valor)
{
    // Built once and fixed to Brazil, so the remark lines read the same whatever the locale of the
    // machine: 1234.5 becomes "1.234,50".
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return brasil.toString(valor, 'f', 2);
}
}

TCalculoImpostosClass::TCalculoImpostosClass(TImpostos* impostos)
    : Impostos(impostos)
{
}

// Only null pointers fail this test; an empty item list passes. Configuracoes counts as a part
// because the remark builder reads it without a further check.
bool TCalculoImpostosClass::PartesPresentes() const
{
    const TImpostosDocumento* d = FDocumento;
    return d && Configuracoes && d->Filial && d->Parceiro && d->Natureza && d->UFOrigem && d->UFDestino && d->Itens;
}

// The import part of the profile is not tested here, so code that reads it after this check still
// needs its own null test.
bool TCalculoImpostosClass::ItemCompleto(const TImpostosItemDocumento* item)
{
    return item && item->ProdutoServico && item->ProdutoServico->ImpostosEstaduaisOrigem
        && item->ProdutoServico->ImpostosFederais;
}

// Whatever the collector holds at this moment raises, no matter which step added it, so one
// exception can carry several problems.
void TCalculoImpostosClass::LevantaSeHouverMensagens()
{
    TImpostosValidacao* v = TImpostosValidacao::Instancia();
    if (v->TemMensagens())
        throw Exception(v->MontaTexto(999));
}

// The three flags act independently. The icms flag also clears the service base and ISS, so an
// item switched between the two taxes keeps no amount from the other.
void TCalculoImpostosClass::LimpaValores(TImpostosItemDocumento* item, bool icms, bool st, bool fcp)
{
    if (!item)
        return;
    if (icms) {
        item->BaseICMSOperacao = 0;
        item->ValorICMSOperacao = 0;
        item->BaseICMS = 0;
        item->ValorICMS = 0;
        item->BaseServico = 0;
        item->ValorISS = 0;
    }
    if (st) {
        item->BaseICMSST = 0;
        item->ValorICMSST = 0;
    }
    if (fcp) {
        item->BaseFCP = 0;
        item->ValorFCP = 0;
    }
}

// Neutral default: 0, whatever item or document is passed.
double TCalculoImpostosClass::CalculaValorLiquido(TImpostosItemDocumento*, TImpostosDocumento*)
{
    return 0;
}

// Collects messages and raises nothing, so a single pass can report a bad branch, partner and
// state together. A part that is null is skipped here, without a message from this method.
void TCalculoImpostosClass::Valida()
{
    if (!FDocumento)
        AdicionaMensagemImpostos(
            QStringLiteral("É obrigatório informar o Documento para calcular os Impostos |TCalculoImpostosClass.Valida|."));
    if (!Configuracoes)
        AdicionaMensagemImpostos(QStringLiteral(
            "É obrigatório informar as configurações para calcular os Impostos |TCalculoImpostosClass.Valida|."));
    // Both null checks above come first, so a missing document and missing settings are reported
    // together before leaving.
    if (!FDocumento)
        return;
    TImpostosDocumento* d = FDocumento;
    // Runs before the parts are checked because it can fill in the destination state from the
    // origin, which the UFDestino check below then sees.
    if (!d->Valida())
        AdicionaMensagemImpostos(QStringLiteral("Houve erro na validação do Documento |FDocumento.Valida|."));
    if (d->Filial && !d->Filial->Valida())
        AdicionaMensagemImpostos(QStringLiteral("Houve erro na validação da Filial |FDocumento.Filial.Valida|."));
    if (d->Parceiro && !d->Parceiro->Valida())
        AdicionaMensagemImpostos(QStringLiteral("Houve erro na validação do Parceiro |FDocumento.Parceiro.Valida|."));
    if (d->Natureza && !d->Natureza->Valida())
        AdicionaMensagemImpostos(QStringLiteral("Houve erro na validação da Natureza |FDocumento.Natureza.Valida|."));
    if (d->UFOrigem && !d->UFOrigem->Valida())
        AdicionaMensagemImpostos(
            QStringLiteral("Houve erro na validação do Estado de Origem |FDocumento.UFOrigem.Valida|."));
    if (d->UFDestino && !d->UFDestino->Valida())
        AdicionaMensagemImpostos(
            QStringLiteral("Houve erro na validação do Estado de Destino |FDocumento.UFDestino.Valida|."));
}

// Needs the final CSTICMS and ValorICMSST of the items, so it belongs after the calculation. Does
// nothing when the setting is off.
void TCalculoImpostosClass::ValidaCEST()
{
    if (!Configuracoes || !Configuracoes->ValidaCEST || !FDocumento || !FDocumento->Itens)
        return;
    // With these codes the CEST is required whatever the ST amount. They are compared as exact
    // three-character text, without trimming.
    static const QStringList comST = {QStringLiteral("010"), QStringLiteral("030"), QStringLiteral("060"),
                                      QStringLiteral("070"), QStringLiteral("201"), QStringLiteral("202"),
                                      QStringLiteral("203"), QStringLiteral("500")};
    int n = 0;
    for (TImpostosItemDocumento* item : *FDocumento->Itens) {
        // Counted before any skip, so the number in the message is the item's position in the
        // document, starting at 1, and not its position among the products.
        ++n;
        if (!item->EhProduto() || !item->ProdutoServico->CEST.trimmed().isEmpty())
            continue;
        const QString& cst = item->CSTICMS;
        // Codes 090 and 900 do not tell by themselves whether ST applies, so the amount decides:
        // 090 with ST of 12.50 needs a CEST, 090 with 0 does not.
        if (comST.contains(cst)
            || ((cst == QLatin1String("090") || cst == QLatin1String("900")) && item->ValorICMSST > 0))
            AdicionaMensagemImpostos(
                QStringLiteral("É obrigatório informar o CEST quando houver operação com ICMS-ST |TImpostos.ValidaCEST|."),
                TImpostosValidacao::IdentificaItem(n));
    }
}

// Each product gets at most one message, since the CST picks a single branch. The range limits are
// inclusive: with CST 02, code 301 passes and 300 is reported.
void TCalculoImpostosClass::ValidaCodEnquadramentoIPI()
{
    if (!Configuracoes || !Configuracoes->ValidaEnquadramentoIPI || !FDocumento || !FDocumento->Itens)
        return;
    int n = 0;
    for (TImpostosItemDocumento* item : *FDocumento->Itens) {
        ++n;
        if (!item->EhProduto())
            continue;
        const QString c = item->CSTIPI.trimmed();
        const qint32 e = item->CodigoEnquadramentoIPI;
        const QString en = QString::number(e);
        QString texto;
        if (c.isEmpty()) {
            texto = QStringLiteral("CST de IPI não informado.");
        } else if (c == QLatin1String("02") || c == QLatin1String("52")) {
            if (e < 301 || e > 399)
                texto = QStringLiteral("Código de Enquadramento do IPI incompatível com CST de Isenção (CST = 02, 52 / Cód. Enq. = ")
                    + en + QStringLiteral(". Faixa permitida: 301 a 399). [TImpostos.ValidaCodEnquadramentoIPI]");
        } else if (c == QLatin1String("04") || c == QLatin1String("54")) {
            if (e < 1 || e > 99)
                texto = QStringLiteral("Código de Enquadramento do IPI incompatível com CST de Imunidade (CST = 04, 54 / Cód. Enq. = ")
                    + en + QStringLiteral(". Faixa permitida: 001 a 099). [TImpostos.ValidaCodEnquadramentoIPI]");
        } else if (c == QLatin1String("05") || c == QLatin1String("55")) {
            if (e < 101 || e > 199)
                texto = QStringLiteral("Código de Enquadramento do IPI incompatível com CST de Suspensão (CST = 05, 55 / Cód. Enq. = ")
                    + en + QStringLiteral(". Faixa permitida: 101 a 199). [TImpostos.ValidaCodEnquadramentoIPI]");
        } else if (!((e >= 601 && e <= 608) || e == 999)) {
            texto = QStringLiteral("Código de Enquadramento incompatível com CST (CST = 00, 50, 01, 51, 03, 53, 49, 99 / Cód. Enq. = ")
                + en + QStringLiteral(". Faixa permitida: 601 a 608 ou 999). [TImpostos.ValidaCodEnquadramentoIPI]");
        }
        if (!texto.isEmpty())
            AdicionaMensagemImpostos(texto, TImpostosValidacao::IdentificaItem(n));
    }
}

// The result is kept on the document, where MontaInformacoesComplementares reads it to decide on
// the credit remark, so this must run first. If a part is missing, the flag keeps its previous
// value.
void TCalculoImpostosClass::DefinePermiteCreditoSimples()
{
    if (!PartesPresentes())
        return;
    TImpostosDocumento* d = FDocumento;
    d->PermiteCreditoSimples = d->Filial->RegimeTributario == 0 && d->Filial->ConcedeCreditoSimples
        && !d->ConsumidorFinal && !d->Parceiro->OptanteSimples;
}

// Call it once the item values are final; the import calculator does so as its last step.
void TCalculoImpostosClass::CalculaTotaisDocumento()
{
    if (!FDocumento)
        return;
    FDocumento->CalculaTotais();
    FDocumento->TotalizaItens();
}

// A negative value is a discount, a positive one a surcharge. Promotional items take no part in a
// discount but do share a surcharge. With -10.00 over a promotional item of 100 and two others of
// 50, the basis is 200 - 100 = 100 and the shares are 0, -5.00 and -5.00.
void TCalculoImpostosClass::RateiaDescontoAcrescimo()
{
    TImpostosDocumento* d = FDocumento;
    if (!d || !d->Itens || d->ValorTotalItens == 0)
        return;
    const double valor = d->ValorDescontoAcrescimo;
    double base = d->SomaPrecoVenda();
    // Takes the promotional items out of the divisor, matching the loop below that gives them 0;
    // otherwise the remaining shares would not reach the full discount.
    if (valor < 0)
        base -= d->ValorItensPromocao;
    // Guards the division below. For a discount this means that nothing is left to carry it, which
    // is reported; in either case old shares are reset to 0.
    if (base == 0) {
        if (valor < 0)
            AdicionaMensagemImpostos(QStringLiteral(
                "Não é permitido desconto para documento exclusivamente em promoção. |TCalculoImpostosClass.RateiaDescontoAcrescimo|."));
        for (TImpostosItemDocumento* item : *d->Itens)
            item->ValorDescontoAcrescimo = 0;
        return;
    }
    double soma = 0;
    TImpostosItemDocumento* primeiro = nullptr;
    for (TImpostosItemDocumento* item : *d->Itens) {
        if (valor < 0 && item->ItemPromocao) {
            item->ValorDescontoAcrescimo = 0;
        } else {
            item->ValorDescontoAcrescimo = ArredondaValor(valor * item->PrecoVenda() / base, 2);
        }
        // The first item outside promotion is remembered to take the rounding remainder, since a
        // promotional item must stay free of discount.
        if (!item->ItemPromocao && !primeiro)
            primeiro = item;
        soma += item->ValorDescontoAcrescimo;
    }
    // Sizes are compared without sign and the sign is put back afterwards. For -10.00 over three
    // equal items the shares are -3.33, the sum -9.99 and the remainder 0.01, turned into -0.01,
    // so the first item ends at -3.34.
    double resto = ArredondaValor(std::fabs(valor) - std::fabs(soma), 2);
    if (valor < 0)
        resto = -resto;
    if (primeiro)
        primeiro->ValorDescontoAcrescimo += resto;
}

namespace {
// Shares `valor` over the items by PrecoVenda, the rounding remainder on the first item.
template <class Campo>
void Rateia(TImpostosDocumento* d, double valor, Campo campo)
{
    double soma = 0;
    for (TImpostosItemDocumento* item : *d->Itens) {
        campo(item) = ArredondaValor(item->PrecoVenda() * valor / d->ValorTotalItens, 2);
        soma += campo(item);
    }
    // Rounding the difference removes binary noise, so a nonzero result is at least one cent. If
    // the item prices do not add up to ValorTotalItens, that gap ends up here too.
    const double resto = ArredondaValor(valor - soma, 2);
    if (resto != 0 && d->Itens->Count() > 0)
        campo(d->Itens->Items(0)) += resto;
}
}

void TCalculoImpostosClass::RateiaOutrasDespesas()
{
    TImpostosDocumento* d = FDocumento;
    if (d && d->Itens && d->ValorTotalItens != 0)
        Rateia(d, d->ValorOutrasDespesas, [](TImpostosItemDocumento* i) -> double& { return i->ValorOutrasDespesas; });
}

// Freight typed in per item is left alone, because sharing would overwrite it.
void TCalculoImpostosClass::RateiaFrete()
{
    TImpostosDocumento* d = FDocumento;
    if (d && d->Itens && !d->FreteInformadoPorItem && d->ValorTotalItens > 0)
        Rateia(d, d->ValorFrete, [](TImpostosItemDocumento* i) -> double& { return i->ValorFrete; });
}

void TCalculoImpostosClass::RateiaSeguro()
{
    TImpostosDocumento* d = FDocumento;
    if (d && d->Itens && d->ValorTotalItens != 0)
        Rateia(d, d->ValorSeguro, [](TImpostosItemDocumento* i) -> double& { return i->ValorSeguro; });
}

// Same sharing as Rateia, written out because the target field is a Currency and not a double.
void TCalculoImpostosClass::RateiaValorAcessorio()
{
    TImpostosDocumento* d = FDocumento;
    if (!d || !d->Itens || d->ValorTotalItens == 0)
        return;
    double soma = 0;
    for (TImpostosItemDocumento* item : *d->Itens) {
        // Rounded to cents before the conversion, since Currency would keep four decimals and the
        // shares would no longer be whole cents.
        const double parte = ArredondaValor(item->PrecoVenda() * d->ValorAcessorio / d->ValorTotalItens, 2);
        item->ValorAcessorioRateado = Currency::DoReal(parte);
        soma += item->ValorAcessorioRateado.ParaReal();
    }
    const double resto = ArredondaValor(d->ValorAcessorio - soma, 2);
    if (resto != 0 && d->Itens->Count() > 0)
        d->Itens->Items(0)->ValorAcessorioRateado += Currency::DoReal(resto);
}

// With RateiaValores the document amounts are pushed down to the items. Otherwise no share is
// written here, so amounts given per item survive, and the document's own summing methods run
// instead.
void TCalculoImpostosClass::ProcessaRateios()
{
    if (!FDocumento)
        return;
    if (FDocumento->RateiaValores) {
        RateiaDescontoAcrescimo();
        RateiaOutrasDespesas();
        RateiaFrete();
        RateiaSeguro();
        RateiaValorAcessorio();
    } else {
        FDocumento->SomaFrete();
        FDocumento->SomaSeguro();
        FDocumento->SomaOutrasDespesas();
        FDocumento->SomaDescontoAcrescimo();
        FDocumento->SomaValorAcessorio();
    }
}

// Reads totals, ST amounts and CST codes, so it must follow their calculation. It appends without
// clearing, so a second call on the same document repeats the lines.
void TCalculoImpostosClass::MontaInformacoesComplementares()
{
    if (!PartesPresentes())
        return;
    TImpostosDocumento* d = FDocumento;
    const TImpostosNatureza* nat = d->Natureza;
    const TImpostosFilial* filial = d->Filial;
    QStringList& linhas = d->InformacoesComplementares;

    // Substitution retained earlier in the chain.
    if (nat->Tipo != 3 && nat->Tipo != 10 && nat->TributaICMS) {
        // Item remarks are added for each matching item, while the document remarks go in once, at
        // the first match.
        bool primeiro = true;
        for (TImpostosItemDocumento* item : *d->Itens) {
            if (!ItemCompleto(item))
                continue;
            const TImpostosEstaduais* o = item->ProdutoServico->ImpostosEstaduaisOrigem;
            if (!(o->SubstituicaoTributaria && o->TipoICMS == 4 && item->ValorICMSST == 0))
                continue;
            if (item->ValorSTRetido > 0 && item->SemICMS != 1)
                item->InformacoesComplementares.append(QStringLiteral("Base Calc.ICMS Subst.: ") + FormataValor(item->BaseSTRetida)
                                                       + QStringLiteral(" ICMS Sub.: ") + FormataValor(item->ValorSTRetido)
                                                       + QLatin1Char('.'));
            if (primeiro) {
                primeiro = false;
                if (!d->ConsumidorFinal && Configuracoes->ImprimeBaseSTRetido)
                    linhas.append(QStringLiteral("BASE DE CALCULO DO ICMS ST = R$ ") + FormataValor(d->BaseICMSSTRetidoAnterior)
                                  + CRLF + QStringLiteral("ICMS ST RETIDO = R$ ") + FormataValor(d->ValorICMSSTRetidoAnterior));
                QString linha = QStringLiteral("Imposto Recolhido por Substituição");
                if (!filial->TextoSubstituicao.trimmed().isEmpty())
                    linha += QStringLiteral(" - ") + filial->TextoSubstituicao.trimmed();
                linhas.append(linha);
            }
        }
    }

    // Basic productive process.
    for (TImpostosItemDocumento* item : *d->Itens) {
        // The profile is tested here because this loop does not filter with ItemCompleto. The
        // first match ends the loop, so the remark appears once.
        if (item->ProdutoServico && (item->CSTPIS == QLatin1String("06") || item->CSTPIS == QLatin1String("49"))
            && item->ProdutoServico->OrigemProduto == 4) {
            linhas.append(QStringLiteral("Produto fabricado conforme processo produtivo básico."));
            break;
        }
    }

    // Substitution to be charged on later remittance notes.
    if (nat->Tipo == 7 && d->TotalICMSST > 0)
        linhas.append(QStringLiteral("Incluso em OUTRAS TAXAS R$ ") + FormataValor(d->TotalICMSST)
                      + QStringLiteral(" referente ao ICMS por substituição tributária a ser destacado nas notas fiscais de "
                                       "REMESSA posteriores (CFOP 5/6.116 ou 5/6.117)."));

    // Simples Nacional.
    if (filial->RegimeTributario == 0 || filial->RegimeTributario == 3) {
        QString linha = QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL.");
        // The impediment takes precedence: with SituacaoSimples 2 the credit text is never
        // considered. The parts are joined by line breaks into one list entry.
        if (filial->SituacaoSimples == 2) {
            linha += CRLF + QStringLiteral("ESTABELECIMENTO IMPEDIDO DE RECOLHER O ICMS/ISS PELO SIMPLES NACIONAL, NOS TERMOS DO § 1º "
                                           "DO ART. 20 DA LC 123/2006.");
        } else if (d->PermiteCreditoSimples && (nat->Tipo == 3 || nat->Tipo == 7 || nat->Tipo == 9)
                   && d->TotalCreditoSimples > 0 && filial->AliquotaCreditoSimples > Currency()) {
            if (nat->Tipo == 3)
                linha += CRLF + QStringLiteral("Nota fiscal emitida nos termos do artigo 57, parágrafo 10° da Resolução n° 94/2011.");
            else
                linha += CRLF + QStringLiteral("PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ ")
                    + FormataValor(d->TotalCreditoSimples) + QStringLiteral(" CORRESPONDENTE À ALÍQUOTA DE ")
                    + FormataValor(filial->AliquotaCreditoSimples.ParaReal())
                    + QStringLiteral("%, NOS TERMOS DO ART. 23 DA LC 123/2006.");
        }
        // Added whichever branch was taken above, so each document of these regimes carries it.
        linha += CRLF + QStringLiteral("NÃO GERA DIREITO A CRÉDITO FISCAL DE IPI.");
        linhas.append(linha);
    }

    // Interstate difference for non-contributors.
    if ((d->TotalFCPUFDestino != 0 || d->TotalICMSUFOrigem != 0 || d->TotalICMSUFDestino != 0) && nat->Tipo != 2
        && nat->Tipo != 3 && nat->Tipo != 10)
        linhas.append(QStringLiteral("ICMS Interestadual p/ Não Contribuinte: BC UF Destino: R$ ")
                      + FormataValor(d->TotalBaseICMSUFDestino) + QStringLiteral(" Valor DIFA UF Origem: R$ ")
                      + FormataValor(d->TotalICMSUFOrigem) + QStringLiteral(" Valor DIFA UF Destino: R$ ")
                      + FormataValor(d->TotalICMSUFDestino) + QStringLiteral(" Valor ICMS FCP: R$ ")
                      + FormataValor(d->TotalFCPUFDestino) + QStringLiteral(" Valor Total ICMS UF Destino: R$ ")
                      + FormataValor(d->TotalICMSUFDestino + d->TotalFCPUFDestino));

    // Majorated base of an own-branch transfer.
    if (d->Parceiro->TipoParceiro == 5 && nat->Tipo == 8 && filial->MajoraBaseTransferencia) {
        for (TImpostosItemDocumento* item : *d->Itens) {
            if (item->EhProduto() && item->AliquotaICMS > 0
                && (item->TipoICMS == 1 || (item->TipoICMS == 4 && item->ModalidadeST != 1))) {
                linhas.append(QStringLiteral("Base de ICMS Majorada conf. lei complementar 87 de 1996."));
                break;
            }
        }
    }
}

// Raising comes last so that messages from the checks, the sharing and the parameter steps reach
// the user together. The steps in between may therefore run on an incomplete document and must
// tolerate it; an override has to keep that in mind.
void TCalculoImpostosClass::Calcula()
{
    Valida();
    ProcessaRateios();
    DefineParametrosDocumento();
    DefineParametrosItens();
    LevantaSeHouverMensagens();
}

// Runs after Calcula because the checks read computed codes and amounts. Problems found here are
// only added to the collector, so the caller has to look there.
void TCalculoImpostosClass::ValidaPosCalculo()
{
    ValidaCEST();
    ValidaCodEnquadramentoIPI();
    ValidaAliquotaICMS();
}
