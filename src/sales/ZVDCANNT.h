#pragma once
// TDmCancelaNota: the data of the note cancellation ("Cancelamento de Notas", TFrmcannot), one
// global instance DmCancelaNota made at start-up; its datasets take the session's connection
// when they run (or the one given).
//
//   Venda          the note by branch, ECF, series, number and CRO, with what the checks read
//                  (PERCAN: the database's objection to this very note, CRO included,
//                  TIT_PAGA: paid bank titles, the branch's state and middleware, the head
//                  office's middleware of GX_CFG); cached, its
//                  writing through UpdateVenda, which matches the note by its whole key, CRO
//                  included, so a note that shares its number with one of another CRO is
//                  cancelled alone.
//   qu_Serie       the series; qrDia the fiscal printer's day; qr_CaixaFechado the sale's
//                  point-of-sale operations outside every closed cash session; qr_cfg SISDFE.
//   qrAutorizacao  the supervisor authorisations (ZV_AUT) the checks collect, inserted with the
//                  cancellation they allowed (updAutorizacao) and dropped otherwise.
//
// Every value reaches the statements as a bound parameter.
#include <QDateTime>
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// One ZV_AUT row as the checks collect it.
struct TAutorizacaoCancelamento {
    QString codfil, tipaut, filusu, codusu, filcli, codcli, comple, numecf, seqven;
    QDateTime datope;
};

class TDmCancelaNota : public QObject {
    Q_OBJECT
public:
    explicit TDmCancelaNota(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TDmCancelaNota() override;
    TZConnection* Conexao() const;

    TZQuery* Venda;
    TZELVARUpdateSQL* UpdateVenda;
    TZQuery* qu_Serie;
    TZQuery* qrDia;
    TZQuery* qr_CaixaFechado;
    TZQuery* qr_cfg;
    TZQuery* qrAutorizacao;
    TZELVARUpdateSQL* updAutorizacao;

    // Closes Venda and opens it on the key (all empty: no row), its pending change dropped.
    void AbreVenda(const QString& filial, const QString& ecf, const QString& serie, const QString& numero, int cnt);
    // SISDFE of the configuration row (qr_cfg opened when needed).
    int Mensageria();
    // True when the printer's day of `data` is closed (DIAFEC 'S' or 'F').
    bool DiaFechado(const QString& filial, const QString& ecf, const QDate& data);
    // The sale's point-of-sale operations that no closed cash session covers.
    int OperacoesCaixaAberto(const QString& filial, const QString& sequencia);
    // True when an item of the sale came from an online-store DAV whose payment was approved.
    bool VendaLojaVirtualAprovada(const QString& filial, const QString& sequencia);
    // TD_SER.SEREXT of the series.
    QString ObtemSerieExterna(const QString& serie);

    void AcrescentaAutorizacao(const TAutorizacaoCancelamento& a);
    int AutorizacoesPendentes() const;
    void DescartaAutorizacoes();
    // Writes the note's cached change and the authorisations inside the open transaction (or
    // one of its own); the caches are marked applied by ConfirmaGravacao after the commit.
    void AplicaCancelamento();
    void ConfirmaGravacao();
    // Drops every cached change (closing the window, a failed writing).
    void DescartaAlteracoes();

private:
    TZQuery* Nova(const char* nome);
    void CriaVenda();
    void CriaAuxiliares();
    void CriaAutorizacao();
    TZConnection* m_conexao;
};

extern TDmCancelaNota* DmCancelaNota;
TDmCancelaNota* CriaDmCancelaNota();
