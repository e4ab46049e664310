/*
 * Normalises the key fields of a goods receipt, checks its item rows and builds the texts shown to
 * the user. The functions keep no state: the checks return messages, empty when nothing is wrong,
 * and leave it to the caller to stop the save. ReferenciaRepetidaRecepcao judges whether the new
 * references are consistent, while GuardaReferenciaAntigaRecepcao answers row by row which old
 * reference is to be stored.
 */
#include "ZVURCPRO.h"

#include "ZVUFNGER.h"

#include <QSet>
#include <cmath>

QString NormalizaSerieRecepcao(const QString& serie) { return serie.trimmed().toUpper(); }

QString NormalizaSubserieRecepcao(const QString& subserie)
{
    const QString t = subserie.trimmed();
    // Blank input stays empty instead of becoming three blanks, so a missing subseries can still
    // be told from a padded one.
    return t.isEmpty() ? QString() : PreencheEsquerda(t, QLatin1Char(' '), 3);
}

QString NormalizaNumeroNotaRecepcao(const QString& numero)
{
    const QString t = numero.trimmed();
    return t.isEmpty() ? QString() : PreencheEsquerda(t, QLatin1Char(' '), 9);
}

QString NormalizaCodigoFornecedorRecepcao(const QString& codigo)
{
    const QString t = codigo.trimmed();
    return t.isEmpty() ? QString() : PreencheEsquerda(t, QLatin1Char(' '), 6);
}

QString ChavePedidoRecepcao(const QString& codfil, const QString& numped)
{
    // The branch code is used exactly as given; "01" with order "1234" gives "01", four blanks and
    // "1234".
    return codfil + PreencheEsquerda(numped.trimmed(), QLatin1Char(' '), 8);
}

QStringList VerificaGravacaoRecepcao(const QVector<TItemRecepcao>& itens)
{
    QStringList erros;
    if (itens.isEmpty())
        erros << QStringLiteral("Inclua no mínimo um item!");
    for (const TItemRecepcao& i : itens) {
        const QString n = QString::number(i.numite);
        if (i.codbus.trimmed().isEmpty())
            erros << QStringLiteral("Não foi informado o código de busca para o item nº ") + n + QLatin1Char('!');
        // The margin of 1e-9 absorbs binary rounding in the double, so 3.0000000001 passes as
        // whole while 2.5 is refused.
        if (!i.aceitaDecimais && std::abs(i.quantidade - std::round(i.quantidade)) > 1e-9)
            erros << QStringLiteral("Quantidade não pode ter decimais no item nº ") + n + QLatin1Char('!');
        if (!i.produtoEncontrado)
            erros << QStringLiteral("Produto não foi encontrado no item nº") + n + QLatin1Char('!');
    }
    return erros;
}

QString FaltaQuantidadeRecepcao(const QVector<TItemRecepcao>& itens)
{
    QString linhas;
    for (const TItemRecepcao& i : itens)
        if (i.quantidade == 0)
            linhas += QStringLiteral("\r\nInforme a quantidade para o item nº ") + QString::number(i.numite) + QLatin1Char('!');
    return linhas;
}

QString ReferenciaRepetidaRecepcao(const QVector<TItemRecepcao>& itens)
{
    // The pairs "new;old" collected once each, in list order.
    QVector<QPair<QString, QString>> pares;
    for (const TItemRecepcao& i : itens) {
        const QString nova = i.novaReferencia.trimmed();
        if (nova.isEmpty())
            continue;
        // Each pair is kept once, so several rows of one grade item with the same new reference do
        // not clash with each other.
        const QPair<QString, QString> par(nova, i.referencia.trimmed());
        if (!pares.contains(par))
            pares << par;
    }
    // New reference "N1" paired with "A" and with "B" is refused here. An empty current reference
    // counts as a different one in this pass, but the second pass skips it.
    for (int a = 0; a < pares.size(); ++a)
        for (int b = a + 1; b < pares.size(); ++b)
            if (pares[a].first == pares[b].first && pares[a].second != pares[b].second)
                return QStringLiteral("A Nova referência ") + pares[a].first
                       + QStringLiteral(" está repetida para itens diferentes!");
    // One grade item (one current reference) takes a single new reference.
    for (int a = 0; a < pares.size(); ++a)
        for (int b = a + 1; b < pares.size(); ++b)
            if (!pares[a].second.isEmpty() && pares[a].second == pares[b].second && pares[a].first != pares[b].first)
                return QStringLiteral("A referência ") + pares[a].second + QStringLiteral(" recebeu Novas referências diferentes: ")
                       + pares[a].first + QStringLiteral(" e ") + pares[b].first + QLatin1Char('!');
    return QString();
}

QVector<bool> GuardaReferenciaAntigaRecepcao(const QVector<TItemRecepcao>& itens)
{
    QVector<bool> guarda(itens.size(), false);
    QSet<QString> vistos;
    for (int k = 0; k < itens.size(); ++k) {
        const QString nova = itens[k].novaReferencia.trimmed();
        const QString antiga = itens[k].referencia.trimmed();
        if (nova.isEmpty() || nova == antiga || antiga.isEmpty())
            continue;
        // The old reference becomes a bar code: once, whatever new reference its rows carry.
        if (vistos.contains(antiga))
            continue;
        // Marking by old reference alone gives true, false, true for the rows A to N1, A to N1 and
        // B to N2.
        vistos.insert(antiga);
        guarda[k] = true;
    }
    return guarda;
}

QString TextoProdutoReferencia(const QString& desmat, bool espmatNulo, const QString& espmat, int codcor,
                               const QString& itediv, int codtam, const QString& itesub, const QString& filmat,
                               const QString& codmat)
{
    // With a null ESPMAT, colour text "Azul" and size text "M", the result is "Camisa - Azul - M",
    // Código: 01-123.
    QString t = QLatin1Char('"') + desmat;
    if (!espmatNulo)
        t += QStringLiteral(" - ") + espmat;
    if (codcor != 0)
        t += QStringLiteral(" - ") + itediv;
    if (codtam != 0)
        t += QStringLiteral(" - ") + itesub;
    t += QStringLiteral("\", Código: ") + filmat + QLatin1Char('-') + codmat.trimmed();
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}
