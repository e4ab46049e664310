// Settling purchase-order items on the real server, as the save of a purchase does inside its
// transaction: purchase items received against the demo orders of the supplier 001/   401
// (001/62: 24 screws and 20 nuts; 003/63: 12 screws; two customers wait for the screws of
// 001/62 with special orders of 6 and 8), checked in ZV_IPE, ZV_PED, ZV_IVEXIPE and ZV_IOR.
#include "ZVDCDCOM.h"
#include "ZVTestDb.h"
#include "ZVUBaixaPedidosCompra.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct Item {
    int numite;
    const char* codmat;
    double qtdmov;
    const char* pedido;  // "CODFIL;NUMPED;NUMITE;ORDITE" of its link, or ""
    bool movimenta = true;
};

class BaixaPedidosCompra : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
        cfop = Valor("SELECT MIN(CODTAB) FROM TD_CFO WHERE CFOATI = 'T' AND COALESCE(MOVEST_DCFO, 'T') = 'T'").toInt();
        cfopSemEstoque = Valor("SELECT MAX(CODTAB) FROM TD_CFO WHERE CFOATI = 'T'").toInt();
        ASSERT_NE(cfop, cfopSemEstoque);
        Conexao()->ExecSQL(QStringLiteral("UPDATE TD_CFO SET MOVEST_DCFO = 'F' WHERE CODTAB = %1").arg(cfopSemEstoque));
        Conexao()->ExecSQL("UPDATE ZV_IOR SET QTDVIN = 0 WHERE CODFIL = '001' AND TIPPED = 'E' AND NUMPED IN ('6210', '6211')");
    }
    void TearDown() override
    {
        DefineRespostaMensagens(nullptr);
        Conexao()->ExecSQL("DROP TRIGGER IF EXISTS TG_TESTE_IPE ON ZV_IPE");
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static QStringList Linhas(const QString& sql)
    {
        TZQuery q(Conexao());
        q.SQL().Add(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (int i = 0; i < q.FieldCount(); ++i)
                l << q.Fields(i).AsString().trimmed();
            r << l.join('|');
        }
        return r;
    }
    // The purchase items of the save, as the register's item datasets carry them.
    std::unique_ptr<TVirtualTable> Itens(const std::vector<Item>& itens)
    {
        auto t = std::make_unique<TVirtualTable>();
        for (const char* c : {"CODFIL", "SEQUEN", "FILMAT", "CODMAT", "OLDCODFIL", "OLDNUMPED"})
            t->AdicionaCampo(QString::fromLatin1(c), QMetaType::QString, 15);
        for (const char* c : {"NUMITE", "CODCOR", "CODTAM", "CODCFO", "OLDNUMITE", "OLDORDITE"})
            t->AdicionaCampo(QString::fromLatin1(c), QMetaType::Int);
        t->AdicionaCampo("QTDMOV", QMetaType::Double);
        t->AdicionaCampo("SALDO", QMetaType::Double).ReadOnly = true;
        t->AdicionaCampo("COM_DATOPE", QMetaType::QDateTime);
        t->Open();
        for (const Item& i : itens) {
            t->Append();
            t->FieldByName("CODFIL").SetValue("001");
            t->FieldByName("SEQUEN").SetValue("    990001");
            t->FieldByName("NUMITE").SetValue(i.numite);
            t->FieldByName("FILMAT").SetValue("001");
            t->FieldByName("CODMAT").SetValue(QString::fromLatin1(i.codmat));
            t->FieldByName("CODCOR").SetValue(0);
            t->FieldByName("CODTAM").SetValue(0);
            t->FieldByName("CODCFO").SetValue(i.movimenta ? cfop : cfopSemEstoque);
            t->FieldByName("QTDMOV").SetValue(i.qtdmov);
            t->FieldByName("COM_DATOPE").SetValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
            const QStringList p = QString::fromLatin1(i.pedido).split(';');
            if (p.size() == 4) {
                t->FieldByName("OLDCODFIL").SetValue(p[0]);
                t->FieldByName("OLDNUMPED").SetValue(QString(p[1]).rightJustified(8, ' '));
                t->FieldByName("OLDNUMITE").SetValue(p[2].toInt());
                t->FieldByName("OLDORDITE").SetValue(p[3].toInt());
            }
            t->Post();
        }
        return t;
    }
    // One save's settlement of the items, committed.
    std::unique_ptr<TBaixaPedidosCompra> Grava(TZQuery& itens, bool automatica, bool vinculado, const QString& finnfe = "1")
    {
        auto b = std::make_unique<TBaixaPedidosCompra>(Conexao(), Conexao(), dm->qrDin_Pedido, dm->qrCFOPItens);
        b->BaixaPedidos = automatica;
        b->PedidoVinculado = vinculado;
        b->Finalidade = finnfe;
        b->FilialFornecedor = "001";
        b->CodigoFornecedor = "   401";
        TTransacaoEscopo t(*Conexao());
        Passagem(*b, itens);
        b->ExecutaComandosPedidos();
        t.Commit();
        return b;
    }
    // One pass of the save over an item dataset, in the save's order: the settlement, each
    // item settled in edit mode, the order items written.
    static void Passagem(TBaixaPedidosCompra& b, TZQuery& itens)
    {
        b.PreparaBaixa(itens);
        const QDateTime agora = QDateTime::currentDateTime();
        for (itens.First(); !itens.Eof(); itens.Next()) {
            itens.Edit();
            b.BaixaItem(itens, agora);
            itens.Post();
        }
        b.GravaPedidos();
    }
    QString Pedido(const QString& codfil, const QString& numped)
    {
        return Valor(QStringLiteral("SELECT FLGEST FROM ZV_PED WHERE CODFIL = '%1' AND NUMPED = '%2'").arg(codfil, numped)).toString();
    }
    static QString ItensPedido(const QString& codfil, const QString& numped)
    {
        return Linhas(QStringLiteral("SELECT NUMITE, ORDITE, FLGEST, QTDITE, QTDPED, QTDCAN, QTDENT, VLRITE, BASICM, VLRICM,"
                                     " FILICO, SEQICO, NUMICO, FILORI, PEDORI, ITEORI FROM ZV_IPE"
                                     " WHERE CODFIL = '%1' AND NUMPED = '%2' ORDER BY NUMITE")
                          .arg(codfil, numped))
            .join('\n');
    }
    QStringList mensagens;
    std::unique_ptr<TdmRegCompras> dm;
    int cfop = 0, cfopSemEstoque = 0;
};

} // namespace

