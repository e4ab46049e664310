// The slip output of "Reimpressão de Boletos": the template menus, the checks before a run, the
// slip query in the invoice printing's query, the report window in graphic or text mode, and
// the e-mail queue (pages saved as JPEG or PDF files, one ZV_MAI per partner, one ZV_ANX per
// page, all in one transaction).
#include "ZVFIMPBO.h"

#include "RBPOPMEN.h"
#include "ZVDIMPBO.h"
#include "ZVDIMPFA.h"
#include "ZVDIMPFARegras.h"
#include "ZVFIMPFA.h"
#include "ZVFRELAT.h"
#include "ZVRIMPFA.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"
#include "zvfreeml.h"
#include "zvuSalAr.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// N is for plain ASCII literals and U for those with accents. The sources hold UTF-8, so an
// accented word passed through N would come out with two wrong characters for each accented
// letter.
QString N(const char* t) { return QString::fromLatin1(t); }
QString U(const char* t) { return QString::fromUtf8(t); }

QString Mensagem(const std::exception& e)
{
    // The program's own Exception carries its text as a QString, so it is taken directly; the text
    // of another exception is decoded from what() as UTF-8. The result can be empty, and
    // GravaFilaEmails relies on that to stay silent.
    const auto* ex = dynamic_cast<const Exception*>(&e);
    return ex ? ex->Message() : QString::fromUtf8(e.what());
}

} // namespace

// ------------------------------------------------------------------ buttons and menus

TRBPopupMenu* TfrmImprimeBoletos::MontaMenu(const char* nome, bool email)
{
    auto* menu = new TRBPopupMenu(this);
    menu->setObjectName(N(nome));
    menu->RBIniVar = N("FATURA");
    auto* grupo = new QActionGroup(menu);
    grupo->setExclusive(true);
    // Adds one output kind as a submenu whose own action is checkable. The exclusive group keeps a
    // single kind checked, and that check mark is the stored choice the click handlers read back.
    // The reference parameter fills the member that holds the submenu's "Padrão" item.
    const auto submenu = [&](const QString& componente, const QString& legenda, QAction*& padrao) {
        auto* m = new QMenu(legenda, menu);
        QAction* a = menu->addMenu(m);
        a->setObjectName(componente);
        a->setCheckable(true);
        grupo->addAction(a);
        padrao = m->addAction(U("Padrão"));
        padrao->setObjectName(componente + N("Padrao"));
        return a;
    };
    // The suffix keeps the object names of the two menus apart, as in "Texto" and "TextoMai".
    // ModeloEscolhido finds an RBList entry by these names, so the names given to the actions and
    // the left sides of RBList must change together.
    const QString sufixo = email ? N("Mai") : QString();
    QAction*& texto = email ? miTextoMai : miTexto;
    QAction*& grafico = email ? miGraficoMai : miGrafico;
    texto = submenu(N("Texto") + sufixo, N("Texto"), email ? miTextoMaiPadrao : miTextoPadrao);
    grafico = submenu(N("Grafico") + sufixo, U("Gráfico"), email ? miGraficoMaiPadrao : miGraficoPadrao);
    menu->RBList = {N("Texto") + sufixo + N("=FATURA\\TEXTO"), N("Grafico") + sufixo + N("=FATURA\\GRAFICO")};
    if (email) {
        miPdfMai = submenu(N("PdfMai"), N("PDF"), miPdfMaiPadrao);
        // PDF is the starting kind for e-mail and graphic the one for printing. PDF has no RBList
        // entry, so its submenu offers only "Padrão".
        miPdfMai->setChecked(true);
    } else {
        miGrafico->setChecked(true);
    }
    return menu;
}

