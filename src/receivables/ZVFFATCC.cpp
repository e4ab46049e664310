/*
 * Shows current-account balances that can be billed, lets the user mark rows and set bearer and
 * discount, then bills each marked customer. The window alternates between two states set by
 * DefineEstado: filters open with the list locked, or the list open with the filters locked. A
 * search freezes the criteria and cut-off date in m_criterios and m_corte, and billing reads those
 * rather than the widgets. Rows live in the data module's qrDinPes, whose field handlers call back
 * into this window. After a billing run or a cancel the query is closed, so a new search is
 * needed.
 */
#include "ZVFFATCC.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDLCPAR.h"
#include "ZVFLCPAR.h"
#include "ZVFProcesso.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesTela.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"

#include <QAbstractItemView>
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
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

// Registers the factory during static initialisation, under the same text the constructor sets as
// object name; keep the two equal.
static TRegistraJanela s_registro("frmFatCC", [](QWidget* pai) -> QWidget* { return new Tfrmfatcc(pai); });

namespace {

constexpr int DominioFiliais = 31;
// Position i belongs to chkcateg[i], cbcateg[i] and the caption field CATEG(i+1), so the order of
// these three numbers matters.
constexpr int DominiosCategorias[3] = {23, 25, 26};
// Without this permission ConfiguraLista leaves DESCON and VLRDES read-only.
constexpr int PermissaoDesconto = 229;
// Background for fields that must be filled in: the account type, and the date while its box is
// ticked.
const QColor CorInfo(255, 255, 225);

// For plain ASCII names only; accented text goes through QStringLiteral or fromUtf8, because
// Latin-1 decoding would garble UTF-8 bytes.
QString N(const char* t) { return QString::fromLatin1(t); }

// Changes only the Base role on a copy of the widget's palette, so its other colours stay as they
// are.
void Colore(QWidget* w, const QColor& cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

QColor CorBotao(const QWidget* w) { return w->palette().color(QPalette::Button); }

// A QDateEdit has no null date, so the minimum date stands for blank here; MontaFiltros gives that
// date a single space as its display text, which the trim also catches.
bool DataPreenchida(const QDateEdit* d) { return d->date() != d->minimumDate() && !d->text().trimmed().isEmpty(); }

// The fields a person may change in the list (the others never).
const char* const CamposEditaveis[] = {"SELECAO", "DESCOB", "DESCON", "VLRDES"};

} // namespace

// A null dm makes CriaDmfatcc supply the data module. The window deletes itself on close, so
// callers must not keep a plain pointer to it. Only widgets are built here; data is loaded at the
// first show.
Tfrmfatcc::Tfrmfatcc(QWidget* pai, Tdmfatcc* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmfatcc())
{
    setObjectName(N("frmFatCC"));
    setWindowTitle(QStringLiteral("Faturamento C/C"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
}

Tfrmfatcc::~Tfrmfatcc()
{
    // The OnChange handlers capture this window, so they are removed before it goes; otherwise a
    // later change in the query would call into a destroyed object. Fields that do not exist, as
    // before a first search, are skipped.
    TZQuery* q = m_dm->qrDinPes;
    for (const char* c : CamposEditaveis)
        if (TZField* f = q->FindField(N(c)))
            f->OnChange = nullptr;
}

// ------------------------------------------------------------------ layout

void Tfrmfatcc::MontaTela()
{
    // Order matters: MontaGrade needs gd, and LigaEventos must run last because it connects the
    // widgets built above and installs the key filter only on children that already exist.
    auto* raiz = new QHBoxLayout(this);
    raiz->addWidget(MontaFiltros());
    auto* direita = new QHBoxLayout;
    gd = new TZGrade(this);
    gd->setObjectName(N("gd"));
    direita->addWidget(gd, 1);
    direita->addWidget(MontaBotoes());
    raiz->addLayout(direita, 1);
    MontaGrade();
    LigaEventos();
    resize(1150, 620);
}

QWidget* Tfrmfatcc::MontaFiltros()
{
    auto* w = new QWidget(this);
    pnFiltros = w;
    w->setObjectName(N("pnFiltros"));
    auto* l = new QVBoxLayout(w);
    const auto grupo = [&](const QString& titulo) {
        auto* g = new QGroupBox(titulo, w);
        l->addWidget(g);
        return g;
    };
    auto* gt = grupo(QStringLiteral("Tipo de C/C"));
    lctipccc = new QComboBox(gt);
    lctipccc->setObjectName(N("lctipccc"));
    (new QVBoxLayout(gt))->addWidget(lctipccc);
    auto* gf = grupo(QStringLiteral("Filial"));
    auto* lf = new QHBoxLayout(gf);
    chkfilial = new QCheckBox(gf);
    chkfilial->setObjectName(N("chkfilial"));
    cbfilial = new QComboBox(gf);
    cbfilial->setObjectName(N("cbfilial"));
    lf->addWidget(chkfilial);
    lf->addWidget(cbfilial, 1);
    l->addWidget(MontaCliente(w));
    auto* gc = grupo(QStringLiteral("Categorias"));
    auto* lc = new QGridLayout(gc);
    for (int i = 0; i < 3; ++i) {
        chkcateg[i] = new QCheckBox(gc);
        chkcateg[i]->setObjectName(QStringLiteral("chkcateg%1").arg(i + 1));
        cbcateg[i] = new QComboBox(gc);
        cbcateg[i]->setObjectName(QStringLiteral("cbcateg%1").arg(i + 1));
        lc->addWidget(chkcateg[i], i, 0);
        lc->addWidget(cbcateg[i], i, 1);
    }
    auto* gd_ = grupo(QStringLiteral("Data"));
    auto* ld = new QHBoxLayout(gd_);
    ch_faturar = new QCheckBox(QStringLiteral("Faturar até: "), gd_);
    ch_faturar->setObjectName(N("ch_faturar"));
    dt_datamaxima = new QDateEdit(gd_);
    dt_datamaxima->setObjectName(N("dt_datamaxima"));
    dt_datamaxima->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dt_datamaxima->setSpecialValueText(QStringLiteral(" "));
    // Starts on the minimum date, which displays as blank and which DataPreenchida reports as not
    // filled.
    dt_datamaxima->setDate(dt_datamaxima->minimumDate());
    PermiteDataEmBranco(dt_datamaxima);
    ld->addWidget(ch_faturar);
    ld->addWidget(dt_datamaxima, 1);
    auto* gm = grupo(QStringLiteral("Faturamento"));
    ck_MarcadosFat = new QCheckBox(QStringLiteral("Faturar marcados para faturamento"), gm);
    ck_MarcadosFat->setObjectName(N("ck_MarcadosFat"));
    (new QVBoxLayout(gm))->addWidget(ck_MarcadosFat);
    auto* ga = grupo(QStringLiteral("Antecipação"));
    auto* la = new QHBoxLayout(ga);
    la->addWidget(new QLabel(QStringLiteral("Nº de meses para antecipar:"), ga));
    sp_Antecipacao = new QSpinBox(ga);
    sp_Antecipacao->setObjectName(N("sp_Antecipacao"));
    // Zero means no anticipation; Contexto shifts the billing date only for values above zero.
    sp_Antecipacao->setRange(0, 12);
    sp_Antecipacao->setToolTip(QStringLiteral("Opção utilizada para antecipar fatura de lançamentos futuros."));
    la->addWidget(sp_Antecipacao);
    auto* go = grupo(QStringLiteral("Ordem"));
    cbOrdem = new QComboBox(go);
    cbOrdem->setObjectName(N("cbOrdem"));
    // Criterios reads index 1 as order by name, so the sequence of these two items must not
    // change.
    cbOrdem->addItems({QStringLiteral("Código do Cliente"), QStringLiteral("Nome do Cliente")});
    (new QVBoxLayout(go))->addWidget(cbOrdem);
    btPesquisar = new QPushButton(QStringLiteral("Pesquisar"), w);
    btPesquisar->setObjectName(N("btPesquisar"));
    btPesquisar->setToolTip(QStringLiteral("Pesquisar. Via teclado use F4."));
    l->addWidget(btPesquisar);
    l->addStretch(1);
    return w;
}

QWidget* Tfrmfatcc::MontaCliente(QWidget* pai)
{
    auto* g = new QGroupBox(QStringLiteral("Cliente"), pai);
    auto* l = new QGridLayout(g);
    chcliente = new QCheckBox(g);
    chcliente->setObjectName(N("chcliente"));
    cbfilcli = new QComboBox(g);
    cbfilcli->setObjectName(N("cbfilcli"));
    cdcliente = new QLineEdit(g);
    cdcliente->setObjectName(N("cdcliente"));
    // Six is also the width to which BuscaCliente and Criterios pad the code on the left.
    cdcliente->setMaxLength(6);
    cdclienteBotao = new QToolButton(g);
    cdclienteBotao->setObjectName(N("cdclienteBotao"));
    cdclienteBotao->setText(N("..."));
    edNomCli = new QLineEdit(g);
    edNomCli->setObjectName(N("edNomCli"));
    edUltNom = new QLineEdit(g);
    edUltNom->setObjectName(N("edUltNom"));
    // These two only display what BuscaCliente found; without focus they are skipped when Enter or
    // Tab moves through the form.
    for (QLineEdit* e : {edNomCli, edUltNom}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    l->addWidget(chcliente, 0, 0);
    l->addWidget(cbfilcli, 0, 1);
    l->addWidget(cdcliente, 0, 2);
    l->addWidget(cdclienteBotao, 0, 3);
    l->addWidget(edNomCli, 1, 0, 1, 4);
    l->addWidget(edUltNom, 2, 0, 1, 4);
    return g;
}

QWidget* Tfrmfatcc::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    const auto botao = [w, l](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, w);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        l->addWidget(b);
        return b;
    };
    btInverter = botao("btInverter", QStringLiteral("Inverter seleção"), QString());
    btMarcarTodos = botao("btMarcarTodos", QStringLiteral("Marcar todos"), QString());
    btDesmarcarTodos = botao("btDesmarcarTodos", QStringLiteral("Desmarcar todos"), QString());
    l->addStretch(1);
    btCancelar = botao("btCancelar", QStringLiteral("Cancelar"), QStringLiteral("Cancelar. Via teclado use Esc."));
    btProcessar = botao("btProcessar", QStringLiteral("Processar"),
                        QStringLiteral("Processar pagamento(s). Via teclado use F12."));
    return w;
}

void Tfrmfatcc::MontaGrade()
{
    // Rows come only from the search, so the grid may change them but not add or remove any.
    gd->AllowInsert = false;
    gd->AllowDelete = false;
    // Builds one column description: field, width, title, the letter F and group, separated by
    // tabs. For DESCON that gives DESCON, 8, %, F, Desconto/Acréscimo; columns with the same group
    // text, here DESCON and VLRDES, carry it in the last part.
    const auto c = [](const char* campo, int largura, const char* titulo, const char* grupo = "") {
        return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t')
               + QString::fromUtf8(titulo) + QStringLiteral("\tF\t") + QString::fromUtf8(grupo);
    };
    gd->SetSelected({c("SELECAO", 8, "Selecionar"), c("NOMCLI", 28, "Nome/Razão Social"),
                     c("ULTNOM", 20, "Sobrenome/Fantasia"), c("VSALDO", 12, "Valor"), c("DESCOB", 16, "Portador"),
                     c("DESCON", 8, "%", "Desconto/Acréscimo"), c("VLRDES", 12, "Valor", "Desconto/Acréscimo"),
                     c("VLRLIQ", 12, "Valor~Líquido"), c("ENDERECO", 40, "Endereço")});
    gd->SetDataSet(m_dm->qrDinPes);
    gd->DefineColunaMarca(N("SELECAO"));
    TZEditorColuna numero;
    numero.tipo = TZEditorColuna::ecNumero;
    gd->DefineEditorColuna(N("DESCON"), numero);
    gd->DefineEditorColuna(N("VLRDES"), numero);
    // Read-only cells in the button colour with black text.
    gd->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        // The ReadOnly flag is looked up whenever a cell is coloured, so the locks ConfiguraLista
        // sets after each search show without any change here.
        TZField* f = m_dm->qrDinPes->FindField(campo);
        if (f && f->ReadOnly) {
            a.fundo = palette().color(QPalette::Button);
            a.texto = Qt::black;
        }
    };
}

void Tfrmfatcc::LigaEventos()
{
    // Ties fields to a check box. The handler ignores the signal's argument and asks the box
    // itself, so a ticked but disabled box still leaves its fields disabled. This also lets
    // ColoreFiltros re-emit toggled just to refresh them. The captures are by value because the
    // handler outlives this method.
    const auto dependente = [this](QCheckBox* ck, const QList<QWidget*>& ws, bool obrigatorio) {
        connect(ck, &QCheckBox::toggled, this, [ck, ws, obrigatorio](bool) {
            const bool liga = ck->isChecked() && ck->isEnabled();
            for (QWidget* w : ws) {
                w->setEnabled(liga);
                Colore(w, liga ? (obrigatorio ? CorInfo : QColor(Qt::white)) : CorBotao(w));
            }
        });
    };
    dependente(chkfilial, {cbfilial}, false);
    dependente(chcliente, {cbfilcli, cdcliente, cdclienteBotao}, false);
    for (int i = 0; i < 3; ++i)
        dependente(chkcateg[i], {cbcateg[i]}, false);
    dependente(ch_faturar, {dt_datamaxima}, true);
    // The branch-bound billing keeps the branch filter fixed.
    connect(chkfilial, &QCheckBox::clicked, this, [this](bool) {
        // The click has already flipped the box, so this puts the tick back; setChecked emits
        // toggled, which re-enables cbfilial, but not clicked, so the handler does not call
        // itself.
        if (m_dm->FaturaPorFilial())
            chkfilial->setChecked(true);
    });
    connect(lctipccc, &QComboBox::currentIndexChanged, this, [this](int) {
        // Compares the displayed description, not the code: "ctf " trimmed and uppercased ticks
        // the box. Choosing another type clears it, even if the user had ticked it by hand; it can
        // still be changed afterwards.
        ck_MarcadosFat->setChecked(lctipccc->currentText().trimmed().toUpper() == N("CTF"));
    });
    connect(cdcliente, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when focus merely leaves the field. The modified flag limits
        // the lookup to typed changes, and BuscaCliente resets it, so Enter followed by the focus
        // change searches once.
        if (cdcliente->isModified())
            BuscaCliente(false);
    });
    connect(cdclienteBotao, &QToolButton::clicked, this, [this] { BuscaCliente(true); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btProcessar, &QPushButton::clicked, this, [this] { btProcessarClick(); });
    // Modes of Selecao: 0 inverts, 1 marks all, 2 unmarks all.
    connect(btInverter, &QPushButton::clicked, this, [this] { Selecao(0); });
    connect(btMarcarTodos, &QPushButton::clicked, this, [this] { Selecao(1); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] { Selecao(2); });
    installEventFilter(this);
    // Item views and their direct children, such as the viewport, are left out so that they keep
    // their own handling of Enter, Escape and the function keys. Widgets created after this loop
    // get no filter.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
}

// ------------------------------------------------------------------ states

void Tfrmfatcc::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Read at every show, while the combos and tables below are loaded only once; a window that is
    // hidden and shown again keeps its filters and list.
    m_modoFaixa = m_dm->ModoFaixa();
    if (m_mostrado)
        return;
    m_mostrado = true;
    PreparaTela();
}

