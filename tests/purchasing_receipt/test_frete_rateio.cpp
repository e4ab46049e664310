// The freight cost apportionment on the real server: by value and by weight, with and
// without ICMS substitution on freight, against values computed by hand; its undo; the
// failures that must end the save (a division by zero, an ambiguous bill key); and the
// checks of a bill before it is saved, message by message.
#include "ZVTesteFrete.h"
#include "ZVUCDFRE.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

namespace {
class RateioFrete : public JanelaFrete {
protected:
    void SetUp() override
    {
        JanelaFrete::SetUp();
        // Bill 001/    990001 of carrier 001/    10, note U/555: net 100.00, ICMS 12.00 at 12%,
        // carrying P1 and P2.
        Sql("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPPAR, TIPNOT, NOTESP, FLGEST, DATCMP,"
            " DATOPE, VLRLIQ, VLRTOT, BASFRE, PERFRE, ICMFRE, CODMOE) VALUES ('001', '    990001', '001', '    10', 'U', NULL,"
            " '      555', 'T', 'N', 'T', 'Q', CURRENT_DATE, CURRENT_DATE, 100, 100, 100, 12, 12, 1)");
        Sql("UPDATE ZV_COM SET FILFRE = '001', SEQFRE = '    990001' WHERE SEQUEN IN ('    881001', '    881002')");
        chave = TChaveFrete::Normaliza("001", "10", "u", "", "000555");
    }
    static double Num(const QString& sql) { return Valor(sql).toDouble(); }
    static double Item(const char* seq, const char* coluna)
    {
        return Num(QStringLiteral("SELECT %1 FROM ZV_ICO WHERE CODFIL = '001' AND SEQUEN = '    %2'").arg(coluna, seq));
    }
    static double Grade(const char* codmat, const char* coluna)
    {
        return Num(QStringLiteral("SELECT MAX(%1) FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '%2'").arg(coluna, codmat));
    }
    static double Saldo(const char* codmat)
    {
        return Num(QStringLiteral("SELECT MIN(FRECMP) FROM ZV_SAL WHERE CODFIL = '001' AND FILMAT = '001' AND CODMAT = '%1'").arg(codmat));
    }
    static void ComST()
    {
        Sql("UPDATE ZV_CFG SET ST_NO_FRETE = 'T';"
            "UPDATE ZV_ICO SET RETSUB = 'T', MVACOM = 40 WHERE SEQUEN = '    881001';"
            "INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM) VALUES ('001', '005001', 'SP', '0', 1)"
            " ON CONFLICT (FILMAT, CODMAT, ESTADO, REGESP) DO UPDATE SET RESICM = 1");
    }
    TChaveFrete chave;
};
} // namespace

TEST_F(RateioFrete, ChaveNormalizada)
{
    EXPECT_EQ(chave.codfor, "    10");
    EXPECT_EQ(chave.codser, "U");
    EXPECT_EQ(chave.numnot, "      555");
    EXPECT_TRUE(chave.subser.isEmpty());
    EXPECT_EQ(TChaveFrete::Normaliza("001", "10", "U", "1", "000123").subser, "  1");
    EXPECT_EQ(TChaveFrete::Normaliza("001", "10", "U", "1", "000123").numnot, "      123");
    EXPECT_FALSE(TChaveFrete::Normaliza("001", "", "U", "", "1").Completa());
}

