/*
 * Searches, edits and saves the NCM codes of ZV_NCM through one cached query. PesquisaNCM fills
 * qrNCM, edits then stay in memory, ConfereGravacao walks the rows, and Grava sends the pending
 * ones. The caller must run ConfereGravacao before Grava and stop on its error, because Grava
 * itself checks nothing.
 */
#include "ZVDLCNCM.h"

#include "ZVUDataSet.h"
#include "ZVURegrasNCM.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

namespace {
const QString QuebraLinha = QStringLiteral("\r\n");
QString S(const char* t) { return QString::fromUtf8(t); }
} // namespace

TdmNCM::TdmNCM(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmNCM"));
    qrNCM = new TZQuery(m_conexao, this);
    qrNCM->Name = QStringLiteral("qrNCM");
    // Posted rows stay in memory until ApplyUpdates, so ConfereGravacao can Edit and Post freely
    // without touching the table.
    qrNCM->CachedUpdates = true;
    qrNCM->KeyFields = QStringLiteral("CODNCM");
    // A row added in the window: new, and active (FLGATI is read-only but for this).
    qrNCM->OnNewRecord = [](TZQuery& q) {
        q.FieldByName(QStringLiteral("NOVO_NCM")).SetAsString(QStringLiteral("T"));
        TZField& ati = q.FieldByName(QStringLiteral("FLGATI"));
        const bool somenteLeitura = ati.ReadOnly;
        // FLGATI refuses writes while read-only, so the flag is lifted for this one assignment and
        // then put back as it was.
        ati.ReadOnly = false;
        ati.SetAsString(QStringLiteral("T"));
        ati.ReadOnly = somenteLeitura;
    };

    upNCM = new TZELVARUpdateSQL(this);
    upNCM->setObjectName(QStringLiteral("upNCM"));
    upNCM->InsertSQL().Add(QStringLiteral("INSERT INTO ZV_NCM (NOMNCM, NIVNCM, FLGATI, CODNCM, CODEXT)"));
    upNCM->InsertSQL().Add(QStringLiteral("VALUES (:NOMNCM, :NIVNCM, :FLGATI, :CODNCM, :CODEXT)"));
    upNCM->ModifySQL().Add(QStringLiteral("UPDATE ZV_NCM SET NOMNCM = :NOMNCM, NIVNCM = :NIVNCM, FLGATI = :FLGATI,"));
    upNCM->ModifySQL().Add(QStringLiteral("       CODNCM = :CODNCM, CODEXT = :CODEXT"));
    // Matching on the old value lets an edited CODNCM still find its stored row.
    upNCM->ModifySQL().Add(QStringLiteral(" WHERE CODNCM = :OLD_CODNCM"));
    qrNCM->SetUpdateObject(upNCM);

    qrUsoGeral = new TZQuery(m_conexao, this);
    qrUsoGeral->Name = QStringLiteral("qrUsoGeral");
}

TdmNCM::~TdmNCM() = default;

QString TdmNCM::MontaCamposNCM(const QString& alias)
{
    // Alias "NCM" gives "NCM.CODNCM", a blank one plain "CODNCM". NOVO_NCM takes no prefix because
    // it is a computed constant, not a column of the table.
    const QString prefixo = alias.trimmed().isEmpty() ? QString() : alias + QLatin1Char('.');
    QStringList campos;
    for (const char* c : {"CODNCM", "NOMNCM", "NIVNCM", "FLGATI", "CODEXT"})
        campos << prefixo + QString::fromLatin1(c);
    return QuebraLinha + QStringLiteral("CAST('F' AS CHAR(1)) AS NOVO_NCM, ") + QuebraLinha
           + campos.join(QStringLiteral(", ") + QuebraLinha);
}

