/*
 * Builds, opens and saves the title and its instalments, with the lookups the register shows
 * beside them. The constructor gives most datasets their fixed SQL, while the title, the
 * open-state check and the plans get theirs when opened. AbreTitulo and AbreParcelas load rows
 * with copies of the values as read, and edits stay cached until GravaNovo or GravaExistente runs.
 * Both saves share PreparaParcelas, which completes the instalment rows before they are applied.
 * AplicaApos clears the pending state only after the commit, since a rollback must leave the
 * caches able to be applied again.
 */
#include "ZVDCDTIR.h"

#include "ZVUCDTIR.h"
#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUServidor.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmTituloAReceber* dmTituloAReceber = nullptr;

// Creates the module at the first call and hands out the same object afterwards. The destructor
// clears the global, so a call after destruction builds a new one instead of returning a dangling
// pointer.
TdmTituloAReceber* CriaDmTituloAReceber()
{
    if (!dmTituloAReceber)
        dmTituloAReceber = new TdmTituloAReceber();
    return dmTituloAReceber;
}

// The registered creator ignores the owner it receives and goes through CriaDmTituloAReceber, so
// start-up and later callers share one instance whichever comes first.
static TRegistraCriacaoInicial s_registro(464, "dmTituloAReceber", [](QObject*) -> QObject* { return CriaDmTituloAReceber(); });

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }

// The columns UpdateFatura writes, in the order of its statements.
const char* const ColunasFatura[] = {
    "CODAVU", "FILCLI", "CODCLI", "CODSER", "NUMNOT", "DATHOR", "FLGEST", "ATU_EM", "VLRNOT", "OUTTAX", "DESCON", "VLRLIQ",
    "OBSERV", "TIPNOT", "CODCTR", "FILCTA", "SEQCTA", "TIPCTA", "FLGTIP", "CODPGT", "CODVEN", "FILPGT", "FILPRE", "FILVEN",
    "NUMECF", "CODNAT", "CODPRE", "COMSOB", "AUTENT", "CONSFI", "EMIDES", "EXPORT", "FINANC", "TRIBUT", "UFLOJA", "CODDEV",
    "IMPRIM", "AVISTA", "CNT_RO", "TITAVU", "LANVEN", "DUMMY", "FILENT", "ENDENT", "FILCOB", "ENDCOB", "FILFAT", "ENDFAT"};

// Builds the update from ColunasFatura, so a column added to the array enters both the update and
// the insert. CODFIL and SEQUEN are absent from the set list: they are the key, matched through
// the OLD_ parameters that carry the values as read.
QStringList ModificaFatura()
{
    QStringList l{N("update ZV_VEN"), N("set")};
    const int n = int(std::size(ColunasFatura));
    // The comma follows every column but the last, because "where" comes straight after the list.
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("  %1 = :%1%2").arg(N(ColunasFatura[i]), i + 1 < n ? N(",") : QString());
    l << N("where") << N("  CODFIL = :OLD_CODFIL and") << N("  SEQUEN = :OLD_SEQUEN");
    return l;
}

// The insert takes the columns of the update plus the key and the user (FILUSU, CODUSU). Those two
// are written only here, so a later update of the title leaves the user of the insert in ZV_VEN.
QStringList InsereFatura()
{
    QStringList colunas;
    for (const char* c : ColunasFatura)
        colunas << N(c);
    colunas << N("CODFIL") << N("FILUSU") << N("CODUSU") << N("SEQUEN");
    // The parameters are derived from the finished column list, which keeps names and values in
    // step: CODAVU gives :CODAVU, and so on in the same order.
    QStringList valores;
    for (const QString& c : colunas)
        valores << N(":") + c;
    return {N("insert into ZV_VEN"), N("  (") + colunas.join(N(", ")) + N(")"), N("values"), N("  (") + valores.join(N(", ")) + N(")")};
}

const char* const ColunasParcelaModifica[] = {"FLGEST", "DATVEN", "PAGAME", "VLRPGT", "VLRPAR", "FILUSU",
                                              "CODUSU", "VLRDES", "SIGNAT", "FILCTA", "SEQCTA", "TIPCTA"};

// The update leaves out the key, ATU_EM and DATINC, so those keep what the insert wrote. VLRPAR is
// written as an absolute value, which matters to the order of steps in GravaExistente.
QStringList ModificaParcela()
{
    QStringList l{N("update ZV_REC"), N("set")};
    // Each column here ends with a comma, since the fixed assignments of DUMMY, CODMOE and PORTAD
    // follow; PORTAD closes the list without one.
    for (const char* c : ColunasParcelaModifica)
        l << QStringLiteral("  %1 = :%1,").arg(N(c));
    l << N("  DUMMY = 'S',") << N("  CODMOE = 0,") << N("  PORTAD = :PORTAD") << N("where") << N("  CODFIL = :OLD_CODFIL AND")
      << N("  SEQUEN = :OLD_SEQUEN AND") << N("  NUMPAR = :OLD_NUMPAR AND") << N("  SUBPAR = :OLD_SUBPAR");
    return l;
}

