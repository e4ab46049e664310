/*
 * Drives a search window with two states, criteria and result, in which received instalments are
 * marked for reversal. btPesquisarClick gathers the boxes through Criterios, adds the date
 * conditions and lets m_dm fill DimContas, which the grid shows. A change in the VIRTUAL column
 * raises DadosAlterados and renews the footers. btOKClick reads the marked rows, has
 * VerificaEstorno judge them and passes the accepted notes to ExecutaEstorno, which holds the
 * transaction. MontaTela has to run before a widget is touched, and the combos are filled at the
 * first show. ReiniciaTela closes the result and returns to the criteria.
 */
#include "ZVFBXCTE.h"

#include "ZVCGrade.h"
#include "ZVDBXCTE.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVFRAOPE.h"
#include "ZVFVisLctos.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSenhas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"
#include "zvcFiltroData.h"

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
#include <QTreeWidget>
#include <QVBoxLayout>

// Runs at static initialisation and ties the name to a factory. The factory hands over no data
// module, so a window opened by name takes the one from CriaDmContasAEstornar.
static TRegistraJanela s_registro("frmContasAEstornar", [](QWidget* pai) -> QWidget* { return new TfrmContasAEstornar(pai); });

namespace {

constexpr int DominioFiliais = 31;
constexpr int DominioPortadores = 20;
// Each name serves twice, as a grid column that gets a footer and as the argument of SomaMarcadas,
// so an added name has to be known to both.
const char* const Rodapes[] = {"VLRLIQ", "VLRPAR", "VLRPGT"};

QString N(const char* t) { return QString::fromUtf8(t); }

// A tamanho of 0 leaves the length at Qt's default. The Tag property separates the boxes a user
// fills (1) from those that only display (0).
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

QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(N(nome));
    c->setProperty("Tag", 1);
    return c;
}

QToolButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    return b;
}

// Spaces pass beside digits because alinha pads these boxes: "42" in the six-wide edNUMNOT becomes
// four spaces and 42, which a digits-only pattern would reject. The box is the validator's parent
// and so deletes it.
void Digitos(QLineEdit* e, int n)
{
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,%1}").arg(n)), e));
}

} // namespace

