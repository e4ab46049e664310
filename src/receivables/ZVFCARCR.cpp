/*
 * Searches card instalments by the criteria on two tabs, lets the user mark and edit the rows
 * found, and writes them back for one operation: settle, reverse, change or cancel. The window is
 * always in one of two states, switched by HabilitaEdicao: criteria open and grid locked, or the
 * reverse. A search turns the controls into a TCriteriosCartoes for the data module, whose qr_Itf
 * dataset then feeds the grid. From there the dataset's signals drive the screen: a cursor move or
 * a changed mark recomputes field locks, details and totals. Saving checks the rows, writes them
 * in a transaction and returns to the criteria state.
 */
#include "ZVFCARCR.h"

#include "ZVCGrade.h"
#include "ZVDCARCR.h"
#include "ZVDDOMIN.h"
#include "ZVFVisLctos.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURastreio.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSenhas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUTransacao.h"
#include "ZVUUsuarios.h"
#include "ZVUZelvarException.h"
#include "zvcFiltroData.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// A static object, so the factory is registered during program start-up, before any window exists.
// The factory passes only the parent, so a window opened this way creates its own data module.
static TRegistraJanela s_registro("frmcartoes", [](QWidget* pai) -> QWidget* { return new TfrmCartoes(pai); });

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

// The seven fields a marked row not being cancelled opens for editing.
const char* const CamposEditaveis[] = {"DESOUT", "TAXCAR", "VLRTAX", "DATVEN", "CARTAO", "VLRPGT", "VLRITE"};

// Each item pairs a caption with a stored value, and the criteria read the stored value through
// currentData(). A caption can therefore be reworded freely, while values such as "B" or "C" are
// compared in the code below. A mandatory list is flagged with HelpContext 1.
QComboBox* Lista(QWidget* pai, const char* nome, std::initializer_list<std::pair<const char*, const char*>> itens,
                 bool obrigatorio = false)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(N(nome));
    c->setProperty("Tag", 1);
    c->setProperty("HelpContext", obrigatorio ? 1 : 0);
    for (const auto& [texto, valor] : itens)
        c->addItem(N(texto), N(valor));
    return c;
}

QLineEdit* Edit(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    e->setMaxLength(tamanho);
    e->setProperty("Tag", 1);
    return e;
}

QToolButton* Botao(QWidget* pai, const char* nome, const char* texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    return b;
}

// Builds one tab-separated grid column definition: field, width, title, read-only flag.
// Coluna("CODFIL", 4, "Filial", true) gives CODFIL, 4, Filial and T, with a tab between them; an
// editable column ends in F.
QString Coluna(const char* campo, int largura, const char* titulo, bool leitura)
{
    return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + QLatin1Char('\t')
           + (leitura ? QLatin1Char('T') : QLatin1Char('F'));
}

} // namespace

// The order of the calls matters: MontaGrade and MontaDetalhes configure grids that MontaResultado
// creates, and LigaEventos comes last because it puts the key filter on the child widgets that
// exist at that moment. A caller may supply its own data module; without one, CriaDmCartoes
// provides it.
TfrmCartoes::TfrmCartoes(QWidget* pai, TdmCartoes* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmCartoes())
{
    setObjectName(N("frmcartoes"));
    setWindowTitle(N("Cartões"));
    // Closing the window also destroys it, so a pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    pnCriterios = new QWidget(this);
    pnCriterios->setObjectName(N("pnCriterios"));
    auto* lc = new QVBoxLayout(pnCriterios);
    lc->setContentsMargins(0, 0, 0, 0);
    pgCriterios = new QTabWidget(pnCriterios);
    pgCriterios->addTab(MontaGeral(), N("Geral"));
    pgCriterios->addTab(MontaFiltros(), N("Filtros"));
    lc->addWidget(pgCriterios);
    raiz->addWidget(pnCriterios);
    raiz->addWidget(MontaBotoes());
    raiz->addWidget(MontaResultado(), 1);
    MontaGrade();
    MontaDetalhes();
    LigaEventos();
    resize(1200, 760);
}

TfrmCartoes::~TfrmCartoes() = default;

// ------------------------------------------------------------------ layout

