// Saving a purchase order as a buyer does it: OK on a loaded or new order runs the checks
// (every failing one in one box), confirms the products the supplier never sold, and
// writes header, items, discounts and instalments in one transaction; a failure leaves the
// database as it was and the window with its edits. Also the supplier choice, the removal
// of an item and the numbering of rows.
#include "ZVCGrade.h"
#include "ZVDPedCompra.h"
#include "ZVFAchaBase.h"
#include "ZVFDescontos.h"
#include "ZVFDigitacaoAtacado.h"
#include "ZVFLCGRA.h"
#include "ZVFPedCompra.h"
#include "ZVFProdXFor.h"
#include "ZVFRELAT.h"
#include "ZVFReportPedido.h"
#include "ZVRRelatorio.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteGuarda.h"
#include "ZVTesteMenus.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"
#include "ZVUPedCompra.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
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
        // A search or entry window nobody drives is recorded and closed, never left waiting.
        dialogos.clear();
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            dialogos << QString::fromLatin1(d.metaObject()->className());
            d.reject();
        });
        guarda = GuardaJanelasSemRoteiro(dialogos);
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
        delete guarda;
        DefineLimitesPedido({}, {});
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
    QStringList mensagens, perguntas, dialogos;
    QTimer* guarda = nullptr;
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
             t.Muda(t.dm->Condicoes, "VLRPAR", 8.54);
         },
         "O total do parcelamento da compra (17,08) é diferente do valor líquido (17,07)!"},
        // A typed discount stands only without discount lines.
        {"desconto maior",
         [](GravacaoPedido& t) {
             while (!t.dm->qr_DescPed->IsEmpty())
                 t.dm->qr_DescPed->Delete();
             t.Muda(t.dm->Pedido, "DESCON", 100);
         },
         "O valor de desconto é maior que o valor do pedido!"},
        {"liquido negativo", [](GravacaoPedido& t) { t.Muda(t.dm->Pedido, "VLRBON", 80); }, "O valor de total líquido é menor que zero!"},
        {"tipo do desconto",
         [](GravacaoPedido& t) {
             t.dm->qr_DescPed->First();
             t.Muda(t.dm->qr_DescPed, "TIPDES", QVariant());
         },
         "Informe o tipo do desconto!"},
        {"previsao",
         [](GravacaoPedido& t) {
             t.Conexao()->ExecSQL("UPDATE ZV_CFG SET PRAZO_ENT_PEDIDO = 'T'");
             t.Muda(t.dm->Pedido, "DATENT", QVariant());
         },
         "Deve ser Informado a Previsão de Entrega!"},
        {"fornecedor inexistente",
         [](GravacaoPedido& t) {
             t.Muda(t.dm->Pedido, "CODFOR", "   999");
             t.janela->edCODFOR->setText("999");
         },
         "Fornecedor não existe!"},
        {"endereco desativado",
         [](GravacaoPedido& t) {
             t.Conexao()->ExecSQL("UPDATE ZV_END SET SIGNAT = -1 WHERE FILCLI = '001' AND CODCLI = '     8'");
             t.dm->AbreEnderecos("001", "     8");
         },
         "Não é possível registrar um pedido de compra com o endereço desativado."},
        {"pedido eletronico",
         [](GravacaoPedido& t) {
             t.Conexao()->ExecSQL("UPDATE ZV_CLI SET PEDELE = 'T' WHERE FILCLI = '001' AND CODCLI = '     8'");
             t.janela->edCONVEN->show();
             t.janela->edCONVEN->clear();
         },
         "Condição de Pagamento deve ser informada para Fornecedores que utilizam pedido eletrônico!"},
    };
    const QString antes = Linhas("SELECT NUMITE, QTDPED, VLRITE, CODBUS FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '     101' ORDER BY NUMITE");
    // The checks read the totals of the items the window lists (screws and nuts, 17.108;
    // less 5 % and plus 5 %: 17.07 net): the instalments of order 101 add up to that, and a
    // case that changes the net value goes without instalments.
    const QStringList mudaLiquido{"valor", "ipi", "desconto maior", "liquido negativo"};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // What a case changes in the database goes back with the transaction (a refused
        // save writes nothing, so nothing else is undone).
        Conexao()->StartTransaction();
        Conexao()->ExecSQL("UPDATE ZV_CPE SET VLRPAR = CASE NUMPAR WHEN ' 1' THEN 8.53 ELSE 8.54 END"
                           " WHERE CODFIL = '001' AND NUMPED = '     101'");
        Digita("101");
        if (mudaLiquido.contains(QLatin1String(c.nome)))
            while (!dm->Condicoes->IsEmpty())
                dm->Condicoes->Delete();
        c.muda(*this);
        EXPECT_FALSE(Ok());
        EXPECT_EQ(mensagens.join('|').toStdString(), "Aviso: " + std::string(c.mensagem));
        EXPECT_TRUE(janela->Editando());
        EXPECT_TRUE(janela->OkBtn->isEnabled());
        janela->btDesfaz->click();
        Conexao()->Rollback();
        ASSERT_FALSE(janela->Editando());
        janela->edCONVEN->hide();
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

    // Header totals from the items, status given back by the database, the user kept. The
    // stored parts add up: 27.7344 less 5 % is 26.35 net with a discount of 1.38 (not the
    // 1.39 that rounding the discount on its own gives).
    EXPECT_EQ(Linhas("SELECT FLGEST, QTDTOT, VLRTOT, DESCON, VLRLIQ, FILUSU, CODUSU FROM ZV_PED "
                     "WHERE CODFIL = '001' AND NUMPED = '     101'"),
              QStringLiteral("A,2,27.73,-1.38,26.35,001,2"));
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
    // The customer's special order waiting for screws is linked to the changed item.
    EXPECT_EQ(Linhas("SELECT FLGEST, FILIPE, NUMIPE, ITEIPE, QTDENC FROM ZV_IVEXIPE WHERE NUMPED = '9101'"),
              QStringLiteral("E,001,101,1,6"));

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
    // The printout's report window is counted and closed.
    int impressos = 0;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&impressos] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && r->isVisible()) {
                ++impressos;
                r->reject();
            }
    });
    vigia.start();
    Digita("105");
    janela->MenuPadrao->trigger();
    vigia.stop();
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

