/*
 * Shows a report in a preview window and sends it to a printer, a file, e-mail or a text output.
 * The two factories build the window, Inicia finds the report and its designer inside a form by
 * object name, and FormCreate produces the pages and the format menu. The report object is shared
 * state: the output routes set its DeviceType or TextFileName before printing. Printing and saving
 * are called through m_acaoImprimir and m_acaoSalvar, which are replaced as the mode or the chosen
 * format changes.
 */
#include "ZVFRELAT.h"

#include "ZVFDUMMY.h"
#include "ZVFLCDIR.h"
#include "ZVRDesigner.h"
#include "ZVRDispositivos.h"
#include "ZVRRelatorio.h"
#include "ZVRVisualizador.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURelPipeline.h"
#include "ZVUSessao.h"
#include "zvfreeml.h"

#include <QActionGroup>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
// When set, it takes the place of the system save dialog in SpdBtnSalvarClick2. A false result or
// an empty chosen file counts as cancelled.
std::function<bool(TDialogoSalvar&)> g_respostaSalvar;

// One row per entry of the save menu. With `pasta` true the user picks a folder and the file name
// is fixed; otherwise the user names the file. `padrao` also supplies the extension, by dropping
// its first character: "*.pdf" gives ".pdf".
struct TFormato {
    const char* item;
    const char* legenda;
    const char* padrao;
    const char* dispositivo;
    bool pasta;
};
// The formats of Gravar. Excel files are written as .xlsx (the binary .xls has no writer here).
const TFormato kFormatos[10] = {
    {"ItemBMP", "Bitmap (*.bmp)", "*.bmp", "GraphicFile", true},
    {"ItemHTML", "HyperText (*.html)", "*.html", "HTMLFile", true},
    {"ItemHTM", "HTMLLayerFile (*.htm)", "*.htm", "HTMLLayerFile", true},
    {"ItemJPG", "Jpg (*.jpg)", "*.jpg", "GraphicFile", true},
    {"ItemRTF", "Rich Text (*.rtf)", "*.rtf", "RTFFile", false},
    {"ItemWK1", "Lotus (*.wk1)", "*.wk1", "LotusFile", false},
    {"ItemXLS", "Excel (*.xlsx)", "*.xlsx", "ExcelFile", false},
    {"ItemWQ1", "Quattro (*.wq1)", "*.wq1", "QuattroFile", false},
    {"ItemPDF", "Acrobat (*.pdf)", "*.pdf", "PDFFile", false},
    {"ItemRAF", "Padrão (*.raf)", "*.raf", "ArchiveFile", false},
};

// The separator is added only when missing, so "C:/rel" and "C:/rel/" with "a.pdf" both give
// "C:/rel/a.pdf".
QString Junta(const QString& pasta, const QString& nome)
{
    return pasta.endsWith(QLatin1Char('/')) ? pasta + nome : pasta + QLatin1Char('/') + nome;
}

QString Mensagem(const std::exception& e)
{
    const auto* ex = dynamic_cast<const Exception*>(&e);
    return ex ? ex->Message() : QString::fromUtf8(e.what());
}

// The I/O result code of a failed open, as the foundation's texts know them.
int CodigoErroAbertura(const QString& arquivo, bool leitura)
{
    // The code is derived from the file system after the open failed, not from QFile: a missing
    // source gives 2, a missing destination folder 3, and any other cause 5.
    const QFileInfo fi(arquivo);
    if (leitura && !fi.exists()) return 2;
    if (!leitura && !fi.dir().exists()) return 3;
    return 5;
}

QToolButton* Botao(QToolBar* barra, const char* nome, const QString& texto, const QString& dica, int imagem)
{
    auto* b = new QToolButton(barra);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setIcon(ObtemDummy()->img_forms_cor_16.Icone(imagem));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barra->addWidget(b);
    return b;
}
}  // namespace

void TFRMRELATORIOS::DefineRespostaSalvar(std::function<bool(TDialogoSalvar&)> resposta) { g_respostaSalvar = std::move(resposta); }

