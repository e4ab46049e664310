#pragma once
// TfrmReportEtiquetas: the report holder of the mailing's labels and letters. Its report
// rpEtq (designer dsEtq) prints the selection of TdmImprimeEtiquetas (pipeline plEtq, also
// the main one: only the marked rows while the window filters them) with the built-in label
// layout of ModeloEtiquetasPadrao unless a template is loaded; letter templates read the
// partner's overdue debts (plFatAberto) and returned cheques (plCheques) in subreports
// linked by "FILCLI;CODCLI".
#include <QWidget>
#include <memory>

class TdmImprimeEtiquetas;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;

class TfrmReportEtiquetas : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportEtiquetas(TdmImprimeEtiquetas* dm, QWidget* pai = nullptr);
    ~TfrmReportEtiquetas() override;
    TRBReport* rpEtq;
    TRBDesigner* dsEtq;

private:
    std::unique_ptr<TZQueryPipeline> m_etq, m_faturas, m_cheques;
};
