#pragma once
// TfrmReportInventario ("Report Builder - Inventário"): the holder of the two inventory
// sheets over the window's datasets as shown (order and difference filter included):
//   rpInventarioContagem    (designer dsInventarioContagem)    the count sheet, an empty box
//                           under "Estoque" for what the stock keeper finds;
//   rpInventarioConferencia (designer dsInventarioConferencia) the conference sheet, also
//                           with the book quantity.
// The main pipeline is the items; "Inventario" is the header (one row). Both sheets use the
// built-in layouts below ("Padrão") unless an INVCONTA / INVCONFE template is chosen.
#include <QWidget>
#include <memory>

class TdmInventario;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloInventarioContagem();
TRBModelo ModeloInventarioConferencia();

class TfrmReportInventario : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportInventario(TdmInventario* dm, QWidget* pai = nullptr);
    ~TfrmReportInventario() override;
    TRBReport *rpInventarioContagem, *rpInventarioConferencia;
    TRBDesigner *dsInventarioContagem, *dsInventarioConferencia;

private:
    std::unique_ptr<TZQueryPipeline> m_itens, m_cabecalho;
};
