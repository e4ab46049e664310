// The accounts grid and the branch settings of the chart-of-accounts manager over the demo
// chart: "3.2 - Administrativas" holds "3.2.1 - Despesas gerais" (managerial, order 1); "5 -
// Aplicações" holds "5.1 - Aplicação CDB" (order 1); "6 - Contas internas" the inflow and
// outflow accounts "6.1 - Contas a receber" ('+') and "6.2 - Contas a pagar" ('-'), the
// corresponding accounts of "2.2 - Receitas de vendas a prazo" and "3.1.3 - Compras a prazo";
// "3.1.1 - Mercadorias para revenda" is listed in TD_CTA; "1.2.15 - CONTA BANCO - BB Agência
// Jardins" has bank data (ZV_CTB). Every save is read back from ZV_CTA and ZV_CTAXFIL.
#include "ZVTestePlano.h"

#include <QToolButton>
#include "ZVUFuncoesForm.h"


// One new account in "3.2 - Administrativas" goes through the field rules, a save and a read-back;
// then come the protected use of a system account, the lock on the selection while changes wait,
// and the checks made at OK. The sections share one open manager, so each has to leave nothing
// pending, by saving or cancelling, before the next click on the tree.
TEST_F(PlanoNoPrograma, ContaNovaPassaPelasRegrasDosCamposEGrava)
{
    TfrmPlanoCtas* j = Abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    Clica(j, No(j, QStringLiteral("3.2 - Administrativas")));
    TZGrade* g = j->gd_Ctas;
    ASSERT_EQ(g->Modelo()->rowCount(), 1);
    ASSERT_TRUE(j->bt_IncluirCtas->isEnabled());
    // The group holds one account at index 0, so the new row is index 1, the row used by the steps
    // below. It starts as type N with applicability B, and the first steps rely on these defaults.
    j->bt_IncluirCtas->click();
    ASSERT_EQ(g->Modelo()->rowCount(), 2);
    EXPECT_TRUE(j->bt_Ok->isEnabled());
    EXPECT_FALSE(j->btRateio->isEnabled());
    EXPECT_EQ(Campo(j, 1, "TIPCTA"), QStringLiteral("N"));
    EXPECT_EQ(Campo(j, 1, "APLNUM"), QStringLiteral("B"));
    Celula(g, 1, "TITCTA", QStringLiteral("Caixa reserva"));

    // The steps are cumulative: each one edits the row as the previous one left it, so their order
    // matters. A refused value ends in one of two ways: the field goes back (APLNUM to "B", USOCTA
    // to "+") or it is emptied (TIPCTA, FILNUM, ORDCTA). That is why "Gerencial" is chosen again
    // after the refused "Numerária". The two FILNUM refusals differ in text because the use has
    // changed from "+" to "O" in between.
    struct Passo {
        const char* campo;
        const char* valor;
        const char* mensagem;  // the box shown, empty for none
        const char* confere;   // field: value after the rule
        const char* esperado;
    } passos[] = {
        {"APLNUM", "Gerencial", "Aviso: Uma conta do tipo numerário não pode ter sua aplicabilidade gerencial", "APLNUM", "B"},
        {"USOCTA", "Entradas", "", "USOCTA", "+"},
        {"TIPCTA", "Gerencial", "", "APLNUM", "G"},
        {"TIPCTA", "Numerária", "Aviso: Uma conta para uso de entradas ou saídas não pode ser do tipo numerária!", "TIPCTA", ""},
        {"TIPCTA", "Gerencial", "", "APLNUM", "G"},
        {"FILNUM", "001", "Aviso: Não se pode informar uma filial numerária para uma conta usada para Entradas e Saídas!", "FILNUM", ""},
        {"USOCTA", "Integração", "Aviso: Não é permitido alterar o tipo de uso para Integração!", "USOCTA", "+"},
        {"USOCTA", "Operacional", "", "USOCTA", "O"},
        {"FILNUM", "002", "Aviso: Não se pode informar uma filial numerária para contas de transferência ou gerenciais!", "FILNUM", ""},
        {"APLNUM", "Caixa", "Aviso: Uma conta do tipo gerencial deverá ter sua aplicabilidade gerencial", "APLNUM", "G"},
        {"TITVIN", "6.1 - Contas a receber", "", "SEQVIN", "    917013"},
        {"TIPCTA", "Transferência", "", "SEQVIN", ""},
        {"TIPCTA", "Gerencial", "", "APLNUM", "G"},
        {"TITVIN", "6.2 - Contas a pagar", "", "SEQVIN", "    917014"},
        {"ORDCTA", "1", "Atenção: Já existe uma conta com este número de ordem.", "ORDCTA", ""},
    };
    for (const Passo& p : passos) {
        // Emptied before each step, so the joined text holds just the boxes of this step; an
        // unexpected second box fails the comparison as well.
        caixas.clear();
        Celula(g, 1, p.campo, S(p.valor));
        EXPECT_EQ(caixas.join(QStringLiteral(" | ")), S(p.mensagem)) << p.campo << " " << p.valor;
        // Both sides are trimmed because keys are padded with spaces on the left to ten
        // characters, as in "    917013". The field checked may differ from the one typed:
        // choosing TIPCTA "Transferência" is checked through SEQVIN, which it empties.
        EXPECT_EQ(Campo(j, 1, p.confere).trimmed(), S(p.esperado).trimmed()) << p.campo << " " << p.valor;
    }
    // A numerary account typed over the first row: the corresponding account goes.
    EXPECT_EQ(Campo(j, 0, "TITCTA"), QStringLiteral("3.2.1 - Despesas gerais"));

    // Saved: titles without their code, the next order of the group for the new account.
    caixas.clear();
    // The last step left ORDCTA empty, since order 1 belongs to "3.2.1 - Despesas gerais"; the
    // save therefore has to number the account itself.
    ASSERT_TRUE(j->bt_OkClick()) << caixas.join(" | ").toStdString();
    // Read in pieces: GGO is type G, applicability G and use O; 2 is the order after the existing
    // 1; 917008 is the group; 001917014N is the key of "6.2 - Contas a pagar", the last
    // corresponding account chosen; 001 is the branch. A NULL in one of these columns would make
    // the whole string NULL and fail the check.
    EXPECT_EQ(Valor("SELECT TIPCTA || APLNUM || USOCTA || '|' || ORDCTA || '|' || trim(SEQECT) || '|' || FILVIN || trim(SEQVIN) || TIPVIN || '|' || CODFIL"
                    " FROM ZV_CTA WHERE TITCTA = 'Caixa reserva'").toString(),
              QStringLiteral("GGO|2|917008|001917014N|001"));
    // The grid shows this account as "3.2.1 - Despesas gerais"; finding the bare title proves that
    // the save did not write the code prefix into the table.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTA WHERE TITCTA = 'Despesas gerais'").toInt(), 1);
    EXPECT_FALSE(j->bt_Ok->isEnabled());
    EXPECT_TRUE(j->btRateio->isEnabled());
    EXPECT_GE(Linha(j, QStringLiteral("3.2.2 - Caixa reserva")), 0);

    // The use of an account the system relies on stays.
    Clica(j, No(j, QStringLiteral("3.1 - Compras")));
    const int mercadorias = Linha(j, QStringLiteral("3.1.1 - Mercadorias para revenda"));
    ASSERT_GE(mercadorias, 0);
    caixas.clear();
    Celula(g, mercadorias, "USOCTA", QStringLiteral("Pagamentos"));
    // Just the start of the text is compared, up to the line break; what follows it in the box is
    // left open.
    EXPECT_TRUE(Ultima().startsWith(S("Aviso: Esta conta é de uso interno do sistema, portanto não pode ter seu uso alterado!\r\n")))
        << Ultima().toStdString();
    EXPECT_EQ(Campo(j, mercadorias, "USOCTA"), QStringLiteral("O"));

    // The selection does not move while changes wait.
    Celula(g, mercadorias, "CODEXT", QStringLiteral("X1"));
    caixas.clear();
    Clica(j, No(j, QStringLiteral("1.2 - Bancos")));
    EXPECT_EQ(Ultima(), S("Aviso: Primeiro confirme ou desfaça as alterações"));
    EXPECT_EQ(j->tv_Estrutura->currentItem()->text(0), QStringLiteral("3.1 - Compras"));
    caixas.clear();
    // The Yes has to be queued: with an empty queue the question is answered No, the edit would
    // stay pending and the click on "5 - Aplicações" below would be refused.
    respostas = {idYes};
    j->bt_Cancela->click();
    EXPECT_EQ(Ultima(), S("Aviso: Foram alterados dados. Deseja abandonar estas alterações?"));
    EXPECT_FALSE(j->Pendente());

    // An account without a use is refused at the save, before any statement.
    Clica(j, No(j, S("5 - Aplicações")));
    j->bt_IncluirCtas->click();
    Celula(g, 1, "TITCTA", QStringLiteral("Poupança"));
    caixas.clear();
    EXPECT_FALSE(j->bt_OkClick());
    EXPECT_EQ(Ultima(), S("Aviso: A conta Poupança não possui uso informado"));
    // The use is still missing here, yet the box now speaks of the title, so the title is checked
    // before the use.
    Celula(g, 1, "TITCTA", QString());
    EXPECT_FALSE(j->bt_OkClick());
    EXPECT_EQ(Ultima(), S("Aviso: O título da conta não foi informado"));
    // Still the one demo account, so neither refused save inserted "Poupança". The drag test that
    // follows leaves three accounts in this group, so this count depends on running before it.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTA WHERE SEQECT = '    917010'").toInt(), 1);
}

