/*
 * Drives bank collection through TdmCobreBem: it sends remittance files, produces slips, and reads
 * and applies return files. Choosing a holder prepares the account component and shows its data, a
 * search fills the titles and the tree of remittance codes, and the ticked codes filter what is
 * exported. The return page works apart from that, first reading a file into qrRetorno and then
 * applying it. The mode taken at the first show decides which of these actions is enabled. Long
 * steps run with the body of the window disabled, under a counter that allows nesting.
 */
#include "ZVFCOBREBEM.h"

#include "ZVCGrade.h"
#include "ZVCobreBem.h"
#include "ZVDCOBREBEM.h"
#include "ZVDDOMIN.h"
#include "ZVFMANTIT.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmCobreBem", [](QWidget* pai) -> QWidget* { return new TfrmCobreBem(pai); });

namespace {

// Same tab-separated form as the grid expects for a column, with T as the last part: Coluna("CEP",
// 9, "CEP") gives CEP, 9, CEP and T.
QString Coluna(const char* campo, int largura, const char* titulo)
{
    return QStringLiteral("%1\t%2\t%3\tT").arg(QString::fromLatin1(campo)).arg(largura).arg(QString::fromUtf8(titulo));
}

// Picks the message by the real type of the exception: the two application types carry their own
// text, and anything else falls back to what(), read as UTF-8.
QString Texto(const std::exception& e)
{
    if (const auto* z = dynamic_cast<const Exception*>(&e))
        return z->Message();
    if (const auto* c = dynamic_cast<const ECobreBem*>(&e))
        return c->Mensagem();
    return QString::fromUtf8(e.what());
}

// The holder combo: closing its list (a choice made or not) is the close-up.
class TComboPortador : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> AoFechar;
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (AoFechar)
            AoFechar();
    }
};

QLineEdit* CampoConta(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    return e;
}

} // namespace

// The callback is set only after MontaTela, because LimpaTela uses the labels, combos and buttons
// created there.
TfrmCobreBem::TfrmCobreBem(QWidget* pai, TdmCobreBem* dm)
    : QDialog(pai)
    , m_dm(dm ? dm : CriaDmCobreBem())
{
    setObjectName(QStringLiteral("frmCobreBem"));
    setWindowTitle(QStringLiteral("Cobrança Bancária"));
    MontaTela();
    m_dm->AoLimparTela = [this] { LimpaTela(); };
}

// The callback is removed before the component is released, so the data module cannot call
// LimpaTela on a window that is being destroyed.
TfrmCobreBem::~TfrmCobreBem()
{
    m_dm->AoLimparTela = nullptr;
    m_dm->LiberaComponente();
}

// ------------------------------------------------------------------ screen

void TfrmCobreBem::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    // The content sits in this inner widget so that Bloqueia can disable it all at once while the
    // dialog itself stays enabled.
    m_corpo = new QWidget(this);
    raiz->addWidget(m_corpo);
    auto* l = new QVBoxLayout(m_corpo);
    l->addWidget(MontaCabecalho());
    pcPaginas = new QTabWidget(m_corpo);
    pcPaginas->setObjectName(QStringLiteral("pcPaginas"));
    tsRemessa = MontaPaginaRemessa();
    tsRetorno = MontaPaginaRetorno();
    pcPaginas->addTab(tsRemessa, QStringLiteral("Remessa"));
    pcPaginas->addTab(tsRetorno, QStringLiteral("Retorno"));
    l->addWidget(pcPaginas, 1);
    MontaGrades();
    resize(1000, 700);
}

