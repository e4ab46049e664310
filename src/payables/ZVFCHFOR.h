#pragma once
// TfrmChequeFornecedor "Cheques Avulsos": a payment document that pays no payable, drawn on a
// bank account in favour of a partner and recorded at once as a debit of the partner's
// current account (TdmChequeFornecedor, ZVDCHFOR.h). "&Gerar" (F12) saves; its item
// "&Com impressão" saves and then opens "Impressão de Documentos" (TfrmChequesPagos) preset
// to the documents not yet printed of the account, kind, branch and user, whatever the save
// did. Esc clears a completely filled form and closes an incomplete one.
#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TdmChequeFornecedor;
struct TChequeAvulso;

class TfrmChequeFornecedor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmChequeFornecedor(QWidget* pai = nullptr, TdmChequeFornecedor* dm = nullptr);
    ~TfrmChequeFornecedor() override;

    TdmChequeFornecedor* dm;
    // "Parceiro"
    QComboBox* edMarcaFil;
    QLineEdit* ComboDlgMarca;
    QToolButton* ComboDlgMarcaBotao;
    QLineEdit* DBNOMMAR;
    QComboBox* cb_tipccc;
    QComboBox* cb_doc;
    // "Documento"
    QComboBox* cbconta;
    QLineEdit* edvalor;
    QPushButton* btDesfaz;
    QToolButton* btOk;
    QAction* Gerarsemimpresso1;
    QAction* Gerarcomimpresso1;

    // Finds the partner (TfrmAchaPar.LocalizaParceiro) and shows its name.
    void BuscaParceiro(const QString& filial, const QString& codigo);
    void btDesfazClick();
    // The save; true when both rows were written.
    bool btOkClick();
    void Gerarcomimpresso1Click();
    // The checks of the form (ValidaCamposChequeFornecedor over the controls).
    QString ValidaCampos() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* MontaParceiro();
    QWidget* MontaDocumento();
    QWidget* MontaBotoes();
    void FormShow();
    void ComboDlgMarcaExit();
    void ConfirmaEdicao();
    TChequeAvulso Dados() const;
    bool m_mostrado = false;
};
