#pragma once
// TfrmReportRecepcao: the report holder of a saved goods receipt. Its report rpRecepcao
// (designer dsRecepcao) prints the printed list of TdmRecProduto (ItensRelat, ordered by
// storage location) with the built-in layout "Padrão" of ModeloRecepcaoPadrao unless a
// Recepcao template is loaded: the company, branch and page in the page header with the note
// and the supplier (pipelines "Recepcao" and "Fornecedor"), one line per item, and the date,
// time, user and version in the footer. The location column shows ZV_CFG.MASK_LOCALI's format.
#include <QWidget>
#include <memory>

class TdmRecProduto;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloRecepcaoPadrao();

class TfrmReportRecepcao : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportRecepcao(TdmRecProduto* dm, QWidget* pai = nullptr);
    ~TfrmReportRecepcao() override;
    TRBReport* rpRecepcao;
    TRBDesigner* dsRecepcao;

private:
    std::unique_ptr<TZQueryPipeline> m_itens, m_recepcao, m_fornecedor;
};
