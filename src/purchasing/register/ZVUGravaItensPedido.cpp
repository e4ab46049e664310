// The items of a purchase on their way to the database, with the order items they deliver:
// GravaItensPedido prepares the items of one grid (key, movement flags, the supplier's tax
// rows) and writes them; the settlement and split of the linked order items run in their
// own steps (BaixaPedidosDesejada, PreparaBaixaPedidos, BaixaItemPedido,
// GravaPedidosBaixados), called where they belong in the item pass.
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVUBaixaPedidosCompra.h"
#include "ZVUDataSet.h"
#include "ZVURegrasItemApoio.h"
#include "ZVUServidor.h"

#include <QHash>

using namespace RegrasItemApoio;

namespace {
// Whether a CFOP moves stock (TD_CFO.MOVEST_DCFO); no row: false. Each code is read once
// for the whole note (`lidos`).
bool CFOPMovimentaEstoque(TZConnection* db, const QString& codigo, QHash<QString, bool>& lidos)
{
    const QString c = codigo.trimmed();
    const auto i = lidos.constFind(c);
    if (i != lidos.cend())
        return *i;
    TZQuery q(db);
    q.SQL().Assign({QStringLiteral("SELECT MOVEST_DCFO"), QStringLiteral("FROM TD_CFO"), QStringLiteral(" WHERE CODCFO = :CODCFO ")});
    q.ParamByName(QStringLiteral("CODCFO")).SetValue(c);
    q.Open();
    const bool move = !q.IsEmpty() && q.FieldByName(N("MOVEST_DCFO")).AsString().trimmed() == QLatin1String("T");
    lidos.insert(c, move);
    return move;
}
} // namespace

bool TfrmRegCompras::BaixaPedidosDesejada() const
{
    return Txt(Dm()->qrDin_Compra, "FINNFE") != QLatin1String("2") && (BaixaPedidos || PedidoVinculado);
}

// Collects the received items and the open order items they may settle (the order-items
// query) and works out the settlements.
void TfrmRegCompras::PreparaBaixaPedidos(TZQuery* itens)
{
    if (BaixaPedidosGravacao)
        BaixaPedidosGravacao->PreparaBaixa(*itens);
}

// Settles the current item's order items (each order item delivered into it, split when
// received in part).
void TfrmRegCompras::BaixaItemPedido(TZQuery* itens)
{
    if (BaixaPedidosGravacao)
        BaixaPedidosGravacao->BaixaItem(*itens, AgoraBaixaPedidos);
}

// Writes the settled and split order items and flags the orders fully received.
void TfrmRegCompras::GravaPedidosBaixados()
{
    if (BaixaPedidosGravacao)
        BaixaPedidosGravacao->GravaPedidos();
}

void TfrmRegCompras::GravaItensPedido(TZQuery* itens, bool semItens)
{
    if (semItens || !itens->Active() || itens->IsEmpty())
        return;
    TZQuery* c = Dm()->qrDin_Compra;
    const bool produtos = itens == Dm()->qr_Produto;
    // 1. - 5.
    if (BaixaPedidosDesejada())
        PreparaBaixaPedidos(itens);
    // 6.
    AgoraBaixaPedidos = ObtemDataHoraServidor();
    itens->DisableControls();
    struct Reabilita {
        TfrmRegCompras* j;
        TZQuery* q;
        ~Reabilita()
        {
            try {
                j->BloqueiaCamposItens(true);
                q->First();
            } catch (...) {
            }
            q->EnableControls();
        }
    } reabilita{this, itens};
    BloqueiaCamposItens(false);
    QHash<QString, bool> cfops;
    {
        // The supplier's tax rows of the items go to the server together (a statement that reads
        // sends them first).
        TZLoteComandos lote(Dm()->Conexao());
        // 7.
        for (itens->First(); !itens->Eof(); itens->Next()) {
            Edita(itens);
            if (produtos) {
                // 7.1.
                for (const char* campo : {"ICO_BASRET", "ICO_VLRRET"})
                    if (TZField* f = itens->FindField(N(campo)); f && f->IsNull())
                        Poe(itens, campo, 0);
                Poe(itens, "CODFIL", Txt(c, "CODFIL"));
                Poe(itens, "SEQUEN", c->FieldByName(N("SEQUEN")).AsString());
                Poe(itens, "SITMOV", QStringLiteral("N"));
                const QString cfop = itens->FindField(N("CFOCOD")) ? Txt(itens, "CFOCOD") : Txt(itens, "CODCFO");
                Poe(itens, "LANEST", CFOPMovimentaEstoque(Dm()->Conexao(), cfop, cfops) ? QStringLiteral("S") : QStringLiteral("N"));
                if (!MostraRepasse)
                    Poe(itens, "VLRDES", QVariant());
                if (itens->FindField(N("ORGIPI"))
                    && (itens->FieldByName(N("IPIITE")).AsString() != itens->FieldByName(N("ORGIPI")).AsString()
                        || itens->FieldByName(N("ICMITE")).AsString() != itens->FieldByName(N("ORGICM")).AsString()))
                    AtualizaImpostosFornecedorProduto();
            }
            // 7.2.
            if (BaixaPedidosDesejada())
                BaixaItemPedido(itens);
            if (itens->State() == TZDataSetState::dsEdit || itens->State() == TZDataSetState::dsInsert)
                itens->Post();
        }
        lote.Envia();
    }
    // 9.
    if (itens->UpdatesPending()) {
        if (TZField* cst = itens->FindField(N("CSTXML")))
            for (itens->First(); !itens->Eof(); itens->Next())
                if (cst->AsString().trimmed().isEmpty() && !cst->IsNull()) {
                    Poe(itens, "CSTXML", QVariant());
                    itens->Post();
                }
        itens->ApplyUpdates();
    }
    // 10.
    if (Txt(c, "FINNFE") != QLatin1String("2"))
        GravaPedidosBaixados();
}
