#pragma once
// TfrmProcesso "Processando registros": the modal progress window of long runs (the
// current-account billing and the like). The caller hands it the run; when shown, the
// window clears its memo "Mensagens", sets the bar to 0, disables "OK", runs the work, and
// enables "OK" again. The run reports through Progresso (the bar, with the window kept
// painting) and Mensagem (a line of the memo). "OK" closes the window; Esc closes it only
// while "OK" is enabled.
//
//     frm->Executa([&](TfrmProcesso& p) { for (...) { p.Progresso(n * 100 / total); ... } });
//
// Tests answer the finished window through DefineRespostaProcesso: the function sees the
// window (its memo) once the run ended, and the window then closes by itself.
#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TfrmProcesso : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProcesso(QWidget* pai = nullptr);
    ~TfrmProcesso() override;

    QPlainTextEdit* Memo1;
    QProgressBar* pb;
    QPushButton* btOK;

    // Shows the window modally and runs `processo` in it.
    void Executa(const std::function<void(TfrmProcesso&)>& processo);
    // The bar at `percentual` (0 to 100); pending window events are processed.
    void Progresso(int percentual);
    // Appends a line (or several) to the memo.
    void Mensagem(const QString& texto);
    // The memo's text.
    QString TextoMemo() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void Roda();
    std::function<void(TfrmProcesso&)> m_processo;
    bool m_rodando = false;
};

// The start-up instance (null until created); CriaFrmProcesso makes it when missing.
extern TfrmProcesso* frmProcesso;
TfrmProcesso* CriaFrmProcesso();

using TRespostaProcesso = std::function<void(TfrmProcesso&)>;
void DefineRespostaProcesso(TRespostaProcesso resposta);
