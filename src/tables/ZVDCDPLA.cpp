/*
 * Loads and saves plans (ZV_PLA) together with two detail lists, ZV_FILXPLA and ZV_PLAXCAR, all
 * three cached and tied by the pair FILPGT and CODPGT. AbreDetalhes loads both lists for one plan,
 * and GravaPlano writes plan and details as one unit. The remaining queries are lookups: some stay
 * open for the window, others are opened, read and closed inside one method. GravaPlano needs
 * Planos open, but skips a detail list that is closed.
 */
#include "ZVDCDPLA.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QMetaType>

TdmPlanos* dmPlanos = nullptr;

TdmPlanos* CriaDmPlanos()
{
    if (!dmPlanos)
        dmPlanos = new TdmPlanos();
    return dmPlanos;
}

// Runs during static initialisation and only registers the function. The lambda ignores the owner
// it receives, so the module gets no parent.
static TRegistraCriacaoInicial s_registro(400, "dmPlanos", [](QObject*) -> QObject* { return CriaDmPlanos(); });

namespace {
// The columns the register writes.
const QStringList ColunasPlano = {
    "FILPGT", "CODPGT", "DESPGT", "APEPGT", "NIVUSU", "CODCOB", "TIPCOB", "TIPPLA", "PERIOD", "ATRMAX", "MEDMAX",
    "NROMES", "APLICA", "PREINF", "CODNAT", "CODEXT", "CARFAT", "FLGESP", "CARONL", "SOBNEG", "PRAMIN", "PRAMAX",
    "PRAIDE", "PRIMIN", "PRIMAX", "PRIIDE", "DE1MIN", "DE1MAX", "DE1IDE", "PARMIN", "PARMAX", "PARIDE", "PZOMIN",
    "PZOMAX", "PZOIDE", "ABAMIN", "ABAMAX", "DATMIN", "DATMAX", "VLRMIN", "VLRMAX", "MINPAR", "INDDES", "CODBAI",
    "PRZBAI", "CODPRT", "PRZPRT", "ACRBOL", "PERENT", "PERCOM", "FORMUL", "COMSOB", "CODMOE", "MOECOR", "VLTXMU",
    "INTPMU", "ACRDIA", "CARMAX", "DESANT", "DIAANT", "JURTOT", "FLGJUR", "DIATIT", "CHRREC", "BONPGT", "DESREC",
    "JURFLX", "DIAFLX", "PROPOR", "RENEGO", "RENSOB", "JURREN", "DESJUR", "USADIN", "USACAM", "USACRE", "USACHE",
    "USATEF", "USAC_C", "TIPCCC", "USAOUT", "PLAOUT", "USACPP", "CODFIN", "USADEB", "CATEG1", "CATEG2", "CATEG3",
    "ATU_EM", "SIGNAT", "ENTVLR", "FATURA", "TOTLIM", "PORENT", "PORDEM", "PARVEN", "CLASS1", "CLASS2", "CLASS3",
    "CLASS4", "DATPRE"};

// The query is returned closed, with dono as its owner; the constructor adds cache, keys and
// events where they are needed.
TZQuery* Consulta(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = QString::fromLatin1(nome);
    q->SQL().SetText(sql);
    return q;
}
} // namespace

