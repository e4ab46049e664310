/*
 * Asks for the status of a branch's pending notes through exchange files and stores the answers in
 * the sales. CriaArquivos leaves its query open, and the timer rounds walk those same rows, using
 * RETORNOU to skip the ones already answered. Tentativa, Total and Processados link the steps: a
 * run counts as finished once Tentativa reaches the maximum, whether the rounds were used up or
 * EncerraTentativas put it there. Inicializa has to come first, since the counters only grow
 * during a run, and Finaliza last, to stop the timer.
 */
#include "ZVDFacadeNFE.h"

#include "ZVUDataSet.h"
#include "ZVURetornoNFE.h"
#include "ZVURetornoStatusNFE.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

TdmFacadeNFE* dmFacadeNFE = nullptr;
int TdmFacadeNFE::IntervaloRetorno = 5000;
std::function<void(const QString&, const QString&)> TdmFacadeNFE::AoMostrarProgresso;

namespace {
const QString CRLF = QStringLiteral("\r\n");
// Keeps the digits alone, so "12.345.678/0001-90" becomes "12345678000190".
QString Digitos(const QString& texto) { return QString(texto).remove(QRegularExpression(QStringLiteral("[^0-9]"))); }
} // namespace

TdmFacadeNFE::TdmFacadeNFE(TZConnection* conexao, QObject* owner)
    : QObject(owner)
    , Conexao(conexao)
{
    setObjectName(QStringLiteral("dmFacadeNFE"));
    qr_NFes = new TZQuery(conexao, this);
    qr_NFes->setObjectName(QStringLiteral("qr_NFes"));
    // RETORNOU is changed in memory only ('T' once the note's answer was read).
    qr_NFes->CachedUpdates = true;
    // Both halves of the union share this column list, which keeps their columns aligned. The
    // constant 'F' makes every row start as unanswered.
    const QString colunas = QStringLiteral(
        "SELECT FIL.CGCFIL, SER.SEREXT, VEN.DATHOR, CAST('F' AS VARCHAR(1)) AS RETORNOU, FIL.PATNFE, VEN.CODFIL, "
        "VEN.CODSER, VEN.NUMECF, VEN.NUMNOT, VEN.CNT_RO");
    const QString origem = QStringLiteral(
        "  FROM ZV_VEN VEN INNER JOIN TD_FIL FIL ON FIL.CODFIL = VEN.CODFIL INNER JOIN TD_SER SER ON SER.CODSER = VEN.CODSER");
    const QString filtro = QStringLiteral(" WHERE VEN.CODFIL = :CODFIL AND VEN.DATHOR BETWEEN :DATINI AND :DATFIM");
    TZStrings& sql = qr_NFes->SQL();
    sql.Add(QStringLiteral("SELECT TAB.* FROM ("));
    // Cancelled here while the NF-e state is not a cancelled one yet (a denied note too).
    sql.Add(colunas);
    sql.Add(origem);
    sql.Add(filtro);
    sql.Add(QStringLiteral("   AND VEN.FLGNFE IN ('0','1','2','8') AND VEN.FLGEST = 'C'"));
    // The halves cannot overlap, one wanting FLGEST = 'C' and the other <> 'C', so UNION ALL
    // repeats no note. A null FLGEST matches neither half.
    sql.Add(QStringLiteral("UNION ALL"));
    // Not cancelled and without access key yet; numbers typed by hand ("#") are left out.
    sql.Add(colunas);
    sql.Add(origem);
    sql.Add(filtro);
    sql.Add(QStringLiteral("   AND VEN.FLGNFE IN ('0','2','8') AND VEN.FLGEST <> 'C' AND VEN.CHAVEA IS NULL"));
    sql.Add(QStringLiteral("   AND VEN.NUMNOT NOT LIKE '%#%'"));
    sql.Add(QStringLiteral(") TAB"));
    sql.Add(QStringLiteral("ORDER BY TAB.CGCFIL, TAB.SEREXT, TAB.NUMNOT"));

    TimerRetorno = new QTimer(this);
    TimerRetorno->setObjectName(QStringLiteral("TimerRetorno"));
    TimerRetorno->setInterval(IntervaloRetorno);
    connect(TimerRetorno, &QTimer::timeout, this, [this] { TimerRetornoTimer(); });
}

TdmFacadeNFE::~TdmFacadeNFE()
{
    // The constructor does not set the pointer, so it may name another instance, which must keep
    // it.
    if (dmFacadeNFE == this)
        dmFacadeNFE = nullptr;
}

void TdmFacadeNFE::Inicializa()
{
    // Without this reset a second run on the same object would start with its attempts already
    // spent and with old totals.
    Tentativa = 0;
    Total = 0;
    Processados = 0;
    ErroRodada.clear();
    if (!Leitor)
        Leitor = std::make_unique<TRetornoNFE>();
}

