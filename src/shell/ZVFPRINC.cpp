#include "ZVFPRINC.h"
#include "ZVUTraducoes.h"

#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUServidor.h"
#include "ZVUImagens.h"
#include "ZVUMensagem.h"
#include "ZVUMenuDados.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "ZVFMSGER.h"

#include <QPointer>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmMenu* frmMenu = nullptr;

namespace {

const QString AvisoTitulo = QStringLiteral("Aviso");
const char* const PropTag = "Tag";

QString U(const char* s) { return QString::fromUtf8(s); }

int TagDe(const QAction* a) { return a ? a->property(PropTag).toInt() : 0; }
bool TagPermissao(int tag) { return tag >= 1 && tag <= 1000; }

// Colours of the system are written as $BBGGRR.
QString CorBgr(unsigned bgr)
{
    const unsigned r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3").arg(r, 2, 16, QLatin1Char('0')).arg(g, 2, 16, QLatin1Char('0')).arg(b, 2, 16, QLatin1Char('0'));
}

// Caption of a task-bar button: at most 25 characters, else 22 and "...".
QString CaptionBotao(const QString& caption)
{
    return caption.size() <= 25 ? caption : caption.left(22) + QStringLiteral("...");
}

// Restores the default cursor on every way out.
struct TCursorEspera {
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
};

const char* const NomesMdiProprio[] = {"frmhistparc", "frmsalest", "frmhispro"};

} // namespace

struct TfrmMenu::Itens {
    QMenu* principal = nullptr;
    QMenu* consultas = nullptr;
    QMenu* visualizar = nullptr;
    QMenu* editar = nullptr;
    QMenu* janela = nullptr;
    QMenu* ajuda = nullptr;
    QHash<QString, QAction*> acoes;          // lower-case action name -> action
    QHash<QString, QAction*> itensMenu;      // path below "Principal" -> menu item
    QHash<QString, QMenu*> submenus;         // path -> sub-menu
    QHash<QString, QAction*> nomeados;       // lower-case component name -> menu item or toolbar item
    QHash<QString, QToolBar*> barras;        // lower-case toolbar name -> toolbar
    QHash<QString, QAction*> itensBarra;     // "Barra > [Sub >] Caption" -> toolbar item
    QHash<QString, QMenu*> menusBarra;       // "Barra > Sub" -> drop-down menu
    QHash<QString, QAction*> visualizarItens; // lower-case component name -> "Visualizar" item
    QHash<QString, QWidget*> unicos;          // windows created once and kept
    QList<QPointer<QWidget>> ligados;         // windows whose destruction removes a button
    QButtonGroup* grupoTarefas = nullptr;
    QFrame* pnSub = nullptr;
    QFrame* pnlConsultas = nullptr;
    QLabel* imagemRodape = nullptr;
};

TfrmMenu::TfrmMenu(QWidget* parent)
    : QMainWindow(parent)
    , m_itens(new Itens)
{
    frmMenu = this;
    // Qt's own texts in Portuguese before any of them is made.
    InstalaTraducoesQt();
    CriaFrmMsgDBError();
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(TituloSistema);
    setContextMenuPolicy(Qt::NoContextMenu);

    auto* central = new QWidget(this);
    auto* vl = new QVBoxLayout(central);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->setSpacing(0);

    // Banner of the new layout.
    m_pnLayoutTopo = new QFrame(central);
    m_pnLayoutTopo->setObjectName(QStringLiteral("pn_layoutTopo"));
    m_pnLayoutTopo->setFixedHeight(71);
    auto* hl = new QHBoxLayout(m_pnLayoutTopo);
    hl->setContentsMargins(6, 6, 6, 6);
    // The two menu buttons share one place; one of them is visible at a time.
    auto* lugarMenu = new QWidget(m_pnLayoutTopo);
    lugarMenu->setFixedSize(96, 40);
    hl->addWidget(lugarMenu);
    m_imgMenuCom = new QToolButton(lugarMenu);
    m_imgMenuCom->setObjectName(QStringLiteral("ImgMenuCom"));
    m_imgMenuSem = new QToolButton(lugarMenu);
    m_imgMenuSem->setObjectName(QStringLiteral("ImgMenuSem"));
    for (QToolButton* b : {m_imgMenuCom, m_imgMenuSem}) {
        b->setText(QStringLiteral("Menu"));
        b->setIcon(ImagemPrincipal(70));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setGeometry(0, 0, 96, 40);
        b->setCursor(Qt::PointingHandCursor);
    }
    m_imgMenuSem->setDown(true);
    m_imgMenuSem->hide();
    m_imgEsquerda = new QLabel(TituloSistema, m_pnLayoutTopo);
    m_imgEsquerda->setObjectName(QStringLiteral("ImgEsquerda"));
    m_imgEsquerda->setFixedWidth(393);
    QFont fb = m_imgEsquerda->font();
    fb.setPointSize(16);
    fb.setBold(true);
    m_imgEsquerda->setFont(fb);
    hl->addWidget(m_imgEsquerda);
    m_imgDireita = new QLabel(m_pnLayoutTopo);
    m_imgDireita->setObjectName(QStringLiteral("ImgDireita"));
    m_imgDireita->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_imgDireita->setText(QStringLiteral("Versão ") + ObtemTextoVersao());
    hl->addWidget(m_imgDireita, 1);
    connect(m_imgMenuCom, &QToolButton::clicked, this, &TfrmMenu::AbrePainelMenu);
    connect(m_imgMenuSem, &QToolButton::clicked, this, &TfrmMenu::FechaPainelMenu);
    vl->addWidget(m_pnLayoutTopo);

    // Task bar of open windows.
    m_barraTarefas = new QToolBar(QStringLiteral("Barra de Tarefas"), central);
    m_barraTarefas->setObjectName(QStringLiteral("tbChildForm"));
    m_barraTarefas->setFixedHeight(26);
    m_barraTarefas->setIconSize(QSize(16, 16));
    m_barraTarefas->setStyleSheet(QStringLiteral("QToolBar { background: %1; border: 0; }").arg(CorBgr(0xCAB399)));
    m_itens->grupoTarefas = new QButtonGroup(this);
    m_itens->grupoTarefas->setExclusive(true);
    vl->addWidget(m_barraTarefas);

    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("ImagemFundo"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    vl->addWidget(m_mdi, 1);
    setCentralWidget(central);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { AtualizaBotoesTarefa(); });

    CriaAcoes();
    CriaMenu();
    // The XP look of the menus (GERAL/ATIVA_XP): Tahoma 11 pixels with 24-pixel pictures.
    if (AtivaXP)
        menuBar()->setStyleSheet(QStringLiteral("QMenuBar, QMenu { font-family: Tahoma; font-size: 11px; } "
                                                "QMenu { icon-size: 24px; } QMenu::item:selected { background: palette(highlight); }"));
    CriaBarras();
    CriaPainelArvore();

    m_tmAlert = new QTimer(this);
    m_tmAlert->setObjectName(QStringLiteral("tmAlert"));
    m_tmAlert->setInterval(1000);
    connect(m_tmAlert, &QTimer::timeout, this, &TfrmMenu::tmAlertTimer);
    m_tmAlert->start();

    resize(1024, 720);
    m_layoutNovo = true;
    AplicaTema(false);
    AplicaLayout();
    MontaMenuArvore();
}

TfrmMenu::~TfrmMenu()
{
    // The windows still open are destroyed after this object; their buttons go with it.
    for (const QPointer<QWidget>& w : std::as_const(m_itens->ligados))
        if (w)
            disconnect(w, nullptr, this, nullptr);
    // The work area and the other children are destroyed after this body (by the base
    // class): their signals (a child window closing activates the next one) must no longer
    // reach this object, whose items are freed below.
    for (QObject* filho : findChildren<QObject*>())
        filho->disconnect(this);
    if (frmMenu == this)
        frmMenu = nullptr;
    delete m_itens;
}

// ------------------------------------------------------------------ actions and menus

void TfrmMenu::CriaAcoes()
{
    for (std::size_t i = 0; i < QtdeAcoesPrincipais; ++i) {
        const TAcaoPrincipal& a = AcoesPrincipais[i];
        const QString nome = U(a.nome);
        if (m_itens->acoes.contains(nome.toLower()))
            continue;
        auto* ac = new QAction(ImagemPrincipal(a.imagem), U(a.caption), this);
        ac->setObjectName(nome);
        ac->setToolTip(U(a.hint));
        ac->setStatusTip(U(a.hint));
        ac->setProperty(PropTag, a.tagAcao < 0 ? 0 : a.tagAcao);
        connect(ac, &QAction::triggered, this, [this, nome] { ExecutaAcao(nome); });
        m_itens->acoes.insert(nome.toLower(), ac);
    }
    // Invisible from the start: its menu item never shows.
    if (QAction* s = Acao(QStringLiteral("ac_IntegracaoSynchro")))
        s->setVisible(false);
    if (QAction* s = Acao(QStringLiteral("acSobre")))
        s->setText(QStringLiteral("Sobre o ") + TituloSistema);
}

