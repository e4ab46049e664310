/*
 * Builds the SQL that gathers an invoice's entries, instalments, bank title and addresses, and
 * owns the datasets that run it, fill the selection lists and queue e-mails. ConsultaInterna joins
 * the tables into the alias INT, and SqlConsultaFaturasSobre wraps it, or another inner query with
 * the same columns, with data computed per row. AbreConsulta puts the filter text in, sets the day
 * and account type and opens the result; RestauraConsulta brings the unfiltered text back.
 * InsereMail writes its row at once, while InsereAnexo only fills a cache, which needs AbreFila
 * before it and AplicaAnexos after it, since FechaFila drops what is still pending.
 */
#include "ZVDIMPFA.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUUpSQL.h"

#include <QDateTime>

// Set by CriaDmImprimeFatura and cleared by the destructor, so it is null before the first call
// and again after the instance is destroyed.
TdmImprimeFatura* dmImprimeFatura = nullptr;

TdmImprimeFatura* CriaDmImprimeFatura()
{
    // Later calls return the same instance, so its queries and their SQL text are shared by
    // everyone who asks here.
    if (!dmImprimeFatura)
        dmImprimeFatura = new TdmImprimeFatura();
    return dmImprimeFatura;
}

// The lambda ignores the QObject it is handed: the instance gets no owner and no connection of its
// own, so Conexao() falls back to ConexaoPadrao().
static TRegistraCriacaoInicial s_registro(300, "dmImprimeFatura", [](QObject*) -> QObject* { return CriaDmImprimeFatura(); });

