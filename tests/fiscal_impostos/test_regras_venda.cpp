/*
 * Checks the rules of a sale through complete runs. The calculation first classifies the document
 * (internal or interstate, contributor, final consumer), then settles ICMS type, ST role, margin,
 * reduction and rate of the items, and from these derives the CST, CSOSN and CFOP codes. A mistake
 * in an early stage therefore shows up in later tests as well. Most tests are tables: a row picks
 * the destination state and some settings, an optional function adjusts the scenario, Calcula or
 * Falha runs, and the outcome is read from the document or the item.
 */
#include "ZVTesteImpostos.h"

#include <gtest/gtest.h>

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

// Contributor and final consumer are two separate answers and can both be true, as for a
// registered partner of type 2 or one marked as a consumer in the register. In these rows a
// partner who is not a contributor always comes out as a final consumer.
TEST(ImpostosVendaDocumento, ContribuinteEConsumidorFinal)
{
    struct {
        const char* nome;
        int tipoPessoa;
        const char* inscricao;
        bool cfCadastro;
        int tipoParceiro;
        bool pelaCadastro, todos, forca;
        // SP, BA, MG and PE are the destinations here that do not take an exempt contributor.
        // There a registration that is blank or contains ISENTO, in any letter case, ends as a
        // consumer who is not a contributor, even when the register decides. "isento 1" shows the
        // difference: a contributor for RJ, but not for PE.
        const char* ufDestino;
        bool contribuinte, consumidor, aceitaIsento;
    } casos[] = {
        {"inscrito", 1, "123456", false, 0, false, false, false, "RJ", true, false, true},
        {"isento sem cadastro", 1, "Isento", false, 0, false, false, false, "RJ", false, true, true},
        {"isento pelo cadastro", 1, "Isento", false, 0, true, false, false, "RJ", true, false, true},
        {"isento pelo cadastro, destino SP", 1, "Isento", false, 0, true, false, false, "SP", false, true, false},
        {"isento em caixa mista, destino BA", 1, "iSeNtO", false, 1, true, false, false, "BA", false, true, false},
        {"inscrição vazia pelo cadastro, destino MG", 1, "  ", false, 0, true, false, false, "MG", false, true, false},
        {"inscrição que contém ISENTO", 1, "isento 1", false, 0, false, false, false, "RJ", true, true, true},
        {"inscrição que contém ISENTO, destino PE", 1, "isento 1", false, 0, false, false, false, "PE", false, true, false},
        {"inscrito consumidor final no cadastro", 1, "123456", true, 1, false, false, false, "RJ", true, true, true},
        {"inscrito de tipo 2", 1, "123456", false, 2, false, false, false, "RJ", true, true, true},
        {"inscrito de tipo 1", 1, "123456", false, 1, false, false, false, "RJ", true, false, true},
        {"todos consumidores finais", 1, "123456", false, 0, false, true, false, "RJ", true, true, true},
        {"natureza força consumidor", 1, "123456", false, 0, false, false, true, "RJ", true, true, true},
        {"pessoa de outro tipo", 0, "123456", false, 0, false, false, false, "RJ", false, true, true},
        {"pessoa de outro tipo pelo cadastro", 0, "123456", false, 0, true, false, false, "RJ", true, false, true},
        {"pelo cadastro e tipo 2", 0, "123456", false, 2, true, false, false, "RJ", true, true, true},
        {"pelo cadastro consumidor", 0, "123456", true, 0, true, false, false, "RJ", false, true, true},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QString::fromLatin1(caso.ufDestino));
        c.parceiro->TipoPessoa = quint8(caso.tipoPessoa);
        c.parceiro->InscricaoEstadual = QString::fromLatin1(caso.inscricao);
        c.parceiro->ConsumidorFinal = caso.cfCadastro;
        c.parceiro->TipoParceiro = quint8(caso.tipoParceiro);
        c.cfg->ContribuintePeloCadastro = caso.pelaCadastro;
        c.cfg->TodosConsumidoresFinais = caso.todos;
        c.natureza->ForcaConsumidorFinal = caso.forca;
        c.AdicionaItem(100);
        c.Calcula();
        EXPECT_EQ(c.doc->Contribuinte, caso.contribuinte) << caso.nome;
        EXPECT_EQ(c.doc->ConsumidorFinal, caso.consumidor) << caso.nome;
        EXPECT_EQ(c.doc->UFDestinoAceitaIsento, caso.aceitaIsento) << caso.nome;
    }
}

// An operation is internal when both states match, when the destination is EX, or when the
// document or the nature says so. The Simples credit needs several things at once: regime 0, a
// branch that grants it, and a partner who is neither a final consumer nor in the Simples; the
// last three rows each break one of them.
TEST(ImpostosVendaDocumento, OperacaoInternaIPIDeducaoECreditoSimples)
{
    struct {
        const char* nome;
        const char* ufDestino;
        // The lambdas capture nothing, which lets them convert to a plain function pointer; one
        // with a capture would not compile here.
        void (*prepara)(CenarioImpostos&);
        // IPI is switched off by regime 0, by DestacaIPI being false, by a special regime
        // registration of the partner and by a partner of type 5. For type 5 it returns when the
        // branch has TipoEstabelecimento 1 and DestacaIPITransferencia together; the first alone
        // is not enough. Nature 13 leaves IPI alone and turns off deduz instead.
        bool interna, calculaIPI, deduz, credito;
    } casos[] = {
        {"mesmo estado", "SP", [](CenarioImpostos&) {}, true, true, true, false},
        {"outro estado", "RJ", [](CenarioImpostos&) {}, false, true, true, false},
        {"exportação", "EX", [](CenarioImpostos&) {}, true, true, true, false},
        {"documento trata como interna", "RJ", [](CenarioImpostos& c) { c.doc->TrataComoOperacaoInterna = true; }, true, true,
         true, false},
        {"natureza trata como interna", "RJ", [](CenarioImpostos& c) { c.natureza->TrataComoInterna = true; }, true, true, true,
         false},
        {"filial não destaca IPI", "SP", [](CenarioImpostos& c) { c.filial->DestacaIPI = false; }, true, false, true, false},
        {"regime especial do parceiro", "SP",
         [](CenarioImpostos& c) { c.parceiro->InscricaoRegimeEspecial = QStringLiteral("RE-1"); }, true, false, true, false},
        {"transferência sem destaque", "SP", [](CenarioImpostos& c) { c.parceiro->TipoParceiro = 5; }, true, false, true, false},
        {"transferência com destaque", "SP",
         [](CenarioImpostos& c) {
             c.parceiro->TipoParceiro = 5;
             c.filial->TipoEstabelecimento = 1;
             c.filial->DestacaIPITransferencia = true;
         },
         true, true, true, false},
        {"transferência de estabelecimento 1 sem destaque", "SP",
         [](CenarioImpostos& c) {
             c.parceiro->TipoParceiro = 5;
             c.filial->TipoEstabelecimento = 1;
         },
         true, false, true, false},
        {"natureza 13", "SP", [](CenarioImpostos& c) { c.natureza->Tipo = 13; }, true, true, false, false},
        {"Simples concede crédito", "SP", [](CenarioImpostos& c) { c.filial->RegimeTributario = 0; }, true, false, true, true},
        {"Simples sem conceder", "SP",
         [](CenarioImpostos& c) {
             c.filial->RegimeTributario = 0;
             c.filial->ConcedeCreditoSimples = false;
         },
         true, false, true, false},
        {"Simples a consumidor final", "SP",
         [](CenarioImpostos& c) {
             c.filial->RegimeTributario = 0;
             c.ParceiroConsumidor();
         },
         true, false, true, false},
        {"Simples a optante", "SP",
         [](CenarioImpostos& c) {
             c.filial->RegimeTributario = 0;
             c.parceiro->OptanteSimples = true;
         },
         true, false, true, false},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QString::fromLatin1(caso.ufDestino));
        c.AdicionaItem(100);
        // The adjustment must come before Calcula, which derives the four document flags from
        // these settings.
        caso.prepara(c);
        c.Calcula();
        EXPECT_EQ(c.doc->OperacaoInterna, caso.interna) << caso.nome;
        EXPECT_EQ(c.doc->CalculaIPI, caso.calculaIPI) << caso.nome;
        EXPECT_EQ(c.doc->DeduzICMSProprio, caso.deduz) << caso.nome;
        EXPECT_EQ(c.doc->PermiteCreditoSimples, caso.credito) << caso.nome;
    }
}