QAction* TfrmMenu::Acao(const QString& nome) const { return m_itens->acoes.value(nome.toLower()); }

void TfrmMenu::CriaMenu()
{
    QMenuBar* mb = menuBar();
    CriaMenuPrincipal(mb);
    NomeiaItensMenu();

    m_itens->consultas = mb->addMenu(QStringLiteral("Consultas"));
    m_itens->consultas->menuAction()->setObjectName(QStringLiteral("MenuItemConsultas"));
    m_itens->consultas->setEnabled(false);

    CriaMenuVisualizar(mb);
    CriaMenuEditar(mb);
    CriaMenuJanela(mb);
    CriaMenuAjuda(mb);
}

// The main menu from the table of actions, with its sub-menus and separators.
void TfrmMenu::CriaMenuPrincipal(QMenuBar* mb)
{
    m_itens->principal = mb->addMenu(QStringLiteral("Principal"));
    m_itens->principal->setObjectName(QStringLiteral("MenuItemPrincipal"));
    m_itens->principal->menuAction()->setObjectName(QStringLiteral("MenuItemPrincipal"));

    QSet<QString> separadores;
    for (std::size_t i = 0; i < QtdeSeparadoresMenu; ++i)
        separadores.insert(U(SeparadoresMenu[i]));
    const QHash<QString, QString> hints = {
        {QStringLiteral("Comunicação"), QStringLiteral("Comunicação de dados entre matriz e filiais")},
        {QStringLiteral("Parceiro > Mala Direta"), QStringLiteral("Mala Direta")},
        {QStringLiteral("Fluxo Financeiro > Extrato"), QStringLiteral("Extrato")},
        {QStringLiteral("Fluxo Financeiro > Balancete"), QStringLiteral("Balancete")},
        {QStringLiteral("Comunicação > Exportação > Fiscal"), QStringLiteral("Exporta informações para o Fisco")},
    };

    // Sub-menus and items in table order; a separator follows the paths listed.
    auto subMenu = [&](const QStringList& partes) {
        QMenu* pai = m_itens->principal;
        QString caminho;
        for (const QString& p : partes) {
            caminho = caminho.isEmpty() ? p : caminho + QStringLiteral(" > ") + p;
            QMenu* m = m_itens->submenus.value(caminho);
            if (!m) {
                m = pai->addMenu(p);
                m->setToolTipsVisible(true);
                m->menuAction()->setProperty(PropTag, 0);
                m->menuAction()->setToolTip(hints.value(caminho, p));
                m_itens->submenus.insert(caminho, m);
            }
            pai = m;
        }
        return pai;
    };
    QStringList pendentes; // separators after a sub-menu are placed when the next sibling comes
    for (std::size_t i = 0; i < QtdeAcoesPrincipais; ++i) {
        const TAcaoPrincipal& a = AcoesPrincipais[i];
        const QString caminho = U(a.caminhoMenu);
        if (caminho.isEmpty())
            continue;
        QStringList partes = caminho.split(QStringLiteral(" > "));
        const QString caption = partes.takeLast();
        // A separator after a whole sub-menu (e.g. after "Produtos") goes before the next item
        // of the same parent.
        for (int k = pendentes.size() - 1; k >= 0; --k) {
            const QString pend = pendentes[k];
            const QStringList pp = pend.split(QStringLiteral(" > "));
            if (!caminho.startsWith(pend + QStringLiteral(" > "))) {
                QStringList paiPend = pp.mid(0, pp.size() - 1);
                (paiPend.isEmpty() ? m_itens->principal : subMenu(paiPend))->addSeparator();
                pendentes.removeAt(k);
            }
        }
        QMenu* pai = partes.isEmpty() ? m_itens->principal : subMenu(partes);
        QAction* acao = Acao(U(a.nome));
        auto* item = new QAction(acao->icon(), caption, pai);
        item->setProperty(PropTag, a.tagMenu < 0 ? 0 : a.tagMenu);
        item->setToolTip(acao->toolTip());
        item->setVisible(acao->isVisible());
        const QString nome = U(a.nome);
        connect(item, &QAction::triggered, this, [this, nome] { ExecutaAcao(nome); });
        pai->addAction(item);
        m_itens->itensMenu.insert(caminho, item);
        if (separadores.contains(caminho))
            pai->addSeparator();
        for (int d = 1; d <= partes.size(); ++d) {
            const QString sub = partes.mid(0, d).join(QStringLiteral(" > "));
            if (separadores.contains(sub) && !pendentes.contains(sub))
                pendentes.append(sub);
        }
    }
}

// The menu items known by name, and the verticals hidden.
void TfrmMenu::NomeiaItensMenu()
{
    for (std::size_t i = 0; i < QtdeItensMenuNomeados; ++i) {
        const QString caminho = U(ItensMenuNomeados[i].caminho);
        QAction* item = caminho.isEmpty() ? m_itens->principal->menuAction()
                                          : (m_itens->itensMenu.contains(caminho) ? m_itens->itensMenu.value(caminho)
                                                                                   : (m_itens->submenus.contains(caminho) ? m_itens->submenus.value(caminho)->menuAction() : nullptr));
        if (item) {
            item->setObjectName(U(ItensMenuNomeados[i].nome));
            m_itens->nomeados.insert(U(ItensMenuNomeados[i].nome).toLower(), item);
        }
    }
    // Verticals are hidden until the session start tells otherwise.
    for (const char* n : {"MenuPostos", "MenuCombustiveis"})
        if (QAction* it = ItemMenu(U(n)))
            it->setVisible(false);
}

// Which toolbars show.
void TfrmMenu::CriaMenuVisualizar(QMenuBar* mb)
{
    m_itens->visualizar = mb->addMenu(QStringLiteral("Visualizar"));
    m_itens->visualizar->menuAction()->setObjectName(QStringLiteral("Visualizar1"));
    const char* const captionsVisualizar[] = {"Parceiro", "Produtos", "Compras", "Vendas\\Títulos", "A Receber", "A Pagar",
                                              "Fluxo Financeiro", "Tesouraria", "Tabelas", "Utilitários", "Geral"};
    auto itemVisualizar = [this](const QString& caption, const QString& nome) {
        QAction* v = m_itens->visualizar->addAction(caption);
        v->setObjectName(nome);
        v->setCheckable(true);
        v->setChecked(true);
        m_itens->visualizarItens.insert(nome.toLower(), v);
        return v;
    };
    const char* const ordemVisualizar[] = {"mn_parceiro", "mn_Produto", "mn_compra", "mn_venda", "mn_receber", "mn_pagar",
                                           "mn_fluxo", "mn_tesouraria", "mn_tabelas", "mn_util", "mn_geral"};
    for (int i = 0; i < 11; ++i) {
        QAction* v = itemVisualizar(U(captionsVisualizar[i]), U(ordemVisualizar[i]));
        connect(v, &QAction::triggered, this, [this] {
            if (LayoutNovo())
                return;
            AplicaBarrasVisiveis();
        });
    }
    QAction* link = itemVisualizar(QStringLiteral("Link de Novidades"), QStringLiteral("mn_link"));
    connect(link, &QAction::triggered, this, [this] {
        if (!LayoutNovo())
            AplicaBarrasVisiveis();
    });
    QAction* tarefas = itemVisualizar(QStringLiteral("Barra de Tarefas"), QStringLiteral("mm_TaskBar"));
    connect(tarefas, &QAction::triggered, this, &TfrmMenu::AplicaBarrasVisiveis);
    m_itens->visualizar->addSeparator();
    QAction* todos = m_itens->visualizar->addAction(QStringLiteral("Exibir Todos"));
    QAction* nenhum = m_itens->visualizar->addAction(QStringLiteral("Ocultar Todos"));
    auto marcaTodos = [this](bool marca) {
        for (QAction* v : std::as_const(m_itens->visualizarItens))
            v->setChecked(marca);
        AplicaBarrasVisiveis();
    };
    connect(todos, &QAction::triggered, this, [marcaTodos] { marcaTodos(true); });
    connect(nenhum, &QAction::triggered, this, [marcaTodos] { marcaTodos(false); });
}

