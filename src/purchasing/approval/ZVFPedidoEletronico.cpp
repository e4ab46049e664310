/*
 * Writes the marked purchase orders of one supplier and branch as files in a local folder and,
 * when asked, uploads them over one FTP session. A search fills the data module's qrDin_Pedidos,
 * and Habilita switches the window between choosing and listing. Gera runs the job: it checks the
 * folder, the marks and the configuration, opens the session if needed, calls GeraPedido for each
 * marked row and ends in Finaliza. Orders that could not be written collect in m_recusados for one
 * message at the end, while FTP progress goes to the log tab. m_enviar holds the last choice
 * between generating only and generating with upload.
 */
#include "ZVFPedidoEletronico.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDPedidoEletronico.h"
#include "ZVFLCDIR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUPedidoEletronico.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "ZVFtpCliente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Registers the window name with a factory during static initialisation; the window it creates
// builds its own data module.
static TRegistraJanela s_registro("frmPedidoEletronico", [](QWidget* pai) -> QWidget* { return new TfrmPedidoEletronico(pai); });

namespace {
QString U(const char* t) { return QString::fromUtf8(t); }
// Handed to PreencheComboDominio to fill the branch combo.
constexpr int IndiceDominioFiliais = 31;
QString Texto(const std::exception& e)
{
    // The program's own Exception gives its text as a QString; for other types the cast yields
    // null and what() is read as UTF-8.
    const auto* z = dynamic_cast<const Exception*>(&e);
    return z ? z->Message() : QString::fromUtf8(e.what());
}
// The folder as typed, with a backslash taken as a separator as the stored form does: the
// files go where the folder kept for the next time points.
QString PastaLocal(const QLineEdit* path)
{
    return PastaParaIni(path->text().trimmed());
}
}

// The data module may come from the caller, in which case this class does not delete it; with
// null, one is created and given this window.
TfrmPedidoEletronico::TfrmPedidoEletronico(QWidget* pai, TdmPedidoEletronico* dm)
    : QWidget(pai), m_dm(dm ? dm : new TdmPedidoEletronico(this))
{
    setObjectName(QStringLiteral("frmPedidoEletronico"));
    setWindowTitle(U("Pedidos Eletrônicos"));
    MontaTela();
}

TfrmPedidoEletronico::~TfrmPedidoEletronico() = default;

