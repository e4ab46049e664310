/*
 * Searches receivable instalments for reprinting their payment slips, lets the user mark rows and
 * shows totals of the marked ones. The window has two states, told apart by whether qrDin_Contas
 * is open: in the search state the conditions can be edited, in the result state they are locked
 * and the grid and its buttons work. btPesquisarClick moves to the result state and
 * btCancelarClick moves back. Marks live in the query's in-memory VIRTUAL column; a change there
 * passes the branch rule before the footers are recalculated, and m_marcando suspends that
 * reaction while code writes marks in bulk.
 */
#include "ZVFIMPBO.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDIMPBO.h"
#include "ZVDIMPFA.h"
#include "ZVFLCPAR.h"
#include "ZVFVisLctos.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFormat.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"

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
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmImprimeBoletos", [](QWidget* pai) -> QWidget* { return new TfrmImprimeBoletos(pai); });

namespace {

constexpr int DominioFiliais = 31;
constexpr int DominioPortadores = 20;
QString N(const char* t) { return QString::fromLatin1(t); }
QString U(const char* t) { return QString::fromUtf8(t); }

// A length of 0 leaves QLineEdit's own default limit in place, as for the read-only name boxes and
// the printer port.
QLineEdit* Edit(QWidget* pai, const char* nome, int tamanho, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    e->setReadOnly(leitura);
    return e;
}

QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(N(nome));
    return c;
}

QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica = QString())
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Spaces are accepted besides digits because the boxes are padded with spaces when they are left:
// "12" in a six-character box is stored back with four spaces before it. The validator belongs to
// the edit and is freed with it.
void Digitos(QLineEdit* e, int n)
{
    e->setMaxLength(n);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,%1}").arg(n)), e));
}

// Sets just the background: white for a box in use, the button colour for one that is off.
// Enabling is done separately, so callers have to keep the two in step.
void Cor(QWidget* w, bool janela)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, janela ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
    w->setPalette(p);
}

// A date box set to its minimum date counts as blank, and so does one whose text is empty.
bool DataPreenchida(const QDateEdit* d) { return d->date() != d->minimumDate() && !d->text().trimmed().isEmpty(); }

// The footers: the field and its column's caption.
const char* const CamposRodape[] = {"VLRPAR", "VLRCOR", "VLRLIQ"};

} // namespace

