/*
 * Checks a contract row before it is saved, composes the pre-billing search, tidies equipment data
 * and tells PostgreSQL which user is saving. The contract check appends to a text owned by the
 * caller, so several rows can share one list, and the leading separator is cut off once at the
 * end. Corrections to the row are not made here: they come back as flags for the caller to carry
 * out. Only the user notice touches the database.
 */
#include "ZVURegrasContrato.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"

const QString SeparadorErrosContrato = QStringLiteral("\n\r");

namespace {
bool Vazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
// Blank counts as 0 and the fraction is cut off, so 2.9 gives 2.
qint64 Inteiro(const QVariant& v) { return Vazio(v) ? 0 : qint64(v.toDouble()); }
} // namespace

// No check stops the later ones, so one row can yield several messages, and the flags are set
// whether or not messages were added. The caller has to look at the text to know if the row
// passed.
TResultadoValidacao ValidaContrato(const TContratoValidado& c, QString& erros)
{
    TResultadoValidacao r;
    const QString n = QString::number(c.nrlinha);
    const auto msg = [&erros](const QString& texto) { erros += SeparadorErrosContrato + texto; };
    const auto item = [&](const QString& inicio) { msg(inicio + QStringLiteral(" no item nº ") + n + QLatin1Char('!')); };
    // A blank CONTRA marks a contract not yet numbered, and such a row may not start out with
    // status C.
    if (c.contra.trimmed().isEmpty() && c.flgest == QLatin1String("C"))
        msg(QStringLiteral("Não é possível incluir contratos cancelados. verifique o item nº ") + n + QLatin1Char('!'));
    if (!c.produto)
        item(QStringLiteral("Produto deve ser informado"));
    if (!c.datini.isValid())
        item(QStringLiteral("Início Vigência deve ser informada"));
    if (!c.datfim.isValid())
        item(QStringLiteral("Fim Vigência deve ser informada"));
    if (Vazio(c.vlrmes))
        item(QStringLiteral("Valor Mensal deve ser informada"));
    if (Vazio(c.period))
        item(QStringLiteral("Cobrança deve ser informada"));
    if (c.tipctt.trimmed().isEmpty())
        item(QStringLiteral("Tipo deve ser informado"));
    // Zero is a valid grace value; a negative one gets the same message as a blank one.
    if (Vazio(c.carenc) || c.carenc.toDouble() < 0)
        item(QStringLiteral("Carência deve ser informada"));
    // Only the calendar days are compared and equal days fail, so the end has to be at least one
    // day after the start.
    if (c.datini.isValid() && c.datfim.isValid() && c.datfim.date() <= c.datini.date())
        item(QStringLiteral("Data final deve ser maior que a data inicial"));
    if (!c.priven.isValid())
        item(QStringLiteral("1º Vencimento deve ser informado"));
    if (c.flgest.trimmed().isEmpty())
        item(QStringLiteral("Status deve ser informado"));
    // An empty first due date takes the start (the save still fails through the check
    // above; the next attempt passes it).
    r.preencheVencimento = !c.priven.isValid();
    // Here the time of day counts too, and equal values pass.
    if (c.datini.isValid() && c.priven.isValid() && c.datini > c.priven)
        item(QStringLiteral("1º Vencimento deve ser superior ou igual a Início Vigência"));
    // A blank monthly value gets this message as well as the earlier one; zero passes.
    if (Vazio(c.vlrmes) || c.vlrmes.toDouble() < 0)
        item(QStringLiteral("Valor Mensal inválido"));
    // Blanks count as 0 on both sides, so a row with neither number passes, while 10 launched
    // against 12 instalments fails.
    if (Inteiro(c.qtdlan) < Inteiro(c.partot))
        msg(QStringLiteral("A quantidade lançada do item deve ser maior ou igual a quantidade de parcelas ") + n + QLatin1Char('!'));
    if (c.flgest.trimmed().isEmpty())
        item(QStringLiteral("Indique o status"));
    const qint64 comissao = Inteiro(c.comiss);
    if (comissao > 0 && (c.filreg.trimmed().isEmpty() || c.seqreg.trimmed().isEmpty()))
        msg(QStringLiteral("Para contratos com comissão é obrigatório o preenchimento do registro. "));
    // The three cases exclude each other: negative is an error, zero asks the caller to store 0,
    // and positive asks for the notice, even if the register was found missing just above.
    if (comissao < 0)
        item(QStringLiteral("Comissão não pode ter valor negativo"));
    else if (comissao == 0)
        r.zeraComissao = true;
    else
        r.avisoComissao = true;
    // The first number is the item's, the second the row's NRLINHA value.
    for (int numite : c.itensSemEquipamento)
        msg(QStringLiteral("Não foi informado o equipamento para o item nº ") + QString::number(numite)
            + QStringLiteral(" do contrato nº ") + n + QLatin1Char('!'));
    return r;
}

// On an empty text mid returns an empty text, so a row set without errors needs no special case.
QString TextoErrosContrato(const QString& erros) { return erros.mid(SeparadorErrosContrato.size()); }

