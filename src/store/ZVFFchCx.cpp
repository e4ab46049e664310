/*
 * Lets the user search cash closings by filters, drill from days to shifts to entries, correct the
 * days, save and print. The queries belong to the data module m_dm; the window feeds it the filter
 * record and reacts to cursor moves in the days and shifts. It alternates between two states,
 * switched by HabilitaFiltros: filters open with results locked, or the reverse after a successful
 * search. A level counts as expanded when its query is filtered to one row, whatever its button
 * shows. Printing and the closing prompt both go through the same save, and a failed save stops
 * them.
 */
#include "ZVFFchCx.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDFchCx.h"
#include "ZVFRELAT.h"
#include "ZVRFchCx.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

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
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Points to the window built last; the destructor clears it only when it still points to the one
// being destroyed.
TfrmFechaCaixa* frmFechaCaixa = nullptr;

static TRegistraJanela s_registro("frmFechaCaixa", [](QWidget* pai) -> QWidget* { return new TfrmFechaCaixa(pai); });

namespace {
// Used both as the entry of the report menu and as the base of the path Imprime resolves, so a
// model picked in the menu is looked up under the same entry.
const QString EntradaModelos = QStringLiteral("<< RAIZ >>=\\FECHAMENTO");

// Builds the tab-separated descriptor TZGrade takes for a column: field, width, title and a T/F
// read-only flag. Coluna("CODFIL", 5, "Filial") gives CODFIL, 5, Filial and T, in that order. A
// tab inside the title would shift the fields after it.
QString Coluna(const char* campo, int largura, const QString& titulo, bool leitura = true)
{
    return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + titulo
           + (leitura ? QStringLiteral("\tT") : QStringLiteral("\tF"));
}

// Grids start fully locked, with no editing, inserting or deleting; a grid that must accept edits
// has to reopen itself afterwards, as grdDias does in CriaGrades.
TZGrade* Grade(const char* nome, QWidget* pai, const QStringList& colunas)
{
    auto* g = new TZGrade(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->ReadOnly = true;
    g->Editing = false;
    g->AllowInsert = false;
    g->AllowDelete = false;
    g->SetSelected(colunas);
    return g;
}

// Being checkable, the button has already flipped its own state when clicked fires. That is why
// the Expande methods set the checked state themselves, even when there is nothing to expand.
QToolButton* Expansor(const char* nome, QWidget* pai)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setCheckable(true);
    b->setText(QStringLiteral("+"));
    b->setToolTip(QStringLiteral("Expande ou recolhe a linha selecionada"));
    return b;
}

// Enables or disables a control and greys its background to match. The colour comes from the
// application's palette, not the control's own, so enabling again restores the normal background
// after any number of changes.
void Pinta(QWidget* w, bool habilitado)
{
    w->setEnabled(habilitado);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(habilitado ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}
} // namespace

// Takes the data module it is handed, or the one from CriaDmFechaCaixa when given null. Filters,
// buttons and grids are created before the layouts and HabilitaFiltros use them, because
// HabilitaFiltros dereferences controls from all three groups and so has to come last.
TfrmFechaCaixa::TfrmFechaCaixa(QWidget* pai, TdmFechaCaixa* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmFechaCaixa())
{
    frmFechaCaixa = this;
    setObjectName(QStringLiteral("frmFechaCaixa"));
    setWindowTitle(QStringLiteral("Relatório de Fechamento de Caixa"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    CriaFiltros();
    raiz->addWidget(gbFiltros);
    CriaBotoes();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    for (QWidget* b : {static_cast<QWidget*>(sbPesquisar), static_cast<QWidget*>(btCancelar), static_cast<QWidget*>(btOk),
                       static_cast<QWidget*>(tbRelatorio)})
        botoes->addWidget(b);
    raiz->addLayout(botoes);
    CriaGrades();
    auto* niveis = new QGridLayout;
    niveis->addWidget(btExpandeDia, 0, 0, Qt::AlignTop);
    niveis->addWidget(grdDias, 0, 1);
    niveis->addWidget(btExpandeTurno, 1, 0, Qt::AlignTop);
    niveis->addWidget(grdTurnos, 1, 1);
    niveis->addWidget(grdLancamentos, 2, 1);
    niveis->addWidget(pcDetalhe, 3, 1);
    raiz->addLayout(niveis, 1);
    m_dm->AoRecusarSituacao = [](const QString& recusa) { MostraMensagem(recusa, QStringLiteral("Erro"), 0); };
    // Installed once every control exists: a widget created after this loop would not pass its
    // keys through eventFilter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    cbOrdem->setCurrentIndex(0);
    m_dm->QryTurnos->Close();
    HabilitaFiltros(true);
}

// The data module is not deleted here, while the grids live until the QWidget base destructor
// deletes its children. They therefore let go of the module's queries first, and the refusal
// callback is removed so that the module no longer calls into this window's code.
TfrmFechaCaixa::~TfrmFechaCaixa()
{
    for (TZGrade* g : {grdDias, grdTurnos, grdLancamentos, grdTotais, grdOperacoes, grdItensOperacao})
        g->SetDataSet(nullptr);
    m_dm->AoRecusarSituacao = nullptr;
    if (frmFechaCaixa == this)
        frmFechaCaixa = nullptr;
}

// Creates the filter controls and lays them out. MarcaFiltro is called at the end, since it needs
// both the check box and the controls it governs.
void TfrmFechaCaixa::CriaFiltros()
{
    gbFiltros = new QGroupBox(this);
    gbFiltros->setObjectName(QStringLiteral("gbFiltros"));
    auto* g = new QGridLayout(gbFiltros);
    auto data = [this](const char* nome) {
        auto* d = new QDateEdit(gbFiltros);
        d->setObjectName(QString::fromLatin1(nome));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return d;
    };
    auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(gbFiltros);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    auto check = [this](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, gbFiltros);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    edDesde = data("edDesde");
    edAte = data("edAte");
    ckFilial = check("ckFilial", QStringLiteral("Filial"));
    cbFilial = new QComboBox(gbFiltros);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    ckECF = check("ckECF", QStringLiteral("ECF"));
    edECF = edit("edECF");
    edECF->setMaxLength(3);
    ckUsuario = check("ckUsuario", QStringLiteral("Usuário que fez o fechamento"));
    cbUsuario = new QComboBox(gbFiltros);
    cbUsuario->setObjectName(QStringLiteral("cbUsuario"));
    ckDiferenca = check("ckDiferenca", QStringLiteral("Diferença de caixa entre"));
    edDifInicial = edit("edDifInicial");
    edDifFinal = edit("edDifFinal");
    cbOrdem = new QComboBox(gbFiltros);
    cbOrdem->setObjectName(QStringLiteral("cbOrdem"));
    cbOrdem->addItems({QStringLiteral("Filial, ECF e Data"), QStringLiteral("Data, Filial, ECF")});
    tvSituacao = new QTreeWidget(gbFiltros);
    tvSituacao->setObjectName(QStringLiteral("tvSituacao"));
    tvSituacao->setHeaderHidden(true);
    // The top item carries no code, so LeFiltro reads an empty string from it, which stands for
    // any situation; only the three children hold S, N or F.
    auto* todas = new QTreeWidgetItem(tvSituacao, {QStringLiteral("Qualquer situação")});
    for (const auto& [texto, codigo] : {std::pair{"Fechados", "S"}, std::pair{"Errados", "N"}, std::pair{"Fechado Forçado", "F"}}) {
        auto* i = new QTreeWidgetItem(todas, {QString::fromUtf8(texto)});
        i->setData(0, Qt::UserRole, QString::fromLatin1(codigo));
    }
    tvSituacao->expandAll();
    g->addWidget(new QLabel(QStringLiteral("Desde:"), gbFiltros), 0, 0);
    g->addWidget(edDesde, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Até:"), gbFiltros), 0, 2);
    g->addWidget(edAte, 0, 3);
    g->addWidget(ckFilial, 1, 0);
    g->addWidget(cbFilial, 1, 1);
    g->addWidget(ckECF, 1, 2);
    g->addWidget(edECF, 1, 3);
    g->addWidget(ckUsuario, 2, 0);
    g->addWidget(cbUsuario, 2, 1);
    g->addWidget(ckDiferenca, 3, 0);
    g->addWidget(edDifInicial, 3, 1);
    g->addWidget(edDifFinal, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("Ordem:"), gbFiltros), 4, 0);
    g->addWidget(cbOrdem, 4, 1);
    g->addWidget(tvSituacao, 0, 4, 5, 1);
    MarcaFiltro(ckFilial, {cbFilial});
    MarcaFiltro(ckECF, {edECF});
    MarcaFiltro(ckUsuario, {cbUsuario});
    MarcaFiltro(ckDiferenca, {edDifInicial, edDifFinal});
    // The decimals are completed when the field is left or Enter is pressed, not at each
    // keystroke. The edit itself is the context object, so the connection ends with the pointer it
    // captures.
    for (QLineEdit* e : {edDifInicial, edDifFinal})
        connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(CompletaDecimais(e->text())); });
}

// Ties a check box to the controls it governs: they are usable only while the box is both ticked
// and enabled. The rule is applied once at once, because toggled does not fire for the initial
// state.
void TfrmFechaCaixa::MarcaFiltro(QCheckBox* ck, std::initializer_list<QWidget*> controles)
{
    // Copied because the array behind the initializer list is gone after the call, while the
    // lambda below lives as long as the connection.
    const QList<QWidget*> lista(controles);
    auto aplica = [ck, lista] {
        for (QWidget* w : lista)
            Pinta(w, ck->isChecked() && ck->isEnabled());
    };
    connect(ck, &QCheckBox::toggled, this, aplica);
    aplica();
}

// Creates the buttons and the report menu. "Salva" only saves; OK, "Padrão" and the models listed
// in the menu all go through Imprime, which saves before it prints. They differ only in the model
// passed.
void TfrmFechaCaixa::CriaBotoes()
{
    sbPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    sbPesquisar->setObjectName(QStringLiteral("sbPesquisar"));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    tbRelatorio = new QToolButton(this);
    tbRelatorio->setObjectName(QStringLiteral("tbRelatorio"));
    tbRelatorio->setText(QStringLiteral("Relatório"));
    tbRelatorio->setPopupMode(QToolButton::InstantPopup);
    RBPopupMenu = new TRBPopupMenu(this);
    RBPopupMenu->setObjectName(QStringLiteral("RBPopupMenu"));
    RBPopupMenu->RBList = {EntradaModelos};
    RBPopupMenu->RBIniVar = QStringLiteral("FECHAMENTOCAIXA");
    miSalva = RBPopupMenu->addAction(QStringLiteral("Salva"));
    miSalva->setObjectName(QStringLiteral("miSalva"));
    QMenu* salvaImprime = RBPopupMenu->addMenu(QStringLiteral("Salva e Imprime"));
    salvaImprime->setObjectName(QStringLiteral("miSalvaImprime"));
    miPadrao = salvaImprime->addAction(QStringLiteral("Padrão"));
    miPadrao->setObjectName(QStringLiteral("miPadrao"));
    tbRelatorio->setMenu(RBPopupMenu);
    connect(sbPesquisar, &QPushButton::clicked, this, [this] { sbPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { Imprime(); });
    connect(miSalva, &QAction::triggered, this, [this] { GravaFechamento(); });
    connect(miPadrao, &QAction::triggered, this, [this] { Imprime(); });
    // The model is taken from the path the menu remembers as chosen, so the action received is not
    // needed.
    RBPopupMenu->OnRBEventItem = [this](QAction*) { Imprime(RBPopupMenu->CaminhoEscolhido()); };
}

// Creates the grids, binds each to its query and connects the expand buttons and cursor signals.
// The grids are created with the window as parent, but those placed in pcDetalhe are reparented by
// the tab widget or by the page's layout.
void TfrmFechaCaixa::CriaGrades()
{
    grdDias = Grade("grdDias", this,
                    {Coluna("CODFIL", 5, QStringLiteral("Filial")), Coluna("NUMECF", 5, QStringLiteral("ECF")),
                     Coluna("SERECF", 22, QStringLiteral("Série")), Coluna("FILTRODATA", 10, QStringLiteral("Data da Operação")),
                     Coluna("CNT_RO", 5, QStringLiteral("CRO")), Coluna("CUPINI", 8, QStringLiteral("Cupom Inicial")),
                     Coluna("CUPFIM", 8, QStringLiteral("Cupom Final")), Coluna("GT_INI", 12, QStringLiteral("Total Inicial")),
                     Coluna("GT_FIM", 12, QStringLiteral("Total Final")), Coluna("CNT_RZ", 6, QStringLiteral("Redução Z")),
                     Coluna("DATFEC", 16, QStringLiteral("Fechamento")), Coluna("DIAFEC", 4, QStringLiteral("Situação")),
                     Coluna("VIRTUAL", 16, QStringLiteral("Fechamento do Dia"), false),
                     Coluna("OBSERV", 40, QStringLiteral("Observação"), false)});
    // Undoes the lock Grade applied, since VIRTUAL and OBSERV are typed here. From then on
    // DiaMudou decides ReadOnly again for each row the cursor reaches.
    grdDias->ReadOnly = false;
    grdDias->Editing = true;
    // Texts and codes pair by position, so both lists must keep the same order and length:
    // "Reaberto", second in one, goes with X, second in the other.
    TZEditorColuna situacoes;
    situacoes.tipo = TZEditorColuna::ecLista;
    situacoes.itens = {QStringLiteral("Fechado (Forçado)"), QStringLiteral("Reaberto"), QStringLiteral("Fechado (Correto)")};
    situacoes.valores = {QStringLiteral("F"), QStringLiteral("X"), QStringLiteral("S")};
    grdDias->DefineEditorColuna(QStringLiteral("VIRTUAL"), situacoes);
    // Chooses the figure number from the situation code: S gives 50, N gives 12, F gives 9 and any
    // other value, X included, gives -1.
    grdDias->DefineColunaFigura(QStringLiteral("DIAFEC"), [](const QVariant& v) {
        const QString c = v.toString();
        return c == QLatin1String("S") ? 50 : c == QLatin1String("N") ? 12 : c == QLatin1String("F") ? 9 : -1;
    });
    // Shows which cells can be edited: only VIRTUAL and OBSERV keep the normal background, and on
    // rows with ORIGEM 'C' not even these do. The test matches the lock in DiaMudou, so both must
    // change together.
    grdDias->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZQuery* q = m_dm->QryDias;
        const bool turno = q->FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("C");
        const bool editavel = !turno && (campo == QLatin1String("VIRTUAL") || campo == QLatin1String("OBSERV"));
        a.fundo = QApplication::palette().color(editavel ? QPalette::Base : QPalette::Button);
        a.texto = Qt::black;
    };
    grdDias->SetDataSet(m_dm->QryDias);

    grdTurnos = Grade("grdTurnos", this,
                      {Coluna("APEUSU", 12, QStringLiteral("Usuário")), Coluna("DATABE", 16, QStringLiteral("Abertura")),
                       Coluna("DATFEC", 16, QStringLiteral("Fechamento")), Coluna("VLRFEC", 12, QStringLiteral("Valor Fechamento")),
                       Coluna("VLRDIF", 12, QStringLiteral("Diferença")), Coluna("CUPINI", 8, QStringLiteral("Cupom Inicial")),
                       Coluna("CUPFIM", 8, QStringLiteral("Cupom Final")), Coluna("ARQCAI", 8, QStringLiteral("Arquivo Caixa")),
                       Coluna("ARQXLS", 20, QStringLiteral("Arquivo XLS"))});
    grdTurnos->SetDataSet(m_dm->QryTurnos);
    // "Arquivo XLS" is a link: drawn as one, a click opens the shift's spreadsheet.
    AbreArquivo = [](const QString& arquivo) { return AbreDocumento(arquivo); };
    // Only the ARQXLS cells are restyled; for the other columns the handler leaves the appearance
    // as received.
    grdTurnos->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (campo != QLatin1String("ARQXLS"))
            return;
        QFont fonte = QApplication::font();
        fonte.setUnderline(true);
        a.DefineFonte(fonte);
        a.texto = QApplication::palette().color(QPalette::Link);
    };
    // The file name is read from the current row of QryTurnos, not from the clicked index. Clicks
    // on other columns, a closed query or a blank name do nothing, and neither does an empty
    // AbreArquivo.
    connect(grdTurnos, &QAbstractItemView::clicked, this, [this](const QModelIndex&) {
        if (grdTurnos->CampoSelecionado().compare(QLatin1String("ARQXLS"), Qt::CaseInsensitive) != 0 || !m_dm->QryTurnos->Active())
            return;
        const QString arquivo = m_dm->QryTurnos->FieldByName(QStringLiteral("ARQXLS")).AsString().trimmed();
        if (!arquivo.isEmpty() && AbreArquivo)
            AbreArquivo(arquivo);
    });
    grdLancamentos = Grade("grdLancamentos", this,
                           {Coluna("NOMEORIGEM", 18, QStringLiteral("Origem")), Coluna("CX_DES", 20, QStringLiteral("Descrição")),
                            Coluna("MEIO_P", 20, QStringLiteral("Meio Pagamento")), Coluna("VLRLAN", 12, QStringLiteral("Valor")),
                            Coluna("CODSER", 4, QStringLiteral("Série")), Coluna("OBSERV", 20, QStringLiteral("Observação"))});
    grdLancamentos->SetDataSet(m_dm->QryLancamentos);
    grdTotais = Grade("grdTotais", this,
                      {Coluna("TIPO", 10, QStringLiteral("Tipo de Imposto")), Coluna("ALIQUOTA", 20, QStringLiteral("Alíquota")),
                       Coluna("VLRTOT", 12, QStringLiteral("Valor Imposto")), Coluna("VLRBAS", 12, QStringLiteral("Base"))});
    grdTotais->SetDataSet(m_dm->QryTotais);
    grdOperacoes = Grade("grdOperacoes", this,
                         {Coluna("CODFIL", 5, QStringLiteral("Filial")), Coluna("CODSER", 4, QStringLiteral("Série")),
                          Coluna("CUPFIS", 8, QStringLiteral("Cupom Fiscal")), Coluna("DATHOR", 16, QStringLiteral("Data Operação")),
                          Coluna("NUMECF", 5, QStringLiteral("ECF")), Coluna("TIPOPE", 6, QStringLiteral("Tipo Operação")),
                          Coluna("TRN_ID", 10, QStringLiteral("ID Transação")), Coluna("VLROPE", 12, QStringLiteral("Valor Operação"))});
    grdOperacoes->SetDataSet(m_dm->QryOperacoes);
    grdItensOperacao = Grade("grdItensOperacao", this,
                             {Coluna("DATOPE", 10, QStringLiteral("Data Operação")), Coluna("TRN_ID", 10, QStringLiteral("ID Transação")),
                              Coluna("TIPOPE", 14, QStringLiteral("Tipo Operação")), Coluna("DOCUME", 20, QStringLiteral("Documento")),
                              Coluna("VLRCRE", 12, QStringLiteral("Valor Crédito")), Coluna("VLRDEB", 12, QStringLiteral("Valor Débito")),
                              Coluna("VLROPE", 12, QStringLiteral("Valor Operação")), Coluna("APEUSU", 12, QStringLiteral("Usuário")),
                              Coluna("TIPCAR", 8, QStringLiteral("Cartão"))});
    grdItensOperacao->SetDataSet(m_dm->QryItensOperacao);
    btExpandeDia = Expansor("btExpandeDia", this);
    btExpandeTurno = Expansor("btExpandeTurno", this);
    btExpandeOperacao = Expansor("btExpandeOperacao", this);
    pcDetalhe = new QTabWidget(this);
    pcDetalhe->setObjectName(QStringLiteral("pcDetalhe"));
    pcDetalhe->addTab(grdTotais, QStringLiteral("ECF"));
    auto* operacao = new QWidget(pcDetalhe);
    auto* l = new QGridLayout(operacao);
    l->addWidget(btExpandeOperacao, 0, 0, Qt::AlignTop);
    l->addWidget(grdOperacoes, 0, 1);
    l->addWidget(grdItensOperacao, 1, 1);
    pcDetalhe->addTab(operacao, QStringLiteral("Operação"));
    connect(btExpandeDia, &QToolButton::clicked, this, [this] { ExpandeDia(); });
    connect(btExpandeTurno, &QToolButton::clicked, this, [this] { ExpandeTurno(); });
    connect(btExpandeOperacao, &QToolButton::clicked, this, [this] { ExpandeOperacao(); });
    // Any move of the cursor, by the user or by code, refreshes what depends on the row. The
    // signal can arrive while a query is closed, so both handlers test Active first.
    connect(m_dm->QryDias, &TZQuery::CursorMovido, this, [this] { DiaMudou(); });
    connect(m_dm->QryTurnos, &TZQuery::CursorMovido, this, [this] { TurnoMudou(); });
}

