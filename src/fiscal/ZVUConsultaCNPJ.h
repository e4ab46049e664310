#pragma once
// A company's data as the federal revenue's CNPJ register gives it through the branch
// middleware ("TMerkantoLocalAPI/ConsultaCNPJ", the answer's "livre" object), and the
// helpers that read it from JSON and write it back (the validation dialog makes its own
// copies through the pair, without the key).
#include "ZVUZelvarObject.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>

class TConsultaCNPJ : public TZelvarObject {
public:
    using TZelvarObject::TZelvarObject;
    QString EFR;
    QString EmpresaTipo;
    QDateTime DataSituacao;
    QString Situacao;
    QString CNAE2;
    QString MotivoSituacaoCad;
    QString CNAE1;
    QString NaturezaJuridica;
    QString Logradouro;
    QString Bairro;
    QString eMail;
    QString DDD;
    int CEP = 0;
    QString Documento;
    QString Numero;
    QDateTime DataAbertura;
    QString RazaoSocial;
    QString Cidade;
    QString Telefone;
    QString SiglaUF;
    QString Comple;
    QString NomeFantasia;
};

class TConsultaCNPJHelper {
public:
    // A new object from the members of the JSON object (key "Chave"); null for null.
    static std::unique_ptr<TConsultaCNPJ> LeJSON(const QJsonObject* objeto);
    // Every field but the key, dates as DD/MM/YYYY, CEP as a number; null for null.
    static std::unique_ptr<QJsonObject> GeraJSON(const TConsultaCNPJ* consulta);
};
