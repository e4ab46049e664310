#pragma once
// A small reader of XML texts by plain text search, without building a tree: an element's
// text is extracted by its tag level by level (ExtraiGrupo), then fields are read in the
// element extracted last (LeCampo).
//
// Elements are found by their exact tag (case included) and open as "<tag>", "<tag " (with
// attributes) or "<tag:"; fields are found ignoring case. A missing element or field gives
// an empty result.
#include <QString>
#include <QStringList>
#include <QVariant>

// The kind of a field read.
enum class TTipoCampoLeitor { tcStr = 0, tcDatHor = 3 };

class TLeitor {
public:
    TLeitor();

    QString Arquivo; // the whole XML text
    QString Grupo;   // the element extracted last, where fields are read
    // The element extracted at each level 1 to 9; entry 0 is the whole text.
    QStringList Nivel;

    bool CarregaTexto(const QString& texto);
    // The element text (also kept as Grupo and as the level's entry), empty when not found.
    // Occurrence 1 is the first; a blank end tag is the tag itself.
    QString ExtraiGrupo(int nivel, const QString& tag, QString& texto, int ocorrencia = 1,
                        const QString& tagFim = QString());
    // tcStr: the text with the XML entities decoded; tcDatHor: the date-time written as
    // YYYY-MM-DDTHH:NN:SS (what follows, such as a zone offset, is ignored), a null
    // date-time when empty; characters that are no digits there raise EConvertError. With
    // a stop tag that comes before the field, the field is not read.
    QVariant LeCampo(TTipoCampoLeitor tipo, const QString& tag, QVariant& valor, const QString& tagParada = QString());
};
