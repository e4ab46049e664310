#pragma once
// TdmEfetivaEntregaFutura: the data of "Efetivação de Entrega Futura" (TfrmEfetivaEntregaFutura).
// One global instance made at start-up (dmEfetivaEntregaFutura; CriaDmEfetivaEntregaFutura() makes
// it when start-up has not); every dataset runs on the session's main connection, taken when a
// query opens.
//
//   qrDinNotas   the future-delivery sale items found (one row per sale item with its DAV item of
//                type '5'); cached updates written by updNotas (QTDFUT, QTDPEN, SIGNAT and the lot
//                of ZV_IVE by the item's key). VIRTUAL and APLICA are in-memory tick fields.
//   Parceiro     the name of the partner typed in the criteria.
//   qrDin_End    the addresses of the customers found, offered by the address picker (by
//                CHAVE, "branch/number": the row chosen gives FILEND and NUMEND).
//   qrDin_Ivo    the separation volumes of the items found; cached updates written by up_Ivo
//                (SIGNAT and FLGEST by FILVOL and SEQUEN).
//
// Values reach the statements bound, never pasted into them: the criteria typed by the user (as
// they stand in the fields) in the search; the new address and the DAV item's key in the address
// update (AlteraEnderecoEntrega); the branch in ObtemEstoquesTipoEntrega. The split of an item
// (AlteraTipoEntrega) binds every key and writes only numbers made by code into its statements.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TZELVARUpdateSQL;
class TZQuery;
class TZConnection;

// The criteria of one search as the window holds them (texts as they stand in the fields).
struct TCriteriosEntregaFutura {
    bool parceiro = false;
    QString filcli, codcli;
    bool documento = false;
    QString codfil, codser, numecf, numnot;
    // The conditions of the sale-date filter (TzvFiltroData::MontaCondicoes), each made by code.
    QStringList condicoesData;
    bool previsao = false;
    QDate previsaoDe, previsaoAte;
    int ordenacao = 0; // 0 "Data da Venda", 1 "Previsão de Entrega"
};

// The statements of the three datasets of a search into the queries (SQL and parameters).
void MontaSqlEntregaFutura(TZQuery& q, const TCriteriosEntregaFutura& c, bool substtFut, bool icmsEfet);
void MontaSqlEnderecosEntrega(TZQuery& q, const TCriteriosEntregaFutura& c);
void MontaSqlVolumesEntrega(TZQuery& q, const TCriteriosEntregaFutura& c);

class TdmEfetivaEntregaFutura : public QObject {
    Q_OBJECT
public:
    explicit TdmEfetivaEntregaFutura(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmEfetivaEntregaFutura() override;
    TZConnection* Conexao() const;

    TZQuery* qrDinNotas;
    TZELVARUpdateSQL* updNotas;
    TZQuery* Parceiro;
    TZQuery* qrDin_End;
    TZQuery* qrDin_Ivo;
    TZELVARUpdateSQL* up_Ivo;

    // Opens the partner's name; false when there is none.
    bool AbreParceiro(const QString& filcli, const QString& codcli);
    // Runs the search (the features decide the optional columns); with rows opens the addresses
    // and the volumes too. Returns the rows found (0 leaves everything closed).
    int Pesquisa(const TCriteriosEntregaFutura& c, bool substtFut, bool icmsEfet);
    // Closes the three datasets of a search, dropping their cached edits.
    void FechaPesquisa();

    // Limits qrDin_End to one customer's addresses (empty: no limit).
    void FiltraEnderecos(const QString& filcli, const QString& codcli);

    // ---- writing (inside the caller's transaction; each raises on failure)
    // The changed delivery address of a row's DAV item (nothing when it is unchanged).
    void AlteraEnderecoEntrega(const QVariantMap& linha);
    // The split of a row whose delivery type changed.
    void AlteraTipoEntrega(const QVariantMap& linha, bool substtFut, bool icmsEfet);
    // The sub-stocks of the row's branch per delivery type (TD_FIL.MUL_TIPENTn); the caller
    // frees the query.
    TZQuery* ObtemEstoquesTipoEntrega(const QString& codfil);
    // The statements the last split ran, in order (for the log of a failure).
    const QStringList& ComandosDivisao() const { return m_comandos; }

private:
    void CriaConsultas();
    void Executa(const QStringList& sql, const QVariantMap& parametros);
    void ConsomeVinculos(const QVariantMap& linha);
    QVariant CodigoEstoque(const QString& codfil, const QString& tipent);
    TZConnection* m_conexao;
    QString m_filtroEndereco[2];
    QStringList m_comandos;
};

extern TdmEfetivaEntregaFutura* dmEfetivaEntregaFutura;
TdmEfetivaEntregaFutura* CriaDmEfetivaEntregaFutura();
