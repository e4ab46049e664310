#pragma once
// TdmBuscaDistribuicaoEstoque: the query of the stock-distribution search (qrPesquisa), built
// at each search from the filters with bound values: generation day range, product
// description (starts with / contains, case kept) and a movement state.
#include <QDate>
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

struct TFiltroBuscaDistribuicao {
    QDate de, ate;            // null: no limit
    QString inicia, contem;   // product description; empty: no filter
    QString estado;           // 'A' or 'T'; empty: no filter
};

class TdmBuscaDistribuicaoEstoque : public QObject {
    Q_OBJECT
public:
    explicit TdmBuscaDistribuicaoEstoque(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    TZQuery* qrPesquisa;
    // Builds and opens the statement.
    void Pesquisa(const TFiltroBuscaDistribuicao& f);
};
