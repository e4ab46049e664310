// TfrmPromocoes: "O&K", the save of the working set and the promotions report.
#include "ZvfPromo.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVFRELAT.h"
#include "ZVFRPROMO.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"
#include "ZvdPromo.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <memory>

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

// Keeps the arrow of the "O&K" drop-down enabled and disabled with the button.
class TSegueBotaoOKPromo : public QObject {
public:
    TSegueBotaoOKPromo(QWidget* botao, QWidget* seta) : QObject(seta), m_seta(seta)
    {
        botao->installEventFilter(this);
        m_seta->setEnabled(botao->isEnabled());
    }
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::EnabledChange)
            m_seta->setEnabled(static_cast<QWidget*>(objeto)->isEnabled());
        return false;
    }

private:
    QWidget* m_seta;
};

// The box layout that holds a widget, looked for from a window's layout down.
QBoxLayout* LayoutDoBotao(QLayout* layout, QWidget* botao)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == botao)
            return qobject_cast<QBoxLayout*>(layout);
        if (QBoxLayout* interno = LayoutDoBotao(item->layout(), botao))
            return interno;
    }
    return nullptr;
}
} // namespace

// ------------------------------------------------------------------ "O&K" and its menu

void TfrmPromocoes::MontaMenuGrava()
{
    pmOK = new TRBPopupMenu(this);
    pmOK->setObjectName(QStringLiteral("pmOK"));
    pmOK->RBIniVar = QStringLiteral("RecepcaoProdutos");
    pmOK->RBList = {QStringLiteral("MenuItemSalvaImprime=\\PromocaoProdutos")};
    MenuItemSalva = pmOK->addAction(QStringLiteral("Salva"));
    MenuItemSalva->setObjectName(QStringLiteral("MenuItemSalva"));
    MenuItemSalva->setCheckable(true);
    MenuItemSalva->setChecked(true);
    auto* mnSalvaImprime = new QMenu(QStringLiteral("Salva e Imprime"), pmOK);
    mnSalvaImprime->setObjectName(QStringLiteral("mnSalvaImprime"));
    MenuItemSalvaImprime = pmOK->addMenu(mnSalvaImprime);
    MenuItemSalvaImprime->setObjectName(QStringLiteral("MenuItemSalvaImprime"));
    MenuItemSalvaImprime->setCheckable(true);
    MenuPadrao = mnSalvaImprime->addAction(S("Padrão"));
    MenuPadrao->setObjectName(QStringLiteral("MenuPadrao"));

    btMenuOK = new QToolButton(this);
    btMenuOK->setObjectName(QStringLiteral("btMenuOK"));
    btMenuOK->setArrowType(Qt::DownArrow);
    btMenuOK->setPopupMode(QToolButton::InstantPopup);
    btMenuOK->setMenu(pmOK);
    if (QBoxLayout* l = LayoutDoBotao(layout(), btOK))
        l->insertWidget(l->indexOf(btOK) + 1, btMenuOK);
    new TSegueBotaoOKPromo(btOK, btMenuOK);

    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(MenuItemSalva, &QAction::triggered, this, [this] { MenuItemSalvaClick(); });
    connect(MenuPadrao, &QAction::triggered, this, [this] { MenuPadraoClick(); });
    pmOK->OnRBEventItem = [this](QAction*) { MenuPadraoClick(pmOK->CaminhoEscolhido()); };
}

void TfrmPromocoes::MenuItemSalvaClick()
{
    MenuItemSalva->setChecked(true);
    MenuItemSalvaImprime->setChecked(false);
    m_imprime = false;
    m_modeloImpressao.clear();
    btOKClick();
}

void TfrmPromocoes::MenuPadraoClick(const QString& modelo)
{
    MenuItemSalva->setChecked(false);
    MenuItemSalvaImprime->setChecked(true);
    m_imprime = true;
    m_modeloImpressao = modelo;
    btOKClick();
}

