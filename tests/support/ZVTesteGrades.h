#pragma once
// What the grids of an opened window show that a person should not read.
#include "ZVCGrade.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"

#include <QHeaderView>
#include <QStringList>
#include <QWidget>

namespace ZVGrades {

// What the grids of a window show that a person should not read: a column titled with its
// field's name, or a flag shown as "T"/"F" text instead of a check box.
inline QStringList GradesIlegiveis(QWidget* janela)
{
    QStringList r;
    for (TZGrade* g : janela->findChildren<TZGrade*>()) {
        TZDataSetModel* m = g->Modelo();
        TZQuery* q = g->DataSet();
        if (!m || !q || !q->Active())
            continue;
        for (int s = 0; s < m->columnCount(); ++s) {
            const int c = m->CampoDaColuna(s);
            if (c < 0 || g->isColumnHidden(s) || g->horizontalHeader()->isSectionHidden(s))
                continue;
            const TZField& f = q->Fields(c);
            if (!f.Visible)
                continue;
            const QString titulo = m->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
            const QString onde = QStringLiteral("%1.%2 [%3]").arg(janela->objectName(), g->objectName(), f.FieldName());
            // A field's raw name as the server gives it ("precom", "PRECOM"); a word that
            // happens to be the name ("Brinde", "Data") reads well.
            // A name in mixed case is a caption given as the name (a union's "Filial").
            const QString nome = f.FieldName();
            const bool cru = nome == nome.toLower() || nome == nome.toUpper();
            if (cru && (titulo == nome || titulo == nome.toUpper()))
                r << onde + QStringLiteral(": título é o nome do campo");
            if (m->rowCount() == 0 || m->index(0, s).data(Qt::CheckStateRole).isValid())
                continue;
            bool soMarcas = f.DataType() == QMetaType::QString;
            for (int l = 0; l < m->rowCount() && soMarcas; ++l) {
                const QString v = m->index(l, s).data(Qt::DisplayRole).toString();
                soMarcas = v == QLatin1String("T") || v == QLatin1String("F");
            }
            if (soMarcas)
                r << onde + QStringLiteral(": marca mostrada como T/F");
        }
    }
    return r;
}

} // namespace ZVGrades
