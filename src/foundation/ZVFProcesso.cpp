/*
 * Runs a long task inside a modal window that stays open until the task has ended. Executa stores
 * the task and enters the modal loop; showEvent resets the controls and queues Roda, which runs
 * the task on the same thread and then enables OK again. While it runs, m_rodando and the disabled
 * OK block both closing and a second start. One instance is shared through frmProcesso.
 */
#include "ZVFProcesso.h"

#include "ZVURegistroJanelas.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmProcesso* frmProcesso = nullptr;

namespace {
TRespostaProcesso& Resposta()
{
    static TRespostaProcesso r;
    return r;
}

QWidget* JanelaPrincipal()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMenu"))
            return w;
    return nullptr;
}
} // namespace

void DefineRespostaProcesso(TRespostaProcesso resposta) { Resposta() = std::move(resposta); }

// Builds a window only while the pointer is null. The destructor resets the pointer, so a window
// destroyed along with its parent is made anew at the next request.
TfrmProcesso* CriaFrmProcesso()
{
    if (!frmProcesso)
        frmProcesso = new TfrmProcesso(JanelaPrincipal());
    return frmProcesso;
}

static TRegistraCriacaoInicial s_registro(300, "frmProcesso", [](QObject*) -> QObject* { return CriaFrmProcesso(); });

TfrmProcesso::TfrmProcesso(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("frmProcesso"));
    setWindowTitle(QStringLiteral("Processando registros"));
    setModal(true);
    auto* l = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral("Mensagens"), this);
    auto* lg = new QVBoxLayout(grupo);
    Memo1 = new QPlainTextEdit(grupo);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    lg->addWidget(Memo1);
    l->addWidget(grupo, 1);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setRange(0, 100);
    l->addWidget(pb);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setToolTip(QStringLiteral("Voltar ao Faturamento. Via teclado use Esc"));
    botoes->addWidget(btOK);
    l->addLayout(botoes);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 360);
}

TfrmProcesso::~TfrmProcesso()
{
    if (frmProcesso == this)
        frmProcesso = nullptr;
}

// exec() returns only after the window closes, so a task that captured the caller's locals by
// reference can still use them.
void TfrmProcesso::Executa(const std::function<void(TfrmProcesso&)>& processo)
{
    m_processo = processo;
    exec();
    m_processo = nullptr;
}

void TfrmProcesso::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_processo || m_rodando)
        return;
    Memo1->clear();
    pb->setValue(0);
    btOK->setEnabled(false);
    // The run starts once the window is on screen.
    QPointer<TfrmProcesso> eu(this);
    QTimer::singleShot(0, this, [eu] {
        if (eu)
            eu->Roda();
    });
}

void TfrmProcesso::Roda()
{
    if (!m_processo || m_rodando)
        return;
    m_rodando = true;
    // The member is emptied before the task starts, so a later show event finds nothing to run and
    // leaves the memo as it is.
    const auto processo = m_processo;
    m_processo = nullptr;
    processo(*this);
    m_rodando = false;
    btOK->setEnabled(true);
    if (Resposta()) {
        Resposta()(*this);
        accept();
    }
}

// The value is clamped, so 130 shows as 100 and -5 as 0. processEvents also delivers clicks and
// keys during the run, which is why reject tests m_rodando.
void TfrmProcesso::Progresso(int percentual)
{
    pb->setValue(qBound(0, percentual, 100));
    QApplication::processEvents();
}

void TfrmProcesso::Mensagem(const QString& texto) { Memo1->appendPlainText(texto); }

QString TfrmProcesso::TextoMemo() const { return Memo1->toPlainText(); }

void TfrmProcesso::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && !btOK->isEnabled())
        return;
    QDialog::keyPressEvent(e);
}

void TfrmProcesso::reject()
{
    // Closing is "OK"'s: never while the run goes on.
    if (btOK->isEnabled() && !m_rodando)
        QDialog::reject();
}
