/*
 * Settles a purchase against the supplier's open order items and splits an order item that was
 * received in part. PreparaBaixa reads and locks the candidate items and matches them in memory;
 * BaixaItem then runs for the current purchase row and edits m_pedidos, whose changes stay
 * pending. GravaPedidos writes those rows and the special orders, and ExecutaComandosPedidos comes
 * last because its statements update rows that GravaPedidos inserts. m_pedidos must stay open from
 * the first step to the writing. ItensAtendidosPrevistos does the same matching as a forecast, on
 * its own query and without locks.
 */
#include "ZVUBaixaPedidosCompra.h"

#include "ZVDCDCOM.h"
#include "ZVUBaixaParcial.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUItemBaixaParcial.h"
#include "ZVUMensagem.h"
#include "ZVUServidor.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

#include <set>

namespace {

QString S(const QString& t) { return t; }

QString Txt(TZQuery& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }
double Num(TZQuery& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
int Int(TZQuery& q, const char* campo) { return int(q.FieldByName(QString::fromLatin1(campo)).AsInteger()); }
// A field that the query does not have counts as null, as does text made of blanks.
bool Nulo(TZQuery& q, const char* campo)
{
    TZField* f = q.FindField(QString::fromLatin1(campo));
    return !f || f->IsNull() || f->AsString().trimmed().isEmpty();
}
void Define(TZQuery& q, const char* campo, const QVariant& v) { q.FieldByName(QString::fromLatin1(campo)).SetValue(v); }

// Quantities are tested at 4 decimals, so that a floating-point residue does not count as an open
// balance.
double R4(double v) { return ArredondaValor(v, 4); }

QString CopiaTxt(const std::map<QString, QVariant>& c, const char* campo)
{
    auto i = c.find(QString::fromLatin1(campo));
    return i == c.end() ? QString() : i->second.toString();
}
// Reads through Currency, so the number is held in ten-thousandths; a missing field gives 0.
double CopiaNum(const std::map<QString, QVariant>& c, const char* campo)
{
    auto i = c.find(QString::fromLatin1(campo));
    return i == c.end() ? 0.0 : CurrencyDeVariant(i->second).ParaReal();
}
QVariant CopiaVal(const std::map<QString, QVariant>& c, const char* campo)
{
    auto i = c.find(QString::fromLatin1(campo));
    return i == c.end() ? QVariant() : i->second;
}

// (value of the copy ÷ QTDPED of the copy) × new QTDPED; 0 when the copy has no QTDPED.
double Proporcional(const std::map<QString, QVariant>& c, const char* campo, double novaQtdPed)
{
    // The guard avoids a division by zero. With VLRITE 100 and QTDPED 5 in the copy, a new QTDPED
    // of 3 gives 60.
    const double qtdped = CopiaNum(c, "QTDPED");
    return qtdped == 0 ? 0.0 : CopiaNum(c, campo) / qtdped * novaQtdPed;
}

QString ChaveGradeLinha(TZQuery& q)
{
    return ChaveGradeItem(Txt(q, "FILMAT"), Txt(q, "CODMAT"), Int(q, "CODCOR"), Int(q, "CODTAM"));
}

} // namespace

// Ends in WHERE 1 = 1 so that callers can append conditions that start with AND. The joins are
// inner ones: an item without its grade, product, order or currency row is not returned.
QStringList SqlItensPedidoBaixa()
{
    return {S("SELECT IPE.CODFIL,IPE.NUMPED,IPE.NUMITE,PED.DATPED,IPE.ORDITE,"),
            S("       IPE.CODBUS, IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM, IPE.QTDITE, IPE.QTDPED, IPE.VLRUNI,"),
            S("       IPE.VLRITE, IPE.VLRVEN, IPE.IPIITE, IPE.ICMITE, IPE.BASICM, IPE.VLRICM, IPE.OUTICM, IPE.ISEICM,"),
            S("       IPE.CODMOE, IPE.ATU_EM, IPE.FLGEST, IPE.FILICO, IPE.SEQICO, IPE.NUMICO, IPE.FILENT,"),
            S("       GRA.REFPRO, PRO.TIPPRO, MOE.DESMOE, PED.DESCON, PED.VLRBON, PED.OUTTAX, PED.OBSERV, PED.VLRTOT,"),
            S("       PED.VLRLIQ, IPE.UNICOM, IPE.UNIVEN, IPE.VALCON, IPE.QTDCAN, IPE.FILORI, IPE.PEDORI, IPE.ITEORI,"),
            S("       IPE.IPIITE*VLRITE/100 AS VLRIPI, IPE.CODMUL, IPE.QTDENT, IPE.VLRDES, PED.FLGEST AS PED_FLGEST"),
            S("  FROM ZV_IPE IPE"),
            S(" INNER JOIN ZV_GRA GRA ON GRA.FILMAT = IPE.FILMAT AND GRA.CODMAT = IPE.CODMAT"),
            S("                      AND GRA.CODCOR = IPE.CODCOR AND GRA.CODTAM = IPE.CODTAM"),
            S(" INNER JOIN ZV_PRO PRO ON PRO.FILMAT = IPE.FILMAT AND PRO.CODMAT = IPE.CODMAT"),
            S(" INNER JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED"),
            S(" INNER JOIN TD_MOE MOE ON MOE.CODTAB = IPE.CODMOE"),
            S(" WHERE 1 = 1")};
}

// The quantities are coalesced, so a null counts as 0. IPE.FLGEST is not, and in SQL a null there
// fails the <> test and leaves the item out.
QStringList CondicoesPedidosAbertos(const QString& filfor, const QString& codfor)
{
    return {S("AND (PED.FLGEST = '2')"),
            S("AND (COALESCE(IPE.QTDITE,0) - COALESCE(IPE.QTDCAN,0) - COALESCE(IPE.QTDENT,0) > 0)"),
            S("AND (IPE.FLGEST <> 'C')"), S("AND (PED.FILFOR = %1)").arg(QuotedStr(filfor)),
            S("AND (PED.CODFOR = %1)").arg(QuotedStr(codfor))};
}

// The row order reaches the matching through the sequence numbers: among order items of the same
// grade and date, the one with the smaller quantity is used first.
QString OrdemItensPedidoBaixa() { return S(" ORDER BY PED.DATPED, IPE.QTDITE "); }

// The first condition carries the opening text, such as "AND (", and later ones start with OR; the
// caller must add the closing parenthesis.
QString CondicaoGrade(bool primeira, const QString& abertura, const QString& filmat, const QString& codmat, int codcor,
                      int codtam)
{
    return (primeira ? abertura : S("OR ")) + S("(GRA.FILMAT = %1 AND ").arg(QuotedStr(filmat))
        + S("    GRA.CODMAT = %1 AND ").arg(QuotedStr(codmat)) + S("    GRA.CODCOR = %1 AND ").arg(codcor)
        + S("    GRA.CODTAM = %1)").arg(codtam);
}

// qrCFOPItens may be null, in which case no item counts as moving stock and nothing is settled.
// qrDin_Pedido is used without a test and must exist.
TBaixaPedidosCompra::TBaixaPedidosCompra(TZConnection* conexao, TZConnection* central, TZQuery* qrDin_Pedido,
                                         TZQuery* qrCFOPItens)
    : m_conexao(conexao), m_central(central), m_pedidos(qrDin_Pedido), m_cfops(qrCFOPItens)
{
}

TBaixaPedidosCompra::~TBaixaPedidosCompra() = default;

// Adds the purchase rows to baixa as receipts and returns the tail of the statement that finds
// their order items. An empty result means there is nothing to read. It moves the cursor of itens
// and leaves it on the first row. The key comes from a callback because the forecast has no final
// note number to put in it.
QStringList TBaixaPedidosCompra::AdicionaRecebimentos(TZQuery& itens, TBaixaParcial& baixa,
                                                      const std::function<QString(TZQuery&)>& chaveItem)
{
    QStringList buffer;
    // By grade, any open order item of the same product, colour and size qualifies. Otherwise just
    // the order items named in the OLD... fields are read, although Processa still pairs them by
    // grade key.
    const bool porGrade = BaixaPedidos && !PedidoVinculado;
    if (m_cfops && !m_cfops->Active())
        m_cfops->Open();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (R4(Num(itens, "QTDMOV")) <= 0)
            continue;
        // An item counts as a receipt when its CFOP is found and is flagged as moving stock.
        const bool movimenta = m_cfops && m_cfops->Locate(S("CODTAB"), Txt(itens, "CODCFO").trimmed().toInt())
            && m_cfops->FieldByName(S("MOVEST_DCFO")).AsString() == QLatin1String("T");
        if (!movimenta)
            continue;
        baixa.Adiciona(chaveItem(itens), ChaveGradeLinha(itens), 0, Num(itens, "QTDMOV"), itens.FieldByName(S("COM_DATOPE")).AsDateTime());
        if (porGrade) {
            buffer << CondicaoGrade(buffer.isEmpty(), S("AND ("), Txt(itens, "FILMAT"), Txt(itens, "CODMAT"),
                                    Int(itens, "CODCOR"), Int(itens, "CODTAM"));
        } else if (!Nulo(itens, "OLDCODFIL") && !Nulo(itens, "OLDNUMPED") && !Nulo(itens, "OLDNUMITE")
                   && !Nulo(itens, "OLDORDITE")) {
            // The first link opens two parentheses, one for the whole group and one for itself.
            // The group's is closed after the loop, which keeps the ORs from escaping the AND
            // conditions that follow.
            buffer << (buffer.isEmpty() ? S("AND ((") : S("OR (")) + S("IPE.CODFIL = %1 AND ").arg(QuotedStr(Txt(itens, "OLDCODFIL")))
                    + S("    IPE.NUMPED = %1 AND ").arg(QuotedStr(Txt(itens, "OLDNUMPED")))
                    + S("    IPE.NUMITE = %1 AND ").arg(Int(itens, "OLDNUMITE"))
                    + S("    IPE.ORDITE = %1) ").arg(Int(itens, "OLDORDITE"));
        }
    }
    itens.First();
    if (buffer.isEmpty())
        return buffer;
    buffer << S("    )");
    if (baixa.Count() > 0)
        buffer << CondicoesPedidosAbertos(FilialFornecedor, CodigoFornecedor);
    buffer << OrdemItensPedidoBaixa();
    return buffer;
}

