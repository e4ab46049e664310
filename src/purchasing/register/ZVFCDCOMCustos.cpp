// The purchase register's save: product x supplier rows, supplier discounts, NCM codes,
// replacement cost and the grade items' previous cost source.
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVUCustoCompra.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegrasItemApoio.h"
#include "ZVUZelvarException.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <tuple>

using namespace RegrasItemApoio;

namespace {
// Runs a statement with bound values on the register's database (queued when a batch of
// writes is open there).
void Executa(TZConnection* db, const QStringList& sql, const QList<QPair<QString, QVariant>>& parametros)
{
    TZQuery q(db);
    q.SQL().Assign(sql);
    for (const auto& [nome, valor] : parametros)
        q.ParamByName(nome).SetValue(valor);
    q.ExecSQLLote();
}

// A statement written once and run for many rows with their values.
void Executa(TZQuery& q, const QList<QPair<QString, QVariant>>& parametros)
{
    // Callers pass the full list for each row, so no value of the row before can remain in the
    // reused query.
    for (const auto& [nome, valor] : parametros)
        q.ParamByName(nome).SetValue(valor);
    q.ExecSQLLote();
}

// The grade key of the current item (colour and size as integers).
QList<QPair<QString, QVariant>> ChaveGrade(TZQuery* i)
{
    // The order of the pairs is part of the contract: AtualizaFornecedorProduto reads them by
    // position, 0 FILMAT, 1 CODMAT, 2 CODCOR, 3 CODTAM.
    return {{QStringLiteral("FILMAT"), Txt(i, "FILMAT")},
            {QStringLiteral("CODMAT"), i->FieldByName(N("CODMAT")).AsString()},
            {QStringLiteral("CODCOR"), i->FieldByName(N("CODCOR")).AsVariant().toLongLong()},
            {QStringLiteral("CODTAM"), i->FieldByName(N("CODTAM")).AsVariant().toLongLong()}};
}

// Ties EnableControls to the end of the scope, so an early return or an exception in a loop cannot
// leave the grid frozen. It keeps a bare pointer: the dataset must outlive it.
struct Controles {
    TZQuery* q;
    explicit Controles(TZQuery* d) : q(d) { q->DisableControls(); }
    ~Controles() { q->EnableControls(); }
};
} // namespace

// Gives the header's supplier one ZV_PXF row for each row of vt_PXF. That dataset brings only the
// grade key; price and REPASE are looked up in the purchase's product grid. The save calls it only
// when VinculaProdutosFornecedor is set, and before AtualizaFornecedorProduto.
void TfrmRegCompras::InsereFornecedorProduto()
{
    TZQuery* vt = Dm()->vt_PXF;
    if (!vt->Active() || vt->IsEmpty())
        return;
    TZQuery* c = Dm()->qrDin_Compra;
    TZQuery* itens = Dm()->qr_Produto;
    // REPASE enters the column list and the VALUES list under the same flag that later binds it;
    // changing one of the three places alone breaks the statement.
    QStringList sql{QStringLiteral("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, ULTBAS")
                        + (MostraRepasse ? QStringLiteral(", REPASE)") : QStringLiteral(")")),
                    QStringLiteral("VALUES (:FILMAT, :CODMAT, :CODCOR, :CODTAM, :FILFOR, :CODFOR, :TIPFOR, :ULTBAS")
                        + (MostraRepasse ? QStringLiteral(", :REPASE)") : QStringLiteral(")"))};
    // The rows go to the server together.
    TZLoteComandos lote(Dm()->Conexao());
    for (vt->First(); !vt->Eof(); vt->Next()) {
        const QStringList campos{N("FILMAT"), N("CODMAT"), N("CODCOR"), N("CODTAM")};
        const QVariantList chave{vt->FieldByName(N("FILMAT")).AsVariant(), vt->FieldByName(N("CODMAT")).AsVariant(),
                                 vt->FieldByName(N("CODCOR")).AsVariant(), vt->FieldByName(N("CODTAM")).AsVariant()};
        // Lookup takes the key as the dataset holds it, while the bound copies are trimmed or
        // turned into integers. A lookup that gives a null value stores ULTBAS as 0.
        QList<QPair<QString, QVariant>> p{{QStringLiteral("FILMAT"), chave[0].toString().trimmed()},
                                          {QStringLiteral("CODMAT"), chave[1]},
                                          {QStringLiteral("CODCOR"), chave[2].toLongLong()},
                                          {QStringLiteral("CODTAM"), chave[3].toLongLong()},
                                          {QStringLiteral("FILFOR"), Txt(c, "FILFOR")},
                                          {QStringLiteral("CODFOR"), c->FieldByName(N("CODFOR")).AsString()},
                                          {QStringLiteral("TIPFOR"), QStringLiteral("F")},
                                          {QStringLiteral("ULTBAS"), itens->Lookup(campos, chave, N("REDITEDIF")).toDouble()}};
        if (MostraRepasse)
            p << qMakePair(QStringLiteral("REPASE"), itens->Lookup(campos, chave, N("REPASE")));
        Executa(Dm()->Conexao(), sql, p);
    }
    lote.Envia();
}

