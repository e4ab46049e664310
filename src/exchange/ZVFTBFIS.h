#pragma once
// "Séries": the fiscal series mapping (data module TdmTabFis). The fiscal export windows
// open it modally with AbreSeries from their "&Filtrar" button and reopen their own series
// query afterwards. Opening it adds the series found in the documents (INSERE_ZV_FIS, in a
// transaction of its own: a failure is shown and the window opens with the rows present).
// The tool buttons mark or unmark every row or the rows of one series code; O&K (F12)
// checks the models and saves the edits in one transaction; Esc closes without saving.
#include <QDialog>

class QMenu;
class QPushButton;
class QToolButton;
class TZGrade;

class TfrmTabFis : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTabFis(QWidget* pai = nullptr);
    ~TfrmTabFis() override;

    // Shows the window modally.
    void AbreSeries();

    // Marks (names starting with "m") or unmarks ("d") every row ("mtodos", "dtodos") or the
    // rows of the series code after the first letter.
    void codser_menu(const QString& nomeItem);
    void btOkClick();

    TZGrade* gd_Fis;
    QToolButton* bt_Marca;
    QToolButton* bt_Desmarca;
    QMenu* pmMarca;
    QMenu* pmDesmarca;
    QPushButton* btOK;
    QPushButton* btCancelar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormCreate();
    void MontaMenus();
    bool m_menusMontados = false;
};
