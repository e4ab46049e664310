// Referenced notes of a purchase: a row added with "Inclui" and its referenced purchase
// picked by the NF-e access key typed in the grid or through the purchase search of the
// cell's button; the refusals drop the row, and so does leaving a row without a key.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVFLCCOM.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegrasItemApoio.h"
#include "ZVUSessao.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

using namespace RegrasItemApoio;

namespace {
bool Editando(TZQuery* q) { return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert; }
void CancelaSeEditando(TZQuery* q)
{
    if (Editando(q))
        q->Cancel();
}
// True while PreencheNotaReferencia writes the row. The change handler of VIRTUAL, the focus
// handler and the current-cell handler test it, so values written by the code are not taken for
// typing by the user.
bool g_preenchendo = false;
// The purchase search of the VIRTUAL cell is open.
bool g_buscando = false;
// Raises a flag for the length of a scope and then puts back the value it had, not simply false. A
// nested use therefore leaves the outer one raised, and an early return or an exception cannot
// leave the flag stuck.
struct Sinaliza {
    bool& flag;
    const bool antes;
    explicit Sinaliza(bool& f)
        : flag(f)
        , antes(f)
    {
        flag = true;
    }
    ~Sinaliza() { flag = antes; }
};
// The grid's cell of a field on a row (invalid when the field is not shown).
QModelIndex CelulaDoCampo(TZGrade* g, int linha, const QString& campo)
{
    TZDataSetModel* m = g->Modelo();
    if (!m || !g->DataSet())
        return QModelIndex();
    // The model's columns and the query's fields are numbered apart: s is the column shown, c the
    // field behind it. A negative c has no field and is passed over, and the name is compared
    // without regard to case.
    for (int s = 0; s < m->columnCount(); ++s) {
        const int c = m->CampoDaColuna(s);
        if (c >= 0 && g->DataSet()->Fields(c).FieldName().compare(campo, Qt::CaseInsensitive) == 0)
            return m->index(linha, s);
    }
    return QModelIndex();
}
// The open cell editor gives its text, as leaving the cell does.
void EntregaTextoEditor(TZGrade* g)
{
    const QModelIndex i = g->currentIndex();
    if (i.isValid())
        if (QWidget* editor = g->indexWidget(i))
            emit g->itemDelegate()->commitData(editor);
}
} // namespace

