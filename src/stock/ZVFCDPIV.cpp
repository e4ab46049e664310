/*
 * Edits a list of class-code rules in a grid bound to the data module's qrRegras and writes the
 * whole list at once. A change in a CODCL column, or a deletion, enables O&K and Desfaz; the
 * enabled state of btOk is the changed flag that saving, undoing and closing consult. Posting a
 * row runs AntesDeGravarLinha, which fills in the class names or drops an empty rule. Saving posts
 * the open row, checks for duplicates and then calls Grava. After a save or an undo the list is
 * read again.
 */
#include "ZVFCDPIV.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDPIV.h"
#include "ZVDDOMIN.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVURegrasIndisp.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmProdIndisp", [](QWidget* pai) -> QWidget* { return new TfrmProdIndisp(pai); });

namespace {
// Index i joins a code column, its name column and class list i of PreencheComboDominio, so both
// arrays must keep the same order.
const char* const kCodigos[4] = {"CODCL1", "CODCL2", "CODCL3", "CODCL4"};
const char* const kNomes[4] = {"CLASS1", "CLASS2", "CLASS3", "CLASS4"};
QString S(const char* t) { return QString::fromUtf8(t); }
} // namespace

TfrmProdIndisp::TfrmProdIndisp(QWidget* pai, TdmProdIndisp* dm)
    : QWidget(pai), m_dm(dm ? dm : new TdmProdIndisp(this))
{
    setObjectName(QStringLiteral("frmProdIndisp"));
    setWindowTitle(S("Produtos indisponíveis para venda"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    auto botao = [this, barra](const char* nome, const char* texto, const char* dica) {
        auto* b = new QPushButton(S(texto), this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(S(dica));
        barra->addWidget(b);
        return b;
    };
    btInclui = botao("btInclui", "Inclui", "Inclui uma regra");
    btExclui = botao("btExclui", "Exclui", "Exclui a regra selecionada");
    barra->addStretch();
    btDesfaz = botao("btDesfaz", "&Desfaz", "Desfaz as alterações. Via teclado use Esc");
    btOk = botao("btOk", "O&K", "Grava as regras. Via teclado use F12");
    raiz->addLayout(barra);

    grdRegras = new TZGrade(this);
    grdRegras->setObjectName(QStringLiteral("grdRegras"));
    raiz->addWidget(grdRegras, 1);

    // Each class column edits its code with the class list (an empty item leaves it open).
    for (int i = 0; i < 4; ++i) {
        QComboBox lista;
        PreencheComboDominio(&lista, i);
        TZEditorColuna editor;
        editor.tipo = TZEditorColuna::ecLista;
        // The blank entry takes index 0, so real classes start at 1; AntesDeGravarLinha relies on
        // this when it looks for a name.
        editor.itens << QString();
        editor.valores << QString();
        for (int k = 0; k < lista.count(); ++k) {
            editor.itens << lista.itemText(k);
            editor.valores << lista.itemData(k).toString().trimmed();
        }
        grdRegras->DefineEditorColuna(QString::fromLatin1(kCodigos[i]), editor);
    }

    TZQuery* q = m_dm->qrRegras;
    q->BeforePost = [this](TZQuery&) { AntesDeGravarLinha(); };
    q->OnNewRecord = [](TZQuery& r) { r.FieldByName(QStringLiteral("CODFIL")).SetAsString(FilialAtual); };
    // A failed write is told by the save itself.
    q->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    // Only the CODCL columns count as changes. CODFIL set on a new row and the CLASS names written
    // before posting leave the buttons alone.
    connect(q, &TZQuery::ValorAlterado, this, [this, q](int, int coluna, const QVariant&) {
        if (coluna >= 0 && coluna < q->FieldCount() && q->Fields(coluna).FieldName().startsWith(QStringLiteral("CODCL"), Qt::CaseInsensitive))
            Alterado();
    });

    connect(btInclui, &QPushButton::clicked, this, &TfrmProdIndisp::Inclui);
    connect(btExclui, &QPushButton::clicked, this, &TfrmProdIndisp::Exclui);
    connect(btDesfaz, &QPushButton::clicked, this, &TfrmProdIndisp::Desfaz);
    connect(btOk, &QPushButton::clicked, this, [this] { GravaRegras(); });

    m_dm->AbreRegras();
    grdRegras->SetDataSet(q);
    AjustaTitulos();
    HabilitaBotoes(false);
}

// A module passed in by the caller can outlive the window, so the handlers that capture this are
// removed. They go before Cancel, so no row logic runs while the pending edits are thrown away.
TfrmProdIndisp::~TfrmProdIndisp()
{
    grdRegras->SetDataSet(nullptr);
    TZQuery* q = m_dm->qrRegras;
    q->BeforePost = q->OnNewRecord = nullptr;
    q->OnErrorAtualizacao = nullptr;
    disconnect(q, nullptr, this, nullptr);
    if (q->Active()) {
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
        q->Close();
    }
}

// Builds one tab-separated column description per class. Without a configured title, the first one
// is CODCL1, 25, "1ª Classe", F.
void TfrmProdIndisp::AjustaTitulos()
{
    const QStringList titulos = m_dm->TitulosClasses();
    QStringList colunas;
    for (int i = 0; i < 4; ++i) {
        const QString t = titulos.value(i).isEmpty() ? QString::number(i + 1) + S("ª Classe") : titulos.value(i);
        colunas << QString::fromLatin1(kCodigos[i]) + QStringLiteral("\t25\t") + t + QStringLiteral("\tF");
    }
    grdRegras->SetSelected(colunas);
}

void TfrmProdIndisp::HabilitaBotoes(bool alterado)
{
    btOk->setEnabled(alterado);
    btDesfaz->setEnabled(alterado);
}

void TfrmProdIndisp::Alterado() { HabilitaBotoes(true); }

// The class names of the row follow its codes; a rule naming no class is dropped.
void TfrmProdIndisp::AntesDeGravarLinha()
{
    TZQuery& q = *m_dm->qrRegras;
    bool vazia = true;
    for (int i = 0; i < 4; ++i) {
        const QString campo = QString::fromLatin1(kCodigos[i]);
        const QString codigo = q.FieldByName(campo).AsString().trimmed();
        vazia = vazia && codigo.isEmpty();
        QString nome;
        if (const TZEditorColuna* e = grdRegras->EditorColuna(campo)) {
            const int k = e->valores.indexOf(codigo);
            // Index 0 is the blank entry and -1 an unknown code; both leave the name empty. The
            // suffix marking a disabled class is cut so that it is not stored with the name.
            if (k > 0)
                nome = QString(e->itens.value(k)).remove(QStringLiteral(" --> Desativado"));
        }
        TZField& f = q.FieldByName(QString::fromLatin1(kNomes[i]));
        if (f.AsString() != nome)
            f.SetAsString(nome);
    }
    if (vazia) {
        // The row is cancelled first, then EAbort stops the post that called this handler. Callers
        // catch EAbort and carry on, because a dropped empty rule is no error.
        q.Cancel();
        throw EAbort(QString());
    }
}

void TfrmProdIndisp::Inclui()
{
    try {
        // A new rule left without any class goes away before the next one comes.
        try {
            m_dm->qrRegras->CheckBrowseMode();
        } catch (const EAbort&) {
        }
        // Reached after a normal post or a dropped empty rule. Any other exception from
        // CheckBrowseMode skips the append, and the outer catch keeps the unfinished row for
        // correction.
        m_dm->qrRegras->Append();
    } catch (const Exception&) {
    }
    grdRegras->setFocus();
}

void TfrmProdIndisp::Exclui()
{
    TZQuery& q = *m_dm->qrRegras;
    if (q.IsEmpty())
        return;
    try {
        q.Delete();
    } catch (const Exception&) {
        return;
    }
    // A deletion changes no CODCL value, so the ValorAlterado handler would not enable the
    // buttons.
    HabilitaBotoes(true);
}

bool TfrmProdIndisp::GravaRegras()
{
    TZQuery& q = *m_dm->qrRegras;
    GravaEdicaoPendente(this);
    try {
        // An EAbort here means that the open row was an empty rule, so the save goes on without
        // it; another exception ends the save.
        q.CheckBrowseMode();
    } catch (const EAbort&) {
    } catch (const Exception&) {
        return false;
    }
    QVector<TRegraIndisp> regras;
    // The loop moves the query's cursor, so the position is kept and the controls are detached
    // until it is restored.
    const TZBookmark marca = q.GetBookmark();
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        TRegraIndisp r;
        for (int i = 0; i < 4; ++i) {
            r.codigos[i] = q.FieldByName(QString::fromLatin1(kCodigos[i])).AsString();
            r.nomes[i] = q.FieldByName(QString::fromLatin1(kNomes[i])).AsString();
        }
        regras << r;
    }
    q.GotoBookmark(marca);
    q.EnableControls();
    // An empty text means no repeated rule. On a repeat the buttons are still enabled, so the user
    // can correct the list and save again.
    const QString duplicadas = RegrasDuplicadas(regras);
    if (!duplicadas.isEmpty()) {
        MostraMensagem(duplicadas, QStringLiteral("Erro"), 2);
        return false;
    }
    HabilitaBotoes(false);
    bool gravou = false;
    try {
        m_dm->Grava();
        gravou = true;
    } catch (const Exception& e) {
        // Rolled back; the edits stay on screen to be corrected and saved again.
        MostraMensagem(S("Erro ao gravar as regras de produtos indisponíveis.\r\n") + e.Message(), QStringLiteral("Erro"), 0);
        HabilitaBotoes(true);
        return false;
    }
    m_dm->AbreRegras();
    AjustaTitulos();
    return gravou;
}

// Reopening the query is what discards the pending edits; the titles are set again afterwards.
void TfrmProdIndisp::Desfaz()
{
    if (!btOk->isEnabled())
        return;
    if (MostraMensagem(S("Foram alterados regras de produtos. Deseja abandonar as alterações?"),
                       S("Abandono de alteração"), 3) != idYes)
        return;
    HabilitaBotoes(false);
    m_dm->AbreRegras();
    AjustaTitulos();
}

void TfrmProdIndisp::keyPressEvent(QKeyEvent* e)
{
    // Keys go through click on an enabled button. F12 is consumed even with nothing to save, while
    // Esc then closes the window.
    if (e->key() == Qt::Key_F12) {
        if (btOk->isEnabled())
            btOk->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        if (btDesfaz->isEnabled())
            btDesfaz->click();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmProdIndisp::closeEvent(QCloseEvent* e)
{
    GravaEdicaoPendente(this);
    try {
        m_dm->qrRegras->CheckBrowseMode();
    } catch (const Exception&) {
    }
    if (btOk->isEnabled()) {
        const int r = MostraMensagem(S("Foram alterados dados dos produtos indisponíveis. Deseja gravar as alterações "
                                       "antes de sair da tela?"),
                                     QStringLiteral("Aviso"), 4);
        // Cancelling, or answering yes to a save that fails, keeps the window open. Answering no
        // closes it, and the destructor drops the edits.
        if (r == idCancel || (r == idYes && !GravaRegras())) {
            e->ignore();
            return;
        }
    }
    e->accept();
}
