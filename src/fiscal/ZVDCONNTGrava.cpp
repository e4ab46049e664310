// Saving a corrected note: the commissions it may reopen, the plate check of its
// current-account entries and the one transaction that writes note, entries, sellers and
// items.
#include "ZVDCONNT.h"

#include "ZVUDataSet.h"
#include "ZVUTransacao.h"

#include <QVector>
#include <functional>
#include <initializer_list>

// Counts the rows of ZV_CMS tied to the sale by FILREC and SEQREC. COUNT without GROUP BY gives
// one row even when nothing matches, so the field is read without an IsEmpty test and a sale
// without commissions returns 0.
int TDmConsultaNota::ComissoesPagas(const QString& filial, const QString& sequencia)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS COMISSOES_PAGAS FROM ZV_CMS"));
    q.SQL().Add(QStringLiteral(" WHERE FLGEST IN ('P','2') AND FILREC = :FILREC AND SEQREC = :SEQREC"));
    q.ParamByName(QStringLiteral("FILREC")).SetAsString(filial);
    q.ParamByName(QStringLiteral("SEQREC")).SetAsString(sequencia);
    q.Open();
    return int(q.FieldByName(QStringLiteral("COMISSOES_PAGAS")).AsInteger());
}

void TDmConsultaNota::ReabreComissoes(const QString& filial, const QString& sequencia)
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("UPDATE ZV_CMS SET FLGEST = 'C'"));
    // The FLGEST test leaves rows already at 'C' untouched, so a second call changes nothing.
    q.SQL().Add(QStringLiteral(" WHERE FILREC = :FILREC AND SEQREC = :SEQREC AND FLGEST <> 'C'"));
    q.ParamByName(QStringLiteral("FILREC")).SetAsString(filial);
    q.ParamByName(QStringLiteral("SEQREC")).SetAsString(sequencia);
    // The connection comes from the query because m_conexao may be null, meaning the session's
    // main one.
    TTransacaoEscopo t(q.Connection());
    q.ExecSQL();
    t.Commit();
}

bool TDmConsultaNota::PlacaDoCliente(const QString& filcli, const QString& codcli, const QString& placa)
{
    // The typed plate is bound, never spliced into the statement.
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT FILCLI, CODCLI FROM ZV_VEI WHERE PLACAS = :PLACAS"));
    q.ParamByName(QStringLiteral("PLACAS")).SetAsString(placa);
    q.Open();
    if (q.IsEmpty())
        return false;
    return q.FieldByName(QStringLiteral("FILCLI")).AsString() == filcli
        && q.FieldByName(QStringLiteral("CODCLI")).AsString() == codcli;
}

void TDmConsultaNota::GravaNota()
{
    // The copies of this list inside semDialogo only point to its array, so it must be declared
    // first and outlive them.
    const std::initializer_list<TZQuery*> ordem{Venda, qrLanca, qrVendedores, qrDin_Itens};
    // The window tells a failure in its own words: no other dialog on the way.
    struct TSemDialogo {
        std::initializer_list<TZQuery*> qs;
        QVector<std::function<void(TZQuery&, const Exception&)>> antes;
        explicit TSemDialogo(std::initializer_list<TZQuery*> l) : qs(l)
        {
            for (TZQuery* q : qs) {
                antes << q->OnErrorAtualizacao;
                q->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
            }
        }
        // Puts the handlers back in the order they were saved, on an exception too. As semDialogo
        // is declared before t, the transaction ends first, while the handlers are still silent.
        ~TSemDialogo()
        {
            int i = 0;
            for (TZQuery* q : qs)
                q->OnErrorAtualizacao = antes.value(i++);
        }
    } semDialogo(ordem);
    TTransacaoEscopo t(Venda->Connection());
    for (TZQuery* q : ordem) {
        if (!q->Active())
            continue;
        // Posts a row still being edited, so that UpdatesPending sees it and the edit joins the
        // transaction.
        q->CheckBrowseMode();
        if (q->UpdatesPending())
            q->ApplyUpdates();
    }
    t.Commit();
    // A second pass, because clearing a cache in the first would lose its changes if a later
    // dataset failed.
    for (TZQuery* q : ordem)
        if (q->Active())
            q->CommitUpdates();
}

bool TDmConsultaNota::NotaAlterada() const
{
    for (TZQuery* q : {Venda, qrLanca, qrDin_Itens})
        if (q->Active() && (q->UpdatesPending() || q->Modified()))
            return true;
    return false;
}

void TDmConsultaNota::AbreItensPedido(const QString& filial, const QString& sequencia, bool alfabetica)
{
    qrItensPedido->Close();
    QStringList linhas = qrItensPedido->SQL().Lines();
    // Drops the ORDER BY of the previous call, which must be a last line of its own: after an
    // alphabetical call " ORDER BY IPR.NOMPRO " goes before the new order is added.
    while (!linhas.isEmpty() && linhas.last().trimmed().startsWith(QLatin1String("ORDER BY"), Qt::CaseInsensitive))
        linhas.removeLast();
    linhas << (alfabetica ? QStringLiteral(" ORDER BY IPR.NOMPRO ") : QStringLiteral(" ORDER BY IVE.NUMITE ASC "));
    qrItensPedido->SQL().Assign(linhas);
    qrItensPedido->ParamByName(QStringLiteral("CODFIL")).SetAsString(filial);
    qrItensPedido->ParamByName(QStringLiteral("SEQUEN")).SetAsString(sequencia);
    qrItensPedido->Open();
}