// Freight 100.00 over P1 (600.00, 10 units of 2 kg) and P2 (400.00, 4 units of 5 kg); the
// freight's ICMS 12.00 at 12%; branch 001 is not of regime 'N' (no PIS and COFINS off).
TEST_F(RateioFrete, CustosPorValorEPorPesoSemST)
{
    struct Caso {
        const char* metodo;
        bool pesoPermitido;
        double cusfre1, cusfre2, frefis1, frefis2, icmgra1, icmgra2;
    } casos[] = {
        // By value: 100 x 600 / 1000 / 10 = 6; net of ICMS 88 x 600 / 1000 / 10 = 5.28;
        // grade ICMS 12 x (600 / 10) / 1000 = 0.72.
        {"V", true, 6.0, 10.0, 5.28, 8.8, 0.72, 1.2},
        // By weight: W = 2 x 10 + 5 x 4 = 40; 100 x 2 / 40 = 5 per unit; 88 x 2 / 40 = 4.4;
        // grade ICMS 12 x 2 / 40 = 0.6.
        {"P", true, 5.0, 12.5, 4.4, 11.0, 0.6, 1.5},
        // Weight asked for but not allowed (a purchase without weights): by value.
        {"P", false, 6.0, 10.0, 5.28, 8.8, 0.72, 1.2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.metodo) + (c.pesoPermitido ? "" : " sem peso"));
        EXPECT_EQ(dm->RateioFretes(chave, c.pesoPermitido, c.metodo), "");
        EXPECT_DOUBLE_EQ(Item("881001", "CUSFRE"), c.cusfre1);
        EXPECT_DOUBLE_EQ(Item("881002", "CUSFRE"), c.cusfre2);
        EXPECT_DOUBLE_EQ(Item("881001", "FREFIS"), c.frefis1);
        EXPECT_DOUBLE_EQ(Item("881002", "FREFIS"), c.frefis2);
        EXPECT_DOUBLE_EQ(Item("881001", "ST_FRE"), 0);
        EXPECT_DOUBLE_EQ(Grade("005001", "CUSFRE"), c.cusfre1);
        EXPECT_DOUBLE_EQ(Grade("005006", "CUSFRE"), c.cusfre2);
        EXPECT_DOUBLE_EQ(Grade("005001", "ICMFRE"), c.icmgra1);
        EXPECT_DOUBLE_EQ(Grade("005006", "ICMFRE"), c.icmgra2);
        EXPECT_DOUBLE_EQ(Grade("005006", "ALIFRE"), 12);
        EXPECT_DOUBLE_EQ(Saldo("005001"), c.cusfre1);
        EXPECT_DOUBLE_EQ(Saldo("005006"), c.cusfre2);
    }
}

// With ICMS substitution on freight, P1's item takes ST (RETSUB 'T', MVA 40%, sale ICMS 18%
// in SP); P2's does not.
TEST_F(RateioFrete, SubstituicaoPorValorEPorPeso)
{
    ComST();
    struct Caso {
        const char* metodo;
        double bstfre, stfre, cusfre, total;
        const char* mensagem;
    } casos[] = {
        // 60 x 1.4 = 84; 84 x 18% = 15.12 less the item's ICMS share 12 x 600 / 1000 = 7.2:
        // 7.92; per unit 6 + 0.792.
        {"V", 84.0, 7.92, 6.792, 7.92, "Total de Substituição calculada nas compras foi de: R$7,92"},
        // By weight the item's share is 10 x 2 / 40 of the freight: 50 x 1.4 = 70; 12.6 less
        // the ICMS of the item's whole weight (12 x 10 x 2 / 40 = 6): 6.6; per unit 5 + 0.66.
        {"P", 70.0, 6.6, 5.66, 6.6, "Total de Substituição calculada nas compras foi de: R$6,6"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.metodo);
        EXPECT_EQ(dm->RateioFretes(chave, true, c.metodo), QString::fromUtf8(c.mensagem));
        EXPECT_DOUBLE_EQ(Item("881001", "BSTFRE"), c.bstfre);
        EXPECT_DOUBLE_EQ(Item("881001", "ST_FRE"), c.stfre);
        EXPECT_DOUBLE_EQ(Item("881001", "CUSFRE"), c.cusfre);
        // An item with ST loses no freight ICMS from its net cost.
        EXPECT_DOUBLE_EQ(Item("881001", "FREFIS"), c.cusfre);
        EXPECT_DOUBLE_EQ(Item("881002", "BSTFRE"), 0);
        EXPECT_DOUBLE_EQ(Num("SELECT ST_FRE FROM ZV_COM WHERE SEQUEN = '    881001'"), c.total);
        EXPECT_DOUBLE_EQ(Num("SELECT BSTFRE FROM ZV_COM WHERE SEQUEN = '    881001'"), c.bstfre);
        EXPECT_DOUBLE_EQ(Grade("005001", "CUSFRE"), c.cusfre);
    }
}

