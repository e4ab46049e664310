// The print datasets of the DAV movement's data module: the header of the DAV with its
// customer, addresses, plan, seller and branch; the notes that billed it; the marked items
// (built at print time); services, additional services, indicators, relatives and contacts,
// tasks and sellers.
#include "ZVDHIORC.h"

#include "ZVUDataSet.h"
#include "ZVUSQLAD.h"

namespace {

// Header row of the DAV. Customer, branch, address, plan and seller come through left joins, so a
// missing one leaves nulls but still prints the DAV; ZV_CFG is cross joined and must hold a row.
// CLI_NUMDOC takes the linked customer's document when the customer's own is blank. NUMPED2 puts
// '00' before the number, so 00012345 becomes 0000012345, the form NormalizaNumeroDav cuts back.
// TOTITE is the total without VLRFRE and VLRDES: 1000 with 50 and 20 gives 930, a null in either
// counting as zero.
const char* const SqlPedido = R"SQL(
SELECT ORC.*,
       CASE ORC.TIPPED WHEN 'O' THEN 'ORCAMENTO' WHEN 'S' THEN 'ORDEM DE SERVICO' WHEN 'P' THEN 'PRE-VENDA' ELSE '' END
           AS DES_TIPPED,
       CAST('00' || ORC.NUMPED AS VARCHAR(10)) AS NUMPED2, CLI.NOMCLI, CLI.ULTNOM,
       COALESCE(NULLIF(TRIM(CLI.NUMDOC), ''), VIN.NUMDOC) AS CLI_NUMDOC, SPC.E_MAIL,
       TRIM(CLI.NOMCLI) || ' ' || TRIM(CLI.ULTNOM) AS NOME_COMPLETO,
       FIL.RAZSOC, FIL.CGCFIL, '(' || COALESCE(FIL.DDDFIL, '') || ') ' || COALESCE(FIL.FONFIL, '') AS FONFIL,
       MFI.NOMCID AS FIL_NOMCID,
       EENT.ENDERE AS EENT_ENDERE, EENT.COMPLE AS EENT_COMPLE, EENT.NUMERO AS EENT_NUMERO, EENT.BAIRRO AS EENT_BAIRRO,
       EENT.NOMCID AS EENT_NOMCID, EENT.SIGEST AS EENT_SIGEST, EENT.CODCEP AS EENT_CODCEP, EENT.TIPEND AS EENT_TIPEND,
       EFAT.ENDERE AS EFAT_ENDERE, EFAT.NUMERO AS EFAT_NUMERO, EFAT.BAIRRO AS EFAT_BAIRRO, EFAT.NOMCID AS EFAT_NOMCID,
       EFAT.SIGEST AS EFAT_SIGEST,
       ECOB.ENDERE AS ECOB_ENDERE, ECOB.NUMERO AS ECOB_NUMERO, ECOB.BAIRRO AS ECOB_BAIRRO, ECOB.COMPLE AS ECOB_COMPLE,
       ECOB.LOCTRA AS ECOB_LOCTRA, ECOB.CODCEP AS ECOB_CODCEP, ECOB.CODLOG AS ECOB_CODLOG, ECOB.NOMCID AS ECOB_NOMCID,
       ECOB.SIGEST AS ECOB_SIGEST,
       ORC.VLRTOT - COALESCE(ORC.VLRFRE, 0) - COALESCE(ORC.VLRDES, 0) AS TOTITE,
       PLA.DESPGT AS PLA_DESPGT, PLA.APEPGT AS PLA_APEPGT,
       VEND.APEUSU AS VEND_APEUSU, VEND.NOMUSU AS VEND_NOMUSU, SUP.APEUSU AS SUP_APEUSU, SUP.NOMUSU AS SUP_NOMUSU,
       TAP.DESAPR, VPE.MOTVPE, CFG.ENVIAR_ENTREGA
  FROM ZV_ORC ORC
 CROSS JOIN ZV_CFG CFG
  LEFT JOIN ZV_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI
  LEFT JOIN ZV_CLI VIN ON VIN.FILCLI = CLI.FILVIN AND VIN.CODCLI = CLI.CODVIN
  LEFT JOIN ZV_SPC SPC ON SPC.FILCLI = ORC.FILCLI AND SPC.CODCLI = ORC.CODCLI
  LEFT JOIN TD_FIL FIL ON FIL.CODFIL = ORC.CODFIL
  LEFT JOIN ZV_MUN MFI ON MFI.CODIGO = FIL.CODCID
  LEFT JOIN ZV_END EENT ON EENT.FILCLI = ORC.FILCLI AND EENT.CODCLI = ORC.CODCLI
                       AND EENT.CODFIL = COALESCE(ORC.FILENT, CLI.FILEND) AND EENT.NUMEND = COALESCE(ORC.NUMENT, CLI.NUMEND)
  LEFT JOIN ZV_END EFAT ON EFAT.FILCLI = ORC.FILCLI AND EFAT.CODCLI = ORC.CODCLI
                       AND EFAT.NUMEND = (SELECT MIN(E.NUMEND) FROM ZV_END E WHERE E.FILCLI = ORC.FILCLI
                                             AND E.CODCLI = ORC.CODCLI AND E.USA_NF = 'T')
  LEFT JOIN ZV_END ECOB ON ECOB.FILCLI = ORC.FILCLI AND ECOB.CODCLI = ORC.CODCLI
                       AND ECOB.NUMEND = (SELECT MIN(E.NUMEND) FROM ZV_END E WHERE E.FILCLI = ORC.FILCLI
                                             AND E.CODCLI = ORC.CODCLI AND E.ENDCOB = 'T')
  LEFT JOIN ZV_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT
  LEFT JOIN ZV_USU VEND ON VEND.FILUSU = ORC.FILVEN AND VEND.CODUSU = ORC.CODVEN
  LEFT JOIN ZV_USU SUP ON SUP.FILUSU = VEND.FILSUP AND SUP.CODUSU = VEND.CODSUP
  LEFT JOIN TD_APR TAP ON TAP.CODTAB = ORC.CHVAPR
  LEFT JOIN TD_VPE VPE ON VPE.CODTAB = ORC.CODVPE
 WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED
)SQL";

