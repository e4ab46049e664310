/*
 * Checks a supplier invoice before it is saved and works out its net value, its PIS/COFINS credit
 * group and its cancellation notes. The functions keep no state between calls: plain values come
 * in, and a value, a text or a list goes out for the caller to act on. VerificaFatura gathers the
 * messages and TextoErrosFatura joins them for display. Its total check goes through
 * TextoTotalFatura and so through DezDigitosFatura, which means amounts are compared as they are
 * written, not as raw integers.
 */
#include "ZVUCDFAT.h"

#include "ZVUFNGER.h"
#include "ZVUFormat.h"

const QString SeparadorFatura = QStringLiteral("\n\r");

namespace {
bool Vazio(const QString& t) { return t.trimmed().isEmpty(); }
} // namespace

// Counts the digits of the raw integer and, above twelve, rounds it to a multiple of the power of
// ten that leaves ten of them. For 123.456.789,56 the raw 1234567895600 has 13 digits, the step is
// 1000 and the result is 123.456.789,60.
Currency DezDigitosFatura(Currency valor)
{
    // The scaled integer holds four decimals: up to twelve digits (99.999.999,9999) the tenth
    // significant digit is at or below the cents, which the two decimals round anyway.
    const int64_t bruto = valor.Bruto();
    // Negated as unsigned because negating the lowest int64_t would overflow; the sign is put back
    // on return.
    uint64_t m = bruto < 0 ? uint64_t(0) - uint64_t(bruto) : uint64_t(bruto);
    int digitos = 0;
    for (uint64_t t = m; t != 0; t /= 10)
        ++digitos;
    if (digitos <= 12)
        return valor;
    uint64_t passo = 1;
    for (int i = 10; i < digitos; ++i)
        passo *= 10;
    m = (m + passo / 2) / passo * passo;
    return Currency::DoBruto(bruto < 0 ? -int64_t(m) : int64_t(m));
}

QString TextoTotalFatura(Currency valor)
{
    return FormatFloat(QStringLiteral("#,##0.00"), DezDigitosFatura(valor).ParaReal());
}

// A failed check does not stop the ones after it, and the order of the tests is the order of the
// messages.
QStringList VerificaFatura(const TDadosFatura& d)
{
    QStringList e;
    if (!d.temMoeda)
        e << QStringLiteral("Informe a moeda!");
    if (!d.temDataOperacao)
        e << QStringLiteral("Informe a data de compra!");
    if (!d.temSetor)
        e << QStringLiteral("Informe o Setor");
    if (d.vlrtot == Currency())
        e << QStringLiteral("O valor da fatura precisa ser informado!");
    // One failure adds two entries here, so the size of the list is not the number of failed
    // checks.
    if (!d.dataUsuarioValida)
        e << QStringLiteral("Data de operação inválida!") << QStringLiteral("Verifique limites para lançamentos no cadastro de usuários!");
    if (!d.temMoedaJuros)
        e << QStringLiteral("Informe a moeda referente aos juros!");
    if (!d.temCorrecao)
        e << QStringLiteral("Informe o tipo de correção para esta fatura!");
    if (!d.temTipoJuros)
        e << QStringLiteral("Informe o tipo de juros para esta fatura!");
    if (!d.temTipoMulta)
        e << QStringLiteral("Informe o tipo de multa para esta fatura!");
    if (Vazio(d.obsfat))
        e << QStringLiteral("Preeencha a observação da fatura com uma informação complementar!");
    if (Vazio(d.sitpis))
        e << QStringLiteral("Informe o Código CST de PIS.");
    if (Vazio(d.sitcof))
        e << QStringLiteral("Informe o Código CST de COFINS.");
    if (d.natbccVisivel && Vazio(d.natbcc))
        e << QStringLiteral("É obrigatório informar a  Base de Cálculo de Crédito de PIS/Cofins.");
    if (d.parcelas == 0)
        e << QStringLiteral("Informe as condições de pagamento da fatura!");
    // A cancelled invoice skips the due-date order and the total, though the check above still
    // asks it for an instalment.
    if (d.parcelas > 0 && !d.cancelado) {
        if (!d.vencimentosEmOrdem)
            e << QStringLiteral("As datas de vencimento no parcelamento da fatura não estão em ordem crescente!");
        // Compared as the screen writes them: the net value is in cents, the instalments too.
        const QString parcelas = TextoTotalFatura(d.totalParcelas - d.totalDiferencas);
        const QString liquido = TextoTotalFatura(d.vlrliq);
        if (parcelas != liquido)
            e << QStringLiteral("O total do parcelamento da fatura (") + parcelas + QStringLiteral(") é diferente do valor líquido (") +
                     liquido + QStringLiteral(")!");
    }
    if (!Vazio(d.campoChave) && d.chavea.size() < 44)
        e << QStringLiteral("Chave NF-e inválida! A chave deve ter 44 caracteres e foram informados %1 caracteres!").arg(d.chavea.size());
    if (d.documentos.isEmpty() && !d.cancelado)
        e << QStringLiteral("Deve haver pelo menos uma nota de compra!");
    // Each document also meets itself in the inner loop, so a count of 1 is normal and 2 means a
    // repeat. The fields are compared exactly, blanks included, and the search ends at the first
    // repeat, so there is one message at most.
    bool repetida = false;
    for (int i = 0; i < d.documentos.size() && !repetida; ++i) {
        const TDocumentoFatura& a = d.documentos[i];
        int iguais = 0;
        for (const TDocumentoFatura& b : d.documentos)
            if (a.filfor == b.filfor && a.codfor == b.codfor && a.codser == b.codser && a.subser == b.subser && a.numnot == b.numnot)
                ++iguais;
        repetida = iguais > 1;
    }
    if (repetida)
        e << QStringLiteral("Há compras repetidas!");
    return e;
}