// A null dm makes the window take a module from CriaDmContasAEstornar; the defaulted destructor
// does not delete it. MontaTela comes before the date because it creates DtPgto, and the date is
// the server's, not that of the workstation's clock.
TfrmContasAEstornar::TfrmContasAEstornar(QWidget* pai, TdmContasAEstornar* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmContasAEstornar())
{
    setObjectName(N("frmContasAEstornar"));
    setWindowTitle(N("Estorno de Contas"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    DtPgto->setDate(ObtemDataHoraServidor().date());
}

TfrmContasAEstornar::~TfrmContasAEstornar() = default;

// ------------------------------------------------------------------ layout

void TfrmContasAEstornar::MontaTela()
{
    // The order matters: MontaGrade configures the grid that MontaResultado creates, and
    // LigaEventos connects the widgets of all the builders and walks the child list. A widget
    // created after that would get no key filter.
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(MontaCriterios(), 1);
    esquerda->addWidget(MontaBotoes());
    raiz->addLayout(esquerda);
    raiz->addWidget(MontaResultado(), 1);
    MontaGrade();
    LigaEventos();
    resize(1200, 720);
}

QWidget* TfrmContasAEstornar::MontaCriterios()
{
    pnCriterios = new QGroupBox(N("Condições de Busca"), this);
    pnCriterios->setObjectName(N("pnCriterios"));
    auto* lc = new QVBoxLayout(pnCriterios);
    auto* gp = new QGroupBox(N("Parceiro:"), pnCriterios);
    auto* lp = new QGridLayout(gp);
    ckParceiro = new QCheckBox(N("Código"), gp);
    ckParceiro->setObjectName(N("ckParceiro"));
    edParFil = Combo(gp, "edParFil");
    ComboDlgPar = Edit(gp, "ComboDlgPar", 6);
    ComboDlgParBotao = Botao(gp, "ComboDlgParBotao", "...", "");
    DBNOMPAR = Edit(gp, "DBNOMPAR", 0, true);
    lp->addWidget(ckParceiro, 0, 0);
    lp->addWidget(edParFil, 0, 1);
    lp->addWidget(ComboDlgPar, 0, 2);
    lp->addWidget(ComboDlgParBotao, 0, 3);
    lp->addWidget(DBNOMPAR, 1, 0, 1, 4);
    lc->addWidget(gp);

    auto* gd = new QGroupBox(N("Documento:"), pnCriterios);
    auto* ld = new QGridLayout(gd);
    edCODFIL = Combo(gd, "edCODFIL");
    edCODSER = Edit(gd, "edCODSER", 2);
    edSUBSER = Edit(gd, "edSUBSER", 3);
    Digitos(edSUBSER, 3);
    edNUMNOT = Edit(gd, "edNUMNOT", 6);
    Digitos(edNUMNOT, 6);
    edNUMPAR = Edit(gd, "edNUMPAR", 2);
    Digitos(edNUMPAR, 2);
    const char* rotulos[] = {"Filial", "Série", "ECF", "Número", "Parcela"};
    // Goes by position with rotulos, so a new field needs its label at the same place. The box
    // under "ECF" is edSUBSER, whose text Criterios stores as numecf.
    const QList<QWidget*> campos{edCODFIL, edCODSER, edSUBSER, edNUMNOT, edNUMPAR};
    for (int i = 0; i < campos.size(); ++i) {
        ld->addWidget(new QLabel(N(rotulos[i]), gd), 0, i);
        ld->addWidget(campos[i], 1, i);
    }
    lc->addWidget(gd);

    FiltroData = new TzvFiltroData(pnCriterios);
    FiltroData->setObjectName(N("FiltroData"));
    // The second argument names the column behind each date row. MontaCondicoes delivers the
    // conditions for these rows into condicoesData, so the prefixes VEN and REC have to fit the
    // query that Pesquisa runs.
    FiltroData->AdicionaLinha(N("Vendas"), N("VEN.DATHOR"));
    FiltroData->AdicionaLinha(N("Vencimento"), N("REC.DATVEN"));
    FiltroData->AdicionaLinha(N("Pagamento"), N("REC.PAGAME"));
    FiltroData->setMinimumHeight(110);
    lc->addWidget(FiltroData);

    auto* rodape = new QGridLayout;
    ckPortador = new QCheckBox(N("Portador"), pnCriterios);
    ckPortador->setObjectName(N("ckPortador"));
    ComboPortador = Combo(pnCriterios, "ComboPortador");
    DtPgto = new QDateEdit(pnCriterios);
    DtPgto->setObjectName(N("DtPgto"));
    DtPgto->setDisplayFormat(N("dd/MM/yyyy"));
    DtPgto->setProperty("Tag", 1);
    // A blank date has to be expected from here on: btPesquisarClick takes both an empty text and
    // the minimum date as not filled.
    PermiteDataEmBranco(DtPgto);
    DBComboOrd = Combo(pnCriterios, "DBComboOrd");
    // Criterios passes the index in this list as ordenacao, so the order of the items is part of
    // the agreement with Pesquisa. An index of -1 means no choice and is refused before the
    // search.
    DBComboOrd->addItems(ItensOrdenacaoEstorno());
    DBComboOrd->setCurrentIndex(0);
    rodape->addWidget(ckPortador, 0, 0);
    rodape->addWidget(ComboPortador, 0, 1);
    rodape->addWidget(new QLabel(N("Recebimento em"), pnCriterios), 1, 0);
    rodape->addWidget(DtPgto, 1, 1);
    rodape->addWidget(new QLabel(N("Ordenação"), pnCriterios), 2, 0);
    rodape->addWidget(DBComboOrd, 2, 1);
    lc->addLayout(rodape);
    lc->addStretch(1);
    return pnCriterios;
}

QWidget* TfrmContasAEstornar::MontaBotoes()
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
    btPesquisar = botao("btPesquisar", "&Pesquisar", "Localiza contas em aberto conforme os dados informados. Via teclado use F4.");
    btCancelar = botao("btCancelar", "&Cancelar", "Cancela a pesquisa. Via teclado use Esc.");
    btOK = botao("btOK", "  &OK", "Inicia o(s) estorno(s). Via teclado use F12.");
    return w;
}

QWidget* TfrmContasAEstornar::MontaResultado()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QHBoxLayout;
    btZoom = Botao(w, "btZoom", "Zoom", "Ativa exibição detalhada.");
    btFinanceiro = Botao(w, "btFinanceiro", "Financeiro", "Visualiza Lançamentos Financeiros");
    barra->addWidget(btZoom);
    barra->addWidget(btFinanceiro);
    barra->addStretch(1);
    l->addLayout(barra);
    grdItens = new TZGrade(w);
    grdItens->setObjectName(N("grdItens"));
    l->addWidget(grdItens, 1);
    pnDetalhe = new QWidget(w);
    pnDetalhe->setObjectName(N("pnDetalhe"));
    auto* ld = new QVBoxLayout(pnDetalhe);
    ld->setContentsMargins(0, 0, 0, 0);
    lvParceiro = new QTreeWidget(pnDetalhe);
    lvParceiro->setHeaderLabels({N("Parceiro"), QString()});
    lvParceiro->setRootIsDecorated(false);
    // AtualizaDetalhe writes to these rows by position, 0 to 3, so order and number have to match
    // it.
    for (const char* r : {"Razão Social", "Nome Fantasia", "Venda", "Valor Líqüido"})
        new QTreeWidgetItem(lvParceiro, QStringList{N(r), QString()});
    ld->addWidget(lvParceiro);
    pnDetalhe->hide();
    l->addWidget(pnDetalhe);
    return w;
}