// Reaches the notes through the sale each item points to (FILIVE, SEQIVE). Items not yet billed
// find no sale and drop out, and DISTINCT keeps one row when several items went out on the same
// note. A DAV with nothing billed gives an empty dataset.
const char* const SqlDocFis = R"SQL(
SELECT DISTINCT VEN.NUMNOT, VEN.CODSER, VEN.NUMECF
  FROM ZV_IOR IOR
 INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IOR.FILIVE AND VEN.SEQUEN = IOR.SEQIVE
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
 ORDER BY 1, 2, 3
)SQL";

// Service rows are the items with SERITE filled, the very rows AbreItensImpressao leaves out, so
// no row prints in both datasets. TOTAL is repeated on every row of the same SERITE: two services
// of 30 and 20 under one item both carry 50, so it must not be summed again. The services of the
// whole DAV come, not only those under marked items.
const char* const SqlServicos = R"SQL(
SELECT IOR.NUMITE, IOR.SERITE, IPR.DESMAT, IPR.ESPMAT, IOR.QTDITE, IOR.VLRCUS, PRO.PERSER, PRO.SUGSER,
       (SELECT SUM(S.VLRCUS) FROM ZV_IOR S WHERE S.CODFIL = IOR.CODFIL AND S.TIPPED = IOR.TIPPED
           AND S.NUMPED = IOR.NUMPED AND S.SERITE = IOR.SERITE) AS TOTAL
  FROM ZV_IOR IOR
 INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR
                           AND IPR.CODTAM = IOR.CODTAM
  LEFT JOIN ZV_PRO PRO ON PRO.FILMAT = IOR.FILMAT AND PRO.CODMAT = IOR.CODMAT
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IOR.SERITE IS NOT NULL
 ORDER BY IOR.NUMITE
)SQL";

