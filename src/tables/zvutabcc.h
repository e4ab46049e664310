#pragma once
// The checks of the current-account payment discounts (TfrmTabDesDccc) over the steps of one
// account type, in list order: the first incomplete step stops them with its message; after
// the last step, the repeated branch/days keys are listed once each.
#include <QString>
#include <QVariant>
#include <QVector>

struct TPassoDescontoCC {
    QVariant filial, dias, desconto;
};

struct TFalhaDescontosCC {
    QString titulo;
    QString mensagem;
    // The incomplete step (from 0) that stopped the checks; -1 for the duplicates.
    int passo = -1;
    bool Falhou() const { return !titulo.isEmpty(); }
};

TFalhaDescontosCC ConfereDescontosCC(const QVector<TPassoDescontoCC>& passos);
