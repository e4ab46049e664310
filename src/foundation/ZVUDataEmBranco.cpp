#include "ZVUDataEmBranco.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The focus chain's step of a container, reached through a pointer to the member.
struct TPassaFoco : QWidget {
    using QWidget::focusNextPrevChild;
};

class TDataEmBranco : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* d = qobject_cast<QDateEdit*>(o);
        if (!d || e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool emBranco = d->date() == d->minimumDate();
        if (emBranco && k->text().size() == 1 && k->text().at(0).isDigit()) {
            d->setDate(QDate::currentDate());
            d->setCurrentSection(d->sectionAt(0));
            d->setSelectedSection(d->sectionAt(0));
            return false; // the digit goes on into the day
        }
        // Tab over the blank text is swallowed by the date edit (it has no part to move to):
        // the focus goes on to the next field, as from a filled date's last part.
        if (emBranco && k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            d->parentWidget()) {
            bool (QWidget::*passa)(bool) = &TPassaFoco::focusNextPrevChild;
            (d->parentWidget()->*passa)(!(k->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (!emBranco && (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace)) {
            const QLineEdit* texto = d->findChild<QLineEdit*>();
            if (texto && texto->hasSelectedText() && texto->selectedText() == texto->text()) {
                d->setDate(d->minimumDate());
                return true;
            }
        }
        return false;
    }
};
} // namespace

void PermiteDataEmBranco(QDateEdit* data) { data->installEventFilter(new TDataEmBranco(data)); }
