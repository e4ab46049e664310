/*
 * Lays out the price formation report in code and shows it in a preview. ImprimeFormacaoPreco
 * first checks for a printer; TRelFmcPre then copies the dataset rows into a memory pipeline and
 * binds that copy to the bands built by ModeloFormacaoPreco. Layout and rows meet through field
 * names written as text, so a column renamed in the query has to be renamed here too. Positions
 * are in millimetres from the left and top of a band. The copied rows belong to the form and must
 * outlive the report that reads them.
 */
#include "ZVRFMCPRE.h"

#include "ZVFRELAT.h"
#include "ZVRModelo.h"
#include "ZVRPipeline.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVUFrmMsg.h"
#include "ZVUMensagem.h"

#include <QWidget>
#include <array>

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

// Replaces the printer check for the whole process. While it is empty, ImprimeFormacaoPreco asks
// the system, so passing an empty function brings the real check back.
std::function<bool()> g_testeImpressora;

// Decodes a literal as UTF-8, which the accented captions need: read as Latin-1, a "ç" would come
// out as two characters.
QString U(const char* texto) { return QString::fromUtf8(texto); }

// Landscape A4 with 10 mm margins: 277 mm across.
constexpr double kLargura = 277;
constexpr double kFonte = 7;
// The step from one text line to the next. Elements are 3.4 high, which leaves 0.2 mm between
// lines, and the height of the detail band is worked out from this step.
constexpr double kLinha = 3.6;
const QString kValor = QStringLiteral("#,##0.0000");
const QString kPercentual = QStringLiteral("#,##0.00");
const QString kTotal = QStringLiteral("#,##0.00");

// The label of the profit the current price leaves, and its colour: a loss in red.
const QString kRotuloLucro = QStringLiteral("ROTULO_LUCATU");
// This name and the one above are columns that CopiaLinhas adds to the copy. They are not fields
// of the query and must not clash with one.
const QString kCorLucro = QStringLiteral("COR_LUCATU");

// Adds the vertical position and the font to what ElementoRelatorio builds. The alignment codes
// are 0 left, 1 centre and 2 right. The height is fixed whatever the font size, so a caller using
// a larger font raises it afterwards.
TRBElemento Elemento(T tipo, double x, double y, double largura, const QString& texto, const QString& campo = QString(),
                     const QString& formato = QString(), int alinhamento = 0, bool negrito = false, double tamanho = kFonte)
{
    TRBElemento e = ElementoRelatorio(tipo, x, largura, texto, campo, formato, alinhamento);
    e.y = y;
    e.altura = 3.4;
    e.tamanho = tamanho;
    e.negrito = negrito;
    return e;
}

TRBElemento Rotulo(double x, double y, double largura, const QString& texto, bool negrito = false)
{
    return Elemento(T::Texto, x, y, largura, texto, QString(), QString(), 0, negrito);
}

// A height of 0 turns the element into a horizontal stroke along its width, espessura being the
// thickness of that stroke.
TRBElemento Linha(double x, double y, double largura, double espessura = 0.2)
{
    TRBElemento l = ElementoRelatorio(T::Linha, x, largura, QString());
    l.y = y;
    l.altura = 0;
    l.espessura = espessura;
    return l;
}

// A label and its field side by side; numbers are right-aligned in their width.
void Par(QVector<TRBElemento>& e, double x, double y, double rotulo, double valor, const char* texto, const char* campo,
         const QString& formato = QString())
{
    e << Rotulo(x, y, rotulo, U(texto), true);
    // The format decides the alignment: a field that has one is treated as a number and goes
    // right, a field without one goes left.
    e << Elemento(T::Campo, x + rotulo, y, valor, QString(), QLatin1String(campo), formato, formato.isEmpty() ? 0 : 2);
}

// ---- page header and footer