QWidget* TfrmCartoes::MontaGeral()
{
    auto* w = new QWidget;
    auto* l = new QGridLayout(w);
    // Created empty: showEvent loads the cards and puts a blank entry first.
    cbCartao = Lista(w, "cbCartao", {}, true);
    cbTipCar = Lista(w, "cbTipCar", {{"", ""}, {"Crédito", "C"}, {"Débito", "D"}});
    cbOper = Lista(w, "cbOper", {{"Baixar", "B"}, {"Estornar", "E"}, {"Alterar", "A"}, {"Cancelar", "C"}}, true);
    cb_Flgest = Lista(w, "cb_Flgest", {{"Abertas", "A"}, {"Pagas", "P"}});
    ed_numaut = Edit(w, "ed_numaut", 20);
    ed_nsutrn = Edit(w, "ed_nsutrn", 20);
    // Digits only, and the star lets the field stay empty. A refused keystroke raises
    // inputRejected, which LigaEventos answers with a beep.
    ed_nsutrn->setValidator(new QRegularExpressionValidator(QRegularExpression(N("[0-9]*")), ed_nsutrn));
    DBCONCILIADO = Lista(w, "DBCONCILIADO", {{"Conciliado", "C"}, {"Não Conciliado", "N"}, {"Todos", "T"}}, true);
    DBCONCILIADO->setCurrentIndex(2);
    cbOrdem = Lista(w, "cbOrdem", {});
    // These entries carry no stored value: the search receives the position in the list, so the
    // order of ItensOrdemCartoes is part of the contract with the data module.
    cbOrdem->addItems(ItensOrdemCartoes());
    cbOrdem->setCurrentIndex(1);
    cb_DataPagamento = new QDateEdit(w);
    cb_DataPagamento->setObjectName(N("cb_DataPagamento"));
    cb_DataPagamento->setDisplayFormat(N("dd/MM/yyyy"));
    cb_DataPagamento->setProperty("Tag", 1);
    cb_DataPagamento->setProperty("HelpContext", 1);
    // The minimum date stands for "blank" in this field. cbOperChange sets it to clear the field
    // and Criterios reads it back as no date.
    PermiteDataEmBranco(cb_DataPagamento);
    FiltroData = new TzvFiltroData(w);
    FiltroData->setObjectName(N("FiltroData"));
    FiltroData->AdicionaLinha(N("Registro"), N("TEF.DATTRN"));
    FiltroData->AdicionaLinha(N("Vencimento"), N("ITF.DATVEN"));
    FiltroData->setMinimumHeight(80);
    const QList<std::pair<const char*, QWidget*>> campos{
        {"Cartão", cbCartao},        {"Tipo", cbTipCar},       {"Operação", cbOper},
        {"Parcelas", cb_Flgest},     {"Autorização", ed_numaut}, {"NSU", ed_nsutrn},
        {"Conciliação", DBCONCILIADO}, {"Ordem", cbOrdem},     {"Baixar em", cb_DataPagamento}};
    // Three fields per row, each taking a label column and an editor column. For i = 4 (NSU is i =
    // 5) the row is 1, the label goes to column 2 and the editor to column 3.
    for (int i = 0; i < campos.size(); ++i) {
        l->addWidget(new QLabel(N(campos[i].first), w), i / 3, (i % 3) * 2);
        l->addWidget(campos[i].second, i / 3, (i % 3) * 2 + 1);
    }
    // Column 6 is the first one free to the right of the three label and editor pairs; the filter
    // spans all three rows.
    l->addWidget(FiltroData, 0, 6, 3, 1);
    return w;
}

QWidget* TfrmCartoes::MontaFiltros()
{
    auto* w = new QWidget;
    auto* l = new QGridLayout(w);
    cbFilial = Lista(w, "cbFilial", {});
    cbUsuario = Lista(w, "cbUsuario", {});
    // Editable, so a user can be typed as well as picked. Criterios therefore reads the text
    // instead of the stored value and resolves it with LocalizaUsuario.
    cbUsuario->setEditable(true);
    cb_ValorParcela = new QCheckBox(N("Valor da parcela"), w);
    cb_ValorParcela->setObjectName(N("cb_ValorParcela"));
    ed_ValorInicial = Edit(w, "ed_ValorInicial", 12);
    ed_ValorFinal = Edit(w, "ed_ValorFinal", 12);
    l->addWidget(new QLabel(N("Filial"), w), 0, 0);
    l->addWidget(cbFilial, 0, 1);
    l->addWidget(new QLabel(N("Usuário"), w), 1, 0);
    l->addWidget(cbUsuario, 1, 1);
    l->addWidget(cb_ValorParcela, 2, 0);
    l->addWidget(new QLabel(N("Entre"), w), 2, 1);
    l->addWidget(ed_ValorInicial, 2, 2);
    l->addWidget(new QLabel(N("e"), w), 2, 3);
    l->addWidget(ed_ValorFinal, 2, 4);
    return w;
}

