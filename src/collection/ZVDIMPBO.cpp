/*
 * Finds receivable instalments whose payment slips can be printed again and builds the SQL and
 * texts that the reprint needs. PesquisaBoletos runs the statement from MontaSqlBoletos, and rows
 * are then marked through the VIRTUAL column. ChavesMarcadas turns the marks into keys,
 * FiltroSelecaoBoletos turns the keys into a condition, and SqlBoletos places that condition in
 * the slip query. TextosMarcados feeds AvisosTextosContas in the same way. The free functions
 * touch no dataset; the methods share the cursor of qrDin_Contas, so reading the marks moves the
 * current row.
 */
#include "ZVDIMPBO.h"

#include "ZVDIMPFA.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"

TdmContasAReceberBoleto* dmContasAReceberBoleto = nullptr;

// Creates the module on the first call and returns that same object afterwards, so the start-up
// registration below and a direct caller can come in either order.
TdmContasAReceberBoleto* CriaDmContasAReceberBoleto()
{
    if (!dmContasAReceberBoleto)
        dmContasAReceberBoleto = new TdmContasAReceberBoleto();
    return dmContasAReceberBoleto;
}

static TRegistraCriacaoInicial s_registro(300, "dmContasAReceberBoleto",
                                          [](QObject*) -> QObject* { return CriaDmContasAReceberBoleto(); });

namespace {

// Reads the bytes as Latin-1, so it serves the plain ASCII SQL and field names; accented texts in
// this file go through QStringLiteral instead.
QString N(const char* t) { return QString::fromLatin1(t); }

// The partner's slip e-mail address: the slip contact's, else (a person) the credit record's,
// else the partner's own contact address.
const char* const EmailBoleto = "NULLIF(TRIM(CASE WHEN CLI.CONBOL IS NOT NULL THEN CON.E_MAIL WHEN CLI.FLGTIP = 0 THEN "
                                "SPC.E_MAIL ELSE CLI.E_MCON END), '')";

} // namespace

// Edits the list returned by MontaSqlContas rather than building its own. The edits look for whole
// lines by their exact text, so rewording one of those lines there has to be matched here.
QStringList MontaSqlBoletos(const TCriteriosBoleto& c, QVariantMap& parametros)
{
    // The copy keeps just the base criteria; email stays behind in c and is applied further down.
    TCriteriosRecebimento base = c;
    base.indicador = false;
    QStringList l = MontaSqlContas(base, parametros);
    // The current-account type's texts after the last column of the receipt's list.
    const int ultima = l.indexOf(N("REC.VLRTAX"));
    if (ultima >= 0)
        l[ultima] = N("REC.VLRTAX, DCCC.ASSCCC, DCCC.TXTCCC, DCCC.DESCCC");
    // Joined for every choice of email, because the three DCCC columns added above depend on it.
    QStringList juncoes{N("LEFT OUTER JOIN TD_CCC DCCC ON DCCC.CODTAB = REC.TIPCCC")};
    // CON and SPC serve only the address condition, so choice 2 does without both joins.
    if (c.email == 0 || c.email == 1)
        juncoes << N("LEFT OUTER JOIN ZV_CON CON ON CON.FILCLI = CLI.FILCLI AND CON.CODCLI = CLI.CODCLI AND CON.NUMCON = CLI.CONBOL")
                << N("LEFT OUTER JOIN ZV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI");
    // The joins go in front of the WHERE line in their own order: with WHERE at 20 and three
    // joins, they take 20, 21 and 22, and WHERE moves to 23.
    const int onde = l.indexOf(N("WHERE REC.SEQCHE IS NULL"));
    for (int i = 0; i < juncoes.size(); ++i)
        l.insert(onde + i, juncoes[i]);
    // Looked up after the joins went in, since they shift the ORDER BY line. The address condition
    // must land just before it, as the last part of WHERE.
    const int ordem = l.indexOf(N(" ORDER BY"));
    if (c.email == 0)
        l.insert(ordem, N("   AND ") + N(EmailBoleto) + N(" IS NOT NULL"));
    else if (c.email == 1)
        l.insert(ordem, N("   AND ") + N(EmailBoleto) + N(" IS NULL"));
    return l;
}

QString FiltroSelecaoBoletos(const QList<TChaveBoleto>& chaves)
{
    // Without keys there is no condition at all, and SqlBoletos then selects by its two fixed
    // conditions alone.
    if (chaves.isEmpty())
        return QString();
    QStringList grupos;
    // The four values are given to one arg call, which fills the places in a single pass; a value
    // that itself contains "%2" is not expanded again.
    for (const TChaveBoleto& k : chaves)
        grupos << QStringLiteral("(REC.CODFIL = %1 AND REC.SEQUEN = %2 AND REC.NUMPAR = %3 AND REC.SUBPAR = %4)")
                      .arg(QuotedStr(k.codfil), QuotedStr(k.sequen), QuotedStr(k.numpar), QuotedStr(k.subpar));
    return N("AND (") + grupos.join(N(" OR ")) + N(" )");
}

