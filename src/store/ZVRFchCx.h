#pragma once
// TfrmReportFechaCaixa: the report holder of the cash closing review. rpRelEcf (A4 portrait)
// prints the review rows of dmFechaCaixa (the day dataset), under each day its shifts (the
// report shift query, linked by branch, origin printer and day) and under each shift its
// entries; dsRelEcf is its designer. Templates also get the pipeline "plTotalizadores": every
// ZV_ECF row with the calculated ALIQUOTA and TIPO.
#include <QWidget>
#include <memory>

class TdmFechaCaixa;
class TRBDesigner;
class TRBReport;
class TZQuery;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloFechamentoCaixa();

class TfrmReportFechaCaixa : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportFechaCaixa(TdmFechaCaixa* dm, QWidget* pai = nullptr);
    ~TfrmReportFechaCaixa() override;
    TRBReport* rpRelEcf;
    TRBDesigner* dsRelEcf;

private:
    std::unique_ptr<TZQuery> m_totalizadores;
    std::unique_ptr<TZQueryPipeline> m_dias, m_turnos, m_lancamentos, m_totais;
};