// Goes through the grid twice: first to collect the grade keys, so that one call tells which of
// them the supplier has, then to write. Each item that passes gets its ULTBAS (and REPASE) updated
// from the note; its supplier discounts are replaced only when the note has lines for it.
void TfrmRegCompras::AtualizaFornecedorProduto()
{
    TZQuery* itens = Dm()->qr_Produto;
    TZQuery* c = Dm()->qrDin_Compra;
    TZQuery* desc = Dm()->quDescon;
    if (!itens->Active() || itens->IsEmpty())
        return;
    // Both passes move the cursor, so the user's row is kept here and set again at the end.
    const int atual = itens->RecNo();
    Controles ctl(itens);
    const QString filfor = Txt(c, "FILFOR"), codfor = c->FieldByName(N("CODFOR")).AsString();
    // 1. The grade items the supplier has, read once for the whole note.
    QList<QVariantList> grades;
    // Uses the same REFPRO test as the writing loop below; if the two differed, an item could
    // reach that loop without having been asked about and be skipped.
    for (itens->First(); !itens->Eof(); itens->Next())
        if (!Txt(itens, "REFPRO").isEmpty())
            grades << QVariantList{Txt(itens, "FILMAT"), itens->FieldByName(N("CODMAT")).AsString(),
                                   itens->FieldByName(N("CODCOR")).AsVariant(), itens->FieldByName(N("CODTAM")).AsVariant()};
    const QSet<QString> doFornecedor = Dm()->GradesDoFornecedor(filfor, codfor, grades);
    // 3. The discount lines of each item (by NUMICO, in their order), read once when needed.
    QHash<qint64, QList<std::tuple<QVariant, QVariant, QVariant>>> linhasDoItem;
    bool linhasLidas = false;
    // Groups the discount lines by item on the first call and answers later calls from memory. The
    // flag is set before reading, so a note without lines is not read again for each item. An item
    // without lines gets an empty list.
    const auto linhasDescontos = [&](qint64 numite) {
        if (!linhasLidas) {
            linhasLidas = true;
            const bool filtrado = desc->Filtered();
            // With the filter on, only the lines it lets through would be collected, and the other
            // items would seem to have no discounts. The previous filter state is put back after
            // the loop.
            desc->SetFiltered(false);
            for (desc->First(); !desc->Eof(); desc->Next())
                linhasDoItem[desc->FieldByName(N("NUMICO")).AsVariant().toLongLong()]
                    << std::make_tuple(desc->FieldByName(N("DESCON")).AsVariant(), desc->FieldByName(N("TIPDES")).AsVariant(),
                                       desc->FieldByName(N("NUMDES")).AsVariant());
            desc->SetFiltered(filtrado);
        }
        return linhasDoItem.value(numite);
    };
    const QString onde = QStringLiteral(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM"
                                        "   AND FILFOR = :FILFOR AND CODFOR = :CODFOR");
    TZQuery ultima(Dm()->Conexao()), apaga(Dm()->Conexao()), insere(Dm()->Conexao());
    ultima.SQL().Assign({QStringLiteral("UPDATE ZV_PXF SET ULTBAS = :ULTBAS")
                             + (MostraRepasse ? QStringLiteral(", REPASE = :REPASE") : QString()),
                         onde});
    // The delete names neither CODFIL nor SEQUEN: it takes all discount rows of this supplier and
    // grade item, whichever branch wrote them.
    apaga.SQL().Assign({QStringLiteral("DELETE FROM ZV_DXG WHERE FILFOR = :FILFOR AND CODFOR = :CODFOR AND FILMAT = :FILMAT"),
                        QStringLiteral("   AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM")});
    // SEQUEN is written as NULL, so these rows carry the branch but no purchase number: they
    // describe the supplier's terms, not one note.
    insere.SQL().Assign({QStringLiteral("INSERT INTO ZV_DXG (CODFIL, SEQUEN, DESCON, TIPDES, NUMDES, FILFOR, CODFOR, FILMAT, CODMAT,"),
                         QStringLiteral("                    CODCOR, CODTAM)"),
                         QStringLiteral("VALUES (:CODFIL, NULL, :DESCON, :TIPDES, :NUMDES, :FILFOR, :CODFOR, :FILMAT, :CODMAT,"),
                         QStringLiteral("        :CODCOR, :CODTAM)")});
    // The writes go to the server together.
    TZLoteComandos lote(Dm()->Conexao());
    for (itens->First(); !itens->Eof(); itens->Next()) {
        if (Txt(itens, "REFPRO").isEmpty())
            continue;
        auto chave = ChaveGrade(itens);
        // The set holds keys in the text form built by ChaveGradeFornecedor, so the test must
        // build its key with the same function.
        if (!doFornecedor.contains(TdmRegCompras::ChaveGradeFornecedor(chave[0].second, chave[1].second, chave[2].second,
                                                                        chave[3].second)))
            continue;
        // From here the key has the six values shared by the update, the delete and the inserts.
        // Each statement adds its own values to a copy, since the delete has no parameter for
        // them.
        chave << qMakePair(QStringLiteral("FILFOR"), QVariant(filfor)) << qMakePair(QStringLiteral("CODFOR"), QVariant(codfor));
        // 2.
        auto p = chave;
        p << qMakePair(QStringLiteral("ULTBAS"), QVariant(itens->FieldByName(N("REDITEDIF")).AsCurrency().ParaVariant()));
        if (MostraRepasse)
            p << qMakePair(QStringLiteral("REPASE"), itens->FieldByName(N("REPASE")).AsVariant());
        Executa(ultima, p);
        // 3. The item's discount lines replace the supplier's discounts of the grade item.
        if (!desc->Active())
            continue;
        // A line belongs to the item whose NUMITE equals its NUMICO. When there is none, the loop
        // moves on before the delete, so the supplier keeps the discounts already stored.
        const auto linhas = linhasDescontos(itens->FieldByName(N("NUMITE")).AsVariant().toLongLong());
        if (linhas.isEmpty())
            continue;
        // The delete has to be queued ahead of the inserts, or it would remove the new rows too.
        // An item with two lines queues one update, one delete and two inserts.
        Executa(apaga, chave);
        for (const auto& [descon, tipdes, numdes] : linhas) {
            auto l = chave;
            l << qMakePair(QStringLiteral("CODFIL"), QVariant(Txt(c, "CODFIL")))
              << qMakePair(QStringLiteral("DESCON"), QVariant(descon.toDouble()))
              << qMakePair(QStringLiteral("TIPDES"), QVariant(tipdes.toLongLong()))
              << qMakePair(QStringLiteral("NUMDES"), QVariant(numdes.toLongLong()));
            Executa(insere, l);
        }
    }
    lote.Envia();
    itens->SetRecNo(atual);
}

