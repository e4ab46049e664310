#pragma once
// The checks of a freight bill before it is saved (the freight register's O&K), as plain
// values in and messages out: errors forbid the save, incoherences may be accepted by the
// user. Every entry of a list is preceded by the separator LF CR (line feed, then carriage
// return), as the register has always joined them.
#include "ZVUCurrency.h"

#include <QString>
#include <QStringList>
#include <QDate>
#include <QVector>

// Separator of the register's message lists: line feed, then carriage return.
extern const QString SeparadorFrete;

struct TCentroFrete {
    QString codigo;
    Currency valor;
};

struct TCompraFrete {
    QString filfor, codfor, codser, subser, numnot, identificacao, temPeso;
};

// What the window shows, as the checks read it: texts as typed (an empty field is an empty
// text after trimming), "has an item" flags of the combos, values as exact amounts.
struct TDadosVerificacaoFrete {
    bool temMoeda = false;
    QString datope, vlrtot, basfre, perfre, icmfre, iseicm, outicm, vlrliq;
    Currency valorLiquido, baseCalculo, aliquota, valorIcms, isento, outros;
    QString contaCentroCusto, setor, correcao, tipoJuros, tipoMulta;
    QString filcta, seqcta, tipcta;
    QString uf, cfop, tipoFrete, cst, sitpis, sitcof, natureza;
    // "Conhecimento Fatura".
    bool fatura = false;
    bool temMoedaJuros = false, temCorrecao = false, temTipoJuros = false, temTipoMulta = false;
    bool natbccGravavel = false;
    QString natbcc;
    int parcelas = 0;
    bool vencimentosEmOrdem = true;
    bool cancelado = false;
    bool novo = false;
    Currency totalParcelas;
    QVector<TCentroFrete> centros, unidades;
    QVector<TCompraFrete> compras;
    bool rateioPorPeso = false;
};

struct TVerificacaoFrete {
    QStringList erros, incoerencias;
    // Purchases whose products lack weights (only when the method is by weight).
    QStringList semPeso;
    // The apportionment goes by weight only when the method says so and every purchase has weights.
    bool pesoPermitido = true;
};

TVerificacaoFrete VerificaFrete(const TDadosVerificacaoFrete& d);

// The list joined, each entry preceded by the separator.
QString JuntaFrete(const QStringList& entradas);
// The warning of refused save (errors, then the incoherences after "Também verifique: ").
QString TextoErrosFrete(const TVerificacaoFrete& v);
// The question of a save with incoherences only.
QString TextoIncoerenciasFrete(const TVerificacaoFrete& v);
// The warning about purchases without weights.
QString TextoSemPesoFrete(const QStringList& identificacoes);
// A value as the general number-to-text conversion writes it (decimal comma, no grouping).
QString TextoGeralFrete(Currency valor);
// Rounded to a whole number, a half to the even neighbour.
Currency InteiroParFrete(Currency valor);

// ---- values kept in step while a bill is typed

// The instalment number of the n-th row (from 1): right-aligned to 2 with blanks (" 1",
// "10"), three characters from 100 on.
QString NumeroParcelaFrete(int n);
// The stored instalment number holds two characters: a bill takes at most 99 instalments.
constexpr int MaximoParcelasFrete = 99;
QString TextoMaximoParcelasFrete();
// Due dates never decrease from one row to the next (equal dates are in order; no rows
// are in order).
bool VencimentosEmOrdemFrete(const QVector<QDate>& vencimentos);

// The net value of a bill from freight, insurance and discount (negative) or increase:
// a discount larger than freight plus insurance is dropped (set to 0); the sum is rounded
// to cents.
struct TLiquidoFrete {
    Currency desconto;
    Currency liquido;
    bool descontoZerado = false;
};
TLiquidoFrete LiquidoFrete(Currency frete, Currency seguro, Currency desconto, Currency servico = Currency());

// A cost centre's (business unit's) share of the base in percent, rounded to cents, a half
// to the even cent (333.33 of 1,000.00 is 33.33); 0 when the base is 0.
Currency PercentualCentroFrete(Currency valor, Currency base);
// The value of a percentage of the base, not rounded to cents (it keeps four decimals).
Currency ValorCentroFrete(Currency percentual, Currency base);

// The freight's ICMS: rate / 100 x base, rounded to cents as ArredondaValor does.
Currency IcmsFrete(Currency base, Currency aliquota);

// The PIS/COFINS credit base may be typed: an entry CFOP (first digit 1 to 3) that
// generates credit ("GeraCredito" not 'F') and a writable PIS or COFINS situation whose
// first two digits lie in 50..56 or 60..66. Otherwise the base is cleared.
bool CreditoPisCofinsFrete(const QString& cfop, const QString& geraCredito, const QString& sitpis, bool sitpisGravavel,
                           const QString& sitcof, bool sitcofGravavel);

// A money field's text as it is typed over: its thousands points dropped ("1.234,56" gives
// "1234,56").
QString SemMilharesFrete(const QString& texto);
