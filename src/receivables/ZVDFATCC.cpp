/*
 * Lists the customer accounts with a balance to bill and turns a chosen row into an invoice with
 * items and instalments. Pesquisa runs the statement of MontaSqlFatCC, LinhaAtual copies the
 * current row into a plain structure, and FaturaCliente bills that copy in a single transaction
 * whose steps depend on their order. Most steps share the query qrDinProcessa, so one must be
 * finished with its result before the next loads a new statement. The discount bands in m_faixas
 * live from one billed row to the next and are forgotten by FechaPesquisa.
 */
#include "ZVDFATCC.h"

#include "ZVDFATCCRegras.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"

#include <QScopeGuard>

Tdmfatcc* dmfatcc = nullptr;

Tdmfatcc* CriaDmfatcc()
{
    if (!dmfatcc)
        dmfatcc = new Tdmfatcc();
    return dmfatcc;
}

static TRegistraCriacaoInicial s_registro(300, "dmfatcc", [](QObject*) -> QObject* { return CriaDmfatcc(); });

namespace {

// Reads the literal as Latin-1, so it suits plain ASCII text; accented text goes through
// QStringLiteral, as in TextoAlterado.
QString N(const char* t) { return QString::fromLatin1(t); }
// The format must stay equal to the 'dd/mm/yyyy' mask of the to_date calls this text is put into.
QString Dia(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The balance of the account as the list shows it (positive when owed).
QString ExpressaoSaldo(bool filtroFilial, const QDate& corte)
{
    // Debts are negative in the account, so the factor -1 shows a debt of 150 as 150. The text
    // names :TIPO and :MARCADOS, and :FILIAL when the branch filter is on; the caller must bind
    // them.
    return QStringLiteral("SaldoCCVinculados( CLI.FILCLI, CLI.CODCLI, :TIPO, %1,trunc(to_date('%2','dd/mm/yyyy')), "
                          "ENDE.CODFIL, ENDE.NUMEND, :MARCADOS) * -1")
        .arg(filtroFilial ? N(":FILIAL") : N("null"), Dia(corte));
}

// The address text of a billing address (alias ENDE) or of the collection address.
QString TextoEndereco(const char* e, const char* tipo)
{
    // Joins five parts with slashes. A null part becomes empty but keeps its slash, so one missing
    // column does not turn the whole text into null; five empty parts give "////".
    return QStringLiteral("COALESCE(LTRIM(RTRIM(%1.NOMCID)),'')||'/'||COALESCE(LTRIM(RTRIM(%2.DESEND)),'')||'/'||"
                          "COALESCE(%1.CODFIL,'')||'/'||COALESCE(%1.NUMDOC,'')||'/'||COALESCE(%1.SIGEST,'')")
        .arg(N(e), N(tipo));
}

void Parametros(TZQuery* q, const QVariantMap& p)
{
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        q->ParamByName(it.key()).SetValue(it.value());
}

// Prepares a query without running it: the old result is closed, the text replaced, and then the
// values bound, since the parameter names come from the new text. The caller chooses between Open
// and ExecSQL.
void Linhas(TZQuery* q, const QStringList& l, const QVariantMap& p = {})
{
    q->Close();
    q->SQL().Assign(l);
    Parametros(q, p);
}

const QString TextoAlterado =
    QStringLiteral("Dados da conta corrente foram alterados durante o processo. Operação será abortada.");

} // namespace

// Returns the lines of the search and fills `p` with the values they name. Customers billed per
// address (LIM.FATEND 'T') give a row for each of their addresses, with FILFAT and ENDFAT filled;
// the others have both null, which is how the billing methods tell the two cases apart.
QStringList MontaSqlFatCC(const TCriteriosFatCC& c, const QDate& corte, QVariantMap& p)
{
    const bool fil = c.FiltroFilial();
    const QString saldo = ExpressaoSaldo(fil, corte);
    // The balance is computed in an inner query so that the outer one can filter on VSALDO by
    // name. LINHA is a single row, so joining it without a condition repeats the same ID on the
    // rows instead of multiplying them. For the days of grace the limit's own value wins unless it
    // is zero or null: CARENC 0 with CARFAT 30 gives PRAIDE 30, CARENC 10 gives 10. DE1IDE follows
    // the same rule.
    QStringList l{
        N("SELECT LINHA.MAX_ID AS ID, TOT.VSALDO*-1 as SLDINV, TOT.*"),
        N("FROM (SELECT 'F' AS SELECAO,"),
        N("CLI.FILCLI,"), N("CLI.CODCLI,"), N("CLI.NOMCLI AS NOMCLI,"), N("CLI.ULTNOM AS ULTNOM,"), N("COB.DESCOB,"),
        saldo + N(" AS VSALDO,"),
        N("LIM.FILCOB,"), N("LIM.ENDCOB,"), N("PLA.FILPGT,"), N("PLA.CODPGT,"), N("PLA.APLICA,"),
        N("PLA.PRAIDE AS PRAIDE2,"), N("PLA.PARIDE,"), N("PLA.PRIIDE,"), N("PLA.PERIOD,"),
        N("CFG.NAT_FAT_CC AS CODNAT,"), N("CFG.SERIE_FAT_CC AS CODSER,"), N("CLI.NUMDOC AS NUMDOC,"),
        N("CASE WHEN COALESCE(LIM.CARENC,0) <> 0 THEN LIM.CARENC ELSE COALESCE(PLA.CARFAT,0) END AS PRAIDE,"),
        N("CASE WHEN ENDE.NUMEND IS NOT NULL THEN ") + TextoEndereco("ENDE", "DEND")
            + N("||CASE WHEN COALESCE(ENDE.SIGNAT,0) < 0 THEN ' - DESATIVADO' ELSE '' END")
            + N(" WHEN END_COB.NUMEND IS NOT NULL THEN ") + TextoEndereco("END_COB", "DEND_COB")
            + N("||CASE WHEN COALESCE(END_COB.SIGNAT,0) < 0 THEN ' - DESATIVADO' ELSE '' END")
            + N(" ELSE '' END AS ENDERECO,"),
        N("CAST(CASE WHEN COALESCE(CASE WHEN ENDE.NUMEND IS NOT NULL THEN ENDE.SIGNAT ELSE END_COB.SIGNAT END,0) >= 0"
          " THEN 'T' ELSE 'F' END AS CHAR(1)) AS ENDERECO_ATIVO,"),
        fil ? N("COALESCE(LXF.CODCOB,LIM.CODCOB) AS CODCOB,") : N("LIM.CODCOB AS CODCOB,"),
        fil ? N("DIAFIXProximoFaturamento(cli.filcli,cli.codcli, :TIPO , LIM.DIAFIX, :FILIAL ) AS DIAFIX,")
            : N("DIAFIXProximoFaturamento(cli.filcli,cli.codcli, :TIPO , LIM.DIAFIX ) AS DIAFIX,"),
        N("CASE WHEN COALESCE(LIM.DESCON,0) <> 0 THEN LIM.DESCON ELSE COALESCE(PLA.DE1IDE,0) END AS DE1IDE,"),
        N("CFG.filpre AS filpre,"), N("CFG.codpre AS codpre,"), N("ende.codfil as filfat,"), N("ende.numend as endfat,"),
        N("CAST(0 AS NUMERIC(14,2)) as descon,"), N("CAST(0 AS NUMERIC(14,2)) as vlrdes,"),
        saldo + N(" AS VLRLIQ"),
        N("FROM ZV_CLI CLI LEFT JOIN ZV_LIM LIM ON LIM.FILCLI = CLI.FILCLI"), N("AND LIM.CODCLI = CLI.CODCLI"),
        N("AND LIM.TIPCCC = :TIPO"),
        N("LEFT JOIN ZV_PLA PLA ON LIM.FILPGT = PLA.FILPGT AND LIM.CODPGT = PLA.CODPGT"),
        N("LEFT JOIN TD_FIL FIL ON PLA.FILPGT = FIL.CODFIL"),
        N("LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI AND LIM.FATEND = 'T'"),
        N("LEFT JOIN TD_END DEND ON DEND.CODTAB = ENDE.TIPEND"),
        N("LEFT JOIN ZV_END END_COB ON END_COB.FILCLI = LIM.FILCLI"), N("AND END_COB.CODCLI = LIM.CODCLI"),
        N("AND END_COB.CODFIL = LIM.FILCOB"), N("AND END_COB.NUMEND = LIM.ENDCOB"),
        N("LEFT JOIN TD_END DEND_COB ON DEND_COB.CODTAB = END_COB.TIPEND"),
        N("LEFT JOIN ZV_LIMXFIL LXF ON LIM.FILCLI=LXF.FILCLI"), N("AND LIM.CODCLI=LXF.CODCLI"),
        N("AND LIM.TIPCCC=LXF.TIPCCC"), N("AND LXF.CODFIL = :FILIALATUAL"),
        fil ? N("INNER JOIN TD_COB COB ON COB.CODTAB = COALESCE(LXF.CODCOB,LIM.CODCOB)")
            : N("INNER JOIN TD_COB COB ON COB.CODTAB = LIM.CODCOB"),
        N(",ZV_CFG CFG"),
        fil ? N("WHERE ProximoFaturamento(cli.filcli,cli.codcli, :TIPO ,cli.datope, :FILIAL ) <= add_months(Agora(),:MESES)")
            : N("WHERE ProximoFaturamento(cli.filcli,cli.codcli, :TIPO ,cli.datope ) <= add_months(Agora(),:MESES)"),
    };
    p.insert(N("TIPO"), c.tipo.trimmed().toLongLong());
    p.insert(N("MARCADOS"), c.marcados ? N("T") : N("F"));
    p.insert(N("FILIALATUAL"), c.filialAtual);
    p.insert(N("MESES"), c.meses);
    // Bound under the same test that puts :FILIAL into the text; the two must change together.
    if (fil)
        p.insert(N("FILIAL"), c.codfil);
    if (c.cliente) {
        l << N("AND cli.filcli=:FILCLI and cli.codcli=:CODCLI");
        p.insert(N("FILCLI"), c.filcli);
        p.insert(N("CODCLI"), c.codcli);
    }
    // Index 0 stands for column categ1 and parameter :CATEG1. The marker %1 occurs twice in the
    // line and arg replaces both.
    for (int i = 0; i < 3; ++i)
        if (c.categoria[i]) {
            l << QStringLiteral("AND cli.categ%1=:CATEG%1").arg(i + 1);
            p.insert(QStringLiteral("CATEG%1").arg(i + 1), c.codCategoria[i].trimmed().toLongLong());
        }
    // Still a condition of the inner query, so it and the optional ones above must come before the
    // parenthesis that the next line closes.
    l << N("AND cli.GLOBAL = 'I'");
    l << N(") TOT ,") << N("(SELECT MAX(SEQUEN) AS MAX_ID FROM ZV_CCC ) LINHA") << N("WHERE VSALDO > 0");
    // The order is the outer query's, so that the server keeps it; rows of one customer by address.
    l << (c.ordemNome ? N("ORDER BY TOT.NOMCLI, TOT.ULTNOM, TOT.FILCLI, TOT.CODCLI, TOT.FILFAT, TOT.ENDFAT")
                      : N("ORDER BY TOT.FILCLI, TOT.CODCLI, TOT.FILFAT, TOT.ENDFAT"));
    return l;
}

Tdmfatcc::Tdmfatcc(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(N("dmfatcc"));
    MontaConsultas();
}

Tdmfatcc::~Tdmfatcc()
{
    if (dmfatcc == this)
        dmfatcc = nullptr;
}

TZConnection* Tdmfatcc::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// Creates the queries once, as children of the module, which frees them with itself. Those given
// no text here receive it later through Linhas.
void Tdmfatcc::MontaConsultas()
{
    const auto nova = [this](const char* nome, const QStringList& sql = {}) {
        auto* q = new TZQuery(m_conexao, this);
        q->Name = N(nome);
        q->SQL().Assign(sql);
        return q;
    };
    qrDinPes = nova("qrDinPes");
    qrDinPes->CachedUpdates = true;
    qrdccc = nova("qrdccc", {N("SELECT CODTAB, DESCCC FROM TD_CCC ORDER BY DESCCC")});
    CFG = nova("CFG", {N("SELECT FATURA_CC_POR_FILIAL, ABATER_DESCONTO_NF, CATEG1, CATEG2, CATEG3 FROM ZV_CFG")});
    qrCOB = nova("qrCOB", {N("SELECT CODTAB, DESCOB FROM TD_COB WHERE TIPCOB IN ('P','B') ORDER BY DESCOB")});
    // The charges of the customer's entries of the type still to bill (of the billing address
    // for accounts billed per address), discounted by the band the customer's whole total falls
    // in, or by the percentage given in DESFAT (the band found for the customer's first address
    // billed); no band covering the total gives no discount.
    const QString entradas = N(
        "FROM ZV_CCC CCC INNER JOIN TD_CCC TIP ON TIP.CODTAB = CCC.TIPCCC "
        "WHERE CCC.FILCLI = :FILCLI AND CCC.CODCLI = :CODCLI AND CCC.TIPCCC = :TIPO AND CCC.STATUS IN ('A','P') "
        "AND CCC.FILFAT IS NULL AND CCC.SEQFAT IS NULL "
        "AND (TRUNC(CCC.DATOPE) <= TRUNC(Agora()) - CAST(COALESCE(TIP.DIARET,0) AS INTEGER) OR CCC.VLRLAN > 0)");
    // DESCON is the total less the discounted total: charges of 1000 in a 5% band give 1000 - 950
    // = 50. The band is the lowest DESCON among those whose limit reaches the total. With bands of
    // 2% up to 1000 and 5% up to 5000, a total of 800 fits both and takes 2, 3000 takes 5, and
    // 6000 fits none and takes 0. The MIN without grouping yields one row even when no band fits,
    // so the join does not lose the charges.
    qr_Desconto = nova("qr_Desconto",
                       {N("SELECT COALESCE(SUM(L.VLR),0) - COALESCE(SUM(L.VLR - L.VLR / 100 * COALESCE(F.DESFAT,0)),0) AS DESCON,"),
                        N("       COALESCE(MAX(F.DESFAT),0) AS DESFAT"),
                        N("  FROM (SELECT CCC.VLRLAN * -1 AS VLR ") + entradas
                            + N(" AND ZV_CCC_DO_ENDERECO(CCC, CAST(:FILEND AS VARCHAR), CAST(:NUMEND AS NUMERIC))) L,"),
                        N("       (SELECT COALESCE(CAST(:DESFAT AS NUMERIC), MIN(FDF.DESCON)) AS DESFAT FROM ZV_FDF FDF"),
                        N("         WHERE FDF.ATEVLR >= (SELECT COALESCE(SUM(CCC.VLRLAN * -1),0) ") + entradas + N(")) F")});
    // Working queries. The grouped items have one to themselves because they stay open while
    // qrDinProcessa writes the sale and then the items.
    qrDinProcessa = nova("qrDinProcessa");
    qrDin_AgrupaItens = nova("qrDin_AgrupaItens");
    qrDinVerifica = nova("qrDinVerifica");
}

void Tdmfatcc::AbreTabelas()
{
    for (TZQuery* q : {qrdccc, CFG}) {
        q->Close();
        q->Open();
    }
}

void Tdmfatcc::FechaTabelas()
{
    FechaPesquisa();
    for (TZQuery* q : {qrdccc, CFG, qrCOB})
        q->Close();
}

bool Tdmfatcc::ModoFaixa()
{
    // Reopened on each call, so a setting changed meanwhile is seen; FaturaPorFilial is content
    // with the row already loaded.
    CFG->Close();
    CFG->Open();
    return CFG->FieldByName(N("ABATER_DESCONTO_NF")).AsString().trimmed() == N("T");
}

bool Tdmfatcc::FaturaPorFilial()
{
    if (!CFG->Active())
        CFG->Open();
    const QString v = CFG->FieldByName(N("FATURA_CC_POR_FILIAL")).AsString().trimmed().toUpper();
    return v == N("T") || v == N("S") || v == N("1");
}

// The type's retention days come off today before the months are added. On 20 May, with DIARET 5
// and one month, the result is 15 June.
QDate Tdmfatcc::DataProcesso(const QString& tipo, int meses)
{
    Linhas(qrDinProcessa,
           {N("SELECT add_months(TRUNC(AGORA()) - CAST (COALESCE(CCC.DIARET,0) AS INTEGER),:MESES) AS DATAPROCESSO"),
            N("FROM TD_CCC CCC"), N(" WHERE CCC.CODTAB = :TIPO")},
           {{N("MESES"), meses}, {N("TIPO"), tipo.trimmed().toLongLong()}});
    qrDinProcessa->Open();
    const QDate d = qrDinProcessa->FieldByName(N("DATAPROCESSO")).AsDate();
    qrDinProcessa->Close();
    return d;
}

int Tdmfatcc::Pesquisa(const TCriteriosFatCC& c, const QDate& corte)
{
    FechaPesquisa();
    QVariantMap p;
    // Linhas takes the map by reference, so it sees the values that MontaSqlFatCC puts in while
    // the arguments are evaluated. Taken by value, the map could be copied while still empty.
    Linhas(qrDinPes, MontaSqlFatCC(c, corte, p), p);
    qrDinPes->Open();
    qrCOB->Close();
    qrCOB->Open();
    // The limits just included change what the statement returns, so it is run again with the same
    // parameters. The second result is not examined again, which keeps this from looping.
    if (IncluiLimites(c.tipo) > 0) {
        qrDinPes->Close();
        qrDinPes->Open();
    }
    for (const char* f : {"VSALDO", "DESCON", "VLRDES", "VLRLIQ"})
        ConfiguraCampoNumerico(&qrDinPes->FieldByName(N(f)), 14, 2, true, 0);
    return qrDinPes->RecordCount();
}

// Calls the limit function for the rows without a collection branch and returns how many calls
// were made. It reads the rows by position, so the current row of the list does not move.
int Tdmfatcc::IncluiLimites(const QString& tipo)
{
    TZQuery* q = qrDinPes;
    const int cFil = q->IndiceCampo(N("FILCOB")), cFilcli = q->IndiceCampo(N("FILCLI")),
              cCodcli = q->IndiceCampo(N("CODCLI"));
    int feitos = 0;
    for (int i = 0; i < q->RecordCount(); ++i) {
        if (!q->ValorLinha(i, cFil).toString().trimmed().isEmpty())
            continue;
        Linhas(qrDinProcessa, {MontaExecucaoFuncao(N("TGR_IncluiLimite(:FILCLI, :CODCLI, 0, :TIPO)"))},
               {{N("FILCLI"), q->ValorLinha(i, cFilcli)}, {N("CODCLI"), q->ValorLinha(i, cCodcli)},
                {N("TIPO"), tipo.trimmed().toLongLong()}});
        // One transaction per row: a failure further on leaves the limits included before it in
        // place.
        TTransacaoEscopo t(*Conexao());
        qrDinProcessa->ExecSQL();
        t.Commit();
        ++feitos;
    }
    return feitos;
}

void Tdmfatcc::FechaPesquisa()
{
    // Done before the early return, so the bands are forgotten even when no search is open. A band
    // kept over to another search could be applied to a total it was not found for.
    m_faixas.clear();
    TZQuery* q = qrDinPes;
    if (!q->Active())
        return;
    if (q->State() != TZDataSetState::dsBrowse)
        q->Cancel();
    // Changes typed in the list are held in memory and are discarded here, not written.
    q->CancelUpdates();
    q->Close();
}

// Copies the current row by value, so the billing steps do not depend on where the list stands
// afterwards. The search must be open on a row.
TLinhaFatCC Tdmfatcc::LinhaAtual() const
{
    TZQuery* q = qrDinPes;
    const auto t = [q](const char* c) { return q->FieldByName(N(c)).AsString(); };
    const auto m = [q](const char* c) { return q->FieldByName(N(c)).AsCurrency(); };
    const auto n = [q](const char* c) { return int(q->FieldByName(N(c)).AsInteger()); };
    TLinhaFatCC l;
    l.filcli = t("FILCLI");
    l.codcli = t("CODCLI");
    l.nomcli = t("NOMCLI");
    l.ultnom = t("ULTNOM");
    l.filcob = t("FILCOB");
    l.endcob = t("ENDCOB");
    l.filpgt = t("FILPGT");
    l.codpgt = t("CODPGT");
    l.codser = t("CODSER");
    l.codnat = t("CODNAT");
    l.filfat = t("FILFAT");
    l.endfat = t("ENDFAT");
    l.codcob = t("CODCOB");
    l.id = t("ID");
    l.filpre = t("FILPRE");
    l.codpre = t("CODPRE");
    l.vsaldo = m("VSALDO");
    l.de1ide = m("DE1IDE");
    l.descon = m("DESCON");
    l.vlrdes = m("VLRDES");
    l.priide = m("PRIIDE");
    l.praide = n("PRAIDE");
    l.praide2 = n("PRAIDE2");
    l.aplica = n("APLICA");
    l.diafix = n("DIAFIX");
    l.paride = n("PARIDE");
    l.period = n("PERIOD");
    return l;
}

// ------------------------------------------------------------------ the billing of one row

void Tdmfatcc::Desconto(const TLinhaFatCC& l, const TContextoFatCC& ctx, Currency& descon, Currency& desfat)
{
    TZQuery* q = qr_Desconto;
    q->Close();
    q->ParamByName(N("FILCLI")).SetValue(l.filcli);
    q->ParamByName(N("CODCLI")).SetValue(PreencheEsquerda(l.codcli, QLatin1Char(' '), 6));
    q->ParamByName(N("TIPO")).SetValue(ctx.tipo);
    // A row without a billing branch stands for the whole account; null address parameters then
    // tell the query so.
    const bool porEndereco = !l.filfat.trimmed().isEmpty();
    q->ParamByName(N("FILEND")).SetValue(porEndereco ? QVariant(l.filfat) : QVariant());
    q->ParamByName(N("NUMEND")).SetValue(porEndereco ? QVariant(l.endfat.toLongLong()) : QVariant());
    // The band is the customer's: its later addresses keep the one of the whole total, which
    // the first address billed has since reduced.
    const QString cliente = l.filcli + QLatin1Char('|') + l.codcli;
    const auto faixa = m_faixas.constFind(cliente);
    // A null lets the query find the band; a known one is imposed. Take the bands 2% up to 1000
    // and 5% up to 5000 and two addresses owing 900 and 600. The first is billed at 5% because the
    // total is 1500. The remaining 600 alone would fall to 2%, but the stored 5 is passed instead.
    q->ParamByName(N("DESFAT")).SetValue(faixa != m_faixas.cend() ? faixa->ParaVariant() : QVariant());
    q->Open();
    descon = q->FieldByName(N("DESCON")).AsCurrency();
    desfat = q->FieldByName(N("DESFAT")).AsCurrency();
    q->Close();
    // A band of zero is stored too, so the customer's later addresses stay without discount as
    // well.
    m_faixas.insert(cliente, desfat);
}

// Takes the next number of the sequence and fills it with blanks on the left, so 7 with width 6
// becomes five blanks and a 7, the form in which the keys are written.
QString Tdmfatcc::ProximoValor(const QString& sequencia, int largura)
{
    Linhas(qrDinProcessa, {MontaSqlSequencia(sequencia)});
    qrDinProcessa->Open();
    const QString v = qrDinProcessa->FieldByName(N("SEQUEN")).AsString();
    qrDinProcessa->Close();
    return PreencheEsquerda(v, QLatin1Char(' '), largura);
}

// Bills one row and returns the invoice's numbers and values. The discount and the due date are
// worked out first; from the transaction on, an exception in any step leaves without Commit and no
// part of the invoice is kept.
TFaturaCC Tdmfatcc::FaturaCliente(const TLinhaFatCC& l, const TContextoFatCC& ctx)
{
    TFaturaCC f;
    Currency faixaDescon, faixaDesfat;
    // Outside band mode the two values stay zero and the discount comes from the row's own fields.
    if (ctx.modoFaixa)
        Desconto(l, ctx, faixaDescon, faixaDesfat);
    const TDescontoFatCC d =
        DescontoFaturamento(ctx.modoFaixa, l.vsaldo, faixaDescon, faixaDesfat, l.descon, l.vlrdes, l.de1ide);
    f.percentual = d.percentual;
    // The invoice keeps its net value in cents; the instalments split exactly that.
    f.liquido = ArredondaValor(d.liquido, 2);
    const bool parcelado = l.aplica == 4;
    // With APLICA 4 the second term of days is added. From 10 March, PRAIDE 5 and PRAIDE2 30 give
    // 14 April; with another APLICA the base is 15 March. The fixed day in DIAFIX is then taken
    // into account by the next call.
    const QDate base = ctx.data.addDays(l.praide + (parcelado ? l.praide2 : 0));
    const QDate vencimento = PrimeiroVencimentoFatCC(base, l.diafix, parcelado);

    TTransacaoEscopo t(*Conexao());
    f.numnot = ProximoValor(N("SQFAT"), 6);
    f.sequen = ProximoValor(N("SQVEN"), 10);
    // Runs before the sale is written because the sale stores the withheld tax found here. It also
    // leaves the grouped items open for InsereItens.
    f.cofins = AgrupaItens(l, ctx, f.sequen, f.itens);
    InsereVenda(l, ctx, f, vencimento);
    // The items go in once their sale is there.
    InsereItens(ctx, f.sequen);
    f.parcelas = InsereParcelas(l, ctx, f, vencimento);
    // The next steps use the key as read back from the sale.
    const QString seqven = FechaVenda(ctx, f.sequen);
    VinculaLancamentos(l, ctx, seqven);
    GravaUltimoFaturamento(l, ctx);
    // Must follow the linking, whose result it adds up, and come before Commit, so that a
    // difference can still cancel the whole invoice.
    VerificaSoma(l, ctx, seqven);
    t.Commit();
    return f;
}

// Groups the open entries by product, colour and size, with the sign turned so that charges are
// positive. It returns the tax to withhold, sets `itens` to the number of groups and leaves the
// query open.
Currency Tdmfatcc::AgrupaItens(const TLinhaFatCC& l, const TContextoFatCC& ctx, const QString& seqven, int& itens)
{
    const bool fil = !ctx.filial.isEmpty();
    QStringList s{
        N("SELECT TAB.*, COALESCE(RetencaoCofins(TAB.CODFIL, TAB.NUMDOC, TAB.VLRLAN),0) AS VLRCOF"),
        N("FROM (SELECT  CAST(:FILIALATUAL AS VARCHAR(3)) AS CODFIL,"), N("CAST(:SEQVEN AS VARCHAR(10)) AS SEQUEN,"),
        N("ccc.filmat AS FILMAT,"), N("ccc.codmat AS CODMAT,"), N("ccc.codcor AS CODCOR,"), N("ccc.codtam AS CODTAM,"),
        N("CASE WHEN COALESCE(PRO.RETCOF,'F') = 'T' AND COALESCE(PRO.TIPPRO,'0') <> '0' AND CLI.FLGTIP = 1"
          " AND CLI.SIMPLE = 'F' THEN 'T' ELSE 'F' END AS RETCOF,"),
        N("SUM(ccc.qtdlan) AS QTDLAN,"), N("SUM(ccc.vlrlan*-1) AS VLRLAN,"), N("MIN(CLI.NUMDOC) AS NUMDOC"),
        N("FROM ZV_CFG CFG,"),
        N("ZV_LIM LIM INNER JOIN ZV_CLI CLI ON LIM.FILCLI = CLI.FILCLI AND LIM.CODCLI = CLI.CODCLI"),
        N("INNER JOIN ZV_CCC CCC ON CCC.FILCLI = LIM.FILCLI AND CCC.CODCLI = LIM.CODCLI AND CCC.TIPCCC = LIM.TIPCCC"),
        N("INNER JOIN ZV_PRO PRO ON PRO.FILMAT = CCC.FILMAT AND PRO.CODMAT = CCC.CODMAT"),
        // The entries themselves tell what is owed (nothing keeps the limit's stored balance).
        N("WHERE LIM.TIPCCC = :TIPO"), N("AND CLI.FILCLI = :FILCLI"), N("AND CLI.CODCLI = :CODCLI"),
        N("AND CCC.STATUS = 'A'"), N("AND CCC.TIPCCC = :TIPO"),
        // Entries billed before are goods of an earlier invoice.
        N("AND CCC.FILFAT IS NULL"),
    };
    if (fil)
        s << N("AND CCC.CODFIL = :FILIAL");
    // The same cut date goes to the linking and the final check; if the three differed, items,
    // linked entries and balance would not agree.
    s << QStringLiteral("AND TRUNC(CCC.DATOPE) <= trunc(to_date('%1','dd/mm/yyyy'))").arg(Dia(ctx.corte));
    // An account billed per address: only the address's entries. Its next billing date has
    // moved with the customer's first address billed in this run, so it is not asked again.
    const bool porEndereco = !l.filfat.trimmed().isEmpty();
    if (porEndereco)
        s << N("AND ZV_CCC_DO_ENDERECO(CCC, CAST(:FILEND AS VARCHAR), CAST(:NUMEND AS NUMERIC))");
    else
        s << (fil ? N("AND ProximoFaturamento(cli.filcli,cli.codcli,COALESCE(CCC.TIPCCC,CFG.CC_WORKFLOW),cli.datope, :FILIAL)"
                  " < add_months(Agora(),:MESES)")
              : N("AND ProximoFaturamento(cli.filcli,cli.codcli,COALESCE(CCC.TIPCCC,CFG.CC_WORKFLOW),cli.datope)"
                  " < add_months(Agora(),:MESES)"));
    s << N("GROUP BY CCC.FILMAT, CCC.CODMAT, CCC.CODCOR, CCC.CODTAM, PRO.RETCOF, PRO.TIPPRO, CLI.FLGTIP, CLI.SIMPLE) TAB");
    // Values common to both forms of the statement. The ones below are added under the same tests
    // that put their names into the text.
    QVariantMap p{{N("FILIALATUAL"), ctx.filialAtual}, {N("SEQVEN"), seqven}, {N("FILCLI"), l.filcli},
                  {N("CODCLI"), l.codcli}, {N("TIPO"), ctx.tipo}};
    if (fil)
        p.insert(N("FILIAL"), ctx.filial);
    if (porEndereco) {
        p.insert(N("FILEND"), l.filfat);
        p.insert(N("NUMEND"), l.endfat.toLongLong());
    } else {
        p.insert(N("MESES"), ctx.meses);
    }
    TZQuery* q = qrDin_AgrupaItens;
    Linhas(q, s, p);
    q->Open();
    Currency c;
    // The tax is computed for every group but added just for those marked RETCOF 'T': 3.00 on a
    // marked group and 2.00 on another give 3.00.
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(N("RETCOF")).AsString() == N("T"))
            c += q->FieldByName(N("VLRCOF")).AsCurrency();
    itens = q->RecordCount();
    return c;
}

