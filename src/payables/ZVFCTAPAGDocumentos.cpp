// TfrmContasAPagar: the payment documents (their grid, the two generations, the bank-account
// lookup, the current-account discount, replication) and OK.
#include "ZVFCTAPAG.h"

#include "ZVCGrade.h"
#include "ZVDCTAPAG.h"
#include "ZVDRATCCC.h"
#include "ZVFRATCCC.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

QToolButton* BotaoDoc(QWidget* pai, const char* nome, const char* texto, const char* dica, bool alterna = false)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    b->setCheckable(alterna);
    return b;
}

// Only itens is filled, so the text chosen is itself the value; the TIPTED list also fills
// valores, to store a code in place of the description.
TZEditorColuna Lista(const QStringList& itens)
{
    TZEditorColuna e;
    e.tipo = TZEditorColuna::ecLista;
    e.itens = itens;
    return e;
}

// Reads the field by row index instead of stepping the query with First and Next. A closed query
// gives an empty list, and repeated values are kept.
QStringList Coluna(TZQuery* q, const char* campo)
{
    QStringList l;
    if (!q->Active())
        return l;
    const int i = q->IndiceCampo(N(campo));
    for (int k = 0, n = q->RecordCount(); k < n; ++k)
        l << q->ValorLinha(k, i).toString();
    return l;
}

// Runs an action when the watched control takes the focus.
class TAoEntrar : public QObject {
public:
    // The filter is a child of the object passed as pai, so it is deleted together with the
    // control it watches.
    TAoEntrar(QObject* pai, std::function<void()> acao) : QObject(pai), m_acao(std::move(acao)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            m_acao();
        // Returning false lets the event continue to the control, which would otherwise not react
        // to receiving the focus.
        return false;
    }

private:
    std::function<void()> m_acao;
};

} // namespace

