#pragma once
// TfrmAusencias ("Ausências"): the hours users are absent on a day. The search panel finds
// the absences of one user and/or between two dates; the list is then edited in the grid
// (a new row is the logged-in user's, today) and "O&K" checks every row and writes the
// changes in one transaction. Without permission 125 a user records only his own absences:
// he cannot pick another user, and other users' rows are read-only and cannot be deleted.
//
// Keys: F4 searches, F10 includes, F12 saves, Esc undoes ("&Desfaz" on) or closes.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QToolButton;
class TdmAusencias;
class TZField;
class TZGrade;

class TfrmAusencias : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAusencias(QWidget* pai = nullptr, TdmAusencias* dm = nullptr);
    ~TfrmAusencias() override;
    TdmAusencias* Dm() const { return m_dm; }

    QGroupBox* pnBusca;
    QCheckBox *chkUsuario, *chkdata;
    QComboBox *ComboBoxUsuario, *ComboBoxFilial;
    QDateEdit *DBDateTimeDataentre, *DBDateTimeDatae;
    QToolButton *sbPesquisar, *sbCancelar, *tbInsere, *tbApaga, *sbDesfaz, *sbOk;
    TZGrade* GridAusencias;

    void ControlaPesquisa(bool editando);
    void ControlaBotoes(bool alterado);
    void sbPesquisarClick();
    void sbCancelarClick();
    void tbInsereClick();
    void tbApagaClick();
    // False when the checks or the database refused the save.
    bool sbOkClick();
    // False when the user kept the changes.
    bool sbDesfazClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    void MontaGrade();
    void Conecta();
    void FormCreate();
    void DefineEditores();
    void LigaCampos();
    void UsuarioAlterado(TZField& f);
    void DuracaoAlterada(TZField& f);
    void LinhaAlterada();
    void NovaLinha();
    bool TemErros();
    bool Grava();
    bool PodeTodos() const;

    TdmAusencias* m_dm;
    bool m_tratando = false;
};
