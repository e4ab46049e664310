#pragma once
// What the item rules' sources share: field access by name on the current row, the
// rounding of the rules (A2, A4; zero and positive judged on 4 places) and the write of a
// computed column whatever its lock for typing (the lock stays). For the rules' own
// sources only.
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"

#include <QVariant>

namespace RegrasItemApoio {
inline QString N(const QString& nome) { return AjustaNomeBanco(nome); }
inline QString N(const char* nome) { return AjustaNomeBanco(QString::fromLatin1(nome)); }
inline double A2(double v) { return ArredondaValor(v, 2); }
inline double A4(double v) { return ArredondaValor(v, 4); }
inline bool Zero(double v) { return A4(v) == 0; }
inline bool Positivo(double v) { return A4(v) > 0; }
inline TZField* Campo(TZQuery* q, const QString& nome) { return q ? q->FindField(nome) : nullptr; }
inline double Val(TZQuery* q, const QString& nome)
{
    TZField* f = Campo(q, nome);
    return f ? f->AsFloat() : 0.0;
}
inline double Val(TZQuery* q, const char* nome) { return Val(q, QString::fromLatin1(nome)); }
inline QString Txt(TZQuery* q, const char* nome)
{
    TZField* f = Campo(q, QString::fromLatin1(nome));
    return f ? f->AsString().trimmed() : QString();
}
inline void Edita(TZQuery* q)
{
    if (q->State() != TZDataSetState::dsEdit && q->State() != TZDataSetState::dsInsert)
        q->Edit();
}
inline void Poe(TZQuery* q, const QString& nome, const QVariant& v)
{
    TZField* f = Campo(q, nome);
    if (!f)
        return;
    Edita(q);
    const bool ro = f->ReadOnly;
    f->ReadOnly = false;
    f->SetValue(v);
    f->ReadOnly = ro;
}
inline void Poe(TZQuery* q, const char* nome, const QVariant& v) { Poe(q, QString::fromLatin1(nome), v); }
} // namespace RegrasItemApoio
