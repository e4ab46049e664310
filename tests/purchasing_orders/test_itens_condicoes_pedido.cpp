// The order window as a buyer works its items, instalments and limits: a new item takes
// its cost and taxes by the acquisition mode; every typed column recomputes its row;
// instalments are typed by days or suggested; a save over a limit asks and needs a
// supervisor. Rows are checked in the window's datasets and, after a save, in the database.
#include "ZVCGrade.h"
#include "ZVDPedCompra.h"
#include "ZVFAchaBase.h"
#include "ZVFParcela.h"
#include "ZVTesteParcelamento.h"
#include "ZVFPedCompra.h"
#include "ZVFProdXFor.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteGuarda.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVUPedCompraRegras.h"
#include "ZVUSessao.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

TEST(RegrasItemPedido, MultiploDaQuantidadeEmCentesimos)
{
    struct Caso {
        double qtd, multiplo;
        bool aceita;
    };
    for (const Caso& c : {Caso{12, 6, true}, Caso{10, 6, false}, Caso{3, 6, false}, Caso{1.5, 0.5, true}, Caso{1.25, 0.5, false},
                          Caso{7, 0, true}, Caso{0, 6, true}, Caso{3, 0.001, true}})
        EXPECT_EQ(QuantidadeMultiplaAceita(c.qtd, c.multiplo), c.aceita) << c.qtd << " / " << c.multiplo;
    EXPECT_EQ(MensagemQuantidadeMultipla(0.5).toStdString(), "A quantidade inserida deve ser um número múltiplo do número: 0,5.");
}

TEST(RegrasItemPedido, ValoresDaLinha)
{
    // A valued row whose quantity goes from 10 to 30 keeps its unit discount and value.
    TValoresItemPedido v;
    v.QTDPED = 30;
    v.VLRDES = Currency(10);
    v.VLRBRU = Currency(90);
    v.VLRITE = Currency(100);
    v.VLRUNI = Currency(10);
    RevaloraQuantidade(v);
    EXPECT_EQ(v.VLRDES, Currency(30));
    EXPECT_EQ(v.VLRBRU, Currency(270));
    EXPECT_EQ(v.VLRITE, Currency(300));
    // A unit value of 0 takes 1 as the old quantity.
    TValoresItemPedido z;
    z.QTDPED = 2;
    z.VLRITE = Currency(5);
    z.VLRBRU = Currency(5);
    RevaloraQuantidade(z);
    EXPECT_EQ(z.VLRBRU, Currency(10));
    EXPECT_EQ(z.VLRITE, Currency(0));

    // ICMS of VLRITE 250 at 18 %: full base, then a base of 60 %.
    for (const auto& [perbas, base, icms, outras] :
         {std::tuple{0.0, 250, 45, 0}, std::tuple{60.0, 150, 27, 100}}) {
        const Currency b = BaseIcms(perbas, Currency(250));
        EXPECT_EQ(b, Currency(base));
        EXPECT_EQ(ValorIcms(18, b), Currency(icms));
        EXPECT_EQ(OutrasIcms(Currency(250), b), Currency(outras));
    }
    EXPECT_EQ(PercentualBaseIcms(0), 100);

    const TCustoItem c = CustoItem(Currency(50), -10);
    EXPECT_EQ(c.VLRUNI, Currency(45));
    EXPECT_EQ(c.VLRUSD, Currency(50));
    EXPECT_EQ(c.VLRBRU, Currency(50));
    EXPECT_EQ(c.VLRDES, Currency(-5));

    const TImpostosItem s = ImpostosSimulados(true, 400, 20, 12, 40);
    EXPECT_DOUBLE_EQ(s.IPIITE, 5);
    EXPECT_DOUBLE_EQ(s.ICMITE, 12);
    EXPECT_DOUBLE_EQ(s.PERBAS, 60);
    const TImpostosItem n = ImpostosSimulados(false, 400, 20, 12, 40);
    EXPECT_DOUBLE_EQ(n.IPIITE + n.ICMITE, 0);
    EXPECT_DOUBLE_EQ(n.PERBAS, 100);
    EXPECT_DOUBLE_EQ(ImpostosSimulados(true, 0, 20, 12, 0).IPIITE, 0);
}

