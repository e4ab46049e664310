/*
 * Decides whether a batch of stock entries can be saved, and does the arithmetic and wording
 * around that decision. Nothing is kept between calls: the functions work from their arguments,
 * and balances come in through a callback. The row check looks at one row alone. The stock check
 * groups the batch by a text key, adds up what each key takes and compares the sum with the
 * balance read for it, first by grade item and then by lot. The lines it gathers go into the
 * confirmation question.
 */
#include "ZVULCEST.h"

#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUValidacaoEstoque.h"

#include <cmath>
#include <memory>

// The first failure returns at once, so a test can count on those before it, and moving one
// changes which message the user sees. The default result at the end has an empty message, which
// Falhou() reads as a pass.
TFalhaLinha VerificaLinhaLancamento(const TLinhaLancamento& l, bool permissao170, bool permissao181)
{
    const auto vazio = [](const QString& t) { return t.trimmed().isEmpty(); };
    if (vazio(l.CODFIL))
        return {QStringLiteral("Informar filial"), QStringLiteral("CODFIL")};
    // CODCOR and CODTAM are tested by their flags because 0 is a value they can hold: CODCOR 0
    // with temCODCOR set passes.
    if (vazio(l.REFERENCIA) || vazio(l.FILMAT) || vazio(l.CODMAT) || !l.temCODCOR || !l.temCODTAM)
        return {QStringLiteral("Informar produto"), QStringLiteral("REFERENCIA")};
    if (vazio(l.TIPLAN))
        return {QStringLiteral("Informar motivo"), QStringLiteral("TIPLAN")};
    if (!l.temQTDDIG || l.QTDDIG <= 0)
        return {QStringLiteral("Informar quantidade"), QStringLiteral("QTDDIG")};
    // A blank LANEDI counts as not editable. Without a price such a row points to REFERENCIA,
    // while a row with T goes on to the next test and points to VLRUNT.
    if (l.LANEDI.trimmed() != QLatin1String("T") && (!l.temVLRUNT || l.VLRUNT <= 0))
        return {QStringLiteral("Para lançamentos com motivo não editável é necessário que o produto tenha valor unitário "
                               "maior que zero"),
                QStringLiteral("REFERENCIA")};
    if (!l.temVLRUNT || l.VLRUNT <= 0)
        return {QStringLiteral("Informar valor unitário"), QStringLiteral("VLRUNT")};
    if (!l.temVLRDIG || l.VLRDIG <= 0)
        return {QStringLiteral("Informar valor total do lançamento"), QStringLiteral("VLRDIG")};
    if (vazio(l.DOCUME))
        return {QStringLiteral("Informar documento"), QStringLiteral("DOCUME")};
    if (vazio(l.CODMUL))
        return {QStringLiteral("Informar estoque"), QStringLiteral("CODMUL")};
    const QString sinal = l.SINAL.trimmed();
    if ((sinal == QLatin1String("+") || sinal == QLatin1String("-")) && !permissao170)
        return {QStringLiteral("Usuário sem permissão 170 - Lançamento avulso no estoque."), QString()};
    if (sinal == QLatin1String("*") && !permissao181)
        return {QStringLiteral("Usuário sem permissão 181 - Transferir produtos entre sub-estoques."), QString()};
    // CODMUL was already required above, so a blank CODMULPARA is what can still fail here.
    if (sinal == QLatin1String("*") && (vazio(l.CODMULPARA) || vazio(l.CODMUL)))
        return {QStringLiteral("Informar os estoques para transferência"), QStringLiteral("CODMULPARA")};
    // '+' and '-' without permission 170 have already returned, so this catches a blank or unknown
    // sign.
    if (sinal != QLatin1String("*") && !permissao170)
        return {QStringLiteral("Usuário sem permissão para fazer lançamentos"), QString()};
    if (vazio(l.NUMLOT) && l.USALOT == QLatin1String("T"))
        return {QStringLiteral("Para produto que usa lote, o preenchimento do número do lote é obrigatório."),
                QStringLiteral("NUMLOT")};
    return {};
}

QString NomeTipoPreco(const QString& lanvlr)
{
    const QString letra = lanvlr.trimmed().left(1).toUpper();
    // An empty text goes to 0 and so to the default, since at(0) needs at least one character.
    switch (letra.isEmpty() ? 0 : letra.at(0).unicode()) {
    case 'C': return QStringLiteral("Preço de Compra");
    case 'G': return QStringLiteral("Custo Médio Gerencial");
    case 'M': return QStringLiteral("Custo Médio Fiscal");
    case 'R': return QStringLiteral("Custo de Reposição");
    case 'V': return QStringLiteral("Preço de Venda");
    default: return QString();
    }
}