// Type 4 is the ST type, and the modality tells the branch's part in it: 1 when the tax was
// retained earlier, 2 when it is retained now. With the flag set, a sale within the state gives 1.
// An interstate sale to a contributor gives 2, and to a consumer who is not a contributor 1. With
// the flag off, a contributor gets 2, while for a consumer the item turns into type 1 with
// modality 0.
TEST(ImpostosVendaItens, TipoDeICMSEPapelNaSubstituicao)
{
    struct {
        const char* nome;
        const char* ufDestino;
        bool consumidor; // a non-registered final consumer instead of the contributor
        // The destination's type prevails, so 4 against 2 gives 2. The origin's type is used when
        // the destination has 0 or when the nature is treated as internal.
        TTipoICMS tipoOrigem, tipoDestino;
        bool stOrigem;
        void (*prepara)(CenarioImpostos&, TImpostosItemDocumento*);
        int tipo, modalidade;
        // Calcula writes to the profile itself, so the flag is read again after the run and may
        // differ from stOrigem.
        bool stDepois;
    } casos[] = {
        {"ST interna a contribuinte", "SP", false, 4, 4, true, nullptr, 4, 1, true},
        {"ST interestadual a contribuinte", "RJ", false, 4, 4, true, nullptr, 4, 2, true},
        {"ST interna a consumidor", "SP", true, 4, 4, true, nullptr, 4, 1, true},
        {"ST interestadual a consumidor", "RJ", true, 4, 4, true, nullptr, 4, 1, true},
        {"ST interestadual a contribuinte consumidor final", "RJ", false, 4, 4, true,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.parceiro->TipoParceiro = 2; }, 4, 2, true},
        {"o mesmo sem considerar o destino", "RJ", false, 4, 4, true,
         [](CenarioImpostos& c, TImpostosItemDocumento*) {
             // For a contributor who is also a final consumer, the modality of 2 depends on the
             // destination state being considered; with the switch off it falls back to 1.
             c.parceiro->TipoParceiro = 2;
             c.cfg->ConsideraUFDestino = false;
         },
         4, 1, true},
        {"retenção a contribuinte", "SP", false, 4, 4, false, nullptr, 4, 2, false},
        {"sem retenção a consumidor vira tributado", "SP", true, 4, 4, false, nullptr, 1, 0, false},
        {"filial substituta desliga a ST anterior", "SP", false, 4, 4, true,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.filial->SubstitutoTributario = true; }, 4, 2, false},
        {"sujeito a ST liga a ST anterior", "SP", false, 4, 4, false,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // A branch that is a tax substitute turns the flag off, but a product marked
             // SujeitoST turns it back on, even though the profile started with false.
             c.filial->SubstitutoTributario = true;
             i->ProdutoServico->SujeitoST = true;
         },
         4, 1, true},
        {"natureza 13 desliga a ST anterior", "SP", false, 4, 4, true,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // Nature 13 wins over SujeitoST: the flag goes off and the modality becomes 2.
             c.natureza->Tipo = 13;
             i->ProdutoServico->SujeitoST = true;
         },
         4, 2, false},
        {"destino sem tipo usa a origem", "SP", false, 4, 0, true, nullptr, 4, 1, true},
        {"destino prevalece", "SP", false, 4, 2, true, nullptr, 2, 0, true},
        {"natureza tratada como interna usa a origem", "SP", false, 4, 2, true,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->TrataComoInterna = true; }, 4, 1, true},
        {"tributação interna forçada", "SP", false, 3, 3, true,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.origem->TributaOperacaoInterna = true; }, 1, 0, true},
        {"exceção à tributação interna", "SP", false, 3, 3, true,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // TributaOperacaoInterna turns type 3 into type 1 for an internal sale to a
             // contributor. The product's exception keeps the 3, and so does a sale to a final
             // consumer.
             c.origem->TributaOperacaoInterna = true;
             c.F(i)->ExcecaoTributacaoInterna = true;
         },
         3, 0, true},
        {"tributação interna não se força a consumidor", "SP", true, 3, 3, true,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.origem->TributaOperacaoInterna = true; }, 3, 0, true},
        {"transferência entre substitutos de outra empresa", "SP", false, 4, 4, false,
         [](CenarioImpostos& c, TImpostosItemDocumento*) {
             // The item stays type 4 but gets modality 0: both branches are tax substitutes and
             // belong to different companies, 1 and 2, so neither form of retention applies.
             c.natureza->Tipo = 8;
             c.filial->SubstitutoTributario = true;
             c.filial->CodigoEmpresa = QStringLiteral("1");
             c.parceiro->TipoParceiro = 5;
             c.parceiro->CodigoEmpresa = QStringLiteral("2");
             // A nature of type 8 needs a destination branch, or the document's validation refuses
             // the run before any item is looked at.
             c.doc->FilialDestino = new TImpostosFilial;
             c.doc->FilialDestino->UF = QStringLiteral("SP");
             c.doc->FilialDestino->SubstitutoTributario = true;
         },
         4, 0, false},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QString::fromLatin1(caso.ufDestino));
        if (caso.consumidor)
            c.ParceiroConsumidor();
        // Some rows change types without setting matching rates, so the check for a zero ICMS rate
        // is waived to keep it from ending the run.
        c.doc->DispensaValidacaoAliquota = true;
        TImpostosItemDocumento* item = c.AdicionaItem(100);
        c.O(item)->TipoICMS = caso.tipoOrigem;
        c.D(item)->TipoICMS = caso.tipoDestino;
        c.O(item)->SubstituicaoTributaria = caso.stOrigem;
        if (caso.prepara)
            caso.prepara(c, item);
        c.Calcula();
        EXPECT_EQ(item->TipoICMS, caso.tipo) << caso.nome;
        EXPECT_EQ(item->ModalidadeST, caso.modalidade) << caso.nome;
        EXPECT_EQ(c.O(item)->SubstituicaoTributaria, caso.stDepois) << caso.nome;
    }
}