void Tfrmfatcc::PreparaTela()
{
    PreencheComboDominio(cbfilial, DominioFiliais);
    PreencheComboDominio(cbfilcli, DominioFiliais);
    cbfilial->setCurrentIndex(-1);
    cbfilcli->setCurrentIndex(-1);
    // Must come before CFG and qrdccc are read below.
    m_dm->AbreTabelas();
    TZQuery* cfg = m_dm->CFG;
    for (int i = 0; i < 3; ++i) {
        PreencheComboDominio(cbcateg[i], DominiosCategorias[i]);
        cbcateg[i]->setCurrentIndex(-1);
        chkcateg[i]->setText(cfg->FieldByName(QStringLiteral("CATEG%1").arg(i + 1)).AsString());
    }
    TZQuery* tipos = m_dm->qrdccc;
    lctipccc->clear();
    // The item shows the description and carries CODTAB as its data, which Criterios later takes
    // as the account type.
    for (tipos->First(); !tipos->Eof(); tipos->Next())
        lctipccc->addItem(tipos->FieldByName(N("DESCCC")).AsString(), tipos->FieldByName(N("CODTAB")).AsString());
    lctipccc->setCurrentIndex(-1);
    cbOrdem->setCurrentIndex(0);
    if (m_dm->FaturaPorFilial()) {
        // Branches are matched on their first three characters only, so the rest of the code plays
        // no part in the choice.
        for (int i = 0; i < cbfilial->count(); ++i)
            if (cbfilial->itemData(i).toString().left(3) == FilialAtual.left(3))
                cbfilial->setCurrentIndex(i);
        chkfilial->setChecked(true);
        chkfilial->setEnabled(false);
    }
    // Comes after the combos are filled and the branch box is locked, because it derives each
    // field's state from its box; the focus can be set only once lctipccc is enabled.
    DefineEstado(true);
    lctipccc->setFocus();
}