void Tdmfatcc::InsereItens(const TContextoFatCC& ctx, const QString& seqven)
{
    TZConnection* con = Conexao();
    const int n = CriaSequenciaRownumUni(con);
    // Dropped after the last item; after a failure the rollback takes it away.
    const auto apaga = qScopeGuard([con, n] {
        // The guard also runs while another exception is unwinding, and one leaving it would end
        // the program, so a failed drop is swallowed here.
        try {
            ApagaSequenciaRownumUni(n, con);
        } catch (const Exception&) {
        }
    });
    // One insert text serves the whole loop and just its values change. The items are read from
    // the other query, because loading this text closed whatever qrDinProcessa held.
    TZQuery* i = qrDinProcessa;
    Linhas(i, {N("insert into ZV_IVE (CODFIL,SEQUEN,NUMITE,FILMAT,CODMAT,CODCOR,CODTAM,CODMUL,"),
               N("QTDMOV,VLRMOV,SITKIT,ICMTIP)"),
               N("values (:CODFIL, :SEQUEN, :NUMITE, :FILMAT, :CODMAT, :CODCOR, :CODTAM, 0,"),
               N(":QTDMOV, :VLRMOV, '2', '0')")});
    TZQuery* it = qrDin_AgrupaItens;
    int numite = 0;
    // Starts again from the first row, since AgrupaItens read the result to its end. Items are
    // numbered from 1 in that order.
    for (it->First(); !it->Eof(); it->Next()) {
        i->ParamByName(N("CODFIL")).SetValue(ctx.filialAtual);
        i->ParamByName(N("SEQUEN")).SetValue(seqven);
        i->ParamByName(N("NUMITE")).SetValue(++numite);
        i->ParamByName(N("FILMAT")).SetValue(it->FieldByName(N("FILMAT")).AsString());
        i->ParamByName(N("CODMAT")).SetValue(it->FieldByName(N("CODMAT")).AsString());
        i->ParamByName(N("CODCOR")).SetValue(it->FieldByName(N("CODCOR")).AsInteger());
        i->ParamByName(N("CODTAM")).SetValue(it->FieldByName(N("CODTAM")).AsInteger());
        i->ParamByName(N("QTDMOV")).SetAsCurrency(it->FieldByName(N("QTDLAN")).AsCurrency());
        i->ParamByName(N("VLRMOV")).SetAsCurrency(it->FieldByName(N("VLRLAN")).AsCurrency());
        i->ExecSQL();
    }
    // The items have been used up; the next invoice loads its own.
    it->Close();
}

