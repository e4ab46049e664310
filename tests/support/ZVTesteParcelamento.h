#pragma once
// The instalment dialog answered in a caller's test as a person would: what it shows is
// recorded, then count, first date, interval and options are set and OK (or Cancelar) pressed.
#include "ZVFParcela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSpinBox>

// What the dialog showed when the caller opened it.
struct TParcelamentoMostrado {
    int Numero = 0;
    QDate Primeira;
    int Intervalo = 0;
    std::optional<Currency> Total;
    int Maximo = 0;
};

// What the person chooses; 0 or an invalid date keeps what the dialog shows.
struct TEscolhaParcelamento {
    int Numero = 0;
    int Intervalo = 0;
    QDate Primeira;
    // The total typed over the caller's.
    std::optional<Currency> Total;
    int Precisao = 2;
    int Resto = rpUltimaParcela;
    bool Cancela = false;
};

inline TParcelamentoMostrado MostradoNoParcelamento(const TfrmParcela& d)
{
    return {d.Quantidade(), d.DATPAR->date(), d.Intervalo(), d.Valor(), d.QTDPAR->maximum()};
}

// Sets the choices and presses OK (or Cancelar).
inline void AplicaEscolhaParcelamento(TfrmParcela& d, const TEscolhaParcelamento& e)
{
    if (e.Cancela) {
        d.btCancelar->click();
        return;
    }
    if (e.Numero > 0)
        d.QTDPAR->setValue(e.Numero);
    if (e.Intervalo > 0)
        d.INTDIA->setValue(e.Intervalo);
    if (e.Primeira.isValid())
        d.DATPAR->setDate(e.Primeira);
    if (e.Total)
        d.DefineValor(e.Total);
    d.ck_datfix->setChecked(false);
    d.TIPCLC->setCurrentIndex(cpComArredondamento);
    d.PREPAR->setCurrentIndex(e.Precisao);
    d.RESPAR->setCurrentIndex(e.Resto);
    d.btOk->click();
}

inline void RespondeParcelamento(const TEscolhaParcelamento& e, QList<TParcelamentoMostrado>* mostrados = nullptr)
{
    DefineAcaoParcelamento([e, mostrados](TfrmParcela& d) {
        if (mostrados)
            *mostrados << MostradoNoParcelamento(d);
        AplicaEscolhaParcelamento(d, e);
    });
}

// The choices that make the dialog answer `linhas` ("dd/mm/yyyy;value", equal values at a
// fixed interval): their count, first date, interval and sum.
inline TEscolhaParcelamento EscolhaParaLinhas(const QStringList& linhas)
{
    TEscolhaParcelamento e;
    e.Numero = int(linhas.size());
    Currency soma;
    QList<QDate> datas;
    for (const QString& l : linhas) {
        QDate d;
        Currency v;
        if (LeEntradaParcela(l, d, v)) {
            soma += v;
            datas << d;
        }
    }
    if (!datas.isEmpty())
        e.Primeira = datas[0];
    // One line: any interval does (the caller may leave it empty).
    e.Intervalo = datas.size() > 1 ? int(datas[0].daysTo(datas[1])) : 30;
    e.Total = soma;
    return e;
}
