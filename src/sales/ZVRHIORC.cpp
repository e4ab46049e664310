/*
 * Prints a sales document (DAV) graphically: it builds the layout in code, adapts the data
 * module's datasets to report pipelines and drops the delivery column when the order says so. The
 * layout depends on the data, because the page header grows with the number of billing notes.
 * AssociaPipelines must therefore run first, since it stores the data module, and MontaModelo
 * after it, once the notes and the order are open. Two special pipelines supply values no dataset
 * holds in that form: one turns the notes into a single row, the other computes discount,
 * surcharge and status texts. The form owns the adapters, and the report refers to them by bare
 * pointer.
 */
#include "ZVRHIORC.h"

#include "ZVDHIORC.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVFDUMMY.h"
#include "ZVUDataSet.h"
#include "ZVURelPipeline.h"

#include <algorithm>

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

const QString Dinheiro = QStringLiteral("#,0.00");
// Two sections: positive amounts first, then negative ones, which print in round brackets instead
// of with a minus sign.
const QString DinheiroServico = QStringLiteral("$#,0.00;($#,0.00)");
const QString Percentual = QStringLiteral("0.00 %");
// The usable width of an A4 page: 210 less the two side margins of 6.35 set in ModeloGraficoDAV.
// Changing the margins means changing this too.
constexpr double Largura = 197.3;
// The heading and the column of the delivery type (left out when the configuration sends no
// delivery data).
const QString NomeTituloTipoEntrega = QStringLiteral("lbTipoEntrega");
// Both names serve as keys: CabecalhoPagina and Detalhe put them on their elements, and
// AjustaTipoEntrega finds the elements by them.
const QString NomeCampoTipoEntrega = QStringLiteral("dbDESTIPENT");

// Adds to ElementoRelatorio the settings this layout varies most: vertical position, font size and
// weight. An expression goes in texto and a field name in campo; the unused one is passed empty.
TRBElemento El(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
               const QString& formato = QString(), int alinhamento = 0, bool negrito = false, double tamanho = 8)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.tamanho = tamanho;
    e.negrito = negrito;
    return e;
}
TRBElemento Texto(double x, double y, double largura, const QString& texto, bool negrito = false, int alinhamento = 0)
{
    return El(T::Texto, x, y, largura, texto, QString(), QString(), alinhamento, negrito);
}
// A field of the DAV's header row.
TRBElemento Pedido(double x, double y, double largura, const char* campo, const QString& formato = QString(),
                   int alinhamento = 0)
{
    // Built as an expression with the pipeline spelled out, because the main pipeline of this
    // report is the item list. It also means the name passes through TCabecalhoDav, so computed
    // names such as PERDES can be used like real columns.
    return El(T::Expressao, x, y, largura, QStringLiteral("[plOrderPedido.%1]").arg(QLatin1String(campo)), QString(), formato,
              alinhamento);
}
// The vertical position comes first here, unlike in the other helpers, so that a full-width rule
// needs just one argument. A height of 0 keeps the line horizontal.
TRBElemento Linha(double y, double x = 0, double largura = Largura)
{
    TRBElemento l = ElementoRelatorio(T::Linha, x, largura, QString());
    l.y = y;
    l.altura = 0;
    return l;
}

