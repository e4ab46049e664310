#pragma once
// TfrmPedAbe: "Pedidos em aberto", the picker of the sales-on-order window. It lists
// dmVendasSobEncomenda->qr_PedEmAberto (the open purchase-order items, already filtered by the
// caller to one grade item) and leaves the chosen row as that dataset's current row. It runs
// as a search dialog (TfrmAchaBase) without filters, so a test script answers it like any
// search: "O&K" (F12) and a double-click on a row close it with OK, "&Cancelar" and Esc
// with Cancel. One instance made at start-up (frmPedAbe).
#include "ZVFAchaBase.h"

class QToolButton;
class TdmVendasSobEncomenda;

class TfrmPedAbe : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmPedAbe(QWidget* pai = nullptr, TdmVendasSobEncomenda* dm = nullptr);
    ~TfrmPedAbe() override;

    // Shows the list on its first row; true on OK (the current row of qr_PedEmAberto is the
    // choice).
    bool Escolhe();

    TdmVendasSobEncomenda* dm;
    QToolButton* btCancelar;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override {}
    void ConfiguraColunas() override;
    void FormShow() override;
};

extern TfrmPedAbe* frmPedAbe;
TfrmPedAbe* CriaFrmPedAbe();
