#pragma once
// "Atualização de Status de NF-e": brings the access keys and NF-e states of a branch's
// notes of a period up to date from the exchange folder (TFacadeNFE), showing progress in
// the memo. An MDI child opened by name ("frmatunf").
//
// While an update runs the filters and buttons are disabled; closing the window then ends
// the run first (after the wait in progress) and closes it afterwards, so nothing writes
// into a freed memo.
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class TfrmAtuNF : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAtuNF(QWidget* pai = nullptr);
    ~TfrmAtuNF() override;

    QGroupBox* gbFiltros;
    QComboBox* cb_Filial;
    QDateEdit* cb_DataIni;
    QDateEdit* cb_DataFim;
    QPushButton* bt_Atualizar;
    QPushButton* bt_Sair;
    QGroupBox* gbProgresso;
    QPlainTextEdit* mm_Resultado;

    bool ValidaFiltros();
    void bt_AtualizarClick();
    void bt_SairClick();
    void HabilitaControles(bool habilita);
    bool Executando() const { return m_executando; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool m_executando = false;
    bool m_fecharAoTerminar = false;
};
