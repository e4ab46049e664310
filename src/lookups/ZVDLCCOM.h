#pragma once
// Rules of the purchase search that other windows use without its dialog.
//
// ValidaSerie: before a supplier document is saved (purchase register, supplier invoice,
// payable title, freight document) its fiscal series must be known and active in ZV_FIS,
// the table that drives the fiscal export files. The caller passes the series and
// subseries as typed (or read from the supplier's NF-e file), the logged-in user's branch
// and code and the origin ('C' purchase, 'F' freight, others allowed), and stops its save
// when the answer is false.
//   - the series is cut to 2 characters and upper-cased for CODSER (SEREXP keeps it whole);
//     the subseries is right-aligned to 3 with blanks; subseries "000" matches any subseries;
//   - an active row: true, nothing shown;
//   - no row: after an information box, a user must authorise permission 42 "Configurar
//     Sistema" (AutorizaPermissao); then the row is inserted (EXPORT 'F', SERATI 'T');
//   - a deactivated row: likewise, then every row of that series and subseries, whatever
//     its origin, is made active again;
//   - refused or cancelled: an information box and false, nothing written.
// The write runs in the scoped transaction guard on the session's connection: committed
// when the guard opened the transaction, rolled back (and the error passed on) on failure.
#include <QChar>
#include <QString>

class TZConnection;

// Texts of the fiscal-series check.
extern const QString MsgNovaSerie;             // insert announced
extern const QString MsgSerieDesativada;       // reactivation announced (no final full stop)
extern const QString MsgSemPermissaoNovaSerie;
extern const QString MsgSemPermissaoAtivarSerie;

// The column values of a new ZV_FIS row for the given series, subseries and origin.
struct TSerieFiscal {
    QString codser;  // CODSER
    QString subser;  // SUBSER
    QString serexp;  // SEREXP
    QString subexp;  // SUBEXP
    QString nomser;  // NOMSER
};
TSerieFiscal MontaSerieFiscal(const QString& serie, const QString& subserie, QChar origem);

bool ValidaSerie(const QString& serie, const QString& subserie, const QString& filialUsuario,
                 const QString& codigoUsuario, QChar origem, TZConnection* conexao = nullptr);
