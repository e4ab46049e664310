#pragma once
// The freight calculator: the total freight a policy charges a document and each item's
// share of it, with minimum freight, discount, subsidies and the settling of rounding
// remainders. No database and no window: the caller fills a policy and a data object,
// hands them over (the calculator owns them from then on), sets ValorFreteRegiao for a
// per-region policy and calls CalculeFrete once:
//
//     TCalculadorFrete calc(politica.release(), dados.release());
//     if (!calc.CalculeFrete(false)) { QString t; calc.Mensagens.MontaTexto(10, true, t); show t; }
//     else { total = calc.Dados->ValorTotalFrete; each item: calc.Dados->ObtemFreteItem(key); }
//
// On False the validation messages say why; nothing is raised for bad input. With the
// trace switch on, every step is appended to <temporary folder>Log/dd_mm_yy_Order.txt,
// one line per call ("<date> <time> - <step> <text>").
#include "ZVUMensagemValidacao.h"

#include <QDateTime>
#include <functional>
#include <memory>

class TPoliticaFrete;
class TDadosFrete;
class TItemFrete;

class TCalculadorFrete {
public:
    TCalculadorFrete();
    // Takes both objects.
    TCalculadorFrete(TPoliticaFrete* politica, TDadosFrete* dados);
    ~TCalculadorFrete();
    TCalculadorFrete(const TCalculadorFrete&) = delete;
    TCalculadorFrete& operator=(const TCalculadorFrete&) = delete;

    std::unique_ptr<TPoliticaFrete> Politica;
    std::unique_ptr<TDadosFrete> Dados;
    TMensagemValidacaoList Mensagens;
    double ValorFreteRegiao = 0; // freight of the region and weight band (per-region policy)
    bool GravaLog = false;

    // The clock of the trace lines and of the trace file's name.
    std::function<QDateTime()> Relogio = [] { return QDateTime::currentDateTime(); };

    // True when the calculation ran to the end; False at the first failed validation, with
    // the reasons in Mensagens. A key that is not an integer raises EConvertError when a
    // rounding remainder has to be settled; trace-file errors raise EInOutError.
    bool CalculeFrete(bool gravaLog);

private:
    bool ValidaPoliticaFrete();
    bool ValidaDadosFrete();
    bool ValidaItensFrete();
    void CalculaPesoTotal();
    void CalculaCapacidadeVeiculo();
    void CalculaValorTotalFrete();
    void CalculaFreteMinimo();
    void CalculaDescontoMinimo();
    void CalculaValorTotalItens();
    void CalculaRateioItensFrete();
    // Shares rateado, with the item's increase, as weight and delivery do.
    void RateiaComAcrescimo(TItemFrete& item, double rateado);
    void CalculaSubsidioCustoELiquido(TItemFrete& item);
    void ExecutaPasso(const QString& passo, void (TCalculadorFrete::*metodo)());
    void Log(const QString& nome, const QString& texto);
};
