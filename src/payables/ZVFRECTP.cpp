/*
 * Lets the user pick a payable document, select some of its installments and replace them with a
 * new series. The header fields or the search window name the document, Carrega loads it through
 * the data module, and Estado switches the screen between searching and working. The upper grid
 * shows the existing installments, the lower one the new series, and the three labels compare
 * their sums. Handlers raise m_aplicando around module calls so that cell changes made by the
 * module are not handled as typing. m_carregado remembers the loaded header, so a change of
 * document can be noticed and taken back.
 */
#include "ZVFRECTP.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDRECTP.h"
#include "ZVFLCFAT.h"
#include "ZVFLCPAR.h"
#include "ZVFVisLctos.h"
#include "ZVUAchaFat.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The window is created without a data module, so the constructor obtains one from CriaDmReCtp.
static TRegistraJanela s_registro("frmReCtp", [](QWidget* pai) -> QWidget* { return new TfrmReCtp(pai); });

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

QToolButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    return b;
}

// tamanho limits the typing to the width that the codes are later padded to: 6 for the partner, 2
// and 3 for series and subseries, 9 for the document.
QLineEdit* Edit(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    e->setMaxLength(tamanho);
    return e;
}

QString Valor(Currency v) { return FormatFloat(N("#,##0.00"), v.ParaReal()); }

} // namespace

// Widgets are built first, then connected, then put in the search state; the later steps
// dereference what the earlier ones created.
TfrmReCtp::TfrmReCtp(QWidget* pai, TdmReCtp* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmReCtp())
{
    setObjectName(N("frmReCtp"));
    setWindowTitle(N("Reparcelamento de Conta a Pagar"));
    // Closing destroys the window, so no pointer to it may be kept after close().
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    LigaEventos();
    Estado(false);
}

TfrmReCtp::~TfrmReCtp() = default;

void TfrmReCtp::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(MontaCabecalho());
    raiz->addWidget(MontaParcelas(), 1);
    raiz->addWidget(MontaReparcelamento(), 1);
    auto* rodape = new QHBoxLayout;
    lbVLRLIQ = new QLabel(this);
    lbVLRLIQ->setObjectName(N("lbVLRLIQ"));
    lbVLRREP = new QLabel(this);
    lbVLRREP->setObjectName(N("lbVLRREP"));
    lbVLRDIF = new QLabel(this);
    lbVLRDIF->setObjectName(N("lbVLRDIF"));
    // Each caption is paired with the label that shows its value; AtualizaTotais later fills these
    // three labels.
    for (auto [titulo, rotulo] : {std::pair{"Soma das Parcelas:", lbVLRLIQ}, std::pair{"Valor Reparcelamento:", lbVLRREP},
                                  std::pair{"Desconto/Acréscimo:", lbVLRDIF}}) {
        rodape->addWidget(new QLabel(N(titulo), this));
        rodape->addWidget(rotulo);
    }
    rodape->addStretch();
    raiz->addLayout(rodape);
}

QWidget* TfrmReCtp::MontaCabecalho()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    cb_Filcli = new QComboBox(w);
    cb_Filcli->setObjectName(N("cb_Filcli"));
    ed_Codcli = Edit(w, "ed_Codcli", 6);
    ed_CodcliBotao = Botao(w, "ed_CodcliBotao", "...", "Localiza o parceiro");
    ed_Codser = Edit(w, "ed_Codser", 2);
    ed_Subser = Edit(w, "ed_Subser", 3);
    ed_Numdoc = Edit(w, "ed_Numdoc", 9);
    l->addWidget(new QLabel(N("Parceiro"), w));
    l->addWidget(cb_Filcli);
    l->addWidget(ed_Codcli);
    l->addWidget(ed_CodcliBotao);
    l->addWidget(new QLabel(N("Série"), w));
    l->addWidget(ed_Codser);
    l->addWidget(new QLabel(N("Subsérie"), w));
    l->addWidget(ed_Subser);
    l->addWidget(new QLabel(N("Documento"), w));
    l->addWidget(ed_Numdoc);
    btnFinanceiro = new QPushButton(N("Financeiro"), w);
    bt_Buscar = new QPushButton(N("&Busca"), w);
    bt_Desfazer = new QPushButton(N("&Desfaz"), w);
    bt_Salvar = new QPushButton(N("O&K"), w);
    btnFinanceiro->setObjectName(N("btnFinanceiro"));
    bt_Buscar->setObjectName(N("bt_Buscar"));
    bt_Desfazer->setObjectName(N("bt_Desfazer"));
    bt_Salvar->setObjectName(N("bt_Salvar"));
    for (QPushButton* b : {btnFinanceiro, bt_Buscar, bt_Desfazer, bt_Salvar}) {
        // Enter is used to move between fields in keyPressEvent, so the buttons should not claim
        // it.
        b->setAutoDefault(false);
        l->addWidget(b);
    }
    return w;
}

