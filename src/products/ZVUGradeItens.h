#pragma once
// Rules of the grade items page that need neither a window nor a database: the refusals of
// an item's removal in their order, the loss question, the reference kinds, the volume, the
// flag commands and the texts of the page.
//
//     RecusaExclusaoItem({.referenciasCompra = 2})
//       -> "Há 2 itens de referências de compra.\n\rNão é possível excluir item de grade ..."
//     VolumeMetrosCubicos(10, 20, 30)   -> 0.006
#include <QString>
#include <QVariant>

// What an item of the window still holds when it is to be removed.
struct TUsoItemGrade {
    int referenciasCompra = 0;
    int referenciasVenda = 0;
    int precos = 0;
    int estoques = 0;
    int nutricionais = 0;
    int indicesProducao = 0;
    int similares = 0;
    int sugestoes = 0;
};

// The refusal of the first tie that is not zero (purchase references, sale references,
// prices, stock, nutrition data, production indices); empty when none.
QString RecusaExclusaoItem(const TUsoItemGrade& uso);
// The text of what is lost (similar products, suggestions); empty when nothing; the
// question is this text followed by " Você deseja excluir mesmo assim?".
QString PerdaExclusaoItem(const TUsoItemGrade& uso);

// The refusals of the database checks, in their order.
extern const QString MensagemItemInventario;
extern const QString MensagemItemVenda;
extern const QString MensagemItemReferenciaVenda;

// The reference kind of the configuration (ZV_CFG.PATIPOREF): 1 numbers only, 3 numbers or a
// valid EAN, any other value free. The refusal, empty when the reference fits.
QString RecusaTipoReferencia(const QString& referencia, int tipoReferencia, bool eanValido);
// Letters A to Z of the upper-cased text.
bool TemLetras(const QString& texto);

// Centimetres to cubic metres; 0 unless the three are above 0.
double VolumeMetrosCubicos(double altura, double largura, double profundidade);

// The flag commands: 'T' marks, 'F' clears, anything else inverts ('T' for any value other
// than 'T', 'F' for 'T').
QString ValorMarcaColuna(const QVariant& atual, QChar modo);

// The item's key as the copy to other products lists it: "FILMAT;CODMAT;CODCOR;CODTAM;".
QString ChaveCopiaGrade(const QString& filmat, const QString& codmat, const QVariant& codcor, const QVariant& codtam);

// The messages of the page.
extern const QString MensagemTrocaGrade;
extern const QString MensagemGradeInformada;
extern const QString MensagemDesativarTodos;
extern const QString MensagemMarkup;
extern const QString MensagemDivisaoFixa;