TRBBanda CabecalhoPagina()
{
    QVector<TRBElemento> e;
    e << Elemento(T::Expressao, 0, 0, 80, QStringLiteral("[IDFCFG.NOMEMP]"), {}, {}, 0, true, 9)
      << Elemento(T::Texto, 80, 0, 117, U("Formação do Preço de Venda pelo Custo"), {}, {}, 1, true, 11)
      << Elemento(T::Expressao, 197, 0, kLargura - 197, QStringLiteral("[DATE] [TIME]"), {}, {}, 2, false, 8)
      << Elemento(T::Texto, 0, 6, 100, U("Preços de venda"), {}, {}, 0, true, 10) << Linha(0, 11.5, kLargura, 0.4);
    // The indices follow the insertion order above: 1 is the report title and 3 the subtitle,
    // whose 11 and 10 point fonts need more than the standard 3.4 mm. An element inserted before
    // them shifts both indices.
    e[1].altura = e[3].altura = 5;
    return BandaRelatorio(B::CabecalhoPagina, 13, e);
}

TRBBanda RodapePagina()
{
    return BandaRelatorio(B::RodapePagina, 6,
                          {Linha(0, 0.5, kLargura),
                           Elemento(T::Expressao, 0, 1.5, 80, U("Página [PAGE] de [PAGECOUNT]"), {}, {}, 0, false, 8),
                           Elemento(T::Expressao, 197, 1.5, kLargura - 197, QStringLiteral("[DATE] [TIME]"), {}, {}, 2,
                                    false, 8)});
}

// ---- the purchase document

TRBBanda CabecalhoDocumento()
{
    QVector<TRBElemento> e;
    TRBElemento caixa = ElementoRelatorio(T::Caixa, 0, kLargura, QString());
    caixa.y = 0.8;
    caixa.altura = 17.2;
    caixa.preenchido = true;
    caixa.espessura = 0.2;
    // The box goes in ahead of the texts that lie on it, because it is filled and covers the whole
    // area they use, from 0.8 to 18 mm.
    e << caixa;
    Par(e, 1, 1.5, 20, 72, "Documento:", "DOCUME");
    e << Rotulo(95, 1.5, 20, U("Fornecedor:"), true)
      << Elemento(T::Expressao, 115, 1.5, 161, QStringLiteral("[FILFOR] / [CODFOR] - [NOMCLI]"));
    Par(e, 1, 5.5, 20, 22, "Entrada:", "DATOPE");
    Par(e, 45, 5.5, 16, 22, "Compra:", "DATCMP");
    Par(e, 85, 5.5, 18, 32, "Digitação:", "ATU_EM");
    const std::array<std::pair<const char*, const char*>, 9> totais = {{{"Frete:", "VLRFRE"},
                                                                        {"Seguro:", "VLRSEG"},
                                                                        {"ICMS:", "ICMCOM"},
                                                                        {"ICMS substituído:", "VLRSUB"},
                                                                        {"IPI:", "IPICOM"},
                                                                        {"Valor da compra:", "VLRTOT"},
                                                                        {"Desconto:", "DESCON"},
                                                                        {"Outras taxas:", "OUTTAX"},
                                                                        {"Total líquido:", "VLRLIQ"}}};
    // Six totals fit on a line, 46 mm apart. The sixth starts at 1 + 5 * 46 = 231 and ends at 274,
    // inside the 277 available; the seventh wraps to x = 1 on the second line. The ninth ends at
    // 136, just before the observation label at 140.
    for (int i = 0; i < int(totais.size()); ++i)
        Par(e, 1 + (i % 6) * 46, i < 6 ? 9.5 : 13.5, 25, 18, totais[i].first, totais[i].second, kTotal);
    e << Rotulo(140, 13.5, 20, U("Observação:"), true) << Elemento(T::Campo, 160, 13.5, 116, {}, QStringLiteral("OBSERV"));
    // DOCUME is the group key: a change in its value starts a new header, so the rows of one
    // document have to be adjacent to share a single header.
    return BandaRelatorio(B::CabecalhoGrupo, 19.5, e, QStringLiteral("DOCUME"));
}

