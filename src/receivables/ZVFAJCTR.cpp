/*
 * Searches receivable instalments, lets the user mark and edit them in a grid, and hands the
 * result to m_dm to be written. The rows live in m_dm->qrDimFaturas: its ValorAlterado signal runs
 * the edit rules in grdItensFieldChanged, and its CursorMovido signal makes grdItensChanged reopen
 * or lock the fields of the new current row. m_regras silences both handlers while the code itself
 * writes values or walks the rows. ReiniciaTela brings the window back to its criteria state after
 * a cancel, a completed save or a failed Grava. The widgets are built in the constructor, but
 * lists and dates are loaded at the first showEvent.
 */
#include "ZVFAJCTR.h"

#include "ZVCGrade.h"
#include "ZVDAJCTR.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVFSUBDV.h"
#include "ZVFVisLctos.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// This static object hands the window name and a factory to the registry during static
// initialization, with no explicit call. The factory passes no data module, so the constructor
// obtains one from CriaDmManutTitulos.
static TRegistraJanela s_registro("frmManutTitulos", [](QWidget* pai) -> QWidget* { return new TfrmManutTitulos(pai); });

namespace {

// The literals hold accented text such as "Código", so their bytes are decoded as UTF-8.
QString N(const char* t) { return QString::fromUtf8(t); }

// Packs one grid column into a tab-separated string: field, width, title, and T for read-only or F
// for editable. Coluna("CODFIL", 4, "Filial", true) yields CODFIL, 4, Filial and T with tabs
// between them, so a title must not contain a tab.
QString Coluna(const char* campo, int largura, const char* titulo, bool leitura)
{
    return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + QLatin1Char('\t')
           + (leitura ? QLatin1Char('T') : QLatin1Char('F'));
}

QToolButton* Botao(QWidget* pai, const char* nome, const char* texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    return b;
}

// Builds a criteria control and gives it the property Tag = 1. The check boxes, ComboDlgParBotao
// and DBNOMPAR are made without it, and TravaFiltros sets the check boxes and that button itself.
template <class T> T* Controle(QWidget* pai, const char* nome)
{
    auto* c = new T(pai);
    c->setObjectName(N(nome));
    c->setProperty("Tag", 1);
    return c;
}

// The columns shown only without the detailed view.
const char* const ColunasZoom[] = {"NOMCLI", "ULTNOM", "DATHOR", "VLRLIQ"};

} // namespace

// The order of the calls matters: MontaGrade configures the grdItens that MontaResultado creates,
// and LigaEventos connects widgets and walks the child list, so both come after the layout. The
// buttons over the grid get their disabled state from ReiniciaTela at the first show.
TfrmManutTitulos::TfrmManutTitulos(QWidget* pai, TdmManutTitulos* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmManutTitulos())
{
    setObjectName(N("frmManutTitulos"));
    setWindowTitle(N("Ajuste de Contas a Receber"));
    // An accepted close destroys the window, so a pointer to it must not be used afterwards. A
    // closeEvent that ignores the event leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(MontaCriterios(), 1);
    esquerda->addWidget(MontaBotoes());
    raiz->addLayout(esquerda);
    raiz->addWidget(MontaResultado(), 1);
    MontaGrade();
    LigaEventos();
    btPesquisar->setEnabled(true);
    btCancelar->setEnabled(false);
    btOK->setEnabled(false);
    resize(1200, 720);
}

TfrmManutTitulos::~TfrmManutTitulos() = default;

// ------------------------------------------------------------------ layout

