/*
 * Compares municipality names with accents removed on both sides, turns the outcome into a listing
 * decision or a "code|name" suggestion, and builds the bound IN condition for the chosen codes,
 * without touching the database itself.
 */
#include "ZVUComparaMunicipios.h"

#include "ZVUFNGER.h"

#include <QStringList>

bool NomeDivergente(int percentual, const QString& nomeMunicipio, const QString& nomeIbge)
{
    // With 80 typed, a similarity of 0.75 is listed (80 >= 75) and one of 0.90 is not.
    const double s = CalculaSimilaridade(RemoveAcentos(nomeMunicipio), RemoveAcentos(nomeIbge), true, true);
    return percentual >= s * 100.0;
}

QString SugereMunicipio(const QString& nome, const QList<TMunicipioIbge>& municipios)
{
    if (nome.trimmed().isEmpty())
        return QString();
    const QString procurado = RemoveAcentos(nome);
    for (const TMunicipioIbge& m : municipios)
        if (CalculaSimilaridade(procurado, RemoveAcentos(m.nommun), true, true) * 100.0 >= 80.0)
            return RemoveAcentos(m.codibg.trimmed() + QLatin1Char('|') + m.nommun).toUpper();
    return QString();
}

void SeparaSugestao(const QString& sugestao, QString& codigo, QString& nome)
{
    const int barra = sugestao.indexOf(QLatin1Char('|'));
    codigo = barra < 0 ? sugestao : sugestao.left(barra);
    nome = barra < 0 ? QString() : sugestao.mid(barra + 1).left(100);
}

QString AjustaPercentual(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (texto.trimmed().isEmpty())
        return texto;
    // "150" and "abc" become "0"; a blank text was already returned unchanged above.
    return (!ok || v > 100 || v < 0) ? QStringLiteral("0") : texto;
}

QString CondicaoCodigos(const QString& coluna, int quantidade, QStringList& nomes)
{
    nomes.clear();
    QStringList blocos;
    // 2,500 codes give three blocks: C0 to C999, C1000 to C1999 and C2000 to C2499.
    for (int inicio = 0; inicio < quantidade; inicio += 1000) {
        QStringList bloco;
        for (int i = inicio; i < qMin(quantidade, inicio + 1000); ++i) {
            const QString nome = QStringLiteral("C%1").arg(i);
            nomes << nome;
            bloco << QLatin1Char(':') + nome;
        }
        blocos << coluna + QStringLiteral(" IN (") + bloco.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // With no codes the condition matches no row; the outer parentheses keep the ORs together
    // beside an AND.
    return blocos.isEmpty() ? QStringLiteral("1 = 0") : QLatin1Char('(') + blocos.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}