QWidget* TfrmCartoes::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    btPesquisar = new QPushButton(N("Pesquisar"), w);
    btPesquisar->setObjectName(N("btPesquisar"));
    btDesfaz = new QPushButton(N("Cancelar"), w);
    btDesfaz->setObjectName(N("btDesfaz"));
    btOK = new QPushButton(N("Gravar"), w);
    btOK->setObjectName(N("btOK"));
    btMarcar = Botao(w, "btMarcar", "Marcar todos");
    btDesmarcar = Botao(w, "btDesmarcar", "Desmarcar todos");
    btInverter = Botao(w, "btInverter", "Inverter seleção");
    btnFinanceiro = Botao(w, "btnFinanceiro", "Financeiro");
    bt_Replicar = Botao(w, "bt_Replicar", "Replicar valores para os itens");
    pmReplicar = new QMenu(bt_Replicar);
    miReplicarTodos = pmReplicar->addAction(N("Replicar data para todos"));
    miReplicarMarcados = pmReplicar->addAction(N("Replicar data somente para marcados"));
    bt_Replicar->setMenu(pmReplicar);
    // The button has two parts: its body replicates to the marked rows at once, and the arrow
    // opens the menu that offers all rows or only the marked ones.
    bt_Replicar->setPopupMode(QToolButton::MenuButtonPopup);
    for (QWidget* b : std::initializer_list<QWidget*>{btPesquisar, btDesfaz, btOK, btMarcar, btDesmarcar, btInverter,
                                                      btnFinanceiro, bt_Replicar})
        l->addWidget(b);
    l->addStretch(1);
    return w;
}

QWidget* TfrmCartoes::MontaResultado()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    gdCartao = new TZGrade(w);
    gdCartao->setObjectName(N("gdCartao"));
    l->addWidget(gdCartao, 3);
    pgDetalhes = new QTabWidget(w);
    gdOperacoes = new TZGrade(pgDetalhes);
    gdOperacoes->setObjectName(N("gdOperacoes"));
    gdAlteracoes = new TZGrade(pgDetalhes);
    gdAlteracoes->setObjectName(N("gdAlteracoes"));
    pgDetalhes->addTab(gdOperacoes, N("Operações"));
    pgDetalhes->addTab(gdAlteracoes, N("Alterações"));
    l->addWidget(pgDetalhes, 1);
    return w;
}

void TfrmCartoes::MontaGrade()
{
    TZGrade* g = gdCartao;
    g->AllowInsert = false;
    g->AllowDelete = false;
    // A column flagged F here is only potentially editable. Apart from the mark itself, whether it
    // opens on a given row is decided by gdCartaoRowChanged through the field's ReadOnly.
    g->SetSelected({Coluna("VIRTUAL", 5, "Marcar", false), Coluna("DESOUT", 16, "Cartão", false),
                    Coluna("DESCOB", 14, "Portador", true), Coluna("NUMAUT", 12, "Autorização", true),
                    Coluna("NSUTRN", 14, "Número~Transação (NSU)", true), Coluna("VLRITE", 11, "Valor~Parcela", false),
                    Coluna("VLRTAX", 11, "Taxa~Administradora", false),
                    Coluna("TAXCAR", 8, "% Taxa~Administradora", false), Coluna("VLRPGT", 11, "Valor~Depositado", false),
                    Coluna("DATVEN", 10, "Vencimento", false), Coluna("DATTRN", 10, "Data~Registro", true),
                    Coluna("DATPGT", 10, "Data~Pagamento", true), Coluna("NOMCLI", 25, "Cliente", true),
                    Coluna("TIPO", 8, "Tipo~Cartão", true), Coluna("APEUSU", 10, "Usuário", true),
                    Coluna("CODFIL", 4, "Filial", true), Coluna("CONCILIADO", 14, "Conciliação", true)});
    g->SetDataSet(m_dm->qr_Itf);
    g->DefineColunaMarca(N("VIRTUAL"));
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    g->DefineEditorColuna(N("DATVEN"), data);
    for (const auto& [campo, tamanho] : {std::pair<const char*, int>{"VLRTAX", 7}, {"VLRPGT", 7}, {"TAXCAR", 6}}) {
        TZEditorColuna valor;
        valor.tamanhoMaximo = tamanho;
        g->DefineEditorColuna(N(campo), valor);
    }
    // Text footers, because the totals cover only marked rows: TotalizaMarcados works them out and
    // sets the text.
    for (const char* c : {"VIRTUAL", "VLRTAX", "VLRITE", "VLRPGT"})
        g->DefineRodape(N(c), rfTexto, QString());
    // The fields read the row being drawn: its own mark and status decide its colours, not
    // the current row's editability.
    g->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const QColor cinza = palette().color(QPalette::Button);
        TZQuery* q = m_dm->qr_Itf;
        // White shows where typing is possible. On a marked row with FLGEST "P", VLRPGT is white
        // and NOMCLI grey; with FLGEST "C" the whole row is grey. The mark column stays grey too,
        // as it is not among CamposEditaveis. This condition must match the one in
        // gdCartaoRowChanged, or the colours would contradict the locks.
        bool editavel = q->FieldByName(N("VIRTUAL")).AsString() == N("T") && q->FieldByName(N("FLGEST")).AsString() != N("C");
        if (editavel) {
            editavel = false;
            for (const char* c : CamposEditaveis)
                editavel = editavel || campo.compare(N(c), Qt::CaseInsensitive) == 0;
        }
        a.texto = Qt::black;
        a.fundo = editavel ? QColor(Qt::white) : cinza;
    };
}