void TdmFacadeNFE::Finaliza()
{
    // Once the attempts are spent the timer goes on firing rounds that return at once. It is
    // stopped here, before the query those rounds read is closed.
    TimerRetorno->stop();
    if (qr_NFes->Active())
        qr_NFes->Close();
    Leitor.reset();
}

void TdmFacadeNFE::MostraProgresso(const QString& etapa, const QString& mensagem)
{
    // The callback comes before the memo test, so it also hears progress when there is no memo or
    // the memo was destroyed, which turns the QPointer null.
    if (AoMostrarProgresso)
        AoMostrarProgresso(etapa, mensagem);
    if (!Memo)
        return;
    QStringList linhas{QStringLiteral("Processando consultas de NF-e")};
    if (!etapa.isEmpty())
        linhas << QStringLiteral("Etapa: ") + etapa;
    linhas << QString(mensagem).replace(CRLF, QStringLiteral("\n"));
    Memo->setPlainText(linhas.join(QLatin1Char('\n')));
    // Draws at once. An ordinary update would wait for the event loop, which the loops calling
    // this may not reach between two messages.
    Memo->repaint();
}

bool TdmFacadeNFE::CriaArquivos(const QString& filial, const QDate& inicio, const QDate& fim)
{
    if (!Conexao || !Conexao->Connected())
        throw Exception(QStringLiteral("Não foi possível estabelecer comunicação com o banco de dados!"));
    qr_NFes->Close();
    qr_NFes->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    qr_NFes->ParamByName(QStringLiteral("DATINI")).SetAsDateTime(QDateTime(inicio, QTime(0, 0, 0)));
    // The last second of the day keeps the whole final date in range: with an end date of 10
    // March, a note from 18:30 that day is found, while midnight would leave it out.
    qr_NFes->ParamByName(QStringLiteral("DATFIM")).SetAsDateTime(QDateTime(fim, QTime(23, 59, 59)));
    qr_NFes->Open();
    if (qr_NFes->IsEmpty()) {
        MostraProgresso(QString(), QStringLiteral("Nenhuma NF sem chave de acesso encontrada!"));
        // No timer was started, so the caller must not wait for rounds after a false.
        return false;
    }
    for (qr_NFes->First(); !qr_NFes->Eof(); qr_NFes->Next()) {
        TRetornoNFE::EscreveConsultaStatus(qr_NFes->FieldByName(QStringLiteral("PATNFE")).AsString().trimmed(),
                                           Digitos(qr_NFes->FieldByName(QStringLiteral("CGCFIL")).AsString()),
                                           qr_NFes->FieldByName(QStringLiteral("SEREXT")).AsString(),
                                           qr_NFes->FieldByName(QStringLiteral("NUMNOT")).AsString(), 0);
        // Counted after the write. An exception from the write leaves the method before the timer
        // starts, so no round runs on a partial set of queries.
        ++Total;
        MostraProgresso(QStringLiteral("Criação de arquivos de consulta"), QStringLiteral("Criados: %1").arg(Total));
    }
    // Read again here because the static interval may have changed since the constructor set it.
    TimerRetorno->setInterval(IntervaloRetorno);
    TimerRetorno->start();
    return true;
}

QString TdmFacadeNFE::MensagemRodada() const
{
    // Tentativa counts the rounds already completed, hence the + 1: the first round shows
    // "Tentativa:1 de 15".
    return QStringLiteral("Processados: %1").arg(Processados) + CRLF + QStringLiteral("Total: %1").arg(Total) + CRLF
        + QStringLiteral("Tentativa:%1 de %2").arg(Tentativa + 1).arg(MaximoTentativas);
}