void Tdmfatcc::InsereVenda(const TLinhaFatCC& l, const TContextoFatCC& ctx, const TFaturaCC& f, const QDate& vencimento)
{
    TZQuery* q = qrDinProcessa;
    // Some values fill several columns: the user is also the seller, and one address serves as
    // billing, delivery and collection address. NUMECF '000' is part of the key by which the
    // instalments and FechaVenda find this sale again.
    Linhas(q, {N("INSERT INTO ZV_VEN (CODFIL, SEQUEN, ATU_EM, COMSOB, CODVEN, VLRNOT, VLRLIQ, TIPNOT, FILVEN, FILUSU,"),
               N("FILPGT, FILCLI, NUMNOT, NUMECF, FLGTIP, FLGEST, DATHOR, CODNAT, CODSER, CODUSU, CODPGT, CODCLI, AUTENT,"),
               N("UFLOJA, TRIBUT, FINANC, EMIDES, ENDFAT, ENDENT, ENDCOB, FILENT, PROPGT, PRAMED, FILCOB, DESCON, LANVEN,"),
               N("CODCTR, FILFAT, FILPRE, CODPRE, VLRCOF, DUMMY)"),
               N("VALUES (:CODFIL, :SEQUEN, Agora(), 0, :CODUSU, :VLRNOT, :VLRLIQ, 'F', :FILUSU, :FILUSU,"),
               N(":FILPGT, :FILCLI, :NUMNOT, '000', '1', 'I', Agora(), :CODNAT, :CODSER, :CODUSU, :CODPGT, :CODCLI, 'F',"),
               N("'T', 'F', 'T', 'F', :ENDFAT, :ENDFAT, :ENDFAT, :FILFAT, :PROPGT, :PRAMED, :FILFAT, :DESCON, 'F',"),
               N("0, :FILFAT, :FILPRE, :CODPRE, :VLRCOF, 'I')")});
    const bool porEndereco = !l.filfat.trimmed().isEmpty();
    // Without a billing address the limit's collection address is used, and FILFAT below makes the
    // same choice for the branch; number and branch must come from the same address.
    const QString endereco = porEndereco ? l.endfat : l.endcob;
    // Blank text becomes null. Converted straight to a number it would be written as 0, which is a
    // value and not an absence.
    const auto texto = [](const QString& v) { return v.trimmed().isEmpty() ? QVariant() : QVariant(v); };
    // VLRNOT keeps the full balance and VLRLIQ the value after the discount.
    const QVariantMap p{{N("CODFIL"), ctx.filialAtual}, {N("SEQUEN"), f.sequen}, {N("CODUSU"), ctx.codusu},
                        {N("VLRNOT"), l.vsaldo.ParaVariant()}, {N("VLRLIQ"), f.liquido.ParaVariant()},
                        {N("FILUSU"), ctx.filusu}, {N("FILPGT"), l.filpgt}, {N("FILCLI"), l.filcli},
                        {N("NUMNOT"), f.numnot}, {N("CODNAT"), texto(l.codnat).isNull() ? QVariant() : QVariant(l.codnat.toLongLong())},
                        {N("CODSER"), l.codser}, {N("CODPGT"), l.codpgt}, {N("CODCLI"), l.codcli},
                        {N("ENDFAT"), texto(endereco).isNull() ? QVariant() : QVariant(endereco.toLongLong())},
                        {N("FILFAT"), porEndereco ? l.filfat : l.filcob}, {N("PROPGT"), vencimento},
                        {N("PRAMED"), l.praide}, {N("DESCON"), f.percentual.ParaVariant()},
                        {N("FILPRE"), l.filpre},
                        {N("CODPRE"), texto(l.codpre).isNull() ? QVariant() : QVariant(l.codpre.toLongLong())},
                        {N("VLRCOF"), f.cofins.ParaVariant()}};
    Parametros(q, p);
    q->ExecSQL();
}

