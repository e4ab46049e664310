/*
 * Holds the data side of the partner register: the queries, the objects that write their changes
 * and one in-memory table. The constructor declares them in groups and attaches the event rules
 * last. Nova builds a query, and Atualizacao makes it writable by generating its statements when
 * it opens. AbreCliente stores the partner's key and reads the main row; Reabre then reopens a
 * dependent dataset with that stored key. Several small lookups borrow shared queries such as
 * UsoGeral, which they open, read and close within one call, so one must not start while another
 * is still reading.
 */
#include "ZVDCDPAR.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <QSet>

TdmParceiro* dmParceiro = nullptr;

TdmParceiro* CriaDmParceiro()
{
    // Built on the first request; the destructor resets the pointer, so a later call creates a new
    // module instead of returning a deleted one.
    if (!dmParceiro)
        dmParceiro = new TdmParceiro();
    return dmParceiro;
}

// The lambda must not run while static objects are still being initialised: the module's
// constructor uses ChaveParceiro and porParceiro, which are declared below and therefore
// initialised after this object.
static TRegistraCriacaoInicial s_registro(310, "dmParceiro", [](QObject*) -> QObject* { return CriaDmParceiro(); });

namespace {
const QStringList ChaveParceiro{QStringLiteral("FILCLI"), QStringLiteral("CODCLI")};

// The partner row's columns as the register reads and writes them (VALOR1 is read through
// the credit score unless set by hand).
const char* const ColunasCliente[] = {
    "FILCLI", "CODCLI", "ATU_EM", "NOMCLI", "ULTNOM", "NOMTRA", "FLGTIP", "TIPDOC", "NUMDOC", "INSEST", "ID_ORG",
    "ID_EST", "ID_DAT", "CODCRC", "COD_RNTC", "CODSEX", "ESTCIV", "CONJUG", "DOCCON", "NASCON", "SEXCON", "DDTCON",
    "TELCON", "DDCCON", "CELCON", "E_MCON", "FILCON", "CODCON", "DATNAS", "DATOPE", "CODPAI", "ESTRAN", "CATEG1",
    "CATEG2", "CATEG3", "POREMP", "TIPEMP", "DETTIP", "ENTISE", "ISENTO", "SIMPLE", "ICM_CF", "SUFRAM", "CODNAE",
    "REGESP", "CALL_C", "ATUCUS", "NAODIV", "LIMCHE", "ISECHE", "NAOSPC", "DENEGA", "VALOR1", "VALLIM", "LIMPAR",
    "EDICRE", "DATCRE", "GLOBAL", "FILVIN", "CODVIN", "FILGUI", "CODGUI", "CMSIND", "FILFIA", "CODFIA", "FILEND",
    "NUMEND", "FILPLA", "CODPLA", "FILVEN", "CODVEN", "PERVDD", "PORPAD", "CCCPRE", "CODCUS", "CONBOL", "E_MFIN",
    "DEPART", "CLASS1", "CLASS2", "CLASS3", "CLASS4", "PARPED", "PREENT", "PRIPAR", "PERIOD", "DESCON", "TIPDES",
    "OBSFOR", "PEDELE", "USAREF", "REPASE", "MAXBON", "VENBON", "CODFID", "CODFRE", "CODFRE_ENC", "PP_FLG", "PP_INI",
    "PP_FIM", "PP_FIL", "PP_COD", "CODEXT", "SIGNAT", "CODINA", "NOMIMG", "HOMPGE", "OBSERV", "OBSOUT", "DATA01",
    "DATA02", "DATA03", "ULTCOM", "TOTPAR", "TOTATR", "MAIATR", "IMPRIM", "TIPCOB"};

// Columns of Clientes the update statements leave out: the computed ones, and those the
// register only shows (the last credit analysis, the accumulated bonus sales and the payment
// record), which the database and the sales keep up to date.
const QStringList CalculadasCliente{"OLDESTCIV", "CHAVE_VEN", "CHAVE_PLA", "ULTCOMFORMAT", "MEDATR", "DATA_CREDITO",
                                    "CODENDERECO", "DATCRE",  "VENBON",   "TOTPAR",       "TOTATR", "MAIATR"};

// UTF-8, because some statements carry accented texts such as 'Referência Familiar', which a
// Latin-1 conversion would garble.
QString Sql(const char* texto) { return QString::fromUtf8(texto); }

QStringList SqlClientes()
{
    QStringList sql;
    bool primeira = true;
    // The lines built here all end in a comma, since the computed columns added after the loop
    // continue the same select list.
    for (const char* c : ColunasCliente) {
        const QString n = QString::fromLatin1(c);
        const QString inicio = primeira ? QStringLiteral("SELECT ") : QStringLiteral("       ");
        primeira = false;
        // With EDICRE 'T' the stored limit is read; any other value, null included, falls to the
        // ELSE branch and takes the score. The alias keeps the name VALOR1, so readers of the
        // field see no difference.
        if (n == QLatin1String("VALOR1"))
            sql << inicio + QStringLiteral("CASE WHEN CLI.EDICRE = 'T' THEN CLI.VALOR1"
                                           " ELSE CREDITSCORE_PONTOS(CLI.FILCLI, CLI.CODCLI, 'LIMITE') END AS VALOR1,");
        else
            sql << inicio + QStringLiteral("CLI.") + n + QLatin1Char(',');
    }
    // Columns worked out by the database. MEDATR avoids a division by zero: TOTATR 45 over TOTPAR
    // 10 gives 4.5, and a null or zero TOTPAR gives 0. DATA_CREDITO is the later of ULTCOM and
    // DATCRE, or the one that is present. CODENDERECO is a padded key of 3, 6, 3 and 5 characters,
    // laid out as in Enderecos, so equal texts mean the same address. A column added here must
    // also go into CalculadasCliente, or the update statements would try to write it.
    sql << Sql("       CLI.ESTCIV AS OLDESTCIV,")
        << Sql("       COALESCE(CLI.FILVEN, '') || COALESCE(CLI.CODVEN, '') AS CHAVE_VEN,")
        << Sql("       COALESCE(CLI.FILPLA, '') || COALESCE(CLI.CODPLA, '') AS CHAVE_PLA,")
        << Sql("       CASE WHEN CLI.ULTCOM IS NULL THEN '  /  /  ' ELSE TO_CHAR(CLI.ULTCOM, 'DD/MM/YYYY') END AS ULTCOMFORMAT,")
        << Sql("       CASE WHEN COALESCE(CLI.TOTPAR, 0) = 0 THEN 0 ELSE ROUND(CLI.TOTATR / CLI.TOTPAR, 2) END AS MEDATR,")
        << Sql("       CASE WHEN CLI.ULTCOM IS NULL THEN CLI.DATCRE WHEN CLI.DATCRE IS NULL THEN CLI.ULTCOM")
        << Sql("            WHEN CLI.ULTCOM > CLI.DATCRE THEN CLI.ULTCOM ELSE CLI.DATCRE END AS DATA_CREDITO,")
        << Sql("       LPAD(CLI.FILCLI, 3, '0') || LPAD(TRIM(CLI.CODCLI), 6, ' ') || LPAD(CLI.FILEND, 3, '0')")
        << Sql("       || LPAD(CAST(CLI.NUMEND AS VARCHAR(5)), 5, ' ') AS CODENDERECO")
        << Sql("  FROM ZV_CLI CLI")
        << Sql(" WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI");
    return sql;
}

// A credit-score answer as an amount: missing or negative is 0.
Currency ValorNaoNegativo(TZQuery* q)
{
    // The order matters: the first field may be looked at only once the query is known to be open
    // and to have a row.
    if (!q->Active() || q->IsEmpty() || q->Fields(0).IsNull())
        return Currency();
    const Currency v = q->Fields(0).AsCurrency();
    return v < Currency() ? Currency() : v;
}
// The filter of the datasets read per partner.
const QString porParceiro = QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
} // namespace

TdmParceiro::TdmParceiro(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmParceiro"));
    DeclaraParceiro();
    DeclaraContatosVeiculos();
    DeclaraContaCorrente();
    DeclaraAbasComplementares();
    DeclaraFinanceiro();
    DeclaraAuxiliares();
    DeclaraListas();

    // Has to come last: it uses the datasets the declarations create and wraps the AfterOpen
    // handlers Atualizacao has placed on Clientes and SPC.
    RegrasDosDatasets();
}

