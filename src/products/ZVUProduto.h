#pragma once
// Rules of the product register that need neither a window nor a database: the product
// code in stored form, the auxiliary product, the guards before a dependent row of a grade
// item, the supplier-discount checks, the substitution-margin captions, the texts of the
// base-reference check and the hint of the deactivation button.
//
//     CodigoProdutoArmazenado("12")            -> "   12"
//     GuardaItemGrade(false, 3, QVariant())   -> "Informe a sub-divisão do item de grade atual !"
#include <QString>
#include <QVariant>

// Product codes are 5 characters, digits right-aligned with blanks; the typed text is
// trimmed first. An empty text stays empty.
QString CodigoProdutoArmazenado(const QString& digitado);
constexpr int TamanhoCodigoProduto = 5;

// Classification sequence (ZV_CLA.SEQUEN) in stored form: trimmed, blanks on the left to 10.
QString SequenciaClassificacaoArmazenada(const QString& digitada);
// Producer code (partner code) in stored form: trimmed, blanks on the left to 6.
QString CodigoProdutorArmazenado(const QString& digitado);

// True when branch and code name the auxiliary product of the configuration (codes
// compared trimmed).
bool EhProdutoAuxiliar(const QString& filial, const QString& codigo, const QString& filialAux,
                       const QString& codigoAux);
// "O "Produto Auxiliar de uso interno" não pode ser alterado."
QString MensagemProdutoAuxiliar();
extern const QString MensagemCodigoInexistente;

// The three guards before a kit component, personalised grade row or sale reference, in
// order; empty when the row may be inserted.
QString GuardaItemGrade(bool gradeVazia, const QVariant& codcor, const QVariant& codtam);

// The supplier-discount checks: the lines, each followed by a carriage return; empty when
// both value and type are given.
QString ErrosDesconto(const QVariant& descon, const QVariant& tipdes);

// "Margem 05: 30%" for CODMAR 4 and MARGEM 30.
QString LegendaMargem(int codmar, const QVariant& margem);

// Hint of the deactivate / activate button: "Desativa o registro. Via teclado use F6".
QString DicaDesativacao(bool desativado);

// Messages of the base-reference check ("\n\r" is a line feed then a carriage return).
// `produto` is the "O Produto "DESC" [FIL - COD]" prefix of the product found.
QString PrefixoProdutoReferencia(const QString& descricao, const QString& filmat, const QString& codmat);
QString MensagemReferenciaGradeUsada(const QString& produto, const QString& refbas);
QString MensagemReferenciaBasicaUsada(const QString& produto, const QString& refbas);
QString MensagemReferenciaProdutoUsada(const QString& produto, const QString& refpro);
