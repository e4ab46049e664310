#pragma once
// Rendered pages: what a report becomes once its bands ran over the data. Every device
// (viewer, printer, PDF, images, HTML, RTF, spreadsheet, text, archive) draws or writes
// these pages; positions are in millimetres from the page's top-left corner.
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVector>

class QPainter;

struct TRBItem {
    enum Tipo : quint8 { Texto, Linha, Caixa, Imagem, Barras };
    Tipo tipo = Texto;
    QRectF r;
    QString texto;
    QString fonte;
    double tamanho = 9;
    bool negrito = false, italico = false;
    quint8 alinhamento = 0;
    double espessura = 0.3;
    bool preenchido = false;
    double raio = 0;
    // Colour of the text or the stroke.
    QRgb cor = 0xFF000000;
    QImage imagem;
    // The value behind a text when it is a number (spreadsheets write it as a number).
    QVariant valor;
    // Barras: 0 Code 39, 1 Interleaved 2 of 5.
    quint8 simbologia = 0;
    // Texto: broken at its line breaks and wrapped at the width, from the top.
    bool multilinha = false;
};

struct TRBPagina {
    int numero = 0;
    QSizeF tamanho{210, 297};
    double esquerda = 10, superior = 10;
    QVector<TRBItem> itens;
};

// Draws a page with the painter's origin at the page's corner and `pxPorMm` device
// pixels per millimetre.
void PintaPagina(QPainter& p, const TRBPagina& pagina, double pxPorMm);

// Archive of rendered pages (the ".raf" file the viewer reopens). Both throw
// std::runtime_error with a Portuguese message.
void GravaArquivoPaginas(const QString& arquivo, const QVector<TRBPagina>& paginas);
QVector<TRBPagina> LeArquivoPaginas(const QString& arquivo);

// Bars of a Code 39 symbol for the text (start and stop added): widths in narrow units,
// bars and spaces alternating, starting with a bar. Characters outside Code 39 are dropped.
QVector<int> BarrasCode39(const QString& texto);

// Bars of an Interleaved 2 of 5 symbol (start and stop added) in the same form: narrow 1,
// wide 3. Non-digits are dropped and an odd count of digits gets a leading zero. The
// symbology of the Brazilian bank slips (44 digits). Our own encoder: the symbology is a
// ten-entry table of digit patterns, not worth a new build dependency.
QVector<int> BarrasInterleaved2de5(const QString& texto);
