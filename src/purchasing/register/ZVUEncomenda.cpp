/*
 * Keeps customer special orders linked to the right purchase-order item when that item is received
 * in part and split. Distribui decides link by link what the receipt covers and queues the changes
 * as TEncomenda objects; ExecutaEncomendas later turns them into SQL and runs them. Operacao
 * drives both statements of an entry: 1 inserts a copy of a link, 2 updates an existing one, and
 * other values produce no SQL. Quantities are compared and written at four decimals.
 */
#include "ZVUEncomenda.h"

#include "ZVUCodigos.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUItemBaixaParcial.h"

#include <QStringList>

namespace {

QString Texto(const QString& valor) { return TextoEntreAspas(valor); }

QString Numero(double valor) { return TextoReal(ArredondaValor(valor, 4)); }

} // namespace

QString TEncomenda::SQLVinculo() const
{
    QStringList s;
    // Copies the origin row, replacing only SEQUEN, FLGEST, QTDENC and ITEIPE. The column list and
    // the SELECT list pair up by position, so they must be changed together. The quantity comes
    // from this object, so it makes no difference whether the origin has already been reduced.
    if (Operacao == 1) {
        s << QStringLiteral("INSERT INTO ZV_IVExIPE") << QStringLiteral("(CODFIL, SEQUEN,")
          << QStringLiteral("FILIVE, SEQIVE, NUMIVE,") << QStringLiteral("FLGEST, QTDENC, DATOPE,")
          << QStringLiteral("FILMAT, CODMAT, CODCOR, CODTAM,") << QStringLiteral("FILIPE, NUMIPE, ITEIPE,")
          << QStringLiteral("FILPED, TIPPED, NUMPED, NUMITE)")
          << QStringLiteral("SELECT CODFIL, '%1',").arg(Texto(Sequencia))
          << QStringLiteral("FILIVE, SEQIVE, NUMIVE,")
          << QStringLiteral("'E', %1, DATOPE,").arg(Numero(QtdEncomenda))
          << QStringLiteral("FILMAT, CODMAT, CODCOR, CODTAM,")
          << QStringLiteral("FILIPE, NUMIPE, %1,").arg(ItemNovo)
          << QStringLiteral("FILPED, TIPPED, NUMPED, NUMITE") << QStringLiteral("FROM ZV_IVExIPE")
          << QStringLiteral("WHERE CODFIL = '%1'").arg(Texto(Filial))
          << QStringLiteral("AND SEQUEN = '%1'").arg(Texto(SequenciaOrigem));
    } else if (Operacao == 2) {
        s << QStringLiteral("UPDATE ZV_IVExIPE");
        // A new item wins over a quantity: the link then moves whole and QTDENC stays as stored.
        // With neither, the result is empty and ExecutaEncomendas runs no link statement.
        if (ItemNovo > 0)
            s << QStringLiteral("SET ITEIPE = %1").arg(ItemNovo);
        else if (ArredondaValor(QtdEncomenda, 4) > 0)
            s << QStringLiteral("SET QTDENC = %1").arg(Numero(QtdEncomenda));
        else
            return QString();
        s << QStringLiteral("WHERE CODFIL = '%1'").arg(Texto(Filial)) << QStringLiteral("AND SEQUEN = '%1'").arg(Texto(Sequencia));
    } else {
        return QString();
    }
    return s.join(QStringLiteral("\r\n"));
}

QString TEncomenda::SQLPedidoVenda() const
{
    // A link that only has its quantity reduced carries no sales order, so it ends here and ZV_IOR
    // is not touched.
    if (FilialPedidoVenda.isEmpty())
        return QString();
    if (Operacao == 1) {
        const QString argumentos = QStringList{QuotedStr(Filial), QuotedStr(FilialPedidoVenda), QuotedStr(TipoPedidoVenda),
                                               QuotedStr(PedidoVenda), QStringLiteral("0")}
                                       .join(QStringLiteral(", "));
        return MontaExecucaoProcedure(QStringLiteral("PROCESSA_ENCOMENDA"), argumentos);
    }
    if (Operacao == 2)
        return QStringList{QStringLiteral("UPDATE ZV_IOR"), QStringLiteral("SET FLGIVO = 'A'"),
                           QStringLiteral("WHERE CODFIL = '%1'").arg(Texto(FilialPedidoVenda)),
                           QStringLiteral("AND TIPPED = '%1'").arg(Texto(TipoPedidoVenda)),
                           QStringLiteral("AND NUMPED = '%1'").arg(Texto(PedidoVenda)),
                           QStringLiteral("AND NUMITE = %1").arg(ItemPedidoVenda)}
            .join(QStringLiteral("\r\n"));
    return QString();
}

