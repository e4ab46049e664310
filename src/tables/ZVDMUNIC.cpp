/*
 * Loads one municipality at a time into a cached dataset for editing, looks for another one with
 * an overlapping CEP range, and saves or deletes the row in a transaction. CarregaMunicipio or
 * AbreVazio opens qrDinMun first; GravaMunicipio, ExcluiMunicipio and ProcuraConflito come after
 * the user's input. A new row gets its code at the moment it is saved, from a sequence read inside
 * the same transaction. Two further queries list the states and the IBGE municipalities of one
 * state.
 */
#include "ZVDMUNIC.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUMUNIC.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmMunicipios* dmMunicipios = nullptr;

TdmMunicipios* CriaDmMunicipios()
{
    if (!dmMunicipios)
        dmMunicipios = new TdmMunicipios();
    return dmMunicipios;
}

static TRegistraCriacaoInicial s_registro(400, "dmMunicipios", [](QObject*) -> QObject* { return CriaDmMunicipios(); });

namespace {
TZQuery* ConsultaMun(QObject* dono, const char* nome, const QString& sql = QString())
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = QString::fromLatin1(nome);
    q->SQL().SetText(sql);
    return q;
}

// The text ends in a line break so that a WHERE line can follow it. Nome Campinas with state SP
// gives a CID_UF of "Campinas - SP".
const QString kSelecaoMun = QStringLiteral("SELECT MUN.*, TRIM(MUN.NOMCID)||' - '||TRIM(MUN.SIGEST) AS CID_UF\n  FROM ZV_MUN MUN\n");

// Pending changes of the query are dropped before it is read again.
void Reabre(TZQuery* q)
{
    if (q->Active()) {
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
    }
    q->Close();
    q->Open();
}
} // namespace

TdmMunicipios::TdmMunicipios(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmMunicipios"));
    // No code is null in a stored row, so this opens with the columns in place and without a row.
    qrDinMun = ConsultaMun(this, "qrDinMun", kSelecaoMun + QStringLiteral(" WHERE MUN.CODIGO IS NULL"));
    qrDinMun->CachedUpdates = true;
    // CID_UF is computed by the SELECT and appears in none of the update statements, so it is
    // locked at each opening.
    qrDinMun->AfterOpen = [](TZQuery& q) { q.FieldByName(QStringLiteral("CID_UF")).ReadOnly = true; };
    updMun = new TZELVARUpdateSQL(this);
    // CODIGO is not among the columns set, so an update leaves the code of a stored municipality
    // as it was.
    updMun->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_MUN SET CODCEP = :CODCEP, CEPINI = :CEPINI, NOMCID = :NOMCID,"),
                              QStringLiteral("       SIGEST = :SIGEST, SIGNAT = :SIGNAT, CODIBG = :CODIBG"),
                              QStringLiteral(" WHERE CODIGO = :OLD_CODIGO")});
    updMun->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_MUN (CODIGO, CODCEP, CEPINI, NOMCID, SIGEST, SIGNAT, CODIBG)"),
                              QStringLiteral(" VALUES (:CODIGO, :CODCEP, :CEPINI, :NOMCID, :SIGEST, :SIGNAT, :CODIBG)")});
    updMun->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_MUN WHERE CODIGO = :OLD_CODIGO")});
    qrDinMun->SetUpdateObject(updMun);

    qrEST = ConsultaMun(this, "qrEST", QStringLiteral("SELECT * FROM TD_EST ORDER BY ESTADO"));
    // The join takes the first two digits of CODIBG as the state number: 3509502 gives 35, which
    // has to exist in ESTIBG. Rows without such a state are left out.
    qr_IBG = ConsultaMun(this, "qr_IBG",
                         QStringLiteral("SELECT IBG.NOMMUN AS VIRTUAL, IBG.CODIBG\n"
                                        "  FROM ZV_IBG IBG\n"
                                        " INNER JOIN TD_EST EST ON EST.ESTIBG = TO_NUMBER(SUBSTR(TO_CHAR(IBG.CODIBG),1,2))\n"
                                        " WHERE IBG.SIGEST = :SIGEST\n"
                                        " ORDER BY TIRAACENTO(IBG.NOMMUN)"));
    qrDinVerificaLimites = ConsultaMun(this, "qrDinVerificaLimites");
    qrDinMax = ConsultaMun(this, "qrDinMax");
}

TdmMunicipios::~TdmMunicipios()
{
    if (dmMunicipios == this)
        dmMunicipios = nullptr;
}

bool TdmMunicipios::CarregaMunicipio(const QString& codigo)
{
    if (qrDinMun->Active()) {
        if (qrDinMun->State() != TZDataSetState::dsBrowse)
            qrDinMun->Cancel();
        qrDinMun->CancelUpdates();
    }
    qrDinMun->Close();
    TSqlAdd s(qrDinMun);
    s.AdicionaLinha(kSelecaoMun);
    s.AdicionaLinhaValor(QStringLiteral(" WHERE TRIM(MUN.CODIGO) = :CODIGO"), QStringLiteral("CODIGO"), codigo.trimmed());
    qrDinMun->Open();
    // The IBGE list follows the state of the row just read. When no row was found the state is
    // empty and the list comes out empty too.
    AbreIBG(qrDinMun->IsEmpty() ? QString() : qrDinMun->FieldByName(QStringLiteral("SIGEST")).AsString());
    return !qrDinMun->IsEmpty();
}