// The header grows by one line per billing note (at least one line, empty without notes).
TRBBanda CabecalhoPagina(int notas)
{
    // At least one line is reserved, because the caption of the fiscal document number is printed
    // even without notes.
    const int linhas = std::max(notas, 1);
    QVector<TRBElemento> e{
        El(T::Expressao, 0, 0, Largura, QStringLiteral("DOCUMENTO AUXILIAR DE VENDA – [plOrderPedido.DES_TIPPED]"), QString(),
           QString(), 1, true, 11),
        El(T::Texto, 0, 6, Largura,
           QStringLiteral("NÃO É DOCUMENTO FISCAL - NÃO É VÁLIDO COMO RECIBO E COMO GARANTIA DE MERCADORIA - NÃO COMPROVA "
                          "PAGAMENTO"),
           QString(), QString(), 1, true, 6.5),
        Linha(11),
        Texto(0, 12, 100, QStringLiteral("Identificação do Estabelecimento Emitente"), true),
        Texto(0, 17, 22, QStringLiteral("Denominação:")), Pedido(22, 17, 100, "RAZSOC"),
        Texto(125, 17, 12, QStringLiteral("CNPJ:")), Pedido(137, 17, 60, "CGCFIL"),
        Texto(0, 22, 100, QStringLiteral("Identificação do Destinatário"), true),
        Texto(0, 27, 22, QStringLiteral("Nome:")), Pedido(22, 27, 100, "NOMCLI"),
        Texto(125, 27, 20, QStringLiteral("CNPJ/CPF:")), Pedido(145, 27, 52, "CLI_NUMDOC"),
        Texto(0, 32, 30, QStringLiteral("Nº do Documento:")), Pedido(30, 32, 40, "NUMPED2"),
        Texto(100, 32, 45, QStringLiteral("Nº do Documento Fiscal:")),
    };
    // Note i is read from column NOTA(i + 1) of TLinhasDocFis. Two notes print NOTA1 at 32 and
    // NOTA2 at 36.5, one beneath the other beside the caption.
    for (int i = 0; i < notas; ++i)
        e << El(T::Expressao, 145, 32 + 4.5 * i, 52, QStringLiteral("[plDocFisLinhas.NOTA%1]").arg(i + 1));
    // Everything below the notes is placed relative to y. With three notes y is 32 + 13.5 = 45.5,
    // the item headings start at 57 and the band is 63 high; with none or one they are 36.5, 48
    // and 54.
    const double y = 32 + 4.5 * linhas;
    e << Texto(0, y, 18, QStringLiteral("Endereço:"))
      << El(T::Expressao, 18, y, 130,
            QStringLiteral("[plOrderPedido.EENT_ENDERE] [plOrderPedido.EENT_COMPLE], [plOrderPedido.EENT_NUMERO], "
                           "[plOrderPedido.EENT_BAIRRO]"))
      << Texto(150, y, 27, QStringLiteral("Data de Emissão:"))
      << El(T::Expressao, 177, y, 20.3, QStringLiteral("[DATE]"))
      << Texto(0, y + 5, 18, QStringLiteral("Cidade/UF:"))
      << El(T::Expressao, 18, y + 5, 130, QStringLiteral("[plOrderPedido.EENT_NOMCID] - [plOrderPedido.EENT_SIGEST]"))
      << Texto(150, y + 5, 10, QStringLiteral("Fone:")) << Pedido(160, y + 5, 37.3, "FONFIL") << Linha(y + 10.5);
    // Item headings.
    const double h = y + 11.5;
    // Kept in a variable because it needs a name, by which AjustaTipoEntrega can remove it later.
    // The x positions of these headings are repeated in Detalhe, so a column must be moved in both
    // places.
    TRBElemento tipoEntrega = Texto(106, h, 26, QStringLiteral("Tipo de Entrega"), true);
    tipoEntrega.nome = NomeTituloTipoEntrega;
    e << Texto(0, h, 24, QStringLiteral("Código"), true) << Texto(24, h, 9, QStringLiteral("UN"), true)
      << Texto(33, h, 12, QStringLiteral("Qtd."), true, 2) << Texto(47, h, 60, QStringLiteral("Descrição:"), true)
      << tipoEntrega << Texto(134, h, 27, QStringLiteral("Localização"), true)
      << Texto(161, h, 17, QStringLiteral("Vlr. unit."), true, 2) << Texto(178, h, 19.3, QStringLiteral("Vlr.Total "), true, 2)
      << Linha(h + 5);
    return BandaRelatorio(B::CabecalhoPagina, h + 6, e);
}

