// The account search of the chart-of-accounts manager ("&Busca") with each of its filters, and
// the default apportionment dialogs of a managerial account ("&Rateio Contas", "Rateio
// &Unidade") over "3.1.1 - Mercadorias para revenda" (cost centres Administrativo 60 and
// Comercial 40, business unit Loja 100 in the demo); the rows read back from the database.
#include "ZVDRATEI.h"
#include "ZVFACHACTA.h"
#include "ZVFRATEI.h"
#include "ZVTestePlano.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>


namespace {
// Ticks the box before choosing the entry, because the dialog's use list, for one, is disabled
// until then. The entry is found by its beginning; a beginning that matches nothing gives index -1
// and leaves the list without a choice.
void Marca(QCheckBox* c, QComboBox* lista, const QString& item)
{
    c->setChecked(true);
    lista->setCurrentIndex(lista->findText(item, Qt::MatchStartsWith));
}
} // namespace

TEST_F(PlanoNoPrograma, CadaFiltroEAEscolhaPosicionaOGerenciador)
{
    // The external code is stored with a leading blank, while its case types EXT9 without one, so
    // the two only meet when blanks are trimmed.
    OutroUsuario("UPDATE ZV_CTA SET CODEXT = ' EXT9' WHERE TITCTA = 'Aplicação CDB'");
    TfrmPlanoCtas* j = Abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    struct Caso {
        const char* nome;
        std::function<void(TfrmAchaConta&)> filtro;
        // The same filter as a WHERE condition. 1=1 marks the cases whose filter must have no
        // effect, such as a box ticked with no entry chosen; 1=0 is for the text with an
        // apostrophe, which must match nothing and yet not break the query.
        const char* condicao;
    } casos[] = {
        {"nenhum", [](TfrmAchaConta&) {}, "1=1"},
        {"inicia com", [](TfrmAchaConta& a) { a.edIniciaCom->setText(QStringLiteral("ban")); }, "UPPER(TITCTA) LIKE 'BAN%'"},
        {"contém", [](TfrmAchaConta& a) { a.edContem->setText(QStringLiteral("caixa")); }, "UPPER(TITCTA) LIKE '%CAIXA%'"},
        {"os dois", [](TfrmAchaConta& a) { a.edIniciaCom->setText(QStringLiteral("caixa")); a.edContem->setText(QStringLiteral("tit")); },
         "UPPER(TITCTA) LIKE 'CAIXA%TIT%'"},
        {"tipo", [](TfrmAchaConta& a) { Marca(a.ckTipo, a.cbTipo, QStringLiteral("Gerencial")); }, "TIPCTA = 'G'"},
        {"aplicabilidade", [](TfrmAchaConta& a) { Marca(a.ckAplicabilidade, a.cbAplicabilidade, QString::fromUtf8("Diferença")); },
         "APLNUM = 'D'"},
        {"uso", [](TfrmAchaConta& a) { Marca(a.ckUso, a.cbUso, QStringLiteral("Entradas")); }, "USOCTA = '+'"},
        {"uso desmarcado", [](TfrmAchaConta& a) { Marca(a.ckUso, a.cbUso, QStringLiteral("Entradas")); a.ckUso->setChecked(false); }, "1=1"},
        {"criticidade", [](TfrmAchaConta& a) { Marca(a.ckNivel, a.cbNivel, QStringLiteral("Baixa")); }, "NIVCRI = '0'"},
        {"tipo sem item", [](TfrmAchaConta& a) { a.ckTipo->setChecked(true); a.cbTipo->setCurrentIndex(-1); }, "1=1"},
        {"código externo", [](TfrmAchaConta& a) { a.ckCodExt->setChecked(true); a.edCodExt->setText(QStringLiteral("EXT9")); },
         "trim(CODEXT) = 'EXT9'"},
        {"aspas", [](TfrmAchaConta& a) { a.edContem->setText(QStringLiteral("d'agua")); }, "1=0"},
    };
    for (const Caso& c : casos) {
        // Both variables start with the value that fails the checks below, so a dialog that never
        // opens cannot pass for a search without rows.
        int linhas = -1;
        bool habilitado = true;
        // The script has to be in place before the click, since the dialog runs inside it and is
        // gone when click() returns; the results leave the lambda through captured references.
        DefineRoteiroDialogosPlano([&](QDialog& d) {
            auto& a = static_cast<TfrmAchaConta&>(d);
            // Read before the filter runs, as the filter itself may tick the box.
            habilitado = a.cbUso->isEnabled();
            c.filtro(a);
            ZVControles::Tecla(&a, Qt::Key_F4);
            linhas = a.grid->Modelo()->rowCount();
            ZVControles::Tecla(&a, Qt::Key_Escape);
        });
        caixas.clear();
        j->bt_Busca->click();
        EXPECT_FALSE(habilitado) << "the use list waits for its box";
        // A single arg() call does not look for place markers in the text it inserts, so the %
        // signs of the LIKE patterns survive.
        EXPECT_EQ(linhas, Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CTA WHERE %1").arg(QString::fromLatin1(c.condicao))).toInt())
            << c.nome;
        // A search that finds nothing stays silent too: the apostrophe case ends here with no rows
        // and no message.
        EXPECT_TRUE(caixas.isEmpty()) << c.nome << caixas.join(" | ").toStdString();
        EXPECT_EQ(j->tv_Estrutura->selectedItems().size(), 0) << "Esc picks nothing";
    }

    // A pick: the manager selects the account's group and the account.
    DefineRoteiroDialogosPlano([](QDialog& d) {
        auto& a = static_cast<TfrmAchaConta&>(d);
        a.edIniciaCom->setText(QStringLiteral("bradesco c/c"));
        a.btPesquisar->click();
        a.btOk->click();
    });
    j->bt_Busca->click();
    ASSERT_NE(j->tv_Estrutura->currentItem(), nullptr);
    EXPECT_EQ(j->tv_Estrutura->currentItem()->text(0), QStringLiteral("1.2 - Bancos"));
    EXPECT_EQ(j->Dm()->qr_Ctas->FieldByName(QStringLiteral("TITCTA")).AsString(), QStringLiteral("1.2.2 - Bradesco c/c cheques"));
}

// The sessions of this test depend on their order: the cost centres saved by the first are the
// three rows that the last one rereads.
TEST_F(PlanoNoPrograma, RateiosPadraoDaContaGerencial)
{
    TfrmPlanoCtas* j = Abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    Clica(j, No(j, QStringLiteral("1.2 - Bancos")));
    caixas.clear();
    j->btRateio->click();
    EXPECT_EQ(Ultima(), S("Aviso: Esta conta não é gerencial."));

    Clica(j, No(j, QStringLiteral("3.1 - Compras")));
    // First() below goes to the top row, so the account must be that row for the dialogs to open
    // on it.
    ASSERT_EQ(Linha(j, QStringLiteral("3.1.1 - Mercadorias para revenda")), 0);
    j->Dm()->qr_Ctas->First();
    // Key of the account for the direct reads; the sequence is right-aligned in ten characters,
    // hence the eight blanks before 10.
    const QString conta = QStringLiteral("FILCTA = '001' AND SEQCTA = '        10'");

    // Cost centres: a name taken by another row is refused in the cell (a stored row) and at
    // OK (a new row); the sum is free.
    QString rodape;
    bool fechou = false;
    DefineRoteiroDialogosPlano([&](QDialog& d) {
        auto& r = static_cast<TfrmRateioConta&>(d);
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Rateio de Plano de Contas"));
        // Taken before any edit: 60 + 40 gives the 100 expected after the click.
        rodape = r.Rodape();
        EXPECT_FALSE(r.btDesfaz->isEnabled());
        Celula(r.grid, 0, "CENCUS", QStringLiteral("Comercial"));
        EXPECT_EQ(Ultima(), S("Aviso: Não é permitido centro de custo duplicado"));
        EXPECT_EQ(ZVControles::Celula(r.grid, 0, QStringLiteral("CENCUS")).data().toString(), QStringLiteral("Administrativo"));
        r.btAdiciona->click();
        Celula(r.grid, 2, "CENCUS", QStringLiteral("Comercial"));
        Celula(r.grid, 2, "RATEIO", QStringLiteral("5"));
        // The message from OK has the same text as the one from the cell, so the old one is
        // removed before the check.
        caixas.clear();
        EXPECT_FALSE(r.btOKClick());
        EXPECT_EQ(Ultima(), S("Aviso: Não é permitido centro de custo duplicado"));
        Celula(r.grid, 2, "CENCUS", QStringLiteral("Desativado"));
        EXPECT_EQ(r.Rodape(), QStringLiteral("105"));
        EXPECT_TRUE(r.btOKClick());
        fechou = !r.isVisible();
    });
    caixas.clear();
    j->btRateio->click();
    EXPECT_EQ(rodape, QStringLiteral("100"));
    EXPECT_TRUE(fechou);
    EXPECT_EQ(Ultima(), S("Aviso: Gravação efetuada com sucesso."));
    // The three rows in code order with two decimals, each carrying the account type G; the new 5
    // comes back as 5.00.
    EXPECT_EQ(Valor("SELECT string_agg(CODCUS || ':' || RATEIO || ':' || TIPCTA, ',' ORDER BY CODCUS) FROM ZV_CTAXDCUS WHERE " + conta).toString(),
              QStringLiteral("1:60.00:G,2:40.00:G,3:5.00:G"));

    // Business units: an empty percentage, then saved; the footer with two decimals.
    DefineRoteiroDialogosPlano([&](QDialog& d) {
        auto& r = static_cast<TfrmRateioConta&>(d);
        EXPECT_EQ(r.windowTitle(), S("Rateio para unidade de negócios"));
        rodape = r.Rodape();
        r.btAdiciona->click();
        Celula(r.grid, 1, "DESCTR", S("Logística"));
        caixas.clear();
        EXPECT_FALSE(r.btOKClick());
        EXPECT_EQ(Ultima(), S("Aviso: Rateio inválido"));
        // The comma is the decimal separator here: 100 plus 12,5 shows as 112,50.
        Celula(r.grid, 1, "RATEIO", QStringLiteral("12,5"));
        EXPECT_EQ(r.Rodape(), QStringLiteral("112,50"));
        r.btAdiciona->click();
        EXPECT_FALSE(r.btOKClick());
        // The added row has neither unit nor percentage, and the unit is what gets reported.
        EXPECT_EQ(Ultima(), S("Aviso: Unidades de negócios inválido"));
        // Drops the empty row, which would otherwise stop OK before anything reaches the database.
        r.btExcluiClick();
        // A save the database refuses keeps the rows on screen; the next OK writes them.
        OutroUsuario("CREATE FUNCTION TG_TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'recusado pelo teste'; END $$ LANGUAGE plpgsql;"
                     " CREATE TRIGGER TG_TESTE_FALHA BEFORE INSERT ON ZV_CTAXDCTR FOR EACH ROW EXECUTE FUNCTION TG_TESTE_FALHA()");
        caixas.clear();
        EXPECT_FALSE(r.btOKClick());
        EXPECT_TRUE(Ultima().startsWith(S("Erro: Não foi possível efetuar a gravação.\r\n"))) << Ultima().toStdString();
        EXPECT_TRUE(Ultima().contains(QStringLiteral("recusado pelo teste"))) << Ultima().toStdString();
        EXPECT_TRUE(r.isVisible());
        // Code 3 is the new unit, so its absence shows that the failed save left nothing behind.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTAXDCTR WHERE CODCTR = 3 AND " + conta).toInt(), 0);
        // Inside the lambda a failed ASSERT leaves only the script, not the test; it protects the
        // read of row 1.
        ASSERT_EQ(r.grid->Modelo()->rowCount(), 2);
        EXPECT_EQ(ZVControles::Celula(r.grid, 1, QStringLiteral("DESCTR")).data().toString(), S("Logística"));
        EXPECT_EQ(r.Rodape(), QStringLiteral("112,50"));
        OutroUsuario("DROP TRIGGER TG_TESTE_FALHA ON ZV_CTAXDCTR; DROP FUNCTION TG_TESTE_FALHA()");
        EXPECT_TRUE(r.btOKClick());
    });
    j->btRateioUnidade->click();
    EXPECT_EQ(rodape, QStringLiteral("100,00"));
    EXPECT_EQ(Valor("SELECT string_agg(CODCTR || ':' || RATEIO, ',' ORDER BY CODCTR) FROM ZV_CTAXDCTR WHERE " + conta).toString(),
              QStringLiteral("1:100.00,3:12.50"));

    // Reread: the saved rows come back; undo asks before dropping a change.
    int linhas = 0;
    DefineRoteiroDialogosPlano([&](QDialog& d) {
        auto& r = static_cast<TfrmRateioConta&>(d);
        linhas = r.grid->Modelo()->rowCount();
        Celula(r.grid, 0, "RATEIO", QStringLiteral("70"));
        EXPECT_TRUE(r.btDesfaz->isEnabled());
        // The answer is laid ready before Esc, as the question comes up during the key press.
        respostas = {idYes};
        caixas.clear();
        ZVControles::Tecla(&r, Qt::Key_Escape);
        EXPECT_EQ(Ultima(), S("Abandono de alteração: Foram alterados dados. Deseja abandonar as alterações?"));
        EXPECT_FALSE(r.btDesfaz->isEnabled());
    });
    j->btRateio->click();
    EXPECT_EQ(linhas, 3);
    EXPECT_EQ(Valor("SELECT RATEIO FROM ZV_CTAXDCUS WHERE CODCUS = '1' AND " + conta).toDouble(), 60.0);

    // Pending account changes keep the dialogs closed.
    Celula(j->gd_Ctas, 0, "CODEXT", QStringLiteral("M1"));
    caixas.clear();
    // The handler is called directly, so the refusal is tested whatever the state of the button.
    j->btRateioUnidadeClick();
    EXPECT_EQ(Ultima(), S("Aviso: Primeiro confirme ou desfaça as alterações."));
}