QWidget* TfrmReCtp::MontaParcelas()
{
    auto* g = new QGroupBox(N("Parcelas"), this);
    auto* l = new QHBoxLayout(g);
    gd_Pag = new TZGrade(g);
    gd_Pag->setObjectName(N("gd_Pag"));
    gd_Pag->AllowDelete = false;
    gd_Pag->AllowInsert = false;
    const auto c = [](const char* campo, int largura, const char* titulo) {
        // Field, width, title and a closing F are joined by tabs, as in "NUMPAR", "7", "Parcela",
        // "F".
        return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + N("\tF");
    };
    gd_Pag->SetSelected({c("VIRTUAL", 4, "Sel."), c("NUMPAR", 7, "Parcela"), c("SUBPAR", 10, "Sub-Parcela"),
                         c("DATVEN", 10, "Vencimento"), c("VLRPAR", 12, "Valor"), c("DESPAR", 15, "Situação")});
    gd_Pag->SetDataSet(m_dm->qr_Pag);
    // VIRTUAL is drawn as a tick; the handler in LigaEventos compares its value with "T".
    gd_Pag->DefineColunaMarca(N("VIRTUAL"));
    l->addWidget(gd_Pag, 1);
    auto* barra = new QVBoxLayout;
    bt_Inverte = Botao(g, "bt_Inverte", "Inverter", "Inverte a seleção.");
    bt_MarcaTodos = Botao(g, "bt_MarcaTodos", "Marcar todos", "Marca todas as parcelas.");
    bt_DesmarcaTodos = Botao(g, "bt_DesmarcaTodos", "Desmarcar todos", "Desmarca todas as parcelas.");
    bt_GerPar = Botao(g, "bt_GerPar", "Sugerir", "Sugerir nº de parcelas.");
    for (QToolButton* b : {bt_Inverte, bt_MarcaTodos, bt_DesmarcaTodos, bt_GerPar})
        barra->addWidget(b);
    barra->addStretch();
    l->addLayout(barra);
    return g;
}

QWidget* TfrmReCtp::MontaReparcelamento()
{
    auto* g = new QGroupBox(N("Reparcelamento"), this);
    auto* l = new QHBoxLayout(g);
    gd_Pgt = new TZGrade(g);
    gd_Pgt->setObjectName(N("gd_Pgt"));
    const auto c = [](const char* campo, int largura, const char* titulo) {
        return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + N("\tF");
    };
    gd_Pgt->SetSelected({c("NUMPAR", 7, "Parcela"), c("SUBPAR", 10, "Sub-Parcela"), c("DATVEN", 10, "Vencimento"),
                         c("VLRPAR", 12, "Valor")});
    gd_Pgt->SetDataSet(m_dm->qr_Pgt);
    // Returning false keeps the grid from deleting the row itself. The removal has already gone
    // through bt_ExcRepClick, which lets the module do it and refreshes the totals.
    gd_Pgt->OnConfirmaExclusao = [this](TZGrade&) {
        bt_ExcRepClick();
        return false;
    };
    l->addWidget(gd_Pgt, 1);
    auto* barra = new QVBoxLayout;
    bt_IncRep = Botao(g, "bt_IncRep", "Incluir", "Incluir parcela.");
    bt_ExcRep = Botao(g, "bt_ExcRep", "Excluir", "Excluir parcela.");
    barra->addWidget(bt_IncRep);
    barra->addWidget(bt_ExcRep);
    barra->addStretch();
    l->addLayout(barra);
    return g;
}