void TfrmCartoes::MontaDetalhes()
{
    gdOperacoes->SetSelected({Coluna("NUMITE", 5, "Item", true), Coluna("CUPFIS", 10, "Cupom Fiscal", true),
                              Coluna("VLROPE", 12, "Valor", true), Coluna("TIPOPE", 16, "Tipo", true),
                              Coluna("DOCUME", 30, "Documento", true), Coluna("DATOPE", 16, "Data", true)});
    gdOperacoes->SetDataSet(m_dm->qrOpe);
    gdAlteracoes->SetSelected({Coluna("APEUSU", 10, "Usuário", true), Coluna("DATOPE", 16, "Data da Operação", true),
                               Coluna("MSGLOG", 40, "Alteração", true), Coluna("NOMMAQ", 14, "Estação", true),
                               Coluna("NOMSIS", 14, "Módulo", true), Coluna("USEROS", 14, "Usuário do SO", true),
                               Coluna("VERBAS", 8, "Versão da Base de Dados", true)});
    gdAlteracoes->SetDataSet(m_dm->qrLog);
    // The number format is applied each time the query opens, when its fields can be looked up.
    // FindField allows for a result without VLROPE.
    connect(m_dm->qrOpe, &TZQuery::Aberto, this, [this] {
        if (TZField* f = m_dm->qrOpe->FindField(N("VLROPE")))
            ConfiguraCampoNumerico(f, 16, 2, true, 0);
    });
}

void TfrmCartoes::LigaEventos()
{
    connect(cbOper, &QComboBox::currentIndexChanged, this, [this] { cbOperChange(); });
    connect(cb_ValorParcela, &QCheckBox::clicked, this, [this] { cb_ValorParcelaClick(); });
    // Completes what was typed once the user leaves the field or presses Enter, so the criteria
    // receive the completed text.
    for (QLineEdit* e : {ed_ValorInicial, ed_ValorFinal})
        connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(CompletaValorParcela(e->text())); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btMarcar, &QToolButton::clicked, this, [this] { Marcacao(0); });
    connect(btDesmarcar, &QToolButton::clicked, this, [this] { Marcacao(1); });
    connect(btInverter, &QToolButton::clicked, this, [this] { Marcacao(2); });
    connect(btnFinanceiro, &QToolButton::clicked, this, [this] { btnFinanceiroClick(); });
    connect(bt_Replicar, &QToolButton::clicked, this, [this] { Replicar(false); });
    connect(miReplicarMarcados, &QAction::triggered, this, [this] { Replicar(false); });
    connect(miReplicarTodos, &QAction::triggered, this, [this] { Replicar(true); });
    TZQuery* q = m_dm->qr_Itf;
    // The field handlers are attached on opening, when the fields can be found by name. From then
    // on, a change to an amount or rate makes the data module apply its rules for that field, and
    // a change of card name goes through EscolheCartao.
    connect(q, &TZQuery::Aberto, this, [this, q] {
        const std::pair<const char*, TCampoCartao> regras[] = {{"VLRITE", TCampoCartao::VLRITE},
                                                               {"TAXCAR", TCampoCartao::TAXCAR},
                                                               {"VLRTAX", TCampoCartao::VLRTAX},
                                                               {"VLRPGT", TCampoCartao::VLRPGT}};
        // The init-capture copies campo into the lambda. A structured binding cannot be captured
        // directly in C++17, and a reference would dangle once regras goes out of scope.
        for (const auto& [nome, campo] : regras)
            q->FieldByName(N(nome)).OnChange = [this, campo = campo](TZField&) { m_dm->AplicaRegras(campo); };
        q->FieldByName(N("DESOUT")).OnChange = [this](TZField& f) { m_dm->EscolheCartao(f.AsString()); };
    });
    // A changed mark alters which fields are open, so it refreshes the row as well; any other
    // value only affects the totals. During a bulk marking both are skipped, because Marcacao does
    // them once at the end.
    connect(q, &TZQuery::ValorAlterado, this, [this, q](int, int coluna, const QVariant&) {
        if (m_marcando)
            return;
        if (coluna == q->IndiceCampo(N("VIRTUAL")))
            gdCartaoRowChanged();
        TotalizaMarcados();
    });
    connect(q, &TZQuery::CursorMovido, this, [this] { gdCartaoRowChanged(); });
    // Replication depends on the selected column, and moving sideways within a row does not move
    // the dataset cursor, so the grid's own selection is watched too.
    connect(gdCartao->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { AtualizaReplicar(); });
    installEventFilter(this);
    // Grids and their direct children, such as the viewport, are left out so that they handle
    // their own keys first. Keys a grid ignores travel up to its parent, where the filter sees
    // them.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
    connect(ed_nsutrn, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
}

