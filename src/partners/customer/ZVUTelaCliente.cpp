#include "ZVUTelaCliente.h"

#include "ZVUCurrency.h"
#include "ZVUTelaControles.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSet>

QVariant NumeroDigitado(const QLineEdit* edicao)
{
    Currency c;
    const QString t = edicao->text().trimmed();
    if (t.isEmpty() || !Currency::Converte(t, c))
        return QVariant();
    return c.ParaVariant();
}

void LigaGrupoFiltro(QCheckBox* caixa, const QList<QWidget*>& controles)
{
    // The inputs take part in the data-entry convention (a Tag), so the shared colouring
    // paints them by their state.
    QSet<QWidget*> paineis;
    for (QWidget* w : controles) {
        if (TagControle(w) == 0)
            w->setProperty("Tag", 1);
        paineis.insert(w->parentWidget());
    }
    const auto segue = [caixa, controles, paineis] {
        for (QWidget* w : controles)
            w->setEnabled(caixa->isChecked());
        for (QWidget* p : paineis)
            ColoreCamposObrigatorios(p);
    };
    // Clicked also comes from HabilitaControles, which re-applies every box of a panel.
    QObject::connect(caixa, &QCheckBox::toggled, caixa, segue);
    QObject::connect(caixa, &QCheckBox::clicked, caixa, segue);
    segue();
}