namespace {

// Reads the literal as Latin-1, one byte per character. Keep these texts to plain ASCII: an
// accented letter in a UTF-8 source would come out as two wrong characters.
QString N(const char* t) { return QString::fromLatin1(t); }

// A document (digits of the address's, else the customer's) with CPF or CNPJ punctuation.
QString DocumentoFormatado()
{
    // TRANSLATE maps '0' to itself and drops the other listed characters, which have no
    // counterpart in the target. The '0' is there because Oracle returns NULL for an empty target
    // string.
    const QString d = N("TRANSLATE(COALESCE(ENDE.NUMDOC, INT.CLIDOCCLI), '0./-', '0')");
    // Punctuation goes in by position, so the digits must be complete with their leading zeros.
    // With FLGTIP 0, 12345678909 becomes 123.456.789-09; otherwise 12345678000195 becomes
    // 12.345.678/0001-95. A null FLGTIP takes the second form, and a null document stays null
    // instead of printing bare punctuation.
    return N("CASE WHEN COALESCE(ENDE.NUMDOC, INT.CLIDOCCLI) IS NULL THEN NULL WHEN INT.FLGTIP = 0 THEN ")
        + QStringLiteral("SUBSTR(%1,1,3)||'.'||SUBSTR(%1,4,3)||'.'||SUBSTR(%1,7,3)||'-'||SUBSTR(%1,10,2)").arg(d)
        + N(" ELSE ")
        + QStringLiteral("SUBSTR(%1,1,2)||'.'||SUBSTR(%1,3,3)||'.'||SUBSTR(%1,6,3)||'/'||SUBSTR(%1,9,4)||'-'||SUBSTR(%1,13,2)").arg(d)
        + N(" END AS DOCCLIFORMATADO,");
}

// The columns of the instalment's title and bank (alias TIT, ITAU, HSBC, CTB, CCB, CRB, ECB, BXC).
QStringList ColunasTitulo()
{
    // COALESCE to '' keeps one missing digit from turning a whole concatenation null in
    // PostgreSQL. The columns for a single bank are null for titles of other banks. LPAD fills the
    // short numbers, so agency '123' gives '0123', but it also cuts longer ones to the width. In
    // the '341' form a NOSNUM of '123456789' under CARBCO '109' reads '109/12345678-9'. Each line
    // has to end in a comma, with no blank after it, because ConsultaInterna cuts the last
    // character.
    return {
        N("CRB.APECRB, CCB.CARBCO,"),
        N("COALESCE(TIT.NUMAGE,'')||'-'||COALESCE(CTB.DIGAGE,'')||'/'||COALESCE(TIT.CTACRR,'')||'-'||COALESCE(CTB.DIGCRR,'') AS AGCONTACORR,"),
        N("CASE WHEN HSBC.CODBCO = '399' THEN COALESCE(HSBC.NUMAGE,'')||'/'||COALESCE(HSBC.CTACRR,'') END AS AGCONTACORRHSBC,"),
        N("CASE WHEN HSBC.CODBCO = '399' THEN HSBC.NOSNUM END AS NOSNUMHSCB,"),
        N("CASE WHEN ITAU.CODBCO = '341' THEN LPAD(TRANSLATE(ITAU.NUMAGE,'0-. ','0'),4,'0')||'/'||"
          "LPAD(TRANSLATE(ITAU.CTACRR,'0-. ','0'),5,'0')||'-'||COALESCE(CTB.DIGCRR,'') END AS AGCONTACORRITAU,"),
        N("CASE WHEN ITAU.CODBCO = '341' THEN COALESCE(CCB.CARBCO,'')||'/'||LPAD(TRIM(SUBSTR(ITAU.NOSNUM,1,8)),8,'0')||'-'||"
          "COALESCE(SUBSTR(ITAU.NOSNUM,9,1),'') END AS NOSNUMITAU,"),
        N("CASE WHEN CTB.CODBCO = '237' THEN LPAD(TRANSLATE(CTB.NUMAGE,'0-. ','0'),4,'0')||'-'||COALESCE(CTB.DIGAGE,'')||'/'||"
          "LPAD(TRANSLATE(CTB.CTACRR,'0-. ','0'),5,'0')||'-'||COALESCE(CTB.DIGCRR,'') END AS AGCONTACORRBRADESCO,"),
        N("CASE WHEN CTB.CODBCO = '237' THEN LPAD(COALESCE(CCB.CARBCO,''),2,'0')||'/'||LPAD(TRIM(SUBSTR(TIT.NOSNUM,1,11)),11,'0')||'-'||"
          "COALESCE(SUBSTR(TIT.NOSNUM,12,1),'') END AS NOSNUMBRADESCO,"),
        N("TIT.NUMAGE AS AGENCIA, TIT.ACEITE, TIT.CODFIL AS CODFILTIT, TIT.SEQUEN AS SEQUENTIT,"),
        N("FormataNossoNumero(TIT.NOSNUM, CCB.CARBCO, CRB.APECRB, TIT.CODBCO, BXC.CODCNV, TIT.DATVEN) AS NOSNUM,"),
        N("ECB.SIGECB,"),
        N("FormataConvenio(BXC.CODCNV, CCB.CODCCB, CRB.APECRB, CTB.CODBCO) AS CODCNV,"),
        N("FormataAgenciaConta(CTB.CODBCO, CTB.NUMAGE, CTB.DIGAGE, CTB.CTACRR, CTB.DIGCRR, CTB.DIGA_C, CTB.NUMAGE_NOSNUM,"
          " CTB.DIGAGE_NOSNUM, CCB.CODCCB, CCB.CARCCB, CRB.APECRB, BXC.CODCNV) AS AGECRR,"),
    };
}

// The inner query (alias INT): one row per instalment and billed entry.
QStringList ConsultaInterna()
{
    // Entries and instalments are joined to the invoice independently, so their rows multiply: 3
    // instalments and 5 entries give 15 rows, each entry repeated under each instalment. Summing
    // VLRLAN over the whole result would therefore count it three times.
    QStringList l{N("SELECT")};
    // The choice rests on CONBOL alone: a customer with CONBOL set whose contact has no e-mail
    // gets null here, not the SPC address.
    l << SqlColunasParcelaFatura() << N("CASE WHEN CLI.CONBOL IS NOT NULL THEN CON.E_MAIL ELSE SPC.E_MAIL END AS E_MAIL,");
    l << ColunasTitulo();
    // Without this the text would read "AS AGECRR, FROM" and fail. A column added after this step
    // would need its own comma handling.
    l.last().chop(1);  // the last column's comma
    // JOIN binds tighter than the comma, so CFG cannot be named in the ON clauses; it is tied in
    // only by FAT.CODSER = CFG.SERIE_FAT_CC in the WHERE. The TIT, ITAU and HSBC joins look for
    // the same title, the last two limited to one bank. Their FLGEST tests stand in the ON clause
    // so that an instalment without a title still gives a row; in the WHERE they would drop it.
    // The ":FILTROS" slot closes the WHERE, so its text must be empty or begin with AND.
    l << N("FROM ZV_CFG CFG, ZV_CLI CLI")
      << N("INNER JOIN ZV_VEN FAT ON FAT.FILCLI = CLI.FILCLI AND FAT.CODCLI = CLI.CODCLI")
      << N("INNER JOIN ZV_REC REC ON REC.CODFIL = FAT.CODFIL AND REC.SEQUEN = FAT.SEQUEN AND REC.SUBPAR = ' 0'")
      << N("INNER JOIN ZV_CCC CCC ON CCC.FILFAT = FAT.CODFIL AND CCC.SEQFAT = FAT.SEQUEN")
      << N("INNER JOIN ZV_PLA PLA ON PLA.FILPGT = FAT.FILPGT AND PLA.CODPGT = FAT.CODPGT")
      << N("INNER JOIN TD_CCC DCCC ON DCCC.CODTAB = CCC.TIPCCC")
      << N("INNER JOIN ZV_CLI CCLI ON CCLI.FILCLI = CCC.FILCLI AND CCLI.CODCLI = CCC.CODCLI")
      << N("LEFT JOIN ZV_TIT TIT ON TIT.FILREC = REC.CODFIL AND TIT.SEQREC = REC.SEQUEN AND TIT.PARREC = REC.NUMPAR"
           " AND TIT.SUBREC = REC.SUBPAR AND TIT.FLGEST <> 'C'")
      << N("LEFT JOIN ZV_TIT ITAU ON ITAU.FILREC = REC.CODFIL AND ITAU.SEQREC = REC.SEQUEN AND ITAU.PARREC = REC.NUMPAR"
           " AND ITAU.SUBREC = REC.SUBPAR AND ITAU.FLGEST <> 'C' AND ITAU.CODBCO = '341'")
      << N("LEFT JOIN ZV_TIT HSBC ON HSBC.FILREC = REC.CODFIL AND HSBC.SEQREC = REC.SEQUEN AND HSBC.PARREC = REC.NUMPAR"
           " AND HSBC.SUBREC = REC.SUBPAR AND HSBC.FLGEST <> 'C' AND HSBC.CODBCO = '399'")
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
      << N("WHERE REC.FLGEST <> 'X'")
      << N("AND FAT.DATHOR between TO_DATE(CAST(:DATA AS VARCHAR(10)) || ' 00:00:00','DD/MM/YYYY HH24:MI:SS')")
      << N("and TO_DATE(CAST(:DATA AS VARCHAR(10)) || ' 23:59:59','DD/MM/YYYY HH24:MI:SS')")
      << N("AND FAT.CODSER = CFG.SERIE_FAT_CC") << N("AND FAT.NUMECF = '000'") << N("AND CCC.TIPCCC = :CODIGOCCC")
      << N("AND FAT.FLGEST <> 'C'") << N("AND CCC.STATUS <> 'F'") << N("AND CCC.STATUS <> 'S'") << N(":FILTROS");
    return l;
}

} // namespace

