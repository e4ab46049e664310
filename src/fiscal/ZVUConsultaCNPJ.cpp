/*
 * Copies a company's register data between a JSON object and a TConsultaCNPJ, one member per
 * field. Both directions use the same member names, written out once in LeJSON and once in
 * GeraJSON, so a new or renamed field has to change in both or it is lost on a round trip. Neither
 * function keeps state, and each hands a new object to its caller.
 */
#include "ZVUConsultaCNPJ.h"

#include "ZVUJSONUtil.h"

namespace {
// Has no time part, so the dates are written as whole days.
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
}

std::unique_ptr<TConsultaCNPJ> TConsultaCNPJHelper::LeJSON(const QJsonObject* o)
{
    if (!o)
        return nullptr;
    const auto t = [o](const char* nome) { return TJSONUtil::LeTexto(o, QString::fromLatin1(nome), QString()); };
    const auto d = [o](const char* nome) { return TJSONUtil::LeDataHora(o, QString::fromLatin1(nome), QDateTime()); };
    // The key goes in through the inherited constructor; GeraJSON leaves it out, so a copy made
    // through the pair has no "Chave" to read.
    auto c = std::make_unique<TConsultaCNPJ>(t("Chave"));
    c->EFR = t("EFR");
    c->EmpresaTipo = t("EmpresaTipo");
    c->DataSituacao = d("DataSituacao");
    c->Situacao = t("Situacao");
    c->CNAE2 = t("CNAE2");
    c->MotivoSituacaoCad = t("MotivoSituacaoCad");
    c->CNAE1 = t("CNAE1");
    c->NaturezaJuridica = t("NaturezaJuridica");
    c->Logradouro = t("Logradouro");
    c->Bairro = t("Bairro");
    c->eMail = t("eMail");
    c->DDD = t("DDD");
    // An int holds no leading zeros: 01001000 is kept, and later written, as 1001000.
    c->CEP = TJSONUtil::LeInteiro(o, QStringLiteral("CEP"), 0);
    c->Documento = t("Documento");
    c->Numero = t("Numero");
    c->DataAbertura = d("DataAbertura");
    c->RazaoSocial = t("RazaoSocial");
    c->Cidade = t("Cidade");
    c->Telefone = t("Telefone");
    c->SiglaUF = t("SiglaUF");
    c->Comple = t("Comple");
    c->NomeFantasia = t("NomeFantasia");
    return c;
}

std::unique_ptr<QJsonObject> TConsultaCNPJHelper::GeraJSON(const TConsultaCNPJ* c)
{
    if (!c)
        return nullptr;
    auto o = std::make_unique<QJsonObject>();
    // Both helpers write into the object through a reference to the local pointer, so they may
    // only be used before it is returned.
    const auto t = [&o](const char* nome, const QString& v) { o->insert(QString::fromLatin1(nome), TJSONUtil::CriaTexto(v, false)); };
    const auto d = [&o](const char* nome, const QDateTime& v) {
        o->insert(QString::fromLatin1(nome), TJSONUtil::CriaDataHora(FormatoData, false, v));
    };
    t("EFR", c->EFR);
    t("EmpresaTipo", c->EmpresaTipo);
    d("DataSituacao", c->DataSituacao);
    t("Situacao", c->Situacao);
    t("CNAE2", c->CNAE2);
    t("MotivoSituacaoCad", c->MotivoSituacaoCad);
    t("CNAE1", c->CNAE1);
    t("NaturezaJuridica", c->NaturezaJuridica);
    t("Logradouro", c->Logradouro);
    t("Bairro", c->Bairro);
    t("eMail", c->eMail);
    t("DDD", c->DDD);
    o->insert(QStringLiteral("CEP"), TJSONUtil::CriaInteiro(c->CEP));
    t("Documento", c->Documento);
    t("Numero", c->Numero);
    d("DataAbertura", c->DataAbertura);
    t("RazaoSocial", c->RazaoSocial);
    t("Cidade", c->Cidade);
    t("Telefone", c->Telefone);
    t("SiglaUF", c->SiglaUF);
    t("Comple", c->Comple);
    t("NomeFantasia", c->NomeFantasia);
    return o;
}