// In a transfer, partner type 5, the destination profile takes over the origin's values before the
// item is calculated. The copy goes into the existing destination object, so the pointer taken
// here sees the new values.
TEST(ImpostosVendaItens, TransferenciaCopiaAOrigemNoDestinoEORecalculoParteDosPerfis)
{
    CenarioImpostos c;
    c.parceiro->TipoParceiro = 5;
    c.filial->SubstitutoTributario = true;
    TImpostosItemDocumento* item = c.AdicionaItem(100, 1, 4);
    TImpostosEstaduais* o = c.O(item);
    TImpostosEstaduais* d = c.D(item);
    o->PercentualMVA = 40;
    o->AliquotaICMS = 17;
    o->PercentualReducaoBase = 10;
    o->ModalidadeReducao = 1;
    o->CodigoBeneficioFiscal = QStringLiteral("SP000001");
    o->PercentualFCP = 1;
    o->PercentualReducaoForcada = 3;
    // The destination starts with values unlike the origin's, so a field that was not copied shows
    // up at once.
    d->PercentualMVA = 10;
    d->TipoICMS = 2;
    d->PercentualFCP = 2;
    d->PercentualReducaoForcada = 5;
    c.Calcula();
    EXPECT_EQ(d->PercentualMVA, 40);
    EXPECT_EQ(d->TipoICMS, 4);
    EXPECT_EQ(d->AliquotaICMS, 17);
    EXPECT_EQ(d->ModalidadeReducao, 1);
    EXPECT_EQ(d->CodigoBeneficioFiscal, QStringLiteral("SP000001"));
    // FCP and forced reduction are the exceptions among the compared fields: they keep the
    // destination's 2 and 5 instead of the origin's 1 and 3.
    EXPECT_EQ(d->PercentualFCP, 2);
    EXPECT_EQ(d->PercentualReducaoForcada, 5);
    // The forced 5 that stayed in the destination wins over the reduction of 10 set on the origin.
    EXPECT_EQ(item->PercentualReducaoBaseICMS, 5);
    // The flag was turned off by SubstitutoTributario, which is why the modality is 2, retained
    // now, instead of 1.
    EXPECT_FALSE(o->SubstituicaoTributaria);
    EXPECT_EQ(item->ModalidadeST, 2);

    // The second run starts from the changed profiles: the origin's flag stays off even
    // when the branch no longer forces it.
    c.filial->SubstitutoTributario = false;
    c.Calcula();
    EXPECT_FALSE(o->SubstituicaoTributaria);
    EXPECT_EQ(item->ModalidadeST, 2);
}

// Margin, ST reduction and ST rate are chosen separately. When the origin replaces the
// destination, the margin becomes 30 and the ST reduction 5, but the ST rate stays at the
// destination's 17.
TEST(ImpostosVendaItens, MVAReducaoDaSTEAliquotaDaST)
{
    struct {
        const char* nome;
        const char* ufDestino;
        void (*prepara)(CenarioImpostos&, TImpostosItemDocumento*);
        // The ST rate falls back to the state's internal 18 when the destination profile has 0. A
        // partner of type 3 gets the alternative 7 instead of 17.
        double mva, reducaoST, aliquotaST;
    } casos[] = {
        {"MVA do destino", "SP", nullptr, 40, 10.1235, 17},
        {"MVA da origem sem considerar o destino", "SP",
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.cfg->ConsideraUFDestino = false; }, 30, 5, 17},
        {"MVA da origem com destino sem tipo", "SP",
         [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.D(i)->TipoICMS = 0; }, 30, 5, 17},
        {"sem MVA a contribuinte consumidor final de outro estado", "RJ",
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.parceiro->TipoParceiro = 2; }, 0, 10.1235, 17},
        {"parte da MVA para optante do Simples", "SP",
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.parceiro->OptanteSimples = true;
             // For a partner in the Simples the margin is cut to this share: 50 % of 40 gives 20.
             c.D(i)->PercentualMVASimples = 50;
         },
         20, 10.1235, 17},
        {"redução da ST só interna, operação interestadual", "RJ",
         [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.D(i)->AbrangenciaReducaoST = 1; }, 40, 0, 17},
        {"redução da ST só interestadual", "RJ",
         [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.D(i)->AbrangenciaReducaoST = 2; }, 40, 10.1235, 17},
        {"redução da ST só interestadual, operação interna", "SP",
         [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.D(i)->AbrangenciaReducaoST = 2; }, 40, 0, 17},
        {"alíquota alternativa do tipo 3", "RJ",
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.parceiro->TipoParceiro = 3; }, 40, 10.1235, 7},
        {"alíquota interna do estado quando falta", "SP",
         [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.D(i)->AliquotaICMS = 0; }, 40, 10.1235, 18},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QString::fromLatin1(caso.ufDestino));
        c.doc->DispensaValidacaoAliquota = true;
        TImpostosItemDocumento* item = c.AdicionaItem(100, 1, 4);
        // Origin and destination get different figures, so the result tells which profile was
        // used: 30 or 40 for the margin, 5 or 10.1235 for the reduction.
        c.O(item)->PercentualMVA = 30;
        c.D(item)->PercentualMVA = 40;
        c.O(item)->PercentualReducaoST = 5;
        // More than four decimals on purpose: 10.123456 must reach the item as 10.1235.
        // AbrangenciaReducaoST decides whether it applies at all: 1 restricts it to internal
        // operations and 2 to interstate ones, and outside its scope the item gets 0.
        c.D(item)->PercentualReducaoST = 10.123456;
        c.D(item)->AliquotaICMS = 17;
        c.D(item)->AliquotaICMSAlternativa = 7;
        if (caso.prepara)
            caso.prepara(c, item);
        c.Calcula();
        ESPERA_CENT(caso.mva, item->PercentualMVA) << caso.nome;
        ESPERA_CENT(caso.reducaoST, item->PercentualReducaoBaseST) << caso.nome;
        ESPERA_CENT(caso.aliquotaST, item->AliquotaICMSST) << caso.nome;
    }
}

