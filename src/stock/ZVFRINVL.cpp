/*
 * Builds the page layout of the inventory book and the widget that joins it to its data. The
 * layout function places the fixed header elements, then derives column titles and detail fields
 * from one table, and finally adds the header, detail, summary and footer bands. The constructor
 * registers the book and branch pipelines under the names that the layout's expressions use. As
 * the pipelines are members and the report is a child object, the destructor deletes the report
 * first.
 */
#include "ZVFRINVL.h"

#include "ZVDINVLE.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVURelPipeline.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

// Wraps ElementoRelatorio to add the vertical position, the size of 8 used for the text and the
// bold flag; titles and totals pass true for bold, data fields leave it off.
TRBElemento Elemento(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
                     const QString& formato = QString(), int alinhamento = 0, bool negrito = false)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = 8;
    e.negrito = negrito;
    return e;
}
// Decodes a narrow literal as UTF-8. The accented titles kept as const char* in the column table
// need this, since reading them as Latin-1 would turn each accented letter into two characters.
QString S(const char* t) { return QString::fromUtf8(t); }
} // namespace

TRBModelo ModeloInventarioLegalPadrao()
{
    TRBModelo m;
    m.nome = S("Inventário");
    const QString valor = QStringLiteral("#,0.00");
    // The header starts with the fixed elements; the loop below appends the column titles to the
    // same list. Expressions such as [Filial.RAZSOC] rely on the constructor registering a
    // pipeline named exactly Filial.
    QVector<TRBElemento> cabecalho{
        Elemento(T::Texto, 0, 0, 190, S("INVENTÁRIO"), QString(), QString(), 1, true),
        Elemento(T::Texto, 0, 6, 25, QStringLiteral("EMPRESA:"), QString(), QString(), 0, true),
        Elemento(T::Expressao, 25, 6, 115, QStringLiteral("[Filial.RAZSOC]")),
        Elemento(T::Texto, 145, 6, 20, QStringLiteral("FOLHA:"), QString(), QString(), 0, true),
        Elemento(T::Expressao, 165, 6, 25, QStringLiteral("[PAGE:1]"), QString(), QString(), 2),
        Elemento(T::Texto, 0, 11, 25, QStringLiteral("INSC. EST.:"), QString(), QString(), 0, true),
        Elemento(T::Expressao, 25, 11, 60, QStringLiteral("[Filial.INSEST]")),
        Elemento(T::Texto, 95, 11, 15, QStringLiteral("CNPJ:"), QString(), QString(), 0, true),
        Elemento(T::Expressao, 110, 11, 50, QStringLiteral("[Filial.CNPJ]")),
        Elemento(T::Texto, 0, 16, 45, QStringLiteral("ESTOQUES EXISTENTES EM:"), QString(), QString(), 0, true),
        Elemento(T::Expressao, 45, 16, 30, QStringLiteral("[Filial.DATA]"), QString(), QStringLiteral("dd/MM/yyyy")),
        Elemento(T::Texto, 110, 16, 40, QStringLiteral("Valor trasportado:"), QString(), QString(), 0, true),
        Elemento(T::Expressao, 150, 16, 40, QStringLiteral("[CARRY:CUSTOTOT]"), QString(), valor, 2),
    };
    // One row describes a column for both bands, so a title and the field under it share position,
    // width and alignment.
    struct Coluna {
        const char* titulo;
        const char* campo;
        double largura;
        const char* formato;
        int alinhamento;
    };
    // The widths add up to 18 + 32 + 52 + 22 + 16 + 24 + 26 = 190, the width of the title line.
    // The totals are placed by hand at 150 with width 40, so they end at the same right edge; a
    // change of widths has to keep that sum or move them too.
    const Coluna colunas[] = {{"NCM", "CODFIS", 18, "", 0},
                              {"Código", "CODIGO", 32, "", 0},
                              {"Descrição", "NOMPRO", 52, "", 0},
                              {"Quant. Un.", "QTDEST", 22, "#,0.000;(#,0.000)", 2},
                              {"Unidade", "UNIMED", 16, "", 1},
                              {"Custo Unit.", "CUSTOUNI", 24, "#,0.0000", 2},
                              {"Valor Total", "CUSTOTOT", 26, "#,0.00", 2}};
    QVector<TRBElemento> detalhe;
    // x is the left edge of the next column: 0, 18, 50, 102, 124, 140, 164. After the loop it
    // holds 190, the full width, which the rule below uses as its length.
    double x = 0;
    for (const Coluna& c : colunas) {
        cabecalho << Elemento(T::Texto, x, 23, c.largura, S(c.titulo), QString(), QString(), c.alinhamento, true);
        detalhe << Elemento(T::Campo, x, 0, c.largura, QString(), QString::fromLatin1(c.campo), QString::fromLatin1(c.formato),
                            c.alinhamento);
        x += c.largura;
    }
    TRBElemento linha = ElementoRelatorio(T::Linha, 0, x, QString());
    linha.y = 28;
    linha.altura = 0;
    cabecalho << linha;
    // The bands are made once both element lists are complete, as the loop and the rule have added
    // to them until here.
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 30, cabecalho);
    m.bandas << BandaRelatorio(B::Detalhe, 5, detalhe);
    m.bandas << BandaRelatorio(B::Sumario, 7,
                               {Elemento(T::Texto, 110, 1, 40, QStringLiteral("Total Geral:"), QString(), QString(), 0, true),
                                Elemento(T::Expressao, 150, 1, 40, QStringLiteral("[SUM:CUSTOTOT]"), QString(), valor, 2, true)});
    // The running sum at the foot pairs with the carried value in the header: if page one adds up
    // to 100 and page two to 50, the feet show 100 and 150, and the head of page two shows 100.
    m.bandas << BandaRelatorio(
        B::RodapePagina, 7,
        {Elemento(T::Texto, 110, 1, 40, QStringLiteral("Saldo a Transportar:"), QString(), QString(), 0, true),
         Elemento(T::Expressao, 150, 1, 40, QStringLiteral("[RUNSUM:CUSTOTOT]"), QString(), valor, 2, true)});
    return m;
}

TfrmReportInventarioLegal::TfrmReportInventarioLegal(TdmInventarioLegal* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmReportInventarioLegal"));
    m_livro = std::make_unique<TZQueryPipeline>(dm->qrLivro);
    m_filial = std::make_unique<TZQueryPipeline>(dm->qrFilial);
    rpInv = new TRBReport(this);
    rpInv->setObjectName(QStringLiteral("rpInv"));
    rpInv->Modelo = ModeloInventarioLegalPadrao();
    // The empty name serves the detail fields and the sums, which name CUSTOTOT and the others
    // without a pipeline.
    rpInv->DefinePipeline(QString(), m_livro.get());
    rpInv->DefinePipeline(QStringLiteral("plLivro"), m_livro.get());
    rpInv->DefinePipeline(QStringLiteral("Filial"), m_filial.get());
    dsInv = new TRBDesigner(this);
    dsInv->setObjectName(QStringLiteral("dsInv"));
    dsInv->Report = rpInv;
}

// Deletes the reports while m_livro and m_filial still exist. Left to the base class destructor,
// they would go after those members and hold dangling pipeline pointers in between.
TfrmReportInventarioLegal::~TfrmReportInventarioLegal()
{
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