int Tdmfatcc::InsereParcelas(const TLinhaFatCC& l, const TContextoFatCC& ctx, const TFaturaCC& f, QDate vencimento)
{
    // The customer pays the net value less the withheld tax: 950.00 with 28.50 withheld leaves
    // 921.50 to split. When nothing remains, no instalment is written and the count is 0.
    const Currency total = f.liquido - f.cofins;
    if (total == Currency())
        return 0;
    const QVector<Currency> valores = ParcelasFatCC(total, l.aplica == 4, l.paride, l.priide);
    bool negativo = false;
    TZQuery* q = qrDinProcessa;
    for (int i = 0; i < valores.size(); ++i) {
        // The first instalment takes the date received; each later one is counted from the date
        // before it, in this method's own copy of the parameter.
        if (i > 0)
            vencimento = ProximoVencimentoFatCC(vencimento, l.diafix, l.period);
        // Once set, the flag stays. For instalments of 100, -20 and 50 the first carries the
        // charge code in PORTAD, while the second and third carry 0.
        negativo = negativo || valores[i] < Currency();
        // The value is written by code, with two fixed decimals.
        Linhas(q, {N(" INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, ATU_EM,"),
                   N(" DATVEN, CODMOE, FLGEST, VLRPAR, PORTAD, SIGNAT, TIPCCC)"),
                   N(" ( select codfil, sequen, :NUMPAR, ' 0', Agora(), "),
                   QStringLiteral("trunc(to_date('%1','dd/mm/yyyy')), 0, 'A', ").arg(Dia(vencimento)),
                   ArredondaValor(valores[i], 2).ParaTextoFixo(2) + N(","), N(":PORTAD, 0, :TIPO"), N("from ZV_VEN"),
                   // The invoice by its key: an own document of the same series and number (a
                   // free title) is another sale.
                   N("where codfil = :CODFIL"), N("and sequen = :SEQUEN"), N("and numecf = '000' )")},
               {{N("NUMPAR"), PreencheEsquerda(QString::number(i + 1), QLatin1Char(' '), 2)},
                {N("PORTAD"), negativo ? QVariant(0) : QVariant(l.codcob.trimmed().toLongLong())},
                {N("TIPO"), ctx.tipo}, {N("CODFIL"), ctx.filialAtual}, {N("SEQUEN"), f.sequen}});
        // Exactly the invoice.
        q->ExecSQLLote(1);
    }
    return valores.size();
}

