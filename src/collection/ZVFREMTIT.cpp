/*
 * Builds the remittance window of one agent and branch, and holds the helpers the BESC window also
 * uses for its controls, agent list, progress and export. Choosing an agent processes the titles
 * in the database, then opens the list and updates its total and label. The export passes the
 * agent, branch and path to the data module, which writes the file. The agent box stores row
 * numbers of the open agent query, so the query has to stay open, and be moved to the chosen row,
 * whenever an agent is read.
 */
#include "ZVFREMTIT.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDREMTIT.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QToolButton>

static TRegistraJanela s_registro("frmRemTitulo", [](QWidget* pai) -> QWidget* { return new TfrmRemTitulo(pai); });

// ------------------------------------------------------------------ shared with the BESC window

QGridLayout* MontaControlesRemessa(QWidget* janela, const TControlesRemessa& c, const QString& dicaArquivo,
                                   const QString& dicaExportar, const QString& nomeRotulo, const QString& textoRotulo,
                                   int linhaProgresso)
{
    // Created on `janela`, the grid becomes its layout at once. The controls are written through
    // the references in `c`, so the window's own pointers are valid when this returns and not
    // before; signals can be connected only after the call.
    auto* l = new QGridLayout(janela);
    c.cbFilial = new QComboBox(janela);
    c.cbFilial->setObjectName(QStringLiteral("cbFilial"));
    c.lcPortador = new QComboBox(janela);
    c.lcPortador->setObjectName(QStringLiteral("lcPortador"));
    c.ComboDir = new QLineEdit(janela);
    c.ComboDir->setObjectName(QStringLiteral("ComboDir"));
    c.ComboDir->setToolTip(dicaArquivo);
    c.sbDir = new QToolButton(janela);
    c.sbDir->setObjectName(QStringLiteral("sbDir"));
    c.sbDir->setText(QStringLiteral("..."));
    c.sbExportar = new QToolButton(janela);
    c.sbExportar->setObjectName(QStringLiteral("sbExportar"));
    c.sbExportar->setText(QStringLiteral("O&K"));
    if (!dicaExportar.isEmpty())
        c.sbExportar->setToolTip(dicaExportar);
    c.rotulo = new QLabel(textoRotulo, janela);
    c.rotulo->setObjectName(nomeRotulo);
    c.pbProgresso = new QProgressBar(janela);
    c.pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    c.pbProgresso->setRange(0, 100);
    l->addWidget(new QLabel(QStringLiteral("Filial"), janela), 0, 0);
    l->addWidget(c.cbFilial, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Banco"), janela), 0, 2);
    l->addWidget(c.lcPortador, 0, 3);
    l->addWidget(new QLabel(QStringLiteral("Arquivo"), janela), 1, 0);
    l->addWidget(c.ComboDir, 1, 1, 1, 3);
    l->addWidget(c.sbDir, 1, 4);
    l->addWidget(c.sbExportar, 1, 5);
    l->addWidget(c.rotulo, 2, 0, 1, 6);
    // The caller chooses the row: the BESC window uses 3, right under the label, while the CNAB
    // 240 window uses 4 and puts its title grid in row 3.
    l->addWidget(c.pbProgresso, linhaProgresso, 0, 1, 6);
    return l;
}

void PreencheFiliaisRemessa(QComboBox* cbFilial)
{
    // The list has to be filled before the session's branch is looked up in it. findData answers
    // -1 for a branch that is not listed, which leaves nothing chosen.
    PreencheComboDominio(cbFilial, 31);
    // The session's branch comes chosen (a convenience); clearing it still meets the refusal.
    cbFilial->setCurrentIndex(cbFilial->findData(FilialAtual));
}

std::function<void(int)> ProgressoRemessa(QProgressBar* pb)
{
    return [pb](int p) {
        pb->setValue(p);
        // The export runs on the interface thread, so the bar repaints only when events are
        // processed here. User input is left waiting, so a click or key cannot start another
        // action in the middle of the export.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void PreenchePortadoresRemessa(QComboBox* lcPortador, TZQuery* quPortador)
{
    // The first addItem on an empty box makes that item current. Without the blocker the window
    // would treat it as a choice and process and list the titles of the first agent.
    const QSignalBlocker b(lcPortador);
    lcPortador->clear();
    // The loop leaves the query past its last row, so the current record means nothing afterwards;
    // PosicionaPortadorRemessa has to move it before an agent is read. The stored row numbers hold
    // only for this opening of the query.
    for (quPortador->First(); !quPortador->Eof(); quPortador->Next())
        lcPortador->addItem(quPortador->FieldByName(QStringLiteral("DESCOB")).AsString(), quPortador->RecNo());
    lcPortador->setCurrentIndex(-1);
}

bool PosicionaPortadorRemessa(QComboBox* lcPortador, TZQuery* quPortador)
{
    if (lcPortador->currentIndex() < 0)
        return false;
    quPortador->SetRecNo(lcPortador->currentData().toInt());
    return true;
}

void ExportaRemessa(QWidget* janela, QProgressBar* pbProgresso, const std::function<void()>& exporta)
{
    // The progress reset and the enabling below are reached after a success, an abort and a
    // reported error alike.
    try {
        exporta();
    } catch (const EAbort&) {
    } catch (const Exception& erro) {
        MostraMensagem(erro.Message(), QStringLiteral("Erro"), 0);
    }
    pbProgresso->setValue(0);
    janela->setEnabled(true);
}

// ------------------------------------------------------------------ the window

TfrmRemTitulo::TfrmRemTitulo(QWidget* pai, TdmRemTitulo* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmRemTitulo())
{
    setObjectName(QStringLiteral("frmRemTitulo"));
    setWindowTitle(QStringLiteral("Remessa de Cobrança Bancária"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The order matters: MontaControles creates the layout in which MontaGrade places the grid,
    // and also the branch and progress controls used by the next two calls.
    MontaControles();
    MontaGrade();
    PreencheFiliaisRemessa(cbFilial);
    m_dm->AoProgredir = ProgressoRemessa(pbProgresso);
    resize(900, 500);
}

// The data module must not keep a callback that points to a progress bar about to be destroyed.
TfrmRemTitulo::~TfrmRemTitulo() { m_dm->AoProgredir = nullptr; }

void TfrmRemTitulo::MontaControles()
{
    MontaControlesRemessa(this, {cbFilial, lcPortador, ComboDir, sbDir, sbExportar, lbTitulos, pbProgresso},
                          QStringLiteral("Caminho para a exportação"), QStringLiteral("Cria o arquivo para o banco"),
                          QStringLiteral("lbTitulos"), QStringLiteral("Títulos a serem enviados."), 4);
    connect(lcPortador, &QComboBox::currentIndexChanged, this, [this] { lcPortadorChange(); });
    connect(sbExportar, &QToolButton::clicked, this, [this] { sbExportarClick(); });
    connect(sbDir, &QToolButton::clicked, this, [this] {
        // A cancelled dialog answers an empty name, and the path in the box then stays as it was.
        const QString f = QFileDialog::getSaveFileName(this, QString(), ComboDir->text());
        if (!f.isEmpty())
            ComboDir->setText(f);
    });
}

void TfrmRemTitulo::MontaGrade()
{
    gdTitulos = new TZGrade(this);
    gdTitulos->setObjectName(QStringLiteral("gdTitulos"));
    gdTitulos->ReadOnly = true;
    gdTitulos->Editing = false;
    gdTitulos->AllowInsert = false;
    gdTitulos->AllowDelete = false;
    // Each entry is a field, a width, a title and a read-only flag, separated by tabs:
    // "VLRTIT\t12\tValor\tT" shows VLRTIT 12 wide under "Valor", read-only.
    gdTitulos->SetSelected({QStringLiteral("VALIDA\t30\tValidação\tT"), QStringLiteral("REMESSA\t18\tRemessa\tT"),
                            QStringLiteral("CODFIL\t4\tFilial\tT"), QStringLiteral("SEQUEN\t10\tTítulo\tT"),
                            QStringLiteral("NOSNUM\t20\tNosso número\tT"), QStringLiteral("NUMDOC\t14\tDocumento\tT"),
                            QStringLiteral("NOMCLI\t30\tCliente\tT"), QStringLiteral("DOCCLI\t18\tCPF/CNPJ\tT"),
                            QStringLiteral("DATVEN\t10\tVencimento\tT"), QStringLiteral("VLRTIT\t12\tValor\tT"),
                            QStringLiteral("NUMPAR\t3\tParcela\tT"), QStringLiteral("SUBPAR\t3\tSub\tT"),
                            QStringLiteral("DATEMI\t10\tEmissão\tT"), QStringLiteral("PAGAME\t10\tPagamento\tT"),
                            QStringLiteral("NBANCO\t20\tBanco\tT"), QStringLiteral("AGECOB\t6\tAg. cobradora\tT"),
                            QStringLiteral("CODCCB\t4\tCarteira\tT"), QStringLiteral("CODECB\t4\tEspécie\tT"),
                            QStringLiteral("JURMOR\t12\tJuros\tT"), QStringLiteral("VLRIOF\t12\tIOF\tT"),
                            QStringLiteral("VLRORI\t12\tValor original\tT"), QStringLiteral("DESERR\t30\tErro\tT"),
                            QStringLiteral("OPEREC\t12\tOperação\tT")});
    // A title whose VALIDA is anything but "OK" is written in red in all its cells. The checks
    // come first because a closed or empty query has no current row to read.
    gdTitulos->OnCalcCellColors = [](TZGrade& g, const QString&, TZAparenciaCelula& a) {
        TZQuery* q = g.DataSet();
        if (q && q->Active() && !q->IsEmpty())
            a.texto = q->FieldByName(QStringLiteral("VALIDA")).AsString() == QLatin1String("OK") ? QColor(Qt::black)
                                                                                               : QColor(Qt::red);
    };
    gdTitulos->SetDataSet(m_dm->qrTitulos);
    static_cast<QGridLayout*>(layout())->addWidget(gdTitulos, 3, 0, 1, 6);
}

QString TfrmRemTitulo::SecaoIni() const { return QStringLiteral("_frmRemTitulo") + ApelidoUsuario; }

void TfrmRemTitulo::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    QString caminho = TIniFile(ObtemArquivoIni()).ReadString(SecaoIni(), QStringLiteral("PathRem"),
                                                             QCoreApplication::applicationDirPath());
    // Stored with slashes; shown with the separators of the system it runs on.
    ComboDir->setText(QDir::toNativeSeparators(caminho));
    m_dm->AbrePortadores();
    // The refill leaves no agent chosen and sends no signal, so showing the window does not start
    // the processing of titles.
    PreenchePortadoresRemessa(lcPortador, m_dm->quPortador);
}

void TfrmRemTitulo::closeEvent(QCloseEvent* e)
{
    // Closing deletes the window, which the running export still needs, so the close is refused
    // until the export has ended.
    if (m_exportando) {
        e->ignore();
        return;
    }
    m_dm->FechaTitulos();
    m_dm->quPortador->Close();
    // Backslashes become slashes for storage: "C:\rem\a.txt" is saved as "C:/rem/a.txt", and
    // showEvent turns it back into the form of the system.
    QString caminho = ComboDir->text().trimmed();
    TIniFile(ObtemArquivoIni()).WriteString(SecaoIni(), QStringLiteral("PathRem"), caminho.replace(QLatin1Char('\\'), QLatin1Char('/')));
    QWidget::closeEvent(e);
}

void TfrmRemTitulo::lcPortadorChange()
{
    // This also moves the query to the chosen row, which PortadorAtual relies on further down.
    // With no agent chosen the list of the previous one is closed.
    if (!PosicionaPortadorRemessa(lcPortador, m_dm->quPortador)) {
        m_dm->FechaTitulos();
        return;
    }
    // The list shows the titles' values and pending instructions as the database last
    // processed them: PROCESSATITULOS runs first (as before the export), so a value changed
    // since is listed as the file will carry it. On a failure its own box has been shown and
    // the list stays closed.
    try {
        ProcessaTitulos();
    } catch (const Exception&) {
        m_dm->FechaTitulos();
        return;
    }
    m_dm->AbreTitulos(m_dm->PortadorAtual(), cbFilial->currentData().toString());
    // The total belongs to the list just opened, so the footer and the label come after
    // AbreTitulos. Amounts use the Brazilian format: 1234.5 is shown as "1.234,50".
    AtualizaRodape();
    if (m_dm->PreDescontado())
        lbTitulos->setText(QStringLiteral("Títulos pré-descontados a serem enviados. Valor total a ser lançado: ")
                           + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(m_dm->TotalPreDescontado().ParaReal(), 'f', 2));
    else
        lbTitulos->setText(QStringLiteral("Títulos a serem enviados."));
}

// The VLRTIT footer: the total of the entries of open titles (the pre-discounted value).
void TfrmRemTitulo::AtualizaRodape()
{
    gdTitulos->DefineTextoRodape(QStringLiteral("VLRTIT"),
                                 QLocale(QLocale::Portuguese, QLocale::Brazil)
                                     .toString(m_dm->TotalPreDescontado().ParaReal(), 'f', 2));
}

void TfrmRemTitulo::sbExportarClick()
{
    if (m_exportando)
        return;
    m_exportando = true;
    setEnabled(false);
    TPortadorRemessa p;
    // With no agent chosen `p` stays blank and is still passed on, so the answer to a missing
    // choice is left to the data module.
    if (PosicionaPortadorRemessa(lcPortador, m_dm->quPortador))
        p = m_dm->PortadorAtual();
    const QString filial = cbFilial->currentIndex() >= 0 ? cbFilial->currentData().toString() : QString();
    const QString arquivo = ComboDir->text().trimmed();
    // Refused for the list's inconsistencies: the list gets the focus on its VALIDA column.
    const bool inconsistente = !filial.trimmed().isEmpty() && !arquivo.isEmpty() && !p.codbco.trimmed().isEmpty()
                               && !m_dm->TitulosValidos();
    ExportaRemessa(this, pbProgresso, [&] { m_dm->Exporta(p, filial, arquivo); });
    m_exportando = false;
    // The focus moves only now, because a disabled window cannot take it and ExportaRemessa has
    // just enabled this one again.
    if (inconsistente) {
        gdTitulos->setFocus();
        gdTitulos->VaiParaCampo(QStringLiteral("VALIDA"));
    }
}