// Builds the controls, connects them, then loads the suppliers and the start values. The last part
// depends on the order: some signals must already be connected and others must not be yet.
void TfrmPedidoEletronico::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    cb_Fornecedores = new QComboBox(this);
    cb_Fornecedores->setObjectName(QStringLiteral("cb_Fornecedores"));
    cb_Filial = new QComboBox(this);
    cb_Filial->setObjectName(QStringLiteral("cb_Filial"));
    path = new QLineEdit(this);
    path->setObjectName(QStringLiteral("path"));
    bt_path = new QToolButton(this);
    bt_path->setObjectName(QStringLiteral("bt_path"));
    bt_path->setText(QStringLiteral("..."));
    ckbNaoEnviados = new QCheckBox(U("Não Enviados"), this);
    ckbNaoEnviados->setObjectName(QStringLiteral("ckbNaoEnviados"));
    ckbEnviados = new QCheckBox(QStringLiteral("Enviados"), this);
    ckbEnviados->setObjectName(QStringLiteral("ckbEnviados"));
    ckbPeriodo = new QCheckBox(U("Período"), this);
    ckbPeriodo->setObjectName(QStringLiteral("ckbPeriodo"));
    dtInicial = new QDateEdit(this);
    dtInicial->setObjectName(QStringLiteral("dtInicial"));
    dtFinal = new QDateEdit(this);
    dtFinal->setObjectName(QStringLiteral("dtFinal"));
    for (QDateEdit* d : {dtInicial, dtFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    g->addWidget(new QLabel(QStringLiteral("Fornecedor"), this), 0, 0);
    g->addWidget(cb_Fornecedores, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Filial"), this), 1, 0);
    g->addWidget(cb_Filial, 1, 1, 1, 3);
    g->addWidget(new QLabel(U("Local de gravação"), this), 2, 0);
    g->addWidget(path, 2, 1, 1, 2);
    g->addWidget(bt_path, 2, 3);
    g->addWidget(ckbNaoEnviados, 3, 0);
    g->addWidget(ckbEnviados, 3, 1);
    g->addWidget(ckbPeriodo, 4, 0);
    g->addWidget(dtInicial, 4, 1);
    g->addWidget(dtFinal, 4, 2);
    raiz->addLayout(g);

    auto* botoes = new QHBoxLayout;
    sbPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    sbPesquisar->setObjectName(QStringLiteral("sbPesquisar"));
    sbCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    sbCancelar->setObjectName(QStringLiteral("sbCancelar"));
    sbRegerar = new QToolButton(this);
    sbRegerar->setObjectName(QStringLiteral("sbRegerar"));
    sbRegerar->setText(QStringLiteral(" &Gerar "));
    // The button has two parts: the arrow opens the menu, and the main part starts the run
    // directly with the kind chosen last.
    sbRegerar->setPopupMode(QToolButton::MenuButtonPopup);
    pmGerar = new QMenu(sbRegerar);
    mi_gerar = pmGerar->addAction(QStringLiteral("Gerar"));
    mi_gerar->setObjectName(QStringLiteral("mi_gerar"));
    mi_enviar = pmGerar->addAction(QStringLiteral("Gerar e Enviar"));
    mi_enviar->setObjectName(QStringLiteral("mi_enviar"));
    sbRegerar->setMenu(pmGerar);
    for (QWidget* w : {static_cast<QWidget*>(sbPesquisar), static_cast<QWidget*>(sbCancelar), static_cast<QWidget*>(sbRegerar)})
        botoes->addWidget(w);
    botoes->addStretch();
    raiz->addLayout(botoes);

    pcPaginas = new QTabWidget(this);
    pcPaginas->setObjectName(QStringLiteral("pcPaginas"));
    auto* tsPedidos = new QWidget;
    tsPedidos->setObjectName(QStringLiteral("tsPedidos"));
    auto* lp = new QVBoxLayout(tsPedidos);
    auto* lm = new QHBoxLayout;
    bt_MarcaTodos = new QPushButton(QStringLiteral("Marcar todos"), tsPedidos);
    bt_MarcaTodos->setObjectName(QStringLiteral("bt_MarcaTodos"));
    bt_DesmarcaTodos = new QPushButton(QStringLiteral("Desmarcar todos"), tsPedidos);
    bt_DesmarcaTodos->setObjectName(QStringLiteral("bt_DesmarcaTodos"));
    bt_InvSelecao = new QPushButton(U("Inverter seleção"), tsPedidos);
    bt_InvSelecao->setObjectName(QStringLiteral("bt_InvSelecao"));
    for (QPushButton* b : {bt_MarcaTodos, bt_DesmarcaTodos, bt_InvSelecao})
        lm->addWidget(b);
    lm->addStretch();
    lp->addLayout(lm);
    gd_Pedidos = new TZGrade(tsPedidos);
    gd_Pedidos->setObjectName(QStringLiteral("gd_Pedidos"));
    gd_Pedidos->AllowInsert = false;
    gd_Pedidos->AllowDelete = false;
    // Tab-separated field name, width, title and a T or F. F stands on STATUS, the mark, and
    // NOMARQ, the file name, the two columns the user can change; sbPesquisarClick may still lock
    // NOMARQ.
    gd_Pedidos->SetSelected({QStringLiteral("STATUS\t3\t \tF"), QStringLiteral("CODFIL\t5\tFilial\tT"),
                             QStringLiteral("NUMPED\t10\tPedido\tT"), QStringLiteral("DATENV\t18\tData de Envio\tT"),
                             QStringLiteral("DATPED\t12\tData do Pedido\tT"), QStringLiteral("NOMARQ\t30\tNome do Arquivo\tF")});
    gd_Pedidos->DefineColunaMarca(QStringLiteral("STATUS"));
    gd_Pedidos->SetDataSet(m_dm->qrDin_Pedidos);
    lp->addWidget(gd_Pedidos, 1);
    pcPaginas->addTab(tsPedidos, QStringLiteral("Pedidos"));
    mmLog = new QPlainTextEdit(this);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    pcPaginas->addTab(mmLog, QStringLiteral("Log de Envio"));
    raiz->addWidget(pcPaginas, 1);

    connect(sbPesquisar, &QPushButton::clicked, this, [this] { sbPesquisarClick(); });
    connect(sbCancelar, &QPushButton::clicked, this, [this] { sbCancelarClick(); });
    connect(sbRegerar, &QToolButton::clicked, this, [this] { sbRegerarClick(); });
    // The menu entries set m_enviar before starting. The flag keeps its value afterwards, so a
    // plain click on the button repeats the last kind of run.
    connect(mi_gerar, &QAction::triggered, this, [this] { m_enviar = false; sbRegerarClick(); });
    connect(mi_enviar, &QAction::triggered, this, [this] { m_enviar = true; sbRegerarClick(); });
    connect(bt_MarcaTodos, &QPushButton::clicked, this, [this] { Marca(0); });
    connect(bt_DesmarcaTodos, &QPushButton::clicked, this, [this] { Marca(1); });
    connect(bt_InvSelecao, &QPushButton::clicked, this, [this] { Marca(2); });
    connect(bt_path, &QToolButton::clicked, this, [this] { bt_pathClick(); });
    // Disabled dates also take the button colour as background, so they look locked; switching the
    // period on gives them the normal field colour back.
    connect(ckbPeriodo, &QCheckBox::toggled, this, [this](bool on) {
        for (QDateEdit* d : {dtInicial, dtFinal}) {
            d->setEnabled(on);
            QPalette p = d->palette();
            p.setColor(QPalette::Base, on ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
            d->setPalette(p);
        }
    });

    // FormCreate.
    m_dm->AbreFornecedores();
    TZQuery* f = m_dm->qrFornecedores;
    // Each entry carries a pair, branch first and code second, and Fornecedor reads it by those
    // positions.
    for (f->First(); !f->Eof(); f->Next())
        cb_Fornecedores->addItem(f->FieldByName(QStringLiteral("NOMCLI")).AsString(),
                                 QStringList{f->FieldByName(QStringLiteral("FILCLI")).AsString(),
                                             f->FieldByName(QStringLiteral("CODCLI")).AsString()});
    // Adding the first item to an empty combo selects it, so the selection is cleared here. The
    // change signal is connected only further down, so no folder is loaded during the filling.
    cb_Fornecedores->setCurrentIndex(-1);
    PreencheComboDominio(cb_Filial, IndiceDominioFiliais);
    // The stored code is put before the description, so an entry with data 01 and text Matriz
    // reads "01 (Matriz)".
    for (int i = 0; i < cb_Filial->count(); ++i)
        cb_Filial->setItemText(i, cb_Filial->itemData(i).toString() + QStringLiteral(" (") + cb_Filial->itemText(i) + QLatin1Char(')'));
    cb_Filial->setCurrentIndex(-1);
    connect(cb_Fornecedores, &QComboBox::currentIndexChanged, this, [this] { cb_FornecedoresChange(); });
    dtInicial->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo.date() : QDate::currentDate());
    dtFinal->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo.date() : QDate::currentDate());
    ckbNaoEnviados->setChecked(true);
    ckbEnviados->setChecked(true);
    // The box starts unchecked, and setting it to false at once would emit no toggled signal.
    // Going on and then off makes the handler run, which disables and greys the dates.
    ckbPeriodo->setChecked(true);
    ckbPeriodo->setChecked(false);
    Habilita(false);
    // Item views, the log, menus and top-level windows get no filter, so Enter and Esc reach them
    // first; the other widgets have both keys taken by eventFilter.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QMenu*>(w)
            && !w->isWindow())
            w->installEventFilter(this);
    resize(900, 600);
}

