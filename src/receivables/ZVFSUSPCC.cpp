/*
 * Finds current-account entries by optional filters, lets the user change their status and limit
 * flag in a grid, and saves or drops the changes. The form alternates between a criteria state and
 * a result state, switched in one place by DefineEstado. A search gathers the criteria, has them
 * checked, runs the data module's query, locks its fields and then unlocks two of them row by row.
 * Grid, colours, row rules and saving all work on that one query, whose events call back into the
 * form. Saving and cancelling both close the query and return to the criteria.
 */
#include "ZVFSUSPCC.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDLCPAR.h"
#include "ZVDSUSPCC.h"
#include "ZVFLCPAR.h"
#include "ZVFVisLctos.h"
#include "ZVUContaCorrente.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"

#include <QAbstractItemView>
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
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmSuspCC", [](QWidget* pai) -> QWidget* { return new TFrmSuspCC(pai); });

namespace {

constexpr int DominioFiliais = 31;

QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    // A non-zero Tag marks the control as one that LigaEventos may renumber, so that each check
    // box can address its own fields.
    c->setProperty("Tag", 1);
    return c;
}

QCheckBox* Marca(QWidget* pai, const char* nome, const QString& texto)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setProperty("Tag", 1);
    // Blank until a date is chosen.
    d->setSpecialValueText(QStringLiteral(" "));
    // QDateEdit shows the special text only while its value equals the minimum date, so that date
    // stands for "no date" here. DataPreenchida relies on the same convention.
    d->setDate(d->minimumDate());
    PermiteDataEmBranco(d);
    return d;
}

// The minimum date or a text of blanks counts as not filled in; Criterios then passes an invalid
// QDate instead of a very early real date.
bool DataPreenchida(const QDateEdit* d) { return d->date() != d->minimumDate() && !d->text().trimmed().isEmpty(); }

QString Texto(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }

} // namespace