void TEncomendaList::Distribui(const TVinculoEncomenda& v, double recebido, int novoItem, double& acumulado,
                               TZConnection* central)
{
    // `acumulado` carries the quantity of the links already handled, so the caller keeps one
    // variable across the links of an order item. With 10 received and links of 6, 3, 4 and 5, the
    // first two fit (6, 9) and stay unchanged.
    if (ArredondaValor(v.QTDENC + acumulado, 4) <= ArredondaValor(recebido, 4)) {
        acumulado += v.QTDENC;
        return;
    }
    // Third link of that example: coberto is 10 - 9 = 1 and descoberto 4 - 1 = 3.
    const double coberto = recebido - acumulado;
    const double descoberto = v.QTDENC - coberto;
    // Counting the whole link, now 13, makes coberto negative for the link of 5, so it moves
    // entire to the new item instead of being split again.
    acumulado += v.QTDENC;
    auto pedidos = [&](TEncomenda* e) {
        e->Filial = v.CODFIL;
        e->FilialPedidoCompra = v.FILIPE;
        e->PedidoCompra = v.NUMIPE;
        e->FilialPedidoVenda = v.FILPED;
        e->TipoPedidoVenda = v.TIPPED;
        e->PedidoVenda = v.NUMPED;
        e->ItemPedidoVenda = v.NUMITE;
    };
    // Tested at the precision written to the database, so a rounding remainder cannot leave a link
    // with quantity 0.
    if (ArredondaValor(coberto, 4) > 0) {
        // The link keeps the covered part; its sales order is untouched.
        auto* altera = new TEncomenda(v.CODFIL + v.SEQUEN);
        // ItemNovo is left alone here: SQLVinculo writes QTDENC only when it is not positive, and
        // ExecutaEncomendas recognises this entry by its being 0.
        altera->Operacao = 2;
        altera->Filial = v.CODFIL;
        altera->Sequencia = v.SEQUEN;
        altera->QtdEncomenda = coberto;
        Adiciona(altera);
        QString sequencia;
        // Fetched before the copy is created, because both its list key and its SEQUEN use the
        // number.
        ObtemProximaSequencia(QStringLiteral("ZV_IVEXIPE"), v.CODFIL, central, 2, sequencia);
        auto* copia = new TEncomenda(v.CODFIL + sequencia);
        pedidos(copia);
        copia->Operacao = 1;
        copia->Sequencia = sequencia;
        copia->SequenciaOrigem = v.SEQUEN;
        copia->QtdEncomenda = descoberto;
        copia->ItemNovo = novoItem;
        copia->ItemPedidoCompra = novoItem;
        Adiciona(copia);
    } else {
        auto* move = new TEncomenda(v.CODFIL + v.SEQUEN);
        pedidos(move);
        move->Operacao = 2;
        move->Sequencia = v.SEQUEN;
        move->ItemNovo = novoItem;
        // A moved link is filed under the item it leaves, while a copy is filed under the new
        // item; FiltraPorItemPedido finds them by that.
        move->ItemPedidoCompra = v.ITEIPE;
        Adiciona(move);
    }
}

// `chave` must be built with ChaveItemPedido, or nothing matches. The pointers returned are the
// list's own objects, in list order.
std::vector<TEncomenda*> TEncomendaList::FiltraPorItemPedido(const QString& chave, const std::set<int>& operacoes) const
{
    std::vector<TEncomenda*> r;
    for (int i = 0; i < Count(); ++i) {
        TEncomenda* e = Item(i);
        if (operacoes.count(e->Operacao) && ChaveItemPedido(e->FilialPedidoCompra, e->PedidoCompra, e->ItemPedidoCompra) == chave)
            r.push_back(e);
    }
    return r;
}

