/*
 * Gathers search conditions from two tabs and lists the matching change records in a read-only
 * grid. The grid is bound to the query qrDin_AltConf in the constructor, so a search only has to
 * fill that query. Control goes from btPesquisarClick, which refuses incomplete or contradictory
 * conditions, to PesquisaAlteracoes, which copies the controls into a TFiltroAlteracoes and hands
 * it to the data module. Unticked conditions and blank dates travel as unset values. The user list
 * is loaded on the first showing, not in the constructor.
 */
#include "ZVFALTCO.h"

#include "ZVCGrade.h"
#include "ZVDALTCO.h"
#include "ZVDDOMIN.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// A static object is built before main, when no widget may exist yet, so it hands over a name and
// a factory instead of a window.
static TRegistraJanela s_registro("frmAltConf", [](QWidget* pai) { return new TfrmAltConf(pai); });

namespace {
inline QString N(const char* t) { return QString::fromUtf8(t); }

QLineEdit* NovoTexto(QWidget* pai, const char* nome, int tamanho = 0)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    // Every text of the filters is typed in upper case.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        // setText moves the cursor to the end, so its place is kept and restored; otherwise typing
        // in the middle of a word would throw the cursor out of it. setText emits textChanged but
        // not textEdited, so this handler does not call itself.
        const int p = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(p);
    });
    return e;
}

