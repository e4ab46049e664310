// The colour of report elements: fixed per element or taken row by row from a field, kept by
// templates and by the archive of rendered pages (older archives open black), and painted.
#include "ZVRDispositivos.h"
#include "ZVRModelo.h"
#include "ZVRPagina.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"

#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// qRgb yields opaque values with alpha 255, so the equality checks below compare alpha as well as
// the three colour channels.
const QRgb kPreto = qRgb(0, 0, 0), kVermelho = qRgb(255, 0, 0), kAzul = qRgb(0, 0, 255);

// One detail band with three cases side by side: colour from a field with a fixed fallback, fixed
// colour only, and no colour at all. The test's expected indexes depend on this element order.
TRBModelo ModeloColorido()
{
    TRBElemento rotulo = ElementoRelatorio(TRBTipoElemento::Campo, 0, 60, {}, QStringLiteral("ROTULO"));
    rotulo.campoCor = QStringLiteral("COR");
    // Used only when the row's COR gives no valid colour; a valid one wins over it.
    rotulo.cor = QStringLiteral("#0000FF");
    TRBElemento fixo = ElementoRelatorio(TRBTipoElemento::Texto, 70, 40, QStringLiteral("Azul"));
    // A colour name here and the hex form above must both resolve to kAzul.
    fixo.cor = QStringLiteral("blue");
    TRBElemento preto = ElementoRelatorio(TRBTipoElemento::Texto, 120, 40, QStringLiteral("Preto"));
    TRBModelo m;
    m.bandas = {BandaRelatorio(TRBTipoBanda::Detalhe, 6, {rotulo, fixo, preto})};
    return m;
}
} // namespace

TEST(RelatorioCores, CorFixaOuDoCampoGuardadaEPintada)
{
    // Declared before the report, which is handed its address, so it outlives it.
    TRBMemPipeline dados({QStringLiteral("ROTULO"), QStringLiteral("COR")});
    dados.AdicionaLinha({QStringLiteral("Lucro"), QString()});                        // no colour: the element's
    dados.AdicionaLinha({QString::fromUtf8("Prejuízo"), QStringLiteral("#FF0000")}); // the row's
    dados.AdicionaLinha({QStringLiteral("Outro"), QString::fromUtf8("não é cor")});   // not a colour: the element's
    TRBReport rel;
    rel.Modelo = ModeloColorido();
    rel.DefinePipeline({}, &dados);
    // Nothing calls GeraPaginas here, so asking for the pages has to be enough to render them.
    const QVector<TRBPagina>& paginas = rel.Paginas();
    ASSERT_EQ(paginas.size(), 1);
    const QVector<TRBItem>& itens = paginas[0].itens;
    ASSERT_EQ(itens.size(), 9);
    // Items come row by row, three per row, so index = row * 3 + element: item 3 is the label of
    // the second row, the only red one.
    const QRgb esperadas[] = {kAzul, kAzul, kPreto, kVermelho, kAzul, kPreto, kAzul, kAzul, kPreto};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(itens[i].cor, esperadas[i]) << i << " " << itens[i].texto.toStdString();

    // A template keeps both.
    const TRBModelo lido = TRBModelo::DeJson(rel.Modelo.ParaJson());
    EXPECT_EQ(lido.bandas[0].elementos[0].campoCor, "COR");
    EXPECT_EQ(lido.bandas[0].elementos[0].cor, "#0000FF");
    // An unset colour must come back empty, not as an explicit black.
    EXPECT_EQ(lido.bandas[0].elementos[2].cor, QString());

    // The archive of rendered pages keeps the colour; one written before colours opens black.
    QTemporaryDir dir;
    GravaArquivoPaginas(dir.filePath("cores.raf"), paginas);
    const QVector<TRBPagina> relidas = LeArquivoPaginas(dir.filePath("cores.raf"));
    ASSERT_EQ(relidas.size(), 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(relidas[0].itens[i].cor, esperadas[i]) << i;
    {
        QFile f(dir.filePath("antigo.raf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QDataStream s(&f);
        s.setVersion(QDataStream::Qt_6_0);
        // The red item is chosen on purpose: its colour is not written below, so reading black
        // shows the default at work.
        const TRBItem& it = itens[3];
        // The field order and the explicit integer widths are the layout the reader expects for
        // version 1; changing either would shift every later field.
        s << quint32(0x54524246) << quint16(1) << qint32(1) << qint32(1) << paginas[0].tamanho << paginas[0].esquerda
          << paginas[0].superior << qint32(1) << quint8(it.tipo) << it.r << it.texto << it.fonte << it.tamanho
          << it.negrito << it.italico << it.alinhamento << it.espessura << it.preenchido << it.imagem << it.valor;
    }
    const QVector<TRBPagina> antigas = LeArquivoPaginas(dir.filePath("antigo.raf"));
    ASSERT_EQ(antigas.size(), 1);
    ASSERT_EQ(antigas[0].itens.size(), 1);
    EXPECT_EQ(antigas[0].itens[0].texto, QString::fromUtf8("Prejuízo"));
    EXPECT_EQ(antigas[0].itens[0].cor, kPreto);

    // Painted: red pixels only where the loss is written.
    QImage imagem(210 * 4, 60 * 4, QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&imagem);
        PintaPagina(p, paginas[0], 4);
    }
    // Counts reddish pixels in a rectangle given in millimetres, at the 4 pixels per mm used for
    // painting.
    auto vermelhos = [&](const QRectF& mm) {
        int n = 0;
        for (int y = int(mm.top() * 4); y < int(mm.bottom() * 4); ++y)
            for (int x = int(mm.left() * 4); x < int(mm.right() * 4); ++x) {
                const QColor c = imagem.pixelColor(x, y);
                // The margins admit smoothed glyph edges: red at 60% over white is about (255,
                // 102, 102) and counts, while white, blue and black do not.
                n += c.red() > 150 && c.green() < 110 && c.blue() < 110;
            }
        return n;
    };
    EXPECT_GT(vermelhos(itens[3].r), 0);
    EXPECT_EQ(vermelhos(itens[0].r), 0);
    // Item 5 is the black text of the same row as the red label, so this catches a colour leaking
    // into later items.
    EXPECT_EQ(vermelhos(itens[5].r), 0);
}