TEST(RegrasItemPedido, ParcelasPrazoEMensagens)
{
    QDate d;
    Currency v;
    ASSERT_TRUE(LeParcelaGerada(QStringLiteral("09/02/2025;1.234,56"), d, v));
    EXPECT_EQ(d, QDate(2025, 2, 9));
    EXPECT_EQ(v, Currency::DoTexto(QStringLiteral("1234.56")));
    EXPECT_FALSE(LeParcelaGerada(QStringLiteral("31/02/2025;10,00"), d, v));
    EXPECT_TRUE(DatasCrescentes({}));
    EXPECT_TRUE(DatasCrescentes({QDate(2025, 1, 1), QDate(2025, 1, 1), QDate(2025, 2, 1)}));
    EXPECT_FALSE(DatasCrescentes({QDate(2025, 2, 1), QDate(2025, 1, 1)}));
    EXPECT_EQ(PrazoMedio(1000 * 30 + 500 * 61, 1500), 40);
    EXPECT_EQ(PrazoMedio(100, 0), 0);
    EXPECT_EQ(MensagemLimiteUsuario(Currency(500), Currency(5000)).toStdString(),
              "Os pedidos de compras e o contas a pagar abertos e autorizados ultrapassaram em R$500,00 do limite estipulado para o "
              "usuário (R$5.000,00).\r\n\r\nDeseja confirmar o pedido?");
    EXPECT_EQ(MensagemPrazoMedio(10, 45, 60).toStdString(),
              "O prazo médio de pagamento está fora dos limites estipulados para o usuário.\r\n\r\nMínimo: 10 / Máximo: 45 / "
              "Calculado: 60\r\n\r\nDeseja confirmar o pedido?");
}

class ItensPedido : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.titulo + ": " + m.mensagem;
                return resposta;
            }
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  2");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            dialogos << QString::fromLatin1(d.metaObject()->className());
            d.reject();
        });
        guarda = GuardaJanelasSemRoteiro(dialogos, [](QDialog& d) {
            auto* p = qobject_cast<TfrmProdXFor*>(&d);
            if (p)
                p->btOk->click();
            return p != nullptr;
        });
        // Base references of their own, so that a grade reference names one item.
        Conexao()->ExecSQL("UPDATE ZV_PRO SET REFBAS = TRIM(REFBAS) || '-B' WHERE FILMAT = '001'");
        Conexao()->ExecSQL("UPDATE ZV_END SET SIGEST = 'SP' WHERE FILCLI = '001' AND CODCLI = '     8'");
        dm = std::make_unique<TdmPedCompra>(nullptr, Conexao());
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
        DefineAutorizador(nullptr);
        DefineAcaoParcelamento(nullptr);
        delete guarda;
    }
    void Abre(const QString& numero)
    {
        janela = new TfrmPedCompra(nullptr, dm.get());
        janela->show();
        janela->EditCodigo->setText(numero);
        emit janela->EditCodigo->editingFinished();
        ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    }
    QModelIndex Celula(TZGrade* g, const char* campo)
    {
        TZDataSetModel* m = g->Modelo();
        TZQuery* q = m->DataSet();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->CampoDaColuna(c) >= 0 && q->Fields(m->CampoDaColuna(c)).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
                return m->index(q->RecNo() - 1, c);
        return QModelIndex();
    }
    // The buyer types a cell of the current row.
    void Digita(TZGrade* g, const char* campo, const QString& texto)
    {
        const QModelIndex i = Celula(g, campo);
        ASSERT_TRUE(i.isValid()) << campo;
        g->Modelo()->setData(i, texto, Qt::EditRole);
    }
    // A new row with its search code typed and left, as the buyer does.
    void NovoItem(const QString& codigo)
    {
        janela->btIncluiItem->click();
        janela->DBGridItens->setCurrentIndex(Celula(janela->DBGridItens, "CODBUS"));
        dm->Item->FieldByName("CODBUS").SetAsString(codigo);
        janela->DBGridItens->setCurrentIndex(Celula(janela->DBGridItens, "QTDPED"));
        dm->Item->Last();
    }
    double F(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    std::unique_ptr<TdmPedCompra> dm;
    QPointer<TfrmPedCompra> janela;
    QStringList mensagens, perguntas, dialogos;
    int resposta = idYes;
    QTimer* guarda = nullptr;
};

