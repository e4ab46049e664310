#pragma once
// TfrmAutorizacao: the MDI window "Autorização de Pagamentos" (component name
// "frmAutorizacao", permission 48 checked by the menu): the scheduling window with a third
// situation, "Autorizadas", the authorising user shown and recorded, no mark buttons, and a
// close that only offers to abandon unsaved changes (it never saves).
#include "ZVFPRCTP.h"

class TdmAutorizacao;

class TfrmAutorizacao : public TfrmProgramacao {
    Q_OBJECT
public:
    explicit TfrmAutorizacao(QWidget* pai = nullptr, TdmAutorizacao* dm = nullptr);
    ~TfrmAutorizacao() override;
};