TfrmImprimeBoletos::TfrmImprimeBoletos(QWidget* pai, TdmContasAReceberBoleto* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmContasAReceberBoleto())
{
    setObjectName(N("frmImprimeBoletos"));
    setWindowTitle(U("Reimpressão de Boletos"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The controls have to exist before the lines below fill the printer port and the payment
    // date.
    MontaTela();
    // Creation: the port, the server's date and the user's e-mail.
    PrinterTextPort->setText(
        TIniFile(ObtemArquivoIni()).ReadString(N("_frmInterfaceTKE") + ApelidoUsuario, N("LPTTexto"), N("LPT1")));
    DtPgto->setDate(ObtemDataHoraServidor().date());
    // Failing to read the user's e-mail is logged and does not keep the window from opening.
    try {
        CriaDmImprimeFatura()->EmailUsuario(FilialUsuario, CodigoUsuario);
    } catch (const Exception& e) {
        GravaLogErro(e.Message(), windowTitle(), objectName());
    }
}

TfrmImprimeBoletos::~TfrmImprimeBoletos() = default;

// ------------------------------------------------------------------ layout

void TfrmImprimeBoletos::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    pnCondicoes = new QGroupBox(U("Condições de Busca"), this);
    pnCondicoes->setObjectName(N("pnCondicoes"));
    auto* lc = new QVBoxLayout(pnCondicoes);
    lc->addWidget(MontaDocumento());
    lc->addWidget(MontaParceiro());
    lc->addWidget(MontaSituacao());
    lc->addWidget(MontaRodapeCondicoes());
    lc->addStretch(1);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(pnCondicoes, 1);
    auto* botoes = new QHBoxLayout;
    btPesquisar = new QPushButton(N("&Pesquisar"), this);
    btPesquisar->setObjectName(N("btPesquisar"));
    btPesquisar->setToolTip(N("Pesquisa. Via teclado use F4."));
    btCancelar = new QPushButton(N("&Cancelar"), this);
    btCancelar->setObjectName(N("btCancelar"));
    btCancelar->setToolTip(U("Cancela a operação. Via teclado use ESC."));
    botoes->addWidget(btPesquisar);
    botoes->addWidget(btCancelar);
    esquerda->addLayout(botoes);
    raiz->addLayout(esquerda);
    raiz->addWidget(MontaResultado(), 1);
    // The grid set-up needs the grid made by MontaResultado, and LigaEventos connects to controls
    // from all the panels, so both come after the panels are built.
    MontaGrade();
    LigaEventos();
    // The window filters its own events to notice when it is activated, and those of its combos to
    // catch F4. The search for combos works on existing children, so one created after this loop
    // would not be covered.
    installEventFilter(this);
    for (QComboBox* c : findChildren<QComboBox*>())
        c->installEventFilter(this);
    resize(1200, 720);
}

QWidget* TfrmImprimeBoletos::MontaDocumento()
{
    auto* g = new QGroupBox(N("Documento:"));
    auto* l = new QGridLayout(g);
    edCODFIL = Combo(g, "edCODFIL");
    edCODSER = Edit(g, "edCODSER", 2);
    edNUMECF = Edit(g, "edNUMECF", 3);
    Digitos(edNUMECF, 3);
    edNUMNOT = Edit(g, "edNUMNOT", 6);
    Digitos(edNUMNOT, 6);
    edNUMPAR = Edit(g, "edNUMPAR", 2);
    Digitos(edNUMPAR, 2);
    const QStringList rotulos{N("Filial"), U("Série"), N("ECF"), U("Número"), N("Parcela")};
    // The two lists run in parallel: the caption at position i goes above the field at position i,
    // so an addition or a reordering has to be made in both.
    const QList<QWidget*> campos{edCODFIL, edCODSER, edNUMECF, edNUMNOT, edNUMPAR};
    for (int i = 0; i < campos.size(); ++i) {
        l->addWidget(new QLabel(rotulos[i], g), 0, i);
        l->addWidget(campos[i], 1, i);
    }
    return g;
}

QWidget* TfrmImprimeBoletos::MontaParceiro()
{
    auto* g = new QGroupBox(N("Parceiro:"));
    auto* l = new QGridLayout(g);
    CheckBoxPar = new QCheckBox(U("Código"), g);
    CheckBoxPar->setObjectName(N("CheckBoxPar"));
    edParFil = Combo(g, "edParFil");
    ComboDlgPar = Edit(g, "ComboDlgPar", 6);
    ComboDlgParBotao = Botao(g, "ComboDlgParBotao", N("..."));
    DBNOMCLI = Edit(g, "DBNOMCLI", 0, true);
    DBULTNOM = Edit(g, "DBULTNOM", 0, true);
    l->addWidget(CheckBoxPar, 0, 0);
    l->addWidget(edParFil, 0, 1);
    l->addWidget(ComboDlgPar, 0, 2);
    l->addWidget(ComboDlgParBotao, 0, 3);
    l->addWidget(DBNOMCLI, 1, 0, 1, 4);
    l->addWidget(DBULTNOM, 2, 0, 1, 4);
    return g;
}

QWidget* TfrmImprimeBoletos::MontaSituacao()
{
    auto* w = new QWidget;
    auto* l = new QGridLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* g = new QGroupBox(U("Situação:"), w);
    auto* lg = new QVBoxLayout(g);
    FiltroData = new TzvFiltroData(g);
    FiltroData->setObjectName(N("FiltroData"));
    // The second argument names the column each row's date range applies to. Criterios checks
    // whether a date is set in these rows, and btPesquisarClick has MontaCondicoes turn them into
    // conditions.
    FiltroData->AdicionaLinha(N("Vendas"), N("VEN.DATHOR"));
    FiltroData->AdicionaLinha(N("Vencimento"), N("REC.DATVEN"));
    FiltroData->setMinimumHeight(90);
    lg->addWidget(FiltroData);
    l->addWidget(g, 0, 0, 1, 2);
    CheckPortador = new QCheckBox(N("Portador"), w);
    CheckPortador->setObjectName(N("CheckPortador"));
    ComboPortador = Combo(w, "ComboPortador");
    l->addWidget(CheckPortador, 1, 0);
    l->addWidget(ComboPortador, 1, 1);
    CheckNosNum = new QCheckBox(U("Nosso Número"), w);
    CheckNosNum->setObjectName(N("CheckNosNum"));
    ednosnum = Edit(w, "ednosnum", 20);
    l->addWidget(CheckNosNum, 2, 0);
    l->addWidget(ednosnum, 2, 1);
    l->addWidget(new QLabel(U("(Digite também os zeros a esquerda)"), w), 3, 1);
    return w;
}

QWidget* TfrmImprimeBoletos::MontaRodapeCondicoes()
{
    auto* w = new QWidget;
    auto* l = new QGridLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    DtPgto = new QDateEdit(w);
    DtPgto->setObjectName(N("DtPgto"));
    DtPgto->setDisplayFormat(N("dd/MM/yyyy"));
    // The date may be left blank here, but btPesquisarClick refuses to search without it.
    PermiteDataEmBranco(DtPgto);
    DBComboOrd = Combo(w, "DBComboOrd");
    // The position in this list is what the search receives as the ordering, and btPesquisarClick
    // accepts 0 to 3, so the order and number of items matter.
    DBComboOrd->addItems(ItensOrdenacaoRecebimento());
    DBComboOrd->setCurrentIndex(0);
    PrinterTextPort = Edit(w, "PrinterTextPort", 0);
    cb_Email = Combo(w, "cb_Email");
    // Code depends on the positions: index 0, customers marked for e-mail, is the one choice that
    // lets btEmail be enabled, and the index itself goes to the search as c.email.
    cb_Email->addItems({U("Somente Clientes com indicação de e-mail"), U("Somente Clientes sem indicação de e-mail"),
                        U("Ambas as Opções ( Todos os Clientes )")});
    cb_Email->setCurrentIndex(0);
    l->addWidget(new QLabel(N("Recebimento em"), w), 0, 0);
    l->addWidget(DtPgto, 0, 1);
    l->addWidget(new QLabel(U("Ordenação"), w), 1, 0);
    l->addWidget(DBComboOrd, 1, 1);
    l->addWidget(new QLabel(N("Porta p/ Impressora Texto"), w), 2, 0);
    l->addWidget(PrinterTextPort, 2, 1);
    auto* g = new QGroupBox(N("Selecionar..."), w);
    auto* lg = new QVBoxLayout(g);
    lg->addWidget(cb_Email);
    l->addWidget(g, 3, 0, 1, 2);
    return w;
}

QWidget* TfrmImprimeBoletos::MontaResultado()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    grdItens = new TZGrade(w);
    grdItens->setObjectName(N("grdItens"));
    l->addWidget(grdItens, 1);
    auto* lado = new QVBoxLayout;
    btInvRec = Botao(w, "btInvRec", N("Inverter"));
    btMarRec = Botao(w, "btMarRec", N("Marcar todos"));
    btDesRec = Botao(w, "btDesRec", N("Desmarcar todos"));
    btnFinanceiro = Botao(w, "btnFinanceiro", N("Financeiro"), U("Visualiza Lançamentos Financeiros"));
    for (QToolButton* b : {btInvRec, btMarRec, btDesRec, btnFinanceiro})
        lado->addWidget(b);
    lado->addStretch(1);
    lado->addWidget(MontaBotoesBoleto(w));
    l->addLayout(lado);
    return w;
}

