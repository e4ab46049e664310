/*
 * Window for one bank's escritural collection settings: pick a bank, edit five grids of that
 * bank's rows, then save or undo. It alternates between two states, both set by
 * HabilitaSelecaoBanco: selection, where the bank combo is live and the data module is closed, and
 * editing, where the combo is locked and the grids are open. CarregaBanco moves to editing;
 * sbOKClick and sbDesfazClick move back. The grids are bound once to the data module's datasets,
 * while the pick lists of the Remessa grid are rebuilt at each load. Every path that saves, undoes
 * or closes first calls FinalizaEdicao, so the cell being typed is counted.
 */
#include "ZVFCONFCOBESC.h"

#include "ZVCGrade.h"
#include "ZVDCONFCOBESC.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Constructed during static initialisation, handing over the window's name with a lambda that
// builds it on the heap.
static TRegistraJanela s_registro("frmConfigCobEsc", [](QWidget* pai) -> QWidget* { return new TfrmConfigCobEsc(pai); });

namespace {

// Packs one column definition into the tab-separated text that SetSelected receives:
// Coluna("CARBCO", 8, "Carteira no Banco") gives CARBCO, 8, Carteira no Banco and F, with a tab
// between each. Titles are read as UTF-8 because they carry accents; a title must not contain a
// tab.
QString Coluna(const char* campo, int largura, const char* titulo, bool somenteLeitura = false)
{
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(QString::fromLatin1(campo))
        .arg(largura)
        .arg(QString::fromUtf8(titulo))
        .arg(somenteLeitura ? QStringLiteral("T") : QStringLiteral("F"));
}

// A pick list of coded choices stored as their leading digit ("1 - Simples" stores "1").
TZEditorColuna ListaCodificada(const QStringList& itens)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    e.itens = itens;
    // The values run parallel to the items, one per item in the same order. Only the first
    // character is kept, so codes must be a single character: an item starting with "10" would
    // store "1", the same as the first choice.
    for (const QString& item : itens)
        e.valores << item.left(1);
    return e;
}

TZEditorColuna TextoDe(int tamanho)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecTexto;
    e.tamanhoMaximo = tamanho;
    return e;
}

TZEditorColuna Marca()
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecMarca;
    return e;
}

// The descriptions of a lookup dataset (an empty first item clears the code).
TZEditorColuna ListaDescricoes(TZQuery* lookup, const QString& campo)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    e.itens << QString();
    // A closed dataset yields a list holding just the empty item. An open one is walked from first
    // to last record, and the bookmark then puts the cursor back where it was. The result is a
    // snapshot, so it has to be built again when the dataset's contents change.
    if (lookup->Active()) {
        const TZBookmark marca = lookup->GetBookmark();
        for (lookup->First(); !lookup->Eof(); lookup->Next())
            e.itens << lookup->FieldByName(campo).AsString();
        lookup->GotoBookmark(marca);
    }
    // The column stores the description itself, not a code; for the Remessa grid the code follows
    // through the field's OnChange.
    e.valores = e.itens;
    return e;
}

// Rows can be neither added nor removed in these grids: the user only edits the ones the data
// module provides.
TZGrade* NovaGrade(QWidget* pai, const char* nome)
{
    auto* g = new TZGrade(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->AllowInsert = false;
    g->AllowDelete = false;
    return g;
}

} // namespace

// Enables or disables a container and, recursively, each descendant widget that has children of
// its own. Childless widgets are not touched, since in Qt they follow their parent's state. A
// container disabled explicitly stays disabled when its parent is enabled again, so both
// directions must go through this function.
void HabilitaContainer(QWidget* container, bool habilita)
{
    container->setEnabled(habilita);
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->children().isEmpty())
            HabilitaContainer(w, habilita);
    }
}

TfrmConfigCobEsc::TfrmConfigCobEsc(QWidget* pai, TdmConfigCobEsc* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmConfigCobEsc())
{
    setObjectName(QStringLiteral("frmConfigCobEsc"));
    setWindowTitle(QStringLiteral("Configurações para Cobrança Escritural"));
    // Qt deletes the window once it has closed, so it must be created with new and not be used
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    PreencheComboDominio(cbCodBco, 63);
    cbCodBco->setCurrentIndex(-1);
    // Has to come after MontaTela, because it touches the combo, the buttons and the tabs.
    HabilitaSelecaoBanco(true);
}

