// "Histórico de Bônus" and "Registro de Aviso de Recebimento" driven offscreen: the bonus
// situations against the configuration's validity (rows made relative to today), the search
// checks, a filter by situation listing exactly the rows showing it; the receipts' criteria
// errors in one box, a receipt completed and saved (the row checked in the database), the
// cancel question.
#include "ZVCGrade.h"
#include "ZVDHIBON.h"
#include "ZVDREGAR.h"
#include "ZVFHIBON.h"
#include "ZVFREGAR.h"
#include "ZVTesteControles.h"
#include "ZVTesteFerramentas.h"
#include "ZVURegistroJanelas.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <memory>

namespace {
class JanelaBonus : public FerramentasParceiro {
protected:
    static void SetUpTestSuite()
    {
        FerramentasParceiro::SetUpTestSuite();
        // Validity 30 days. ANA's bonuses of this test, by age in days: 30 (ends today), 31,
        // 31 but redeemed, 5; BRUNO's made after the cut-off date never expire.
        ExecutaComoSuperusuario(s_banco, R"(
            SET search_path = zelvar, oracle, pg_catalog, public;
            DELETE FROM ZV_BON;
            UPDATE ZV_CFG SET DIAS_BONUS = 30, DATA_BONUS = date_trunc('day', AGORA()) - INTERVAL '35 days';
            INSERT INTO ZV_BON (CODFIL, FILCLI, CODCLI, DATOPE, VLRLAN, DATRES) VALUES
              ('001', '001', '   601', date_trunc('day', AGORA()) - INTERVAL '30 days' + INTERVAL '9 hours', 10.00, NULL),
              ('001', '001', '   601', date_trunc('day', AGORA()) - INTERVAL '40 days', 20.00, NULL),
              ('001', '001', '   601', date_trunc('day', AGORA()) - INTERVAL '40 days', 30.00, date_trunc('day', AGORA()) - INTERVAL '1 day'),
              ('002', '001', '   601', date_trunc('day', AGORA()) - INTERVAL '5 days', 40.00, NULL),
              ('001', '001', '   602', date_trunc('day', AGORA()) - INTERVAL '31 days', 50.00, NULL);
        )");
    }
    void SetUp() override
    {
        FerramentasParceiro::SetUp();
        dm = std::make_unique<TdmHistoricoBonus>(nullptr, Conexao());
        janela = new TfrmHistoricoBonus(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        delete janela.data();
        FerramentasParceiro::TearDown();
    }
    // "value:situation" of each listed row.
    QStringList Linhas()
    {
        QStringList r;
        TZQuery* q = dm->qrHisBonus;
        for (int i = 0; i < q->RecordCount(); ++i)
            r << CurrencyDeVariant(q->ValorLinha(i, q->IndiceCampo("VLRLAN"))).ParaTexto() + ":"
                     + q->ValorLinha(i, q->IndiceCampo("DESSIT")).toString();
        r.sort();
        return r;
    }
    std::unique_ptr<TdmHistoricoBonus> dm;
    QPointer<TfrmHistoricoBonus> janela;
};
} // namespace

TEST_F(JanelaBonus, SituacoesEFiltroPorSituacao)
{
    ASSERT_TRUE(JanelaRegistrada("frmHistoricoBonus"));
    EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Histórico de Bônus"));
    // Nothing usable: the information box. "Código" with an empty code does not count.
    janela->chParceiro->click();
    EXPECT_TRUE(janela->DBParCod->isEnabled());
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Preencha pelo menos uma das condições para efetuar a pesquisa."));
    EXPECT_EQ(titulos.value(0), QString::fromUtf8("Informação"));
    janela->chParceiro->click();
    EXPECT_FALSE(janela->DBParCod->isEnabled());

    // The whole list (a slow search: the question, answered No and then Yes).
    janela->chFilial->click();
    janela->cbFilial->setCurrentIndex(-1);
    janela->chSituacao->click();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(1), QString::fromUtf8("Preencha pelo menos uma das condições para efetuar a pesquisa."))
        << "a branch ticked but empty and a situation not chosen are no criterion";
    janela->cbFilial->setCurrentIndex(janela->cbFilial->findData("001"));
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(2), QString::fromUtf8("Informe a Situação!"));
    EXPECT_TRUE(perguntas.isEmpty());
    janela->chSituacao->click();
    resposta = idNo;
    janela->btPesquisar->click();
    EXPECT_EQ(perguntas.value(0), QString::fromUtf8("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"));
    EXPECT_FALSE(dm->qrHisBonus->Active());
    resposta = idYes;
    janela->btPesquisar->click();
    EXPECT_EQ(Linhas(), QStringList({"10:Em Aberto", "20:Expirado", "30:Resgatado", "50:Em Aberto"}))
        << "a validity that ends today is open; redeemed wins; after the cut-off nothing expires";
    EXPECT_TRUE(janela->btCancelar->isEnabled());
    EXPECT_FALSE(janela->btPesquisar->isEnabled());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(janela, &esc);
    EXPECT_FALSE(dm->qrHisBonus->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());

    // Each situation lists exactly the rows that show it.
    janela->chFilial->click();
    janela->chParceiro->click();
    ZVControles::Digita(janela->DBParCod, "601");
    EXPECT_EQ(janela->DBNomCli->text(), "ANA");
    janela->chSituacao->click();
    const struct {
        int indice;
        QStringList linhas;
    } casos[] = {{0, {"10:Em Aberto", "40:Em Aberto"}}, {1, {"20:Expirado"}}, {2, {"30:Resgatado"}}};
    for (const auto& c : casos) {
        janela->cbSituacao->setCurrentIndex(c.indice);
        janela->btPesquisar->click();
        EXPECT_EQ(Linhas(), c.linhas) << c.indice;
        janela->btCancelar->click();
    }
    EXPECT_EQ(perguntas.size(), 2) << "a search by partner is never slow";

    // A date bound ticked without a date matches no bonus.
    janela->chSituacao->click();
    janela->fdData->Inferior(0)->SetChecked(true);
    janela->fdData->Inferior(0)->LimpaData();
    mensagens.clear();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Nenhum registro satisfaz a condição"));
    EXPECT_FALSE(dm->qrHisBonus->Active());
}