// Only fills ComandosNCM; ExecutaComandosNCM runs the list near the end of the same transaction.
// The save clears the list at its start and calls this for products and then services, so the list
// must be appended to, not replaced. A dataset without OLD_CODNCM has nothing to compare and
// queues nothing.
void TfrmRegCompras::EnfileiraNCM(TZQuery* itens)
{
    if (!itens->Active() || !itens->FindField(N("OLD_CODNCM")))
        return;
    Controles ctl(itens);
    const int atual = itens->RecNo();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QString ncm = itens->FieldByName(N("CODNCM")).AsString();
        if (ncm == itens->FieldByName(N("OLD_CODNCM")).AsString())
            continue;
        // CODNCM, FILMAT and CODMAT must stay the first three, because the product update takes
        // just those. CODMAT is padded on the left to five characters, the form used in the key:
        // "12" becomes "   12".
        const QList<QPair<QString, QVariant>> p{
            {QStringLiteral("CODNCM"), ncm.trimmed()},
            {QStringLiteral("FILMAT"), Txt(itens, "FILMAT")},
            {QStringLiteral("CODMAT"), PreencheEsquerda(Txt(itens, "CODMAT"), QLatin1Char(' '), 5)},
            {QStringLiteral("CODCOR"), itens->FieldByName(N("CODCOR")).AsVariant().toLongLong()},
            {QStringLiteral("CODTAM"), itens->FieldByName(N("CODTAM")).AsVariant().toLongLong()}};
        const QString filtro = QStringLiteral(" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT");
        ComandosNCM << TComandoPendente{QStringLiteral("UPDATE ZV_GRA SET CODNCM = :CODNCM") + filtro
                                            + QStringLiteral(" AND CODCOR = :CODCOR AND CODTAM = :CODTAM"),
                                        p};
        // ZV_PRO has one code per product, without colour and size, hence the shorter parameter
        // list. If two colours of a product change to different codes, the later row of the grid
        // decides what ZV_PRO holds.
        ComandosNCM << TComandoPendente{QStringLiteral("UPDATE ZV_PRO SET CODNCM = :CODNCM") + filtro, p.mid(0, 3)};
    }
    if (atual > 0)
        itens->SetRecNo(atual);
}