QStringList MontaSqlPreFaturamento(const TFiltroPreFaturamento& f)
{
    // This bounded number is the only filter value written into the statement's text; the codes
    // stay parameters.
    const QString a = QString::number(qBound(0, f.antecipacao, 12));
    // The last condition compares whole months: month of DATFAT plus PERIOD*(1-advance) must not
    // be later than the current month. With no advance and PERIOD 3, a contract billed in January
    // comes up from April on. A null DATFAT counts as January 1900 and so passes this limit.
    QStringList s{
        QStringLiteral("SELECT CTT.CODFIL, CTT.SEQUEN,'T' AS FLAG, CTT.CONTRA,                   "),
        QStringLiteral("       COALESCE(CLI.NOMCLI,'')||' '||COALESCE(CLI.ULTNOM,'') AS NOME,"),
        QStringLiteral("       CTT.FILMAT, CTT.CODMAT,                                             "),
        QStringLiteral("       ADD_MONTHS(CTT.DATFAT,%1) AS DATFAT,                                ").arg(a),
        QStringLiteral("       CTT.PERIOD, CTT.VLRMES, CTT.TIPCTT,                                 "),
        QStringLiteral("       CTT.OBSERV, CTT.DATINI, CTT.CARENC,                                 "),
        QStringLiteral("       ADD_DAY(CTT.DATINI,CAST(CTT.CARENC AS INTEGER)),                    "),
        QStringLiteral("       CTT.FILCLI, CTT.CODCLI, CTT.FLGEST                                  "),
        QStringLiteral("  FROM ZV_CTT CTT INNER JOIN ZV_CLI CLI ON CTT.FILCLI = CLI.FILCLI         "),
        QStringLiteral("                                       AND CTT.CODCLI = CLI.CODCLI         "),
        QStringLiteral("   WHERE 1=1                                                               "),
        QStringLiteral("   AND CTT.FLGEST = 'R'                                                  "),
        QStringLiteral("   AND (COALESCE(CTT.PARTOT, 0) = 0 OR COALESCE(CTT.PARFAT,0) < CTT.PARTOT)"),
        QStringLiteral("   AND CTT.DATFIM >= Trunc(Agora())                                        "),
        QStringLiteral("   AND ADD_DAY(CTT.DATINI,CAST(CTT.CARENC AS INTEGER)) <= AGORA()          "),
        QStringLiteral("   AND add_months(to_date(TO_CHAR(COALESCE(CTT.DATFAT,TO_DATE('01/01/1900','DD/MM/YYYY')),'YYYYMM'),'YYYYMM'),"
                       "CTT.period*(1-%1)) <= to_date(TO_CHAR(agora(),'YYYYMM'),'YYYYMM')")
            .arg(a)};
    // With an advance there is also a lower limit, which keeps out contracts further behind. For
    // advance 1 and PERIOD 1 in May, one billed in May is listed (May is not after May, June is),
    // one billed in April is not (May is not after May).
    if (f.antecipacao > 0)
        s << QStringLiteral("   AND add_months(to_date(TO_CHAR(COALESCE(CTT.DATFAT,TO_DATE('01/01/1900','DD/MM/YYYY')),'YYYYMM'),'YYYYMM'),"
                            "CTT.period*(2-%1)) > to_date(TO_CHAR(agora(),'YYYYMM'),'YYYYMM')    ")
                 .arg(a);
    // The caller must bind :CODFIL, and below :FILCLI and :CODCLI, exactly when the matching flag
    // is on, as the placeholders exist only then.
    if (f.porFilial)
        s << QStringLiteral("   AND CTT.CODFIL = :CODFIL");
    if (f.porCliente) {
        s << QStringLiteral("   AND CTT.FILCLI = :FILCLI");
        s << QStringLiteral("   AND CTT.CODCLI = :CODCLI");
    }
    s << QStringLiteral(" ORDER BY                                           ");
    static const char* const ordens[] = {"NOME", "CTT.SEQUEN", "CTT.DATINI", "CTT.DATFAT", "CTT.VLRMES DESC"};
    // A sort column cannot be a bound parameter, so it is picked from the fixed list; an order of
    // 0 falls to the first entry and 9 to the last.
    s << QStringLiteral("       ") + QString::fromLatin1(ordens[qBound(1, f.ordem, 5) - 1]);
    return s;
}

QString NormalizaObservacaoEquipamento(const QString& texto)
{
    // Line ends of any kind go (CR LF, or LF alone as the editors here write them).
    QString t = ConverteRtfTexto(texto);
    // Nothing takes the place of a line end, so "ab", CR LF, "cd" becomes "abcd". The conversion
    // comes first so that line ends in its result go too.
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t;
}

bool MarcaEquipamentoConsistente(const QString& filmar, const QString& codmar, const QString& itemar)
{
    // Fields holding only blanks count as empty; one or two filled fields make the brand
    // inconsistent.
    const int cheios = int(!filmar.trimmed().isEmpty()) + int(!codmar.trimmed().isEmpty()) + int(!itemar.trimmed().isEmpty());
    return cheios == 0 || cheios == 3;
}

void InformaUsuarioAoBanco(TZConnection* conexao)
{
    if (!conexao || conexao->ProviderName.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0)
        return;
    TZQuery q(conexao);
    TSqlAdd sql(&q);
    // The third argument of set_config, true, limits the setting to the current transaction;
    // without an open one it would be gone before the updates run. The value is the branch
    // followed directly by the user code.
    sql.AdicionaLinhaValor(QStringLiteral("SELECT set_config('zv.usuario', :USUARIO, true)"), QStringLiteral("USUARIO"),
                           FilialUsuario + CodigoUsuario);
    q.Open();
    q.Close();
}
