#pragma once
// The checks of a freight bill before it is saved (the freight register's O&K), as plain
// values in and messages out: errors forbid the save, incoherences may be accepted by the
// user. Every entry of a list is preceded by the separator LF CR (line feed, then carriage
// return), as the register has always joined them.
#include "ZVUCurrency.h"

#include <QString>
#include <QStringList>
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
struct TDadosFrete {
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

TVerificacaoFrete VerificaFrete(const TDadosFrete& d);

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