// Qt sends a show event each time the window is shown again, so the flag limits FormShow to the
// first one; without it the filters already typed would be reset.
void TfrmFechaCaixa::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

// Starting values of the filters: today for both dates, no branch or user selected, and the item
// for any situation.
void TfrmFechaCaixa::FormShow()
{
    PreencheComboDominio(cbFilial, 31);
    cbFilial->setCurrentIndex(-1);
    PreencheComboLocal(cbUsuario, 39);
    edDesde->setDate(QDate::currentDate());
    edAte->setDate(QDate::currentDate());
    tvSituacao->setCurrentItem(tvSituacao->topLevelItem(0));
}

// Fills a combo with texts and keeps each code as the item's data. The index is reset last because
// Qt selects the first item added to an empty combo, which would look like a choice by the user.
void TfrmFechaCaixa::PreencheComboLocal(QComboBox* combo, int codigo)
{
    combo->clear();
    for (const auto& [texto, valor] : m_dm->ItensComboLocal(codigo))
        combo->addItem(texto, valor);
    combo->setCurrentIndex(-1);
}

// Copies the controls into the filter record without judging them. Values are taken even when
// their box is unticked, and the por... flags tell which ones count. A combo with nothing selected
// gives an empty code, which leaves it to ConfereFiltro to refuse.
TFiltroFechamento TfrmFechaCaixa::LeFiltro() const
{
    TFiltroFechamento f;
    f.inicio = edDesde->date();
    f.fim = edAte->date();
    f.porFilial = ckFilial->isChecked();
    f.filial = cbFilial->currentIndex() < 0 ? QString() : cbFilial->currentData().toString();
    f.textoFilial = cbFilial->currentText();
    f.porEcf = ckECF->isChecked();
    f.ecf = edECF->text();
    f.porUsuario = ckUsuario->isChecked();
    f.usuario = cbUsuario->currentIndex() < 0 ? QString() : cbUsuario->currentData().toString();
    f.textoUsuario = cbUsuario->currentText();
    f.porDiferenca = ckDiferenca->isChecked();
    f.diferencaInicial = edDifInicial->text().trimmed();
    f.diferencaFinal = edDifFinal->text().trimmed();
    const QTreeWidgetItem* s = tvSituacao->currentItem();
    f.situacao = s ? s->data(0, Qt::UserRole).toString() : QString();
    // Anything but the second item, including no selection at all (-1), falls back to order 0.
    f.ordem = cbOrdem->currentIndex() == 1 ? 1 : 0;
    return f;
}

