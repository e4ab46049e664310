/*
 * Runs TImpostos::CalculaImpostos from end to end and checks which calculator it picks, what it
 * leaves behind after a failure and what figures two larger set-ups produce. Small cases rely on
 * CenarioImpostos, while the purchase simulation and the supplier invoice wire their objects by
 * hand because they need their own states and flags. Messages gather in the shared
 * TImpostosValidacao instance, which outlives each scenario; a run clears it first, so what it
 * holds afterwards belongs to that run. Results go into the same items, totals and tax profiles
 * that served as input, which is why a second run can give other figures.
 */
#include "ZVTesteImpostos.h"

#include "ZVUCalculoImpostosImportacao.h"
#include "ZVUCalculoImpostosVenda.h"

#include <gtest/gtest.h>

namespace {
// Each line of the expected exception texts ends with this pair, the last one too.
const QString CRLF = QStringLiteral("\r\n");
}

TEST(ImpostosFachada, DocumentoSemItensECalculadoraPelaNatureza)
{
    CenarioImpostos vazio;
    // Planted in the shared collector to show below that even a run without items clears older
    // messages.
    TImpostosValidacao::Instancia()->AdicionaMensagem(0, QString(), QStringLiteral("de antes"));
    vazio.Calcula();
    // Without items the run ends without an exception, creates no calculator and leaves Calculado
    // false, so a caller has to read the flag to know whether taxes were computed.
    EXPECT_FALSE(vazio.impostos.Calculado);
    EXPECT_EQ(vazio.impostos.CalculoImpostos, nullptr);
    EXPECT_FALSE(TImpostosValidacao::Instancia()->TemMensagens());

    // Of these four natures only 14 leads to the import calculator; the others all end in the
    // sales one.
    for (int tipo : {14, 9, 8, 0}) {
        CenarioImpostos c;
        c.natureza->Tipo = quint8(tipo);
        c.doc->FilialDestino = new TImpostosFilial;
        TImpostosItemDocumento* item = c.AdicionaItem(100);
        // The sales calculator carries this code over to CSTPIS, while the import calculator
        // writes 50 in spite of it, so the code also shows which of them did the work.
        c.F(item)->CSTPISCOFINS = QStringLiteral("01");
        // The import calculator starts from the FOB value and the exchange rate, here 100 × 1.
        // Both are set for all four natures to keep one loop body.
        item->ValorUnitarioFOB = Currency(100);
        c.doc->TaxaCambio = Currency(1);
        c.Calcula();
        EXPECT_TRUE(c.impostos.Calculado) << tipo;
        EXPECT_EQ(dynamic_cast<TCalculoImpostosImportacao*>(c.impostos.CalculoImpostos) != nullptr, tipo == 14) << tipo;
        EXPECT_EQ(dynamic_cast<TCalculoImpostosVenda*>(c.impostos.CalculoImpostos) != nullptr, tipo != 14) << tipo;
        EXPECT_EQ(item->CSTPIS, tipo == 14 ? QStringLiteral("50") : QStringLiteral("01")) << tipo;
    }
}