// Two partial receipts of linked items of one order: each order item keeps its received part
// ('E', pointing to the purchase item), the rests become consecutive new items 'A' that name
// their origin; the special orders of the screws follow: the one of 6 is split (5 stays, 1
// moves with a new SEQUEN and its sales order is brought up to date), the one of 8 moves
// whole and its sales order item's link status goes back to 'A'.
TEST_F(BaixaPedidosCompra, RecebimentoParcialDesdobraItensEEncomendas)
{
    const qint64 sequencia = Valor("SELECT last_value FROM sqivexipe").toLongLong();
    auto itens = Itens({{1, "006001", 5, "001;62;1;1"}, {2, "006002", 15, "001;62;2;2"}});
    auto b = Grava(*itens, false, true);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(ItensPedido("001", "      62").toStdString(),
              "1|1|E|5|0.4167|0|5|6|6|1.08|001|990001|1|||\n"
              "2|2|E|15|15|0|15|5.25|5.25|0.95|001|990001|2|||\n"
              "3|3|A|19|1.5833|0|0|22.8|22.8|4.1||||001|62|1\n"
              "4|4|A|5|5|0|0|1.75|1.75|0.32||||001|62|2");
    EXPECT_EQ(Pedido("001", "      62"), "2") << "no item fully received";
    // The purchase items' open rest on their orders.
    itens->First();
    EXPECT_DOUBLE_EQ(itens->FieldByName("SALDO").AsFloat(), 19);
    itens->Next();
    EXPECT_DOUBLE_EQ(itens->FieldByName("SALDO").AsFloat(), 5);
    EXPECT_EQ(Linhas("SELECT NUMPED, QTDENC, ITEIPE, FLGEST, SEQUEN > " + QString::number(sequencia)
                     + " FROM ZV_IVEXIPE WHERE NUMIPE = '      62' ORDER BY SEQUEN"),
              QStringList({"6210|5|1|E|false", "6211|8|3|E|false", "6210|1|3|E|true"}));
    EXPECT_EQ(Linhas("SELECT NUMPED, QTDVIN, FLGIVO FROM ZV_IOR WHERE CODFIL = '001' AND TIPPED = 'E' AND NUMPED IN ('6210', '6211')"
                     " ORDER BY NUMPED"),
              QStringList({"6210|6|V", "6211|0|A"}));
}

