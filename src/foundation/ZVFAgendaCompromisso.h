#pragma once
// TfrmAgendarCompromisso: the scheduling dialog of a repeating receivable title or commitment.
// The caller creates it, says who calls (MarcaTituloAReceber for the free-title register),
// calls Agenda with the document's branch and sequence, its current schedule (SEQAGC, empty
// when it has none) and whether it is a receivable title, closes it once (its OnClose runs),
// then shows it modally and frees it:
//
//     TfrmAgendarCompromisso d(this);
//     d.MarcaTituloAReceber();
//     d.OnClose = [this] { AtualizaBotaoCompromisso(); };
//     d.AoAgendar = [this] { ... };          // the title is scheduled (after the commit)
//     d.Agenda(codfil, sequen, seqagc, true);
//     d.Close();
//     d.ShowModal();
//
// Confirmed for a receivable title, the schedule (ZV_AGC, its key given by the database) is
// made when the title had none, the title's SEQAGC and FILAGC are written, the transaction
// committed, "Compromisso agendado com sucesso!" shown and AoAgendar called; closing calls
// OnClose. Until the scheduler window is built, ShowModal shows a plain dialog
// ("frmAgendarCompromisso": the title and its schedule, OK or Cancelar) that confirms the
// repetition; a cancel writes nothing. Tests answer it through DefineRespostaAgendamento.
#include <QString>
#include <functional>

class QWidget;

struct TPedidoAgendamento {
    QString codfil, sequen, seqagc;
    bool tituloReceber = false;
    bool doTituloAReceber = false;  // the free-title register's marker
};

// The scheduler's answer: true confirms the schedule.
using TRespostaAgendamento = std::function<bool(const TPedidoAgendamento&)>;
void DefineRespostaAgendamento(TRespostaAgendamento resposta);

class TfrmAgendarCompromisso {
public:
    explicit TfrmAgendarCompromisso(QWidget* pai = nullptr) : m_pai(pai) {}
    void MarcaTituloAReceber() { m_pedido.doTituloAReceber = true; }
    void Agenda(const QString& codfil, const QString& sequen, const QString& seqagc, bool tituloReceber);
    void Close();
    // The scheduler asked; true when the schedule was written.
    bool ShowModal();
    // The schedule the title has after the dialog (its SEQAGC).
    const QString& SequenciaAgenda() const { return m_pedido.seqagc; }

    std::function<void()> OnClose;
    std::function<void()> AoAgendar;

private:
    void GravaAgenda();
    QWidget* m_pai;
    TPedidoAgendamento m_pedido;
};
