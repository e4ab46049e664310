#pragma once
// TfrmReCtp: the MDI window "Reparcelamento de Conta a Pagar" (component name "frmReCtp",
// opened from "A Pagar > Reparcelamento"). One purchase document is loaded by supplier,
// series, sub-series and number (or through the payables search); its chosen installments
// are replaced by a new series typed or suggested by the instalment dialog. The data and
// rules are TdmReCtp's.
//
// Two states: empty (header and "&Busca" F4) and loaded (grids, "&Desfaz" Esc, "O&K" F12).
// Esc in the empty state closes the window; closing drops unsaved work without asking.
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZGrade;
class TdmReCtp;

class TfrmReCtp : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReCtp(QWidget* pai = nullptr, TdmReCtp* dm = nullptr);
    ~TfrmReCtp() override;
    TdmReCtp* Dm() const { return m_dm; }

    QComboBox* cb_Filcli;
    QLineEdit *ed_Codcli, *ed_Codser, *ed_Subser, *ed_Numdoc;
    QToolButton* ed_CodcliBotao;
    QPushButton *btnFinanceiro, *bt_Buscar, *bt_Desfazer, *bt_Salvar;
    TZGrade* gd_Pag;
    TZGrade* gd_Pgt;
    QToolButton *bt_Inverte, *bt_MarcaTodos, *bt_DesmarcaTodos, *bt_GerPar, *bt_IncRep, *bt_ExcRep;
    QLabel *lbVLRLIQ, *lbVLRREP, *lbVLRDIF;

    // Field exits: the padded code looked up; the number loads the document.
    void ed_CodcliExit();
    void ed_NumdocExit();
    void bt_BuscarClick();
    void bt_DesfazerClick();
    void bt_SalvarClick();
    void bt_GerParClick();
    void bt_IncRepClick();
    void bt_ExcRepClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaCabecalho();
    QWidget* MontaParcelas();
    QWidget* MontaReparcelamento();
    void LigaEventos();
    void Estado(bool carregado);
    void AtualizaTotais();
    void Carrega();
    void AtualizaSelecionavel();
    // The header's document key as typed (branch, partner, series, sub-series, number).
    QStringList Cabecalho() const;
    void ExecutaSelecao(void (TdmReCtp::*acao)());
    TdmReCtp* m_dm;
    bool m_mostrado = false;
    bool m_aplicando = false;
    QStringList m_carregado;
};
