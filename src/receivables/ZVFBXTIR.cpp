/*
 * Runs the window in which the user searches open receivable titles, marks them and posts their
 * receipts. It alternates between two states, criteria and result, and HabilitaCriterios derives
 * the state from whether the data module's result query is open. A search opens the query,
 * prepares the rows and unlocks the editable cells; cell changes then come back through the
 * query's signals, which run the branch rule and refresh the footers. Posting and cancelling both
 * end in ReiniciaTela, which closes the query and returns to the criteria. The flag m_marcando
 * silences the change handler while the window itself writes marks.
 */
#include "ZVFBXTIR.h"

#include "ZVCGrade.h"
#include "ZVDBXTIR.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVFVisLctos.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QApplication>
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
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Being a namespace-scope static, this registers the factory during static initialisation. The
// factory passes no data module, so windows made this way use the one from CriaDmRecebeTitulos.
static TRegistraJanela s_registro("frmRecebeTitulos", [](QWidget* pai) -> QWidget* { return new TfrmRecebeTitulos(pai); });

namespace {

constexpr int DominioFiliais = 31;
constexpr int PermissaoReceberTitulos = 20;
// MontaGrade declares these footers and AtualizaRodapes fills them from the same list, so a column
// added here gets both its footer and its total.
const char* const Rodapes[] = {"VLRCOR", "VLRPGT", "VLRLIQ"};
// "Parcial" only shows the state: the balance typed in "Saldo" sets it.
const char* const Editaveis[] = {"VLRPGT", "VLRDIF", "TITCTA", "DATPGT", "DATPRX"};
// This list only paints cells; editing is governed by Editaveis. PARCIAL is painted here and is
// absent from Editaveis, which is why its check box shows the state without accepting input.
const char* const Cinzas[] = {"VIRTUAL", "NOMCLI", "ULTNOM", "CODSER", "SUBSER", "NUMNOT", "VLRLIQ", "NUMPAR",
                              "SUBPAR", "DATVEN", "VLRCOR", "PARCIAL", "CODFIL", "DESMOE", "VLRPAR"};

// Captions in this file carry accented letters stored as UTF-8. Reading them as Latin-1 would turn
// a letter such as "ç" into two characters.
QString N(const char* t) { return QString::fromUtf8(t); }

// A tamanho of 0 leaves the box at Qt's own length limit, as for the read-only partner name, whose
// text comes from the database rather than from typing.
QLineEdit* Edit(QWidget* pai, const char* nome, int tamanho, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    e->setReadOnly(leitura);
    e->setProperty("Tag", leitura ? 0 : 1);
    return e;
}

QToolButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    return b;
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(N(nome));
    d->setDisplayFormat(N("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Changes the look alone, not the enabled state, so callers set the state first and pass it on.
// QWidget::palette() gives a value to copy, hence the setPalette at the end; without it the new
// colour would be lost.
void Pinta(QWidget* w, bool habilitado)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, habilitado ? Qt::white : QApplication::palette().color(QPalette::Button));
    w->setPalette(p);
}

} // namespace

