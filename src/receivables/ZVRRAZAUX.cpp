/*
 * Builds the printed ledger layout in code and ties it to live queries. Small element helpers feed
 * two sub-layouts, one for a customer's entries and one for the coupons still to bill, and the
 * main model nests both in its detail band, joined to the customer by FILCLI and CODCLI. The form
 * then wraps the data module's queries in pipelines and registers them on the report under the
 * names written in the layout. Those names are plain text, so a pipeline renamed on one side must
 * be renamed on the other.
 */
#include "ZVRRAZAUX.h"

#include "ZVDRAZAUX.h"
#include "ZVFDUMMY.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVURelPipeline.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

const QString Dinheiro = QStringLiteral("#,0.00;-#,0.00");
const QString Data = QStringLiteral("dd/MM/yyyy");
// The width left on the 210 wide page after 20 for the sides. The ledger columns end exactly here
// (160 + 30).
constexpr double Largura = 190;

QString N(const char* t) { return QString::fromUtf8(t); }

// Adds what ElementoRelatorio takes no argument for: vertical position, font size and bold. The
// alignment number is passed on as it is; amounts use 2 and the two full-width lines of the page
// header use 1.
TRBElemento El(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
               const QString& formato = QString(), int alinhamento = 0, bool negrito = false, double tamanho = 7)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = tamanho;
    e.negrito = negrito;
    return e;
}
TRBElemento Texto(double x, double y, double l, const char* t, int al = 0, bool negrito = true)
{
    return El(T::Texto, x, y, l, N(t), QString(), QString(), al, negrito);
}
TRBElemento Campo(double x, double y, double l, const char* campo, const QString& formato = QString(), int al = 0)
{
    return El(T::Campo, x, y, l, QString(), N(campo), formato, al);
}
TRBElemento Expr(double x, double y, double l, const char* t, const QString& formato = QString(), int al = 0,
                 bool negrito = false, double tamanho = 7)
{
    return El(T::Expressao, x, y, l, N(t), QString(), formato, al, negrito, tamanho);
}

// One entry gives both the heading and the field below it at the same x, so the two cannot drift
// apart. When dinheiro and data are both false the field gets no format.
struct TColuna {
    const char *titulo, *campo;
    double x, largura;
    bool dinheiro, data;
};
// The columns adjoin: each x is the previous x plus the previous width (0 + 17 = 17, 17 + 9 = 26,
// up to 160 + 30 = 190). Widening one means moving all that follow, and also the totals in the
// summary band, which repeat 76, 93, 110 and 160 by hand.
const TColuna Colunas[] = {{"Data Emissão", "DATINC", 0, 17, false, true},   {"Filial", "CODFIL", 17, 9, false, false},
                           {"Série", "CODSER", 26, 8, false, false},         {"Número", "DOCUME", 34, 26, false, false},
                           {"Cancelado", "STATUS", 60, 16, false, false},    {"Crédito", "VLRCRE", 76, 17, true, false},
                           {"Débito", "VLRDEB", 93, 17, true, false},        {"Desc./Acr.", "DIFERE", 110, 16, true, false},
                           {"Vencimento", "DATVEN", 126, 17, false, true},   {"Pagamento", "DATPGT", 143, 17, false, true},
                           {"Saldo", "VLRSAL", 160, 30, true, false}};

