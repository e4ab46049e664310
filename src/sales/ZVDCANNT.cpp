/*
 * Reads one sales note with the facts that decide whether it may be cancelled, and saves the
 * cancellation together with the authorisations collected for it. AbreVenda loads the note, the
 * small check queries answer yes/no or count questions about it, and AcrescentaAutorizacao gathers
 * authorisation rows in memory. Edits to Venda and these rows stay cached until AplicaCancelamento
 * sends them. After that the caller either commits and calls ConfirmaGravacao, or gives up and
 * calls DescartaAlteracoes.
 */
#include "ZVDCANNT.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"

TDmCancelaNota* DmCancelaNota = nullptr;

// Creates the module on the first call and hands back the same object afterwards. The destructor
// clears the pointer, so a call after destruction builds a new module.
TDmCancelaNota* CriaDmCancelaNota()
{
    if (!DmCancelaNota)
        DmCancelaNota = new TDmCancelaNota();
    return DmCancelaNota;
}

// The lambda ignores the object it receives, so the module is created without an owner.
static TRegistraCriacaoInicial s_registro(200, "DmCancelaNota", [](QObject*) -> QObject* { return CriaDmCancelaNota(); });

namespace {
void Linhas(TZQuery* q, std::initializer_list<const char*> linhas)
{
    for (const char* l : linhas)
        q->SQL().Add(QString::fromUtf8(l));
}
void Linhas(TZStrings& s, std::initializer_list<const char*> linhas)
{
    for (const char* l : linhas)
        s.Add(QString::fromUtf8(l));
}
} // namespace

TDmCancelaNota::TDmCancelaNota(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("DmCancelaNota"));
    CriaVenda();
    CriaAuxiliares();
    CriaAutorizacao();
}

// Only the instance the global pointer refers to clears it; destroying a module built separately,
// for example on its own connection, leaves the shared one in place.
TDmCancelaNota::~TDmCancelaNota()
{
    if (DmCancelaNota == this)
        DmCancelaNota = nullptr;
}

// The default connection is looked up at each call, not stored, so a module built without a
// connection follows whatever ConexaoPadrao returns at that moment.
TZConnection* TDmCancelaNota::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

TZQuery* TDmCancelaNota::Nova(const char* nome)
{
    auto* q = new TZQuery(m_conexao, this);
    q->setObjectName(QString::fromLatin1(nome));
    q->Name = q->objectName();
    return q;
}