// A bill written with a blank subseries (another program, an import) opens like one without
// it; its apportionment and its undo must find it the same way, not update nothing.
TEST_F(RateioFrete, SubserieEmBrancoEncontradaComoVazia)
{
    Sql("UPDATE ZV_COM SET SUBSER = '   ' WHERE SEQUEN = '    990001'");
    EXPECT_EQ(dm->RateioFretes(chave, true, "V"), "");
    EXPECT_DOUBLE_EQ(Item("881001", "CUSFRE"), 6.0);
    EXPECT_DOUBLE_EQ(Grade("005006", "CUSFRE"), 10.0);
    dm->LimpaRateioFrete(chave);
    EXPECT_DOUBLE_EQ(Item("881001", "CUSFRE"), 0);
    EXPECT_DOUBLE_EQ(Saldo("005006"), 0);
}

// An item whose kind is not filled is goods both when a purchase is attached and when the
// freight is spread.
TEST_F(RateioFrete, ItemSemTipoContaComoProduto)
{
    Sql("UPDATE ZV_ICO SET TIPPRO = NULL WHERE SEQUEN = '    881001'");
    EXPECT_TRUE(dm->TemProdutos("001", "    881001"));
    dm->RateioFretes(chave, true, "V");
    EXPECT_DOUBLE_EQ(Item("881001", "CUSFRE"), 6.0);
    // A service is still left out.
    Sql("UPDATE ZV_ICO SET TIPPRO = '1' WHERE SEQUEN = '    881002'");
    EXPECT_FALSE(dm->TemProdutos("001", "    881002"));
}

// The freight search's view lists the register's bills, one row per key even when an older
// transport bill holds the same key.
TEST_F(RateioFrete, VisaoDeFretesListaOsConhecimentosUmaVezPorChave)
{
    const QString conta = QStringLiteral("SELECT COUNT(*) FROM TV_FRE WHERE CODFIL = '001' AND SEQUEN = '    990001'");
    EXPECT_EQ(Valor(conta).toInt(), 1);
    Sql("INSERT INTO ZV_FRE (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, FLGEST, VLRFRE)"
        " VALUES ('001', '    990001', '001', '    10', '9', '        9', 'A', 1)");
    EXPECT_EQ(Valor(conta).toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TV_COM COM LEFT OUTER JOIN TV_FRE FRE ON COM.SEQFRE = FRE.SEQUEN AND COM.FILFRE = FRE.CODFIL"
                    " WHERE COM.SEQUEN = '    881001'").toInt(),
              1);
}

TEST_F(RateioFrete, PisCofinsDoRegimeNESoSemST)
{
    // Regime 'N': PIS 1.65% and COFINS 7.6% also come off the net cost, unless the product
    // keeps them (SUBFED or ISEPIS 'T').
    Sql("UPDATE TD_FIL SET REGTRI = 'N' WHERE CODFIL = '001';"
        "UPDATE ZV_PRO SET ISEPIS = 'T' WHERE FILMAT = '001' AND CODMAT = '005006'");
    dm->RateioFretes(chave, true, "V");
    // 100 x (1 - 0.12 - 0.0165 - 0.076) = 78.75; x 600 / 1000 / 10.
    EXPECT_DOUBLE_EQ(Item("881001", "FREFIS"), 4.725);
    EXPECT_DOUBLE_EQ(Item("881002", "FREFIS"), 8.8);
}

TEST_F(RateioFrete, DesfazZeraOQueORateioGravou)
{
    ComST();
    dm->RateioFretes(chave, true, "V");
    ASSERT_GT(Item("881001", "CUSFRE"), 0);
    dm->LimpaRateioFrete(chave);
    for (const char* c : {"BSTFRE", "ST_FRE", "CUSFRE", "FREFIS"})
        EXPECT_DOUBLE_EQ(Item("881001", c), 0) << c;
    EXPECT_DOUBLE_EQ(Num("SELECT ST_FRE FROM ZV_COM WHERE SEQUEN = '    881001'"), 0);
    EXPECT_DOUBLE_EQ(Grade("005001", "CUSFRE"), 0);
    EXPECT_DOUBLE_EQ(Grade("005001", "ALIFRE"), 0);
    EXPECT_DOUBLE_EQ(Saldo("005001"), 0);
}