// The search button's enabled state is the record of which state the window is in; there is no
// separate flag, so nothing but DefineEstado should enable or disable it.
bool Tfrmfatcc::Filtrando() const { return btPesquisar->isEnabled(); }

void Tfrmfatcc::DefineEstado(bool filtrando)
{
    // The panel goes first because btPesquisar lies inside it and is then set explicitly.
    // ColoreFiltros goes last because its handlers look at whether the boxes are enabled.
    HabilitaPainel(pnFiltros, filtrando ? 1 : 0);
    btPesquisar->setEnabled(filtrando);
    for (QPushButton* b : {btProcessar, btCancelar, btInverter, btMarcarTodos, btDesmarcarTodos})
        b->setEnabled(!filtrando);
    gd->setEnabled(!filtrando);
    ColoreFiltros(filtrando);
}

// With the filters locked, every field takes the button colour. On the way back, toggled is
// emitted by hand for each box: setChecked with an unchanged value would emit nothing, and the
// dependent fields would stay disabled and grey.
void Tfrmfatcc::ColoreFiltros(bool filtrando)
{
    if (!filtrando) {
        for (QWidget* w : QList<QWidget*>{lctipccc, cbfilial, cbfilcli, cdcliente, cbcateg[0], cbcateg[1], cbcateg[2],
                                          cbOrdem, dt_datamaxima})
            Colore(w, CorBotao(w));
        return;
    }
    Colore(lctipccc, CorInfo);
    Colore(cbOrdem, Qt::white);
    // The fields follow their boxes again.
    for (QCheckBox* ck : pnFiltros->findChildren<QCheckBox*>())
        emit ck->toggled(ck->isChecked());
}