// A forced percentage comes first. An interstate sale to a contributor then looks at the rate: 12
// % takes the reduction for 12, 7 % the one for 7, and another rate takes none. Internal sales use
// the base reduction or, for the remaining consumers, the ST reduction within its scope.
TEST(ImpostosVendaItens, ReducaoDaBaseDoICMS)
{
    struct {
        const char* nome;
        const char* ufDestino;
        bool consumidor;
        void (*prepara)(CenarioImpostos&, TImpostosEstaduais*);
        double reducao;
    } casos[] = {
        {"forçada", "RJ", false, [](CenarioImpostos&, TImpostosEstaduais* d) { d->PercentualReducaoForcada = 5; }, 5},
        {"interestadual a 12 %", "RJ", false, [](CenarioImpostos&, TImpostosEstaduais* d) { d->AliquotaICMS = 12; }, 12.5},
        {"interestadual a 7 %", "RJ", false, [](CenarioImpostos&, TImpostosEstaduais* d) { d->AliquotaICMS = 7; }, 7.5},
        {"interestadual a outra alíquota", "RJ", false, [](CenarioImpostos&, TImpostosEstaduais*) {}, 0},
        {"tipo 3 interno a 12 %", "SP", false,
         [](CenarioImpostos& c, TImpostosEstaduais* d) {
             // A partner of type 3 takes the reduction tied to the 12 % rate even inside the
             // state, provided the branch has AplicaReducaoBase; without it the result is 0.
             c.parceiro->TipoParceiro = 3;
             d->AliquotaICMS = 12;
         },
         12.5},
        {"tipo 3 interno sem aplicar redução", "SP", false,
         [](CenarioImpostos& c, TImpostosEstaduais* d) {
             c.parceiro->TipoParceiro = 3;
             c.filial->AplicaReducaoBase = false;
             d->AliquotaICMS = 12;
         },
         0},
        {"modalidade 2 a contribuinte", "SP", false, [](CenarioImpostos&, TImpostosEstaduais*) {}, 20},
        {"modalidade 3 a não consumidor no cadastro", "SP", false,
         [](CenarioImpostos& c, TImpostosEstaduais* d) {
             // The modality decides who gets the base reduction: 2 gives it to a contributor, 3 to
             // this partner of person type 0, and 0 and 1 to consumers with partner type 1. A
             // consumer without such a classification falls through to the ST reduction of 30.
             d->ModalidadeReducao = 3;
             c.parceiro->TipoPessoa = 0;
         },
         20},
        {"modalidade 0 a parceiro classificado", "SP", true,
         [](CenarioImpostos& c, TImpostosEstaduais* d) {
             d->ModalidadeReducao = 0;
             c.parceiro->TipoParceiro = 1;
         },
         20},
        {"modalidade 1 a consumidor classificado", "SP", true,
         [](CenarioImpostos& c, TImpostosEstaduais* d) {
             d->ModalidadeReducao = 1;
             c.parceiro->TipoParceiro = 1;
         },
         20},
        {"redução da ST para os demais", "SP", true, [](CenarioImpostos&, TImpostosEstaduais*) {}, 30},
        {"redução da ST fora da abrangência", "SP", true,
         [](CenarioImpostos& c, TImpostosEstaduais* d) {
             // With the base reduction off, the ST reduction still depends on its scope: for this
             // internal sale 1 gives 30, while 2 and the unknown value 0 give none.
             c.filial->AplicaReducaoBase = false;
             d->AbrangenciaReducaoST = 2;
         },
         0},
        {"redução da ST na abrangência", "SP", true,
         [](CenarioImpostos& c, TImpostosEstaduais* d) {
             c.filial->AplicaReducaoBase = false;
             d->AbrangenciaReducaoST = 1;
         },
         30},
        {"redução da ST com abrangência desconhecida", "SP", true,
         [](CenarioImpostos& c, TImpostosEstaduais* d) {
             c.filial->AplicaReducaoBase = false;
             d->AbrangenciaReducaoST = 0;
         },
         0},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QString::fromLatin1(caso.ufDestino));
        if (caso.consumidor)
            c.ParceiroConsumidor();
        c.doc->DispensaValidacaoAliquota = true; // type 3 takes the alternative rate, left at 0
        TImpostosItemDocumento* item = c.AdicionaItem(100);
        TImpostosEstaduais* d = c.D(item);
        // The four percentages differ from one another and from the forced 5, so the expected
        // number identifies the rule that was applied.
        d->PercentualReducao7 = 7.5;
        d->PercentualReducao12 = 12.5;
        d->PercentualReducaoBase = 20;
        d->PercentualReducaoST = 30;
        caso.prepara(c, d);
        c.Calcula();
        EXPECT_EQ(item->PercentualReducaoBaseICMS, caso.reducao) << caso.nome;
        EXPECT_EQ(item->PercentualReducaoAplicado, caso.reducao) << caso.nome;
    }
    // A service item takes no reduction.
    CenarioImpostos c;
    TImpostosItemDocumento* s = c.AdicionaServico(10);
    // Even the forced percentage, which comes first for goods, has no effect on a service.
    c.D(s)->PercentualReducaoForcada = 5;
    c.Calcula();
    EXPECT_EQ(s->PercentualReducaoBaseICMS, 0);
}

