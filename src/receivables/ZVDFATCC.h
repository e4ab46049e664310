#pragma once
// Tdmfatcc: the data of the window "Faturamento C/C" (Tfrmfatcc) and of its billing run.
// Created once at start-up (global dmfatcc, reached through CriaDmfatcc()); every dataset
// runs on the session's central connection, taken when a query opens.
//
//   qrDinPes           the accounts to bill (MontaSqlFatCC), cached and editable in memory
//                      (mark, bearer, discount); nothing of it is ever written back.
//   qrdccc             the account types (TD_CCC).
//   CFG                the configuration columns of the billing (ZV_CFG).
//   qrCOB              the bearers offered per row (TD_COB of TIPCOB 'P' or 'B').
//   qr_Desconto        the discount of a customer from the discount bands (ZV_FDF).
//   qrDinProcessa, qrDin_AgrupaItens, qrDinVerifica   the working queries of the run.
//
// Customer keys, branch and category codes reach the statements as bound parameters.
#include "ZVUCurrency.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TZConnection;
class TZQuery;
struct TCriteriosFatCC;

// The list statement of qrDinPes for the criteria (checked already) and the cut-off; the
// values by name in `parametros`.
QStringList MontaSqlFatCC(const TCriteriosFatCC& c, const QDate& corte, QVariantMap& parametros);

// One ticked row of the list, as the billing reads it.
struct TLinhaFatCC {
    QString filcli, codcli, nomcli, ultnom;
    QString filcob, endcob, filpgt, codpgt, codser, codnat, filfat, endfat;
    QString codcob, id, filpre, codpre;
    Currency vsaldo, de1ide, descon, vlrdes, priide;
    int praide = 0, praide2 = 0, aplica = 0, diafix = 0, paride = 0, period = 0;
};

// What the billing takes from the window, the same for every row.
struct TContextoFatCC {
    qint64 tipo = 0;        // the account type
    QString filial;         // the branch filter's branch (empty when off)
    int meses = 0;          // anticipation months
    QDate corte;            // the cut-off date
    bool marcados = false;  // "Faturar marcados para faturamento"
    bool modoFaixa = false; // discount-band mode
    QDate data;             // D: the server's date of the run, moved by the months
    QString filialAtual, filusu, codusu;
};

// What one billed customer got.
struct TFaturaCC {
    QString numnot, sequen;
    Currency percentual, liquido, cofins;
    int itens = 0, parcelas = 0;
};

class Tdmfatcc : public QObject {
    Q_OBJECT
public:
    explicit Tdmfatcc(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~Tdmfatcc() override;
    TZConnection* Conexao() const;

    TZQuery *qrDinPes, *qrdccc, *CFG, *qrCOB, *qr_Desconto;
    TZQuery *qrDinProcessa, *qrDin_AgrupaItens, *qrDinVerifica;

    // Opens the types and the configuration (again).
    void AbreTabelas();
    void FechaTabelas();
    // ZV_CFG.ABATER_DESCONTO_NF holds 'T' (read now).
    bool ModoFaixa();
    // ZV_CFG.fatura_cc_por_filial is true.
    bool FaturaPorFilial();
    // Today less the type's return days, moved by the anticipation months.
    QDate DataProcesso(const QString& tipo, int meses);
    // Closes the list and opens it for the criteria and cut-off; the limits without a
    // collection address get one (TGR_IncluiLimite, each in its own transaction) and the
    // list is opened again. Returns the rows; errors reach the caller.
    int Pesquisa(const TCriteriosFatCC& c, const QDate& corte);
    void FechaPesquisa();
    // The current row of the list.
    TLinhaFatCC LinhaAtual() const;
    // Bills one row in a transaction of its own; on failure it is rolled back and the error
    // reaches the caller.
    TFaturaCC FaturaCliente(const TLinhaFatCC& l, const TContextoFatCC& ctx);

private:
    void MontaConsultas();
    int IncluiLimites(const QString& tipo);
    void Desconto(const TLinhaFatCC& l, const TContextoFatCC& ctx, Currency& descon, Currency& desfat);
    QString ProximoValor(const QString& sequencia, int largura);
    Currency AgrupaItens(const TLinhaFatCC& l, const TContextoFatCC& ctx, const QString& seqven, int& itens);
    void InsereItens(const TContextoFatCC& ctx, const QString& seqven);
    void InsereVenda(const TLinhaFatCC& l, const TContextoFatCC& ctx, const TFaturaCC& f, const QDate& vencimento);
    int InsereParcelas(const TLinhaFatCC& l, const TContextoFatCC& ctx, const TFaturaCC& f, QDate vencimento);
    QString FechaVenda(const TContextoFatCC& ctx, const QString& sequen);
    void VinculaLancamentos(const TLinhaFatCC& l, const TContextoFatCC& ctx, const QString& seqven);
    void GravaUltimoFaturamento(const TLinhaFatCC& l, const TContextoFatCC& ctx);
    void VerificaSoma(const TLinhaFatCC& l, const TContextoFatCC& ctx, const QString& seqven);
    TZConnection* m_conexao;
    // The band percentage of each customer (branch|code) billed since the search.
    QHash<QString, Currency> m_faixas;
};

extern Tdmfatcc* dmfatcc;
Tdmfatcc* CriaDmfatcc();