// The grid on the last day's column and the focus moved on, so the cell being typed is
// posted; a failed save goes to the program's handling of database errors.
bool TfrmPromocoes::btOKClick()
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active())
        return false;
    if (!q->IsEmpty())
        GridPromocoes->VaiParaCampo(QStringLiteral("DATVAL"));
    focusNextChild();
    bool gravou = false;
    try {
        gravou = Grava();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        // The set's own handler (the database-error dialog of the started program), else the
        // program-wide one, else the error box.
        const TTratamentoErroAtualizacao trata =
            q->OnErrorAtualizacao ? q->OnErrorAtualizacao : TratamentoErroAtualizacaoPadrao();
        if (trata) {
            try {
                trata(*q, e);
            } catch (const Exception&) {
            }
        } else {
            MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        }
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
    }
    setUpdatesEnabled(true);
    if (gravou)
        VoltaPesquisa();
    return gravou;
}

// ------------------------------------------------------------------ the save

bool TfrmPromocoes::Grava()
{
    TZQuery* q = m_dm->quPromocoes;
    if (!q->Active())
        return false;
    if (QWidget* foco = QApplication::focusWidget(); foco && GridPromocoes->isAncestorOf(foco))
        focusNextChild();
    const bool desenhava = updatesEnabled();
    setUpdatesEnabled(false);
    const auto desenha = qScopeGuard([this, desenhava] { setUpdatesEnabled(desenhava); });
    q->DisableControls();
    bool congelado = true;
    const auto descongela = [q, &congelado] {
        if (congelado) {
            congelado = false;
            q->EnableControls();
        }
    };
    const auto garante = qScopeGuard(descongela);
    q->CheckBrowseMode();
    Renumera();
    m_dm->RestauraRemovidosTodos();
    m_dm->ExpandeTodos();
    m_dm->ExcluiTodos();
    Renumera();
    const QString erros = m_dm->VerificaPromocoes(QDate::currentDate());
    if (!erros.isEmpty()) {
        MostraMensagem(erros, QStringLiteral("Aviso"), 1);
        descongela();
        FinalizaGravacao();
        return false;
    }
    try {
        GravaConjunto();
        descongela();
        RecarregaConjunto();
    } catch (...) {
        // Nothing of this save stays: the set is read again and the error goes on up.
        descongela();
        try {
            RecarregaConjunto();
        } catch (const std::exception& e) {
            GravaLogErro(QString::fromUtf8(e.what()), windowTitle(), objectName());
        }
        throw;
    }
    FinalizaGravacao();
    return true;
}

// Writes the set, shows the updates that were passed over and prints what was committed.
void TfrmPromocoes::GravaConjunto()
{
    for (const QString& falha : m_dm->GravaPromocoes())
        MostraMensagem(falha, QStringLiteral("Erro"), 0);
    if (m_imprime)
        ImprimePromocoes();
}

// The set read again with the same statement, filtered and formatted; pending changes of a
// save that failed go with it.
void TfrmPromocoes::RecarregaConjunto()
{
    TZQuery* q = m_dm->quPromocoes;
    if (q->Active()) {
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
    }
    q->SetFiltered(false);
    q->Close();
    AbreConjunto();
}

// After a save that did not raise: removed rows hidden again, the columns as the detail view
// wants them, the rows numbered, the first one current.
void TfrmPromocoes::FinalizaGravacao()
{
    TZQuery* q = m_dm->quPromocoes;
    m_dm->AnexaFiltroRemovidos();
    MarcaColunasSomenteLeitura();
    if (m_detalhe) {
        for (const char* c : {"DESMAT", "ESPMAT"})
            if (TZField* f = q->FindField(QString::fromLatin1(c)))
                f->Visible = false;
        GridPromocoes->AtualizaColunas();
    }
    Renumera();
    q->First();
}

// The report over the set as committed, in the preview; the print request is spent.
void TfrmPromocoes::ImprimePromocoes()
{
    const auto limpa = qScopeGuard([this] {
        m_imprime = false;
        m_modeloImpressao.clear();
    });
    QWidget* formulario = nullptr;
    TdmPromocoes* dm = m_dm;
    std::unique_ptr<TFRMRELATORIOS> janela(TFRMRELATORIOS::CriaRelatorio(
        nullptr, [dm]() -> QWidget* { return new TfrmReportPromocao(dm); }, formulario, QStringLiteral("rpPromocao"),
        QStringLiteral("dsPromocao"), ObtemCaminhoRelatorio(pmOK->RBList.value(0), m_modeloImpressao), QString(), QString(),
        QString(), QString(), QString(), QString(), false, true, QString()));
    janela->exec();
}