// Part 0 is the supplier's branch and part 1 its code. With no supplier selected the list is empty
// and value() gives an empty string, so callers need no check of their own.
QString TfrmPedidoEletronico::Fornecedor(int parte) const
{
    return cb_Fornecedores->currentData().toStringList().value(parte);
}

// Loads the folder kept for this user and supplier, replacing what stood in the field. Gera writes
// it under the same section and key, so the two must change together.
void TfrmPedidoEletronico::cb_FornecedoresChange()
{
    if (cb_Fornecedores->currentIndex() < 0)
        return;
    TIniFile ini(ObtemArquivoIni());
    path->setText(PastaDeIni(ini.ReadString(SecaoPastaPedidoEletronico(ApelidoUsuario, Fornecedor(0), Fornecedor(1)),
                                            QStringLiteral("path"), QString())));
}

// The current folder is passed in as the starting point and comes back as the chosen one. It is
// shown with the platform's separators; PastaLocal turns them back before use.
void TfrmPedidoEletronico::bt_pathClick()
{
    QString pasta = path->text().trimmed();
    if (LocalizaDiretorio(pasta))
        path->setText(QDir::toNativeSeparators(pasta));
}

// Switches between choosing, with listando false, and working on the list. The folder field is in
// neither group, so the user can still change the destination while the list is open.
void TfrmPedidoEletronico::Habilita(bool listando)
{
    for (QWidget* w : {static_cast<QWidget*>(cb_Fornecedores), static_cast<QWidget*>(cb_Filial),
                       static_cast<QWidget*>(ckbNaoEnviados), static_cast<QWidget*>(ckbEnviados),
                       static_cast<QWidget*>(ckbPeriodo)})
        w->setEnabled(!listando);
    // The dates depend on two conditions: no list is open and the period box is checked. Enabling
    // them with the other criteria would ignore the box.
    dtInicial->setEnabled(!listando && ckbPeriodo->isChecked());
    dtFinal->setEnabled(!listando && ckbPeriodo->isChecked());
    // Search and cancel take turns, so just one of the two is visible at a time.
    sbPesquisar->setVisible(!listando);
    sbPesquisar->setEnabled(!listando);
    sbCancelar->setVisible(listando);
    sbCancelar->setEnabled(listando);
    for (QWidget* w : {static_cast<QWidget*>(bt_MarcaTodos), static_cast<QWidget*>(bt_DesmarcaTodos),
                       static_cast<QWidget*>(bt_InvSelecao), static_cast<QWidget*>(sbRegerar)})
        w->setEnabled(listando);
    gd_Pedidos->setEnabled(listando);
}

