#pragma once
// TFrmhismov: the MDI window "Movimentação de Produtos" (component name "Frmhismov", opened
// by name from Produtos > Movimentação). It lists every stock movement of one grade item in
// one branch and stock kind over a period, with the balance before and after each movement,
// and prints the list. Data in TDmHisMov (ZvDhimov.h); nothing is written to the database.
//
// The filters (period, branch, reference, stock kind, ordering) stay editable until a
// search succeeds; the result then locks them until "&Cancelar" or Esc. "&Pesquisar" (F4)
// needs a reference found first; "&Imprimir" (F8) is enabled while a result is shown; Esc
// cancels a result, or closes the window when there is none. The period comes from the
// session's period when the window shows and goes back to it when it closes.
#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QToolButton;
class TDmHisMov;
class TZGrade;

class TFrmhismov : public QWidget {
    Q_OBJECT
public:
    explicit TFrmhismov(QWidget* pai = nullptr, TDmHisMov* dm = nullptr);
    ~TFrmhismov() override;
    TDmHisMov* Dm() const { return m_dm; }

    QGroupBox *GroupPeriodo, *GroupProduto, *GroupOrdenacao;
    QDateEdit *Edperiodo1, *Edperiodo2;
    QComboBox *Edfilial, *cbEstoque, *cbOrdenacao;
    QLineEdit* Edrefpro;
    QToolButton* EdrefproBotao;
    QLineEdit *DBDESMAT, *DBESPMAT, *DBITEDIV, *DBITESUB, *DBUNIMED;
    QLabel *lblnomdiv, *lblnomsub;
    QPushButton *btPesquisar, *Btimprimir, *btCancelar;
    TZGrade* GrdEstoque;

    // Handlers, named as the window's events.
    void EdrefproExit();
    void EdrefproCustomDlg();
    void LocalizaReferencia(const QString& texto);
    void btPesquisarClick();
    void btCancelarClick();
    void BtimprimirClick();
    void EdfilialChange();
    void BloqueiaFiltros(bool bloqueia);

    // Seams of the print for tests and runs without a person: the default-printer check
    // (TFuncoesImpressora::TestaImpressoraPadrao when unset) and the printer set-up dialog
    // (answers whether to go on; the dialog when unset).
    static void DefineTesteImpressoraPadrao(std::function<bool()> teste);
    static void DefineConfiguracaoImpressora(std::function<bool(QPrinter&)> resposta);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriaPeriodo(QWidget* pai);
    void CriaProduto(QWidget* pai);
    void CriaOrdenacao(QWidget* pai);
    void CriaBotoes(QWidget* pai);
    void CriaGrade();
    void LigaEventos();
    void FormShow();
    void MostraProduto();
    void LimpaRotulos();
    // Step 1 of the search: the filters checked in order, each failure shown and focused.
    bool ChecaFiltros();
    bool ConfirmaPeriodo();
    void FormataCampos();
    void MostraResultado();
    bool TeclaJanela(QKeyEvent* k, QObject* objeto);

    TDmHisMov* m_dm;
    bool m_mostrado = false;
};
