#pragma once
// TdmEstorno: the data of "Estorno de Contas Pagas" (TfrmEstorno). Created once at start-up
// (global dmEstorno, CriaDmEstorno()); its datasets take the session's connection only when
// they open.
//
//   DinDocumentos  the payment documents that paid the instalments found, with their kind,
//                  current situation and account; VIRTUAL is the reversal choice (blank for a
//                  document already cancelled, "Não Estornar" otherwise). Cached; OK writes
//                  only the documents whose choice changed (FLGEST, STDDOP, DOMDOP; every
//                  other column as read). Nothing else is written: no instalment, no
//                  current-account movement, no financial entry.
//   DinContas      the paid instalments of the current document (read only).
//   situacao       the cancelling situations offered for the current document, or one row
//                  "Não Estornar" when its kind has none.
//   TipContas      the accounts, titled by COD_TITCTA.
//
// Every typed value reaches the statements as a bound parameter.
#include "ZVUCurrency.h"

#include <QDate>
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

struct TFiltroEstorno {
    bool periodo = false;
    QDate inicial, final;
    bool nota = false;
    QString codfil, codser, subser, numnot, numpar; // padded as the fields leave them
    bool pgto = false;
    QString parFil, tipo, numero; // "Documento de Pagamento": branch, kind code, number
    bool conta = false;
    QString filCta, seqCta;
    int ordenacao = 0; // 0 "Data x Documento", 1 "Documento"; -1 none
};

// The refusals of the search before any question, in order; empty when it may go on.
// `titulo` receives the message's title ("Erro" or "Aviso").
QString ValidaPesquisaEstorno(const TFiltroEstorno& f, QString& titulo);

class TdmEstorno : public QObject {
    Q_OBJECT
public:
    explicit TdmEstorno(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmEstorno() override;

    TZQuery* DinDocumentos;
    TZQuery* DinContas;
    TZQuery* situacao;
    TZQuery* TipContas;
    TZELVARUpdateSQL* UpdateDocumentos;

    // Total paid by the current document (footer of VLRPGT).
    Currency TotalPago;
    // False when the current document's kind offers no cancelling situation.
    bool Estornavel = false;

    // Builds and opens the documents; the rows found (0: both closed).
    int Pesquisa(const TFiltroEstorno& f);
    // The current document changed: its instalments, total and situations.
    void DocumentoMudou();
    // Copies the situation named `desstd` of `situacao` into the current document.
    bool EscolheSituacao(const QString& desstd);
    // Documents whose choice was changed and whose payment date lies outside the current
    // branch's financial window (their numbers).
    QStringList ForaDaJanelaFinanceira(const QString& filial);
    // Writes the chosen situations in one transaction and closes both lists. Raises the
    // database's error after rolling back (the lists are closed too).
    void Grava();
    void Fecha();
    bool Alterado() const;

private:
    TZConnection* m_conexao;
    void Cria();
    void AbreParcelas(const QString& fildop, const QString& seqdop);
    void AbreSituacoes();
};

extern TdmEstorno* dmEstorno;
TdmEstorno* CriaDmEstorno();
