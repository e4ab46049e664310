#include "ZVUHistoricoParceiro.h"

namespace {
TAberturaHistoricoParceiro& Abertura()
{
    static TAberturaHistoricoParceiro a;
    return a;
}
TAberturaHistoricoParceiro& AberturaCadastro()
{
    static TAberturaHistoricoParceiro a;
    return a;
}
std::function<TFichaCadastroHistorico()>& Ficha()
{
    static std::function<TFichaCadastroHistorico()> f;
    return f;
}
} // namespace

void DefineFichaCadastroHistorico(std::function<TFichaCadastroHistorico()> fonte) { Ficha() = std::move(fonte); }
TFichaCadastroHistorico FichaCadastroHistorico() { return Ficha() ? Ficha()() : TFichaCadastroHistorico(); }

void DefineAberturaHistoricoParceiro(TAberturaHistoricoParceiro abertura) { Abertura() = std::move(abertura); }
void DefineAberturaHistoricoCadastro(TAberturaHistoricoParceiro abertura) { AberturaCadastro() = std::move(abertura); }

bool AbreHistoricoParceiro(const QString& filcli, const QString& codcli)
{
    return Abertura() ? Abertura()(filcli, codcli) : false;
}

bool AbreHistoricoCadastroParceiro(const QString& filcli, const QString& codcli)
{
    return AberturaCadastro() ? AberturaCadastro()(filcli, codcli) : false;
}