// Checks the filter and shows at most one message, returning false at the first refusal: dates,
// then the difference range, then ticked filters left empty. It also stores the description of the
// filter as a side effect.
bool TfrmFechaCaixa::ConfereFiltro(const TFiltroFechamento& f)
{
    if (!f.inicio.isValid() || !f.fim.isValid()) {
        MostraMensagem(QStringLiteral("É necessário informar um intervalo de data"), QStringLiteral("Aviso."), 1);
        edDesde->setFocus();
        return false;
    }
    if (f.porDiferenca) {
        // Both amounts are required: an empty one is no number (the query's "each when filled"
        // then always holds).
        Currency inicial, final_;
        const bool ok1 = !f.diferencaInicial.trimmed().isEmpty() && Currency::Converte(f.diferencaInicial.trimmed(), inicial);
        const bool ok2 = !f.diferencaFinal.trimmed().isEmpty() && Currency::Converte(f.diferencaFinal.trimmed(), final_);
        if (!ok1 || !ok2) {
            MostraMensagem(QStringLiteral("Informe valores numéricos para a diferença."), QStringLiteral("Aviso."), 1);
            return false;
        }
        // Both texts have converted by now, so the amounts can be compared. Equal limits are
        // accepted: 5 to 5 passes, 10 to 5 is refused.
        if (inicial > final_) {
            MostraMensagem(QStringLiteral("A Diferença inicial deve ser inferior ou igual a diferença final."),
                           QStringLiteral("Aviso."), 1);
            edDifInicial->setFocus();
            return false;
        }
    }
    // Kept until printing, where Imprime passes it to the report. A refused search can replace it,
    // but the print commands are disabled while the filters are open, so the next successful
    // search sets it again before it is printed.
    m_filtroTexto = DescricaoFiltroFechamento(f);
    const QStringList vazios = FiltrosVaziosFechamento(f);
    if (!vazios.isEmpty()) {
        MostraMensagem(vazios.join(QStringLiteral("\n\r")), QStringLiteral("Aviso."), 1);
        return false;
    }
    return true;
}

