/*
 * Builds the built-in layout of a landscape list of outgoing goods movements and the holder that
 * prints it. One column table drives both the page headings and the detail fields, so the two stay
 * aligned as a running x moves across a width of 277. The holder wraps the data module's query in
 * a pipeline that adds one computed field, the cancelled mark, and gives layout and pipeline to
 * the report. That pipeline belongs to the holder and has to outlive the report reading it.
 */
#include "ZVRSAIMV.h"

#include "ZVDSAIMV.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVURelPipeline.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

TRBElemento El(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
               const QString& formato = QString(), int alinhamento = 0, bool negrito = false)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = 7;
    e.negrito = negrito;
    return e;
}

struct TColuna {
    const char* titulo;
    const char* campo;
    double largura;
    const char* formato;
};
// The widths add up to 261, which leaves 16 of the 277 for the "Cancelado?" column placed after
// the loop; a wider or extra column takes its room from there. The last value also picks the
// alignment: a format starting with '#' goes right, "=" is centred, and the rest go left.
const TColuna Colunas[] = {{"Nome do cliente", "NOMCLI", 30, ""},
                           {"Sobrenome ou fantasia", "ULTNOM", 28, ""},
                           {"Cód. Filial", "CODFIL", 13, ""},
                           {"Num. ECF", "NUMECF", 12, ""},
                           {"Cód. Série", "CODSER", 12, ""},
                           {"Data e hora da operação", "DATHOR", 31, "dd/MM/yyyy hh:mm:ss"},
                           {"Valor dos Itens", "VLRNOT", 20, "#,0.00"},
                           {"Valor Líq. da Nota", "VLRLIQ", 23, "#,0.00"},
                           {"Estado", "FLGEST", 12, "="},
                           {"Natureza da Operação", "NATURE", 34, ""},
                           {"Qtde Custo Médio", "QTD_CM", 22, "#,0.00"},
                           {"Valor Total do Item", "VLRMOV", 24, "#,0.00"}};
} // namespace

TRBModelo ModeloSaidasMovimentacao()
{
    TRBModelo m;
    m.nome = QStringLiteral("Movimentação de saídas de mercadorias");
    m.largura = 297;
    m.altura = 210;
    QVector<TRBElemento> cabecalho{
        El(T::Texto, 0, 0, 200, QStringLiteral("Dados da movimentação de saídas de mercadorias"), QString(), QString(), 0, true),
        El(T::Expressao, 227, 0, 50, QStringLiteral("Página: [PAGE]"), QString(), QString(), 2)};
    QVector<TRBElemento> linha;
    double x = 0;
    for (const TColuna& c : Colunas) {
        const bool numero = QByteArray(c.formato).startsWith('#');
        const bool centro = QByteArray(c.formato) == "=";
        const int alinhamento = numero ? 2 : centro ? 1 : 0;
        // One unit less than the column width keeps a gap between neighbouring columns.
        TRBElemento titulo = El(T::Texto, x, 6, c.largura - 1, QString::fromUtf8(c.titulo), QString(), QString(), alinhamento, true);
        titulo.tamanho = 6;
        cabecalho << titulo;
        // "=" is only an alignment marker, so the field gets an empty format in its place.
        linha << El(T::Campo, x, 0, c.largura - 1, QString(), QString::fromLatin1(c.campo),
                    centro ? QString() : QString::fromLatin1(c.formato), alinhamento);
        x += c.largura;
    }
    cabecalho << El(T::Texto, x, 6, 277 - x, QStringLiteral("Cancelado?"), QString(), QString(), 1, true);
    // The tick of a cancelled item: a box, marked with an X when FLGCAN is 'T'.
    TRBElemento caixa = ElementoRelatorio(T::Caixa, x + (277 - x) / 2 - 1.5, 3, QString());
    // With x at 261 the box starts at 261 + 8 - 1.5 = 267.5 and is 3 wide, so it sits in the
    // middle of the last column, under the centred X.
    caixa.y = 0.7;
    caixa.altura = 3;
    linha << caixa << El(T::Campo, x, 0, 277 - x, QString(), QStringLiteral("MARCA_CANCELADO"), QString(), 1);
    TRBElemento traco = ElementoRelatorio(T::Linha, 0, 277, QString());
    traco.y = 11;
    traco.altura = 0;
    cabecalho << traco;
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 12, cabecalho);
    m.bandas << BandaRelatorio(B::Detalhe, 4.5, linha);
    m.bandas << BandaRelatorio(B::RodapePagina, 6,
                               {El(T::Expressao, 0, 1, 150, QStringLiteral("Emitido em [DATE] às [TIME]"))});
    return m;
}

namespace {
// The list's rows, with MARCA_CANCELADO "X" for a cancelled item (FLGCAN 'T').
class TPipelineSaidas : public TZQueryPipeline {
public:
    using TZQueryPipeline::TZQueryPipeline;
    QVariant Valor(const QString& campo) const override
    {
        // The layout asks for MARCA_CANCELADO like a column, but its value is worked out here from
        // FLGCAN; a null FLGCAN gives an empty mark.
        if (campo.compare(QLatin1String("MARCA_CANCELADO"), Qt::CaseInsensitive) == 0)
            return TZQueryPipeline::Valor(QStringLiteral("FLGCAN")).toString() == QLatin1String("T") ? QStringLiteral("X")
                                                                                                    : QString();
        return TZQueryPipeline::Valor(campo);
    }
};
} // namespace

TfrmReportSaidasMovimentacao::TfrmReportSaidasMovimentacao(TdmSaidasMovimentacao* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmReportSaidasMovimentacao"));
    setWindowTitle(QStringLiteral("Report Builder - Paf-Ecf Movimentação de saídas de mercadorias"));
    m_vendas = std::make_unique<TPipelineSaidas>(dm->QryVendas);
    rpSaidasMovimentacao = new TRBReport(this);
    rpSaidasMovimentacao->setObjectName(QStringLiteral("rpSaidasMovimentacao"));
    rpSaidasMovimentacao->Modelo = ModeloSaidasMovimentacao();
    // The same pipeline is registered under the empty name and under plVendas, so both names lead
    // to the same rows.
    rpSaidasMovimentacao->DefinePipeline(QString(), m_vendas.get());
    rpSaidasMovimentacao->DefinePipeline(QStringLiteral("plVendas"), m_vendas.get());
    dsMovimenta = new TRBDesigner(this);
    dsMovimenta->setObjectName(QStringLiteral("dsMovimenta"));
    dsMovimenta->Report = rpSaidasMovimentacao;
}

// Members are destroyed after this body but before QWidget deletes its children, so a report left
// to its parent would outlive m_vendas.
TfrmReportSaidasMovimentacao::~TfrmReportSaidasMovimentacao()
{
    // The report (when the report window did not free it already) goes before the pipelines
    // it reads.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
