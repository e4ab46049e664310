#pragma once
// TfrmConfigCobEsc ("frmConfigCobEsc"): "Configurações para Cobrança Escritural", the per-bank
// translation of the program's collection codes (portfolios, species, remittance and return
// movements, currencies) in five grids over TdmConfigCobEsc.
//
// Two states: Bank selection (the bank combo and Busca active, the tabs disabled, the grids
// closed) and Editing (after a bank was loaded: the combo disabled, O&K and Desfaz active).
// O&K (F12) writes the five grids in one transaction; Desfaz (Esc) abandons the changes after
// a question; closing with changes asks whether to save them first.
#include <QWidget>

class QComboBox;
class QPushButton;
class QTabWidget;
class TZGrade;
class TdmConfigCobEsc;

class TfrmConfigCobEsc : public QWidget {
    Q_OBJECT
public:
    explicit TfrmConfigCobEsc(QWidget* pai = nullptr, TdmConfigCobEsc* dm = nullptr);
    ~TfrmConfigCobEsc() override;

    QComboBox* cbCodBco;
    QPushButton *sbPesquisa, *sbDesfaz, *sbOK;
    QTabWidget* pcTabelas;
    TZGrade *GridCarteira, *GridEspecie, *GridRemessa, *GridRetorno, *GridMoeda;
    QPushButton *btn_defaultEspecie, *btn_defaultRemessa, *btn_defaultRetorno;

    TdmConfigCobEsc* Dm() const { return m_dm; }

    // Loads the chosen bank (leaving the combo, or Busca); false when it could not.
    bool CarregaBanco();
    // Saves the five grids (O&K); false when the save failed (its error was shown).
    bool sbOKClick();
    void sbDesfazClick();
    // True in the Editing state.
    bool Editando() const { return m_editando; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaCabecalho();
    QWidget* MontaAba(TZGrade*& grade, const char* nome, QPushButton** padrao, const char* nomePadrao);
    void MontaGradeCarteira();
    void MontaGradeEspecie();
    void MontaGradeRemessa();
    void MontaGradeRetorno();
    void MontaGradeMoeda();
    void PreparaEditoresRemessa();
    void HabilitaSelecaoBanco(bool selecao);
    void FinalizaEdicao();

    TdmConfigCobEsc* m_dm;
    bool m_editando = false;
};

// A container and, recursively, every child container that has children, enabled or disabled.
void HabilitaContainer(QWidget* container, bool habilita);
