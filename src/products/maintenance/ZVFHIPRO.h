#pragma once
// TFrmhispro: the MDI window "Histórico do Produto" (component name "Frmhispro"), a
// read-only consultation of one grade item: its header data, the movement charts, sale
// prices and their change log, stock balances per branch, nature and reservation, the
// registration change log, the last purchases, competitors' prices and the average-cost
// ledger. Data in TDmhispro (src/pricing/ZVDHIPRO.h).
//
// Ways in: the menu (Produtos > Histórico) by name, and AbreHistoricoProduto, which the
// purchase windows reach through their history seam: the reference is handed over with
// DefineReferenciaHistorico and searched when the window shows.
//
// A search locks the inputs until "&Desfaz"; each page's data are loaded the first time the
// page is shown after the search (nine loaders, CarregaPagina), a failed loader being
// retried on the next visit. The average cost of the item is recalculated in every branch
// once per search, before the balance page or the ledger, whichever comes first.
//
// Per user (local INI, section "_frmHisPro" + nickname): window state and size, the page,
// and the remembered branch that positions the balance grid.
#include <QDateTime>
#include <QString>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class TDmhispro;
class TGraficoHisPro;
class TZGrade;
class TfreOrigemReservas;
class TfreSaldoNatureza;

class TFrmhispro : public QWidget {
    Q_OBJECT
public:
    explicit TFrmhispro(QWidget* pai = nullptr, TDmhispro* dm = nullptr);
    ~TFrmhispro() override;
    TDmhispro* Dm() const { return m_dm; }

    // Left panel.
    QGroupBox *GroupProduto, *GroupPeriodo, *GroupCustoMedio;
    QLineEdit* ComboCodRef;
    QToolButton* ComboCodRefBotao;
    QDateEdit *DtInicial, *DtFinal;
    QComboBox* ComboFilCusMed;
    QCheckBox* ckConsolidado;
    QPushButton *btDesfaz, *btPesquisar;
    // Header bound to Produto.
    QLineEdit *DBDESMAT, *DBESPMAT, *DBITEDIV, *DBITESUB, *DBPRODUTOR, *DBMARCA;
    QLabel *lblnomdiv, *lblnomsub;
    // Pages.
    QTabWidget* PageControl1;
    QWidget *tsGrafico, *tsPrecos, *tsSaldo, *tsAlteracoes, *tsCompras, *tsConcorrencia, *tsCustoMedio;
    TGraficoHisPro* Grafico;
    QTabWidget *pcPrecos, *pc_SalEst;
    TZGrade *GrdVenda, *grdTLPre, *grdSaldo, *grdTLProTLGra, *grdCompras, *grdConcor, *wwDBGrid1;
    QLabel* lblSaldosDia;
    QTextEdit* DBRichEditMSGLOG;
    TfreSaldoNatureza* freSaldoNatureza;
    TfreOrigemReservas* freOrigemReservas;
    QWidget* pnLegenda;

    // Handlers, named as the window's events.
    void ComboCodRefExit();
    void ComboCodRefCustomDlg();
    void btPesquisarClick();
    void btDesfazClick();
    void PageControl1Change();
    void pc_SalEstChange();
    void DtFinalChange();
    void HalilitaGrid(bool ativo);
    void LocalizaProduto();
    // Runs loader 1 to 9 once per search; a failure leaves it to run again.
    void CarregaPagina(int loader);
    void FechaConsultas();
    void MarcaCarregadas(bool carregadas);
    bool Carregada(int loader) const { return loader >= 1 && loader <= 9 && m_carregada[loader]; }
    void LeConfiguracao();
    void GravaConfiguracao();

    // Balances and average cost.
    void MontaSaldos();
    void TotalizaSaldos();
    void grdSaldoUpdateFooter();
    void RecalculaCustoMedioProduto();
    void MontaCustoMedio();
    // How many times the average cost was recalculated since the window was made.
    int Recalculos() const { return m_recalculos; }

    QDateTime FimPeriodo() const { return m_fimPeriodo; }
    QString FilialLembrada() const { return m_filial; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriaPainelEsquerdo(QWidget* painel);
    void CriaCabecalho(QWidget* painel);
    void CriaPaginas();
    void CriaPaginaPrecos();
    void CriaPaginaSaldo();
    void CriaPaginaAlteracoes();
    void CriaPaginaCompras();
    void CriaPaginaConcorrencia();
    void CriaPaginaCustoMedio();
    void LigaEventos();
    void FormShow();
    void MostraProduto();
    void LimpaRotulos();
    void PosicionaFilialLembrada();
    void ColunasSaldo();
    void FormatosSaldo();
    QWidget* Moldura();

    TDmhispro* m_dm;
    bool m_carregada[10] = {};
    bool m_mostrado = false;
    QDateTime m_fimPeriodo;
    QString m_filial;
    int m_recalculos = 0;
    // The average cost was recalculated since the search (once per search, whichever of the
    // balance page and the ledger comes first, even when that page then fails).
    bool m_custoRecalculado = false;
    // Footer totals: per stock kind, then the four single totals.
    QVector<double> m_totQtd, m_totRes, m_totSld;
    double m_totPed = 0, m_totCom = 0, m_totRep = 0, m_totFre = 0;
    QStringList m_estoques;
    bool m_rodapeLigado = false;
};

// Opens the product history on the reference as the purchase windows do: the reference
// handed over, an open history window closed so that a new one searches it, the window
// shown in the main window's work area (or alone without one).
void AbreHistoricoProduto(const QString& referencia);
