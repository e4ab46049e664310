/*
 * Lists sales commissions by filter and lets the user correct them in a grid before saving. The
 * form alternates between two states: a search validates the filters into a TFiltroComissao,
 * recalculates the period, opens dm->qr_Comissao and locks the filters; saving or undoing closes
 * the data and releases them again. Grid edits pass through field events that keep value and
 * percentage in step, while row moves decide which columns the current row allows. The flag
 * m_recalculando is shared by the field events, the bulk marking and the model signal, so that a
 * write by the code is not taken for one by the user.
 */
#include "ZVFCOMISS.h"

#include "ZVCGrade.h"
#include "ZVDCOMISS.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QLocale>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Ties the name "frmComissao" to a factory that passes no data module, so a window opened this way
// gets its own from CriaDmComissao in the constructor.
static TRegistraJanela s_registro("frmComissao", [](QWidget* pai) -> QWidget* { return new TfrmComissao(pai); });

namespace {

// N decodes UTF-8 and is the one to use for accented captions. L reads one character per byte,
// which suits plain ASCII such as field names and codes but would garble a text like "Comissão".
QString N(const char* t) { return QString::fromUtf8(t); }
QString L(const char* t) { return QString::fromLatin1(t); }

// The control becomes a child of the given parent, which deletes it, so the form's pointers need
// no delete of their own.
template <class T> T* Controle(QWidget* pai, const char* nome)
{
    auto* c = new T(pai);
    c->setObjectName(N(nome));
    return c;
}

// With nothing selected the result is an empty string, and ValidaPesquisa relies on that to detect
// a ticked filter without a choice.
QString Dado(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }

// The colour comes from the application palette and not from the widget's own, since the widget's
// Base has already been overwritten by an earlier call and could not give back the enabled colour.
void Pinta(QWidget* w, bool habilitado)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(habilitado ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}

// Builds a tab-separated column descriptor of field, width, title and read-only flag.
// Coluna("NUMPAR", 4, "Nr. Parcela", true) gives NUMPAR, 4, Nr. Parcela and T, with a tab between
// them.
QString Coluna(const char* campo, int largura, const char* titulo, bool leitura)
{
    return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + QLatin1Char('\t')
           + (leitura ? QLatin1Char('T') : QLatin1Char('F'));
}

// Pairs of shown text and stored code, used both by the commission filter and by the FLGEST editor
// of the grid. AjustaEdicaoLinha compares the field with "A", so changing that code here means
// changing it there too.
const QList<std::pair<const char*, const char*>> SituacoesComissao{{"Aberto", "A"}, {"Autorizado", "2"}, {"Pago", "P"},
                                                                    {"Cancelado", "C"}};
const QList<std::pair<const char*, const char*>> TiposComissao{
    {"Líquido ao Vender", "0"},           {"Bruto ao Vender", "1"},          {"A receber no Vencimento", "2"},
    {"Recebido no Recebimento", "3"},     {"A receber no Recebimento", "4"}, {"Recebimento na compensação", "5"},
    {"A receber na compensação", "6"}};

// The text is what the user sees and the code travels as item data, where Dado reads it. The index
// goes back to -1 because a combo selects its first item by itself, which would look like a choice
// of the user.
void Preenche(QComboBox* c, const QList<std::pair<const char*, const char*>>& itens)
{
    for (const auto& [texto, valor] : itens)
        c->addItem(N(texto), N(valor));
    c->setCurrentIndex(-1);
}

} // namespace

// The data module is settled in the initializer list because MontaGrade already binds the grid to
// dm->qr_Comissao.
TfrmComissao::TfrmComissao(QWidget* pai, TdmComissao* d)
    : QWidget(pai)
    , dm(d ? d : CriaDmComissao())
{
    setObjectName(N("frmComissao"));
    setWindowTitle(N("Gerenciar Comissão"));
    // An accepted close destroys the form, so no pointer to it may be used after that; a close
    // refused in closeEvent leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    pnFiltros = new QGroupBox(this);
    auto* lf = new QVBoxLayout(pnFiltros);
    pcFiltros = new QTabWidget(pnFiltros);
    pcFiltros->addTab(MontaGeral(), N("&Geral"));
    lf->addWidget(pcFiltros);
    cbOrdenacao = Controle<QComboBox>(pnFiltros, "cbOrdenacao");
    cbOrdenacao->addItems({N("Data x Documento."), N("Favorecido x Documento."), N("Cliente x Documento."), N("Documento.")});
    cbOrdenacao->setCurrentIndex(0);
    lf->addWidget(new QLabel(N("Ordenação"), pnFiltros));
    lf->addWidget(cbOrdenacao);
    esquerda->addWidget(pnFiltros, 1);
    esquerda->addWidget(MontaBotoes());
    raiz->addLayout(esquerda);
    raiz->addWidget(MontaGrade(), 1);
    // Has to come after MontaBotoes and MontaGrade, as it disables buttons that those two create.
    EstadoPesquisa();
    resize(1200, 700);
}

TfrmComissao::~TfrmComissao() = default;

// ------------------------------------------------------------------ layout

