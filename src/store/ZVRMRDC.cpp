/*
 * Builds the landscape summary map and binds it to the queries of its data module. ModeloMRDC
 * keeps the columns in one table and walks it once, producing the heading, the detail field and,
 * for summable values, the total of each column at the same position. The detail rows come from
 * the default pipeline, while the header, totals and signature fields name theirs explicitly. The
 * constructor registers those names and passes in the rates for the headings, so the rates must be
 * ready before the object is created.
 */
#include "ZVRMRDC.h"

#include "ZVDMRDC.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVURelPipeline.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;
const QString Formato = QStringLiteral("####,###0.00");

// Unlike a plain ElementoRelatorio, takes y directly, because header and summary place their
// elements on many different lines. The small default size helps 18 columns fit across the page.
TRBElemento El(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
               const QString& formato = QString(), int alinhamento = 0, bool negrito = false, double tamanho = 6.5)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = tamanho;
    e.negrito = negrito;
    return e;
}
} // namespace

// Uses only the first six entries of `aliquotas`; further ones have no column of their own here.
TRBModelo ModeloMRDC(const QStringList& aliquotas)
{
    TRBModelo m;
    m.nome = QStringLiteral("Mapa Resumo ECF");
    m.largura = 297;
    m.altura = 210;
    m.esquerda = m.direita = m.superior = m.inferior = 6.35;
    // Fixed header lines and group titles. The group titles are placed by hand over the columns
    // built below: the one at 64 covers the rate columns, which run from 62 to 160, and the one at
    // 164 the three columns from 160 to 208. Changing column widths means moving these as well.
    QVector<TRBElemento> c{
        El(T::Texto, 0, 0, 120, QStringLiteral("MAPA RESUMO ECF"), QString(), QString(), 0, true, 11),
        El(T::Expressao, 0, 6, 60, QStringLiteral("CÓDIGO LOJA: [plFilial.CODFIL]")),
        El(T::Expressao, 60, 6, 50, QStringLiteral("DATA: [plMapa.DATOPE]")),
        El(T::Expressao, 110, 6, 50, QStringLiteral("NÚMERO: [plMapa.NUMERO]")),
        El(T::Expressao, 160, 6, 80, QStringLiteral("DATA EMISSÃO [DATE]")),
        El(T::Expressao, 0, 10, 140, QStringLiteral("CONTRIBUINTE: [plFilial.RAZSOC]")),
        El(T::Expressao, 140, 10, 140, QStringLiteral("LOJA: [plFilial.NOMFIL]")),
        El(T::Expressao, 0, 14, 90, QStringLiteral("INSCRIÇÃO ESTADUAL: [plFilial.INSEST]")),
        El(T::Expressao, 90, 14, 80, QStringLiteral("CNPJ: [plFilial.CGCFIL]")),
        El(T::Expressao, 0, 18, 140, QStringLiteral("ENDEREÇO: [plFilial.ENDERE]")),
        El(T::Expressao, 140, 18, 60, QStringLiteral("BAIRRO:  [plFilial.BAIRRO]")),
        El(T::Expressao, 200, 18, 60, QStringLiteral("MUNICÍPIO: [plFilial.NOMCID]")),
        El(T::Expressao, 260, 18, 24, QStringLiteral("UF: [plFilial.UFLOJA]")),
        El(T::Texto, 0, 24, 40, QStringLiteral("DOCUMENTO FISCAL"), QString(), QString(), 0, true),
        El(T::Texto, 64, 24, 120, QStringLiteral("VALORES FISCAIS"), QString(), QString(), 1, true),
        El(T::Texto, 64, 27, 100, QStringLiteral("COM DÉBITO DO IMPOSTO"), QString(), QString(), 1, true),
        El(T::Texto, 164, 27, 50, QStringLiteral("SEM DÉBITO DO IMPOSTO"), QString(), QString(), 1, true),
        El(T::Texto, 64, 30, 100, QStringLiteral("BASE DE CÁLCULO POR ALIQUOTA EFETIVA"), QString(), QString(), 1, true)};
    struct TCol {
        QString titulo, campo;
        double largura;
    };
    // Order here is print order, and each x is the sum of the widths before it. The widths add up
    // to 284, while the page leaves 284.3 between its margins (297 - 2 x 6.35), so a wider column
    // has to take its space from another.
    QVector<TCol> cols{{QStringLiteral("SÉRIE (ECF)"), QStringLiteral("NUMSER"), 34},
                       {QStringLiteral("Nº (CRZ)"), QStringLiteral("CNT_RZ"), 10},
                       {QStringLiteral("VALOR CONTÁBIL ICMS"), QStringLiteral("VLRICM"), 18}};
    // Slot i feeds field ALIQ_(i+1): slot 0 heads ALIQ_1 and slot 5 heads ALIQ_6. A list with
    // fewer than six entries gets the "LIXO" marker for the rest instead of an access beyond its
    // end, so the column count never changes.
    for (int i = 0; i < 6; ++i)
        cols << TCol{CabecalhoAliquota(aliquotas.value(i, QStringLiteral("LIXO"))), QStringLiteral("ALIQ_%1").arg(i + 1), 14};
    cols << TCol{QStringLiteral("Outros %"), QStringLiteral("ALIQ_7"), 14}
         << TCol{QStringLiteral("ISENTAS"), QStringLiteral("INSENT"), 16} << TCol{QStringLiteral("NÃO TRIBUT."), QStringLiteral("NAOTRI"), 16}
         << TCol{QStringLiteral("OUTRAS"), QStringLiteral("SUBSTI"), 16} << TCol{QStringLiteral("VALOR CONTÁBIL ISS"), QStringLiteral("VLRISS"), 16}
         << TCol{QStringLiteral("DESCONTOS"), QStringLiteral("DESCON"), 16}
         << TCol{QStringLiteral("CANCELA - MENTOS ICMS"), QStringLiteral("CANCEL"), 16}
         << TCol{QStringLiteral("TOTALI - ZADOR GERAL (GT)"), QStringLiteral("VLR_GT"), 18} << TCol{QStringLiteral("COO"), QStringLiteral("CNTOPE"), 10};
    // The "TOTAL" label is 38 wide and ends before the first summed column, VLRICM, which starts
    // at 34 + 10 = 44.
    QVector<TRBElemento> linha, total{El(T::Texto, 0, 1, 38, QStringLiteral("TOTAL"), QString(), QString(), 0, true)};
    double x = 0;
    for (const TCol& col : cols) {
        // Serial, CRZ and COO identify a document, so they get neither a number format nor a
        // total.
        const bool valor = col.campo != QLatin1String("NUMSER") && col.campo != QLatin1String("CNT_RZ") && col.campo != QLatin1String("CNTOPE");
        // One unit less than the column width leaves a gap between neighbours. Long titles wrap
        // within 7 units, ending at 41 in a header band 42 high.
        TRBElemento t = El(T::Texto, x, 34, col.largura - 1, col.titulo, QString(), QString(), 1, true, 5.5);
        t.multilinha = true;
        t.altura = 7;
        c << t;
        linha << El(T::Campo, x, 0.5, col.largura - 1, QString(), col.campo, valor ? Formato : QString(), valor ? 2 : 0);
        // VLR_GT is formatted as a value but left out of the totals row. The other sums come from
        // plTotais with the prefix T_, for example T_ALIQ_1 under ALIQ_1, so each summed column
        // needs a matching field in that query.
        if (valor && col.campo != QLatin1String("VLR_GT"))
            total << El(T::Campo, x, 1, col.largura - 1, QString(), QStringLiteral("plTotais.T_") + col.campo, Formato, 2, true);
        x += col.largura;
    }
    // Added only after the loop, since the loop appends the column titles to `c`.
    m.bandas << BandaRelatorio(B::CabecalhoPagina, 42, c);
    m.bandas << BandaRelatorio(B::Detalhe, 4.5, linha);
    // The observation runs from 12 to 28, which keeps it clear of the signature block starting at
    // 30.
    TRBElemento obs = El(T::Campo, 0, 12, 280, QString(), QStringLiteral("plMapa.TXTOBS"));
    obs.multilinha = true;
    obs.altura = 16;
    total << El(T::Texto, 0, 7, 60, QStringLiteral("OBSERVAÇÕES:"), QString(), QString(), 0, true) << obs
          << El(T::Texto, 0, 30, 120, QStringLiteral("Responsável pelo Estabelecimento"), QString(), QString(), 0, true)
          << El(T::Expressao, 0, 35, 100, QStringLiteral("NOME: [plUsuario.NOMUSU]"))
          << El(T::Expressao, 100, 35, 80, QStringLiteral("FUNÇÃO: [plUsuario.FUNCAO]"))
          << El(T::Texto, 180, 35, 100, QStringLiteral("ASSINATURA:"));
    m.bandas << BandaRelatorio(B::Sumario, 42, total);
    return m;
}

