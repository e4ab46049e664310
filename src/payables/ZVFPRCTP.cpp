/*
 * Drives the window in which the situation, date and amount of payable installments are set, in a
 * scheduling or an authorising mode that the data module decides. The base window reaches the
 * search, save and cancel steps through the overrides here, which hand the work to m_dm, the
 * holder of rows, rules and totals. A value changed in the grid goes from CelulaAlterada to
 * AplicaRegra, which picks the module's rule for that column. While the module works, m_aplicando
 * is up so its own changes are not taken for typing. AtualizaEdicao and AtualizaRodapes then
 * refresh read-only columns and footers.
 */
#include "ZVFPRCTP.h"

#include "ZVCGrade.h"
#include "ZVDPRCTP.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUProgramacaoPagar.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

// The factory passes no data module, so a window opened by this name gets its module from
// CriaDmProgramacao.
static TRegistraJanela s_registro("frmProgramacao", [](QWidget* pai) -> QWidget* { return new TfrmProgramacao(pai); });

namespace {

// Captions carry accents ("Situação"), so the literals are decoded explicitly as UTF-8.
QString N(const char* t) { return QString::fromUtf8(t); }

// The button belongs to pai through Qt's parent ownership; the caller still has to put it in a
// layout.
QToolButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    return b;
}

// The columns whose change runs a field rule.
const QStringList& CamposComRegra()
{
    // Built on the first call and then shared. The names are in upper case because AplicaRegra
    // upper-cases the field name before looking it up. DOCPGT and DATPRX can be edited too but are
    // left out, so a change there starts no rule.
    static const QStringList c{N("FLGEST"), N("PARCIAL"), N("DATPGT"), N("VLRPGT"), N("VLRDIF")};
    return c;
}

// The situation chosen from its list in the grid (texts shown, codes stored).
TZEditorColuna EditorSituacao(bool autorizacao)
{
    TZEditorColuna situacao;
    situacao.tipo = TZEditorColuna::ecLista;
    for (const auto& [texto, codigo] : ItensSituacaoProgramacao(autorizacao)) {
        // Text and code are appended together: the code at one index belongs to the text at the
        // same index, and adding to one list alone would shift the pairs.
        situacao.itens << texto;
        situacao.valores << codigo;
    }
    return situacao;
}

} // namespace

// A null dm means "create the module"; the delegated constructor therefore receives a usable
// pointer.
TfrmProgramacao::TfrmProgramacao(QWidget* pai, TdmProgramacao* dm)
    : TfrmProgramacao(pai, dm ? dm : CriaDmProgramacao(), N("frmProgramacao"), N("Programação de Pagamentos"))
{
}

// For a derived window with its own name, title and module. Here dm must not be null, because
// Inicia dereferences it at once. Virtual functions called while this constructor runs resolve to
// the versions of this class, not to overrides of the derived window, so differences between the
// modes have to come from Autorizacao().
TfrmProgramacao::TfrmProgramacao(QWidget* pai, TdmProgramacao* dm, const QString& nome, const QString& titulo)
    : TfrmBasePagar(pai, nome, titulo), m_dm(dm)
{
    Inicia();
    DicaZoomSemPonto();
}

TfrmProgramacao::~TfrmProgramacao() = default;

// The order matters: the module gets the user's data first, MontaTela then creates the widgets,
// and only after that can tooltips and connections use them, since the button pointers are null
// until the screen is built.
void TfrmProgramacao::Inicia()
{
    m_dm->FilialUsuario = FilialUsuario;
    m_dm->CodigoUsuario = CodigoUsuario;
    MontaTela();
    // The shared grid draws the state picture in FLGEST with two fixed columns; here the
    // picture is TRAVA's and the situation is picked from its list.
    grdItens->DefineEditorColuna(N("FLGEST"), EditorSituacao(Autorizacao()));
    grdItens->SetColunasFixas(1);
    btCancelar->setToolTip(Autorizacao() ? N("Cancela a edição do(s) pagamento(s). Via teclado use Esc")
                                         : N("Cancela a programação do(s) pagamento(s). Via teclado use Esc"));
    btPesquisar->setToolTip(N("Localiza contas em aberto conforme os dados informados. Via teclado use F4"));
    btOK->setToolTip(Autorizacao() ? N("Aplica alterações ao(s) pagamento(s). Via teclado use F12")
                                   : N("Inicia o(s) pagamento(s). Via teclado use F12."));
    // A value typed, picked or ticked in a cell: the field rules run at once, on the row
    // being edited.
    connect(grdItens->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int coluna) {
        // Without this test, a rule that writes other columns of the row could start further rules
        // from inside itself.
        if (!m_aplicando)
            AplicaRegra(coluna);
    });
    connect(btDesfazer, &QToolButton::clicked, this, &TfrmProgramacao::btDesfazerClick);
    connect(sbAplica, &QToolButton::clicked, this, &TfrmProgramacao::sbAplicaClick);
    // Both buttons exist only when scheduling; MontaBarraExtras leaves the pointers null in the
    // authorisation.
    if (bt_MarcTodos) {
        connect(bt_MarcTodos, &QToolButton::clicked, this, [this] { ExecutaEmLote(&TdmProgramacao::MarcaTodos); });
        connect(bt_DesTodos, &QToolButton::clicked, this, [this] { ExecutaEmLote(&TdmProgramacao::DesmarcaTodos); });
    }
}

