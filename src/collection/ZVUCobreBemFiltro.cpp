/*
 * Turns the choices of the title search panel into Oracle SQL. MontaFiltro checks the panel and
 * fills a TCobreBemFiltro; SqlListaTitulos and SqlChavesTitulos then join a column list, the joins
 * from Juncoes and the conditions from CondicoesTitulos into one statement. The pieces fit
 * together through fixed table aliases (VEN, REC, TIT, CLI, VIN, IXT, CTB, BCO), so a condition or
 * column works only where the join that declares its alias is present. Typed values travel as
 * named parameters, while dates and states are written into the text.
 */
#include "ZVUCobreBemFiltro.h"

#include "ZVUFNGER.h"

namespace {

// Indexed by the position of the pair in MontaFiltro, so the order here must match the array pares
// there and the values of TParDatas.
const char* const MensagensData[] = {
    "A segunda data da Venda deve ser superior ou igual a primeira!",
    "A segunda data do Vencimento deve ser superior ou igual a primeira!",
    "A segunda data do Pagamento deve ser superior ou igual a primeira!",
    "A segunda data de Solicitação deve ser superior ou igual a primeira!",
    "A segunda Data de Envio deve ser superior ou igual a primeira!",
    "A segunda Data de Retorno deve ser superior ou igual a primeira!",
};

// Fills one date pair; false when its first date lies after the second (no condition then).
bool Periodo(const TPeriodoPainel& p, TCobreBemFiltro::TCriterioData& d)
{
    // An unmarked pair leaves all four flags false and so adds no condition. That differs from a
    // marked pair with both dates blank, which sets nenhuma and makes CondicaoVenda search for
    // empty dates.
    if (!p.marcado)
        return true;
    const bool de = p.de.isValid(), ate = p.ate.isValid();
    if (de)
        d.de = p.de;
    if (ate)
        d.ate = p.ate;
    // Equal dates pass. A reversed pair returns before any flag is set, though its dates have
    // already been copied into the filter.
    if (de && ate && p.de > p.ate)
        return false;
    // Exactly one of the four flags is true from here on; a first date with no second, for
    // instance, sets primeira.
    d.ambas = de && ate;
    d.primeira = de && !ate;
    d.segunda = !de && ate;
    d.nenhuma = !de && !ate;
    return true;
}

QString Dia(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Sale and instalment dates: one-sided strictly after / before the day at 00:00:00.
void CondicaoVenda(QStringList& s, const QString& coluna, const TCobreBemFiltro::TCriterioData& d)
{
    // The limits are midnight. With a first date of 10/05/2024, a sale at 08:00 that day passes
    // and one stored at exactly 00:00:00 does not.
    const QString toDate = QStringLiteral("TO_DATE(' %1 00:00:00 ','DD/MM/YYYY HH24:MI:SS')");
    if (d.ambas)
        s << QStringLiteral("   AND ") + MontaPeriodoSql(coluna, d.de, d.ate);
    else if (d.primeira)
        s << QStringLiteral("   AND %1 > ").arg(coluna) + toDate.arg(Dia(d.de));
    else if (d.segunda)
        s << QStringLiteral("   AND %1 < ").arg(coluna) + toDate.arg(Dia(d.ate));
    else if (d.nenhuma)
        s << QStringLiteral("   AND %1 IS NULL").arg(coluna);
}

// Instruction and return dates: an EXISTS over the title's rows; one-sided >= the first day
// at 00:00:00 or <= the second at 23:59:59; no dates, no condition.
void CondicaoExiste(QStringList& s, const QString& de, const QString& coluna, const QString& ligacao,
                    const TCobreBemFiltro::TCriterioData& d)
{
    // Stays empty when the pair is unmarked or has no dates, and then no EXISTS is added.
    QString c;
    if (d.ambas)
        c = MontaPeriodoSql(coluna, d.de, d.ate);
    else if (d.primeira)
        c = QStringLiteral("%1 >= TO_DATE(' %2 00:00:00 ','DD/MM/YYYY HH24:MI:SS')").arg(coluna, Dia(d.de));
    else if (d.segunda)
        c = QStringLiteral("%1 <= TO_DATE(' %2 23:59:59 ','DD/MM/YYYY HH24:MI:SS')").arg(coluna, Dia(d.ate));
    // The column and the link passed in must use the alias INT given here, and the link ties it to
    // TIT of the outer query. Being an EXISTS, it keeps a title to one row even when several of
    // its instructions or returns match.
    if (!c.isEmpty())
        s << QStringLiteral("   AND EXISTS (SELECT 1 FROM %1 INT WHERE %2 AND %3)").arg(de, ligacao, c);
}

const QString LigaIxt = QStringLiteral("TIT.CODFIL = INT.CODFIL AND TIT.SEQUEN = INT.SEQTIT");
// IDEEMP carries the title's key as text: the branch in positions 1 to 3 and the sequence from
// position 5 on. '001-1234' gives '001' and '1234', which LPAD widens with blanks to 10 characters
// before comparing it with TIT.SEQUEN.
const QString LigaRtb = QStringLiteral("TRIM(SUBSTR(INT.IDEEMP,1,3)) = TIT.CODFIL AND LPAD(SUBSTR(INT.IDEEMP,5,25),10,' ') = TIT.SEQUEN");

QStringList Juncoes(const TCobreBemFiltro& f, bool vinculado)
{
    // Customers are joined with LEFT JOIN, so a sale whose customer is not found stays in the
    // list.
    QStringList s = {QStringLiteral("  FROM ZV_VEN VEN"),
                     QStringLiteral("  JOIN ZV_REC REC ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN"),
                     QStringLiteral("  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI")};
    // VIN hangs on CLI, so it has to come after it. It is needed when the selected columns read
    // VIN.NUMDOC.
    if (vinculado)
        s << QStringLiteral("  LEFT JOIN ZV_CLI VIN ON VIN.FILCLI = CLI.FILVIN AND VIN.CODCLI = CLI.CODVIN");
    // A title points to its instalment by four columns: branch, sequence, number and sub-number.
    // The inner join leaves out instalments that have no title.
    s << QStringLiteral("  JOIN ZV_TIT TIT ON TIT.FILREC = REC.CODFIL AND TIT.SEQREC = REC.SEQUEN")
      << QStringLiteral("                  AND TIT.PARREC = REC.NUMPAR AND TIT.SUBREC = REC.SUBPAR");
    // CondicoesTitulos refers to IXT directly when NuncaEnviado is set, so both functions must get
    // the same filter. The inner join also drops titles with no row in ZV_IXT.
    if (f.NuncaEnviado)
        s << QStringLiteral("  JOIN ZV_IXT IXT ON IXT.CODFIL = TIT.CODFIL AND IXT.SEQTIT = TIT.SEQUEN");
    // Left joins again, so a title with an unknown account or bank is still listed, with those
    // columns null.
    s << QStringLiteral("  LEFT JOIN ZV_CTB CTB ON CTB.CODBCO = TIT.CODBCO AND CTB.NUMAGE = TIT.NUMAGE AND CTB.CTACRR = TIT.CTACRR")
      << QStringLiteral("  LEFT JOIN TD_BCO BCO ON BCO.CBANCO = TIT.CODBCO");
    return s;
}

} // namespace

// Padded on the left to two characters, so "3" is compared with REC.NUMPAR as " 3".
void TCobreBemFiltro::SetParcela(const QString& v) { Define(Parcela, PreencheEsquerda(v.trimmed(), QLatin1Char(' '), 2)); }

void TCobreBemFiltro::SetCliente(const QString& filial, const QString& codigo)
{
    // Branch and code are set together because CondicoesTitulos ignores the customer unless both
    // are given. The code is padded to six characters: "123" becomes "   123".
    Define(CliFilial, filial);
    Define(CliCodigo, PreencheEsquerda(codigo.trimmed(), QLatin1Char(' '), 6));
}

// NuncaEnviado and EnvioPendente exclude each other: turning one on turns the other off, while
// turning one off leaves the other as it was.
void TCobreBemFiltro::SetNuncaEnviado(bool v)
{
    NuncaEnviado = v;
    if (v)
        EnvioPendente = false;
}

void TCobreBemFiltro::SetEnvioPendente(bool v)
{
    EnvioPendente = v;
    if (v)
        NuncaEnviado = false;
}

QString MontaFiltro(const TPainelTitulos& p, TCobreBemFiltro& f, TParDatas& focoData)
{
    // Starts from an empty filter, so nothing from an earlier search remains.
    f = TCobreBemFiltro();
    // A ticked box with no text is ignored rather than reported.
    const auto dado = [](bool marcado, const QString& texto) { return marcado && !texto.isEmpty(); };
    if (dado(p.ckFilialDoc, p.filialDoc))
        f.SetFilialDoc(p.filialDoc);
    if (dado(p.ckEcf, p.ecf))
        f.SetEcf(p.ecf);
    if (dado(p.ckSerie, p.serie))
        f.SetSerie(p.serie);
    // Trimmed before the test as well, so a number made of blanks counts as not given.
    if (dado(p.ckNumero, p.numero.trimmed()))
        f.SetNumero(PreencheEsquerda(p.numero.trimmed(), QLatin1Char(' '), 6));
    if (dado(p.ckParcela, p.parcela))
        f.SetParcela(p.parcela);
    if (p.ckCliente && !p.cliFilial.isEmpty() && !p.cliCodigo.trimmed().isEmpty())
        f.SetCliente(p.cliFilial, p.cliCodigo);
    if (dado(p.ckPortador, p.portador))
        f.SetPortador(p.portador);
    if (dado(p.ckBanco, p.banco))
        f.SetBanco(p.banco);
    if (dado(p.ckAgencia, p.agencia))
        f.SetAgencia(p.agencia);
    if (dado(p.ckConta, p.conta))
        f.SetConta(p.conta);
    if (dado(p.ckCarteira, p.carteira))
        f.SetCarteira(p.carteira);
    if (dado(p.ckEspecie, p.especie))
        f.SetEspecie(p.especie);
    QStringList estados;
    // The letters already carry their SQL quotes, because the joined text goes straight into an IN
    // list. Open and paid ticked give 'A','P'.
    const std::pair<bool, const char*> letras[] = {
        {p.aberto, "'A'"}, {p.pago, "'P'"}, {p.inconsistente, "'I'"}, {p.cancelado, "'C'"}, {p.protestado, "'T'"}};
    for (const auto& [marcado, letra] : letras)
        if (marcado)
            estados << QString::fromLatin1(letra);
    f.Estados = estados.join(QLatin1Char(','));
    QString mensagens;
    focoData = pdNenhum;
    const std::pair<const TPeriodoPainel*, TCobreBemFiltro::TCriterioData*> pares[] = {
        {&p.venda, &f.Venda},           {&p.vencimento, &f.Vencimento}, {&p.pagamento, &f.Pagamento},
        {&p.solicitacao, &f.Solicitacao}, {&p.envio, &f.Envio},         {&p.retorno, &f.Retorno}};
    // All six pairs are checked, so several messages may pile up, each led by a line break.
    // focoData keeps the last bad pair: with sale and sending dates both reversed, two messages
    // are returned and focoData is TParDatas(4).
    for (int i = 0; i < 6; ++i)
        if (!Periodo(*pares[i].first, *pares[i].second)) {
            mensagens += QStringLiteral("\r\n") + QString::fromUtf8(MensagensData[i]);
            focoData = TParDatas(i);
        }
    f.RetornoProblemas = p.retornoProblemas;
    f.RetornoRejeicoes = p.retornoRejeicoes;
    f.SetNuncaEnviado(p.nuncaEnviado);
    // When both boxes are ticked, never sent wins. Without the second test, SetEnvioPendente(true)
    // would clear the NuncaEnviado set just before.
    f.SetEnvioPendente(p.envioPendente && !p.nuncaEnviado);
    // Empty when every pair is in order. The filter is filled in either case, so the text is what
    // tells the caller that a pair was refused.
    return mensagens;
}

// Each line begins with AND, so the result must follow a WHERE that already has a condition.
// Parameters are inserted into par only for the criteria in use, and entries already there under
// other names are kept.
QStringList CondicoesTitulos(const TCobreBemFiltro& f, QVariantMap& par)
{
    QStringList s;
    const auto valor = [&](const TCobreBemFiltro::TCriterio& c, const char* condicao, const char* nome) {
        if (!c.dado)
            return;
        s << QStringLiteral("   AND ") + QString::fromLatin1(condicao);
        par.insert(QString::fromLatin1(nome), c.valor);
    };
    valor(f.FilialDoc, "VEN.CODFIL = :F_FILDOC", "F_FILDOC");
    valor(f.Ecf, "VEN.NUMECF = :F_ECF", "F_ECF");
    // UPPER lets the series be typed in lower case.
    valor(f.Serie, "VEN.CODSER = UPPER(:F_SERIE)", "F_SERIE");
    valor(f.Numero, "VEN.NUMNOT = :F_NUMNOT", "F_NUMNOT");
    valor(f.Parcela, "REC.NUMPAR = :F_NUMPAR", "F_NUMPAR");
    if (f.CliFilial.dado && f.CliCodigo.dado) {
        s << QStringLiteral("   AND VEN.FILCLI = :F_FILCLI AND VEN.CODCLI = :F_CODCLI");
        par.insert(QStringLiteral("F_FILCLI"), f.CliFilial.valor);
        par.insert(QStringLiteral("F_CODCLI"), f.CliCodigo.valor);
    }
    valor(f.Portador, "REC.PORTAD = :F_PORTAD", "F_PORTAD");
    valor(f.Banco, "TIT.CODBCO = :F_CODBCO", "F_CODBCO");
    valor(f.Agencia, "TIT.NUMAGE = :F_NUMAGE", "F_NUMAGE");
    valor(f.Conta, "TIT.CTACRR = :F_CTACRR", "F_CTACRR");
    valor(f.Carteira, "TIT.CODCCB = :F_CODCCB", "F_CODCCB");
    valor(f.Especie, "TIT.CODECB = :F_CODECB", "F_CODECB");
    // A state condition is added in every case: with no state ticked, the search returns titles
    // whose FLGEST is null, not titles in any state.
    s << (f.Estados.isEmpty() ? QStringLiteral("   AND TIT.FLGEST IS NULL")
                              : QStringLiteral("   AND TIT.FLGEST IN (%1)").arg(f.Estados));
    // For these three columns a marked pair without dates means IS NULL; on REC.PAGAME that finds
    // instalments with no payment date.
    CondicaoVenda(s, QStringLiteral("VEN.DATHOR"), f.Venda);
    CondicaoVenda(s, QStringLiteral("REC.DATVEN"), f.Vencimento);
    CondicaoVenda(s, QStringLiteral("REC.PAGAME"), f.Pagamento);
    CondicaoExiste(s, QStringLiteral("ZV_IXT"), QStringLiteral("INT.DATSOL"), LigaIxt, f.Solicitacao);
    CondicaoExiste(s, QStringLiteral("ZV_IXT"), QStringLiteral("INT.DATENV"), LigaIxt, f.Envio);
    CondicaoExiste(s, QStringLiteral("ZV_RTB"), QStringLiteral("INT.DATOCO"), LigaRtb, f.Retorno);
    // A return whose CODERR is null does not count as a problem, since the comparison with 0 is
    // then not true.
    if (f.RetornoProblemas)
        s << QStringLiteral("   AND EXISTS (SELECT 1 FROM ZV_RTB INT WHERE ") + LigaRtb + QStringLiteral(" AND INT.CODERR <> 0)");
    // The bank number is widened to the three characters of TD_REJ.CODBCO, so 1 is looked up as
    // '001'.
    if (f.RetornoRejeicoes)
        s << QStringLiteral("   AND EXISTS (SELECT 1 FROM ZV_RTB INT JOIN TD_REJ REJ ON REJ.CODBCO = LPAD(TO_CHAR(INT.CBANCO),3,'0')")
          // Compared as numbers, as the bank's code and the return's reason may differ in leading
          // zeros; a reason that is not a number matches none (instead of failing the search).
          << QStringLiteral("               AND NUMEROOUNULO(REJ.CODREJ) = NUMEROOUNULO(INT.MOTOCO) WHERE ") + LigaRtb
                 + QStringLiteral(")");
    if (f.NuncaEnviado)
        s << QStringLiteral("   AND IXT.DATENV IS NULL AND IXT.CODREM = 1");
    // Looks at every instruction of the title, whereas NuncaEnviado above looks only at those with
    // CODREM = 1.
    if (f.EnvioPendente)
        s << QStringLiteral("   AND EXISTS (SELECT 1 FROM ZV_IXT INT WHERE ") + LigaIxt + QStringLiteral(" AND INT.DATENV IS NULL)");
    return s;
}

QStringList ColunasListaTitulos(bool remessa)
{
    // NUMDOC is built from padded parts: series (2) and number (6) for bank 341, and branch (3),
    // ECF (3), series (2) and number (6) otherwise, giving 8 or 14 characters when no part is
    // null. The list ends inside the CASE for VALIDA, which the code below must complete,
    // whichever value remessa has.
    QStringList s = {
        QStringLiteral("SELECT TIT.CODFIL, TIT.SEQUEN, TIT.CODBCO, TIT.NUMAGE, CTB.DIGAGE, TIT.CTACRR, CTB.DIGCRR, CTB.DIGA_C, BCO.NBANCO,"),
        QStringLiteral("       VEN.FILCLI, VEN.CODCLI, VEN.FILCOB, VEN.ENDCOB, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, REC.NUMPAR, REC.SUBPAR,"),
        QStringLiteral("       VEN.DATHOR AS DATEMI,"),
        QStringLiteral("       CASE WHEN TIT.CODBCO = '341'"),
        QStringLiteral("            THEN COALESCE(LPAD(VEN.CODSER, 2, ' '), '') || COALESCE(LPAD(VEN.NUMNOT, 6, ' '), '')"),
        QStringLiteral("            ELSE COALESCE(LPAD(VEN.CODFIL, 3, ' '), '') || COALESCE(LPAD(VEN.NUMECF, 3, ' '), '')"),
        QStringLiteral("                 || COALESCE(LPAD(VEN.CODSER, 2, ' '), '') || COALESCE(LPAD(VEN.NUMNOT, 6, ' '), '') END AS NUMDOC,"),
        QStringLiteral("       REC.DATVEN, REC.VLRPAR AS VLRTIT, REC.PAGAME,"),
        QStringLiteral("       TIT.NUMAGE AS AGECOB, CTB.DIGAGE AS DIGAGECOB, TIT.DIGCOB,"),
        QStringLiteral("       TIT.NOSNUM, TIT.CODCCB, TIT.CODECB, TIT.FLGEST, TIT.FILREC, TIT.SEQREC, TIT.PARREC, TIT.SUBREC,"),
        QStringLiteral("       TIT.CODMOR, TIT.DATMOR, TIT.JURMOR, TIT.CODDES, TIT.DATDES, TIT.JURDES, TIT.CODPRT, TIT.PRZPRT,"),
        QStringLiteral("       TIT.CODBAI, TIT.PRZBAI, TIT.VLRIOF, TIT.VLRORI, TIT.ACEITE,"),
        QStringLiteral("       CLI.NOMCLI, CLI.ULTNOM,"),
        QStringLiteral("       CASE WHEN VEN.FILCOB IS NULL THEN 'Endereço de cobrança não informado na venda.'"),
    };
    // The maintenance list accepts the linked partner's document; the remittance list needs
    // the customer's own, and reads 'OK' for a valid row.
    if (remessa)
        s << QStringLiteral("            WHEN COALESCE(CLI.ESTRAN, 'F') <> 'T' AND CLI.NUMDOC IS NULL THEN 'Cliente sem documento cadastrado.'")
          << QStringLiteral("            ELSE 'OK' END AS VALIDA,")
          << QStringLiteral("       CLI.NUMDOC AS DOCCLI, COALESCE(CLI.ESTRAN, 'F') AS ESTRAN,");
    else
        s << QStringLiteral("            WHEN COALESCE(CLI.ESTRAN, 'F') <> 'T' AND CLI.NUMDOC IS NULL")
          << QStringLiteral("                 AND CLI.FILVIN IS NULL AND CLI.CODVIN IS NULL THEN 'Cliente sem documento cadastrado.'")
          << QStringLiteral("       END AS VALIDA,")
          << QStringLiteral("       COALESCE(CLI.NUMDOC, VIN.NUMDOC) AS DOCCLI, COALESCE(CLI.ESTRAN, 'F') AS ESTRAN,");
    // The first WHEN that matches decides. 'Correto' needs both a null CODERR and a billing branch
    // on the sale; a null CODERR without that branch, or a letter not listed, falls through to a
    // blank. Every column but the last ends in a comma, so new ones belong before OPEREC.
    s << QStringList{
        QStringLiteral("       CASE WHEN TIT.CODERR IS NULL AND VEN.FILCOB IS NOT NULL THEN 'Correto'"),
        QStringLiteral("            WHEN TIT.CODERR = 'A' THEN 'CGC da filial nula.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'B' THEN 'Conta bancária inválida.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'C' THEN 'Banco inválido.'"),
        QStringLiteral("            WHEN TIT.CODERR IN ('D', 'E') THEN 'Carteira inexistente ou inválida.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'F' THEN 'Moeda inexistente ou inválida.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'G' THEN 'Remessa inválida ou não cadastrada para este banco.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'H' THEN 'Retornos com erro.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'I' THEN 'Nosso número em branco.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'J' THEN 'Instrução padrão de Cancelamento de Título está em branco.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'K' THEN 'Instrução padrão de Alteração de Data está em branco.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'L' THEN 'Instrução padrão de Alteração de Outros Valores está em branco.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'M' THEN 'Instrução padrão de Pagamento em Carteira está em branco.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'N' THEN 'Instrução padrão de Inclusão de Título está em branco.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'O' THEN 'Instrução padrão de Concessão de desconto está em branco.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'P' THEN 'Instrução padrão de cancelamento de desconto está em branco.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'Q' THEN 'Instrução padrão de Protesto de título está em branco.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'R' THEN 'Instrução padrão de Sustar e baixar protesto está em branco.'"),
        QStringLiteral("            WHEN TIT.CODERR = 'S' THEN 'Instrução padrão de Sustar e Manter o protesto em carteira está em branco.'"),
        QStringLiteral("            ELSE ' ' END AS DESERR,"),
        QStringLiteral("       OperacaoCaixa('REC', REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR) AS OPEREC"),
    };
    return s;
}

// Uses an empty filter, so IXT is never joined and the NuncaEnviado condition cannot be combined
// with these joins. Pass vinculado as true alongside ColunasListaTitulos(false), which reads
// VIN.NUMDOC.
QStringList JuncoesListaTitulos(bool vinculado) { return Juncoes(TCobreBemFiltro(), vinculado); }

QStringList SqlListaTitulos(const TCobreBemFiltro& f, QVariantMap& par)
{
    QStringList s = ColunasListaTitulos(false);
    // WHERE 1 = 1 gives the AND lines something to follow. The order is by sale date, then by the
    // instalment's key, which keeps the instalments of a sale together.
    s << Juncoes(f, true) << QStringLiteral(" WHERE 1 = 1") << CondicoesTitulos(f, par)
      << QStringLiteral(" ORDER BY VEN.DATHOR, REC.CODFIL, REC.SEQUEN, REC.NUMPAR, REC.SUBPAR");
    return s;
}

// Applies the same conditions as SqlListaTitulos but selects just the title's key. No column reads
// VIN, so that join is left out, and without an ORDER BY the rows come in no defined order.
QStringList SqlChavesTitulos(const TCobreBemFiltro& f, QVariantMap& par)
{
    QStringList s = {QStringLiteral("SELECT TIT.CODFIL, TIT.SEQUEN")};
    s << Juncoes(f, false) << QStringLiteral(" WHERE 1 = 1") << CondicoesTitulos(f, par);
    return s;
}
