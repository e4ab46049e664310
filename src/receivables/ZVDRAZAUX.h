#pragma once
// TdmRazaoAuxiliar: the data of the receivables auxiliary ledger ("Razão Auxiliar",
// TfrmRazaoAuxiliar) and of its report (TfrmRepRazAux). Created once at start-up (global
// dmRazaoAuxiliar, reached through CriaDmRazaoAuxiliar()).
//
// A print first fills the work table TW_RZR in one transaction: one row per customer with
// ledger entries (ZV_RZR, kept by the database) in the period, the entry that closes the
// period (SEQUEN) and the last one before it (SEQANT). On PostgreSQL the table is temporary,
// private to the connection (TW_RZR_SESSAO), so two users printing at once never meet.
// Then the three datasets of the report open:
//   qrDados   one row per customer: balances (SOMA, SALANT = SALDO), EXISTE, CLIENTE,
//             FATURA and FATURA_ANT (amount still to bill at the end of the period and the
//             day before it starts, FATURAMENTORETROATIVO over the customer's account types,
//             grouped customers counted for their linked one), TOTAL and DESTOT;
//   qrRazAux  the entries of the period of the listed customers with their debit, credit,
//             discount and status ("Cancelado", "Estornado");
//   qrCf      the current-account entries not yet billed at the end of the period, keyed
//             by the customer that is billed for them (FILCLI, CODCLI).
// The period and the customer reach every statement as bound parameters.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZQuery;

struct TFiltroRazao {
    QDate inicial, final_;
    bool cliente = false;     // "Código" checked
    QString filcli, codcli;   // codcli padded to 6
};

// The four checks before a print, in order; empty when the print may run. `hoje` is the
// computer's date.
QString VerificaRazao(const TFiltroRazao& f, const QDate& hoje);

QStringList SqlTabelaRazao(const TFiltroRazao& f);
QStringList SqlDadosRazao(const TFiltroRazao& f);
QStringList SqlLancamentosRazao(const TFiltroRazao& f);
QStringList SqlCuponsRazao(const TFiltroRazao& f);

class TdmRazaoAuxiliar : public QObject {
    Q_OBJECT
public:
    explicit TdmRazaoAuxiliar(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmRazaoAuxiliar() override;
    TZConnection* Conexao() const;

    TZQuery* qrDados;
    TZQuery* qrRazAux;
    TZQuery* qrCf;
    TZQuery* qrParceiro;

    bool AbreParceiro(const QString& filcli, const QString& codcli);
    // Empties and fills TW_RZR in one transaction (opened unless one is open).
    void PreparaTabela(const TFiltroRazao& f);
    // PreparaTabela and the three datasets; the number of customers of qrDados.
    int Abre(const TFiltroRazao& f);
    void Fecha();

private:
    void AbreConsulta(TZQuery* q, const QStringList& sql, const TFiltroRazao& f);
    TZConnection* m_conexao;
};

extern TdmRazaoAuxiliar* dmRazaoAuxiliar;
TdmRazaoAuxiliar* CriaDmRazaoAuxiliar();