QWidget* TfrmManutTitulos::MontaCriterios()
{
    pnCriterios = new QGroupBox(N("Condições de Busca"), this);
    pnCriterios->setObjectName(N("pnCriterios"));
    auto* l = new QGridLayout(pnCriterios);
    CheckBoxPar = new QCheckBox(N("Código"), pnCriterios);
    CheckBoxPar->setObjectName(N("CheckBoxPar"));
    edParFil = Controle<QComboBox>(pnCriterios, "edParFil");
    ComboDlgPar = Controle<QLineEdit>(pnCriterios, "ComboDlgPar");
    ComboDlgPar->setMaxLength(6);
    ComboDlgParBotao = Botao(pnCriterios, "ComboDlgParBotao", "...");
    DBNOMPAR = new QLineEdit(pnCriterios);
    DBNOMPAR->setObjectName(N("DBNOMPAR"));
    DBNOMPAR->setReadOnly(true);
    edCODFIL = Controle<QComboBox>(pnCriterios, "edCODFIL");
    edtECF = Controle<QLineEdit>(pnCriterios, "edtECF");
    edtECF->setMaxLength(3);
    cmbSerie = Controle<QComboBox>(pnCriterios, "cmbSerie");
    EdtDocumento = Controle<QLineEdit>(pnCriterios, "EdtDocumento");
    EdtDocumento->setMaxLength(6);
    speNUMPAR = Controle<QSpinBox>(pnCriterios, "speNUMPAR");
    // The box starts at 0, the bottom of the range, so a search where no instalment number was
    // chosen carries numpar 0.
    speNUMPAR->setRange(0, 99);
    CheckBoxPer = new QCheckBox(N("Período de Vencimento:"), pnCriterios);
    CheckBoxPer->setObjectName(N("CheckBoxPer"));
    DtInicial = Controle<QDateEdit>(pnCriterios, "DtInicial");
    DtFinal = Controle<QDateEdit>(pnCriterios, "DtFinal");
    for (QDateEdit* d : {DtInicial, DtFinal})
        d->setDisplayFormat(N("dd/MM/yyyy"));
    DBComboOrd = Controle<QComboBox>(pnCriterios, "DBComboOrd");
    // The search receives the position of the chosen item, not its text, so the order of this list
    // has to agree with how the data module reads ordem.
    DBComboOrd->addItems(ItensOrdemManutTitulos());
    DBComboOrd->setCurrentIndex(0);
    // r is the running layout row, advanced by the last widget placed on each row. The client
    // takes row 0, its name row 1, the "Documento:" heading row 2, the five document fields rows 3
    // to 7, the period rows 8 to 10 and the ordering row 11. The stretch on row 12 then pushes
    // everything to the top.
    int r = 0;
    l->addWidget(new QLabel(N("Cliente:"), pnCriterios), r, 0);
    l->addWidget(CheckBoxPar, r, 1);
    l->addWidget(edParFil, r, 2);
    l->addWidget(ComboDlgPar, r, 3);
    l->addWidget(ComboDlgParBotao, r++, 4);
    l->addWidget(DBNOMPAR, r++, 0, 1, 5);
    l->addWidget(new QLabel(N("Documento:"), pnCriterios), r++, 0);
    const QList<std::pair<const char*, QWidget*>> doc{{"Filial", edCODFIL}, {"ECF", edtECF}, {"Série", cmbSerie},
                                                      {"Documento", EdtDocumento}, {"Parcela", speNUMPAR}};
    for (const auto& [rotulo, w] : doc) {
        l->addWidget(new QLabel(N(rotulo), pnCriterios), r, 0);
        l->addWidget(w, r++, 1, 1, 4);
    }
    l->addWidget(CheckBoxPer, r++, 0, 1, 5);
    l->addWidget(new QLabel(N("Inicial"), pnCriterios), r, 0);
    l->addWidget(DtInicial, r++, 1, 1, 4);
    l->addWidget(new QLabel(N("Final"), pnCriterios), r, 0);
    l->addWidget(DtFinal, r++, 1, 1, 4);
    l->addWidget(new QLabel(N("Ordenação"), pnCriterios), r, 0);
    l->addWidget(DBComboOrd, r++, 1, 1, 4);
    l->setRowStretch(r, 1);
    return pnCriterios;
}

QWidget* TfrmManutTitulos::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    btPesquisar = new QPushButton(N("Pesquisar"), w);
    btPesquisar->setObjectName(N("btPesquisar"));
    btPesquisar->setToolTip(N("Localizar contas em aberto conforme os dados informados. Via teclado use F4."));
    btCancelar = new QPushButton(N("Cancelar"), w);
    btCancelar->setObjectName(N("btCancelar"));
    btOK = new QPushButton(N("O&K"), w);
    btOK->setObjectName(N("btOK"));
    btOK->setToolTip(N("Iniciar o(s) ajuste(s). Via teclado use F12"));
    for (QPushButton* b : {btPesquisar, btCancelar, btOK})
        l->addWidget(b);
    return w;
}

QWidget* TfrmManutTitulos::MontaResultado()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QHBoxLayout;
    btZoom = Botao(w, "btZoom", "Zoom");
    btZoom->setToolTip(N("Ativa exibição detalhada"));
    btSubDividir = Botao(w, "btSubDividir", "Subdividir parcela");
    bt_InvAju = Botao(w, "bt_InvAju", "Inverter ajustar");
    bt_MarAju = Botao(w, "bt_MarAju", "Marcar todos ajustar");
    bt_DesAju = Botao(w, "bt_DesAju", "Desmarcar todos ajustar");
    btnFinanceiro = Botao(w, "btnFinanceiro", "Visualiza Lançamentos Financeiros");
    for (QToolButton* b : {btZoom, btSubDividir, bt_InvAju, bt_MarAju, bt_DesAju, btnFinanceiro})
        barra->addWidget(b);
    barra->addStretch(1);
    l->addLayout(barra);
    grdItens = new TZGrade(w);
    grdItens->setObjectName(N("grdItens"));
    l->addWidget(grdItens, 1);
    lvDetalhe = new QTreeWidget(w);
    lvDetalhe->setObjectName(N("lvDetalhe"));
    lvDetalhe->setHeaderLabels({N("Cliente:"), QString()});
    lvDetalhe->setRootIsDecorated(false);
    // The order of these four rows is the order of the values that grdItensChanged writes into
    // column 1 by index. Adding or moving a row means changing both places.
    for (const char* r : {"Nome/Razão Social", "Sobrenome/Fantasia", "Venda", "Valor Líqüido"})
        new QTreeWidgetItem(lvDetalhe, QStringList{N(r), QString()});
    lvDetalhe->hide();
    l->addWidget(lvDetalhe);
    return w;
}

