/*
 * Searches paid documents, lets the user pick a cancelling situation for each and hands the
 * choices to the data module to be written. The search criteria and the extra boxes are packed
 * into one TFiltroEstorno, which is first checked and then run; DinDocumentos feeds the upper grid
 * and DinContas the lower one. When the current document changes, its instalments, the situations
 * on offer, the buttons and the footer are refreshed in that order. The flag m_aplicando, shared
 * by the handlers, keeps them quiet while the module itself changes the data.
 */
#include "ZVFESCTP.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDESCTP.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUTelaControles.h"
#include "ZVFVisLctos.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "zvcFiltroData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Registers the factory during static initialisation, so the window can be created by name. The
// factory passes no data module, which makes the constructor fall back on CriaDmEstorno().
static TRegistraJanela s_registro("frmEstorno", [](QWidget* pai) -> QWidget* { return new TfrmEstorno(pai); });

namespace {
// Literals are decoded explicitly as UTF-8, so accented titles such as "Série" do not depend on
// the system's code page.
QString N(const char* t) { return QString::fromUtf8(t); }
// Builds one tab-separated column definition for SetSelected. Coluna("NUMPAR", 6, "Parcela") gives
// NUMPAR, 6, Parcela and T, in that order, with a tab between them.
QString Coluna(const char* campo, int largura, const char* titulo)
{
    return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + N("\tT");
}
} // namespace

TfrmEstorno::TfrmEstorno(QWidget* pai, TdmEstorno* dm)
    : TfrmBasePagar(pai, N("frmEstorno"), N("Estorno de Contas Pagas")), m_dm(dm ? dm : CriaDmEstorno())
{
    // Has to follow the initialisation of m_dm, because MontaGrade and MontaAbaixoGrade bind the
    // grids to its datasets. The lines below already use the check boxes made in
    // MontaCriteriosExtras. A call from the base constructor would not reach these overrides.
    MontaTela();
    // The supplier box of the shared panel has no use here: the payment-document box takes it.
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBoxPar, edParFil, ComboDlgPar, ComboDlgParBotao, DBNOMPAR})
        if (w)
            w->hide();
    if (FiltroData)
        FiltroData->hide();
    for (QCheckBox* ck : {CheckBoxPer, ckPgto, chkTipConta})
        connect(ck, &QCheckBox::toggled, this, [this] { SincronizaFiltros(false); });
    // Boxes that start unchecked emit no toggled signal, so the first enabled state of their
    // fields has to be set by hand.
    SincronizaFiltros(false);
    // A situation chosen in "Estornar" is copied into the document at once.
    connect(grdItens->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int coluna) {
        // Cell changes raised while EscolheSituacao, Pesquisa or Grava is running are not user
        // choices, hence the flag test. Other columns are ignored; the field name is compared in
        // upper case.
        if (m_aplicando || m_dm->DinDocumentos->Fields(coluna).FieldName().toUpper() != QLatin1String("VIRTUAL"))
            return;
        m_aplicando = true;
        m_dm->EscolheSituacao(m_dm->DinDocumentos->FieldByName(N("VIRTUAL")).AsString());
        m_aplicando = false;
    });
}

TfrmEstorno::~TfrmEstorno() = default;

TZQuery* TfrmEstorno::Itens() const { return m_dm->DinDocumentos; }

QStringList TfrmEstorno::ColunasEditaveis() const { return {N("VIRTUAL")}; }

QStringList TfrmEstorno::Ordenacoes() const { return {N("Data x Documento"), N("Documento")}; }

QString TfrmEstorno::OrigemFinanceiro() const { return N("DOP"); }

// linha is the next free grid row, on entry and on return. A label and its field share a row
// because only the second addWidget advances it. Entering with 5, the period box takes row 5, its
// dates 6 and 7, the document group 8 to 11 and the account 12, and linha leaves as 13.
void TfrmEstorno::MontaCriteriosExtras(QGridLayout* rodape, int& linha)
{
    CheckBoxPer = new QCheckBox(N("Período de Pagamento:"), pnCriterios);
    DtInicial = new QDateEdit(pnCriterios);
    DtFinal = new QDateEdit(pnCriterios);
    for (QDateEdit* d : {DtInicial, DtFinal})
        d->setDisplayFormat(N("dd/MM/yyyy"));
    rodape->addWidget(CheckBoxPer, linha++, 0, 1, 2);
    rodape->addWidget(new QLabel(N("Inicial"), pnCriterios), linha, 0);
    rodape->addWidget(DtInicial, linha++, 1);
    rodape->addWidget(new QLabel(N("Final"), pnCriterios), linha, 0);
    rodape->addWidget(DtFinal, linha++, 1);
    ckPgto = new QCheckBox(N("Documento de Pagamento"), pnCriterios);
    // The combo boxes stay empty here; showEvent fills them the first time the window appears.
    edPgtFil = new QComboBox(pnCriterios);
    EditTipoDocumento = new QComboBox(pnCriterios);
    NumeroDocumento = new QLineEdit(pnCriterios);
    rodape->addWidget(ckPgto, linha++, 0, 1, 2);
    rodape->addWidget(new QLabel(N("Filial"), pnCriterios), linha, 0);
    rodape->addWidget(edPgtFil, linha++, 1);
    rodape->addWidget(new QLabel(N("Tipo"), pnCriterios), linha, 0);
    rodape->addWidget(EditTipoDocumento, linha++, 1);
    rodape->addWidget(new QLabel(N("Número"), pnCriterios), linha, 0);
    rodape->addWidget(NumeroDocumento, linha++, 1);
    chkTipConta = new QCheckBox(N("Conta"), pnCriterios);
    lookupContas = new QComboBox(pnCriterios);
    rodape->addWidget(chkTipConta, linha, 0);
    rodape->addWidget(lookupContas, linha++, 1);
}

void TfrmEstorno::MontaAbaixoGrade(QVBoxLayout* area)
{
    grdParcelas = new TZGrade(this);
    grdParcelas->setObjectName(N("grdParcelas"));
    grdParcelas->ReadOnly = true;
    grdParcelas->SetSelected({Coluna("NOMCLI", 44, "Razão Social"), Coluna("ULTNOM", 30, "Nome Fantasia"),
                              Coluna("CODFIL", 4, "Filial"), Coluna("CODSER", 4, "Série"), Coluna("SUBSER", 4, "Subsérie"),
                              Coluna("NUMNOT", 8, "Nº~da Nota"), Coluna("DATCMP", 10, "Compra"),
                              Coluna("VLRLIQ", 10, "Valor~Líquido"), Coluna("NUMPAR", 6, "Nº da~Parcela"),
                              Coluna("SUBPAR", 9, "Nº da~Subparcela"), Coluna("DATVEN", 10, "Vencimento"),
                              Coluna("VLRPAR", 10, "Valor da~Parcela"), Coluna("DESMOE", 10, "Moeda"),
                              Coluna("VLRPGT", 14, "Valor~Pago"), Coluna("APEUSU", 14, "Responsável"),
                              Coluna("NOMPRG", 10, "Programada por"), Coluna("NOMAUT", 10, "Autorizada por"),
                              Coluna("DOCPGT", 8, "Nº Documento")});
    grdParcelas->SetDataSet(m_dm->DinContas);
    // A text footer: what it shows is written by AtualizaRodapes from the module's TotalPago.
    grdParcelas->DefineRodape(N("VLRPGT"), rfTexto);
    grdParcelas->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        a.fundo = palette().color(QPalette::Button);
    };
    btFinanceiroParcelas = new QToolButton(this);
    btFinanceiroParcelas->setObjectName(N("btFinanceiroParcelas"));
    btFinanceiroParcelas->setText(N("Financeiro"));
    btFinanceiroParcelas->setToolTip(N("Visualiza Lançamentos Financeiros"));
    // Starts disabled and is switched on by HabilitaTrabalho once DinContas holds instalments.
    btFinanceiroParcelas->setEnabled(false);
    connect(btFinanceiroParcelas, &QToolButton::clicked, this, [this] {
        TZQuery* q = m_dm->DinContas;
        // The dataset is tested again at the click, since the fields below are read from its
        // current row. Branch, sequence, instalment and sub-instalment together point to one
        // instalment; its origin is "PAG", while OrigemFinanceiro answers "DOP" for the documents.
        if (q->Active() && !q->IsEmpty())
            TfrmVisualisaLctosFinanceiros::ExibeLancamentos(
                N("PAG"), q->FieldByName(N("CODFIL")).AsString(), q->FieldByName(N("SEQUEN")).AsString(),
                q->FieldByName(N("NUMPAR")).AsString(), q->FieldByName(N("SUBPAR")).AsString());
    });
    auto* linha = new QHBoxLayout;
    linha->addWidget(grdParcelas, 1);
    linha->addWidget(btFinanceiroParcelas, 0, Qt::AlignTop);
    area->addLayout(linha);
}

