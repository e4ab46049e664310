#pragma once
// The data module of the classification lookup (Tfrmlccla): qr_cfg reads the configured
// name of the classification, qr_cla is the list the search builds, qr_uso checks a key.
#include <QObject>

class TZConnection;
class TZQuery;

// The list's statement: active classifications whose description and external code hold
// the typed texts (upper-cased; quotes doubled, "%" kept as a wildcard).
QString MontaSqlClassificacoes(const QString& descricao, const QString& codigoExterno);

class Tdmlccla : public QObject {
    Q_OBJECT
public:
    explicit Tdmlccla(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~Tdmlccla() override;
    TZQuery* qr_cfg;
    TZQuery* qr_cla;
    TZQuery* qr_uso;
    // The key as stored, or two empty texts when it does not exist.
    bool ExisteClassificacao(QString& filial, QString& sequencia);
    QString NomeClassificacao();
    void Pesquisa(const QString& descricao, const QString& codigoExterno);
};

extern Tdmlccla* dmlccla;
Tdmlccla* CriaDmlccla();
