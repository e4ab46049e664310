// Saving a purchase order as a buyer does it: OK on a loaded or new order runs the checks
// (every failing one in one box), confirms the products the supplier never sold, and
// writes header, items, discounts and instalments in one transaction; a failure leaves the
// database as it was and the window with its edits. Also the supplier choice, the removal
// of an item and the numbering of rows.
#include "ZVCGrade.h"
#include "ZVDPedCompra.h"
#include "ZVFAchaBase.h"
#include "ZVFPedCompra.h"
#include "ZVFProdXFor.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <ostream>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '"' << l.join(QStringLiteral("\" | \"")).toStdString() << '"'; }

namespace {

class GravacaoPedido : public ZVDatabaseTest {
public:
    using ZVDatabaseTest::Conexao;
    void SetUp() override
    {
        mensagens.clear();
        perguntas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.titulo + ": " + m.mensagem;
                return int(idYes);
            }
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  2");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        dm = std::make_unique<TdmPedCompra>(nullptr, Conexao());
        janela = new TfrmPedCompra(nullptr, dm.get());
        janela->show();
    }
    void TearDown() override
    {
        if (janela) {
            DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idNo); });
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineLimitesPedido({}, {});
        DefineImpressaoPedido({});
    }
    void Digita(const QString& numero)
    {
        janela->EditCodigo->setText(numero);
        emit janela->EditCodigo->editingFinished();
        ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    QString Linhas(const QString& sql)
    {
        TZQuery q(Conexao());
        q.SQL().Add(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c;
            for (int i = 0; i < q.FieldCount(); ++i)
                c << q.Fields(i).AsString().trimmed();
            r << c.join(',');
        }
        return r.join('|');
    }
    QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
    void Muda(TZQuery* q, const char* campo, const QVariant& v)
    {
        if (q->State() == TZDataSetState::dsBrowse)
            q->Edit();
        TZField& f = q->FieldByName(QString::fromLatin1(campo));
        const bool ro = f.ReadOnly;
        f.ReadOnly = false;
        f.SetValue(v);
        f.ReadOnly = ro;
        if (q != dm->Pedido)
            q->Post();
    }
    // An item as the product fill would leave it (the grade item, its texts and values).
    void IncluiItem(const QString& codmat, double qtd, double valor, double ipi, double icms)
    {
        janela->ProtegeCamposItem(false);
        TZQuery* i = dm->Item;
        i->Append();
        const QVariantList v{"001", codmat, 0, 0, codmat == "006001" ? "PF6" : codmat == "006002" ? "PC6" : "AR6",
                             "PRODUTO " + codmat, qtd, 1, qtd, valor, valor, 0, ipi, icms, "001", "A", 0, "UN", "UN", "F"};
        const QStringList c{"FILMAT", "CODMAT", "CODCOR", "CODTAM", "CODBUS", "DESMAT", "QTDPED", "VALCON", "QTDITE", "VLRITE",
                            "VLRBRU", "VLRDES", "IPIITE", "ICMITE", "FILENT", "FLGEST", "CODMUL", "UNICOM", "UNIVEN", "DECIMA"};
        for (int k = 0; k < c.size(); ++k)
            i->FieldByName(c[k]).SetValue(v[k]);
        i->Post();
        janela->RenumeraLinhas(0);
        janela->ProtegeCamposItem(true);
    }
    void Instalment(const QString& numpar, const QDate& vencimento, double valor)
    {
        TZQuery* c = dm->Condicoes;
        c->Append();
        c->FieldByName("CODFIL").SetAsString(Txt(dm->Pedido, "CODFIL"));
        c->FieldByName("NUMPED").SetAsString(Txt(dm->Pedido, "NUMPED"));
        c->FieldByName("NUMPAR").SetAsString(numpar);
        c->FieldByName("DATVEN").SetAsDate(vencimento);
        c->FieldByName("VLRPAR").SetAsFloat(valor);
        c->Post();
    }
    // OK with the products-not-sold list answered by `confirma` (the items listed).
    bool Ok(bool confirma = true, QStringList* listados = nullptr)
    {
        QTimer::singleShot(0, [confirma, listados] {
            if (auto* d = qobject_cast<TfrmProdXFor*>(QApplication::activeModalWidget())) {
                if (listados)
                    for (int i = 0; i < d->grProdutos->DataSet()->RecordCount(); ++i)
                        *listados << d->grProdutos->DataSet()->ValorLinha(i, d->grProdutos->DataSet()->IndiceCampo("DESMAT")).toString();
                (confirma ? d->btOk : d->btCancelar)->click();
            }
        });
        mensagens.clear();
        return janela->OkBtnClick();
    }

    std::unique_ptr<TdmPedCompra> dm;
    QPointer<TfrmPedCompra> janela;
    QStringList mensagens, perguntas;
};

