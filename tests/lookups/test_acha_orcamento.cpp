// The budget (DAV) search against the demo budgets of March 2026: 1001 DAV of JOAO awaiting
// credit approval (block 123, a polo shirt and a loose printed T-shirt), 1002 DAV-OS of
// MARIANA approved (reason 1), budget only, plates and km, a task under way, 1003 cancelled
// pre-sale refused (reason 2, reserve R-77), 1004 sold DAV of branch 002, 1005 DAV awaiting
// approval, budget only, its only item cancelled.
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVUSQLAD.h"
#include "zvflcord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

namespace {
// Tests the budget search by its query, by its dialog and by the timer that repeats a search for
// budgets awaiting approval. Unlike the lot and inventory searches, the caller gets no key back:
// Mostra returns the dialog's result and leaves qrDin_Pes open on the chosen row. That is why
// TearDown closes the query before it deletes anything. Roteiro supplies the user's actions, and
// Espera lets the timer fire while a script is still running.
class AchaOrcamento : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        f = CriaFrmAchaOrd();
    }
    void TearDown() override
    {
        // An accepted dialog leaves its result open, so the query is closed while its owner still
        // exists. With no dialog there is nothing to close through f.
        if (frmAchaOrd)
            f->dm->qrDin_Pes->Close();
        delete frmAchaOrd;
        delete frmAchaGra;
        delete frmAchaPar;
        PesquisaTeste::TearDown();
    }
    void Roteiro(std::function<void(TfrmAchaOrd&)> r)
    {
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            auto* o = qobject_cast<TfrmAchaOrd*>(&d);
            if (!o)
                return;
            ++mostrados;
            if (r)
                r(*o);
        });
    }
    static QStringList Numeros(TZQuery* q)
    {
        // Reading the list leaves the query past its last row, so a script that needs a current
        // row picks one afterwards with EscolheLinha.
        QStringList r;
        if (!q->Active())
            return r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("NUMPED").AsString().trimmed();
        return r;
    }
    // Lets the event loop run until the condition holds (at most five seconds).
    static bool Espera(const std::function<bool()>& condicao)
    {
        QDeadlineTimer prazo(5000);
        // Timer ticks are delivered by the event loop; a plain sleep here would wait without the
        // refresh ever running.
        while (!condicao() && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more, because the condition may have become true in the very last round
        // before the time ran out.
        return condicao();
    }
    TfrmAchaOrd* f = nullptr;
    int mostrados = 0;
};
} // namespace

