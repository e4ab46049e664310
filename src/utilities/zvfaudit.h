#pragma once
// "Auditoria de base de dados" (frmAuditoriaBase, menu Utilitários > Auditoria, permission 138):
// the tree of the 21 consistency checks of TdmAuditoriaBase. A double click runs a check (once
// per opening) and shows its rows, its hint and the time it took; a click shows a check already
// run; "&Todos" (F2) marks the transaction sequence and runs every check not run yet (once it
// has gone through them all it stays off for the window's life); "&Instruções" (F3) and
// "&Resumo" (F4) show the instructions and the summary; Esc closes the window, which discards
// every result. While "&Todos" runs the window repaints but takes no keyboard or mouse input,
// and a close asked meanwhile waits for the end of the run.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TZGrade;
class TdmAuditoriaBase;

class TFrmAuditoriaBase : public QWidget {
    Q_OBJECT
public:
    explicit TFrmAuditoriaBase(QWidget* pai = nullptr);
    ~TFrmAuditoriaBase() override;
    TdmAuditoriaBase* Dm() const { return m_dm; }

    QToolButton *BtnTodos, *BtnInstrucoes, *BtnResumo;
    QTreeWidget* TreeView;
    QStackedWidget* PageControl;
    QWidget *Instrucoes, *Resultado, *Vazio, *PaginaResumo, *Erro;
    QPlainTextEdit *MemoInstrucoes, *Resumo, *MemoErro;
    QProgressBar* ProgressBar;
    QLabel *PanelTitulo, *PanelTempo, *PanelVazio, *Image1, *Dica;
    QWidget* PanelDica;
    TZGrade* ShowGrid;

    void TreeViewDblClick();
    void TreeViewClick();
    void BtnTodosClick();
    void MostraInstrucoes();
    void MostraResumo();
    // Runs one check; false when the title processing before it failed (a full run stops).
    bool Processa(int numero);
    void MostraResultado(int numero);
    // The position of the first node whose code is the number, or -1.
    int LocalizaNo(int numero) const;
    QTreeWidgetItem* No(int indice) const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* MontaBarra();
    QWidget* MontaArvore();
    QWidget* MontaPaginas();
    QWidget* MontaPaginaResultado();
    void DefineFiguraNo(int numero, int figura);
    bool RodaTodos(int total);
    TdmAuditoriaBase* m_dm;
    bool m_rodando = false;      // a full run is under way
    bool m_fecharAoFim = false;  // a close came during the full run
};