void TfrmComissao::LigaCheck(QCheckBox* ck, const QList<QWidget*>& controles)
{
    // The list is captured by value because the lambda stays connected to the check box long after
    // this call has returned.
    const auto aplica = [controles](bool marcado) {
        for (QWidget* w : controles) {
            w->setEnabled(marcado);
            Pinta(w, marcado);
        }
    };
    connect(ck, &QCheckBox::toggled, this, aplica);
    // A new check box is already unticked and emits no toggled signal, so the controls are put
    // into their disabled state by hand.
    aplica(false);
}

// The variable r is the next free grid row: the last widget of a row advances it with r++, so a
// widget added to a row must go before that one. LigaCheck is called once the controls of its list
// exist.
QWidget* TfrmComissao::MontaGeral()
{
    auto* p = new QWidget(this);
    auto* g = new QGridLayout(p);
    int r = 0;
    g->addWidget(new QLabel(N("Indicador"), p), r++, 0);
    ckIndicador = Controle<QCheckBox>(p, "ckIndicador");
    ckIndicador->setText(N("Código"));
    edIndFil = Controle<QComboBox>(p, "edIndFil");
    dbComboDlgInd = Controle<QLineEdit>(p, "dbComboDlgInd");
    dbComboDlgInd->setMaxLength(6);
    dbComboDlgIndBotao = Controle<QToolButton>(p, "dbComboDlgIndBotao");
    dbComboDlgIndBotao->setText(N("..."));
    edNomInd = Controle<QLineEdit>(p, "edNomInd");
    edNomInd->setReadOnly(true);
    g->addWidget(ckIndicador, r, 0);
    g->addWidget(edIndFil, r, 1);
    g->addWidget(dbComboDlgInd, r, 2);
    g->addWidget(dbComboDlgIndBotao, r++, 3);
    g->addWidget(edNomInd, r++, 0, 1, 4);
    LigaCheck(ckIndicador, {edIndFil, dbComboDlgInd, dbComboDlgIndBotao});

    ckVendedor = Controle<QCheckBox>(p, "ckVendedor");
    ckVendedor->setText(N("Vendedor"));
    cbVendedor = Controle<QComboBox>(p, "cbVendedor");
    g->addWidget(ckVendedor, r, 0);
    g->addWidget(cbVendedor, r++, 1, 1, 3);
    LigaCheck(ckVendedor, {cbVendedor});

    g->addWidget(new QLabel(N("Período da Venda:"), p), r++, 0);
    ckDesde = Controle<QCheckBox>(p, "ckDesde");
    ckDesde->setText(N("Desde"));
    ckAte = Controle<QCheckBox>(p, "ckAte");
    ckAte->setText(N("Até"));
    dtDesde = Controle<QDateEdit>(p, "dtDesde");
    dtAte = Controle<QDateEdit>(p, "dtAte");
    for (QDateEdit* d : {dtDesde, dtAte}) {
        d->setDisplayFormat(N("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        // Today is only a starting value. The date counts for the search when its check box is
        // ticked, and ValidaPesquisa demands both ticks.
        d->setDate(QDate::currentDate());
    }
    g->addWidget(new QLabel(N("Vendas"), p), r, 0);
    g->addWidget(ckDesde, r, 1);
    g->addWidget(dtDesde, r++, 2, 1, 2);
    g->addWidget(ckAte, r, 1);
    g->addWidget(dtAte, r++, 2, 1, 2);
    LigaCheck(ckDesde, {dtDesde});
    LigaCheck(ckAte, {dtAte});

    g->addWidget(new QLabel(N("Situação"), p), r++, 0);
    ckSituacaoCom = Controle<QCheckBox>(p, "ckSituacaoCom");
    ckSituacaoCom->setText(N("Comissão"));
    ed_SituacaoCom = Controle<QComboBox>(p, "ed_SituacaoCom");
    Preenche(ed_SituacaoCom, SituacoesComissao);
    ckSituacaoPar = Controle<QCheckBox>(p, "ckSituacaoPar");
    ckSituacaoPar->setText(N("Parcela"));
    ed_situacaopar = Controle<QComboBox>(p, "ed_situacaopar");
    Preenche(ed_situacaopar, {{"Aberto", "A"}, {"Cancelado", "C"}, {"Estornado", "X"}, {"Pago", "P"}});
    g->addWidget(ckSituacaoCom, r, 0);
    g->addWidget(ed_SituacaoCom, r++, 1, 1, 3);
    g->addWidget(ckSituacaoPar, r, 0);
    g->addWidget(ed_situacaopar, r++, 1, 1, 3);
    LigaCheck(ckSituacaoCom, {ed_SituacaoCom});
    LigaCheck(ckSituacaoPar, {ed_situacaopar});

    ckFavorecido = Controle<QCheckBox>(p, "ckFavorecido");
    ckFavorecido->setText(N("Favorecido"));
    cbFavorecido = Controle<QComboBox>(p, "cbFavorecido");
    Preenche(cbFavorecido, {{"Indicador", "I"}, {"Vendedor", "V"}});
    g->addWidget(ckFavorecido, r, 0);
    g->addWidget(cbFavorecido, r++, 1, 1, 3);
    LigaCheck(ckFavorecido, {cbFavorecido});

    g->addWidget(new QLabel(N("Documento:"), p), r++, 0);
    edCODFIL = Controle<QComboBox>(p, "edCODFIL");
    edCODSER = Controle<QLineEdit>(p, "edCODSER");
    edCODSER->setMaxLength(2);
    edSUBSER = Controle<QLineEdit>(p, "edSUBSER");
    edSUBSER->setMaxLength(3);
    edNUMNOT = Controle<QLineEdit>(p, "edNUMNOT");
    edNUMNOT->setMaxLength(9);
    edNUMPAR = Controle<QLineEdit>(p, "edNUMPAR");
    edNUMPAR->setMaxLength(2);
    // The signal textEdited comes from typing and not from setText, so writing the upper-case text
    // back does not call this handler again.
    connect(edCODSER, &QLineEdit::textEdited, this, [this](const QString& t) { edCODSER->setText(t.toUpper()); });
    const QList<std::pair<const char*, QWidget*>> doc{{"Filial", edCODFIL}, {"Série", edCODSER}, {"ECF", edSUBSER},
                                                      {"Número", edNUMNOT}, {"Parcela", edNUMPAR}};
    // The document fields have no check box: their contents go to the filter as they stand, empty
    // ones included.
    for (const auto& [rotulo, w] : doc) {
        g->addWidget(new QLabel(N(rotulo), p), r, 0);
        g->addWidget(w, r++, 1, 1, 3);
    }

    g->addWidget(new QLabel(N("Cliente"), p), r++, 0);
    ckCliente = Controle<QCheckBox>(p, "ckCliente");
    ckCliente->setText(N("Código"));
    edCliFil = Controle<QComboBox>(p, "edCliFil");
    edCliCod = Controle<QLineEdit>(p, "edCliCod");
    edCliCod->setMaxLength(6);
    edCliCodBotao = Controle<QToolButton>(p, "edCliCodBotao");
    edCliCodBotao->setText(N("..."));
    edNomCli = Controle<QLineEdit>(p, "edNomCli");
    edNomCli->setReadOnly(true);
    g->addWidget(ckCliente, r, 0);
    g->addWidget(edCliFil, r, 1);
    g->addWidget(edCliCod, r, 2);
    g->addWidget(edCliCodBotao, r++, 3);
    g->addWidget(edNomCli, r++, 0, 1, 4);
    LigaCheck(ckCliente, {edCliFil, edCliCod, edCliCodBotao});
    g->setRowStretch(r, 1);

    // The signal editingFinished also comes when the field merely loses focus, so the modified
    // flag limits the lookup to typed text. It is cleared before the search because the lookup may
    // take the focus away and bring the signal a second time. An empty code starts no lookup and
    // leaves the name shown before.
    connect(dbComboDlgInd, &QLineEdit::editingFinished, this, [this] {
        if (!dbComboDlgInd->isModified())
            return;
        dbComboDlgInd->setModified(false);
        const QString c = dbComboDlgInd->text().trimmed();
        if (!c.isEmpty())
            BuscaIndicador(Dado(edIndFil), PreencheEsquerda(c, QLatin1Char(' '), 6));
    });
    // The button passes an empty branch and code, so the lookup starts without a key even when the
    // fields are filled.
    connect(dbComboDlgIndBotao, &QToolButton::clicked, this, [this] { BuscaIndicador(QString(), QString()); });
    // Works as the indicator code above: one lookup for each typed change, with the code brought
    // to the same form that ValidaPesquisa later puts in the filter.
    connect(edCliCod, &QLineEdit::editingFinished, this, [this] {
        if (!edCliCod->isModified())
            return;
        edCliCod->setModified(false);
        const QString c = edCliCod->text().trimmed();
        if (!c.isEmpty())
            BuscaCliente(Dado(edCliFil), PreencheEsquerda(c, QLatin1Char(' '), 6));
    });
    connect(edCliCodBotao, &QToolButton::clicked, this, [this] { BuscaCliente(QString(), QString()); });
    return p;
}

QWidget* TfrmComissao::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    btPesquisar = Controle<QPushButton>(w, "btPesquisar");
    btPesquisar->setText(N("&Pesquisar"));
    btDesfaz = Controle<QPushButton>(w, "btDesfaz");
    btDesfaz->setText(N("&Desfaz"));
    btOk = Controle<QPushButton>(w, "btOk");
    btOk->setText(N("O&K"));
    for (QPushButton* b : {btPesquisar, btDesfaz, btOk})
        l->addWidget(b);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    return w;
}

QWidget* TfrmComissao::MontaGrade()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    auto* barra = new QHBoxLayout;
    btReplicar = Controle<QToolButton>(w, "btReplicar");
    btReplicar->setText(N("Replicar"));
    // In this mode the button face and its arrow act apart: the face replicates to the marked rows
    // at once, and the arrow opens the menu that also offers all rows.
    btReplicar->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(btReplicar);
    acReplicarTodos = menu->addAction(N("Replicar para todos"));
    acReplicarMarcados = menu->addAction(N("Replicar para marcados"));
    btReplicar->setMenu(menu);
    btInverter = Controle<QToolButton>(w, "btInverter");
    btInverter->setText(N("Inverter ajustar"));
    btMarcarTodos = Controle<QToolButton>(w, "btMarcarTodos");
    btMarcarTodos->setText(N("Marcar todos ajustar"));
    btDesmarcarTodos = Controle<QToolButton>(w, "btDesmarcarTodos");
    btDesmarcarTodos->setText(N("Desmarcar todos ajustar"));
    btDetalhes = Controle<QToolButton>(w, "btDetalhes");
    btDetalhes->setText(N("Ativa exibição detalhada"));
    btDetalhes->setCheckable(true);
    btDetalhes->setChecked(true);
    for (QToolButton* b : {btReplicar, btInverter, btMarcarTodos, btDesmarcarTodos, btDetalhes})
        barra->addWidget(b);
    barra->addStretch();
    l->addLayout(barra);
    GridIndicadores = Controle<TZGrade>(w, "GridIndicadores");
    // The rows come from the search alone; the user may change them but not add or remove any.
    GridIndicadores->AllowInsert = false;
    GridIndicadores->AllowDelete = false;
    // The last argument locks a column for good. Columns left open here are still subject to the
    // ReadOnly of their fields, which PreparaListagem sets by permission and AjustaEdicaoLinha by
    // the situation of the current row.
    GridIndicadores->SetSelected({Coluna("VIRTUAL", 4, "Selecionar", false), Coluna("VLRPAR", 12, "Valor da Parcela", true),
                                  Coluna("DATA", 10, "Data", true),
                                  Coluna("FAVORECIDO", 30, "Favorecido", true),
                                  Coluna("NOMCLI", 30, "Nome do Cliente", true), Coluna("BASCMS", 12, "Base de Cálculo", false),
                                  Coluna("NUMNOT", 9, "Documento", true), Coluna("NUMPAR", 4, "Nr. Parcela", true),
                                  Coluna("PERCMS", 8, "% Comissão", false), Coluna("CODSER", 4, "Série", true),
                                  Coluna("FILCODPLA", 10, "Plano", true), Coluna("COMSOB", 20, "Tipo de Comissão", false),
                                  Coluna("VLRCMS", 12, "Valor Comissão", false), Coluna("FLGEST", 12, "Situação", false)});
    // VIRTUAL holds the tick of a row as "T"; the totals, the inversion and the replication test
    // for exactly that text.
    GridIndicadores->DefineColunaMarca(N("VIRTUAL"));
    TZEditorColuna situacao;
    situacao.tipo = TZEditorColuna::ecLista;
    // Texts and codes are appended in the same pass, so the two lists stay parallel: "Pago" and
    // "P" share index 2.
    for (const auto& [texto, valor] : SituacoesComissao) {
        situacao.itens << N(texto);
        situacao.valores << N(valor);
    }
    GridIndicadores->DefineEditorColuna(N("FLGEST"), situacao);
    TZEditorColuna tipo;
    tipo.tipo = TZEditorColuna::ecLista;
    for (const auto& [texto, valor] : TiposComissao) {
        tipo.itens << N(texto);
        tipo.valores << N(valor);
    }
    GridIndicadores->DefineEditorColuna(N("COMSOB"), tipo);
    l->addWidget(GridIndicadores, 1);
    GridIndicadores->SetDataSet(dm->qr_Comissao);
    connect(btReplicar, &QToolButton::clicked, this, [this] { Replicar(false); });
    connect(acReplicarTodos, &QAction::triggered, this, [this] { Replicar(true); });
    connect(acReplicarMarcados, &QAction::triggered, this, [this] { Replicar(false); });
    connect(btInverter, &QToolButton::clicked, this, [this] { InverterClick(); });
    connect(btMarcarTodos, &QToolButton::clicked, this, [this] { MarcarTodosClick(true); });
    connect(btDesmarcarTodos, &QToolButton::clicked, this, [this] { MarcarTodosClick(false); });
    // A tick of the mark column changes no field event: the totals follow the model.
    connect(GridIndicadores->Modelo(), &QAbstractItemModel::dataChanged, this, [this] {
        // While rows are marked in bulk the flag is set and this handler stays quiet; otherwise
        // each changed row would cause a new sum over the whole listing.
        if (!m_recalculando)
            AtualizaRodape();
    });
    return w;
}