void TfrmEstorno::MontaGrade()
{
    grdItens->SetSelected({Coluna("VIRTUAL", 15, "Estornar"), Coluna("DESDOP", 15, "Descrição do~Documento"),
                           Coluna("NUMDOC", 15, "Número do~Documento"), Coluna("VLRDOC", 10, "Valor do~Documento"),
                           Coluna("FILUSU", 3, "Filial do~Usuário"), Coluna("OBSERV", 10, "Observação"),
                           Coluna("DATPGT", 18, "Data de~Pagamento"), Coluna("TITCTA", 40, "Descrição da~Conta")});
    grdItens->SetDataSet(m_dm->DinDocumentos);
    // Rows come from the search alone, so the grid may neither remove nor add documents.
    grdItens->AllowDelete = false;
    grdItens->AllowInsert = false;
}

// The supplier box is hidden on this screen, so the lookup answers "not found" with an empty name
// for whatever code it gets.
bool TfrmEstorno::AbreParceiro(const QString&, const QString&, QString& nome)
{
    nome.clear();
    return false;
}

// Both ValidaPesquisa and ExecutaPesquisa build their filter here, so the criteria that were
// checked are the ones that get searched. Dates and document fields are copied even when their box
// is unticked; periodo and pgto tell whether they count.
TFiltroEstorno TfrmEstorno::Filtro(const TCriteriosParcelas& c) const
{
    TFiltroEstorno f;
    f.periodo = CheckBoxPer->isChecked();
    f.inicial = DtInicial->date();
    f.final = DtFinal->date();
    f.nota = c.documento;
    f.codfil = c.codfil;
    f.codser = c.codser;
    f.subser = c.subser;
    f.numnot = c.numnot;
    f.numpar = c.numpar;
    f.pgto = ckPgto->isChecked();
    f.parFil = edPgtFil->currentData().toString();
    f.tipo = EditTipoDocumento->currentData().toString();
    f.numero = NumeroDocumento->text();
    f.conta = chkTipConta->isChecked();
    // The item data is the pair stored by showEvent: branch first, sequence second. With no
    // account selected the list comes back empty, and the size test keeps conta[0] and conta[1]
    // from being read out of range.
    const QStringList conta = lookupContas->currentData().toStringList();
    if (f.conta && conta.size() == 2) {
        f.filCta = conta[0];
        f.seqCta = conta[1];
    }
    f.ordenacao = c.ordenacao;
    return f;
}

// The rules live in ValidaPesquisaEstorno, which also fills m_tituloRecusa. That member is mutable
// so this const method can leave the title for TituloRecusaPesquisa.
QString TfrmEstorno::ValidaPesquisa(const TCriteriosParcelas& c) const
{
    return ValidaPesquisaEstorno(Filtro(c), m_tituloRecusa);
}