TEST_F(ItensPedido, NovoItemTomaCustoEImpostosPeloModoDeAquisicao)
{
    // The screws' supplier row: IPI 5, ICMS from ICMCUS 12, base 80 %, a cost discount of 10 %.
    Conexao()->ExecSQL("UPDATE ZV_PXF SET BASICM = 80, DACCUS = -10 WHERE CODMAT = '006001' AND CODFOR = '     8'");
    Conexao()->ExecSQL("UPDATE ZV_CFG SET FILCMP = '001'");
    Conexao()->ExecSQL("INSERT INTO ZV_IFC (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI, FILCMP, BASIPI, VLRIPI, PERICM, REDICM)"
                       " VALUES ('001', '006001', 0, 0, '001', '     8', 'SP', '001', 400, 20, 12, 40)");
    struct Caso {
        const char* modo;
        const char* codigo;
        double ipi, icms, base;
    };
    // 'C': the supplier's taxes; 'S': the simulation's (no row for the nuts: 0, 0, 100);
    // another mode keeps the taxes a new row starts with.
    for (const Caso& c : {Caso{"C", "PF6", 5, 12, 80}, Caso{"S", "PF6", 5, 12, 60}, Caso{"S", "PC6", 0, 0, 100},
                          Caso{"M", "PF6", 0, 0, 0}}) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.codigo);
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET VALOR_AQUISICAO = '%1'").arg(QLatin1String(c.modo)));
        dm->IcmsLembrado = dm->IpiLembrado = 0;
        Abre("106");
        NovoItem(QString::fromLatin1(c.codigo));
        TZQuery* item = dm->Item;
        ASSERT_EQ(item->FieldByName("REFPRO").AsString().toStdString(), c.codigo) << (mensagens + dialogos).join('|').toStdString();
        EXPECT_DOUBLE_EQ(F(item, "IPIITE"), c.ipi);
        EXPECT_DOUBLE_EQ(F(item, "ICMITE"), c.icms);
        EXPECT_DOUBLE_EQ(F(item, "PERBAS"), c.base);
        if (QLatin1String(c.modo) == QLatin1String("C") && QLatin1String(c.codigo) == QLatin1String("PF6")) {
            // The cost less the supplier's 10 %: unit values until a quantity is typed.
            const Currency custo = item->FieldByName("VLRUSD").AsCurrency();
            EXPECT_GT(custo, Currency());
            EXPECT_EQ(item->FieldByName("VLRBRU").AsCurrency(), custo);
            EXPECT_EQ(item->FieldByName("VLRUNI").AsCurrency(), Currency::DoReal(custo.ParaReal() * 0.9));
            EXPECT_EQ(item->FieldByName("VLRDES").AsCurrency(), item->FieldByName("VLRUNI").AsCurrency() - custo);
        }
        EXPECT_EQ(item->FieldByName("ICMIPI_SUG").AsString().toStdString(), "F");
        janela->btDesfaz->click();
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ItensPedido, CadaColunaDigitadaRecalculaALinha)
{
    Conexao()->ExecSQL("UPDATE ZV_PRO SET QTDMUL = 6 WHERE FILMAT = '001' AND CODMAT = '006002'");
    Abre("106");
    NovoItem("PC6");
    TZQuery* item = dm->Item;
    TZGrade* g = janela->DBGridItens;
    ASSERT_EQ(item->FieldByName("REFPRO").AsString().toStdString(), "PC6");
    // Not a multiple of 6: the message and the quantity back to 0.
    Digita(g, "QTDPED", "10");
    EXPECT_EQ(mensagens, QStringList{"Aviso: A quantidade inserida deve ser um número múltiplo do número: 6."});
    EXPECT_DOUBLE_EQ(F(item, "QTDPED"), 0);
    mensagens.clear();
    // The first quantity of the row: totals from the unit value, stock quantity, attended.
    Digita(g, "QTDPED", "12");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const double unitario = F(item, "VLRUNI");
    EXPECT_DOUBLE_EQ(F(item, "QTDITE"), 12);
    EXPECT_DOUBLE_EQ(F(item, "QTDATE"), 12);
    EXPECT_NEAR(F(item, "VLRITE"), unitario * 12, 0.005);
    EXPECT_DOUBLE_EQ(F(item, "VLRBRU"), F(item, "VLRITE"));
    EXPECT_EQ(item->FieldByName("FILENT").AsString().toStdString(), "001");
    // A typed total: unit value, ICMS base, value and the rest.
    Digita(g, "ICMITE", "18");
    Digita(g, "VLRITE", "250");
    EXPECT_DOUBLE_EQ(F(item, "VLRUNI"), ArredondaValor(250.0 / 12, 4));
    EXPECT_DOUBLE_EQ(F(item, "BASICM"), 250);
    EXPECT_DOUBLE_EQ(F(item, "VLRICM"), 45);
    EXPECT_DOUBLE_EQ(F(item, "OUTICM"), 0);
    // ICMS above 100 is refused and the percentage comes back.
    Digita(g, "ICMITE", "150");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Porcentagem de ICMS deve ser menor ou igual a 100"});
    EXPECT_LE(F(item, "ICMITE"), 100);
    mensagens.clear();
    // A factor of 0 on a new row becomes 1.
    Digita(g, "VALCON", "0");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Fator de Conversão deve ser maior que 0."});
    EXPECT_DOUBLE_EQ(F(item, "VALCON"), 1);
    mensagens.clear();
    item->Post();

    // A stored row from 10 to 30 keeps its unit discount and value (the nuts of order 101).
    janela->btDesfaz->click();
    janela->EditCodigo->setText("101");
    emit janela->EditCodigo->editingFinished();
    ASSERT_TRUE(item->Locate("NUMITE", 3));
    item->Edit();
    item->FieldByName("VLRDES").SetAsFloat(10);
    item->FieldByName("VLRBRU").SetAsFloat(90);
    item->FieldByName("VLRITE").SetAsFloat(100);
    item->FieldByName("VLRUNI").SetAsFloat(10);
    Digita(g, "QTDPED", "30");
    EXPECT_DOUBLE_EQ(F(item, "VLRDES"), 30);
    EXPECT_DOUBLE_EQ(F(item, "VLRBRU"), 270);
    EXPECT_DOUBLE_EQ(F(item, "VLRITE"), 300);
    EXPECT_DOUBLE_EQ(F(item, "QTDITE"), 30);
    // Emptying a value writes 0; the factor typed as 0 goes back to the row's own.
    Digita(g, "VALCON", "0");
    EXPECT_DOUBLE_EQ(F(item, "VALCON"), 1);
    janela->btDesfaz->click();
}