void TfrmManutTitulos::MontaGrade()
{
    TZGrade* g = grdItens;
    g->AllowInsert = false;
    g->AllowDelete = false;
    // The four columns flagged false (VIRTUAL, DATVEN, VLRPAR and PORTAD) are the ones
    // grdItensChanged may open. The flag sets the column in general, while the ReadOnly of each
    // field decides for the current row.
    g->SetSelected({Coluna("VIRTUAL", 5, "Ajustar", false), Coluna("NOMCLI", 25, "Nome ou Razão Social", true),
                    Coluna("ULTNOM", 20, "Sobrenome ou Nome Fantasia", true), Coluna("CODFIL", 4, "Filial", true),
                    Coluna("CODSER", 4, "Série", true), Coluna("NUMNOT", 7, "Número", true),
                    Coluna("DATHOR", 10, "Venda", true), Coluna("VLRLIQ", 11, "Valor Líquido", true),
                    Coluna("NUMPAR", 5, "Nº da~Parcela", true), Coluna("SUBPARTMP", 5, "Nº da~Sub-Parcela", true),
                    Coluna("DATVEN", 10, "Vencimento", false), Coluna("VLRPAR", 11, "Valor da~Parcela", false),
                    Coluna("DESMOE", 10, "Moeda", true), Coluna("PORTAD", 16, "Portador", false),
                    Coluna("CHEQUE", 5, "Cheque", true), Coluna("CODBCO", 5, "Banco", true),
                    Coluna("CODAGE", 6, "Agencia", true), Coluna("NUMCON", 10, "Conta", true),
                    Coluna("NUMCHE", 8, "Cheque", true), Coluna("TITAVU", 5, "Título avulso", true),
                    Coluna("TITCTA", 20, "Conta~Pagamento Avulso", true)});
    g->SetDataSet(m_dm->qrDimFaturas);
    // The mark column writes T or F into VIRTUAL; the edit rules, the mass marking and the count
    // in btOKClick all work on that field.
    g->DefineColunaMarca(N("VIRTUAL"));
    TZEditorColuna marca;
    marca.tipo = TZEditorColuna::ecMarca;
    g->DefineEditorColuna(N("CHEQUE"), marca);
    g->DefineEditorColuna(N("TITAVU"), marca);
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    g->DefineEditorColuna(N("DATVEN"), data);
    // The footer starts empty as plain text, because TotalizaParcelas supplies a sum over the
    // marked rows rather than over the whole column.
    g->DefineRodape(N("VLRPAR"), rfTexto, QString());
    // The fields read the row being drawn: its own mark, cheque, card and kind decide its
    // colours, not the current row's editability.
    g->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        // In a marked row without cheque or card, DATVEN, VLRPAR and PORTAD come out white, while
        // a column such as NOMCLI gets the button colour. TITCTA is white just when the row is
        // marked and TITAVU is T.
        const QColor cinza = palette().color(QPalette::Button);
        const QString c = campo.toUpper();
        const bool marcada = m_dm->LinhaMarcada(), cheque = m_dm->LinhaCheque(), cartao = m_dm->LinhaCartao();
        const bool avulso = m_dm->qrDimFaturas->FieldByName(N("TITAVU")).AsString() == N("T");
        const bool contaAvulso = c == N("TITCTA") && marcada && avulso;
        bool editavel = contaAvulso;
        if (c == N("DATVEN"))
            editavel = marcada && !cheque;
        else if (c == N("VLRPAR") || c == N("PORTAD"))
            editavel = marcada && !cheque && !cartao;
        a.texto = Qt::black;
        a.fundo = editavel ? QColor(Qt::white) : cinza;
        // Cheque and card rows override the background chosen above, except for a TITCTA cell that
        // qualified as contaAvulso. The grey text for new rows is an else branch, so a new row
        // that is also a cheque or card keeps the white text.
        if ((cheque || cartao) && !contaAvulso) {
            a.fundo = Qt::darkGray;
            a.texto = Qt::white;
        } else if (m_dm->LinhaNova() && !QStringList{N("DATVEN"), N("PORTAD"), N("VLRPAR"), N("TITCTA")}.contains(c)) {
            a.texto = Qt::gray;
        }
    };
}

