#pragma once
// TdmAjuste: the data of "Ajuste de Contas a Pagar" (TfrmAjuste). Created once at start-up
// (global dmAjuste, CriaDmAjuste()); its datasets take the session's connection when they
// open.
//
//   qrDin_Contas        the open installments found (VIRTUAL: the "Ajustar" mark, every row
//                       marked when read), with the values as read (COPY*). Cached.
//   SubParcela          the insert of a new sub-installment.
//   qrParcelaOriginal   a cancelled installment's value and the sum of its replacements.
//   Parceiro            the supplier's name of the filter panel.
//
// An adjusted installment is never changed in place: OK cancels it ('C', its own date and
// value) and inserts the next sub-installment with the new due date, value and bank text;
// the cancelled row keeps in VLRDIF how far its replacements' value differs from its own.
// A row is cancelled only while it is still open as read: an installment another user paid
// or adjusted meanwhile makes the whole save fail and roll back.
#include "ZVUBasePagar.h"
#include "ZVUCurrency.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

struct TCriteriosAjuste : TCriteriosParcelas {
    bool periodo = false;   // "Período de Vencimento:" checked
    QDate inicial, final;   // "Inicial", "Final"
};

// The search's checks in order; the message (title "Erro"), empty when it may run.
QString ValidaPesquisaAjuste(const TCriteriosAjuste& c);
QStringList MontaSqlAjuste(const TCriteriosAjuste& c, QVariantMap& parametros);

class TdmAjuste : public QObject {
    Q_OBJECT
public:
    explicit TdmAjuste(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmAjuste() override;

    TZQuery* qrDin_Contas;
    TZQuery* SubParcela;
    TZQuery* qrParcelaOriginal;
    TZQuery* Parceiro;
    TZELVARUpdateSQL* UpdateContas;

    QString FilialUsuario, CodigoUsuario;
    // Footers: VLRPAR and VLRCOR of the marked rows.
    Currency TotalParcelas, TotalCorrigido;
    // The current row's values when its row or cell was entered.
    Currency VlrParEntrada, VlrCorEntrada;
    QDateTime DatVenEntrada;

    bool AbreParceiro(const QString& filcli, const QString& codcli);
    // The rows found; -1 when a check or the question stopped it; 0 after "Nenhuma conta
    // satisfaz a condição".
    // Like every payables search, "Pesquisa pedido" is asked whenever the supplier filter is off.
    int Pesquisa(const TCriteriosAjuste& c);
    // Builds and opens the list without checks or messages; the rows found (0: closed).
    int Abre(const TCriteriosAjuste& c);
    void FechaPesquisa();
    bool AlteracoesPendentes() const;

    void EntraCelula();
    bool Marcada() const;
    // The mark of the current row changed: totals follow, and the row's date and value go
    // back to the values as read (its bank text stays).
    void AlteraMarca(bool marcada);
    // False when refused (the message shown, the value at cell entry back).
    bool AlteraVencimento(const QDateTime& data);
    bool AlteraValor(Currency valor, bool vazio = false);
    void AlteraAutenticacao(const QString& texto);
    void Inverte();
    void MarcaTodos();
    void DesmarcaTodos();

    // OK. False when refused ("É preciso fazer uma pesquisa primeiro!", "Marque pelo menos
    // uma conta para iniciar o ajuste!"). A database failure rolls back, closes the list and
    // is raised again. True: written, the list closed. The rows adjusted in AjustadasUltima.
    bool Grava();
    int AjustadasUltima = 0;

private:
    void Cria();
    void RecalculaTotais();
    Currency ValorCorrigido(const QDateTime& vencimento, Currency valor);
    bool Alterada() const;
    void CancelaEInsere(const QDateTime& agora);
    void GravaCanceladas();
    TZConnection* m_conexao;
};

extern TdmAjuste* dmAjuste;
TdmAjuste* CriaDmAjuste();
