/*
 * Lets the user pick a bank return file and has TdmCobBan import it, with a progress bar. The path
 * is loaded from the local ini file when the dialog is shown and written back in done. While an
 * import runs, m_lendo blocks a second start and each way of closing, because the progress
 * callback lets events be processed in the middle of the read.
 */
#include "ZVFCOBBAN.h"

#include "ZVDCOBBAN.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

TfrmCobBan::TfrmCobBan(QWidget* pai, TZConnection* conexao)
    : QDialog(pai)
    , m_dm(new TdmCobBan(this, conexao))
{
    setObjectName(QStringLiteral("frmCobBan"));
    setWindowTitle(QStringLiteral("Importar Cobrança Bancária"));
    auto* l = new QGridLayout(this);
    ComboArq = new QLineEdit(this);
    ComboArq->setObjectName(QStringLiteral("ComboArq"));
    sbArquivo = new QToolButton(this);
    sbArquivo->setText(QStringLiteral("..."));
    buLer = new QToolButton(this);
    buLer->setObjectName(QStringLiteral("buLer"));
    buLer->setText(QStringLiteral("O&K"));
    buLer->setToolTip(QStringLiteral("Processar arquivo de retorno"));
    pbProgresso = new QProgressBar(this);
    pbProgresso->setRange(0, 100);
    pbProgresso->setValue(0);
    l->addWidget(new QLabel(QStringLiteral("Arquivo"), this), 0, 0);
    l->addWidget(ComboArq, 0, 1);
    l->addWidget(sbArquivo, 0, 2);
    l->addWidget(buLer, 0, 3);
    l->addWidget(pbProgresso, 1, 0, 1, 4);
    // Called by the data module during the import with a value from 0 to 100. Processing events
    // repaints the bar, while user input is left out so that no click or key acts on the dialog
    // halfway.
    m_dm->AoProgredir = [this](int p) {
        pbProgresso->setValue(p);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    connect(buLer, &QToolButton::clicked, this, [this] { buLerClick(); });
    connect(ComboArq, &QLineEdit::editingFinished, this, [this] { ComboArqExit(); });
    connect(sbArquivo, &QToolButton::clicked, this, [this] {
        QString filtro = QStringLiteral("Todos (*)");
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Arquivo de Importação"), ComboArq->text(),
                                                       QStringLiteral("*.txt (*.txt);;Todos (*)"), &filtro);
        if (!f.isEmpty())
            ComboArq->setText(f);
        // Needed here because setText does not emit editingFinished, so the OK button would
        // otherwise keep the state of the previous path.
        ComboArqExit();
    });
    resize(560, 110);
}

// Gives each user a section of their own: the alias ANA reads and writes _frmCobBanANA.
QString TfrmCobBan::SecaoIni() const { return QStringLiteral("_frmCobBan") + ApelidoUsuario; }

void TfrmCobBan::ComboArqExit() { buLer->setEnabled(QFile::exists(ComboArq->text().trimmed())); }

void TfrmCobBan::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising;
    // reloading then would overwrite a path just typed.
    if (e->spontaneous())
        return;
    ComboArq->setText(TIniFile(ObtemArquivoIni()).ReadString(SecaoIni(), QStringLiteral("ArqRet"), QString()));
    ComboArqExit();
}

void TfrmCobBan::closeEvent(QCloseEvent* e)
{
    // A close request can still arrive while the progress callback processes events, so it is
    // refused until the read ends.
    if (m_lendo) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Every way out (the close box, Esc, a caller's accept or reject) ends here: the path typed
// is kept for the next time; never while a file is being read.
void TfrmCobBan::done(int resultado)
{
    if (m_lendo)
        return;
    TIniFile(ObtemArquivoIni()).WriteString(SecaoIni(), QStringLiteral("ArqRet"), ComboArq->text().trimmed());
    QDialog::done(resultado);
}

// Enter in the path runs the import; Esc is left to the dialog.
void TfrmCobBan::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == ComboArq) {
        buLerClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmCobBan::buLerClick()
{
    if (m_lendo)
        return;
    // The flag is raised before the import and lowered last. An Exception from the import is shown
    // and then falls through to the same clean-up, so the dialog becomes usable again with the bar
    // at zero.
    m_lendo = true;
    setEnabled(false);
    try {
        m_dm->Importa(ComboArq->text().trimmed());
    } catch (const Exception& erro) {
        MostraMensagem(erro.Message(), QStringLiteral("Erro"), 0);
    }
    pbProgresso->setValue(0);
    setEnabled(true);
    m_lendo = false;
}
