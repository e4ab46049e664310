// The search dialog of saved distributions: its checks, the product-name and state filters
// with the typed text bound as it stands, and the choice opening the distribution in the
// generation window.
#include "ZVTDistribuicao.h"

#include "ZVCGrade.h"
#include "ZVDGeraDistribuicaoEstoque.h"
#include "ZVDLCDIS.h"
#include "ZVFGRDIS.h"
#include "ZVFLCDIS.h"
#include "ZVTesteControles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

using namespace ZVControles;

class BuscaDistribuicao : public ZVTDistribuicao::Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        dm = std::make_unique<TdmBuscaDistribuicaoEstoque>(nullptr, Conexao());
        busca = std::make_unique<TfrmBuscaDistribuicaoEstoque>(nullptr, dm.get());
        Ativa(busca.get());
    }
    void TearDown() override
    {
        busca.reset();
        dm.reset();
        Base::TearDown();
    }
    // The numbers listed after a search.
    QStringList Numeros()
    {
        QStringList r;
        TZQuery* q = dm->qrPesquisa;
        if (!q->Active())
            return r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("SEQUEN").AsString().trimmed();
        return r;
    }
    QStringList Pesquisa()
    {
        mensagens.clear();
        busca->bt_pesq->click();
        return Numeros();
    }
    std::unique_ptr<TdmBuscaDistribuicaoEstoque> dm;
    std::unique_ptr<TfrmBuscaDistribuicaoEstoque> busca;
};

TEST_F(BuscaDistribuicao, FiltrosPorNomeEstadoEData)
{
    // No filter: all, by branch and number.
    EXPECT_EQ(Pesquisa(), QStringList({"9001", "9002"}));

    // The product's name as typed, an apostrophe included; case kept.
    DigitaESai(busca->ed_inicia, "AGUA D'");
    EXPECT_EQ(Pesquisa(), QStringList{"9001"});
    DigitaESai(busca->ed_inicia, "agua");
    EXPECT_EQ(Pesquisa(), QStringList());
    EXPECT_EQ(mensagens, QStringList{"Aviso: Nenhuma distribuição encontrada."});
    Substitui(busca->ed_inicia, "");
    DigitaESai(busca->ed_contem, "CRISTAL");
    EXPECT_EQ(Pesquisa(), QStringList{"9002"});
    DigitaESai(busca->ed_contem, "' OR 1=1 --");
    EXPECT_EQ(Pesquisa(), QStringList());
    Substitui(busca->ed_contem, "");

    // State: a partly applied distribution is listed under both; a typed text other than
    // "Abertos" looks for transferred movements.
    busca->ckSituacao->setChecked(true);
    busca->cbSituacao->setCurrentIndex(0);
    EXPECT_EQ(Pesquisa(), QStringList({"9001", "9002"}));
    busca->cbSituacao->setCurrentIndex(1);
    EXPECT_EQ(Pesquisa(), QStringList{"9002"});
    busca->cbSituacao->setEditText("Qualquer");
    EXPECT_EQ(Pesquisa(), QStringList{"9002"});
    busca->cbSituacao->setEditText("");
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe a situação do produto."});
    busca->ckSituacao->setChecked(false);

    // Dates: both on the same day list that day's distributions; a checked empty date is refused.
    busca->ckDatade->setChecked(true);
    busca->ckDataate->setChecked(true);
    busca->edInicial->setDate(QDate(2026, 3, 11));
    busca->edfinal->setDate(QDate(2026, 3, 11));
    EXPECT_EQ(Pesquisa(), QStringList{"9002"});
    busca->edfinal->setDate(busca->edfinal->minimumDate());
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe a data final da pesquisa."});
    busca->edInicial->setDate(busca->edInicial->minimumDate());
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe a data incial da pesquisa."});
}

// The choice writes branch and number into the generation window and loads it there.
TEST_F(BuscaDistribuicao, EscolhaCarregaNaGeracao)
{
    auto dmGeracao = std::make_unique<TDMGeraDistribuicaoEstoque>(nullptr, Conexao());
    QPointer<TfrmGeraDistribuicaoEstoque> geracao = new TfrmGeraDistribuicaoEstoque(nullptr, dmGeracao.get());
    Ativa(geracao);
    bool rodou = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmBuscaDistribuicaoEstoque*>(QApplication::activeModalWidget());
        if (!d)
            return;
        rodou = true;
        d->ckSituacao->setChecked(true);
        d->cbSituacao->setCurrentIndex(1);
        d->bt_pesq->click();
        Tecla(d, Qt::Key_F12);
    });
    Tecla(geracao, Qt::Key_F4);
    EXPECT_TRUE(rodou);
    EXPECT_EQ(geracao->EditCodigo->text(), "9002");
    EXPECT_TRUE(geracao->Editando()) << mensagens.join('|').toStdString();
    EXPECT_EQ(dmGeracao->qrDistribuicao_produto->RecordCount(), 2);
    delete geracao;
}

} // namespace