void TfrmRegCompras::LigaNotasReferencia()
{
    auto* barra = new QWidget(tsReferencias);
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    btIncluirNotaReferencia = new QToolButton(barra);
    btIncluirNotaReferencia->setObjectName(QStringLiteral("btIncluirNotaReferencia"));
    btIncluirNotaReferencia->setText(QStringLiteral("Inclui"));
    btIncluirNotaReferencia->setToolTip(QStringLiteral("Incluir Nota de Referência"));
    btExcluirNotaReferencia = new QToolButton(barra);
    btExcluirNotaReferencia->setObjectName(QStringLiteral("btExcluirNotaReferencia"));
    btExcluirNotaReferencia->setText(QStringLiteral("Exclui"));
    btExcluirNotaReferencia->setToolTip(QStringLiteral("Excluir Nota de Referência"));
    l->addWidget(btIncluirNotaReferencia);
    l->addWidget(btExcluirNotaReferencia);
    l->addStretch();
    // The bar gets a place above the grid only when the page has a box layout; with another kind
    // of layout it stays a plain child of the page.
    if (auto* caixa = qobject_cast<QBoxLayout*>(tsReferencias->layout()))
        caixa->insertWidget(0, barra);
    connect(btIncluirNotaReferencia, &QToolButton::clicked, this, [this] { btIncluirNotaReferenciaClick(); });
    connect(btExcluirNotaReferencia, &QToolButton::clicked, this, [this] { btExcluirNotaReferenciaClick(); });
    // The cell's button searches the supplier's purchases; the status is a picture.
    TZEditorColuna busca;
    busca.tipo = TZEditorColuna::ecReticencias;
    busca.aoClicar = [this](TZGrade&) { DBVIRTUALCustomDlg(); };
    gd_Referencias->DefineEditorColuna(N("VIRTUAL"), busca);
    gd_Referencias->DefineColunaFigura(N("FLGEST"),
                                       [](const QVariant& v) { return gdNotaReferenciaDrawDataCell(v.toString()); });
    gd_Referencias->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        gdNotaReferenciaCalcCellColors(campo, a);
    };
    // Leaving the grid (or the cell's editor) for another control of the window leaves the
    // row: one still without a key is dropped.
    m_conexaoFocoReferencias = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        const auto naGrade = [this](QWidget* w) { return w && (w == gd_Referencias || gd_Referencias->isAncestorOf(w)); };
        // Qt gives a null new widget when the whole application loses focus, so switching to
        // another program keeps the row. Dialogs are windows of their own, for which isAncestorOf
        // is false, so a message box does not count as leaving either.
        if (naGrade(antes) && !naGrade(agora) && agora && window()->isAncestorOf(agora) && isVisible() && !g_buscando
            && !g_preenchendo) {
            // The text goes in first: a key still sitting in the open editor would otherwise read
            // as empty and its row would be dropped.
            EntregaTextoEditor(gd_Referencias);
            gdNotaReferenciaFieldChanged();
        }
    });
    // The key typed in the VIRTUAL cell is looked at once the cell has written it.
    TZQuery* r = Dm()->qr_COMXCOM;
    // The data module outlives the window: what it keeps of the window checks it is alive.
    const QPointer<TfrmRegCompras> janela(this);
    // Hooks the change handler of VIRTUAL. It runs after every opening of the query through
    // AfterOpen, and once at the end of this method if the query is already open.
    auto liga = [janela](TZQuery& q) {
        if (!janela)
            return;
        if (TZField* f = q.FindField(N("VIRTUAL")))
            f->OnChange = [janela](TZField&) {
                // DBVIRTUALExit may cancel or post the row, which must not happen while the field
                // is still inside its own change. The zero timer puts it off until control is back
                // in the event loop, and the window is checked again because it may be gone by
                // then.
                if (janela && !g_preenchendo)
                    QTimer::singleShot(0, janela, [janela] {
                        if (janela)
                            janela->DBVIRTUALExit();
                    });
            };
    };
    // The handler already set on the query is kept and runs before the hook.
    auto anterior = r->AfterOpen;
    r->AfterOpen = [anterior, liga](TZQuery& q) {
        if (anterior)
            anterior(q);
        liga(q);
    };
    if (r->Active())
        liga(*r);
}

