/*
 * Builds the layout of the renegotiation term in code and previews it. ImprimeRenegociacao opens
 * the company data, then hands the report window a factory that creates TfrmReportRenegocia over
 * the caller's Tdmrenegocia; the constructor takes its layout from ModeloRenegocia and binds a
 * pipeline to each name the layout uses. Elements reach their data through strings alone, so a
 * pipeline or column renamed on one side must be renamed on the other. The small functions at the
 * top assemble elements into bands and subreports.
 */
#include "ZVFRRENEG.h"

#include "ZVDRENEG.h"
#include "ZVFDUMMY.h"
#include "ZVFRELAT.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURelPipeline.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;
QString N(const char* t) { return QString::fromUtf8(t); }

// Adds to ElementoRelatorio the settings it takes no argument for: vertical position, font size
// and bold.
TRBElemento El(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
               const QString& formato = QString(), int alinhamento = 0, bool negrito = false, double tamanho = 8)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = tamanho;
    e.negrito = negrito;
    return e;
}

// Give a title the same x and width as the field printed below it, since nothing else ties the two
// together.
TRBElemento Titulo(double x, double largura, const char* texto, int alinhamento = 0)
{
    return El(T::Texto, x, 0.5, largura, N(texto), QString(), QString(), alinhamento, true);
}

// A subreport over `pipeline`: a title line (and a heading above it when given), one line per row.
TRBElemento SubRelatorio(double y, const char* pipeline, const char* cabecalho, const QVector<TRBElemento>& titulos,
                         const QVector<TRBElemento>& linha)
{
    auto m = std::make_shared<TRBModelo>();
    QVector<TRBElemento> topo;
    // With column titles alone the band is 5.5 high. A heading takes 6 more at the top, so the
    // titles move from y 0.5 to 6.5 and the band grows to 11.5.
    double altura = 5.5;
    if (cabecalho) {
        topo << El(T::Texto, 0, 0.5, 120, N(cabecalho), QString(), QString(), 0, true, 10);
        for (TRBElemento t : titulos) {
            t.y += 6;
            topo << t;
        }
        altura += 6;
    } else {
        topo = titulos;
    }
    // The rule lies 0.3 above the bottom of the title band, at 5.2 without a heading and at 11.2
    // with one, so it is placed after altura is final.
    TRBElemento sob = ElementoRelatorio(T::Linha, 0, 280, QString());
    sob.y = altura - 0.3;
    sob.altura = 0;
    topo << sob;
    m->bandas << BandaRelatorio(B::Titulo, altura, topo);
    m->bandas << BandaRelatorio(B::Detalhe, 5, linha);
    // An empty band that leaves a gap of 3 after the last row.
    m->bandas << BandaRelatorio(B::Sumario, 3, {});
    TRBElemento e = ElementoRelatorio(T::SubRelatorio, 0, 280, QString());
    e.y = y;
    e.pipeline = N(pipeline);
    // The element shares ownership of the inner layout, which therefore outlives this function.
    e.modelo = m;
    return e;
}

QVector<TRBElemento> TitulosParcelas()
{
    return {Titulo(0, 12, "Nº"), Titulo(14, 28, "Vencimento"), Titulo(44, 34, "Valor", 2), Titulo(82, 60, "Documento")};
}

QVector<TRBElemento> LinhaParcelas()
{
    // Both instalment subreports print these fields, so plRenegocia_Parcela and plRenegocia_Apos
    // must each supply NUMPAR, DATVEN, VLRPAR and DOCUME.
    return {El(T::Campo, 0, 0.5, 12, QString(), N("NUMPAR")),
            El(T::Campo, 14, 0.5, 28, QString(), N("DATVEN"), N("dd/MM/yyyy")),
            El(T::Campo, 44, 0.5, 34, QString(), N("VLRPAR"), N("$#,0.00;-$#,0.00"), 2),
            El(T::Campo, 82, 0.5, 60, QString(), N("DOCUME"))};
}

