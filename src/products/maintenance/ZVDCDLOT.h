#pragma once
// TdmLote: the data of the lots register (window TfrmLotes). Created once at start-up
// (global dmLote, reached through CriaDmLote(), which makes it when start-up has not) for the
// window of the menu; a window called by another window makes one of its own. Every dataset
// runs on the session's central connection, taken when a query opens.
//
//   Lote          the lot of a supplier + grade item + lot number (every ZV_LOT column, NUMLOT
//                 again as OLD_NUMLOT, QTDINI again as QTDINI_OLD, the item's REFPRO, NOMDIV,
//                 NOMSUB, DESMAT, ESPMAT and the supplier's NOMCLI, ULTNOM); the rows of every
//                 branch come back and FiltraFilial narrows them to one. Cached updates through
//                 UpdateLote (insert of 17 columns, update of the 15 beyond the key).
//   qr_SaldoLote  the lot's balance rows (ZV_SLT) with DESMUL, QTDEST_OLD, QTDINI (0),
//                 SAL_QTDEST (the item's stock there), SLT2_QTDEST (the other active lots of the
//                 item there), DIF_QTDEST (the stock without lot). A balance row whose branch
//                 and sub-stock has no stock row of the item is not shown. Cached updates
//                 through up_SaldoLote, which only inserts (CODFIL, CODMUL, FILLOT, SEQLOT,
//                 quantities 0): a lot's balance moves only through stock entries.
//   qr_MatrizInc  the starting rows of a new lot: the item's stock rows in active branches and
//                 active sub-stocks (CODFIL, NOMFIL, CODMUL, DESMUL, SAL_QTDEST, SLT2_QTDEST,
//                 DIF_QTDEST), by CODFIL, CODMUL.
//   qr_Grade      the grade item of a reference (FILMAT, CODMAT, CODCOR, CODTAM, NOMDIV, NOMSUB,
//                 DESMAT, ESPMAT, USALOT, CODSAL, REFPRO), its stock over every branch (QTDEST)
//                 and REFSAL, the reference of the same product and colour in the size CODSAL
//                 (the item that carries the stock of a package item).
//   qr_Fornecedor a supplier (FILCLI, CODCLI, NOMCLI, ULTNOM of TV_FOR).
//   qr_Log        the lot's change log (TL_LOT, written by the database) with APEUSU and the
//                 access-register columns of ZV_UID but its DATOPE and CODUID (names the log
//                 already has), by DATOPE.
//
// Saving, as the window runs it:
//   1. the window posts Lote, checks the lot number and the discount percentage, and builds
//      its error list with AdicionaErroCampo;
//   2. VerificaSaldosLote appends the balance errors and warnings (changed rows only);
//   3. the window asks or refuses (TextoAvisoSaldoLote, permission 396), shows the errors;
//   4. GravaLoteBanco writes everything in one transaction and answers the message to show
//      on failure ("Erro ao gravar lote:\r\n" + the error), empty when saved.
// Values typed by the user reach every statement as bound parameters.
#include "ZVUCurrency.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// ------------------------------------------------------------------ rules

// Appends CR LF, "Preencha o campo ", the field text and "." to the error list.
void AdicionaErroCampo(const QString& campo, QString& erros);

// The discount percentage as typed in "Percentual de Abatimento": empty is valid; otherwise the
// dots (thousands separators) are removed and the text read as a number (0 when it is not
// one), which must lie between 0 and 100 with at most two decimals.
bool PercentualAbatimentoValido(const QString& texto);
// "O "<hint>" deve ter um valor entre 0 e 100 com até duas casas decimais." (exit of the field).
QString MensagemPercentualAbatimento(const QString& dica);
// The error-list item of the save: "\"<hint>\" com um valor entre 0 e 100, com até duas casas
// decimais", to pass to AdicionaErroCampo.
QString CampoErroPercentualAbatimento(const QString& dica);

// A quantity as the balance messages show it: thousands separators and two decimals
// ("1.234,50").
QString FormataQuantidadeLote(Currency quantidade);