TEST(ImpostosFachada, FalhaDepoisDoCalculoGuardaOsValoresCalculados)
{
    CenarioImpostos c;
    c.filial->AliquotaPIS = Currency::DoTexto(QStringLiteral("1.65"));
    // A valid item comes first, so the failing one is number 2 and the message has to name that
    // position.
    c.AdicionaItem(100);
    TImpostosItemDocumento* item = c.AdicionaItem(1000, 1, 4);
    item->ChaveProduto = QStringLiteral("001/  4711");
    // The zero origin rate is what the check rejects. It also means there is no own ICMS to
    // subtract from the substitution value checked below.
    c.O(item)->AliquotaICMS = 0;
    c.O(item)->SubstituicaoTributaria = false;
    c.D(item)->PercentualMVA = 40;
    EXPECT_EQ(c.Falha(), QStringLiteral("[ITEM: 2] Alíquota de ICMS não pode ser igual a ZERO. Chave do Item (Filial/Código do "
                                        "Produto): 001/  4711 Informe no Cadastro de Produtos ou na Tabela de Configurações da "
                                        "UF. [TCalculoImpostosVenda.ValidaAliquotaICMS]")
                             + CRLF);
    // The flag stays false although the item already holds figures, so filled values are no sign
    // of a successful run.
    EXPECT_FALSE(c.impostos.Calculado);
    // 1000 plus the 40 % MVA gives 1400, and 18 % of that is 252, with nothing deducted because
    // the origin rate is 0.
    EXPECT_EQ(item->BaseICMSST, 1400);
    EXPECT_EQ(item->ValorICMSST, 252);
    EXPECT_EQ(item->ValorPIS, 16.5);
    EXPECT_EQ(item->CFOP, QStringLiteral("540500"));
    EXPECT_EQ(c.doc->TotalICMSST, 252);
    EXPECT_TRUE(TImpostosValidacao::Instancia()->TemMensagens()); // kept for the caller

    // Corrected, the next run starts from an empty collector.
    c.O(item)->AliquotaICMS = 18;
    // The same objects are used again: only the origin rate was changed, and that is enough for
    // the run to pass.
    c.Calcula();
    EXPECT_TRUE(c.impostos.Calculado);
    EXPECT_FALSE(TImpostosValidacao::Instancia()->TemMensagens());
}

TEST(ImpostosFachada, FalhaAntesDosImpostos)
{
    CenarioImpostos c;
    c.filial->AliquotaPIS = Currency::DoTexto(QStringLiteral("1.65"));
    c.doc->UFOrigem = nullptr;
    // The document no longer points to this state, so it is deleted here. From now on c.origem
    // dangles and must not be used.
    delete c.origem;
    c.parceiro->SetChaveParceiro(QStringLiteral(" "));
    TImpostosItemDocumento* item = c.AdicionaItem(100);
    item->SetPrecoVenda(0);
    // One cause gives two lines: the document names the missing state, then the caller of its
    // validation adds that the document failed.
    EXPECT_EQ(c.Falha(), QStringLiteral("É obrigatório informar o Estado de Origem do Documento |TImpostosDocumento.Valida|.")
                             + CRLF + QStringLiteral("Houve erro na validação do Documento |FDocumento.Valida|.") + CRLF);
    // Validation ends the run before any tax is written, unlike the previous test, where the rate
    // check failed with the figures already in place.
    EXPECT_EQ(item->ValorPIS, 0);
    EXPECT_EQ(item->CFOP, QString());

    // Messages of the setters made before the run are cleared by it; a missing document
    // is reported by the calculator.
    TImpostos semDocumento;
    semDocumento.Configuracoes = new TImpostosConfiguracoes;
    try {
        semDocumento.CalculaImpostos();
        // Reached only if the run did not throw; without it a silent success would pass the test.
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("É obrigatório informar o Documento para calcular os Impostos "
                                              "|TCalculoImpostosClass.Valida|.")
                                   + CRLF);
    }

    CenarioImpostos semProduto;
    // This item has no product or service, so the helpers O, D and F, which go through
    // ProdutoServico, cannot be used on it.
    semProduto.doc->Itens->Add(new TImpostosItemDocumento);
    semProduto.AdicionaItem(10);
    semProduto.filial->UF.clear();
    // A type that is set can still be reported as missing: 15 gets the same message as no type at
    // all.
    semProduto.natureza->Tipo = 15;
    // Validation does not stop at the first problem. Document, branch and nature are checked in
    // turn, each adding its own line and then the line of its caller, and the comparison fixes
    // that order.
    EXPECT_EQ(semProduto.Falha(),
              QStringLiteral("[ITEM: 1] É obrigatório informar o Produto ou Serviço do Item |TImpostosDocumento.Valida|.") + CRLF
                  + QStringLiteral("Houve erro na validação do Documento |FDocumento.Valida|.") + CRLF
                  + QStringLiteral("É obrigatório informar um estado para a Filial |TImpostosFilial.Valida|.") + CRLF
                  + QStringLiteral("Houve erro na validação da Filial |FDocumento.Filial.Valida|.") + CRLF
                  + QStringLiteral("É obrigatório informar o Tipo da Natureza |TImpostosNatureza.Valida|.") + CRLF
                  + QStringLiteral("Houve erro na validação da Natureza |FDocumento.Natureza.Valida|.") + CRLF);
}

