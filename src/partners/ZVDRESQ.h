#pragma once
// TdmRespQuest: the data module of the customer questionnaire ("Questionário"). It reads
// the customer, the configuration's MAXPER, the questions due for an interview and the
// options of a question, and keeps the interview's answers cached in qrRespCli until they
// are written to ZV_RES in one transaction.
//
//   qrCliente   count of the customer's ZV_CLI rows
//   qrMaxPer    MAXPER of ZV_CFG (the most questions asked in one interview)
//   qrDin_Perg  the questions due (MontaConsultaPerguntas)
//   qrResp      the options of one question (CODOPC, NOMOPC, COMENT) with the question's
//               PRIPER and MULESC, by CODOPC
//   qrRespCli   the customer's ZV_RES rows of the interview (DATHOR); a new row takes the
//               working branch in CODFIL, the database numbers it
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class TZConnection;
class TZQuery;

// What one interview asks: the customer (branch zero-padded to 3, code blank-padded to 6),
// the seven points-of-contact flags in the order ResponderQuestionario takes them
// (marketing, a second that selects nothing, price, sale, customer register, customer
// service, workflow tasks) and the interview's date and time.
struct TEntrevistaQuestionario {
    QString filcli, codcli;
    QStringList flags;
    QDateTime dathor;
    bool Marcado(int indice) const { return flags.value(indice).trimmed() == QLatin1String("T"); }
};

// The question query of an interview: the active questions of the questionnaires valid
// today that apply to every point of contact flagged, and that the customer has to answer
// now (REPETE 1: never answered; REPETE 2: never, or longer ago than its PERIOD; any other
// REPETE: always), without the questionnaires closed to the generic consumer (AVISTA 'F')
// when the generic consumer has answered before; at most maxPer rows (SemLimitePerguntas: no
// limit; 0 asks nothing), by
// NUMIQV and then the questionnaire's priority, FORREP and the question's priority, these
// three descending. The customer's key is written into the text through the quoting
// routine.
void MontaConsultaPerguntas(TZQuery* query, const TEntrevistaQuestionario& entrevista, int maxPer);
// MAXPER never set: every question due is asked.
constexpr int SemLimitePerguntas = -1;

class TdmRespQuest : public QObject {
    Q_OBJECT
public:
    explicit TdmRespQuest(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmRespQuest() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrCliente, *qrMaxPer, *qrDin_Perg, *qrResp, *qrRespCli, *qrOpcao;

    bool ExisteCliente(const QString& filcli, const QString& codcli);
    // MAXPER of the configuration; SemLimitePerguntas when it is not set (0 is a limit: a
    // site switches the questionnaire off with it).
    int MaximoPerguntas();
    void AbrePerguntas(const TEntrevistaQuestionario& entrevista, int maxPer);
    void AbreOpcoes(const QString& filper, const QString& codper);
    void AbreRespostasCliente(const TEntrevistaQuestionario& entrevista);
    // The comment rule (COMENT of ZV_OPC) of an option; 1 (no comment) when not found.
    int RegraComentario(const QString& filper, const QString& codper, const QString& codopc);
    // The cached answers written to ZV_RES in one transaction (rolled back on failure, the
    // answers then stay cached).
    void GravaRespostas();
    void FechaTudo();

private:
    TZQuery* Nova(const char* nome, const QStringList& sql, bool cache = false);
    TZConnection* m_conexao;
};

extern TdmRespQuest* dmRespQuest;
TdmRespQuest* CriaDmRespQuest();
