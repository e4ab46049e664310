#pragma once
// What the three collection-run windows share ("Gera Cartas de Cobrança", "Registro e Baixa no
// SPC", "Gera Cobranças"): each explains its run in a read-only memo and, on OK, has the
// database evaluate one function inside a transaction; all three open only while collection
// through customer-service calls is on (ZV_CFG.COB_USA_SAC other than 'F').
//
// A window derives from TfrmExecucaoCobranca and hands its texts to the constructor:
//
//     TfrmCarCob::TfrmCarCob(QWidget* pai)
//         : TfrmExecucaoCobranca(pai, {"frmCarCob", "Gera Cartas de Cobrança", linhas, dica, recusa})
//     QString Chamada() const override { return "InsereCartasCobranca()"; }
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QToolBar;
class QToolButton;
class TZConnection;

// The switch: false only when ZV_CFG.COB_USA_SAC is 'F'.
bool CobrancaPorSacHabilitada(TZConnection* conexao);
// Evaluates the call ("InsereCartasCobranca()" and the like) through MontaExecucaoFuncao in a
// transaction of its own (or the caller's), discarding the answer; the statement sent.
QString ExecutaRotinaCobranca(TZConnection* conexao, const QString& chamada);

struct TTextosExecucaoCobranca {
    QString nome, titulo;
    QStringList linhas; // the memo, line by line
    QString dica;       // the OK button's hint
    QString recusa;     // the refusal line when the switch is off
};

class TfrmExecucaoCobranca : public QDialog {
    Q_OBJECT
public:
    TfrmExecucaoCobranca(QWidget* pai, const TTextosExecucaoCobranca& textos, TZConnection* conexao = nullptr);

    QPlainTextEdit* Memo1;
    QToolBar* ToolBar1;
    QToolButton* btOk;

    // Reads the switch; off: the refusal box, then the window closes. True when it stays open.
    bool FormActivate();
    // Runs the database function; true when committed.
    virtual bool btOkClick();
    // The function call evaluated by the run.
    virtual QString Chamada() const = 0;
    // The statement sent by the last run.
    QString UltimoComando() const { return m_ultimoComando; }

protected:
    // Whether F12 runs OK in this window.
    virtual bool F12Executa() const { return true; }
    void FormKeyDown(QKeyEvent* e);
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    TZConnection* Conexao() const;
    QString m_ultimoComando;

private:
    TTextosExecucaoCobranca m_textos;
    TZConnection* m_conexao;
    bool m_aguardaAtivacao = false;
};
