/*
 * Sets up the authorisation data module on top of the scheduling one, whose constructor gets true
 * as its third argument.
 */
#include "ZVDAUCTP.h"

#include "ZVURegistroJanelas.h"

TdmAutorizacao* dmAutorizacao = nullptr;

TdmAutorizacao* CriaDmAutorizacao()
{
    if (!dmAutorizacao)
        dmAutorizacao = new TdmAutorizacao();
    return dmAutorizacao;
}

static TRegistraCriacaoInicial s_registro(300, "dmAutorizacao",
                                          [](QObject*) -> QObject* { return CriaDmAutorizacao(); });

// The base constructor runs first, so qrDin_Contas is already set when DinContas copies the
// pointer.
TdmAutorizacao::TdmAutorizacao(QObject* owner, TZConnection* conexao)
    : TdmProgramacao(owner, conexao, true), DinContas(qrDin_Contas)
{
    setObjectName(QStringLiteral("dmAutorizacao"));
}

TdmAutorizacao::~TdmAutorizacao()
{
    if (dmAutorizacao == this)
        dmAutorizacao = nullptr;
}