QWidget* TfrmImprimeBoletos::MontaBotoesBoleto(QWidget* pai)
{
    auto* w = new QWidget(pai);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    const auto botao = [&](const char* nome, const QString& texto) {
        auto* b = new QToolButton(w);
        b->setObjectName(N(nome));
        b->setText(texto);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // With this mode the body of the button emits clicked and only the arrow opens the menu,
        // so a plain click can repeat the last choice.
        b->setPopupMode(QToolButton::MenuButtonPopup);
        l->addWidget(b);
        return b;
    };
    btEmail = botao("btEmail", N("E-mail"));
    btImprimir = botao("btImprimir", N("Imprimir"));
    RBPopupMenuImp = MontaMenu("RBPopupMenuImp", false);
    RBPopupMenuMai = MontaMenu("RBPopupMenuMai", true);
    btImprimir->setMenu(RBPopupMenuImp);
    btEmail->setMenu(RBPopupMenuMai);
    // A null item means the button itself was pressed: the checked kind stays as it is and
    // ModeloEscolhido falls back on the template last chosen.
    connect(btImprimir, &QToolButton::clicked, this, [this] { btImprimirClick(nullptr); });
    connect(btEmail, &QToolButton::clicked, this, [this] { btEmailClick(nullptr); });
    // Each button prints with the template last chosen in its menu, remembered in the INI and
    // restored when the window first shows (Loaded). A template item runs through the menu's
    // ItemClick, which records the choice; the "Padrão" items through the menu's signal.
    RBPopupMenuImp->SetRBToolButton(btImprimir);
    RBPopupMenuMai->SetRBToolButton(btEmail);
    RBPopupMenuImp->OnRBEventItem = [this](QAction* a) { btImprimirClick(a); };
    RBPopupMenuMai->OnRBEventItem = [this](QAction* a) { btEmailClick(a); };
    connect(RBPopupMenuImp, &QMenu::triggered, this, [this](QAction* a) {
        // QMenu::triggered also fires for actions inside submenus. Template items already arrive
        // through OnRBEventItem, so without this test one click on a template would start two
        // runs.
        if (!qobject_cast<TRBMenuItem*>(a))
            btImprimirClick(a);
    });
    connect(RBPopupMenuMai, &QMenu::triggered, this, [this](QAction* a) {
        if (!qobject_cast<TRBMenuItem*>(a))
            btEmailClick(a);
    });
    return w;
}

QString TfrmImprimeBoletos::ModeloEscolhido(QAction* item, bool grafico) const
{
    // Reads m_email to pick the menu, so both click handlers set that flag before calling here.
    const TRBPopupMenu* menu = m_email ? RBPopupMenuMai : RBPopupMenuImp;
    const bool padrao = !item || item == miTextoPadrao || item == miGraficoPadrao || item == miTextoMaiPadrao
                        || item == miGraficoMaiPadrao || item == miPdfMaiPadrao;
    // The button itself uses the template last chosen in its menu.
    const QString escolhido = padrao && item ? QString() : menu->CaminhoEscolhido();
    // In e-mail mode the names come from the e-mail menu, matching the suffixed entries of its
    // RBList.
    const QString nome = (grafico ? (m_email ? miGraficoMai : miGrafico) : (m_email ? miTextoMai : miTexto))->objectName();
    QString entrada;
    for (const QString& e : menu->RBList)
        if (e.startsWith(nome + QLatin1Char('='), Qt::CaseInsensitive))
            entrada = e;
    // An explicit "Padrão" item leaves escolhido empty, and the empty result selects the report
    // form's own layout. Otherwise the chosen template is resolved against the matching RBList
    // entry, such as "Grafico=FATURA\GRAFICO".
    return escolhido.isEmpty() ? QString() : ObtemCaminhoRelatorio(entrada, escolhido);
}

void TfrmImprimeBoletos::btImprimirClick(QAction* item)
{
    // m_executando stays true for the whole of GeraBoletos, so a second click cannot reuse the
    // shared invoice query while a run still reads it.
    if (m_executando || !btImprimir->isEnabled())
        return;
    MarcaTipoModelo(item, miTexto, miTextoPadrao, miGrafico, miGraficoPadrao);
    m_email = false;
    m_modelo = ModeloEscolhido(item, miGrafico->isChecked());
    GeraBoletos();
}

void TfrmImprimeBoletos::btEmailClick(QAction* item)
{
    if (m_executando || !btEmail->isEnabled())
        return;
    // Checking the kind here makes a click on an item also select its submenu, so the next plain
    // click on the button repeats the same kind.
    if (item == miTextoMaiPadrao || ItemDoSubmenu(item, miTextoMai))
        miTextoMai->setChecked(true);
    else if (item == miGraficoMaiPadrao || ItemDoSubmenu(item, miGraficoMai))
        miGraficoMai->setChecked(true);
    else if (item == miPdfMaiPadrao)
        miPdfMai->setChecked(true);
    // Guarantees that one kind is checked before m_pdf is derived from it.
    if (!miTextoMai->isChecked() && !miGraficoMai->isChecked() && !miPdfMai->isChecked())
        miPdfMai->setChecked(true);
    m_pdf = miPdfMai->isChecked();
    m_email = true;
    m_modelo = ModeloEscolhido(item, miGrafico->isChecked());
    GeraBoletos();
}

