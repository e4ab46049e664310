/*
 * Finds the instalments, cheques and card operations involved in a reversal, runs the database
 * routines that undo them, and reads back what they recorded. Free functions build the SQL text,
 * and the data module runs it and holds the rows. AbreVendas comes first, because AbreDocumentos
 * takes its keys from those rows; AbreCartoes fills the same document dataset from given card keys
 * instead. After the marks are set, a number from SorteiaTransacao goes to ExecutaRotinas and then
 * to ListaOperacoes, which fills the rows that Totais adds up.
 */
#include "ZVDRAOPE.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVURegistroJanelas.h"

#include <QSet>

TdmRastreioOperacoes* dmRastreioOperacoes = nullptr;

TdmRastreioOperacoes* CriaDmRastreioOperacoes()
{
    // Creation happens only while the global is null, so the start-up callback and later callers
    // share one module.
    if (!dmRastreioOperacoes)
        dmRastreioOperacoes = new TdmRastreioOperacoes();
    return dmRastreioOperacoes;
}

// The lambda drops its argument and widens the result to QObject*, so the module is created
// without an owner.
static TRegistraCriacaoInicial s_registro(300, "dmRastreioOperacoes",
                                          [](QObject*) -> QObject* { return CriaDmRastreioOperacoes(); });

namespace {

// Decodes the literals as UTF-8, which keeps the accented words in the SQL texts, such as
// 'Crédito', intact.
QString N(const char* t) { return QString::fromUtf8(t); }

// Gives one key of the IN list. Branch 1 and sequence 10 become ('1','10'); with porParcela,
// instalment 2 and sub-instalment 0 make it ('1','10','2','0'). The order of the values must match
// the column list written by ChavesParcelas.
QString TuplaNota(const TNota& n, bool porParcela)
{
    QString t = QLatin1Char('(') + QuotedStr(n.CODFIL) + QLatin1Char(',') + QuotedStr(n.SEQUEN);
    if (porParcela)
        t += QLatin1Char(',') + QuotedStr(n.NUMPAR) + QLatin1Char(',') + QuotedStr(n.SUBPAR);
    return t + QLatin1Char(')');
}

// "(REC.CODFIL,REC.SEQUEN[,REC.NUMPAR,REC.SUBPAR]) IN (" one tuple per key ")".
void ChavesParcelas(QStringList& l, const QList<TNota>& notas, bool porParcela, const char* inicio)
{
    // The caller passes "WHERE " or "AND " in inicio, depending on whether its statement already
    // has a WHERE. Two invoice keys give (REC.CODFIL,REC.SEQUEN) IN (('1','10'),('1','11')), with
    // the columns widened to four by porParcela.
    l << N(inicio) + N("(REC.CODFIL") << N(",REC.SEQUEN");
    if (porParcela)
        l << N(",REC.NUMPAR") << N(",REC.SUBPAR");
    l << N(") IN (");
    // The comma follows every tuple but the last, since a trailing one would break the IN list.
    for (int i = 0; i < notas.size(); ++i)
        l << TuplaNota(notas[i], porParcela) + (i + 1 < notas.size() ? N(",") : QString());
    l << N(")");
}

// The instalment's operations and, through their transaction, every operation of it.
void JuncaoOperacoes(QStringList& l)
{
    // This text must directly follow a select list, and it defines the aliases REC, OPE and VOPE
    // that the callers' columns and conditions use. OPE is tied to the instalment by its full
    // four-part key, while VOPE ranges over everything in the same branch, NUMECF and TRN_ID.
    l << N("FROM ZV_REC REC") << N("INNER JOIN TV_OPE OPE ON OPE.FILREC = REC.CODFIL")
      << N("AND OPE.SEQREC = REC.SEQUEN") << N("AND OPE.NUMPAR = REC.NUMPAR") << N("AND OPE.SUBPAR = REC.SUBPAR")
      << N("INNER JOIN TV_OPE VOPE ON VOPE.CODFIL = OPE.CODFIL") << N("AND VOPE.NUMECF = OPE.NUMECF")
      << N("AND VOPE.TRN_ID = OPE.TRN_ID");
}

} // namespace

