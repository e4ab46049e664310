// Reading NF-e files into the document model: the accepted forms (versions and roots),
// every refusal, every group's fields, the number and date rules, and the lookups of the
// parties on the real server for both import kinds.
#include "ZVDIMNFE.h"
#include "ZVTestDb.h"
#include "ZVUArquivoInteiro.h"
#include "ZVTesteNFe.h"
#include "ZVUDataSet.h"
#include "ZVUEndereco.h"
#include "ZVUNatureza.h"
#include "ZVUParceiro.h"
#include "ZVUProdutoServico.h"
#include "ZVURecebimento.h"
#include "ZVUSessao.h"
#include "ZVUXMLDocumento.h"
#include "ZVUXMLNFe.h"
#include "ZVUXMLNFeLeitura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

const QString ChaveCompra = QStringLiteral("35240561000523000122550010000012341000012345");

class LeituraNFe : public ZVDatabaseTest {
protected:
    void SetUp() override { FilialAtual = QStringLiteral("003"); }

    // Reads a file as the given import kind into a new document (kept on failure in m_nfe).
    TXMLNFe& Le(const QString& arquivo, int tipo = 1)
    {
        m_nfe = std::make_unique<TXMLNFe>();
        m_nfe->TipoImportacao = uint8_t(tipo);
        TLeituraXMLNFe(m_dm).Le(*m_nfe, arquivo);
        return *m_nfe;
    }
    // The message of the failure of the reading, empty when it read.
    QString Falha(const QString& arquivo, int tipo = 1, QString* classe = nullptr)
    {
        try {
            Le(arquivo, tipo);
        } catch (const Exception& e) {
            if (classe)
                *classe = e.ClassName();
            return e.Message();
        }
        return QString();
    }
    TXMLItemNFe& Item(int posicao) { return *m_nfe->Itens.Item(posicao); }

    TdmImpNFE m_dm{Conexao()};
    std::unique_ptr<TXMLNFe> m_nfe;
};

} // namespace