TfrmRMRDC::TfrmRMRDC(TdmMRDC* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmRMRDC"));
    setWindowTitle(QStringLiteral("Mapa Resumo Diário de Caixa"));
    m_linhas = std::make_unique<TZQueryPipeline>(dm->QryLinhas);
    m_totais = std::make_unique<TZQueryPipeline>(dm->QryTotais);
    m_filial = std::make_unique<TZQueryPipeline>(dm->QryFilial);
    m_usuario = std::make_unique<TZQueryPipeline>(dm->QryUsuario);
    m_mapa = std::make_unique<TZQueryPipeline>(dm->QryMapa);
    rp_MRDC = new TRBReport(this);
    rp_MRDC->setObjectName(QStringLiteral("rp_MRDC"));
    // The headings are fixed at this moment; a later change to dm->Aliquotas does not reach this
    // model.
    rp_MRDC->Modelo = ModeloMRDC(dm->Aliquotas);
    // The empty name makes the map lines the default source, which the unprefixed fields of the
    // detail band rely on.
    rp_MRDC->DefinePipeline(QString(), m_linhas.get());
    rp_MRDC->DefinePipeline(QStringLiteral("plLinhas"), m_linhas.get());
    rp_MRDC->DefinePipeline(QStringLiteral("plTotais"), m_totais.get());
    rp_MRDC->DefinePipeline(QStringLiteral("plFilial"), m_filial.get());
    rp_MRDC->DefinePipeline(QStringLiteral("plUsuario"), m_usuario.get());
    rp_MRDC->DefinePipeline(QStringLiteral("plMapa"), m_mapa.get());
    de_MRDC = new TRBDesigner(this);
    de_MRDC->setObjectName(QStringLiteral("de_MRDC"));
    de_MRDC->Report = rp_MRDC;
}

TfrmRMRDC::~TfrmRMRDC()
{
    // The reports hold pointers to the pipelines owned by this class, so they go first. Left to
    // QWidget, they would be deleted after the pipelines.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
