#pragma once
// Edit masks of text fields (a storage location typed as "AB.12.345"). The configuration
// keeps a mask in the classic form of three fields "<mask>;<keep literals 0/1>;<blank>", e.g.
// "!LL.99.999;1;_":
//   0 digit (required)        9 digit (optional)      # digit or sign (optional)
//   L letter (required)       l letter (optional)
//   A letter or digit (req.)  a letter or digit (opt.)
//   C any character (req.)    c any character (opt.)
//   > upper case from here    < lower case from here  <> no case change
//   \ the next character as it is                    _ a blank
//   ! changes nothing here; any other character is a literal shown in place.
// A field given a mask is typed through it in every bound line edit (VinculaCampo) and grid
// cell (TZGrade): the literals are in place and only the positions can be typed. The value
// the field receives is the text as shown, literals included (RemoveMascara takes them away
// where a caller wants the bare text); a mask with nothing typed gives an empty value.
//
// The mask is carried by the field's dataset (a property per field name), so it survives
// a Close and Open of the dataset like the field's other properties.
class QLineEdit;
class QString;
class TZField;

// The input mask of a line edit for a configured mask; empty when the mask is not valid
// (empty, ends in a lone "\", or has no position to type).
QString MascaraEntrada(const QString& mascara);

// A stored text shown through a configured mask (a printed column, a label): the literals in
// place whether or not the text carries them, the case switches applied. The mask is followed
// as far as the text goes, what the text has beyond the mask follows as it is, and the result
// is trimmed. A mask that is not valid (or empty) leaves the text as it is.
QString FormataComMascara(const QString& texto, const QString& mascara);

// Gives the field a configured mask; an empty text removes it. A mask that is not valid, or
// that has more positions than the field's Size (when it has one), leaves the field without
// a mask: false.
bool DefineMascaraEdicao(TZField& campo, const QString& mascara);

// The input mask the field is edited with, empty when it has none.
QString MascaraEdicao(const TZField& campo);

// Puts the field's mask on a line edit that edits it (or takes an older one away).
void AplicaMascaraEdicao(QLineEdit& editor, const TZField& campo);

// The value a line edit gives its field: its text, or an empty text when only the mask's
// literals are left in a masked one.
QString TextoDigitado(const QLineEdit& editor);