// ------------------------------------------------------------------ customer

void Tfrmfatcc::LimpaCliente()
{
    cdcliente->clear();
    // Dropping the flag keeps a mere exit from the emptied field from starting another lookup.
    cdcliente->setModified(false);
    edNomCli->clear();
    edUltNom->clear();
}

// Finds the customer either from the typed code or through the button. Typed input needs both
// branch and code, otherwise the customer is cleared; the button may start with neither. Any
// failed search also clears the customer, so code and names never disagree.
void Tfrmfatcc::BuscaCliente(bool dialogo)
{
    QString fil = cbfilcli->currentData().toString();
    QString cod = cdcliente->text().trimmed();
    if (!dialogo && (fil.isEmpty() || cod.isEmpty())) {
        LimpaCliente();
        return;
    }
    // Codes are right-aligned in six positions: "123" becomes three spaces and 123. An empty code
    // stays empty instead of turning into six spaces.
    cod = cod.isEmpty() ? QString() : PreencheEsquerda(cod, QLatin1Char(' '), 6);
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod)) {
        LimpaCliente();
        return;
    }
    // A branch that is not in the list gives index -1 and leaves the combo without a choice.
    cbfilcli->setCurrentIndex(cbfilcli->findData(fil));
    cdcliente->setText(cod);
    cdcliente->setModified(false);
    TZQuery* p = dmAchaPar ? dmAchaPar->qrDin_Parceiro : nullptr;
    const bool linha = p && p->Active() && !p->IsEmpty();
    edNomCli->setText(linha ? p->FieldByName(N("NOMCLI")).AsString() : QString());
    edUltNom->setText(linha ? p->FieldByName(N("ULTNOM")).AsString() : QString());
}