// VALIDADE joins the description, the number and the unit chosen by TIPVAL: 12 with '1' ends in
// "12 dia(s)", with '2' in "12 mês(es)". A TIPVAL that is null or not listed falls to the ELSE and
// reads as years. The COALESCE calls matter because a null in a concatenation could blank the
// whole text. Rows without SOMTOT = 'T' are not printed.
const char* const SqlSrvAdicionais = R"SQL(
SELECT SAV.CODFIL, SAV.SEQUEN, SAV.NUMITE, SAV.NUMSER, SAV.VALSAD, SAV.TIPVAL, SAV.VALIDA, SAV.CODSAD, SAV.FLGEST,
       SAV.DATINI, SAV.DATFIM, SAD.DESSAD,
       COALESCE(SAD.DESSAD, '') || ' - ' || COALESCE(CAST(SAV.VALIDA AS VARCHAR(10)), '')
           || CASE SAV.TIPVAL WHEN '0' THEN 'Sem Garantia' WHEN '1' THEN ' dia(s)' WHEN '2' THEN ' mês(es)'
                              ELSE ' ano(s)' END AS VALIDADE
  FROM ZV_SAV SAV
  LEFT JOIN TD_SAD SAD ON SAD.CODTAB = SAV.CODSAD
 WHERE SAV.FILPED = :FILPED AND SAV.NUMPED = :NUMPED AND SAV.TIPPED = :TIPPED AND SAV.SOMTOT = 'T'
 ORDER BY SAV.NUMITE
)SQL";

// Returns no rows on purpose: WHERE 1 = 0 keeps the dataset empty while the CASTs still give it
// named, typed columns, so fields bound to ds_Sug can be found. It has no parameters.
const char* const SqlSugestao = R"SQL(
SELECT CAST(NULL AS VARCHAR(3)) AS FILPGT, CAST(NULL AS VARCHAR(3)) AS CODPGT, CAST(NULL AS VARCHAR(20)) AS APEPGT,
       CAST(NULL AS VARCHAR(60)) AS DESPGT, CAST(NULL AS TIMESTAMP) AS PED_DATPRI, CAST(NULL AS NUMERIC(3)) AS PED_QTDPAR,
       CAST(NULL AS NUMERIC(15,2)) AS PED_VLRPAR, CAST(NULL AS NUMERIC(15,2)) AS PED_VLRENT
  FROM DUAL
 WHERE 1 = 0
)SQL";

// Leaves out the one customer named in ZV_CFG. COALESCE to '~' is needed when that setting is
// null: comparing with null gives unknown, NOT keeps it unknown, and every customer would lose its
// rows; against '~' the comparison is plainly false and the rows stay.
const char* const SqlIndCli = R"SQL(
SELECT IND.*
  FROM TV_IND_CLI IND
 CROSS JOIN ZV_CFG CFG
 WHERE IND.FILCLI = :FILCLI AND IND.CODCLI = :CODCLI
   AND NOT (IND.FILCLI = COALESCE(CFG.VC_FILCLI, '~') AND IND.CODCLI = COALESCE(CFG.VC_CODCLI, '~'))
)SQL";

// One text for two datasets, so their columns stay equal: true gives the contacts whose relation
// has CLACON 'F', false gives the others.
QString SqlContatos(bool parentes)
{
    // The two conditions split the contacts without overlap. COALESCE sends a null CLACON to the
    // second group; a bare <> 'F' would be unknown for it and the contact would appear in neither.
    // The inner join means a contact whose CODREL is not in TD_CON is not listed at all.
    return QStringLiteral("SELECT CON.FILCLI, CON.CODCLI, CON.SEQCON, CON.CONTAT, CON.DDDTEL, CON.TELCON, CON.DDDCEL,"
                          " CON.CELCON, CON.E_MAIL, CON.DATNAS, TCO.DESCON, TCO.CLACON"
                          "  FROM ZV_CON CON"
                          " INNER JOIN TD_CON TCO ON TCO.CODTAB = CON.CODREL"
                          " WHERE CON.FILCLI = :FILCLI AND CON.CODCLI = :CODCLI AND ")
           + (parentes ? QStringLiteral("TCO.CLACON = 'F'") : QStringLiteral("COALESCE(TCO.CLACON, ' ') <> 'F'"))
           + QStringLiteral(" ORDER BY CON.SEQCON");
}