TfrmConfigCobEsc::~TfrmConfigCobEsc()
{
    // The handlers set by PreparaEditoresRemessa capture this window, and a data module passed in
    // by the caller can outlive it; a later field change would then call into a destroyed object.
    // FindField is tested for null because the window may close without any bank having been
    // loaded.
    for (const char* campo : {"DESINS1", "DESINS2", "DESCCB1", "DESECB1"})
        if (TZField* f = m_dm->DimRemessa->FindField(QString::fromLatin1(campo)))
            f->OnChange = nullptr;
}

// ------------------------------------------------------------------ layout

void TfrmConfigCobEsc::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(MontaCabecalho());
    pcTabelas = new QTabWidget(this);
    pcTabelas->setObjectName(QStringLiteral("pcTabelas"));
    pcTabelas->addTab(MontaAba(GridCarteira, "GridCarteira", nullptr, nullptr), QStringLiteral("&Carteira"));
    pcTabelas->addTab(MontaAba(GridEspecie, "GridEspecie", &btn_defaultEspecie, "btn_defaultEspecie"), QStringLiteral("&Espécie"));
    pcTabelas->addTab(MontaAba(GridRemessa, "GridRemessa", &btn_defaultRemessa, "btn_defaultRemessa"), QStringLiteral("Re&messa"));
    pcTabelas->addTab(MontaAba(GridRetorno, "GridRetorno", &btn_defaultRetorno, "btn_defaultRetorno"), QStringLiteral("Re&torno"));
    pcTabelas->addTab(MontaAba(GridMoeda, "GridMoeda", nullptr, nullptr), QStringLiteral("M&oeda"));
    raiz->addWidget(pcTabelas, 1);
    // Carteira must be set up first: Especie, Retorno and Moeda copy its OnCalcCellColors, and
    // would otherwise copy an empty handler.
    MontaGradeCarteira();
    MontaGradeEspecie();
    MontaGradeRemessa();
    MontaGradeRetorno();
    MontaGradeMoeda();
    connect(btn_defaultEspecie, &QPushButton::clicked, this, [this] { m_dm->PadraoEspecie(); });
    connect(btn_defaultRemessa, &QPushButton::clicked, this, [this] { m_dm->PadraoRemessa(); });
    connect(btn_defaultRetorno, &QPushButton::clicked, this, [this] { m_dm->PadraoRetorno(); });
}

QWidget* TfrmConfigCobEsc::MontaCabecalho()
{
    auto* cab = new QWidget(this);
    auto* l = new QHBoxLayout(cab);
    l->addWidget(new QLabel(QStringLiteral("Banco:"), cab));
    cbCodBco = new QComboBox(cab);
    cbCodBco->setObjectName(QStringLiteral("cbCodBco"));
    cbCodBco->setMinimumWidth(260);
    // Routes the combo's F4 key and its loss of focus through eventFilter.
    cbCodBco->installEventFilter(this);
    l->addWidget(cbCodBco);
    const auto botao = [cab, l](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), cab);
        b->setObjectName(QString::fromLatin1(nome));
        l->addWidget(b);
        return b;
    };
    sbPesquisa = botao("sbPesquisa", "&Busca");
    sbDesfaz = botao("sbDesfaz", "&Desfaz");
    sbOK = botao("sbOK", "O&K");
    l->addStretch(1);
    connect(sbPesquisa, &QPushButton::clicked, this, [this] { CarregaBanco(); });
    connect(sbDesfaz, &QPushButton::clicked, this, [this] { sbDesfazClick(); });
    connect(sbOK, &QPushButton::clicked, this, [this] { sbOKClick(); });
    return cab;
}

// Builds one tab page and hands the new grid back through the reference, so the MontaGrade methods
// can run only after it. With a null padrao the page gets no default button, and nomePadrao is
// then not read.
QWidget* TfrmConfigCobEsc::MontaAba(TZGrade*& grade, const char* nome, QPushButton** padrao, const char* nomePadrao)
{
    auto* aba = new QWidget(this);
    auto* l = new QVBoxLayout(aba);
    grade = NovaGrade(aba, nome);
    l->addWidget(grade, 1);
    if (padrao) {
        *padrao = new QPushButton(QStringLiteral("Padrão"), aba);
        (*padrao)->setObjectName(QString::fromLatin1(nomePadrao));
        (*padrao)->setToolTip(QStringLiteral("preenche as configurações padrões"));
        auto* linha = new QHBoxLayout;
        linha->addWidget(*padrao);
        linha->addStretch(1);
        l->addLayout(linha);
    }
    return aba;
}

