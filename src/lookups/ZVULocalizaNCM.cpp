#include "ZVULocalizaNCM.h"

namespace {
TPesquisaNCM& Pesquisa()
{
    static TPesquisaNCM pesquisa;
    return pesquisa;
}
} // namespace

void DefinePesquisaNCM(TPesquisaNCM pesquisa) { Pesquisa() = std::move(pesquisa); }

TPedidoPesquisaNCM PedidoPesquisaNCM(const QString& digitado, QWidget* chamador)
{
    TPedidoPesquisaNCM p;
    p.chamador = chamador;
    p.codigo = digitado.trimmed();
    if (p.codigo.size() == 8)
        p.codigo = p.codigo.left(4);
    const int n = p.codigo.size();
    p.modo = n >= 1 && n <= 2 ? TModoPesquisaNCM::Genero : TModoPesquisaNCM::Completo;
    return p;
}

bool LocalizaNCM(const QString& digitado, QWidget* chamador, QString& escolhido)
{
    escolhido.clear();
    if (!Pesquisa())
        return false;
    QString codigo;
    if (!Pesquisa()(PedidoPesquisaNCM(digitado, chamador), codigo) || codigo.trimmed().isEmpty())
        return false;
    escolhido = codigo.trimmed();
    return true;
}
