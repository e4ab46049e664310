// The program: single instance, splash, main window, login and session.
#include "ZVFAtualizaIFC.h"
#include "ZVFCDPAR.h"
#include "ZVFListaNCM.h"
#include "ZVFMSGER.h"
#include "ZVFRESQ.h"
#include "ZVUInicioPrograma.h"
#include "ZVUSessao.h"
#include "Zvfcdpro.h"

int main(int argc, char* argv[])
{
    AplicaFormatoDataCurta();
    // After a product save the purchase-cost simulation queue is worked in its window.
    DefineAtualizacaoSimulacaoCompra([] { TfrmAtualizaIFC::AbreSeHouverPendencias(QApplication::activeWindow()); });
    // So it is after a partner save.
    TfrmParceiro::AtualizaSimulacao = [] { TfrmAtualizaIFC::AbreSeHouverPendencias(QApplication::activeWindow()); };
    // And the questionnaire of the customer register is asked.
    LigaQuestionarioCadastroParceiro();
    // The NCM searches of the registers answer with the plain list of ZV_NCM.
    InstalaListaNCM();
    // Every exception that reaches the message loop goes to the database-error dialog's handler.
    TAplicacaoZelvar app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvix"));
    // Qt's own options are gone from argv now; what remains are the login values.
    QStringList parametros;
    for (int i = 1; i < argc; ++i)
        parametros << QString::fromLocal8Bit(argv[i]);
    return ExecutaPrograma(parametros);
}
