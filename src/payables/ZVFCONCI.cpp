/*
 * Searches payment documents by the checked criteria and lets the user change their situation,
 * number and payment date in a grid before saving. btPesquisaClick gathers the criteria, the data
 * module dm runs the query, and Estado switches the form between searching (filters on, grid off)
 * and editing (the reverse). While editing, AjustaLinha works out what the current row allows and
 * AtualizaReplicar which value may be copied to other rows. m_aplicando is raised around writes
 * made by code, so the grid's change signal does not take them for typed input.
 */
#include "ZVFCONCI.h"

#include "ZVCGrade.h"
#include "ZVDCONCI.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVFBasePagar.h"
#include "ZVFLCPAR.h"
#include "ZVFVisLctos.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// A static object, so the factory is registered under this name during start-up, before any window
// is asked for.
static TRegistraJanela s_registro("frmConciliacao", [](QWidget* pai) -> QWidget* { return new TfrmConciliacao(pai); });

namespace {
// The literals hold accented text in UTF-8, so they are converted explicitly.
QString N(const char* t) { return QString::fromUtf8(t); }
// Builds one grid column description: field, width, title and read-only flag joined by tabs.
// Coluna("DESDOP", 15, "Descrição do~Documento", true) gives DESDOP, 15, the title and T; a
// writable column ends in F.
QString Coluna(const char* campo, int largura, const char* titulo, bool leitura)
{
    return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) +
           (leitura ? N("\tT") : N("\tF"));
}
} // namespace

// A caller may pass its own data module; otherwise one is obtained here. dm has to be set before
// the body runs, because MontaGrade binds the grid to its query.
TfrmConciliacao::TfrmConciliacao(QWidget* pai, TdmConciliacao* modulo)
    : QWidget(pai)
    , dm(modulo ? modulo : CriaDmConciliacao())
{
    setObjectName(N("frmConciliacao"));
    setWindowTitle(N("Conciliação e Manutenção da Situação de Documentos"));
    // Closing the window also deletes it, so pointers to this form must not be kept after close().
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QHBoxLayout(this);
    l->addWidget(MontaCriterios());
    auto* direita = new QHBoxLayout;
    MontaGrade();
    direita->addWidget(gridDop, 1);
    auto* barra = new QVBoxLayout;
    const auto botao = [this, barra](const char* texto, const char* dica) {
        auto* b = new QToolButton(this);
        b->setText(N(texto));
        b->setToolTip(N(dica));
        barra->addWidget(b);
        return b;
    };
    btInverte = botao("Inverter seleção", "Inverter seleção");
    btMarcaTodos = botao("Marcar todos", "Marcar todos");
    btDesmarcaTodos = botao("Desmarcar todos", "Desmarcar todos");
    btFinanceiro = botao("Financeiro", "Visualiza Lançamentos Financeiros");
    bt_Replicar = botao("Replicar", "Replicar para marcados");
    bt_Replicar->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(bt_Replicar);
    miReplicarTodos = menu->addAction(N("Replicar para todos"));
    miReplicarMarcados = menu->addAction(N("Replicar para marcados"));
    bt_Replicar->setMenu(menu);
    barra->addStretch(1);
    direita->addLayout(barra);
    l->addLayout(direita, 1);
    // The argument of Marca is the mode: 0 inverts, 1 marks and 2 unmarks the rows.
    connect(btInverte, &QToolButton::clicked, this, [this] { Marca(0); });
    connect(btMarcaTodos, &QToolButton::clicked, this, [this] { Marca(1); });
    connect(btDesmarcaTodos, &QToolButton::clicked, this, [this] { Marca(2); });
    connect(btFinanceiro, &QToolButton::clicked, this, [this] {
        TZQuery* q = dm->qrDin_Dop;
        if (q->Active() && !q->IsEmpty())
            TfrmVisualisaLctosFinanceiros::ExibeLancamentos(N("DOP"), q->FieldByName(N("CODFIL")).AsString(),
                                                           q->FieldByName(N("SEQUEN")).AsString());
    });
    // A click on the button itself copies to the marked rows, the same as the second menu entry;
    // copying to every row has to be picked from the menu.
    connect(bt_Replicar, &QToolButton::clicked, this, [this] { bt_ReplicarClick(true); });
    connect(miReplicarTodos, &QAction::triggered, this, [this] { bt_ReplicarClick(false); });
    connect(miReplicarMarcados, &QAction::triggered, this, [this] { bt_ReplicarClick(true); });
    // Needs the filters, grid and buttons built above, since Estado touches them all.
    Estado(false);
    // Run last, because findChildren sees just the widgets that exist now. The filter lets the
    // form handle its shortcut keys before the focused control does; a control added after this
    // loop would need its own installEventFilter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// On a normal close closeEvent has already called FechaTudo, and WA_DeleteOnClose then leads here,
// so FechaTudo has to bear a second call. This one covers a form destroyed without being closed.
TfrmConciliacao::~TfrmConciliacao() { dm->FechaTudo(); }

QWidget* TfrmConciliacao::MontaCriterios()
{
    auto* w = new QGroupBox(N("Condições de Busca"), this);
    auto* l = new QVBoxLayout(w);
    pcCriterios = new QTabWidget(w);
    // Both pages have to be built before the loop further down, which connects check boxes created
    // by MontaContas and MontaDatas.
    pcCriterios->addTab(MontaContas(), N("Contas"));
    pcCriterios->addTab(MontaDatas(), N("Datas"));
    l->addWidget(pcCriterios);
    btDesfaz = new QPushButton(N("&Desfaz"), w);
    btPesquisa = new QPushButton(N("&Pesquisar"), w);
    btOK = new QPushButton(N("O&K"), w);
    btOK->setToolTip(N("Inicia a alteração do(s) documento(s). Via teclado use F12."));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btDesfaz, btPesquisa, btOK})
        botoes->addWidget(b);
    l->addLayout(botoes);
    connect(btPesquisa, &QPushButton::clicked, this, &TfrmConciliacao::btPesquisaClick);
    connect(btOK, &QPushButton::clicked, this, &TfrmConciliacao::btOKClick);
    connect(btDesfaz, &QPushButton::clicked, this, &TfrmConciliacao::btDesfazClick);
    // Passing false is right here because the boxes are disabled while editing, so the user can
    // toggle them only in the search state.
    for (QCheckBox* ck : {ckConta, ckNumero, ckValor, ckFilial, ckSituacao, ckDatas, ckDocumento, ckFornecedor, ckCompras,
                          ckVencimento})
        connect(ck, &QCheckBox::toggled, this, [this] { SincronizaFiltros(false); });
    return w;
}