// Changes the sale's state from the 'I' it was inserted with, insisting on exactly one row, and
// returns its key as the database holds it.
QString Tdmfatcc::FechaVenda(const TContextoFatCC& ctx, const QString& sequen)
{
    const QStringList chave{N("where codfil = :CODFIL"), N("and sequen = :SEQUEN"), N("and numecf = '000'")};
    const QVariantMap p{{N("CODFIL"), ctx.filialAtual}, {N("SEQUEN"), sequen}};
    TZQuery* q = qrDinProcessa;
    Linhas(q, QStringList{N(" UPDATE ZV_VEN SET FLGEST = '?'")} + chave, p);
    q->ExecSQLLote(1);
    Linhas(q, QStringList{N("select sequen as seqven from ZV_VEN")} + chave, p);
    q->Open();
    const QString s = q->FieldByName(N("SEQVEN")).AsString();
    q->Close();
    return s;
}

void Tdmfatcc::VinculaLancamentos(const TLinhaFatCC& l, const TContextoFatCC& ctx, const QString& seqven)
{
    const bool porEndereco = !l.filfat.trimmed().isEmpty();
    TZQuery* q = qrDinProcessa;
    // The database function receives the new invoice's key together with the row's own limits:
    // type, cut date, branch, address and the ID read by the search. For an account not billed per
    // address, FILEND carries the collection branch while NUMEND stays null.
    Linhas(q,
           {MontaExecucaoFuncao(
               N("FaturaClienteGlobal(:CODFIL, :FILCLI, :CODCLI, :FILUSU, :CODUSU, :TIPO, :SEQVEN, :ID, ")
               + TextoSqlCorte(ctx.corte) + N(", :FILIAL, :FILEND, :NUMEND, :MARCADOS)"))},
           {{N("CODFIL"), ctx.filialAtual}, {N("FILCLI"), l.filcli}, {N("CODCLI"), l.codcli}, {N("FILUSU"), ctx.filusu},
            {N("CODUSU"), ctx.codusu}, {N("TIPO"), ctx.tipo}, {N("SEQVEN"), seqven}, {N("ID"), l.id.trimmed()},
            {N("FILIAL"), ctx.filial}, {N("FILEND"), porEndereco ? l.filfat : l.filcob},
            {N("NUMEND"), porEndereco ? QVariant(l.endfat.toLongLong()) : QVariant()},
            {N("MARCADOS"), ctx.marcados ? N("T") : N("F")}});
    // The call is opened as a query so that it runs; its result is not read.
    q->Open();
    q->Close();
}