void TdmParceiro::DeclaraParceiro()
{
    Clientes = Nova("Clientes", SqlClientes(), true);
    // VALOR1 stays writable although it may be read from the score. For such a row the value read
    // can differ from the stored one, hence its separate treatment below.
    UpdateCliente = Atualizacao(Clientes, QStringLiteral("ZV_CLI"), ChaveParceiro, CalculadasCliente);
    // The credit limit is read as the score gives it unless it was typed.
    UpdateCliente->ColunasSemConferencia = {QStringLiteral("VALOR1")};
    SPC = Nova("SPC", {Sql("SELECT * FROM ZV_SPC") + porParceiro}, true);
    updspc = Atualizacao(SPC, QStringLiteral("ZV_SPC"), ChaveParceiro);

    // The left join keeps an address whose type is missing. MIN makes the TIPLOG subquery return
    // one value even if several ZV_LOG rows share the code; TipoLogradouro applies the same rule
    // to a code not saved yet. NOVO is a constant 'F', so rows that come from the database are
    // told apart from those that get another value later.
    Enderecos = Nova("Enderecos",
                     {Sql("SELECT ENDE.*, TEN.DESEND, TEN.USOEND, TEN.DUPEND, CAST('F' AS CHAR(1)) AS NOVO,"),
                      Sql("       (SELECT MIN(LOG.TIPLOG) FROM ZV_LOG LOG"),
                      Sql("         WHERE LOG.CODCEP = ENDE.CODCEP || ENDE.CODLOG) AS TIPLOG,"),
                      // Each part read as empty when missing: on PostgreSQL one null part
                      // would make the whole text null.
                      Sql("       CAST(COALESCE(TEN.DESEND, '') || ':  ' || COALESCE(ENDE.ENDERE, '') || ','"),
                      Sql("            || COALESCE(ENDE.NUMERO, '') || ' - ' || COALESCE(ENDE.NOMCID, '')"),
                      Sql("            AS VARCHAR(200)) AS ENDCOMPLETO,"),
                      Sql("       LPAD(ENDE.FILCLI, 3, '0') || LPAD(TRIM(ENDE.CODCLI), 6, ' ') || LPAD(ENDE.CODFIL, 3, '0')"),
                      Sql("       || LPAD(CAST(ENDE.NUMEND AS VARCHAR(5)), 5, ' ') AS CODENDERECO"),
                      Sql("  FROM ZV_END ENDE"),
                      Sql("  LEFT JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND"),
                      Sql(" WHERE ENDE.FILCLI = :FILCLI AND ENDE.CODCLI = :CODCLI"),
                      Sql(" ORDER BY TEN.DESEND, ENDE.CODFIL, ENDE.NUMEND")},
                     true);
    // The last list names what the select adds to ENDE.*. It has to follow the select: a joined or
    // computed column missing here would enter the generated statements, and ZV_END has no such
    // column.
    upEnderecos = Atualizacao(Enderecos, QStringLiteral("ZV_END"), {"FILCLI", "CODCLI", "CODFIL", "NUMEND"},
                              {"DESEND", "USOEND", "DUPEND", "NOVO", "TIPLOG", "ENDCOMPLETO", "CODENDERECO"});
    Enderecos->KeyFields = QStringLiteral("FILCLI;CODCLI;CODFIL;NUMEND");

    // The key has other names here, so Reabre, which fills FILCLI and CODCLI, leaves these three
    // parameters as they are; they must be set before opening.
    Rel = Nova("Rel", {Sql("SELECT * FROM ZV_REL WHERE FILPAR = :FILPAR AND CODPAR = :CODPAR AND TIPPAR = :TIPPAR")}, true);
    UpdateRel = Atualizacao(Rel, QStringLiteral("ZV_REL"), {"FILPAR", "CODPAR", "TIPPAR"});
    Usuario = Nova("Usuario", {Sql("SELECT FILUSU, CODUSU, APEUSU, FILCLI, CODCLI FROM ZV_USU") + porParceiro});

    ClienteTP = Nova("ClienteTP", {Sql("SELECT * FROM TP_CLI") + porParceiro}, true);
    updClienteTP = Atualizacao(ClienteTP, QStringLiteral("TP_CLI"), ChaveParceiro);
    // Filtered by partner, this returns the extra rows of all the partner's addresses; the
    // four-column key below tells them apart.
    EnderecoTP = Nova("EnderecoTP", {Sql("SELECT * FROM TP_END") + porParceiro}, true);
    updTPend = Atualizacao(EnderecoTP, QStringLiteral("TP_END"), {"FILCLI", "CODCLI", "CODFIL", "NUMEND"});
}

void TdmParceiro::DeclaraContatosVeiculos()
{
    // The contacts of the partner with the name of their relation (marked when inactive) and
    // its class.
    Parentes = Nova("Parentes",
                    {Sql("SELECT CON.*,"),
                     Sql("       CASE WHEN COALESCE(TCO.CONATI, 'T') = 'F' THEN TCO.DESCON || ' --> DESATIVADO'"),
                     Sql("            ELSE TCO.DESCON END AS GRAU,"),
                     Sql("       CASE TCO.CLACON WHEN 'P' THEN 'Rerefência Pessoal' WHEN 'F' THEN 'Referência Familiar'"),
                     Sql("            WHEN 'D' THEN 'Dependentes' ELSE 'Outros ' END AS CLASSIFICACAO"),
                     Sql("  FROM ZV_CON CON"),
                     Sql("  LEFT JOIN TD_CON TCO ON TCO.CODTAB = CON.CODREL"),
                     Sql(" WHERE CON.FILCLI = :FILCLI AND CON.CODCLI = :CODCLI"),
                     Sql(" ORDER BY CON.CONTAT")},
                    true);
    // SEQCON completes the key, as one partner may have several contacts. GRAU and CLASSIFICACAO
    // come from the select and are not stored.
    upparentes = Atualizacao(Parentes, QStringLiteral("ZV_CON"), {"FILCLI", "CODCLI", "SEQCON"}, {"GRAU", "CLASSIFICACAO"});
    // Other partners already linked to a spouse, and the spouse's data named for the columns
    // that receive them.
    qr_VerCon = Nova("qr_VerCon",
                     {Sql("SELECT TRIM(NOMCLI) || ' ' || TRIM(COALESCE(ULTNOM, '')) || ' (' || FILCLI || '-' || TRIM(CODCLI)"),
                      Sql("       || ')' AS NOME"),
                      Sql("  FROM ZV_CLI WHERE FILCON = :FILCON AND CODCON = :CODCON"),
                      Sql("   AND FILCLI || CODCLI <> CAST(:FILCLI AS VARCHAR) || CAST(:CODCLI AS VARCHAR)")});
    // The name is built to fit 60 characters: a NOMCLI of 50 is cut to 44, then come a space and
    // the first 15 characters of ULTNOM. The address is the one with number 1 in the partner's own
    // branch, so the join cannot multiply the row. Both joins are left joins: a spouse without an
    // address or an SPC row is still returned, with those columns null.
    qr_DadosCon = Nova("qr_DadosCon",
                       {Sql("SELECT CLI.FILCLI, CLI.CODCLI, CLI.FLGTIP,"),
                        Sql("       SUBSTR(SUBSTR(TRIM(CLI.NOMCLI), 1, 44) || ' ' || TRIM(COALESCE(CLI.ULTNOM, '')), 1, 60) AS CONJUG,"),
                        Sql("       CLI.NUMDOC AS DOCCON, CLI.CODSEX AS SEXCON, CLI.DATNAS AS NASCON, CLI.INSEST AS RGCONJ,"),
                        Sql("       ENDE.CODDDD AS DDDCON, ENDE.NUMFON AS TELEND,"),
                        Sql("       SPC.ATUMES AS CANMES, SPC.CODOCU, SPC.CARPRO AS CARPRC, SPC.FIRATU AS FIRCON,"),
                        Sql("       SPC.SALBAS AS SALBAC, SPC.ENDERE AS ENDCO1, SPC.COMPLE AS ENDCO2, SPC.NUMCOD AS NUMCOC,"),
                        Sql("       SPC.NUMTEL AS TELCON, SPC.DDDCEL AS DDCCON, SPC.NUMCEL AS CELCON, SPC.E_MAIL AS E_MCON,"),
                        Sql("       SPC.SERCAR AS SERCAC"),
                        Sql("  FROM ZV_CLI CLI"),
                        Sql("  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = CLI.FILCLI AND ENDE.CODCLI = CLI.CODCLI"),
                        Sql("                       AND ENDE.CODFIL = CLI.FILCLI AND ENDE.NUMEND = 1"),
                        Sql("  LEFT JOIN ZV_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI"),
                        Sql(" WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI")});

    // The partner's vehicles, each with its plate as read; a vehicle of another partner is
    // read by its plate for a transfer (only its delete is written).
    Veiculo = Nova("Veiculo", {Sql("SELECT VEI.*, VEI.PLACAS AS OLD_PLACAS FROM ZV_VEI VEI"),
                               Sql(" WHERE VEI.FILCLI = :FILCLI AND VEI.CODCLI = :CODCLI ORDER BY VEI.PLACAS")},
                   true);
    // The plate alone is the key, without the partner. OLD_PLACAS keeps the plate as it was read
    // even after PLACAS is edited, and is not written.
    upVeiculo = Atualizacao(Veiculo, QStringLiteral("ZV_VEI"), {"PLACAS"}, {"OLD_PLACAS"});
    qrDinVei = Nova("qrDinVei", {Sql("SELECT VEI.*, CLI.NOMCLI FROM ZV_VEI VEI"),
                                 Sql("  JOIN ZV_CLI CLI ON CLI.FILCLI = VEI.FILCLI AND CLI.CODCLI = VEI.CODCLI"),
                                 Sql(" WHERE VEI.PLACAS = :PLACAS")},
                    true);
    updvei = Atualizacao(qrDinVei, QStringLiteral("ZV_VEI"), {"PLACAS"}, {"NOMCLI"});
}

