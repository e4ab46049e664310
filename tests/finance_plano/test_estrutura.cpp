// The structure tree of the chart-of-accounts manager over the demo chart (top level "1 -
// Disponível" with "1.1 - Caixas e tesourarias", "1.2 - Bancos", "1.3 - Diferenças"; "2 -
// Receitas"; "3 - Despesas" with "3.1 - Compras" and "3.2 - Administrativas"; "4 -
// Transferências"; "5 - Aplicações"; "6 - Contas internas"): groups created, named, renamed,
// moved, ordered and deleted by a user with permission 102; the rows checked in ZV_ECT.
#include "ZVTestePlano.h"

#include <QPushButton>
#include <QSpinBox>


namespace {
const char* kGrupo = TTreeEstruturaPlCts::kMimeGrupo;
}

TEST_F(PlanoNoPrograma, GruposCriadosRenomeadosMovidosOrdenadosEExcluidos)
{
    TfrmPlanoCtas* j = Abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmPlanoCtas);
    EXPECT_EQ(j->tv_Estrutura->topLevelItemCount(), 6);
    ASSERT_NE(No(j, S("1.1 - Caixas e tesourarias")), nullptr);
    EXPECT_EQ(No(j, S("1 - Disponível"))->child(1)->text(0), QStringLiteral("1.2 - Bancos"));

    // A new top-level group: the next top-level order; shown as order and title until reloaded.
    respostas = {idYes};
    ASSERT_TRUE(Popup(j, nullptr, j->miNovo));
    Nomeia(QStringLiteral("Estoques"));
    EXPECT_EQ(caixas.value(0), S("Confirmação: Confirma a inclusão deste item de estrutura de conta?"));
    ASSERT_NE(No(j, QStringLiteral("7 - Estoques")), nullptr);
    EXPECT_EQ(Valor("SELECT ORDECT || '|' || COALESCE(FILECT, '-') || '|' || CODFIL FROM ZV_ECT WHERE TITECT = 'Estoques'").toString(),
              QStringLiteral("7|-|001"));
    EXPECT_EQ(Valor("SELECT length(SEQUEN) FROM ZV_ECT WHERE TITECT = 'Estoques'").toInt(), 10);

    // Under a group: the group's code prefix, the next order among its children.
    respostas = {idYes};
    ASSERT_TRUE(Popup(j, No(j, S("1 - Disponível")), j->miNovo));
    Nomeia(QStringLiteral("Cofres"));
    ASSERT_NE(No(j, QStringLiteral("1.4 - Cofres")), nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT ORDECT || '|' || FILECT || '|' || trim(SEQECT) FROM ZV_ECT WHERE TITECT = 'Cofres'").toString(),
              QStringLiteral("4|001|917001"));

    // Answered No: the node stays as "Novo" without a key; "Excluir" removes it without a statement.
    const int grupos = Valor("SELECT COUNT(*) FROM ZV_ECT").toInt();
    respostas = {idNo};
    ASSERT_TRUE(Popup(j, No(j, S("1 - Disponível")), j->miNovo));
    Nomeia(QStringLiteral("Recusado"));
    TNodePlCts* novo = No(j, QStringLiteral("Novo"));
    ASSERT_NE(novo, nullptr);
    EXPECT_TRUE(novo->Sequen().isEmpty());
    EXPECT_FALSE(Popup(j, novo, j->miNovo)) << "Novo under a group not stored";
    respostas = {idYes};
    ASSERT_TRUE(Popup(j, novo, j->miExcluir));
    EXPECT_EQ(No(j, QStringLiteral("Novo")), nullptr);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECT").toInt(), grupos);

    // Rename: the prefix is kept out of the title and comes back on the caption.
    Clica(j, No(j, QStringLiteral("1.4 - Cofres")));
    respostas = {idYes};
    ASSERT_TRUE(Popup(j, No(j, QStringLiteral("1.4 - Cofres")), j->miRenomear));
    Nomeia(QStringLiteral("Cofres fortes"));
    EXPECT_EQ(Ultima(), S("Confirmação: Confirma alterar o nome deste item de estrutura de conta?"));
    EXPECT_NE(No(j, QStringLiteral("1.4 - Cofres fortes")), nullptr);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECT WHERE TITECT = 'Cofres fortes'").toInt(), 1);

    // Another user renamed it meanwhile: nothing changes and the reload is offered.
    OutroUsuario("UPDATE ZV_ECT SET TITECT = 'Cofre central' WHERE TITECT = 'Cofres fortes'");
    respostas = {idYes, idYes};
    ASSERT_TRUE(Popup(j, No(j, QStringLiteral("1.4 - Cofres fortes")), j->miRenomear));
    Nomeia(QStringLiteral("1.4 - Cofre da matriz"));
    EXPECT_EQ(Ultima(), S("Confirmação: Esta estrutura de contas já foi alterada por outro usuário!\r\nDeseja atualizar a estrutura?"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECT WHERE TITECT = 'Cofre da matriz'").toInt(), 0);
    ASSERT_NE(No(j, QStringLiteral("1.4 - Cofre central")), nullptr) << "the tree was reloaded";

    // Moved by dragging onto another group: the next order among the new siblings.
    Clica(j, No(j, QStringLiteral("1.4 - Cofre central")));
    respostas = {idYes};
    ASSERT_TRUE(Solta(j, kGrupo, No(j, S("3 - Despesas"))));
    EXPECT_EQ(Ultima(), S("Confirmação: Confirma Mover \"1.4 - Cofre central\" Para \"3 - Despesas\" ?"));
    EXPECT_EQ(Valor("SELECT ORDECT || '|' || trim(SEQECT) FROM ZV_ECT WHERE TITECT = 'Cofre central'").toString(),
              QStringLiteral("3|917006"));
    ASSERT_NE(No(j, QStringLiteral("3.3 - Cofre central")), nullptr);

    // Onto its own descendant: refused while moving over, nothing asked.
    Clica(j, No(j, S("3 - Despesas")));
    caixas.clear();
    EXPECT_FALSE(Solta(j, kGrupo, No(j, QStringLiteral("3.3 - Cofre central"))));
    EXPECT_TRUE(caixas.isEmpty());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECT WHERE FILECT IS NULL").toInt(), 7);

    // Onto empty space: a top-level group with the next top-level order.
    Clica(j, No(j, QStringLiteral("3.3 - Cofre central")));
    respostas = {idYes};
    ASSERT_TRUE(Solta(j, kGrupo, nullptr));
    EXPECT_EQ(Ultima(), S("Confirmação: Confirma Mover \"3.3 - Cofre central\" Para \"a raiz da Estrutura de contas\" ?"));
    EXPECT_EQ(Valor("SELECT ORDECT || '|' || COALESCE(SEQECT, '-') FROM ZV_ECT WHERE TITECT = 'Cofre central'").toString(),
              QStringLiteral("8|-"));

    // Order and kind of "Dados da Estrutura".
    Clica(j, No(j, QStringLiteral("7 - Estoques")));
    EXPECT_EQ(j->se_ORDECT->value(), 7);
    struct Caso {
        int ordem, tipo;
        const char* mensagem;
    } casos[] = {{0, 0, "Aviso: O número da ordem deve ser maior que zero"},
                 {1, 0, "Aviso: Já existe uma conta com esta ordem ou tipo"},
                 {9, 2, "Aviso: Já existe uma conta com esta ordem ou tipo"}};
    for (const Caso& c : casos) {
        j->se_ORDECT->setValue(c.ordem);
        j->cb_USOCTA->setCurrentIndex(c.tipo);
        caixas.clear();
        j->btn_ORDECT->click();
        EXPECT_EQ(Ultima(), S(c.mensagem)) << c.ordem;
        EXPECT_EQ(Valor("SELECT ORDECT FROM ZV_ECT WHERE TITECT = 'Estoques'").toInt(), 7);
    }
    EXPECT_EQ(j->se_ORDECT->value(), 7) << "the order box gets the group's order back";
    j->se_ORDECT->setValue(9);
    j->cb_USOCTA->setCurrentIndex(0);
    caixas.clear();
    j->btn_ORDECT->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT ORDECT FROM ZV_ECT WHERE TITECT = 'Estoques'").toInt(), 9);

    // A new group and a rename the database refuses: the typed names stay on screen, nothing
    // is written; named again after the fault is gone, they are stored.
    OutroUsuario("CREATE FUNCTION TG_TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'recusado pelo teste'; END $$ LANGUAGE plpgsql;"
                 " CREATE TRIGGER TG_TESTE_FALHA BEFORE INSERT OR UPDATE ON ZV_ECT FOR EACH ROW EXECUTE FUNCTION TG_TESTE_FALHA()");
    respostas = {idYes};
    caixas.clear();
    ASSERT_TRUE(Popup(j, No(j, QStringLiteral("9 - Estoques")), j->miNovo));
    Nomeia(QStringLiteral("Mercadorias"));
    EXPECT_TRUE(Ultima().contains(QStringLiteral("recusado pelo teste"))) << caixas.join(" | ").toStdString();
    TNodePlCts* mercadorias = No(j, QStringLiteral("Mercadorias"));
    ASSERT_NE(mercadorias, nullptr) << "the typed name stays on its node";
    EXPECT_TRUE(mercadorias->Sequen().isEmpty());
    respostas = {idYes};
    caixas.clear();
    ASSERT_TRUE(Popup(j, No(j, QStringLiteral("9 - Estoques")), j->miRenomear));
    Nomeia(QStringLiteral("Estoques gerais"));
    EXPECT_TRUE(Ultima().contains(QStringLiteral("recusado pelo teste"))) << caixas.join(" | ").toStdString();
    ASSERT_NE(No(j, QStringLiteral("Estoques gerais")), nullptr) << "the typed title stays on screen";
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECT WHERE TITECT IN ('Mercadorias', 'Estoques gerais')").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECT WHERE TITECT = 'Estoques'").toInt(), 1);
    OutroUsuario("DROP TRIGGER TG_TESTE_FALHA ON ZV_ECT; DROP FUNCTION TG_TESTE_FALHA()");
    respostas = {idYes};
    caixas.clear();
    ASSERT_TRUE(Popup(j, No(j, QStringLiteral("Mercadorias")), j->miRenomear));
    Nomeia(QStringLiteral("Mercadorias"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECT g JOIN ZV_ECT p ON p.CODFIL = g.FILECT AND p.SEQUEN = g.SEQECT"
                    " WHERE g.TITECT = 'Mercadorias' AND p.TITECT = 'Estoques'").toInt(), 1)
        << caixas.join(" | ").toStdString();
    respostas = {idYes};
    caixas.clear();
    ASSERT_TRUE(Popup(j, No(j, QStringLiteral("Estoques gerais")), j->miRenomear));
    Nomeia(QStringLiteral("Estoques gerais"));
    EXPECT_EQ(Valor("SELECT ORDECT FROM ZV_ECT WHERE TITECT = 'Estoques gerais'").toInt(), 9) << caixas.join(" | ").toStdString();
    ASSERT_NE(No(j, QStringLiteral("9 - Estoques gerais")), nullptr);
    mercadorias = nullptr;
    for (QTreeWidgetItemIterator it(j->tv_Estrutura); *it; ++it)
        if ((*it)->text(0).endsWith(QStringLiteral(" - Mercadorias")))
            mercadorias = static_cast<TNodePlCts*>(*it);
    ASSERT_NE(mercadorias, nullptr);
    respostas = {idYes, idYes};
    ASSERT_TRUE(Popup(j, mercadorias, j->miExcluir));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECT WHERE TITECT = 'Mercadorias'").toInt(), 0);

    // Deletes: a group with accounts is refused with the manager's text; an empty one goes.
    respostas = {idYes, idYes};
    ASSERT_TRUE(Popup(j, No(j, S("1.1 - Caixas e tesourarias")), j->miExcluir));
    EXPECT_EQ(Ultima(), S("Aviso: Para eliminar uma estrutura de contas é preciso excluir/remanejar as contas vinculadas a ela."));
    EXPECT_NE(No(j, S("1.1 - Caixas e tesourarias")), nullptr);
    TNodePlCts* estoques = nullptr;
    for (QTreeWidgetItemIterator it(j->tv_Estrutura); *it; ++it)
        if ((*it)->text(0).endsWith(QStringLiteral(" - Estoques gerais")))
            estoques = static_cast<TNodePlCts*>(*it);
    ASSERT_NE(estoques, nullptr);
    respostas = {idYes, idYes};
    ASSERT_TRUE(Popup(j, estoques, j->miExcluir));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ECT WHERE TITECT = 'Estoques gerais'").toInt(), 0);
}