QVector<TRBElemento> Cabecalho()
{
    const QString moeda = N("#,0.00;-#,0.00");
    QVector<TRBElemento> c;
    c << El(T::Expressao, 0, 0, 180, N("[Geral.NOMEMP]"), QString(), QString(), 0, true, 11)
      << El(T::Texto, 90, 6, 100, N("Renegociação"), QString(), QString(), 1, true, 13)
      << El(T::Texto, 200, 0, 14, N("Filial:")) << El(T::Expressao, 215, 0, 20, N("[Geral.CODFIL]"))
      << El(T::Texto, 240, 0, 16, N("Página:")) << El(T::Expressao, 257, 0, 20, N("[PAGE]"))
      << El(T::Texto, 0, 14, 16, N("Cliente:"), QString(), QString(), 0, true)
      << El(T::Expressao, 17, 14, 200, N("[plCliente.NOMCLI] - [plCliente.ULTNOM]"));
    // Each term is a small label at y 20 with its value in bold at y 24. The fields name no
    // pipeline, so they read the report's default one, which holds the chosen plan. The mark "m"
    // selects the money format.
    const struct {
        double x, largura;
        const char *rotulo, *campo, *formato;
    } termos[] = {{0, 60, "Plano:", "APEPGT", nullptr},       {62, 70, "Nome:", "DESPGT", nullptr},
                  {134, 34, "Entrada:", "VLRENT", "m"},      {170, 26, "Nrº Parcelas:", "QTDPAR", "0"},
                  {198, 38, "Valor Parc.:", "VLRPAR", "m"}, {238, 40, "Valor Desc.:", "VLRDES", "m"}};
    for (const auto& t : termos) {
        c << El(T::Texto, t.x, 20, t.largura, N(t.rotulo), QString(), QString(), 0, false, 7);
        c << El(T::Campo, t.x, 24, t.largura, QString(), N(t.campo),
                t.formato && QLatin1String(t.formato) == QLatin1String("m") ? moeda : QString(), 0, true);
    }
    // 284.3 is the printable width: 297 less two margins of 6.35. At y 30 the rule closes the
    // header band, which is 32 high.
    TRBElemento linha = ElementoRelatorio(T::Linha, 0, 284.3, QString());
    linha.y = 30;
    linha.altura = 0;
    c << linha;
    return c;
}

} // namespace

QString EntradaModelosRenegocia() { return QStringLiteral("MenuItemSalvaImprime=\\Renegocia"); }

TRBModelo ModeloRenegocia()
{
    TRBModelo m;
    m.nome = N("Renegociação de Parcelas");
    m.largura = 297;
    m.altura = 210;
    m.esquerda = m.direita = m.superior = m.inferior = 6.35;
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 32, Cabecalho());
    QVector<TRBElemento> detalhe;
    // The y values 0 to 3 give the subreports their order rather than their distance: a title band
    // alone takes 5.5, more than the whole detail band of 4.
    detalhe << SubRelatorio(0, "plRenegocia_Venda", nullptr,
                            {Titulo(0, 60, "Documento:"), Titulo(64, 40, "Data da Venda:"), Titulo(108, 20, "Filial:")},
                            {El(T::Campo, 0, 0.5, 60, QString(), N("DOCUME")),
                             // day first, as every date of the term reads
                             El(T::Campo, 64, 0.5, 40, QString(), N("DATHOR"), N("dd/MM/yyyy")),
                             El(T::Campo, 108, 0.5, 20, QString(), N("CODFIL"))});
    detalhe << SubRelatorio(1, "plRenegocia_Parcela", nullptr, TitulosParcelas(), LinhaParcelas());
    detalhe << SubRelatorio(2, "plRenegocia_Itens", nullptr,
                            {Titulo(0, 110, "Descrição do produto"), Titulo(112, 24, "Qtde", 2),
                             Titulo(138, 34, "Valor Item", 2), Titulo(176, 60, "Entrega")},
                            {El(T::Campo, 0, 0.5, 110, QString(), N("NOMPRO")),
                             El(T::Campo, 112, 0.5, 24, QString(), N("QTDMOV"), QString(), 2),
                             El(T::Campo, 138, 0.5, 34, QString(), N("VLRMOV"), N("$#,0.00;($#,0.00)"), 2),
                             El(T::Campo, 176, 0.5, 60, QString(), N("DOCUME"))});
    // The new instalments have the same columns as the old ones, so this subreport carries a
    // heading to tell them apart.
    detalhe << SubRelatorio(3, "plRenegocia_Apos", "Situação Após a Renegociação", TitulosParcelas(), LinhaParcelas());
    m.bandas << BandaRelatorio(B::Detalhe, 4, detalhe);
    QVector<TRBElemento> rodape;
    rodape << El(T::Texto, 0, 1, 40, N("Zelvar Tarvix - Versão:"), QString(), QString(), 0, false, 7)
           << El(T::Campo, 40, 1, 20, QString(), N("Geral.VERSAO"), N("9.9;0"), 0, false, 7)
           << El(T::Expressao, 150, 1, 134, N("Emitido em [DATE] às [TIME] por [Geral.APEUSU]"), QString(), QString(), 2,
                 false, 7);
    m.bandas << BandaRelatorio(B::RodapePagina, 6, rodape);
    return m;
}