// ---- the four blocks of a row

// The item: what it is, which table, which purchase item.
void BlocoItem(QVector<TRBElemento>& e)
{
    e << Rotulo(0, 0, 70, QStringLiteral("Item"), true);
    const std::array<std::pair<const char*, const char*>, 5> textos = {
        {{"Descrição:", "DESMAT"}, {"Especificação:", "ESPMAT"}, {"Divisão:", "ITEDIV"}, {"Subdivisão:", "ITESUB"},
         {"Tabela:", "DESPRE"}}};
    // The same 4.4 mm at which BlocoValores starts its lines, so the four blocks of a row stay
    // level.
    double y = kLinha + 0.8;
    for (const auto& [rotulo, campo] : textos) {
        Par(e, 0, y, 21, 49, rotulo, campo);
        y += kLinha;
    }
    // From here on two or three short pairs share a line. Their widths add up to the 70 mm of the
    // block, as in 38 + 12 + 20 for the code.
    Par(e, 0, y, 9, 8, "Item:", "NUMITE");
    Par(e, 18, y, 10, 9, "Filial:", "FILMAT");
    Par(e, 38, y, 12, 20, "Código:", "CODMAT");
    y += kLinha;
    Par(e, 0, y, 21, 12, "Divisão:", "CODCOR");
    Par(e, 35, y, 17, 18, "Subdivisão:", "CODTAM");
    y += kLinha;
    Par(e, 0, y, 21, 13, "Quantidade:", "QTDMOV", QStringLiteral("#,##0.0000"));
    Par(e, 35, y, 17, 18, "Valor total:", "VLRMOV", kTotal);
}

struct TColunaBlocoFPV {
    const char* titulo;
    double largura;
    QString formato;
};
// One line of figures. A null rotulo or field leaves its cell blank. Fields left out of an
// initialiser are null, and BlocoValores reads as many entries as there are columns, so a block
// cannot have more than three columns.
struct TLinhaBlocoFPV {
    const char* rotulo;
    std::array<const char*, 3> campos;
};

// A block of figures: its title and the column titles, a rule, then one line per part.
double BlocoValores(QVector<TRBElemento>& e, double x, const char* titulo, double rotulo,
                    const QVector<TColunaBlocoFPV>& colunas, const QVector<TLinhaBlocoFPV>& linhas)
{
    // The width of the rule under the titles. For the acquisition block it is 29 + 18 + 15 = 62,
    // which ends at 73 + 62 = 135 and stays clear of the next block at 138.
    double largura = rotulo;
    for (const TColunaBlocoFPV& c : colunas)
        largura += c.largura;
    e << Rotulo(x, 0, rotulo, U(titulo), true);
    double cx = x + rotulo;
    for (const TColunaBlocoFPV& c : colunas) {
        e << Elemento(T::Texto, cx, 0, c.largura, U(c.titulo), {}, {}, 2, true);
        cx += c.largura;
    }
    e << Linha(x, kLinha + 0.3, largura, 0.1);
    double y = kLinha + 0.8;
    for (const TLinhaBlocoFPV& l : linhas) {
        if (l.rotulo)
            e << Rotulo(x, y, rotulo, U(l.rotulo));
        cx = x + rotulo;
        for (int i = 0; i < colunas.size(); ++i) {
            if (l.campos[i])
                e << Elemento(T::Campo, cx, y, colunas[i].largura, {}, QLatin1String(l.campos[i]), colunas[i].formato, 2);
            // The width is stepped over even when the field is null, which keeps later figures
            // under their own column title.
            cx += colunas[i].largura;
        }
        y += kLinha;
    }
    // The position just below the last line, from which a caller can step back by kLinha to add
    // something to that line.
    return y;
}