void TfrmMenu::CriaMenuEditar(QMenuBar* mb)
{
    // Edit commands act on the focused control.
    m_itens->editar = mb->addMenu(QStringLiteral("Editar"));
    m_itens->editar->menuAction()->setObjectName(QStringLiteral("MenuItemEditar"));
    struct TEdicao {
        const char* caption;
        QKeySequence tecla;
        const char* metodo;
    };
    const TEdicao edicoes[] = {{"Recortar", QKeySequence(Qt::CTRL | Qt::Key_X), "cut"},
                               {"Copiar", QKeySequence(Qt::CTRL | Qt::Key_C), "copy"},
                               {"Colar", QKeySequence(Qt::CTRL | Qt::Key_V), "paste"},
                               {"Apagar", QKeySequence(Qt::CTRL | Qt::Key_Delete), "del"},
                               {"SelecionarTudo", QKeySequence(), "selectAll"}};
    for (const TEdicao& e : edicoes) {
        QAction* ac = m_itens->editar->addAction(U(e.caption));
        ac->setShortcut(e.tecla);
        ac->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const QByteArray metodo = e.metodo;
        connect(ac, &QAction::triggered, this, [metodo] {
            QWidget* w = QApplication::focusWidget();
            if (!w)
                return;
            if (metodo == "del") {
                // Only the selection: without one nothing is deleted.
                if (auto* le = qobject_cast<QLineEdit*>(w)) {
                    if (le->hasSelectedText())
                        le->del();
                }
                else if (auto* te = qobject_cast<QTextEdit*>(w))
                    te->textCursor().removeSelectedText();
                else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
                    pe->textCursor().removeSelectedText();
                return;
            }
            QMetaObject::invokeMethod(w, metodo.constData());
        });
    }
}

void TfrmMenu::CriaMenuJanela(QMenuBar* mb)
{
    m_itens->janela = mb->addMenu(QStringLiteral("Janela"));
    m_itens->janela->menuAction()->setObjectName(QStringLiteral("MenuItemJanela"));
    connect(m_itens->janela->addAction(QStringLiteral("Cascata")), &QAction::triggered, m_mdi, &QMdiArea::cascadeSubWindows);
    connect(m_itens->janela->addAction(QStringLiteral("Organizar Ícones")), &QAction::triggered, this, [this] {
        // The minimised windows in a row along the bottom of the work area.
        int x = 0;
        const int base = m_mdi->viewport()->height();
        for (QMdiSubWindow* s : m_mdi->subWindowList())
            if (s->isMinimized()) {
                s->move(x, base - s->height());
                x += s->width();
            }
    });
    connect(m_itens->janela->addAction(QStringLiteral("Minimizar Atual")), &QAction::triggered, this, [this] {
        if (QMdiSubWindow* s = m_mdi->activeSubWindow())
            s->showMinimized();
    });
    connect(m_itens->janela->addAction(QStringLiteral("Minimizar Todas")), &QAction::triggered, this, [this] {
        const auto lista = m_mdi->subWindowList();
        for (int i = lista.size() - 1; i >= 0; --i)
            lista[i]->showMinimized();
    });
    connect(m_itens->janela->addAction(QStringLiteral("Fechar Atual")), &QAction::triggered, m_mdi, &QMdiArea::closeActiveSubWindow);
    connect(m_itens->janela->addAction(QStringLiteral("Fechar Todas")), &QAction::triggered, this, [this] {
        const auto lista = m_mdi->subWindowList();
        for (int i = lista.size() - 1; i >= 0; --i)
            lista[i]->close();
    });
}

void TfrmMenu::CriaMenuAjuda(QMenuBar* mb)
{
    m_itens->ajuda = mb->addMenu(QStringLiteral("Ajuda"));
    m_itens->ajuda->menuAction()->setObjectName(QStringLiteral("MenuItemAjuda"));
    for (const char* c : {"Conteudo", "Procurar por...", "Como usar"})
        m_itens->ajuda->addAction(U(c))->setEnabled(false);
    m_itens->ajuda->addSeparator();
    QAction* sobre = m_itens->ajuda->addAction(Acao(QStringLiteral("acSobre"))->text());
    sobre->setObjectName(QStringLiteral("miSobre"));
    connect(sobre, &QAction::triggered, this, [this] { ExecutaAcao(QStringLiteral("acSobre")); });
}

void TfrmMenu::CriaBarras()
{
    int ultimaLinha = -1;
    for (std::size_t i = 0; i < QtdeBarrasFerramentas; ++i) {
        const TBarraFerramentas& b = BarrasFerramentas[i];
        auto* tb = new QToolBar(U(b.caption), this);
        tb->setObjectName(U(b.nome));
        tb->setIconSize(QSize(24, 24));
        tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_itens->barras.insert(U(b.nome).toLower(), tb);
    }
    // Initial rows and positions: row 0 then row 1, each by position.
    QList<const TBarraFerramentas*> ordem;
    for (std::size_t i = 0; i < QtdeBarrasFerramentas; ++i)
        ordem.append(&BarrasFerramentas[i]);
    std::stable_sort(ordem.begin(), ordem.end(), [](auto* a, auto* b) {
        return a->linha != b->linha ? a->linha < b->linha : a->posicao < b->posicao;
    });
    for (const TBarraFerramentas* b : ordem) {
        if (ultimaLinha >= 0 && b->linha != ultimaLinha)
            addToolBarBreak(Qt::TopToolBarArea);
        ultimaLinha = b->linha;
        addToolBar(Qt::TopToolBarArea, Barra(U(b->nome)));
    }

    for (std::size_t i = 0; i < QtdeItensBarras; ++i) {
        const TItemBarra& it = ItensBarras[i];
        const QString barraCaption = U(it.barra);
        QToolBar* tb = nullptr;
        for (std::size_t k = 0; k < QtdeBarrasFerramentas; ++k)
            if (barraCaption == U(BarrasFerramentas[k].caption))
                tb = Barra(U(BarrasFerramentas[k].nome));
        if (!tb)
            continue;
        const QString sub = U(it.submenu);
        const QString nomeAcao = U(it.acao);
        QMenu* menuSub = nullptr;
        if (!sub.isEmpty()) {
            const QString chave = barraCaption + QStringLiteral(" > ") + sub;
            menuSub = m_itens->menusBarra.value(chave);
            if (!menuSub) {
                menuSub = new QMenu(sub, tb);
                auto* bt = new QToolButton(tb);
                bt->setText(sub);
                bt->setToolTip(sub);
                bt->setPopupMode(QToolButton::InstantPopup);
                bt->setMenu(menuSub);
                bt->setIconSize(QSize(24, 24));
                bt->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                QAction* w = tb->addWidget(bt);
                w->setProperty(PropTag, 0);
                w->setText(sub);
                m_itens->menusBarra.insert(chave, menuSub);
                m_itens->itensBarra.insert(chave, w);
            }
        }
        if (nomeAcao.isEmpty()) {
            (menuSub ? menuSub->addSeparator() : tb->addSeparator());
            continue;
        }
        if (nomeAcao == QLatin1String("btAlert")) {
            m_btAlert = tb->addAction(ImagemPrincipal(38), QStringLiteral("Alerta"));
            m_btAlert->setObjectName(QStringLiteral("btAlert"));
            m_btAlert->setToolTip(QStringLiteral("O Zelvar Merkanto requer a sua atenção"));
            m_btAlert->setProperty(PropTag, 0);
            m_btAlert->setVisible(false);
            connect(m_btAlert, &QAction::triggered, this, &TfrmMenu::btAlertClick);
            continue;
        }
        QAction* acao = Acao(nomeAcao);
        const QString caption = U(it.caption);
        auto* item = new QAction(acao->icon(), caption, menuSub ? static_cast<QObject*>(menuSub) : tb);
        item->setToolTip(caption);
        item->setProperty(PropTag, TagBarraDaAcao(it.acao));
        connect(item, &QAction::triggered, this, [this, nomeAcao] { ExecutaAcao(nomeAcao); });
        if (menuSub) {
            menuSub->addAction(item);
            if (menuSub->actions().size() == 1)
                if (auto* bt = qobject_cast<QToolButton*>(tb->widgetForAction(m_itens->itensBarra.value(barraCaption + QStringLiteral(" > ") + sub))))
                    bt->setIcon(acao->icon());
        } else {
            tb->addAction(item);
        }
        m_itens->itensBarra.insert(barraCaption + QStringLiteral(" > ") + (sub.isEmpty() ? QString() : sub + QStringLiteral(" > ")) + caption, item);
    }
    // Named toolbar items that the session start shows and hides.
    struct TNomeado {
        const char* nome;
        const char* caminho;
    };
    const TNomeado nomeados[] = {{"Equip", "Parceiros > Outros > Equipamentos"},
                                 {"TipoEquip", "Tabelas > Tipos de Equipamentos"},
                                 {"TBAvisos", "Parceiros > Outros > Aviso"}};
    for (const TNomeado& n : nomeados)
        if (QAction* a = m_itens->itensBarra.value(U(n.caminho))) {
            a->setObjectName(U(n.nome));
            m_itens->nomeados.insert(U(n.nome).toLower(), a);
        }

    m_tbDock1 = new QToolBar(QStringLiteral("Novidades"), this);
    m_tbDock1->setObjectName(QStringLiteral("TBDock1"));
    m_tbDock1->setMovable(false);
    auto* lb = new QLabel(QStringLiteral("<a href=\"#\" style=\"color: blue\">Novidades</a>"), m_tbDock1);
    lb->setObjectName(QStringLiteral("lb_link"));
    lb->setToolTip(QStringLiteral("Novidades da versão"));
    lb->setCursor(Qt::PointingHandCursor);
    lb->installEventFilter(this);
    auto* espaco = new QWidget(m_tbDock1);
    espaco->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_tbDock1->addWidget(espaco);
    m_tbDock1->addWidget(lb);
    addToolBar(Qt::TopToolBarArea, m_tbDock1);
    insertToolBarBreak(m_tbDock1);
}