QWidget* TfrmCobreBem::MontaCabecalho()
{
    auto* w = new QWidget(m_corpo);
    auto* g = new QGridLayout(w);
    cbFilial = new QComboBox(w);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    auto* portador = new TComboPortador(w);
    portador->AoFechar = [this] { lcPortadorCloseUp(); };
    lcPortador = portador;
    lcPortador->setObjectName(QStringLiteral("lcPortador"));
    lcPortador->setMinimumWidth(260);
    tbPesquisa = new QPushButton(QStringLiteral("Pesquisar"), w);
    tbPesquisa->setObjectName(QStringLiteral("tbPesquisa"));
    g->addWidget(new QLabel(QStringLiteral("Filial"), w), 0, 0);
    g->addWidget(cbFilial, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Portador"), w), 0, 2);
    g->addWidget(lcPortador, 0, 3);
    g->addWidget(tbPesquisa, 0, 4);
    lbNomeCedente = new QLabel(w);
    lbCnpjCedente = new QLabel(w);
    lbNomeBanco = new QLabel(w);
    lbCarteira = new QLabel(w);
    lbNomeCedente->setObjectName(QStringLiteral("lbNomeCedente"));
    lbCnpjCedente->setObjectName(QStringLiteral("lbCnpjCedente"));
    lbNomeBanco->setObjectName(QStringLiteral("lbNomeBanco"));
    lbCarteira->setObjectName(QStringLiteral("lbCarteira"));
    g->addWidget(lbNomeCedente, 1, 0, 1, 2);
    g->addWidget(lbCnpjCedente, 1, 2);
    g->addWidget(lbNomeBanco, 1, 3);
    g->addWidget(lbCarteira, 1, 4);
    auto* conta = new QGroupBox(QStringLiteral("Conta"), w);
    auto* f = new QGridLayout(conta);
    dbCODBCO = CampoConta(conta, "dbCODBCO");
    edCgcFil = CampoConta(conta, "edCgcFil");
    edLogoBoleto = CampoConta(conta, "edLogoBoleto");
    dbSEQREM = CampoConta(conta, "dbSEQREM");
    edAgencia = CampoConta(conta, "edAgencia");
    edConta = CampoConta(conta, "edConta");
    edCedente = CampoConta(conta, "edCedente");
    edInicioNossoNumero = CampoConta(conta, "edInicioNossoNumero");
    edFimNossoNumero = CampoConta(conta, "edFimNossoNumero");
    edProximoNossoNumero = CampoConta(conta, "edProximoNossoNumero");
    btAvisoSEQREM = new QPushButton(QStringLiteral("?"), conta);
    btAvisoSEQREM->setObjectName(QStringLiteral("btAvisoSEQREM"));
    btnAvisoLOGOBOLETO = new QPushButton(QStringLiteral("?"), conta);
    btnAvisoLOGOBOLETO->setObjectName(QStringLiteral("btnAvisoLOGOBOLETO"));
    btConfigura = new QPushButton(QStringLiteral("Configurar Conta"), conta);
    btConfigura->setObjectName(QStringLiteral("btConfigura"));
    btConfigura->hide();
    const std::pair<const char*, QWidget*> campos[] = {
        {"Banco", dbCODBCO}, {"CNPJ", edCgcFil}, {"Caminho imagem", edLogoBoleto}, {"Seq. Remessa", dbSEQREM},
        {"Agência", edAgencia}, {"Conta", edConta}, {"Código Cedente", edCedente}, {"Nosso Número Inicial", edInicioNossoNumero},
        {"Nosso Número Final", edFimNossoNumero}, {"Próximo Nosso Número", edProximoNossoNumero}};
    int i = 0;
    for (const auto& c : campos) {
        // Four pairs of label and field fit in a row. Conta has index 5, so it goes to row 1 with
        // its label in column 2 and its field in column 3. The ten pairs take rows 0 to 2, which
        // leaves row 3 for the buttons.
        f->addWidget(new QLabel(QString::fromUtf8(c.first), conta), i / 4, (i % 4) * 2);
        f->addWidget(c.second, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    f->addWidget(btAvisoSEQREM, 3, 0);
    f->addWidget(btnAvisoLOGOBOLETO, 3, 1);
    f->addWidget(btConfigura, 3, 2);
    g->addWidget(conta, 2, 0, 1, 5);
    connect(tbPesquisa, &QPushButton::clicked, this, [this] { tbPesquisaClick(); });
    connect(btAvisoSEQREM, &QPushButton::clicked, this, [] {
        MostraMensagem(QStringLiteral("Sequenciador de arquivo de remessa.\n\rRecomenda-se não alterar o sequenciador, salvo em caso de "
                                      "manutenção.\n\rSoma-se o sequenciador atual + 1 na emissão do arquivo de remessa."),
                       QStringLiteral("Aviso"), 1);
    });
    connect(btnAvisoLOGOBOLETO, &QPushButton::clicked, this, [] {
        MostraMensagem(QStringLiteral("Salvar arquivo \"logoboleto.jpg\", no endereço \"Caminho imagem\" para impressão de Logomarca."),
                       QStringLiteral("Aviso"), 1);
    });
    connect(btConfigura, &QPushButton::clicked, this, [this] { SemEntrada([this] { m_dm->Componente().ConfiguraContaCorrente(); }); });
    return w;
}

QWidget* TfrmCobreBem::MontaPaginaRemessa()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    auto* topo = new QHBoxLayout;
    cbTipRemessa = new QComboBox(w);
    cbTipRemessa->setObjectName(QStringLiteral("cbTipRemessa"));
    cbTipRemessa->addItems({QStringLiteral("Todos"), QStringLiteral("Filtrado")});
    ComboDir = new QLineEdit(w);
    ComboDir->setObjectName(QStringLiteral("ComboDir"));
    btComboDir = new QPushButton(QStringLiteral("..."), w);
    btComboDir->setObjectName(QStringLiteral("btComboDir"));
    sbExportar = new QPushButton(QStringLiteral("Remessa"), w);
    sbExportar->setObjectName(QStringLiteral("sbExportar"));
    tbGeraBoletos = new QPushButton(QStringLiteral("Boletos"), w);
    tbGeraBoletos->setObjectName(QStringLiteral("tbGeraBoletos"));
    topo->addWidget(cbTipRemessa);
    topo->addWidget(new QLabel(QStringLiteral("Arquivo de remessa"), w));
    topo->addWidget(ComboDir, 1);
    topo->addWidget(btComboDir);
    topo->addWidget(sbExportar);
    topo->addWidget(tbGeraBoletos);
    l->addLayout(topo);
    auto* meio = new QHBoxLayout;
    gbCodigos = new QGroupBox(QStringLiteral("Códigos de Remessa"), w);
    gbCodigos->setObjectName(QStringLiteral("gbCodigos"));
    auto* gl = new QVBoxLayout(gbCodigos);
    TreeView = new QTreeWidget(gbCodigos);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    gl->addWidget(TreeView);
    // Hidden to match the first entry of cbTipRemessa, which is selected as soon as the items are
    // added. That selection happens before the signal is connected, so the starting state has to
    // be set by hand.
    gbCodigos->setVisible(false);
    gdTitulos = new TZGrade(w);
    gdTitulos->setObjectName(QStringLiteral("gdTitulos"));
    meio->addWidget(gbCodigos);
    meio->addWidget(gdTitulos, 1);
    l->addLayout(meio, 1);
    connect(cbTipRemessa, &QComboBox::currentIndexChanged, this, [this] { cbTipRemessaChange(); });
    // itemChanged also fires when code changes a node. The flag keeps filling or resetting the
    // tree from being taken for a tick by the user.
    connect(TreeView, &QTreeWidget::itemChanged, this, [this] {
        if (!m_preenchendoArvore)
            TreeViewCheck();
    });
    connect(btComboDir, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Arquivo de remessa"), ComboDir->text());
        if (!f.isEmpty())
            ComboDir->setText(f);
    });
    connect(sbExportar, &QPushButton::clicked, this, [this] { sbExportarClick(); });
    connect(tbGeraBoletos, &QPushButton::clicked, this, [this] { tbGeraBoletosClick(); });
    return w;
}

QWidget* TfrmCobreBem::MontaPaginaRetorno()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    auto* topo = new QHBoxLayout;
    ComboArq = new QLineEdit(w);
    ComboArq->setObjectName(QStringLiteral("ComboArq"));
    btComboArq = new QPushButton(QStringLiteral("..."), w);
    btComboArq->setObjectName(QStringLiteral("btComboArq"));
    buLer = new QPushButton(QStringLiteral("Ler arquivo"), w);
    buLer->setObjectName(QStringLiteral("buLer"));
    tbAplica = new QPushButton(QStringLiteral("Aplicar"), w);
    tbAplica->setObjectName(QStringLiteral("tbAplica"));
    buLer->setEnabled(false);
    tbAplica->setEnabled(false);
    topo->addWidget(new QLabel(QStringLiteral("Arquivo de retorno"), w));
    topo->addWidget(ComboArq, 1);
    topo->addWidget(btComboArq);
    topo->addWidget(buLer);
    topo->addWidget(tbAplica);
    l->addLayout(topo);
    gdRetorno = new TZGrade(w);
    gdRetorno->setObjectName(QStringLiteral("gdRetorno"));
    l->addWidget(gdRetorno, 1);
    reMotivo = new QTextEdit(w);
    reMotivo->setObjectName(QStringLiteral("reMotivo"));
    reMotivo->setReadOnly(true);
    reMotivo->setMaximumHeight(80);
    l->addWidget(reMotivo);
    connect(ComboArq, &QLineEdit::editingFinished, this, [this] { ComboArqExit(); });
    connect(btComboArq, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Arquivo de Importação"), ComboArq->text(),
                                                       QStringLiteral("*.txt (*.txt);;Todos (*.*)"));
        if (!f.isEmpty())
            ComboArq->setText(f);
        // Runs even when the file dialog was cancelled, so the buttons always reflect the path now
        // in the field.
        ComboArqExit();
    });
    connect(buLer, &QPushButton::clicked, this, [this] { buLerClick(); });
    connect(tbAplica, &QPushButton::clicked, this, [this] { tbAplicaClick(); });
    return w;
}

