/*
 * Runs the installment half of the payment window, turning clicks and typed cells into calls on
 * the data module and showing the module's totals again afterwards. The constructor first hands
 * over the session's branch, user and permission 48, then builds the controls, then connects them.
 * A click on the mark column arrives through ValorAlterado and goes to AplicaRegra, while typed
 * values arrive through CelulaAlterada and go to RegraDigitada. Both handlers, like the batch
 * buttons, raise m_aplicando while the module writes, so that its own changes are not taken for
 * edits by the clerk. Edit rights, footers and button states are refreshed after that.
 */
#include "ZVFCTAPAG.h"

#include "ZVCGrade.h"
#include "ZVDCTAPAG.h"
#include "ZVDRATCCC.h"
#include "ZVFRATCCC.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Built during static initialisation, so the window name and its factory are handed over without a
// call from elsewhere. The factory passes no data module, which makes the constructor create one.
static TRegistraJanela s_registro("frmContasAPagar", [](QWidget* pai) -> QWidget* { return new TfrmContasAPagar(pai); });

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

QToolButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica, bool alterna = false)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    b->setCheckable(alterna);
    return b;
}

// The typed columns as CoresCelula sees them. VIRTUAL is left out although it is editable, so the
// mark cell gets the button background like the read-only columns.
const QStringList& CamposDigitaveis()
{
    static const QStringList c{N("VLRPGT"), N("VLRDIF"), N("DOCPGT"), N("AUTBAN"), N("DATPRX")};
    return c;
}

} // namespace

// The order matters: the grids are bound to datasets of m_dm, so the module must be ready before
// MontaTela, and the Liga methods and the date below dereference controls that MontaTela has to
// create first. MontaTela is called here because the overrides of this class are not reached by
// virtual calls made inside the base constructor.
TfrmContasAPagar::TfrmContasAPagar(QWidget* pai, TdmContasAPagar* dm)
    : TfrmBasePagar(pai, N("frmContasAPagar"), N("Pagamento de Contas")), m_dm(dm ? dm : CriaDmContasAPagar())
{
    m_dm->Filial = FilialAtual;
    m_dm->Permissao48 = TemPermissao(48);
    m_dm->FilialUsuario = FilialUsuario;
    m_dm->CodigoUsuario = CodigoUsuario;
    m_dm->ApelidoUsuario = ApelidoUsuario;
    m_rateio = CriaFrmRATCCC();
    // The payment module and the m_rateio window share this one module, so the discount worked out
    // in that window and the payment rules see the same data.
    m_dm->Rateio = m_rateio->Dm();
    m_dm->Rateio->Filial = FilialAtual;
    m_dm->Rateio->FilialUsuario = FilialUsuario;
    m_dm->Rateio->CodigoUsuario = CodigoUsuario;
    MontaTela();
    LigaBotoes();
    LigaGrade();
    LigaDocumentos();
    // The default payment date comes from the server's clock, so a workstation with a wrong date
    // does not change it.
    DtPgto->setDate(ObtemDataHoraServidor().date());
}

TfrmContasAPagar::~TfrmContasAPagar() = default;

TZQuery* TfrmContasAPagar::Itens() const { return m_dm->DimContas; }

QStringList TfrmContasAPagar::ColunasEditaveis() const
{
    // These six are the columns that MontaGrade declares with the flag F; a column made editable
    // or closed in one place must be changed in the other as well.
    return {N("VIRTUAL"), N("VLRDIF"), N("VLRPGT"), N("DOCPGT"), N("AUTBAN"), N("DATPRX")};
}

// ------------------------------------------------------------------ layout

void TfrmContasAPagar::MontaCriteriosExtras(QGridLayout* rodape, int& linha)
{
    DtPgto = new QDateEdit(pnCriterios);
    DtPgto->setObjectName(N("DtPgto"));
    DtPgto->setDisplayFormat(N("dd/MM/yyyy"));
    DtPgto->setProperty("Tag", 1);
    rodape->addWidget(new QLabel(N("Pagamento"), pnCriterios), linha, 0);
    rodape->addWidget(DtPgto, linha, 1);
    // linha is the caller's row counter, taken by reference; without this step the next criterion
    // would land on the same row of the layout.
    ++linha;
}

