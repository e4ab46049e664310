#pragma once
// TfrmHistoricoBonus: the MDI window "Histórico de Bônus" (component name
// "frmHistoricoBonus", permission 376 checked by the menu). Lists customers' bonuses by
// branch, customer, operation date and situation ("Em Aberto", "Expirado", "Resgatado");
// it only reads. F4 searches, Esc cancels the result (or closes the window).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZGrade;
class TzvFiltroData;
class TdmHistoricoBonus;

class TfrmHistoricoBonus : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHistoricoBonus(QWidget* pai = nullptr, TdmHistoricoBonus* dm = nullptr);
    ~TfrmHistoricoBonus() override;
    TdmHistoricoBonus* Dm() const { return m_dm; }

    QWidget* pnCriterios;
    QCheckBox *chFilial, *chParceiro, *chSituacao;
    QComboBox *cbFilial, *DBParFil, *cbSituacao;
    QLineEdit *DBParCod, *DBNomCli, *DBUltNom;
    QToolButton* DBParCodBotao;
    TzvFiltroData* fdData;
    QPushButton *btPesquisar, *btCancelar;
    TZGrade* grdBonus;

    void chFilialClick();
    void chParceiroClick();
    void chSituacaoClick();
    void DBParCodExit();
    void DBParCodCustomDlg();
    void SelecionaParceiro(const QString& filial, const QString& codigo);
    void btPesquisarClick();
    void btCancelarClick();
    void HabilitaFiltros(bool habilita);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // The window's keys (also previewed from its controls); true when the key was handled.
    bool FormKeyDown(QKeyEvent* e);
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    TdmHistoricoBonus* m_dm;
    bool m_mostrado = false;
};