void TfrmRegCompras::btIncluirNotaReferenciaClick()
{
    if (CompraDeNFe) {
        MostraMensagem(QStringLiteral("Não é possível realizar a inclusão de novas referências em Notas Fiscais Eletrônicas."),
                       QStringLiteral("Aviso"), 1);
        return;
    }
    TZQuery* r = Dm()->qr_COMXCOM;
    if (!r->Active())
        return;
    // A row still without a key is left for the new one.
    gdNotaReferenciaFieldChanged();
    try {
        r->Append();
    } catch (const EAbort&) {
        return;
    }
    // The key is typed at once in the new row.
    if (gd_Referencias->Modelo() && r->LinhaAtual() >= 0) {
        // Moving the current cell fires currentChanged, whose handler would see a new row without
        // a key and cancel it at once; the flag holds it back.
        Sinaliza s(m_posicionandoReferencia);
        const QModelIndex chave = CelulaDoCampo(gd_Referencias, r->LinhaAtual(), QStringLiteral("VIRTUAL"));
        if (chave.isValid())
            gd_Referencias->setCurrentIndex(chave);
        if (isVisible() && gd_Referencias->isVisible())
            gd_Referencias->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmRegCompras::btExcluirNotaReferenciaClick()
{
    TZQuery* r = Dm()->qr_COMXCOM;
    if (r->Active() && !r->IsEmpty())
        r->Delete();
}

// ReadOnly belongs to the field, not to a row, so the change holds for every row of the query.
void TfrmRegCompras::DefineEdicaoNotaReferencia(TZQuery* ds, bool editavel)
{
    for (int i = 0; i < ds->FieldCount(); ++i)
        ds->Fields(i).ReadOnly = !editavel;
}

// Checks the key of the current row and fills the row from the purchase found. False means the key
// was refused, with the message shown and the edit cancelled; an empty key only cancels the edit
// and gives true. A delayed call that arrives after the row was posted finds SEQCOM filled and no
// edit open, so it does not search again.
bool TfrmRegCompras::DBVIRTUALExit()
{
    TZQuery* r = Dm()->qr_COMXCOM;
    if (!r->Active() || r->IsEmpty() || !r->FindField(N("VIRTUAL")) || r->FieldByName(N("VIRTUAL")).ReadOnly)
        return true;
    // 1.
    const QString chave = r->FieldByName(N("VIRTUAL")).AsString().trimmed();
    if (chave.isEmpty()) {
        CancelaSeEditando(r);
        return true;
    }
    // An unchanged row already filled from its purchase.
    if (!Editando(r) && !r->FieldByName(N("SEQCOM")).AsString().trimmed().isEmpty())
        return true;
    // 2.
    QString filial, sequencia;
    if (!CriaFrmAchaCom()->ObtemCompraPorChave(chave, filial, sequencia)) {
        // The edit is cancelled before the message opens, so the row is no longer pending while
        // the message has the focus.
        CancelaSeEditando(r);
        MostraMensagem(QStringLiteral("Chave da NFe não localizada."), QStringLiteral("Aviso"), 1);
        return false;
    }
    // 3.
    QString mensagem;
    PreencheNotaReferencia(filial, sequencia, mensagem);
    // The text is the only sign of refusal; PreencheNotaReferencia has already cancelled the row
    // by then.
    if (!mensagem.isEmpty()) {
        MostraMensagem(mensagem, QStringLiteral("Aviso"), 1);
        return false;
    }
    return true;
}

void TfrmRegCompras::DBVIRTUALCustomDlg()
{
    TZQuery* r = Dm()->qr_COMXCOM;
    if (!r->Active() || !r->FindField(N("VIRTUAL")) || r->FieldByName(N("VIRTUAL")).ReadOnly)
        return;
    // The cell's editor is closed without taking its text: the row takes the chosen purchase.
    if (QWidget* editor = gd_Referencias->indexWidget(gd_Referencias->currentIndex()))
        emit gd_Referencias->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    QString filial, sequencia;
    bool escolheu = false;
    {
        // The search takes the focus from the grid while the row may still have no key. The flag
        // keeps the row alive until the search returns, and is lowered before the row is filled.
        Sinaliza s(g_buscando);
        escolheu = CriaFrmAchaCom()->LocalizaCompraFornecedor(filial, sequencia, FilialEscolhida(),
                                                              PreencheEsquerda(DBCODFOR->text().trimmed(), QLatin1Char(' '), 6),
                                                              QStringLiteral("1"));
    }
    // Closing the search without a choice cancels the pending edit, even if the row already had a
    // key typed.
    if (!escolheu) {
        CancelaSeEditando(r);
        return;
    }
    QString mensagem;
    PreencheNotaReferencia(filial, sequencia, mensagem);
    if (!mensagem.isEmpty()) {
        MostraMensagem(mensagem, QStringLiteral("Aviso"), 1);
        // With no result to return, the refusal reaches the caller as EAbort; its text was already
        // shown.
        throw EAbort(QString());
    }
}

// Cancels the pending row if its key is empty or only spaces. It does nothing during a fill, a
// search or a move of the cell made by the code, nor when TemPermissao(35) is false, so callers
// must not assume the edit is closed afterwards.
void TfrmRegCompras::gdNotaReferenciaFieldChanged()
{
    TZQuery* r = Dm()->qr_COMXCOM;
    if (g_preenchendo || g_buscando || m_posicionandoReferencia || !TemPermissao(35) || !r->Active() || !Editando(r)
        || !r->FindField(N("VIRTUAL")))
        return;
    if (r->FieldByName(N("VIRTUAL")).AsString().trimmed().isEmpty())
        r->Cancel();
}

bool TfrmRegCompras::ConfirmaNotaReferenciaDigitada()
{
    TZQuery* r = Dm()->qr_COMXCOM;
    if (!r->Active())
        return true;
    // Giving the text can itself start the edit, so it comes before the test of Editando. It may
    // also queue a delayed DBVIRTUALExit; the direct call below gives the answer now, and the
    // queued one then finds the row already settled.
    EntregaTextoEditor(gd_Referencias);
    if (!Editando(r))
        return true;
    return DBVIRTUALExit();
}

void TfrmRegCompras::gdNotaReferenciaCalcCellColors(const QString& campo, TZAparenciaCelula& a)
{
    const TZField* f = Dm()->qr_COMXCOM->FindField(campo);
    // The background follows ReadOnly, so once a row has been filled only VIRTUAL keeps the colour
    // of an editable cell. A field the query lacks is painted as read-only.
    a.fundo = QApplication::palette().color(!f || f->ReadOnly ? QPalette::Button : QPalette::ToolTipBase);
    a.texto = Qt::black;
}

int TfrmRegCompras::gdNotaReferenciaDrawDataCell(const QString& flgest)
{
    const QString s = flgest.trimmed();
    // Picture number for the trimmed status: "E " gives 50, "C" gives 9, and anything else, empty
    // included, gives 24.
    return s == QLatin1String("E") ? 50 : s == QLatin1String("C") ? 9 : 24;
}

void TfrmRegCompras::LigaGradeNotasReferencia()
{
    TZGrade* g = gd_Referencias;
    // Each entry holds field, width, title and a T/F mark, parted by tabs. Only VIRTUAL, the
    // column where the key is typed, carries F.
    g->SetSelected({QStringLiteral("FLGEST\t2\t \tT"), QStringLiteral("VIRTUAL\t15\tChave NFe\tF"),
                    QStringLiteral("CODSER\t10\tSérie\tT"), QStringLiteral("SUBSER\t10\tSub-Série\tT"),
                    QStringLiteral("NUMNOT\t10\tNota\tT"), QStringLiteral("DATCMP\t10\tCompra\tT"),
                    QStringLiteral("VLRLIQ\t15\tValor\tT"), QStringLiteral("CODIGO\t9\tCodigo~Fornecedor\tT"),
                    QStringLiteral("NOMCLI\t44\tFornecedor\tT"), QStringLiteral("ULTNOM\t30\tNome Fantasia\tT")});
    // The connection below belongs to the present selection model, and Qt makes a new one when a
    // view gets another model. This must therefore run after the grid has its model.
    if (!g->selectionModel())
        return;
    // Another cell or row taken while the row has no key (the view gave the cell's text
    // already): the row is dropped, and the cell the user went to becomes the current one.
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, g](const QModelIndex& atual, const QModelIndex& anterior) {
                TZQuery* r = Dm()->qr_COMXCOM;
                if (m_posicionandoReferencia || g_preenchendo || g_buscando || !anterior.isValid() || atual == anterior
                    || !r->Active() || anterior.row() != r->LinhaAtual() || !Editando(r))
                    return;
                // Both are taken before the row can be dropped: the count tells afterwards whether
                // a row really went away or an existing one merely lost its changes.
                const int linhas = r->RecordCount(), deixada = anterior.row();
                gdNotaReferenciaFieldChanged();
                if (Editando(r) || !atual.isValid())
                    return;
                // Rows below the dropped one move up by one. Leaving row 2 of 5 for row 4 gives 3,
                // while going to row 1 stays 1. Without a drop in the count the row number is
                // kept.
                const int linha = r->RecordCount() < linhas && atual.row() > deixada ? atual.row() - 1 : atual.row();
                const int coluna = atual.column();
                // The view is still in the middle of changing its current cell here, so the move
                // waits for the event loop. By then the row may not exist: dropping the last row
                // while moving inside it leaves nothing at that number, and the test skips the
                // move.
                QTimer::singleShot(0, this, [this, g, linha, coluna] {
                    if (g->Modelo() && linha < g->Modelo()->rowCount()) {
                        Sinaliza s(m_posicionandoReferencia);
                        g->setCurrentIndex(g->Modelo()->index(linha, coluna));
                    }
                });
            });
}
// Fills the current row from the purchase given by filial and sequencia, then posts it. A refusal
// cancels the edit and appends its reason to mensagem, so callers pass an empty text and test it
// afterwards.
void TfrmRegCompras::PreencheNotaReferencia(const QString& filial, const QString& sequencia, QString& mensagem)
{
    TZQuery* r = Dm()->qr_COMXCOM;
    if (!r->Active())
        return;
    // 1.
    TZQuery* d = Dm()->qr_DetalheCompra;
    d->Close();
    d->ParamByName(QStringLiteral("CODFIL")).SetValue(filial);
    d->ParamByName(QStringLiteral("SEQUEN")).SetValue(sequencia);
    d->Open();
    // Closes the detail query on every way out, the refusals included.
    struct Fecha {
        TZQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{d};
    // 2. - 4.
    if (d->IsEmpty()) {
        CancelaSeEditando(r);
        mensagem += QStringLiteral("Nota vinculada não localizada.\r\n");
        return;
    }
    if (d->FieldByName(N("CHAVEA")).AsString().trimmed().isEmpty()) {
        CancelaSeEditando(r);
        mensagem += QStringLiteral("Nota vinculada deve possuir \"Chave\".\r\n");
        return;
    }
    // An empty FINNFE is refused too, as only "1" passes.
    if (d->FieldByName(N("FINNFE")).AsString().trimmed() != QLatin1String("1")) {
        CancelaSeEditando(r);
        mensagem += QStringLiteral("Nota vinculada deve ser apenas com finalidade \"Normal\".\r\n");
        return;
    }
    // 5.
    g_preenchendo = true;
    // Lowers the flag even if a write or the Post throws. It sets false rather than the former
    // value, so one fill must not run inside another.
    struct Desliga {
        ~Desliga() { g_preenchendo = false; }
    } desliga;
    // An earlier fill left every field but VIRTUAL read-only, so they are opened before the writes
    // and locked again only after the Post.
    DefineEdicaoNotaReferencia(r, true);
    if (!Editando(r))
        r->Edit();
    // Pairs of target and source field. CHAVEA goes to VIRTUAL as well, so the cell shows the
    // purchase's own key whether it was typed or searched. A target the query lacks is skipped.
    const QList<QPair<const char*, const char*>> campos{
        {"VIRTUAL", "CHAVEA"}, {"FILCOM", "COM_CODFIL"}, {"SEQCOM", "COM_SEQUEN"}, {"FLGEST", "FLGEST"}, {"DATCMP", "DATCMP"},
        {"CODSER", "CODSER"}, {"SUBSER", "SUBSER"}, {"NUMNOT", "NUMNOT"}, {"CHAVEA", "CHAVEA"}, {"VLRLIQ", "VLRLIQ"},
        {"FILFOR", "FILFOR"}, {"CODFOR", "CODFOR"}, {"CODIGO", "CODIGO"}, {"NOMCLI", "NOMCLI"}, {"ULTNOM", "ULTNOM"}};
    for (const auto& [destino, origem] : campos)
        if (TZField* f = r->FindField(N(destino)))
            f->SetValue(d->FieldByName(N(origem)).AsVariant());
    r->Post();
    DefineEdicaoNotaReferencia(r, false);
    // VIRTUAL stays open so that another key can be typed over a filled row, which DBVIRTUALExit
    // then looks up afresh.
    r->FieldByName(N("VIRTUAL")).ReadOnly = false;
}
