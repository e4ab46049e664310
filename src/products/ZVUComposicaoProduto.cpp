/*
 * Judges kit components, sale suggestions and production inputs by plain rules, with no database
 * or screen access. No function keeps state between calls: the values come in as arguments and the
 * verdict goes back as a text, a flag or a small struct. An empty text means no objection.
 */
#include "ZVUComposicaoProduto.h"

#include <QSet>

namespace {
const QString LFCR = QStringLiteral("\n\r");
const QString Quebra = QStringLiteral("\r\n");
} // namespace

// The checks add up instead of stopping at the first: a contract component of type "0", already in
// the kit of a contract product, yields three lines.
QString ErrosItemKit(bool componenteContrato, bool produtoContrato, const QString& tipoComponente, bool repetido)
{
    QString erros;
    if (componenteContrato)
        erros += LFCR + QStringLiteral("Um item de Kit não pode ser do tipo contrato.");
    if (produtoContrato && tipoComponente.trimmed() == QLatin1String("0"))
        erros += LFCR + QStringLiteral("Item de Kit não pode ser Material.");
    if (repetido)
        erros += LFCR + QStringLiteral("Este Item já foi informado para este Kit.");
    return erros;
}

bool CortaQuantidadeKit(const QString& texto, bool aceitaDecimais, bool produtoNovo)
{
    return !aceitaDecimais && produtoNovo && texto.contains(QLatin1Char(','));
}

// At most one group opens; an unknown kind leaves all three closed, as the struct starts.
THabilitacaoSugestao HabilitacaoSugestao(bool temLinhas, const QString& tipo, bool podeAlterar)
{
    THabilitacaoSugestao h;
    if (!temLinhas || !podeAlterar)
        return h;
    const QString t = tipo.trimmed();
    h.regras = t == QLatin1String("0");
    h.produto = t == QLatin1String("1");
    h.item = t == QLatin1String("2");
    return h;
}

TProblemasIndices ProblemasIndicesProducao(const QList<TIndiceProducao>& linhas)
{
    TProblemasIndices p;
    QSet<QString> vistos;
    for (int i = 0; i < linhas.size(); ++i) {
        const TIndiceProducao& l = linhas[i];
        const QString proprio = Quebra + QStringLiteral("- Produto Próprio: ") + l.refProprio;
        const QString insumo = Quebra + QStringLiteral("- Insumo: ") + l.refInsumo;
        const auto bloco = [&](const QString& texto) {
            p.texto += Quebra + texto;
            p.ultimaLinha = i;
        };
        const QString chave = l.filmat + l.codmat + l.codcor + l.codtam + l.filins + l.codins + l.corins + l.tamins;
        // The first row with a key is accepted and only later ones are reported, so three equal
        // rows give two blocks.
        if (vistos.contains(chave))
            bloco(QStringLiteral("Um índice técnico de produção não pode ter insumos repetidos.") + proprio + insumo);
        else
            vistos.insert(chave);
        if (l.refInsumo.trimmed().isEmpty())
            bloco(QStringLiteral("Informe a referência para o índice técnico de produção.") + proprio);
        bool ok = false;
        const double qtd = l.qtdins.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || qtd <= 0)
            bloco(QStringLiteral("Informe quantidade para o índice técnico de produção.") + proprio + insumo);
        // A blank input branch skips this test, so a row without input is not taken for its own
        // input.
        if (!l.filins.trimmed().isEmpty() && l.filins == l.filmat && l.codins == l.codmat
            && l.corins.trimmed() == l.codcor.trimmed() && l.tamins.trimmed() == l.codtam.trimmed())
            bloco(QStringLiteral("Produto próprio não pode ser insumo dele mesmo.") + proprio + insumo);
    }
    return p;
}