// Reads, checks and runs the search, then swaps the window to the results. When nothing is found
// the filters stay open with their values, ready to be adjusted.
void TfrmFechaCaixa::sbPesquisarClick()
{
    // F4 gets here through keyPressEvent without passing by the button, so its enabled state is
    // tested by hand.
    if (!sbPesquisar->isEnabled())
        return;
    // F4 does not move the focus, so an amount being typed would not yet have fired
    // editingFinished. Dropping the focus makes the edit complete its decimals before LeFiltro
    // reads it.
    if (QWidget* f = QApplication::focusWidget())
        f->clearFocus();
    const TFiltroFechamento f = LeFiltro();
    if (!ConfereFiltro(f))
        return;
    RecolheTudo();
    if (!m_dm->PesquisaDias(f)) {
        MostraMensagem(QStringLiteral("Nenhum registro satisfaz a condição!! "), QStringLiteral("Erro"), 0);
        return;
    }
    grdDias->AtualizaColunas();
    HabilitaFiltros(false);
    // Called directly so that the totals and the edit lock match the first row even if no cursor
    // signal came after the controls were enabled.
    DiaMudou();
}

// Switches between the two states of the window. Filters and search button get one value, while
// the results, Cancel, OK and the report menu get the opposite, so a new search requires
// cancelling the current one.
void TfrmFechaCaixa::HabilitaFiltros(bool habilita)
{
    for (QWidget* w : {static_cast<QWidget*>(edDesde), static_cast<QWidget*>(edAte), static_cast<QWidget*>(ckFilial),
                       static_cast<QWidget*>(ckECF), static_cast<QWidget*>(ckUsuario), static_cast<QWidget*>(ckDiferenca),
                       static_cast<QWidget*>(cbOrdem), static_cast<QWidget*>(tvSituacao)})
        Pinta(w, habilita);
    // The governed controls are missing from the loop above because they depend on their box.
    // Enabling a box does not change its tick, so Qt emits nothing; sending toggled by hand reruns
    // the MarcaFiltro rule. With only ckFilial ticked, opening the filters frees cbFilial and
    // leaves edECF grey. It must follow the loop, since the rule reads the box's enabled state.
    for (QCheckBox* ck : {ckFilial, ckECF, ckUsuario, ckDiferenca})
        emit ck->toggled(ck->isChecked());
    sbPesquisar->setEnabled(habilita);
    btCancelar->setEnabled(!habilita);
    btOk->setEnabled(!habilita);
    tbRelatorio->setEnabled(!habilita);
    for (QWidget* w : {static_cast<QWidget*>(grdDias), static_cast<QWidget*>(grdTurnos), static_cast<QWidget*>(grdLancamentos),
                       static_cast<QWidget*>(pcDetalhe), static_cast<QWidget*>(btExpandeDia),
                       static_cast<QWidget*>(btExpandeTurno)})
        w->setEnabled(!habilita);
}