void TfrmImprimeBoletos::MontaGrade()
{
    grdItens->AllowInsert = false;
    grdItens->AllowDelete = false;
    // Builds one column description with tabs between its parts: field, width, title, T or F for
    // read-only, and a group title when there is one. The branch column becomes CODFIL, 4, Filial,
    // T, Nota Fiscal; the customer column has four parts because it has no group.
    const auto c = [](const char* campo, int largura, const char* titulo, bool leitura, const char* grupo = "") {
        return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + U(titulo) + QLatin1Char('\t')
               + (leitura ? QLatin1Char('T') : QLatin1Char('F')) + (*grupo ? QLatin1Char('\t') + U(grupo) : QString());
    };
    grdItens->SetSelected({c("VIRTUAL", 5, "Imprimir", false), c("NOMCLI", 25, "Cliente", true),
                           c("ULTNOM", 20, "Nome Fantasia", true), c("CODFIL", 4, "Filial", true, "Nota Fiscal"),
                           c("CODSER", 4, "Série", true, "Nota Fiscal"), c("NUMECF", 4, "ECF", true, "Nota Fiscal"),
                           c("NUMNOT", 7, "Número", true, "Nota Fiscal"), c("PORTAD", 8, "Portador", true),
                           c("DATHOR", 10, "Data da Venda", true), c("DATVEN", 10, "Data de Vencimento", true),
                           c("VLRLIQ", 11, "Valor Líquido", true), c("NUMPAR", 5, "Nº da ~Parcela", true),
                           c("SUBPAR", 5, "Nº da~Subparcela", true), c("VLRPAR", 11, "Restante", true, "Valores"),
                           c("VLRCOR", 12, "Corrigido", true, "Valores"), c("NOSNUM", 15, "Nosso Número", true),
                           c("OPEREC", 20, "Operação parcela", true), c("TITAVU", 5, "Título Avulso", true),
                           c("TITCTA", 20, "Conta~Pagamento Avulso", true)});
    grdItens->SetDataSet(m_dm->qrDin_Contas);
    // VIRTUAL holds "T" or "F" and is the single column declared editable above, so marking is the
    // one change the user can make in the grid.
    grdItens->DefineColunaMarca(N("VIRTUAL"));
    TZEditorColuna avulso;
    avulso.tipo = TZEditorColuna::ecMarca;
    grdItens->DefineEditorColuna(N("TITAVU"), avulso);
    grdItens->SetColunasFixas(1);
    // The footers are declared as text and start empty; ExecutaSomatorioGrid works out the sums
    // itself, because they cover the marked rows and not the whole column.
    for (const char* r : CamposRodape)
        grdItens->DefineRodape(N(r), rfTexto, QString());
    // Every cell on the button face with black text.
    grdItens->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        a.fundo = palette().color(QPalette::Button);
        a.texto = Qt::black;
    };
}