// An injected data module takes precedence, and one is created only when dm is null. Closing the
// window also deletes it, because of WA_DeleteOnClose, so no pointer to it may be kept after
// close().
TfrmRecebeTitulos::TfrmRecebeTitulos(QWidget* pai, TdmRecebeTitulos* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmRecebeTitulos())
{
    setObjectName(N("frmRecebeTitulos"));
    setWindowTitle(N("Baixa de Títulos a Receber"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(MontaCriterios(), 1);
    esquerda->addWidget(MontaBotoes());
    raiz->addLayout(esquerda);
    raiz->addWidget(MontaResultado(), 1);
    // Must follow the Monta calls above: MontaGrade configures the grid that MontaResultado
    // creates, and LigaEventos walks the existing child widgets to install the key filter. A
    // widget created after LigaEventos would miss that filter.
    MontaGrade();
    LigaEventos();
    resize(1200, 720);
    // The receipt date starts at the server's date, so a wrong clock on the workstation does not
    // shift it.
    DtPgto->setDate(ObtemDataHoraServidor().date());
}

TfrmRecebeTitulos::~TfrmRecebeTitulos() = default;

// ------------------------------------------------------------------ layout

QWidget* TfrmRecebeTitulos::MontaCriterios()
{
    pnCriterios = new QGroupBox(N("Condições de Busca"), this);
    pnCriterios->setObjectName(N("pnCriterios"));
    auto* lc = new QVBoxLayout(pnCriterios);

    auto* gd = new QGroupBox(N("Documento:"), pnCriterios);
    auto* ld = new QGridLayout(gd);
    edCODFIL = new QComboBox(gd);
    edCODFIL->setObjectName(N("edCODFIL"));
    // These maximum lengths match the widths used for padding in LigaEventos: 3, 9 and 2 for
    // subseries, number and instalment. The series is limited to 2 characters but is not padded.
    // Change a length and its padding together.
    edCODSER = Edit(gd, "edCODSER", 2);
    edSUBSER = Edit(gd, "edSUBSER", 3);
    edNUMNOT = Edit(gd, "edNUMNOT", 9);
    edNUMPAR = Edit(gd, "edNUMPAR", 2);
    const char* rotulos[] = {"Filial", "Série", "Sub.", "Número", "Parcela"};
    const QList<QWidget*> campos{edCODFIL, edCODSER, edSUBSER, edNUMNOT, edNUMPAR};
    // rotulos and campos are parallel lists: the label at index i captions the box at index i, so
    // both need the same order and the same count.
    for (int i = 0; i < campos.size(); ++i) {
        ld->addWidget(new QLabel(N(rotulos[i]), gd), 0, i);
        ld->addWidget(campos[i], 1, i);
    }
    lc->addWidget(gd);

    auto* gp = new QGroupBox(N("Parceiro:"), pnCriterios);
    auto* lp = new QGridLayout(gp);
    ckParceiro = new QCheckBox(N("Código"), gp);
    ckParceiro->setObjectName(N("ckParceiro"));
    edParFil = new QComboBox(gp);
    edParFil->setObjectName(N("edParFil"));
    ComboDlgPar = Edit(gp, "ComboDlgPar", 6);
    ComboDlgParBotao = Botao(gp, "ComboDlgParBotao", "...", "");
    DBNOMPAR = Edit(gp, "DBNOMPAR", 0, true);
    lp->addWidget(ckParceiro, 0, 0);
    lp->addWidget(edParFil, 0, 1);
    lp->addWidget(ComboDlgPar, 0, 2);
    lp->addWidget(ComboDlgParBotao, 0, 3);
    lp->addWidget(DBNOMPAR, 1, 0, 1, 4);
    lc->addWidget(gp);

    auto* gs = new QGroupBox(N("Situação:"), pnCriterios);
    auto* ls = new QGridLayout(gs);
    ckDesde = new QCheckBox(N("Vencimento desde"), gs);
    ckDesde->setObjectName(N("ckDesde"));
    ckAte = new QCheckBox(N("Vencimento até"), gs);
    ckAte->setObjectName(N("ckAte"));
    dtDesde = Data(gs, "dtDesde");
    dtAte = Data(gs, "dtAte");
    ls->addWidget(ckDesde, 0, 0);
    ls->addWidget(dtDesde, 0, 1);
    ls->addWidget(ckAte, 1, 0);
    ls->addWidget(dtAte, 1, 1);
    lc->addWidget(gs);

    auto* go = new QGroupBox(N("Ordenação"), pnCriterios);
    auto* lo = new QVBoxLayout(go);
    const QStringList ordens = ItensOrdenacaoRecebeTitulos();
    // The position of a button is its meaning: Criterios() sends the checked index as the
    // ordering. The texts from ItensOrdenacaoRecebeTitulos must therefore number at least four and
    // stay in the order the search expects.
    for (int i = 0; i < 4; ++i) {
        rbOrdem[i] = new QRadioButton(ordens[i], go);
        rbOrdem[i]->setObjectName(QStringLiteral("rbOrdem%1").arg(i));
        lo->addWidget(rbOrdem[i]);
    }
    rbOrdem[0]->setChecked(true);
    lc->addWidget(go);

    auto* lpg = new QHBoxLayout;
    lpg->addWidget(new QLabel(N("Pagamento em"), pnCriterios));
    DtPgto = Data(pnCriterios, "DtPgto");
    // Once the date may be blank, btPesquisarClick and btOKClick have to test for it; both take an
    // empty text or the minimum date as blank.
    PermiteDataEmBranco(DtPgto);
    lpg->addWidget(DtPgto);
    lc->addLayout(lpg);
    lc->addStretch(1);
    return pnCriterios;
}

QWidget* TfrmRecebeTitulos::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    const auto botao = [w, l](const char* nome, const char* texto, const char* dica) {
        auto* b = new QPushButton(N(texto), w);
        b->setObjectName(N(nome));
        b->setToolTip(N(dica));
        b->setAutoDefault(false);
        l->addWidget(b);
        return b;
    };
    btCancelar = botao("btCancelar", "&Cancelar", "Cancelar o estorno. Via teclado use Esc.");
    btPesquisar = botao("btPesquisar", "&Pesquisar", "Localizar contas em aberto conforme os dados informados. Via teclado use F4.");
    btOK = botao("btOK", "O&K", "Inicia o(s) pagamento(s). Via teclado use F12.");
    return w;
}

QWidget* TfrmRecebeTitulos::MontaResultado()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QHBoxLayout;
    btZoom = Botao(w, "btZoom", "Zoom", "Ativa exibição detalhada");
    btInverter = Botao(w, "btInverter", "Inverter", "Inverter seleção.");
    btMarcarTodos = Botao(w, "btMarcarTodos", "Marcar", "Marcar todos");
    btDesmarcarTodos = Botao(w, "btDesmarcarTodos", "Desmarcar", "Desmarcar todos");
    btFinanceiro = Botao(w, "btFinanceiro", "Financeiro", "Visualiza Lançamentos Financeiro");
    for (QToolButton* b : {btZoom, btInverter, btMarcarTodos, btDesmarcarTodos, btFinanceiro})
        barra->addWidget(b);
    barra->addStretch(1);
    l->addLayout(barra);
    pnDetalhe = new QWidget(w);
    pnDetalhe->setObjectName(N("pnDetalhe"));
    auto* ld = new QVBoxLayout(pnDetalhe);
    ld->setContentsMargins(0, 0, 0, 0);
    lvParceiro = new QTreeWidget(pnDetalhe);
    lvParceiro->setHeaderLabels({N("Parceiro"), QString()});
    lvParceiro->setRootIsDecorated(false);
    // AtualizaDetalhe writes into these rows by index (0, 1, 2), so reordering them here means
    // reordering the values there.
    for (const char* r : {"Razão Social", "Nome Fantasia", "Valor Líquido"})
        new QTreeWidgetItem(lvParceiro, QStringList{N(r), QString()});
    ld->addWidget(lvParceiro);
    pnDetalhe->hide();
    l->addWidget(pnDetalhe);
    grdItens = new TZGrade(w);
    grdItens->setObjectName(N("grdItens"));
    l->addWidget(grdItens, 1);
    return w;
}

