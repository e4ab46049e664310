/*
 * Drives the financial update and shows how it ended. ExecutaAtualizacao creates the card
 * transactions, checks the treasury and change-cheque accounts, counts and processes the pending
 * documents through m_dm, then hands over to Conclui, which opens the diagnostics and decides
 * between success and problem. The steps before Conclui go through Passo, so a failure becomes a
 * message box plus m_falhou instead of ending the run. m_executando and m_fechando hold the window
 * during a run and during the wait before it closes itself: eventFilter drops input and done
 * refuses to close while either is set.
 */
#include "ZVFATUFIN.h"

#include "ZVCGrade.h"
#include "ZVDATUFIN.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString Aviso = QStringLiteral("Aviso");

// Registered during static initialization; the factory passes no connection, so the data module
// receives a null conexao.
TRegistraJanela s_registro("frmAtualizaFinanc", [](QWidget* pai) -> QWidget* { return new TfrmAtualizaFinanc(pai); });

// Runs a step; a failure shows "<prefixo><error>" with the title "Aviso" and answers false.
template <typename F> bool Passo(const QString& prefixo, F&& passo)
{
    // Two handlers because the text comes from different places: Exception gives a QString in
    // Message(), while what() is bytes decoded in the local 8-bit encoding.
    try {
        passo();
        return true;
    } catch (const Exception& e) {
        MostraMensagem(prefixo + e.Message(), Aviso, 0);
    } catch (const std::exception& e) {
        MostraMensagem(prefixo + QString::fromLocal8Bit(e.what()), Aviso, 0);
    }
    return false;
}
} // namespace

// CriaControles must come first, since AjustaTamanho and MostraSituacao use the widgets it makes.
// The event filter goes on the application, not on this dialog, because keys and clicks are
// delivered to the child controls; Qt drops the filter when this object is destroyed.
TfrmAtualizaFinanc::TfrmAtualizaFinanc(QWidget* pai, TZConnection* conexao)
    : QDialog(pai), m_dm(new TdmAtualizaFinanc(conexao, this))
{
    setObjectName(QStringLiteral("frmAtualizaFinanc"));
    setWindowTitle(QStringLiteral("Atualização Financeira"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    CriaControles();
    AjustaTamanho(false);
    MostraSituacao('A');
    QCoreApplication::instance()->installEventFilter(this);
}

TfrmAtualizaFinanc::~TfrmAtualizaFinanc() = default;

void TfrmAtualizaFinanc::CriaControles()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    auto* topo = new QHBoxLayout;
    imSituacao = new QLabel(this);
    imSituacao->setObjectName(QStringLiteral("imSituacao"));
    imSituacao->setFixedSize(28, 28);
    mmMensagem = new QTextEdit(this);
    mmMensagem->setObjectName(QStringLiteral("mmMensagem"));
    mmMensagem->setReadOnly(true);
    mmMensagem->setFrameShape(QFrame::NoFrame);
    topo->addWidget(imSituacao, 0, Qt::AlignTop);
    topo->addWidget(mmMensagem, 1);
    raiz->addLayout(topo, 1);
    gd_Diag = new TZGrade(this);
    gd_Diag->setObjectName(QStringLiteral("gd_Diag"));
    gd_Diag->setToolTip(QStringLiteral("Duplo click para ver mais exibir mais detalhes"));
    gd_Diag->ReadOnly = true;
    gd_Diag->SetDataSet(m_dm->qr_Dia);
    gd_Diag->SetSelected({QStringLiteral("TIPDIA\t4\tTipo\tT"), QStringLiteral("TIPERR\t20\tErro\tT"),
                          QStringLiteral("CODFIL\t4\tFilial\tT"), QStringLiteral("DATOPE\t16\tQuando\tT"),
                          QStringLiteral("APEUSU\t10\tQuem\tT"), QStringLiteral("MSGERR\t40\tDetalhe\tT")});
    // After a run that stopped at 'T' or 'C' the grid is enabled while qr_Dia is still closed, so
    // Active is tested before the record is read.
    connect(gd_Diag, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_dm->qr_Dia->Active() && !m_dm->qr_Dia->IsEmpty())
            MostraDetalhe(m_dm->qr_Dia->FieldByName(QStringLiteral("MSGERR")).AsString());
    });
    raiz->addWidget(gd_Diag, 3);
    pnBotoes = new QWidget(this);
    auto* botoes = new QHBoxLayout(pnBotoes);
    botoes->setContentsMargins(0, 0, 0, 0);
    bt_Atualizar = new QPushButton(QStringLiteral("&Atualizar financeiro"), pnBotoes);
    bt_Atualizar->setObjectName(QStringLiteral("bt_Atualizar"));
    bt_Sair = new QPushButton(QStringLiteral("&Sair"), pnBotoes);
    bt_Sair->setObjectName(QStringLiteral("bt_Sair"));
    botoes->addStretch(1);
    botoes->addWidget(bt_Atualizar);
    botoes->addWidget(bt_Sair);
    raiz->addWidget(pnBotoes);
    connect(bt_Atualizar, &QPushButton::clicked, this, &TfrmAtualizaFinanc::ExecutaAtualizacao);
    connect(bt_Sair, &QPushButton::clicked, this, &QDialog::reject);
}