void TfrmContasAEstornar::MontaGrade()
{
    grdItens->AllowInsert = false;
    grdItens->AllowDelete = false;
    // Builds one tab-separated column description: field, width, title, T for read-only or F, and
    // the group if there is one. CODFIL gives "CODFIL", 4, "Filial", T, "Nota Fiscal"; without a
    // group its tab is left out too. VIRTUAL is the one column passed with F, so the mark is all
    // that is opened for editing here.
    const auto c = [](const char* campo, int largura, const char* titulo, bool leitura, const char* grupo = "") {
        return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + QLatin1Char('\t')
               + (leitura ? QLatin1Char('T') : QLatin1Char('F')) + (*grupo ? QLatin1Char('\t') + N(grupo) : QString());
    };
    grdItens->SetSelected(
        {c("VIRTUAL", 5, "Estorno", false), c("NOMCLI", 25, "Cliente", true), c("ULTNOM", 20, "Nome Fantasia", true),
         c("CODFIL", 4, "Filial", true, "Nota Fiscal"), c("CODSER", 4, "Série", true, "Nota Fiscal"),
         c("NUMECF", 4, "ECF", true, "Nota Fiscal"), c("NUMNOT", 7, "Número", true, "Nota Fiscal"),
         c("CNT_RO", 4, "CRO", true, "Nota Fiscal"), c("DATHOR", 10, "Data da~Venda", true),
         c("VLRLIQ", 11, "Valor~Líquido", true), c("NUMPAR", 5, "Nº da ~Parcela", true),
         c("SUBPAR", 5, "Nº da~Subparcela", true), c("DATVEN", 10, "Data de~Vencimento", true),
         c("VLRPAR", 11, "Valor da~Parcela", true), c("VLRPGT", 11, "Valor~Recebido", true),
         c("PAGAME", 10, "Data de~Pagamento", true), c("DESCOB", 15, "Portador", true),
         c("OPEREC", 20, "Operação parcela", true), c("CAIXA_", 8, "Caixa", true)});
    grdItens->SetDataSet(m_dm->DimContas);
    grdItens->DefineColunaMarca(N("VIRTUAL"));
    grdItens->SetColunasFixas(1);
    for (const char* r : Rodapes)
        grdItens->DefineRodape(N(r), rfTexto, QString());
    grdItens->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        a.texto = Qt::black;
        a.fundo = palette().color(QPalette::Button);
    };
}