void TBaixaPedidosCompra::AdicionaPedidos(TZQuery& pedidos, TBaixaParcial& baixa)
{
    for (pedidos.First(); !pedidos.Eof(); pedidos.Next()) {
        const double aberto = Num(pedidos, "QTDITE") - Num(pedidos, "QTDCAN");
        // Fully cancelled items have nothing to give and are left out of the matching.
        if (R4(aberto) > 0)
            baixa.Adiciona(ChaveItemPedido(Txt(pedidos, "CODFIL"), Txt(pedidos, "NUMPED"), Int(pedidos, "NUMITE")),
                           ChaveGradeLinha(pedidos), 1, aberto, pedidos.FieldByName(S("DATPED")).AsDateTime());
    }
}

// Returns true when at least one quantity was matched. m_resultado points into m_baixa, so both
// are reset together, and BaixaItem does nothing after a false return.
bool TBaixaPedidosCompra::PreparaBaixa(TZQuery& itens)
{
    m_baixa.reset();
    m_resultado = nullptr;
    if (!BaixaDesejada())
        return false;
    m_baixa = std::make_unique<TBaixaParcial>();
    QStringList buffer = AdicionaRecebimentos(itens, *m_baixa, [](TZQuery& q) {
        return ChaveItemCompra(Txt(q, "CODFIL"), Txt(q, "SEQUEN"), Int(q, "NUMITE"));
    });
    if (buffer.isEmpty())
        return false;
    // The order items are locked as they are read: a concurrent save of the same items waits
    // here and then reads them settled (the open-quantity filter leaves them out) instead of
    // writing its stale copy over them.
    if (ObtemTipoBanco() == tbPostgreSQL)
        buffer << S(" FOR UPDATE OF IPE");
    else if (ObtemTipoBanco() == tbOracle)
        buffer << S(" FOR UPDATE OF IPE.FLGEST");
    m_pedidos->Close();
    m_pedidos->SQL().Assign(SqlItensPedidoBaixa() + buffer);
    m_pedidos->Open();
    AdicionaPedidos(*m_pedidos, *m_baixa);
    m_resultado = m_baixa->Processa();
    return m_resultado != nullptr;
}

