/*
 * Pins down the objects of the tax calculation one at a time: the message collector, constructor
 * defaults, setters that refuse bad values, validation, item and document totals, and the
 * commission. Setters and Valida report faults to the TImpostosValidacao collector, which outlives
 * a test, so the tests that compare its whole text call Inicializa first. The document tests use a
 * bare TImpostosDocumento or a CenarioImpostos and read the totals back from the document's
 * fields.
 */
#include "ZVTesteImpostos.h"

#include <gtest/gtest.h>

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

TEST(ImpostosColetor, UmPorProcessoSemDebugComPrefixoELinhaDeExcedentes)
{
    // The second Inicializa further down empties the collector, yet the pointer obtained here
    // stays usable afterwards.
    TImpostosValidacao::Inicializa();
    TImpostosValidacao* v = TImpostosValidacao::Instancia();
    EXPECT_EQ(v, TImpostosValidacao::Instancia());
    EXPECT_FALSE(v->TemMensagens());
    // With 3 as the first argument the message is dropped, so TemMensagens stays false; the
    // messages added with 0 are kept.
    v->AdicionaMensagem(3, QString(), QStringLiteral("depuração"));
    EXPECT_FALSE(v->TemMensagens());
    v->AdicionaMensagem(0, TImpostosValidacao::IdentificaItem(3), QStringLiteral("a"));
    v->AdicionaMensagem(0, QString(), QStringLiteral("b"));
    EXPECT_EQ(TImpostosValidacao::IdentificaItem(3), QStringLiteral("[ITEM: 3]"));
    // A prefix is joined to its text by one space, an empty prefix adds nothing, and the last
    // message ends in CRLF like the others.
    EXPECT_EQ(v->MontaTexto(999), QStringLiteral("[ITEM: 3] a") + CRLF + QStringLiteral("b") + CRLF);

    TImpostosValidacao::Inicializa();
    EXPECT_FALSE(v->TemMensagens());
    // 1100 messages against a limit of 999 give 999 message lines and one that counts the rest,
    // 1100 - 999 = 101.
    for (int i = 1; i <= 1100; ++i)
        v->AdicionaMensagem(0, QString(), QStringLiteral("m%1").arg(i));
    // The text ends in CRLF, so a plain split would yield an empty last element; skipping it gives
    // 999 + 1 = 1000 lines, with m999 at index 998.
    const QStringList linhas = v->MontaTexto(999).split(CRLF, Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 1000);
    EXPECT_EQ(linhas.at(998), QStringLiteral("m999"));
    EXPECT_EQ(linhas.last(), QStringLiteral("Mais (101) mensagens..."));
    // The collector is shared by the process, so without this the 1100 messages would still be
    // there for whatever runs next.
    v->Limpa();
}

// A changed default changes the result for callers that leave the field alone. Many flags start
// true, so an untouched object has those rules switched on.
TEST(ImpostosObjetos, DefaultsDosConstrutores)
{
    TImpostosEstaduais e;
    EXPECT_TRUE(e.SubstituicaoTributaria);
    EXPECT_EQ(e.TipoICMS, 1);
    EXPECT_EQ(e.ModalidadeReducao, 2);
    EXPECT_EQ(e.AbrangenciaReducaoST, 3);
    EXPECT_EQ(e.AliquotaICMS, 0);
    TImpostosFederais f;
    EXPECT_TRUE(f.RetemImpostosServico);
    EXPECT_FALSE(f.SemPISCOFINS);
    TImpostosFilial filial;
    EXPECT_TRUE(filial.AplicaReducaoBase);
    EXPECT_TRUE(filial.DestacaIPI);
    EXPECT_TRUE(filial.ConcedeCreditoSimples);
    EXPECT_EQ(filial.RegimeTributario, 0);
    TImpostosParceiro p;
    EXPECT_TRUE(p.ConsumidorFinal);
    EXPECT_EQ(p.CodigoPais, 1058);
    EXPECT_EQ(p.CategoriaParceiro, 4);
    TImpostosNatureza n;
    EXPECT_TRUE(n.TributaICMS);
    EXPECT_EQ(n.Tipo, 9);
    TImpostosConfiguracoes c;
    EXPECT_TRUE(c.ConsideraUFDestino);
    EXPECT_EQ(c.PercentualBaseIPITransferencia, 90.0);
    EXPECT_EQ(c.PercentualBaseIPITransferenciaTipo1, 90.0);
    EXPECT_TRUE(c.ImprimeBaseSTRetido);
    EXPECT_FALSE(c.ValidaCEST);
    TImpostosItemDocumento i;
    EXPECT_EQ(i.TipoICMS, 1);
    // The constructor creates the commission object, as the document's does its item list, so
    // callers can fill them without allocating.
    EXPECT_NE(i.Comissao, nullptr);
    EXPECT_EQ(i.ModalidadeST, 0);
    TImpostosDocumento d;
    EXPECT_TRUE(d.RateiaValores);
    EXPECT_TRUE(d.CalculaIPI);
    EXPECT_TRUE(d.UFDestinoAceitaIsento);
    EXPECT_NE(d.Itens, nullptr);
}

