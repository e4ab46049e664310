#pragma once
// TGraficoHisPro: the page "Gráfico" of the product history window. It charts one grade
// item's movement per period from the daily movement summary TR_MOV: sales, purchases and
// the other postings as values or quantities with the stock balance, or the stock turnover.
//
// The window creates it on its "Gráfico" page, places GrupoFiltro() (the group "Gráfico:")
// among its own filter groups, calls MontaGraficos when it loads the page's data, Limpa when
// it closes its queries, and Imprime for "&Imprimir" and F8.
//
// The statements are built into the data module's qrDin_Grafico (one row per period:
// SALDO, TITULO, GRUPO, VLRVEN, VLRCOM, QTDVEN, QTDCOM, DESMUL, VLROUT_POS, VLROUT_NEG,
// QTDOUT_POS, QTDOUT_NEG) and qrDin_Giro (VLRGIR, TITULO, GRUPO, DESMUL); the series are
// filled from their rows by AjustaSeries.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QBarSet;
class QButtonGroup;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateTime;
class QGroupBox;
class QLineSeries;
class QPrinter;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TDmhispro;

class TGraficoHisPro : public QWidget {
    Q_OBJECT
public:
    TGraficoHisPro(QWidget* pai, TDmhispro* dm);
    ~TGraficoHisPro() override;

    // The group "Gráfico:" (branch, format, stock kind, presentation); the window places it.
    QWidget* GrupoFiltro() const;

    // Builds and opens both chart statements for the grade item and the period (whole days
    // from the date of `inicio` to the date of `fim`), then fills the series.
    void MontaGraficos(const QString& filmat, const QString& codmat, int codcor, int codtam, const QDateTime& inicio,
                       const QDateTime& fim);
    // "&Imprimir" / F8: the default-printer check, the printer set-up and one preview per copy.
    void Imprime();
    // Empties every series and axis.
    void Limpa();

    // Indices of the combo boxes and of the radio group "Exibir".
    enum { TipoBarras = 0, TipoLinhas = 1 };
    enum { ApresentacaoMensal = 0, ApresentacaoSemanal = 1, ApresentacaoDiaria = 2 };
    enum { ExibeValores = 0, ExibeQuantidades = 1, ExibeGiros = 2 };

    // Filter group "Gráfico:".
    QGroupBox* GroupGrafico;
    QCheckBox* CheckFil;
    QComboBox* ComboFil;
    QComboBox* TipoGrafico;
    QCheckBox* chkEstoque;
    QComboBox* ComboEstoque;
    QComboBox* ComboApresentacao;

    // Radio group "Exibir" and the print button.
    QGroupBox* TipoValores;
    QButtonGroup* grupoExibir;
    QRadioButton *rbValores, *rbQuantidades, *rbGiros;
    QPushButton* btimprime;

    // Notebook of the four charts: pages "Barras", "Linhas", "GiroBar", "GiroLin".
    QStackedWidget* Notebook;
    QChartView *DBChartBar, *DBChartLin, *DBChartGiroBar, *DBChartGiroLin;
    QBarSet *BarCompras, *BarVendas, *BarOutros_Pos, *BarOutros_Neg, *BarGiro;
    QLineSeries *LinesSaldo, *LinesVendas, *LinesCompras, *LinesOutros_Pos, *LinesOutros_Neg, *LinesSaldo2, *LinesGiro;

    // Handlers of the controls (public for the window's keys and for tests).
    void TipoGraficoChange();
    void TipoValoresClick();
    void AjustaSeries();
    void CheckFilClick();
    void chkEstoqueClick();
    void ComboFilExit();
    void ComboEstoqueExit();
    // Another branch list whose exit runs ComboFilExit (which tests this page's list): the
    // window's average-cost branch list.
    void CompartilhaSaidaFilial(QComboBox* lista);
    void btimprimeClick() { Imprime(); }

    // The text of the window's reference field, printed after "Referência:" (Produto's REFPRO
    // when unset).
    std::function<QString()> TextoReferencia;

    // Seams of the print for tests and runs without a person: the default-printer check
    // (TFuncoesImpressora::TestaImpressoraPadrao when unset) and the printer set-up dialog
    // (answers whether to print and may set the printer's copy count; the dialog when unset).
    static void DefineTesteImpressoraPadrao(std::function<bool()> teste);
    static void DefineConfiguracaoImpressora(std::function<bool(QPrinter&)> resposta);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CriaFiltro();
    void CriaGraficos();
    void PreencheListas();
    QString ListaFiliais() const;
    void MontaSqlGrafico(const QString& filmat, const QString& codmat, int codcor, int codtam, const QDateTime& inicio,
                         const QDateTime& fim);
    void MontaSqlGiro(const QString& filmat, const QString& codmat, int codcor, int codtam, const QDateTime& inicio,
                      const QDateTime& fim);
    void PreencheGiro();
    int CopiasImpressao();
    void MostraImpressao(bool barras);

    TDmhispro* m_dm;
    QPointer<QGroupBox> m_grupo;
    QList<QComboBox*> m_listasFilial;
};