TEST_F(JanelaBonus, SemDataDeCorteNadaExpira)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET DATA_BONUS = NULL");
    janela->chParceiro->click();
    ZVControles::Digita(janela->DBParCod, "601");
    janela->btPesquisar->click();
    Conexao()->ExecSQL("UPDATE ZV_CFG SET DATA_BONUS = date_trunc('day', AGORA()) - INTERVAL '35 days'");
    EXPECT_EQ(Linhas(), QStringList({"10:Em Aberto", "20:Em Aberto", "30:Resgatado", "40:Em Aberto"}));
}

// ---------------------------------------------------------------- delivery receipts

namespace {
class JanelaRegAR : public FerramentasParceiro {
protected:
    void SetUp() override
    {
        FerramentasParceiro::SetUp();
        dm = std::make_unique<TdmRegAR>(nullptr, Conexao());
        janela = new TfrmRegAR(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        resposta = idNo;
        if (janela)
            janela->close();
        delete janela.data();
        FerramentasParceiro::TearDown();
    }
    std::unique_ptr<TdmRegAR> dm;
    QPointer<TfrmRegAR> janela;
};
} // namespace

TEST_F(JanelaRegAR, CompletaUmAvisoDeRecebimentoEGrava)
{
    ASSERT_TRUE(JanelaRegistrada("frmRegAR"));
    EXPECT_EQ(janela->TiposAR(), QStringList({QString::fromUtf8("Endereço insuficiente"), "Mudou-se", "Recusado (uso interno)"}));
    // Every criteria error in one box.
    for (QCheckBox* c : {janela->ch_Filial, janela->ch_Regiao, janela->ch_Cidade, janela->ch_Cliente})
        c->click();
    janela->btPesquisar->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0], QString::fromUtf8("Informe a filial!\n\rInforme a região!\n\rInforme a cidade!\n\r"
                                              "Preencha corretamente os dados do cliente!\n\r"));
    EXPECT_EQ(titulos[0], "Erro");
    for (QCheckBox* c : {janela->ch_Filial, janela->ch_Regiao, janela->ch_Cidade})
        c->click();
    EXPECT_FALSE(janela->ed_Cidade->isEnabled());

    // ANA's letters (inner joins: the demo letter and its address).
    janela->cb_CliFil->setCurrentIndex(janela->cb_CliFil->findData("001"));
    ZVControles::Digita(janela->cd_CodCli, "601");
    EXPECT_EQ(janela->ed_NomCli->text(), "ANA");
    mensagens.clear();
    janela->btPesquisar->click();
    ASSERT_TRUE(dm->qr_DinAR->Active()) << mensagens.join("; ").toStdString();
    ASSERT_EQ(dm->qr_DinAR->RecordCount(), 1);
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_EQ(dm->qr_DinAR->FieldByName("TITCOR").AsString(), QString::fromUtf8("Carta de Cobrança"));
    EXPECT_EQ(dm->qr_DinAR->FieldByName("CEP").AsString(), "01415-001");
    EXPECT_TRUE(dm->qr_DinAR->FieldByName("NOMCLI").ReadOnly);
    EXPECT_FALSE(dm->qr_DinAR->FieldByName("DATARC").ReadOnly);
    EXPECT_FALSE(dm->qr_DinAR->FieldByName("CODARC").Visible);
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_FALSE(janela->ch_Cliente->isEnabled());

    // The type chosen in the grid's list sets the hidden code; then the date in the grid's
    // date editor.
    auto* tipo = qobject_cast<QComboBox*>(ZVControles::EditaCelula(janela->gd_Itens, 0, "DESARC"));
    ASSERT_NE(tipo, nullptr);
    tipo->setCurrentIndex(tipo->findText("Mudou-se"));
    ZVControles::ConfirmaCelula(janela->gd_Itens, tipo);
    EXPECT_EQ(dm->qr_DinAR->FieldByName("DESARC").AsString(), "Mudou-se");
    EXPECT_EQ(dm->qr_DinAR->FieldByName("CODARC").AsInteger(), 1);
    auto* data = qobject_cast<QDateEdit*>(ZVControles::EditaCelula(janela->gd_Itens, 0, "DATARC"));
    ASSERT_NE(data, nullptr);
    data->setDate(QDate(2026, 6, 20));
    ZVControles::ConfirmaCelula(janela->gd_Itens, data);
    EXPECT_EQ(dm->qr_DinAR->FieldByName("DATARC").AsDate(), QDate(2026, 6, 20));
    // Cancel asks while the row holds the edit; No keeps it.
    resposta = idNo;
    janela->btCancelar->click();
    EXPECT_EQ(perguntas.value(0), QString::fromUtf8("Dados alterados. Deseja abandonar alterações?"));
    EXPECT_TRUE(dm->qr_DinAR->Active());
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(janela, &f12);
    EXPECT_FALSE(dm->qr_DinAR->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_EQ(Valor("SELECT CODARC || '|' || TO_CHAR(DATARC, 'DD/MM/YYYY') FROM ZV_COR WHERE CODCLI = '   601' AND CODCOR = 1")
                  .toString(),
              "1|20/06/2026");

    // A type that matches no row empties the code; Cancel drops it with the question.
    janela->btPesquisar->click();
    janela->cb_DesarcCloseUp("Outro");
    EXPECT_TRUE(dm->qr_DinAR->FieldByName("CODARC").IsNull());
    resposta = idYes;
    perguntas.clear();
    janela->btCancelar->click();
    EXPECT_EQ(perguntas.size(), 1);
    EXPECT_FALSE(dm->qr_DinAR->Active());
    EXPECT_EQ(Valor("SELECT CODARC FROM ZV_COR WHERE CODCLI = '   601' AND CODCOR = 1").toInt(), 1);

    // Without a narrowing criterion the slow-search question; the city is a contains match.
    janela->ch_Cliente->click();
    janela->ch_Cidade->click();
    janela->ed_Cidade->setText("URIT");
    perguntas.clear();
    janela->btPesquisar->click();
    EXPECT_EQ(perguntas.value(0), QString::fromUtf8("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"));
    EXPECT_EQ(Coluna(dm->qr_DinAR, "NOMCLI"), QStringList({"BRUNO"}));
    EXPECT_EQ(Coluna(dm->qr_DinAR, "DESARC"), QStringList({"Mudou-se"}));
}