// Services of an item (rows of plServicos whose SERITE is the item's NUMITE).
std::shared_ptr<TRBModelo> SubServicos()
{
    // The model of a nested report. Grouping by SERITE puts a heading above the services of an
    // item and their total below; the link made in Sub selects the rows.
    auto m = std::make_shared<TRBModelo>();
    m->bandas << BandaRelatorio(B::CabecalhoGrupo, 5,
                                {El(T::Texto, 47, 0.5, 80, QStringLiteral("Serviço"), QString(), QString(), 0, true, 7),
                                 El(T::Texto, 150, 0.5, 28, QStringLiteral("Valor do Serviço"), QString(), QString(), 2, true, 7)},
                                QStringLiteral("SERITE"))
              << BandaRelatorio(B::Detalhe, 4.5,
                                {El(T::Campo, 47, 0, 100, QString(), QStringLiteral("DESMAT"), QString(), 0, false, 7),
                                 El(T::Campo, 150, 0, 28, QString(), QStringLiteral("VLRCUS"), DinheiroServico, 2, false, 7)})
              << BandaRelatorio(B::RodapeGrupo, 5,
                                {El(T::Texto, 100, 0.5, 50, QStringLiteral("Valor Total Serviços"), QString(), QString(), 2, true, 7),
                                 El(T::Expressao, 150, 0.5, 28, QStringLiteral("[SUM:VLRCUS]"), QString(), DinheiroServico, 2, true, 7)},
                                QStringLiteral("SERITE"));
    return m;
}

// Additional services of an item (rows of plServicoAdicional of the item's NUMITE).
std::shared_ptr<TRBModelo> SubAdicionais()
{
    // Same structure as SubServicos, but the group is the item number NUMITE and the total sums
    // VALSAD.
    auto m = std::make_shared<TRBModelo>();
    m->bandas << BandaRelatorio(
        B::CabecalhoGrupo, 5,
        {El(T::Texto, 47, 0.5, 48, QStringLiteral("Serviço Adicional"), QString(), QString(), 0, true, 7),
         El(T::Texto, 96, 0.5, 56, QStringLiteral("Número de Série do Produto Vinculado"), QString(), QString(), 0, true, 7),
         El(T::Texto, 153, 0.5, 44.3, QStringLiteral("Valor do Serviço Adicional"), QString(), QString(), 2, true, 7)},
        QStringLiteral("NUMITE"))
              << BandaRelatorio(B::Detalhe, 4.5,
                                {El(T::Campo, 47, 0, 48, QString(), QStringLiteral("VALIDADE"), QString(), 0, false, 7),
                                 El(T::Campo, 96, 0, 56, QString(), QStringLiteral("NUMSER"), QString(), 0, false, 7),
                                 El(T::Campo, 153, 0, 44.3, QString(), QStringLiteral("VALSAD"), DinheiroServico, 2, false, 7)})
              << BandaRelatorio(B::RodapeGrupo, 5,
                                {El(T::Texto, 96, 0.5, 56, QStringLiteral("Valor Total Serviços Adicional"), QString(), QString(), 2,
                                    true, 7),
                                 El(T::Expressao, 153, 0.5, 44.3, QStringLiteral("[SUM:VALSAD]"), QString(), DinheiroServico, 2,
                                    true, 7)},
                                QStringLiteral("NUMITE"));
    return m;
}

// Places a nested report in the detail band. For each item, the rows of the named pipeline whose
// detail field equals the item's master field are printed with the given model. The model is
// shared by pointer, so copying the element does not duplicate it.
TRBElemento Sub(double y, const char* pipeline, const char* mestre, const char* detalhe, std::shared_ptr<TRBModelo> modelo)
{
    TRBElemento s = ElementoRelatorio(T::SubRelatorio, 0, Largura, QString());
    s.y = y;
    s.pipeline = QString::fromLatin1(pipeline);
    s.campoMestre = QString::fromLatin1(mestre);
    s.campoDetalhe = QString::fromLatin1(detalhe);
    s.modelo = std::move(modelo);
    return s;
}

