#pragma once
// TfrmGeraDistribuicaoEstoque: the MDI window "Distribuição de Estoque - Geração" (component
// name "frmGeraDistribuicaoEstoque", menu Compras > Distribuição > Gerar, permission 283).
//
// A buyer proposes a distribution from the purchase suggestion run in distribution mode
// (Sugestão): the suggestion fills the products and balances of the data module, the
// distribution rule (ZVUGRDIS.h) turns them into movements depot -> branch, and the new
// distribution waits in memory, numbered from SQDIS. A saved one is reopened by its number
// (EditCodigo, or Busca with the search dialog). The buyer edits the movements (origin,
// destination, quantity), removes products of a saved distribution, and saves (O&K, F12, or
// Salvar of the OK menu) in one transaction; Desfaz (Esc) drops the edit. Movements already
// turned into an order ('T') are grey and cannot be changed, deleted, nor their product
// removed.
//
// States: idle (Busca and Sugestão enabled) and editing (Desfaz, OK, the product and
// movement buttons enabled). A refused or failed save stays in editing with every change.
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QToolButton;
class TDMGeraDistribuicaoEstoque;
class TRBPopupMenu;
class TRegProduto;
class TZGrade;
class TZQuery;

class TfrmGeraDistribuicaoEstoque : public QWidget {
    Q_OBJECT
public:
    // Without a data module the window works on the global one, which the suggestion fills.
    explicit TfrmGeraDistribuicaoEstoque(QWidget* pai = nullptr, TDMGeraDistribuicaoEstoque* dm = nullptr);
    ~TfrmGeraDistribuicaoEstoque() override;

    TDMGeraDistribuicaoEstoque* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }

    // Header bar.
    QComboBox* EditFilial;
    QLineEdit* EditCodigo;
    QToolButton *btnBusca, *BtnDesfaz, *BtnSugestao, *OkBtn;
    TRBPopupMenu* rbmenu;
    QAction* Salvar1;
    // The supplier panel (hidden).
    QGroupBox* LayoutPanel1;
    QComboBox* DBComboFILFOR;
    QLineEdit* DBCODFOR;
    QLineEdit* DBNOMFOR;
    QComboBox* luEnd;
    // Products, balances and movements.
    TZGrade *gdProdutos, *gdSaldosEstoque, *gdMovimentacao;
    QToolButton *btnExcluiProduto, *btnIncluiMovimentacao, *btnExcluiMovimentacao;
    // The branch lists of the origin and destination cells.
    QComboBox *cbFilialOrigem, *cbFilialDestino;

    // Handlers.
    void BtnSugestaoClick();
    void EditCodigoExit();
    void btnBuscaClick();
    void btnExcluiProdutoClick();
    void btnIncluiMovimentacaoClick();
    void btnExcluiMovimentacaoClick();
    void OkBtnClick();
    void BtnDesfazClick();
    void DBCODFORExit();
    void DBCODFORCustomDlg();
    void CarregaFornecedor(const QString& filial, const QString& codigo);
    void luEndChange();
    // The rule over the suggestion's records: header row, movements, editing state.
    void DistribuiSugestao(QList<TRegProduto*>& listaA, QList<TRegProduto*>& listaB, const QString& numero);
    // The highest item number of the distribution's stored movements plus 1.
    int ProximoItem(const QString& codfil, const QString& sequen);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void VinculaEventos();
    void FormShow();
    void EstadoOcioso();
    void EstadoEdicao();
    void HabilitaFornecedor(bool habilita);
    void LimpaFornecedor();
    QString ReferenciaAtual() const;
    void FiltraPorProduto();
    void ProdutoAlterado();
    void MovimentoAlterado();
    void CarimbaMovimento();
    void NumeraParaGravar();
    void DevolveNumeros();
    void ValidaFilial(const QString& campo, const QVariant& valor);
    void FormataCampos();

    TDMGeraDistribuicaoEstoque* m_dm;
    bool m_editando = false;
    bool m_mostrada = false;
    int m_suspenso = 0;
};