void TfrmConfigCobEsc::MontaGradeCarteira()
{
    TZGrade* g = GridCarteira;
    g->SetSelected({Coluna("DTIPCCB", 10, "Tipo", true), Coluna("DDESCCB", 24, "Descrição da Carteira", true),
                    Coluna("CARBCO", 8, "Carteira no Banco"), Coluna("CODCRB", 20, "Código na Lista de~Carteiras do Banco"),
                    Coluna("DESCCB", 24, "Descrição"), Coluna("CARCCB", 14, "Código Real"),
                    Coluna("DTRBLQ", 18, "Distribuição"), Coluna("EMIBLQ", 16, "Emissão de Bloqueto"),
                    Coluna("FRMCAD", 16, "Cadastramento no Banco"), Coluna("TIPDOC", 14, "Tipo de Documento"),
                    Coluna("PREDES", 8, "Pré-Desconto"), Coluna("ENVNOS", 10, "Envia Nosso-Número"),
                    Coluna("LOCPAG", 30, "Local de Pagamento"), Coluna("GERSGR", 12, "Gera Registro R~(CNAB 240)"),
                    Coluna("DEDTAX", 10, "Deduz Taxa~do Título?")});
    g->DefineEditorColuna(QStringLiteral("CARBCO"), TextoDe(3));
    // This editor is given the dataset itself rather than a copied list, so unlike the Remessa
    // pick lists it is defined once, here.
    TZEditorColuna carteiras;
    carteiras.tipo = TZEditorColuna::ecLookup;
    carteiras.lookup = m_dm->CarteirasBanco;
    carteiras.campoCodigo = QStringLiteral("CODTAB");
    carteiras.campoDescricao = QStringLiteral("DESCRB");
    g->DefineEditorColuna(QStringLiteral("CODCRB"), carteiras);
    g->DefineEditorColuna(QStringLiteral("CARCCB"),
                          ListaCodificada({QStringLiteral("1 - Simples"), QStringLiteral("2 - Vinculada"),
                                           QStringLiteral("3 - Caucionada"), QStringLiteral("4 - Descontada")}));
    g->DefineEditorColuna(QStringLiteral("DTRBLQ"),
                          ListaCodificada({QStringLiteral("1 - Banco Distribui"), QStringLiteral("2 - Cliente distribui")}));
    g->DefineEditorColuna(QStringLiteral("EMIBLQ"),
                          ListaCodificada({QStringLiteral("1 - Banco emite"), QStringLiteral("2 - Cliente emite")}));
    g->DefineEditorColuna(QStringLiteral("FRMCAD"),
                          ListaCodificada({QStringLiteral("1 - Com Cadastro"), QStringLiteral("2 - Sem Cadastro")}));
    g->DefineEditorColuna(QStringLiteral("TIPDOC"),
                          ListaCodificada({QStringLiteral("1 - Tradicional"), QStringLiteral("2 - Escritural")}));
    for (const char* c : {"PREDES", "ENVNOS", "GERSGR", "DEDTAX"})
        g->DefineEditorColuna(QString::fromLatin1(c), Marca());
    g->SetDataSet(m_dm->DimCarteira);
    // Shown-only columns (seven characters) on the button colour.
    g->OnCalcCellColors = [this](TZGrade& grade, const QString& campo, TZAparenciaCelula& a) {
        // The field name's length tells the columns apart: DTIPCCB has seven characters and is
        // shaded, CARBCO has six and is not. A new editable column with a seven-character name
        // would be shaded too. A disabled grid is left unshaded.
        if (grade.isEnabled() && campo.size() == 7)
            a.fundo = palette().color(QPalette::Button);
    };
}

void TfrmConfigCobEsc::MontaGradeEspecie()
{
    TZGrade* g = GridEspecie;
    g->SetSelected({Coluna("DDESECB", 30, "Descrição Espécie", true), Coluna("ECBBCO", 10, "Espécie no Banco"),
                    Coluna("DESECB", 30, "Descrição"), Coluna("SIGECB", 10, "Sigla da Espécie")});
    g->DefineEditorColuna(QStringLiteral("ECBBCO"), TextoDe(2));
    g->DefineEditorColuna(QStringLiteral("SIGECB"), TextoDe(4));
    g->SetDataSet(m_dm->DimEspecie);
    // The copied handler works here because it uses the grid passed to it, not GridCarteira.
    g->OnCalcCellColors = GridCarteira->OnCalcCellColors;
}

void TfrmConfigCobEsc::MontaGradeRemessa()
{
    TZGrade* g = GridRemessa;
    g->SetSelected({Coluna("DDESREM", 30, "Descrição Remessa", true), Coluna("OCOBCO", 10, "Ocorrência"),
                    Coluna("DESINS1", 24, "Intrução 1"), Coluna("DESINS2", 24, "Instrução 2"),
                    Coluna("DESREM", 30, "Descrição"), Coluna("DESCCB1", 20, "Carteira da Venda"),
                    Coluna("DESECB1", 20, "Espécie da Venda")});
    g->DefineEditorColuna(QStringLiteral("OCOBCO"), TextoDe(3));
    g->SetDataSet(m_dm->DimRemessa);
    // The seven-character rule can't be shared with this grid: DESINS1, DESINS2, DESCCB1 and
    // DESECB1 have seven characters but are editable. The single read-only column is matched by
    // name instead.
    g->OnCalcCellColors = [this](TZGrade& grade, const QString& campo, TZAparenciaCelula& a) {
        if (grade.isEnabled() && campo.compare(QLatin1String("DDESREM"), Qt::CaseInsensitive) == 0)
            a.fundo = palette().color(QPalette::Button);
    };
}

void TfrmConfigCobEsc::MontaGradeRetorno()
{
    TZGrade* g = GridRetorno;
    g->SetSelected({Coluna("DDESRET", 30, "Descrição Retorno", true), Coluna("RETBCO", 10, "Retorno no Banco"),
                    Coluna("DESRET", 30, "Descrição")});
    g->DefineEditorColuna(QStringLiteral("RETBCO"), TextoDe(2));
    g->SetDataSet(m_dm->DimRetorno);
    g->OnCalcCellColors = GridCarteira->OnCalcCellColors;
}

void TfrmConfigCobEsc::MontaGradeMoeda()
{
    TZGrade* g = GridMoeda;
    g->SetSelected({Coluna("DDESMOE", 30, "Descrição Moeda", true), Coluna("MOEBCO", 10, "Moeda no Banco"),
                    Coluna("DESMOE", 30, "Descrição")});
    g->DefineEditorColuna(QStringLiteral("MOEBCO"), TextoDe(1));
    g->SetDataSet(m_dm->DimMoeda);
    g->OnCalcCellColors = GridCarteira->OnCalcCellColors;
}

// The lookups of the Remessa grid: pick lists of the descriptions; a changed description sets
// its code column.
void TfrmConfigCobEsc::PreparaEditoresRemessa()
{
    // Runs after each successful load, since ListaDescricoes reads records only from open
    // datasets.
    GridRemessa->DefineEditorColuna(QStringLiteral("DESINS1"), ListaDescricoes(m_dm->DimInstr1, QStringLiteral("DESINS")));
    GridRemessa->DefineEditorColuna(QStringLiteral("DESINS2"), ListaDescricoes(m_dm->DimInstr2, QStringLiteral("DESINS")));
    GridRemessa->DefineEditorColuna(QStringLiteral("DESCCB1"), ListaDescricoes(m_dm->CCBVenda, QStringLiteral("DESCCB")));
    GridRemessa->DefineEditorColuna(QStringLiteral("DESECB1"), ListaDescricoes(m_dm->ECBVenda, QStringLiteral("DESECB")));
    for (const char* campo : {"DESINS1", "DESINS2", "DESCCB1", "DESECB1"}) {
        // Captured by value, so each handler keeps its own field name after the loop ends.
        // Repeated loads replace the handler instead of adding another.
        const QString nome = QString::fromLatin1(campo);
        m_dm->DimRemessa->FieldByName(nome).OnChange = [this, nome](TZField&) { m_dm->AtualizaCodigoRemessa(nome); };
    }
}

// ------------------------------------------------------------------ states

void TfrmConfigCobEsc::HabilitaSelecaoBanco(bool selecao)
{
    // Set before the combo is disabled below: disabling a focused widget moves the focus away, and
    // eventFilter would take that as leaving the combo and load the bank a second time.
    m_editando = !selecao;
    if (selecao)
        m_dm->FechaTudo();
    cbCodBco->setEnabled(selecao);
    QPalette p = cbCodBco->palette();
    // The combo's background shows the state: tooltip colour while a bank can be chosen, button
    // colour while it is locked.
    p.setColor(QPalette::Base, selecao ? palette().color(QPalette::ToolTipBase) : palette().color(QPalette::Button));
    cbCodBco->setPalette(p);
    sbPesquisa->setEnabled(selecao);
    sbOK->setEnabled(!selecao);
    sbDesfaz->setEnabled(!selecao);
    HabilitaContainer(pcTabelas, !selecao);
    // The next bank starts on the Carteira tab.
    if (selecao)
        pcTabelas->setCurrentIndex(0);
}

void TfrmConfigCobEsc::FinalizaEdicao()
{
    // Finishes the cell being typed: its editor commits when it loses the focus.
    if (QWidget* w = QApplication::focusWidget())
        if (isAncestorOf(w))
            w->clearFocus();
}

