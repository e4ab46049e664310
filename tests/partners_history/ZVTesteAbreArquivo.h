#pragma once
// Stands in for the desktop's handler of files: every file the program asks the desktop to
// open is recorded here instead (QDesktopServices::setUrlHandler for "file").
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

class TTesteAbreArquivo : public QObject {
    Q_OBJECT
public:
    TTesteAbreArquivo() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Abre"); }
    ~TTesteAbreArquivo() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList abertos;
    QStringList conteudos;
public slots:
    void Abre(const QUrl& url);
};

// The partners, events and e-mails the history suites read ("HISTORICO DEMONSTRACAO LTDA",
// 001/500 and 001/501), loaded into the suite's own database only: other suites list whole
// tables and must not meet them.
void CarregaDadosHistorico(const QString& banco);