void TfrmReCtp::LigaEventos()
{
    connect(ed_Codcli, &QLineEdit::editingFinished, this, &TfrmReCtp::ed_CodcliExit);
    connect(ed_CodcliBotao, &QToolButton::clicked, this, [this] {
        QString fil, cod;
        // The header changes only when a partner was chosen; otherwise what was typed stays.
        if (CriaFrmAchaPar()->LocalizaParceiro(fil, cod)) {
            cb_Filcli->setCurrentIndex(cb_Filcli->findData(fil));
            ed_Codcli->setText(cod);
        }
    });
    // The series is upper-cased and padded on the right to two places: "a" becomes "A" and a
    // blank.
    connect(ed_Codser, &QLineEdit::editingFinished, this,
            [this] { ed_Codser->setText(ed_Codser->text().trimmed().toUpper().leftJustified(2, QLatin1Char(' '))); });
    // The subseries is padded on the left instead, so "1" gets two blanks before it. An empty one
    // stays empty and is not turned into blanks.
    connect(ed_Subser, &QLineEdit::editingFinished, this, [this] {
        if (!ed_Subser->text().trimmed().isEmpty())
            ed_Subser->setText(ed_Subser->text().trimmed().rightJustified(3, QLatin1Char(' ')));
    });
    connect(ed_Numdoc, &QLineEdit::editingFinished, this, &TfrmReCtp::ed_NumdocExit);
    connect(bt_Buscar, &QPushButton::clicked, this, &TfrmReCtp::bt_BuscarClick);
    connect(bt_Desfazer, &QPushButton::clicked, this, &TfrmReCtp::bt_DesfazerClick);
    connect(bt_Salvar, &QPushButton::clicked, this, &TfrmReCtp::bt_SalvarClick);
    connect(bt_GerPar, &QToolButton::clicked, this, &TfrmReCtp::bt_GerParClick);
    connect(bt_IncRep, &QToolButton::clicked, this, &TfrmReCtp::bt_IncRepClick);
    connect(bt_ExcRep, &QToolButton::clicked, this, &TfrmReCtp::bt_ExcRepClick);
    connect(bt_Inverte, &QToolButton::clicked, this, [this] { ExecutaSelecao(&TdmReCtp::Inverte); });
    connect(bt_MarcaTodos, &QToolButton::clicked, this, [this] { ExecutaSelecao(&TdmReCtp::MarcaTodos); });
    connect(bt_DesmarcaTodos, &QToolButton::clicked, this, [this] { ExecutaSelecao(&TdmReCtp::DesmarcaTodos); });
    // The entries shown are those of the loaded document, whose keys come from qr_Doc; without one
    // the click does nothing.
    connect(btnFinanceiro, &QPushButton::clicked, this, [this] {
        if (m_dm->Carregado())
            TfrmVisualisaLctosFinanceiros::ExibeLancamentos(N("COM"), m_dm->qr_Doc->FieldByName(N("CODFIL")).AsString(),
                                                            m_dm->qr_Doc->FieldByName(N("SEQUEN")).AsString(), QString());
    });
    // "Sel." ticked in the grid: the selection rule (never on a paid row) and the total, at
    // once on the row being edited.
    connect(gd_Pag->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int coluna) {
        TZQuery* q = m_dm->qr_Pag;
        // Other columns are ignored, and so are changes made while the module itself is marking
        // rows.
        if (m_aplicando || q->Fields(coluna).FieldName().toUpper() != QLatin1String("VIRTUAL"))
            return;
        m_aplicando = true;
        m_dm->AlteraSelecao(q->FieldByName(N("VIRTUAL")).AsString() == QLatin1String("T"));
        m_aplicando = false;
        // The rule may have altered the row, so the tick's read-only state and the sums are read
        // again.
        AtualizaSelecionavel();
        AtualizaTotais();
    });
    // "Sel." is read-only on a paid row.
    connect(m_dm->qr_Pag, &TZQuery::CursorMovido, this, [this] { AtualizaSelecionavel(); });
    // A value typed in the new series renumbers and totals it.
    connect(gd_Pgt->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int coluna) {
        if (m_aplicando || m_dm->qr_Pgt->Fields(coluna).FieldName().toUpper() != QLatin1String("VLRPAR"))
            return;
        // Renumera works on the same rows that feed this signal; the flag keeps its changes from
        // calling it again.
        m_aplicando = true;
        m_dm->Renumera();
        m_aplicando = false;
        AtualizaTotais();
    });
    gd_Pag->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZQuery* q = m_dm->qr_Pag;
        // The tick is painted as editable only on rows not in situation "P", matching the rule in
        // AtualizaSelecionavel.
        const bool sel = campo.compare(N("VIRTUAL"), Qt::CaseInsensitive) == 0
                         && q->FieldByName(N("FLGEST")).AsString() != QLatin1String("P");
        a.fundo = palette().color(sel ? QPalette::Base : QPalette::Button);
        a.texto = Qt::black;
    };
    gd_Pgt->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        // The light columns are the two left open for typing; Estado makes NUMPAR and SUBPAR
        // read-only because the numbering comes from the module.
        const bool editavel = campo.compare(N("DATVEN"), Qt::CaseInsensitive) == 0
                              || campo.compare(N("VLRPAR"), Qt::CaseInsensitive) == 0;
        a.fundo = palette().color(editavel ? QPalette::ToolTipBase : QPalette::Button);
        a.texto = Qt::black;
    };
}