// Automatic settlement by grade item: the oldest order of the supplier is served first;
// received in full, its order is marked 'Y'; the newer one is split.
TEST_F(BaixaPedidosCompra, BaixaAutomaticaPorGradeMaisAntigoPrimeiro)
{
    auto itens = Itens({{1, "006001", 30, ""}});
    auto b = Grava(*itens, true, false);
    EXPECT_EQ(b->PedidosAtendidos, QStringList{"001;      62;"});
    EXPECT_EQ(ItensPedido("001", "      62").toStdString(),
              "1|1|E|24|2|0|24|28.8|28.8|5.18|001|990001|1|||\n"
              "2|2|A|20|20|0|0|7|7|1.26||||||");
    EXPECT_EQ(Pedido("001", "      62"), "2") << "marked 'Y', the database keeps it open while an item is open";
    EXPECT_EQ(ItensPedido("003", "      63").toStdString(),
              "1|1|E|6|0.5|0|6|7.2|7.2|1.3|001|990001|1|||\n"
              "2|2|A|6|0.5|0|0|7.2|7.2|1.3||||003|63|1");
    EXPECT_EQ(Pedido("003", "      63"), "2");
}

// One order item received by two purchase items: the second takes from the new item that
// holds the rest of the first split, and splits it again; the special order copied to that
// new item in this save stays with it.
TEST_F(BaixaPedidosCompra, ItemNovoRecebidoDeNovoNaMesmaGravacao)
{
    auto itens = Itens({{1, "006001", 10, "001;62;1;1"}, {2, "006001", 10, "001;62;1;1"}});
    Grava(*itens, false, true);
    EXPECT_EQ(Linhas("SELECT NUMITE, ORDITE, FLGEST, QTDITE, NUMICO, ITEORI FROM ZV_IPE WHERE CODFIL = '001'"
                     " AND NUMPED = '      62' AND CODMAT = '006001' ORDER BY NUMITE"),
              QStringList({"1|1|E|10|1|", "3|3|E|10|2|1", "4|4|A|4||3"}));
    EXPECT_EQ(Linhas("SELECT NUMPED, QTDENC, ITEIPE FROM ZV_IVEXIPE WHERE NUMIPE = '      62' ORDER BY SEQUEN"),
              QStringList({"6210|6|1", "6211|4|1", "6211|4|3"}));
}

// What settles nothing: ZV_IPE and ZV_PED stay as they were.
TEST_F(BaixaPedidosCompra, SemBaixa)
{
    const QString antes = ItensPedido("001", "      62") + ItensPedido("003", "      63");
    struct Caso {
        const char* nome;
        Item item;
        bool automatica, vinculado;
        const char* finnfe;
    };
    const Caso casos[] = {
        {"complementary note", {1, "006001", 5, "001;62;1;1"}, true, true, "2"},
        {"no automatic settlement and no order linked", {1, "006001", 5, "001;62;1;1"}, false, false, "1"},
        {"a CFOP that moves no stock", {1, "006001", 5, "001;62;1;1", false}, true, true, "1"},
        {"linked entry, item without a link", {1, "006001", 5, ""}, false, true, "1"},
        {"automatic, another supplier's grade item", {1, "006003", 5, ""}, true, false, "1"},
    };
    for (const Caso& c : casos) {
        auto itens = Itens({c.item});
        auto b = Grava(*itens, c.automatica, c.vinculado, c.finnfe);
        EXPECT_EQ((ItensPedido("001", "      62") + ItensPedido("003", "      63")).toStdString(), antes.toStdString()) << c.nome;
        EXPECT_EQ(Pedido("001", "      62"), "2") << c.nome;
        EXPECT_TRUE(b->ComandosPedidos.isEmpty()) << c.nome;
    }
}

