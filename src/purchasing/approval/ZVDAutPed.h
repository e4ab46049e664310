#pragma once
// TdmAutPed: the data module of the order authorisation ("Autorização de Pedidos") and of
// the monthly budgets. qrDin_Pedido lists the orders of the search with their supplier,
// buyer and currency; only FLGEST (with OLDFLGEST, the status before the last change, in
// memory) and OBSERV change, kept in memory until Grava. LocalizaItens shows the items of
// the current order; VerbasMensais one row per buyer of a month; qrUsuarios the buyers.
#include <QDate>
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;
class TZELVARUpdateSQL;

struct TFiltroAutPed {
    bool parceiro = false;
    QString filfor, codfor;
    bool aberto = true, autorizado = true, reprovado = true;
    bool pedido = false;
    QString codfil, numped;
    bool pedidoFornecedor = false;
    QString pedfor;
    bool periodo = false;
    QDate inicio, fim;
    bool tipo = false;
    QString tipoPedido;  // "P" or "R"
    int ordenacao = 0;   // 0 date, 1 trade name, 2 name, 3 order number
};
// The SELECT of the order list for the criteria.
QString MontaSqlAutPed(const TFiltroAutPed& f);

class TdmAutPed : public QObject {
    Q_OBJECT
public:
    explicit TdmAutPed(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmAutPed() override;
    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrDin_Pedido, *LocalizaItens, *VerbasMensais, *qrUsuarios;

    void AbrePedidos(const TFiltroAutPed& filtro);
    // Budget rows of the month "MM/YYYY" (values from the database; work values zero).
    void AbreVerbas(const QString& mesAno);
    QString MesVerbas() const { return m_mesVerbas; }
    // Buyer filter (empty filial: off).
    void FiltraComprador(const QString& filusu, const QString& codusu);
    // Rows changed in memory (status or remarks).
    bool Alterado() const;
    // Stamps the approver on every order whose status changed, re-links special orders
    // (when authorisation is pending), writes status, approver and remarks of the changed
    // rows in one transaction. On failure the database is rolled back and the list keeps its
    // changes. Answers whether some order became '2'.
    bool Grava(const QString& filialAprovador, const QString& codigoAprovador);

private:
    TZConnection* m_conexao;
    TZELVARUpdateSQL* m_upd;
    QString m_mesVerbas;
    QString m_filusu, m_codusu;
};