QString TextoErrosFatura(const QStringList& erros)
{
    QString t;
    for (const QString& m : erros)
        t += SeparadorFatura + m;
    return t.mid(SeparadorFatura.size());
}

QString IdentificacaoDocumentoFatura(const QString& codser, const QString& subser, const QString& numnot)
{
    return QStringLiteral("%1%2/%3").arg(codser, Vazio(subser) ? QString() : QStringLiteral("-") + subser, numnot);
}

// The discount is added, so it must arrive negative to lower the net: 100,00 + 5,00 + (-10,00)
// gives 95,00.
Currency LiquidoFatura(Currency vlrtot, Currency outtax, Currency descon)
{
    return ArredondaValor(vlrtot + outtax + descon, 2);
}

bool CfopSemCreditoFatura(const QString& cfop, const QString& geraCredito)
{
    // The empty test must come first, since c.at(0) needs a character. Only an exact "F" refuses
    // credit; a blank geraCredito does not.
    const QString c = cfop.trimmed();
    return c.isEmpty() || !QStringLiteral("123").contains(c.at(0)) || geraCredito == QLatin1String("F");
}

TCreditoFatura CreditoPisCofinsFatura(const QString& cfop, const QString& geraCredito, const QString& sitpis,
                                      bool sitpisGravavel, const QString& sitcof, bool sitcofGravavel)
{
    if (CfopSemCreditoFatura(cfop, geraCredito))
        return TCreditoFatura::Oculta;
    // Each situation in turn: the first that gives credit shows the group.
    for (const auto& [situacao, gravavel] : {std::pair{sitpis, sitpisGravavel}, std::pair{sitcof, sitcofGravavel}}) {
        // A blank or non-writable situation is passed over without counting as a failure. PIS "70"
        // with COFINS "50" still shows the group, while PIS "50" returns before COFINS is read, so
        // an unreadable COFINS goes unreported then.
        if (Vazio(situacao) || !gravavel)
            continue;
        bool ok = false;
        const int n = situacao.left(2).toInt(&ok);
        if (!ok)
            return TCreditoFatura::Falha;
        if ((n >= 50 && n <= 56) || (n >= 60 && n <= 66))
            return TCreditoFatura::Mostra;
    }
    return TCreditoFatura::Oculta;
}

QString CortaNotasFatura(const QString& notas)
{
    return notas.size() > MaximoNotasFatura ? notas.left(MaximoNotasFatura) : notas;
}

QString NotasCancelamentoFatura(const QString& notas, const QString& quando, const QVector<TDocumentoCancelado>& documentos)
{
    QStringList linhas;
    if (!notas.isEmpty())
        linhas << notas;
    linhas << QStringLiteral("Itens cancelados desta fatura (em ") + quando + QStringLiteral("):");
    linhas << QStringLiteral("Identificação e Data da Compra:");
    for (const TDocumentoCancelado& d : documentos)
        linhas << QString(d.identificacao).remove(QLatin1Char(' ')) + QStringLiteral("  ") + d.data;
    // The cut comes after the join and takes from the end, so long earlier notes push out the new
    // lines: 3,990 characters of notes leave room for the line break and eight characters of the
    // heading.
    return CortaNotasFatura(linhas.join(QStringLiteral("\r\n")));
}
