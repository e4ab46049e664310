#pragma once
// Helpers of the NF-e import tests: the fixture files (written from the published layout)
// and variants of them with one element's text changed.
#include <QString>

// Path of a file of the tests' data folder.
QString ArquivoTeste(const QString& nome);
// The text of the fixture file.
QString TextoTeste(const QString& nome);
// The text with the content of the first <elemento> after the first occurrence of
// `depois` replaced (`depois` empty: from the start); a missing element fails the test.
QString TrocaElemento(const QString& texto, const QString& depois, const QString& elemento, const QString& novo);
// The own NF-e fixture (nfe310_propria.xml) with its service item turned into goods (an
// ICMS00 group instead of ISSQN) with the product code given.
QString NotaPropriaMercadoria(const QString& codigo);
// Writes the text to a new file of a temporary folder kept until the program ends.
QString GravaTemporario(const QString& texto, const QString& nome = QStringLiteral("nota.xml"));

#include "ZVUCurrency.h"
#include <ostream>

inline Currency C(const char* texto) { return Currency::DoTexto(QString::fromLatin1(texto)); }
inline void PrintTo(const Currency& c, std::ostream* os) { *os << c.ParaTexto().toStdString(); }