void TfrmReCtp::AtualizaSelecionavel()
{
    TZQuery* q = m_dm->qr_Pag;
    // ReadOnly belongs to the field and not to a row, so it is set again at each cursor movement.
    // The test also covers movements signalled while the query is closed or empty.
    if (q->Active() && !q->IsEmpty())
        q->FieldByName(N("VIRTUAL")).ReadOnly = q->FieldByName(N("FLGEST")).AsString() == QLatin1String("P");
}

void TfrmReCtp::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event again when a window is restored or shown anew. Filling the combo a
    // second time would throw away the branch the user had chosen.
    if (m_mostrado)
        return;
    m_mostrado = true;
    // The list has to be filled before findData can find the current branch in it.
    PreencheComboDominio(cb_Filcli, 31);
    cb_Filcli->setCurrentIndex(cb_Filcli->findData(FilialAtual));
    cb_Filcli->setFocus();
}

// There are two states: searching, with bt_Buscar as the one enabled button of this group, and
// working, with the grids and the other buttons enabled. Since the shortcuts test isEnabled(),
// these flags also govern the keyboard.
void TfrmReCtp::Estado(bool carregado)
{
    for (QWidget* w : std::initializer_list<QWidget*>{btnFinanceiro, bt_Desfazer, bt_Salvar, bt_Inverte, bt_MarcaTodos,
                                                       bt_DesmarcaTodos, bt_GerPar, bt_IncRep, bt_ExcRep, gd_Pag, gd_Pgt})
        w->setEnabled(carregado);
    bt_Buscar->setEnabled(!carregado);
    if (carregado) {
        TZQuery* q = m_dm->qr_Pag;
        // The loop locks the columns of qr_Pag and frees VIRTUAL. AtualizaSelecionavel has to come
        // after it, to lock the tick again when the current row is paid.
        for (int i = 0; i < q->FieldCount(); ++i)
            q->Fields(i).ReadOnly = q->Fields(i).FieldName().toUpper() != QLatin1String("VIRTUAL");
        for (const char* campo : {"NUMPAR", "SUBPAR"})
            m_dm->qr_Pgt->FieldByName(N(campo)).ReadOnly = true;
        AtualizaSelecionavel();
    } else {
        cb_Filcli->setFocus();
    }
    AtualizaTotais();
}