std::shared_ptr<TRBModelo> SubLancamentos()
{
    // Figures written as [plDados.X] come from the customer's row as the query gives them, while
    // the SUM and COUNT expressions are worked out by the report.
    auto m = std::make_shared<TRBModelo>();
    QVector<TRBElemento> titulo{Texto(0, 0.5, 14, "Cliente:"), Expr(14, 0.5, 120, "[plDados.CLIENTE]", QString(), 0, true),
                                Texto(140, 0.5, 15, "SALDO", 2), Expr(160, 0.5, 30, "[plDados.SALDO]", Dinheiro, 2, true)};
    QVector<TRBElemento> linha;
    for (const TColuna& c : Colunas) {
        const int al = c.dinheiro ? 2 : 0;
        // One unit less than the column leaves a gap between neighbours: Filial starts at 17, is 8
        // wide and ends at 25, and Série starts at 26.
        titulo << Texto(c.x, 5.5, c.largura - 1, c.titulo, al);
        linha << Campo(c.x, 0, c.largura - 1, c.campo, c.dinheiro ? Dinheiro : c.data ? Data : QString(), al);
    }
    m->bandas << BandaRelatorio(B::Titulo, 10.5, titulo);
    m->bandas << BandaRelatorio(B::Detalhe, 4.5, linha);
    // The second line adds up separate fields, VLRCRE_VALIDO and VLRDEB_VALIDO, so the ledger
    // query must supply them although no column prints them.
    m->bandas << BandaRelatorio(
        B::Sumario, 15,
        {Texto(40, 0.5, 35, "Total:", 2), Expr(76, 0.5, 16, "[SUM:VLRCRE]", Dinheiro, 2), Expr(93, 0.5, 16, "[SUM:VLRDEB]", Dinheiro, 2),
         Expr(110, 0.5, 15, "[SUM:DIFERE]", Dinheiro, 2), Texto(126, 0.5, 34, "Valor lançamentos:", 2),
         Expr(160, 0.5, 30, "[plDados.SOMA]", Dinheiro, 2),
         Texto(20, 5, 55, "Total não cancelados:", 2), Expr(76, 5, 16, "[SUM:VLRCRE_VALIDO]", Dinheiro, 2),
         Expr(93, 5, 16, "[SUM:VLRDEB_VALIDO]", Dinheiro, 2), Texto(126, 5, 34, "Valor total a faturar:", 2),
         Expr(160, 5, 30, "[plDados.FATURA]", Dinheiro, 2),
         Texto(0, 9.5, 40, "Saldo Anterior a Faturar:", 0), Expr(40, 9.5, 25, "[plDados.FATURA_ANT]", Dinheiro, 2),
         Texto(70, 9.5, 30, "Quantidade total:", 2), Expr(100, 9.5, 10, "[COUNT]", QString(), 2),
         Texto(126, 9.5, 34, "Valor total:", 2), Expr(160, 9.5, 30, "[plDados.TOTAL]", Dinheiro, 2)});
    return m;
}

std::shared_ptr<TRBModelo> SubCupons()
{
    auto m = std::make_shared<TRBModelo>();
    m->bandas << BandaRelatorio(B::Titulo, 10,
                                {Texto(0, 0.5, 190, "Valor total a faturar é composto pelos seguintes cupons fiscais:"),
                                 Texto(0, 5, 40, "Data da Operação"), Texto(45, 5, 40, "Número"), Texto(90, 5, 30, "Valor", 2)});
    m->bandas << BandaRelatorio(B::Detalhe, 4.5,
                                {Campo(0, 0, 40, "DATOPE", QStringLiteral("dd/MM/yyyy hh:mm:ss")), Campo(45, 0, 40, "NUMDOC"),
                                 Campo(90, 0, 30, "VLRLAN", Dinheiro, 2)});
    return m;
}

// The master and detail lists name the same two keys in the same order, because the join pairs
// them by position. Both are needed: a customer is identified by branch and code together.
TRBElemento Sub(double y, const char* pipeline, std::shared_ptr<TRBModelo> modelo)
{
    TRBElemento s = ElementoRelatorio(T::SubRelatorio, 0, Largura, QString());
    s.y = y;
    s.pipeline = N(pipeline);
    s.campoMestre = N("FILCLI;CODCLI");
    s.campoDetalhe = N("FILCLI;CODCLI");
    s.modelo = std::move(modelo);
    return s;
}

} // namespace

