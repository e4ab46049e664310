#pragma once
// The data module of "Manutenção de Scripts" (instance dmManutencaoScripts, made at start-up):
// the list of point-of-sale transactions that the database failed to process (ZV_LCF), the
// log of their script changes (TL_LCF) and the steps of the window's search and apply.
//
// The window's flow, step by step:
//   DesfazCancelamentosAutomaticos();          // scripts cancelled without cause reopen
//   dm->Pesquisa(filtro);                      // the list, every row ticked
//   ... the user unticks rows, edits scripts (MSGERR of the list's rows)
//   dm->GravaDecisoes(acao, erro);             // flags and edited scripts, one transaction
//   dm->ExecutaProgramados();                  // every listed scheduled row run, one by one
// Rules that take values and give values (the state a row moves to, the summary text, the
// typed value) are the free functions below.
#include "ZVUCurrency.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>

class TZQuery;
class TZELVARUpdateSQL;

// The window's actions, in the order of its "Ação" list.
enum class TAcaoScript { Nenhuma = -1, Verificar = 0, Cancelar = 1, Programar = 2 };

// The search fields of the window.
struct TFiltroScripts {
    QString filial, serie, ecf, documento;
    // The typed value of the operation (read by LeValorOperacao), when one was typed.
    bool temValor = false;
    Currency valor;
    bool datas = false;
    QDate inicio, fim;
    bool tipo = false;
    QString tipoOperacao;
    // -1 none, 0 "Data", 1 "Filial", 2 "Série", 3 "Cupom Fiscal".
    int ordem = -1;
    TAcaoScript acao = TAcaoScript::Nenhuma;
};

// A typed operation value: blank is no value (true, temValor false); a number with a comma
// or a point as its decimal mark is the value; anything else answers false.
bool LeValorOperacao(const QString& texto, bool& temValor, Currency& valor);

// The flags a ticked row takes by its state when listed and the action: only the flags in
// `flags` are written (column name to 'T', or a null value to clear it); the others keep what
// the row holds. Empty: the row stays as it is.
struct TDecisaoScript {
    QVariantMap flags;
    bool Muda() const { return !flags.isEmpty(); }
};
TDecisaoScript DecisaoScript(const QString& estado, TAcaoScript acao);

// The closing box of an apply: "<n>- script(s) inválido(s).", line break, "<n>- script(s)
// válido(s)." and, with processing errors, a line break and "<n>- erro(s) no processamento.".
QString TextoResumoAplicacao(int invalidos, int validos, int erros);

// The permission of an action: "Verificar" 118, "Cancelar" 119, "Programar" 120; 0 for none.
int PermissaoAcaoScript(TAcaoScript acao);

// The UPDATE that reopens the scripts cancelled without cause, for a kind of database
// (tbOracle, tbPostgreSQL).
QString SqlDesfazCancelamentos(uint8_t tipoBanco);

// The outcome of running the scheduled scripts.
struct TResumoExecucao {
    int invalidos = 0;
    int validos = 0;
    int erros = 0;
};

class TdmManutencaoScripts : public QObject {
    Q_OBJECT
public:
    explicit TdmManutencaoScripts(QObject* owner = nullptr);
    ~TdmManutencaoScripts() override;

    // The list (cached updates; flags written through up_LCF) with the in-memory tick FLAG.
    TZQuery* qrDin_LCF;
    TZELVARUpdateSQL* up_LCF;
    // The script changes of the list's current row, with their session's machine and versions.
    TZQuery* qrDin_Log;
    TZELVARUpdateSQL* up_Log;
    // The operation types of ZV_LCF (the type filter's choices).
    TZQuery* qrTipOpe;
    // Scratch statements of the apply.
    TZQuery* qrDin_SalvaSQL;
    TZQuery* qrValidaDiafec;
    // Named for the runner's ZV_LID insertion and statement; the runner (ZVUMANUT) builds its
    // own pair for each run, so nothing of an earlier run (rows affected, parameters) is left.
    TZQuery* qrLid;
    TZQuery* Instrucao;

    // Builds and opens the list for the filter (see the window's search).
    void Pesquisa(const TFiltroScripts& filtro);
    // Opens the log of the list's current row (newest first when `recentes`).
    void AbreLog(bool recentes);
    void FechaLista();

    // Step 1 of the apply: the ticked rows' flags by the action, and for every edited script
    // (ticked or not) a TL_LCF row and the script written back to its own row, in one
    // transaction. False with the error text
    // when it failed (rolled back, logged).
    bool GravaDecisoes(TAcaoScript acao, QString& erro);
    // Step 2: every listed row whose FLGPRO is 'T' run by the script runner, each outcome in
    // its own transaction.
    TResumoExecucao ExecutaProgramados();

private:
    void RegistraResultado(const QString& script, const QString& resultado, TResumoExecucao& resumo);
};

extern TdmManutencaoScripts* dmManutencaoScripts;
TdmManutencaoScripts* CriaDmManutencaoScripts();

// Reopens the scripts cancelled without cause (see SqlDesfazCancelamentos) in a transaction of
// the list's connection; a failure shows "Erro ao desfazer cancelamentos automáticos
// [PK_LID]." with the database's message, and the caller goes on.
void DesfazCancelamentosAutomaticos();