void BlocoCustoAquisicao(QVector<TRBElemento>& e)
{
    BlocoValores(e, 73, "Custo de aquisição", 29, {{"Valor", 18, kValor}, {"Part. %", 15, kPercentual}},
                 {{"Valor unitário:", {"VLRUNI", "PARVLR"}},
                  {"Desconto:", {"DESITE", "PARDES"}},
                  {"IPI:", {"VLRIPI", "PARIPI"}},
                  {"ICMS da compra (-):", {"VLRICM", "PARICM"}},
                  {"ICMS substituído:", {"SUBITE", "PARSUB"}},
                  {"Frete:", {"FREITE", "PARFRE"}},
                  {"Seguro:", {"SEGITE", "PARSEG"}},
                  {"Outras taxas:", {"TAXITE", "PARTAX"}},
                  {"PIS/COFINS", {"VLR_PISCOF", "PAR_PISCOF"}}});
}

void BlocoCustoVenda(QVector<TRBElemento>& e)
{
    BlocoValores(e, 138, "Custo de venda", 25, {{"%", 11, kPercentual}, {"Valor", 17, kValor}, {"Part. %", 14, kPercentual}},
                 {{"PIS:", {"VENPIS", "VLR_VENPIS", "PAR_VENPIS"}},
                  {"Cofins:", {"VENCOF", "VLR_VENCOF", "PAR_VENCOF"}},
                  {"Contr. Social:", {"PERSOC", "VLRSOC", "PARCTS"}},
                  {"ICMS da venda:", {"PERIVE", "VLRIVE", "PARIVE"}},
                  {"Comissão:", {"PERCOM", "VLRCOM", "PARCOM"}},
                  {"Desp. operacional:", {"PEROPE", "VLROPE", "PAROPE"}}});
}

// The final values; the last line's label tells profit (black) from loss (red).
void BlocoValoresFinais(QVector<TRBElemento>& e)
{
    const double x = 208, rotulo = 40;
    const double y = BlocoValores(e, x, "Valores finais", rotulo, {{"%", 11, kPercentual}, {"Valor", 17, kValor}},
                                  {{"Custo final:", {nullptr, "CUSFIN"}},
                                   {"Lucro projetado:", {"PERLUC", "VLRLUC"}},
                                   {"Preço de venda calculado:", {nullptr, "PRECAL"}},
                                   {"Preço de venda atual:", {nullptr, "EDPRECAL"}},
                                   {"Diferença de preços de venda:", {nullptr, "DIFPRE"}},
                                   {nullptr, {"EDPERLUC", "LUCATU"}}});
    // Six lines give y = 4.4 + 6 * 3.6 = 26, so the label goes at 22.4, beside the last figures,
    // where the null rotulo left the space free. Its text and colour are both read from the row,
    // since the static layout cannot choose between them.
    TRBElemento lucro = Elemento(T::Campo, x, y - kLinha, rotulo, {}, kRotuloLucro, {}, 0, true);
    lucro.campoCor = kCorLucro;
    e << lucro;
}

TRBBanda DetalheLinha()
{
    QVector<TRBElemento> e;
    BlocoItem(e);
    BlocoCustoAquisicao(e);
    BlocoCustoVenda(e);
    BlocoValoresFinais(e);
    // The longest block has nine figures and ends at 4.4 + 9 * 3.6 = 36.8, so the closing rule at
    // 39.4 lies below all four. A tenth line would still fit; more lines need a larger factor here
    // and in the band height.
    e << Linha(0, 11 * kLinha - 0.2, kLargura, 0.1);
    // Moves the closing rule along with the blocks, so it ends up at 40 within a band 40.4 high.
    for (TRBElemento& elemento : e)
        elemento.y += 0.6;
    return BandaRelatorio(B::Detalhe, 11 * kLinha + 0.8, e);
}

// ---- the report form

