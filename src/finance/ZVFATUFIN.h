#pragma once
// TfrmAtualizaFinanc "Atualização Financeira": runs the financial update of every pending
// document (card transactions first, then the treasury and change-cheque checks, the count
// of pending documents, the update itself) and shows the database's diagnostics.
//
// The menu opens it for the user, who starts the run (F12 or the button). Windows that read
// balances open it in automatic mode and read Concluido afterwards:
//
//     TfrmAtualizaFinanc w(this);
//     w.Automatico = true;       // a small box that runs at once and closes 500 ms after a
//     w.exec();                  // clean run; it grows to the full window on any problem
//     if (!w.Concluido) ...      // the update is incomplete
//
// A routine or a check that fails shows its error box and the run goes on to the
// diagnostics; the run then ends as a problem (state E), never as a clean update.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;
class TZGrade;
class TdmAtualizaFinanc;
class TZConnection;

class TfrmAtualizaFinanc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAtualizaFinanc(QWidget* pai = nullptr, TZConnection* conexao = nullptr);
    ~TfrmAtualizaFinanc() override;

    bool Automatico = false;
    bool Concluido = false;

    // The situation shown: 'A' waiting, 'I' running, 'S' clean, 'T' a branch without treasury
    // account, 'C' without change-cheque account, 'E' operations left unprocessed.
    char Situacao() const { return m_situacao; }
    bool Compacta() const { return m_compacta; }

    void ExecutaAtualizacao();
    // The change-cheque check; also used by the entries window (needs no window).
    static bool VerificaContasChequeTroco(TZConnection* conexao = nullptr);

    QLabel* imSituacao;
    QTextEdit* mmMensagem;
    TZGrade* gd_Diag;
    QWidget* pnBotoes;
    QPushButton* bt_Atualizar;
    QPushButton* bt_Sair;
    TdmAtualizaFinanc* Dm() const { return m_dm; }
    // The detail of a diagnostic (double click on the grid) in a read-only text viewer.
    void MostraDetalhe(const QString& mensagem);
    // Test seam: the viewer is shown and handed here instead of being run modally.
    static std::function<void(QDialog& visor)> AoMostrarDetalhe;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;
    // Input to the window is thrown away while a run works and during the wait before an
    // automatic run closes the window.
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void CriaControles();
    void CriaTransacoesCartao();
    bool VerificaContasTesouraria();
    bool VerificaChequeTroco();
    int ContaPendentes();
    void AtualizaPendentes();
    void Conclui();
    void Problema(char situacao);
    void MostraSituacao(char situacao, const QString& extra = QString());
    void HabilitaBotoes(char situacao);
    void AjustaTamanho(bool compacta);
    void Repinta();

    TdmAtualizaFinanc* m_dm;
    char m_situacao = 'A';
    bool m_compacta = false;
    bool m_falhou = false;
    bool m_executando = false;
    bool m_fechando = false;
};
