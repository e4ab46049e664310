#pragma once
// What the source files of TfrmManPro share: the colours of the input convention, control
// naming, the names of fields compared in either case, and what the editing rules use to
// write a row.
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <QPair>
#include <QVector>
#include <initializer_list>

#include "ZVUDataSet.h"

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

// While alive, the named fields of a set may be written by code although the user may not type
// them (read-only columns such as ORICUS, DOCUME, DATA); their locks come back afterwards.
class TLiberaCamposManPro {
public:
    TLiberaCamposManPro(TZQuery* q, std::initializer_list<const char*> nomes)
    {
        for (const char* nome : nomes)
            if (TZField* f = q->FindField(QString::fromLatin1(nome))) {
                m_campos.append({f, f->ReadOnly});
                f->ReadOnly = false;
            }
    }
    ~TLiberaCamposManPro()
    {
        for (const auto& [campo, travado] : m_campos)
            campo->ReadOnly = travado;
    }
    TLiberaCamposManPro(const TLiberaCamposManPro&) = delete;
    TLiberaCamposManPro& operator=(const TLiberaCamposManPro&) = delete;

private:
    QVector<QPair<TZField*, bool>> m_campos;
};

// Whether the set's current row is being edited or inserted.
inline bool LinhaEmEdicao(const TZQuery* q)
{
    return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert;
}

// The set's current row put in edit, for a rule that writes it.
inline void EditaLinha(TZQuery* q)
{
    if (!LinhaEmEdicao(q))
        q->Edit();
}

} // namespace ManProTela