// The scenario's rates are 18 inside the state, 12 between states and 4 for imported goods between
// states; 7 is the alternative. Types 2 and 3 give 0 anywhere, and type 5 gives 0 inside the state
// but 12 outside it.
TEST(ImpostosVendaItens, AliquotaDoICMS)
{
    struct {
        const char* nome;
        const char* ufDestino;
        bool consumidor;
        TTipoICMS tipo;
        // Between states, origins 2 and 3 bring the rate down to 4. Inside the state the origin
        // matters for the alternative rate: with UsaAliquotaAlternativa on, origin 2 gets 7 and
        // origin 4 stays at 18.
        int origemProduto;
        void (*prepara)(CenarioImpostos&, TImpostosItemDocumento*);
        double aliquota;
    } casos[] = {
        {"interna", "SP", false, 1, 0, nullptr, 18},
        {"interestadual a contribuinte", "RJ", false, 1, 0, nullptr, 12},
        {"interestadual de importado", "RJ", false, 1, 2, nullptr, 4},
        {"interestadual a consumidor", "RJ", true, 1, 0, nullptr, 12},
        {"interestadual de importado a consumidor", "RJ", true, 1, 3, nullptr, 4},
        {"interna a consumidor", "SP", true, 1, 1, nullptr, 18},
        {"tipo 3 usa a alternativa", "SP", false, 1, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.parceiro->TipoParceiro = 3; }, 7},
        {"alternativa a contribuinte de origem estrangeira", "SP", false, 1, 2,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.D(i)->UsaAliquotaAlternativa = true; }, 7},
        {"alternativa não vale para origem 4", "SP", false, 1, 4,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) { c.D(i)->UsaAliquotaAlternativa = true; }, 18},
        {"alternativa não vale para optante", "SP", false, 1, 2,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // The alternative rate for foreign goods is closed to a partner in the Simples, so
             // the internal 18 remains although origin and switch would allow 7.
             c.D(i)->UsaAliquotaAlternativa = true;
             c.parceiro->OptanteSimples = true;
         },
         18},
        {"contribuinte consumidor final de outro estado", "RJ", false, 1, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.parceiro->TipoParceiro = 2; }, 12},
        {"o mesmo sem considerar o destino", "RJ", false, 1, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) {
             // A contributor who is also a final consumer in RJ pays the interstate 12; when the
             // destination state is not considered, the sale falls back to the 18 of an internal
             // one.
             c.parceiro->TipoParceiro = 2;
             c.cfg->ConsideraUFDestino = false;
         },
         18},
        {"não tributado", "SP", false, 2, 0, nullptr, 0},
        {"isento", "SP", false, 3, 0, nullptr, 0},
        {"isento só na interna, interna", "SP", false, 5, 0, nullptr, 0},
        {"isento só na interna, interestadual", "RJ", false, 5, 0, nullptr, 12},
        {"natureza sem ICMS", "SP", false, 1, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->TributaICMS = false; }, 0},
        {"natureza sem ICMS com tributação especial", "SP", false, 1, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) {
             // A nature without ICMS normally forces the rate to 0, but a special taxation code on
             // it overrides that and the usual 18 returns.
             c.natureza->TributaICMS = false;
             c.natureza->CodigoTributacaoEspecial = QStringLiteral("X1");
         },
         18},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QString::fromLatin1(caso.ufDestino));
        if (caso.consumidor)
            c.ParceiroConsumidor();
        TImpostosItemDocumento* item = c.AdicionaItem(100, 1, caso.tipo);
        item->ProdutoServico->OrigemProduto = TOrigemProduto(caso.origemProduto);
        c.O(item)->AliquotaICMSAlternativa = 7;
        if (caso.prepara)
            caso.prepara(c, item);
        c.Calcula();
        EXPECT_EQ(item->AliquotaICMS, caso.aliquota) << caso.nome;
        EXPECT_EQ(item->AliquotaICMSAplicada, caso.aliquota) << caso.nome;
    }
    CenarioImpostos c;
    TImpostosItemDocumento* s = c.AdicionaServico(10);
    // The rate is filled in so that the zero below comes from the item being a service and not
    // from an empty profile.
    c.O(s)->AliquotaICMS = 18;
    c.Calcula();
    EXPECT_EQ(s->AliquotaICMS, 0);
}

// The code is found in layers. A fixed CST of the nature beats an informed one, and both beat the
// computed one. The computed code follows the ICMS type, the ST modality and whether there is a
// reduction: 000 becomes 020 and 010 becomes 070 with a reduction, while 060 stays as it is.
TEST(ImpostosVendaCodigos, CSTDoICMS)
{
    struct {
        const char* nome;
        const char* ufDestino;
        // For type 4, RJ shows the effect of the buyer: a contributor gets 010 because the tax is
        // retained now, but a final consumer gets 000, or 020 with a reduction, as if the item
        // were plainly taxed.
        bool consumidor;
        TTipoICMS tipo;
        bool st;
        double reducao;
        void (*prepara)(CenarioImpostos&, TImpostosItemDocumento*);
        const char* cst;
    } casos[] = {
        {"tributado", "SP", false, 1, true, 0, nullptr, "000"},
        {"tributado com redução", "SP", false, 1, true, 10, nullptr, "020"},
        {"tipo 0", "SP", false, 0, true, 0, nullptr, "000"},
        {"não tributado", "SP", false, 2, true, 0, nullptr, "041"},
        {"isento", "SP", false, 3, true, 0, nullptr, "040"},
        {"isento na interna", "SP", false, 5, true, 0, nullptr, "040"},
        {"isento na interna, interestadual", "RJ", false, 5, true, 0, nullptr, "000"},
        {"ST já retida", "SP", false, 4, true, 0, nullptr, "060"},
        {"ST já retida com redução", "SP", false, 4, true, 10, nullptr, "060"},
        {"ST retida agora", "RJ", false, 4, true, 0, nullptr, "010"},
        {"ST retida agora com redução", "RJ", false, 4, true, 10,
         [](CenarioImpostos&, TImpostosItemDocumento* i) {
             // An interstate sale at a rate other than 7 or 12 ignores the base reduction, so the
             // forced percentage is what brings the 10 into this row.
             i->ProdutoServico->ImpostosEstaduaisDestino->PercentualReducaoForcada = 10;
         },
         "070"},
        {"ST já retida a consumidor de outro estado", "RJ", true, 4, true, 0, nullptr, "000"},
        {"o mesmo com redução", "RJ", true, 4, true, 10,
         [](CenarioImpostos&, TImpostosItemDocumento* i) {
             i->ProdutoServico->ImpostosEstaduaisDestino->PercentualReducaoForcada = 10;
         },
         "020"},
        {"natureza 13", "SP", false, 1, true, 0, [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->Tipo = 13; }, "090"},
        {"natureza sem ICMS em transferência", "SP", false, 1, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) {
             // A nature without ICMS normally gives 041. A transfer changes that to 051, and an
             // item with ST or a CFOP of 5929 or 6922 to 090.
             c.natureza->TributaICMS = false;
             c.natureza->Tipo = 8;
             // The transfer type 8 makes this branch mandatory; without it the document would fail
             // validation.
             c.doc->FilialDestino = new TImpostosFilial;
         },
         "051"},
        {"natureza sem ICMS e item com ST", "SP", false, 4, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->TributaICMS = false; }, "090"},
        {"natureza sem ICMS com CFOP 5929", "SP", false, 1, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) {
             c.natureza->TributaICMS = false;
             // The leading blank and the two trailing digits are there on purpose: the rule has to
             // trim the text and compare the first four digits, 5929.
             c.natureza->CFOPInterno = QStringLiteral(" 592901");
         },
         "090"},
        {"natureza sem ICMS com CFOP 6922", "SP", false, 1, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) {
             c.natureza->TributaICMS = false;
             c.natureza->CFOPInterno = QStringLiteral("692200");
         },
         "090"},
        {"natureza sem ICMS", "SP", false, 1, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->TributaICMS = false; }, "041"},
        {"sem cálculo numa entrada", "SP", false, 1, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             // CSTSemCalculo counts for incoming operations such as type 2 and gives 041.
             // CalculaCSTSempre cancels it, and an outgoing operation ignores it.
             c.natureza->Tipo = 2;
             i->CSTSemCalculo = true;
         },
         "041"},
        {"sem cálculo numa entrada, calculando sempre", "SP", false, 1, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.natureza->Tipo = 2;
             i->CSTSemCalculo = true;
             c.cfg->CalculaCSTSempre = true;
         },
         "000"},
        {"sem cálculo numa saída", "SP", false, 1, true, 0,
         [](CenarioImpostos&, TImpostosItemDocumento* i) { i->CSTSemCalculo = true; }, "000"},
        {"informado na natureza 3", "SP", false, 1, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.natureza->Tipo = 3;
             // Informed codes have two digits and reach the item with a leading 0, so 60 becomes
             // 060. In the row for nature 12 the informed 51 even replaces the code of an item
             // with ST.
             i->CSTInformado = QStringLiteral("60");
         },
         "060"},
        {"informado na natureza 12", "SP", false, 4, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.natureza->Tipo = 12;
             i->CSTInformado = QStringLiteral("51");
         },
         "051"},
        {"CST fixo num tributado", "SP", false, 1, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->CSTFixo = QStringLiteral("41"); }, "041"},
        {"CST fixo não vale para ST", "SP", false, 4, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->CSTFixo = QStringLiteral("41"); }, "060"},
        {"CST fixo de ST", "SP", false, 4, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) { c.natureza->CSTFixoST = QStringLiteral("10"); }, "010"},
        {"os dois fixos", "SP", false, 1, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento*) {
             // Which of the two fixed codes applies depends on the item: this one has no ST and
             // takes 51. An item with ST would take CSTFixoST, and with CSTFixo alone it keeps its
             // computed 060.
             c.natureza->CSTFixo = QStringLiteral("51");
             c.natureza->CSTFixoST = QStringLiteral("60");
         },
         "051"},
        {"CST fixo sobre o informado", "SP", false, 1, true, 0,
         [](CenarioImpostos& c, TImpostosItemDocumento* i) {
             c.natureza->Tipo = 10;
             // The informed 00 loses to the fixed 90, which settles the order between the two
             // sources.
             i->CSTInformado = QStringLiteral("00");
             c.natureza->CSTFixo = QStringLiteral("90");
         },
         "090"},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QString::fromLatin1(caso.ufDestino));
        if (caso.consumidor)
            c.ParceiroConsumidor();
        c.doc->DispensaValidacaoAliquota = true;
        TImpostosItemDocumento* item = c.AdicionaItem(100, 1, caso.tipo);
        c.O(item)->SubstituicaoTributaria = caso.st;
        c.D(item)->PercentualReducaoBase = caso.reducao;
        if (caso.prepara)
            caso.prepara(c, item);
        c.Calcula();
        // Checked before the code, because a reduction that was not applied would make 020 or 070
        // fail for a reason that has nothing to do with the CST table.
        EXPECT_EQ(item->PercentualReducaoBaseICMS, caso.reducao) << caso.nome;
        EXPECT_EQ(item->CSTICMS, QString::fromLatin1(caso.cst)) << caso.nome;
    }
}

