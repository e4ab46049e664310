// The page "Gráfico" of the product history, driven offscreen over a grade item's daily
// movement summary written here: each display (values, quantities, turnover; monthly,
// weekly, daily; bars and lines; a branch, a stock kind) checked point by point in its
// series, a picture of each kept under /tmp, the filter group's rules, and the print:
// the printer checks, the copies and the page written to PDF and turned into a picture.
#include "ZVDHIPRO.h"
#include "ZVFHIPROGrafico.h"
#include "ZVFRELAT.h"
#include "ZVRRelatorio.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPrinter>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <memory>

namespace {

// The grade item CP100-AZ-M (001/005001, colour 1, size 2). Branch 003 is inactive; stock
// kinds 0 Principal, 1 Loja, 2 Depósito. Balance of a row: SALANT - QTDVEN + QTDCOM + QTDOUT - VENFIS.
const char* const kMovimentos = R"(
DELETE FROM TR_MOV WHERE FILMAT = '001' AND CODMAT = '005001' AND CODCOR = 1 AND CODTAM = 2;
INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDVEN, VLRVEN, QTDCOM, VLRCOM,
                    QTDOUT, VLROUT, VENFIS, VENFIN) VALUES
 ('001','001','005001',1,2,0,'2024-12-30', 8, 0, 0, 2,12, 0,  0, 0, 0),
 ('001','001','005001',1,2,0,'2025-01-10',10, 2,20, 5,30, 1,  4, 0, 0),
 ('002','001','005001',1,2,0,'2025-01-15', 5, 1,10, 0, 0, 0,  0, 0, 0),
 ('001','001','005001',1,2,0,'2025-01-20',14, 3,33, 0, 0,-4,-16, 0, 0),
 ('001','001','005001',1,2,0,'2025-02-05', 7, 1,11,10,60, 0,  0, 1,12),
 ('003','001','005001',1,2,1,'2025-02-10', 0, 0, 0, 3,18,-1, -5, 0, 0),
 ('002','001','005001',1,2,0,'2025-03-03', 4, 0, 0, 6,36, 0,  0, 0, 0),
 ('001','001','005001',1,2,2,'2025-03-20', 0, 0, 0, 0, 0, 8, 40, 0, 0),
 ('001','001','005001',1,2,0,'2025-04-02',15, 9,99, 0, 0, 0,  0, 0, 0);
UPDATE ZV_SAL SET QTDEST = CASE WHEN CODFIL = '001' AND CODMUL = 0 THEN 20 ELSE 0 END
 WHERE FILMAT = '001' AND CODMAT = '005001' AND CODCOR = 1 AND CODTAM = 2;
)";

using V = QList<double>;

// One display and the points it must show. The first fields become choices on the page in Monta,
// and the lists are what the chart is compared with. A list left empty marks a series the case
// does not compare, not one expected to have no points.
struct Caso {
    const char* nome;
    int tipo;          // TipoBarras / TipoLinhas
    int exibir;        // ExibeValores / ExibeQuantidades / ExibeGiros
    int apresentacao;  // Mensal / Semanal / Diário
    // Empty means every branch: Monta then leaves the branch box unchecked.
    const char* filial;
    int estoque;       // stock kind, -1 for every kind
    // The axis categories in order. A period without movement gets no label: branch 002 moves on
    // 15/01 and 03/03, so its case expects JAN and MAR with no FEB between them.
    QStringList rotulos;
    // One number per label. The other entries are netted over the period and drawn without sign in
    // the positive or the negative series. In values, VLROUT plus VENFIN gives 4 - 16 = -12 in
    // January, so negativos is 12, and 0 - 5 + 12 = 7 in February, so positivos is 7. By day the
    // January rows no longer cancel: 4 on 10/01 and 16 on 20/01. In quantities, February is 0 - 1
    // + 1 = 0.
    V vendas, compras, positivos, negativos, saldo, giro;
};

// The months of the first quarter that have movements, written as the axis shows them: English
// abbreviations in capitals.
const QStringList kMeses{"JAN/2025", "FEB/2025", "MAR/2025"};

