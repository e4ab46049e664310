/*
 * Builds the printed second copy of a fiscal note: a layout model made in code, and the report
 * object that runs it over the note's datasets. Small helpers each place one element, and
 * ModeloSegundaVia stacks them into a title, a detail and a summary band. The instalments, the
 * fiscal observation and the amount in words are frozen into the model as plain text when it is
 * built, so their datasets must be open before the form is constructed. Note, customer, branch and
 * carrier data are instead bound by pipeline name. The form owns the pipelines while the report
 * keeps bare pointers to them, which fixes the order of destruction.
 */
#include "ZVRCONNT.h"

#include "ZVDCONNT.h"
#include "ZVFDUMMY.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVRtf.h"
#include "ZVUDataSet.h"
#include "ZVURelPipeline.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

const QString Dinheiro = QStringLiteral("#,##0.00");

// A caption (small, bold) at (x, y).
TRBElemento Rotulo(double x, double y, double largura, const QString& texto)
{
    TRBElemento e = ElementoRelatorio(T::Texto, x, largura, texto);
    e.y = y;
    e.tamanho = 6;
    e.negrito = true;
    // The height of 3 matters to Quadro: a caption placed 0.5 below the top of a box ends at 3.5,
    // exactly where the value starts.
    e.altura = 3;
    return e;
}

// A value under its caption: a field ("P.F"), or an expression when it holds a "[".
TRBElemento Valor(double x, double y, double largura, const QString& campo, const QString& formato = QString(),
                  int alinhamento = 0)
{
    // The bracket alone decides the kind of element. "plCliente.NOME" becomes a field, while "Nº
    // [plVenda.NUMNOT]" becomes an expression whose text outside the brackets is printed as it
    // stands. The string goes into the text argument or the field argument accordingly, and the
    // other one stays empty.
    const bool expressao = campo.contains(QLatin1Char('['));
    TRBElemento e = ElementoRelatorio(expressao ? T::Expressao : T::Campo, x, largura, expressao ? campo : QString(),
                                      expressao ? QString() : campo, formato, alinhamento);
    e.y = y;
    e.tamanho = 8;
    e.altura = 4;
    return e;
}

// A bare frame without content. Whatever is to appear inside is added as separate elements at
// their own coordinates.
TRBElemento Caixa(double x, double y, double largura, double altura)
{
    TRBElemento e = ElementoRelatorio(T::Caixa, x, largura, QString());
    e.y = y;
    e.altura = altura;
    e.espessura = 0.2;
    return e;
}

// A labelled box: the caption at its top, the value below.
void Quadro(QVector<TRBElemento>& el, double x, double y, double largura, const QString& rotulo, const QString& campo,
            const QString& formato = QString(), int alinhamento = 0)
{
    // The box is 8 high: the caption takes 0.5 to 3.5 and the value 3.5 to 7.5. Both are inset by
    // 1 on each side, hence the width less 2. Callers space their rows by 8, so neighbouring boxes
    // share a border; changing this height means moving each row in Cabecalho and Rodape.
    el << Caixa(x, y, largura, 8) << Rotulo(x + 1, y + 0.5, largura - 2, rotulo)
       << Valor(x + 1, y + 3.5, largura - 2, campo, formato, alinhamento);
}

// A section heading across the whole 190 of the layout, the width to which the rows of boxes and
// the item columns add up. It is 4 high, so content normally starts 4 below its y.
TRBElemento Secao(double y, const QString& texto)
{
    TRBElemento e = ElementoRelatorio(T::Texto, 0, 190, texto);
    e.y = y;
    e.tamanho = 7;
    e.negrito = true;
    e.altura = 4;
    return e;
}

