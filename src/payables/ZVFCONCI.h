#pragma once
// TfrmConciliacao "Conciliação e Manutenção da Situação de Documentos": finds payment
// documents and lets the operator change, on the marked ones, the situation, the payment date
// (while the situation is open) and the number of a change cheque; "O&K" writes them in one
// transaction, skipping with one warning the rows paid outside the branch's financial window.
// Data and rules in TdmConciliacao (ZVDCONCI.h).
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TdmConciliacao;
class TZGrade;

class TfrmConciliacao : public QWidget {
    Q_OBJECT
public:
    explicit TfrmConciliacao(QWidget* pai = nullptr, TdmConciliacao* dm = nullptr);
    ~TfrmConciliacao() override;

    TdmConciliacao* dm;
    QTabWidget* pcCriterios;
    QCheckBox *ckConta, *ckNumero, *ckValor, *ckFilial, *ckSituacao, *ckDatas;
    QCheckBox *ckDocumento, *ckFornecedor, *ckCompras, *ckVencimento;
    QComboBox *dbNumeraria, *edFildoc, *cb_Situacao, *DBComboOrd, *edParFil, *edFilFor;
    QLineEdit *edNumDoc, *edValorDocumento, *edCODSER, *edSubSer, *edNumNot, *DBCODFOR, *DBFornecedor;
    QToolButton* btFornecedor;
    QDateEdit *dtPgtIni, *dtPgtFim, *dtCmpIni, *dtCmpFim, *dtVenIni, *dtVenFim;
    QPushButton *btDesfaz, *btPesquisa, *btOK;
    QToolButton *btInverte, *btMarcaTodos, *btDesmarcaTodos, *btFinanceiro, *bt_Replicar;
    QAction *miReplicarTodos, *miReplicarMarcados;
    TZGrade* gridDop;

    void btPesquisaClick();
    void btOKClick();
    void btDesfazClick();
    void Marca(int modo); // 0 invert, 1 all, 2 none
    // The supplier of "Fornecedor": the typed key checked (or the search shown), its name.
    void Confirma(bool dialogo);
    // Copies the current cell (situation or payment date) to every row, or the marked ones.
    void bt_ReplicarClick(bool soMarcados);
    // The replicate button follows the current column and cell.
    void AtualizaReplicar();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* MontaCriterios();
    QWidget* MontaContas();
    QWidget* MontaDatas();
    void MontaGrade();
    void Estado(bool editando);
    void SincronizaFiltros(bool editando);
    void AjustaLinha();
    void SituacaoDigitada();
    bool FormKeyDown(QKeyEvent* e);
    bool m_mostrado = false;
    bool m_aplicando = false;
};