TEST_F(ItensPedido, CondicoesPorDiasESugeridas)
{
    Abre("101");
    TZQuery* cond = dm->Condicoes;
    TZQuery* ped = dm->Pedido;
    TZGrade* g = janela->grCondicoes;
    ped->Edit();
    ped->FieldByName("DATPED").SetAsDateTime(QDateTime(QDate(2025, 1, 10), QTime(14, 30)));
    ped->FieldByName("DATENT").Clear();
    cond->First();
    // 30 days from the order date of 10/01/2025 14:30 falls on 09/02/2025.
    Digita(g, "DIASAPARTPED", "30");
    EXPECT_EQ(cond->FieldByName("DATVEN").AsDate(), QDate(2025, 2, 9));
    // Days from the delivery without a delivery date are cleared.
    Digita(g, "DIASAPARTENT", "15");
    EXPECT_TRUE(cond->FieldByName("DIASAPARTENT").IsNull());
    // A typed due date gives the days of every row; the second before the first is out of order.
    ped->FieldByName("DATENT").SetAsDateTime(QDateTime(QDate(2025, 1, 20), QTime(8, 0)));
    cond->Last();
    Digita(g, "DATVEN", "19/01/2025");
    EXPECT_EQ(cond->RecNo(), 2);
    EXPECT_EQ(cond->FieldByName("DIASAPARTPED").AsInteger(), 9);
    EXPECT_EQ(cond->FieldByName("DIASAPARTENT").AsInteger(), -1);
    cond->First();
    EXPECT_EQ(cond->FieldByName("DIASAPARTENT").AsInteger(), 20);
    EXPECT_FALSE(janela->DataCrescente());

    // The suggestion: the supplier's lead time counts from the delivery date.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET PARPED = 2, PRIPAR = 30, PERIOD = 15 WHERE FILCLI = '001' AND CODCLI = '     8'");
    QList<TParcelamentoMostrado> mostrados;
    RespondeParcelamento({}, &mostrados);
    janela->btSugereCondicao->click();
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_EQ(mostrados[0].Numero, 2);
    EXPECT_EQ(mostrados[0].Primeira, QDate(2025, 2, 19)); // the delivery date + 30 days
    EXPECT_EQ(mostrados[0].Intervalo, 15);
    EXPECT_EQ(mostrados[0].Total, ped->FieldByName("VLRLIQ").AsCurrency());
    ASSERT_EQ(cond->RecordCount(), 2);
    cond->First();
    EXPECT_EQ(cond->FieldByName("NUMPAR").AsString().toStdString(), " 1");
    EXPECT_DOUBLE_EQ(F(cond, "VLRPAR"), 30.78); // the net 61,56 in two
    EXPECT_EQ(cond->FieldByName("DIASAPARTPED").AsInteger(), 40);
    EXPECT_EQ(cond->FieldByName("DIASAPARTENT").AsInteger(), 30);
    EXPECT_DOUBLE_EQ(janela->ValorParcelamento(), 61.56);
    EXPECT_TRUE(janela->DataCrescente());
    // A supplier without lead time counts from the order; the dialog shows the supplier's
    // count, first date (the order's date + 30 days) and interval; cancelled, nothing changes.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET PREENT = 0 WHERE FILCLI = '001' AND CODCLI = '     8'");
    QString mostrado;
    DefineAcaoParcelamento([&](TfrmParcela& d) {
        mostrado = QStringLiteral("%1|%2|%3|%4").arg(d.Quantidade()).arg(d.DATPAR->date().toString("dd/MM/yyyy")).arg(d.Intervalo())
                       .arg(d.Valor() ? TextoValorParcela(*d.Valor()) : QString());
        d.btCancelar->click();
    });
    janela->btSugereCondicao->click();
    DefineAcaoParcelamento(nullptr);
    EXPECT_EQ(mostrado.toStdString(),
              QStringLiteral("2|09/02/2025|15|%1").arg(TextoValorParcela(ped->FieldByName("VLRLIQ").AsCurrency())).toStdString());
    EXPECT_EQ(cond->RecordCount(), 2);
    // Deleting the first renumbers the other at once.
    cond->First();
    janela->btExcluiCondicao->click();
    cond->First();
    EXPECT_EQ(cond->FieldByName("NUMPAR").AsString().toStdString(), " 1");
    EXPECT_DOUBLE_EQ(janela->ValorParcelamento(), 30.78);
    janela->btDesfaz->click();
}

