/*
 * Keeps the districts of one municipality in a cached query: Pesquisa or AbreNovo opens it, edits
 * gather in its cache, and Grava writes them or Fecha drops them. CodigoMunicipio must be set
 * first, since the search and each new row read it at that moment. CriaDmBairro builds the shared
 * instance on its first call, whether that comes from the start-up registration or from a window.
 */
#include "ZVDCDBAI.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMUNIC.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmBairro* dmBairro = nullptr;

TdmBairro* CriaDmBairro()
{
    if (!dmBairro)
        dmBairro = new TdmBairro();
    return dmBairro;
}

static TRegistraCriacaoInicial s_registro(400, "dmBairro", [](QObject*) -> QObject* { return CriaDmBairro(); });

TdmBairro::TdmBairro(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmBairro"));
    qr_Bairro = new TZQuery(nullptr, this);
    qr_Bairro->Name = QStringLiteral("qr_Bairro");
    qr_Bairro->SQL().SetText(QStringLiteral("SELECT * FROM ZV_BAI WHERE CODBAI IS NULL"));
    qr_Bairro->CachedUpdates = true;
    up_Bairro = new TZELVARUpdateSQL(this);
    // CODBAI is itself among the columns written, so the row is found by its old value: changing 5
    // to 7 updates the row still stored as 5.
    up_Bairro->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_BAI SET CODBAI = :CODBAI, CODMUN = :CODMUN, NOMBAI = :NOMBAI"),
                                 QStringLiteral(" WHERE CODBAI = :OLD_CODBAI")});
    up_Bairro->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_BAI (CODBAI, CODMUN, NOMBAI)"),
                                 QStringLiteral(" VALUES (:CODBAI, :CODMUN, :NOMBAI)")});
    up_Bairro->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_BAI WHERE CODBAI = :OLD_CODBAI")});
    qr_Bairro->SetUpdateObject(up_Bairro);
    qr_Seq = new TZQuery(nullptr, this);
    qr_Seq->Name = QStringLiteral("qr_Seq");
    qr_Seq->SQL().SetText(QStringLiteral("SELECT PROXIMOCODIGO('ZV_BAI',:FILIAL) AS SEQUEN FROM DUAL"));
    // A new district: its code now, and the municipality's.
    qr_Bairro->OnNewRecord = [this](TZQuery& q) {
        // Closed before the parameter is set, so each new row runs the query again and draws its
        // own code.
        qr_Seq->Close();
        qr_Seq->ParamByName(QStringLiteral("FILIAL")).SetValue(FilialAtual);
        qr_Seq->Open();
        const qint64 codigo = qr_Seq->FieldByName(QStringLiteral("SEQUEN")).AsInteger();
        qr_Seq->Close();
        q.FieldByName(QStringLiteral("CODBAI"))
            .SetValue(PreencheEsquerda(QString::number(codigo), QLatin1Char(' '), kLarguraCodigoBairro));
        q.FieldByName(QStringLiteral("CODMUN")).SetValue(CodigoMunicipio);
    };
}

TdmBairro::~TdmBairro()
{
    // Another instance built directly must not clear the shared pointer when it dies.
    if (dmBairro == this)
        dmBairro = nullptr;
}

bool TdmBairro::Pesquisa(const QString& filtro)
{
    Fecha();
    TSqlAdd s(qr_Bairro);
    s.AdicionaLinha(QStringLiteral("SELECT * FROM ZV_BAI"));
    s.AdicionaLinhaValor(QStringLiteral(" WHERE CODMUN = :CODMUN"), QStringLiteral("CODMUN"), CodigoMunicipio);
    if (!filtro.isEmpty())
        s.AdicionaLinhaValor(QStringLiteral("   AND UPPER(NOMBAI) LIKE :FILTRO"), QStringLiteral("FILTRO"),
                             QLatin1Char('%') + filtro.toUpper() + QLatin1Char('%'));
    s.AdicionaLinha(QStringLiteral(" ORDER BY NOMBAI"));
    qr_Bairro->Open();
    if (qr_Bairro->IsEmpty()) {
        qr_Bairro->Close();
        return false;
    }
    return true;
}

void TdmBairro::AbreNovo()
{
    Fecha();
    // Pesquisa replaces the statement, so the one that matches no stored district is put back
    // here.
    qr_Bairro->SQL().SetText(QStringLiteral("SELECT * FROM ZV_BAI WHERE CODBAI IS NULL"));
    qr_Bairro->Open();
}

void TdmBairro::Grava()
{
    // A row still being edited is not in the cache yet; without this Post, ApplyUpdates would miss
    // it.
    if (qr_Bairro->State() != TZDataSetState::dsBrowse)
        qr_Bairro->Post();
    TTransacaoEscopo transacao(qr_Bairro->Connection());
    qr_Bairro->ApplyUpdates();
    transacao.Commit();
    // Reached only after the database commit, so an exception above leaves the cache intact for
    // another try.
    qr_Bairro->CommitUpdates();
}

bool TdmBairro::Alterado() const
{
    return qr_Bairro->Active() && (qr_Bairro->UpdatesPending() || qr_Bairro->State() != TZDataSetState::dsBrowse);
}

void TdmBairro::Fecha()
{
    if (qr_Bairro->Active()) {
        if (qr_Bairro->State() != TZDataSetState::dsBrowse)
            qr_Bairro->Cancel();
        qr_Bairro->CancelUpdates();
    }
    qr_Bairro->Close();
}
