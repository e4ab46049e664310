// The registers' loads of a stored document at the chain's size: each window (its data
// module's open, driven as a person does: the key typed and left) against the statements it
// ran, run bare in the same iteration, and the plan of each statement (ZVBenchCargas.h). The
// document is the largest of its kind, picked by a query. With ZV_BENCH_REDE set it reads the
// chain database (./scripts/bench-data) without writing; otherwise a scratch demo copy:
//   ZV_BENCH_REDE=1 ./scripts/bench bench_rede_cadastros
#include "ZVBenchCargas.h"
#include "ZVDCDCOM.h"
#include "ZVDCDFAT.h"
#include "ZVDCDFRE.h"
#include "ZVDCDPAR.h"
#include "ZVDCDPRO.h"
#include "ZVDGeraDistribuicaoEstoque.h"
#include "ZVDPedCompra.h"
#include "ZVDPedReposicao.h"
#include "ZVFCDCOM.h"
#include "ZVFCDFAT.h"
#include "ZVFCDFRE.h"
#include "ZVFCDPAR.h"
#include "ZVFGRDIS.h"
#include "ZVFIMNFE.h"
#include "ZVFLCFAT.h"
#include "ZVFPedCompra.h"
#include "ZVFPedReposicao.h"
#include "ZVFRCPRO.h"
#include "ZVTesteControles.h"
#include "Zvdrcpro.h"
#include "ZvdInven.h"
#include "ZvfInven.h"
#include "Zvfcdpro.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>

