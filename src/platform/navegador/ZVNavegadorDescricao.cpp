#include "ZVNavegadorDescricao.h"

TNavegadorDescricao::TNavegadorDescricao(QWidget* pai) : QTextBrowser(pai)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

bool TNavegadorDescricao::Navega(const QString& endereco)
{
    if (endereco.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) != 0)
        return false;
    m_html.clear();
    clear();
    return true;
}

void TNavegadorDescricao::CarregaHtml(const QString& html)
{
    m_html = html;
    setHtml(html);
}