// Unlike the update, the insert writes the key, ATU_EM and DATINC. PreparaParcelas must have
// filled the key first, because an instalment added by the user may arrive without it.
QStringList InsereParcela()
{
    const QStringList colunas{N("CODFIL"), N("SEQUEN"), N("NUMPAR"), N("SUBPAR"), N("FLGEST"), N("DATVEN"), N("PAGAME"),
                              N("ATU_EM"), N("VLRPGT"), N("VLRPAR"), N("FILUSU"), N("CODUSU"), N("VLRDES"), N("SIGNAT"),
                              N("DUMMY"), N("CODMOE"), N("PORTAD"), N("DATINC"), N("FILCTA"), N("SEQCTA"), N("TIPCTA")};
    QStringList valores;
    // DUMMY is the literal 'S' whatever the row holds; the other columns are bound to the
    // parameter of their own name.
    for (const QString& c : colunas)
        valores << (c == QLatin1String("DUMMY") ? N("'S'") : N(":") + c);
    return {N("insert into ZV_REC"), N("  (") + colunas.join(N(", ")) + N(")"), N("values"), N("  (") + valores.join(N(", ")) + N(")")};
}

// An account key as the register reads it: branch (3), sequence right-aligned in 10, kind.
QString ChaveContaSql(const char* alias)
{
    // In standard SQL one null operand makes the whole || expression null, so each part is
    // replaced by '' to keep the key readable. With alias CTA the first part becomes
    // COALESCE(CTA.CODFIL,'').
    return QStringLiteral("COALESCE(%1.CODFIL,'')||COALESCE(%1.SEQUEN,'')||COALESCE(%1.TIPCTA,'')")
        .arg(N(alias));
}
} // namespace

// Only the title and the instalments are created with cached updates, since they are the two
// datasets saved as a unit. The queries and update objects have this module as owner and are freed
// with it.
TdmTituloAReceber::TdmTituloAReceber(QObject* owner, TZConnection* geral) : QObject(owner), m_conexao(geral)
{
    setObjectName(N("dmTituloAReceber"));
    qrDin_Fatura = Cria("qrDin_Fatura", true);
    UpdateFatura = new TZELVARUpdateSQL(this);
    UpdateFatura->ModifySQL().Assign(ModificaFatura());
    UpdateFatura->InsertSQL().Assign(InsereFatura());
    UpdateFatura->DeleteSQL().Assign({N("delete from ZV_VEN"), N("where CODFIL = :OLD_CODFIL and SEQUEN = :OLD_SEQUEN")});
    qrDin_Fatura->SetUpdateObject(UpdateFatura);

    PagVenda = Cria("PagVenda", true);
    // VLRPAR_PAGO depends on the status. An open row shows VLRPAR; a cancelled one with VLRDES 30
    // shows -30; a reversed one shows 0; a paid one with VLRPGT 100, VLRDES 5 and VLRTAX 2 shows
    // 100 - 5 + 2 = 97.
    PagVenda->SQL().Add(N("SELECT REC.*,"));
    PagVenda->SQL().Add(N("       CAST(REC.NUMPAR||'-'||REC.SUBPAR AS CHAR(5)) AS NUMERO,"));
    PagVenda->SQL().Add(N("       CASE REC.FLGEST WHEN 'A' THEN 'Aberto' WHEN 'C' THEN 'Cancelado'"));
    PagVenda->SQL().Add(N("                       WHEN 'X' THEN 'Estornado' WHEN 'P' THEN 'Pago' END AS SITUACAO,"));
    PagVenda->SQL().Add(N("       CAST(CASE REC.FLGEST WHEN 'A' THEN COALESCE(REC.VLRPAR, 0)"));
    PagVenda->SQL().Add(N("                            WHEN 'C' THEN COALESCE(REC.VLRDES, 0) * -1"));
    PagVenda->SQL().Add(N("                            WHEN 'X' THEN 0"));
    PagVenda->SQL().Add(N("                            WHEN 'P' THEN COALESCE(REC.VLRPGT,0)-COALESCE(REC.VLRDES,0)+COALESCE(REC.VLRTAX,0)"));
    PagVenda->SQL().Add(N("            END AS FLOAT) AS VLRPAR_PAGO,"));
    // A second copy of VLRPAR under another name, which an edit of VLRPAR does not touch.
    // AjustaPrincipais compares the two to find how far an instalment moved.
    PagVenda->SQL().Add(N("       REC.VLRPAR AS OLD_VLRPAR"));
    PagVenda->SQL().Add(N("  FROM ZV_REC REC"));
    PagVenda->SQL().Add(N(" WHERE REC.CODFIL = :CODFIL AND REC.SEQUEN = :SEQUEN"));
    PagVenda->SQL().Add(N(" ORDER BY REC.NUMPAR, REC.SUBPAR"));
    upPagVenda = new TZELVARUpdateSQL(this);
    upPagVenda->ModifySQL().Assign(ModificaParcela());
    upPagVenda->InsertSQL().Assign(InsereParcela());
    upPagVenda->DeleteSQL().Assign({N("delete from ZV_REC"), N("where CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND"),
                                    N("  NUMPAR = :OLD_NUMPAR AND SUBPAR = :OLD_SUBPAR")});
    PagVenda->SetUpdateObject(upPagVenda);

    qr_SitVen = Cria("qr_SitVen");
    // Parameters named after the columns the number is drawn for (branch, code, series).
    qrNumero = Cria("qrNumero");
    qrNumero->SQL().Add(N("SELECT CODFIL FROM ZV_VEN"));
    qrNumero->SQL().Add(N(" WHERE CODFIL = :FILCLI AND NUMNOT = :CODCLI AND CODSER = :CODSER AND TITAVU = 'T'"));
    contas = Cria("contas");
    contas->SQL().Add(N("SELECT ") + ChaveContaSql("CTA") + N(" AS CHAVE,"));
    // The list is ordered by this second column, the account's title, not by the key.
    contas->SQL().Add(N("       CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS TITCTA"));
    contas->SQL().Add(N("  FROM ZV_CTA CTA WHERE CTA.TIPCTA = 'G' AND CTA.USOCTA = 'O' ORDER BY 2"));
    contas_pag = Cria("contas_pag");
    contas_pag->SQL().Add(N("SELECT ") + ChaveContaSql("CTA") + N(" AS CHAVE_PAG,"));
    contas_pag->SQL().Add(N("       CAST(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN) AS VARCHAR(255)) AS TITCTA"));
    contas_pag->SQL().Add(N("  FROM ZV_CTA CTA WHERE CTA.TIPCTA = 'N' AND CTA.USOCTA IN ('O','B','P') ORDER BY 2"));
    qrdimPlanos = Cria("qrdimPlanos");
    qrCliente = Cria("qrCliente");
    qrCliente->SQL().Add(N("SELECT *"));
    qrCliente->SQL().Add(N("FROM ZV_CLI"));
    qrCliente->SQL().Add(N(" WHERE FILCLI = :PFILCLI"));
    qrCliente->SQL().Add(N("   AND CODCLI = :PCODCLI"));
    qrFil = Cria("qrFil");
    // The left join keeps a branch whose town code has no match in ZV_MUN; NOMCID is then null.
    qrFil->SQL().Add(N("SELECT FIL.*, MUN.NOMCID"));
    qrFil->SQL().Add(N("  FROM TD_FIL FIL LEFT JOIN ZV_MUN MUN ON MUN.CODIGO = FIL.CODCID"));
    qrFil->SQL().Add(N(" WHERE FIL.CODFIL = :PCODFIL"));
    qrEnd = Cria("qrEnd");
    // Addresses with a negative SIGNAT stay in the list and are marked ' - DESATIVADO' in the
    // text, so a title that already points to one can still show it.
    qrEnd->SQL().Add(N("SELECT ENDE.FILCLI, ENDE.CODCLI, ENDE.CODFIL, ENDE.SIGNAT, ENDE.NUMEND, ENDE.NOMCID, ENDE.SIGEST,"));
    qrEnd->SQL().Add(N("       CAST(TRIM(COALESCE(ENDE.NOMCID,''))||'/'||TRIM(COALESCE(DEND.DESEND,''))||'/'||COALESCE(ENDE.CODFIL,'')"));
    qrEnd->SQL().Add(N("            ||'/'||COALESCE(ENDE.NUMDOC,'')||'/'||COALESCE(ENDE.SIGEST,'')"));
    qrEnd->SQL().Add(N("            ||CASE WHEN ENDE.SIGNAT < 0 THEN ' - DESATIVADO' ELSE '' END AS VARCHAR(255)) AS ENDERECO"));
    qrEnd->SQL().Add(N("  FROM ZV_END ENDE LEFT OUTER JOIN TD_END DEND ON DEND.CODTAB = ENDE.TIPEND"));
    qrEnd->SQL().Add(N(" WHERE ENDE.FILCLI = :FILCLI AND ENDE.CODCLI = :CODCLI"));
    qrEnd->SQL().Add(N(" ORDER BY ENDE.CODFIL, ENDE.NUMEND"));
}

TdmTituloAReceber::~TdmTituloAReceber()
{
    // The global is cleared only when it points to this object; a module created separately with
    // its own connection leaves the shared one alone.
    if (dmTituloAReceber == this)
        dmTituloAReceber = nullptr;
}

// The default connection is looked up at each call and not stored, so m_conexao stays null for a
// module created without a connection.
TZConnection* TdmTituloAReceber::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

// The name is set both as the dataset's Name and as the Qt object name. The query receives
// m_conexao as held, which may be null.
TZQuery* TdmTituloAReceber::Cria(const char* nome, bool cache)
{
    auto* q = new TZQuery(m_conexao, this);
    q->Name = N(nome);
    q->setObjectName(N(nome));
    q->CachedUpdates = cache;
    return q;
}

// ---- opening

void TdmTituloAReceber::AbreTitulo(const TChaveTituloAReceber& c)
{
    qrDin_Fatura->Close();
    // The text is rebuilt at each opening because the CODAVU condition changes form with the key,
    // while the key values are bound as parameters.
    TSqlAdd sql(qrDin_Fatura);
    sql.AdicionaLinha(N("SELECT VEN.*, VEN.DATHOR AS DBDATHOR,"));
    sql.AdicionaLinha(N("       (SELECT APEPGT FROM ZV_PLA WHERE CODPGT = VEN.CODPGT AND FILPGT = VEN.FILPGT) AS APEPGT,"));
    sql.AdicionaLinha(N("       CLI.NOMCLI, CLI.ULTNOM, VEN.FILCTA||VEN.SEQCTA||VEN.TIPCTA AS CHAVE,"));
    // The HAVING clause lets the expected account through only when the open instalments share one
    // SEQCTA. With sequences 12 and 12 the key is returned; with 12 and 15 the subquery has no row
    // and CHAVE_PAG is null.
    sql.AdicionaLinha(N("       (SELECT MIN(REC.FILCTA||REC.SEQCTA||REC.TIPCTA) FROM ZV_REC REC"
                        " WHERE VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN AND REC.FLGEST = 'A'"
                        " HAVING MIN(REC.SEQCTA) = MAX(REC.SEQCTA)) AS CHAVE_PAG,"));
    // The bearer follows the same rule: a value when the open instalments agree on it, null when
    // they differ or none is open. PreparaParcelas later copies this field back to the open rows.
    sql.AdicionaLinha(N("       (SELECT MIN(REC.PORTAD) FROM ZV_REC REC WHERE VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN"
                        " AND REC.FLGEST = 'A' HAVING MIN(REC.PORTAD) = MAX(REC.PORTAD)) AS PORTAD,"));
    // OLD_VLRLIQ keeps the net value as read, so that AjustaPrincipais can tell whether the user
    // changed it.
    sql.AdicionaLinha(N("       VEN.SEQUEN AS SEQUEN_OLD, VEN.VLRLIQ AS OLD_VLRLIQ,"));
    // One instalment with RENORI or RENEGO filled is enough to give 'T', and that turns off the
    // adjustment of the main instalments at the save.
    sql.AdicionaLinha(N("       (SELECT CASE WHEN COUNT(*) > 0 THEN 'T' ELSE 'F' END FROM ZV_REC WHERE CODFIL = VEN.CODFIL"
                        " AND SEQUEN = VEN.SEQUEN AND ((RENORI IS NOT NULL) OR (RENEGO IS NOT NULL))) AS RENEGOCIADA"));
    // The inner join means that a title whose partner has no row in ZV_CLI is not returned.
    sql.AdicionaLinha(N("  FROM ZV_VEN VEN INNER JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"));
    sql.AdicionaLinhaValor(N(" WHERE VEN.CODFIL = :CODFIL"), N("CODFIL"), c.codfil);
    sql.AdicionaLinhaValor(N("   AND VEN.FILCLI = :FILCLI"), N("FILCLI"), c.filcli);
    sql.AdicionaLinhaValor(N("   AND VEN.CODCLI = :CODCLI"), N("CODCLI"), c.codcli);
    sql.AdicionaLinhaValor(N("   AND VEN.CODSER = :CODSER"), N("CODSER"), c.codser);
    sql.AdicionaLinhaValor(N("   AND VEN.NUMNOT = :NUMNOT"), N("NUMNOT"), c.numnot);
    sql.AdicionaLinhaValor(N("   AND VEN.TIPNOT = :TIPNOT"), N("TIPNOT"), c.tipnot);
    // A blank CODAVU searches for null, because in SQL an equality comparison never matches a null
    // column.
    if (!c.codavu.trimmed().isEmpty())
        sql.AdicionaLinhaValor(N("  AND VEN.CODAVU = :CODAVU "), N("CODAVU"), c.codavu);
    else
        sql.AdicionaLinha(N("  AND VEN.CODAVU is NULL "));
    qrDin_Fatura->Open();
    for (const char* campo : {"VLRNOT", "OUTTAX", "DESCON", "VLRLIQ"})
        ConfiguraCampoNumerico(qrDin_Fatura->FindField(N(campo)), 10, 2, qstrcmp(campo, "DESCON") == 0, 2);
}