void TfrmContasAPagar::MontaBarraExtras(QVBoxLayout* l)
{
    QWidget* barra = pnBarraItens;
    // The three filters are checkable and stay down while in force; the other five act once per
    // click. LigaBotoes connects the filters and the three marking buttons, and LigaDocumentos
    // connects the two that generate documents.
    btFiltro = Botao(barra, "btFiltro", "Não processadas", "Apresentar somente parcelas não processadas", true);
    btFiltraDoc = Botao(barra, "btFiltraDoc", "Do documento", "Visualiza somente parcelas relacionadas ao documento", true);
    btFiltraSel = Botao(barra, "btFiltraSel", "Selecionadas", "Apresentar somente parcelas selecionadas para processar", true);
    btProcessa = Botao(barra, "btProcessa", "Gera documento", "Gera documento");
    btGerar = Botao(barra, "btGerar", "Um por item", "Gera documento para cada item selecionado.");
    bt_Inverter = Botao(barra, "bt_Inverter", "Inverter", "Inverte a seleção atual.");
    bt_MarcaTodos = Botao(barra, "bt_MarcaTodos", "Marcar todos", "Marca todos os campos Pagar como selecionado.");
    bt_DesmarcaTodos = Botao(barra, "bt_DesmarcaTodos", "Desmarcar todos", "Desmarca todos os campos Pagar selecionados.");
    for (QToolButton* b : {btFiltro, btFiltraDoc, btFiltraSel, btProcessa, btGerar, bt_Inverter, bt_MarcaTodos, bt_DesmarcaTodos})
        l->addWidget(b);
}

void TfrmContasAPagar::MontaAbaixoGrade(QVBoxLayout* l)
{
    // The layout must already be installed on a widget, since that widget becomes the parent of
    // the controls created here.
    QWidget* w = l->parentWidget();
    MontaDocumentos(l);
    l->addWidget(new QLabel(N("Saldo C/C"), w));
    grdSaldoCC = new TZGrade(w);
    grdSaldoCC->setObjectName(N("grdSaldoCC"));
    grdSaldoCC->setMaximumHeight(140);
    l->addWidget(grdSaldoCC);
    LocateTimer = new QTimer(this);
    LocateTimer->setObjectName(N("LocateTimer"));
    LocateTimer->setInterval(500);
    // Single shot with restart: each start() begins the 500 ms again. Moving through ten rows at
    // 100 ms each therefore causes one search in the other grid, half a second after the last
    // move.
    LocateTimer->setSingleShot(true);
}

