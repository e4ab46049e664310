/*
 * Searches stored lists by number, branch, text and product filters, and hands the chosen key back
 * to the caller. The base class supplies the dialog and the result grid; the overrides here check
 * the filters, build the query, set the columns and react to a change of row. A checked filter set
 * is copied into m_filtro, and the query is built from that copy. The row selected in the upper
 * grid decides which items the data module dm opens for the lower one. One window is shared
 * through frmAchaSli until its destructor clears that pointer.
 */
#include "ZVFACHASLI.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaSli* frmAchaSli = nullptr;

// Creates the window on the first call and returns the same one afterwards. It has no parent, so
// no other widget deletes it; after a delete the destructor resets the pointer and the next call
// builds a new window.
TfrmAchaSli* CriaFrmAchaSli()
{
    if (!frmAchaSli)
        frmAchaSli = new TfrmAchaSli(nullptr, CriaDmAchaSli());
    return frmAchaSli;
}

static TRegistraCriacaoInicial s_registro(300, "frmAchaSli", [](QObject*) -> QObject* { return CriaFrmAchaSli(); });

namespace {
QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(tamanho);
    return e;
}

// "Inicia com" and "Contém" of one text, in a group of its own.
QGroupBox* GrupoTexto(QWidget* pai, const QString& titulo, QLineEdit* inicia, QLineEdit* contem)
{
    auto* g = new QGroupBox(titulo, pai);
    auto* f = new QFormLayout(g);
    // The edits arrive with the page as their parent; adding them to the layout of g moves them
    // under the group.
    f->addRow(QStringLiteral("Inicia com"), inicia);
    f->addRow(QStringLiteral("Contém"), contem);
    return g;
}
} // namespace

// Uses the module given or, when it is null, the one from CriaDmAchaSli. dm has to be set before
// MontaTela runs, because MontaTela binds the items grid to dm->qr_BusItem.
TfrmAchaSli::TfrmAchaSli(QWidget* pai, TdmAchaSli* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaSli())
{
    setObjectName(QStringLiteral("frmAchaSli"));
    resize(860, 520);
    // The order matters: index 0 is the branch and index 1 the number wherever this class reads a
    // key list.
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")};
    MontaTela();
    PreparaTextos();
    Grade()->setObjectName(QStringLiteral("gd_SgLis"));
    DefineConsulta(dm->qr_BusSgLis);
    LimpaChaveEscolhida();
}

TfrmAchaSli::~TfrmAchaSli()
{
    // An instance made directly with the constructor must not clear the pointer to the shared one.
    if (frmAchaSli == this)
        frmAchaSli = nullptr;
}

// ------------------------------------------------------------------ the screen

void TfrmAchaSli::MontaTela()
{
    pnFiltros->setFixedWidth(290);
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    pcFiltros = new QTabWidget(pnFiltros);
    pcFiltros->setObjectName(QStringLiteral("pcFiltros"));
    pcFiltros->addTab(MontaFiltros(), QStringLiteral("Filtros"));
    pcFiltros->addTab(MontaMaisFiltros(), QStringLiteral("+ Filtros"));
    lp->addWidget(pcFiltros);

    // The lists found above, the items of the selected one below.
    auto* direita = new QSplitter(Qt::Vertical);
    direita->setObjectName(QStringLiteral("spItens"));
    // replaceWidget takes ownership and refuses a widget that is already a child of the splitter,
    // which is why direita is made without a parent.
    Splitter->replaceWidget(1, direita);
    direita->addWidget(Grade());
    gd_Itens = new TZGrade(direita);
    gd_Itens->setObjectName(QStringLiteral("gd_Itens"));
    gd_Itens->ReadOnly = true;
    gd_Itens->Editing = false;
    gd_Itens->AllowInsert = false;
    gd_Itens->AllowDelete = false;
    gd_Itens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_Itens->SetSelected({QStringLiteral("REFPRO\t15\tReferência\tT"), QStringLiteral("DESMAT\t30\tDescrição\tT"),
                           QStringLiteral("ESPMAT\t30\tEspecificação\tT"), QStringLiteral("NOMDIV\t10\tDivisão\tT"),
                           QStringLiteral("NOMSUB\t10\tSubdivisão\tT")});
    gd_Itens->SetDataSet(dm->qr_BusItem);
    gd_Itens->setEnabled(false);
    direita->addWidget(gd_Itens);
    connect(chfilial, &QCheckBox::toggled, this, [this] { chfilialClick(); });
    // Called once by hand, because toggled is emitted on a change only and the box starts
    // unticked: without this call the branch combo would start enabled.
    chfilialClick();
}

