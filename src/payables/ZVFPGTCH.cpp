/*
 * Searches payment documents, prints them, renumbers the marked ones and confirms the result, all
 * on the single dataset qrDinCheques of the data module. The window moves through three states:
 * idle (criteria open), found (list loaded, printing possible) and printed (marks and numbers
 * writable). Each state method sets the buttons and the writable fields for its stage, so handlers
 * end by calling one of them or by adjusting the buttons themselves. The mark column FLAG holds
 * "T" or "F" and links the marking buttons, the pending filter and the renumbering. Printer codes
 * and the city are kept per user in the settings file.
 */
#include "ZVFPGTCH.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDPGTCH.h"
#include "ZVFRELAT.h"
#include "ZVRPGTCH.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUPGTCH.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "RBPOPMEN.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Registered during static initialisation. No data module is passed, so the constructor creates
// one through CriaDmChequesPagos().
static TRegistraJanela s_registro("frmChequesPagos",
                                  [](QWidget* pai) -> QWidget* { return new TfrmChequesPagos(pai); });

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }
// When set, this function answers in place of the number dialog, so TfrmNumDoc::Pergunta returns
// without opening a window.
std::function<qint64()> g_respostaNumDoc;

// Creates a named line edit. A maximo of 0 leaves Qt's own length limit in place; maiusculas turns
// typed text into capitals.
QLineEdit* Campo(QWidget* pai, const char* nome, int maximo = 0, bool maiusculas = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    if (maximo > 0)
        e->setMaxLength(maximo);
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText sends the cursor to the end, so its position is saved and put back;
            // otherwise typing in the middle of a word would jump. The signal textEdited is not
            // raised by setText, so the handler does not call itself.
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    return e;
}

// Adds the user's short name to the prefix, giving each user a separate settings section: prefix
// "_frmChequesPagos" and user "USR1" give "_frmChequesPagosUSR1".
QString Secao(const char* prefixo) { return N(prefixo) + ApelidoUsuario; }

// A field of the search panel (painted by ColoreCamposObrigatorios); `obrigatorio`: yellow
// while writable.
void Criterio(QWidget* w, bool obrigatorio = false)
{
    w->setProperty("Tag", 1);
    w->setProperty("HelpContext", obrigatorio ? 1 : 0);
}

// The template folders of the print menu, below the report folder.
const char* const EntradaGrafico = "Grafico=CHEQUES\\Grafico";
// Both entries are used twice, in the menu's RBList and in Imprime when it looks for the template.
// Sharing the constants keeps the two places on the same folder.
const char* const EntradaTexto = "Texto=CHEQUES\\Texto";

} // namespace

// Passing an empty function brings the dialog back, because Pergunta tests whether the function is
// set.
void DefineRespostaNumDoc(std::function<qint64()> resposta) { g_respostaNumDoc = std::move(resposta); }

// ---------------------------------------------------------------- TfrmNumDoc
TfrmNumDoc::TfrmNumDoc(QWidget* pai) : QDialog(pai)
{
    setObjectName(N("frmNumDoc"));
    setWindowTitle(N("Documento"));
    auto* l = new QVBoxLayout(this);
    edNumero = new QLineEdit(this);
    l->addWidget(edNumero);
    auto* ok = new QPushButton(N("O&K"), this);
    auto* cancela = new QPushButton(N("&Cancelar"), this);
    auto* b = new QHBoxLayout;
    b->addWidget(ok);
    b->addWidget(cancela);
    l->addLayout(b);
    connect(ok, &QPushButton::clicked, this, &TfrmNumDoc::btOKClick);
    connect(edNumero, &QLineEdit::returnPressed, this, &TfrmNumDoc::btOKClick);
    connect(cancela, &QPushButton::clicked, this, [this] {
        edNumero->clear();
        // A negative result is the sign of cancelling that btRenumeraClick looks for; accepted
        // numbers are above zero.
        Resultado = -1;
        reject();
    });
}

// Accepts whole numbers above zero and keeps the dialog open otherwise. "150" is accepted as 150,
// "12a" is refused as not being an integer, and an empty box counts as 0, so it gets the same
// message as "-5".
void TfrmNumDoc::btOKClick()
{
    const QString t = edNumero->text().trimmed();
    bool ok = true;
    const qint64 n = t.isEmpty() ? 0 : t.toLongLong(&ok);
    if (!ok) {
        MostraMensagem(N("'%1' não é um valor inteiro válido").arg(t), N("Erro"), 0);
        return;
    }
    if (n <= 0) {
        MostraMensagem(N("Coloque um valor válido"), N("Aviso"), 1);
        return;
    }
    Resultado = n;
    accept();
}

qint64 TfrmNumDoc::Pergunta(QWidget* pai)
{
    if (g_respostaNumDoc)
        return g_respostaNumDoc();
    TfrmNumDoc d(pai);
    d.exec();
    return d.Resultado;
}

