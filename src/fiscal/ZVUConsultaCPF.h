#pragma once
// A person's data as the federal revenue's CPF register gives it through the branch
// middleware ("TMerkantoLocalAPI/ConsultaCPF", the answer's "livre" object), and the
// helpers that read it from JSON and write it back.
#include "ZVUZelvarObject.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>

class TConsultaCPF : public TZelvarObject {
public:
    using TZelvarObject::TZelvarObject;
    QDateTime DataNascimento;
    QString DigitoVerificador;
    QString Documento;
    QDateTime DataInscricao;
    QString CodCtrlControle;
    QDateTime Emissao;
    QString Situacao;
    QString Nome;
};

class TConsultaCPFHelper {
public:
    // A new object from the members of the JSON object (key "Chave"); null for null.
    static std::unique_ptr<TConsultaCPF> LeJSON(const QJsonObject* objeto);
    // Every field but the key, dates as DD/MM/YYYY; null for null.
    static std::unique_ptr<QJsonObject> GeraJSON(const TConsultaCPF* consulta);
};
