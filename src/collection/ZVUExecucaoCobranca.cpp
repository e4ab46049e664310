/*
 * Runs one database function per window, after checking that the ZV_CFG switch allows it. Showing
 * the dialog queues a check through FormActivate, which either leaves the window up or closes it
 * after a refusal box. OK or F12 leads to btOkClick, which takes the call from the derived
 * window's Chamada() and passes it to ExecutaRotinaCobranca for a committed run. The flag
 * m_aguardaAtivacao links showEvent and event so that one showing does not check twice.
 */
#include "ZVUExecucaoCobranca.h"

#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUTransacao.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// An empty ZV_CFG counts as on. Only the first row is read, and the comparison is exact, so a
// lowercase 'f' also leaves the switch on.
bool CobrancaPorSacHabilitada(TZConnection* conexao)
{
    TZQuery q(conexao);
    q.SQL().Add(QStringLiteral("SELECT COB_USA_SAC FROM ZV_CFG"));
    q.Open();
    const bool habilitada = q.IsEmpty() || q.FieldByName(QStringLiteral("COB_USA_SAC")).AsString() != QLatin1String("F");
    q.Close();
    return habilitada;
}

// A null connection means the default one. If ExecSQL throws, Commit is skipped and the exception
// reaches the caller, so a returned text means the run went through.
QString ExecutaRotinaCobranca(TZConnection* conexao, const QString& chamada)
{
    TZConnection* con = conexao ? conexao : ConexaoPadrao();
    const QString texto = MontaExecucaoFuncao(chamada);
    TTransacaoEscopo t(*con);
    TZQuery q(con);
    q.SQL().Add(texto);
    q.ExecSQL();
    t.Commit();
    return texto;
}

TfrmExecucaoCobranca::TfrmExecucaoCobranca(QWidget* pai, const TTextosExecucaoCobranca& textos, TZConnection* conexao)
    : QDialog(pai), m_textos(textos), m_conexao(conexao)
{
    setObjectName(textos.nome);
    setWindowTitle(textos.titulo);
    // Single border, system menu and minimise button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    // The layout holds the dialog at its size hint, so the user cannot resize it and the memo's
    // minimum size decides how large it gets.
    raiz->setSizeConstraint(QLayout::SetFixedSize);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    btOk = new QToolButton(ToolBar1);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setText(QStringLiteral("O&K"));
    btOk->setToolTip(textos.dica);
    ToolBar1->addWidget(btOk);
    raiz->addWidget(ToolBar1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setPlainText(textos.linhas.join(QLatin1Char('\n')));
    Memo1->setMinimumSize(380, 200);
    raiz->addWidget(Memo1);
    // The lambda makes a virtual call, so a window that overrides btOkClick gets its own version
    // from the button as well as from F12.
    connect(btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
}

TZConnection* TfrmExecucaoCobranca::Conexao() const { return m_conexao ? m_conexao : ConexaoPadrao(); }

bool TfrmExecucaoCobranca::FormActivate()
{
    if (CobrancaPorSacHabilitada(Conexao()))
        return true;
    MostraMensagem(m_textos.recusa + QStringLiteral("\r\n") + QString::fromUtf8("Utilize o ZelvarConfig para obter esta permissão."),
                   QStringLiteral("Aviso!"), 2);
    close();
    return false;
}

bool TfrmExecucaoCobranca::btOkClick()
{
    // Stored before the run, so UltimoComando() also shows a statement that failed. Chamada() is
    // evaluated again on the next line and must give the same text both times.
    m_ultimoComando = MontaExecucaoFuncao(Chamada());
    ExecutaRotinaCobranca(Conexao(), Chamada());
    MostraMensagem(QString::fromUtf8("Processo executado com êxito."), QString::fromUtf8("Informação"), 2);
    return true;
}

void TfrmExecucaoCobranca::FormKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        e->accept();
    } else if (e->key() == Qt::Key_F12 && F12Executa()) {
        e->accept();
        btOkClick();
    } else {
        // Key events start out accepted, so ignore() is what tells keyPressEvent to pass the key
        // on to QDialog, F12 included when F12Executa() is false.
        e->ignore();
    }
}

void TfrmExecucaoCobranca::keyPressEvent(QKeyEvent* e)
{
    FormKeyDown(e);
    if (!e->isAccepted())
        QDialog::keyPressEvent(e);
}

// Centred on the main window; the switch is read once the window is up (a refusal then
// closes it from the running dialog loop) and again at every later activation.
void TfrmExecucaoCobranca::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows come from the window system, such as a restore after minimising, and must
    // not move the window again.
    if (e->spontaneous())
        return;
    if (QWidget* p = parentWidget() ? parentWidget()->window() : nullptr)
        move(p->geometry().center() - rect().center());
    m_aguardaAtivacao = true;
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            FormActivate();
    });
}

bool TfrmExecucaoCobranca::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        if (m_aguardaAtivacao)
            m_aguardaAtivacao = false; // the check of the showing covers the first activation
        else if (isVisible())
            QTimer::singleShot(0, this, [this] {
                // Tested again because the window may have closed while the timer was queued, for
                // instance when dismissing the refusal box reactivates it just before close().
                if (isVisible())
                    FormActivate();
            });
    }
    return QDialog::event(e);
}
