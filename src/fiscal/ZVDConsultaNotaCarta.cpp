/*
 * Loads one note and the correction letters tied to it, through two queries on the same
 * connection. The constructor writes the SQL once; AbreNota then binds branch and sequence and
 * reopens both queries. New letters wait in the cache of qrCartaConsulta until its updates are
 * applied, when the insert statement in upCartaConsulta sends them.
 */
#include "ZVDConsultaNotaCarta.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"

TDmConsultaNota* DmConsultaNota = nullptr;

TDmConsultaNota* CriaDmConsultaNota()
{
    // The instance gets no owner, so no Qt parent deletes it. After a delete the destructor has
    // cleared the pointer, and the next call builds a new one.
    if (!DmConsultaNota)
        DmConsultaNota = new TDmConsultaNota();
    return DmConsultaNota;
}

// The lambda ignores its argument and goes through the same function, so the registry and direct
// callers share one instance.
static TRegistraCriacaoInicial s_registro(200, "DmConsultaNota", [](QObject*) -> QObject* { return CriaDmConsultaNota(); });

TDmConsultaNota::TDmConsultaNota(QObject* owner, TZConnection* conexao) : QObject(owner)
{
    setObjectName(QStringLiteral("DmConsultaNota"));
    TZConnection* c = conexao ? conexao : ConexaoPadrao();
    Venda = new TZQuery(c, this);
    Venda->setObjectName(QStringLiteral("Venda"));
    Venda->SQL().Add(QStringLiteral("SELECT VEN.CODFIL, VEN.SEQUEN, VEN.CODSER, VEN.MODNOT, VEN.NUMNOT, VEN.NUMECF,"));
    Venda->SQL().Add(QStringLiteral("       VEN.CNT_RO, VEN.FLGNFE, VEN.CHAVEA, CFG.SISDFE"));
    Venda->SQL().Add(QStringLiteral("  FROM ZV_VEN VEN"));
    // The join has no condition and relies on ZV_CFG holding a row: with none the result is empty
    // and AbreNota answers false.
    Venda->SQL().Add(QStringLiteral(" CROSS JOIN ZV_CFG CFG"));
    Venda->SQL().Add(QStringLiteral(" WHERE VEN.CODFIL = :CODFIL"));
    Venda->SQL().Add(QStringLiteral("   AND VEN.SEQUEN = :SEQUEN"));

    qrCartaConsulta = new TZQuery(c, this);
    qrCartaConsulta->setObjectName(QStringLiteral("qrCartaConsulta"));
    qrCartaConsulta->CachedUpdates = true;
    qrCartaConsulta->SQL().Add(QStringLiteral("SELECT CEE.CODFIL, CEE.SEQUEN, CEE.DATINC,"));
    // An INDEMI other than 'S' or 'R' gives null. The width of 15 fits 'Receita Federal' exactly.
    qrCartaConsulta->SQL().Add(QStringLiteral("       CAST(CASE CEE.INDEMI WHEN 'S' THEN 'SEFAZ' WHEN 'R' THEN 'Receita Federal' END AS VARCHAR(15)) AS SEFAZ,"));
    qrCartaConsulta->SQL().Add(QStringLiteral("       CEE.TEXTOC, CEE.DATREG, CEE.PROTOC, CEE.FILVEN, CEE.SEQVEN, CEE.INDEMI"));
    qrCartaConsulta->SQL().Add(QStringLiteral("  FROM ZV_CEE CEE"));
    // A letter has its own key in CODFIL and SEQUEN; the note it belongs to is in FILVEN and
    // SEQVEN.
    qrCartaConsulta->SQL().Add(QStringLiteral(" WHERE CEE.FILVEN = :CODFIL"));
    qrCartaConsulta->SQL().Add(QStringLiteral("   AND CEE.SEQVEN = :SEQUEN"));
    qrCartaConsulta->SQL().Add(QStringLiteral(" ORDER BY CEE.SEQUEN"));
    upCartaConsulta = new TZELVARUpdateSQL(this);
    // Insert only; SEQUEN and DATINC travel empty and the database fills them.
    upCartaConsulta->InsertSQL().Add(
        QStringLiteral("INSERT INTO ZV_CEE (CODFIL, SEQUEN, DATINC, INDEMI, TEXTOC, DATREG, PROTOC, FILVEN, SEQVEN)"));
    upCartaConsulta->InsertSQL().Add(
        QStringLiteral("VALUES (:CODFIL, :SEQUEN, :DATINC, :INDEMI, :TEXTOC, :DATREG, :PROTOC, :FILVEN, :SEQVEN)"));
    qrCartaConsulta->SetUpdateObject(upCartaConsulta);
    // A failed store reaches the dialog, which tells it in its own words.
    qrCartaConsulta->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
}

TDmConsultaNota::~TDmConsultaNota()
{
    // Another module may have taken over the pointer, so it is cleared only while it still names
    // this object.
    if (DmConsultaNota == this)
        DmConsultaNota = nullptr;
}

bool TDmConsultaNota::AbreNota(const QString& filial, const QString& sequencia)
{
    Venda->Close();
    Venda->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    Venda->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequencia);
    Venda->Open();
    // Runs even when the note was not found, so letters of the previously opened note do not stay
    // on show.
    AbreCartas(filial, sequencia);
    return !Venda->IsEmpty();
}

void TDmConsultaNota::AbreCartas(const QString& filial, const QString& sequencia)
{
    qrCartaConsulta->Close();
    qrCartaConsulta->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    qrCartaConsulta->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequencia);
    qrCartaConsulta->Open();
}
