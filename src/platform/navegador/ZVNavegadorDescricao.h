#pragma once
// The viewer of the online-store description: what the product register used a web-browser
// control for, over Qt's rich-text engine. It shows an HTML text (no scripts, no remote
// content), "navigates" only to "about:blank" (an empty page), and answers the ready state
// the callers wait for at once (4, complete), since loading is synchronous.
//
//     TNavegadorDescricao nav;
//     nav.Navega("about:blank");        // empty
//     nav.CarregaHtml(desdet);          // the description as its document
//     nav.Html();                       // what was loaded, as given
#include <QTextBrowser>

class TNavegadorDescricao : public QTextBrowser {
    Q_OBJECT
public:
    explicit TNavegadorDescricao(QWidget* pai = nullptr);

    // "about:blank" empties the page; any other address is refused (false), nothing is fetched.
    bool Navega(const QString& endereco);
    void CarregaHtml(const QString& html);
    // The text last loaded, as given (the rich-text engine rewrites what it shows).
    const QString& Html() const { return m_html; }
    bool TemDocumento() const { return true; }
    // 4: complete.
    int ReadyState() const { return 4; }

private:
    QString m_html;
};
