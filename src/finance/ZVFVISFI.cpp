/*
 * Shows the financial entries of one document in a single dialog that is kept and refilled for
 * each call. MostraLancamentos drives it: it checks the origin, has the document's financial data
 * brought up to date, loads entries, note and results, shows the window and closes the queries
 * afterwards. The entries query drives the detail fields through its AfterScroll hook, so they
 * follow the grid's current row. Other code reaches the window through the callback set by
 * InstalaVisualizadorFinanceiro. Because the window is reused, each call has to overwrite what the
 * previous document left in the controls.
 */
#include "ZVFVISFI.h"

#include "ZVCGrade.h"
#include "ZVDATUFIN.h"
#include "ZVDVISFI.h"
#include "ZVFATUFIN.h"
#include "ZVFVisLctos.h"
#include "ZVUDataSet.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUTelaControles.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

// When set, it takes the place of the modal loop: MostraLancamentos shows the window, calls this
// with the filled dialog and hides it again, without waiting for a user.
std::function<void(TfrmLctosFinanceiros&)> TfrmLctosFinanceiros::AoExibir;

namespace {
// A QPointer turns null when the dialog is destroyed, for instance together with its parent, so
// Janela can create a new one and never returns a dangling pointer.
QPointer<TfrmLctosFinanceiros> g_janela;

QLineEdit* Campo(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    return e;
}

// Totals keep four decimals even when they are zeros, so 12.5 is shown with the decimals 5000.
QString Total(const Currency& v) { return FormatFloat(QStringLiteral("#,##0.0000"), v.ParaReal()); }

// Creates the dialog on first use, with the top-level widget named frmMenu as parent. If no such
// widget exists at that moment the dialog has no parent, and it stays so, since later calls return
// the same instance.
TfrmLctosFinanceiros* Janela()
{
    if (!g_janela) {
        QWidget* principal = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMenu"))
                principal = w;
        g_janela = new TfrmLctosFinanceiros(principal);
    }
    return g_janela;
}

// Created once at start-up and reused by every call (its data module with it).
TRegistraCriacaoInicial s_inicial(0, "frmVisualisaLctosFinanceiros", [](QObject*) -> QObject* { return Janela(); });
} // namespace

// The data module is created in the initialiser list because CriaControles binds the grids to its
// queries. AfterScroll is set last, when the fields that MostraLinhaAtual writes to already exist.
TfrmLctosFinanceiros::TfrmLctosFinanceiros(QWidget* pai, TZConnection* conexao)
    : QDialog(pai), m_conexao(conexao), m_dm(new TdmVisualisaLctosFinanceiros(conexao, this))
{
    setObjectName(QStringLiteral("frmVisualisaLctosFinanceiros"));
    setWindowTitle(QStringLiteral("Lançamentos Financeiros"));
    setMinimumSize(552, 429);
    CriaControles();
    m_dm->qrLancamentos->AfterScroll = [this](TZQuery&) { MostraLinhaAtual(); };
}

TfrmLctosFinanceiros::~TfrmLctosFinanceiros() = default;

// Both page builders run from here, and the detail fields they create are needed by
// MostraLinhaAtual, so nothing may open the entries query before this has finished.
void TfrmLctosFinanceiros::CriaControles()
{
    auto* raiz = new QVBoxLayout(this);
    auto* gbParceiro = new QGroupBox(QStringLiteral("Parceiro"), this);
    auto* lp = new QHBoxLayout(gbParceiro);
    edCODCLI = Campo(gbParceiro, "edCODCLI");
    edNOMCLI = Campo(gbParceiro, "edNOMCLI");
    edULTNOM = Campo(gbParceiro, "edULTNOM");
    lbLancamento = new QLabel(QStringLiteral("Lançamento"), gbParceiro);
    lbInconsistente = new QLabel(QStringLiteral("Inconsistente"), gbParceiro);
    for (QLabel* l : {lbLancamento, lbInconsistente})
        l->setStyleSheet(QStringLiteral("color:red;font-weight:bold"));
    auto* rotulos = new QVBoxLayout;
    rotulos->addWidget(lbLancamento);
    rotulos->addWidget(lbInconsistente);
    lp->addWidget(edCODCLI, 1);
    lp->addWidget(edNOMCLI, 3);
    lp->addWidget(edULTNOM, 2);
    lp->addLayout(rotulos);
    raiz->addWidget(gbParceiro);
    auto* gbDocumento = new QGroupBox(QStringLiteral("Documento"), this);
    auto* ld = new QFormLayout(gbDocumento);
    edDOCUME = Campo(gbDocumento, "edDOCUME");
    edTIPLAN = Campo(gbDocumento, "edTIPLAN");
    edCODINT = Campo(gbDocumento, "edCODINT");
    ld->addRow(QStringLiteral("Número"), edDOCUME);
    ld->addRow(QStringLiteral("Tipo"), edTIPLAN);
    ld->addRow(QStringLiteral("Cód. Interno"), edCODINT);
    raiz->addWidget(gbDocumento);
    pcPaginas = new QTabWidget(this);
    pcPaginas->addTab(CriaPaginaLancamentos(), QStringLiteral("Lançamentos"));
    pcPaginas->addTab(CriaPaginaResultados(), QStringLiteral("Resultados"));
    raiz->addWidget(pcPaginas, 1);
}

