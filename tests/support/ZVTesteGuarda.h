#pragma once
// A modal window no test drives is recorded and closed, never left waiting. A timer looks
// every half second and closes only a window it already saw on its previous round, so one a
// test drives by its own timer (the report window) is never taken from it on a busy machine.
// `trata` may answer a window itself (true: answered, not recorded).
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

inline QTimer* GuardaJanelasSemRoteiro(QStringList& dialogos, std::function<bool(QDialog&)> trata = {})
{
    auto* guarda = new QTimer;
    guarda->setInterval(500);
    auto parado = std::make_shared<QPointer<QDialog>>();
    QObject::connect(guarda, &QTimer::timeout, [&dialogos, trata, parado] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d && trata && trata(*d))
            return;
        if (!d || d != *parado) {
            *parado = d;
            return;
        }
        *parado = nullptr;
        dialogos << QString::fromLatin1(d->metaObject()->className()) + QStringLiteral(" (sem roteiro)");
        d->reject();
    });
    guarda->start();
    return guarda;
}
