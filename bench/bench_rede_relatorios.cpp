// The report queries a user runs every day, at the chain's size: each report window's data
// (its data module's open, as the window does it before the report shows: the report window
// itself is closed before it renders) against the statements it sent, run bare in the same
// iteration, and the plan of each statement (ZVBenchCargas.h). The data are the largest of
// their kind, picked by a query. With ZV_BENCH_REDE set it reads the chain database
// (./scripts/bench-data) without writing; otherwise a scratch demo copy:
//   ZV_BENCH_REDE=1 ./scripts/bench bench_rede_relatorios
#include "ZVBenchCargas.h"
#include "ZVDETQPR.h"
#include "ZVDHISPAR.h"
#include "ZVDMOVINV.h"
#include "ZVDSLGRA.h"
#include "ZVFETQPR.h"
#include "ZVFHISPAR.h"
#include "ZVFMOVINV.h"
#include "ZVFRELAT.h"
#include "ZVFSLGRA.h"
#include "ZVUETQPR.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The report window is closed as it is shown, before it draws the report: what is measured is
// the data the report reads, as the window opens it.
class FechaRelatorios : public QObject {
public:
    int vistos = 0;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* r = qobject_cast<TFRMRELATORIOS*>(alvo)) {
                ++vistos;
                QTimer::singleShot(0, r, [r] { r->reject(); });
                return true;
            }
        return false;
    }
};
FechaRelatorios* g_fechaRelatorios = nullptr;

// The case's window, with the report windows closed as they show.
template <class J>
J* Mostra(J* janela)
{
    static bool filtro = false;
    if (!filtro) {
        qApp->installEventFilter(g_fechaRelatorios);
        filtro = true;
    }
    return MostraJanelaCarga(janela);
}

// The supplier with most purchase notes, the partner the history cases read.
QVariantList FornecedorComMaisNotas()
{
    return EscolheDocumento(QStringLiteral(
        "SELECT C.FILFOR, C.CODFOR FROM ZV_COM C JOIN ZV_CLI P ON P.FILCLI = C.FILFOR AND P.CODCLI = C.CODFOR"
        " WHERE C.TIPPAR = 'F' GROUP BY C.FILFOR, C.CODFOR ORDER BY COUNT(*) DESC, C.FILFOR, C.CODFOR LIMIT 1"));
}

// ---- the partner history: the supplier's events of every kind, then one financial page.
struct Historico {
    TdmHistParc* dm = nullptr;
    TfrmHistParc* janela = nullptr;
    QVariantList parceiro;

    QString Prepara()
    {
        if (janela)
            return QString();
        parceiro = FornecedorComMaisNotas();
        if (parceiro.isEmpty())
            return QStringLiteral("no supplier with purchases");
        SessaoCarga(QStringLiteral("001"));
        dm = GuardaModuloCarga(new TdmHistParc(nullptr, ConexaoPadrao()));
        janela = Mostra(new TfrmHistParc(nullptr, dm));
        return QString();
    }
    // The partner typed, "Todos" chosen and Pesquisar pressed.
    void Pesquisa()
    {
        EscolheCodigo(janela->edParFil, Texto(parceiro, 0));
        janela->ComboParCod->setText(Texto(parceiro, 1).trimmed());
        janela->ComboParCodExit();
        QComboBox* evento = janela->ComboEvento;
        evento->setCurrentIndex(evento->findData(QStringLiteral("01")));
        emit evento->activated(evento->currentIndex());
        janela->btPesquisar->click();
    }
};
std::shared_ptr<Historico> g_historico = std::make_shared<Historico>();

TCasoCarga HistoricoEventos()
{
    auto h = g_historico;
    TCasoCarga c;
    c.nome = QStringLiteral("historico_eventos");
    c.prepara = [h] { return h->Prepara(); };
    c.carrega = [h] {
        zv_bench_cargas::Mensagens().clear();
        h->janela->PageControl2->setCurrentWidget(h->janela->tsPrinc);
        h->Pesquisa();
        ExigeCarga(h->janela->PaginaCarregada(1) && h->dm->DimEventos->Active(), "the events were not read");
    };
    c.desfaz = [] {};
    return c;
}

