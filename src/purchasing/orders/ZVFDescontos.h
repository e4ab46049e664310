#pragma once
// TFrmDescontos: the modal dialog "Descontos" of an order item. It edits the item's chain
// of discount lines (quDescon of the data module, already restricted to the current item:
// percentage DESCON, positive a discount and negative a surcharge, and type TIPDES) and,
// on "O&K" (its only way out: the caption's close is refused), turns the chain into the
// item's signed VLRDES applied in cascade over VLRBRU, renumbers the lines 1..n with the
// item's CODFIL and SEQUEN, and marks the item's discounts as changed (TRODES 'T').
#include <QDialog>

class QPushButton;
class TZGrade;
class TdmPedCompra;

class TFrmDescontos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDescontos(TdmPedCompra* dm, QWidget* pai = nullptr);

    TZGrade* grDescontos;
    QPushButton *btInclui, *btExclui, *btOk;

    void IncluiClick();
    void ExcluiClick();
    // Computes VLRDES, renumbers the lines and closes; false when a line being edited
    // could not be posted (the dialog stays).
    bool OkClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TdmPedCompra* m_dm;
    bool m_saindo = false;
};