TFrmSuspCC::TFrmSuspCC(QWidget* pai, TdmSuspCC* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmSuspCC())
{
    setObjectName(QStringLiteral("FrmSuspCC"));
    setWindowTitle(QStringLiteral("Suspensão de Lançamentos em Conta Corrente"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
}

TFrmSuspCC::~TFrmSuspCC()
{
    // Both handlers capture this, so they are taken off the query before the form goes; a later
    // scroll or status change would otherwise call into a destroyed object. The data module must
    // still exist at this point. FindField is used with a null test because STATUS may not exist
    // if no search is open.
    TZQuery* q = m_dm->qrDin_Lancamentos;
    q->AfterScroll = nullptr;
    if (TZField* f = q->FindField(QStringLiteral("STATUS")))
        f->OnChange = nullptr;
}

// ------------------------------------------------------------------ layout

void TFrmSuspCC::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    pnOpcoes = new QGroupBox(QStringLiteral("Opções de Pesquisa"), this);
    pnOpcoes->setObjectName(QStringLiteral("pnOpcoes"));
    auto* l = new QVBoxLayout(pnOpcoes);
    // The groups are created without a parent and become children of pnOpcoes through its layout.
    // DefineEstado depends on this when it looks for the check boxes below pnOpcoes. The buttons
    // are placed outside the panel, so disabling the criteria leaves them alone.
    l->addWidget(MontaCliente());
    l->addWidget(MontaDatas());
    l->addWidget(MontaOutrosFiltros());
    l->addStretch(1);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(pnOpcoes, 1);
    esquerda->addWidget(MontaBotoes());
    raiz->addLayout(esquerda);
    gdLancamentos = new TZGrade(this);
    gdLancamentos->setObjectName(QStringLiteral("gdLancamentos"));
    raiz->addWidget(gdLancamentos, 1);
    MontaGrade();
    // Has to come last: it connects controls through their pointers and installs the event filter
    // only on children that already exist.
    LigaEventos();
    resize(1100, 600);
}

QWidget* TFrmSuspCC::MontaCliente()
{
    auto* g = new QGroupBox(QStringLiteral("Cliente"));
    auto* l = new QGridLayout(g);
    chkcliente = Marca(g, "chkcliente", QStringLiteral("Código"));
    cbfilcli = Combo(g, "cbfilcli");
    cdcliente = new QLineEdit(g);
    cdcliente->setObjectName(QStringLiteral("cdcliente"));
    cdcliente->setMaxLength(6);
    cdcliente->setProperty("Tag", 1);
    cdclienteBotao = new QToolButton(g);
    cdclienteBotao->setObjectName(QStringLiteral("cdclienteBotao"));
    cdclienteBotao->setText(QStringLiteral("..."));
    edNomCli = new QLineEdit(g);
    edNomCli->setObjectName(QStringLiteral("edNomCli"));
    edUltNom = new QLineEdit(g);
    edUltNom->setObjectName(QStringLiteral("edUltNom"));
    for (QLineEdit* e : {edNomCli, edUltNom}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    l->addWidget(chkcliente, 0, 0);
    l->addWidget(cbfilcli, 0, 1);
    l->addWidget(cdcliente, 0, 2);
    l->addWidget(cdclienteBotao, 0, 3);
    l->addWidget(edNomCli, 1, 0, 1, 4);
    l->addWidget(edUltNom, 2, 0, 1, 4);
    return g;
}

QWidget* TFrmSuspCC::MontaDatas()
{
    auto* g = new QGroupBox(QStringLiteral("Data"));
    auto* l = new QGridLayout(g);
    ChkRlzDesde = Marca(g, "ChkRlzDesde", QStringLiteral("Lançadas desde"));
    DtRlzDesde = Data(g, "DtRlzDesde");
    ChkRlzAte = Marca(g, "ChkRlzAte", QStringLiteral("Lançadas até"));
    DtRlzAte = Data(g, "DtRlzAte");
    l->addWidget(ChkRlzDesde, 0, 0);
    l->addWidget(DtRlzDesde, 0, 1);
    l->addWidget(ChkRlzAte, 1, 0);
    l->addWidget(DtRlzAte, 1, 1);
    return g;
}

QWidget* TFrmSuspCC::MontaOutrosFiltros()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // Adopts controls that were made with a null parent, since the group box does not exist until
    // this call. The first control is null for "Ordem", because a sort order applies to every
    // search and has no box to switch it off.
    const auto grupo = [&](const QString& titulo, QWidget* a, QWidget* b) {
        auto* g = new QGroupBox(titulo, w);
        auto* lg = new QHBoxLayout(g);
        if (a) {
            a->setParent(g);
            lg->addWidget(a);
        }
        b->setParent(g);
        lg->addWidget(b, 1);
        l->addWidget(g);
    };
    chkStatus = Marca(nullptr, "chkStatus", QString());
    cbSituacao = Combo(nullptr, "cbSituacao");
    cbSituacao->addItems(ItensFiltroSituacaoSuspensao());
    // Texts and codes are paired by position, so both lists must have the same order and length.
    // The code stored as item data is what Criterios reads.
    const QStringList codigos = CodigosFiltroSituacaoSuspensao();
    for (int i = 0; i < codigos.size(); ++i)
        cbSituacao->setItemData(i, codigos[i]);
    cbSituacao->setCurrentIndex(-1);
    grupo(QStringLiteral("Situação"), chkStatus, cbSituacao);
    chkTipoConta = Marca(nullptr, "chkTipoConta", QStringLiteral("Tipo de Conta Corrente"));
    lctipccc = Combo(nullptr, "lctipccc");
    grupo(QStringLiteral("Conta Corrente"), chkTipoConta, lctipccc);
    chkFilcli = Marca(nullptr, "chkFilcli", QString());
    cbFilial = Combo(nullptr, "cbFilial");
    grupo(QStringLiteral("Filial"), chkFilcli, cbFilial);
    cb_Ordem = Combo(nullptr, "cb_Ordem");
    for (const TOrdemSuspensaoCC& o : OrdensSuspensaoCC())
        cb_Ordem->addItem(QString::fromUtf8(o.texto), QString::fromLatin1(o.ordem));
    // The default is looked up by its displayed text, not its sort expression. If no entry has
    // exactly that text, findText gives -1 and no order is selected.
    cb_Ordem->setCurrentIndex(cb_Ordem->findText(OrdemPadraoSuspensaoCC));
    grupo(QStringLiteral("Ordem"), nullptr, cb_Ordem);
    ch_Fatura = Marca(nullptr, "ch_Fatura", QString());
    cb_Fatura = Combo(nullptr, "cb_Fatura");
    // The position itself is the criterion: Criterios sends 0 for "Não Faturado", 1 for "Faturado"
    // and -1 when nothing is chosen. Reordering these items would change what the search receives.
    cb_Fatura->addItems({QStringLiteral("Não Faturado"), QStringLiteral("Faturado")});
    cb_Fatura->setCurrentIndex(-1);
    grupo(QStringLiteral("Faturamento"), ch_Fatura, cb_Fatura);
    return w;
}

QWidget* TFrmSuspCC::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QGridLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    const auto botao = [w](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, w);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        return b;
    };
    btPesquisar = botao("btPesquisar", QStringLiteral("&Pesquisar"), QStringLiteral("Pesquisar lançamentos. Via teclado use F4."));
    btCancelar = botao("btCancelar", QStringLiteral("&Cancelar"), QStringLiteral("Cancelar as alterações. Via teclado use Esc."));
    btOK = botao("btOK", QStringLiteral("O&K"), QStringLiteral("Suspende o(s) lançamento(s). Via teclado use F12."));
    btFinanceiro = botao("btFinanceiro", QStringLiteral("&Financeiro"), QStringLiteral("Visualiza Lançamentos Financeiros"));
    l->addWidget(btPesquisar, 0, 0);
    l->addWidget(btCancelar, 0, 1);
    l->addWidget(btOK, 1, 0);
    l->addWidget(btFinanceiro, 1, 1);
    return w;
}