void TfrmRecebeTitulos::MontaGrade()
{
    grdItens->AllowInsert = false;
    grdItens->AllowDelete = false;
    // Builds one tab-separated column description: field, width, title and a T/F read-only flag.
    // For example, c("CODFIL", 4, "Filial", true) gives CODFIL, 4, Filial and T joined by tabs. A
    // tab inside a title would shift the parts after it.
    const auto c = [](const char* campo, int largura, const char* titulo, bool leitura) {
        return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + QLatin1Char('\t')
               + (leitura ? QLatin1Char('T') : QLatin1Char('F'));
    };
    grdItens->SetSelected({c("VIRTUAL", 5, "Pagar", false), c("TITCTA", 20, "Conta", false),
                           c("NOMCLI", 25, "Razão Social", true), c("ULTNOM", 20, "Nome Fantasia", true),
                           c("CODFIL", 4, "Filial", true), c("CODSER", 4, "Série", true), c("SUBSER", 5, "Subsérie", true),
                           c("NUMNOT", 9, "Nº~da Nota", true), c("VLRLIQ", 11, "Valor~Líquido", true),
                           c("NUMPAR", 5, "Nº da~Parcela", true), c("SUBPAR", 5, "Nº da~Subparcela", true),
                           c("DATVEN", 10, "Vencimento", true), c("DATPGT", 10, "Pagamento", false),
                           c("VLRPAR", 11, "Valor da~Parcela", true), c("DESMOE", 10, "Moeda", true),
                           c("VLRCOR", 11, "Valor~Corrigido", true), c("VLRPGT", 11, "Valor~Recebido", false),
                           c("VLRDIF", 11, "Saldo", false), c("VLRDES", 11, "Desconto\\~Acréscimo", true),
                           c("PARCIAL", 5, "Parcial", false), c("DATPRX", 10, "Próximo~Vencimento", false)});
    grdItens->SetDataSet(m_dm->qrDin_Contas);
    grdItens->DefineColunaMarca(N("VIRTUAL"));
    TZEditorColuna marca;
    marca.tipo = TZEditorColuna::ecMarca;
    grdItens->DefineEditorColuna(N("PARCIAL"), marca);
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    grdItens->DefineEditorColuna(N("DATPGT"), data);
    grdItens->DefineEditorColuna(N("DATPRX"), data);
    for (const char* r : Rodapes)
        grdItens->DefineRodape(N(r), rfTexto, QString());
    // Runs as cells are drawn and matches the field name without regard to case. Columns outside
    // Cinzas keep the appearance they were passed in with.
    grdItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        for (const char* c : Cinzas)
            if (campo.compare(N(c), Qt::CaseInsensitive) == 0)
                a.fundo = palette().color(QPalette::Button);
    };
}