// The expected balance adds the latest row of each branch and stock kind up to the last movement
// the filters find in the period. Unfiltered January ends on 20/01: 14 - 3 - 4 = 7 in branch 001
// and 5 - 1 = 4 in 002, so 11. Filtered by branch 002 it ends on 15/01, when 001 still had 10 - 2
// + 5 + 1 = 14, so 14 + 4 = 18. Its March ends on 03/03, before the 8 units of 20/03: 15 + 10 + 2
// = 27, not 35.
const Caso kCasos[] = {
    {"valores_barras_mensal", TGraficoHisPro::TipoBarras, TGraficoHisPro::ExibeValores, TGraficoHisPro::ApresentacaoMensal, "", -1,
     kMeses, {63, 11, 0}, {30, 78, 36}, {0, 7, 40}, {12, 0, 0}, {}, {}},
    {"quantidades_linhas_mensal", TGraficoHisPro::TipoLinhas, TGraficoHisPro::ExibeQuantidades,
     TGraficoHisPro::ApresentacaoMensal, "", -1, kMeses, {6, 1, 0}, {5, 13, 6}, {0, 0, 8}, {3, 0, 0}, {11, 21, 35}, {}},
    // The branch filters the movements; the balance still sums every branch of TD_FIL.
    {"quantidades_barras_filial", TGraficoHisPro::TipoBarras, TGraficoHisPro::ExibeQuantidades,
     TGraficoHisPro::ApresentacaoMensal, "002", -1, {"JAN/2025", "MAR/2025"}, {1, 0}, {0, 6}, {0, 0}, {0, 0}, {18, 27}, {}},
    // Only the kind's movements, and the balance of that kind.
    {"quantidades_barras_estoque", TGraficoHisPro::TipoBarras, TGraficoHisPro::ExibeQuantidades,
     TGraficoHisPro::ApresentacaoMensal, "", 0, kMeses, {6, 1, 0}, {5, 10, 6}, {0, 1, 0}, {3, 0, 0}, {11, 19, 25}, {}},
    {"valores_linhas_diario", TGraficoHisPro::TipoLinhas, TGraficoHisPro::ExibeValores, TGraficoHisPro::ApresentacaoDiaria, "", -1,
     {"10/01/2025", "15/01/2025", "20/01/2025", "05/02/2025", "10/02/2025", "03/03/2025", "20/03/2025"},
     {20, 10, 33, 11, 0, 0, 0}, {30, 0, 0, 60, 18, 36, 0}, {4, 0, 0, 12, 0, 0, 40}, {0, 0, 16, 0, 5, 0, 0}, {}, {}},
    // Weeks run Sunday to Saturday.
    {"valores_barras_semanal", TGraficoHisPro::TipoBarras, TGraficoHisPro::ExibeValores, TGraficoHisPro::ApresentacaoSemanal, "",
     -1,
     {QString::fromUtf8("05/01 à 11/01/2025"), QString::fromUtf8("12/01 à 18/01/2025"), QString::fromUtf8("19/01 à 25/01/2025"),
      QString::fromUtf8("02/02 à 08/02/2025"), QString::fromUtf8("09/02 à 15/02/2025"), QString::fromUtf8("02/03 à 08/03/2025"),
      QString::fromUtf8("16/03 à 22/03/2025")},
     {20, 10, 33, 11, 0, 0, 0}, {30, 0, 0, 60, 18, 36, 0}, {4, 0, 0, 12, 0, 0, 40}, {0, 0, 16, 0, 5, 0, 0}, {}, {}},
    // Turnover: sales of every branch between the period's first and last movement of the
    // branch, over the stock of every branch now (20).
    {"giros_barras_filial", TGraficoHisPro::TipoBarras, TGraficoHisPro::ExibeGiros, TGraficoHisPro::ApresentacaoMensal, "001", -1,
     kMeses, {}, {}, {}, {}, {}, {0.3, 0.05, 0}},
    {"giros_linhas_filial", TGraficoHisPro::TipoLinhas, TGraficoHisPro::ExibeGiros, TGraficoHisPro::ApresentacaoMensal, "001", -1,
     kMeses, {}, {}, {}, {}, {}, {0.3, 0.05, 0}},
};