void TfrmImprimeBoletos::LigaEventos()
{
    // Ties a group of controls to its check box: they are usable and white while it is ticked, and
    // off and grey otherwise. The box and the list are captured by value because the connection
    // outlives this method.
    const auto dependente = [this](QCheckBox* ck, const QList<QWidget*>& ws) {
        connect(ck, &QCheckBox::toggled, this, [ck, ws](bool) {
            for (QWidget* w : ws) {
                w->setEnabled(ck->isChecked() && ck->isEnabled());
                Cor(w, ck->isChecked());
            }
        });
    };
    dependente(CheckBoxPar, {edParFil, ComboDlgPar, ComboDlgParBotao});
    dependente(CheckPortador, {ComboPortador});
    dependente(CheckNosNum, {ednosnum});
    // The boxes start unticked and toggled is not emitted until one changes, so the initial off
    // state has to be set by hand.
    for (QWidget* w : {static_cast<QWidget*>(edParFil), static_cast<QWidget*>(ComboDlgPar),
                       static_cast<QWidget*>(ComboDlgParBotao), static_cast<QWidget*>(ComboPortador),
                       static_cast<QWidget*>(ednosnum)}) {
        w->setEnabled(false);
        Cor(w, false);
    }
    // The clicked signal comes from the user and not from setChecked, so the focus does not jump
    // when code changes the box.
    connect(CheckBoxPar, &QCheckBox::clicked, this, [this](bool marcado) {
        if (marcado)
            edParFil->setFocus();
    });
    connect(ComboDlgPar, &QLineEdit::editingFinished, this, [this] {
        // Leaving the box without typing must not repeat the lookup, so the search runs only for
        // text the user has edited.
        if (ComboDlgPar->isModified())
            BuscaParceiro(false);
    });
    connect(ComboDlgParBotao, &QToolButton::clicked, this, [this] { BuscaParceiro(true); });
    connect(edCODSER, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            edCODSER->setText(t.toUpper());
    });
    // Normalises a box when it is left: the text is trimmed, then padded with spaces to full
    // width, and a box with nothing but spaces becomes empty. With esquerda the spaces go in
    // front, so ECF "1" becomes two spaces and 1; the instalment is padded behind, so "1" becomes
    // 1 and a space.
    const auto ajusta = [this](QLineEdit* e, int tamanho, bool esquerda) {
        connect(e, &QLineEdit::editingFinished, this, [e, tamanho, esquerda] {
            const QString t = e->text().trimmed();
            e->setText(t.isEmpty() ? QString()
                                   : (esquerda ? PreencheEsquerda(t, QLatin1Char(' '), tamanho)
                                               : PreencheDireita(t, QLatin1Char(' '), tamanho)));
        });
    };
    ajusta(edNUMECF, 3, true);
    ajusta(edNUMNOT, 6, true);
    ajusta(edNUMPAR, 2, false);
    // E-mail needs both the first choice in the combo and an open result; btPesquisarClick applies
    // the same rule when a search succeeds.
    connect(cb_Email, &QComboBox::currentIndexChanged, this,
            [this](int i) { btEmail->setEnabled(i == 0 && m_dm->qrDin_Contas->Active()); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btInvRec, &QToolButton::clicked, this, [this] { btInvRecClick(); });
    connect(btMarRec, &QToolButton::clicked, this, [this] { btMarRecClick(); });
    connect(btDesRec, &QToolButton::clicked, this, [this] { btDesRecClick(); });
    connect(btnFinanceiro, &QToolButton::clicked, this, [this] { btnFinanceiroClick(); });
    TZQuery* q = m_dm->qrDin_Contas;
    // A mark set through the grid's check box: the branch rule, then the totals.
    connect(q, &TZQuery::ValorAlterado, this, [this, q](int linha, int coluna, const QVariant& anterior) {
        // Bulk marking writes to this same column with m_marcando set, so this guard avoids a
        // message and a recalculation for each row. Changes to other columns do not affect marks.
        if (m_marcando || coluna != q->IndiceCampo(N("VIRTUAL")))
            return;
        const bool agora = q->ValorLinha(linha, coluna).toString() == QLatin1String("T");
        // Compares the marks as true or false, so a change from empty to "F" counts as no change
        // and leaves the totals alone.
        if (agora == (anterior.toString() == QLatin1String("T")))
            return;
        if (agora) {
            QHash<QString, int> cache;
            const int regra = RegraFilial(q->ValorLinha(linha, q->IndiceCampo(N("CODFIL"))).toString(), cache);
            if (regra == 1)
                MostraMensagem(U("Você está recebendo uma parcela de uma outra Filial/Empresa."), N("Aviso"), 1);
            if (regra == 2) {
                MostraMensagem(U("Esta filial não tem permissão para receber parcelas de uma outra Filial/Empresa!"), N("Aviso"), 1);
                // Putting the mark back changes the value again, so the flag stops this handler
                // from reacting to its own write. The totals need no update because the row was
                // unmarked before and is unmarked again.
                m_marcando = true;
                q->DefineValorMemoria(linha, coluna, N("F"));
                m_marcando = false;
                return;
            }
        }
        ExecutaSomatorioGrid();
    });
}