void TfrmComissao::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window is shown again, and a second load would reset the
    // user's branch and seller choices.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

// A failed load is reported and the form stays open, but combos not reached by then keep no items
// to choose from.
void TfrmComissao::FormShow()
{
    try {
        for (QComboBox* c : {edIndFil, edCODFIL, edCliFil})
            PreencheComboDominio(c, 31);
        PreencheComboDominio(cbVendedor, 55);
        // Selects nothing after the load, so that Dado returns an empty string until the user
        // picks an entry.
        for (QComboBox* c : {edIndFil, edCODFIL, edCliFil, cbVendedor})
            c->setCurrentIndex(-1);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Erro"), 0);
    }
}

// ------------------------------------------------------------------ lookups

void TfrmComissao::BuscaIndicador(const QString& filial, const QString& codigo)
{
    // Local copies, because the lookup takes the key as variables and what they hold afterwards is
    // what goes to the screen.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaIndicador(fil, cod))
        return;
    // findData returns -1 for a branch that is not in the combo, which clears the selection
    // instead of leaving the former branch beside the new code.
    edIndFil->setCurrentIndex(edIndFil->findData(fil));
    dbComboDlgInd->setText(cod);
    dbComboDlgInd->setModified(false);
    // The partner's name is read from the query of the lookup's data module. Without an open query
    // holding a row the name is emptied, so that it never belongs to an earlier indicator.
    TZQuery* p = dmAchaPar ? dmAchaPar->qrDin_Parceiro : nullptr;
    edNomInd->setText(p && p->Active() && !p->IsEmpty() ? p->FieldByName(N("NOMCLI")).AsString() : QString());
}