// Without porParcela the keys name whole invoices, so each of their instalments with FLGEST 'P' is
// returned; with it, only the named instalments are. User and customer come through left joins, so
// an instalment lacking either still appears.
QStringList MontaSqlVendasRastreio(const QList<TNota>& notas, bool porParcela)
{
    QStringList l{N("SELECT VEN.CODFIL, VEN.SEQUEN, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, VEN.CNT_RO, REC.NUMPAR, REC.SUBPAR,"),
                  N("REC.DATVEN, VEN.DATHOR, VEN.VLRLIQ, REC.VLRPAR, REC.VLRPGT, REC.PAGAME, VEN.FILCLI, VEN.CODCLI,"),
                  N("REC.FILUSU, REC.CODUSU, USU.APEUSU, CLI.NOMCLI, CLI.ULTNOM"),
                  N("FROM ZV_REC REC INNER JOIN ZV_VEN VEN ON VEN.CODFIL = REC.CODFIL"),
                  N("AND VEN.SEQUEN = REC.SEQUEN"),
                  N("LEFT JOIN ZV_USU USU ON REC.FILUSU = USU.FILUSU"),
                  N("AND REC.CODUSU = USU.CODUSU"),
                  N("LEFT JOIN ZV_CLI CLI ON VEN.FILCLI = CLI.FILCLI"),
                  N("AND VEN.CODCLI = CLI.CODCLI")};
    ChavesParcelas(l, notas, porParcela, "WHERE ");
    l << N("AND REC.FLGEST = 'P'") << N("ORDER BY VEN.CODFIL, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, REC.NUMPAR, REC.SUBPAR");
    return l;
}

// Joins two selects into one list: cheques with TIPDOC 'C' and card operations with TIPDOC 'T'.
// Each half fills the other's key columns with NULL, and the columns must stay in the same order
// in both because UNION matches them by position. The outer select adds CANCEL as 'F', so nothing
// starts marked.
QStringList MontaSqlDocumentosRastreio(const QList<TNota>& parcelas)
{
    QStringList l{N("SELECT CAST('F' AS CHAR(1)) AS CANCEL, SUB.*"), N("FROM ("),
                  N("SELECT OPE.DOCUME AS PARCELA,"), N("REC.CODFIL||REC.SEQUEN AS CHAVE,"),
                  N("CAST(VOPE.TIPOPE AS VARCHAR(250)) AS TIPOPE,"), N("NULL AS FILTEF, NULL AS SEQTEF,"),
                  N("CHR.CODFIL AS FILCHR, CHR.SEQUEN AS SEQCHR,"), N("CAST('C' AS CHAR(1)) AS TIPDOC,"),
                  N("CAST(VOPE.DOCUME AS VARCHAR(250)) AS DOCUME,"), N("VOPE.DATOPE, VOPE.VLROPE")};
    JuncaoOperacoes(l);
    // VOPE reaches every operation of the transaction, so the two WHERE conditions narrow it to
    // the cheque recorded on the instalment itself. The key filter that follows therefore starts
    // with "AND ".
    l << N("INNER JOIN ZV_CHR CHR ON CHR.CODFIL = VOPE.FILCHR") << N("AND CHR.SEQUEN = VOPE.SEQCHR")
      << N("AND CHR.FLGEST IN ('A','S','V')") << N("WHERE VOPE.FILCHR = REC.FILREC") << N("AND VOPE.SEQCHR = REC.SEQCHE");
    ChavesParcelas(l, parcelas, true, "AND ");
    // The card half is grouped by the TEF key, so a card operation that covered three instalments
    // gives one row with their documents gathered in PARCELA. The cheque half is not grouped and
    // can repeat a cheque for several instalments.
    l << N("UNION") << N("SELECT AGREGATXT(OPE.DOCUME) AS PARCELA,") << N("MIN(REC.CODFIL||REC.SEQUEN) AS CHAVE,")
      << N("CAST(MIN(VOPE.TIPOPE) AS VARCHAR(250)) AS TIPOPE,") << N("TEF.CODFIL AS FILTEF, TEF.SEQUEN AS SEQTEF,")
      << N("NULL AS FILCHR, NULL AS SEQCHR,") << N("CAST('T' AS CHAR(1)) AS TIPDOC,")
      << N("AGREGATXT(CAST(VOPE.DOCUME AS VARCHAR(250))) AS DOCUME,")
      << N("MIN(VOPE.DATOPE) AS DATOPE, MIN(VOPE.VLROPE) AS VLROPE");
    JuncaoOperacoes(l);
    l << N("INNER JOIN ZV_TEF TEF ON TEF.CODFIL = VOPE.CODFIL") << N("AND TEF.NUMECF = VOPE.NUMECF")
      << N("AND TEF.TRN_ID = VOPE.TRN_ID") << N("AND TEF.CARTAO = VOPE.CARTAO")
      // A card operation already cancelled is no document to choose any more.
      << N("AND TEF.FLGEST <> 'C'");
    ChavesParcelas(l, parcelas, true, "WHERE ");
    l << N("AND(VOPE.CARTAO IS NOT NULL OR") << N("(SELECT COUNT(*) FROM ZV_ITF ITF")
      << N("WHERE ITF.CODFIL = TEF.CODFIL") << N("AND ITF.SEQUEN = TEF.SEQUEN") << N("AND ITF.FLGEST <> 'C') > 0)")
      << N("GROUP BY TEF.CODFIL, TEF.SEQUEN") << N(") SUB") << N("ORDER BY SUB.DOCUME");
    return l;
}