TRBBanda Detalhe()
{
    // The field under the "Tipo de Entrega" heading. It carries its own name so that it can be
    // removed together with that heading.
    TRBElemento tipoEntrega = El(T::Campo, 106, 0, 27, QString(), QStringLiteral("DESTIPENT"));
    tipoEntrega.nome = NomeCampoTipoEntrega;
    // Fields without a pipeline prefix come from the main pipeline, plOrderItens. SEREQP goes on a
    // second, smaller line at 4.2, and both nested reports start at 9, the height of the band, so
    // they stay clear of the item's own lines.
    return BandaRelatorio(B::Detalhe, 9,
                          {El(T::Campo, 0, 0, 24, QString(), QStringLiteral("REFPRO")),
                           El(T::Campo, 24, 0, 9, QString(), QStringLiteral("UNIMED")),
                           El(T::Campo, 33, 0, 12, QString(), QStringLiteral("QTDITE"), QStringLiteral("#,0.###"), 2),
                           El(T::Campo, 47, 0, 60, QString(), QStringLiteral("LINHAPRO")),
                           tipoEntrega,
                           El(T::Campo, 134, 0, 27, QString(), QStringLiteral("LOCALI")),
                           El(T::Campo, 161, 0, 17, QString(), QStringLiteral("VLRITE"), Dinheiro, 2),
                           El(T::Campo, 178, 0, 19.3, QString(), QStringLiteral("VLRCUS"), Dinheiro, 2),
                           El(T::Campo, 47, 4.2, 60, QString(), QStringLiteral("SEREQP"), QString(), 0, false, 7),
                           Sub(9, "plServicos", "NUMITE", "SERITE", SubServicos()),
                           Sub(9, "plServicoAdicional", "NUMITE", "NUMITE", SubAdicionais())});
}

// The closing block, printed once after the items. It draws on the header row of the DAV through
// Pedido, so the totals here are the stored ones and not sums over the printed items.
TRBBanda Sumario()
{
    // PERDES, VALDES, PERACR, VALACR and the names with TEXTO are not plain columns: TCabecalhoDav
    // works them out. Discount and surcharge both have a line, and the one that does not apply
    // shows zero.
    QVector<TRBElemento> e{
        Linha(0.5),
        Texto(120, 1, 40, QStringLiteral("Total Bruto:"), true, 2), Pedido(160, 1, 37.3, "TOTITE", Dinheiro, 2),
        Texto(100, 6, 30, QStringLiteral("Desconto"), true, 2), Pedido(130, 6, 30, "PERDES", Percentual, 2),
        Pedido(160, 6, 37.3, "VALDES", Dinheiro, 2),
        Texto(100, 11, 30, QStringLiteral("Acréscimo"), true, 2), Pedido(130, 11, 30, "PERACR", Percentual, 2),
        Pedido(160, 11, 37.3, "VALACR", Dinheiro, 2),
        Texto(120, 16, 40, QStringLiteral("Frete:"), true, 2), Pedido(160, 16, 37.3, "VLRFRE", Dinheiro, 2),
        Texto(120, 21, 40, QStringLiteral("Total Líquido:"), true, 2), Pedido(160, 21, 37.3, "VLRTOT", Dinheiro, 2),
        Linha(27),
        Texto(0, 28, 80, QStringLiteral("Condições de Pagamento"), true),
        Texto(0, 33, 12, QStringLiteral("Plano:")), Pedido(12, 33, 80, "PLA_DESPGT"),
        Texto(0, 38, 30, QStringLiteral("1ª Parcela"), true), Texto(32, 38, 30, QStringLiteral("Desc/Acr"), true, 2),
        Texto(64, 38, 30, QStringLiteral("1ª Parcela"), true, 2), Texto(96, 38, 25, QStringLiteral("Nº Vezes"), true, 2),
        Texto(123, 38, 37, QStringLiteral("Demais Parcelas"), true, 2), Texto(162, 38, 35.3, QStringLiteral("Total"), true, 2),
        Pedido(0, 43, 30, "DATPRI", QStringLiteral("dd/MM/yyyy")), Pedido(32, 43, 30, "VLRDES", Dinheiro, 2),
        Pedido(64, 43, 30, "SINAL", Dinheiro, 2),
        El(T::Expressao, 96, 43, 25, QStringLiteral("[plOrderPedido.QTDPAR]x"), QString(), QString(), 2),
        Pedido(123, 43, 37, "VLRPAR", Dinheiro, 2), Pedido(162, 43, 35.3, "VLRTOT", Dinheiro, 2),
        Texto(0, 49, 20, QStringLiteral("Aprovação")), Pedido(20, 49, 40, "TEXTO_APROVA"),
        Texto(70, 49, 15, QStringLiteral("Entrega:")), Pedido(85, 49, 40, "TEXTO_ENTREGA"),
        Texto(0, 54, 20, QStringLiteral("Vendedor:")), Pedido(20, 54, 75, "VEND_NOMUSU"),
        Texto(100, 54, 20, QStringLiteral("Supervisor:")), Pedido(120, 54, 77.3, "SUP_NOMUSU"),
        Texto(0, 59, 20, QStringLiteral("Endereço.:")), Pedido(20, 59, 95, "ECOB_ENDERE"),
        Texto(120, 59, 15, QStringLiteral("Número:")), Pedido(135, 59, 62.3, "ECOB_NUMERO"),
        Texto(0, 64, 20, QStringLiteral("Bairro...:")), Pedido(20, 64, 75, "ECOB_BAIRRO"),
        Texto(100, 64, 25, QStringLiteral("Complemento..:")), Pedido(125, 64, 72.3, "ECOB_COMPLE"),
        Texto(0, 69, 20, QStringLiteral("Próximo a..:")), Pedido(20, 69, 75, "ECOB_LOCTRA"),
        Texto(100, 69, 12, QStringLiteral("Cep...:")),
        El(T::Expressao, 112, 69, 40, QStringLiteral("[plOrderPedido.ECOB_CODCEP]-[plOrderPedido.ECOB_CODLOG]")),
        Texto(0, 74, 20, QStringLiteral("Cidade:")), Pedido(20, 74, 75, "ECOB_NOMCID"),
        Texto(100, 74, 10, QStringLiteral("UF:")), Pedido(110, 74, 20, "ECOB_SIGEST"),
        Texto(0, 79, 15, QStringLiteral("Placa:")), Pedido(15, 79, 30, "PLACAS"),
        Texto(50, 79, 10, QStringLiteral("Km:")), Pedido(60, 79, 30, "QTD_KM"),
        Texto(100, 79, 15, QStringLiteral("E-mail:")), Pedido(115, 79, 82.3, "E_MAIL"),
        Texto(0, 84, 22, QStringLiteral("Observação:")), Pedido(22, 84, 175.3, "OBSORC_TEXTO"),
        Linha(90),
        Texto(0, 91, 120, QStringLiteral("Outras sugestões de pagamentos"), true),
        Texto(0, 96, 50, QStringLiteral("Plano"), true), Texto(50, 96, 35, QStringLiteral("Data 1ª Parcela"), true),
        Texto(85, 96, 35, QStringLiteral("1ª Parcela"), true, 2), Texto(120, 96, 25, QStringLiteral("Nº Vezes"), true, 2),
        Texto(145, 96, 52.3, QStringLiteral("Demais Parcelas"), true, 2),
        Linha(118, 5, 80), Linha(118, 112.3, 80),
        Pedido(5, 119, 80, "VEND_NOMUSU", QString(), 1), Pedido(112.3, 119, 80, "NOME_COMPLETO", QString(), 1),
    };
    // The height must cover the signature names, which are the lowest elements and start at 119.
    return BandaRelatorio(B::Sumario, 126, e);
}

