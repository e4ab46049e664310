// The bulk product maintenance's writing: the seven result sets' cached changes in one
// transaction of the module's own connection, marked as applied only once it committed.
#include "ZVDMANPRO.h"

#include "ZVUDataSet.h"
#include "ZVUTransacao.h"

#include <QScopeGuard>

#include <array>
#include <functional>

namespace {

bool EmEdicao(const TZQuery* q)
{
    return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert;
}

} // namespace

void TdmManPro::AplicaAlteracoes()
{
    // In the order they are written (the product set's pending row is posted by its apply).
    const std::array<TZQuery*, 7> ordem{qrDin_ProdutoGra, qrDin_Produto, qrDin_Saldo, qrDin_Fornecedor,
                                        qrDin_Precos,     qrDin_Impostos, qrDin_ImpostosFornecedor};
    for (TZQuery* q : ordem)
        if (q != qrDin_Produto && q->Active() && EmEdicao(q))
            q->Post();
    // A failed apply must not show its error while this transaction still holds its row
    // locks: the sets' error handlers stay silent meanwhile, the guard rolls back as the
    // error goes up, and the application's handler shows it after that.
    std::array<std::function<void(TZQuery&, const Exception&)>, 7> tratamentos;
    for (std::size_t i = 0; i < ordem.size(); ++i) {
        tratamentos[i] = ordem[i]->OnErrorAtualizacao;
        ordem[i]->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    }
    const auto devolve = qScopeGuard([&] {
        for (std::size_t i = 0; i < ordem.size(); ++i)
            ordem[i]->OnErrorAtualizacao = tratamentos[i];
    });
    TTransacaoEscopo transacao(db_ManPro);
    for (TZQuery* q : ordem)
        if (q->Active())
            q->ApplyUpdates();
    const bool propria = transacao.Abriu();
    transacao.Commit();
    // Only what this save committed is forgotten: after a failure above every set keeps all of
    // its changes, and the next save writes each of them once.
    if (propria)
        for (TZQuery* q : ordem)
            if (q->Active())
                q->CommitUpdates();
}

void TdmManPro::FechaAposGravar()
{
    FechaConjuntos();
    qr_MarcaProdutor->Close();
    qrOrigem->Close();
}