void TDmCancelaNota::CriaVenda()
{
    Venda = Nova("Venda");
    Venda->CachedUpdates = true;
    // Apart from the count of paid titles, the related tables come in through inner joins, so a
    // note lacking its customer, payment plan, seller, user, series, nature or branch gives no
    // row. The cross join also needs a row in GX_CFG, and a second row there would return the note
    // twice. A null CNT_RO is read as 0 and therefore matches a parameter of 0.
    Linhas(Venda, {
        "SELECT VEN.CODFIL, VEN.SEQUEN, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT, VEN.FILUSU, VEN.CODUSU, VEN.DATHOR,",
        "       VEN.VLRLIQ, VEN.FILCLI, VEN.CODCLI, VEN.MOTCAN, VEN.FLGEST, COALESCE(VEN.CNT_RO, 0) AS CNT_RO,",
        "       VEN.DUMMY, VEN.IMPEST, VEN.FLGNFE, VEN.CHAVEA, VEN.PROCAN, VEN.DATCAN,",
        "       USU.APEUSU, VDD.APEUSU AS APEVEN, PLA.APEPGT, CLI.NOMCLI, CLI.ULTNOM, SER.MODNOT, NAT.TIPNAT,",
        "       FIL.CGCFIL, FIL.UFLOJA, FIL.IP_MIDDLE, FIL.PORTA_MIDDLE,",
        "       GX.GX_CFGMIDDLEWARE_HOST, GX.GX_CFGMIDDLEWARE_PORT,",
        "       PermiteCancelamento(VEN.CODFIL, VEN.NUMECF, VEN.CODSER, VEN.NUMNOT,",
        "                           CAST(COALESCE(VEN.CNT_RO, 0) AS INTEGER)) AS PERCAN,",
        "       (SELECT COUNT(*) FROM ZV_TIT TIT",
        "         WHERE TIT.FILREC = VEN.CODFIL AND TIT.SEQREC = VEN.SEQUEN AND TIT.FLGEST = 'P') AS TIT_PAGA",
        "  FROM ZV_VEN VEN",
        " INNER JOIN ZV_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI",
        " INNER JOIN ZV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT",
        " INNER JOIN ZV_USU VDD ON VDD.FILUSU = VEN.FILVEN AND VDD.CODUSU = VEN.CODVEN",
        " INNER JOIN ZV_USU USU ON USU.FILUSU = VEN.FILUSU AND USU.CODUSU = VEN.CODUSU",
        " INNER JOIN TD_SER SER ON SER.CODSER = VEN.CODSER",
        " INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT",
        " INNER JOIN TD_FIL FIL ON FIL.CODFIL = VEN.CODFIL",
        " CROSS JOIN GX_CFG GX",
        " WHERE VEN.CODFIL = :CODFIL",
        "   AND VEN.NUMECF = :NUMECF",
        "   AND VEN.CODSER = :CODSER",
        "   AND VEN.NUMNOT = :NUMNOT",
        "   AND COALESCE(VEN.CNT_RO, 0) = :CNT_RO",
    });
    UpdateVenda = new TZELVARUpdateSQL(this);
    UpdateVenda->setObjectName(QStringLiteral("UpdateVenda"));
    // The OLD_ parameters carry the key as it was read. CNT_RO is coalesced here just as in the
    // SELECT; comparing the bare column with 0 would miss the notes that hold null.
    Linhas(UpdateVenda->ModifySQL(), {
        "UPDATE ZV_VEN SET FLGEST = :FLGEST, IMPEST = :IMPEST, MOTCAN = :MOTCAN, FLGNFE = :FLGNFE,",
        "       PROCAN = :PROCAN, DATCAN = :DATCAN, DUMMY = :DUMMY",
        " WHERE CODFIL = :OLD_CODFIL AND NUMECF = :OLD_NUMECF AND CODSER = :OLD_CODSER AND NUMNOT = :OLD_NUMNOT",
        "   AND COALESCE(CNT_RO, 0) = :OLD_CNT_RO",
    });
    Venda->SetUpdateObject(UpdateVenda);
}

void TDmCancelaNota::CriaAuxiliares()
{
    qu_Serie = Nova("qu_Serie");
    Linhas(qu_Serie, {"SELECT CODSER FROM TD_SER ORDER BY CODSER"});

    qrDia = Nova("qrDia");
    // The date arrives as text, so this mask has to agree with the format DiaFechado uses.
    Linhas(qrDia, {
        "SELECT DIAFEC FROM TR_ECF",
        " WHERE CODFIL = :pCODFIL AND NUMECF = :pNUMECF AND DATOPE = TO_DATE(:pDATOPE, 'DD/MM/YYYY')",
    });

    qr_CaixaFechado = Nova("qr_CaixaFechado");
    // An operation is covered when its TRN_ID lies within a session of the same branch and NUMECF,
    // both ends included. With one session from 100 to 180, operation 150 is left out and
    // operation 200 is counted. Operations with NUMECF '000' do not count.
    Linhas(qr_CaixaFechado, {
        "SELECT COUNT(*) AS QUANTI FROM ZV_OPE OPE",
        " WHERE OPE.FILREC = :CODFIL AND OPE.SEQREC = :SEQUEN AND OPE.NUMECF <> '000'",
        "   AND NOT EXISTS (SELECT 1 FROM TR_CAI CAI",
        "                    WHERE CAI.CODFIL = OPE.CODFIL AND CAI.NUMECF = OPE.NUMECF",
        "                      AND OPE.TRN_ID BETWEEN CAI.ID_INI AND CAI.ID_FIM)",
    });

    qr_cfg = Nova("qr_cfg");
    Linhas(qr_cfg, {"SELECT SISDFE FROM ZV_CFG"});
}