// ---------------------------------------------------------------- TfrmChequesPagos
TfrmChequesPagos::TfrmChequesPagos(QWidget* pai, TdmChequesPagos* modulo)
    : QWidget(pai)
    , dm(modulo ? modulo : CriaDmChequesPagos())
{
    setObjectName(N("frmChequesPagos"));
    setWindowTitle(N("Impressão de Documentos"));
    // The window deletes itself when its close is accepted, so a pointer kept elsewhere is no
    // longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* principal = new QVBoxLayout(this);
    pcCriterios = new QTabWidget(this);
    pcCriterios->addTab(MontaGeral(), N("Geral"));
    pcCriterios->addTab(MontaFiltros(), N("+ Filtros"));
    pcCriterios->addTab(MontaImpressao(), N("Impressão"));
    auto* grupo = new QGroupBox(N("Condições de Busca"), this);
    auto* lg = new QVBoxLayout(grupo);
    lg->addWidget(pcCriterios);
    btOK = new QPushButton(N("&Pesquisar"), grupo);
    lg->addWidget(btOK);
    principal->addWidget(grupo);
    // Creates the two grids and the partner list that the next lines place in the layout, so it
    // cannot be moved below them.
    MontaGrades();
    principal->addWidget(gdCheques, 3);
    principal->addWidget(lvParceiro);
    principal->addWidget(MontaBotoes());
    principal->addWidget(gdDocumentos, 1);
    connect(btOK, &QPushButton::clicked, this, &TfrmChequesPagos::btOKClick);
    // Stays open for the life of the window: FormShow reads the users from it and closeEvent
    // closes it.
    dm->qrUsuario->Open();
    dm->qrCfg->Open();
    dtde->setEnabled(false);
    dtate->setEnabled(false);
    lcusu->setEnabled(false);
    gbinf->hide();
    LeConfiguracoes();
    // Needs the buttons, grids and criteria to exist already, because it switches all of them to
    // the starting state.
    EstadoOcioso();
    // F4, F8, F12, Esc and Enter reach the window whatever child has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TfrmChequesPagos::~TfrmChequesPagos() = default;

QWidget* TfrmChequesPagos::MontaGeral()
{
    auto* w = new QWidget;
    auto* f = new QFormLayout(w);
    ckusu = new QCheckBox(N("Usuário"), w);
    lcusu = new QComboBox(w);
    lcusu->setObjectName(N("lcusu"));
    f->addRow(ckusu, lcusu);
    ckdtpgt = new QCheckBox(N("Data de pagamento de"), w);
    dtde = new QDateEdit(w);
    dtate = new QDateEdit(w);
    // The earliest date stands for an empty picker (shown blank).
    for (QDateEdit* d : {dtde, dtate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(N("dd/MM/yyyy"));
        // btOKClick turns this date into a null QDate, meaning no limit, and PreparaPesquisa uses
        // it for a limit it was not given.
        d->setMinimumDate(QDate(1900, 1, 1));
        d->setSpecialValueText(N(" "));
        d->setDate(QDate::currentDate());
    }
    auto* datas = new QHBoxLayout;
    datas->addWidget(dtde);
    datas->addWidget(new QLabel(N("até"), w));
    datas->addWidget(dtate);
    f->addRow(ckdtpgt, datas);
    cbFilial = new QComboBox(w);
    lcConta = new QComboBox(w);
    cbTipoConta = new QComboBox(w);
    ckdoc = new QCheckBox(N("Documentos não impressos"), w);
    DBORDENAR = new QComboBox(w);
    // btOKClick passes the selected position, not the text, to ColunaOrdenacaoCheques, so the
    // order of these items has to match that function.
    DBORDENAR->addItems(ItensOrdenacaoCheques());
    DBORDENAR->setCurrentIndex(4); // "Ordem de geração"
    f->addRow(N("Filial"), cbFilial);
    f->addRow(N("Conta"), lcConta);
    f->addRow(N("Tipo de documento"), cbTipoConta);
    f->addRow(ckdoc);
    f->addRow(N("Ordenar por"), DBORDENAR);
    gbinf = new QGroupBox(N("Informações Adicionais"), w);
    auto* fi = new QFormLayout(gbinf);
    edCidade = Campo(gbinf, "edCidade");
    edNominal = Campo(gbinf, "edNominal", 95);
    edDe = Campo(gbinf, "edDe");
    edAte = Campo(gbinf, "edAte");
    fi->addRow(N("Cidade"), edCidade);
    fi->addRow(N("Nominal a"), edNominal);
    fi->addRow(N("De (R$)"), edDe);
    fi->addRow(N("Até (R$)"), edAte);
    f->addRow(gbinf);
    connect(ckusu, &QCheckBox::toggled, lcusu, &QWidget::setEnabled);
    connect(ckdtpgt, &QCheckBox::toggled, dtde, &QWidget::setEnabled);
    connect(ckdtpgt, &QCheckBox::toggled, dtate, &QWidget::setEnabled);
    // Connected after the setEnabled links on purpose: Qt calls slots in the order of connection,
    // so the colours are worked out from the new enabled state.
    connect(ckusu, &QCheckBox::toggled, this, &TfrmChequesPagos::ColoreCriterios);
    connect(ckdtpgt, &QCheckBox::toggled, this, &TfrmChequesPagos::ColoreCriterios);
    lcusu->setEnabled(false);
    dtde->setEnabled(false);
    dtate->setEnabled(false);
    // Also fires when FormShow fills the combo and when PreparaPesquisa selects a kind, so the
    // dependent fields follow without a user action.
    connect(cbTipoConta, &QComboBox::currentIndexChanged, this, &TfrmChequesPagos::TipoContaMudou);
    // These are the fields marked as required. For the account the mark is only a starting value:
    // TipoContaMudou clears it for the current-account kind.
    for (QWidget* c : std::initializer_list<QWidget*>{cbFilial, cbTipoConta, lcConta, edCidade})
        Criterio(c, true);
    for (QWidget* c : std::initializer_list<QWidget*>{lcusu, dtde, dtate, DBORDENAR, edNominal, edDe, edAte})
        Criterio(c);
    return w;
}

QWidget* TfrmChequesPagos::MontaFiltros()
{
    auto* w = new QWidget;
    auto* f = new QFormLayout(w);
    edNroSerie = Campo(w, "edNroSerie", 2, true);
    edSubSer = Campo(w, "edSubSer", 3);
    edNroNota = Campo(w, "edNroNota", 9);
    edNroDoc = Campo(w, "edNroDoc", 25);
    ed_NumPar = Campo(w, "ed_NumPar", 2);
    ed_SubPar = Campo(w, "ed_SubPar", 2);
    ed_NomIni = Campo(w, "ed_NomIni", 44, true);
    ed_NomCon = Campo(w, "ed_NomCon", 44, true);
    f->addRow(N("Série"), edNroSerie);
    f->addRow(N("SubSérie"), edSubSer);
    f->addRow(N("Nº Nota"), edNroNota);
    f->addRow(N("Nº Documento"), edNroDoc);
    f->addRow(N("Parcela"), ed_NumPar);
    f->addRow(N("SubParcela"), ed_SubPar);
    f->addRow(N("Inicia com"), ed_NomIni);
    f->addRow(N("Contém"), ed_NomCon);
    for (QWidget* c : std::initializer_list<QWidget*>{edNroSerie, edSubSer, edNroNota, edNroDoc, ed_NumPar, ed_SubPar,
                                                      ed_NomIni, ed_NomCon})
        Criterio(c);
    // Pads the series on the right to two characters: "A" becomes "A" and one blank. An empty box
    // also becomes two blanks, unlike the two fields below, which stay empty.
    connect(edNroSerie, &QLineEdit::editingFinished, this,
            [this] { edNroSerie->setText(edNroSerie->text().trimmed().leftJustified(2, QLatin1Char(' '))); });
    // Pads on the left to three characters, so "1" becomes two blanks and "1"; an empty box is
    // left empty and does not turn into blanks.
    connect(edSubSer, &QLineEdit::editingFinished, this, [this] {
        const QString t = edSubSer->text().trimmed();
        edSubSer->setText(t.isEmpty() ? t : t.rightJustified(3, QLatin1Char(' ')));
    });
    // Removes leading zeros, then pads on the left to nine characters: "000123" becomes six blanks
    // and "123". A value made of zeros alone ends up empty.
    connect(edNroNota, &QLineEdit::editingFinished, this, [this] {
        QString t = edNroNota->text().trimmed();
        while (t.startsWith(QLatin1Char('0')))
            t.remove(0, 1);
        edNroNota->setText(t.isEmpty() ? t : t.rightJustified(9, QLatin1Char(' ')));
    });
    return w;
}

QWidget* TfrmChequesPagos::MontaImpressao()
{
    auto* w = new QWidget;
    auto* g = new QGroupBox(N("Controles impressora Texto"), w);
    auto* f = new QFormLayout(g);
    PrinterTextPort = Campo(g, "PrinterTextPort");
    LExpandido = Campo(g, "LExpandido");
    DExpandido = Campo(g, "DExpandido");
    LOitavos = Campo(g, "LOitavos");
    LSextos = Campo(g, "LSextos");
    f->addRow(N("Porta "), PrinterTextPort);
    f->addRow(N("Liga Expandido"), LExpandido);
    f->addRow(N("Desliga Expandido"), DExpandido);
    f->addRow(N("Liga Oitavos"), LOitavos);
    f->addRow(N("Liga Sextos"), LSextos);
    // Pairs each code field with its built-in default; the port is left out because it has none
    // here.
    const std::pair<QLineEdit*, QString> padroes[] = {{LExpandido, PadraoLigaExpandido()},
                                                      {DExpandido, PadraoDesligaExpandido()},
                                                      {LOitavos, PadraoLigaOitavos()},
                                                      {LSextos, PadraoLigaSextos()}};
    for (const auto& [e, padrao] : padroes) {
        e->setToolTip(N("Para retornar o valor default, apague o valor atual do campo."));
        // The pair is copied into the lambda, since the array and the loop's references are gone
        // by the time the field is edited. An emptied field gets its default back as soon as
        // editing ends.
        connect(e, &QLineEdit::editingFinished, this, [e = e, padrao = padrao] {
            if (e->text().trimmed().isEmpty())
                e->setText(padrao);
        });
    }
    for (QWidget* c : std::initializer_list<QWidget*>{PrinterTextPort, LExpandido, DExpandido, LOitavos, LSextos})
        Criterio(c);
    auto* l = new QVBoxLayout(w);
    l->addWidget(g);
    return w;
}

QWidget* TfrmChequesPagos::MontaBotoes()
{
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    btNaoImpressos = new QPushButton(N("P&endentes"), w);
    // Works as a toggle: pressed, it filters the list to the rows without a mark; released, it
    // shows them all.
    btNaoImpressos->setCheckable(true);
    btCancelar = new QPushButton(N("&Desfaz"), w);
    btRenumera = new QPushButton(N("&Renumera"), w);
    btImprime = new QToolButton(w);
    btImprime->setText(N("&Imprime"));
    btImprime->setObjectName(N("btImprime"));
    // Splits the button in two: the arrow opens the menu, while a click on the button itself
    // prints in the mode that ImprimeGrafico holds at that moment.
    btImprime->setPopupMode(QToolButton::MenuButtonPopup);
    btImprime->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btConfirmar = new QPushButton(N("O&K"), w);
    bt_Inverter = new QToolButton(w);
    bt_Inverter->setToolTip(N("Inverter documentos selecionados"));
    sbTudo = new QToolButton(w);
    sbTudo->setText(N("Inclui"));
    sbTudo->setToolTip(N("Marca todos os documentos"));
    sbNada = new QToolButton(w);
    sbNada->setText(N("Exclui"));
    sbNada->setToolTip(N("Desmarca todos os documentos"));
    sbMarca = new QToolButton(w);
    sbMarca->setToolTip(N("Marca documentos do bloco selecionado"));
    btZoom = new QToolButton(w);
    btZoom->setCheckable(true);
    btZoom->setToolTip(N("Ativa detalhes na Grade"));
    sbDesmarca = new QToolButton(w);
    sbDesmarca->setToolTip(N("Desmarca documentos do bloco selecionado"));
    sbAjuda = new QToolButton(w);
    sbAjuda->setText(N("Ajuda"));
    connect(sbMarca, &QToolButton::clicked, this, [this] { MarcaBloco(true); });
    connect(sbDesmarca, &QToolButton::clicked, this, [this] { MarcaBloco(false); });
    connect(sbAjuda, &QToolButton::clicked, this, [] {
        MostraMensagem(N("Procedimentos: \r- Imprima os cheques da lista escolhida;\r- Renumere faixas de cheques que foram "
                         "impressos com êxito;\r- Desmarque em confirmar os cheques não impressos para uma nova impressão;"
                         "\rRepita este processo quantas vezes for necessário.\rApós tudo pronto, confirme as alterações."),
                       N("Ajuda"), 2);
    });
    // Called only after btImprime exists, because the menu is attached to it at the end.
    MontaMenuImpressao();
    for (QWidget* b : std::initializer_list<QWidget*>{btNaoImpressos, btCancelar, btRenumera, btImprime, btConfirmar,
                                                      bt_Inverter, sbTudo, sbNada, sbMarca, btZoom, sbDesmarca, sbAjuda})
        l->addWidget(b);
    connect(btZoom, &QToolButton::clicked, this, &TfrmChequesPagos::btZoomClick);
    connect(btNaoImpressos, &QPushButton::clicked, this, &TfrmChequesPagos::btNaoImpressosClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmChequesPagos::btCancelarClick);
    connect(btRenumera, &QPushButton::clicked, this, &TfrmChequesPagos::btRenumeraClick);
    connect(btImprime, &QToolButton::clicked, this, &TfrmChequesPagos::btImprimeClick);
    connect(btConfirmar, &QPushButton::clicked, this, &TfrmChequesPagos::btConfirmarClick);
    connect(bt_Inverter, &QToolButton::clicked, this, &TfrmChequesPagos::InverteMarcas);
    connect(sbTudo, &QToolButton::clicked, this, [this] { MarcaTodos(true); });
    connect(sbNada, &QToolButton::clicked, this, [this] { MarcaTodos(false); });
    return w;
}

// "Gráfico" and "Texto", each with "Padrão" and the layouts saved in its folder. Opening the
// menu forgets the layout chosen before, so "Padrão" prints the built-in one.
void TfrmChequesPagos::MontaMenuImpressao()
{
    PopupMenuPrincipal = new TRBPopupMenu(this);
    PopupMenuPrincipal->setObjectName(N("PopupMenuPrincipal"));
    PopupMenuPrincipal->RBList = {N(EntradaGrafico), N(EntradaTexto)};
    PopupMenuPrincipal->RBIniVar = N("IMPRIME");
    PopupMenuPrincipal->DataField = N("RBPATH");
    QAction* grafico = PopupMenuPrincipal->addMenu(new QMenu(N("Gráfico"), PopupMenuPrincipal));
    grafico->setObjectName(N("Grafico"));
    QAction* texto = PopupMenuPrincipal->addMenu(new QMenu(N("Texto"), PopupMenuPrincipal));
    texto->setObjectName(N("Texto"));
    impGra = grafico->menu()->addAction(N("Padrão"));
    impGra->setObjectName(N("impGra"));
    impTex = texto->menu()->addAction(N("Padrão"));
    impTex->setObjectName(N("impTex"));
    // The two "Padrão" entries differ only in the value they give ImprimeGrafico before going
    // through the common btImprimeClick.
    connect(impGra, &QAction::triggered, this, &TfrmChequesPagos::impGraClick);
    connect(impTex, &QAction::triggered, this, &TfrmChequesPagos::impTexClick);
    // A saved layout prints through the preview, whichever folder it comes from.
    PopupMenuPrincipal->OnRBEventItem = [this](QAction*) {
        ImprimeGrafico = true;
        btImprimeClick();
    };
    btImprime->setMenu(PopupMenuPrincipal);
}

void TfrmChequesPagos::MontaGrades()
{
    gdCheques = new TZGrade(this);
    gdCheques->setObjectName(N("gdCheques"));
    gdCheques->AllowInsert = false;
    gdCheques->AllowDelete = false;
    // The three columns ending in F (mark, number and payee) are the ones Editavel can open for
    // writing; those ending in T stay read-only in each state.
    gdCheques->SetSelected({N("FLAG\t5\tCon-~firmar\tF"), N("OBSERV\t20\tObservações\tT"),
                            N("VLRDOC\t12\tValor do~Documento\tT"), N("DATVEN\t10\tData de~Vencimento\tT"),
                            N("DATPGT\t10\tData de~Pagamento\tT"), N("NUMDOC\t12\tNúmero do~Documento\tF"),
                            N("ABSNUMIMP\t8\tImpres-~sões\tT"), N("NOMCLI\t30\tNome/Razão Social\tT"),
                            N("ULTNOM\t20\tSobrenome/Nome Fantasia\tT"), N("OBSINT\t20\tObservações~Intenas\tT"),
                            N("NOMINAL\t30\tNominal a\tF")});
    gdCheques->DefineColunaMarca(N("FLAG"));
    // Lets the user select several rows at once, which is what MarcaBloco works from.
    gdCheques->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gdCheques->SetDataSet(dm->qrDinCheques);
    gdDocumentos = new TZGrade(this);
    gdDocumentos->setObjectName(N("gdDocumentos"));
    gdDocumentos->ReadOnly = true;
    gdDocumentos->SetSelected({N("CODFIL\t5\tFilial~da Compra\tT"), N("FILFOR\t5\tFilial~Parceiro\tT"),
                               N("CODFOR\t8\tCódigo~Parceiro\tT"), N("DOCUME\t15\tDocumento\tT"),
                               N("NUMPAR\t5\tParcela\tT"), N("SUBPAR\t5\tSubparcela\tT"), N("VLRPAR\t12\tValor\tT")});
    gdDocumentos->SetDataSet(dm->qrDocumentos);
    gdDocumentos->OnCalcCellColors = [](TZGrade&, const QString&, TZAparenciaCelula& a) {
        a.fundo = QApplication::palette().color(QPalette::Button);
    };
    // Grey columns; the payee white (it stays writable).
    gdCheques->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        // Static, so the list is built once and not for each painted cell. The mark column is in
        // neither branch and keeps the grid's own colours.
        static const QStringList cinzas{N("OBSERV"), N("VLRDOC"), N("DATPGT"), N("DATVEN"), N("NUMDOC"),
                                        N("ABSNUMIMP"), N("NOMCLI"), N("ULTNOM"), N("OBSINT")};
        if (campo.toUpper() == QLatin1String("NOMINAL"))
            a.fundo = QApplication::palette().color(QPalette::Base);
        else if (cinzas.contains(campo.toUpper()))
            a.fundo = QApplication::palette().color(QPalette::Button);
    };
    // Each move to another document reloads the instalments it paid and the detail line. Qt gives
    // a view a new selection model when its model is replaced, so setting another model after this
    // point would lose the connection.
    connect(gdCheques->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        dm->AbreDocumentosPagos();
        AtualizaDetalhes();
    });
    lvParceiro = new QTreeWidget(this);
    lvParceiro->setObjectName(N("lvParceiro"));
    lvParceiro->setHeaderLabels({N("Razão Social"), N("Nome Fantasia"), N("Observação Interna")});
    lvParceiro->setRootIsDecorated(false);
    lvParceiro->setMaximumHeight(lvParceiro->sizeHintForRow(0) * 2 + 40);
    lvParceiro->hide();
}

