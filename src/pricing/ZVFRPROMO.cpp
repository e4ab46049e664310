/*
 * Builds the landscape promotions report and the widget that holds it. ModeloPromocaoPadrao turns
 * the kColunas table into bands through Elemento and Regua, and the constructor gives that model
 * to rpPromocao, then ties the report to its pipelines and to the designer. CriaFrmReportPromocao
 * keeps one shared holder in frmReportPromocao; the destructor clears that pointer when the shared
 * holder dies, so the next call builds a new one.
 */
#include "ZVFRPROMO.h"

#include "ZVFDUMMY.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVURegistroJanelas.h"
#include "ZVURelPipeline.h"
#include "ZvdPromo.h"

TfrmReportPromocao* frmReportPromocao = nullptr;

TfrmReportPromocao* CriaFrmReportPromocao()
{
    if (!frmReportPromocao)
        frmReportPromocao = new TfrmReportPromocao(CriaDmPromocoes());
    return frmReportPromocao;
}

static TRegistraCriacaoInicial s_registro(300, "frmReportPromocao", [](QObject*) -> QObject* { return CriaFrmReportPromocao(); });

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

// Landscape A4 with 6.35 mm margins: 284.3 mm across.
constexpr double kMargem = 6.35;
constexpr double kLargura = 297 - 2 * kMargem;

TRBElemento Elemento(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
                     const QString& formato = QString(), int alinhamento = 0, bool negrito = false, double tamanho = 8)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = tamanho;
    e.negrito = negrito;
    return e;
}

// Zero height keeps the line horizontal; it spans the whole printable width.
TRBElemento Regua(double y, double espessura)
{
    TRBElemento l = ElementoRelatorio(T::Linha, 0, kLargura, QString());
    l.y = y;
    l.altura = 0;
    l.espessura = espessura;
    return l;
}

struct TColunaRelPromocao {
    const char* titulo;
    const char* campo;  // null: the running line number
    double largura;
    int alinhamento;
    const char* formato;
};

// The widths add up to 282 mm against the 284.3 mm of kLargura, so widening columns by more than
// 2.3 mm in all runs past the right margin.
const TColunaRelPromocao kColunas[] = {
    {"Ordem", nullptr, 14, 2, ""},
    {"Referência", "REFPRO", 32, 0, ""},
    {"Descrição do Produto", "DESMAT", 72, 0, ""},
    {"Valor", "PRECOP", 24, 2, "$#,0.00;-$#,0.00"},
    {"Início", "DATINI", 22, 1, "dd/MM/yyyy"},
    {"Filial", "FILPRO", 14, 1, ""},
    {"Ref. Básica", "REFBAS", 30, 0, ""},
    {"Divisão", "ITEDIV", 26, 0, ""},
    {"Sub-Divisão", "ITESUB", 26, 0, ""},
    {"Fim", "DATVAL", 22, 1, "dd/MM/yyyy"},
};
} // namespace

TRBModelo ModeloPromocaoPadrao()
{
    TRBModelo m;
    m.nome = QStringLiteral("Padrão");
    m.largura = 297;
    m.altura = 210;
    m.esquerda = m.direita = m.superior = m.inferior = kMargem;
    QVector<TRBElemento> titulos, detalhe;
    titulos << Elemento(T::Expressao, kLargura - 40, 0, 40, QStringLiteral("Página: [PAGE]"), {}, {}, 2);
    double x = 0;
    // Title and detail take the same x and width from one row of the table, so they stay aligned.
    // "Valor", for example, starts at 14 + 32 + 72 = 118 mm in both bands.
    for (const TColunaRelPromocao& c : kColunas) {
        // The line number keeps a little room before the reference.
        const double largura = c.largura - (c.campo ? 0 : 4);
        titulos << Elemento(T::Texto, x, 5, largura, QString::fromUtf8(c.titulo), {}, {}, c.alinhamento, true);
        if (c.campo)
            detalhe << Elemento(T::Campo, x, 0.5, largura, {}, QString::fromLatin1(c.campo), QString::fromLatin1(c.formato),
                                c.alinhamento);
        else
            detalhe << Elemento(T::Expressao, x, 0.5, largura, QStringLiteral("[COUNT]"), {}, {}, c.alinhamento);
        // Advances by the full width: "Ordem" is drawn 10 mm wide, yet "Referência" still starts
        // at 14.
        x += c.largura;
    }
    titulos << Regua(10.5, 0.4);
    detalhe << Regua(5.5, 0.1);
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 12, titulos);
    m.bandas << BandaRelatorio(
        B::Titulo, 14,
        {Elemento(T::Texto, 0, 1, 120, QString::fromUtf8("Promoção de Produtos"), {}, {}, 0, true, 13),
         Elemento(T::Expressao, 0, 8, 40, QStringLiteral("Filial: [IDFCFG.CODFIL]"), {}, {}, 0, true, 9),
         Elemento(T::Expressao, 40, 8, 160, QStringLiteral("[IDFCFG.NOMEMP]"), {}, {}, 0, true, 9)});
    // Must directly follow the title band, since last() means the band just added; element 0 is
    // its 13-size heading.
    m.bandas.last().elementos[0].altura = 6;
    m.bandas << BandaRelatorio(B::Detalhe, 6, detalhe);
    m.bandas << BandaRelatorio(
        B::RodapePagina, 6,
        {Regua(0.5, 0.2),
         Elemento(T::Expressao, 0, 1.5, 90, QStringLiteral("Zelvar Tarvix - Versão: [IDFCFG.VEREXE]"), {}, {}, 0, false, 7),
         Elemento(T::Expressao, 90, 1.5, 60, QStringLiteral("[IDFCFG.APEUSU]"), {}, {}, 1, false, 7),
         Elemento(T::Expressao, kLargura - 110, 1.5, 110, QString::fromUtf8("Emitido em [DATE] às [TIME] por [IDFCFG.APEUSU]"), {},
                  {}, 2, false, 7)});
    return m;
}

TfrmReportPromocao::TfrmReportPromocao(TdmPromocoes* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmReportPromocao"));
    m_promocoes = std::make_unique<TZQueryPipeline>(dm ? dm->quPromocoes : nullptr);
    rpPromocao = new TRBReport(this);
    rpPromocao->setObjectName(QStringLiteral("rpPromocao"));
    rpPromocao->Modelo = ModeloPromocaoPadrao();
    // The same rows are entered under an empty name as well, because kColunas gives its fields
    // without a pipeline prefix.
    rpPromocao->DefinePipeline(QString(), m_promocoes.get());
    rpPromocao->DefinePipeline(QStringLiteral("Promocoes"), m_promocoes.get());
    rpPromocao->DefinePipeline(QStringLiteral("IDFCFG"), ObtemDummy()->dsIDFCFG);
    dsPromocao = new TRBDesigner(this);
    dsPromocao->setObjectName(QStringLiteral("dsPromocao"));
    dsPromocao->Report = rpPromocao;
}

// The report goes before the rows it reads.
TfrmReportPromocao::~TfrmReportPromocao()
{
    // Holders made apart from the shared one must leave its pointer alone.
    if (frmReportPromocao == this)
        frmReportPromocao = nullptr;
    // Members die after this body but before QWidget deletes its children; without this loop
    // m_promocoes would be gone while the report still pointed to it.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
