/*
 * Lays out the printed movement history and joins it to its data. ModeloHisMov describes the page
 * as a header, a detail and a footer band; TrelHisMov gives that model to a report fed by two
 * pipelines. "CAB" is a single row in memory, copied when the object is built, while the detail
 * lines come from the live qrDin_Estoque, which must stay open as long as the report is in use.
 * Titles and detail values take their positions from the same table, kColunas.
 */
#include "Zvihimov.h"

#include "ZVRModelo.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVURelPipeline.h"
#include "ZVUSessao.h"
#include "ZvDhimov.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

// ElementoRelatorio takes no vertical position, so y is set afterwards, together with the size 8
// shared by the texts and fields of this report.
TRBElemento Elemento(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
                     const QString& formato = QString(), int alinhamento = 0, bool negrito = false)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = 8;
    e.negrito = negrito;
    return e;
}

TRBElemento Rotulo(double x, double y, double largura, const QString& texto)
{
    return Elemento(T::Texto, x, y, largura, texto, QString(), QString(), 0, true);
}

// The "CAB." prefix sends the field to the pipeline registered under that name in TrelHisMov:
// "FILIAL" becomes "CAB.FILIAL". The name must be in that pipeline's field list.
TRBElemento Cabecalho(double x, double y, double largura, const char* campo)
{
    return Elemento(T::Campo, x, y, largura, QString(), QStringLiteral("CAB.") + QString::fromLatin1(campo));
}

struct Coluna {
    const char* titulo;
    const char* campo;
    double largura;
    const char* formato;
};
// The widths add up to 190 (20 + 28 + 46 + 22 + 26 + 26 + 22), which is the page width of 210 less
// the two margins of 10. Widening one column means narrowing another.
const Coluna kColunas[] = {{"Data", "DATMOV", 20, "dd/MM/yyyy"},        {"Docto", "DOCUME", 28, ""},
                           {"Natureza", "NATURE", 46, ""},             {"Qtde", "QTDMOV", 22, "#,##0.0000"},
                           {"Saldo Ant.", "SALANT", 26, "#,##0.0000"}, {"Saldo Atual", "SALATU", 26, "#,##0.0000"},
                           {"Valor", "VLRMOV", 22, "#,##0.00"}};

// "Versão " with the expected database version as major.minor ("194" gives "1.94").
QString TextoVersao() { return QStringLiteral("Versão ") + VersaoBase.left(1) + QLatin1Char('.') + VersaoBase.mid(1, 2); }

QVector<TRBElemento> ElementosCabecalho()
{
    QVector<TRBElemento> e{
        Elemento(T::Expressao, 0, 0, 190,
                 QStringLiteral("Histórico de Movimentação do Produto   -   De: [CAB.DATINI]   Até [CAB.DATFIM]"), QString(),
                 QString(), 0, true),
        Elemento(T::Expressao, 0, 5, 150, QStringLiteral("[CAB.EMPRESA]    -    Estoques")),
        Elemento(T::Expressao, 150, 5, 40, QStringLiteral("[DATE]"), QString(), QString(), 2),
        Rotulo(0, 10, 12, QStringLiteral("Filial: ")), Cabecalho(12, 10, 30, "FILIAL"),
        Rotulo(60, 10, 20, QStringLiteral("Referência:")), Cabecalho(80, 10, 50, "REFPRO"),
        Rotulo(0, 15, 26, QStringLiteral("Descrição:")), Cabecalho(26, 15, 164, "DESMAT"),
        Rotulo(0, 20, 26, QStringLiteral("Especificação:")), Cabecalho(26, 20, 164, "ESPMAT"),
        Elemento(T::Campo, 0, 25, 26, QString(), QStringLiteral("CAB.NOMDIV"), QString(), 0, true), Cabecalho(26, 25, 46, "ITEDIV"),
        Elemento(T::Campo, 75, 25, 22, QString(), QStringLiteral("CAB.NOMSUB"), QString(), 0, true), Cabecalho(97, 25, 50, "ITESUB"),
        Rotulo(150, 25, 16, QStringLiteral("Unidade:")), Cabecalho(166, 25, 24, "UNIMED")};
    // Each column starts where the one before it ends: 0, 20, 48, 94, 116, 142 and 168. After the
    // loop x is 190, the full width, and the line below the titles uses it as its length.
    double x = 0;
    for (const Coluna& c : kColunas) {
        // A format starting with '#' marks a number and selects alignment 2; "dd/MM/yyyy" starts
        // with a letter, so the date keeps 0. The detail band applies the same test, which keeps
        // titles and values aligned alike.
        const bool numero = *c.formato == '#';
        e << Elemento(T::Texto, x, 31, c.largura, QString::fromUtf8(c.titulo), QString(), QString(), numero ? 2 : 0, true);
        x += c.largura;
    }
    TRBElemento linha = ElementoRelatorio(T::Linha, 0, x, QString());
    // The titles start at 31 and the line lies at 36, inside the header band's height of 38.
    // Moving it lower means raising that height too.
    linha.y = 36;
    linha.altura = 0;
    e << linha;
    return e;
}
} // namespace

