/*
 * Builds the default layout of the own production report and the widget that holds the report with
 * its designer. The layout is a list of bands whose elements are placed in millimetres, and the
 * holder's constructor joins it to two sources: the production rows and the shared heading row.
 * The global pointer is filled on demand by CriaRelProducaoPropria, which the start-up
 * registration also goes through, and is cleared when the holder it points to is destroyed. A
 * holder built directly never touches that pointer.
 */
#include "ZVRPROPR.h"

#include "ZVDPROPR.h"
#include "ZVFDUMMY.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVURegistroJanelas.h"
#include "ZVURelPipeline.h"
#include "ZVUSessao.h"

TrelProducaoPropria* relProducaoPropria = nullptr;

TrelProducaoPropria* CriaRelProducaoPropria()
{
    // The destructor resets the pointer, so a call made after the shared holder was deleted builds
    // a new one instead of returning a dangling address.
    if (!relProducaoPropria)
        relProducaoPropria = new TrelProducaoPropria(CriaDmProducaoPropria());
    return relProducaoPropria;
}

// Registered during static initialisation; the QObject handed to the function is ignored, so the
// holder has no parent widget.
static TRegistraCriacaoInicial s_registro(300, "relProducaoPropria",
                                          [](QObject*) -> QObject* { return CriaRelProducaoPropria(); });

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

// Portrait A4 with 10 mm margins: 190 mm across.
constexpr double kLargura = 190;
// The part after the semicolon formats negative numbers.
const QString kNumero = QStringLiteral("#,0.0000;-#,0.0000");

QString S(const char* t) { return QString::fromUtf8(t); }

TRBElemento Elemento(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
                     const QString& formato = QString(), int alinhamento = 0, bool negrito = false, double tamanho = 8)
{
    // ElementoRelatorio takes no vertical position, font size or weight, so they are set on its
    // result.
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = tamanho;
    e.negrito = negrito;
    return e;
}

TRBElemento Regua(double x, double y, double largura, double espessura)
{
    TRBElemento l = ElementoRelatorio(T::Linha, x, largura, QString());
    l.y = y;
    // With no height the line is horizontal; how heavy it looks comes from espessura.
    l.altura = 0;
    l.espessura = espessura;
    return l;
}

// The inputs' columns: title, field, x, width, alignment, format.
struct TColunaInsumo {
    const char* titulo;
    const char* campo;
    double x, largura;
    int alinhamento;
    bool numero;
};
// Each column starts where the previous one ends: 20+30=50, 50+72=122, 122+12=134, 134+26=160, and
// 160+30=190, which is kLargura. Widening one means moving those after it.
const TColunaInsumo kInsumos[] = {
    {"Ref.", "ins_refpro", 20, 30, 0, false},     {"Descrição", "ins_nompro", 50, 72, 0, false},
    {"Un.", "ins_meduni", 122, 12, 1, false},     {"Qtde.", "lan_qtdmov", 134, 26, 2, true},
    {"Valor", "lan_vlrmov", 160, 30, 2, true},
};
} // namespace