// The buyer types an item into order 106 (one box of screws, 43.20) and leaves the grid:
// the header totals follow the items, the suggested instalment is the new net value, and the
// save stores the rows as shown.
TEST_F(ItensPedido, SairDaGradeTotalizaOPedidoEAParcelaSugeridaEOLiquido)
{
    Conexao()->ExecSQL("UPDATE ZV_CLI SET PARPED = 1, PRIPAR = 30, PERIOD = 30 WHERE FILCLI = '001' AND CODCLI = '     8'");
    Abre("106");
    ZVControles::Ativa(janela);
    janela->Fichario->setCurrentWidget(janela->tsItens);
    TZGrade* g = janela->DBGridItens;
    NovoItem("PC6");
    ASSERT_EQ(dm->Item->FieldByName("REFPRO").AsString().toStdString(), "PC6") << (mensagens + dialogos).join('|').toStdString();
    Digita(g, "QTDPED", "10");
    Digita(g, "IPIITE", "0");
    Digita(g, "ICMITE", "18");
    Digita(g, "VLRITE", "346,80");
    g->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(g->hasFocus());
    EXPECT_EQ(janela->edVLRLIQ->text(), QStringLiteral("43,20"));
    // Back to the general page, as the buyer clicks its tab.
    janela->Fichario->setCurrentWidget(janela->tsGeral);
    QApplication::processEvents();
    EXPECT_EQ(janela->edQTDTOT->text(), QStringLiteral("13,00"));
    EXPECT_EQ(janela->edVLRTOT->text(), QStringLiteral("390,00"));
    EXPECT_EQ(janela->edVLRLIQ->text(), QStringLiteral("390,00"));

    // The instalment dialog confirmed as the supplier's plan presets it.
    QString total;
    DefineAcaoParcelamento([&](TfrmParcela& d) {
        total = d.VLRTOT->text();
        EXPECT_EQ(d.Quantidade(), 1);
        EXPECT_EQ(d.Intervalo(), 30);
        d.btOk->click();
    });
    janela->btSugereCondicao->click();
    DefineAcaoParcelamento(nullptr);
    EXPECT_EQ(total.toStdString(), "390,00");
    ASSERT_EQ(dm->Condicoes->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(F(dm->Condicoes, "VLRPAR"), 390);

    janela->OkBtn->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT VLRTOT || '/' || VLRLIQ FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '     106'").toString(),
              QStringLiteral("390.00/390.00"));
    EXPECT_EQ(Valor("SELECT COUNT(*) || '/' || SUM(VLRPAR) FROM ZV_CPE WHERE CODFIL = '001' AND NUMPED = '     106'").toString(),
              QStringLiteral("1/390.00"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '     106'").toInt(), 2);
}

// OK pressed with the new item still in the grid (the grid never left): the instalment that
// was suggested from the old net value is checked against the totals of the items, and the
// order is not saved.
TEST_F(ItensPedido, OKConfereAsParcelasComOsTotaisDosItens)
{
    Conexao()->ExecSQL("UPDATE ZV_CLI SET PARPED = 1, PRIPAR = 30, PERIOD = 30 WHERE FILCLI = '001' AND CODCLI = '     8'");
    Abre("106");
    janela->Fichario->setCurrentWidget(janela->tsItens);
    TZGrade* g = janela->DBGridItens;
    NovoItem("PC6");
    ASSERT_EQ(dm->Item->FieldByName("REFPRO").AsString().toStdString(), "PC6") << (mensagens + dialogos).join('|').toStdString();
    Digita(g, "QTDPED", "10");
    Digita(g, "IPIITE", "0");
    Digita(g, "ICMITE", "18");
    Digita(g, "VLRITE", "346,80");
    RespondeParcelamento({});
    janela->btSugereCondicao->click();
    ASSERT_EQ(dm->Condicoes->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(F(dm->Condicoes, "VLRPAR"), 43.20);

    mensagens.clear();
    janela->OkBtnClick();
    EXPECT_EQ(mensagens, QStringList{"Aviso: O total do parcelamento da compra (43,20) é diferente do valor líquido (390,00)!"});
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Valor("SELECT VLRLIQ FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '     106'").toDouble(), 43.20);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CPE WHERE CODFIL = '001' AND NUMPED = '     106'").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '     106'").toInt(), 1);
}

