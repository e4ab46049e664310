#pragma once
// The rules that turn a supplier's NF-e into a new purchase of the register, as plain
// functions of values (the window applies them, tests call them directly):
//
//   ConverteCSTImportacao   the item's ICMS situation (origin + CST or CSOSN) into the code
//                           the logged branch books: a Simples branch turns normal CSTs into
//                           CSOSNs (with or without the credit), a normal-regime branch turns
//                           a Simples supplier's CSOSNs into CSTs; anything else is kept;
//   TipoFreteImportacao,    the document's freight and purpose enumerations into TIPFRE and
//   FinalidadeImportacao    FINNFE;
//   SeparaSerieNFe          serie into series (2 characters) and subseries (the third);
//   ValidaNumeroNFe         the note number as read ("" when it is accepted);
//   ToleranciaCustoReposicao and the two notes written into an item's INCONSISTENCIA_ITEM.
#include "ZVUCurrency.h"

#include <QString>
#include <QStringList>

namespace ImportacaoNFeCompra {

// X: the CST or CSOSN of a situation code (origin digit followed by the code), at most 3
// characters from the second.
QString CSTSemOrigem(const QString& situacao);
// C: the code written for the item; empty when the item carries no situation code.
QString ConverteCSTImportacao(const QString& situacao, const QString& regimeFilial, bool creditoSimples,
                              bool fornecedorSimples);
// Groups of the converted code.
bool CSTIsento(const QString& c);         // 30, 40, 41, 50, 103, 203, 300, 400
bool CSTZeraOutras(const QString& c);     // 00, 10, 20, 51, 70
bool CSTComBaseST(const QString& c);      // 10, 70, 90

// The document's freight enumeration (1 for modFrete 0, 2 for 1, 0 for 2, 3 for 9) into
// TIPFRE: 0 '0', 1 '1', 2 '2', 3 '9', anything else '9'.
QString TipoFreteImportacao(int modalidade);
// The purpose enumeration (0..3 for finNFe 1..4) into FINNFE '1'..'4'; empty otherwise.
QString FinalidadeImportacao(int finalidade);
void SeparaSerieNFe(const QString& serie, QString& codser, QString& subser);
// Empty when the number is accepted, else the message that refuses it.
QString ValidaNumeroNFe(const QString& numero);
// The document's lines (as the frame split them) joined back with CRLF, so a line break that
// was the only space between two tokens is kept: the text stays well-formed XML.
QString TextoDocumentoXML(const QStringList& linhas);

// The regime check of the issuer against the registered supplier: empty when it passes,
// else the message. crt: emit/CRT (1, 2 Simples; 3 normal; 0 absent); simple: ZV_CLI.SIMPLE.
QString ConfereRegimeFornecedor(int crt, const QString& simple);

// Replacement-cost tolerance: a value tolerance above 0 rules; else no percentage
// tolerance means inside; else the percentage rules. Limits are inside.
bool ToleranciaCustoReposicao(Currency toleranciaValor, Currency toleranciaPercentual, Currency diferencaValor,
                              Currency diferencaPercentual);
// A number in the general format (up to 15 significant digits, the decimal comma).
QString NumeroGeral(double valor);
// The notes of an item (each ends with CRLF).
QString NotaMVA(double registrado, double enviado, const QString& referencia);
QString NotaCustoReposicao(Currency toleranciaValor, Currency toleranciaPercentual, Currency diferencaValor,
                           Currency diferencaPercentual, const QString& referencia);

} // namespace ImportacaoNFeCompra
