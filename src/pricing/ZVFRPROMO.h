#pragma once
// TfrmReportPromocao: the report holder of the promotions window ("Salva e Imprime"). Its
// report rpPromocao (designer dsPromocao) prints the working set of TdmPromocoes as it stands
// right after a save, removed promotions included, with the built-in layout "Padrão" of
// ModeloPromocaoPadrao unless a template of the report folder's "PromocaoProdutos" is loaded:
// landscape A4, the title with the branch and the company (pipeline "IDFCFG", the shared
// heading row of TDUMMY), the page number and the column titles on every page, one line per
// promotion numbered from 1, and the version, user, date and time in the footer.
//
// One holder is made at start-up (frmReportPromocao); the window prints through a fresh one,
// which the report window frees with itself:
//     TFRMRELATORIOS::CriaRelatorio(..., [dm] { return new TfrmReportPromocao(dm); }, ...,
//                                   "rpPromocao", "dsPromocao", ...);
#include <QWidget>
#include <memory>

class TdmPromocoes;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloPromocaoPadrao();

class TfrmReportPromocao : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportPromocao(TdmPromocoes* dm, QWidget* pai = nullptr);
    ~TfrmReportPromocao() override;
    TRBReport* rpPromocao;
    TRBDesigner* dsPromocao;

private:
    std::unique_ptr<TZQueryPipeline> m_promocoes;
};

extern TfrmReportPromocao* frmReportPromocao;
// The start-up holder, made on first use when the start-up did not make it.
TfrmReportPromocao* CriaFrmReportPromocao();