// The rows as they stand when the print is asked for, read without moving the dataset,
// with the profit label and its colour worked out per row.
void CopiaLinhas(TZQuery& linhas, TRBMemPipeline& copia)
{
    QStringList campos = linhas.FieldNames();
    const int lucro = linhas.IndiceCampo(QStringLiteral("LUCATU"));
    // The two extra names follow the fields of the query, and the loop appends its two extra
    // values last, in the same order. Values and names are paired by position, so both orders must
    // change together.
    copia.DefineCampos(campos << kRotuloLucro << kCorLucro);
    for (int r = 0; r < linhas.RecordCount(); ++r) {
        QVariantList valores;
        for (int c = 0; c < linhas.FieldCount(); ++c)
            valores << linhas.ValorLinha(r, c);
        // A null or zero LUCATU converts to 0 and counts as a profit; -0.01 is enough for the loss
        // label in red.
        const bool prejuizo = linhas.ValorLinha(r, lucro).toDouble() < 0;
        valores << (prejuizo ? U("Prejuízo atual:") : QStringLiteral("Lucro atual:"))
                << (prejuizo ? QStringLiteral("#FF0000") : QStringLiteral("#000000"));
        copia.AdicionaLinha(valores);
    }
}

// Hosts the report and keeps its rows. The preview receives this form and the object name of the
// report, so the name set in the constructor is what ties the two together.
class TRelFmcPre : public QWidget {
public:
    explicit TRelFmcPre(TZQuery& linhas)
    {
        setObjectName(QStringLiteral("RelFmcPre"));
        setWindowTitle(U("Formação do Preço de Venda pelo Custo"));
        // The copy is finished before the report is created, and later edits in the grid do not
        // reach it.
        CopiaLinhas(linhas, m_linhas);
        rpFmcPre = new TRBReport(this);
        rpFmcPre->setObjectName(QStringLiteral("rpFmcPre"));
        rpFmcPre->Modelo = ModeloFormacaoPreco();
        rpFmcPre->DefinePipeline(QString(), &m_linhas);
    }
    // The report goes before the rows it reads (the preview may have freed it already).
    ~TRelFmcPre() override
    {
        // Members are destroyed before the QWidget base deletes its children, so without this loop
        // the report would outlive m_linhas. Searching the children rather than using rpFmcPre
        // avoids a second delete, since a deleted child has already left its parent's list.
        for (TRBReport* r : findChildren<TRBReport*>())
            delete r;
    }
    TRBReport* rpFmcPre;

private:
    TRBMemPipeline m_linhas;
};
} // namespace

TRBModelo ModeloFormacaoPreco()
{
    TRBModelo m;
    m.nome = U("Formação do Preço de Venda pelo Custo");
    // Less two margins of 10 mm, this is the 277 of kLargura; the two have to change together.
    m.largura = 297;
    m.altura = 210;
    m.bandas << CabecalhoPagina() << CabecalhoDocumento() << DetalheLinha() << RodapePagina();
    return m;
}

void DefineTesteImpressoraFormacaoPreco(std::function<bool()> teste) { g_testeImpressora = std::move(teste); }

void ImprimeFormacaoPreco(TZQuery& linhas, QWidget* pai)
{
    const bool impressora = g_testeImpressora ? g_testeImpressora() : TFuncoesImpressora::TestaImpressoraPadrao();
    if (!impressora) {
        MostraMensagem(U("Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows."),
                       QStringLiteral("Aviso"), 1);
        // Leaves before the form exists, so there is nothing to free on this path.
        return;
    }
    auto* form = new TRelFmcPre(linhas);
    QWidget* formulario = form;
    // The preview window frees the form with itself.
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(pai, {}, formulario, form->rpFmcPre->objectName(), QString(),
                                                           QString(), QString(), QString(), QString(), QString(), QString(),
                                                           QString(), false, false, QString());
    janela->exec();
    delete janela;
}
