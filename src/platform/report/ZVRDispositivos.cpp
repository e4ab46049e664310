#include "ZVRDispositivos.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <xlsxwriter.h>

namespace {
[[noreturn]] void Falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

void Escreve(const QString& arquivo, const QByteArray& dados)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        Falha(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
}

bool Igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

constexpr double kColuna = 2.54;          // 10 characters per inch
constexpr double kLinha = 25.4 / 6.0;     // 6 lines per inch

// Text items of a page in reading order (top, then left).
QVector<const TRBItem*> TextosOrdenados(const TRBPagina& pg)
{
    QVector<const TRBItem*> r;
    for (const TRBItem& it : pg.itens)
        if ((it.tipo == TRBItem::Texto || it.tipo == TRBItem::Barras) && !it.texto.isEmpty())
            r.append(&it);
    std::stable_sort(r.begin(), r.end(), [](const TRBItem* a, const TRBItem* b) {
        const int ya = qRound(a->r.top() * 2), yb = qRound(b->r.top() * 2);
        return ya != yb ? ya < yb : a->r.left() < b->r.left();
    });
    return r;
}

// Lines of a page: items whose tops round to the same half millimetre.
QVector<QVector<const TRBItem*>> LinhasPagina(const TRBPagina& pg)
{
    QVector<QVector<const TRBItem*>> linhas;
    int ultimo = INT_MIN;
    for (const TRBItem* it : TextosOrdenados(pg)) {
        const int y = qRound(it->r.top() * 2);
        if (linhas.isEmpty() || y != ultimo) linhas.append(QVector<const TRBItem*>());
        linhas.last().append(it);
        ultimo = y;
    }
    return linhas;
}
}  // namespace

QString NomeArquivoPagina(const QString& arquivo, int pagina)
{
    const QString numero = QStringLiteral("%1").arg(pagina, 5, 10, QLatin1Char('0'));
    const QFileInfo fi(arquivo);
    QString nome = fi.fileName();
    if (nome.contains(QLatin1String("xxxxx"), Qt::CaseInsensitive))
        nome.replace(nome.indexOf(QLatin1String("xxxxx"), 0, Qt::CaseInsensitive), 5, numero);
    else if (nome.contains(QLatin1String("xxxx"), Qt::CaseInsensitive))
        nome.replace(nome.indexOf(QLatin1String("xxxx"), 0, Qt::CaseInsensitive), 4,
                     QStringLiteral("%1").arg(pagina, 4, 10, QLatin1Char('0')));
    else
        nome = fi.completeBaseName() + numero + (fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix());
    return fi.dir().filePath(nome);
}

void ImprimePaginas(const QVector<TRBPagina>& paginas, QPrinter& impressora)
{
    if (paginas.isEmpty()) return;
    impressora.setFullPage(true);
    impressora.setPageSize(QPageSize(paginas[0].tamanho, QPageSize::Millimeter));
    impressora.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&impressora))
        Falha(QStringLiteral("Não foi possível iniciar a impressão."));
    const double escala = impressora.resolution() / 25.4;
    for (int i = 0; i < paginas.size(); ++i) {
        if (i > 0) impressora.newPage();
        PintaPagina(p, paginas[i], escala);
    }
    p.end();
}

