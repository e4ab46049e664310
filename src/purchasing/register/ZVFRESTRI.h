#pragma once
// TfrmResumoTrib: "Resumo de Tributações", the ICMS of a purchase's items summed by ICMS
// rate and CFOP, shown before the purchase is written so that the buyer compares it with
// the printed note. "O&K" (F12) goes on with the save; "&Cancelar" (F6) and the close box
// stop it.
//
//     if (!frmResumoTrib()->MostraResumo(validacao.ResumoTributario)) return;   // stop
//
// The row source is the validation's statement: one SELECT of literal values FROM DUAL per
// item (columns ICMITE, CODCFO, BASICM, VLRICM, ISEICM, OUTICM, VLRMOV, QTDMOV) joined by
// UNION ALL. The rows are grouped by the unrounded rate and the CFOP code of TD_CFO (an
// item whose CFOP is not in TD_CFO drops out); the footers hold the column sums.
#include <QDialog>
#include <functional>

class QPushButton;
class TZConnection;
class TZGrade;
class TZQuery;

class TfrmResumoTrib : public QDialog {
    Q_OBJECT
public:
    explicit TfrmResumoTrib(TZConnection* conexao = nullptr, QWidget* pai = nullptr);

    TZQuery* qr_Espelho;
    TZGrade* gd_resumo;
    QPushButton *btOk, *btDesativa;

    // True when the user closed the dialog with "O&K".
    bool MostraResumo(const QString& origem);
    void AtualizaRodape();

    // Seam for tests: runs once the dialog is shown (press its keys and buttons).
    std::function<void(TfrmResumoTrib&)> AoMostrar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool Tecla(int tecla);
};

// The one instance, created on first use (the program keeps it until it ends).
TfrmResumoTrib* frmResumoTrib();
