/*
 * Drives the report window from inside the action that opens it, and reads the resulting PDF back
 * through the poppler command-line tools. ImprimeRelatorioDaAcao starts a polling timer before the
 * action, since a modal window holds the caller until it closes and the timer still fires in its
 * event loop. TextoPdf and PrimeiraPaginaPdf work on a file already written, and MarcaModelo has
 * to change the template before the report is built from it.
 */
#include "ZVTRelatorioPdf.h"

#include "ZVFRELAT.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <QToolButton>

int ImprimeRelatorioDaAcao(const std::function<void()>& acao, const TImpressaoTeste& o)
{
    // Stays -1 until a window is found; a window without a report gives 0.
    int paginas = -1;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* r = qobject_cast<TFRMRELATORIOS*>(w);
            if (!r || !r->isVisible())
                continue;
            // Stopped before the callback and the printing, which may process events and would
            // otherwise let the timer enter this code again.
            vigia.stop();
            TRBReport* rel = r->ObtemRelatorio();
            if (o.aberto)
                o.aberto();
            paginas = 0;
            if (o.texto) {
                r->SpdBtnImprimir->click();
                paginas = rel ? rel->PageCount() : 0;
            } else if (rel) {
                // Filled in PDF mode only; text mode leaves the caller's string untouched.
                if (o.relatorio)
                    *o.relatorio = rel->objectName();
                rel->DeviceType = "PDFFile";
                rel->TextFileName = o.pdf;
                rel->AllowPrintToFile = true;
                rel->ShowPrintDialog = false;
                rel->Print();
                paginas = rel->PageCount();
            }
            r->reject();
        }
    });
    vigia.start();
    acao();
    vigia.stop();
    return paginas;
}

QString TextoPdf(const QString& pdf)
{
    // The final "-" sends the text to standard output; if the tool cannot start, the result is an
    // empty string.
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QImage PrimeiraPaginaPdf(const QString& pdf)
{
    // Cuts off ".pdf", so the path must end in a four-character extension. With -singlefile the
    // tool adds no page number: "x.pdf" gives "x.png" in the same folder.
    const QString base = pdf.chopped(4);
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, base});
    p.waitForFinished(30000);
    const QString png = base + ".png";
    if (!qEnvironmentVariableIsEmpty("ZV_GUARDA_FIGURAS"))
        QFile::copy(png, qEnvironmentVariable("ZV_GUARDA_FIGURAS") + "/" + QFileInfo(png).fileName());
    return QImage(png);
}

void MarcaModelo(TRBModelo& modelo, const QString& texto)
{
    // An empty template first gets a title band of height 0, so that first() below has something
    // to refer to.
    if (modelo.bandas.isEmpty())
        modelo.bandas << BandaRelatorio(TRBTipoBanda::Titulo, 0, {});
    TRBBanda& banda = modelo.bandas.first();
    TRBElemento e = ElementoRelatorio(TRBTipoElemento::Texto, 0, 150, texto);
    // Placed from the old height, before the band grows: in a band 20 high the text goes to 20.5
    // and the band becomes 26.
    e.y = banda.altura + 0.5;
    banda.altura += 6;
    banda.elementos << e;
}
