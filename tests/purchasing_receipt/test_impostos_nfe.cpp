// The tax groups of an item: each ICMS group of the layout with its kind, its CST and the
// fields it fills (every other ICMS field stays 0), the Simples Nacional derivation of the
// own ICMS, the limit of the rates, and the PIS, COFINS, IPI and ISSQN forms.
#include "ZVDIMNFE.h"
#include "ZVTestDb.h"
#include "ZVTesteNFe.h"
#include "ZVUSessao.h"
#include "ZVUXMLDocumento.h"
#include "ZVUXMLNFe.h"
#include "ZVUXMLNFeLeitura.h"

#include <QMap>
#include <memory>

namespace {

using Campo = Currency TXMLItemNFe::*;

const QMap<QString, Campo>& CamposICMS()
{
    static const QMap<QString, Campo> m = {
        {"AliquotaICMS", &TXMLItemNFe::AliquotaICMS},
        {"ReducaoBaseICMS", &TXMLItemNFe::ReducaoBaseICMS},
        {"BaseICMS", &TXMLItemNFe::BaseICMS},
        {"ValorICMS", &TXMLItemNFe::ValorICMS},
        {"MargemValorAgregadoST", &TXMLItemNFe::MargemValorAgregadoST},
        {"ReducaoBaseICMSST", &TXMLItemNFe::ReducaoBaseICMSST},
        {"BaseICMSST", &TXMLItemNFe::BaseICMSST},
        {"AliquotaICMSST", &TXMLItemNFe::AliquotaICMSST},
        {"ValorICMSST", &TXMLItemNFe::ValorICMSST},
        {"BaseICMSSTRetido", &TXMLItemNFe::BaseICMSSTRetido},
        {"ValorICMSSTRetido", &TXMLItemNFe::ValorICMSSTRetido},
        {"ValorICMSOperacao", &TXMLItemNFe::ValorICMSOperacao},
        {"PercentualDiferimento", &TXMLItemNFe::PercentualDiferimento},
        {"ValorICMSDiferido", &TXMLItemNFe::ValorICMSDiferido},
        {"AliquotaCreditoSN", &TXMLItemNFe::AliquotaCreditoSN},
        {"ValorCreditoSN", &TXMLItemNFe::ValorCreditoSN},
        {"BaseFCP", &TXMLItemNFe::BaseFCP},
        {"AliquotaFCP", &TXMLItemNFe::AliquotaFCP},
        {"ValorFCP", &TXMLItemNFe::ValorFCP},
        {"BaseFCPST", &TXMLItemNFe::BaseFCPST},
        {"AliquotaFCPST", &TXMLItemNFe::AliquotaFCPST},
        {"ValorFCPST", &TXMLItemNFe::ValorFCPST},
        {"BaseFCPSTRetido", &TXMLItemNFe::BaseFCPSTRetido},
        {"AliquotaFCPSTRetido", &TXMLItemNFe::AliquotaFCPSTRetido},
        {"ValorFCPSTRetido", &TXMLItemNFe::ValorFCPSTRetido},
    };
    return m;
}

class ImpostosNFe : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        FilialAtual = QStringLiteral("003");
        TdmImpNFE dm(Conexao());
        s_nfe = std::make_unique<TXMLNFe>();
        s_nfe->TipoImportacao = 1;
        TLeituraXMLNFe(dm).Le(*s_nfe, ArquivoTeste("impostos.xml"));
    }
    static void TearDownTestSuite()
    {
        s_nfe.reset();
        ZVDatabaseTest::TearDownTestSuite();
    }
    static const TXMLItemNFe& Item(int nItem) { return *s_nfe->Itens.Item(nItem - 1); }
    static std::unique_ptr<TXMLNFe> s_nfe;
};
std::unique_ptr<TXMLNFe> ImpostosNFe::s_nfe;

} // namespace