void TfrmPedidoEletronico::sbPesquisarClick()
{
    // Returns nothing, so each check can show its message, place the focus and leave the method in
    // one return statement.
    const auto aviso = [](const QString& texto, QWidget* foco) {
        MostraMensagem(texto, QStringLiteral("Aviso"), 1);
        foco->setFocus();
    };
    if (cb_Fornecedores->currentIndex() < 0)
        return aviso(QStringLiteral("Selecione um fornecedor!"), cb_Fornecedores);
    if (cb_Filial->currentIndex() < 0)
        return aviso(QStringLiteral("Selecione a filial!"), cb_Filial);
    // Gera tests the folder again, since it can be edited after the search.
    if (path->text().trimmed().isEmpty())
        return aviso(U("Informe o Local de gravação de arquivos!"), path);
    if (!ckbEnviados->isChecked() && !ckbNaoEnviados->isChecked())
        return aviso(QStringLiteral("Selecione ao menos uma situação!"), ckbNaoEnviados);
    TZQuery* q = m_dm->qrDin_Pedidos;
    try {
        m_dm->AbrePedidos(Fornecedor(0), Fornecedor(1), cb_Filial->currentData().toString(), ckbNaoEnviados->isChecked(),
                          ckbEnviados->isChecked(), dtInicial->date(), dtFinal->date());
    } catch (const std::exception& e) {
        // The dataset may have been left open or half prepared by the failure, so it is closed
        // before the window goes back to choosing.
        q->Close();
        Habilita(false);
        MostraMensagem(Texto(e), QStringLiteral("Erro"), 0);
        return;
    }
    // An empty result is closed too, as an active dataset stands for a list on screen.
    if (q->IsEmpty()) {
        q->Close();
        Habilita(false);
        for (QWidget* w : {static_cast<QWidget*>(bt_MarcaTodos), static_cast<QWidget*>(bt_DesmarcaTodos),
                           static_cast<QWidget*>(bt_InvSelecao), static_cast<QWidget*>(sbRegerar)})
            w->setEnabled(false);
        MostraMensagem(U("Nenhum pedido satisfaz a condição!"), QStringLiteral("Aviso"), 1);
        return;
    }
    // The file name is typed only when the first order found has none.
    q->First();
    q->FieldByName(QStringLiteral("NOMARQ")).ReadOnly = !q->FieldByName(QStringLiteral("NOMARQ_GRAVADO")).IsNull();
    gd_Pedidos->AtualizaColunas();
    Habilita(true);
    gd_Pedidos->setFocus();
}

