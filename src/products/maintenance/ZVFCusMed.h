#pragma once
// TfrmCusMed: the modal dialog "Custo médio produtos da filial" (component name "frmCusMed",
// created and shown by Produtos > Custo Médio and freed when closed). It asks the database to
// recalculate the average cost of every stock row of kind 0 not up to date, of the chosen
// branch or, with "Todas as Filiais", of all of them, showing the statement count and a
// gauge. O&K (F12) runs; Esc closes.
//
// RecalculaCustoMedio also answers, without the dialog and without progress, the average-cost
// seam of the stock area (ZVURecalculoCusto.h) through which the legal inventory book brings
// a branch's costs up to date before printing: this unit sets that seam when the program
// links it. The answer is false after a failed statement, so that the book stops instead of
// printing costs left half done.
#include <QDialog>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TdmCusMed;

class TfrmCusMed : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCusMed(QWidget* pai = nullptr, TdmCusMed* dm = nullptr);
    ~TfrmCusMed() override;

    QComboBox* cb_filial;
    QCheckBox* ck_Filial;
    QPlainTextEdit* mmNota;
    QProgressBar* Gg_Filial;
    QLabel* lRegistro;
    QPushButton* bt_OK;

    // The note's lines, as shown.
    static QStringList LinhasNota();

    // Recalculates the pending average costs of the branch (all branches when empty); with
    // progress, the counter and the gauge follow each statement. False after a failure,
    // which has been shown.
    bool RecalculaCustoMedio(const QString& filial, bool mostraProgresso);
    // The same without a dialog and without progress, on the program's live connection.
    static bool RecalculaCustoMedioSemJanela(const QString& filial);

    void bt_OKClick();
    void ck_FilialClick();

    // Esc and the title bar's close wait for a run to end.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TdmCusMed* m_dm;
    std::unique_ptr<TdmCusMed> m_dmProprio;
    bool m_mostrado = false;
    bool m_executando = false;
};
