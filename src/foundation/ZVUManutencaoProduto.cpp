#include "ZVUManutencaoProduto.h"

namespace {
TCadastroLote& Cadastro()
{
    static TCadastroLote c;
    return c;
}
TSaldoEstoque& Saldo()
{
    static TSaldoEstoque s;
    return s;
}
} // namespace

void DefineCadastroLote(TCadastroLote cadastro) { Cadastro() = std::move(cadastro); }

void CadastraLote(QWidget* chamador, const QString& filial, int codtam, int codcor, const QString& codmat,
                  const QString& filmat, const QString& numlot, const QString& filfor, const QString& codfor)
{
    if (Cadastro())
        Cadastro()(chamador, filial, codtam, codcor, codmat, filmat, numlot, filfor, codfor);
}

void DefineSaldoEstoque(TSaldoEstoque saldo) { Saldo() = std::move(saldo); }

void MostraSaldoEstoque(QWidget* chamador, const QString& referencia)
{
    if (Saldo())
        Saldo()(chamador, referencia);
}
