#pragma once
// TdmEstornaTitulosAReceber: the data of "Estorno de Títulos a Receber" (TfrmEstornaTitulos).
// Created once at start-up (global dmEstornaTitulosAReceber, reached through
// CriaDmEstornaTitulosAReceber()); a window given no module uses that one.
//
//   qrDin_Contas  the received title instalments found (MontaSqlEstornaTitulos), cached; the
//                 mark VIRTUAL ("Estornar") is an in-memory field. "O&K" writes each marked
//                 row through UpdateContas (FLGEST 'X', ATU_EM, SIGNAT), only while it is
//                 still received.
//   Parceiro      the partner's name by FILFOR and CODFOR.
//
// Every typed criterion reaches the search as a bound parameter.
#include "ZVUCurrency.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TZConnection;
class TZQuery;

struct TCriteriosEstornaTitulos {
    bool parceiro = false;
    QString filPar, codPar;          // code padded to 6
    QString codfil, codser, subser, numnot, numpar; // the boxes' texts as they are
    bool periodo = false;            // "Período de Pagamento" checked
    QDate inicial, final_;
    int ordenacao = 0;               // 0 Data x Documento, 1 Nome Fantasia x Documento, 2 Razão Social x Documento, 3 Documento
};

QStringList ItensOrdenacaoEstornaTitulos();
QStringList MontaSqlEstornaTitulos(const TCriteriosEstornaTitulos& c, QVariantMap& parametros);

class TdmEstornaTitulosAReceber : public QObject {
    Q_OBJECT
public:
    explicit TdmEstornaTitulosAReceber(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmEstornaTitulosAReceber() override;
    TZConnection* Conexao() const;

    TZQuery* qrDin_Contas;
    TZQuery* UpdateContas;
    TZQuery* Parceiro;

    bool AbreParceiro(const QString& filfor, const QString& codfor);
    int Pesquisa(const TCriteriosEstornaTitulos& c);
    void FechaPesquisa();
    bool LinhaMarcada(int linha) const;
    void DefineMarca(int linha, bool marcada);
    int QuantidadeMarcadas() const;
    Currency SomaMarcadas(const QString& campo) const;
    // Writes every marked row as reversed ('X') at the workstation time `agora`, in one
    // transaction; raises Exception when a row is no longer received.
    void GravaEstornos(const QDateTime& agora);

private:
    TZConnection* m_conexao;
};

extern TdmEstornaTitulosAReceber* dmEstornaTitulosAReceber;
TdmEstornaTitulosAReceber* CriaDmEstornaTitulosAReceber();
