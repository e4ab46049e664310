/*
 * Holds the decisions of invoice printing that need no database: checking the chosen criteria,
 * turning them into SQL conditions, naming the printer device and planning which page goes to
 * which customer. VerificaImpressaoFatura should come before FiltroFaturas, which takes ticked
 * options as filled in. PaginasPorCliente writes "branch:customer-page" entries, the form that
 * SeparaEntradaPagina reads back and PlanoAnexosFatura groups into e-mails.
 */
#include "ZVDIMPFARegras.h"

#include "ZVUDataSet.h"

#include <QHash>
#include <QRegularExpression>

// Gathers every failing check, one message per line, instead of stopping at the first; an empty
// result means that printing may go on.
QString VerificaImpressaoFatura(const TCriteriosImpFatura& c)
{
    QString erros;
    const auto linha = [&erros](const QString& t) { erros += t + QLatin1Char('\n'); };
    // Compared only when both dates are valid, so a blank date raises no message here.
    if (c.data.isValid() && c.hojeServidor.isValid() && c.data > c.hojeServidor)
        linha(QStringLiteral(" A data da fatura deve ser menor ou igual a de hoje !"));
    if (c.tipo.trimmed().isEmpty())
        linha(QStringLiteral("Informe uma conta corrente"));
    if (c.porta.trimmed().isEmpty())
        linha(QStringLiteral("Informe uma porta para a impressora matricial (Texto)"));
    if (c.cliente && !c.clienteAchado)
        linha(QStringLiteral("Informe um cliente ou desabilite a opção."));
    if (c.portador && c.codPortador.trimmed().isEmpty())
        linha(QStringLiteral("Informe um portador ou desabilite a opção."));
    if (c.filial && c.codfil.trimmed().isEmpty())
        linha(QStringLiteral("Informe a filial ou desabilite a opção."));
    for (int i = 0; i < 3; ++i)
        if (c.categoria[i] && c.codCategoria[i].trimmed().isEmpty())
            linha(QStringLiteral("Informe a categoria ") + c.rotuloCategoria[i] + QStringLiteral(" ou desabilite a opção."));
    if (c.modoEmail) {
        if (c.emailUsuario.trimmed().isEmpty())
            linha(QStringLiteral("E-mail do usuário não Informado, informe o e-mail no cadastro do usuário."));
        if (c.assunto.trimmed().isEmpty())
            linha(QStringLiteral("Assunto deve estar preenchido. Cadastre um assunto utilizando o Zelvar Config na palheta "
                                 "\"Conta-Corrente\""));
        if (c.texto.trimmed().isEmpty())
            linha(QStringLiteral("Texto do e-mail deve estar preenchido. Cadastre um texto utilizando o Zelvar Config na "
                                 "palheta \"Conta-Corrente\""));
    }
    return erros;
}

QString FiltroFaturas(const TCriteriosImpFatura& c)
{
    // Each piece begins with AND, because the text lands at the end of a WHERE that already has
    // conditions. The aliases CLI, REC, CCC, CON and SPC are those of the invoice's inner query.
    QString f;
    // Converting to a number means only digits and a sign reach the SQL; text that is not a number
    // becomes 0.
    const auto numero = [](const QString& t) { return QString::number(t.trimmed().toLongLong()); };
    if (c.cliente)
        f += QStringLiteral("AND CLI.FILCLI = %1 AND CLI.CODCLI = %2 ").arg(QuotedStr(c.filcli), QuotedStr(c.codcli));
    if (c.portador)
        f += QStringLiteral("AND REC.PORTAD = ") + numero(c.codPortador) + QLatin1Char(' ');
    if (c.filial)
        f += QStringLiteral(" AND CCC.CODFIL = ") + QuotedStr(c.codfil) + QLatin1Char(' ');
    for (int i = 0; i < 3; ++i)
        if (c.categoria[i])
            f += QStringLiteral("AND CLI.CATEG%1 = ").arg(i + 1) + numero(c.codCategoria[i]) + QLatin1Char(' ');
    // Follows the same choice as the E_MAIL column: the contact's address when CONBOL is set, the
    // SPC one when it is not. Values other than 0 and 1 add no e-mail condition.
    if (c.email == 0)
        f += QStringLiteral("AND ((CON.E_MAIL IS NOT NULL AND CLI.CONBOL IS NOT NULL) OR (CLI.CONBOL IS NULL AND SPC.E_MAIL IS NOT NULL))");
    else if (c.email == 1)
        f += QStringLiteral("AND ((CON.E_MAIL IS     NULL AND CLI.CONBOL IS     NULL) OR (CLI.CONBOL IS NULL AND SPC.E_MAIL IS     NULL))");
    return f;
}

