#pragma once
// TfrmAchaConta ("Pesquisa de Contas"): finds accounts of the chart by parts of their title and
// by their attributes into TdmPlanoCtas::qr_DinCtas. Each filter of "Outros filtros" is switched
// on by its check box; "&Pesquisar" (F4) searches, "  O&K" (F12, a double click on the result)
// picks the current row and closes with Confirmado set; Esc closes without a pick.
//
// The modal dialogs of the chart-of-accounts manager (this search and the two apportionment
// dialogs) are shown through ExibeDialogoPlano: a test sets a script (DefineRoteiroDialogosPlano)
// that drives the shown dialog instead of a person.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TZGrade;
class TdmPlanoCtas;

using TRoteiroDialogoPlano = std::function<void(QDialog&)>;
void DefineRoteiroDialogosPlano(TRoteiroDialogoPlano roteiro);
int ExibeDialogoPlano(QDialog& dialogo);

class TfrmAchaConta : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAchaConta(QWidget* pai = nullptr, TdmPlanoCtas* dm = nullptr);
    bool Confirmado = false;

    QLineEdit *edIniciaCom, *edContem, *edCodExt;
    QCheckBox *ckTipo, *ckAplicabilidade, *ckUso, *ckNivel, *ckCodExt;
    QComboBox *cbTipo, *cbAplicabilidade, *cbUso, *cbNivel;
    QPushButton *btPesquisar, *btOk;
    TZGrade* grid;

    void btPesquisarClick();
    void btOkClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void HabilitaFiltro(QCheckBox* caixa, QWidget* controle);
    TdmPlanoCtas* m_dm;
};
