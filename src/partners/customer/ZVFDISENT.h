#pragma once
// TfrmDISENT "Disponibilidade de Entrega": when a partner accepts deliveries at one of its
// addresses. The user picks the partner (branch and code, or the search) and the address,
// marks quarter hours of the week grid (double-click or the marking buttons over the
// selected cells) and saves with "&OK": each weekday's marks become one stored window per
// run of consecutive quarter hours, replacing what the address had.
//
// Choosing: partner and address on; the grid (one empty cell), OK, Desfaz and the marking
// buttons off. Editing (after an address is loaded): the reverse. OK and Desfaz go back to
// choosing. A failed save shows the error and stays in editing with the marks.
// Esc in the branch list, the name or the grid closes the window; Enter moves on (not in
// the grid).
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TdmDISENT;
struct TJanelaEntrega;

class TfrmDISENT : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDISENT(QWidget* pai = nullptr, TdmDISENT* dm = nullptr);
    ~TfrmDISENT() override;

    TdmDISENT* Dm() const { return m_dm; }
    bool Editando() const { return m_editando; }

    QComboBox* cb_filcli;
    QLineEdit* ed_codcli;
    QToolButton* bt_codcli;
    QLineEdit* ed_nomcli;
    QComboBox* cb_endcli;
    QTableWidget* gdHoras;
    QPushButton *bt_ok, *bt_desfaz;
    QPushButton *bt_marcahr, *bt_desmarhr, *bt_marcatudohr, *bt_desmartudohr;

    void ed_codcliExit();
    void ed_codcliCustomDlg();
    // The address chosen (close-up or exit of the list).
    void cb_endcliCloseUp();
    void cb_endcliExit();
    void gdHorasDblClick();
    void MarcaSelecionados(bool marca);
    void MarcaTudo(bool marca);
    void bt_okClick();
    void bt_desfazClick();
    // Cell of weekday column (1 to 7) and slot row (1 to 96) marked.
    bool Marcada(int linha, int coluna) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void showEvent(QShowEvent* e) override;

private:
    void SelecionaParceiro(const QString& filial, const QString& codigo);
    void Estado(bool editando);
    void MontaGrade();
    void DefineMarca(int linha, int coluna, bool marca);
    bool Grava();
    TdmDISENT* m_dm;
    bool m_editando = false;
    QString m_filcli, m_codcli, m_filend;
    int m_numend = 0;
};