void TfrmCobreBem::MontaGrades()
{
    gdTitulos->ReadOnly = true;
    gdTitulos->SetSelected({Coluna("CODFIL", 5, "Filial"), Coluna("CODREM", 6, "Remessa"), Coluna("NOSNUM", 14, "Nosso Número"),
                            Coluna("DOCUMENTO", 16, "Venda"), Coluna("CONTROLE", 16, "Chave Título"), Coluna("NOME", 30, "Cliente"),
                            Coluna("VLRPAR", 12, "Valor"), Coluna("DATVEN", 10, "Vencimento"), Coluna("JURMOR", 10, "Juros Mora"),
                            Coluna("NUMDOC", 16, "CPF/CGC"), Coluna("ENDERECO", 30, "Endereço"), Coluna("BAIRRO", 16, "Bairro"),
                            Coluna("NOMCID", 16, "Cidade"), Coluna("SIGEST", 4, "Estado"), Coluna("CEP", 9, "CEP"),
                            Coluna("CODPRT", 20, "Tipo de Protesto"), Coluna("PRZPRT", 6, "Dias Protesto"), Coluna("AVISO", 20, "Aviso")});
    TZEditorColuna protesto;
    protesto.tipo = TZEditorColuna::ecLista;
    protesto.itens = {QStringLiteral("Sem Instruções"), QStringLiteral("Protestar (Dias Corridos)"), QStringLiteral("Protestar (Dias Úteis)"),
                      QStringLiteral("Não Protestar")};
    // The codes pair with the texts above by position, so code 2 shows "Protestar (Dias Úteis)".
    // Adding or moving an entry in one list needs the same change in the other.
    protesto.valores = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    gdTitulos->DefineEditorColuna(QStringLiteral("CODPRT"), protesto);
    // The column is ignored, so the rule holds for the whole row: red text when ESTRAN is F and
    // the document number is blank. The export checks documents as well and stops when one is
    // missing.
    gdTitulos->OnCalcCellColors = [](TZGrade& g, const QString&, TZAparenciaCelula& a) {
        TZQuery* q = g.DataSet();
        if (q && q->Active() && q->FieldByName(QStringLiteral("ESTRAN")).AsString() == QLatin1String("F")
            && q->FieldByName(QStringLiteral("NUMDOC")).AsString().trimmed().isEmpty())
            a.texto = Qt::red;
    };
    gdTitulos->SetDataSet(m_dm->qrTitulos);
    gdRetorno->ReadOnly = true;
    gdRetorno->SetSelected({Coluna("CODMOV", 6, "Movimento"), Coluna("NOSNUM", 14, "Nosso Número"),
                            Coluna("IDEEMP", 16, "Identificação Titulo"), Coluna("NUMDOC", 14, "Documento"),
                            Coluna("DATCRE", 10, "Data de Crédito"), Coluna("VLRCRE", 12, "Valor Creditado"),
                            Coluna("VLRPAG", 12, "Valor pago"), Coluna("ACRESC", 12, "Acréscimos"), Coluna("VLRTAR", 12, "Valor tarifa"),
                            Coluna("DATOCO", 10, "Data do Retorno"), Coluna("CODERR", 6, "Cod. Erro"),
                            Coluna("MOTOCO", 8, "Código do Retorno"), Coluna("FLGNEW", 12, "Situação"),
                            Coluna("DESRET", 30, "Retorno do Banco"), Coluna("DESREJ", 30, "Motivo da Rejeição")});
    TZEditorColuna situacao;
    situacao.tipo = TZEditorColuna::ecLista;
    situacao.itens = {QStringLiteral("Inconsistente"), QStringLiteral("Pago"), QStringLiteral("Protestado"), QStringLiteral("Aberto"),
                      QStringLiteral("Cancelado")};
    situacao.valores = {QStringLiteral("I"), QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("C")};
    gdRetorno->DefineEditorColuna(QStringLiteral("FLGNEW"), situacao);
    // Rows with a rejection reason are written in red, whichever column is being drawn.
    gdRetorno->OnCalcCellColors = [](TZGrade& g, const QString&, TZAparenciaCelula& a) {
        TZQuery* q = g.DataSet();
        if (q && q->Active() && !q->FieldByName(QStringLiteral("DESREJ")).AsString().trimmed().isEmpty())
            a.texto = Qt::red;
    };
    gdRetorno->SetDataSet(m_dm->qrRetorno);
    // Keeps the text box on the rejection reason of the current row, and empties it when the query
    // is closed or has no rows.
    m_dm->qrRetorno->AfterScroll = [this](TZQuery& q) {
        reMotivo->setPlainText(q.Active() && !q.IsEmpty() ? q.FieldByName(QStringLiteral("DESREJ")).AsString() : QString());
    };
}

