#pragma once
// Texts in the failure messages of the tests, readable.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }
