// Purchase orders in a purchase: "&Pedido" (links orders of the supplier, brings their open
// items in or links the items loaded from an NF-e), the offer after an NF-e load and the
// linked-orders window.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVDLCPED.h"
#include "ZVFCDCOM.h"
#include "ZVFLCPED.h"
#include "ZVFPedCom.h"
#include "ZVUBaixaParcial.h"
#include "ZVUBaixaPedidosCompra.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUItemBaixaParcial.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUValoresItemCompra.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <set>

namespace {

// For plain ASCII names and SQL only: Latin-1 reads one byte as one character, so accented message
// texts use QStringLiteral instead.
QString N(const char* nome) { return QString::fromLatin1(nome); }
// Returns a reference, so the same shorthand serves for reading and for SetValue. Where a field
// may be absent from the dataset, the code asks FindField first.
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)); }
QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)).AsString(); }
double Num(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)).AsFloat(); }
int Int(TZQuery* q, const char* campo) { return int(q->FieldByName(N(campo)).AsInteger()); }
void Forca(TZQuery* q, const char* campo, const QVariant& valor) { TdmRegCompras::DefineForcado(*q, N(campo), valor); }
// Amounts are rounded to four places before being compared with zero, so leftovers of
// floating-point arithmetic do not count as a value: 0.00004 becomes 0, while 0.0001 stays.
double R4(double v) { return ArredondaValor(v, 4); }
QString Aviso() { return QStringLiteral("Aviso"); }
QString Observacao() { return QStringLiteral("Observação do Pedido"); }

// Leaves a dataset that is already in edit or insert as it is, so pending values survive. An empty
// dataset is not put in edit either, so callers need a current row before they write.
void EmEdicao(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse && !q->IsEmpty())
        q->Edit();
}

// Active is tested first because callers may pass a grid dataset that was not opened.
void PostaSeNecessario(TZQuery* q)
{
    if (q->Active() && (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert))
        q->Post();
}

// Controls of a dataset disabled for the life of the guard.
struct ControlesDesligados {
    TZQuery* q;
    explicit ControlesDesligados(TZQuery* d) : q(d) { q->DisableControls(); }
    ~ControlesDesligados() { q->EnableControls(); }
    // Not copyable, because a copy would call EnableControls a second time for a single
    // DisableControls.
    ControlesDesligados(const ControlesDesligados&) = delete;
    ControlesDesligados& operator=(const ControlesDesligados&) = delete;
};

// Works on order rows and purchase rows alike, as both have these four fields. The settlement
// compares the two sides by this key, so both must build it here.
QString ChaveGradeLinha(TZQuery* q)
{
    return ChaveGradeItem(Txt(q, "FILMAT"), Txt(q, "CODMAT"), Int(q, "CODCOR"), Int(q, "CODTAM"));
}

// An order item's key: branch, order and item number, trimmed.
QStringList chavePedido(TZQuery* q, const char* filial, const char* pedido, const char* item)
{
    // Trimming lets keys read from different datasets compare equal in spite of padding.
    // CopiaDescontosServicosPedido builds the same trimmed triple from the OLD fields of the
    // service rows.
    return QStringList{Txt(q, filial).trimmed(), Txt(q, pedido).trimmed(), Txt(q, item).trimmed()};
}
} // namespace

void TfrmRegCompras::ConfiguraPedidos()
{
    // Meant to be called once: another call would create a second button and connect both handlers
    // again. The page is the button's parent and so destroys it.
    btPedidos = new QToolButton(FichaProdutos);
    btPedidos->setObjectName(N("btPedidos"));
    btPedidos->setText(QStringLiteral("Pedidos"));
    btPedidos->setToolTip(QStringLiteral("Pedidos Vinculados"));
    // Inserts before the last entry of the bar, so with five entries the button takes index 4 and
    // the last one stays at the end. It relies on the page's first layout entry being the bar; if
    // that is not a horizontal layout, the button is not placed.
    if (auto* barra = qobject_cast<QHBoxLayout*>(FichaProdutos->layout()->itemAt(0)->layout()))
        barra->insertWidget(barra->count() - 1, btPedidos);
    connect(btPedido, &QToolButton::clicked, this, [this] { btPedidoClick(); });
    connect(btPedidos, &QToolButton::clicked, this, [this] { btPedidosClick(); });
}

// ---------------------------------------------------------------- "&Pedido"

