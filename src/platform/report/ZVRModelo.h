#pragma once
// Report templates (".rtm" files in the report folder).
//
// A template is a UTF-8 JSON document:
//   {
//     "formato": "tarvix-relatorio", "versao": 1,
//     "nome": "...",                 -- shown by the designer
//     "pipeline": "",                -- pipeline the detail band runs over ("" = the report's main one)
//     "pagina": { "largura": 210, "altura": 297, "esquerda": 10, "direita": 10,
//                 "superior": 10, "inferior": 10,          -- millimetres
//                 "colunas": [6.35, 105.001], "larguraColuna": 98.65 },
//                 -- optional: the detail band of the main pipeline printed in columns (labels),
//                 -- each starting at its left edge (mm from the page's left side); a column
//                 -- is filled top to bottom before the next one starts
//     "bandas": [ { "tipo": "titulo" | "cabecalho" | "cabecalhoGrupo" | "detalhe" |
//                           "rodapeGrupo" | "sumario" | "rodape",
//                   "altura": 6, "grupo": "FIELD",            -- group bands: the field that breaks
//                   "novaPagina": true,                       -- group header: each group starts a page
//                   "elementos": [ ... ] } ]
//   }
// An element: { "tipo": "texto" | "campo" | "expressao" | "linha" | "caixa" | "imagem" |
//               "codigoBarras" | "subRelatorio",
//   "nome", "x", "y", "largura", "altura" (mm, relative to the band and the left margin),
//   "texto"   -- texto: the text; expressao: text with tokens [PAGE] [PAGECOUNT] [DATE] [TIME]
//                [COUNT] [SUM:F] [AVG:F] [MIN:F] [MAX:F] and [F] (value of field F);
//                [PAGE:n] the page number plus n; [RUNSUM:F] the sum of F over the main rows
//                printed so far; [CARRY:F] that sum over the earlier pages (nothing on the
//                first page), for values carried from page to page;
//                a field "P.F" is field F of the current row of pipeline P (one-row pipelines
//                such as the filter text);
//   "campo"   -- campo, codigoBarras, imagem: the field whose value is shown (imagem: a file
//                path or the picture's bytes);
//   "arquivo" -- imagem: a picture file when no field is given;
//   "formato" -- numbers "#,##0.00" / "0.000"; dates "dd/MM/yyyy";
//   "fonte", "tamanho" (points), "negrito", "italico", "alinhamento" (0 left, 1 centre, 2 right),
//   "espessura" (line width mm), "preenchido" (caixa), "raio" (caixa: rounded corners, mm);
//   "cor"     -- colour of the text or the stroke: "#RRGGBB" or a colour name; none is black;
//   "campoCor" -- a field whose value, when it is a colour, takes the place of "cor" row by row
//                (a figure printed red when it is a loss);
//   "visivel" -- false: the element stays in the template (the designer shows it) but is not
//                printed; absent means true;
//   "simbologia" -- codigoBarras: "code39" (none) or "i2of5" (Interleaved 2 of 5, the bank slips'
//                bar code: digits only, an odd count gets a leading zero);
//   "multilinha" -- texto, campo: the text breaks at its line breaks and wraps at the width;
//   subRelatorio: "pipeline", "campoMestre", "campoDetalhe" (rows of the sub-pipeline whose
//   campoDetalhe equals campoMestre of the current row; "A;B" links by several fields), "drillDown" (shown only when expanded),
//   "modelo" (a nested template: its bands without "pagina") }
// Sums and counts run per group in group footers, per page in the page footer and over the
// whole report elsewhere.
#include <QString>
#include <QVector>
#include <memory>

class QJsonObject;

enum class TRBTipoBanda { Titulo, CabecalhoPagina, CabecalhoGrupo, Detalhe, RodapeGrupo, Sumario, RodapePagina };
enum class TRBTipoElemento { Texto, Campo, Expressao, Linha, Caixa, Imagem, CodigoBarras, SubRelatorio };

struct TRBModelo;

struct TRBElemento {
    TRBTipoElemento tipo = TRBTipoElemento::Texto;
    QString nome;
    double x = 0, y = 0, largura = 30, altura = 5;
    QString texto, campo, arquivo, formato;
    QString fonte = QStringLiteral("DejaVu Sans");
    double tamanho = 9;
    bool negrito = false, italico = false;
    int alinhamento = 0;
    double espessura = 0.3;
    bool preenchido = false;
    // Caixa: radius of rounded corners (mm); 0 draws square corners.
    double raio = 0;
    // Colour of the text or the stroke ("#RRGGBB" or a name; empty is black), and the field
    // whose value, when it names a colour, is used instead for the row being printed.
    QString cor, campoCor;
    // Bar codes: "i2of5" for Interleaved 2 of 5, else Code 39.
    QString simbologia;
    bool multilinha = false;
    // False: kept in the template, not printed.
    bool visivel = true;
    // Subreport.
    QString pipeline, campoMestre, campoDetalhe;
    bool drillDown = false;
    std::shared_ptr<TRBModelo> modelo;
};

struct TRBBanda {
    TRBTipoBanda tipo = TRBTipoBanda::Detalhe;
    double altura = 6;
    QString grupo;
    QVector<TRBElemento> elementos;
    // Group header: every group after the first starts on a new page.
    bool novaPagina = false;
};

struct TRBModelo {
    QString nome;
    QString pipeline;
    double largura = 210, altura = 297;
    double esquerda = 10, direita = 10, superior = 10, inferior = 10;
    // Columns of the detail band (left edges in mm from the page's side); none: one column
    // at the left margin.
    QVector<double> colunas;
    double larguraColuna = 0;
    QVector<TRBBanda> bandas;

    // First band of a kind (nullptr when none).
    const TRBBanda* Banda(TRBTipoBanda tipo) const;
    QVector<const TRBBanda*> Bandas(TRBTipoBanda tipo) const;

    QJsonObject ParaJson() const;
    // Throws std::runtime_error with a Portuguese message on a malformed document.
    static TRBModelo DeJson(const QJsonObject& o);
    // Load and save; both throw std::runtime_error ("Modelo de relatório inválido: ...",
    // "Não foi possível gravar o modelo ...").
    static TRBModelo Carrega(const QString& arquivo);
    void Salva(const QString& arquivo) const;
};

// Builders for templates made in code: an element 4.5 mm high, 0.5 mm below the band's top.
TRBElemento ElementoRelatorio(TRBTipoElemento tipo, double x, double largura, const QString& texto,
                              const QString& campo = QString(), const QString& formato = QString(), int alinhamento = 0);
TRBBanda BandaRelatorio(TRBTipoBanda tipo, double altura, const QVector<TRBElemento>& elementos,
                        const QString& grupo = QString());

QString NomeTipoBanda(TRBTipoBanda t);
QString NomeTipoElemento(TRBTipoElemento t);