// ------------------------------------------------------------------ show, states, keys, closing

void TfrmImprimeBoletos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Both menus are refreshed at each showing, and each has its own try, so a failure in one is
    // logged without stopping the other or the window.
    for (TRBPopupMenu* m : {RBPopupMenuImp, RBPopupMenuMai}) {
        try {
            m->AtualizaItens();
        } catch (const std::exception& ex) {
            GravaLogErro(QString::fromUtf8(ex.what()), windowTitle(), objectName());
        }
    }
    // Filling the combos and resetting the state belongs to the first showing. Later ones refresh
    // the partner's names and keep the user's conditions and results.
    if (m_mostrado) {
        AtualizaNomesParceiro();
        return;
    }
    m_mostrado = true;
    for (TRBPopupMenu* m : {RBPopupMenuImp, RBPopupMenuMai})
        m->Loaded();
    // The blank entry is inserted after the fill, so it ends up at position 0 and stands for "no
    // branch chosen".
    for (QComboBox* c : {edParFil, edCODFIL}) {
        PreencheComboDominio(c, DominioFiliais);
        c->insertItem(0, QString(), QString());
    }
    edParFil->setCurrentIndex(edParFil->findData(FilialAtual));
    edCODFIL->setCurrentIndex(0);
    // A user tied to a branch gets it selected and the combo locked. A branch absent from the list
    // gives -1 from findData, which qMax turns into 0, the blank entry.
    m_filialFixa = m_dm->FilialFixaUsuario(FilialUsuario, CodigoUsuario);
    if (!m_filialFixa.isEmpty())
        edCODFIL->setCurrentIndex(qMax(0, edCODFIL->findData(m_filialFixa)));
    edCODFIL->setEnabled(m_filialFixa.isEmpty());
    Cor(edCODFIL, m_filialFixa.isEmpty());
    PreencheComboDominioFiltro(ComboPortador, DominioPortadores, N("CODTAB >= 0 AND tipcob not in ('E','+','-') "));
    ComboPortador->insertItem(0, QString(), QString());
    ComboPortador->setCurrentIndex(0);
    // Cancelling doubles as the set-up of the initial search state. It has to follow the reading
    // of m_filialFixa, because HabilitaCor uses that value to decide whether the branch combo may
    // be enabled.
    btCancelarClick();
    CheckBoxPar->setFocus();
}

// Reads the partner's names again, on a later showing or on activation, in case they were changed
// elsewhere. If the branch or code is empty, or the partner is not found, the names on screen stay
// as they are.
void TfrmImprimeBoletos::AtualizaNomesParceiro()
{
    if (!edParFil->currentData().toString().isEmpty() && !ComboDlgPar->text().trimmed().isEmpty()
        && m_dm->AbreParceiro(edParFil->currentData().toString(), PreencheEsquerda(ComboDlgPar->text(), QLatin1Char(' '), 6))) {
        DBNOMCLI->setText(m_dm->Parceiro->FieldByName(N("NOMCLI")).AsString());
        DBULTNOM->setText(m_dm->Parceiro->FieldByName(N("ULTNOM")).AsString());
    }
}

bool TfrmImprimeBoletos::eventFilter(QObject* o, QEvent* e)
{
    if (o == this && e->type() == QEvent::WindowActivate && m_mostrado)
        AtualizaNomesParceiro();
    // A QComboBox opens its list on F4, so the key is intercepted here, sent to the window's
    // search shortcut and reported as handled to keep the list closed.
    if (o != this && e->type() == QEvent::KeyPress && qobject_cast<QComboBox*>(o)
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F4) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QWidget::eventFilter(o, e);
}

bool TfrmImprimeBoletos::EmResultado() const { return m_dm->qrDin_Contas->Active(); }