// ------------------------------------------------------------------ show, mode and closing

void TfrmCobreBem::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_mostrada)
        return;
    m_mostrada = true;
    // The mode is copied from the global once, at the first show, so ModoCobreBem must be set
    // before that. AplicaModo, further down, reads this copy.
    m_dm->Modo = ModoCobreBem;
    m_dm->CriaComponente();
    PreencheComboDominio(cbFilial, 31);
    cbFilial->setCurrentIndex(-1);
    m_dm->AbrePortadores();
    lcPortador->clear();
    TZQuery* q = m_dm->qrPortador;
    // The combo position is later given to the data module as Portador, so the items must stay in
    // the order of qrPortador, with no record skipped.
    for (q->First(); !q->Eof(); q->Next())
        lcPortador->addItem(q->FieldByName(QStringLiteral("DESCOB")).AsString());
    lcPortador->setCurrentIndex(-1);
    ComboArq->setText(TIniFile(ObtemArquivoIni()).ReadString(SecaoIni(), QStringLiteral("ArqRet"), QString()));
    AplicaModo();
    // The stored path enables reading only where the mode lets the return path be used.
    if (ComboArq->isEnabled())
        ComboArqExit();
}

void TfrmCobreBem::AplicaModo()
{
    // Mode 0 allows the remittance, mode 1 the slips and mode 2 the return file; the remittance
    // path serves both 0 and 1. Mode 1, for example, enables tbGeraBoletos, ComboDir and
    // btComboDir and opens the Remessa page. Mode 3 leaves the controls as they were built.
    const int modo = m_dm->Modo;
    if (modo == 3)
        return;
    const auto habilita = [this](QWidget* w, bool sim) {
        w->setEnabled(sim);
        QPalette p = w->palette();
        // A disabled control takes the button colour as its background, so it looks unavailable
        // and not merely empty.
        if (!sim)
            p.setColor(QPalette::Base, palette().color(QPalette::Button));
        w->setPalette(p);
    };
    habilita(sbExportar, modo == 0);
    habilita(tbGeraBoletos, modo == 1);
    habilita(ComboArq, modo == 2);
    habilita(btComboArq, modo == 2);
    habilita(ComboDir, modo == 0 || modo == 1);
    habilita(btComboDir, modo == 0 || modo == 1);
    pcPaginas->setCurrentWidget(modo == 2 ? tsRetorno : tsRemessa);
}

