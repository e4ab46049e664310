/*
 * Builds the built-in layout of the stock entries report and the widget that holds the report.
 * ModeloLancamentosPadrao turns one table of columns into two parallel lists, titles for the page
 * header and fields for the detail band, and places the totals from the same x positions.
 * TfrmImpLan wraps the entries of its data module in a pipeline, hands it and the layout to the
 * report and points the designer at that report. The pipeline has to outlive the report.
 */
#include "ZVRLCEST.h"

#include "ZVDLCEST.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVURelPipeline.h"
#include "ZVUSessao.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

// Elements of the bands; the column titles sit below the header's first line.
TRBElemento Elemento(T tipo, double x, double largura, const QString& texto, const QString& campo = QString(),
                     const QString& formato = QString(), int alinhamento = 0, bool negrito = false)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = 0;
    e.tamanho = 8;
    e.negrito = negrito;
    return e;
}

// Titles carry accents and are read as UTF-8; field names are plain ASCII.
struct Coluna {
    const char* titulo;
    const char* campo;
    double largura;
    bool dinheiro;
};
} // namespace

TRBModelo ModeloLancamentosPadrao()
{
    TRBModelo m;
    m.nome = QStringLiteral("Lançamentos de Estoque");
    m.largura = 297;
    m.altura = 210;
    const QString dinheiro = QStringLiteral("$#,0.00;-$#,0.00");
    // Filial, Motivo, Referência, Produto, Vlr. Unit., Qtd., Vlr. Tot., Documento, De, Para,
    // Res. Origem, Res. Destino: 277 mm across the landscape page.
    const Coluna colunas[] = {{"Filial", "CODFIL", 12, false},          {"Motivo", "DESLAN", 30, false},
                              {"Referência", "REFERENCIA", 24, false},  {"Produto", "DESMAT", 45, false},
                              {"Vlr. Unit.", "VLRUNT", 20, true},       {"Qtd.", "QTDMOV", 16, false},
                              {"Vlr. Tot.", "VLRMOV", 22, true},        {"Documento", "DOCUME", 26, false},
                              {"De", "MULORI", 20, false},              {"Para", "MULDES", 20, false},
                              {"Res. Origem", "USUORI", 21, false},     {"Res. Destino", "USUDES", 21, false}};
    QVector<TRBElemento> titulos, campos;
    // x is the left edge of the next column. With these widths xQtd becomes 131, xVlr 147, and x
    // ends at 277, the length of the rule under the titles.
    double x = 0, xQtd = 0, xVlr = 0;
    for (const Coluna& c : colunas) {
        // Quantity is a number but not money, so its field name is tested to give it the numeric
        // alignment with optional decimals.
        const bool numero = c.dinheiro || QLatin1String(c.campo) == QLatin1String("QTDMOV");
        titulos << Elemento(T::Texto, x, c.largura, QString::fromUtf8(c.titulo), QString(), QString(), numero ? 2 : 0, true);
        titulos.last().y = 12;
        campos << Elemento(T::Campo, x, c.largura, QString(), QString::fromLatin1(c.campo),
                           c.dinheiro ? dinheiro : (numero ? QStringLiteral("#,##0.####") : QString()), numero ? 2 : 0);
        if (QLatin1String(c.campo) == QLatin1String("QTDMOV"))
            xQtd = x;
        if (QLatin1String(c.campo) == QLatin1String("VLRMOV"))
            xVlr = x;
        x += c.largura;
    }
    TRBElemento linha = ElementoRelatorio(T::Linha, 0, x, QString());
    linha.y = 17;
    linha.altura = 0;
    titulos << Elemento(T::Expressao, 0, 180, QStringLiteral("[IDFCFG.NOMEMP]"), QString(), QString(), 0, true)
            << Elemento(T::Expressao, 180, 50, QStringLiteral("Filial: [IDFCFG.CODFIL]"))
            << Elemento(T::Expressao, 230, 47, QStringLiteral("Página: [PAGE]"), QString(), QString(), 2) << linha;
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 19, titulos);
    m.bandas << BandaRelatorio(B::Detalhe, 5, campos);
    // Each total is 30 mm wide, more than its column, and starts further left so that both end at
    // the same point: 131 - 14 + 30 = 147 and 147 - 8 + 30 = 169. A new column width needs new
    // offsets here.
    m.bandas << BandaRelatorio(B::Sumario, 7,
                               {Elemento(T::Texto, 0, 40, QStringLiteral("Totais"), QString(), QString(), 0, true),
                                Elemento(T::Expressao, xQtd - 14, 30, QStringLiteral("[SUM:QTDMOV]"), QString(),
                                         QStringLiteral("#,##0.####"), 2, true),
                                Elemento(T::Expressao, xVlr - 8, 30, QStringLiteral("[SUM:VLRMOV]"), QString(), dinheiro, 2,
                                         true)});
    m.bandas << BandaRelatorio(
        B::RodapePagina, 6,
        {Elemento(T::Expressao, 0, 140, NomeModulo + QStringLiteral(" - Versão: [IDFCFG.VEREXE]")),
         Elemento(T::Expressao, 140, 137, QStringLiteral("Emitido em [DATE] às [TIME] por [IDFCFG.APEUSU]"), QString(),
                  QString(), 2)});
    return m;
}

TfrmImpLan::TfrmImpLan(TdmLcto* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmImpLan"));
    m_lancamentos = std::make_unique<TZQueryPipeline>(dm->Lancamento);
    rpLanEst = new TRBReport(this);
    rpLanEst->setObjectName(QStringLiteral("rpLanEst"));
    rpLanEst->Modelo = ModeloLancamentosPadrao();
    rpLanEst->DefinePipeline(QString(), m_lancamentos.get());
    // Both names lead to one pipeline object, so a template that names plLanEst and the built-in
    // layout, which names none, read the same rows.
    rpLanEst->DefinePipeline(QStringLiteral("plLanEst"), m_lancamentos.get());
    dsLanEst = new TRBDesigner(this);
    dsLanEst->setObjectName(QStringLiteral("dsLanEst"));
    dsLanEst->Report = rpLanEst;
}

// Qt deletes child objects in the base class destructor, which runs after m_lancamentos is
// destroyed; hence the explicit loop.
TfrmImpLan::~TfrmImpLan()
{
    // The report goes before the pipeline it reads.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
