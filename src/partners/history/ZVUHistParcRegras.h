#pragma once
// Rules of the partner history that need no window and no database: the event kinds and
// their views, the status groups of the filter tree, the event query text, the debts and
// chart texts, the detail sources per event type and the report query texts. The data
// module TdmHistParc runs what these build; the window TfrmHistParc only collects inputs.
//
// Values that come from the screen (the partner's branch and code, the branch filter, the
// product) are never written into the texts: they are named parameters (:FILCLI, :CODCLI,
// :CODFIL, :FILMAT, ...) whose values go with the text.
#include <QDate>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One event kind of the combo "ComboEvento".
struct TTipoEventoHistorico {
    QString legenda;      // "Vendas"
    QString codigo;       // "02"
    QString visao;        // "TV_EVE_VEN"
    QVector<int> grupos;  // filter groups (1 to 10) built for the kind
    // The view code (alias in the query): the view name without "TV_" ("EVE_VEN").
    QString CodigoVisao() const { return visao.mid(3); }
};
// The 29 kinds in the combo's (alphabetical) order: the index of an item is its position
// here ("Bônus" 0, "Cadastros" 1, ...), which is what the INI keeps.
const QVector<TTipoEventoHistorico>& TiposEventoHistorico();
// Null when no kind has the code.
const TTipoEventoHistorico* TipoEventoPorCodigo(const QString& codigo);

// One status node of a filter group: its caption and the status letters it stands for.
struct TStatusFiltroHistorico {
    QString legenda;
    QStringList letras;
    // "Sem Pagto." of the groups Venda and Receber: also the open-instalment test.
    bool semPagamento = false;
};
// One group (root) of the filter tree.
struct TGrupoFiltroHistorico {
    int numero;                      // 1 to 10
    QString legenda;                 // "Cheques"
    QString identificador;           // "ch"
    QVector<TStatusFiltroHistorico> status;
    QString TagRaiz() const { return identificador + QStringLiteral("_Root"); }
    QString TagStatus(int i) const { return identificador + QLatin1Char('_') + QString::number(i); }
};
// Groups 1 to 10 (index 0 is group 1).
const QVector<TGrupoFiltroHistorico>& GruposFiltroHistorico();
const TGrupoFiltroHistorico* GrupoFiltroPorIdentificador(const QString& identificador);

// What the tree says of one group at search time: the letters of its checked status nodes
// in node order, each between single quotes and joined by "," ('A','1','2'); whether its
// "Sem Pagto." is checked and whether any other status of it is.
struct TListaStatusGrupo {
    QString lista;
    bool semPagamento = false;
    bool outros = false;
};
// marcados: the check state of each status node of the group, in node order.
TListaStatusGrupo ListaStatusGrupo(const TGrupoFiltroHistorico& grupo, const QVector<bool>& marcados);

// Inputs of the event query.
struct TFiltroEventosHistorico {
    QString codigoEvento;            // "02"
    QString filcli, codcli;          // the partner (code as typed; padded to 6 here)
    QString filialDocumentos;        // branch filter (empty: every branch)
    // Lists of the groups whose root was found by its tag, by identifier ("ve", "re", ...).
    QMap<QString, TListaStatusGrupo> listas;
    bool periodo = false;
    QDate inicio, fim;
    // The grade item of the product filter (only kind 02 and only when the product query
    // has a row).
    bool produto = false;
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    int ordem = 0;                   // 0 to 4
};
// The query text, line by line, and its parameters.
struct TSqlHistorico {
    QStringList linhas;
    QVector<QPair<QString, QVariant>> parametros;
    QString Texto() const { return linhas.join(QStringLiteral("\r\n")); }
};
TSqlHistorico MontaSqlEventos(const TFiltroEventosHistorico& filtro);

// Partner code as the tables keep it: trimmed and right-aligned with blanks to 6.
QString PreencheCodigoParceiro(const QString& codigo);

// The debts statement by the partner's document: a CNPJ (14 characters) takes every
// document with its 8-character root, another document its first 11 characters, no
// document the partner's own branch and code.
TSqlHistorico MontaSqlDividas(const QString& numdoc, const QString& filcli, const QString& codcli);

// The monthly chart of sales to and purchases from the partner.
TSqlHistorico MontaSqlGrafico(const QString& filcli, const QString& codcli, bool periodo, const QDate& inicio,
                              const QDate& fim, const QString& filialDocumentos);

// A source of the details of an event: a dictionary query (prefix, table tag, condition).
struct TFonteDetalhe {
    bool usa = false;        // the pane gets this query
    bool soComFoco = true;   // only while the event grid (or, for instalments, the items grid) has the focus
    QString prefixo, tabela, condicao;
};
struct TDetalhesTipoEvento {
    TFonteDetalhe itens, parcelas;
    // Types that carry only a text: the text box instead of the panes (when focused).
    bool texto = false;
    // Types without any source: both panes closed and hidden whatever the focus.
    bool nenhum = false;
};
// By the event type (TIPEVE), its branch and its key; the conditions are texts with each
// value in single quotes (quotes inside the values doubled).
TDetalhesTipoEvento DetalhesTipoEvento(const QString& tipo, const QString& codfil, const QString& chave);

// The record view of an event type: prefix, tag, condition and caption; empty tag when the
// type has none.
struct TVisaoRegistro {
    QString prefixo, tabela, condicao, titulo;
};
TVisaoRegistro VisaoRegistroEvento(const QString& tipo, const QString& codfil, const QString& chave);

// A phone column as the printouts show it: "(" area code ") " number, the number alone
// when the area code is empty, null without a number (column expressions, not values).
QString FoneSql(const QString& ddd, const QString& numero);

// The report queries of the printouts: 1 sales, 0 purchases, 2 register card.
struct TFiltroRelatorioHistorico {
    QString filcli, codcli;
    bool periodo = false;
    QDate inicio, fim;
    QString listaVenda;       // checked statuses of the group Venda ('A','Q')
    bool raizCompraMarcada = true;
    QString listaCompra;      // checked statuses of the group Compra
    int ordem = 0;
};
TSqlHistorico MontaSqlRelatorio(int tipo, const TFiltroRelatorioHistorico& filtro);
// The items of the sales of the sales report ("Vendas/Itens"), with the dictionary's
// select of ZV_IVE given.
TSqlHistorico MontaSqlRelatorioItens(const QString& selectDicionarioIve, const TFiltroRelatorioHistorico& filtro);
