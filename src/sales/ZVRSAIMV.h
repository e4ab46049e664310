#pragma once
// TfrmReportSaidasMovimentacao ("Report Builder - Paf-Ecf Movimentação de saídas de
// mercadorias"): the report holder of the outgoing movement list. rpSaidasMovimentacao prints
// the rows of dmSaidasMovimentacao's QryVendas, one line each (A4 landscape), with the built-in
// layout of ModeloSaidasMovimentacao unless a template is loaded; dsMovimenta is its designer.
#include <QWidget>
#include <memory>

class TdmSaidasMovimentacao;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloSaidasMovimentacao();

class TfrmReportSaidasMovimentacao : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportSaidasMovimentacao(TdmSaidasMovimentacao* dm, QWidget* pai = nullptr);
    ~TfrmReportSaidasMovimentacao() override;
    TRBReport* rpSaidasMovimentacao;
    TRBDesigner* dsMovimenta;

private:
    std::unique_ptr<TZQueryPipeline> m_vendas;
};
