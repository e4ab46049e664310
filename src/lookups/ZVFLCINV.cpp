/*
 * Lets the user find one inventory by branch and sequence number, through a search dialog that is
 * created once and shared. A panel of filters, built in the constructor, is copied into a filter
 * record when the search button is pressed; the data module turns that record into the query, and
 * the base class shows the rows and keeps the chosen key. Callers enter through
 * LocalizaInventario. The combos for users, branch and stock are filled each time the window is
 * shown, so they hold no entries before that.
 */
#include "ZVFLCINV.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCGRA.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaInv* frmAchaInv = nullptr;

// Builds the window on first use and returns the same one afterwards. It has no parent widget, so
// no other window deletes it.
TfrmAchaInv* CriaFrmAchaInv()
{
    if (!frmAchaInv)
        frmAchaInv = new TfrmAchaInv(nullptr, CriaDmAchaInv());
    return frmAchaInv;
}

// Registers a factory, not a finished window: static initialisation runs before main, when no
// QApplication exists yet and a widget cannot be constructed.
static TRegistraCriacaoInicial s_registro(300, "frmAchaInv", [](QObject*) -> QObject* { return CriaFrmAchaInv(); });

namespace {
// With no entry selected the result is an invalid QVariant, which callers can tell apart from a
// real code; as a string it becomes empty.
QVariant Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData() : QVariant(); }

// Sets both Base and Button because line edits paint their background with the first and combos
// may use the second. A disabled control takes the application's button grey, so it blends into
// the panel.
void Habilita(QWidget* w, bool marcado)
{
    w->setEnabled(marcado);
    QPalette p = w->palette();
    const QColor cor = marcado ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button);
    p.setColor(QPalette::Base, cor);
    p.setColor(QPalette::Button, cor);
    w->setPalette(p);
}

// Refills the combo from a fresh run of the query while keeping the user's choice. The choice is
// matched by text, since positions can shift between runs; a name that has gone gives findText -1
// and leaves nothing selected.
void Recarrega(QComboBox* c, TZQuery* q)
{
    const QString antes = c->currentText();
    c->clear();
    q->Close();
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        c->addItem(q->FieldByName(QStringLiteral("APEUSU")).AsString());
    c->setCurrentIndex(antes.isEmpty() ? -1 : c->findText(antes));
}
} // namespace

TfrmAchaInv::TfrmAchaInv(QWidget* pai, TdmAchaInv* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaInv())
{
    setObjectName(QStringLiteral("frmAchaInv"));
    setWindowTitle(QStringLiteral("Pesquisa de Inventário"));
    resize(780, 520);
    // The order here fixes the key layout: position 0 is the branch, position 1 the sequence.
    // ExisteChave and LocalizaInventario index by the same positions, so change them together.
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")};
    TextoNenhumaEscolha = QStringLiteral("Nenhum inventário foi selecionado");
    MontaTela();
    Grade()->setObjectName(QStringLiteral("GridItens"));
    DefineConsulta(dm->dinBusca);
    Grade()->SetColunasFixas(1);
    LimpaChaveEscolhida();
}

TfrmAchaInv::~TfrmAchaInv()
{
    // Clears the shared pointer so that CriaFrmAchaInv builds a new window instead of returning a
    // deleted one. The comparison leaves the pointer alone when a separately constructed instance
    // dies.
    if (frmAchaInv == this)
        frmAchaInv = nullptr;
}

