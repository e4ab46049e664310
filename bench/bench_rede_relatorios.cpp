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
#include "ZVFAchaBase.h"
#include "ZVFETQPR.h"
#include "ZVFHISPAR.h"
#include "ZVFMOVINV.h"
#include "ZVFRELAT.h"
#include "ZVFSLGRA.h"
#include "ZVUETQPR.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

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

QVariantList Escolhe(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(ConexaoPadrao()->NomeConexaoQt()));
    if (!q.exec(sql))
        throw std::runtime_error(qPrintable(q.lastError().text()));
    QVariantList r;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
    return r;
}

QString T(const QVariantList& v, int i) { return v.value(i).toString(); }

void EscolheCodigo(QComboBox* c, const QString& codigo)
{
    int i = c->findData(codigo);
    if (i < 0)
        i = c->findData(codigo.trimmed());
    if (i < 0) {
        c->addItem(codigo, codigo);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

void Sessao(const QString& filial)
{
    FilialAtual = FilialUsuario = filial;
    CodigoUsuario = QStringLiteral("1");
    ApelidoUsuario = QStringLiteral("GERENTE");
    TipoBancoSessao = 1;
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
}

QList<QWidget*> g_janelas;
QList<QObject*> g_modulos;
QStringList g_mensagens;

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

template <class J>
J* Mostra(J* janela)
{
    static bool filtro = false;
    if (!filtro) {
        qApp->installEventFilter(g_fechaRelatorios);
        filtro = true;
    }
    g_janelas << janela;
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    janela->resize(1200, 760);
    janela->show();
    QApplication::setActiveWindow(janela);
    QCoreApplication::processEvents();
    return janela;
}

template <class D>
D* Guarda(D* dm)
{
    g_modulos << dm;
    return dm;
}

void Exige(bool condicao, const char* falha)
{
    const QString mostradas = g_mensagens.join(QStringLiteral(" | "));
    g_mensagens.clear();
    if (!condicao)
        throw std::runtime_error(qPrintable(QString::fromUtf8(falha) + QStringLiteral(" (") + mostradas + QLatin1Char(')')));
}

// The supplier with most purchase notes, the partner the history cases read.
QVariantList FornecedorComMaisNotas()
{
    return Escolhe(QStringLiteral(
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
        Sessao(QStringLiteral("001"));
        dm = Guarda(new TdmHistParc(nullptr, ConexaoPadrao()));
        janela = Mostra(new TfrmHistParc(nullptr, dm));
        return QString();
    }
    // The partner typed, "Todos" chosen and Pesquisar pressed.
    void Pesquisa()
    {
        EscolheCodigo(janela->edParFil, T(parceiro, 0));
        janela->ComboParCod->setText(T(parceiro, 1).trimmed());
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
        g_mensagens.clear();
        h->janela->PageControl2->setCurrentWidget(h->janela->tsPrinc);
        h->Pesquisa();
        Exige(h->janela->PaginaCarregada(1) && h->dm->DimEventos->Active(), "the events were not read");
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
        g_mensagens.clear();
        h->janela->AtivaPagina(pagina, true);
        Exige(h->janela->PaginaCarregada(pagina), "the page was not loaded");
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
        g_mensagens.clear();
        const int antes = g_fechaRelatorios->vistos;
        h->janela->btImpComClick();
        Exige(g_fechaRelatorios->vistos > antes, "the report window did not open");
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
        d->item = Escolhe(QStringLiteral(
            "SELECT M.CODFIL, G.REFPRO, CAST(MAX(M.DATMOV) AS DATE) FROM TR_MOV M"
            " JOIN ZV_GRA G ON G.FILMAT = M.FILMAT AND G.CODMAT = M.CODMAT AND G.CODCOR = M.CODCOR AND G.CODTAM = M.CODTAM"
            " WHERE G.REFPRO IS NOT NULL"
            " GROUP BY M.CODFIL, G.REFPRO ORDER BY COUNT(*) DESC, M.CODFIL, G.REFPRO LIMIT 1"));
        if (d->item.isEmpty())
            return QStringLiteral("no stock movement");
        Sessao(T(d->item, 0));
        d->dm = Guarda(new TdmMovInven(nullptr, ConexaoPadrao()));
        d->janela = Mostra(new TfrmMovInven(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        g_mensagens.clear();
        TfrmMovInven* j = d->janela;
        const QDate fim = d->item.value(2).toDate();
        j->edDatIni->setDate(fim.addDays(-30));
        j->edDatFim->setDate(fim);
        EscolheCodigo(j->cbFilial, T(d->item, 0));
        j->chProduto->setChecked(true);
        j->edReferencia->setText(T(d->item, 1).trimmed());
        emit j->edReferencia->editingFinished();
        const int antes = g_fechaRelatorios->vistos;
        j->btImprimirClick();
        Exige(g_fechaRelatorios->vistos > antes, "the report window did not open");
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
        d->produto = Escolhe(QStringLiteral(
            "SELECT P.REFBAS FROM ZV_GRA G JOIN ZV_PRO P ON P.FILMAT = G.FILMAT AND P.CODMAT = G.CODMAT"
            " WHERE P.REFBAS IS NOT NULL AND P.CODGRA IS NOT NULL"
            " GROUP BY P.FILMAT, P.CODMAT, P.REFBAS ORDER BY COUNT(*) DESC, P.FILMAT, P.CODMAT LIMIT 1"));
        if (d->produto.isEmpty())
            return QStringLiteral("no product with grade items");
        Sessao(QStringLiteral("001"));
        d->dm = Guarda(new TdmSaldoGrade(nullptr, ConexaoPadrao()));
        d->janela = Mostra(new TfrmSaldoGrade(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        g_mensagens.clear();
        d->janela->LocalizaProduto(T(d->produto, 0).trimmed());
        d->janela->btPesquisar->click();
        Exige(d->dm->qrPesquisa->Active(), "the balances were not read");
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
        d->dia = Escolhe(QStringLiteral(
            "SELECT C.CODFIL, CAST(C.DATOPE AS DATE) FROM ZV_COM C"
            " WHERE C.TIPPAR = 'F' AND C.FLGEST IN ('A', 'Q') AND C.DATOPE IS NOT NULL"
            "   AND EXISTS (SELECT 1 FROM ZV_ICO I WHERE I.CODFIL = C.CODFIL AND I.SEQUEN = C.SEQUEN)"
            " ORDER BY C.DATOPE DESC, C.CODFIL LIMIT 1"));
        if (d->dia.isEmpty())
            return QStringLiteral("no stored purchase");
        Sessao(T(d->dia, 0));
        d->dm = Guarda(new TdmEtiquetasProd(nullptr, ConexaoPadrao()));
        d->janela = Mostra(new TfrmEtiquetasProd(nullptr, d->dm));
        return QString();
    };
    c.carrega = [d] {
        g_mensagens.clear();
        TfrmEtiquetasProd* j = d->janela;
        j->grSelecao->button(seCompra)->click();
        const QDate dia = d->dia.value(1).toDate();
        j->DateDe->setDate(dia);
        j->DateAte->setDate(dia);
        j->btPesquisa->click();
        Exige(d->dm->DinProduto->Active() && !d->dm->DinProduto->IsEmpty(), "the label list was not read");
    };
    c.desfaz = [d] { d->janela->btCancela->click(); };
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    DefineRespostaMensagens([](const TMensagemMostrada& m) {
        g_mensagens << m.titulo + QStringLiteral(": ") + m.mensagem;
        if (g_mensagens.size() > 20)
            g_mensagens.removeFirst();
        return m.tipo >= 3 ? int(idYes) : int(idOK);
    });
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    FechaRelatorios fecha;
    g_fechaRelatorios = &fecha;
    RegistraCasosCarga("Relatorio", {HistoricoEventos(), HistoricoPagina("historico_resumo", 3),
                                     HistoricoPagina("historico_dividas", 4), HistoricoPagina("historico_grafico", 2),
                                     HistoricoCompras(), MovimentoProduto(), SaldoGrade(), EtiquetasCompras()});
    return ExecutaBench(argc, argv, [&fecha] {
        qApp->removeEventFilter(&fecha);
        DefineRespostaMensagens([](const TMensagemMostrada& m) { return m.tipo >= 3 ? int(idNo) : int(idOK); });
        for (QWidget* j : g_janelas) {
            j->close();
            delete j;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(g_modulos);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    });
}
