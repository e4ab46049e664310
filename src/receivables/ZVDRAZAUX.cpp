/*
 * Builds and opens the data of a receivables ledger for a period and, when asked, a single
 * customer. Abre drives the run: it fills the work table TW_RZR with the closing and preceding
 * entries, then opens three queries, two of which join that table. The Sql functions just compose
 * text, and Parametros binds the values afterwards from the same filter. One TFiltroRazao must
 * therefore serve the whole run, and TW_RZR must be filled before the customer and entry queries
 * open. VerificaRazao checks the filter on its own; Abre does not call it.
 */
#include "ZVDRAZAUX.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"

TdmRazaoAuxiliar* dmRazaoAuxiliar = nullptr;

// The first call creates the module and later calls return the same object, until the destructor
// clears the global and the next call builds a new one. No connection is given, so Conexao() falls
// back to the default one.
TdmRazaoAuxiliar* CriaDmRazaoAuxiliar()
{
    if (!dmRazaoAuxiliar)
        dmRazaoAuxiliar = new TdmRazaoAuxiliar();
    return dmRazaoAuxiliar;
}

// Start-up goes through the same accessor as other callers, so whichever comes first creates the
// module and the other gets that one.
static TRegistraCriacaoInicial s_registro(300, "dmRazaoAuxiliar", [](QObject*) -> QObject* { return CriaDmRazaoAuxiliar(); });

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

// The chosen customer, when the filter applies, on a table alias.
QStringList FiltroCliente(const TFiltroRazao& f, const char* alias)
{
    // Without the filter no line is added, and the statement gets no customer placeholder from
    // here. The lines begin with AND, so the text before them must already hold a WHERE.
    if (!f.cliente)
        return {};
    const QString a = N(alias);
    return {QStringLiteral("   AND %1.FILCLI = :FILCLI").arg(a), QStringLiteral("   AND %1.CODCLI = :CODCLI").arg(a)};
}

// The customer billed for a customer's current accounts: the linked one for a grouped
// customer ('G'), itself otherwise.
const char* const FilialFaturada = "CASE WHEN C.GLOBAL = 'G' THEN C.FILVIN ELSE C.FILCLI END";
// Both expressions read the alias C, so a query that embeds them must join ZV_CLI under that name.
// For example, a customer 000010 with GLOBAL 'G' and CODVIN 000003 is billed as 000003.
const char* const CodigoFaturado = "CASE WHEN C.GLOBAL = 'G' THEN C.CODVIN ELSE C.CODCLI END";

} // namespace

// Returns the message of the first check that fails. Validity comes first because the comparisons
// below need two real dates. Equal dates pass, so a period of one day is accepted.
QString VerificaRazao(const TFiltroRazao& f, const QDate& hoje)
{
    if (!f.inicial.isValid() || !f.final_.isValid())
        return N("Data inicial e data final devem ser informadas");
    if (f.final_ < f.inicial)
        return N("Data inicial deve ser menor ou igual a data final");
    if (f.cliente && (f.filcli.trimmed().isEmpty() || f.codcli.trimmed().isEmpty()))
        return N("Informe os dados do cliente");
    // The final day must be over: with today the 15th, the 14th is the latest date accepted.
    if (f.final_ >= hoje)
        return N("A data final deve ser inferior a data atual em pelo menos 1 dia");
    return QString();
}

// ROW_NUMBER ranks a customer's entries of the period from the newest, with SEQUEN settling
// entries of equal DATINC, and ORDEM = 1 keeps one row per customer. With entry 10 before the
// period and 11 and 12 inside it, the row holds SEQUEN 12 and SEQANT 10. SEQANT is null when
// nothing precedes the period.
QStringList SqlTabelaRazao(const TFiltroRazao& f)
{
    QStringList l{N("INSERT INTO TW_RZR (FILCLI,CODCLI,SEQUEN, SEQANT)"),
                  N("SELECT ULT.FILCLI, ULT.CODCLI, ULT.SEQUEN,"),
                  N("       (SELECT MAX(ANT.SEQUEN) FROM ZV_RZR ANT"),
                  N("         WHERE ANT.FILCLI = ULT.FILCLI AND ANT.CODCLI = ULT.CODCLI"),
                  N("           AND ANT.SEQUEN < ULT.SEQUEN AND ANT.DATINC < :DATINI) AS SEQANT"),
                  N("  FROM (SELECT RZR.FILCLI, RZR.CODCLI, RZR.SEQUEN,"),
                  N("               ROW_NUMBER() OVER (PARTITION BY RZR.FILCLI, RZR.CODCLI"),
                  N("                                  ORDER BY RZR.DATINC DESC, RZR.SEQUEN DESC) AS ORDEM"),
                  N("          FROM ZV_RZR RZR"),
                  N("         WHERE RZR.DATINC BETWEEN :DATINI AND :DATFIM")};
    l << FiltroCliente(f, "RZR");
    l << N("       ) ULT") << N(" WHERE ULT.ORDEM = 1");
    return l;
}