// ------------------------------------------------------------------ search

TCriteriosFatCC Tfrmfatcc::Criterios() const
{
    // Takes a snapshot of the filters. Values are copied even when their box is unticked, so
    // whoever reads them must check the flag beside each one. A blank date becomes a null QDate.
    TCriteriosFatCC c;
    c.tipo = lctipccc->currentData().toString();
    c.filial = chkfilial->isChecked();
    c.codfil = cbfilial->currentData().toString();
    c.cliente = chcliente->isChecked();
    c.filcli = cbfilcli->currentData().toString();
    c.codcli = cdcliente->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(cdcliente->text(), QLatin1Char(' '), 6);
    for (int i = 0; i < 3; ++i) {
        c.categoria[i] = chkcateg[i]->isChecked();
        c.codCategoria[i] = cbcateg[i]->currentData().toString();
    }
    c.faturarAte = ch_faturar->isChecked();
    c.dataMaxima = DataPreenchida(dt_datamaxima) ? dt_datamaxima->date() : QDate();
    c.marcados = ck_MarcadosFat->isChecked();
    c.meses = sp_Antecipacao->value();
    c.ordemNome = cbOrdem->currentIndex() == 1;
    c.filialAtual = FilialAtual;
    return c;
}

void Tfrmfatcc::btPesquisarClick()
{
    // F4 reaches this method without going through the button, so the state is checked here as
    // well.
    if (!btPesquisar->isEnabled())
        return;
    const TCriteriosFatCC c = Criterios();
    const QString recusa = VerificaCriteriosFatCC(c);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, QStringLiteral("Aviso"), 1);
        return;
    }
    try {
        m_modoFaixa = m_dm->ModoFaixa();
        QString refusa;
        const QDate corte = DataCorteFatCC(c, m_dm->DataProcesso(c.tipo, c.meses), refusa);
        if (!refusa.isEmpty()) {
            MostraMensagem(refusa, QStringLiteral("Aviso"), 1);
            return;
        }
        // Stored only after both checks have passed, and used later by Contexto, so billing works
        // with the values that produced the list.
        m_corte = corte;
        m_criterios = c;
        // With no rows the query is closed again and the window stays in the filter state, just as
        // after an exception.
        if (m_dm->Pesquisa(c, corte) == 0) {
            m_dm->FechaPesquisa();
            MostraMensagem(QStringLiteral("Nenhum item satisfaz a condição de pesquisa!"), QStringLiteral("Aviso"), 1);
            return;
        }
    } catch (const Exception& e) {
        m_dm->FechaPesquisa();
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    // The fields exist only once the query is open, so the locks and handlers are set here, before
    // the list is enabled.
    ConfiguraLista();
    DefineEstado(false);
    m_dm->qrDinPes->First();
    gd->setFocus();
}