// The detail panel: on, the partner columns leave the grid for the one-line list "Parceiro".
void TfrmChequesPagos::btZoomClick()
{
    // Reads the button's state instead of flipping a flag, so EstadoOcioso can release the button
    // and call this method to bring the columns back.
    const bool liga = btZoom->isChecked();
    for (const char* c : {"NOMCLI", "ULTNOM", "OBSINT"})
        if (TZField* f = dm->qrDinCheques->FindField(N(c)))
            f->Visible = !liga;
    // The Visible values were changed on the dataset's fields; this call makes the grid take them
    // over.
    gdCheques->AtualizaColunas();
    btZoom->setToolTip(liga ? N("Desativa detalhes na Grade") : N("Ativa detalhes na Grade"));
    lvParceiro->setVisible(liga);
    AtualizaDetalhes();
}

// The line is cleared first, so a closed or empty list, or a released detail button, leaves the
// panel blank and not showing the previous partner.
void TfrmChequesPagos::AtualizaDetalhes()
{
    lvParceiro->clear();
    TZQuery* q = dm->qrDinCheques;
    if (!btZoom->isChecked() || !q->Active() || q->IsEmpty())
        return;
    // The item adds itself to the tree given as parent, which then owns it and deletes it at the
    // next clear(). OBSINT is converted from RTF, as the list shows plain text.
    new QTreeWidgetItem(lvParceiro, {q->FieldByName(N("NOMCLI")).AsString(), q->FieldByName(N("ULTNOM")).AsString(),
                                     ConverteRtfTexto(q->FieldByName(N("OBSINT")).AsString()).trimmed()});
}

