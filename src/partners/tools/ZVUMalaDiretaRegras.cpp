/*
 * Turns the mailing criteria into SQL text plus named parameters for three queries: the partner
 * selection, the overdue debts and the returned cheques. Juncoes writes the joins and Condicoes
 * the WHERE part; all three queries go through both, so a criterion changed there reaches each of
 * them. The two must stay in step, since a condition may name only an alias joined under the same
 * criteria. The debt and cheque queries use the selection as a subquery of partner keys. The
 * checks for typed numbers and the built-in label layout are here too.
 */
#include "ZVUMalaDiretaRegras.h"

#include "ZVRModelo.h"

namespace {
using Par = QPair<QString, QVariant>;

// The order matches the DD/MM/YYYY masks of the TO_DATE calls. An invalid QDate gives an empty
// string, so the optional period limits are tested with isValid first.
QString Data(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Accepts whole numbers from minimo to maximo, both included. Outer spaces are ignored and blank
// text is refused.
bool Numero(const QString& texto, int minimo, int maximo)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return false;
    // toInt would also take a sign, so this test turns away "+5" and "-3" before the conversion.
    for (const QChar c : t)
        if (!c.isDigit())
            return false;
    // ok turns false when the digits overflow an int; n is then 0, which would pass a range
    // starting at 0, as the one for ages does.
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n >= minimo && n <= maximo;
}

// Joins 1 to 11 of the selection. completa: with the credit record, the occupation and the
// categories (the selection); without them for the partner subquery.
void Juncoes(QStringList& l, const TCriteriosMalaDireta& c, bool completa)
{
    // The inner join to ZV_USU is itself the filter: with usuario set, partners with no matching
    // row drop out. A join that matches several rows repeats the partner, and the DISTINCT in both
    // callers merges the rows that come out equal.
    l << QStringLiteral("  FROM ZV_CLI CLI")
      << QStringLiteral("  LEFT OUTER JOIN ZV_REL REL ON CLI.FILCLI = REL.FILPAR AND CLI.CODCLI = REL.CODPAR")
      << (c.usuario ? QStringLiteral("  INNER JOIN ZV_USU USU ON CLI.CODCLI = USU.CODCLI AND CLI.FILCLI = USU.FILCLI")
                    : QStringLiteral("  LEFT OUTER JOIN ZV_USU USU ON CLI.CODCLI = USU.CODCLI AND CLI.FILCLI = USU.FILCLI"))
      << QStringLiteral("  LEFT OUTER JOIN ZV_CON CON ON CLI.FILCLI = CON.FILCLI AND CLI.CODCLI = CON.CODCLI AND CLI.CONBOL = CON.NUMCON");
    // Condicoes reads none of these aliases; they only feed columns of the full selection, so the
    // key subquery does without them.
    if (completa)
        l << QStringLiteral("  LEFT OUTER JOIN ZV_SPC SPC ON CLI.FILCLI = SPC.FILCLI AND CLI.CODCLI = SPC.CODCLI")
          << QStringLiteral("  LEFT OUTER JOIN TD_OCU OCU ON SPC.CODOCU = OCU.CODTAB")
          << QStringLiteral("  LEFT JOIN TD_CT1 CT1 ON CLI.CATEG1 = CT1.CODTAB")
          << QStringLiteral("  LEFT JOIN TD_CT2 CT2 ON CLI.CATEG2 = CT2.CODTAB")
          << QStringLiteral("  LEFT JOIN TD_CT3 CT3 ON CLI.CATEG3 = CT3.CODTAB");
    // Both criteria read VEN, so it is joined once for either, and before CCC, whose join
    // condition refers to it.
    if (c.dataFatura || c.tipoCC)
        l << QStringLiteral("  LEFT OUTER JOIN ZV_VEN VEN ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI");
    if (c.tipoCC)
        l << QStringLiteral("  INNER JOIN ZV_CCC CCC ON CCC.FILFAT = VEN.CODFIL AND CCC.SEQFAT = VEN.SEQUEN");
    // The ON clause stays open: the switch below continues it with AND, so no other join may come
    // between them.
    l << QStringLiteral("  LEFT OUTER JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI");
    if (c.dataFatura) {
        // Limits the address to the one the ZV_VEN row names by branch and number. The test sits
        // in the join and not in WHERE, so a row with no matching address is kept, with empty
        // address columns.
        switch (c.enderecoFatura) {
        case TEnderecoFatura::Cobranca:
            l << QStringLiteral("   AND ENDE.CODFIL = VEN.FILCOB AND ENDE.NUMEND = VEN.ENDCOB");
            break;
        case TEnderecoFatura::Entrega:
            l << QStringLiteral("   AND ENDE.CODFIL = VEN.FILENT AND ENDE.NUMEND = VEN.ENDENT");
            break;
        case TEnderecoFatura::Fatura:
            l << QStringLiteral("   AND ENDE.CODFIL = VEN.FILFAT AND ENDE.NUMEND = VEN.ENDFAT");
            break;
        }
    }
    l << QStringLiteral("  LEFT OUTER JOIN ZV_MUN MUN ON ENDE.CODCID = MUN.CODIGO")
      << QStringLiteral("  LEFT OUTER JOIN TP_CLI PCL ON PCL.FILCLI = CLI.FILCLI AND PCL.CODCLI = CLI.CODCLI");
}

// Compares day and month alone by moving the birthday to the year 2000, a leap year, so 29/02
// converts too. Condicoes binds NASINI and NASFIM once, even when this text appears twice.
QString Aniversario(const QString& coluna)
{
    return QStringLiteral("(%1 IS NOT NULL AND to_date(TO_CHAR(%1,'DD/MM')||'/2000','DD/MM/YYYY')"
                          " BETWEEN to_date(:NASINI,'DD/MM/YYYY') AND to_date(:NASFIM,'DD/MM/YYYY'))")
        .arg(coluna);
}

// Pads to two characters: "5" becomes "05", and longer text is not cut.
QString DuasCasas(const QString& t) { return t.trimmed().rightJustified(2, QLatin1Char('0')); }

// "WHERE 1=1" and conditions 1 to 21, in order; the parameters they name.
void Condicoes(QStringList& l, QVector<Par>& p, const TCriteriosMalaDireta& c)
{
    // Being true for every row, this lets each condition below start with AND, whichever criteria
    // are set.
    l << QStringLiteral(" WHERE 1=1");
    if (c.periodo)
        l << QStringLiteral("   AND (SELECT COUNT(*) as Dividas FROM TV_CLI_DIV VDIV")
          << QStringLiteral("         WHERE VDIV.FILCLI = CLI.FILCLI AND VDIV.CODCLI = CLI.CODCLI) > 0");
    // VEN is outer joined and a null FLGEST fails this comparison, so partners without a ZV_VEN
    // row drop out as well.
    if (c.dataFatura)
        l << QStringLiteral("   AND VEN.FLGEST <> 'C'");
    if (c.filialCadastro) {
        l << QStringLiteral("   AND CLI.FILCLI = :FILCAD");
        p << Par(QStringLiteral("FILCAD"), c.codFilialCadastro.trimmed());
    }
    if (c.parceiro) {
        l << QStringLiteral("   AND CLI.FILCLI = :FILPAR") << QStringLiteral("   AND CLI.CODCLI = :CODPAR");
        p << Par(QStringLiteral("FILPAR"), c.filParceiro.trimmed()) << Par(QStringLiteral("CODPAR"), PreencheCodigoParceiro(c.codParceiro));
    }
    if (c.vinculado) {
        l << QStringLiteral("   AND CLI.FILVIN = :FILVIN") << QStringLiteral("   AND CLI.CODVIN = :CODVIN");
        p << Par(QStringLiteral("FILVIN"), c.filVinculo.trimmed()) << Par(QStringLiteral("CODVIN"), PreencheCodigoParceiro(c.codVinculo));
    }
    if (c.pessoa)
        l << QStringLiteral("   AND CLI.FLGTIP = %1").arg(c.tipoPessoa);
    if (c.tipoCC)
        l << QStringLiteral("   AND CCC.TIPCCC = %1").arg(c.codTipoCC);
    if (c.fidelizacao)
        l << QStringLiteral("   AND CLI.CODFID = %1").arg(c.codFidelidade);
    if (c.sexo)
        l << QStringLiteral("   AND CLI.CODSEX = %1").arg(c.codSexo);
    if (c.estadoCivil)
        l << QStringLiteral("   AND CLI.ESTCIV = %1").arg(c.estCiv);
    // Index i maps to column CATEG(i+1): categoria[0] with code 7 gives "CLI.CATEG1 = 7".
    for (int i = 0; i < 3; ++i)
        if (c.categoria[i])
            l << QStringLiteral("   AND CLI.CATEG%1 = %2").arg(i + 1).arg(c.codCategoria[i]);
    if (c.regiao)
        l << QStringLiteral("   AND ENDE.REGIAO = %1").arg(c.codRegiao);
    if (c.cidade) {
        l << QStringLiteral("   AND MUN.CODIGO = :CODMUN");
        p << Par(QStringLiteral("CODMUN"), c.codCidade);
    }
    // aniversario switches the group on; nascimento and idade then add the birthday range and the
    // age range independently, and both may apply.
    if (c.aniversario && c.nascimento) {
        switch (c.quem) {
        case TAniversarioMala::SoParceiro:
            l << QStringLiteral("   AND ") + Aniversario(QStringLiteral("CLI.DATNAS"));
            break;
        case TAniversarioMala::SoContato:
            l << QStringLiteral("   AND ") + Aniversario(QStringLiteral("CON.DATNAS"));
            break;
        case TAniversarioMala::ParceiroOuCliente:
            // The outer parentheses keep the OR inside the AND chain; without them a matching
            // contact birthday would bypass the conditions before it.
            l << QStringLiteral("   AND (") + Aniversario(QStringLiteral("CLI.DATNAS")) + QStringLiteral(" OR ")
                     + Aniversario(QStringLiteral("CON.DATNAS")) + QStringLiteral(")");
            break;
        }
        // Day "5" and month "3" become "05/03/2000", with the same year that Aniversario gives the
        // birthdays.
        p << Par(QStringLiteral("NASINI"), DuasCasas(c.diaInicio) + QLatin1Char('/') + DuasCasas(c.mesInicio) + QStringLiteral("/2000"))
          << Par(QStringLiteral("NASFIM"), DuasCasas(c.diaFim) + QLatin1Char('/') + DuasCasas(c.mesFim) + QStringLiteral("/2000"));
    }
    // The age is the number of days lived divided by 365.25 and cut to a whole number: 11000 days
    // give 30.1, hence 30. A partner with no birth date fails the test.
    if (c.aniversario && c.idade) {
        // Whole years for every choice (the ages as typed were checked as numbers).
        l << QStringLiteral("   AND trunc(trunc(agora() - CLI.DATNAS) / 365.25) between :IDADE_DE")
          << QStringLiteral("   and :IDADE_ATE");
        p << Par(QStringLiteral("IDADE_DE"), c.idadeDe.trimmed().toInt()) << Par(QStringLiteral("IDADE_ATE"), c.idadeAte.trimmed().toInt());
    }
    // Spans the whole day, so the time of day held in DATHOR does not matter.
    if (c.dataFatura)
        l << QStringLiteral("   AND VEN.DATHOR BETWEEN  TO_DATE('%1 00:00:00','DD/MM/YYYY HH24:MI:SS')").arg(Data(c.dataFat))
          << QStringLiteral("   AND TO_DATE('%1 23:59:59','DD/MM/YYYY HH24:MI:SS')").arg(Data(c.dataFat));
    if (c.atualizacao)
        l << QStringLiteral("   AND CLI.ATU_EM BETWEEN  TO_DATE('%1 00:00:00','DD/MM/YYYY HH24:MI:SS')").arg(Data(c.atualizacaoDe))
          << QStringLiteral("   AND TO_DATE('%1 23:59:59','DD/MM/YYYY HH24:MI:SS')").arg(Data(c.atualizacaoAte));
    // clienteComum takes precedence: it asks for partners absent from ZV_REL, so a role test
    // beside it would leave no rows.
    if (!c.papeis.isEmpty() && !c.clienteComum)
        l << QStringLiteral("   AND REL.TIPPAR IN %1").arg(ListaPapeisMala(c.papeis));
    if (c.clienteComum)
        l << QStringLiteral("   and not exists (select 1 as ok")
          << QStringLiteral("                     from ZV_REL RELC")
          << QStringLiteral("                    where RELC.FILPAR = CLI.FILCLI and RELC.CODPAR = CLI.CODCLI)")
          << QStringLiteral("   and (cli.codcli <> '0')") << QStringLiteral("   and cli.TOTPAR > 0");
    // Asks for at least one ZV_REC row in state 'A' within the period. Both limits apply to the
    // same row inside one EXISTS; separate tests could be met by two different rows. An invalid
    // limit is left out, which leaves that side open.
    if (c.periodo) {
        l << QStringLiteral("   and exists(select 1 as ok") << QStringLiteral("                from zv_ven venp")
          << QStringLiteral("               inner join zv_rec rec on rec.codfil = venp.codfil and rec.sequen = venp.sequen")
          << QStringLiteral("               where venp.filcli = cli.filcli and venp.codcli = cli.codcli")
          << QStringLiteral("                 and rec.flgest = 'A'");
        if (c.periodoDe.isValid())
            l << QStringLiteral("                 and REC.DATVEN >= TO_DATE('%1 00:00:00','DD/MM/YYYY HH24:MI:SS')").arg(Data(c.periodoDe));
        if (c.periodoAte.isValid())
            l << QStringLiteral("                 and REC.DATVEN <= TO_DATE('%1 23:59:59','DD/MM/YYYY HH24:MI:SS')").arg(Data(c.periodoAte));
        l << QStringLiteral("              )");
    }
    // Each flag adds its own AND on the same address row, so with several set one address must
    // carry them all.
    if (c.soCobranca)
        l << QStringLiteral("   AND ENDE.ENDCOB = 'T'");
    if (c.soCorrespondencia)
        l << QStringLiteral("   AND ENDE.ENDCOR = 'T'");
    if (c.soNotaFiscal)
        l << QStringLiteral("   AND ENDE.USA_NF = 'T'");
}

// Names are trimmed and put in upper case, which the key test relies on. Without comChave the two
// keys are left out, since the selection already takes them from CLI and a second column of the
// same name would be ambiguous once wrapped in a subquery.
QStringList ColunasPersonalizadas(const QStringList& colunasTpCli, bool comChave)
{
    QStringList r;
    for (const QString& c : colunasTpCli) {
        const QString n = c.trimmed().toUpper();
        if (!comChave && (n == QLatin1String("FILCLI") || n == QLatin1String("CODCLI")))
            continue;
        r << n;
    }
    return r;
}

// Builds the full selection without ORDER BY, because MontaSqlMalaDireta either appends one or
// wraps this text as a subquery. The column aliases are used by that outer query and by the label
// layout, so renaming one affects both.
void Desagrupada(QStringList& l, QVector<Par>& p, const TCriteriosMalaDireta& c, const QStringList& colunasTpCli)
{
    l << QStringLiteral("SELECT DISTINCT CLI.NOMCLI, CLI.NOMTRA, CLI.ULTNOM, CLI.NUMDOC, CLI.DATNAS, CLI.INSEST,")
      << QStringLiteral("       TO_CHAR(CLI.DATNAS,'DD/MM') AS NASCIM,")
      << QStringLiteral("       CLI.FILCLI, CLI.CODCLI,")
      << QStringLiteral("       CASE WHEN CLI.FLGTIP = 0 THEN COALESCE(CLI.NOMCLI,'') || ' ' || COALESCE(CLI.ULTNOM,'')")
      << QStringLiteral("            ELSE CLI.NOMCLI END AS NOME,")
      << QStringLiteral("       ENDE.NUMEND, ENDE.CODFIL AS FILEND, ENDE.ENDERE, ENDE.COMPLE,")
      << QStringLiteral("       COALESCE(ENDE.ENDERE,'') || ' ' || COALESCE(ENDE.NUMERO,'') || ' ' || COALESCE(ENDE.COMPLE,'') AS ENDERECO,")
      << QStringLiteral("       COALESCE(ENDE.CODCEP,'') || '-' || COALESCE(ENDE.CODLOG,'') AS CODCEP,")
      << QStringLiteral("       ENDE.NUMERO,")
      << QStringLiteral("       '(' || COALESCE(ENDE.CODDDD,'') || ')' || COALESCE(ENDE.NUMFON,'') AS TELEFONE,")
      << QStringLiteral("       ENDE.BAIRRO, ENDE.SIGEST, ENDE.NOMCID,")
      << QStringLiteral("       COALESCE(CON.CONTAT, CLI.CONJUG) AS CONTAT,")
      << QStringLiteral("       SPC.SALBAS, SPC.FIRATU,")
      << QStringLiteral("       CAST(COALESCE(CLI.E_MCON, SPC.E_MAIL, CLI.E_MFIN, ' ') AS VARCHAR(254)) AS E_MAIL,")
      << QStringLiteral("       OCU.DESOCU,")
      << QStringLiteral("       CAST('T' AS VARCHAR(1)) AS VIRTUAL,");
    for (const QString& col : ColunasPersonalizadas(colunasTpCli, false))
        l << QStringLiteral("       PCL.%1,").arg(col);
    // The debts are summed in a scalar subquery, so several of them do not multiply the partner's
    // rows, and COALESCE gives 0 when there are none.
    l << QStringLiteral("       CT1.NOMCT1, CT2.NOMCT2, CT3.NOMCT3,")
      << QStringLiteral("       COALESCE((SELECT SUM(VDIV.DIVIDA) FROM TV_CLI_DIV VDIV")
      << QStringLiteral("                  WHERE VDIV.FILCLI = CLI.FILCLI AND VDIV.CODCLI = CLI.CODCLI")
      << QStringLiteral("                    AND VDIV.DIVIDA > 0 AND VDIV.VENCIMENTO < Agora()")
      << QStringLiteral("                    AND VDIV.DESDIV <> 'Cheque Devolvido'");
    // Leaves out debts with no document, the ones MontaSqlFaturasAbertas labels 'C/C'. That query
    // applies the same test, which keeps this total in line with its list.
    if (c.excetoCC)
        l << QStringLiteral("                    AND COALESCE(VDIV.DOCUME,'') > ''");
    // Closes the debt sum, so the optional condition above must come before it. Returned cheques,
    // excluded from that sum, are totalled separately from state 'V'.
    l << QStringLiteral("                ), 0) AS DIVIDA_FATABE,")
      << QStringLiteral("       COALESCE((SELECT SUM(COALESCE(CHRD.VLRCHE, 0)) FROM ZV_CHR CHRD")
      << QStringLiteral("                  WHERE CHRD.FILCLI = CLI.FILCLI AND CHRD.CODCLI = CLI.CODCLI AND CHRD.FLGEST = 'V'), 0) AS CHEDEV_TOT");
    Juncoes(l, c, true);
    Condicoes(l, p, c);
}
} // namespace