void TfrmContasAEstornar::LigaEventos()
{
    // clicked answers to the user and not to setChecked, so code that ticks the box has to set the
    // three dependent widgets itself.
    connect(ckParceiro, &QCheckBox::clicked, this, [this](bool) {
        for (QWidget* w : QList<QWidget*>{edParFil, ComboDlgPar, ComboDlgParBotao})
            w->setEnabled(ckParceiro->isChecked() && ckParceiro->isEnabled());
        ColoreCamposObrigatorios(pnCriterios);
    });
    connect(ckPortador, &QCheckBox::clicked, this, [this](bool) {
        ComboPortador->setEnabled(ckPortador->isChecked() && ckPortador->isEnabled());
        ColoreCamposObrigatorios(pnCriterios);
    });
    // setText clears the modified flag, so leaving the box untouched, or after BuscaParceiro wrote
    // the code it found, starts no new search.
    connect(ComboDlgPar, &QLineEdit::editingFinished, this, [this] {
        if (ComboDlgPar->isModified())
            BuscaParceiro(false);
    });
    connect(ComboDlgParBotao, &QToolButton::clicked, this, [this] { BuscaParceiro(true); });
    connect(edCODSER, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            edCODSER->setText(t.toUpper());
    });
    // Aligns a number to the right in its fixed width: "7" in edNUMPAR becomes a space and 7. A
    // box with only spaces is emptied, so that it reads as not filled.
    const auto alinha = [this](QLineEdit* e, int n) {
        connect(e, &QLineEdit::editingFinished, this, [e, n] {
            e->setText(e->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(e->text().trimmed(), QLatin1Char(' '), n));
        });
    };
    alinha(edSUBSER, 3);
    alinha(edNUMNOT, 6);
    alinha(edNUMPAR, 2);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { ZoomClick(); });
    connect(btFinanceiro, &QToolButton::clicked, this, [this] { FinanceiroClick(); });
    TZQuery* q = m_dm->DimContas;
    // Only the mark column counts as a change. The flag stays up when a mark is set and cleared
    // again, so leaving the result asks in that case too.
    connect(q, &TZQuery::ValorAlterado, this, [this, q](int, int coluna, const QVariant&) {
        if (coluna != q->IndiceCampo(N("VIRTUAL")))
            return;
        DadosAlterados = true;
        AtualizaRodapes();
    });
    connect(q, &TZQuery::CursorMovido, this, [this] { AtualizaDetalhe(); });
    // Item views and their direct children, such as the viewport, are left out so that Enter and
    // the arrow keys reach them first. Keys they do not use can still arrive at keyPressEvent.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
}

// ------------------------------------------------------------------ states

void TfrmContasAEstornar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Later shows only read the partner again, so a name changed meanwhile is taken over and one
    // no longer found is emptied. Combos, criteria and result stay as they are.
    if (m_mostrado) {
        if (ckParceiro->isChecked() && !ComboDlgPar->text().trimmed().isEmpty()) {
            const bool achou = m_dm->AbreParceiro(edParFil->currentData().toString(),
                                                  PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6));
            DBNOMPAR->setText(achou ? m_dm->Parceiro->FieldByName(N("NOMCLI")).AsString() : QString());
        }
        return;
    }
    m_mostrado = true;
    for (QComboBox* c : {edParFil, edCODFIL}) {
        PreencheComboDominio(c, DominioFiliais);
        c->insertItem(0, QString(), QString());
    }
    edParFil->setCurrentIndex(edParFil->findData(FilialAtual));
    edCODFIL->setCurrentIndex(0);
    PreencheComboDominioFiltro(ComboPortador, DominioPortadores, N("CODTAB >= 0"));
    ComboPortador->insertItem(0, QString(), QString());
    ComboPortador->setCurrentIndex(0);
    // Enables the criteria before the focus call, because a disabled checkbox would not take the
    // focus.
    ReiniciaTela();
    ckParceiro->setFocus();
}

