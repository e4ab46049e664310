/*
 * Holds the rules of current-account entries for two windows, one that suspends entries and one
 * that changes them. A single status table feeds the display texts, the SQL expression and the
 * filter lists. The criteria checks and the status-change check return the first refusal as text,
 * with an empty string meaning accepted, while the editability functions answer yes or no for a
 * field or row.
 */
#include "ZVUContaCorrente.h"

const QString CodigoAbertoSuspenso = QStringLiteral("AS");
// Same text as one of the captions in OrdensSuspensaoCC, so the two must change together.
const QString OrdemPadraoSuspensaoCC = QStringLiteral("Data, Valor, Complemento, Cliente");

const QVector<TSituacaoLancamentoCC>& SituacoesLancamentoCC()
{
    // Built on the first call and kept for the whole run, which is why Situacao can hand out
    // pointers to its entries. Just the status F reads differently in the two windows.
    static const QVector<TSituacaoLancamentoCC> t{
        {"A", "Aberto", "Aberto"},
        {"F", "Fatura", "Faturado"},
        {"P", "Pago", "Pago"},
        {"S", "Suspenso", "Suspenso"},
    };
    return t;
}

// Blanks around the code are ignored but case counts. An unknown code gives nullptr, which the two
// text functions turn into an empty string.
static const TSituacaoLancamentoCC* Situacao(const QString& codigo)
{
    const QString c = codigo.trimmed();
    for (const TSituacaoLancamentoCC& s : SituacoesLancamentoCC())
        if (c == QLatin1String(s.codigo))
            return &s;
    return nullptr;
}

QString TextoSituacaoSuspensao(const QString& codigo)
{
    const TSituacaoLancamentoCC* s = Situacao(codigo);
    return s ? QString::fromUtf8(s->textoSuspensao) : QString();
}

QString TextoSituacaoAlteracao(const QString& codigo)
{
    const TSituacaoLancamentoCC* s = Situacao(codigo);
    return s ? QString::fromUtf8(s->textoAlteracao) : QString();
}

// For a column X this begins CASE X WHEN 'A' THEN 'Aberto'. There is no ELSE, so a code outside
// the table comes out as NULL. The column goes in as written and must be a valid SQL expression; a
// status text containing an apostrophe would need escaping.
QString ExpressaoSituacaoAlteracao(const QString& coluna)
{
    QString r = QStringLiteral("CASE ") + coluna;
    for (const TSituacaoLancamentoCC& s : SituacoesLancamentoCC())
        r += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(s.codigo), QString::fromUtf8(s.textoAlteracao));
    return r + QStringLiteral(" END");
}

// The filter lists the statuses in the order of their use: open, suspended, paid, invoice.
static const char* const OrdemFiltroSuspensao[] = {"A", "S", "P", "F"};

// Runs parallel to CodigosFiltroSituacaoSuspensao: the same position must mean the same status in
// both. The combined "Aberto/Suspenso" therefore comes last here, as CodigoAbertoSuspenso does
// there.
QStringList ItensFiltroSituacaoSuspensao()
{
    QStringList r;
    for (const char* c : OrdemFiltroSuspensao)
        r << TextoSituacaoSuspensao(QLatin1String(c));
    return r << TextoSituacaoSuspensao(QStringLiteral("A")) + QLatin1Char('/') + TextoSituacaoSuspensao(QStringLiteral("S"));
}

QStringList CodigosFiltroSituacaoSuspensao()
{
    QStringList r;
    for (const char* c : OrdemFiltroSuspensao)
        r << QLatin1String(c);
    return r << CodigoAbertoSuspenso;
}

// ---------------------------------------------------------------- suspension window

static QChar Letra(const QString& s)
{
    // Blank text gives a null QChar, which equals none of the status letters, so callers need no
    // separate test for empty.
    const QString t = s.trimmed();
    return t.isEmpty() ? QChar() : t.at(0);
}

