/*
 * Lays out the printed form of one purchase and feeds it from the data module's datasets.
 * ModeloCompra builds the page from small element helpers and refers to data only by pipeline and
 * field name. The window's constructor wraps each dataset in a pipeline and registers it with the
 * report under those same names, so a name changed on one side has to change on the other. The
 * report is handed bare pointers while the window owns the pipelines, and that fixes the order in
 * which they may be destroyed.
 */
#include "zvfrComp.h"

#include "ZVDCDCOM.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVURelPipeline.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"

namespace {
using T = TRBTipoElemento;
using B = TRBTipoBanda;
// Labels such as "Nº" and "Página" carry accents, so their bytes are decoded as UTF-8.
QString U(const char* t) { return QString::fromUtf8(t); }
// The part after the semicolon formats negative amounts, putting the minus ahead of the currency
// sign.
const QString Dinheiro = QStringLiteral("$#,0.00;-$#,0.00");

// A fixed label, bold unless told otherwise; y is the offset inside its band, which is how several
// printed lines share one band.
TRBElemento Texto(double x, double largura, const QString& texto, double y = 0, bool negrito = true, double tamanho = 8)
{
    TRBElemento e = ElementoRelatorio(T::Texto, x, largura, texto);
    e.negrito = negrito;
    e.tamanho = tamanho;
    e.y = y;
    return e;
}
// A field value. The name is either qualified ("plCompra_Compra.DATOPE") or bare, as the
// subreports use it; money columns pass Dinheiro and alignment 2.
TRBElemento Campo(double x, double largura, const QString& campo, double y = 0, const QString& formato = QString(),
                  int alinhamento = 0)
{
    TRBElemento e = ElementoRelatorio(T::Campo, x, largura, QString(), campo, formato, alinhamento);
    e.tamanho = 8;
    e.y = y;
    return e;
}
// Text mixed with bracketed references, such as "[PAGE]" or "[plIDFCFG.CODFIL]", that are filled
// in at print time. It leaves the field and format empty, since the text itself carries the
// references.
TRBElemento Expressao(double x, double largura, const QString& texto, double y = 0, int alinhamento = 0, double tamanho = 8)
{
    TRBElemento e = ElementoRelatorio(T::Expressao, x, largura, texto, QString(), QString(), alinhamento);
    e.y = y;
    e.tamanho = tamanho;
    return e;
}
// A horizontal rule from the band's left edge; zero height is what keeps it a line and not a box.
TRBElemento Linha(double y, double largura)
{
    TRBElemento l = ElementoRelatorio(T::Linha, 0, largura, QString());
    l.y = y;
    l.altura = 0;
    return l;
}

// Usable width in millimetres: the 297 of the landscape page less a 6.35 margin on both sides, so
// 284.3. Elements meant to reach the right edge are sized from it.
constexpr double Largura = 297 - 2 * 6.35;

// The built-in layout: a page header that repeats supplier and document, one detail band per
// purchase, and a page footer. It reads no data, so it can be built before the pipelines are
// registered.
TRBModelo ModeloCompra()
{
    TRBModelo m;
    m.nome = U("Compras");
    m.largura = 297;
    m.altura = 210;
    const QString C = QStringLiteral("plCompra_Compra.");
    m.bandas << BandaRelatorio(
        B::CabecalhoPagina, 12,
        {Expressao(0, 110, QStringLiteral("[plIDFCFG.NOMEMP]"), 0, 0, 10), Texto(112, 20, U("Fornecedor:"), 0),
         Expressao(132, 30, QStringLiteral("[plCompra_Compra.FILFOR]/[plCompra_Compra.CODFOR]"), 0), Texto(164, 16, U("Compra:"), 0),
         Expressao(180, 40, QStringLiteral("[plCompra_Compra.CODSER]-[plCompra_Compra.SUBSER]/[plCompra_Compra.NUMNOT]"), 0),
         Texto(222, 12, U("Filial:"), 0), Expressao(234, 12, QStringLiteral("[plIDFCFG.CODFIL]"), 0),
         Texto(248, 14, U("Página:"), 0), Expressao(262, 20, QStringLiteral("[PAGE]"), 0, 2), Linha(10, Largura)});
    // The header block prints on four lines at y 0, 5, 10 and 15. On each line the x positions and
    // widths are set by hand so that neighbours do not overlap, with the last column ending at 282
    // of the 284.3 available; widening one field means moving those to its right.
    QVector<TRBElemento> d{
        // 1.
        Texto(0, 15, U("Compra:"), 0), Campo(15, 20, C + QStringLiteral("DATCMP"), 0, QStringLiteral("MM/dd/yyyy")),
        Texto(36, 15, U("Entrada:"), 0), Campo(51, 20, C + QStringLiteral("DATOPE"), 0, QStringLiteral("dd/MM/yyyy")),
        Texto(72, 17, U("Natureza:"), 0), Campo(89, 14, C + QStringLiteral("NATURE"), 0),
        Texto(104, 16, U("Espécie:"), 0), Campo(120, 16, C + QStringLiteral("ESPDOC"), 0),
        Texto(137, 10, U("Tipo:"), 0), Campo(147, 8, C + QStringLiteral("INTPMU"), 0),
        Texto(156, 12, U("Multa:"), 0), Campo(168, 18, C + QStringLiteral("VLTXMU"), 0, Dinheiro, 2),
        Texto(187, 12, U("Setor:"), 0), Campo(199, 12, C + QStringLiteral("CODSET"), 0),
        Texto(212, 13, U("Moeda:"), 0), Campo(225, 10, C + QStringLiteral("MOEJUR"), 0),
        Texto(236, 18, U("Vlr. Líq.:"), 0), Campo(254, 28, C + QStringLiteral("VLRLIQ"), 0, Dinheiro, 2),
        // 2.
        Texto(0, 15, U("Moeda:"), 5), Campo(15, 20, C + QStringLiteral("CODMOE"), 5),
        Texto(36, 15, U("Qtde:"), 5), Campo(51, 20, C + QStringLiteral("QTDTOT"), 5, QStringLiteral("#,0.00"), 2),
        Texto(72, 22, U("Vlr Compra:"), 5), Campo(94, 28, C + QStringLiteral("VLRTOT"), 5, Dinheiro, 2),
        Texto(124, 18, U("Correção:"), 5), Campo(142, 8, C + QStringLiteral("INCOJU"), 5),
        Texto(151, 10, U("Tipo:"), 5), Campo(161, 8, C + QStringLiteral("INTPJU"), 5),
        Texto(170, 14, U("Centro:"), 5), Campo(184, 14, C + QStringLiteral("CODCUS"), 5),
        Texto(199, 12, U("Valor:"), 5), Campo(211, 24, C + QStringLiteral("VLTXJU"), 5, Dinheiro, 2),
        Texto(236, 18, U("Desconto:"), 5), Campo(254, 28, C + QStringLiteral("DESCON"), 5, Dinheiro, 2),
        // 3.
        Texto(0, 12, U("Nome:"), 10), Campo(12, 60, QStringLiteral("plCompra_Fornecedor.ULTNOM"), 10),
        Texto(74, 24, U("Razão Social:"), 10), Campo(98, 80, QStringLiteral("plCompra_Fornecedor.NOMCLI"), 10),
        Texto(180, 12, U("Taxas:"), 10), Campo(192, 26, C + QStringLiteral("OUTTAX"), 10, Dinheiro, 2),
        Texto(220, 34, U("Subst. Tributária:"), 10), Campo(254, 28, C + QStringLiteral("SUBSTT"), 10, Dinheiro, 2),
        Texto(0, 22, U("Observação:"), 15), Campo(22, 260, C + QStringLiteral("OBSERV"), 15)};
    // Instalments and items side by side.
    TRBElemento parcelas = ElementoRelatorio(T::SubRelatorio, 0, 80, QStringLiteral("Parcelas"));
    // Starts below the observation line at 15. The items take the same y, which sets the two lists
    // side by side.
    parcelas.y = 21;
    // Inside a subreport the bare field names, such as NUMPAR, are read from this pipeline and not
    // from the purchase header.
    parcelas.pipeline = QStringLiteral("plCompra_PagCompra");
    {
        // The three columns end at 12 + 30 + 35 = 77, inside the 80 given to the subreport.
        auto modelo = std::make_shared<TRBModelo>();
        // Grouped by the instalment's number (its parts follow it); the group has no footer.
        modelo->bandas << BandaRelatorio(B::Titulo, 5,
                                         {Texto(0, 12, U("Nº")), Texto(12, 30, U("Vencimento")), Texto(42, 35, U("Valor"))})
                       << BandaRelatorio(B::CabecalhoGrupo, 0, {}, QStringLiteral("NUMPAR"))
                       << BandaRelatorio(B::Detalhe, 4.5,
                                         {Campo(0, 12, QStringLiteral("NUMPAR")), Campo(12, 30, QStringLiteral("DATVEN"), 0,
                                                                                        QStringLiteral("dd/MM/yyyy")),
                                          Campo(42, 35, QStringLiteral("VLRPAR"), 0, Dinheiro, 2)});
        parcelas.modelo = modelo;
    }
    // Begins 4 mm after the instalments' 80 and takes what is left of the page: 284.3 - 84 =
    // 200.3, enough for columns that end at 190.
    TRBElemento itens = ElementoRelatorio(T::SubRelatorio, 84, Largura - 84, QStringLiteral("Itens"));
    itens.y = 21;
    itens.pipeline = QStringLiteral("plCompra_Itens");
    {
        auto modelo = std::make_shared<TRBModelo>();
        // Each item takes a 9 mm band holding two lines: NOMSUB and NOMITSUB sit at 4.5, right
        // below DESMAT and ESPMAT and in the same columns.
        modelo->bandas << BandaRelatorio(B::Titulo, 5,
                                         {Texto(0, 10, U("Nº")), Texto(10, 30, U("Referência")), Texto(40, 18, U("Qtde")),
                                          Texto(58, 10, U("Un")), Texto(68, 26, U("Valor Item")), Texto(94, 16, U("IPI")),
                                          Texto(110, 16, U("ICMS")), Texto(130, 60, U("Descrição do produto"))})
                       << BandaRelatorio(B::Detalhe, 9,
                                         {Campo(0, 10, QStringLiteral("NUMITE")), Campo(10, 30, QStringLiteral("REFPRO")),
                                          Campo(40, 18, QStringLiteral("QTDMOV"), 0, QStringLiteral("#,0.00"), 2),
                                          Campo(58, 10, QStringLiteral("UNIMED")),
                                          Campo(68, 26, QStringLiteral("VLRMOV"), 0, Dinheiro, 2),
                                          Campo(94, 16, QStringLiteral("IPIITE"), 0, Dinheiro, 2),
                                          Campo(110, 16, QStringLiteral("ICMITE"), 0, Dinheiro, 2),
                                          Campo(130, 30, QStringLiteral("DESMAT")), Campo(160, 30, QStringLiteral("ESPMAT")),
                                          Campo(130, 30, QStringLiteral("NOMSUB"), 4.5), Campo(160, 30, QStringLiteral("NOMITSUB"), 4.5)});
        itens.modelo = modelo;
    }
    d << parcelas << itens;
    // The height of 30 leaves 9 mm below the y of 21 where both subreports start.
    m.bandas << BandaRelatorio(B::Detalhe, 30, d);
    m.bandas << BandaRelatorio(B::RodapePagina, 8,
                               {Linha(0, Largura), Expressao(0, 100, U("Zelvar Tarvix - Versão: [plIDFCFG.VERSAO]"), 1),
                                Expressao(120, Largura - 120, U("Emitido em [DATE] às [TIME] por [plIDFCFG.APEUSU]"), 1, 2)});
    return m;
}

// The header as the report reads it: the observation is rich text, printed as its plain text.
class TCompraPipeline : public TZQueryPipeline {
public:
    using TZQueryPipeline::TZQueryPipeline;
    // Every other field passes through as it is. The name is compared without regard to case, as
    // templates may spell it either way, and a null observation stays null instead of becoming an
    // empty text.
    QVariant Valor(const QString& campo) const override
    {
        QVariant v = TZQueryPipeline::Valor(campo);
        if (campo.compare(QLatin1String("OBSERV"), Qt::CaseInsensitive) == 0 && !v.isNull())
            v = ConverteRtfTexto(v.toString());
        return v;
    }
};
} // namespace