// Gives only the columns needed to mark and cancel a card operation. CANCEL starts as 'T', so
// ExecutaRotinas cancels these rows unless the mark is removed, and TIPDOC 'T' sends them to
// CancelaTEF.
QStringList MontaSqlCartoesRastreio(const QList<TRegistro>& registros)
{
    QStringList l{N("SELECT CAST('T' AS CHAR(1)) AS CANCEL,"), N("CAST('T' AS CHAR(1)) AS TIPDOC,"),
                  N("CODFIL AS FILTEF, SEQUEN AS SEQTEF"), N("FROM ZV_TEF"), N("WHERE (CODFIL,SEQUEN) IN (")};
    for (int i = 0; i < registros.size(); ++i)
        l << QLatin1Char('(') + QuotedStr(registros[i].CODFIL) + QLatin1Char(',') + QuotedStr(registros[i].SEQUEN)
                 + QLatin1Char(')') + (i + 1 < registros.size() ? N(",") : QString());
    l << N(")");
    return l;
}

QStringList MontaSqlOperacoesRastreio(const QString& filial, qint64 transacao)
{
    // The CASE that builds OPERAC takes the first link that is filled, so its order decides the
    // text: an operation with both FILREC and FILCHR reads as an instalment reversal, not as a
    // cheque. The left joins keep an operation whose linked rows are absent. ECONTA depends on
    // FILFIN alone, whichever text was chosen, and Totais selects its rows by it.
    return {N("SELECT VOPE.CODFIL, VOPE.NUMECF, VOPE.TRN_ID,"),
            N("VOPE.CUPFIS, VOPE.NUMITE, COALESCE(TRUNC(REC.PAGAME),VOPE.DATOPE) AS DATOPE,"),
            N("VOPE.VLROPE, VOPE.DOCUME,"),
            N("CAST(CASE WHEN VOPE.FILREC IS NOT NULL THEN"),
            N("  CASE WHEN REC.NUMECF = '000' THEN 'Estorno da Parcela do Tarvix' ELSE 'Estorno da Parcela do Zirediri' END"),
            N(" WHEN VOPE.FILFIN IS NOT NULL THEN"),
            N("  CASE WHEN VOPE.VLROPE >= 0 THEN 'Crédito na Conta ' ELSE 'Débito na Conta ' END"),
            N("  || cast(COD_TITCTA(num.CODFIL, num.SEQUEN) as varchar(255))"),
            N(" WHEN VOPE.FILCHR IS NOT NULL THEN 'Estorno de Cheque'"),
            N(" WHEN VOPE.CARTAO IS NOT NULL THEN 'Estorno de Cartão'"),
            N(" WHEN VOPE.FILCCC IS NOT NULL THEN"),
            N("  CASE WHEN VOPE.VLROPE >= 0 THEN 'Crédito na C/C do cliente ' ELSE 'Débito na C/C do cliente ' END"),
            N("  || CLI.NOMCLI"),
            N(" END AS VARCHAR(4000)) AS OPERAC,"),
            N("CAST(CASE WHEN VOPE.FILFIN IS NOT NULL THEN 'T' ELSE 'F' END AS CHAR(1)) AS ECONTA"),
            N("FROM TV_OPE VOPE"),
            N("LEFT JOIN ZV_REC REC ON REC.CODFIL = VOPE.FILREC AND REC.SEQUEN = VOPE.SEQREC"),
            N("AND REC.NUMPAR = VOPE.NUMPAR AND REC.SUBPAR = VOPE.SUBPAR"),
            N("LEFT JOIN ZV_FIN FIN ON FIN.CODFIL = VOPE.FILFIN AND FIN.SEQUEN = VOPE.SEQFIN"),
            N("LEFT JOIN ZV_CTA num ON num.CODFIL = FIN.FILNUM AND num.SEQUEN = FIN.SEQNUM AND num.TIPCTA = FIN.TIPNUM"),
            N("LEFT JOIN ZV_CCC CCC ON CCC.CODFIL = VOPE.FILCCC AND CCC.SEQUEN = VOPE.SEQCCC"),
            N("LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = CCC.FILCLI AND CLI.CODCLI = CCC.CODCLI"),
            N("WHERE VOPE.CODFIL = ") + QuotedStr(filial),
            N("AND VOPE.NUMECF = '000'"),
            N("AND VOPE.TRN_ID = ") + QString::number(transacao),
            N("ORDER BY VOPE.CODFIL, VOPE.NUMECF, VOPE.TRN_ID, VOPE.CUPFIS, VOPE.NUMITE")};
}

