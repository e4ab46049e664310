/*
 * Loads the holidays into a cached query, holds edits in memory and writes them to ZV_FER in one
 * transaction. Abre starts over from the stored rows, Alterado tells whether there is something to
 * save, and Grava posts, applies, commits and reads again. All three work on the state of qrFer,
 * which has to be open before Grava is called.
 */
#include "zvdferiad.h"

#include "ZVUDataSet.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmFeriado::TdmFeriado(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmFeriado"));
    qrFer = new TZQuery(nullptr, this);
    qrFer->Name = QStringLiteral("qrFer");
    qrFer->SQL().SetText(QStringLiteral("SELECT CODFIL, SEQUEN, DIAFER, MESFER, ANOFER, MOTIVO, FILFER, LOJABR\n"
                                        "  FROM ZV_FER\n"
                                        " ORDER BY DIAFER, MESFER, ANOFER, MOTIVO"));
    qrFer->CachedUpdates = true;
    qrFer->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    updFer = new TZELVARUpdateSQL(this);
    // The row is found by its OLD_ values because the update also sets CODFIL and SEQUEN.
    const QString chave = QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    updFer->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_FER SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, DIAFER = :DIAFER, "
                                             "MESFER = :MESFER, ANOFER = :ANOFER, MOTIVO = :MOTIVO, FILFER = :FILFER, "
                                             "LOJABR = :LOJABR"),
                              chave});
    updFer->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_FER (CODFIL, SEQUEN, DIAFER, MESFER, ANOFER, MOTIVO, FILFER, LOJABR)"),
                              QStringLiteral(" VALUES (:CODFIL, :SEQUEN, :DIAFER, :MESFER, :ANOFER, :MOTIVO, :FILFER, :LOJABR)")});
    updFer->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_FER"), chave});
    qrFer->SetUpdateObject(updFer);
    // A new holiday: the store stays closed.
    qrFer->OnNewRecord = [](TZQuery& q) { q.FieldByName(QStringLiteral("LOJABR")).SetValue(QStringLiteral("F")); };
}

void TdmFeriado::Abre()
{
    if (qrFer->Active()) {
        if (qrFer->State() != TZDataSetState::dsBrowse)
            qrFer->Cancel();
        qrFer->CancelUpdates();
    }
    qrFer->Close();
    qrFer->Open();
}

bool TdmFeriado::Alterado() const
{
    const TZQuery* q = qrFer;
    if (!q->Active())
        return false;
    // An inserted row counts even while untouched; a row in edit counts only once modified.
    return q->UpdatesPending() || q->State() == TZDataSetState::dsInsert
           || (q->State() == TZDataSetState::dsEdit && q->Modified());
}

void TdmFeriado::Grava()
{
    if (qrFer->State() != TZDataSetState::dsBrowse)
        qrFer->Post();
    TTransacaoEscopo transacao(qrFer->Connection());
    qrFer->ApplyUpdates();
    transacao.Commit();
    // The cache is cleared only after the commit, so an error before this point keeps the changes
    // for another try.
    qrFer->CommitUpdates();
    qrFer->Close();
    qrFer->Open();
}