// Tasks of the whole DAV, whichever items are marked, grouped by item through the order. Situation
// and user are left joined, so a task with an unknown code still prints, without its description.
const char* const SqlTarefas = R"SQL(
SELECT WOR.CODFIL, WOR.SEQUEN, WOR.DESTAR, WOR.ITEPED, WOR.FLGSIT, WOR.FLGEST, WOR.DATINC, SIT.DESSIT, USU.APEUSU
  FROM ZV_WOR WOR
  LEFT JOIN TD_SIT SIT ON SIT.CODTAB = WOR.FLGSIT
  LEFT JOIN ZV_USU USU ON USU.FILUSU = WOR.FILUSU AND USU.CODUSU = WOR.CODUSU
 WHERE WOR.FILPED = :FILPED AND WOR.TIPPED = :TIPPED AND WOR.NUMPED = :NUMPED
 ORDER BY WOR.ITEPED, WOR.SEQUEN
)SQL";

// Lists the sellers in ZV_VDD and adds the DAV's own seller as type 'P' only when ZV_VDD does not
// already have him for this DAV. With A in ZV_VDD and A on the DAV the result is one row; with B
// on the DAV it is two. UNION ALL can be used because NOT EXISTS already prevents the repeat.
// There is no ORDER BY, so row order must not be relied on.
const char* const SqlMultVendedor = R"SQL(
SELECT VDD.FILVDD, VDD.CODVDD, VDD.TIPVDD, USU.APEUSU, USU.NOMUSU
  FROM ZV_VDD VDD
  LEFT JOIN ZV_USU USU ON USU.FILUSU = VDD.FILVDD AND USU.CODUSU = VDD.CODVDD
 WHERE VDD.FILPED = :CODFIL AND VDD.TIPPED = :TIPPED AND VDD.NUMPED = :NUMPED
UNION ALL
SELECT ORC.FILVEN, ORC.CODVEN, 'P', USU.APEUSU, USU.NOMUSU
  FROM ZV_ORC ORC
  LEFT JOIN ZV_USU USU ON USU.FILUSU = ORC.FILVEN AND USU.CODUSU = ORC.CODVEN
 WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED
   AND NOT EXISTS (SELECT 1 FROM ZV_VDD VDD WHERE VDD.FILPED = ORC.CODFIL AND VDD.TIPPED = ORC.TIPPED
                      AND VDD.NUMPED = ORC.NUMPED AND VDD.FILVDD = ORC.FILVEN AND VDD.CODVDD = ORC.CODVEN)
)SQL";

// Links a data source name to a member, not to an object: the pointer to member is resolved
// against the instance in use, so one constant table serves every open window without mixing their
// datasets.
struct TFonte {
    const char* dataSource;
    TZQuery* TdmHistoricoOrcamento::*query;
};
// Both FonteDados and FechaImpressao walk this table. A new print dataset needs an entry here,
// otherwise the report cannot find it by name and it stays open, with the previous DAV's rows,
// when the others are closed.
const TFonte Fontes[] = {{"dsPedido", &TdmHistoricoOrcamento::qrPedido},
                         {"dsDocFis", &TdmHistoricoOrcamento::qrDocFis},
                         {"dsItem", &TdmHistoricoOrcamento::qrdyn_Item},
                         {"ds_Servicos", &TdmHistoricoOrcamento::qr_Servicos},
                         {"ds_SrvAdicionais", &TdmHistoricoOrcamento::qr_SrvAdicionais},
                         {"ds_Sug", &TdmHistoricoOrcamento::qr_Sug},
                         {"ds_IndCli", &TdmHistoricoOrcamento::qr_IndCli},
                         {"ds_Parentes", &TdmHistoricoOrcamento::qr_Parentes},
                         {"ds_Contatos", &TdmHistoricoOrcamento::qr_Contatos},
                         {"ds_Tarefas", &TdmHistoricoOrcamento::qr_Tarefas},
                         {"ds_MultVendedor", &TdmHistoricoOrcamento::qr_MultVendedor}};

} // namespace

