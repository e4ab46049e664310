// The Interleaved 2 of 5 bar code of the report layer (the Brazilian bank slips' symbology):
// the bars of a text, the painted symbol read back from the pixels with the standard's own
// digit patterns, the choice kept by templates and by the archive of rendered pages; and the
// print events the invoice report relies on (a group that starts each page, a band that a
// handler leaves out, the element print handler with its page, the end of the first pass).
#include "ZVRModelo.h"
#include "ZVRPagina.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"

#include <QImage>
#include <numeric>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads an Interleaved 2 of 5 symbol from one row of pixels: the runs of dark and light
// pixels, each classed narrow or wide by the mean run width, decoded with the patterns of
// the standard (digit: which of its five elements are wide).
QString LeIntercalado(const QImage& img, int y)
{
    QVector<int> corridas;
    bool escuro = false;
    int inicio = -1;
    for (int x = 0; x < img.width(); ++x) {
        const bool e = qGray(img.pixel(x, y)) < 128;
        if (inicio < 0) {
            if (e) { inicio = x; escuro = true; corridas.append(1); }
            continue;
        }
        if (e == escuro) ++corridas.last();
        else { escuro = e; corridas.append(1); }
    }
    while (!corridas.isEmpty() && corridas.size() % 2 == 0) corridas.removeLast();  // trailing light
    if (corridas.size() < 7) return QStringLiteral("?");
    double soma = 0;
    for (int c : corridas) soma += c;
    const double limite = soma / corridas.size();
    QString largas;
    for (int c : corridas) largas += c > limite ? QLatin1Char('1') : QLatin1Char('0');
    if (!largas.startsWith(QLatin1String("0000")) || !largas.endsWith(QLatin1String("100")))
        return QStringLiteral("?");
    const QString corpo = largas.mid(4, largas.size() - 7);
    const QStringList padroes{"00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010"};
    QString digitos;
    for (int i = 0; i + 10 <= corpo.size(); i += 10) {
        QString barras, espacos;
        for (int k = 0; k < 5; ++k) { barras += corpo[i + 2 * k]; espacos += corpo[i + 2 * k + 1]; }
        const int a = padroes.indexOf(barras), b = padroes.indexOf(espacos);
        if (a < 0 || b < 0) return QStringLiteral("?");
        digitos += QString::number(a) + QString::number(b);
    }
    return digitos;
}

TRBItem ItemBarras(const QString& texto, quint8 simbologia)
{
    TRBItem it;
    it.tipo = TRBItem::Barras;
    it.r = QRectF(10, 10, 121.4, 14.3);
    it.texto = texto;
    it.simbologia = simbologia;
    return it;
}

QImage Pinta(const TRBPagina& pg, double pxPorMm)
{
    QImage img(qRound(pg.tamanho.width() * pxPorMm), qRound(pg.tamanho.height() * pxPorMm), QImage::Format_RGB32);
    QPainter p(&img);
    PintaPagina(p, pg, pxPorMm);
    return img;
}

} // namespace

