#pragma once
// The checks of the bank-account register (TfrmContasBancarias), as a plain function over the
// values typed and the two counts the data module reads: every failing check in order, each
// message followed by CR LF.
#include <QString>

// The account as the window holds it when O&K is pressed.
struct TContaBancariaDigitada {
    bool nova = false;
    QString codbco, numage, digage, ctacrr, digcrr, diga_c, nomage, chetro;
    // Nosso número range (empty when not given) and the progressive-payment percentage as typed
    // (empty when not given).
    QString numini, numfim, perpro;
    // The account as read has a collection agreement (VALIDA_LANCAMENTO 'T').
    bool temConvenio = false;
    // Other ZV_CTB rows with the same bank, agency, account and agency name (the conditions of
    // the empty values left out; an existing account does not count itself).
    int duplicadas = 0;
    // ZV_CTBXCCB rows of the current bank, agency and account.
    int conveniosAtuais = 0;
};

struct TResultadoContaBancaria {
    QString mensagens;
    // Bank, agency and account go back to the values as read (an agreement depends on them).
    bool reverteBancoAgenciaConta = false;
};

TResultadoContaBancaria VerificaContaBancaria(const TContaBancariaDigitada& c);

// The bank kinds of the check digits: 001 needs none, 341 the joint digit only, every other
// bank both separate digits.
bool BancoSemDigitosSeparados(const QString& codbco);
