#pragma once
// Tfrmcdcla: the MDI window of the product classifications (component name "frmcdcla"),
// captioned with the name the site gives its classification. The user filters the list
// (description and external code anywhere in the text, any case; all, active or
// inactive), edits it in the grid, adds rows and saves everything at once with OK. A row
// without branch takes the current one; rows without branch or description are listed
// together and nothing is written. After a database error the list stays open with the
// edits, to be corrected and saved again.
//
// Keys: F4 searches, F12 confirms, Esc undoes (closes when no list is open).
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TZGrade;
class Tdmcdcla;

class Tfrmcdcla : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmcdcla(QWidget* pai = nullptr, Tdmcdcla* dm = nullptr);
    ~Tfrmcdcla() override;

    Tdmcdcla* Dm() const { return m_dm; }

    QRadioButton *rbTodos, *rbAtivos, *rbDesativados;
    QLineEdit *ed_descla, *ed_codext;
    QPushButton* bt_pesq;
    TZGrade* gd_cla;
    QPushButton *bt_add, *bt_desfaz, *bt_ok;

    void Habilita(bool pesquisando);
    bool Pesquisando() const { return m_pesquisando; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    void Pesquisa();
    void Adiciona();
    void Desfaz();
    void Ok();
    Tdmcdcla* m_dm;
    bool m_pesquisando = true;
};