TEST_F(PlanoNoPrograma, SemPermissao102NadaSeEdita)
{
    QString permissoes(1000, QLatin1Char('S'));
    permissoes[101] = QLatin1Char('N');
    TfrmPlanoCtas* j = Abre(permissoes);
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    Clica(j, No(j, QStringLiteral("1.2 - Bancos")));
    EXPECT_FALSE(j->tv_Estrutura->dragEnabled());
    EXPECT_TRUE(j->gd_Ctas->ReadOnly);
    EXPECT_TRUE(j->gdCTAXFIL->ReadOnly);
    EXPECT_FALSE(j->bt_IncluirCtas->isEnabled());
    EXPECT_FALSE(j->bt_ExcluirCtas->isEnabled());
    EXPECT_FALSE(j->btRateio->isEnabled());
    EXPECT_FALSE(j->btn_ORDECT->isEnabled());
    EXPECT_FALSE(j->se_ORDECT->isEnabled());
    EXPECT_FALSE(Popup(j, No(j, QStringLiteral("1.2 - Bancos")), j->miNovo));
    EXPECT_FALSE(Popup(j, No(j, QStringLiteral("1.2 - Bancos")), j->miRenomear));
    EXPECT_FALSE(Popup(j, No(j, QStringLiteral("1.2 - Bancos")), j->miExcluir));
    EXPECT_FALSE(Popup(j, nullptr, j->miNovo));
    // An account dropped on a group changes nothing.
    j->gd_Ctas->selectRow(0);
    Solta(j, TTreeEstruturaPlCts::kMimeContas, No(j, S("5 - Aplicações")));
    EXPECT_FALSE(j->Pendente());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTA WHERE SEQECT = '    917003'").toInt(), 17);
}