void TfrmRecebeTitulos::LigaEventos()
{
    // Passing true is harmless even with a result open, because HabilitaCriterios combines it with
    // the state of the query. The call is there to bring the boxes that depend on the check mark
    // into line.
    connect(ckParceiro, &QCheckBox::toggled, this, [this] { HabilitaCriterios(true); });
    connect(ckDesde, &QCheckBox::toggled, this, [this] { HabilitaCriterios(true); });
    connect(ckAte, &QCheckBox::toggled, this, [this] { HabilitaCriterios(true); });
    connect(edCODFIL, &QComboBox::currentIndexChanged, this, [this] { ColoreDocumento(); });
    // editingFinished also fires when the focus merely leaves the box, so the modified flag limits
    // the lookup to text the user typed. The flag is cleared before the lookup: if a search window
    // takes the focus and the signal fires again, the handler returns at once. The code is padded
    // to 6 characters, so "123" is looked up with three leading spaces.
    connect(ComboDlgPar, &QLineEdit::editingFinished, this, [this] {
        if (!ComboDlgPar->isModified() || ComboDlgPar->text().trimmed().isEmpty())
            return;
        ComboDlgPar->setModified(false);
        BuscaParceiro(edParFil->currentData().toString(), PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6));
    });
    connect(ComboDlgParBotao, &QToolButton::clicked, this, [this] { BuscaParceiro(QString(), QString()); });
    // Right-aligns the document boxes to the fixed width n: "45" in the note number becomes seven
    // spaces and 45. A box with nothing but spaces is emptied instead of padded, so that it does
    // not count as a filled criterion. The lambda copies e and n because it outlives this call.
    const auto alinha = [this](QLineEdit* e, int n) {
        connect(e, &QLineEdit::editingFinished, this, [e, n] {
            e->setText(e->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(e->text().trimmed(), QLatin1Char(' '), n));
        });
    };
    alinha(edSUBSER, 3);
    alinha(edNUMNOT, 9);
    alinha(edNUMPAR, 2);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { ZoomClick(); });
    connect(btInverter, &QToolButton::clicked, this, [this] { InverterClick(); });
    connect(btMarcarTodos, &QToolButton::clicked, this, [this] { MarcarTodosClick(); });
    connect(btDesmarcarTodos, &QToolButton::clicked, this, [this] { DesmarcarTodosClick(); });
    connect(btFinanceiro, &QToolButton::clicked, this, [this] { FinanceiroClick(); });
    TZQuery* q = m_dm->qrDin_Contas;
    // Reacts to changes made by the user. Writes made by the window (m_marcando) or by the data
    // module while it applies a rule (Aplicando) are skipped; otherwise a refused mark being taken
    // back would re-enter this handler. The branch rule runs before the footers so that the totals
    // already reflect a mark that was undone.
    connect(q, &TZQuery::ValorAlterado, this, [this, q](int linha, int coluna, const QVariant&) {
        if (m_marcando || m_dm->Aplicando())
            return;
        if (coluna == q->IndiceCampo(N("VIRTUAL")))
            MarcaLinhaUsuario(linha);
        DadosAlterados = true;
        AtualizaRodapes();
    });
    connect(q, &TZQuery::Aberto, this, [this] { LigaCampos(); });
    connect(q, &TZQuery::CursorMovido, this, [this] { AtualizaDetalhe(); });
    // Item views and their direct children, such as viewports, are left out so that the grid
    // handles its own keys first. Keys it does not accept travel up to the window and reach
    // FormKeyDown through keyPressEvent.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
    installEventFilter(this); // the window's own activation
}

// The rules of the editable cells, hooked to the result's fields each time it opens.
void TfrmRecebeTitulos::LigaCampos()
{
    TZQuery* q = m_dm->qrDin_Contas;
    const std::pair<const char*, TCampoTitulo> regras[] = {{"VLRPGT", TCampoTitulo::VLRPGT},
                                                           {"VLRDIF", TCampoTitulo::VLRDIF},
                                                           {"PARCIAL", TCampoTitulo::PARCIAL},
                                                           {"DATPRX", TCampoTitulo::DATPRX}};
    // The init-capture campo = campo is needed because C++17 does not allow a lambda to capture a
    // structured binding by name. AplicaEdicao works out the dependent values and returns a
    // warning text, empty when there is nothing to tell. DATPGT is editable too but has no rule
    // hooked here.
    for (const auto& [nome, campo] : regras)
        if (TZField* f = q->FindField(N(nome)))
            f->OnChange = [this, campo = campo](TZField&) {
                const QString aviso = m_dm->AplicaEdicao(campo);
                if (!aviso.isEmpty())
                    MostraMensagem(aviso, N("Aviso"), 1);
            };
    if (TZField* f = q->FindField(N("TITCTA")))
        f->OnChange = [this](TZField&) { m_dm->AplicaConta(); };
}

// ------------------------------------------------------------------ states

