#pragma once
// The file and printer devices of the report layer: each writes a rendered page list.
// All throw std::runtime_error with a Portuguese message when a file cannot be written.
#include "ZVRPagina.h"

#include <QStringList>

class QPrinter;

// Writes the pages to the device named by the engine's device type (see TRBReport).
void GravaDispositivo(const QString& tipo, const QVector<TRBPagina>& paginas, const QString& arquivo);

void ImprimePaginas(const QVector<TRBPagina>& paginas, QPrinter& impressora);
void GravaPDF(const QVector<TRBPagina>& paginas, const QString& arquivo);
// Pictures, one file per page (BMP or JPEG by the extension); returns the files written.
QStringList GravaImagens(const QVector<TRBPagina>& paginas, const QString& arquivo);
// HTML: one document (or one per page when the name holds "xxxxx"); `camadas` places every
// text at its position on the page, otherwise each line of the page is a table row.
QStringList GravaHTML(const QVector<TRBPagina>& paginas, const QString& arquivo, bool camadas);
void GravaRTF(const QVector<TRBPagina>& paginas, const QString& arquivo);
// Spreadsheets: each line of text becomes a row, each text position a column; numbers stay numbers.
void GravaXLSX(const QVector<TRBPagina>& paginas, const QString& arquivo);
void GravaWK1(const QVector<TRBPagina>& paginas, const QString& arquivo, bool quattro);
// Text for text-mode printers: 10 characters per inch, 6 lines per inch, each line
// preceded by a three-character gutter, Latin-1.
void GravaTexto(const QVector<TRBPagina>& paginas, const QString& arquivo);
QStringList LinhasTexto(const TRBPagina& pagina);

// Name of the file of one page: "xxxxx" replaced by the page number in five digits, else
// "xxxx" by the number in four digits, else the number put before the extension.
QString NomeArquivoPagina(const QString& arquivo, int pagina);

struct TRBCelula {
    int linha = 0, coluna = 0;
    QString texto;
    QVariant valor;
};
// The cells the spreadsheet devices write.
QVector<TRBCelula> CelulasPaginas(const QVector<TRBPagina>& paginas);