// The mode is asked of the module each time instead of being kept here, so window and module
// cannot disagree. It also makes the answer available during construction.
bool TfrmProgramacao::Autorizacao() const { return m_dm->Autorizacao(); }

TZQuery* TfrmProgramacao::Itens() const { return m_dm->qrDin_Contas; }

QStringList TfrmProgramacao::ColunasEditaveis() const
{
    // This is the widest set of columns open to typing. AtualizaEdicao narrows it for the current
    // row by making VLRPGT, VLRDIF, PARCIAL and DATPRX read-only.
    return {N("FLGEST"), N("DOCPGT"), N("VLRPGT"), N("VLRDIF"), N("PARCIAL"), N("DATPGT"), N("DATPRX")};
}

QVector<TSituacaoPagar> TfrmProgramacao::Situacoes() const { return SituacoesProgramacao(Autorizacao()); }

QStringList TfrmProgramacao::Ordenacoes() const { return ItensOrdenacaoPagar(true); }

void TfrmProgramacao::MontaGrade()
{
    const auto c = [](const char* campo, int largura, const char* titulo) {
        // A column is one tab-separated text of field, width, title and a closing F: c("CODFIL",
        // 4, "Filial") gives CODFIL, 4, Filial and F. A tab inside a title would break the split.
        return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + N("\tF");
    };
    QStringList colunas{c("TRAVA", 2, " "),           c("FLGEST", 12, "Situação"),  c("NOMCLI", 44, "Razão Social"),
                        c("ULTNOM", 30, "Nome Fantasia"), c("CODFIL", 4, "Filial"),   c("CODSER", 4, "Série"),
                        c("SUBSER", 4, "Subsérie"),   c("NUMNOT", 8, "Nº~da Nota"),    c("DATCMP", 10, "Compra"),
                        c("VLRLIQ", 10, "Valor~Líquido"), c("NUMPAR", 6, "Nº da~Parcela"), c("SUBPAR", 9, "Nº da~Subparcela"),
                        c("DATVEN", 10, "Vencimento"), c("DATPGT", 10, "Pagamento"), c("VLRPAR", 10, "Valor da~Parcela"),
                        c("DESMOE", 10, "Moeda"),     c("VLRCOR", 14, "Valor~Corrigido"), c("VLRPGT", 14, "Valor~Autorizado"),
                        c("VLRDIF", 10, "Saldo"),     c("PARCIAL", 5, "Parcial"),  c("DATPRX", 10, "Próximo~Vencimento"),
                        c("NOMPRG", 10, "Programada por")};
    // NOMAUT has to be appended here, between the two groups, to stand right after NOMPRG; DOCPGT
    // and OBSFAT follow in both modes.
    if (Autorizacao())
        colunas << c("NOMAUT", 10, "Autorizada por");
    colunas << c("DOCPGT", 8, "Nº Documento") << c("OBSFAT", 50, "Observação ~Fatura");
    grdItens->SetSelected(colunas);
    grdItens->SetDataSet(m_dm->qrDin_Contas);
    grdItens->SetColunasFixas(1);
    // These windows delete no installment.
    grdItens->AllowDelete = false;
    grdItens->AllowInsert = false;
    grdItens->DefineColunaFiguraLinha(N("TRAVA"), [this](int linha) {
        TZQuery* q = m_dm->qrDin_Contas;
        // The value is read by row number because painting covers rows other than the current one.
        // A row with FLGEST "A" gets picture 29, the others get -1.
        return q->ValorLinha(linha, q->IndiceCampo(N("FLGEST"))).toString() == QLatin1String("A") ? 29 : -1;
    });
    grdItens->DefineEditorColuna(N("FLGEST"), EditorSituacao(Autorizacao()));
    grdItens->DefineColunaMarca(N("PARCIAL"));
    // The footers start empty and receive their text from AtualizaRodapes, which takes the totals
    // kept by the module.
    grdItens->DefineRodape(N("VLRCOR"), rfTexto, QString());
    grdItens->DefineRodape(N("VLRPGT"), rfTexto, QString());
}