// Locks or releases the conditions for the two states. Releasing does not enable everything: the
// branch combo stays off for a user with a fixed branch, and controls that depend on a check box
// come back only if it is ticked. The last group is just recoloured, since those controls are
// enabled and disabled with their panel pnCondicoes.
void TfrmImprimeBoletos::HabilitaCor(bool liga)
{
    for (QWidget* w : {static_cast<QWidget*>(CheckBoxPar), static_cast<QWidget*>(CheckPortador),
                       static_cast<QWidget*>(CheckNosNum), static_cast<QWidget*>(edCODSER), static_cast<QWidget*>(edNUMECF),
                       static_cast<QWidget*>(edNUMNOT), static_cast<QWidget*>(edNUMPAR), static_cast<QWidget*>(FiltroData)})
        w->setEnabled(liga);
    edCODFIL->setEnabled(liga && m_filialFixa.isEmpty());
    for (auto [ck, ws] : {std::pair<QCheckBox*, QList<QWidget*>>{CheckBoxPar, {edParFil, ComboDlgPar, ComboDlgParBotao}},
                          {CheckPortador, {ComboPortador}},
                          {CheckNosNum, {ednosnum}}})
        for (QWidget* w : ws) {
            w->setEnabled(liga && ck->isChecked());
            Cor(w, liga && ck->isChecked());
        }
    for (QWidget* w : {static_cast<QWidget*>(DtPgto), static_cast<QWidget*>(DBComboOrd),
                       static_cast<QWidget*>(PrinterTextPort), static_cast<QWidget*>(cb_Email)})
        Cor(w, liga);
}

void TfrmImprimeBoletos::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return;
    // Esc works in two steps: with a result open it cancels back to the conditions, and in the
    // search state, where btCancelar is off, it closes the window. Inside an MDI area the
    // subwindow is closed, so that its frame does not stay behind empty.
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else if (auto* sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
            sub->close();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next control, as Tab does, instead of starting the search.
        focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmImprimeBoletos::closeEvent(QCloseEvent* e)
{
    // The port is written under the same section and key that the constructor reads, so it returns
    // at the next opening for this user. The section named after this window is erased.
    TIniFile ini(ObtemArquivoIni());
    ini.EraseSection(N("_frmImprimeBoletos") + ApelidoUsuario);
    ini.WriteString(N("_frmInterfaceTKE") + ApelidoUsuario, N("LPTTexto"), PrinterTextPort->text());
    m_dm->FechaPesquisa();
    m_dm->Parceiro->Close();
    QWidget::closeEvent(e);
}

// ------------------------------------------------------------------ partner

void TfrmImprimeBoletos::BuscaParceiro(bool dialogo)
{
    // With the dialog, both values start empty and no partner is preset; otherwise the typed code
    // is padded to six characters, so "123" is looked up with three spaces in front.
    QString fil = dialogo ? QString() : edParFil->currentData().toString();
    QString cod = dialogo ? QString() : PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6);
    if (!dialogo && ComboDlgPar->text().trimmed().isEmpty())
        return;
    // A failed or abandoned lookup leaves the boxes and names untouched. On success fil and cod
    // hold the partner found, and the lines below copy them to the screen.
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    edParFil->setCurrentIndex(edParFil->findData(fil));
    ComboDlgPar->setText(cod);
    ComboDlgPar->setModified(false);
    const bool achou = m_dm->AbreParceiro(fil, cod);
    DBNOMCLI->setText(achou ? m_dm->Parceiro->FieldByName(N("NOMCLI")).AsString() : QString());
    DBULTNOM->setText(achou ? m_dm->Parceiro->FieldByName(N("ULTNOM")).AsString() : QString());
}

// ------------------------------------------------------------------ search

TCriteriosBoleto TfrmImprimeBoletos::Criterios() const
{
    TCriteriosBoleto c;
    c.parceiro = CheckBoxPar->isChecked();
    c.filPar = edParFil->currentData().toString();
    c.codPar = ComboDlgPar->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6);
    c.codfil = edCODFIL->currentData().toString();
    c.codser = edCODSER->text();
    c.numecf = edNUMECF->text();
    c.numnot = edNUMNOT->text();
    c.numpar = edNUMPAR->text();
    c.portador = CheckPortador->isChecked();
    c.codPortador = ComboPortador->currentData().toString();
    c.nossoNumero = CheckNosNum->isChecked();
    c.nosnum = ednosnum->text();
    // One ticked box with a date, in either row and at either end of the range, is enough. The
    // null test covers an end that has no item.
    for (int i = 0; i < FiltroData->Linhas(); ++i)
        for (TzvItemFiltroData* b : {FiltroData->Inferior(i), FiltroData->Superior(i)})
            c.temDataFiltro = c.temDataFiltro || (b && b->Checked() && b->TemData());
    // A blank date is passed on as a null QDate, which btPesquisarClick recognises as invalid and
    // refuses.
    c.dataPagamento = DataPreenchida(DtPgto) ? DtPgto->date() : QDate();
    c.ordenacao = DBComboOrd->currentIndex();
    c.filialAtual = FilialAtual;
    c.email = cb_Email->currentIndex();
    return c;
}