// A refusal keeps the old value and leaves one message. A good value goes in first, because on a
// fresh object a refusal could not be told apart from a reset to the default.
TEST(ImpostosObjetos, SettersRecusamEMantemOValorAnterior)
{
    TImpostosValidacao::Inicializa();
    TImpostosUF uf;
    uf.SetSiglaUF(QStringLiteral("PR"));
    // Blanks alone count as missing, just like an empty string.
    uf.SetSiglaUF(QStringLiteral("  "));
    EXPECT_EQ(uf.SiglaUF(), QStringLiteral("PR"));
    TImpostosParceiro p;
    p.SetChaveParceiro(QStringLiteral("00112"));
    p.SetChaveParceiro(QString());
    EXPECT_EQ(p.ChaveParceiro(), QStringLiteral("00112"));
    TImpostosConfiguracoes c;
    // The text "0" is an accepted key, so the setter must test for blank text and not for a
    // numeric zero.
    c.SetChaveParceiroVendaAoConsumidor(QStringLiteral("0"));
    c.SetChaveParceiroVendaAoConsumidor(QStringLiteral(" "));
    EXPECT_EQ(c.ChaveParceiroVendaAoConsumidor(), QStringLiteral("0"));
    TImpostosItemDocumento i;
    i.SetPrecoUnitarioSemVariacoes(9);
    i.SetPrecoVenda(100);
    i.SetQuantidadeVendida(10);
    // Zero and negative amounts both count as missing: zero is tried on the unit price and the
    // quantity, -1 on the sale price.
    i.SetPrecoUnitarioSemVariacoes(0);
    i.SetPrecoVenda(-1);
    i.SetQuantidadeVendida(0);
    EXPECT_EQ(i.PrecoUnitarioSemVariacoes(), 9);
    EXPECT_EQ(i.PrecoVenda(), 100);
    EXPECT_EQ(i.QuantidadeVendida(), 10);
    // One line per refused call, in call order, and nothing for the accepted ones. The comparison
    // is exact, so a change of wording in a setter breaks it.
    EXPECT_EQ(CenarioImpostos::Mensagens(),
              QStringLiteral("É obrigatório informar uma sigla para o Estado |TImpostosUF.SetSiglaUF|.") + CRLF
                  + QStringLiteral("É obrigatório informar a chave do Parceiro |TImpostosParceiro.SetChaveParceiro|.") + CRLF
                  + QStringLiteral("É obrigatório informar a Chave de Venda ao Consumidor "
                                   "|TImpostosConfiguracoes.SetChaveParceiroVendaAoConsumidor|.")
                  + CRLF
                  + QStringLiteral("É obrigatório informar o Preço Unitário sem Variações. "
                                   "|TImpostosItemDocumento.SetPrecoUnitarioSemVariacoes|.")
                  + CRLF + QStringLiteral("É obrigatório informar o Preço de Venda. |TImpostosItemDocumento.SetPrecoVenda|.")
                  + CRLF
                  + QStringLiteral("É obrigatório informar a Quantidade Vendida. |TImpostosItemDocumento.SetQuantidadeVendida|.")
                  + CRLF);
}