void TfrmComissao::BuscaCliente(const QString& filial, const QString& codigo)
{
    // Same course as BuscaIndicador, but through LocalizaParceiro and into the customer controls;
    // a cancelled or failed lookup leaves them untouched.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    edCliFil->setCurrentIndex(edCliFil->findData(fil));
    edCliCod->setText(cod);
    edCliCod->setModified(false);
    TZQuery* p = dmAchaPar ? dmAchaPar->qrDin_Parceiro : nullptr;
    edNomCli->setText(p && p->Active() && !p->IsEmpty() ? p->FieldByName(N("NOMCLI")).AsString() : QString());
}

// ------------------------------------------------------------------ search

QString TfrmComissao::ValidaPesquisa(TFiltroComissao& f)
{
    // Each refusal goes through here: the tab is brought forward, the control at fault gets the
    // focus and the message is returned. An empty return from the method means that the filter is
    // complete; after a refusal f is only partly filled and must not be used.
    const auto falta = [this](QWidget* campo, const char* texto) {
        pcFiltros->setCurrentIndex(0);
        campo->setFocus();
        return N(texto);
    };
    f.indicador = ckIndicador->isChecked();
    f.filInd = Dado(edIndFil);
    f.codInd = dbComboDlgInd->text().trimmed().isEmpty() ? QString()
                                                          : PreencheEsquerda(dbComboDlgInd->text().trimmed(), QLatin1Char(' '), 6);
    // The focus goes to the branch when that is missing, and to the code only when the branch is
    // already chosen.
    if (f.indicador && (f.filInd.isEmpty() || f.codInd.isEmpty()))
        return falta(f.filInd.isEmpty() ? static_cast<QWidget*>(edIndFil) : dbComboDlgInd, "Selecione o indicador para a consulta.");
    f.vendedor = ckVendedor->isChecked();
    f.vendedorChave = Dado(cbVendedor);
    if (f.vendedor && f.vendedorChave.isEmpty())
        return falta(cbVendedor, "Selecione o vendedor para a consulta.");
    f.cliente = ckCliente->isChecked();
    f.filCli = Dado(edCliFil);
    f.codCli = edCliCod->text().trimmed().isEmpty() ? QString()
                                                    : PreencheEsquerda(edCliCod->text().trimmed(), QLatin1Char(' '), 6);
    if (f.cliente && (f.filCli.isEmpty() || f.codCli.isEmpty()))
        return falta(f.filCli.isEmpty() ? static_cast<QWidget*>(edCliFil) : edCliCod, "Selecione o cliente para a consulta.");
    f.favorecido = ckFavorecido->isChecked();
    f.tipoFavorecido = Dado(cbFavorecido);
    if (f.favorecido && f.tipoFavorecido.isEmpty())
        return falta(cbFavorecido, "Selecione o favorecido para a consulta.");
    // Equal dates pass, since a period of one day is valid. With just one box ticked this test is
    // skipped and the missing date is refused further down.
    if (ckDesde->isChecked() && ckAte->isChecked() && dtDesde->date() > dtAte->date())
        return falta(dtDesde, "As datas devem estar em ordem cronológica em Vendas");
    f.situacaoParcela = ckSituacaoPar->isChecked();
    f.flgPar = Dado(ed_situacaopar);
    if (f.situacaoParcela && f.flgPar.isEmpty())
        return falta(ed_situacaopar, "Selecione a situação da parcela para a consulta.");
    // A ticked box without a chosen situation is not refused here, unlike the installment filter:
    // the condition is simply left off.
    f.situacaoComissao = ckSituacaoCom->isChecked() && !Dado(ed_SituacaoCom).isEmpty();
    f.flgCms = Dado(ed_SituacaoCom);
    // Both limits are compulsory although they look optional on screen, because the recalculation
    // and the search need a closed period.
    if (!ckDesde->isChecked())
        return falta(ckDesde, "Informe a data inicial (desde) para a venda.");
    if (!ckAte->isChecked())
        return falta(ckAte, "Informe a data final (até) para a venda.");
    // Stretches the period over whole days: from 5 March to 5 March runs from 00:00:00 to 23:59:59
    // of that day.
    f.de = QDateTime(dtDesde->date(), QTime(0, 0, 0));
    f.ate = QDateTime(dtAte->date(), QTime(23, 59, 59));
    f.filial = Dado(edCODFIL);
    f.serie = edCODSER->text();
    f.ecf = edSUBSER->text();
    f.numero = edNUMNOT->text();
    f.parcela = edNUMPAR->text();
    // The order travels as the position in the combo, 0 for "Data x Documento." up to 3 for
    // "Documento.", so the items in the constructor cannot be rearranged without changing the
    // meaning of the number.
    f.ordem = cbOrdenacao->currentIndex();
    return QString();
}