// A user without saved settings gets LPT1 and the built-in codes, because each read carries its
// default.
void TfrmChequesPagos::LeConfiguracoes()
{
    QSettings ini(ObtemArquivoIni(), QSettings::IniFormat);
    ini.beginGroup(Secao("_frmChequesPagos"));
    PrinterTextPort->setText(ini.value(N("LPTTexto"), N("LPT1")).toString());
    LExpandido->setText(ini.value(N("LPTLE"), PadraoLigaExpandido()).toString());
    DExpandido->setText(ini.value(N("LPTDE"), PadraoDesligaExpandido()).toString());
    LOitavos->setText(ini.value(N("LPTLO"), PadraoLigaOitavos()).toString());
    LSextos->setText(ini.value(N("LPTLS"), PadraoLigaSextos()).toString());
}

void TfrmChequesPagos::GravaConfiguracoes()
{
    QSettings ini(ObtemArquivoIni(), QSettings::IniFormat);
    // Drops the whole section before writing it again, so keys no longer in use do not remain in
    // the file.
    ini.remove(Secao("_frmChequesPagos"));
    ini.beginGroup(Secao("_frmChequesPagos"));
    ini.setValue(N("LPTTexto"), PrinterTextPort->text());
    ini.setValue(N("LPTLE"), LExpandido->text());
    ini.setValue(N("LPTDE"), DExpandido->text());
    ini.setValue(N("LPTLO"), LOitavos->text());
    ini.setValue(N("LPTLS"), LSextos->text());
    // Closes the group before the city is written. Otherwise its key would be nested inside the
    // first section, and FormShow, which reads it without a group, would not find it.
    ini.endGroup();
    ini.setValue(Secao("frmChequesPagos") + N("/Cheques_Pagos"), edCidade->text());
}

