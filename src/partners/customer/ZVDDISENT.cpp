/*
 * Reads a partner's addresses and the delivery windows of one address, and saves an edited set of
 * windows by replacing the stored set whole. Callers list addresses with AbreEnderecos, load one
 * address with AbreJanelas and hand the new windows to Grava; JanelasForaDosQuartos tests the
 * stored rows through a query of its own. The cache of qr_hre is the shared state: AbreJanelas
 * fills it, Grava rewrites it, and up_hre holds the statements that carry its changes to the
 * database.
 */
#include "ZVDDISENT.h"

#include "ZVURegistroJanelas.h"
#include "ZVURegrasCliente.h"
#include "ZVUDataSet.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmDISENT* dmDISENT = nullptr;

// Built on the first call and shared afterwards. No connection is passed, so m_conexao stays null
// and Conexao() looks up the default one each time it is asked.
TdmDISENT* CriaDmDISENT()
{
    if (!dmDISENT)
        dmDISENT = new TdmDISENT();
    return dmDISENT;
}

static TRegistraCriacaoInicial s_registro(301, "dmDISENT", [](QObject*) -> QObject* { return CriaDmDISENT(); });

TdmDISENT::TdmDISENT(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmDISENT"));
    qr_end = new TZQuery(m_conexao, this);
    qr_end->Name = QStringLiteral("qr_end");
    // Each part goes through COALESCE because in standard SQL one null part makes the whole
    // concatenation null. A missing city gives a text that starts with '/'. Addresses with SIGNAT
    // below 0 stay in the list, marked by the suffix.
    qr_end->SQL().Assign(
        {QStringLiteral("SELECT ENDE.FILCLI, ENDE.CODCLI, ENDE.CODFIL, ENDE.NUMEND, ENDE.NOMCID, ENDE.SIGNAT,"),
         QStringLiteral("       TRIM(COALESCE(ENDE.NOMCID, '')) || '/' || TRIM(COALESCE(DEND.DESEND, '')) || '/' ||"),
         QStringLiteral("       COALESCE(ENDE.CODFIL, '') || '/' || COALESCE(ENDE.NUMDOC, '') || '/' || COALESCE(ENDE.SIGEST, '') ||"),
         QStringLiteral("       CASE WHEN ENDE.SIGNAT < 0 THEN ' - DESATIVADO' ELSE '' END AS ENDERECO"),
         QStringLiteral("  FROM ZV_END ENDE LEFT JOIN TD_END DEND ON DEND.CODTAB = ENDE.TIPEND"),
         QStringLiteral(" WHERE ENDE.FILCLI = :FILCLI"), QStringLiteral("   AND ENDE.CODCLI = :CODCLI"),
         QStringLiteral(" ORDER BY ENDE.CODFIL, ENDE.NUMEND")});

    // Shared by qr_hre and qr_coerencia so that the test reads the same rows as the editor;
    // Parametros fills exactly these four names.
    const QString porEndereco = QStringLiteral(" WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI AND FILEND = :FILEND AND NUMEND = :NUMEND");
    qr_hre = new TZQuery(m_conexao, this);
    qr_hre->Name = QStringLiteral("qr_hre");
    qr_hre->SQL().Assign({QStringLiteral("SELECT CODFIL, SEQUEN, FILCLI, CODCLI, FILEND, NUMEND, DIASEM, HORINI, HORFIM"),
                          QStringLiteral("  FROM ZV_HRE"), porEndereco, QStringLiteral(" ORDER BY DIASEM, HORINI")});
    qr_hre->CachedUpdates = true;
    qr_hre->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    up_hre = new TZELVARUpdateSQL(this);
    up_hre->setObjectName(QStringLiteral("up_hre"));
    up_hre->InsertSQL().Assign({QStringLiteral("INSERT INTO ZV_HRE (CODFIL, FILCLI, CODCLI, FILEND, NUMEND, DIASEM, HORINI, HORFIM)"),
                                QStringLiteral("VALUES (:CODFIL, :FILCLI, :CODCLI, :FILEND, :NUMEND, :DIASEM, :HORINI, :HORFIM)")});
    up_hre->ModifySQL().Assign({QStringLiteral("UPDATE ZV_HRE SET FILCLI = :FILCLI, CODCLI = :CODCLI, FILEND = :FILEND,"),
                                QStringLiteral("       NUMEND = :NUMEND, DIASEM = :DIASEM, HORINI = :HORINI, HORFIM = :HORFIM"),
                                QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    up_hre->DeleteSQL().Assign({QStringLiteral("DELETE FROM ZV_HRE WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN")});
    qr_hre->SetUpdateObject(up_hre);
    // A failed save is told by the window, which stays in editing.
    qr_hre->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};

    qr_coerencia = new TZQuery(m_conexao, this);
    qr_coerencia->Name = QStringLiteral("qr_coerencia");
    qr_coerencia->SQL().Assign({QStringLiteral("SELECT HORINI, HORFIM FROM ZV_HRE"), porEndereco});
}

TdmDISENT::~TdmDISENT()
{
    if (dmDISENT == this)
        dmDISENT = nullptr;
}

namespace {
void Parametros(TZQuery* q, const QString& filcli, const QString& codcli, const QString& filend, int numend)
{
    q->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    q->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    q->ParamByName(QStringLiteral("FILEND")).SetAsString(filend);
    q->ParamByName(QStringLiteral("NUMEND")).SetAsInteger(numend);
}
} // namespace

void TdmDISENT::AbreEnderecos(const QString& filcli, const QString& codcli)
{
    qr_end->Close();
    qr_end->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
    qr_end->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
    qr_end->Open();
}

// Stops at the first window that JanelaNosQuartos rejects; an address with no windows gives false.
// The rows come from the database, so changes still pending in qr_hre are not seen.
bool TdmDISENT::JanelasForaDosQuartos(const QString& filcli, const QString& codcli, const QString& filend, int numend)
{
    qr_coerencia->Close();
    Parametros(qr_coerencia, filcli, codcli, filend, numend);
    qr_coerencia->Open();
    bool fora = false;
    for (qr_coerencia->First(); !qr_coerencia->Eof() && !fora; qr_coerencia->Next())
        fora = !JanelaNosQuartos(static_cast<int>(qr_coerencia->FieldByName(QStringLiteral("HORINI")).AsInteger()),
                                 static_cast<int>(qr_coerencia->FieldByName(QStringLiteral("HORFIM")).AsInteger()));
    qr_coerencia->Close();
    return fora;
}

void TdmDISENT::AbreJanelas(const QString& filcli, const QString& codcli, const QString& filend, int numend)
{
    // Pending changes belong to the address loaded before, so they are dropped before the new
    // parameters are set.
    if (qr_hre->Active())
        qr_hre->CancelUpdates();
    qr_hre->Close();
    Parametros(qr_hre, filcli, codcli, filend, numend);
    qr_hre->Open();
}

// An open qr_hre is not reloaded, so it must already hold the address given in the parameters: the
// rows deleted are those in the cache, not rows looked up again. An empty list leaves the address
// without windows.
void TdmDISENT::Grava(const QString& codfil, const QString& filcli, const QString& codcli, const QString& filend, int numend,
                      const QList<TJanelaEntrega>& janelas)
{
    TZQuery& q = *qr_hre;
    if (!q.Active())
        AbreJanelas(filcli, codcli, filend, numend);
    q.CancelUpdates();
    try {
        // 1. Every stored window of the address goes ...
        while (!q.IsEmpty()) {
            // Each Delete takes a row out of the visible set, which is what ends the loop. With 3
            // stored and 2 new windows, the cache ends up with 3 deletions and 2 insertions.
            q.First();
            q.Delete();
        }
        // 2. ... and each run of marked quarter hours comes in its place.
        for (const TJanelaEntrega& j : janelas) {
            q.Append();
            q.FieldByName(QStringLiteral("CODFIL")).SetAsString(codfil);
            q.FieldByName(QStringLiteral("FILCLI")).SetAsString(filcli);
            q.FieldByName(QStringLiteral("CODCLI")).SetAsString(codcli);
            q.FieldByName(QStringLiteral("FILEND")).SetAsString(filend);
            q.FieldByName(QStringLiteral("NUMEND")).SetAsInteger(numend);
            q.FieldByName(QStringLiteral("DIASEM")).SetAsInteger(j.diasem);
            q.FieldByName(QStringLiteral("HORINI")).SetAsInteger(j.horini);
            q.FieldByName(QStringLiteral("HORFIM")).SetAsInteger(j.horfim);
            q.Post();
        }
        // 3. One transaction; the cache is marked as applied only after the commit.
        TTransacaoEscopo transacao(Conexao());
        q.ApplyUpdates();
        transacao.Commit();
        q.CommitUpdates();
    } catch (...) {
        // transacao is local to the try block, so it is already destroyed here. A failure between
        // Append and Post leaves a row half filled, which is cancelled before the cache goes back
        // to the rows as read.
        if (q.State() == TZDataSetState::dsInsert || q.State() == TZDataSetState::dsEdit)
            q.Cancel();
        q.CancelUpdates();
        throw;
    }
}

TZConnection* TdmDISENT::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }
