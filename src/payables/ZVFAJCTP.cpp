/*
 * Shows the installments of qrDin_Contas in an editable grid and passes each edit to the rules of
 * TdmAjuste. Searching, saving and resetting are driven through TfrmBasePagar, whose hooks are
 * overridden here. Edits arrive on two paths: ValorAlterado handles the mark column through
 * AplicaRegra, and CelulaAlterada handles a typed due date or value through RegraDigitada. While
 * the window or the module writes to the dataset itself, m_aplicando is raised so that neither
 * path mistakes those writes for user edits. After a change, AtualizaRodapes redraws the totals,
 * and AtualizaEdicao follows the mark of the current row.
 */
#include "ZVFAJCTP.h"

#include "ZVCGrade.h"
#include "ZVDAJCTP.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// Being a static object, it registers the factory during program initialisation. A window made
// this way receives no module and so falls back to CriaDmAjuste().
static TRegistraJanela s_registro("frmAjuste", [](QWidget* pai) -> QWidget* { return new TfrmAjuste(pai); });

namespace {

// Titles and messages carry accents, as in "Razão Social", so literals are decoded explicitly as
// UTF-8.
QString N(const char* t) { return QString::fromUtf8(t); }

QToolButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    return b;
}

} // namespace

TfrmAjuste::TfrmAjuste(QWidget* pai, TdmAjuste* dm)
    : TfrmBasePagar(pai, N("frmAjuste"), N("Ajuste de Contas a Pagar")), m_dm(dm ? dm : CriaDmAjuste())
{
    m_dm->FilialUsuario = FilialUsuario;
    m_dm->CodigoUsuario = CodigoUsuario;
    // Must come before the lines below: the check box, dates and buttons are null until the
    // Monta... hooks create them. It is called here and not in the base constructor, where virtual
    // calls would not yet reach this class's overrides.
    MontaTela();
    DicaZoomSemPonto();
    // The period comes back from the values AoFechar stored; without a valid stored date, today is
    // used.
    DtInicial->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo.date() : QDate::currentDate());
    DtFinal->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo.date() : QDate::currentDate());
    connect(CheckBoxPer, &QCheckBox::toggled, this, [this](bool ligado) {
        DtInicial->setEnabled(ligado);
        DtFinal->setEnabled(ligado);
    });
    // toggled fires only on a change, so the state for an unchecked box has to be set by hand
    // once.
    DtInicial->setEnabled(false);
    DtFinal->setEnabled(false);
    connect(btSubDividir, &QToolButton::clicked, this, &TfrmAjuste::btSubDividirClick);
    connect(bt_Inverter, &QToolButton::clicked, this, [this] { ExecutaEmLote(&TdmAjuste::Inverte); });
    connect(bt_MarcaTodos, &QToolButton::clicked, this, [this] { ExecutaEmLote(&TdmAjuste::MarcaTodos); });
    connect(bt_DesmarcaTodos, &QToolButton::clicked, this, [this] { ExecutaEmLote(&TdmAjuste::DesmarcaTodos); });
    // The window does not own the module, which may outlive it. Passing this as the context object
    // drops the connection when the window is destroyed.
    connect(m_dm->qrDin_Contas, &TZQuery::ValorAlterado, this, [this](int linha, int coluna, const QVariant& anterior) {
        if (!m_aplicando)
            AplicaRegra(linha, coluna, anterior);
    });
    // A date or value typed in a cell: its rule runs at once, on the row being edited.
    connect(grdItens->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int coluna) {
        if (!m_aplicando)
            RegraDigitada(m_dm->qrDin_Contas->Fields(coluna).FieldName().toUpper());
    });
}

// "Financeiro" shows the entries of the row's purchase.
QString TfrmAjuste::OrigemFinanceiro() const { return N("COM"); }

TfrmAjuste::~TfrmAjuste() = default;

TZQuery* TfrmAjuste::Itens() const { return m_dm->qrDin_Contas; }

// DATVEN and VLRPAR are listed here but stay locked until the row is marked, see AtualizaEdicao.
// CoresCelula uses the same list to choose the light cells.
QStringList TfrmAjuste::ColunasEditaveis() const { return {N("VIRTUAL"), N("DATVEN"), N("VLRPAR"), N("AUTBAN")}; }

QStringList TfrmAjuste::Ordenacoes() const { return ItensOrdenacaoPagar(true); }

// linha is both input and output: it enters as the first free grid row and leaves past the last
// one used. Entering with 4, the check box takes row 4, the start date 5 and the end date 6, and
// linha leaves as 7.
void TfrmAjuste::MontaCriteriosExtras(QGridLayout* rodape, int& linha)
{
    CheckBoxPer = new QCheckBox(N("Período de Vencimento:"), pnCriterios);
    CheckBoxPer->setObjectName(N("CheckBoxPer"));
    DtInicial = new QDateEdit(pnCriterios);
    DtInicial->setObjectName(N("DtInicial"));
    DtFinal = new QDateEdit(pnCriterios);
    DtFinal->setObjectName(N("DtFinal"));
    for (QDateEdit* d : {DtInicial, DtFinal})
        d->setDisplayFormat(N("dd/MM/yyyy"));
    rodape->addWidget(CheckBoxPer, linha++, 0, 1, 2);
    rodape->addWidget(new QLabel(N("Inicial"), pnCriterios), linha, 0);
    rodape->addWidget(DtInicial, linha++, 1);
    rodape->addWidget(new QLabel(N("Final"), pnCriterios), linha, 0);
    rodape->addWidget(DtFinal, linha++, 1);
}

void TfrmAjuste::MontaBarraExtras(QVBoxLayout* l)
{
    QWidget* barra = pnBarraItens;
    btSubDividir = Botao(barra, "btSubDividir", "Subdividir", "Subdividir parcelas");
    bt_Inverter = Botao(barra, "bt_Inverter", "Inverter", "Inverter a coluna ajustar.");
    bt_MarcaTodos = Botao(barra, "bt_MarcaTodos", "Marcar todos", "Marcar todos os registros da coluna Ajustar.");
    bt_DesmarcaTodos = Botao(barra, "bt_DesmarcaTodos", "Desmarcar todos", "Desmarcar todos os registros da coluna Ajustar.");
    for (QToolButton* b : {btSubDividir, bt_Inverter, bt_MarcaTodos, bt_DesmarcaTodos})
        l->addWidget(b);
}

void TfrmAjuste::MontaGrade()
{
    // Builds one column description with tabs between its parts: field, width, title and a final
    // F. The first column becomes VIRTUAL, 5, Ajustar, F.
    const auto c = [](const char* campo, int largura, const char* titulo) {
        return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + N("\tF");
    };
    grdItens->SetSelected({c("VIRTUAL", 5, "Ajustar"), c("NOMCLI", 30, "Razão Social"), c("ULTNOM", 20, "Nome Fantasia"),
                           c("CODFIL", 4, "Filial"), c("CODSER", 4, "Série"), c("SUBSER", 4, "SubSérie"),
                           c("NUMNOT", 9, "Nº~da Nota"), c("DATCMP", 10, "Compra"), c("VLRLIQ", 12, "Valor~Líquido"),
                           c("NUMPAR", 6, "Nº da~Parcela"), c("SUBPAR", 9, "Nº da~Subparcela"),
                           c("DATVEN", 10, "Vencimento"), c("VLRPAR", 12, "Valor da~Parcela"), c("DESMOE", 10, "Moeda"),
                           c("VLRCOR", 14, "Valor~Corrigido"), c("DOCPGT", 10, "Nº Documento"),
                           c("AUTBAN", 30, "Autenticação Bancária")});
    grdItens->SetDataSet(m_dm->qrDin_Contas);
    grdItens->AllowDelete = false;
    grdItens->AllowInsert = false;
    grdItens->DefineColunaMarca(N("VIRTUAL"));
    // The two footers are plain text: the grid adds up nothing, and AtualizaRodapes writes the
    // module's totals into them.
    grdItens->DefineRodape(N("VLRPAR"), rfTexto, QString());
    grdItens->DefineRodape(N("VLRCOR"), rfTexto, QString());
}

// nome is written only when the partner is found; on false it keeps the caller's value.
bool TfrmAjuste::AbreParceiro(const QString& filcli, const QString& codcli, QString& nome)
{
    if (!m_dm->AbreParceiro(filcli, codcli))
        return false;
    nome = m_dm->Parceiro->FieldByName(N("NOMCLI")).AsString();
    return true;
}

