#pragma once
// TfrmVerbasMensais: the modal window "Verbas Mensais". Per buyer of a month: the limit,
// what was authorised and rejected, what the pending changes of the authorisation list
// would authorise or reject, and the budget left (picture 84, or 85 when negative).
// Nothing is written.
#include <QDialog>

class QLabel;
class QPushButton;
class TZGrade;
class TdmAutPed;

class TfrmVerbasMensais : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVerbasMensais(TdmAutPed* dm, QWidget* pai = nullptr);
    // Shows the month (reading its rows when needed), modally; `mostrado` is the month shown
    // when the window closed.
    void ApresentaVerbasMensais(const QString& mesAno, QString& mostrado);
    // Reads the month when it differs from the rows loaded, then calculates.
    void MostraMes(const QString& mesAno);
    void Calcula();
    QString Mes() const { return m_mes; }

    QLabel* lbMesAno;
    QPushButton *btAnterior, *btProximo, *btSair;
    TZGrade* gdVerbas;

private:
    TdmAutPed* m_dm;
    QString m_mes;
};
