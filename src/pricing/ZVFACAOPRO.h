#pragma once
// "Processa produtos": the product-action window. It selects products by filters and acts on
// the selection in one of two modes, chosen by ConfiguraAcao before the window is shown
// modally: 0 the automatic price adjustment ("Reajuste de Preços", programs new prices into
// TW_PRE), 1 a new inventory count ("Novo Inventário"). The mode-specific controls sit on the
// pages of Notebook, whose page index is the mode.
//
// One instance, created at start-up as the top-level widget "frmAcaoPro" and reused by every
// caller (the main menu's "Reajuste Automático" calls ConfiguraAcao(0) on it by name): each
// call finds the filters the last one left, since closing clears only the group filters and
// the price bounds (LimpaFiltrosGrupo). The SQL lives in TdmAcaoProd (ZVDACAOPROD.h).
//
// The window registry answers "frmAcaoPro" with that same instance: the inventory window's
// "Novo" calls ConfiguraAcao(1) on it and then reads SequenciaGerada, the number of the
// inventory created (empty when none). The caller does not own the window.
#include <QDialog>
#include <array>
#include <functional>

#include "ZVDACAOPROD.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;

class TfrmAcaoPro : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString SequenciaGerada READ NumeroInventario)
public:
    explicit TfrmAcaoPro(QWidget* pai = nullptr, TdmAcaoProd* dm = nullptr);
    ~TfrmAcaoPro() override;

    // Prepares the window for the mode and shows it modally; returns when it closes.
    Q_INVOKABLE void ConfiguraAcao(int modo);
    int Modo() const { return m_modo; }
    // The number of the inventory created last (mode 1); empty when none.
    const QString& NumeroInventario() const { return m_numeroInventario; }

    // The action of the current mode (button or F12).
    void btProcessaClick();
    // Mode 0: programs the adjusted prices; true when they were programmed.
    bool ProgramaReajuste();
    // Mode 1: creates the inventory count (header, items, open-inventory check) in one
    // transaction; true when it was kept. A database error is rolled back, announced and
    // passed on.
    bool GeraInventario();
    // Mode 1, "Auditoria": the condition of a random sample of the balance rows.
    QString SorteiaAmostraAuditoria();
    // The audit draw's seed; unset, the clock's (tests set it).
    static std::function<quint32()> SementeAuditoria;
    // Clears producer, department, classes, supplier, brand and the price bounds.
    void LimpaFiltrosGrupo();
    // The filters as the controls hold them.
    TFiltroAcaoProd Filtro() const;
    TdmAcaoProd* Dm() const { return dm; }

    TdmAcaoProd* dm;
    QTabWidget* pcFiltros;
    QWidget* tsUnicoProduto;
    QWidget* tsGrupoProdutos;
    // "Único Produto"
    QCheckBox* CheckProduto;
    QComboBox* EdtFilial;
    QLineEdit* comboDlgcodigo;
    QToolButton* btProduto;
    QLineEdit* edtproduto;
    QCheckBox* ck_despro;
    QGroupBox* gbPreco;
    QCheckBox* cb_Valor;
    QLineEdit* ed_ValIni;
    QLineEdit* ed_ValFim;
    // "Grupo de Produtos"
    QGroupBox* gbGrupoProdutos;
    QCheckBox* CheckBoxMarca;
    QComboBox* edMarcaFil;
    QLineEdit* ComboDlgMarca;
    QToolButton* btMarca;
    QLineEdit* DBNOMMAR;
    QCheckBox* CheckBoxDepto;
    QComboBox* ComboDepto;
    std::array<QCheckBox*, 4> CheckBoxClasse{};
    std::array<QComboBox*, 4> ComboClasse{};
    QCheckBox* CheckBoxFornec;
    QComboBox* ComboFilFornec;
    QLineEdit* ComboDlgFornec;
    QToolButton* btFornec;
    QLineEdit* DBNOMFOR;
    QCheckBox* ComboPMarca;
    QLineEdit* edMarIni;
    QLineEdit* edMarCon;
    // The mode pages.
    QStackedWidget* Notebook;
    QWidget* pgReajuste;
    QCheckBox* CheckBoxTabela;
    QComboBox* ComboTabela;
    QDoubleSpinBox* SpeMultiplica;
    QSpinBox* sp_Decimais;
    QWidget* pgInventario;
    QLineEdit* edTituloInventario;
    QComboBox* CampoMultEst;
    QCheckBox* ck_TodosSubEstoques;
    QCheckBox* ckAuditoria;
    QCheckBox* ckQuantProdutos;
    QSpinBox* SpinEditQuantProdutos;
    QPushButton* btProcessa;
    QPushButton* btFecha;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    QWidget* MontaPaginaUnicoProduto();
    QWidget* MontaPaginaGrupo();
    QWidget* MontaPaginaReajuste();
    QWidget* MontaPaginaInventario();
    void VinculaEventos();
    bool AbreFiltros();
    void PreencheTabelas();
    void PreencheListas();
    void AoMarcarProduto();
    void SegueCaixa(QCheckBox* caixa, const QList<QWidget*>& campos, bool limpaLista);
    void BuscaProduto(const QString& filial, const QString& codigo);
    void BuscaProdutor(const QString& filial, const QString& codigo);
    void BuscaFornecedor(const QString& filial, const QString& codigo);
    bool VerificaFaixaPreco();
    void AoFechar();
    // Mode 1 (ZVFACAOPROInventario.cpp).
    void VinculaEventosInventario();
    void PreparaPaginaInventario();
    void CriaInventario();
    TInventarioNovo DadosInventario() const;
    bool VerificaInventarioAberto(const TInventarioNovo& inv);
    // Painted white when enabled, on the button face when not.
    static void Habilita(QWidget* w, bool habilita);

    int m_modo = 0;
    QString m_numeroInventario;
    bool m_buscando = false;
};

extern TfrmAcaoPro* frmAcaoPro;
TfrmAcaoPro* CriaFrmAcaoPro();