// Six calls fail for one reason each, so the final text has six lines in call order; the two that
// succeed add nothing.
TEST(ImpostosObjetos, ValidaDasPartes)
{
    TImpostosValidacao::Inicializa();
    TImpostosNatureza n;
    n.Tipo = 15;
    EXPECT_FALSE(n.Valida());
    // Zero is a legal type, so the check cannot read it as "not filled in".
    n.Tipo = 0;
    EXPECT_TRUE(n.Valida());
    TImpostosFilial f;
    EXPECT_FALSE(f.Valida());
    f.UF = QStringLiteral("SP");
    EXPECT_TRUE(f.Valida());
    TImpostosParceiro p;
    EXPECT_FALSE(p.Valida());
    TImpostosUF uf;
    EXPECT_FALSE(uf.Valida());
    // One profile is present and the other absent, so the message shows that the two are checked
    // separately.
    TImpostosProduto semFederais;
    semFederais.ImpostosEstaduaisOrigem = new TImpostosEstaduais;
    EXPECT_FALSE(semFederais.Valida());
    TImpostosProduto semEstaduais;
    semEstaduais.ImpostosFederais = new TImpostosFederais;
    EXPECT_FALSE(semEstaduais.Valida());
    EXPECT_EQ(CenarioImpostos::Mensagens(),
              QStringLiteral("É obrigatório informar o Tipo da Natureza |TImpostosNatureza.Valida|.") + CRLF
                  + QStringLiteral("É obrigatório informar um estado para a Filial |TImpostosFilial.Valida|.") + CRLF
                  + QStringLiteral("É obrigatório informar a chave do Parceiro |TImpostosParceiro.Valida|.") + CRLF
                  + QStringLiteral("É obrigatório informar uma sigla para o Estado |TImpostosUF.Valida|.") + CRLF
                  + QStringLiteral("É obrigatório informar os Impostos Federais |TImpostosProdutoServico.Valida|.") + CRLF
                  + QStringLiteral("É obrigatório informar os Impostos Estaduais |TImpostosProdutoServico.Valida|.") + CRLF);
    EXPECT_TRUE(n.EhSaida() == false);
    // Without a CFOP, types 1, 3 and 10 are outgoing and 0, 2, 13 and 14 are not. The rows for
    // types 5, 11, 12 and 15 carry a CFOP and agree with its first digit: 510200 and 590100 are
    // outgoing, 120200 and 210200 are not.
    struct {
        int tipo;
        const char* cfop;
        bool saida;
    } casos[] = {{1, "", true},         {3, "", true},         {10, "", true},      {0, "", false},
                 {2, "", false},        {13, "", false},       {14, "", false},     {5, "510200", true},
                 {11, "120200", false}, {12, "210200", false}, {15, "590100", true}};
    for (const auto& c : casos) {
        n.Tipo = quint8(c.tipo);
        n.CFOPInterno = QString::fromLatin1(c.cfop);
        EXPECT_EQ(n.EhSaida(), c.saida) << c.tipo << " " << c.cfop;
    }
}