// The bar heights in category order, so that bars and lines can be compared with the same expected
// lists.
V Pontos(const QBarSet* b)
{
    V v;
    for (int i = 0; i < b->count(); ++i)
        v << b->at(i);
    return v;
}
// Only the y of each point is kept; the x positions are not checked.
V Pontos(const QLineSeries* l)
{
    V v;
    for (const QPointF& p : l->points())
        v << p.y();
    return v;
}
// The cast is unchecked: the chart must have a bar category axis as its first horizontal axis, the
// line charts and an emptied page included.
QStringList Rotulos(QChartView* c) { return static_cast<QBarCategoryAxis*>(c->chart()->axes(Qt::Horizontal).value(0))->categories(); }

// The size is asserted first because the loop indexes both lists. A failed ASSERT leaves only this
// helper, so the caller goes on to its next series. The tolerance absorbs the rounding of
// divisions such as 6 / 20.
void ComparaValores(const V& obtido, const V& esperado, const char* serie)
{
    ASSERT_EQ(obtido.size(), esperado.size()) << serie;
    for (int i = 0; i < esperado.size(); ++i)
        EXPECT_NEAR(obtido[i], esperado[i], 1e-6) << serie << " #" << i;
}

// The movements are written once for the suite, while each test gets its own data module, window
// and page. The hooks for messages and printing are global to the program, so TearDown must give
// them back.
class GraficoHistorico : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // The script deletes the item's earlier movements before inserting its own, so the
        // expected figures rest on these nine rows alone.
        Conexao()->ExecSQL(QString::fromLatin1(kMovimentos));
    }

protected:
    void SetUp() override
    {
        mensagens.clear();
        // Message boxes are answered with OK at once, since nobody is there to close them, and
        // their texts are kept for the test to compare.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            return int(idOK);
        });
        dm = std::make_unique<TDmhispro>(nullptr, Conexao());
        // The product is opened before the page is built on the data module; the print test also
        // reads its division names from it.
        ASSERT_TRUE(dm->AbreProduto(QStringLiteral("CP100-AZ-M")));
        // The window's place for the filter group beside the page.
        janela = std::make_unique<QWidget>();
        auto* l = new QHBoxLayout(janela.get());
        // A plain pointer: the layout makes the page a child of janela, which deletes it.
        grafico = new TGraficoHisPro(janela.get(), dm.get());
        l->addWidget(grafico->GrupoFiltro());
        l->addWidget(grafico, 1);
        janela->resize(1100, 600);
        ZVControles::Ativa(janela.get());
    }
    void TearDown() override
    {
        // The window goes before the data module, because its page was given a bare pointer to
        // that module.
        janela.reset();
        dm.reset();
        // The handler captured this test object, so it must not outlive the test.
        DefineRespostaMensagens(nullptr);
        // The print test's set-up hook refers to local variables of that test; left in place, a
        // later print would call it after they are gone.
        TGraficoHisPro::DefineTesteImpressoraPadrao({});
        TGraficoHisPro::DefineConfiguracaoImpressora({});
    }

    // The filters chosen as a person does, then the page's data loaded for the first quarter.
    void Monta(const Caso& c)
    {
        // The list position of the branch, or -1 for no filter.
        const int filial = QString::fromLatin1(c.filial).isEmpty() ? -1 : grafico->ComboFil->findData(QString::fromLatin1(c.filial));
        // The box comes before the choice because it is what enables the list. Unchecking it also
        // drops the branch of the previous case, as one page serves all cases in turn.
        grafico->CheckFil->setChecked(filial >= 0);
        if (filial >= 0)
            ZVControles::Escolhe(grafico->ComboFil, filial);
        // Kind 0 is a real stock kind, so the test is for zero or more.
        grafico->chkEstoque->setChecked(c.estoque >= 0);
        if (c.estoque >= 0)
            ZVControles::Escolhe(grafico->ComboEstoque, grafico->ComboEstoque->findData(c.estoque));
        // The constant is used as the position in the list, so the items must stay in the order of
        // the constants.
        ZVControles::Escolhe(grafico->ComboApresentacao, c.apresentacao);
        // The period takes in the whole of 31/03. The rows of 30/12 and 02/04 lie just outside it:
        // if the limits slipped, the 9 units sold in April or the 2 bought in December would show
        // up in the points.
        grafico->MontaGraficos(QStringLiteral("001"), QStringLiteral("005001"), 1, 2, QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
                               QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59, 999)));
        // Chart type and display are chosen after the load, so the page must switch between them
        // on data it already has.
        ZVControles::Escolhe(grafico->TipoGrafico, c.tipo);
        // Indexed by the Exibe constant, so this order must match theirs.
        QRadioButton* botoes[] = {grafico->rbValores, grafico->rbQuantidades, grafico->rbGiros};
        botoes[c.exibir]->click();
        // Lets pending layout and repaints finish before the picture is taken.
        QApplication::processEvents();
    }

    QStringList mensagens;
    std::unique_ptr<TDmhispro> dm;
    std::unique_ptr<QWidget> janela;
    TGraficoHisPro* grafico = nullptr;
};