// ------------------------------------------------------------------ the run

void TfrmImprimeBoletos::GeraBoletos()
{
    // The slips borrow the query of the invoice data module. All checks come first; only then is
    // the query filled, opened and handed to the report window.
    TdmImprimeFatura* fat = CriaDmImprimeFatura();
    fat->qrConsulta->Close();
    if (miTexto->isChecked() && PrinterTextPort->text().trimmed().isEmpty()) {
        MostraMensagem(N("Informe uma porta para a impressora (Texto)."), N("Aviso"), 1);
        return;
    }
    QString erro;
    QString avisos;
    try {
        // A missing sender address, or a failure while looking it up, is only collected here. It
        // is shown further down, after the test for an empty selection, so a user who marked
        // nothing sees just that message.
        if (m_email && fat->EmailUsuario(FilialUsuario, CodigoUsuario).trimmed().isEmpty())
            erro += U("E-mail do usuário não Informado, informe o e-mail no cadastro do usuário.\n");
    } catch (const std::exception& e) {
        erro += Mensagem(e) + QLatin1Char('\n');
    }
    if (m_email)
        avisos = AvisosTextosContas(m_dm->TextosMarcados());
    const QList<TChaveBoleto> chaves = m_dm->ChavesMarcadas();
    if (chaves.isEmpty()) {
        MostraMensagem(N("Selecione uma ou mais contas para ") + (m_email ? N("enviar") : N("imprimir")) + N("!"), N("Aviso"), 1);
        return;
    }
    // Warnings about the accounts' texts are shown and the run goes on; a non-empty erro stops it.
    if (!avisos.isEmpty())
        MostraMensagem(avisos, N("Aviso"), 1);
    if (!erro.trimmed().isEmpty()) {
        MostraMensagem(erro, N("Erro"), 0);
        return;
    }
    m_executando = true;
    // Whatever happens, the invoice query ends closed and empty: the invoice window puts its
    // own text in before each of its runs.
    const auto fim = qScopeGuard([fat, this] {
        // Runs on each return below, including a failed Open and an empty result. GravaFilaEmails
        // and MontaListaPaginas read this query, so the e-mail step has to take place before this
        // scope ends.
        fat->qrConsulta->Close();
        fat->qrConsulta->SQL().Clear();
        m_executando = false;
    });
    TSqlAdd sql(fat->qrConsulta, true);
    // The filter is built from the marked keys, so the query returns slips for the marked
    // instalments and not for the whole search result.
    for (const QString& linha : SqlBoletos(FiltroSelecaoBoletos(chaves)))
        sql.AdicionaLinha(linha);
    sql.AplicaSql();
    try {
        fat->qrConsulta->Open();
    } catch (const std::exception& e) {
        MostraErroOriginal(N("Falha na busca por faturas."), Mensagem(e));
        return;
    }
    if (fat->qrConsulta->IsEmpty()) {
        MostraMensagem(U("Não foi encontrada nenhuma fatura."), N("Aviso"), 1);
        return;
    }
    ExecutaRelatorioFatura(m_janela, CriaRelatorioBoletos(miGrafico->isChecked()));
}

TFRMRELATORIOS* TfrmImprimeBoletos::CriaRelatorioBoletos(bool grafico)
{
    // The callback is what the report window uses to start the e-mail step; it works on m_janela,
    // the window of the current run.
    return CriaRelatorioFatura(this, CriaDmImprimeFatura(), grafico, m_modelo, PrinterTextPort->text(), m_email,
                               [this] { EnviaBoletosClick(); });
}

// ------------------------------------------------------------------ e-mail queue