void TfrmContasAPagar::MontaGrade()
{
    // Builds a column description as field, width, title and read-only flag separated by tabs:
    // c("CODFIL", 4, "Filial", true) gives CODFIL, 4, Filial, T. The order of the descriptions is
    // the order passed to the grid.
    const auto c = [](const char* campo, int largura, const char* titulo, bool leitura) {
        return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + QLatin1Char('\t')
               + (leitura ? QLatin1Char('T') : QLatin1Char('F'));
    };
    grdItens->SetSelected(
        {c("VIRTUAL", 5, "Pagar", false), c("FLGEST", 3, "", true), c("NOMCLI", 25, "Razão Social", true),
         c("ULTNOM", 20, "Nome Fantasia", true), c("CODFIL", 4, "Filial", true), c("CODSER", 4, "Série", true),
         c("SUBSER", 4, "Subsérie", true), c("NUMNOT", 9, "Nº da~Nota", true), c("DATCMP", 10, "Compra", true),
         c("VLRLIQ", 11, "Valor~Líquido", true), c("NUMPAR", 5, "Nº da~Parcela", true),
         c("SUBPAR", 5, "Nº da~Subparcela", true), c("DATVEN", 10, "Vencimento", true), c("DATPGT", 10, "Pagamento", true),
         c("VLRPAR", 11, "Valor Parcela~(Moeda Original)", true), c("DESMOE", 10, "Moeda", true),
         c("VLRCOR", 11, "Valor Corrigido~(Moeda Corrente)", true), c("VLRPGT", 11, "Valor Pago~(Moeda Corrente)", false),
         c("VLRDIF", 11, "Saldo~(Moeda Original)", false), c("VLRDES", 11, "Desc/Acrésc~(Moeda Corrente)", true),
         c("PARCIAL", 5, "Parcial", true), c("DATPRX", 10, "Próximo~Vencimento", false),
         c("NOMPRG", 12, "Programada por", true), c("NOMAUT", 12, "Autorizada por", true),
         c("DOCPGT", 12, "Nº Documento", false), c("AUTBAN", 20, "Autenticação Bancária", false)});
    grdItens->SetDataSet(m_dm->DimContas);
    grdItens->DefineColunaMarca(N("VIRTUAL"));
    // The footers are plain text, filled by AtualizaRodapes from totals kept in the data module;
    // the grid is not asked to add anything up.
    grdItens->DefineRodape(N("VLRCOR"), rfTexto, QString());
    grdItens->DefineRodape(N("VLRPGT"), rfTexto, QString());
    grdSaldoCC->ReadOnly = true;
    grdSaldoCC->SetSelected({c("CODFIL", 5, "Cód. Filial", true), c("NOMCLI", 40, "Nome/Razão Social", true),
                             c("VSALDO", 14, "Saldo", true)});
    grdSaldoCC->SetDataSet(m_dm->vt_SaldoCC);
    grdSaldoCC->DefineRodape(N("VSALDO"), rfTexto, QString());
}


void TfrmContasAPagar::LigaBotoes()
{
    // The fourth toggle, btFiltraPar, is connected in LigaDocumentos because its filter needs the
    // key of the current document.
    for (QToolButton* b : {btFiltro, btFiltraSel, btFiltraDoc})
        connect(b, &QToolButton::clicked, this, [this, b] { AlternaFiltro(b); });
    connect(bt_MarcaTodos, &QToolButton::clicked, this, [this] { ExecutaEmLote(&TdmContasAPagar::MarcaTodos); });
    connect(bt_DesmarcaTodos, &QToolButton::clicked, this, [this] { ExecutaEmLote(&TdmContasAPagar::DesmarcaTodos); });
    connect(bt_Inverter, &QToolButton::clicked, this, [this] { ExecutaEmLote(&TdmContasAPagar::Inverte); });
}

void TfrmContasAPagar::ExecutaEmLote(void (TdmContasAPagar::*acao)())
{
    // A batch writes the mark of many rows. With the flag up, the ValorAlterado and CelulaAlterada
    // handlers ignore those writes, and edit rights and totals are refreshed once at the end
    // instead of once per row.
    m_aplicando = true;
    (m_dm->*acao)();
    m_aplicando = false;
    AtualizaEdicao();
    // This also sets the generation buttons from the pending count, so the enabling below has to
    // come after it.
    AtualizaRodapes();
    // After a run over every row the generation buttons are offered (generating with nothing
    // pending tells so); mark all and invert offer the pending-only filter too.
    btProcessa->setEnabled(true);
    btGerar->setEnabled(true);
    if (acao != &TdmContasAPagar::DesmarcaTodos)
        btFiltraSel->setEnabled(true);
}

void TfrmContasAPagar::LigaGrade()
{
    connect(m_dm->DimContas, &TZQuery::ValorAlterado, this, [this](int linha, int coluna, const QVariant& anterior) {
        if (!m_aplicando)
            AplicaRegra(linha, coluna, anterior);
    });
    // A row change of the focused documents grid restarts the timer that moves the other grid.
    connect(m_dm->Documentos, &TZQuery::CursorMovido, this, [this] {
        // The focus test stops an echo: when the timer moves the documents to follow the
        // installments, the focus is in the other grid and the timer is not started again.
        if (grdDocs && grdDocs->hasFocus())
            LocateTimer->start();
    });
    // A value typed in a cell: the row rules run at once, on the row being edited.
    connect(grdItens->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int coluna) {
        // The name is put in upper case because the rules compare it with upper-case literals.
        if (!m_aplicando)
            RegraDigitada(m_dm->DimContas->Fields(coluna).FieldName().toUpper());
    });
}