// One row with the billing notes of the DAV as the header prints them (NOTA1 ... NOTAn, one per note:
// "NUMNOT - CODSER - NUMECF"), read from qrDocFis when the report asks for it.
class TLinhasDocFis : public TRBDataPipeline {
public:
    // The query is borrowed, not owned, and may be null; the methods that read it check for that.
    explicit TLinhasDocFis(TZQuery* docfis) : m_docfis(docfis) {}
    // The pipeline acts as a dataset of one row: First makes the row current and the first Next
    // ends it. The cursor of the notes query is not involved, since Valor addresses its rows by
    // number.
    void First() override { m_eof = false; }
    void Next() override { m_eof = true; }
    bool Eof() const override { return m_eof; }
    QStringList Campos() const override
    {
        QStringList r;
        // The columns follow the data: three notes give NOTA1, NOTA2 and NOTA3, and a null or
        // closed query gives none.
        const int notas = m_docfis && m_docfis->Active() ? m_docfis->RecordCount() : 0;
        for (int i = 1; i <= notas; ++i)
            r << QStringLiteral("NOTA%1").arg(i);
        return r;
    }
    QVariant Valor(const QString& campo) const override
    {
        // An invalid value marks a name this pipeline does not serve, or a query that cannot be
        // read; a note number outside the range is handled separately below.
        if (!campo.startsWith(QLatin1String("NOTA"), Qt::CaseInsensitive) || !m_docfis || !m_docfis->Active())
            return QVariant();
        // Column numbers start at 1 and rows at 0, so NOTA2 reads row 1. A suffix that is not a
        // number converts to 0 and gives -1, which the range check catches.
        const int i = campo.mid(4).toInt() - 1;
        // A missing note prints as empty text. This is what happens when the layout built in the
        // constructor, which has one note line, meets a DAV without notes.
        if (i < 0 || i >= m_docfis->RecordCount())
            return QString();
        auto v = [this, i](const char* c) {
            return m_docfis->ValorLinha(i, m_docfis->IndiceCampo(QString::fromLatin1(c))).toString().trimmed();
        };
        // For instance, note 1234 of series 1 from printer 5 gives "1234 - 1 - 5". The separators
        // are printed even when one of the parts is empty.
        return v("NUMNOT") + QStringLiteral(" - ") + v("CODSER") + QStringLiteral(" - ") + v("NUMECF");
    }

private:
    TZQuery* m_docfis;
    bool m_eof = false;
};

