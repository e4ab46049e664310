#pragma once
// TItemBaixaParcial: one quantity of the settlement of purchase-order items against a
// purchase (TBaixaParcial, ZVUBaixaParcial.h): a received purchase item, an open order item,
// or a result entry that says "order item Chave delivered Quantidade into purchase item
// ChaveVinculo".
//
// Keys are fixed-width texts of right-aligned parts padded with blanks:
//   purchase item   CODFIL (3) + SEQUEN (10) + NUMITE (5)              18 characters
//   order item      CODFIL (3) + NUMPED (8) + NUMITE (5)               16 characters
//   grade item      FILMAT (3) + CODMAT (5) + CODCOR (5) + CODTAM (5)  18 characters
// Readers cut them by position (ChavePedido..., NumeroItemCompra below).
#include <QDateTime>
#include <QString>

class TItemBaixaParcial {
public:
    TItemBaixaParcial(int sequencia, double quantidade, const QDateTime& data, const QString& chave,
                      const QString& chaveGrade);
    static TItemBaixaParcial* CreateCopia(const TItemBaixaParcial& item);

    int Sequencia = 0;
    QString Chave;
    QString ChaveVinculo;
    QString ChaveGrade;
    QDateTime Data;
    double QtdBaixada = 0;
    double Quantidade = 0;

    // Quantidade - QtdBaixada, rounded to 4 decimals.
    double Saldo() const;
    // QtdBaixada grows by q (rounded to 4 decimals).
    void Baixa(double q);
    // Quantidade and QtdBaixada both become q (rounded to 4): a result entry has no balance.
    void DefineQuantidade(double q);
    void DefineVinculo(const QString& chave) { ChaveVinculo = chave; }

    // The parts of an order-item key: branch (1-3), order number (4-11), item (12-16).
    QString FilialPedido() const { return Chave.mid(0, 3); }
    QString NumeroPedido() const { return Chave.mid(3, 8); }
    int ItemPedido() const { return Chave.mid(11, 5).trimmed().toInt(); }
    // The purchase item number of the link key (characters 14-18).
    int ItemCompra() const { return ChaveVinculo.mid(13, 5).trimmed().toInt(); }
};

// The keys, built from their parts.
QString ChaveItemCompra(const QString& codfil, const QString& sequen, int numite);
QString ChaveItemPedido(const QString& codfil, const QString& numped, int numite);
QString ChaveGradeItem(const QString& filmat, const QString& codmat, int codcor, int codtam);