// Shows the sums last worked out by the module; nothing is calculated here, so the module has to
// finish first.
void TfrmReCtp::AtualizaTotais()
{
    lbVLRLIQ->setText(Valor(m_dm->SomaParcelas));
    lbVLRREP->setText(Valor(m_dm->ValorReparcelamento));
    lbVLRDIF->setText(Valor(m_dm->DescontoAcrescimo));
}

void TfrmReCtp::ed_CodcliExit()
{
    const QString cod = ed_Codcli->text().trimmed();
    if (cod.isEmpty())
        return;
    QString fil = cb_Filcli->currentData().toString();
    // The code is padded on the left to six places, so "123" gets three blanks in front, before
    // the partner is looked up.
    QString codigo = cod.rightJustified(6, QLatin1Char(' '));
    // fil and codigo carry the typed values in and the found ones out. Without a match the fields
    // keep their contents.
    if (CriaFrmAchaPar()->LocalizaParceiro(fil, codigo)) {
        cb_Filcli->setCurrentIndex(cb_Filcli->findData(fil));
        ed_Codcli->setText(codigo);
    }
}

// The values are trimmed so that padding makes no difference when two headers are compared.
// ed_NumdocExit restores the fields by position, so this order of partner branch, partner, series,
// subseries and number must stay in step with its indexes 0 to 4.
QStringList TfrmReCtp::Cabecalho() const
{
    return {cb_Filcli->currentData().toString(), ed_Codcli->text().trimmed(), ed_Codser->text().trimmed().toUpper(),
            ed_Subser->text().trimmed(), ed_Numdoc->text().trimmed()};
}

// The typed document is loaded. With a document loaded, another one named in the header
// replaces it (a started new series is abandoned only on Yes, otherwise the header names the
// loaded document again). An empty number with nothing loaded waits for the number.
void TfrmReCtp::ed_NumdocExit()
{
    // "1234" gets five blanks in front. An empty number becomes nine blanks, which is why the test
    // further down trims the text again.
    ed_Numdoc->setText(ed_Numdoc->text().trimmed().rightJustified(9, QLatin1Char(' ')));
    if (m_dm->Carregado()) {
        // Merely passing through the field with the same header must not reload the document and
        // lose the new series.
        if (Cabecalho() == m_carregado)
            return;
        m_aplicando = true;
        const bool desfez = m_dm->Desfaz();
        m_aplicando = false;
        if (!desfez) {
            // The undo was refused, so the header goes back to the document still loaded. The
            // number was stored trimmed and is padded again.
            cb_Filcli->setCurrentIndex(cb_Filcli->findData(m_carregado.value(0)));
            ed_Codcli->setText(m_carregado.value(1));
            ed_Codser->setText(m_carregado.value(2));
            ed_Subser->setText(m_carregado.value(3));
            ed_Numdoc->setText(m_carregado.value(4).rightJustified(9, QLatin1Char(' ')));
            return;
        }
        Estado(false);
    } else if (ed_Numdoc->text().trimmed().isEmpty()) {
        return;
    }
    Carrega();
}

// The codes are padded here again because the search window fills the fields with setText, which
// does not emit editingFinished, so the formatting handlers have not run.
void TfrmReCtp::Carrega()
{
    const QString codser = ed_Codser->text().trimmed().toUpper().leftJustified(2, QLatin1Char(' '));
    const QString subser = ed_Subser->text().trimmed().isEmpty() ? QString()
                                                                  : ed_Subser->text().trimmed().rightJustified(3, QLatin1Char(' '));
    m_aplicando = true;
    const bool carregou = m_dm->CarregaDocumento(cb_Filcli->currentData().toString(),
                                                 ed_Codcli->text().trimmed().rightJustified(6, QLatin1Char(' ')), codser,
                                                 subser, ed_Numdoc->text().trimmed().rightJustified(9, QLatin1Char(' ')));
    m_aplicando = false;
    // The header is remembered only for a document that was loaded; after a failure the list is
    // empty.
    m_carregado = carregou ? Cabecalho() : QStringList();
    Estado(carregou);
}