TEST_F(ItensPedido, LimitesPedemConfirmacaoESupervisor)
{
    int autorizacoes = 0;
    int permissao = 0;
    int respostaSupervisor = 1;
    DefineAutorizador([&](QString&, QString&, int p, bool) {
        ++autorizacoes;
        permissao = p;
        return respostaSupervisor;
    });
    const auto salva = [&] {
        mensagens.clear();
        perguntas.clear();
        return janela->OkBtnClick();
    };
    // No open payables: the orders alone make the open values.
    Conexao()->ExecSQL("UPDATE ZV_PAG SET FLGEST = 'Q'");
    // Only the demo's orders 101 to 107 are open.
    Conexao()->ExecSQL("UPDATE ZV_PED SET FLGEST = 'E' WHERE CODFIL = '001' AND NUMPED NOT LIKE '     1%'");
    // Order 101 as the window totals its listed items (screws and nuts, 17.108; less 5 % and
    // plus 5 %: 17.07 net), its instalments adding up to that.
    Conexao()->ExecSQL("UPDATE ZV_CPE SET VLRPAR = CASE NUMPAR WHEN ' 1' THEN 8.53 ELSE 8.54 END"
                       " WHERE CODFIL = '001' AND NUMPED = '     101'");
    // Branch limit: the other open orders of branch 001 (102 is cancelled, 103 rejected,
    // 105 delivered) are 104 + 106 + 107 = 72.00; order 101 counts once, 17.108.
    Conexao()->ExecSQL("UPDATE TD_FIL SET LIMCOM = 60 WHERE CODFIL = '001'");
    Abre("101");
    EXPECT_FALSE(salva());
    ASSERT_EQ(perguntas.size(), 1) << mensagens.join('|').toStdString();
    EXPECT_EQ(perguntas[0].toStdString(),
              "Aviso: Os pedidos de compras e o contas a pagar abertos e autorizados, ultrapassaram em R$29,11 do limite "
              "estipulado para a filial (R$60,00).\r\nDeseja confirmar o pedido?");
    EXPECT_EQ(autorizacoes, 1);
    EXPECT_EQ(permissao, 73);
    EXPECT_TRUE(janela->Editando());
    // Refused by the buyer: no supervisor.
    resposta = idNo;
    EXPECT_FALSE(salva());
    EXPECT_EQ(autorizacoes, 1);
    // Granted: saved.
    resposta = idYes;
    respostaSupervisor = 0;
    EXPECT_TRUE(salva()) << mensagens.join('|').toStdString();
    EXPECT_EQ(autorizacoes, 2);
    EXPECT_FALSE(janela->Editando());

    // The user's average term: 10 to 45 days; 101's instalments fall before and after
    // the delivery, the other open orders (one instalment each, 120 days from delivery) pull
    // the average up.
    Conexao()->ExecSQL("UPDATE TD_FIL SET LIMCOM = NULL WHERE CODFIL = '001'");
    Conexao()->ExecSQL("UPDATE ZV_USU SET PRZPAG_MIN = 10, PRZPAG_MAX = 45, LIMCOM = 0 WHERE FILUSU = '001' AND CODUSU = '  2'");
    Conexao()->ExecSQL("INSERT INTO ZV_CPE (CODFIL, NUMPED, NUMPAR, DATVEN, VLRPAR)"
                       " SELECT CODFIL, NUMPED, ' 1', DATENT + INTERVAL '120 days', VLRTOT FROM ZV_PED"
                       "  WHERE CODFIL = '001' AND NUMPED IN ('     104', '     106')");
    resposta = idNo;
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resposta = idYes;
    respostaSupervisor = 1;
    Abre("101");
    EXPECT_FALSE(salva());
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].startsWith("Aviso: O prazo médio de pagamento está fora dos limites estipulados para o usuário."))
        << perguntas[0].toStdString();
    EXPECT_EQ(permissao, 425);

    // The user's purchase limit: each other open order counts once (104 and 106 with one
    // instalment each, 107 without any: 72.00), this one as saved above 17.11; limit 80.
    Conexao()->ExecSQL("UPDATE ZV_USU SET PRZPAG_MIN = 0, PRZPAG_MAX = 0, LIMCOM = 80 WHERE FILUSU = '001' AND CODUSU = '  2'");
    Conexao()->ExecSQL("INSERT INTO ZV_CPE (CODFIL, NUMPED, NUMPAR, DATVEN, VLRPAR)"
                       " SELECT CODFIL, NUMPED, ' 2', DATENT + INTERVAL '150 days', 1 FROM ZV_PED"
                       "  WHERE CODFIL = '001' AND NUMPED = '     104'");
    resposta = idNo;
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resposta = idYes;
    Abre("101");
    EXPECT_FALSE(salva());
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas[0].toStdString(),
              "Aviso: Os pedidos de compras e o contas a pagar abertos e autorizados ultrapassaram em R$9,11 do limite estipulado "
              "para o usuário (R$80,00).\r\n\r\nDeseja confirmar o pedido?");
    EXPECT_EQ(permissao, 73);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '     101' AND FLGEST = 'A'").toInt(), 1);
}