// Creates the print queries without opening them. It has to run after m_conexao is set and before
// FonteDados, FechaImpressao or AbreImpressao, which use the pointers without testing them.
void TdmHistoricoOrcamento::CriaImpressao()
{
    // Gives each query the module as owner and the same name in objectName and Name.
    auto cria = [this](const char* nome, const QString& sql) {
        auto* q = new TZQuery(m_conexao, this);
        q->setObjectName(QString::fromLatin1(nome));
        q->Name = q->objectName();
        q->SQL().SetText(sql);
        return q;
    };
    // The texts are decoded as UTF-8 because some hold accented literals, such as 'mês(es)' in
    // SqlSrvAdicionais, which a Latin-1 reading would garble on paper.
    qrPedido = cria("qrPedido", QString::fromUtf8(SqlPedido));
    qrDocFis = cria("qrDocFis", QString::fromUtf8(SqlDocFis));
    // Starts with no SQL: the number of placeholders in its IN list depends on how many items are
    // marked, so AbreItensImpressao writes the text at each print.
    qrdyn_Item = cria("qrdyn_Item", QString());
    qr_Servicos = cria("qr_Servicos", QString::fromUtf8(SqlServicos));
    qr_SrvAdicionais = cria("qr_SrvAdicionais", QString::fromUtf8(SqlSrvAdicionais));
    qr_Sug = cria("qr_Sug", QString::fromUtf8(SqlSugestao));
    qr_IndCli = cria("qr_IndCli", QString::fromUtf8(SqlIndCli));
    qr_Parentes = cria("qr_Parentes", SqlContatos(true));
    qr_Contatos = cria("qr_Contatos", SqlContatos(false));
    qr_Tarefas = cria("qr_Tarefas", QString::fromUtf8(SqlTarefas));
    qr_MultVendedor = cria("qr_MultVendedor", QString::fromUtf8(SqlMultVendedor));
}

// The search ignores case, so "DSPEDIDO" also finds qrPedido. The query returned still belongs to
// this module, and the caller must not delete it.
TZQuery* TdmHistoricoOrcamento::FonteDados(const QString& nome) const
{
    for (const TFonte& f : Fontes)
        if (nome.compare(QLatin1String(f.dataSource), Qt::CaseInsensitive) == 0)
            return this->*f.query;
    return nullptr;
}

// Closes the datasets of this instance only. AbreImpressao calls it first.
void TdmHistoricoOrcamento::FechaImpressao()
{
    for (const TFonte& f : Fontes)
        (this->*f.query)->Close();
}

// Needs qrOrcamento placed on the DAV to print and at least one number in itens, since the list
// becomes an SQL IN list. The current row supplies all the keys, so the search must stay open
// until the print datasets are loaded.
void TdmHistoricoOrcamento::AbreImpressao(const QList<int>& itens)
{
    // Everything is closed before any parameter changes, so a failure halfway leaves the later
    // datasets closed instead of holding the previous DAV's rows.
    FechaImpressao();
    TZQuery* orc = qrOrcamento;
    // The keys are read once here, so all the queries opened through abre work on the same DAV and
    // customer.
    const QString codfil = orc->FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString tipped = orc->FieldByName(QStringLiteral("TIPPED")).AsString();
    const QString numped = orc->FieldByName(QStringLiteral("NUMPED")).AsString();
    const QString filcli = orc->FieldByName(QStringLiteral("FILCLI")).AsString();
    const QString codcli = orc->FieldByName(QStringLiteral("CODCLI")).AsString();
    // Fills a query by the names of its parameters, so one helper serves texts that need different
    // keys. CODFIL and FILPED both receive the DAV's branch, as the tables name that column
    // differently. A name not in the chain is bound to an empty string, so a new parameter in a
    // text needs its branch here.
    auto abre = [&](TZQuery* q) {
        for (const QString& p : q->ParamNames()) {
            // Compared in upper case, while ParamByName below gets the name as the query gave it.
            const QString n = p.toUpper();
            QString v;
            if (n == QLatin1String("CODFIL") || n == QLatin1String("FILPED"))
                v = codfil;
            else if (n == QLatin1String("TIPPED"))
                v = tipped;
            else if (n == QLatin1String("NUMPED"))
                v = numped;
            else if (n == QLatin1String("FILCLI"))
                v = filcli;
            else if (n == QLatin1String("CODCLI"))
                v = codcli;
            q->ParamByName(p).SetAsString(v);
        }
        q->Open();
    };
    abre(qrPedido);
    abre(qrDocFis);
    // Does not go through abre, because this query also needs the price table and one parameter
    // per item.
    AbreItensImpressao(itens);
    // These depend only on the keys already read, not on one another's rows. qr_Sug has no
    // parameters, so abre merely opens it.
    for (TZQuery* q : {qr_Sug, qr_IndCli, qr_Parentes, qr_Contatos, qr_Tarefas, qr_Servicos, qr_SrvAdicionais, qr_MultVendedor})
        abre(q);
}

