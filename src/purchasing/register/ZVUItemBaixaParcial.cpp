/*
 * Keeps the quantities of a settlement entry on 4 decimals and builds the fixed-width keys that
 * readers cut by position; a width changed here must change in those readers too.
 */
#include "ZVUItemBaixaParcial.h"

#include "ZVUFNGER.h"

TItemBaixaParcial::TItemBaixaParcial(int sequencia, double quantidade, const QDateTime& data, const QString& chave,
                                     const QString& chaveGrade)
    : Sequencia(sequencia), Chave(chave), ChaveGrade(chaveGrade), Data(data), Quantidade(quantidade)
{
}

TItemBaixaParcial* TItemBaixaParcial::CreateCopia(const TItemBaixaParcial& item)
{
    // The constructor takes neither the link key nor the settled quantity, so both are set after
    // it. The caller owns the new object.
    auto* c = new TItemBaixaParcial(item.Sequencia, item.Quantidade, item.Data, item.Chave, item.ChaveGrade);
    c->ChaveVinculo = item.ChaveVinculo;
    c->QtdBaixada = item.QtdBaixada;
    return c;
}

double TItemBaixaParcial::Saldo() const { return ArredondaValor(Quantidade - QtdBaixada, 4); }

void TItemBaixaParcial::Baixa(double q) { QtdBaixada = ArredondaValor(QtdBaixada + q, 4); }

void TItemBaixaParcial::DefineQuantidade(double q)
{
    Quantidade = ArredondaValor(q, 4);
    QtdBaixada = Quantidade;
}

static QString Parte(const QString& texto, int tamanho)
{
    // Trimming first gives padded and unpadded column values the same key.
    return PreencheEsquerda(texto.trimmed(), QLatin1Char(' '), tamanho);
}

QString ChaveItemCompra(const QString& codfil, const QString& sequen, int numite)
{
    return Parte(codfil, 3) + Parte(sequen, 10) + Parte(QString::number(numite), 5);
}

QString ChaveItemPedido(const QString& codfil, const QString& numped, int numite)
{
    return Parte(codfil, 3) + Parte(numped, 8) + Parte(QString::number(numite), 5);
}

QString ChaveGradeItem(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    return Parte(filmat, 3) + Parte(codmat, 5) + Parte(QString::number(codcor), 5) + Parte(QString::number(codtam), 5);
}
