#include "ZVDPHOTO.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

TdmPhoto* dmPhoto = nullptr;

TdmPhoto* CriaDmPhoto()
{
    if (!dmPhoto)
        dmPhoto = new TdmPhoto();
    return dmPhoto;
}

static TRegistraCriacaoInicial s_registro(303, "dmPhoto", [](QObject*) -> QObject* { return CriaDmPhoto(); });

namespace {
TZQuery* Consulta(TZConnection* conexao, QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TZQuery(conexao, dono);
    q->Name = QString::fromUtf8(nome);
    q->SQL().Add(sql);
    return q;
}
} // namespace

TdmPhoto::TdmPhoto(QObject* owner, TZConnection* conexao) : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmPhoto"));
    qrAmpliacao = Consulta(m_conexao, this, "qrAmpliacao",
                           QStringLiteral("SELECT SUB.CODITE, SUB.QTDPHO FROM ZV_SUB SUB"
                                          " WHERE SUB.CODITE IN (SELECT CAST(GRA.CODTAM AS VARCHAR(10)) FROM ZV_GRA GRA, ZV_CFG CFG"
                                          "                       WHERE GRA.FILMAT = CFG.PAPHOFILREVELA"
                                          "                         AND GRA.CODMAT = CFG.PAPHOCODREVELA)"
                                          " ORDER BY SUB.QTDPHO"));
    qrMarca = Consulta(m_conexao, this, "qrMarca", QStringLiteral("SELECT CODTAB, PHOMAR FROM TD_MAR ORDER BY PHOMAR"));
    qrTipo = Consulta(m_conexao, this, "qrTipo", QStringLiteral("SELECT CODTAB, PHOTIP FROM TD_TIP ORDER BY PHOTIP"));
    qrISO = Consulta(m_conexao, this, "qrISO", QStringLiteral("SELECT CODTAB, PHOISO FROM TD_ISO ORDER BY PHOISO"));
    qrOutros = Consulta(m_conexao, this, "qrOutros", QStringLiteral("SELECT CODTAB, PHOOUT FROM TD_PHO ORDER BY PHOOUT"));

    qrPhoto = Consulta(m_conexao, this, "qrPhoto", QStringLiteral("SELECT * FROM ZV_PHO WHERE SEQUEN IS NOT NULL Order by SEQUEN"));
    qrPhoto->CachedUpdates = true;
    qrPhoto->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    qrPhoto->AdicionaCampoLookup(QStringLiteral("Ampliacao"), QStringLiteral("CODEXP"), qrAmpliacao, QStringLiteral("CODITE"),
                                 QStringLiteral("QTDPHO"));
    qrPhoto->AdicionaCampoLookup(QStringLiteral("Marca"), QStringLiteral("CODMAR"), qrMarca, QStringLiteral("CODTAB"),
                                 QStringLiteral("PHOMAR"));
    qrPhoto->AdicionaCampoLookup(QStringLiteral("Tipo"), QStringLiteral("CODTIP"), qrTipo, QStringLiteral("CODTAB"),
                                 QStringLiteral("PHOTIP"));
    qrPhoto->AdicionaCampoLookup(QStringLiteral("ISO"), QStringLiteral("CODISO"), qrISO, QStringLiteral("CODTAB"),
                                 QStringLiteral("PHOISO"));
    qrPhoto->AdicionaCampoLookup(QStringLiteral("Outro"), QStringLiteral("CODPHO"), qrOutros, QStringLiteral("CODTAB"),
                                 QStringLiteral("PHOOUT"));
    UpdatePhoto = new TZELVARUpdateSQL(this);
    UpdatePhoto->ModifySQL().Add(QStringLiteral("UPDATE ZV_PHO SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, CODEXP = :CODEXP,"));
    UpdatePhoto->ModifySQL().Add(QStringLiteral("       CODMAR = :CODMAR, CODTIP = :CODTIP, CODISO = :CODISO, CODPHO = :CODPHO,"));
    UpdatePhoto->ModifySQL().Add(QStringLiteral("       CODDUP = :CODDUP, CODBAR = :CODBAR"));
    UpdatePhoto->ModifySQL().Add(QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"));
    UpdatePhoto->InsertSQL().Add(QStringLiteral("INSERT INTO ZV_PHO (CODFIL, SEQUEN, CODEXP, CODMAR, CODTIP, CODISO, CODPHO, CODDUP, CODBAR)"));
    UpdatePhoto->InsertSQL().Add(QStringLiteral("VALUES (:CODFIL, :SEQUEN, :CODEXP, :CODMAR, :CODTIP, :CODISO, :CODPHO, :CODDUP, :CODBAR)"));
    UpdatePhoto->DeleteSQL().Add(QStringLiteral("DELETE FROM ZV_PHO WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"));
    qrPhoto->SetUpdateObject(UpdatePhoto);
    // Films are never made here: an insert (moving past the last row, say) is refused silently.
    qrPhoto->BeforeInsert = [](TZQuery&) { throw EAbort(); };
}

TdmPhoto::~TdmPhoto()
{
    if (dmPhoto == this)
        dmPhoto = nullptr;
}

void TdmPhoto::AbreConsultas()
{
    for (TZQuery* q : {qrAmpliacao, qrMarca, qrTipo, qrISO, qrOutros}) {
        q->Close();
        q->Open();
    }
}

void TdmPhoto::Pesquisa(const TFiltroFilme& filtro)
{
    TZQuery& q = *qrPhoto;
    q.Close();
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("SELECT * FROM ZV_PHO"));
    q.SQL().Add(QStringLiteral("WHERE"));
    const QList<QPair<const char*, QVariant>> filtros{{"CODEXP", filtro.exposicao}, {"CODMAR", filtro.marca},
                                                      {"CODTIP", filtro.tipo},      {"CODISO", filtro.iso},
                                                      {"CODPHO", filtro.outro}};
    for (const auto& [coluna, valor] : filtros)
        if (valor.isValid())
            q.SQL().Add(QStringLiteral("%1 = :%1 AND").arg(QLatin1String(coluna)));
    q.SQL().Add(QStringLiteral("SEQUEN IS NOT NULL"));
    q.SQL().Add(QStringLiteral("Order by SEQUEN"));
    for (const auto& [coluna, valor] : filtros)
        if (valor.isValid())
            q.ParamByName(QLatin1String(coluna)).SetValue(valor);
    q.Open();
    for (const char* campo : {"Ampliacao", "Marca", "Tipo", "ISO", "Outro", "CODDUP"})
        q.FieldByName(QLatin1String(campo)).ReadOnly = true;
}

void TdmPhoto::FechaTabelas()
{
    for (TZQuery* q : {qrPhoto, qrAmpliacao, qrMarca, qrTipo, qrISO, qrOutros})
        q->Close();
}