TRBModelo ModeloRazaoAuxiliar()
{
    TRBModelo m;
    m.nome = N("Razão Auxiliar de Contas a Receber");
    m.pipeline = N("plDados");
    m.largura = 210;
    m.altura = 297;
    TRBElemento traco = ElementoRelatorio(T::Linha, 0, Largura, QString());
    // A line of height 0 is a horizontal rule; at 15 it closes the page header, whose band is 16
    // high.
    traco.y = 15;
    traco.altura = 0;
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 16,
                               {Expr(0, 0, 140, "[plIDFCFG.NOMEMP] - Filial [plIDFCFG.CODFIL]", QString(), 0, true, 8),
                                Expr(150, 0, 40, "Página: [PAGE]", QString(), 2),
                                El(T::Texto, 0, 5, Largura, N("RAZÃO AUXILIAR DE CONTAS A RECEBER"), QString(), QString(), 1, true, 10),
                                Expr(0, 10, Largura, "Período: [DATINI] até [DATFIM]", Data, 1), traco});
    // Each customer kept together: it starts on a page of its own (the customer's key groups
    // the rows), with its ledger, then the entries still to bill.
    TRBBanda cliente = BandaRelatorio(B::CabecalhoGrupo, 0, {});
    // The band has height 0 and no elements, so it prints nothing and serves just for the group
    // and its page break.
    cliente.grupo = N("CHAVE");
    cliente.novaPagina = true;
    m.bandas << cliente;
    // The ledger comes before the coupons. The offsets 0 and 1 set this order rather than printed
    // positions, since the ledger's title band alone is 10.5 high.
    m.bandas << BandaRelatorio(B::Detalhe, 2, {Sub(0, "plRazAux", SubLancamentos()), Sub(1, "plCf", SubCupons())});
    // The discount is printed from the DESTOT field as the query gives it, while the final total
    // is summed over TOTAL by the report.
    m.bandas << BandaRelatorio(B::Sumario, 10,
                               {Texto(100, 1, 50, "Valor total de desconto:", 2), Expr(150, 1, 40, "[plDados.DESTOT]", Dinheiro, 2),
                                Texto(100, 5.5, 50, "Total:", 2), Expr(150, 5.5, 40, "[SUM:TOTAL]", Dinheiro, 2, true)});
    m.bandas << BandaRelatorio(
        B::RodapePagina, 6,
        {Expr(0, 1, 120, "Emitido em [DATE] às [TIME] por [plIDFCFG.APEUSU]"), Expr(120, 1, 70, "[plIDFCFG.VERSAO]", QString(), 2)});
    return m;
}

// dm is dereferenced at once, so it must not be null and its queries must already exist. The
// pipelines are created before the report, which receives them as plain pointers.
TfrmRepRazAux::TfrmRepRazAux(TdmRazaoAuxiliar* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(N("frmRepRazAux"));
    setWindowTitle(N("Razão Auxiliar"));
    m_dados = std::make_unique<TZQueryPipeline>(dm->qrDados);
    m_razao = std::make_unique<TZQueryPipeline>(dm->qrRazAux);
    m_cupons = std::make_unique<TZQueryPipeline>(dm->qrCf);
    rpRazAux = new TRBReport(this);
    rpRazAux->setObjectName(N("rpRazAux"));
    rpRazAux->Modelo = ModeloRazaoAuxiliar();
    // The customers' pipeline is registered twice: under the empty name and as plDados, the name
    // the model and its qualified expressions use.
    rpRazAux->DefinePipeline(QString(), m_dados.get());
    rpRazAux->DefinePipeline(N("plDados"), m_dados.get());
    rpRazAux->DefinePipeline(N("plRazAux"), m_razao.get());
    rpRazAux->DefinePipeline(N("plCf"), m_cupons.get());
    // This source belongs to the shared dummy module, not to the form, so it is not held in a
    // member as the other three are.
    rpRazAux->DefinePipeline(N("plIDFCFG"), ObtemDummy()->dsIDFCFG);
    rdRazAux = new TRBDesigner(this);
    rdRazAux->setObjectName(N("rdRazAux"));
    rdRazAux->Report = rpRazAux;
}

TfrmRepRazAux::~TfrmRepRazAux()
{
    // The pipelines are members and are destroyed right after this body, whereas child widgets and
    // objects go later, in the QWidget destructor. Deleting the reports here means they never
    // outlive the pipelines they point to.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
