/*
 * Holds the three queries of the municipality comparison and the one statement that corrects
 * ZV_MUN. Data flows from AbreMunicipios and MunicipiosDoEstado, which supply the rows to compare,
 * to AbreDiferentes, which lists chosen codes, and on to AtualizaCodigos, which writes new CODIBG
 * values. The listed rows carry working columns that exist only in memory, and FechaDiferentes
 * throws away whatever was changed in them. A single shared instance is created on demand and
 * forgets itself when destroyed.
 */
#include "ZVDComparaMunicipios.h"

#include "ZVUComparaMunicipios.h"
#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"

TdmComparaMunicipios* dmComparaMunicipios = nullptr;

TdmComparaMunicipios* CriaDmComparaMunicipios()
{
    if (!dmComparaMunicipios)
        dmComparaMunicipios = new TdmComparaMunicipios();
    return dmComparaMunicipios;
}

static TRegistraCriacaoInicial s_registro(900, "dmComparaMunicipios",
                                          [](QObject*) -> QObject* { return CriaDmComparaMunicipios(); });

namespace {
// The query gets no connection here and belongs to dono, which deletes it as its QObject parent.
TZQuery* ConsultaCmp(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TZQuery(nullptr, dono);
    q->Name = QString::fromLatin1(nome);
    q->SQL().SetText(sql);
    return q;
}
} // namespace

TdmComparaMunicipios::TdmComparaMunicipios(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmComparaMunicipios"));
    qr_Municipios = ConsultaCmp(this, "qr_Municipios",
                                QStringLiteral("SELECT MUN.CODIGO, MUN.SIGEST, UPPER(MUN.NOMCID) AS MUN_NOMCID, IBG.CODIBG,\n"
                                               "       UPPER(IBG.NOMMUN) AS IBG_NOMCID, IBG.SIGEST AS IBG_SIGEST\n"
                                               "  FROM ZV_MUN MUN\n"
                                               " INNER JOIN ZV_IBG IBG ON IBG.CODIBG = MUN.CODIBG"));
    qr_MunicipiosIBGE = ConsultaCmp(this, "qr_MunicipiosIBGE",
                                    QStringLiteral("SELECT CODIBG, UPPER(NOMMUN) AS NOMMUN FROM ZV_IBG WHERE SIGEST = :SIGEST"));
    // The SQL stays empty until AbreDiferentes writes it, because the condition depends on how
    // many codes are listed.
    qr_MunicipiosDiferentes = ConsultaCmp(this, "qr_MunicipiosDiferentes", QString());
    qr_MunicipiosDiferentes->CachedUpdates = true;
    // These fields are not in the SELECT. Each row starts with VIRTUAL 'F', that is unmarked, and
    // with the other two null.
    qr_MunicipiosDiferentes->AdicionaCampoMemoria(QStringLiteral("VIRTUAL"), QMetaType::QString, QStringLiteral("F"), 1);
    qr_MunicipiosDiferentes->AdicionaCampoMemoria(QStringLiteral("SUGESTAO"), QMetaType::QString, QVariant(), 100);
    qr_MunicipiosDiferentes->AdicionaCampoMemoria(QStringLiteral("NEW_CODIBG"), QMetaType::QString, QVariant(), 10);
}

TdmComparaMunicipios::~TdmComparaMunicipios()
{
    if (dmComparaMunicipios == this)
        dmComparaMunicipios = nullptr;
}

void TdmComparaMunicipios::AbreMunicipios()
{
    // Closing first makes Open run the SELECT again, so changes saved by AtualizaCodigos show up.
    qr_Municipios->Close();
    qr_Municipios->Open();
}

