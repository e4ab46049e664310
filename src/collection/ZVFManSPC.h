#pragma once
// TFrmManSPC, "Registro e Baixa no SPC": has the database decide which customers in debt go
// to the credit-protection service and which are to be released (MantemSPC). Opened modally
// from the main menu and freed when it closes.
#include "ZVUExecucaoCobranca.h"

class TFrmManSPC : public TfrmExecucaoCobranca {
    Q_OBJECT
public:
    explicit TFrmManSPC(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    QString Chamada() const override;
};