void TEncomendaList::ExecutaEncomendas(TZConnection& conexao, const std::set<QString>& naoGravados)
{
    // Entries to skip are collected before anything runs, since a dropped copy may rule out an
    // entry that stands earlier in the list.
    std::set<const TEncomenda*> ignoradas;
    if (!naoGravados.empty()) {
        const auto semItem = [&](const TEncomenda* e, int item) {
            return item != 0 && naoGravados.count(ChaveItemPedido(e->FilialPedidoCompra, e->PedidoCompra, item)) > 0;
        };
        for (int i = 0; i < Count(); ++i) {
            TEncomenda* e = Item(i);
            // An entry is dropped when either the item it goes to or the item it is filed under
            // was not written; otherwise the link would name a missing row.
            if ((e->Operacao != 1 && e->Operacao != 2) || !(semItem(e, e->ItemNovo) || semItem(e, e->ItemPedidoCompra)))
                continue;
            ignoradas.insert(e);
            if (e->Operacao != 1)
                continue;
            // The link the copy was split from keeps its whole quantity.
            for (int j = 0; j < Count(); ++j) {
                TEncomenda* o = Item(j);
                // Picks the reduction paired with the dropped copy. In the example, running it
                // alone would cut the link from 4 to 1 and lose the other 3.
                if (o->Operacao == 2 && o->ItemNovo == 0 && o->Filial == e->Filial && o->Sequencia == e->SequenciaOrigem)
                    ignoradas.insert(o);
            }
        }
    }
    for (int i = 0; i < Count(); ++i) {
        TEncomenda* e = Item(i);
        if (e->Executada || (e->Operacao != 1 && e->Operacao != 2) || ignoradas.count(e))
            continue;
        const QString vinculo = e->SQLVinculo();
        if (!vinculo.isEmpty())
            conexao.ExecSQL(vinculo);
        if (!e->FilialPedidoVenda.isEmpty()) {
            const QString venda = e->SQLPedidoVenda();
            if (!venda.isEmpty())
                conexao.ExecSQL(venda);
        }
        // Set after both statements, so a repeated call skips finished entries, and one
        // interrupted by an exception is not marked as done.
        e->Executada = true;
    }
}

std::vector<TVinculoEncomenda> LeVinculosEncomenda(TZConnection* conexao, const QString& filipe, const QString& numipe,
                                                    int iteipe)
{
    TZQuery q(conexao);
    q.SQL().Add(QStringLiteral("SELECT CODFIL, SEQUEN, FILPED, TIPPED, NUMPED, NUMITE, QTDENC, FILIPE, NUMIPE, ITEIPE"));
    q.SQL().Add(QStringLiteral("  FROM ZV_IVEXIPE"));
    q.SQL().Add(QStringLiteral(" WHERE FILIPE = :FILIPE "));
    q.SQL().Add(QStringLiteral("   AND NUMIPE = :NUMIPE "));
    q.SQL().Add(QStringLiteral("   AND ITEIPE = :ITEIPE"));
    // A null FLGEST fails this comparison too, so such links are left out along with 'C'.
    q.SQL().Add(QStringLiteral("   AND FLGEST <> 'C' "));
    // Distribui covers links in the order it receives them, so a fixed order makes the choice of
    // the split link repeatable.
    q.SQL().Add(QStringLiteral(" ORDER BY CODFIL, SEQUEN"));
    q.ParamByName(QStringLiteral("FILIPE")).SetValue(filipe);
    q.ParamByName(QStringLiteral("NUMIPE")).SetValue(numipe);
    q.ParamByName(QStringLiteral("ITEIPE")).SetValue(iteipe);
    q.Open();
    std::vector<TVinculoEncomenda> r;
    for (q.First(); !q.Eof(); q.Next()) {
        TVinculoEncomenda v;
        v.CODFIL = q.FieldByName(QStringLiteral("CODFIL")).AsString();
        v.SEQUEN = q.FieldByName(QStringLiteral("SEQUEN")).AsString();
        v.FILPED = q.FieldByName(QStringLiteral("FILPED")).AsString();
        v.TIPPED = q.FieldByName(QStringLiteral("TIPPED")).AsString();
        v.NUMPED = q.FieldByName(QStringLiteral("NUMPED")).AsString();
        v.NUMITE = int(q.FieldByName(QStringLiteral("NUMITE")).AsInteger());
        v.QTDENC = q.FieldByName(QStringLiteral("QTDENC")).AsFloat();
        v.FILIPE = q.FieldByName(QStringLiteral("FILIPE")).AsString();
        v.NUMIPE = q.FieldByName(QStringLiteral("NUMIPE")).AsString();
        v.ITEIPE = int(q.FieldByName(QStringLiteral("ITEIPE")).AsInteger());
        r.push_back(v);
    }
    return r;
}
