#pragma once
// The save rules of the payment plan register (TfrmPlanos), as plain functions over the
// values typed: the checks that gather their messages into one box, the external code of a
// new plan and the walk over the plan's branch rows.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The plan as the window holds it when O&K is pressed.
struct TPlanoDigitado {
    // ZV_PLA column -> value (null for an empty field).
    QHash<QString, QVariant> campos;
    // Names of the window's controls that are enabled (a check naming a control applies
    // only while it is, unless the rule holds regardless).
    QSet<QString> habilitados;
    // List boxes without a chosen item.
    QSet<QString> semEscolha;
    bool novo = false;
    // "Moeda Parcelas:" and "Moeda Correção:" shown (the latter only for contracts).
    bool moedaVisivel = true;
    bool correcaoVisivel = false;
    // Another plan already has the typed external code (asked only for new plans).
    bool codigoExternoUsado = false;
    // The applicability as the list shows it, and the other active plan ("APEPGT - DESPGT")
    // that already holds applicability 6 (empty when none).
    QString descricaoAplicabilidade;
    QString planoComAplicabilidade6;
};

// Every failing check, in order, each as LF CR followed by its message; empty when the plan
// may be saved.
QString MensagensPlano(const TPlanoDigitado& p);

// A typed external code: trimmed and left-padded with '0' to 10 (empty stays empty).
QString CompletaCodigoExternoPlano(const QString& codigo);
// The external code of a new plan: the branch number (TD_FIL.CODTAB + 1, or 1000 minus its
// magnitude when negative) and the plan number, each 3 wide with '0', after '0' up to 10.
QString CodigoExternoPlano(qint64 codigoTabelaFilial, qint64 plano);

// A branch row of the plan (business unit and branch, null when empty).
struct TLinhaFilialPlano {
    QVariant unidade;
    QVariant filial;
};
// The walk over the branch rows: the rows with neither value go to `vazias` (to be deleted);
// the first repeated key, row without unit or row without branch gives its message (the
// save stops); empty when every other row is complete and unique.
QString ConfereFiliaisPlano(const QVector<TLinhaFilialPlano>& linhas, QVector<int>& vazias);