// ------------------------------------------------------------------ states

void TfrmCartoes::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can receive several show events, for instance after being minimised. The lists are
    // loaded only on the first, so that later ones do not wipe the user's choices.
    if (m_mostrado)
        return;
    m_mostrado = true;
    // Each domain list gets a blank first entry, selected from the start, so the user begins with
    // no restriction chosen.
    PreencheComboDominio(cbFilial, 31);
    cbFilial->insertItem(0, QString(), QString());
    cbFilial->setCurrentIndex(0);
    PreencheComboDominio(cbCartao, 33);
    cbCartao->insertItem(0, QString(), QString());
    cbCartao->setCurrentIndex(0);
    PreencheComboDominio(cbUsuario, 39);
    cbUsuario->insertItem(0, QString(), QString());
    cbUsuario->setCurrentIndex(0);
    m_dm->qrTDCAR->Close();
    m_dm->qrTDCAR->Open();
    TZEditorColuna cartoes;
    cartoes.tipo = TZEditorColuna::ecLista;
    // The names loaded here become the choices of the DESOUT cell editor. Without a DESOUT column
    // the index is negative and the loop does not run, leaving the list empty.
    for (int i = 0, c = m_dm->qrTDCAR->IndiceCampo(N("DESOUT")); c >= 0 && i < m_dm->qrTDCAR->RecordCount(); ++i)
        cartoes.itens << m_dm->qrTDCAR->ValorLinha(i, c).toString();
    gdCartao->DefineEditorColuna(N("DESOUT"), cartoes);
    HabilitaEdicao(false);
}

// Derives the instalment status and the payment date from the operation. "B" forces open
// instalments and proposes the server's date; "E" and "C" force paid ones; "A" keeps the current
// status and lets the user choose it. The date is blanked first, so only "B" leaves one filled in.
// HabilitaEdicao also calls this on returning to the criteria, which resets a date typed earlier.
void TfrmCartoes::cbOperChange()
{
    const QString op = cbOper->currentData().toString();
    cb_DataPagamento->setEnabled(false);
    cb_DataPagamento->setDate(cb_DataPagamento->minimumDate());
    if (op == N("B")) {
        cb_Flgest->setCurrentIndex(0);
        cb_DataPagamento->setEnabled(!m_editando);
        cb_DataPagamento->setDate(ObtemDataHoraServidor().date());
    } else if (op != N("A")) {
        cb_Flgest->setCurrentIndex(1);
    }
    cb_Flgest->setEnabled(op == N("A") && !m_editando);
    ColoreCamposObrigatorios(pnCriterios);
}

void TfrmCartoes::cb_ValorParcelaClick()
{
    // The two limits are open only while the box is ticked and the window is in the criteria
    // state.
    const bool liga = cb_ValorParcela->isChecked() && !m_editando;
    ed_ValorInicial->setEnabled(liga);
    ed_ValorFinal->setEnabled(liga);
    ColoreCamposObrigatorios(pnCriterios);
}

// Switches between criteria and result. m_editando must be set first, since cbOperChange and
// cb_ValorParcelaClick read it. Those two run after HabilitaControles because it acts on the whole
// panel, and the fields that depend on the operation or on the tick box must then be locked again.
void TfrmCartoes::HabilitaEdicao(bool editando)
{
    m_editando = editando;
    HabilitaControles(pnCriterios, !editando);
    FiltroData->setEnabled(!editando);
    btPesquisar->setEnabled(!editando);
    for (QWidget* b : std::initializer_list<QWidget*>{btDesfaz, btOK, btMarcar, btDesmarcar, btInverter, btnFinanceiro})
        b->setEnabled(editando);
    gdCartao->setEnabled(editando);
    // bt_Replicar is only switched off here. Turning it on also depends on the selected column and
    // the mark, which AtualizaReplicar checks.
    if (!editando) {
        bt_Replicar->setEnabled(false);
        cbOperChange();
        cb_ValorParcelaClick();
    }
    ColoreCamposObrigatorios(pnCriterios);
    TotalizaMarcados();
}

