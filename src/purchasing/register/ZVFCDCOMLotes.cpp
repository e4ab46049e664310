// Lots of the purchased items: the lot typed for an item (its own size or the stock size of
// its subdivision), registered on the spot through the lots register when the user may, and
// the lots of a new purchase written by the save.
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUManutencaoProduto.h"
#include "ZVUMensagem.h"
#include "ZVURegrasItemApoio.h"
#include "ZVUSessao.h"

using namespace RegrasItemApoio;

// Looks a lot up by its full key and hands back its branch and sequence. The two output strings
// are written only when a row is found, so on false they keep what the caller put in them.
// ValidaLoteItem runs it before and after the lots register is opened.
bool TfrmRegCompras::LocalizaLote(const QString& numlot, const QString& filfor, QString& filial, QString& sequencia,
                                  const QVariant& codtam, const QVariant& codcor, const QString& codmat, const QString& filmat,
                                  const QString& codfor)
{
    TZQuery q(Dm()->Conexao());
    // One :CODTAM serves both the direct comparison and the subdivision branch, where it is cast
    // to text to be compared with CODITE. Without the second branch, a lot kept under the stock
    // size would not be found from the item's own size.
    q.SQL().Assign({QStringLiteral("SELECT LOT.CODFIL, LOT.SEQUEN FROM ZV_LOT LOT"),
                    QStringLiteral(" WHERE LOT.FILMAT = :FILMAT AND LOT.CODMAT = :CODMAT AND LOT.CODCOR = :CODCOR"),
                    QStringLiteral("   AND LOT.NUMLOT = :NUMLOT AND LOT.FILFOR = :FILFOR AND LOT.CODFOR = :CODFOR"),
                    // The lot of the item's own size, or of the stock size of its subdivision.
                    QStringLiteral("   AND (LOT.CODTAM = :CODTAM"),
                    QStringLiteral("        OR LOT.CODTAM IN (SELECT TD.CODSAL FROM TD_SUB TD"),
                    QStringLiteral("                           INNER JOIN ZV_SUB ZV ON TD.CODTAB = ZV.CODSUB"),
                    QStringLiteral("                           INNER JOIN ZV_SUB SUB ON SUB.CODSUB = ZV.CODSUB"),
                    QStringLiteral("                           WHERE SUB.CODITE = CAST(:CODTAM AS VARCHAR(10)) AND TD.CODSAL IS NOT NULL))")});
    q.ParamByName(QStringLiteral("FILMAT")).SetValue(filmat.trimmed());
    q.ParamByName(QStringLiteral("CODMAT")).SetValue(codmat);
    // Colour and size are bound as integers, so a null in either one searches for 0 and not for
    // null.
    q.ParamByName(QStringLiteral("CODCOR")).SetValue(codcor.toLongLong());
    q.ParamByName(QStringLiteral("CODTAM")).SetValue(codtam.toLongLong());
    q.ParamByName(QStringLiteral("NUMLOT")).SetValue(numlot);
    q.ParamByName(QStringLiteral("FILFOR")).SetValue(filfor.trimmed());
    q.ParamByName(QStringLiteral("CODFOR")).SetValue(codfor);
    q.Open();
    // Only the first row is read and the query has no ORDER BY, so nothing here decides which lot
    // wins if several match.
    if (q.IsEmpty())
        return false;
    filial = q.FieldByName(N("CODFIL")).AsString();
    sequencia = q.FieldByName(N("SEQUEN")).AsString();
    return true;
}

// Writes the lot key on the current product row, turning empty strings into null. ValidaLoteItem
// uses it both to set the key and, with two empty strings, to remove it. Posting the row is left
// to the caller.
void TfrmRegCompras::DefineLoteItem(const QString& filial, const QString& sequencia)
{
    TZQuery* i = Dm()->qr_Produto;
    Poe(i, "FILLOT", filial.isEmpty() ? QVariant() : QVariant(filial));
    Poe(i, "SEQLOT", sequencia.isEmpty() ? QVariant() : QVariant(sequencia));
}

