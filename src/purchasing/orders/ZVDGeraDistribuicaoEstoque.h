#pragma once
// TDMGeraDistribuicaoEstoque: the datasets of the stock-distribution generation that the
// purchase suggestion fills in distribution mode: qrDistribuicao_produto, qrProdutos (one
// row per product reference) and qrSaldos (one need row per branch). The rows stay in
// memory until the generation saves them; here they are in-memory tables with the
// columns the suggestion writes, for the generation window that takes them over.
#include <QObject>

class TVirtualTable;

class TDMGeraDistribuicaoEstoque : public QObject {
    Q_OBJECT
public:
    explicit TDMGeraDistribuicaoEstoque(QObject* owner = nullptr);
    TVirtualTable *qrDistribuicao_produto, *qrProdutos, *qrSaldos;
    // Closes the three, and opens them again empty.
    void Reinicia();
};

extern TDMGeraDistribuicaoEstoque* DMGeraDistribuicaoEstoque;
TDMGeraDistribuicaoEstoque* CriaDMGeraDistribuicaoEstoque();
