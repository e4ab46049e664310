#pragma once
// TfrmProducaoPropria: "Produção Própria" (component name "frmProducaoPropria", menu
// Produtos > Produção Própria), the list of what the store made itself: per row the grade
// item produced (an own product, found with the grade search's own-production filter), the
// quantity and the production period; above it the sub-stock the inputs leave and the one the
// products enter, remembered per user in the local INI file (section <nickname>_ZVFPROPR,
// keys "EstOri" and "EstDes").
//
// "O&K" (F12) posts the whole list at once (GravaProducao): every production numbered, its
// inputs taken out of stock at their cost and the product put in at the inputs' total, in one
// transaction; a successful posting empties the list. Its drop-down: "Salva", or "Salva e
// Imprime" with "Padrão" and the templates of the report folder's "PRODUCAO", which also print
// the productions just posted. The button remembers the last choice (ModoConfirmacao); F12
// pressed in the grid or in a sub-stock list saves and prints. "&Desfaz" (Esc) abandons the
// list after a question; Esc with nothing to undo closes the window.
//
// The launch types of the configuration are checked when the window shows (it closes when
// they are not fit) and again before every posting. Data in TdmProducaoPropria (ZVDPROPR.h).
#include <QString>
#include <QWidget>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;
class TRBPopupMenu;
class TZGrade;
class TZQuery;
class TdmProducaoPropria;

class TfrmProducaoPropria : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProducaoPropria(QWidget* pai = nullptr, TdmProducaoPropria* dm = nullptr);
    ~TfrmProducaoPropria() override;
    TdmProducaoPropria* Dm() const { return m_dm; }

    // Tool bar and the "O&K" drop-down.
    QPushButton* bt_Desfaz;
    QToolButton* bt_Ok;
    TRBPopupMenu* pm_Ok;
    QAction *mi_Salva, *mi_SalvaImprime, *mi_SalvaImprimePadrao;
    // "Dados padrão".
    QComboBox *cb_EstOri, *cb_EstDes;
    // Right tool bar.
    QToolButton *bt_IncluiItem, *bt_ExcluiItem, *bt_Replicar;
    QMenu* pm_Replicar;
    QAction *mi_ReplicarParaTodos, *mi_ReplicarParaMarcados;
    TZGrade* gd_Ppr;

    // 0 nothing chosen yet, 1 save, 3 save and print.
    int ModoConfirmacao() const { return m_modoConfirmacao; }
    // The picture bt_Ok shows (50 nothing chosen, 93 save, 33 save and print).
    int ImagemOk() const { return m_imagemOk; }

    void IniciaProducao();
    void LeIni();
    void GravaIni();
    // The grade search with the own-production filter; the chosen item fills the current row
    // (quantity 1). False when cancelled.
    bool BuscaProduto(const QString& referencia);
    bool ValidaTiposLancamento();
    bool GravaProducao();
    void ImprimeProducao(const QStringList& numeros);

    void bt_IncluiItemClick();
    void bt_ExcluiItemClick();
    void bt_DesfazClick();
    // `sender` is the name of what confirmed: "bt_Ok", "mi_Salva", "mi_SalvaImprimePadrao", a
    // template item, or the control where F12 was pressed.
    void bt_OkClick(const QString& sender);
    void cd_RefproCustomDlg();
    void cd_RefproExit();
    void gd_PprEnter();
    void pm_ReplicarPopup();
    // todos: "Replicar para todos"; otherwise only the rows ticked in "Replicar".
    void bt_ReplicarClick(bool todos);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    // The screen (ZVFPROPR.cpp).
    void MontaTela();
    QWidget* MontaBarra();
    QWidget* MontaDadosPadrao();
    QWidget* MontaBarraDireita();
    void MontaMenuOk();
    void ConfiguraGrade();
    void LigaEventos();
    void FormCreate();
    // F12 and Esc wherever the focus is in the window; true when taken.
    bool FormKeyDown(int tecla, QObject* alvo);
    void MostraImagemOk(int imagem);
    void AtualizaBotoes();
    void AposPost();
    void LimpaControleAtivo();
    // The posting's window side (ZVFPROPRGrava.cpp).
    bool VerificaSubestoques();
    bool VerificaLinhasGrade(const class QDateTime& agora);
    void FocaGrade();

    TdmProducaoPropria* m_dm;
    int m_modoConfirmacao = 0;
    int m_imagemOk = -1;
    bool m_mostrado = false;
    bool m_buscando = false;
    // The template chosen for printing (empty: the built-in layout).
    QString m_modeloImpressao;
};