QStringList SqlBoletos(const QString& filtroSelecao)
{
    QStringList l{N("SELECT")};
    l << SqlColunasParcelaFatura()
      << N("CASE WHEN CLI.CONBOL IS NOT NULL THEN CON.E_MAIL WHEN SPC.E_MAIL IS NOT NULL THEN SPC.E_MAIL ELSE CLI.E_MCON END"
           " AS E_MAIL,");
    l << SqlColunasTituloFatura();
    // The column lists end in a comma; the last one is cut because FROM follows.
    l.last().chop(1);
    // CFG is listed with a comma, so it is combined with every row. The joins bind to CLI first,
    // which means their ON conditions cannot refer to CFG.
    l << N("FROM ZV_CFG CFG, ZV_CLI CLI")
      << N("INNER JOIN ZV_VEN FAT ON FAT.FILCLI = CLI.FILCLI AND FAT.CODCLI = CLI.CODCLI")
      << N("INNER JOIN ZV_REC REC ON REC.CODFIL = FAT.CODFIL AND REC.SEQUEN = FAT.SEQUEN")
      << N("INNER JOIN ZV_PLA PLA ON PLA.FILPGT = FAT.FILPGT AND PLA.CODPGT = FAT.CODPGT")
      << N("LEFT JOIN ZV_TIT TIT ON TIT.FILREC = REC.CODFIL AND TIT.SEQREC = REC.SEQUEN AND TIT.PARREC = REC.NUMPAR"
           " AND TIT.SUBREC = REC.SUBPAR AND TIT.SEQCAN IS NULL")
      << N("LEFT JOIN ZV_CCC CCC ON CCC.FILFAT = FAT.CODFIL AND CCC.SEQFAT = FAT.SEQUEN AND CCC.STATUS <> 'F'"
           " AND CCC.STATUS <> 'S'")
      << N("LEFT JOIN ZV_CLI CCLI ON CCLI.FILCLI = CCC.FILCLI AND CCLI.CODCLI = CCC.CODCLI")
      << N("LEFT JOIN TD_CCC DCCC ON DCCC.CODTAB = REC.TIPCCC")
      << N("LEFT JOIN ZV_TIT ITAU ON ITAU.FILREC = REC.CODFIL AND ITAU.SEQREC = REC.SEQUEN AND ITAU.PARREC = REC.NUMPAR"
           " AND ITAU.SUBREC = REC.SUBPAR AND ITAU.CODBCO = '341'")
      << N("LEFT JOIN ZV_TIT HSBC ON HSBC.FILREC = REC.CODFIL AND HSBC.SEQREC = REC.SEQUEN AND HSBC.PARREC = REC.NUMPAR"
           " AND HSBC.SUBREC = REC.SUBPAR AND HSBC.CODBCO = '399'")
      << N("LEFT JOIN ZV_CTB CTB ON CTB.CODBCO = TIT.CODBCO AND CTB.NUMAGE = TIT.NUMAGE AND CTB.CTACRR = TIT.CTACRR")
      << N("LEFT JOIN ZV_CCB CCB ON CCB.CODBCO = TIT.CODBCO AND CCB.CODCCB = TIT.CODCCB")
      << N("LEFT JOIN ZV_CRB CRB ON CRB.CODTAB = CCB.CODCRB")
      << N("LEFT JOIN ZV_ECB ECB ON ECB.CODBCO = TIT.CODBCO AND ECB.CODECB = TIT.CODECB")
      << N("LEFT JOIN ZV_CON CON ON CON.FILCLI = CLI.FILCLI AND CON.CODCLI = CLI.CODCLI AND CON.NUMCON = CLI.CONBOL")
      << N("LEFT JOIN ZV_VEN VEN ON CCC.CODVEN = VEN.CODFIL AND CCC.SEQVEN = VEN.SEQUEN")
      << N("LEFT JOIN ZV_VEN NTA ON VEN.CODFIL = NTA.CODFIL AND VEN.SEQFAT = NTA.SEQUEN")
      << N("LEFT JOIN ZV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI")
      << N("LEFT JOIN ZV_CTBXCCB BXC ON BXC.CODBCO = CTB.CODBCO AND BXC.NUMAGE = CTB.NUMAGE AND BXC.CTACRR = CTB.CTACRR"
           " AND BXC.CODCCB = CCB.CODCCB")
      << N("WHERE REC.FLGEST NOT IN ('C','X')") << N("AND FAT.FLGEST <> 'C'") << filtroSelecao;
    return SqlConsultaFaturasSobre(l);
}

// Only the first row of a description is judged. If its subject is blank and its text filled, the
// result is two lines: the request to fill in the subject, then the hint on where to register it.
// Blank means empty after trimming, but descriptions are compared untrimmed.
QString AvisosTextosContas(const QList<TTextoContaBoleto>& linhasMarcadas)
{
    QString avisos;
    QStringList vistas;
    for (const TTextoContaBoleto& t : linhasMarcadas) {
        if (t.desccc.trimmed().isEmpty() || vistas.contains(t.desccc))
            continue;
        vistas << t.desccc;
        const QString conta = QLatin1Char('"') + t.desccc + QLatin1Char('"');
        if (t.assccc.trimmed().isEmpty())
            avisos += QStringLiteral("Preencha um assunto na conta ") + conta + QStringLiteral(".\n");
        if (t.txtccc.trimmed().isEmpty())
            avisos += QStringLiteral("Preencha um texto na conta ") + conta + QStringLiteral(".\n");
        if (t.assccc.trimmed().isEmpty())
            avisos += QStringLiteral("Cadastre um assunto no Zelvar Config em Parceiro/Conta Corrente.\n");
        if (t.txtccc.trimmed().isEmpty())
            avisos += QStringLiteral("Cadastre um texto no Zelvar Config em Parceiro/Conta Corrente.\n");
    }
    return avisos;
}