// The inner query DAD names the amounts so that the outer one can add and filter them by alias.
// TOTAL is FATURA plus SOMA, with a null counted as zero. FATURA and FATURA_ANT are kept when the
// closing entry belongs to the lowest CODLOJ of ZV_IDF or when there is no closing entry;
// otherwise they are zero.
QStringList SqlDadosRazao(const TFiltroRazao& f)
{
    QStringList l{
        N("SELECT DAD.*, COALESCE(DAD.FATURA,0) + COALESCE(DAD.SOMA,0) AS TOTAL,"),
        N("       DAD.FILCLI||'|'||DAD.CODCLI AS CHAVE FROM ("),
        N("SELECT CLI.FILCLI, CLI.CODCLI, OUT.CODFIL, CLI.GLOBAL,"),
        N("       CASE WHEN CLI.FLGTIP = 0 THEN TRIM(CLI.NOMCLI)||' '||TRIM(COALESCE(CLI.ULTNOM,'')) ELSE CLI.NOMCLI END AS CLIENTE,"),
        N("       OUT.VLRSAL AS SOMA, OUT.DESACR, COALESCE(ANT.VLRSAL,0) AS SALANT,"),
        N("       CASE WHEN EXISTS (SELECT 1 FROM ZV_RZR E WHERE E.FILCLI = CLI.FILCLI AND E.CODCLI = CLI.CODCLI"),
        N("                                                AND E.DATINC < :DATINI) THEN 'T' ELSE 'F' END AS EXISTE,"),
        N("       CAST(:DATINI AS TIMESTAMP) AS DATINI, CAST(:DATFIM AS TIMESTAMP) AS DATFIM,"),
        N("       CASE WHEN OUT.CODFIL IS NULL OR OUT.CODFIL = (SELECT MIN(IDF.CODLOJ) FROM ZV_IDF IDF)"),
        N("            THEN COALESCE(FAT.FATURA,0) ELSE 0 END AS FATURA,"),
        N("       CASE WHEN OUT.CODFIL IS NULL OR OUT.CODFIL = (SELECT MIN(IDF.CODLOJ) FROM ZV_IDF IDF)"),
        N("            THEN COALESCE(FAT.FATURA_ANT,0) ELSE 0 END AS FATURA_ANT,"),
        N("       COALESCE(ANT.VLRSAL,0) AS SALDO,"),
        N("       (SELECT -COALESCE(SUM(D.DESACR),0) FROM ZV_RZR D"),
        N("          LEFT OUTER JOIN ZV_REC DR ON DR.CODFIL = D.FILREC AND DR.SEQUEN = D.SEQREC"),
        N("                                   AND DR.NUMPAR = D.NUMREC AND DR.SUBPAR = D.SUBREC"),
        N("         WHERE D.DATINC BETWEEN :DATINI AND :DATFIM"),
        N("           AND COALESCE(DR.FLGEST,'A') NOT IN ('C','X') AND DR.CARTAO IS NULL")};
    // The DESTOT subquery is not tied to the outer customer: it gives one discount total for the
    // period, repeated on each row, and needs its own customer condition. Receivables with FLGEST
    // 'C' or 'X' or with a CARTAO are left out, while an entry with no receivable still counts.
    l << FiltroCliente(f, "D");
    // The joins start from ZV_CLI and are outer, so a customer without entries in the period can
    // still appear for an amount to bill. FAT adds up the account types under the billed customer
    // and takes ABS after the sum: types of -30 and 10 give 20, not 40.
    l << N("       ) AS DESTOT") << N("  FROM ZV_CLI CLI")
      << N("  LEFT OUTER JOIN TW_RZR TW ON TW.FILCLI = CLI.FILCLI AND TW.CODCLI = CLI.CODCLI")
      << N("  LEFT OUTER JOIN ZV_RZR OUT ON OUT.FILCLI = TW.FILCLI AND OUT.CODCLI = TW.CODCLI AND OUT.SEQUEN = TW.SEQUEN")
      << N("  LEFT OUTER JOIN ZV_RZR ANT ON ANT.FILCLI = TW.FILCLI AND ANT.CODCLI = TW.CODCLI AND ANT.SEQUEN = TW.SEQANT")
      << N("  LEFT OUTER JOIN (SELECT ") + N(FilialFaturada) + N(" AS FILFAT, ") + N(CodigoFaturado) + N(" AS CODFAT,")
      << N("                          ABS(SUM(FATURAMENTORETROATIVO(LIM.FILCLI, LIM.CODCLI, LIM.TIPCCC, :DATFIM))) AS FATURA,")
      << N("                          ABS(SUM(FATURAMENTORETROATIVO(LIM.FILCLI, LIM.CODCLI, LIM.TIPCCC,")
      << N("                                                        ADD_DAY(:DATINI, -1)))) AS FATURA_ANT")
      << N("                     FROM ZV_LIM LIM INNER JOIN ZV_CLI C ON C.FILCLI = LIM.FILCLI AND C.CODCLI = LIM.CODCLI")
      << N("                    GROUP BY ") + N(FilialFaturada) + N(", ") + N(CodigoFaturado) + N(") FAT")
      << N("    ON FAT.FILFAT = CLI.FILCLI AND FAT.CODFAT = CLI.CODCLI") << N(" WHERE 1 = 1");
    // WHERE 1 = 1 gives the optional AND lines a clause to attach to.
    l << FiltroCliente(f, "CLI");
    // A null CODFIL means no closing entry was found. Such a customer stays just when there was
    // something to bill at the end of the period or on the day before it.
    l << N(") DAD") << N("WHERE (DAD.CODFIL IS NOT NULL OR DAD.FATURA>0 OR DAD.FATURA_ANT>0 OR DAD.SOMA>0)")
      << N("ORDER BY DAD.FILCLI, DAD.CODCLI");
    return l;
}