// The marked items (service rows print under their item), each with its table price: an
// item whose grade item has no price in the DAV's price table is left out.
void TdmHistoricoOrcamento::AbreItensImpressao(const QList<int>& itens)
{
    // Service rows are kept out by SERITE IS NULL even when their numbers are in itens;
    // qr_Servicos brings them.
    TZQuery* q = qrdyn_Item;
    TZQuery* orc = qrOrcamento;
    // Builds placeholders, not values: items 3 and 7 give ":I0, :I1", and the loop at the end
    // binds 3 to I0 and 7 to I1.
    QStringList lista;
    for (int i = 0; i < itens.size(); ++i)
        lista << QStringLiteral(":I%1").arg(i);
    TSqlAdd sql(q);
    // The inner SELECT works out PRECOV, so the outer one can use it by name. Table price 100 with
    // RESIPI 10 gives PRECOV 110; sold at 99, TAXDES is -10, VLRDES -11 and, for 2 units, TOTDES
    // -22. A negative value is a discount, and the CASE on zero avoids a division by zero. Stock
    // is SALDOKIT for a product with ZV_KIT rows, otherwise the balance in ZV_SAL; ESTOQUE then
    // subtracts the reserved quantity. MAXITE and MAXORD cover the same item list. The single arg
    // call fills both %1 marks.
    sql.AdicionaLinha(QStringLiteral(R"SQL(
SELECT ITE.*,
       CASE WHEN ITE.PRECOV = 0 THEN 0 ELSE ITE.VLRITE * 100 / ITE.PRECOV - 100 END AS TAXDES,
       CASE WHEN ITE.PRECOV = 0 THEN 0 ELSE ITE.VLRITE - ITE.PRECOV END AS VLRDES,
       ITE.QTDITE * (ITE.VLRITE - ITE.PRECOV) AS TOTDES,
       IUF.RESICM, IUF.MVAVEN, IUF.CODTRI, IUF.CODFIS, IUF.CODCFP, IMU.RESISS, IMU.PERISS, IMU.SITTRI
  FROM (
SELECT IOR.CODFIL, IOR.TIPPED, IOR.NUMPED, IOR.NUMITE, IOR.ORDITE, IOR.QTDITE, IOR.VLRITE, IOR.VLRCUS, IOR.VLRENT,
       IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM, IPR.REFPRO, IPR.UNIDAD, COALESCE(MED.UNIMED, IPR.UNIDAD) AS UNIMED, IPR.DESMAT, IPR.ESPMAT,
       TRIM(TRIM(IPR.DESMAT) || ' ' || TRIM(COALESCE(IPR.ESPMAT, ''))) || ' ' || COALESCE(MAR.DESMAR, '') AS NOMPRO,
       MAR.DESMAR, CAST('' AS VARCHAR(20)) AS CODEXT,
       CASE WHEN IOR.FLGEST = 'C' THEN 'Cancelado - ' ELSE '' END
           || TRIM(TRIM(IPR.DESMAT) || ' ' || TRIM(COALESCE(IPR.ESPMAT, ''))) || ' ' || COALESCE(MAR.DESMAR, '')
           || ' ' || COALESCE(MAR.DESMAR, '') AS LINHAPRO,
       CASE WHEN IOR.FLGEST = 'R' AND COALESCE(IOR.FLGENC, 'F') <> 'T' THEN 'A' ELSE IOR.FLGEST END AS FLGEST,
       CASE IOR.FLGEST WHEN 'C' THEN 'Cancelado' WHEN 'O' THEN 'Concluído' WHEN 'A' THEN 'Em aberto'
                       WHEN 'T' THEN 'Em andamento' WHEN 'E' THEN 'Faturado/Vendido' WHEN 'R' THEN 'Reservado' END AS SITITE,
       CASE WHEN CFG.ENVIAR_ENTREGA = 'T' THEN
            CASE IOR.TIPENT WHEN '6' THEN 'Apenas Orçamento' WHEN '0' THEN 'Cliente Leva' WHEN '4' THEN 'Em Outra Loja'
                            WHEN '1' THEN 'Entrega Direta' WHEN '5' THEN 'Entrega Futura' WHEN '2' THEN 'Loja Entrega'
                            WHEN '3' THEN 'Retira no Depósito' WHEN '7' THEN 'Venda sob Encomenda' END END AS DESTIPENT,
       RPAD(COALESCE(FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, IPR.LOCALI), ' '), 40, ' ') AS LOCALI,
       EQP.NUMSER AS SEREQP, EQP.DESEQP, TEQ.DESTIP, DEP.DESDEP, MUL.DESMUL, FIL.CODCID AS FIL_CODCID,
       PRE.PRECOV * (1 + COALESCE(IPR.RESIPI, 0) / 100) AS PRECOV,
       KIT.QTDEST, COALESCE(KIT.QTDEST, 0) - COALESCE(SAL.RESERV, 0) AS ESTOQUE,
       (SELECT MAX(IVO.FILROM || IVO.SEQROM) FROM ZV_IVO IVO WHERE (IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED
           AND IVO.NUMPED = IOR.NUMPED AND IVO.NUMITE = IOR.NUMITE) OR (IVO.FILIVE = IOR.FILIVE
           AND IVO.SEQIVE = IOR.SEQIVE AND IVO.NUMIVE = IOR.NUMIVE)) AS CHVROM,
       (SELECT MAX(EAN.CODEAN) FROM ZV_EAN EAN WHERE EAN.FILMAT = IOR.FILMAT AND EAN.CODMAT = IOR.CODMAT
           AND EAN.CODCOR = IOR.CODCOR AND EAN.CODTAM = IOR.CODTAM) AS CODEAN,
       EnderecoCompleto(ORC.FILCLI, ORC.CODCLI, IOR.FILEND, IOR.NUMEND) AS CHVEND,
       CASE WHEN IOR.FLGENC = 'T' AND EXISTS (SELECT 1 FROM ZV_IVEXIPE X WHERE X.FILPED = IOR.CODFIL
           AND X.TIPPED = IOR.TIPPED AND X.NUMPED = IOR.NUMPED AND X.NUMITE = IOR.NUMITE AND X.FLGEST = 'R')
            THEN 'T' ELSE 'F' END AS RECEBEU_ENCOMENDA,
       CASE WHEN IOR.FLGENC = 'T' AND EXISTS (SELECT 1 FROM ZV_IVEXIPE X WHERE X.FILPED = IOR.CODFIL
           AND X.TIPPED = IOR.TIPPED AND X.NUMPED = IOR.NUMPED AND X.NUMITE = IOR.NUMITE AND X.FILIPE IS NOT NULL
           AND X.FLGEST <> 'C') THEN 'T' ELSE 'F' END AS TEM_PEDIDO,
       PES.PESBRU, PES.PESLIQ, RTF2TXT(IPR.OBSERV) AS OBSERV, FIL.UFLOJA, FIL.REGESP, MAXI.MAXITE, MAXI.MAXORD
  FROM ZV_IOR IOR
 INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR
                           AND IPR.CODTAM = IOR.CODTAM
 INNER JOIN ZV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED
 INNER JOIN ZV_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT
 INNER JOIN ZV_PRE PRE ON PRE.FILMAT = IOR.FILMAT AND PRE.CODMAT = IOR.CODMAT AND PRE.CODCOR = IOR.CODCOR
                      AND PRE.CODTAM = IOR.CODTAM AND PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE
 INNER JOIN TD_FIL FIL ON FIL.CODFIL = IOR.CODFIL
 CROSS JOIN ZV_CFG CFG
  LEFT JOIN ZV_BSC BSC ON BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED AND BSC.NUMPED = IOR.NUMPED
                      AND BSC.ITEPED = IOR.NUMITE
  LEFT JOIN ZV_TIN TIN ON TIN.CODFIL = BSC.FILTIN AND TIN.SEQUEN = BSC.SEQTIN
  LEFT JOIN ZV_MAR MAR ON MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR AND MAR.ITEMAR = IPR.ITEMAR
  LEFT JOIN ZV_SAL SAL ON SAL.CODFIL = IOR.CODFIL AND SAL.FILMAT = IOR.FILMAT AND SAL.CODMAT = IOR.CODMAT
                      AND SAL.CODCOR = IOR.CODCOR AND SAL.CODTAM = IOR.CODTAM AND SAL.CODMUL = COALESCE(IOR.CODMUL, 0)
  LEFT JOIN ZV_EQP EQP ON EQP.CODFIL = IOR.FILEQP AND EQP.SEQUEN = IOR.SEQEQP
  LEFT JOIN TD_MED MED ON CAST(MED.CODTAB AS VARCHAR(6)) = TRIM(IPR.UNIDAD)
  LEFT JOIN ZV_TEQ TEQ ON TEQ.CODFIL = EQP.FILTEQ AND TEQ.SEQUEN = EQP.SEQTEQ
  LEFT JOIN TD_DEP DEP ON DEP.CODTAB = IPR.DEPART
  LEFT JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL
 CROSS JOIN LATERAL (SELECT CASE WHEN EXISTS (SELECT 1 FROM ZV_KIT K WHERE K.FILMAT = IOR.FILMAT
                                                 AND K.CODMAT = IOR.CODMAT AND K.CODCOR = IOR.CODCOR
                                                 AND K.CODTAM = IOR.CODTAM)
                                 THEN TRUNC(SALDOKIT(AGORA(), IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM,
                                                     SAL.CODFIL, SAL.CODMUL))
                                 ELSE SAL.QTDEST END AS QTDEST) KIT
  LEFT JOIN TV_IOR_PESO PES ON PES.CODFIL = IOR.CODFIL AND PES.TIPPED = IOR.TIPPED AND PES.NUMPED = IOR.NUMPED
                           AND PES.NUMITE = IOR.NUMITE
 CROSS JOIN (SELECT MAX(M.NUMITE) AS MAXITE, MAX(M.ORDITE) AS MAXORD FROM ZV_IOR M
              WHERE M.CODFIL = :CODFIL AND M.TIPPED = :TIPPED AND M.NUMPED = :NUMPED AND M.NUMITE IN (%1)) MAXI
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IOR.NUMITE IN (%1)
   AND IOR.SERITE IS NULL
       ) ITE
  LEFT JOIN ZV_IUF IUF ON IUF.FILMAT = ITE.FILMAT AND IUF.CODMAT = ITE.CODMAT AND IUF.ESTADO = ITE.UFLOJA
                      AND COALESCE(IUF.REGESP, ' ') = COALESCE(ITE.REGESP, ' ')
  LEFT JOIN ZV_IMU IMU ON IMU.FILMAT = ITE.FILMAT AND IMU.CODMAT = ITE.CODMAT AND IMU.CODCID = ITE.FIL_CODCID
 ORDER BY ITE.SITITE, ITE.ORDITE
)SQL")
                          .arg(lista.join(QStringLiteral(", "))));
    // CODFIL, TIPPED and NUMPED each appear in the MAXI subquery and in the main WHERE; both
    // places must mean the same DAV, hence one value per name.
    sql.AdicionaParametro(QStringLiteral("CODFIL"), orc->FieldByName(QStringLiteral("CODFIL")).AsString());
    sql.AdicionaParametro(QStringLiteral("TIPPED"), orc->FieldByName(QStringLiteral("TIPPED")).AsString());
    sql.AdicionaParametro(QStringLiteral("NUMPED"), orc->FieldByName(QStringLiteral("NUMPED")).AsString());
    // FILPRE and CODPRE choose the price table of the inner join to ZV_PRE. They come from the
    // search row, so qrOrcamento must keep both columns in its SELECT.
    sql.AdicionaParametro(QStringLiteral("FILPRE"), orc->FieldByName(QStringLiteral("FILPRE")).AsString());
    // Passed as the field's own value instead of text, so the comparison with ZV_PRE.CODPRE keeps
    // the column's type.
    sql.AdicionaParametro(QStringLiteral("CODPRE"), orc->FieldByName(QStringLiteral("CODPRE")).Value());
    // Must use the same indexes and the same list as the loop that wrote the placeholders, or a
    // name in the IN list would have no value.
    for (int i = 0; i < itens.size(); ++i)
        sql.AdicionaParametro(QStringLiteral("I%1").arg(i), itens[i]);
    q->Open();
}