// With a multiple of 0.5 (500 thousandths), 1.5 gives 1500 % 500 = 0 and passes, while 1.7 gives
// 1700 % 500 = 200 and fails.
bool QuantidadeMultipla(Currency quantidade, Currency multiplo)
{
    // Thousandths of the exact 4-decimal amounts, truncated, in 64 bits.
    const qint64 m = multiplo.Bruto() / 10;
    // Also keeps the division below from a zero divisor: a multiple of 0.0009 truncates to 0 and
    // counts as none.
    if (m <= 0)
        return true;
    const qint64 q = quantidade.Bruto() / 10;
    return q % m <= 0;
}

QString TextoMultiplo(double multiplo) { return FormatFloat(QStringLiteral("0.####"), multiplo); }

// Scales, rounds to a whole number and scales back: 0.125 at 2 decimals becomes 12.5, then 12,
// then 0.12.
double ArredondaParaPar(double valor, int decimais)
{
    const double escala = std::pow(10.0, decimais);
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return std::nearbyint(valor * escala) / escala;
}

// Ten units at 1.23456 make 12.346 when the value was typed (1.2346 each) and 12.3456 when it was
// not. The product itself is not rounded.
double TotalLancamento(double quantidade, double valorUnitario, bool valorDigitado)
{
    return quantidade * (valorDigitado ? ArredondaParaPar(valorUnitario, 4) : valorUnitario);
}

// An invalid date comes back as it is. Milliseconds are dropped on both paths, and a time of
// 00:00:00.500 still counts as midnight.
QDateTime CarimboMovimento(const QDateTime& dataLancamento, const QTime& horaEstacao)
{
    if (!dataLancamento.isValid())
        return dataLancamento;
    const QTime t = dataLancamento.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return QDateTime(dataLancamento.date(), QTime(horaEstacao.hour(), horaEstacao.minute(), horaEstacao.second()));
    return QDateTime(dataLancamento.date(), QTime(t.hour(), t.minute(), t.second()));
}

// With mindat 5 and maxdat 0, on 10 March the days 5 to 10 March pass; with both at 0 just today
// does.
bool DataNoLimiteUsuario(const QDate& dia, const QDate& hojeServidor, int mindat, int maxdat)
{
    return dia >= hojeServidor.addDays(-mindat) && dia <= hojeServidor.addDays(maxdat);
}

// The codes are padded to set widths so that neighbours cannot run together: unpadded, 1 and 23
// would read the same as 12 and 3. CODFIL goes in as it stands, and a non-numeric FILMAT or CODMAT
// becomes 0.
QString ChaveValidacaoEstoque(const TLinhaLancamento& l, int modo)
{
    const auto branco5 = [](const QString& t) { return PreencheEsquerda(t.trimmed(), QLatin1Char(' '), 5); };
    QString chave = l.CODFIL + PreencheZeros(l.FILMAT.trimmed().toLongLong(), 3)
        + PreencheZeros(l.CODMAT.trimmed().toLongLong(), 5) + branco5(QString::number(l.CODCOR))
        + branco5(QString::number(l.CODTAM)) + branco5(l.CODMUL);
    // Keeps two lots of one grade item apart, so that each is held against its own balance.
    if (modo == 2)
        chave += PreencheZeros(l.FILLOT.trimmed().toLongLong(), 3) + PreencheEsquerda(l.SEQLOT, QLatin1Char(' '), 10);
    return chave;
}

QString FormataQuantidadeEstoque(double valor) { return FormatFloat(QStringLiteral(",0.####"), valor); }