// Meaningful only after ValidaPesquisa, whose title it reads. "Aviso" gives tipo 1 and other
// titles give 0; an empty title is shown as "Erro".
QString TfrmEstorno::TituloRecusaPesquisa(int& tipo) const
{
    tipo = m_tituloRecusa == QLatin1String("Aviso") ? 1 : 0;
    return m_tituloRecusa.isEmpty() ? N("Erro") : m_tituloRecusa;
}

QString TfrmEstorno::TextoNadaEncontrado() const { return N("Nenhum documento satisfaz a condição"); }

TZQuery* TfrmEstorno::ItensZoom() const { return m_dm->DinContas; }

QString TfrmEstorno::PerguntaFechamento() const
{
    return N("Um ou mais documentos foram alterados. Deseja gravá-los antes de sair da tela?");
}

// The fields of a filter box follow its check box while the panel is writable.
void TfrmEstorno::SincronizaFiltros(bool trabalho)
{
    const std::pair<QCheckBox*, QList<QWidget*>> grupos[] = {
        {CheckBoxPer, {DtInicial, DtFinal}},
        {ckPgto, {edPgtFil, EditTipoDocumento, NumeroDocumento}},
        {chkTipConta, {lookupContas}}};
    for (const auto& [ck, campos] : grupos)
        for (QWidget* w : campos) {
            w->setProperty("Tag", 1);
            w->setEnabled(!trabalho && ck->isChecked());
        }
    // Comes after the loop because the colouring has to see the new enabled states.
    ColoreCamposObrigatorios(pnCriterios);
}

// With trabalho true the criteria are locked and the instalment buttons depend on DinContas; with
// false the criteria reopen and both buttons go off.
void TfrmEstorno::HabilitaTrabalho(bool trabalho)
{
    SincronizaFiltros(trabalho);
    // Zoom and the instalments' "Financeiro" wait for the instalments of a document.
    const bool parcelas = trabalho && m_dm->DinContas->Active() && !m_dm->DinContas->IsEmpty();
    btZoom->setEnabled(parcelas);
    // The button is created in MontaAbaixoGrade, so a call that arrives earlier finds a null
    // pointer.
    if (btFinanceiroParcelas)
        btFinanceiroParcelas->setEnabled(parcelas);
}

// On show: the branch and kind lists, the accounts, the program's period.
void TfrmEstorno::showEvent(QShowEvent* e)
{
    // Qt sends a show event each time the window reappears. Filling the lists once keeps the
    // user's selections and dates on later shows.
    if (!m_preparada) {
        m_preparada = true;
        PreencheComboDominio(edPgtFil, 31);
        PreencheComboDominio(EditTipoDocumento, 41);
        if (!m_dm->TipContas->Active())
            m_dm->TipContas->Open();
        lookupContas->clear();
        // The item data keeps CODFIL before SEQUEN; Filtro reads them by position, so the order
        // must not change.
        for (m_dm->TipContas->First(); !m_dm->TipContas->Eof(); m_dm->TipContas->Next())
            lookupContas->addItem(m_dm->TipContas->FieldByName(N("TITCTA")).AsString(),
                                  QStringList{m_dm->TipContas->FieldByName(N("CODFIL")).AsString(),
                                              m_dm->TipContas->FieldByName(N("SEQUEN")).AsString()});
        lookupContas->setCurrentIndex(lookupContas->count() > 0 ? 0 : -1);
        // The program's period is the starting value; a limit that is not valid is replaced by
        // today's date.
        DtInicial->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo.date() : QDate::currentDate());
        DtFinal->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo.date() : QDate::currentDate());
    }
    TfrmBasePagar::showEvent(e);
}

// Activating the window zeroes the "Valor Pago" total; while a document is listed its instalments'
// total stays, since a zero under paid instalments would misread them.
bool TfrmEstorno::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && m_dm && !(m_dm->DinDocumentos->Active() && !m_dm->DinDocumentos->IsEmpty())) {
        m_dm->TotalPago = Currency();
        AtualizaRodapes();
    }
    return TfrmBasePagar::event(e);
}