TEST_F(LeituraNFe, CompraLidaInteira)
{
    const TXMLNFe& nfe = Le(ArquivoTeste("nfe400_nfeproc.xml"));
    EXPECT_EQ(nfe.Chave, ChaveCompra);
    EXPECT_EQ(nfe.Filial, "003");
    EXPECT_EQ(nfe.UF, "SP");
    EXPECT_EQ(nfe.Numero, "1234");
    EXPECT_EQ(nfe.Modelo, "55");
    EXPECT_EQ(nfe.Serie, "1");
    EXPECT_EQ(nfe.DataEmissao, QDateTime(QDate(2024, 5, 10), QTime(8, 30, 15)));
    EXPECT_EQ(nfe.DataSaidaEntrada, QDateTime(QDate(2024, 5, 11), QTime(14, 5, 0)));
    EXPECT_EQ(nfe.Finalidade, TEnumFinalidadeNFe::fnNormal);

    // The counter of the references counts every child of ide from the first NFref; the
    // reference to a paper note (refNF) is not taken.
    ASSERT_EQ(nfe.NotasReferenciadas.Count(), 2);
    EXPECT_EQ(nfe.NotasReferenciadas.Item(0)->Chave, ChaveCompra + "0");
    EXPECT_EQ(nfe.NotasReferenciadas.Item(0)->ChaveReferenciada, "35240461000523000122550010000011111000011118");
    EXPECT_EQ(nfe.NotasReferenciadas.Item(1)->Chave, ChaveCompra + "2");
    EXPECT_EQ(nfe.NotasReferenciadas.Item(1)->ChaveReferenciada, "35240461000523000122550010000011112000011125");

    // The supplier found by its own CNPJ.
    const TParceiro& emitente = *nfe.Emitente;
    EXPECT_EQ(emitente.Filial, "001");
    EXPECT_EQ(emitente.Codigo, "   401");
    EXPECT_EQ(emitente.Documento, "61000523000122");
    EXPECT_TRUE(emitente.PessoaJuridica);
    EXPECT_EQ(emitente.RegimeTributario, 3);
    EXPECT_EQ(emitente.Nome, "DISTRIBUIDORA ALFA LTDA");
    EXPECT_EQ(emitente.Fantasia, "ALFA");
    EXPECT_EQ(emitente.InscricaoEstadual, "111222333444");
    ASSERT_EQ(emitente.Enderecos.Count(), 1);
    const auto& endEmit = dynamic_cast<const TEndereco&>(*emitente.Enderecos.ObtemItem(0));
    EXPECT_EQ(endEmit.Logradouro, "AVENIDA PAULISTA");
    EXPECT_EQ(endEmit.Numero, "1000");
    EXPECT_EQ(endEmit.Complemento, "CONJ 12");
    EXPECT_EQ(endEmit.Bairro, "BELA VISTA");
    EXPECT_EQ(endEmit.CodigoMunicipio, 3550308);
    EXPECT_EQ(endEmit.Uf, "SP");
    EXPECT_EQ(endEmit.Cep, 1310100);
    EXPECT_EQ(endEmit.CodigoPais, 1058);

    // The recipient is the branch: its regime comes from TD_FIL.REGTRI ('S').
    const TParceiro& dest = *nfe.Destinatario;
    EXPECT_EQ(dest.Documento, "12345678000195");
    EXPECT_TRUE(dest.PessoaJuridica);
    EXPECT_EQ(dest.RegimeTributario, 1);
    EXPECT_EQ(dest.Nome, "DEPOSITO ANTIGO");
    EXPECT_EQ(dest.InscricaoEstadual, "9012345678");
    ASSERT_EQ(dest.Enderecos.Count(), 1);
    const auto& endDest = dynamic_cast<const TEndereco&>(*dest.Enderecos.ObtemItem(0));
    EXPECT_EQ(endDest.Uf, "PR");
    EXPECT_EQ(endDest.Cep, 80010000);
    EXPECT_EQ(endDest.CodigoPais, 1058); // cPais absent

    ASSERT_EQ(nfe.Itens.Count(), 2);
    const TXMLItemNFe& i1 = *nfe.Itens.Item(0);
    EXPECT_EQ(i1.Chave, ChaveCompra + "1");
    EXPECT_EQ(i1.NFe, &nfe);
    EXPECT_EQ(i1.NumeroItem, 1);
    ASSERT_TRUE(i1.Natureza);
    EXPECT_EQ(i1.Natureza->Cfop, "5102");
    const TProdutoServico& p1 = *i1.ProdutoServico;
    EXPECT_EQ(p1.Chave, ChaveCompra + "1");
    EXPECT_EQ(p1.CodigoProduto, "A-100");
    EXPECT_EQ(p1.Descricao, "PARAFUSO SEXTAVADO 10MM");
    EXPECT_EQ(p1.ObtemEAN(), "7891000315507");
    EXPECT_EQ(p1.ObtemNCM(), "73181500");
    EXPECT_EQ(p1.Medida->Unidade, "CX");
    EXPECT_EQ(i1.Quantidade, C("10"));
    EXPECT_EQ(i1.QuantidadeOriginal, C("10"));
    EXPECT_EQ(i1.QuantidadeTributavel, C("100"));
    EXPECT_EQ(i1.ValorUnitario, C("12.3457")); // 12.3456789 rounded to four decimals
    EXPECT_EQ(i1.ValorProduto, C("123.46"));
    EXPECT_EQ(i1.ValorDesconto, C("-10"));
    EXPECT_EQ(i1.ValorFrete, C("5"));
    EXPECT_EQ(i1.ValorSeguro, C("1"));
    EXPECT_EQ(i1.ValorOutrasDespesas, C("2"));
    EXPECT_EQ(i1.IndicadorTotal, 1);
    EXPECT_EQ(i1.NumeroFCI, "12232531-74B2-4FDD-87A6-CF0AD3E55386");
    EXPECT_EQ(i1.TipoItem, "0");
    EXPECT_EQ(i1.CalculoSubstituicao, "R");
    EXPECT_EQ(i1.TipoICMS, "0");
    EXPECT_EQ(i1.CST, "100");

    const TXMLItemNFe& i2 = *nfe.Itens.Item(1);
    EXPECT_EQ(i2.IndicadorTotal, 0);
    EXPECT_EQ(i2.Natureza->Cfop, "5403");
    EXPECT_EQ(i2.ProdutoServico->ObtemEAN(), "");
    EXPECT_EQ(i2.ProdutoServico->ObtemNCM(), "");
    EXPECT_EQ(i2.CST, "0202");
    EXPECT_EQ(i2.ValorDesconto, C("0"));

    EXPECT_EQ(nfe.BaseICMS, C("100"));
    EXPECT_EQ(nfe.ValorICMS, C("18"));
    EXPECT_EQ(nfe.BaseICMSST, C("118"));
    EXPECT_EQ(nfe.ValorICMSST, C("3.24"));
    EXPECT_EQ(nfe.ValorProdutos, C("173.46"));
    EXPECT_EQ(nfe.ValorFrete, C("5"));
    EXPECT_EQ(nfe.ValorSeguro, C("1"));
    EXPECT_EQ(nfe.ValorDesconto, C("10"));
    EXPECT_EQ(nfe.ValorIPI, C("5"));
    EXPECT_EQ(nfe.ValorPIS, C("1.98"));
    EXPECT_EQ(nfe.ValorCOFINS, C("7.6"));
    EXPECT_EQ(nfe.ValorOutrasDespesas, C("2"));
    EXPECT_EQ(nfe.ValorNota, C("180.35"));
    EXPECT_EQ(nfe.ValorServicos, C("0"));

    EXPECT_EQ(nfe.ModalidadeFrete, 1);
    EXPECT_EQ(nfe.ValorICMSRetidoTransporte, C("6"));
    EXPECT_EQ(nfe.AliquotaICMSRetidoTransporte, C("12"));
    EXPECT_EQ(nfe.EspecieVolumes, "CAIXA"); // the first vol only
    EXPECT_EQ(nfe.QuantidadeVolumes, C("3"));
    EXPECT_EQ(nfe.PesoLiquido, C("10.5"));
    EXPECT_EQ(nfe.PesoBruto, C("11.25"));

    ASSERT_EQ(nfe.Duplicatas.Count(), 2);
    const TRecebimento& d1 = *nfe.Duplicatas.Item(0);
    EXPECT_EQ(d1.Chave, ChaveCompra + "0" + "2024-06-10");
    EXPECT_EQ(d1.Duplicata, "001");
    EXPECT_EQ(d1.Valor, C("90.18"));
    EXPECT_EQ(d1.Vencimento, QDate(2024, 6, 10));
    EXPECT_EQ(nfe.Duplicatas.Item(1)->Chave, ChaveCompra + "1" + "2024-07-10");
    EXPECT_EQ(nfe.Duplicatas.Item(1)->Valor, C("90.17"));

    EXPECT_EQ(nfe.ObservacaoContribuinte, "Pedido 778");

    // The file's text, line by line.
    const QStringList linhas = TextoTeste("nfe400_nfeproc.xml").split('\n');
    ASSERT_EQ(nfe.ConteudoXML.size(), linhas.size() - 1);
    EXPECT_EQ(nfe.ConteudoXML.first(), linhas.first());
    EXPECT_EQ(nfe.ConteudoXML.last(), "</nfeProc>");
}