TEST(ImpostosFachada, SegundaExecucaoParteDoQueAPrimeiraEscreveu)
{
    CenarioImpostos c(QStringLiteral("SP"), QStringLiteral("RJ"));
    c.filial->AliquotaPIS = Currency::DoTexto(QStringLiteral("1.65"));
    TImpostosItemDocumento* item = c.AdicionaItem(100, 1, 4);
    c.D(item)->PercentualMVA = 40;
    c.Calcula();
    EXPECT_EQ(item->CFOP, QStringLiteral("640400"));
    // The substitution base is 100 × 1.40 = 140; 18 % of it is 25.20, less the interstate ICMS of
    // 12.00, which leaves 13.20.
    ESPERA_CENT(13.20, c.doc->TotalICMSST);
    // The profile had no PIS rate, so the run copied the branch rate into it. That copy is what
    // the second run will find.
    ESPERA_CENT(1.65, c.F(item)->AliquotaPIS);

    c.filial->AliquotaPIS = Currency(2);
    // Nothing is reset between the runs: the rate kept in the profile wins over the branch's new 2
    // %, and the total kept in the document changes the CFOP.
    c.Calcula();
    EXPECT_EQ(item->CFOP, QStringLiteral("640300")); // the first run's ST total
    ESPERA_CENT(1.65, item->AliquotaPIS);           // the profile kept the first rate
}

