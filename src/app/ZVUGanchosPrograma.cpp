#include "ZVUGanchosPrograma.h"
#include "ZVFAtualizaIFC.h"
#include "ZVFCDPAR.h"
#include "ZVFListaNCM.h"
#include "ZVFRESQ.h"
#include "Zvfcdpro.h"

#include <QApplication>

void LigaGanchosPrograma()
{
    // After a product save the purchase-cost simulation queue is worked in its window.
    DefineAtualizacaoSimulacaoCompra([] { TfrmAtualizaIFC::AbreSeHouverPendencias(QApplication::activeWindow()); });
    // So it is after a partner save.
    TfrmParceiro::AtualizaSimulacao = [] { TfrmAtualizaIFC::AbreSeHouverPendencias(QApplication::activeWindow()); };
    // And the questionnaire of the customer register is asked.
    LigaQuestionarioCadastroParceiro();
    // The NCM searches of the registers answer with the plain list of ZV_NCM.
    InstalaListaNCM();
}