TEST_F(ImpostosNFe, GruposICMS)
{
    struct Caso {
        int item;
        const char* tipo;
        const char* cst;
        QMap<QString, const char*> valores; // every other ICMS field is 0
        const char* modalidadeST = "";
    };
    const Caso casos[] = {
        {1, "0", "200", {{"AliquotaICMS", "18"}, {"BaseICMS", "100"}, {"ValorICMS", "18"}, {"AliquotaFCP", "2"},
                         {"ValorFCP", "2"}}},
        {2, "0", "0101", {{"AliquotaCreditoSN", "2.56"}, {"ValorCreditoSN", "1.28"}}},
        {3, "0", "0102", {}},
        {4, "3", "010",
         {{"AliquotaICMS", "12"}, {"BaseICMS", "200"}, {"ValorICMS", "24"}, {"BaseICMSST", "252"},
          {"AliquotaICMSST", "18"}, {"ValorICMSST", "21.36"}, {"ReducaoBaseICMSST", "10"},
          {"MargemValorAgregadoST", "40"}, {"BaseFCP", "200"}, {"AliquotaFCP", "1"}, {"ValorFCP", "2"},
          {"BaseFCPST", "252"}, {"AliquotaFCPST", "2"}, {"ValorFCPST", "5.04"}},
         "4"},
        // Simples Nacional with ST: the own ICMS derived from the ST values.
        {5, "3", "0202",
         {{"BaseICMSST", "118"}, {"AliquotaICMSST", "18"}, {"ValorICMSST", "3.24"}, {"MargemValorAgregadoST", "18"},
          {"ValorICMS", "18"}, {"BaseICMS", "100"}, {"AliquotaICMS", "18"}, {"BaseFCPST", "118"},
          {"AliquotaFCPST", "2"}, {"ValorFCPST", "2.36"}},
         "4"},
        // ST larger than the base times its rate: CSOSN 201 zeroes the negative own ICMS,
        {6, "3", "0201",
         {{"BaseICMSST", "100"}, {"AliquotaICMSST", "10"}, {"ValorICMSST", "15"}, {"BaseICMS", "100"},
          {"AliquotaCreditoSN", "3"}, {"ValorCreditoSN", "3"}},
         "4"},
        // CSOSN 202 keeps it.
        {7, "3", "0202",
         {{"BaseICMSST", "100"}, {"AliquotaICMSST", "10"}, {"ValorICMSST", "15"}, {"BaseICMS", "100"},
          {"ValorICMS", "-5"}},
         "4"},
        // 35.00 / 200.01 is 0.17499...: the rate is 17, not 18 (no rounding of the ratio to
        // four decimals first).
        {8, "3", "0201",
         {{"BaseICMSST", "200.01"}, {"AliquotaICMSST", "20"}, {"ValorICMSST", "5.002"}, {"BaseICMS", "200.01"},
          {"ValorICMS", "35"}, {"AliquotaICMS", "17"}, {"AliquotaCreditoSN", "1.25"}, {"ValorCreditoSN", "2.5"}},
         "4"},
        // A reduction of 100 % becomes 0.
        {9, "0", "020",
         {{"AliquotaICMS", "18"}, {"BaseICMS", "50"}, {"ValorICMS", "9"}, {"BaseFCP", "50"}, {"AliquotaFCP", "2"},
          {"ValorFCP", "1"}}},
        {10, "3", "030",
         {{"BaseICMSST", "150"}, {"AliquotaICMSST", "18"}, {"ValorICMSST", "27"}, {"MargemValorAgregadoST", "50"},
          {"ReducaoBaseICMS", "20"}, {"BaseFCPST", "150"}, {"AliquotaFCPST", "2"}, {"ValorFCPST", "3"}},
         "4"},
        {11, "1", "050", {{"ValorICMS", "7"}}},
        {12, "0", "051",
         {{"AliquotaICMS", "18"}, {"BaseICMS", "100"}, {"ValorICMS", "6"}, {"ValorICMSOperacao", "18"},
          {"PercentualDiferimento", "66.6667"}, {"ValorICMSDiferido", "12"}, {"BaseFCP", "100"},
          {"AliquotaFCP", "2"}, {"ValorFCP", "2"}}},
        {13, "3", "060",
         {{"BaseICMSST", "90"}, {"ValorICMSST", "16.2"}, {"BaseFCPSTRetido", "90"}, {"AliquotaFCPSTRetido", "2"},
          {"ValorFCPSTRetido", "1.8"}}},
        {14, "1", "5500",
         {{"BaseICMSSTRetido", "80"}, {"ValorICMSSTRetido", "14.4"}, {"BaseFCPSTRetido", "80"},
          {"AliquotaFCPSTRetido", "2"}, {"ValorFCPSTRetido", "1.6"}}},
        // The ST reduction of 100 % becomes 0.
        {15, "3", "370",
         {{"AliquotaICMS", "12"}, {"BaseICMS", "90"}, {"ValorICMS", "10.8"}, {"ReducaoBaseICMS", "10"},
          {"BaseICMSST", "117"}, {"AliquotaICMSST", "18"}, {"ValorICMSST", "10.26"}, {"MargemValorAgregadoST", "30"},
          {"BaseFCP", "90"}, {"AliquotaFCP", "1"}, {"ValorFCP", "0.9"}, {"BaseFCPST", "117"}, {"AliquotaFCPST", "2"},
          {"ValorFCPST", "2.34"}},
         "4"},
        {16, "3", "090",
         {{"AliquotaICMS", "17"}, {"BaseICMS", "40"}, {"ValorICMS", "6.8"}, {"ReducaoBaseICMS", "5"},
          {"BaseICMSST", "54"}, {"AliquotaICMSST", "17"}, {"ValorICMSST", "2.38"}, {"MargemValorAgregadoST", "35"},
          {"ReducaoBaseICMSST", "5"}},
         "4"},
        {17, "3", "0900",
         {{"AliquotaICMS", "12"}, {"BaseICMS", "60"}, {"ValorICMS", "7.2"}, {"BaseICMSST", "72"},
          {"AliquotaICMSST", "18"}, {"ValorICMSST", "5.76"}, {"MargemValorAgregadoST", "20"},
          {"AliquotaCreditoSN", "1.5"}, {"ValorCreditoSN", "0.9"}, {"BaseFCPST", "72"}, {"AliquotaFCPST", "1"},
          {"ValorFCPST", "0.72"}},
         "4"},
        {18, "1", "041",
         {{"BaseICMSSTRetido", "60"}, {"ValorICMSSTRetido", "10.8"}, {"BaseFCPSTRetido", "60"}, {"AliquotaFCPSTRetido", "2"},
          {"ValorFCPSTRetido", "1.2"}}},
        // A group the reading does not know leaves the kind, the CST and the fields empty.
        {19, "", "", {}},
        // Two groups in one item: the later one overwrites what it reads.
        {20, "3", "110",
         {{"AliquotaICMS", "12"}, {"BaseICMS", "30"}, {"ValorICMS", "3.6"}, {"BaseICMSST", "40"},
          {"AliquotaICMSST", "18"}, {"ValorICMSST", "3.6"}},
         "5"},
    };
    ASSERT_EQ(s_nfe->Itens.Count(), 20);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        const TXMLItemNFe& item = Item(c.item);
        EXPECT_EQ(item.NumeroItem, c.item);
        EXPECT_EQ(item.TipoICMS, c.tipo);
        EXPECT_EQ(item.CST, c.cst);
        EXPECT_EQ(item.ModalidadeBaseST, c.modalidadeST);
        for (auto it = CamposICMS().cbegin(); it != CamposICMS().cend(); ++it)
            EXPECT_EQ(item.*it.value(), C(c.valores.value(it.key(), "0"))) << it.key().toStdString();
    }
}

