#pragma once
// The monthly purchase budgets of the buyers, as values: what each buyer's month holds
// (authorised and rejected as read), what the pending changes of the authorisation list add
// or take away, and the budget left. Recomputed from scratch at every showing.
#include "ZVUCurrency.h"

#include <QDate>
#include <QString>
#include <QVector>

struct TVerbaComprador {
    QString filusu, codusu;
    Currency limcom, autorizadoFixo, reprovadoFixo;
    Currency autorizado, reprovado, autorizar, reprovar, disponivel;
};

// An order of the authorisation list: its status as read and as now listed.
struct TPedidoVerba {
    QDate datped;
    QString filusu, codusu;
    Currency vlrliq;
    QString statusLido, statusLista;
};

// "MM/YYYY" of a date.
QString MesAnoDe(const QDate& data);
// The work values of every budget row for the month ("MM/YYYY").
void CalculaVerbas(const QString& mesAno, QVector<TVerbaComprador>& verbas, const QVector<TPedidoVerba>& pedidos);
// The month before and after ("MM/YYYY"), across years.
QString MesAnterior(const QString& mesAno);
QString ProximoMes(const QString& mesAno);
// Picture of the indicator: 84 while the budget left is 0 or more, 85 when negative.
int FiguraVerba(const Currency& disponivel);