// The versions, roots and date forms of the layout, and the own-NF-e import.
TEST_F(LeituraNFe, FormasAceitas)
{
    struct Caso {
        const char* arquivo;
        int tipo;
        const char* chave;
        const char* uf;
        QDateTime emissao;
        QDateTime saida;
        TEnumFinalidadeNFe finalidade;
        int modalidadeFrete;
        int itens;
    };
    const Caso casos[] = {
        {"nfe400_nfeproc.xml", 1, "35240561000523000122550010000012341000012345", "SP",
         QDateTime(QDate(2024, 5, 10), QTime(8, 30, 15)), QDateTime(QDate(2024, 5, 11), QTime(14, 5)),
         TEnumFinalidadeNFe::fnNormal, 1, 2},
        // Root NFe; an Id beginning with "nfe" in small letters.
        {"nfe310_propria.xml", 0, "41240512345678000195550010000000561000000567", "PR",
         QDateTime(QDate(2024, 5, 2), QTime(17, 45)), QDateTime(), TEnumFinalidadeNFe::fnDevolucao, 3, 1},
        // Root enviNFe; layout 2.00 dates without time.
        {"nfe200_envinfe.xml", 1, "42120171020304000169550020000009871000009870", "SC",
         QDateTime(QDate(2012, 1, 20), QTime(0, 0)), QDateTime(QDate(2012, 1, 21), QTime(0, 0)),
         TEnumFinalidadeNFe::fnComplementar, 0, 1},
        // The namespace in capital letters; no det at all; modFrete "3" is not a known value.
        {"nfe110_nfe.xml", 1, "33090561000523000122550010000000011000000015", "RJ",
         QDateTime(QDate(2009, 5, 4), QTime(0, 0)), QDateTime(), TEnumFinalidadeNFe::fnAjuste, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const TXMLNFe& nfe = Le(ArquivoTeste(c.arquivo), c.tipo);
        EXPECT_EQ(nfe.Chave, c.chave);
        EXPECT_EQ(nfe.UF, c.uf);
        EXPECT_EQ(nfe.DataEmissao, c.emissao);
        EXPECT_EQ(nfe.DataSaidaEntrada, c.saida);
        EXPECT_EQ(nfe.Finalidade, c.finalidade);
        EXPECT_EQ(nfe.ModalidadeFrete, c.modalidadeFrete);
        EXPECT_EQ(nfe.Itens.Count(), c.itens);
        EXPECT_EQ(nfe.Filial, "003");
    }
    // An extension in capitals is accepted; another extension, a folder or a missing file
    // are not read at all.
    const QString texto = TextoTeste("nfe110_nfe.xml");
    EXPECT_TRUE(TLeituraXMLNFe::ArquivoAceito(GravaTemporario(texto, "NOTA.XML")));
    EXPECT_TRUE(TLeituraXMLNFe::ArquivoAceito(GravaTemporario(texto, "nota.Xml")));
    EXPECT_FALSE(TLeituraXMLNFe::ArquivoAceito(GravaTemporario(texto, "nota.txt")));
    EXPECT_FALSE(TLeituraXMLNFe::ArquivoAceito(GravaTemporario(texto, "notaxml")));
    EXPECT_FALSE(TLeituraXMLNFe::ArquivoAceito(ArquivoTeste("nao_existe.xml")));
    const QString pasta = QFileInfo(GravaTemporario(texto)).absolutePath() + "/pasta.xml";
    ASSERT_TRUE(QDir().mkpath(pasta));
    EXPECT_FALSE(TLeituraXMLNFe::ArquivoAceito(pasta));
}

TEST_F(LeituraNFe, NotaPropriaBuscaClienteEFilial)
{
    const TXMLNFe& nfe = Le(ArquivoTeste("nfe310_propria.xml"), 0);
    // The issuer's CNPJ written with punctuation matches the branch by its digits; the
    // regime is the branch's (REGTRI 'S' gives 1) whatever CRT says.
    EXPECT_EQ(nfe.Filial, "003");
    EXPECT_EQ(nfe.Emitente->RegimeTributario, 1);
    // The customer by its document, with the Simples Nacional flag.
    EXPECT_EQ(nfe.Destinatario->Filial, "001");
    EXPECT_EQ(nfe.Destinatario->Codigo, "   403");
    EXPECT_EQ(nfe.Destinatario->RegimeTributario, 1);
    // The first dup has no due date: no instalment at all.
    EXPECT_EQ(nfe.Duplicatas.Count(), 0);
    // ICMSTot without vNF leaves the totals at 0; ISSQNtot fills the services.
    EXPECT_EQ(nfe.ValorProdutos, C("0"));
    EXPECT_EQ(nfe.ValorServicos, C("80"));
    EXPECT_EQ(nfe.BaseISSQN, C("80"));
    EXPECT_EQ(nfe.ValorISSQN, C("4"));
    // An ISSQN base makes the item a service even with ICMS.
    const TXMLItemNFe& i = Item(0);
    EXPECT_EQ(i.TipoItem, "1");
    EXPECT_EQ(i.TipoICMS, "1");
    EXPECT_EQ(i.CST, "041");
    EXPECT_EQ(i.BaseISSQN, C("80"));
    EXPECT_EQ(i.AliquotaISSQN, C("5"));
    EXPECT_EQ(i.ValorISSQN, C("4"));
    EXPECT_EQ(i.SituacaoTributariaISSQN, "N");
    EXPECT_EQ(i.ProdutoServico->ObtemEAN(), "");

    // A customer unknown: the recipient keeps the key taken from the document's key.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET NUMDOC = NULL WHERE FILCLI = '001' AND CODCLI = '   403'");
    Le(ArquivoTeste("nfe310_propria.xml"), 0);
    EXPECT_EQ(m_nfe->Destinatario->Filial, "412");
    EXPECT_EQ(m_nfe->Destinatario->Codigo, "40512345678000195550010000000561000000567");
    EXPECT_EQ(m_nfe->Destinatario->RegimeTributario, 0);
    Conexao()->ExecSQL("UPDATE ZV_CLI SET NUMDOC = '81828384000218' WHERE FILCLI = '001' AND CODCLI = '   403'");
}

TEST_F(LeituraNFe, FornecedorPeloDocumentoDeUmEndereco)
{
    const TXMLNFe& nfe = Le(ArquivoTeste("nfe200_envinfe.xml"));
    EXPECT_EQ(nfe.Emitente->Filial, "001");
    EXPECT_EQ(nfe.Emitente->Codigo, "   402");
    EXPECT_EQ(nfe.Emitente->RegimeTributario, 1); // CRT 1
    // The det without nItem is skipped.
    ASSERT_EQ(nfe.Itens.Count(), 1);
    EXPECT_EQ(Item(0).NumeroItem, 7);
    EXPECT_EQ(Item(0).Chave, "42120171020304000169550020000009871000009870" "7");
    EXPECT_EQ(Item(0).CST, "0101");
    EXPECT_EQ(Item(0).AliquotaCreditoSN, C("2.56"));
    EXPECT_EQ(Item(0).ValorCreditoSN, C("12.8"));
}

TEST_F(LeituraNFe, ConsultasNoServidor)
{
    QString filial, codigo;
    bool simples = false;
    EXPECT_TRUE(m_dm.LocalizaFornecedor("61000523000122", filial, codigo));
    EXPECT_EQ(codigo, "   401");
    EXPECT_TRUE(m_dm.LocalizaFornecedor("71020304000169", filial, codigo));
    EXPECT_EQ(codigo, "   402");
    // A partner without the supplier role is not a supplier; a quote cannot change the query.
    EXPECT_FALSE(m_dm.LocalizaFornecedor("81828384000218", filial, codigo));
    EXPECT_FALSE(m_dm.LocalizaFornecedor("x' OR '1' = '1", filial, codigo));
    EXPECT_FALSE(m_dm.LocalizaFornecedor("", filial, codigo));
    EXPECT_TRUE(m_dm.LocalizaCliente("81828384000218", filial, codigo, simples));
    EXPECT_EQ(codigo, "   403");
    EXPECT_TRUE(simples);
    EXPECT_TRUE(m_dm.LocalizaCliente("61000523000122", filial, codigo, simples));
    EXPECT_FALSE(simples);
    EXPECT_EQ(m_dm.EstadoDoCodigoIBGE(35), "SP");
    EXPECT_EQ(m_dm.EstadoDoCodigoIBGE(99), "");
    EXPECT_TRUE(m_dm.SerieCadastrada("1"));
    EXPECT_FALSE(m_dm.SerieCadastrada("9"));
    EXPECT_FALSE(m_dm.SerieCadastrada("1' OR '1' = '1"));
    const TFilialNFe f = m_dm.DadosFilial("003");
    EXPECT_EQ(f.Cnpj, "12.345.678/0001-95");
    EXPECT_EQ(f.Regime, "S");
    EXPECT_EQ(f.Lucro, "P");
    EXPECT_TRUE(TLeituraXMLNFe::MesmosDigitos("12.345.678/0001-95", "12345678000195"));
    EXPECT_FALSE(TLeituraXMLNFe::MesmosDigitos("12.345.678/0001-95", "12345678000196"));
    EXPECT_FALSE(TLeituraXMLNFe::MesmosDigitos("", "")); // no CNPJ is no branch
}

TEST_F(LeituraNFe, Recusas)
{
    const QString compra = TextoTeste("nfe400_nfeproc.xml");
    QString semVersao = compra;
    semVersao.replace("<infNFe versao=\"4.00\"", "<infNFe");
    // A file larger than any NF-e is refused before it is read (a sparse one: the note and then
    // nothing up to past 50 MB).
    const QString grande = GravaTemporario(compra);
    {
        QFile f(grande);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite) && f.resize(TamanhoMaximoArquivoInteiro + 1));
    }
    struct Caso {
        QString arquivo;
        int tipo;
        QString mensagem;
        QString classe;
    };
    const Caso casos[] = {
        {ArquivoTeste("nao_xml.xml"), 1, "O arquivo selecionado não é um XML válido.", "EXMLError"},
        {grande, 1, "O arquivo " + grande + " tem mais de 50 MB e não foi lido.", "EInOutError"},
        {ArquivoTeste("raiz_infnfe.xml"), 1, "O arquivo selecionado não está no formato padrão, favor solicitar ajuste.",
         "EXMLError"},
        {GravaTemporario("<?xml version=\"1.0\"?><nfeProc><protNFe/></nfeProc>"), 1,
         "O arquivo selecionado não está no formato padrão, favor solicitar ajuste.", "EXMLError"},
        {ArquivoTeste("versao_invalida.xml"), 1, "O XML não está no padrão estabelecido pelo SEFAZ, versão inválida.",
         "EXMLError"},
        {GravaTemporario(semVersao), 1, "O XML não está no padrão estabelecido pelo SEFAZ, versão inválida.", "EXMLError"},
        {ArquivoTeste("namespace_invalido.xml"), 1, "O namespace do XML não é válido para uma NF-e.", "EXMLError"},
        {GravaTemporario(TrocaElemento(compra, "", "serie", "9")), 0, "A Série \"9\" da nota não está cadastrada.",
         "EXMLError"},
        {ArquivoTeste("nfe400_nfeproc.xml"), 0,
         "O CNPJ \"61000523000122\" do emitente da nota não é igual ao da filial logada.", "EXMLError"},
        {ArquivoTeste("nfe310_propria.xml"), 1,
         "O CNPJ \"81828384000218\" do destinatário da nota não é igual ao da filial logada.", "EXMLError"},
        {GravaTemporario(TrocaElemento(compra, "", "finNFe", "5")), 1, "Finalidade de NF-e inválida",
         "EEnumeradorInvalido"},
        {GravaTemporario(TrocaElemento(compra, "", "finNFe", "")), 1, "Finalidade de NF-e inválida",
         "EEnumeradorInvalido"},
        // Integers and due dates that are not what the layout says end with the generic
        // failure (not an EXMLError).
        {GravaTemporario(TrocaElemento(compra, "<enderEmit>", "CEP", "01310-100")), 1, "", "EConvertError"},
        {GravaTemporario(TrocaElemento(compra, "<dup>", "dVenc", "10/06/2024")), 1, "", "EConvertError"},
        {GravaTemporario(TrocaElemento(compra, "<det nItem=\"2\">", "indTot", "sim")), 1, "", "EConvertError"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString() + " " + c.arquivo.toStdString());
        QString classe;
        const QString mensagem = Falha(c.arquivo, c.tipo, &classe);
        if (!c.mensagem.isEmpty())
            EXPECT_EQ(mensagem, c.mensagem);
        else
            EXPECT_FALSE(mensagem.isEmpty());
        EXPECT_EQ(classe, c.classe);
    }
    // The branch without a CNPJ matches no document.
    Conexao()->ExecSQL("UPDATE TD_FIL SET CGCFIL = NULL WHERE CODFIL = '003'");
    EXPECT_EQ(Falha(ArquivoTeste("nfe400_nfeproc.xml")),
              "O CNPJ \"12345678000195\" do destinatário da nota não é igual ao da filial logada.");
    Conexao()->ExecSQL("UPDATE TD_FIL SET CGCFIL = '12.345.678/0001-95' WHERE CODFIL = '003'");
}