void TfrmContasAPagar::MontaDocumentos(QVBoxLayout* l)
{
    // Creates the controls and only connects the replicate menu item and the cell colours;
    // LigaDocumentos does the remaining connections once both grids exist.
    QWidget* w = l->parentWidget();
    auto* linha = new QHBoxLayout;
    grdDocs = new TZGrade(w);
    grdDocs->setObjectName(N("grdDocs"));
    grdDocs->setToolTip(N("Pressione duplo-click \r\nsobre a coluna Observação \r\npara poder editá-la."));
    // The clerk cannot add or remove documents in the grid itself; they are created through
    // btProcessaClick and btGerarClick.
    grdDocs->AllowInsert = false;
    grdDocs->AllowDelete = false;
    grdDocs->setMaximumHeight(180);
    linha->addWidget(grdDocs, 1);
    auto* barra = new QVBoxLayout;
    btFiltraPar = BotaoDoc(w, "btFiltraPar", "Das parcelas", "Visualiza somente documentos relacionados às parcelas", true);
    btReplicar = BotaoDoc(w, "btReplicar", "Replicar", "Replicar para todos");
    cb_desccc = BotaoDoc(w, "cb_desccc", "Desconto C/C", "Desconta o valor do documento da conta corrente do fornecedor");
    cd_cbp = new QComboBox(w);
    cd_cbp->setObjectName(N("cd_cbp"));
    for (QWidget* b : QList<QWidget*>{btFiltraPar, btReplicar, cb_desccc, new QLabel(N("Conta Bancária"), w), cd_cbp})
        barra->addWidget(b);
    barra->addStretch(1);
    linha->addLayout(barra);
    l->addLayout(linha);
    const auto c = [](const char* campo, int largura, const char* titulo, bool leitura) {
        return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + QLatin1Char('\t')
               + (leitura ? QLatin1Char('T') : QLatin1Char('F'));
    };
    // CHVCBP is read-only in the grid because the account is chosen in cd_cbp, whose handler
    // passes the key to the data module.
    grdDocs->SetSelected({c("CODFIL", 4, "Filial", true), c("TITCTA", 20, "Conta", false), c("DESDOP", 16, "Tipo Doc.", false),
                          c("DESSTD", 14, "Sit. Doc.", false), c("VLRDOC", 11, "Valor", true),
                          c("DATPGT", 10, "Pagamento", false), c("NUMDOC", 14, "Doc. Nº", false),
                          c("OBSERV", 20, "Observações", false), c("NOMUSU", 10, "Usuário", true),
                          c("OBSINT", 20, "Observação Interna", false), c("SALDOCC", 11, "Saldo C/C", true),
                          c("CHVCBP", 12, "Conta Bancária", true), c("CODBAR", 24, "Código de Barras", false),
                          c("TIPTED", 8, "Finalidade DOC/TED", false)});
    grdDocs->SetDataSet(m_dm->Documentos);
    auto* replicar = new QAction(N("Replicar para todos"), grdDocs);
    replicar->setObjectName(N("mnReplicar"));
    // AoTeclar finds this item as the first action of the grid, so another action must not be
    // added before it.
    grdDocs->addAction(replicar);
    grdDocs->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(replicar, &QAction::triggered, this, [this] {
        // The button's enabled state, kept by AoTeclar, is the single gate for replication,
        // whether it is asked for by button or by menu.
        if (btReplicar->isEnabled())
            btReplicarClick();
    });
    grdDocs->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const QString f = campo.toUpper();
        // MODPGT of the current document decides which of the last three columns matter. With 7,
        // CODBAR has the hint colour while CHVCBP and TIPTED stay plain; with 1 it is the reverse;
        // with 6, CODBAR and CHVCBP have it and TIPTED does not.
        const int modpgt = int(m_dm->Documentos->FieldByName(N("MODPGT")).AsInteger());
        const QColor dica(255, 255, 225), janela = palette().color(QPalette::Base);
        // The hint colour is the starting point, and columns the chain does not name, such as
        // DATPGT and NUMDOC, keep it.
        a.fundo = dica;
        if (f == QLatin1String("NOMUSU") || f == QLatin1String("CODFIL") || f == QLatin1String("SALDOCC")
            || f == QLatin1String("VLRDOC"))
            a.fundo = palette().color(QPalette::Button);
        else if (f == QLatin1String("OBSERV") || f == QLatin1String("OBSINT"))
            a.fundo = janela;
        else if (f == QLatin1String("TITCTA") && m_dm->DocumentoCC())
            a.fundo = palette().color(QPalette::Button); // no paying account: the current account pays
        else if (f == QLatin1String("CODBAR"))
            a.fundo = modpgt == 6 || modpgt == 7 ? dica : janela;
        else if (f == QLatin1String("CHVCBP"))
            a.fundo = modpgt != 0 && modpgt != 7 ? dica : janela;
        else if (f == QLatin1String("TIPTED"))
            a.fundo = modpgt == 1 || modpgt == 5 ? dica : janela;
        // The text is fixed to black because the hint background is a fixed light colour that does
        // not follow the palette.
        a.texto = Qt::black;
    };
}

