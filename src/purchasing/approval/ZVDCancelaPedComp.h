#pragma once
// TdmCancelaPedComp: the data module of the cancellation of order items ("Cancela Itens de
// Pedido de Compra"). qrDin_Produto lists the open items of orders not transmitted
// electronically with the mark CANCELA (in memory) and the cancelled quantity QTDCAN, the
// one value typed; every post checks it. Grava writes QTDCAN of the marked rows whose
// quantity changed, re-links customers' special orders and marks each touched order 'Y' in
// one transaction.
#include <QDate>
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;
class TZELVARUpdateSQL;

struct TFiltroCancelaPedComp {
    bool parceiro = false;
    QString filfor, codfor;
    bool filial = false;
    QString codfil;
    bool pedido = false;
    QString numped;
    bool pedidoFornecedor = false;
    QString pedfor;
    bool produto = false;
    QString filmat, codmat;
    bool periodo = false;
    QDate inicio, fim;
    int ordenacao = 0;  // 0 none, 1 date, 2 trade name, 3 name
};
QString MontaSqlCancelaPedComp(const TFiltroCancelaPedComp& f);

// QTDCAN rounded as the check does: to the nearest whole number, halves to the even one.
double ArredondaQuantidadeCancelada(double valor);

class TdmCancelaPedComp : public QObject {
    Q_OBJECT
public:
    explicit TdmCancelaPedComp(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmCancelaPedComp() override;
    TZConnection* Conexao() const { return m_conexao; }
    TZQuery* qrDin_Produto;

    void Abre(const TFiltroCancelaPedComp& filtro);
    // Only marked rows seen (the toggle "Apresentar somente os item selecionados").
    void SomenteMarcados(bool somente);
    bool Alterado() const;
    // The product's description shown beside the typed code; empty when not found.
    QString DescricaoProduto(const QString& filial, const QString& codigo);
    // Raises on failure (rolled back; the changes stay pending).
    void Grava();

private:
    TZConnection* m_conexao;
    TZELVARUpdateSQL* m_upd;
    bool m_somenteMarcados = false;
};