// The two states are mirror images: what is on for the criteria is off for the result. btOKClick
// departs from this and opens the criteria while the result stays usable.
void TfrmContasAEstornar::HabilitaCriterios(bool habilita)
{
    HabilitaControles(pnCriterios, habilita);
    FiltroData->setEnabled(habilita);
    btPesquisar->setEnabled(habilita);
    btOK->setEnabled(!habilita);
    btCancelar->setEnabled(!habilita);
    btZoom->setEnabled(!habilita);
    btFinanceiro->setEnabled(!habilita);
    grdItens->setEnabled(!habilita);
    ColoreCamposObrigatorios(pnCriterios);
}

void TfrmContasAEstornar::ReiniciaTela()
{
    // ZoomClick toggles, so it may be called only while the detail is open. The query is closed
    // before the footers are renewed, because AtualizaRodapes blanks them only when DimContas is
    // not active.
    if (m_zoom)
        ZoomClick();
    m_dm->FechaPesquisa();
    DadosAlterados = false;
    HabilitaCriterios(true);
    AtualizaRodapes();
}

// With dialogo both keys start empty; otherwise the typed code goes in padded to six, "123" as
// three spaces and 123. LocalizaParceiro is expected to leave the chosen branch and code in the
// two strings, which then go back to the boxes. If it returns false, nothing on the screen
// changes.
void TfrmContasAEstornar::BuscaParceiro(bool dialogo)
{
    QString fil = dialogo ? QString() : edParFil->currentData().toString();
    QString cod = dialogo ? QString() : PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6);
    if (!dialogo && ComboDlgPar->text().trimmed().isEmpty())
        return;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    edParFil->setCurrentIndex(edParFil->findData(fil));
    ComboDlgPar->setText(cod);
    ComboDlgPar->setModified(false);
    const bool achou = m_dm->AbreParceiro(fil, cod);
    DBNOMPAR->setText(achou ? m_dm->Parceiro->FieldByName(N("NOMCLI")).AsString() : QString());
}

// ------------------------------------------------------------------ search

TCriteriosEstorno TfrmContasAEstornar::Criterios() const
{
    // Takes a snapshot of the boxes and leaves condicoesData to btPesquisarClick. A blank partner
    // code stays empty and is not padded, since six spaces would no longer count as an empty
    // string.
    TCriteriosEstorno c;
    c.parceiro = ckParceiro->isChecked();
    c.filPar = edParFil->currentData().toString();
    c.codPar = ComboDlgPar->text().trimmed().isEmpty() ? QString()
                                                       : PreencheEsquerda(ComboDlgPar->text().trimmed(), QLatin1Char(' '), 6);
    c.codfil = edCODFIL->currentData().toString();
    c.codser = edCODSER->text();
    c.numecf = edSUBSER->text();
    c.numnot = edNUMNOT->text();
    c.numpar = edNUMPAR->text();
    c.portador = ckPortador->isChecked();
    c.codPortador = ComboPortador->currentData().toString();
    c.ordenacao = DBComboOrd->currentIndex();
    return c;
}

void TfrmContasAEstornar::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    if (DtPgto->text().trimmed().isEmpty() || DtPgto->date() == DtPgto->minimumDate()) {
        MostraMensagem(N("Data de pagamento é necessária para efetuar as baixas!"), N("Aviso"), 1);
        return;
    }
    if (DBComboOrd->currentIndex() < 0) {
        MostraMensagem(N("Informe a ordenação!"), N("Aviso"), 1);
        return;
    }
    TCriteriosEstorno c = Criterios();
    if (PesquisaEstornoDemorada(c)
        && MostraMensagem(N("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"), N("Pesquisa pedido"), 3)
               != idYes)
        return;
    // F4 searches while the cursor may still be in the box, before editingFinished has aligned it.
    // The instalment is therefore aligned here and read into c again, which was filled earlier.
    if (!edNUMPAR->text().trimmed().isEmpty())
        edNUMPAR->setText(PreencheEsquerda(edNUMPAR->text().trimmed(), QLatin1Char(' '), 2));
    c.numpar = edNUMPAR->text();
    int linhas = 0;
    try {
        FiltroData->MontaCondicoes(c.condicoesData);
        linhas = m_dm->Pesquisa(c);
    } catch (const Exception& e) {
        // Closes the query before the message, so that a failed search leaves no partly opened
        // result behind it.
        m_dm->FechaPesquisa();
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    // After a refused btOKClick the criteria and OK are both enabled, so a new search can start
    // with OK still live. With no rows it is switched off here, and the criteria stay open for
    // another try.
    if (linhas == 0) {
        MostraMensagem(N("Nenhuma conta satisfaz a condição"), N("Aviso"), 1);
        btOK->setEnabled(false);
        return;
    }
    if (m_zoom)
        ZoomClick();
    HabilitaCriterios(false);
    pnDetalhe->hide();
    // The new rows start as unchanged whatever was marked in the previous result; otherwise Cancel
    // would ask about marks that are gone.
    DadosAlterados = false;
    AtualizaRodapes();
    grdItens->setFocus();
}