// Needs the dates that ValidaPesquisa has put in f. It works on the current branch and the period
// alone, so the other filters do not narrow what is recalculated.
void TfrmComissao::Recalcula(const TFiltroComissao& f)
{
    try {
        dm->RecalculaComissoes(FilialAtual, f.de, f.ate);
    } catch (const Exception& e) {
        // The listing still shows the commissions as they were.
        MostraMensagem(N("Erro ao calcular comissões!\n") + e.Message(), N("Erro"), 0);
    }
}

void TfrmComissao::btPesquisarClick()
{
    // The installment is filled with blanks on the right to two characters before ValidaPesquisa
    // reads it: "1" becomes "1 ". A blank field is left as it is.
    if (!edNUMPAR->text().trimmed().isEmpty())
        edNUMPAR->setText(edNUMPAR->text().trimmed().leftJustified(2, QLatin1Char(' ')));
    TFiltroComissao f;
    const QString erro = ValidaPesquisa(f);
    if (!erro.isEmpty()) {
        MostraMensagem(erro, N("Aviso"), 1);
        return;
    }
    // Comes before the query so that the listing reads the amounts already recalculated.
    Recalcula(f);
    try {
        // Without rows, as after an error, the query is closed and the method returns before
        // PreparaListagem, so the form stays in the search state with its filters open.
        if (dm->Pesquisa(f) == 0) {
            dm->qr_Comissao->Close();
            MostraMensagem(N("Nenhum registro encontrado"), N("Aviso"), 1);
            return;
        }
    } catch (const Exception& e) {
        dm->qr_Comissao->Close();
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    PreparaListagem();
}

// Prepares the freshly opened query, so it must follow each successful search. Field locks are set
// first, events next, and the totals and first-row locks last, before the buttons are released.
void TfrmComissao::PreparaListagem()
{
    TZQuery* q = dm->qr_Comissao;
    for (const char* c : {"VLRPAR", "BASCMS", "PERCMS", "VLRCMS"})
        ConfiguraCampoNumerico(&q->FieldByName(L(c)), 10, 2, false, 0);
    const bool pode = TemPermissao(273);
    for (int i = 0; i < q->FieldCount(); ++i) {
        TZField& c = q->Fields(i);
        const QString n = c.FieldName().toUpper();
        // FLGEST_OLD_SIT is not a column of the grid but stays writable because db_situacaoCloseUp
        // records the confirmed situation in it. The three amount columns also require permission
        // 273.
        const bool editavel = n == L("VIRTUAL") || n == L("COMSOB") || n == L("FLGEST") || n == L("FLGEST_OLD_SIT")
                              || (pode && (n == L("BASCMS") || n == L("PERCMS") || n == L("VLRCMS")));
        c.ReadOnly = !editavel;
    }
    // VIRTUAL shares the handler only for the footer: CampoMudou computes no other field from it.
    for (const char* c : {"BASCMS", "PERCMS", "VLRCMS", "VIRTUAL"})
        q->FieldByName(L(c)).OnChange = [this](TZField& campo) { CampoMudou(campo); };
    // ReadOnly belongs to the field and so holds for the whole column; it has to be set anew each
    // time another row becomes current.
    q->AfterScroll = [this](TZQuery&) { AjustaEdicaoLinha(); };
    m_totalMarcado = Currency();
    SomaBase();
    AtualizaRodape();
    // The query already stood on its first row when the handler was attached, so that row is
    // adjusted by hand.
    AjustaEdicaoLinha();
    EstadoEdicao();
}

// ------------------------------------------------------------------ editing

void TfrmComissao::AjustaEdicaoLinha()
{
    TZQuery* q = dm->qr_Comissao;
    if (!q->Active() || q->IsEmpty())
        return;
    // Only an open commission can be edited. On a row with "P" the base, percentage, value and
    // type are locked even for a user with permission 273; the situation itself is not locked
    // here.
    const bool aberto = q->FieldByName(L("FLGEST")).AsString().trimmed() == L("A");
    const bool pode = TemPermissao(273);
    for (const char* c : {"BASCMS", "PERCMS", "VLRCMS"})
        q->FieldByName(L(c)).ReadOnly = !(aberto && pode);
    q->FieldByName(L("COMSOB")).ReadOnly = !aberto;
}

void TfrmComissao::CampoMudou(TZField& campo)
{
    // Writing the value fires the event of VLRCMS, which would compute the percentage again and
    // overwrite what the user has just typed. The flag ends the chain after one step.
    if (m_recalculando)
        return;
    m_recalculando = true;
    TZQuery* q = dm->qr_Comissao;
    const QString n = campo.FieldName().toUpper();
    try {
        TZField& base = q->FieldByName(L("BASCMS"));
        TZField& perc = q->FieldByName(L("PERCMS"));
        TZField& valor = q->FieldByName(L("VLRCMS"));
        // The computed field may be locked at this moment, so the lock is lifted for the write and
        // then put back as it was.
        const auto escreve = [](TZField& f, Currency v) {
            const bool ro = f.ReadOnly;
            f.ReadOnly = false;
            f.SetAsCurrency(v);
            f.ReadOnly = ro;
        };
        // Base or percentage determines the value, and a typed value determines the percentage.
        // The present percentage is handed over as well when a new one is computed.
        if (n == L("PERCMS") || n == L("BASCMS"))
            escreve(valor, ValorComissao(base.AsCurrency(), perc.AsCurrency()));
        else if (n == L("VLRCMS"))
            escreve(perc, PercentualComissao(valor.AsCurrency(), base.AsCurrency(), perc.AsCurrency()));
    } catch (...) {
        // Without this reset one failed calculation would leave the flag set, and later edits
        // would no longer update the other amounts or the footer.
        m_recalculando = false;
        throw;
    }
    m_recalculando = false;
    if (n == L("BASCMS"))
        SomaBase();
    AtualizaRodape();
}

// Adds the base of the whole listing, marked or not. It reads the rows by index, so the current
// row does not move and no scroll event runs.
void TfrmComissao::SomaBase()
{
    TZQuery* q = dm->qr_Comissao;
    Currency total;
    for (int i = 0; i < q->RecordCount(); ++i)
        total += CurrencyDeVariant(q->ValorLinha(i, q->FieldByName(L("BASCMS")).Index()));
    m_totalBase = total;
}

// The two footers count different rows: the commission adds the marked ones, the base adds the
// listing. With commissions of 10.00 marked, 20.00 unmarked and 30.00 marked, the footer of VLRCMS
// shows 40,00.
void TfrmComissao::AtualizaRodape()
{
    TZQuery* q = dm->qr_Comissao;
    if (!q->Active())
        return;
    Currency marcado;
    const int marca = q->FieldByName(L("VIRTUAL")).Index();
    const int valor = q->FieldByName(L("VLRCMS")).Index();
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValorLinha(i, marca).toString() == L("T"))
            marcado += CurrencyDeVariant(q->ValorLinha(i, valor));
    m_totalMarcado = marcado;
    SomaBase();
    // The locale is fixed, so 1234.5 appears as 1.234,50 whatever the regional settings of the
    // machine.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    GridIndicadores->DefineTextoRodape(L("VLRCMS"), br.toString(m_totalMarcado.ParaReal(), 'f', 2));
    GridIndicadores->DefineTextoRodape(L("BASCMS"), br.toString(m_totalBase.ParaReal(), 'f', 2));
}

