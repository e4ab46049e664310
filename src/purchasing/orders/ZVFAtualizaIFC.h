#pragma once
// TfrmAtualizaIFC "Atualizando Simulação de Compra": works the purchase-cost simulation
// queue (TdmAtualizaIFC) with a gauge and a log. The windows that save what the simulation
// depends on open it after their save:
//
//     TfrmAtualizaIFC::AbreSeHouverPendencias(pai);   // create, switch on, count, show modally, free
//
// With the run-on-activation switch set the run starts when the window is shown and the
// window closes itself when the run succeeds. A failed run is rolled back whole; the
// window then shows the error state with the log: Enter runs again, Esc closes.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTextEdit;
class TZConnection;
class TdmAtualizaIFC;

class TfrmAtualizaIFC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAtualizaIFC(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    ~TfrmAtualizaIFC() override;

    // 0 when the simulated price formation is off; else the pairs waiting.
    static int ContaPendencias(TZConnection* conexao = nullptr);
    // The callers' protocol; answers the count it found.
    static int AbreSeHouverPendencias(QWidget* pai = nullptr, TZConnection* conexao = nullptr);

    bool ProcessaAoAtivar = false;
    enum TEstado { esIniciando, esAtualizando, esEfetivando, esConcluido, esErro };
    TEstado Estado() const { return m_estado; }
    // Runs the queue once; true when it committed.
    bool Processa();

    QLabel* imEstado;
    QTextEdit* mmMensagem;
    QProgressBar* Gauge;
    QPlainTextEdit* mmLog;
    TdmAtualizaIFC* Dm() const { return m_dm; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void DefineEstado(TEstado estado, const QString& detalhe = QString());
    TdmAtualizaIFC* m_dm;
    TEstado m_estado = esIniciando;
    bool m_enterPermitido = false;
};
