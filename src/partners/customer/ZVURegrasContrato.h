#pragma once
// Rules of the customer contracts, the pre-billing and the customer equipment, as values in
// and values out (no datasets, no widgets).
//
//   ValidaContrato      the checks of one contract row of the contract save, in order; each
//                       message is appended after the separator LF CR
//   TextoErrosContrato  the collected messages as the error box shows them (the leading
//                       separator dropped)
//   MontaSqlPreFaturamento  the search statement of the pre-billing; branch and customer
//                       codes are parameters (:CODFIL, :FILCLI, :CODCLI)
//   NormalizaObservacaoEquipamento, MarcaEquipamentoConsistente
//                       the equipment save's normalisation and brand check
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Separator written before every message of the contract save.
extern const QString SeparadorErrosContrato;

struct TContratoValidado {
    int nrlinha = 0;
    QString contra, flgest;
    bool produto = false;       // FILMAT, CODMAT and REFPRO all present
    QDateTime datini, datfim, priven;
    QVariant vlrmes, period, carenc, qtdlan, partot, comiss;
    QString tipctt, filreg, seqreg;
    // Numbers of the contract's items without equipment.
    QList<int> itensSemEquipamento;
};

struct TResultadoValidacao {
    bool preencheVencimento = false;  // PRIVEN takes DATINI
    bool zeraComissao = false;        // COMISS becomes 0
    bool avisoComissao = false;       // the commission notice is shown before writing
};

// Checks 1 to 19 of a contract row; messages appended to `erros`.
TResultadoValidacao ValidaContrato(const TContratoValidado& c, QString& erros);
QString TextoErrosContrato(const QString& erros);

struct TFiltroPreFaturamento {
    int antecipacao = 0;         // months, 0 to 12
    bool porFilial = false;
    bool porCliente = false;
    int ordem = 1;               // 1 name, 2 contract, 3 start, 4 billing, 5 monthly value
};
QStringList MontaSqlPreFaturamento(const TFiltroPreFaturamento& f);

// Observations as one line of plain text (rich text converted, every CR LF removed).
QString NormalizaObservacaoEquipamento(const QString& texto);
// Producer branch, code and brand all blank or all filled.
bool MarcaEquipamentoConsistente(const QString& filmar, const QString& codmar, const QString& itemar);

class TZConnection;
// Inside the caller's open transaction on PostgreSQL: tells the change-log triggers who is
// saving (the session's user), for this transaction only. The triggers log the user of the
// database login and use this only for a login that is no user of the program (the schema
// owner). Oracle keeps its own triggers.
void InformaUsuarioAoBanco(TZConnection* conexao);