void TfrmAchaInv::MontaTela()
{
    pnFiltros->setFixedWidth(300);
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    // Builds one filter row: a titled box with a tick box, its control and an optional button. The
    // tick box pointer comes in by reference because the member is assigned here.
    auto grupo = [&](const QString& titulo, const char* nomeCaixa, QCheckBox*& caixa, QWidget* controle,
                     QWidget* extra = nullptr) {
        auto* g = new QGroupBox(titulo, pnFiltros);
        auto* l = new QHBoxLayout(g);
        caixa = new QCheckBox(g);
        caixa->setObjectName(QString::fromLatin1(nomeCaixa));
        controle->setParent(g);
        l->addWidget(caixa);
        l->addWidget(controle, 1);
        if (extra) {
            extra->setParent(g);
            l->addWidget(extra);
        }
        lp->addWidget(g);
        QCheckBox* c = caixa;
        // Captures the pointers by value, since the slot outlives this call.
        auto ajusta = [controle, extra](bool marcado) {
            Habilita(controle, marcado);
            if (extra)
                extra->setEnabled(marcado);
        };
        connect(c, &QCheckBox::toggled, this, ajusta);
        // A new tick box is unticked and emits no signal, so the disabled look has to be applied
        // by hand once.
        ajusta(false);
    };
    auto combo = [](const char* nome) {
        auto* c = new QComboBox;
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    DBREFPRO = new QLineEdit;
    DBREFPRO->setObjectName(QStringLiteral("DBREFPRO"));
    btBuscaRef = new QToolButton;
    btBuscaRef->setObjectName(QStringLiteral("btBuscaRef"));
    btBuscaRef->setText(QStringLiteral("..."));
    grupo(QStringLiteral("Item do Inventário"), "CheckBoxitem", CheckBoxitem, DBREFPRO, btBuscaRef);
    luCriador = combo("luCriador");
    grupo(QStringLiteral("Usuário que Criou"), "CheckBoxCriador", CheckBoxCriador, luCriador);
    luEncerrador = combo("luEncerrador");
    grupo(QStringLiteral("Usuário que Encerrou"), "CheckBoxEncerrador", CheckBoxEncerrador, luEncerrador);
    edTitulo = new QLineEdit;
    edTitulo->setObjectName(QStringLiteral("edTitulo"));
    grupo(QStringLiteral("Título do Inventário"), "CheckBoxTitulo", CheckBoxTitulo, edTitulo);
    edPesquisa = combo("edPesquisa");
    grupo(QStringLiteral("Filial de Pesquisa"), "CheckBoxFilial", CheckBoxFilial, edPesquisa);

    FiltroData = new TzvFiltroData(pnFiltros);
    FiltroData->setObjectName(QStringLiteral("FiltroData"));
    // The order of these two lines matters: the status handler below addresses the closing date as
    // row 1.
    FiltroData->AdicionaLinha(QStringLiteral("Criação"), QStringLiteral("INV.DATCRI"));
    FiltroData->AdicionaLinha(QStringLiteral("Encerramento"), QStringLiteral("INV.DATENC"));
    lp->addWidget(FiltroData);

    ComboBoxEstoque = combo("ComboBoxEstoque");
    grupo(QStringLiteral("Estoque"), "CheckBoxEstoque", CheckBoxEstoque, ComboBoxEstoque);
    ComboBoxStatus = combo("ComboBoxStatus");
    ComboBoxStatus->addItems({QStringLiteral("Abertos"), QStringLiteral("Encerrados")});
    // Adding items to an empty combo makes Qt select the first one, so the selection is removed
    // again to start without a status. The handler is connected later and does not see this
    // change.
    ComboBoxStatus->setCurrentIndex(-1);
    grupo(QStringLiteral("Status"), "CheckBoxStatus", CheckBoxStatus, ComboBoxStatus);
    lp->addStretch();

    // Open inventories have no closing date.
    connect(ComboBoxStatus, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i != 0)
            return;
        FiltroData->Inferior(1)->SetChecked(false);
        FiltroData->Superior(1)->SetChecked(false);
    });
    // editingFinished also fires when focus leaves the field, so an empty text is skipped to avoid
    // opening the item search while the user is just passing through.
    connect(DBREFPRO, &QLineEdit::editingFinished, this, [this] {
        if (!DBREFPRO->text().trimmed().isEmpty())
            BuscaReferencia(DBREFPRO->text());
    });
    connect(btBuscaRef, &QToolButton::clicked, this, [this] { BuscaReferencia(QString()); });
}

// Works on a copy, so the field keeps its text when the item search is cancelled.
void TfrmAchaInv::BuscaReferencia(const QString& referencia)
{
    QString ref = referencia;
    if (CriaFrmAchaGra()->LocalizaGrade(ref))
        DBREFPRO->setText(ref);
}

// ------------------------------------------------------------------ entry and search

bool TfrmAchaInv::ExisteChave() { return dm->ExisteInventario(ChaveRequerida().value(0), ChaveRequerida().value(1)); }

// Writes to the caller's variables only after Localiza succeeds; on failure both keep their
// values.
bool TfrmAchaInv::LocalizaInventario(QString& filial, QString& sequencia)
{
    QStringList chave{filial, sequencia};
    if (!Localiza(chave))
        return false;
    filial = chave[0];
    sequencia = chave[1];
    return true;
}

// Takes a snapshot of the controls. Most values travel with the state of their tick box, so a text
// left in an unticked row can be told from an active filter. The status is passed as its list
// position: 0 for Abertos, 1 for Encerrados, -1 for none.
TFiltroInventario TfrmAchaInv::Filtro() const
{
    TFiltroInventario f;
    f.filial = Codigo(edPesquisa).toString();
    f.criador = CheckBoxCriador->isChecked();
    f.apelidoCriador = luCriador->currentText();
    f.encerrador = CheckBoxEncerrador->isChecked();
    f.apelidoEncerrador = luEncerrador->currentText();
    f.titulo = CheckBoxTitulo->isChecked();
    f.textoTitulo = edTitulo->text();
    f.status = CheckBoxStatus->isChecked();
    f.situacao = ComboBoxStatus->currentIndex();
    f.estoque = CheckBoxEstoque->isChecked();
    f.estoqueEscolhido = Codigo(ComboBoxEstoque);
    f.item = CheckBoxitem->isChecked();
    f.referencia = DBREFPRO->text();
    FiltroData->MontaCondicoes(f.condicoesData);
    return f;
}

