#pragma once
// TfrmReportInventarioLegal: the report holder of the legal inventory book. Its report rpInv
// (designer dsInv) prints the rows of TdmInventarioLegal::qrLivro (the main pipeline, also
// "plLivro") with the branch data as pipeline "Filial", with the built-in layout of
// ModeloInventarioLegalPadrao unless an INVLEGAL template is loaded: the book's header with
// the folio (page + 1) and the value carried from the earlier pages (none on the first), one
// line per grade item, "Saldo a Transportar:" at the foot of every page and "Total Geral:"
// after the last row.
#include <QWidget>
#include <memory>

class TdmInventarioLegal;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloInventarioLegalPadrao();

class TfrmReportInventarioLegal : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportInventarioLegal(TdmInventarioLegal* dm, QWidget* pai = nullptr);
    ~TfrmReportInventarioLegal() override;
    TRBReport* rpInv;
    TRBDesigner* dsInv;

private:
    std::unique_ptr<TZQueryPipeline> m_livro, m_filial;
};