// Resolves the typed lot number into the FILLOT and SEQLOT pair. On leaving, the item has either
// the key of a located lot or a null key together with a null number, so an unresolved number does
// not stay on the row.
void TfrmRegCompras::ValidaLoteItem()
{
    TZQuery* i = Dm()->qr_Produto;
    TZQuery* c = Dm()->qrDin_Compra;
    const QString numlot = i->FieldByName(N("NUMLOT")).AsString().trimmed();
    const QVariant codtam = i->FieldByName(N("CODTAM")).AsVariant(), codcor = i->FieldByName(N("CODCOR")).AsVariant();
    const QString codmat = i->FieldByName(N("CODMAT")).AsString(), filmat = Txt(i, "FILMAT");
    const QString filfor = Txt(c, "FILFOR"), codfor = c->FieldByName(N("CODFOR")).AsString();
    QString filial, sequencia;
    // Captures by reference, so a second call repeats the same search and fills the same filial
    // and sequencia.
    auto procura = [&] { return LocalizaLote(numlot, filfor, filial, sequencia, codtam, codcor, codmat, filmat, codfor); };
    auto limpa = [&] {
        DefineLoteItem(QString(), QString());
        Poe(i, "NUMLOT", QVariant());
    };
    if (procura()) {
        DefineLoteItem(filial, sequencia);
        return;
    }
    if (TemPermissao(367)) {
        // The lots register, opened modally on the item and the purchase's supplier.
        CadastraLote(this, FilialAtual, int(codtam.toLongLong()), int(codcor.toLongLong()), codmat, filmat, numlot, filfor,
                     codfor);
        // What was done in the register is not taken on trust: the user may have closed it or
        // saved another number. Only a second search with the original key decides whether the
        // item keeps its lot.
        if (procura())
            DefineLoteItem(filial, sequencia);
        else
            limpa();
        return;
    }
    MostraMensagem(QStringLiteral("Lote não cadastrado. Usuário não possui permissão para cadastrar novos lotes.\r\n"
                                  "367 - Acessar manutenção de lotes."),
                   QStringLiteral("Aviso"), 1);
    limpa();
}