// This is the same section that TfrmCobBan uses, and the key ArqRet is the same too, so a return
// path stored by one window is offered by the other.
QString TfrmCobreBem::SecaoIni() const { return QStringLiteral("_frmCobBan") + ApelidoUsuario; }

void TfrmCobreBem::closeEvent(QCloseEvent* e)
{
    // The path must be stored before LimpaTela, which clears ComboArq; in the other order an empty
    // path would be saved.
    TIniFile(ObtemArquivoIni()).WriteString(SecaoIni(), QStringLiteral("ArqRet"), ComboArq->text().trimmed());
    LimpaTela();
    QDialog::closeEvent(e);
}

void TfrmCobreBem::keyPressEvent(QKeyEvent* e)
{
    // The path is tested again first, so Enter reads only a file that exists. Returning here keeps
    // the key from QDialog, which could otherwise click a default push button.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == ComboArq) {
        ComboArqExit();
        if (buLer->isEnabled())
            buLerClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Serves both the closing of the window and the data module, through AoLimparTela. An exception
// ends the clearing at that point and is not passed on, so a close in progress still completes.
void TfrmCobreBem::LimpaTela()
{
    try {
        for (QLabel* l : {lbNomeCedente, lbCnpjCedente, lbNomeBanco, lbCarteira})
            l->clear();
        m_dm->FechaTudo();
        pcPaginas->setCurrentWidget(tsRemessa);
        cbFilial->setCurrentIndex(-1);
        lcPortador->setCurrentIndex(-1);
        m_dm->Portador = -1;
        m_dm->Filial.clear();
        ComboArq->clear();
        ComboDir->clear();
        // Clearing ComboArq from code does not emit editingFinished, so ComboArqExit does not run
        // and the two buttons are disabled here.
        buLer->setEnabled(false);
        tbAplica->setEnabled(false);
        // The focus is moved only when the combo can take it, which is not the case when the
        // window is hidden or its body is blocked.
        if (cbFilial->isEnabled() && cbFilial->isVisible())
            cbFilial->setFocus();
    } catch (...) {
    }
}

// Counts nested blocks and acts only at the outer ends. With two nested steps the counter goes 0,
// 1, 2, 1, 0: the body is disabled on leaving 0 and enabled on returning to it. Each call with
// true needs one with false.
void TfrmCobreBem::Bloqueia(bool bloqueia)
{
    // Nested work (a combo closing its list as the controls are disabled) leaves the controls
    // to the outermost step.
    if (bloqueia ? m_bloqueios++ == 0 : --m_bloqueios == 0)
        m_corpo->setEnabled(!bloqueia);
}

// Runs a step with the body disabled and shows its error, if any. The caller is not told of the
// failure, so code after this call must check the result for itself.
void TfrmCobreBem::SemEntrada(const std::function<void()>& passo)
{
    Bloqueia(true);
    try {
        passo();
    } catch (const std::exception& e) {
        // Input is restored before the message, so the body is already enabled while the message
        // is shown.
        Bloqueia(false);
        MostraMensagem(Texto(e), QStringLiteral("Erro"), 0);
        return;
    }
    Bloqueia(false);
}

// ------------------------------------------------------------------ holder, titles and codes

void TfrmCobreBem::lcPortadorCloseUp()
{
    // Disabling the body makes the combo close its list, which leads back here. The counter is
    // raised before the body is disabled, so this test sees it and the account is not prepared a
    // second time.
    if (m_bloqueios > 0)
        return;
    TreeView->clear();
    // The data module works from its own copies of the screen's choices, so they are handed over
    // before each operation. With no branch chosen the data is empty and so is Filial; with no
    // holder chosen Portador is -1.
    m_dm->Filial = cbFilial->currentData().toString();
    m_dm->Portador = lcPortador->currentIndex();
    m_dm->CaminhoRemessa = ComboDir->text().trimmed();
    SemEntrada([this] {
        // Without an agreement there is no account to show, so the fields keep what they had.
        if (m_dm->PreparaComponente(false) == TdmCobreBem::TPreparo::SemConvenio)
            return;
        MostraConta();
    });
}

void TfrmCobreBem::MostraConta()
{
    // Must run after PreparaComponente, since it joins two sources: the bank, branch, logo and
    // sequence come from the Cedente map, and the agency, account and number range from the
    // component.
    TCobreBemConta& c = m_dm->Componente();
    const QVariantMap cedente = m_dm->Cedente();
    dbCODBCO->setText(cedente.value(QStringLiteral("CODBCO")).toString());
    edCgcFil->setText(cedente.value(QStringLiteral("CGCFIL")).toString());
    edLogoBoleto->setText(cedente.value(QStringLiteral("LOGOBOLETO")).toString());
    dbSEQREM->setText(cedente.value(QStringLiteral("SEQREM")).toString());
    edAgencia->setText(c.CodigoAgencia);
    edConta->setText(c.NumeroContaCorrente);
    edCedente->setText(c.CodigoCedente);
    edInicioNossoNumero->setText(c.InicioNossoNumero);
    edFimNossoNumero->setText(c.FimNossoNumero);
    edProximoNossoNumero->setText(c.ProximoNossoNumero);
    lbNomeCedente->setText(c.NomeCedente);
    lbCnpjCedente->setText(c.CnpjCpfCedente);
    lbNomeBanco->setText(c.NomeBanco);
    lbCarteira->setText(c.CodigoCarteira + QStringLiteral(" - ") + c.NomeCarteira);
}

void TfrmCobreBem::tbPesquisaClick()
{
    // Only the branch is handed over here; the holder stays the one set when its list was last
    // closed.
    m_dm->Filial = cbFilial->currentData().toString();
    try {
        m_dm->PesquisaTitulos();
        TreeView->clear();
        // The filter of the previous search is dropped before the new codes are loaded. They
        // depend on the bank in dbCODBCO, which MostraConta fills when a holder is chosen.
        LimpaFiltroRemessa();
        CarregaCodigosRemessa(dbCODBCO->text());
    } catch (const std::exception& e) {
        MostraMensagem(Texto(e), QStringLiteral("Erro"), 0);
    }
}

void TfrmCobreBem::CarregaCodigosRemessa(const QString& banco)
{
    // Each node joins the tree as it is created, so setting its data and tick fires itemChanged.
    // Without the flag TreeViewCheck would set a filter from a half-filled tree.
    m_preenchendoArvore = true;
    TreeView->clear();
    for (const TNoRemessaCobreBem& n : m_dm->CodigosRemessa(banco)) {
        auto* item = new QTreeWidgetItem(TreeView, {n.chave1 + QStringLiteral(" - ") + n.descricao});
        // The keys are kept apart from the visible text, so a node shown as "01 - ENTRADA" still
        // gives the bare code 01 to the filter.
        item->setData(0, Qt::UserRole, n.chave1);
        item->setData(0, Qt::UserRole + 1, n.chave2);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
    }
    m_preenchendoArvore = false;
}

QList<TNoRemessaCobreBem> TfrmCobreBem::NosRemessa() const
{
    // Reads the tree back into plain records, in the order shown. The description returned is the
    // whole node text, so it includes the code in front.
    QList<TNoRemessaCobreBem> r;
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = TreeView->topLevelItem(i);
        TNoRemessaCobreBem n;
        n.chave1 = item->data(0, Qt::UserRole).toString();
        n.chave2 = item->data(0, Qt::UserRole + 1).toString();
        n.descricao = item->text(0);
        n.marcado = item->checkState(0) == Qt::Checked;
        r << n;
    }
    return r;
}