void TFrmSuspCC::MontaGrade()
{
    TZGrade* g = gdLancamentos;
    g->AllowInsert = false;
    g->AllowDelete = false;
    // Joins field, width, title and a final F with tabs: the first column becomes STATUS, 10,
    // Situação and F. Titles are decoded as UTF-8 because they contain accents, which fromLatin1
    // would garble.
    const auto c = [](const char* campo, int largura, const char* titulo) {
        return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t')
               + QString::fromUtf8(titulo) + QStringLiteral("\tF");
    };
    g->SetSelected({c("STATUS", 10, "Situação"), c("CODFIL", 5, "Filial"), c("FILVEN", 6, "Filial~Venda"),
                    c("CODSER", 5, "Série"), c("NUMECF", 5, "ECF"), c("NUMNOT", 8, "Nota"),
                    c("DATOPE", 19, "Data da~Operação"), c("VLRLAN", 12, "Valor"),
                    c("NOMCLI", 25, "Nome do Cliente~Razão Social"), c("ULTNOM", 20, "Sobrenome~Nome Fantasia"),
                    c("COMPLE", 20, "Complemento"), c("NUMDOC", 14, "Documento"), c("DESCCC", 16, "Tipo da Conta~Corrente"),
                    c("OPECCC", 24, "Operação conta"), c("FATURAR", 8, "Faturar?"), c("ATULIM", 10, "Atualiza~limite de saldo?")});
    g->SetDataSet(m_dm->qrDin_Lancamentos);
    TZEditorColuna situacao;
    situacao.tipo = TZEditorColuna::ecLista;
    // The editor lists the readable text while the field keeps the code; both lists are filled in
    // the same pass so that their positions match.
    for (const TSituacaoLancamentoCC& s : SituacoesLancamentoCC()) {
        situacao.itens << QString::fromUtf8(s.textoSuspensao);
        situacao.valores << QString::fromLatin1(s.codigo);
    }
    g->DefineEditorColuna(QStringLiteral("STATUS"), situacao);
    g->DefineColunaMarca(QStringLiteral("ATULIM"));
    // Only STATUS and ATULIM can get the editable background; other columns keep the button
    // colour. The tests are the ones AtualizaLinha uses for ReadOnly, so a rule changed in one
    // place must be changed in the other. This handler affects the look alone.
    g->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZQuery* q = m_dm->qrDin_Lancamentos;
        const QString s = Texto(q, "STATUS");
        bool editavel = false;
        if (campo.compare(QLatin1String("STATUS"), Qt::CaseInsensitive) == 0)
            editavel = SituacaoEditavel(s, !Texto(q, "FILFAT").trimmed().isEmpty(),
                                        q->FieldByName(QStringLiteral("VLRLAN")).AsCurrency());
        else if (campo.compare(QLatin1String("ATULIM"), Qt::CaseInsensitive) == 0)
            editavel = LimiteEditavel(s);
        // Status F is painted as locked whatever the two rules above answered.
        if (s.trimmed() == QLatin1String("F"))
            editavel = false;
        a.fundo = editavel ? palette().color(QPalette::Base) : palette().color(QPalette::Button);
        a.texto = Qt::black;
    };
}

