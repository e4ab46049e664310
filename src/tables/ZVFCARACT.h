#pragma once
// TfrmCaracterizacao ("Caracterização de Cadastros", window "frmCaracterizacao", permission
// 175): the characterisation structure of one kind of record at a time.
//
// Left: the kind ("Produtos", "Grade", "Cliente", "Endereço") and the tree of grouping nodes
// (TD_DET). Node changes (new, rename, delete, up, down, a node dragged onto another) are
// written at once, each in its own transaction; ORDDET is the node's position in the pre-order
// listing of the whole tree. A rename or move checks that the row is still as the tree shows
// it and offers to reload the tree otherwise. A node is deleted with the nodes below it and
// the attributes and list entries hanging on them, and only while no value uses them.
// Right: the attributes (TD_CRT) of the selected node and the entries (TD_LCR) of a list
// attribute, pending until O&K (checked, then written in one transaction) or Desfaz. The
// selected node cannot change while attributes are pending.
#include "zvcplcts.h"

#include <QPoint>
#include <QWidget>
#include <functional>

class QComboBox;
class QMenu;
class QAction;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class QGroupBox;
class TdmCaracterizacao;
class TZGrade;

class TfrmCaracterizacao;

// The node tree: nodes dragged onto other nodes (or onto empty space, the root) and the
// attributes of the grid dropped on a node; the list scrolls near its edges while dragging
// and a node held under a drag opens after the window's timer.
class TArvoreCaracterizacao : public TTreePlCts {
    Q_OBJECT
public:
    explicit TArvoreCaracterizacao(TfrmCaracterizacao* janela, QWidget* pai);
    // The node under the last mouse press (null: none).
    QTreeWidgetItem* Pressionado = nullptr;
    QTreeWidgetItem* SobArraste = nullptr;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;

private:
    TfrmCaracterizacao* m_janela;
};

class TfrmCaracterizacao : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCaracterizacao(QWidget* pai = nullptr, TdmCaracterizacao* dm = nullptr);
    ~TfrmCaracterizacao() override;
    TdmCaracterizacao* Dm() const { return m_dm; }

    QComboBox* cb_Tabela;
    QToolBar* tbref;
    QAction *btNovo, *btAcima, *btAbaixo;
    TArvoreCaracterizacao* tv_Detalhes = nullptr;
    QMenu* PopupMenu;
    QAction *mi_Novo, *mi_Renomear, *mi_Excluir, *mi_Expandir;
    QTimer* TimerExpand;
    TZGrade* gd_Caract;
    QPushButton *bt_Inclui, *bt_Exclui;
    QWidget* pnLista;
    TZGrade* gd_Lcr;
    QPushButton *bt_IncLcr, *bt_ExcLcr;
    QPushButton *btDesfaz, *btOK;

    QString Uso() const { return m_uso; }
    qint64 NoAtual() const { return m_noAtual; }
    static qint64 CodigoNo(const QTreeWidgetItem* no);

    // Choosing the kind of record (index of cb_Tabela).
    void DefineTabela(int indice);
    void MontaArvore();
    void FiltraEspecificacoes();
    // Node operations. `pressionado` stands for the node under the last press (null: none).
    void NovoNo(QTreeWidgetItem* pressionado);
    void RenomeiaNo(QTreeWidgetItem* no);
    // The end of a caption's editing (the question, then the write).
    void NoEditado(QTreeWidgetItem* no);
    void ExcluiNo(QTreeWidgetItem* no);
    void MoveNaOrdem(int sentido);
    // Whether a dragged node may be dropped on a target (null: the root).
    bool AceitaSoltar(QTreeWidgetItem* arrastado, QTreeWidgetItem* destino) const;
    void SoltaNo(QTreeWidgetItem* arrastado, QTreeWidgetItem* destino);
    // The selected attributes dropped on a node.
    void SoltaEspecificacoes(QTreeWidgetItem* destino);
    void PreparaMenu(QTreeWidgetItem* pressionado);

    // The attributes and list entries.
    bool Pendente() const;
    void IncluiEspecificacao();
    void ExcluiEspecificacao();
    void IncluiItemLista();
    void ExcluiItemLista();
    void EspecificacaoMudou();
    bool Ok();
    void Desfaz();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void CarregaNos(QTreeWidgetItem* pai, qint64 codigo);
    int Posicao(QTreeWidgetItem* no) const;
    void GravaOrdem(QTreeWidgetItem* no);
    bool ConfirmaEstruturaAlterada();
    void NoMudou(QTreeWidgetItem* atual, QTreeWidgetItem* anterior);
    void HabilitaBotoes();
    bool TipoMudando(const QString& novo);
    void TipoConfirmado();
    void DefineCamposEditaveis();
    bool VerificaEspecificacoes();
    bool VerificaLista();
    TdmCaracterizacao* m_dm;
    QString m_uso;
    qint64 m_noAtual = 0;
    bool m_carregando = false;
    bool m_mudandoNo = false;
    bool m_pendente = false;
    QPoint m_inicioArraste;
};