// FLGEST_OLD_SIT holds the last confirmed situation. Going from "A" to "2" asks for confirmation:
// yes stores "2" in both fields, any other answer returns FLGEST to "A". Choosing the situation
// already confirmed asks nothing.
void TfrmComissao::db_situacaoCloseUp(const QString& codigo)
{
    TZQuery* q = dm->qr_Comissao;
    if (!q->Active() || q->IsEmpty())
        return;
    // A row already being edited is not put into edit mode again, so its other unsaved changes go
    // along with this one.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    q->FieldByName(L("FLGEST")).SetAsString(codigo);
    const QString anterior = q->FieldByName(L("FLGEST_OLD_SIT")).AsString();
    if (codigo != anterior.trimmed()) {
        if (MostraMensagem(N("Confirma alteração?"), N("Confirmação"), 3) == idYes)
            q->FieldByName(L("FLGEST_OLD_SIT")).SetAsString(codigo);
        else
            q->FieldByName(L("FLGEST")).SetAsString(anterior);
    }
    q->Post();
    // The row is still the same and no scroll occurs, so the locks are renewed here for the new
    // situation.
    AjustaEdicaoLinha();
}

// Writes the mark straight into the rows without moving the current one. The flag keeps the model
// signal from summing after each row, and a single AtualizaRodape at the end does the work.
void TfrmComissao::MarcarTodosClick(bool marca)
{
    TZQuery* q = dm->qr_Comissao;
    if (!q->Active())
        return;
    const int col = q->FieldByName(L("VIRTUAL")).Index();
    m_recalculando = true;
    for (int i = 0; i < q->RecordCount(); ++i)
        q->DefineValorMemoria(i, col, marca ? L("T") : L("F"));
    m_recalculando = false;
    AtualizaRodape();
}