namespace {
// Entries with '+' are left out, so they do not offset what the same batch takes out.
bool ParticipaValidacao(const TLinhaLancamento& l, int modo)
{
    const QString sinal = l.SINAL.trimmed();
    if ((sinal != QLatin1String("-") && sinal != QLatin1String("*")) || l.VALEST != QLatin1String("T"))
        return false;
    // FILLOT and SEQLOT form the key and NUMLOT goes into the message, so a row lacking one of
    // them is left to the grade pass.
    if (modo == 2)
        return !l.NUMLOT.trimmed().isEmpty() && !l.FILLOT.trimmed().isEmpty() && !l.SEQLOT.trimmed().isEmpty();
    return true;
}

// The entries of one pass, in the order their keys first appear. Quantidade1 holds the
// available balance, Quantidade2 the quantity the batch takes.
std::unique_ptr<TValidacaoEstoqueList> MontaValidacaoEstoque(const QVector<TLinhaLancamento>& linhas, int modo,
                                                             const TLeituraSaldo& saldo)
{
    auto lista = std::make_unique<TValidacaoEstoqueList>();
    for (const TLinhaLancamento& l : linhas) {
        if (!ParticipaValidacao(l, modo))
            continue;
        const QString chave = ChaveValidacaoEstoque(l, modo);
        TValidacaoEstoque* e = lista->Localiza(chave);
        if (!e) {
            e = new TValidacaoEstoque(chave);
            // The describing fields come from the first row with the key; later rows add nothing
            // but their quantity.
            e->FILMAT = l.FILMAT;
            e->CODMAT = l.CODMAT;
            e->CODCOR = l.CODCOR;
            e->CODTAM = l.CODTAM;
            e->REFPRO = l.REFERENCIA;
            e->Descricao = l.DESMAT + QLatin1Char(' ') + l.ESPMAT;
            e->CODFIL = l.CODFIL;
            e->DESMUL = l.CODMUL.trimmed() != QLatin1String("0") ? l.MULORI : QString();
            if (modo == 2) {
                e->FILLOT = l.FILLOT;
                e->SEQLOT = l.SEQLOT;
                e->NUMLOT = l.NUMLOT;
            }
            lista->Adiciona(e, chave);
            e->Quantidade1 = saldo(l, modo);
        }
        // Rows of 3 and 4 against a balance of 5 would each pass alone; together they reach 7 and
        // are refused.
        e->Quantidade2 += l.QTDDIG;
    }
    return lista;
}

void ComparaSaldos(const TValidacaoEstoqueList& lista, int modo, TValidacaoEstoqueRetorno& r)
{
    for (int i = 0; i < lista.Count(); ++i) {
        const TValidacaoEstoque* e = lista.Item(i);
        // Summing doubles leaves tiny residues (0.1 + 0.2 is slightly above 0.3), so both sides
        // are rounded before comparing. Taking exactly the balance passes.
        const double a = ArredondaValor(e->Quantidade1, 4);
        const double b = ArredondaValor(e->Quantidade2, 4);
        if (a - b >= 0)
            continue;
        r.Valido = false;
        const QString sufixo = e->DESMUL.trimmed().isEmpty() ? QString() : QStringLiteral(" no Estoque: ") + e->DESMUL;
        r.Mensagem += (modo == 1 ? QStringLiteral("- Estoque insuficiente para o produto: ")
                                 : QStringLiteral("- Estoque insuficiente para o lote ") + e->NUMLOT
                                       + QStringLiteral(" do produto: "))
            + e->REFPRO.trimmed() + QStringLiteral(" - ") + e->Descricao + QStringLiteral(" (Disponível: ")
            + FormataQuantidadeEstoque(e->Quantidade1) + QStringLiteral(" / ") + QStringLiteral("Informado: ")
            + FormataQuantidadeEstoque(e->Quantidade2) + QStringLiteral(")") + sufixo + QStringLiteral("\r\n");
    }
}
} // namespace

// Both passes write to one result, grade lines first. A row with a lot takes part in both and can
// therefore bring two lines.
TValidacaoEstoqueRetorno ValidaEstoqueLancamentos(const QVector<TLinhaLancamento>& linhas, const TLeituraSaldo& saldo)
{
    TValidacaoEstoqueRetorno r;
    for (int modo = 1; modo <= 2; ++modo) {
        auto lista = MontaValidacaoEstoque(linhas, modo, saldo);
        ComparaSaldos(*lista, modo, r);
    }
    return r;
}

QString PerguntaEstoqueInsuficiente(const QString& linhas)
{
    return QStringLiteral("Os erros abaixo podem ser gravados mediante permissão \r\n"
                          "412 - \"Autoriza lançamento avulso sem estoque\".\r\n"
                          "Deseja gravar lançamentos com estas inconsistências?\r\n")
        + linhas;
}

// "abc", "2.5" and a blank text give "Número inválido", while 0 and 11 give the range message.
// Success clears erro so that an earlier message does not linger.
int LeDivisoesParticao(const QString& texto, QString& erro)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) {
        erro = QStringLiteral("Número inválido");
        return 0;
    }
    if (n > 10 || n <= 0) {
        erro = QStringLiteral("A quantidade de divisões deve estar entre 1 e 10");
        return 0;
    }
    erro.clear();
    return n;
}