TEST_F(ImpostosNFe, PISCOFINSIPIeISSQN)
{
    const TXMLItemNFe& i1 = Item(1); // rates
    EXPECT_EQ(i1.CSTPIS, "01");
    EXPECT_EQ(i1.BasePIS, C("100"));
    EXPECT_EQ(i1.AliquotaPIS, C("1.65"));
    EXPECT_EQ(i1.ValorPIS, C("1.65"));
    EXPECT_EQ(i1.CSTCOFINS, "01");
    EXPECT_EQ(i1.BaseCOFINS, C("100"));
    EXPECT_EQ(i1.AliquotaCOFINS, C("7.6"));
    EXPECT_EQ(i1.ValorCOFINS, C("7.6"));
    EXPECT_EQ(i1.CSTIPI, "50");
    EXPECT_EQ(i1.BaseIPI, C("100"));
    EXPECT_EQ(i1.AliquotaIPI, C("10"));
    EXPECT_EQ(i1.ValorIPI, C("10"));

    const TXMLItemNFe& i2 = Item(2); // quantities; IPI not taxed
    EXPECT_EQ(i2.CSTPIS, "03");
    EXPECT_EQ(i2.BasePIS, C("50"));
    EXPECT_EQ(i2.AliquotaPIS, C("0.02"));
    EXPECT_EQ(i2.ValorPIS, C("1"));
    EXPECT_EQ(i2.CSTCOFINS, "03");
    EXPECT_EQ(i2.BaseCOFINS, C("50"));
    EXPECT_EQ(i2.AliquotaCOFINS, C("0.05"));
    EXPECT_EQ(i2.ValorCOFINS, C("2.5"));
    EXPECT_EQ(i2.CSTIPI, "53");
    EXPECT_EQ(i2.ValorIPI, C("0"));

    const TXMLItemNFe& i3 = Item(3); // PISNT after PISAliq zeroes; "Outr" takes its base from qBCProd
    EXPECT_EQ(i3.CSTPIS, "07");
    EXPECT_EQ(i3.BasePIS, C("0"));
    EXPECT_EQ(i3.AliquotaPIS, C("0"));
    EXPECT_EQ(i3.ValorPIS, C("0"));
    EXPECT_EQ(i3.CSTCOFINS, "99");
    EXPECT_EQ(i3.BaseCOFINS, C("4"));
    EXPECT_EQ(i3.AliquotaCOFINS, C("3"));
    EXPECT_EQ(i3.ValorCOFINS, C("3"));
    EXPECT_EQ(i3.CSTIPI, "");

    const TXMLItemNFe& i4 = Item(4); // IPINT after IPITrib zeroes
    EXPECT_EQ(i4.CSTIPI, "52");
    EXPECT_EQ(i4.BaseIPI, C("0"));
    EXPECT_EQ(i4.AliquotaIPI, C("0"));
    EXPECT_EQ(i4.ValorIPI, C("0"));

    const TXMLItemNFe& i11 = Item(11); // ISSQN without vBC: nothing read, still a product
    EXPECT_EQ(i11.TipoItem, "0");
    EXPECT_EQ(i11.AliquotaISSQN, C("0"));
    EXPECT_EQ(i11.SituacaoTributariaISSQN, "");
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(Item(n).TipoItem, "0") << n;
}