// Returns the numbers of the purchase items that would receive something from an order. It fills
// local objects, so a settlement already prepared in m_baixa stays as it is; the cursor of itens
// does move to the first row.
std::set<int> TBaixaPedidosCompra::ItensAtendidosPrevistos(TZQuery& itens, const std::function<int(TZQuery&)>& numero)
{
    std::set<int> atendidos;
    if (!BaixaDesejada())
        return atendidos;
    TBaixaParcial baixa;
    const QStringList buffer =
        AdicionaRecebimentos(itens, baixa, [&numero](TZQuery& q) { return ChaveItemCompra(QString(), QString(), numero(q)); });
    if (buffer.isEmpty())
        return atendidos;
    TZQuery pedidos(m_conexao);
    pedidos.SQL().Assign(SqlItensPedidoBaixa() + buffer);
    pedidos.Open();
    AdicionaPedidos(pedidos, baixa);
    if (TItemBaixaParcialList* resultado = baixa.Processa())
        for (const TItemBaixaParcial* e : resultado->Itens)
            atendidos.insert(e->ItemCompra());
    return atendidos;
}

// Applies the matches of the purchase row on which itens stands, so the caller must position it
// first. Nothing reaches the database here: the edits wait in m_pedidos for GravaPedidos.
void TBaixaPedidosCompra::BaixaItem(TZQuery& itens, const QDateTime& agora)
{
    if (!BaixaDesejada() || !m_resultado || !m_pedidos->Active())
        return;
    std::unique_ptr<TItemBaixaParcialList> lista = TItemBaixaParcialList::FiltraPorGrade(*m_resultado, ChaveGradeLinha(itens));
    if (!lista)
        return;
    for (TItemBaixaParcial* e : lista->Itens) {
        const bool achou = m_pedidos->Locate(QStringList{S("CODFIL"), S("NUMPED"), S("NUMITE")},
                                             QVariantList{e->FilialPedido(), e->NumeroPedido(), e->ItemPedido()});
        // The list is filtered by grade, and two purchase items may share one; the item number
        // keeps each row to its own matches.
        if (!achou || Int(itens, "NUMITE") != e->ItemCompra())
            continue;
        // The whole row is copied before the first edit, because the split needs the original
        // quantities and values after the row has been overwritten.
        std::map<QString, QVariant> copia;
        for (int i = 0; i < m_pedidos->FieldCount(); ++i)
            copia[m_pedidos->Fields(i).FieldName().toUpper()] = m_pedidos->Fields(i).Value();
        if (R4(CopiaNum(copia, "QTDITE")) <= 0)
            continue;
        if (m_pedidos->State() != TZDataSetState::dsEdit && m_pedidos->State() != TZDataSetState::dsInsert)
            m_pedidos->Edit();
        Define(*m_pedidos, "FILICO", Txt(itens, "CODFIL"));
        Define(*m_pedidos, "SEQICO", Txt(itens, "SEQUEN"));
        Define(*m_pedidos, "NUMICO", Int(itens, "NUMITE"));
        Define(*m_pedidos, "FLGEST", S("E"));
        Define(*m_pedidos, "ATU_EM", agora);
        const double aberto = Num(*m_pedidos, "QTDITE") - Num(*m_pedidos, "QTDCAN");
        const double quantidade = e->Quantidade;
        Define(*m_pedidos, "QTDENT", quantidade);
        // What stays open: ordered 10, cancelled 2 and settled 5 leave 3. When nothing stays open
        // the other branch applies, and it gives 0 as long as the settled quantity does not exceed
        // the received one.
        const double saldo = R4(aberto - quantidade) > 0 ? MaiorValor(aberto - quantidade, 0)
                                                         : MaiorValor(quantidade - Num(itens, "QTDMOV"), 0);
        // SALDO carries the remainder to DesdobraItemPedido, which reads it from the purchase row
        // to decide on a split.
        TdmRegCompras::DefineForcado(itens, S("SALDO"), saldo);
        QString novaChave;
        DesdobraItemPedido(itens, copia, novaChave);
        // After a split the remainder lives under a new key. Entries are located by key, so one
        // that still has to draw on that order item, say the second of two receipts of 4 and 6
        // against 10, needs the new key to find its row.
        if (!novaChave.isEmpty())
            TItemBaixaParcialList::TrocaChave(*e, *lista, novaChave);
    }
}

