#pragma once
// A small reading interface over Qt's XML document model, for documents read element by
// element (NF-e files and the like):
//
//     TXMLDocumento doc;
//     doc.CarregaArquivo(caminho);          // EXMLError when the text is not XML
//     TXMLNo raiz = doc.Raiz();             // null when the document has no element
//     TXMLNo ide = raiz.Filho("ide");      // first child element of that name, or null
//     QString n = ide.Texto("nNF");         // text of the first such child; "" when absent
//     for (TXMLNo det = inf.Filho("det"); !det.Nulo(); det = det.Proximo()) ...
//
// Names are compared with the local name of each element (the part after a prefix), and
// namespaces are processed, so NamespaceURI gives the namespace an element is in. A null
// node answers every question with "nothing": no children, no text, no attributes.
#include "ZVUZelvarException.h"

#include <QDomElement>
#include <QString>
#include <memory>

class QDomDocument;

// Failures of reading an XML document and of the checks of its content.
class EXMLError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EXMLError"); }
};

class TXMLNo {
public:
    TXMLNo() = default;
    explicit TXMLNo(const QDomElement& elemento) : m_e(elemento) {}

    bool Nulo() const;
    QString Nome() const; // local name
    QString NamespaceURI() const;
    // The element's own text (the text of its descendants, joined).
    QString Texto() const;

    TXMLNo Filho(const QString& nome) const;
    TXMLNo PrimeiroFilho() const;
    TXMLNo Proximo() const;
    bool TemFilho(const QString& nome) const { return !Filho(nome).Nulo(); }
    // Text of the first child of that name; an absent child and an empty one read alike.
    QString Texto(const QString& nome) const { return Filho(nome).Texto(); }
    // The child exists and its text is not empty.
    bool Presente(const QString& nome) const { return !Texto(nome).isEmpty(); }

    bool TemAtributo(const QString& nome) const;
    QString Atributo(const QString& nome) const;

private:
    QDomElement m_e; // a handle: copies share the element
};

class TXMLDocumento {
public:
    TXMLDocumento();
    ~TXMLDocumento();
    TXMLDocumento(const TXMLDocumento&) = delete;
    TXMLDocumento& operator=(const TXMLDocumento&) = delete;

    // Parses the bytes; a text that is not well-formed XML raises EXMLError with the
    // parser's reason, line and column.
    void Carrega(const QByteArray& conteudo);
    // Reads the file and parses it; a file that cannot be read raises EInOutError.
    void CarregaArquivo(const QString& caminho);
    TXMLNo Raiz() const;

private:
    std::unique_ptr<QDomDocument> m_doc;
};
