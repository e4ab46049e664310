// The order data module on the demo orders: the item query's inner joins and statistics
// switch, the computed columns, the header discount lines, the dataset rules, and the
// database's side of the order (the status behind the 'Y' marker, the cost by mode, the
// company of two branches, the item sequence).
#include "ZVDPedCompra.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <memory>

namespace {

class DadosPedido : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        dm = std::make_unique<TdmPedCompra>(nullptr, Conexao());
    }
    void TearDown() override { DefineRespostaMensagens(nullptr); }

    TParametrosItens Parametros(const QString& numped, bool busca, int tabela = 1)
    {
        TParametrosItens p;
        p.CodFil = QStringLiteral("001");
        p.NumPed = numped;
        p.Filial = QStringLiteral("001");
        p.BuscaEstatisticas = busca;
        p.FilPre = QStringLiteral("001");
        p.CodPre = tabela;
        p.FilFor = QStringLiteral("001");
        p.CodFor = QStringLiteral("     8");
        p.Hoje = Conexao()->ExecSQLScalar("SELECT CAST(AGORA() AS DATE)").toDate();
        return p;
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    double Num(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }

    std::unique_ptr<TdmPedCompra> dm;
    QStringList mensagens;
};

TEST_F(DadosPedido, ItensSemPrecoNaTabelaNaoSaoListadosEEstatisticasSeguemAChave)
{
    dm->AbreItens(Parametros("     101", true));
    // The washer has no price in table 1: two of the three items.
    ASSERT_EQ(dm->Item->RecordCount(), 2);
    dm->Item->First();
    EXPECT_EQ(Txt(dm->Item, "CODMAT"), QStringLiteral("006001"));
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRBRU"), 14.40);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRUSD"), 14.40);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "PRECOV"), 2.50);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "RESICM"), 18);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "SALREA"), 200);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "QTDATE"), 1);
    EXPECT_EQ(Txt(dm->Item, "TRODES"), QStringLiteral("F"));
    EXPECT_EQ(Txt(dm->Item, "NOVO_ITEM"), QStringLiteral("F"));
    // Sales of the last two months: 30 + 18 in month 1, 12 in month 2.
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VENDA1"), 48);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VENDA2"), 12);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "TOTVEN"), 60);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "MEDVEN"), 10);
    EXPECT_GT(Num(dm->Item, "GIREST"), 0);

    // Statistics switched off: every sales and turnover column is 0.
    dm->AbreItens(Parametros("     101", false));
    ASSERT_EQ(dm->Item->RecordCount(), 2);
    for (dm->Item->First(); !dm->Item->Eof(); dm->Item->Next())
        for (const char* c : {"VENDA1", "VENDA2", "VENDA3", "VENDA4", "VENDA5", "VENDA6", "TOTVEN", "MEDVEN", "GIREST"})
            EXPECT_EQ(Num(dm->Item, c), 0) << c;

    // Table 2 prices only the washer.
    dm->AbreItens(Parametros("     101", false, 2));
    ASSERT_EQ(dm->Item->RecordCount(), 1);
    EXPECT_EQ(Txt(dm->Item, "CODMAT"), QStringLiteral("006003"));
}

