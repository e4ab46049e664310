/*
 * Lists and saves the streets of one district and checks their CEPs against the municipality's
 * range. Pesquisa or AbreNovo opens the cached list, Grava writes it and Fecha discards it, while
 * the query's events apply the row rules: starting values, upper-case names and the lock on a
 * stored CEP. CodigoBairro and CodigoMunicipio must be set beforehand, because searches, new rows
 * and CEP checks read them when they run.
 */
#include "ZVDCDLOG.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmLogradouro* dmLogradouro = nullptr;

TdmLogradouro* CriaDmLogradouro()
{
    // Later calls return the same object; once the destructor has cleared the pointer, the next
    // call builds a new one.
    if (!dmLogradouro)
        dmLogradouro = new TdmLogradouro();
    return dmLogradouro;
}

static TRegistraCriacaoInicial s_registro(400, "dmLogradouro", [](QObject*) -> QObject* { return CriaDmLogradouro(); });

namespace {
TZQuery* ConsultaLog(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = QString::fromLatin1(nome);
    q->SQL().SetText(sql);
    return q;
}
} // namespace

TdmLogradouro::TdmLogradouro(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmLogradouro"));
    qr_Logradouro = ConsultaLog(this, "qr_Logradouro", QStringLiteral("SELECT * FROM ZV_LOG WHERE CODCEP IS NULL"));
    qr_Logradouro->CachedUpdates = true;
    up_Logradouro = new TZELVARUpdateSQL(this);
    // CODTAB is not in the SET list, so a street keeps its key even when its CEP or district
    // changes.
    up_Logradouro->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_LOG SET CODBAI = :CODBAI, TIPLOG = :TIPLOG, NOMLOG = :NOMLOG,"),
                                     QStringLiteral("       CODCEP = :CODCEP, COMPLE = :COMPLE"),
                                     QStringLiteral(" WHERE CODTAB = :OLD_CODTAB")});
    up_Logradouro->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_LOG (CODBAI, TIPLOG, NOMLOG, CODCEP, COMPLE)"),
                                     QStringLiteral(" VALUES (:CODBAI, :TIPLOG, :NOMLOG, :CODCEP, :COMPLE)")});
    up_Logradouro->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_LOG WHERE CODTAB = :OLD_CODTAB")});
    qr_Logradouro->SetUpdateObject(up_Logradouro);
    qr_BuscaCEP = ConsultaLog(this, "qr_BuscaCEP", QStringLiteral("SELECT CEPINI FROM ZV_MUN WHERE CODIGO = :CODIGO"));
    // CEPINI and CODCEP of ZV_MUN are the two bounds. With bounds 12300 and 12399, prefix 12345 is
    // compared as 12345000 between 12300000 and 12399000; text order equals number order here
    // because the lengths are equal.
    qr_PesquisaCEP = ConsultaLog(
        this, "qr_PesquisaCEP",
        QStringLiteral("SELECT * FROM ZV_MUN\n"
                       " WHERE CODIGO = :CODMUN\n"
                       "   AND CAST(:CODCEP AS VARCHAR(8))||'000' BETWEEN CEPINI||'000' AND CODCEP||'000'"));
    qr_tiplog = ConsultaLog(this, "qr_tiplog", QStringLiteral("SELECT DISTINCT(TIPLOG) FROM ZV_LOG  ORDER BY TIPLOG"));
    // A new street: its CEP typed from the municipality's first prefix; a stored one's CEP
    // stays as it is.
    qr_Logradouro->BeforeInsert = [](TZQuery& q) { q.FieldByName(QStringLiteral("CODCEP")).ReadOnly = false; };
    // BeforeInsert has already lifted the read-only flag that AfterScroll sets on stored rows, so
    // the CEP can be filled in. A CEPINI of 12300000 gives 12300; a municipality not found gives
    // an empty CEP.
    qr_Logradouro->OnNewRecord = [this](TZQuery& q) {
        q.FieldByName(QStringLiteral("CODCEP")).SetValue(CepInicialMunicipio().left(5));
        q.FieldByName(QStringLiteral("CODBAI")).SetValue(CodigoBairro);
    };
    // Street names are kept in upper case.
    qr_Logradouro->BeforePost = [](TZQuery& q) {
        TZField& nome = q.FieldByName(QStringLiteral("NOMLOG"));
        if (!nome.IsNull() && nome.AsString() != nome.AsString().toUpper())
            nome.SetValue(nome.AsString().toUpper());
    };
    // A row not stored yet (being inserted, or inserted in the list and left) keeps its CEP
    // editable.
    qr_Logradouro->AfterScroll = [](TZQuery& q) {
        // A new street posted to the cache is back in dsBrowse, so the state alone would lock it;
        // usInserted still marks it as new. IsEmpty is tested first because an empty list has no
        // row whose status could be asked.
        const bool nova = q.State() == TZDataSetState::dsInsert || (!q.IsEmpty() && q.UpdateStatus() == TZUpdateStatus::usInserted);
        q.FieldByName(QStringLiteral("CODCEP")).ReadOnly = !nova;
    };
}