// Drops marks and typed names without asking, closes the list and goes back to choosing.
// GeraPedido and Finaliza use it as well, so code that calls them must expect the dataset to be
// closed afterwards.
void TfrmPedidoEletronico::sbCancelarClick()
{
    TZQuery* q = m_dm->qrDin_Pedidos;
    if (q->Active()) {
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
    }
    q->Close();
    Habilita(false);
}

void TfrmPedidoEletronico::Marca(int modo)
{
    TZQuery* q = m_dm->qrDin_Pedidos;
    // With no list open there is nothing to mark.
    if (!q->Active())
        return;
    q->CheckBrowseMode();
    const int marca = q->IndiceCampo(QStringLiteral("STATUS"));
    for (int i = 0; i < q->RecordCount(); ++i) {
        const bool marcado = q->ValorLinha(i, marca).toString() == QLatin1String("T");
        // Mode 0 marks each row, mode 1 unmarks it, and any other value inverts it: T gives F, and
        // anything else gives T.
        const bool novo = modo == 0 ? true : modo == 1 ? false : !marcado;
        // Written by row index, so the cursor stays where the user left it.
        q->DefineValorMemoria(i, marca, novo ? QStringLiteral("T") : QStringLiteral("F"));
    }
}

void TfrmPedidoEletronico::Log(const QString& linha)
{
    mmLog->appendPlainText(linha);
}

void TfrmPedidoEletronico::sbRegerarClick()
{
    // The two menu entries call this method directly, so the state of the button is tested here.
    if (!sbRegerar->isEnabled())
        return;
    Gera(m_enviar);
}

// Tells whether the configuration is complete enough for this supplier, showing a message when it
// is not. A supplier equal to the filBasf and codBasf pair needs a billing branch and a delivery
// branch; the others need the buyer's own code at the supplier, meuCod.
bool TfrmPedidoEletronico::ChecaFornecedor(const TConfigPedidoEletronico& cfg, const QString& codfil)
{
    // The last condition keeps an unset pair from matching: without it, empty configuration values
    // would equal an empty supplier.
    if (Fornecedor(0) == cfg.filBasf && Fornecedor(1) == cfg.codBasf && !cfg.filBasf.isEmpty()) {
        if (cfg.filCob.isEmpty()) {
            MostraMensagem(MensagemFilialNaoDefinida(U("Filial de Cobrança não definida.")), QStringLiteral("Aviso"), 1);
            return false;
        }
        if (cfg.filEnt.isEmpty()) {
            MostraMensagem(MensagemFilialNaoDefinida(U("Filial de Entrega não definida.")), QStringLiteral("Aviso"), 1);
            return false;
        }
        return true;
    }
    if (cfg.meuCod.isEmpty()) {
        MostraMensagem(U("Código no fornecedor não informado para a filial ") + codfil + QStringLiteral(" !"),
                       QStringLiteral("Aviso"), 1);
        return false;
    }
    return true;
}