// The cases run one after another on the same page, so a filter, label or point left over from one
// case shows up as a failure in the next.
TEST_F(GraficoHistorico, CadaExibicaoMostraOsMovimentosDoPeriodo)
{
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nome);
        Monta(c);
        const bool linhas = c.tipo == TGraficoHisPro::TipoLinhas;
        QChartView* visivel = qobject_cast<QChartView*>(grafico->Notebook->currentWidget());
        // Turnover has its own pair of charts, bars and lines; values and quantities share the
        // other pair.
        if (c.exibir == TGraficoHisPro::ExibeGiros) {
            EXPECT_EQ(visivel, linhas ? grafico->DBChartGiroLin : grafico->DBChartGiroBar);
            EXPECT_EQ(Rotulos(visivel), c.rotulos);
            // January of branch 001 runs from 10/01 to 20/01, when the branches sold 2 + 1 + 3 =
            // 6, and 6 / 20 = 0.3. February has the 1 unit of QTDVEN on 05/02, without the 1 of
            // VENFIS: 1 / 20 = 0.05.
            ComparaValores(linhas ? Pontos(grafico->LinesGiro) : Pontos(grafico->BarGiro), c.giro, "giro");
        } else {
            EXPECT_EQ(visivel, linhas ? grafico->DBChartLin : grafico->DBChartBar);
            const QString titulo = c.exibir == TGraficoHisPro::ExibeValores ? "Valores" : "Quantidades";
            // Both charts take the new title, the hidden one too, so a later change of type needs
            // no new title.
            EXPECT_EQ(grafico->DBChartBar->chart()->title(), titulo);
            EXPECT_EQ(grafico->DBChartLin->chart()->title(), titulo);
            EXPECT_EQ(Rotulos(visivel), c.rotulos);
            if (linhas) {
                ComparaValores(Pontos(grafico->LinesVendas), c.vendas, "vendas");
                ComparaValores(Pontos(grafico->LinesCompras), c.compras, "compras");
                ComparaValores(Pontos(grafico->LinesOutros_Pos), c.positivos, "outros +");
                ComparaValores(Pontos(grafico->LinesOutros_Neg), c.negativos, "outros -");
            } else {
                ComparaValores(Pontos(grafico->BarVendas), c.vendas, "vendas");
                ComparaValores(Pontos(grafico->BarCompras), c.compras, "compras");
                ComparaValores(Pontos(grafico->BarOutros_Pos), c.positivos, "outros +");
                ComparaValores(Pontos(grafico->BarOutros_Neg), c.negativos, "outros -");
            }
            // Each chart has its own balance line: LinesSaldo goes with the bars, LinesSaldo2 with
            // the lines.
            QLineSeries* saldo = linhas ? grafico->LinesSaldo2 : grafico->LinesSaldo;
            // The balance is counted in units, so it must be hidden while the chart shows money.
            EXPECT_EQ(saldo->isVisible(), c.exibir == TGraficoHisPro::ExibeQuantidades);
            if (saldo->isVisible())
                ComparaValores(Pontos(saldo), c.saldo, "saldo");
        }
        const QString figura = QStringLiteral("/tmp/grafico_historico_%1.png").arg(QString::fromLatin1(c.nome));
        EXPECT_TRUE(visivel->grab().save(figura));
    }
    // Without a period the page is emptied.
    grafico->Limpa();
    // The last case left three turnover points here, so zero shows that they were really removed.
    EXPECT_EQ(grafico->LinesGiro->count(), 0);
    EXPECT_EQ(grafico->BarVendas->count(), 0);
    EXPECT_TRUE(Rotulos(grafico->DBChartBar).isEmpty());
}