TEST_F(GravacaoPedido, ModeloDaPastaDeRelatoriosNoSalvaEImprime)
{
    // An order template kept in the configured report folder, under PEDIDOS.
    QTemporaryDir pasta;
    const QString base = pasta.filePath("relatorios");
    ASSERT_TRUE(QDir().mkpath(base + "/PEDIDOS"));
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(base));
    {
        TfrmReportPedido modelos(dm.get());
        TRBModelo m = modelos.rpPedido->Modelo;
        m.nome = "Cotacao";
        MarcaModelo(m, "COTACAO DA PASTA PEDIDOS");
        m.Salva(base + "/PEDIDOS/Cotacao.RTM");
    }
    Digita("106");
    dm->Item->First();
    Muda(dm->Item, "QTDPED", 4);
    Muda(dm->Item, "QTDITE", 48);
    Muda(dm->Item, "VLRITE", 57.60);
    janela->CalculaTotaisPedido();
    Instalment(" 1", QDate::currentDate().addDays(30), dm->Pedido->FieldByName("VLRLIQ").AsFloat());
    // OK's menu, then "Salva e Imprime": "Padrão", the branch's submenu and the template.
    QMenu* modelos = ZVControles::AbreMenu(janela->pmOk, janela->MenuItemSalvaImprime);
    ASSERT_TRUE(modelos->isVisible());
    QAction* modelo = ZVControles::ItemDoMenu(modelos, "Cotacao");
    ZVControles::FechaMenu(janela->pmOk);
    ASSERT_TRUE(modelo) << "the template of the report folder";
    QString arquivo;
    TImpressaoTeste impressao;
    impressao.pdf = pasta.filePath("pedido.pdf");
    impressao.aberto = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && r->isVisible())
                arquivo = r->ObtemRelatorio()->TemplateFileName;
    };
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TfrmProdXFor*>(QApplication::activeModalWidget()))
            d->btOk->click();
    });
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { modelo->trigger(); }, impressao), 1);
    EXPECT_FALSE(janela->Editando()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT QTDPED FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '     106' ORDER BY NUMITE LIMIT 1").toDouble(), 4);
    EXPECT_EQ(arquivo, base + "/PEDIDOS/Cotacao.RTM");
    EXPECT_TRUE(TextoPdf(impressao.pdf).contains("COTACAO DA PASTA PEDIDOS"));
    EXPECT_TRUE(janela->MenuItemSalvaImprime->isChecked());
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

TEST_F(GravacaoPedido, ItensEntramPeloCodigoPelaSelecaoEPelaMatriz)
{
    // Base references of their own, so that a grade reference names one item only (a code
    // that is also a base reference makes the reference search ask for the cell).
    Conexao()->ExecSQL("UPDATE ZV_PRO SET REFBAS = TRIM(REFBAS) || '-B' WHERE FILMAT = '001' AND CODMAT IN ('006002', '006003')");
    Digita("106");
    TZQuery* item = dm->Item;
    ASSERT_EQ(item->RecordCount(), 1);
    // The cell of a field in the dataset's current row.
    const auto celula = [&](const char* campo) {
        TZDataSetModel* m = janela->DBGridItens->Modelo();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->CampoDaColuna(c) >= 0 && item->Fields(m->CampoDaColuna(c)).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
                return m->index(item->RecNo() - 1, c);
        return QModelIndex();
    };
    // A new row, its search code typed and the cell left, as the buyer does.
    const auto digitaCodigo = [&](const QString& codigo) {
        janela->btIncluiItem->click();
        janela->DBGridItens->setCurrentIndex(celula("CODBUS"));
        if (!codigo.isEmpty())
            item->FieldByName("CODBUS").SetAsString(codigo);
        janela->DBGridItens->setCurrentIndex(celula("QTDPED"));
    };
    digitaCodigo("PC6");
    ASSERT_EQ(item->RecordCount(), 2) << (mensagens + dialogos).join('|').toStdString();
    item->Last();
    EXPECT_EQ(Txt(item, "DESMAT"), QStringLiteral("PORCA 6MM"));
    EXPECT_EQ(Txt(item, "REFPRO"), QStringLiteral("PC6"));
    EXPECT_EQ(Txt(item, "CODBUS"), QStringLiteral("PC6"));
    EXPECT_EQ(Txt(item, "NUMITE"), QStringLiteral("2"));
    EXPECT_EQ(Txt(item, "ORDITE"), QStringLiteral("2"));
    EXPECT_EQ(Txt(item, "NOVO_ITEM"), QStringLiteral("T"));
    EXPECT_FALSE(Txt(item, "SEQUEN").trimmed().isEmpty());
    // The purchase price of the branch's stock row is the unit value.
    EXPECT_DOUBLE_EQ(item->FieldByName("VLRUNI").AsFloat(), 0.33);
    EXPECT_DOUBLE_EQ(item->FieldByName("VLRUSD").AsFloat(), 0.33);

    // A code that matches nothing leaves the row as it was.
    dialogos.clear();
    digitaCodigo("XYZ-NADA");
    EXPECT_TRUE(Txt(item, "CODBUS").isEmpty());
    EXPECT_TRUE(Txt(item, "DESMAT").isEmpty());
    item->Cancel();
    EXPECT_EQ(item->RecordCount(), 2);

    // A product the branch does not buy is dropped with the message.
    Conexao()->ExecSQL("UPDATE ZV_SAL SET FAZCMP = 'F' WHERE CODFIL = '001' AND FILMAT = '001' AND CODMAT = '006003'");
    mensagens.clear();
    digitaCodigo("AR6");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Esse Produto não pode ser comprado nessa Filial!"});
    EXPECT_EQ(item->RecordCount(), 2);
    Conexao()->ExecSQL("UPDATE ZV_SAL SET FAZCMP = 'T' WHERE CODFIL = '001' AND FILMAT = '001' AND CODMAT = '006003'");

    // No code: the grade multi-selection; two ticked items make two rows.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        ASSERT_NE(qobject_cast<TfrmAchaGra*>(&d), nullptr);
        d.Digita("edGradeInicia", "CAMISA");
        d.Tecla(Qt::Key_F4);
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_Space);
        d.EscolheLinha(1);
        d.Tecla(Qt::Key_Space);
        d.Tecla(Qt::Key_F12);
    });
    digitaCodigo(QString());
    DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
        dialogos << QString::fromLatin1(d.metaObject()->className());
        d.reject();
    });
    ASSERT_EQ(item->RecordCount(), 4) << mensagens.join('|').toStdString();
    QStringList refs;
    for (item->First(); !item->Eof(); item->Next())
        refs << Txt(item, "ORDITE") + ":" + Txt(item, "DESMAT").left(6);
    EXPECT_EQ(refs, (QStringList{"1:PARAFU", "2:PORCA ", "3:CAMISA", "4:CAMISA"}));

    // Nothing ticked: the warning, and the new row goes.
    mensagens.clear();
    digitaCodigo(QString());
    EXPECT_EQ(mensagens, QStringList{"Aviso: Nenhum Produto foi selecionado !"});
    EXPECT_EQ(item->RecordCount(), 4);

    // Wholesale typing: the base reference opens the colour-by-size matrix; only existing
    // cells are typed; two sizes of one colour come back in size order.
    Conexao()->ExecSQL("UPDATE TD_FIL SET DIGITACAO_ATACADO = 'T' WHERE CODFIL = '001'");
    bool celulaInexistente = true;
    QTimer::singleShot(0, [&celulaInexistente] {
        auto* m = qobject_cast<TfrmDigitacaoAtacado*>(QApplication::activeModalWidget());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Digitação Para Atacado"));
        EXPECT_EQ(m->lbDESMAT->text(), QStringLiteral("TENIS CORRIDA"));
        TZQuery* g = m->grMatriz->DataSet();
        ASSERT_EQ(g->RecordCount(), 2);
        celulaInexistente = m->CelulaExiste(1, "T_5322");
        // Typed cell by cell, as the buyer moves through the matrix.
        const auto digita = [m, g](int linha, const QString& campo, double valor) {
            TZDataSetModel* modelo = m->grMatriz->Modelo();
            for (int c = 0; c < modelo->columnCount(); ++c)
                if (modelo->CampoDaColuna(c) >= 0 && g->Fields(modelo->CampoDaColuna(c)).FieldName() == campo)
                    m->grMatriz->setCurrentIndex(modelo->index(linha, c));
            g->Edit();
            g->FieldByName(campo).SetAsFloat(valor);
            g->Post();
        };
        // The colour without that size cannot be typed.
        EXPECT_THROW(digita(1, "T_5322", 5), Exception);
        g->Cancel();
        digita(0, "T_5322", 3);
        digita(0, "T_5321", 2);
        m->OkClick();
    });
    digitaCodigo("PR177");
    Conexao()->ExecSQL("UPDATE TD_FIL SET DIGITACAO_ATACADO = 'F' WHERE CODFIL = '001'");
    EXPECT_FALSE(celulaInexistente);
    ASSERT_EQ(item->RecordCount(), 6) << mensagens.join('|').toStdString();
    QStringList atacado;
    item->Last();
    item->Prior();
    for (; !item->Eof(); item->Next())
        atacado << Txt(item, "REFPRO") + "=" + QString::number(item->FieldByName("QTDPED").AsFloat());
    EXPECT_EQ(atacado, (QStringList{"PR177-P38=2", "PR177-P39=3"}));

    // A 10 % discount typed in the nuts' discount dialog.
    item->First();
    item->Next();
    ASSERT_EQ(Txt(item, "REFPRO"), QStringLiteral("PC6"));
    const QString seqPorca = Txt(item, "SEQUEN");
    QTimer::singleShot(0, [this] {
        auto* d = qobject_cast<TFrmDescontos*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->btInclui->click();
        dm->quDescon->FieldByName("DESCON").SetAsFloat(10);
        dm->quDescon->FieldByName("TIPDES").SetAsInteger(1);
        d->btOk->click();
    });
    janela->btDescontoItem->click();
    EXPECT_EQ(Txt(item, "TRODES"), QStringLiteral("T"));

    // The buyer completes the new rows (quantity, value, delivery branch) and saves: every
    // row entered reaches the order, the new grade items linked to the supplier.
    for (item->First(); !item->Eof(); item->Next()) {
        if (Txt(item, "NOVO_ITEM") != QLatin1String("T"))
            continue;
        if (item->FieldByName("QTDPED").IsNull())
            Muda(item, "QTDPED", 1);
        Muda(item, "QTDITE", item->FieldByName("QTDPED").AsFloat());
        Muda(item, "VLRITE", 10);
        Muda(item, "FILENT", "001");
    }
    janela->CalculaTotaisPedido();
    ASSERT_TRUE(Ok(true)) << (mensagens + dialogos).join('|').toStdString();
    EXPECT_EQ(Linhas("SELECT I.ORDITE, G.REFPRO, I.QTDPED FROM ZV_IPE I JOIN ZV_GRA G ON G.FILMAT = I.FILMAT AND G.CODMAT = I.CODMAT "
                     "AND G.CODCOR = I.CODCOR AND G.CODTAM = I.CODTAM WHERE I.CODFIL = '001' AND I.NUMPED = '     106' "
                     "AND I.ORDITE >= 5 ORDER BY I.ORDITE"),
              QStringLiteral("5,PR177-P38,2|6,PR177-P39,3"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '     106'").toInt(), 6);
    // The nuts' discount line, and the supplier remembers it for the grade item.
    EXPECT_EQ(Linhas("SELECT NUMDES, DESCON, TIPDES FROM ZV_DXI WHERE CODFIL = '001' AND SEQIPE = '" + seqPorca + "'"),
              QStringLiteral("1,10,1"));
    EXPECT_EQ(Linhas("SELECT NUMDES, DESCON FROM ZV_DXG WHERE CODFIL = '001' AND FILMAT = '001' AND CODMAT = '006002' "
                     "AND FILFOR = '001' AND CODFOR = '     8'"),
              QStringLiteral("1,10"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PXF WHERE FILMAT = '001' AND CODMAT = '  177' AND FILFOR = '001' "
                    "AND CODFOR = '     8'").toInt(),
              2);
}

TEST_F(GravacaoPedido, DigitacaoAtacadoResolveOCodigo)
{
    struct Caso {
        const char* codigo;
        bool lista;          // answers a list
        const char* depois;  // the code afterwards
        const char* mensagem;
    };
    const QList<Caso> casos{
        {"PR177-P39", true, "PR177-P39", ""},   // one grade reference: no matrix
        {"PF6", true, "PF6", ""},               // a base reference of a single-item product
        {"NADA-DISSO", false, "NADA-DISSO", "Aviso: Nenhum produto foi encontrado com este código!"},
        {"005099", false, "005099", "Aviso: Nenhum produto foi encontrado com este código!"}, // the auxiliary product
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        mensagens.clear();
        QString codigo = QString::fromUtf8(c.codigo);
        const auto r = TfrmDigitacaoAtacado::DigitaGrade(codigo, "001", "     8", "F");
        EXPECT_EQ(r.has_value(), c.lista);
        if (r) {
            EXPECT_EQ(*r, QStringList{QString()});
        }
        EXPECT_EQ(codigo, QString::fromUtf8(c.depois));
        EXPECT_EQ(mensagens.join('|'), QString::fromUtf8(c.mensagem));
    }
    // A matrix left with every cell at 0 answers nothing, as Cancel does.
    QTimer::singleShot(0, [] {
        if (auto* m = qobject_cast<TfrmDigitacaoAtacado*>(QApplication::activeModalWidget()))
            m->OkClick();
    });
    QString codigo = "PR177";
    EXPECT_FALSE(TfrmDigitacaoAtacado::DigitaGrade(codigo, "001", "     8", "F").has_value());
}

} // namespace
