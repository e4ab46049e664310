#pragma once
// TdmSimulaRec: the data of "Simulação de Recebimento em Datas Futuras" (TFrmSimulaRec).
// Created once at start-up (global dmSimulaRec, reached through CriaDmSimulaRec()).
//
//   qr_Parcelas    the customer's open sales instalments (not paid by cheque or card) with
//                  their corrected value at the chosen date (CalcRecAtu); CONSIDERAR, the
//                  pick, comes 'T' for the overdue ones and is the only editable field.
//                  Cached and never written.
//   qr_ParcelaAux  the same rows again at the date currently chosen, walked in step with
//                  qr_Parcelas for the totals.
//   qr_Parceiro    the customer's name.
// The customer and the date reach the statements as bound parameters.
#include "ZVUCurrency.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZQuery;

QStringList MontaSqlSimulacao();

struct TTotaisSimulacao {
    Currency valor;     // "Para as parcelas selecionadas"
    Currency corrigido; // "Para a data informada"
};

class TdmSimulaRec : public QObject {
    Q_OBJECT
public:
    explicit TdmSimulaRec(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmSimulaRec() override;
    TZConnection* Conexao() const;

    TZQuery* qr_Parcelas;
    TZQuery* qr_ParcelaAux;
    TZQuery* qr_Parceiro;

    bool AbreParceiro(const QString& filcli, const QString& codcli);
    // Closes, builds and opens the list; an empty one is closed again. The row count.
    int Pesquisa(const QString& filcli, const QString& codcli, const QDate& data);
    void Fecha();
    bool Considerada(int linha) const;
    void DefineConsiderada(int linha, bool considerada);
    // The totals of the picked rows: VALOR from the list, the corrected value from the
    // second query opened at `data` and walked in step.
    TTotaisSimulacao TotalizaSelecionadas(const QDate& data);

private:
    void Parametros(TZQuery* q, const QDate& data);
    TZConnection* m_conexao;
    QString m_filcli, m_codcli;
};

extern TdmSimulaRec* dmSimulaRec;
TdmSimulaRec* CriaDmSimulaRec();
