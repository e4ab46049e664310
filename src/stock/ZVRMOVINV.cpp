/*
 * Builds the built-in layout of the inventory movement report and the widget that holds it.
 * ModeloMovInvPadrao makes a nested layout: the outer detail band prints one product, and a
 * subreport inside it prints that product's movements, matched by the four grade columns.
 * TfrmRelMovInv wraps two queries in pipelines and registers them in the report, where the
 * subreport finds its own by the name plMovimentos. The two pipelines have to outlive the report.
 */
#include "ZVRMOVINV.h"

#include "ZVDMOVINV.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVURelPipeline.h"
#include "ZVUSessao.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

// Unlike a plain one-line band, the header here has several rows, so the vertical position is a
// parameter.
TRBElemento Elemento(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
                     const QString& formato = QString(), int alinhamento = 0, bool negrito = false)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = 7.5;
    e.negrito = negrito;
    return e;
}
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kNumero = QStringLiteral("#,0.0000;-#,0.0000");

struct Coluna {
    const char* titulo;
    const char* campo;
    double largura;
};
// The first six widths add up to 175 and the last three to 82. The two group titles in the page
// header are placed by these sums, the first from 20 to 175 and the second from 175 to 257, so a
// changed width must be carried over there.
const Coluna kColunas[] = {{"Data Mov.", "DATA", 20},        {"Documento", "DOCUME", 32},    {"Natureza", "NATURE", 45},
                           {"Quantidade", "QTDMOV", 24},     {"Vlr. Unitário", "FIS_CUSTO_UNI", 26},
                           {"Vlr. Total", "FIS_CUSTO", 28},  {"Quantidade", "SALDO", 26},    {"Custo Médio", "FIS_MEDIO", 26},
                           {"Vlr. Total", "FIS_FINANC", 30}};
} // namespace

TRBModelo ModeloMovInvPadrao()
{
    TRBModelo m;
    m.nome = S("Movimentação de Inventário");
    m.largura = 297;
    m.altura = 210;
    QVector<TRBElemento> cabecalho{
        Elemento(T::Expressao, 0, 0, 150, QStringLiteral("[IDFCFG.NOMEMP]"), QString(), QString(), 0, true),
        Elemento(T::Expressao, 170, 0, 50, QStringLiteral("Filial: [IDFCFG.CODFIL]")),
        Elemento(T::Expressao, 227, 0, 50, S("Página: [PAGE]"), QString(), QString(), 2),
        Elemento(T::Texto, 0, 6, 277, S("Movimentação de Inventário"), QString(), QString(), 1, true),
        Elemento(T::Expressao, 0, 12, 90, S("Período: [DATINI] até [DATFIM]")),
        Elemento(T::Expressao, 95, 12, 90, QStringLiteral("Filial: [FILIAL]")),
        Elemento(T::Expressao, 190, 12, 87, QStringLiteral("Departamento: [DEPART]")),
    };
    // Four boxes of 69 mm start at 0, 69, 138 and 207 and end at 276, inside the 277 mm used by
    // the header. arg replaces both %1 marks, giving [NOMCL1] [CLASS1] for the first.
    for (int i = 0; i < 4; ++i)
        cabecalho << Elemento(T::Expressao, i * 69.0, 17, 69, QStringLiteral("[NOMCL%1] [CLASS%1]").arg(i + 1));
    cabecalho << Elemento(T::Texto, 20, 23, 155, QStringLiteral("------------------ Movimentação ------------------"), QString(),
                          QString(), 1)
              << Elemento(T::Texto, 175, 23, 82, QStringLiteral("--------------------------Saldos---------------------------"),
                          QString(), QString(), 1);
    QVector<TRBElemento> movimento;
    double x = 0;
    for (const Coluna& c : kColunas) {
        // Columns count as numbers unless named here, so a new text column in kColunas must be
        // added to this test or it gets the number format.
        const bool numero = QLatin1String(c.campo) != QLatin1String("DATA") && QLatin1String(c.campo) != QLatin1String("DOCUME")
                            && QLatin1String(c.campo) != QLatin1String("NATURE");
        cabecalho << Elemento(T::Texto, x, 28, c.largura, S(c.titulo), QString(), QString(), numero ? 2 : 0, true);
        movimento << Elemento(T::Campo, x, 0, c.largura, QString(), QString::fromLatin1(c.campo),
                              numero ? kNumero : (QLatin1String(c.campo) == QLatin1String("DATA") ? QStringLiteral("dd/MM/yyyy") : QString()),
                              numero ? 2 : 0);
        x += c.largura;
    }
    TRBElemento linha = ElementoRelatorio(T::Linha, 0, x, QString());
    linha.y = 33;
    linha.altura = 0;
    cabecalho << linha;
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 35, cabecalho);

    // The inner layout is held by a shared pointer, which keeps it alive in the element after this
    // function returns. Its only band is the movement line.
    auto sub = std::make_shared<TRBModelo>();
    sub->bandas << BandaRelatorio(B::Detalhe, 4.5, movimento);
    TRBElemento elementoSub = ElementoRelatorio(T::SubRelatorio, 0, x, QString());
    elementoSub.y = 6;
    elementoSub.pipeline = QStringLiteral("plMovimentos");
    // The two lists pair up by position and must keep the same columns in the same order; leaving
    // one out would mix movements of different colours or sizes under one product.
    elementoSub.campoMestre = QStringLiteral("FILMAT;CODMAT;CODCOR;CODTAM");
    elementoSub.campoDetalhe = QStringLiteral("FILMAT;CODMAT;CODCOR;CODTAM");
    elementoSub.modelo = sub;
    m.bandas << BandaRelatorio(B::Detalhe, 7,
                               {Elemento(T::Expressao, 0, 1, 150, QStringLiteral("Produto: [DESMAT]"), QString(), QString(), 0, true),
                                Elemento(T::Expressao, 150, 1, 100, S("Referência: [REFPRO]"), QString(), QString(), 0, true),
                                elementoSub});
    m.bandas << BandaRelatorio(
        B::RodapePagina, 6,
        {Elemento(T::Expressao, 0, 1, 140, S("Emitido em [DATE] às [TIME] por [IDFCFG.APEUSU]")),
         Elemento(T::Expressao, 140, 1, 137, NomeModulo + S(" - Versão: [IDFCFG.VEREXE]"), QString(), QString(), 2)});
    return m;
}

TfrmRelMovInv::TfrmRelMovInv(TdmMovInven* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmRelMovInv"));
    m_itens = std::make_unique<TZQueryPipeline>(dm->qrItens);
    m_movimentos = std::make_unique<TZQueryPipeline>(dm->qrMovimentos);
    rpMovInv = new TRBReport(this);
    rpMovInv->setObjectName(QStringLiteral("rpMovInv"));
    rpMovInv->Modelo = ModeloMovInvPadrao();
    rpMovInv->DefinePipeline(QString(), m_itens.get());
    rpMovInv->DefinePipeline(QStringLiteral("plItens"), m_itens.get());
    // This name must equal the pipeline name set in the subreport element of ModeloMovInvPadrao.
    rpMovInv->DefinePipeline(QStringLiteral("plMovimentos"), m_movimentos.get());
    rdMovInv = new TRBDesigner(this);
    rdMovInv->setObjectName(QStringLiteral("rdMovInv"));
    rdMovInv->Report = rpMovInv;
}

TfrmRelMovInv::~TfrmRelMovInv()
{
    // The member pipelines are destroyed before the base class deletes its children, so the report
    // that uses them has to go first.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
