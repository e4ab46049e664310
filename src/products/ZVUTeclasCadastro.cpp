#include "ZVUTeclasCadastro.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>

TTeclaCadastro TrataTeclaCadastro(QWidget* janela, const QKeyEvent* e, QAbstractButton* pesquisa, QAbstractButton* ok,
                                  QAbstractButton* cancela)
{
    const auto pressiona = [](QAbstractButton* b) {
        if (b && b->isEnabled())
            b->click();
        return TTeclaCadastro::Tratada;
    };
    switch (e->key()) {
    case Qt::Key_F4:
        return pressiona(pesquisa);
    case Qt::Key_F12:
        return pressiona(ok);
    case Qt::Key_Escape:
        if (cancela && cancela->isEnabled())
            cancela->click();
        else
            janela->close();
        return TTeclaCadastro::Tratada;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        for (QWidget* w = janela->focusWidget(); w; w = w->parentWidget())
            if (qobject_cast<QAbstractItemView*>(w))
                return TTeclaCadastro::Outra;
        return TTeclaCadastro::ProximoControle;
    default:
        return TTeclaCadastro::Outra;
    }
}

bool TeclaDaJanela(const QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<const QKeyEvent*>(ev)->key();
    return k == Qt::Key_F4 || k == Qt::Key_F12 || k == Qt::Key_Escape;
}