void TdmTituloAReceber::AbreParcelas(const QString& codfil, const QString& sequen)
{
    PagVenda->Close();
    PagVenda->ParamByName(N("CODFIL")).SetAsString(codfil);
    PagVenda->ParamByName(N("SEQUEN")).SetAsString(sequen);
    PagVenda->Open();
    ConfiguraCampoNumerico(PagVenda->FindField(N("VLRPAR_PAGO")), 10, 2, true, 2);
    // Both columns are computed by the select and written by neither update statement, so typing
    // in them would be lost. VLRPAR_PAGO is computed too but stays open to typing.
    for (const char* campo : {"NUMERO", "SITUACAO"})
        PagVenda->FieldByName(N(campo)).ReadOnly = true;
}

// Counts the instalments whose status is not 'A'. With statuses A, A and P the count is 1 and the
// answer is false. A title without instalments counts 0 and is editable, and a null status is not
// counted, since NOT IN yields unknown for it.
bool TdmTituloAReceber::Editavel(const QString& codfil, const QString& sequen)
{
    qr_SitVen->Close();
    TSqlAdd sql(qr_SitVen);
    sql.AdicionaLinha(N("SELECT (CASE WHEN COUNT(*) > 0 "));
    sql.AdicionaLinha(N("            THEN 'F' "));
    sql.AdicionaLinha(N("            ELSE 'T' "));
    sql.AdicionaLinha(N("       END) AS EDITAVEL "));
    sql.AdicionaLinha(N("  FROM ZV_REC "));
    sql.AdicionaLinhaValor(N(" WHERE CODFIL = :CODFIL "), N("CODFIL"), codfil);
    sql.AdicionaLinhaValor(N("   AND SEQUEN = :SEQUEN "), N("SEQUEN"), sequen);
    sql.AdicionaLinha(N("   AND FLGEST NOT IN ('A') "));
    qr_SitVen->Open();
    const bool editavel = qr_SitVen->FieldByName(N("EDITAVEL")).AsString() == QLatin1String("T");
    qr_SitVen->Close();
    return editavel;
}

// The statement is cleared and rebuilt at each call because the filter depends on the argument;
// without the clear, a second call would append to the first text.
void TdmTituloAReceber::CarregaPlanos(bool soAvulsos)
{
    qrdimPlanos->Close();
    qrdimPlanos->SQL().Clear();
    qrdimPlanos->SQL().Add(N("SELECT *"));
    qrdimPlanos->SQL().Add(N("  FROM ZV_PLA"));
    if (soAvulsos)
        qrdimPlanos->SQL().Add(N(" WHERE APLICA = '3'"));
    qrdimPlanos->SQL().Add(N(" ORDER BY APEPGT"));
    qrdimPlanos->Open();
}

void TdmTituloAReceber::AbreContas()
{
    // Closing first makes an already open list read the accounts again.
    for (TZQuery* q : {contas, contas_pag}) {
        q->Close();
        q->Open();
    }
}

void TdmTituloAReceber::AbreCliente(const QString& filcli, const QString& codcli)
{
    qrCliente->Close();
    qrCliente->ParamByName(N("PFILCLI")).SetAsString(filcli);
    qrCliente->ParamByName(N("PCODCLI")).SetAsString(codcli);
    qrCliente->Open();
}

void TdmTituloAReceber::AbreFilial(const QString& codfil)
{
    qrFil->Close();
    qrFil->ParamByName(N("PCODFIL")).SetAsString(codfil);
    qrFil->Open();
}

void TdmTituloAReceber::AbreEnderecos(const QString& filcli, const QString& codcli)
{
    qrEnd->Close();
    qrEnd->ParamByName(N("FILCLI")).SetAsString(filcli);
    qrEnd->ParamByName(N("CODCLI")).SetAsString(codcli);
    qrEnd->Open();
}

// Passes qrNumero as the query that tells whether a number is already in use, then closes it so
// that no result stays open between draws.
double TdmTituloAReceber::ProximoNumero(const QString& filial, const QString& serie)
{
    const double numero = ObtemProximoCodigoSerie(true, N("VEN"), N("Vendas"), qrNumero, N("FILCLI"), N("CODCLI"), N("CODSER"),
                                                  filial, serie, 6, true);
    qrNumero->Close();
    return numero;
}