TFRMRELATORIOS::TFRMRELATORIOS(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FRMRELATORIOS"));
    setWindowTitle(QStringLiteral("Relatórios"));
    resize(900, 700);
    auto* barra = new QToolBar(this);
    barra->setIconSize(QSize(16, 16));  // the 16-pixel pictures, so that every button fits the window's width
    SpdBtnEditar = Botao(barra, "SpdBtnEditar", QStringLiteral("E&ditar"), QStringLiteral("Edita o relatório atual"), 6);
    SpdBtnFechar = Botao(barra, "SpdBtnFechar", QStringLiteral("&Sair"), QStringLiteral("Sai do visualizador de relatórios"), 71);
    SpdBtnEnviar = Botao(barra, "SpdBtnEnviar", QStringLiteral("&Enviar"), QStringLiteral("Envia o relatório por e-mail"), 16);
    SpdBtnImprimir = Botao(barra, "SpdBtnImprimir", QStringLiteral("&Imprimir"), QStringLiteral("Imprimir.  Via teclado use F8"), 8);
    SpdBtnSalvar = Botao(barra, "SpdBtnSalvar", QStringLiteral("&Gravar"), QStringLiteral("Gravar a consulta. Via teclado use F2"), 5);
    barra->addSeparator();
    SpdBtnPrimeiro = Botao(barra, "SpdBtnPrimeiro", QString(), QStringLiteral("Primeiro"), 1);
    SpdBtnAnterior = Botao(barra, "SpdBtnAnterior", QString(), QStringLiteral("Anterior"), 2);
    barra->addWidget(new QLabel(QStringLiteral("Página:"), barra));
    edPaginaAtual = new QSpinBox(barra);
    edPaginaAtual->setObjectName(QStringLiteral("edPaginaAtual"));
    // Until pages exist the box offers only 1; FormCreate and Redesenha raise the maximum.
    edPaginaAtual->setRange(1, 1);
    barra->addWidget(edPaginaAtual);
    SpdBtnProximo = Botao(barra, "SpdBtnProximo", QString(), QStringLiteral("Próximo"), 3);
    SpdBtnUltimo = Botao(barra, "SpdBtnUltimo", QString(), QStringLiteral("Último"), 4);
    barra->addSeparator();
    SpdBtnLargura = Botao(barra, "SpdBtnLargura", QString(), QStringLiteral("Largura Total"), 9);
    SpdBtnAltura = Botao(barra, "SpdBtnAltura", QString(), QStringLiteral("Altura Total"), 10);
    SpdBtnCemPorCento = Botao(barra, "SpdBtnCemPorCento", QString(), QStringLiteral("Amplia 100%"), 11);
    SpdBtnExpandir = Botao(barra, "SpdBtnExpandir", QString(), QStringLiteral("Expandir Tudo"), 13);
    SpdBtnEncolher = Botao(barra, "SpdBtnEncolher", QString(), QStringLiteral("Encolher Tudo"), 14);
    SpdBtnEditar->setEnabled(false);
    SpdBtnExpandir->setEnabled(false);
    SpdBtnEncolher->setEnabled(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // In this mode the arrow opens the menu, while the button itself still emits clicked and runs
    // m_acaoSalvar, so a format already chosen can be repeated without the menu.
    SpdBtnSalvar->setPopupMode(QToolButton::MenuButtonPopup);
    SpdBtnSalvar->setMenu(PopupMenu1);

    ppViewer = new TRBViewer(this);
    ppViewer->setObjectName(QStringLiteral("ppViewer"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(barra);
    l->addWidget(ppViewer, 1);

    // The buttons and the keys F8 and F12 both call through these members, so replacing one
    // changes the click and the key together. ItemClick replaces the save action and
    // CriaRelatorioTexto the print action.
    m_acaoImprimir = [this] { SpdBtnImprimirClick(); };
    m_acaoSalvar = [this] { SpdBtnSalvarClick(); };
    connect(SpdBtnImprimir, &QToolButton::clicked, this, [this] { if (m_acaoImprimir) m_acaoImprimir(); });
    connect(SpdBtnSalvar, &QToolButton::clicked, this, [this] { if (m_acaoSalvar) m_acaoSalvar(); });
    connect(SpdBtnFechar, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpdBtnEditar, &QToolButton::clicked, this, &TFRMRELATORIOS::SpdBtnEditarClick);
    connect(SpdBtnEnviar, &QToolButton::clicked, this, &TFRMRELATORIOS::SpdBtnEnviarClick);
    connect(SpdBtnExpandir, &QToolButton::clicked, this, &TFRMRELATORIOS::SpdBtnExpandirClick);
    connect(SpdBtnEncolher, &QToolButton::clicked, this, &TFRMRELATORIOS::SpdBtnEncolherClick);
    connect(SpdBtnPrimeiro, &QToolButton::clicked, this, [this] { ppViewer->FirstPage(); edPaginaAtual->setValue(1); });
    connect(SpdBtnAnterior, &QToolButton::clicked, this, [this] { ppViewer->PriorPage(); AtualizaPagina(); });
    connect(SpdBtnProximo, &QToolButton::clicked, this, [this] { ppViewer->NextPage(); AtualizaPagina(); });
    connect(SpdBtnUltimo, &QToolButton::clicked, this, [this] { ppViewer->LastPage(); AtualizaPagina(); });
    connect(SpdBtnLargura, &QToolButton::clicked, this, [this] { ppViewer->SetZoomSetting(TRBZoom::LarguraPagina); });
    connect(SpdBtnAltura, &QToolButton::clicked, this, [this] { ppViewer->SetZoomSetting(TRBZoom::PaginaInteira); });
    // Works as a toggle: at exactly 100 percent it goes back to the whole page, otherwise it goes
    // to 100 percent. The tooltip tells what the next click will do.
    connect(SpdBtnCemPorCento, &QToolButton::clicked, this, [this] {
        if (ppViewer->ZoomSetting() == TRBZoom::Porcentagem && ppViewer->ZoomPercentage() == 100) {
            ppViewer->SetZoomSetting(TRBZoom::PaginaInteira);
            SpdBtnCemPorCento->setToolTip(QStringLiteral("Amplia 100%"));
        } else {
            ppViewer->SetZoomPercentage(100);
            SpdBtnCemPorCento->setToolTip(QStringLiteral("Diminui"));
        }
    });
    // Typing moves the preview at once. An empty box is ignored so that the user can clear it and
    // type another number, and the clamp covers a page count that has dropped below the box's
    // maximum.
    connect(edPaginaAtual, &QSpinBox::textChanged, this, [this](const QString& t) {
        if (t.trimmed().isEmpty() || !ppViewer->PageCount()) return;
        const int n = qBound(1, edPaginaAtual->value(), ppViewer->PageCount());
        if (n != ppViewer->AbsolutePageNo()) ppViewer->GotoPage(n);
    });
    // While the box has the focus it gets the keys before the window does, so the window's
    // shortcuts need the filter.
    edPaginaAtual->installEventFilter(this);
}

// The order matters. Viewer and report are detached from each other before the report is deleted.
// Report and designer were found inside the form, so deleting them first takes them out of its
// children and the form, deleted last, does not free them again. The window therefore owns the
// form, and the caller must not delete it or use it after the window is gone.
TFRMRELATORIOS::~TFRMRELATORIOS()
{
    ppViewer->SetReport(nullptr);
    if (m_relatorio) m_relatorio->DefineViewer(nullptr);
    delete m_relatorio;
    delete m_designer;
    delete m_formulario;
}

// With criaFormulario false the form already held in `formulario` is used; otherwise the new one
// is handed back through that reference. Inicia has to run first, because the text output needs
// the report it finds. The filter is opened before any printing, so that templates reading it see
// this call's text. FormCreate comes last, as it sets DeviceType back to "Screen" after the text
// file is written.
TFRMRELATORIOS* TFRMRELATORIOS::CriaRelatorio(QWidget* owner, const TClasseFormulario& classe, QWidget*& formulario,
                                              const QString& componente, const QString& designer, const QString& modelo,
                                              const QString& filtro, const QString& filialParceiro,
                                              const QString& codigoParceiro, const QString& arquivoTexto,
                                              const QString& pdf1, const QString& pdf2, bool semEfeito,
                                              bool criaFormulario, const QString& permissaoEdicao)
{
    if (criaFormulario && classe) formulario = classe();
    auto* w = new TFRMRELATORIOS(owner);
    w->m_filialParceiro = filialParceiro;
    w->m_codigoParceiro = codigoParceiro;
    w->m_pdf1 = pdf1;
    w->m_pdf2 = pdf2;
    w->m_semEfeito = semEfeito;
    w->m_permissaoEdicao = permissaoEdicao;
    w->Inicia(formulario, componente, designer, modelo);
    if (!filtro.trimmed().isEmpty()) {
        // The filter text is a value: it reaches the query as a parameter, never as SQL text.
        TZQuery* q = ObtemDummy()->qrFiltros;
        // The query is shared between report windows, so the previous result is closed before the
        // new text goes in. A failed open is shown and the report carries on.
        q->Close();
        q->SQL().Assign({QStringLiteral("SELECT CAST(:FILTROS AS VARCHAR(4000)) AS FILTROS FROM DUAL")});
        // A line break goes out as one character instead of two: "A\r\nB" is sent with 3
        // characters.
        q->ParamByName(QStringLiteral("FILTROS")).SetValue(QString(filtro).replace(QStringLiteral("\r\n"), QStringLiteral("\r")));
        try {
            q->Open();
        } catch (const std::exception& e) {
            MostraMensagem(Mensagem(e), QStringLiteral("Erro"), 0);
        }
    }
    if (!arquivoTexto.isEmpty() && w->m_relatorio) {
        w->m_relatorio->TextFileName = arquivoTexto;
        w->ImprimeArquivoTexto();
    }
    w->FormCreate();
    return w;
}

// Variant for text output: the print action generates the text file again and copies it to
// saidaTexto, without a printer dialog. It must be replaced after construction, because the
// constructor installs the printer action.
TFRMRELATORIOS* TFRMRELATORIOS::CriaRelatorioTexto(QWidget* owner, const TClasseFormulario& classe, QWidget*& formulario,
                                                   const QString& componente, const QString& designer,
                                                   const QString& arquivoTexto, bool gravarHabilitado,
                                                   const QString& saidaTexto, const QString& modelo,
                                                   bool suprimeLinhasBrancas, const QString& filialParceiro,
                                                   const QString& codigoParceiro)
{
    if (classe) formulario = classe();
    auto* w = new TFRMRELATORIOS(owner);
    w->m_filialParceiro = filialParceiro;
    w->m_codigoParceiro = codigoParceiro;
    w->m_suprimeLinhas = suprimeLinhasBrancas;
    w->Inicia(formulario, componente, designer, modelo);
    if (w->m_relatorio) {
        w->m_relatorio->TextFileName = arquivoTexto;
        if (!arquivoTexto.isEmpty()) w->ImprimeArquivoTexto();
    }
    w->m_saidaTexto = saidaTexto;
    w->m_acaoImprimir = [w] { w->ImprimeTexto(); };
    w->SpdBtnSalvar->setEnabled(gravarHabilitado);
    w->FormCreate();
    return w;
}

// An object name that is not found leaves its pointer null; without a report, FormCreate produces
// no pages and only builds the menu.
void TFRMRELATORIOS::Inicia(QWidget* formulario, const QString& componente, const QString& designer, const QString& modelo)
{
    m_formulario = formulario;
    m_componente = componente;
    if (formulario) {
        m_relatorio = formulario->findChild<TRBReport*>(componente);
        if (!designer.isEmpty()) m_designer = formulario->findChild<TRBDesigner*>(designer);
    }
    // A designer with no report of its own gets this one, so that it edits the report being
    // previewed.
    if (m_designer && !m_designer->Report) m_designer->Report = m_relatorio;
    m_modelo = modelo;
    // `modelo` has two uses. An existing file is loaded as the template and then forgotten, even
    // when loading fails. Otherwise the text stays in m_modelo, where a folder becomes the
    // starting point for saving and editing.
    if (!modelo.isEmpty() && m_relatorio && QFileInfo(modelo).isFile()) {
        m_relatorio->TemplateFileName = modelo;
        try {
            m_relatorio->LoadFromFile();
        } catch (const std::exception& e) {
            MostraMensagem(Mensagem(e), QStringLiteral("Erro"), 0);
        }
        m_modelo.clear();
    }
    if (m_relatorio) {
        // The shared one-row datasets, for templates that read them.
        TDUMMY* d = ObtemDummy();
        // A pipeline already registered under the name is kept; the shared dataset only fills the
        // gap.
        if (!m_relatorio->Pipeline(QStringLiteral("Filtros"))) m_relatorio->DefinePipeline(QStringLiteral("Filtros"), d->dsFiltros);
        if (!m_relatorio->Pipeline(QStringLiteral("IDFCFG"))) m_relatorio->DefinePipeline(QStringLiteral("IDFCFG"), d->dsIDFCFG);
    }
}

void TFRMRELATORIOS::FormCreate()
{
    if (m_relatorio) {
        ppViewer->SetReport(m_relatorio);
        m_relatorio->DeviceType = QStringLiteral("Screen");
        try {
            m_relatorio->PrintToDevices();
        } catch (const std::exception& e) {
            MostraMensagem(Mensagem(e), QStringLiteral("Erro"), 0);
        }
        ppViewer->LastPage();
        // qMax keeps the range valid when no page came out: 0 pages still give the range 1 to 1.
        edPaginaAtual->setMaximum(qMax(1, ppViewer->PageCount()));
        ppViewer->FirstPage();
        edPaginaAtual->setValue(1);
    }
    // Clearing first keeps a repeated call from doubling the entries. The exclusive group leaves
    // one format ticked at a time, and each action passes its row number in kFormatos to
    // ItemClick.
    PopupMenu1->clear();
    auto* grupo = new QActionGroup(PopupMenu1);
    grupo->setExclusive(true);
    for (int i = 0; i < 10; ++i) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(kFormatos[i].legenda));
        a->setObjectName(QLatin1String(kFormatos[i].item));
        a->setCheckable(true);
        grupo->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { ItemClick(i); });
        // Rows 0 to 3 are the formats saved to a folder, so the separator after row 3 parts them
        // from those saved under a file name. Reordering kFormatos means moving it too.
        if (i == 3) {
            QAction* s = PopupMenu1->addSeparator();
            s->setObjectName(QStringLiteral("Item4z"));
        }
    }
}

