#pragma once
// TfrmReportRenegocia: the report holder of the renegotiation term. rpRenegocia (A4
// landscape, margins 6.35 mm) prints in its header the company, the title "Renegociação",
// the branch, the page, the customer and the chosen plan's terms; in its detail four
// subreports one under the other: the marked sales (plRenegocia_Venda), the instalments being
// renegotiated (plRenegocia_Parcela), the items (plRenegocia_Itens) and the new instalments
// (plRenegocia_Apos); in its footer the version, the date and time and the user. Templates
// also find Geral (NOMEMP, CODFIL, VERSAO, APEUSU), plCliente and plRenegocia_Planos (the
// chosen plan). dsRenegocia is its designer; a template saved in the folder Renegocia of the
// report folder replaces the built-in layout when chosen.
#include <QString>
#include <QWidget>
#include <memory>

class Tdmrenegocia;
class TRBDesigner;
class TRBReport;
class TRBMemPipeline;
class TZQueryPipeline;
struct TRBModelo;

// The templates' folder entry of the popup ("MenuItemSalvaImprime=\Renegocia").
QString EntradaModelosRenegocia();
TRBModelo ModeloRenegocia();

class TfrmReportRenegocia : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportRenegocia(Tdmrenegocia* dm, QWidget* pai = nullptr);
    ~TfrmReportRenegocia() override;
    TRBReport* rpRenegocia;
    TRBDesigner* dsRenegocia;

private:
    std::unique_ptr<TRBMemPipeline> m_geral, m_plano;
    std::unique_ptr<TZQueryPipeline> m_cliente, m_vendas, m_parcelas, m_itens, m_apos;
};

// The term previewed modally with the chosen template (the built-in layout when empty).
void ImprimeRenegociacao(QWidget* pai, Tdmrenegocia* dm, const QString& caminhoEscolhido);