void GravaPDF(const QVector<TRBPagina>& paginas, const QString& arquivo)
{
    {
        QFile teste(arquivo);
        if (!teste.open(QIODevice::WriteOnly))
            Falha(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    }
    QPdfWriter pdf(arquivo);
    pdf.setCreator(QStringLiteral("Tarvix"));
    pdf.setResolution(300);
    const QSizeF tamanho = paginas.isEmpty() ? QSizeF(210, 297) : paginas[0].tamanho;
    pdf.setPageLayout(QPageLayout(QPageSize(tamanho, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
    QPainter p;
    if (!p.begin(&pdf))
        Falha(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    const double escala = 300 / 25.4;
    for (int i = 0; i < paginas.size(); ++i) {
        if (i > 0) pdf.newPage();
        PintaPagina(p, paginas[i], escala);
    }
    p.end();
}

QStringList GravaImagens(const QVector<TRBPagina>& paginas, const QString& arquivo)
{
    const QString sufixo = QFileInfo(arquivo).suffix().toLower();
    const char* formato = sufixo == QLatin1String("bmp") ? "BMP" : "JPG";
    QStringList gravados;
    const double escala = 150 / 25.4;
    for (const TRBPagina& pg : paginas) {
        QImage img(qRound(pg.tamanho.width() * escala), qRound(pg.tamanho.height() * escala), QImage::Format_RGB32);
        img.fill(Qt::white);
        // The picture prints at the page's own size.
        img.setDotsPerMeterX(qRound(escala * 1000));
        img.setDotsPerMeterY(qRound(escala * 1000));
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            PintaPagina(p, pg, escala);
        }
        const QString nome = NomeArquivoPagina(arquivo, pg.numero);
        if (!img.save(nome, formato, 90))
            Falha(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(nome));
        gravados << nome;
    }
    return gravados;
}

QStringList GravaHTML(const QVector<TRBPagina>& paginas, const QString& arquivo, bool camadas)
{
    auto pagina = [&](const TRBPagina& pg) {
        QString h;
        if (camadas) {
            h += QStringLiteral("<div class=\"pagina\" style=\"position:relative;width:%1mm;height:%2mm\">\n")
                     .arg(pg.tamanho.width()).arg(pg.tamanho.height());
            for (const TRBItem* it : TextosOrdenados(pg)) {
                const char* alin = it->alinhamento == 1 ? "center" : it->alinhamento == 2 ? "right" : "left";
                h += QStringLiteral("<div style=\"position:absolute;left:%1mm;top:%2mm;width:%3mm;height:%4mm;"
                                    "font-size:%5pt;text-align:%6;%7\">%8</div>\n")
                         .arg(it->r.left()).arg(it->r.top()).arg(it->r.width()).arg(it->r.height())
                         .arg(it->tamanho).arg(QLatin1String(alin))
                         .arg(it->negrito ? QStringLiteral("font-weight:bold;") : QString())
                         .arg(it->texto.toHtmlEscaped());
            }
            h += QStringLiteral("</div>\n");
        } else {
            h += QStringLiteral("<table class=\"pagina\">\n");
            for (const auto& linha : LinhasPagina(pg)) {
                h += QStringLiteral("<tr>");
                for (const TRBItem* it : linha)
                    h += QStringLiteral("<td%1>%2</td>")
                             .arg(it->alinhamento == 2 ? QStringLiteral(" align=\"right\"") : QString(),
                                  it->negrito ? QStringLiteral("<b>%1</b>").arg(it->texto.toHtmlEscaped()) : it->texto.toHtmlEscaped());
                h += QStringLiteral("</tr>\n");
            }
            h += QStringLiteral("</table>\n<hr>\n");
        }
        return h;
    };
    const QString inicio = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Relatório</title>"
                                          "<style>body{font-family:sans-serif}</style></head><body>\n");
    const QString fim = QStringLiteral("</body></html>\n");
    QStringList gravados;
    if (QFileInfo(arquivo).fileName().contains(QLatin1String("xxxxx"), Qt::CaseInsensitive)) {
        for (const TRBPagina& pg : paginas) {
            const QString nome = NomeArquivoPagina(arquivo, pg.numero);
            Escreve(nome, (inicio + pagina(pg) + fim).toUtf8());
            gravados << nome;
        }
    } else {
        QString h = inicio;
        for (const TRBPagina& pg : paginas) h += pagina(pg);
        Escreve(arquivo, (h + fim).toUtf8());
        gravados << arquivo;
    }
    return gravados;
}

namespace {
QByteArray TextoRtf(const QString& t)
{
    QByteArray r;
    for (QChar c : t) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) { r += '\\'; r += char(u); }
        else if (u < 128) r += char(u);
        else r += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    return r;
}
}  // namespace

void GravaRTF(const QVector<TRBPagina>& paginas, const QString& arquivo)
{
    QByteArray r = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n";
    if (!paginas.isEmpty()) {
        const auto& pg = paginas[0];
        const int tw = 1440;  // twips per inch
        r += "\\paperw" + QByteArray::number(qRound(pg.tamanho.width() / 25.4 * tw)) + "\\paperh" +
             QByteArray::number(qRound(pg.tamanho.height() / 25.4 * tw)) + "\\margl" +
             QByteArray::number(qRound(pg.esquerda / 25.4 * tw)) + "\\margr" + QByteArray::number(qRound(pg.esquerda / 25.4 * tw)) + "\n";
    }
    auto twips = [](double mm) { return QByteArray::number(qMax(0L, std::lround(mm / 25.4 * 1440))); };
    for (int i = 0; i < paginas.size(); ++i) {
        const TRBPagina& pg = paginas[i];
        if (i > 0) r += "\\page\n";
        for (const auto& linha : LinhasPagina(pg)) {
            r += "\\pard";
            for (const TRBItem* it : linha) {
                const double x = it->r.left() - pg.esquerda;
                if (it->alinhamento == 2) r += "\\tqr\\tx" + twips(x + it->r.width());
                else if (it->alinhamento == 1) r += "\\tqc\\tx" + twips(x + it->r.width() / 2);
                else r += "\\tx" + twips(x);
            }
            r += ' ';
            for (const TRBItem* it : linha) {
                r += "\\tab\\fs" + QByteArray::number(qRound(it->tamanho * 2)) + (it->negrito ? "\\b " : "\\b0 ");
                r += TextoRtf(it->texto);
            }
            r += "\\par\n";
        }
    }
    r += "}\n";
    Escreve(arquivo, r);
}

QVector<TRBCelula> CelulasPaginas(const QVector<TRBPagina>& paginas)
{
    QMap<int, int> colunas;  // left position in mm -> column
    for (const TRBPagina& pg : paginas)
        for (const TRBItem* it : TextosOrdenados(pg)) colunas.insert(qRound(it->r.left()), 0);
    int c = 0;
    for (auto it = colunas.begin(); it != colunas.end(); ++it) it.value() = c++;
    QVector<TRBCelula> celulas;
    int linha = 0;
    for (const TRBPagina& pg : paginas)
        for (const auto& l : LinhasPagina(pg)) {
            for (const TRBItem* it : l)
                celulas.append({linha, colunas.value(qRound(it->r.left())), it->texto, it->valor});
            ++linha;
        }
    return celulas;
}

void GravaXLSX(const QVector<TRBPagina>& paginas, const QString& arquivo)
{
    const QByteArray nome = QFile::encodeName(arquivo);
    lxw_workbook* wb = workbook_new(nome.constData());
    if (!wb) Falha(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Relatorio");
    for (const TRBCelula& c : CelulasPaginas(paginas)) {
        if (c.valor.isValid() && !c.valor.isNull())
            worksheet_write_number(ws, lxw_row_t(c.linha), lxw_col_t(c.coluna), c.valor.toDouble(), nullptr);
        else
            worksheet_write_string(ws, lxw_row_t(c.linha), lxw_col_t(c.coluna), c.texto.toUtf8().constData(), nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        Falha(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
}

void GravaWK1(const QVector<TRBPagina>& paginas, const QString& arquivo, bool quattro)
{
    QByteArray r;
    auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); r.append(b, 2); };
    auto registro = [&](quint16 codigo, quint16 tamanho) { u16(codigo); u16(tamanho); };
    const QVector<TRBCelula> celulas = CelulasPaginas(paginas);
    int maxLinha = 0, maxColuna = 0;
    for (const TRBCelula& c : celulas) { maxLinha = qMax(maxLinha, c.linha); maxColuna = qMax(maxColuna, c.coluna); }
    registro(0x0000, 2); u16(quattro ? 0x5120 : 0x0406);                       // BOF
    registro(0x0006, 8); u16(0); u16(0); u16(quint16(maxColuna)); u16(quint16(qMin(maxLinha, 8191)));  // RANGE
    for (const TRBCelula& c : celulas) {
        if (c.linha > 8191 || c.coluna > 255) continue;  // beyond the format's sheet
        if (c.valor.isValid() && !c.valor.isNull()) {
            registro(0x000E, 13);                                              // NUMBER
            r += char(0xFF); u16(quint16(c.coluna)); u16(quint16(c.linha));
            char d[8]; qToLittleEndian(c.valor.toDouble(), d); r.append(d, 8);
        } else {
            QByteArray texto = c.texto.toLatin1().left(239);
            texto.prepend('\'');
            registro(0x000F, quint16(5 + texto.size() + 1));                   // LABEL
            r += char(0xFF); u16(quint16(c.coluna)); u16(quint16(c.linha));
            r += texto; r += '\0';
        }
    }
    registro(0x0001, 0);                                                       // EOF
    Escreve(arquivo, r);
}

QStringList LinhasTexto(const TRBPagina& pg)
{
    QStringList linhas;
    // The top (mm) of the texts each line took. Texts closer than a text line (labels print
    // four lines in 15 mm) would round to the same line and garble each other: a text whose
    // top lies clearly below the line's goes to the next line.
    QMap<int, double> topos;
    for (const TRBItem* it : TextosOrdenados(pg)) {
        int l = qMax(0, int(std::lround((it->r.top() - pg.superior) / kLinha)));
        while (topos.contains(l) && it->r.top() - topos.value(l) > 1.5) ++l;
        if (!topos.contains(l)) topos.insert(l, it->r.top());
        const int c = qMax(0, int(std::lround((it->r.left() - pg.esquerda) / kColuna)));
        const int largura = qMax(1, int(std::lround(it->r.width() / kColuna)));
        // A text of several lines (a memo) goes on over the following lines; its line breaks
        // never reach the printer inside a line.
        static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
        const QStringList partes = it->texto.split(quebra);
        for (int p = 0; p < partes.size(); ++p) {
            QString t = partes[p].left(largura);
            if (it->alinhamento == 2) t = t.rightJustified(largura);
            else if (it->alinhamento == 1) t = QString((largura - t.size()) / 2, QLatin1Char(' ')) + t;
            while (linhas.size() <= l + p) linhas.append(QString());
            QString& linha = linhas[l + p];
            if (linha.size() < c + t.size()) linha = linha.leftJustified(c + t.size());
            for (int k = 0; k < t.size(); ++k)
                if (t[k] != QLatin1Char(' ') || linha[c + k] == QLatin1Char(' ')) linha[c + k] = t[k];
        }
    }
    for (QString& l : linhas) {
        while (l.endsWith(QLatin1Char(' '))) l.chop(1);
        l.prepend(QStringLiteral("   "));
    }
    return linhas;
}

void GravaTexto(const QVector<TRBPagina>& paginas, const QString& arquivo)
{
    QString t;
    for (const TRBPagina& pg : paginas)
        for (const QString& l : LinhasTexto(pg)) t += l + QStringLiteral("\r\n");
    QStringEncoder latin1(QStringConverter::Latin1);
    Escreve(arquivo, latin1.encode(t));
}

void GravaDispositivo(const QString& tipo, const QVector<TRBPagina>& paginas, const QString& arquivo)
{
    if (Igual(tipo, "PDFFile")) GravaPDF(paginas, arquivo);
    else if (Igual(tipo, "GraphicFile")) GravaImagens(paginas, arquivo);
    else if (Igual(tipo, "HTMLFile")) GravaHTML(paginas, arquivo, false);
    else if (Igual(tipo, "HTMLLayerFile")) GravaHTML(paginas, arquivo, true);
    else if (Igual(tipo, "RTFFile")) GravaRTF(paginas, arquivo);
    else if (Igual(tipo, "ExcelFile")) GravaXLSX(paginas, arquivo);
    else if (Igual(tipo, "LotusFile")) GravaWK1(paginas, arquivo, false);
    else if (Igual(tipo, "QuattroFile")) GravaWK1(paginas, arquivo, true);
    else if (Igual(tipo, "ArchiveFile")) GravaArquivoPaginas(arquivo, paginas);
    else if (Igual(tipo, "ReportTextFile")) GravaTexto(paginas, arquivo);
    else Falha(QStringLiteral("Dispositivo de relatório desconhecido: %1.").arg(tipo));
}
