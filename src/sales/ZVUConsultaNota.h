#pragma once
// The rules of the note maintenance window (TFrmConNot) that take values and give values:
// who may change what on an open note, the related-note observation, the stored address
// among a customer's addresses and the key typed in the window.
#include <QList>
#include <QString>

// What the user may change in the current-account entries of a sale.
struct TDireitosLancamento {
    // NUMDOC, VLRLAN, COMPLE and PLACAS.
    bool valores = false;
    // TIPCCC.
    bool tipo = false;
};
// Permission 196 or 197 opens the values and 196 alone the account type, both only while the
// current entry is not paid (STATUS 'P').
TDireitosLancamento DireitosLancamento(bool permissao196, bool permissao197, const QString& status);

// Whether the customer of the note may be changed: permission 195 and no entry of the sale
// paid (STATUS 'P').
bool ClienteAlteravel(bool permissao195, bool algumLancamentoPago);

// What the user may change on the sale itself, by permissions, the sale's financial flag
// (FINANC), the series' model (MODNOT) and the multi-seller switch.
enum class TPaginaVendedores { Removida, SomenteLeitura, Editavel };
struct TDireitosVenda {
    // Seller and item seller (required, info colour) and principal seller (white).
    bool vendedores = false;
    TPaginaVendedores paginaVendedores = TPaginaVendedores::Removida;
    // Indicator's branch, code and commission percentage.
    bool indicador = false;
    // "Documento para Cupons Fiscais de Venda ao Consumidor": the check box and DOCNFP.
    bool documentoConsumidor = false;
    // SAT cancellation key and number (CHVCAN, SATCAN).
    bool cancelamentoSat = false;
};
TDireitosVenda DireitosVenda(bool permissao260, bool permissao331, const QString& financ, const QString& modnot,
                             bool multiplosVendedores);

// The consumer document that says "do not export this customer's document" (14 zeros).
bool DocumentoNaoExportado(const QString& docnfp);

// The observation of a sale billed by another note with the related-note line: the line
// alone for an empty observation, else the observation, a line feed and the line; an
// observation that already holds the line is kept as it is, so that opening and saving a
// note again does not store the line twice. An empty line changes nothing.
QString ObservacaoComNotaRelacionada(const QString& observacao, const QString& linha);

// One address of a customer's address list: its branch part and number.
struct TEnderecoLista {
    QString filial;
    qint64 numero = 0;
};
// The row of the list that holds the stored address: scanned from the first for the row
// whose branch equals `filial` and whose number equals `numero` (as integers); the last row
// when none matches; -1 for an empty list.
int LinhaEnderecoGravado(const QList<TEnderecoLista>& lista, const QString& filial, const QString& numero);

// The key as the note query reads it: the series trimmed and padded on the right with blanks
// to 2, the number padded on the left with blanks to 6, the ECF padded on the left with '0'
// to 3 (as leaving the ECF field leaves it).
QString SerieNota(const QString& serie);
QString NumeroNota(const QString& numero);
QString EcfNota(const QString& ecf);