QToolBar* TfrmMenu::Barra(const QString& nome) const { return m_itens->barras.value(nome.toLower()); }

QAction* TfrmMenu::ItemBarra(const QString& caminho) const { return m_itens->itensBarra.value(caminho); }

QAction* TfrmMenu::ItemMenu(const QString& nomeOuCaminho) const
{
    if (QAction* a = m_itens->nomeados.value(nomeOuCaminho.toLower()))
        return a;
    if (QAction* a = m_itens->itensMenu.value(nomeOuCaminho))
        return a;
    if (QMenu* m = m_itens->submenus.value(nomeOuCaminho))
        return m->menuAction();
    return nullptr;
}

QAction* TfrmMenu::ItemVisualizar(const QString& nome) const { return m_itens->visualizarItens.value(nome.toLower()); }

// ------------------------------------------------------------------ gating

void TfrmMenu::AplicaPermissoes()
{
    // 1. Menu: an item with a permission number follows it and hides its sub-items' rules.
    std::function<void(QMenu*)> percorre = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                continue;
            const int tag = TagDe(a);
            if (TagPermissao(tag))
                a->setEnabled(TemPermissao(tag));
            else if (a->menu())
                percorre(a->menu());
        }
    };
    percorre(m_itens->principal);

    // 2. Top-level toolbar items; 3. drop-down items.
    for (std::size_t i = 0; i < QtdeBarrasFerramentas; ++i)
        for (QAction* a : Barra(U(BarrasFerramentas[i].nome))->actions()) {
            const int tag = TagDe(a);
            if (TagPermissao(tag))
                a->setVisible(TemPermissao(tag));
        }
    for (std::size_t s = 0; s < QtdeSubmenusBarras; ++s)
        for (auto it = m_itens->menusBarra.cbegin(); it != m_itens->menusBarra.cend(); ++it) {
            if (!it.key().endsWith(QStringLiteral(" > ") + U(SubmenusBarras[s])))
                continue;
            for (QAction* a : it.value()->actions()) {
                const int tag = TagDe(a);
                if (TagPermissao(tag))
                    a->setEnabled(TemPermissao(tag));
            }
        }

    // 4. A toolbar with no visible item is closed.
    for (std::size_t i = 0; i < QtdeBarrasFerramentas; ++i) {
        QToolBar* tb = Barra(U(BarrasFerramentas[i].nome));
        bool algum = false;
        for (QAction* a : tb->actions())
            if (!a->isSeparator() && a->isVisible() && a != m_btAlert)
                algum = true;
        if (!algum)
            FechaBarra(tb);
    }

    // 5. Equipment: Oracle always, PostgreSQL only for the software kind 'T'.
    QAction* equipamentos = ItemMenu(QStringLiteral("Equipamentos1"));
    QAction* tiposEquip = ItemMenu(QStringLiteral("TiposdeEquipamentos1"));
    QAction* equip = m_itens->nomeados.value(QStringLiteral("equip"));
    QAction* tipoEquip = m_itens->nomeados.value(QStringLiteral("tipoequip"));
    auto mostraEquip = [&](bool v) {
        for (QAction* a : {equipamentos, tiposEquip, equip})
            if (a)
                a->setVisible(v);
        if (tipoEquip)
            tipoEquip->setVisible(v && TemPermissao(221));
    };
    if (TipoBancoSessao == 0) {
        mostraEquip(true);
    } else {
        mostraEquip(false);
        QString tipsoft;
        if (ConexaoPadrao() && ConexaoPadrao()->Connected()) {
            try {
                TZQuery q(ConexaoPadrao());
                q.SQL().Add(QStringLiteral("SELECT TIPSOFT FROM ZV_CFG"));
                q.Open();
                if (!q.Eof())
                    tipsoft = q.FieldByName(QStringLiteral("TIPSOFT")).AsString();
            } catch (const Exception&) {
                // A database without the configuration row keeps the equipment hidden.
            }
        }
        if (tipsoft == QLatin1String("T"))
            mostraEquip(true);
    }

    // 6. Verticals kept by the session start.
    auto visivel = [this](const char* nome, bool v) {
        if (QAction* a = ItemMenu(U(nome)))
            a->setVisible(v);
    };
    visivel("MenuPostos", PostoAtivo);
    visivel("MenuCombustiveis", PostoAtivo);
    visivel("Avisos", PostoAtivo);
    if (QAction* a = m_itens->nomeados.value(QStringLiteral("tbavisos")))
        a->setVisible(PostoAtivo);
    visivel("FilmesFotograficos", FilmesFotograficosAtivo);
    visivel("MenuIntegraoPDA", IntegracaoPDAAtiva);
    visivel("Farmacia1", FarmaciaAtiva);
    if (!NomeClassificacao.isNull()) {
        if (QAction* a = Acao(QStringLiteral("acCDCLA")))
            a->setText(NomeClassificacao);
        if (QAction* a = ItemMenu(QStringLiteral("Produtos > Classificação")))
            a->setText(NomeClassificacao);
        if (QAction* a = ItemBarra(QStringLiteral("Produtos > Classificação")))
            a->setText(NomeClassificacao);
    }
    // The queries of the BI add-on: menu and toolbar stay visible, usable only by its users.
    m_itens->consultas->setEnabled(UsaBI);
    m_itens->pnlConsultas->setEnabled(UsaBI);
    if (!LayoutNovo())
        AplicaBarrasVisiveis();
    DesenhaArvore();
}

void TfrmMenu::AplicaHabilitacaoAtivacao()
{
    if (QAction* a = ItemMenu(QStringLiteral("MenuAutorizaPedidos")))
        a->setEnabled(TemPermissao(73) || TemPermissao(264));
    if (QAction* a = ItemMenu(QStringLiteral("ProdutosAplicaPreco")))
        a->setEnabled(TemPermissao(70) || TemPermissao(318));
}

void TfrmMenu::FechaBarra(QToolBar* barra)
{
    for (std::size_t i = 0; i < QtdeBarrasFerramentas; ++i)
        if (Barra(U(BarrasFerramentas[i].nome)) == barra)
            if (QAction* v = ItemVisualizar(U(BarrasFerramentas[i].itemVisualizar)))
                v->setChecked(false);
    if (!LayoutNovo())
        AplicaBarrasVisiveis();
}

// ------------------------------------------------------------------ commands

bool TfrmMenu::ExisteFuncionalidadeUsoGeral(const QString& codigo, bool maiusculas)
{
    TZQuery q(ConexaoPadrao());
    q.SQL().Add(maiusculas ? QStringLiteral("SELECT NOMFUN FROM ZV_FUN WHERE UPPER(NOMFUN) = :COD")
                           : QStringLiteral("SELECT NOMFUN FROM ZV_FUN WHERE NOMFUN = :COD"));
    q.ParamByName(QStringLiteral("COD")).SetValue(codigo);
    q.Open();
    const bool existe = !q.Eof();
    q.Close();
    return existe;
}

void TfrmMenu::ExecutaAcao(const QString& nome)
{
    const TAcaoPrincipal* a = nullptr;
    for (std::size_t i = 0; i < QtdeAcoesPrincipais && !a; ++i)
        if (U(AcoesPrincipais[i].nome).compare(nome, Qt::CaseInsensitive) == 0)
            a = &AcoesPrincipais[i];
    if (!a)
        return;
    try {
        ExecutaComando(*a);
    } catch (const std::exception& e) {
        TratarExcecao(e);
    }
}