void Tfrmfatcc::ConfiguraLista()
{
    TZQuery* q = m_dm->qrDinPes;
    // Locks every field first and then opens the few that may change, so a column added to the
    // query is read-only until someone lists it here.
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = true;
    // The discount fields open only when range mode is off and the user holds the permission;
    // either one alone is not enough.
    const bool desconto = !m_modoFaixa && TemPermissao(PermissaoDesconto);
    q->FieldByName(N("SELECAO")).ReadOnly = false;
    q->FieldByName(N("DESCOB")).ReadOnly = false;
    q->FieldByName(N("CODCOB")).ReadOnly = false;
    for (const char* f : {"DESCON", "VLRDES"})
        q->FieldByName(N(f)).ReadOnly = !desconto;
    // Each search assigns the handlers again, replacing the earlier ones; the destructor clears
    // the same list of fields.
    for (const char* f : CamposEditaveis)
        q->FieldByName(N(f)).OnChange = [this](TZField& campo) { CampoAlterado(campo); };
    // The bearers offered: their descriptions; choosing one copies its code.
    TZEditorColuna portador;
    portador.tipo = TZEditorColuna::ecLista;
    TZQuery* cob = m_dm->qrCOB;
    for (cob->First(); !cob->Eof(); cob->Next())
        portador.itens << cob->FieldByName(N("DESCOB")).AsString();
    gd->DefineEditorColuna(N("DESCOB"), portador);
    gd->AtualizaCores();
}