// Under regime 0 the CST is translated to a CSOSN of three digits. Permission to pass on credit
// changes the result for some codes: 00 and 20 give 101 or 102, 10 and 70 give 201 or 202, and 40
// gives 300 or 103. A code outside the table, 99, is not translated and comes out as 099.
TEST(ImpostosVendaCodigos, CSOSNDoSimplesNacional)
{
    struct {
        const char* cst;
        const char* comCredito;
        const char* semCredito;
    } casos[] = {
        {"00", "101", "102"}, {"20", "101", "102"}, {"10", "201", "202"}, {"70", "201", "202"}, {"30", "103", "103"},
        {"40", "300", "103"}, {"41", "400", "400"}, {"51", "400", "400"}, {"60", "500", "500"}, {"90", "900", "900"},
        {"99", "099", "099"},
    };
    for (const auto& caso : casos) {
        for (bool credito : {true, false}) {
            CenarioImpostos c;
            c.filial->RegimeTributario = 0;
            // The scenario's partner meets the other conditions for the credit, so this setting
            // alone decides between the two expected columns.
            c.filial->ConcedeCreditoSimples = credito;
            // Fixing the CST on the nature sends any code into the translation without building an
            // item that would produce it.
            c.natureza->CSTFixo = QString::fromLatin1(caso.cst);
            TImpostosItemDocumento* item = c.AdicionaItem(100);
            c.Calcula();
            EXPECT_EQ(item->CSTICMS, QString::fromLatin1(credito ? caso.comCredito : caso.semCredito)) << caso.cst << credito;
        }
    }
    // The regime 3 keeps the CST codes; a computed CST goes through the table too.
    CenarioImpostos r3;
    r3.filial->RegimeTributario = 3;
    TImpostosItemDocumento* a = r3.AdicionaItem(100, 1, 3);
    r3.Calcula();
    EXPECT_EQ(a->CSTICMS, QStringLiteral("040"));
    CenarioImpostos r0;
    r0.filial->RegimeTributario = 0;
    // An item of type 4 sold within the state computes to CST 060, which the translation turns
    // into 500.
    TImpostosItemDocumento* b = r0.AdicionaItem(100, 1, 4);
    r0.Calcula();
    EXPECT_EQ(b->CSTICMS, QStringLiteral("500"));
}

// PIS and COFINS share one source code and end equal. Regime 0 replaces it with 99. Regime 3 keeps
// 04 and 08 but turns 06 into 99, while regime 2 leaves 06 alone and regime 1 leaves 01 alone.
TEST(ImpostosVendaCodigos, CSTDoIPIPISECOFINS)
{
    struct {
        int regime;
        // A special regime registration suspends the IPI. The CST becomes 55 when it was 50, and
        // 05 when it was 00 or 49, so the split between incoming and outgoing codes is kept. The
        // framing code becomes 131, inside the 101 to 199 range that the framing check demands for
        // 05 and 55. A blank CST stays blank and keeps 999.
        const char* suspensao;
        const char* cstIPI;
        int enquadramento;
        const char* cstPISCOFINS;
        const char* ipi;
        int enquadramentoDepois;
        const char* pisCofins;
    } casos[] = {
        {1, "", "50", 999, "01", "50", 999, "01"},
        {1, "RE-9", "50", 999, "01", "55", 131, "01"},
        {1, "RE-9", "00", 999, "01", "05", 131, "01"},
        {1, "RE-9", "49", 999, "01", "05", 131, "01"},
        {1, "RE-9", " ", 999, "01", " ", 999, "01"},
        {0, "", "99", 999, "01", "99", 999, "99"},
        {3, "", "99", 999, "04", "99", 999, "04"},
        {3, "", "99", 999, "08", "99", 999, "08"},
        {3, "", "99", 999, "06", "99", 999, "99"},
        {2, "", "99", 999, "06", "99", 999, "06"},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c;
        c.filial->RegimeTributario = caso.regime;
        c.parceiro->InscricaoRegimeEspecial = QString::fromLatin1(caso.suspensao);
        TImpostosItemDocumento* item = c.AdicionaItem(100);
        c.F(item)->CSTIPI = QString::fromLatin1(caso.cstIPI);
        c.F(item)->CodigoEnquadramentoIPI = caso.enquadramento;
        c.F(item)->CSTPISCOFINS = QString::fromLatin1(caso.cstPISCOFINS);
        c.Calcula();
        EXPECT_EQ(item->CSTIPI, QString::fromLatin1(caso.ipi)) << caso.cstIPI << caso.suspensao;
        EXPECT_EQ(item->CodigoEnquadramentoIPI, caso.enquadramentoDepois) << caso.cstIPI << caso.suspensao;
        EXPECT_EQ(item->CSTPIS, QString::fromLatin1(caso.pisCofins)) << caso.regime << caso.cstPISCOFINS;
        EXPECT_EQ(item->CSTCOFINS, QString::fromLatin1(caso.pisCofins)) << caso.regime << caso.cstPISCOFINS;
    }
}

