/*
 * Gives the exchange-rate window its currency lists and two editable views of ZV_CAM, one by month
 * and one by day. Each view has its own cache and update object, so rates saved through one show
 * in the other only after it is reopened. The Abre methods load a view, the Grava methods save it
 * through one shared routine, and FechaTabelas discards what is left.
 */
#include "ZVDCDCAM.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

namespace {
TZQuery* Consulta(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = QString::fromLatin1(nome);
    q->SQL().SetText(sql);
    return q;
}

TZELVARUpdateSQL* AtualizacaoCambio(QObject* dono)
{
    auto* u = new TZELVARUpdateSQL(dono);
    // The old values find the row while SET writes the new ones: a rate changed from 5.10 to 5.20
    // is looked up as 5.10.
    const QString chave = QStringLiteral(" WHERE CODMOE = :OLD_CODMOE AND DATREF = :OLD_DATREF AND VLRREF = :OLD_VLRREF");
    u->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_CAM SET CODMOE = :CODMOE, DATREF = :DATREF, VLRREF = :VLRREF"), chave});
    u->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF)"),
                         QStringLiteral(" VALUES (:CODMOE, :DATREF, :VLRREF)")});
    u->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_CAM"), chave});
    return u;
}

void Grava(TZQuery* q)
{
    // Posts the open row into the cache first, since ApplyUpdates works from the cache.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Post();
    TTransacaoEscopo transacao(q->Connection());
    q->ApplyUpdates();
    transacao.Commit();
    q->CommitUpdates();
}
} // namespace

TdmCambio::TdmCambio(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmCambio"));
    // The CASE sorts code 0 as -999999, ahead of negative codes too, as long as they are above
    // that number.
    qrMoedas = Consulta(this, "qrMoedas",
                        QStringLiteral("SELECT DESMOE,CODTAB FROM TD_MOE ORDER BY CASE CODTAB WHEN 0 THEN -999999 ELSE CODTAB END "));
    qrMoedasDia = Consulta(this, "qrMoedasDia", QStringLiteral("SELECT CODTAB, DESMOE FROM TD_MOE WHERE CODTAB <> 0 ORDER BY DESMOE"));
    qrCAM = Consulta(this, "qrCAM",
                     QStringLiteral("SELECT CODMOE, DATREF, VLRREF FROM ZV_CAM\n"
                                    " WHERE TO_CHAR(DATREF,'MM/YYYY') = :DATREF\n"
                                    " ORDER BY CASE CODMOE WHEN 0 THEN -999999 ELSE CODMOE END, DATREF"));
    qrCAM->CachedUpdates = true;
    qrCAM->AfterOpen = [](TZQuery& q) { ConfiguraCampoNumerico(&q.FieldByName(QStringLiteral("VLRREF")), 12, 2, false, 0); };
    upCAM = AtualizacaoCambio(this);
    qrCAM->SetUpdateObject(upCAM);
    // Comparing the formatted text ignores a time of day stored in DATREF.
    qrCAMDD = Consulta(this, "qrCAMDD",
                       QStringLiteral("SELECT CODMOE, DATREF, VLRREF FROM ZV_CAM\n"
                                      " WHERE TO_CHAR(DATREF,'DD/MM/YYYY') = :DATREF"));
    qrCAMDD->CachedUpdates = true;
    qrCAMDD->AfterOpen = [](TZQuery& q) { ConfiguraCampoNumerico(&q.FieldByName(QStringLiteral("VLRREF")), 12, 4, false, 0); };
    upCAMDD = AtualizacaoCambio(this);
    qrCAMDD->SetUpdateObject(upCAMDD);
}

void TdmCambio::AbreMoedas()
{
    for (TZQuery* q : {qrMoedas, qrMoedasDia}) {
        q->Close();
        q->Open();
    }
}

void TdmCambio::AbreMes(const QString& mesAno)
{
    if (qrCAM->Active()) {
        if (qrCAM->State() != TZDataSetState::dsBrowse)
            qrCAM->Cancel();
        qrCAM->CancelUpdates();
    }
    qrCAM->Close();
    // Matched as text against TO_CHAR, so March must come as 03, not 3.
    qrCAM->ParamByName(QStringLiteral("DATREF")).SetValue(mesAno);
    qrCAM->Open();
}

void TdmCambio::AbreDia(const QString& dia)
{
    qrCAMDD->Close();
    qrCAMDD->ParamByName(QStringLiteral("DATREF")).SetValue(dia);
    qrCAMDD->Open();
}

void TdmCambio::GravaMes() { Grava(qrCAM); }

void TdmCambio::GravaDia() { Grava(qrCAMDD); }

void TdmCambio::FechaTabelas()
{
    for (TZQuery* q : {qrCAM, qrCAMDD, qrMoedas, qrMoedasDia}) {
        // The open row is cancelled before the cached changes; the currency lists have no cache
        // and skip the second step.
        if (q->Active() && q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        if (q->Active() && q->CachedUpdates)
            q->CancelUpdates();
        q->Close();
    }
}
