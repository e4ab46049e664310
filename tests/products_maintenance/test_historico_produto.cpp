// "Histórico do Produto" driven offscreen as a buyer uses it, on the fixture of
// data/historico_produto.sql (the kettle HIS-TESTE and its kit HIS-KIT): a reference typed
// and searched, every page and sub-page visited and its figures checked, the lazy loading
// of each page once per search, a failed page retried, the balances today, at a past date
// and of a kit, the average cost recalculated in every branch in one transaction, the
// ledger's colours, the settings, the handed-over reference, and the window opened from the
// menu of the started program.
#include "ZVCGrade.h"
#include "ZVDHIPRO.h"
#include "ZVFHIPRO.h"
#include "ZVFHIPROGrafico.h"
#include "ZVFORIRE.h"
#include "ZVFPRINC.h"
#include "ZVFPedCompra.h"
#include "ZVFSALNA.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUHIPRO.h"
#include "ZVUIniLocal.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <memory>
#include <set>

using namespace ZVControles;

namespace {

using ZVPrograma::Espera;

// A click on the tab, as the mouse gives it.
void ClicaAba(QTabWidget* abas, int indice)
{
    QTabBar* barra = abas->tabBar();
    const QPoint p = barra->tabRect(indice).center();
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, p, barra->mapToGlobal(p), Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(barra, &e);
    }
    QApplication::processEvents();
}

QString Texto(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
double Numero(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsFloat(); }

QColor Fundo(TZGrade* g, int linha, const char* campo)
{
    return Celula(g, linha, QString::fromLatin1(campo)).data(Qt::BackgroundRole).value<QBrush>().color();
}

void CarregaFixture(const QString& banco)
{
    QFile f(qEnvironmentVariable("ZV_TEST_DATA") + QStringLiteral("/historico_produto.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("historico_produto.sql not found");
    ExecutaComoSuperusuario(banco, QString::fromUtf8(f.readAll()));
}

class HistoricoProduto : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        CarregaFixture(s_banco);
    }

protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return int(idOK);
        });
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        QFile::remove(ObtemArquivoIni());
        dm = std::make_unique<TDmhispro>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        DefineRespostaMensagens(nullptr);
        DefineReferenciaHistorico(QString());
    }
    TFrmhispro* Abre()
    {
        janela = new TFrmhispro(nullptr, dm.get());
        Ativa(janela);
        return janela;
    }
    // The reference typed, the period from D-30 to today, "&Pesquisar" pressed.
    void Pesquisa(const QString& referencia, const QDate& final = QDate::currentDate())
    {
        janela->DtInicial->setDate(QDate::currentDate().addDays(-30));
        janela->DtFinal->setDate(final);
        Substitui(janela->ComboCodRef, referencia);
        janela->btPesquisar->click();
        QApplication::processEvents();
    }
    // Position of a stock kind among the balance columns (QTDn), from 1.
    int Tipo(int codtab)
    {
        TZQuery* e = dm->qr_Estoques;
        int n = 1;
        for (e->First(); !e->Eof(); e->Next(), ++n)
            if (e->FieldByName(QStringLiteral("CODTAB")).AsInteger() == codtab)
                return n;
        return -1;
    }
    QString Escalar(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }

    std::unique_ptr<TDmhispro> dm;
    QPointer<TFrmhispro> janela;
    QStringList mensagens;
};

