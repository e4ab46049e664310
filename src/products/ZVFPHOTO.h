#pragma once
// TfrmPhoto: the MDI window "Filmes Fotográficos" (component name "frmPhoto"). The user
// ticks the characteristics to filter by (exposures, brand, type, ISO, other), each
// chosen in its look-up combo, searches, and edits the bar codes of the films found; no
// film is added or removed here. OK writes the bar codes in one transaction; Cancel asks
// before dropping them; closing with changes offers to save.
//
// Keys: F4 searches, F12 confirms, Esc cancels (closes when Cancel is off), Enter moves to
// the next control outside the grid.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TZGrade;
class TdmPhoto;

class TfrmPhoto : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPhoto(QWidget* pai = nullptr, TdmPhoto* dm = nullptr);
    ~TfrmPhoto() override;

    TdmPhoto* Dm() const { return m_dm; }

    QGroupBox* gbFiltros;
    QCheckBox *CBAMP, *CBMAR, *CBTIP, *CBISO, *CBOUT;
    QComboBox *DBAMP, *DBMAR, *DBTIP, *DBISO, *DBOUT;
    QPushButton* btnPesquisa;
    QWidget* pnGrade;
    TZGrade* gdPhoto;
    QLineEdit* DBCODBAR;
    QPushButton *btnOK, *btnCancela;

    bool Editando() const { return m_editando; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    void Pesquisa();
    bool Grava();
    void Cancela();
    void ModoPesquisa();
    void HabilitaGravacao();
    bool Pendente() const;
    TdmPhoto* m_dm;
    bool m_editando = false;
};