QStringList SqlColunasTituloFatura() { return ColunasTitulo(); }

QStringList SqlColunasParcelaFatura()
{
    // VLRPAR is text for printing, while VALORPARCELA keeps the number that the outer query passes
    // to EXTENSO. DATDES counts back from the due date: due on 20/05 with DIAANT 5 gives 15/05,
    // and a null DIAANT gives the due date itself. A 'RETIRADA' above zero is shown as
    // 'PAGAMENTO'; at zero or below it keeps its name and gets its branch and sequence in brackets
    // after the complement.
    return {
        N("CCC.DATOPE, CCC.VLRLAN, CCC.PLACAS,"),
        N("CASE WHEN CCC.NUMDOC = 'DEPOSITO' THEN 'PAGAMENTO' WHEN CCC.NUMDOC = 'RETIRADA' AND CCC.VLRLAN > 0 THEN 'PAGAMENTO'"
          " ELSE CCC.NUMDOC END AS NUMDOC,"),
        N("COALESCE(CCC.PLACAS,'')||' '||CASE WHEN CCC.NUMDOC = 'RETIRADA' AND CCC.VLRLAN <= 0 THEN COALESCE(CCC.COMPLE,'')||"
          "'('||CCC.CODFIL||'/'||CCC.SEQUEN||')' ELSE COALESCE(CCC.COMPLE,'') END AS COMPLE,"),
        N("VEN.CODSER AS VEN_CODSER, VEN.NUMNOT AS VEN_NUMNOT, NTA.NUMNOT AS NF,"),
        N("FAT.DATHOR, FAT.CODFIL, FAT.CODSER, FAT.NUMNOT, FAT.FILCLI, FAT.CODCLI, FAT.ENDCOB, FAT.FILCOB, FAT.VLRLIQ,"
          " FAT.VLRNOT,"),
        N("ABS(COALESCE(FAT.VLRLIQ,0) - COALESCE(FAT.VLRNOT,0)) AS VLRDES,"),
        N("REC.DATVEN, REC.NUMPAR, TO_CHAR(REC.VLRPAR,'fm999999999990D00') AS VLRPAR, REC.VLRPAR AS VALORPARCELA,"),
        N("(SELECT MAX(PAR.NUMPAR) FROM ZV_REC PAR WHERE PAR.CODFIL = FAT.CODFIL AND PAR.SEQUEN = FAT.SEQUEN) AS PARCELAS,"),
        N("FAT.CODFIL||'/'||FAT.SEQUEN AS CHAVE,"),
        N("REC.CODFIL||'/'||REC.SEQUEN||'/'||REC.NUMPAR||'/'||REC.SUBPAR AS CHAVEREC,"),
        N("CCLI.FILCLI||'/'||CCLI.CODCLI AS CHAVECCC, CCLI.NOMCLI AS CCCNOM, CCLI.GLOBAL AS CCCGLOBAL,"),
        N("CLI.INSEST AS CLIINSEST, CLI.NUMDOC AS CLIDOCCLI, CLI.NOMCLI, CLI.ULTNOM, CLI.CODEXT, CLI.FLGTIP,"),
        N("TO_CHAR(PLA.DESANT,'fm999999999990D00') AS DESANT, TO_CHAR(PLA.ACRDIA,'fm999999999990D00') AS ACRDIA,"),
        N("TRUNC(REC.DATVEN) - COALESCE(PLA.DIAANT,0) AS DATDES, PLA.CARMAX, PLA.DIAANT,"),
        N("DCCC.DESCCC AS NOMCCC, DCCC.ASSCCC, DCCC.TXTCCC,"),
    };
}