TEST_F(DadosPedido, ItensTrazemDadosDoProdutoDaGradeEDaMarca)
{
    // The screw's grade with its division and subdivision, its brand, freight, weights,
    // volume and codes.
    for (const char* sql : {
             "INSERT INTO TD_DIV (CODTAB, NOMDIV) VALUES (6001, 'Acabamento')",
             "INSERT INTO TD_SUB (CODTAB, NOMSUB) VALUES (6001, 'Medida')",
             "INSERT INTO TD_GRA (CODTAB, NOMGRA, GRAATI, CODDIV, CODSUB) VALUES (6001, 'Fixadores', 'T', 6001, 6001)",
             "INSERT INTO ZV_MAR (FILMAR, CODMAR, ITEMAR, DESMAR) VALUES ('001', '   600', 1, 'FIXAFORTE')",
             "UPDATE ZV_PRO SET CODGRA = 6001, FILMAR = '001', CODMAR = '   600', ITEMAR = 1, SUBFRE = 2.5, DESFRE = 1.25,"
             " USALOT = 'T', CODEXT = 'EXT-PF6' WHERE FILMAT = '001' AND CODMAT = '006001'",
             "UPDATE ZV_GRA SET VOLUME = 0.125, PESBRU = 0.02, PESLIQ = 0.015, PREFIS = 1.9"
             " WHERE FILMAT = '001' AND CODMAT = '006001'"})
        Conexao()->ExecSQL(QString::fromLatin1(sql));
    dm->AbreItens(Parametros("     101", false));
    ASSERT_TRUE(dm->Item->Locate(QStringLiteral("CODMAT"), QStringLiteral("006001")));
    struct Caso {
        const char* coluna;
        QVariant esperado;
    };
    const QList<Caso> casos{{"NOMDIV", "Acabamento"}, {"NOMSUB", "Medida"}, {"DESMAR", "FIXAFORTE"},
                            {"SUBFRE", 2.5},         {"DESFRE", 1.25},     {"USALOT", "T"},
                            {"CODEXT", "EXT-PF6"},   {"VOLUME", 0.125},    {"PESBRU", 0.02},
                            {"PESLIQ", 0.015},       {"PREFIS", 1.9},
                            // One box of 12 of 0.125 m3 each.
                            {"TOTMTC", 0.125}};
    for (const Caso& c : casos) {
        const TZField& f = dm->Item->FieldByName(QString::fromLatin1(c.coluna));
        if (c.esperado.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(f.AsFloat(), c.esperado.toDouble()) << c.coluna;
        else
            EXPECT_EQ(f.AsString(), c.esperado.toString()) << c.coluna;
    }
    // The price tables carry their quantity and categories.
    Conexao()->ExecSQL("UPDATE ZV_TPR SET TOTQTD = 3, CATEG1 = 7 WHERE CODFIL = '001' AND CODPRE = 1");
    dm->qr_TabPre->Open();
    ASSERT_TRUE(dm->qr_TabPre->Locate(QStringLiteral("FILCODPRE"), QStringLiteral("0011")));
    EXPECT_DOUBLE_EQ(Num(dm->qr_TabPre, "TOTQTD"), 3);
    EXPECT_DOUBLE_EQ(Num(dm->qr_TabPre, "CATEG1"), 7);
    EXPECT_TRUE(dm->qr_TabPre->FieldByName("CATEG2").IsNull());
}

TEST_F(DadosPedido, ValorUnitarioSemDescontoDeItemSemQuantidadeDividePorUm)
{
    Conexao()->ExecSQL("UPDATE ZV_IPE SET QTDPED = 0 WHERE CODFIL = '001' AND NUMPED = '     101' AND NUMITE = 3");
    dm->AbreItens(Parametros("     101", false));
    ASSERT_TRUE(dm->Item->Locate(QStringLiteral("NUMITE"), 3));
    EXPECT_DOUBLE_EQ(Num(dm->Item, "VLRUSD"), 3.50);
}

TEST_F(DadosPedido, CabecalhoLinhasDeDescontoECondicoes)
{
    dm->AbrePedido("001", "     101");
    ASSERT_EQ(dm->Pedido->RecordCount(), 1);
    EXPECT_EQ(dm->Pedido->FieldByName("MAX_NUMITE").AsInteger(), 4);
    EXPECT_EQ(Txt(dm->Pedido, "DESMOE"), QStringLiteral("Real"));
    EXPECT_TRUE(Txt(dm->Pedido, "ENDERECO").startsWith(QStringLiteral("RUA DO COMERCIO")));
    dm->AbreDescontosPedido("001", "     101");
    ASSERT_EQ(dm->qr_DescPed->RecordCount(), 2);
    dm->qr_DescPed->Last();
    EXPECT_EQ(Txt(dm->qr_DescPed, "TIPO"), QStringLiteral("Acréscimo"));
    EXPECT_DOUBLE_EQ(Num(dm->qr_DescPed, "DIGITAVEL"), 5);
    dm->qr_DescPed->First();
    EXPECT_EQ(Txt(dm->qr_DescPed, "TIPO"), QStringLiteral("Desconto"));
    EXPECT_EQ(Txt(dm->qr_DescPed, "DESCRICAO"), QStringLiteral("DDesconto 1"));
    dm->AbreCondicoes("001", "     101");
    ASSERT_EQ(dm->Condicoes->RecordCount(), 2);
    EXPECT_EQ(dm->Condicoes->FieldByName("DIASAPARTPED").AsInteger(), 30);
    EXPECT_EQ(dm->Condicoes->FieldByName("DIASAPARTENT").AsInteger(), 15);
    dm->AbreEnderecos("001", "     8");
    EXPECT_EQ(dm->qrEnd->RecordCount(), 2);
}

TEST_F(DadosPedido, RegrasDasLinhasDeDescontoEDosItensNovos)
{
    dm->AbrePedido("001", "     101");
    dm->AbreItens(Parametros("     101", false));
    dm->AbreDescontosItens();
    dm->Item->First();
    // The item's line only.
    EXPECT_EQ(dm->quDescon->RecordCount(), 1);
    dm->Item->Next();
    EXPECT_EQ(dm->quDescon->RecordCount(), 0);

    // A line without value nor type is refused with both messages, silently abandoned.
    dm->quDescon->Append();
    EXPECT_NO_THROW(try { dm->quDescon->Post(); } catch (const EAbort&) {});
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0], QStringLiteral("Erro: Informe o desconto!\rInforme o tipo de desconto!\r"));
    dm->quDescon->FieldByName("DESCON").SetAsFloat(3);
    dm->quDescon->FieldByName("TIPDES").SetAsInteger(1);
    dm->quDescon->Post();
    EXPECT_EQ(Txt(dm->quDescon, "SEQIPE"), Txt(dm->Item, "SEQUEN"));
    EXPECT_EQ(Txt(dm->quDescon, "CODFIL"), QStringLiteral("001"));

    // Header discounts: a second empty line is not inserted.
    dm->AbreDescontosPedido("001", "     101");
    dm->qr_DescPed->Append();
    EXPECT_EQ(Txt(dm->qr_DescPed, "NUMPED"), QStringLiteral("     101"));
    EXPECT_THROW(dm->qr_DescPed->Append(), EAbort);

    // New items take the ICMS and IPI last typed, ICMS only when typed per item.
    dm->JanelaRegistroAberta = true;
    dm->Item->Edit();
    dm->Item->FieldByName("ICMITE").SetAsFloat(7);
    dm->Item->FieldByName("IPIITE").SetAsFloat(10);
    dm->Item->Post();
    EXPECT_DOUBLE_EQ(dm->IcmsLembrado, 7);
    dm->Item->Append();
    EXPECT_DOUBLE_EQ(Num(dm->Item, "ICMITE"), 7);
    EXPECT_DOUBLE_EQ(Num(dm->Item, "IPIITE"), 10);
    EXPECT_EQ(Txt(dm->Item, "NOVO_ITEM"), QStringLiteral("F"));
    dm->Item->Cancel();
    dm->ObrigaIcmsPedido = true;
    dm->JanelaReposicaoAberta = true;
    dm->Item->Append();
    EXPECT_TRUE(dm->Item->FieldByName("ICMITE").IsNull() || Num(dm->Item, "ICMITE") == 0);
    EXPECT_EQ(Txt(dm->Item, "NOVO_ITEM"), QStringLiteral("T"));
    dm->Item->Cancel();
}

