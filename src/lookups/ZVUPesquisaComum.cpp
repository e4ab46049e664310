/*
 * Creates named search edits, optionally forced to upper case, and shows plain messages titled
 * with the application name.
 */
#include "ZVUPesquisaComum.h"

#include "ZVUMensagem.h"

#include <QCoreApplication>
#include <QLineEdit>

void EditMaiusculas(QLineEdit* e)
{
    // setText emits textChanged again; the nested call finds the text already in upper case and
    // returns, which ends the recursion.
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& t) {
        const QString u = t.toUpper();
        if (u == t)
            return;
        // setText moves the cursor to the end, so its position is put back for typing in the
        // middle of the text.
        const int cursor = e->cursorPosition();
        e->setText(u);
        e->setCursorPosition(cursor);
    });
}

QLineEdit* CriaEditPesquisa(QWidget* pai, const QString& nome, int maximo, bool maiusculas)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (maximo > 0)
        e->setMaxLength(maximo);
    if (maiusculas)
        EditMaiusculas(e);
    return e;
}

void MostraMensagemSimples(const QString& texto)
{
    QString titulo = QCoreApplication::applicationName();
    if (titulo.isEmpty())
        titulo = QStringLiteral("Tarvix");
    MostraMensagem(texto, titulo, 2);
}
