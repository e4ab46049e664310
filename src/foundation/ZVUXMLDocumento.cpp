#include "ZVUXMLDocumento.h"

#include "ZVUArquivoInteiro.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>

bool TXMLNo::Nulo() const { return m_e.isNull(); }

QString TXMLNo::Nome() const
{
    if (m_e.isNull())
        return QString();
    const QString local = m_e.localName();
    return local.isEmpty() ? m_e.tagName() : local;
}

QString TXMLNo::NamespaceURI() const { return m_e.isNull() ? QString() : m_e.namespaceURI(); }

QString TXMLNo::Texto() const { return m_e.isNull() ? QString() : m_e.text(); }

TXMLNo TXMLNo::Filho(const QString& nome) const
{
    for (TXMLNo n = PrimeiroFilho(); !n.Nulo(); n = n.Proximo())
        if (n.Nome() == nome)
            return n;
    return TXMLNo();
}

TXMLNo TXMLNo::PrimeiroFilho() const
{
    return m_e.isNull() ? TXMLNo() : TXMLNo(m_e.firstChildElement());
}

TXMLNo TXMLNo::Proximo() const { return m_e.isNull() ? TXMLNo() : TXMLNo(m_e.nextSiblingElement()); }

bool TXMLNo::TemAtributo(const QString& nome) const { return !m_e.isNull() && m_e.hasAttribute(nome); }

QString TXMLNo::Atributo(const QString& nome) const { return m_e.isNull() ? QString() : m_e.attribute(nome); }

TXMLDocumento::TXMLDocumento() : m_doc(std::make_unique<QDomDocument>()) {}
TXMLDocumento::~TXMLDocumento() = default;

void TXMLDocumento::Carrega(const QByteArray& conteudo)
{
    QString erro;
    int linha = 0;
    int coluna = 0;
    *m_doc = QDomDocument();
    if (!m_doc->setContent(conteudo, true, &erro, &linha, &coluna))
        throw EXMLError(QStringLiteral("%1 (linha %2, coluna %3)").arg(erro).arg(linha).arg(coluna));
}

void TXMLDocumento::CarregaArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, f.errorString()));
    Carrega(LeArquivoInteiro(f));
}

TXMLNo TXMLDocumento::Raiz() const { return TXMLNo(m_doc->documentElement()); }
