#include "ZVUAchaFat.h"
#include "ZVUEndereco.h"
#include "ZVUJSONUtil.h"
#include "ZVUMedida.h"
#include "ZVUMensagemValidacao.h"
#include "ZVUNatureza.h"
#include "ZVUParceiro.h"
#include "ZVUProdutoServico.h"
#include "ZVURecebimento.h"
#include "ZVUValidacaoEstoque.h"
#include "ZVTesteFundacao.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

TEST(Dominio, JsonLeituraPorNomeETipo)
{
    const QJsonObject o = QJsonDocument::fromJson(R"({
        "QTD": 7, "qtdtexto": "7", "Ativo": true, "ativo": 1, "valor": 12.34567, "grande": 5000000000,
        "obs": "linha1\\nlinha2\u0001", "sub": {"a": 1}, "quando": "05/03/2024 10:11:12", "branco": "  ",
        "ruim": "31/02/2024"})").object();
    EXPECT_EQ(TJSONUtil::LeInteiro(&o, "qtd", -1), 7);         // found through the upper-case try
    EXPECT_EQ(TJSONUtil::LeInteiro(&o, "qtdtexto", -1), -1);   // a string is not a number
    EXPECT_EQ(TJSONUtil::LeInteiro(nullptr, "QTD", -1), -1);
    EXPECT_TRUE(TJSONUtil::LeBooleano(&o, "Ativo", false));
    EXPECT_FALSE(TJSONUtil::LeBooleano(&o, "ATIVO", false)); // "ativo" holds a number
    EXPECT_EQ(TJSONUtil::LeMoeda(&o, "VALOR", Currency()), Currency::DoTexto("12.3457"));
    EXPECT_EQ(TJSONUtil::LeInt64(&o, "grande", 0), 5000000000LL);
    EXPECT_EQ(TJSONUtil::LeTexto(&o, "obs", "x"), "linha1\\nlinha2");
    EXPECT_EQ(TJSONUtil::LeTexto(&o, "obs", "x", true), "linha1\r\nlinha2");
    EXPECT_EQ(TJSONUtil::LeTexto(&o, "nada", "x"), "x");
    QJsonObject sub;
    EXPECT_TRUE(TJSONUtil::LeObjeto(&o, "SUB", sub));
    EXPECT_EQ(sub.value("a").toInt(), 1);
    EXPECT_FALSE(TJSONUtil::LeObjeto(&o, "obs", sub));
    EXPECT_EQ(TJSONUtil::LeDataHora(&o, "quando", QDateTime()), QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)));
    EXPECT_EQ(TJSONUtil::LeDataHora(&o, "branco", QDateTime(QDate(2000, 1, 1), QTime())), QDateTime(QDate(2000, 1, 1), QTime()));
    EXPECT_THROW(TJSONUtil::LeDataHora(&o, "ruim", QDateTime()), EConvertError);
}

TEST(Dominio, JsonEscritaEFiltro)
{
    EXPECT_EQ(TJSONUtil::CaracteresValidos().size(), 161);
    EXPECT_EQ(TJSONUtil::CriaTexto("Olá\r\nmundo", true).toString(), "Olá\\nmundo");
    EXPECT_EQ(TJSONUtil::CriaTexto("Olá\r\nmundo", false).toString(), "Olámundo");
    EXPECT_EQ(TJSONUtil::FiltraCaracteres("a\tb€c\u00e7~"), "abcç~");
    EXPECT_EQ(TJSONUtil::CriaDataHora("yyyy-MM-dd HH:mm:ss", true, QDateTime()).toString(), "0000-00-00 00:00:00");
    EXPECT_EQ(TJSONUtil::CriaDataHora("yyyy-MM-dd", true, QDateTime(QDate(2024, 3, 5), QTime())).toString(), "2024-03-05");
    EXPECT_TRUE(TJSONUtil::CriaBooleano(true).toBool());
    EXPECT_EQ(TJSONUtil::CriaInteiro(-3).toInt(), -3);
}

TEST(Dominio, MensagensDeValidacao)
{
    TMensagemValidacaoList l;
    l.AdicionaMensagem(TMensagemValidacao::tmAviso, "Item 1", "estoque baixo");
    QString t;
    l.MontaTexto(10, true, t);
    EXPECT_EQ(t, "\r\nAviso: \r\nestoque baixo");
    l.MontaTexto(10, false, t);
    EXPECT_EQ(t, "\r\nItem 1 estoque baixo\r\n");
    l.AdicionaMensagem(TMensagemValidacao::tmErro, "", "sem preço");
    l.AdicionaMensagem(TMensagemValidacao::tmInformativo, "", "info");
    l.AdicionaMensagem(TMensagemValidacao::tmDebug, "", "dbg");
    l.AdicionaMensagem(TMensagemValidacao::tmErro, "", "sem NCM");
    l.MontaTexto(10, true, t);
    EXPECT_EQ(t, "Erro: \r\nsem preço\r\nsem NCM\r\nAviso: \r\nestoque baixo\r\nDebug: \r\ndbg\r\nInformativo: \r\ninfo");
    EXPECT_EQ(l.Item(4)->Chave, "5");
    EXPECT_TRUE(l.Item(4)->DataHora.isValid());
    for (int i = 0; i < 6; ++i)
        l.AdicionaMensagem(TMensagemValidacao::tmErro, "", "e");
    l.MontaTexto(10, true, t);
    EXPECT_TRUE(t.endsWith("\r\nMais (1) mensagens...")) << t.toStdString();
    l.MontaTexto(0, true, t);
    EXPECT_EQ(t, "\r\nMais (11) mensagens...");
    TMensagemValidacao m;
    m.TipoMensagem = 9;
    EXPECT_EQ(m.DescreveTipo(), "");
}

TEST(Dominio, ObjetosDaNotaEDoEstoque)
{
    TEndereco e("001ABC");
    EXPECT_EQ(e.Filial, "001");
    EXPECT_EQ(e.Codigo, 0);
    EXPECT_EQ(e.CodigoPais, 1058);
    EXPECT_EQ(TEndereco("00142").Codigo, 42);
    EXPECT_EQ(TEndereco("0").Filial, "0");
    EXPECT_EQ(TEnderecoHelper::ObtemCodigo("001" + QString(200, '9')), 0);
    EXPECT_NO_THROW(TParceiroChaveCheckout(""));
    EXPECT_THROW(TParceiroChaveCheckout("001"), TZelvarException);
    TParceiro p("001000123");
    EXPECT_EQ(p.Filial, "001");
    EXPECT_EQ(p.Codigo, "000123");
    ASSERT_TRUE(p.ChaveCheckout);
    p.Enderecos.Adiciona(new TEndereco("001000123"));
    EXPECT_EQ(p.Enderecos.Count(), 1);
    TRecebimento r;
    r.DefineDuplicata("  001234  ");
    EXPECT_EQ(r.Duplicata, "00123");
    TNatureza n;
    n.DefineCfop("5.102");
    EXPECT_EQ(n.Cfop, "5102");
    EXPECT_EQ(n.Tipo, 15);
    EXPECT_EQ(TMedida("UN").Unidade, "UN");
    TProdutoServico ps(QVariant("3524...0001"));
    ps.Ncm = "1234.56.78";
    EXPECT_EQ(ps.ObtemNCM(), "");
    ps.Ncm = "12345678";
    EXPECT_EQ(ps.ObtemNCM(), "12345678");
    struct {
        const char* codigo;
        bool valido;
    } gtins[] = {{"7891000315507", true}, {"7891000315508", false}, {"96385074", true}, {"012345678905", true},
                 {"17891000315504", true}, {"SEM GTIN", false}, {"", false}, {"789100031550", false}, {"789100031550a", false}};
    for (auto g : gtins) {
        ps.CodigoBarras = g.codigo;
        EXPECT_EQ(ps.ObtemEAN(), g.valido ? QString(g.codigo) : QString()) << g.codigo;
    }
    TValidacaoEstoqueList v;
    v.Adiciona(new TValidacaoEstoque(), "001|10");
    EXPECT_EQ(v.Localiza("001|10"), v.Item(0));
    EXPECT_EQ(v.Localiza("001|11"), nullptr);
    EXPECT_EQ(v.Item(0)->Quantidade1, 0);
}

TEST(Dominio, CriteriosDaBuscaDeFaturas)
{
    TAchaFat a;
    EXPECT_EQ(a.Situacao, 1);
    EXPECT_EQ(a.TipoParceiro, 0);
    EXPECT_EQ(a.Estados, 1);
    EXPECT_EQ(a.TipNot, "F");
    EXPECT_TRUE(a.DataInicial.isNull());
    EXPECT_FALSE(a.QualquerTipo);
    a.TipoParceiro = 3;
    a.TipNot = "AN";
    a.Situacao = 4;
    a.Bloqueios = 7;
    a.NumNot = "123";
    a.FiltroExtra = "AND PES.SEQPAG IS NULL";
    a.QualquerTipo = true;
    a.DataInicial = QDate(2024, 1, 1);
    a.Limpa();
    EXPECT_EQ(a.Estados, 0);
    EXPECT_EQ(a.Bloqueios, 0);
    EXPECT_EQ(a.TipoParceiro, 3);
    EXPECT_EQ(a.TipNot, "AN");
    EXPECT_EQ(a.Situacao, 1);
    EXPECT_EQ(a.NumNot, "");
    EXPECT_EQ(a.FiltroExtra, "");
    EXPECT_FALSE(a.QualquerTipo);
    EXPECT_TRUE(a.DataInicial.isNull());
}
