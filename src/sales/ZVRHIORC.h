#pragma once
// TfrmImpMovDav ("Impressão Gráfica"): the report holder of the DAV print. Its report
// rpGraficoDAV prints the "DOCUMENTO AUXILIAR DE VENDA" of the current DAV of a DAV movement
// window (A4 portrait): the header with the issuing branch, the customer and the billing notes;
// the ticked items grouped by situation, each with its services and additional services;
// totals, payment conditions, delivery, billing address; signature lines. dsGraficoDAV is
// its designer; a MOVDAV template of the report folder replaces the built-in layout.
//
// The holder names its pipelines and the data source each reads (plOrderPedido -> dsPedido,
// plOrderItens -> dsItem ...); AssociaPipelines binds every one to the dataset of that data
// source in the calling window's data module, so each open window prints its own DAV. The
// report window frees the holder with itself.
#include <QWidget>
#include <memory>
#include <vector>

class TdmHistoricoOrcamento;
class TRBDataPipeline;
class TRBDesigner;
class TRBReport;
struct TRBModelo;

// The built-in layout; its header has one line per billing note (at least one line).
TRBModelo ModeloGraficoDAV(int notas);

class TfrmImpMovDav : public QWidget {
    Q_OBJECT
public:
    explicit TfrmImpMovDav(QWidget* pai = nullptr);
    ~TfrmImpMovDav() override;
    TRBReport* rpGraficoDAV;
    TRBDesigner* dsGraficoDAV;

    // Pipeline name -> data source name, as the holder declares them.
    static QList<QPair<QString, QString>> Pipelines();
    void AssociaPipelines(TdmHistoricoOrcamento* dm);
    // The data module the pipelines read (null before AssociaPipelines).
    TdmHistoricoOrcamento* Dm() const { return m_dm; }
    // Once the print datasets are open: the built-in layout with a line for every billing
    // note, then AjustaTipoEntrega.
    void MontaModelo();
    // With the header row open and ZV_CFG.ENVIAR_ENTREGA 'F', the heading "Tipo de Entrega"
    // and the DESTIPENT column (elements lbTipoEntrega and dbDESTIPENT) leave the layout.
    void AjustaTipoEntrega();

private:
    TdmHistoricoOrcamento* m_dm = nullptr;
    std::vector<std::unique_ptr<TRBDataPipeline>> m_pipelines;
};