void TfrmMenu::ExecutaComando(const TAcaoPrincipal& a)
{
    for (const TTesteFuncionalidade* f : {&a.funcao1, &a.funcao2}) {
        if (f->tipo == TTesteFuncao::Nenhum)
            continue;
        const QString codigo = U(f->codigo);
        const bool existe = f->tipo == TTesteFuncao::Existe ? ExisteFuncionalidade(codigo)
                                                             : ExisteFuncionalidadeUsoGeral(codigo, f->tipo == TTesteFuncao::ConsultaMaiusculas);
        if (!existe) {
            MostraMensagem(U(f->mensagem), AvisoTitulo, 1);
            return;
        }
    }
    if (a.somenteOracle && TipoBancoSessao != 0) {
        MostraMensagem(QStringLiteral("Opção disponível somente para banco de dados Oracle"), AvisoTitulo, 1);
        return;
    }
    if (!PermissaoDoComando(a, TemPermissao)) {
        MostraMensagem(U(a.mensagem), AvisoTitulo, 1);
        return;
    }
    const QString form = U(a.formulario);
    switch (a.execucao) {
    case TExecucao::Abre:
        AbreFormulario(form);
        break;
    case TExecucao::Modal:
        MostraModal(form);
        break;
    case TExecucao::ModalUnico: {
        QWidget* w = m_itens->unicos.value(form.toLower());
        if (!w) {
            TFabricaJanela f = FabricaJanela(form);
            if (!f)
                return;
            w = f(this);
            if (!w)
                return;
            w->setObjectName(form);
            m_itens->unicos.insert(form.toLower(), w);
        }
        if (auto* d = qobject_cast<QDialog*>(w))
            d->exec();
        else
            w->show();
        break;
    }
    case TExecucao::MetodoInicial: {
        QObject* alvo = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().compare(form, Qt::CaseInsensitive) == 0)
                alvo = w;
        if (!alvo)
            return;
        const QByteArray metodo = a.metodo;
        if (a.argumento >= 0)
            QMetaObject::invokeMethod(alvo, metodo.constData(), Q_ARG(int, a.argumento));
        else
            QMetaObject::invokeMethod(alvo, metodo.constData());
        break;
    }
    case TExecucao::Nada:
        break;
    case TExecucao::Mensagem:
        MostraMensagem(U(a.mensagem), AvisoTitulo, 1);
        break;
    case TExecucao::AlternaMenu: {
        const auto lista = m_mdi->subWindowList();
        for (int i = lista.size() - 1; i >= 0; --i)
            lista[i]->showMinimized();
        AlternaLayout();
        break;
    }
    case TExecucao::TrocaUsuario:
        if (AoTrocarUsuario)
            AoTrocarUsuario();
        break;
    case TExecucao::TemaClaro:
        AplicaTema(true);
        break;
    case TExecucao::TemaEscuro:
        AplicaTema(false);
        break;
    case TExecucao::Cambio:
        if (CacheMoedas.descricoes.isEmpty())
            MostraMensagem(U(a.mensagem), AvisoTitulo, 1);
        else
            AbreFormulario(form);
        break;
    case TExecucao::AtualizaNFe: {
        TZQuery q(ConexaoPadrao());
        q.SQL().Add(QStringLiteral("SELECT SISDFE FROM ZV_CFG"));
        q.Open();
        const QString sisdfe = q.Eof() ? QString() : q.FieldByName(QStringLiteral("SISDFE")).AsString().trimmed();
        q.Close();
        if (sisdfe == QLatin1String("1"))
            AbreFormulario(form);
        else if (sisdfe == QLatin1String("0"))
            MostraMensagem(QStringLiteral("Atualização de status de NF-e não permitida quando Mensageria utilizada for Zelvar Middleware."),
                           AvisoTitulo, 0);
        else
            throw EEnumeradorInvalido(QStringLiteral("Mensageria para Documento Fiscal Eletrônico inválida."));
        break;
    }
    }
}

void TfrmMenu::MostraModal(const QString& nome)
{
    TFabricaJanela f = FabricaJanela(nome);
    if (!f)
        return;
    QWidget* w = f(this);
    if (!w)
        return;
    if (w->objectName().isEmpty())
        w->setObjectName(nome);
    QPointer<QWidget> janela(w);
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
    } else {
        w->setWindowFlag(Qt::Window, true);
        w->setWindowModality(Qt::ApplicationModal);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QEventLoop laco;
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, &laco, &QEventLoop::quit);
        w->setProperty("zvLacoModal", QVariant::fromValue(static_cast<QObject*>(&laco)));
        w->show();
        laco.exec();
    }
    delete janela.data();
}

// ------------------------------------------------------------------ dispatcher