void Tfrmfatcc::CampoAlterado(TZField& campo)
{
    // Writing VLRDES from DESCON fires the handler of VLRDES, which would write DESCON back, and
    // so on. The flag stops this at the first level.
    if (m_recalculando)
        return;
    m_recalculando = true;
    TZQuery* q = campo.DataSet();
    const QString nome = campo.FieldName().toUpper();
    const Currency saldo = q->FieldByName(N("VSALDO")).AsCurrency();
    // Writes a calculated field even if it is locked, then restores the lock. VLRLIQ needs this
    // because ConfiguraLista never opens it.
    const auto grava = [q](const char* f, const QVariant& v) {
        TZField& c = q->FieldByName(N(f));
        const bool ro = c.ReadOnly;
        c.ReadOnly = false;
        c.SetValue(v);
        c.ReadOnly = ro;
    };
    // Percentage and amount are two views of one discount: changing either recalculates the other
    // and the net value, both starting from the row's VSALDO.
    if (nome == AjustaNomeBanco(N("DESCON")).toUpper()) {
        const TDescontoLinhaFatCC d = DescontoPorPercentual(saldo, campo.AsCurrency());
        grava("VLRDES", d.vlrdes.ParaVariant());
        grava("VLRLIQ", d.vlrliq.ParaVariant());
    } else if (nome == AjustaNomeBanco(N("VLRDES")).toUpper()) {
        const TDescontoLinhaFatCC d = DescontoPorValor(saldo, campo.AsCurrency());
        grava("DESCON", d.descon.ParaVariant());
        grava("VLRLIQ", d.vlrliq.ParaVariant());
    } else if (nome == N("DESCOB")) {
        // The grid offers descriptions, while the code is kept in CODCOB. If no bearer matches the
        // text, the previous code stays.
        const QVariant cod = m_dm->qrCOB->Lookup({N("DESCOB")}, {campo.AsString()}, N("CODTAB"));
        if (!cod.isNull())
            grava("CODCOB", cod);
    }
    m_recalculando = false;
}

void Tfrmfatcc::Selecao(int modo)
{
    TZQuery* q = m_dm->qrDinPes;
    if (!q->Active() || q->IsEmpty())
        return;
    // Settles a cell still being edited before the loop moves to other rows.
    q->CheckBrowseMode();
    const int atual = q->RecNo();
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        TZField& f = q->FieldByName(N("SELECAO"));
        // When inverting, anything other than T counts as unmarked, so an empty value becomes T.
        // Rows that already hold the wanted value are skipped below, without a needless Edit and
        // Post.
        const QString v = modo == 1 ? N("T") : modo == 2 ? N("F") : (f.AsString() == N("T") ? N("F") : N("T"));
        if (f.AsString() == v)
            continue;
        q->Edit();
        f.SetAsString(v);
        q->Post();
    }
    // The row is restored before the controls are enabled, so the grid comes back where the user
    // left it.
    q->SetRecNo(atual);
    q->EnableControls();
}

void Tfrmfatcc::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    // Closing the query drops the marks and discounts entered in the list; the filter values stay
    // for the next search.
    m_dm->FechaPesquisa();
    DefineEstado(true);
}

// ------------------------------------------------------------------ billing

void Tfrmfatcc::btProcessarClick()
{
    if (!btProcessar->isEnabled())
        return;
    TZQuery* q = m_dm->qrDinPes;
    q->CheckBrowseMode();
    const int cSel = q->IndiceCampo(N("SELECAO")), cAtivo = q->IndiceCampo(N("ENDERECO_ATIVO")),
              cEnd = q->IndiceCampo(N("ENDERECO"));
    bool algum = false;
    // Checks all marked rows before billing any, so one refused address stops the whole run with
    // nothing billed. ValorLinha reads by row index and the current row does not move.
    for (int i = 0; i < q->RecordCount(); ++i) {
        if (q->ValorLinha(i, cSel).toString() != N("T"))
            continue;
        algum = true;
        QString recusa;
        // Only the value F counts as deactivated; any other value, including blank, goes on to the
        // check for an empty address.
        if (q->ValorLinha(i, cAtivo).toString() == N("F"))
            recusa = QStringLiteral("Não é permitido faturar para um endereço desativado!");
        else if (q->ValorLinha(i, cEnd).toString().trimmed().isEmpty())
            recusa = QStringLiteral("Não é permitido faturar para um parceiro sem endereço de cobrança!");
        if (!recusa.isEmpty()) {
            MostraMensagem(recusa, QStringLiteral("Aviso"), 1);
            return;
        }
    }
    if (!algum) {
        MostraMensagem(QStringLiteral("Pelo menos um item deve ser marcado para faturamento."), QStringLiteral("Aviso"), 1);
        return;
    }
    // Uses the shared progress window if there is one; otherwise a temporary one, owned by propria
    // and destroyed when this method returns.
    TfrmProcesso* janela = frmProcesso;
    std::unique_ptr<TfrmProcesso> propria;
    if (!janela) {
        propria = std::make_unique<TfrmProcesso>(this);
        janela = propria.get();
    }
    janela->Executa([this](TfrmProcesso& j) { ProcessaFaturamento(j); });
    // Filtrando is asked after the run because ProcessaFaturamento normally has switched the
    // window back to the filters by then.
    ColoreFiltros(Filtrando());
}