QWidget* TfrmAchaSli::MontaFiltros()
{
    tsFiltros = new QWidget;
    tsFiltros->setObjectName(QStringLiteral("tsFiltros"));
    auto* l = new QVBoxLayout(tsFiltros);
    auto* numero = new QFormLayout;
    ed_Sequen = Texto(tsFiltros, "ed_Sequen", 10);
    numero->addRow(QStringLiteral("Nº da Lista"), ed_Sequen);
    l->addLayout(numero);
    auto* gFilial = new QGroupBox(QStringLiteral("Filial"), tsFiltros);
    auto* lf = new QHBoxLayout(gFilial);
    chfilial = new QCheckBox(gFilial);
    chfilial->setObjectName(QStringLiteral("chfilial"));
    cbFilial = new QComboBox(gFilial);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    lf->addWidget(chfilial);
    lf->addWidget(cbFilial, 1);
    l->addWidget(gFilial);
    edNomeInicia = Texto(tsFiltros, "edNomeInicia", 44);
    edNomeContem = Texto(tsFiltros, "edNomeContem", 44);
    l->addWidget(GrupoTexto(tsFiltros, QStringLiteral("Descrição"), edNomeInicia, edNomeContem));
    l->addStretch();
    return tsFiltros;
}

QWidget* TfrmAchaSli::MontaMaisFiltros()
{
    tsMaisFiltros = new QWidget;
    tsMaisFiltros->setObjectName(QStringLiteral("tsMaisFiltros"));
    auto* l = new QVBoxLayout(tsMaisFiltros);
    edProdutoInicia = Texto(tsMaisFiltros, "edProdutoInicia", 30);
    edProdutoCom = Texto(tsMaisFiltros, "edProdutoCom", 30);
    l->addWidget(GrupoTexto(tsMaisFiltros, QStringLiteral("Nome do produto"), edProdutoInicia, edProdutoCom));
    auto* referencia = new QFormLayout;
    edREFBAS = Texto(tsMaisFiltros, "edREFBAS", 20);
    referencia->addRow(QStringLiteral("Referência Basica"), edREFBAS);
    l->addLayout(referencia);
    ed_EspIni = Texto(tsMaisFiltros, "ed_EspIni", 30);
    ed_EspCon = Texto(tsMaisFiltros, "ed_EspCon", 30);
    l->addWidget(GrupoTexto(tsMaisFiltros, QStringLiteral("Especificação"), ed_EspIni, ed_EspCon));
    auto* gGrade = new QGroupBox(QStringLiteral("Grade"), tsMaisFiltros);
    auto* fg = new QFormLayout(gGrade);
    edDivisao = Texto(gGrade, "edDivisao", 10);
    edSubdivisao = Texto(gGrade, "edSubdivisao", 10);
    fg->addRow(QStringLiteral("Divisão"), edDivisao);
    fg->addRow(QStringLiteral("Subdivisão"), edSubdivisao);
    l->addWidget(gGrade);
    l->addStretch();
    return tsMaisFiltros;
}

void TfrmAchaSli::PreparaTextos()
{
    setWindowTitle(QStringLiteral("Pesquisa Sugestão de Lista de Presentes"));
    TextoNenhumaEscolha = QStringLiteral("Nenhuma Sugestão de Lista de Presentes foi selecionada");
    TextoVazio = QStringLiteral("Nenhum Sugestão de Lista de Presentes satisfaz a condição");
    TextoSemCondicao = QStringLiteral("Selecione pelo menos uma condição!");
    btOK->setToolTip(QStringLiteral("Escolhe a Sugestão de Lista de Presentes. Via teclado use F12"));
    btPesquisar->setToolTip(
        QStringLiteral("Localiza Sugestão de Lista de Presentes conforme os dados informados. Via teclado use F4."));
}

void TfrmAchaSli::chfilialClick()
{
    const bool marcado = chfilial->isChecked();
    cbFilial->setEnabled(marcado);
    QPalette p = cbFilial->palette();
    const QColor cor = marcado ? QApplication::palette().color(QPalette::Base) : QApplication::palette().color(QPalette::Button);
    // Base and Button both get the colour, since styles may paint a combo box from either role.
    p.setColor(QPalette::Base, cor);
    p.setColor(QPalette::Button, cor);
    cbFilial->setPalette(p);
}

