#pragma once
// A stand-in of the NF-e issuing program for the tests: it watches a scratch exchange
// folder on a timer (in the test's thread; the back office's wait runs the event loop),
// takes each ".erp" request, checks its bytes (byte-order mark where the kind has one,
// CR LF line ends, UTF-8, the kind's tags in order, a name that matches the content) and,
// after the scripted delay, writes the scripted answer next to it (whole, by a rename).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTimer>

struct TPedidoNFe {
    QString nome;        // base name
    QString tipo;        // "cs", "canc", "inut" or "cc"
    QByteArray bytes;
    QMap<QString, QString> valores; // tag -> value
    QStringList falhas;
};

class TEmissorNFe : public QObject {
public:
    explicit TEmissorNFe(const QString& pasta, int intervalo = 10);

    // Queues the answer to the next request of the kind, written `atraso` ms after the
    // request was taken (lines joined by CR LF, UTF-8). A request without an answer queued
    // gets none.
    void Responde(const QString& tipo, const QStringList& linhas, int atraso = 0);

    QList<TPedidoNFe> Pedidos;
    QStringList Falhas() const;

private:
    void Varre();
    void Confere(TPedidoNFe& p) const;
    QString m_pasta;
    QTimer m_timer;
    QMap<QString, QQueue<QPair<QStringList, int>>> m_respostas;
};
