#pragma once
// TfrmManContratos "Manutenção de Contratos por Cliente": every contract of one customer in
// one grid (product, company, validity, monthly value, billing period, grace, status ...),
// with the items of the current contract (a service on a piece of the customer's
// equipment), its coverages (products covered) and its change log in the tabs below.
//
// The user picks the customer (branch and code, or the partner search); with permission 52
// the window enters edit mode (a customer without contracts gets a first new one), without
// it the contracts are only browsed. "O&K" (F12) validates every contract (Grava) and
// writes contracts, items and coverages in one transaction; "&Desfaz" (Esc) drops the
// changes. Cancelling a stored contract needs a supervisor's consent (permission 53).
// Typing a reference, a document or an equipment code into a cell and leaving it runs its
// look-up at once, so a save that follows sees its result.
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolButton;
class TSequence;
class TZField;
class TZGrade;
class TZQuery;
class TdmManContratos;

class TfrmManContratos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmManContratos(QWidget* pai = nullptr, TdmManContratos* dm = nullptr);
    ~TfrmManContratos() override;

    TdmManContratos* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }
    QString FilialCliente() const { return m_filcli; }
    QString CodigoCliente() const { return m_codcli; }
    bool AtualizacaoSuspensa() const { return m_rolando; }

    QComboBox* cmbFilial;
    QLineEdit *EditCodigo, *edNome, *edSobrenome;
    QToolButton* btCodigo;
    QPushButton *btBusca, *btDesfaz, *btOK;
    TZGrade* GridContratos;
    QToolButton *btInsereItens, *btApagaItens, *btZoom;
    QWidget* pnDetalhes;
    QLineEdit *edDescricao, *edEspecificacao;
    QTabWidget* pcAbas;
    TZGrade *GridItens, *GridCoberturas, *GridAlteracoes;
    QToolButton *btnIncluiItem, *btnExcluiItem, *btnIncluiCobertura, *btnExcluiCobertura;
    QTextEdit* mmHistorico;
    QTimer* Timer;

    void CarregaCliente(const QString& filcli, const QString& codcli);
    void EditCodigoExit();
    void btBuscaClick();
    bool Grava();
    void btOKClick();
    void btDesfazClick();
    void btInsereItensClick();
    void btApagaItensClick();
    void btZoomClick();
    void btnIncluiItemClick();
    void btnExcluiItemClick();
    void btnIncluiCoberturaClick();
    void btnExcluiCoberturaClick();
    void DefineProdutoContrato(const QString& referencia);
    void DefineEmpresaContrato(const QString& filial, const QString& codigo);
    void DefineServicoItem(const QString& referencia);
    void DefineEquipamentoItem(const QString& codigo);
    void DefineCobertura(const QString& referencia);
    // The "Equipamentos" entry of the main menu is shown (the items and coverages depend on it).
    static bool EquipamentosVisiveis();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void showEvent(QShowEvent* e) override;

private:
    TZQuery& Contratos() const;
    TZQuery& Itens() const;
    TZQuery& Coberturas() const;
    TZQuery& Alteracoes() const;
    void ConfiguraGrades();
    // One grid each: the contracts (columns, then the colours and field rules), the
    // items, the coverages and the change log.
    void ConfiguraGradeContratos();
    void LigaGradeContratos();
    void ConfiguraGradeItens();
    void ConfiguraGradeCoberturas();
    void ConfiguraGradeAlteracoes();
    void HabilitaEdicao(bool editar);
    void HabilitaBotoes(bool habilitar);
    void PreparaContrato();
    void LiberaColunasEditaveis();
    void AtualizaCoberturasEAlteracoes(bool forcar = false);
    void GridContratosRowChanged();
    void MostraDetalheProduto();
    void Renumera();
    void AcertaChaveContrato();
    void TravaItensCoberturas();
    void DesfazAlteracoes();
    void VoltaPesquisa();
    bool TemAlteracoes() const;
    void PoeEmEdicao(TZQuery& q);
    QList<int> ItensSemEquipamento(const QString& codfil, const QString& sequen);

    TdmManContratos* m_dm;
    TSequence* m_linhas;
    QString m_tituloRegistro;
    QString m_filcli, m_codcli;
    QString m_filtroFil, m_filtroSeq;
    bool m_editando = false;
    bool m_escrevendo = false;
    // Whether the main window offers its equipment entries; worked out when a customer is loaded.
    bool m_equipamentosVisiveis = true;
    bool m_rolando = false;
    bool m_semPermissao = false;
};