void TfrmCobreBem::LimpaFiltroRemessa()
{
    // Turns the filter off and ticks the nodes again so that the two agree. The flag is needed
    // because each tick restored here would otherwise call TreeViewCheck, which turns the filter
    // back on.
    m_dm->DefineFiltroCodigos(false, {});
    m_preenchendoArvore = true;
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
        TreeView->topLevelItem(i)->setCheckState(0, Qt::Checked);
    m_preenchendoArvore = false;
}

void TfrmCobreBem::cbTipRemessaChange()
{
    // Going back to the first entry removes the filter and restores the ticks. Choosing the second
    // only shows the tree; the filter starts with the first change of a tick, and until then all
    // nodes are ticked.
    const bool filtrado = cbTipRemessa->currentIndex() == 1;
    gbCodigos->setVisible(filtrado);
    if (!filtrado)
        LimpaFiltroRemessa();
}

void TfrmCobreBem::TreeViewCheck()
{
    // Rebuilds the whole list on each change of a tick. With nodes 01, 02 and 06 and the second
    // unticked, the filter receives 01 and 06.
    QStringList codigos;
    for (const TNoRemessaCobreBem& n : NosRemessa())
        if (n.marcado)
            codigos << n.chave1;
    // No node checked: "codrem = 999", an empty list.
    m_dm->DefineFiltroCodigos(true, codigos);
}

