#pragma once
// TfrmRastreioOperacoes: the modal dialog "Estorno de Parcelas - Documentos Envolvidos", the
// one road of every reversal of money already received (see ZVURastreio.h, through which
// callers below the receivables reach it; the receivables call it directly).
//
// Two steps. 'D' (documents): the received cheques and card operations tied to the
// instalments, each to be marked for cancellation; "&Verificar" runs the reversal as a trial
// inside a transaction, lists the operations it made with the totals on the user's
// difference account, rolls the trial back and shows step 'P' (operations). "  O&K" runs the
// same routines again under the same transaction number and closes, handing the open
// transaction to the caller; "   &Voltar  " goes back to step 'D' with the marks kept, and a
// new trial is needed before "  O&K". A trial that fails leaves no verified mark either, so
// the final run never runs unseen. Created once at start-up and reused.
#include "ZVUTransacao.h"
#include "ZVURastreio.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZGrade;
class TdmRastreioOperacoes;

class TfrmRastreioOperacoes : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRastreioOperacoes(QWidget* pai = nullptr, TdmRastreioOperacoes* dm = nullptr);
    ~TfrmRastreioOperacoes() override;
    TdmRastreioOperacoes* Dm() const { return m_dm; }

    // See ZVURastreio.h for the results; `transacao` receives the open transaction.
    bool RastreiaDocumentos(const QList<TNota>& notas, bool argumento, bool porParcela, TTransacaoEscopo& transacao);
    bool RastreiaCartoes(const QList<TRegistro>& registros, TTransacaoEscopo& transacao);

    // 'D' or 'P' (see the class comment); entering either clears the verified mark.
    void MudaEtapa(QChar etapa);
    QChar Etapa() const { return m_etapa; }
    qint64 Transacao() const { return m_transacao; }
    bool Verificado() const { return m_verificado; }

    QLabel* imEtapa;
    QLabel *lbLinha1, *lbLinha2;
    QWidget* tbMarcacao;
    QToolButton *btInverter, *btMarcar, *btDesmarcar;
    TZGrade* gd_Documentos;
    TZGrade* gd_Operacoes;
    QGroupBox* pn_TotConta;
    QLineEdit *edDebito, *edCredito, *edTotal;
    QPushButton *btConfirma, *btVolta;

    // "&Verificar" / "  O&K"; an error is shown and the dialog stays open.
    void btConfirmaClick();
    // "&Cancelar" / "   &Voltar  " (and Esc).
    void btVoltaClick();

    // Seam for tests: runs while the dialog is shown (mark, press, then return).
    std::function<void(TfrmRastreioOperacoes&)> AoMostrar;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void MontaTela();
    void MontaGrades();
    // Step 5: the run (trial or final); raises after undoing what it must.
    void Verifica();
    void MostraTotais();
    bool Executa(TTransacaoEscopo& transacao);
    TdmRastreioOperacoes* m_dm;
    QChar m_etapa = QLatin1Char('D');
    qint64 m_transacao = -1;
    bool m_estornaParcela = false;
    bool m_argumento = false;
    bool m_voltar = false;
    bool m_verificado = false;
    // The final run's transaction, until the entry function hands it to its caller.
    TTransacaoEscopo m_entrega;
};

extern TfrmRastreioOperacoes* frmRastreioOperacoes;
TfrmRastreioOperacoes* CriaFrmRastreioOperacoes();
