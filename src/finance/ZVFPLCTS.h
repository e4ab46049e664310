#pragma once
// TfrmPlanoCtas ("Gerenciador de Plano de Contas"): the chart of accounts in one window. On the
// left the structure of groups (a TTreePlCts whose popup creates, renames, deletes and expands
// groups; groups and accounts are moved by dragging them onto a group), with the order and kind
// of the selected group in "Dados da Estrutura"; on the right the accounts of the selected
// group and, below, the settings of the current account per branch. Account and branch-setting
// edits wait in the data module's caches until "O&K" (F12) writes them in one transaction or
// "&Desfaz" (Esc) drops them; every tree statement is written at once.
//
// Permission 102 governs every edit (without it the tree, the grids and the order box are
// read-only and nothing is dragged). Data, statements and the search live in TdmPlanoCtas; the
// field rules in ZVRegrasPlano.
#include <QMimeData>
#include <QSet>
#include <QWidget>
#include <functional>

#include "zvcplcts.h"

class QComboBox;
class QMenu;
class QAction;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class QPushButton;
class TZGrade;
class TdmPlanoCtas;

// The structure tree of the manager: the shared tree with the manager's drag and drop (what is
// dragged travels as a mime type: a group of this tree, accounts of the accounts grid).
class TTreeEstruturaPlCts : public TTreePlCts {
    Q_OBJECT
public:
    using TTreePlCts::TTreePlCts;
    static const char* const kMimeGrupo;
    static const char* const kMimeContas;
    static const char* const kMimeLancamentos;
    std::function<bool(const QMimeData*, const QPoint&)> AoArrastarSobre;
    std::function<void(const QMimeData*, const QPoint&)> AoSoltar;
    std::function<void()> AoTerminarArrasto;

protected:
    void startDrag(Qt::DropActions acoes) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

class TfrmPlanoCtas : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPlanoCtas(QWidget* pai = nullptr, TdmPlanoCtas* dm = nullptr);
    ~TfrmPlanoCtas() override;
    TdmPlanoCtas* Dm() const { return m_dm; }

    TTreeEstruturaPlCts* tv_Estrutura;
    QToolButton *btRateio, *btRateioUnidade, *bt_Cancela, *bt_Ok;
    QToolButton *btContrai, *btExpande, *bt_Busca;
    QSpinBox* se_ORDECT;
    QComboBox* cb_USOCTA;
    QPushButton* btn_ORDECT;
    TZGrade* gd_Ctas;
    QToolButton *bt_IncluirCtas, *bt_ExcluirCtas, *bt_Ordem;
    QAction *OrCrescente, *OrDecrescente;
    QTabWidget* pcInferior;
    QWidget* tsConfiguracoes;
    TZGrade* gdCTAXFIL;
    QToolButton *btIncluiCTAXFIL, *btExcluiCTAXFIL;
    QMenu* PopupMenu;
    QAction *miNovo, *miRenomear, *miExcluir, *miExpandir;
    QTimer* TimerExpand;

    // The node the popup and the expand timer act on.
    TNodePlCts* NoSobMouse() const { return m_noMouse; }
    void DefineNoSobMouse(TNodePlCts* no) { m_noMouse = no; }
    int ContadorArrasto() const { return m_contadorArrasto; }

    // Operations, as the buttons, the popup and the tree run them.
    void CarregaEstrutura();
    void MudaEstatus();
    void PopupNovo();
    void PopupRenomear();
    void PopupExcluir();
    void PopupExpandir();
    void AbrePopup();
    void ExcluirNo(TNodePlCts* no);
    void btn_ORDECTClick();
    void bt_BuscaClick();
    void btExpandeClick();
    void btContraiClick();
    void bt_IncluirCtasClick();
    void bt_ExcluirCtasClick();
    void OrdenaContas(QChar direcao);
    bool bt_OkClick();
    void bt_CancelaClick();
    void btIncluiCTAXFILClick();
    void btExcluiCTAXFILClick();
    void btRateioClick();
    void btRateioUnidadeClick();
    void MostraConfiguracoesFilial();
    // True when account or branch-setting changes wait to be saved.
    bool Pendente() const;
    bool ContasPendentes() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    bool PodeRatear();
    void MontaTela();
    QWidget* MontaBarra();
    QWidget* MontaEstrutura();
    QWidget* MontaContas();
    QWidget* MontaConfiguracoes();
    void ConfiguraGradeContas();
    void ConfiguraGradeConfiguracoes();
    void Conecta();
    void FormCreate();
    void FormShow();
    void GeraNode(TNodePlCts* pai, const QString& fil, const QString& seq);
    void tv_EstruturaEdited(TNodePlCts* no, const QString& texto);
    void IncluiGrupo(TNodePlCts* no, const QString& texto);
    void RenomeiaGrupo(TNodePlCts* no, const QString& texto);
    bool ArrastaSobre(const QMimeData* dados, const QPoint& ponto);
    void Solta(const QMimeData* dados, const QPoint& ponto);
    void MoveGrupo(TNodePlCts* destino);
    void MoveContas(TNodePlCts* destino);
    bool SelecaoMudando();
    void AtualizaBotoes();
    void ValorConta(int linha, int coluna, const QVariant& anterior);
    void RegraOrdem(const QVariant& anterior);
    void ValorConfiguracao(int linha, int coluna, const QVariant& anterior);
    bool VerificaContas();
    void GravaContas();
    void ReabreDepoisDeGravar(const QString& titulo);
    void MantemDepoisDeFalha(const QString& titulo);
    void AplicaFiltroContas();
    TNodePlCts* Selecionado() const;
    TNodePlCts* NoEm(const QPoint& ponto) const;
    void Pinta(QWidget* w, bool editavel);

    TdmPlanoCtas* m_dm;
    bool m_carregando = false;
    bool m_aplicandoRegra = false;
    bool m_podeEditar = false;
    TNodePlCts* m_noMouse = nullptr;
    TNodePlCts* m_noEditado = nullptr;
    QString m_textoAntesEdicao;
    int m_contadorArrasto = 0;
    QString m_filGrupo, m_seqGrupo;
    QPoint m_inicioArrasto;
    QStringList m_itensUso, m_codigosUso;
    // Accounts deleted from the database while other changes wait (hidden from the list).
    QSet<QString> m_excluidas;
};
