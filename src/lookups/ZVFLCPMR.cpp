/*
 * Shows the items that match a supplier's reference and hands back the product reference (REFPRO)
 * of what was chosen, either one value or a list. Both entries set two mode flags, build and open
 * the shared query, show the dialog when more than one row is found, and close the query on
 * return. With m_selecao off, a choice is compulsory and OK takes the current row. With m_selecao
 * on, the user may cancel, and m_marcacao decides between ticking several rows and picking one.
 * The flags must be set before the dialog is shown, because columns, buttons, keys and OK all read
 * them.
 */
#include "ZVFLCPMR.h"

#include "ZVCGrade.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QToolButton>

TFrmBuscaProdRef* FrmBuscaProdRef = nullptr;

TFrmBuscaProdRef* CriaFrmBuscaProdRef()
{
    if (!FrmBuscaProdRef)
        FrmBuscaProdRef = new TFrmBuscaProdRef(nullptr, CriaDmBuscaProdRef());
    return FrmBuscaProdRef;
}

static TRegistraCriacaoInicial s_registro(310, "FrmBuscaProdRef", [](QObject*) -> QObject* { return CriaFrmBuscaProdRef(); });

namespace {
const QString Titulo = QStringLiteral("Pesquisa de itens pela referência do fornecedor");
const QString MensagemSelecione = QStringLiteral("Selecione o produto a ser considerado.");

// Closes the listing however the entry ends.
struct TFechaConsulta {
    TZQuery* q;
    ~TFechaConsulta() { q->Close(); }
};
} // namespace

