#pragma once
// TfrmFeriado ("Feriados"): the chain's holiday calendar (ZV_FER) in one editable grid. A
// holiday is a day and month, of every year or of one (the year filled), of every branch or
// of one (the branch filled), with the store open or closed. "O&K" checks every row (date,
// reason, day and month), lists all faults in one box, and otherwise writes the changes in
// one transaction and reads the list again; "&Desfaz" drops them after a question. The two
// buttons go on together with the first change (or move in the grid) and stay on while
// changes are pending.
//
// Keys: F12 saves when "O&K" is on; Esc undoes when "&Desfaz" is on, else closes the window
// (which asks about saving when changes are pending).
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TdmFeriado;
class TZGrade;

class TfrmFeriado : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFeriado(QWidget* pai = nullptr);
    ~TfrmFeriado() override;
    TdmFeriado* Dm() const { return m_dm; }

    QLabel* lbAviso;
    TZGrade* grdFer;
    QPlainTextEdit* mmInformacao;
    QToolButton *btInclui, *btExclui, *btDesfaz, *btOK;
    QComboBox* cbFilial;

    void btIncluiClick();
    void btExcluiClick();
    // False when the checks or the database refused the save (the changes stay in the grid).
    bool btOKClick();
    // False when the user kept the changes.
    bool btDesfazClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    void Conecta();
    void FormShow();
    void DefineColunas();
    void Recarrega();
    // Both buttons on or off together.
    void LigaBotoes(bool liga);
    // The checks over every row; the lines of the faults found.
    QStringList ConfereLinhas();

    TdmFeriado* m_dm;
    bool m_fechando = false;
    bool m_recarregando = false;
};
