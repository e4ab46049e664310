#pragma once
// TfrmContasBancarias ("Contas Bancárias"): the bank data of the financial accounts. The
// account list "Conta Bancária" and "&Novo" in browse mode; in edit mode the data panel with
// "&Desfaz", "&Excluir" and "O&K". The check digits follow the bank (341: the joint digit only;
// any other bank the agency's and the account's). The save gathers every failed check into one
// "Aviso" box, then titles the account after its agency and writes the row in one transaction
// (TdmContasBancarias::GravaConta); a new row gets its ZV_CTA account from the database.
//
// Keys: F6 deletes, F10 new, F12 saves, Esc undoes (closes in browse mode); Enter moves to the
// next control.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class TdmContasBancarias;
struct TContaBancariaDigitada;

class TfrmContasBancarias : public QWidget {
    Q_OBJECT
public:
    explicit TfrmContasBancarias(QWidget* pai = nullptr, TdmContasBancarias* dm = nullptr);
    ~TfrmContasBancarias() override;
    TdmContasBancarias* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }
    bool ContaNova() const { return m_nova; }

    QComboBox* DBNOMAGE;
    QToolButton *btNovo, *btDesfaz, *btExcluir, *btOk;
    QWidget* pnPrincipal;
    QLineEdit *DBTITCTA, *DBAgencia, *DBAgenciaD, *dbConta, *dbContaD, *dbDv, *DBNomeAgencia, *dbPrxTit, *DBNUMINI,
        *DBNUMFIM, *DBNUMAGE_NOSNUM, *DBDIGAGE_NOSNUM, *seDiaPro, *edPerPro, *seNumPro, *seAvista, *seAprazo, *dbValMax,
        *dbValLim, *dbMaxCheque, *dbCheMen, *dbCheMai;
    QComboBox *dbBanco, *dbChetro;
    QCheckBox* ck_ImpCai;

    // Handlers, as the buttons and keys run them.
    void DBNOMAGECloseUp(int indice);
    void btNovoClick();
    void btDesfazClick();
    void btExcluirClick();
    // The save; false when it was refused by the checks or failed (the edits then stay on
    // screen, pending).
    bool btOkClick();
    void dbBancoExit();

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaCabecalho();
    QWidget* MontaConta();
    QWidget* MontaCobranca();
    QWidget* MontaCheques();
    void Conecta();
    void FormShow();
    void VinculaCampos();
    void RecarregaLista();
    void HabilitaEdicao(bool editando);
    void DigitosDoBanco();
    bool Alterado() const;
    void VoltaANavegacao();
    // The checks; the messages, empty when the account may be saved.
    QString VerificaErrosCTB(bool nova);
    TContaBancariaDigitada ColetaConta(bool nova) const;
    QString Texto(const char* campo) const;

    TdmContasBancarias* m_dm;
    bool m_editando = false;
    bool m_nova = false;
};