// Still holds the ":FILTROS" slot, so it cannot be opened as it stands; AbreConsulta fills the
// slot first.
QStringList SqlConsultaFaturas() { return SqlConsultaFaturasSobre(ConsultaInterna()); }

QStringList SqlConsultaFaturasSobre(const QStringList& interna)
{
    // The amount in words is cut into three lines of 58 characters, at 1, 59 and 117; whatever
    // passes character 174 is not in them. The last column carries no comma because FROM follows
    // it.
    QStringList l{
        N("SELECT INT.*,"),
        N("FIL.ENDERE AS FILENDERE, FIL.RAZSOC AS FILRAZSOC, FIL.BAIRRO AS FILBAIRRO, FIL.CODCEP AS FILCODCEP,"
          " FIL.UFLOJA AS FILUFLOJA,"),
        N("COALESCE(MFL.NOMCID,'')||' - '||COALESCE(FIL.COMPLE,'') AS FILCOMPLE,"),
        N("SUBSTR(TRANSLATE(FIL.CGCFIL,'0./-','0'),1,2)||'.'||SUBSTR(TRANSLATE(FIL.CGCFIL,'0./-','0'),3,3)||'.'||"
          "SUBSTR(TRANSLATE(FIL.CGCFIL,'0./-','0'),6,3)||'/'||SUBSTR(TRANSLATE(FIL.CGCFIL,'0./-','0'),9,4)||'-'||"
          "SUBSTR(TRANSLATE(FIL.CGCFIL,'0./-','0'),13,2) AS FILCGCFIL,"),
        N("ENDE.ENDERE AS endere, ENDE.CODCEP AS codcep, ENDE.CODDDD AS codddd, ENDE.LOCTRA AS loctra,"
          " REG.REGIAO AS regiao, ENDE.CODLOG AS codlog, ENDE.FLGNAC AS flgnac, ENDE.ESTRAN AS estran,"
          " ENDE.CONTAT AS contat, ENDE.NUMERO AS numero, ENDE.BAIRRO AS bairro,"
          " COALESCE(MUN.NOMCID, ENDE.NOMCID) AS nomcid, ENDE.SIGEST AS sigest, ENDE.COMPLE AS comend,"),
        // The customer's own columns come out of INT as CLIINSEST/CLIDOCCLI: PostgreSQL folds
        // unquoted names to lower case, so INSEST and insest (or DOCCLI and doccli) would be
        // one column twice.
        N("COALESCE(ENDE.INSEST, INT.CLIINSEST) AS insest, COALESCE(ENDE.NUMDOC, INT.CLIDOCCLI) AS doccli,"),
        N("'Tipo de C/C:'||INT.NOMCCC AS DESCCC,"),
        N("EXTENSO(INT.VLRLAN) AS LANCPOREXTENSO, EXTENSO(INT.VALORPARCELA) AS PARCELAPOREXTENSO,"),
        N("SUBSTR(EXTENSO(INT.VALORPARCELA),1,58) AS PARCELAEXTLIN1, SUBSTR(EXTENSO(INT.VALORPARCELA),59,58) AS PARCELAEXTLIN2,"
          " SUBSTR(EXTENSO(INT.VALORPARCELA),117,58) AS PARCELAEXTLIN3,"),
        DocumentoFormatado(),
        N("CASE WHEN INT.FLGTIP = 0 THEN COALESCE(INT.NOMCLI,'')||' '||COALESCE(INT.ULTNOM,'') ELSE INT.ULTNOM END AS NOMECLIENTE,"),
        N("INT.FILCLI||'/'||INT.CODCLI AS CLIENTE,"),
        N("CalcCodBarrasBoleto(INT.CODFILTIT, INT.SEQUENTIT, 1) AS CODBAR,"),
        N("CalcCodBarrasBoleto(INT.CODFILTIT, INT.SEQUENTIT, 0) AS CODIGO,"),
        N("MensagensTitulo(INT.CODFILTIT, INT.SEQUENTIT) AS MENSAGENS"),
        N("FROM ("),
    };
    // The inner text goes between the brackets unchanged, so it must be a complete SELECT without
    // a final comma or semicolon. It also has to supply what the joins and the ORDER BY name, such
    // as FILCOB, ENDCOB, CODFIL, CHAVEREC and CHAVECCC. TD_FIL is an inner join: an invoice whose
    // branch is not there gives no rows. CHAVEREC leads the order so that all entries of one
    // instalment come together.
    l << interna;
    // The collection address is a left join: an invoice without one still prints (with its
    // address lines blank).
    l << N(") INT")
      << N("LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = INT.FILCLI AND ENDE.CODCLI = INT.CODCLI AND ENDE.CODFIL = INT.FILCOB"
           " AND ENDE.NUMEND = INT.ENDCOB")
      << N("INNER JOIN TD_FIL FIL ON FIL.CODFIL = INT.CODFIL")
      << N("LEFT JOIN TD_REG REG ON REG.CODTAB = ENDE.REGIAO")
      << N("LEFT JOIN ZV_MUN MUN ON MUN.CODIGO = ENDE.CODCID")
      << N("LEFT JOIN ZV_MUN MFL ON MFL.CODIGO = FIL.CODCID")
      << N("ORDER BY INT.CHAVEREC, INT.FILCLI, INT.CODCLI, INT.CCCNOM, INT.CHAVECCC, INT.DATOPE");
    return l;
}