// Uses a query of its own, so a lookup does not disturb the module's open datasets. The text runs
// as given, without parameters; a value typed by the user must not be joined into it.
QString TdmTituloAReceber::ConsultaValor(const QString& sql)
{
    TZQuery q(m_conexao);
    q.SQL().Add(sql);
    q.Open();
    const QString r = q.IsEmpty() || q.FieldCount() == 0 ? QString() : q.Fields(0).AsString();
    q.Close();
    return r;
}

void TdmTituloAReceber::PreencheCamposTitulo(const TCamposTituloAReceber& c)
{
    TZQuery* t = qrDin_Fatura;
    // A title being inserted is already writable and must stay in that state; only a browsed row
    // is switched to edit before its fields are set.
    if (t->State() == TZDataSetState::dsBrowse)
        t->Edit();
    auto texto = [t](const char* campo, const QString& valor) { t->FieldByName(N(campo)).SetAsString(valor); };
    auto valor = [t](const char* campo, const QVariant& v) { t->FieldByName(N(campo)).SetValue(v); };
    texto("CODAVU", c.codavu);
    texto("CODFIL", c.codfil);
    texto("FILVEN", c.filialUsuario);
    texto("FLGTIP", QString::number(c.flgtip));
    texto("DUMMY", N("I"));
    // The number is right-aligned in six characters: "123" is stored with three leading spaces. A
    // search by NUMNOT has to use the same form to match.
    texto("NUMNOT", PreencheEsquerda(c.numnot.trimmed(), QLatin1Char(' '), 6));
    valor("ATU_EM", ObtemDataHoraServidor());
    texto("FILUSU", c.filialUsuario);
    texto("CODUSU", c.codigoUsuario);
    texto("CODVEN", c.codigoUsuario);
    texto("CODSER", c.codser);
    texto("TIPNOT", N("F"));
    // A status already present is kept; only a blank one becomes open.
    if (t->FieldByName(N("FLGEST")).AsString().trimmed().isEmpty())
        texto("FLGEST", N("A"));
    texto("FILPRE", ConsultaValor(N("SELECT FILPRE FROM ZV_CFG")));
    texto("NUMECF", N("000"));
    // The nature's code, FINANC and TRIBUT are all read from the td_nat row whose natden is
    // '510200', so the three lookups have to keep the same filter.
    valor("CODNAT", ConsultaValor(N("select codtab from td_nat where natden = '510200'")));
    valor("CODPRE", ConsultaValor(N("SELECT CODPRE FROM ZV_CFG")));
    valor("COMSOB", 0);
    for (const char* campo : {"AUTENT", "CONSFI", "EMIDES", "EXPORT"})
        texto(campo, N("F"));
    texto("FINANC", ConsultaValor(N("select FINANC from td_nat where natden = '510200'")));
    texto("TRIBUT", ConsultaValor(N("select TRIBUT from td_nat where natden = '510200'")));
    texto("UFLOJA", N("T"));
    valor("CODDEV", 0);
    texto("AVISTA", N("F"));
    valor("CNT_RO", 0);
    texto("TITAVU", N("T"));
    texto("LANVEN", N("F"));
    texto("IMPRIM", N("F"));
}

// Adds the difference to the value stored in the database, so the caller need not know the current
// one: a stored 100.00 with a difference of -20.00 becomes 80.00. The difference is rounded to two
// decimals before it is bound.
void TdmTituloAReceber::AjustaParcelaPrincipal(const QString& codfil, const QString& sequen, const QString& numpar,
                                               const QString& subpar, Currency diferenca)
{
    TZQuery q(m_conexao);
    q.SQL().Add(N("UPDATE ZV_REC"));
    q.SQL().Add(N("   SET VLRPAR = VLRPAR + :DIFERENCA,"));
    q.SQL().Add(N("       DUMMY  = 'S'"));
    q.SQL().Add(N(" WHERE CODFIL = :CODFIL"));
    q.SQL().Add(N("   AND SEQUEN = :SEQUEN"));
    q.SQL().Add(N("   AND NUMPAR = :NUMPAR"));
    q.SQL().Add(N("   AND SUBPAR = :SUBPAR"));
    q.ParamByName(N("DIFERENCA")).SetAsCurrency(ArredondaValor(diferenca, 2));
    q.ParamByName(N("CODFIL")).SetAsString(codfil);
    q.ParamByName(N("SEQUEN")).SetAsString(sequen);
    q.ParamByName(N("NUMPAR")).SetAsString(numpar);
    q.ParamByName(N("SUBPAR")).SetAsString(subpar);
    q.ExecSQL();
}

