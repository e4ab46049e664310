#pragma once
// The printouts of the partner history and its monthly chart.
//
// TfrmReportBuilderShared is the report holder the history (and the partner register, for
// "rpHisParCadastros") hands to the report window: seven reports with their designers, each
// with a built-in layout of our report format, fed by the datasets of TdmHistParc:
//   rpHisParVenda       sales and their instalments (DimHistorico, type 1)
//   rpHisParCompra      purchases and their payables (DimHistorico, type 0)
//   rpHisParCadastros   the register card (DimHistorico, type 2) with the contacts
//   rpHisParVendaItens  the sales with the items of each (DimHistoricoItem)
//   rpHistParEventos    the events of the search (DimEventos) under the partner's card
//   rpResumoFinanceiro  the financial summary (RFP) under the partner's sales
//   rpDivida            the debts (qr_Divida) under the partner's card
// A template file chosen in the print menu replaces the built-in layout.
//
// TfrmGraficoHiparFin "Movimento Financeiro" prints the chart: the partner's name, address,
// document, phone and company above the chart of DimGrafico (report "QuickcharBar").
#include <QList>
#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;
class TdmHistParc;
class TRBDesigner;
class TRBReport;
class TRBMemPipeline;
class TZQuery;
class TZQueryPipeline;

// The chart of the "Gráfico Financeiro" tab: "Evolução de Movimento Financeiro", one bar per
// row of the chart query (label MESANO, value VALOR), each bar its own colour.
QWidget* CriaGraficoHistorico(QWidget* pai);
// Fills the chart from the query (null empties it).
void AtualizaGraficoHistorico(QWidget* grafico, TZQuery* dados);
// The bar labels of the chart, in order, and their values.
QStringList RotulosGraficoHistorico(const QWidget* grafico);
QList<double> ValoresGraficoHistorico(const QWidget* grafico);

class TfrmReportBuilderShared : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportBuilderShared(TdmHistParc* dm, QWidget* pai = nullptr);
    ~TfrmReportBuilderShared() override;
    TRBReport *rpHisParVenda, *rpHisParCompra, *rpHisParCadastros, *rpHisParVendaItens, *rpHistParEventos,
        *rpResumoFinanceiro, *rpDivida;
    TRBDesigner *dsHisParVenda, *dsHisParCompra, *dsHisParCadastros, *dsHisParVendaItens, *dsHistParEventos,
        *dsResumoFinanceiro, *dsDivida;

private:
    std::unique_ptr<TZQueryPipeline> m_historico, m_itens, m_contatos, m_eventos, m_resumo, m_divida;
};

class TfrmGraficoHiparFin : public QWidget {
    Q_OBJECT
public:
    explicit TfrmGraficoHiparFin(TZQuery* grafico, QWidget* pai = nullptr);
    ~TfrmGraficoHiparFin() override;
    QLabel *lbCliente, *lbEndereco, *lbCPF, *lbTelefone, *lbEmpresa, *Qrversao;
    QWidget* QRChart1;
    TRBReport* QuickcharBar;
    // Puts the labels and the chart picture into the report (before the preview).
    void PreparaRelatorio();

private:
    std::unique_ptr<TRBMemPipeline> m_cabecalho;
    QString m_imagem;
};