QString ComandoEstornaParcela(const QString& filial, qint64 transacao, const TNota& n, bool argumento)
{
    // The branch and the instalment keys go in as quoted text, the transaction as a plain number,
    // and the flag as 'T' or 'F'. Transaction 55 could give EstornaParcela('1', 55, '1', '10',
    // '2', '0', 'T').
    return MontaExecucaoFuncao(N("EstornaParcela(") + QuotedStr(filial) + N(", ") + QString::number(transacao) + N(", ")
                               + QuotedStr(n.CODFIL) + N(", ") + QuotedStr(n.SEQUEN) + N(", ") + QuotedStr(n.NUMPAR)
                               + N(", ") + QuotedStr(n.SUBPAR) + N(", ") + (argumento ? N("'T'") : N("'F'")) + N(")"));
}

QString ComandoCancelaTEF(const QString& filial, qint64 transacao, const QString& filtef, const QString& seqtef)
{
    // The first branch belongs to the transaction and the second to the card operation, so the two
    // may differ and must not be swapped.
    return MontaExecucaoFuncao(N("CancelaTEF(") + QuotedStr(filial) + N(", ") + QString::number(transacao) + N(", ")
                               + QuotedStr(filtef) + N(", ") + QuotedStr(seqtef) + N(")"));
}

QString ComandoCancelaCheque(const QString& filial, qint64 transacao, const QString& filchr, const QString& seqchr)
{
    // Takes its arguments in the same order as the card command, but the last two must be a cheque
    // key from FILCHR and SEQCHR.
    return MontaExecucaoFuncao(N("CancelaCheque(") + QuotedStr(filial) + N(", ") + QString::number(transacao) + N(", ")
                               + QuotedStr(filchr) + N(", ") + QuotedStr(seqchr) + N(")"));
}

QString CompletaVirgulaRastreio(const QString& texto)
{
    const int virgula = texto.lastIndexOf(QLatin1Char(','));
    // This test must come first, because a missing comma gives -1, which would match the later
    // tests on short texts: "5" has size 2 less than 1, also -1, and would become "50" instead of
    // "5,00". An empty text becomes ",00".
    if (virgula < 0)
        return texto + N(",00");
    if (virgula == texto.size() - 1)
        return texto + N("00");
    // One digit after the comma is filled up, so "12,5" becomes "12,50". Two or more digits stay
    // as typed, so "12,345" is neither cut nor rounded.
    if (virgula == texto.size() - 2)
        return texto + N("0");
    return texto;
}

// In the pattern the comma asks for grouping and the point places the decimals, whatever
// separators the result shows.
QString FormataTotalRastreio(Currency valor) { return FormatFloat(N("#,##0.00"), valor.ParaReal()); }

// ------------------------------------------------------------------ data module

TdmRastreioOperacoes::TdmRastreioOperacoes(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(N("dmRastreioOperacoes"));
    qr_Vendas = new TZQuery(m_conexao, this);
    qr_Vendas->Name = N("qr_Vendas");
    qr_Documentos = new TZQuery(m_conexao, this);
    qr_Documentos->Name = N("qr_Documentos");
    // The marks stay in memory: nothing of this dataset is ever written.
    qr_Documentos->CachedUpdates = true;
    qr_Operacoes = new TVirtualTable(this);
    qr_Operacoes->Name = N("qr_Operacoes");
}

TdmRastreioOperacoes::~TdmRastreioOperacoes()
{
    // A module built separately with its own owner or connection must not clear the shared pointer
    // when it goes.
    if (dmRastreioOperacoes == this)
        dmRastreioOperacoes = nullptr;
}

// A connection set on the module wins, and the default one is looked up at each call. The local
// queries and the reversal commands use this.
TZConnection* TdmRastreioOperacoes::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

