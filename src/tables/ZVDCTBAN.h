#pragma once
// TdmContasBancarias: the data of the bank-account register (TfrmContasBancarias).
//
//     qrContas        every ZV_CTB row with its ZV_CTA account (inner join) and whether an
//                     agreement of ZV_CTBXCCB has its bank, agency and account (outer join):
//                     TITCTA (COD_TITCTA, "code - title"), VALIDA_LANCAMENTO 'T'/'F' and the
//                     values as read OLD_CODBCO, OLD_NUMAGE, OLD_CTACRR; cached, updcontas keyed
//                     by the old FILCTA, SEQCTA, TIPCTA, CODBCO and CHETRO
//     QRbco           the banks (TD_BCO) by name
//     qrDin_Verifica  scratch query of the checks (the duplicate and agreement counts)
//
// A new row is written without SEQCTA: the database gives it its ZV_CTA account. Every value
// that comes from the window reaches the SQL as a parameter.
#include <QObject>
#include <QString>

class TZELVARUpdateSQL;
class TZQuery;

class TdmContasBancarias : public QObject {
    Q_OBJECT
public:
    explicit TdmContasBancarias(QObject* owner = nullptr);
    ~TdmContasBancarias() override;

    TZQuery *qrContas, *QRbco, *qrDin_Verifica;
    TZELVARUpdateSQL* updcontas;

    void AbreContas();
    void AbreBancos();
    // ZV_CTB rows with these values (a condition only for a value given), the current row as
    // read left out when it is stored (an existing account).
    int ContaDuplicadas(const QString& codbco, const QString& numage, const QString& ctacrr, const QString& nomage,
                        bool excluiAtual);
    // ZV_CTBXCCB rows of this bank, agency and account.
    int ContaConvenios(const QString& codbco, const QString& numage, const QString& ctacrr);
    // The title of the account after its agency and the cached row, in one transaction (one of
    // the caller's when open). On failure the transaction is rolled back and the error raised;
    // the cached change stays pending.
    void GravaConta();
    // The current row deleted and written in one transaction; the ZV_CTA account stays.
    void ExcluiConta();
    void FechaTabelas();
};

extern TdmContasBancarias* dmContasBancarias;
TdmContasBancarias* CriaDmContasBancarias();
