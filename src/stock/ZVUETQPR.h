#pragma once
// Rules of the product labels ("Etiquetas de Produtos"), free of widgets:
//
//   TFiltroEtiquetas    the state of the filter panel at "Pesquisar", as plain values; a filter
//                       is active when its value is set (empty text, -1 code: inactive).
//   MontaSqlEtiquetas   the label list's statement for the selection: the selection's source
//                       (purchases, programmed prices, price changes, sales, DAV, register,
//                       nothing) inside the common outer part (product view, partner, address,
//                       user and extra-column tables), with one line per active filter. Typed
//                       texts and codes go in as parameters, never spliced.
//   OrdemEtiquetas      the ORDER BY of an ordering value for a selection.
//   the completion rules of typed codes, the whole quantity of a label row and the path of
//   a label format's template.
#include <QDateTime>
#include <QString>
#include <QVariant>

class TSqlAdd;

enum TSelecaoEtiqueta {
    seCompra = 0,
    seProgramado = 1,
    seEfetivado = 2,
    seVenda = 3,
    seDav = 4,
    seCadastro = 5,
    seNenhuma = 6
};

struct TFiltroEtiquetas {
    int selecao = seCompra;
    // The user's columns the labels may print ("USU.NOMUSU, ..."), never the password digests;
    // empty: none.
    QString colunasUsuario;
    // The first and the second price table (branch and code).
    QString filTabela1, filTabela2;
    int codTabela1 = 0, codTabela2 = 0;
    // Quantity: Q, and the options chosen.
    int quantidade = 0;
    bool comprada = false;   // "Comprada / Transferida"
    bool ateEstoque = false; // "Até saldo de estoque" (S = "0")
    bool informada = false;  // "Informada"
    // "Somente Filial": empty when not checked.
    QString filial;
    // The period (already turned into whole days or the typed hours).
    QDateTime de, ate;
    // The promotion validity text (" AND (...)" or " AND NOT (...)"), empty when none.
    QString validade;
    // "NF Compra" (enabled and not blank), else empty.
    QString comFilial, comFilFor, comCodFor, comSerie, comSubSerie, comNumero;
    // "NF Emitida" (enabled and not blank), else empty.
    QString venFilial, venSerie, venEcf, venNumero;
    // "Natureza": the nature's code, -1 when inactive.
    int natureza = -1;
    // "DAV": branch and number (padded later), empty when inactive.
    QString davFilial, davNumero;
    // "Produtor": both set when active.
    QString produtorFil, produtorCod;
    int departamento = -1;
    int classe[4] = {-1, -1, -1, -1};
    int formato = -1;
    // Product "Código": both set when active.
    bool produtoAtivo = false;
    QString produtoFil, produtoCod;
    QString refBas;
    QString nomeInicia, nomeContem, especInicia, especContem, marcaInicia, marcaContem;
    // "Tipo de referência": 0 any, 1 except EAN13, 2 only EAN13.
    int tipoReferencia = 0;
    // Promotion branch ("Filial" of "Promoção"), empty when inactive; "Sem Filial Cadastrada".
    QString filialPromocao;
    bool semFilialPromocao = false;
    // The session's current branch (locations).
    QString filialAtual;

    bool FiltroCompraAtivo() const;
    bool ValidadeAtiva() const { return !validade.isEmpty(); }
};

// True when the selection is "Cadastro" and none of the fourteen filters of the page
// "Produtos" is active.
bool SemFiltroCadastro(const TFiltroEtiquetas& f);
// "a.FILMAT = b.FILMAT AND ... AND a.CODTAM = b.CODTAM": the same grade item in two aliases.
QString CondicaoGrade(const QString& a, const QString& b);
// The select-list line of LOCALI.
QString ExpressaoLocalizacao();
// The balance rows SAL that LOCALI reads: those of the grade item `aliasGrade` in the branch
// of the parameter `parametroFilial` that carry a location, whatever their sub-stock; with
// none, SAL is empty and LOCALI is the grade item's own location.
QString JuncaoLocalizacao(const QString& aliasGrade, const QString& parametroFilial);
// DIVISOES_DA_SUBDIVISAO of the product view row IPR: the active division items of the
// product's grade items with its subdivision item, joined by ", ".
QString ExpressaoDivisoes();
// A promotion (alias) in force now, by the server's clock: from its start (or any moment
// before its end when it has none) to its end, both moments included.
QString PromocaoVigente(const QString& alias);
// The statement without its ordering, written to the builder's query (lines and parameters).
void MontaSqlEtiquetas(TSqlAdd& sql, const TFiltroEtiquetas& f);
// " ORDER BY ..." of an ordering value, empty for none (value 2 only in selections 0 and 4).
QString OrdemEtiquetas(int selecao, int ordem);
// The condition of a date column within the period (whole days, or the moments typed).
QString CondicaoPeriodo(const QString& coluna, const QDateTime& de, const QDateTime& ate);

// Typed codes: trimmed and padded on the left with blanks to the column's width.
QString CompletaCodigo(const QString& texto, int largura);
// The DAV number: longer than 8 characters keeps its characters 3 to 10; otherwise trimmed
// and padded on the left with "0" to 8.
QString CompletaNumeroDav(const QString& texto);
// A label quantity or conversion factor as a whole number (a fraction is truncated; empty
// or unreadable is 0).
qint64 QuantidadeInteira(const QVariant& valor);
// The template file of a label format: the report folder, a separator when it has none,
// and RBFILE (its "\" taken as folder separators).
QString CaminhoModeloEtiqueta(const QString& pasta, const QString& rbfile);
