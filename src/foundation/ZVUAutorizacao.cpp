#include "ZVUAutorizacao.h"

namespace {
// A function-local instance: the dialog registers itself from a static initialiser.
TAutorizador& Autorizador()
{
    static TAutorizador autorizador;
    return autorizador;
}
TAutorizadorPermissoes& AutorizadorPermissoes()
{
    static TAutorizadorPermissoes autorizador;
    return autorizador;
}
TSolicitaCredenciais& Credenciais()
{
    static TSolicitaCredenciais solicita;
    return solicita;
}
TListaAutorizacoes& Lista()
{
    static TListaAutorizacoes lista;
    return lista;
}
} // namespace

int AutorizaPermissao(QString& filial, QString& codigo, int permissao, bool supervisor)
{
    if (!Autorizador())
        return 2;
    return Autorizador()(filial, codigo, permissao, supervisor);
}

void DefineAutorizador(TAutorizador autorizador) { Autorizador() = std::move(autorizador); }

int AutorizaPermissoes(QString& filial, QString& codigo, QString& permissoes, int permissao, bool supervisor)
{
    if (AutorizadorPermissoes())
        return AutorizadorPermissoes()(filial, codigo, permissoes, permissao, supervisor);
    permissoes.clear();
    return AutorizaPermissao(filial, codigo, permissao, supervisor);
}

void DefineAutorizadorPermissoes(TAutorizadorPermissoes autorizador) { AutorizadorPermissoes() = std::move(autorizador); }

int SolicitaCredenciais(QString& filial, QString& codigo, QString& permissoes, bool supervisor)
{
    if (!Credenciais())
        return 2;
    return Credenciais()(filial, codigo, permissoes, supervisor);
}

void DefineSolicitaCredenciais(TSolicitaCredenciais solicita) { Credenciais() = std::move(solicita); }

TZQuery* ListaAutorizacoes(bool reabre) { return Lista() ? Lista()(reabre) : nullptr; }

void DefineListaAutorizacoes(TListaAutorizacoes lista) { Lista() = std::move(lista); }
