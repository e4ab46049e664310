#pragma once
// The rules of the supplier-invoice register (TfrmFatura, ZVFCDFAT.h) as plain values in and
// texts out: the checks of O&K, the identification of a grouped document, the net value,
// the PIS/COFINS credit-base rule and the notes written when an invoice is cancelled.
//
// Message lists are joined as the register has always joined them: each entry preceded by
// line feed + carriage return, the first separator dropped when the list is shown.
#include "ZVUCurrency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// Line feed, then carriage return.
extern const QString SeparadorFatura;

// A grouped document as the duplicate check compares it.
struct TDocumentoFatura {
    QString filfor, codfor, codser, subser, numnot;
};

// What the window shows, as the checks read it.
struct TDadosFatura {
    bool temMoeda = false;
    bool temDataOperacao = false;
    bool temSetor = false;
    Currency vlrtot;
    // VerificaDataUsuario of the session user for the operation date.
    bool dataUsuarioValida = true;
    bool temMoedaJuros = false, temCorrecao = false, temTipoJuros = false, temTipoMulta = false;
    QString obsfat;
    QString sitpis, sitcof;
    // The credit-base group is shown; NATBCC as chosen.
    bool natbccVisivel = false;
    QString natbcc;
    int parcelas = 0;
    bool cancelado = false;
    bool vencimentosEmOrdem = true;
    Currency totalParcelas, totalDiferencas, vlrliq;
    // The NF-e key field's text and the stored key.
    QString campoChave, chavea;
    QVector<TDocumentoFatura> documentos;
};

// Every failed check's message, in the register's order (empty: the invoice may be saved).
QStringList VerificaFatura(const TDadosFatura& d);
// The list shown in the error box: joined with the separator, the first separator dropped.
QString TextoErrosFatura(const QStringList& erros);
// A value as the register's footers and the total check write it: ten significant digits,
// thousands points, decimal comma, two decimals. From 100.000.000,00 up the digits after the
// tenth are rounded away (a half away from zero), so two totals that differ only there are
// written alike.
QString TextoTotalFatura(Currency valor);
// The value rounded to ten significant digits when it has more (below 100.000.000,00 it is
// returned as it is: the two decimals round it).
Currency DezDigitosFatura(Currency valor);

// The identification of a document: series, "-" and the subseries when it is not blank,
// "/" and the number.
QString IdentificacaoDocumentoFatura(const QString& codser, const QString& subser, const QString& numnot);
// The net value: VLRTOT + OUTTAX + DESCON rounded to cents (VLRTOT keeps its exact sum).
Currency LiquidoFatura(Currency vlrtot, Currency outtax, Currency descon);

// The credit base of PIS/COFINS: shown, hidden, or not decidable (a situation whose first two
// characters are not a number: the register tells the user to call support).
enum class TCreditoFatura { Mostra, Oculta, Falha };
// An entry CFOP (first character 1 to 3) that generates credit (GeraCredito not 'F'): the PIS
// situation, then the COFINS one, when not blank and writable, shows the group for 50..56
// or 60..66. Any other CFOP hides it (the caller clears NATBCC then).
TCreditoFatura CreditoPisCofinsFatura(const QString& cfop, const QString& geraCredito, const QString& sitpis,
                                      bool sitpisGravavel, const QString& sitcof, bool sitcofGravavel);
// True when the CFOP shown is not an entry CFOP that generates credit (NATBCC is cleared).
bool CfopSemCreditoFatura(const QString& cfop, const QString& geraCredito);

// The record notes of an invoice being cancelled: the notes as they were, then the heading
// "Itens cancelados desta fatura (em <quando>):", "Identificação e Data da Compra:" and one
// line per document (identification without blanks, two blanks, its date), cut to 4,000
// characters.
struct TDocumentoCancelado {
    QString identificacao;
    QString data;
};
QString NotasCancelamentoFatura(const QString& notas, const QString& quando, const QVector<TDocumentoCancelado>& documentos);
// Notes longer than 4,000 characters cut to their first 4,000.
QString CortaNotasFatura(const QString& notas);
constexpr int MaximoNotasFatura = 4000;