// Header, addressee and issuer (y from 0 to 62).
void Cabecalho(QVector<TRBElemento>& el)
{
    TRBElemento via = ElementoRelatorio(T::Texto, 0, 40, QStringLiteral("2ª VIA"));
    via.tamanho = 16;
    via.negrito = true;
    via.altura = 8;
    el << via;
    el << Rotulo(60, 1, 40, QStringLiteral("Entrada/Saída/Troca")) << Valor(60, 4, 20, QStringLiteral("plVenda.TIPOVENDA"));
    // The number is an expression because of its fixed "Nº" prefix. The size, weight and height
    // that Valor sets are then overridden to make it stand out.
    TRBElemento numero = Valor(140, 1, 50, QStringLiteral("Nº [plVenda.NUMNOT]"), QString(), 2);
    numero.tamanho = 12;
    numero.negrito = true;
    numero.altura = 6;
    el << numero;
    el << Secao(10, QStringLiteral("DESTINATÁRIO / REMETENTE"));
    Quadro(el, 0, 14, 110, QStringLiteral("Nome/Razão Social"), QStringLiteral("plCliente.NOME"));
    Quadro(el, 110, 14, 45, QStringLiteral("CNPJ/CPF"), QStringLiteral("plCliente.NUMDOC"));
    Quadro(el, 155, 14, 35, QStringLiteral("Data Emissão"), QStringLiteral("plVenda.DATHOR"), QStringLiteral("dd/MM/yyyy"));
    Quadro(el, 0, 22, 90, QStringLiteral("Endereço"), QStringLiteral("plCliente.ENDERECO"));
    Quadro(el, 90, 22, 45, QStringLiteral("Bairro"), QStringLiteral("plCliente.BAIRRO"));
    Quadro(el, 135, 22, 20, QStringLiteral("CEP"), QStringLiteral("plCliente.CEP"));
    // DATSAI feeds two boxes: the date here and, with the format HH:mm, the hour in "Hora da
    // Saída" one row below.
    Quadro(el, 155, 22, 35, QStringLiteral("Data de Saída / Entrada"), QStringLiteral("plVenda.DATSAI"),
           QStringLiteral("dd/MM/yyyy"));
    Quadro(el, 0, 30, 70, QStringLiteral("Município"), QStringLiteral("plCliente.NOMCID"));
    // Two fields share one box, so the string is an expression; the round brackets are literal
    // text around the area code.
    Quadro(el, 70, 30, 35, QStringLiteral("Fone/Fax"), QStringLiteral("([plCliente.CODDDD]) [plCliente.NUMFON]"));
    Quadro(el, 105, 30, 10, QStringLiteral("U.F."), QStringLiteral("plCliente.SIGEST"));
    Quadro(el, 115, 30, 40, QStringLiteral("Inscrição Estadual/RG"), QStringLiteral("plCliente.INSEST"));
    Quadro(el, 155, 30, 35, QStringLiteral("Hora da Saída"), QStringLiteral("plVenda.DATSAI"), QStringLiteral("HH:mm"));
    Quadro(el, 0, 38, 110, QStringLiteral("Natureza da Operação"), QStringLiteral("plVenda.NATURE"));
    Quadro(el, 110, 38, 30, QStringLiteral("C.F.O.P."), QStringLiteral("plVenda.CFOP"));
    Quadro(el, 140, 38, 50, QStringLiteral("Insc. Est. do Substituto Tributário"), QString());
    el << Secao(47, QStringLiteral("EMISSOR"));
    Quadro(el, 0, 51, 90, QStringLiteral("Razão Social"), QStringLiteral("pl_fil.RAZSOC"));
    Quadro(el, 90, 51, 40, QStringLiteral("CNPJ"), QStringLiteral("pl_fil.CGCFIL"));
    Quadro(el, 130, 51, 60, QStringLiteral("Endereço"), QStringLiteral("pl_fil.ENDERECO"));
    Quadro(el, 0, 59, 45, QStringLiteral("Bairro"), QStringLiteral("pl_fil.BAIRRO"));
    Quadro(el, 45, 59, 20, QStringLiteral("CEP"), QStringLiteral("pl_fil.CEP"));
    Quadro(el, 65, 59, 50, QStringLiteral("Município"), QStringLiteral("pl_fil.NOMCID"));
    Quadro(el, 115, 59, 10, QStringLiteral("U.F."), QStringLiteral("pl_fil.SIGEST"));
    Quadro(el, 125, 59, 35, QStringLiteral("Inscrição Estadual"), QStringLiteral("pl_fil.INSEST"));
    // The last row of boxes.
    Quadro(el, 160, 59, 30, QStringLiteral("Fone/Fax"), QStringLiteral("([pl_fil.CODDDD]) [pl_fil.NUMFON]"));
}

