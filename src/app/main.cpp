// The program: single instance, splash, main window, login and session.
#include "ZVFMSGER.h"
#include "ZVUGanchosPrograma.h"
#include "ZVUInicioPrograma.h"
#include "ZVUSessao.h"

int main(int argc, char* argv[])
{
    AplicaFormatoDataCurta();
    FixaFusoHorarioLocal();
    LigaGanchosPrograma();
    // Every exception that reaches the message loop goes to the database-error dialog's handler.
    TAplicacaoZelvar app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvix"));
    // Qt's own options are gone from argv now; what remains are the login values.
    QStringList parametros;
    for (int i = 1; i < argc; ++i)
        parametros << QString::fromLocal8Bit(argv[i]);
    return ExecutaPrograma(parametros);
}