TdmPlanos::TdmPlanos(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmPlanos"));
    Planos = Consulta(this, "Planos", QStringLiteral("SELECT * FROM ZV_PLA ORDER BY APEPGT"));
    Planos->CachedUpdates = true;
    Planos->KeyFields = QStringLiteral("FILPGT;CODPGT");
    UpdPlanos = new TZELVARUpdateSQL(this);
    // SELECT * reads every column of ZV_PLA, but the writes are built from ColunasPlano. A new
    // column the register should save has to be added to that list, or its edits will not reach
    // the table.
    UpdPlanos->GeraComandos(QStringLiteral("ZV_PLA"), {QStringLiteral("FILPGT"), QStringLiteral("CODPGT")}, ColunasPlano);
    // Two workstations saving one plan: the last save wins.
    UpdPlanos->ConfereAlteracoes = false;
    Planos->SetUpdateObject(UpdPlanos);
    // A post gives the first receipt and the fine their display formats again.
    Planos->AfterPost = [](TZQuery& q) {
        ConfiguraCampoNumerico(&q.FieldByName(QStringLiteral("PRIMIN")), 9, 4, false, 0);
        ConfiguraCampoNumerico(&q.FieldByName(QStringLiteral("VLTXMU")), 12, 2, false, 0);
    };

    // SEQUEN breaks ties, so rows with the same ATU_EM keep a steady order.
    qrFILXPLA = Consulta(this, "qrFILXPLA",
                         QStringLiteral("SELECT CODFIL, SEQUEN, FILPGT, CODPGT, FILSEL, CODCTR, ATU_EM FROM ZV_FILXPLA\n"
                                        " WHERE FILPGT = :filpgt AND CODPGT = :codpgt ORDER BY ATU_EM, SEQUEN"));
    qrFILXPLA->CachedUpdates = true;
    qrFILXPLA->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    // CHAVE exists only in memory: no statement below reads or writes it. It joins the trimmed
    // CODCTR and FILSEL, a null counting as empty, so CODCTR 3 with FILSEL 01 gives 301, and a
    // null CODCTR gives 01.
    qrFILXPLA->AdicionaCampoCalculado(QStringLiteral("CHAVE"), QMetaType::QString, 20);
    qrFILXPLA->OnCalcFields = [](TZQuery& q) {
        const auto texto = [&q](const char* c) {
            const TZField& f = q.FieldByName(QString::fromLatin1(c));
            return f.IsNull() ? QString() : f.AsString().trimmed();
        };
        q.FieldByName(QStringLiteral("CHAVE")).SetValue(texto("CODCTR") + texto("FILSEL"));
    };
    UpdFILXPLA = new TZELVARUpdateSQL(this);
    // The row is found by CODFIL and SEQUEN, which an edit never rewrites. ATU_EM is read for the
    // sort order but written by none of these statements.
    UpdFILXPLA->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_FILXPLA SET FILPGT = :FILPGT, CODPGT = :CODPGT, FILSEL = :FILSEL, "
                                                 "CODCTR = :CODCTR"),
                                  QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    // SEQUEN is not among the inserted columns; its value is left to the database.
    UpdFILXPLA->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_FILXPLA (CODFIL, FILPGT, CODPGT, CODCTR, FILSEL)"),
                                  QStringLiteral(" VALUES (:CODFIL, :FILPGT, :CODPGT, :CODCTR, :FILSEL)")});
    UpdFILXPLA->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_FILXPLA WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qrFILXPLA->SetUpdateObject(UpdFILXPLA);

    // The LEFT JOIN keeps a row whose CARTAO has no entry in TD_CAR, with DESOUT null. DESOUT is
    // there for display and is not written back.
    qrPlanoCartao = Consulta(this, "qrPlanoCartao",
                             QStringLiteral("SELECT PXC.CODFIL, PXC.SEQUEN, PXC.CARTAO, PXC.FILPGT, PXC.CODPGT, PXC.FLGCRE,\n"
                                            "       PXC.FLGDEB, CAR.DESOUT\n"
                                            "  FROM ZV_PLAXCAR PXC LEFT JOIN TD_CAR CAR ON CAR.CODTAB = PXC.CARTAO\n"
                                            " WHERE PXC.FILPGT = :PFILPGT AND PXC.CODPGT = :PCODPGT ORDER BY PXC.SEQUEN"));
    qrPlanoCartao->CachedUpdates = true;
    qrPlanoCartao->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    upPlanoCartao = new TZELVARUpdateSQL(this);
    // A flag left null is stored as 'F', while 'T' passes unchanged. FILPGT and CODPGT are not in
    // the SET list, so editing a row cannot move it to another plan.
    upPlanoCartao->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_PLAXCAR SET CARTAO = :CARTAO, FLGCRE = COALESCE(:FLGCRE, 'F'), "
                                                    "FLGDEB = COALESCE(:FLGDEB, 'F')"),
                                     QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    upPlanoCartao->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_PLAXCAR (CODFIL, CARTAO, FILPGT, CODPGT, FLGCRE, FLGDEB)"),
                                     QStringLiteral(" VALUES (:CODFIL, :CARTAO, :FILPGT, :CODPGT, COALESCE(:FLGCRE, 'F'), "
                                                    "COALESCE(:FLGDEB, 'F'))")});
    upPlanoCartao->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_PLAXCAR WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qrPlanoCartao->SetUpdateObject(upPlanoCartao);

    qrCartoes = Consulta(this, "qrCartoes",
                         QStringLiteral("SELECT CODTAB, DESOUT FROM TD_CAR WHERE CARATI = 'T' AND CODTAB <> 0 ORDER BY DESOUT"));
    // In standard SQL a null operand makes the whole concatenation null; COALESCE keeps the text
    // when NATDEN is null. NATDEN 1.02 with NATURE SALES gives "1.02 - SALES".
    tbNat = Consulta(this, "tbNat",
                     QStringLiteral("SELECT CODTAB, NATURE, COALESCE(NATDEN, '') || ' - ' || NATURE AS NDNATURE FROM TD_NAT "
                                    "ORDER BY NATURE"));
    qr_cfg = Consulta(this, "qr_cfg", QStringLiteral("SELECT CATEG1, CATEG2, CATEG3 FROM ZV_CFG"));
    qrDinAcha = Consulta(this, "qrDinAcha", QStringLiteral("SELECT * FROM TD_COB WHERE UPPER(DESCOB) = :DESCOB"));
    VerificaCODEXT = Consulta(this, "VerificaCODEXT", QStringLiteral("SELECT FILPGT, CODPGT FROM ZV_PLA WHERE CODEXT = :CODEXT"));
    TrazCodFilial = Consulta(this, "TrazCodFilial", QStringLiteral("SELECT CODTAB FROM TD_FIL WHERE CODFIL = :CODFIL"));
    // Comparing with a null parameter is never true, so without the IS NULL branch a search with
    // no nickname to exclude would find nothing.
    qrUsoGeral = Consulta(this, "qrUsoGeral",
                          QStringLiteral("SELECT APEPGT, DESPGT FROM ZV_PLA WHERE APLICA = 6 AND SIGNAT >= 0 AND "
                                         "(APEPGT <> :APEPGT OR :APEPGT IS NULL) ORDER BY APEPGT"));
}