TRBModelo ModeloHisMov()
{
    TRBModelo m;
    m.nome = QStringLiteral("Impressão Histórico de Movimentação de Produtos");
    m.largura = 210;
    m.altura = 297;
    m.esquerda = m.direita = m.superior = m.inferior = 10;
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 38, ElementosCabecalho());
    QVector<TRBElemento> detalhe;
    double x = 0;
    // Repeats the walk of ElementosCabecalho over the same table, so each value falls under its
    // title. These field names carry no "CAB." prefix and belong to the movement pipeline.
    for (const Coluna& c : kColunas) {
        const bool numero = *c.formato == '#';
        detalhe << Elemento(T::Campo, x, 0, c.largura, QString(), QString::fromLatin1(c.campo), QString::fromLatin1(c.formato),
                            numero ? 2 : 0);
        x += c.largura;
    }
    m.bandas << BandaRelatorio(B::Detalhe, 4.5, detalhe);
    m.bandas << BandaRelatorio(B::RodapePagina, 6,
                               {Elemento(T::Expressao, 0, 1, 40, QStringLiteral("Pág.: [PAGE]")),
                                Elemento(T::Texto, 100, 1, 90, QStringLiteral("Criado por: Zelvar   - ") + TextoVersao(), QString(),
                                         QString(), 2)});
    return m;
}

TrelHisMov::TrelHisMov(TDmHisMov* dm, const QString& dataInicial, const QString& dataFinal, const QString& filial, QWidget* pai)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("relHisMov"));
    setWindowTitle(QStringLiteral("Impressão Histórico de Movimentação de Produtos"));
    // The order matters: AdicionaLinha below passes its 12 values by position, so a field added or
    // moved here needs the same change there.
    const QStringList campos{QStringLiteral("DATINI"), QStringLiteral("DATFIM"), QStringLiteral("EMPRESA"),
                             QStringLiteral("FILIAL"), QStringLiteral("REFPRO"), QStringLiteral("DESMAT"),
                             QStringLiteral("ESPMAT"), QStringLiteral("NOMDIV"), QStringLiteral("ITEDIV"),
                             QStringLiteral("NOMSUB"), QStringLiteral("ITESUB"), QStringLiteral("UNIMED")};
    m_cabecalho = std::make_unique<TRBMemPipeline>(campos);
    TZQuery* g = dm->LocalizaGrade;
    // Gives an empty text when no item is open, so the report can still be built without one.
    auto campo = [g](const char* nome) {
        return g->Active() && !g->IsEmpty() ? g->FieldByName(QString::fromLatin1(nome)).AsString() : QString();
    };
    // The division and subdivision names cut to 10 characters, as captions.
    auto rotulo = [&campo](const char* nome) { return campo(nome).left(10) + QLatin1Char(':'); };
    m_cabecalho->AdicionaLinha({dataInicial, dataFinal, dm->NomeEmpresa(), filial, campo("REFPRO"), campo("DESMAT"),
                                campo("ESPMAT"), rotulo("NOMDIV"), campo("ITEDIV"), rotulo("NOMSUB"), campo("ITESUB"),
                                campo("UNIMED")});
    // Wraps the window's own query and not a copy, so the report prints the balances that the
    // search filled in.
    m_movimentos = std::make_unique<TZQueryPipeline>(dm->qrDin_Estoque);
    QuickRep1 = new TRBReport(this);
    // BtimprimirClick passes this same name to CriaRelatorio, so the two must be changed together.
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->Modelo = ModeloHisMov();
    // The report gets plain pointers; ownership stays with the two unique_ptr members, so this
    // object must outlive the report's use of them.
    QuickRep1->DefinePipeline(QString(), m_movimentos.get());
    QuickRep1->DefinePipeline(QStringLiteral("CAB"), m_cabecalho.get());
}

// C++ destroys the members before the QWidget base deletes its children. Left to that order, the
// pipelines would be freed while the report still pointed to them.
TrelHisMov::~TrelHisMov()
{
    // The report goes before the pipelines it reads (when the report window has not taken it).
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
