/*
 * Builds the printed layouts of a partner's history in code and draws the monthly bar chart, on
 * screen and as a picture inside a report. Helper functions turn positions, captions and field
 * names into elements, the Modelo functions stack these into bands, and TfrmReportBuilderShared
 * joins each layout to a report, a designer and its pipelines. A layout reads [FIELD] from the
 * report's unnamed pipeline and [Name.FIELD] from a named one, so its names must agree with those
 * given to DefinePipeline. The chart keeps its data in a record attached to its widget.
 * PreparaRelatorio must run once the labels hold their texts.
 */
#include "ZVFHISPARREL.h"

#include "ZVDHISPAR.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVURelPipeline.h"

#include <QChart>
#include <QChartView>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QLabel>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

namespace {
using T = TRBTipoElemento;
using B = TRBTipoBanda;
// Literals with accents go through UTF-8 here; plain ASCII ones can use fromLatin1 or
// QStringLiteral directly.
QString U(const char* t) { return QString::fromUtf8(t); }

TRBElemento Texto(double x, double largura, const QString& texto, bool negrito = false, double tamanho = 9)
{
    TRBElemento e = ElementoRelatorio(T::Texto, x, largura, texto);
    e.negrito = negrito;
    e.tamanho = tamanho;
    return e;
}
// The column name goes in the field argument and the text stays empty; Expressao does the reverse,
// with its placeholders written inside the text.
TRBElemento Campo(double x, double largura, const QString& campo, const QString& formato = QString(), int alinhamento = 0)
{
    return ElementoRelatorio(T::Campo, x, largura, QString(), campo, formato, alinhamento);
}
TRBElemento Expressao(double x, double largura, const QString& texto, const QString& formato = QString(), int alinhamento = 0)
{
    return ElementoRelatorio(T::Expressao, x, largura, texto, QString(), formato, alinhamento);
}
// A rule across the 190 units that the portrait layouts use as their full width; height 0 keeps it
// horizontal.
TRBElemento Linha(double y)
{
    TRBElemento l = ElementoRelatorio(T::Linha, 0, 190, QString());
    l.y = y;
    l.altura = 0;
    return l;
}
// Title, company and page number; the partner below from a pipeline's field.
TRBBanda Cabecalho(const QString& titulo, const QString& parceiro)
{
    // The partner line sits at y 7, below the title, and the rule at 14 closes the header inside
    // its height of 16. A second partner line would need all three numbers moved.
    TRBElemento nome = Expressao(0, 190, parceiro);
    nome.y = 7;
    return BandaRelatorio(B::CabecalhoPagina, 16,
                          {Texto(0, 130, titulo, true, 11), Expressao(130, 60, U("Página [PAGE] de [PAGECOUNT]"), {}, 2), nome,
                           Linha(14)});
}
// One table column. The title is read as UTF-8, but the field and format are read as Latin-1, so
// only the title may hold accents. The pointers are not copied and must refer to literals.
struct Coluna {
    const char* titulo;
    const char* campo;
    double largura;
    const char* formato;
    int alinhamento;
};
// A column header band and a detail band from the columns, left to right.
QVector<TRBBanda> Tabela(const QVector<Coluna>& colunas, double altura = 5)
{
    QVector<TRBElemento> titulos, campos;
    // Running left edge: each column starts where the previous one ends, so widths of 18 and 25
    // put the third column at 43. Nothing checks the total, and the widths of a table must add up
    // to 190 at most.
    double x = 0;
    for (const Coluna& c : colunas) {
        titulos << Texto(x, c.largura, U(c.titulo), true, 8);
        TRBElemento e = Campo(x, c.largura, QString::fromLatin1(c.campo), QString::fromLatin1(c.formato), c.alinhamento);
        e.tamanho = 8;
        campos << e;
        x += c.largura;
    }
    // The order matters to the callers, which pick the detail band by index 1.
    return {BandaRelatorio(B::CabecalhoGrupo, 6, titulos, QStringLiteral("FILCLI")), BandaRelatorio(B::Detalhe, altura, campos)};
}

// The sales layout, with or without items. Its group bands break on CHAVE, so the query must
// deliver the instalments of one sale next to each other; otherwise the same sale's heading would
// print again.
TRBModelo ModeloVendas(bool itens)
{
    TRBModelo m;
    m.nome = itens ? U("Histórico de Parceiro - Vendas e Itens") : U("Histórico de Parceiro - Vendas");
    m.bandas << Cabecalho(m.nome, QStringLiteral("[NOME]  CPF/CNPJ: [NUMDOC]"));
    m.bandas << BandaRelatorio(B::CabecalhoGrupo, 6,
                               {Expressao(0, 190, QStringLiteral("Venda [DOCUME]  de [DATHOR]  Plano: [APEPGT]  Vendedor: [VENDEDOR]"))},
                               QStringLiteral("CHAVE"));
    const QVector<TRBBanda> t = Tabela({{"Parcela", "DOCPAR", 18, "", 0}, {"Vencimento", "DATVEN", 25, "dd/MM/yyyy", 0},
                                        {"Valor", "VLRPAR", 28, "#,##0.00", 2}, {"Pago", "VLRPGT", 28, "#,##0.00", 2},
                                        {"A pagar", "VLRAPG", 28, "#,##0.00", 2}, {"Juros", "VLRJUR", 25, "#,##0.00", 2},
                                        {"Pagamento", "PAGAME", 25, "", 0}});
    // Index 1 is the detail band, one line per instalment, placed after the sale's own heading.
    m.bandas << t[1];
    if (itens) {
        TRBElemento sub = ElementoRelatorio(T::SubRelatorio, 10, 180, QString());
        // Must be the same name that the constructor gives to DefinePipeline for
        // rpHisParVendaItens; the plain sales report has no such pipeline and is built without
        // this band.
        sub.pipeline = QStringLiteral("Itens");
        // Each sale's own items: the footer prints its sale's last row, so the link (not the
        // row the sales stand on) picks them.
        sub.campoMestre = QStringLiteral("CODFIL;SEQUEN");
        sub.campoDetalhe = QStringLiteral("CODFIL;SEQUEN");
        auto modelo = std::make_shared<TRBModelo>();
        // The items' columns are addressed by accented labels instead of database names, hence the
        // UTF-8 conversion of what is a field name, not a caption.
        TRBElemento ref = Campo(0, 40, U("Referência"));
        TRBElemento des = Campo(40, 90, U("Descrição"));
        for (TRBElemento* e : {&ref, &des})
            e->tamanho = 8;
        modelo->bandas << BandaRelatorio(B::Detalhe, 5, {ref, des});
        sub.modelo = modelo;
        m.bandas << BandaRelatorio(B::RodapeGrupo, 6, {sub}, QStringLiteral("CHAVE"));
    }
    // The summary adds VLRAPG over the report's rows. The query sets it to 0 on settled
    // instalments, so the total holds only what is still open.
    m.bandas << BandaRelatorio(B::Sumario, 8,
                               {Expressao(60, 130, QStringLiteral("Total a pagar: [SUM:VLRAPG]"), QStringLiteral("#,##0.00"), 2)});
    return m;
}

// Same frame as the sales layout, grouped on the CHAVE of the purchase query. The fields differ:
// DATOPE, CONPGT and OPERADOR exist there and not in the sales query, so the two layouts can't
// swap data.
TRBModelo ModeloCompras()
{
    TRBModelo m;
    m.nome = U("Histórico de Parceiro - Compras");
    m.bandas << Cabecalho(m.nome, QStringLiteral("[NOME]  CPF/CNPJ: [NUMDOC]"));
    m.bandas << BandaRelatorio(B::CabecalhoGrupo, 6,
                               {Expressao(0, 190, QStringLiteral("Compra [DOCUME]  de [DATOPE]  [CONPGT]  Operador: [OPERADOR]"))},
                               QStringLiteral("CHAVE"));
    m.bandas << Tabela({{"Documento", "DOCPAR", 30, "", 0}, {"Vencimento", "DATVEN", 25, "dd/MM/yyyy", 0},
                        {"Valor", "VLRPAR", 30, "#,##0.00", 2}, {"Pago", "VLRPGT", 30, "#,##0.00", 2},
                        {"A pagar", "VLRAPG", 30, "#,##0.00", 2}, {"Pagamento", "PAGAME", 25, "", 0}})[1];
    m.bandas << BandaRelatorio(B::Sumario, 8,
                               {Expressao(60, 130, QStringLiteral("Total a pagar: [SUM:VLRAPG]"), QStringLiteral("#,##0.00"), 2)});
    return m;
}

// The register card: a single detail band of free text lines with the contacts below it. It needs
// the register query, which alone supplies NOMCID, VALOR1_EXTENSO, DATA_EXTENSO and the
// guarantor's fields.
TRBModelo ModeloCadastro()
{
    TRBModelo m;
    m.nome = U("Histórico de Parceiro - Cadastro");
    m.bandas << Cabecalho(m.nome, QStringLiteral("[FILCLI]/[CODCLI]  [NOMCLI] [ULTNOM]"));
    QVector<TRBElemento> d;
    const QStringList linhas{QStringLiteral("CPF/CNPJ: [NUMDOC]   Inscrição: [INSEST]   Nascimento: [DATNAS]"),
                             QStringLiteral("Endereço: [ENDERE], [NUMERO] - [BAIRRO] - [NOMCID]/[SIGEST]"),
                             QStringLiteral("Telefone: [TELEFONE]   Limite de crédito: [VALOR1] ([VALOR1_EXTENSO])"),
                             QStringLiteral("Última compra: [ULTCOM]   Parcelas: [TOTPAR]   Maior atraso: [MAIATR]"),
                             QStringLiteral("Fiador: [NOMCLI_FIA] [NUMDOC_FIA]"), QStringLiteral("[DATA_EXTENSO]")};
    for (int i = 0; i < linhas.size(); ++i) {
        TRBElemento e = Expressao(0, 190, linhas[i]);
        // Lines are 6 apart from 0.5 on, so the sixth starts at 30.5 and still fits the band of
        // 38. A further line means checking that height.
        e.y = 0.5 + i * 6;
        d << e;
    }
    m.bandas << BandaRelatorio(B::Detalhe, 38, d);
    TRBElemento sub = ElementoRelatorio(T::SubRelatorio, 0, 190, QString());
    // The contacts come from a pipeline of their own, and hang on the summary band so that they
    // print once after the card instead of once per detail row.
    sub.pipeline = QStringLiteral("Contatos");
    auto modelo = std::make_shared<TRBModelo>();
    modelo->bandas << BandaRelatorio(B::Detalhe, 5,
                                     {Campo(0, 60, QStringLiteral("CONTAT")), Campo(60, 70, QStringLiteral("E_MAIL")),
                                      Campo(130, 60, QStringLiteral("NUMTEL"))});
    sub.modelo = modelo;
    m.bandas << BandaRelatorio(B::Sumario, 6, {Texto(0, 60, QStringLiteral("Contatos"), true), sub});
    return m;
}

// The rows are events, which carry no partner name, so the page header takes it from the pipeline
// called Cadastro.
TRBModelo ModeloEventos()
{
    TRBModelo m;
    m.nome = U("Histórico de Parceiro - Eventos");
    m.bandas << Cabecalho(m.nome, QStringLiteral("[Cadastro.FILCLI]/[Cadastro.CODCLI]  [Cadastro.NOMCLI]  CPF/CNPJ: [Cadastro.NUMDOC]"));
    m.bandas << Tabela({{"Data", "DATOPE", 22, "dd/MM/yyyy", 0}, {"Evento", "DESEVE", 45, "", 0}, {"Filial", "CODFIL", 12, "", 0},
                        {"Identificação", "EVE_ID", 40, "", 0}, {"Situação", "SITEVE", 41, "", 0}, {"Valor", "VLREVE", 30, "#,##0.00", 2}})[1];
    m.bandas << BandaRelatorio(B::Sumario, 8, {Expressao(0, 190, QStringLiteral("Eventos: [COUNT]"))});
    return m;
}

// The figures come from the unnamed pipeline, while the header takes the partner from Vendas,
// using the composed NOME column. The register query has no NOME, so the sales rows must be loaded
// for this one.
TRBModelo ModeloResumo()
{
    TRBModelo m;
    m.nome = U("Histórico de Parceiro - Resumo Financeiro");
    m.bandas << Cabecalho(m.nome, QStringLiteral("[Vendas.NOME]  CPF/CNPJ: [Vendas.NUMDOC]"));
    const QStringList linhas{
        U("A pagar (-):  Vencidas não pagas [RFF_VLRVEN]   A Vencer [RFF_VLRAVE]   Pagas [RFF_VLRPGT]"),
        U("A receber (+):  Vencidas não recebidas [RFC_VLRVEN]   A Vencer [RFC_VLRAVE]   Recebidas [RFC_VLRPGT]"),
        U("Rec. Cartão e Cheque [RFC_VLRCCH]   Rec. Cheque a comp. [RFC_VLRCHE]   Rec. Cartão a baixar [RFC_VLRCAR]"),
        U("Saldo de C/C [RFC_VLRCCC]   Total geral [VLRSAL]"),
        U("Total de Parcelas: [TOTPAR]   Atraso Médio (dias): [MEDATR]   Última Venda: [ULTCOMFORMAT]   Limite de Crédito: [VALOR1]")};
    QVector<TRBElemento> d;
    for (int i = 0; i < linhas.size(); ++i) {
        TRBElemento e = Expressao(0, 190, linhas[i], QStringLiteral("#,##0.00"));
        e.y = 0.5 + i * 6;
        d << e;
    }
    m.bandas << BandaRelatorio(B::Detalhe, 32, d);
    return m;
}

// The rows are debts found by document number and may belong to several branches, so each prints
// its own NUMDOC and CODFIL; the header shows the partner from Cadastro.
TRBModelo ModeloDividas()
{
    TRBModelo m;
    m.nome = U("Histórico de Parceiro - Dívidas");
    m.bandas << Cabecalho(m.nome, QStringLiteral("[Cadastro.NOMCLI]  CPF/CNPJ: [Cadastro.NUMDOC]"));
    m.bandas << Tabela({{"CPF/CNPJ", "NUMDOC", 30, "", 0}, {"Documento", "DOCUME", 35, "", 0}, {"Filial", "CODFIL", 12, "", 0},
                        {"Valor", "VLRDIV", 25, "#,##0.00", 2}, {"Ocorr.", "OCORRE", 15, "", 2}, {"Origem", "DESDIV", 48, "", 0},
                        {"Vencimento", "VENCIMENTO", 25, "dd/MM/yyyy", 0}})[1];
    m.bandas << BandaRelatorio(B::Sumario, 8,
                               {Expressao(60, 130, U("Total das dívidas: [SUM:VLRDIV]"), QStringLiteral("#,##0.00"), 2)});
    return m;
}

// Creates a report with its designer and returns the report; the designer comes back through the
// reference. Both are children of dono, and their object names let them be found by name as well
// as by field.
TRBReport* NovoRelatorio(QObject* dono, const char* nome, TRBDesigner*& designer, const char* nomeDesigner, const TRBModelo& modelo)
{
    auto* r = new TRBReport(dono);
    r->setObjectName(QString::fromLatin1(nome));
    r->Modelo = modelo;
    designer = new TRBDesigner(dono);
    designer->setObjectName(QString::fromLatin1(nomeDesigner));
    designer->Report = r;
    return r;
}

// What the chart functions need to refill the chart and answer questions about it. The label and
// value lists run in parallel, one entry per bar.
struct TDadosGrafico {
    QChart* chart = nullptr;
    QStringList rotulos;
    QList<double> valores;
};
// Gives null for a null widget and for one without the property, so the functions below can be
// called with either.
TDadosGrafico* Dados(const QWidget* w) { return w ? static_cast<TDadosGrafico*>(w->property("dadosGrafico").value<void*>()) : nullptr; }
} // namespace