TCriteriosAjuste TfrmAjuste::Criterios(const TCriteriosParcelas& c) const
{
    TCriteriosAjuste a;
    // Assigning through the base reference copies the shared criteria in one step, so only the
    // period remains to be filled. The dates are copied even with the box unchecked; periodo tells
    // whether they count.
    static_cast<TCriteriosParcelas&>(a) = c;
    a.periodo = CheckBoxPer->isChecked();
    a.inicial = DtInicial->date();
    a.final = DtFinal->date();
    return a;
}

QString TfrmAjuste::ValidaPesquisa(const TCriteriosParcelas& c) const { return ValidaPesquisaAjuste(Criterios(c)); }

int TfrmAjuste::ExecutaPesquisa(const TCriteriosParcelas& c)
{
    // Values that change while the rows load must not run the editing rules.
    m_aplicando = true;
    const int linhas = m_dm->Abre(Criterios(c));
    m_aplicando = false;
    return linhas;
}

void TfrmAjuste::AposPesquisa()
{
    AtualizaEdicao();
    AtualizaRodapes();
}

bool TfrmAjuste::Grava()
{
    m_aplicando = true;
    try {
        const bool gravou = m_dm->Grava();
        m_aplicando = false;
        return gravou;
    } catch (const std::exception& e) {
        // The flag is lowered before the reset and the message, so the window reacts to edits
        // again after a failed save. The reset comes first, so the message appears over an already
        // emptied screen.
        m_aplicando = false;
        ReiniciaTela();
        MostraMensagem(QString::fromUtf8(e.what()), N("Erro"), 0);
        return false;
    }
}

// With changes, "Deseja abandonar alterações ?": Yes drops them, No saves them instead.
bool TfrmAjuste::ConfirmaCancelamento()
{
    if (!m_dm->AlteracoesPendentes())
        return true;
    if (MostraMensagem(N("Dados alterados. Deseja abandonar alterações ?"), N("Aviso"), 3) == idNo)
        Grava();
    return true;
}

void TfrmAjuste::FechaDados()
{
    m_aplicando = true;
    m_dm->FechaPesquisa();
    m_aplicando = false;
}

// Switches between choosing criteria and working on rows: the batch buttons are enabled exactly
// when the criteria are not. The dates need a second condition, the checked box, or returning to
// the criteria would enable them for an unused period.
void TfrmAjuste::HabilitaTrabalho(bool trabalho)
{
    for (QToolButton* b : {btSubDividir, bt_Inverter, bt_MarcaTodos, bt_DesmarcaTodos})
        b->setEnabled(trabalho);
    CheckBoxPer->setEnabled(!trabalho);
    DtInicial->setEnabled(!trabalho && CheckBoxPer->isChecked());
    DtFinal->setEnabled(!trabalho && CheckBoxPer->isChecked());
}

void TfrmAjuste::AtualizaRodapes()
{
    const auto texto = [](Currency v) { return FormatFloat(N("#,##0.0000"), v.ParaReal()); };
    grdItens->DefineTextoRodape(N("VLRPAR"), texto(m_dm->TotalParcelas));
    grdItens->DefineTextoRodape(N("VLRCOR"), texto(m_dm->TotalCorrigido));
    // A changed mark also changes the shade of the date and value cells, so the colours are
    // refreshed along with the totals.
    grdItens->AtualizaCores();
}

// "Vencimento" and "Valor da Parcela" follow the current row's mark.
void TfrmAjuste::AtualizaEdicao()
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active() || q->IsEmpty())
        return;
    // ReadOnly belongs to the field, not to the row, so it locks or frees the whole column. It
    // therefore has to be set again whenever the current row or its mark changes, which is why
    // LinhaMudou and the marking paths come here.
    const bool marcada = m_dm->Marcada();
    q->FieldByName(N("DATVEN")).ReadOnly = !marcada;
    q->FieldByName(N("VLRPAR")).ReadOnly = !marcada;
}

void TfrmAjuste::LinhaMudou()
{
    m_dm->EntraCelula();
    AtualizaEdicao();
}