TdmPlanos::~TdmPlanos()
{
    // Cleared only for the shared instance, so CriaDmPlanos never returns a destroyed object.
    if (dmPlanos == this)
        dmPlanos = nullptr;
}

void TdmPlanos::AbreDetalhes(const QString& filpgt, const QString& codpgt)
{
    // Each list is closed before its parameters change and then reopened, so both always show the
    // same plan. The names differ between the two statements: filpgt and codpgt here, PFILPGT and
    // PCODPGT for the cards.
    qrFILXPLA->Close();
    qrFILXPLA->ParamByName(QStringLiteral("filpgt")).SetValue(filpgt);
    qrFILXPLA->ParamByName(QStringLiteral("codpgt")).SetValue(codpgt);
    qrFILXPLA->Open();
    qrPlanoCartao->Close();
    qrPlanoCartao->ParamByName(QStringLiteral("PFILPGT")).SetValue(filpgt);
    qrPlanoCartao->ParamByName(QStringLiteral("PCODPGT")).SetValue(codpgt);
    qrPlanoCartao->Open();
}

bool TdmPlanos::LocalizaCobranca(const QString& descricao)
{
    qrDinAcha->Close();
    qrDinAcha->ParamByName(QStringLiteral("DESCOB")).SetValue(descricao.toUpper());
    qrDinAcha->Open();
    // The query stays open on purpose of the result: after true, the caller can read the found
    // TD_COB row from qrDinAcha.
    return !qrDinAcha->IsEmpty();
}

