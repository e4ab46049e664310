// The lots register: OK with its checks and questions, and undo. The writing itself is the
// data module's (TdmLote::GravaLoteBanco).
#include "ZVCVinculo.h"
#include "ZVDCDLOT.h"
#include "ZVFCDLOT.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
const QString Aviso = QStringLiteral("Aviso");
} // namespace

void TfrmLotes::btOkClick()
{
    // The field being typed is left first: its exit runs and its value reaches the lot.
    if (focusWidget() == dbPERABA && !dbPERABAExit())
        return;
    GravaEdicaoPendente(this);
    // A refused or failed save leaves the window in editing, with the data still there to correct.
    if (!GravaLote())
        return;
    if (m_compras || m_lancamento) {
        close();
        return;
    }
    VoltaChaves();
}

void TfrmLotes::VoltaChaves()
{
    HabilitaEdicao(false);
    AjustaCores(true);
}

// Posts the lot row first, so the checks read what was typed. Errors are gathered in one text and
// shown together, but the balance warnings are asked first: when they are not accepted the save
// ends there and the errors are not shown. The database is written only when no error is left.
bool TfrmLotes::GravaLote()
{
    TZQuery* l = m_dm->Lote;
    if (l->State() == TZDataSetState::dsEdit || l->State() == TZDataSetState::dsInsert)
        l->Post();
    QString erros, avisos;
    if (!VerificaNumeroLote(erros))
        return false;
    VerificaPercentual(erros);
    m_dm->VerificaSaldosLote(erros, avisos);
    if (!avisos.isEmpty() && !ConfirmaAvisos(avisos))
        return false;
    if (!erros.isEmpty()) {
        // The first two characters are cut off, so whatever adds to erros must begin its entry
        // with a two-character separator.
        MostraMensagem(erros.mid(2), Aviso, 1);
        return false;
    }
    // An empty text means success; anything else is the message to show.
    const QString falha = m_dm->GravaLoteBanco();
    if (!falha.isEmpty()) {
        MostraMensagem(falha, QStringLiteral("Erro"), 0);
        return false;
    }
    return true;
}

// The lot number: required; a changed number is confirmed and may not be one the supplier
// already uses for the item. False stops the save at once.
bool TfrmLotes::VerificaNumeroLote(QString& erros)
{
    TZQuery* l = m_dm->Lote;
    TZField& numero = l->FieldByName(QStringLiteral("NUMLOT"));
    const QString antigo = l->FieldByName(QStringLiteral("OLD_NUMLOT")).AsString();
    const QString novo = numero.AsString().trimmed();
    auto escreve = [l, &numero](const QString& valor) {
        l->Edit();
        numero.SetValue(valor);
        l->Post();
    };
    // The trimmed number is written back before any comparison, so " A12 " becomes "A12" and does
    // not count as a change when the old number was "A12".
    if (novo != numero.AsString())
        escreve(novo);
    // An empty number returns true on purpose: the error is already in erros, and the remaining
    // checks can add theirs to the same message.
    if (novo.isEmpty()) {
        if (erros.isEmpty()) {
            pcDados->setCurrentWidget(tsGeral);
            DBNUMLOT->setFocus();
        }
        AdicionaErroCampo(QStringLiteral("Número do lote"), erros);
        return true;
    }
    if (novo == antigo)
        return true;
    if (MostraMensagem(QStringLiteral("Número do lote foi alterado. Deseja realmente alterar essa informação?"),
                       QStringLiteral("Alteração de lote"), 3)
        != idYes) {
        // Refusing the change does not cancel the save: the old number is put back and the other
        // data is still saved.
        escreve(antigo);
        return true;
    }
    TZQuery* g = m_dm->qr_Grade;
    // Reached only with a number that differs from the old one, so the lot's own stored number
    // cannot be taken for a duplicate.
    if (m_dm->ExisteLote(EditFilialFor->currentData().toString(), DBCODFOR->text(), novo,
                         g->FieldByName(QStringLiteral("FILMAT")).AsString(), g->FieldByName(QStringLiteral("CODMAT")).AsString(),
                         int(g->FieldByName(QStringLiteral("CODCOR")).AsInteger()),
                         int(g->FieldByName(QStringLiteral("CODTAM")).AsInteger()))) {
        MostraMensagem(QStringLiteral("Número de lote já cadastrado."), Aviso, 1);
        DBNUMLOT->setFocus();
        return false;
    }
    // Brings the key field in line with the new number without its exit opening a lot.
    DefineTextoLote(novo);
    return true;
}

// A null percentage is accepted; otherwise the text on screen is checked, not the stored value.
// The focus moves here only when no earlier check has reported an error, so it stays on the first
// wrong field.
void TfrmLotes::VerificaPercentual(QString& erros)
{
    if (m_dm->Lote->FieldByName(QStringLiteral("PERABA")).IsNull() || PercentualAbatimentoValido(dbPERABA->text()))
        return;
    if (erros.isEmpty())
        dbPERABA->setFocus();
    AdicionaErroCampo(CampoErroPercentualAbatimento(dbPERABA->toolTip()), erros);
}

// A lot above the stock without lot needs permission 396 and a Yes.
bool TfrmLotes::ConfirmaAvisos(const QString& avisos)
{
    if (TemPermissao(396))
        return MostraMensagem(TextoAvisoSaldoLote(avisos, true), QStringLiteral("Saldo do Lote"), 3) == idYes;
    MostraMensagem(TextoAvisoSaldoLote(avisos, false), Aviso, 1);
    return false;
}

bool TfrmLotes::dbPERABAExit()
{
    if (PercentualAbatimentoValido(dbPERABA->text()))
        return true;
    MostraMensagem(MensagemPercentualAbatimento(dbPERABA->toolTip()), Aviso, 2);
    dbPERABA->setFocus();
    return false;
}

void TfrmLotes::btDesfazClick()
{
    // A stock entry is never asked, and the question appears only when there are pending changes.
    if (!m_lancamento && m_dm->AlteracoesPendentes()
        && MostraMensagem(QStringLiteral("Foram alterados dados do lote. Deseja abandonar as alterações?"),
                          QStringLiteral("Abandono de alteração"), 3)
               != idYes)
        return;
    if (m_compras || m_lancamento) {
        // Nothing of it is kept: closing asks no more.
        m_dm->FechaTudo();
        HabilitaEdicao(false);
        close();
        return;
    }
    // The queries are closed before the return to key entry, so the next lot number starts from a
    // fresh load.
    m_dm->FechaTudo();
    VoltaChaves();
}
