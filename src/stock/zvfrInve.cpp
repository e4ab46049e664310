/*
 * Defines the two printed forms of an inventory, the count sheet and the conference sheet, and a
 * widget that holds a report and a designer for each. One builder produces both models, with a
 * flag adding the extra header line and the stock column. The models name their data by field, and
 * the widget's constructor connects those names to the item and header datasets through two
 * pipelines shared by both reports.
 */
#include "zvfrInve.h"

#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVURelPipeline.h"
#include "ZVUSessao.h"
#include "ZvdInven.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

// Adds to ElementoRelatorio what it does not take as arguments: the vertical position within the
// band, the bold flag and a fixed size of 8.
TRBElemento Elemento(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
                     const QString& formato = QString(), int alinhamento = 0, bool negrito = false)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = 8;
    e.negrito = negrito;
    return e;
}

struct Coluna {
    const char* titulo;
    const char* campo;  // empty: the box for the counted quantity
    double largura;
};

// Lays out an A4 page in millimetres. With margins of 6.35 on each side, the usable width is 210 -
// 12.7 = 197.3, and x and y start at the band's own corner. The header band is filled along with
// the detail band, so titles and values share the same x.
TRBModelo ModeloInventario(bool conferencia)
{
    TRBModelo m;
    m.nome = conferencia ? QStringLiteral("Conferência de Inventário") : QStringLiteral("Contagem de Inventário");
    m.largura = 210;
    m.altura = 297;
    m.esquerda = m.direita = m.superior = m.inferior = 6.35;
    const double util = 210 - 2 * 6.35;
    QVector<TRBElemento> cab;
    cab << Elemento(T::Expressao, 0, 0, 120, QStringLiteral("[IDFCFG.NOMEMP]"), {}, {}, 0, true)
        << Elemento(T::Expressao, 120, 0, 40, QStringLiteral("Filial: [IDFCFG.CODFIL]"))
        << Elemento(T::Expressao, 160, 0, util - 160, QStringLiteral("Página: [PAGE]"), {}, {}, 2)
        << Elemento(T::Texto, 0, 5, 100, m.nome, {}, {}, 0, true)
        << Elemento(T::Expressao, 100, 5, util - 100, QStringLiteral("[Inventario.CODFIL] / [Inventario.SEQUEN]"), {}, {}, 2)
        << Elemento(T::Expressao, 0, 10, util, QStringLiteral("Título: [Inventario.TITINV]"))
        << Elemento(T::Texto, 0, 15, 28, QStringLiteral("Data de Criação:"))
        << Elemento(T::Campo, 28, 15, 30, {}, QStringLiteral("Inventario.DATCRI"), QStringLiteral("dd/MM/yyyy"))
        << Elemento(T::Texto, 60, 15, 36, QStringLiteral("Data de Encerramento:"))
        << Elemento(T::Campo, 96, 15, 30, {}, QStringLiteral("Inventario.DATENC"), QStringLiteral("dd/MM/yyyy"))
        << Elemento(T::Expressao, 0, 20, 60, QStringLiteral("CRIADOR [Inventario.CRIADOR]"))
        << Elemento(T::Expressao, 60, 20, 60, QStringLiteral("ENCERRADOR [Inventario.ENCERRADOR]"))
        << Elemento(T::Expressao, 120, 20, util - 120, QStringLiteral("Sub-estoque: [Inventario.DESMUL]"));
    // This extra line sits at y 25, where the count sheet already has room for its column titles;
    // that is why yTitulos moves from 26 to 31 for the conference.
    if (conferencia)
        cab << Elemento(T::Expressao, 0, 25, 50, QStringLiteral("Sequencia: [Inventario.SEQUEN]"))
            << Elemento(T::Expressao, 50, 25, 30, QStringLiteral("Situação: [Inventario.FLGEST]"))
            << Elemento(T::Expressao, 80, 25, 55, QStringLiteral("Criador: [Inventario.FILCRI]/[Inventario.CODCRI]"))
            << Elemento(T::Expressao, 135, 25, util - 135,
                        QStringLiteral("Encerrador: [Inventario.FILENC]/[Inventario.CODENC]"));
    const double yTitulos = conferencia ? 31 : 26;
    QVector<Coluna> colunas = {{"Nº", "NUMITE", 10},        {"REFPRO", "REFPRO", 26},   {"Descrição", "DESMAT", 50},
                               {"Divisão", "ITEDIV", 18},   {"Sub Divisão", "ITESUB", 18}, {"UN", "UNIMED", 10}};
    if (conferencia)
        colunas << Coluna{"Estoque", "QTDEST", 16};
    // The last column takes the remaining width. The fixed ones add up to 132 + 18 = 150, or 166
    // with the 16 of QTDEST, leaving 47.3 or 31.3. When a column width changes, 150 and 166 must
    // change with it, or the table no longer ends at the margin.
    colunas << Coluna{"Estoque", "", 18} << Coluna{"Localização", "LOCALI", conferencia ? util - 166 : util - 150};
    QVector<TRBElemento> det;
    double x = 0;
    for (const Coluna& c : colunas) {
        const QString campo = QString::fromLatin1(c.campo);
        // The empty field name counts as numeric too, so the title above the handwriting box is
        // aligned like the other quantity titles.
        const bool numero = campo == QLatin1String("NUMITE") || campo == QLatin1String("QTDEST") || campo.isEmpty();
        cab << Elemento(T::Texto, x, yTitulos, c.largura, QString::fromUtf8(c.titulo), {}, {}, numero ? 2 : 0, true);
        if (campo.isEmpty()) {
            // The box is inset by 1 on each side, so a column of 18 gets a box 16 wide; 0.5 + 5
            // keeps it inside the detail band's height of 7, with a gap between the boxes of
            // successive rows.
            TRBElemento caixa = Elemento(T::Caixa, x + 1, 0.5, c.largura - 2, QString());
            caixa.altura = 5;
            det << caixa;
        } else if (campo == QLatin1String("DESMAT")) {
            // Description and ESPMAT share one cell, which takes an expression because a field
            // element is bound to a single field.
            det << Elemento(T::Expressao, x, 1, c.largura, QStringLiteral("[DESMAT] [ESPMAT]"));
        } else {
            det << Elemento(T::Campo, x, 1, c.largura, {}, campo,
                            campo == QLatin1String("QTDEST") ? QStringLiteral("#,##0.00") : QString(), numero ? 2 : 0);
        }
        x += c.largura;
    }
    TRBElemento linha = ElementoRelatorio(T::Linha, 0, util, QString());
    // The rule lies 5 below the titles and the band ends 1 further down: at 36 and 37 for the
    // conference, 31 and 32 for the count.
    linha.y = yTitulos + 5;
    linha.altura = 0;
    cab << linha;
    m.bandas << BandaRelatorio(B::CabecalhoPagina, yTitulos + 6, cab);
    m.bandas << BandaRelatorio(B::Detalhe, 7, det);
    m.bandas << BandaRelatorio(
        B::RodapePagina, 6,
        {Elemento(T::Expressao, 0, 0, 110, NomeModulo + QStringLiteral(" - Versão: [IDFCFG.VEREXE]")),
         Elemento(T::Expressao, 110, 0, util - 110, QStringLiteral("Emitido em [DATE] às [TIME] por [IDFCFG.APEUSU]"), {},
                  {}, 2)});
    return m;
}
} // namespace