TEST_F(HistoricoProduto, PesquisaEVisitaCadaPaginaUmaVezPorPesquisa)
{
    Abre();
    EXPECT_FALSE(janela->PageControl1->isEnabled());
    Pesquisa(QStringLiteral("  HIS-TESTE "));
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // The reference is looked up trimmed and replaced by the stored one; the captions are
    // the first 10 characters of the division and subdivision names.
    EXPECT_EQ(janela->ComboCodRef->text(), "HIS-TESTE");
    EXPECT_EQ(janela->DBDESMAT->text(), "CHALEIRA ELETRICA");
    EXPECT_EQ(janela->DBESPMAT->text(), "1,5 LITROS");
    EXPECT_EQ(janela->DBITEDIV->text(), "BRANCA");
    const QString nomdiv = Escalar("SELECT NOMDIV FROM TV_IPR WHERE REFPRO = 'HIS-TESTE'");
    EXPECT_EQ(janela->lblnomdiv->text(), nomdiv.left(10) + ":");
    EXPECT_FALSE(janela->DBMARCA->text().isEmpty());
    // Searching locks the inputs until undo.
    EXPECT_TRUE(janela->PageControl1->isEnabled());
    EXPECT_TRUE(janela->btDesfaz->isEnabled());
    EXPECT_FALSE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->GroupProduto->isEnabled());
    EXPECT_FALSE(janela->GroupCustoMedio->isEnabled());
    EXPECT_FALSE(janela->Grafico->GrupoFiltro()->isEnabled());

    // Page 0 loads the registration log and the charts.
    EXPECT_EQ(janela->PageControl1->currentIndex(), 0);
    EXPECT_TRUE(janela->Carregada(6));
    EXPECT_FALSE(janela->Carregada(5));

    // "Preços": active tables first, the inactive one painted on the button shadow; the
    // price change logged by the database.
    ClicaAba(janela->PageControl1, 1);
    TZQuery* v = dm->Venda;
    ASSERT_EQ(v->RecordCount(), 2);
    v->First();
    EXPECT_EQ(Texto(v, "TABATV"), "A");
    EXPECT_DOUBLE_EQ(Numero(v, "PRECO"), 55.0);
    EXPECT_EQ(v->FieldByName("PRECO").DisplayText(), "55,0000");
    v->Next();
    EXPECT_EQ(Texto(v, "TABATV"), "D");
    EXPECT_DOUBLE_EQ(Numero(v, "PRECO"), 45.0);
    EXPECT_EQ(Fundo(janela->GrdVenda, 1, "TABELA"), QApplication::palette().color(QPalette::Dark));
    EXPECT_EQ(Fundo(janela->GrdVenda, 0, "TABELA"), QApplication::palette().color(QPalette::Button));
    ClicaAba(janela->pcPrecos, 1);
    ASSERT_EQ(dm->TLPre->RecordCount(), 1);
    EXPECT_EQ(Texto(dm->TLPre, "APEUSU").trimmed(), "GERENTE");
    EXPECT_EQ(Texto(dm->TLPre, "MSGLOG").trimmed(), "PRECOV: 50.0000 -> 55.0000");

    // "Alterações Cadastrais": the product's and the grade item's logs in time order; the
    // line written by a session carries the session's data.
    ClicaAba(janela->PageControl1, 3);
    TZQuery* log = dm->TLProTLGra;
    QStringList linhas;
    for (log->First(); !log->Eof(); log->Next())
        linhas << Texto(log, "MSGLOG").trimmed();
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_TRUE(linhas.contains("ESPMAT: 1,5 LITRO -> 1,5 LITROS")) << linhas.join(" | ").toStdString();
    // Stamped at 23:59 of the final day: within the period, and the last (later than the
    // fixture's own lines, written when it loads).
    EXPECT_EQ(linhas.last(), "LOCALI: A1 -> B2 [Usuarios SO: joao] [Estação: CAIXA01] [Versão da Base de Dados: 100] "
                             "[Versão do Sistema: 2.0] [Módulo: Tarvix]");
    ClicaCelula(janela->grdTLProTLGra, Celula(janela->grdTLProTLGra, log->RecordCount() - 1, "APEUSU"));
    EXPECT_EQ(janela->DBRichEditMSGLOG->toPlainText(), linhas.last());

    // "Últimas Compras": the purchase stamped at 23:00 of the final day and the customer's
    // return; neither the purchase from supplier 0, the complementary note, the sale nor the
    // purchase before the period.
    ClicaAba(janela->PageControl1, 4);
    TZQuery* c = dm->Compras;
    ASSERT_EQ(c->RecordCount(), 2);
    c->First();
    EXPECT_DOUBLE_EQ(Numero(c, "QTDE"), 10);
    EXPECT_DOUBLE_EQ(Numero(c, "VALOR"), 10);
    EXPECT_DOUBLE_EQ(Numero(c, "VLRUNI_CM"), 9.5);
    EXPECT_DOUBLE_EQ(Numero(c, "VLRUNI_CMG"), 9.7);
    EXPECT_DOUBLE_EQ(Numero(c, "CUSTO"), 10.4);
    EXPECT_DOUBLE_EQ(Numero(c, "FREFIS"), 0.5);
    EXPECT_DOUBLE_EQ(Numero(c, "CUSFRE"), 0.6);
    c->Next();
    EXPECT_DOUBLE_EQ(Numero(c, "QTDE"), 2);
    EXPECT_DOUBLE_EQ(Numero(c, "VALOR"), 20);
    EXPECT_DOUBLE_EQ(Numero(c, "CUSTO"), 10.1);
    EXPECT_DOUBLE_EQ(Numero(c, "FREFIS"), 0);

    // "Preços da Concorrência": a price not collected (0) gives empty percentages.
    ClicaAba(janela->PageControl1, 5);
    TZQuery* k = dm->Concor;
    ASSERT_EQ(k->RecordCount(), 2);
    ASSERT_TRUE(k->Locate("NOME", Escalar("SELECT NOMCNC FROM TD_CNC WHERE CODTAB = 1")));
    EXPECT_DOUBLE_EQ(Numero(k, "DIFCOLETA"), 20);
    EXPECT_NEAR(Numero(k, "DIFNOSSOS"), 55.0 * 100 / 60 - 100, 1e-6);
    ASSERT_TRUE(k->Locate("NOME", Escalar("SELECT NOMCNC FROM TD_CNC WHERE CODTAB = 2")));
    EXPECT_TRUE(k->FieldByName("DIFNOSSOS").IsNull());
    EXPECT_TRUE(k->FieldByName("DIFCOLETA").IsNull());

    // "Saldo de Estoque" and its sub-pages, each loaded as it is shown.
    ClicaAba(janela->PageControl1, 2);
    EXPECT_TRUE(janela->Carregada(3));
    EXPECT_EQ(janela->lblSaldosDia->text(), "Saldos do Dia: " + QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_FALSE(janela->Carregada(8));
    ClicaAba(janela->pc_SalEst, 1);
    EXPECT_TRUE(janela->Carregada(8));
    EXPECT_TRUE(janela->freSaldoNatureza->qr_Item->Active());
    ClicaAba(janela->pc_SalEst, 2);
    EXPECT_TRUE(janela->Carregada(7));
    EXPECT_TRUE(janela->freOrigemReservas->qr_Consulta->Active());

    // "Custo Médio": the balance page already recalculated the average cost.
    ClicaAba(janela->PageControl1, 6);
    EXPECT_TRUE(janela->Carregada(9));
    EXPECT_TRUE(dm->qrDin_CusMed->Active());
    EXPECT_EQ(janela->Recalculos(), 1);

    // Back on a page: nothing is read again until the next search.
    Conexao()->ExecSQL("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE, FLGEST, MULTIP) "
                       "VALUES ('001', '098911', 0, 0, '001', 2, 49.90, 1, 'T', 1)");
    ClicaAba(janela->PageControl1, 1);
    EXPECT_EQ(dm->Venda->RecordCount(), 2);
    janela->btDesfaz->click();
    EXPECT_FALSE(janela->PageControl1->isEnabled());
    EXPECT_FALSE(dm->Venda->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    janela->btPesquisar->click();
    EXPECT_EQ(dm->Venda->RecordCount(), 3);
    Conexao()->ExecSQL("DELETE FROM ZV_PRE WHERE FILMAT = '001' AND CODMAT = '098911' AND CODPRE = 2");
}

// Which loaders a page runs: a search loads page 0 (loader 6), then the page is visited.
TEST_F(HistoricoProduto, CadaPaginaCarregaSeusDados)
{
    struct Caso {
        int pagina, subpagina;  // subpagina -1: the page alone
        std::set<int> carregadas;
    };
    const Caso casos[] = {
        {0, -1, {6}},       {1, -1, {1, 5, 6}}, {2, -1, {3, 6}}, {2, 1, {3, 6, 8}}, {2, 2, {3, 6, 7}},
        {3, -1, {5, 6}},    {4, -1, {2, 6}},    {5, -1, {4, 6}}, {6, -1, {6, 9}},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.pagina) + "/" + std::to_string(c.subpagina));
        janela->btDesfaz->click();
        janela->PageControl1->setCurrentIndex(0);
        janela->pc_SalEst->setCurrentIndex(0);
        Pesquisa(QStringLiteral("HIS-TESTE"));
        ClicaAba(janela->PageControl1, c.pagina);
        if (c.subpagina >= 0)
            ClicaAba(janela->pc_SalEst, c.subpagina);
        std::set<int> carregadas;
        for (int l = 1; l <= 9; ++l)
            if (janela->Carregada(l))
                carregadas.insert(l);
        EXPECT_EQ(carregadas, c.carregadas);
    }
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
}

