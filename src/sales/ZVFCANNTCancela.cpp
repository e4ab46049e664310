// The cancellation proper, once the checks of "O&K" passed: the documents dialog reverses the
// received instalments and leaves its transaction open, the NF-e is cancelled at the tax
// authority through the branch's channel (or turned into a reversal note when the authority
// refuses it past the deadline in a state that allows it), and the note is written as
// cancelled, with the collected authorisations, in that same transaction.
#include "ZVFCANNT.h"

#include "ZVDCANNT.h"
#include "ZVUCancelaNFE.h"
#include "ZVUCancelaNota.h"
#include "ZVUDataSet.h"
#include "ZVUEnumeradores.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURastreio.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
const QString Aviso = QStringLiteral("Aviso");

// A stop that has already said why and reset the window: it ends the operation silently.
class EParadaCancelamento : public EAbort {
public:
    using EAbort::EAbort;
};

// The window takes no input while it waits for the authority's answer.
class TEsperaResposta {
public:
    explicit TEsperaResposta(QWidget* w) : m_w(w) { m_w->setEnabled(false); }
    ~TEsperaResposta() { m_w->setEnabled(true); }
    TEsperaResposta(const TEsperaResposta&) = delete;
    TEsperaResposta& operator=(const TEsperaResposta&) = delete;

private:
    QWidget* m_w;
};
} // namespace

void TFrmcannot::CancelaNota(const TNotaCancelada& n, TEnumModeloDocumento modelo, bool mensageria)
{
    TTransacaoEscopo transacao;
    try {
        // The documents involved; the sale as a whole, both flags off.
        if (!RastreiaDocumentos({TNota{n.codfil, n.sequen, QString(), QString()}}, false, false, transacao)) {
            transacao.Rollback();
            LimpaTela();
            return;
        }
        // The NF-e or NFC-e at the tax authority, through the branch's channel.
        const TCanalCancelamentoNFe canal = CanalCancelamentoNFe(modelo, mensageria);
        bool estorno = false;
        TEnumCodigoRetorno retorno = TEnumCodigoRetorno::crDesconhecido;
        QString protocolo;
        QDateTime evento;
        if (canal != TCanalCancelamentoNFe::Nenhum
            && !CancelaNFe(n, modelo, canal, transacao, estorno, retorno, protocolo, evento))
            return;
        // The writing, in the dialog's transaction when it left one open.
        GravaCancelamento(n, modelo, canal, estorno, retorno, protocolo, evento);
        {
            TTransacaoEscopo escrita(m_dm->Conexao());
            m_dm->AplicaCancelamento();
            escrita.Commit();
        }
        transacao.Commit();
        m_dm->ConfirmaGravacao();
        MostraMensagem(QStringLiteral("Operação realizada com sucesso!"), Aviso, 2);
    } catch (const EParadaCancelamento&) {
        transacao.Rollback();
    } catch (const Exception& e) {
        // A failure on the way: everything rolled back and reported.
        transacao.Rollback();
        MostraMensagem(QStringLiteral("Erro ao efetuar operação!\r\n") + e.Message(), QStringLiteral("Erro"), 0);
    }
    // Every ending resets the window.
    LimpaTela();
}

