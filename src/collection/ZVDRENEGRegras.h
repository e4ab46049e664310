#pragma once
// The rules of the renegotiation window (TfrmRenegocia), free of widgets and of the
// database: the terms of a plan (entry, installments, discount or surcharge), the limits
// of its edits and the due-date arithmetic.
//
// Amounts are exact (Currency). Each formula is computed as an exact fraction and rounded
// once, where the rule rounds: 4 decimals for the default terms of a plan, 2 for the
// values an edit recomputes. A half rounds up, as ArredondaValor does.
//
// The edit functions take the plan with the typed value already in its working column and
// a TDialogoRenegocia that answers the questions; they leave the row accepted (OLD_ twins
// updated) or restored from the OLD_ twins, and tell the window what happened.
#include "ZVUCurrency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A renegotiation plan (ZV_PLA) with its working columns.
struct TPlanoRenegocia {
    QString FILPGT, CODPGT, APEPGT, DESPGT;
    QString RENSOB;        // 'O' over the original values, anything else over the updated ones
    Currency DESJUR, JURREN;
    Currency PRIIDE, PRIMIN, PRIMAX;
    bool ENTVLR = false;   // entry values are amounts (else percentages of the total)
    int PARIDE = 0, PARMIN = 0, PARMAX = 0;
    int PRAIDE = 0, PRAMIN = 0, PRAMAX = 0;
    Currency DE1IDE, DE1MIN, DE1MAX;
    bool JURTOT = false;   // the discount or surcharge applies to the whole value
    int PERIOD = 0;        // days from the first to the second due date; 0: one month
    std::optional<qint64> CODCOB; // bearer of the new instalments; none leaves PORTAD null

    // working columns
    int QTDPAR = 0;
    Currency VLRPAR, VLRENT, VLRDES, TAXDES, VLRBASE;
    QDate DATPRI, DATSEG;
    int OLD_QTDPAR = 0;
    Currency OLD_VLRPAR, OLD_VLRENT, OLD_VLRDES;

    bool SobreOriginal() const { return RENSOB == QLatin1String("O"); }
    // QTDPAR × VLRPAR + VLRENT.
    Currency Total() const;
    // The last accepted values into the OLD_ twins.
    void GuardaAntigos();
};

// An exact rate or amount that is not rounded yet (numerator / denominator in units).
struct TFracaoRenegocia {
    __int128 num = 0;
    __int128 den = 1;
    static TFracaoRenegocia De(Currency c);
    static TFracaoRenegocia Inteiro(qint64 n);
    Currency Arredonda(int decimais) const;
    bool Negativo() const { return num < 0; }
    bool Zero() const { return num == 0; }
};
TFracaoRenegocia operator+(TFracaoRenegocia a, TFracaoRenegocia b);
TFracaoRenegocia operator-(TFracaoRenegocia a, TFracaoRenegocia b);
TFracaoRenegocia operator*(TFracaoRenegocia a, TFracaoRenegocia b);
// Divisor 0 raises EConvertError.
TFracaoRenegocia operator/(TFracaoRenegocia a, TFracaoRenegocia b);
int Compara(TFracaoRenegocia a, TFracaoRenegocia b);

// The base value V of a plan: over the original sum plus JURREN %; otherwise the updated sum
// less DESJUR % of its interest, plus JURREN %. Rounded to 4 decimals.
Currency ValorBasePlano(const TPlanoRenegocia& p, Currency somaOriginal, Currency somaAtualizada);

// The terms of a plan for base V. Default mode takes n from PARIDE and the rate DE1IDE and
// dates the first installment today + PRAIDE days; recompute mode keeps QTDPAR and DATPRI
// and takes the rate given. False (row unchanged) when the installment would be negative.
bool CalculaCondicoesPlano(TPlanoRenegocia& p, Currency v, bool modoPadrao, const TFracaoRenegocia& taxa,
                           const QDate& hoje);
bool CalculaCondicoesPlano(TPlanoRenegocia& p, Currency v, bool modoPadrao, const QDate& hoje);

