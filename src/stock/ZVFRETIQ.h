#pragma once
// TfrmEtiquetasProdutos: the holder of the product labels report rpEtiquetasProd (designer
// dsgEtiquetasProd). The main pipeline plEtiquetasProd reads the print list (one row per
// label); the four characterisation pipelines (product, grade item, partner, address) read
// the characterisations of its current row. ModeloEtiquetasProd is the built-in layout used
// by the format of code 0: one rounded box per label down an A4 page.
#include <QWidget>
#include <memory>

class TdmEtiquetasProd;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloEtiquetasProd();

class TfrmEtiquetasProdutos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEtiquetasProdutos(TdmEtiquetasProd* dm, QWidget* pai = nullptr);
    ~TfrmEtiquetasProdutos() override;
    TRBReport* rpEtiquetasProd;
    TRBDesigner* dsgEtiquetasProd;

private:
    std::unique_ptr<TZQueryPipeline> plEtiquetasProd, pl_CaracterizacaoPro, pl_CaracterizacaoGra, pl_CaracterizacaoCli,
        pl_CaracterizacaoEnd;
};