void TFrmSuspCC::LigaEventos()
{
    // Each box enables its fields (a tag of their own) and colours them.
    int tag = 0;
    const auto dependente = [&tag](QCheckBox* ck, const QList<QWidget*>& ws) {
        // The number is copied because tag is a local of LigaEventos, while the click handler
        // below outlives it. Separate numbers matter where boxes share a group: the two dates sit
        // in the same one and get 2 and 3, so ticking one does not enable the other.
        const int meu = ++tag;
        for (QWidget* w : ws)
            if (w->property("Tag").toInt() != 0)
                w->setProperty("Tag", meu);
        // Ignores the signal's argument and reads the box itself, so DefineEstado can emit clicked
        // by hand to bring the fields back in line.
        QObject::connect(ck, &QCheckBox::clicked, ck, [ck, ws, meu](bool) {
            const bool habilita = ck->isChecked() && ck->isEnabled();
            for (QWidget* w : ws)
                w->setEnabled(habilita);
            HabilitaControlesTag(ws.first()->parentWidget(), meu, habilita);
        });
    };
    dependente(chkcliente, {cbfilcli, cdcliente, cdclienteBotao});
    dependente(ChkRlzDesde, {DtRlzDesde});
    dependente(ChkRlzAte, {DtRlzAte});
    dependente(chkStatus, {cbSituacao});
    dependente(chkTipoConta, {lctipccc});
    dependente(chkFilcli, {cbFilial});
    dependente(ch_Fatura, {cb_Fatura});
    // Ticking the status box chooses "Aberto/Suspenso".
    connect(chkStatus, &QCheckBox::toggled, this, [this](bool marcado) {
        // Connected to toggled, not clicked: DefineEstado emits clicked again whenever the
        // criteria return, and that must not replace a status the user has picked since ticking
        // the box.
        if (marcado)
            cbSituacao->setCurrentIndex(cbSituacao->findData(CodigoAbertoSuspenso));
    });
    connect(cdcliente, &QLineEdit::editingFinished, this, [this] {
        // editingFinished can come twice for one entry, once from eventFilter on Enter and again
        // when focus leaves. BuscaCliente clears the modified mark, so the second signal does no
        // lookup.
        if (cdcliente->isModified())
            BuscaCliente(false);
    });
    connect(cdclienteBotao, &QToolButton::clicked, this, [this] { BuscaCliente(true); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btFinanceiro, &QPushButton::clicked, this, [this] { btFinanceiroClick(); });
    TZQuery* q = m_dm->qrDin_Lancamentos;
    q->AfterScroll = [this](TZQuery&) { AtualizaLinha(); };
    installEventFilter(this);
    // Item views and their direct children are left out, so that FormKeyDown does not take keys
    // such as Enter before the view has seen them.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
}

// ------------------------------------------------------------------ states

void TFrmSuspCC::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can be shown again after being hidden; filling the combos a second time would
    // discard the chosen criteria.
    if (m_mostrado)
        return;
    m_mostrado = true;
    PreencheComboDominio(cbfilcli, DominioFiliais);
    PreencheComboDominio(cbFilial, DominioFiliais);
    cbfilcli->setCurrentIndex(-1);
    cbFilial->setCurrentIndex(-1);
    TZQuery* tipos = m_dm->LookUpTipoConta;
    // Closed before opening so that the list is read afresh. The query then stays open until
    // closeEvent.
    tipos->Close();
    tipos->Open();
    lctipccc->clear();
    for (tipos->First(); !tipos->Eof(); tipos->Next())
        lctipccc->addItem(Texto(tipos, "DESCCC"), Texto(tipos, "CODTAB"));
    lctipccc->setCurrentIndex(-1);
    // Comes after the combos are filled: it also emits clicked for each box, which disables the
    // fields of those still unticked.
    DefineEstado(true);
    chkcliente->setFocus();
}