// The header row of the DAV with the texts the built-in layout prints computed from it.
class TCabecalhoDav : public TZQueryPipeline {
public:
    using TZQueryPipeline::TZQueryPipeline;
    QVariant Valor(const QString& campo) const override
    {
        // Names are compared in upper case, so a template may write them in any case. The original
        // spelling is still what is passed on for ordinary columns.
        const QString c = campo.toUpper();
        // Calls the base class on purpose. The three amounts are read on each call before any name
        // is tested, so going through this override would recurse without end.
        auto num = [this](const char* n) { return TZQueryPipeline::Valor(QString::fromLatin1(n)).toDouble(); };
        // The sign of VLRDES tells the two cases apart: negative is a discount, positive a
        // surcharge. A null value converts to 0 and counts as neither.
        const double desconto = num("VLRDES"), total = num("VLRTOT"), bruto = num("TOTITE");
        // The change from gross to net total in percent, already multiplied by 100. With TOTITE
        // 200, VLRTOT 180 and VLRDES -20 it is (180 / 200 - 1) * 100 = -10, so PERDES gives -10,
        // VALDES -20, and PERACR and VALACR 0. A gross total of 0 gives 0 instead of a division by
        // zero.
        const double percentual = bruto == 0 ? 0 : (total / bruto - 1) * 100;
        if (c == QLatin1String("PERDES"))
            return desconto < 0 ? percentual : 0.0;
        if (c == QLatin1String("VALDES"))
            return desconto < 0 ? desconto : 0.0;
        if (c == QLatin1String("PERACR"))
            return desconto > 0 ? percentual : 0.0;
        if (c == QLatin1String("VALACR"))
            return desconto > 0 ? desconto : 0.0;
        if (c == QLatin1String("TEXTO_APROVA")) {
            const QString a = TZQueryPipeline::Valor(QStringLiteral("APROVA")).toString();
            // A code outside these three prints as empty text.
            return a == QLatin1String("A") ? QStringLiteral("Aprovado")
                   : a == QLatin1String("E") ? QStringLiteral("Em Aberto")
                   : a == QLatin1String("R") ? QStringLiteral("Reprovado")
                                             : QString();
        }
        if (c == QLatin1String("TEXTO_ENTREGA")) {
            const QString t = TZQueryPipeline::Valor(QStringLiteral("TIPENT")).toString().trimmed();
            // The code is compared as trimmed text, so padding from a fixed-width column does not
            // matter. Codes not listed here print as empty text.
            return t == QLatin1String("0")   ? QStringLiteral("Cliente Leva")
                   : t == QLatin1String("1") ? QStringLiteral("Depósito Entrega")
                   : t == QLatin1String("5") ? QStringLiteral("Entrega Futura")
                   : t == QLatin1String("6") ? QStringLiteral("Não entrega")
                                             : QString();
        }
        if (c == QLatin1String("OBSORC_TEXTO"))
            return TZQueryPipeline::Valor(QStringLiteral("OBSORC")).toString().simplified();
        // All other names go to the dataset unchanged, which keeps the real columns available
        // under the same pipeline.
        return TZQueryPipeline::Valor(campo);
    }
};