void TfrmRecebeTitulos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events recur, for instance when a hidden window is shown again. Without this flag the
    // combos would be filled a second time and ReiniciaTela would throw away an open result.
    if (m_mostrado)
        return;
    m_mostrado = true;
    if (!TemPermissao(PermissaoReceberTitulos)) {
        // Reopened at login with no right to receive titles: refused and closed.
        m_semPermissao = true;
        MostraMensagem(QStringLiteral("Usuário sem a permissão: %1").arg(PermissaoReceberTitulos), N("Aviso"), 1);
        // The close is queued so that it happens after the show event has returned, not in the
        // middle of it. m_semPermissao makes closeEvent skip its question and FormActivate skip
        // the partner lookup.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    // Item 0 is a blank entry with empty data and stands for "no branch". It is also the fallback
    // below: findData returns -1 for an unknown branch and qMax turns that into 0.
    for (QComboBox* c : {edCODFIL, edParFil}) {
        PreencheComboDominio(c, DominioFiliais);
        c->insertItem(0, QString(), QString());
    }
    edCODFIL->setCurrentIndex(0);
    edParFil->setCurrentIndex(qMax(0, edParFil->findData(FilialAtual)));
    // A user with FILATV filled is tied to that branch for the document criterion. The "Fixo"
    // property records this, and HabilitaCriterios reads it to keep the combo disabled, so it has
    // to be set before ReiniciaTela runs below.
    TZQuery u(m_dm->Conexao());
    u.SQL().Assign({N("SELECT FILATV FROM ZV_USU"), N("WHERE FILUSU = :FILUSU"), N("  AND CODUSU = :CODUSU")});
    u.ParamByName(N("FILUSU")).SetAsString(FilialUsuario);
    u.ParamByName(N("CODUSU")).SetAsString(CodigoUsuario);
    u.Open();
    const QString filatv = u.IsEmpty() ? QString() : u.Fields(0).AsString().trimmed();
    if (!filatv.isEmpty()) {
        edCODFIL->setCurrentIndex(qMax(0, edCODFIL->findData(filatv)));
        edCODFIL->setProperty("Fixo", true);
    }
    // The accounts are opened before the loop that copies them into the cell list of TITCTA, which
    // is why this editor is defined here and not in MontaGrade. The list is built once, on the
    // first show.
    m_dm->AbreContas();
    TZEditorColuna contas;
    contas.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < m_dm->TipContas->RecordCount(); ++i)
        contas.itens << m_dm->TipContas->ValorLinha(i, m_dm->TipContas->IndiceCampo(N("TITCTA"))).toString();
    grdItens->DefineEditorColuna(N("TITCTA"), contas);
    dtDesde->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo.date() : QDate::currentDate());
    dtAte->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo.date() : QDate::currentDate());
    ReiniciaTela();
    ckParceiro->setFocus();
}

void TfrmRecebeTitulos::ColoreDocumento()
{
    // The search button's enabled state serves as the "criteria" flag, so HabilitaCriterios must
    // set that button before it calls this method. The boxes open only with a branch chosen;
    // closing them leaves their text in place.
    const bool criterios = btPesquisar->isEnabled();
    const bool filial = !edCODFIL->currentData().toString().isEmpty();
    for (QLineEdit* e : {edCODSER, edSUBSER, edNUMNOT, edNUMPAR}) {
        e->setEnabled(criterios && filial);
        Pinta(e, criterios && filial);
    }
}

void TfrmRecebeTitulos::HabilitaCriterios(bool habilita)
{
    // An open result overrides the request: HabilitaCriterios(true) with an active query still
    // gives criterios false. To return to the criteria the query must therefore be closed first,
    // as ReiniciaTela does.
    const bool criterios = habilita && !m_dm->qrDin_Contas->Active();
    for (QWidget* w : pnCriterios->findChildren<QWidget*>())
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            w->setEnabled(criterios);
    edCODFIL->setEnabled(criterios && !edCODFIL->property("Fixo").toBool());
    Pinta(edCODFIL, edCODFIL->isEnabled());
    for (QWidget* w : QList<QWidget*>{edParFil, ComboDlgPar, ComboDlgParBotao}) {
        w->setEnabled(criterios && ckParceiro->isChecked());
        Pinta(w, w->isEnabled());
    }
    dtDesde->setEnabled(criterios && ckDesde->isChecked());
    dtAte->setEnabled(criterios && ckAte->isChecked());
    DtPgto->setEnabled(criterios);
    for (QWidget* w : QList<QWidget*>{dtDesde, dtAte, DtPgto})
        Pinta(w, w->isEnabled());
    btPesquisar->setEnabled(criterios);
    // The result controls are the exact opposite of the criteria, so the two groups cannot be
    // enabled together. FormKeyDown relies on this, choosing what a key does from which button is
    // enabled.
    const bool resultado = !criterios;
    for (QWidget* w : QList<QWidget*>{btOK, btCancelar, btZoom, btInverter, btMarcarTodos, btDesmarcarTodos, btFinanceiro, grdItens})
        w->setEnabled(resultado);
    ColoreDocumento();
}

void TfrmRecebeTitulos::ReiniciaTela()
{
    // The order matters. Zoom is switched off while the result is still open, so its fields can
    // get their visibility back; the query is closed next, because HabilitaCriterios enables the
    // criteria only without an active query; the footers come last and are blanked for the closed
    // query.
    if (m_zoom)
        ZoomClick();
    m_dm->FechaPesquisa();
    DadosAlterados = false;
    HabilitaCriterios(true);
    AtualizaRodapes();
}

