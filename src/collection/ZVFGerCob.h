#pragma once
// TfrmGerCob, "Gera Cobranças": has the database open collection calls for the customers in
// debt on the current branch, for attendants to negotiate (GeraCobrancas). Opened modally
// from the main menu and freed when it closes. A failed run is rolled back and reported
// as "Erro ao gerar cobranças" (logged).
#include "ZVUExecucaoCobranca.h"

class TfrmGerCob : public TfrmExecucaoCobranca {
    Q_OBJECT
public:
    explicit TfrmGerCob(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    QString Chamada() const override;
    bool btOkClick() override;

protected:
    // Esc only: its F12 handler is bound to no control.
    bool F12Executa() const override { return false; }
};
