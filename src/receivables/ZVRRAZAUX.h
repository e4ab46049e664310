#pragma once
// TfrmRepRazAux: the report holder of the receivables auxiliary ledger. rpRazAux prints the
// customers of dmRazaoAuxiliar's qrDados (plDados), each with the sub-report of its ledger
// entries (qrRazAux, plRazAux, linked by FILCLI and CODCLI) and of the current-account entries
// still to bill (qrCf, plCf), with the built-in layout of ModeloRazaoAuxiliar unless a
// template is loaded; rdRazAux is its designer. A4 portrait.
#include <QWidget>
#include <memory>

class TdmRazaoAuxiliar;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloRazaoAuxiliar();

class TfrmRepRazAux : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRepRazAux(TdmRazaoAuxiliar* dm, QWidget* pai = nullptr);
    ~TfrmRepRazAux() override;
    TRBReport* rpRazAux;
    TRBDesigner* rdRazAux;

private:
    std::unique_ptr<TZQueryPipeline> m_dados, m_razao, m_cupons;
};
