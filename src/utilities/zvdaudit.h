#pragma once
// The data module of "Auditoria de base de dados" (TFrmAuditoriaBase): the fixed catalogue of
// 21 consistency checks (one SELECT each, column titles from their aliases), their hints, the
// marking of the point-of-sale transaction sequence that a full run does first, and the text of
// the audit's summary.
//
//     TdmAuditoriaBase dm;                        // owned by the window, one per opening
//     dm.Executa(1);                              // creates "Query1" and opens it, once
//     dm.Situacao(1) / dm.Consulta(1) / dm.TextoErro(1)
//
// A check runs at most once per data module: a second Executa only answers what it holds. A
// failing SELECT is not shown: its query stays closed and its error text (an empty line,
// "Falha na busca das informações:", the message, the SQL indented by five spaces) is kept.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TZQuery;

// One node of the audit tree, in the tree's order: a group (numero -1) or a check.
struct TNoAuditoria {
    int numero;
    QString titulo;
};
const QList<TNoAuditoria>& NosAuditoria();

// The check's fixed SELECT (empty for an unknown number).
QString SqlAuditoria(int numero);
// The check's hint ("" when it has none; lines separated by CR LF).
QString DicaAuditoria(int numero);
// The instructions shown on the window's first page.
QString InstrucoesAuditoria();
// The error text kept for a failed check.
QStringList TextoErroAuditoria(const QString& mensagem, const QString& sql);

enum class TSituacaoAuditoria { NaoAvaliado, SemOcorrencia, ComOcorrencias, Erro };
struct TEstadoAuditoria {
    TSituacaoAuditoria situacao = TSituacaoAuditoria::NaoAvaliado;
    int linhas = 0;
    QStringList erro;  // the kept error text (failed checks)
};
// The summary: its text and the lines the window shows on the error page.
struct TResumoAuditoria {
    QStringList texto;
    QStringList erros;
};
TResumoAuditoria MontaResumoAuditoria(const std::function<TEstadoAuditoria(int)>& estado, const QDateTime& quando);

class TdmAuditoriaBase : public QObject {
    Q_OBJECT
public:
    explicit TdmAuditoriaBase(QObject* dono = nullptr);
    ~TdmAuditoriaBase() override;

    enum class TExecucao { JaExecutado, Executado, Falhou, ProcessamentoFalhou };
    // Runs the check once. Check 6 runs the title processing first; when it fails (it shows
    // its own message) the check counts as failed and the answer is ProcessamentoFalhou.
    // milissegundos receives the time the SELECT took.
    TExecucao Executa(int numero, qint64* milissegundos = nullptr);
    // The check's query ("Query" + number), null while it has not run.
    TZQuery* Consulta(int numero) const { return m_consultas.value(numero, nullptr); }
    QStringList TextoErro(int numero) const { return m_erros.value(numero); }
    TEstadoAuditoria Estado(int numero) const;
    // The highest check number run so far (-1 when none).
    int MaiorExecutado() const { return m_maior; }

    // Marks LIDPOS 'T' on every ZV_LID row still 'F' whose next transaction (same branch and
    // fiscal printer, TRN_ID + 1) exists; one UPDATE, no transaction of its own.
    void AtualizaSequenciaTransacoes();

private:
    QMap<int, TZQuery*> m_consultas;
    QMap<int, QStringList> m_erros;
    int m_maior = -1;
};