void TfrmContasAPagar::LigaDocumentos()
{
    connect(btProcessa, &QToolButton::clicked, this, [this] { btProcessaClick(); });
    connect(btGerar, &QToolButton::clicked, this, [this] { btGerarClick(); });
    connect(cb_desccc, &QToolButton::clicked, this, [this] { cb_descccClick(); });
    connect(btReplicar, &QToolButton::clicked, this, [this] { btReplicarClick(); });
    connect(btFiltraPar, &QToolButton::clicked, this, [this] {
        // The filters exclude each other, as in AlternaFiltro. Raising the toggles emits no
        // clicked, so the two filters behind them are reset explicitly below.
        for (QToolButton* b : {btFiltro, btFiltraSel, btFiltraDoc})
            b->setChecked(false);
        // Released first, so that the document used for the installment filter is the current one
        // of the full list.
        m_dm->FiltraDocumentos(false);
        TZQuery* d = m_dm->Documentos;
        if (btFiltraPar->isChecked() && d->Active() && !d->IsEmpty())
            m_dm->AplicaFiltro(TFiltroPagamento::PorParcela, d->FieldByName(N("CODFIL")).AsString(),
                               d->FieldByName(N("SEQUEN")).AsString());
        else
            m_dm->AplicaFiltro(TFiltroPagamento::Nenhum);
        grdDocs->setFocus();
    });
    // A value typed in the documents grid: its rules run at once, so OK (F12 right after the
    // edit) never sees a kind or an account without the keys that go with it.
    connect(grdDocs->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int coluna) {
        // While the flag is up, the module is writing the keys that go with a kind or an account;
        // without the test those writes would run the rules again from inside themselves.
        if (!m_regrasDocumento)
            RegraDocumento(m_dm->Documentos->Fields(coluna).FieldName().toUpper());
    });
    connect(m_dm->Documentos, &TZQuery::CursorMovido, this, [this] { AtualizaContaBancaria(); });
    // Removal is watched as well as movement, because another document can take the place of the
    // removed one and the lookup must then show its accounts.
    connect(m_dm->Documentos, &TZQuery::LinhaRemovida, this, [this] { AtualizaContaBancaria(); });
    // The replication check on column entry and mouse down, as on every key.
    connect(grdDocs, &QAbstractItemView::pressed, this, [this] { AoTeclar(); });
    connect(grdDocs->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { AoTeclar(); });
    // Entering the bank-account lookup reads the current document's supplier accounts again.
    cd_cbp->installEventFilter(new TAoEntrar(cd_cbp, [this] { AtualizaContaBancaria(); }));
    // activated is emitted only for a choice made by the user. The clearing and refilling done in
    // AtualizaContaBancaria therefore does not write an account into the document.
    connect(cd_cbp, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        m_regrasDocumento = true;
        m_dm->EscolheContaBancaria(cd_cbp->itemData(i).toString());
        m_regrasDocumento = false;
    });
    // The installment grid follows the document grid and back (the timer of the grids).
    connect(LocateTimer, &QTimer::timeout, this, [this] {
        TZQuery* d = m_dm->Documentos;
        TZQuery* p = m_dm->DimContas;
        // With a filter on, the grids stop following each other, since the record to be found may
        // be hidden.
        if (btFiltro->isChecked() || btFiltraSel->isChecked() || btFiltraDoc->isChecked() || btFiltraPar->isChecked())
            return;
        // The grid with the focus leads and the other follows; with the focus elsewhere nothing
        // moves. The link is FILDOP and SEQDOP of the installment against CODFIL and SEQUEN of the
        // document, so document 01/123 leads to the installment holding 01 and 123. An installment
        // with a blank SEQDOP has no document and does not move the other grid.
        if (grdDocs->hasFocus() && p->Active() && !p->Filtered() && d->Active() && !d->IsEmpty())
            p->Locate({N("FILDOP"), N("SEQDOP")}, {d->FieldByName(N("CODFIL")).AsString(), d->FieldByName(N("SEQUEN")).AsString()});
        else if (grdItens->hasFocus() && d->Active() && !d->Filtered() && p->Active() && !p->IsEmpty()
                 && !p->FieldByName(N("SEQDOP")).AsString().trimmed().isEmpty())
            d->Locate({N("CODFIL"), N("SEQUEN")}, {p->FieldByName(N("FILDOP")).AsString(), p->FieldByName(N("SEQDOP")).AsString()});
    });
}

// The field rules of the current document after the grid wrote a value.
void TfrmContasAPagar::RegraDocumento(const QString& campo)
{
    TZQuery* d = m_dm->Documentos;
    if (!d->Active() || d->IsEmpty())
        return;
    // A row without a branch is not a real document, so what was typed in it is cancelled and no
    // rule runs.
    if (d->FieldByName(N("CODFIL")).AsString().isEmpty()) {
        if (d->State() != TZDataSetState::dsBrowse)
            d->Cancel();
        return;
    }
    // Posting comes before the rule, so that the value read below is the stored one and the rule
    // method does not start on a half-edited record.
    if (d->State() != TZDataSetState::dsBrowse)
        d->Post();
    m_regrasDocumento = true;
    const QString valor = d->FieldByName(campo).AsString();
    if (campo == QLatin1String("TITCTA"))
        m_dm->EscolheConta(valor);
    else if (campo == QLatin1String("DESDOP"))
        m_dm->EscolheTipo(valor);
    else if (campo == QLatin1String("DESSTD"))
        m_dm->EscolheSituacao(valor);
    // Lowered before the refresh because AtualizaContaBancaria does not reapply the "Das parcelas"
    // filter while the flag is up. A field without a rule, such as NUMDOC, is only posted and
    // refreshed.
    m_regrasDocumento = false;
    AtualizaContaBancaria();
    grdDocs->AtualizaCores();
}