// Gives the next item and sequence numbers of an order. The database is asked once per order;
// later splits count on in memory, because the new rows are still pending and a second query would
// return the same numbers. If the first answer is 8 and 5, the next split gets 9 and 6.
void TBaixaPedidosCompra::ReservaNumeros(const QString& filial, const QString& numero, int& numite, int& ordite)
{
    const QString chave = filial + QLatin1Char(';') + numero;
    auto i = ControlePedidos.find(chave);
    if (i == ControlePedidos.end()) {
        // The order row is locked until the save ends: a concurrent save that splits items of
        // the same order waits here and then reads the numbers this one wrote.
        TZQuery trava(m_conexao);
        trava.SQL().Add(S("SELECT CODFIL FROM ZV_PED WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED FOR UPDATE"));
        trava.ParamByName(S("CODFIL")).SetValue(filial);
        trava.ParamByName(S("NUMPED")).SetValue(numero);
        trava.Open();
        // Closing the query does not release the row lock, which lasts until the transaction ends.
        trava.Close();
        TControlePedido c;
        c.NumeroPedido = numero;
        numite = ProximoItemPedido(filial, numero);
        ordite = ProximaOrdemItemPedido(filial, numero);
        c.ProximoItem = numite + 1;
        c.ProximaOrdem = ordite + 1;
        ControlePedidos.emplace(chave, c);
        return;
    }
    numite = i->second.ProximoItem++;
    ordite = i->second.ProximaOrdem++;
}