TEST(ImpostosFachada, SimulacaoDeCompra)
{
    // Kind 1 expects an MVA of 0 although the destination profile below holds 40 in both cases:
    // the percentage reaches the item only with substitution.
    struct {
        const char* nome;
        TTipoICMS tipo;
        double baseST, valorST, mva;
    } casos[] = {
        {"tributado", 1, 0, 0, 0},
        {"com ST", 4, 1358, 139.44, 40},
    };
    for (const auto& caso : casos) {
        // Built as the purchase-simulation update builds it: one item per supplier, origin
        // state and grade item.
        TImpostos impostos;
        impostos.Configuracoes = new TImpostosConfiguracoes;
        impostos.Configuracoes->SetChaveParceiroVendaAoConsumidor(QStringLiteral("0"));
        // The interstate rate is filled in only for the destination state, and the 12 % expected
        // below comes from there.
        impostos.Configuracoes->ConsideraUFDestino = true;
        auto* doc = new TImpostosDocumento;
        impostos.Documento = doc;
        const double preco = 1000;
        doc->ValorFrete = 20;
        doc->ValorSeguro = 0;
        doc->ValorOutrasDespesas = 0;
        doc->FreteInformadoPorItem = false;
        // A negative amount is a discount: 1000 × -5 / 100 = -50.
        doc->ValorDescontoAcrescimo = preco * -5 / 100;
        doc->BaseIPIPeloPreco = true;
        doc->Filial = new TImpostosFilial;
        doc->Filial->UF = QStringLiteral("PR");
        doc->Filial->RegimeTributario = 1;
        doc->Filial->DestacaIPI = true;
        doc->Filial->SubstitutoTributario = false;
        doc->Parceiro = new TImpostosParceiro;
        doc->Parceiro->InscricaoEstadual = QStringLiteral("110042490114");
        doc->Parceiro->OptanteSimples = false;
        doc->Parceiro->SetChaveParceiro(QStringLiteral("001"));
        doc->Parceiro->TipoPessoa = 1;
        doc->Parceiro->TipoParceiro = 1;
        doc->Parceiro->ConsumidorFinal = false;
        doc->Natureza = new TImpostosNatureza;
        doc->Natureza->Tipo = 9;
        doc->UFOrigem = new TImpostosUF;
        doc->UFOrigem->SetSiglaUF(QStringLiteral("PR"));
        doc->UFOrigem->AliquotaInterna = 19.5;
        doc->UFDestino = new TImpostosUF;
        doc->UFDestino->SetSiglaUF(QStringLiteral("SP"));
        doc->UFDestino->AliquotaInterestadual = 12;
        doc->UFDestino->AliquotaInterna = 18;
        auto* item = new TImpostosItemDocumento;
        auto* ps = new TImpostosProduto;
        ps->ImpostosEstaduaisOrigem = new TImpostosEstaduais;
        ps->ImpostosEstaduaisDestino = new TImpostosEstaduais;
        ps->ImpostosFederais = new TImpostosFederais;
        item->Chave = QStringLiteral("001000123000001000002");
        item->SetPrecoUnitarioSemVariacoes(preco);
        item->SetPrecoVenda(preco);
        item->SetQuantidadeVendida(1);
        ps->ImpostosEstaduaisOrigem->AliquotaICMS = 19.5;
        ps->ImpostosEstaduaisOrigem->TipoICMS = caso.tipo;
        ps->ImpostosEstaduaisOrigem->SubstituicaoTributaria = false;
        ps->ImpostosEstaduaisDestino->AliquotaICMS = 18;
        ps->ImpostosEstaduaisDestino->TipoICMS = caso.tipo;
        ps->ImpostosEstaduaisDestino->SubstituicaoTributaria = false;
        ps->ImpostosEstaduaisDestino->PercentualMVA = 40;
        ps->ImpostosFederais->AliquotaIPI = 10;
        item->ProdutoServico = ps;
        doc->Itens->Add(item);

        impostos.CalculaImpostos();
        const TImpostosItemDocumento* r = doc->ObtemItem(QStringLiteral("001000123000001000002"));
        // ASSERT rather than EXPECT, because the checks below dereference r. It also shows that
        // the results were written into the caller's own item.
        ASSERT_EQ(r, item);
        ESPERA_CENT(0, r->ValorOutrasDespesas) << caso.nome;
        ESPERA_CENT(20, r->ValorFrete) << caso.nome;
        ESPERA_CENT(0, r->ValorSeguro) << caso.nome;
        // The IPI base is the price less the discount, 1000 - 50 = 950, with the freight of 20
        // left out.
        ESPERA_CENT(950, r->BaseIPI) << caso.nome;
        ESPERA_CENT(95, r->ValorIPI) << caso.nome;
        ESPERA_CENT(0, r->ValorIPIFrete) << caso.nome;
        ESPERA_CENT(0, r->PercentualReducaoBaseICMS) << caso.nome;
        // Here the freight counts and the IPI comes off: 950 + 20 - 95 = 875, and 12 % of that is
        // 105.
        ESPERA_CENT(875, r->BaseICMS) << caso.nome;
        ESPERA_CENT(12, r->AliquotaICMS) << caso.nome;
        ESPERA_CENT(105, r->ValorICMS) << caso.nome;
        // With substitution the IPI goes back in: (875 + 95) × 1.40 = 1358, and 1358 × 18 % - 105
        // = 139.44.
        ESPERA_CENT(caso.baseST, r->BaseICMSST) << caso.nome;
        ESPERA_CENT(caso.valorST, r->ValorICMSST) << caso.nome;
        ESPERA_CENT(-50, r->ValorDescontoAcrescimo) << caso.nome;
        ESPERA_CENT(caso.mva, r->PercentualMVA) << caso.nome;
    }
}

