#pragma once
// TfrmRegAR: the MDI window "Registro de Aviso de Recebimento" (component name "frmRegAR",
// menu permission 41). The user finds the correspondence registered by the mailing and
// records, for each delivery receipt that came back, its type and date; OK (F12) saves,
// Cancelar (Esc) drops the edits, F4 searches.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TZGrade;
class TzvFiltroData;
class TdmRegAR;

class TfrmRegAR : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRegAR(QWidget* pai = nullptr, TdmRegAR* dm = nullptr);
    ~TfrmRegAR() override;
    TdmRegAR* Dm() const { return m_dm; }

    QTabWidget* pcCriterios;
    QWidget *tsGeral, *tsOutros;
    QCheckBox *ch_TipoAR, *ch_MtvCor, *ch_Cliente, *ch_Filial, *ch_Regiao, *ch_Cidade, *ch_Estado;
    QComboBox *cb_TipoAR, *cb_MtvCor, *cb_CliFil, *cb_Filial, *cb_Regiao, *cb_Estado;
    QLineEdit *cd_CodCli, *ed_NomCli, *ed_Cidade;
    QToolButton* cd_CodCliBotao;
    TzvFiltroData* fdDatas;
    QPushButton *btPesquisar, *btCancelar, *btOK;
    TZGrade* gd_Itens;
    QStringList TiposAR() const { return m_tipos; }

    void CarregaCombo(QComboBox* lista, const QString& tabela, const QString& coluna);
    void cd_CodCliCustomDlg();
    void cd_CodCliExit();
    void SelecionaCliente(const QString& filial, const QString& codigo);
    void btPesquisarClick();
    // A receipt type chosen in the grid for the current row.
    void cb_DesarcCloseUp(const QString& tipo);
    void btOKClick();
    void btCancelarClick();
    void HabilitaBotoes(bool pesquisando);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // The window's keys (also previewed from its controls); true when the key was handled.
    bool FormKeyDown(QKeyEvent* e);
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    void Habilita(QCheckBox* ck);
    QVariant Chave(const QString& tabela, const QString& texto, const QString& chave, const QString& descricao);
    void EstadoPesquisa();
    // The list closed with its edits dropped.
    void DescartaEdicao();
    TdmRegAR* m_dm;
    QStringList m_tipos;
    bool m_mostrado = false;
};
