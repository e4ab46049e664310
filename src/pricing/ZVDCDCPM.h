#pragma once
// TdmCadCpm: the lists of the promotion generation dialog (TfrmCadCpm). Created once at
// start-up (global dmCadCpm, reached through CriaDmCadCpm()); its queries take the session's
// connection when they open.
//   qrPro, qrPla, qrTpr, qrFil   products (with price, quantities and period), payment plans,
//                price tables and branches the user lists. Each selects nothing ("WHERE 0=1")
//                and is filled by hand; cached updates whose update object has no
//                statements: nothing is ever written from them.
//   qrComboPla   every payment plan (the plan editor's list), by nickname.
//   qrComboTpr   the active price tables (the table editor's list), by name.
// AbreListas opens the six (empty lists every time), FechaListas closes them.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// One grade item of the product view, as the dialog fills a product row with it.
struct TItemGradeCadCpm {
    QString refpro, refbas, nompro, filmat, codmat, desmat, espmat, itediv, itesub;
    QVariant codcor, codtam, precov;
};

class TdmCadCpm : public QObject {
    Q_OBJECT
public:
    explicit TdmCadCpm(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmCadCpm() override;

    TZQuery* qrPro;
    TZQuery* qrPla;
    TZQuery* qrTpr;
    TZQuery* qrFil;
    TZQuery* qrComboPla;
    TZQuery* qrComboTpr;
    TZELVARUpdateSQL* UpdatePro;
    TZELVARUpdateSQL* UpdatePla;
    TZELVARUpdateSQL* UpdateTpr;
    TZELVARUpdateSQL* UpdateFil;

    void AbreListas();
    void FechaListas();

    // The grade items of one grade reference (at most one) or of one base reference (in
    // grade order), read from TV_IPR.
    QVector<TItemGradeCadCpm> ItensReferencia(const QString& refpro);
    QVector<TItemGradeCadCpm> ItensReferenciaBase(const QString& refbas);

    // SEQUEN of the grade item's price row in the table FILPRE + CODPRE; empty when the item
    // has no price there. With `precov`, also the row's price (null without a row).
    QString ObtemSequenciaPreco(const QString& filmat, const QString& codmat, const QVariant& codcor,
                                const QVariant& codtam, const QString& filpre, const QVariant& codpre,
                                QVariant* precov = nullptr);

private:
    QVector<TItemGradeCadCpm> LeItens(const QString& condicao, const QString& valor);
    TZConnection* m_conexao;
};

extern TdmCadCpm* dmCadCpm;
TdmCadCpm* CriaDmCadCpm();
