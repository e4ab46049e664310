/*
 * Holds the absence list and the user list behind one shared data module. Pesquisa rebuilds and
 * opens the list, edits then gather in the query's cache, and Grava writes them in one transaction
 * or FechaLista throws them away. Alterado tells whether there is anything to lose, so it should
 * be asked before a new search, which closes the list first.
 */
#include "zvdausen.h"

#include "ZVURegistroJanelas.h"
#include "ZVUDataSet.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QDateTime>

TdmAusencias* dmAusencias = nullptr;

TdmAusencias* CriaDmAusencias()
{
    // Creates the module on the first call and returns the same one afterwards, so start-up and
    // later callers share its queries.
    if (!dmAusencias)
        dmAusencias = new TdmAusencias();
    return dmAusencias;
}

static TRegistraCriacaoInicial s_registro(400, "dmAusencias", [](QObject*) -> QObject* { return CriaDmAusencias(); });

TdmAusencias::TdmAusencias(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmAusencias"));
    quDin_Ausencia = new TZQuery(nullptr, this);
    quDin_Ausencia->Name = QStringLiteral("quDin_Ausencia");
    // Edits stay in memory until Grava applies them.
    quDin_Ausencia->CachedUpdates = true;
    quDin_Ausencia->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    UpdateSQLAusencia = new TZELVARUpdateSQL(this);
    // The old key values find the row as it was read, even when the update changes CODFIL or
    // SEQUEN.
    const QString chave = QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN");
    UpdateSQLAusencia->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_AUS SET DATAUS = :DATAUS, FILUSU = :FILUSU, CODUSU = :CODUSU, "
                                                        "MOTIVO = :MOTIVO, QTDHOR = :QTDHOR, CODFIL = :CODFIL, SEQUEN = :SEQUEN, "
                                                        "FILAUS = :FILAUS"),
                                         chave});
    UpdateSQLAusencia->SetSQL(ukInsert,
                              {QStringLiteral("INSERT INTO ZV_AUS (DATAUS, FILUSU, CODUSU, MOTIVO, QTDHOR, CODFIL, SEQUEN, FILAUS)"),
                               QStringLiteral(" VALUES (:DATAUS, :FILUSU, :CODUSU, :MOTIVO, :QTDHOR, :CODFIL, :SEQUEN, :FILAUS)")});
    UpdateSQLAusencia->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_AUS"), chave});
    quDin_Ausencia->SetUpdateObject(UpdateSQLAusencia);
    quUsuario = new TZQuery(nullptr, this);
    quUsuario->Name = QStringLiteral("quUsuario");
    // The columns every user may read (never the password digests).
    quUsuario->SQL().SetText(QStringLiteral("SELECT FILUSU, CODUSU, APEUSU, NOMUSU, SIGNAT\n  FROM ZV_USU\n ORDER BY APEUSU"));
}

TdmAusencias::~TdmAusencias()
{
    // Clears the global only when it points to this object, so that CriaDmAusencias can build a
    // new one instead of returning a dead pointer.
    if (dmAusencias == this)
        dmAusencias = nullptr;
}

void TdmAusencias::AbreUsuarios()
{
    // Closing first makes Open run the query again, so users added since the last call appear.
    quUsuario->Close();
    quUsuario->Open();
    quUsuario->FieldByName(QStringLiteral("APEUSU")).DisplayLabel = QStringLiteral("Apelido");
    quUsuario->FieldByName(QStringLiteral("NOMUSU")).DisplayLabel = QStringLiteral("Nome");
}

void TdmAusencias::Pesquisa(const QString& filUsu, const QString& codUsu, const QDate& inicio, const QDate& fim)
{
    // Drops pending edits and closes the query before its SQL is rebuilt.
    FechaLista();
    TSqlAdd sql(quDin_Ausencia);
    sql.AdicionaLinha(QStringLiteral("SELECT AUS.CODFIL, AUS.SEQUEN, AUS.DATAUS, AUS.FILUSU, AUS.CODUSU, USU.APEUSU, AUS.FILAUS,"));
    sql.AdicionaLinha(QStringLiteral("       AUS.MOTIVO, AUS.QTDHOR,"));
    // QTDHOR is in minutes: 125 gives 2 whole hours and 5 left over, hence "2:05". The '00' format
    // puts a sign blank in front, which SUBSTR from position 2 skips.
    sql.AdicionaLinha(QStringLiteral("       TRIM(TO_CHAR(TRUNC(AUS.QTDHOR/60),'9999')||':'"));
    sql.AdicionaLinha(QStringLiteral("       ||SUBSTR(TO_CHAR(AUS.QTDHOR - (TRUNC(AUS.QTDHOR/60)*60),'00'),2,2)) AS QTDHORVIR"));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_AUS AUS LEFT JOIN ZV_USU USU ON AUS.FILUSU = USU.FILUSU AND AUS.CODUSU = USU.CODUSU"));
    // Always true, so each optional filter below can start with AND whether or not the other is
    // present.
    sql.AdicionaLinha(QStringLiteral(" WHERE 1=1"));
    // filUsu alone decides whether the user filter applies; codUsu is then bound as given.
    if (!filUsu.isEmpty()) {
        sql.AdicionaLinhaValor(QStringLiteral("   AND AUS.FILUSU = :FILUSU"), QStringLiteral("FILUSU"), filUsu);
        sql.AdicionaLinhaValor(QStringLiteral("   AND AUS.CODUSU = :CODUSU"), QStringLiteral("CODUSU"), codUsu);
    }
    if (inicio.isValid() && fim.isValid())
        sql.AdicionaLinhaValores(QStringLiteral("   AND AUS.DATAUS BETWEEN :DATINI AND :DATFIM"),
                                 {{QStringLiteral("DATINI"), QDateTime(inicio, QTime(0, 0, 0))},
                                  {QStringLiteral("DATFIM"), QDateTime(fim, QTime(23, 59, 59))}});
    sql.AdicionaLinha(QStringLiteral(" ORDER BY AUS.DATAUS, USU.APEUSU "));
    quDin_Ausencia->Open();
}

bool TdmAusencias::Alterado() const
{
    const TZQuery* q = quDin_Ausencia;
    if (!q->Active())
        return false;
    // A new row counts even before anything is typed in it, while a row in edit counts only once
    // modified.
    return q->UpdatesPending() || q->State() == TZDataSetState::dsInsert
           || (q->State() == TZDataSetState::dsEdit && q->Modified());
}

void TdmAusencias::Grava()
{
    TZQuery* q = quDin_Ausencia;
    // Posts the open row into the cache first, so that the walks below include it.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Post();
    TTransacaoEscopo transacao(q->Connection());
    {
        // Limits the walk to deleted rows for this block only; the next block chooses the other
        // kinds.
        TTiposRegistro apagadas(*q, rtDeleted);
        q->PercorreRegistros([q](TZUpdateStatus) { q->AplicaRegistroPercorrido(ukDelete); });
    }
    {
        TTiposRegistro demais(*q, rtModified | rtInserted);
        q->PercorreRegistros([q](TZUpdateStatus s) {
            q->AplicaRegistroPercorrido(s == TZUpdateStatus::usInserted ? ukInsert : ukModify);
        });
    }
    transacao.Commit();
    // Clears the pending state only after the database commit, so an error before this point
    // leaves the changes there to be saved again.
    q->CommitUpdates();
}

void TdmAusencias::FechaLista()
{
    TZQuery* q = quDin_Ausencia;
    if (q->Active()) {
        // The row being edited is cancelled first, then the cached changes.
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
    }
    q->Close();
}