QDateEdit* NovaData(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(N(nome));
    d->setDisplayFormat(N("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    // The first date stands for "not filled": typing fills it, Delete over the whole date
    // empties it again.
    d->setMinimumDate(QDate(1900, 1, 1));
    // QDateEdit shows the special text instead of the date while it holds its minimum, so
    // 01/01/1900 appears as a blank.
    d->setSpecialValueText(N(" "));
    d->setDate(d->minimumDate());
    PermiteDataEmBranco(d);
    return d;
}

// Turns the blank state into a null QDate, which callers test with isValid: 01/01/1900 gives a
// null date, 02/01/1900 gives itself.
QDate DataPreenchida(const QDateEdit* d) { return d->date() == d->minimumDate() ? QDate() : d->date(); }

// A pair "Inicia com" / "Contém" in a group.
QGroupBox* ParTextos(QWidget* pai, const char* titulo, QLineEdit* inicia, QLineEdit* contem)
{
    auto* g = new QGroupBox(N(titulo), pai);
    auto* f = new QFormLayout(g);
    f->addRow(N("Inicia com"), inicia);
    f->addRow(N("Contém"), contem);
    return g;
}

// Ties a condition to its tick box. The colour comes from the application palette each time, not
// from the widget, so the normal Base returns after any number of toggles.
void Habilita(QCheckBox* ck, QWidget* w)
{
    w->setEnabled(ck->isChecked());
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(ck->isChecked() ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}

// Each entry is split by tabs: field name, width, heading and a T/F mark, as in NOMMAQ, 15,
// Máquina, T.
const char* const ColunasAlteracoes[] = {
    "TABELA\t15\tTabela\tT",       "DATOPE\t18\tData\tT",         "APEUSU\t10\tUsuário\tT",
    "NOMMAQ\t15\tMáquina\tT",      "USEROS\t12\tUsuário SO\tT",   "VERBAS\t8\tVersão Base\tT",
    "VERSIS\t10\tVersão Sistema\tT", "NOMSIS\t12\tNome Sistema\tT", "DE\t20\tDe\tT",
    "PARA\t20\tPara\tT",           "COLUNA\t15\tColuna\tT",       "OPERACAO\t10\tOperação\tT",
};
}  // namespace

TfrmAltConf::TfrmAltConf(QWidget* pai) : QWidget(pai), m_dm(CriaDmAltConf())
{
    setObjectName(N("frmAltConf"));
    setWindowTitle(N("Visualizar Alterações de Configurações"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(685);
    auto* v = new QVBoxLayout(this);
    auto* abas = new QTabWidget(this);
    abas->setObjectName(N("pcFiltros"));
    abas->addTab(MontaFiltros(), N("Filtros"));
    abas->addTab(MontaOutrosFiltros(), N("Outros Filtros"));
    v->addWidget(abas);
    auto* botoes = new QHBoxLayout();
    btPesquisar = new QPushButton(N("&Pesquisar"), this);
    btPesquisar->setObjectName(N("btPesquisar"));
    btCancelar = new QPushButton(N("&Cancelar"), this);
    btCancelar->setObjectName(N("btCancelar"));
    btCancelar->setEnabled(false);
    botoes->addStretch(1);
    botoes->addWidget(btPesquisar);
    botoes->addWidget(btCancelar);
    v->addLayout(botoes);
    grdAlteracoes = new TZGrade(this);
    grdAlteracoes->setObjectName(N("grdAlteracoes"));
    grdAlteracoes->ReadOnly = true;
    grdAlteracoes->Editing = false;
    grdAlteracoes->AllowInsert = false;
    grdAlteracoes->AllowDelete = false;
    grdAlteracoes->setWordWrap(true);
    grdAlteracoes->SetDataSet(m_dm->qrDin_AltConf);
    QStringList colunas;
    for (const char* c : ColunasAlteracoes)
        colunas << N(c);
    grdAlteracoes->SetSelected(colunas);
    v->addWidget(grdAlteracoes, 1);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(800, 560);
}

TfrmAltConf::~TfrmAltConf()
{
    // Closes the query the grid was showing but does not delete the data module.
    if (m_dm)
        m_dm->qrDin_AltConf->Close();
}

QWidget* TfrmAltConf::MontaFiltros()
{
    auto* w = new QWidget(this);
    auto* g = new QGridLayout(w);
    ckUsuario = new QCheckBox(N("Usuário"), w);
    ckUsuario->setObjectName(N("ckUsuario"));
    cbUsuario = new QComboBox(w);
    cbUsuario->setObjectName(N("cbUsuario"));
    g->addWidget(ckUsuario, 0, 0);
    g->addWidget(cbUsuario, 0, 1);
    auto* periodo = new QGroupBox(N("Período da Alteração"), w);
    auto* fp = new QFormLayout(periodo);
    dtInicial = NovaData(periodo, "dtInicial");
    dtFinal = NovaData(periodo, "dtFinal");
    fp->addRow(N("Inicial"), dtInicial);
    fp->addRow(N("Final"), dtFinal);
    g->addWidget(periodo, 1, 0, 1, 2);
    ckTabela = new QCheckBox(N("Tabela:"), w);
    ckTabela->setObjectName(N("ckTabela"));
    edTabela = NovoTexto(w, "edTabela", 15);
    g->addWidget(ckTabela, 2, 0);
    g->addWidget(edTabela, 2, 1);
    ckOperacao = new QCheckBox(N("Operação"), w);
    ckOperacao->setObjectName(N("ckOperacao"));
    cbOperacao = new QComboBox(w);
    cbOperacao->setObjectName(N("cbOperacao"));
    // The visible word and the stored letter are separate: choosing EXCLUSÃO makes currentData
    // return E, which is what PesquisaAlteracoes sends.
    cbOperacao->addItem(N("ALTERAÇÃO"), N("A"));
    cbOperacao->addItem(N("EXCLUSÃO"), N("E"));
    cbOperacao->addItem(N("INCLUSÃO"), N("I"));
    cbOperacao->setCurrentIndex(-1);
    g->addWidget(ckOperacao, 3, 0);
    g->addWidget(cbOperacao, 3, 1);
    edDeInicia = NovoTexto(w, "edDeInicia");
    edDeContem = NovoTexto(w, "edDeContem");
    edParaInicia = NovoTexto(w, "edParaInicia");
    edParaContem = NovoTexto(w, "edParaContem");
    edColunaInicia = NovoTexto(w, "edColunaInicia");
    edColunaContem = NovoTexto(w, "edColunaContem");
    g->addWidget(ParTextos(w, "Alteração &De:", edDeInicia, edDeContem), 0, 2, 2, 1);
    g->addWidget(ParTextos(w, "Alteração &Para:", edParaInicia, edParaContem), 0, 3, 2, 1);
    g->addWidget(ParTextos(w, "Colu&na", edColunaInicia, edColunaContem), 2, 2, 2, 1);
    // toggled fires only on a change, so Habilita is called once by hand to set the starting look.
    // The lambda copies ck and alvo explicitly because C++17 does not let it capture a structured
    // binding directly.
    for (auto [ck, alvo] : {std::pair<QCheckBox*, QWidget*>{ckUsuario, cbUsuario}, {ckTabela, edTabela}, {ckOperacao, cbOperacao}}) {
        Habilita(ck, alvo);
        connect(ck, &QCheckBox::toggled, this, [ck = ck, alvo = alvo] { Habilita(ck, alvo); });
    }
    return w;
}

QWidget* TfrmAltConf::MontaOutrosFiltros()
{
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    edUsuarioSOInicia = NovoTexto(w, "edUsuarioSOInicia");
    edUsuarioSOContem = NovoTexto(w, "edUsuarioSOContem");
    edMaquinaInicia = NovoTexto(w, "edMaquinaInicia");
    edMaquinaContem = NovoTexto(w, "edMaquinaContem");
    edVersaoInicia = NovoTexto(w, "edVersaoInicia");
    edVersaoContem = NovoTexto(w, "edVersaoContem");
    h->addWidget(ParTextos(w, "Usuário &Sistema Operacional:", edUsuarioSOInicia, edUsuarioSOContem));
    h->addWidget(ParTextos(w, "&Máquina:", edMaquinaInicia, edMaquinaContem));
    h->addWidget(ParTextos(w, "&Versão do Sistema:", edVersaoInicia, edVersaoContem));
    return w;
}

void TfrmAltConf::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_primeiraVez)
        return;
    // The flag falls before the load, so a failed load shows its message once and is not tried
    // again at the next showing.
    m_primeiraVez = false;
    try {
        PreencheComboDominio(cbUsuario, 39);
    } catch (const std::exception& ex) {
        MostraMensagem(MensagemExcecao(ex), N("Erro"), 0);
    }
    // Outside the try, so no user is preselected whether the load worked or failed.
    cbUsuario->setCurrentIndex(-1);
}

void TfrmAltConf::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F4 && btPesquisar->isEnabled()) {
        btPesquisarClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        FechaForm(this);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmAltConf::btPesquisarClick()
{
    // A search started with F4 leaves the focus in the field being typed in; moving it on makes
    // that field finish its edit before the values are read.
    focusNextChild();
    if (ckUsuario->isChecked() && cbUsuario->currentText().trimmed().isEmpty()) {
        MostraMensagem(N("Selecione o usuário"), N("Aviso"), 1);
        return;
    }
    // The name final is reserved only in certain places in C++, so it can be a variable here. The
    // order is compared only when both dates are filled: 10/05 to 10/05 passes, 11/05 to 10/05 is
    // refused, and one date alone is accepted.
    const QDate inicial = DataPreenchida(dtInicial), final = DataPreenchida(dtFinal);
    if (inicial.isValid() && final.isValid() && final < inicial) {
        MostraMensagem(N("Data inicial não pode ser maior que a data final"), N("Erro"), 0);
        return;
    }
    if (ckTabela->isChecked() && edTabela->text().trimmed().isEmpty()) {
        MostraMensagem(N("Informe a tabela"), N("Aviso"), 1);
        return;
    }
    PesquisaAlteracoes();
    btCancelar->setEnabled(true);
}

// Conditions with a tick box enter the filter only when ticked; the text pairs go in as typed,
// blank or not. The checks belong to btPesquisarClick, so a direct call skips them.
void TfrmAltConf::PesquisaAlteracoes()
{
    TFiltroAlteracoes f;
    if (ckUsuario->isChecked())
        f.usuario = cbUsuario->currentText();
    f.inicial = DataPreenchida(dtInicial);
    f.final = DataPreenchida(dtFinal);
    if (ckTabela->isChecked())
        f.tabela = edTabela->text();
    f.deInicia = edDeInicia->text();
    f.deContem = edDeContem->text();
    f.paraInicia = edParaInicia->text();
    f.paraContem = edParaContem->text();
    f.colunaInicia = edColunaInicia->text();
    f.colunaContem = edColunaContem->text();
    // Operação ticked without a choice has index -1 and leaves f.operacao at its default.
    if (ckOperacao->isChecked() && cbOperacao->currentIndex() >= 0)
        f.operacao = cbOperacao->currentData().toString();
    f.usuarioSOInicia = edUsuarioSOInicia->text();
    f.usuarioSOContem = edUsuarioSOContem->text();
    f.maquinaInicia = edMaquinaInicia->text();
    f.maquinaContem = edMaquinaContem->text();
    f.versaoInicia = edVersaoInicia->text();
    f.versaoContem = edVersaoContem->text();
    try {
        m_dm->Pesquisa(f);
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), N("Erro"), 0);
        return;
    }
    // An empty result is closed again before the message, so the grid is not left on an open query
    // without rows.
    if (m_dm->qrDin_AltConf->IsEmpty()) {
        m_dm->qrDin_AltConf->Close();
        MostraMensagem(N("Nenhuma Alteração de Configuração satisfaz a condição."), N("Aviso"), 1);
    }
}

void TfrmAltConf::btCancelarClick()
{
    btCancelar->setEnabled(false);
    m_dm->qrDin_AltConf->Close();
}