// ---- saving

void TdmTituloAReceber::PreparaParcelas(bool novo, const QString& codfil, const QString& sequen, const QDateTime& agora,
                                        const QString& filusu, const QString& codusu)
{
    TZQuery* p = PagVenda;
    // Read once before the loop, as the title has a single bearer for all its open instalments.
    const QVariant portad = qrDin_Fatura->FieldByName(N("PORTAD")).Value();
    // Posts a row still being edited in the grid, so its last typed values take part in the save,
    // before the loop moves the cursor.
    p->CheckBrowseMode();
    p->DisableControls();
    for (p->First(); !p->Eof(); p->Next()) {
        p->Edit();
        auto vazio = [p](const char* campo) { return p->FieldByName(N(campo)).AsString().trimmed().isEmpty(); };
        // For a new title the key is forced on every row, because the sequence is known only at
        // the save. For a saved title just the rows added by the user lack it.
        if (novo || vazio("CODFIL"))
            p->FieldByName(N("CODFIL")).SetAsString(codfil);
        if (novo || vazio("SEQUEN"))
            p->FieldByName(N("SEQUEN")).SetAsString(sequen);
        if (novo || vazio("FLGEST"))
            p->FieldByName(N("FLGEST")).SetAsString(N("A"));
        // The inclusion date of an existing instalment is kept; a row added to a saved title
        // receives the time of this save.
        if (novo || p->FieldByName(N("DATINC")).IsNull())
            p->FieldByName(N("DATINC")).SetAsDateTime(agora);
        if (novo)
            p->FieldByName(N("ATU_EM")).SetAsDateTime(agora);
        p->FieldByName(N("DUMMY")).SetAsString(N("S"));
        p->FieldByName(N("FILUSU")).SetAsString(filusu);
        p->FieldByName(N("CODUSU")).SetAsString(codusu);
        // A settled row (received, cancelled, reversed) keeps the bearer it was settled with.
        const QString est = p->FieldByName(N("FLGEST")).AsString().trimmed();
        if (est.isEmpty() || est == QLatin1String("A"))
            p->FieldByName(N("PORTAD")).SetValue(portad);
        p->FieldByName(N("CODMOE")).SetValue(0);
        // Each row starts from 0 and not from its stored SIGNAT, so a later save gives the
        // instalments the same starting point as the first.
        p->FieldByName(N("SIGNAT")).SetValue(AtualizaSignat(true, QVariant(0)));
        p->Post();
    }
    p->EnableControls();
}

// ApplyUpdates sends the changes but leaves them pending in the cache; CommitUpdates marks them as
// done. Called before the commit, it would make a rolled-back save look stored and a second
// attempt would send nothing.
void TdmTituloAReceber::AplicaApos()
{
    for (TZQuery* q : {qrDin_Fatura, PagVenda})
        if (q->Active())
            q->CommitUpdates();
}

void TdmTituloAReceber::GravaNovo(const TCamposTituloAReceber& c)
{
    TZQuery* t = qrDin_Fatura;
    TTransacaoEscopo tr(Conexao());
    try {
        if (t->State() == TZDataSetState::dsBrowse)
            t->Edit();
        // A sequence already in the row is kept, so a retry after a failed save uses the number
        // drawn the first time. A drawn "42" is stored right-aligned in ten characters, with eight
        // leading spaces.
        if (t->FieldByName(N("SEQUEN")).AsString().trimmed().isEmpty()) {
            const QString seq = ConsultaValor(MontaSqlSequencia(N("sqven"))).trimmed();
            t->FieldByName(N("SEQUEN")).SetAsString(PreencheEsquerda(seq, QLatin1Char(' '), 10));
        }
        PreencheCamposTitulo(c);
        // Read after PreencheCamposTitulo, which sets CODFIL, so the instalments get the same
        // branch as the title.
        const QString codfil = t->FieldByName(N("CODFIL")).AsString();
        const QString sequen = t->FieldByName(N("SEQUEN")).AsString();
        t->Post();
        // The title's row is sent before the instalments that carry its key, inside the same
        // transaction.
        t->ApplyUpdates();
        PreparaParcelas(true, codfil, sequen, ObtemDataHoraServidor(), c.filialUsuario, c.codigoUsuario);
        PagVenda->ApplyUpdates();
        tr.Commit();
        AplicaApos();
    } catch (...) {
        // Undoes the statements, puts the title back in edit so the user can correct it and try
        // again, and passes the error on to the caller.
        tr.Rollback();
        if (t->State() == TZDataSetState::dsBrowse)
            t->Edit();
        throw;
    }
}