int TdmRastreioOperacoes::AbreVendas(const QList<TNota>& notas, bool porParcela)
{
    qr_Vendas->Close();
    // DefineConexao may have changed m_conexao since the query was created, so the connection is
    // set again on each opening, while the query is closed.
    qr_Vendas->SetConnection(m_conexao);
    qr_Vendas->SQL().Assign(MontaSqlVendasRastreio(notas, porParcela));
    qr_Vendas->Open();
    for (const char* c : {"VLRLIQ", "VLRPAR", "VLRPGT"})
        ConfiguraCampoNumerico(qr_Vendas->FindField(N(c)), 12, 2, false, 0);
    return qr_Vendas->RecordCount();
}

// Runs after each opening, since the two statements that feed qr_Documentos return different
// columns. Every column except CANCEL is locked, and VLROPE is looked up with FindField because
// the card list doesn't have it.
static void FormataDocumentos(TZQuery* q)
{
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = q->Fields(i).FieldName().compare(N("CANCEL"), Qt::CaseInsensitive) != 0;
    if (TZField* f = q->FindField(N("VLROPE")))
        ConfiguraCampoNumerico(f, 12, 2, false, 1);
}

int TdmRastreioOperacoes::AbreDocumentos()
{
    // The full four-part key is read from the open rows, even when AbreVendas searched by invoice.
    // Only instalments that passed its FLGEST 'P' filter can therefore bring in documents.
    QList<TNota> parcelas;
    const auto t = [this](const char* c) { return qr_Vendas->FieldByName(N(c)).AsString(); };
    for (qr_Vendas->First(); !qr_Vendas->Eof(); qr_Vendas->Next())
        parcelas << TNota{t("CODFIL"), t("SEQUEN"), t("NUMPAR"), t("SUBPAR")};
    // The loop leaves the cursor past the last row, so it is put back on the first, not on the row
    // that was current before.
    qr_Vendas->First();
    qr_Documentos->Close();
    qr_Documentos->SetConnection(m_conexao);
    qr_Documentos->SQL().Assign(MontaSqlDocumentosRastreio(parcelas));
    qr_Documentos->Open();
    FormataDocumentos(qr_Documentos);
    return qr_Documentos->RecordCount();
}

// Replaces the contents of qr_Documentos without touching qr_Vendas. ExecutaRotinas reverses
// instalments from qr_Vendas when asked to, so the caller's estornaParcela decides whether rows
// still open there take part.
int TdmRastreioOperacoes::AbreCartoes(const QList<TRegistro>& registros)
{
    qr_Documentos->Close();
    qr_Documentos->SetConnection(m_conexao);
    qr_Documentos->SQL().Assign(MontaSqlCartoesRastreio(registros));
    qr_Documentos->Open();
    FormataDocumentos(qr_Documentos);
    return qr_Documentos->RecordCount();
}

void TdmRastreioOperacoes::MarcaDocumentos(int modo)
{
    TZQuery* q = qr_Documentos;
    if (!q->Active() || q->IsEmpty())
        return;
    // Any edit in progress is settled before the cursor moves, so that a mark just changed by hand
    // is part of what gets flipped or replaced.
    q->CheckBrowseMode();
    const TZBookmark atual = q->GetBookmark();
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        TZField& f = q->FieldByName(N("CANCEL"));
        const bool marcado = f.AsString() == QLatin1String("T");
        // A negative modo inverts each row, zero clears it and a positive one marks it. With marks
        // T, F, T, modo -1 gives F, T, F, and modo 1 gives T, T, T. Rows that already have the
        // wanted value are not edited.
        const bool novo = modo < 0 ? !marcado : modo > 0;
        if (novo != marcado) {
            q->Edit();
            f.SetAsString(novo ? N("T") : N("F"));
            q->Post();
        }
    }
    // The walk moved the cursor, so the saved row is restored before the controls are enabled
    // again and the screen doesn't jump.
    q->GotoBookmark(atual);
    q->EnableControls();
}

// The number must be drawn once per run and passed unchanged to ExecutaRotinas and ListaOperacoes,
// because it is the only link between the commands and the operations listed afterwards.
qint64 TdmRastreioOperacoes::SorteiaTransacao(const QString& filial)
{
    TZQuery q(Conexao());
    q.SQL().Assign({N("SELECT PROXIMOCODIGO(") + N("'ZV_OPE',") + QuotedStr(filial) + N(") AS SEQUEN"), N("FROM DUAL")});
    q.Open();
    return q.FieldByName(N("SEQUEN")).AsInteger();
}