void TfrmAjuste::CoresCelula(const QString& campo, TZAparenciaCelula& a)
{
    bool clara = ColunasEditaveis().contains(campo);
    // An unmarked row shows its date and value in the locked shade, matching what AtualizaEdicao
    // allows.
    if ((campo == QLatin1String("DATVEN") || campo == QLatin1String("VLRPAR")) && !m_dm->Marcada())
        clara = false;
    a.fundo = clara ? palette().color(QPalette::Base) : palette().color(QPalette::Button);
    a.texto = Qt::black;
}

void TfrmAjuste::AplicaRegra(int linha, int coluna, const QVariant& anterior)
{
    TZQuery* q = m_dm->qrDin_Contas;
    const QString campo = q->Fields(coluna).FieldName().toUpper();
    if (campo == QLatin1String("VIRTUAL")) {
        // The wanted mark has to be read now, because the cell is put back to its previous value
        // just below.
        const bool marcar = q->ValorLinha(linha, coluna).toString() == QLatin1String("T");
        m_aplicando = true;
        // The click has already changed the cell. It is undone in memory so that AlteraMarca
        // starts from the old state and makes the change itself, with whatever goes with it.
        // Ticking the row with linha 2 restores the cell, makes record 3 current and calls
        // AlteraMarca(true); linha counts from 0, record numbers from 1.
        q->DefineValorMemoria(linha, coluna, anterior);
        q->SetRecNo(linha + 1);
        m_dm->AlteraMarca(marcar);
        m_aplicando = false;
        AtualizaEdicao();
        AtualizaRodapes();
        return;
    }
}

// A typed due date or value: refused (the value as the cell was entered comes back) or
// taken with the corrected value and the marked totals following.
void TfrmAjuste::RegraDigitada(const QString& campo)
{
    TZQuery* d = m_dm->qrDin_Contas;
    if (!d->Active() || d->IsEmpty() || (campo != QLatin1String("DATVEN") && campo != QLatin1String("VLRPAR")))
        return;
    m_aplicando = true;
    TZField& f = d->FieldByName(campo);
    // An emptied date goes on as an invalid QDateTime. For the value, the null flag travels beside
    // the amount, so that an emptied cell can be told from a typed zero.
    if (campo == QLatin1String("DATVEN"))
        m_dm->AlteraVencimento(f.IsNull() ? QDateTime() : f.AsDateTime());
    else
        m_dm->AlteraValor(f.AsCurrency(), f.IsNull());
    m_aplicando = false;
    AtualizaRodapes();
}

void TfrmAjuste::ExecutaEmLote(void (TdmAjuste::*acao)())
{
    // Without the flag, every row the batch action touches would come back through AplicaRegra,
    // which moves the current record. Edit locks and totals are refreshed once, at the end.
    m_aplicando = true;
    (m_dm->*acao)();
    m_aplicando = false;
    AtualizaEdicao();
    AtualizaRodapes();
}

// Changes no data: it only points the user to the menu option that splits installments.
void TfrmAjuste::btSubDividirClick()
{
    MostraMensagem(N("Para dividir parcelas utilize a opção: \nPrincipal >> A Pagar >> Reparcelamento."), N("Informação"), 2);
}

// Asks only for a change still being typed in the current row.
void TfrmAjuste::closeEvent(QCloseEvent* e)
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (q->Active() && q->State() == TZDataSetState::dsEdit && q->Modified()) {
        const int r = MostraMensagem(N("Dados alterados. Salvar alterações antes de fechar ?"), N("Aviso"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes) {
            // Posting first moves the typed change out of the edit buffer, so the save below
            // includes it.
            q->Post();
            // A save that does not succeed keeps the window open.
            if (!btOkClick()) {
                e->ignore();
                return;
            }
        }
    }
    ReiniciaTela();
    TfrmBasePagar::closeEvent(e);
}

void TfrmAjuste::AoFechar()
{
    // Kept outside the window, so the next one opened starts with this period; see the
    // constructor. Both ends are stored at midnight, since only the date part is read back.
    DataInicialPeriodo = QDateTime(DtInicial->date(), QTime(0, 0));
    DataFinalPeriodo = QDateTime(DtFinal->date(), QTime(0, 0));
}