TEST_F(GraficoHistorico, FiltroFilialEEstoqueSeguemSuasCaixas)
{
    // At first both lists are off and empty.
    EXPECT_FALSE(grafico->ComboFil->isEnabled());
    EXPECT_FALSE(grafico->ComboEstoque->isEnabled());
    // findData gives -1 for a code that is not in the list.
    EXPECT_GE(grafico->ComboFil->findData(QStringLiteral("003")), 0) << "inactive branches are listed too";
    struct {
        QCheckBox* caixa;
        QComboBox* lista;
        QWidget* saida;  // the control whose exit tests the list
    } filtros[] = {{grafico->CheckFil, grafico->ComboFil, grafico->ComboFil},
                   {grafico->chkEstoque, grafico->ComboEstoque, grafico->ComboEstoque},
                   {grafico->chkEstoque, grafico->ComboEstoque, grafico->ComboApresentacao}};
    // Each pass must end with the box unchecked, because the next one starts by clicking it on.
    // The second and third rows share a box and a list and differ in the control that is left:
    // leaving the period list must test the stock list as well.
    for (auto& f : filtros) {
        f.caixa->click();
        EXPECT_TRUE(f.lista->isEnabled());
        // Opening the still empty list to choose from it is no exit.
        f.lista->setFocus(Qt::MouseFocusReason);
        // The drop-down takes the focus from the list, which must not be treated as leaving it
        // while its text is still empty.
        f.lista->showPopup();
        QApplication::processEvents();
        f.lista->hidePopup();
        EXPECT_TRUE(f.caixa->isChecked());
        // Asserted because a choice can only be made in an enabled list.
        ASSERT_TRUE(f.lista->isEnabled());
        ZVControles::Escolhe(f.lista, 1);
        // Unchecking greys the list and clears its choice.
        f.caixa->click();
        EXPECT_FALSE(f.lista->isEnabled());
        EXPECT_TRUE(f.lista->currentText().isEmpty());
        // Leaving the list with an empty text unchecks the box.
        f.caixa->click();
        // The focus is put on the control first, so that there is something to leave.
        f.saida->setFocus(Qt::TabFocusReason);
        ZVControles::Sai(f.saida);
        EXPECT_FALSE(f.caixa->isChecked());
        EXPECT_FALSE(f.lista->isEnabled());
    }
}