// Splits the signed VLRLAN into two positive columns: -50 gives VLRCRE 50 and VLRDEB 0. The
// _VALIDO columns and DIFERE become zero for receivables with FLGEST 'C' or 'X', so these can be
// listed without entering the sums. An entry with no receivable has a null FLGEST, fails that test
// and is counted.
QStringList SqlLancamentosRazao(const TFiltroRazao& f)
{
    QStringList l{
        N("SELECT RZR.FILCLI, RZR.CODCLI, RZR.SEQUEN, RZR.CODFIL, RZR.DATINC, RZR.CODSER, RZR.NUMNOT, RZR.CODCAR,"),
        N("       RZR.DATVEN, RZR.DATPGT, RZR.VLRLAN, RZR.DESACR, RZR.VLRSAL, RZR.FILREC, RZR.SEQREC, RZR.NUMREC, RZR.SUBREC,"),
        N("       REC.FLGEST,"),
        N("       CASE REC.FLGEST WHEN 'C' THEN 'Cancelado' WHEN 'X' THEN 'Estornado' ELSE NULL END AS STATUS,"),
        N("       COALESCE(ANT.VLRSAL,0) AS SALANT,"),
        N("       CASE WHEN RZR.VLRLAN < 0 THEN -RZR.VLRLAN ELSE 0 END AS VLRCRE,"),
        N("       CASE WHEN RZR.VLRLAN > 0 THEN RZR.VLRLAN ELSE 0 END AS VLRDEB,"),
        N("       CASE WHEN REC.FLGEST IN ('C','X') THEN 0 WHEN RZR.VLRLAN < 0 THEN -RZR.VLRLAN ELSE 0 END AS VLRCRE_VALIDO,"),
        N("       CASE WHEN REC.FLGEST IN ('C','X') THEN 0 WHEN RZR.VLRLAN > 0 THEN RZR.VLRLAN ELSE 0 END AS VLRDEB_VALIDO,"),
        N("       CASE WHEN REC.FLGEST IN ('C','X') THEN 0 ELSE -RZR.DESACR END AS DIFERE,"),
        N("       TRIM(RZR.NUMNOT)||'-'||TRIM(RZR.NUMREC)||'-'||TRIM(RZR.SUBREC) AS DOCUME"),
        N("  FROM TW_RZR TW"),
        N(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = TW.FILCLI AND CLI.CODCLI = TW.CODCLI"),
        N(" INNER JOIN ZV_RZR RZR ON RZR.FILCLI = TW.FILCLI AND RZR.CODCLI = TW.CODCLI"),
        N("                      AND RZR.DATINC BETWEEN :DATINI AND :DATFIM"),
        N("  LEFT OUTER JOIN ZV_RZR ANT ON ANT.FILCLI = TW.FILCLI AND ANT.CODCLI = TW.CODCLI AND ANT.SEQUEN = TW.SEQANT"),
        N("  LEFT OUTER JOIN ZV_REC REC ON REC.CODFIL = RZR.FILREC AND REC.SEQUEN = RZR.SEQREC"),
        N("                            AND REC.NUMPAR = RZR.NUMREC AND REC.SUBPAR = RZR.SUBREC"),
        N(" WHERE 1 = 1")};
    l << FiltroCliente(f, "CLI");
    // Customers come in the same order as in SqlDadosRazao, and SEQUEN orders entries that share a
    // DATINC.
    l << N("ORDER BY CLI.FILCLI, CLI.CODCLI, RZR.DATINC, RZR.SEQUEN");
    return l;
}

// The current-account entries not billed at the end of the period, per current-account type
// of every customer (ZV_LIM; a grouped customer's under its linked one): the last invoice
// billed by the end of the period (MAXSEQ) is found once per customer and type, and the
// entries after it or not billed yet, made before the day after the final date, are listed.
// Customers printed only for an amount still to bill (no entry in the period, so not in
// TW_RZR) keep the entries that make it up.
QStringList SqlCuponsRazao(const TFiltroRazao& f)
{
    QStringList l{
        N("SELECT LIM.FILFAT AS FILCLI, LIM.CODFAT AS CODCLI,"),
        N("       CCC.FILCLI AS FILORI, CCC.CODCLI AS CODORI, CCC.TIPCCC, CCC.DATOPE, CCC.NUMDOC, CCC.VLRLAN"),
        N("  FROM (SELECT L.FILCLI, L.CODCLI, L.TIPCCC, ") + N(FilialFaturada) + N(" AS FILFAT, ") + N(CodigoFaturado) +
            N(" AS CODFAT"),
        N("          FROM ZV_LIM L INNER JOIN ZV_CLI C ON C.FILCLI = L.FILCLI AND C.CODCLI = L.CODCLI")};
    // The condition is on the billed customer, not the owner of the account, so FiltroCliente does
    // not fit here. Choosing a linked customer brings in the entries of the grouped customers
    // billed under it.
    if (f.cliente)
        l << N("         WHERE ") + N(FilialFaturada) + N(" = :FILCLI") << N("           AND ") + N(CodigoFaturado) + N(" = :CODCLI");
    // MAX without GROUP BY returns one row even when no invoice exists, so the lateral join drops
    // no account. The fallback text keeps the comparison defined in that case. With MAXSEQ at 40,
    // an entry billed by 41 or not billed is listed, and one billed by 40 is not. A null STATUS
    // counts as 'A' and passes.
    l << N("       ) LIM")
      << N(" CROSS JOIN LATERAL (SELECT MAX(F.SEQFAT) AS MAXSEQ FROM ZV_CCC F")
      << N("                      INNER JOIN ZV_VEN V ON V.CODFIL = F.FILFAT AND V.SEQUEN = F.SEQFAT")
      << N("                     WHERE F.FILCLI = LIM.FILCLI AND F.CODCLI = LIM.CODCLI AND F.TIPCCC = LIM.TIPCCC")
      << N("                       AND COALESCE(V.DATFIS, V.DATHOR) < :DATCORTE) MX")
      << N(" INNER JOIN ZV_CCC CCC ON CCC.FILCLI = LIM.FILCLI AND CCC.CODCLI = LIM.CODCLI AND CCC.TIPCCC = LIM.TIPCCC")
      << N(" WHERE COALESCE(CCC.DATFIS, CCC.DATOPE) < :DATCORTE")
      << N("   AND COALESCE(CCC.STATUS,'A') NOT IN ('S','F')")
      << N("   AND (CCC.SEQFAT IS NULL OR CCC.SEQFAT > COALESCE(MX.MAXSEQ, '         0'))")
      << N("ORDER BY CCC.DATOPE");
    return l;
}

// ------------------------------------------------------------------ data module

TdmRazaoAuxiliar::TdmRazaoAuxiliar(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmRazaoAuxiliar"));
    qrDados = new TZQuery(m_conexao, this);
    qrDados->Name = N("qrDados");
    qrRazAux = new TZQuery(m_conexao, this);
    qrRazAux->Name = N("qrRazAux");
    qrCf = new TZQuery(m_conexao, this);
    qrCf->Name = N("qrCf");
    qrParceiro = new TZQuery(m_conexao, this);
    qrParceiro->Name = N("qrParceiro");
    qrParceiro->SQL().Assign({N("SELECT FILCLI, CODCLI, NOMCLI, ULTNOM FROM ZV_CLI"), N(" WHERE FILCLI = :FILCLI"),
                              N("   AND CODCLI = :CODCLI")});
}

// The global is cleared just when it points to this object, so destroying an instance made with
// its own connection leaves the shared one in place.
TdmRazaoAuxiliar::~TdmRazaoAuxiliar()
{
    if (dmRazaoAuxiliar == this)
        dmRazaoAuxiliar = nullptr;
}

TZConnection* TdmRazaoAuxiliar::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// Returns whether the customer exists. The query stays open afterwards, so the caller can read the
// name from qrParceiro.
bool TdmRazaoAuxiliar::AbreParceiro(const QString& filcli, const QString& codcli)
{
    qrParceiro->Close();
    qrParceiro->ParamByName(N("FILCLI")).SetAsString(filcli);
    qrParceiro->ParamByName(N("CODCLI")).SetAsString(codcli);
    qrParceiro->Open();
    return !qrParceiro->IsEmpty();
}

// Binds the filter to a query whose SQL is already assigned, because the parameter names are read
// from it.
static void Parametros(TZQuery* q, const TFiltroRazao& f)
{
    const QStringList nomes = q->ParamNames();
    // The statements declare different names: SqlCuponsRazao has DATCORTE but neither DATINI nor
    // DATFIM, and FILCLI and CODCLI exist just with the customer filter. Names that are not
    // declared are skipped.
    const auto define = [q, &nomes](const char* nome, const QVariant& v) {
        if (nomes.contains(N(nome), Qt::CaseInsensitive))
            q->ParamByName(N(nome)).SetValue(v);
    };
    define("DATINI", QDateTime(f.inicial, QTime(0, 0)));
    // The last second of the day makes BETWEEN include entries made during the final day; midnight
    // would leave them out.
    define("DATFIM", QDateTime(f.final_, QTime(23, 59, 59)));
    // What is made up to the end of the final day: before the next day at midnight.
    define("DATCORTE", QDateTime(f.final_.addDays(1), QTime(0, 0)));
    define("FILCLI", f.filcli);
    define("CODCLI", f.codcli);
}

// Leaves in TW_RZR the rows of this filter alone. The delete and the insert share a transaction,
// so the table is not committed empty if the insert throws.
void TdmRazaoAuxiliar::PreparaTabela(const TFiltroRazao& f)
{
    TTransacaoEscopo transacao(Conexao());
    // On PostgreSQL the session function must run before the DELETE, the first statement to touch
    // the work table.
    if (Conexao()->Provider() == TZProvider::PostgreSQL)
        Conexao()->ExecSQLScalar(N("SELECT TW_RZR_SESSAO()"));
    Conexao()->ExecSQL(N("DELETE FROM TW_RZR"));
    TZQuery insere(Conexao());
    insere.SQL().Assign(SqlTabelaRazao(f));
    Parametros(&insere, f);
    insere.ExecSQL();
    transacao.Commit();
}

// The order matters: the new text must be in place before Parametros looks up its names, and the
// values must be bound before the query opens.
void TdmRazaoAuxiliar::AbreConsulta(TZQuery* q, const QStringList& sql, const TFiltroRazao& f)
{
    q->Close();
    q->SQL().Assign(sql);
    Parametros(q, f);
    q->Open();
}

// The returned count is zero when no customer has an entry or an amount to bill. Calling it again
// is allowed, since it first closes the datasets of the previous run.
int TdmRazaoAuxiliar::Abre(const TFiltroRazao& f)
{
    Fecha();
    PreparaTabela(f);
    AbreConsulta(qrDados, SqlDadosRazao(f), f);
    AbreConsulta(qrRazAux, SqlLancamentosRazao(f), f);
    AbreConsulta(qrCf, SqlCuponsRazao(f), f);
    return qrDados->RecordCount();
}

// qrParceiro is left as it is, because the customer lookup does not depend on a run.
void TdmRazaoAuxiliar::Fecha()
{
    qrCf->Close();
    qrRazAux->Close();
    qrDados->Close();
}