void TdmRastreioOperacoes::ExecutaRotinas(const QString& filial, qint64 transacao, bool estornaParcela, bool argumento)
{
    TZConnection* con = Conexao();
    // Instalments are reversed before any document is cancelled, one command for each row of
    // qr_Vendas. The marks play no part here: they select documents, not instalments.
    if (estornaParcela && qr_Vendas->Active()) {
        const auto t = [this](const char* c) { return qr_Vendas->FieldByName(N(c)).AsString(); };
        for (qr_Vendas->First(); !qr_Vendas->Eof(); qr_Vendas->Next())
            con->ExecSQL(ComandoEstornaParcela(filial, transacao, TNota{t("CODFIL"), t("SEQUEN"), t("NUMPAR"), t("SUBPAR")},
                                               argumento));
        qr_Vendas->First();
    }
    TZQuery* q = qr_Documentos;
    if (!q->Active())
        return;
    q->CheckBrowseMode();
    // One cheque that paid several instalments is listed once per instalment: it is cancelled
    // once, when any of its rows is marked.
    QSet<QString> feitos;
    const TZBookmark atual = q->GetBookmark();
    for (q->First(); !q->Eof(); q->Next()) {
        // Unmarked rows are skipped before their key is remembered. If a cheque is listed twice
        // and only the second row is marked, the first must not block it.
        if (q->FieldByName(N("CANCEL")).AsString() != QLatin1String("T"))
            continue;
        // The letter T has two meanings in this loop: in CANCEL it marks the row, in TIPDOC it
        // tells a card operation from a cheque. The kind decides which pair of key columns is
        // read, since the other pair is NULL or absent.
        const bool cartao = q->FieldByName(N("TIPDOC")).AsString() == QLatin1String("T");
        const QString fil = q->FieldByName(cartao ? N("FILTEF") : N("FILCHR")).AsString();
        const QString seq = q->FieldByName(cartao ? N("SEQTEF") : N("SEQCHR")).AsString();
        // The prefix keeps card 1/10 apart from cheque 1/10, and the bar between branch and
        // sequence keeps 1 and 23 apart from 12 and 3.
        const QString chave = (cartao ? N("T|") : N("C|")) + fil + QLatin1Char('|') + seq;
        if (feitos.contains(chave))
            continue;
        feitos.insert(chave);
        con->ExecSQL(cartao ? ComandoCancelaTEF(filial, transacao, fil, seq) : ComandoCancelaCheque(filial, transacao, fil, seq));
    }
    q->GotoBookmark(atual);
}

void TdmRastreioOperacoes::ListaOperacoes(const QString& filial, qint64 transacao)
{
    // The query lives only for this call; its rows are loaded into qr_Operacoes, replacing those
    // of the previous run.
    TZQuery q(Conexao());
    q.SQL().Assign(MontaSqlOperacoesRastreio(filial, transacao));
    q.Open();
    qr_Operacoes->Close();
    qr_Operacoes->CarregaDe(q);
    if (TZField* f = qr_Operacoes->FindField(N("VLROPE")))
        ConfiguraCampoNumerico(f, 12, 2, false, 0);
}

// Reads the rows by index, so the cursor of qr_Operacoes stays where it is. Entries with ECONTA
// other than 'T' are left out, and an inactive table returns the totals untouched.
TTotaisRastreio TdmRastreioOperacoes::Totais() const
{
    TTotaisRastreio t;
    TZQuery* q = qr_Operacoes;
    if (!q->Active())
        return t;
    const int conta = q->IndiceCampo(N("ECONTA"));
    const int valor = q->IndiceCampo(N("VLROPE"));
    for (int i = 0, n = q->RecordCount(); i < n; ++i) {
        if (q->ValorLinha(i, conta).toString() != QLatin1String("T"))
            continue;
        const Currency v = CurrencyDeVariant(q->ValorLinha(i, valor));
        // Zero counts as a credit, and debits keep their negative sign. Entries of 100, -30 and 0
        // give credito 100, debito -30 and total 70, so total equals credito plus debito.
        if (v >= Currency())
            t.credito += v;
        else
            t.debito += v;
        t.total += v;
    }
    return t;
}

void TdmRastreioOperacoes::Fecha()
{
    if (qr_Documentos->Active()) {
        // The marks exist only as cached updates, so they are dropped before closing.
        qr_Documentos->CancelUpdates();
        qr_Documentos->Close();
    }
    qr_Vendas->Close();
    qr_Operacoes->Close();
}