// Closing hands the period back to the program.
void TfrmEstorno::AoFechar()
{
    DataInicialPeriodo = DtInicial->date().startOfDay();
    DataFinalPeriodo = DtFinal->date().startOfDay();
    m_dm->TipContas->Close();
}

void TfrmEstorno::AtualizaRodapes()
{
    // The total is shown with four decimals, and the footer is blank while DinContas is closed.
    grdParcelas->DefineTextoRodape(
        N("VLRPGT"), m_dm->DinContas->Active() ? FormatFloat(N("#,##0.0000"), m_dm->TotalPago.ParaReal()) : QString());
}

bool TfrmEstorno::PerguntaPesquisaLonga(const TCriteriosParcelas&) const { return true; }

int TfrmEstorno::ExecutaPesquisa(const TCriteriosParcelas& c)
{
    // Loading the documents can move the current row; with the flag up LinhaMudou returns at once
    // instead of refreshing half-loaded data.
    m_aplicando = true;
    const int n = m_dm->Pesquisa(Filtro(c));
    m_aplicando = false;
    if (n > 0)
        OfereceSituacoes();
    return n;
}

// Rebuilds the pick list of "Estornar" from the module's situacao dataset. The list and the
// read-only mark belong to the whole column, not to one row, so this has to run again for each
// document that becomes current.
void TfrmEstorno::OfereceSituacoes()
{
    TZEditorColuna lista;
    lista.tipo = TZEditorColuna::ecLista;
    for (m_dm->situacao->First(); !m_dm->situacao->Eof(); m_dm->situacao->Next())
        lista.itens << m_dm->situacao->FieldByName(N("DESSTD")).AsString();
    grdItens->DefineEditorColuna(N("VIRTUAL"), lista);
    if (TZField* f = m_dm->DinDocumentos->FindField(N("VIRTUAL")))
        f->ReadOnly = !m_dm->Estornavel;
}

void TfrmEstorno::LinhaMudou()
{
    if (m_aplicando || !m_dm->DinDocumentos->Active())
        return;
    // Must come first: the steps below read the situations, the instalments and TotalPago that
    // belong to the new document.
    m_dm->DocumentoMudou();
    OfereceSituacoes();
    HabilitaTrabalho(true);
    AtualizaZoom();
    AtualizaRodapes();
}

bool TfrmEstorno::Grava()
{
    if (!m_dm->DinDocumentos->Active() || m_dm->DinDocumentos->IsEmpty()) {
        MostraMensagem(N("É preciso fazer uma pesquisa primeiro!"), N("Erro"), 0);
        return false;
    }
    // One document outside the window is enough to stop the whole write: the message is shown and
    // Fecha runs before anything is saved.
    if (!m_dm->ForaDaJanelaFinanceira(FilialAtual).isEmpty()) {
        MostraMensagem(N("Data de Pagamento não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar "
                         "Config em Outros - Filiais!"),
                       N("Aviso"), 1);
        m_dm->Fecha();
        return true; // back to the search state, every choice dropped
    }
    m_aplicando = true;
    try {
        m_dm->Grava();
    } catch (...) {
        // The handlers are released before ReiniciaTela puts the screen back, and the same
        // exception then travels on to the caller.
        m_aplicando = false;
        ReiniciaTela();
        throw;
    }
    m_aplicando = false;
    return true;
}

// True lets the cancellation go ahead. Without changes there is no question, and an answer other
// than idYes keeps the edited choices.
bool TfrmEstorno::ConfirmaCancelamento()
{
    if (!m_dm->Alterado())
        return true;
    return MostraMensagem(N("Foram alterados dados do estorno. Deseja abandonar as alterações?"),
                          N("Abandono de alteração"), 3) == idYes;
}

void TfrmEstorno::FechaDados() { m_dm->Fecha(); }