// ------------------------------------------------------------------ remittance and slips

void TfrmCobreBem::sbExportarClick()
{
    TZQuery* q = m_dm->qrTitulos;
    if (!q->Active() || q->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não existem dados para gerar remessa."), QStringLiteral("Aviso"), 1);
        return;
    }
    if (ComboDir->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("É necessário digitar um arquivo para a exportação."), QStringLiteral("Aviso"), 1);
        ComboDir->setFocus();
        return;
    }
    m_dm->Filial = cbFilial->currentData().toString();
    m_dm->Portador = lcPortador->currentIndex();
    m_dm->CaminhoRemessa = ComboDir->text().trimmed();
    // The ticks are read once, so the bank rule and the filter given to GravaRemessa work from the
    // same list.
    const QList<TNoRemessaCobreBem> nos = NosRemessa();
    if (m_dm->BancoPortador() == QLatin1String("033")) {
        // For this bank, entry requests may not share a file with other requests, so a mixed
        // selection is refused before the titles are processed.
        const TRegraSantander s = RegraSantander(nos);
        if (s.recusa) {
            MostraMensagem(QStringLiteral("Para banco Santander, os pedidos de inclusão de títulos(") + s.chaveEntrada
                               + QStringLiteral(") deverão ser enviados separadamente."),
                           QStringLiteral("Aviso"), 1);
            return;
        }
        if (m_dm->ComponenteCriado() && (s.soEntradas || s.soOutros)) {
            // Both flags are set in either case, not only switched on: a selection of other
            // requests sets them to true, and a later selection of entries sets them back to
            // false. When neither case holds they are left as they were.
            m_dm->Componente().ArquivoRemessa.NaoGerarRegistroDetalhe2 = s.soOutros;
            m_dm->Componente().ArquivoRemessa.NaoGerarRegistroDetalhe3 = s.soOutros;
        }
    }
    try {
        // Any standard exception here ends the export before the documents are checked or a file
        // is written.
        ProcessaTitulos();
    } catch (const std::exception&) {
        return;
    }
    if (!m_dm->DocumentosValidos()) {
        MostraMensagem(QStringLiteral("Cliente sem documento cadastrado."), QStringLiteral("Validação"), 2);
        gdTitulos->setFocus();
        TZDataSetModel* modelo = gdTitulos->Modelo();
        for (int coluna = 0; modelo && coluna < modelo->columnCount(); ++coluna) {
            // A grid column need not follow the order of the fields, so the model translates it; a
            // negative result is skipped.
            const int campo = modelo->CampoDaColuna(coluna);
            if (campo >= 0 && m_dm->qrTitulos->Fields(campo).FieldName().compare(QStringLiteral("NUMDOC"), Qt::CaseInsensitive) == 0)
                gdTitulos->setCurrentIndex(modelo->index(m_dm->qrTitulos->RecNo() - 1, coluna));
        }
        return;
    }
    // The visibility of the tree tells whether the user is filtering, so the ticks are passed
    // together with it.
    const QString filtro = FiltroCodigosRemessa(nos, gbCodigos->isVisible());
    // No input while the component writes the file(s).
    Bloqueia(true);
    const bool gravou = m_dm->GravaRemessa(filtro);
    Bloqueia(false);
    if (gravou)
        dbSEQREM->setText(m_dm->Cedente().value(QStringLiteral("SEQREM")).toString());
}

