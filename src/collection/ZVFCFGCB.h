#pragma once
// TfrmConfigCobreBem ("frmconfigcobrebem"): "Convênios para Cobrança Escritural", the
// collection agreements of one bank account per portfolio (codes the bank assigned, slip and
// remittance layouts, remittance sequence) over TdmConfigCobreBem.
//
// Two states: choosing (only the account combo) and editing (the account's agreements in the
// grid, Incluir item, O&K and Desfaz). Choosing an account enters editing; O&K (F12) checks
// every row and saves them in one transaction; Desfaz (Esc) abandons after a question;
// closing with changes asks whether to save first.
#include <QWidget>

class QComboBox;
class QPushButton;
class TZGrade;
class TdmConfigCobreBem;

class TfrmConfigCobreBem : public QWidget {
    Q_OBJECT
public:
    explicit TfrmConfigCobreBem(QWidget* pai = nullptr, TdmConfigCobreBem* dm = nullptr);
    ~TfrmConfigCobreBem() override;

    QComboBox* cb_ContaBancaria;
    QPushButton *bt_Incluir, *btOk, *btDesfaz;
    TZGrade* gd_CobreBem;
    // The value lists behind the grid's layout columns.
    QComboBox *ComboLayPad, *ComboLayRem, *ComboLayBol;

    TdmConfigCobreBem* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }

    // The account combo closed on a choice.
    void cb_ContaBancariaCloseUp();
    void bt_IncluirClick();
    // Saves the agreement rows; false when a check or the save failed (its message was shown).
    bool btOkClick();
    void btDesfazClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    void MontaGrade();
    void PreencheLayouts();
    void PreencheContas();
    void Recarrega(int conta);
    void HabilitaEdicao(bool editando);
    void FinalizaEdicao();

    TdmConfigCobreBem* m_dm;
    bool m_editando = false;
    bool m_mostrada = false;
};