QWidget* TfrmLctosFinanceiros::CriaPaginaLancamentos()
{
    auto* pagina = new QWidget(this);
    auto* l = new QVBoxLayout(pagina);
    grdLancamentos = new TZGrade(pagina);
    grdLancamentos->setObjectName(QStringLiteral("grdLancamentos"));
    grdLancamentos->ReadOnly = true;
    // The grid stays bound to this query for the life of the window; a new document only reopens
    // the query, and the columns are not defined again.
    grdLancamentos->SetDataSet(m_dm->qrLancamentos);
    grdLancamentos->SetSelected({QStringLiteral("CONTA\t25\tConta de Lançamento\tT"), QStringLiteral("CONTRA\t25\tConta de Contrapartida\tT"),
                                 QStringLiteral("NUMPAR\t6\tParcela\tT"), QStringLiteral("SUBPAR\t6\tSub-parcela\tT"),
                                 QStringLiteral("DATLAN\t10\tData do~Lançamento\tT"), QStringLiteral("VLRLAN\t14\tValor do~Lançamento\tT"),
                                 QStringLiteral("ATU_EM\t16\tData da~Atualização\tT")});
    l->addWidget(grdLancamentos, 1);
    auto* gbPlano = new QGroupBox(QStringLiteral("Plano de Contas"), pagina);
    auto* lp = new QFormLayout(gbPlano);
    edEST_CONTA = Campo(gbPlano, "edEST_CONTA");
    edEST_CONTRA = Campo(gbPlano, "edEST_CONTRA");
    lp->addRow(QStringLiteral("Conta em:"), edEST_CONTA);
    lp->addRow(QStringLiteral("Contrapartida em:"), edEST_CONTRA);
    l->addWidget(gbPlano);
    auto* gbObs = new QGroupBox(QStringLiteral("Observação"), pagina);
    auto* lo = new QVBoxLayout(gbObs);
    mmObservacao = new QTextEdit(gbObs);
    mmObservacao->setObjectName(QStringLiteral("mmObservacao"));
    mmObservacao->setReadOnly(true);
    lo->addWidget(mmObservacao);
    l->addWidget(gbObs);
    return pagina;
}

QWidget* TfrmLctosFinanceiros::CriaPaginaResultados()
{
    auto* pagina = new QWidget(this);
    auto* l = new QVBoxLayout(pagina);
    grdResultados = new TZGrade(pagina);
    grdResultados->setObjectName(QStringLiteral("grdResultados"));
    grdResultados->ReadOnly = true;
    grdResultados->SetDataSet(m_dm->qrResultados);
    grdResultados->SetSelected({QStringLiteral("CONTA\t40\tConta\tT"), QStringLiteral("LANCAMENTO\t16\tLançamento\tT\tValores"),
                                QStringLiteral("CONTRALANCAMENTO\t16\tContra~Lançamento\tT\tValores")});
    l->addWidget(grdResultados, 1);
    auto* totais = new QHBoxLayout;
    edTotalLancamento = Campo(pagina, "edTotalLancamento");
    edTotalContra = Campo(pagina, "edTotalContra");
    totais->addStretch(1);
    totais->addWidget(new QLabel(QStringLiteral("Total:"), pagina));
    totais->addWidget(edTotalLancamento);
    totais->addWidget(edTotalContra);
    l->addLayout(totais);
    return pagina;
}

// Copies the current entry into the read-only fields. A closed or empty query gives empty strings
// instead of a field access, which also clears the values of the entry shown before.
void TfrmLctosFinanceiros::MostraLinhaAtual()
{
    TZQuery* q = m_dm->qrLancamentos;
    const bool tem = q->Active() && !q->IsEmpty();
    const auto valor = [&](const char* campo) { return tem ? q->FieldByName(QString::fromLatin1(campo)).AsString() : QString(); };
    edCODCLI->setText(valor("CODCLI"));
    edNOMCLI->setText(valor("NOMCLI"));
    edULTNOM->setText(valor("ULTNOM"));
    edDOCUME->setText(valor("DOCUME"));
    edTIPLAN->setText(valor("TIPLAN"));
    edCODINT->setText(valor("CODINT"));
    edEST_CONTA->setText(valor("EST_CONTA"));
    edEST_CONTRA->setText(valor("EST_CONTRA"));
}

