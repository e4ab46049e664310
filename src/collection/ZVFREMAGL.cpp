/*
 * Collects a branch, an agent and a path, and hands them to the data module, which does the
 * export. Showing the window opens the agent query and fills the agent box from it. Each item of
 * that box carries a row number, so a handler moves the query to that row before it reads the
 * agent. The path is kept between sessions in an INI section per user. The layout, the agent list
 * and the error handling come from functions shared with the CNAB 240 window.
 */
#include "ZVFREMAGL.h"

#include "ZVDDOMIN.h"
#include "ZVDREMAGL.h"
#include "ZVFREMTIT.h"
#include "ZVFLCDIR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

static TRegistraJanela s_registro("frmRemAGL", [](QWidget* pai) -> QWidget* { return new TfrmRemAGL(pai); });

TfrmRemAGL::TfrmRemAGL(QWidget* pai, TdmRemAGL* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmRemAGL())
{
    setObjectName(QStringLiteral("frmRemAGL"));
    setWindowTitle(QStringLiteral("Remessa BESC (AGL)"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaControlesRemessa(this, {cbFilial, lcPortador, ComboDir, sbDir, sbExportar, LabelArquivo, pbProgresso},
                          QStringLiteral("O nome do arquivo deve ser AE + número do convênio + .AGL"), QString(),
                          QStringLiteral("LabelArquivo"), QString(), 3);
    PreencheFiliaisRemessa(cbFilial);
    connect(lcPortador, &QComboBox::currentIndexChanged, this, [this] { lcPortadorChange(); });
    connect(sbExportar, &QToolButton::clicked, this, [this] { sbExportarClick(); });
    connect(sbDir, &QToolButton::clicked, this, [this] { ComboDirCustomDlg(); });
    m_dm->AoProgredir = ProgressoRemessa(pbProgresso);
    resize(700, 160);
}

// The callback holds a pointer to the progress bar, so it is dropped before the bar goes with the
// window.
TfrmRemAGL::~TfrmRemAGL() { m_dm->AoProgredir = nullptr; }

QString TfrmRemAGL::SecaoIni() const { return QStringLiteral("_frmRemAGL") + ApelidoUsuario; }

void TfrmRemAGL::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ComboDir->setText(TIniFile(ObtemArquivoIni()).ReadString(SecaoIni(), QStringLiteral("PathRemAGL"),
                                                             QCoreApplication::applicationDirPath()));
    m_dm->AbrePortadores();
    PreenchePortadoresRemessa(lcPortador, m_dm->quPortador);
}

void TfrmRemAGL::closeEvent(QCloseEvent* e)
{
    // An accepted close would delete the window (WA_DeleteOnClose) while the export is still using
    // it.
    if (m_exportando) {
        e->ignore();
        return;
    }
    m_dm->quPortador->Close();
    TIniFile(ObtemArquivoIni()).WriteString(SecaoIni(), QStringLiteral("PathRemAGL"), ComboDir->text());
    QWidget::closeEvent(e);
}

void TfrmRemAGL::lcPortadorChange()
{
    if (lcPortador->currentIndex() < 0 || !m_dm->quPortador->Active())
        return;
    m_dm->quPortador->SetRecNo(lcPortador->currentData().toInt());
    const TPortadorRemessa p = m_dm->PortadorAtual();
    if (!p.codcnv.trimmed().isEmpty())
        LabelArquivo->setText(QStringLiteral("Nome do arquivo a ser gerado: ") + p.nome);
}

void TfrmRemAGL::ComboDirCustomDlg()
{
    QString pasta = ComboDir->text();
    if (!LocalizaDiretorio(pasta))
        return;
    // With no agent chosen `p` stays blank and only the folder is shown. Otherwise "C:\rem" and
    // the name "X.AGL" give "C:\rem\X.AGL".
    TPortadorRemessa p;
    if (PosicionaPortadorRemessa(lcPortador, m_dm->quPortador))
        p = m_dm->PortadorAtual();
    // The folder and the file name are joined with the separator the folder already uses
    // (a path written with "\" keeps it); otherwise "/", which this system's
    // file calls take on every platform.
    const QChar sep = pasta.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    if (!pasta.isEmpty() && !pasta.endsWith(sep))
        pasta += sep;
    ComboDir->setText(pasta + p.nome);
}

void TfrmRemAGL::sbExportarClick()
{
    if (m_exportando)
        return;
    m_exportando = true;
    // ExportaRemessa enables the window again; m_exportando is cleared only after it returns, so
    // it also covers an error box shown there.
    setEnabled(false);
    TPortadorRemessa p;
    if (PosicionaPortadorRemessa(lcPortador, m_dm->quPortador))
        p = m_dm->PortadorAtual();
    ExportaRemessa(this, pbProgresso, [&] {
        m_dm->Exporta(p, cbFilial->currentIndex() >= 0 ? cbFilial->currentData().toString() : QString(), ComboDir->text());
    });
    m_exportando = false;
}