// The connection is stored in the initialiser list, before the body calls Nova, which passes it to
// every query. Null is allowed and means the default connection.
TdmImprimeFatura::TdmImprimeFatura(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(N("dmImprimeFatura"));
    qrConsulta = Nova("qrConsulta", SqlConsultaFaturas());
    qrCliente = Nova("qrCliente", {N("SELECT FILCLI,CODCLI,NOMCLI FROM ZV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    qrCFG = Nova("qrCFG", {N("SELECT CATEG1, CATEG2, CATEG3 FROM ZV_CFG")});
    qrCateg1 = Nova("qrCateg1", {N("SELECT * FROM TD_CT1 ORDER BY NOMCT1")});
    qrCateg2 = Nova("qrCateg2", {N("SELECT * FROM TD_CT2 ORDER BY NOMCT2")});
    qrCateg3 = Nova("qrCateg3", {N("SELECT * FROM TD_CT3 ORDER BY NOMCT3")});
    // Created without SQL; AbreListas gives it its text before opening it. The other queries made
    // with a name alone also need a text before use.
    qrContaCorrente = Nova("qrContaCorrente");
    qrPortador = Nova("qrPortador", {N("SELECT * FROM TD_COB")});
    qrUsuario = Nova("qrUsuario", {N("SELECT E_MAIL FROM ZV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU")});
    qrSeqMail = Nova("qrSeqMail");
    qrInsereMail = Nova("qrInsereMail");
    // The CODFIL IS NULL condition is meant to match nothing: the dataset supplies the columns for
    // appended rows without loading the queue. The same goes for qrAnexos.
    qrMail = Nova("qrMail", {N("SELECT * FROM ZV_MAI WHERE CODFIL IS NULL")});
    qrAnexos = Nova("qrAnexos", {N("SELECT * FROM ZV_ANX WHERE CODFIL IS NULL")});
    qrCodBarra = Nova("qrCodBarra");
    qrCodigo = Nova("qrCodigo");
    qrUsoGeral = Nova("qrUsoGeral");
    updConsulta = new TZELVARUpdateSQL(this);
    updConsulta->setObjectName(N("updConsulta"));
    qrConsulta->SetUpdateObject(updConsulta);
    // With cached updates, Post keeps the row in memory until ApplyUpdates. That lets attachments
    // be prepared first and written later, inside the caller's transaction.
    for (TZQuery* q : {qrConsulta, qrMail, qrAnexos})
        q->CachedUpdates = true;
    updMail = new TZELVARUpdateSQL(this);
    updMail->setObjectName(N("updMail"));
    // Only an insert statement is given, here and in updAnexos, so these datasets serve for
    // appending; editing or deleting rows through them would need statements of their own.
    updMail->InsertSQL().Assign(
        {N("INSERT INTO ZV_MAI (CODFIL, FILCLI, CODCLI, FILUSU, CODUSU, SEQUEN, DATSOL, EXCLUI, MAIENV, MAI_TO, MAI_FR,"
           " TIPMSG, ASSUNT, TEXTOS)"),
         N("VALUES (:CODFIL, :FILCLI, :CODCLI, :FILUSU, :CODUSU, :SEQUEN, :DATSOL, :EXCLUI, :MAIENV, :MAI_TO, :MAI_FR,"
           " :TIPMSG, :ASSUNT, :TEXTOS)")});
    qrMail->SetUpdateObject(updMail);
    updAnexos = new TZELVARUpdateSQL(this);
    updAnexos->setObjectName(N("updAnexos"));
    updAnexos->InsertSQL().Assign({N("INSERT INTO ZV_ANX (CODFIL, SEQUEN, NOMANX, ANEXO, SEQMAI)"),
                                   N("VALUES (:CODFIL, :SEQUEN, :NOMANX, :ANEXO, :SEQMAI)")});
    qrAnexos->SetUpdateObject(updAnexos);
}

TdmImprimeFatura::~TdmImprimeFatura()
{
    // Destroying some other instance must not clear the global, so it is reset only when it points
    // here. Afterwards CriaDmImprimeFatura builds a new one instead of returning a dangling
    // pointer.
    if (dmImprimeFatura == this)
        dmImprimeFatura = nullptr;
}

TZConnection* TdmImprimeFatura::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// An empty list leaves the SQL unset for the caller to assign later. The query is given the stored
// connection, null included.
TZQuery* TdmImprimeFatura::Nova(const char* nome, const QStringList& sql)
{
    auto* q = new TZQuery(m_conexao, this);
    q->Name = N(nome);
    q->setObjectName(N(nome));
    if (!sql.isEmpty())
        q->SQL().Assign(sql);
    return q;
}

void TdmImprimeFatura::RestauraConsulta()
{
    // Closed before the text changes, so no rows of an earlier run stay behind a different SQL
    // text.
    qrConsulta->Close();
    qrConsulta->SQL().Assign(SqlConsultaFaturas());
}

// Starts from a fresh text at each call, so no filter of an earlier print remains. `data` must be
// text as dd/mm/yyyy, because the SQL adds the hours to it and converts it with that mask.
// `filtros` goes into the SQL as it is, so its values must already be quoted or numeric, as
// FiltroFaturas delivers them.
void TdmImprimeFatura::AbreConsulta(const QString& data, qint64 tipo, const QString& filtros)
{
    qrConsulta->Close();
    QStringList linhas = SqlConsultaFaturas();
    // Done before the text is assigned: a name with a colon would otherwise be taken for a
    // parameter, like :DATA.
    for (QString& l : linhas)
        l.replace(N(":FILTROS"), filtros);
    qrConsulta->SQL().Assign(linhas);
    // The name occurs twice in the SQL, for the start and the end of the day; setting it by name
    // once serves both.
    qrConsulta->ParamByName(N("DATA")).SetValue(data);
    qrConsulta->ParamByName(N("CODIGOCCC")).SetValue(tipo);
    qrConsulta->Open();
}

void TdmImprimeFatura::AbreListas()
{
    qrContaCorrente->Close();
    qrContaCorrente->SQL().Assign({N("SELECT * FROM TD_CCC")});
    // Closing before opening forces a new read, so changes made to these tables since the last
    // call show up.
    for (TZQuery* q : {qrContaCorrente, qrPortador, qrCFG, qrCateg1, qrCateg2, qrCateg3}) {
        q->Close();
        q->Open();
    }
}

void TdmImprimeFatura::FechaListas()
{
    // Also closes qrConsulta and qrCliente, which AbreListas does not open; they are opened by
    // AbreConsulta and NomeCliente.
    for (TZQuery* q : {qrPortador, qrConsulta, qrCateg1, qrCateg2, qrCateg3, qrCFG, qrCliente})
        q->Close();
}

QString TdmImprimeFatura::CampoTipo(const QString& tipo, const QString& campo)
{
    TZQuery* q = qrContaCorrente;
    // Needs AbreListas to have run; otherwise the answer is an empty string, not an error. A blank
    // code is turned away here because it would convert to 0 and could match a type coded 0.
    if (!q->Active() || tipo.trimmed().isEmpty())
        return QString();
    // Reads by row number instead of moving the current record. Codes are compared as numbers, so
    // ' 3' and '03' both find type 3.
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValorLinha(i, q->IndiceCampo(N("CODTAB"))).toString().trimmed().toLongLong() == tipo.trimmed().toLongLong())
            return q->ValorLinha(i, q->IndiceCampo(campo)).toString();
    return QString();
}

QString TdmImprimeFatura::EmailUsuario(const QString& filusu, const QString& codusu)
{
    // Closed first so that the new parameter values take effect on the next Open; on an open query
    // the old row would remain.
    qrUsuario->Close();
    qrUsuario->ParamByName(N("FILUSU")).SetValue(filusu);
    qrUsuario->ParamByName(N("CODUSU")).SetValue(codusu);
    qrUsuario->Open();
    return qrUsuario->IsEmpty() ? QString() : qrUsuario->FieldByName(N("E_MAIL")).AsString();
}

QString TdmImprimeFatura::NomeCliente(const QString& filcli, const QString& codcli)
{
    qrCliente->Close();
    qrCliente->ParamByName(N("FILCLI")).SetValue(filcli);
    qrCliente->ParamByName(N("CODCLI")).SetValue(codcli);
    qrCliente->Open();
    return qrCliente->IsEmpty() ? QString() : qrCliente->FieldByName(N("NOMCLI")).AsString();
}

bool TdmImprimeFatura::AbaterDescontoNF()
{
    // Takes over the shared scratch query and replaces its SQL, so no caller may be reading
    // qrUsoGeral across this call. A missing configuration row, or any value other than exactly
    // 'T', counts as false.
    qrUsoGeral->Close();
    qrUsoGeral->SQL().Assign({N("SELECT ABATER_DESCONTO_NF FROM ZV_CFG")});
    qrUsoGeral->Open();
    const bool t = !qrUsoGeral->IsEmpty() && qrUsoGeral->FieldByName(N("ABATER_DESCONTO_NF")).AsString() == N("T");
    qrUsoGeral->Close();
    return t;
}

// Each call takes a new number from the sequence, so keep the result when a mail and its
// attachments must carry the same one. The value 1234 comes back as six blanks followed by 1234.
QString TdmImprimeFatura::ProximaSequenciaMail()
{
    qrSeqMail->Close();
    qrSeqMail->SQL().Assign({MontaSqlSequencia(N("sqMAI"))});
    qrSeqMail->Open();
    const QString s = PreencheEsquerda(qrSeqMail->FieldByName(N("SEQUEN")).AsString().trimmed(), QLatin1Char(' '), 10);
    qrSeqMail->Close();
    return s;
}

void TdmImprimeFatura::InsereMail(const QString& sequen, const QString& filcli, const QString& codcli, const QString& para,
                                  const QString& de, const QString& assunto, const QString& texto)
{
    // Runs its own INSERT and does not touch qrMail or its cache, so the row is written on this
    // call and FechaFila cannot take it back. The branch and user come from the session, and
    // DATSOL from this machine's clock, not the server's.
    TZQuery* q = qrInsereMail;
    q->Close();
    q->SQL().Assign({N(" INSERT INTO ZV_MAI (CODFIL, FILCLI, CODCLI, FILUSU, CODUSU, SEQUEN, DATSOL, EXCLUI "),
                     N(" , MAIENV, MAI_TO, MAI_FR, TIPMSG, ASSUNT, TEXTOS )"), N(" VALUES"),
                     N("(:CODFIL, :FILCLI, :CODCLI, :FILUSU, :CODUSU, :SEQUEN, :DATSOL, :EXCLUI"),
                     N(" , :MAIENV, :MAI_TO, :MAI_FR, :TIPMSG, :ASSUNT, :TEXTOS )")});
    q->ParamByName(N("CODFIL")).SetValue(FilialAtual);
    q->ParamByName(N("FILCLI")).SetValue(filcli);
    q->ParamByName(N("CODCLI")).SetValue(codcli);
    q->ParamByName(N("FILUSU")).SetValue(FilialUsuario);
    q->ParamByName(N("CODUSU")).SetValue(CodigoUsuario);
    q->ParamByName(N("SEQUEN")).SetValue(sequen);
    q->ParamByName(N("DATSOL")).SetValue(QDateTime::currentDateTime());
    q->ParamByName(N("EXCLUI")).SetValue(N("F"));
    q->ParamByName(N("MAIENV")).SetValue(N("F"));
    q->ParamByName(N("MAI_TO")).SetValue(para);
    q->ParamByName(N("MAI_FR")).SetValue(de);
    q->ParamByName(N("TIPMSG")).SetValue(N("T"));
    q->ParamByName(N("ASSUNT")).SetValue(assunto);
    q->ParamByName(N("TEXTOS")).SetAsMemo(texto);
    q->ExecSQLLote(1);
}

void TdmImprimeFatura::InsereAnexo(const QString& seqmai, const QString& nome, const QString& anexo)
{
    // qrAnexos must be open (AbreFila) before a row can be appended. Post only places it in the
    // cache; without AplicaAnexos it never reaches the table.
    qrAnexos->Append();
    qrAnexos->FieldByName(N("CODFIL")).SetValue(FilialAtual);
    qrAnexos->FieldByName(N("SEQMAI")).SetValue(seqmai);
    qrAnexos->FieldByName(N("NOMANX")).SetValue(nome);
    qrAnexos->FieldByName(N("ANEXO")).SetValue(anexo);
    qrAnexos->Post();
}

// Writes the cached rows through the insert statement of updAnexos; call it before FechaFila.
void TdmImprimeFatura::AplicaAnexos() { qrAnexos->ApplyUpdates(); }

void TdmImprimeFatura::AbreFila()
{
    for (TZQuery* q : {qrMail, qrAnexos}) {
        q->Close();
        q->Open();
    }
}

void TdmImprimeFatura::FechaFila()
{
    // Attachments that were never applied, for instance after a failed run, are discarded here so
    // that they cannot be sent with a later batch.
    if (qrAnexos->UpdatesPending())
        qrAnexos->CancelUpdates();
    qrMail->Close();
    qrAnexos->Close();
}