void TfrmManutTitulos::LigaEventos()
{
    // Ties a group of widgets to a check box. The box must be both checked and enabled for the
    // group to open, so a toggle cannot unlock fields while the criteria are locked. Colouring
    // comes last because it follows the new enabled states.
    const auto dependente = [this](QCheckBox* ck, const QList<QWidget*>& ws) {
        connect(ck, &QCheckBox::toggled, this, [this, ck, ws] {
            for (QWidget* w : ws)
                w->setEnabled(ck->isChecked() && ck->isEnabled());
            ColoreCamposObrigatorios(pnCriterios);
        });
    };
    dependente(CheckBoxPar, {edParFil, ComboDlgPar, ComboDlgParBotao});
    dependente(CheckBoxPer, {DtInicial, DtFinal});
    connect(ComboDlgParBotao, &QToolButton::clicked, this, [this] { LocalizaCliente(true); });
    // editingFinished also fires when the focus merely passes through the field. isModified limits
    // the lookup to a code the user actually typed.
    connect(ComboDlgPar, &QLineEdit::editingFinished, this, [this] {
        if (ComboDlgPar->isModified())
            LocalizaCliente(false);
    });
    // textEdited is emitted for user input and not for setText, so rewriting the text in upper
    // case does not call this handler again.
    connect(edtECF, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            edtECF->setText(t.toUpper());
    });
    // The number is trimmed before being padded on the left to six characters, so leaving the
    // field repeatedly does not pile up blanks. An empty field stays empty instead of turning into
    // six blanks.
    connect(EdtDocumento, &QLineEdit::editingFinished, this, [this] {
        if (!EdtDocumento->text().trimmed().isEmpty())
            EdtDocumento->setText(PreencheEsquerda(EdtDocumento->text().trimmed(), QLatin1Char(' '), 6));
    });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btSubDividir, &QToolButton::clicked, this, [this] { btSubDividirClick(); });
    connect(bt_MarAju, &QToolButton::clicked, this, [this] { Marcacao(0); });
    connect(bt_DesAju, &QToolButton::clicked, this, [this] { Marcacao(1); });
    connect(bt_InvAju, &QToolButton::clicked, this, [this] { Marcacao(2); });
    connect(btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });
    connect(btnFinanceiro, &QToolButton::clicked, this, [this] { btnFinanceiroClick(); });
    TZQuery* q = m_dm->qrDimFaturas;
    // The first argument of the signal is ignored because the rules act on the current row. The
    // previous value is passed on so that a refused edit can be put back.
    connect(q, &TZQuery::ValorAlterado, this,
            [this](int, int coluna, const QVariant& anterior) { grdItensFieldChanged(coluna, anterior); });
    connect(q, &TZQuery::CursorMovido, this, [this] { grdItensChanged(); });
    installEventFilter(this);
    // The filter reaches just the children that exist now, so this must run after the whole layout
    // is built. Item views and their direct children, such as the viewport, are left out so the
    // grid can handle its own keys first.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
}

void TfrmManutTitulos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can receive several show events. Without this guard a later one would reload the
    // lists and close a search result in progress.
    if (m_mostrado)
        return;
    m_mostrado = true;
    DtInicial->setDate(DataInicialPeriodo.date());
    DtFinal->setDate(DataFinalPeriodo.date());
    // The blank entry goes in after the list is filled, so it stands at index 0, and its empty
    // data is what Criterios passes on when no branch is chosen.
    for (QComboBox* c : {edParFil, edCODFIL}) {
        PreencheComboDominio(c, 31);
        c->insertItem(0, QString(), QString());
    }
    // findData returns -1 when the current branch is not in the list, which leaves the combo box
    // with no selection.
    edParFil->setCurrentIndex(edParFil->findData(FilialAtual));
    edCODFIL->setCurrentIndex(0);
    PreencheComboDominio(cmbSerie, 30);
    cmbSerie->insertItem(0, QString(), QString());
    cmbSerie->setCurrentIndex(0);
    // This combo box is never shown. It serves to run the domain query, and its texts and codes
    // are then copied to itens and valores, where equal positions belong together.
    QComboBox portadores;
    PreencheComboDominioFiltro(&portadores, 20, N("CODTAB >= 0 AND tipcob not in ('E','+','-','C') AND COBATI='T' "));
    TZEditorColuna lista;
    lista.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < portadores.count(); ++i) {
        lista.itens << portadores.itemText(i);
        lista.valores << portadores.itemData(i).toString();
    }
    grdItens->DefineEditorColuna(N("PORTAD"), lista);
    // Runs after the lists are loaded and sets the criteria state. The focus is placed afterwards,
    // once CheckBoxPar is enabled.
    ReiniciaTela();
    CheckBoxPar->setFocus();
}

// ------------------------------------------------------------------ criteria

void TfrmManutTitulos::LocalizaCliente(bool dialogo)
{
    // With dialogo true the lookup starts from an empty branch and code. Otherwise it starts from
    // the branch chosen and the typed code, padded to six characters. fil and cod are read back
    // after the call as the client found.
    QString fil = dialogo ? QString() : edParFil->currentData().toString();
    QString cod = dialogo ? QString() : PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6);
    if (!dialogo && ComboDlgPar->text().trimmed().isEmpty())
        return;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    edParFil->setCurrentIndex(edParFil->findData(fil));
    ComboDlgPar->setText(cod);
    // Marks the code as already looked up, so leaving the field does not start LocalizaCliente
    // again through editingFinished.
    ComboDlgPar->setModified(false);
    DBNOMPAR->setText(m_dm->NomeCliente(fil, cod));
}

TCriteriosManutTitulos TfrmManutTitulos::Criterios() const
{
    TCriteriosManutTitulos c;
    c.cliente = CheckBoxPar->isChecked();
    c.filcli = edParFil->currentData().toString();
    c.codcli = ComboDlgPar->text();
    c.codfil = edCODFIL->currentData().toString();
    c.numecf = edtECF->text();
    // The visible text decides whether a series was chosen. A blank entry gives an empty codser
    // whatever data its item carries.
    c.codser = cmbSerie->currentText().trimmed().isEmpty() ? QString() : cmbSerie->currentData().toString();
    c.numnot = EdtDocumento->text();
    c.numpar = speNUMPAR->value();
    c.periodo = CheckBoxPer->isChecked();
    c.inicial = DtInicial->date();
    c.final = DtFinal->date();
    c.ordem = DBComboOrd->currentIndex();
    return c;
}