void TfrmChequesPagos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can be shown many times; the lists are loaded on the first show only, so later ones
    // do not clear the user's selections.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TfrmChequesPagos::FormShow()
{
    QSettings ini(ObtemArquivoIni(), QSettings::IniFormat);
    edCidade->setText(ini.value(Secao("frmChequesPagos") + N("/Cheques_Pagos")).toString());
    PreencheComboDominio(cbFilial, 31);
    PreencheComboDominio(cbTipoConta, 41);
    // Closed and opened again so that the accounts are read afresh, even if the query was already
    // open.
    dm->qrConta->Close();
    dm->qrConta->Open();
    lcConta->clear();
    // Each item carries the pair CODFIL, SEQUEN, which btOKClick and PreparaPesquisa read by
    // position.
    for (dm->qrConta->First(); !dm->qrConta->Eof(); dm->qrConta->Next())
        lcConta->addItem(dm->qrConta->FieldByName(N("CONTA")).AsString(),
                         QStringList{dm->qrConta->FieldByName(N("CODFIL")).AsString(),
                                     dm->qrConta->FieldByName(N("SEQUEN")).AsString()});
    // No account is selected in advance: the user has to choose one, and ValidaPesquisa refuses a
    // negative index.
    lcConta->setCurrentIndex(-1);
    lcusu->clear();
    for (dm->qrUsuario->First(); !dm->qrUsuario->Eof(); dm->qrUsuario->Next())
        lcusu->addItem(dm->qrUsuario->FieldByName(N("APEUSU")).AsString(),
                       QStringList{dm->qrUsuario->FieldByName(N("FILUSU")).AsString(),
                                   dm->qrUsuario->FieldByName(N("CODUSU")).AsString()});
    lcusu->setCurrentIndex(-1);
    // Filling the kind list may have run this already, but the accounts were loaded afterwards;
    // this call settles the account box and the colours on the final contents.
    TipoContaMudou();
}

// "Informações Adicionais" only for the cheque kind (focus on "Cidade"); no account for the
// current-account kind.
void TfrmChequesPagos::TipoContaMudou()
{
    // Both codes are trimmed before comparing. An empty selection does not count as a cheque, even
    // if the module's own code were empty too.
    const QString codigo = cbTipoConta->currentData().toString().trimmed();
    const bool cheque = !codigo.isEmpty() && codigo == dm->CodigoCheque().trimmed();
    gbinf->setVisible(cheque);
    // This method also runs from the constructor through EstadoOcioso, when the window is not yet
    // on screen and should not ask for focus.
    if (cheque && isVisible())
        edCidade->setFocus();
    // The current-account kind is recognised by its displayed description, not by its code, so the
    // combo's text has to equal what the module returns.
    const bool cc = !cbTipoConta->currentText().isEmpty() && cbTipoConta->currentText() == dm->DescricaoDocumentoCC();
    // The second condition keeps the account closed while a list is loaded, because the criteria
    // tabs are then disabled as a whole.
    lcConta->setEnabled(!cc && pcCriterios->isEnabled());
    lcConta->setProperty("HelpContext", cc ? 0 : 1);
    if (cc)
        lcConta->setCurrentIndex(-1);
    ColoreCriterios();
}

void TfrmChequesPagos::ColoreCriterios() { ColoreCamposObrigatorios(pcCriterios); }

// Collects one line for each problem, so the user sees them together; an empty result means the
// search may go on. It writes only the value range into the filter, and the caller fills in the
// rest.
QString TfrmChequesPagos::ValidaPesquisa(TFiltroChequesPagos& f)
{
    QString m;
    if (!edDe->text().trimmed().isEmpty() || !edAte->text().trimmed().isEmpty()) {
        Currency de, ate;
        // Thousands points are removed before converting, so "1.500,00" is handed over as
        // "1500,00".
        const bool ok = Currency::Converte(edDe->text().trimmed().remove(QLatin1Char('.')), de)
                        && Currency::Converte(edAte->text().trimmed().remove(QLatin1Char('.')), ate);
        if (!ok)
            m += N("Informe valores de intervalos numéricos\n");
        else if (de > ate)
            m += N("Valor inicial é maior que final\n");
        else {
            // Set only when both limits were converted and are in order; equal limits are accepted
            // and look for one exact value.
            f.valores = true;
            f.valorDe = de;
            f.valorAte = ate;
        }
    }
    if (lcConta->currentIndex() < 0 && cbTipoConta->currentText() != dm->DescricaoDocumentoCC())
        m += N("Informe a conta.\n");
    if (cbFilial->currentText().trimmed().isEmpty())
        m += N("Informe a filial.\n");
    if (cbTipoConta->currentText().trimmed().isEmpty())
        m += N("Informe o tipo de conta.\n");
    if (gbinf->isVisibleTo(this) && edCidade->text().trimmed().isEmpty())
        m += N("Informe uma cidade\n");
    return m;
}

