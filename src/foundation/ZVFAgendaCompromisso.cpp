#include "ZVFAgendaCompromisso.h"

#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
TRespostaAgendamento g_resposta;

// The plain dialog of the scheduler: the title and its schedule shown, the repetition confirmed.
bool ConfirmaAgendamento(QWidget* pai, const TPedidoAgendamento& p)
{
    QDialog d(pai);
    d.setObjectName(QStringLiteral("frmAgendarCompromisso"));
    d.setWindowTitle(QStringLiteral("Agendar Compromisso"));
    auto* raiz = new QVBoxLayout(&d);
    const QString agenda = p.seqagc.trimmed().isEmpty() ? QStringLiteral("nenhuma")
                                                         : QStringLiteral("%1 (já cadastrada)").arg(p.seqagc.trimmed());
    auto* texto = new QLabel(QStringLiteral("Título: filial %1, sequência %2\nAgenda: %3\n\nAgendar a repetição deste título?")
                                 .arg(p.codfil, p.sequen.trimmed(), agenda),
                             &d);
    texto->setObjectName(QStringLiteral("lbTitulo"));
    raiz->addWidget(texto);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    botoes->setObjectName(QStringLiteral("botoes"));
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    raiz->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    return d.exec() == QDialog::Accepted;
}
} // namespace

void DefineRespostaAgendamento(TRespostaAgendamento resposta) { g_resposta = std::move(resposta); }

void TfrmAgendarCompromisso::Agenda(const QString& codfil, const QString& sequen, const QString& seqagc, bool tituloReceber)
{
    m_pedido.codfil = codfil;
    m_pedido.sequen = sequen;
    m_pedido.seqagc = seqagc;
    m_pedido.tituloReceber = tituloReceber;
}

void TfrmAgendarCompromisso::Close()
{
    if (OnClose)
        OnClose();
}

bool TfrmAgendarCompromisso::ShowModal()
{
    const bool confirmou = g_resposta ? g_resposta(m_pedido) : ConfirmaAgendamento(m_pai, m_pedido);
    if (confirmou && m_pedido.tituloReceber) {
        GravaAgenda();
        MostraMensagem(QStringLiteral("Compromisso agendado com sucesso!"), QStringLiteral("Aviso"), 2);
        if (AoAgendar)
            AoAgendar();
    }
    Close();
    return confirmou && m_pedido.tituloReceber;
}

void TfrmAgendarCompromisso::GravaAgenda()
{
    TZConnection* con = ConexaoPadrao();
    TTransacaoEscopo t(*con);
    if (m_pedido.seqagc.trimmed().isEmpty()) {
        TZQuery q(con);
        q.SQL().Add(QStringLiteral("INSERT INTO ZV_AGC (CODFIL, SEQUEN, ORIGEM, FILORI, SEQORI, FLGEST, DATINC, FILUSU, CODUSU)"));
        q.SQL().Add(QStringLiteral("VALUES (:CODFIL, NULL, 'REC', :CODFIL, :SEQORI, 'A', AGORA(), :FILUSU, :CODUSU)"));
        q.SQL().Add(QStringLiteral("RETURNING SEQUEN"));
        q.ParamByName(QStringLiteral("CODFIL")).SetAsString(m_pedido.codfil);
        q.ParamByName(QStringLiteral("SEQORI")).SetAsString(m_pedido.sequen);
        q.ParamByName(QStringLiteral("FILUSU")).SetAsString(FilialUsuario);
        q.ParamByName(QStringLiteral("CODUSU")).SetAsString(CodigoUsuario);
        q.Open();
        m_pedido.seqagc = q.FieldByName(QStringLiteral("SEQUEN")).AsString();
        q.Close();
    }
    TZQuery u(con);
    u.SQL().Add(QStringLiteral("UPDATE ZV_VEN"));
    u.SQL().Add(QStringLiteral("   SET SEQAGC = :SEQAGC,"));
    u.SQL().Add(QStringLiteral("       FILAGC = :FILAGC"));
    u.SQL().Add(QStringLiteral(" WHERE CODFIL = :CODFIL"));
    u.SQL().Add(QStringLiteral("   AND SEQUEN = :SEQUEN"));
    u.ParamByName(QStringLiteral("SEQAGC")).SetAsString(m_pedido.seqagc);
    u.ParamByName(QStringLiteral("FILAGC")).SetAsString(m_pedido.codfil);
    u.ParamByName(QStringLiteral("CODFIL")).SetAsString(m_pedido.codfil);
    u.ParamByName(QStringLiteral("SEQUEN")).SetAsString(m_pedido.sequen);
    u.ExecSQL();
    t.Commit();
}