// Moving between documents: the lists of the current kind, the bank-account lookup enabled
// exactly when the kind pays to a supplier account.
void TfrmContasAPagar::AtualizaContaBancaria()
{
    TZQuery* d = m_dm->Documentos;
    // A cancelled document released the document-driven installment filter: its toggle follows.
    if (btFiltraPar->isChecked() && m_dm->Filtro() != TFiltroPagamento::PorParcela)
        btFiltraPar->setChecked(false);
    // Emptied before the checks below, so that accounts of the previous document do not remain
    // when there is no current one.
    cd_cbp->clear();
    if (!d->Active() || d->IsEmpty()) {
        cd_cbp->setEnabled(false);
        return;
    }
    // "Das parcelas" follows the current document.
    if (btFiltraPar->isChecked() && !m_aplicando && !m_regrasDocumento)
        m_dm->AplicaFiltro(TFiltroPagamento::PorParcela, d->FieldByName(N("CODFIL")).AsString(),
                           d->FieldByName(N("SEQUEN")).AsString());
    // A current-account document has no paying account: the column is closed on it.
    if (TZField* conta = d->FindField(N("TITCTA")))
        conta->ReadOnly = m_dm->DocumentoCC();
    const int modpgt = int(d->FieldByName(N("MODPGT")).AsInteger());
    cd_cbp->setEnabled(modpgt != 0);
    if (modpgt != 0) {
        // The document's account is noted before the list of accounts is opened again for the
        // current document.
        const QString atual = d->FieldByName(N("CHVCBP")).AsString();
        m_dm->AbreContasDoDocumento();
        for (m_dm->qr_cbp->First(); !m_dm->qr_cbp->Eof(); m_dm->qr_cbp->Next())
            cd_cbp->addItem(m_dm->qr_cbp->FieldByName(N("DESCBP")).AsString(), m_dm->qr_cbp->FieldByName(N("CHVCBP")).AsString());
        // findData gives -1 when the stored key is not among the supplier's accounts, and the
        // lookup then shows no choice instead of a wrong one.
        cd_cbp->setCurrentIndex(cd_cbp->findData(atual));
        // The filling loop leaves qr_cbp at its end; this puts it back on the account of the
        // document.
        m_dm->qr_cbp->Locate({N("CHVCBP")}, {atual});
    }
    AtualizaListasDocumentos();
}

void TfrmContasAPagar::AtualizaListasDocumentos()
{
    // These three lists are rebuilt on every call, since they mirror what CTA, DDOP and DSTD hold
    // at that moment for the current document.
    grdDocs->DefineEditorColuna(N("TITCTA"), Lista(Coluna(m_dm->CTA, "TITCTA")));
    grdDocs->DefineEditorColuna(N("DESDOP"), Lista(Coluna(m_dm->DDOP, "DESDOP")));
    grdDocs->DefineEditorColuna(N("DESSTD"), Lista(Coluna(m_dm->DSTD, "DESSTD")));
    // DOC/TED purposes (once per window): the description shown, the code stored.
    if (grdDocs->EditorColuna(N("TIPTED")))
        return;
    TZEditorColuna finalidades;
    finalidades.tipo = TZEditorColuna::ecLista;
    TZQuery q(m_dm->Conexao());
    q.SQL().Assign({N("SELECT CODTAB, DESTED FROM TD_TED WHERE TEDATI = 'T' ORDER BY DESTED")});
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        // itens and valores run in parallel: the description at position 3 belongs to the code at
        // position 3, so both must be filled in the same pass.
        finalidades.itens << q.FieldByName(N("DESTED")).AsString();
        finalidades.valores << q.FieldByName(N("CODTAB")).AsString();
    }
    grdDocs->DefineEditorColuna(N("TIPTED"), finalidades);
}