// Brings the totals and the edit lock in line with the current day. Rows with ORIGEM 'C' cannot be
// edited; emptiness is tested first so that no field is read without a row.
void TfrmFechaCaixa::DiaMudou()
{
    TZQuery* d = m_dm->QryDias;
    if (!d->Active())
        return;
    m_dm->AbreTotais();
    grdDias->ReadOnly = !d->IsEmpty() && d->FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("C");
}

// Loads the operations of the current shift. The expand button returns to "+" because the list is
// replaced, and it is enabled only if the shift has operations.
void TfrmFechaCaixa::TurnoMudou()
{
    if (!m_dm->QryTurnos->Active())
        return;
    btExpandeOperacao->setChecked(false);
    btExpandeOperacao->setText(QStringLiteral("+"));
    m_dm->AbreOperacoes();
    btExpandeOperacao->setEnabled(m_dm->QryOperacoes->Active() && !m_dm->QryOperacoes->IsEmpty());
}

namespace {
// Filters a dataset to the row it stands on (by the named fields), or takes the filter off
// and goes back to that row.
void FiltraNaLinha(TZQuery* q, const QStringList& campos, bool filtra)
{
    // Read before the filter changes, because the cursor may stand elsewhere afterwards: one
    // branch compares every row with these values, the other uses them to find the row again.
    QVariantList valores;
    for (const QString& c : campos)
        valores << q->FieldByName(c).Value();
    if (filtra) {
        // Captured by value, since the dataset calls this test long after the method has returned.
        // A row stays visible only if every key field matches, so rows sharing the whole key stay
        // together.
        q->OnFilterRecord = [campos, valores](TZQuery& ds) {
            for (int i = 0; i < campos.size(); ++i)
                if (ds.FieldByName(campos[i]).Value() != valores[i])
                    return false;
            return true;
        };
        q->SetFiltered(true);
    } else {
        q->SetFiltered(false);
        q->OnFilterRecord = nullptr;
        q->Locate(campos, valores);
    }
}
} // namespace