// Validates, asks, prepares and then searches, and an early return at any point leaves the window
// in the search state. The missing-condition check comes first because it needs no database, and
// the slow-search question comes before the previous result is closed, so answering no changes
// nothing. The controls switch to the result state only after rows have been found.
void TfrmImprimeBoletos::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    TCriteriosBoleto c = Criterios();
    if (!TemCondicaoRecebimento(c)) {
        MostraMensagem(U("Preencha pelo menos uma das condições para efetuar a pesquisa."), U("Informação"), 2);
        return;
    }
    try {
        m_dm->qrPortad->Close();
        m_dm->qrPortad->Open();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    if (!c.dataPagamento.isValid()) {
        MostraMensagem(U("Data de pagamento é necessária para efetuar as baixas!"), N("Erro"), 0);
        return;
    }
    if (c.ordenacao < 0 || c.ordenacao > 3) {
        MostraMensagem(U("Informe a ordenação!"), N("Erro"), 0);
        return;
    }
    // "No partner given": the box ticked with a branch and a code, as for the conditions.
    TCriteriosBoleto semParceiro = c;
    semParceiro.parceiro = c.parceiro && !c.filPar.trimmed().isEmpty() && !c.codPar.trimmed().isEmpty();
    // The changed copy serves this question alone: a ticked partner box with a branch but no code
    // counts there as no partner. The search itself receives c with the tick as the user set it.
    if (PesquisaRecebimentoDemorada(semParceiro)
        && MostraMensagem(U("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"), N("Pesquisa pedido"), 3)
               != idYes)
        return;
    m_dm->FechaPesquisa();
    // F4 starts a search without the box losing focus, so the padding done on leaving it may not
    // have happened. The criteria were collected before this line, which is why c.numpar is read
    // again below.
    if (!edNUMPAR->text().trimmed().isEmpty())
        edNUMPAR->setText(PreencheDireita(edNUMPAR->text().trimmed(), QLatin1Char(' '), 2));
    c.numpar = edNUMPAR->text();
    try {
        // Adds the date rows to the criteria as conditions; a failure here is shown and ends the
        // search before the title processing starts.
        FiltroData->MontaCondicoes(c.condicoesData);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    try {
        ProcessaTitulos();
    } catch (const Exception&) {
        return; // the title processing showed its own message
    }
    // The grid stays disabled during the query and is enabled again only when there are rows to
    // show.
    grdItens->setEnabled(false);
    int linhas = 0;
    try {
        linhas = m_dm->PesquisaBoletos(c);
    } catch (const Exception& e) {
        m_dm->FechaPesquisa();
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    if (linhas == 0) {
        MostraMensagem(U("Nenhuma conta satisfaz a condição"), N("Erro"), 0);
        // With no rows the conditions stay open for another try, and since btCancelar is off, Esc
        // now closes the window.
        for (QWidget* w : {static_cast<QWidget*>(btCancelar), static_cast<QWidget*>(btEmail), static_cast<QWidget*>(btImprimir)})
            w->setEnabled(false);
        return;
    }
    btPesquisar->setEnabled(false);
    pnCondicoes->setEnabled(false);
    btCancelar->setEnabled(true);
    btImprimir->setEnabled(true);
    btEmail->setEnabled(cb_Email->currentIndex() == 0);
    grdItens->setEnabled(true);
    grdItens->setFocus();
    ExecutaSomatorioGrid();
    for (QToolButton* b : {btInvRec, btMarRec, btDesRec, btnFinanceiro})
        b->setEnabled(true);
    HabilitaCor(false);
}

// Returns to the search state, and also sets the state at the first showing. The query is closed
// before the totals are recalculated, so ExecutaSomatorioGrid finds it inactive and empties the
// footers. The conditions keep their values for the next search.
void TfrmImprimeBoletos::btCancelarClick()
{
    for (QWidget* w : {static_cast<QWidget*>(btCancelar), static_cast<QWidget*>(btEmail), static_cast<QWidget*>(btImprimir)})
        w->setEnabled(false);
    btPesquisar->setEnabled(true);
    pnCondicoes->setEnabled(true);
    FiltroData->setEnabled(true);
    m_dm->FechaPesquisa();
    for (QToolButton* b : {btInvRec, btMarRec, btDesRec, btnFinanceiro})
        b->setEnabled(false);
    grdItens->setEnabled(false);
    HabilitaCor(true);
    ExecutaSomatorioGrid();
}

// ------------------------------------------------------------------ marks and totals

void TfrmImprimeBoletos::ExecutaSomatorioGrid()
{
    // Rebuilds the three footer texts, both in m_rodapes and in the grid. With the query closed
    // they are empty rather than zero; with it open each is the sum over the marked rows, so a
    // result without marks gives a formatted zero.
    m_rodapes.clear();
    const bool ativo = m_dm->qrDin_Contas->Active();
    for (const char* r : CamposRodape) {
        const QString campo = N(r);
        const QString texto = ativo ? FormatFloat(MontaFormatoNumerico(10, 2, false, 0), m_dm->SomaMarcadas(campo).ParaReal())
                                    : QString();
        m_rodapes.insert(campo, texto);
        grdItens->DefineTextoRodape(campo, texto);
    }
}

// Tells what marking a row of the given branch requires: 0 lets it through, 1 warns and marks, 2
// refuses. The current branch needs no lookup. The cache belongs to the caller, so a bulk run over
// 200 rows from two other branches asks the database twice and not 200 times.
int TfrmImprimeBoletos::RegraFilial(const QString& filial, QHash<QString, int>& cache)
{
    if (filial == FilialAtual)
        return 0;
    if (!cache.contains(filial))
        cache.insert(filial, m_dm->AutorizacaoBaixaFilial(FilialAtual, filial));
    const int autbai = cache.value(filial);
    // Other answers from the database count as no restriction: a 3, for example, becomes 0.
    return autbai == 1 || autbai == 2 ? autbai : 0;
}

// Marks or unmarks the current row, doing nothing without an open result that has rows. RecNo
// counts from 1 and the in-memory rows from 0, hence the subtraction. m_marcando is left unset, so
// the branch rule and the totals apply as for a click.
void TfrmImprimeBoletos::MarcaLinhaAtual(bool marcar)
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active() || q->IsEmpty())
        return;
    // Through the grid's column: the same path as the check box.
    q->DefineValorMemoria(q->RecNo() - 1, q->IndiceCampo(N("VIRTUAL")), marcar ? N("T") : N("F"));
}