void TfrmComissao::InverterClick()
{
    TZQuery* q = dm->qr_Comissao;
    if (!q->Active())
        return;
    const int col = q->FieldByName(L("VIRTUAL")).Index();
    m_recalculando = true;
    // Whatever is not "T", an empty mark included, counts as unmarked and becomes "T".
    for (int i = 0; i < q->RecordCount(); ++i)
        q->DefineValorMemoria(i, col, q->ValorLinha(i, col).toString() == L("T") ? L("F") : L("T"));
    m_recalculando = false;
    AtualizaRodape();
}

void TfrmComissao::Replicar(bool todos)
{
    TZQuery* q = dm->qr_Comissao;
    const QString campo = GridIndicadores->CampoSelecionado();
    if (!q->Active() || q->IsEmpty() || campo.isEmpty())
        return;
    // Settles an edit still open in the current row before its value is taken as the source and
    // the cursor moves on.
    q->CheckBrowseMode();
    TZField& f = q->FieldByName(campo);
    const int tipo = f.DataType();
    if (!(f.Numerico() || f.EhData() || tipo == QMetaType::QString || tipo == QMetaType::Bool)) {
        MostraMensagem(N("Este tipo de dado não pode ser replicado"), N("Aviso"), 1);
        return;
    }
    // The value is kept in a variable because f follows the current row and would give another
    // value after the first move.
    const QVariant valor = f.Value();
    const int inicio = q->RecNo();
    const int marca = q->FieldByName(L("VIRTUAL")).Index();
    // RecNo counts from 1 and ValorLinha from 0, so record i has its mark at index i - 1.
    for (int i = 1; i <= q->RecordCount(); ++i) {
        if (!todos && q->ValorLinha(i - 1, marca).toString() != L("T"))
            continue;
        // Moving to the row lets the AfterScroll handler set the locks for it, which the ReadOnly
        // test below depends on. Replicating a percentage over rows "A", "P" and "A" thus changes
        // the first and the third.
        q->SetRecNo(i);
        // A row whose situation locks the column keeps its value.
        if (q->FieldByName(campo).ReadOnly)
            continue;
        q->Edit();
        // The write fires the field's own event, so a replicated PERCMS or BASCMS also recomputes
        // VLRCMS in that row.
        q->FieldByName(campo).SetValue(valor);
        q->Post();
    }
    q->SetRecNo(inicio);
    AtualizaRodape();
    GridIndicadores->setFocus();
}