TfrmReportRenegocia::TfrmReportRenegocia(Tdmrenegocia* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(N("frmReportRenegocia"));
    setWindowTitle(N("Zelvar ReportBuilder - Renegociação de Parcelas"));
    // The chosen plan, one row with every column of the plan box's dataset.
    TZQuery* planos = dm->qrPlanos;
    // The chosen plan is copied out as one row, because a pipeline over qrPlanos itself would walk
    // through the other plans too. With the query closed the pipeline has no columns; with it open
    // but empty, columns and no row.
    const QStringList campos = planos->Active() ? planos->FieldNames() : QStringList();
    m_plano = std::make_unique<TRBMemPipeline>(campos);
    if (planos->Active() && !planos->IsEmpty()) {
        // Values are added in the order of campos, the order in which the pipeline got its
        // columns.
        QVariantList linha;
        for (const QString& c : campos)
            linha << planos->FieldByName(c).Value();
        m_plano->AdicionaLinha(linha);
    }
    m_cliente = std::make_unique<TZQueryPipeline>(dm->qrClientes);
    m_vendas = std::make_unique<TZQueryPipeline>(dm->qrVendas);
    m_parcelas = std::make_unique<TZQueryPipeline>(dm->qrRenegocia);
    m_itens = std::make_unique<TZQueryPipeline>(dm->qrItens);
    m_apos = std::make_unique<TZQueryPipeline>(dm->qrApos);
    rpRenegocia = new TRBReport(this);
    rpRenegocia->setObjectName(N("rpRenegocia"));
    rpRenegocia->Modelo = ModeloRenegocia();
    // The empty name makes the plan the default pipeline, used by fields without a prefix. The
    // same object is also registered by name for templates.
    rpRenegocia->DefinePipeline(QString(), m_plano.get());
    rpRenegocia->DefinePipeline(N("plRenegocia_Planos"), m_plano.get());
    rpRenegocia->DefinePipeline(N("Geral"), ObtemDummy()->dsIDFCFG);
    rpRenegocia->DefinePipeline(N("plCliente"), m_cliente.get());
    rpRenegocia->DefinePipeline(N("plRenegocia_Venda"), m_vendas.get());
    rpRenegocia->DefinePipeline(N("plRenegocia_Parcela"), m_parcelas.get());
    rpRenegocia->DefinePipeline(N("plRenegocia_Itens"), m_itens.get());
    rpRenegocia->DefinePipeline(N("plRenegocia_Apos"), m_apos.get());
    dsRenegocia = new TRBDesigner(this);
    dsRenegocia->setObjectName(N("dsRenegocia"));
    dsRenegocia->setProperty("Caption", N("Zelvar ReportBuilder - Renegociação de Parcelas"));
    dsRenegocia->Report = rpRenegocia;
}

TfrmReportRenegocia::~TfrmReportRenegocia()
{
    // The report holds raw pointers to the pipelines owned by this form. Members are destroyed
    // before QWidget deletes its children, so the report has to go here, while the pipelines still
    // exist.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}

void ImprimeRenegociacao(QWidget* pai, Tdmrenegocia* dm, const QString& caminhoEscolhido)
{
    TZQuery* cabecalho = ObtemDummy()->IDFCFG;
    // Geral reads from this shared query. It is opened when closed, and left alone when it has no
    // SQL to run.
    if (cabecalho && !cabecalho->Active() && !cabecalho->SQL().Text().trimmed().isEmpty())
        cabecalho->Open();
    QWidget* formulario = nullptr;
    // The two names passed here match the object names set in TfrmReportRenegocia's constructor,
    // so they must change together.
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        pai, [dm]() -> QWidget* { return new TfrmReportRenegocia(dm); }, formulario, QStringLiteral("rpRenegocia"),
        QStringLiteral("dsRenegocia"), ObtemCaminhoRelatorio(EntradaModelosRenegocia(), caminhoEscolhido), QString(),
        QString(), QString(), QString(), QString(), QString(), false, true, QString());
    if (!janela)
        return;
    // exec blocks until the preview is closed, so dm is in use for that whole time; the window is
    // deleted afterwards.
    janela->exec();
    delete janela;
}