TEST_F(ItensPedido, CabecalhoNegociacaoDataEDescarte)
{
    // An electronic-order supplier shows the negotiation fields, unless it is the configured one.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET PEDELE = 'T' WHERE FILCLI = '001' AND CODCLI = '     8'");
    Abre("101");
    EXPECT_FALSE(janela->edCONVEN->isHidden());
    for (const char* codigo : {"     8", "8"}) {
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET FIL_BASF = '001', COD_BASF = '%1'").arg(QLatin1String(codigo)));
        janela->ExibeCamposNegociacao(true);
        EXPECT_TRUE(janela->edCONVEN->isHidden()) << codigo;
        EXPECT_TRUE(janela->cbNegociacao->isHidden()) << codigo;
    }
    // An order date after the server's becomes the server's.
    TZQuery* ped = dm->Pedido;
    ped->Edit();
    ped->FieldByName("DATPED").SetAsDateTime(QDateTime::currentDateTime().addDays(1));
    janela->DBDATPEDExit();
    EXPECT_LE(ped->FieldByName("DATPED").AsDateTime(), QDateTime::currentDateTime().addSecs(5));

    // The attended quantity of a manual discard: checked against TI_DES and the ordered quantity.
    Conexao()->ExecSQL("UPDATE ZV_PED SET PEDEXT = '77' WHERE CODFIL = '001' AND NUMPED = '     101'");
    TZQuery* item = dm->Item;
    ASSERT_TRUE(item->Locate("NUMITE", 3));
    item->Edit();
    ped->FieldByName("PEDEXT").SetAsString("77");
    item->FieldByName("CODEXT").SetAsString("EXT-PC6");
    janela->ckDescarteManual->setChecked(true);
    Digita(janela->DBGridItens, "QTDATE", "12");
    EXPECT_EQ(mensagens, QStringList{"Erro: Quantidade atendida não pode ser superior a pedida!"});
    EXPECT_DOUBLE_EQ(F(item, "QTDATE"), 10);
    mensagens.clear();
    Digita(janela->DBGridItens, "QTDATE", "7");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_DOUBLE_EQ(F(item, "QTDDES"), 3);
    janela->GravaDescarte();
    EXPECT_EQ(Valor("SELECT CODFOR || '|' || NUMPED || '|' || CODPRO || '|' || QTDFAL FROM TI_DES").toString().toStdString(),
              "0018|000000000077|EXT-PC6|3.0000");
    EXPECT_TRUE(janela->ExisteDescarte());
    // A pending line of the product refuses another discard.
    Digita(janela->DBGridItens, "QTDATE", "8");
    EXPECT_EQ(mensagens, QStringList{"Erro: Esse produto possui um registro não processado na tabela de descartes."});
    janela->btDesfaz->click();
}

