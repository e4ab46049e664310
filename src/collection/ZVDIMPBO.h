#pragma once
// TdmContasAReceberBoleto: the data of "Reimpressão de Boletos" (TfrmImprimeBoletos). A
// receivables data module (TdmContasAReceber) of its own, created at start-up (global
// dmContasAReceberBoleto): the window works on its own instance of the same datasets. The
// search differs from the receipt's by the current-account type's e-mail subject and text
// (ASSCCC, TXTCCC, DESCCC) and by the choice of partners with or without a slip e-mail address;
// the window never writes a receivable row.
//
// The slip data itself goes into dmImprimeFatura->qrConsulta (the invoice printing's query,
// whose report form prints the slips): SqlBoletos builds it for the selection filter of the
// marked rows, and the window closes the query and empties its text after every run (the
// invoice window writes its own text before each of its prints).
#include "ZVDBXCTR.h"

#include <QList>
#include <QString>
#include <QStringList>

// The search criteria with "Selecionar...": 0 only partners with a slip e-mail address, 1 only
// those without, 2 both.
struct TCriteriosBoleto : TCriteriosRecebimento {
    int email = 0;
};

// The search statement of the reprint; every typed value a bound parameter.
QStringList MontaSqlBoletos(const TCriteriosBoleto& c, QVariantMap& parametros);

// The key of one marked instalment.
struct TChaveBoleto {
    QString codfil, sequen, numpar, subpar;
};
// "AND (" group " OR " group ... " )": one group per marked instalment (its four key columns);
// empty without keys. Values go through the one quoting routine.
QString FiltroSelecaoBoletos(const QList<TChaveBoleto>& chaves);
// The slip query: one row per selected instalment and per current-account entry billed by its
// sale (one row with empty entry columns when there is none), with the filter after the two
// fixed conditions.
QStringList SqlBoletos(const QString& filtroSelecao);

// The warnings about the e-mail texts of the marked rows' current-account types: for the first
// marked row of each type description (rows without one skipped), each line ending in a break.
struct TTextoContaBoleto {
    QString desccc, assccc, txtccc;
};
QString AvisosTextosContas(const QList<TTextoContaBoleto>& linhasMarcadas);

// The page list when the report recorded none (a template without the customer's name field):
// one page per slip (instalment, CHAVEREC) in query order, each entry branch ":" code "-" page,
// pages numbered from 1. Rather than one entry per query row (a row per billed current-account
// entry, which would number pages past the slips and attach another customer's page), and the
// e-mail queue refuses it when the pages written are not one per slip.
struct TLinhaPaginaBoleto {
    QString chaverec, filcli, codcli;
};
QStringList PaginasPorBoleto(const QList<TLinhaPaginaBoleto>& linhas);

class TdmContasAReceberBoleto : public TdmContasAReceber {
    Q_OBJECT
public:
    explicit TdmContasAReceberBoleto(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmContasAReceberBoleto() override;

    TZQuery* qrPortad;

    // Closes the result, builds and opens the reprint's statement and qrTipContas; without rows
    // both are closed again. Returns the row count.
    int PesquisaBoletos(const TCriteriosBoleto& c);
    // The marked rows' keys and texts, in row order (the result ends on its last row).
    QList<TChaveBoleto> ChavesMarcadas();
    QList<TTextoContaBoleto> TextosMarcados();
};

extern TdmContasAReceberBoleto* dmContasAReceberBoleto;
TdmContasAReceberBoleto* CriaDmContasAReceberBoleto();