// Recalculates the replacement cost with one statement for the whole purchase. The save calls it
// when ATUCUS is 'T', and after the items have been written, because the statement works on stored
// rows.
void TfrmRegCompras::AtualizaCustoReposicao()
{
    TZQuery* c = Dm()->qrDin_Compra;
    TZQuery* cfg = Dm()->qr_SQLCUSREP;
    cfg->Close();
    cfg->Open();
    // No row or only blanks counts as not configured; the expression is then chosen by the
    // branch's tax regime.
    const QString configurada = cfg->IsEmpty() ? QString() : cfg->FieldByName(N("SQL_CUSREP")).AsString();
    const bool personalizada = !configurada.trimmed().isEmpty();
    const QString expressao = personalizada ? configurada : ExpressaoCustoReposicao(RegimeTributarioFilial);
    TZQuery q(Dm()->Conexao());
    // The configured expression runs as it stands (casts and all): no parameters are
    // looked for in it; the keys around it are quoted by the one quoting routine.
    q.ParamCheck = false;
    q.SQL().Assign(SqlCustoReposicao(expressao, Txt(c, "CODFIL"), c->FieldByName(N("SEQUEN")).AsString()));
    try {
        q.ExecSQL();
    } catch (const Exception& e) {
        // Raised as EGravacaoDesfeita because GravaCompraBanco handles that type apart: it rolls
        // back, shows the message with this title and returns 0. The text tells whether the
        // configured expression or the built-in one failed.
        throw EGravacaoDesfeita((personalizada ? QStringLiteral("Erro ao atualizar Custo de Reposição, utilizando query personalizada.")
                                               : QStringLiteral("Erro ao atualizar Custo de Reposição."))
                                    + QStringLiteral("\n\r") + e.Message(),
                                QStringLiteral("Erro"), 0);
    }
    cfg->Close();
}