// Opens the session for the whole run. conectado becomes true only after the connection succeeds;
// in the other cases it stays as the caller set it, and Gera then writes the files without
// uploading them.
void TfrmPedidoEletronico::Conecta(TZFtpCliente& ftp, const TConfigPedidoEletronico& cfg, bool& conectado)
{
    // All the missing settings are gathered first, so the user gets one message listing them
    // instead of one at a time; each also goes to the log.
    QStringList faltam;
    if (cfg.endFtp.isEmpty())
        faltam << U("Endereço para conexão no FTP não informado");
    if (cfg.usuFtp.isEmpty())
        faltam << U("Usuário para conexão no FTP não informado");
    if (cfg.senFtp.isEmpty())
        faltam << U("Senha para conexão no FTP não informado");
    if (!faltam.isEmpty()) {
        for (const QString& f : faltam)
            Log(f);
        MostraMensagem(faltam.join(QLatin1Char('\r')), QStringLiteral("Aviso"), 1);
        return;
    }
    ftp.Host = cfg.endFtp;
    ftp.Usuario = cfg.usuFtp;
    ftp.Senha = cfg.senFtp;
    Log(U("Iniciando Conexão ") + cfg.nomeFornecedor);
    Log(U("Conectando à ") + cfg.usuFtp + QLatin1Char('@') + cfg.endFtp);
    // A failed connection is logged and not passed on, which lets the run continue with the local
    // files.
    try {
        ftp.Conecta();
        conectado = true;
        Log(QStringLiteral("Conectado..."));
    } catch (const std::exception& e) {
        Log(U("Erro ao conectar-se à ") + cfg.endFtp);
        Log(Texto(e));
    }
}

// Generates the marked orders one after another. The checks come first and leave without touching
// a file; after them the folder is stored, the configuration read and the session opened, and only
// then does the loop start.
void TfrmPedidoEletronico::Gera(bool enviar)
{
    TZQuery* q = m_dm->qrDin_Pedidos;
    if (!q->Active())
        return;
    q->CheckBrowseMode();
    const QString pasta = PastaLocal(path);
    if (pasta.isEmpty()) {
        MostraMensagem(U("O campo Local de gravação é obrigatório."), QStringLiteral("Aviso"), 1);
        return;
    }
    // Also refuses a path that exists but is a file.
    if (!QFileInfo(pasta).isDir()) {
        MostraMensagem(U("Diretório informado não existe!"), QStringLiteral("Aviso"), 1);
        return;
    }
    const int marca = q->IndiceCampo(QStringLiteral("STATUS"));
    // Looks through the rows without moving the cursor, so the list does not shift when nothing is
    // marked.
    bool algum = false;
    for (int i = 0; i < q->RecordCount(); ++i)
        algum = algum || q->ValorLinha(i, marca).toString() == QLatin1String("T");
    if (!algum) {
        MostraMensagem(QStringLiteral("Selecione ao menos um arquivo para ser gerado."), QStringLiteral("Aviso"), 1);
        return;
    }
    {
        TIniFile ini(ObtemArquivoIni());
        // Kept per user and supplier before the run, so the folder is remembered even if the run
        // stops later.
        ini.WriteString(SecaoPastaPedidoEletronico(ApelidoUsuario, Fornecedor(0), Fornecedor(1)), QStringLiteral("path"),
                        PastaParaIni(pasta));
    }
    const int atual = q->RecNo();
    // The list belongs to a single run; orders refused in an earlier one must not show up in this
    // run's message.
    m_recusados.clear();
    const QString codfil = cb_Filial->currentData().toString();
    TConfigPedidoEletronico cfg;
    // Read once for the whole run. If it fails, the method leaves before a session is opened or a
    // file written.
    try {
        cfg = m_dm->LeConfiguracao(Fornecedor(0), Fornecedor(1), codfil);
    } catch (const std::exception& e) {
        MostraMensagem(Texto(e), QStringLiteral("Erro"), 0);
        return;
    }
    if (!ChecaFornecedor(cfg, codfil))
        return;
    TZFtpCliente ftp;
    bool conectado = false;
    if (enviar)
        Conecta(ftp, cfg, conectado);
    // A null pointer means "write only" for GeraPedido and Finaliza, whether the upload was not
    // asked for or the connection failed. It points to a local object, so it must not be kept
    // beyond this method.
    TZFtpCliente* sessao = conectado ? &ftp : nullptr;
    bool parou = false;
    for (int i = 0; i < q->RecordCount() && !parou; ++i) {
        // GeraPedido can close the list through sbCancelarClick, so the dataset is tested before
        // its rows are read.
        if (!q->Active())
            break;
        if (q->ValorLinha(i, marca).toString() != QLatin1String("T"))
            continue;
        // GeraPedido takes its data from the current record, so the cursor has to be on it; index
        // 0 is record 1.
        q->SetRecNo(i + 1);
        // GeraPedido returns true for a refused order too, so a refusal shows only in the size of
        // this list: if it goes from 1 to 2, the order just handled was refused.
        const qsizetype recusadosAntes = m_recusados.size();
        parou = !GeraPedido(cfg, sessao);
        // An order written is unmarked, so a second run after a stop does not send it again;
        // a refused one stays marked for the user to mend and run again.
        if (!parou && q->Active() && m_recusados.size() == recusadosAntes)
            q->DefineValorMemoria(i, marca, QStringLiteral("F"));
    }
    // Puts the cursor back where it was, unless the list was closed meanwhile.
    if (q->Active() && atual > 0)
        q->SetRecNo(atual);
    Finaliza(sessao, parou, enviar);
}