// The NF-e step: true when the writing may follow (cancelled, or turned into a reversal
// note); false when it ended here, after saying why, rolling back and resetting.
bool TFrmcannot::CancelaNFe(const TNotaCancelada& n, TEnumModeloDocumento modelo, TCanalCancelamentoNFe canal,
                            TTransacaoEscopo& transacao, bool& estorno, TEnumCodigoRetorno& retorno,
                            QString& protocolo, QDateTime& evento)
{
    const QString justificativa = DBMOTCAN->toPlainText();
    QString falha;
    bool falhou = false;
    try {
        TEsperaResposta espera(this);
        if (canal == TCanalCancelamentoNFe::Arquivo) {
            // A connection of its own with the session's credentials; the password stays in
            // memory, handed over and never written anywhere.
            TCancelaNFE servico(ServidorConexao, BaseConexao, ApelidoUsuario,
                                TipoBancoSessao == 1 ? QStringLiteral("PG") : QStringLiteral("ORA"), SenhaBanco);
            servico.CancelaViaArquivo(n.filialJanela, m_dm->ObtemSerieExterna(n.serieJanela.trimmed()),
                                      PreencheEsquerda(n.numeroJanela.trimmed(), QLatin1Char(' '), 6), n.dataMostrada,
                                      justificativa);
        } else {
            TCancelaNFE servico;
            servico.CancelaViaMiddleware(n.codfil, n.cgcfil, n.codser, n.numecf, n.numnot.trimmed().toInt(),
                                         justificativa.trimmed(), QDateTime::currentDateTime(), n.ipFilial,
                                         n.portaFilial, n.hostMatriz, n.portaMatriz, SessaoMiddleware,
                                         SessaoMiddlewareMatriz, retorno, protocolo, evento);
        }
    } catch (const Exception& e) {
        falhou = true;
        falha = e.Message();
    }
    if (!falhou)
        return true;
    // A refusal: past the deadline, a model 55 note may become a reversal note.
    if (modelo == TEnumModeloDocumento::md55 && ConfirmaEstornoForaPrazo(n, falha, modelo, transacao)) {
        estorno = true;
        return true;
    }
    transacao.Rollback();
    MostraMensagem(QStringLiteral("Não foi possível cancelar a NF-e no SEFAZ.\r\nMotivo: ") + falha, Aviso, 1);
    LimpaTela();
    return false;
}

bool TFrmcannot::ConfirmaEstornoForaPrazo(const TNotaCancelada& n, const QString& mensagem,
                                          TEnumModeloDocumento modelo, TTransacaoEscopo& transacao)
{
    if (!RecusaPorPrazo(mensagem) || !UFPermiteEstorno(n.uf))
        return false;
    if (MostraMensagem(QStringLiteral("A venda selecionada já ultrapassou o prazo legal para cancelamento.\nSerá gerado "
                                      "um estorno para a nota, que deverá ser impresso no Zirediri posteriormente.\n"
                                      "Deseja continuar?"),
                       Aviso, 3)
        != idYes) {
        transacao.Rollback();
        LimpaTela();
        throw EParadaCancelamento();
    }
    if (modelo == TEnumModeloDocumento::md55 && n.chavea.trimmed().isEmpty()) {
        transacao.Rollback();
        MostraMensagem(QStringLiteral("Não foi possível realizar o estorno!\r\nMotivo: Nota eletrônica sem chave de "
                                      "acesso informada."),
                       Aviso, 1);
        LimpaTela();
        throw EParadaCancelamento();
    }
    return true;
}

void TFrmcannot::GravaCancelamento(const TNotaCancelada& n, TEnumModeloDocumento modelo, TCanalCancelamentoNFe canal,
                                   bool estorno, TEnumCodigoRetorno retorno, const QString& protocolo,
                                   const QDateTime& evento)
{
    TZQuery* v = m_dm->Venda;
    if (!v->Active() || v->State() != TZDataSetState::dsEdit)
        return;
    const auto campo = [v](const char* nome) -> TZField& { return v->FieldByName(QString::fromLatin1(nome)); };
    if (modelo == TEnumModeloDocumento::md65 || modelo == TEnumModeloDocumento::md55) {
        campo("FLGNFE").SetAsString(SituacaoNFeCancelada(modelo, canal, estorno, retorno, n.flgnfe));
        if (canal == TCanalCancelamentoNFe::Middleware && !estorno && evento.isValid()
            && evento > QDateTime(QDate(1899, 12, 30), QTime(0, 0))) {
            campo("PROCAN").SetAsString(protocolo);
            campo("DATCAN").SetAsDateTime(evento);
        }
    }
    campo("MOTCAN").SetAsString(DBMOTCAN->toPlainText());
    campo("FLGEST").SetAsString(QStringLiteral("C"));
    campo("DUMMY").SetAsString(QStringLiteral("O"));
    if (estorno)
        campo("IMPEST").SetAsString(QStringLiteral("P"));
    v->Post();
}