QWidget* CriaGraficoHistorico(QWidget* pai)
{
    auto* chart = new QChart;
    chart->setTitle(U("Evolução de Movimento Financeiro"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart, pai);
    view->setObjectName(QStringLiteral("DBChartBar"));
    view->setRenderHint(QPainter::Antialiasing);
    auto* dados = new TDadosGrafico;
    dados->chart = chart;
    // The record is found by this property and not by the object name, which is why a caller may
    // rename the widget afterwards.
    view->setProperty("dadosGrafico", QVariant::fromValue<void*>(dados));
    // The record is a plain struct without a Qt parent, so it is freed when the view goes. The
    // view owns the chart, which keeps the chart pointer valid for as long as the record can be
    // reached.
    QObject::connect(view, &QObject::destroyed, [dados] { delete dados; });
    return view;
}

void AtualizaGraficoHistorico(QWidget* grafico, TZQuery* q)
{
    TDadosGrafico* d = Dados(grafico);
    if (!d)
        return;
    QChart* chart = d->chart;
    // The old series, axes and lists are cleared before the query is looked at, so a null or
    // closed query leaves an empty chart and not the previous partner's bars.
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    d->rotulos.clear();
    d->valores.clear();
    if (!q || !q->Active())
        return;
    for (int i = 0; i < q->RecordCount(); ++i) {
        d->rotulos << q->ValorLinha(i, q->IndiceCampo(QStringLiteral("MESANO"))).toString();
        d->valores << q->ValorLinha(i, q->IndiceCampo(QStringLiteral("VALOR"))).toDouble();
    }
    // One set per bar (each its own colour and legend entry with the value), stacked so that
    // each month and type shows one bar.
    auto* serie = new QStackedBarSeries;
    serie->setName(QStringLiteral("Movimento Financeiro"));
    for (int i = 0; i < d->rotulos.size(); ++i) {
        auto* set = new QBarSet(d->rotulos[i] + QLatin1Char(' ') + FormataValorRelatorio(d->valores[i], QStringLiteral("###,##0.00")));
        // Each set has a value for every category but is nonzero only at its own. With 10, 20 and
        // 30 the sets are 10,0,0 then 0,20,0 then 0,0,30, and stacking them leaves one visible bar
        // per category.
        for (int j = 0; j < d->rotulos.size(); ++j)
            *set << (i == j ? d->valores[i] : 0.0);
        serie->append(set);
    }
    chart->addSeries(serie);
    // Category names must be unique on this axis. The chart query marks the sales months with a
    // trailing dash, so a month with sales and purchases gives two distinct labels.
    auto* eixoX = new QBarCategoryAxis;
    eixoX->append(d->rotulos);
    eixoX->setLabelsAngle(-90);
    // An axis has to belong to the chart before the series can be attached to it, and the series
    // was added above for the same reason.
    chart->addAxis(eixoX, Qt::AlignBottom);
    serie->attachAxis(eixoX);
    auto* eixoY = new QValueAxis;
    eixoY->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(eixoY, Qt::AlignLeft);
    serie->attachAxis(eixoY);
}

QStringList RotulosGraficoHistorico(const QWidget* grafico)
{
    TDadosGrafico* d = Dados(grafico);
    return d ? d->rotulos : QStringList();
}

QList<double> ValoresGraficoHistorico(const QWidget* grafico)
{
    TDadosGrafico* d = Dados(grafico);
    return d ? d->valores : QList<double>();
}

// ---------------------------------------------------------------------------------------

TfrmReportBuilderShared::TfrmReportBuilderShared(TdmHistParc* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmReportBuilderShared"));
    // One pipeline per dataset, shared by the reports that read it. Whatever rows the dataset
    // holds at printing time are what each of those reports gets.
    m_historico = std::make_unique<TZQueryPipeline>(dm->DimHistorico);
    m_itens = std::make_unique<TZQueryPipeline>(dm->DimHistoricoItem);
    m_contatos = std::make_unique<TZQueryPipeline>(dm->qrContatos);
    m_eventos = std::make_unique<TZQueryPipeline>(dm->DimEventos);
    m_resumo = std::make_unique<TZQueryPipeline>(dm->RFP);
    m_divida = std::make_unique<TZQueryPipeline>(dm->qr_Divida);
    rpHisParVenda = NovoRelatorio(this, "rpHisParVenda", dsHisParVenda, "dsHisParVenda", ModeloVendas(false));
    rpHisParCompra = NovoRelatorio(this, "rpHisParCompra", dsHisParCompra, "dsHisParCompra", ModeloCompras());
    rpHisParCadastros = NovoRelatorio(this, "rpHisParCadastros", dsHisParCadastros, "dsHisParCadastros", ModeloCadastro());
    rpHisParVendaItens = NovoRelatorio(this, "rpHisParVendaItens", dsHisParVendaItens, "dsHisParVendaItens", ModeloVendas(true));
    rpHistParEventos = NovoRelatorio(this, "rpHistParEventos", dsHistParEventos, "dsHistParEventos", ModeloEventos());
    rpResumoFinanceiro = NovoRelatorio(this, "rpResumoFinanceiro", dsResumoFinanceiro, "dsResumoFinanceiro", ModeloResumo());
    rpDivida = NovoRelatorio(this, "rpDivida", dsDivida, "dsDivida", ModeloDividas());
    // These four reports all read DimHistorico, whose columns depend on the query loaded last, so
    // the query must match the report about to be printed.
    for (TRBReport* r : {rpHisParVenda, rpHisParCompra, rpHisParCadastros, rpHisParVendaItens}) {
        r->DefinePipeline(QString(), m_historico.get());
        r->DefinePipeline(QStringLiteral("Contatos"), m_contatos.get());
    }
    rpHisParVendaItens->DefinePipeline(QStringLiteral("Itens"), m_itens.get());
    rpHistParEventos->DefinePipeline(QString(), m_eventos.get());
    rpHistParEventos->DefinePipeline(QStringLiteral("Cadastro"), m_historico.get());
    rpResumoFinanceiro->DefinePipeline(QString(), m_resumo.get());
    rpResumoFinanceiro->DefinePipeline(QStringLiteral("Vendas"), m_historico.get());
    rpDivida->DefinePipeline(QString(), m_divida.get());
    rpDivida->DefinePipeline(QStringLiteral("Cadastro"), m_historico.get());
}

// Members are destroyed before the QWidget base deletes its children. Left to that order, the
// reports would outlive the pipelines they point to.
TfrmReportBuilderShared::~TfrmReportBuilderShared()
{
    // The reports go before the pipelines they read.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}

// ---------------------------------------------------------------------------------------

TfrmGraficoHiparFin::TfrmGraficoHiparFin(TZQuery* grafico, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmGraficoHiparFin"));
    setWindowTitle(QStringLiteral("Movimento Financeiro"));
    auto* l = new QVBoxLayout(this);
    const auto rotulo = [&](const char* nome) {
        auto* r = new QLabel(this);
        r->setObjectName(QString::fromLatin1(nome));
        l->addWidget(r);
        return r;
    };
    lbCliente = rotulo("lbCliente");
    lbEndereco = rotulo("lbEndereco");
    lbCPF = rotulo("lbCPF");
    lbTelefone = rotulo("lbTelefone");
    lbEmpresa = rotulo("lbEmpresa");
    Qrversao = rotulo("Qrversao");
    QRChart1 = CriaGraficoHistorico(this);
    QRChart1->setObjectName(QStringLiteral("QRChart1"));
    // The chart is only a source for the picture and stays hidden; grab renders it all the same.
    QRChart1->setVisible(false);
    QRChart1->resize(900, 500);
    l->addWidget(QRChart1);
    // The bars are read once, here. A later change in the query does not reach this chart.
    AtualizaGraficoHistorico(QRChart1, grafico);
    QuickcharBar = new TRBReport(this);
    QuickcharBar->setObjectName(QStringLiteral("QuickcharBar"));
    // A one-row table in memory. The order of these names is the order in which PreparaRelatorio
    // lists the values.
    m_cabecalho = std::make_unique<TRBMemPipeline>(
        QStringList{QStringLiteral("CLIENTE"), QStringLiteral("ENDERECO"), QStringLiteral("CPF"), QStringLiteral("TELEFONE"),
                    QStringLiteral("EMPRESA"), QStringLiteral("VERSAO"), QStringLiteral("GRAFICO")});
    QuickcharBar->DefinePipeline(QString(), m_cabecalho.get());
}

TfrmGraficoHiparFin::~TfrmGraficoHiparFin()
{
    // The report goes before the pipeline it reads (the report window may have freed it).
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
    if (!m_imagem.isEmpty())
        QFile::remove(m_imagem);
}

// Can be called repeatedly: the row, the picture and the layout are rebuilt each time from the
// current label texts.
void TfrmGraficoHiparFin::PreparaRelatorio()
{
    // The name is chosen once and reused, so later calls overwrite the same file and the
    // destructor has just one to remove. The random part keeps two windows from writing to one
    // file.
    if (m_imagem.isEmpty())
        m_imagem = ObtemPastaTemporaria() + QStringLiteral("grafico-") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".png");
    // The layout may have resized the chart, and the picture takes the widget's size, so it is set
    // again just before the grab.
    QRChart1->resize(900, 500);
    QRChart1->grab().save(m_imagem, "PNG");
    m_cabecalho->Limpa();
    m_cabecalho->AdicionaLinha({lbCliente->text(), lbEndereco->text(), lbCPF->text(), lbTelefone->text(), lbEmpresa->text(),
                                Qrversao->text(), m_imagem});
    TRBModelo m;
    m.nome = QStringLiteral("Movimento Financeiro");
    // A4 landscape, against the portrait width of the other layouts; 277 leaves 20 for the side
    // margins.
    m.largura = 297;
    m.altura = 210;
    QVector<TRBElemento> d;
    const QStringList linhas{QStringLiteral("Cliente: [CLIENTE]"), U("Endereço: [ENDERECO]"), QStringLiteral("CPF/CNPJ: [CPF]"),
                             QStringLiteral("Telefone: [TELEFONE]"), QStringLiteral("[EMPRESA]")};
    for (int i = 0; i < linhas.size(); ++i) {
        TRBElemento e = Expressao(0, 277, linhas[i]);
        e.y = 0.5 + i * 6;
        d << e;
    }
    // The element reads the file path from GRAFICO. It spans 32 to 157, below the text lines that
    // start at 24.5 at the latest and above the version line at 160.
    TRBElemento img = ElementoRelatorio(T::Imagem, 0, 270, QString(), QStringLiteral("GRAFICO"));
    img.y = 32;
    img.altura = 125;
    d << img;
    TRBElemento versao = Expressao(0, 277, QStringLiteral("[VERSAO]"));
    versao.y = 160;
    d << versao;
    m.bandas << BandaRelatorio(B::Titulo, 10, {Texto(0, 277, QStringLiteral("Movimento Financeiro"), true, 12)});
    m.bandas << BandaRelatorio(B::Detalhe, 168, d);
    QuickcharBar->Modelo = m;
}
