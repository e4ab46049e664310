// The inventory search against the demo inventories: 1 closed (shop stock, GERENTE/CAIXA,
// item CP100-AZ-P), 2 open "CONTAGEM D'AGOSTO" (warehouse, CB200), 3 open without item
// lines, 4 of branch 002 created by CAIXA (CP100-AZ-P).
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVFLCGRA.h"
#include "ZVFLCINV.h"
#include "ZVUSQLAD.h"
#include "ZVUZelvarException.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace {
// Checks the inventory search at two levels. The first test gives filter structures straight to
// MontaPesquisa in the data module and opens dinBusca, so only the query is judged. The others
// call LocalizaInventario, where a script passed to Roteiro plays the user inside the dialog.
// SetUp makes a new dialog for each test, and mostrados counts the inventory dialogs met, which
// tells an answer found without a window from one that needed it.
class AchaInventario : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        f = CriaFrmAchaInv();
    }
    void TearDown() override
    {
        // The dialogs go before the base fixture is taken down, the reverse of SetUp. Deleting a
        // null pointer does nothing, so a test need not have created the second dialog.
        delete frmAchaInv;
        delete frmAchaGra;
        PesquisaTeste::TearDown();
    }
    // Only the inventory dialog runs the script; any other search it opens is cancelled.
    void Roteiro(std::function<void(TfrmAchaInv&)> r)
    {
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            auto* inv = qobject_cast<TfrmAchaInv*>(&d);
            if (!inv)
                return;
            // Counted before r is tested, so Roteiro(nullptr) still records that the dialog was
            // shown.
            ++mostrados;
            if (r)
                r(*inv);
        });
    }
    // The SEQUEN column of the open result, trimmed and sorted (no order clause).
    static QStringList Sequencias(TZQuery* q)
    {
        // A closed query also gives an empty list, so callers that must tell "not run" from "no
        // rows" check Active() themselves.
        QStringList r;
        if (!q->Active())
            return r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("SEQUEN").AsString().trimmed();
        // The sort compares text, not numbers: "10" would come before "2", and expected lists must
        // be written in that order.
        std::sort(r.begin(), r.end());
        return r;
    }
    TfrmAchaInv* f = nullptr;
    int mostrados = 0;
};
} // namespace

TEST_F(AchaInventario, FiltrosDaPesquisaNoServidor)
{
    struct Caso {
        const char* nome;
        // Sets only the fields of its own case. Where a tick goes with a value, the rows named
        // "sem a caixa" give the value alone and expect 1, 2 and 4, the same as no filter. The
        // branch has no tick here and filters as soon as it is filled.
        std::function<void(TFiltroInventario&)> ajuste;
        // Inventory 3 is in none of these lists because it has no item lines. The rows with
        // apostrophes expect the text to be matched literally: "D'AGO" finds 2, and a reference
        // holding quotes and OR finds nothing.
        QStringList esperado;
    } casos[] = {
        {"sem filtro: só inventários com itens", [](TFiltroInventario&) {}, {"1", "2", "4"}},
        {"filial", [](TFiltroInventario& x) { x.filial = "002"; }, {"4"}},
        {"criador", [](TFiltroInventario& x) { x.criador = true; x.apelidoCriador = "CAIXA"; }, {"4"}},
        {"encerrador", [](TFiltroInventario& x) { x.encerrador = true; x.apelidoEncerrador = "CAIXA"; }, {"1"}},
        {"apelido sem a caixa", [](TFiltroInventario& x) { x.apelidoCriador = "CAIXA"; }, {"1", "2", "4"}},
        {"título contém, com apóstrofo", [](TFiltroInventario& x) { x.titulo = true; x.textoTitulo = "D'AGO"; }, {"2"}},
        {"título no meio", [](TFiltroInventario& x) { x.titulo = true; x.textoTitulo = "LANCO"; }, {"1", "4"}},
        {"abertos", [](TFiltroInventario& x) { x.status = true; x.situacao = 0; }, {"2", "4"}},
        {"encerrados", [](TFiltroInventario& x) { x.status = true; x.situacao = 1; }, {"1"}},
        {"situação sem a caixa", [](TFiltroInventario& x) { x.situacao = 1; }, {"1", "2", "4"}},
        {"estoque", [](TFiltroInventario& x) { x.estoque = true; x.estoqueEscolhido = 2; }, {"2"}},
        {"item", [](TFiltroInventario& x) { x.item = true; x.referencia = "CP100-AZ-P"; }, {"1", "4"}},
        {"item com apóstrofo", [](TFiltroInventario& x) { x.item = true; x.referencia = "X') OR ('1'='1"; }, {}},
        {"item sem a caixa", [](TFiltroInventario& x) { x.referencia = "CB200"; }, {"1", "2", "4"}},
        {"condição de data", [](TFiltroInventario& x) { x.condicoesData = {"INV.DATCRI >= DATE '2026-03-01'"}; }, {"2", "4"}},
    };
    TdmAchaInv* dm = f->dm;
    for (const Caso& c : casos) {
        // A new filter for each case keeps one case's ticks out of the next.
        TFiltroInventario x;
        c.ajuste(x);
        dm->MontaPesquisa(x);
        dm->dinBusca->Open();
        EXPECT_EQ(Sequencias(dm->dinBusca), c.esperado) << c.nome;
        dm->dinBusca->Close();
    }
}