// Switches the day level between all days and the current one with its shifts. The filter on
// QryDias decides the direction, and the button is then set to agree.
void TfrmFechaCaixa::ExpandeDia()
{
    TZQuery* d = m_dm->QryDias;
    const QStringList chave{QStringLiteral("CODFIL"), QStringLiteral("NUMECF"), QStringLiteral("CNT_RO"), QStringLiteral("DATOPE")};
    if (!d->Active() || d->IsEmpty()) {
        btExpandeDia->setChecked(false);
        return;
    }
    // An edit still open on the row is settled before the filter changes which rows are visible.
    d->CheckBrowseMode();
    if (d->Filtered()) {
        ExpandeTurno(); // the shift level closes first
        btExpandeTurno->setChecked(false);
        m_dm->QryLancamentos->Close();
        m_dm->QryTurnos->Close();
        m_dm->QryOperacoes->Close();
        m_dm->QryItensOperacao->Close();
        FiltraNaLinha(d, chave, false);
        btExpandeDia->setChecked(false);
        btExpandeDia->setText(QStringLiteral("+"));
        return;
    }
    FiltraNaLinha(d, chave, true);
    m_dm->AbreTurnos();
    // Called directly so that the operations of the first shift are loaded without depending on a
    // cursor signal from the opening.
    TurnoMudou();
    btExpandeDia->setChecked(true);
    btExpandeDia->setText(QStringLiteral("-"));
}

