/*
 * Runs the reversal of received instalments first as a trial and then for real, from one modal
 * dialog. RastreiaDocumentos and RastreiaCartoes load the data and set the mode flags, and Executa
 * shows the dialog and passes on its result. Verifica does both kinds of run and tells them apart
 * by m_verificado, which every MudaEtapa call clears. The transaction of a final run waits in
 * m_entrega until Executa moves it to the caller. Static initialisers register the dialog for
 * start-up creation and give DefineRastreio the two entry points.
 */
#include "ZVFRAOPE.h"

#include "ZVCGrade.h"
#include "ZVDRAOPE.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfrmRastreioOperacoes* frmRastreioOperacoes = nullptr;

TfrmRastreioOperacoes* CriaFrmRastreioOperacoes()
{
    if (!frmRastreioOperacoes)
        frmRastreioOperacoes = new TfrmRastreioOperacoes();
    return frmRastreioOperacoes;
}

static TRegistraCriacaoInicial s_registro(310, "frmRastreioOperacoes",
                                          [](QObject*) -> QObject* { return CriaFrmRastreioOperacoes(); });

// The callers below the receivables (the note cancellation) reach this dialog through the seam.
static const bool s_rastreio = [] {
    // The callbacks fetch the dialog when they are called, so no widget is built during static
    // initialisation, before a QApplication exists.
    DefineRastreio(
        [](const QList<TNota>& notas, bool argumento, bool porParcela, TTransacaoEscopo& transacao) {
            return CriaFrmRastreioOperacoes()->RastreiaDocumentos(notas, argumento, porParcela, transacao);
        },
        [](const QList<TRegistro>& registros, TTransacaoEscopo& transacao) {
            return CriaFrmRastreioOperacoes()->RastreiaCartoes(registros, transacao);
        });
    return true;
}();