// Valida does not stop at the first fault. It reports branch, partner, origin state, destination
// branch and then the items, so one call yields the whole list.
TEST(ImpostosDocumento, ValidaListaCadaFaltaEDaOrigemComoDestino)
{
    TImpostosValidacao::Inicializa();
    TImpostosDocumento d;
    d.Natureza = new TImpostosNatureza;
    // Type 8 is a transfer, which is what makes the destination branch mandatory.
    d.Natureza->Tipo = 8;
    // The first item has no product, which the document reports with a prefix that counts from 1.
    // The second has a product without state taxes, which the product's own Valida reports without
    // a prefix.
    auto* semPerfil = new TImpostosItemDocumento;
    d.Itens->Add(semPerfil);
    auto* item = new TImpostosItemDocumento;
    item->ProdutoServico = new TImpostosProduto;
    item->ProdutoServico->ImpostosFederais = new TImpostosFederais;
    d.Itens->Add(item);
    EXPECT_FALSE(d.Valida());
    EXPECT_EQ(CenarioImpostos::Mensagens(),
              QStringLiteral("É obrigatório informar a Filial do Documento |TImpostosDocumento.Valida|.") + CRLF
                  + QStringLiteral("É obrigatório informar o Parceiro do Documento |TImpostosDocumento.Valida|.") + CRLF
                  + QStringLiteral("É obrigatório informar o Estado de Origem do Documento |TImpostosDocumento.Valida|.") + CRLF
                  + QStringLiteral("É obrigatório informar a Filial de Destino do Documento para Saída via Transferência "
                                   "|TImpostosDocumento.Valida|.")
                  + CRLF
                  + QStringLiteral("[ITEM: 1] É obrigatório informar o Produto ou Serviço do Item |TImpostosDocumento.Valida|.")
                  + CRLF + QStringLiteral("É obrigatório informar os Impostos Estaduais |TImpostosProdutoServico.Valida|.")
                  + CRLF);

    // Only the branch is missing, the items validate: still refused.
    TImpostosValidacao::Inicializa();
    CenarioImpostos c;
    c.AdicionaItem(10);
    // The document lets go of the branch before it is deleted, so neither Valida nor the
    // document's destruction can reach freed memory.
    c.doc->Filial = nullptr;
    delete c.filial;
    EXPECT_FALSE(c.doc->Valida());

    // Without a destination state the origin state is the destination, freed once.
    auto* doc = new TImpostosDocumento;
    doc->UFOrigem = new TImpostosUF;
    // Valida also changes the document, since it fills in UFDestino. Its result is ignored: with
    // no branch this document is refused anyway.
    doc->Valida();
    EXPECT_EQ(doc->UFDestino, doc->UFOrigem);
    delete doc;
}