QWidget* TfrmConciliacao::MontaContas()
{
    auto* w = new QWidget;
    auto* f = new QFormLayout(w);
    dbNumeraria = new QComboBox(w);
    edNumDoc = new QLineEdit(w);
    edValorDocumento = new QLineEdit(w);
    edFildoc = new QComboBox(w);
    cb_Situacao = new QComboBox(w);
    ckConta = new QCheckBox(N("Conta Numerária"), w);
    f->addRow(ckConta, dbNumeraria);
    ckNumero = new QCheckBox(N("Número Documento"), w);
    f->addRow(ckNumero, edNumDoc);
    ckValor = new QCheckBox(N("Valor do Documento"), w);
    f->addRow(ckValor, edValorDocumento);
    ckDocumento = new QCheckBox(N("Nota"), w);
    edCODSER = new QLineEdit(w);
    edCODSER->setMaxLength(2);
    // textEdited is emitted for typing but not for setText, so writing the upper-case text back
    // does not call this slot again.
    connect(edCODSER, &QLineEdit::textEdited, edCODSER, [this](const QString& t) { edCODSER->setText(t.toUpper()); });
    edSubSer = new QLineEdit(w);
    edSubSer->setMaxLength(3);
    edParFil = new QComboBox(w);
    edNumNot = new QLineEdit(w);
    edNumNot->setMaxLength(9);
    auto* nota = new QHBoxLayout;
    nota->addWidget(new QLabel(N("Série"), w));
    nota->addWidget(edCODSER);
    nota->addWidget(new QLabel(N("Sub."), w));
    nota->addWidget(edSubSer);
    nota->addWidget(new QLabel(N("Filial"), w));
    nota->addWidget(edParFil);
    nota->addWidget(new QLabel(N("Nota"), w));
    nota->addWidget(edNumNot);
    f->addRow(ckDocumento, nota);
    ckFornecedor = new QCheckBox(N("Fornecedor"), w);
    edFilFor = new QComboBox(w);
    DBCODFOR = new QLineEdit(w);
    DBCODFOR->setMaxLength(6);
    btFornecedor = new QToolButton(w);
    btFornecedor->setText(N("..."));
    DBFornecedor = new QLineEdit(w);
    DBFornecedor->setReadOnly(true);
    auto* fornecedor = new QHBoxLayout;
    fornecedor->addWidget(new QLabel(N("Filial"), w));
    fornecedor->addWidget(edFilFor);
    fornecedor->addWidget(new QLabel(N("Código"), w));
    fornecedor->addWidget(DBCODFOR);
    fornecedor->addWidget(btFornecedor);
    fornecedor->addWidget(DBFornecedor, 1);
    f->addRow(ckFornecedor, fornecedor);
    // The button passes true, which lets Confirma go on to the supplier lookup even with an empty
    // code.
    connect(btFornecedor, &QToolButton::clicked, this, [this] { Confirma(true); });
    // editingFinished also fires when the field merely loses focus. The modified flag limits the
    // lookup to a code the user really typed; Confirma clears it after a successful lookup, while
    // a refused one leaves it set, so the next exit looks the code up again.
    connect(DBCODFOR, &QLineEdit::editingFinished, this, [this] {
        if (DBCODFOR->isModified())
            Confirma(false);
    });
    ckSituacao = new QCheckBox(N("Situação"), w);
    f->addRow(ckSituacao, cb_Situacao);
    DBComboOrd = new QComboBox(w);
    DBComboOrd->addItems({N("Documento "), N("Data x Documento")});
    f->addRow(N("Ordenação"), DBComboOrd);
    ckFilial = new QCheckBox(N("Filial Documento"), w);
    f->addRow(ckFilial, edFildoc);
    return w;
}