// Converts the four code fields into the bytes for the printer. It stops at the first invalid one
// and names it in erro; fields before it are already stored, so the filter must not be used when
// erro is filled.
void TfrmChequesPagos::LeCodigosImpressora(TFiltroChequesPagos& f, QString& erro)
{
    const std::pair<QLineEdit*, QByteArray*> campos[] = {{LExpandido, &f.ligaExpandido},
                                                         {DExpandido, &f.desligaExpandido},
                                                         {LOitavos, &f.ligaOitavos},
                                                         {LSextos, &f.ligaSextos}};
    for (const auto& [e, destino] : campos) {
        const auto bytes = LeCodigoControleImpressora(e->text());
        if (!bytes) {
            erro = N("Código de impressora inválido: ") + e->text();
            return;
        }
        *destino = *bytes;
    }
}

void TfrmChequesPagos::btOKClick()
{
    // The previous list is closed before the checks, so refused criteria do not leave old
    // documents on screen.
    dm->FechaLista();
    TFiltroChequesPagos f;
    const QString avisos = ValidaPesquisa(f);
    if (!avisos.isEmpty()) {
        MostraMensagem(avisos, N("Aviso"), 1);
        lcConta->setFocus();
        return;
    }
    f.filial = cbFilial->currentData().toString();
    f.domdop = cbTipoConta->currentData().toString();
    // The enabled test matters for the current-account kind, whose account box is closed: the two
    // account keys then stay empty. value() returns an empty text when the pair is incomplete.
    if (lcConta->currentIndex() >= 0 && lcConta->isEnabled()) {
        const QStringList c = lcConta->currentData().toStringList();
        f.filCta = c.value(0);
        f.seqCta = c.value(1);
    }
    f.usuario = ckusu->isChecked();
    if (f.usuario && lcusu->currentIndex() >= 0) {
        const QStringList u = lcusu->currentData().toStringList();
        f.filUsu = u.value(0);
        f.codUsu = u.value(1);
    }
    f.naoImpressos = ckdoc->isChecked();
    f.numDoc = edNroDoc->text();
    f.datas = ckdtpgt->isChecked();
    // The earliest date of the picker stands for "no limit" and is passed on as a null date.
    f.de = dtde->date() == dtde->minimumDate() ? QDate() : dtde->date();
    f.ate = dtate->date() == dtate->minimumDate() ? QDate() : dtate->date();
    f.nomeInicia = ed_NomIni->text();
    f.nomeContem = ed_NomCon->text();
    f.serie = edNroSerie->text();
    f.subSerie = edSubSer->text();
    f.nota = edNroNota->text();
    f.parcela = ed_NumPar->text();
    f.subParcela = ed_SubPar->text();
    f.ordem = ColunaOrdenacaoCheques(DBORDENAR->currentIndex());
    f.cidade = edCidade->text();
    // Blanks alone count as no payee; other text is passed as typed, without trimming.
    f.nominal = edNominal->text().trimmed().isEmpty() ? QString() : edNominal->text();
    QString erro;
    LeCodigosImpressora(f, erro);
    int linhas = 0;
    // An invalid printer code prevents the search, and an exception from it fills the same
    // variable, so both failures end in the single message below.
    if (erro.isEmpty()) {
        try {
            linhas = dm->Pesquisa(f);
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }
    if (!erro.isEmpty()) {
        MostraMensagem(N("Falha ao gerar pesquisa!\r\nVerifique se os parâmetros para impressora estão preenchidos.\r\n") + erro,
                       N("Erro"), 0);
        EstadoOcioso();
        return;
    }
    // Nothing found is not an error: the empty list is closed and the criteria open again for
    // another try.
    if (linhas == 0) {
        dm->FechaLista();
        MostraMensagem(N("Nenhum documento foi encontrado."), N("Informação"), 2);
        EstadoOcioso();
        lcConta->setFocus();
        return;
    }
    EstadoEncontrado();
}

// Goes through all fields of the list and leaves only the payee writable, adding mark and number
// when marcasENumeros is true. The value is kept in m_editavel, because btNaoImpressosClick needs
// it to decide whether marking may be enabled again.
void TfrmChequesPagos::Editavel(bool marcasENumeros)
{
    TZQuery* q = dm->qrDinCheques;
    for (int i = 0; i < q->FieldCount(); ++i) {
        const QString nome = q->Fields(i).FieldName().toUpper();
        const bool escreve = nome == QLatin1String("NOMINAL")
                             || (marcasENumeros && (nome == QLatin1String("FLAG") || nome == QLatin1String("NUMDOC")));
        q->Fields(i).ReadOnly = !escreve;
    }
    m_editavel = marcasENumeros;
    HabilitaMarcacao(marcasENumeros);
}

void TfrmChequesPagos::HabilitaMarcacao(bool habilita)
{
    for (QWidget* b : std::initializer_list<QWidget*>{bt_Inverter, sbTudo, sbNada, sbMarca, sbDesmarca})
        b->setEnabled(habilita);
}

void TfrmChequesPagos::EstadoOcioso()
{
    pcCriterios->setEnabled(true);
    btOK->setEnabled(true);
    for (QWidget* b : std::initializer_list<QWidget*>{btNaoImpressos, btCancelar, btRenumera, btImprime, btConfirmar,
                                                      bt_Inverter, sbTudo, sbNada, sbMarca, sbDesmarca, btZoom})
        b->setEnabled(false);
    m_editavel = false;
    btNaoImpressos->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand; without it the partner
    // columns would stay hidden.
    if (btZoom->isChecked()) {
        btZoom->setChecked(false);
        btZoomClick();
    }
    // The tabs were just enabled as a whole, so these three fields are matched again to their
    // check boxes.
    lcusu->setEnabled(ckusu->isChecked());
    dtde->setEnabled(ckdtpgt->isChecked());
    dtate->setEnabled(ckdtpgt->isChecked());
    // Has to come after the tabs are enabled, because it reads that state to decide whether the
    // account box opens.
    TipoContaMudou();
}

void TfrmChequesPagos::EstadoEncontrado()
{
    pcCriterios->setEnabled(false);
    ColoreCriterios();
    btOK->setEnabled(false);
    btCancelar->setEnabled(true);
    btImprime->setEnabled(true);
    btZoom->setEnabled(true);
    // Renumbering and confirming wait until the documents have been printed; EstadoImpresso opens
    // them.
    btRenumera->setEnabled(false);
    btConfirmar->setEnabled(false);
    Editavel(false);
    gdCheques->setFocus();
    // The first row is current without the user having moved to it, so its instalments and details
    // are loaded directly here.
    dm->AbreDocumentosPagos();
    AtualizaDetalhes();
}

void TfrmChequesPagos::EstadoImpresso()
{
    btNaoImpressos->setChecked(false);
    btNaoImpressos->setEnabled(false);
    // Called directly because setChecked does not emit clicked. It removes the filter and enables
    // confirming, undoing and printing, so printing has to be switched off after it, not before.
    btNaoImpressosClick();
    btImprime->setEnabled(false);
    btRenumera->setEnabled(true);
    dm->qrDinCheques->First();
    // From here on the user can mark the documents that came out well and correct their numbers.
    Editavel(true);
}

void TfrmChequesPagos::impGraClick()
{
    // The mode stays set after printing, so a later click on the button or F8 repeats the last
    // kind chosen.
    ImprimeGrafico = true;
    btImprimeClick();
}

void TfrmChequesPagos::impTexClick()
{
    ImprimeGrafico = false;
    btImprimeClick();
}

void TfrmChequesPagos::Imprime()
{
    // A local copy of the pointer lets the factory capture just the module and not the whole
    // window.
    TdmChequesPagos* modulo = dm;
    auto classe = [modulo]() -> QWidget* { return new TfrmReportCheques(modulo); };
    QWidget* formulario = nullptr;
    TFRMRELATORIOS* janela = nullptr;
    // The layout the menu holds (none: the folder, which keeps the built-in layout).
    const QString modelo =
        ObtemCaminhoRelatorio(ImprimeGrafico ? N(EntradaGrafico) : N(EntradaTexto), PopupMenuPrincipal->CaminhoEscolhido());
    if (ImprimeGrafico)
        janela = TFRMRELATORIOS::CriaRelatorio(nullptr, classe, formulario, N("rpCheques"), N("dsCheques"), modelo,
                                               QString(), QString(), QString(), QString(), QString(), QString(), false,
                                               true, QString());
    else
        janela = TFRMRELATORIOS::CriaRelatorioTexto(
            nullptr, classe, formulario, N("rpCheques"), N("dsCheques"), ObtemPastaTemporaria() + N("imprime.txt"), true,
            SaidaTextoTeste.isEmpty() ? PrinterTextPort->text() : SaidaTextoTeste, modelo, false, QString(), QString());
    // A null window means there is nothing to show. Otherwise exec() blocks until the report is
    // closed, and only then is the window deleted.
    if (janela) {
        janela->exec();
        delete janela;
    }
}

void TfrmChequesPagos::btImprimeClick()
{
    TZQuery* q = dm->qrDinCheques;
    if (!q->Active() || q->IsEmpty())
        return;
    // Confirming being enabled means the list may hold changes, which the GravaNumeros call below
    // would save; so the user is asked first, and an answer other than idYes stops everything.
    if (btConfirmar->isEnabled()
        && MostraMensagem(N("Os itens modificados serão salvos. Continuar?"), N("Atenção"), 3) != idYes)
        return;
    // The report uses the same data module, so the grids are detached while it runs and do not
    // follow its movements through the list.
    q->DisableControls();
    Imprime();
    q->EnableControls();
    // Loads the instalments for the row that is current once the report is done.
    dm->AbreDocumentosPagos();
    QString erro;
    if (!dm->GravaNumeros(erro))
        MostraMensagem(N("Falha na gravação das tabelas!\n") + erro, N("Erro"), 0);
    EstadoImpresso();
    MostraMensagem(N("Marcar somente os cheques impressos corretamente e sem necessidade de cópias."), N("Atenção"), 1);
}

// Writes the mark on each row in turn and then returns to the row the user was on. A record number
// of 0 or less, as in an empty list, is not restored.
void TfrmChequesPagos::MarcaTodos(bool marca)
{
    TZQuery* q = dm->qrDinCheques;
    const int atual = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        q->FieldByName(N("FLAG")).SetAsString(marca ? N("T") : N("F"));
        q->Post();
    }
    if (atual > 0)
        q->SetRecNo(atual);
}