TEST_F(DadosPedido, DescontosDoFornecedorCopiadosQuandoOItemNaoTemLinhas)
{
    dm->AbrePedido("001", "     106");
    dm->AbreItens(Parametros("     106", false));
    dm->AbreDescontosItens();
    EXPECT_EQ(dm->CopiaDescontosFornecedor("001", "     8"), 2);
    ASSERT_EQ(dm->quDescon->RecordCount(), 2);
    dm->quDescon->First();
    EXPECT_DOUBLE_EQ(Num(dm->quDescon, "DESCON"), 10);
    EXPECT_EQ(Txt(dm->quDescon, "SEQIPE"), Txt(dm->Item, "SEQUEN"));
    // The item has lines now: nothing more is copied.
    EXPECT_EQ(dm->CopiaDescontosFornecedor("001", "     8"), 0);
    EXPECT_EQ(dm->quDescon->RecordCount(), 2);
}

TEST_F(DadosPedido, StatusDoPedidoDepoisDoMarcadorY)
{
    struct Caso {
        const char* numped;
        const char* antes;
        const char* depois;
    };
    // 105: every item delivered; 102: every item cancelled, none delivered.
    const QList<Caso> casos{{"     101", "A", "A"}, {"     102", "C", "C"}, {"     104", "2", "2"}, {"     105", "A", "E"}};
    for (const Caso& c : casos) {
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_PED SET FLGEST = '%1' WHERE CODFIL = '001' AND NUMPED = '%2'")
                               .arg(QString::fromLatin1(c.antes), QString::fromLatin1(c.numped)));
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_PED SET FLGEST = 'Y' WHERE CODFIL = '001' AND NUMPED = '%1'")
                               .arg(QString::fromLatin1(c.numped)));
        EXPECT_EQ(Valor(QStringLiteral("SELECT FLGEST FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '%1'")
                            .arg(QString::fromLatin1(c.numped))).toString(),
                  QString::fromLatin1(c.depois))
            << c.numped;
    }
    // An order inserted with the marker is open; one item delivered and one cancelled: delivered.
    Conexao()->ExecSQL("INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST) VALUES ('001', '     900', 'Y')");
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_PED WHERE NUMPED = '     900'").toString(), QStringLiteral("A"));
    Conexao()->ExecSQL("INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, FLGEST, CODMUL) VALUES "
                       "('001', '     900', 1, 'E', 0), ('001', '     900', 2, 'C', 0), ('001', '     900', 3, 'A', 0)");
    Conexao()->ExecSQL("UPDATE ZV_PED SET FLGEST = 'Y' WHERE NUMPED = '     900'");
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_PED WHERE NUMPED = '     900'").toString(), QStringLiteral("A"));
    Conexao()->ExecSQL("UPDATE ZV_IPE SET FLGEST = 'C' WHERE NUMPED = '     900' AND NUMITE = 3");
    Conexao()->ExecSQL("UPDATE ZV_PED SET FLGEST = 'Y' WHERE NUMPED = '     900'");
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_PED WHERE NUMPED = '     900'").toString(), QStringLiteral("E"));
    // Item sequences are given by the database when the row has none.
    EXPECT_EQ(Valor("SELECT LENGTH(SEQUEN) FROM ZV_IPE WHERE NUMPED = '     900' AND NUMITE = 1").toInt(), 10);
}