QWidget* TfrmConciliacao::MontaDatas()
{
    auto* w = new QWidget;
    auto* f = new QFormLayout(w);
    // Takes the member pointers by reference, so one call creates a check box with its two dates
    // and stores them in the form's own fields.
    const auto periodo = [&](const char* titulo, QCheckBox*& ck, QDateEdit*& ini, QDateEdit*& fim) {
        ck = new QCheckBox(N(titulo), w);
        ini = new QDateEdit(w);
        fim = new QDateEdit(w);
        for (QDateEdit* d : {ini, fim}) {
            d->setDisplayFormat(N("dd/MM/yyyy"));
            d->setCalendarPopup(true);
        }
        f->addRow(ck);
        f->addRow(N("Inicial"), ini);
        f->addRow(N("Final"), fim);
    };
    periodo("Data de Pagamento do Cheques", ckDatas, dtPgtIni, dtPgtFim);
    periodo("Data das Compras", ckCompras, dtCmpIni, dtCmpFim);
    periodo("Data de Vencimento das Parcelas", ckVencimento, dtVenIni, dtVenFim);
    return w;
}

void TfrmConciliacao::MontaGrade()
{
    gridDop = new TZGrade(this);
    gridDop->setObjectName(N("gridDop"));
    gridDop->AllowInsert = false;
    gridDop->AllowDelete = false;
    // The last argument is the fixed read-only flag. The columns passed as false are still limited
    // row by row: AjustaLinha sets ReadOnly on DESSTD, DATPGT and NUMDOC. A ~ in a title marks a
    // line break, which AtualizaReplicar turns back into a space.
    gridDop->SetSelected({Coluna("VIRTUAL", 3, "", false), Coluna("DESDOP", 15, "Descrição do~Documento", true),
                          Coluna("DESSTD", 15, "Situação do~Documento", false), Coluna("ESTADO", 10, "Estado do~Documento", true),
                          Coluna("NUMDOC", 12, "Número do~Documento", false), Coluna("DATPGT", 10, "Data de~Pagamento", false),
                          Coluna("OBSERV", 20, "Observação", true), Coluna("VLRDOC", 12, "Valor do~Documento", true),
                          Coluna("ATU_EM", 16, "Atualizado em", true), Coluna("APEUSU", 10, "Usuário", true)});
    gridDop->DefineColunaMarca(N("VIRTUAL"));
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    gridDop->DefineEditorColuna(N("DATPGT"), data);
    gridDop->SetDataSet(dm->qrDin_Dop);
    gridDop->SetColunasFixas(1);
    // Unmarked rows grey; in a marked row the situation white, an open payment date yellow,
    // the number of a change cheque white, the rest grey.
    gridDop->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZQuery* q = dm->qrDin_Dop;
        const QPalette& p = palette();
        a.fundo = p.color(QPalette::Button);
        if (!q->Active() || q->IsEmpty() || q->FieldByName(N("VIRTUAL")).AsString() != QLatin1String("T"))
            return;
        const QString c = campo.toUpper(), flgflx = q->FieldByName(N("FLGFLX")).AsString();
        if (c == QLatin1String("DESSTD"))
            a.fundo = p.color(QPalette::Base);
        else if (c == QLatin1String("DATPGT") && flgflx == QLatin1String("A"))
            a.fundo = QColor(Qt::yellow);
        else if (c == QLatin1String("NUMDOC") && CelulaEditavelConciliacao(c, true, flgflx, q->FieldByName(N("CHETRO")).AsString()))
            a.fundo = p.color(QPalette::Base);
    };
    // coluna is used directly as a field index of the query, unlike the view column in
    // AtualizaReplicar, which must first be mapped. A new situation has to be translated into its
    // code, and a new mark changes which cells may be written.
    connect(gridDop->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int coluna) {
        // Without this guard SituacaoDigitada would be entered again by its own write to DESSTD.
        if (m_aplicando)
            return;
        const QString campo = dm->qrDin_Dop->Fields(coluna).FieldName().toUpper();
        if (campo == QLatin1String("DESSTD"))
            SituacaoDigitada();
        else if (campo == QLatin1String("VIRTUAL"))
            AjustaLinha();
    });
}