// Walks the lot rows and, for each, settles the lot key, inserts a new lot with its balances, then
// inserts the link. The purchase must already have its CODFIL and SEQUEN, because every link
// carries them. No transaction is opened or committed here.
void TfrmRegCompras::GravaLotesItens()
{
    TdmRegCompras* dm = Dm();
    TZQuery* l = dm->qrItemxLote;
    if (!l->Active() || l->IsEmpty())
        return;
    TZQuery* c = dm->qrDin_Compra;
    const QString codfil = Txt(c, "CODFIL"), sequen = c->FieldByName(N("SEQUEN")).AsString();
    TZQuery *lote = dm->qrInsertLOT, *saldo = dm->qrInsertSLT, *vinculo = dm->qrInsertIXL, *saldos = dm->qrSaldoEstoque;
    auto param = [](TZQuery* q, const char* nome) -> TZParam& { return q->ParamByName(QString::fromLatin1(nome)); };
    l->DisableControls();
    // Turns the controls back on however the loop ends, including when one of the inserts throws.
    struct Reabilita {
        TZQuery* q;
        ~Reabilita() { q->EnableControls(); }
    } reabilita{l};
    // Reads the current row at the moment of the call, so after the Post below it already returns
    // the FILLOT and SEQLOT just assigned.
    auto v = [&](const char* campo) { return l->FieldByName(N(campo)).AsVariant(); };
    for (l->First(); !l->Eof(); l->Next()) {
        // 1. The lot's key: a new lot takes the next code of its branch (central connection).
        const bool novo = Txt(l, "NOVO_LOTE") == QLatin1String("T");
        Poe(l, "FILICO", codfil);
        Poe(l, "SEQICO", sequen);
        // An existing lot skips this and keeps the FILLOT and SEQLOT already on its row.
        if (novo) {
            QString seq;
            ObtemProximaSequencia(QStringLiteral("ZV_LOT"), Txt(l, "CODFIL"), dm->ConexaoCentral(), 2, seq);
            Poe(l, "FILLOT", Txt(l, "CODFIL"));
            Poe(l, "SEQLOT", seq.trimmed());
        }
        // The key has to be on the row before this point, since the lot, its balances and the link
        // all read it back through v.
        l->Post();
        // 2. A new lot with a zero balance in every active branch and sub-stock of its grade item.
        if (novo) {
            for (const char* campo : {"FILMAT", "CODMAT", "FILFOR", "CODFOR", "NUMLOT", "TONALI", "TAMANH", "FLGPON", "CODALT",
                                      "CODEXT"})
                param(lote, campo).SetValue(v(campo));
            // The names change sides here: the lot's own CODFIL and SEQUEN are the row's FILLOT
            // and SEQLOT, while the row's CODFIL goes to the link further down.
            param(lote, "CODFIL").SetValue(v("FILLOT"));
            param(lote, "SEQUEN").SetValue(v("SEQLOT"));
            param(lote, "CODCOR").SetValue(v("CODCOR").toLongLong());
            param(lote, "CODTAM").SetValue(v("CODTAM").toLongLong());
            param(lote, "PERABA").SetAsCurrency(l->FieldByName(N("PERABA")).AsCurrency());
            const QDateTime validade = l->FieldByName(N("DATVAL")).AsDateTime();
            // The day 30/12/1899 is the zero of a Delphi-style date, so an unfilled expiry can
            // arrive as a valid QDateTime. Only later dates are stored: 31/12/1899 would pass,
            // while 30/12/1899 becomes null.
            param(lote, "DATVAL").SetValue(validade.isValid() && validade.date() > QDate(1899, 12, 30) ? QVariant(validade)
                                                                                                      : QVariant());
            lote->ExecSQL();
            // Closed before the parameters change, so that each new lot opens the list again for
            // its own grade item and does not reuse the rows of the previous lot.
            saldos->Close();
            param(saldos, "FILMAT").SetValue(v("FILMAT"));
            param(saldos, "CODMAT").SetValue(v("CODMAT"));
            param(saldos, "CODCOR").SetValue(v("CODCOR").toLongLong());
            param(saldos, "CODTAM").SetValue(v("CODTAM").toLongLong());
            saldos->Open();
            for (saldos->First(); !saldos->Eof(); saldos->Next()) {
                param(saldo, "CODFIL").SetValue(saldos->FieldByName(N("CODFIL")).AsVariant());
                param(saldo, "CODMUL").SetValue(saldos->FieldByName(N("CODMUL")).AsVariant());
                param(saldo, "FILLOT").SetValue(v("FILLOT"));
                param(saldo, "SEQLOT").SetValue(v("SEQLOT"));
                // The lot is created without stock: the quantity of the purchase is written only
                // in QTDMOV of the link below.
                param(saldo, "QTDEST").SetValue(0);
                saldo->ExecSQL();
            }
            saldos->Close();
        }
        // 3. The link between the purchase item and its lot.
        param(vinculo, "CODFIL").SetValue(v("CODFIL"));
        // FILICO, SEQICO and ITEICO point at the purchase item, FILLOT and SEQLOT at the lot. This
        // runs for new and existing lots alike, after the lot insert, so the link does not come
        // before the lot it names.
        param(vinculo, "FILICO").SetValue(codfil);
        param(vinculo, "SEQICO").SetValue(sequen);
        param(vinculo, "ITEICO").SetValue(v("ITEICO").toLongLong());
        param(vinculo, "FILLOT").SetValue(v("FILLOT"));
        param(vinculo, "SEQLOT").SetValue(v("SEQLOT"));
        param(vinculo, "QTDMOV").SetAsCurrency(l->FieldByName(N("QTDMOV")).AsCurrency());
        vinculo->ExecSQL();
    }
}