TEST(ImpostosDocumento, ValoresDoItemTotaisESomas)
{
    CenarioImpostos c;
    // The price of 100 is the value of the whole line, so the quantity of 10 does not multiply it
    // in the totals below.
    TImpostosItemDocumento* a = c.AdicionaItem(100, 10, 1, QStringLiteral("K"));
    a->SetPrecoUnitarioSemVariacoes(9);
    // Derived as long as no value was set: 100 - 10 * 9 = 10. The explicit 4 then takes its place.
    EXPECT_EQ(a->ValorVariacoes(), 10);
    a->SetValorVariacoes(4);
    EXPECT_EQ(a->ValorVariacoes(), 4);
    a->ValorDescontoAcrescimo = -5;
    a->ValorFrete = 2;
    a->ValorSeguro = 1;
    a->ValorOutrasDespesas = 3;
    a->ValorIPI = 7;
    // 100 - 5 + 2 + 1 + 3 = 101, with the IPI left out. The base below does the opposite: it takes
    // off variations, discount and IPI, and ignores freight, insurance and expenses.
    EXPECT_EQ(a->ValorTotal(), 101);
    EXPECT_EQ(a->ValorBaseSemVariacoes(), 100 - 4 - 5 - 7);

    TImpostosItemDocumento* b = c.AdicionaItem(50, 1, 1, QStringLiteral("K"));
    b->ItemPromocao = true;
    TImpostosItemDocumento* s = c.AdicionaServico(30);
    // Two items share the key and the later one is returned. The match is case-sensitive, and a
    // miss gives null.
    EXPECT_EQ(c.doc->ObtemItem(QStringLiteral("K")), b);
    EXPECT_EQ(c.doc->ObtemItem(QStringLiteral("k")), nullptr);

    // Goods are 100 + 50 and services 30. The promotional 50 is also part of the goods, so the
    // partial figures overlap.
    c.doc->TotalizaItens();
    EXPECT_EQ(c.doc->ValorTotalItens, 180);
    EXPECT_EQ(c.doc->ValorTotalProdutos, 150);
    EXPECT_EQ(c.doc->ValorTotalServicos, 30);
    EXPECT_EQ(c.doc->ValorItensPromocao, 50);
    EXPECT_EQ(c.doc->SomaPrecoVendaServicos(), 30);

    a->ValorICMS = 18;
    b->ValorICMS = -3; // a negative figure adds nothing
    a->BaseICMSST = 10;
    b->ValorFCP = 1;
    s->ValorISS = 1.5;
    s->ValorICMS = 99; // a service's ICMS is not a goods total
    s->ValorRetencao2 = 0.45;
    // This stale total must vanish: CalculaTotais replaces the figure instead of adding to it.
    c.doc->TotalICMS = 1000;
    c.doc->CalculaTotais();
    EXPECT_EQ(c.doc->TotalICMS, 18);
    EXPECT_EQ(c.doc->TotalBaseICMSST, 10);
    EXPECT_EQ(c.doc->TotalFCP, 1);
    EXPECT_EQ(c.doc->TotalISS, 1.5);
    EXPECT_EQ(c.doc->TotalRetencao2, 0.45);

    a->PesoRateio = Currency::DoTexto(QStringLiteral("1.2345"));
    b->PesoRateio = Currency::DoTexto(QStringLiteral("2.0001"));
    // The weights keep four decimals; rounding them to cents first would give 3.23.
    EXPECT_EQ(c.doc->SomaPesoRateio(), Currency::DoTexto(QStringLiteral("3.2346")));
    a->ValorAcessorioRateado = Currency::DoTexto(QStringLiteral("0.10"));
    s->ValorAcessorioRateado = Currency::DoTexto(QStringLiteral("0.25"));
    // The sum takes in the service item, 0.10 + 0.25, and is stored in the document instead of
    // being returned.
    c.doc->SomaValorAcessorio();
    EXPECT_DOUBLE_EQ(c.doc->ValorAcessorio, 0.35);
}

TEST(ImpostosComissao, ComposicoesEBases)
{
    // The result is a percentage of a base. On the item's 200, composition 6 takes 1 + 2 + 3 = 6
    // %, 3 takes 1 + 3, 4 takes 1 + 2, 5 takes 2 + 3, while 0, 1 and 2 take a single percentage
    // and 7 none. TipoBase 2 moves to the total of 400; 7 and 8 give 1 % of 300, which matches the
    // 400 less the deduction of 100.
    struct {
        int composicao, tipoBase;
        double alternativa, deducao, esperado;
    } casos[] = {
        // base 1, base 2, variable percent 3; item value 200, total 400
        {6, 1, 0, 0, 12.00},  {0, 1, 0, 0, 2.00},   {1, 1, 0, 0, 6.00},  {2, 1, 0, 0, 4.00},
        {3, 1, 0, 0, 8.00},   {4, 1, 0, 0, 6.00},   {5, 1, 0, 0, 10.00}, {7, 1, 0, 0, 0.00},
        {0, 2, 0, 0, 4.00},   {0, 7, 0, 100, 3.00}, {0, 8, 0, 100, 3.00},
        // alternative 5 % on 100 of the 400, normal 3 % on 300: (5 + 9) * 100 / 400 = 3.5 %
        {1, 2, 5, 0, 14.00},
    };
    for (const auto& c : casos) {
        TComissao k;
        k.PercentualBase1 = 1;
        k.PercentualBase2 = 2;
        k.PercentualComissao = 3;
        k.PercentualComissaoAlternativa = c.alternativa;
        k.Composicao = quint8(c.composicao);
        k.TipoBase = quint8(c.tipoBase);
        EXPECT_DOUBLE_EQ(k.CalculaComissao(c.deducao, 400, 200, 300, 100), c.esperado) << c.composicao << "/" << c.tipoBase;
    }
    TComissao k;
    k.PercentualAdicional = Currency::DoTexto(QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(k.CalculaComissaoAdicional(200), 3.0);
}