// Same switch for the shift level: it keeps only the current shift, identified by CODFIL and
// SEQUEN, and opens its entries. When collapsing, the entries close before the other shifts
// reappear, so they are never shown beside a shift they do not belong to.
void TfrmFechaCaixa::ExpandeTurno()
{
    TZQuery* t = m_dm->QryTurnos;
    const QStringList chave{QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")};
    if (t->Filtered()) {
        m_dm->QryLancamentos->Close();
        FiltraNaLinha(t, chave, false);
        btExpandeTurno->setChecked(false);
        btExpandeTurno->setText(QStringLiteral("+"));
        return;
    }
    if (!t->Active() || t->IsEmpty()) {
        btExpandeTurno->setChecked(false);
        return;
    }
    FiltraNaLinha(t, chave, true);
    m_dm->AbreLancamentos();
    btExpandeTurno->setChecked(true);
    btExpandeTurno->setText(QStringLiteral("-"));
}

// Same switch for the operations of the "Operação" tab, with the items of the kept operation as
// its detail. The key needs NUMECF and TRN_ID besides the branch.
void TfrmFechaCaixa::ExpandeOperacao()
{
    TZQuery* o = m_dm->QryOperacoes;
    const QStringList chave{QStringLiteral("CODFIL"), QStringLiteral("NUMECF"), QStringLiteral("TRN_ID")};
    if (o->Filtered()) {
        m_dm->QryItensOperacao->Close();
        FiltraNaLinha(o, chave, false);
        btExpandeOperacao->setChecked(false);
        btExpandeOperacao->setText(QStringLiteral("+"));
        return;
    }
    if (!o->Active() || o->IsEmpty()) {
        btExpandeOperacao->setChecked(false);
        return;
    }
    FiltraNaLinha(o, chave, true);
    m_dm->AbreItensOperacao();
    btExpandeOperacao->setChecked(true);
    btExpandeOperacao->setText(QStringLiteral("-"));
}

// Collapses from the innermost level outwards, because ExpandeDia closes the queries of the levels
// below it. The Expande methods are switches, so each is called only where its query is filtered;
// otherwise it would expand instead.
void TfrmFechaCaixa::RecolheTudo()
{
    if (m_dm->QryOperacoes->Filtered())
        ExpandeOperacao();
    if (m_dm->QryTurnos->Filtered())
        ExpandeTurno();
    if (m_dm->QryDias->Filtered())
        ExpandeDia();
}

// Collapses the levels first, as an expanded day hides the others behind the filter. On failure it
// shows the reason and puts the focus on the days grid; the result tells Imprime and closeEvent
// whether to go on.
bool TfrmFechaCaixa::GravaFechamento()
{
    RecolheTudo();
    QString erro;
    if (m_dm->GravaFechamento(erro))
        return true;
    MostraMensagem(erro, QStringLiteral("Erro"), 0);
    grdDias->setFocus();
    return false;
}

// Saves, then opens the report in a modal window. With a failed save nothing is printed, so the
// user never gets a report after an error message about the save.
void TfrmFechaCaixa::Imprime(const QString& modelo)
{
    if (!GravaFechamento())
        return;
    if (!m_dm->QryDias->Active()) {
        MostraMensagem(QStringLiteral("Pesquise um volume de dados primeiro"), QStringLiteral("Aviso"), 1);
        return;
    }
    grdDias->setUpdatesEnabled(false);
    // Repainting of the days grid resumes on every way out, including the early return when no
    // report window is created.
    const auto retoma = qScopeGuard([this] { grdDias->setUpdatesEnabled(true); });
    m_dm->AbreRelatorio();
    QWidget* formulario = nullptr;
    // A local copy lets the factory lambda capture the module alone instead of the window.
    TdmFechaCaixa* dm = m_dm;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm]() -> QWidget* { return new TfrmReportFechaCaixa(dm); }, formulario, QStringLiteral("rpRelEcf"),
        QStringLiteral("dsRelEcf"), ObtemCaminhoRelatorio(EntradaModelos, modelo),
        // the report breaks its lines at line feeds
        QString(m_filtroTexto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QString(), QString(), QString(),
        QString(), QString(), false, true, QString());
    if (!janela)
        return;
    // exec returns only when the report window is closed; the window is then deleted here, as this
    // method holds the pointer.
    janela->exec();
    delete janela;
}