// Finishes the order row being edited. With a remainder the row shrinks to the settled part and a
// new row takes the rest, whose key goes back in novaChave; without one the key stays empty. For
// QTDITE 10, VALCON 2, QTDPED 5, VLRITE 100 and SALDO 4, the old row ends with 6, 3 and 60, and
// the new one with 4, 2 and 40.
void TBaixaPedidosCompra::DesdobraItemPedido(TZQuery& itens, const std::map<QString, QVariant>& copia, QString& novaChave)
{
    TZQuery& p = *m_pedidos;
    novaChave.clear();
    const double saldo = R4(Num(itens, "SALDO"));
    // A missing or zero VALCON divides as 1, while the new row still gets the stored value
    // unchanged.
    const double valcon = CopiaNum(copia, "VALCON") == 0 ? 1.0 : CopiaNum(copia, "VALCON");
    if (saldo > 0) {
        // Any cancelled quantity stays in the old row: 10 ordered, 2 cancelled and 5 settled leave
        // SALDO 3, so QTDITE becomes 7, which is 5 + 2.
        const double recebido = CopiaNum(copia, "QTDITE") - Num(itens, "SALDO");
        const double qtdped = recebido / valcon;
        Define(p, "QTDITE", recebido);
        Define(p, "QTDPED", qtdped);
        for (const char* c : {"VLRITE", "BASICM", "VLRICM", "OUTICM", "ISEICM", "VLRDES"})
            Define(p, c, Proporcional(copia, c, qtdped));
    } else {
        const QString linha = Txt(p, "CODFIL") + QLatin1Char(';') + Txt(p, "NUMPED") + QLatin1Char(';');
        // The order is listed once, however many of its items are settled in full.
        if (!PedidosAtendidos.contains(linha))
            PedidosAtendidos << linha;
    }
    p.Post();
    if (saldo <= 0)
        return;

    const QString filial = CopiaTxt(copia, "CODFIL");
    const QString numero = CopiaTxt(copia, "NUMPED");
    int numite = 0, ordite = 0;
    ReservaNumeros(filial, numero, numite, ordite);
    if (!p.Active())
        p.Open();
    // Must be read before Append, which makes the blank new row the current one.
    const QVariant filent = p.FieldByName(S("FILENT")).Value();
    p.Append();
    Define(p, "CODFIL", filial);
    Define(p, "NUMPED", numero);
    Define(p, "NUMITE", numite);
    Define(p, "ORDITE", ordite);
    novaChave = ChaveItemPedido(filial, numero, numite);
    // Records which item the new row was split from. The statement is queued because that row is
    // not in the database yet and the update would match nothing.
    ComandosPedidos << S(" UPDATE ZV_IPE     SET FILORI = '%1', ").arg(TextoEntreAspas(filial))
                           + S("        PEDORI = '%1', ").arg(TextoEntreAspas(numero))
                           + S("        ITEORI = %1").arg(int(CopiaNum(copia, "NUMITE")))
                           + S("   WHERE CODFIL = '%1'").arg(TextoEntreAspas(filial))
                           + S("     AND NUMPED = '%1'").arg(TextoEntreAspas(numero)) + S("     AND NUMITE = %1").arg(numite)
                           + S("     AND ORDITE = %1").arg(ordite);
    // Runs before the row is posted, but needs just its number, which is already reserved.
    DistribuiEncomendas(copia, Num(itens, "QTDMOV"), numite);

    const double novaQtdPed = saldo / valcon;
    Define(p, "FILENT", filent);
    for (const char* c : {"CODBUS", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "VLRUNI", "VLRVEN", "IPIITE", "ICMITE", "CODMOE",
                          "UNICOM", "UNIVEN", "CODMUL"})
        Define(p, c, CopiaVal(copia, c));
    Define(p, "FLGEST", S("A"));
    Define(p, "ATU_EM", ObtemDataHoraServidor());
    Define(p, "QTDPED", novaQtdPed);
    Define(p, "QTDITE", saldo);
    Define(p, "VALCON", CopiaVal(copia, "VALCON"));
    Define(p, "QTDCAN", 0);
    Define(p, "QTDENT", 0);
    Define(p, "VLRITE", Proporcional(copia, "VLRITE", novaQtdPed));
    const double basicm = Proporcional(copia, "BASICM", novaQtdPed);
    Define(p, "BASICM", basicm);
    // Worked out from the new base and the rate, not scaled like its neighbours: a base of 40 at
    // 18 gives 7.2.
    Define(p, "VLRICM", basicm * CopiaNum(copia, "ICMITE") / 100);
    Define(p, "OUTICM", Proporcional(copia, "OUTICM", novaQtdPed));
    Define(p, "ISEICM", Proporcional(copia, "ISEICM", novaQtdPed));
    Define(p, "VLRDES", Proporcional(copia, "VLRDES", novaQtdPed));
    p.Post();
}