std::function<void(QDialog&)> TfrmAtualizaFinanc::AoMostrarDetalhe;

// Text that starts with "{\rtf" after trimming is converted, anything else is shown unchanged.
// visor is a local object, so a function set in AoMostrarDetalhe must finish with it before
// returning.
void TfrmAtualizaFinanc::MostraDetalhe(const QString& mensagem)
{
    // The diagnostic's detail is rich text: shown read-only as its text.
    QDialog visor(this);
    visor.setObjectName(QStringLiteral("frmDetalheDiagnostico"));
    visor.setWindowTitle(QStringLiteral("Detalhe"));
    auto* layout = new QVBoxLayout(&visor);
    auto* texto = new QTextEdit(&visor);
    texto->setObjectName(QStringLiteral("mmDetalhe"));
    texto->setReadOnly(true);
    texto->setPlainText(mensagem.trimmed().startsWith(QLatin1String("{\\rtf")) ? ConverteRtfTexto(mensagem).trimmed() : mensagem);
    layout->addWidget(texto);
    visor.resize(480, 240);
    if (AoMostrarDetalhe) {
        visor.show();
        AoMostrarDetalhe(visor);
        return;
    }
    visor.exec();
}

// Lets the window paint between steps that block the event loop. User input stays queued until
// ExecutaAtualizacao drains it at the end.
void TfrmAtualizaFinanc::Repinta() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Stores the letter together with the new icon and text, so Situacao() matches the screen. extra
// is HTML used only in state 'I'; a letter without its own case, such as 'E', gets the warning
// about unprocessed operations.
void TfrmAtualizaFinanc::MostraSituacao(char situacao, const QString& extra)
{
    m_situacao = situacao;
    mmMensagem->clear();
    const auto bloco = [](const QString& texto, const char* cor, bool negrito) {
        return QStringLiteral("<div style=\"color:%1;%2\">%3</div>")
            .arg(QLatin1String(cor), negrito ? QStringLiteral("font-weight:bold") : QString(), texto);
    };
    switch (situacao) {
    case 'A':
        CarregaImagemForm(imSituacao, 35, 24);
        mmMensagem->setHtml(QStringLiteral("Rotina para atualização das tabelas<br>utilizadas no processo financeiro.<br>"
                                           "Pressione o botão \"Atualizar financeiro\" para iniciar o processo."));
        break;
    case 'I':
        CarregaImagemForm(imSituacao, 76, 24);
        mmMensagem->setHtml(bloco(QStringLiteral("Atualizando financeiro...") + extra, "black", false));
        break;
    case 'S':
        CarregaImagemForm(imSituacao, 50, 24);
        mmMensagem->setHtml(bloco(QStringLiteral("Atualizado com sucesso!"), "black", false));
        break;
    case 'T':
        CarregaImagemForm(imSituacao, 97, 24);
        mmMensagem->setHtml(bloco(QStringLiteral("Conta de tesouraria não informada para alguma filial.<br>"
                                                 "Informe-a no configurador em Outros > Filiais > Financeiro > Tesouraria."),
                                  "red", false));
        break;
    case 'C':
        CarregaImagemForm(imSituacao, 97, 24);
        mmMensagem->setHtml(bloco(QStringLiteral("Conta de cheque-troco não informada para alguma filial.<br>"
                                                 "Informe-a no configurador em Outros > Filiais > Contas > Outros."),
                                  "red", false));
        break;
    default:
        CarregaImagemForm(imSituacao, 97, 24);
        mmMensagem->setHtml(bloco(QStringLiteral("A auditoria interna do sistema identificou que há operações não processadas. "
                                                 "É necessário que as mesmas sejam verificadas. Enquanto estas operações não "
                                                 "forem processadas, os relatórios e consultas podem apresentar informações "
                                                 "desatualizadas."),
                                  "red", true));
        break;
    }
}