void TfrmAchaInv::btPesquisarClick()
{
    // A ticked stock filter without a selection would carry no code, so the search stops before
    // the previous result is touched.
    if (CheckBoxEstoque->isChecked() && ComboBoxEstoque->currentIndex() < 0) {
        MostraMensagem(QStringLiteral("Estoque marcado, por favor selecione o estoque."), QStringLiteral("Aviso"), 1);
        return;
    }
    // MontaSql takes no arguments and reads m_filtro, so the snapshot must be stored first.
    m_filtro = Filtro();
    MontaSql();
    ConfiguraColunas();
    // An empty result says nothing: the grid stays disabled on the empty result.
    Grade()->setEnabled(false);
    Consulta()->Open();
    // Drops the key chosen from the previous result before the empty check, so a search without
    // rows leaves no old choice behind.
    LimpaChaveEscolhida();
    if (Consulta()->IsEmpty())
        return;
    Grade()->setEnabled(true);
    Grade()->setFocus();
    if (Grade()->model())
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
    // Runs the selection handling explicitly, so the first row counts even if setting the current
    // index signalled no change.
    GradeAlterada();
}

void TfrmAchaInv::MontaSql() { dm->MontaPesquisa(m_filtro); }

void TfrmAchaInv::ConfiguraColunas()
{
    // Each entry holds the field name, the width and the title, separated by tabs.
    Grade()->SetSelected({QStringLiteral("FLGEST\t2\t.\tT"), QStringLiteral("TITINV\t40\tTítulo\tT"),
                          QStringLiteral("DATCRI\t18\tCriação\tT"), QStringLiteral("USUCRI\t10\tCriado~por\tT"),
                          QStringLiteral("DATENC\t18\tEncerramento\tT"), QStringLiteral("USUENC\t10\tEncerrado~por\tT")});
    // Status pictures: 'E' closed 50, 'C' 9, 'A' open 24, others 83.
    Grade()->DefineColunaFigura(QStringLiteral("FLGEST"), [](const QVariant& v) {
        // A null status converts to an empty string and so falls through to picture 83.
        const QString s = v.toString();
        return s == QLatin1String("E") ? 50 : s == QLatin1String("C") ? 9 : s == QLatin1String("A") ? 24 : 83;
    });
}

// ------------------------------------------------------------------ show, close, keys

void TfrmAchaInv::FormShow()
{
    Recarrega(luCriador, dm->UsuarioCriador);
    Recarrega(luEncerrador, dm->UsuarioEncerrador);
    // The codes are saved before the lists are refilled, then looked up again by code, not by
    // position. A code no longer in the list leaves the combo unselected.
    const QVariant filial = Codigo(edPesquisa), estoque = Codigo(ComboBoxEstoque);
    PreencheComboDominio(edPesquisa, 31);
    edPesquisa->setCurrentIndex(filial.isValid() ? edPesquisa->findData(filial) : -1);
    PreencheComboDominio(ComboBoxEstoque, 68);
    ComboBoxEstoque->setCurrentIndex(estoque.isValid() ? ComboBoxEstoque->findData(estoque) : -1);
    CheckBoxEncerrador->setFocus();
}

// Closes the result and both user lists; FormShow reopens the lists. The filter controls are not
// reset here.
void TfrmAchaInv::FormClose()
{
    Consulta()->Close();
    dm->UsuarioCriador->Close();
    dm->UsuarioEncerrador->Close();
}

bool TfrmAchaInv::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        bool naGrade = false;
        // Climbs the parent chain because key events may arrive at a child of the grid, such as
        // its viewport or a cell editor, and those must count as the grid too.
        for (QObject* o = objeto; o && !naGrade; o = o->parent())
            naGrade = o == Grade();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !naGrade) {
            // Before the first search Enter moves to the next control, like Tab; once a result is
            // open it confirms the choice, provided OK is enabled.
            if (!Consulta()->Active())
                focusNextChild();
            if (btOK->isEnabled())
                btOKClick();
            // The key is consumed here, so the focused control does not receive it as well. Enter
            // inside the grid goes on to the base class.
            return true;
        }
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}
