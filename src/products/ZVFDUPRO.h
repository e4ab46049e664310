#pragma once
// TfrmDuplicaProduto "Duplicação de Produtos": copies a product, with the grade items the
// user keeps marked, into a new product of the current branch. The dialog proposes the
// next product code's base reference; the user types the new base reference, description,
// complement (ESPMAT) and each item's new reference. OK checks them and runs the copy of every
// table that refers to the product or to its items (TdmDuplicaProduto) in one transaction;
// a failure is rolled back and the dialog stays open.
//
//     const int codigo = CriaFrmDuplicaProduto()->Duplica(filial, codigoPaddedTo5);  // 0: cancelled
//
// Tests (and callers that show it themselves) call Prepara and then drive the controls.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class TZGrade;
class TdmDuplicaProduto;

class TfrmDuplicaProduto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDuplicaProduto(QWidget* pai = nullptr, TdmDuplicaProduto* dm = nullptr);
    ~TfrmDuplicaProduto() override;

    TdmDuplicaProduto* Dm() const { return m_dm; }
    // The new product's code, 0 when the dialog was cancelled.
    int Duplica(const QString& filial, const QString& codigo);
    // Reads the source, takes the next code and proposes the base reference; false when no
    // code could be had.
    bool Prepara(const QString& filial, const QString& codigo);
    int NovoCodigo() const { return m_codigo; }

    QLineEdit *ed_Refbas, *ed_Desmat, *ed_Espmat;
    TZGrade* gd_Gra;
    QToolButton *bt_InverterSelecao, *bt_MarcaTodos, *bt_DesmarcarTodos;
    QTextEdit* rt_Scripts;
    QPushButton *bt_Desfaz, *bt_Ok;

    void Ok();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void Marca(int modo);
    bool Confere(bool& todos);
    TdmDuplicaProduto* m_dm;
    QString m_filmat, m_codmat;
    int m_codigo = 0;
    int m_tipoReferencia = 0;
};

extern TfrmDuplicaProduto* frmDuplicaProduto;
TfrmDuplicaProduto* CriaFrmDuplicaProduto();
