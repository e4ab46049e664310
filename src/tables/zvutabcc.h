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
    bool Falhou() const { return !titulo.isEmpty(); }
};

TFalhaDescontosCC ConfereDescontosCC(const QVector<TPassoDescontoCC>& passos);