// A page of the history loaded after the search (2 chart, 3 financial summary, 4 debts).
TCasoCarga HistoricoPagina(const char* nome, int pagina)
{
    auto h = g_historico;
    TCasoCarga c;
    c.nome = QString::fromLatin1(nome);
    c.prepara = [h] {
        const QString falta = h->Prepara();
        if (falta.isEmpty()) {
            h->janela->PageControl2->setCurrentWidget(h->janela->tsPrinc);
            h->Pesquisa();
        }
        return falta;
    };
    c.carrega = [h, pagina] {
        zv_bench_cargas::Mensagens().clear();
        h->janela->AtivaPagina(pagina, true);
        ExigeCarga(h->janela->PaginaCarregada(pagina), "the page was not loaded");
    };
    c.desfaz = [h, pagina] { h->janela->AtivaPagina(pagina, false); };
    return c;
}

// The purchases printout of the history (rpHisParCompra: the purchases with their payables).
TCasoCarga HistoricoCompras()
{
    auto h = g_historico;
    TCasoCarga c;
    c.nome = QStringLiteral("historico_compras");
    c.prepara = [h] {
        const QString falta = h->Prepara();
        if (falta.isEmpty()) {
            h->janela->PageControl2->setCurrentWidget(h->janela->tsPrinc);
            h->Pesquisa();
            h->janela->AtivaPagina(3, true);
        }
        return falta;
    };
    c.carrega = [h] {
        zv_bench_cargas::Mensagens().clear();
        const int antes = g_fechaRelatorios->vistos;
        h->janela->btImpComClick();
        ExigeCarga(g_fechaRelatorios->vistos > antes, "the report window did not open");
    };
    c.desfaz = [] {};
    return c;
}