TEST(ImpostosFachada, ImportacaoDeNFeDeFornecedor)
{
    // Built as the supplier NF-e import builds it: the invoice's values summed from its
    // items, the zero-rate check waived.
    TImpostos impostos;
    impostos.Configuracoes = new TImpostosConfiguracoes;
    impostos.Configuracoes->ConsideraUFDestino = true;
    auto* doc = new TImpostosDocumento;
    impostos.Documento = doc;
    doc->DispensaValidacaoAliquota = true;
    // The amounts already stand on the items, so the document's figures must not be shared out
    // again.
    doc->RateiaValores = false;
    doc->ValorDescontoAcrescimo = -30;
    doc->ValorOutrasDespesas = 5;
    doc->ValorFrete = 10;
    doc->Filial = new TImpostosFilial;
    doc->Filial->UF = QStringLiteral("MG");
    doc->Filial->RegimeTributario = 1;
    doc->Parceiro = new TImpostosParceiro;
    doc->Parceiro->SetChaveParceiro(QStringLiteral("001"));
    doc->Parceiro->TipoPessoa = 1;
    doc->Parceiro->InscricaoEstadual = QStringLiteral("110042490114");
    doc->Parceiro->ConsumidorFinal = false;
    doc->Natureza = new TImpostosNatureza;
    doc->UFOrigem = new TImpostosUF;
    doc->UFOrigem->SetSiglaUF(QStringLiteral("MG"));
    doc->UFDestino = new TImpostosUF;
    doc->UFDestino->SetSiglaUF(QStringLiteral("SP"));
    doc->UFDestino->AliquotaInterestadual = 12;
    const auto adiciona = [&](const QString& numero, double valor, double quantidade, double unitario, double outras,
                              double frete, double seguro, TTipoICMS tipo, double ipi) {
        auto* item = new TImpostosItemDocumento;
        auto* ps = new TImpostosProduto;
        ps->ImpostosEstaduaisOrigem = new TImpostosEstaduais;
        ps->ImpostosEstaduaisDestino = new TImpostosEstaduais;
        ps->ImpostosFederais = new TImpostosFederais;
        item->Chave = numero;
        // The price is handed over with IPI included: item 1 goes in as 1000 × 1.10 = 1100 and the
        // calculation has to take the tax out again.
        item->SetPrecoVenda(valor * (1 + ipi / 100));
        item->SetQuantidadeVendida(quantidade);
        item->SetPrecoUnitarioSemVariacoes(unitario * (1 + ipi / 100));
        item->ValorOutrasDespesas = outras;
        item->ValorFrete = frete;
        item->ValorSeguro = seguro;
        ps->ImpostosEstaduaisOrigem->TipoICMS = ps->ImpostosEstaduaisDestino->TipoICMS = tipo;
        ps->ImpostosEstaduaisOrigem->SubstituicaoTributaria = false;
        ps->ImpostosEstaduaisOrigem->AliquotaICMS = 18;
        ps->ImpostosEstaduaisDestino->AliquotaICMS = 18;
        ps->ImpostosEstaduaisDestino->PercentualMVA = 40;
        ps->ImpostosFederais->AliquotaIPI = ipi;
        item->ProdutoServico = ps;
        doc->Itens->Add(item);
    };
    adiciona(QStringLiteral("1"), 1000, 10, 100, 5, 8, 2, 1, 10);
    adiciona(QStringLiteral("2"), 500, 5, 100, 0, 2, 0, 4, 0);
    impostos.CalculaImpostos();

    const TImpostosItemDocumento* a = doc->ObtemItem(QStringLiteral("1"));
    // Price and charges are 1100 + 5 + 8 + 2 = 1115, and 1115 / 1.10 = 1013.64. The IPI is the
    // remaining 101.36, and the ICMS base is the same net amount.
    ESPERA_CENT(1013.64, a->BaseIPI);
    ESPERA_CENT(101.36, a->ValorIPI);
    ESPERA_CENT(0, a->PercentualReducaoBaseICMS);
    ESPERA_CENT(12, a->AliquotaICMS);
    ESPERA_CENT(1013.64, a->BaseICMS);
    ESPERA_CENT(121.64, a->ValorICMS);
    ESPERA_CENT(0, a->BaseICMSST);
    const TImpostosItemDocumento* b = doc->ObtemItem(QStringLiteral("2"));
    ESPERA_CENT(0, b->BaseIPI);
    ESPERA_CENT(502, b->BaseICMS);
    ESPERA_CENT(60.24, b->ValorICMS);
    ESPERA_CENT(0, b->PercentualReducaoBaseST);
    ESPERA_CENT(18, b->AliquotaICMSST);
    ESPERA_CENT(40, b->PercentualMVA);
    // 502 × 1.40 = 702.80; 18 % of it is 126.50, less the own ICMS of 60.24, which leaves 66.26.
    ESPERA_CENT(702.80, b->BaseICMSST);
    ESPERA_CENT(66.26, b->ValorICMSST);
    ESPERA_CENT(10, doc->ValorFrete);
    ESPERA_CENT(5, doc->ValorOutrasDespesas);
    // The document's amounts end up as the sums of the items: freight 8 + 2, other expenses 5 + 0.
    // No item carries a discount, so the -30 given above becomes 0.
    ESPERA_CENT(0, doc->ValorDescontoAcrescimo);
    ESPERA_CENT(121.64 + 60.24, doc->TotalICMS);
}
