#pragma once
// The rules of the invoice printing window ("Impressão de Fatura") that need no window nor
// database: the checks collected before a print, the filter text of the invoice query, the
// text printer's port, and the plan of the e-mail queue made from the report's page list.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

struct TCriteriosImpFatura {
    QDate data;                 // "Data da Fatura"
    QDate hojeServidor;         // the server's date now
    QString tipo;               // the account type's CODTAB; empty = none chosen
    QString porta;              // "Porta p/ Impressora Texto"
    bool cliente = false;       // "Cliente" ticked ...
    bool clienteAchado = false; // ... and a customer was found
    QString filcli, codcli;
    bool portador = false;
    QString codPortador;
    bool filial = false;
    QString codfil;
    bool categoria[3] = {false, false, false};
    QString codCategoria[3], rotuloCategoria[3];
    // "Selecionar...": 0 only with e-mail, 1 only without, 2 both, -1 nothing chosen.
    int email = -1;
    // E-mail mode and what it needs: the user's e-mail, the type's subject and text.
    bool modoEmail = false;
    QString emailUsuario, assunto, texto;
};

// The failed checks, one line each ending in a line break; empty when the print may go on.
QString VerificaImpressaoFatura(const TCriteriosImpFatura& c);
// The text that takes the place of ":FILTROS" in the invoice query. Codes are written as
// numbers, texts through the one quoting routine.
QString FiltroFaturas(const TCriteriosImpFatura& c);
// The file the text printing goes to: "LPTn" (any case) is the parallel device
// /dev/lp(n-1); anything else is a device or file path as typed.
QString PortaImpressoraTexto(const QString& porta);

// One entry of the report's page list: branch ":" code "-" page.
struct TEntradaPagina {
    QString filcli, codcli;
    int pagina = 0;
};
bool SeparaEntradaPagina(const QString& entrada, TEntradaPagina& e);

// One attachment of the e-mail queue, in the order they are written: the page list walked from
// its last entry to its first, each customer's entries gathered under its one e-mail (a customer
// whose pages are not next to each other still gets one e-mail; "last page" is its highest page).
struct TAnexoFatura {
    int posicao = 0;          // the entry's place in the list, from 1: its picture's number
    TEntradaPagina entrada;
    int ultima = 0;           // the last page of the customer's e-mail
    bool novoEmail = false;   // the first attachment of a new e-mail
    QString nome;             // "Fatura " page " de " last + extension
};
QVector<TAnexoFatura> PlanoAnexosFatura(const QStringList& paginas, const QString& extensao);
// The page list made from the invoice rows when the report recorded none: each customer
// once, in order of first appearance, numbered 1, 2, 3 ...
QStringList PaginasPorCliente(const QVector<QPair<QString, QString>>& clientesDasLinhas);
// The picture of an entry: "IMG" + its place in four digits + the extension.
QString NomeImagemPagina(int posicao, const QString& extensao);