void TfrmContasAPagar::AoTeclar()
{
    // The key hook may be called before MontaDocumentos has created the button.
    if (!btReplicar)
        return;
    static const QStringList replicaveis{N("TITCTA"), N("DESDOP"), N("DESSTD"), N("NUMDOC")};
    const QString campo = grdDocs->CampoSelecionado().toUpper();
    TZField* f = m_dm->Documentos->Active() ? m_dm->Documentos->FindField(campo) : nullptr;
    // The ReadOnly test follows the current document: AtualizaContaBancaria closes TITCTA on a
    // current-account document, so the account cannot be replicated from there. A closed dataset
    // gives a null field and disables the button too.
    const bool pode = f && !f->ReadOnly && !m_dm->Documentos->IsEmpty() && replicaveis.contains(campo);
    btReplicar->setEnabled(pode);
    if (pode)
        for (const TZColunaGrade& c : grdDocs->Colunas())
            if (c.campo.toUpper() == campo)
                btReplicar->setToolTip(N("Replicar '") + QString(c.titulo).replace(QLatin1Char('~'), QLatin1Char(' '))
                                       + N("' para todos"));
    if (QAction* item = grdDocs->actions().value(0)) {
        item->setEnabled(pode);
        item->setText(pode ? btReplicar->toolTip() : N("Replicar para todos"));
    }
}

// ------------------------------------------------------------------ generation

void TfrmContasAPagar::btProcessaClick()
{
    // Needed although a disabled button sends no click, because GravaPagamento calls this method
    // directly.
    if (!btProcessa->isEnabled() || !m_dm->DimContas->Active())
        return;
    // The same summary feeds the question and the generation, so the count and total the clerk
    // confirms are the ones passed on to GeraDocumentoUnico.
    const TResumoPendentes r = m_dm->ResumoPendentes();
    // One document covers all pending installments, so a single inconsistent row stops the whole
    // operation before the question is asked.
    if (!r.inconsistentes.isEmpty()) {
        MostraMensagem(r.inconsistentes.join(N("\n")) + N("\n"), N("Aviso!"), 1);
        return;
    }
    if (r.quantidade < 1) {
        MostraMensagem(N("Não há nenhuma parcela selecionada."), N("Erro."), 0);
        return;
    }
    const QString pergunta = QString::number(r.quantidade) + N(" parcela(s)\n") + N("Total de ")
                             + Format(N("%.2m"), {r.total.ParaVariant()}) + N("\n")
                             + N("Gerar documento para esta operação ?");
    if (MostraMensagem(pergunta, N("Aviso"), 3) != idYes)
        return;
    // Generation changes both datasets, so both flags go up: neither the installment rules nor the
    // document rules answer to the module's writes. The refresh below waits until they are down.
    m_aplicando = true;
    m_regrasDocumento = true;
    m_dm->GeraDocumentoUnico(r);
    m_regrasDocumento = false;
    m_aplicando = false;
    btFiltraSel->setChecked(false);
    btFiltraDoc->setChecked(false);
    AtualizaContaBancaria();
    AtualizaRodapes();
}

void TfrmContasAPagar::btGerarClick()
{
    if (!btGerar->isEnabled() || !m_dm->DimContas->Active())
        return;
    if (MostraMensagem(N("Gerar documento(s) para cada item selecionado ?"), N("Aviso"), 3) != idYes)
        return;
    // No summary is taken beforehand here, unlike in btProcessaClick; the rows are examined one by
    // one during the run.
    m_aplicando = true;
    m_regrasDocumento = true;
    // A run stopped at an inconsistent row leaves the buttons to the pending count: the rows
    // after it can still get their documents once the row is corrected.
    m_dm->GeraDocumentosPorItem();
    m_regrasDocumento = false;
    m_aplicando = false;
    btFiltraSel->setChecked(false);
    btFiltraDoc->setChecked(false);
    AtualizaContaBancaria();
    // Recounts what is still pending and enables the generation buttons accordingly.
    AtualizaRodapes();
}