void TfrmChequesPagos::MarcaBloco(bool marca)
{
    TZQuery* q = dm->qrDinCheques;
    // The grid selects cells: every row that holds a selected cell belongs to the block.
    QList<int> linhas;
    // Several selected cells of one row give the same row number, which is kept once, so no row is
    // edited twice.
    for (const QModelIndex& i : gdCheques->selectionModel()->selectedIndexes())
        if (!linhas.contains(i.row()))
            linhas << i.row();
    std::sort(linhas.begin(), linhas.end());
    // With nothing selected, the current row alone forms the block.
    if (linhas.isEmpty() && gdCheques->currentIndex().isValid())
        linhas << gdCheques->currentIndex().row();
    const int atual = q->RecNo();
    for (int linha : linhas) {
        // Grid rows count from 0 and record numbers from 1: selecting grid rows 2 and 4 marks
        // records 3 and 5.
        q->SetRecNo(linha + 1);
        q->Edit();
        q->FieldByName(N("FLAG")).SetAsString(marca ? N("T") : N("F"));
        q->Post();
    }
    if (atual > 0)
        q->SetRecNo(atual);
}

void TfrmChequesPagos::InverteMarcas()
{
    TZQuery* q = dm->qrDinCheques;
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        // A value other than "T", an empty one included, counts as unmarked and becomes "T".
        // Unlike MarcaTodos, this method finishes on the first row.
        q->FieldByName(N("FLAG")).SetAsString(q->FieldByName(N("FLAG")).AsString() == QLatin1String("T") ? N("F") : N("T"));
        q->Post();
    }
    q->First();
}

void TfrmChequesPagos::btRenumeraClick()
{
    const qint64 primeiro = TfrmNumDoc::Pergunta(this);
    // Only cancelling gives a negative number here, and it leaves the list as it was.
    if (primeiro < 0)
        return;
    if (dm->Marcados().isEmpty()) {
        MostraMensagem(N("Escolha ao menos um documento para renumeração"), N("Erro"), 0);
        return;
    }
    try {
        // A refusal arrives as an exception whose text is shown; the buttons below are then left
        // unchanged.
        dm->Renumera(primeiro);
    } catch (const std::exception& e) {
        MostraMensagem(QString::fromUtf8(e.what()), N("Erro"), 0);
        return;
    }
    Editavel(true);
    // The pending filter becomes available only now: EstadoImpresso had switched it off until a
    // renumbering succeeded.
    btNaoImpressos->setEnabled(true);
    btConfirmar->setEnabled(true);
    MostraMensagem(N("Itens renumerados!"), N("Informação"), 2);
}