namespace {
// One row of the CFOP tables. The nature's code tells the kind of operation, such as sale, return
// or transfer, and the other fields decide which code of that kind the item gets.
struct CasoCFOP {
    bool interna;
    bool consumidor;
    TTipoICMS tipo;
    bool stAnterior; // origin profile: ST retained earlier
    bool totalST;    // the document's ST total before the calculation
    // Own production picks the first code of a pair and resale the second: 5101 against 5102, or
    // 5408 against 5409.
    bool producao;
    // Six digits: the four of the CFOP and two more. A code the rules do not know passes through
    // with its last two digits, as 594901 does, while the replaced ones in these tables end in 00.
    const char* cfopNatureza;
    const char* esperado;
};

// Runs one row through a full calculation, so the CFOP depends on the type and modality worked out
// on the way. The failure text prints the modality reached, which tells a wrong ST role from a
// wrong code table.
void ConfereCFOP(const CasoCFOP& caso)
{
    CenarioImpostos c(QStringLiteral("SP"), caso.interna ? QStringLiteral("SP") : QStringLiteral("RJ"));
    if (caso.consumidor)
        c.ParceiroConsumidor();
    c.doc->DispensaValidacaoAliquota = true;
    // Both fields get the same code, so the expected first digit has to agree with the state
    // chosen above: 5 or 1 inside SP, 6 or 2 for RJ.
    c.natureza->CFOPInterno = QString::fromLatin1(caso.cfopNatureza);
    c.natureza->CFOPInterestadual = QString::fromLatin1(caso.cfopNatureza);
    // One cent counts as an ST total, whereas 0.004 is below a cent and has to be treated as none.
    // A comparison with exact zero would send the second group of rows to the wrong code.
    c.doc->TotalICMSST = caso.totalST ? 0.01 : 0.004;
    TImpostosItemDocumento* item = c.AdicionaItem(100, 1, caso.tipo);
    c.O(item)->SubstituicaoTributaria = caso.stAnterior;
    item->ProdutoServico->ProducaoPropria = caso.producao;
    c.Calcula();
    EXPECT_EQ(item->CFOP, QString::fromLatin1(caso.esperado))
        << caso.cfopNatureza << " interna " << caso.interna << " tipo " << int(caso.tipo) << " M " << int(item->ModalidadeST)
        << " S " << caso.totalST << " P " << caso.producao;
}
}

// Sales within the state under ST: own production gives 5401. For resale, 5403 needs both tax
// retained now and an ST total; otherwise the code is 5405. The kind of operation is kept
// whichever code the nature holds: 1202 becomes 1410 or 1411, 5152 becomes 5408 or 5409, and 5202
// becomes 5410 or 5411.
TEST(ImpostosVendaCodigos, CFOPInternoComST)
{
    const CasoCFOP casos[] = {
        // M 1 (retained earlier) and M 2 (retained now)
        {true, false, 4, true, true, true, "510200", "540100"},
        {true, false, 4, true, true, false, "510200", "540500"},
        {true, false, 4, false, true, false, "540300", "540300"},
        {true, false, 4, false, true, true, "540300", "540100"},
        {true, false, 4, true, false, true, "510100", "540100"},
        {true, false, 4, true, false, false, "540500", "540500"},
        {true, false, 4, false, false, false, "540100", "540500"},
        {true, false, 4, true, false, true, "120200", "141000"},
        {true, false, 4, true, false, false, "141100", "141100"},
        {true, false, 4, true, false, true, "515200", "540800"},
        {true, false, 4, true, false, false, "540800", "540900"},
        {true, false, 4, true, false, true, "520200", "541000"},
        {true, false, 4, true, false, false, "541100", "541100"},
        {true, false, 4, true, false, true, "594901", "594901"},
    };
    for (const auto& caso : casos)
        ConfereCFOP(caso);
}

// The opposite direction: a nature that holds an ST code must come back to the ordinary one when
// the item has no ST. 5403 turns into 5101 or 5102, 1410 into 1202 and 5409 into 5151. The second
// row has an ST total and still gives 5102, so the item's type decides and not the document's
// total. Ordinary codes are corrected for production too, such as 5151 to 5152 for resale.
TEST(ImpostosVendaCodigos, CFOPInternoSemST)
{
    const CasoCFOP casos[] = {
        {true, false, 1, true, false, true, "540300", "510100"},
        {true, false, 1, true, true, false, "540300", "510200"},
        {true, false, 3, true, false, true, "120200", "120100"},
        {true, false, 1, true, false, false, "141000", "120200"},
        {true, false, 1, true, false, true, "540900", "515100"},
        {true, false, 2, true, false, false, "515100", "515200"},
        {true, false, 1, true, false, true, "541100", "520100"},
        {true, false, 1, true, false, false, "520100", "520200"},
        {true, false, 1, true, false, false, "555501", "555501"},
    };
    for (const auto& caso : casos)
        ConfereCFOP(caso);
}

// Between states own production gives 6401. Resale gives 6403 when the tax is retained now and the
// document has an ST total, and 6404 otherwise: the consumer row has a total but retention was
// earlier, and so ends at 6404. Returns and transfers follow the internal pattern, with 2410 and
// 2411, 6410 and 6411, 6408 and 6409.
TEST(ImpostosVendaCodigos, CFOPInterestadualComST)
{
    const CasoCFOP casos[] = {
        // to a contributor: M 2; to a final consumer: M 1
        {false, false, 4, true, true, true, "610200", "640100"},
        {false, true, 4, true, true, false, "610200", "640400"},
        {false, false, 4, true, true, false, "640400", "640300"},
        {false, false, 4, true, false, true, "640300", "640100"},
        {false, false, 4, true, false, false, "610100", "640400"},
        {false, false, 4, true, false, true, "220200", "241000"},
        {false, false, 4, true, false, false, "241000", "241100"},
        {false, false, 4, true, false, true, "620200", "641000"},
        {false, false, 4, true, false, false, "641100", "641100"},
        {false, false, 4, true, false, true, "615100", "640800"},
        {false, false, 4, true, false, false, "640800", "640900"},
        {false, false, 4, true, false, false, "694901", "694901"},
    };
    for (const auto& caso : casos)
        ConfereCFOP(caso);
}

