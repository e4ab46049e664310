/*
 * Builds the product label layout and the widget that ties the label report to its data.
 * ModeloEtiquetasProd describes one label as a single detail band of captions and fields at fixed
 * positions. The form's constructor wraps the queries of the data module in pipelines, gives the
 * report that layout, registers the pipelines by name and hands the report to the designer. The
 * pipelines belong to the form while the report is a Qt child, so the destructor has to set the
 * order in which they go.
 */
#include "ZVFRETIQ.h"

#include "ZVDETQPR.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVURelPipeline.h"

namespace {
using T = TRBTipoElemento;

// Adds the vertical position and one common font to what ElementoRelatorio makes. The height of
// 4.2 is also the row pitch inside the box (1, 5.2, 9.4), so rows touch without overlapping;
// changing one means changing the other.
TRBElemento Texto(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
                  const QString& formato = QString(), int alinhamento = 0)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.altura = 4.2;
    e.fonte = QStringLiteral("Arial");
    e.tamanho = 10;
    return e;
}
} // namespace

TRBModelo ModeloEtiquetasProd()
{
    TRBModelo m;
    m.nome = QStringLiteral("Etiquetas de Produtos");
    m.largura = 210;
    m.altura = 297;
    m.esquerda = m.direita = m.superior = m.inferior = 6.35;
    QVector<TRBElemento> d;
    // The box runs from 0.5 to 13.994, and its third row ends at 9.4 + 4.2 = 13.6, just inside the
    // lower edge.
    TRBElemento caixa = ElementoRelatorio(T::Caixa, 0, 182.298, QString());
    caixa.y = 0.5;
    caixa.altura = 13.494;
    caixa.raio = 2;
    d << caixa;
    // Inside the box: three lines of captions and values.
    d << Texto(T::Texto, 2, 1, 22, QStringLiteral("Referência:")) << Texto(T::Campo, 24, 1, 32, {}, QStringLiteral("REFPRO"), {}, 2)
      << Texto(T::Texto, 60, 1, 22, QStringLiteral("Localização:")) << Texto(T::Campo, 82, 1, 60, {}, QStringLiteral("LOCALI"))
      << Texto(T::Texto, 144, 1, 18, QStringLiteral("Uni. med.:")) << Texto(T::Campo, 162, 1, 18, {}, QStringLiteral("MEDUNI"));
    d << Texto(T::Texto, 2, 5.2, 22, QStringLiteral("Ref. Básica:")) << Texto(T::Campo, 24, 5.2, 32, {}, QStringLiteral("REFBAS"), {}, 2)
      << Texto(T::Texto, 60, 5.2, 22, QStringLiteral("Peso Bruto:")) << Texto(T::Campo, 82, 5.2, 20, {}, QStringLiteral("PESBRU"), {}, 2)
      << Texto(T::Texto, 110, 5.2, 20, QStringLiteral("Peso Líq.:")) << Texto(T::Campo, 130, 5.2, 20, {}, QStringLiteral("PESLIQ"), {}, 2);
    d << Texto(T::Texto, 2, 9.4, 30, QStringLiteral("Preço de venda:"))
      << Texto(T::Campo, 32, 9.4, 30, {}, QStringLiteral("PRECOV"), QStringLiteral("$#,0.00;-$#,0.00"), 2)
      << Texto(T::Texto, 70, 9.4, 22, QStringLiteral("Preço unit.:"))
      << Texto(T::Campo, 92, 9.4, 30, {}, QStringLiteral("PRECOV"), QStringLiteral("$#,0.00;($#,0.00)"));
    // Below the box: the names and the classes.
    d << Texto(T::Campo, 0, 15, 90, {}, QStringLiteral("DESECF")) << Texto(T::Campo, 92, 15, 90, {}, QStringLiteral("DESMAT"));
    // The class fields start at 0, 45.5, 91 and 136.5; being 44 wide, they leave gaps of 1.5 and
    // end at 180.5, within the box width of 182.298. The field names run from CLASS1 to CLASS4.
    for (int i = 0; i < 4; ++i)
        d << Texto(T::Campo, i * 45.5, 20, 44, {}, QStringLiteral("CLASS%1").arg(i + 1));
    // The class row ends at 24.2, and the rest of the 27.781 is the space before the next label.
    // Between the margins there are 297 - 12.7 = 284.3, enough for ten such bands.
    m.bandas << BandaRelatorio(TRBTipoBanda::Detalhe, 27.781, d);
    return m;
}

TfrmEtiquetasProdutos::TfrmEtiquetasProdutos(TdmEtiquetasProd* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmEtiquetasProdutos"));
    setWindowTitle(QStringLiteral("Etiquetas de Produtos"));
    // The pipelines are made before the report because DefinePipeline below receives their raw
    // pointers; dm is read at once and must not be null.
    plEtiquetasProd = std::make_unique<TZQueryPipeline>(dm->qrImpressao);
    pl_CaracterizacaoPro = std::make_unique<TZQueryPipeline>(dm->qr_CaracterizacaoPro);
    pl_CaracterizacaoGra = std::make_unique<TZQueryPipeline>(dm->qr_CaracterizacaoGra);
    pl_CaracterizacaoCli = std::make_unique<TZQueryPipeline>(dm->qr_CaracterizacaoCli);
    pl_CaracterizacaoEnd = std::make_unique<TZQueryPipeline>(dm->qr_CaracterizacaoEnd);
    rpEtiquetasProd = new TRBReport(this);
    rpEtiquetasProd->setObjectName(QStringLiteral("rpEtiquetasProd"));
    rpEtiquetasProd->Modelo = ModeloEtiquetasProd();
    // The same pipeline is registered twice: under the empty name for elements that give just a
    // field, as those of the built-in layout do, and under its own name for layouts that spell it
    // out.
    rpEtiquetasProd->DefinePipeline(QString(), plEtiquetasProd.get());
    rpEtiquetasProd->DefinePipeline(QStringLiteral("plEtiquetasProd"), plEtiquetasProd.get());
    rpEtiquetasProd->DefinePipeline(QStringLiteral("pl_CaracterizacaoPro"), pl_CaracterizacaoPro.get());
    rpEtiquetasProd->DefinePipeline(QStringLiteral("pl_CaracterizacaoGra"), pl_CaracterizacaoGra.get());
    rpEtiquetasProd->DefinePipeline(QStringLiteral("pl_CaracterizacaoCli"), pl_CaracterizacaoCli.get());
    rpEtiquetasProd->DefinePipeline(QStringLiteral("pl_CaracterizacaoEnd"), pl_CaracterizacaoEnd.get());
    dsgEtiquetasProd = new TRBDesigner(this);
    dsgEtiquetasProd->setObjectName(QStringLiteral("dsgEtiquetasProd"));
    dsgEtiquetasProd->setProperty("Caption", QStringLiteral("ReportBuilder"));
    dsgEtiquetasProd->Report = rpEtiquetasProd;
}

TfrmEtiquetasProdutos::~TfrmEtiquetasProdutos()
{
    // The report goes before the pipelines it reads (the report window may have taken it).
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
