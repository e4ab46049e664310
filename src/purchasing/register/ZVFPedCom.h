#pragma once
// TfrmPedCom: the modal window "Pedidos Vinculados" of the purchase register. It only shows
// the in-memory table vt_PedCom (which order items the purchase on screen takes and how
// much of each) in the read-only grid dbPedCompra; the register fills the table
// (TfrmRegCompras::btPedidosClick) and frees the window when it closes.
#include <QDialog>

class TVirtualTable;
class TZGrade;

class TfrmPedCom : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPedCom(QWidget* dono);
    ~TfrmPedCom() override;

    TVirtualTable* vt_PedCom;
    TZGrade* dbPedCompra;

    // A row of the table: purchase (branch, note number, item) and order (branch, number,
    // item) with the quantity.
    void AdicionaLinha(const QString& codfil, const QString& sequen, int numite, const QString& filped,
                       const QString& seqped, int numped, double qtdite);
};
