#pragma once
// The rules of the kit, the sale suggestions and the production inputs of a grade item,
// as plain functions the product window (TfrmProduto) calls with the values it holds.
//
//     const QString erros = ErrosItemKit(contrato, produtoContrato, tipo, repetido);
//     if (!erros.isEmpty()) ...                       // shown, the row removed or restored
//     const TProblemasIndices p = ProblemasIndicesProducao(linhas);
//     p.texto                                         // the blocks for the save's checks
#include <QList>
#include <QString>
#include <QVariant>

// The lines of the checks of a component chosen for a kit, each preceded by LF CR, empty
// when it is accepted: a contract product as component; a material (product type '0')
// in the kit of a contract product; the same reference already in this item's kit.
QString ErrosItemKit(bool componenteContrato, bool produtoContrato, const QString& tipoComponente, bool repetido);

// A kit quantity typed with a decimal comma ("2,5", "2,0") for a component whose product
// takes none is cut to its integer part while the product is new: true when the quantity
// typed as `texto` must be cut (and the user told).
bool CortaQuantidadeKit(const QString& texto, bool aceitaDecimais, bool produtoNovo);

// Which groups of the suggestion panel may be edited for a kind ("0" rules, "1" a
// product, "2" a grade item; empty: no kind yet): all closed without rows, without a kind
// or when the product may not change.
struct THabilitacaoSugestao {
    bool regras = false;
    bool produto = false;
    bool item = false;
};
THabilitacaoSugestao HabilitacaoSugestao(bool temLinhas, const QString& tipo, bool podeAlterar);

// One production input as the save's check reads it: the own-production item (product
// branch and code, division and subdivision items), the input item, their references and
// the quantity.
struct TIndiceProducao {
    QString filmat, codmat, codcor, codtam;
    QString filins, codins, corins, tamins;
    QString refProprio, refInsumo;
    QVariant qtdins;
};

// The problems of all the inputs of a product: blocks, each beginning with a line break
// ("\r\n") and its lines separated by line breaks, in row order and, within a row, in the
// order repeated input, missing reference, missing quantity, the item as its own input.
// `ultimaLinha` is the row of the last problem (-1 when there is none).
struct TProblemasIndices {
    QString texto;
    int ultimaLinha = -1;
};
TProblemasIndices ProblemasIndicesProducao(const QList<TIndiceProducao>& linhas);