// The state is not stored but read from the search button. isEnabled() is also false while a
// parent widget is disabled.
bool TFrmSuspCC::Filtrando() const { return btPesquisar->isEnabled(); }

void TFrmSuspCC::DefineEstado(bool filtrando)
{
    // The panel is switched before the clicked signals below, because their handlers test
    // ck->isEnabled(); with the boxes still disabled, even ticked ones would leave their fields
    // off.
    HabilitaControles(pnOpcoes, filtrando);
    btPesquisar->setEnabled(filtrando);
    btOK->setEnabled(!filtrando);
    btCancelar->setEnabled(!filtrando);
    btFinanceiro->setEnabled(!filtrando);
    gdLancamentos->setEnabled(!filtrando);
    if (filtrando) {
        // The dependent fields follow their boxes and take their colours.
        for (QCheckBox* ck : pnOpcoes->findChildren<QCheckBox*>())
            emit ck->clicked(ck->isChecked());
    }
}

// ------------------------------------------------------------------ customer

void TFrmSuspCC::LimpaCliente()
{
    cbfilcli->setCurrentIndex(-1);
    cdcliente->clear();
    cdcliente->setModified(false);
    edNomCli->clear();
    edUltNom->clear();
}

void TFrmSuspCC::BuscaCliente(bool dialogo)
{
    QString fil = cbfilcli->currentData().toString();
    QString cod = cdcliente->text().trimmed();
    // A typed code needs both branch and code, otherwise the customer is cleared without a
    // message. The "..." button skips this test, so its search may start from blank values.
    if (!dialogo && (fil.isEmpty() || cod.isEmpty())) {
        LimpaCliente();
        return;
    }
    // Pads the code with blanks on the left to six places: 123 becomes three blanks followed by
    // 123. An empty code stays empty instead of turning into six blanks. Criterios applies the
    // same form.
    cod = cod.isEmpty() ? QString() : PreencheEsquerda(cod, QLatin1Char(' '), 6);
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod)) {
        LimpaCliente();
        return;
    }
    cbfilcli->setCurrentIndex(cbfilcli->findData(fil));
    cdcliente->setText(cod);
    cdcliente->setModified(false);
    // The names come from the row that the lookup left in its own data module. If that module or
    // row is absent, both name fields are emptied rather than keeping the previous customer's.
    TZQuery* p = dmAchaPar ? dmAchaPar->qrDin_Parceiro : nullptr;
    const bool linha = p && p->Active() && !p->IsEmpty();
    edNomCli->setText(linha ? Texto(p, "NOMCLI") : QString());
    edUltNom->setText(linha ? Texto(p, "ULTNOM") : QString());
}

// ------------------------------------------------------------------ search