void Tdmfatcc::GravaUltimoFaturamento(const TLinhaFatCC& l, const TContextoFatCC& ctx)
{
    const QVariantMap p{{N("FILCLI"), l.filcli}, {N("CODCLI"), l.codcli}, {N("TIPO"), ctx.tipo}, {N("MESES"), ctx.meses}};
    TZQuery* q = qrDinProcessa;
    Linhas(q, {N(" update ZV_FXC "), N(" set ultfat=add_months(Agora(),:MESES)"),
               N(" where filcli=:FILCLI and codcli=:CODCLI and codccc=:TIPO")},
           p);
    // A customer and type billed before already have a row, and updating it is enough. The insert
    // is for the first billing, when the update touches nothing.
    if (q->ExecSQL() > 0)
        return;
    Linhas(q, {N(" insert into ZV_FXC (FILCLI,CODCLI,CODCCC,ULTFAT) "), N(" values (:FILCLI,:CODCLI,:TIPO,agora() )")}, p);
    q->ExecSQL();
}

// Adds up the entries now linked to the invoice and compares them with the balance the list
// showed. Entries with a positive VLRLAN count whatever their date; the others count up to the cut
// date.
void Tdmfatcc::VerificaSoma(const TLinhaFatCC& l, const TContextoFatCC& ctx, const QString& seqven)
{
    TZQuery* q = qrDinVerifica;
    Linhas(q, {N(" SELECT SUM(VLRLAN) AS VLRLAN"), N("FROM ZV_CCC"), N("WHERE FILFAT=:CODFIL"), N("and SEQFAT=:SEQFAT"),
               N("AND STATUS<>'F'"),
               QStringLiteral("AND (TRUNC(DATOPE) <= trunc(to_date('%1','dd/mm/yyyy')) OR VLRLAN>0)").arg(Dia(ctx.corte))},
           {{N("CODFIL"), ctx.filialAtual}, {N("SEQFAT"), seqven}});
    q->Open();
    const Currency soma = q->FieldByName(N("VLRLAN")).AsCurrency();
    q->Close();
    // The sum has the account's sign and is turned before comparing in cents. Entries of -100 and
    // -50 give 150.00 and match a balance of 150.00. If a further -20 was linked meanwhile, 170.00
    // differs, and the exception stops FaturaCliente before its Commit.
    if (ArredondaValor(-soma, 2) != ArredondaValor(l.vsaldo, 2))
        throw Exception(TextoAlterado);
}