// An order-item row that cannot be written shows the warning and the save goes on: the rows
// before it and everything after it commit.
TEST_F(BaixaPedidosCompra, FalhaAoGravarItemDePedidoNaoInterrompeAGravacao)
{
    Conexao()->ExecSQL("CREATE OR REPLACE FUNCTION TESTE_RECUSA_IPE() RETURNS TRIGGER AS $$ BEGIN"
                       " RAISE EXCEPTION 'item de pedido recusado'; END $$ LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_IPE BEFORE INSERT ON ZV_IPE FOR EACH ROW EXECUTE FUNCTION TESTE_RECUSA_IPE()");
    const QString encomendas = "SELECT NUMPED, QTDVIN, FLGIVO FROM ZV_IOR WHERE CODFIL = '001' AND TIPPED = 'E'"
                               " AND NUMPED IN ('6210', '6211') ORDER BY NUMPED";
    const QStringList encomendasAntes = Linhas(encomendas);
    auto itens = Itens({{1, "006001", 5, "001;62;1;1"}, {2, "006002", 20, "001;62;2;2"}});
    auto b = std::make_unique<TBaixaPedidosCompra>(Conexao(), Conexao(), dm->qrDin_Pedido, dm->qrCFOPItens);
    b->PedidoVinculado = true;
    b->Finalidade = "1";
    b->FilialFornecedor = "001";
    b->CodigoFornecedor = "   401";
    {
        TTransacaoEscopo t(*Conexao());
        Passagem(*b, *itens);
        Conexao()->ExecSQL("UPDATE ZV_PED SET OBSERV = 'gravada' WHERE CODFIL = '002' AND NUMPED = '      62'");
        t.Commit();
    }
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Aviso: Ocorreu o seguinte erro ao gravar itens de pedido: ")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("item de pedido recusado")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].endsWith(" na linha: 3\r\nIdentificação do Produto: 001|006001|0|0")) << mensagens[0].toStdString();
    EXPECT_EQ(Linhas("SELECT NUMITE, FLGEST, QTDITE FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '      62' ORDER BY NUMITE"),
              QStringList({"1|E|5", "2|E|20"}));
    EXPECT_EQ(Pedido("001", "      62"), "E") << "marked 'Y': every item delivered, the database closes it";
    EXPECT_EQ(Valor("SELECT OBSERV FROM ZV_PED WHERE CODFIL = '002' AND NUMPED = '      62'").toString(), "gravada");
    // The new item 3 was not written: the special orders of the screws stay whole on item 1.
    EXPECT_EQ(Linhas("SELECT NUMPED, QTDENC, ITEIPE FROM ZV_IVEXIPE WHERE NUMIPE = '      62' ORDER BY SEQUEN"),
              QStringList({"6210|6|1", "6211|8|1"}));
    EXPECT_EQ(Linhas(encomendas), encomendasAntes);
}

