#pragma once
// TfrmHorasExpediente ("Horas de Expediente"): the office hours of a branch. The user picks a
// branch and a slot length, "Lançar" shows the week as slots (rows) by weekday (columns) with
// the stored periods marked (asking first when they do not fall on the slots' borders), the
// four buttons at the side mark or unmark all slots or the selected ones, and "OK" replaces
// the branch's periods with one per run of marked slots and refreshes its working days.
//
// Two states: choosing (branch and length open, only "Lançar" acts) and marking (the grid,
// "Desfaz", "OK" and the marking buttons). Keys: Esc runs "Desfaz" when it is on, else closes
// the window; F12 runs "OK".
#include "zvuhorexp.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
class TdmHorasExpediente;
class TZGrade;

class TfrmHorasExpediente : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHorasExpediente(QWidget* pai = nullptr, TdmHorasExpediente* dm = nullptr);
    ~TfrmHorasExpediente() override;
    TdmHorasExpediente* Dm() const { return m_dm; }
    const TQuadroExpediente& Quadro() const { return m_quadro; }
    bool Alterado() const { return m_alterado; }

    QComboBox* cbFilial;
    QSpinBox* seMinutos;
    QToolButton *btLancar, *btDesfaz, *btOk;
    QToolButton *btMarcaTodos, *btDesmarcaTodos, *btMarcaSelecao, *btDesmarcaSelecao;
    TZGrade* gdHoras;
    QLabel* sbStatus;

    void HabilitaEdicao(bool liga);
    void btLancarClick();
    // "M" (mark) or empty (unmark) in every cell of the selected rectangle.
    void MarcaSelecao(const QString& texto);
    void MarcaTodos(const QString& texto);
    // False when the database refused the save (the error shown).
    bool GravaExpediente();
    void btOkClick();
    void btDesfazClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    void Conecta();
    void FormShow();
    QString Filial() const;
    void MostraQuadro();

    TdmHorasExpediente* m_dm;
    TQuadroExpediente m_quadro;
    bool m_alterado = false;
};