TdmLogradouro::~TdmLogradouro()
{
    if (dmLogradouro == this)
        dmLogradouro = nullptr;
}

bool TdmLogradouro::Pesquisa(const QString& filtro)
{
    // Unsaved changes are dropped by every search, so a caller that wants to keep them must ask
    // Alterado first.
    Fecha();
    TSqlAdd s(qr_Logradouro);
    s.AdicionaLinha(QStringLiteral("SELECT * FROM ZV_LOG"));
    s.AdicionaLinhaValor(QStringLiteral(" WHERE CODBAI = :CODBAI"), QStringLiteral("CODBAI"), CodigoBairro);
    // Both sides are compared in upper case: the filter "flor" becomes %FLOR% and finds "Rua das
    // Flores".
    if (!filtro.isEmpty())
        s.AdicionaLinhaValor(QStringLiteral("   AND UPPER(NOMLOG) LIKE :FILTRO"), QStringLiteral("FILTRO"),
                             QLatin1Char('%') + filtro.toUpper() + QLatin1Char('%'));
    s.AdicionaLinha(QStringLiteral(" ORDER BY NOMLOG, CODCEP"));
    qr_Logradouro->Open();
    if (qr_Logradouro->IsEmpty()) {
        qr_Logradouro->Close();
        return false;
    }
    // The rows just read are all stored ones, so the CEP starts locked.
    LiberaCep(false);
    return true;
}

void TdmLogradouro::AbreNovo()
{
    Fecha();
    qr_Logradouro->SQL().SetText(QStringLiteral("SELECT * FROM ZV_LOG WHERE CODCEP IS NULL"));
    qr_Logradouro->Open();
}

void TdmLogradouro::AbreTipos()
{
    // Reopening rereads the table, so types saved since the last call appear; those still pending
    // in the list do not.
    qr_tiplog->Close();
    qr_tiplog->Open();
}

QString TdmLogradouro::CepInicialMunicipio()
{
    qr_BuscaCEP->Close();
    qr_BuscaCEP->ParamByName(QStringLiteral("CODIGO")).SetValue(CodigoMunicipio);
    qr_BuscaCEP->Open();
    // Returns the whole trimmed CEPINI, or an empty string when the municipality is not found; the
    // cut to five digits is left to OnNewRecord.
    const QString cep = qr_BuscaCEP->IsEmpty() ? QString() : qr_BuscaCEP->FieldByName(QStringLiteral("CEPINI")).AsString().trimmed();
    qr_BuscaCEP->Close();
    return cep;
}

bool TdmLogradouro::CepNaFaixa(const QString& cep)
{
    qr_PesquisaCEP->Close();
    qr_PesquisaCEP->ParamByName(QStringLiteral("CODMUN")).SetValue(CodigoMunicipio);
    // Only the first five characters count, so 12345678 and 12345-678 are both checked as 12345.
    qr_PesquisaCEP->ParamByName(QStringLiteral("CODCEP")).SetValue(cep.trimmed().left(5));
    qr_PesquisaCEP->Open();
    const bool achou = !qr_PesquisaCEP->IsEmpty();
    qr_PesquisaCEP->Close();
    return achou;
}

void TdmLogradouro::LiberaCep(bool livre)
{
    // The flag belongs to the field, not to a row: it holds until the next scroll sets it again.
    if (qr_Logradouro->Active())
        qr_Logradouro->FieldByName(QStringLiteral("CODCEP")).ReadOnly = !livre;
}

void TdmLogradouro::Grava()
{
    if (qr_Logradouro->State() != TZDataSetState::dsBrowse)
        qr_Logradouro->Post();
    TTransacaoEscopo transacao(qr_Logradouro->Connection());
    qr_Logradouro->ApplyUpdates();
    transacao.Commit();
    qr_Logradouro->CommitUpdates();
}

bool TdmLogradouro::Alterado() const
{
    // An open edit counts as a change even before anything reaches the cache.
    return qr_Logradouro->Active()
           && (qr_Logradouro->UpdatesPending() || qr_Logradouro->State() != TZDataSetState::dsBrowse);
}

void TdmLogradouro::Fecha()
{
    if (qr_Logradouro->Active()) {
        if (qr_Logradouro->State() != TZDataSetState::dsBrowse)
            qr_Logradouro->Cancel();
        qr_Logradouro->CancelUpdates();
    }
    qr_Logradouro->Close();
}
