#pragma once
// The rules of the municipality, district and street registers, on values only:
//
//     CodigoMunicipio(" 17 ")           "    17" (trimmed, right-aligned to the key's width)
//     VerificaCamposMunicipio(...)      the collected field messages, each ending with "\r"
//     MensagemConflitoFaixa(...)        the question about another municipality's range
//     VerificaLogradouro(...)           the first failing street check (before the range)
//
// The key of ZV_MUN is six characters wide, as the NF-e channels, the partners' addresses
// and the branches read it; a typed or generated code is aligned to that width.
#include <QString>

inline constexpr int kLarguraCodigoMunicipio = 6;
inline constexpr int kLarguraCodigoBairro = 6;

QString CodigoMunicipio(const QString& digitado);

// A CEP bound read as a whole number; false when it is not one.
bool CepInteiro(const QString& texto, qint64& valor);

struct TMunicipioDigitado {
    QString sigest;
    QString nomcid;
    QString cepini;
    QString codcep;
    QString codibg;
};
// Empty when the fields may be saved. A CEP bound that is no whole number stops at the
// order check: `erroConversao` then gets the conversion message (and the rest is not
// checked).
QString VerificaCamposMunicipio(const TMunicipioDigitado& m, QString* erroConversao = nullptr);
bool CepIncompleto(const QString& cepini, const QString& codcep);

QString MensagemConflitoFaixa(const QString& cepini, const QString& codcep, const QString& nomcid, const QString& sigest,
                              const QString& codigo);

struct TLogradouroDigitado {
    QString tiplog;
    QString nomlog;
    QString codcep;
};
// The checks of a street in order, up to the eight characters; empty when they pass (the
// prefix is then checked against the municipality's range).
QString VerificaLogradouro(const TLogradouroDigitado& l);