TEST(DocumentoXML, LeituraDosElementos)
{
    TXMLDocumento d;
    d.Carrega("<?xml version=\"1.0\"?><a:raiz xmlns:a=\"urn:x\" v=\"1\"><a:b>um</a:b><c/><b>dois</b>"
              "<!-- nota --><d>x<e>y</e></d></a:raiz>");
    const TXMLNo r = d.Raiz();
    EXPECT_EQ(r.Nome(), "raiz");
    EXPECT_EQ(r.NamespaceURI(), "urn:x");
    EXPECT_EQ(r.Atributo("v"), "1");
    EXPECT_TRUE(r.TemAtributo("v"));
    EXPECT_FALSE(r.TemAtributo("w"));
    EXPECT_EQ(r.Texto("b"), "um"); // the first of the name
    EXPECT_FALSE(r.Presente("c"));  // empty reads as absent
    EXPECT_TRUE(r.TemFilho("c"));
    EXPECT_FALSE(r.TemFilho("z"));
    EXPECT_EQ(r.Filho("c").Proximo().Texto(), "dois");
    EXPECT_EQ(r.Filho("b").Proximo().Proximo().Proximo().Nome(), "d"); // the comment is no element
    EXPECT_TRUE(r.Filho("z").Filho("y").Nulo());
    EXPECT_EQ(r.Filho("z").Texto("y"), "");
    EXPECT_THROW(d.Carrega("<a><b></a>"), EXMLError);
    EXPECT_THROW(d.Carrega(""), EXMLError);
}