// Compares each row with the previous one alone, so the rows of one instalment must be adjacent.
// For customer 01/123 with instalments A, A, B the result is "01:123-1" and "01:123-2".
QStringList PaginasPorBoleto(const QList<TLinhaPaginaBoleto>& linhas)
{
    QStringList paginas;
    QString anterior;
    for (const TLinhaPaginaBoleto& l : linhas) {
        // The test for an empty list makes the first row start a page even when its key is empty,
        // as anterior is then empty too.
        if (!paginas.isEmpty() && l.chaverec == anterior)
            continue;
        anterior = l.chaverec;
        paginas << l.filcli + QLatin1Char(':') + l.codcli + QLatin1Char('-') + QString::number(paginas.size() + 1);
    }
    return paginas;
}

// ------------------------------------------------------------------ data module

TdmContasAReceberBoleto::TdmContasAReceberBoleto(QObject* owner, TZConnection* conexao)
    : TdmContasAReceber(owner, conexao)
{
    setObjectName(QStringLiteral("dmContasAReceberBoleto"));
    // Gets its text here but is not opened by PesquisaBoletos.
    qrPortad = new TZQuery(conexao, this);
    qrPortad->Name = QStringLiteral("qrPortad");
    qrPortad->SQL().Assign({QStringLiteral("SELECT * FROM TD_COB")});
}

TdmContasAReceberBoleto::~TdmContasAReceberBoleto()
{
    // Clears the global only when it points to this object, so destroying a second instance leaves
    // the shared one reachable.
    if (dmContasAReceberBoleto == this)
        dmContasAReceberBoleto = nullptr;
}

int TdmContasAReceberBoleto::PesquisaBoletos(const TCriteriosBoleto& c)
{
    FechaPesquisa();
    QVariantMap parametros;
    qrDin_Contas->SQL().Assign(MontaSqlBoletos(c, parametros));
    // Parameters exist once the text is assigned, so the values are bound between Assign and Open.
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        qrDin_Contas->ParamByName(it.key()).SetValue(it.value());
    qrDin_Contas->Open();
    qrTipContas->Open();
    if (qrDin_Contas->IsEmpty()) {
        qrDin_Contas->Close();
        qrTipContas->Close();
        return 0;
    }
    // FindField lets a column that is absent from the result be skipped instead of stopping the
    // search.
    for (const char* c10 : {"VLRCOR", "VLRPGT", "VLRPAR", "VLRDES", "VLRLIQ", "VLRDESPAR", "VLRTOTREC", "VLRORI"})
        if (TZField* f = qrDin_Contas->FindField(N(c10)))
            ConfiguraCampoNumerico(f, 10, 2, false, 0);
    for (const char* c15 : {"VLRDIF", "VLRDIFCOR", "VLRTOT"})
        if (TZField* f = qrDin_Contas->FindField(N(c15)))
            ConfiguraCampoNumerico(f, 15, 2, false, 0);
    // A corrected value of 0 (no exchange rate for the currency) reads "<Sem Câmbio>".
    qrDin_Contas->FieldByName(N("VLRCOR")).DisplayFormat =
        MontaFormatoNumerico(10, 2, false, 0) + QStringLiteral(";;<Sem Câmbio>");
    return qrDin_Contas->RecordCount();
}

QList<TChaveBoleto> TdmContasAReceberBoleto::ChavesMarcadas()
{
    QList<TChaveBoleto> r;
    TZQuery* q = qrDin_Contas;
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(N("VIRTUAL")).AsString() == QLatin1String("T"))
            r.append({q->FieldByName(N("CODFIL")).AsString(), q->FieldByName(N("SEQUEN")).AsString(),
                      q->FieldByName(N("NUMPAR")).AsString(), q->FieldByName(N("SUBPAR")).AsString()});
    // Leaves the cursor on a real row after the loop ran past the end.
    q->Last();
    return r;
}

// Walks the rows in the same order and with the same mark as ChavesMarcadas, so both lists match
// position by position while the marks stay unchanged.
QList<TTextoContaBoleto> TdmContasAReceberBoleto::TextosMarcados()
{
    QList<TTextoContaBoleto> r;
    TZQuery* q = qrDin_Contas;
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(N("VIRTUAL")).AsString() == QLatin1String("T"))
            r.append({q->FieldByName(N("DESCCC")).AsString(), q->FieldByName(N("ASSCCC")).AsString(),
                      q->FieldByName(N("TXTCCC")).AsString()});
    q->Last();
    return r;
}
