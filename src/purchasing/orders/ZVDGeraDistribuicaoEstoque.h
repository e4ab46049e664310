#pragma once
// TDMGeraDistribuicaoEstoque: the data of the stock-distribution generation window. A
// distribution is its header ZV_DIS, the balances and needs the purchase suggestion reported
// (ZV_EDI, one row per grade item and branch) and the movements ZV_IDI (depot -> branch,
// quantity, state 'A' to transfer or 'T' transferred). Products, balances and movements are
// related by REFPRO, the grade item's reference.
//
// Every dataset keeps its changes in memory (cached updates) until Grava writes the header,
// the balances and the movements in one transaction; the caches are marked applied only
// after the commit, so a failed save keeps every edit.
//
//   qrDistribuicao          the header with the supplier's names and address text (ENDERE)
//   qrProdutos              the distinct products of the balances (never written)
//   qrSaldos                the balances (ZV_EDI) with the item's REFPRO, VALCON, units, DECIMA
//   qrDistribuicao_produto  the movements (ZV_IDI) with REFPRO and DECIMA
//   qrCliente, qrEnd        a supplier and its addresses (ENDERECO)
//   qrCFG                   ZV_CFG.DISPOR, the switch of the distribution rule
//
// The purchase suggestion, run in distribution mode, reopens products, balances and
// movements empty (Reinicia) and appends its rows to the first two.
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

class TDMGeraDistribuicaoEstoque : public QObject {
    Q_OBJECT
public:
    explicit TDMGeraDistribuicaoEstoque(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TDMGeraDistribuicaoEstoque() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrDistribuicao, *qrProdutos, *qrSaldos, *qrDistribuicao_produto, *qrCliente, *qrEnd, *qrCFG;
    TZELVARUpdateSQL *UpdateDistribuicao, *UpdateProdutos, *UpdateSaldos, *UpdateDistribuicaoProduto;

    // Movements, products and balances closed and opened again empty (no parameters).
    void Reinicia();
    // The header of a distribution; false (and closed) when there is none.
    bool AbreDistribuicao(const QString& codfil, const QString& sequen);
    // Movements, products and balances of a distribution.
    void AbreDetalhes(const QString& codfil, const QString& sequen);
    // A supplier (TV_FOR) by key; false when not found.
    bool AbreCliente(const QString& filcli, const QString& codcli);
    void AbreEnderecos(const QString& filcli, const QString& codcli);
    // ZV_CFG.DISPOR ('F' when the row has none).
    QString Dispor();
    // The next number of SQDIS, right-aligned with blanks to 10.
    QString NovaSequencia();
    // The highest item number of the distribution's stored movements plus 1.
    int ProximoItem(const QString& codfil, const QString& sequen);
    // Header, balances and movements in one transaction; on failure everything is rolled back
    // and stays pending, and the error reaches the caller.
    void Grava();
    // Every dataset closed (unsaved changes dropped).
    void FechaTudo();

private:
    TZConnection* m_conexao;
};

extern TDMGeraDistribuicaoEstoque* DMGeraDistribuicaoEstoque;
TDMGeraDistribuicaoEstoque* CriaDMGeraDistribuicaoEstoque();