void TfrmConciliacao::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // showEvent comes again each time the window is reshown; filling twice would duplicate the
    // accounts and situations and overwrite the user's criteria.
    if (m_mostrado)
        return;
    m_mostrado = true;
    // The lists must be filled before findData can select a branch in them; a branch that is not
    // found gives -1, which leaves the combo without a selection.
    for (QComboBox* c : {edFildoc, edParFil, edFilFor})
        PreencheComboDominio(c, 31);
    edFildoc->setCurrentIndex(edFildoc->findData(FilialAtual));
    const QString filatv = FilialAtivaUsuario(FilialUsuario, CodigoUsuario);
    edParFil->setCurrentIndex(filatv.trimmed().isEmpty() ? -1 : edParFil->findData(filatv));
    // Opens the queries read below for accounts, situations and the initial value, so it has to
    // come before them.
    dm->AbreAuxiliares();
    // Each account carries its three key parts as item data, in the order CODFIL, SEQUEN, TIPCTA.
    // btPesquisaClick reads them by position, so both places must change together.
    for (dm->qrNumerarias->First(); !dm->qrNumerarias->Eof(); dm->qrNumerarias->Next())
        dbNumeraria->addItem(dm->qrNumerarias->FieldByName(N("TITCTA")).AsString(),
                             QStringList{dm->qrNumerarias->FieldByName(N("CODFIL")).AsString(),
                                         dm->qrNumerarias->FieldByName(N("SEQUEN")).AsString(),
                                         dm->qrNumerarias->FieldByName(N("TIPCTA")).AsString()});
    dbNumeraria->setCurrentIndex(-1);
    for (dm->qrSituacao->First(); !dm->qrSituacao->Eof(); dm->qrSituacao->Next())
        cb_Situacao->addItem(dm->qrSituacao->FieldByName(N("DESSTD")).AsString(),
                             dm->qrSituacao->FieldByName(N("CODTAB")).AsString());
    cb_Situacao->setCurrentIndex(-1);
    edValorDocumento->setText(dm->qrVariaveis->FieldByName(N("VALOR")).DisplayText());
    // Without a valid period for the session, both ends of the three date ranges start as today.
    const QDate inicial = DataInicialPeriodo.isValid() ? DataInicialPeriodo.date() : QDate::currentDate();
    const QDate final = DataFinalPeriodo.isValid() ? DataFinalPeriodo.date() : QDate::currentDate();
    for (QDateEdit* d : {dtPgtIni, dtCmpIni, dtVenIni})
        d->setDate(inicial);
    for (QDateEdit* d : {dtPgtFim, dtCmpFim, dtVenFim})
        d->setDate(final);
    Estado(false);
}