TFrmBuscaProdRef::TFrmBuscaProdRef(QWidget* pai, TdmBuscaProdRef* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmBuscaProdRef())
{
    setObjectName(QStringLiteral("FrmBuscaProdRef"));
    setWindowTitle(Titulo);
    resize(720, 360);
    CamposChave = {QStringLiteral("REFPRO")};
    // No filters and no search: the listing comes ready from the entry.
    pnFiltros->hide();
    btPesquisar->hide();
    // Disabled as well as hidden, so the inherited search cannot be triggered while the listing
    // comes from the entry.
    btPesquisar->setEnabled(false);
    btCancelar = new QToolButton(this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setText(QStringLiteral("&Cancelar"));
    btCancelar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btCancelar->setAutoRaise(true);
    // Index count - 1 puts the button just before the last item of the bar: with 5 items it goes
    // in at index 4 and the last one moves to 5.
    BarraBotoes->insertWidget(BarraBotoes->count() - 1, btCancelar);
    connect(btCancelar, &QToolButton::clicked, this, [this] { btCancelarClick(); });
    Grade()->setObjectName(QStringLiteral("gd_Produtos"));
    DefineConsulta(dm->qr_Produto);
    LimpaChaveEscolhida();

    // Tick changes since the dialog was shown: to "T" a tick set, any other a tick removed.
    dm->qr_Produto->AfterPost = [this](TZQuery& q) {
        if (q.FieldByName(CampoMarcacao).AsString() == QLatin1String("T"))
            ++m_marcas;
        else
            ++m_desmarcas;
    };
}

TFrmBuscaProdRef::~TFrmBuscaProdRef()
{
    // Clearing the global lets CriaFrmBuscaProdRef build a new dialog later instead of returning a
    // dangling pointer.
    if (FrmBuscaProdRef == this)
        FrmBuscaProdRef = nullptr;
}

// ------------------------------------------------------------------ entries

bool TFrmBuscaProdRef::LocalizaReferenciaFornecedor(QString& referencia, const QString& filfor, const QString& codfor,
                                                    const QString& tipfor)
{
    m_selecao = true;
    m_marcacao = false;
    TFiltroReferenciaFornecedor f;
    f.referencia = referencia;
    f.filFor = filfor;
    f.codFor = codfor;
    f.tipFor = tipfor;
    dm->MontaProdutos(f);
    // Declared before the first return, so each way out closes the query; the reference is
    // therefore copied out of the row before returning.
    TFechaConsulta fecha{dm->qr_Produto};
    if (!AbreProdutos())
        return false;
    TZQuery* q = dm->qr_Produto;
    if (q->IsEmpty())
        return false;
    // A single match is accepted without showing the dialog. On no match, error or cancel,
    // referencia keeps the value the caller passed.
    if (q->RecordCount() == 1) {
        q->First();
        referencia = q->FieldByName(QStringLiteral("REFPRO")).AsString();
        return true;
    }
    if (!MostraProdutos())
        return false;
    referencia = m_escolhida;
    return true;
}

bool TFrmBuscaProdRef::BuscaReferenciasFornecedor(QStringList& lista, const QString& referencia, const QString& filfor,
                                                  const QString& codfor, const QString& tipfor, bool excluiServicos,
                                                  bool somenteServicos, bool selecao)
{
    m_selecao = selecao;
    m_marcacao = selecao;
    const QString titulo = windowTitle();
    setWindowTitle(titulo + QStringLiteral(" - Referência: ") + referencia);
    // Emptied before anything can fail, so a false return leaves the caller with an empty list,
    // not old entries.
    lista.clear();
    // Afterwards, always: the listing closed, no tick column, the caption back.
    struct TRestaura {
        TFrmBuscaProdRef* f;
        QString titulo;
        ~TRestaura()
        {
            f->dm->qr_Produto->Close();
            // Must be reset before ConfiguraColunas, which reads it to decide whether the tick
            // column is shown.
            f->m_marcacao = false;
            f->DefineMultiplaSelecao(false);
            f->ConfiguraColunas();
            f->setWindowTitle(titulo);
        }
    } restaura{this, titulo};

    TFiltroReferenciaFornecedor f;
    f.referencia = referencia;
    f.filFor = filfor;
    f.codFor = codfor;
    f.tipFor = tipfor;
    // Requested even when selecao is false, because btOKClick then writes the tick field of the
    // current row and the loop below finds the choice by it.
    f.marcacao = true;
    f.excluiServicos = excluiServicos;
    f.somenteServicos = somenteServicos;
    dm->MontaProdutos(f);
    if (!AbreProdutos())
        return false;
    TZQuery* q = dm->qr_Produto;
    if (q->IsEmpty())
        return false;
    const bool umaLinha = q->RecordCount() == 1;
    if (!umaLinha) {
        DefineMultiplaSelecao(m_marcacao);
        if (!MostraProdutos())
            return false;
    }
    // A tick still being edited has to be settled before the loop moves the cursor and reads the
    // rows.
    q->CheckBrowseMode();
    // The list follows the query's row order, not the order of ticking. A lone row is taken
    // whatever its tick says, since no dialog was shown for it.
    for (q->First(); !q->Eof(); q->Next())
        if (umaLinha || q->FieldByName(CampoMarcacao).AsString() == QLatin1String("T"))
            lista << q->FieldByName(QStringLiteral("REFPRO")).AsString();
    return !lista.isEmpty();
}

bool TFrmBuscaProdRef::AbreProdutos()
{
    TZQuery* q = dm->qr_Produto;
    try {
        q->Open();
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro ao abrir a tabela de produtos.") + QLatin1Char('\n') + e.Message(),
                       QStringLiteral("Erro"), 1);
        q->Close();
        return false;
    }
    // Only the tick field stays editable; this runs after each successful open because it works on
    // the fields of the open query.
    for (int i = 0; i < q->FieldCount(); ++i) {
        TZField& campo = q->Fields(i);
        campo.ReadOnly = campo.FieldName().compare(CampoMarcacao, Qt::CaseInsensitive) != 0;
    }
    return true;
}

bool TFrmBuscaProdRef::MostraProdutos()
{
    ConfiguraColunas();
    // The window's close command only where the dialog may be cancelled.
    setWindowFlag(Qt::CustomizeWindowHint, !m_selecao);
    // Qt drops the default title bar hints once CustomizeWindowHint is set, so the title is asked
    // for explicitly. Changing flags hides a visible window, hence this comes before ExibeDialogo.
    setWindowFlag(Qt::WindowTitleHint, true);
    setWindowFlag(Qt::WindowCloseButtonHint, m_selecao);
    m_escolhida.clear();
    return ExibeDialogo() == QDialog::Accepted;
}