QWidget* TfrmMenu::LocalizaFormulario(const QString& nome) const
{
    for (QMdiSubWindow* s : m_mdi->subWindowList())
        if (s->widget() && s->widget()->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return s->widget();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// True when the window is an MDI child of the main window; a minimised one is restored.
static bool VerificaFormAberto(QMdiArea* mdi, QWidget* w)
{
    for (QMdiSubWindow* s : mdi->subWindowList())
        if (s->widget() == w) {
            if (s->isMinimized())
                s->showNormal();
            return true;
        }
    return false;
}

void TfrmMenu::SetaTamanhoSplitterLocal(QWidget* form)
{
    for (QSplitter* s : form->findChildren<QSplitter*>()) {
        s->setChildrenCollapsible(false);
        for (int i = 0; i < s->count(); ++i) {
            QWidget* w = s->widget(i);
            if (s->orientation() == Qt::Horizontal)
                w->setMinimumWidth(std::max(w->minimumWidth(), 20));
            else
                w->setMinimumHeight(std::max(w->minimumHeight(), 20));
        }
    }
}

void TfrmMenu::AbreFormulario(const QString& nome)
{
    TCursorEspera cursor;
    const QString n = nome.toLower();
    QWidget* w = LocalizaFormulario(n);
    if (w) {
        if (VerificaFormAberto(m_mdi, w)) {
            for (QMdiSubWindow* s : m_mdi->subWindowList())
                if (s->widget() == w) {
                    m_mdi->setActiveSubWindow(s);
                    s->raise();
                }
        }
    } else {
        QString entrada;
        for (std::size_t i = 0; i < QtdeFormulariosDespachante && entrada.isEmpty(); ++i)
            if (U(FormulariosDespachante[i]).toLower() == n)
                entrada = U(FormulariosDespachante[i]);
        if (entrada.isEmpty())
            return;
        TFabricaJanela fabrica = FabricaJanela(entrada);
        if (!fabrica)
            return; // a window not built in this program opens nothing
        QWidget* novo = fabrica(nullptr);
        if (!novo)
            return;
        if (novo->objectName().isEmpty())
            novo->setObjectName(entrada);
        bool mdiProprio = false;
        for (const char* m : NomesMdiProprio)
            if (n == QLatin1String(m))
                mdiProprio = true;
        const bool comum = !mdiProprio && (qobject_cast<QDialog*>(novo) || novo->property("JanelaComum").toBool());
        if (n == QLatin1String("frmmangrade"))
            QMetaObject::invokeMethod(novo, "DefineModo", Q_ARG(int, 1), Q_ARG(QString, QStringLiteral("União de Grades")));
        w = novo;
        if (!comum) {
            const QSize tamanho = novo->testAttribute(Qt::WA_Resized) ? novo->size() : novo->sizeHint();
            QMdiSubWindow* sub = m_mdi->addSubWindow(novo);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->setWindowIcon(ImagemPrincipal(ImagemDaTela(novo->objectName())));
            sub->show();
            // The window keeps its own size inside the frame, centred in the work area; one
            // larger than the area takes the area (down to its layout's minimum) and opens at
            // its top-left corner, so that its key fields and buttons are in view.
            const QSize area = m_mdi->viewport()->size();
            sub->resize((tamanho + (sub->size() - novo->size())).boundedTo(area));
            sub->move(qMax(0, (area.width() - sub->width()) / 2), qMax(0, (area.height() - sub->height()) / 2));
            m_mdi->setActiveSubWindow(sub);
            LigaErrosDataSets(novo);
        }
    }
    if (ConfigSalvaGridLocal)
        ConfigSalvaGridLocal(w);
    SetaTamanhoSplitterLocal(w);
    m_formAtual = w;
    CriaBotao(w->windowTitle(), w->objectName());
}

void TfrmMenu::LigaErrosDataSets(QWidget* form)
{
    for (TZQuery* q : form->findChildren<TZQuery*>(QString(), Qt::FindDirectChildrenOnly))
        q->OnErrorAtualizacao = TrataErroAtualizacao;
}

// ------------------------------------------------------------------ task bar

void TfrmMenu::CriaBotao(const QString& caption, const QString& nome)
{
    if (BotaoTarefa(nome))
        return;
    auto* bt = new QToolButton(m_barraTarefas);
    bt->setObjectName(nome);
    bt->setText(CaptionBotao(caption));
    bt->setToolTip(caption);
    bt->setIcon(ImagemPrincipal(ImagemDaTela(nome)));
    bt->setIconSize(QSize(16, 16));
    bt->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bt->setFixedWidth(160);
    bt->setCheckable(true);
    bt->setStyleSheet(QStringLiteral("QToolButton { text-align: left; background: %1; color: white; border: 1px solid %2; border-radius: 3px; }"
                                     "QToolButton:checked { background: %3; color: black; border: 1px solid %4; }")
                          .arg(CorBgr(0xD3C0AB), CorBgr(0xFF8080), CorBgr(0xC1EAFF), CorBgr(0x0080FF)));
    m_barraTarefas->addWidget(bt);
    m_itens->grupoTarefas->addButton(bt);
    bt->setChecked(true);
    connect(bt, &QToolButton::clicked, this, [this, nome] { MudaFormAtivo(nome); });
    if (QWidget* w = LocalizaFormulario(nome)) {
        connect(w, &QObject::destroyed, this, [this, nome] { RemoveBotao(nome); });
        m_itens->ligados.append(w);
    }
}

QToolButton* TfrmMenu::BotaoTarefa(const QString& nome) const
{
    for (QToolButton* b : m_barraTarefas->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (b->objectName() == nome)
            return b;
    return nullptr;
}

QList<QToolButton*> TfrmMenu::BotoesTarefa() const
{
    QList<QToolButton*> r;
    for (QAbstractButton* b : m_itens->grupoTarefas->buttons())
        r.append(static_cast<QToolButton*>(b));
    return r;
}

void TfrmMenu::RemoveBotao(const QString& nome)
{
    if (QToolButton* b = BotaoTarefa(nome)) {
        m_itens->grupoTarefas->removeButton(b);
        for (QAction* a : m_barraTarefas->actions())
            if (m_barraTarefas->widgetForAction(a) == b) {
                m_barraTarefas->removeAction(a);
                break;
            }
        b->deleteLater();
        b->setObjectName(QString());
    }
}

void TfrmMenu::MudaFormAtivo(const QString& nome)
{
    for (QMdiSubWindow* s : m_mdi->subWindowList())
        if (s->widget() && s->widget()->objectName() == nome) {
            if (s->isMinimized())
                s->showNormal();
            m_mdi->setActiveSubWindow(s);
            s->raise();
            FechaPainelMenu();
            return;
        }
    // A window of its own (not a child of the work area) comes to the front when shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->objectName() == nome && w->isVisible()) {
            if (w->isMinimized())
                w->showNormal();
            w->raise();
            w->activateWindow();
            FechaPainelMenu();
        }
    AtualizaBotoesTarefa();
}

void TfrmMenu::AtualizaBotoesTarefa()
{
    QMdiSubWindow* ativa = m_mdi->activeSubWindow();
    const QString nome = ativa && ativa->widget() ? ativa->widget()->objectName() : QString();
    QToolButton* alvo = nome.isEmpty() ? nullptr : BotaoTarefa(nome);
    m_itens->grupoTarefas->setExclusive(false);
    for (QAbstractButton* b : m_itens->grupoTarefas->buttons())
        b->setChecked(b == alvo);
    m_itens->grupoTarefas->setExclusive(true);
}

// ------------------------------------------------------------------ tree menu

int TfrmMenu::ImagemDaTela(const QString& nomeForm)
{
    int imagem = -1;
    bool achou = false;
    for (std::size_t i = 0; i < QtdeMenuZelvar; ++i)
        if (U(MenuZelvar[i].FormName) == nomeForm) {
            imagem = MenuZelvar[i].ImageIndex;
            achou = true;
        }
    return (!achou || imagem == -1) ? 30 : imagem;
}

void TfrmMenu::CriaPainelArvore()
{
    m_pnMenu = new QFrame(centralWidget());
    m_pnMenu->setObjectName(QStringLiteral("pn_menu"));
    m_pnMenu->setFrameShape(QFrame::StyledPanel);
    m_pnMenu->setAutoFillBackground(true);
    m_pnMenu->hide();
    auto* vl = new QVBoxLayout(m_pnMenu);
    vl->setContentsMargins(2, 2, 2, 2);
    vl->setSpacing(0);
    m_itens->pnSub = new QFrame(m_pnMenu);
    m_itens->pnSub->setObjectName(QStringLiteral("pn_sub"));
    m_itens->pnSub->setAutoFillBackground(true);
    auto* vs = new QVBoxLayout(m_itens->pnSub);
    vs->setContentsMargins(0, 0, 0, 0);
    vs->setSpacing(2);
    m_itens->pnlConsultas = new QFrame(m_itens->pnSub);
    m_itens->pnlConsultas->setObjectName(QStringLiteral("pnl_consultas"));
    m_itens->pnlConsultas->setAutoFillBackground(true);
    auto* hc = new QHBoxLayout(m_itens->pnlConsultas);
    hc->setContentsMargins(2, 2, 2, 2);
    auto* btConsultas = new QToolButton(m_itens->pnlConsultas);
    btConsultas->setObjectName(QStringLiteral("tbConsultas"));
    btConsultas->setText(QStringLiteral("Consultas"));
    btConsultas->setMenu(m_itens->consultas);
    btConsultas->setPopupMode(QToolButton::InstantPopup);
    hc->addWidget(btConsultas);
    hc->addStretch();
    vs->addWidget(m_itens->pnlConsultas);
    m_arvore = new QTreeWidget(m_itens->pnSub);
    m_arvore->setObjectName(QStringLiteral("TreeMenu"));
    m_arvore->setHeaderHidden(true);
    m_arvore->setRootIsDecorated(false);
    m_arvore->setIndentation(19);
    m_arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_arvore->setCursor(Qt::PointingHandCursor);
    m_arvore->setIconSize(QSize(16, 16));
    m_arvore->setExpandsOnDoubleClick(false);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    m_arvore->setFont(f);
    vs->addWidget(m_arvore, 1);
    vl->addWidget(m_itens->pnSub, 1);
    m_itens->imagemRodape = new QLabel(m_pnMenu);
    m_itens->imagemRodape->setObjectName(QStringLiteral("Image1"));
    m_itens->imagemRodape->setAlignment(Qt::AlignCenter);
    m_itens->imagemRodape->setText(NomeModulo);
    vl->addWidget(m_itens->imagemRodape);

    connect(m_arvore, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* atual, QTreeWidgetItem*) {
        if (!atual)
            return;
        const int linha = atual->data(0, Qt::UserRole).toInt();
        m_acaoSelecionada = U(MenuZelvar[linha - 1].ActionName);
        if (!LinhaDisponivel(atual->text(0)))
            m_acaoSelecionada.clear();
    });
    connect(m_arvore, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        // The item under the pointer becomes the selected one first, as the click selects it.
        if (item && m_arvore->currentItem() != item)
            m_arvore->setCurrentItem(item);
        if (item && item->childCount() > 0)
            item->setExpanded(!item->isExpanded() && item->foreground(0).color() != QColor(0x80, 0x80, 0x80));
        CliqueArvore();
    });
    connect(m_arvore, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (item->foreground(0).color() == QColor(0x80, 0x80, 0x80))
            QTimer::singleShot(0, m_arvore, [item] { item->setExpanded(false); });
    });
    m_arvore->installEventFilter(this);
}

