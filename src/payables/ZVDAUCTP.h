#pragma once
// TdmAutorizacao: the data of "Autorização de Pagamentos" (TfrmAutorizacao). The scheduling
// module (TdmProgramacao) with a third situation, '2' authorised: its result (DinContas)
// also reads who authorised (FILAUT, CODAUT, NOMAUT), OK records the user in FILAUT/CODAUT
// on authorised rows, every amount shows 4 decimals, and a reopened row whose corrected
// value cannot be read raises the error instead of keeping quiet. Created once at start-up
// (global dmAutorizacao, CriaDmAutorizacao()).
#include "ZVDPRCTP.h"

class TdmAutorizacao : public TdmProgramacao {
    Q_OBJECT
public:
    explicit TdmAutorizacao(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmAutorizacao() override;
    // The result, under the name this window gives it (the same dataset as qrDin_Contas).
    TZQuery* DinContas;
};

extern TdmAutorizacao* dmAutorizacao;
TdmAutorizacao* CriaDmAutorizacao();