void TFrmBuscaProdRef::ConfiguraColunas()
{
    QStringList colunas;
    if (m_marcacao)
        colunas << QStringLiteral("VIRTUAL\t8\tSelecionar\tF");
    colunas << QStringLiteral("CODMAT\t6\tCódigo\tT\tProduto") << QStringLiteral("DESMAT\t30\tDescrição\tT\tProduto")
            << QStringLiteral("REFPRO\t10\tReferência\tT\tItem") << QStringLiteral("DESDIV\t13\tDivisão\tT\tItem")
            << QStringLiteral("DESSUB\t13\tSubdivisão\tT\tItem");
    Grade()->SetSelected(colunas);
}

// ------------------------------------------------------------------ show, keys, OK

void TFrmBuscaProdRef::FormShow()
{
    TfrmAchaBase::FormShow();
    // The counters cover one showing of the dialog; btOKClick compares them, so counts left from
    // an earlier showing would distort its test.
    m_marcas = 0;
    m_desmarcas = 0;
    btCancelar->setVisible(m_selecao);
    TZGrade* g = Grade();
    g->setEnabled(true);
    g->setFocus();
    if (m_selecao && !m_marcacao) {
        // The single-item choice starts with no row picked.
        g->clearSelection();
        // Clearing the selection alone leaves a current index behind; both go, so OK demands a
        // deliberate pick.
        if (g->selectionModel())
            g->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    } else if (g->model() && g->model()->rowCount() > 0 && !g->CamposMostrados().isEmpty()) {
        // qMax turns a negative column, when the field is not found, into column 0.
        g->setCurrentIndex(g->model()->index(0, qMax(0, ColunaDoCampo(g, g->CamposMostrados().first()))));
    }
}

int TFrmBuscaProdRef::LinhaEscolhida() const
{
    TZGrade* g = Grade();
    const QModelIndex atual = g->currentIndex();
    // A current cell is not enough: its row must also be selected, otherwise -1 tells btOKClick
    // that nothing was picked.
    if (!atual.isValid() || !g->selectionModel() || !g->selectionModel()->isRowSelected(atual.row(), QModelIndex()))
        return -1;
    return atual.row();
}

void TFrmBuscaProdRef::btOKClick()
{
    TZQuery* q = dm->qr_Produto;
    if (!q->Active() || q->IsEmpty())
        return;
    if (!m_selecao) {
        // The current row is the one taken.
        const QModelIndex atual = Grade()->currentIndex();
        // Grid rows count from 0 and RecNo from 1, so row 2 is record 3. The query is moved only
        // when it is not already there.
        if (atual.isValid() && q->RecNo() != atual.row() + 1)
            q->SetRecNo(atual.row() + 1);
        q->Edit();
        q->FieldByName(CampoMarcacao).SetAsString(QStringLiteral("T"));
        q->Post();
        accept();
        return;
    }
    if (m_marcacao) {
        // Accepts only if more ticks were set than removed: two set and one removed gives 2 > 1
        // and passes, while one set and removed again gives 1 > 1 and brings the warning.
        if (m_marcas > m_desmarcas)
            accept();
        else
            MostraMensagem(MensagemSelecione, QStringLiteral("Aviso"), 2);
        return;
    }
    // The single-item entry: the row the user picked.
    if (q->RecordCount() < 2) {
        q->First();
        m_escolhida = q->FieldByName(QStringLiteral("REFPRO")).AsString();
        accept();
        return;
    }
    const int linha = LinhaEscolhida();
    if (linha < 0) {
        MostraMensagem(MensagemSelecione, QStringLiteral("Aviso"), 2);
        return;
    }
    // The row goes in zero-based as the grid gives it, without the + 1 that SetRecNo needs.
    m_escolhida = q->ValorLinha(linha, q->IndiceCampo(QStringLiteral("REFPRO"))).toString();
    accept();
}

// A double click confirms only the compulsory choice; in the cancellable modes it does nothing
// here.
void TFrmBuscaProdRef::GradeDuploClique()
{
    if (!m_selecao)
        btOKClick();
}

// Returning true swallows Esc before the dialog can act on it, so a compulsory choice is not
// dismissed from the keyboard.
bool TFrmBuscaProdRef::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape && !m_selecao)
        return true;
    return TfrmAchaBase::eventFilter(objeto, evento);
}

void TFrmBuscaProdRef::closeEvent(QCloseEvent* e)
{
    // Refuses a close request that arrives by another route than the hidden Cancelar or the
    // removed close command.
    if (!m_selecao) {
        e->ignore();
        return;
    }
    TfrmAchaBase::closeEvent(e);
}