TEST_F(PlanoNoPrograma, ContasArrastadasParaOutroGrupoEExclusoesRecusadas)
{
    // An account nothing refers to, written by another tool.
    OutroUsuario("INSERT INTO ZV_CTA (CODFIL, TIPCTA, TITCTA, USOCTA, APLNUM, FILECT, SEQECT, ORDCTA)"
                 " VALUES ('001', 'N', 'Conta livre', 'O', 'B', '001', '    917003', 18)");
    TfrmPlanoCtas* j = Abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    Clica(j, No(j, S("1.1 - Caixas e tesourarias")));
    TZGrade* g = j->gd_Ctas;
    // Two accounts dragged into "5 - Aplicações" (highest order 1): orders 2 and 3.
    g->selectionModel()->select(g->Modelo()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Select without Clear adds this row to the first; a plain selection would replace it and a
    // single account would be dragged.
    g->selectionModel()->select(g->Modelo()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The drag data carries the format with empty bytes, so the accounts to move have to come from
    // the grid's selection. A true result means that the tree accepted the move over the group;
    // the effect of the drop is checked below.
    ASSERT_TRUE(Solta(j, TTreeEstruturaPlCts::kMimeContas, No(j, S("5 - Aplicações"))));
    EXPECT_EQ(g->Modelo()->rowCount(), 7);
    // The counter holds the two dropped accounts until the save, after which it must be back at 0.
    EXPECT_EQ(j->ContadorArrasto(), 2);
    EXPECT_TRUE(j->bt_Ok->isEnabled());
    ASSERT_TRUE(j->bt_OkClick()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT string_agg(TITCTA || ':' || ORDCTA, ',' ORDER BY ORDCTA) FROM ZV_CTA WHERE SEQECT = '    917010'").toString(),
              S("Aplicação CDB:1,Caixa geral:2,CAIXA TITULOS:3"));
    EXPECT_EQ(j->ContadorArrasto(), 0);

    // Refused deletes, each with its text; the account stays.
    struct Caso {
        // The three accounts are held by different things: the system's own use, a corresponding
        // account of another account, and financial movements. The message is compared by its
        // beginning.
        const char *grupo, *conta, *mensagem;
    } casos[] = {
        {"3.1 - Compras", "3.1.1 - Mercadorias para revenda",
         "Aviso: Esta conta está sendo utilizada, portanto não pode ser excluída!\r\n"},
        {"6 - Contas internas", "6.1 - Contas a receber",
         "Aviso: Esta conta está sendo utilizada como conta a pagar/a receber correspondente pela conta \"Receitas de vendas a prazo\", portanto não pode ser excluída!"},
        {"1.2 - Bancos", "1.2.15 - CONTA BANCO - BB Agência Jardins",
         "Aviso: O registro não pode ser excluído por ter vinculo com a movimentação financeira."},
    };
    for (const Caso& c : casos) {
        Clica(j, No(j, S(c.grupo)));
        const int linha = Linha(j, S(c.conta));
        ASSERT_GE(linha, 0) << c.conta;
        g->setCurrentIndex(g->Modelo()->index(linha, 0));
        // Linha counts from 0 and SetRecNo from 1, hence the + 1. The grid's current cell and the
        // dataset's record are both set, so that they point at the same account when the delete
        // button is pressed.
        j->Dm()->qr_Ctas->SetRecNo(linha + 1);
        caixas.clear();
        // Answers the confirmation; left to the default No, the delete could stop there and the
        // refusal under test would not appear.
        respostas = {idYes};
        j->bt_ExcluirCtas->click();
        EXPECT_TRUE(Ultima().startsWith(S(c.mensagem))) << Ultima().toStdString();
        EXPECT_GE(Linha(j, S(c.conta)), 0);
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTA WHERE TITCTA IN ('Mercadorias para revenda', 'Contas a receber')").toInt(), 2);

    // A free account is deleted at once; the list drops it.
    Clica(j, No(j, QStringLiteral("1.2 - Bancos")));
    // The row inserted at the top has order 18 in group 917003, which gives it the code 1.2.18
    // here.
    const int livre = Linha(j, QStringLiteral("1.2.18 - Conta livre"));
    ASSERT_GE(livre, 0);
    j->Dm()->qr_Ctas->SetRecNo(livre + 1);
    respostas = {idYes};
    caixas.clear();
    j->bt_ExcluirCtas->click();
    // The confirmation being the last box shows that no refusal came after it. The row is then
    // gone from the table without pressing OK, and OK stays disabled because nothing is pending.
    EXPECT_EQ(Ultima(), S("Confirmação: Confirma a Exclusão da Conta?"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTA WHERE TITCTA = 'Conta livre'").toInt(), 0);
    EXPECT_LT(Linha(j, QStringLiteral("1.2.18 - Conta livre")), 0);
    EXPECT_FALSE(j->bt_Ok->isEnabled());

    // Ordered by code, descending: the corresponding account chosen afterwards is still written.
    Clica(j, No(j, QStringLiteral("3.1 - Compras")));
    j->OrDecrescente->trigger();
    ASSERT_EQ(Campo(j, 0, "TITCTA"), QStringLiteral("3.1.3 - Compras a prazo"));
    const int mercadorias = Linha(j, QStringLiteral("3.1.1 - Mercadorias para revenda"));
    // Descending order puts 3.1.3 at row 0 and 3.1.1 at row 2, so the edit falls on a row whose
    // position differs from its code order.
    ASSERT_EQ(mercadorias, 2);
    Celula(g, mercadorias, "TITVIN", QStringLiteral("6.1 - Contas a receber"));
    ASSERT_TRUE(j->bt_OkClick()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT FILVIN || trim(SEQVIN) || TIPVIN FROM ZV_CTA WHERE TITCTA = 'Mercadorias para revenda'").toString(),
              QStringLiteral("001917013N"));
}

TEST_F(PlanoNoPrograma, ConfiguracoesPorFilialComSaldoInicial)
{
    TfrmPlanoCtas* j = Abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    Clica(j, No(j, S("5 - Aplicações")));
    j->Dm()->qr_Ctas->First();
    ASSERT_TRUE(j->tsConfiguracoes->isEnabled());
    TZGrade* cfg = j->gdCTAXFIL;
    // The number of settings is read and not assumed; it is also the index of the row about to be
    // added.
    const int antes = cfg->Modelo()->rowCount();
    EXPECT_TRUE(j->Dm()->qr_CTAXFIL->FieldByName(QStringLiteral("SALDO_INICIAL_R")).Visible) << "numerary account";
    j->btIncluiCTAXFILClick();
    Celula(cfg, antes, "CODFIL", QStringLiteral("002"));
    Celula(cfg, antes, "SALDO_INICIAL_R", QStringLiteral("150,25"));
    // Posts the setting to the dataset before OK is checked and a second row is added.
    j->Dm()->qr_CTAXFIL->Post();
    EXPECT_TRUE(j->bt_Ok->isEnabled());
    // The same branch again.
    j->btIncluiCTAXFILClick();
    caixas.clear();
    Celula(cfg, antes + 1, "CODFIL", QStringLiteral("002"));
    ZVPrograma::Espera(20);
    EXPECT_EQ(Ultima(), S("Aviso: Filial já informada !"));
    // The duplicate row is dropped and the first setting for 002 stays, so the count is one above
    // the start and not two.
    EXPECT_EQ(cfg->Modelo()->rowCount(), antes + 1);
    ASSERT_TRUE(j->bt_OkClick()) << caixas.join(" | ").toStdString();
    // Typed with a decimal comma, "150,25" must reach the database as the number 150.25.
    EXPECT_EQ(Valor("SELECT SALDO_INICIAL_R FROM ZV_CTAXFIL WHERE SEQCTA = '    917011' AND CODFIL = '002'").toString(),
              QStringLiteral("150.25"));

    // A managerial account shows no initial balance.
    Clica(j, No(j, QStringLiteral("3.2 - Administrativas")));
    j->Dm()->qr_Ctas->First();
    EXPECT_FALSE(j->Dm()->qr_CTAXFIL->FieldByName(QStringLiteral("SALDO_INICIAL_R")).Visible);
}

TEST_F(PlanoNoPrograma, GravacaoAlinhaResumoEFalhaMantemEdicoes)
{
    // Reflected movements of "5.1 - Aplicação CDB": one on its side, one as counter-account.
    OutroUsuario("INSERT INTO TR_FIN (ORIGEM, CODFIL, SEQUEN, FILCTA, SEQCTA, TIPCTA, FILCRT, SEQCRT, TIPCRT, VLRLAN, FILORI, FILDES) VALUES"
                 " ('FIN', '001', '    926001', '001', '    917011', 'N', '001', '         2', 'G', 10, '001', '001'),"
                 " ('FIN', '001', '    926002', '001', '         2', 'G', '001', '    917011', 'N', -10, '001', '001')");
    TfrmPlanoCtas* j = Abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    Clica(j, No(j, S("5 - Aplicações")));
    Celula(j->gd_Ctas, 0, "FILNUM", QStringLiteral("002"));
    ASSERT_TRUE(j->bt_OkClick()) << caixas.join(" | ").toStdString();
    // The new branch goes to the side on which the account stands: 926001 has it as its own
    // account, so FILORI becomes 002; 926002 has it as counter-account, so FILDES does. The other
    // side keeps 001. The pattern starts with % because the keys are padded.
    EXPECT_EQ(Valor("SELECT string_agg(trim(SEQUEN) || ':' || FILORI || FILDES, ',' ORDER BY SEQUEN) FROM TR_FIN WHERE SEQUEN LIKE '%9260%'").toString(),
              QStringLiteral("926001:002001,926002:001002"));
    EXPECT_EQ(Valor("SELECT FILNUM FROM ZV_CTA WHERE TITCTA = 'Aplicação CDB'").toString(), QStringLiteral("002"));

    // A save the database refuses (a branch setting) undoes the summary, the account and the
    // setting in the database, and keeps what was typed on screen and pending.
    OutroUsuario("CREATE FUNCTION TG_TESTE_FALHA() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION 'recusado pelo teste'; END $$ LANGUAGE plpgsql;"
                 " CREATE TRIGGER TG_TESTE_FALHA BEFORE INSERT ON ZV_CTAXFIL FOR EACH ROW EXECUTE FUNCTION TG_TESTE_FALHA()");
    Clica(j, No(j, S("5 - Aplicações")));
    j->Dm()->qr_Ctas->First();
    Celula(j->gd_Ctas, 0, "FILNUM", QStringLiteral("003"));
    // The account edit is posted before the setting is added, so the failing save carries both
    // changes and the rollback can be checked on each.
    j->Dm()->qr_Ctas->Post();
    const int configuracoes = j->gdCTAXFIL->Modelo()->rowCount();
    j->btIncluiCTAXFILClick();
    Celula(j->gdCTAXFIL, configuracoes, "CODFIL", QStringLiteral("003"));
    caixas.clear();
    EXPECT_FALSE(j->bt_OkClick());
    EXPECT_TRUE(Ultima().startsWith(S("Erro: Erro na gravação. Dados serão recuperados desde a última gravação\r\n")))
        << Ultima().toStdString();
    EXPECT_TRUE(Ultima().contains(QStringLiteral("recusado pelo teste"))) << Ultima().toStdString();
    // These are the values of the first save: 003 reached neither the movements nor, below, the
    // account, although the trigger refuses just the insert of the setting.
    EXPECT_EQ(Valor("SELECT string_agg(FILORI || FILDES, ',' ORDER BY SEQUEN) FROM TR_FIN WHERE SEQUEN LIKE '%9260%'").toString(),
              QStringLiteral("002001,001002"));
    EXPECT_EQ(Valor("SELECT FILNUM FROM ZV_CTA WHERE TITCTA = 'Aplicação CDB'").toString(), QStringLiteral("002"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTAXFIL WHERE SEQCTA = '    917011' AND CODFIL = '003'").toInt(), 0);
    EXPECT_EQ(Campo(j, 0, "FILNUM"), QStringLiteral("003")) << "the typed branch stays pending";
    EXPECT_TRUE(ZVControles::Celula(j->gd_Ctas, 0, QStringLiteral("FILNUM")).data().toString().startsWith(QStringLiteral("003 (")))
        << "the typed branch stays on screen";
    ASSERT_EQ(j->gdCTAXFIL->Modelo()->rowCount(), configuracoes + 1) << "the typed setting stays on screen";
    EXPECT_TRUE(ZVControles::Celula(j->gdCTAXFIL, configuracoes, QStringLiteral("CODFIL")).data().toString().startsWith(QStringLiteral("003 (")));
    EXPECT_TRUE(j->bt_Ok->isEnabled());

    // The fault removed, the same edits are saved by the next OK.
    OutroUsuario("DROP TRIGGER TG_TESTE_FALHA ON ZV_CTAXFIL; DROP FUNCTION TG_TESTE_FALHA()");
    caixas.clear();
    // Nothing is typed again: the pending edits alone must be enough for this save to write 003 to
    // the movements, the account and the setting.
    ASSERT_TRUE(j->bt_OkClick()) << caixas.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT string_agg(FILORI || FILDES, ',' ORDER BY SEQUEN) FROM TR_FIN WHERE SEQUEN LIKE '%9260%'").toString(),
              QStringLiteral("003001,001003"));
    EXPECT_EQ(Valor("SELECT FILNUM FROM ZV_CTA WHERE TITCTA = 'Aplicação CDB'").toString(), QStringLiteral("003"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CTAXFIL WHERE SEQCTA = '    917011' AND CODFIL = '003'").toInt(), 1);
    EXPECT_FALSE(j->bt_Ok->isEnabled());
}

TEST_F(PlanoNoPrograma, FecharComAlteracoesPergunta)
{
    TfrmPlanoCtas* j = Abre();
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    // QPointer turns null when the window is destroyed, which tells a real close from a refused
    // one; j itself would be left dangling.
    QPointer<TfrmPlanoCtas> janela(j);
    Clica(j, No(j, S("5 - Aplicações")));
    Celula(j->gd_Ctas, 0, "CODEXT", QStringLiteral("Z9"));
    respostas = {idCancel};
    caixas.clear();
    FechaForm(j);
    ZVPrograma::Espera(20);
    // Cancel must keep the window alive with its edit; the test stops here otherwise, because the
    // second close uses j again.
    ASSERT_FALSE(janela.isNull());
    EXPECT_EQ(Ultima(), S("Aviso: Foram alterados dados.Deseja gravar as alterações antes de sair da tela?"));
    // Yes saves and closes in one go, so CODEXT is read from the table after the window is gone.
    respostas = {idYes};
    FechaForm(j);
    ZVPrograma::Espera(20);
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(Valor("SELECT CODEXT FROM ZV_CTA WHERE TITCTA = 'Aplicação CDB'").toString(), QStringLiteral("Z9"));
}