void TfrmReCtp::bt_BuscarClick()
{
    // F4 calls this method directly, so the button's state has to be checked here.
    if (!bt_Buscar->isEnabled())
        return;
    // The button is off while the search is open, so a second one cannot start from it. Both
    // outcomes below end in Estado, which sets it again to suit the result.
    bt_Buscar->setEnabled(false);
    TAchaFat criterios;
    criterios.Limpa();
    criterios.CodFil = FilialAtual;
    criterios.Situacao = 0;
    criterios.TipNot = N("AN");
    CriaFrmAchaFat()->AbrePesquisa(&criterios);
    cb_Filcli->setCurrentIndex(cb_Filcli->findData(criterios.FilFor));
    ed_Codcli->setText(criterios.CodFor);
    ed_Codser->setText(criterios.CodSer);
    ed_Subser->setText(criterios.SubSer);
    ed_Numdoc->setText(criterios.NumNot);
    // Partner and number are both needed to name a document. If either is blank, as when nothing
    // was chosen, the module is closed and the window returns to the search state.
    if (!criterios.CodFor.trimmed().isEmpty() && !criterios.NumNot.trimmed().isEmpty())
        Carrega();
    else {
        m_dm->Fecha();
        Estado(false);
    }
}

void TfrmReCtp::bt_DesfazerClick()
{
    if (!bt_Desfazer->isEnabled())
        return;
    m_aplicando = true;
    const bool desfez = m_dm->Desfaz();
    m_aplicando = false;
    // The module may refuse to undo; the document then stays loaded and the screen keeps its
    // working state.
    if (desfez)
        Estado(false);
}

void TfrmReCtp::bt_SalvarClick()
{
    if (!bt_Salvar->isEnabled())
        return;
    // With F12 the focus has not left the field being typed in. Clearing it ends that edit first,
    // so the value is delivered before Grava runs.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    m_aplicando = true;
    const bool gravou = m_dm->Grava();
    m_aplicando = false;
    if (gravou) {
        Estado(false);
        return;
    }
    // The document is still loaded after a failed save, so the screen is refreshed and the focus
    // goes to the new series for correction.
    AtualizaSelecionavel();
    AtualizaTotais();
    gd_Pgt->setFocus();
}

void TfrmReCtp::bt_GerParClick()
{
    m_aplicando = true;
    // The suggestion rewrites the new series, so it runs under the flag and the totals are
    // refreshed once afterwards.
    m_dm->SugereParcelas();
    m_aplicando = false;
    AtualizaTotais();
}

void TfrmReCtp::bt_IncRepClick()
{
    // The grid gets the focus only if a row was added, ready for its date and amount.
    if (m_dm->IncluiParcela())
        gd_Pgt->setFocus();
}

void TfrmReCtp::bt_ExcRepClick()
{
    // Removing a row may change the others; the flag keeps the cell handler out until the module
    // is done.
    m_aplicando = true;
    m_dm->ExcluiParcela();
    m_aplicando = false;
    AtualizaTotais();
}

// acao is one of the module's selection methods, such as Inverte. The tick handler stays quiet
// during the run, so the totals are refreshed once and not for each row.
void TfrmReCtp::ExecutaSelecao(void (TdmReCtp::*acao)())
{
    m_aplicando = true;
    (m_dm->*acao)();
    m_aplicando = false;
    AtualizaTotais();
}

void TfrmReCtp::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        bt_BuscarClick();
        return;
    case Qt::Key_F12:
        bt_SalvarClick();
        return;
    case Qt::Key_Escape:
        // Escape works in two steps: with a document loaded it undoes, and only in the search
        // state does it close the window.
        if (bt_Desfazer->isEnabled())
            bt_DesfazerClick();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on to the next field, except in a grid, where the key is left to normal
        // handling.
        if (!qobject_cast<TZGrade*>(focusWidget())) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

void TfrmReCtp::closeEvent(QCloseEvent* e)
{
    // Rows disappear while the module closes, and the cell handlers must not act on them.
    m_aplicando = true;
    m_dm->Fecha();
    m_aplicando = false;
    QWidget::closeEvent(e);
}