TCriteriosSuspensaoCC TFrmSuspCC::Criterios() const
{
    // Each filter travels as a flag plus a value, and the value is copied even when its box is
    // unticked, so the receiver has to test the flag. A ticked box with nothing chosen yields an
    // empty string, an invalid date or index -1.
    TCriteriosSuspensaoCC c;
    c.cliente = chkcliente->isChecked();
    c.filcli = cbfilcli->currentData().toString();
    c.codcli = cdcliente->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(cdcliente->text(), QLatin1Char(' '), 6);
    c.desde = ChkRlzDesde->isChecked();
    c.dataDesde = DataPreenchida(DtRlzDesde) ? DtRlzDesde->date() : QDate();
    c.ate = ChkRlzAte->isChecked();
    c.dataAte = DataPreenchida(DtRlzAte) ? DtRlzAte->date() : QDate();
    c.situacao = chkStatus->isChecked();
    c.codSituacao = cbSituacao->currentData().toString();
    c.tipo = chkTipoConta->isChecked();
    c.codTipo = lctipccc->currentData().toString();
    c.filial = chkFilcli->isChecked();
    c.codfil = cbFilial->currentData().toString();
    c.faturamento = ch_Fatura->isChecked();
    c.tipoFaturamento = cb_Fatura->currentIndex();
    c.ordem = cb_Ordem->currentData().toString();
    return c;
}

void TFrmSuspCC::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    const TCriteriosSuspensaoCC c = Criterios();
    // An empty text means the criteria are accepted. A refusal leaves the form in the criteria
    // state with the entries as typed.
    const QString recusa = VerificaCriteriosSuspensao(c);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, QStringLiteral("Aviso"), 0);
        return;
    }
    int linhas = 0;
    try {
        linhas = m_dm->Pesquisa(c);
    } catch (const Exception& e) {
        // The query may have been left partly open by the failure, so it is closed before the
        // criteria are enabled again.
        m_dm->FechaPesquisa();
        MostraMensagem(QStringLiteral("Problema na consulta. Erro: ") + e.Message(), QStringLiteral("Erro"), 0);
        DefineEstado(true);
        return;
    }
    if (linhas == 0) {
        m_dm->FechaPesquisa();
        MostraMensagem(QStringLiteral("Nenhum item satisfaz a condição de pesquisa!"), TituloSistema, 2);
        DefineEstado(true);
        return;
    }
    TZQuery* q = m_dm->qrDin_Lancamentos;
    // Starts with every field locked; AtualizaLinha then opens STATUS and ATULIM where the current
    // row allows it. A field added to the query is therefore read-only by default.
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = true;
    q->FieldByName(QStringLiteral("STATUS")).OnChange = [this](TZField& f) { SituacaoAlterada(f); };
    DefineEstado(false);
    q->First();
    // Called directly so that the first row gets its rules even if First() causes no scroll event.
    AtualizaLinha();
    // Works only after DefineEstado(false), since a disabled widget cannot take focus.
    gdLancamentos->setFocus();
}

void TFrmSuspCC::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    // Closes the results without asking, unlike closeEvent. The criteria keep their values, so the
    // search can be adjusted and repeated.
    m_dm->FechaPesquisa();
    DefineEstado(true);
}

bool TFrmSuspCC::btOKClick()
{
    if (!btOK->isEnabled())
        return false;
    // The result matters to closeEvent, which must know whether the save worked. Success and
    // failure otherwise end alike, with the query closed and the criteria enabled.
    bool gravou = true;
    try {
        m_dm->Grava();
    } catch (const Exception& e) {
        gravou = false;
        MostraMensagem(QStringLiteral("Problema na gravação. Erro: ") + e.Message(), QStringLiteral("Erro"), 0);
    }
    m_dm->FechaPesquisa();
    DefineEstado(true);
    return gravou;
}