void TfrmRecebeTitulos::BuscaParceiro(const QString& filial, const QString& codigo)
{
    // Both callers meet here: the typed code passes a branch and a padded code, the button passes
    // empty strings. The copies go to the lookup and are read back afterwards as the partner
    // found. When it returns false the boxes keep what they had.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    edParFil->setCurrentIndex(qMax(0, edParFil->findData(fil)));
    ComboDlgPar->setText(cod);
    // Marks the code as not typed, so that leaving the box does not start the lookup again.
    ComboDlgPar->setModified(false);
    const bool achou = m_dm->AbreParceiro(fil, cod);
    DBNOMPAR->setText(achou ? m_dm->Parceiro->FieldByName(N("NOMCLI")).AsString() : QString());
}

// ------------------------------------------------------------------ search

TCriteriosRecebeTitulos TfrmRecebeTitulos::Criterios() const
{
    // Values are copied even when their check box is off; the flags parceiro, desde and ate travel
    // beside them to tell whether they count.
    TCriteriosRecebeTitulos c;
    c.parceiro = ckParceiro->isChecked();
    c.filPar = edParFil->currentData().toString();
    c.codPar = ComboDlgPar->text();
    c.codfil = edCODFIL->currentData().toString();
    // Each document box applies on its own whenever it is filled, with or without a branch.
    c.codser = edCODSER->text();
    c.subser = edSUBSER->text();
    c.numnot = edNUMNOT->text();
    c.numpar = edNUMPAR->text();
    c.desde = ckDesde->isChecked();
    c.ate = ckAte->isChecked();
    c.vencimentoDesde = dtDesde->date();
    c.vencimentoAte = dtAte->date();
    c.recebimento = DtPgto->date();
    for (int i = 0; i < 4; ++i)
        if (rbOrdem[i]->isChecked())
            c.ordenacao = i;
    return c;
}

void TfrmRecebeTitulos::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    if (DtPgto->text().trimmed().isEmpty() || DtPgto->date() == DtPgto->minimumDate()) {
        MostraMensagem(N("Data de Recebimento é necessária para efetuar as baixas!"), N("Aviso"), 1);
        return;
    }
    bool ordem = false;
    for (QRadioButton* r : rbOrdem)
        ordem = ordem || r->isChecked();
    if (!ordem) {
        MostraMensagem(N("Informe a ordenação!"), N("Aviso"), 1);
        return;
    }
    // Without a partner the search may cover a great many titles, so the user has to confirm it.
    // The other criteria do not spare the question.
    if (!ckParceiro->isChecked()
        && MostraMensagem(N("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"), N("Pesquisa pedido"), 3)
               != idYes)
        return;
    int linhas = 0;
    // A failed search closes whatever it may have opened, so the window stays in the criteria
    // state with the user's entries intact.
    try {
        linhas = m_dm->Pesquisa(Criterios());
    } catch (const Exception& e) {
        m_dm->FechaPesquisa();
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    if (linhas == 0) {
        MostraMensagem(N("Nenhuma conta satisfaz a condição"), N("Aviso"), 1);
        return;
    }
    // From here on there are rows to receive. The receipt date is handed to the data module before
    // the fields are locked, so its preparation is not hindered by the read-only flags set next.
    m_dm->PreparaBaixa(DtPgto->date());
    TZQuery* q = m_dm->qrDin_Contas;
    // Locks the whole row first and then opens the fields of Editaveis, so a field newly added to
    // the query is read-only until it is listed there.
    for (int i = 0; i < q->FieldCount(); ++i)
        q->Fields(i).ReadOnly = true;
    for (const char* c : Editaveis)
        q->FieldByName(N(c)).ReadOnly = false;
    HabilitaCriterios(false);
    // Reset after PreparaBaixa, since values written during the preparation must not count as
    // changes made by the user.
    DadosAlterados = false;
    AtualizaRodapes();
    grdItens->setFocus();
}

void TfrmRecebeTitulos::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    // The question appears only when something was changed; an untouched result is dropped at
    // once.
    if (DadosAlterados
        && MostraMensagem(N("Dados alterados. Deseja abandonar alterações ?"), N("Abandono de Alteração"), 3) != idYes)
        return;
    ReiniciaTela();
}

// ------------------------------------------------------------------ marking

int TfrmRecebeTitulos::RegraLinha(int linha)
{
    // Returns 0 when the row may be marked freely, 1 when it may be marked with a warning and 2
    // when it is refused. A title of the current branch gives 0 without consulting the
    // authorisation.
    TZQuery* q = m_dm->qrDin_Contas;
    const QString filial = q->ValorLinha(linha, q->IndiceCampo(N("CODFIL"))).toString();
    if (filial == FilialAtual)
        return 0;
    switch (RegraBaixaFilial(m_dm->AutorizacaoBaixa(FilialAtual, filial))) {
    case TRegraFilial::Avisa:
        return 1;
    case TRegraFilial::Proibe:
        return 2;
    default:
        return 0;
    }
}

