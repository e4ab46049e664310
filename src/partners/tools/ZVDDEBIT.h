#pragma once
// TdmDebitos: the data module of the debts summary ("Resumo de Débitos"). For one customer
// (qr_Cliente) it opens the current-account invoices open and paid with the debits each
// billed, the unbilled debits, the sales paid outside the account (open, settled,
// cancelled), the pending cheques and the limits per account type. It only reads.
//
// The customer condition of the invoice, unbilled-debit, cheque and limit lists
// (CondicaoClienteDebitos): a foreign customer (ESTRAN "T") by key (no cheques); otherwise a
// company's CNPJ (14 characters) takes every establishment with the same 8-character root
// unless "Ignorar débitos de outras filiais deste cliente" is ticked; any other document
// (a CPF) is compared whole; a customer without a document is matched by key.
#include "ZVUCurrency.h"
#include "ZVUHistParcRegras.h"

#include <QObject>
#include <QStringList>

class TZConnection;
class TZQuery;

struct TClienteDebitos {
    QString filcli, codcli, estran, numdoc;
    bool ignoraFiliais = false;
};
// The condition (a text for the WHERE clause, without AND) and its parameters.
TSqlHistorico CondicaoClienteDebitos(const TClienteDebitos& cliente, bool cheques);

struct TFiltroDebitos {
    TClienteDebitos cliente;
    int ordem = 0;                      // 0 "Data", 1 "Tipo"
    QStringList datasAVista;            // conditions of the group "A Vista" (row "Data")
    QStringList datasFaturadosPagos;    // conditions of the group "Faturados Pagos" (rows joined by OR)
};

// The figures of "Total da Dívida".
struct TTotalDivida {
    Currency faturadosAbertos, naoFaturados, chequesDevolvidos, chequesPendentes, vendasAbertas;
    Currency Total() const { return faturadosAbertos + naoFaturados + chequesDevolvidos + chequesPendentes + vendasAbertas; }
};

class TdmDebitos : public QObject {
    Q_OBJECT
public:
    explicit TdmDebitos(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmDebitos() override;
    TZQuery *qr_Cliente, *qr_FatAberto, *qr_DetFatAbertos, *qr_FatPago, *qr_DetFatPago, *qr_NaoFat, *qr_AVista_A, *qr_AVista_Q,
        *qr_AVista_C, *qr_cheques, *qr_Limite;

    bool AbreCliente(const QString& filcli, const QString& codcli);
    TClienteDebitos Cliente(bool ignoraFiliais) const;
    // Opens the eight lists (and the two debit lists follow their invoices).
    void Pesquisa(const TFiltroDebitos& filtro);
    void FechaConsultas();
    TTotalDivida Totais() const;
    // The exact sum of a column over the rows of a list.
    static Currency Soma(const TZQuery* q, const QString& campo);

private:
    TZQuery* Nova(const char* nome, const QStringList& sql = {});
    void Abre(TZQuery* q, const TSqlHistorico& sql, const QStringList& valores);
    TZConnection* m_conexao;
};

extern TdmDebitos* dmDebitos;
TdmDebitos* CriaDmDebitos();