// ------------------------------------------------------------------ search

TCriteriosCartoes TfrmCartoes::Criterios() const
{
    TCriteriosCartoes c;
    c.cartao = cbCartao->currentData().toString();
    c.tipo = cbTipCar->currentData().toString();
    c.operacao = cbOper->currentData().toString();
    c.situacao = cb_Flgest->currentData().toString();
    c.numaut = ed_numaut->text();
    c.nsutrn = ed_nsutrn->text();
    c.conciliacao = DBCONCILIADO->currentData().toString();
    c.filial = cbFilial->currentData().toString();
    c.usuario = cbUsuario->currentText().trimmed();
    // A blank user means no filter and is not looked up. For any other text, usuarioResolvido
    // records whether LocalizaUsuario found the user, with the keys going to filusu and codusu.
    if (!c.usuario.isEmpty())
        c.usuarioResolvido = LocalizaUsuario(c.usuario, c.filusu, c.codusu);
    c.faixaValor = cb_ValorParcela->isChecked();
    c.valorInicial = ed_ValorInicial->text();
    c.valorFinal = ed_ValorFinal->text();
    const QDate d = cb_DataPagamento->date();
    // The date stays null when the field is disabled or holds the minimum date, which keeps the
    // blank marker from reaching the search as a real date.
    if (cb_DataPagamento->isEnabled() && d != cb_DataPagamento->minimumDate())
        c.dataPagamento = d;
    c.ordem = cbOrdem->currentIndex();
    return c;
}

void TfrmCartoes::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // Checks run before anything is queried: payment date against the branch's closing interval,
    // then the criteria, then the date filters. Each failure shows a message and leaves the window
    // in the criteria state with the input intact.
    TCriteriosCartoes c = Criterios();
    if (cb_DataPagamento->isEnabled() && !c.dataPagamento.isNull()
        && !VerificaDataFilial(FilialAtual, false, QDateTime(c.dataPagamento, QTime(0, 0)))) {
        MostraMensagem(N("Data de Pagamento não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar "
                         "Config em Outros - Filiais!"),
                       N("Aviso"), 1);
        return;
    }
    const QString erros = VerificaCriteriosCartoes(c);
    if (!erros.isEmpty()) {
        MostraMensagem(erros, N("Aviso"), 1);
        return;
    }
    try {
        // Adds the conditions of the date lines to the criteria. An Exception raised here becomes
        // a warning and stops the search.
        FiltroData->MontaCondicoes(c.condicoesData);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Aviso"), 1);
        return;
    }
    // A failure here is reported but does not stop the search.
    const QString falha = m_dm->CriaTEF();
    if (!falha.isEmpty())
        MostraMensagem(N("Erro criando TEF. Erro: ") + falha, N("Aviso"), 0);
    if (m_dm->Pesquisa(c) == 0) {
        MostraMensagem(N("A busca não retornou registros."), N("Aviso"), 1);
        return;
    }
    // The state changes before setFocus, because a disabled grid cannot take the focus.
    // gdCartaoRowChanged is called directly so that locks and details match the first row even if
    // First() does not move the cursor.
    HabilitaEdicao(true);
    m_dm->qr_Itf->First();
    gdCartaoRowChanged();
    gdCartao->setFocus();
}

void TfrmCartoes::btDesfazClick()
{
    // The question appears only when there are changes, and any answer other than yes keeps the
    // result on screen.
    if (m_dm->Alterado()
        && MostraMensagem(N("Dados alterados. Deseja abandonar alterações?"), N("Abandono de alteração"), 3) != idYes)
        return;
    m_dm->Fecha();
    HabilitaEdicao(false);
}

// ------------------------------------------------------------------ grid

void TfrmCartoes::gdCartaoRowChanged()
{
    TZQuery* q = m_dm->qr_Itf;
    if (!q->Active() || q->IsEmpty())
        return;
    // ReadOnly belongs to the field object, which all rows share, so it has to be recomputed
    // whenever the cursor or the mark changes. Without that, the next row would inherit the locks
    // of the previous one.
    const bool editavel = m_dm->LinhaMarcada() && q->FieldByName(N("FLGEST")).AsString() != N("C");
    for (const char* c : CamposEditaveis)
        q->FieldByName(N(c)).ReadOnly = !editavel;
    AtualizaReplicar();
    MostraDetalhes();
    gdCartao->AtualizaCores();
}

