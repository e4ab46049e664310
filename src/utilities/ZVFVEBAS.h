#pragma once
// "Problemas na base de dados": the rows of the database's diagnostic view TV_DIA (data
// module TdmVeProblemasNaBase), opened by the main window after login and from its alert
// button, by the name "frmVeProblemasNaBase". A double click on a row opens its whole detail
// text in a read-only rich-text window that prints and closes on Esc. The window reads the
// view when it is created; when nothing is listed (or the read failed) the registered
// factory gives no window, so nothing is shown.
#include <QDialog>
#include <functional>

class QLabel;
class QToolButton;
class TZGrade;
class TZRichEdit;

class TfrmVeProblemasNaBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVeProblemasNaBase(QWidget* pai = nullptr);

    // False when the view listed nothing when the window was created: it closes unseen.
    bool TemProblemas() const { return m_temProblemas; }

    // The detail text of the current row in its read-only rich-text window.
    void gd_DiagDblClick();
    void btSairClick();

    QLabel* Label1;
    QLabel* Image1;
    TZGrade* gd_Diag;
    QToolButton* btSair;

    // Seam for tests and runs without a person: runs instead of the detail window's exec.
    static std::function<void(QDialog& janela, TZRichEdit& texto)> AoMostrarDetalhe;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_temProblemas = false;
};

// The window with the view's rows, or null when the view lists nothing.
QWidget* CriaFrmVeProblemasNaBase(QWidget* pai);