// Shares the received quantity among the special orders tied to the original order item, with
// novoItem as the item for what moves. Stored links take precedence; the copies in memory are used
// when there are none. One running total goes through all the calls of the loop.
void TBaixaPedidosCompra::DistribuiEncomendas(const std::map<QString, QVariant>& copia, double recebido, int novoItem)
{
    const QString filial = CopiaTxt(copia, "CODFIL");
    const QString numero = CopiaTxt(copia, "NUMPED");
    const int item = int(CopiaNum(copia, "NUMITE"));
    double acumulado = 0;
    const std::vector<TVinculoEncomenda> vinculos = LeVinculosEncomenda(m_conexao, filial, numero, item);
    if (!vinculos.empty()) {
        for (const TVinculoEncomenda& v : vinculos)
            Encomendas.Distribui(v, recebido, novoItem, acumulado, m_central);
        return;
    }
    // No link stored yet: the copies collected earlier in this save for this order item.
    for (TEncomenda* e : Encomendas.FiltraPorItemPedido(ChaveItemPedido(filial, numero, item), {1})) {
        TVinculoEncomenda v;
        v.CODFIL = e->Filial;
        v.SEQUEN = e->Sequencia;
        v.QTDENC = e->QtdEncomenda;
        v.FILIPE = e->FilialPedidoCompra;
        v.NUMIPE = e->PedidoCompra;
        v.ITEIPE = e->ItemPedidoCompra;
        v.FILPED = e->FilialPedidoVenda;
        v.TIPPED = e->TipoPedidoVenda;
        v.NUMPED = e->PedidoVenda;
        v.NUMITE = e->ItemPedidoVenda;
        Encomendas.Distribui(v, recebido, novoItem, acumulado, m_central);
    }
}