// ---- the inventory movements (TfrmMovInven) of the grade item that moved most in a branch,
// over its last 30 days of movements.
TCasoCarga MovimentoProduto()
{
    struct D {
        TdmMovInven* dm = nullptr;
        TfrmMovInven* janela = nullptr;
        QVariantList item; // CODFIL, REFPRO, last day
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = QStringLiteral("movimento_produto");
    c.prepara = [d] {
        d->item = EscolheDocumento(QStringLiteral(
            "SELECT M.CODFIL, G.REFPRO, CAST(MAX(M.DATMOV) AS DATE) FROM TR_MOV M"
            " JOIN ZV_GRA G ON G.FILMAT = M.FILMAT AND G.CODMAT = M.CODMAT AND G.CODCOR = M.CODCOR AND G.CODTAM = M.CODTAM"
            " WHERE G.REFPRO IS NOT NULL"
            " GROUP BY M.CODFIL, G.REFPRO ORDER BY COUNT(*) DESC, M.CODFIL, G.REFPRO LIMIT 1"));
        if (d->item.isEmpty())
            return QStringLiteral("no stock movement");
        SessaoCarga(Texto(d->item, 0));
        d->dm = GuardaModuloCarga(new TdmMovInven(nullptr, ConexaoPadrao()));
        d->janela = Mostra(new TfrmMovInven(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        zv_bench_cargas::Mensagens().clear();
        TfrmMovInven* j = d->janela;
        const QDate fim = d->item.value(2).toDate();
        j->edDatIni->setDate(fim.addDays(-30));
        j->edDatFim->setDate(fim);
        EscolheCodigo(j->cbFilial, Texto(d->item, 0));
        j->chProduto->setChecked(true);
        j->edReferencia->setText(Texto(d->item, 1).trimmed());
        emit j->edReferencia->editingFinished();
        const int antes = g_fechaRelatorios->vistos;
        j->btImprimirClick();
        ExigeCarga(g_fechaRelatorios->vistos > antes, "the report window did not open");
    };
    c.desfaz = [] {};
    return c;
}

// ---- the balance by grade (TfrmSaldoGrade) of the product with most grade items, every
// branch, today.
TCasoCarga SaldoGrade()
{
    struct D {
        TdmSaldoGrade* dm = nullptr;
        TfrmSaldoGrade* janela = nullptr;
        QVariantList produto; // REFBAS
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = QStringLiteral("saldo_grade");
    c.prepara = [d] {
        // The product with most grade items that name their division and subdivision items,
        // which the report's rows and columns are.
        d->produto = EscolheDocumento(QStringLiteral(
            "SELECT P.REFBAS FROM ZV_GRA G JOIN ZV_PRO P ON P.FILMAT = G.FILMAT AND P.CODMAT = G.CODMAT"
            " WHERE P.REFBAS IS NOT NULL AND P.CODGRA IS NOT NULL AND G.ITEDIV IS NOT NULL AND G.ITESUB IS NOT NULL"
            " GROUP BY P.FILMAT, P.CODMAT, P.REFBAS ORDER BY COUNT(*) DESC, P.FILMAT, P.CODMAT LIMIT 1"));
        if (d->produto.isEmpty())
            return QStringLiteral("no product with grade items");
        SessaoCarga(QStringLiteral("001"));
        d->dm = GuardaModuloCarga(new TdmSaldoGrade(nullptr, ConexaoPadrao()));
        d->janela = Mostra(new TfrmSaldoGrade(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        zv_bench_cargas::Mensagens().clear();
        d->janela->LocalizaProduto(Texto(d->produto, 0).trimmed());
        d->janela->btPesquisar->click();
        ExigeCarga(d->dm->qrPesquisa->Active(), "the balances were not read");
    };
    c.desfaz = [d] { d->janela->btCancela->click(); };
    return c;
}

// ---- the product labels (TfrmEtiquetasProd) of the purchases of the last day with purchases.
TCasoCarga EtiquetasCompras()
{
    struct D {
        TdmEtiquetasProd* dm = nullptr;
        TfrmEtiquetasProd* janela = nullptr;
        QVariantList dia; // CODFIL, day
    };
    auto d = std::make_shared<D>();
    TCasoCarga c;
    c.nome = QStringLiteral("etiquetas_compras");
    c.prepara = [d] {
        d->dia = EscolheDocumento(QStringLiteral(
            "SELECT C.CODFIL, CAST(C.DATOPE AS DATE) FROM ZV_COM C"
            " WHERE C.TIPPAR = 'F' AND C.FLGEST IN ('A', 'Q') AND C.DATOPE IS NOT NULL"
            "   AND EXISTS (SELECT 1 FROM ZV_ICO I WHERE I.CODFIL = C.CODFIL AND I.SEQUEN = C.SEQUEN)"
            " ORDER BY C.DATOPE DESC, C.CODFIL LIMIT 1"));
        if (d->dia.isEmpty())
            return QStringLiteral("no stored purchase");
        SessaoCarga(Texto(d->dia, 0));
        d->dm = GuardaModuloCarga(new TdmEtiquetasProd(nullptr, ConexaoPadrao()));
        d->janela = Mostra(new TfrmEtiquetasProd(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        zv_bench_cargas::Mensagens().clear();
        TfrmEtiquetasProd* j = d->janela;
        j->grSelecao->button(seCompra)->click();
        const QDate dia = d->dia.value(1).toDate();
        j->DateDe->setDate(dia);
        j->DateAte->setDate(dia);
        j->btPesquisa->click();
        ExigeCarga(d->dm->DinProduto->Active() && !d->dm->DinProduto->IsEmpty(), "the label list was not read");
    };
    c.desfaz = [d] { d->janela->btCancela->click(); };
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    FechaRelatorios fecha;
    g_fechaRelatorios = &fecha;
    RegistraCasosCarga("Relatorio", {HistoricoEventos(), HistoricoPagina("historico_resumo", 3),
                                     HistoricoPagina("historico_dividas", 4), HistoricoPagina("historico_grafico", 2),
                                     HistoricoCompras(), MovimentoProduto(), SaldoGrade(), EtiquetasCompras()});
    return ExecutaBenchCargas(argc, argv, [&fecha] { qApp->removeEventFilter(&fecha); });
}
