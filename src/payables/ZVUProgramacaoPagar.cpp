/*
 * Works out the amounts, row checks, user columns and search statement used when payables are
 * planned and authorised. The functions keep no state, and a flag separates the two windows where
 * they differ. A search passes ValidaPesquisaProgramacao before MontaSqlProgramacao builds its
 * text, with the caller's map handed down to CondicoesParcelas for the parameters. On saving,
 * ConfereLinhaProgramada judges a row and ColunasCarimbo names the columns for its user.
 */
#include "ZVUProgramacaoPagar.h"

#include "ZVUFNGER.h"

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }
} // namespace

// Planning 120 of a corrected 100 leaves 0, not -20, so an overpaid plan doesn't create a negative
// balance.
Currency SaldoProgramado(Currency vlrcor, Currency vlrpgt)
{
    const Currency saldo = vlrcor - vlrpgt;
    return saldo < Currency() ? Currency() : saldo;
}

// With 90 planned, no balance and a corrected value of 100 the result is -10, a discount; 105
// planned gives 5, a surcharge.
Currency DiferencaProgramada(Currency vlrpgt, Currency saldoNacional, Currency vlrcor)
{
    return vlrpgt + saldoNacional - vlrcor;
}

// The four rules are tested independently, so one row can report several lines.
QString ConfereLinhaProgramada(const TLinhaProgramada& l)
{
    const QString inicio = N("Parcela [") + l.numpar + N(".") + l.subpar + N("] ") + l.nomcli;
    QString texto;
    const auto linha = [&](const char* regra) { texto += inicio + N(regra) + QLatin1Char('\n'); };
    const bool temProximo = l.datprx.isValid();
    if (l.parcial && !temProximo)
        linha(" sem próximo vencimento.");
    // A null balance and a zero one both mean that nothing stays open.
    if ((l.vlrdifVazio || l.vlrdif == Currency()) && temProximo)
        linha(" por não ter saldo não pode ter próximo vencimento.");
    if (l.vlrdif > Currency() && !l.parcial)
        linha(" por não ser parcial não pode ter saldo.");
    // A discount is negative, so subtracting it adds it back: 90 + 0 - (-10) matches a corrected
    // 100. Rounding both sides to 4 places keeps smaller remainders from failing the row.
    if (ArredondaValor(l.vlrpgt + l.vlrdif - l.vlrdes, 4) != ArredondaValor(l.vlrcor, 4))
        linha(" com valor pago diferente do valor corrigido.");
    return texto;
}

TCarimboUsuario ColunasCarimbo(const QString& flgest, bool autorizacao)
{
    const QString s = flgest.trimmed();
    // Tested before the window flag, so an open row gets the same pair in both windows.
    if (s == QLatin1String("A"))
        return {N("FILUSU"), N("CODUSU")};
    // In scheduling, any code other than 'A' ends here, '2' included.
    if (s == QLatin1String("1") || !autorizacao)
        return {N("FILPRO"), N("CODPRO")};
    return {N("FILAUT"), N("CODAUT")};
}

QString ValidaPesquisaProgramacao(const TCriteriosParcelas& c, bool exigeParceiro)
{
    if (c.condicoesData.isEmpty())
        return N("Escolha pelo menos uma situação!");
    if (c.ordenacao < 0)
        return N("Informe a ordenação!");
    if (exigeParceiro && c.parceiro && (c.filPar.trimmed().isEmpty() || c.codPar.trimmed().isEmpty()))
        return N("Informe o Parceiro!");
    return QString();
}

