/*
 * Lays out the built-in print of a goods receipt and connects it to the receipt's datasets.
 * ModeloRecepcaoPadrao builds a page of 210 by 297 with a page header, a detail band and a footer,
 * and the constructor gives it to the report. Three pipelines wrap datasets of the TdmRecProduto
 * passed in and are registered under the names that the bracketed expressions use, so a renamed
 * pipeline needs its expressions changed too. The data module has to stay alive as long as the
 * report reads from it.
 */
#include "zvfrRece.h"

#include "Zvdrcpro.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVURelPipeline.h"
#include "ZVUSessao.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

TRBElemento Elemento(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
                     const QString& formato = QString(), int alinhamento = 0, bool negrito = false)
{
    // ElementoRelatorio takes no vertical position, so y is set here, together with the text size
    // 8 that the texts and fields of this layout share.
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = 8;
    e.negrito = negrito;
    return e;
}

struct Coluna {
    const char* titulo;
    const char* campo;
    double largura;
    bool numero;
};
} // namespace

TRBModelo ModeloRecepcaoPadrao()
{
    TRBModelo m;
    m.nome = QStringLiteral("Padrão");
    m.largura = 210;
    m.altura = 297;
    // The widths add up to 190 (24+38+30+20+20+8+16+10+24), the same right edge that the header
    // and footer texts reach, so widening one column means narrowing another.
    const Coluna colunas[] = {{"Busca", "CODBUS", 24, false},          {"Descrição", "DESMAT", 38, false},
                              {"Especificação", "ESPMAT", 30, false},  {"Divisão(item)", "ITEDIV", 20, false},
                              {"Subdiv(item)", "ITESUB", 20, false},   {"Nº", "NUMITE", 8, true},
                              {"Qtd", "QTDITE", 16, true},             {"UN", "UNIMED", 10, false},
                              {"Localização", "LOCALIZACAO", 24, false}};
    QVector<TRBElemento> cabecalho, campos;
    cabecalho << Elemento(T::Texto, 0, 0, 70, QStringLiteral("Recepção de Produtos"), QString(), QString(), 0, true)
              << Elemento(T::Expressao, 70, 0, 70, QStringLiteral("[IDFCFG.NOMEMP]"))
              << Elemento(T::Expressao, 140, 0, 25, QStringLiteral("Filial: [IDFCFG.CODFIL]"))
              << Elemento(T::Expressao, 165, 0, 25, QStringLiteral("Página: [PAGE]"), QString(), QString(), 2);
    // The note and the supplier.
    cabecalho << Elemento(T::Expressao, 0, 6, 45, QStringLiteral("Cod. Filial: [Recepcao.FILFOR]"))
              << Elemento(T::Expressao, 45, 6, 45, QStringLiteral("Cod. Fornecedor: [Recepcao.CODFOR]"))
              << Elemento(T::Expressao, 90, 6, 25, QStringLiteral("Série: [Recepcao.CODSER]"))
              << Elemento(T::Expressao, 115, 6, 30, QStringLiteral("Subsérie: [Recepcao.SUBSER]"))
              << Elemento(T::Expressao, 145, 6, 45, QStringLiteral("Nº Nota: [Recepcao.NUMNOT]"))
              << Elemento(T::Expressao, 0, 11, 95, QStringLiteral("Razão Social: [Fornecedor.NOMCLI]"))
              << Elemento(T::Expressao, 95, 11, 95, QStringLiteral("Nome Fantasia: [Fornecedor.ULTNOM]"));
    double x = 0;
    for (const Coluna& c : colunas) {
        const bool qtd = QLatin1String(c.campo) == QLatin1String("QTDITE");
        // x runs through both bands at once, so a title and its value share the left edge: Busca
        // starts at 0, Descrição at 24, Especificação at 62. After the loop x is 190, the length
        // of the rule below the titles.
        cabecalho << Elemento(T::Texto, x, 17, c.largura, QString::fromUtf8(c.titulo), QString(), QString(), c.numero ? 2 : 0, true);
        campos << Elemento(T::Campo, x, 0, c.largura, QString(), QString::fromLatin1(c.campo),
                           qtd ? QStringLiteral("#,##0.####") : QString(), c.numero ? 2 : 0);
        x += c.largura;
    }
    TRBElemento linha = ElementoRelatorio(T::Linha, 0, x, QString());
    linha.y = 22;
    linha.altura = 0;
    cabecalho << linha;
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 24, cabecalho);
    m.bandas << BandaRelatorio(B::Detalhe, 5, campos);
    m.bandas << BandaRelatorio(
        B::RodapePagina, 6,
        {Elemento(T::Expressao, 0, 0, 95, QStringLiteral("Emitido em [DATE] às [TIME] por [IDFCFG.APEUSU]")),
         Elemento(T::Expressao, 95, 0, 95, QStringLiteral("Zelvar Tarvix - Versão: [IDFCFG.VEREXE]"), QString(), QString(), 2)});
    return m;
}

TfrmReportRecepcao::TfrmReportRecepcao(TdmRecProduto* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmReportRecepcao"));
    // The location column shows the configured mask: the configuration row is read when closed.
    dm->MascaraLocalizacao();
    m_itens = std::make_unique<TZQueryPipeline>(dm->ItensRelat);
    m_recepcao = std::make_unique<TZQueryPipeline>(dm->qrDin_Recepcao);
    m_fornecedor = std::make_unique<TZQueryPipeline>(dm->Fornecedor);
    rpRecepcao = new TRBReport(this);
    rpRecepcao->setObjectName(QStringLiteral("rpRecepcao"));
    rpRecepcao->Modelo = ModeloRecepcaoPadrao();
    // The empty name is for the detail fields, which carry just a column name such as CODBUS and
    // no pipeline.
    rpRecepcao->DefinePipeline(QString(), m_itens.get());
    rpRecepcao->DefinePipeline(QStringLiteral("ItensRelat"), m_itens.get());
    rpRecepcao->DefinePipeline(QStringLiteral("Recepcao"), m_recepcao.get());
    rpRecepcao->DefinePipeline(QStringLiteral("Fornecedor"), m_fornecedor.get());
    dsRecepcao = new TRBDesigner(this);
    dsRecepcao->setObjectName(QStringLiteral("dsRecepcao"));
    dsRecepcao->Report = rpRecepcao;
}

TfrmReportRecepcao::~TfrmReportRecepcao()
{
    // The reports were given plain pointers to the pipelines. Members are destroyed right after
    // this body, while child objects go later in the QObject destructor, so the reports are
    // deleted first.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