void TfrmImprimeBoletos::EnviaBoletosClick()
{
    // The pages are rendered by the report window, so there is nothing to save without one.
    if (!m_janela)
        return;
    // Page files of an earlier run must not be taken for this one's.
    QDir temporaria(ObtemPastaTemporaria());
    for (const QString& velho : temporaria.entryList({N("IMG????.jpg"), N("IMG????.JPG"), N("IMG????.PDF"), N("IMG????.pdf")},
                                                     QDir::Files))
        temporaria.remove(velho);
    if (TRBReport* rp = m_janela->ObtemRelatorio()) {
        // Both branches write one file per page into the temporary folder under the IMG pattern.
        // GravaFilaEmails picks the files up from there, so the folder and the pattern must match
        // in both methods.
        if (m_pdf) {
            rp->DeviceType = N("PDFFile");
            rp->TextFileName = ObtemPastaTemporaria() + N("IMGxxxx.pdf");
            m_janela->ExportaPaginasPDF();
        } else {
            rp->DeviceType = N("GraphicFile");
            rp->TextFileName = ObtemPastaTemporaria() + N("IMGxxxx.jpg");
            m_janela->ImprimeSemDialogo();
        }
    }
    m_janela->close();
    // True means the queue rows were committed, not that a message has left. After a cancelled
    // dialog or a failure the result is not cancelled, so the user can try again.
    if (GravaFilaEmails()) {
        btCancelarClick();
        MostraMensagem(N("E-mail(s) enviado(s) com sucesso!"), N("Aviso"), 1);
    }
    // GravaFilaEmails uses a non-empty page list as it finds it, so a list left over from this run
    // would be applied to the pages of the next one.
    if (frmRelatorioFatura)
        frmRelatorioFatura->PaginasClientes().clear();
}

bool TfrmImprimeBoletos::ConfirmaAssuntoTexto(QString& assunto, QString& texto)
{
    // Borrows the e-mail list dialog for its subject and body fields only: the grid and its
    // toolbar are hidden, and the show and close handlers are removed so that the list logic does
    // not run.
    TfrmRelacaoEmails d(this);
    d.setWindowTitle(U("Configuração de e-mails para envio"));
    d.resize(d.width(), 266);
    d.dgRelEmail->hide();
    d.tbgrade->hide();
    d.zvSplitter1->setHandleWidth(0);
    d.OnShowHandler = nullptr;
    d.OnCloseHandler = nullptr;
    d.edAssunto->setText(assunto);
    d.meCorpo->setPlainText(texto);
    // Drops every slot connected to the OK button's click, leaving the check below as the only way
    // that button can accept the dialog.
    QObject::disconnect(d.bt_Ok, &QPushButton::clicked, nullptr, nullptr);
    connect(d.bt_Ok, &QPushButton::clicked, &d, [&d] {
        // Text of blanks alone counts as empty. Returning without accept keeps the dialog open
        // with the cursor in the field to fill.
        if (d.edAssunto->text().trimmed().isEmpty()) {
            MostraMensagem(N("Preencha o Assunto!"), N("Aviso"), 1);
            d.edAssunto->setFocus();
            return;
        }
        if (d.meCorpo->toPlainText().trimmed().isEmpty()) {
            MostraMensagem(U("Preencha o Corpo do E-mail!"), N("Aviso"), 1);
            d.meCorpo->setFocus();
            return;
        }
        d.accept();
    });
    if (d.exec() != QDialog::Accepted)
        return false;
    // The caller's strings change only when the dialog was accepted.
    assunto = d.edAssunto->text();
    texto = d.meCorpo->toPlainText();
    return true;
}

void TfrmImprimeBoletos::MontaListaPaginas(QStringList& paginas)
{
    TZQuery* q = CriaDmImprimeFatura()->qrConsulta;
    QList<TLinhaPaginaBoleto> linhas;
    // Collects one entry per query row, in query order, because the position in the list decides
    // which page file belongs to which slip. The cursor is put back on the first row afterwards.
    for (q->First(); !q->Eof(); q->Next())
        linhas.append({q->FieldByName(N("CHAVEREC")).AsString(), q->FieldByName(N("FILCLI")).AsString(),
                       q->FieldByName(N("CODCLI")).AsString()});
    q->First();
    paginas = PaginasPorBoleto(linhas);
}