// Pairs the pipeline name seen by layouts with the data source name that FonteDados resolves.
// Saved templates refer to the first name, so renaming one breaks them. AssociaPipelines also
// gives plOrderPedido and plOrderItens special treatment by name.
const QList<QPair<QString, QString>>& ListaPipelines()
{
    static const QList<QPair<QString, QString>> l{
        {QStringLiteral("plOrderPedido"), QStringLiteral("dsPedido")},
        {QStringLiteral("plDocFis"), QStringLiteral("dsDocFis")},
        {QStringLiteral("plOrderItens"), QStringLiteral("dsItem")},
        {QStringLiteral("plServicos"), QStringLiteral("ds_Servicos")},
        {QStringLiteral("plServicoAdicional"), QStringLiteral("ds_SrvAdicionais")},
        {QStringLiteral("plSugestao"), QStringLiteral("ds_Sug")},
        {QStringLiteral("plind_cli"), QStringLiteral("ds_IndCli")},
        {QStringLiteral("plParentes"), QStringLiteral("ds_Parentes")},
        {QStringLiteral("plContatos"), QStringLiteral("ds_Contatos")},
        {QStringLiteral("plTarefas"), QStringLiteral("ds_Tarefas")},
        {QStringLiteral("plMultVendedor"), QStringLiteral("ds_MultVendedor")},
        {QStringLiteral("plIDFCFG"), QStringLiteral("DUMMY.dsIDFCFG")}};
    return l;
}

} // namespace

// Assembles the bands from the page header to the page footer. The argument is the number of
// billing notes and affects just the page header; it must match the rows of the notes query, or
// notes are left out or blank lines appear.
TRBModelo ModeloGraficoDAV(int notas)
{
    TRBModelo m;
    m.nome = QStringLiteral("Documento Auxiliar de Venda");
    // These margins are what the width constant Largura is derived from.
    m.esquerda = m.direita = m.superior = m.inferior = 6.35;
    m.bandas << CabecalhoPagina(notas);
    // The situation's name heads its group (its footer shows the group's last row).
    m.bandas << BandaRelatorio(B::CabecalhoGrupo, 5,
                               {El(T::Campo, 0, 0.5, 80, QString(), QStringLiteral("SITITE"), QString(), 0, true)},
                               QStringLiteral("SITITE"));
    m.bandas << Detalhe();
    // The subtotal sums VLRCUS over the items of one SITITE, unlike the net total in Sumario,
    // which is read from the header row.
    m.bandas << BandaRelatorio(B::RodapeGrupo, 6,
                               {Linha(0.3, 100, 97.3), Texto(120, 0.8, 45, QStringLiteral("Total Líquido"), true, 2),
                                El(T::Expressao, 165, 0.8, 32.3, QStringLiteral("[SUM:VLRCUS]"), QString(), Dinheiro, 2, true)},
                               QStringLiteral("SITITE"));
    m.bandas << Sumario();
    m.bandas << BandaRelatorio(B::RodapePagina, 6,
                               {Linha(0.5), Texto(0, 1, 120, QStringLiteral("É vedada a autenticação deste documento")),
                                El(T::Expressao, 140, 1, 57.3, QStringLiteral("Página [PAGE]"), QString(), QString(), 2)});
    return m;
}

// Gives callers the same list that AssociaPipelines works from, so the two cannot drift apart.
QList<QPair<QString, QString>> TfrmImpMovDav::Pipelines() { return ListaPipelines(); }

TfrmImpMovDav::TfrmImpMovDav(QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmImpMovDav"));
    setWindowTitle(QStringLiteral("Impressão Gráfica"));
    rpGraficoDAV = new TRBReport(this);
    rpGraficoDAV->setObjectName(QStringLiteral("rpGraficoDAV"));
    // A provisional layout with one note line, so that the report has a model before any data
    // module is attached. MontaModelo replaces it once the real number of notes is known.
    rpGraficoDAV->Modelo = ModeloGraficoDAV(1);
    dsGraficoDAV = new TRBDesigner(this);
    dsGraficoDAV->setObjectName(QStringLiteral("dsGraficoDAV"));
    dsGraficoDAV->Report = rpGraficoDAV;
}