// The letter is a button mode, not the situation shown: Problema displays 'T' or 'C' but passes
// 'E'. 'E' enables both buttons and the grid, 'S' only bt_Sair, 'I' nothing. 'I' also closes
// qr_Dia, so the diagnostics of the previous run leave the grid.
void TfrmAtualizaFinanc::HabilitaBotoes(char situacao)
{
    const bool erro = situacao == 'E';
    if (situacao == 'I')
        m_dm->qr_Dia->Close();
    bt_Atualizar->setEnabled(erro);
    bt_Sair->setEnabled(erro || situacao == 'S');
    gd_Diag->setEnabled(erro);
    QPalette p = gd_Diag->palette();
    p.setColor(QPalette::Base, erro ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    gd_Diag->setPalette(p);
}

// When a visible compact box grows, it also moves left and up by about half the growth (576 - 209
// = 367, half is 183), so the full window opens around the place where the box stood. Shrinking
// returns earlier and never moves it.
void TfrmAtualizaFinanc::AjustaTamanho(bool compacta)
{
    const bool mudou = m_compacta != compacta;
    m_compacta = compacta;
    gd_Diag->setVisible(!compacta);
    pnBotoes->setVisible(!compacta);
    if (compacta) {
        setFixedSize(209, 50);
        return;
    }
    setFixedSize(576, 306);
    if (mudou && isVisible())
        move(pos() - QPoint(183, 134));
}

void TfrmAtualizaFinanc::CriaTransacoesCartao()
{
    if (!Passo(QStringLiteral("Erro criando TEF. Erro: "), [&] { m_dm->CriaTransacoesCartao(); }))
        m_falhou = true;
}

// A query that fails leaves faltam at 0, so the answer is true and the run goes on; m_falhou then
// makes Conclui end it as a problem.
bool TfrmAtualizaFinanc::VerificaContasTesouraria()
{
    int faltam = 0;
    if (!Passo(QStringLiteral("Erro verificando contas de tesouraria. Erro: "), [&] { faltam = m_dm->ContaFiliaisSemTesouraria(); }))
        m_falhou = true;
    return faltam <= 0;
}

// Makes a local data module, because a static method has no m_dm to use.
bool TfrmAtualizaFinanc::VerificaContasChequeTroco(TZConnection* conexao)
{
    TdmAtualizaFinanc dm(conexao);
    int faltam = 0;
    Passo(QStringLiteral("Erro verificando contas de cheque-troco. Erro: "), [&] { faltam = dm.ContaFiliaisSemChequeTroco(); });
    return faltam <= 0;
}

bool TfrmAtualizaFinanc::VerificaChequeTroco()
{
    int faltam = 0;
    if (!Passo(QStringLiteral("Erro verificando contas de cheque-troco. Erro: "), [&] { faltam = m_dm->ContaFiliaisSemChequeTroco(); }))
        m_falhou = true;
    return faltam <= 0;
}

// Answers 0 when the count fails, which makes ExecutaAtualizacao skip AtualizaPendentes.
int TfrmAtualizaFinanc::ContaPendentes()
{
    int n = 0;
    if (!Passo(QStringLiteral("Erro verificando número de atualizações. Erro: "), [&] { n = m_dm->ContaPendentes(); })) {
        m_falhou = true;
        n = 0;
    }
    return n;
}

void TfrmAtualizaFinanc::AtualizaPendentes()
{
    if (!Passo(QStringLiteral("Erro atualizando financeiro. Erro: "), [&] { m_dm->AtualizaPendentes(); }))
        m_falhou = true;
}

// Ends a run that needs the user. An automatic window grows to full size and stops being
// automatic, so a second run started from the button stays open instead of closing itself.
void TfrmAtualizaFinanc::Problema(char situacao)
{
    MostraSituacao(situacao);
    HabilitaBotoes('E');
    if (Automatico) {
        AjustaTamanho(false);
        Automatico = false;
    }
}

// Only the automatic path sets Concluido, after its half second; a successful manual run leaves it
// false and the window open.
void TfrmAtualizaFinanc::Conclui()
{
    m_dm->AbreDiagnosticos();
    // A step that failed leaves the update incomplete even when the diagnostics are empty.
    if (!m_dm->qr_Dia->IsEmpty() || m_falhou) {
        Problema('E');
        return;
    }
    MostraSituacao('S');
    HabilitaBotoes('S');
    Repinta();
    if (!Automatico)
        return;
    // Nothing the user does in the half second before the window closes itself may close it
    // first (the caller would take a clean update for an incomplete one) or start a new run.
    m_fechando = true;
    QPointer<TfrmAtualizaFinanc> eu(this);
    QTimer::singleShot(500, this, [eu] {
        if (!eu)
            return;
        eu->Concluido = true;
        // Must be cleared before accept, which ends in done, and done returns without closing
        // while the flag is set.
        eu->m_fechando = false;
        eu->accept();
    });
}

// The guard is needed because Repinta and the message boxes run nested event loops. A missing
// treasury account stops the run before the change-cheque check, and either gap stops it before
// documents are counted. With 3 pending documents the text gains "3 lançamento(s)"; with 0 the
// update is skipped and Conclui follows directly.
void TfrmAtualizaFinanc::ExecutaAtualizacao()
{
    if (m_executando)
        return;
    m_executando = true;
    Concluido = false;
    m_falhou = false;
    MostraSituacao('I');
    HabilitaBotoes('I');
    Repinta();
    CriaTransacoesCartao();
    if (!VerificaContasTesouraria()) {
        Problema('T');
    } else if (!VerificaChequeTroco()) {
        Problema('C');
    } else {
        const int n = ContaPendentes();
        if (n > 0) {
            MostraSituacao('I', QStringLiteral("<br>%1 lançamento(s)").arg(n));
            Repinta();
            AtualizaPendentes();
        }
        try {
            Conclui();
        } catch (const Exception& e) {
            MostraMensagem(e.Message(), Aviso, 0);
            Problema('E');
        }
    }
    // Clicks and keys queued while the run held the window are delivered now and thrown away.
    QCoreApplication::processEvents();
    // Lowered only after the queue is drained, because eventFilter drops input only while this
    // flag or m_fechando is set.
    m_executando = false;
}

// Mode 'E' is used here to enable both buttons, and the grid is disabled again because no
// diagnostics are loaded yet. The automatic run is queued with a zero timer, so it starts from the
// event loop after this event has returned.
void TfrmAtualizaFinanc::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    MostraSituacao('A');
    HabilitaBotoes('E');
    gd_Diag->setEnabled(false);
    if (!Automatico)
        return;
    AjustaTamanho(true);
    QPointer<TfrmAtualizaFinanc> eu(this);
    QTimer::singleShot(0, this, [eu] {
        if (eu)
            eu->ExecutaAtualizacao();
    });
}

// F12 requires the button to be visible too, so it does nothing in the compact box, where the
// button bar is hidden. Esc is accepted even when it closes nothing, so it does not reach
// QDialog's own handling.
void TfrmAtualizaFinanc::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        if (bt_Atualizar->isEnabled() && bt_Atualizar->isVisible())
            ExecutaAtualizacao();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        if (!m_executando)
            reject();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Sees the events of the whole application and touches only widgets whose window is this dialog.
// Paint and timer events pass, so the display keeps working; a close request is also ignored, not
// just swallowed, so that the window stays.
bool TfrmAtualizaFinanc::eventFilter(QObject* alvo, QEvent* e)
{
    if (!m_executando && !m_fechando)
        return false;
    auto* w = qobject_cast<QWidget*>(alvo);
    // Only this window's own controls: the error boxes a run shows stay answerable.
    if (!w || w->window() != this)
        return false;
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::Close:
        if (w == this) {
            e->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// accept and reject both end here, so this single test keeps the dialog open during a run or the
// final wait. The diagnostics are closed only when the dialog really closes.
void TfrmAtualizaFinanc::done(int r)
{
    if (m_executando || m_fechando)
        return;
    m_dm->qr_Dia->Close();
    QDialog::done(r);
}