void TfrmProgramacao::MontaBarraExtras(QVBoxLayout* l)
{
    QWidget* barra = pnBarraItens;
    // The name stays btDesfazer in both modes; only caption and hint differ.
    btDesfazer = Autorizacao() ? Botao(barra, "btDesfazer", "Desfaz", "Retorna a situação original da conta atual.")
                               : Botao(barra, "btDesfazer", "Desfazer",
                                       "Retorna a situação original da conta atual. Via Teclado use ESC.");
    l->addWidget(btDesfazer);
    // Leaving here keeps bt_MarcTodos and bt_DesTodos null, which is why Inicia and
    // HabilitaTrabalho test them before use.
    if (Autorizacao())
        return;
    bt_MarcTodos = Botao(barra, "bt_MarcTodos", "Marcar todos",
                         "Marca a coluna Parcial em todos os registros, apenas\npara registros que estejam com situação "
                         "como Programadas.\nSaldo precisa ser maior que zero.");
    bt_DesTodos = Botao(barra, "bt_DesTodos", "Desmarcar todos",
                        "Desmarca a coluna Parcial em todos os registros, apenas\npara registros que estejam com situação "
                        "como Programadas.\nSaldo precisa ser igual a zero.");
    l->addWidget(bt_MarcTodos);
    l->addWidget(bt_DesTodos);
}

void TfrmProgramacao::MontaAbaixoGrade(QVBoxLayout* l)
{
    auto* grupo = new QGroupBox(N("Situação"), l->parentWidget());
    auto* h = new QHBoxLayout(grupo);
    DBFLGESTTODOS = new QComboBox(grupo);
    DBFLGESTTODOS->setObjectName(N("DBFLGESTTODOS"));
    // The code travels as item data, and sbAplicaClick reads it back with currentData(); the
    // visible text is never interpreted.
    for (const auto& [texto, codigo] : ItensSituacaoProgramacao(Autorizacao()))
        DBFLGESTTODOS->addItem(texto, codigo);
    // No situation is preselected, so applying one to the whole grid takes a deliberate choice.
    // With index -1, currentData() is invalid and converts to an empty string.
    DBFLGESTTODOS->setCurrentIndex(-1);
    sbAplica = Botao(grupo, "sbAplica", "&Aplicar",
                     Autorizacao() ? "Aplica alterações a todo(s) o(s) pagamento(s). Via teclado use F12"
                                   : "Aplicar alteração de situação para todos os pagamentos da grade.");
    h->addWidget(DBFLGESTTODOS);
    h->addWidget(sbAplica);
    h->addStretch();
    l->addWidget(grupo);
}

// nome is written only after the module has opened the partner; on failure the caller's text stays
// as it was.
bool TfrmProgramacao::AbreParceiro(const QString& filcli, const QString& codcli, QString& nome)
{
    if (!m_dm->AbreParceiro(filcli, codcli))
        return false;
    nome = m_dm->Parceiro->FieldByName(N("NOMCLI")).AsString();
    return true;
}

// The method is const yet resets the combo: constness covers the pointer held by the window, not
// the widget it points to.
QString TfrmProgramacao::ValidaPesquisa(const TCriteriosParcelas& c) const
{
    // The authorisation clears the choice of "&Aplicar" before anything else of a search.
    if (Autorizacao())
        DBFLGESTTODOS->setCurrentIndex(-1);
    return ValidaPesquisaProgramacao(c, !Autorizacao());
}

int TfrmProgramacao::ExecutaPesquisa(const TCriteriosParcelas& c)
{
    // Opening the query replaces the rows, and changes signalled meanwhile must not run field
    // rules as if they had been typed.
    m_aplicando = true;
    const int linhas = m_dm->Abre(c);
    m_aplicando = false;
    return linhas;
}

// Scheduling asks "Pesquisa pedido" without a complete supplier filter (a half-filled one
// was refused before); the authorisation only when the supplier box is not checked, a
// blank supplier field just leaving the supplier out.
bool TfrmProgramacao::PerguntaPesquisaLonga(const TCriteriosParcelas& c) const
{
    return Autorizacao() ? !c.parceiro : TfrmBasePagar::PerguntaPesquisaLonga(c);
}