void TfrmRecebeTitulos::MarcaLinhaUsuario(int linha)
{
    // Called after the mark has already changed, so an unmarked row here means the user removed
    // the mark, which needs no check.
    if (!m_dm->LinhaMarcada(linha))
        return;
    const int regra = RegraLinha(linha);
    if (regra == 1) {
        MostraMensagem(N("Você está recebendo um título de uma outra Filial/Empresa."), N("Aviso"), 1);
    } else if (regra == 2) {
        MostraMensagem(N("Esta filial não tem permissão para receber títulos de uma outra Filial/Empresa!"), N("Aviso"), 1);
        // The refused mark is taken back under m_marcando; otherwise this write would raise
        // ValorAlterado and run the handler again. The outer handler then carries on and refreshes
        // the footers.
        m_marcando = true;
        m_dm->DefineMarca(linha, false);
        m_marcando = false;
    }
}

void TfrmRecebeTitulos::MarcacaoEmMassa(bool inverte)
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active())
        return;
    q->CheckBrowseMode();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Keeps the change handler quiet during the loop. Without it each mark could bring its own
    // message box and a footer refresh; instead, the outcome is collected in aviso and proibido
    // and told once at the end.
    m_marcando = true;
    bool aviso = false, proibido = false;
    for (int i = 0; i < q->RecordCount(); ++i) {
        const bool marcada = m_dm->LinhaMarcada(i);
        if (inverte && marcada) {
            m_dm->DefineMarca(i, false);
            continue;
        }
        if (marcada)
            continue;
        const QString filial = q->ValorLinha(i, q->IndiceCampo(N("CODFIL"))).toString();
        // The refusal is sticky for the whole pass, while rows of the current branch are still
        // marked. With rows of branches whose rules are warn, refuse, warn, the first is marked,
        // the second refused and the third skipped, although its own rule would allow it. Both
        // messages then appear.
        if (filial != FilialAtual) {
            // From the first refusal on no further row of another branch is marked.
            if (proibido)
                continue;
            const int regra = RegraLinha(i);
            if (regra == 2) {
                proibido = true;
                continue;
            }
            aviso = aviso || regra == 1;
        }
        m_dm->DefineMarca(i, true);
    }
    // The flag and the cursor are restored before the messages below, so the user does not answer
    // them under a wait cursor.
    m_marcando = false;
    QApplication::restoreOverrideCursor();
    DadosAlterados = true;
    AtualizaRodapes();
    if (aviso)
        MostraMensagem(N("Você está recebendo título(s) de outra(s) Filial(is)/Empresa(s)!"), N("Aviso"), 1);
    if (proibido)
        MostraMensagem(N("Esta filial não tem permissão para receber título(s) de outra(s) Filial(is)/Empresa(s)!"), N("Aviso"), 1);
}

void TfrmRecebeTitulos::InverterClick() { MarcacaoEmMassa(true); }
void TfrmRecebeTitulos::MarcarTodosClick() { MarcacaoEmMassa(false); }

void TfrmRecebeTitulos::DesmarcarTodosClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Removing marks needs no branch check, so the rows are cleared directly and the footers
    // recomputed once after the loop.
    m_marcando = true;
    for (int i = 0; i < q->RecordCount(); ++i)
        m_dm->DefineMarca(i, false);
    m_marcando = false;
    QApplication::restoreOverrideCursor();
    AtualizaRodapes();
}

// ------------------------------------------------------------------ receipt

bool TfrmRecebeTitulos::btOKClick()
{
    // F12 leaves the focus where it was, so a value still being typed would not be in the row yet.
    // Moving the focus makes the open editor deliver it before anything is read or checked.
    focusNextChild();
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active() || q->IsEmpty()) {
        MostraMensagem(N("É preciso fazer uma pesquisa primeiro!"), N("Aviso"), 1);
        return false;
    }
    if (DtPgto->text().trimmed().isEmpty() || DtPgto->date() == DtPgto->minimumDate()) {
        MostraMensagem(N("Informe a data de pagamento !"), N("Aviso"), 1);
        return false;
    }
    q->CheckBrowseMode();
    if (m_dm->QuantidadeMarcadas() == 0) {
        MostraMensagem(N("Marque pelo menos uma conta para iniciar a baixa!"), N("Aviso"), 1);
        return false;
    }
    // The checks cover the marked rows together and come back as one text. When it is not empty
    // nothing is posted, and the result stays open with its edits so the user can correct them.
    const QString mensagens = MensagensBaixa(m_dm->LinhasMarcadas());
    if (!mensagens.isEmpty()) {
        MostraMensagem(mensagens, QString(), 2);
        return false;
    }
    // Success and failure both reset the window, so the same rows cannot be posted again from the
    // screen; after an error the user has to search anew. The return value tells the two apart.
    try {
        m_dm->GravaRecebimentos(FilialUsuario, CodigoUsuario, ObtemDataHoraServidor());
    } catch (const Exception& e) {
        ReiniciaTela();
        MostraMensagem(e.Message(), N("Erro"), 0);
        return false;
    }
    ReiniciaTela();
    return true;
}

// ------------------------------------------------------------------ footers, zoom, financial entries

