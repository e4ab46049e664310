/*
 * Copies a person's register data between a JSON object and a TConsultaCPF, with the member names
 * repeated in both directions so that they must be changed together.
 */
#include "ZVUConsultaCPF.h"

#include "ZVUJSONUtil.h"

namespace {
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
}

std::unique_ptr<TConsultaCPF> TConsultaCPFHelper::LeJSON(const QJsonObject* o)
{
    if (!o)
        return nullptr;
    // These two helpers pass an empty text and an invalid date as the fallback value, so a field
    // has no special marker for a member that was not sent.
    const auto t = [o](const char* nome) { return TJSONUtil::LeTexto(o, QString::fromLatin1(nome), QString()); };
    const auto d = [o](const char* nome) { return TJSONUtil::LeDataHora(o, QString::fromLatin1(nome), QDateTime()); };
    auto c = std::make_unique<TConsultaCPF>(t("Chave"));
    c->DataNascimento = d("DataNascimento");
    c->DigitoVerificador = t("DigitoVerificador");
    c->Documento = t("Documento");
    c->DataInscricao = d("DataInscricao");
    c->CodCtrlControle = t("CodCtrlControle");
    c->Emissao = d("Emissao");
    c->Situacao = t("Situacao");
    c->Nome = t("Nome");
    return c;
}

// The names match those of LeJSON except "Chave", which is not written. Dates go through
// FormatoData and so carry the day without the time.
std::unique_ptr<QJsonObject> TConsultaCPFHelper::GeraJSON(const TConsultaCPF* c)
{
    if (!c)
        return nullptr;
    auto o = std::make_unique<QJsonObject>();
    const auto t = [&o](const char* nome, const QString& v) { o->insert(QString::fromLatin1(nome), TJSONUtil::CriaTexto(v, false)); };
    const auto d = [&o](const char* nome, const QDateTime& v) {
        o->insert(QString::fromLatin1(nome), TJSONUtil::CriaDataHora(FormatoData, false, v));
    };
    d("DataNascimento", c->DataNascimento);
    t("DigitoVerificador", c->DigitoVerificador);
    t("Documento", c->Documento);
    d("DataInscricao", c->DataInscricao);
    t("CodCtrlControle", c->CodCtrlControle);
    d("Emissao", c->Emissao);
    t("Situacao", c->Situacao);
    t("Nome", c->Nome);
    return o;
}
