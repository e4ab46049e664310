#pragma once
// TdmManutTitulos: the data of the window "Ajuste de Contas a Receber" (TfrmManutTitulos).
// Created once at start-up (global dmManutTitulos, reached through CriaDmManutTitulos());
// every dataset runs on the session's central connection, taken when a query opens.
//
//   qrDimFaturas   the open instalments of issued sales found by the search
//                  (MontaSqlManutTitulos), cached; the mark VIRTUAL is an in-memory field,
//                  'T' at load. A subdivided instalment stays in it with FLGEST 'C' (the
//                  window filters it out); the new instalments are appended with FLGTMP 2.
//   qrUpdateContas the statement that writes a loaded instalment; it matches the key and the
//                  row as read (still open, the same SIGNAT and ATU_EM), so another user's
//                  change in between fails the save.
//   RecVendas      an empty view of ZV_REC through which the new instalments are inserted
//                  (UpdRecVendas).
//   Clientes       the customer's name; qrTipContas the accounts a loose title may go to.
//
// Every value typed by the user reaches the statements as a bound parameter.
#include "ZVUCurrency.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class QDateTime;
class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The criteria of one search, as the window's controls hold them.
struct TCriteriosManutTitulos {
    bool cliente = false;        // "Código" checked
    QString filcli, codcli;      // branch and code (code as typed)
    QString codfil;              // document branch ("" any)
    QString numecf;              // terminal
    QString codser;              // series code
    QString numnot;              // document number as typed
    int numpar = 0;              // instalment (0 any)
    bool periodo = false;        // "Período de Vencimento" checked
    QDate inicial, final;
    int ordem = 0;               // index of "Ordenação" (-1 none)
};

QStringList ItensOrdemManutTitulos();
// The first failure of the customer box ("" when none): texts titled "Aviso".
QString VerificaClienteManutTitulos(const TCriteriosManutTitulos& c);
// The first failure of dates and order ("" when none): texts titled "Erro".
QString VerificaPeriodoManutTitulos(const TCriteriosManutTitulos& c);
QStringList MontaSqlManutTitulos(const TCriteriosManutTitulos& c, QVariantMap& parametros);

// The values of a subdivision into `n` instalments (2 to 99) of an instalment now worth
// `atual` and loaded with `carregado`: the share P is atual / n with two decimals, a half
// rounded away from zero; the first instalment takes carregado - (n - 1) x P, so the n values
// add up to the loaded value exactly. When that would leave the first at zero or below (a
// value raised before the split), P comes from the loaded value instead.
QVector<Currency> ValoresSubdivisao(Currency atual, Currency carregado, int n);

class TdmManutTitulos : public QObject {
    Q_OBJECT
public:
    explicit TdmManutTitulos(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmManutTitulos() override;
    TZConnection* Conexao() const;

    TZQuery* qrDimFaturas;
    TZQuery* qrUpdateContas;
    TZQuery* RecVendas;
    TZELVARUpdateSQL* UpdRecVendas;
    TZQuery* Clientes;
    TZQuery* qrTipContas;

    // Opens the result (and the accounts); an empty result closes both. Returns the count.
    // The numbering of new instalments starts afresh.
    int Pesquisa(const TCriteriosManutTitulos& c);
    void Fecha();
    // The customer's name, empty when there is none.
    QString NomeCliente(const QString& filcli, const QString& codcli);

    bool LinhaMarcada() const;
    bool LinhaNova() const;     // created by a subdivision
    bool LinhaCheque() const;
    bool LinhaCartao() const;
    Currency SomaMarcadas() const;
    bool Alterado() const;

    // The bearer generates bank titles (TD_COB.GERTIT 'T').
    bool PortadorGeraTitulo(const QVariant& portador);
    // The number of the next new instalment of a sale: MAX(NUMPAR) + 1 at its first use
    // after a search, then one more each time.
    int ProximaParcela(const QString& codfil, const QString& sequen);
    // Splits the current row into `n` new instalments (the checks done by the caller).
    void Subdivide(int n, const QString& filusu, const QString& codusu);

    // A marked new instalment waits to be inserted.
    bool TemNovas() const;
    // The save: new instalments inserted, then the changed loaded rows updated, in one
    // transaction (the caller's when one is open). Raises on a database failure, nothing
    // written.
    void Grava(const QString& filusu, const QString& codusu);
    // Every field writable (the window closes them again row by row).
    void LiberaCampos();

private:
    TZConnection* m_conexao;
    QHash<QString, int> m_parcelas; // last number given per sale
    QHash<QString, int> m_renego;   // next renegotiation number per sale
    void CriaDatasets();
    int InsereNovas(const QDateTime& agora);
    void AtualizaAlteradas(const QDateTime& agora, const QString& filusu, const QString& codusu);
};

extern TdmManutTitulos* dmManutTitulos;
TdmManutTitulos* CriaDmManutTitulos();