TEST_F(HistoricoProduto, MensagensDaPesquisa)
{
    struct Caso {
        const char* referencia;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {"NAO-EXISTE", {"Produto não existe!", "Selecione o Produto!"}},
        {"", {"Selecione o Produto!"}},
    };
    Abre();
    for (const Caso& c : casos) {
        mensagens.clear();
        Pesquisa(QString::fromUtf8(c.referencia));
        EXPECT_EQ(mensagens, c.mensagens) << c.referencia;
        EXPECT_FALSE(janela->PageControl1->isEnabled()) << c.referencia;
        EXPECT_TRUE(janela->btPesquisar->isEnabled()) << c.referencia;
        EXPECT_TRUE(janela->lblnomdiv->text().isEmpty()) << c.referencia;
    }
}

TEST_F(HistoricoProduto, Teclas)
{
    Abre();
    // Enter on a reference that does not exist: one message, the focus stays on it.
    DigitaEConfirma(janela->ComboCodRef, QStringLiteral("NAO-EXISTE"));
    EXPECT_EQ(mensagens, QStringList{"Produto não existe!"});
    EXPECT_TRUE(janela->ComboCodRef->hasFocus());
    mensagens.clear();
    // Enter leaves the reference (its look-up runs) for the next control.
    DigitaEConfirma(janela->ComboCodRef, QStringLiteral("HIS-TESTE"));
    EXPECT_FALSE(janela->ComboCodRef->hasFocus());
    EXPECT_EQ(janela->DBDESMAT->text(), "CHALEIRA ELETRICA");
    // F8 prints the charts: here without a default printer.
    TGraficoHisPro::DefineTesteImpressoraPadrao([] { return false; });
    Tecla(janela->DtInicial, Qt::Key_F8);
    TGraficoHisPro::DefineTesteImpressoraPadrao({});
    EXPECT_EQ(mensagens, QStringList{"Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows."});
    // Esc closes the window.
    Tecla(janela->DtInicial, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
}

// Leaving the average-cost branch list tests the chart's branch list: empty, it unchecks the
// chart's "Filial"; opening the list's drop-down is no exit.
TEST_F(HistoricoProduto, SaidaDaFilialDoCustoMedio)
{
    Abre();
    TGraficoHisPro* g = janela->Grafico;
    g->CheckFil->click();
    ASSERT_TRUE(g->ComboFil->isEnabled());
    janela->ComboFilCusMed->setFocus(Qt::MouseFocusReason);
    janela->ComboFilCusMed->showPopup();
    QApplication::processEvents();
    janela->ComboFilCusMed->hidePopup();
    EXPECT_TRUE(g->CheckFil->isChecked());
    Sai(janela->ComboFilCusMed);
    EXPECT_FALSE(g->CheckFil->isChecked());
    EXPECT_FALSE(g->ComboFil->isEnabled());
}

TEST_F(HistoricoProduto, UmaPaginaQueFalhaEhLidaNaProximaVisita)
{
    Abre();
    Pesquisa(QStringLiteral("HIS-TESTE"));
    Conexao()->ExecSQL("ALTER TABLE ZV_CNC RENAME TO ZV_CNC_FORA");
    EXPECT_ANY_THROW(janela->PageControl1->setCurrentIndex(5));
    EXPECT_FALSE(janela->Carregada(4));
    Conexao()->ExecSQL("ALTER TABLE ZV_CNC_FORA RENAME TO ZV_CNC");
    ClicaAba(janela->PageControl1, 0);
    ClicaAba(janela->PageControl1, 5);
    EXPECT_TRUE(janela->Carregada(4));
    EXPECT_EQ(dm->Concor->RecordCount(), 2);
}

TEST_F(HistoricoProduto, CustoMedioRecalculadoEmTodasAsFiliaisNumaTransacao)
{
    const QString pendentes = "SELECT COUNT(*) FROM ZV_SAL WHERE FILMAT = '001' AND CODMAT = '098911' "
                              "AND COALESCE(ATU_CM, 'F') <> 'T'";
    Conexao()->ExecSQL("UPDATE ZV_SAL SET ATU_CM = 'F' WHERE FILMAT = '001' AND CODMAT = '098911'");
    // A failure in the last branch (the inactive 003) undoes the branches done before it.
    Conexao()->ExecSQL("CREATE FUNCTION TESTE_FALHA_003() RETURNS TRIGGER AS $$ BEGIN "
                       "IF NEW.CODFIL = '003' THEN RAISE EXCEPTION 'falha na filial 003'; END IF; RETURN NEW; END $$ "
                       "LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TESTE_FALHA_003 BEFORE UPDATE ON ZV_SAL FOR EACH ROW EXECUTE FUNCTION TESTE_FALHA_003()");
    Abre();
    Pesquisa(QStringLiteral("HIS-TESTE"));
    EXPECT_ANY_THROW(janela->PageControl1->setCurrentIndex(6));
    EXPECT_FALSE(janela->Carregada(9));
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Escalar(pendentes).toInt(), 4);

    Conexao()->ExecSQL("DROP TRIGGER TESTE_FALHA_003 ON ZV_SAL");
    Conexao()->ExecSQL("DROP FUNCTION TESTE_FALHA_003()");
    // The ledger first, then the balances: one recalculation, every branch active or not.
    ClicaAba(janela->PageControl1, 0);
    ClicaAba(janela->PageControl1, 6);
    EXPECT_TRUE(janela->Carregada(9));
    EXPECT_EQ(Escalar(pendentes).toInt(), 0);
    ClicaAba(janela->PageControl1, 2);
    EXPECT_TRUE(janela->Carregada(3));
    EXPECT_EQ(janela->Recalculos(), 1);
    // A new search recalculates again, once.
    janela->btDesfaz->click();
    janela->btPesquisar->click();
    ClicaAba(janela->PageControl1, 6);
    ClicaAba(janela->PageControl1, 2);
    EXPECT_EQ(janela->Recalculos(), 2);

    // The ledger of branch 001 (consolidated): the opening balance, then each movement, coloured
    // by its kind; a movement after the stock had gone negative is red whatever its kind.
    struct Linha {
        const char* tipmov;
        double ordcm;
        QColor cor;
    };
    const Linha esperadas[] = {
        {"S", 0, QColor(253, 254, 207)}, {"C", 1, QColor(234, 235, 214)}, {"A", 1, QColor(176, 221, 166)},
        {"B", 1, QColor(213, 235, 236)}, {"B", -1, QColor(Qt::red)},
    };
    TZQuery* cm = dm->qrDin_CusMed;
    ASSERT_EQ(cm->RecordCount(), int(std::size(esperadas)));
    for (int i = 0; i < int(std::size(esperadas)); ++i) {
        cm->SetRecNo(i + 1);
        EXPECT_EQ(Texto(cm, "TIPMOV").trimmed(), esperadas[i].tipmov) << i;
        EXPECT_DOUBLE_EQ(Numero(cm, "ORD_CM"), esperadas[i].ordcm) << i;
        EXPECT_EQ(Fundo(janela->wwDBGrid1, i, "QTDMOV"), esperadas[i].cor) << i;
    }
    // The legend under the ledger.
    const std::pair<const char*, QColor> legenda[] = {
        {"Saldo Inicial", QColor(253, 254, 207)}, {"Compras", QColor(234, 235, 214)}, {"Vendas", QColor(213, 235, 236)},
        {"Ajuste", QColor(176, 221, 166)}, {"Estoque inválido por ter ficado negativo em data anterior", QColor(Qt::red)}};
    const QList<QLabel*> rotulos = janela->pnLegenda->findChildren<QLabel*>();
    ASSERT_EQ(rotulos.size(), int(std::size(legenda)));
    for (int i = 0; i < rotulos.size(); ++i) {
        EXPECT_EQ(rotulos[i]->text(), QString::fromUtf8(legenda[i].first));
        EXPECT_EQ(rotulos[i]->palette().color(QPalette::Window), legenda[i].second);
    }
}