// ------------------------------------------------------------------ entry and search

bool TfrmAchaSli::LocalizaSugestaoLista(QString& filial, QString& numero)
{
    // The window outlives a search, so its texts are set again for each call.
    PreparaTextos();
    QStringList chave{filial, numero};
    // Works on a copy of the key: when Localiza answers false, filial and numero keep the values
    // the caller passed.
    if (!Localiza(chave))
        return false;
    filial = chave.value(0);
    numero = chave.value(1);
    return true;
}

bool TfrmAchaSli::ExisteChave()
{
    // value() gives an empty string for a missing entry, so a short key ends in false just like an
    // empty one, without asking the data module. A part made only of blanks counts as empty too.
    const QString filial = ChaveRequerida().value(0);
    const QString numero = ChaveRequerida().value(1);
    if (filial.trimmed().isEmpty() || numero.trimmed().isEmpty())
        return false;
    return dm->ExisteLista(filial, numero);
}

TFiltroSugestaoLista TfrmAchaSli::Filtro() const
{
    TFiltroSugestaoLista f;
    f.numero = ed_Sequen->text();
    f.filial = chfilial->isChecked();
    // A ticked box with no branch selected is passed on as filial true with an empty codigoFilial.
    f.codigoFilial = cbFilial->currentIndex() >= 0 ? cbFilial->currentData().toString() : QString();
    f.descricaoInicia = edNomeInicia->text();
    f.descricaoContem = edNomeContem->text();
    f.produtoInicia = edProdutoInicia->text();
    f.produtoContem = edProdutoCom->text();
    f.referencia = edREFBAS->text();
    f.especificacaoInicia = ed_EspIni->text();
    f.especificacaoContem = ed_EspCon->text();
    f.divisao = edDivisao->text();
    f.subdivisao = edSubdivisao->text();
    return f;
}

bool TfrmAchaSli::VerificaFiltros()
{
    // MontaSql reads this copy and not the controls, so it depends on a VerificaFiltros call
    // before it; text typed in between does not reach the query.
    m_filtro = Filtro();
    if (FiltroSugestaoListaPreenchido(m_filtro))
        return true;
    MostraMensagem(TextoSemCondicao, QStringLiteral("Aviso"), 1);
    return false;
}

void TfrmAchaSli::MontaSql()
{
    // Both grids wait for the result; the items follow the list selected afterwards.
    gd_Itens->setEnabled(false);
    // Closed before the new search is built, so that items of a list from the previous result do
    // not stay on show.
    dm->qr_BusItem->Close();
    dm->MontaPesquisa(m_filtro);
}

void TfrmAchaSli::ConfiguraColunas()
{
    Grade()->SetSelected({QStringLiteral("CODFIL\t3\tFilial\tT"), QStringLiteral("SEQUEN\t10\tNº Lista\tT"),
                          QStringLiteral("DESLPR\t40\tDescrição\tT")});
}

// gd_SgLisRowChanged: the items of the list selected.
void TfrmAchaSli::LinhaAlterada()
{
    // Without a valid choice the lower grid is emptied and disabled instead of keeping the items
    // of the last list.
    if (!ValidaEscolha()) {
        dm->qr_BusItem->Close();
        gd_Itens->setEnabled(false);
        return;
    }
    dm->AbreItens(ChaveEscolhida().value(0), ChaveEscolhida().value(1));
    gd_Itens->setEnabled(true);
}

// ------------------------------------------------------------------ show and close

void TfrmAchaSli::FormShow()
{
    TfrmAchaBase::FormShow();
    PreencheComboDominio(cbFilial, 31);
    // Index -1 means no branch is preselected, which Filtro() turns into an empty code.
    cbFilial->setCurrentIndex(-1);
    for (QLineEdit* e : {ed_Sequen, edNomeInicia, edNomeContem, edProdutoInicia, edProdutoCom, edREFBAS, ed_EspIni, ed_EspCon,
                         edDivisao, edSubdivisao})
        e->clear();
    // ed_Sequen sits on this page, and the last search may have ended on the other one, so the
    // page is brought forward before the focus is set.
    pcFiltros->setCurrentWidget(tsFiltros);
    ed_Sequen->setFocus();
}

void TfrmAchaSli::FormClose()
{
    TfrmAchaBase::FormClose();
    dm->Fecha();
    gd_Itens->setEnabled(false);
}