// Tries to refresh the document's financial data before it is shown. A missing account setting or
// an Exception ends only this step with a message: nothing is returned to the caller, which goes
// on to show the entries that can be loaded.
void TfrmLctosFinanceiros::AtualizaDocumento(const QString& origem, const QString& filial, const QString& sequen)
{
    if (!TfrmAtualizaFinanc::VerificaContasChequeTroco(m_conexao)) {
        MostraMensagem(QStringLiteral("Conta de cheque-troco não informada para alguma filial.\r\n"
                                      "Informe-a no configurador em Outros > Filiais > Contas > Outros.\r\n"
                                      "Não será feito a Atualização Financeira"),
                       QStringLiteral("Aviso"), 0);
        return;
    }
    try {
        // The update module lives only for this block, so it is destroyed both after success and
        // when the update throws.
        TdmAtualizaFinanc dm(m_conexao);
        dm.AtualizaDocumento(origem, filial, sequen);
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro atualizando financeiro. Erro: ") + e.Message(), QStringLiteral("Aviso"), 0);
    }
}

// The false result stops MostraLancamentos before the window appears. The query is closed here
// because that early return does not reach Fecha.
bool TfrmLctosFinanceiros::PreencheLancamentos(const QString& origem, const QString& filial, const QString& sequen)
{
    if (m_dm->AbreLancamentos(origem, filial, sequen)) {
        // Called directly, so the fields are filled for the first row without depending on a
        // scroll event.
        MostraLinhaAtual();
        return true;
    }
    m_dm->qrLancamentos->Close();
    MostraMensagem(QStringLiteral("Este documento não possui lançamento financeiro! Verifique!"), QStringLiteral("Atenção"), 1);
    return false;
}

void TfrmLctosFinanceiros::PreencheResultados(const QString& origem, const QString& filial, const QString& sequen)
{
    m_dm->AbreResultados(origem, filial, sequen);
    Currency lancamento, contra;
    // Controls are disabled while the totals are taken, so the grid does not follow any cursor
    // movement in the query, and enabled again before the totals are written.
    m_dm->qrResultados->DisableControls();
    m_dm->TotaisResultados(lancamento, contra);
    m_dm->qrResultados->EnableControls();
    edTotalLancamento->setText(Total(lancamento));
    edTotalContra->setText(Total(contra));
}

// The origin is compared trimmed and in upper case, so " ab " is checked as "AB", while the error
// message quotes it as it was given. numpar and subpar serve only to find the note; entries,
// results and the consistency check cover the whole document.
void TfrmLctosFinanceiros::MostraLancamentos(const QString& origemDada, const QString& filial, const QString& sequen,
                                             const QString& numpar, const QString& subpar)
{
    const QString origem = origemDada.trimmed().toUpper();
    if (!OrigemFinanceiraValida(origem)) {
        MostraMensagem(QStringLiteral("Origem de lançamento financeiro inválida: \"%1\".").arg(origemDada), QStringLiteral("Aviso"), 0);
        return;
    }
    AtualizaDocumento(origem, filial, sequen);
    if (!PreencheLancamentos(origem, filial, sequen))
        return;
    // Notes typed in the manual-entry window are stored as rich text: shown as their text.
    QString nota = m_dm->AbreObservacao(origem, filial, sequen, numpar, subpar);
    // The test looks past leading blanks for the opening mark of rich text. Other notes skip the
    // conversion and are shown as stored.
    if (nota.trimmed().startsWith(QLatin1String("{\\rtf")))
        nota = ConverteRtfTexto(nota).trimmed();
    // setPlainText keeps characters such as < and & as typed, where setText could take the note
    // for HTML.
    mmObservacao->setPlainText(nota);
    PreencheResultados(origem, filial, sequen);
    // Both labels form one warning, and setting them on each call also hides a warning left by the
    // previous document.
    const bool inconsistente = m_dm->Inconsistente(origem, filial, sequen);
    lbLancamento->setVisible(inconsistente);
    lbInconsistente->setVisible(inconsistente);
    // The window may have been left on the results page by the last call.
    pcPaginas->setCurrentIndex(0);
    if (AoExibir) {
        show();
        AoExibir(*this);
        hide();
    } else {
        // exec() blocks until the user closes the dialog, so the queries below stay open as long
        // as the grids are in use.
        exec();
    }
    m_dm->Fecha();
}

// reject() ends the exec() in MostraLancamentos, which then closes the queries; the dialog itself
// is kept for the next call.
void TfrmLctosFinanceiros::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The callback asks Janela() at each call instead of capturing a pointer, so it still works if the
// dialog was destroyed and has to be created again.
void InstalaVisualizadorFinanceiro()
{
    DefineVisualizadorFinanceiro([](const QString& origem, const QString& filial, const QString& sequen, const QString& numpar,
                                    const QString& subpar) { Janela()->MostraLancamentos(origem, filial, sequen, numpar, subpar); });
}