void TfrmManutTitulos::TravaFiltros(bool trava)
{
    // The bulk switch comes first and the finer rules after it. On unlocking, the client and
    // period fields must follow their check boxes again; no toggled signal does that here, since
    // the checks themselves have not changed.
    HabilitaControles(pnCriterios, !trava);
    for (QCheckBox* ck : {CheckBoxPar, CheckBoxPer})
        ck->setEnabled(!trava);
    if (!trava) {
        for (QWidget* w : std::initializer_list<QWidget*>{edParFil, ComboDlgPar, ComboDlgParBotao})
            w->setEnabled(CheckBoxPar->isChecked());
        DtInicial->setEnabled(CheckBoxPer->isChecked());
        DtFinal->setEnabled(CheckBoxPer->isChecked());
    }
    ColoreCamposObrigatorios(pnCriterios);
}

void TfrmManutTitulos::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // Moving the focus makes the field being edited emit editingFinished, so a client code is
    // looked up or a document number padded before Criterios reads it. This matters with F4, which
    // leaves the focus where it was.
    focusNextChild();
    const TCriteriosManutTitulos c = Criterios();
    // The checks run before anything is locked, so each early return leaves the criteria open for
    // correction. The focus goes to the branch if that is missing, otherwise to the client code.
    if (const QString aviso = VerificaClienteManutTitulos(c); !aviso.isEmpty()) {
        MostraMensagem(aviso, N("Aviso"), 1);
        (c.filcli.trimmed().isEmpty() ? static_cast<QWidget*>(edParFil) : ComboDlgPar)->setFocus();
        return;
    }
    if (const QString erro = VerificaPeriodoManutTitulos(c); !erro.isEmpty()) {
        MostraMensagem(erro, N("Erro"), 0);
        return;
    }
    // A search without a client filter needs a confirmation, and any answer but Yes drops it.
    if (!c.cliente
        && MostraMensagem(N("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"), N("Pesquisa pedido"), 3)
               != idYes)
        return;
    // The grid stays disabled from here unless rows are found. With no rows the method returns
    // before TravaFiltros, so the user can change the criteria and search again at once.
    grdItens->setEnabled(false);
    if (m_dm->Pesquisa(c) == 0) {
        MostraMensagem(N("Nenhuma parcela satisfaz a condição"), N("Erro"), 0);
        return;
    }
    TravaFiltros(true);
    btPesquisar->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{btCancelar, btOK, btZoom, btSubDividir, bt_InvAju, bt_MarAju,
                                                      bt_DesAju, btnFinanceiro, grdItens})
        w->setEnabled(true);
    m_dm->qrDimFaturas->First();
    // Called directly because First need not move the cursor when it already stands on the first
    // row, and the field locks, details and footer must still be set.
    grdItensChanged();
    grdItens->setFocus();
}

void TfrmManutTitulos::ReiniciaTela()
{
    // btZoomClick toggles, so it is called just when the detailed view is on. It goes before Fecha
    // because it looks up the fields of the dataset to show the hidden columns again.
    if (m_zoom)
        btZoomClick();
    m_dm->Fecha();
    for (QWidget* w : std::initializer_list<QWidget*>{grdItens, btZoom, btSubDividir, btOK, btCancelar, bt_InvAju,
                                                      bt_MarAju, bt_DesAju, btnFinanceiro})
        w->setEnabled(false);
    TravaFiltros(false);
    btPesquisar->setEnabled(true);
    // With the result closed, the footer is written again so that the total of the previous search
    // does not stay on screen.
    TotalizaParcelas();
}

void TfrmManutTitulos::btCancelarClick()
{
    if (m_dm->Alterado()
        && MostraMensagem(N("Dados alterados. Deseja abandonar alterações?"), N("Abandono de Alteração"), 3) != idYes)
        return;
    ReiniciaTela();
}

// ------------------------------------------------------------------ grid

void TfrmManutTitulos::grdItensChanged()
{
    TZQuery* q = m_dm->qrDimFaturas;
    // The split and the save move through the rows with every field open.
    if (m_regras || !q->Active() || q->IsEmpty())
        return;
    const bool marcada = m_dm->LinhaMarcada(), cheque = m_dm->LinhaCheque(), cartao = m_dm->LinhaCartao();
    // All fields are locked first and the allowed ones opened afterwards, so nothing remains open
    // from the previous row. A marked card row ends with DATVEN open but VLRPAR and PORTAD locked;
    // an unmarked row without a cheque can change nothing but its mark.
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = true;
    q->FieldByName(N("VIRTUAL")).ReadOnly = cheque;
    q->FieldByName(N("DATVEN")).ReadOnly = !marcada || cheque;
    q->FieldByName(N("VLRPAR")).ReadOnly = !marcada || cheque || cartao;
    q->FieldByName(N("PORTAD")).ReadOnly = !marcada || cheque || cartao;
    if (m_zoom) {
        // These values go to the rows of lvDetalhe by position: name, second name, sale time and
        // net value.
        const QStringList v{q->FieldByName(N("NOMCLI")).AsString(), q->FieldByName(N("ULTNOM")).AsString(),
                            q->FieldByName(N("DATHOR")).AsDateTime().toString(N("dd/MM/yyyy hh:mm")),
                            FormatFloat(N("#,##0.00"), q->FieldByName(N("VLRLIQ")).AsCurrency().ParaReal())};
        for (int i = 0; i < v.size(); ++i)
            lvDetalhe->topLevelItem(i)->setText(1, v[i]);
    }
    TotalizaParcelas();
    // The cell colours depend on the mark and kind of the row, so they are refreshed once the new
    // state is known.
    grdItens->AtualizaCores();
}