TRBModelo ModeloProducaoPropriaPadrao()
{
    TRBModelo m;
    m.nome = S("Padrão");
    // 210 less the two 10 mm margins gives the 190 of kLargura.
    m.largura = 210;
    m.altura = 297;
    m.bandas << BandaRelatorio(
        B::CabecalhoPagina, 21,
        {Elemento(T::Expressao, 0, 0, 130, QStringLiteral("[IDFCFG.NOMEMP]"), {}, {}, 0, true, 10),
         Elemento(T::Expressao, 130, 0, 60, S("Página: [PAGE]"), {}, {}, 2),
         Elemento(T::Expressao, 0, 5.5, 60, QStringLiteral("Filial: [IDFCFG.CODFIL]")),
         Elemento(T::Texto, 0, 10, kLargura, S("Relatório de Produção Própria"), {}, {}, 1, true, 11),
         Elemento(T::Texto, 0, 15.5, 40, S("Referência"), {}, {}, 0, true),
         Elemento(T::Texto, 40, 15.5, 30, S("Qtde. Produzida"), {}, {}, 2, true),
         Elemento(T::Texto, 75, 15.5, 115, S("Descrição"), {}, {}, 0, true), Regua(0, 20.5, kLargura, 0.4)});

    // The three fields repeat the x and width of the page header's titles (0/40, 40/30, 75/115),
    // so values print under their captions; change both together.
    QVector<TRBElemento> grupo{Elemento(T::Campo, 0, 1, 40, {}, QStringLiteral("refpro"), {}, 0, true),
                               Elemento(T::Campo, 40, 1, 30, {}, QStringLiteral("qtdprd"), kNumero, 2, true),
                               Elemento(T::Campo, 75, 1, 115, {}, QStringLiteral("nompro"), {}, 0, true),
                               Elemento(T::Texto, 0, 6, 30, S("Insumo(s):"), {}, {}, 0, false)};
    QVector<TRBElemento> detalhe;
    // One pass makes both the title in the group header and the field in the detail band, which
    // keeps them aligned.
    for (const TColunaInsumo& c : kInsumos) {
        grupo << Elemento(T::Texto, c.x, 6, c.largura, S(c.titulo), {}, {}, c.alinhamento, true);
        detalhe << Elemento(T::Campo, c.x, 0.3, c.largura, {}, QString::fromLatin1(c.campo), c.numero ? kNumero : QString(),
                            c.alinhamento);
    }
    // Starts at the first input column (20) and runs 170 mm to the right margin.
    grupo << Regua(20, 10.8, kLargura - 20, 0.1);
    // The group breaks on sequen, so the rows of one production must arrive together.
    m.bandas << BandaRelatorio(B::CabecalhoGrupo, 11.5, grupo, QStringLiteral("sequen"));
    m.bandas << BandaRelatorio(B::Detalhe, 5, detalhe);
    // An empty band that leaves 3 mm between productions.
    m.bandas << BandaRelatorio(B::RodapeGrupo, 3, {});
    m.bandas << BandaRelatorio(
        B::RodapePagina, 6,
        {Regua(0, 0.5, kLargura, 0.2),
         Elemento(T::Expressao, 0, 1.5, 80, NomeModulo + S(" - Versão: [IDFCFG.VEREXE]"), {}, {}, 0, false, 7),
         Elemento(T::Expressao, 80, 1.5, 110, S("Emitido em [DATE] às [TIME] por [IDFCFG.APEUSU]"), {}, {}, 2, false, 7)});
    return m;
}

TrelProducaoPropria::TrelProducaoPropria(TdmProducaoPropria* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("relProducaoPropria"));
    pp_ImpProducao = std::make_unique<TZQueryPipeline>(dm ? dm->qrDin_ImpProducao : nullptr);
    rp_ProducaoPropria = new TRBReport(this);
    rp_ProducaoPropria->setObjectName(QStringLiteral("rp_ProducaoPropria"));
    rp_ProducaoPropria->Modelo = ModeloProducaoPropriaPadrao();
    // Layout fields such as refpro name no pipeline, while expressions such as [IDFCFG.NOMEMP] do;
    // hence the same rows are registered under the empty name and under their own.
    rp_ProducaoPropria->DefinePipeline(QString(), pp_ImpProducao.get());
    rp_ProducaoPropria->DefinePipeline(QStringLiteral("pp_ImpProducao"), pp_ImpProducao.get());
    rp_ProducaoPropria->DefinePipeline(QStringLiteral("IDFCFG"), ObtemDummy()->dsIDFCFG);
    ds_ProducaoPropria = new TRBDesigner(this);
    ds_ProducaoPropria->setObjectName(QStringLiteral("ds_ProducaoPropria"));
    ds_ProducaoPropria->Report = rp_ProducaoPropria;
}

// The report goes before the rows it reads.
TrelProducaoPropria::~TrelProducaoPropria()
{
    // A holder made just for one printing must not clear the pointer to the shared one.
    if (relProducaoPropria == this)
        relProducaoPropria = nullptr;
    // C++ destroys the members before the QWidget base deletes its children, so without this loop
    // pp_ImpProducao would be gone while the report still held its raw pointer.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