// Marks every permitted row, or inverts the marks. For rows T, F, F where the second belongs to a
// refused branch, inverting gives F, F, T and marking all gives T, F, T.
void TfrmImprimeBoletos::MarcacaoEmMassa(bool inverte)
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active() || q->IsEmpty())
        return;
    const int marca = q->IndiceCampo(N("VIRTUAL"));
    const int filial = q->IndiceCampo(N("CODFIL"));
    QHash<QString, int> cache;
    bool avisou = false, recusou = false;
    // Silences the per-row handler during the loop; the branch rule is applied here instead, and
    // the totals and messages follow once at the end.
    m_marcando = true;
    for (int i = 0, n = q->RecordCount(); i < n; ++i) {
        // A marked row is cleared or kept without consulting the branch rule, which concerns new
        // marks alone.
        if (q->ValorLinha(i, marca).toString() == QLatin1String("T")) {
            if (inverte)
                q->DefineValorMemoria(i, marca, N("F"));
            continue;
        }
        const int regra = RegraFilial(q->ValorLinha(i, filial).toString(), cache);
        avisou = avisou || regra == 1;
        recusou = recusou || regra == 2;
        if (regra != 2)
            q->DefineValorMemoria(i, marca, N("T"));
    }
    m_marcando = false;
    ExecutaSomatorioGrid();
    if (avisou)
        MostraMensagem(U("Você está recebendo parcela(s) de outra(s) Filial(is)/Empresa(s)!"), N("Aviso"), 1);
    if (recusou)
        MostraMensagem(U("Esta filial não tem permissão para receber parcela(s) de outra(s) Filial(is)/Empresa(s)!"), N("Aviso"), 1);
}

void TfrmImprimeBoletos::btInvRecClick()
{
    if (btInvRec->isEnabled())
        MarcacaoEmMassa(true);
}

void TfrmImprimeBoletos::btMarRecClick()
{
    if (btMarRec->isEnabled())
        MarcacaoEmMassa(false);
}

// Clears the marks in all rows without the branch rule, since unmarking needs no permission. The
// flag keeps the handler quiet, so the totals are recalculated once after the loop.
void TfrmImprimeBoletos::btDesRecClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!btDesRec->isEnabled() || !q->Active())
        return;
    const int marca = q->IndiceCampo(N("VIRTUAL"));
    m_marcando = true;
    for (int i = 0, n = q->RecordCount(); i < n; ++i)
        q->DefineValorMemoria(i, marca, N("F"));
    m_marcando = false;
    ExecutaSomatorioGrid();
}

void TfrmImprimeBoletos::btnFinanceiroClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active() || q->IsEmpty())
        return;
    // Uses the row under the cursor, whatever the marks say; these four fields together identify
    // the instalment whose entries are shown.
    TfrmVisualisaLctosFinanceiros::MostraLancamentos(N("REC"), q->FieldByName(N("CODFIL")).AsString(),
                                                     q->FieldByName(N("SEQUEN")).AsString(),
                                                     q->FieldByName(N("NUMPAR")).AsString(),
                                                     q->FieldByName(N("SUBPAR")).AsString());
}
