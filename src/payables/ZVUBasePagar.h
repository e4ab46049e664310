#pragma once
// What the payables windows (payment, scheduling, authorisation, reversal, adjustment) share:
// the search criteria of their filter panel, the padding of the typed codes, the situation
// rows of the date filter, the shape of the installment search (conditions and ordering),
// the picture and text of the state and corrected-value cells, and the other-branch rule.
//
// The search text is built here as lines; values typed by the user reach it as bound
// parameters (`parametros` receives them by name), never spliced into the text.
#include "ZVUCurrency.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

struct TCriteriosParcelas {
    bool parceiro = false;     // "Código" of the partner group checked
    QString filPar, codPar;    // supplier branch and code (code padded to 6 by the caller)
    bool documento = false;    // "Documento:" checked
    QString codfil, codser, subser, numnot, numpar; // as typed, after padding
    QStringList condicoesData; // TzvFiltroData::MontaCondicoes
    int ordenacao = 0;         // index of "Ordenação"; -1 none chosen
};

// "Data x Documento", "Nome Fantasia x Docto.", "Razão Social x Docto.", "Documento"
// (the scheduling window spells the middle two with "Documento").
QStringList ItensOrdenacaoPagar(bool programacao = false);

// Trimmed and left-padded with blanks: sub-series 3, note 9, installment 2, partner code 6.
QString CompletaCodigoPagar(const QString& texto, int tamanho);

// A row of the situation filter: its caption and the expression its bounds compare.
struct TSituacaoPagar {
    QString legenda;
    QString expressao;
};
// The payment window's rows, in order: authorised, scheduled, open.
QVector<TSituacaoPagar> SituacoesPagamento();

// True when the supplier filter is in use (checked with branch and code filled).
bool FiltroParceiroAtivo(const TCriteriosParcelas& c);

// The conditions every payables search adds after its WHERE: supplier, document fields and
// the situation conditions OR'ed inside one pair of parentheses (none when there is none).
void CondicoesParcelas(const TCriteriosParcelas& c, QStringList& linhas, QVariantMap& parametros);
// "ORDER BY" with the leading column of the ordering (none for "Documento") and the key.
QString OrdemParcelas(int ordenacao);

// Picture of the state cell: 24 for an open installment, 29 for any other state.
int ImagemEstadoParcela(const QString& flgest);
// Text of the corrected-value cell: "<Sem Câmbio>" for exactly 0, else the value with 2 decimals.
QString TextoValorCorrigido(Currency valor);
// Display format of the corrected value: 2 decimals, "<Sem Câmbio>" for exactly 0.
QString FormatoValorCorrigido();

// Paying another branch's installment (AUTBAI of the branch rule): 1 warns, 2 refuses.
enum class TBaixaOutraFilial { Livre, Avisa, Recusa };
TBaixaOutraFilial RegraBaixaOutraFilial(const QString& autbai);
