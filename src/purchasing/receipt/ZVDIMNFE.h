#pragma once
// TdmImpNFE: the data module of the NF-e import frame. It holds the frame's three
// in-memory tables (issuer, recipient, items: rows of no database table, an empty select
// on DUAL with cached updates that are never applied), the product-supplier tax query
// qr_IFO and the scratch query qr_Geral, on which the reading of a file looks up the
// state, the series, the branch and the partners (every value bound).
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

// What the reading needs of the current branch's TD_FIL row.
struct TFilialNFe {
    bool Existe = false;
    QString Cnpj;   // CGCFIL as typed
    QString Regime; // REGTRI, 'S' Simples Nacional
    QString Lucro;  // TIPLUC, 'P' presumed profit
};

class TdmImpNFE : public QObject {
    Q_OBJECT
public:
    // Without a connection the session's default connection is used.
    explicit TdmImpNFE(TZConnection* conexao = nullptr, QObject* owner = nullptr);
    ~TdmImpNFE() override;

    TZConnection* Conexao() const { return m_conexao; }

    TZQuery* qr_Emitente;
    TZQuery* qr_Destinatario;
    TZQuery* qr_Item;
    TZQuery* qr_IFO;
    TZQuery* qr_Geral;

    // Opens the three in-memory tables empty (each already open is left as it is).
    void AbreTabelas();
    // Deletes every row of the open tables and closes them and the scratch query.
    void LimpaTabelas();

    // The abbreviation of the state whose IBGE code is the one given; empty when none.
    QString EstadoDoCodigoIBGE(int codigo);
    // The series is a CODSER of TD_SER.
    bool SerieCadastrada(const QString& serie);
    TFilialNFe DadosFilial(const QString& filial);
    // A supplier (a partner with the role 'F') whose own document or one of whose
    // addresses' documents is the one given; the first by key.
    bool LocalizaFornecedor(const QString& documento, QString& filial, QString& codigo);
    // A partner whose document is the one given; simples tells its SIMPLE is 'T'.
    bool LocalizaCliente(const QString& documento, QString& filial, QString& codigo, bool& simples);

private:
    TZConnection* m_conexao;
};
