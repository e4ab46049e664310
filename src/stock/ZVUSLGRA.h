#pragma once
// The statement of the stock balance matrix of one product (balance by grade): one line per
// active branch (or the chosen one) and division item, and for every included subdivision
// item i the columns SLDi (balance), VARi (retail price) and ATAi (wholesale price), then
// SLDTOT. Values reach the text through the quoting routine; column names come from the
// item codes as integers.
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

// A subdivision item of the product's grade, in the matrix's order.
struct TItemSubdivisao {
    int codite = 0;
    QString nome;
    QVariant codsal; // the balance item of the subdivision table (null: none)
};

struct TParametrosSaldoGrade {
    QString filmat, codmat;
    QDate dia;
    QDate hoje; // the workstation's date: before it the balances come from TR_MOV
    int estoque = 0;
    QString tabelaVarejo, tabelaAtacado; // branch followed by the table's number
    QString filial;                       // empty: every active branch
};

// The items whose code equals the subdivision's balance item, or all when it names none.
QVector<TItemSubdivisao> ItensIncluidos(const QVector<TItemSubdivisao>& itens);
// The SQL text; empty when no item is given.
QString MontaSqlSaldoGrade(const TParametrosSaldoGrade& p, const QVector<TItemSubdivisao>& itens);
