#pragma once
// TfrmCarCob, "Gera Cartas de Cobrança": has the database make the up-to-date list of the
// customers in debt, for collection letters (InsereCartasCobranca). Opened modally from the
// main menu and freed when it closes.
#include "ZVUExecucaoCobranca.h"

class TfrmCarCob : public TfrmExecucaoCobranca {
    Q_OBJECT
public:
    explicit TfrmCarCob(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    QString Chamada() const override;
};