TEST_F(HistoricoProduto, CoresDoRazaoDeCustoMedio)
{
    struct Caso {
        double ordcm;
        const char* tipmov;
        QColor cor;
    };
    const Caso casos[] = {
        {-1, "S", QColor(Qt::red)},          {-0.5, "C", QColor(Qt::red)},        {0, "C", QColor(234, 235, 214)},
        {2, "I", QColor(234, 235, 214)},     {2, "N", QColor(234, 235, 214)},     {0, "S", QColor(253, 254, 207)},
        {3, "A", QColor(176, 221, 166)},     {3, "B", QColor(213, 235, 236)},     {3, "", QColor(213, 235, 236)},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CorMovimentoCustoMedio(c.ordcm, QString::fromLatin1(c.tipmov)), c.cor) << c.tipmov << " " << c.ordcm;
    EXPECT_EQ(FimPeriodoHistorico(QDate(2026, 3, 31)), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 913)));
}

TEST_F(HistoricoProduto, SaldosPorFilialHojeNumaDataPassadaEDeUmKit)
{
    // Per branch: QTD, RES and SLD of the main stock (kind 0), QTD of the shop stock (kind 1).
    struct Filial {
        const char* codfil;
        double qtd0, res0, sld0, qtd1;
    };
    struct Caso {
        const char* referencia;
        int dias;  // final date: today plus this
        std::vector<Filial> filiais;
        const char* totalQtd0;
    };
    const Caso casos[] = {
        {"HIS-TESTE", 0, {{"001", 8, 3, 5, 2}, {"002", 5, 0, 5, 0}}, "13,0000"},
        // The stock of the last movement day up to the date: branch 002's came the day after.
        {"HIS-TESTE", -2, {{"001", 8, 0, 8, 2}, {"002", 0, 0, 0, 0}}, "8,0000"},
        // Two kettles a kit: what the components make in the kit's own stock rows (main stock
        // only), less the kit's own reservations.
        {"HIS-KIT", 0, {{"001", 4, 0, 4, 0}, {"002", 2.5, 0, 2.5, 0}}, "6,5000"},
    };
    // The remembered branch positions the grid.
    TIniFile(ObtemArquivoIni()).WriteString("_frmHisProGERENTE", "Filial", "002");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.referencia) + " " + std::to_string(c.dias));
        Abre();
        Pesquisa(QString::fromLatin1(c.referencia), QDate::currentDate().addDays(c.dias));
        ClicaAba(janela->PageControl1, 2);
        ASSERT_TRUE(janela->Carregada(3));
        TZQuery* s = dm->qrDin_Saldo;
        EXPECT_EQ(Texto(s, "CODFIL"), "002");
        const QString k0 = QString::number(Tipo(0)), k1 = QString::number(Tipo(1));
        for (const Filial& f : c.filiais) {
            ASSERT_TRUE(s->Locate("CODFIL", QString::fromLatin1(f.codfil))) << f.codfil;
            EXPECT_DOUBLE_EQ(s->FieldByName("QTD" + k0).AsFloat(), f.qtd0) << f.codfil;
            EXPECT_DOUBLE_EQ(s->FieldByName("RES" + k0).AsFloat(), f.res0) << f.codfil;
            EXPECT_DOUBLE_EQ(s->FieldByName("SLD" + k0).AsFloat(), f.sld0) << f.codfil;
            EXPECT_DOUBLE_EQ(s->FieldByName("QTD" + k1).AsFloat(), f.qtd1) << f.codfil;
        }
        // Inactive branches are not listed.
        EXPECT_EQ(s->RecordCount(), int(c.filiais.size()));
        EXPECT_EQ(janela->grdSaldo->TextoRodape("QTD" + k0), QString::fromLatin1(c.totalQtd0));
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(HistoricoProduto, ColunasDoSaldoPorTipoDeEstoque)
{
    Abre();
    Pesquisa(QStringLiteral("HIS-TESTE"));
    ClicaAba(janela->PageControl1, 2);
    // Every stock kind, the inactive one too, has its three columns under its description.
    TZQuery* e = dm->qr_Estoques;
    ASSERT_EQ(e->RecordCount(), Escalar("SELECT COUNT(*) FROM TD_MUL").toInt());
    const QVector<TZColunaGrade>& colunas = janela->grdSaldo->Colunas();
    auto coluna = [&colunas](const QString& campo) -> const TZColunaGrade* {
        for (const TZColunaGrade& c : colunas)
            if (c.campo == campo)
                return &c;
        return nullptr;
    };
    int n = 1;
    for (e->First(); !e->Eof(); e->Next(), ++n) {
        for (const char* p : {"QTD", "RES", "SLD"}) {
            const TZColunaGrade* c = coluna(QString::fromLatin1(p) + QString::number(n));
            ASSERT_NE(c, nullptr) << p << n;
            EXPECT_EQ(c->grupo, Texto(e, "DESMUL"));
        }
        EXPECT_EQ(coluna("RES" + QString::number(n))->titulo, "Reserva~Atual");
    }
    EXPECT_EQ(colunas.first().campo, "CODFIL");
    EXPECT_EQ(coluna("CUSTOMEDIO3")->grupo, "Custo Médio Legal");
    EXPECT_EQ(coluna("NF_PENDENTE")->titulo, "NF Pendentes");
    EXPECT_EQ(dm->qrDin_Saldo->FieldByName("QTD1").DisplayText(), QStringLiteral("8,0000"));

    // The user's layout of the grid (a column widened) comes back on the next search.
    janela->grdSaldo->DefineLarguraColuna("TOTCOM", 25);
    janela->btDesfaz->click();
    janela->btPesquisar->click();
    ClicaAba(janela->PageControl1, 2);
    EXPECT_EQ(janela->grdSaldo->LarguraColuna("TOTCOM"), 25);
}

