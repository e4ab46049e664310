#pragma once
// TfrmReportCompras "Report Builder - Compras": the printout of a saved purchase. Report
// "rpCompra" (A4 landscape) over the purchase header (plCompra_Compra) with, side by side,
// its instalments (plCompra_PagCompra) and product items (plCompra_Itens); the supplier
// (plCompra_Fornecedor), the services (plCompra_Servicos), the linked order items
// (plCompra_Pedido), the characterisations of the current item's product and grade item and
// of the supplier and its address (pl_CrtPro, pl_CrtGra, pl_CrtCli, pl_CrtEnd) and the
// installation's row (plIDFCFG: NOMEMP, CODFIL, APEUSU, VERSAO) are there for templates;
// designer "dsCompra".
// A template chosen in the OK button's menu replaces the built-in layout.
#include <QWidget>
#include <memory>

class TdmRegCompras;
class TRBDesigner;
class TRBMemPipeline;
class TRBReport;
class TZQueryPipeline;

class TfrmReportCompras : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportCompras(TdmRegCompras* dm, QWidget* pai = nullptr);
    ~TfrmReportCompras() override;
    TRBReport* rpCompra;
    TRBDesigner* dsCompra;

private:
    std::unique_ptr<TZQueryPipeline> m_principal, m_compra, m_itens, m_parcelas, m_fornecedor, m_servicos, m_pedido, m_crtPro,
        m_crtCli, m_crtEnd, m_crtGra;
    std::unique_ptr<TRBMemPipeline> m_idfcfg;
};