// Gives up the current results and reopens the filters, which keep their values. With pending
// changes, any answer other than Yes leaves everything as it is.
void TfrmFechaCaixa::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    if (m_dm->AlteracoesPendentes()
        && MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações?"), QStringLiteral("Abandono de Alteração"),
                          3) != idYes)
        return;
    // Collapsing comes before closing because FiltraNaLinha reads the key of the current row and
    // locates it again, which needs the queries open.
    RecolheTudo();
    m_dm->FechaTudo();
    HabilitaFiltros(true);
}

// With pending changes, Cancel keeps the window open, No closes it without saving and Yes closes
// it only after a successful save. The queries are closed before the event is accepted, since
// WA_DeleteOnClose then deletes the window.
void TfrmFechaCaixa::closeEvent(QCloseEvent* e)
{
    if (m_dm->AlteracoesPendentes()) {
        const int r = MostraMensagem(QStringLiteral("Dados alterados. Salvar alterações antes de fechar?"), QStringLiteral("Aviso"), 4);
        // Yes with a save that fails keeps the window open with the edits, after the message.
        if (r == idCancel || (r == idYes && !GravaFechamento())) {
            e->ignore();
            return;
        }
    }
    m_dm->FechaTudo();
    QWidget::closeEvent(e);
}

// Keys of the whole window. Escape works in two steps: with results on screen it cancels them, and
// with the filters open it closes the window. Enter moves to the next control like Tab, except in
// a grid, where it is swallowed without moving the focus.
void TfrmFechaCaixa::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        sbPesquisarClick();
        return;
    case Qt::Key_F12:
        if (btOk->isEnabled())
            Imprime();
        return;
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!qobject_cast<TZGrade*>(focusWidget()))
            focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// Catches F4, F12 and Escape before the focused control can use them; a combo, for one, opens its
// list on F4. Escape in a line edit is left to the edit. Returning true ends the event, so the
// same key is not handled a second time on its way up to the window.
bool TfrmFechaCaixa::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_F4 || k->key() == Qt::Key_F12 || (k->key() == Qt::Key_Escape && !qobject_cast<QLineEdit*>(objeto))) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