// The order of the tests decides which message appears. An unbilled P may go to S and nowhere
// else, not even stay P. F cannot be reached from another status. The last test means that an
// unbilled entry becomes P only from S: A to P is refused, S to P passes.
QString RecusaMudancaSituacao(const QString& anterior, const QString& nova, bool faturado)
{
    const QChar de = Letra(anterior), para = Letra(nova);
    if (de == QLatin1Char('P') && !faturado && para != QLatin1Char('S'))
        return QStringLiteral("Você só pode alterar para Suspenso.");
    if (de != QLatin1Char('F') && para == QLatin1Char('F'))
        return QStringLiteral("Você não pode alterar este lançamento para Fatura.");
    // A billed entry can still leave P for A, since the first and last tests apply to unbilled
    // entries alone.
    if (para == QLatin1Char('S') && faturado)
        return QStringLiteral("Você não pode Suspender lançamentos já faturados.");
    if ((para == QLatin1Char('F') || para == QLatin1Char('P')) && de != QLatin1Char('S') && !faturado)
        return QStringLiteral("Você só pode alterar para Suspenso ou Aberto.");
    return QString();
}

bool SituacaoEditavel(const QString& situacao, bool faturado, Currency valor)
{
    // Statuses other than F and P, a blank one included, are editable at once, whatever the value
    // or billing. Beyond that test P must be unbilled with a value above zero, and F is never
    // editable.
    const QChar s = Letra(situacao);
    if (s != QLatin1Char('F') && s != QLatin1Char('P'))
        return true;
    return (s == QLatin1Char('P') || s == QLatin1Char('S')) && !faturado && valor > Currency();
}

bool LimiteEditavel(const QString& situacao) { return Letra(situacao) == QLatin1Char('S'); }

QString VerificaCriteriosSuspensao(const TCriteriosSuspensaoCC& c)
{
    // The order of the dates is judged only when both are usable; a missing date gets its own
    // message further down, after the branch, status, account and customer tests. Each test runs
    // only if its criterion is switched on.
    if (c.desde && c.ate && c.dataDesde.isValid() && c.dataAte.isValid() && c.dataAte < c.dataDesde)
        return QStringLiteral("Data inicial não pode ser maior que a final.");
    if (c.filial && c.codfil.trimmed().isEmpty())
        return QStringLiteral("Selecione uma filial.");
    if (c.situacao && c.codSituacao.trimmed().isEmpty())
        return QStringLiteral("Selecione uma situação.");
    if (c.tipo && c.codTipo.trimmed().isEmpty())
        return QStringLiteral("Selecione uma conta corrente.");
    if (c.cliente && (c.filcli.trimmed().isEmpty() || c.codcli.trimmed().isEmpty()))
        return QStringLiteral("Preencha corretamente os dados do cliente.");
    if (c.desde && !c.dataDesde.isValid())
        return QStringLiteral("Defina uma data inicial.");
    if (c.ate && !c.dataAte.isValid())
        return QStringLiteral("Defina uma data final.");
    // A negative index means nothing is selected; 0 is a valid choice.
    if (c.faturamento && c.tipoFaturamento < 0)
        return QStringLiteral("Selecione o tipo de Faturamento.");
    return QString();
}

const QVector<TOrdemSuspensaoCC>& OrdensSuspensaoCC()
{
    // Each caption is paired with the column list it sorts by. The lists use the aliases CLI and
    // CCC, so the query they are added to must define both.
    static const QVector<TOrdemSuspensaoCC> t{
        {"Cliente, Data, Valor, Complemento", "CLI.NOMCLI, CCC.DATOPE, CCC.VLRLAN, CCC.COMPLE"},
        {"Cliente, Valor, Data, Complemento", "CLI.NOMCLI, CCC.VLRLAN, CCC.DATOPE, CCC.COMPLE"},
        {"Complemento", "CCC.COMPLE"},
        {"Data de Operação", "CCC.DATOPE"},
        {"Data, Complemento, Cliente, Valor", "CCC.DATOPE, CCC.COMPLE, CLI.NOMCLI, CCC.VLRLAN"},
        {"Data, Valor, Complemento, Cliente", "CCC.DATOPE, CCC.VLRLAN, CCC.COMPLE, CLI.NOMCLI"},
        {"Documento", "CCC.NUMDOC"},
        {"Nome do Cliente", "CLI.NOMCLI"},
        {"Sobrenome do Cliente", "CLI.ULTNOM"},
        {"Valor", "CCC.VLRLAN"},
        {"Valor, Data, Complemento, Cliente", "CCC.VLRLAN, CCC.DATOPE, CCC.COMPLE, CLI.NOMCLI"},
    };
    return t;
}