TEST_F(AchaOrcamento, FiltrosDaPesquisaNoServidor)
{
    // Every case starts from March 2026, the month of the demo budgets.
    TFiltroOrcamento marco;
    marco.de = QDate(2026, 3, 1);
    marco.ate = QDate(2026, 3, 31);
    struct Caso {
        const char* nome;
        // Some cases change more than their name says. The branch case also asks for situation E,
        // because 1004 is sold and a search without a situation leaves it out. The block case sets
        // the period to one day in 2020 and still finds 1001, which proves that the dates are
        // dropped.
        std::function<void(TFiltroOrcamento&)> ajuste;
        // Budget 1005 is awaiting approval but is budget only, so it joins 1001 only when
        // tipoEntrega is set. Its single item is cancelled: the item situation C finds it, and the
        // same filter with excetoSituacao gives the other three.
        QStringList esperado;
    } casos[] = {
        {"período: abertos e desistidos", [](TFiltroOrcamento&) {}, {"1001", "1002", "1003", "1005"}},
        {"vendidos", [](TFiltroOrcamento& x) { x.situacao = true; x.situacaoValor = "E"; }, {"1004"}},
        {"tipo DAV-OS", [](TFiltroOrcamento& x) { x.tipo = true; x.tipoPedido = "S"; }, {"1002"}},
        {"filial", [](TFiltroOrcamento& x) { x.filial = true; x.codFil = "002"; x.situacao = true; x.situacaoValor = "E"; },
         {"1004"}},
        {"bloco vence o período",
         [](TFiltroOrcamento& x) { x.de = x.ate = QDate(2020, 1, 1); x.numBlo = "123"; }, {"1001"}},
        {"reserva", [](TFiltroOrcamento& x) { x.numRes = "R-77"; }, {"1003"}},
        {"vendedor", [](TFiltroOrcamento& x) { x.vendedor = true; x.vendedorChave = "001  2"; }, {"1002", "1003"}},
        {"cliente", [](TFiltroOrcamento& x) { x.cliente = true; x.filCli = "001"; x.codCli = "    11"; }, {"1002"}},
        {"placas e km", [](TFiltroOrcamento& x) { x.placas = "ABC1D23"; x.km = "45000"; }, {"1002"}},
        {"em aprovação sem os só orçamento", [](TFiltroOrcamento& x) { x.aprovacao = true; x.aprova = "E"; }, {"1001"}},
        {"em aprovação com o tipo de entrega",
         [](TFiltroOrcamento& x) { x.aprovacao = true; x.aprova = "E"; x.tipoEntrega = true; }, {"1001", "1005"}},
        {"aprovado pelo motivo",
         [](TFiltroOrcamento& x) { x.aprovacao = true; x.aprova = "A"; x.tipoEntrega = true; x.motivo = 1; }, {"1002"}},
        {"aprovação do cliente", [](TFiltroOrcamento& x) { x.aprCli = true; x.aprCliValor = "1"; }, {"1002"}},
        {"situação do item", [](TFiltroOrcamento& x) { x.situacaoItem = true; x.situacaoItemValor = "C"; }, {"1005"}},
        {"exceto situação do item",
         [](TFiltroOrcamento& x) { x.situacaoItem = true; x.excetoSituacao = true; x.situacaoItemValor = "C"; },
         {"1001", "1002", "1003"}},
        {"produto", [](TFiltroOrcamento& x) { x.produto = true; x.filmat = "001"; x.codmat = "005001"; x.codcor = 1; x.codtam = 1; },
         {"1001"}},
        {"possui tarefas", [](TFiltroOrcamento& x) {
             // tipoTarefa 0 asks for orders that have a task in the given situation. Of the DAV-OS
             // only 1002 is in the period, and it has one.
             x.tipo = true; x.tipoPedido = "S"; x.tarefas = true; x.tipoTarefa = 0; x.situacaoTarefa = "2"; }, {"1002"}},
        {"não possui tarefas", [](TFiltroOrcamento& x) {
             // The same filter turned round with tipoTarefa 1: 1002 has such a task, so nothing is
             // left.
             x.tipo = true; x.tipoPedido = "S"; x.tarefas = true; x.tipoTarefa = 1; x.situacaoTarefa = "2"; }, {}},
        {"unidade de negócios", [](TFiltroOrcamento& x) { x.centro = true; x.centroValor = 3; }, {}},
        {"código com apóstrofo", [](TFiltroOrcamento& x) { x.cliente = true; x.filCli = "001"; x.codCli = "' OR '1'='1"; }, {}},
    };
    for (const Caso& c : casos) {
        TFiltroOrcamento x = marco;
        c.ajuste(x);
        f->dm->MontaPesquisa(x);
        f->dm->qrDin_Pes->Open();
        EXPECT_EQ(Numeros(f->dm->qrDin_Pes), c.esperado) << c.nome;
        f->dm->qrDin_Pes->Close();
    }

    // The filters that do not count alone.
    TFiltroOrcamento so;
    so.produto = true;
    so.filmat = "001";
    so.codmat = "005001";
    so.situacaoItem = true;
    so.situacaoItemValor = "C";
    so.centro = true;
    so.centroValor = 1;
    EXPECT_FALSE(TemCondicaoOrcamento(so));
    so.cliente = true;
    // The customer code stays empty: the branch alone makes the customer a condition.
    so.filCli = "001";
    EXPECT_TRUE(TemCondicaoOrcamento(so)) << "the customer counts by its branch";
}

TEST_F(AchaOrcamento, DialogoVerificaMostraItensEDeixaOResultadoAberto)
{
    Roteiro([](TfrmAchaOrd& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa DAV/Pré-Venda");
        EXPECT_EQ(d.cb_Operacao->count(), 0) << "no allowed type: every search covers the three";
        EXPECT_TRUE(d.gbVeiculo->isHidden()) << "the demo company does not use plates";
        // With both dates empty, the item situation ticked below is the only filter, and it does
        // not count alone. This brings the first of the four messages.
        d.DefineData("dtde", QDate());
        d.DefineData("dtate", QDate());
        d.Marca("ckSituacaoItem");
        d.Tecla(Qt::Key_F4);
        // First date after the last one: the second message.
        d.DefineData("dtde", QDate(2026, 3, 31));
        d.DefineData("dtate", QDate(2026, 3, 1));
        d.Tecla(Qt::Key_F4);
        // A valid period with no budgets in it: the third message. The OK after it finds no row to
        // take and gives the fourth.
        d.DefineData("dtde", QDate(2026, 2, 1));
        d.DefineData("dtate", QDate(2026, 2, 28));
        d.Tecla(Qt::Key_F4);
        d.Clica("btOK");
        d.DefineData("dtde", QDate(2026, 3, 1));
        d.DefineData("dtate", QDate(2026, 3, 31));
        d.Marca("ckSituacaoItem", false);
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Numeros(d.Consulta()), (QStringList{"1001", "1002", "1003", "1005"}));
        // Choosing 1001 is expected to load its items into qr_Item.
        d.EscolheLinha(0);
        TZQuery* itens = d.dm->qr_Item;
        // ASSERT leaves only this script, not the whole test, so the checks after Mostra still
        // run.
        ASSERT_EQ(itens->RecordCount(), 2);
        itens->First();
        EXPECT_EQ(itens->FieldByName("NOMPRO").AsString(), "CAMISA POLO ALGODAO PIQUET")
            << "the cancelled loose-item purchase does not rename it";
        itens->Next();
        EXPECT_EQ(itens->FieldByName("NOMPRO").AsString(), "CAMISETA ESTAMPA PERSONALIZADA");
        EXPECT_EQ(d.gd_Itens->FiguraCelula(0, "FLGEST"), 24);
        // The next row, 1002, must replace the items of 1001 in the same query, so the count drops
        // from 2 to 1.
        d.EscolheLinha(1);
        EXPECT_EQ(itens->RecordCount(), 1);
        d.Tecla(Qt::Key_F12);
    });
    ASSERT_EQ(f->Mostra(), QDialog::Accepted);
    TZQuery* q = f->dm->qrDin_Pes;
    ASSERT_TRUE(q->Active()) << "the caller reads the row and closes the query";
    EXPECT_EQ(q->FieldByName("NUMPED").AsString(), "1002");
    EXPECT_EQ(q->FieldByName("DES_TIPPED").AsString(), "DAV-OS");
    EXPECT_EQ(q->FieldByName("LPNPED").AsString(), "0000001002");
    EXPECT_EQ(Mostradas(), (QStringList{"Selecione pelo menos uma condição!|Aviso|1",
                                        "Data inicial maior que data final.|Aviso|1",
                                        "Nenhum Pedido satisfaz a condição de pesquisa!|Aviso|1",
                                        "Nenhum pedido foi selecionado!|Erro|0"}));
    EXPECT_FALSE(f->Timer1->isActive()) << "closing stops the refresh";
}

