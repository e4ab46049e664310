#pragma once
// TdmAchaCupom: the data of the POS cash operations query (TfrmAchaCupom), made at start-up
// (dmAchaCupom). QryCupom holds the transactions of ZV_LID that match the filter, with
// OPERACAO, the name the dictionary gives their type (empty when none); QryLancamentos the
// lines (TV_OPE) of the current transaction with the operator's nickname. It only reads;
// every filter value reaches the server bound.
#include <QDate>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

class TZConnection;
class TZQuery;

// The filter groups as typed; a group counts only when ticked.
struct TFiltroCupom {
    bool porPeriodo = false;
    QDate de, ate; // ate invalid: today
    bool porCupom = false;
    QString filial, serie, numero, ecf;
    bool porOperacao = false;
    QString operacao; // the stored code
    bool porTransacao = false;
    QString transacao;
};
// The first refusal of the filter (empty when the search may run); fills an empty end date.
QString ConfereFiltroCupom(TFiltroCupom& f);

class TdmAchaCupom : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaCupom(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaCupom() override;

    TZQuery *QryCupom, *QryLancamentos;
    // The operation types of the dictionary (name; code), ordered by name.
    QVector<QPair<QString, QString>> Operacoes();
    // Rebuilds and opens QryCupom; false when nothing matches.
    bool Pesquisa(const TFiltroCupom& f);
    // The lines of QryCupom's current transaction.
    void AbreLancamentos();
    void Fecha();

private:
    TZConnection* m_conexao;
};

extern TdmAchaCupom* dmAchaCupom;
TdmAchaCupom* CriaDmAchaCupom();
