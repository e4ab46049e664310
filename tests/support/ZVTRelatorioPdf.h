#pragma once
// The report window in tests: an action that opens it is run, and as soon as the window
// shows, its report is written to a PDF (or, in text mode, its print button is pressed) and
// the window is closed. A PDF is read back as text (pdftotext) or as the picture of its
// first page (pdftoppm; with ZV_GUARDA_FIGURAS set, a copy of the picture is kept there for
// the eye).
#include <QString>
#include <functional>

class QImage;
struct TRBModelo;

struct TImpressaoTeste {
    QString pdf;
    // Text mode: the window's print button instead of the PDF.
    bool texto = false;
    // Runs once the window shows, before anything is printed.
    std::function<void()> aberto;
    // Receives the component name of the report shown.
    QString* relatorio = nullptr;
};

// The pages written (those of the report in text mode); -1 when no report window opened.
int ImprimeRelatorioDaAcao(const std::function<void()>& acao, const TImpressaoTeste& opcoes);
QString TextoPdf(const QString& pdf);
QImage PrimeiraPaginaPdf(const QString& pdf);

// A line of text added at the foot of the template's first band: the printout then tells
// which template it was made from.
void MarcaModelo(TRBModelo& modelo, const QString& texto);