// The instalments three a line, from y; returns the height used.
double Fatura(QVector<TRBElemento>& el, double y, TZQuery* parcelas)
{
    // The instalments are laid out by hand because their number varies and the title band is not
    // repeated per row. Each one becomes three fixed texts, so a later change in the dataset does
    // not reach a model already built.
    el << Secao(y, QStringLiteral("FATURA"));
    y += 4;
    const double largura = 190.0 / 3;
    for (int c = 0; c < 3; ++c) {
        const double x = c * largura;
        el << Rotulo(x + 1, y, 18, QStringLiteral("Nº")) << Rotulo(x + 20, y, 22, QStringLiteral("Vencimento"))
           << Rotulo(x + 43, y, 19, QStringLiteral("Valor"));
    }
    y += 3.5;
    // A null or closed dataset counts as no instalments. The field indexes then stay at -1, which
    // is harmless because the loop below does not run; the heading and captions are still printed.
    const int n = parcelas && parcelas->Active() ? parcelas->RecordCount() : 0;
    const int indNumero = n ? parcelas->IndiceCampo(QStringLiteral("NUMPAR")) : -1;
    const int indSub = n ? parcelas->IndiceCampo(QStringLiteral("SUBPAR")) : -1;
    const int indVenc = n ? parcelas->IndiceCampo(QStringLiteral("DATVEN")) : -1;
    const int indValor = n ? parcelas->IndiceCampo(QStringLiteral("VLRPAR")) : -1;
    // The amount is turned into text here, not by an element format, so the Brazilian separators
    // have to be chosen explicitly: 1234.5 becomes "1.234,50".
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    for (int i = 0; i < n; ++i) {
        // Fills across before going down. The fifth instalment (i = 4) lands in column 4 % 3 = 1
        // and row 4 / 3 = 1, that is at x = 63.33 and 4 below the first row.
        const double x = (i % 3) * largura;
        const double yy = y + (i / 3) * 4;
        const QString numero =
            parcelas->ValorLinha(i, indNumero).toString() + QLatin1Char('-') + parcelas->ValorLinha(i, indSub).toString().trimmed();
        // Valor is used for its size and height only; the type is then switched from field to
        // fixed text. The due date and the amount are copies of this element, so they inherit its
        // line and style and change just position, width and text.
        TRBElemento e = Valor(x + 1, yy, 18, QString());
        e.tipo = T::Texto;
        e.texto = numero;
        TRBElemento v = e;
        v.x = x + 20;
        v.largura = 22;
        v.texto = parcelas->ValorLinha(i, indVenc).toString();
        TRBElemento r = e;
        r.x = x + 43;
        r.largura = 19;
        r.alinhamento = 2;
        // Text that does not parse as a number gives 0 and prints as "0,00".
        r.texto = br.toString(parcelas->ValorLinha(i, indValor).toString().toDouble(), 'f', 2);
        el << e << v << r;
    }
    // 7.5 is the heading (4) plus the captions (3.5), and the division rounds the rows up. Four
    // instalments give (4 + 2) / 3 = 2 rows and 7.5 + 8 = 15.5; none gives 7.5. The caller places
    // the product headings from this result, so it must follow the spacing used above.
    return 7.5 + ((n + 2) / 3) * 4;
}

// One column of the product table. The same entry drives the heading and the detail cell, which
// keeps the two aligned.
struct ColunaItem {
    const char* titulo;
    const char* campo;
    double largura;
    const char* formato;
};

// The widths add up to 190, so widening one column means narrowing another. The order here is the
// printed order.
const ColunaItem ColunasItens[] = {
    {"Código", "REFPRO", 20, ""},          {" Descrição dos produtos", "NOMPRO", 56, ""},
    {"Sit. Tri.", "SITUACAO", 20, ""},     {"Un", "MEDUNI", 8, ""},
    {"Qtde", "QTDMOV", 14, "#,##0.###"},   {"     Valor Unit.", "PRECOV", 20, "#,##0.00"},
    {"% Desc", "DESCONTO", 12, "#,##0.00"}, {"Valor Total", "TOTITE", 24, "#,##0.00"},
    {"ICMS", "ICMS", 16, "#,##0.00"},
};

void TitulosItens(QVector<TRBElemento>& el, double y)
{
    el << Secao(y, QStringLiteral("DADOS DO PRODUTO"));
    double x = 0;
    for (const ColunaItem& c : ColunasItens) {
        // Titles contain accented letters and are decoded as UTF-8; the field names in LinhaItem
        // are plain ASCII.
        el << Rotulo(x, y + 4, c.largura, QString::fromUtf8(c.titulo));
        x += c.largura;
    }
}

QVector<TRBElemento> LinhaItem()
{
    QVector<TRBElemento> el;
    double x = 0;
    for (const ColunaItem& c : ColunasItens) {
        // Having a format marks a column as numeric, which gives it alignment 2 instead of 0. Each
        // cell is also 1 narrower than its column, to keep neighbouring values apart.
        const bool numero = *c.formato != '\0';
        TRBElemento e = Valor(x, 0.5, c.largura - 1, QString::fromLatin1(c.campo), QString::fromLatin1(c.formato),
                              numero ? 2 : 0);
        e.tamanho = 7;
        el << e;
        x += c.largura;
    }
    return el;
}