// Searching the children instead of deleting rpGraficoDAV directly avoids a double delete: a
// report that is already gone is no longer among them. Leaving the deletion to the base class
// would be too late, because m_pipelines is destroyed before it runs.
TfrmImpMovDav::~TfrmImpMovDav()
{
    // The report (when the report window did not free it already) goes before the pipelines
    // it reads.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}

// Connects the report to the datasets of dm, which is borrowed and must outlive its use here.
// MontaModelo relies on the pointer stored by this method.
void TfrmImpMovDav::AssociaPipelines(TdmHistoricoOrcamento* dm)
{
    m_dm = dm;
    // Frees the adapters of an earlier call, so the report must not be running at this point.
    m_pipelines.clear();
    for (const auto& [pipeline, fonte] : ListaPipelines()) {
        // Without a data module, or when it does not know the source name, there is no query and
        // the pair is skipped.
        TZQuery* q = dm ? dm->FonteDados(fonte) : nullptr;
        if (!q)
            continue;
        std::unique_ptr<TRBDataPipeline> p;
        // The header row needs the computed columns, so it gets the specialised adapter; the other
        // datasets are passed through as they are.
        if (pipeline == QLatin1String("plOrderPedido"))
            p = std::make_unique<TCabecalhoDav>(q);
        else
            p = std::make_unique<TZQueryPipeline>(q);
        rpGraficoDAV->DefinePipeline(pipeline, p.get());
        // The items are registered a second time as the main pipeline, the one that drives the
        // detail band and supplies its unprefixed fields.
        if (pipeline == QLatin1String("plOrderItens"))
            rpGraficoDAV->DefinePipeline(QString(), p.get());
        // Moving the owner into the vector does not move the adapter itself, so the pointer
        // registered above remains valid.
        m_pipelines.push_back(std::move(p));
    }
    // The shared report-header data.
    rpGraficoDAV->DefinePipeline(QStringLiteral("plIDFCFG"), ObtemDummy()->dsIDFCFG);
    // Reads the same notes as plDocFis, but as one row with a column per note, the form in which
    // the page header prints them. It accepts a null query and then offers no columns.
    auto linhas = std::make_unique<TLinhasDocFis>(dm ? dm->qrDocFis : nullptr);
    rpGraficoDAV->DefinePipeline(QStringLiteral("plDocFisLinhas"), linhas.get());
    m_pipelines.push_back(std::move(linhas));
}

// Rebuilds the built-in layout for the current DAV. It replaces the whole model, so changes made
// to the model beforehand are lost, and the delivery column must be adjusted afterwards.
void TfrmImpMovDav::MontaModelo()
{
    const TZQuery* notas = m_dm ? m_dm->qrDocFis : nullptr;
    // With no data module or a closed notes query the count is 0, and the header keeps its single
    // empty line.
    rpGraficoDAV->Modelo = ModeloGraficoDAV(notas && notas->Active() ? notas->RecordCount() : 0);
    AjustaTipoEntrega();
}

void TfrmImpMovDav::AjustaTipoEntrega()
{
    TZQuery* pedido = m_dm ? m_dm->qrPedido : nullptr;
    // The column is removed just when the order row exists and its flag is exactly "F". Any other
    // value, or an order that is closed or empty, leaves the layout complete.
    if (!pedido || !pedido->Active() || pedido->IsEmpty()
        || pedido->FieldByName(QStringLiteral("ENVIAR_ENTREGA")).AsString() != QLatin1String("F"))
        return;
    // The heading sits in the page header and the field in the detail band, so the search goes
    // through all bands. The remaining elements keep their positions, which leaves the space
    // between 106 and 134 blank. A second call finds nothing more to remove.
    for (TRBBanda& b : rpGraficoDAV->Modelo.bandas)
        b.elementos.erase(std::remove_if(b.elementos.begin(), b.elementos.end(),
                                         [](const TRBElemento& e) {
                                             return e.nome == NomeTituloTipoEntrega || e.nome == NomeCampoTipoEntrega;
                                         }),
                          b.elementos.end());
}