bool TdmPlanos::CodigoExternoUsado(const QString& codigo)
{
    VerificaCODEXT->Close();
    VerificaCODEXT->ParamByName(QStringLiteral("CODEXT")).SetValue(codigo);
    VerificaCODEXT->Open();
    // Any plan with this code counts, including one being edited that is already stored with it;
    // the caller has to allow for that.
    const bool usado = !VerificaCODEXT->IsEmpty();
    VerificaCODEXT->Close();
    return usado;
}

qint64 TdmPlanos::CodigoTabelaFilial(const QString& filial)
{
    TrazCodFilial->Close();
    TrazCodFilial->ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    TrazCodFilial->Open();
    // Zero means that no branch has this code, so callers must not take it for a found one.
    const qint64 codigo = TrazCodFilial->IsEmpty() ? 0 : TrazCodFilial->Fields(0).AsInteger();
    TrazCodFilial->Close();
    return codigo;
}

QString TdmPlanos::PlanoComAplicabilidade6(const QString& apelido)
{
    qrUsoGeral->Close();
    // A blank nickname is sent as null, which excludes no plan. Any other text goes in untrimmed
    // and leaves out the plans with exactly that APEPGT.
    qrUsoGeral->ParamByName(QStringLiteral("APEPGT")).SetValue(apelido.trimmed().isEmpty() ? QVariant() : QVariant(apelido));
    qrUsoGeral->Open();
    QString plano;
    // Only the first match by APEPGT is reported: APEPGT 30D with DESPGT "Thirty days" gives "30D
    // - Thirty days". An empty result means there is no such plan.
    if (!qrUsoGeral->IsEmpty())
        plano = qrUsoGeral->FieldByName(QStringLiteral("APEPGT")).AsString() + QStringLiteral(" - ")
                + qrUsoGeral->FieldByName(QStringLiteral("DESPGT")).AsString();
    qrUsoGeral->Close();
    return plano;
}

void TdmPlanos::GravaPlano()
{
    // All open rows are posted before the transaction starts, so a Post that raises stops the save
    // before anything is written.
    if (Planos->State() != TZDataSetState::dsBrowse)
        Planos->Post();
    for (TZQuery* q : {qrFILXPLA, qrPlanoCartao})
        if (q->Active() && q->State() != TZDataSetState::dsBrowse)
            q->Post();
    TTransacaoEscopo transacao(Planos->Connection());
    // The plan goes first, so that a new plan's row is already in the table when the detail rows
    // that name it are inserted.
    Planos->ApplyUpdates();
    for (TZQuery* q : {qrFILXPLA, qrPlanoCartao})
        if (q->Active())
            q->ApplyUpdates();
    transacao.Commit();
    // The caches are cleared only after the commit. If the card rows fail, the plan and the
    // ZV_FILXPLA rows stay pending too, and the whole save can be repeated.
    Planos->CommitUpdates();
    for (TZQuery* q : {qrFILXPLA, qrPlanoCartao})
        if (q->Active())
            q->CommitUpdates();
}

void TdmPlanos::FechaTabelas()
{
    // The open edit is cancelled first, then the cached changes; a query that was never opened
    // passes both tests and is simply closed.
    for (TZQuery* q : {Planos, qrFILXPLA, qrPlanoCartao, qrCartoes, tbNat, qr_cfg}) {
        if (q->Active() && q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        if (q->Active())
            q->CancelUpdates();
        q->Close();
    }
}
