// TfrmEfetivaEntregaFutura: the confirmation ("O&K", F12). The ticked rows are checked in the
// grid's order; then, in one transaction, every changed row is written (its address and its
// future quantity and lot, or the split of an item whose delivery type changed) and the
// separation volumes of the changed items are rewritten. Whatever the outcome the window goes back
// to its criteria state and the grid's edits are dropped.
#include "ZVFEFFUT.h"

#include "ZVCGrade.h"
#include "ZVDEFFUT.h"
#include "ZVUDataSet.h"
#include "ZVUEntregaFutura.h"
#include "ZVUMensagem.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <QApplication>
#include <QScopeGuard>
#include <QPushButton>

QVariantMap TfrmEfetivaEntregaFutura::LinhaAtual() const
{
    TZQuery* q = m_dm->qrDinNotas;
    QVariantMap l;
    for (const QString& nome : q->FieldNames())
        l[nome.toUpper()] = q->FieldByName(nome).Value();
    return l;
}

// The volumes of a changed item are rewritten; with the whole item moved they are cancelled.
void TfrmEfetivaEntregaFutura::MarcaVolumes(const QVariantMap& l)
{
    TZQuery* v = m_dm->qrDin_Ivo;
    if (!v->Active())
        return;
    const bool cancela = l.value(QStringLiteral("CANCELA_ORIGINAL")).toString() == QLatin1String("T");
    for (v->First(); !v->Eof(); v->Next()) {
        if (v->FieldByName(QStringLiteral("FILIVE")).AsString() != l.value(QStringLiteral("CODFIL")).toString()
            || v->FieldByName(QStringLiteral("SEQIVE")).AsString() != l.value(QStringLiteral("SEQUEN")).toString()
            || v->FieldByName(QStringLiteral("NUMIVE")).AsInteger() != l.value(QStringLiteral("NUMITE")).toLongLong())
            continue;
        v->Edit();
        v->FieldByName(QStringLiteral("ALTERADO")).SetAsString(QStringLiteral("T"));
        if (cancela)
            v->FieldByName(QStringLiteral("FLGEST")).SetAsString(QStringLiteral("C"));
        v->Post();
    }
}

// Every ticked row in the grid's order; the first that fails is told and stops the run.
bool TfrmEfetivaEntregaFutura::ValidaMarcadas()
{
    TZQuery* q = m_dm->qrDinNotas;
    for (q->First(); !q->Eof(); q->Next()) {
        const QVariantMap l = LinhaAtual();
        const QString aviso = ValidaLinhaEntrega(l);
        if (!aviso.isEmpty()) {
            q->SetFiltered(false);
            MostraMensagem(aviso, QStringLiteral("Aviso"), 1);
            return false;
        }
        if (q->UpdateStatus() == TZUpdateStatus::usModified)
            MarcaVolumes(l);
    }
    return true;
}

void TfrmEfetivaEntregaFutura::AlteraEnderecoEntrega(const QVariantMap& l)
{
    try {
        m_dm->AlteraEnderecoEntrega(l);
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro ao alterar endereço de entrega!\n") + e.Message(), QStringLiteral("Erro"), 0);
        throw;
    }
}

void TfrmEfetivaEntregaFutura::AlteraTipoEntrega(const QVariantMap& l)
{
    try {
        m_dm->AlteraTipoEntrega(l, m_substtFut, m_icmsEfet);
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro ao alterar tipo de entrega!\n") + e.Message(), QStringLiteral("Erro"), 0);
        throw;
    }
}

// The changed rows still ticked, from the first: a new type splits the item, otherwise its
// address and then its quantities and lot; then the volumes marked by the checks.
void TfrmEfetivaEntregaFutura::GravaMarcadas()
{
    TZQuery* q = m_dm->qrDinNotas;
    TZQuery* v = m_dm->qrDin_Ivo;
    if (v->Active())
        v->SetFiltered(true);
    TTransacaoEscopo t(m_dm->Conexao());
    {
        TTiposRegistro so(*q, rtModified | rtInserted);
        q->PercorreRegistros([&](TZUpdateStatus status) {
            if (status != TZUpdateStatus::usModified || q->FieldByName(QStringLiteral("APLICA")).AsString() != QLatin1String("T"))
                return;
            const QVariantMap l = LinhaAtual();
            if (l.value(QStringLiteral("TIPENT")).toString().trimmed() != l.value(QStringLiteral("OLD_TIPENT")).toString().trimmed()) {
                AlteraTipoEntrega(l);
                return;
            }
            AlteraEnderecoEntrega(l);
            q->AplicaRegistroPercorrido(ukModify);
        });
    }
    if (v->Active())
        v->ApplyUpdates();
    m_dm->Conexao()->EnviaPendentes();
    t.Commit();
}

void TfrmEfetivaEntregaFutura::FimConfirmacao()
{
    TZQuery* q = m_dm->qrDinNotas;
    if (m_dm->qrDin_Ivo->Active())
        m_dm->qrDin_Ivo->SetFiltered(false);
    if (q->Active())
        q->SetFiltered(false);
    q->EnableControls();
    m_dm->FechaPesquisa();
    HabilitaEdicao(false);
}

void TfrmEfetivaEntregaFutura::btOkClick()
{
    TZQuery* q = m_dm->qrDinNotas;
    if (m_confirmando || !btOk->isEnabled() || !q->Active())
        return;
    // No user input while the confirmation runs: the button is off and a second run refused.
    m_confirmando = true;
    const auto fim = qScopeGuard([this] {
        m_confirmando = false;
        FimConfirmacao();
    });
    // A value being typed in the grid reaches its field, and the row is posted.
    btOk->setFocus();
    btOk->setEnabled(false);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        q->CheckBrowseMode();
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    q->DisableControls();
    q->SetFiltered(true);
    if (q->IsEmpty()) {
        q->SetFiltered(false);
        MostraMensagem(QStringLiteral("Marque pelo menos uma nota para efetivação de entrega futura!"), QStringLiteral("Aviso"), 1);
        return;
    }
    if (!ValidaMarcadas())
        return;
    try {
        GravaMarcadas();
    } catch (const std::exception&) {
        MostraMensagem(QStringLiteral("Não foi possível efetuar a gravação!"), QStringLiteral("Erro"), 0);
    }
}