// The text of the balance warnings (the warning list as VerificaSaldosLote built it, starting
// with CR LF): the list without its first CR LF, two CR LF and then "Confirma alteração?"
// with permission 396, or "Para informar saldo do lote maior que saldo do produto em estoque
// é necessário ter a permissão 396." without it.
QString TextoAvisoSaldoLote(const QString& avisos, bool temPermissao396);

// One stock entry of a lot adjustment: launch type, signed quantity and signed value.
struct TLancamentoAjusteLote {
    int tipo = 0;          // 1 entry, 4 exit
    Currency quantidade;   // QTDMOV
    Currency valor;        // VLRMOV
    bool doLote = false;   // carries the lot (FILLOT, SEQLOT)
};
// The two entries that move `diferenca` (new balance - old balance) of a lot, in the order
// they are written: first the entry without lot, then the entry of the lot. valor1 and valor4
// are the unit values of launch types 1 and 4. A raise: exit 4 of -diff without lot, entry 1
// of +diff in the lot; a cut: entry 1 of -diff without lot, exit 4 of +diff (negative) in the
// lot. Values are the type's unit value times the quantity, 4 decimals, a half to even.
struct TParAjusteLote {
    TLancamentoAjusteLote semLote, doLote;
};
TParAjusteLote CalculaAjusteSaldoLote(Currency diferenca, Currency valor1, Currency valor4);

// ------------------------------------------------------------------ data module