// Calls UPDGRAICO for each grade item with the purchase item that qr_graico finds for it. The SQL
// in qr_graico at the time of the call decides the source: GravaAlteracaoCompra switches it to
// SqlUltimaCompraGrade(true) for its call and then back to false, while the cancellation uses the
// text as it stands.
void TfrmRegCompras::AtualizaGradeCompras()
{
    TZQuery* itens = Dm()->qr_Produto;
    TZQuery* c = Dm()->qrDin_Compra;
    TZQuery* g = Dm()->qr_graico;
    if (!itens->Active())
        return;
    Controles ctl(itens);
    // The query takes the purchase's key as one text, branch and number joined, so SEQUEN must
    // keep its padding here.
    const QString chave = Txt(c, "CODFIL") + c->FieldByName(N("SEQUEN")).AsString();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        if (Txt(itens, "REFPRO").isEmpty() && Txt(itens, "FILMAT").isEmpty())
            continue;
        g->Close();
        g->ParamByName(QStringLiteral("CHAVE")).SetValue(chave);
        for (const auto& [n, v] : ChaveGrade(itens))
            g->ParamByName(n).SetValue(v);
        g->Open();
        // No other source was found, so the grade item stays as it is.
        if (g->IsEmpty())
            continue;
        const QString codfil = g->FieldByName(N("CODFIL")).AsString(), sequen = g->FieldByName(N("SEQUEN")).AsString();
        const QString numite = g->FieldByName(N("NUMITE")).AsString();
        if (codfil.trimmed().isEmpty() || sequen.trimmed().isEmpty() || numite.trimmed().isEmpty())
            continue;
        QString texto = MontaExecucaoFuncao(QStringLiteral(" UPDGRAICO(") + QuotedStr(codfil) + QLatin1Char(',')
                                            + QuotedStr(sequen) + QLatin1Char(',') + QString::number(numite.toLongLong())
                                            + QLatin1Char(')'));
        // Used when MontaExecucaoFuncao gives no text. For branch 01, purchase 123 and item 7 it
        // reads SELECT UPDGRAICO('01','       123',7). All three values go into a single arg call,
        // so a percent sign inside one is not taken for a place marker.
        if (texto.isEmpty())
            texto = QStringLiteral("SELECT UPDGRAICO(%1,%2,%3)").arg(QuotedStr(codfil), QuotedStr(sequen), numite.trimmed());
        Dm()->Conexao()->ExecSQL(texto);
    }
    g->Close();
}

// Compares the costs in the list with the CUSREP now stored and returns the lines to show, or an
// empty text when ATUCUS is not 'T' or the list is empty. ConcluiGravacao calls it after the
// commit, so it can only warn.
QString TfrmRegCompras::VerificaVariacaoCusto(const QStringList& lista)
{
    TZQuery* c = Dm()->qrDin_Compra;
    if (Txt(c, "ATUCUS") != QLatin1String("T") || lista.isEmpty())
        return QString();
    TZQuery cfg(Dm()->Conexao());
    cfg.SQL().Add(QStringLiteral("SELECT VARCUS, VARIACAO_CUSTO FROM ZV_CFG"));
    cfg.Open();
    double percentual = 0;
    if (!cfg.IsEmpty()) {
        const QString varcus = cfg.FieldByName(N("VARCUS")).AsString().trimmed();
        // An empty VARCUS is refused too. The purchase is already committed by then:
        // ConcluiGravacao catches the exception and shows it, and nothing is undone.
        if (varcus != QLatin1String("C") && varcus != QLatin1String("G"))
            throw Exception(QStringLiteral("Valor inválido para o tipo de variação de custo: '%1'.").arg(varcus));
        percentual = cfg.FieldByName(N("VARIACAO_CUSTO")).AsFloat();
    }
    TZQuery q(Dm()->Conexao());
    q.SQL().Assign({QStringLiteral("SELECT CUSREP FROM ZV_ICO WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND NUMITE = :NUMITE"),
                    QStringLiteral("   AND FILMAT = :FILMAT AND CODMAT = :CODMAT AND CODCOR = :CODCOR AND CODTAM = :CODTAM")});
    // VariacaoCusto calls this back with the parts of one entry, in the order NUMITE, FILMAT,
    // CODMAT, CODCOR, CODTAM. The same query is closed, bound again and reopened each time. A
    // missing row gives a null value, which stays distinct from a stored cost of 0.
    return VariacaoCusto(lista, percentual, [&](const QStringList& p) -> QVariant {
        q.Close();
        q.ParamByName(QStringLiteral("CODFIL")).SetValue(Txt(c, "CODFIL"));
        q.ParamByName(QStringLiteral("SEQUEN")).SetValue(c->FieldByName(N("SEQUEN")).AsString());
        q.ParamByName(QStringLiteral("NUMITE")).SetValue(p[0].trimmed().toLongLong());
        q.ParamByName(QStringLiteral("FILMAT")).SetValue(p[1]);
        q.ParamByName(QStringLiteral("CODMAT")).SetValue(PreencheEsquerda(p[2].trimmed(), QLatin1Char(' '), 5));
        q.ParamByName(QStringLiteral("CODCOR")).SetValue(p[3].trimmed().toLongLong());
        q.ParamByName(QStringLiteral("CODTAM")).SetValue(p[4].trimmed().toLongLong());
        q.Open();
        return q.IsEmpty() ? QVariant() : q.FieldByName(N("CUSREP")).AsVariant();
    });
}
