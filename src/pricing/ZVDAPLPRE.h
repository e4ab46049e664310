#pragma once
// TdmAplPre: the data of "Aplica Preços" (TfrmAplPre), where programmed prices (TW_PRE) are
// reviewed and applied. Created once at start-up ("dmAplPre"); its datasets have no
// connection of their own, so they run on the session's connection as it is when they run.
//
//   qrDin_Precos      the review: each programmed row beside the current price of its price
//                     row (ZV_PRE, inner join on the six columns, so a row whose price row is
//                     gone is never listed). Cached: marks (FLGAPL) and deletions stay here
//                     until AplicaMarcados and GravaExclusoes write them by the TW_PRE key.
//   UpdatePrecos      its update object: FLGAPL by CODFIL + SEQUEN, delete by the same key.
//   qrDin_LimpaTWPRE  "&Limpar": every row of TW_PRE, whatever its user or state.
//   qrDin_Update      "Apli&car": every pending row of every user becomes applied.
//   Marca             the producer's name (TV_MAR).
//   CFG               the class captions CLASS1..CLASS4 and their lengths TAMCL1..TAMCL4.
//
// Applying a row only sets FLGAPL to 'T'; the database makes it the current price.
// Every write runs in a transaction of its own through the scoped guard; errors reach the
// caller after the guard has rolled back what it opened.
#include <QObject>
#include <QString>
#include <array>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

// The review's filters as the window holds them (texts already in upper case, codes in their
// stored form: producer code right-aligned with blanks to 6).
struct TFiltroAplPre {
    bool porReferencia = false;
    QString referencia;
    QString nomeInicia, nomeContem;
    QString divisao, subdivisao;
    bool produtor = false;
    QString filialProdutor, codigoProdutor;
    bool departamento = false;
    int codigoDepartamento = -1;
    std::array<bool, 4> classe{};
    std::array<int, 4> codigoClasse{-1, -1, -1, -1};
    bool usuario = false;
    QString apelidoUsuario;
    // 0 "Código", 1 "Descrição", 2 "Referência".
    int ordem = 0;
    bool verTodos = false;
};

// What the search's checks answer, in the order they run.
enum class TVerificacaoAplPre {
    Pesquisa,      // go on
    SemReferencia, // "Código" ticked, no reference
    SemFiltro,     // nothing filled, "Ver todos" not ticked
    Demorada,      // must be confirmed: the "Inicia com" text is shorter than 3 characters
};
TVerificacaoAplPre VerificaFiltroAplPre(const TFiltroAplPre& f);
// True when at least one filter takes part (what "Ver todos" may do without).
bool FiltroAplPrePreenchido(const TFiltroAplPre& f);

class TdmAplPre : public QObject {
    Q_OBJECT
public:
    explicit TdmAplPre(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmAplPre() override;

    // The connection the module's statements run on (the session's when none was given).
    TZConnection* Conexao() const;

    TZQuery *qrDin_Precos, *qrDin_LimpaTWPRE, *qrDin_Update, *Marca, *CFG;
    TZELVARUpdateSQL* UpdatePrecos;

    // Opens CFG; database errors reach the caller.
    void AbreConfiguracao();
    bool ClasseConfigurada(int n) const;
    // The class caption, "nª Classe" when the configuration names none.
    QString Classe(int n) const;
    // The producer's name, empty when the key is not a producer.
    QString NomeProdutor(const QString& filial, const QString& codigo);

    // Builds the review's statement from the filters (values bound) and opens it.
    void Pesquisa(const TFiltroAplPre& f);
    // Rows marked in the review (FLGAPL 'T').
    int ContaMarcados() const;
    // The marked rows made applied, by key, in one transaction.
    void AplicaMarcados();
    // The rows deleted in the review removed from TW_PRE, by key, in one transaction.
    void GravaExclusoes();
    // Drops the review with its marks and deletions.
    void FechaRevisao();

    // Pending rows of every user.
    int ContaPendentes();
    void AplicaTodos();
    void LimpaTodos();

private:
    TZConnection* m_conexao;
};

extern TdmAplPre* dmAplPre;
TdmAplPre* CriaDmAplPre();