// Writes a field by code even when the row rules lock it, then restores its ReadOnly. The row is
// put in edit state if needed and is not posted here; Marcacao posts it, and otherwise a later
// CheckBrowseMode settles it. Callers hold m_regras, so the write is not taken for a user edit.
void TfrmManutTitulos::PoeValor(const QString& campo, const QVariant& valor)
{
    TZQuery* q = m_dm->qrDimFaturas;
    TZField& f = q->FieldByName(campo);
    const bool leitura = f.ReadOnly;
    f.ReadOnly = false;
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    f.SetValue(valor);
    f.ReadOnly = leitura;
}

// The current row unmarked: its loaded due date, value and bearer come back.
void TfrmManutTitulos::Desmarca()
{
    // The COPY fields keep the values loaded by the search, so a row can be restored without
    // querying again.
    PoeValor(N("VLRPAR"), m_dm->qrDimFaturas->FieldByName(N("COPYVLRPAR")).Value());
    PoeValor(N("DATVEN"), m_dm->qrDimFaturas->FieldByName(N("COPYDATVEN")).Value());
    PoeValor(N("PORTAD"), m_dm->qrDimFaturas->FieldByName(N("COPYPORTAD")).Value());
}

// Applies the rules after a user edit: refused values are replaced, accepted ones may set
// m_ajustado. Since the new value is already in the field, refusing means writing the old one
// back. The early return also covers a closed dataset and a column index outside the field list.
void TfrmManutTitulos::grdItensFieldChanged(int coluna, const QVariant& anterior)
{
    TZQuery* q = m_dm->qrDimFaturas;
    if (m_regras || !q->Active() || coluna < 0 || coluna >= q->FieldCount())
        return;
    // Raised before any PoeValor, because the corrections below change fields too and would
    // otherwise come back into this method.
    m_regras = true;
    const QString campo = q->Fields(coluna).FieldName().toUpper();
    const auto fim = [this] { m_regras = false; };
    if (campo == N("VIRTUAL")) {
        // The mark of a row created by a split cannot be changed by hand, so the previous value
        // returns. For other rows, removing the mark also discards the edits to value, due date
        // and bearer.
        if (m_dm->LinhaNova()) {
            PoeValor(N("VIRTUAL"), anterior);
        } else if (!m_dm->LinhaMarcada()) {
            Desmarca();
        }
        // The flag has to fall first, since grdItensChanged returns at once while it is set, and
        // the fields would keep the locks of the old mark.
        fim();
        grdItensChanged();
        return;
    }
    if (campo == N("PORTAD") && m_dm->LinhaCheque()
        && q->FieldByName(N("PORTAD")).AsString() != q->FieldByName(N("COPYPORTAD")).AsString()) {
        PoeValor(N("PORTAD"), q->FieldByName(N("COPYPORTAD")).Value());
        MostraMensagem(N("Para modificar o portador de uma parcela com cheque, utilize a tela de Manutenção de Cheques. "),
                       N("Erro"), 0);
    } else if (campo == N("DATVEN") && q->FieldByName(N("DATVEN")).IsNull()) {
        MostraMensagem(N("A data de vencimento precisa ser informada!"), N("Erro"), 0);
        PoeValor(N("DATVEN"), anterior);
    } else if (campo == N("VLRPAR") && q->FieldByName(N("VLRPAR")).AsCurrency() <= Currency()) {
        MostraMensagem(N("O valor da parcela precisa ser maior que zero!"), N("Erro"), 0);
        PoeValor(N("VLRPAR"), anterior);
    } else if (campo == N("DATVEN") || campo == N("VLRPAR") || campo == N("PORTAD")) {
        // A bearer set back to the loaded one does not count as an adjustment. The flag is sticky:
        // a value changed from 100.00 to 120.00 sets it, and typing 100.00 again leaves it set
        // until btOKClick clears it.
        if (campo != N("PORTAD") || q->FieldByName(N("PORTAD")).AsString() != q->FieldByName(N("COPYPORTAD")).AsString())
            m_ajustado = m_ajustado || q->FieldByName(campo).Value() != anterior;
        // On a row whose TITAVU is T, choosing a bearer other than "0" empties the four account
        // fields together, so no part of the old account remains.
        if (campo == N("PORTAD") && q->FieldByName(N("PORTAD")).AsString().trimmed() != N("0")
            && q->FieldByName(N("TITAVU")).AsString() == N("T"))
            for (const char* c : {"TITCTA", "TIPCTA", "SEQCTA", "FILCTA"})
                PoeValor(N(c), QVariant());
    }
    fim();
    TotalizaParcelas();
}

QString TfrmManutTitulos::TextoRodape() const { return grdItens->TextoRodape(N("VLRPAR")); }

void TfrmManutTitulos::TotalizaParcelas()
{
    // The sum is computed afresh from the marked rows on each call, so there is no running total
    // to keep in step. The conversion to a real number serves the formatting alone.
    grdItens->DefineTextoRodape(N("VLRPAR"), FormatFloat(N("#,##0.00"), m_dm->SomaMarcadas().ParaReal()));
}