TEST_F(ItensPedido, EstadoDoEnderecoComparadoAoDaListaAberta)
{
    // The supplier's first address is in Paraná, the second in São Paulo; order 106 holds the second.
    Conexao()->ExecSQL("UPDATE ZV_END SET SIGEST = CASE NUMEND WHEN 1 THEN 'PR' ELSE 'SP' END"
                       " WHERE FILCLI = '001' AND CODCLI = '     8'");
    Conexao()->ExecSQL("UPDATE ZV_PED SET NUMEND = 2 WHERE CODFIL = '001' AND NUMPED = '     106'");
    Conexao()->ExecSQL("UPDATE ZV_CFG SET VALOR_AQUISICAO = 'S', FILCMP = '001'");
    Conexao()->ExecSQL("INSERT INTO ZV_IFC (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI, FILCMP, BASIPI, VLRIPI, PERICM, REDICM)"
                       " VALUES ('001', '006001', 0, 0, '001', '     8', 'SP', '001', 400, 20, 12, 40)");
    Abre("106");
    janela->btDesfaz->click();
    // A new order of the same supplier starts on the first address (PR): no simulation row.
    janela->btNovo->click();
    ASSERT_TRUE(janela->Editando());
    dm->Pedido->FieldByName("FILFOR").SetAsString("001");
    janela->edCODFOR->setText("8");
    janela->DBCODFORExit();
    ASSERT_EQ(janela->cbEndereco->currentIndex(), 0);
    for (const char* codigo : {"PF6", "PC6", "AR6"}) {
        NovoItem(QString::fromLatin1(codigo));
        ASSERT_EQ(dm->Item->FieldByName("REFPRO").AsString().toStdString(), codigo) << (mensagens + dialogos).join('|').toStdString();
        EXPECT_DOUBLE_EQ(F(dm->Item, "ICMITE"), 0);
    }
    // Meanwhile the nuts are deactivated and the washers get a simulation row in São Paulo.
    Conexao()->ExecSQL("UPDATE ZV_PRO SET SIGNAT = -1 WHERE FILMAT = '001' AND CODMAT = '006002'");
    Conexao()->ExecSQL("UPDATE ZV_GRA SET SIGNAT = -1 WHERE FILMAT = '001' AND CODMAT = '006002'");
    Conexao()->ExecSQL("INSERT INTO ZV_IFC (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, UF_ORI, FILCMP, BASIPI, VLRIPI, PERICM, REDICM)"
                       " VALUES ('001', '006003', 0, 0, '001', '     8', 'SP', '001', 0, 0, 7, 0)");
    // Yes to the recalculation, No to keeping a deactivated product.
    DefineRespostaMensagens([this](const TMensagemMostrada& m) {
        if (m.tipo < 3)
            return int(idOK);
        perguntas << m.titulo + ": " + m.mensagem;
        return m.mensagem.contains(QStringLiteral("desativado")) ? int(idNo) : int(idYes);
    });
    perguntas.clear();
    // The buyer opens the list and picks the São Paulo address: the state changed from the
    // one the list opened on, whatever the order shown before held.
    const auto escolhe = [this](int linha) {
        janela->cbEndereco->showPopup();
        QAbstractItemView* lista = janela->cbEndereco->view();
        lista->setCurrentIndex(lista->model()->index(linha, 0));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(lista, &enter);
    };
    escolhe(1);
    ASSERT_EQ(perguntas.size(), 2) << perguntas.join('|').toStdString();
    EXPECT_EQ(perguntas[0], "Atenção: UF do fornecedor foi modificado.Deseja recalcular os valores e impostos dos itens?");
    EXPECT_TRUE(perguntas[1].startsWith("Aviso: Produto PORCA 6MM ACO está desativado.")) << perguntas[1].toStdString();
    EXPECT_EQ(dm->Pedido->FieldByName("NUMEND").AsInteger(), 2);
    // The deleted item's follower is refilled too: no item is skipped.
    ASSERT_EQ(dm->Item->RecordCount(), 2);
    ASSERT_TRUE(dm->Item->Locate("REFPRO", "PF6"));
    EXPECT_DOUBLE_EQ(F(dm->Item, "ICMITE"), 12);
    EXPECT_DOUBLE_EQ(F(dm->Item, "PERBAS"), 60);
    ASSERT_TRUE(dm->Item->Locate("REFPRO", "AR6"));
    EXPECT_DOUBLE_EQ(F(dm->Item, "ICMITE"), 7);
    // The same state again asks nothing.
    perguntas.clear();
    escolhe(1);
    EXPECT_TRUE(perguntas.isEmpty()) << perguntas.join('|').toStdString();
    janela->btDesfaz->click();
}

} // namespace