void TfrmProgramacao::AposPesquisa()
{
    // Every amount of the authorisation keeps its four decimals, a zero corrected value
    // still reading "<Sem Câmbio>".
    if (Autorizacao())
        m_dm->qrDin_Contas->FieldByName(N("VLRCOR")).DisplayFormat = N("#,##0.0000;-#,##0.0000;<Sem Câmbio>");
    // Fields and totals now belong to the new result, so typing permissions and footers are worked
    // out again before the user touches a row.
    AtualizaEdicao();
    AtualizaRodapes();
}

bool TfrmProgramacao::Grava()
{
    m_aplicando = true;
    try {
        const bool gravou = m_dm->Grava();
        // The flag is lowered on both the normal and the error path. If it stayed up, typed values
        // would skip their rules until some later operation lowered it.
        m_aplicando = false;
        return gravou;
    } catch (const std::exception& e) {
        // Rolled back and the work dropped: back to the search state, then the error.
        m_aplicando = false;
        ReiniciaTela();
        MostraMensagem(QString::fromUtf8(e.what()), N("Erro"), 0);
        return false;
    }
}

bool TfrmProgramacao::ConfirmaCancelamento()
{
    // With nothing pending the answer is true without a question. Otherwise only an explicit Yes
    // allows the cancel; any other result keeps the work.
    if (!m_dm->AlteracoesPendentes())
        return true;
    const QString pergunta = Autorizacao() ? N("Deseja abandonar as alterações?")
                                           : N("Dados alterados. Deseja abandonar alterações ?");
    return MostraMensagem(pergunta, N("Abandono de alteração"), 3) == idYes;
}

void TfrmProgramacao::FechaDados()
{
    m_aplicando = true;
    m_dm->FechaPesquisa();
    m_aplicando = false;
}

void TfrmProgramacao::HabilitaTrabalho(bool trabalho)
{
    // The casts give the list one common element type, as the pointers are of different widget
    // classes. The null test covers the two batch buttons that the authorisation does not have.
    for (QWidget* w : {static_cast<QWidget*>(btDesfazer), static_cast<QWidget*>(DBFLGESTTODOS),
                       static_cast<QWidget*>(sbAplica), static_cast<QWidget*>(bt_MarcTodos),
                       static_cast<QWidget*>(bt_DesTodos)})
        if (w)
            w->setEnabled(trabalho);
}

void TfrmProgramacao::AtualizaRodapes()
{
    // Four decimals are always shown, so an amount of 2.5 keeps two trailing zeros. The totals are
    // the module's, so a rule must have finished before this runs.
    const auto texto = [](Currency v) { return FormatFloat(N("#,##0.0000"), v.ParaReal()); };
    grdItens->DefineTextoRodape(N("VLRCOR"), texto(m_dm->TotalCorrigido));
    grdItens->DefineTextoRodape(N("VLRPGT"), texto(m_dm->TotalPago));
    grdItens->AtualizaCores();
}

// VLRPGT, VLRDIF, PARCIAL and DATPRX are typed only on rows that are not open.
void TfrmProgramacao::AtualizaEdicao()
{
    TZQuery* q = m_dm->qrDin_Contas;
    // Without an open query and a current row there is nothing to ask the module about, and the
    // flags stay as they are.
    if (!q->Active() || q->IsEmpty())
        return;
    // ReadOnly sits on the field and so holds for the whole column. It has to be set again
    // whenever the cursor moves or the situation of the row changes.
    const bool editavel = m_dm->ValoresEditaveis();
    for (const char* campo : {"VLRPGT", "VLRDIF", "PARCIAL"})
        q->FieldByName(N(campo)).ReadOnly = !editavel;
    q->FieldByName(N("DATPRX")).ReadOnly = !editavel;
}

void TfrmProgramacao::LinhaMudou()
{
    // The module is told of the new row first; the permissions are then read from it.
    m_dm->EntraCelula();
    AtualizaEdicao();
}

void TfrmProgramacao::CoresCelula(const QString& campo, TZAparenciaCelula& a)
{
    static const QStringList editaveis{N("DOCPGT"), N("VLRPGT"), N("FLGEST"), N("DATPGT"), N("DATPRX"), N("VLRDIF")};
    const bool aberta = !m_dm->ValoresEditaveis();
    // The editable columns start light, and the three amount and due-date columns lose that when
    // the module refuses values. DOCPGT, FLGEST and DATPGT stay light even then.
    bool clara = editaveis.contains(campo);
    if (aberta && (campo == QLatin1String("VLRPGT") || campo == QLatin1String("DATPRX") || campo == QLatin1String("VLRDIF")))
        clara = false;
    a.fundo = clara ? palette().color(QPalette::Base) : palette().color(QPalette::Button);
    a.texto = Qt::black;
}

