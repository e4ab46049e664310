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
using namespace ZVTDistribuicao;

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
    busca->ckSituacao->click();
    Escolhe(busca->cbSituacao, 0);
    EXPECT_EQ(Pesquisa(), QStringList({"9001", "9002"}));
    Escolhe(busca->cbSituacao, 1);
    EXPECT_EQ(Pesquisa(), QStringList{"9002"});
    DigitaNaLista(busca->cbSituacao, "Qualquer");
    EXPECT_EQ(Pesquisa(), QStringList{"9002"});
    DigitaNaLista(busca->cbSituacao, "");
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe a situação do produto."});
    busca->ckSituacao->click();

    // Dates: both on the same day list that day's distributions; a checked empty date is refused.
    busca->ckDatade->click();
    busca->ckDataate->click();
    DigitaData(busca->edInicial, QDate(2026, 3, 11));
    DigitaData(busca->edfinal, QDate(2026, 3, 11));
    EXPECT_EQ(Pesquisa(), QStringList{"9002"});
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ApagaData(busca->edfinal);
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe a data final da pesquisa."});
    ApagaData(busca->edInicial);
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe a data incial da pesquisa."});
}

// The choice writes branch and number into the generation window and loads it there. The
// supplier's address shows only the parts it has, a blank city and document number included.
TEST_F(BuscaDistribuicao, EscolhaCarregaNaGeracao)
{
    Executa("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NOMCID, NUMDOC, SIGEST) "
            "VALUES ('001', '   401', '001', 869, '  ', '', 'SP');"
            "UPDATE ZV_DIS SET FILFOR = '001', CODFOR = '   401', FILEND = '001', NUMEND = 869 WHERE SEQUEN = '      9002'");
    auto dmGeracao = std::make_unique<TDMGeraDistribuicaoEstoque>(nullptr, Conexao());
    QPointer<TfrmGeraDistribuicaoEstoque> geracao = new TfrmGeraDistribuicaoEstoque(nullptr, dmGeracao.get());
    Ativa(geracao);
    bool rodou = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmBuscaDistribuicaoEstoque*>(QApplication::activeModalWidget());
        if (!d)
            return;
        rodou = true;
        d->ckSituacao->click();
        Escolhe(d->cbSituacao, 1);
        d->bt_pesq->click();
        EXPECT_EQ(Celula(d->dbgrid, 0, "ENDERE").data().toString(), "001/SP");
        Tecla(d, Qt::Key_F12);
    });
    Tecla(geracao, Qt::Key_F4);
    EXPECT_TRUE(rodou);
    EXPECT_EQ(geracao->EditCodigo->text(), "9002");
    EXPECT_TRUE(geracao->Editando()) << mensagens.join('|').toStdString();
    EXPECT_EQ(dmGeracao->qrDistribuicao_produto->RecordCount(), 2);
    EXPECT_EQ(dmGeracao->qrDistribuicao->FieldByName("ENDERE").AsString(), "001/SP");
    delete geracao;
}

} // namespace
