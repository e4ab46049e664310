#pragma once
// TdmCartoes: the data of the window "Cartões" (TfrmCartoes). Created once at start-up
// (global dmCartoes, reached through CriaDmCartoes()); every dataset runs on the session's
// central connection, taken when a query opens.
//
//   qr_Itf     the card instalments found by the search (MontaSqlCartoes), cached; the mark
//              VIRTUAL ('T'/'F') is an in-memory field. FLGEST and DATPGT come from the
//              operation chosen (settle 'P' with the date, reverse 'A', cancel 'C', change as
//              stored); FLGORI is the status as stored. up_Itf writes a row by its key, only
//              while the stored row still has the status and values that were read.
//   qrTDCAR    the card administrators (code, description, fee).
//   qrLog      the change log of the operations listed (MontaSqlLogCartoes), filtered to the
//              current row's operation by the window.
//   qrOpe      the point-of-sale operations of the current row's transaction.
//
// Every value typed by the user reaches the statements as a bound parameter.
#include "ZVUCurrency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
struct TRegistro;

// The criteria of one search, as the window's controls hold them.
struct TCriteriosCartoes {
    QString cartao;          // TD_CAR code chosen ("" none)
    QString tipo;            // "" any, "C" credit, "D" debit
    QString operacao;        // "B" settle, "E" reverse, "A" change, "C" cancel ("" none)
    QString situacao = QStringLiteral("A"); // instalment status listed: "A" open, "P" paid
    QString numaut, nsutrn;  // as typed
    QString conciliacao;     // "C", "N", "T" ("" none)
    QString filial;          // branch ("" any)
    QString usuario;         // nickname typed ("" none)
    bool usuarioResolvido = false; // LocalizaUsuario found it
    QString filusu, codusu;  // the user's key when resolved
    bool faixaValor = false; // "Valor da parcela" checked
    QString valorInicial, valorFinal; // as typed ("10,00")
    QDate dataPagamento;     // "Baixar em" (null when empty)
    QStringList condicoesData; // TzvFiltroData::MontaCondicoes
    int ordem = 1;           // index of cbOrdem
};

// The items of cbOrdem, in order, and the ORDER BY of each.
QStringList ItensOrdemCartoes();
QString OrdemCartoes(int indice);

// Every criteria problem, one line each, in the order of the checks; empty when none.
QString VerificaCriteriosCartoes(const TCriteriosCartoes& c);
// A value-range bound as left: a non-empty bound written with two decimals after a comma.
QString CompletaValorParcela(const QString& texto);

// The statement of qr_Itf for the criteria; `parametros` receives the bound values.
QStringList MontaSqlCartoes(const TCriteriosCartoes& c, QVariantMap& parametros);
// The statement of the change log (the same branch, status, card, user, type, value and
// date conditions).
QStringList MontaSqlLogCartoes(const TCriteriosCartoes& c, QVariantMap& parametros);

// The values of one instalment and their rules after an edit: the fee, its percentage and
// the deposited value follow from each other, unrounded.
struct TValoresCartao {
    Currency VLRITE, VLRTAX, VLRPGT, TAXCAR;
};
enum class TCampoCartao { VLRITE, TAXCAR, VLRTAX, VLRPGT };
void RecalculaValoresCartao(TValoresCartao& v, TCampoCartao campo);

class TdmCartoes : public QObject {
    Q_OBJECT
public:
    explicit TdmCartoes(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmCartoes() override;
    TZConnection* Conexao() const;

    TZQuery* qr_Itf;
    TZELVARUpdateSQL* up_Itf;
    TZQuery* qrTDCAR;
    TZQuery* qrLog;
    TZQuery* qrOpe;

    // Runs CriaTEF in its own transaction; the error's text, empty on success.
    QString CriaTEF();
    // Opens qr_Itf for the criteria; with rows, opens the log as well. Returns the count.
    int Pesquisa(const TCriteriosCartoes& c);
    // Closes the result, the log and the operations (pending changes dropped).
    void Fecha();
    // Reopens the operations of the current row's transaction.
    void AbreOperacoes();

    bool LinhaMarcada() const;
    int QuantidadeMarcadas() const;
    Currency SomaMarcadas(const QString& campo) const;
    // True when the result holds a marked row or a pending change.
    bool Alterado() const;
    // The rules of an edit of `campo` on the current row (guarded against re-entry).
    void AplicaRegras(TCampoCartao campo);
    // The administrator of description `descricao` chosen on the current row: CARTAO and
    // TAXCAR follow (and the fee and deposited value by the TAXCAR rule).
    void EscolheCartao(const QString& descricao);

    // The checks of the save over every row, in grid order: the text of the first failure
    // (empty when none). `verificaData` answers whether a date lies in the current branch's
    // financial window.
    QString VerificaGravacao(const QString& operacao, const std::function<bool(const QDateTime&)>& verificaData) const;
    // The operations of the marked rows being cancelled, once per instalment, in grid order.
    QList<TRegistro> ListaCancelamento() const;
    // Writes every marked row not being cancelled (and the card of its operation) inside the
    // caller's transaction.
    void GravaLinhas();

private:
    TZConnection* m_conexao;
    bool m_aplicando = false;
    void MontaAtualizacao();
};

extern TdmCartoes* dmCartoes;
TdmCartoes* CriaDmCartoes();