void TfrmCobreBem::tbGeraBoletosClick()
{
    // Needs an open search with rows, as the export does, but accepts an empty path. Errors from
    // GeraBoletos are shown by SemEntrada.
    TZQuery* q = m_dm->qrTitulos;
    if (!q->Active() || q->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não existem dados para gerar boletos."), QStringLiteral("Aviso"), 1);
        return;
    }
    m_dm->Filial = cbFilial->currentData().toString();
    m_dm->Portador = lcPortador->currentIndex();
    m_dm->CaminhoRemessa = ComboDir->text().trimmed();
    SemEntrada([this] { m_dm->GeraBoletos(); });
}

// ------------------------------------------------------------------ return

void TfrmCobreBem::ComboArqExit()
{
    // Both buttons depend on the file existing at this moment, so this must be called again
    // whenever the path is changed from code.
    const bool existe = !ComboArq->text().trimmed().isEmpty() && QFile::exists(ComboArq->text().trimmed());
    buLer->setEnabled(existe);
    tbAplica->setEnabled(existe);
}

void TfrmCobreBem::buLerClick()
{
    m_dm->Filial = cbFilial->currentData().toString();
    m_dm->Portador = lcPortador->currentIndex();
    m_dm->CaminhoRemessa = ComboDir->text().trimmed();
    // No input while the component reads the file.
    SemEntrada([this] { m_dm->LeRetorno(ComboArq->text().trimmed()); });
    // SemEntrada returns normally even when the read failed, so the query may be closed at this
    // point.
    if (m_dm->qrRetorno->Active())
        m_dm->qrRetorno->First();
    gdRetorno->viewport()->update();
}

void TfrmCobreBem::tbAplicaClick()
{
    Bloqueia(true);
    const TdmCobreBem::TAplicacao r = m_dm->AplicaRetorno();
    Bloqueia(false);
    // A refusal keeps the path and the reason on screen, so the user can try again. Any other
    // result clears them, and the ComboArqExit call that follows then disables both buttons
    // because the path is empty.
    if (r != TdmCobreBem::TAplicacao::Recusada) {
        reMotivo->clear();
        ComboArq->clear();
    }
    ComboArqExit();
}