class TdmLote : public QObject {
    Q_OBJECT
public:
    explicit TdmLote(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmLote() override;

    // The connection the datasets run on (the session's central one when none was given).
    TZConnection* Conexao() const;

    TZQuery* Lote;
    TZELVARUpdateSQL* UpdateLote;
    TZQuery* qr_SaldoLote;
    TZELVARUpdateSQL* up_SaldoLote;
    TZQuery *qr_MatrizInc, *qr_Grade, *qr_Fornecedor, *qr_Log;

    // ---- opening (ZVDCDLOT.cpp)
    // Closes Lote, opens it on the lot's key (supplier, number as given, grade item), applies
    // the quantities' display formats and bounds and leaves it unfiltered.
    void AbreLote(const QString& filfor, const QString& codfor, const QString& numlot, const QString& filmat,
                  const QString& codmat, int codcor, int codtam);
    // Narrows Lote to the rows of one branch (its filter "CODFIL = '<branch>'"); false when no
    // row is left. RemoveFiltroFilial shows every branch's rows again.
    bool FiltraFilial(const QString& codfil);
    void RemoveFiltroFilial();
    // True when a lot with this supplier, grade item and number exists in any branch.
    bool ExisteLote(const QString& filfor, const QString& codfor, const QString& numlot, const QString& filmat,
                    const QString& codmat, int codcor, int codtam);
    // Opens qr_Grade on a reference; false when there is no such grade item.
    bool AbreGrade(const QString& refpro);
    // True when qr_Grade's item is a package item of another reference: CODSAL not empty, REFSAL
    // found (a balance size without a grade item of its own leaves the lot on the item itself)
    // and different from REFPRO.
    bool GradeEmbalagem() const;
    // Opens qr_Fornecedor on a supplier key; false when not found.
    bool AbreFornecedor(const QString& filcli, const QString& codcli);
    // Opens qr_SaldoLote (with its display formats) and qr_Log for the lot's key (empty for a
    // new lot: no rows).
    void AbreSaldoLote(const QString& codfil, const QString& sequen);
    void AbreLog(const QString& codfil, const QString& sequen);
    // The reference of a grade item in its stock-controlling size: when the subdivision of
    // `codtam` names a balance size (TD_SUB.CODSAL) that exists as a subdivision item, the
    // reference of that size, else of `codtam` itself; empty when nothing matches.
    QString ReferenciaSaldo(const QString& filmat, const QString& codmat, int codcor, int codtam);
    // Closes Lote, qr_Log, qr_SaldoLote and qr_Fornecedor (cached changes are dropped).
    void FechaTudo();

    // ---- a new lot (ZVDCDLOT.cpp)
    // Appends to Lote the new lot of qr_Grade's item: CODFIL, FILFOR, CODFOR as given, NUMLOT
    // and OLD_NUMLOT = the trimmed number, FLGPON 'F', the item's names, ATU_EM and DATINC =
    // server time, QTDINI 0, QTDEST 0, LOTATI 'T'; SEQUEN stays empty until the save. Posted.
    void InsereNovoLote(const QString& codfil, const QString& filfor, const QString& codfor, const QString& numlot);
    // Fills qr_SaldoLote of a new lot with one zero row per row of qr_MatrizInc (opened for
    // the lot's item); QTDEST read-only when the lot is inactive; back on the first row.
    void MontaSaldosNovoLote();
    // True when Lote's LOTATI is not 'T'.
    bool LoteInativo() const;
    // The current balance row's DIF_QTDEST recomputed: SAL_QTDEST - SLT2_QTDEST - QTDEST (after
    // the user changed QTDEST).
    void AtualizaSemLote();
    // Deactivates an active lot or activates an inactive one (Lote in edit); returns the new
    // LOTATI ('T' or 'F').
    QString AlternaAtivo();
    // True when Lote or qr_SaldoLote holds changes not yet saved (also a row in edit or insert).
    bool AlteracoesPendentes() const;

    // ---- the save (ZVDCDLOTGrava.cpp)
    // Appends the balance checks to the lists, only when `erros` is empty on entry: for each
    // balance row whose QTDEST differs from QTDEST_OLD at 4 decimals, a negative QTDEST goes to
    // `erros` ("\r\nSaldo do lote (%n) no subestoque "%s" da filial "%s" não pode ser
    // negativo."), a negative DIF_QTDEST to `avisos` ("... ultrapassou a quantidade sem lote
    // definido."). Rows that did not change are not tested.
    void VerificaSaldosLote(QString& erros, QString& avisos);
    // Writes the lot in one transaction on the central connection: the lot's SEQUEN from
    // PROXIMOCODIGO when empty, the lot's key into new balance rows, ZV_LOT inserted or
    // updated, new ZV_SLT rows inserted, and the adjustment entries of every inserted or
    // changed balance row; then commit and the caches marked applied. Returns "" when saved;
    // on failure the transaction is rolled back, a SEQUEN this call took is cleared again (so
    // a retry takes a fresh one), the caches keep the user's changes, and "Erro ao gravar
    // lote:\r\n" followed by the error's text is returned for the window to show (title "Erro",
    // error kind, which also logs it). Inside a transaction the caller opened, the error is
    // raised instead (after the caches are put back), for the caller to roll back.
    QString GravaLoteBanco();
    // The adjustment of the current balance row of qr_SaldoLote (inside the caller's
    // transaction): nothing when QTDEST equals QTDEST_OLD at 4 decimals; otherwise the unit
    // values of launch types 1 and 4 (TD_LAN, ValoresProduto) and the two stock entries of
    // CalculaAjusteSaldoLote. Raises TZelvarException with the launch-type messages, or
    // "Erro ao gravar lançamentos avulsos." with the insert's error.
    void GeraAjusteSaldoLote();
    // Inserts one stock entry (ZV_LAN) with the 21 columns in this order; the key is given by
    // the database.
    void InsereLancamentoAjuste(const QString& codfil, const QString& sitmov, const QString& tipmov,
                                const QString& codusu, const QString& filmat, const QString& filusu,
                                const QString& codmat, const QString& docume, const QDateTime& atuEm,
                                const QString& observ, const QDateTime& datmov, Currency qtdmov, int codcor,
                                int codtam, int tiplan, Currency vlrmov, int codmul, const QDateTime& datinc,
                                const QString& exportado, const QString& fillot, const QString& seqlot);

private:
    void CriaLote();
    void CriaSaldos();
    void CriaConsultas();
    void FormataLote();
    void FormataSaldos();
    void AplicaGravacao();
    void DesfazChaveNova(const QString& seqNova);
    TZConnection* m_conexao;
    QString m_filialFiltro;
    // The number a save in progress took for a new lot (given back when the save fails).
    QString m_sequenciaTomada;
};

extern TdmLote* dmLote;
TdmLote* CriaDmLote();