// ---------------------------------------------------------------- change window

QString VerificaCriteriosAlteracao(const TCriteriosAlteracaoCC& c)
{
    const auto erro = [](const char* t) { return QString::fromUtf8(t); };
    // Unlike the suspension window, the period may stay open: the start date is required, but an
    // invalid end date is accepted as no limit.
    if (c.periodo) {
        if (!c.inicio.isValid())
            return erro("Selecione a data inicial do campo período!");
        if (c.fim.isValid() && c.inicio > c.fim)
            return erro("Data inicial do campo período não pode ser maior que a final!");
    }
    if (c.usuario && c.apelido.trimmed().isEmpty())
        return erro("Selecione um usuário.");
    if (c.tipo && c.codTipo.trimmed().isEmpty())
        return erro("Selecione um tipo de conta.");
    if (c.faturamento && c.tipoFaturamento < 0)
        return erro("Selecione um tipo de faturamento.");
    if (c.situacao && c.codSituacao.trimmed().isEmpty())
        return erro("Selecione um status.");
    if (c.placas && c.textoPlacas.trimmed().isEmpty())
        return erro("Digite uma placa.");
    if (c.cliente && (c.filcli.trimmed().isEmpty() || c.codcli.trimmed().isEmpty()))
        return erro("Digite os dados do cliente.");
    // Presence is tracked by separate flags because 0 is a legitimate amount. Equal limits pass
    // and select a single value.
    if (c.valor) {
        if (!c.temValorInicial || !c.temValorFinal)
            return erro("Preencha corretamente os valores!");
        if (c.valorInicial > c.valorFinal)
            return erro("O Valor inicial não pode ser maior que o final!");
    }
    return QString();
}

bool PlacasAlteraveis(const QString& situacaoPrimeiraLinha)
{
    const QString s = situacaoPrimeiraLinha.trimmed();
    // The length test comes first: it keeps at(0) off an empty string and rejects longer texts
    // such as "AF".
    return s.size() == 1 && QStringLiteral("AFPS").contains(s.at(0));
}

bool CampoAlteravelCC(const QString& campo, const TLinhaAlteracaoCC& linha, const TDireitosAlteracaoCC& direitos)
{
    // Field names are compared in upper case, so the caller's spelling does not matter. A name not
    // handled below ends at the final false and stays locked.
    const QString c = campo.toUpper();
    if (c == QLatin1String("VIRTUAL") || c == QLatin1String("CHKFAT"))
        return true;
    // Placed before the billed test on purpose of order: plates depend on the user's right alone
    // and stay changeable on billed rows, while the fields after that test are locked there.
    if (c == QLatin1String("PLACAS"))
        return direitos.placas;
    if (linha.faturado)
        return false;
    if (c == QLatin1String("VLRLAN"))
        return linha.valorAlteravel;
    if (c == QLatin1String("TIPCCC"))
        return direitos.tipo;
    // The three customer fields share one rule, so they open and close together; a paid entry
    // keeps its customer even if the user has the right.
    if (c == QLatin1String("FILCLI") || c == QLatin1String("CODCLI") || c == QLatin1String("NOMCLI"))
        return direitos.cliente && Letra(linha.situacao) != QLatin1Char('P');
    return false;
}