// The grid wrote a value into the current row (still in edit): its field rule runs now.
void TfrmProgramacao::AplicaRegra(int coluna)
{
    TZQuery* q = m_dm->qrDin_Contas;
    const QString campo = q->Fields(coluna).FieldName().toUpper();
    // Past this test campo is one of the five names in CamposComRegra. The closing else of the
    // chain below relies on that to mean VLRDIF, so a sixth name added to the list needs its own
    // branch.
    if (!CamposComRegra().contains(campo) || !q->Active() || q->IsEmpty())
        return;
    m_aplicando = true;
    try {
        TZField& f = q->FieldByName(campo);
        // A blank situation is caught before the general FLGEST branch so that it never reaches
        // AlteraSituacao. Scheduling warns and sends the user back to the column; the
        // authorisation accepts the blank silently.
        if (campo == QLatin1String("FLGEST") && f.AsString().trimmed().isEmpty()) {
            if (!Autorizacao()) {
                MostraMensagem(N("Informe uma situação"), N("Aviso"), 1);
                grdItens->VaiParaCampo(N("FLGEST"));
            }
        } else if (campo == QLatin1String("FLGEST"))
            m_dm->AlteraSituacao(f.AsString());
        else if (campo == QLatin1String("PARCIAL"))
            m_dm->AlteraParcial(f.AsString() == QLatin1String("T"));
        else if (campo == QLatin1String("DATPGT"))
            m_dm->AlteraDataPagamento(f.AsDateTime());
        else if (campo == QLatin1String("VLRPGT"))
            m_dm->AlteraValorPago(f.AsCurrency());
        else
            m_dm->AlteraSaldo(f.AsCurrency());
    } catch (const std::exception& e) {
        // A rule that throws is reported and not passed on, so the flag below is still lowered and
        // the screen still refreshed.
        MostraMensagem(QString::fromUtf8(e.what()), N("Erro"), 0);
    }
    m_aplicando = false;
    AtualizaEdicao();
    AtualizaRodapes();
}

// acao is a member of the module such as MarcaTodos. Change signals raised meanwhile are ignored,
// and permissions and footers are refreshed once at the end.
void TfrmProgramacao::ExecutaEmLote(void (TdmProgramacao::*acao)())
{
    m_aplicando = true;
    (m_dm->*acao)();
    m_aplicando = false;
    m_dm->EntraCelula();
    AtualizaEdicao();
    AtualizaRodapes();
}

void TfrmProgramacao::btDesfazerClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    // The shortcut of undoing needs a current row; with an empty result the click does nothing.
    if (!q->Active() || q->IsEmpty())
        return;
    m_aplicando = true;
    m_dm->Desfaz();
    m_aplicando = false;
    AtualizaEdicao();
    q->FieldByName(N("DATPGT")).ReadOnly = !m_dm->ValoresEditaveis();
    AtualizaRodapes();
}

void TfrmProgramacao::sbAplicaClick()
{
    if (!m_dm->qrDin_Contas->Active())
        return;
    m_aplicando = true;
    // The stored code of the chosen item goes to the module, or an empty string when nothing is
    // selected.
    m_dm->AplicaSituacao(DBFLGESTTODOS->currentData().toString());
    m_aplicando = false;
    m_dm->EntraCelula();
    AtualizaEdicao();
    AtualizaRodapes();
}

// Scheduling: with changes, "Salvar alterações antes de fechar ?" (Yes saves and closes
// only when it went through; No runs Cancelar and closes anyway). Authorisation: only
// abandoning is offered, and closing never saves.
void TfrmProgramacao::closeEvent(QCloseEvent* e)
{
    if (m_dm->AlteracoesPendentes()) {
        if (Autorizacao()) {
            if (MostraMensagem(N("Deseja abandonar as alterações?"), N("Abandono de alteração"), 3) != idYes) {
                e->ignore();
                return;
            }
        } else {
            const int r = MostraMensagem(N("Dados alterados. Salvar alterações antes de fechar ?"), N("Aviso"), 4);
            // btOkClick runs only after a Yes, thanks to the short circuit. If it returns false,
            // the window stays open with the data still in it.
            if (r == idCancel || (r == idYes && !btOkClick())) {
                e->ignore();
                return;
            }
            if (r == idNo)
                btCancelarClick();
        }
        // Reached after a successful save, a No or a confirmed abandonment. The screen is reset
        // before the base class handles the event.
        ReiniciaTela();
    }
    TfrmBasePagar::closeEvent(e);
}
