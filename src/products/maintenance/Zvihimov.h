#pragma once
// TrelHisMov ("Impressão Histórico de Movimentação de Produtos"): the report holder of the
// movement history's printout. Its report QuickRep1 prints the rows of
// TDmHisMov::qrDin_Estoque with the balances the window gave them (A4 portrait, 10 mm
// margins): in the page header the period, the company, the branch and the grade item of
// LocalizaGrade; one line per movement (date, document, nature, quantity, balance before and
// after, value); the page number and the database version in the page footer. The window
// previews it through the report window, which frees this holder with itself.
#include <QWidget>
#include <memory>

class TDmHisMov;
class TRBMemPipeline;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

// The page header's one row (pipeline "CAB"): DATINI, DATFIM (the texts of the window's date
// fields), EMPRESA, FILIAL, REFPRO, DESMAT, ESPMAT, NOMDIV, ITEDIV, NOMSUB, ITESUB, UNIMED.
TRBModelo ModeloHisMov();

class TrelHisMov : public QWidget {
    Q_OBJECT
public:
    TrelHisMov(TDmHisMov* dm, const QString& dataInicial, const QString& dataFinal, const QString& filial,
               QWidget* pai = nullptr);
    ~TrelHisMov() override;
    TRBReport* QuickRep1;

private:
    std::unique_ptr<TZQueryPipeline> m_movimentos;
    std::unique_ptr<TRBMemPipeline> m_cabecalho;
};