QString PortaImpressoraTexto(const QString& porta)
{
    // Windows ports count from 1 and Linux devices from 0, so "LPT1" gives /dev/lp0 and "lpt2:"
    // gives /dev/lp1. Other names, LPT0 included, are returned trimmed but otherwise unchanged.
    static const QRegularExpression lpt(QStringLiteral("^LPT([1-9][0-9]*):?$"), QRegularExpression::CaseInsensitiveOption);
    const QString p = porta.trimmed();
    const auto m = lpt.match(p);
    if (m.hasMatch())
        return QStringLiteral("/dev/lp%1").arg(m.captured(1).toInt() - 1);
    return p;
}

bool SeparaEntradaPagina(const QString& entrada, TEntradaPagina& e)
{
    const int doisPontos = entrada.indexOf(QLatin1Char(':'));
    // The dash is searched after the colon, so one inside the branch does no harm: "01: 123-2"
    // gives branch "01", customer " 123" and page 2. Blanks in the codes are kept. When the page
    // is not a number the result is false, though `e` has already been changed.
    const int traco = entrada.indexOf(QLatin1Char('-'), doisPontos + 1);
    if (doisPontos < 0 || traco < 0)
        return false;
    e.filcli = entrada.left(doisPontos);
    e.codcli = entrada.mid(doisPontos + 1, traco - doisPontos - 1);
    bool ok = false;
    e.pagina = entrada.mid(traco + 1).trimmed().toInt(&ok);
    return ok;
}

QVector<TAnexoFatura> PlanoAnexosFatura(const QStringList& paginas, const QString& extensao)
{
    // The entries from the last to the first, gathered by customer (in the order each customer
    // is first met): one e-mail per customer even when its pages are not next to each other.
    QVector<QVector<TAnexoFatura>> grupos;
    // Holds an index into `grupos` and not a pointer, since appending a group may move the
    // vector's contents.
    QHash<QString, int> grupoDoCliente;
    for (int i = paginas.size(); i >= 1; --i) {
        TAnexoFatura a;
        // Counts from 1 over the whole list, unreadable entries included, so skipping one does not
        // shift the others.
        a.posicao = i;
        if (!SeparaEntradaPagina(paginas[i - 1], a.entrada))
            continue;
        const QString cliente = a.entrada.filcli + QLatin1Char(':') + a.entrada.codcli;
        auto g = grupoDoCliente.constFind(cliente);
        if (g == grupoDoCliente.constEnd()) {
            g = grupoDoCliente.insert(cliente, int(grupos.size()));
            grupos.append(QVector<TAnexoFatura>());
        }
        grupos[*g].append(a);
    }
    QVector<TAnexoFatura> plano;
    for (const QVector<TAnexoFatura>& grupo : grupos) {
        // The total is the highest page number found for the customer, not the number of pages.
        // For A:1-1, A:1-2 and B:1-1 the plan runs B:1-1, A:1-2, A:1-1; the last two are "Fatura 2
        // de 2" and "Fatura 1 de 2", and only the first of them opens a new e-mail.
        int ultima = 0;
        for (const TAnexoFatura& a : grupo)
            ultima = qMax(ultima, a.entrada.pagina);
        for (int k = 0; k < grupo.size(); ++k) {
            TAnexoFatura a = grupo[k];
            a.novoEmail = k == 0;
            a.ultima = ultima;
            a.nome = QStringLiteral("Fatura %1 de %2").arg(a.entrada.pagina).arg(ultima) + extensao;
            plano.append(a);
        }
    }
    return plano;
}

QStringList PaginasPorCliente(const QVector<QPair<QString, QString>>& clientesDasLinhas)
{
    QStringList r;
    QStringList vistos;
    for (const auto& [fil, cod] : clientesDasLinhas) {
        const QString chave = fil + QLatin1Char(':') + cod;
        if (vistos.contains(chave))
            continue;
        vistos << chave;
        // The number runs on across customers and does not restart: rows of A, A, B, A give A-1
        // and B-2.
        r << chave + QLatin1Char('-') + QString::number(vistos.size());
    }
    return r;
}

QString NomeImagemPagina(int posicao, const QString& extensao)
{
    // Four digits is the least width, so 7 gives IMG0007 and 12345 is not cut.
    return QStringLiteral("IMG%1").arg(posicao, 4, 10, QLatin1Char('0')) + extensao;
}