// Nothing is loaded here: names, colours and titles must already be set when the page is built.
TEST_F(GraficoHistorico, SeriesComSeusTitulosECores)
{
    // The expected title and colour beside those read from the series, so bars and lines go
    // through one loop.
    struct Serie {
        QString titulo;
        QColor cor;
        QString obtido;
        QColor corObtida;
    };
    auto barra = [](QBarSet* b, const char* t, QColor c) { return Serie{QString::fromUtf8(t), c, b->label(), b->color()}; };
    // A line's colour is read from its pen.
    auto linha = [](const QLineSeries* l, const char* t, QColor c) {
        return Serie{QString::fromUtf8(t), c, l->name(), l->pen().color()};
    };
    // The texts must match to the letter: the bars say "se positivos" and the lines "se
    // Positivos".
    const Serie series[] = {
        barra(grafico->BarCompras, "Compras", Qt::red),
        barra(grafico->BarVendas, "Vendas", Qt::blue),
        barra(grafico->BarOutros_Pos, "Tot. Outros Lançtos se positivos", Qt::yellow),
        barra(grafico->BarOutros_Neg, "Tot. Outros Lançtos se negativos", Qt::white),
        linha(grafico->LinesSaldo, "Saldo", Qt::green),
        linha(grafico->LinesVendas, "Vendas", Qt::blue),
        linha(grafico->LinesCompras, "Compras", Qt::red),
        linha(grafico->LinesOutros_Pos, "Tot. Outros Lançtos se Positivos", Qt::yellow),
        linha(grafico->LinesOutros_Neg, "Tot. Outros Lançtos se Negativos", Qt::white),
        linha(grafico->LinesSaldo2, "Saldo", Qt::green),
        barra(grafico->BarGiro, "Giro de Estoque", Qt::blue),
        linha(grafico->LinesGiro, "Giro de Estoque", Qt::blue),
    };
    for (const Serie& s : series) {
        EXPECT_EQ(s.obtido, s.titulo);
        EXPECT_EQ(s.corObtida, s.cor) << s.titulo.toStdString();
    }
    // Every chart starts titled "Valores", its legend at the bottom.
    for (QChartView* v : {grafico->DBChartBar, grafico->DBChartLin, grafico->DBChartGiroBar, grafico->DBChartGiroLin}) {
        EXPECT_EQ(v->chart()->title(), "Valores") << v->objectName().toStdString();
        EXPECT_EQ(v->chart()->legend()->alignment(), Qt::AlignBottom) << v->objectName().toStdString();
    }
}

// The visible page depends on two controls, the chart type and the display. The test changes one
// at a time and checks that the other keeps its choice.
TEST_F(GraficoHistorico, GirosSeguemOTipoDoGrafico)
{
    // Starts from bars showing values by month.
    Monta(kCasos[0]);
    grafico->rbGiros->click();
    EXPECT_EQ(grafico->Notebook->currentWidget(), grafico->DBChartGiroBar);
    // Titles stay as the last values display left them.
    EXPECT_EQ(grafico->DBChartBar->chart()->title(), "Valores");
    ZVControles::Escolhe(grafico->TipoGrafico, TGraficoHisPro::TipoLinhas);
    EXPECT_EQ(grafico->Notebook->currentWidget(), grafico->DBChartGiroLin);
    EXPECT_TRUE(grafico->rbGiros->isChecked());
    // Leaving turnover keeps the line type, so the line chart comes up and not the bars.
    grafico->rbQuantidades->click();
    EXPECT_EQ(grafico->Notebook->currentWidget(), grafico->DBChartLin);
}

// Counts the preview windows that open while the action runs, closing each; the first one's
// report is written to the PDF.
int Visualizacoes(const std::function<void()>& acao, const QString& pdf, QString* relatorio)
{
    int vistas = 0;
    // The action does not return while a preview is open, so the previews are handled by a timer
    // that fires inside their event loops.
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* r = qobject_cast<TFRMRELATORIOS*>(w);
            // A preview already closed may still be among the top-level widgets; counting it again
            // would spoil the total.
            if (!r || !r->isVisible())
                continue;
            // Printing the first preview is enough, as the later ones are only counted.
            if (++vistas == 1) {
                TRBReport* rel = r->ObtemRelatorio();
                *relatorio = rel->objectName();
                rel->DeviceType = "PDFFile";
                rel->TextFileName = pdf;
                rel->AllowPrintToFile = true;
                // A print dialog would wait for an answer that nobody gives.
                rel->ShowPrintDialog = false;
                rel->Print();
            }
            // Closing the preview lets the action go on to the next copy.
            r->reject();
        }
    });
    vigia.start();
    acao();
    return vistas;
}