TEST_F(AchaInventario, ChaveExistenteRespondeSemJanelaEChaveVaziaAbreODialogo)
{
    Roteiro(nullptr);
    // The number is the key as stored, filled with spaces on the left to ten characters.
    QString fil = "001", seq = "         3";
    ASSERT_TRUE(f->LocalizaInventario(fil, seq)) << "the direct lookup does not ask for item lines";
    EXPECT_EQ(mostrados, 0);
    fil.clear();
    seq.clear();
    EXPECT_FALSE(f->LocalizaInventario(fil, seq));
    EXPECT_EQ(mostrados, 1);
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(AchaInventario, DialogoFiltraEscolheEAvisa)
{
    Roteiro([this](TfrmAchaInv& d) {
        EXPECT_EQ(d.focusWidget(), d.CheckBoxEncerrador);
        EXPECT_FALSE(d.edTitulo->isEnabled()) << "filter controls start disabled";

        // Stock ticked without a sub-stock.
        d.Marca("CheckBoxEstoque");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Mostradas(), QStringList{"Estoque marcado, por favor selecione o estoque.|Aviso|1"});
        EXPECT_FALSE(d.Consulta()->Active());
        // Unticked again, or the missing stock would stop the searches that follow.
        d.Marca("CheckBoxEstoque", false);

        // A branch shown keeps filtering with its tick cleared.
        d.Marca("CheckBoxFilial");
        d.edPesquisa->setCurrentIndex(d.edPesquisa->findData("002"));
        d.Marca("CheckBoxFilial", false);
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"4"});
        // A branch left in the combo filters even without its tick, so 002 would hide inventory 2,
        // which belongs to branch 001, from the steps below.
        d.edPesquisa->setCurrentIndex(-1);

        // "Abertos" clears both closing-date bounds.
        d.FiltroData->Inferior(1)->SetChecked(true);
        d.FiltroData->Superior(1)->SetChecked(true);
        d.Marca("CheckBoxStatus");
        d.EscolheItem("ComboBoxStatus", "Abertos");
        EXPECT_FALSE(d.FiltroData->Inferior(1)->Checked());
        EXPECT_FALSE(d.FiltroData->Superior(1)->Checked());
        // Creation in March or later, open.
        d.FiltroData->Inferior(0)->SetChecked(true);
        d.FiltroData->Inferior(0)->DefineData(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"2", "4"}));
        EXPECT_EQ(d.Grade()->FiguraCelula(0, "FLGEST"), 24) << "the picture of an open inventory";

        // Nothing found: no message, the grid disabled, OK refuses.
        mensagens.clear();
        d.Marca("CheckBoxTitulo");
        d.Digita("edTitulo", "NAO EXISTE");
        d.Tecla(Qt::Key_F4);
        EXPECT_TRUE(mensagens.isEmpty());
        EXPECT_FALSE(d.Grade()->isEnabled());
        d.Tecla(Qt::Key_Return, "edTitulo");
        EXPECT_EQ(Mostradas(), QStringList{"Nenhum inventário foi selecionado|Erro|0"});

        // Enter in a filter control is the OK action once a row is current.
        d.Digita("edTitulo", "D'AGO");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(d.ChaveEscolhida(), (QStringList{"001", "         2"}));
        d.Tecla(Qt::Key_Return, "edTitulo");
    });
    QString fil, seq;
    ASSERT_TRUE(f->LocalizaInventario(fil, seq));
    EXPECT_EQ(fil, "001");
    EXPECT_EQ(seq, "         2");
    EXPECT_EQ(mensagens.size(), 1);
}

TEST_F(AchaInventario, DatasForaDeOrdemSaemDaPesquisaSemAbrir)
{
    Roteiro([](TfrmAchaInv& d) {
        d.FiltroData->Inferior(0)->SetChecked(true);
        d.FiltroData->Inferior(0)->DefineData(QDateTime(QDate(2026, 5, 2), QTime(0, 0)));
        d.FiltroData->Superior(0)->SetChecked(true);
        d.FiltroData->Superior(0)->DefineData(QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
        // Called directly, not through a key, so the exception reaches EXPECT_THROW instead of
        // having to cross Qt's event delivery. The lower bound, 2 May, is a day after the upper
        // one.
        EXPECT_THROW(d.btPesquisarClick(), Exception);
        EXPECT_FALSE(d.Consulta()->Active());
    });
    QString fil, seq;
    EXPECT_FALSE(f->LocalizaInventario(fil, seq));
    EXPECT_EQ(mostrados, 1);
}