bool TfrmImprimeBoletos::GravaFilaEmails()
{
    TZQuery* contas = m_dm->qrDin_Contas;
    // The subject and body start from the current row of the accounts query, or blank when it is
    // closed. The confirmed texts are then used for every e-mail of the run.
    QString assunto = contas->Active() ? contas->FieldByName(N("ASSCCC")).AsString() : QString();
    QString texto = contas->Active() ? contas->FieldByName(N("TXTCCC")).AsString() : QString();
    if (!ConfirmaAssuntoTexto(assunto, texto))
        return false;
    TdmImprimeFatura* fat = CriaDmImprimeFatura();
    TZQuery* q = fat->qrConsulta;
    const QString extensao = m_pdf ? N(".PDF") : N(".JPG");
    const QString extensaoArquivo = m_pdf ? N(".PDF") : N(".jpg");
    // Gives the reference below something to bind to when the invoice report form does not exist.
    // When it does, a list built here is written into that form's own list.
    QStringList vazia;
    QStringList& paginas = frmRelatorioFatura ? frmRelatorioFatura->PaginasClientes() : vazia;
    bool gravou = false;
    try {
        // The queue is opened before the transaction starts and closed after the try block, on
        // success and failure alike.
        fat->AbreFila();
        TTransacaoEscopo t(fat->Conexao());
        if (paginas.isEmpty()) {
            MontaListaPaginas(paginas);
            // A list made here assumes one page per slip: a template that lays a slip out on
            // more or fewer pages would attach the wrong pages, so the sending stops instead.
            const int gravadas = int(QDir(ObtemPastaTemporaria()).entryList({N("IMG????") + extensaoArquivo}, QDir::Files).size());
            // With 3 slips and 4 page files this throws before any queue row is inserted. The
            // check covers only a list built here, not one the report form already supplied.
            if (gravadas != paginas.size())
                throw Exception(U("As páginas gravadas (%1) não correspondem aos boletos (%2). Nenhum e-mail foi colocado na fila.")
                                    .arg(gravadas)
                                    .arg(paginas.size()));
        }
        const QString de = fat->EmailUsuario(FilialUsuario, CodigoUsuario);
        QString seqmai;
        // novoEmail marks the first attachment of a message, and seqmai carries its number to the
        // ones that follow. If entries 1 and 3 of three have it set, pages 1 and 2 go with the
        // first e-mail and page 3 with the second.
        for (const TAnexoFatura& a : PlanoAnexosFatura(paginas, extensao)) {
            if (a.novoEmail) {
                seqmai = fat->ProximaSequenciaMail();
                // Locate also moves the cursor to the partner's row, and the E_MAIL read below
                // comes from that row. Without a match the whole run is abandoned.
                if (!q->Locate({N("FILCLI"), N("CODCLI")}, {a.entrada.filcli, a.entrada.codcli}, loCaseInsensitive))
                    throw Exception(U("Cliente ") + a.entrada.filcli + N("/") + a.entrada.codcli.trimmed()
                                    + U(" da página ") + QString::number(a.entrada.pagina) + U(" não está entre os boletos."));
                fat->InsereMail(seqmai, a.entrada.filcli, a.entrada.codcli, q->FieldByName(N("E_MAIL")).AsString(), de, assunto,
                                texto);
            }
            const QString pagina = ObtemPastaTemporaria() + NomeImagemPagina(a.posicao, extensaoArquivo);
            // The page file goes to the "Emails" storage first, since the attachment row needs the
            // value that Salva returns.
            TzvSalvaArqServidor arquivo(qApp, fat->Conexao(), N("Emails"), pagina, true, true);
            fat->InsereAnexo(seqmai, a.nome, arquivo.Salva(true));
            // The local copy is removed before the commit. After a later failure the pages must be
            // rendered again, which EnviaBoletosClick does on each attempt.
            QFile::remove(pagina);
        }
        // The order matters: pending attachment rows are written inside the transaction, and the
        // dataset marks them as done only after Commit succeeded. gravou is set last, so an
        // exception at any step reports failure.
        fat->AplicaAnexos();
        t.Commit();
        fat->qrAnexos->CommitUpdates();
        gravou = true;
    } catch (const std::exception& e) {
        // A failed write already shown by the program's database-error dialog comes back silent.
        if (!Mensagem(e).isEmpty())
            MostraMensagem(Mensagem(e), QString(), 2);
    }
    fat->FechaFila();
    return gravou;
}
