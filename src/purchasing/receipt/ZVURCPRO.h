#pragma once
// Rules of the goods receipt (TfrmRecProduto), as plain functions over values: the note's
// key fields as they are stored, the checks of a save and of a block with their messages,
// the new references of the items (the repeated-reference refusal and which item keeps an
// old reference as an extra bar code) and the product text of the reference check.
#include <QString>
#include <QStringList>
#include <QVector>

// Series trimmed and in upper case; subseries right-aligned to 3 (blank stays empty); note
// number right-aligned to 9; supplier code right-aligned to 6; order key "CODFIL" + NUMPED
// right-aligned to 8.
QString NormalizaSerieRecepcao(const QString& serie);
QString NormalizaSubserieRecepcao(const QString& subserie);
QString NormalizaNumeroNotaRecepcao(const QString& numero);
QString NormalizaCodigoFornecedorRecepcao(const QString& codigo);
QString ChavePedidoRecepcao(const QString& codfil, const QString& numped);

// One item row of a receipt as the rules read it.
struct TItemRecepcao {
    int numite = 0;
    QString codbus;
    bool aceitaDecimais = true;
    double quantidade = 0;
    bool produtoEncontrado = true; // DESMAT not null
    QString novaReferencia;        // NOVAREF
    QString referencia;            // REFPRO
};

// The save's checks, in order; empty when the receipt may be written.
QStringList VerificaGravacaoRecepcao(const QVector<TItemRecepcao>& itens);
// The lines of a block (or a blocked receipt's OK) for items without quantity, each preceded
// by a line break; empty when every item has one.
QString FaltaQuantidadeRecepcao(const QVector<TItemRecepcao>& itens);
// A new reference given to different grade items (same new reference, different old ones),
// or different new references given to one grade item: the refusal's text; empty when none.
QString ReferenciaRepetidaRecepcao(const QVector<TItemRecepcao>& itens);
// For each item: whether its old reference goes to ZV_EAN by the save. Only items whose new
// reference is not blank and differs from the current one; the first item carrying an old
// reference stores it, later items with the same old reference do not (ZV_EAN's key).
QVector<bool> GuardaReferenciaAntigaRecepcao(const QVector<TItemRecepcao>& itens);

// The product of a grade item as the reference check names it:
//   "DESMAT - ESPMAT - ITEDIV - ITESUB", Código: FILMAT-CODMAT
// (ESPMAT only when not null, ITEDIV only for CODCOR other than 0, ITESUB only for CODTAM
// other than 0; trailing blanks cut, the code's leading blanks cut).
QString TextoProdutoReferencia(const QString& desmat, bool espmatNulo, const QString& espmat, int codcor,
                               const QString& itediv, int codtam, const QString& itesub, const QString& filmat,
                               const QString& codmat);