// Copies the rows into a plain list and closes the query, so the result stays valid when another
// state is read. A state without rows gives an empty list.
QList<TMunicipioIbge> TdmComparaMunicipios::MunicipiosDoEstado(const QString& sigest)
{
    QList<TMunicipioIbge> r;
    qr_MunicipiosIBGE->Close();
    qr_MunicipiosIBGE->ParamByName(QStringLiteral("SIGEST")).SetValue(sigest);
    qr_MunicipiosIBGE->Open();
    for (qr_MunicipiosIBGE->First(); !qr_MunicipiosIBGE->Eof(); qr_MunicipiosIBGE->Next())
        r.append({qr_MunicipiosIBGE->FieldByName(QStringLiteral("CODIBG")).AsString(),
                  qr_MunicipiosIBGE->FieldByName(QStringLiteral("NOMMUN")).AsString()});
    qr_MunicipiosIBGE->Close();
    return r;
}

void TdmComparaMunicipios::AbreDiferentes(const QStringList& codigos)
{
    // Pending marks of the previous list are dropped before the SQL is replaced.
    FechaDiferentes();
    QStringList nomes;
    // CondicaoCodigos fills nomes with the parameter names used in the condition. The loop below
    // pairs nomes[i] with codigos[i], so both lists must keep the same order and length.
    const QString condicao = CondicaoCodigos(QStringLiteral("MUN.CODIGO"), codigos.size(), nomes);
    TSqlAdd s(qr_MunicipiosDiferentes);
    s.AdicionaLinha(QStringLiteral("SELECT MUN.CODIGO, MUN.SIGEST,"));
    s.AdicionaLinha(QStringLiteral("       CAST(UPPER(TIRAACENTO(MUN.NOMCID)) AS VARCHAR(100)) AS MUN_NOMCID, IBG.CODIBG,"));
    s.AdicionaLinha(QStringLiteral("       CAST(UPPER(TIRAACENTO(IBG.NOMMUN)) AS VARCHAR(100)) AS IBG_NOMCID, IBG.SIGEST AS IBG_SIGEST"));
    s.AdicionaLinha(QStringLiteral("  FROM ZV_MUN MUN"));
    s.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_IBG IBG ON IBG.CODIBG = MUN.CODIBG"));
    s.AdicionaLinha(QStringLiteral(" WHERE ") + condicao);
    for (int i = 0; i < codigos.size(); ++i)
        s.AdicionaParametro(nomes[i], codigos[i]);
    s.AdicionaLinha(QStringLiteral(" ORDER BY MUN.CODIGO"));
    qr_MunicipiosDiferentes->Open();
}

// One prepared text serves every pair, with only the two parameters changing. An exception in any
// ExecSQL skips Commit, so with three pairs and a failure on the second, the first is not kept
// either.
void TdmComparaMunicipios::AtualizaCodigos(const QList<std::pair<QString, QString>>& alteracoes)
{
    TZQuery atualiza(qr_Municipios->Connection());
    atualiza.SQL().SetText(QStringLiteral("UPDATE ZV_MUN SET CODIBG = :CODIBG WHERE CODIGO = :CODIGO"));
    TTransacaoEscopo transacao(atualiza.Connection());
    for (const auto& [codigo, codibg] : alteracoes) {
        // The code is sent as a number after trimming, so " 3550308 " becomes 3550308. Callers
        // must pass digits, since toLongLong gives 0 for text it can't read.
        atualiza.ParamByName(QStringLiteral("CODIBG")).SetValue(codibg.trimmed().toLongLong());
        atualiza.ParamByName(QStringLiteral("CODIGO")).SetValue(codigo);
        atualiza.ExecSQL();
    }
    transacao.Commit();
}

void TdmComparaMunicipios::FechaDiferentes()
{
    if (qr_MunicipiosDiferentes->Active()) {
        // A row still being edited or inserted is cancelled first, so that CancelUpdates then
        // deals only with posted changes. Nothing here reaches the database.
        if (qr_MunicipiosDiferentes->State() != TZDataSetState::dsBrowse)
            qr_MunicipiosDiferentes->Cancel();
        qr_MunicipiosDiferentes->CancelUpdates();
    }
    qr_MunicipiosDiferentes->Close();
}