void TDmCancelaNota::CriaAutorizacao()
{
    qrAutorizacao = Nova("qrAutorizacao");
    qrAutorizacao->CachedUpdates = true;
    // The condition 1 = 0 brings the columns but no rows, so the dataset holds nothing but what
    // AcrescentaAutorizacao appends.
    Linhas(qrAutorizacao, {
        "SELECT CODFIL, MODULO, TIPAUT, FILUSU, CODUSU, DATOPE, FILCLI, CODCLI, FILMAT, CODMAT, CODCOR, CODTAM,",
        "       COMPLE, NUMECF, SEQVEN",
        "  FROM ZV_AUT WHERE 1 = 0",
    });
    updAutorizacao = new TZELVARUpdateSQL(this);
    updAutorizacao->setObjectName(QStringLiteral("updAutorizacao"));
    Linhas(updAutorizacao->InsertSQL(), {
        "INSERT INTO ZV_AUT (CODFIL, MODULO, TIPAUT, FILUSU, CODUSU, DATOPE, FILCLI, CODCLI, FILMAT, CODMAT, CODCOR,",
        "                    CODTAM, COMPLE, NUMECF, SEQVEN)",
        "VALUES (:CODFIL, :MODULO, :TIPAUT, :FILUSU, :CODUSU, :DATOPE, :FILCLI, :CODCLI, :FILMAT, :CODMAT, :CODCOR,",
        "        :CODTAM, :COMPLE, :NUMECF, :SEQVEN)",
    });
    qrAutorizacao->SetUpdateObject(updAutorizacao);
}

void TDmCancelaNota::AbreVenda(const QString& filial, const QString& ecf, const QString& serie, const QString& numero,
                               int cnt)
{
    // A change still cached for the previous note is dropped before closing, so it cannot be
    // written along with the next one.
    if (Venda->Active())
        Venda->CancelUpdates();
    Venda->Close();
    Venda->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    Venda->ParamByName(QStringLiteral("NUMECF")).SetAsString(ecf);
    Venda->ParamByName(QStringLiteral("CODSER")).SetAsString(serie);
    Venda->ParamByName(QStringLiteral("NUMNOT")).SetAsString(numero);
    Venda->ParamByName(QStringLiteral("CNT_RO")).SetAsInteger(cnt);
    Venda->Open();
}

// The query stays open after the first call, so later calls return the value read then, even if
// the table has changed since.
int TDmCancelaNota::Mensageria()
{
    if (!qr_cfg->Active())
        qr_cfg->Open();
    return int(qr_cfg->FieldByName(QStringLiteral("SISDFE")).AsInteger());
}

bool TDmCancelaNota::DiaFechado(const QString& filial, const QString& ecf, const QDate& data)
{
    qrDia->Close();
    qrDia->ParamByName(QStringLiteral("pCODFIL")).SetAsString(filial);
    qrDia->ParamByName(QStringLiteral("pNUMECF")).SetAsString(ecf);
    qrDia->ParamByName(QStringLiteral("pDATOPE")).SetAsString(data.toString(QStringLiteral("dd/MM/yyyy")));
    qrDia->Open();
    // A day without a row in TR_ECF gives an empty text and so counts as not closed.
    const QString dia = qrDia->IsEmpty() ? QString() : qrDia->FieldByName(QStringLiteral("DIAFEC")).AsString();
    qrDia->Close();
    return dia == QLatin1String("S") || dia == QLatin1String("F");
}

int TDmCancelaNota::OperacoesCaixaAberto(const QString& filial, const QString& sequencia)
{
    qr_CaixaFechado->Close();
    qr_CaixaFechado->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    qr_CaixaFechado->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequencia);
    qr_CaixaFechado->Open();
    // COUNT(*) returns one row even when nothing matches, so the field can be read without testing
    // for an empty result.
    const int n = int(qr_CaixaFechado->FieldByName(QStringLiteral("QUANTI")).AsInteger());
    qr_CaixaFechado->Close();
    return n;
}

