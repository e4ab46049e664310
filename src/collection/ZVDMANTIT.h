#pragma once
// TdmManTitulo: the data of "Manutenção de Cobrança Escritural" (TfrmManTitulo).
//
//   qrDin_Titulos  the title list of a search (cached; writes the editable ZV_TIT columns)
//   Instrucoes     the instructions of the listed titles (cached; writes only DATENV of a
//                  pending one), filtered to the current title
//   Retornos       the bank's return records of the current title
//   Clientes       the billing address of the current title's sale
//   qrRodape       the database sums of VLRORI and VLRIOF over the list
//
// The rules live here as plain functions: the consistency of a title row before it is
// posted, the redundant instructions of a title (ConsolidaInstrucoes), the validation and
// the save with its checks.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <functional>

class Currency;
class TZConnection;
class TZQuery;
class TZELVARUpdateSQL;
class TCobreBemFiltro;

// One instruction of a title as the database holds it, in the list's order.
struct TInstrucaoTitulo {
    QString sequen;
    int rembco = 0;
    bool pendente = true;
};

// The instructions of one title that the validation marks as sent (positions in `lista`):
//   1. more than one pending entry or write-off (1, 2): every pending one;
//   2. one pending entry and pending changes (6, 31): every pending one but the entry;
//   3. one pending write-off and pending changes: every pending one but the write-off;
//   4. one sent entry: with one pending write-off, every pending one but it; with no pending
//      write-off and more than one pending change, every pending due-date change (6) but the
//      last, and every pending other-data change (31) but the last.
QVector<int> InstrucoesRedundantes(const QVector<TInstrucaoTitulo>& lista);

// The consistency of a title row before it is posted: empty types become 0; terms and values
// cleared by their type (protest 0/3, write-off 0/2, discount 0/7, interest 0/3).
void AplicaConsistenciaTitulo(TZQuery& q);

// What the validation found (the three problems) and its message.
struct TValidacaoTitulos {
    bool semEndereco = false, semDocumento = false, vencido = false;
    QString Mensagem() const;
    bool Bloqueia() const { return semEndereco || semDocumento; }
};

class TdmManTitulo : public QObject {
    Q_OBJECT
public:
    explicit TdmManTitulo(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmManTitulo() override;
    TZConnection* Conexao() const;

    TZQuery *qrDin_Titulos, *Instrucoes, *Retornos, *Clientes, *qrRodape, *qrGeral;
    TZELVARUpdateSQL *UpdateTitulos, *UpdateInstrucoes;

    // Opens the list of the criteria (and its instructions and footers); the rows found.
    int Pesquisa(const TCobreBemFiltro& f);
    void Fecha();
    // The customer, the returns and the instruction filter of the current title.
    void AbreDetalhesTitulo();
    // Paid and cancelled titles are read-only.
    void BloqueiaEdicao(bool bloqueia);
    bool Bloqueado() const { return m_bloqueado; }
    // The footers: the database sums ("999999999990.00") and VLRTIT summed over the rows.
    QString RodapeOriginal() const;
    QString RodapeImposto() const;
    Currency SomaValorTitulos() const;

    // Redundant instructions of the current title marked sent in the cache (the server's time).
    void ConsolidaInstrucoes();
    // Walks every row: I becomes A, the three problems noted, the instructions consolidated.
    // `aoProblema` runs for a row with a problem (the window shows the customer page).
    TValidacaoTitulos Valida(const std::function<void()>& aoProblema = nullptr);
    // Marks of every listed row: 0 invert (A<->I), 1 send (I->A), 2 not send (A->I).
    void MarcaTodos(int modo);
    // The protest of the current row: on (A -> T) or off (T -> A); false when the title is
    // neither A nor T.
    bool Protesta(bool protestar);
    void DefineAceite(bool aceite);

    bool AlteracoesPendentes() const;
    // The checks of every changed row; the message of the first row that fails (empty: none).
    QString ConfereAlteracoes();
    // The save: checks (shown, title "Complemento"), ProcessaTitulos, titles then
    // instructions in one transaction. False on a check or an error (shown; the changes stay).
    bool GravaTitulos();
    void DesfazAlteracoes();

private:
    QString SqlInstrucoes(const QStringList& chaves) const;
    void AbreCliente(const QVariant& filcob, const QVariant& endcob, const QVariant& filcli, const QVariant& codcli);
    void AbreRetornos(const QVariant& codfil, const QVariant& sequen, const QVariant& nosnum, const QVariant& codbco,
                      const QVariant& numage, const QVariant& ctacrr);
    QVector<TInstrucaoTitulo> InstrucoesDoBanco(const QString& codfil, const QString& seqtit);
    bool m_bloqueado = false;
    TZConnection* m_conexao = nullptr;
};

extern TdmManTitulo* dmManTitulo;
TdmManTitulo* CriaDmManTitulo();
