#pragma once
// TdmVisualisaLctosFinanceiros: the entries of one document as the database's financial
// update reflects them (views TV_RFIN_<origin>), their balance per account, the document's
// note and whether its update left an inconsistency.
//
//     TdmVisualisaLctosFinanceiros dm;
//     dm.AbreLancamentos("COM", "001", "      7001");   // false: the document has no entry
//     dm.AbreResultados("COM", "001", "      7001");
//     dm.AbreObservacao("COM", "001", "      7001", "", "");
//     bool inconsistente = dm.Inconsistente("COM", "001", "      7001");
//
// A purchase (COM), a payable instalment (PAG) and a payment document (DOP) show what they
// are linked to as well: the purchases grouped under a purchase as its invoice, the
// instalments and the payment documents that paid them. The origin names the view read:
// only the nine origin codes are accepted (anything else throws). Every key is bound.
#include <QObject>
#include <QString>
#include <QStringList>

#include "ZVUCurrency.h"

class TZConnection;
class TZQuery;

bool OrigemFinanceiraValida(const QString& origem);

// The statement of each query for an origin; the key goes in :FIL<n> / :SEQ<n> parameters
// (ParametrosChave lists them with the value each takes: 'F' the branch, 'S' the sequence).
QString MontaSqlLancamentosDocumento(const QString& origem);
QString MontaSqlResultadosDocumento(const QString& origem);

class TdmVisualisaLctosFinanceiros : public QObject {
    Q_OBJECT
public:
    explicit TdmVisualisaLctosFinanceiros(TZConnection* conexao = nullptr, QObject* owner = nullptr);
    ~TdmVisualisaLctosFinanceiros() override;

    TZQuery* qrLancamentos;
    TZQuery* qrResultados;
    TZQuery* qrObservacao;
    TZQuery* qrInconsis;

    // True when the document has entries.
    bool AbreLancamentos(const QString& origem, const QString& filial, const QString& sequen);
    void AbreResultados(const QString& origem, const QString& filial, const QString& sequen);
    // The note of the document, or of its instalment when given.
    QString AbreObservacao(const QString& origem, const QString& filial, const QString& sequen, const QString& numpar,
                           const QString& subpar);
    bool Inconsistente(const QString& origem, const QString& filial, const QString& sequen);
    // Sums of LANCAMENTO and CONTRALANCAMENTO over qrResultados.
    void TotaisResultados(Currency& lancamento, Currency& contralancamento);
    void Fecha();

private:
    static void Prepara(TZQuery* q, const QString& sql, const QString& filial, const QString& sequen);
    TZConnection* m_conexao;
};
