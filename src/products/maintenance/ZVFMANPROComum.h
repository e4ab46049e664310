#pragma once
// What the source files of TfrmManPro share: the colours of the input convention, control
// naming and the names of fields compared in either case.
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace ManProTela {

// A field that takes part in the search or must be filled.
inline QColor CorInfo() { return QApplication::palette().color(QPalette::ToolTipBase); }
// An open field.
inline QColor CorJanela() { return QApplication::palette().color(QPalette::Base); }
// A disabled or locked field.
inline QColor CorDesabilitada() { return QApplication::palette().color(QPalette::Button); }

template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

inline QString S(const char* texto) { return QString::fromUtf8(texto); }

// Field names as the server reports them (lower case on PostgreSQL, upper on Oracle).
inline bool MesmoCampo(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

const QString kAviso = QStringLiteral("Aviso");

} // namespace ManProTela