TEST_F(DadosPedido, RotinasDoBancoEServicosDoModulo)
{
    struct Caso {
        const char* modo;
        const char* filial;
        double esperado;
    };
    // The letters: C purchase price (the branch's stock row, else the last purchase), R
    // replacement cost (the stock row, else the grade item's), G/M managerial and fiscal
    // average cost of the branch, V the configuration's sale price; others 0.
    Conexao()->ExecSQL("INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, QTDMOV, VLRMOV,"
                       " GER_CUSTO, FIS_CUSTO) VALUES ('001', '001', '006001', 0, 0, AGORA() - INTERVAL '3 days', 'E', 10,"
                       " 12, 11, 10)");
    const QList<Caso> casos{{"C", "001", 1.18}, {"R", "001", 1.25}, {"R", "003", 1.20}, {"G", "001", 1.10},
                            {"M", "001", 1.00}, {"M", "003", 0},    {"V", "001", 2.50}, {"F", "001", 0},
                            {"Custo", "001", 1.18}};
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(Valor(QStringLiteral("SELECT ValoresProduto('%1', '001', '006001', 0, 0, '%2')")
                                   .arg(QString::fromLatin1(c.modo), QString::fromLatin1(c.filial))).toDouble(),
                         c.esperado)
            << c.modo << c.filial;
    // Without a stock row the purchase price is the last purchase's.
    EXPECT_DOUBLE_EQ(Valor("SELECT ValoresProduto('C', '001', '006001', 0, 0, '003')").toDouble(),
                     Valor("SELECT COALESCE(MAX(PRECOM), 0) FROM TV_GRA_DET WHERE FILMAT = '001' AND CODMAT = '006001'").toDouble());
    // The transfer form: the replacement cost the caller knows, other letters as usual.
    EXPECT_DOUBLE_EQ(Valor("SELECT ValoresProduto('R', '001', '006001', 0, 0, NULL, 1.5)").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Valor("SELECT ValoresProduto('V', '001', '006001', 0, 0, NULL, 1.5)").toDouble(), 2.50);
    EXPECT_DOUBLE_EQ(Valor("SELECT NVLZ(0, 1) + NVLZ(NULL, 2) + NVLZ(5, 1)").toDouble(), 8);
    EXPECT_EQ(Valor("SELECT AGREGATXT(X) FROM (VALUES ('a'), (NULL), ('b')) T(X)").toString(), QStringLiteral("a, b"));

    EXPECT_TRUE(dm->MesmaEmpresa("001", "002"));
    EXPECT_FALSE(dm->MesmaEmpresa("001", "003"));
    const QString s1 = dm->ProximaSequenciaItem();
    const QString s2 = dm->ProximaSequenciaItem();
    EXPECT_EQ(s1.size(), 10);
    EXPECT_EQ(s2.trimmed().toLongLong(), s1.trimmed().toLongLong() + 1);
    // PEDEXT counts per supplier.
    EXPECT_EQ(dm->ProximoPedext("001", "     8"), 7);
    EXPECT_EQ(dm->ProximoPedext("001", "   999"), 1);
    EXPECT_EQ(dm->PadraoAtualizaPreco(), QStringLiteral("T"));
    EXPECT_FALSE(dm->LeObrigaIcmsPedido());
}

} // namespace
