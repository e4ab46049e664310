/*
 * Converts and checks values of a supplier's note by comparing codes and amounts. Nothing here
 * reads a dataset or keeps state between calls, so the functions can be called in any order. The
 * converter strips the origin digit first, and the code groups compare exact text, so they need
 * the stripped code it returns, not the raw situation. The checks answer with the message to show,
 * where an empty text means accepted. The tolerance check and its note pick between value and
 * percentage by the same test and must stay in step.
 */
#include "ZVUImportaNFeCompra.h"

#include <QStringList>

namespace ImportacaoNFeCompra {

namespace {
bool Em(const QString& c, std::initializer_list<const char*> lista)
{
    for (const char* s : lista)
        if (c == QLatin1String(s))
            return true;
    return false;
}
} // namespace

// Position 0 is the origin digit: "060" gives "60" and "0101" gives "101". A text of one character
// or none gives an empty result, which ConverteCSTImportacao takes as no situation.
QString CSTSemOrigem(const QString& situacao) { return situacao.mid(1, 3); }

QString ConverteCSTImportacao(const QString& situacao, const QString& regimeFilial, bool creditoSimples,
                              bool fornecedorSimples)
{
    const QString x = CSTSemOrigem(situacao);
    if (x.isEmpty())
        return QString();
    const QString regime = regimeFilial.trimmed().toUpper();
    if (regime == QLatin1String("S")) {
        struct Linha {
            const char *cst, *comCredito, *semCredito;
        };
        // "010" gives 201 with the credit and 202 without it; where both columns are equal the
        // credit makes no difference.
        static const Linha tabela[] = {{"00", "101", "102"}, {"10", "201", "202"}, {"30", "203", "203"},
                                       {"40", "300", "103"}, {"41", "400", "400"}, {"60", "500", "500"},
                                       {"70", "201", "202"}, {"90", "900", "900"}};
        for (const Linha& l : tabela)
            if (x == QLatin1String(l.cst))
                return QString::fromLatin1(creditoSimples ? l.comCredito : l.semCredito);
        // A code outside the table, such as 20 or 51, or a CSOSN that came as such, passes
        // unchanged.
        return x;
    }
    // This direction joins codes: 101 and 102 both become 00, so the credit distinction is lost,
    // and 201 becomes 10, never 70.
    if (regime == QLatin1String("N") && fornecedorSimples) {
        if (Em(x, {"101", "102"}))
            return QStringLiteral("00");
        if (Em(x, {"201", "202"}))
            return QStringLiteral("10");
        if (x == QLatin1String("203"))
            return QStringLiteral("30");
        if (Em(x, {"300", "103"}))
            return QStringLiteral("40");
        if (x == QLatin1String("400"))
            return QStringLiteral("41");
        if (x == QLatin1String("500"))
            return QStringLiteral("60");
        if (x == QLatin1String("900"))
            return QStringLiteral("90");
    }
    return x;
}

// CST and CSOSN codes stand side by side because the converted code may be of either kind.
bool CSTIsento(const QString& c) { return Em(c, {"30", "40", "41", "50", "103", "203", "300", "400"}); }
bool CSTZeraOutras(const QString& c) { return Em(c, {"00", "10", "20", "51", "70"}); }
bool CSTComBaseST(const QString& c) { return Em(c, {"10", "70", "90"}); }

QString TipoFreteImportacao(int modalidade)
{
    switch (modalidade) {
    case 0:
        return QStringLiteral("0");
    case 1:
        return QStringLiteral("1");
    case 2:
        return QStringLiteral("2");
    default:
        return QStringLiteral("9");
    }
}

QString FinalidadeImportacao(int finalidade)
{
    // 0 gives "1" and 3 gives "4"; -1 or 4 gives an empty text.
    return finalidade >= 0 && finalidade <= 3 ? QString::number(finalidade + 1) : QString();
}

void SeparaSerieNFe(const QString& serie, QString& codser, QString& subser)
{
    // "123" gives "12" and "3"; "1" gives "1" and an empty subseries. A fourth character is
    // dropped.
    codser = serie.left(2);
    subser = serie.mid(2, 1);
}

QString TextoDocumentoXML(const QStringList& linhas) { return linhas.join(QStringLiteral("\r\n")); }

QString ValidaNumeroNFe(const QString& numero)
{
    if (numero.trimmed().isEmpty())
        return QStringLiteral("Número de Nota Fiscal não encontrado no arquivo XML.");
    // The length is taken untrimmed, so blanks count: nine characters pass, ten are refused.
    if (numero.size() >= 10)
        return QStringLiteral("Número de Nota Fiscal encontrado no arquivo XML, não suportado, intervalo suportado "
                              "\"000000001\" à \"999999999\"!");
    return QString();
}

QString ConfereRegimeFornecedor(int crt, const QString& simple)
{
    if ((crt == 1 || crt == 2) && simple == QLatin1String("F"))
        return QStringLiteral("O fornecedor do XML é do Simples Nacional, mas o cadastro está definido como Regime Normal.\r\n"
                              "Favor acessar Principal >> Parceiro >> Cadastro >> Financeiro >> Geral e marque a opção "
                              "\"Optante pelo Simples\"");
    // An absent CRT (0) counts as normal regime here, so a supplier marked "T" is refused. A mark
    // other than "F" or "T" passes both tests.
    if (crt != 1 && crt != 2 && simple == QLatin1String("T"))
        return QStringLiteral("O fornecedor do XML é do Regime Normal, mas o cadastro está definido como Simples Nacional.\r\n"
                              "Favor acessar Principal >> Parceiro >> Cadastro >> Financeiro >> Geral e desmarque a opção "
                              "\"Optante pelo Simples\"");
    return QString();
}

bool ToleranciaCustoReposicao(Currency toleranciaValor, Currency toleranciaPercentual, Currency diferencaValor,
                              Currency diferencaPercentual)
{
    const Currency zero;
    // With a value tolerance of 5.00, differences from -5.00 to 5.00 pass and the percentages are
    // not looked at.
    if (toleranciaValor > zero)
        return -toleranciaValor <= diferencaValor && diferencaValor <= toleranciaValor;
    if (!(toleranciaPercentual > zero))
        return true;
    return -toleranciaPercentual <= diferencaPercentual && diferencaPercentual <= toleranciaPercentual;
}

QString NumeroGeral(double valor)
{
    // 15 digits hide binary residue (0.1 + 0.2 gives 0,3). There is no thousands separator, and
    // very large values take the exponent form.
    QString t = QString::number(valor, 'g', 15);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QString NotaMVA(double registrado, double enviado, const QString& referencia)
{
    return QStringLiteral("MVA cadastrado no sistema (") + NumeroGeral(registrado)
        + QStringLiteral("%) difere do MVA enviado pelo fornecedor (") + NumeroGeral(enviado)
        + QStringLiteral("%) para o item: ") + referencia + QStringLiteral("\r\n");
}

QString NotaCustoReposicao(Currency toleranciaValor, Currency toleranciaPercentual, Currency diferencaValor,
                           Currency diferencaPercentual, const QString& referencia)
{
    // The same choice as in ToleranciaCustoReposicao, so the note quotes the tolerance that
    // decided.
    if (toleranciaValor > Currency())
        return QStringLiteral("Tolerância de custo de reposição excedida (R$ ") + NumeroGeral(toleranciaValor.ParaReal())
            + QStringLiteral(") difere do calculado (R$ ") + NumeroGeral(diferencaValor.ParaReal())
            + QStringLiteral(") para o item: ") + referencia + QStringLiteral("\r\n");
    return QStringLiteral("Tolerância de custo de reposição excedida (") + NumeroGeral(toleranciaPercentual.ParaReal())
        + QStringLiteral("%) difere do calculado (") + NumeroGeral(diferencaPercentual.ParaReal())
        + QStringLiteral("%) para o item: ") + referencia + QStringLiteral("\r\n");
}

} // namespace ImportacaoNFeCompra
