/*
 * Sets up one cached-update query over ZV_QRY together with the INSERT and UPDATE statements that
 * write its edits back. CriaDmConsultasDinamicas builds the module on the first request, normally
 * the start-up registration, and hands out the same pointer afterwards. The destructor clears that
 * pointer, so a later request builds a new module instead of returning a dangling one.
 */
#include "ZVDCDCDI.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"

TdmConsultasDinamicas* dmConsultasDinamicas = nullptr;

TdmConsultasDinamicas* CriaDmConsultasDinamicas()
{
    if (!dmConsultasDinamicas)
        dmConsultasDinamicas = new TdmConsultasDinamicas();
    return dmConsultasDinamicas;
}

static TRegistraCriacaoInicial s_registro(900, "dmConsultasDinamicas", [](QObject*) -> QObject* { return CriaDmConsultasDinamicas(); });

TdmConsultasDinamicas::TdmConsultasDinamicas(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmConsultasDinamicas"));
    qr_ConsDinamicas = new TZQuery(nullptr, this);
    qr_ConsDinamicas->Name = QStringLiteral("qr_ConsDinamicas");
    qr_ConsDinamicas->CachedUpdates = true;
    // The stored queries are read as the list needs them, not all at once.
    qr_ConsDinamicas->SpecificOptions << QStringLiteral("PostgreSQL.FetchAll=False");
    qr_ConsDinamicas->KeyFields = QStringLiteral("ID_QRY");
    qr_ConsDinamicas->SQL().Add(QStringLiteral("SELECT QRY.*"));
    qr_ConsDinamicas->SQL().Add(QStringLiteral("FROM ZV_QRY QRY"));
    qr_ConsDinamicas->SQL().Add(QStringLiteral("ORDER BY QRYDES"));
    up_ConsDinamicas = new TZELVARUpdateSQL(this);
    up_ConsDinamicas->InsertSQL().Assign({QStringLiteral("INSERT INTO ZV_QRY (QRYCHV, QRYDES, QRYATI, QRYEXP)"),
                                          QStringLiteral("VALUES (:QRYCHV, :QRYDES, :QRYATI, :QRYEXP)")});
    // The row is found by the key it was loaded with (the OLD_ prefix), not by a value edited
    // since.
    up_ConsDinamicas->ModifySQL().Assign({QStringLiteral("UPDATE ZV_QRY SET QRYCHV = :QRYCHV, QRYDES = :QRYDES,"),
                                          QStringLiteral("       QRYEXP = :QRYEXP, QRYATI = :QRYATI"),
                                          QStringLiteral(" WHERE ID_QRY = :OLD_ID_QRY")});
    qr_ConsDinamicas->SetUpdateObject(up_ConsDinamicas);
    qr_ConsDinamicas->AfterInsert = [](TZQuery& q) { q.FieldByName(QStringLiteral("QRYATI")).SetValue(QStringLiteral("T")); };
    // This is a second name for the same object, so closing or moving one does the same to the
    // other.
    ds_ConsDinamicas = qr_ConsDinamicas;
}

TdmConsultasDinamicas::~TdmConsultasDinamicas()
{
    // The test keeps the end of another instance from clearing the shared pointer.
    if (dmConsultasDinamicas == this)
        dmConsultasDinamicas = nullptr;
}
