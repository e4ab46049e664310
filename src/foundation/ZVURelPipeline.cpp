#include "ZVURelPipeline.h"

#include "ZVUDataSet.h"

void TZQueryPipeline::First()
{
    if (m_query && m_query->Active()) m_query->First();
}

void TZQueryPipeline::Next()
{
    if (m_query && m_query->Active()) m_query->Next();
}

bool TZQueryPipeline::Eof() const { return !m_query || !m_query->Active() || m_query->Eof(); }

QVariant TZQueryPipeline::Valor(const QString& campo) const
{
    if (Eof()) return {};
    TZField* f = m_query->FindField(campo);
    if (!f)
        return QVariant();
    // A NUMERIC read as exact text is a number for the report (totals, number formats).
    if (f->DataType() == QMetaType::Double && !f->IsNull())
        return f->AsFloat();
    return f->Value();
}

QStringList TZQueryPipeline::Campos() const { return m_query ? m_query->FieldNames() : QStringList(); }
