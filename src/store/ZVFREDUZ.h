#pragma once
// TfrmReducaoZ: the MDI window "Digitação de Redução Z Perdida" (component name
// "frmReducaoZ", menu Tesouraria > Caixa > "Redução Z"). The treasury types a printer's lost
// Z reduction from the printed one (proposed from the previous reduction) or corrects a
// stored one: branch, ECF, date and CRZ first (key entry), then the counters, the grand
// totals and the totalisers' values (data entry), saved with "O&K" (F12) or abandoned with
// "&Desfaz". Data in dmReducaoZ.
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class TdmReducaoZ;
class TZGrade;
enum class TCampoReducao;

class TfrmReducaoZ : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReducaoZ(QWidget* pai = nullptr, TdmReducaoZ* dm = nullptr);
    ~TfrmReducaoZ() override;
    TdmReducaoZ* Dm() const { return m_dm; }

    QComboBox* cbFilial;
    QLineEdit *edECF, *edData, *edCRZ;
    QLineEdit *edNumSerie, *edCRO, *edCooInicial, *edCooFinal, *edGtInicial, *edGtFinal;
    QLineEdit *edTotalBruto, *edSoma, *edDiferenca;
    TZGrade* grdEcf;
    QPushButton *btOk, *btDesfaz;

    void ed_Cnt_rzExit();
    void bt_OkClick();
    // True when the user abandoned (or there was nothing to abandon).
    bool bt_DesfazClick();
    void CalculaTotais();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriaControles();
    void HabilitaEdicao(bool edicao);
    QWidget* Controle(TCampoReducao campo) const;
    TdmReducaoZ* m_dm;
    bool m_saindoCrz = false;
};

extern TfrmReducaoZ* frmReducaoZ;