// Changes the mark of the existing rows in one pass, with m_regras raised so that cursor moves and
// writes do not trigger the per-row handlers. The bookmark brings the user back to the starting
// row.
void TfrmManutTitulos::Marcacao(int modo)
{
    TZQuery* q = m_dm->qrDimFaturas;
    if (!q->Active())
        return;
    // Settles an edit still open on the current row before the loop moves away from it.
    q->CheckBrowseMode();
    const TZBookmark atual = q->GetBookmark();
    m_regras = true;
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        if (m_dm->LinhaNova())
            continue;
        const bool agora = m_dm->LinhaMarcada();
        // Mode 0 gives true, mode 1 false, and any other mode the opposite of the current mark.
        // Inverting a marked row gives false, so F is written and Desmarca restores its loaded
        // values. Rows already in the wanted state are skipped and never enter edit.
        const bool novo = modo == 0 ? true : modo == 1 ? false : !agora;
        if (novo == agora)
            continue;
        PoeValor(N("VIRTUAL"), novo ? N("T") : N("F"));
        if (!novo)
            Desmarca();
        // PoeValor left the row in edit state, so it is posted before Next moves on.
        q->Post();
    }
    // The cursor returns while the controls are still disabled, so the grid does not follow the
    // walk. m_regras falls before grdItensChanged, which would otherwise do nothing.
    q->GotoBookmark(atual);
    q->EnableControls();
    m_regras = false;
    grdItensChanged();
}