// The fields of a checked box are writable (white), the others grey; nothing while editing.
void TfrmConciliacao::SincronizaFiltros(bool editando)
{
    // Pairs each check box with the controls it governs. A new criterion needs an entry here, or
    // its fields will not follow its box or be locked during editing.
    const std::pair<QCheckBox*, QList<QWidget*>> grupos[] = {
        {ckConta, {dbNumeraria}},
        {ckNumero, {edNumDoc}},
        {ckValor, {edValorDocumento}},
        {ckDocumento, {edCODSER, edSubSer, edParFil, edNumNot}},
        {ckFornecedor, {edFilFor, DBCODFOR, btFornecedor}},
        {ckSituacao, {cb_Situacao}},
        {ckFilial, {edFildoc}},
        {ckDatas, {dtPgtIni, dtPgtFim}},
        {ckCompras, {dtCmpIni, dtCmpFim}},
        {ckVencimento, {dtVenIni, dtVenFim}}};
    for (const auto& [ck, campos] : grupos) {
        ck->setEnabled(!editando);
        for (QWidget* w : campos) {
            w->setProperty("Tag", 1);
            w->setEnabled(!editando && ck->isChecked());
        }
    }
    DBComboOrd->setEnabled(!editando);
    // The supplier name is filled in by Confirma and is not typed, so it stays disabled even when
    // its box is checked.
    DBFornecedor->setProperty("Tag", 1);
    DBFornecedor->setEnabled(false);
    // Colouring comes after the loop, once the Tag and enabled state of the fields are settled.
    ColoreCamposObrigatorios(pcCriterios);
}

// Switches between searching (false) and editing (true). bt_Replicar is not in the list of buttons
// because it also depends on the current cell; AtualizaReplicar decides it and must come last,
// since it reads btOK's enabled state as the sign of editing.
void TfrmConciliacao::Estado(bool editando)
{
    SincronizaFiltros(editando);
    btPesquisa->setEnabled(!editando);
    btDesfaz->setEnabled(editando);
    btOK->setEnabled(editando);
    gridDop->setEnabled(editando);
    for (QToolButton* b : {btInverte, btMarcaTodos, btDesmarcaTodos, btFinanceiro})
        b->setEnabled(editando);
    AtualizaReplicar();
}

// Looks up a supplier and writes the branch, code and name back to the filter. The code is
// right-aligned to six characters, so "42" becomes four spaces and 42. An empty code without
// dialogo just clears the name; a lookup that returns false leaves the fields as they are.
void TfrmConciliacao::Confirma(bool dialogo)
{
    QString fil = edFilFor->currentData().toString();
    QString cod = DBCODFOR->text().trimmed().isEmpty() ? QString() : DBCODFOR->text().trimmed().rightJustified(6, QLatin1Char(' '));
    if (!dialogo && cod.isEmpty()) {
        DBFornecedor->clear();
        return;
    }
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
        return;
    edFilFor->setCurrentIndex(edFilFor->findData(fil));
    DBCODFOR->setText(cod);
    DBCODFOR->setModified(false);
    DBFornecedor->setText(dm->NomeFornecedor(fil, cod));
}