TEST_F(GravacaoPedido, CadaVerificacaoMostraSuaMensagemENadaEGravado)
{
    struct Caso {
        const char* nome;
        std::function<void(GravacaoPedido&)> muda;
        const char* mensagem;
    };
    const auto item = [](const char* campo, QVariant v) {
        return [campo, v](GravacaoPedido& t) {
            t.dm->Item->First();
            t.Muda(t.dm->Item, campo, v);
        };
    };
    const QList<Caso> casos{
        {"busca", item("CODBUS", QString()), "Não foi informado o código de busca para o item nº 1!"},
        {"referencia", item("CODMAT", "006003"), "Não é permitido alterar a referência do produto para o item nº 1!"},
        {"quantidade", item("QTDPED", 0), "Informe a quantidade para o item nº 1!"},
        {"valor", item("VLRITE", QVariant()), "Informe o valor para o item nº 1!"},
        {"decimais", item("QTDPED", 1.5), "Quantidade não pode ter decimais no item nº 1!"},
        {"produto", item("DESMAT", QString()), "Produto não foi encontrado no item nº1!"},
        {"icms", item("ICMITE", QVariant()), "% ICMS não foi Informado no item nº1!"},
        {"ipi", item("IPIITE", QVariant()), "IPI não foi Informado no item nº1!"},
        {"entrega", item("FILENT", "0"), "Filial de Entrega não informado no item nº 1!"},
        {"moeda", [](GravacaoPedido& t) { t.Muda(t.dm->Pedido, "CODMOE", 9); }, "Informe a moeda!"},
        {"datas",
         [](GravacaoPedido& t) {
             t.Muda(t.dm->Pedido, "DATENT", t.dm->Pedido->FieldByName("DATPED").AsDate().addDays(-1));
         },
         "Data de entrega deve ser maior que a do pedido!"},
        {"vencimentos",
         [](GravacaoPedido& t) {
             t.dm->Condicoes->First();
             t.Muda(t.dm->Condicoes, "DATVEN", QDate::currentDate().addMonths(3));
         },
         "As datas de vencimento no parcelamento do pedido não estão em ordem crescente!"},
        {"parcelamento",
         [](GravacaoPedido& t) {
             t.dm->Condicoes->First();
             t.Muda(t.dm->Condicoes, "VLRPAR", 30.79);
         },
         "O total do parcelamento da compra (61,57) é diferente do valor líquido (61,56)!"},
        {"desconto maior", [](GravacaoPedido& t) { t.Muda(t.dm->Pedido, "DESCON", 100); },
         "O valor de desconto é maior que o valor do pedido!"},
        {"liquido negativo", [](GravacaoPedido& t) { t.Muda(t.dm->Pedido, "VLRBON", 80); }, "O valor de total líquido é menor que zero!"},
        {"tipo do desconto",
         [](GravacaoPedido& t) {
             t.dm->qr_DescPed->First();
             t.Muda(t.dm->qr_DescPed, "TIPDES", QVariant());
         },
         // A posted line runs the cascade again: with both demo lines the net value no
         // longer matches the instalments, and both checks speak in one box.
         "O total do parcelamento da compra (61,56) é diferente do valor líquido (64,64)!\n\rInforme o tipo do desconto!"},
        {"previsao",
         [](GravacaoPedido& t) {
             t.Conexao()->ExecSQL("UPDATE ZV_CFG SET PRAZO_ENT_PEDIDO = 'T'");
             t.Muda(t.dm->Pedido, "DATENT", QVariant());
         },
         "Deve ser Informado a Previsão de Entrega!"},
    };
    const QString antes = Linhas("SELECT NUMITE, QTDPED, VLRITE, CODBUS FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '     101' ORDER BY NUMITE");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Digita("101");
        c.muda(*this);
        EXPECT_FALSE(Ok());
        EXPECT_EQ(mensagens.join('|').toStdString(), "Aviso: " + std::string(c.mensagem));
        EXPECT_TRUE(janela->Editando());
        EXPECT_TRUE(janela->OkBtn->isEnabled());
        janela->btDesfaz->click();
        ASSERT_FALSE(janela->Editando());
        Conexao()->ExecSQL("UPDATE ZV_CFG SET PRAZO_ENT_PEDIDO = 'F'");
    }
    EXPECT_EQ(Linhas("SELECT NUMITE, QTDPED, VLRITE, CODBUS FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '     101' ORDER BY NUMITE"), antes);

    // A new order with nothing in it: every failing check in one box, in their order.
    janela->btNovo->click();
    ASSERT_TRUE(janela->Editando());
    EXPECT_FALSE(Ok());
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe o fornecedor!\n\rInforme a moeda!\n\rInclua no mínimo um item de pedido!"});
}

