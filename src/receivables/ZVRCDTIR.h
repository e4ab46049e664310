#pragma once
// TfrmReportTituloAReceber ("Report Builder - Registro de Títulos a Receber"): the report
// holder of the free-title register. rpTituloAReceber prints one title: in the page header the
// free-title code, the series and the logo, the block "FATURA" with the issuer (the branch,
// qrFil), the recipient (the partner, qrCliente) and the issue date; then the instalments of
// PagVenda in three columns filled left to right ("Nº", "Vencimento", "Valor"). Templates also
// find the instalments one per row (plPagVenda), the title (plTitulo), the partner (plCliente),
// the branch (plFil) and the shared header (plIDFCFG). The built-in layout is
// ModeloTituloAReceber unless a template of the folder "\TITULOAVULSO\" is chosen;
// dsTituloAReceber is its designer.
#include <QString>
#include <QWidget>
#include <memory>

class TdmTituloAReceber;
class TRBDesigner;
class TRBReport;
class TRBMemPipeline;
class TZQueryPipeline;
struct TRBModelo;

// The templates' entry of the register's print menu (settings key "TITULOSAVULSOS").
QString EntradaModelosTituloAReceber();
TRBModelo ModeloTituloAReceber();

class TfrmReportTituloAReceber : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportTituloAReceber(TdmTituloAReceber* dm, QWidget* pai = nullptr);
    ~TfrmReportTituloAReceber() override;
    TRBReport* rpTituloAReceber;
    TRBDesigner* dsTituloAReceber;
    // The instalments three to a line, as printed (NUMPAR_1, DATVEN_1, VLRPAR_1 ... _3).
    TRBMemPipeline* Parcelas() const { return m_parcelas.get(); }

private:
    std::unique_ptr<TRBMemPipeline> m_parcelas;
    std::unique_ptr<TZQueryPipeline> m_titulo, m_pagVenda, m_cliente, m_filial;
};

// The report previewed modally with the template path of the chosen menu entry (built-in
// layout when empty), then freed.
void ImprimeTituloAReceber(QWidget* pai, TdmTituloAReceber* dm, const QString& caminhoEscolhido);