// Decides whether the current cell's value can be copied and names its column in the menu. Called
// after a change of cell, row or state, and on key and mouse releases.
void TfrmConciliacao::AtualizaReplicar()
{
    TZQuery* q = dm->qrDin_Dop;
    const QModelIndex atual = gridDop->currentIndex();
    // The view's column order differs from the query's field order, so the column is mapped to a
    // field index; -1 means no current cell or a closed query.
    const int indice = atual.isValid() && q->Active() ? gridDop->Modelo()->CampoDaColuna(atual.column()) : -1;
    const QString campo = indice >= 0 ? q->Fields(indice).FieldName().toUpper() : QString();
    // btOK is tested first, so IsEmpty is not called in the search state, when the query may be
    // closed. Just the situation and the payment date can be copied. With indice at -1 campo is
    // empty, which makes coluna false and keeps the next line from reading field -1.
    const bool coluna = btOK->isEnabled() && !q->IsEmpty() && (campo == QLatin1String("DESSTD") || campo == QLatin1String("DATPGT"));
    // A cell the current row cannot write is not copied either: the button stays off there.
    bt_Replicar->setEnabled(coluna && !q->Fields(indice).ReadOnly);
    QString nome = coluna ? gridDop->model()->headerData(atual.column(), Qt::Horizontal).toString() : QString();
    // "Situação do~Documento" is shown in the menu as "Situação do Documento".
    nome.replace(QLatin1Char('~'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    miReplicarTodos->setText(N("Replicar '") + nome + N("' para todos"));
    miReplicarMarcados->setText(N("Replicar '") + nome + N("' para marcados"));
    // Kept on the button so that bt_ReplicarClick copies the very column named in the menu.
    bt_Replicar->setProperty("campo", campo);
}

void TfrmConciliacao::bt_ReplicarClick(bool soMarcados)
{
    TZQuery* q = dm->qrDin_Dop;
    if (!bt_Replicar->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    const QString campo = bt_Replicar->property("campo").toString();
    // A situation is copied only to documents of the same description and state, so the user is
    // told which ones and must agree. A payment date is copied without asking.
    if (campo == QLatin1String("DESSTD")
        && MostraMensagem(N("Somente os documentos com a descrição ") + q->FieldByName(N("DESDOP")).AsString().toUpper()
                              + N(" e estado ") + q->FieldByName(N("ESTADO")).AsString().toUpper()
                              + N(" serão alterados para a situação ") + q->FieldByName(N("DESSTD")).AsString().toUpper()
                              + N(".\nDeseja continuar?"),
                          N("Aviso"), 3)
               != idYes)
        return;
    // Replica changes many rows; the flag keeps them from being handled one by one as typed
    // situations. AjustaLinha then brings the current row up to date once.
    m_aplicando = true;
    dm->Replica(campo, soMarcados);
    m_aplicando = false;
    AjustaLinha();
    gridDop->setFocus();
}

// Values are collected even from unchecked criteria; the flag beside them tells whether each one
// counts. A refusal from ValidaPesquisaConciliacao or an empty result leaves the form in the
// search state.
void TfrmConciliacao::btPesquisaClick()
{
    TFiltroConciliacao f;
    f.conta = ckConta->isChecked();
    const QStringList conta = dbNumeraria->currentData().toStringList();
    // With no account selected the item data is an empty list, so the three key parts keep their
    // defaults instead of being read out of range.
    if (conta.size() == 3) {
        f.filCta = conta[0];
        f.seqCta = conta[1];
        f.tipCta = conta[2];
    }
    f.numero = ckNumero->isChecked();
    f.numdoc = edNumDoc->text();
    f.valor = ckValor->isChecked();
    // Thousands points are removed before conversion: "1.234,56" becomes "1234,56".
    Currency::Converte(edValorDocumento->text().trimmed().remove(QLatin1Char('.')), f.vlrdoc);
    f.filialDoc = ckFilial->isChecked();
    f.codfil = edFildoc->currentData().toString();
    f.situacao = ckSituacao->isChecked();
    f.stddop = cb_Situacao->currentIndex() >= 0 ? cb_Situacao->currentData().toString() : QString();
    f.datasPgt = ckDatas->isChecked();
    f.pgtDe = dtPgtIni->date();
    f.pgtAte = dtPgtFim->date();
    f.datasCompra = ckCompras->isChecked();
    f.compraDe = dtCmpIni->date();
    f.compraAte = dtCmpFim->date();
    f.datasVenc = ckVencimento->isChecked();
    f.vencDe = dtVenIni->date();
    f.vencAte = dtVenFim->date();
    f.nota = ckDocumento->isChecked();
    // Must run before the fields are read into f below. A number "123" becomes six spaces and 123,
    // and a sub-series "1" two spaces and 1; blank fields are left blank.
    if (f.nota) {
        // The number and the sub-series go back into their fields padded as compared.
        if (!edNumNot->text().trimmed().isEmpty())
            edNumNot->setText(edNumNot->text().trimmed().rightJustified(9, QLatin1Char(' ')));
        if (!edSubSer->text().trimmed().isEmpty())
            edSubSer->setText(edSubSer->text().trimmed().rightJustified(3, QLatin1Char(' ')));
    }
    f.serie = edCODSER->text();
    f.subSerie = edSubSer->text();
    f.filialNota = edParFil->currentData().toString();
    f.numNota = edNumNot->text();
    f.fornecedor = ckFornecedor->isChecked();
    f.filFor = edFilFor->currentData().toString();
    f.codFor = DBCODFOR->text().trimmed().isEmpty() ? QString() : DBCODFOR->text().trimmed().rightJustified(6, QLatin1Char(' '));
    f.ordem = DBComboOrd->currentIndex();
    const QString recusa = ValidaPesquisaConciliacao(f);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, N("Aviso"), 1);
        return;
    }
    m_aplicando = true;
    const int n = dm->Pesquisa(f);
    m_aplicando = false;
    if (n == 0) {
        MostraMensagem(N("Nenhum documento foi encontrado."), N("Aviso"), 1);
        return;
    }
    // Comes before AjustaLinha, because AtualizaReplicar keeps the copy button off until btOK is
    // enabled.
    Estado(true);
    // This runs after each successful search, and UniqueConnection keeps repeated searches from
    // stacking up calls. It works only with member functions, so these slots cannot be replaced by
    // lambdas.
    connect(gridDop->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmConciliacao::AjustaLinha,
            Qt::UniqueConnection);
    connect(gridDop->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmConciliacao::AtualizaReplicar,
            Qt::UniqueConnection);
    AjustaLinha();
    gridDop->setFocus();
}

// The current row's editable cells and the situations of its kind.
void TfrmConciliacao::AjustaLinha()
{
    TZQuery* q = dm->qrDin_Dop;
    if (!q->Active() || q->IsEmpty())
        return;
    const bool marcado = q->FieldByName(N("VIRTUAL")).AsString() == QLatin1String("T");
    const QString flgflx = q->FieldByName(N("FLGFLX")).AsString(), chetro = q->FieldByName(N("CHETRO")).AsString();
    // ReadOnly belongs to the field, not to the row, so it holds the previous row's rule until it
    // is set again here. That is why this method must run whenever the current row or its mark
    // changes.
    for (const char* c : {"DESSTD", "DATPGT", "NUMDOC"})
        q->FieldByName(N(c)).ReadOnly = !CelulaEditavelConciliacao(N(c), marcado, flgflx, chetro);
    // Reloads the situations for the current row before the drop-down list is rebuilt from them.
    dm->AbreSituacoes();
    TZEditorColuna lista;
    lista.tipo = TZEditorColuna::ecLista;
    for (dm->qrConta->First(); !dm->qrConta->Eof(); dm->qrConta->Next())
        lista.itens << dm->qrConta->FieldByName(N("DESSTD")).AsString();
    gridDop->DefineEditorColuna(N("DESSTD"), lista);
    AtualizaReplicar();
}

// The grid stores the description chosen by the user, while the document keeps a code. The
// description is looked up among the row's situations and its code handed to MudaSituacao; if it
// is unknown or refused, the description is restored from the code still in STDDOP.
void TfrmConciliacao::SituacaoDigitada()
{
    TZQuery* q = dm->qrDin_Dop;
    const QString escolhida = q->FieldByName(N("DESSTD")).AsString();
    dm->AbreSituacoes();
    QString codigo, aviso;
    if (dm->qrConta->Locate(N("DESSTD"), escolhida))
        codigo = dm->qrConta->FieldByName(N("CODTAB")).AsString();
    m_aplicando = true;
    if (codigo.isEmpty() || !dm->MudaSituacao(codigo, aviso)) {
        // The row keeps its situation.
        if (dm->qrConta->Locate(N("CODTAB"), q->FieldByName(N("STDDOP")).AsVariant())) {
            // The change may have left the row in edit already, so Edit is called only from
            // browse.
            if (q->State() == TZDataSetState::dsBrowse)
                q->Edit();
            q->FieldByName(N("DESSTD")).SetAsString(dm->qrConta->FieldByName(N("DESSTD")).AsString());
            q->Post();
        }
        if (!aviso.isEmpty())
            MostraMensagem(aviso, N("Aviso"), 1);
    }
    // Lowered only after the restoring write and the message, so neither can start this method
    // again.
    m_aplicando = false;
    AjustaLinha();
}

// Walks the whole query and writes each mark. In mode 0 a T becomes F and the reverse; in mode 1
// novo is true for every row, in mode 2 false.
void TfrmConciliacao::Marca(int modo)
{
    TZQuery* q = dm->qrDin_Dop;
    // The loop leaves the query at its end, so the user's row is remembered and restored; a
    // position of 0 or less means there was none.
    const int atual = q->RecNo();
    m_aplicando = true;
    for (q->First(); !q->Eof(); q->Next()) {
        const bool marcado = q->FieldByName(N("VIRTUAL")).AsString() == QLatin1String("T");
        const bool novo = modo == 0 ? !marcado : modo == 1;
        q->Edit();
        q->FieldByName(N("VIRTUAL")).SetAsString(novo ? N("T") : N("F"));
        q->Post();
    }
    // AjustaLinha was held back for each mark written, so it runs once below for the restored row.
    m_aplicando = false;
    if (atual > 0)
        q->SetRecNo(atual);
    AjustaLinha();
}

void TfrmConciliacao::btOKClick()
{
    TZQuery* q = dm->qrDin_Dop;
    // A marked current row needs a payment date. The return comes before Estado, so the form stays
    // in editing and the date can be filled in.
    if (q->Active() && !q->IsEmpty() && q->FieldByName(N("VIRTUAL")).AsString() == QLatin1String("T")
        && q->FieldByName(N("DATPGT")).IsNull()) {
        MostraMensagem(N("Informe a Data de Pagamento!"), N("Aviso"), 1);
        return;
    }
    QString aviso;
    try {
        // The rows refused by the financial window are told before the others are committed.
        dm->Grava(FilialAtual, aviso, [](const QString& linhas) { MostraMensagem(linhas, N("Aviso"), 1); });
    } catch (const std::exception& e) {
        MostraErroOriginal(N("Falha na gravação das tabelas!"), QString::fromUtf8(e.what()));
    }
    // Reached after a failed save as well: the error has been shown by then and the form goes back
    // to searching.
    Estado(false);
}

void TfrmConciliacao::btDesfazClick()
{
    // Closes the search result without saving, while FechaTudo is left for the end of the form.
    dm->Fecha();
    Estado(false);
}

bool TfrmConciliacao::eventFilter(QObject* o, QEvent* e)
{
    // Returning true stops the key here, so the focused control does not act on it too. Keys that
    // FormKeyDown does not handle go on to the control.
    if (e->type() == QEvent::KeyPress && o != this && FormKeyDown(static_cast<QKeyEvent*>(e)))
        return true;
    // A key or a click may have moved the current cell, so the copy button is checked again once
    // it is released.
    if (e->type() == QEvent::KeyRelease || e->type() == QEvent::MouseButtonRelease)
        AtualizaReplicar();
    return QWidget::eventFilter(o, e);
}

// Serves keys that reach the form itself, which is not among the filtered children.
void TfrmConciliacao::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

// F4 searches and F12 saves while their buttons are enabled; Esc undoes while it may, else
// closes; Enter moves to the next control outside the grid.
bool TfrmConciliacao::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        // The key counts as handled even while the button is disabled, so it does not reach the
        // focused control.
        if (btPesquisa->isEnabled())
            btPesquisaClick();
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
        // In the grid and on buttons Enter is left to the control itself.
        if (!f || qobject_cast<QAbstractItemView*>(f) || qobject_cast<QAbstractButton*>(f))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

void TfrmConciliacao::closeEvent(QCloseEvent* e)
{
    TZQuery* q = dm->qrDin_Dop;
    // Asks only while a row is being edited or inserted and not yet posted. Cancel keeps the
    // window open with its queries; No goes straight on to closing them.
    if (q->Active() && q->State() != TZDataSetState::dsBrowse) {
        const int r = MostraMensagem(N("Dados alterados. Salvar alterações antes de fechar ?"), N("Aviso"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes)
            btOKClick();
    }
    dm->FechaTudo();
    e->accept();
}
