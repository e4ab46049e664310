#pragma once
// Rules of the characterisations (user-defined attributes of products, grade items,
// partners and partner addresses), as plain functions of values:
// - the check of a value typed for an attribute, by the attribute's data kind (the frame
//   TfrmCaraterizacaoCadastro runs it for every value it takes);
// - the check of an attribute's definition before the register writes it;
// - reading numbers with the decimal comma and dates as day/month/year.
//
// Data kinds (TIPCRT): D date, S text, N number, L yes/no, C choice from a list.
#include <QDate>
#include <QString>

// What the value check needs of an attribute (TD_CRT): its caption and kind, the limits as
// stored (text) and the decimals of a number (text; empty when null).
struct TAtributoCaracterizacao {
    QString descricao;
    QString tipo;
    QString minimo;
    QString maximo;
    QString decimais;
};

// The outcome of a value check.
//   aceito false: `erro` is the message to show; the value becomes empty.
//   aceito true:  `valor` is the value to keep. With a decimal mark in a number whose
//                 attribute allows decimals, `marcaDecimal` is set (the value was cut to the
//                 decimals allowed) and `avisoPrecisao` when digits were cut off.
struct TValorCaracterizacao {
    bool aceito = true;
    QString erro;
    QString valor;
    bool marcaDecimal = false;
    bool avisoPrecisao = false;
};

// The precision notice shown before a number is cut to its decimals.
extern const char* const AvisoPrecisaoCaracterizacao;

TValorCaracterizacao ValidaValorCaracterizacao(const TAtributoCaracterizacao& atributo, const QString& valor);

// A number typed with the decimal comma ("12,5"; no thousands marks). False with the
// conversion's message in `erro` when the text is not a number.
bool LeNumeroCaracterizacao(const QString& texto, double& numero, QString& erro);
// A date as day/month/year with a year of two or four digits. False with the conversion's
// message in `erro` when the text is not a date.
bool LeDataCaracterizacao(const QString& texto, QDate& data, QString& erro);

// A limit of a date attribute: "" when valid, else the text followed by
// " não é uma data válida". Without its "/" marks and blanks the text has 6 or 8
// characters: day, month and year of two or four digits.
QString ValidaData(const QString& texto);

// The checks of an attribute's definition before it is written: the messages, each
// followed by CR LF ("" when it passes). A missing mandatory flag is not checked here (the
// register sets it to "T").
QString VerificaDefinicaoCaracterizacao(const QString& tipo, const QString& descricao, const QString& minimo,
                                        const QString& maximo);

// The value table of a kind of record (P, G, C, E); "" for another letter.
QString TabelaValoresCaracterizacao(const QString& uso);