namespace {

// ---- the purchase register: a stored purchase by its supplier note.
TCasoCarga Compra()
{
    struct D {
        TdmRegCompras* dm = nullptr;
        TfrmRegCompras* janela = nullptr;
        QVariantList nota; // FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, CODFIL
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = QStringLiteral("compra");
    c.prepara = [d] {
        // The purchase with most items among the notes stored in one branch only.
        d->nota = EscolheDocumento(QStringLiteral(
            "SELECT C.FILFOR, C.CODFOR, C.CODSER, C.SUBSER, C.NUMNOT, C.CODFIL FROM ZV_COM C"
            " JOIN (SELECT CODFIL, SEQUEN, COUNT(*) AS N FROM ZV_ICO GROUP BY CODFIL, SEQUEN) I"
            "   ON I.CODFIL = C.CODFIL AND I.SEQUEN = C.SEQUEN"
            " JOIN ZV_CTA CTA ON CTA.CODFIL = C.FILCTA AND CTA.SEQUEN = C.SEQCTA AND CTA.TIPCTA = C.TIPCTA"
            " WHERE C.TIPPAR = 'F' AND C.FLGEST IN ('A', 'Q')"
            "   AND NOT EXISTS (SELECT 1 FROM ZV_COM O WHERE O.FILFOR = C.FILFOR AND O.CODFOR = C.CODFOR"
            "                      AND O.CODSER = C.CODSER AND O.NUMNOT = C.NUMNOT AND O.SEQUEN <> C.SEQUEN)"
            " ORDER BY I.N DESC, C.CODFIL, C.SEQUEN LIMIT 1"));
        if (d->nota.isEmpty())
            return QStringLiteral("no stored purchase");
        SessaoCarga(Texto(d->nota, 5));
        TZConnection* b = ConexaoPadrao();
        d->dm = GuardaModuloCarga(new TdmRegCompras(nullptr, b, b));
        d->janela = MostraJanelaCarga(new TfrmRegCompras(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        zv_bench_cargas::Mensagens().clear();
        TfrmRegCompras* j = d->janela;
        EscolheCodigo(j->EditFilial, Texto(d->nota, 0));
        DigitaESaiCarga(j->DBCODFOR, Texto(d->nota, 1).trimmed());
        DigitaESaiCarga(j->edNroSerie, Texto(d->nota, 2).trimmed());
        DigitaESaiCarga(j->edSubserie, Texto(d->nota, 3).trimmed());
        DigitaESaiCarga(j->edNroNota, Texto(d->nota, 4).trimmed());
        ExigeCarga(j->CompraAberta, "the purchase was not opened");
    };
    c.desfaz = [d] { d->janela->btDesfaz->click(); };
    return c;
}

// ---- the purchase order and the replenishment order (the same window body over a data
// module of its own; another branch of the chain as supplier "     0"): the stored order with
// most items, by its branch and number.
TCasoCarga Pedido(bool reposicao)
{
    struct D {
        TdmPedCompra* dm = nullptr;
        TfrmPedCompra* janela = nullptr;
        QVariantList pedido; // CODFIL, NUMPED
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = reposicao ? QStringLiteral("reposicao") : QStringLiteral("pedido");
    c.prepara = [d, reposicao] {
        d->pedido = EscolheDocumento(QStringLiteral(
            "SELECT P.CODFIL, P.NUMPED FROM ZV_PED P"
            " JOIN (SELECT CODFIL, NUMPED, COUNT(*) AS N FROM ZV_IPE GROUP BY CODFIL, NUMPED) I"
            "   ON I.CODFIL = P.CODFIL AND I.NUMPED = P.NUMPED"
            " WHERE %1"
            "   AND LENGTH(P.NUMPED) = 8" // the numbers the window takes
            " ORDER BY I.N DESC, P.CODFIL, P.NUMPED LIMIT 1")
                                         .arg(reposicao ? QStringLiteral("P.CODFOR = '     0'") : QStringLiteral("P.CODFOR <> '     0'")));
        if (d->pedido.isEmpty())
            return reposicao ? QStringLiteral("no stored replenishment order") : QStringLiteral("no stored purchase order");
        SessaoCarga(Texto(d->pedido, 0));
        if (reposicao) {
            auto* dm = GuardaModuloCarga(new TdmPedReposicao(nullptr, ConexaoPadrao()));
            d->dm = dm;
            d->janela = MostraJanelaCarga(new TfrmPedReposicao(nullptr, dm));
        } else {
            d->dm = GuardaModuloCarga(new TdmPedCompra(nullptr, ConexaoPadrao()));
            d->janela = MostraJanelaCarga(new TfrmPedCompra(nullptr, d->dm));
        }
        return QString();
    };
    c.carrega = [d] {
        zv_bench_cargas::Mensagens().clear();
        EscolheCodigo(d->janela->EditFilial, Texto(d->pedido, 0));
        DigitaESaiCarga(d->janela->EditCodigo, Texto(d->pedido, 1).trimmed());
        ExigeCarga(d->janela->Editando(), "the order was not opened");
    };
    c.desfaz = [d] { d->janela->btDesfaz->click(); };
    return c;
}

// ---- the partner register: the supplier with most purchase notes.
TCasoCarga Parceiro()
{
    struct D {
        TdmParceiro* dm = nullptr;
        TfrmParceiro* janela = nullptr;
        QVariantList parceiro; // FILCLI, CODCLI
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = QStringLiteral("parceiro");
    c.prepara = [d] {
        d->parceiro = EscolheDocumento(QStringLiteral(
            "SELECT C.FILFOR, C.CODFOR FROM ZV_COM C JOIN ZV_CLI P ON P.FILCLI = C.FILFOR AND P.CODCLI = C.CODFOR"
            " WHERE C.TIPPAR = 'F' GROUP BY C.FILFOR, C.CODFOR ORDER BY COUNT(*) DESC, C.FILFOR, C.CODFOR LIMIT 1"));
        if (d->parceiro.isEmpty())
            return QStringLiteral("no supplier with purchases");
        SessaoCarga(QStringLiteral("001"));
        d->dm = GuardaModuloCarga(new TdmParceiro(nullptr, ConexaoPadrao()));
        d->janela = MostraJanelaCarga(new TfrmParceiro(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        zv_bench_cargas::Mensagens().clear();
        EscolheCodigo(d->janela->EditFilial, Texto(d->parceiro, 0));
        DigitaESaiCarga(d->janela->EditCodigo, Texto(d->parceiro, 1).trimmed());
        ExigeCarga(d->janela->Editando(), "the partner was not opened");
    };
    c.desfaz = [d] { d->janela->btnDesfazClick(); };
    return c;
}

// ---- the product register: the product with most grade items.
TCasoCarga Produto()
{
    struct D {
        TdmProduto* dm = nullptr;
        TfrmProduto* janela = nullptr;
        QVariantList produto; // FILMAT, CODMAT
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = QStringLiteral("produto");
    c.prepara = [d] {
        d->produto = EscolheDocumento(QStringLiteral(
            "SELECT G.FILMAT, G.CODMAT FROM ZV_GRA G JOIN ZV_PRO P ON P.FILMAT = G.FILMAT AND P.CODMAT = G.CODMAT"
            " WHERE LENGTH(G.CODMAT) = 5" // the codes the window takes
            " GROUP BY G.FILMAT, G.CODMAT ORDER BY COUNT(*) DESC, G.FILMAT, G.CODMAT LIMIT 1"));
        if (d->produto.isEmpty())
            return QStringLiteral("no product with grade items");
        SessaoCarga(Texto(d->produto, 0));
        d->dm = GuardaModuloCarga(new TdmProduto(nullptr, ConexaoPadrao()));
        d->janela = MostraJanelaCarga(new TfrmProduto(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        zv_bench_cargas::Mensagens().clear();
        EscolheCodigo(d->janela->EditFilial, Texto(d->produto, 0));
        DigitaESaiCarga(d->janela->EditCodigo, Texto(d->produto, 1).trimmed());
        ExigeCarga(d->janela->Editando(), "the product was not opened");
    };
    c.desfaz = [d] { d->janela->btDesfaz->click(); };
    return c;
}


// ---- the freight register: the carrier's bill that carried most purchases.
TCasoCarga Frete()
{
    struct D {
        TdmFrete* dm = nullptr;
        TfrmFrete* janela = nullptr;
        QVariantList conhecimento; // FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, CODFIL
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = QStringLiteral("frete");
    // The demo company's carrier notes are all invoices.
    c.semDocumentoNaDemo = true;
    c.prepara = [d] {
        d->conhecimento = EscolheDocumento(QStringLiteral(
            "SELECT F.FILFOR, F.CODFOR, F.CODSER, F.SUBSER, F.NUMNOT, F.CODFIL FROM ZV_COM F"
            " LEFT JOIN (SELECT FILFRE, SEQFRE, COUNT(*) AS N FROM ZV_COM WHERE SEQFRE IS NOT NULL GROUP BY FILFRE, SEQFRE) C"
            "   ON C.FILFRE = F.CODFIL AND C.SEQFRE = F.SEQUEN"
            " LEFT JOIN ZV_CTA CTA ON CTA.CODFIL = F.FILCTA AND CTA.SEQUEN = F.SEQCTA AND CTA.TIPCTA = F.TIPCTA"
            " WHERE F.TIPPAR = 'T' AND COALESCE(F.TIPNOT, ' ') <> 'F' AND F.FLGEST <> 'D' AND F.SEQCAN IS NULL"
            "   AND NOT EXISTS (SELECT 1 FROM ZV_COM O WHERE O.FILFOR = F.FILFOR AND O.CODFOR = F.CODFOR"
            "                      AND O.CODSER = F.CODSER AND O.NUMNOT = F.NUMNOT AND O.SEQUEN <> F.SEQUEN)"
            " ORDER BY CASE WHEN CTA.SEQUEN IS NULL THEN 1 ELSE 0 END, COALESCE(C.N, 0) DESC, F.CODFIL, F.SEQUEN"
            " LIMIT 1"));
        if (d->conhecimento.isEmpty())
            return QStringLiteral("no stored freight bill");
        SessaoCarga(Texto(d->conhecimento, 5));
        d->dm = GuardaModuloCarga(new TdmFrete(nullptr, ConexaoPadrao()));
        d->janela = MostraJanelaCarga(new TfrmFrete(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        zv_bench_cargas::Mensagens().clear();
        TfrmFrete* j = d->janela;
        EscolheCodigo(j->EditFilial, Texto(d->conhecimento, 0));
        // Its fields react when the focus leaves them: typed and left with Tab.
        ZVControles::DigitaESai(j->EditCodigo, Texto(d->conhecimento, 1).trimmed());
        ZVControles::DigitaESai(j->edNroSerie, Texto(d->conhecimento, 2).trimmed());
        ZVControles::DigitaESai(j->edSubserie, Texto(d->conhecimento, 3).trimmed());
        ZVControles::DigitaESai(j->edNroNota, Texto(d->conhecimento, 4).trimmed());
        ExigeCarga(d->dm->qrDin_Compra->Active() && !d->dm->qrDin_Compra->IsEmpty() && j->btOK->isEnabled(),
              "the freight bill was not opened");
    };
    c.desfaz = [d] { d->janela->btDesfaz->click(); };
    return c;
}

// ---- the invoice register: a new invoice of the supplier with most notes (or the carrier
// with most bills), typed in the branch where it has most documents still to be invoiced,
// and every one of them brought in through the invoice search ("Inclui", the
// identification cell's button, each row ticked, F12), as a person groups them. One window
// serves both: a person switches "Buscar por".
struct TJanelaFatura {
    TdmFatura* dm = nullptr;
    TfrmFatura* janela = nullptr;
};

TJanelaFatura& JanelaFatura()
{
    static TJanelaFatura j;
    if (!j.janela) {
        j.dm = GuardaModuloCarga(new TdmFatura(nullptr, ConexaoPadrao()));
        j.janela = MostraJanelaCarga(new TfrmFatura(nullptr, j.dm));
    }
    return j;
}

TCasoCarga Fatura(bool transportadora)
{
    struct D {
        QVariantList parceiro; // FILFOR, CODFOR, CODFIL, documents, series, number
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = transportadora ? QStringLiteral("fatura_transportadora") : QStringLiteral("fatura");
    c.prepara = [d, transportadora] {
        // The documents the invoice search offers: open notes of a supplier, open or paid
        // bills of a carrier, outside any invoice and without a paid instalment.
        d->parceiro = EscolheDocumento(QStringLiteral(
            "WITH D AS (SELECT PES.FILFOR, PES.CODFOR, PES.CODFIL, PES.SEQUEN FROM TV_PESFAT PES"
            "            WHERE PES.TIPNOT IN ('N', 'F') AND PES.SEQFAT IS NULL AND PES.SEQPAG IS NULL"
            "              AND (PES.TIPPAR IS NULL OR PES.TIPPAR = '%1') AND PES.FLGEST IN (%2)),"
            "     P AS (SELECT D.FILFOR, D.CODFOR, D.CODFIL, COUNT(DISTINCT D.SEQUEN) AS N FROM D"
            "             JOIN (SELECT FILFOR, CODFOR, COUNT(*) AS N FROM ZV_COM WHERE TIPPAR = '%1'"
            "                    GROUP BY FILFOR, CODFOR) T ON T.FILFOR = D.FILFOR AND T.CODFOR = D.CODFOR"
            "            GROUP BY D.FILFOR, D.CODFOR, D.CODFIL, T.N"
            "            ORDER BY T.N DESC, COUNT(DISTINCT D.SEQUEN) DESC, D.FILFOR, D.CODFOR, D.CODFIL LIMIT 1)"
            " SELECT P.FILFOR, P.CODFOR, P.CODFIL, P.N,"
            "        (SELECT MIN(S.CODSER) FROM ZV_FIS S WHERE S.ORIGEM = 'C' AND S.SERATI = 'T'),"
            // a number the partner never used: the invoice is new
            "        (SELECT COALESCE(MAX(CAST(TRIM(C.NUMNOT) AS BIGINT)), 0) + 1 FROM ZV_COM C"
            "          WHERE C.FILFOR = P.FILFOR AND C.CODFOR = P.CODFOR AND TRIM(C.NUMNOT) ~ '^[0-9]{1,8}$')"
            "   FROM P")
                                           .arg(transportadora ? QStringLiteral("T") : QStringLiteral("F"),
                                                transportadora ? QStringLiteral("'A', 'Q'") : QStringLiteral("'A'")));
        if (d->parceiro.isEmpty())
            return transportadora ? QStringLiteral("no carrier with bills to invoice")
                                  : QStringLiteral("no supplier with notes to invoice");
        if (Texto(d->parceiro, 4).isEmpty())
            return QStringLiteral("no active purchase series");
        SessaoCarga(Texto(d->parceiro, 2));
        JanelaFatura();
        return QString();
    };
    c.carrega = [d, transportadora] {
        zv_bench_cargas::Mensagens().clear();
        TJanelaFatura& f = JanelaFatura();
        TfrmFatura* j = f.janela;
        j->cmbBuscaPor->setCurrentIndex(transportadora ? 1 : 0);
        EscolheCodigo(j->EditFilial, Texto(d->parceiro, 0));
        // Its fields react when the focus leaves them: typed and left with Tab.
        ZVControles::DigitaESai(j->DBCODFOR, Texto(d->parceiro, 1).trimmed());
        ZVControles::DigitaESai(j->edNroSerie, Texto(d->parceiro, 4).trimmed());
        ZVControles::DigitaESai(j->edNroNota, Texto(d->parceiro, 5));
        zv_bench_cargas::DescarregaEventos();
        ExigeCarga(f.dm->qrDin_Fatura->Active() && f.dm->qrDin_Fatura->State() == TZDataSetState::dsInsert,
                   "the new invoice was not started");
        // In the search every document is ticked, then F12; afterwards searches are cancelled
        // again, as the frame does.
        DefineRoteiroPesquisas([](TfrmAchaBase& b) {
            auto* busca = qobject_cast<TfrmAchaFat*>(&b);
            if (!busca || !busca->MultiplaSelecao())
                return;
            TZQuery* q = b.Consulta();
            for (int i = 0; q->Active() && i < q->RecordCount(); ++i) {
                b.EscolheLinha(i);
                b.Tecla(Qt::Key_Space, QStringLiteral("GridItens"));
            }
            b.Tecla(Qt::Key_F12);
        });
        const auto volta = qScopeGuard([] { DefineRoteiroPesquisas([](TfrmAchaBase& b) { b.reject(); }); });
        j->pcNegocios->setCurrentIndex(1);
        j->btInsereItens->click();
        QWidget* editor = ZVControles::EditaCelula(j->GridItens, f.dm->Item->RecNo() - 1, QStringLiteral("VIRTUAL"));
        QWidget* caixa = editor && editor->findChild<QToolButton*>(QStringLiteral("botao")) ? editor
                                                                                            : editor ? editor->parentWidget() : nullptr;
        QToolButton* botao = caixa ? caixa->findChild<QToolButton*>(QStringLiteral("botao")) : nullptr;
        ExigeCarga(botao != nullptr, "the identification cell has no search button");
        botao->click();
        zv_bench_cargas::DescarregaEventos();
        // The search was the active window: the register is again.
        QApplication::setActiveWindow(j);
        ExigeCarga(f.dm->Item->RecordCount() == d->parceiro.value(3).toInt(), "the documents were not brought in");
    };
    c.desfaz = [] { JanelaFatura().janela->btDesfaz->click(); };
    return c;
}

// ---- the inventory count: the one with most items.
TCasoCarga Inventario()
{
    struct D {
        TdmInventario* dm = nullptr;
        TfrmInventario* janela = nullptr;
        QVariantList inventario; // CODFIL, SEQUEN
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = QStringLiteral("inventario");
    c.prepara = [d] {
        d->inventario = EscolheDocumento(QStringLiteral(
            "SELECT V.CODFIL, V.SEQUEN FROM ZV_INV V"
            " JOIN (SELECT CODFIL, SEQUEN, COUNT(*) AS N FROM ZV_IIN GROUP BY CODFIL, SEQUEN) I"
            "   ON I.CODFIL = V.CODFIL AND I.SEQUEN = V.SEQUEN"
            " ORDER BY I.N DESC, V.CODFIL, V.SEQUEN LIMIT 1"));
        if (d->inventario.isEmpty())
            return QStringLiteral("no stored inventory with items");
        SessaoCarga(Texto(d->inventario, 0));
        d->dm = GuardaModuloCarga(new TdmInventario(nullptr, ConexaoPadrao()));
        d->janela = MostraJanelaCarga(new TfrmInventario(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        zv_bench_cargas::Mensagens().clear();
        EscolheCodigo(d->janela->cbFilial, Texto(d->inventario, 0));
        d->janela->edSequen->setText(Texto(d->inventario, 1).trimmed());
        d->janela->CarregaInventario(Texto(d->inventario, 0), Texto(d->inventario, 1).trimmed());
        ExigeCarga(d->janela->Editando(), "the inventory was not opened");
    };
    c.desfaz = [d] { d->janela->btDesfaz->click(); };
    return c;
}

// ---- the stock distribution: the saved one with most movements, reopened by its number.
TCasoCarga Distribuicao()
{
    struct D {
        TDMGeraDistribuicaoEstoque* dm = nullptr;
        TfrmGeraDistribuicaoEstoque* janela = nullptr;
        QVariantList distribuicao; // CODFIL, SEQUEN
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = QStringLiteral("distribuicao");
    c.prepara = [d] {
        d->distribuicao = EscolheDocumento(QStringLiteral(
            "SELECT S.CODFIL, S.SEQUEN FROM ZV_DIS S"
            " JOIN (SELECT CODFIL, SEQUEN, COUNT(*) AS N FROM ZV_IDI GROUP BY CODFIL, SEQUEN) I"
            "   ON I.CODFIL = S.CODFIL AND I.SEQUEN = S.SEQUEN"
            " ORDER BY I.N DESC, S.CODFIL, S.SEQUEN LIMIT 1"));
        if (d->distribuicao.isEmpty())
            return QStringLiteral("no saved stock distribution");
        SessaoCarga(Texto(d->distribuicao, 0));
        d->dm = GuardaModuloCarga(new TDMGeraDistribuicaoEstoque(nullptr, ConexaoPadrao()));
        d->janela = MostraJanelaCarga(new TfrmGeraDistribuicaoEstoque(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        zv_bench_cargas::Mensagens().clear();
        EscolheCodigo(d->janela->EditFilial, Texto(d->distribuicao, 0));
        DigitaESaiCarga(d->janela->EditCodigo, Texto(d->distribuicao, 1).trimmed());
        ExigeCarga(d->janela->Editando(), "the distribution was not opened");
    };
    c.desfaz = [d] { d->janela->BtnDesfazClick(); };
    return c;
}

// ---- the goods receipt: the receipt with most items, by its supplier note.
TCasoCarga Recepcao()
{
    struct D {
        TdmRecProduto* dm = nullptr;
        TfrmRecProduto* janela = nullptr;
        QVariantList recepcao; // FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, CODFIL
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = QStringLiteral("recepcao");
    c.prepara = [d] {
        d->recepcao = EscolheDocumento(QStringLiteral(
            "SELECT R.FILFOR, R.CODFOR, R.CODSER, R.SUBSER, R.NUMNOT, R.CODFIL FROM ZV_RCP R"
            " JOIN (SELECT CODFIL, SEQUEN, COUNT(*) AS N FROM ZV_IRC GROUP BY CODFIL, SEQUEN) I"
            "   ON I.CODFIL = R.CODFIL AND I.SEQUEN = R.SEQUEN"
            " ORDER BY I.N DESC, R.CODFIL, R.SEQUEN LIMIT 1"));
        if (d->recepcao.isEmpty())
            return QStringLiteral("no stored receipt with items");
        SessaoCarga(Texto(d->recepcao, 5));
        d->dm = GuardaModuloCarga(new TdmRecProduto(nullptr, ConexaoPadrao()));
        d->janela = MostraJanelaCarga(new TfrmRecProduto(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        zv_bench_cargas::Mensagens().clear();
        TfrmRecProduto* j = d->janela;
        EscolheCodigo(j->cbFilFor, Texto(d->recepcao, 0));
        j->ComboDlgFor->setText(Texto(d->recepcao, 1).trimmed());
        j->edNroSerie->setText(Texto(d->recepcao, 2).trimmed());
        j->edSubserie->setText(Texto(d->recepcao, 3).trimmed());
        j->edNroNota->setText(Texto(d->recepcao, 4).trimmed());
        j->LeRecepcao();
        ExigeCarga(j->Editando() && !d->dm->qrDin_Recepcao->FieldByName(QStringLiteral("SEQUEN")).IsNull(),
              "the receipt was not opened");
    };
    c.desfaz = [d] { d->janela->BtnDesfazClick(); };
    return c;
}
} // namespace

int main(int argc, char** argv)
{
    // No NF-e file is chosen when the purchase register offers one.
    TfrmImpNFE::DefineRespostaArquivo([] { return QString(); });
    RegistraCasosCarga("Carga", {Compra(), Pedido(false), Pedido(true), Parceiro(), Produto(), Frete(), Fatura(false), Fatura(true),
                                 Inventario(), Distribuicao(), Recepcao()});
    return ExecutaBenchCargas(argc, argv, [] { TfrmImpNFE::DefineRespostaArquivo(nullptr); });
}