bool TfrmMenu::eventFilter(QObject* obj, QEvent* e)
{
    if (obj == m_arvore && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            CliqueArvore();
            return true;
        }
    }
    if (obj->objectName() == QLatin1String("lb_link") && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) {
        const QString cor = e->type() == QEvent::Enter ? QStringLiteral("red") : QStringLiteral("blue");
        static_cast<QLabel*>(obj)->setText(QStringLiteral("<a href=\"#\" style=\"color: %1\">Novidades</a>").arg(cor));
    }
    if (e->type() == QEvent::Close) {
        if (QObject* laco = obj->property("zvLacoModal").value<QObject*>())
            QMetaObject::invokeMethod(laco, "quit", Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(obj, e);
}

void TfrmMenu::MontaMenuArvore()
{
    int ultimaLinha[6] = {0, 0, 0, 0, 0, 0};
    QPixmap vazio(16, 16);
    vazio.fill(Qt::transparent);
    const QIcon semImagem(vazio);
    QList<QTreeWidgetItem*> nos;
    m_arvore->setUpdatesEnabled(false);
    m_arvore->blockSignals(true);
    m_arvore->clear();
    for (std::size_t i = 0; i < QtdeMenuZelvar; ++i) {
        const TMenuZelvar& r = MenuZelvar[i];
        const int linha = int(i) + 1;
        QTreeWidgetItem* item;
        if (r.Level == 0)
            item = new QTreeWidgetItem(m_arvore);
        else
            item = new QTreeWidgetItem(nos[ultimaLinha[r.Level - 1] - 1]);
        ultimaLinha[r.Level] = linha;
        item->setText(0, U(r.Caption));
        // Rows without a picture keep their text in line with the others.
        item->setIcon(0, r.ImageIndex >= 0 ? ImagemPrincipal(r.ImageIndex) : semImagem);
        item->setData(0, Qt::UserRole, linha);
        nos.append(item);
    }
    m_arvore->collapseAll();
    m_arvore->blockSignals(false);
    m_arvore->setUpdatesEnabled(true);
    DesenhaArvore();
}

bool TfrmMenu::LinhaDisponivel(const QString& caption) const
{
    struct TRegra {
        const char* caption;
        const char* item;
    };
    static const TRegra regras[] = {{"Equipamentos", "Equipamentos1"},
                                    {"Tipos de Equipamentos", "TiposdeEquipamentos1"},
                                    {"Aviso", "Avisos"},
                                    {"Filmes Fotográficos", "FilmesFotograficos"},
                                    {"PDA", "MenuIntegraoPDA"}};
    for (const TRegra& r : regras)
        if (caption == U(r.caption)) {
            QAction* a = ItemMenu(U(r.item));
            return a && a->isVisible();
        }
    return true;
}

void TfrmMenu::DesenhaArvore()
{
    struct TRegra {
        const char* caption;
        const char* item;
        bool recolhe;
    };
    static const TRegra regras[] = {{"Cheque-Troco", "MenuPostos", true},
                                    {"Combustíveis", "MenuCombustiveis", true},
                                    {"Farmácia", "Farmacia1", true},
                                    {"Equipamentos", "Equipamentos1", false},
                                    {"Tipos de Equipamentos", "TiposdeEquipamentos1", false},
                                    {"Aviso", "Avisos", false},
                                    {"Filmes Fotográficos", "FilmesFotograficos", false},
                                    {"PDA", "MenuIntegraoPDA", false}};
    QTreeWidgetItemIterator it(m_arvore);
    const QBrush cinza(QColor(0x80, 0x80, 0x80));
    while (*it) {
        QTreeWidgetItem* item = *it;
        bool apagado = false;
        bool recolhe = false;
        for (const TRegra& r : regras)
            if (item->text(0) == U(r.caption)) {
                QAction* a = ItemMenu(U(r.item));
                if (a && !a->isVisible()) {
                    apagado = true;
                    recolhe = r.recolhe;
                }
            }
        item->setForeground(0, apagado ? cinza : QBrush(Qt::black));
        if (recolhe)
            item->setExpanded(false);
        ++it;
    }
}

void TfrmMenu::SelecionaLinhaArvore(int linha)
{
    QTreeWidgetItemIterator it(m_arvore);
    while (*it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == linha) {
            m_arvore->setCurrentItem(*it);
            return;
        }
        ++it;
    }
}

void TfrmMenu::CliqueArvore()
{
    if (m_acaoSelecionada.isEmpty())
        return;
    m_imgMenuCom->setVisible(LayoutNovo());
    m_imgMenuSem->hide();
    m_pnMenu->hide();
    QAction* acao = Acao(m_acaoSelecionada);
    if (!acao)
        return;
    const int tag = TagDe(acao);
    if (tag != 0 && !TemPermissao(tag)) {
        MostraMensagem(QStringLiteral("Usuário sem a permissão: ") + QString::number(tag), AvisoTitulo, 1);
        return;
    }
    ExecutaAcao(acao->objectName());
}

bool TfrmMenu::PainelMenuVisivel() const { return m_pnMenu->isVisibleTo(const_cast<TfrmMenu*>(this)); }

void TfrmMenu::AbrePainelMenu()
{
    m_imgMenuSem->show();
    m_imgMenuCom->hide();
    AjustaGeometria();
    const int limite = height() - 177;
    int altura = 1;
    // The panel grows by steps of 50 to the first multiple of 50 above the limit.
    if (altura <= limite)
        altura = (limite / 50 + 1) * 50;
    m_pnMenu->setFixedHeight(altura);
    m_pnMenu->show();
    m_pnMenu->raise();
    m_arvore->setFocus();
    if (QTreeWidgetItem* primeiro = m_arvore->topLevelItem(0)) {
        m_arvore->setCurrentItem(primeiro);
        primeiro->setExpanded(false);
    }
    m_acaoSelecionada.clear();
}

void TfrmMenu::FechaPainelMenu()
{
    m_imgMenuCom->setVisible(LayoutNovo());
    m_imgMenuSem->hide();
    m_pnMenu->hide();
}

// ------------------------------------------------------------------ layouts and toolbars

bool TfrmMenu::LayoutNovo() const { return m_layoutNovo; }

void TfrmMenu::MostraMenusClassicos(bool mostra)
{
    for (QMenu* m : {m_itens->principal, m_itens->consultas, m_itens->editar, m_itens->janela, m_itens->ajuda, m_itens->visualizar})
        m->menuAction()->setVisible(mostra);
    menuBar()->setVisible(mostra);
    for (std::size_t i = 0; i < QtdeBarrasFerramentas; ++i)
        Barra(U(BarrasFerramentas[i].nome))->setVisible(mostra && ItemVisualizar(U(BarrasFerramentas[i].itemVisualizar))->isChecked());
    m_tbDock1->setVisible(mostra && ItemVisualizar(QStringLiteral("mn_link"))->isChecked());
}

void TfrmMenu::AplicaLayout()
{
    m_pnLayoutTopo->setVisible(m_layoutNovo);
    if (m_layoutNovo) {
        m_imgMenuCom->show();
        m_imgMenuSem->hide();
        MostraMenusClassicos(false);
    } else {
        m_imgMenuCom->hide();
        m_imgMenuSem->hide();
        m_pnMenu->hide();
        MostraMenusClassicos(true);
        QSettings ini(ObtemArquivoIni(), QSettings::IniFormat);
        LeBarras(ini);
    }
    AplicaBarrasVisiveis();
}

void TfrmMenu::AlternaLayout()
{
    m_layoutNovo = !m_layoutNovo;
    AplicaLayout();
}

void TfrmMenu::AplicaBarrasVisiveis()
{
    for (std::size_t i = 0; i < QtdeBarrasFerramentas; ++i)
        Barra(U(BarrasFerramentas[i].nome))->setVisible(!m_layoutNovo && ItemVisualizar(U(BarrasFerramentas[i].itemVisualizar))->isChecked());
    m_tbDock1->setVisible(!m_layoutNovo && ItemVisualizar(QStringLiteral("mn_link"))->isChecked());
    m_barraTarefas->setVisible(ItemVisualizar(QStringLiteral("mm_TaskBar"))->isChecked());
}

namespace {
const char* const ChaveTaskBar = "TaskBar";
const char* const ChaveLink = "Link";
QString NomeDock(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::LeftToolBarArea:
        return QStringLiteral("TBDockEsq");
    case Qt::RightToolBarArea:
        return QStringLiteral("TBDockDir");
    case Qt::BottomToolBarArea:
        return QStringLiteral("TBDockBotton");
    default:
        return QStringLiteral("TBDockTop");
    }
}
Qt::ToolBarArea AreaDock(const QString& nome)
{
    if (nome == QLatin1String("TBDockEsq"))
        return Qt::LeftToolBarArea;
    if (nome == QLatin1String("TBDockDir"))
        return Qt::RightToolBarArea;
    if (nome == QLatin1String("TBDockBotton"))
        return Qt::BottomToolBarArea;
    return Qt::TopToolBarArea;
}
} // namespace