TEST_F(LeituraNFe, OQueFoiLidoFicaNoDocumentoDepoisDaFalha)
{
    const QString texto = TrocaElemento(TextoTeste("nfe400_nfeproc.xml"), "<det nItem=\"2\">", "qCom", "5,0");
    EXPECT_EQ(Falha(GravaTemporario(texto)), "Erro ao converter \"5,0\" para numérico, origem: Item nº: 2 |qCom|");
    EXPECT_EQ(m_nfe->Chave, ChaveCompra);
    EXPECT_EQ(m_nfe->Emitente->Codigo, "   401");
    ASSERT_EQ(m_nfe->Itens.Count(), 1); // the first item, not the one that failed
    EXPECT_EQ(m_nfe->ValorNota, C("0")); // the totals come after the items
}

TEST(NumeroNFe, Conversao)
{
    const struct {
        const char* texto;
        const char* valor;
    } bons[] = {{"12..5", "12.5"},  {"1...5", "1.5"},        {"12.5", "12.5"},     {"12", "12"},
                {"-3.2", "-3.2"},   {" 7 ", "7"},            {"12.", "12"},        {".5", "0.5"},
                {"0.00005", "0"},   {"0.00015", "0.0002"},   {"12.34565", "12.3456"}, {"12.345651", "12.3457"},
                {"922337203685477.5807", "922337203685477.5807"}};
    for (const auto& c : bons)
        EXPECT_EQ(TLeituraXMLNFe::ConverteNumero(c.texto, "o"), C(c.valor)) << c.texto;
    for (const char* ruim : {"12,5", "", " ", ".", "abc", "1.2.3", "1 2", "1e3", "R$ 5", "922337203685477.5808"}) {
        try {
            TLeituraXMLNFe::ConverteNumero(ruim, "Totais da NF |vNF|");
            ADD_FAILURE() << ruim;
        } catch (const EXMLError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Erro ao converter \"%1\" para numérico, origem: Totais da NF |vNF|")
                                       .arg(QString::fromLatin1(ruim)));
        }
    }
}

