/*
 * Window that takes a branch and a date range and runs the NF-e status update, with progress shown
 * in a memo. The button and F12 both lead to bt_AtualizarClick, which validates, locks the
 * controls and stays inside facade.Executa until the run is over. Events can reach the window
 * meanwhile, so m_executando blocks a second start and makes closeEvent put off the close.
 * m_fecharAoTerminar then carries that wish to the end of the click handler.
 */
#include "ZVFATUNF.h"

#include "ZVDDOMIN.h"
#include "ZVDFacadeNFE.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFacadeNFE.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmatunf", [](QWidget* pai) { return new TfrmAtuNF(pai); });

namespace {
const QColor CorInfo(255, 255, 225); // clInfoBk
const QString AvisoTitulo = QStringLiteral("Aviso");

QDateEdit* CriaData(QWidget* pai)
{
    auto* d = new QDateEdit(pai);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The minimum date stands for a blank date.
    d->setMinimumDate(QDate(1899, 12, 30));
    // QDateEdit shows this text while the date equals the minimum. It has to be a space, because
    // an empty text switches the feature off.
    d->setSpecialValueText(QStringLiteral(" "));
    PermiteDataEmBranco(d);
    return d;
}

// Works for editors made by CriaData, where the minimum date is the blank one.
bool Branca(const QDateEdit* d) { return d->date() == d->minimumDate(); }
} // namespace

TfrmAtuNF::TfrmAtuNF(QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmatunf"));
    setWindowTitle(QStringLiteral("Atualização de Status de NF-e"));
    // An accepted close deletes the window. That is why a close during a run must be refused:
    // bt_AtualizarClick still uses the members after Executa returns.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(this);

    gbFiltros = new QGroupBox(QStringLiteral("Filtros"), this);
    auto* lf = new QFormLayout(gbFiltros);
    cb_Filial = new QComboBox(gbFiltros);
    cb_DataIni = CriaData(gbFiltros);
    cb_DataFim = CriaData(gbFiltros);
    lf->addRow(QStringLiteral("Filial:"), cb_Filial);
    lf->addRow(QStringLiteral("Data Inicial:"), cb_DataIni);
    lf->addRow(QStringLiteral("Data Final"), cb_DataFim);
    l->addWidget(gbFiltros);

    auto* lb = new QHBoxLayout();
    lb->addStretch();
    bt_Atualizar = new QPushButton(QStringLiteral("&Atualizar NF-es"), this);
    bt_Atualizar->setToolTip(QStringLiteral("Confirma a ação. Via teclado use F12."));
    bt_Sair = new QPushButton(QStringLiteral("&Sair"), this);
    lb->addWidget(bt_Atualizar);
    lb->addWidget(bt_Sair);
    l->addLayout(lb);

    gbProgresso = new QGroupBox(QStringLiteral("Progresso"), this);
    auto* lp = new QVBoxLayout(gbProgresso);
    mm_Resultado = new QPlainTextEdit(gbProgresso);
    mm_Resultado->setReadOnly(true);
    lp->addWidget(mm_Resultado);
    l->addWidget(gbProgresso, 1);

    connect(bt_Atualizar, &QPushButton::clicked, this, [this] { bt_AtualizarClick(); });
    connect(bt_Sair, &QPushButton::clicked, this, [this] { bt_SairClick(); });
    for (QWidget* w : {static_cast<QWidget*>(cb_Filial), static_cast<QWidget*>(cb_DataIni),
                       static_cast<QWidget*>(cb_DataFim)})
        w->installEventFilter(this);

    PreencheComboDominio(cb_Filial, 31);
    // The combo must be filled before the search. If FilialAtual is not in it, findData gives -1,
    // nothing is selected, and ValidaFiltros refuses the run until a branch is chosen.
    cb_Filial->setCurrentIndex(cb_Filial->findData(FilialAtual));
    // Each end of the period falls back to today on its own, so a valid start without a valid end
    // gives the range from that start to today.
    if (DataInicialPeriodo.isValid())
        cb_DataIni->setDate(DataInicialPeriodo.date());
    else
        cb_DataIni->setDate(QDate::currentDate());
    if (DataFinalPeriodo.isValid())
        cb_DataFim->setDate(DataFinalPeriodo.date());
    else
        cb_DataFim->setDate(QDate::currentDate());
    HabilitaControles(true);
    resize(460, 380);
}