void TFrmSuspCC::btFinanceiroClick()
{
    TZQuery* q = m_dm->qrDin_Lancamentos;
    if (!btFinanceiro->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    // The entry is identified by CODFIL and SEQUEN. SEQUEN is not a grid column, so the query has
    // to keep selecting it.
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(QStringLiteral("CCC"), Texto(q, "CODFIL"), Texto(q, "SEQUEN"));
}

// ------------------------------------------------------------------ row rules

void TFrmSuspCC::AtualizaLinha()
{
    TZQuery* q = m_dm->qrDin_Lancamentos;
    // AfterScroll can fire with no row to judge, for example while the query is being opened or
    // closed.
    if (!q->Active() || q->IsEmpty())
        return;
    const QString s = Texto(q, "STATUS");
    // ReadOnly belongs to the field, not to the row, so it must be worked out again on each row
    // change. The decision takes the status, whether FILFAT is filled and the entry's amount.
    q->FieldByName(QStringLiteral("STATUS")).ReadOnly =
        !SituacaoEditavel(s, !Texto(q, "FILFAT").trimmed().isEmpty(), q->FieldByName(QStringLiteral("VLRLAN")).AsCurrency());
    q->FieldByName(QStringLiteral("ATULIM")).ReadOnly = !LimiteEditavel(s);
    gdLancamentos->AtualizaCores();
}

void TFrmSuspCC::SituacaoAlterada(TZField& campo)
{
    // Cancel() below may set STATUS back and so raise OnChange again; the flag stops that second
    // round from being judged as a new change by the user.
    if (m_tratandoSituacao)
        return;
    m_tratandoSituacao = true;
    TZQuery* q = campo.DataSet();
    const QString nova = campo.AsString();
    // The field already holds the new status when OnChange runs, so the earlier one has to come
    // from OldValue.
    const QString recusa = RecusaMudancaSituacao(campo.OldValue().toString(), nova,
                                                 !Texto(q, "FILFAT").trimmed().isEmpty());
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, QStringLiteral("Aviso"), 2);
        q->Cancel();
    } else if (!LimiteEditavel(nova)) {
        TZField& limite = q->FieldByName(QStringLiteral("ATULIM"));
        // The new status does not let the user choose ATULIM, so it is forced to T. The field may
        // be locked by the previous status and is opened for this write; AtualizaLinha locks it
        // again at the end.
        limite.ReadOnly = false;
        limite.SetAsString(QStringLiteral("T"));
    }
    m_tratandoSituacao = false;
    // Runs after both outcomes, as the row may now hold a different status, and with it other
    // locks and colours.
    AtualizaLinha();
}

// ------------------------------------------------------------------ keys and closing

bool TFrmSuspCC::FormKeyDown(QKeyEvent* e)
{
    // True means the key is consumed. F4, F12 and Esc are consumed even when their button is
    // disabled, so they do not travel on to another widget. Esc works in two steps: from the
    // results it returns to the criteria, and from there it closes the window.
    switch (e->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return true;
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* f = focusWidget();
        // Within a list or grid Enter keeps its own meaning; elsewhere it moves to the next field
        // like Tab.
        if (!f || qobject_cast<QAbstractItemView*>(f) || qobject_cast<QAbstractItemView*>(f->parentWidget()))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

bool TFrmSuspCC::eventFilter(QObject* o, QEvent* e)
{
    // Keys sent to the window itself are left to keyPressEvent, which passes them to FormKeyDown
    // as well.
    if (e->type() == QEvent::KeyPress && o != this) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // FormKeyDown usually consumes Enter, so the line edit would never see it or report
            // the end of editing. Emitting the signal here runs the customer lookup before focus
            // moves on.
            if (auto* l = qobject_cast<QLineEdit*>(o))
                emit l->editingFinished();
        }
        if (FormKeyDown(k))
            return true;
    }
    return QWidget::eventFilter(o, e);
}

void TFrmSuspCC::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TFrmSuspCC::closeEvent(QCloseEvent* e)
{
    // Pending changes must be checked before FechaPesquisa closes the query. Cancel keeps the
    // window open, yes closes it only if btOKClick returns true, and any other answer goes on
    // without saving.
    if (m_dm->AlteracoesPendentes()) {
        const int r = MostraMensagem(QStringLiteral("Foram alterados dados.Deseja gravar as alterações antes de sair da tela?"),
                                     QStringLiteral("Aviso"), 4);
        // A failed save keeps the window open: its error was shown.
        if (r == idCancel || (r == idYes && !btOKClick())) {
            e->ignore();
            return;
        }
    }
    // After a successful save the query has already been closed by btOKClick, so FechaPesquisa
    // must accept being called again. Once the event is accepted, WA_DeleteOnClose has Qt delete
    // the form.
    m_dm->FechaPesquisa();
    m_dm->LookUpTipoConta->Close();
    QWidget::closeEvent(e);
}