// ------------------------------------------------------------------ save, undo, states

void TfrmComissao::btOkClick()
{
    TZQuery* q = dm->qr_Comissao;
    if (!q->Active())
        return;
    const auto rolagem = q->AfterScroll;
    // Row moves during the save must not run AjustaEdicaoLinha. The guard puts the handler back on
    // each way out, the refusals and the failed save included.
    q->AfterScroll = nullptr;
    const auto religa = qScopeGuard([&] { q->AfterScroll = rolagem; });
    // Comes before UpdatesPending so that a change still open in the current row is counted.
    q->CheckBrowseMode();
    if (!q->UpdatesPending()) {
        MostraMensagem(N("Selecione pelo menos um registro para gravar comissões."), N("Aviso"), 1);
        return;
    }
    int linha = -1;
    // On a refusal the text is not empty and linha carries the record to show, which becomes the
    // current one before the message appears.
    const QString recusa = dm->VerificaMudancas(TemPermissao(274), linha);
    if (!recusa.isEmpty()) {
        q->SetRecNo(linha);
        GridIndicadores->setFocus();
        MostraMensagem(recusa, N("Aviso"), 1);
        return;
    }
    // Pending changes alone are not enough: at least one row must be marked, otherwise nothing is
    // saved and the edits remain.
    if (!dm->TemMarcados()) {
        MostraMensagem(N("Selecione pelo menos um registro para gravar comissões."), N("Aviso"), 1);
        return;
    }
    try {
        dm->Grava();
    } catch (const Exception& e) {
        // Rolled back whole (commissions and current-account entries); the edits stay on
        // screen so that the user can correct them and save again.
        MostraMensagem(N("Erro ao gravar comissões!\n") + e.Message(), N("Erro"), 0);
        return;
    }
    MostraMensagem(N("Alterações efetuadas com sucesso!"), N("Aviso"), 2);
    // Reached only after a successful save. Closing the data before EstadoPesquisa leaves the form
    // ready for a new search.
    dm->FechaTudo();
    EstadoPesquisa();
}

// Drops the listing and its unsaved edits without asking; the filters keep their contents for the
// next search.
void TfrmComissao::btDesfazClick()
{
    m_totalMarcado = Currency();
    dm->FechaTudo();
    EstadoPesquisa();
}

// Counterpart of EstadoEdicao: the same buttons switch the opposite way, so a button added to one
// list belongs in the other too.
void TfrmComissao::EstadoPesquisa()
{
    btPesquisar->setEnabled(true);
    pnFiltros->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btDesfaz, btOk, btReplicar, btInverter, btMarcarTodos,
                                                      btDesmarcarTodos, btDetalhes})
        w->setEnabled(false);
}

// The filters stay locked while a listing is open, so what they show still describes the rows on
// screen.
void TfrmComissao::EstadoEdicao()
{
    btPesquisar->setEnabled(false);
    pnFiltros->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{btDesfaz, btOk, btReplicar, btInverter, btMarcarTodos,
                                                      btDesmarcarTodos, btDetalhes})
        w->setEnabled(true);
}

void TfrmComissao::closeEvent(QCloseEvent* e)
{
    TZQuery* q = dm->qr_Comissao;
    if (q->Active()) {
        // An edit open in the current row is settled first, so that it too leads to the question.
        // Any answer but yes keeps the window and its data.
        q->CheckBrowseMode();
        if (q->UpdatesPending()
            && MostraMensagem(N("Tem certeza que deseja sair sem salvar as alterações?"), N("Confirmação"), 3) != idYes) {
            e->ignore();
            return;
        }
    }
    dm->FechaTudo();
    e->accept();
}

void TfrmComissao::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        btPesquisarClick();
        return;
    case Qt::Key_F12:
        // Harmless without a listing, since btOkClick returns at once when the query is closed.
        btOkClick();
        return;
    case Qt::Key_Escape:
        // The state of btDesfaz tells whether a listing is open: the first Esc then undoes it, and
        // a further one closes the form.
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            FechaForm(this);
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}