TEST_F(RateioFrete, FalhasDoBancoDesfazemTudo)
{
    struct Caso {
        const char* nome;
        const char* preparo;
    } casos[] = {
        {"quantidade zero", "UPDATE ZV_ICO SET QTDMOV = 0 WHERE SEQUEN = '    881002'"},
        // Another live document of the same carrier and number: ALIFRE cannot choose.
        {"chave repetida",
         "INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, FLGEST, VLRLIQ, PERFRE)"
         " VALUES ('001', '    990002', '001', '    10', 'U', '      555', 'T', 'A', 50, 7)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(c.preparo);
        {
            TTransacaoEscopo t(*Conexao());
            EXPECT_THROW(dm->RateioFretes(chave, true, "V"), Exception);
        }
        EXPECT_FALSE(Conexao()->InTransaction());
        EXPECT_TRUE(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001'").isNull());
        Sql("UPDATE ZV_ICO SET QTDMOV = 4 WHERE SEQUEN = '    881002'; DELETE FROM ZV_COM WHERE SEQUEN = '    990002'");
    }
}

// ---- the checks before a save

namespace {
TDadosVerificacaoFrete DadosValidos()
{
    TDadosVerificacaoFrete d;
    d.temMoeda = true;
    d.datope = "15/12/2026";
    d.vlrtot = d.basfre = d.vlrliq = "100,00";
    d.perfre = d.icmfre = "12,00";
    d.iseicm = d.outicm = "0,00";
    d.valorLiquido = d.baseCalculo = Currency(100);
    d.aliquota = d.valorIcms = Currency(12);
    d.contaCentroCusto = "Mercadorias";
    d.setor = "Compras";
    d.correcao = "0 - SEM CORREÇÃO";
    d.tipoJuros = "% Juros Simples";
    d.tipoMulta = "Valor Fixo ($)";
    d.filcta = "001";
    d.seqcta = "10";
    d.tipcta = "G";
    d.uf = "SP";
    d.cfop = "1353";
    d.tipoFrete = "Por conta de terceiros";
    d.cst = d.sitpis = d.sitcof = d.natureza = "x";
    d.centros = {{"1", Currency(60)}, {"2", Currency(40)}};
    d.unidades = {{"1", Currency(100)}};
    d.compras = {{"001", "   401", "1", "", "     8801", "1/     8801", "P"}};
    return d;
}
} // namespace

TEST(VerificacaoFrete, CadaErroComSuaMensagem)
{
    struct Caso {
        std::function<void(TDadosVerificacaoFrete&)> muda;
        const char* mensagem;
    } casos[] = {
        {[](TDadosVerificacaoFrete& d) { d.temMoeda = false; }, "Informe a moeda."},
        {[](TDadosVerificacaoFrete& d) { d.datope = " "; }, "Informe a data de compra."},
        {[](TDadosVerificacaoFrete& d) { d.vlrtot.clear(); }, "Informe o Valor do Frete."},
        {[](TDadosVerificacaoFrete& d) { d.basfre.clear(); }, "Informe o valor para Base de Cálculo do ICMS para este frete."},
        {[](TDadosVerificacaoFrete& d) { d.perfre.clear(); }, "Informe o valor para Alíquota ICMS para este frete."},
        {[](TDadosVerificacaoFrete& d) { d.icmfre.clear(); }, "Informe o valor para o ICMS para este frete."},
        {[](TDadosVerificacaoFrete& d) { d.iseicm.clear(); }, "Informe o valor de Isento ICMS para este frete."},
        {[](TDadosVerificacaoFrete& d) { d.outicm.clear(); }, "Informe o valor de Outros ICMS para este frete."},
        {[](TDadosVerificacaoFrete& d) { d.contaCentroCusto.clear(); }, "Informe o Centro de Custo"},
        {[](TDadosVerificacaoFrete& d) { d.setor.clear(); }, "Informe o Setor"},
        {[](TDadosVerificacaoFrete& d) { d.correcao.clear(); }, "Informe o Índice de Correção de Juros"},
        {[](TDadosVerificacaoFrete& d) { d.tipoJuros.clear(); }, "Informe o Tipo de Juros"},
        {[](TDadosVerificacaoFrete& d) { d.tipoMulta.clear(); }, "Informe o Tipo de Multa"},
        {[](TDadosVerificacaoFrete& d) { d.seqcta.clear(); }, "É preciso selecionar uma Conta para este Frete ."},
        {[](TDadosVerificacaoFrete& d) { d.uf.clear(); }, "Informe a unidade federativa de entrada"},
        {[](TDadosVerificacaoFrete& d) { d.cfop.clear(); }, "Informe o CFOP de entrada"},
        {[](TDadosVerificacaoFrete& d) { d.tipoFrete.clear(); }, "Informe o Tipo de Frete."},
        {[](TDadosVerificacaoFrete& d) { d.cst.clear(); }, "Informe o Código CST de Frete."},
        {[](TDadosVerificacaoFrete& d) { d.sitpis.clear(); }, "Informe o Código CST de PIS."},
        {[](TDadosVerificacaoFrete& d) { d.sitcof.clear(); }, "Informe o Código CST de COFINS."},
        {[](TDadosVerificacaoFrete& d) { d.natureza.clear(); }, "Informe a Natureza do Frete."},
        {[](TDadosVerificacaoFrete& d) { d.fatura = true; d.temCorrecao = d.temTipoJuros = d.temTipoMulta = true; d.parcelas = 1; d.totalParcelas = Currency(100); },
         "Informe a moeda referente aos juros."},
        {[](TDadosVerificacaoFrete& d) { d.fatura = true; d.temMoedaJuros = d.temTipoJuros = d.temTipoMulta = true; d.parcelas = 1; d.totalParcelas = Currency(100); },
         "Informe o tipo de correção para este frete."},
        {[](TDadosVerificacaoFrete& d) { d.fatura = true; d.temMoedaJuros = d.temCorrecao = d.temTipoMulta = true; d.parcelas = 1; d.totalParcelas = Currency(100); },
         "Informe o tipo de juro para este frete."},
        {[](TDadosVerificacaoFrete& d) { d.fatura = true; d.temMoedaJuros = d.temCorrecao = d.temTipoJuros = true; d.parcelas = 1; d.totalParcelas = Currency(100); },
         "Informe o tipo de multa para este frete."},
        {[](TDadosVerificacaoFrete& d) { d.fatura = d.temMoedaJuros = d.temCorrecao = d.temTipoJuros = d.temTipoMulta = true; d.parcelas = 1; d.totalParcelas = Currency(100); d.natbccGravavel = true; },
         "Informe a Base de Cálculo de Crédito de PIS/Cofins."},
        {[](TDadosVerificacaoFrete& d) { d.fatura = d.temMoedaJuros = d.temCorrecao = d.temTipoJuros = d.temTipoMulta = true; },
         "Informe as condições de pagamento do frete."},
        {[](TDadosVerificacaoFrete& d) { d.fatura = d.temMoedaJuros = d.temCorrecao = d.temTipoJuros = d.temTipoMulta = true; d.parcelas = 2; d.totalParcelas = Currency(100); d.vencimentosEmOrdem = false; },
         "As datas de vencimento no parcelamento do frete não estão em ordem crescente."},
        // The stored number holds two characters.
        {[](TDadosVerificacaoFrete& d) { d.fatura = d.temMoedaJuros = d.temCorrecao = d.temTipoJuros = d.temTipoMulta = true; d.parcelas = 100; d.totalParcelas = Currency(100); },
         "O parcelamento do frete admite no máximo 99 parcelas."},
        {[](TDadosVerificacaoFrete& d) { d.fatura = d.temMoedaJuros = d.temCorrecao = d.temTipoJuros = d.temTipoMulta = true; d.parcelas = 2; d.novo = true; d.totalParcelas = Currency::DoTexto("1099.5"); },
         "O total do parcelamento do frete (1.099,50) é diferente do valor líquido (100,00)."},
        {[](TDadosVerificacaoFrete& d) { d.centros.clear(); }, "Efetue o Rateio por Centros de Custos"},
        {[](TDadosVerificacaoFrete& d) { d.centros = {{"", Currency(60)}, {"2", Currency(40)}}; }, "Existe Centro de Custo não Informado"},
        {[](TDadosVerificacaoFrete& d) { d.centros = {{"2", Currency(60)}, {"00002", Currency(40)}}; }, "Existem Centro de Custos repetidos."},
        // Whole units: 100.60 against 100.00 differs (100.40 would not).
        {[](TDadosVerificacaoFrete& d) { d.centros = {{"1", Currency::DoTexto("100.6")}}; }, "O Valor Líquido (100,00) não confere com o Total de Centro de Custo(100,6)"},
        {[](TDadosVerificacaoFrete& d) { d.unidades.clear(); }, "Efetue o Rateio por Unidade de Negócio"},
        {[](TDadosVerificacaoFrete& d) { d.unidades = {{" ", Currency(100)}}; }, "Existe Centro de Negócio"},
        {[](TDadosVerificacaoFrete& d) { d.unidades = {{"1", Currency(50)}, {"1", Currency(50)}}; }, "Existem Centro de Negócio Repetido."},
        {[](TDadosVerificacaoFrete& d) { d.unidades = {{"1", Currency(98)}}; }, "O Valor Líquido (100,00) não confere com o Total de Negócio(98)"},
        {[](TDadosVerificacaoFrete& d) { d.compras.clear(); }, "Deve haver pelo menos uma nota de compra."},
        {[](TDadosVerificacaoFrete& d) { d.compras << d.compras[0] << d.compras[0]; }, "Há compras repetidas."},
    };
    EXPECT_TRUE(VerificaFrete(DadosValidos()).erros.isEmpty());
    for (const Caso& c : casos) {
        TDadosVerificacaoFrete d = DadosValidos();
        c.muda(d);
        const TVerificacaoFrete v = VerificaFrete(d);
        EXPECT_EQ(v.erros, QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_TRUE(v.incoerencias.isEmpty());
    }
    // 100.40 rounds to the same whole unit as the net value.
    TDadosVerificacaoFrete d = DadosValidos();
    d.centros = {{"1", Currency::DoTexto("100.4")}};
    EXPECT_TRUE(VerificaFrete(d).erros.isEmpty());
}

TEST(VerificacaoFrete, IncoerenciasEAvisosCompostos)
{
    TDadosVerificacaoFrete d = DadosValidos();
    d.baseCalculo = Currency(90);
    d.valorIcms = Currency(11);
    TVerificacaoFrete v = VerificaFrete(d);
    EXPECT_EQ(v.incoerencias, QStringList({"Valor Líquido não confere com Base de Cálculo + Isento ICMS + Outros ICMS.",
                                           "Valor do ICMS não confere com Base de Cálculo x Alíquota ICMS."}));
    EXPECT_EQ(TextoIncoerenciasFrete(v), "O sistema detectou as seguintes incoerências:\n\rConfirma a gravação mesmo assim?\n\r"
                                         "\n\rValor Líquido não confere com Base de Cálculo + Isento ICMS + Outros ICMS."
                                         "\n\rValor do ICMS não confere com Base de Cálculo x Alíquota ICMS.");
    // Without a net value shown neither is checked.
    d.vlrliq.clear();
    EXPECT_TRUE(VerificaFrete(d).incoerencias.isEmpty());

    d = DadosValidos();
    d.baseCalculo = Currency(90);
    d.valorIcms = Currency::DoTexto("10.8");
    d.setor.clear();
    d.temMoeda = false;
    v = VerificaFrete(d);
    EXPECT_EQ(TextoErrosFrete(v), "Informe a moeda.\n\rInforme o Setor\n\r\n\rTambém verifique: \n\r"
                                  "Valor Líquido não confere com Base de Cálculo + Isento ICMS + Outros ICMS.");

    // By weight, purchases without weights are listed and the apportionment goes by value.
    d = DadosValidos();
    d.rateioPorPeso = true;
    d.compras = {{"001", "   401", "1", "", "     8801", "1/     8801", "V"}, {"001", "   401", "1", "", "     8802", "1/     8802", "P"}};
    v = VerificaFrete(d);
    EXPECT_FALSE(v.pesoPermitido);
    EXPECT_EQ(TextoSemPesoFrete(v.semPeso), "A(s) seguinte(s) compra(s) possuem produto(s) que não possuem peso cadastrado:\r\n"
                                            "Compra: 1/     8801\r\nO frete será rateado pelo valor dos produtos.");
}
