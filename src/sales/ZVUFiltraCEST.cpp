#include "ZVUFiltraCEST.h"

#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"

#include <QComboBox>
#include <QSet>
#include <QVariantMap>

namespace {
// One entry per code (a code registered for several NCMs comes once), then the bound field
// told the new list.
void Arruma(QComboBox* combo)
{
    QSet<QString> vistos;
    for (int i = 0; i < combo->count();) {
        const QString codigo = combo->itemData(i).toString();
        if (vistos.contains(codigo)) {
            combo->removeItem(i);
            continue;
        }
        vistos.insert(codigo);
        ++i;
    }
    QStringList textos, valores;
    for (int i = 0; i < combo->count(); ++i) {
        textos << combo->itemText(i);
        valores << combo->itemData(i).toString();
    }
    for (TZVinculoCampo* vinculo : combo->findChildren<TZVinculoCampo*>(Qt::FindDirectChildrenOnly)) {
        vinculo->DefineValoresCombo(textos, valores);
        vinculo->Mostra();
    }
}
} // namespace

bool FiltraCEST(QComboBox* combo, const QString& ncm, bool& filtrado)
{
    if (!ncm.trimmed().isEmpty()) {
        filtrado = true;
        // The NCM is bound (a plain text parameter; the cast keeps the server's prepare happy).
        PreencheComboDominioFiltro(combo, 164,
                                   QStringLiteral("(CXN.CODNCM = '*' OR CAST(:NCM AS VARCHAR(8)) LIKE CXN.CODNCM || '%')"),
                                   QVariantMap{{QStringLiteral("NCM"), ncm.trimmed()}});
        Arruma(combo);
        return combo->count() > 0;
    }
    if (filtrado) {
        PreencheComboDominio(combo, 164);
        Arruma(combo);
        filtrado = false;
    }
    return false;
}

bool CESTDesativado(const QString& textoCombo)
{
    return textoCombo.contains(QStringLiteral("--> Desativado"));
}
