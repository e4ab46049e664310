#include "ZVRPagina.h"

#include <QDataStream>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QSaveFile>
#include <stdexcept>

namespace {
// Painting works in tenths of a millimetre so that font sizes keep their precision.
constexpr double kUnidade = 10.0;

QRectF Dec(const QRectF& r) { return QRectF(r.x() * kUnidade, r.y() * kUnidade, r.width() * kUnidade, r.height() * kUnidade); }

const QString kCode39 = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*");
// Patterns of Code 39: 9 elements each, 1 = wide.
const char* const kPadroes39[] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101",
    "100100100", "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000",
    "000001101", "100001100", "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
    "100010010", "001010010", "000000111", "100000110", "001000110", "000010110", "110000001", "011000001",
    "111000000", "010010001", "110010000", "011010000", "010000101", "110000100", "011000100", "010101000",
    "010100010", "010001010", "000101010", "010010100"};
// Patterns of Interleaved 2 of 5: 5 elements per digit, 1 = wide.
const char* const kPadroes2de5[] = {"00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010"};
}  // namespace

QVector<int> BarrasInterleaved2de5(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    if (d.size() % 2)
        d.prepend(QLatin1Char('0'));
    QVector<int> r{1, 1, 1, 1};  // start: bar, space, bar, space, all narrow
    for (int i = 0; i + 1 < d.size(); i += 2) {
        const char* barras = kPadroes2de5[d[i].digitValue()];
        const char* espacos = kPadroes2de5[d[i + 1].digitValue()];
        for (int k = 0; k < 5; ++k) {
            r.append(barras[k] == '1' ? 3 : 1);
            r.append(espacos[k] == '1' ? 3 : 1);
        }
    }
    r << 3 << 1 << 1;  // stop: wide bar, narrow space, narrow bar
    return r;
}

QVector<int> BarrasCode39(const QString& texto)
{
    QString t = QStringLiteral("*");
    for (QChar c : texto.toUpper())
        if (c != QLatin1Char('*') && kCode39.contains(c))
            t += c;
    t += QLatin1Char('*');
    QVector<int> r;
    for (int i = 0; i < t.size(); ++i) {
        const char* p = kPadroes39[kCode39.indexOf(t[i])];
        for (int k = 0; k < 9; ++k)
            r.append(p[k] == '1' ? 3 : 1);
        if (i + 1 < t.size())
            r.append(1);  // gap between characters
    }
    return r;
}

void PintaPagina(QPainter& p, const TRBPagina& pagina, double pxPorMm)
{
    p.save();
    p.scale(pxPorMm / kUnidade, pxPorMm / kUnidade);
    p.fillRect(QRectF(0, 0, pagina.tamanho.width() * kUnidade, pagina.tamanho.height() * kUnidade), Qt::white);
    QFont fonte;
    QString familia;
    int pixels = -1;
    bool negrito = false, italico = false;
    for (const TRBItem& it : pagina.itens) {
        const QRectF r = Dec(it.r);
        switch (it.tipo) {
        case TRBItem::Texto: {
            const int px = qMax(1, qRound(it.tamanho * 25.4 / 72.0 * kUnidade));
            if (px != pixels || it.fonte != familia || it.negrito != negrito || it.italico != italico) {
                fonte = QFont(it.fonte);
                fonte.setPixelSize(px);
                fonte.setBold(it.negrito);
                fonte.setItalic(it.italico);
                // Plain glyphs: ligatures would leave "ﬁ" in the text that PDF readers copy and search.
                fonte.setStyleStrategy(QFont::PreferNoShaping);
                p.setFont(fonte);
                pixels = px; familia = it.fonte; negrito = it.negrito; italico = it.italico;
            }
            p.setPen(QColor::fromRgba(it.cor));
            const int h = it.alinhamento == 1 ? Qt::AlignHCenter : it.alinhamento == 2 ? Qt::AlignRight : Qt::AlignLeft;
            if (it.multilinha)
                p.drawText(r, h | Qt::AlignTop | Qt::TextWordWrap, QString(it.texto).remove(QLatin1Char('\r')));
            else
                p.drawText(r, h | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, it.texto);
            break;
        }
        case TRBItem::Linha:
            p.setPen(QPen(QColor::fromRgba(it.cor), it.espessura * kUnidade));
            if (it.r.height() <= it.r.width())
                p.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
            else
                p.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
            break;
        case TRBItem::Caixa:
            p.setPen(QPen(QColor::fromRgba(it.cor), it.espessura * kUnidade));
            p.setBrush(it.preenchido ? QBrush(QColor(220, 220, 220)) : QBrush(Qt::NoBrush));
            if (it.raio > 0)
                p.drawRoundedRect(r, it.raio * kUnidade, it.raio * kUnidade);
            else
                p.drawRect(r);
            p.setBrush(Qt::NoBrush);
            break;
        case TRBItem::Imagem:
            if (!it.imagem.isNull())
                p.drawImage(r, it.imagem);
            break;
        case TRBItem::Barras: {
            const QVector<int> barras = it.simbologia == 1 ? BarrasInterleaved2de5(it.texto) : BarrasCode39(it.texto);
            int total = 0;
            for (int w : barras) total += w;
            if (total == 0) break;
            const double unidade = r.width() / total;
            double x = r.left();
            for (int i = 0; i < barras.size(); ++i) {
                if (i % 2 == 0)
                    p.fillRect(QRectF(x, r.top(), barras[i] * unidade, r.height()), Qt::black);
                x += barras[i] * unidade;
            }
            break;
        }
        }
    }
    p.restore();
}

