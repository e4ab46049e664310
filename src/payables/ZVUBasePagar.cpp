/*
 * Builds the pieces of the payables installment search and the small rules its windows share. A
 * window fills TCriteriosParcelas; CondicoesParcelas turns it into AND lines plus named
 * parameters, and OrdemParcelas closes the text, both relying on a query that uses the aliases
 * PAG, COM and CLI. The functions keep no state between calls.
 */
#include "ZVUBasePagar.h"

#include "ZVUFNGER.h"
#include "ZVUFormat.h"

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }
} // namespace

// The position of an item is the number OrdemParcelas receives, so both must change together.
QStringList ItensOrdenacaoPagar(bool programacao)
{
    if (programacao)
        return {N("Data x Documento"), N("Nome Fantasia x Documento"), N("Razão Social x Documento"), N("Documento")};
    return {N("Data x Documento"), N("Nome Fantasia x Docto."), N("Razão Social x Docto."), N("Documento")};
}

QString CompletaCodigoPagar(const QString& texto, int tamanho)
{
    // Trimming first lets an already padded code pass through again unchanged: "7" and "  7" with
    // size 3 both give "  7".
    return PreencheEsquerda(texto.trimmed(), QLatin1Char(' '), tamanho);
}

QVector<TSituacaoPagar> SituacoesPagamento()
{
    return {{N("* Autorizadas (Pag)"), N("PAG.FLGEST = '2' AND PAG.DATPGT")},
            {N("* Programadas (Pag)"), N("PAG.FLGEST = '1' AND PAG.DATPGT")},
            {N("* Em Aberto (Venc)"), N("PAG.FLGEST = 'A' AND PAG.DATVEN")}};
}

bool FiltroParceiroAtivo(const TCriteriosParcelas& c)
{
    return c.parceiro && Preenchido(c.filPar) && Preenchido(c.codPar);
}

void CondicoesParcelas(const TCriteriosParcelas& c, QStringList& l, QVariantMap& p)
{
    const auto condicao = [&](bool se, const char* linha, const char* nome, const QString& valor) {
        if (!se)
            return;
        // Line and parameter go in together, so no value is bound without its placeholder in the
        // text.
        l << N(linha);
        p.insert(N(nome), valor);
    };
    const bool parceiro = FiltroParceiroAtivo(c);
    condicao(parceiro, "AND COM.FILFOR = :FILFOR", "FILFOR", c.filPar);
    condicao(parceiro, "AND COM.CODFOR = :CODFOR", "CODFOR", c.codPar);
    // The blank test trims only a copy; the value is bound with its padding intact.
    condicao(c.documento && Preenchido(c.codfil), "AND COM.CODFIL = :DOC_CODFIL", "DOC_CODFIL", c.codfil);
    condicao(c.documento && Preenchido(c.codser), "AND COM.CODSER = :DOC_CODSER", "DOC_CODSER", c.codser);
    condicao(c.documento && Preenchido(c.subser), "AND COM.SUBSER = :DOC_SUBSER", "DOC_SUBSER", c.subser);
    condicao(c.documento && Preenchido(c.numnot), "AND COM.NUMNOT = :DOC_NUMNOT", "DOC_NUMNOT", c.numnot);
    condicao(c.documento && Preenchido(c.numpar), "AND PAG.NUMPAR = :DOC_NUMPAR", "DOC_NUMPAR", c.numpar);
    // AND binds tighter than OR: without the parentheses, a second situation would bring in rows
    // of other suppliers and documents.
    if (!c.condicoesData.isEmpty())
        l << N("AND (") + c.condicoesData.join(N(" OR ")) + N(")");
}

QString OrdemParcelas(int ordenacao)
{
    QString ordem = N("ORDER BY ");
    if (ordenacao == 0)
        ordem += N("PAG.DATVEN, ");
    else if (ordenacao == 1)
        ordem += N("CLI.ULTNOM, ");
    else if (ordenacao == 2)
        ordem += N("CLI.NOMCLI, ");
    // Orderings 3 and -1 add no leading column and sort by this key alone.
    return ordem + N("PAG.CODFIL, COM.CODSER, COM.NUMNOT, PAG.NUMPAR, PAG.SUBPAR");
}

int ImagemEstadoParcela(const QString& flgest)
{
    return flgest.trimmed() == QLatin1String("A") ? 24 : 29;
}

QString TextoValorCorrigido(Currency valor)
{
    if (valor == Currency())
        return N("<Sem Câmbio>");
    return FormatFloat(N("#,##0.00"), valor.ParaReal());
}

QString FormatoValorCorrigido()
{
    return N("#,##0.00;-#,##0.00;<Sem Câmbio>");
}

TBaixaOutraFilial RegraBaixaOutraFilial(const QString& autbai)
{
    const QString v = autbai.trimmed();
    if (v == QLatin1String("1"))
        return TBaixaOutraFilial::Avisa;
    if (v == QLatin1String("2"))
        return TBaixaOutraFilial::Recusa;
    // Any other value, blank included, leaves the payment free.
    return TBaixaOutraFilial::Livre;
}
