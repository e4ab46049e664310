#pragma once
// TrelProducaoPropria: the report holder of the own production window ("Salva e Imprime").
// Its report rp_ProducaoPropria (designer ds_ProducaoPropria) prints the productions just
// posted (TdmProducaoPropria::qrDin_ImpProducao, pipeline pp_ImpProducao, one row per input
// exit) with the built-in layout "Padrão" of ModeloProducaoPropriaPadrao unless a template
// of the report folder's "PRODUCAO" is loaded: A4, the company, the branch and the page
// number in the page header with the production's column titles; one group per production
// (its reference, name and quantity, then "Insumo(s):" with the inputs' titles) and one line
// per input; quantities and values with four decimals; the program, version, date, time and
// user in the footer (the shared heading row of TDUMMY, pipeline "IDFCFG").
//
// One holder is made at start-up (relProducaoPropria); the window prints through a fresh one,
// which the report window frees with itself.
#include <QWidget>
#include <memory>

class TdmProducaoPropria;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloProducaoPropriaPadrao();

class TrelProducaoPropria : public QWidget {
    Q_OBJECT
public:
    explicit TrelProducaoPropria(TdmProducaoPropria* dm, QWidget* pai = nullptr);
    ~TrelProducaoPropria() override;
    TRBReport* rp_ProducaoPropria;
    TRBDesigner* ds_ProducaoPropria;

private:
    std::unique_ptr<TZQueryPipeline> pp_ImpProducao;
};

extern TrelProducaoPropria* relProducaoPropria;
// The start-up holder, made on first use when the start-up did not make it.
TrelProducaoPropria* CriaRelProducaoPropria();
