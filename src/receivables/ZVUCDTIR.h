#pragma once
// The rules of the free-title register (TfrmTituloAReceber, ZVFCDTIR.h) that need no window:
// the free-title code's characters, the checks of a save with their messages in order, the
// net value and the texts the checks compare.
#include "ZVUCurrency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// Only ASCII letters, digits and "-", "_", "/" (no blanks, no accents). An empty code passes.
bool CodigoAvulsoValido(const QString& codigo);
extern const QString MensagemCodigoAvulsoInvalido;

// What GravaTitulo checks, as the window holds it.
struct TDadosTituloAReceber {
    QString filcli, codcli;
    QString conta;              // the account box's text
    bool contaPrevistaObrigatoria = false;
    QString contaPrevista;      // the expected account box's text
    QString portador;           // the bearer box's text
    bool portadorObrigatorio = false;
    bool temUnidade = false;    // a business unit selected with a text
    bool temDataOperacao = false;
    QDate dataOperacao, hojeServidor;
    QString apepgt;
    Currency vlrnot, vlrliq;
    QString flgest;
    QVector<QDate> vencimentos;  // first to last
    Currency totalParcelas;
};
// The messages of the failed checks, in the order they are made (empty: the title may be saved).
QStringList VerificaTituloAReceber(const TDadosTituloAReceber& d);
// The text shown for the collected messages: one per line.
QString TextoMensagensTitulo(const QStringList& mensagens);
// A total as the checks compare it: precision 10, two decimals ("1.234,56").
QString TextoTotalTitulo(Currency valor);
// The net value: gross + other charges + signed discount or surcharge, to the cent.
Currency ValorLiquidoTitulo(Currency vlrnot, Currency outtax, Currency descon);
// FILCTA, SEQCTA, TIPCTA of an account key (characters 1-3, 4-13 and 14).
struct TChaveConta {
    QString filcta, seqcta, tipcta;
};
TChaveConta PartesChaveConta(const QString& chave);