void TfrmRecebeTitulos::AtualizaRodapes()
{
    // With no open result the footers are blanked instead of showing 0,00.
    const bool ativo = m_dm->qrDin_Contas->Active();
    for (const char* r : Rodapes)
        grdItens->DefineTextoRodape(N(r), ativo ? FormatFloat(N("#,##0.00"), m_dm->SomaMarcadas(N(r)).ParaReal()) : QString());
}

QString TfrmRecebeTitulos::TextoRodape(const QString& campo) const { return grdItens->TextoRodape(campo); }

void TfrmRecebeTitulos::ZoomClick()
{
    m_zoom = !m_zoom;
    pnDetalhe->setVisible(m_zoom);
    btZoom->setToolTip(m_zoom ? N("Desativa exibição detalhada") : N("Ativa exibição detalhada"));
    // The three fields shown in the panel leave the grid while zoom is on and return when it is
    // off. FindField is tested because the fields may be absent. The panel is filled at the end,
    // as toggling does not move the cursor and so would not refresh it.
    TZQuery* q = m_dm->qrDin_Contas;
    for (const char* c : {"NOMCLI", "ULTNOM", "VLRLIQ"})
        if (TZField* f = q->FindField(N(c)))
            f->Visible = !m_zoom;
    grdItens->AtualizaColunas();
    AtualizaDetalhe();
}

void TfrmRecebeTitulos::AtualizaDetalhe()
{
    // Runs on each cursor move, so it leaves early while the panel is hidden; ZoomClick fills the
    // panel when it opens.
    if (!m_zoom)
        return;
    TZQuery* q = m_dm->qrDin_Contas;
    const bool linha = q->Active() && !q->IsEmpty();
    lvParceiro->topLevelItem(0)->setText(1, linha ? q->FieldByName(N("NOMCLI")).AsString() : QString());
    lvParceiro->topLevelItem(1)->setText(1, linha ? q->FieldByName(N("ULTNOM")).AsString() : QString());
    lvParceiro->topLevelItem(2)->setText(
        1, linha ? FormatFloat(N("#,##0.00"), q->FieldByName(N("VLRLIQ")).AsCurrency().ParaReal()) : QString());
}

void TfrmRecebeTitulos::FinanceiroClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!btFinanceiro->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    const auto v = [q](const char* c) { return q->FieldByName(N(c)).AsString(); };
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(N("PTR"), v("CODFIL"), v("SEQUEN"), v("NUMPAR"), v("SUBPAR"));
}

// ------------------------------------------------------------------ keys and closing

bool TfrmRecebeTitulos::FormKeyDown(QKeyEvent* e)
{
    // Returning true consumes the key. F4 and F12 are consumed even when their button is disabled,
    // so they do not reach the focused control.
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
        // btCancelar is enabled only with a result open, so Esc first abandons the result and a
        // second Esc closes the window.
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* f = focusWidget();
        // Inside a grid Enter is left to the view. Elsewhere, buttons included, it moves to the
        // next control.
        if (!f || qobject_cast<QAbstractItemView*>(f))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

// Each time the window becomes the active one the partner's name is read again (it may have
// been changed in another window meanwhile).
void TfrmRecebeTitulos::FormActivate()
{
    // Before the first show, or without the permission, the branch combos are not filled, so there
    // is nothing to read again.
    if (!m_mostrado || m_semPermissao)
        return;
    if (!edParFil->currentData().toString().isEmpty() && !ComboDlgPar->text().trimmed().isEmpty()) {
        const bool achou = m_dm->AbreParceiro(edParFil->currentData().toString(),
                                              PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6));
        DBNOMPAR->setText(achou ? m_dm->Parceiro->FieldByName(N("NOMCLI")).AsString() : QString());
    }
}

bool TfrmRecebeTitulos::eventFilter(QObject* o, QEvent* e)
{
    // Limited to the window itself, since its children receive activation events too and would
    // repeat the lookup.
    if (o == this && e->type() == QEvent::WindowActivate)
        FormActivate();
    // The window's own key presses are left to keyPressEvent, which also calls FormKeyDown.
    if (e->type() == QEvent::KeyPress && o != this && FormKeyDown(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

void TfrmRecebeTitulos::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TfrmRecebeTitulos::closeEvent(QCloseEvent* e)
{
    // Asks only when an open result holds changes. Cancel keeps the window as it is; No posts the
    // receipts through btOKClick and also keeps the window open, whether or not the posting
    // succeeds, so the user sees the outcome; the remaining answer abandons the changes and
    // closes.
    if (!m_semPermissao && DadosAlterados && m_dm->qrDin_Contas->Active()) {
        const int r = MostraMensagem(N("Foram alterados dados dos títulos.Deseja abandonar as alterações?"),
                                     N("Abandono de alteração"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idNo) {
            btOKClick();
            e->ignore();
            return;
        }
    }
    m_dm->FechaPesquisa();
    m_dm->Parceiro->Close();
    QWidget::closeEvent(e);
}