void TfrmContasAPagar::cb_descccClick()
{
    TZQuery* d = m_dm->Documentos;
    if (!d->Active() || d->IsEmpty())
        return;
    // An empty text means the discount is allowed. The question is settled before the window
    // opens, so the clerk does not fill it in for nothing.
    const QString recusa = m_dm->RecusaDescontoCC();
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, N("Aviso"), 1);
        return;
    }
    // Filled by Rateia, which gets the supplier and the key of the document; when it returns false
    // the document is left unchanged.
    Currency total;
    if (!m_rateio->Rateia(d->FieldByName(N("FILFOR")).AsString(), d->FieldByName(N("CODFOR")).AsString(), total, true,
                          d->FieldByName(N("SEQUEN")).AsString(), d->FieldByName(N("CODFIL")).AsString()))
        return;
    m_regrasDocumento = true;
    const QString aviso = m_dm->AplicaDescontoCC(total);
    m_regrasDocumento = false;
    // The warning does not end the method: the lookup is refreshed either way, since the discount
    // may have changed the document's account.
    if (!aviso.isEmpty())
        MostraMensagem(aviso, N("Aviso"), 1);
    AtualizaContaBancaria();
}

void TfrmContasAPagar::btReplicarClick()
{
    // The column of the selected cell names the field to copy. AoTeclar has already limited the
    // button to the four columns that may be replicated.
    const QString campo = grdDocs->CampoSelecionado();
    m_regrasDocumento = true;
    m_dm->Replica(campo);
    m_regrasDocumento = false;
    grdDocs->AtualizaCores();
    grdDocs->setFocus();
}

// ------------------------------------------------------------------ OK

bool TfrmContasAPagar::GravaPagamento()
{
    // Leave the active control: a cell being edited goes in (and its rules run) first.
    if (QWidget* foco = QApplication::focusWidget())
        foco->clearFocus();
    // The findings are examined in order: an error, a missing document, then row and document
    // problems. Each of them returns false, so the writing is reached only when none is present.
    TAchadosPagamento a;
    m_aplicando = true;
    m_regrasDocumento = true;
    try {
        a = m_dm->ValidaPagamento();
    } catch (...) {
        // If the flags stayed up after an exception, both grids would go on ignoring the rules for
        // everything typed afterwards.
        m_aplicando = m_regrasDocumento = false;
        throw;
    }
    m_aplicando = m_regrasDocumento = false;
    if (!a.erro.isEmpty()) {
        MostraMensagem(a.erro, N("Erro"), 0);
        return false;
    }
    // Generating the document does not go on to the payment: the result is false in both cases and
    // the clerk presses OK again, which repeats all the checks.
    if (a.semDocumento) {
        if (MostraMensagem(N("É preciso pelo menos um documento para processar a baixa!\n\rDeseja iniciar a geração do mesmo?"),
                           N("Aviso"), 3)
            == idYes)
            btProcessaClick();
        return false;
    }
    if (!a.vazio()) {
        // The installments from their first row; the documents on the one to complete (all
        // shown) or as they were.
        m_aplicando = true;
        if (!m_dm->DimContas->IsEmpty())
            m_dm->DimContas->First();
        m_aplicando = false;
        // The position counts from 0 and a negative one means no document to point at; position 2
        // becomes record 3. The documents filter is released first because the position refers to
        // the full list.
        if (a.documentoPosicao >= 0 && m_dm->Documentos->Active()) {
            btFiltraDoc->setChecked(false);
            m_dm->FiltraDocumentos(false);
            m_dm->Documentos->SetRecNo(a.documentoPosicao + 1);
        }
        // The two messages are independent and both can appear, the financial one first.
        if (!a.financeiro.isEmpty())
            MostraMensagem(a.financeiro, N("Aviso!"), 1);
        if (!a.linhas.isEmpty())
            MostraMensagem(a.linhas.join(N("\n")) + N("\n"), N("Aviso!"), 1);
        // Validation ran with the handlers silent, so the totals, buttons and colours are brought
        // up to date here.
        AtualizaRodapes();
        return false;
    }
    // A failed write was rolled back whole: the error is shown and the window goes back to
    // the search state, as after a payment.
    try {
        m_dm->EscrevePagamento();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Erro"), 0);
        // Only exceptions of type Exception are handled this way; others pass on to the caller.
        ReiniciaTela();
        return false;
    }
    return true;
}
