#include "ZVDPedReposicao.h"

#include "ZVURegistroJanelas.h"

TdmPedReposicao* dmPedReposicao = nullptr;

TdmPedReposicao* CriaDmPedReposicao()
{
    if (!dmPedReposicao)
        dmPedReposicao = new TdmPedReposicao();
    return dmPedReposicao;
}

TdmPedReposicao::TdmPedReposicao(QObject* owner, TZConnection* conexao) : TdmPedCompra(owner, conexao)
{
    setObjectName(QStringLiteral("dmPedReposicao"));
    JanelaReposicaoAberta = true;
}

static TRegistraCriacaoInicial s_registro(441, "dmPedReposicao", [](QObject*) -> QObject* { return CriaDmPedReposicao(); });