// One insert statement is reused, with its parameters bound again for each row. Rows the user
// removed are no longer visited, so the log receives the instalments that remain.
void TdmTituloAReceber::GravaLogFinanceiro()
{
    TZQuery q(m_conexao);
    q.SQL().Add(N(" INSERT INTO TL_FIN "));
    q.SQL().Add(N("(ORIGEM, FILORI, SEQORI, PARORI, SUBORI, DATINC, FLGEST)"));
    q.SQL().Add(N(" VALUES "));
    q.SQL().Add(N("('REC', :FILORI, :SEQORI, :PARORI, :SUBORI, Agora(), 'N')"));
    TZQuery* p = PagVenda;
    for (p->First(); !p->Eof(); p->Next()) {
        q.ParamByName(N("FILORI")).SetAsString(p->FieldByName(N("CODFIL")).AsString());
        q.ParamByName(N("SEQORI")).SetAsString(p->FieldByName(N("SEQUEN")).AsString());
        q.ParamByName(N("PARORI")).SetAsString(p->FieldByName(N("NUMPAR")).AsString());
        q.ParamByName(N("SUBORI")).SetAsString(p->FieldByName(N("SUBPAR")).AsString());
        q.ExecSQL();
    }
}

// Carries a change in a sub-instalment over to its main instalment. If SUBPAR " 1" of an
// instalment went from 50.00 to 30.00, the row with the same NUMPAR and SUBPAR " 0" moves by
// -20.00. The update goes straight to the database, so PagVenda shows the old main value until it
// is opened again.
void TdmTituloAReceber::AjustaPrincipais()
{
    TZQuery* t = qrDin_Fatura;
    // Both sides are rounded to two decimals, so a difference below a cent does not count as a
    // changed net value.
    if (ArredondaValor(t->FieldByName(N("VLRLIQ")).AsCurrency(), 2) == ArredondaValor(t->FieldByName(N("OLD_VLRLIQ")).AsCurrency(), 2))
        return;
    if (t->FieldByName(N("RENEGOCIADA")).AsString() == QLatin1String("T"))
        return;
    TZQuery* p = PagVenda;
    for (p->First(); !p->Eof(); p->Next()) {
        const Currency atual = ArredondaValor(p->FieldByName(N("VLRPAR")).AsCurrency(), 2);
        const Currency antes = ArredondaValor(p->FieldByName(N("OLD_VLRPAR")).AsCurrency(), 2);
        // The main instalment itself is skipped: its own edit was already written with the cached
        // changes and would otherwise be added twice.
        if (atual == antes || p->FieldByName(N("SUBPAR")).AsString() == QLatin1String(" 0"))
            continue;
        AjustaParcelaPrincipal(p->FieldByName(N("CODFIL")).AsString(), p->FieldByName(N("SEQUEN")).AsString(),
                               p->FieldByName(N("NUMPAR")).AsString(), N(" 0"), atual - antes);
    }
}

// PreencheCamposTitulo is not called here, so the fixed columns keep the values of the stored
// title.
void TdmTituloAReceber::GravaExistente(const TCamposTituloAReceber& c)
{
    TZQuery* t = qrDin_Fatura;
    TTransacaoEscopo tr(Conexao());
    try {
        if (t->State() == TZDataSetState::dsBrowse)
            t->Edit();
        // The key comes from the row as loaded and is used to complete the instalments added
        // since.
        const QString codfil = t->FieldByName(N("CODFIL")).AsString();
        const QString sequen = t->FieldByName(N("SEQUEN")).AsString();
        // The instalments' changes are applied once, before the log: applied again with the
        // title's they would insert and delete the added and removed rows a second time.
        PreparaParcelas(false, codfil, sequen, ObtemDataHoraServidor(), c.filialUsuario, c.codigoUsuario);
        PagVenda->ApplyUpdates();
        GravaLogFinanceiro();
        t->Post();
        t->ApplyUpdates();
        // Has to come after PagVenda->ApplyUpdates. PreparaParcelas edits every row, so each one
        // is written with its cached VLRPAR, and an adjustment made earlier would be overwritten.
        AjustaPrincipais();
        tr.Commit();
        AplicaApos();
    } catch (...) {
        tr.Rollback();
        if (t->State() == TZDataSetState::dsBrowse)
            t->Edit();
        throw;
    }
}

void TdmTituloAReceber::DescartaPendencias()
{
    // The order matters: the row being edited is cancelled first, then the cached changes are
    // dropped, then the dataset is closed. The plans are not cached, so for them only the first
    // and last steps apply.
    for (TZQuery* q : {qrDin_Fatura, PagVenda, qrdimPlanos}) {
        if (!q->Active())
            continue;
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        if (q->CachedUpdates)
            q->CancelUpdates();
        q->Close();
    }
}