// Writes the file of the current record and uploads it when ftp is not null. False stops the whole
// run and is returned when supplier references are missing or the user declines to overwrite a
// file. True moves on to the next order, and a refused one leaves its reason in m_recusados.
bool TfrmPedidoEletronico::GeraPedido(const TConfigPedidoEletronico& cfg, TZFtpCliente* ftp)
{
    TZQuery* q = m_dm->qrDin_Pedidos;
    const QString codfil = q->FieldByName(QStringLiteral("CODFIL")).AsString();
    const QString numped = q->FieldByName(QStringLiteral("NUMPED")).AsString();
    const QString filfor = q->FieldByName(QStringLiteral("FILFOR")).AsString();
    const QString codfor = q->FieldByName(QStringLiteral("CODFOR")).AsString();
    const QString nome = q->FieldByName(QStringLiteral("NOMARQ")).AsString().trimmed();
    // Identifies the order in the refusal list as branch/number, for example 01/1234.
    const QString pedido = codfil.trimmed() + QLatin1Char('/') + numped.trimmed();
    QStringList linhas;
    try {
        // The row's own VIEWS value goes along with the order's key, so orders in one run may use
        // different ones.
        linhas = m_dm->LinhasPedido(q->FieldByName(QStringLiteral("VIEWS")).AsString().trimmed(), codfil, numped, filfor, codfor);
    } catch (const std::exception& e) {
        m_recusados << pedido + QStringLiteral(": ") + Texto(e);
        return true;
    }
    // Checked only when the configuration asks for supplier references. All the items lacking one
    // are listed in a single message, and the run stops so that they can be registered.
    if (cfg.usaRef) {
        QStringList faltam;
        try {
            faltam = m_dm->ItensSemReferencia(codfil, numped, filfor, codfor);
        } catch (const std::exception& e) {
            m_recusados << pedido + QStringLiteral(": ") + Texto(e);
            return true;
        }
        if (!faltam.isEmpty()) {
            QString texto = U("A referência no Fornecedor do(s) produto(s) abaixo não está cadastrada!");
            for (const QString& f : faltam)
                texto += QStringLiteral("\n\r") + f;
            MostraMensagem(texto, QStringLiteral("Aviso"), 1);
            return false;
        }
    }
    if (linhas.isEmpty()) {
        MostraMensagem(QStringLiteral("Registros não encontrados."), QStringLiteral("Aviso"), 1);
        return true;
    }
    // Must be tested before the path is built, because QDir::filePath returns an absolute name
    // unchanged and the chosen folder would then be bypassed.
    if (!NomeArquivoPedidoValido(nome)) {
        m_recusados << pedido + U(": nome de arquivo inválido \"") + nome
                + U("\" (informe só o nome do arquivo, sem pastas)");
        return true;
    }
    const QString caminho = QDir(PastaLocal(path)).filePath(nome);
    // The question appears only if the file is already there. Any answer but yes closes the list
    // and ends the run.
    if (QFileInfo::exists(caminho)
        && MostraMensagem(QStringLiteral("O arquivo \"") + QDir::toNativeSeparators(caminho) + U("\" já existe. Deseja sobrepor ?"),
                          QStringLiteral("Pergunta"), 3) != idYes) {
        MostraMensagem(U("Remova o arquivo do local indicado ou altere o local de gravação."), QStringLiteral("Aviso"), 1);
        sbCancelarClick();
        return false;
    }
    try {
        // The step that puts the new file in place arrives as substitui and is handed on to
        // MarcaEnviado, which ties it to recording the order as sent. An exception coming out of
        // either turns the order into a refused one.
        GravaArquivoPedido(caminho, linhas, [&](const std::function<void()>& substitui) {
            m_dm->MarcaEnviado(codfil, numped, filfor, codfor, nome, substitui);
        });
    } catch (const std::exception& e) {
        m_recusados << pedido + QStringLiteral(": ") + Texto(e);
        return true;
    }
    // Comes after the file is written and the order recorded; without a session the file just
    // stays in the local folder.
    if (ftp)
        Envia(*ftp, cfg, caminho, nome);
    return true;
}