// Tax totals, carrier and volumes, fiscal observation and the amount in words.
QVector<TRBElemento> Rodape(const QString& observacao, const QString& extenso)
{
    QVector<TRBElemento> el;
    el << Secao(2, QStringLiteral("CÁLCULO DO IMPOSTO"));
    // Five boxes of 38 fill the width of 190, so the boxes of the tax rows are placed at multiples
    // of w.
    const double w = 38;
    Quadro(el, 0, 6, w, QStringLiteral("Base de Cálculo do ICMS"), QStringLiteral("BaseICMS.BASICM"), Dinheiro, 2);
    Quadro(el, w, 6, w, QStringLiteral("Valor do ICMS"), QStringLiteral("plVenda.VALOR_ICMS"), Dinheiro, 2);
    Quadro(el, 2 * w, 6, w, QStringLiteral("Base de Cálculo ICMS Substituição"), QStringLiteral("plVenda.BASUBS1"), Dinheiro, 2);
    Quadro(el, 3 * w, 6, w, QStringLiteral("Valor ICMS Substituição"), QStringLiteral("plVenda.SUBSTT1"), Dinheiro, 2);
    Quadro(el, 4 * w, 6, w, QStringLiteral("Valor Total dos Produtos"), QStringLiteral("plVenda.VLRNOT"), Dinheiro, 2);
    Quadro(el, 0, 14, w, QStringLiteral("Valor do Frete"), QStringLiteral("plVenda.VLRFRE1"), Dinheiro, 2);
    Quadro(el, w, 14, w, QStringLiteral("Valor do Seguro"), QStringLiteral("plVenda.VLRSEG1"), Dinheiro, 2);
    // This box is assembled by hand because Quadro binds its value to a field or an expression,
    // whereas the amount here is the fixed text "0,00".
    el << Caixa(2 * w, 14, w, 8) << Rotulo(2 * w + 1, 14.5, w - 2, QStringLiteral("Outras Despesas Acessórias"));
    TRBElemento zero = Valor(2 * w + 1, 17.5, w - 2, QString(), QString(), 2);
    zero.tipo = T::Texto;
    zero.texto = QStringLiteral("0,00");
    el << zero;
    Quadro(el, 3 * w, 14, w, QStringLiteral("Valor Total do IPI"), QStringLiteral("plVenda.VALOR_IPI"), Dinheiro, 2);
    Quadro(el, 4 * w, 14, w, QStringLiteral("Valor Total da Nota"), QStringLiteral("plVenda.VLRLIQ"), Dinheiro, 2);
    el << Secao(24, QStringLiteral("TRANSPORTADOR/VOLUMES TRANSPORTADOS"));
    Quadro(el, 0, 28, 80, QStringLiteral("Nome/Razão Social"), QStringLiteral("plTransportadora.NOME"));
    Quadro(el, 80, 28, 30, QStringLiteral("Frete Por Conta"), QStringLiteral("[plVenda.FREPOR] 1 - Emit. 2 - Dest."));
    Quadro(el, 110, 28, 25, QStringLiteral("Placa Veículo"), QStringLiteral("plVenda.PLACAS"));
    Quadro(el, 135, 28, 55, QStringLiteral("CNPJ/CPF"), QStringLiteral("plTransportadora.NUMDOC"));
    Quadro(el, 0, 36, 80, QStringLiteral("Endereço"), QStringLiteral("plTransportadora.ENDERECO"));
    Quadro(el, 80, 36, 45, QStringLiteral("Município"), QStringLiteral("plTransportadora.NOMCID"));
    Quadro(el, 125, 36, 10, QStringLiteral("U.F."), QStringLiteral("plTransportadora.SIGEST"));
    Quadro(el, 135, 36, 55, QStringLiteral("Inscrição Estadual"), QStringLiteral("plTransportadora.INSEST"));
    // The widths add up to 190, like the other rows; x advances by each width in turn.
    const struct {
        const char* rotulo;
        const char* campo;
        double largura;
    } volumes[] = {{"Quantidade", "plVenda.NUMVOL", 25}, {"Espécie", "plVenda.ESPECI", 35}, {"Marca", "plVenda.MARCAS", 35},
                   {"Número", "plVenda.NUMCON", 35},     {"Peso Bruto", "plVenda.PESBRU", 30}, {"Peso Líqüido", "plVenda.PESLIQ", 30}};
    double x = 0;
    for (const auto& v : volumes) {
        Quadro(el, x, 44, v.largura, QString::fromUtf8(v.rotulo), QString::fromLatin1(v.campo));
        x += v.largura;
    }
    el << Secao(54, QStringLiteral("DADOS ADICIONAIS"));
    // The observation is placed as ready text inside its own frame: it starts at 58.5 and is 16
    // high, so it ends at 74.5, just within the frame's end at 75.
    TRBElemento obs = ElementoRelatorio(T::Texto, 1, 188, observacao);
    obs.y = 58.5;
    obs.altura = 16;
    obs.tamanho = 8;
    el << Caixa(0, 58, 190, 17) << obs;
    el << Secao(77, QStringLiteral("VALOR POR EXTENSO:"));
    TRBElemento valor = ElementoRelatorio(T::Texto, 0, 190, extenso);
    valor.y = 81;
    valor.altura = 8;
    valor.tamanho = 8;
    valor.nome = QStringLiteral("ppVariable3");
    el << valor;
    return el;
}
} // namespace

