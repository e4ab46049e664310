#pragma once
// The printouts of the purchase orders and of the purchase suggestion. Both forms only hold
// reports, their designers and pipelines; the report window shows them.
//
// TfrmReportPedido "Report Builder - Pedido": the order of the window in use (purchase or
// replenishment data module): report "rpPedido" (A4 landscape) over the items, with the
// header (plPedido_Pedido), instalments (plPedido_Condicoes), supplier
// (plPedido_Fornecedor), header discount lines (plDes_Ped) and the installation's row
// (plIDFCFG: NOMEMP, CODFIL, APEUSU, VEREXE); designer "dsPedido".
//
// TfrmReportSugestao "Report Builder - Sugestao": "rpSugestao" (general view, over the
// suggestion's result) and "rpSugestao2" (per branch, over the per-branch query, grouped by
// product), designers "dsSugestao" and "dsSugestao2"; the filter lines in pipeline Filtros.
//
// A template chosen in the menu replaces the built-in layout.
#include <QStringList>
#include <QWidget>
#include <memory>

class TdmPedCompra;
class TRBDesigner;
class TRBMemPipeline;
class TRBReport;
class TZQuery;
class TZQueryPipeline;

class TfrmReportPedido : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportPedido(TdmPedCompra* dm, QWidget* pai = nullptr);
    ~TfrmReportPedido() override;
    TRBReport* rpPedido;
    TRBDesigner* dsPedido;

private:
    std::unique_ptr<TZQueryPipeline> m_pedido, m_item, m_condicoes, m_fornecedor, m_descontos;
    std::unique_ptr<TRBMemPipeline> m_idfcfg;
};

class TfrmReportSugestao : public QWidget {
    Q_OBJECT
public:
    // geral: the result on screen; porFilial: the per-branch query; filtros: the filter lines.
    TfrmReportSugestao(TZQuery* geral, TZQuery* porFilial, const QStringList& filtros, QWidget* pai = nullptr);
    ~TfrmReportSugestao() override;
    TRBReport *rpSugestao, *rpSugestao2;
    TRBDesigner *dsSugestao, *dsSugestao2;

private:
    std::unique_ptr<TZQueryPipeline> m_geral, m_filial;
    std::unique_ptr<TRBMemPipeline> m_filtros;
};