// Without ST the buyer matters for sales between states: a contributor gets 6101 or 6102, a final
// consumer 6107 or 6108, so a nature holding 6108 is corrected to 6101 for a contributor with own
// production. Types 2 and 3 give the same codes as type 1. Returns and transfers have no separate
// code for consumers in these rows.
TEST(ImpostosVendaCodigos, CFOPInterestadualTributadoEDemais)
{
    const CasoCFOP casos[] = {
        {false, false, 1, true, false, true, "610800", "610100"},
        {false, false, 1, true, false, false, "640400", "610200"},
        {false, true, 1, true, false, true, "610200", "610700"},
        {false, true, 1, true, false, false, "610100", "610800"},
        {false, false, 1, true, false, true, "641000", "620100"},
        {false, false, 1, true, false, false, "620100", "620200"},
        {false, false, 1, true, false, true, "241100", "220100"},
        {false, false, 1, true, false, false, "220100", "220200"},
        {false, false, 1, true, false, true, "640900", "615100"},
        {false, false, 1, true, false, false, "615100", "615200"},
        {false, false, 1, true, false, false, "694901", "694901"},
        {false, false, 3, true, false, true, "241000", "220100"},
        {false, false, 3, true, false, false, "610700", "610200"},
        {false, true, 3, true, false, true, "640300", "610700"},
        {false, true, 2, true, false, false, "610200", "610800"},
        {false, false, 3, true, false, true, "615200", "615100"},
        {false, false, 3, true, false, false, "640800", "615200"},
        {false, false, 3, true, false, true, "620200", "620100"},
        {false, false, 3, true, false, false, "641100", "620200"},
        {false, false, 3, true, false, false, "694901", "694901"},
    };
    for (const auto& caso : casos)
        ConfereCFOP(caso);
}

// A product can bring its own last three digits for the CFOP, which replace those of the nature's
// code: 949 on an internal sale gives 594900. For a sale 404 and 405 are adjusted to the
// operation, 405 inside the state and 404 between states. An empty ending, or a nature the table
// does not cover, leaves the ordinary 510200.
TEST(ImpostosVendaCodigos, CFOPDoProdutoPorNatureza)
{
    struct {
        const char* nome;
        // Nature 2 takes the ending as it is, so 404 stays 5404 there although the same ending
        // under nature 9 becomes 5405.
        int natureza;
        bool interna, consumidor;
        const char* terminacaoConsumidor;
        const char* terminacaoContribuinte;
        const char* esperado;
    } casos[] = {
        {"404 interno a consumidor vira 405", 9, true, true, "404", "", "540500"},
        {"404 interno a contribuinte vira 405", 9, true, false, "", "404", "540500"},
        {"405 interestadual vira 404", 9, false, false, "", "405", "640400"},
        {"outra terminação", 9, true, false, "", "949", "594900"},
        {"terminação do outro perfil não vale", 9, true, false, "949", "", "510200"},
        {"natureza 2 não troca a terminação", 2, true, false, "", "404", "540400"},
        {"natureza fora da tabela", 7, true, false, "", "949", "510200"},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), caso.interna ? QStringLiteral("SP") : QStringLiteral("RJ"));
        if (caso.consumidor)
            c.ParceiroConsumidor();
        c.natureza->Tipo = quint8(caso.natureza);
        TImpostosItemDocumento* item = c.AdicionaItem(100);
        auto* tabela = new TImpostosNaturezaProduto;
        // The endings are stored by nature, by internal or interstate, and by buyer: true for the
        // final consumer here, false for the contributor in the next call. Both are written, one
        // of them empty, to show that an empty ending is not filled from the other buyer's.
        tabela->DefineTerminacao(caso.natureza, caso.interna, true, QString::fromLatin1(caso.terminacaoConsumidor));
        tabela->DefineTerminacao(caso.natureza, caso.interna, false, QString::fromLatin1(caso.terminacaoContribuinte));
        item->ProdutoServico->CFOPsPorNatureza = tabela;
        c.Calcula();
        EXPECT_EQ(item->CFOP, QString::fromLatin1(caso.esperado)) << caso.nome;
    }
}

// A zero rate is refused where ICMS is due, including items under ST. Type 5 shows that the
// outcome of the calculation counts and not the bare type: exempt inside the state, it passes with
// 0, but to RJ it is taxed and refused.
TEST(ImpostosVendaValidacao, AliquotaZeroRecusada)
{
    // The text names the item by branch and product code, with the code padded on the left to six
    // places, which explains the three blanks before 101.
    const QString texto = QStringLiteral("[ITEM: 2] Alíquota de ICMS não pode ser igual a ZERO. Chave do Item (Filial/Código do "
                                         "Produto): 001/   101 Informe no Cadastro de Produtos ou na Tabela de Configurações da "
                                         "UF. [TCalculoImpostosVenda.ValidaAliquotaICMS]")
        + CRLF;
    struct {
        const char* nome;
        const char* ufDestino;
        TTipoICMS tipo;
        bool dispensa;
        // A nature that does not tax ICMS yields a zero rate legitimately, so the check must not
        // fire there even without the waiver.
        bool tributa;
        QString falha;
    } casos[] = {
        {"substituído sem alíquota", "SP", 4, false, true, texto},
        {"tributado sem alíquota", "SP", 1, false, true, texto},
        {"dispensado", "SP", 4, true, true, QString()},
        {"natureza sem ICMS", "SP", 1, false, false, QString()},
        {"isento na interna, interestadual", "RJ", 5, false, true, texto},
        {"isento na interna, interna", "SP", 5, false, true, QString()},
        {"não tributado", "SP", 2, false, true, QString()},
    };
    for (const auto& caso : casos) {
        CenarioImpostos c(QStringLiteral("SP"), QString::fromLatin1(caso.ufDestino));
        c.doc->DispensaValidacaoAliquota = caso.dispensa;
        c.natureza->TributaICMS = caso.tributa;
        // The interstate rate is cleared here and the profile's rate below, so that both the SP
        // rows and the RJ row reach the check with zero.
        c.destino->AliquotaInterestadual = 0;
        // The service has a rate of 0 too but must not be reported; it also moves the goods item
        // to number 2, as in the expected text.
        c.AdicionaServico(10);
        TImpostosItemDocumento* item = c.AdicionaItem(100, 1, caso.tipo);
        c.O(item)->AliquotaICMS = 0;
        EXPECT_EQ(c.Falha(), caso.falha) << caso.nome;
        // A refused document must not look finished: Calculado is true exactly when no message is
        // expected.
        EXPECT_EQ(c.impostos.Calculado, caso.falha.isEmpty()) << caso.nome;
    }
}