void TfrmCartoes::AtualizaReplicar()
{
    // All three must hold: result state, the due date column selected and the current row marked.
    bt_Replicar->setEnabled(m_editando && gdCartao->CampoSelecionado().compare(N("DATVEN"), Qt::CaseInsensitive) == 0
                            && m_dm->LinhaMarcada());
}

void TfrmCartoes::MostraDetalhes()
{
    TZQuery* q = m_dm->qr_Itf;
    if (!q->Active() || q->IsEmpty())
        return;
    const QString fil = q->FieldByName(N("CODFIL")).AsString(), seq = q->FieldByName(N("SEQUEN")).AsString();
    if (m_dm->qrLog->Active()) {
        // The log is narrowed in memory to the current instalment, matching its CODFIL and SEQUEN
        // with the log's CODFIL and SEQTEF. The keys are captured by value because the filter runs
        // after this method's locals are gone.
        m_dm->qrLog->OnFilterRecord = [fil, seq](TZQuery& l) {
            return l.FieldByName(N("CODFIL")).AsString() == fil && l.FieldByName(N("SEQTEF")).AsString() == seq;
        };
        // Switching the filter off and on again makes the dataset apply the new function even when
        // a filter was already active.
        m_dm->qrLog->SetFiltered(false);
        m_dm->qrLog->SetFiltered(true);
    }
    m_dm->AbreOperacoes();
}

QString TfrmCartoes::TextoRodape(const QString& campo) const { return gdCartao->TextoRodape(campo); }

void TfrmCartoes::TotalizaMarcados()
{
    gdCartao->DefineTextoRodape(N("VIRTUAL"), QString::number(m_dm->QuantidadeMarcadas()));
    // The sums stay in the data module's own numeric type and become a floating-point value only
    // for display.
    for (const char* c : {"VLRTAX", "VLRITE", "VLRPGT"})
        gdCartao->DefineTextoRodape(N(c), FormatFloat(N("#,##0.00"), m_dm->SomaMarcadas(N(c)).ParaReal()));
}

void TfrmCartoes::Marcacao(int modo)
{
    TZQuery* q = m_dm->qr_Itf;
    if (!q->Active())
        return;
    q->CheckBrowseMode();
    const int marca = q->IndiceCampo(N("VIRTUAL"));
    // Keeps the ValorAlterado handler quiet during the loop. Otherwise every changed row would
    // refresh locks, details and totals; instead this happens once, after the flag is cleared.
    m_marcando = true;
    for (int i = 0; i < q->RecordCount(); ++i) {
        const bool agora = q->ValorLinha(i, marca).toString() == N("T");
        // Mode 0 marks all, 1 unmarks all and any other inverts. With marks T, F, T, mode 2 gives
        // F, T, F, while mode 0 writes only the second row, since unchanged rows are skipped.
        const bool novo = modo == 0 ? true : modo == 1 ? false : !agora;
        if (novo != agora)
            q->DefineValorMemoria(i, marca, novo ? N("T") : N("F"));
    }
    m_marcando = false;
    gdCartaoRowChanged();
    TotalizaMarcados();
}