// "btFiltraDoc": the documents grid shows only the current installment's document.
void TfrmContasAPagar::FiltraDocumentoDaParcela()
{
    TZQuery* p = m_dm->DimContas;
    // With the button up, or with no current installment, the call goes out with false and empty
    // keys, which releases the documents filter. The same method therefore serves to apply and to
    // remove it.
    const bool liga = btFiltraDoc->isChecked() && p->Active() && !p->IsEmpty();
    m_dm->FiltraDocumentos(liga, liga ? p->FieldByName(N("FILDOP")).AsString() : QString(),
                           liga ? p->FieldByName(N("SEQDOP")).AsString() : QString());
}

void TfrmContasAPagar::LinhaMudou()
{
    // Edit rights belong to the row but are stored on the fields, so they must be worked out again
    // on every row change; the timer then brings the documents grid to the matching record.
    FiltraDocumentoDaParcela();
    AtualizaEdicao();
    LocateTimer->start();
}

// The grid wrote a value: the row rules decide what stands.
void TfrmContasAPagar::AplicaRegra(int linha, int coluna, const QVariant& anterior)
{
    TZQuery* q = m_dm->DimContas;
    const QString campo = q->Fields(coluna).FieldName().toUpper();
    // Only the mark is handled here. Other columns fall through without effect because
    // RegraDigitada receives them from the grid's model.
    if (campo == QLatin1String("VIRTUAL")) {
        const bool marcar = q->ValorLinha(linha, coluna).toString() == QLatin1String("T");
        m_aplicando = true;
        // The old mark is put back before the rule runs, so the module starts from the row as it
        // was before the click and sets the mark itself. Ticking a row arrives with "T" in the
        // cell: marcar becomes true, the cell returns to its earlier value, and MarcaLinha
        // decides.
        q->DefineValorMemoria(linha, coluna, anterior);
        // linha counts from 0 and the record number from 1, so grid row 4 is record 5. The move is
        // needed because MarcaLinha and DesmarcaLinha take no row and work on the current one.
        q->SetRecNo(linha + 1);
        if (marcar)
            m_dm->MarcaLinha();
        else
            m_dm->DesmarcaLinha();
        m_aplicando = false;
        AtualizaEdicao();
        AtualizaRodapes();
        return;
    }
}

// A typed cell: a row tied to a document is frozen (the edit is undone); a paid value or a
// balance follows the value rules, a next due date the due-date rule.
void TfrmContasAPagar::RegraDigitada(const QString& campo)
{
    TZQuery* d = m_dm->DimContas;
    if (!d->Active() || d->IsEmpty() || campo == QLatin1String("VIRTUAL"))
        return;
    m_aplicando = true;
    // A row with no branch is treated like a tied one: what was typed is cancelled, provided the
    // dataset is still editing. DOCPGT and AUTBAN match none of the branches below, so on a free
    // row they stay as typed.
    if (d->FieldByName(N("CODFIL")).AsString().isEmpty() || m_dm->Vinculada()) {
        if (d->State() != TZDataSetState::dsBrowse)
            d->Cancel();
    } else if (campo == QLatin1String("VLRPGT")) {
        m_dm->AlteraValorPago(d->FieldByName(campo).AsCurrency());
    } else if (campo == QLatin1String("VLRDIF")) {
        m_dm->AlteraSaldo(d->FieldByName(campo).AsCurrency());
    } else if (campo == QLatin1String("DATPRX")) {
        m_dm->AlteraProximoVencimento(d->FieldByName(campo).AsDateTime());
    }
    m_aplicando = false;
    AtualizaEdicao();
    AtualizaRodapes();
}