TRBModelo ModeloSegundaVia(TDmConsultaNota* dm, const QString& valorExtenso)
{
    TRBModelo m;
    m.nome = QStringLiteral("Report Builder - Consulta Nota Fiscal");
    m.pipeline = QStringLiteral("ItensPedido");
    QVector<TRBElemento> titulo;
    Cabecalho(titulo);
    // The last row of boxes in Cabecalho starts at 59 and ends at 67, so the instalments begin at
    // 69. Without any, y becomes 76.5 and the title band 85.5 high. The 9 added to the band leaves
    // room for the product heading and captions, which end 8 below y.
    double y = 69;
    y += Fatura(titulo, y, dm->qrRec1);
    TitulosItens(titulo, y + 1);
    m.bandas << BandaRelatorio(B::Titulo, y + 9, titulo);
    m.bandas << BandaRelatorio(B::Detalhe, 4.5, LinhaItem());
    const QString observacao =
        dm->Venda->Active() ? TextoParaEditor(dm->Venda->FieldByName(QStringLiteral("OBSFIS")).AsString()) : QString();
    // The height of 90 covers Rodape, whose last element runs from 81 to 89. Lengthening the
    // footer requires raising it.
    m.bandas << BandaRelatorio(B::Sumario, 90, Rodape(observacao, valorExtenso));
    return m;
}

TfrmReportConNot::TfrmReportConNot(TDmConsultaNota* dm, const QString& valorExtenso, QWidget* pai)
    : QWidget(pai)
    , m_valorExtenso(valorExtenso)
{
    setObjectName(QStringLiteral("frmReportConNot"));
    setWindowTitle(QStringLiteral("Report Builder - Consulta Nota Fiscal"));
    rpConNot = new TRBReport(this);
    rpConNot->setObjectName(QStringLiteral("rpConNot"));
    // The model is built at once, so dm must not be null and its instalment and note datasets must
    // already hold the note to print.
    rpConNot->Modelo = ModeloSegundaVia(dm, valorExtenso);
    const std::pair<const char*, TZQuery*> pipelines[] = {
        {"ItensPedido", dm->qrItensPedido}, {"plVenda", dm->Venda},          {"plCliente", dm->qrCliente},
        {"plParcelas1", dm->qrRec1},        {"plParcelas2", dm->qrRec2},     {"plParcelas3", dm->qrRec3},
        {"BaseICMS", dm->qrBaseICMS},       {"plTransportadora", dm->qrTra}, {"pl_fil", dm->qr_fil},
        {"plServicosAdicionaisVendidos", dm->qr_Consulta_SAV},
    };
    for (const auto& [nome, q] : pipelines) {
        // Each adapter lives on the heap, so the bare pointer given to the report stays valid when
        // the vector grows and moves its owners.
        m_pipelines.push_back(std::make_unique<TZQueryPipeline>(q));
        rpConNot->DefinePipeline(QString::fromLatin1(nome), m_pipelines.back().get());
    }
    // The first entry of the list, ItensPedido, is registered a second time as the main pipeline.
    // It must therefore remain first in the list above.
    rpConNot->DefinePipeline(QString(), m_pipelines.front().get());
    // The shared report-header data (company, branch, user) for the user's own layouts.
    rpConNot->DefinePipeline(QStringLiteral("plIDFCFG"), ObtemDummy()->dsIDFCFG);
    dsConNot = new TRBDesigner(this);
    dsConNot->setObjectName(QStringLiteral("dsConNot"));
    dsConNot->Report = rpConNot;
}

// Members are destroyed before the base class deletes the child widgets and objects. Left to Qt,
// the report would outlive m_pipelines and hold pointers to freed adapters, so it is deleted
// explicitly here.
TfrmReportConNot::~TfrmReportConNot()
{
    // The report goes before the pipelines it reads.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