TEST_F(HistoricoProduto, ConfiguracaoDoUsuario)
{
    struct Caso {
        const char* nome;
        QStringList linhas;  // the section's lines before the window opens; none: no file
        bool maximizada;
        int pagina;
        QSize tamanho;
    };
    const Caso casos[] = {
        {"sem arquivo", {}, false, 0, QSize()},
        {"sem valores", {"Filial=001"}, false, 0, QSize(752, 473)},
        {"maximizada", {"WState=0", "Largura=800", "Altura=500", "Pagina=4", "Filial=002"}, true, 4, QSize()},
        {"normal", {"WState=1", "Largura=900", "Altura=600", "Pagina=5", "Filial=002", "Antiga=1"}, false, 5, QSize(900, 600)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(ObtemArquivoIni());
        if (!c.linhas.isEmpty()) {
            TIniFile ini(ObtemArquivoIni());
            for (const QString& l : c.linhas)
                ini.WriteString("_frmHisProGERENTE", NomeLinhaIni(l), ValorLinhaIni(l));
        }
        janela = new TFrmhispro(nullptr, dm.get());
        janela->PageControl1->setCurrentIndex(2);
        janela->resize(1000, 700);
        Ativa(janela);
        Espera(20);
        EXPECT_EQ(janela->isMaximized(), c.maximizada);
        if (c.linhas.isEmpty())
            EXPECT_EQ(janela->PageControl1->currentIndex(), 2);
        else
            EXPECT_EQ(janela->PageControl1->currentIndex(), c.pagina);
        if (c.tamanho.isValid()) {
            EXPECT_EQ(janela->size(), c.tamanho);
        }
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Written back on close: the state, the size, the page and the remembered branch.
        TIniFile ini(ObtemArquivoIni());
        EXPECT_EQ(ini.ReadString("_frmHisProGERENTE", "WState", "?"), c.maximizada ? "0" : "1");
        EXPECT_EQ(ini.ReadString("_frmHisProGERENTE", "Pagina", "?"), QString::number(c.linhas.isEmpty() ? 2 : c.pagina));
        EXPECT_EQ(ini.ReadString("_frmHisProGERENTE", "Filial", "?"),
                  c.linhas.isEmpty() ? QString() : (c.maximizada || c.pagina == 5 ? QString("002") : QString("001")));
        // The section is written anew: what the window does not write is gone.
        EXPECT_EQ(ini.ReadString("_frmHisProGERENTE", "Antiga", "?"), "?");
    }
}

TEST_F(HistoricoProduto, ReferenciaEntreguePelasJanelasDeCompra)
{
    // The purchase windows' seam, as the program installs it.
    DefineHistoricoProduto([](const QString& r) { AbreHistoricoProduto(r); });
    CriaDmhispro();
    MostraHistoricoProduto(QStringLiteral("HIS-TESTE"));
    TFrmhispro* primeira = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<TFrmhispro*>(w); h && h->isVisible())
            primeira = h;
    ASSERT_NE(primeira, nullptr);
    QPointer<TFrmhispro> guarda(primeira);
    EXPECT_EQ(primeira->ComboCodRef->text(), "HIS-TESTE");
    EXPECT_TRUE(primeira->btDesfaz->isEnabled());
    EXPECT_TRUE(primeira->PageControl1->isEnabled());
    EXPECT_TRUE(primeira->Carregada(6));
    EXPECT_TRUE(ObtemReferenciaHistorico().isEmpty());
    // A second item opens a new window on it; the first is closed.
    MostraHistoricoProduto(QStringLiteral("HIS-KIT"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guarda.isNull());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<TFrmhispro*>(w); h && h->isVisible()) {
            EXPECT_EQ(h->ComboCodRef->text(), "HIS-KIT");
            janela = h;
        }
    ASSERT_TRUE(janela);
    janela->close();

    // Over the purchase suggestion (a modal window) the history is modal until closed.
    QDialog sugestao;
    QString modal;
    QTimer::singleShot(0, &sugestao, [&] {
        QTimer::singleShot(100, [&] {
            if (auto* h = qobject_cast<TFrmhispro*>(QApplication::activeModalWidget())) {
                modal = h->ComboCodRef->text();
                h->close();
            }
        });
        MostraHistoricoProduto(QStringLiteral("HIS-TESTE"));
        sugestao.accept();
    });
    sugestao.exec();
    EXPECT_EQ(modal, "HIS-TESTE");
    DefineHistoricoProduto(nullptr);
}