bool TDmCancelaNota::VendaLojaVirtualAprovada(const QString& filial, const QString& sequencia)
{
    // An approved budget among the sale's budgets is read first, whatever the others hold.
    TZQuery q(m_conexao);
    // ORDEM puts 'F' last: budgets holding 'F' and 'A' come back as 'A' then 'F', and the first
    // row alone gives the answer. ORDEM is in the select list because SELECT DISTINCT can sort
    // only by selected expressions. A null FLGECO is read as 'F'.
    Linhas(&q, {
        "SELECT DISTINCT COALESCE(ORC.FLGECO, 'F') AS FLGECO,",
        "       CASE WHEN TRIM(COALESCE(ORC.FLGECO, 'F')) = 'F' THEN 1 ELSE 0 END AS ORDEM",
        "  FROM ZV_IVE IVE",
        " INNER JOIN ZV_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE",
        " INNER JOIN ZV_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.NUMPED = IOR.NUMPED AND ORC.TIPPED = IOR.TIPPED",
        " WHERE IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :SEQUEN",
        " ORDER BY ORDEM",
    });
    q.ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    q.ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequencia);
    q.Open();
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("FLGECO")).AsString().trimmed() != QLatin1String("F");
}

// An unknown series gives an empty text, the same as a series whose SEREXT is empty.
QString TDmCancelaNota::ObtemSerieExterna(const QString& serie)
{
    TZQuery q(m_conexao);
    Linhas(&q, {"SELECT SEREXT           ", "  FROM TD_SER           ", " WHERE CODSER = :CODSER "});
    q.ParamByName(QStringLiteral("CODSER")).SetAsString(serie);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("SEREXT")).AsString();
}

// Opens the empty dataset at the first authorisation and posts the row to the cache only. The
// product columns (FILMAT, CODMAT, CODCOR, CODTAM) are not filled here.
void TDmCancelaNota::AcrescentaAutorizacao(const TAutorizacaoCancelamento& a)
{
    TZQuery* q = qrAutorizacao;
    if (!q->Active())
        q->Open();
    q->Append();
    const auto texto = [q](const char* campo, const QString& valor) {
        q->FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
    };
    texto("CODFIL", a.codfil);
    texto("MODULO", QStringLiteral("VQ"));
    texto("TIPAUT", a.tipaut);
    texto("FILUSU", a.filusu);
    texto("CODUSU", a.codusu);
    q->FieldByName(QStringLiteral("DATOPE")).SetAsDateTime(a.datope);
    texto("FILCLI", a.filcli);
    texto("CODCLI", a.codcli);
    texto("COMPLE", a.comple);
    texto("NUMECF", a.numecf);
    texto("SEQVEN", a.seqven);
    q->Post();
}

int TDmCancelaNota::AutorizacoesPendentes() const
{
    // The statement itself returns no rows, so the record count is the number of authorisations
    // appended since the dataset was opened.
    return qrAutorizacao->Active() ? qrAutorizacao->RecordCount() : 0;
}

void TDmCancelaNota::DescartaAutorizacoes()
{
    if (qrAutorizacao->Active()) {
        qrAutorizacao->CancelUpdates();
        qrAutorizacao->Close();
    }
}

// Needs Venda open, with its change posted. The note goes first and the authorisations follow;
// neither cache is cleared here, so a rollback can still be followed by DescartaAlteracoes.
void TDmCancelaNota::AplicaCancelamento()
{
    Venda->ApplyUpdates();
    if (qrAutorizacao->Active() && qrAutorizacao->UpdatesPending())
        qrAutorizacao->ApplyUpdates();
}

// To be called after the commit, never before: once the caches are marked as applied, their
// changes can no longer be sent again. Closing the authorisations makes the next cancellation
// start with none.
void TDmCancelaNota::ConfirmaGravacao()
{
    Venda->CommitUpdates();
    if (qrAutorizacao->Active())
        qrAutorizacao->CommitUpdates();
    DescartaAutorizacoes();
}

void TDmCancelaNota::DescartaAlteracoes()
{
    // Venda remains open on the same note with its change undone, while the authorisation dataset
    // is closed.
    if (Venda->Active())
        Venda->CancelUpdates();
    DescartaAutorizacoes();
}