TEST_F(GravacaoPedido, PedidoAlteradoGravaTudoEmUmaTransacao)
{
    Digita("101");
    // The screws: 2 boxes now; the nuts go; a header line and an instalment change.
    dm->Item->First();
    ASSERT_EQ(Txt(dm->Item, "CODMAT"), QStringLiteral("006001"));
    Muda(dm->Item, "QTDPED", 2);
    Muda(dm->Item, "QTDITE", 24);
    Muda(dm->Item, "VLRITE", 25.92);
    Muda(dm->Item, "IPIITE", 7);
    dm->Item->Next();
    ASSERT_EQ(Txt(dm->Item, "CODMAT"), QStringLiteral("006002"));
    janela->btExcluiItem->click();
    EXPECT_EQ(dm->Item->RecordCount(), 1);
    dm->qr_DescPed->Last();
    dm->qr_DescPed->Delete();
    // Instalments matching the new net value: (25.92 + 7%) less 5% = 26.35 (to the cent).
    janela->CalculaTotaisPedido();
    const double liquido = dm->Pedido->FieldByName("VLRLIQ").AsFloat();
    dm->Condicoes->First();
    Muda(dm->Condicoes, "VLRPAR", liquido - 10);
    dm->Condicoes->Next();
    dm->Condicoes->Delete();
    Instalment(" 9", QDate::currentDate().addDays(40), 10);
    const double cusrepAntes = Valor("SELECT CUSREP FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '006001'").toDouble();

    ASSERT_TRUE(Ok()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(janela->Fichario->currentWidget(), janela->tsGeral);

    // Header totals from the items, status given back by the database, the user kept.
    EXPECT_EQ(Linhas("SELECT FLGEST, QTDTOT, VLRTOT, DESCON, VLRLIQ, FILUSU, CODUSU FROM ZV_PED "
                     "WHERE CODFIL = '001' AND NUMPED = '     101'"),
              QStringLiteral("A,2,27.73,-1.39,26.35,001,2"));
    // The nuts' row is gone; the washer (not listed in table 1) is untouched; numbers kept.
    EXPECT_EQ(Linhas("SELECT NUMITE, ORDITE, CODMAT, QTDPED, IPIITE FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '     101' "
                     "ORDER BY NUMITE"),
              QStringLiteral("1,1,006001,2,7|4,3,006003,10,0"));
    EXPECT_EQ(Linhas("SELECT NUMDES, DESCON FROM ZV_PEDXDDES WHERE CODFIL = '001' AND NUMPED = '     101' ORDER BY NUMDES"),
              QStringLiteral("1,5"));
    EXPECT_EQ(Linhas("SELECT NUMPAR, VLRPAR FROM ZV_CPE WHERE CODFIL = '001' AND NUMPED = '     101' ORDER BY NUMPAR"),
              QString("1,%1|2,10").arg(QString::number(liquido - 10, 'f', 2)));
    // The supplier remembers the new IPI; the screws' price formation follows the order.
    EXPECT_EQ(Valor("SELECT PERIPI FROM ZV_PXF WHERE FILMAT = '001' AND CODMAT = '006001' AND FILFOR = '001' AND CODFOR = '     8'")
                  .toDouble(),
              7.0);
    EXPECT_NE(Valor("SELECT CUSREP FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '006001'").toDouble(), cusrepAntes);
    EXPECT_NEAR(Valor("SELECT CUSREP FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '006001'").toDouble(), 25.92 * 1.07 / 24, 0.0001);

    // Loaded again, the window shows what was written.
    Digita("101");
    EXPECT_EQ(dm->Item->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(dm->Item->FieldByName("QTDPED").AsFloat(), 2);
    EXPECT_EQ(dm->Condicoes->RecordCount(), 2);
    janela->btDesfaz->click();
}

TEST_F(GravacaoPedido, NovoPedidoComFornecedorEProdutosNaoVendidos)
{
    // The supplier's usual surcharge and lead time.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET DESCON = 3, TIPDES = 1, PREENT = 10 WHERE FILCLI = '001' AND CODCLI = '     8'");
    janela->btNovo->click();
    ASSERT_TRUE(janela->Editando());
    const QString numped = Txt(dm->Pedido, "NUMPED");
    Muda(dm->Pedido, "FILFOR", "001");
    janela->edCODFOR->setText("8");
    janela->DBCODFORExit();
    EXPECT_EQ(Txt(dm->Pedido, "CODFOR"), QStringLiteral("     8"));
    EXPECT_EQ(dm->Pedido->FieldByName("DATENT").AsDate(), dm->Pedido->FieldByName("DATPED").AsDate().addDays(10));
    ASSERT_EQ(dm->qr_DescPed->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(dm->qr_DescPed->FieldByName("DESCON").AsFloat(), -3);
    EXPECT_EQ(Txt(dm->qr_DescPed, "TIPO"), QStringLiteral("Acréscimo"));
    // The same supplier again keeps the lines as they are.
    Muda(dm->qr_DescPed, "DIGITAVEL", 4);
    janela->DBCODFORExit();
    ASSERT_EQ(dm->qr_DescPed->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(dm->qr_DescPed->FieldByName("DIGITAVEL").AsFloat(), 4);
    Muda(dm->qr_DescPed, "TIPO", QStringLiteral("Acréscimo"));

    Muda(dm->Pedido, "CODMOE", 1);
    IncluiItem("006001", 10, 100, 0, 18);
    IncluiItem("006003", 5, 2, 0, 18);
    EXPECT_EQ(janela->ContadorNumeroItem(), 2);
    janela->CalculaTotaisPedido();
    EXPECT_DOUBLE_EQ(dm->Pedido->FieldByName("VLRLIQ").AsFloat(), 106.08);
    // The washer has no link to the supplier: listed and confirmed.
    QStringList listados;
    ASSERT_TRUE(Ok(true, &listados)) << mensagens.join('|').toStdString();
    EXPECT_EQ(listados, QStringList{"ARRUELA 6MM"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PXF WHERE FILMAT = '001' AND CODMAT = '006003' AND FILFOR = '001' "
                    "AND CODFOR = '     8' AND TIPFOR = 'F'")
                  .toInt(),
              1);
    EXPECT_EQ(Linhas("SELECT FLGEST, FILFOR, CODFOR, CODMOE, QTDTOT, VLRLIQ, FILUSU FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '"
                     + numped + "'"),
              QStringLiteral("A,001,8,1,15,106.08,001"));
    EXPECT_EQ(Linhas("SELECT NUMITE, ORDITE, CODMAT, QTDPED, FILENT FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '" + numped
                     + "' ORDER BY NUMITE"),
              QStringLiteral("1,1,006001,10,001|2,2,006003,5,001"));
    EXPECT_EQ(Linhas("SELECT NUMDES, DESCON, TIPDES FROM ZV_PEDXDDES WHERE CODFIL = '001' AND NUMPED = '" + numped + "'"),
              QStringLiteral("1,-4,1"));
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT SEQUEN) FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '" + numped + "'").toInt(), 2);
}

TEST_F(GravacaoPedido, FalhaNaGravacaoDesfazTudoEMantemAsEdicoes)
{
    Digita("106");
    dm->Item->First();
    Muda(dm->Item, "QTDPED", 4);
    Muda(dm->Item, "QTDITE", 48);
    Muda(dm->Item, "VLRITE", 57.60);
    janela->CalculaTotaisPedido();
    Instalment(" 1", QDate::currentDate().addDays(30), dm->Pedido->FieldByName("VLRLIQ").AsFloat());
    const QString antes = Linhas("SELECT P.VLRTOT, P.SIGNAT, I.QTDPED, (SELECT COUNT(*) FROM ZV_CPE C WHERE C.CODFIL = P.CODFIL "
                                 "AND C.NUMPED = P.NUMPED) FROM ZV_PED P JOIN ZV_IPE I ON I.CODFIL = P.CODFIL AND I.NUMPED = P.NUMPED "
                                 "WHERE P.CODFIL = '001' AND P.NUMPED = '     106'");
    // The instalments are written last: refusing them must undo header and items too.
    Conexao()->ExecSQL("CREATE FUNCTION TST_RECUSA() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'parcela recusada'; END $$ "
                       "LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TST_RECUSA BEFORE INSERT ON ZV_CPE FOR EACH ROW EXECUTE FUNCTION TST_RECUSA()");
    EXPECT_FALSE(Ok());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Erro: Erro ao gravar pedido.\r\n"))) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("parcela recusada")));
    EXPECT_EQ(Linhas("SELECT P.VLRTOT, P.SIGNAT, I.QTDPED, (SELECT COUNT(*) FROM ZV_CPE C WHERE C.CODFIL = P.CODFIL "
                     "AND C.NUMPED = P.NUMPED) FROM ZV_PED P JOIN ZV_IPE I ON I.CODFIL = P.CODFIL AND I.NUMPED = P.NUMPED "
                     "WHERE P.CODFIL = '001' AND P.NUMPED = '     106'"),
              antes);
    EXPECT_TRUE(janela->Editando());
    EXPECT_TRUE(janela->OkBtn->isEnabled());
    dm->Item->First();
    EXPECT_DOUBLE_EQ(dm->Item->FieldByName("QTDPED").AsFloat(), 4);
    EXPECT_EQ(dm->Condicoes->RecordCount(), 1);

    // The cause gone, the same edits save.
    Conexao()->ExecSQL("DROP TRIGGER TST_RECUSA ON ZV_CPE");
    ASSERT_TRUE(Ok()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("SELECT I.QTDPED, (SELECT COUNT(*) FROM ZV_CPE C WHERE C.CODFIL = P.CODFIL AND C.NUMPED = P.NUMPED) "
                     "FROM ZV_PED P JOIN ZV_IPE I ON I.CODFIL = P.CODFIL AND I.NUMPED = P.NUMPED "
                     "WHERE P.CODFIL = '001' AND P.NUMPED = '     106'"),
              QStringLiteral("4,1"));
}

TEST_F(GravacaoPedido, EntregueOuAutorizadoNaoGravaELimitesDecidem)
{
    // A delivered order: nothing is written, the window returns to browse mode.
    const QString antes = Linhas("SELECT SIGNAT, ATU_EM FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '     105'");
    int impressos = 0;
    DefineImpressaoPedido([&impressos](TfrmPedCompra&) { ++impressos; });
    Digita("105");
    janela->MenuPadrao->trigger();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(impressos, 1);
    EXPECT_EQ(Linhas("SELECT SIGNAT, ATU_EM FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '     105'"), antes);

    // The branch limit stops an open order before anything; the user limits too.
    bool filial = false, usuario = true;
    DefineLimitesPedido([&filial](TfrmPedCompra&) { return filial; }, [&usuario](TfrmPedCompra&) { return usuario; });
    Digita("103");
    EXPECT_FALSE(Ok());
    EXPECT_TRUE(janela->Editando());
    EXPECT_TRUE(janela->OkBtn->isEnabled());
    filial = true;
    usuario = false;
    EXPECT_FALSE(Ok());
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '     103'").toString(), QStringLiteral("0"));
    usuario = true;
    janela->btDesfaz->click();
}

TEST_F(GravacaoPedido, ExcluirItemBaixaOsTotaisEOsDescontosDoItem)
{
    Digita("101");
    dm->Item->First();
    ASSERT_EQ(Txt(dm->Item, "CODMAT"), QStringLiteral("006001"));
    // 1 box at 12.96 with 5% IPI and 1.00 of freight.
    Muda(dm->Item, "VLRFRE", 1.0);
    Muda(dm->Pedido, "VLRFRE", 1.0);
    const double qtdtot = dm->Pedido->FieldByName("QTDTOT").AsFloat();
    const double vlrtot = dm->Pedido->FieldByName("VLRTOT").AsFloat();
    const QString sequen = Txt(dm->Item, "SEQUEN");
    ASSERT_EQ(dm->quDescon->RecordCount(), 1);
    janela->btExcluiItem->click();
    EXPECT_EQ(dm->Item->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(dm->Pedido->FieldByName("QTDTOT").AsFloat(), qtdtot - 1);
    EXPECT_NEAR(dm->Pedido->FieldByName("VLRTOT").AsFloat(), vlrtot - 13.608, 0.0001);
    EXPECT_DOUBLE_EQ(dm->Pedido->FieldByName("VLRFRE").AsFloat(), 0);
    // The remaining item is item 1 on the list; the removed one's number is not reused.
    dm->Item->First();
    EXPECT_EQ(Txt(dm->Item, "ORDITE"), QStringLiteral("1"));
    EXPECT_EQ(Txt(dm->Item, "NUMITE"), QStringLiteral("3"));
    IncluiItem("006001", 1, 12, 0, 18);
    dm->Item->Last();
    EXPECT_EQ(Txt(dm->Item, "NUMITE"), QStringLiteral("5"));
    EXPECT_NE(Txt(dm->Item, "SEQUEN"), sequen);
    janela->btDesfaz->click();

    // A delivered item stays.
    Digita("105");
    janela->DBGridItens->ReadOnly = false;
    janela->btExcluiItemDeCompraClick();
    EXPECT_EQ(mensagens.join('|'), QStringLiteral("Aviso: Não é possível eliminar um item já entregue."));
    EXPECT_EQ(dm->Item->RecordCount(), 1);
    janela->btDesfaz->click();
}

TEST_F(GravacaoPedido, ValorLiquidoERenumeracaoDasParcelas)
{
    Digita("101");
    Muda(dm->Pedido, "VLRTOT", 100);
    Muda(dm->Pedido, "OUTTAX", 5);
    Muda(dm->Pedido, "VLRFRE", 2.5);
    Muda(dm->Pedido, "VLRBON", 1);
    Muda(dm->Pedido, "DESCON", -10);
    janela->CalcVlrLiqExit();
    EXPECT_DOUBLE_EQ(dm->Pedido->FieldByName("VLRLIQ").AsFloat(), 96.5);
    // Instalments keep their order and get numbers 1..n and their total.
    Instalment("7", QDate::currentDate().addDays(60), 10.25);
    janela->RenumeraLinhas(1);
    QStringList numeros;
    for (dm->Condicoes->First(); !dm->Condicoes->Eof(); dm->Condicoes->Next())
        numeros << Txt(dm->Condicoes, "NUMPAR");
    EXPECT_EQ(numeros, (QStringList{" 1", " 2", " 3"}));
    EXPECT_DOUBLE_EQ(janela->ValorParcelamento(), 30.78 + 30.78 + 10.25);
    janela->btDesfaz->click();
}

} // namespace