void TdmFacadeNFE::TimerRetornoTimer()
{
    // The folder's waits run the event loop: a round that comes due meanwhile is skipped.
    if (m_emRodada || Finalizado() || !qr_NFes->Active())
        return;
    m_emRodada = true;
    try {
        const QString etapa = QStringLiteral("Monitorando arquivos de resposta");
        MostraProgresso(etapa, MensagemRodada());
        // Finalizado is tested again for each row, so an EncerraTentativas call that arrives
        // during a wait stops the pass before the next note.
        for (qr_NFes->First(); !qr_NFes->Eof() && !Finalizado(); qr_NFes->Next()) {
            if (qr_NFes->FieldByName(QStringLiteral("RETORNOU")).AsString() != QLatin1String("F"))
                continue;
            const std::unique_ptr<TRetornoStatusNFE> retorno = TRetornoNFE::LeRetornoStatus(
                qr_NFes->FieldByName(QStringLiteral("PATNFE")).AsString().trimmed(),
                Digitos(qr_NFes->FieldByName(QStringLiteral("CGCFIL")).AsString()),
                qr_NFes->FieldByName(QStringLiteral("SEREXT")).AsString(),
                qr_NFes->FieldByName(QStringLiteral("NUMNOT")).AsString());
            // A null result leaves the row at 'F', so the next round tries the same note again.
            if (!retorno)
                continue;
            // Marked before the answer is stored. A note whose update fails is therefore shown as
            // an error, still counted as processed, and not read again in this run.
            qr_NFes->Edit();
            qr_NFes->FieldByName(QStringLiteral("RETORNOU")).SetAsString(QStringLiteral("T"));
            qr_NFes->Post();
            // GravaRetorno reports its failures as TZelvarException, and these cost only the one
            // note. Other standard exceptions go to the outer catch and end the run.
            try {
                GravaRetorno(*retorno, qr_NFes->FieldByName(QStringLiteral("CODFIL")).AsString(),
                             qr_NFes->FieldByName(QStringLiteral("NUMECF")).AsString(),
                             qr_NFes->FieldByName(QStringLiteral("CODSER")).AsString(),
                             qr_NFes->FieldByName(QStringLiteral("NUMNOT")).AsString(),
                             int(qr_NFes->FieldByName(QStringLiteral("CNT_RO")).AsInteger()));
            } catch (const TZelvarException& e) {
                MostraProgresso(QStringLiteral("Erro"), e.Message());
            }
            ++Processados;
            MostraProgresso(etapa, MensagemRodada());
        }
        // With Total 3 and Processados 2 the round uses up one attempt; when the third answer
        // arrives the run ends without waiting for the remaining rounds.
        if (Processados < Total)
            ++Tentativa;
        else
            EncerraTentativas();
    } catch (const std::exception& e) {
        // Nothing may escape a timer event: the run ends and the caller reports the error.
        ErroRodada = MensagemExcecao(e);
        EncerraTentativas();
    }
    // The catch above does not rethrow, so this line is reached after a failed round too. If the
    // flag stayed set, every later round would be skipped.
    m_emRodada = false;
}

void TdmFacadeNFE::GravaRetorno(const TRetornoStatusNFE& r, const QString& filial, const QString& ecf,
                                const QString& serie, const QString& numero, int cro)
{
    try {
        TTransacaoEscopo transacao(Conexao);
        static const QStringList estados{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                         QStringLiteral("6"), QStringLiteral("8")};
        // An answer with an empty field or a status outside the list runs no UPDATE, yet the
        // method commits and returns normally, so the round counts that note as processed.
        if (!r.Chave.isEmpty() && !r.Protocolo.isEmpty() && !r.Status.isEmpty() && !r.Motivo.isEmpty()
            && estados.contains(r.Status)) {
            TZQuery q(Conexao);
            TZStrings& sql = q.SQL();
            sql.Add(QStringLiteral("UPDATE ZV_VEN VEN"));
            sql.Add(QStringLiteral("SET CHAVEA = :CHAVEA,"));
            sql.Add(QStringLiteral("FLGNFE = :FLGSTA"));
            // The key values come from the pending row and not from the answer. A sale with a null
            // FLGNFE is left untouched even when the key matches.
            sql.Add(QStringLiteral("WHERE VEN.CODFIL = :CODFIL"));
            sql.Add(QStringLiteral("AND VEN.NUMECF = :NUMECF"));
            sql.Add(QStringLiteral("AND VEN.CODSER = :CODSER"));
            sql.Add(QStringLiteral("AND VEN.NUMNOT = :NUMNOT"));
            sql.Add(QStringLiteral("AND VEN.CNT_RO = :CNT_RO"));
            sql.Add(QStringLiteral("AND VEN.FLGNFE IS NOT NULL"));
            q.ParamByName(QStringLiteral("CHAVEA")).SetAsString(r.Chave);
            q.ParamByName(QStringLiteral("FLGSTA")).SetAsString(r.Status);
            q.ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
            q.ParamByName(QStringLiteral("NUMECF")).SetAsString(ecf);
            q.ParamByName(QStringLiteral("CODSER")).SetAsString(serie);
            q.ParamByName(QStringLiteral("NUMNOT")).SetAsString(numero);
            q.ParamByName(QStringLiteral("CNT_RO")).SetAsInteger(cro);
            q.ExecSQL();
        }
        transacao.Commit();
    } catch (const std::exception& e) {
        // Wrapping every standard exception in this type is what lets the round's inner catch keep
        // the failure to one note.
        throw TZelvarException::CreateComOrigem(QStringLiteral("Erro ao gravar retorno."), e);
    }
}
