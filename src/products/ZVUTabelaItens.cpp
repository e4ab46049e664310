#include "ZVUTabelaItens.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace {
QString Repetido(const QString& nome)
{
    return QStringLiteral("Atenção: \"") + nome + QStringLiteral("\" já existe no sistema, verifique.");
}
} // namespace

QString ConfereItensTabela(const QList<TItemTabela>& itens, bool subdivisao)
{
    const QString incompleto = QStringLiteral("Existem itens com dados incompletos.");
    for (int i = 0; i < itens.size(); ++i) {
        const TItemTabela& it = itens[i];
        const bool falta = it.nomite.isEmpty() || it.nomext.isEmpty() || (subdivisao && (it.grupoVazio || it.fatorVazio));
        bool repetido = false;
        for (int j = 0; j < itens.size() && !repetido; ++j)
            repetido = j != i && itens[j].nomite == it.nomite;
        if (subdivisao) {
            if (repetido)
                return Repetido(it.nomite);
            if (falta)
                return incompleto;
        } else {
            if (falta)
                return incompleto;
            if (repetido)
                return Repetido(it.nomite);
        }
    }
    return QString();
}

QList<int> OrdemPorTexto(const QList<QPair<QString, QString>>& itens)
{
    // Alphabetical as a person reads it: upper and lower case alike, accented letters with
    // their plain ones ("Água" before "Azul"); digits stay text, so "10" comes before "2".
    QCollator alfabeto(QLocale(QLocale::Portuguese, QLocale::Brazil));
    alfabeto.setCaseSensitivity(Qt::CaseInsensitive);
    alfabeto.setNumericMode(false);
    QList<QPair<QString, QString>> lista; // (text, CODITE) of the rows read
    for (const auto& [codite, texto] : itens)
        if (!codite.isEmpty())
            lista << qMakePair(texto, codite);
    std::stable_sort(lista.begin(), lista.end(), [&alfabeto](const auto& a, const auto& b) {
        const int c = alfabeto.compare(a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    QList<int> ordem;
    int anterior = 10;
    for (const auto& [codite, texto] : itens) {
        int valor = anterior;
        if (!codite.isEmpty()) {
            const int pos = int(lista.indexOf(qMakePair(texto, codite)));
            if (pos >= 0)
                valor = pos * 10 + 10;
        }
        ordem << valor;
        anterior = valor;
    }
    return ordem;
}