namespace {
QString N(const char* t) { return QString::fromUtf8(t); }

// Joins one grid column description with tabs. Coluna("CANCEL", 8, "Cancelar", false) gives
// CANCEL, 8, Cancelar and F; it is the one column of the two grids described with F, the others
// end in T.
QString Coluna(const char* campo, int largura, const char* titulo, bool leitura)
{
    return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + QLatin1Char('\t')
           + (leitura ? QLatin1Char('T') : QLatin1Char('F'));
}

QToolButton* BotaoMarcacao(QWidget* pai, const char* nome, const char* texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
} // namespace

TfrmRastreioOperacoes::TfrmRastreioOperacoes(QWidget* pai, TdmRastreioOperacoes* dm)
    : QDialog(pai), m_dm(dm ? dm : CriaDmRastreioOperacoes())
{
    setObjectName(N("frmRastreioOperacoes"));
    setModal(true);
    MontaTela();
    MontaGrades();
    // Has to come after MontaTela, because it sets texts and visibility on the widgets created
    // there.
    MudaEtapa(QLatin1Char('D'));
    resize(760, 460);
}

TfrmRastreioOperacoes::~TfrmRastreioOperacoes()
{
    if (frmRastreioOperacoes == this)
        frmRastreioOperacoes = nullptr;
}

void TfrmRastreioOperacoes::MontaTela()
{
    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    imEtapa = new QLabel(this);
    imEtapa->setObjectName(N("imEtapa"));
    auto* linhas = new QVBoxLayout;
    lbLinha1 = new QLabel(this);
    lbLinha2 = new QLabel(this);
    linhas->addWidget(lbLinha1);
    linhas->addWidget(lbLinha2);
    topo->addWidget(imEtapa);
    topo->addLayout(linhas, 1);
    layout->addLayout(topo);

    tbMarcacao = new QWidget(this);
    auto* lm = new QHBoxLayout(tbMarcacao);
    lm->setContentsMargins(0, 0, 0, 0);
    btInverter = BotaoMarcacao(tbMarcacao, "btInverter", "Inverter a seleção");
    btMarcar = BotaoMarcacao(tbMarcacao, "btMarcar", "Marcar todas");
    btDesmarcar = BotaoMarcacao(tbMarcacao, "btDesmarcar", "Desmarcar todas");
    lm->addWidget(btInverter);
    lm->addWidget(btMarcar);
    lm->addWidget(btDesmarcar);
    lm->addStretch(1);
    layout->addWidget(tbMarcacao);
    gd_Documentos = new TZGrade(this);
    gd_Documentos->setObjectName(N("gd_Documentos"));
    gd_Operacoes = new TZGrade(this);
    gd_Operacoes->setObjectName(N("gd_Operacoes"));
    layout->addWidget(gd_Documentos, 1);
    layout->addWidget(gd_Operacoes, 1);

    pn_TotConta = new QGroupBox(this);
    pn_TotConta->setObjectName(N("pn_TotConta"));
    auto* lt = new QGridLayout(pn_TotConta);
    // Each total takes two grid columns, label at coluna * 2 and edit right after it: edTotal,
    // with coluna 2, has its label in column 4 and its edit in column 5.
    const auto total = [this, lt](const char* nome, const char* rotulo, int coluna) {
        auto* e = new QLineEdit(pn_TotConta);
        e->setObjectName(N(nome));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        // A read-only edit can still take the focus, and eventFilter completes its text when the
        // focus leaves.
        e->installEventFilter(this);
        lt->addWidget(new QLabel(N(rotulo), pn_TotConta), 0, coluna * 2);
        lt->addWidget(e, 0, coluna * 2 + 1);
        return e;
    };
    edDebito = total("edDebito", "Débito:", 0);
    edCredito = total("edCredito", "Crédito:", 1);
    edTotal = total("edTotal", "Total:", 2);
    layout->addWidget(pn_TotConta);

    auto* botoes = new QHBoxLayout;
    btConfirma = new QPushButton(this);
    btConfirma->setObjectName(N("btConfirma"));
    btVolta = new QPushButton(this);
    btVolta->setObjectName(N("btVolta"));
    // An auto-default button would be pressed by Enter, and QDialog would also pick one for an
    // Enter that comes from elsewhere in the dialog. Here Enter must not start a run.
    btConfirma->setAutoDefault(false);
    btVolta->setAutoDefault(false);
    botoes->addStretch(1);
    botoes->addWidget(btConfirma);
    botoes->addWidget(btVolta);
    layout->addLayout(botoes);

    connect(btConfirma, &QPushButton::clicked, this, [this] { btConfirmaClick(); });
    connect(btVolta, &QPushButton::clicked, this, [this] { btVoltaClick(); });
    // The three marking buttons share one routine and differ by its argument: -1 inverts, 1 marks
    // and 0 clears.
    connect(btInverter, &QToolButton::clicked, this, [this] { m_dm->MarcaDocumentos(-1); });
    connect(btMarcar, &QToolButton::clicked, this, [this] { m_dm->MarcaDocumentos(1); });
    connect(btDesmarcar, &QToolButton::clicked, this, [this] { m_dm->MarcaDocumentos(0); });
}

void TfrmRastreioOperacoes::MontaGrades()
{
    gd_Documentos->AllowInsert = false;
    gd_Documentos->AllowDelete = false;
    gd_Documentos->SetSelected({Coluna("CANCEL", 8, "Cancelar", false), Coluna("PARCELA", 20, "Parcela", true),
                                Coluna("TIPOPE", 12, "Tipo", true), Coluna("VLROPE", 12, "Valor", true),
                                Coluna("DATOPE", 12, "Data", true), Coluna("DOCUME", 30, "Documento", true)});
    gd_Documentos->DefineColunaMarca(N("CANCEL"));
    gd_Documentos->SetDataSet(m_dm->qr_Documentos);
    gd_Operacoes->AllowInsert = false;
    gd_Operacoes->AllowDelete = false;
    // The operations are the result of a trial, so this grid takes no edits at all, whatever its
    // columns say.
    gd_Operacoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_Operacoes->SetSelected({Coluna("NUMITE", 5, "Item", true), Coluna("VLROPE", 12, "Valor", true),
                               Coluna("DATOPE", 12, "Data", true), Coluna("DOCUME", 30, "Documento", true),
                               Coluna("OPERAC", 40, "Operação", true)});
    gd_Operacoes->SetDataSet(m_dm->qr_Operacoes);
}

void TfrmRastreioOperacoes::MudaEtapa(QChar etapa)
{
    m_etapa = etapa;
    // Going back to 'D' lets the marks change, which makes the last trial worthless. Verifica also
    // passes through here on its way to 'P', so it has to set the flag after this call.
    m_verificado = false;
    const bool documentos = etapa == QLatin1Char('D');
    CarregaImagemForm(imEtapa, documentos ? 97 : 35, 24);
    lbLinha1->setText(documentos ? N("Os seguintes documentos estão vinculados às parcelas.")
                                 : N("As seguintes operações serão realizadas."));
    lbLinha2->setText(documentos ? N("Selecione os documentos a serem cancelados.") : N("Deseja confirmar?"));
    setWindowTitle(documentos ? N("Estorno de Parcelas - Documentos Envolvidos")
                              : N("Estorno de Parcelas - Operações Que Serão Realizadas"));
    gd_Documentos->setVisible(documentos);
    tbMarcacao->setVisible(documentos);
    gd_Operacoes->setVisible(!documentos);
    pn_TotConta->setVisible(!documentos);
    // ApelidoUsuario is read at each change of step, so a value set after the dialog was created
    // still reaches the title.
    pn_TotConta->setTitle(N("Total a ser lançado na conta de diferença do usuário ") + ApelidoUsuario);
    btConfirma->setText(documentos ? N("&Verificar") : N("  O&K"));
    btVolta->setText(documentos ? N("&Cancelar") : N("   &Voltar  "));
    btVolta->setIcon(FiguraForms(documentos ? 12 : 16, 16));
}

void TfrmRastreioOperacoes::MostraTotais()
{
    const TTotaisRastreio t = m_dm->Totais();
    edDebito->setText(FormataTotalRastreio(t.debito));
    edCredito->setText(FormataTotalRastreio(t.credito));
    edTotal->setText(FormataTotalRastreio(t.total));
}

// Trial and final run call ExecutaRotinas with the same arguments and differ in how they end. A
// trial lists the operations, switches to 'P' and undoes the work; a final run keeps the work and
// accepts the dialog. A failure is undone and rethrown: btConfirmaClick shows it, while the two
// entry methods close the data module and pass it on.
void TfrmRastreioOperacoes::Verifica()
{
    TZConnection* con = m_dm->Conexao();
    // Settles a mark still being edited in the grid before the routines run; a closed query has
    // none to settle.
    if (m_dm->qr_Documentos->Active())
        m_dm->qr_Documentos->CheckBrowseMode();
    const bool final = m_verificado;
    TTransacaoEscopo transacao(con);
    // Inside a transaction of the caller every run works under a savepoint: the trial is
    // undone and a failed run is taken back without spoiling or ending the caller's work.
    QString ponto;
    try {
        // When this guard did not open the transaction but one is running, it belongs to the
        // caller. From here on a non-empty ponto means that case and selects the savepoint calls
        // below.
        if (!transacao.Abriu() && con->InTransaction()) {
            ponto = N("ZV_RASTREIO");
            con->StartSavepoint(ponto);
        }
        // The entry methods reset the number to -1, so it is drawn once per call: a trial, a
        // return to 'D', a second trial and the final run all work under one number.
        if (m_transacao < 0)
            m_transacao = m_dm->SorteiaTransacao(FilialAtual);
        m_dm->ExecutaRotinas(FilialAtual, m_transacao, m_estornaParcela, m_argumento);
        if (final) {
            if (!ponto.isEmpty())
                con->ReleaseSavepoint(ponto);
            // Hands the transaction to the member before the local guard goes out of scope. Inside
            // a caller's transaction the released savepoint has already left the work there.
            m_entrega = transacao.Entrega();
            accept();
            return;
        }
        // The list and the totals have to be read before the undo below, which takes back the rows
        // the trial wrote.
        m_dm->ListaOperacoes(FilialAtual, m_transacao);
        MudaEtapa(QLatin1Char('P'));
        MostraTotais();
        if (!ponto.isEmpty()) {
            con->RollbackToSavepoint(ponto);
            con->ReleaseSavepoint(ponto);
        }
        transacao.Rollback();
        // Set last, after MudaEtapa has cleared it and the undo has succeeded. If the undo throws,
        // the handler leaves the flag false and the next press is again a trial.
        m_verificado = true;
    } catch (...) {
        if (!ponto.isEmpty() && con->InTransaction()) {
            // An error while undoing is swallowed so that the throw at the end still carries the
            // error that stopped the run.
            try {
                con->RollbackToSavepoint(ponto);
                con->ReleaseSavepoint(ponto);
            } catch (...) {
            }
        }
        transacao.Rollback();
        // A failed run leaves nothing verified (the next press runs a trial again) and no
        // list of an earlier trial on screen.
        m_verificado = false;
        m_dm->qr_Operacoes->Close();
        MostraTotais();
        throw;
    }
}

void TfrmRastreioOperacoes::btConfirmaClick()
{
    // The step is not changed on an error. After a failed final run the dialog stays on 'P', but
    // m_verificado is false, so the next press runs a trial and not the final run.
    try {
        Verifica();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Erro"), 0);
    }
}

void TfrmRastreioOperacoes::btVoltaClick()
{
    // m_voltar is false when the dialog opened straight on 'P', for cards or when there was no
    // document to mark. There is then no step to return to, and the button closes the dialog.
    if (m_etapa == QLatin1Char('P') && m_voltar)
        MudaEtapa(QLatin1Char('D'));
    else
        reject();
}

bool TfrmRastreioOperacoes::Executa(TTransacaoEscopo& transacao)
{
    // The dialog is reused, so a transaction left by an earlier call must not pass for this one's
    // result. The entry methods have run at most a trial by now, and a trial does not fill
    // m_entrega.
    m_entrega.Rollback();
    const bool ok = exec() == QDialog::Accepted;
    // Only a transaction the final run opened is handed over; inside the caller's own one
    // the work stays there and the caller's guard is left as it was.
    if (ok && m_entrega.Abriu())
        transacao = m_entrega.Entrega();
    m_entrega.Rollback();
    // Closed on acceptance and on cancelling alike, so the next call starts from closed data.
    m_dm->Fecha();
    return ok;
}

// Returns true without showing anything, and without touching transacao, when AbreVendas finds
// nothing to work on. Otherwise the result is that of the dialog, true after a successful final
// run.
bool TfrmRastreioOperacoes::RastreiaDocumentos(const QList<TNota>& notas, bool argumento, bool porParcela,
                                               TTransacaoEscopo& transacao)
{
    m_estornaParcela = true;
    m_argumento = argumento;
    m_voltar = true;
    m_verificado = false;
    try {
        if (m_dm->AbreVendas(notas, porParcela) == 0) {
            m_dm->Fecha();
            return true;
        }
        const int documentos = m_dm->AbreDocumentos();
        m_transacao = -1;
        MudaEtapa(QLatin1Char('D'));
        // With no document to mark, step 'D' has nothing to ask: the trial runs at once and the
        // dialog opens on 'P'. An error of that trial goes to the caller, as the dialog is not yet
        // open to show it.
        if (documentos == 0) {
            m_voltar = false;
            Verifica();
        }
    } catch (...) {
        m_dm->Fecha();
        throw;
    }
    return Executa(transacao);
}

// Cards have no marking step, so the trial always runs before the dialog opens and m_voltar stays
// false. With m_estornaParcela false the routines are told not to reverse the instalments
// themselves.
bool TfrmRastreioOperacoes::RastreiaCartoes(const QList<TRegistro>& registros, TTransacaoEscopo& transacao)
{
    m_estornaParcela = false;
    m_argumento = false;
    m_voltar = false;
    m_verificado = false;
    try {
        // The reused module may still hold the sales of an earlier RastreiaDocumentos call; they
        // have no part in a run for cards.
        m_dm->qr_Vendas->Close();
        m_dm->AbreCartoes(registros);
        m_transacao = -1;
        MudaEtapa(QLatin1Char('D'));
        Verifica();
    } catch (...) {
        m_dm->Fecha();
        throw;
    }
    return Executa(transacao);
}

void TfrmRastreioOperacoes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (AoMostrar)
        QTimer::singleShot(0, this, [this] {
            // Tested again because the hook can be cleared between the show and the moment the
            // timer fires.
            if (AoMostrar)
                AoMostrar(*this);
        });
}

void TfrmRastreioOperacoes::keyPressEvent(QKeyEvent* e)
{
    // QDialog would reject on Esc. Going through btVoltaClick makes it return from 'P' to 'D'
    // first where that step exists.
    if (e->key() == Qt::Key_Escape) {
        btVoltaClick();
        return;
    }
    // Enter moves to the next control, except in a grid, where it goes on to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !qobject_cast<TZGrade*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Completes the text of an edit that loses the focus, then lets the event go on, since the edit
// needs it for its own focus handling.
bool TfrmRastreioOperacoes::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut)
        if (auto* edit = qobject_cast<QLineEdit*>(o))
            edit->setText(CompletaVirgulaRastreio(edit->text()));
    return QDialog::eventFilter(o, e);
}
