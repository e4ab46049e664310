#pragma once
// TfrmBuscaDistribuicaoEstoque: the modal dialog "Busca Distribuição de Estoque". Finds saved
// stock distributions by generation date, product description and movement state, and opens
// the chosen one in the generation window (its branch and number, then its load).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TZGrade;
class TdmBuscaDistribuicaoEstoque;
class TfrmGeraDistribuicaoEstoque;

class TfrmBuscaDistribuicaoEstoque : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBuscaDistribuicaoEstoque(QWidget* pai = nullptr, TdmBuscaDistribuicaoEstoque* dm = nullptr);
    ~TfrmBuscaDistribuicaoEstoque() override;
    TdmBuscaDistribuicaoEstoque* Dm() const { return m_dm; }

    // Shows the dialog modally; its choice is loaded in the generation window.
    void Executa(TfrmGeraDistribuicaoEstoque* geracao);

    QLineEdit *ed_inicia, *ed_contem;
    QCheckBox *ckDatade, *ckDataate, *ckSituacao;
    QDateEdit *edInicial, *edfinal;
    QComboBox* cbSituacao;
    QPushButton *bt_pesq, *bt_ok;
    TZGrade* dbgrid;

    void bt_pesqClick();
    void bt_okClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    TdmBuscaDistribuicaoEstoque* m_dm;
    TfrmGeraDistribuicaoEstoque* m_geracao = nullptr;
};