bool TfrmRegCompras::ConfereFilialEmpresaPedidos(TZQuery* itensPedido)
{
    // The rules come from the working branch, while the branch compared with the order is the one
    // on the purchase. The guard below closes this query on the refusals as well.
    TZQuery* fil = m_dm->qr_fil;
    fil->Close();
    fil->ParamByName(N("CODFIL")).SetAsString(FilialAtual);
    fil->Open();
    struct Fecha {
        TZQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{fil};
    // Two independent switches: BAIFIL for an order of another branch, BAIOUT for an order with
    // another CNPJ. In both, "1" asks the user, "2" refuses outright and other values let the
    // order through.
    const QString baifil = Txt(fil, "BAIFIL").trimmed(), baiout = Txt(fil, "BAIOUT").trimmed();
    const QString cnpj = Txt(fil, "CNPJ");
    const QString filialCompra = Txt(m_dm->qrDin_Compra, "CODFIL").trimmed();
    const QString cr = QStringLiteral("\r");
    // Every distinct order chosen is checked (not only the first row's).
    std::set<QString> vistos;
    for (itensPedido->First(); !itensPedido->Eof(); itensPedido->Next()) {
        const QString pedido = Txt(itensPedido, "CODFIL") + QLatin1Char(';') + Txt(itensPedido, "NUMPED");
        // The list has one row per order item, so an order with three items is checked, and asked
        // about, once.
        if (!vistos.insert(pedido).second)
            continue;
        if (filialCompra != Txt(itensPedido, "CODFIL").trimmed()) {
            const QString texto = QStringLiteral("Este pedido é de uma filial diferente da filial da compra.");
            if (baifil == QLatin1String("1")
                && MostraMensagem(texto + cr + QStringLiteral("Deseja realmente receber a compra deste pedido?"), Observacao(), 3)
                       != idYes)
                return false;
            if (baifil == QLatin1String("2")) {
                MostraMensagem(texto + cr + QStringLiteral("Operação Cancelada."), Aviso(), 1);
                return false;
            }
        }
        // Not an alternative to the branch check above: one order can fail both and bring up two
        // questions, and a single refusal rejects the whole selection.
        if (cnpj != Txt(itensPedido, "CNPJ")) {
            const QString texto = QStringLiteral("Este pedido foi registrado por uma empresa diferente da empresa da compra.");
            if (baiout == QLatin1String("1")
                && MostraMensagem(texto + cr + QStringLiteral("Deseja realmente receber a compra deste pedido?"), Observacao(), 3)
                       != idYes)
                return false;
            if (baiout == QLatin1String("2")) {
                MostraMensagem(texto + cr + QStringLiteral("Operação Cancelada."), Aviso(), 1);
                return false;
            }
        }
    }
    // The loop ends past the last row, so the cursor goes back for the caller, which reads the
    // first order from it.
    itensPedido->First();
    return true;
}

// Chooses orders, checks them, fills the purchase header, adds or links the items, and finally
// brings payment conditions. Besides the button, OferecePedidosFornecedor calls it after an NF-e
// load, so it cannot assume a click. A cancelled choice or a refused check leaves before the
// purchase is changed.
void TfrmRegCompras::btPedidoClick()
{
    // 1. The edit in progress goes to its field.
    if (QWidget* foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        foco->clearFocus();
    TZQuery* c = m_dm->qrDin_Compra;
    if (!c->Active() || c->IsEmpty())
        return;
    // 2.
    if (Txt(c, "FINNFE").trimmed() == QLatin1String("2")) {
        MostraMensagem(QStringLiteral("Não é permitido vincular pedido para nota com finalidade complementar"), Aviso(), 1);
        return;
    }
    // 3.
    if (!ReferenciasXML)
        ReferenciasXML = new QStringList;
    // Only an NF-e purchase has references to pass to the order search; in other purchases, those
    // left from an earlier load must not reach it.
    if (!CompraDeNFe)
        ReferenciasXML->clear();
    // 4.
    TfrmAchaPed* busca = CriaFrmAchaPed();
    // The rest of the method reads the selection from this dataset of the search window, not from
    // the list returned, which serves to tell how many orders were chosen.
    TZQuery* itensPedido = busca->dm->qr_DetPedido;
    // 17. The chosen orders' items are closed in every case.
    struct FechaItens {
        TZQuery* q;
        ~FechaItens() { q->Close(); }
    } fechaItens{itensPedido};
    std::unique_ptr<QStringList> pedidos =
        busca->SelecionaPedidosFornecedor(FilialEscolhida(), DBCODFOR->text(), *ReferenciasXML, !CompraDeNFe);
    // 5.
    if (!pedidos || pedidos->isEmpty() || !itensPedido->Active() || itensPedido->IsEmpty())
        return;
    // 6. The one order chosen, as CODFIL || NUMPED.
    const QString umPedido = pedidos->size() == 1 ? QString(pedidos->first()).remove(QLatin1Char(';')) : QString();
    // 7.
    PedidoVinculado = true;
    itensPedido->First();
    // 8.
    if (!ConfereFilialEmpresaPedidos(itensPedido))
        return;
    // AdicionaItensPedido walks on from the current row without rewinding, and the header values
    // below are read from this row too, so the cursor must be at the start.
    itensPedido->First();
    // 9. The order's other charges, discount and bonus where the purchase has none.
    if (!CompraDeNFe) {
        EmEdicao(c);
        // Only a null or an amount that rounds to zero is replaced, so typed values stay. With
        // several orders chosen, the values come from the first row's order and are not added up.
        for (const char* campo : {"OUTTAX", "DESCON", "VLRBON"})
            if (F(c, campo).IsNull() || R4(Num(c, campo)) == 0)
                F(c, campo).SetValue(F(itensPedido, campo).Value());
    }
    // 10. The order's observation.
    const QString a = ConverteRtfTexto(Txt(c, "OBSERV")).trimmed();
    const QString b = ConverteRtfTexto(Txt(itensPedido, "OBSERV")).trimmed();
    // Both texts were converted from RTF first, so an observation with markup but no visible text
    // counts as empty and does not raise the question.
    if (!a.isEmpty() && !b.isEmpty()) {
        if (MostraMensagem(QStringLiteral("Deseja adicionar a observação do pedido à observação da compra?"), Observacao(), 3) == idYes) {
            EmEdicao(c);
            // Joined as plain text, because two complete RTF documents cannot simply be put one
            // after the other.
            F(c, "OBSERV").SetValue(a + QStringLiteral("\r\n") + b);
        }
    } else if (!b.isEmpty()) {
        EmEdicao(c);
        // With nothing to join, the order's stored text is copied, not the converted one, which
        // keeps its formatting.
        F(c, "OBSERV").SetValue(Txt(itensPedido, "OBSERV").trimmed());
    }
    // 11.
    AdicionaItensPedido(itensPedido);
    // 12-15. One order and no instalment yet: its payment conditions and operation nature.
    TZQuery* pag = m_dm->PagCompra;
    // umPedido is empty when more than one order was chosen, so conditions of different orders are
    // never mixed. Instalments already in the purchase also stop this step, which would otherwise
    // append to them.
    if (!umPedido.isEmpty() && (!pag->Active() || pag->IsEmpty())) {
        TZQuery* cond = m_dm->qrDin_CondPgto;
        cond->Close();
        cond->SQL().Assign({N("SELECT NUMPAR, VLRPAR, DATVEN"), N("FROM ZV_CPE CPE"), N(" WHERE CPE.CODFIL||CPE.NUMPED = :PEDIDO "),
                            N(" ORDER BY NUMPAR")});
        // The query compares CODFIL||NUMPED, which is why the separator was taken out of the
        // chosen entry: "01;123" is searched as "01123".
        cond->ParamByName(N("PEDIDO")).SetAsString(umPedido);
        cond->Open();
        struct FechaCond {
            TZQuery* q;
            ~FechaCond() { q->Close(); }
        } fechaCond{cond};
        if (m_dm->DDOP->Active()) {
            TZQuery* g = m_dm->qr_Geral;
            // This query is a shared one whose SQL is replaced here, so it is closed before the
            // new text and again as soon as its values have been used.
            g->Close();
            g->SQL().Assign({N("SELECT DDOP.DESDOP, DDOP.CODTAB"), N("FROM ZV_PED PED"), N("JOIN TD_DOP DDOP ON PED.CODDOP = DDOP.CODTAB"),
                             N(" WHERE PED.CODFIL||PED.NUMPED = :PEDIDO ")});
            g->ParamByName(N("PEDIDO")).SetAsString(umPedido);
            g->Open();
            if (!g->IsEmpty() && !Txt(g, "DESDOP").trimmed().isEmpty()) {
                // Choosing the entry by code must not fire the combo's change handling, since the
                // fields are written directly here.
                const QSignalBlocker bloqueio(bdLkCmbDESDOP);
                EmEdicao(c);
                F(c, "CODDOP").SetValue(F(g, "CODTAB").Value());
                if (c->FindField(N("DESDOP")))
                    TdmRegCompras::DefineForcado(*c, N("DESDOP"), F(g, "DESDOP").Value());
                TZQuery* dop = m_dm->DDOP;
                // RecNo counts from 1 and the combo from 0, so the third operation is index 2. If
                // the code is not in the lookup, -1 leaves the combo without a selection.
                bdLkCmbDESDOP->setCurrentIndex(dop->Locate(N("CODTAB"), F(g, "CODTAB").Value()) ? dop->RecNo() - 1 : -1);
            }
            g->Close();
        }
        if (cond->IsEmpty())
            return;
        if (!pag->Active())
            pag->Open();
        {
            // The inner block limits the guard, so the controls are on again before the
            // instalments are renumbered.
            ControlesDesligados desligados(pag);
            for (cond->First(); !cond->Eof(); cond->Next()) {
                pag->Append();
                F(pag, "NUMPAR").SetValue(F(cond, "NUMPAR").Value());
                F(pag, "DATVEN").SetValue(F(cond, "DATVEN").Value());
                F(pag, "VLRPAR").SetValue(F(cond, "VLRPAR").Value());
                pag->Post();
            }
        }
        RenumeraLinhas(0);
    }
    // 16.
    ConfiguraPISCOFINSFilial();
    Fichario->setCurrentWidget(FichaGeral);
    if (m_dm->qr_Produto->Active() && !m_dm->qr_Produto->IsEmpty()) {
        // Keeps the row the user was on, or takes row 0 when there is none, and moves to the first
        // column. Focus is given only to a grid that can take it.
        gd_Produtos->setCurrentIndex(gd_Produtos->model()->index(gd_Produtos->currentIndex().row() < 0 ? 0
                                                                                                      : gd_Produtos->currentIndex().row(),
                                                                 0));
        if (gd_Produtos->isVisible() && gd_Produtos->isEnabled())
            gd_Produtos->setFocus();
    }
    // Called directly because the items were added with the controls disabled; the totals come
    // last, when no item will change any more.
    gd_ProdutosChanged();
    SomaTotaisItens();
}

// Brings up the order choice after an NF-e load when the supplier has orders with FLGEST 2. With
// BaixaPedidos on, it does nothing.
void TfrmRegCompras::OferecePedidosFornecedor()
{
    // "&Pedido" reads the NF-e's references (ReferenciasXML) itself.
    if (BaixaPedidos)
        return;
    try {
        TZQuery q(m_dm->Conexao());
        // Only whether there is a row matters here; the numbers themselves are not used, as
        // btPedidoClick makes its own search.
        q.SQL().Assign({N("SELECT DISTINCT(PED.NUMPED) AS NUMPED"),
                        N("FROM ZV_PED PED INNER JOIN TV_FOR FORN ON (PED.FILFOR = FORN.FILPAR AND PED.CODFOR = FORN.CODPAR)"),
                        N("WHERE 1 = 1"), N(" AND PED.FILFOR = :FILFOR"), N(" AND PED.CODFOR = :CODFOR"),
                        N(" AND PED.FLGEST IN ('2')")});
        q.ParamByName(N("FILFOR")).SetAsString(Txt(m_dm->qrDin_Compra, "FILFOR"));
        q.ParamByName(N("CODFOR")).SetAsString(Txt(m_dm->qrDin_Compra, "CODFOR"));
        q.Open();
        // Inside the try, so a standard exception raised while orders are being linked is logged
        // as well and does not reach the load.
        if (!q.IsEmpty())
            btPedidoClick();
    } catch (const std::exception& e) {
        // The offer never stops the NF-e load; the failure goes to the error log.
        GravaLogErro(QString::fromUtf8(e.what()), Aviso(), QStringLiteral("OferecePedidosFornecedor"));
    }
}

// ---------------------------------------------------------------- the order items

// What the steps of AdicionaItensPedido share.
struct TfrmRegCompras::TAdicaoPedido {
    // One "reference - description" line per refused product, without repeats, shown in a single
    // message after all items have been tried.
    QStringList recusados;
    // Used only for an NF-e: AdicionaItemPedido enters the order side with mark 1, then
    // VinculaItensImportados enters the purchase side with mark 0 and processes both.
    TBaixaParcial baixa;
    // Not owned. It is set before the first item, because AdicionaItemPedido dereferences it
    // without a test.
    TRegrasItemCompra* regras = nullptr;
    // The order items whose service items carry cascade discounts: copied once every item is
    // in, with the number the service item takes at the save (after all product items).
    QList<QStringList> descontosServicos;
};

// Starts at the current row of ped, so the caller rewinds it. For a typed purchase, each order
// item becomes a new row; for an NF-e, the loop only collects open quantities and the rows already
// loaded are linked afterwards.
void TfrmRegCompras::AdicionaItensPedido(TZQuery* ped)
{
    // 1.
    BloqueiaCamposItens(false);
    TAdicaoPedido a;
    // 5. Also after an error.
    struct Final {
        TfrmRegCompras* j;
        ~Final()
        {
            // A destructor that lets an exception out ends the program, and this one also runs
            // while an error from the loop is on its way up, so failures stop here.
            try {
                j->RenumeraLinhas(1);
                j->BloqueiaCamposItens(true);
            } catch (...) {
            }
        }
    } final{this};
    if (!ReferenciasInformadas)
        ReferenciasInformadas = new QStringList;
    a.regras = &RegrasItem();
    // 2.
    for (; !ped->Eof(); ped->Next())
        AdicionaItemPedido(ped, a);
    // Has to follow the whole loop: a product added later would shift the numbers of all service
    // items. It also moves the cursor of ped.
    CopiaDescontosServicosPedido(ped, a);
    // 3. NF-e: the loaded items linked, products first.
    if (CompraDeNFe)
        VinculaItensNFePedido(ped, a);
    // 4.
    if (!a.recusados.isEmpty()) {
        QString texto = QStringLiteral("Os itens abaixo, não podem ser comprados por essa Filial.") + QStringLiteral("\r\n");
        for (const QString& l : a.recusados)
            texto += QStringLiteral("\r\n") + l;
        MostraMensagem(texto, QString(), 2);
    }
}

// 2. One order item of the list.
void TfrmRegCompras::AdicionaItemPedido(TZQuery* ped, TAdicaoPedido& a)
{
    TZQuery* produtos = m_dm->qr_Produto;
    TZQuery* servicos = m_dm->qr_Servicos;
    QStringList& recusados = a.recusados;
    TBaixaParcial& baixa = a.baixa;
    QList<QStringList>& descontosServicos = a.descontosServicos;
    // The row flag is accepted either as a boolean or as the text T; rows without it are passed
    // over.
    if (!F(ped, "VIRTUAL").AsBoolean() && Txt(ped, "VIRTUAL") != QLatin1String("T"))
        return;
    const bool produto = Txt(ped, "TIPPRO") == QLatin1String("0");
    TZQuery* q = produto ? produtos : servicos;
    // Quantity still open: 120 ordered less 60 cancelled gives 60. It is in the order's converted
    // unit, not in the purchase unit of QTDPED.
    const double aberto = Num(ped, "QTDITE") - Num(ped, "QTDCAN");
    // 2.2 NF-e: only the settlement's order side.
    if (CompraDeNFe) {
        // An item with nothing left open cannot settle anything, so it is not entered. The order
        // date goes along with its key, grade and quantity.
        if (aberto > 0)
            baixa.Adiciona(ChaveItemPedido(Txt(ped, "CODFIL"), Txt(ped, "NUMPED"), Int(ped, "NUMITE")), ChaveGradeLinha(ped), 1,
                           aberto, F(ped, "DATPED").AsDateTime());
        return;
    }
    ControlesDesligados desligados(q);
    // Locate and Append both move the cursor, so the user's row is remembered here and restored on
    // the normal ways out.
    const TZBookmark marca = q->GetBookmark();
    // 2.3 An order item enters a purchase once.
    if (q->Locate(QStringList{N("OLDCODFIL"), N("OLDNUMPED"), N("OLDNUMITE")},
                  QVariantList{F(ped, "CODFIL").Value(), F(ped, "NUMPED").Value(), F(ped, "NUMITE").Value()})) {
        if (q->BookmarkValid(marca))
            q->GotoBookmark(marca);
        return;
    }
    // 2.4 The branch buying check.
    if (!ProdutoCompravelNaFilial(Txt(ped, "FILMAT"), Txt(ped, "CODMAT"), Int(ped, "CODCOR"), Int(ped, "CODTAM"), FilialAtual,
                                  0)) {
        const QString linha = Txt(ped, "REFPRO") + QStringLiteral(" - ") + Txt(ped, "DESMAT");
        if (!recusados.contains(linha))
            recusados << linha;
        return;
    }
    // 2.5 The new item. A failure while it is filled drops it (and its number): the items
    // added before stay, a half-filled one would be posted by the renumbering.
    const int contadorAntes = ContadorItensPedido;
    // The number the new product item takes when the items are renumbered at the end: it
    // follows every product item with a reference already in the purchase, typed ones too.
    int numeroProduto = 1;
    // Counted before the Append, so the new row is not included: three products, one of them
    // without a reference, give number 3. ValorLinha reads by row index and leaves the cursor
    // alone. A service does not use this number.
    if (produto) {
        const int refpro = q->IndiceCampo(N("REFPRO"));
        for (int r = 0; r < q->RecordCount(); ++r)
            if (!q->ValorLinha(r, refpro).toString().trimmed().isEmpty())
                ++numeroProduto;
    }
    q->Append();
    try {
        // Quantities come last because that step ends with CalculaPercentualBruto, which has to
        // run after the prices and product data are on the row.
        PreencheItemPedidoValores(q, ped, aberto, *a.regras);
        PreencheItemPedidoProduto(q, ped, produto, *a.regras);
        PreencheItemPedidoQuantidades(q, ped, produto);
        // 2.6 The discounts go to the number the item takes, not to the count of items added
        // from orders (a typed item before it would receive them).
        ++ContadorItensPedido;
        if (produto)
            CopiaDescontosItemPedido(ped, numeroProduto);
        else
            descontosServicos << chavePedido(ped, "CODFIL", "NUMPED", "NUMITE");
        // 2.7
        const QString ref = Txt(ped, "REFPRO");
        bool removido = false;
        if (!ref.trimmed().isEmpty()) {
            // ReferenciasInformadas is a member and outlives this call, so a reference brought in
            // by an earlier selection also raises the question. Blank references are neither asked
            // about nor remembered.
            if (ReferenciasInformadas->contains(ref)) {
                if (MostraMensagem(QStringLiteral("Item ") + ref.trimmed() + QStringLiteral(" já foi informado. Deseja repeti-lo? "),
                                   QStringLiteral("Confirmação"), 3)
                    != idYes) {
                    // The pending insert is posted first, so that ExcluiItem removes a complete
                    // row. The item fields are then unlocked again for the order items that
                    // follow.
                    q->Post();
                    ExcluiItem(q);
                    BloqueiaCamposItens(false);
                    removido = true;
                    // The key queued last is this item's own, since it was added just above;
                    // leaving it would have discounts copied for a removed service.
                    if (!produto)
                        descontosServicos.removeLast();
                }
            } else {
                *ReferenciasInformadas << ref;
            }
        }
        // 2.8
        if (!removido)
            PostaSeNecessario(q);
    } catch (...) {
        // Only a row still being inserted can be dropped by Cancel; a posted one is no longer
        // pending.
        if (q->State() == TZDataSetState::dsInsert)
            q->Cancel();
        if (ContadorItensPedido != contadorAntes && !produto && !descontosServicos.isEmpty())
            descontosServicos.removeLast();
        ContadorItensPedido = contadorAntes;
        // Passed on, so the loop stops at this item and the error reaches the user, while the
        // closing guard of AdicionaItensPedido still renumbers and locks the items added before.
        throw;
    }
    if (q->BookmarkValid(marca))
        q->GotoBookmark(marca);
}

// 2.5 The order's values, apportioned to the quantity still open.
void TfrmRegCompras::PreencheItemPedidoValores(TZQuery* q, TZQuery* ped, double aberto, TRegrasItemCompra& regras)
{
    TZQuery* cab = m_dm->qrDin_Compra;
    // A missing conversion factor counts as 1, which keeps the divisions below valid and treats
    // both units as the same.
    const double valcon = Num(ped, "VALCON") == 0 ? 1.0 : Num(ped, "VALCON");
    const double qtdpedOrdem = Num(ped, "QTDPED");
    // These OLD fields are the link to the order. The repeat check, the service discounts and the
    // linked-orders window all find the order item through them, so they must be filled for every
    // item.
    Forca(q, "OLDCODFIL", F(ped, "CODFIL").Value());
    Forca(q, "OLDNUMPED", F(ped, "NUMPED").Value());
    Forca(q, "OLDNUMITE", F(ped, "NUMITE").Value());
    Forca(q, "OLDORDITE", F(ped, "ORDITE").Value());
    Forca(q, "CODCFO", F(cab, "CODCFO").Value());
    const double novaQtdPed = aberto;
    // (V of the order ÷ QTDPED of the order) × (new QTDPED ÷ VALCON of the order)
    const auto rateado = [&](const char* campo) {
        // Example: VLRIPI 50 for QTDPED 10, with 60 open and VALCON 12, gives 50 / 10 × (60 / 12)
        // = 25, the tax of the five purchase units still open. An order quantity of zero gives 0
        // and avoids the division.
        return qtdpedOrdem == 0 ? 0.0 : Num(ped, campo) / qtdpedOrdem * (novaQtdPed / valcon);
    };
    Forca(q, "QTDPED", novaQtdPed);
    Forca(q, "VLRUNIPED", F(ped, "VLRUNI").Value());
    // The unit price is per purchase unit, so the open quantity is converted first: 20 × (60 / 12)
    // = 100.
    const double vlrped = Num(ped, "VLRUNI") * (novaQtdPed / valcon);
    Forca(q, "VLRPED", vlrped);
    Forca(q, "VLRITE_UNI", F(ped, "VLRUNI").Value());
    Forca(q, "VLRUNI", F(ped, "VLRUNI").Value());
    Forca(q, "VLRITE", vlrped);
    Forca(q, "CODMOEPED", F(ped, "CODMOE").Value());
    Forca(q, "DESMOEPED", F(ped, "DESMOE").Value());
    Forca(q, "CODBUS", F(ped, "CODBUS").Value());
    Forca(q, "REFPRO", F(ped, "REFPRO").Value());
    Forca(q, "OLDREFPRO", F(ped, "REFPRO").Value());
    Forca(q, "SITMOV", N("N"));
    if (q->FindField(N("RETSUB")))
        Forca(q, "RETSUB", N("F"));
    for (const char* campo : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
        Forca(q, campo, F(ped, campo).Value());
    Forca(q, "COM_DATOPE", F(cab, "DATOPE").Value());
    Forca(q, "IPIITE", F(ped, "IPIITE").Value());
    Forca(q, "VLRIPI_ITEM", rateado("VLRIPI"));
    Forca(q, "VLRIPI", rateado("VLRIPI"));
    // Freight shares and, below, the ST base and value start at zero; they are not taken from the
    // order.
    Forca(q, "IPIFRE", 0);
    Forca(q, "ICO_VLRFRE", 0);
    regras.DefineAliquotaICMS(q, true, Num(ped, "ICMITE"));
    regras.DefineBaseICMS(q, true, true, rateado("BASICM"));
    regras.DefineOutrasICMS(q, true, rateado("OUTICM"));
    regras.DefineIsentasICMS(q, true, rateado("ISEICM"));
    regras.DefineBaseST(q, true, 0);
    regras.DefineValorST(q, true, 0);
    Forca(q, "VLRICMDIF", rateado("VLRICM"));
    // Comes after the item value, the IPI and the ICMS fields have been written, so the
    // calculation gets a row that already has them.
    regras.CalculaPISCOFINS(q);
    Forca(q, "CODMOE", F(ped, "CODMOE").Value());
    Forca(q, "TIPPRO", F(ped, "TIPPRO").Value());
    Forca(q, "MARCA", F(ped, "MARCA").Value());
    Forca(q, "ICO_BASRET", 0);
    Forca(q, "ICO_VLRRET", 0);
}

// 2.5 The product data, the NCM and the sale taxes of the grade item.
void TfrmRegCompras::PreencheItemPedidoProduto(TZQuery* q, TZQuery* ped, bool produto, TRegrasItemCompra& regras)
{
    TZQuery* cab = m_dm->qrDin_Compra;
    // Product data of the grade item in the working branch (a service reads its own: the
    // data module's detail follows the current product row).
    TZQuery* d = produto ? m_dm->Detalhe : m_dm->qrDetalheServico;
    d->Close();
    d->ParamByName(N("FILMAT")).SetAsString(Txt(ped, "FILMAT"));
    d->ParamByName(N("CODMAT")).SetAsString(Txt(ped, "CODMAT"));
    d->ParamByName(N("CODCOR")).SetValue(Int(ped, "CODCOR"));
    d->ParamByName(N("CODTAM")).SetValue(Int(ped, "CODTAM"));
    d->ParamByName(N("CODFIL")).SetAsString(FilialAtual);
    // Two different detail queries can be in d, so the supplier parameters are bound only where
    // the query has them.
    if (d->FindParam(N("FILFOR")))
        d->ParamByName(N("FILFOR")).SetValue(F(cab, "FILFOR").Value());
    if (d->FindParam(N("CODFOR")))
        d->ParamByName(N("CODFOR")).SetValue(F(cab, "CODFOR").Value());
    d->Open();
    const auto copia = [q, d](const char* destino, const char* origem) {
        // If the product was not found or the query lacks the column, the field is set to null, so
        // no earlier value stays on the row. A destination that the items dataset does not have is
        // skipped.
        const TZField* f = d->FindField(N(origem));
        if (q->FindField(N(destino)))
            Forca(q, destino, f && !d->IsEmpty() ? f->Value() : QVariant());
    };
    if (produto) {
        // The lock is lifted before USALOT is written. The lot number then becomes editable only
        // in a new purchase (mode I) and when USALOT is not F; a null USALOT therefore also allows
        // it.
        if (TZField* f = q->FindField(N("USALOT")))
            f->ReadOnly = false;
        copia("USALOT", "USALOT");
        if (TZField* f = q->FindField(N("NUMLOT")))
            f->ReadOnly = !(Txt(q, "USALOT") != QLatin1String("F") && ModoCompra == QLatin1String("I"));
    }
    for (const char* campo : {"DESMAT", "ESPMAT", "DECIMA", "NOMDIV", "NOMSUB", "PRECOM", "ULTVLR"})
        copia(campo, campo);
    copia("NOMITDIV", "ITEDIV");
    copia("NOMITSUB", "ITESUB");
    const QString ncm = ObtemNCMProduto(Txt(ped, "FILMAT"), Txt(ped, "CODMAT"));
    // Both fields start with the same code, and an empty result is stored as null rather than as
    // an empty text.
    Forca(q, "CODNCM", ncm.isEmpty() ? QVariant() : QVariant(ncm));
    Forca(q, "OLD_CODNCM", ncm.isEmpty() ? QVariant() : QVariant(ncm));
    // The sale ICMS and the ST reduction (product items).
    if (produto) {
        TZQuery* imp = m_dm->qr_Impostos;
        imp->Close();
        imp->ParamByName(N("CODFIL")).SetAsString(FilialAtual);
        imp->ParamByName(N("FILMAT")).SetAsString(Txt(ped, "FILMAT"));
        imp->ParamByName(N("CODMAT")).SetAsString(Txt(ped, "CODMAT"));
        // The note's state only decides whether a state is given: when it is filled, the parameter
        // receives the branch's state, otherwise null.
        const bool comUF = !Txt(cab, "UFNOTA").trimmed().isEmpty();
        imp->ParamByName(N("ESTADO")).SetValue(comUF ? QVariant(UFFilial) : QVariant());
        imp->Open();
        if (imp->IsEmpty()) {
            regras.DefineAliquotaICMSVenda(q, true, 0);
            regras.DefineReducaoST(q, true, 0);
        } else {
            // With a tax row, a rate already on the item is kept and only a null is filled.
            // Without one, both values are set to 0 above whatever they were.
            if (F(q, "ICMVENDIF").IsNull())
                regras.DefineAliquotaICMSVenda(q, true, TaxaTabela(imp, "RESICM"));
            if (F(q, "RED_STDIF").IsNull())
                regras.DefineReducaoST(q, true, TaxaTabela(imp, "ICMSRE"));
        }
        imp->Close();
    }
}

// 2.5 Units, quantities and the moved value.
void TfrmRegCompras::PreencheItemPedidoQuantidades(TZQuery* q, TZQuery* ped, bool produto)
{
    TZQuery* cab = m_dm->qrDin_Compra;
    const double valcon = Num(ped, "VALCON") == 0 ? 1.0 : Num(ped, "VALCON");
    for (const char* campo : {"VALCON", "UNIVEN", "UNICOM"})
        Forca(q, campo, F(ped, campo).Value());
    TZQuery* d2 = m_dm->qrDetalhe2;
    // Closed before its parameters change, so each item reads the unit descriptions of its own
    // grade, and null goes to the row when there are none.
    d2->Close();
    d2->ParamByName(N("FILMAT")).SetAsString(Txt(ped, "FILMAT"));
    d2->ParamByName(N("CODMAT")).SetAsString(Txt(ped, "CODMAT"));
    d2->ParamByName(N("CODCOR")).SetValue(Int(ped, "CODCOR"));
    d2->ParamByName(N("CODTAM")).SetValue(Int(ped, "CODTAM"));
    d2->Open();
    Forca(q, "CMEDVEN", d2->IsEmpty() ? QVariant() : F(d2, "DESVEN").Value());
    Forca(q, "CMEDCOM", d2->IsEmpty() ? QVariant() : F(d2, "DESCOM").Value());
    d2->Close();
    // Cancelled units are converted before the subtraction: 10 ordered, 60 cancelled and VALCON 12
    // leave 10 - 60 / 12 = 5 purchase units, and QTDMOV becomes 5 × 12 = 60.
    const double qtdcom = Num(ped, "QTDPED") - Num(ped, "QTDCAN") / valcon;
    Forca(q, "QTDCOM", qtdcom);
    Forca(q, "QTDMOV", qtdcom * Num(ped, "VALCON"));
    const double valor = Num(ped, "VLRUNI") * qtdcom;
    // VLRMOV is in the currency of the purchase. A different order currency is converted with the
    // purchase date DATCMP, not with the date of the order.
    if (Int(ped, "CODMOE") == Int(cab, "CODMOE"))
        Forca(q, "VLRMOV", valor);
    else
        Forca(q, "VLRMOV", ConverteMoeda(Txt(ped, "CODMOE"), Txt(cab, "CODMOE"), F(cab, "DATCMP").AsDateTime(), valor));
    Forca(q, "SALDO", 0);
    if (MostraRepasse)
        Forca(q, "VLRDES", F(ped, "VLRDES").Value());
    if (produto)
        CalculaPercentualBruto();
}

// The service items' discounts: each service item is numbered after the product items.
void TfrmRegCompras::CopiaDescontosServicosPedido(TZQuery* ped, const TAdicaoPedido& a)
{
    TZQuery* produtos = m_dm->qr_Produto;
    TZQuery* servicos = m_dm->qr_Servicos;
    const QList<QStringList>& descontosServicos = a.descontosServicos;
    if (!descontosServicos.isEmpty()) {
        // Products are all in by now, so this count is final. Rows without a reference are left
        // out, as in the numbering of AdicionaItemPedido.
        int produtosComReferencia = 0;
        const int refpro = produtos->IndiceCampo(N("REFPRO"));
        for (int r = 0; r < produtos->RecordCount(); ++r)
            if (!produtos->ValorLinha(r, refpro).toString().trimmed().isEmpty())
                ++produtosComReferencia;
        const auto valor = [servicos](int r, const char* campo) {
            return servicos->ValorLinha(r, servicos->IndiceCampo(N(campo))).toString().trimmed();
        };
        int posicao = 0;
        for (int r = 0; r < servicos->RecordCount(); ++r) {
            if (valor(r, "REFPRO").isEmpty())
                continue;
            // Counts every service row with a reference, including those not from these orders,
            // since they take numbers too. With four products, the second such service gets number
            // 4 + 2 = 6.
            ++posicao;
            const QStringList vinculo{valor(r, "OLDCODFIL"), valor(r, "OLDNUMPED"), valor(r, "OLDNUMITE")};
            if (!descontosServicos.contains(vinculo))
                continue;
            // CopiaDescontosItemPedido reads the order item from the current row of ped, so the
            // cursor has to be placed on it before the call.
            for (ped->First(); !ped->Eof(); ped->Next())
                if (chavePedido(ped, "CODFIL", "NUMPED", "NUMITE") == vinculo) {
                    CopiaDescontosItemPedido(ped, produtosComReferencia + posicao);
                    break;
                }
        }
    }
}

// 3. NF-e: the loaded items linked, products first.
void TfrmRegCompras::VinculaItensNFePedido(TZQuery* ped, TAdicaoPedido& adicao)
{
    TZQuery* produtos = m_dm->qr_Produto;
    TZQuery* servicos = m_dm->qr_Servicos;
    TBaixaParcial& baixa = adicao.baixa;
    bool comProdutos = false, comServicos = false;
    {
        // The guards end with this block; VinculaItensImportados sets its own for the dataset it
        // works on.
        ControlesDesligados a(produtos), b(servicos);
        produtos->First();
        servicos->First();
        // The first row speaks for the whole grid: a blank reference there means the grid has no
        // real items to link.
        comProdutos = produtos->Active() && !produtos->IsEmpty() && !Txt(produtos, "REFPRO").trimmed().isEmpty();
        comServicos = servicos->Active() && !servicos->IsEmpty() && !Txt(servicos, "REFPRO").trimmed().isEmpty();
    }
    // Both calls share one settlement object, so the service pass adds its rows to a settlement
    // that the products have already been through. Swapping the two would change which side is
    // offered the open quantities first.
    if (comProdutos)
        VinculaItensImportados(produtos, ped, baixa);
    if (comServicos)
        VinculaItensImportados(servicos, ped, baixa);
}

// Copies the cascade discounts of the order item that ped stands on to the purchase item with the
// given number. An order item without discounts leaves before the purchase's discount dataset is
// touched.
void TfrmRegCompras::CopiaDescontosItemPedido(TZQuery* ped, int numero)
{
    TZQuery q(m_dm->Conexao());
    q.SQL().Assign({N("SELECT NUMDES, DESCON, TIPDES FROM ZV_DXI"), N("WHERE CODFIL = :CODFIL"), N("AND SEQIPE = :SEQIPE")});
    q.ParamByName(N("CODFIL")).SetValue(F(ped, "CODFIL").Value());
    q.ParamByName(N("SEQIPE")).SetValue(F(ped, "SEQUEN").Value());
    q.Open();
    if (q.IsEmpty())
        return;
    TZQuery* desc = m_dm->quDescon;
    TZQuery* itens = m_dm->qr_Produto;
    if (!desc->Active())
        desc->Open();
    // The rows appended may belong to an item other than the one being shown, so an active filter
    // could hide them. The filter is not switched on again here.
    desc->SetFiltered(false);
    for (q.First(); !q.Eof(); q.Next()) {
        desc->Append();
        F(desc, "FILICO").SetValue(F(itens, "CODFIL").Value());
        F(desc, "SEQICO").SetValue(F(itens, "SEQUEN").Value());
        F(desc, "NUMICO").SetValue(numero);
        F(desc, "NUMDES").SetValue(F(&q, "NUMDES").Value());
        F(desc, "DESCON").SetValue(F(&q, "DESCON").Value());
        // A null type stays null; read as an integer, it would turn into 0, which is a value of
        // its own.
        F(desc, "TIPDES").SetValue(F(&q, "TIPDES").IsNull() ? QVariant() : QVariant(Int(&q, "TIPDES")));
        desc->Post();
    }
}

// Enters every loaded item in the settlement, processes it, then writes the order link on the rows
// that were matched. The order side must already be in baixa, filled by the main loop over the
// order items.
void TfrmRegCompras::VinculaItensImportados(TZQuery* itens, TZQuery* ped, TBaixaParcial& baixa)
{
    // 1.
    const TZBookmark marca = itens->GetBookmark();
    ControlesDesligados desligados(itens);
    // 2.
    for (itens->First(); !itens->Eof(); itens->Next())
        baixa.Adiciona(ChaveItemCompra(Txt(itens, "CODFIL"), Txt(itens, "SEQUEN"), Int(itens, "NUMITE")), ChaveGradeLinha(itens), 0,
                       Num(itens, "QTDMOV"), F(itens, "COM_DATOPE").AsDateTime());
    // 3.
    TItemBaixaParcialList* resultado = baixa.Processa();
    // 4.
    if (resultado) {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            // Narrows the result to the row's grade first; the item number is compared below,
            // because several rows may have the same grade.
            std::unique_ptr<TItemBaixaParcialList> lista = TItemBaixaParcialList::FiltraPorGrade(*resultado, ChaveGradeLinha(itens));
            if (!lista)
                continue;
            for (TItemBaixaParcial* e : lista->Itens) {
                if (e->ItemCompra() != Int(itens, "NUMITE"))
                    continue;
                // The link values are read from the order row, so an entry whose order item is not
                // in the selection is passed over and the next entry is tried.
                if (!ped->Locate(QStringList{N("CODFIL"), N("NUMPED"), N("NUMITE")},
                                 QVariantList{e->FilialPedido(), e->NumeroPedido(), e->ItemPedido()}))
                    continue;
                EmEdicao(itens);
                Forca(itens, "OLDCODFIL", F(ped, "CODFIL").Value());
                Forca(itens, "OLDNUMPED", F(ped, "NUMPED").Value());
                Forca(itens, "OLDNUMITE", F(ped, "NUMITE").Value());
                Forca(itens, "OLDORDITE", F(ped, "ORDITE").Value());
                // The order's whole open quantity is stored, not the part this item settled: with
                // 120 ordered and 20 cancelled, QTDPED is 100 even if the NF-e brought 40.
                const double qtdped = Num(ped, "QTDITE") - Num(ped, "QTDCAN");
                const double valcon = Num(ped, "VALCON") == 0 ? 1.0 : Num(ped, "VALCON");
                Forca(itens, "QTDPED", qtdped);
                Forca(itens, "VLRUNIPED", F(ped, "VLRUNI").Value());
                Forca(itens, "VLRPED", Num(ped, "VLRUNI") * qtdped / valcon);
                Forca(itens, "DESMOEPED", F(ped, "DESMOE").Value());
                itens->Post();
                // A row has room for one order link, so the first usable entry wins even when
                // several orders settle the same item.
                break;
            }
        }
    }
    // 5.
    if (itens->BookmarkValid(marca))
        itens->GotoBookmark(marca);
}

// ---------------------------------------------------------------- linked-orders window

void TfrmRegCompras::btPedidosClick()
{
    TZQuery* cab = m_dm->qrDin_Compra;
    TZQuery* produtos = m_dm->qr_Produto;
    TZQuery* servicos = m_dm->qr_Servicos;
    if (!cab->Active() || cab->IsEmpty())
        return;
    const QString codfil = Txt(cab, "CODFIL"), numnot = Txt(cab, "NUMNOT");
    // Product items decide for the typed and the new purchase: without them, the service grid is
    // not examined either and the message at the end is shown.
    const bool comProdutos = produtos->Active() && !produtos->IsEmpty();
    std::unique_ptr<TfrmPedCom> janela;
    // Stays false when none of the three cases applies, and then the method ends without a window
    // or a message.
    bool rodou = false;
    const auto cria = [&] {
        // The window is created only once there is a reason to show it; at the end, its absence is
        // what selects the message.
        if (!janela)
            janela = std::make_unique<TfrmPedCom>(this);
    };
    if (!BaixaPedidos) {
        // A. The items' own order links (with product items; without them, the message).
        rodou = true;
        PostaSeNecessario(produtos);
        PostaSeNecessario(servicos);
        if (comProdutos)
            cria();
        for (TZQuery* q : {produtos, servicos}) {
            if (!comProdutos)
                break;
            if (!q->Active())
                continue;
            ControlesDesligados desligados(q);
            const TZBookmark marca = q->GetBookmark();
            // Lists rows with an order link and a quantity above zero after rounding to four
            // places. The quantity shown is QTDPED, the order's, and not the quantity bought.
            for (q->First(); !q->Eof(); q->Next())
                if (!Txt(q, "OLDCODFIL").trimmed().isEmpty() && !F(q, "QTDMOV").IsNull() && R4(Num(q, "QTDMOV")) > 0)
                    janela->AdicionaLinha(codfil, numnot, Int(q, "NUMITE"), Txt(q, "OLDCODFIL"), Txt(q, "OLDNUMPED"),
                                          Int(q, "OLDNUMITE"), Num(q, "QTDPED"));
            if (q->BookmarkValid(marca))
                q->GotoBookmark(marca);
        }
    } else if (ModoCompra == QLatin1String("E")) {
        // B. A stored purchase: the links stored in the database.
        rodou = true;
        PostaSeNecessario(produtos);
        PostaSeNecessario(servicos);
        TZQuery q(m_dm->Conexao());
        // The outer join also returns purchase items without an order, with a null OLDCODFIL, and
        // the loop below skips them. Null quantities count as 0 in QTDDIS, so 10 ordered with a
        // null cancellation gives 10.
        q.SQL().Assign({N("SELECT TO_CHAR('F') AS VIRTUAL, ICO.CODFIL, ICO.SEQUEN, ICO.NUMITE,"), N("IPE.CODFIL AS OLDCODFIL,"),
                        N("IPE.NUMPED AS OLDNUMPED,"), N("IPE.ORDITE AS OLDORDITE,"),
                        N("COALESCE(IPE.QTDITE,0)-COALESCE(IPE.QTDCAN,0) AS QTDDIS, 0.00 AS SALDO"), N("FROM TV_IPR IPR"),
                        N("INNER JOIN ZV_ICO ICO ON ICO.FILMAT = IPR.FILMAT AND ICO.CODMAT = IPR.CODMAT"),
                        N("                    AND ICO.CODCOR = IPR.CODCOR AND ICO.CODTAM = IPR.CODTAM"),
                        N("LEFT OUTER JOIN ZV_IPE IPE ON IPE.FILICO = ICO.CODFIL AND IPE.SEQICO=ICO.SEQUEN AND IPE.NUMICO=ICO.NUMITE "
                          "AND IPE.FLGEST IN ('E','C')"),
                        N("WHERE ICO.CODFIL = :CODFIL"), N("AND ICO.SEQUEN = :SEQUEN"), N("AND IPR.TIPPRO IN ('1','2','0')"),
                        N("ORDER BY ICO.NUMITE, IPE.CODFIL, IPE.NUMPED, IPE.NUMITE")});
        q.ParamByName(N("CODFIL")).SetValue(F(cab, "CODFIL").Value());
        q.ParamByName(N("SEQUEN")).SetValue(F(cab, "SEQUEN").Value());
        q.Open();
        if (!q.IsEmpty()) {
            cria();
            for (q.First(); !q.Eof(); q.Next())
                if (!Txt(&q, "OLDCODFIL").trimmed().isEmpty())
                    janela->AdicionaLinha(codfil, numnot, Int(&q, "NUMITE"), Txt(&q, "OLDCODFIL"), Txt(&q, "OLDNUMPED"),
                                          Int(&q, "OLDORDITE"), Num(&q, "QTDDIS"));
        }
    } else if (ModoCompra == QLatin1String("I")) {
        // B. A new purchase (with product items): a preview of the automatic settlement of the save.
        rodou = true;
        PostaSeNecessario(produtos);
        PostaSeNecessario(servicos);
        // Created with the first usable item, so its existence also proves that at least one grade
        // condition was written.
        std::unique_ptr<TBaixaParcial> baixa;
        QStringList condicoes;
        for (TZQuery* itens : {produtos, servicos}) {
            if (!comProdutos || !itens->Active())
                continue;
            ControlesDesligados desligados(itens);
            const TZBookmark marca = itens->GetBookmark();
            QStringList grupo;
            for (itens->First(); !itens->Eof(); itens->Next()) {
                // Items without a positive quantity would settle nothing, so they add neither an
                // entry nor a search condition.
                if (F(itens, "QTDMOV").IsNull() || R4(Num(itens, "QTDMOV")) <= 0)
                    continue;
                if (!baixa)
                    baixa = std::make_unique<TBaixaParcial>();
                baixa->Adiciona(ChaveItemCompra(Txt(itens, "CODFIL"), Txt(itens, "SEQUEN"), Int(itens, "NUMITE")),
                                ChaveGradeLinha(itens), 0, Num(itens, "QTDMOV"), F(itens, "COM_DATOPE").AsDateTime());
                // The product and service groups are alternatives: an order item matches one
                // grade item of either grid.
                grupo << CondicaoGrade(grupo.isEmpty() && condicoes.isEmpty(), N("AND ("), Txt(itens, "FILMAT"),
                                       Txt(itens, "CODMAT"), Int(itens, "CODCOR"), Int(itens, "CODTAM"));
            }
            condicoes << grupo;
            if (itens->BookmarkValid(marca))
                itens->GotoBookmark(marca);
        }
        TItemBaixaParcialList* resultado = nullptr;
        // Without a condition, the closing bracket added to the SQL would have no opening one, so
        // the query is built only when baixa exists.
        if (baixa) {
            TZQuery q(m_dm->Conexao());
            q.SQL().Assign(SqlItensPedidoBaixa() + condicoes + QStringList{N("    )")}
                           + CondicoesPedidosAbertos(Txt(cab, "FILFOR"), Txt(cab, "CODFOR"))
                           + QStringList{OrdemItensPedidoBaixa()});
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                const double aberto = Num(&q, "QTDITE") - Num(&q, "QTDCAN");
                // Same mark 1 and same keys as in the NF-e linking, with the open orders of the
                // supplier coming from the database instead of from a selection.
                if (R4(aberto) > 0)
                    baixa->Adiciona(ChaveItemPedido(Txt(&q, "CODFIL"), Txt(&q, "NUMPED"), Int(&q, "NUMITE")), ChaveGradeLinha(&q), 1,
                                    aberto, F(&q, "DATPED").AsDateTime());
            }
            resultado = baixa->Processa();
        }
        if (resultado) {
            cria();
            // Each pairing gives one line, so an item settled by two orders appears twice, each
            // time with the quantity settled there. The result comes from baixa and is therefore
            // read inside this block, while baixa still exists.
            for (TItemBaixaParcial* e : resultado->Itens)
                janela->AdicionaLinha(codfil, numnot, e->ItemCompra(), e->FilialPedido(), e->NumeroPedido(), e->ItemPedido(),
                                      e->Quantidade);
        }
    }
    if (!rodou)
        return;
    // C.
    if (janela) {
        // Adding lines leaves the cursor on the last one; the list is rewound so that the modal
        // window opens at its top.
        janela->vt_PedCom->First();
        janela->exec();
    } else {
        MostraMensagem(QStringLiteral("Não foram encontrados itens de pedidos para este fornecedor."), Aviso(), 1);
    }
}
