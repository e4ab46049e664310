#pragma once
// The data module of the inventory search (TfrmAchaInv) and the rules of its SQL.
// dinBusca is the result and the direct lookup; UsuarioCriador and UsuarioEncerrador list
// the user nicknames of the two user filters. Typed values reach the SQL as bound
// parameters; the date conditions come from the date inspector (made by code).
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class TSqlAdd;
class TZConnection;
class TZQuery;

struct TFiltroInventario {
    QString filial;  // the branch the combo shows (filters even when its tick is clear)
    bool criador = false;
    QString apelidoCriador;
    bool encerrador = false;
    QString apelidoEncerrador;
    bool titulo = false;
    QString textoTitulo;
    bool status = false;
    int situacao = -1;  // 0 "Abertos", 1 "Encerrados"
    bool estoque = false;
    QVariant estoqueEscolhido;  // CODMUL; null when none is chosen
    bool item = false;
    QString referencia;
    QStringList condicoesData;  // from TzvFiltroData::MontaCondicoes
};

// The search statement, clause by clause; only inventories with item lines.
void MontaSqlInventarios(TSqlAdd& sql, const TFiltroInventario& f);

class TdmAchaInv : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaInv(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaInv() override;

    TZQuery* dinBusca;
    TZQuery* UsuarioCriador;
    TZQuery* UsuarioEncerrador;

    // The direct lookup, run also for a blank key.
    bool ExisteInventario(const QString& filial, const QString& sequencia);
    void MontaPesquisa(const TFiltroInventario& f);
};

extern TdmAchaInv* dmAchaInv;
TdmAchaInv* CriaDmAchaInv();
