#pragma once
// TFrmDatPro, "Data Promessa": records the day a customer promised to pay one sales instalment
// (TdmDataPromessa writes it to the customer's collection calls). Created at start-up and kept
// for the process; the partner history opens it through MostraParcela, and its date box keeps
// the last date typed from one showing to the next.
#include <QDialog>

#include "ZVDDATPRO.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

class TFrmDatPro : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDatPro(QWidget* pai = nullptr, TdmDataPromessa* dm = nullptr);
    TdmDataPromessa* Dm() const { return m_dm; }

    QGroupBox* gbDocumento;
    QLabel *lb_Codfil, *lb_Identificacao, *lb_Parcela, *lb_DatVen, *lb_VLRPAR;
    QDateEdit* dt_datapromessa;
    QPushButton *bt_Ok, *btcancelar;

    // Fills the window for the instalment (branch, sale sequence, instalment, sub-instalment)
    // and shows it modally; true when a promise was recorded.
    bool MostraParcela(const QString& codfil, const QString& sequen, const QString& numpar, const QString& subpar);
    // Fills the labels and the kept values without showing the window.
    void PreparaParcela(const QString& codfil, const QString& sequen, const QString& numpar, const QString& subpar);
    const TParcelaPromessa& Parcela() const { return m_parcela; }

    void bt_OkClick();
    void btcancelarClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaControles();
    TdmDataPromessa* m_dm;
    TParcelaPromessa m_parcela;
    bool m_gravou = false;
};

extern TFrmDatPro* FrmDatPro;
TFrmDatPro* CriaFrmDatPro();
// What the partner history calls for its "Promessa pagamento" (installed at start-up).
bool MostraParcelaPromessa(const QString& codfil, const QString& sequen, const QString& numpar, const QString& subpar);
