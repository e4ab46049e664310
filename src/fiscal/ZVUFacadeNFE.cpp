/*
 * Runs one status update from start to end, turning the timer-driven work of the global data
 * module into a call that blocks its caller.
 */
#include "ZVUFacadeNFE.h"

#include "ZVDFacadeNFE.h"
#include "ZVUZelvarException.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPlainTextEdit>

// The module is a global, so a second TFacadeNFE would delete the one the first is using; keep one
// alive at a time.
TFacadeNFE::TFacadeNFE(TZConnection* conexao)
{
    delete dmFacadeNFE;
    dmFacadeNFE = new TdmFacadeNFE(conexao);
}

TFacadeNFE::~TFacadeNFE()
{
    delete dmFacadeNFE;
    dmFacadeNFE = nullptr;
}

void TFacadeNFE::Executa(const QString& filial, QPlainTextEdit* memo, const QDate& inicio, const QDate& fim)
{
    TdmFacadeNFE* dm = dmFacadeNFE;
    dm->Memo = memo;
    dm->Inicializa();
    dm->MostraProgresso(QString(), QStringLiteral("Processo iniciado!"));
    const bool criou = dm->CriaArquivos(filial, inicio, fim);
    try {
        // The timer does the work; the window keeps painting meanwhile.
        while (criou && !dm->Finalizado())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } catch (...) {
        dm->Finaliza();
        dm->MostraProgresso(QString(), QStringLiteral("Processo finalizado!"));
        throw;
    }
    dm->Finaliza();
    dm->MostraProgresso(QString(), QStringLiteral("Processo finalizado!"));
    // Raised only now, so that Finaliza and the closing message come first.
    if (!dm->ErroRodada.isEmpty())
        throw Exception(dm->ErroRodada);
}
