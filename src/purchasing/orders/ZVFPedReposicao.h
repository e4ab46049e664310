#pragma once
// TfrmPedReposicao: the MDI window "Pedidos de Reposição" (component name "frmPedReposicao",
// permission 145, Compras > Pedidos > Reposição). Another branch of the chain (the origin,
// in the supplier-branch box) is asked to send goods to the requesting branch. It is the
// purchase-order window over its own data module (TdmPedReposicao): the same body, told
// apart by its name, with the layout of a replenishment order (no supplier code, notes
// beside the items, no payment tabs), the open / closed status pictures and the stock
// check of the origin branch, shown when the origin is chosen and refusing the save.
#include "ZVFPedCompra.h"

class TdmPedReposicao;

class TfrmPedReposicao : public TfrmPedCompra {
    Q_OBJECT
public:
    explicit TfrmPedReposicao(QWidget* pai = nullptr, TdmPedReposicao* dm = nullptr);

    QTabWidget* pcReposicao;
    QWidget* tsObservacoesReposicao;
    // Whether the order shown may still be edited.
    bool PedidoReposicaoEditavel() const { return m_editavel; }

    void btnBuscaClick() override;
    void BtnNovoClick() override;
    bool OkBtnClick() override;
    void BtnDesfazClick() override;
    void EditCodigoExit() override;
    // The origin branch chosen in its box: refused when it is the requesting branch, else
    // written and the stock of the items checked in it.
    void DBComboFILFORExit();
    void AjustaLayoutReposicao();
    void AjustaEdicaoReposicao(bool fechado);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MostraSituacao(int figura, const QString& dica);
    // The origin the order had when it was shown or last accepted.
    void LembraOrigem();
    bool m_editavel = false;
    QString m_origem;
};