void TfrmContasAEstornar::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    if (DadosAlterados
        && MostraMensagem(N("Dados alterados. Deseja abandonar alterações?"), N("Abandono de Alteração"), 3) != idYes)
        return;
    ReiniciaTela();
}

// ------------------------------------------------------------------ reversal

bool TfrmContasAEstornar::btOKClick()
{
    // The criteria are open again at once: after a refusal the user may search again.
    HabilitaControles(pnCriterios, true);
    // These are opened one by one and not through HabilitaCriterios(true), which would also
    // disable the grid, OK and Cancel, while the marks still have to be correctable after a
    // refusal.
    FiltroData->setEnabled(true);
    btPesquisar->setEnabled(true);
    ColoreCamposObrigatorios(pnCriterios);
    TZQuery* q = m_dm->DimContas;
    if (!q->Active()) {
        MostraMensagem(N("É preciso fazer uma pesquisa primeiro!"), N("Aviso"), 1);
        return false;
    }
    // Ends an edit still pending in the grid, so that a mark just set is among the rows read next.
    q->CheckBrowseMode();
    // Runs parallel to marcadas and holds the row of each entry, counted from 0. With marks on
    // rows 0, 4 and 7, a refusal with r.linha 1 leads to row 4 and so to SetRecNo(5), as record
    // numbers start at 1.
    QVector<int> linhas;
    const QVector<TLinhaEstorno> marcadas = m_dm->LinhasMarcadas(&linhas);
    if (marcadas.isEmpty()) {
        MostraMensagem(N("Marque pelo menos uma conta para iniciar a baixa!"), N("Aviso"), 1);
        return false;
    }
    TVerificacoesEstorno v;
    v.dataFilial = [](const QDateTime& d) { return VerificaDataFilial(FilialAtual, false, d); };
    v.dataUsuario = [](const QDateTime& d) { return VerificaDataUsuario(FilialUsuario, CodigoUsuario, false, d); };
    v.confirmaTitulos = [](const QString& texto) { return MostraMensagem(texto, N("Confirmação"), 3) == idYes; };
    v.contaDiferenca = [] { return VerificaContaDiferenca(ApelidoUsuario); };
    const TResultadoEstorno r = VerificaEstorno(marcadas, ObtemDataHoraServidor(), v);
    if (!r.aceito) {
        // A refusal need not concern one row; a negative r.linha leaves the cursor where it is. An
        // empty message refuses without a further dialog, and type 2 with a row also moves to the
        // PAGAME column.
        if (r.linha >= 0 && r.linha < linhas.size())
            q->SetRecNo(linhas[r.linha] + 1);
        if (!r.mensagem.isEmpty())
            MostraMensagem(r.mensagem, N("Aviso"), r.tipo);
        if (r.tipo == 2 && r.linha >= 0)
            grdItens->VaiParaCampo(N("PAGAME"));
        return false;
    }
    return ExecutaEstorno(r.notas);
}

bool TfrmContasAEstornar::ExecutaEstorno(const QList<TNota>& notas)
{
    TTransacaoEscopo transacao;
    try {
        if (!CriaFrmRastreioOperacoes()->RastreiaDocumentos(notas, true, true, transacao)) {
            // Cancelled: the result and its marks stay; nothing is left open.
            transacao.Rollback();
            return false;
        }
        // The commit, like both rollbacks, comes before any message of this method, so the
        // transaction is not held open while the user reads.
        transacao.Commit();
        MostraMensagem(N("Operação realizada com sucesso!"), N("Aviso"), 2);
        ReiniciaTela();
        ProcessaTitulos();
        return true;
    } catch (const Exception& e) {
        transacao.Rollback();
        MostraMensagem(N("Erro ao efetuar operação!\r\n") + e.Message(), N("Erro"), 0);
        ReiniciaTela();
        return false;
    }
}

