#pragma once
// Text helpers of the XML tag reader.
#include <QString>

// "&amp;", "&lt;", "&gt;", "&quot;", "&#39;" and every "&#x..;" entity replaced by their
// characters (in that order), the result trimmed.
QString DecodificaEntidadesXML(const QString& texto);
// Each pair of hexadecimal digits becomes one character ("41" gives "A").
QString HexParaTexto(const QString& hexadecimal);
