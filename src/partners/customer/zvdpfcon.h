#pragma once
// TdmPreFaturaContrato: the data of the contract pre-billing.
//
//   qrContrato  the contracts due for billing (MontaSqlPreFaturamento), cached; a change
//               writes FLGEST of the contract by its key
//   qrCFG       ZV_CFG.CC_WORKFLOW, the current-account type of the billing
//   qrParceiro  name and surname of one partner
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
struct TFiltroPreFaturamento;

class TdmPreFaturaContrato : public QObject {
    Q_OBJECT
public:
    explicit TdmPreFaturaContrato(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmPreFaturaContrato() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrContrato, *qrCFG, *qrParceiro;
    TZELVARUpdateSQL* up_Contrato;

    // The search, opened; branch and customer go in as parameters.
    void Pesquisa(const TFiltroPreFaturamento& f, const QString& codfil, const QString& filcli, const QString& codcli);
    QString ContaWorkflow();
    bool LeParceiro(const QString& filcli, const QString& codcli, QString& nome, QString& sobrenome);
    // The marked rows get FLGEST = the months of anticipation; all written in one
    // transaction, committed, then marked applied. A failure rolls back and keeps every
    // mark and value pending.
    void Confirma(int antecipacao);

private:
    TZConnection* m_conexao;
};

extern TdmPreFaturaContrato* dmPreFaturaContrato;
TdmPreFaturaContrato* CriaDmPreFaturaContrato();