// ------------------------------------------------------------------ footers, zoom, financial entries

void TfrmContasAEstornar::AtualizaRodapes()
{
    // A closed query blanks the footers, so that they differ from an open result with nothing
    // marked, whose sums are zero.
    const bool ativo = m_dm->DimContas->Active();
    for (const char* r : Rodapes)
        grdItens->DefineTextoRodape(
            N(r), ativo ? FormatFloat(N("#,##0.00"), m_dm->SomaMarcadas(N(r)).ParaReal()) : QString());
}

QString TfrmContasAEstornar::TextoRodape(const QString& campo) const { return grdItens->TextoRodape(campo); }

void TfrmContasAEstornar::ZoomClick()
{
    // The flag has to change before AtualizaDetalhe, which returns at once while m_zoom is false.
    m_zoom = !m_zoom;
    pnDetalhe->setVisible(m_zoom);
    btZoom->setToolTip(m_zoom ? N("Desativa exibição detalhada.") : N("Ativa exibição detalhada."));
    AtualizaDetalhe();
}

void TfrmContasAEstornar::AtualizaDetalhe()
{
    // Runs at each cursor move, so it costs nothing while the detail is hidden; ZoomClick fills
    // the values when it opens.
    if (!m_zoom)
        return;
    TZQuery* q = m_dm->DimContas;
    const bool linha = q->Active() && !q->IsEmpty();
    const auto texto = [&](const char* c) { return linha ? q->FieldByName(N(c)).AsString() : QString(); };
    lvParceiro->topLevelItem(0)->setText(1, texto("NOMCLI"));
    lvParceiro->topLevelItem(1)->setText(1, texto("ULTNOM"));
    lvParceiro->topLevelItem(2)->setText(1, linha ? q->FieldByName(N("DATHOR")).AsDate().toString(N("dd/MM/yyyy")) : QString());
    lvParceiro->topLevelItem(3)->setText(
        1, linha ? FormatFloat(N("#,##0.00"), q->FieldByName(N("VLRLIQ")).AsCurrency().ParaReal()) : QString());
}

void TfrmContasAEstornar::FinanceiroClick()
{
    TZQuery* q = m_dm->DimContas;
    if (!btFinanceiro->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    const auto v = [q](const char* c) { return q->FieldByName(N(c)).AsString(); };
    // SEQUEN is part of the key passed here although it is no grid column, so the query has to
    // keep delivering it.
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(N("REC"), v("CODFIL"), v("SEQUEN"), v("NUMPAR"), v("SUBPAR"));
}

// ------------------------------------------------------------------ keys and closing

bool TfrmContasAEstornar::FormKeyDown(QKeyEvent* e)
{
    // True means the key is used up. F4 and F12 count as used even when their button is disabled.
    // Esc cancels while Cancel is enabled and otherwise closes the window.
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
        if (!f || qobject_cast<QAbstractItemView*>(f))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

bool TfrmContasAEstornar::eventFilter(QObject* o, QEvent* e)
{
    // Returning true keeps the key from the child, so Enter on a focused button moves on and does
    // not press it.
    if (e->type() == QEvent::KeyPress && o != this && FormKeyDown(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

void TfrmContasAEstornar::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TfrmContasAEstornar::closeEvent(QCloseEvent* e)
{
    // Both conditions are needed: after a refused OK a new search may fail and close the query
    // while DadosAlterados is still true, and there are then no marks left to ask about. Cancel
    // ignores the event, which keeps the window and its datasets open.
    if (DadosAlterados && m_dm->DimContas->Active()) {
        const int r = MostraMensagem(N("Dados alterados. Salvar alterações antes de fechar?"), N("Aviso"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes)
            btOKClick();
    }
    m_dm->FechaPesquisa();
    m_dm->Parceiro->Close();
    QWidget::closeEvent(e);
}