// Every converted element carries its origin as the tables of the layout reading give it.
TEST_F(LeituraNFe, OrigemDeCadaConversao)
{
    struct Caso {
        const char* arquivo;
        int tipo;
        const char* depois;
        const char* elemento;
        const char* origem;
    };
    const Caso casos[] = {
        {"nfe400_nfeproc.xml", 1, "<det nItem=\"1\">", "qCom", "Item nº: 1 |qCom|"},
        {"nfe400_nfeproc.xml", 1, "<det nItem=\"1\">", "vProd", "Item nº: 1 |vProd|"},
        {"nfe400_nfeproc.xml", 1, "<det nItem=\"1\">", "vDesc", "Item nº: 1 |vDesc|"},
        {"nfe400_nfeproc.xml", 1, "<det nItem=\"1\">", "vUnCom", "Item nº: 1 |vUnCom|"},
        {"nfe400_nfeproc.xml", 1, "<det nItem=\"1\">", "qTrib", "Item nº: 1 |qTrib|"},
        {"nfe400_nfeproc.xml", 1, "<det nItem=\"1\">", "vFrete", "Item nº: 1 |vFrete|"},
        {"nfe400_nfeproc.xml", 1, "<det nItem=\"1\">", "vSeg", "Item nº: 1 |vSeg|"},
        {"nfe400_nfeproc.xml", 1, "<det nItem=\"1\">", "vOutro", "Item nº: 1 |vOutro|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vBC", "Totais da NF |vBC|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vICMS", "Totais da NF |vICMS|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vBCST", "Totais da NF |vBCST|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vST", "Totais da NF |vST|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vProd", "Totais da NF |vProd|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vFrete", "Totais da NF |vFrete|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vSeg", "Totais da NF |vSeg|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vDesc", "Totais da NF |vDesc|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vIPI", "Totais da NF |vIPI|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vPIS", "Totais da NF |vPIS|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vCOFINS", "Totais da NF |vCOFINS|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vOutro", "Totais da NF |vOutro|"},
        {"nfe400_nfeproc.xml", 1, "<ICMSTot>", "vNF", "Totais da NF |vNF|"},
        {"nfe310_propria.xml", 0, "<ISSQNtot>", "vServ", "Totais da NF |vServ_ISSQN|"},
        {"nfe310_propria.xml", 0, "<ISSQNtot>", "vBC", "Totais da NF |vBC_ISSQN|"},
        {"nfe310_propria.xml", 0, "<ISSQNtot>", "vISS", "Totais da NF |vISS_ISSQN|"},
        {"nfe400_nfeproc.xml", 1, "<retTransp>", "vICMSRet", "Transportadora |vICMSRet|"},
        {"nfe400_nfeproc.xml", 1, "<retTransp>", "pICMSRet", "Transportadora |pICMSRet|"},
        {"nfe400_nfeproc.xml", 1, "<vol>", "qVol", "Transportadora |qVol|"},
        {"nfe400_nfeproc.xml", 1, "<vol>", "pesoL", "Transportadora |pesoL|"},
        {"nfe400_nfeproc.xml", 1, "<vol>", "pesoB", "Transportadora |pesoB|"},
        {"nfe400_nfeproc.xml", 1, "<dup>", "vDup", "Parcelas |vDup|"},
        {"impostos.xml", 1, "<ICMS00>", "pICMS", "ICMS00 |pICMS|"},
        {"impostos.xml", 1, "<ICMS10>", "vBCFCPST", "ICMS10 |vBCFCPST|"},
        {"impostos.xml", 1, "<ICMSSN202>", "vBCST", "ICMSSN202 |vBCST|"},
        {"impostos.xml", 1, "<ICMSSN201>", "vCredICMSSN", "ICMSSN201 |vCredICMSSN|"},
        {"impostos.xml", 1, "<ICMS40>", "vICMS", "ICMS40_41_50 |CST|"},
        {"impostos.xml", 1, "<ICMS51>", "pDif", "ICMS51 |pDif|"},
        {"impostos.xml", 1, "<ICMSSN500>", "vICMSSTRet", "ICMSSN500 |vICMSSTRet|"},
        {"impostos.xml", 1, "<ICMS70>", "vBC", "ICMS70 |vBC"},
        {"impostos.xml", 1, "<ICMS90>", "vBC", "ICMS90 |vBC|"},
        {"impostos.xml", 1, "<ICMSSN900>", "pCredSN", "ICMSSN900 |pCredSN|"},
        {"impostos.xml", 1, "<ICMSST>", "vICMSSTRet", "ICMSST |vICMSSTRet|"},
        {"impostos.xml", 1, "<PISAliq>", "vPIS", ""},
        {"impostos.xml", 1, "<COFINSQtde>", "qBCProd", ""},
        {"impostos.xml", 1, "<IPITrib>", "pIPI", ""},
        {"nfe310_propria.xml", 0, "<ISSQN>", "vAliq", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.depois) + " " + c.elemento);
        const QString texto = TrocaElemento(TextoTeste(c.arquivo), c.depois, c.elemento, "1,5");
        EXPECT_EQ(Falha(GravaTemporario(texto), c.tipo),
                  QStringLiteral("Erro ao converter \"1,5\" para numérico, origem: ") + QString::fromUtf8(c.origem));
    }
    // pICMSRet is converted whenever vICMSRet is present, so its absence fails.
    QString semAliquota = TextoTeste("nfe400_nfeproc.xml");
    semAliquota.remove("<pICMSRet>12.00</pICMSRet>");
    EXPECT_EQ(Falha(GravaTemporario(semAliquota)),
              "Erro ao converter \"\" para numérico, origem: Transportadora |pICMSRet|");
}