// FormShow runs at the first show only, so hiding the window and showing it again does not redraw
// the report.
void TFRMRELATORIOS::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

// The constructor leaves three buttons disabled, and they are decided here: editing needs a
// designer, expanding and collapsing need a report with drill-downs.
void TFRMRELATORIOS::FormShow()
{
    SpdBtnEditar->setEnabled(m_designer);
    const bool drill = m_relatorio && m_relatorio->TemDrillDown();
    SpdBtnExpandir->setEnabled(drill);
    SpdBtnEncolher->setEnabled(drill);
    if (m_relatorio) {
        m_relatorio->DeviceType = QStringLiteral("Screen");
        Redesenha();
    }
    // The current folder belongs to the whole process, so this also changes how relative paths
    // resolve outside this window.
    if (!m_modelo.isEmpty() && QFileInfo(m_modelo).isDir()) QDir::setCurrent(m_modelo);
}

// With the signals blocked, writing the viewer's page number into the box does not run the
// textChanged handler, which would navigate again.
void TFRMRELATORIOS::AtualizaPagina()
{
    const QSignalBlocker b(edPaginaAtual);
    edPaginaAtual->setValue(ppViewer->AbsolutePageNo());
}

void TFRMRELATORIOS::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_F8:
        // Only what the button offers (e-mail mode prints nothing).
        if (SpdBtnImprimir->isEnabled()) {
            if (m_acaoImprimir) m_acaoImprimir();
            return;
        }
        break;
    case Qt::Key_F12:
        if (SpdBtnSalvar->isEnabled()) {
            if (m_acaoSalvar) m_acaoSalvar();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

// Returning true consumes the key, so the box does not handle it as well. Other keys pass through,
// and digits and arrows go on editing the page number.
bool TFRMRELATORIOS::eventFilter(QObject* o, QEvent* e)
{
    if (o == edPaginaAtual && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Escape || k == Qt::Key_F8 || k == Qt::Key_F12) {
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// The printer device is set for this call alone. The catch comes before the last line, so the
// previous device is also restored after a reported error.
void TFRMRELATORIOS::SpdBtnImprimirClick()
{
    if (!m_relatorio) return;
    const QString anterior = m_relatorio->DeviceType;
    m_relatorio->ShowPrintDialog = true;
    m_relatorio->DeviceType = QStringLiteral("Printer");
    try {
        m_relatorio->Print();
    } catch (const std::exception& e) {
        MostraMensagem(Mensagem(e), QStringLiteral("Erro"), 0);
    }
    m_relatorio->DeviceType = anterior;
}

// The save action until a format is chosen: it opens the format menu at the mouse pointer.
// ItemClick then puts a direct routine in its place.
void TFRMRELATORIOS::SpdBtnSalvarClick() { PopupMenu1->popup(QCursor::pos()); }

// `modelo` wins only when it is an existing folder; blank text, a file or a missing path gives the
// reports folder.
QString TFRMRELATORIOS::EscolhePastaSalvar(const QString& pastaRelatorios, const QString& modelo)
{
    return !modelo.trimmed().isEmpty() && QFileInfo(modelo).isDir() ? modelo : pastaRelatorios;
}

// `indice` is a row of kFormatos. Choosing a format sets the report's device, installs the
// matching save routine and runs it at once, so later clicks on Gravar call that routine without
// opening the menu.
void TFRMRELATORIOS::ItemClick(int indice)
{
    if (indice < 0 || indice >= 10 || !m_relatorio) return;
    const TFormato& f = kFormatos[indice];
    const QList<QAction*> itens = PopupMenu1->actions();
    for (QAction* a : itens)
        if (a->objectName() == QLatin1String(f.item)) a->setChecked(true);
    const QString extensao = QString::fromLatin1(f.padrao).mid(1);
    m_relatorio->DeviceType = QLatin1String(f.dispositivo);
    if (f.pasta) {
        // Only the extension varies here: "*.jpg" gives "IMGxxxxx.jpg". The folder is added by
        // SpdBtnSalvarClick1.
        m_relatorio->TextFileName = QStringLiteral("IMGxxxxx") + extensao;
        m_acaoSalvar = [this] { SpdBtnSalvarClick1(); };
    } else {
        // Label and pattern are kept as dynamic properties because SpdBtnSalvarClick2 can run
        // again from the button or F12, where no row number is at hand.
        setProperty("salvarLegenda", QString::fromUtf8(f.legenda));
        setProperty("salvarPadrao", QString::fromLatin1(f.padrao));
        m_acaoSalvar = [this] { SpdBtnSalvarClick2(); };
    }
    m_acaoSalvar();
}

void TFRMRELATORIOS::SpdBtnSalvarClick1()
{
    QString pasta = EscolhePastaSalvar(ObtemPastaRelatorios(), m_modelo);
    if (QDir(pasta).exists()) QDir::setCurrent(pasta);
    if (!LocalizaDiretorio(pasta)) return;
    // Only the file part of the present name is kept, so a second save does not nest the folders:
    // "C:/a/IMGxxxxx.bmp" saved to "D:/b" becomes "D:/b/IMGxxxxx.bmp".
    m_relatorio->TextFileName = Junta(pasta, QFileInfo(m_relatorio->TextFileName).fileName());
    ImprimeSemDialogo();
}

void TFRMRELATORIOS::SpdBtnSalvarClick2()
{
    TDialogoSalvar d;
    d.pastaInicial = EscolhePastaSalvar(ObtemPastaRelatorios(), m_modelo);
    const QString legenda = property("salvarLegenda").toString();
    d.extensaoPadrao = property("salvarPadrao").toString();
    // Gives, for example, "Acrobat (*.pdf)|*.pdf". This form goes to the reply function; the
    // system dialog is given the label alone.
    d.filtro = legenda + QLatin1Char('|') + d.extensaoPadrao;
    // A name is proposed for PDF only, and only when both parts were given: "NF" and "123" give
    // "NF123.pdf".
    if (m_relatorio->DeviceType == QLatin1String("PDFFile") && !m_pdf1.isEmpty() && !m_pdf2.isEmpty())
        d.nomeProposto = m_pdf1 + m_pdf2 + QStringLiteral(".pdf");
    bool ok;
    if (g_respostaSalvar) {
        ok = g_respostaSalvar(d);
    } else {
        d.arquivoEscolhido = QFileDialog::getSaveFileName(this, QStringLiteral("Gravar"), Junta(d.pastaInicial, d.nomeProposto), legenda);
        ok = !d.arquivoEscolhido.isEmpty();
    }
    if (!ok || d.arquivoEscolhido.isEmpty()) return;
    QString arquivo = d.arquivoEscolhido;
    // A name without extension receives the format's own, so "vendas" becomes "vendas.pdf". An
    // extension typed by the user is kept, even one of another format.
    if (QFileInfo(arquivo).suffix().isEmpty()) arquivo += d.extensaoPadrao.mid(1);
    m_relatorio->TextFileName = arquivo;
    ImprimeSemDialogo();
}

// The caller must have set DeviceType and TextFileName. The preview is hidden while the report
// prints and comes back after a reported error too; the print dialog is switched on again for
// later use.
void TFRMRELATORIOS::ImprimeSemDialogo()
{
    if (!m_relatorio) return;
    m_relatorio->AllowPrintToFile = true;
    m_relatorio->ShowPrintDialog = false;
    ppViewer->hide();
    try {
        m_relatorio->Print();
    } catch (const std::exception& e) {
        MostraMensagem(Mensagem(e), QStringLiteral("Erro"), 0);
    }
    m_relatorio->ShowPrintDialog = true;
    ppViewer->show();
}

// TextFileName must be set beforehand. DeviceType stays at "ReportTextFile" on return; in the
// factories, FormCreate then puts it back to "Screen".
void TFRMRELATORIOS::ImprimeArquivoTexto()
{
    if (!m_relatorio) return;
    m_relatorio->DeviceType = QStringLiteral("ReportTextFile");
    m_relatorio->AllowPrintToFile = true;
    m_relatorio->ShowPrintDialog = false;
    try {
        m_relatorio->Print();
    } catch (const std::exception& e) {
        MostraMensagem(Mensagem(e), QStringLiteral("Erro"), 0);
    }
}

void TFRMRELATORIOS::SpdBtnEditarClick()
{
    // The text works as a refusal: blank allows editing, anything else is the permission the user
    // lacks and is quoted in the message.
    if (!m_permissaoEdicao.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Usuário sem permissão para editar relatório.\r\nPermissão: ") + m_permissaoEdicao + QStringLiteral("."),
                       QStringLiteral("Aviso"), 1);
        return;
    }
    const QString pasta = EscolhePastaSalvar(ObtemPastaRelatorios(), m_modelo);
    if (!QDir(pasta).exists()) {
        MostraMensagem(QStringLiteral("Diretório configurado para o Report Builder (") + pasta + QStringLiteral(") não existe."),
                       QStringLiteral("Erro"), 0);
        return;
    }
    if (!m_designer || !m_relatorio) return;
    QDir::setCurrent(pasta);
    const QString nome = QFileInfo(m_relatorio->TemplateFileName).fileName();
    // The template keeps its file name but moves to `pasta`, so the save below goes there,
    // wherever it was loaded from. A report without a template name becomes "Relatorio.rtm".
    m_relatorio->TemplateFileName = Junta(pasta, nome.isEmpty() ? QStringLiteral("Relatorio.rtm") : nome);
    m_designer->ShowModal();
    // The report is written only over a file that exists once the designer has closed; if there is
    // none, no template is created here.
    if (!m_relatorio->TemplateFileName.trimmed().isEmpty() && QFile::exists(m_relatorio->TemplateFileName)) {
        try {
            m_relatorio->SaveToFile();
        } catch (const std::exception& e) {
            MostraMensagem(Mensagem(e), QStringLiteral("Erro"), 0);
        }
    }
    Redesenha();
}

// The PDF is printed under a fixed name in the temporary folder before the recipients window
// opens. Without a form, an empty name is passed to that window.
void TFRMRELATORIOS::SpdBtnEnviarClick()
{
    if (!m_relatorio) return;
    m_relatorio->DeviceType = QStringLiteral("PDFFile");
    m_relatorio->TextFileName = ObtemPastaTemporaria() + QStringLiteral("Relatorio.pdf");
    ImprimeSemDialogo();
    ObtemFrmRelacaoEmails()->SelecionaDestinatarios(m_filialParceiro, m_codigoParceiro,
                                                    m_formulario ? m_formulario->objectName() : QString());
}

void TFRMRELATORIOS::SpdBtnExpandirClick()
{
    if (!m_relatorio) return;
    m_relatorio->ExpandDrillDowns();
    // Expanding can change the number of pages, so the report is generated again and the page
    // limit refreshed.
    Redesenha();
}

void TFRMRELATORIOS::SpdBtnEncolherClick()
{
    if (!m_relatorio) return;
    m_relatorio->CollapseDrillDowns();
    Redesenha();
}

// Callers check m_relatorio first. The maximum is updated before the page number because a spin
// box cuts a value above its limit: page 8 under an old maximum of 5 would show as 5.
void TFRMRELATORIOS::Redesenha()
{
    try {
        m_relatorio->PrintToDevices();
    } catch (const std::exception& e) {
        MostraMensagem(Mensagem(e), QStringLiteral("Erro"), 0);
    }
    edPaginaAtual->setMaximum(qMax(1, ppViewer->PageCount()));
    AtualizaPagina();
}

// The report hands over its pages through OnPageReceive and each is written as a PDF of its own.
// The handler is removed at the end, also after a reported error, so that later previews write no
// files.
void TFRMRELATORIOS::ExportaPaginasPDF()
{
    if (!m_relatorio) return;
    m_relatorio->OnPageReceive = [this](const TRBPagina& pg) { GravaPaginaPDF(pg); };
    m_relatorio->AllowPrintToFile = true;
    try {
        m_relatorio->PrintToDevices();
    } catch (const std::exception& e) {
        MostraMensagem(Mensagem(e), QStringLiteral("Erro"), 0);
    }
    m_relatorio->OnPageReceive = nullptr;
}

void TFRMRELATORIOS::GravaPaginaPDF(const TRBPagina& pagina)
{
    // The number is padded to four digits: page 7 gives "IMG0007.PDF", while page 12345 keeps all
    // five.
    const QString nome = ObtemPastaTemporaria() + QStringLiteral("IMG%1.PDF").arg(pagina.numero, 4, 10, QLatin1Char('0'));
    GravaPDF({pagina}, nome);
    // The session deletes its temporary files when it ends.
    if (!ArquivosTemporarios.contains(nome)) ArquivosTemporarios << nome;
}

// The text file is generated anew for each printing, so the copy follows the report's current
// state. CopiaTextoImpressora shows its own error messages, so its result is not needed here.
void TFRMRELATORIOS::ImprimeTexto()
{
    ImprimeArquivoTexto();
    if (m_relatorio) CopiaTextoImpressora(m_relatorio->TextFileName, m_saidaTexto, m_suprimeLinhas);
}

// Copies a text file line by line to `destino`, cutting a prefix, interpreting two marker lines
// and ending with a form feed. It returns false, after a message, when either file cannot be
// opened or a line cannot be written.
bool TFRMRELATORIOS::CopiaTextoImpressora(const QString& origem, const QString& destino, bool suprimeLinhasBrancas)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly)) {
        MostraMensagem(TextoErroArquivo(CodigoErroAbertura(origem, true)), QStringLiteral("Erro"), 0);
        return false;
    }
    QFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        MostraMensagem(TextoErroArquivo(CodigoErroAbertura(destino, false)), QStringLiteral("Erro"), 0);
        return false;
    }
    QList<QByteArray> linhas = entrada.readAll().split('\n');
    // A file ending in a newline leaves an empty last piece: "a\nb\n" splits into "a", "b" and "".
    // Removing it avoids an extra blank line.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    bool dentro = false;
    // A line counts as written only when all its bytes and the two of "\r\n" were accepted: 10
    // bytes must report 12.
    auto escreve = [&](const QByteArray& l) { return saida.write(l + "\r\n") == l.size() + 2; };
    for (QByteArray l : linhas) {
        if (l.endsWith('\r')) l.chop(1);
        // The first three bytes of each line are cut before the markers are compared, so
        // "xyzcontrole1" is read as "controle1". A line of three bytes or fewer becomes empty.
        l = l.mid(3);
        const QByteArray aparada = l.trimmed();
        // The markers open and close a block whose blank lines survive suppression. Their own text
        // is cleared and never reaches the output.
        if (aparada == "controle1") { dentro = true; l.clear(); }
        else if (aparada == "controle2") { dentro = false; l.clear(); }
        bool ok = true;
        // Without suppression a blank line goes out as a single space. With it, blank lines are
        // dropped outside a block but written empty inside one; "controle1" itself then leaves an
        // empty line, since the block is already open, and "controle2" leaves none.
        if (l.trimmed().isEmpty() && !suprimeLinhasBrancas) ok = escreve(" ");
        else if (dentro) ok = escreve(l);
        else if (!l.trimmed().isEmpty()) ok = escreve(l);
        // Flushing after each line makes a failure show at the line that caused it instead of at
        // the end. A form feed is still attempted before giving up.
        if (!ok || !saida.flush()) {
            MostraMensagem(QStringLiteral("Problemas na impressão"), QStringLiteral("Erro"), 0);
            saida.write("\f\r\n");
            return false;
        }
    }
    escreve("\f");
    return true;
}
