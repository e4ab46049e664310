/*
 * Searches outgoing stock movements by branch, ECF and period, lists them read only and prints the
 * result. The window alternates between two states, switched by BloqueiaFiltros: filters open with
 * only the search enabled, or filters locked with cancel and, if rows were found, print enabled.
 * PesquisaSaidas copies the filters into a TFiltroSaidas, has the data module open QryVendas and
 * locks them; cancelling closes the query and unlocks them. The report is built on the same data
 * module, so a search has to come before a print.
 */
#include "ZVFSAIMV.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDSAIMV.h"
#include "ZVFRELAT.h"
#include "ZVRSAIMV.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QVBoxLayout>

TfrmSaidasMovimentacao* frmSaidasMovimentacao = nullptr;

static TRegistraJanela s_registro("frmSaidasMovimentacao",
                                  [](QWidget* pai) -> QWidget* { return new TfrmSaidasMovimentacao(pai); });

namespace {
// Serves both as the pop-up's list entry and as the base for resolving the chosen template in
// btImprimeClick, so the two have to stay the same text.
const QString EntradaModelos = QStringLiteral("<< RAIZ >>=\\LIVROCAIXA\\SIMPLES");

QPushButton* Botao(const char* nome, const QString& texto, const QString& dica, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    return b;
}

QDateEdit* Data(const char* nome, QWidget* pai)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

// Joins field, width, title and read-only flag with tabs: Coluna("NUMECF", 6, "Número do ECF")
// gives NUMECF, 6, Número do ECF and T.
QString Coluna(const char* campo, int largura, const QString& titulo, bool leitura = true)
{
    return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + titulo
           + (leitura ? QStringLiteral("\tT") : QStringLiteral("\tF"));
}
} // namespace