// This order is also the order in which ListaPapeisMala writes the letters. The static keeps the
// returned reference valid after the call.
const QString& LetrasPapeisMala()
{
    static const QString l = QStringLiteral("MTARIONXCF");
    return l;
}

// Walking the fixed letters rather than letras settles the order, writes a repeated letter once
// and drops unknown ones: "CMZ" gives ('M','C'). With no known letter the result is an empty
// string, not "()".
QString ListaPapeisMala(const QString& letras)
{
    QStringList r;
    for (const QChar c : LetrasPapeisMala())
        if (letras.contains(c))
            r << QStringLiteral("'%1'").arg(c);
    return r.isEmpty() ? QString() : QLatin1Char('(') + r.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Day and month start at 1, while an age of 0 is accepted.
bool DiaValidoMala(const QString& texto) { return Numero(texto, 1, 31); }
bool MesValidoMala(const QString& texto) { return Numero(texto, 1, 12); }
bool IdadeValidaMala(const QString& texto) { return Numero(texto, 0, 150); }

TSqlHistorico MontaSqlMalaDireta(const TCriteriosMalaDireta& c, const QStringList& colunasTpCli)
{
    TSqlHistorico r;
    QStringList& l = r.linhas;
    if (!c.agrupado) {
        Desagrupada(l, r.parametros, c, colunasTpCli);
        // An ordem other than 0 or 1 leaves the rows unsorted. With SELECT DISTINCT the sort
        // columns must also be in the select list, as these are.
        if (c.ordem == 0)
            l << QStringLiteral(" ORDER BY CLI.NOMCLI, CLI.ULTNOM");
        else if (c.ordem == 1)
            l << QStringLiteral(" ORDER BY cli.CODCLI");
        return r;
    }
    // In the grouped form, rows equal in all GROUP BY columns become one. MIN leaves the grouped
    // columns unchanged; it matters for FILEND, ENDERECO and NUMERO, which are not grouped, so
    // rows differing only there merge and each column keeps its lowest value.
    l << QStringLiteral("SELECT MIN(NOMCLI) AS NOMCLI ,MIN(ULTNOM) AS ULTNOM,  MIN(NOME)   AS NOME, MIN(NUMDOC) AS NUMDOC,");
    QStringList minimos;
    for (const char* n : {"NUMEND", "FILEND", "ENDERE", "COMPLE", "ENDERECO", "CODCEP", "NUMERO", "TELEFONE", "BAIRRO", "SIGEST",
                          "NOMCID", "CONTAT", "VIRTUAL", "DATNAS", "INSEST", "SALBAS", "FIRATU", "E_MAIL", "DESOCU"})
        minimos << QStringLiteral("MIN(%1) AS %1").arg(QLatin1String(n));
    l << QStringLiteral("       ") + minimos.join(QStringLiteral(", "));
    // The keys stay in when colunasTpCli lists them. They then enter the GROUP BY too, which keeps
    // partners with identical data apart, and they supply the CODCLI that ordem 1 sorts by.
    const QStringList pessoais = ColunasPersonalizadas(colunasTpCli, true);
    for (const QString& col : pessoais)
        l << QStringLiteral("       ,Min(%1) as %1 ").arg(col);
    l << QStringLiteral("  FROM (");
    Desagrupada(l, r.parametros, c, colunasTpCli);
    l << QStringLiteral(") TABELA ");
    QString grupo = QStringLiteral(" GROUP BY NOMCLI,ULTNOM,NOME,NUMEND,ENDERE,COMPLE,CODCEP,TELEFONE,BAIRRO,SIGEST,NOMCID,VIRTUAL,   "
                                   "DATNAS, NUMDOC, DATNAS, INSEST, SALBAS, FIRATU, E_MAIL, DESOCU, CONTAT");
    for (const QString& col : pessoais)
        grupo += QStringLiteral(",%1 ").arg(col);
    l << grupo;
    if (c.ordem == 0)
        l << QStringLiteral(" ORDER BY NOMCLI, ULTNOM");
    else if (c.ordem == 1)
        l << QStringLiteral(" ORDER BY CODCLI");
    return r;
}

// Uses the joins and conditions of the selection but returns only the partner keys, so debts and
// cheques cover the same partners. The text goes inside IN ( ), hence no ORDER BY.
TSqlHistorico MontaSubconsultaParceiros(const TCriteriosMalaDireta& c)
{
    TSqlHistorico r;
    r.linhas << QStringLiteral("SELECT DISTINCT CLI.FILCLI, CLI.CODCLI");
    Juncoes(r.linhas, c, false);
    Condicoes(r.linhas, r.parametros, c);
    return r;
}

// The debt filters repeat those of DIVIDA_FATABE in Desagrupada; change both together, or the
// printed list will no longer add up to the total.
TSqlHistorico MontaSqlFaturasAbertas(const TCriteriosMalaDireta& c)
{
    TSqlHistorico r;
    QStringList& l = r.linhas;
    l << QStringLiteral("SELECT DIV.FILCLI, DIV.CODCLI,")
      << QStringLiteral("       CASE WHEN COALESCE(DIV.DOCUME,'') = '' THEN 'C/C' ELSE DIV.DOCUME END AS DOCUME,")
      << QStringLiteral("       DIV.VENCIMENTO, DIV.DIVIDA") << QStringLiteral("  FROM TV_CLI_DIV DIV")
      << QStringLiteral(" WHERE DIV.DIVIDA > 0") << QStringLiteral("   AND DIV.VENCIMENTO < Agora()")
      << QStringLiteral("   AND DIV.DESDIV <> 'Cheque Devolvido'");
    if (c.excetoCC)
        l << QStringLiteral("   AND COALESCE(DIV.DOCUME,'') > ''");
    l << QStringLiteral("   AND ( DIV.FILCLI, DIV.CODCLI ) in ( ");
    const TSqlHistorico sub = MontaSubconsultaParceiros(c);
    l << sub.linhas;
    // The outer text names no parameters of its own, so those of the subquery are the whole set
    // and must be handed on with its lines.
    r.parametros << sub.parametros;
    l << QStringLiteral(" ) ") << QStringLiteral("ORDER BY DIV.FILCLI, DIV.CODCLI, DIV.VENCIMENTO ");
    return r;
}

// State 'V' is also what CHEDEV_TOT adds up, so list and total pick the same cheques. COB and FIL
// are outer joined, so a cheque without a match there is still listed.
TSqlHistorico MontaSqlChequesDevolvidos(const TCriteriosMalaDireta& c)
{
    TSqlHistorico r;
    QStringList& l = r.linhas;
    l << QStringLiteral("SELECT CLI.FILCLI, CLI.CODCLI, CLI.NUMDOC, FIL.NOMFIL AS FILIAL, CHR.CODFIL, CHR.SEQUEN,")
      << QStringLiteral("       CHR.CODBCO, CHR.CODAGE, CHR.NUMCON, CHR.NUMCHE, CHR.CDCMC7, CHR.DATVEN, CHR.VLRCHE, CHR.PAGAME,")
      << QStringLiteral("       CHR.NUMDEP, CHR.ALINEA, CHR.DATOPE, CHR.NUMECF, COB.DESCOB AS PORTAD,")
      << QStringLiteral("       SITUACAO_CHEQUE(CHR.FLGEST) AS FLGEST,")
      << QStringLiteral("       COALESCE(CHR.CODBCO,'') || '.' || COALESCE(CHR.CODAGE,'') || '.' || COALESCE(CHR.NUMCON,'') || '.'")
      << QStringLiteral("       || COALESCE(CHR.NUMCHE,'') AS CHEQUE")
      << QStringLiteral("  FROM ZV_CHR CHR")
      << QStringLiteral("  LEFT OUTER JOIN TD_COB COB ON COB.CODTAB = CHR.PORTAD AND COB.TIPCOB = CHR.TIPCOB")
      << QStringLiteral(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = CHR.FILCLI AND CLI.CODCLI = CHR.CODCLI")
      << QStringLiteral("  LEFT OUTER JOIN TD_FIL FIL ON FIL.CODFIL = CHR.CODFIL")
      << QStringLiteral("WHERE CHR.FLGEST IN ('V') ") << QStringLiteral("AND ( CLI.FILCLI, CLI.CODCLI ) in ( ");
    // The subquery declares its own CLI, which hides the outer one inside the parentheses, so its
    // conditions are not tied to the outer row.
    const TSqlHistorico sub = MontaSubconsultaParceiros(c);
    l << sub.linhas;
    r.parametros << sub.parametros;
    l << QStringLiteral(" ) ") << QStringLiteral(" ORDER BY CLI.FILCLI, CLI.CODCLI, CHR.DATVEN ");
    return r;
}

// Two columns on an A4 sheet, in millimetres: the margins leave 197.3 across, which is twice
// 98.65. A band of 23.283 fits 12 times into the usable height of 284.3, so a page has room for 24
// labels.
TRBModelo ModeloEtiquetasPadrao()
{
    TRBModelo m;
    m.nome = QStringLiteral("Etiquetas");
    m.largura = 210;
    m.altura = 297;
    m.esquerda = m.direita = m.superior = m.inferior = 6.35;
    m.colunas = {6.35, 105.001};
    m.larguraColuna = 98.65;
    // Takes y before x, while ElementoRelatorio gets x and no y. Both are double, so swapped
    // arguments would compile unnoticed.
    const auto elemento = [](TRBTipoElemento tipo, double y, double x, double largura, const QString& texto,
                             const QString& campo, int alinhamento = 0) {
        TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, QString(), alinhamento);
        e.y = y;
        e.altura = 3.969;
        e.tamanho = 8;
        return e;
    };
    // The names used below must be output columns of the selection; these exist in both its
    // grouped and ungrouped forms.
    const auto campo = [&](double y, double x, double largura, const char* nome) {
        return elemento(TRBTipoElemento::Campo, y, x, largura, QString(), QString::fromLatin1(nome));
    };
    const auto texto = [&](double y, double x, double largura, const QString& t, int alinhamento = 0) {
        return elemento(TRBTipoElemento::Texto, y, x, largura, t, QString(), alinhamento);
    };
    TRBBanda detalhe = BandaRelatorio(TRBTipoBanda::Detalhe, 23.283, {});
    // Lines start at 2.117 and step by 3.704. Right edges stay below 91.3, for example 77.258 +
    // 14.023 = 91.281, which is inside the column width of 98.65.
    detalhe.elementos << campo(2.117, 4.763, 86.254, "NOME")
                      << campo(5.821, 4.763, 64.294, "ENDERE") << texto(5.821, 71.702, 3.704, QStringLiteral("Nº"), 2)
                      << campo(5.821, 77.258, 14.023, "NUMERO")
                      << texto(9.525, 4.763, 10.583, QStringLiteral("Bairro:")) << campo(9.525, 17.992, 38.365, "BAIRRO")
                      << campo(9.525, 58.208, 33.073, "COMPLE")
                      << texto(13.229, 4.763, 8.202, QStringLiteral("CEP:")) << campo(13.229, 14.023, 17.198, "CODCEP")
                      << campo(13.229, 33.602, 49.213, "NOMCID") << campo(13.229, 84.667, 6.615, "SIGEST");
    m.bandas << detalhe;
    return m;
}
