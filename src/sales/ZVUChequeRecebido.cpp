/*
 * Holds the table of cheque situations and the fixed widths of the cheque number columns. Both
 * situation texts go through one lookup over the table, and the formatter takes its width from the
 * column name, so a new situation or column is added in a single place.
 */
#include "ZVUChequeRecebido.h"

#include "ZVUFNGER.h"

const QList<TSituacaoCheque>& SituacoesCheque()
{
    // Built once on the first call and kept until the program ends, which is why Situacao can
    // return pointers into it.
    static const QList<TSituacaoCheque> situacoes{
        {QLatin1Char('A'), QStringLiteral("A Depositar"), QStringLiteral("A Depositar")},
        {QLatin1Char('D'), QStringLiteral("Depositado"), QStringLiteral("Depositados")},
        {QLatin1Char('V'), QStringLiteral("Devolvido"), QStringLiteral("Devolvidos")},
        {QLatin1Char('P'), QStringLiteral("Pré-Descontado"), QStringLiteral("Pré-Descontados")},
        {QLatin1Char('C'), QStringLiteral("Compensado"), QStringLiteral("Compensados")},
        {QLatin1Char('B'), QStringLiteral("Cobrado"), QStringLiteral("Cobrados")},
        {QLatin1Char('I'), QStringLiteral("Incobrável"), QStringLiteral("Incobrável")},
        {QLatin1Char('U'), QStringLiteral("Custodiado"), QStringLiteral("Custodiados")},
        {QLatin1Char('X'), QStringLiteral("Cancelado"), QStringLiteral("Cancelados")},
        {QLatin1Char('G'), QStringLiteral("Depositar/Custodiar(Arquivo)"), QStringLiteral("Depositar/Custodiar(Arquivo)")},
        {QLatin1Char('S'), QStringLiteral("Substituído"), QStringLiteral("Substituídos")},
        {QLatin1Char('R'), QStringLiteral("Reservado"), QStringLiteral("Reservados")},
    };
    return situacoes;
}

namespace {
const TSituacaoCheque* Situacao(const QString& codigo)
{
    // An empty or longer code has no situation, and this test also protects the at(0) below. The
    // comparison is case-sensitive: "a" finds nothing.
    if (codigo.size() != 1)
        return nullptr;
    for (const TSituacaoCheque& s : SituacoesCheque())
        if (s.codigo == codigo.at(0))
            return &s;
    return nullptr;
}
} // namespace

QString TextoSituacaoCheque(const QString& codigo)
{
    const TSituacaoCheque* s = Situacao(codigo);
    return s ? s->singular : QString();
}

QString TextoTotalSituacaoCheque(const QString& codigo)
{
    const TSituacaoCheque* s = Situacao(codigo);
    return s ? s->plural : QString();
}

int LarguraNumeroCheque(const QString& coluna)
{
    const QString c = coluna.trimmed().toUpper();
    if (c == QLatin1String("CODBCO"))
        return 3;
    if (c == QLatin1String("CODAGE"))
        return 5;
    if (c == QLatin1String("NUMCON"))
        return 10;
    if (c == QLatin1String("NUMCHE"))
        return 6;
    // Zero marks a column that is not padded.
    return 0;
}

QString FormataNumeroCheque(const QString& coluna, const QString& valor)
{
    const int largura = LarguraNumeroCheque(coluna);
    // This test comes before the blank one, so other columns keep even a blank value unchanged.
    if (largura == 0)
        return valor;
    // A blank number stays empty instead of turning into a row of zeros; "1" in CODBCO is filled
    // to "001".
    if (valor.trimmed().isEmpty())
        return QString();
    return PreencheEsquerda(valor, QLatin1Char('0'), largura);
}