// ------------------------------------------------------------------ actions

bool TfrmConfigCobEsc::CarregaBanco()
{
    // No selection and a blank code are treated alike: both end as an empty string and are refused
    // before the data module is called.
    const QString banco = cbCodBco->currentIndex() < 0 ? QString() : cbCodBco->currentData().toString().trimmed();
    if (banco.isEmpty()) {
        MostraMensagem(QStringLiteral("É preciso escolher um banco"), QStringLiteral("Erro"), 0);
        return false;
    }
    // On failure the window stays in the selection state, so another bank can be tried at once.
    if (!m_dm->CarregaBanco(banco)) {
        MostraMensagem(QStringLiteral("É preciso cadastrar uma carteira de Cobrança Bancária. Acesse no Zelvar Config >> "
                                      "Venda >> Cobrança Bancária >> Carteira Cobrança Bancária!"),
                       QStringLiteral("Aviso"), 1);
        return false;
    }
    PreparaEditoresRemessa();
    for (TZGrade* g : {GridCarteira, GridEspecie, GridRemessa, GridRetorno, GridMoeda})
        g->AtualizaCores();
    HabilitaSelecaoBanco(false);
    return true;
}

bool TfrmConfigCobEsc::sbOKClick()
{
    // F12 saves without moving the focus, so the text still in a cell editor has to be committed
    // before Grava runs.
    FinalizaEdicao();
    try {
        m_dm->Grava();
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro: ") + e.Message(), QStringLiteral("Aviso"), 1);
        HabilitaSelecaoBanco(true);
        return false;
    }
    HabilitaSelecaoBanco(true);
    return true;
}

void TfrmConfigCobEsc::sbDesfazClick()
{
    FinalizaEdicao();
    // Asked after FinalizaEdicao so that a change in the cell being typed counts. Without changes
    // no question appears, and any answer but yes keeps the edits and the editing state.
    if (m_dm->TemAlteracoes() &&
        MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar as alterações?"), QStringLiteral("Abandono de alteração"), 3) != idYes)
        return;
    // This is the undo itself: returning to selection closes the data through FechaTudo, with no
    // call to Grava.
    HabilitaSelecaoBanco(true);
}

// ------------------------------------------------------------------ events

bool TfrmConfigCobEsc::eventFilter(QObject* o, QEvent* e)
{
    // F4 reaches the window from the bank combo too (a combo box opens its list on F4).
    if (o == cbCodBco && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4) {
        // Returning true afterwards keeps the key from the combo, whose list therefore stays shut.
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    // Leaving the bank combo loads the bank (cbCodBcoExit).
    if (o == cbCodBco && e->type() == QEvent::FocusOut && cbCodBco->isEnabled() && !m_editando && isVisible()) {
        // Only Tab, Backtab and the mouse count as leaving. Opening the combo's own list,
        // switching to another window or the clearFocus in FinalizaEdicao arrive with other
        // reasons and load nothing.
        const auto* f = static_cast<QFocusEvent*>(e);
        if (f->reason() == Qt::TabFocusReason || f->reason() == Qt::BacktabFocusReason || f->reason() == Qt::MouseFocusReason)
            CarregaBanco();
    }
    return QWidget::eventFilter(o, e);
}

void TfrmConfigCobEsc::keyPressEvent(QKeyEvent* e)
{
    // The shortcuts obey the same enabled states as the buttons. F12 and F4 are consumed even when
    // their button is disabled.
    switch (e->key()) {
    case Qt::Key_F12:
        if (sbOK->isEnabled())
            sbOKClick();
        return;
    case Qt::Key_F4:
        if (sbPesquisa->isEnabled())
            CarregaBanco();
        return;
    // Escape works in two stages: while editing it undoes, and once back in selection the next
    // press closes the window.
    case Qt::Key_Escape:
        if (sbDesfaz->isEnabled())
            sbDesfazClick();
        else
            close();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmConfigCobEsc::closeEvent(QCloseEvent* e)
{
    // Commits the typed cell first, so that TemAlteracoes can see it.
    FinalizaEdicao();
    if (m_dm->TemAlteracoes() &&
        MostraMensagem(QStringLiteral("Dados alterados. Salvar alterações antes de fechar ?"), QStringLiteral("Aviso"), 4) == idYes)
        sbOKClick();
    // Needed when sbOKClick did not run; after a save, HabilitaSelecaoBanco has already closed the
    // data.
    m_dm->FechaTudo();
    QWidget::closeEvent(e);
}