// ---- dates
// Adds months to month and year, keeping the day (CodificaDataValida brings it into the month).
QDate SomaMeses(int meses, const QDate& data);
// The date, the day lowered one at a time until it exists (31/02 gives 28 or 29/02).
QDate CodificaDataValida(int ano, int mes, int dia);
// First date + PERIOD days, or + 1 month when PERIOD is 0.
QDate CalculaSegundoVencimento(const TPlanoRenegocia& p, const QDate& primeira);
// The second due date as the first date's change leaves it: cleared without installments,
// recomputed when empty or when forced.
void AjustaSegundoVencimento(TPlanoRenegocia& p, bool forca, const QDate& primeira);
// Due date of preview row i (0 the entry): DATPRI; DATSEG + (i − 1) months; without DATSEG
// the server's date + i months.
QDate VencimentoParcelaApos(const TPlanoRenegocia& p, int i, const QDate& hojeServidor);
// A row of the preview: i is 0 for the entry, 1..QTDPAR for the installments (it dates the
// row); the amount as it will be stored (two places).
struct TLinhaAposRenegocia {
    int i = 0;
    Currency valor;
};
// The rows of the preview: the entry first when VLRENT > 0, then QTDPAR installments of
// VLRPAR. The cents that rounding leaves go to the entry (or, without one, to the last
// installment), so the rows add up to the plan's total; a row whose stored amount would be
// 0,00 is not built (OK would refuse it).
QList<TLinhaAposRenegocia> LinhasParcelasApos(const TPlanoRenegocia& p);
// The amounts of those rows.
QList<Currency> ValoresParcelasApos(const TPlanoRenegocia& p);
// " 1", " 2", ..., "10".
QString NumeroParcelaApos(int contagem);

// ---- limits
bool EntradaNosLimites(const TPlanoRenegocia& p, Currency total, Currency x);
bool TaxaNosLimites(const TPlanoRenegocia& p, const TFracaoRenegocia& taxa);
bool TaxaNosLimites(const TPlanoRenegocia& p, Currency taxa);
// "Usuário sem permissão "213 - Aceitar venda fora do plano"".
QString MensagemSemPermissaoForaDoPlano();

// ---- editing
struct TDialogoRenegocia {
    // A Yes/No question titled "Confirmação"; true only on Yes with permission 213.
    std::function<bool(const QString&)> ConfirmaForaDoPlano;
    // A warning of the given title (the answer is not used).
    std::function<void(const QString& texto, const QString& titulo)> Avisa;
};

// AntesDeHoje: a first due date before today (the focus goes back, nothing else happens).
enum class TEdicaoRenegocia { Aceita, Recusada, SemAlteracao, Erro, AntesDeHoje };

TEdicaoRenegocia EditaEntrada(TPlanoRenegocia& p, Currency total, const TDialogoRenegocia& d);
TEdicaoRenegocia EditaQuantidadeParcelas(TPlanoRenegocia& p, Currency total, const TDialogoRenegocia& d);
TEdicaoRenegocia EditaValorParcela(TPlanoRenegocia& p, Currency total, const TDialogoRenegocia& d);
// Base B = the plan's base value. Erro: `erro` receives the text; the preview is not rebuilt.
TEdicaoRenegocia EditaValorDesconto(TPlanoRenegocia& p, Currency base, const TDialogoRenegocia& d, QString& erro);
TEdicaoRenegocia EditaTaxaDesconto(TPlanoRenegocia& p, Currency base, const TDialogoRenegocia& d, QString& erro);
// The first due date left: Recusada when before today (focus back, nothing else) or outside
// PRAMIN..PRAMAX days (the caller cancels the row's unposted changes).
TEdicaoRenegocia EditaPrimeiroVencimento(const TPlanoRenegocia& p, const QDate& hoje, const TDialogoRenegocia& d);

// ---- checks of OK
struct TParcelaAposRenegocia {
    QString NUMPAR;
    QDate DATVEN;
    bool temValor = true;
    Currency VLRPAR;
};
// The collected messages, each preceded by LF CR; empty when the save may go on.
QString ChecaRenegociacao(const QString& serie, const QString& unidade, const TPlanoRenegocia& p,
                          const QList<TParcelaAposRenegocia>& parcelas);
// CODAVU of the new sale: series padded with "0" to 2, number padded with "0" to 6.
QString CodigoAvulsoRenegocia(const QString& serie, const QString& numnot);
