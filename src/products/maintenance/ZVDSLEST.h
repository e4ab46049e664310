#pragma once
// TdmSalEst: the data of the stock balance window "Saldo Estoque" (TfrmSalEst). Created once
// at start-up (global dmSalEst); its queries take the program's live connection when they
// open, so it may be built before the login.
//   qr_Estoques           the stock kinds of TD_MUL (CODTAB, DESMUL, MULATI); the window uses
//                         the active ones (MULATI 'T') in the query's order, numbered 1, 2, ...
//   Detalhe               the product's description, classes, division items and department
//                         for :REFPRO read as a grade reference, a base reference or a barcode.
//   qr_CFG                the captions of the four product classes (ZV_CFG.CLASS1 to CLASS4).
//   qrDin_Saldo           the balance per active branch, one row per branch and grade item;
//                         per active kind n: QTDn (balance), RESn (reserved), SLDn (real
//                         balance) and, today, LOCn (storage locations); QTDPED (pending
//                         purchase orders) and the item's key FILMAT, CODMAT, CODCOR, CODTAM.
//                         Written by MontaSaldo*; the reference and the dates are parameters.
//   qrDin_Promocoes       the promotions in force today for the item (TABELA, PLANO, PROMOCAO,
//                         DATINI, VALIDADE, FILPRO and the branch's name NOMFIL).
//   qr_Preco              the item's retail price (TV_VAR.PRECOV, 0 when it has none).
//   qr_EntregasPendentes  the open and authorised purchase-order items of the item.
// The item's key goes to the last three as FILMAT, CODMAT (texts) and CODCOR, CODTAM.
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

class TZConnection;
class TZQuery;

class TdmSalEst : public QObject {
    Q_OBJECT
public:
    explicit TdmSalEst(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmSalEst() override;

    // The connection given at construction, else the program's live one.
    TZConnection* Conexao() const;

    TZQuery* qr_Estoques;
    TZQuery* Detalhe;
    TZQuery* qr_CFG;
    TZQuery* qrDin_Saldo;
    TZQuery* qrDin_Promocoes;
    TZQuery* qr_Preco;
    TZQuery* qr_EntregasPendentes;

    // An active stock kind, in the order of qr_Estoques.
    struct TEstoque {
        QString codigo, descricao;
    };
    // Reopens qr_Estoques and answers its active kinds.
    QList<TEstoque> EstoquesAtivos();

    // The statements of qrDin_Saldo (closed first; opened by the caller).
    // No row, only the columns (the grid's columns before any search).
    void MontaSaldoVazio(const QList<TEstoque>& estoques);
    // Today's balance from ZV_SAL: the grade items whose reference, base reference or barcode
    // is the text, in every active branch; a size whose subdivision names the size that
    // carries the stock (TD_SUB.CODSAL) shows that size's stock divided by its own conversion
    // factor; a kit shows what its components make up at the date (SALDOKIT).
    void MontaSaldoAtual(const QList<TEstoque>& estoques, bool kit, const QString& referencia, const QDate& data);
    // The balance at the end of a past day from the daily movement summary TR_MOV (the last
    // summary of each branch and kind up to that day); no reservations, no locations.
    void MontaSaldoPassado(const QList<TEstoque>& estoques, const QString& referencia, const QDate& data);

    // True when the text is the base reference of a product that uses a grade (CODGRA 1 or more).
    bool ReferenciaBasicaComGrade(const QString& referencia);
    // Closes Detalhe and opens it on the text.
    void AbreDetalhe(const QString& referencia);

    struct TChave {
        QString filmat, codmat;
        int codcor = 0, codtam = 0;
    };
    // The key of qrDin_Saldo's first row.
    TChave ChaveSaldo() const;
    // Close the query, set the key, open it.
    void AbrePromocoes(const TChave& chave);
    double PrecoVarejo(const TChave& chave);
    void AbreEntregas(const TChave& chave);

    // ATUALIZAMOV of every row of qrDin_Saldo in every kind, in one transaction (rolled back
    // and rethrown on any failure).
    void RecalculaSaldos(const QList<TEstoque>& estoques);

private:
    TZConnection* m_conexao;
};

extern TdmSalEst* dmSalEst;
TdmSalEst* CriaDmSalEst();