TContextoFatCC Tfrmfatcc::Contexto() const
{
    TContextoFatCC ctx;
    // Text that is not a number gives 0 here, without an error.
    ctx.tipo = m_criterios.tipo.trimmed().toLongLong();
    ctx.filial = m_criterios.FiltroFilial() ? m_criterios.codfil : QString();
    ctx.meses = m_criterios.meses;
    ctx.corte = m_corte;
    ctx.marcados = m_criterios.marcados;
    ctx.modoFaixa = m_modoFaixa;
    // The date comes from the server, not from this computer's clock. With months to anticipate it
    // moves forward, and addMonths stops at the month's end: 31 January plus one month is the last
    // day of February.
    ctx.data = ObtemDataHoraServidor().date();
    if (ctx.meses > 0)
        ctx.data = ctx.data.addMonths(ctx.meses);
    ctx.filialAtual = FilialAtual;
    ctx.filusu = FilialUsuario;
    ctx.codusu = CodigoUsuario;
    return ctx;
}

void Tfrmfatcc::ProcessaFaturamento(TfrmProcesso& janela)
{
    TZQuery* q = m_dm->qrDinPes;
    if (!q->Active())
        return;
    // Built once, so all customers of a run share the same date, even if it passes midnight.
    const TContextoFatCC ctx = Contexto();
    const int total = q->RecordCount();
    bool erro = false;
    int contador = 0;
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        ++contador;
        // Counts unmarked rows too, so the bar follows the position in the list: row 3 of 8 gives
        // 300 / 8 = 37. An empty list never enters the loop, so total is not zero here.
        janela.Progresso(contador * 100 / total);
        if (q->FieldByName(N("SELECAO")).AsString() != N("T"))
            continue;
        const TLinhaFatCC l = m_dm->LinhaAtual();
        try {
            m_dm->FaturaCliente(l, ctx);
        } catch (const Exception& e) {
            // A failure is reported with the customer's name and the loop goes on with the next
            // one; it only changes the closing message.
            erro = true;
            janela.Mensagem(QStringLiteral("Erro faturando C/C cliente \n") + l.nomcli + QLatin1Char('-') + l.ultnom
                            + QStringLiteral(":\n") + e.Message() + QLatin1Char('\n'));
        }
    }
    janela.Mensagem(erro ? QStringLiteral("Concluído, mas com erros!") : QStringLiteral("Concluído com sucesso."));
    q->EnableControls();
    // The list is closed even after errors, so customers that failed must be searched and marked
    // again.
    m_dm->FechaPesquisa();
    DefineEstado(true);
}

// ------------------------------------------------------------------ keys and closing

bool Tfrmfatcc::FormKeyDown(QKeyEvent* e)
{
    // Returns true when the key has been used up. Escape works in two steps: with a list open it
    // returns to the filters, and only from there does it close the window.
    switch (e->key()) {
    case Qt::Key_F4:
        btPesquisarClick();
        return true;
    case Qt::Key_F12:
        btProcessarClick();
        return true;
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* f = focusWidget();
        // Enter inside an item view is left to that view; elsewhere it moves to the next field.
        if (!f || qobject_cast<QAbstractItemView*>(f) || qobject_cast<QAbstractItemView*>(f->parentWidget()))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

bool Tfrmfatcc::eventFilter(QObject* o, QEvent* e)
{
    // Sees keys before the child widget does. Keys sent to the window itself are left to
    // keyPressEvent, otherwise they would be handled twice.
    if (e->type() == QEvent::KeyPress && o != this) {
        auto* k = static_cast<QKeyEvent*>(e);
        // FormKeyDown consumes Enter, so the line edit never sees it and would not emit the signal
        // itself. Emitting it here runs the customer lookup before the focus moves on.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            if (auto* l = qobject_cast<QLineEdit*>(o))
                emit l->editingFinished();
        if (FormKeyDown(k))
            return true;
    }
    return QWidget::eventFilter(o, e);
}

void Tfrmfatcc::keyPressEvent(QKeyEvent* e)
{
    // Serves keys sent to the window itself and those that a child without the filter, such as the
    // grid, did not accept.
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void Tfrmfatcc::closeEvent(QCloseEvent* e)
{
    // Closing asks for no confirmation, even with rows marked. The tables are closed while the
    // window still exists; its deletion follows from WA_DeleteOnClose.
    m_dm->FechaTabelas();
    QWidget::closeEvent(e);
}
