// Cancelling and reactivating a stored purchase in the register ("&Cancela" / "&Ativa",
// F6): the refusals in their order and the status change on screen; the save writes it.
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegrasItemApoio.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

using namespace RegrasItemApoio;

namespace {
// Both counts below name the same two parameters, so one helper binds them; a query that gives no
// row counts as 0.
qint64 Conta(TZConnection* db, const QStringList& sql, const QString& codfil, const QString& sequen)
{
    TZQuery q(db);
    q.SQL().Assign(sql);
    q.ParamByName(QStringLiteral("CODFIL")).SetValue(codfil);
    q.ParamByName(QStringLiteral("SEQUEN")).SetValue(sequen);
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0).AsVariant().toLongLong();
}
} // namespace

// Looks for return items whose origin key (FILICOORI, SEQICOORI) is this purchase. The inner join
// leaves out items without a ZV_VEN header, and SITMOV must be 'N', so other movements do not hold
// back a cancellation.
bool TfrmRegCompras::TemItensDevolvidos(const QString& codfil, const QString& sequen)
{
    return Conta(Dm()->Conexao(),
                 {QStringLiteral("SELECT COUNT(*) AS EXISTE"),
                  QStringLiteral("  FROM ZV_IVE IVEDEV"),
                  QStringLiteral(" INNER JOIN ZV_VEN VEN ON VEN.CODFIL = IVEDEV.CODFIL AND VEN.SEQUEN = IVEDEV.SEQUEN"),
                  QStringLiteral(" WHERE IVEDEV.FILICOORI = :CODFIL AND IVEDEV.SEQICOORI = :SEQUEN AND IVEDEV.SITMOV = 'N'")},
                 codfil, sequen)
        > 0;
}

bool TfrmRegCompras::TemTitulosPagar(const QString& codfil, const QString& sequen)
{
    return Conta(Dm()->Conexao(),
                 {QStringLiteral("SELECT COUNT(*) AS OCORRENCIAS FROM TV_PGT WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN")}, codfil,
                 sequen)
        > 0;
}

// Toggles FLGEST: 'A' becomes 'D', 'D' becomes 'A', and 'Q' becomes 'D' under a further condition.
// The refusals stand before the branch, so they stop a reactivation as well as a cancellation.
void TfrmRegCompras::BtDesativaClick()
{
    TZQuery* c = Dm()->qrDin_Compra;
    if (!c->Active() || c->IsEmpty())
        return;
    // 1. - 2.
    TZQuery* ied = Dm()->qr_IED;
    // Reopened on each click so that the answer is current. Only a row with EXCLUI = 'F' refuses;
    // an empty result lets the cancellation go on.
    ied->Close();
    ied->Open();
    const bool proibido = !ied->IsEmpty() && Txt(ied, "EXCLUI") == QLatin1String("F");
    ied->Close();
    if (proibido) {
        MostraMensagem(QStringLiteral("Não é possível cancelar compras."), QStringLiteral("Aviso"), 0);
        return;
    }
    const QString codfil = Txt(c, "CODFIL");
    const QString sequen = c->FieldByName(N("SEQUEN")).AsString();
    const QString vinculo = QStringLiteral("Esta compra não pode ser cancelada. Existe um Frete ou Fatura registrada.");
    // 3.
    const QString seqfat = c->FindField(N("SEQFAT")) ? c->FieldByName(N("SEQFAT")).AsString() : QString();
    // A SEQFAT equal to the purchase's own SEQUEN is no link to another document. Both are trimmed
    // because the key is padded: "       123" against "123" passes, against "124" refuses.
    if (!seqfat.trimmed().isEmpty() && seqfat.trimmed() != sequen.trimmed()) {
        MostraMensagem(vinculo, QStringLiteral("Atenção"), 0);
        return;
    }
    // 4.
    if (c->FindField(N("FILFRE")) && c->FindField(N("SEQFRE")) && !Txt(c, "FILFRE").isEmpty() && !Txt(c, "SEQFRE").isEmpty()) {
        MostraMensagem(vinculo, QStringLiteral("Atenção"), 0);
        return;
    }
    // 5.
    if (TemItensDevolvidos(codfil, sequen)) {
        MostraMensagem(QStringLiteral("Esta compra não pode ser cancelada. Existem itens devolvidos."), QStringLiteral("Aviso"), 1);
        return;
    }
    // 6.
    const QString flgest = Txt(c, "FLGEST");
    // Shared by the 'A' and 'Q' branches. EstornaCustos is read by GravaCabecalhoCompra, which
    // then runs AtualizaGradeCompras, but only while FLGEST is 'D'; after a reactivation a flag
    // left set here has no effect.
    auto cancela = [&] {
        Poe(c, "FLGEST", QStringLiteral("D"));
        CarregaImagemForm(FlagCom, 9, 24);
        btDesativa->setText(QStringLiteral("&Ativa"));
        FlagCom->setToolTip(QStringLiteral("Esta compra foi cancelada."));
        if (cbAtuCus->isChecked())
            EstornaCustos = true;
    };
    if (flgest == QLatin1String("D")) {
        Poe(c, "FLGEST", QStringLiteral("A"));
        CarregaImagemForm(FlagCom, 24, 24);
        btDesativa->setText(QStringLiteral("&Cancela"));
        FlagCom->setToolTip(QStringLiteral("Esta compra está ativa."));
    } else if (flgest == QLatin1String("A")) {
        cancela();
    } else if (flgest == QLatin1String("Q")) {
        // The save gives 'Q' to a new purchase whose VLRLIQ is 0. Such a purchase is cancelled
        // only when TV_PGT holds no row for it; otherwise status and screen stay as they are.
        if (!TemTitulosPagar(codfil, sequen))
            cancela();
    }
}
