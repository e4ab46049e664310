#pragma once
// The replacement cost and the previous cost source of a purchase, as texts and values the
// save of the purchase register runs and reports:
//
//   ExpressaoCustoReposicao   the default unit replacement cost of an item (aliases ICO, COM,
//                             FIL, PRO and VTT, see SqlCustoReposicao), credits subtracted
//                             unless the branch is in the Simples Nacional ('S');
//   SqlCustoReposicao         the UPDATE of ZV_ICO.CUSREP of one purchase with an expression
//                             (the configured ZV_CFG.SQL_CUSREP runs as it stands; the keys
//                             around it go through the quoting routine);
//   SqlUltimaCompraGrade      the previous cost source of a grade item (:CHAVE the purchase,
//                             :FILMAT, :CODMAT, :CODCOR, :CODTAM), with or without this
//                             purchase among the candidates;
//   VariacaoCusto             the report lines of items whose new cost moved beyond the
//                             allowed percentage.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "ZVUZelvarException.h"

// A failure of the save with its own message: the transaction is rolled back, then the
// message is shown (no box stays open while the save holds rows other users wait for), and
// the save ends with nothing written (result 0).
class EGravacaoDesfeita : public EAbort {
public:
    EGravacaoDesfeita(const QString& mensagem, const QString& titulo, int tipo)
        : EAbort(mensagem)
        , Titulo(titulo)
        , Tipo(tipo)
    {
    }
    QString Titulo;
    int Tipo;
};

QString ExpressaoCustoReposicao(const QString& regimeTributario);
QStringList SqlCustoReposicao(const QString& expressao, const QString& codfil, const QString& sequen);
QStringList SqlUltimaCompraGrade(bool incluiEstaCompra);

// One entry of the variation list: "NUMITE;FILMAT;CODMAT;CODCOR;CODTAM;earlier cost". The
// current cost is read through `custoAtual` (null: the item is passed over). Empty when
// nothing moved beyond `percentual`; else the lines, each after CR LF.
QString VariacaoCusto(const QStringList& lista, double percentual,
                      const std::function<QVariant(const QStringList& partes)>& custoAtual);
// A number in its shortest decimal form with a decimal comma ("12,5", "10").
QString NumeroCurto(double valor);
