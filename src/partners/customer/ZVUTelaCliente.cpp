#include "ZVUTelaCliente.h"

#include "ZVUCurrency.h"

#include <QCheckBox>
#include <QLineEdit>

void PintaControle(QWidget* controle, QPalette::ColorRole papel)
{
    QPalette p = controle->palette();
    p.setColor(QPalette::Base, controle->palette().color(papel));
    controle->setPalette(p);
}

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
    const auto segue = [controles](bool ligado) {
        for (QWidget* w : controles) {
            w->setEnabled(ligado);
            PintaControle(w, ligado ? QPalette::Base : QPalette::Button);
        }
    };
    QObject::connect(caixa, &QCheckBox::toggled, caixa, segue);
    segue(caixa->isChecked());
}