TEST_F(GraficoHistorico, ImpressaoPorCopiaComOsTresGraficos)
{
    const QString sem = QString::fromUtf8("Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows.");
    int configuracoes = 0;
    int copias = 0;
    // Stands in for the printer set-up dialog. Returning false cancels the print, which the test
    // asks for with copias at 0; the copy count itself is kept at 1 or more.
    TGraficoHisPro::DefineConfiguracaoImpressora([&](QPrinter& p) {
        ++configuracoes;
        p.setCopyCount(qMax(1, copias));
        return copias > 0;
    });
    // No default printer: the warning, and nothing else.
    TGraficoHisPro::DefineTesteImpressoraPadrao([] { return false; });
    QString relatorio;
    EXPECT_EQ(Visualizacoes([&] { grafico->btimprime->click(); }, "/tmp/grafico_historico_nada.pdf", &relatorio), 0);
    EXPECT_EQ(mensagens, QStringList{sem});
    // The default printer is tested before the set-up, so the set-up must not have been asked for.
    EXPECT_EQ(configuracoes, 0);

    TGraficoHisPro::DefineTesteImpressoraPadrao([] { return true; });
    Monta(kCasos[0]);
    struct {
        int tipo, copias, vistas;
        const char* relatorio;
        const char* pdf;
    } impressoes[] = {{TGraficoHisPro::TipoBarras, 0, 0, "", ""},  // the set-up cancelled
                      {TGraficoHisPro::TipoBarras, 3, 3, "QuickcharBar", "/tmp/grafico_historico_barras.pdf"},
                      {TGraficoHisPro::TipoLinhas, 1, 1, "Quickcharlin", "/tmp/grafico_historico_linhas.pdf"}};
    for (const auto& i : impressoes) {
        SCOPED_TRACE(i.copias);
        ZVControles::Escolhe(grafico->TipoGrafico, i.tipo);
        // Set before the action, since the set-up hook reads it while the action runs.
        copias = i.copias;
        // Cleared so that a cancelled print, which opens no preview, compares equal to the empty
        // name in its row.
        relatorio.clear();
        // Removes the PDF of an earlier run, which could otherwise pass for the result of this
        // one.
        QFile::remove(i.pdf);
        EXPECT_EQ(Visualizacoes([&] { grafico->Imprime(); }, i.pdf, &relatorio), i.vistas);
        EXPECT_EQ(relatorio, i.relatorio);
        // A cancelled print wrote no PDF to read.
        if (!i.vistas)
            continue;
        const QString texto = TextoPdf(i.pdf);
        for (const char* t : {"Referência:", "CP100-AZ-M", "Descrição:", "Especificação:", "Valores:", "Quantidades:", "Giro:"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
        // The division's and subdivision's names, trimmed, followed by ":".
        for (const char* campo : {"NOMDIV", "NOMSUB"}) {
            const QString rotulo = dm->Produto->FieldByName(QString::fromLatin1(campo)).AsString().trimmed() + QLatin1Char(':');
            EXPECT_TRUE(texto.contains(rotulo)) << rotulo.toStdString() << "\n" << texto.toStdString();
        }
        EXPECT_TRUE(texto.contains(QDate::currentDate().toString("dd/MM/yyyy")));
        const QImage pagina = PrimeiraPaginaPdf(i.pdf);
        ASSERT_FALSE(pagina.isNull());
        // The charts are drawn: blue sales and red purchases on the page.
        int azuis = 0, vermelhos = 0;
        for (int y = 0; y < pagina.height(); ++y)
            for (int x = 0; x < pagina.width(); ++x) {
                const QColor c = pagina.pixelColor(x, y);
                // Each comparison adds 0 or 1. The margin of 60 over both other channels leaves
                // out black, white and grey, where the three are equal, so text and background do
                // not count.
                azuis += c.blue() > c.red() + 60 && c.blue() > c.green() + 60;
                vermelhos += c.red() > c.blue() + 60 && c.red() > c.green() + 60;
            }
        EXPECT_GT(azuis, 50);
        EXPECT_GT(vermelhos, 50);
    }
    // One set-up for each print that passed the printer check: the cancelled one, the one of three
    // copies and the one of a single copy. Asking again for every copy would give 5.
    EXPECT_EQ(configuracoes, 3);
}

} // namespace