// Confirma can fail in two ways, by returning false with a text or by throwing. Both end in the
// same message and leave the list open for another attempt; only success leads back to the idle
// state.
void TfrmChequesPagos::btConfirmarClick()
{
    QString erro;
    bool ok = false;
    try {
        ok = dm->Confirma(erro);
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    if (!ok) {
        MostraMensagem(N("Falha na gravação das tabelas!\n") + erro, N("Erro"), 0);
        return;
    }
    EstadoOcioso();
}

void TfrmChequesPagos::btNaoImpressosClick()
{
    TZQuery* q = dm->qrDinCheques;
    // The condition is set before filtering is switched on. Rows whose mark is not "T" remain,
    // that is, the documents still to be dealt with.
    if (btNaoImpressos->isChecked())
        q->OnFilterRecord = [](TZQuery& d) { return d.FieldByName(N("FLAG")).AsString() != QLatin1String("T"); };
    else
        q->OnFilterRecord = nullptr;
    q->SetFiltered(btNaoImpressos->isChecked());
    btConfirmar->setEnabled(true);
    btCancelar->setEnabled(true);
    btImprime->setEnabled(true);
    // Renumbering works on marked rows, which the filter hides, so it is closed while the filter
    // is on.
    btRenumera->setEnabled(!btNaoImpressos->isChecked());
    // Each mark would hide its row under the filter and shift the others: no marking here.
    HabilitaMarcacao(m_editavel && !btNaoImpressos->isChecked());
}

void TfrmChequesPagos::btCancelarClick()
{
    dm->FechaLista();
    EstadoOcioso();
}

bool TfrmChequesPagos::eventFilter(QObject* o, QEvent* e)
{
    // Returning true keeps the key from the child that had the focus, so each shortcut acts once.
    // Keys that FormKeyDown does not want go on to the child.
    if (e->type() == QEvent::KeyPress && o != this && FormKeyDown(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

void TfrmChequesPagos::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

// F4 searches, F8 prints, F12 confirms (each while its button is enabled); Esc closes while
// the search is possible, else undoes; Enter moves to the next control outside the grids.
bool TfrmChequesPagos::FormKeyDown(QKeyEvent* e)
{
    QAbstractButton* alvo = nullptr;
    if (e->key() == Qt::Key_F4)
        alvo = btOK;
    else if (e->key() == Qt::Key_F8)
        alvo = btImprime;
    else if (e->key() == Qt::Key_F12)
        alvo = btConfirmar;
    // The key counts as handled even when the button is disabled. Otherwise F4 would go on to a
    // focused combo box, where Qt uses it to open the list.
    if (alvo) {
        if (alvo->isEnabled())
            alvo->click();
        return true;
    }
    if (e->key() == Qt::Key_Escape) {
        if (btOK->isEnabled())
            close();
        else if (btCancelar->isEnabled())
            btCancelarClick();
        return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QWidget* f = focusWidget();
        // Grids and buttons keep Enter for themselves. In a text field, moving on makes it lose
        // the focus, which raises editingFinished and with it the padding of series and note
        // numbers.
        if (!f || qobject_cast<QAbstractItemView*>(f) || qobject_cast<QAbstractButton*>(f))
            return false;
        focusNextChild();
        return true;
    }
    return false;
}

void TfrmChequesPagos::PreparaPesquisa(const TPesquisaChequesPagos& p)
{
    // The account comes as one text: three characters of branch, then up to ten of sequence.
    // "0010000000042" splits into "001" and "0000000042".
    const QString filial = p.conta.left(3), sequencia = p.conta.mid(3, 10);
    lcConta->setCurrentIndex(-1);
    for (int i = 0; i < lcConta->count(); ++i) {
        const QStringList c = lcConta->itemData(i).toStringList();
        // Blanks around the sequence are ignored on both sides, while the branch must match
        // exactly. If no item fits, the account stays unselected.
        if (c.value(0) == filial && c.value(1).trimmed() == sequencia.trimmed())
            lcConta->setCurrentIndex(i);
    }
    // findData returns -1 for an unknown code, which leaves the combo without a selection.
    // Choosing the kind also runs TipoContaMudou, which clears the account again for the
    // current-account kind.
    cbTipoConta->setCurrentIndex(cbTipoConta->findData(p.tipo));
    cbFilial->setCurrentIndex(cbFilial->findData(FilialAtual));
    ckdtpgt->setChecked(true);
    dtde->setDate(p.de.isValid() ? p.de : dtde->minimumDate());
    dtate->setDate(p.ate.isValid() ? p.ate : dtate->minimumDate());
    // The box is only ever ticked here; a false value does not untick what was set before.
    if (p.naoImpressos)
        ckdoc->setChecked(true);
    for (int i = 0; i < lcusu->count(); ++i) {
        const QStringList u = lcusu->itemData(i).toStringList();
        if (u.value(0) == FilialUsuario && u.value(1) == CodigoUsuario)
            lcusu->setCurrentIndex(i);
    }
    ckusu->setChecked(true);
    // The search starts by itself only when a city is already there, normally the one FormShow
    // read from the settings; otherwise the criteria wait for the user.
    if (!edCidade->text().trimmed().isEmpty())
        btOKClick();
}

void TfrmChequesPagos::closeEvent(QCloseEvent* e)
{
    // The question appears only when changes are pending and confirming is possible at this point,
    // since a "yes" goes through btConfirmarClick.
    if (dm->qrDinCheques->Active() && dm->qrDinCheques->UpdatesPending() && btConfirmar->isEnabled()) {
        const int r = MostraMensagem(
            N("Foram alterados dados nos documentos. Deseja gravar as alterações antes de sair da tela?"), N("Aviso"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes) {
            btConfirmarClick();
            // After a successful confirmation the list is expected to be closed. If it is still
            // open, the save is taken as failed and the window stays, so the changes are not lost.
            if (dm->qrDinCheques->Active()) {
                e->ignore();
                return;
            }
        }
    }
    // Reached only when the close really goes ahead, so cancelling does not write the settings.
    // The filter is removed before the list and the queries are closed.
    GravaConfiguracoes();
    dm->qrDinCheques->SetFiltered(false);
    dm->FechaLista();
    dm->qrUsuario->Close();
    dm->qrCfg->Close();
    e->accept();
}
