#pragma once
// "Pesquisa DAV/Pré-Venda": finds sales budgets and pre-sale documents (ZV_ORC: DAV 'O',
// DAV-OS 'S', pre-sale 'P') and lists the items of the current one. It has no entry method:
// a caller shows it (Mostra) and, on OK, reads CODFIL and NUMPED of the current row of
// dmAchaOrd->qrDin_Pes, which the dialog leaves open, and closes that query itself.
//
// While the credit-approval filter is ticked with "Em Aprovação" chosen, the result is read
// again every 10 seconds with a beep (Timer1); the controls are read at each tick, and the
// first tick that finds another choice stops the timer. Every search starts it again;
// closing the dialog stops it.
#include "ZVFAchaBase.h"

#include "zvdlcord.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QTimer;
class QVBoxLayout;

class TfrmAchaOrd : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaOrd(QWidget* pai = nullptr, TdmAchaOrd* dm = nullptr);
    ~TfrmAchaOrd() override;

    // Shows the dialog modally; QDialog::Accepted on OK.
    int Mostra();
    bool ConfirmaGra(const QString& referencia);
    TFiltroOrcamento Filtro() const;

    // Which of O, S and P the type list offers; empty here (every search covers the three).
    static QString TiposPermitidos;

    void btPesquisarClick() override;
    void btOKClick() override;
    void Timer1Timer();

    TdmAchaOrd* dm;
    QTimer* Timer1;
    QTabWidget* pcFiltros;
    QLineEdit *ed_NumRes, *ed_NumBlo;
    QCheckBox* chfilial;
    QComboBox* cbFilial;
    QDateEdit *dtde, *dtate;
    QCheckBox* chVendedor;
    QComboBox* cbvendedor;
    QCheckBox* chCliente;
    QComboBox* cbfilcli;
    QLineEdit *cdcliente, *ednome, *edsobrenome;
    QToolButton* btCliente;
    QGroupBox* gbOrdemServico;
    QCheckBox* chSituacao;
    QComboBox *cbTipFlgSit, *cbFlgSit;
    QCheckBox* ck_Operacao;
    QComboBox* cb_Operacao;
    QCheckBox* chAprov;
    QComboBox *cbAprova, *lcDescAprova;
    QCheckBox* ck_TipoEntrega;
    QCheckBox* chAprCli;
    QComboBox* cbAprCli;
    QGroupBox* gbVeiculo;
    QLineEdit *ed_Placas, *ed_Km;
    QCheckBox* ck_Situacao;
    QComboBox* cb_Situacao;
    QCheckBox* chProduto;
    QLineEdit *cdproduto, *eddesmat, *edespmat;
    QToolButton* btProduto;
    QCheckBox* ckSituacaoItem;
    QComboBox *CBExcetoSituacao, *CBSituacaoItem;
    QCheckBox* ck_ctr;
    QComboBox* cb_ctr;
    TZGrade* gd_Itens;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override;
    void ConfiguraColunas() override;
    void LinhaAlterada() override;
    void FormShow() override;
    void FormClose() override;

private:
    void MontaTela();
    void MontaGruposReservaPeriodo(QWidget* p1, QVBoxLayout* l1);
    void MontaGruposVendedorCliente(QWidget* p1, QVBoxLayout* l1);
    void MontaGruposOrdemServicoTipo(QWidget* p1, QVBoxLayout* l1);
    void MontaGrupoAprovacao(QWidget* p2, QVBoxLayout* l2);
    void MontaGruposVeiculoSituacao(QWidget* p2, QVBoxLayout* l2);
    void MontaGruposProdutoItem(QWidget* p2, QVBoxLayout* l2);
    void MontaGradeItens();
    void Liga(QCheckBox* tique, const QList<QWidget*>& controles);
    void AprovacaoAlterada();
    void SaiCliente();
    void BuscaCliente(const QString& filial, const QString& codigo);
    void AbreItens();
    QString m_filmat, m_codmat;
    int m_codcor = 0, m_codtam = 0;
    TFiltroOrcamento m_filtro;
};

extern TfrmAchaOrd* frmAchaOrd;
TfrmAchaOrd* CriaFrmAchaOrd();
