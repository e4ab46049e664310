/*
 * Shows the order items linked to a purchase in a read-only grid fed from an in-memory table, with
 * no query of its own. The constructor defines the columns, opens the table and attaches the grid;
 * the caller then adds the rows through AdicionaLinha. The column names are repeated in the table
 * definition, the grid's selection and AdicionaLinha, so a change to one must be made in all
 * three.
 */
#include "ZVFPedCom.h"

#include "ZVCGrade.h"
#include "ZVUDataSet.h"

#include <QVBoxLayout>

TfrmPedCom::TfrmPedCom(QWidget* dono) : QDialog(dono)
{
    setObjectName(QStringLiteral("frmPedCom"));
    setWindowTitle(QStringLiteral("Pedidos Vinculados"));
    resize(613, 293);
    vt_PedCom = new TVirtualTable(this);
    vt_PedCom->setObjectName(QStringLiteral("vt_PedCom"));
    vt_PedCom->AdicionaCampo(QStringLiteral("CODFIL"), QMetaType::QString, 3);
    vt_PedCom->AdicionaCampo(QStringLiteral("SEQUEN"), QMetaType::QString, 10);
    vt_PedCom->AdicionaCampo(QStringLiteral("NUMITE"), QMetaType::Int);
    vt_PedCom->AdicionaCampo(QStringLiteral("FILPED"), QMetaType::QString, 3);
    vt_PedCom->AdicionaCampo(QStringLiteral("SEQPED"), QMetaType::QString, 8);
    vt_PedCom->AdicionaCampo(QStringLiteral("NUMPED"), QMetaType::Int);
    // The quantity is shown with four decimals; the format affects the display and not the stored
    // double.
    vt_PedCom->AdicionaCampo(QStringLiteral("QTDITE"), QMetaType::Double).DisplayFormat = QStringLiteral("#,##0.0000");
    dbPedCompra = new TZGrade(this);
    dbPedCompra->setObjectName(QStringLiteral("dbPedCompra"));
    dbPedCompra->ReadOnly = true;
    dbPedCompra->Editing = false;
    dbPedCompra->AllowInsert = false;
    dbPedCompra->AllowDelete = false;
    dbPedCompra->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbPedCompra->SetSelected({QStringLiteral("CODFIL\t3\tFilial~Compra\tT"), QStringLiteral("SEQUEN\t10\tNúmero~Nota\tT"),
                              QStringLiteral("NUMITE\t10\tItem de~Compra\tT"), QStringLiteral("FILPED\t3\tFilial do~Pedido\tT"),
                              QStringLiteral("SEQPED\t8\tNúmero~do Pedido\tT"), QStringLiteral("NUMPED\t10\tItem do~Pedido\tT"),
                              QStringLiteral("QTDITE\t10\tQuanditade~Utilizada\tT")});
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(dbPedCompra);
    // The columns must be defined before the table opens, and it is open by the time the grid is
    // attached and rows are added.
    vt_PedCom->Open();
    dbPedCompra->SetDataSet(vt_PedCom);
}

// Table and grid are children of the dialog, and Qt deletes them after this body. Detaching the
// grid first keeps it from holding a dataset that is destroyed before it.
TfrmPedCom::~TfrmPedCom()
{
    dbPedCompra->SetDataSet(nullptr);
}

// Appends one link between a purchase item and an order item, with the quantity used. Rows stay in
// the order of the calls, and nothing is merged: the same pair passed twice gives two rows.
void TfrmPedCom::AdicionaLinha(const QString& codfil, const QString& sequen, int numite, const QString& filped,
                               const QString& seqped, int numped, double qtdite)
{
    vt_PedCom->Append();
    vt_PedCom->FieldByName(QStringLiteral("CODFIL")).SetValue(codfil);
    vt_PedCom->FieldByName(QStringLiteral("SEQUEN")).SetValue(sequen);
    vt_PedCom->FieldByName(QStringLiteral("NUMITE")).SetValue(numite);
    vt_PedCom->FieldByName(QStringLiteral("FILPED")).SetValue(filped);
    vt_PedCom->FieldByName(QStringLiteral("SEQPED")).SetValue(seqped);
    vt_PedCom->FieldByName(QStringLiteral("NUMPED")).SetValue(numped);
    vt_PedCom->FieldByName(QStringLiteral("QTDITE")).SetValue(qtdite);
    vt_PedCom->Post();
}