void TfrmCartoes::Replicar(bool todos)
{
    TZQuery* q = m_dm->qr_Itf;
    if (!q->Active())
        return;
    // A value still being typed exists only in the cell editor. Committing it first makes the
    // replicated date the one the user sees.
    if (QWidget* editor = gdCartao->indexWidget(gdCartao->currentIndex())) {
        emit gdCartao->itemDelegate()->commitData(editor);
        emit gdCartao->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    q->CheckBrowseMode();
    const QString campo = gdCartao->CampoSelecionado();
    TZField* origem = q->FindField(campo);
    // The source is the selected column, and only date fields are accepted.
    if (!origem || !origem->EhData()) {
        MostraMensagem(N("Este tipo de dado não pode ser replicado"), N("Aviso"), 1);
        return;
    }
    // Value and position are taken before the loop, because origem reads whichever row is current
    // and the loop moves through all of them.
    const QVariant valor = origem->Value();
    const TZBookmark atual = q->GetBookmark();
    q->DisableControls();
    // The lock reflects the row the user was on, whereas the "all" choice also writes to unmarked
    // rows, so the field is opened before the loop. The lock is put back afterwards, and
    // gdCartaoRowChanged recomputes it for the restored row.
    const bool leitura = origem->ReadOnly;
    origem->ReadOnly = false;
    for (q->First(); !q->Eof(); q->Next()) {
        if (!todos && !m_dm->LinhaMarcada())
            continue;
        q->Edit();
        q->FieldByName(campo).SetValue(valor);
        q->Post();
    }
    origem->ReadOnly = leitura;
    q->GotoBookmark(atual);
    q->EnableControls();
    gdCartaoRowChanged();
}

void TfrmCartoes::btnFinanceiroClick()
{
    TZQuery* q = m_dm->qr_Itf;
    if (!q->Active() || q->IsEmpty())
        return;
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(N("TEF"), q->FieldByName(N("CODFIL")).AsString(),
                                                    q->FieldByName(N("SEQUEN")).AsString());
}

// ------------------------------------------------------------------ save

bool TfrmCartoes::btOKClick()
{
    TZQuery* q = m_dm->qr_Itf;
    if (!btOK->isEnabled() || !q->Active())
        return false;
    // As in Replicar, an open cell editor is committed first so that its value takes part in the
    // checks and the save.
    if (QWidget* editor = gdCartao->indexWidget(gdCartao->currentIndex())) {
        emit gdCartao->itemDelegate()->commitData(editor);
        emit gdCartao->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    q->CheckBrowseMode();
    const QString operacao = cbOper->currentData().toString();
    // The closing-interval rule is passed in as a function tied to the current branch. An empty
    // text means the checks passed; otherwise nothing is written and the rows stay open for
    // correction.
    const QString falha = m_dm->VerificaGravacao(
        operacao, [](const QDateTime& d) { return VerificaDataFilial(FilialAtual, false, d); });
    if (!falha.isEmpty()) {
        MostraMensagem(falha, N("Aviso"), 1);
        return false;
    }
    const QList<TRegistro> cancelar = m_dm->ListaCancelamento();
    // Cancelling nothing would open the dialog on an empty list: the user is told instead.
    if (operacao == N("C") && cancelar.isEmpty()) {
        MostraMensagem(N("Marque pelo menos uma parcela para cancelar!"), N("Aviso"), 1);
        return false;
    }
    try {
        // The scope starts empty. A cancellation hands it to RastreiaCartoes, while the other
        // operations open it on the data module's connection. Both early returns leave before
        // Commit and keep the marked rows on screen.
        TTransacaoEscopo transacao;
        if (operacao == N("C")) {
            if (!VerificaContaDiferenca(ApelidoUsuario))
                return false;
            if (!RastreiaCartoes(cancelar, transacao))
                return false;
        } else {
            transacao = TTransacaoEscopo(*m_dm->Conexao()).Entrega();
        }
        // Rows are written first and the transaction is committed last, so an exception from
        // either step lands in the handler below.
        m_dm->GravaLinhas();
        transacao.Commit();
    } catch (const Exception& e) {
        MostraMensagem(N("Erro na gravação. Erro: ") + e.Message(), N("Erro"), 0);
        // After a failed write the result is closed and the window returns to the criteria: marks
        // and edits are dropped and the user has to search again.
        m_dm->Fecha();
        HabilitaEdicao(false);
        return false;
    }
    if (operacao == N("C"))
        MostraMensagem(N("Operação realizada com sucesso!"), N("Aviso"), 2);
    // Runs only after the database commit, so in-memory changes are not treated as saved while the
    // write could still fail.
    m_dm->qr_Itf->CommitUpdates();
    m_dm->Fecha();
    HabilitaEdicao(false);
    return true;
}

// ------------------------------------------------------------------ keys and closing

bool TfrmCartoes::FormKeyDown(QKeyEvent* e)
{
    // Returns true when the key has been used up. The shortcut keys count as used even while their
    // button is disabled, so they go no further. Esc depends on the state: it cancels an open
    // result, and closes the window when only the criteria are open.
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
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* f = focusWidget();
        // Inside a grid Enter is left to the grid; elsewhere it moves to the next control.
        if (!f || qobject_cast<QAbstractItemView*>(f))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

bool TfrmCartoes::eventFilter(QObject* o, QEvent* e)
{
    // Keys sent to the window itself are excluded here because keyPressEvent passes them to
    // FormKeyDown.
    if (e->type() == QEvent::KeyPress && o != this && FormKeyDown(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

void TfrmCartoes::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TfrmCartoes::closeEvent(QCloseEvent* e)
{
    if (m_dm->Alterado()) {
        const int r = MostraMensagem(N("Dados alterados. Deseja salvar as alterações?"), N("Aviso"), 4);
        // Cancel returns before any dataset is closed, so the result stays as it was. No goes
        // straight on to closing, without writing.
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes)
            btOKClick();
    }
    m_dm->Fecha();
    // Closes the card list opened on the first show, which stays open through every search in
    // between.
    m_dm->qrTDCAR->Close();
    QWidget::closeEvent(e);
}
