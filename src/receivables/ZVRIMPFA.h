#pragma once
// TfrmRelatorioFatura: the report holder of the current-account invoices, created by the
// report window each time one is shown (the invoice window and the bank-slip reprint). Its
// report rpFatura (designer dsFatura) reads dmImprimeFatura->qrConsulta through the pipeline
// plFatura. Without a template the built-in A4 layout prints (ModeloFatura): one page per
// instalment (group CHAVEREC) listing the billed entries by account holder (group CHAVECCC),
// followed by the instalment's bank slip with its Interleaved 2 of 5 bar code.
//
// While the report's first pass prints, every customer name (dbNOMCLI) adds branch ":" code
// "-" page to the page list (PaginasClientes), which the e-mail queue reads.
#include <QStringList>
#include <QWidget>
#include <memory>

class TdmImprimeFatura;
class TRBDataPipeline;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBBanda;
struct TRBModelo;

TRBModelo ModeloFatura();

class TfrmRelatorioFatura : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRelatorioFatura(TdmImprimeFatura* dm = nullptr, QWidget* pai = nullptr);
    ~TfrmRelatorioFatura() override;
    TRBReport* rpFatura;
    TRBDesigner* dsFatura;
    // The page list itself (no copy).
    QStringList& PaginasClientes() { return m_paginas; }

private:
    void getCliNPage(int pagina);
    void rpFaturaEndFirstPass();
    bool AntesBanda(const TRBBanda& banda, const TRBDataPipeline* linha);
    TdmImprimeFatura* m_dm;
    std::unique_ptr<TZQueryPipeline> plFatura;
    QStringList m_paginas;
    bool m_registraPaginas = true;
};

extern TfrmRelatorioFatura* frmRelatorioFatura;
