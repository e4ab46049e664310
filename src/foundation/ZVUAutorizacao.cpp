#include "ZVUAutorizacao.h"

namespace {
// A function-local instance: the dialog registers itself from a static initialiser.
TAutorizador& Autorizador()
{
    static TAutorizador autorizador;
    return autorizador;
}
} // namespace

int AutorizaPermissao(QString& filial, QString& codigo, int permissao, bool supervisor)
{
    if (!Autorizador())
        return 2;
    return Autorizador()(filial, codigo, permissao, supervisor);
}

void DefineAutorizador(TAutorizador autorizador) { Autorizador() = std::move(autorizador); }