// Uploads one file over the open session. Errors are logged and go no further, so a failed upload
// does not stop the run or put the order among the refused.
void TfrmPedidoEletronico::Envia(TZFtpCliente& ftp, const TConfigPedidoEletronico& cfg, const QString& local, const QString& nome)
{
    Log(QStringLiteral("Enviando arquivo ") + nome);
    try {
        ftp.MudaPasta(cfg.masPed);
        // Sent under a temporary name and renamed once complete, so a file with the final name
        // does not appear on the server before the transfer has ended.
        ftp.Envia(local, nome + QStringLiteral(".zelvar"));
        ftp.Renomeia(nome + QStringLiteral(".zelvar"), nome);
        // Only the supplier given by filCmd and codCmd gets the extra command, and only when
        // filCmd is filled in.
        if (!cfg.filCmd.isEmpty() && Fornecedor(0) == cfg.filCmd && Fornecedor(1) == cfg.codCmd) {
            QString codigo = MeuCodigoEspecial(cfg.meuCod);
            // An FTP command ends at a line break, so a control character inside the code would
            // cut this one short; all of them from 0 to 31 are removed.
            codigo.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")));
            ftp.Site(QStringLiteral("exec ppppi ") + codigo);
        }
        // Reached only when the upload, the renaming and the extra command, where it applies, have
        // passed without an exception.
        Log(nome + QStringLiteral(" enviado com sucesso."));
    } catch (const std::exception& e) {
        Log(QStringLiteral("Erro ao enviar arquivo ") + nome);
        Log(QString());
        Log(Texto(e));
    }
}

// Closes the run in a fixed order: disconnect, list the refused orders, bring the log forward, and
// then report success and leave the list if the run was not stopped.
void TfrmPedidoEletronico::Finaliza(TZFtpCliente* ftp, bool parou, bool enviar)
{
    if (ftp) {
        // The files are already dealt with by now, so a failure to disconnect is only logged.
        try {
            ftp->Desconecta();
            Log(QStringLiteral("Desconectado do Servidor de FTP"));
            Log(QString());
        } catch (const std::exception& e) {
            Log(QStringLiteral("Erro ao desconectar do Servidor de FTP"));
            Log(Texto(e));
        }
    }
    if (!m_recusados.isEmpty())
        MostraMensagem(U("Os arquivos dos pedidos abaixo não foram gerados:\r\n") + m_recusados.join(QStringLiteral("\r\n")),
                       QStringLiteral("Aviso"), 1);
    // Goes by what the user asked for and not by the session, so a failed connection also brings
    // the log into view.
    if (enviar)
        pcPaginas->setCurrentWidget(mmLog);
    // After a stop there is no success message, and the list stays as GeraPedido left it, with the
    // orders already written unmarked.
    if (parou)
        return;
    // Success is announced only if no order was refused; otherwise the message above has already
    // told the result.
    if (m_recusados.isEmpty())
        MostraMensagem(QStringLiteral("Arquivos Gerados com sucesso."), QStringLiteral("Aviso"), 2);
    sbCancelarClick();
}

// Takes two keys before the focused widget sees them: Enter goes to the next field and Esc closes
// the window, even with a list open.
bool TfrmPedidoEletronico::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Repeats the two keys for events that reach the window itself, such as those ignored by the grid
// or the log, which have no filter.
void TfrmPedidoEletronico::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}