// Writes the pending order rows one at a time, then the special orders, and last the headers of
// the orders in PedidosAtendidos. After the first row that fails, the remaining rows are not
// attempted, but the method goes on with the later steps.
void TBaixaPedidosCompra::GravaPedidos()
{
    if (Complementar())
        return;
    TZQuery& p = *m_pedidos;
    if (p.Active() && !p.IsEmpty()) {
        int linha = 0;
        bool falhou = false;
        // The new order items that were not written: no special order may move to them.
        std::set<QString> naoGravados;
        p.PercorreRegistros([&](TZUpdateStatus status) {
            if (status != TZUpdateStatus::usInserted && status != TZUpdateStatus::usModified)
                return;
            const bool novo = status == TZUpdateStatus::usInserted;
            const QString chave = ChaveItemPedido(Txt(p, "CODFIL"), Txt(p, "NUMPED"), Int(p, "NUMITE"));
            if (falhou) {
                if (novo)
                    naoGravados.insert(chave);
                return;
            }
            // Counts just the inserted and changed rows that were attempted, so the line in the
            // message is not the row's position in the dataset.
            ++linha;
            const int tipo = novo ? ukInsert : ukModify;
            const QString produto = Txt(p, "FILMAT") + QLatin1Char('|') + Txt(p, "CODMAT") + QLatin1Char('|')
                + Txt(p, "CODCOR") + QLatin1Char('|') + Txt(p, "CODTAM");
            ExecutaPassoTolerado(m_conexao, [&] { p.AplicaRegistroPercorrido(tipo); },
                                 [&](const Exception& e) {
                                     falhou = true;
                                     MostraMensagem(S("Ocorreu o seguinte erro ao gravar itens de pedido: ") + e.Message()
                                                        + S(" na linha: ") + QString::number(linha) + S("\r\n")
                                                        + S("Identificação do Produto: ") + produto,
                                                    S("Aviso"), 1);
                                 });
            // Reached with falhou set when this very row failed; the rows after it are collected
            // by the test at the top.
            if (falhou && novo)
                naoGravados.insert(chave);
        });
        // Has to follow the complete walk, since naoGravados is not final before that.
        Encomendas.ExecutaEncomendas(*m_conexao, naoGravados);
    }
    if (p.Active()) {
        // The rows were applied one by one above, so what is still marked as pending is dropped
        // before the dataset closes.
        p.CancelUpdates();
        p.Close();
    }
    for (const QString& l : PedidosAtendidos) {
        const QStringList partes = l.split(QLatin1Char(';'));
        TZQuery q(m_conexao);
        q.SQL().Add(S("UPDATE ZV_PED"));
        q.SQL().Add(S("   SET FLGEST = 'Y'"));
        q.SQL().Add(S(" WHERE CODFIL = :CODFIL"));
        q.SQL().Add(S("   AND NUMPED = :NUMPED"));
        q.ParamByName(S("CODFIL")).SetValue(partes.value(0));
        // The number is trimmed and right-aligned with blanks to 8 to match the key: "123" becomes
        // five blanks and 123.
        q.ParamByName(S("NUMPED")).SetValue(PreencheEsquerda(partes.value(1).trimmed(), QLatin1Char(' '), 8));
        q.ExecSQL();
    }
}

// Runs the queued origin links in the order of the splits; GravaPedidos must have inserted the new
// rows first.
void TBaixaPedidosCompra::ExecutaComandosPedidos()
{
    for (const QString& c : ComandosPedidos)
        m_conexao->ExecSQL(c);
}