void TfrmManutTitulos::btSubDividirClick()
{
    TZQuery* q = m_dm->qrDimFaturas;
    if (!q->Active() || q->IsEmpty())
        return;
    q->CheckBrowseMode();
    // Any answer other than Yes stops the split. The later checks refuse outright: cheque rows,
    // rows that already came from a split, and card rows.
    if (m_dm->PortadorGeraTitulo(q->FieldByName(N("PORTAD")).Value())
        && MostraMensagem(N("Parcelas com portador que gera título não podem gerar subparcelas.\n"
                            "Deseja realizar a subdivisão gerando novas parcelas?\n"
                            "Não ficará histórico da parcela que originou as novas."),
                          N("Atenção"), 4)
               != idYes)
        return;
    if (m_dm->LinhaCheque()) {
        MostraMensagem(N("Para modificar uma parcela com cheque, utilize a tela de Manutenção de Cheques. "), N("Aviso"), 2);
        return;
    }
    if (m_dm->LinhaNova()) {
        MostraMensagem(N("Esta parcela já foi dividida. "), N("Aviso"), 2);
        return;
    }
    if (m_dm->LinhaCartao()) {
        MostraMensagem(N("Parcelas pagas com cartão não podem gerar subparcelas."), N("Aviso"), 2);
        return;
    }
    // The dialog starts from the due date and value of the row and returns how many parts to
    // create; 0 ends the operation with nothing changed.
    const int n = TfrmSubDivParcelas::ObtemQuantidade(q->FieldByName(N("DATVEN")).AsDate(),
                                                      q->FieldByName(N("VLRPAR")).AsCurrency());
    if (n == 0)
        return;
    // The flag is lowered on both the error path and the normal one. If it stayed up,
    // grdItensChanged and the edit rules would stop working for the rest of the window's life.
    m_regras = true;
    try {
        m_dm->Subdivide(n, FilialUsuario, CodigoUsuario);
    } catch (const Exception& e) {
        m_regras = false;
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    m_regras = false;
    grdItensChanged();
}

void TfrmManutTitulos::btZoomClick()
{
    m_zoom = !m_zoom;
    lvDetalhe->setVisible(m_zoom);
    btZoom->setToolTip(m_zoom ? N("Desativa exibição detalhada") : N("Ativa exibição detalhada"));
    // The position of a column in the grid can differ from the position of its field, so each one
    // is translated by CampoDaColuna; a negative result means no field stands behind it. The
    // fields in ColunasZoom are hidden while lvDetalhe shows the same data.
    for (int s = 0; s < grdItens->Modelo()->columnCount(); ++s) {
        const int c = grdItens->Modelo()->CampoDaColuna(s);
        if (c < 0)
            continue;
        const QString nome = m_dm->qrDimFaturas->Fields(c).FieldName().toUpper();
        for (const char* z : ColunasZoom)
            if (nome == N(z))
                grdItens->setColumnHidden(s, m_zoom);
    }
    // Fills the detail panel for the current row when it has just been opened. With no active
    // result the call returns at once.
    grdItensChanged();
}

void TfrmManutTitulos::btnFinanceiroClick()
{
    TZQuery* q = m_dm->qrDimFaturas;
    if (!q->Active() || q->IsEmpty())
        return;
    // Reads the current row as text. The branch, sequence, instalment and sub-instalment together
    // tell the viewer which entries to show.
    const auto t = [q](const char* c) { return q->FieldByName(N(c)).AsString(); };
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(N("REC"), t("CODFIL"), t("SEQUEN"), t("NUMPAR"), t("SUBPAR"));
}

// ------------------------------------------------------------------ save

bool TfrmManutTitulos::btOKClick()
{
    TZQuery* q = m_dm->qrDimFaturas;
    if (!q->Active()) {
        MostraMensagem(N("É preciso fazer uma pesquisa primeiro!"), N("Erro"), 0);
        return false;
    }
    // F12 can arrive while a cell editor is still open. Its content is committed to the model and
    // the editor closed first, otherwise the last typed value would be missing from the save.
    if (QWidget* editor = grdItens->indexWidget(grdItens->currentIndex())) {
        emit grdItens->itemDelegate()->commitData(editor);
        emit grdItens->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    q->CheckBrowseMode();
    int marcadas = 0;
    // Reads the marks by row number instead of moving the cursor, so the current row and its field
    // locks stay as they are.
    for (int i = 0, c = q->IndiceCampo(N("VIRTUAL")); i < q->RecordCount(); ++i)
        marcadas += q->ValorLinha(i, c).toString() == N("T") ? 1 : 0;
    if (marcadas == 0) {
        MostraMensagem(N("Marque pelo menos uma parcela para ajustar!"), N("Erro"), 0);
        return false;
    }
    // Told before the transaction opens, not inside it: a message waiting for the user must
    // not keep the instalments locked. Nothing is written in between, so the user sees the
    // same thing.
    if (!m_ajustado && !m_dm->TemNovas())
        MostraMensagem(N("Nenhuma parcela precisou ser ajustada!"), N("Aviso"), 1);
    // Grava walks through the rows, so the row handlers are silenced until it ends, whether
    // normally or by exception.
    m_regras = true;
    try {
        m_dm->Grava(FilialUsuario, CodigoUsuario);
    } catch (const Exception& e) {
        m_regras = false;
        m_ajustado = false;
        const bool pg = m_dm->Conexao()->Provider() == TZProvider::PostgreSQL;
        // PostgreSQL folds unquoted identifiers to lower case and contains() is case-sensitive, so
        // the constraint name is chosen by provider. When the message holds that name, the user
        // gets an explanation in place of the database text.
        const QString restricao = pg ? N("ak_tit_rec_seqcan") : N("AK_TIT_REC_SEQCAN");
        // A failed save closes the result and returns to the criteria before the message appears,
        // so the user has to search again.
        ReiniciaTela();
        if (e.Message().contains(restricao))
            MostraMensagem(N("O portador selecionado gera títulos bancários.\nNão é possível gerar título bancário para "
                             "mais de uma\nsub parcela de uma mesma parcela."),
                           N("Erro"), 0);
        else
            MostraMensagem(e.Message(), N("Erro"), 0);
        return false;
    }
    m_regras = false;
    m_ajustado = false;
    // Runs after Grava has finished. A failure here still returns true, because closeEvent reads
    // the result as "the adjustment was saved" and may go on closing.
    try {
        ProcessaTitulos();
    } catch (const Exception&) {
        // Already told to the user; the adjustment stays committed and on screen.
        return true;
    }
    ReiniciaTela();
    return true;
}

// ------------------------------------------------------------------ keys and closing

bool TfrmManutTitulos::FormKeyDown(QKeyEvent* e)
{
    // Returning true means the key is consumed. F4 and F12 are consumed even when their button is
    // disabled; otherwise F4 would reach a focused combo box, which opens its list on that key in
    // Qt.
    switch (e->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return true;
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter acts like Tab, even on a push button, where it moves the focus instead of
        // clicking. Item views keep the key for themselves.
        QWidget* f = focusWidget();
        if (!f || qobject_cast<QAbstractItemView*>(f))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

bool TfrmManutTitulos::eventFilter(QObject* o, QEvent* e)
{
    // When the window becomes active again the client name is read anew, so a change made
    // elsewhere shows up. m_mostrado keeps this from running before the branch list is loaded.
    if (o == this && e->type() == QEvent::WindowActivate && m_mostrado && !ComboDlgPar->text().trimmed().isEmpty()
        && !edParFil->currentData().toString().isEmpty())
        DBNOMPAR->setText(m_dm->NomeCliente(edParFil->currentData().toString(),
                                            PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6)));
    // Keys sent to the form itself are left to keyPressEvent, so FormKeyDown does not see the same
    // key twice.
    if (e->type() == QEvent::KeyPress && o != this && FormKeyDown(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

// Catches keys that a child did not accept and Qt passed up to the form, among them those from the
// grid, which has no filter.
void TfrmManutTitulos::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TfrmManutTitulos::closeEvent(QCloseEvent* e)
{
    // Without changes the window closes with no question. Cancel, or Yes followed by a btOKClick
    // that returns false, ignores the event before anything here is closed.
    if (m_dm->Alterado()) {
        const int r = MostraMensagem(N("Dados alterados. Salvar alterações antes de fechar ?"), N("Aviso"), 4);
        // A save refused by its checks (nothing marked) or failed keeps the window open, so
        // the user reads why and nothing typed is thrown away by the closing.
        if (r == idCancel || (r == idYes && !btOKClick())) {
            e->ignore();
            return;
        }
        // No runs "Cancelar" with its own question; the window closes whatever the answer.
        if (r == idNo)
            btCancelarClick();
    }
    m_dm->Fecha();
    m_dm->Clientes->Close();
    // The period goes back to the shared session values at midnight, and the next window of this
    // kind takes its starting dates from them in showEvent.
    DataInicialPeriodo = QDateTime(DtInicial->date(), QTime(0, 0));
    DataFinalPeriodo = QDateTime(DtFinal->date(), QTime(0, 0));
    QWidget::closeEvent(e);
}
