#pragma once
// TfrmReportConNot: the report holder of the note's second copy ("Report Builder - Consulta
// Nota Fiscal"), created by the report window when the note maintenance prints after a save.
// Its report rpConNot (designer dsConNot) reads the note data module's report datasets as
// TFrmConNot::ConfigRelatorio left them, through the pipelines plVenda, plCliente,
// plParcelas1..3, BaseICMS, plTransportadora, ItensPedido (the main one: one line per item),
// pl_fil and plServicosAdicionaisVendidos. Without a template of the "SEGVIA" folder the
// built-in A4 layout of ModeloSegundaVia prints: header "2ª VIA", addressee and issuer, the
// instalments in three columns, the products, the tax totals, the carrier, the fiscal
// observation and the net value in words.
#include <QWidget>
#include <memory>
#include <vector>

class TDmConsultaNota;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

// The built-in layout; the instalments (qrRec1 as it is open) are laid into it three a line.
TRBModelo ModeloSegundaVia(TDmConsultaNota* dm, const QString& valorExtenso);

class TfrmReportConNot : public QWidget {
    Q_OBJECT
public:
    TfrmReportConNot(TDmConsultaNota* dm, const QString& valorExtenso, QWidget* pai = nullptr);
    ~TfrmReportConNot() override;
    TRBReport* rpConNot;
    TRBDesigner* dsConNot;
    // The text of the report's "VALOR POR EXTENSO:" variable.
    QString ppVariable3GetText() const { return m_valorExtenso; }

private:
    QString m_valorExtenso;
    std::vector<std::unique_ptr<TZQueryPipeline>> m_pipelines;
};