// Two saves receive the same order item at once: the second one waits on the order item the
// first has read (here it gives up after a short lock timeout) and, once the first commits,
// reads it settled and leaves the first one's rows as they were.
TEST_F(BaixaPedidosCompra, SegundaGravacaoEsperaOsItensLidosPelaPrimeira)
{
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    outra->ExecSQL("SET lock_timeout = '300ms'");
    TdmRegCompras dmOutra(nullptr, outra.get(), outra.get());
    const auto baixa = [](TZConnection* c, TdmRegCompras& d) {
        auto b = std::make_unique<TBaixaPedidosCompra>(c, c, d.qrDin_Pedido, d.qrCFOPItens);
        b->PedidoVinculado = true;
        b->Finalidade = "1";
        b->FilialFornecedor = "001";
        b->CodigoFornecedor = "   401";
        return b;
    };
    auto itensA = Itens({{1, "006001", 5, "001;62;1;1"}});
    auto itensB = Itens({{1, "006001", 5, "001;62;1;1"}});
    {
        TTransacaoEscopo t(*Conexao());
        auto a = baixa(Conexao(), *dm);
        ASSERT_TRUE(a->PreparaBaixa(*itensA));
        {
            TTransacaoEscopo tb(*outra);
            auto b = baixa(outra.get(), dmOutra);
            EXPECT_ANY_THROW(b->PreparaBaixa(*itensB)) << "the first save holds the order item it read";
        }
        const QDateTime agora = QDateTime::currentDateTime();
        for (itensA->First(); !itensA->Eof(); itensA->Next()) {
            itensA->Edit();
            a->BaixaItem(*itensA, agora);
            itensA->Post();
        }
        a->GravaPedidos();
        a->ExecutaComandosPedidos();
        t.Commit();
    }
    const QString depoisDaPrimeira = ItensPedido("001", "      62");
    {
        TTransacaoEscopo tb(*outra);
        auto b = baixa(outra.get(), dmOutra);
        Passagem(*b, *itensB);
        b->ExecutaComandosPedidos();
        tb.Commit();
    }
    EXPECT_EQ(ItensPedido("001", "      62").toStdString(), depoisDaPrimeira.toStdString());
    EXPECT_EQ(Linhas("SELECT NUMITE, FLGEST, QTDITE FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '      62' ORDER BY NUMITE"),
              QStringList({"1|E|5", "2|A|20", "3|A|19"}));
}

// The statements of the special-order changes: the copy of a link, the two updates, the
// sales order's procedure and its link status; quotes in values cannot change them.
TEST(Encomenda, ComandosDasAlteracoes)
{
    DefineTipoBanco(tbPostgreSQL);
    TEncomenda copia;
    copia.Operacao = 1;
    copia.Filial = "001";
    copia.Sequencia = "77";
    copia.SequenciaOrigem = "7'1";
    copia.QtdEncomenda = 2.5;
    copia.ItemNovo = 4;
    copia.FilialPedidoVenda = "001";
    copia.TipoPedidoVenda = "E";
    copia.PedidoVenda = "62'10";
    EXPECT_TRUE(copia.SQLVinculo().contains("SELECT CODFIL, '77',")) << copia.SQLVinculo().toStdString();
    EXPECT_TRUE(copia.SQLVinculo().contains("'E', 2.5, DATOPE,"));
    EXPECT_TRUE(copia.SQLVinculo().contains("FILIPE, NUMIPE, 4,"));
    EXPECT_TRUE(copia.SQLVinculo().endsWith("WHERE CODFIL = '001'\r\nAND SEQUEN = '7''1'")) << copia.SQLVinculo().toStdString();
    EXPECT_EQ(copia.SQLPedidoVenda(), "select PROCESSA_ENCOMENDA('001', '001', 'E', '62''10', 0) ;");

    TEncomenda altera;
    altera.Operacao = 2;
    altera.Filial = "001";
    altera.Sequencia = "5";
    altera.QtdEncomenda = 3;
    EXPECT_EQ(altera.SQLVinculo(), "UPDATE ZV_IVExIPE\r\nSET QTDENC = 3\r\nWHERE CODFIL = '001'\r\nAND SEQUEN = '5'");
    altera.ItemNovo = 9;
    EXPECT_EQ(altera.SQLVinculo(), "UPDATE ZV_IVExIPE\r\nSET ITEIPE = 9\r\nWHERE CODFIL = '001'\r\nAND SEQUEN = '5'");
    EXPECT_EQ(altera.SQLPedidoVenda(), "") << "no sales order";
    altera.FilialPedidoVenda = "002";
    altera.TipoPedidoVenda = "E";
    altera.PedidoVenda = "9";
    altera.ItemPedidoVenda = 2;
    EXPECT_EQ(altera.SQLPedidoVenda(), "UPDATE ZV_IOR\r\nSET FLGIVO = 'A'\r\nWHERE CODFIL = '002'\r\nAND TIPPED = 'E'\r\nAND NUMPED = '9'\r\nAND NUMITE = 2");
    TEncomenda nada;
    EXPECT_EQ(nada.SQLVinculo(), "");
}