TfrmAtuNF::~TfrmAtuNF() = default;

void TfrmAtuNF::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    cb_Filial->setFocus();
}

bool TfrmAtuNF::eventFilter(QObject* o, QEvent* e)
{
    // Enter moves to the next control.
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            // Returning true consumes the key, so the field itself does not also react to Enter.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TfrmAtuNF::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        // During a run the button is disabled, so F12 is swallowed without effect.
        if (bt_Atualizar->isEnabled())
            bt_AtualizarClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Escape still works during a run, when the button is disabled: close() reaches
        // closeEvent, which turns it into a request to end the run.
        if (bt_Sair->isEnabled())
            bt_SairClick();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmAtuNF::closeEvent(QCloseEvent* e)
{
    if (m_executando) {
        // The run still writes into the memo: end it first, close when it has returned.
        m_fecharAoTerminar = true;
        // Spending the attempts makes Finalizado true, so a round in progress stops before its
        // next note.
        if (dmFacadeNFE)
            dmFacadeNFE->EncerraTentativas();
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

bool TfrmAtuNF::ValidaFiltros()
{
    // Shows the message, moves the focus to the field at fault and returns false, so each test can
    // pass the result straight on and the first failure is the one reported.
    const auto recusa = [](const QString& mensagem, QWidget* campo) {
        MostraMensagem(mensagem, AvisoTitulo, 1);
        campo->setFocus();
        return false;
    };
    if (cb_Filial->currentData().toString().trimmed().isEmpty())
        return recusa(QStringLiteral("Filial deve ser informada!"), cb_Filial);
    if (Branca(cb_DataIni))
        return recusa(QStringLiteral("Data inicial deve ser informada!"), cb_DataIni);
    if (Branca(cb_DataFim))
        return recusa(QStringLiteral("Data final deve ser informada!"), cb_DataFim);
    // Equal dates pass: 10/03 to 10/03 is a valid one-day range.
    if (cb_DataIni->date() > cb_DataFim->date())
        return recusa(QStringLiteral("Data final deve ser maior ou igual a data inicial!"), cb_DataFim);
    return true;
}

void TfrmAtuNF::HabilitaControles(bool habilita)
{
    for (QWidget* w : {static_cast<QWidget*>(cb_Filial), static_cast<QWidget*>(cb_DataIni),
                       static_cast<QWidget*>(cb_DataFim), static_cast<QWidget*>(bt_Atualizar),
                       static_cast<QWidget*>(bt_Sair)})
        w->setEnabled(habilita);
    for (QWidget* w : {static_cast<QWidget*>(cb_Filial), static_cast<QWidget*>(cb_DataIni),
                       static_cast<QWidget*>(cb_DataFim)}) {
        QPalette p = w->palette();
        // Without a colour group, setColor changes all of them, so the button colour also shows
        // while the field is disabled.
        p.setColor(QPalette::Base, habilita ? CorInfo : palette().color(QPalette::Button));
        w->setPalette(p);
    }
    mm_Resultado->setReadOnly(!habilita);
}

void TfrmAtuNF::bt_AtualizarClick()
{
    if (m_executando || !ValidaFiltros())
        return;
    m_executando = true;
    HabilitaControles(false);
    {
        // The inner block destroys the facade before the controls are released and before the
        // window may close.
        TFacadeNFE facade(ConexaoPadrao());
        mm_Resultado->clear();
        try {
            facade.Executa(cb_Filial->currentData().toString().trimmed(), mm_Resultado, cb_DataIni->date(),
                           cb_DataFim->date());
        } catch (const std::exception& e) {
            // The error ends up in the memo instead of leaving the slot, so the lines below still
            // unlock the window.
            mm_Resultado->appendPlainText(QStringLiteral("Erro ao atualizar NF-e: ") + MensagemExcecao(e));
        }
    }
    HabilitaControles(true);
    // Must come before close(): with the flag still set, closeEvent would refuse the close again
    // and the window would stay open.
    m_executando = false;
    if (m_fecharAoTerminar)
        close();
}

void TfrmAtuNF::bt_SairClick() { close(); }
