#pragma once
// TfrmImpLan: the report holder of the saved stock entries. Its report rpLanEst (designer
// dsLanEst) prints the batch of TdmLcto as the save left it (pipeline plLanEst, also the
// main one), with the built-in layout of ModeloLancamentosPadrao unless a LANEST template
// is loaded: A4 landscape, the company and branch in the page header, one line per entry,
// the totals of quantity and value, and the version, date, time and user in the footer.
#include <QWidget>
#include <memory>

class TdmLcto;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloLancamentosPadrao();

class TfrmImpLan : public QWidget {
    Q_OBJECT
public:
    explicit TfrmImpLan(TdmLcto* dm, QWidget* pai = nullptr);
    ~TfrmImpLan() override;
    TRBReport* rpLanEst;
    TRBDesigner* dsLanEst;

private:
    std::unique_ptr<TZQueryPipeline> m_lancamentos;
};