TEST(BarrasIntercalado, BarrasDoTexto)
{
    struct Caso {
        const char* nome;
        const char* texto;
        QVector<int> barras;
    } casos[] = {
        // start 1111; "1" bars W N N N W with "2" spaces N W N N W interleaved; stop 3 1 1
        {"um par", "12", {1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 1, 1, 3, 3, 3, 1, 1}},
        // "0" bars N N W W N with "5" spaces W N W N N
        {"ímpar ganha zero à esquerda", "5", {1, 1, 1, 1, 1, 3, 1, 1, 3, 3, 3, 1, 1, 1, 3, 1, 1}},
        {"só dígitos contam", "0-5", {1, 1, 1, 1, 1, 3, 1, 1, 3, 3, 3, 1, 1, 1, 3, 1, 1}},
        {"vazio: início e fim", "", {1, 1, 1, 1, 3, 1, 1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(BarrasInterleaved2de5(QString::fromUtf8(c.texto)), c.barras);
    }
    // 44 digits: start, 22 pairs of 10 elements, stop; 405 narrow units in all.
    const QVector<int> boleto = BarrasInterleaved2de5(QStringLiteral("23794166600000123451234090000000012300123450"));
    EXPECT_EQ(boleto.size(), 4 + 22 * 10 + 3);
    EXPECT_EQ(std::accumulate(boleto.begin(), boleto.end(), 0), 405);
}

TEST(BarrasIntercalado, SimboloPintadoLidoDeVoltaEGuardado)
{
    const QString codigo = QStringLiteral("23794166600000123451234090000000012300123450");
    TRBPagina pg;
    pg.tamanho = QSizeF(150, 40);
    pg.itens = {ItemBarras(codigo, 1)};
    // At the resolution a slip is printed or turned into a picture (300 dpi).
    const QImage img = Pinta(pg, 300 / 25.4);
    EXPECT_EQ(LeIntercalado(img, qRound(17 * 300 / 25.4)), codigo);
    // Without the choice the element stays Code 39 (another symbol).
    pg.itens = {ItemBarras(codigo, 0)};
    EXPECT_NE(LeIntercalado(Pinta(pg, 300 / 25.4), qRound(17 * 300 / 25.4)), codigo);

    // The archive of rendered pages keeps the symbology.
    pg.itens = {ItemBarras(codigo, 1)};
    QTemporaryDir dir;
    GravaArquivoPaginas(dir.filePath("barras.raf"), {pg});
    const QVector<TRBPagina> lidas = LeArquivoPaginas(dir.filePath("barras.raf"));
    ASSERT_EQ(lidas.size(), 1);
    EXPECT_EQ(lidas[0].itens[0].simbologia, 1);
    EXPECT_EQ(LeIntercalado(Pinta(lidas[0], 300 / 25.4), qRound(17 * 300 / 25.4)), codigo);

    // A template keeps it on the element, the multi-line texts and the group that starts a page.
    TRBElemento barras = ElementoRelatorio(TRBTipoElemento::CodigoBarras, 0, 121.4, {}, QStringLiteral("CODBAR"));
    barras.simbologia = QStringLiteral("i2of5");
    TRBElemento memo = ElementoRelatorio(TRBTipoElemento::Campo, 0, 50, {}, QStringLiteral("MENSAGENS"));
    memo.multilinha = true;
    TRBModelo m;
    TRBBanda grupo = BandaRelatorio(TRBTipoBanda::CabecalhoGrupo, 6, {memo}, QStringLiteral("CHAVE"));
    grupo.novaPagina = true;
    m.bandas = {grupo, BandaRelatorio(TRBTipoBanda::Detalhe, 20, {barras})};
    const TRBModelo lido = TRBModelo::DeJson(m.ParaJson());
    EXPECT_TRUE(lido.bandas[0].novaPagina);
    EXPECT_TRUE(lido.bandas[0].elementos[0].multilinha);
    EXPECT_EQ(lido.bandas[1].elementos[0].simbologia, "i2of5");

    // And the report renders it from the field with that symbology.
    TRBMemPipeline dados({QStringLiteral("CHAVE"), QStringLiteral("MENSAGENS"), QStringLiteral("CODBAR")});
    dados.AdicionaLinha({QStringLiteral("A"), QStringLiteral("linha 1\r\nlinha 2"), codigo});
    TRBReport rel;
    rel.Modelo = lido;
    rel.DefinePipeline({}, &dados);
    const QVector<TRBPagina>& paginas = rel.Paginas();
    ASSERT_EQ(paginas.size(), 1);
    ASSERT_EQ(paginas[0].itens.size(), 2);
    EXPECT_TRUE(paginas[0].itens[0].multilinha);
    EXPECT_EQ(paginas[0].itens[1].simbologia, 1);
    EXPECT_EQ(paginas[0].itens[1].texto, codigo);
}

TEST(BarrasIntercalado, EventosDeImpressao)
{
    // Two groups that each start a page; the holder band left out for group B.
    TRBElemento nome = ElementoRelatorio(TRBTipoElemento::Campo, 0, 40, {}, QStringLiteral("CHAVE"));
    nome.nome = QStringLiteral("dbNOME");
    TRBBanda cabecalho = BandaRelatorio(TRBTipoBanda::CabecalhoGrupo, 10, {nome}, QStringLiteral("CHAVE"));
    cabecalho.novaPagina = true;
    TRBBanda titular = BandaRelatorio(TRBTipoBanda::CabecalhoGrupo, 7,
                                      {ElementoRelatorio(TRBTipoElemento::Texto, 0, 40, QStringLiteral("Titular"))},
                                      QStringLiteral("TITULAR"));
    TRBModelo m;
    m.bandas = {cabecalho, titular,
                BandaRelatorio(TRBTipoBanda::Detalhe, 5, {ElementoRelatorio(TRBTipoElemento::Campo, 0, 40, {}, QStringLiteral("V"))})};
    TRBMemPipeline dados({QStringLiteral("CHAVE"), QStringLiteral("TITULAR"), QStringLiteral("V")});
    dados.AdicionaLinha({QStringLiteral("A"), QStringLiteral("G"), 1});
    dados.AdicionaLinha({QStringLiteral("A"), QStringLiteral("G"), 2});
    dados.AdicionaLinha({QStringLiteral("B"), QStringLiteral("X"), 3});
    TRBReport rel;
    rel.Modelo = m;
    rel.DefinePipeline({}, &dados);
    QStringList impressos;
    int fins = 0;
    rel.OnElementPrint = [&](const TRBElemento& e, int pagina) {
        if (e.nome == QLatin1String("dbNOME"))
            impressos << dados.Valor(QStringLiteral("CHAVE")).toString() + QLatin1Char('-') + QString::number(pagina);
    };
    rel.OnEndFirstPass = [&] { ++fins; };
    rel.BeforeBandPrint = [&](const TRBBanda& b, const TRBDataPipeline* linha) {
        return b.grupo != QLatin1String("TITULAR") || (linha && linha->Valor(QStringLiteral("TITULAR")).toString() == QLatin1String("G"));
    };
    rel.GeraPaginas();
    const QVector<TRBPagina>& paginas = rel.Paginas();
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_EQ(impressos, (QStringList{"A-1", "B-2"}));
    // Page 1: name, holder, two rows; page 2: name and its row right below it (no holder).
    EXPECT_EQ(paginas[0].itens.size(), 4);
    ASSERT_EQ(paginas[1].itens.size(), 2);
    EXPECT_NEAR(paginas[1].itens[1].r.top() - paginas[1].itens[0].r.top(), 10.0, 1e-6);
    rel.GeraPaginas();
    EXPECT_EQ(fins, 1) << "the end of the first pass runs once";
}