// Colours of the installment grid: only the typed columns may be light, and not in a row tied
// to a document; a pending row is bold with its typed cells on the hint colour.
void TfrmContasAPagar::CoresCelula(const QString& campo, TZAparenciaCelula& a)
{
    // The steps are layered and a later one overrides an earlier one, so their order is part of
    // the rule. The three row states take no row argument, so the dataset has to stand on the row
    // being painted.
    const QColor botao = palette().color(QPalette::Button);
    const bool digitavel = CamposDigitaveis().contains(campo);
    const bool pendente = m_dm->Pendente(), vinculada = m_dm->Vinculada(), marcada = m_dm->Marcada();
    const bool selecionada = CelulaSelecionada(campo);
    if (!digitavel || vinculada)
        a.fundo = botao;
    QFont negrito = grdItens->font();
    negrito.setBold(true);
    if (vinculada && selecionada) {
        a.DefineFonte(negrito);
        a.texto = palette().color(QPalette::WindowText);
    }
    // In a pending row that is not tied, an unselected VLRPGT becomes bold on the hint colour,
    // while NOMCLI becomes bold but keeps the button background. VIRTUAL is not made bold here.
    if (pendente) {
        if (campo != QLatin1String("VIRTUAL"))
            a.DefineFonte(negrito);
        if (digitavel && !selecionada)
            a.fundo = QColor(255, 255, 225);
    }
    if (marcada && selecionada && !grdItens->hasFocus())
        a.DefineFonte(negrito);
}

// ------------------------------------------------------------------ states

void TfrmContasAPagar::HabilitaTrabalho(bool trabalho)
{
    for (QToolButton* b : {btFiltro, btFiltraSel, btFiltraDoc, bt_Inverter, bt_MarcaTodos, bt_DesmarcaTodos, btFiltraPar,
                           btReplicar, cb_desccc})
        b->setEnabled(trabalho);
    grdDocs->setEnabled(trabalho);
    // Closed in both states; AtualizaContaBancaria opens it when the current document's kind calls
    // for an account.
    cd_cbp->setEnabled(false);
    // Has to come last, since it corrects the state the loop gave to btFiltraSel according to the
    // pending count.
    AtualizaBotoesPendentes();
}

void TfrmContasAPagar::AtualizaBotoesPendentes()
{
    const bool ha = m_dm->DimContas->Active() && m_dm->QtdePendentes > 0;
    for (QToolButton* b : {btProcessa, btGerar, btFiltraSel})
        b->setEnabled(ha);
    // Unmarking the last pending row with "Selecionadas" down would leave an empty list behind a
    // disabled button. The toggle is raised and the filter dropped, so the rows come back.
    if (!ha && btFiltraSel->isChecked()) {
        btFiltraSel->setChecked(false);
        m_dm->AplicaFiltro(TFiltroPagamento::Nenhum);
    }
}

void TfrmContasAPagar::FechaDados()
{
    m_dm->FechaPesquisa();
}

void TfrmContasAPagar::ReiniciaTela()
{
    cd_cbp->clear();
    // setChecked does not emit clicked, so raising the toggles here starts no filtering.
    for (QToolButton* b : {btFiltro, btFiltraSel, btFiltraDoc, btFiltraPar})
        b->setChecked(false);
    TfrmBasePagar::ReiniciaTela();
}

void TfrmContasAPagar::AtualizaRodapes()
{
    const auto texto = [](Currency v) { return FormatFloat(N("#,##0.00"), v.ParaReal()); };
    grdItens->DefineTextoRodape(N("VLRCOR"), texto(m_dm->TotalCorrigido));
    grdItens->DefineTextoRodape(N("VLRPGT"), texto(m_dm->TotalPago));
    grdSaldoCC->DefineTextoRodape(N("VSALDO"), texto(m_dm->TotalSaldoCC));
    // With the installments closed, the buttons keep the state they already have.
    if (m_dm->DimContas->Active())
        AtualizaBotoesPendentes();
    // Row colours depend on the pending and marked states, which change together with these
    // totals.
    grdItens->AtualizaCores();
}