void TdmNCM::PesquisaNCM(const QString& prefixo, bool exibeDesativados)
{
    // Closing first also throws away unsaved edits, so a new search loses whatever was not yet
    // saved.
    FechaNCM();
    TSqlAdd sql = TSqlAdd::CreateUniQuery(qrNCM, true);
    sql.AdicionaLinha(QStringLiteral("SELECT ") + MontaCamposNCM(QStringLiteral("NCM")));
    sql.AdicionaLinha(QStringLiteral("  FROM ZV_NCM NCM  "));
    // Prefix "84" binds "84%"; an empty prefix binds "%", which matches any code.
    sql.AdicionaLinhaValor(QStringLiteral("WHERE NCM.CODNCM LIKE :PREFIXO "), QStringLiteral("PREFIXO"),
                           prefixo + QLatin1Char('%'));
    sql.AdicionaLinhaSe(QStringLiteral("  AND NCM.FLGATI = 'T' "), !exibeDesativados);
    sql.AdicionaLinha(QStringLiteral(" ORDER BY TO_CHAR(NCM.CODNCM) "));
    sql.AplicaSql();
    qrNCM->Open();
}

bool TdmNCM::ExisteNCM(const QString& codigo)
{
    // A query of its own keeps the cursor of qrNCM in place while ConfereGravacao is walking it.
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT CODNCM FROM ZV_NCM WHERE CODNCM = :NCM"));
    q.ParamByName(QStringLiteral("NCM")).SetAsString(codigo);
    q.Open();
    return !q.IsEmpty();
}

TNCMConsultado TdmNCM::ConsultaNCM(const QString& codigo)
{
    TNCMConsultado r;
    qrUsoGeral->Close();
    qrUsoGeral->SQL().Clear();
    qrUsoGeral->SQL().Add(QStringLiteral("SELECT CODNCM, NOMNCM, FLGATI FROM ZV_NCM "));
    qrUsoGeral->SQL().Add(QStringLiteral(" WHERE CODNCM = :CODNCM "));
    qrUsoGeral->ParamByName(QStringLiteral("CODNCM")).SetAsString(codigo);
    try {
        qrUsoGeral->Open();
        r.existe = !qrUsoGeral->IsEmpty();
        if (r.existe) {
            r.nome = qrUsoGeral->FieldByName(QStringLiteral("NOMNCM")).AsString();
            r.flgati = qrUsoGeral->FieldByName(QStringLiteral("FLGATI")).AsString();
        }
    } catch (...) {
        // qrUsoGeral is shared, so it is closed on failure too before the error goes on to the
        // caller.
        qrUsoGeral->Close();
        throw;
    }
    qrUsoGeral->Close();
    return r;
}

TConferenciaGravacaoNCM TdmNCM::ConfereGravacao()
{
    TConferenciaGravacaoNCM r;
    TConferenciaNovosNCM novos;
    TZQuery& q = *qrNCM;
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.FieldByName(QStringLiteral("NOVO_NCM")).AsString() == QLatin1String("T")) {
            q.Edit();
            const QString codigo = q.FieldByName(QStringLiteral("CODNCM")).AsString();
            // The level is the length of the code: "8471" gets 4. A blank code gets none and is
            // caught by the check below.
            if (!codigo.trimmed().isEmpty())
                q.FieldByName(QStringLiteral("NIVNCM")).SetAsInteger(codigo.size());
            novos.Adiciona(codigo, ExisteNCM(codigo));
            q.Post();
        }
        // Both blank checks apply to stored rows as well as added ones. Returning here leaves the
        // cursor on the offending row, and repetidos stays empty because it is filled only after a
        // complete walk.
        if (q.FieldByName(QStringLiteral("CODNCM")).AsString().trimmed().isEmpty()) {
            r.erro = S("Existem registros sem o Código NCM. Verifique!");
            return r;
        }
        if (q.FieldByName(QStringLiteral("NOMNCM")).AsString().trimmed().isEmpty()) {
            r.erro = S("Existem registros sem o Nome do NCM. Verifique!");
            return r;
        }
    }
    r.repetidos = novos.Mensagem();
    return r;
}

void TdmNCM::Grava()
{
    {
        TTransacaoEscopo t(*m_conexao);
        qrNCM->ApplyUpdates();
        t.Commit();
    }
    // Must follow the commit: clearing the pending marks earlier would lose the changes if the
    // transaction failed.
    qrNCM->CommitUpdates();
}

void TdmNCM::FechaNCM()
{
    if (!qrNCM->Active())
        return;
    // A row still being edited is cancelled first, then the posted but unsaved rows, and only then
    // is the query closed.
    if (qrNCM->State() != TZDataSetState::dsBrowse)
        qrNCM->Cancel();
    qrNCM->CancelUpdates();
    qrNCM->Close();
}