void TfrmMenu::LeBarras(QSettings& ini)
{
    ini.beginGroup(QStringLiteral("BARRAS"));
    for (std::size_t i = 0; i < QtdeBarrasFerramentas; ++i)
        ItemVisualizar(U(BarrasFerramentas[i].itemVisualizar))->setChecked(ini.value(U(BarrasFerramentas[i].chave), true).toBool());
    ItemVisualizar(QStringLiteral("mn_link"))->setChecked(ini.value(U(ChaveLink), true).toBool());
    ItemVisualizar(QStringLiteral("mm_TaskBar"))->setChecked(ini.value(U(ChaveTaskBar), true).toBool());
    ini.endGroup();

    // Positions: dock, row and position of every toolbar that has them.
    struct TPosicao {
        QToolBar* barra;
        Qt::ToolBarArea area;
        int linha;
        int pos;
    };
    QList<TPosicao> posicoes;
    for (std::size_t i = 0; i < QtdeBarrasFerramentas; ++i) {
        QToolBar* tb = Barra(U(BarrasFerramentas[i].nome));
        const QString secao = QStringLiteral("POSICOES") + tb->objectName();
        if (!ini.childGroups().contains(secao))
            continue;
        ini.beginGroup(secao);
        posicoes.append({tb, AreaDock(ini.value(QStringLiteral("DockedTo")).toString()), ini.value(QStringLiteral("DockRow"), 0).toInt(),
                         ini.value(QStringLiteral("DockPos"), 0).toInt()});
        ini.endGroup();
    }
    if (!posicoes.isEmpty()) {
        std::stable_sort(posicoes.begin(), posicoes.end(), [](const TPosicao& a, const TPosicao& b) {
            if (a.area != b.area)
                return a.area < b.area;
            return a.linha != b.linha ? a.linha < b.linha : a.pos < b.pos;
        });
        Qt::ToolBarArea area = Qt::NoToolBarArea;
        int linha = -1;
        for (const TPosicao& p : posicoes) {
            removeToolBar(p.barra);
            if (p.area == area && p.linha != linha)
                addToolBarBreak(p.area);
            addToolBar(p.area, p.barra);
            area = p.area;
            linha = p.linha;
        }
    }
    if (!m_layoutNovo)
        AplicaBarrasVisiveis();
}

void TfrmMenu::GravaBarras(QSettings& ini)
{
    ini.beginGroup(QStringLiteral("BARRAS"));
    for (std::size_t i = 0; i < QtdeBarrasFerramentas; ++i)
        ini.setValue(U(BarrasFerramentas[i].chave), ItemVisualizar(U(BarrasFerramentas[i].itemVisualizar))->isChecked());
    ini.setValue(U(ChaveLink), ItemVisualizar(QStringLiteral("mn_link"))->isChecked());
    ini.setValue(U(ChaveTaskBar), ItemVisualizar(QStringLiteral("mm_TaskBar"))->isChecked());
    ini.endGroup();
    // Rows are told apart by the toolbars' offsets across the dock.
    for (std::size_t i = 0; i < QtdeBarrasFerramentas; ++i) {
        QToolBar* tb = Barra(U(BarrasFerramentas[i].nome));
        const Qt::ToolBarArea area = toolBarArea(tb);
        const bool horizontal = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
        ini.beginGroup(QStringLiteral("POSICOES") + tb->objectName());
        ini.setValue(QStringLiteral("Rev"), 2000);
        ini.setValue(QStringLiteral("Visible"), ItemVisualizar(U(BarrasFerramentas[i].itemVisualizar))->isChecked());
        ini.setValue(QStringLiteral("DockedTo"), NomeDock(area));
        ini.setValue(QStringLiteral("LastDock"), NomeDock(area));
        ini.setValue(QStringLiteral("DockRow"), horizontal ? tb->y() : tb->x());
        ini.setValue(QStringLiteral("DockPos"), horizontal ? tb->x() : tb->y());
        ini.setValue(QStringLiteral("FloatLeft"), 0);
        ini.setValue(QStringLiteral("FloatTop"), 0);
        ini.endGroup();
    }
}

void TfrmMenu::LeLayout(QSettings& ini)
{
    m_layoutNovo = ini.value(QStringLiteral("MENU/LayoutNovo"), true).toBool();
    AplicaLayout();
}

void TfrmMenu::GravaLayout(QSettings& ini)
{
    ini.setValue(QStringLiteral("MENU/LayoutNovo"), m_layoutNovo);
    ini.setValue(QStringLiteral("GERAL/MenuClaro"), Acao(QStringLiteral("ac_PadraoClaro"))->text() == QLatin1String("Menu Escuro"));
}

bool TfrmMenu::TemaClaro() const { return m_temaClaro; }

void TfrmMenu::AplicaTema(bool claro)
{
    m_temaClaro = claro;
    Acao(QStringLiteral("ac_PadraoClaro"))->setText(claro ? QStringLiteral("Menu Escuro") : QStringLiteral("Menu Claro"));
    const QString fundoMenu = claro ? QStringLiteral("white") : CorBgr(0xCAB399);
    const QString fundoSub = claro ? CorBgr(0xE0D2C2) : CorBgr(0xCAB399);
    m_pnMenu->setStyleSheet(QStringLiteral("QFrame#pn_menu { background: %1; }").arg(fundoMenu));
    m_itens->pnSub->setStyleSheet(QStringLiteral("QFrame#pn_sub, QFrame#pnl_consultas { background: %1; }").arg(fundoSub));
    m_arvore->setStyleSheet(QStringLiteral("QTreeWidget { background: %1; color: black; } QTreeWidget::item:selected { background: %2; color: black; }")
                                .arg(fundoSub, CorBgr(0xFDC7BB)));
    // Banner: a light or dark band with the title.
    const QString banner = claro ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, stop:1 %1)").arg(CorBgr(0xE0D2C2))
                                 : QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #3b5a78, stop:1 %1)").arg(CorBgr(0xCAB399));
    m_pnLayoutTopo->setStyleSheet(QStringLiteral("QFrame#pn_layoutTopo { background: %1; } QLabel { color: %2; background: transparent; }")
                                      .arg(banner, claro ? QStringLiteral("#1d3550") : QStringLiteral("white")));
}

void TfrmMenu::AjustaGeometria()
{
    if (!m_pnMenu || !centralWidget())
        return;
    const int topo = m_imgMenuCom->mapTo(centralWidget(), QPoint(0, 0)).y() + 47;
    m_pnMenu->move(2, topo);
    m_pnMenu->setFixedWidth(280);
    if (m_pnMenu->isVisibleTo(this))
        m_pnMenu->setFixedHeight(std::max(1, height() - 177));
}

void TfrmMenu::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    AjustaGeometria();
}

// ------------------------------------------------------------------ lifecycle and alert

void TfrmMenu::Ativacao()
{
    if (m_ativando)
        return;
    m_ativando = true;
    // What runs on activation may show a modal window (the database alert), and the program
    // may be closed from inside its loop: nothing of this window is touched once it is gone.
    const QPointer<TfrmMenu> viva(this);
    if (!m_primeiraAtivacaoFeita) {
        m_primeiraAtivacaoFeita = true;
        if (AoPrimeiraAtivacao)
            AoPrimeiraAtivacao();
        if (!viva)
            return;
    }
    if (AoAtivar)
        AoAtivar();
    if (!viva)
        return;
    AplicaHabilitacaoAtivacao();
    MontaMenuArvore();
    m_ativando = false;
}

void TfrmMenu::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    AjustaGeometria();
    if (!m_primeiraAtivacaoFeita)
        Ativacao();
}

bool TfrmMenu::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && m_primeiraAtivacaoFeita)
        Ativacao();
    return QMainWindow::event(e);
}

void TfrmMenu::closeEvent(QCloseEvent* e)
{
    if (AoFechar && !AoFechar()) {
        e->ignore();
        return;
    }
    e->accept();
}

void TfrmMenu::tmAlertTimer()
{
    if (!ConexaoPadrao() || !ConexaoPadrao()->Connected())
        return;
    m_tmAlert->stop();
    if (m_problemasNaBase == -1)
        m_problemasNaBase = (VerificaProblemasNaBase && VerificaProblemasNaBase() != 0) ? 1 : 0;
    if (m_problemasNaBase == 1) {
        m_btAlert->setVisible(true);
        m_btAlert->setToolTip(QStringLiteral("O Zelvar Merkanto requer a sua atenção"));
        m_tmAlert->start();
    } else {
        m_btAlert->setVisible(false);
    }
}

void TfrmMenu::btAlertClick()
{
    if (NivelUsuario != 0) {
        MostraMensagem(QStringLiteral("Existem lançamentos não confirmados. Comunique ao administrador do sistema"), AvisoTitulo, 1);
        return;
    }
    m_tmAlert->stop();
    MostraModal(QStringLiteral("frmVeProblemasNaBase"));
}