void TdmParceiro::DeclaraContaCorrente()
{
    // The limits of the partner with their type, bearer, plan and billing address (the
    // address of a deactivated address marked). Joined loosely: a limit whose bearer or plan
    // went missing is still shown, so that it can be mended.
    qrlim = Nova("qrlim",
                 {Sql("SELECT LIM.*, CCC.DESCCC, COB.DESCOB, PLA.APEPGT, ENDE.TIPEND, CAST('N' AS CHAR(1)) AS EDITAR,"),
                  Sql("       CASE WHEN COALESCE(ENDE.SIGNAT, 0) < 0 THEN TEN.DESEND || ' --> Desativado'"),
                  Sql("            ELSE TEN.DESEND END AS DESEND,"),
                  // The keys of the billing address and of the bearer, as the grid's lists carry them.
                  Sql("       CAST(TRIM(LIM.FILCOB) || '|' || CAST(LIM.ENDCOB AS VARCHAR(10)) AS VARCHAR(20)) AS CHVEND,"),
                  Sql("       CAST(TRIM(LIM.TIPCOB) || '|' || CAST(LIM.CODCOB AS VARCHAR(10)) AS VARCHAR(20)) AS CHVCOB"),
                  Sql("  FROM ZV_LIM LIM"),
                  Sql("  LEFT JOIN TD_CCC CCC ON CCC.CODTAB = LIM.TIPCCC"),
                  Sql("  LEFT JOIN TD_COB COB ON COB.CODTAB = LIM.CODCOB AND COB.TIPCOB = LIM.TIPCOB"),
                  Sql("  LEFT JOIN ZV_PLA PLA ON PLA.FILPGT = LIM.FILPGT AND PLA.CODPGT = LIM.CODPGT"),
                  Sql("  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = LIM.FILCLI AND ENDE.CODCLI = LIM.CODCLI"),
                  Sql("                       AND ENDE.CODFIL = LIM.FILCOB AND ENDE.NUMEND = LIM.ENDCOB"),
                  Sql("  LEFT JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND"),
                  Sql(" WHERE LIM.FILCLI = :FILCLI AND LIM.CODCLI = :CODCLI"),
                  Sql(" ORDER BY LIM.TIPCCC")},
                 true);
    // CHVEND and CHVCOB put a bar between their parts: branch 001 and address 2 give 001|2, type B
    // and code 7 give B|7. They and the joined texts are left out of the statements. VSALDO is not
    // an alias of the select; the list merely filters names, so it counts only if LIM.* brings
    // that column.
    uplim = Atualizacao(qrlim, QStringLiteral("ZV_LIM"), {"FILCLI", "CODCLI", "TIPCCC"},
                        {"DESCCC", "DESCOB", "APEPGT", "DESEND", "TIPEND", "EDITAR", "VSALDO", "CHVEND", "CHVCOB"});
    // Needs TIPCCC besides the partner's key. Reabre does not fill it, so it has to be set first.
    qrccc = Nova("qrccc", {Sql("SELECT * FROM ZV_CCC") + porParceiro + Sql(" AND TIPCCC = :TIPCCC")});
    qrdxc = Nova("qrdxc", {Sql("SELECT DXC.*, CCC.DESCCC FROM ZV_DXC DXC LEFT JOIN TD_CCC CCC ON CCC.CODTAB = DXC.CODCCC"),
                           Sql(" WHERE DXC.FILCLI = :FILCLI AND DXC.CODCLI = :CODCLI ORDER BY DXC.CODFIL, DXC.SEQUEN")},
                 true);
    updxc = Atualizacao(qrdxc, QStringLiteral("ZV_DXC"), {"CODFIL", "SEQUEN"}, {"DESCCC"});
    // TIPCCC is returned as CODCCC, the name qrdxc uses for the code it looks up in the same
    // TD_CCC table.
    qrfxc = Nova("qrfxc",
                 {Sql("SELECT FXC.TIPCCC AS CODCCC, FXC.DATFAT AS ULTFAT, CCC.DESCCC"),
                  Sql("  FROM ZV_FXC FXC LEFT JOIN TD_CCC CCC ON CCC.CODTAB = FXC.TIPCCC"),
                  Sql(" WHERE FXC.FILCLI = :FILCLI AND FXC.CODCLI = :CODCLI ORDER BY FXC.DATFAT")});
    // The bearers per branch of every limit of the partner; the grid shows those of the
    // current limit through a filter. FILIALCONSULTA is the branch as read ("--" on a new row).
    qr_limxfil = Nova("qr_limxfil",
                      {Sql("SELECT LXF.*, CAST(LXF.CODFIL AS VARCHAR(3)) AS FILIALCONSULTA, LXF.CODFIL AS CODFIL2"),
                       Sql("  FROM ZV_LIMXFIL LXF"),
                       Sql("  JOIN ZV_LIM LIM ON LIM.FILCLI = LXF.FILCLI AND LIM.CODCLI = LXF.CODCLI AND LIM.TIPCCC = LXF.TIPCCC"),
                       Sql(" WHERE LXF.FILCLI = :FILCLI AND LXF.CODCLI = :CODCLI"),
                       Sql(" ORDER BY LXF.TIPCCC, LXF.CODFIL, LXF.SEQUEN")},
                      true);
    // The inner join in the select drops bearer rows whose limit no longer exists. FILIALCONSULTA
    // and CODFIL2 are copies of CODFIL made by the select, so they stay out of the statements.
    upLimXFil = Atualizacao(qr_limxfil, QStringLiteral("ZV_LIMXFIL"), {"CODFIL", "SEQUEN"}, {"FILIALCONSULTA", "CODFIL2"});
    // A changed bearer row writes its limit and bearer, nothing else of the row.
    qr_limxfil->ColunasAlteracao = {"FILCLI", "CODCLI", "TIPCCC", "CODCOB"};
    // Three deletes of different reach: this one removes the limit itself, QrApagaItem the branch
    // bearers of one limit, and QrApagaItemChv a single bearer row by its own key. They run at
    // once on the database, outside the cached changes of qrlim and qr_limxfil.
    QryApagaLimite = Nova("QryApagaLimite", {Sql("DELETE FROM ZV_LIM WHERE FILCLI = :OLD_FILCLI AND CODCLI = :OLD_CODCLI"
                                                 " AND TIPCCC = :OLD_TIPCCC")});
    QrApagaItem = Nova("QrApagaItem", {Sql("DELETE FROM ZV_LIMXFIL WHERE FILCLI = :OLD_FILCLI AND CODCLI = :OLD_CODCLI"
                                           " AND TIPCCC = :OLD_TIPCCC")});
    QrApagaItemChv = Nova("QrApagaItemChv", {Sql("DELETE FROM ZV_LIMXFIL WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
}

void TdmParceiro::DeclaraAbasComplementares()
{
    qrdoe = Nova("qrdoe", {Sql("SELECT DOE.*, CID.DESCID FROM ZV_DOE DOE LEFT JOIN ZV_CID CID ON CID.CODCID = DOE.CODCID"),
                           Sql(" WHERE DOE.FILCLI = :FILCLI AND DOE.CODCLI = :CODCLI")},
                 true);
    updoe = Atualizacao(qrdoe, QStringLiteral("ZV_DOE"), {"CODFIL", "SEQUEN"}, {"DESCID"});
    qrdru = Nova("qrdru", {Sql("SELECT DRU.*, DRO.DESDRO FROM ZV_DRU DRU LEFT JOIN TV_DRO DRO ON DRO.CODDRO = DRU.CODDRO"),
                           Sql(" WHERE DRU.FILCLI = :FILCLI AND DRU.CODCLI = :CODCLI")},
                 true);
    updru = Atualizacao(qrdru, QStringLiteral("ZV_DRU"), {"CODFIL", "SEQUEN"}, {"DESDRO"});

    qrBonus = Nova("qrBonus", {Sql("SELECT * FROM ZV_BONXCLI") + porParceiro + Sql(" ORDER BY SEQUEN")}, true);
    updBonus = Atualizacao(qrBonus, QStringLiteral("ZV_BONXCLI"), {"FILCLI", "CODCLI", "SEQUEN"});
    qrEndPref = Nova("qrEndPref",
                     {Sql("SELECT ENP.*, TEN.DESEND FROM ZV_ENP ENP"),
                      Sql("  LEFT JOIN ZV_END ENDE ON ENDE.FILCLI = ENP.FILCLI AND ENDE.CODCLI = ENP.CODCLI"),
                      Sql("                       AND ENDE.CODFIL = ENP.FILEND AND ENDE.NUMEND = ENP.NUMEND"),
                      Sql("  LEFT JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND"),
                      Sql(" WHERE ENP.FILCLI = :FILCLI AND ENP.CODCLI = :CODCLI ORDER BY ENP.CODFIL, ENP.SEQUEN")},
                     true);
    upEndPref = Atualizacao(qrEndPref, QStringLiteral("ZV_ENP"), {"CODFIL", "SEQUEN"}, {"DESEND"});
    // CHAVE joins branch and number with a hyphen: branch 001 and number 2 give 001-2. The left
    // join also lists an address whose type is missing.
    qrLEndPref = Nova("qrLEndPref",
                      {Sql("SELECT ENDE.CODFIL, ENDE.NUMEND, TEN.DESEND,"),
                       Sql("       CAST(ENDE.CODFIL || '-' || CAST(ENDE.NUMEND AS VARCHAR(5)) AS VARCHAR(10)) AS CHAVE"),
                       Sql("  FROM ZV_END ENDE"),
                       Sql("  LEFT JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND"),
                       Sql(" WHERE ENDE.FILCLI = :FILCLI AND ENDE.CODCLI = :CODCLI"),
                       Sql(" ORDER BY TEN.DESEND, ENDE.CODFIL, ENDE.NUMEND")});
    // The agreements with the plan as loaded (OLD_...), put back when a deactivated plan is
    // chosen.
    qrDesCon = Nova("qrDesCon",
                    {Sql("SELECT DXC.*, PRO.DESMAT, GRA.REFPRO, PLA.APEPGT, DXC.FILPGT AS OLD_FILPGT,"),
                     Sql("       DXC.CODPGT AS OLD_CODPGT, PLA.APEPGT AS OLD_APEPGT FROM ZV_DESXCLI DXC"),
                     Sql("  LEFT JOIN ZV_PRO PRO ON PRO.FILMAT = DXC.FILMAT AND PRO.CODMAT = DXC.CODMAT"),
                     Sql("  LEFT JOIN ZV_GRA GRA ON GRA.FILMAT = DXC.FILMAT AND GRA.CODMAT = DXC.CODMAT"),
                     Sql("                      AND GRA.CODCOR = DXC.CODCOR AND GRA.CODTAM = DXC.CODTAM"),
                     Sql("  LEFT JOIN ZV_PLA PLA ON PLA.FILPGT = DXC.FILPGT AND PLA.CODPGT = DXC.CODPGT"),
                     Sql(" WHERE DXC.FILCLI = :FILCLI AND DXC.CODCLI = :CODCLI ORDER BY DXC.SEQUEN")},
                    true);
    // The OLD_ columns are copies for restoring the plan and the others come from joins, so none
    // of them is written to ZV_DESXCLI.
    upDesCon = Atualizacao(qrDesCon, QStringLiteral("ZV_DESXCLI"), {"FILCLI", "CODCLI", "SEQUEN"},
                           {"DESMAT", "REFPRO", "APEPGT", "OLD_FILPGT", "OLD_CODPGT", "OLD_APEPGT"});
}

void TdmParceiro::DeclaraFinanceiro()
{
    qr_clixfil = Nova("qr_clixfil", {Sql("SELECT * FROM ZV_CLIXFIL") + porParceiro}, true);
    up_clixfil = Atualizacao(qr_clixfil, QStringLiteral("ZV_CLIXFIL"), {"FILCLI", "CODCLI", "CODFIL"});
    // The bank accounts, each with its address as the list of addresses shows it ("type/city -
    // state") and the address key (branch followed by number).
    qr_cbp = Nova("qr_cbp",
                  {Sql("SELECT CBP.*,"),
                   Sql("       CAST(TEN.DESEND || '/' || COALESCE(ENDE.NOMCID, '') || ' - ' || COALESCE(ENDE.SIGEST, '')"),
                   Sql("            AS VARCHAR(120)) AS DESEND,"),
                   Sql("       CAST(SUBSTR(CBP.FILEND || CAST(CBP.NUMEND AS VARCHAR(7)), 1, 10) AS VARCHAR(10)) AS CHVEND"),
                   Sql("  FROM ZV_CBP CBP"),
                   Sql(" INNER JOIN ZV_END ENDE ON ENDE.FILCLI = CBP.FILCLI AND ENDE.CODCLI = CBP.CODCLI"),
                   Sql("                       AND ENDE.CODFIL = CBP.FILEND AND ENDE.NUMEND = CBP.NUMEND"),
                   Sql(" INNER JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND"),
                   Sql(" WHERE CBP.FILCLI = :FILCLI AND CBP.CODCLI = :CODCLI ORDER BY CBP.CODFIL, CBP.SEQUEN")},
                  true);
    // CHVEND must be formed exactly as in qr_end below, where branch 001 and number 2 also give
    // 0012; otherwise an account would not match its address in the list. Unlike qrlim, the select
    // uses inner joins: an account whose address or address type is missing is not returned.
    up_cbp = Atualizacao(qr_cbp, QStringLiteral("ZV_CBP"), {"CODFIL", "SEQUEN"}, {"DESEND", "CHVEND"});
    // The partner's saved addresses as the bank accounts offer them.
    qr_end = Nova("qr_end",
                  {Sql("SELECT CAST(TEN.DESEND || '/' || COALESCE(ENDE.NOMCID, '') || ' - ' || COALESCE(ENDE.SIGEST, '')"),
                   Sql("            AS VARCHAR(120)) AS DESEND,"),
                   Sql("       CAST(SUBSTR(ENDE.CODFIL || CAST(ENDE.NUMEND AS VARCHAR(7)), 1, 10) AS VARCHAR(10)) AS CHVEND,"),
                   Sql("       ENDE.CODFIL AS FILEND, ENDE.NUMEND"),
                   Sql("  FROM ZV_END ENDE INNER JOIN TD_END TEN ON TEN.CODTAB = ENDE.TIPEND"),
                   Sql(" WHERE ENDE.FILCLI = :FILCLI AND ENDE.CODCLI = :CODCLI"),
                   Sql(" ORDER BY ENDE.CODFIL, ENDE.NUMEND")});
    // The delivery windows of one address: the grid rebuilds the statement for the address
    // shown (SqlJanelasEntrega) and never writes them.
    qr_hre = Nova("qr_hre", {Sql("SELECT CODFIL, SEQUEN, FILCLI, CODCLI, FILEND, NUMEND, DIASEM, HORINI, HORFIM"),
                             Sql("  FROM ZV_HRE WHERE 1 = 0")});
    // The condition 1 = 0 returns no rows but still describes the columns, so the dataset can be
    // opened before an address is known. AbreJanelasEntrega replaces the text with the same column
    // list.
    up_hre = Atualizacao(qr_hre, QStringLiteral("ZV_HRE"), {"CODFIL", "SEQUEN"});
    qr_RFC = Nova("qr_RFC", {Sql("SELECT * FROM ZV_RFC") + porParceiro + Sql(" ORDER BY NUMRFC")}, true);
    up_RFC = Atualizacao(qr_RFC, QStringLiteral("ZV_RFC"), {"FILCLI", "CODCLI", "NUMRFC"});
    // A changed reference writes what the grid edits; its dates stay as stored.
    qr_RFC->ColunasAlteracao = {"NOMRFC", "ENDERE", "DDDFON", "NUMFON", "E_MAIL", "OBSERV"};
}

void TdmParceiro::DeclaraAuxiliares()
{
    // Three queries share this text so that each keeps its own parameters and row, and different
    // partners can be open side by side. Reabre would fill them with the current partner's key;
    // for another partner the parameters have to be set directly.
    const QString porChave = QStringLiteral("SELECT FILCLI, CODCLI, NOMCLI FROM TV_PAR"
                                            " WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
    Parceiros = Nova("Parceiros", {porChave});
    qrIndica = Nova("qrIndica", {porChave});
    qrFiador = Nova("qrFiador", {porChave});

    // Opens empty and serves as a row structure. The cast gives the null DESEND a text type of 60
    // characters, and cached updates keep added rows in memory.
    EnderecoLim = Nova("EnderecoLim", {Sql("SELECT FILCLI, CODCLI, CODFIL, NUMEND, CAST(NULL AS VARCHAR(60)) AS DESEND,"),
                                       Sql("       TIPEND FROM ZV_END WHERE 1 = 0")},
                       true);
    upEnderecoLim = new TZELVARUpdateSQL(this);
    vtEnderecoPrincipal = new TVirtualTable(this);
    vtEnderecoPrincipal->setObjectName(QStringLiteral("vtEnderecoPrincipal"));
    vtEnderecoPrincipal->AdicionaCampo(QStringLiteral("FILCLI"), QMetaType::QString, 3);
    vtEnderecoPrincipal->AdicionaCampo(QStringLiteral("CODCLI"), QMetaType::QString, 6);
    vtEnderecoPrincipal->AdicionaCampo(QStringLiteral("CODFIL"), QMetaType::QString, 3);
    vtEnderecoPrincipal->AdicionaCampo(QStringLiteral("NUMEND"), QMetaType::Int);
    vtEnderecoPrincipal->AdicionaCampo(QStringLiteral("ENDCOMPLETO"), QMetaType::QString, 100);
    // Wide enough for the 17-character address key that Clientes and Enderecos compute.
    vtEnderecoPrincipal->AdicionaCampo(QStringLiteral("CODENDERECO"), QMetaType::QString, 20);

    qrEstrangeiro = Nova("qrEstrangeiro", {Sql("SELECT ESTRAN FROM ZV_CLI WHERE FILCLI = :PFILCLI AND CODCLI = :PCODCLI")});
    // A null FLGEST is read as a blank and therefore counted; a plain comparison with 'C' would be
    // null for such rows and drop them.
    qrClienteVendas = Nova("qrClienteVendas", {Sql("SELECT COUNT(*) AS QTDVEN FROM ZV_VEN") + porParceiro
                                               + Sql(" AND COALESCE(FLGEST, ' ') <> 'C'")});
    // Declared without text: RegistrosSpcAbertos writes the statement each time. The same goes for
    // qrDin_Funcoes and UsoGeral in the methods that use them.
    qr_Dev = Nova("qr_Dev", {});
    // Writes the two limits straight to the table, without passing through the cached changes of
    // Clientes.
    qrAtuValor1 = Nova("qrAtuValor1", {Sql("UPDATE ZV_CLI SET VALOR1 = :VALOR1, LIMPAR = :LIMPAR"),
                                       Sql(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI")});
    qrDin_Funcoes = Nova("qrDin_Funcoes", {});
    qrSugestoes = Nova("qrSugestoes", {Sql("SELECT CREDITSCORECADASTRO(:FILCLI, :CODCLI) AS VALORES FROM DUAL")});
    qrDin_Pontos = Nova("qrDin_Pontos", {});
    UsoGeral = Nova("UsoGeral", {});
}

void TdmParceiro::DeclaraListas()
{
    // Lists.
    Tipo_Endereco = Nova("Tipo_Endereco",
                         {Sql("SELECT TEN.CODTAB, TEN.DESEND, TEN.USOEND, TEN.DUPEND, TEN.ENDATV, DOM.DESDOM AS DESUSO,"),
                          Sql("       CASE WHEN TEN.DUPEND = 'F' THEN 'NÃO' ELSE 'SIM' END AS DUPLICA,"),
                          Sql("       CASE WHEN TEN.ENDATV = 'F' THEN 'Desativo' ELSE 'Ativo' END AS SITUACAO"),
                          Sql("  FROM TD_END TEN"),
                          Sql("  LEFT JOIN ZV_DOM DOM ON DOM.CODARQ = 'DEND' AND DOM.NOMCPO = 'USOEND'"),
                          Sql("                      AND DOM.CODCHR = TEN.USOEND"),
                          Sql(" ORDER BY TEN.DESEND")});
    Ocupacoes = Nova("Ocupacoes", {Sql("SELECT CODTAB, DESOCU FROM TD_OCU ORDER BY DESOCU")});
    // A null COBATI counts as active, a rule the other lists with such a flag follow too. Two
    // queries share the text so that qrCOB and Portador can stand on different rows.
    const QString bearers = QStringLiteral("SELECT CODTAB, DESCOB, TIPCOB FROM TD_COB"
                                           " WHERE TIPCOB IN ('P', 'B') AND COALESCE(COBATI, 'T') = 'T' ORDER BY DESCOB");
    qrCOB = Nova("qrCOB", {bearers});
    Portador = Nova("Portador", {bearers});
    qrTipoVeiculo = Nova("qrTipoVeiculo", {Sql("SELECT CODTAB, DESVTP FROM TD_VTP ORDER BY CODTAB")});
    qrCorVeiculo = Nova("qrCorVeiculo", {Sql("SELECT CODTAB, DESCOR FROM TD_VCR ORDER BY CODTAB")});
    qrEstados = Nova("qrEstados", {Sql("SELECT ESTADO, NOMEST FROM TD_EST ORDER BY ESTADO")});
    qrFiliais = Nova("qrFiliais", {Sql("SELECT CODFIL, NOMFIL FROM TD_FIL ORDER BY CODFIL")});
    qrPortadorFilial = Nova("qrPortadorFilial", {Sql("SELECT CODTAB, DESCOB, TIPCOB FROM TD_COB"
                                                     " WHERE GERTIT = 'T' AND COALESCE(COBATI, 'T') = 'T' ORDER BY DESCOB")});
    qrdccc = Nova("qrdccc", {Sql("SELECT CODTAB, DESCCC FROM TD_CCC ORDER BY DESCCC")});
    // The codes are pasted into the statement as text, so pass literals from the code only: "0, 2,
    // 4" becomes APLICA IN (0, 2, 4). A negative SIGNAT marks a deactivated plan, as the STATUS
    // column of qr_pgt shows, and such plans are not offered. Plans with PROPOR or RENEGO set to
    // 'T' are left out as well.
    const auto planos = [](const char* aplica) {
        return QStringList{Sql("SELECT FILPGT, CODPGT, APEPGT, DESPGT FROM ZV_PLA"),
                           Sql(" WHERE COALESCE(SIGNAT, 0) >= 0 AND APLICA IN (") + QString::fromLatin1(aplica)
                               + QLatin1Char(')'),
                           Sql("   AND COALESCE(PROPOR, 'F') = 'F' AND COALESCE(RENEGO, 'F') = 'F'"),
                           Sql(" ORDER BY APEPGT, FILPGT, CODPGT")};
    };
    // The two lists differ in their APLICA codes; a plan with 0 appears in both.
    Planos = Nova("Planos", planos("0, 2, 4"));
    qrPlanoVenda = Nova("qrPlanoVenda", planos("0, 1"));
    Regiao = Nova("Regiao", {Sql("SELECT CODTAB, REGIAO FROM TD_REG WHERE COALESCE(REGATI, 'T') = 'T' ORDER BY REGIAO")});
    Categ1 = Nova("Categ1", {Sql("SELECT CODTAB, NOMCT1 FROM TD_CT1 WHERE COALESCE(CT1ATI, 'T') = 'T' ORDER BY NOMCT1")});
    Categ2 = Nova("Categ2", {Sql("SELECT CODTAB, NOMCT2 FROM TD_CT2 WHERE COALESCE(CT2ATI, 'T') = 'T' ORDER BY NOMCT2")});
    Categ3 = Nova("Categ3", {Sql("SELECT CODTAB, NOMCT3 FROM TD_CT3 WHERE COALESCE(CT3ATI, 'T') = 'T' ORDER BY NOMCT3")});
    // ORDER BY 5 means the fifth column, GRAU. A column inserted before it would silently change
    // the sort order. Inactive relations are marked, not dropped.
    TabParCli = Nova("TabParCli",
                     {Sql("SELECT CODTAB, DESCON, TIPCON, CLACON,"),
                      Sql("       CASE WHEN COALESCE(CONATI, 'T') = 'F' THEN DESCON || ' --> DESATIVADO' ELSE DESCON END AS GRAU,"),
                      Sql("       CASE CLACON WHEN 'P' THEN 'Rerefência Pessoal' WHEN 'F' THEN 'Referência Familiar'"),
                      Sql("            WHEN 'D' THEN 'Dependentes' ELSE 'Outros ' END AS CLASSIFICACAO"),
                      Sql("  FROM TD_CON ORDER BY 5")});
    Vendedor = Nova("Vendedor", {Sql("SELECT FILUSU, CODUSU, APEUSU FROM ZV_USU ORDER BY APEUSU")});
    Cfg = Nova("Cfg", {Sql("SELECT * FROM ZV_CFG")});
    qrAR = Nova("qrAR", {Sql("SELECT CODTAB, DESARC FROM TD_ARC WHERE TIPARC = 'F' ORDER BY DESARC")});
    // Every plan with its state; a plan is told apart by its key (branch followed by code):
    // nicknames may repeat. PLANO is what the agreements' list shows of it.
    qr_pgt = Nova("qr_pgt", {Sql("SELECT PLA.*, CAST(COALESCE(APEPGT, '') || ' - ' || COALESCE(DESPGT, '') || ' - ' || STATUS"),
                             Sql("                   AS VARCHAR(80)) AS PLANO"),
                             Sql("  FROM (SELECT FILPGT, CODPGT, APEPGT, DESPGT,"),
                             Sql("               CASE WHEN COALESCE(SIGNAT, 0) < 0 THEN 'Desativo' ELSE 'Ativo' END AS STATUS,"),
                             Sql("               CAST(FILPGT || CODPGT AS VARCHAR(6)) AS CHAVE"),
                             Sql("          FROM ZV_PLA) PLA"),
                             Sql(" ORDER BY APEPGT, FILPGT, CODPGT")});
    // The product classes of the agreements and bonus rules.
    const auto classe = [](int n) {
        // arg replaces each %1 in the text: for 2 the statement reads CLASS2 from TD_CL2, tests
        // CL2ATI and sorts by CLASS2.
        return QStringList{QStringLiteral("SELECT CODTAB, CLASS%1 FROM TD_CL%1 WHERE COALESCE(CL%1ATI, 'T') = 'T'"
                                          " ORDER BY CLASS%1").arg(n)};
    };
    qrClasse1 = Nova("qrClasse1", classe(1));
    qrClasse2 = Nova("qrClasse2", classe(2));
    qrClasse3 = Nova("qrClasse3", classe(3));
    qrClasse4 = Nova("qrClasse4", classe(4));
    // The state is found by the first two digits of the municipality's code: 3550308 gives 35,
    // compared with ESTIBG as a number. Without a matching state the municipality still appears,
    // with ESTADO null.
    qr_IBG = Nova("qr_IBG", {Sql("SELECT IBG.NOMMUN, IBG.CODIBG, EST.ESTADO,"),
                             Sql("       UPPER(TIRAACENTO(IBG.NOMMUN)) AS NOMMUN_MAIUSCULO"),
                             Sql("  FROM ZV_IBG IBG"),
                             Sql("  LEFT JOIN TD_EST EST ON EST.ESTIBG = CAST(SUBSTR(CAST(IBG.CODIBG AS VARCHAR(7)), 1, 2) AS NUMERIC)"),
                             Sql(" ORDER BY TIRAACENTO(IBG.NOMMUN)")});
    // The active fidelity levels with their pictures: the folder of the configuration row, the
    // file name and both joined by the server's folder separator.
    Fidelizacao = Nova("Fidelizacao",
                       {Sql("SELECT FID.CODTAB, FID.DESFID, FID.ATIFID, FID.PERFID, CFG.PATH_ARQUIVOS AS PASTA,"),
                        Sql("       FID.IMGFID AS IMAGEM, CFG.PATH_ARQUIVOS || TO_PATH('/') || FID.IMGFID AS IMGFID"),
                        Sql("  FROM TD_FID FID CROSS JOIN (SELECT MAX(PATH_ARQUIVOS) AS PATH_ARQUIVOS FROM ZV_CFG) CFG"),
                        Sql(" WHERE FID.ATIFID = 'T' ORDER BY FID.DESFID")});
    Desativa = Nova("Desativa", {Sql("SELECT CODTAB, DESINA FROM TD_INA WHERE COALESCE(INAATI, 'T') = 'T'"
                                     " ORDER BY DESINA")});
    // The municipality whose CEP range holds the CEP: the first row is the one with the
    // smallest CODCEP not below it whose CEPINI is not above it; the name in upper case
    // without accents, 35 characters at most. The bounds may hold the full eight digits, so
    // their five-digit prefixes are compared with the CEP.
    Municipios = Nova("Municipios", {Sql("SELECT CODIGO, SUBSTR(UPPER(TIRAACENTO(NOMCID)), 1, 35) AS NOMCID, SIGEST, CODIBG"),
                                     Sql("  FROM ZV_MUN WHERE SUBSTR(CODCEP, 1, 5) >= :CEP AND SUBSTR(CEPINI, 1, 5) <= :CEP"),
                                     Sql(" ORDER BY CODCEP, CODIGO")});
    qr_IED = Nova("qr_IED", {Sql("SELECT * FROM ZV_IED WHERE UPPER(TABELA) = 'CLI'")});
}

TdmParceiro::~TdmParceiro()
{
    if (dmParceiro == this)
        dmParceiro = nullptr;
}

TZQuery* TdmParceiro::Nova(const char* nome, const QStringList& sql, bool cache)
{
    // The module is the parent, so Qt deletes the query with it. With cache set, edits stay in
    // memory until they are applied; without it the dataset is used here for reading or for direct
    // commands.
    auto* q = new TZQuery(m_conexao, this);
    q->setObjectName(QString::fromUtf8(nome));
    q->Name = q->objectName();
    q->CachedUpdates = cache;
    for (const QString& l : sql)
        q->SQL().Add(l);
    return q;
}

// The statements follow the columns the dataset read, less the computed ones, so the
// installation's own columns (TP_CLI, TP_END) are written too.
TZELVARUpdateSQL* TdmParceiro::Atualizacao(TZQuery* ds, const QString& tabela, const QStringList& chaves,
                                           const QStringList& calculadas)
{
    auto* up = new TZELVARUpdateSQL(this);
    ds->SetUpdateObject(up);
    ds->KeyFields = chaves.join(QLatin1Char(';'));
    // Held in upper case, as the names compared with it below, so the case the database reports
    // does not matter.
    QSet<QString> fora;
    for (const QString& c : calculadas)
        fora.insert(c.toUpper());
    // Kept so that a handler set earlier still runs. The lambda captures by value because it is
    // called on later openings, long after the arguments of this method are gone.
    auto anterior = ds->AfterOpen;
    ds->AfterOpen = [up, tabela, chaves, fora, anterior](TZQuery& q) {
        QStringList colunas;
        for (const QString& c : q.NomesCamposDados())
            if (!fora.contains(c.toUpper()))
                colunas << c.toUpper();
        // Done on opening, since the real columns are known only then; a SELECT * thus brings its
        // columns along. For qrdoe these are the columns of DOE.* without DESCID.
        up->GeraComandos(tabela, chaves, colunas);
        if (anterior)
            anterior(q);
    };
    return up;
}

void TdmParceiro::RegrasDosDatasets()
{
    // The handler found here is the one that generates the update statements. It must be called
    // first in the new one: replacing it without the call would leave Clientes with nothing to
    // write its changes.
    auto formatoCliente = Clientes->AfterOpen;
    Clientes->AfterOpen = [formatoCliente](TZQuery& q) {
        if (formatoCliente)
            formatoCliente(q);
        ConfiguraCampoNumerico(&q.FieldByName(QStringLiteral("VALOR1")), 12, 2, false, 2);
        ConfiguraCampoNumerico(&q.FieldByName(QStringLiteral("LIMPAR")), 12, 2, false, 2);
    };
    // Same wrapping as for Clientes, so the statements of SPC are still generated before its
    // amounts are formatted.
    auto formatoSpc = SPC->AfterOpen;
    SPC->AfterOpen = [formatoSpc](TZQuery& q) {
        if (formatoSpc)
            formatoSpc(q);
        for (const char* c : {"SALBAS", "ALUFIN", "SALBAC"})
            ConfiguraCampoNumerico(&q.FieldByName(QString::fromLatin1(c)), 12, 2, false, 2);
    };
    // Entering edit mode costs one query on the sales. The answer goes to DefineCaixaCliente,
    // which may be unset, as when no window is attached.
    Clientes->AfterEdit = [this](TZQuery& q) {
        const bool cliente = TemVendas(q.FieldByName(QStringLiteral("FILCLI")).AsString(),
                                       q.FieldByName(QStringLiteral("CODCLI")).AsString());
        if (DefineCaixaCliente)
            DefineCaixaCliente(cliente);
    };
    // The SPC row is edited together with the partner, so it has to leave edit or insert mode too;
    // otherwise it would stay open with changes the user has given up.
    Clientes->AfterCancel = [this](TZQuery&) {
        if (SPC->Active() && (SPC->State() == TZDataSetState::dsEdit || SPC->State() == TZDataSetState::dsInsert))
            SPC->Cancel();
    };
    // Copies the key from the current row of Clientes, which must therefore be open and have its
    // key filled in before a row is added here.
    ClienteTP->OnNewRecord = [this](TZQuery& q) {
        q.FieldByName(QStringLiteral("FILCLI")).SetValue(Clientes->FieldByName(QStringLiteral("FILCLI")).Value());
        q.FieldByName(QStringLiteral("CODCLI")).SetValue(Clientes->FieldByName(QStringLiteral("CODCLI")).Value());
    };
    // The street is stored trimmed.
    Enderecos->BeforePost = [](TZQuery& q) {
        // A null stays null, and the field is set only if trimming changes it, so a street without
        // outer blanks is not marked as modified.
        TZField& endere = q.FieldByName(QStringLiteral("ENDERE"));
        if (!endere.IsNull() && endere.AsString() != endere.AsString().trimmed())
            endere.SetValue(endere.AsString().trimmed());
    };
    EnderecoTP->OnNewRecord = [this](TZQuery& q) {
        // The four key parts come from the current address, so Enderecos must stand on the address
        // the new row belongs to.
        for (const char* c : {"FILCLI", "CODCLI", "CODFIL", "NUMEND"}) {
            const QString n = QString::fromLatin1(c);
            q.FieldByName(n).SetValue(Enderecos->FieldByName(n).Value());
        }
    };
}

QList<TZQuery*> TdmParceiro::ListasDaJanela() const
{
    // AbreListas opens exactly these, and FechaTudo closes them. Fidelizacao, Desativa, Municipios
    // and qr_IED are not among them and have to be opened where they are needed.
    return {Tipo_Endereco, Ocupacoes, qrCOB, qrdccc, Planos, qrPlanoVenda, Regiao, Categ1, Categ2, Categ3, Portador,
            TabParCli, Vendedor, Cfg, qrAR, qr_pgt, qr_IBG, qrFiliais, qrPortadorFilial, qrTipoVeiculo, qrCorVeiculo,
            qrEstados, qrClasse1, qrClasse2, qrClasse3, qrClasse4};
}

QList<TZQuery*> TdmParceiro::DatasetsDoParceiro() const
{
    // What FechaTudo closes besides the lists. A dataset added to the module takes part only if it
    // is named here or above; qr_VerCon, qr_DadosCon and qrDinVei, for example, are not.
    return {Clientes, SPC, Enderecos, Rel, Usuario, ClienteTP, EnderecoTP, Parentes, Veiculo, qrlim, qrdxc, qrfxc,
            qr_limxfil, qrdoe, qrdru, qrBonus, qrEndPref, qrLEndPref, qrDesCon, qr_clixfil, qr_cbp, qr_end, qr_hre,
            qr_RFC, Parceiros, qrIndica, qrFiador, EnderecoLim, vtEnderecoPrincipal};
}

void TdmParceiro::AbreListas()
{
    for (TZQuery* q : ListasDaJanela()) {
        // Closed first so that the rows are read afresh. An exception while opening leaves the
        // lists after it untouched.
        q->Close();
        q->Open();
    }
}

void TdmParceiro::FechaTudo()
{
    QString erro;
    for (TZQuery* q : ListasDaJanela() + DatasetsDoParceiro()) {
        try {
            // Pending changes are dropped, not saved, so whatever has to be kept must be applied
            // before this call.
            if (q->Active() && q->CachedUpdates && q->UpdatesPending())
                q->CancelUpdates();
            q->Close();
        } catch (const Exception& e) {
            // Only the first message is kept. The loop goes on so that one failing dataset does
            // not leave the others open, and the error is raised once the loop has ended.
            if (erro.isEmpty())
                erro = e.Message();
        }
    }
    if (!erro.isEmpty())
        throw Exception(erro);
}

void TdmParceiro::DefineChave(const QString& filcli, const QString& codcli)
{
    m_filcli = filcli;
    m_codcli = codcli;
}

bool TdmParceiro::AbreCliente(const QString& filcli, const QString& codcli)
{
    // The key is stored before the row is looked for, so it stays set even when the partner does
    // not exist and false is returned. Reabre then uses this key, not the current row of Clientes.
    DefineChave(filcli, codcli);
    Clientes->Close();
    Clientes->ParamByName(QStringLiteral("FILCLI")).SetValue(filcli);
    Clientes->ParamByName(QStringLiteral("CODCLI")).SetValue(codcli);
    Clientes->Open();
    return !Clientes->IsEmpty();
}

void TdmParceiro::Reabre(TZQuery* ds)
{
    ds->Close();
    // Fills only the partner parameters the statement really has, so a dataset without them can be
    // passed too. Others keep their last value: for qrccc, TIPCCC has to be set before the call.
    const QStringList nomes = ds->ParamNames();
    if (nomes.contains(QStringLiteral("FILCLI"), Qt::CaseInsensitive))
        ds->ParamByName(QStringLiteral("FILCLI")).SetValue(m_filcli);
    if (nomes.contains(QStringLiteral("CODCLI"), Qt::CaseInsensitive))
        ds->ParamByName(QStringLiteral("CODCLI")).SetValue(m_codcli);
    ds->Open();
}

QString TdmParceiro::ConfigTexto(const QString& coluna)
{
    // Opened on demand and left open for the next question. A missing column and an empty table
    // both give an empty text, so the caller cannot tell them apart.
    if (!Cfg->Active())
        Cfg->Open();
    TZField* f = Cfg->FindField(coluna);
    return f && !Cfg->IsEmpty() ? f->AsString() : QString();
}

QString TdmParceiro::ValorEdicaoCredito()
{
    // The answer is the reverse of the setting: CREDIT_SCORE 'T' gives 'F', and anything else, a
    // missing column included, gives 'T'. In EDICRE the same letters decide between the score and
    // the stored limit.
    return ConfigTexto(QStringLiteral("CREDIT_SCORE")) == QLatin1String("T") ? QStringLiteral("F") : QStringLiteral("T");
}

void TdmParceiro::AtualizaLimitesCreditScore(const QString& filcli, const QString& codcli)
{
    const auto pontos = [&](const char* tipo) {
        // tipo serves both as an argument and as the column's alias: for partner 001 and 42 the
        // text is SELECT CREDITSCORE_PONTOS('001','42','PREMAX') AS PREMAX FROM DUAL. The query is
        // closed before returning, as the next call reuses it.
        TSqlAdd sql(qrDin_Funcoes);
        sql.AdicionaFormatoSql(QStringLiteral("SELECT CREDITSCORE_PONTOS('%s','%s','%s') AS ") + QString::fromLatin1(tipo)
                                   + QStringLiteral(" FROM DUAL"),
                               true, {filcli, codcli, QString::fromLatin1(tipo)});
        qrDin_Funcoes->Open();
        const Currency v = ValorNaoNegativo(qrDin_Funcoes);
        qrDin_Funcoes->Close();
        return v;
    };
    // Both scores are asked for before the test below, so the database function runs even when
    // nothing gets written.
    const Currency prestacao = pontos("PREMAX");
    const Currency limite = pontos("LIMMAX");
    // The test looks at the open row of Clientes, not at the key passed in, so Clientes must stand
    // on the same partner. Only an explicit 'F' lets the limits be written; a null EDICRE ends
    // here, although the select shows the score for it.
    if (!Clientes->Active() || Clientes->FieldByName(QStringLiteral("EDICRE")).AsString() != QLatin1String("F"))
        return;
    // LIMMAX goes to VALOR1 and PREMAX to LIMPAR; a missing or negative score has already become
    // 0.
    qrAtuValor1->ParamByName(QStringLiteral("VALOR1")).SetAsCurrency(limite);
    qrAtuValor1->ParamByName(QStringLiteral("LIMPAR")).SetAsCurrency(prestacao);
    qrAtuValor1->ParamByName(QStringLiteral("FILCLI")).SetValue(filcli);
    qrAtuValor1->ParamByName(QStringLiteral("CODCLI")).SetValue(codcli);
    // Changes the table directly, so the open row of Clientes keeps its old values until it is
    // read again.
    qrAtuValor1->ExecSQL();
}

int TdmParceiro::RegistrosSpcAbertos(const QString& filcli, const QString& codcli)
{
    TSqlAdd sql(qr_Dev);
    sql.AdicionaLinha(QStringLiteral("SELECT COUNT(*) AS QTDREG FROM ZV_DEV"));
    sql.AdicionaFormatoSql(QStringLiteral(" WHERE REGEXC IS NULL AND FILCLI = '%s' AND CODCLI = '%s'"), true,
                           {filcli, codcli});
    qr_Dev->Open();
    // A COUNT returns one row even when nothing matches, so the field can be read without testing
    // for an empty result.
    const int n = static_cast<int>(qr_Dev->Fields(0).AsInteger());
    qr_Dev->Close();
    return n;
}

bool TdmParceiro::TemVendas(const QString& filcli, const QString& codcli)
{
    // Has its own query, so the call from AfterEdit of Clientes disturbs neither the partner's row
    // nor a lookup that is using UsoGeral.
    qrClienteVendas->Close();
    qrClienteVendas->ParamByName(QStringLiteral("FILCLI")).SetValue(filcli);
    qrClienteVendas->ParamByName(QStringLiteral("CODCLI")).SetValue(codcli);
    qrClienteVendas->Open();
    const bool tem = qrClienteVendas->Fields(0).AsInteger() > 0;
    qrClienteVendas->Close();
    return tem;
}

int TdmParceiro::FaturasAbertasEndereco(const QString& filcli, const QString& codcli, const QString& codfil, int numend)
{
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinha(QStringLiteral("SELECT COUNT(*) AS QTDFAT FROM ZV_VEN"));
    // These fixed conditions define an open invoice here; the billing address is matched by the
    // pair FILCOB and ENDCOB, not by the address of the partner's main row.
    sql.AdicionaLinha(QStringLiteral(" WHERE NUMECF = '000' AND FLGEST = 'A' AND TIPNOT = 'F'"));
    sql.AdicionaLinhaValores(QStringLiteral("   AND FILCLI = :FILCLI AND CODCLI = :CODCLI AND FILCOB = :FILCOB AND ENDCOB = :ENDCOB"),
                             {{QStringLiteral("FILCLI"), filcli},
                              {QStringLiteral("CODCLI"), codcli},
                              {QStringLiteral("FILCOB"), codfil},
                              {QStringLiteral("ENDCOB"), numend}});
    UsoGeral->Open();
    const int n = static_cast<int>(UsoGeral->Fields(0).AsInteger());
    UsoGeral->Close();
    return n;
}

bool TdmParceiro::RegiaoDoCep(const QString& cep, QVariant& codigo, QString& nome)
{
    // The comparison is between texts, so cep must have five digits: 01310 lies between 01000 and
    // 05999, but 05999123 sorts after 05999 and misses a range ending there. The ranges should not
    // overlap, as the statement has no order to choose between two rows.
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinha(QStringLiteral("SELECT REGIAO, CODTAB FROM TD_REG"));
    // The range's bounds may hold the full eight digits: their five-digit prefixes are compared.
    sql.AdicionaFormatoSql(QStringLiteral("WHERE '%s' BETWEEN SUBSTR(CEPINI, 1, 5) AND SUBSTR(CEPFIM, 1, 5)"), true,
                           {cep.trimmed()});
    UsoGeral->Open();
    const bool achou = !UsoGeral->IsEmpty();
    // Without a match codigo and nome keep the caller's values; the return value tells whether
    // they were set.
    if (achou) {
        codigo = UsoGeral->FieldByName(QStringLiteral("CODTAB")).Value();
        nome = UsoGeral->FieldByName(QStringLiteral("REGIAO")).AsString();
    }
    UsoGeral->Close();
    return achou;
}

QString TdmParceiro::TipoLogradouro(const QString& cep, const QString& codlog)
{
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinha(QStringLiteral("SELECT MIN(TIPLOG) AS TIPLOG FROM ZV_LOG"));
    // The two parts are joined without a separator, as in the TIPLOG subquery of Enderecos: 01310
    // and 100 give 01310100.
    sql.AdicionaLinhaValor(QStringLiteral(" WHERE CODCEP = :CODCEP"), QStringLiteral("CODCEP"), cep + codlog);
    UsoGeral->Open();
    const QString tipo = UsoGeral->IsEmpty() ? QString() : UsoGeral->Fields(0).AsString();
    UsoGeral->Close();
    return tipo;
}

bool TdmParceiro::MunicipioDoCep(const QString& cep)
{
    // Unlike the lookups on UsoGeral, this one stays open: after true the caller reads the
    // municipality from the first row of Municipios. The CEP is expected with five digits, as it
    // is compared with five-digit prefixes.
    Municipios->Close();
    Municipios->ParamByName(QStringLiteral("CEP")).SetValue(cep);
    Municipios->Open();
    return !Municipios->IsEmpty();
}

int TdmParceiro::CodigoMarcaAR(const QString& descricao)
{
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT CODTAB FROM TD_ARC WHERE DESARC = :DESARC"), QStringLiteral("DESARC"),
                           descricao);
    UsoGeral->Open();
    // 0 means that no mark has this description, so a mark stored with code 0 would look the same
    // as none.
    const int codigo = UsoGeral->IsEmpty() ? 0 : static_cast<int>(UsoGeral->Fields(0).AsInteger());
    UsoGeral->Close();
    return codigo;
}

QString TdmParceiro::DescricaoMarcaAR(const QVariant& codigo)
{
    // An unset code is answered with an empty text and without a query.
    if (!codigo.isValid() || codigo.isNull())
        return QString();
    TSqlAdd sql(UsoGeral);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT DESARC FROM TD_ARC WHERE CODTAB = :CODTAB"), QStringLiteral("CODTAB"),
                           codigo);
    UsoGeral->Open();
    const QString descricao = UsoGeral->IsEmpty() ? QString() : UsoGeral->Fields(0).AsString();
    UsoGeral->Close();
    return descricao;
}

void TdmParceiro::AbreJanelasEntrega(const QString& filcli, const QString& codcli, const QString& filend, int numend)
{
    // Closed before its text is rewritten for another address. The new select has to keep the
    // columns declared in DeclaraFinanceiro, with CODFIL and SEQUEN as the key of up_hre.
    qr_hre->Close();
    TSqlAdd sql(qr_hre);
    sql.AdicionaLinha(QStringLiteral("SELECT CODFIL, SEQUEN, FILCLI, CODCLI, FILEND, NUMEND, DIASEM, HORINI, HORFIM"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_HRE"));
    sql.AdicionaFormatoSql(QStringLiteral(" WHERE FILCLI = '%s' AND CODCLI = '%s' AND FILEND = '%s'"), true,
                           {filcli, codcli, filend});
    // The number is formatted as an integer and needs no quotes: address 2 adds AND NUMEND = 2 to
    // the text conditions above.
    sql.AdicionaFormato(QStringLiteral("   AND NUMEND = %d"), true, {numend});
    sql.AdicionaLinha(QStringLiteral(" ORDER BY DIASEM, HORINI"));
    // Left open on purpose, since the grid shows these rows; FechaTudo closes them later.
    qr_hre->Open();
}