// The datasets belong to dm, and the pipelines read them through plain pointers, so dm has to
// outlive this window.
TfrmReportCompras::TfrmReportCompras(TdmRegCompras* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmReportCompras"));
    setWindowTitle(QStringLiteral("Report Builder - Compras"));
    m_compra = std::make_unique<TCompraPipeline>(dm->qrDin_Compra);
    // The report runs over the header through a pipeline of its own, so that the fields the
    // layout names "plCompra_Compra.<field>" are read from the named one.
    m_principal = std::make_unique<TCompraPipeline>(dm->qrDin_Compra);
    m_itens = std::make_unique<TZQueryPipeline>(dm->qr_Produto);
    m_parcelas = std::make_unique<TZQueryPipeline>(dm->PagCompra);
    m_fornecedor = std::make_unique<TZQueryPipeline>(dm->Fornecedor);
    m_servicos = std::make_unique<TZQueryPipeline>(dm->qr_Servicos);
    // The linked order items, and the characterisations of the current item's product and
    // grade item and of the supplier and its address (the data module reopens them as the
    // header and the items move while its characterisations are switched on).
    m_pedido = std::make_unique<TZQueryPipeline>(dm->qrDin_Pedido);
    m_crtPro = std::make_unique<TZQueryPipeline>(dm->qr_CrtPro);
    m_crtCli = std::make_unique<TZQueryPipeline>(dm->qr_CrtCli);
    m_crtEnd = std::make_unique<TZQueryPipeline>(dm->qr_CrtEnd);
    m_crtGra = std::make_unique<TZQueryPipeline>(dm->qr_CrtGra);
    // A single row held in memory; the order of these names must match the order of the values
    // given to AdicionaLinha below.
    m_idfcfg = std::make_unique<TRBMemPipeline>(QStringList{QStringLiteral("NOMEMP"), QStringLiteral("CODFIL"),
                                                            QStringLiteral("APEUSU"), QStringLiteral("VERSAO")});
    QString nomemp;
    // The company name is only a heading: if the query fails it stays blank and the window still
    // opens.
    try {
        nomemp = dm->Conexao()->ExecSQLScalar(QStringLiteral("SELECT NOMEMP FROM ZV_CFG")).toString();
    } catch (...) {
    }
    m_idfcfg->AdicionaLinha({nomemp, FilialAtual, ApelidoUsuario, VersaoBase});
    rpCompra = new TRBReport(this);
    rpCompra->setObjectName(QStringLiteral("rpCompra"));
    rpCompra->Modelo = ModeloCompra();
    dsCompra = new TRBDesigner(this);
    dsCompra->setObjectName(QStringLiteral("dsCompra"));
    dsCompra->setProperty("Caption", QStringLiteral("Report Builder - Compras"));
    dsCompra->Report = rpCompra;
    // The empty name registers the pipeline that drives the report; the others are looked up by
    // the names used in the layout.
    rpCompra->DefinePipeline(QString(), m_principal.get());
    rpCompra->DefinePipeline(QStringLiteral("plCompra_Compra"), m_compra.get());
    rpCompra->DefinePipeline(QStringLiteral("plCompra_Itens"), m_itens.get());
    rpCompra->DefinePipeline(QStringLiteral("plCompra_PagCompra"), m_parcelas.get());
    rpCompra->DefinePipeline(QStringLiteral("plCompra_Fornecedor"), m_fornecedor.get());
    // The built-in layout uses neither this pipeline nor the order and pl_Crt ones; a layout that
    // does must spell these names exactly.
    rpCompra->DefinePipeline(QStringLiteral("plCompra_Servicos"), m_servicos.get());
    rpCompra->DefinePipeline(QStringLiteral("plCompra_Pedido"), m_pedido.get());
    rpCompra->DefinePipeline(QStringLiteral("pl_CrtPro"), m_crtPro.get());
    rpCompra->DefinePipeline(QStringLiteral("pl_CrtCli"), m_crtCli.get());
    rpCompra->DefinePipeline(QStringLiteral("pl_CrtEnd"), m_crtEnd.get());
    rpCompra->DefinePipeline(QStringLiteral("pl_CrtGra"), m_crtGra.get());
    rpCompra->DefinePipeline(QStringLiteral("plIDFCFG"), m_idfcfg.get());
}

TfrmReportCompras::~TfrmReportCompras()
{
    // The reports must go first: the unique_ptr members are released right after this body, before
    // QWidget deletes its children, so a report left alive would point to destroyed pipelines. The
    // loop runs over a returned list, so deleting children does not disturb it.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