void TdmMunicipios::AbreVazio()
{
    if (qrDinMun->Active()) {
        if (qrDinMun->State() != TZDataSetState::dsBrowse)
            qrDinMun->Cancel();
        qrDinMun->CancelUpdates();
    }
    qrDinMun->Close();
    TSqlAdd s(qrDinMun);
    s.AdicionaLinha(kSelecaoMun);
    s.AdicionaLinha(QStringLiteral(" WHERE MUN.CODIGO IS NULL"));
    qrDinMun->Open();
}

void TdmMunicipios::AbreEstados() { Reabre(qrEST); }

void TdmMunicipios::AbreIBG(const QString& sigest)
{
    qr_IBG->Close();
    // A blank state is passed as null, which equals nothing in SQL, so the list opens without
    // rows.
    qr_IBG->ParamByName(QStringLiteral("SIGEST")).SetValue(sigest.trimmed().isEmpty() ? QVariant() : QVariant(sigest.trimmed()));
    qr_IBG->Open();
}

bool TdmMunicipios::ProcuraConflito(const QString& codigo, const QString& cepini, const QString& codcep)
{
    QString limiteOracle, limitePostgres;
    // Each call fills the limit text for one database, and an empty text is left out below. The
    // Oracle line belongs among the conditions, before ORDER BY, and the PostgreSQL one at the end
    // of the statement.
    MontaLimiteLinhas(1, 'O', limiteOracle);
    MontaLimiteLinhas(1, 'P', limitePostgres);
    qrDinVerificaLimites->Close();
    TSqlAdd s(qrDinVerificaLimites);
    s.AdicionaLinha(QStringLiteral("SELECT * FROM ZV_MUN"));
    // A new municipality (no code yet) is compared with every one.
    s.AdicionaLinhaValor(QStringLiteral(" WHERE (CAST(:CODIGO AS VARCHAR(6)) IS NULL OR TRIM(CODIGO) <> CAST(:CODIGO AS VARCHAR(6)))"),
                         QStringLiteral("CODIGO"), codigo.trimmed().isEmpty() ? QVariant() : QVariant(codigo.trimmed()));
    // The first two tests catch a typed bound inside a stored range, the third a stored range
    // lying wholly inside the typed one. Against a stored 01000000 to 01999999, typing 01500000 to
    // 02500000 meets the first test, and 00500000 to 03000000 meets just the third. The values are
    // compared as text, so they need the same number of digits.
    s.AdicionaLinhaValores(QStringLiteral("   AND ((CAST(:CEPINI AS VARCHAR(8)) BETWEEN CEPINI AND CODCEP)"
                                          "     OR (CAST(:CODCEP AS VARCHAR(8)) BETWEEN CEPINI AND CODCEP)"
                                          "     OR (CEPINI >= CAST(:CEPINI AS VARCHAR(8)) AND CODCEP <= CAST(:CODCEP AS VARCHAR(8))))"),
                           {{QStringLiteral("CEPINI"), cepini.trimmed()}, {QStringLiteral("CODCEP"), codcep.trimmed()}});
    if (!limiteOracle.isEmpty())
        s.AdicionaLinha(limiteOracle);
    s.AdicionaLinha(QStringLiteral(" ORDER BY CEPINI"));
    if (!limitePostgres.isEmpty())
        s.AdicionaLinha(limitePostgres);
    qrDinVerificaLimites->Open();
    return !qrDinVerificaLimites->IsEmpty();
}

void TdmMunicipios::GravaMunicipio(bool novo)
{
    TTransacaoEscopo transacao(qrDinMun->Connection());
    if (novo) {
        qrDinMax->Close();
        qrDinMax->SQL().SetText(MontaSqlSequencia(QStringLiteral("SQMUN")));
        qrDinMax->Open();
        const QString codigo = CodigoMunicipio(qrDinMax->FieldByName(QStringLiteral("SEQUEN")).AsString());
        qrDinMax->Close();
        // Setting the code needs a row in edit or insert state, so a row already posted is opened
        // again. This has to come before Post, or the INSERT would go out without its code.
        if (qrDinMun->State() == TZDataSetState::dsBrowse)
            qrDinMun->Edit();
        qrDinMun->FieldByName(QStringLiteral("CODIGO")).SetValue(codigo);
    }
    if (qrDinMun->State() != TZDataSetState::dsBrowse)
        qrDinMun->Post();
    qrDinMun->ApplyUpdates();
    // CommitUpdates follows the database commit, so a failed write leaves the row in the cache as
    // pending.
    transacao.Commit();
    qrDinMun->CommitUpdates();
}

void TdmMunicipios::ExcluiMunicipio()
{
    // An unfinished edit is dropped first, so Delete acts on the row as it was before that edit.
    if (qrDinMun->State() != TZDataSetState::dsBrowse)
        qrDinMun->Cancel();
    TTransacaoEscopo transacao(qrDinMun->Connection());
    qrDinMun->Delete();
    qrDinMun->ApplyUpdates();
    transacao.Commit();
    qrDinMun->CommitUpdates();
}

bool TdmMunicipios::Alterado() const
{
    const TZQuery* q = qrDinMun;
    // Posted changes count through UpdatesPending. A row still being edited counts once a field
    // was changed, so merely entering edit state is not a change.
    return q->Active() && (q->UpdatesPending() || (q->State() != TZDataSetState::dsBrowse && q->Modified()));
}

void TdmMunicipios::FechaTabelas()
{
    // An open edit and the cached changes are discarded before closing, so unsaved input does not
    // outlive this call.
    for (TZQuery* q : {qrDinMun, qrEST, qrDinVerificaLimites, qrDinMax}) {
        if (q->Active() && q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        if (q->Active())
            q->CancelUpdates();
        q->Close();
    }
}