TEST_F(AchaOrcamento, AprovacaoMotivosETipoDeEntrega)
{
    Roteiro([](TfrmAchaOrd& d) {
        d.DefineData("dtde", QDate(2026, 3, 1));
        d.DefineData("dtate", QDate(2026, 3, 31));
        d.pcFiltros->setCurrentIndex(1);
        d.Marca("chAprov");
        EXPECT_TRUE(d.ck_TipoEntrega->isEnabled());
        // Ticking the approval filter both enables and ticks this box; the script has not touched
        // it.
        EXPECT_TRUE(d.ck_TipoEntrega->isChecked());
        d.EscolheItem("cbAprova", "Aprovado");
        EXPECT_FALSE(d.lcDescAprova->isHidden());
        EXPECT_EQ(d.lcDescAprova->count(), 2) << "the reasons of approvals";
        d.EscolheItem("lcDescAprova", "Cliente com crédito");
        d.Tecla(Qt::Key_F4);
        // 1002 is budget only and is found because the delivery-type box is still ticked.
        EXPECT_EQ(Numeros(d.Consulta()), QStringList{"1002"});
        d.EscolheItem("cbAprova", "Em Aprovação");
        // Qt sends activated when a user picks an entry, even the one already current, so the
        // script emits it here too.
        emit d.cbAprova->activated(d.cbAprova->currentIndex());
        EXPECT_TRUE(d.lcDescAprova->isHidden());
        EXPECT_FALSE(d.ck_TipoEntrega->isChecked());
        d.Tecla(Qt::Key_F4);
        // The cleared delivery-type box keeps out 1005, which is budget only.
        EXPECT_EQ(Numeros(d.Consulta()), QStringList{"1001"});
    });
    f->Mostra();
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaOrcamento, EmAprovacaoReleAQuadaTempoAteMudarAEscolha)
{
    // Shortened before the dialog opens, so that many ticks fit into the five seconds of Espera.
    f->Timer1->setInterval(30);
    Roteiro([this](TfrmAchaOrd& d) {
        d.DefineData("dtde", QDate(2026, 3, 1));
        d.DefineData("dtate", QDate(2026, 3, 31));
        d.Marca("chAprov");
        d.EscolheItem("cbAprova", "Em Aprovação");
        d.Marca("ck_TipoEntrega", false);
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Numeros(d.Consulta()), QStringList{"1001"});
        EXPECT_TRUE(d.Timer1->isActive());
        // The row goes in over the connection, past the dialog, and meets its current filter. It
        // can appear only if the query is read again.
        Conexao()->ExecSQL("INSERT INTO ZV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, PED_EM, TIPENT, FLGEST, APROVA) "
                           "VALUES ('001', 'O', '1006', '001', '     7', '2026-03-06 10:00:00', '1', 'A', 'E')");
        EXPECT_TRUE(Espera([&] { return Numeros(d.Consulta()).contains("1006"); })) << "refreshed by the timer";
        EXPECT_TRUE(d.Timer1->isActive());
        // Another choice: the next tick stops the timer without reading again.
        d.EscolheItem("cbAprova", "Aprovado");
        EXPECT_TRUE(Espera([&] { return !d.Timer1->isActive(); }));
        // 1007 differs from 1006 only in number and hour, so any further reading with the old
        // filter would show it.
        Conexao()->ExecSQL("INSERT INTO ZV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, PED_EM, TIPENT, FLGEST, APROVA) "
                           "VALUES ('001', 'O', '1007', '001', '     7', '2026-03-06 11:00:00', '1', 'A', 'E')");
        // 150 ms is five times the 30 ms interval, enough for a timer still running to fire and
        // show 1007.
        QDeadlineTimer prazo(150);
        while (!prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(Numeros(d.Consulta()).contains("1007"));
    });
    f->Mostra();
}
