/*
 * Runs the window for orders that ask another branch for goods, together with the stock check that
 * compares the order's items with the origin's balance. Choosing an origin stores it in the
 * order's FILFOR field, opens the supplier and then runs the check, which reads that field back.
 * m_origem holds the last accepted origin so that a refused choice can be undone; it is read again
 * after a search, a new order and a change of the order code. m_editavel drives the item grid's
 * colours. The button overrides wrap the base window's handlers and adjust pictures and colours
 * around them.
 */
#include "ZVFPedReposicao.h"

#include "ZVCGrade.h"
#include "ZVDPedReposicao.h"
#include "ZVUDataSet.h"
#include "ZVUFNGEREstoque.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUPedCompra.h"
#include "ZVURegistroJanelas.h"
#include "ZVUValidacaoEstoque.h"
#include "ZVRtf.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Registered during static initialisation. The factory passes no data module, so the constructor
// makes its own.
static TRegistraJanela s_registro("frmPedReposicao", [](QWidget* pai) -> QWidget* { return new TfrmPedReposicao(pai); });

namespace {
TZField& Fld(TZQuery* q, const char* nome) { return q->FieldByName(QString::fromLatin1(nome)); }
QString Campo(TZQuery* q, const char* nome) { return Fld(q, nome).AsString(); }

const QString DicaFechado = QStringLiteral("Este pedido já foi fechado, não pode ser alterado.");
const QString DicaAberto = QStringLiteral("Este pedido está aberto, pode ser alterado.");

void Pinta(QWidget* w, const QColor& cor)
{
    // Only the Base role changes, the background behind editable text; the rest of the widget's
    // palette is kept.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}
} // namespace

// ---------------------------------------------------------------------------------------
// The stock check of the origin branch, run by the window and by the save.

void TfrmPedCompra::MontaListaValidacaoEstoque(int modo, TValidacaoEstoqueList& lista)
{
    TZQuery* item = m_dm->Item;
    const QString origem = Campo(m_dm->Pedido, "FILFOR");
    // The walk leaves the cursor at the end, so the caller must save and restore the position.
    // Items are checked only when VALEST is "T", TIPPRO is zero and FLGEST is "A".
    for (item->First(); !item->Eof(); item->Next()) {
        if (Campo(item, "VALEST") != QLatin1String("T") || Fld(item, "TIPPRO").AsFloat() != 0
            || Campo(item, "FLGEST") != QLatin1String("A"))
            continue;
        const QString fillot = Campo(item, "FILLOT").trimmed(), seqlot = Campo(item, "SEQLOT").trimmed();
        // In mode 2 an item without a complete lot is skipped; mode 1 still checks it by product.
        if (modo == 2 && (Campo(item, "NUMLOT").trimmed().isEmpty() || fillot.isEmpty() || seqlot.isEmpty()))
            continue;
        const int codcor = int(Fld(item, "CODCOR").AsInteger()), codtam = int(Fld(item, "CODTAM").AsInteger());
        const int codmul = int(Fld(item, "CODMUL").AsInteger());
        // The key decides which lines are added together: product, colour, size and CODMUL in mode
        // 1, and the lot as well in mode 2.
        const QString chave = modo == 2 ? ChaveValidacaoEstoque(Campo(item, "FILMAT"), Campo(item, "CODMAT"), codcor, codtam,
                                                                codmul, fillot, seqlot)
                                        : ChaveValidacaoEstoque(Campo(item, "FILMAT"), Campo(item, "CODMAT"), codcor, codtam, codmul);
        TValidacaoEstoque* e = lista.Localiza(chave);
        // The balance is looked up once per key while the quantities add up in Quantidade1. Two
        // lines with the same key for 3 and 4 units give one entry with 7, set against a single
        // balance.
        if (!e) {
            e = new TValidacaoEstoque(chave);
            e->FILMAT = Campo(item, "FILMAT");
            e->CODMAT = Campo(item, "CODMAT");
            e->CODCOR = codcor;
            e->CODTAM = codtam;
            e->REFPRO = Campo(item, "REFPRO");
            e->Descricao = Campo(item, "DESMAT") + QLatin1Char(' ') + Campo(item, "ESPMAT");
            e->UNIMEDCOM = Campo(item, "UNIMEDCOM");
            e->FILLOT = Campo(item, "FILLOT");
            e->SEQLOT = Campo(item, "SEQLOT");
            e->NUMLOT = Campo(item, "NUMLOT");
            e->FILFOR = origem;
            if (codmul != 0)
                e->DESMUL = Campo(item, "DESMUL");
            e->Quantidade2 = modo == 2 ? ObtemSaldoLote(m_dm->Conexao(), origem, e->FILLOT, e->SEQLOT, codmul)
                                       : ObtemSaldoItem(m_dm->Conexao(), e->FILMAT, e->CODMAT, codcor, codmul, codtam, origem);
            lista.Adiciona(e, chave);
        }
        e->Quantidade1 += Fld(item, "QTDITE").AsFloat();
    }
}

// Returns true when nothing falls short; otherwise texto holds the message for each shortage. A
// blank origin is refused before the items are looked at, while an order without items passes.
bool TfrmPedCompra::ValidaEstoqueReposicao(QString& texto)
{
    texto.clear();
    TZQuery* item = m_dm->Item;
    if (Campo(m_dm->Pedido, "FILFOR").trimmed().isEmpty()) {
        texto = QStringLiteral("É necessário escolher a filial de reposição para realizar o cálculo do estoque.");
        return false;
    }
    if (!item->Active() || item->IsEmpty())
        return true;
    // Has to come before the bookmark and the walk, which moves off a row that may still be in
    // edit.
    item->CheckBrowseMode();
    const TZBookmark marca = item->GetBookmark();
    item->DisableControls();
    // The destructor puts the cursor back before the controls are enabled, so the grid does not
    // show the walk, and it also runs when a lookup throws. marca is held by reference and must be
    // declared before volta to outlive it.
    struct Volta {
        TZQuery* q;
        const TZBookmark& marca;
        ~Volta()
        {
            if (q->BookmarkValid(marca))
                q->GotoBookmark(marca);
            q->EnableControls();
        }
    } volta{item, marca};
    bool ok = true;
    // Both passes are needed: with 10 ordered, 12 in the branch and 6 in the lot, the total is
    // enough and only the lot pass can find the shortage.
    for (int modo : {1, 2}) {
        TValidacaoEstoqueList lista;
        MontaListaValidacaoEstoque(modo, lista);
        for (int i = 0; i < lista.Count(); ++i) {
            const QString linha = LinhaEstoqueInsuficiente(*lista.Item(i), modo == 2);
            if (!linha.isEmpty()) {
                ok = false;
                texto += linha;
            }
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------------------

TfrmPedReposicao::TfrmPedReposicao(QWidget* pai, TdmPedReposicao* dm)
    : TfrmPedCompra(pai, dm ? dm : CriaDmPedReposicao(), QStringLiteral("frmPedReposicao"))
{
    // The item grid of a closed order is drawn all in the button-face colour.
    auto cores = DBGridItens->OnCalcCellColors;
    // The base window's colour rule is copied first because this assignment replaces it; it still
    // decides the colours while the order is editable.
    DBGridItens->OnCalcCellColors = [this, cores](TZGrade& grade, const QString& campo, TZAparenciaCelula& a) {
        if (m_editavel) {
            if (cores)
                cores(grade, campo, a);
        } else {
            a.fundo = palette().color(QPalette::Button);
        }
    };
    // activated is sent only for a choice made by the user, so the setCurrentIndex calls in this
    // class do not start the origin check again.
    connect(cbFILFOR, qOverload<int>(&QComboBox::activated), this, [this](int) { DBComboFILFORExit(); });
    AjustaLayoutReposicao();
}

void TfrmPedReposicao::AjustaLayoutReposicao()
{
    // The notes go beside the header in a page control of their own; the payment tabs go.
    pcReposicao = new QTabWidget(tsGeral);
    pcReposicao->setObjectName(QStringLiteral("pcReposicao"));
    tsObservacoesReposicao = new QWidget(pcReposicao);
    pcReposicao->addTab(tsObservacoesReposicao, QStringLiteral("Observações"));
    auto* obs = new QVBoxLayout(tsObservacoesReposicao);
    // addWidget gives the label and the editor a new parent: the base window's own controls are
    // moved, not copied.
    obs->addWidget(lbObservacao);
    obs->addWidget(DBOBSERV);
    // removeTab takes the page out of the tab control without deleting it, so pointers to it stay
    // valid.
    pcDetalhes->removeTab(pcDetalhes->indexOf(tsObservacoes));
    if (auto* grade = qobject_cast<QGridLayout*>(tsGeral->layout())) {
        int linha = 0, coluna = 0, linhas = 1, colunas = 1;
        // The new control takes the same grid cell and span as pcDetalhes, which is hidden right
        // after so that the two do not overlap.
        grade->getItemPosition(grade->indexOf(pcDetalhes), &linha, &coluna, &linhas, &colunas);
        grade->addWidget(pcReposicao, linha, coluna, linhas, colunas);
    }
    pcDetalhes->hide();
    pcReposicao->show();
    for (QWidget* w : {static_cast<QWidget*>(edCODFOR), static_cast<QWidget*>(edNomeFornecedor),
                       static_cast<QWidget*>(btFornecedor), static_cast<QWidget*>(imStatus),
                       static_cast<QWidget*>(imCadeadoAberto), static_cast<QWidget*>(imCadeadoFechado),
                       static_cast<QWidget*>(edDESESP)})
        w->hide();
    // These labels are found by their exact caption, so a changed text in the base window would
    // leave them visible.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QStringLiteral("% Desc./Acrés.") || l->text() == QStringLiteral("±"))
            l->hide();
    cbFILFOR->setFixedWidth(100);
}

// Sets the look and the flag only: it enables or locks no control. The grid is repainted because
// its cell colours are computed from m_editavel.
void TfrmPedReposicao::AjustaEdicaoReposicao(bool fechado)
{
    const QColor cor = fechado ? palette().color(QPalette::Button) : palette().color(QPalette::Base);
    for (QWidget* w : {static_cast<QWidget*>(edDATPED), static_cast<QWidget*>(edDATENT), static_cast<QWidget*>(cbCODMOE),
                       static_cast<QWidget*>(edOUTTAX), static_cast<QWidget*>(edVLRBON), static_cast<QWidget*>(edPEDFOR),
                       static_cast<QWidget*>(grCondicoes), static_cast<QWidget*>(DBGridItens),
                       static_cast<QWidget*>(cbFILFOR), static_cast<QWidget*>(DBOBSERV)})
        Pinta(w, cor);
    m_editavel = !fechado;
    DBGridItens->viewport()->update();
}

// Changes the picture and its hint but not its visibility; a caller that wants it seen must also
// show imStatus.
void TfrmPedReposicao::MostraSituacao(int figura, const QString& dica)
{
    imStatus->setProperty("imagem", figura);
    CarregaImagemForm(imStatus, figura, 24);
    imStatus->setToolTip(dica);
}

void TfrmPedReposicao::btnBuscaClick()
{
    TfrmPedCompra::btnBuscaClick();
    if (!cbFILFOR->currentText().trimmed().isEmpty()) {
        MostraSituacao(29, DicaFechado);
        imStatus->show();
        imCadeadoAberto->hide();
        AjustaEdicaoReposicao(false);
    }
    // Runs even when the box is blank, so that the previous order's origin is not carried over to
    // this one.
    LembraOrigem();
}

// With no order loaded the remembered origin is empty, which DBComboFILFORExit turns into a null
// field and no selection.
void TfrmPedReposicao::LembraOrigem()
{
    TZQuery* ped = Dm()->Pedido;
    m_origem = ped->Active() && !ped->IsEmpty() ? Campo(ped, "FILFOR") : QString();
}

void TfrmPedReposicao::BtnNovoClick()
{
    TfrmPedCompra::BtnNovoClick();
    MostraSituacao(24, DicaAberto);
    imStatus->show();
    imCadeadoAberto->hide();
    imCadeadoFechado->hide();
    AjustaEdicaoReposicao(false);
    LembraOrigem();
}

bool TfrmPedReposicao::OkBtnClick()
{
    imCadeadoAberto->hide();
    const bool gravado = TfrmPedCompra::OkBtnClick();
    imCadeadoAberto->hide();
    // The state of OkBtn after the base's save, not the returned value, decides whether the window
    // takes the closed look.
    if (OkBtn->isEnabled())
        return gravado;
    imStatus->hide();
    MostraSituacao(29, DicaFechado);
    AjustaEdicaoReposicao(true);
    return gravado;
}

void TfrmPedReposicao::BtnDesfazClick()
{
    TfrmPedCompra::BtnDesfazClick();
    cbFILFOR->setEnabled(true);
    cbFILFOR->setCurrentIndex(-1);
    cbFILFOR->setEnabled(false);
    imStatus->hide();
    imCadeadoAberto->hide();
    imCadeadoFechado->hide();
}

void TfrmPedReposicao::EditCodigoExit()
{
    TfrmPedCompra::EditCodigoExit();
    imCadeadoAberto->hide();
    imCadeadoFechado->hide();
    // A blank code leaves the colours and the flag as they were.
    if (!EditCodigo->text().trimmed().isEmpty())
        AjustaEdicaoReposicao(false);
    LembraOrigem();
}

void TfrmPedReposicao::keyPressEvent(QKeyEvent* e)
{
    if (imCadeadoAberto->isVisible())
        imCadeadoAberto->hide();
    TfrmPedCompra::keyPressEvent(e);
}

bool TfrmPedReposicao::eventFilter(QObject* objeto, QEvent* evento)
{
    // A key in any control of the window hides the "open" picture, before the control sees it.
    if (evento->type() == QEvent::KeyPress && imCadeadoAberto->isVisible())
        if (auto* w = qobject_cast<QWidget*>(objeto); w && w->window() == window())
            imCadeadoAberto->hide();
    // The key is not consumed by hiding the picture; the base's result still decides whether it
    // reaches the control.
    return TfrmPedCompra::eventFilter(objeto, evento);
}

void TfrmPedReposicao::DBComboFILFORExit()
{
    TZQuery* ped = Dm()->Pedido;
    if (cbFILFOR->currentIndex() < 0 || !ped->Active() || ped->IsEmpty())
        return;
    // The boxes are compared by their whole text, so both must write a branch in the same form for
    // the match to be found.
    if (cbFILFOR->currentText() == EditFilial->currentText()) {
        MostraMensagem(QStringLiteral("Filial de origem não pode ser igual a filial solicitante."), QStringLiteral("Aviso"), 1);
        // The box and the order keep the origin they had before.
        if (ped->State() == TZDataSetState::dsBrowse)
            ped->Edit();
        // A blank old origin goes back as null, not as an empty text.
        Fld(ped, "FILFOR").SetValue(m_origem.trimmed().isEmpty() ? QVariant() : QVariant(m_origem));
        {
            const QSignalBlocker b(cbFILFOR);
            // findText gives -1 when no entry starts with the old code, which clears the box.
            cbFILFOR->setCurrentIndex(m_origem.trimmed().isEmpty() ? -1
                                                                   : cbFILFOR->findText(m_origem.trimmed(), Qt::MatchStartsWith));
        }
        if (cbFILFOR->isEnabled() && cbFILFOR->isVisible())
            cbFILFOR->setFocus();
        return;
    }
    // The first three characters of the entry are the branch code: an entry starting with "012"
    // stores "012".
    const QString origem = cbFILFOR->currentText().left(3);
    if (ped->State() == TZDataSetState::dsBrowse)
        ped->Edit();
    // Must be written before the check below, because ValidaEstoqueReposicao takes the origin from
    // the order.
    Fld(ped, "FILFOR").SetAsString(origem);
    m_origem = origem;
    Dm()->AbreFornecedor(origem, QStringLiteral("     0"));
    if (Dm()->Item->Active()) {
        QString texto;
        // A shortage only warns at this point; the chosen origin stays.
        if (!ValidaEstoqueReposicao(texto))
            MostraMensagem(texto, QStringLiteral("Aviso."), 1);
    }
}