namespace {

// Columns that the middle level recomputes leave here under an ANT suffix; otherwise its TAB.*
// would bring a second column of the same name. The AUT columns and their join depend on the same
// flag and must stay paired.
void NivelInterno(const TCriteriosParcelas& c, bool autorizacao, QStringList& l, QVariantMap& p)
{
    l << N("SELECT CAST(' ' AS VARCHAR(1)) AS TRAVA, CAST('F' AS VARCHAR(1)) AS PARCIAL, CLI.NOMCLI, CLI.ULTNOM,")
      << N("       COM.CODMOE, COM.OBSFAT, COM.VLTXJU, COM.INCOJU, COM.INTPJU, COM.VLTXMU, COM.INTPMU,")
      << N("       COM.CODSER, COM.SUBSER, COM.NUMNOT, COM.DATCMP, COM.VLRLIQ, MOE.DESMOE,")
      << N("       PAG.FILUSU, PAG.CODUSU, PAG.ATU_EM, PAG.SIGNAT, PAG.SEQUEN, PAG.CODFIL, PAG.NUMPAR, PAG.SUBPAR,")
      << N("       PAG.DATVEN, PAG.VLRPAR, PAG.FLGEST, PAG.VLRDIF, PAG.VLRDES, PAG.FILPRO, PAG.CODPRO, PAG.DOCPGT,")
      << N("       PRG.APEUSU AS NOMPRG,");
    if (autorizacao)
        l << N("       PAG.FILAUT, PAG.CODAUT, AUT.APEUSU AS NOMAUT,");
    l << N("       CalcPag(CAST(COM.CODMOE AS VARCHAR), PAG.VLRPAR, PAG.DATVEN, COALESCE(COM.VLTXJU,0), COM.INCOJU,")
      << N("               COM.INTPJU, COALESCE(COM.VLTXMU,0), COM.INTPMU,")
      << N("               CASE WHEN PAG.FLGEST = 'A' THEN AGORA() ELSE PAG.DATPGT END, 0) AS VLRCOR,")
      << N("       PAG.VLRDIF AS COPYVLRDIF, PAG.DATPRX AS DATPRXANT, PAG.VLRPGT AS VLRPGTANT,")
      << N("       PAG.DATPGT AS DATPGTANT")
      << N("  FROM TV_CMP COM")
      << N(" INNER JOIN ZV_CLI CLI ON COM.FILFOR = CLI.FILCLI AND COM.CODFOR = CLI.CODCLI")
      << N(" INNER JOIN TV_PGT PAG ON COM.CODFIL = PAG.CODFIL AND COM.SEQUEN = PAG.SEQUEN")
      << N(" INNER JOIN TD_MOE MOE ON COM.CODMOE = MOE.CODTAB")
      << N("  LEFT JOIN ZV_USU PRG ON PRG.FILUSU = PAG.FILPRO AND PRG.CODUSU = PAG.CODPRO");
    if (autorizacao)
        l << N("  LEFT JOIN ZV_USU AUT ON AUT.FILUSU = PAG.FILAUT AND AUT.CODUSU = PAG.CODAUT");
    l << N(" WHERE COM.FLGEST <> 'D'");
    CondicoesParcelas(c, l, p);
    l << OrdemParcelas(c.ordenacao);
}

} // namespace

// Three levels are needed because a select list can't refer to its own aliases: VLRCOR is
// calculated inside, becomes VLRPGT of an open row in the middle, and both are copied outside. The
// COPY columns keep the values as loaded.
QStringList MontaSqlProgramacao(const TCriteriosParcelas& c, bool autorizacao, QVariantMap& p)
{
    QStringList l;
    l << N("SELECT TAB.*, VLRCOR AS COPYVLRCOR, VLRPGT AS COPYVLRPGT, DATPRX AS COPYDATPRX,")
      << N("       FLGEST AS COPYFLGEST, DATPGT AS COPYDATPGT")
      << N("  FROM (SELECT TAB.*,")
      << N("               CASE WHEN TAB.FLGEST = 'A' THEN TAB.VLRCOR ELSE TAB.VLRPGTANT END AS VLRPGT,")
      << N("               CASE WHEN TAB.FLGEST = 'A' THEN NULL ELSE TAB.DATPRXANT END AS DATPRX,")
      << N("               CASE WHEN TAB.FLGEST = 'A' THEN AGORA() ELSE TAB.DATPGTANT END AS DATPGT")
      << N("          FROM (");
    NivelInterno(c, autorizacao, l, p);
    l << N("               ) TAB) TAB");
    return l;
}

// Each condition stops at its date column, so a date comparison has to be appended to complete it.
QVector<TSituacaoPagar> SituacoesProgramacao(bool autorizacao)
{
    QVector<TSituacaoPagar> s;
    if (autorizacao)
        s << TSituacaoPagar{N("Autorizadas (Pag)"), N("PAG.FLGEST = '2' AND PAG.DATPGT")};
    s << TSituacaoPagar{N("Programadas (Pag)"), N("PAG.FLGEST = '1' AND PAG.DATPGT")}
      << TSituacaoPagar{N("Em Aberto (Venc)"), N("PAG.FLGEST = 'A' AND PAG.DATVEN")};
    return s;
}

QVector<QPair<QString, QString>> ItensSituacaoProgramacao(bool autorizacao)
{
    QVector<QPair<QString, QString>> i{{N("Programadas"), N("1")}, {N("Em aberto"), N("A")}};
    if (autorizacao)
        i << qMakePair(N("Autorizadas"), N("2"));
    return i;
}