void TfrmContasAPagar::AlternaFiltro(QToolButton* botao)
{
    for (QToolButton* b : {btFiltro, btFiltraSel, btFiltraDoc, btFiltraPar})
        if (b != botao)
            b->setChecked(false);
    // Comes after the other toggles are raised, because it reads btFiltraDoc: pressing another
    // filter thereby releases the documents filter too.
    FiltraDocumentoDaParcela();
    // btFiltraDoc narrows the documents grid and not the installments, so pressing it gives Nenhum
    // here, as does releasing a toggle.
    TFiltroPagamento filtro = TFiltroPagamento::Nenhum;
    if (botao->isChecked())
        filtro = botao == btFiltro ? TFiltroPagamento::NaoProcessadas
                 : botao == btFiltraSel ? TFiltroPagamento::Selecionadas
                                        : TFiltroPagamento::Nenhum;
    m_dm->AplicaFiltro(filtro);
    grdItens->setFocus();
}

bool TfrmContasAPagar::AbreParceiro(const QString& filcli, const QString& codcli, QString& nome)
{
    // When the partner is not found, nome is left as the caller passed it.
    if (!m_dm->AbreParceiro(filcli, codcli))
        return false;
    nome = m_dm->Parceiro->FieldByName(N("NOMCLI")).AsString();
    return true;
}

// ------------------------------------------------------------------ search, cancel, OK

TCriteriosPagamento TfrmContasAPagar::CriteriosPagamento(const TCriteriosParcelas& c) const
{
    TCriteriosPagamento p;
    // Copies the whole base part in one assignment, so a field added to TCriteriosParcelas comes
    // along without a change here. ValidaPesquisa and ExecutaPesquisa both use this method and so
    // work on the same kind of criteria.
    static_cast<TCriteriosParcelas&>(p) = c;
    p.dataPagamento = DtPgto->date();
    return p;
}

QString TfrmContasAPagar::ValidaPesquisa(const TCriteriosParcelas& c) const
{
    return ValidaPesquisaPagamento(CriteriosPagamento(c));
}

int TfrmContasAPagar::ExecutaPesquisa(const TCriteriosParcelas& c)
{
    return m_dm->Pesquisa(CriteriosPagamento(c));
}

// The list opens showing only the rows not yet tied to a document.
void TfrmContasAPagar::AposPesquisa()
{
    // Checking the button in code emits no clicked, so the filter has to be applied by the
    // explicit call that follows.
    btFiltro->setChecked(true);
    AlternaFiltro(btFiltro);
    AtualizaEdicao();
}

bool TfrmContasAPagar::ConfirmaCancelamento()
{
    // The documents are asked for pending changes only when open. With nothing changed in the
    // three datasets, the cancel goes through without a question.
    const bool alterado = m_dm->DimContas->UpdatesPending() || m_dm->SubParcela->UpdatesPending()
                          || (m_dm->Documentos->Active() && m_dm->Documentos->UpdatesPending());
    return !alterado
           || MostraMensagem(N("Foram alterados dados do pagamento. Deseja abandonar as alterações?"),
                             N("Abandono de alteração"), 3)
                  == idYes;
}

bool TfrmContasAPagar::Grava()
{
    return GravaPagamento();
}

void TfrmContasAPagar::AoFechar()
{
    m_dm->Parceiro->Close();
}

// Paid value, balance and next due date are typed only by a user holding permission 48, and
// never on a row tied to a document.
void TfrmContasAPagar::AtualizaEdicao()
{
    TZQuery* q = m_dm->DimContas;
    if (!q->Active())
        return;
    // ReadOnly applies to the field as a whole, so it holds for the current row only and is set
    // again when the row changes. On a free row, a user without permission 48 can still type
    // DOCPGT and AUTBAN but not the three values.
    const bool editavel = m_dm->ValoresEditaveis();
    for (const char* c : {"VLRPGT", "VLRDIF", "DATPRX"})
        if (TZField* f = q->FindField(N(c)))
            f->ReadOnly = !editavel;
    // A row tied to a document is frozen: its document number and authentication too.
    const bool vinculada = m_dm->Vinculada();
    for (const char* c : {"DOCPGT", "AUTBAN"})
        if (TZField* f = q->FindField(N(c)))
            f->ReadOnly = vinculada;
}