TRBModelo ModeloInventarioContagem() { return ModeloInventario(false); }
TRBModelo ModeloInventarioConferencia() { return ModeloInventario(true); }

TfrmReportInventario::TfrmReportInventario(TdmInventario* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmReportInventario"));
    setWindowTitle(QStringLiteral("Report Builder - Inventário"));
    m_itens = std::make_unique<TZQueryPipeline>(dm->Itens);
    m_cabecalho = std::make_unique<TZQueryPipeline>(dm->Inventario);
    // The first two parameters are references to the member pointers, so each call fills in the
    // members for one form.
    auto monta = [this](TRBReport*& rp, TRBDesigner*& ds, const char* nomeRp, const char* nomeDs, const TRBModelo& m) {
        rp = new TRBReport(this);
        rp->setObjectName(QString::fromLatin1(nomeRp));
        rp->Modelo = m;
        // The items are registered under an empty name as well because the detail band uses bare
        // names such as NUMITE, while the page header qualifies its fields with "Inventario.".
        rp->DefinePipeline(QString(), m_itens.get());
        rp->DefinePipeline(QStringLiteral("Itens"), m_itens.get());
        rp->DefinePipeline(QStringLiteral("Inventario"), m_cabecalho.get());
        ds = new TRBDesigner(this);
        ds->setObjectName(QString::fromLatin1(nomeDs));
        ds->Report = rp;
    };
    monta(rpInventarioContagem, dsInventarioContagem, "rpInventarioContagem", "dsInventarioContagem",
          ModeloInventarioContagem());
    monta(rpInventarioConferencia, dsInventarioConferencia, "rpInventarioConferencia", "dsInventarioConferencia",
          ModeloInventarioConferencia());
}

TfrmReportInventario::~TfrmReportInventario()
{
    // The reports hold raw pointers to the pipelines. Left to Qt, they would be deleted in the
    // QWidget destructor, after the unique_ptr members had already freed the pipelines, so they
    // are deleted here first. findChildren returns its own list, which stays valid while the
    // children disappear.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
