#pragma once
// TFRMDescCompra: the dialog "Descontos" of a product item of the purchase register: the
// item's successive discount percentages (negative for a discount) with their types
// (domain list 51), edited in a working copy (qrDin_DescXGrade). O&K keeps them as the
// item's discount lines (quDescon) and writes their compound effect on the gross value as
// the item's PERDES_BRU; Esc leaves the item's lines as they were. The window's close box
// does nothing. Created for one use by TfrmRegCompras::dbPERDES_BRUCustomDlg.
#include <QDialog>

class QComboBox;
class QToolButton;
class TZGrade;
class TdmRegCompras;

class TFRMDescCompra : public QDialog {
    Q_OBJECT
public:
    explicit TFRMDescCompra(TdmRegCompras* dm, QWidget* pai = nullptr);

    TZGrade* GridDescon;
    QComboBox* cbTipoDescon;
    QToolButton *btInclui, *btApaga, *sbOk;

    void btIncluiClick();
    void btApagaClick();
    void sbOkClick();
    // The text of the compound percentage written by the last O&K ("-14,50"); empty before.
    QString TextoPercentual;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    TdmRegCompras* m_dm;
    bool m_saindo = false;
};