namespace {
constexpr quint32 kAssinatura = 0x54524246;  // "TRBF"
// Version 2 added the colour of each item, version 3 the bar-code symbology and the
// multi-line texts; older files still open (black, Code 39, single lines).
constexpr quint16 kVersao = 3;
}  // namespace

void GravaArquivoPaginas(const QString& arquivo, const QVector<TRBPagina>& paginas)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível criar o arquivo %1.").arg(arquivo).toStdString());
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    s << kAssinatura << kVersao << qint32(paginas.size());
    for (const TRBPagina& pg : paginas) {
        s << qint32(pg.numero) << pg.tamanho << pg.esquerda << pg.superior << qint32(pg.itens.size());
        for (const TRBItem& it : pg.itens)
            s << quint8(it.tipo) << it.r << it.texto << it.fonte << it.tamanho << it.negrito << it.italico
              << it.alinhamento << it.espessura << it.preenchido << it.imagem << it.valor << quint32(it.cor)
              << it.simbologia << it.multilinha;
    }
    if (s.status() != QDataStream::Ok || !f.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo).toStdString());
}

QVector<TRBPagina> LeArquivoPaginas(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(arquivo).toStdString());
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 assinatura = 0;
    quint16 versao = 0;
    qint32 n = 0;
    s >> assinatura >> versao >> n;
    if (assinatura != kAssinatura || versao < 1 || versao > kVersao || n < 0)
        throw std::runtime_error(QStringLiteral("O arquivo %1 não é um arquivo de relatório.").arg(arquivo).toStdString());
    QVector<TRBPagina> paginas;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        TRBPagina pg;
        qint32 numero = 0, itens = 0;
        s >> numero >> pg.tamanho >> pg.esquerda >> pg.superior >> itens;
        pg.numero = numero;
        for (qint32 k = 0; k < itens && s.status() == QDataStream::Ok; ++k) {
            TRBItem it;
            quint8 tipo = 0;
            s >> tipo >> it.r >> it.texto >> it.fonte >> it.tamanho >> it.negrito >> it.italico >> it.alinhamento
              >> it.espessura >> it.preenchido >> it.imagem >> it.valor;
            if (versao >= 2) {
                quint32 cor = 0;
                s >> cor;
                it.cor = cor;
            }
            if (versao >= 3)
                s >> it.simbologia >> it.multilinha;
            it.tipo = static_cast<TRBItem::Tipo>(tipo);
            pg.itens.append(std::move(it));
        }
        paginas.append(std::move(pg));
    }
    if (s.status() != QDataStream::Ok)
        throw std::runtime_error(QStringLiteral("O arquivo %1 está danificado.").arg(arquivo).toStdString());
    return paginas;
}
