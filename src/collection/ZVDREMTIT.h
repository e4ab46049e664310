#pragma once
// TdmRemTitulo: the data of the remittance window "Remessa de Cobrança Bancária"
// (TfrmRemTitulo). Created once at start-up (global dmRemTitulo, CriaDmRemTitulo()); every
// dataset runs on the session's central connection, taken when a query opens.
//
//   quPortador        the collection agents that generate titles, with their bank account
//   qrDimPreDesconto  the portfolio row of the chosen agent (CARCCB, PREDES)
//   qrTitulos         one row per pending instruction of the agent's titles in a branch
//   qrDim_quRegistros the lines of the file: the union of the six TV_IXT_* views
//
// The two entries of a pre-discount transfer are appended by bound INSERTs on the scratch
// query (qrGeral): no dataset of ZV_FIN is kept open for them.
//
// The file is written by Exporta: the lines are numbered by TContadoresRemessa, written and
// logged in ZV_ENV / ZV_IEN in one transaction that also, once the user confirms the file,
// marks the instructions as sent and advances the bank's remittance counter.
#include "ZVUCurrency.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QFile;
class TZConnection;
class TZQuery;

// The running counters of a CNAB 240 file and the placeholders they fill in.
struct TContadoresRemessa {
    quint16 linhas = 0;   // |QT#D|
    quint16 lotes = 0;    // |L#| and |QL#T|
    quint16 detalhes = 0; // |*#*|
    quint16 registrosLote = 0; // |QR#G|

    // Counts the line of record type `tipreg` and returns it ready for the file:
    // apostrophes as blanks, at most 240 characters, the placeholders replaced.
    QString Preenche(const QVariant& tipreg, const QString& linha);
};

// The agent chosen for a file: its bank account, portfolio and chart account.
struct TPortadorRemessa {
    QString codbco, numage, ctacrr;
    QVariant codccb;
    QString filcta, tipcta;
    QVariant seqcta;
    // The agreement of the account and portfolio, and the BESC file's name.
    QString codcnv, nome;
    bool Completo() const;
};

class TdmRemTitulo : public QObject {
    Q_OBJECT
public:
    explicit TdmRemTitulo(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmRemTitulo() override;
    TZConnection* Conexao() const;

    TZQuery *quPortador, *qrDimPreDesconto, *qrTitulos, *qrDim_quRegistros, *qrGeral;

    // The progress of the file, 0 to 100.
    std::function<void(int)> AoProgredir;

    void AbrePortadores();
    // The agent of the current quPortador row.
    TPortadorRemessa PortadorAtual() const;
    // Opens the portfolio row and the title list of the agent in the branch; false when the
    // agent lacks its bank, agency, portfolio or account (nothing opened).
    bool AbreTitulos(const TPortadorRemessa& p, const QString& filial);
    void FechaTitulos();
    // The portfolio of the open list is pre-discounted (CARCCB 4 and PREDES 'T').
    bool PreDescontado() const;
    // Transfer posted for a pre-discounted portfolio: PREDES 'T'.
    bool PortfolioPreDesconto() const;
    // Sum of VLRTIT (rounded to cents) of the listed entries (CODREM 1) of open titles.
    Currency TotalPreDescontado() const;
    // What one listed row adds to that sum: its value rounded to cents (a half up) when it is
    // an entry (CODREM 1) of an open title (FLGEST 'A'), else 0.
    static Currency ValorPreDescontado(const QVariant& codrem, const QVariant& flgest, const QVariant& vlrtit);
    // Every listed row has VALIDA 'OK' (true for an empty or closed list).
    bool TitulosValidos() const;

    // Writes the remittance file of the agent and branch to `arquivo`: refusals, the
    // overwrite question, the file, its log and, on confirmation, the marks. True when the
    // transaction committed.
    bool Exporta(const TPortadorRemessa& p, const QString& filial, const QString& arquivo);

    // The SQL of the list and of the lines (bound parameters :CODBCO, :NUMAGE, :CTACRR,
    // :CODFIL).
    static QStringList SqlTitulos();
    static QStringList SqlRegistros();

private:
    void Progresso(int p) const;
    // The pre-discount transfer; true when the entries were appended. `seqfin` the first
    // entry's key.
    bool LancaPreDesconto(const TPortadorRemessa& p, Currency total, QString& seqfin);
    void MarcaEnviadas(const TPortadorRemessa& p, const QString& filial, const QString& seqfin);
    void Executa(const QStringList& sql, const QVariantMap& parametros);
    TZConnection* m_conexao = nullptr;
};

// ProcessaTitulos for the remittance writers: on a failure its box ("Erro ao processar
// títulos!") has been shown, so the export ends with EAbort and no second box.
void ProcessaTitulosSemSegundaMensagem();

// The steps the remittance writers (CNAB 240 and BESC) have in common.
// The filter and order that follow the views' union in SqlRegistros.
QStringList FiltroRegistrosRemessa();
// Runs `sql` on the scratch query with the bound `parametros`.
void ExecutaSqlRemessa(TZQuery* qrGeral, const QStringList& sql, const QVariantMap& parametros);
// The branch, file and bank refusals, each with its box; true when the export may go on.
bool RemessaInformada(const TPortadorRemessa& p, const QString& filial, const QString& arquivo);
// Asks before overwriting an existing file (false: the user declined) and opens `f` for
// writing; EInOutError when it cannot be created.
bool CriaArquivoRemessa(QFile& f, const QString& arquivo);
// Opens the file's lines of the agent in the branch; returns how many there are.
int AbreRegistrosRemessa(TZQuery* registros, const TPortadorRemessa& p, const QString& filial);
// Takes the next SQENV and logs the file in ZV_ENV; returns the log's key.
QString RegistraEnvioRemessa(TZQuery* qrGeral, const QString& filial, const QString& arquivo);
// Writes every line of `registros` (`linhas` of them), filled in by `preenche` from TIPREG and
// LINHA, to `f` and logs each in ZV_IEN under `seqenv`, reporting the progress.
void GravaRegistrosRemessa(QFile& f, TZQuery* registros, TZQuery* qrGeral, const QString& filial, const QString& seqenv,
                           int linhas, const std::function<QString(const QVariant&, const QString&)>& preenche,
                           const std::function<void(int)>& progresso);

extern TdmRemTitulo* dmRemTitulo;
TdmRemTitulo* CriaDmRemTitulo();