TfrmSaidasMovimentacao::TfrmSaidasMovimentacao(QWidget* pai, TdmSaidasMovimentacao* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmSaidasMovimentacao())
{
    // The window created last takes over the global pointer; the destructor clears it only if it
    // still points to the window being destroyed.
    frmSaidasMovimentacao = this;
    setObjectName(QStringLiteral("frmSaidasMovimentacao"));
    setWindowTitle(QStringLiteral("Movimentação de Saída - PAF/ECF Requisito XXVI"));
    // Closing destroys the window, so the next one opened starts again with the default filters.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    auto* filtros = new QGroupBox(this);
    auto* g = new QGridLayout(filtros);
    cbFilial = new QComboBox(filtros);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    // A branch is only chosen from the list: typed keys are dropped.
    cbFilial->installEventFilter(this);
    edECF = new QLineEdit(filtros);
    edECF->setObjectName(QStringLiteral("edECF"));
    edECF->setMaxLength(3);
    // At most three digits; the pattern also matches no digits, so the field may be left empty.
    edECF->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), edECF));
    edDataInicial = Data("edDataInicial", filtros);
    edDataFinal = Data("edDataFinal", filtros);
    g->addWidget(new QLabel(QStringLiteral("Filial:"), filtros), 0, 0);
    g->addWidget(cbFilial, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("ECF:"), filtros), 0, 2);
    g->addWidget(edECF, 0, 3);
    auto* periodo = new QGroupBox(QStringLiteral("Período"), filtros);
    auto* p = new QHBoxLayout(periodo);
    p->addWidget(new QLabel(QStringLiteral("Data Inicial"), periodo));
    p->addWidget(edDataInicial);
    p->addWidget(new QLabel(QStringLiteral("Data Final"), periodo));
    p->addWidget(edDataFinal);
    g->addWidget(periodo, 1, 0, 1, 4);
    raiz->addWidget(filtros);

    auto* botoes = new QHBoxLayout;
    btPesquisar = Botao("btPesquisar", QStringLiteral("&Pesquisar"), QStringLiteral("Pesquisa. Via teclado use F6"), this);
    btCancelar = Botao("btCancelar", QStringLiteral("&Cancelar"), QStringLiteral("Cancela a pesquisa. Via teclado use Esc."), this);
    btImprime = Botao("btImprime", QStringLiteral("&Imprimir"), QStringLiteral("Imprime. Via teclado use F8"), this);
    RBPopupMenu = new TRBPopupMenu(this);
    RBPopupMenu->setObjectName(QStringLiteral("RBPopupMenu"));
    RBPopupMenu->RBList = {EntradaModelos};
    RBPopupMenu->RBIniVar = QStringLiteral("RELMOVSAIDAS");
    RBPopupMenu->DataField = QStringLiteral("RBPATH");
    MenuPadrao = RBPopupMenu->addAction(QStringLiteral("Padrão"));
    MenuPadrao->setObjectName(QStringLiteral("MenuPadrao"));
    // A push button with a menu opens it when pressed, so with the mouse the print starts from a
    // menu item. F8 calls btImprimeClick directly and uses the template already remembered.
    btImprime->setMenu(RBPopupMenu);
    botoes->addStretch(1);
    for (QPushButton* b : {btPesquisar, btCancelar, btImprime})
        botoes->addWidget(b);
    raiz->addLayout(botoes);

    grdVendas = new TZGrade(this);
    grdVendas->setObjectName(QStringLiteral("grdVendas"));
    // The list is read only (FLGCAN, the one field left writable, only shows its tick).
    grdVendas->ReadOnly = true;
    grdVendas->Editing = false;
    grdVendas->AllowInsert = false;
    grdVendas->AllowDelete = false;
    grdVendas->SetSelected(
        {Coluna("FLGCAN", 9, QStringLiteral("Cancelado?"), false), Coluna("NOMCLI", 25, QStringLiteral("Nome do~Cliente")),
         Coluna("ULTNOM", 20, QStringLiteral("Sobrenome ou~fantasia")), Coluna("CODFIL", 6, QStringLiteral("Código da filial")),
         Coluna("NUMECF", 6, QStringLiteral("Número do ECF")), Coluna("CODSER", 6, QStringLiteral("Código da série")),
         Coluna("DATHOR", 18, QStringLiteral("Data e hora~da operação")), Coluna("VLRNOT", 12, QStringLiteral("Valor dos Itens")),
         Coluna("VLRLIQ", 12, QStringLiteral("Valor líquido~da nota")),
         Coluna("FLGEST", 10, QStringLiteral("Estado~(Cancelado/Quitado~/Em aberto)")),
         Coluna("NATURE", 20, QStringLiteral("Natureza da~operação")), Coluna("QTD_CM", 12, QStringLiteral("Quantidade Custo~Médio")),
         Coluna("VLRMOV", 12, QStringLiteral("Valor total~do item")), Coluna("NOMPRO", 25, QStringLiteral("Produto")),
         Coluna("REFPRO", 14, QStringLiteral("Referência")), Coluna("TIPPRO", 10, QStringLiteral("Tipo Produto"))});
    grdVendas->DefineColunaMarca(QStringLiteral("FLGCAN"));
    grdVendas->SetDataSet(m_dm->QryVendas);
    raiz->addWidget(grdVendas, 1);

    connect(btPesquisar, &QPushButton::clicked, this, [this] { PesquisaSaidas(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btImprime, &QPushButton::clicked, this, [this] { btImprimeClick(); });
    // The template is the one the pop-up remembers (chosen now or in an earlier session).
    connect(MenuPadrao, &QAction::triggered, this, [this] { btImprimeClick(); });
    RBPopupMenu->OnRBEventItem = [this](QAction*) { btImprimeClick(); };
    // Lets F6, F8 and Esc work whichever control has the focus. The loop reaches only the children
    // that exist by now, so it must come after all of them are built. cbFilial received its filter
    // above.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != cbFilial)
            w->installEventFilter(this);
    BloqueiaFiltros(false);
}

TfrmSaidasMovimentacao::~TfrmSaidasMovimentacao()
{
    // The grid lets go of the query before the child widgets are destroyed.
    grdVendas->SetDataSet(nullptr);
    if (frmSaidasMovimentacao == this)
        frmSaidasMovimentacao = nullptr;
}

void TfrmSaidasMovimentacao::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events can come again, for instance after the window was hidden; the defaults are set
    // only the first time, so the user's filters survive.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TfrmSaidasMovimentacao::FormShow()
{
    PreencheComboDominio(cbFilial, 31);
    // No branch is selected at first, and the search then passes an empty one.
    cbFilial->setCurrentIndex(-1);
    const QDate hoje = QDate::currentDate();
    // The period starts on the first day of the current month: a window opened on 15/03 proposes
    // 01/03.
    edDataInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    edDataFinal->setDate(ObtemUltimoDiaMes(QDateTime(hoje, QTime(0, 0))).date());
}

void TfrmSaidasMovimentacao::closeEvent(QCloseEvent* e)
{
    // The query is in the data module, so its result is closed here and not left open behind the
    // window.
    m_dm->QryVendas->Close();
    QWidget::closeEvent(e);
}

void TfrmSaidasMovimentacao::BloqueiaFiltros(bool bloqueia)
{
    for (QWidget* w : {static_cast<QWidget*>(cbFilial), static_cast<QWidget*>(edECF), static_cast<QWidget*>(edDataInicial),
                       static_cast<QWidget*>(edDataFinal)}) {
        w->setEnabled(!bloqueia);
        QPalette p = w->palette();
        // The colour comes from the application's palette because an earlier lock has already
        // overwritten the field's own Base, which could no longer give back the normal one.
        p.setColor(QPalette::Base, QApplication::palette().color(bloqueia ? QPalette::Button : QPalette::Base));
        w->setPalette(p);
    }
    btPesquisar->setEnabled(!bloqueia);
    btCancelar->setEnabled(bloqueia);
    // Depends on the query as it is now, so callers open or close it before calling this. A search
    // without rows leaves only cancel enabled.
    btImprime->setEnabled(bloqueia && m_dm->QryVendas->Active() && !m_dm->QryVendas->IsEmpty());
}

void TfrmSaidasMovimentacao::PesquisaSaidas()
{
    // Equal dates are accepted and mean a single day. After the message the filters stay open for
    // correction.
    if (edDataFinal->date() < edDataInicial->date()) {
        MostraMensagem(QStringLiteral("Data inicial do campo período não pode ser maior que a final!"), QStringLiteral("Aviso"), 1);
        return;
    }
    TFiltroSaidas f;
    // Takes the key stored with the list entry and not the text displayed.
    f.filial = cbFilial->currentIndex() < 0 ? QString() : cbFilial->currentData().toString();
    f.ecf = edECF->text();
    f.inicio = edDataInicial->date();
    f.fim = edDataFinal->date();
    m_dm->AbreVendas(f);
    grdVendas->AtualizaColunas();
    BloqueiaFiltros(true);
}

void TfrmSaidasMovimentacao::btCancelarClick()
{
    m_dm->QryVendas->Close();
    BloqueiaFiltros(false);
}

void TfrmSaidasMovimentacao::btImprimeClick()
{
    if (!btImprime->isEnabled())
        return;
    // The grid does not repaint while the report runs. The guard turns painting on again on every
    // way out, including the early return and an exception.
    grdVendas->setUpdatesEnabled(false);
    const auto retoma = qScopeGuard([this] { grdVendas->setUpdatesEnabled(true); });
    QWidget* formulario = nullptr;
    // The factory captures the module pointer alone, so the report form works on the same data as
    // the grid.
    TdmSaidasMovimentacao* dm = m_dm;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm]() -> QWidget* { return new TfrmReportSaidasMovimentacao(dm); }, formulario,
        QStringLiteral("rpSaidasMovimentacao"), QStringLiteral("dsMovimenta"), ObtemCaminhoRelatorio(EntradaModelos, RBPopupMenu->CaminhoEscolhido()),
        QString(), QString(), QString(), QString(), QString(), QString(), false, true, QString());
    if (!janela)
        return;
    // Runs modally, so the window can be deleted as soon as the call returns.
    janela->exec();
    delete janela;
}

void TfrmSaidasMovimentacao::keyPressEvent(QKeyEvent* e)
{
    // The three keys obey the same enabled states as their buttons and are used up even when the
    // action is not available. Esc works in two steps: with a result open it cancels the search,
    // and pressed again it closes the window.
    switch (e->key()) {
    case Qt::Key_F6:
        if (btPesquisar->isEnabled())
            PesquisaSaidas();
        return;
    case Qt::Key_F8:
        if (btImprime->isEnabled())
            btImprimeClick();
        return;
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            FechaForm(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool TfrmSaidasMovimentacao::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Drops a key in the branch list only when it yields a printable character: 3 is dropped,
        // while an arrow key has no text and still moves through the list. Esc passes too, as its
        // character is not printable.
        if (objeto == cbFilial && !k->text().isEmpty() && k->text().at(0).isPrint())
            return true;
        // The key goes straight to the window's handler and is then consumed. If it also reached
        // the focused control, the same Esc could travel up to the window, and after cancelling
        // the search it would close the window as well.
        if (k->key() == Qt::Key_F6 || k->key() == Qt::Key_F8 || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
