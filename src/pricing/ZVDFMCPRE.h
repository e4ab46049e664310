#pragma once
// TdmFmcPre: the data of the price formation window.
//   qrDin_ItensCompra  one row per grade item, purchase item and price table: the view
//                      TV_FPV (origin "da Compra") or TV_FPV_SIM ("do Cadastro") with the
//                      supplier and the price table's state. Cached: the rows are edited in
//                      memory by THelperFPV and never written back through the dataset (its
//                      update statement on TW_FPV is never applied); saving uses statements
//                      of its own.
//   qr_PrePsi          the psychological price of one price (THelperFPV writes its text).
//
// The window opens the rows with AbreItensCompra, giving its search conditions as lines
// added to the statement after "WHERE 1 = 1" (AND conditions, then ORDER BY):
//
//     dm->AbreItensCompra(TdmFmcPre::oCompra, 'L', [&](TSqlAdd& sql) {
//         sql.AdicionaFormatoSql("AND FPV.UF_FOR = '%s'", !uf.isEmpty(), {uf});
//     });
#include <QObject>
#include <QString>
#include <functional>

class TSqlAdd;
class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

class TdmFmcPre : public QObject {
    Q_OBJECT
public:
    // Where the rows come from: the purchase items or the product register's simulated cost.
    enum TOrigemDados { oCompra, oCadastro };

    explicit TdmFmcPre(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmFmcPre() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery* qrDin_ItensCompra;
    TZQuery* qr_PrePsi;
    TZELVARUpdateSQL* updItensCompra;

    // Builds and opens the rows. origemFormacao 'L' prepares each row's price from the
    // registered profit, 'M' from the registered markup.
    void AbreItensCompra(TOrigemDados origem, char origemFormacao,
                         const std::function<void(TSqlAdd&)>& condicoes = nullptr);

private:
    static void AdicionaColunas(TSqlAdd& sql);
    static void AdicionaColunasCarga(TSqlAdd& sql, char origemFormacao);
    static void AdicionaOrigem(TSqlAdd& sql, TOrigemDados origem);
    void PreparaCampos();
    TZConnection* m_conexao;
};