// ---------------------------------------------------------------------------------------
// The started program

class HistoricoNoPrograma : public ZVPrograma::TTesteNoPrograma {
public:
    static void SetUpTestSuite()
    {
        TTesteNoPrograma::SetUpTestSuite();
        CarregaFixture(Banco());
    }
};

TEST_F(HistoricoNoPrograma, AbrePeloMenuDepoisDoLogin)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    // The start-up objects, the history's data module among them, come before the login.
    ASSERT_NE(Dmhispro, nullptr);

    QAction* item = principal->ItemMenu(QStringLiteral("Produtos > Histórico"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    auto* h = qobject_cast<TFrmhispro*>(principal->LocalizaFormulario(QStringLiteral("Frmhispro")));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Dm(), Dmhispro);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(h->parentWidget()), nullptr);
    // The start-up module reads through the session's live connection.
    Substitui(h->ComboCodRef, QStringLiteral("HIS-TESTE"));
    h->btPesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(h->DBDESMAT->text(), "CHALEIRA ELETRICA");
    ClicaAba(h->PageControl1, 2);
    EXPECT_TRUE(h->Carregada(3));
    EXPECT_EQ(Dmhispro->qrDin_Saldo->RecordCount(), 2);

    // The purchase windows' history button: a new window on the item in the work area.
    DefineHistoricoProduto([](const QString& r) { AbreHistoricoProduto(r); });
    MostraHistoricoProduto(QStringLiteral("HIS-KIT"));
    Espera(50);
    auto* k = qobject_cast<TFrmhispro*>(principal->LocalizaFormulario(QStringLiteral("Frmhispro")));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->ComboCodRef->text(), "HIS-KIT");
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(k->parentWidget()), nullptr);
    EXPECT_EQ(principal->AreaTrabalho()->subWindowList().size(), 1);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    DefineHistoricoProduto(nullptr);
}

} // namespace
