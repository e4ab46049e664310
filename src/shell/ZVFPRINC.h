#pragma once
// The program's MDI frame window: work area, classic menu and toolbars, tree menu of the
// new layout, task bar of open windows and the dispatcher that opens windows by name.
// The start-up, login and session save plug in through the hooks below.
#include <QMainWindow>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QSettings;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QFrame;
class QLabel;
class QScrollArea;
class QWidget;
struct TAcaoPrincipal;
struct TBarraFerramentas;

class TfrmMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenu(QWidget* parent = nullptr);
    ~TfrmMenu() override;

    // ---- hooks for the start-up and the session (set by their owners) ----
    // First activation of the window (login and session start).
    std::function<void()> AoPrimeiraAtivacao;
    // Asked when the window is about to close; false keeps it open.
    std::function<bool()> AoFechar;
    // The "Fechar" command (user switch).
    std::function<void()> AoTrocarUsuario;
    // Step of the dispatcher that loads the per-user grid layouts of a window.
    std::function<void(QWidget*)> ConfigSalvaGridLocal;
    // Database-problems check of the alert timer: 1 problems, 0 none (run once per process).
    std::function<int()> VerificaProblemasNaBase;
    // Every activation, after the first one's session start (dates of the period...).
    std::function<void()> AoAtivar;
    // Caption of the products' classification (ZV_CFG.NOME_CLASSIFICACAO), set by the session
    // start before AplicaPermissoes; null keeps the caption.
    QString NomeClassificacao;

    // ---- dispatcher ----
    // Opens (or brings to the front) the window of that component name, any letter case.
    void AbreFormulario(const QString& nome);
    QWidget* FormAtual() const { return m_formAtual.data(); }
    QMdiArea* AreaTrabalho() const { return m_mdi; }
    // The window of that component name among the open ones (case-insensitive), or none.
    QWidget* LocalizaFormulario(const QString& nome) const;
    // The splitters of a window: no collapsing, minimum size 20.
    static void SetaTamanhoSplitterLocal(QWidget* form);

    // ---- actions ----
    // The action of that component name (case-insensitive), or none.
    QAction* Acao(const QString& nome) const;
    // Runs the action's command with every test its handler makes.
    void ExecutaAcao(const QString& nome);
    // The menu item of the classic menu by its component name (e.g. "MenuAutorizaPedidos"),
    // or by its path below "Principal" ("Parceiro > Cadastro").
    QAction* ItemMenu(const QString& nomeOuCaminho) const;
    // A toolbar of the classic layout by its component name ("TBParceiro").
    QToolBar* Barra(const QString& nome) const;
    // The item (button or drop-down entry) of a toolbar by its caption path
    // ("Parceiros > Cadastro", "Parceiros > Outros > Aviso").
    QAction* ItemBarra(const QString& caminho) const;
    // Gating of menus and toolbars by the session's permissions, the equipment rule and
    // the verticals; run after every login.
    void AplicaPermissoes();
    // The two menu items that follow two permissions each; run at every activation.
    void AplicaHabilitacaoAtivacao();

    // ---- tree menu ----
    void MontaMenuArvore();
    QTreeWidget* ArvoreMenu() const { return m_arvore; }
    // The selected action of the tree (ActionName of the selected row, or empty).
    QString AcaoSelecionada() const { return m_acaoSelecionada; }
    // Selects row 1..236 as the tree's OnChange does, then clicks it.
    void SelecionaLinhaArvore(int linha);
    void CliqueArvore();
    void AbrePainelMenu();
    void FechaPainelMenu();
    bool PainelMenuVisivel() const;
    // Picture of a window for its task-bar button (30 when the tree table has none).
    static int ImagemDaTela(const QString& nomeForm);

    // ---- task bar ----
    void CriaBotao(const QString& caption, const QString& nome);
    QToolBar* BarraTarefas() const { return m_barraTarefas; }
    QToolButton* BotaoTarefa(const QString& nome) const;
    QList<QToolButton*> BotoesTarefa() const;
    // Click on a task-bar button: brings its window to the front.
    void MudaFormAtivo(const QString& nome);

    // ---- layouts, toolbars, theme ----
    bool LayoutNovo() const;
    void AplicaLayout();
    void AlternaLayout();
    void AplicaTema(bool claro);
    bool TemaClaro() const;
    void AplicaBarrasVisiveis();
    void LeBarras(QSettings& ini);
    void GravaBarras(QSettings& ini);
    void LeLayout(QSettings& ini);
    void GravaLayout(QSettings& ini);
    // The "Visualizar" item of a toolbar (by its component name, "mm_TaskBar", "mn_link").
    QAction* ItemVisualizar(const QString& nome) const;

    // ---- database-problems alert ----
    QTimer* TimerAlerta() const { return m_tmAlert; }
    QAction* BotaoAlerta() const { return m_btAlert; }
    void tmAlertTimer();
    void btAlertClick();

    // Runs the activation steps (first time: AoPrimeiraAtivacao).
    void Ativacao();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Itens;
    void CriaAcoes();
    void CriaMenu();
    void CriaMenuPrincipal(QMenuBar* mb);
    void NomeiaItensMenu();
    void CriaMenuVisualizar(QMenuBar* mb);
    void CriaMenuEditar(QMenuBar* mb);
    void CriaMenuJanela(QMenuBar* mb);
    void CriaMenuAjuda(QMenuBar* mb);
    void CriaBarras();
    void CriaPainelArvore();
    void FechaBarra(QToolBar* barra);
    void AtualizaBotoesTarefa();
    void RemoveBotao(const QString& nome);
    void AjustaGeometria();
    bool LinhaDisponivel(const QString& caption) const;
    void DesenhaArvore();
    bool ExisteFuncionalidadeUsoGeral(const QString& codigo, bool maiusculas);
    void ExecutaComando(const TAcaoPrincipal& a);
    void MostraModal(const QString& nome);
    void MostraMenusClassicos(bool mostra);
    static void LigaErrosDataSets(QWidget* form);

    QMdiArea* m_mdi = nullptr;
    QPointer<QWidget> m_formAtual;
    Itens* m_itens = nullptr;
    QTreeWidget* m_arvore = nullptr;
    QFrame* m_pnMenu = nullptr;
    QFrame* m_pnLayoutTopo = nullptr;
    QToolButton* m_imgMenuCom = nullptr;
    QToolButton* m_imgMenuSem = nullptr;
    QLabel* m_imgEsquerda = nullptr;
    QLabel* m_imgDireita = nullptr;
    QToolBar* m_tbDock1 = nullptr;
    QToolBar* m_barraTarefas = nullptr;
    QTimer* m_tmAlert = nullptr;
    QAction* m_btAlert = nullptr;
    QString m_acaoSelecionada;
    bool m_temaClaro = false;
    bool m_layoutNovo = true;
    bool m_ativando = false;
    bool m_primeiraAtivacaoFeita = false;
    int m_problemasNaBase = -1;
};

extern TfrmMenu* frmMenu;
