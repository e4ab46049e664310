// The partner register driven as office staff use it, on the demo partners: a typed code
// loads the partner with its tab data, the search and the preselection lead to the same
// load, Novo takes the next code with the defaults (or opens the partner that already has
// the document), the person type and the marital status follow their rules on the row and
// its SPC row, and the gates refuse what the permissions do not allow.
#include "ZVTesteParceiro.h"
#include "ZVCGrade.h"
#include "ZVDCDPAR.h"
#include "ZVFAchaBase.h"
#include "ZVFCDPAR.h"
#include "ZVFVLDOC.h"
#include "ZVRtf.h"
#include "ZVTestDb.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUHistoricoParceiro.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

namespace {

// Partner 7, a married natural person, and partner 8, a legal person, are loaded one after the
// other in the same window, so the second half also proves that captions, tab names and the SPC
// label are set anew by each load and do not linger from the partner before.
TEST_F(CadastroParceiro, CodigoDigitadoCarregaOParceiroComOsDadosDasAbas)
{
    // A cancelled sale of the supplier does not make it a customer.
    Conexao()->ExecSQL("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, FLGEST) "
                       "VALUES ('001', '        93', '001', '     8', '2026-02-02 09:00:00', 'C')");
    ASSERT_TRUE(JanelaRegistrada("frmParceiro"));
    Abre();
    EXPECT_EQ(janela->windowTitle(), "Cadastro de Parceiros");
    EXPECT_FALSE(janela->Editando());
    EXPECT_FALSE(janela->DBNOMCLI->isEnabled()) << "data controls wait for a partner";
    EXPECT_TRUE(janela->btnProtege->isHidden());

    // Digita sets the text and emits editingFinished by hand, because QLineEdit does not emit that
    // signal on setText. The load runs inside the signal, so the row can be checked on the next
    // line without waiting.
    Digita("7");
    ASSERT_TRUE(janela->Editando());
    // The key is right-aligned to six characters: "7" becomes five blanks and the digit. SQL and
    // helpers in these tests must use that padded form, or they match no row.
    EXPECT_EQ(Cli("CODCLI"), "     7");
    EXPECT_EQ(janela->DBNOMCLI->text(), "JOAO");
    // isVisibleTo(janela) asks whether the label would show once the window does, taking hidden
    // parents between them into account. A widget on a tab page that is not current therefore
    // counts as not visible.
    EXPECT_TRUE(janela->lb_spc->isVisibleTo(janela)) << "an open SPC registration";
    EXPECT_EQ(Cli("CODENDERECO"), "001     7001    1");
    EXPECT_EQ(dm->Clientes->FieldByName("MEDATR").AsCurrency(), Currency::DoTexto("2.5"));
    EXPECT_EQ(Cli("ULTCOMFORMAT"), "15/01/2026");
    // OLDESTCIV keeps the marital status from before a change. Right after a load it equals the
    // current one, here 2 for "Casado(a)"; the marriage test further down sees it stay at 1 while
    // ESTCIV moves to 2.
    EXPECT_EQ(Cli("OLDESTCIV"), "2");
    EXPECT_TRUE(janela->ck_Cliente->isChecked());
    // While a partner is loaded, the code and the search are locked, so another partner is reached
    // through undo. Digita would get past the lock, since setText works on a disabled edit, which
    // is why the state is checked explicitly.
    EXPECT_FALSE(janela->EditCodigo->isEnabled());
    EXPECT_FALSE(janela->btnBusca->isEnabled());
    EXPECT_TRUE(janela->OkBtn->isEnabled());
    // Loading puts the SPC row in edit state together with the partner. Whoever ends the edit must
    // release both datasets, as the undo checks in the person type test require.
    EXPECT_EQ(dm->SPC->State(), TZDataSetState::dsEdit);
    EXPECT_EQ(dm->Enderecos->RecordCount(), 1);
    EXPECT_EQ(dm->Veiculo->RecordCount(), 1);
    EXPECT_EQ(janela->DBFLGTIP->currentText(), "Física");
    EXPECT_EQ(janela->DBESTCIV->currentText(), "Casado(a)");
    EXPECT_TRUE(janela->gbConjuge->isVisibleTo(janela));
    // The ampersand is the Qt shortcut mark and belongs to the text that tabText returns, so the
    // comparison must include it.
    EXPECT_EQ(janela->Fichario->tabText(4), "P&arentes");

    // Undo with nothing changed asks nothing; a cancelled sale does not make a customer.
    janela->btnDesfazClick();
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_FALSE(janela->Editando());
    Digita("8");
    EXPECT_FALSE(janela->ck_Cliente->isChecked());
    EXPECT_EQ(janela->DBFLGTIP->currentText(), "Jurídica");
    EXPECT_EQ(janela->lbNOMCLI->text(), "Razão Social:");
    EXPECT_EQ(janela->Fichario->tabText(3), "&Livre");
    EXPECT_FALSE(janela->lb_spc->isVisibleTo(janela)) << "the registration was excluded";
    EXPECT_TRUE(janela->DBPOREMP->isVisibleTo(janela));
}

// The menu opens the register by its component name, on the program's data module.
TEST_F(CadastroParceiro, AbertaPeloNomeDoMenu)
{
    // The name is given in lower case here and as "frmParceiro" in the test above, so the lookup
    // must ignore case. The factory gets a null parent, and the QPointer turns null when the
    // window is destroyed, which the last check relies on.
    QPointer<TfrmParceiro> w = qobject_cast<TfrmParceiro*>(FabricaJanela(QStringLiteral("frmparceiro"))(nullptr));
    ASSERT_TRUE(w);
    // Here the window works on the global data module, not on the fixture's dm. The fixture does
    // not know this window either: Digita cannot be used and TearDown would not close it, so the
    // test types and closes by itself.
    EXPECT_EQ(w->Dm(), dmParceiro);
    w->show();
    w->EditCodigo->setText("8");
    emit w->EditCodigo->editingFinished();
    EXPECT_TRUE(w->Editando());
    EXPECT_EQ(w->DBNOMCLI->text(), "D'AVILA");
    resposta = idNo;
    w->close();
    // A window that deletes itself later leaves a DeferredDelete event in the queue. Sending it
    // explicitly destroys the window now; without this step the QPointer would still be set, and a
    // window opened next would live beside the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w) << "freed when closed";
}

TEST_F(CadastroParceiro, CodigoInexistenteAvisaEFicaNavegando)
{
    Abre();
    Digita("4711");
    // The whole list is compared, so the notice must appear exactly once and no other may come
    // with it. Questions are collected in a separate list and would not show up here.
    EXPECT_EQ(mensagens, (QStringList{"Código não existe!"}));
    EXPECT_FALSE(janela->Editando());
    EXPECT_TRUE(janela->EditCodigo->isEnabled());
}

TEST_F(CadastroParceiro, ContadorDeEnderecosContaSoAFilialAtual)
{
    Conexao()->ExecSQL("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, TIPEND) VALUES "
                       "('001', '     8', '001', 4, 5), ('001', '     8', '002', 9, 5)");
    Abre();
    Digita("8");
    // Both inserted rows are listed for partner 8, but number 9 belongs to branch 002. At most
    // three of the four rows are of branch 001, so the answer 4 is the highest number in use there
    // and not a count of rows.
    EXPECT_EQ(janela->NumeroEndereco(), 4);
    EXPECT_EQ(dm->Enderecos->RecordCount(), 4);
}

TEST_F(CadastroParceiro, PreSelecaoAbreOParceiroENewComecaUmNovo)
{
    // The selection must be set before Abre, as the window takes it while opening. The code is
    // passed already padded to six characters.
    DefineParceiroSelecionado("001", "    11");
    Abre();
    EXPECT_EQ(Cli("NOMCLI"), "MARIANA");
    // If the selection stayed set, the next window opened would load the same partner again
    // instead of waiting for a code.
    EXPECT_TRUE(ObtemCodigoParceiroSelecionado().isEmpty()) << "the selection is used once";
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const int antes = Valor("SELECT COUNT(*) FROM ZV_CLI").toInt();
    DefineParceiroSelecionado("NEW", "NEW");
    Abre();
    EXPECT_TRUE(janela->NovoParceiro());
    EXPECT_EQ(dm->Clientes->State(), TZDataSetState::dsInsert);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CLI").toInt(), antes) << "nothing is written before the save";
}

TEST_F(CadastroParceiro, BuscaEscolheOParceiroNaPesquisa)
{
    // The script is registered before the click because the search runs to its end inside the
    // click: the partner is already loaded on the line that follows it.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        d.Digita("edNomeInicia", "MARIANA");
        d.Tecla(Qt::Key_F4);
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_Return);
    });
    Abre();
    janela->btnBusca->click();
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(Cli("CODCLI"), "    11");
    // The edit shows the code trimmed while the row keeps the padded key, so the two must not be
    // compared directly.
    EXPECT_EQ(janela->EditCodigo->text(), "11");
    EXPECT_FALSE(janela->btnBusca->isEnabled());
    // Undo is needed before the second search: btnBusca is disabled while a partner is loaded, and
    // click() on a disabled button does nothing.
    janela->btnDesfazClick();

    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.Tecla(Qt::Key_Escape); });
    janela->btnBusca->click();
    EXPECT_FALSE(janela->Editando());
    EXPECT_TRUE(janela->btnBusca->isEnabled()) << "cancelled, the search is offered again";
}

TEST_F(CadastroParceiro, NovoTomaOProximoCodigoComOsPadroes)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET IMP_CF_NF = 'T', CLI_CALL_C = 'T', CREDIT_SCORE = 'T'");
    Abre();
    janela->BtnNovo->click();
    ASSERT_TRUE(janela->Editando());
    EXPECT_TRUE(janela->NovoParceiro());
    const QString codigo = Cli("CODCLI");
    EXPECT_EQ(codigo.size(), 6);
    // The code is trimmed before it is read as a number. It has to lie above 99, the consumer's
    // code in the permission 222 test, so a new partner does not land among the low codes.
    EXPECT_GT(codigo.trimmed().toInt(), 99);
    EXPECT_EQ(Cli("FILCLI"), "001");
    // Pairs of a field and its expected default. All are compared as text, whatever the column's
    // type, and the loop goes on after a mismatch, printing the field name so that one run shows
    // every wrong default.
    const QList<QPair<const char*, QString>> padroes{
        {"EDICRE", "F"}, {"SIGNAT", "2"}, {"CODSEX", "0"}, {"FLGTIP", "0"}, {"ESTCIV", "1"}, {"CALL_C", "T"},
        {"ICM_CF", "T"}, {"GLOBAL", "I"}, {"SIMPLE", "F"}, {"ISECHE", "F"}, {"NAOSPC", "F"}, {"SEXCON", "0"},
        {"REPASE", "0"}, {"DENEGA", "1"}, {"ATUCUS", "T"}, {"NAODIV", "F"}, {"ESTRAN", "F"}, {"CODPAI", "1058"}};
    for (const auto& [campo, valor] : padroes)
        EXPECT_EQ(Cli(campo), valor) << campo;
    EXPECT_FALSE(dm->Clientes->FieldByName("DATOPE").IsNull());
    EXPECT_EQ(Spc("CONSPC"), "F");
    EXPECT_EQ(Spc("TEMAUT"), "F");
    EXPECT_EQ(dm->Enderecos->RecordCount(), 1) << "the first address";
    EXPECT_EQ(dm->Enderecos->FieldByName("DESEND").AsString(), "RESIDÊNCIA");
    EXPECT_EQ(dm->Enderecos->FieldByName("ENDCOB").AsString(), "T");
    EXPECT_EQ(janela->Fichario->currentWidget(), janela->tsIdentificacao);

    // Undo asks, because the new row holds changes.
    resposta = idNo;
    janela->btnDesfazClick();
    EXPECT_EQ(perguntas, (QStringList{"Foram alterados dados deste parceiro. Deseja abandonar estas alterações?"}));
    EXPECT_TRUE(janela->Editando());
    // The answer is read at the moment of the question, so changing it between two calls is
    // enough: with idNo the new partner stays in edit, with idYes the same call drops it.
    resposta = idYes;
    janela->btnDesfazClick();
    EXPECT_FALSE(janela->Editando());
    // The code was taken for a row that lived only in the dataset, so after the undo the table
    // must hold nothing under it.
    EXPECT_TRUE(Valor("SELECT COUNT(*) FROM ZV_CLI WHERE CODCLI = '" + codigo + "'").toInt() == 0);
}

TEST_F(CadastroParceiro, NovoRespeitaAsRegrasDeIntercambioEAPermissao1)
{
    // SetUp empties ZV_IED, so this row is the one exchange rule in force: INCLUI 'F' for 'CLI'
    // forbids new partners although the session holds every permission.
    Conexao()->ExecSQL("INSERT INTO ZV_IED (TABELA, INCLUI) VALUES ('CLI', 'F')");
    Abre();
    janela->BtnNovoClick();
    EXPECT_EQ(mensagens, (QStringList{"Não é possível incluir parceiros."}));
    EXPECT_FALSE(janela->Editando());
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QString permissoes(1000, QLatin1Char('S'));
    // The permission string counts from zero while permissions count from one: permission n sits
    // at index n - 1, so index 0 is permission 1. It is set before Abre because the button and the
    // notice are checked as soon as the window is open.
    permissoes[0] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    Abre();
    EXPECT_TRUE(janela->lb_aviso->isVisibleTo(janela));
    EXPECT_FALSE(janela->BtnNovo->isEnabled());
}

TEST_F(CadastroParceiro, DocumentoDeParceiroExistenteAbreEsseParceiro)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET CLIENTE_POR_DOC = 'T'");
    // The dialog is shown inside BtnNovoClick, so its answer has to be in place before the call.
    // The hook stays set until it is replaced, which is why each part of the test assigns its own.
    TfrmValidaDocumento::AoMostrar = [](TfrmValidaDocumento& d) {
        d.edNUMDOC->setText("39053344705");
        d.bt_OkClick();
    };
    Abre();
    janela->BtnNovoClick();
    ASSERT_TRUE(janela->Editando());
    EXPECT_FALSE(janela->NovoParceiro());
    EXPECT_EQ(Cli("CODCLI"), "    11");
    janela->btnDesfazClick();

    // A new document of a foreign country: a new natural person, ESTRAN 'T'.
    TfrmValidaDocumento::AoMostrar = [](TfrmValidaDocumento& d) {
        // setCurrentIndex does not count as a user's choice, so the change handler is called by
        // hand. The country comes before the document, so that the document is confirmed with the
        // foreign country already chosen.
        d.cb_PaisOrigem->setCurrentIndex(d.cb_PaisOrigem->findData("0639"));
        d.cb_PaisOrigemChange();
        d.edNUMDOC->setText("ARG1234567");
        d.bt_OkClick();
    };
    janela->BtnNovoClick();
    ASSERT_TRUE(janela->NovoParceiro());
    EXPECT_EQ(Cli("NUMDOC"), "ARG1234567");
    EXPECT_EQ(Cli("ESTRAN"), "T");
    EXPECT_EQ(Cli("CODPAI"), "0639");
    EXPECT_EQ(Cli("FLGTIP"), "0");
    // The new row holds changes, so undo asks here; the fixture's default answer idYes lets it go
    // on. With idNo the window would stay in edit and the next BtnNovoClick would start from the
    // wrong state.
    janela->btnDesfazClick();

    // A CNPJ starts a legal person.
    TfrmValidaDocumento::AoMostrar = [](TfrmValidaDocumento& d) {
        d.edNUMDOC->setText("11444777000161");
        d.bt_OkClick();
    };
    janela->BtnNovoClick();
    ASSERT_TRUE(janela->NovoParceiro());
    EXPECT_EQ(Cli("FLGTIP"), "1");
    EXPECT_EQ(janela->DBFLGTIP->currentText(), "Jurídica");
}

TEST_F(CadastroParceiro, TipoDePessoaEEstadoCivilMudamALinhaEOSpc)
{
    Abre();
    Digita("7");
    // The spouse's data must be there at the start, otherwise the checks for null after the change
    // of type would pass without anything having been cleared.
    ASSERT_EQ(Cli("CONJUG"), "ANA BEATRIZ");
    EXPECT_EQ(Spc("RGCONJ"), "123456789");

    // Escolhe finds the item by its stored value, not its caption, and then emits activated, which
    // setCurrentIndex alone does not do. The rules for the person type run in answer to that
    // signal.
    Escolhe(janela->DBFLGTIP, "1");
    EXPECT_EQ(Cli("FLGTIP"), "1");
    EXPECT_EQ(Cli("CODSEX"), "0");
    // A legal person has marital status 0, which is refused for a natural person, so going back to
    // type 0 further down must set it to 1.
    EXPECT_EQ(Cli("ESTCIV"), "0");
    EXPECT_TRUE(dm->Clientes->FieldByName("CONJUG").IsNull());
    EXPECT_TRUE(dm->Clientes->FieldByName("DOCCON").IsNull());
    EXPECT_EQ(Cli("SEXCON"), "0");
    EXPECT_TRUE(dm->SPC->FieldByName("RGCONJ").IsNull());
    EXPECT_TRUE(dm->SPC->FieldByName("SALBAC").IsNull());
    EXPECT_FALSE(janela->DBCODSEX->isVisibleTo(janela));
    EXPECT_EQ(janela->gbConjuge->title(), "Contato Principal:");
    EXPECT_EQ(janela->gbContatos->title(), "Demais Contatos");

    Escolhe(janela->DBFLGTIP, "4");
    EXPECT_EQ(janela->gbConjuge->title(), "Proprietário:");
    Escolhe(janela->DBFLGTIP, "2");
    EXPECT_EQ(Cli("DETTIP"), "O") << "an entity without type";
    EXPECT_EQ(Cli("ENTISE"), "T") << "an entity without the exemption flag is ticked";
    EXPECT_TRUE(janela->DBENTISE->isChecked());
    EXPECT_TRUE(janela->cb_TipoEntidade->isVisibleTo(janela));
    Escolhe(janela->DBFLGTIP, "1");
    EXPECT_EQ(Cli("ENTISE"), "F") << "unticked with the entity type";
    EXPECT_TRUE(dm->Clientes->FieldByName("DETTIP").IsNull());

    // Back to a natural person: single, then married with the spouse's sex opposite.
    Escolhe(janela->DBFLGTIP, "0");
    EXPECT_EQ(Cli("ESTCIV"), "1");
    EXPECT_EQ(janela->lbNOMCLI->text(), "Nome:");
    EXPECT_FALSE(janela->cb_TipoEntidade->isVisibleTo(janela));

    // Cancelling the partner drops the SPC change with it.
    resposta = idYes;
    janela->btnDesfazClick();
    // The SPC row is a dataset of its own. If its change survived the undo, a later save could
    // write the cleared RGCONJ over the stored 123456789.
    EXPECT_NE(dm->SPC->State(), TZDataSetState::dsEdit);
    EXPECT_FALSE(dm->SPC->UpdatesPending());
    EXPECT_EQ(Valor("SELECT RGCONJ FROM ZV_SPC WHERE CODCLI = '     7'").toString(), "123456789");

    // A single woman of undefined sex marries: the spouse's sex is the opposite.
    Digita("11");
    Escolhe(janela->DBCODSEX, "0");
    Escolhe(janela->DBESTCIV, "2");
    EXPECT_EQ(Cli("ESTCIV"), "2");
    EXPECT_EQ(Cli("OLDESTCIV"), "1");
    // Worked case: CODSEX is 0 when the status goes from 1 to 2, so SEXCON becomes 1. The sex is
    // chosen first because the marriage derives the spouse's sex from it.
    EXPECT_EQ(Cli("SEXCON"), "1");
    EXPECT_TRUE(janela->gbConjuge->isVisibleTo(janela));
    EXPECT_TRUE(janela->gbCodConjuge->isVisibleTo(janela));
    EXPECT_EQ(janela->gbContatos->title(), "Outros Parentes");

    Escolhe(janela->DBESTCIV, "0");
    EXPECT_EQ(mensagens.last(), "Pessoa Física não pode ter Estado Civil Indefinido!");
    EXPECT_EQ(titulos.last(), "Erro");
}

TEST_F(CadastroParceiro, ModoNomeCompletoJuntaESeparaONome)
{
    // The mode is configured before the window opens. Loading then joins first and last name with
    // a blank in NOMCLI and leaves ULTNOM null, so the surname is not held twice.
    Conexao()->ExecSQL("UPDATE ZV_CFG SET UNE_NOME_SOBRENOME = 'T'");
    Abre();
    Digita("7");
    EXPECT_TRUE(janela->NomeUnido());
    EXPECT_EQ(Cli("NOMCLI"), "JOAO SILVA");
    EXPECT_TRUE(dm->Clientes->FieldByName("ULTNOM").IsNull());
    EXPECT_EQ(janela->lbNOMCLI->text(), "Nome completo (Nome/Sobrenome):");
    EXPECT_FALSE(janela->DBULTNOM->isVisibleTo(janela));

    // The joined name applies to natural persons. Changing to a legal person must split "JOAO
    // SILVA" back into its two fields, or the surname would stay inside NOMCLI while the surname
    // edit is shown empty.
    Escolhe(janela->DBFLGTIP, "1");
    EXPECT_FALSE(janela->NomeUnido());
    EXPECT_EQ(Cli("NOMCLI"), "JOAO");
    EXPECT_EQ(Cli("ULTNOM"), "SILVA");
    EXPECT_TRUE(janela->DBULTNOM->isVisibleTo(janela));
}

TEST_F(CadastroParceiro, CodigoZeroEAFilialEOConsumidorPedePermissao222)
{
    Abre();
    Digita("0");
    EXPECT_EQ(janela->DBFLGTIP->currentText(), "Filial");
    EXPECT_EQ(Cli("FLGTIP"), "5");
    EXPECT_FALSE(janela->tsEnderecos->isEnabled());
    EXPECT_FALSE(janela->DBNOMCLI->isEnabled());
    EXPECT_TRUE(janela->DBCODNAE->isEnabled());
    EXPECT_TRUE(janela->DBVALOR1->isEnabled()) << "the credit limit is not summed from the limits";
    janela->btnDesfazClick();

    QString permissoes(1000, QLatin1Char('S'));
    // Index 221 is permission 222. The window stays open, so the check for code 99 also shows that
    // the permissions are looked up again when a partner is loaded.
    permissoes[221] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    Digita("99");
    EXPECT_FALSE(janela->PodeAlterarParceiro());
    EXPECT_FALSE(janela->DBNOMCLI->isEnabled());
    EXPECT_FALSE(janela->DBFLGTIP->isEnabled());
    // Undo must stay enabled even when the partner cannot be changed, since the code edit is
    // locked during a load and there would be no way back to it.
    EXPECT_TRUE(janela->OkBtn->isEnabled());
    EXPECT_TRUE(janela->btnDesfaz->isEnabled());
    EXPECT_FALSE(janela->Fichario->isTabVisible(janela->Fichario->indexOf(janela->tsVeiculos)));
}

TEST_F(CadastroParceiro, AbasRecusamSemPermissao)
{
    QString permissoes(1000, QLatin1Char('S'));
    for (int n : {158, 166, 167, 193, 198})
        permissoes[n - 1] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    Abre();
    Digita("7");
    // The page change is made first and then taken back: the refusal shows its message and returns
    // to the identification tab, so both the current page and the last message are checked.
    janela->Fichario->setCurrentWidget(janela->tsFinanceiro);
    EXPECT_EQ(janela->Fichario->currentWidget(), janela->tsIdentificacao);
    ASSERT_FALSE(mensagens.isEmpty());
    // The text lists the permissions the user does have on this tab, followed by the missing one.
    // The line ends are "\n\r", in that order, and must match exactly.
    EXPECT_EQ(mensagens.last(), "Usuário com as seguintes permissões: \n\r- Alterar plano padrão\n\r"
                                "- Alterar limite de CC\n\rporém, sem permissão para visualizar os dados financeiros.");
    EXPECT_EQ(titulos.last(), "Aviso Permissão");

    janela->Fichario->setCurrentWidget(janela->tsContaCorrente);
    EXPECT_EQ(janela->Fichario->currentWidget(), janela->tsIdentificacao);
    EXPECT_EQ(mensagens.last(), "Usuário com as seguintes permissões: \n\r- Altera Limite de C/C\n\r"
                                "porém, sem permissão para alterar os dados de conta corrente.");

    janela->Fichario->setCurrentWidget(janela->tsVeiculos);
    EXPECT_EQ(mensagens.last(), "Usuário sem permissão \"193 - Cadastrar veículos\" .");
    EXPECT_FALSE(janela->grVeiculos->isEnabled());
    janela->Fichario->setCurrentWidget(janela->tsBonus);
    EXPECT_EQ(mensagens.last(), "Usuário sem permissão \"198 - Alterar bônus\".");

    // A special partner's addresses need 157.
    permissoes[156] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    janela->btnDesfazClick();
    // The type is changed straight in the table, after the undo and before the next load, so
    // partner 10 is read as a special partner. Index 156 above is permission 157.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET FLGTIP = 3 WHERE CODCLI = '    10'");
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Abre();
    Digita("10");
    janela->Fichario->setCurrentWidget(janela->tsEnderecos);
    EXPECT_EQ(janela->Fichario->currentWidget(), janela->tsIdentificacao);
    EXPECT_EQ(mensagens.last(), "Usuário sem permissão para visualizar endereços de parceiros especiais.");
}

TEST_F(CadastroParceiro, HistoricoPelaAberturaRegistradaComPermissao323)
{
    QStringList aberturas;
    // The opener captures a local list by reference, so it must not outlive this test. It is
    // replaced further down, and TearDown clears the global hook.
    DefineAberturaHistoricoCadastro([&](const QString& f, const QString& c) {
        aberturas << f + c;
        return true;
    });
    Abre();
    Digita("11");
    janela->btHistorico->click();
    EXPECT_EQ(aberturas, (QStringList{"001    11"}));

    // An exception from the registered opener must end as a message inside the handler; if it
    // escaped, it would leave the click and fail the test.
    DefineAberturaHistoricoCadastro([](const QString&, const QString&) -> bool { throw Exception("falhou"); });
    janela->btHistoricoClick();
    EXPECT_EQ(mensagens.last(), "Não foi possível abrir o histórico !");

    QString permissoes(1000, QLatin1Char('S'));
    permissoes[322] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    // The handler is called directly and checks the permission itself. The opener that throws is
    // still registered, so getting the permission text proves that the check comes before the
    // opening. The button is disabled only from the next load on.
    janela->btHistoricoClick();
    EXPECT_EQ(mensagens.last(), "Usuário sem permissão 323 - Consultar Histórico de Parceiro.");
    janela->btnDesfazClick();
    Digita("11");
    EXPECT_FALSE(janela->btHistorico->isEnabled());
}

TEST_F(CadastroParceiro, FecharComAlteracoesPerguntaECancelarMantemAJanela)
{
    Abre();
    Digita("11");
    dm->Clientes->FieldByName("NOMTRA").SetValue("MARI C.");
    // Post moves the change into the dataset's pending updates and not into the table. That is
    // enough for the window to ask on closing, and the table still reads "MARI" at the end.
    dm->Clientes->Post();
    resposta = idCancel;
    janela->close();
    // Stops the test if the window was destroyed in spite of the cancel, since the next line would
    // go through a null pointer.
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(perguntas, (QStringList{"O arquivo de Clientes foi alterado. Deseja gravá-lo antes de sair da tela?"}));
    resposta = idNo;
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    EXPECT_EQ(Valor("SELECT NOMTRA FROM ZV_CLI WHERE CODCLI = '    11'").toString(), "MARI");
}

TEST_F(CadastroParceiro, ListaQueNaoAbreFechaAJanela)
{
    Conexao()->ExecSQL("ALTER TABLE TD_OCU RENAME TO TD_OCU_X");
    janela = new TfrmParceiro(nullptr, dm.get());
    janela->show();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The table gets its name back before the first ASSERT, which leaves the test when it fails.
    // The database is shared by the suite, so a table left renamed would break the tests that
    // follow.
    Conexao()->ExecSQL("ALTER TABLE TD_OCU_X RENAME TO TD_OCU");
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(mensagens.first().startsWith("Falha na abertura da tabela.")) << mensagens.first().toStdString();
    EXPECT_FALSE(janela);
}

TEST_F(CadastroParceiro, AnaliseDeCreditoVencidaZeraOLimite)
{
    // With a limit of 30 days, the analysis of partner 11, 31 days old, has expired and 800
    // becomes 0 on loading; that of partner 9, 10 days old, keeps its 900. ULTCOM is null in both,
    // so the analysis date is what tells them apart.
    Conexao()->ExecSQL("UPDATE ZV_CFG SET LIMDIA = 30");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET DATCRE = AGORA() - INTERVAL '31 days', ULTCOM = NULL, VALOR1 = 800, "
                       "EDICRE = 'T' WHERE CODCLI = '    11'");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET DATCRE = AGORA() - INTERVAL '10 days', ULTCOM = NULL, VALOR1 = 900, "
                       "EDICRE = 'T' WHERE CODCLI = '     9'");
    Abre();
    Digita("11");
    EXPECT_EQ(dm->Clientes->FieldByName("VALOR1").AsCurrency(), Currency());
    janela->btnDesfazClick();
    Digita("9");
    EXPECT_EQ(dm->Clientes->FieldByName("VALOR1").AsCurrency(), Currency(900));
}

TEST_F(CadastroParceiro, LimiteDoCreditScore)
{
    // JOAO: largest delay 6 days, one open registration: 100 - 30 - 10 = 60 points.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET EDICRE = 'F', VALOR1 = 1500 WHERE CODCLI = '     7'");
    // Opening the partner only shows the computed limit: 60 points at 10 each, the value SetUp
    // puts in CS_VALPONTO, give 600 while the table still holds 1500. AtualizaLimitesCreditScore
    // then writes 600, and 150, a quarter of it, in LIMPAR.
    ASSERT_TRUE(dm->AbreCliente("001", "     7"));
    EXPECT_EQ(dm->Clientes->FieldByName("VALOR1").AsCurrency(), Currency(600)) << "the score's limit, not the stored one";
    dm->AtualizaLimitesCreditScore("001", "     7");
    EXPECT_EQ(Valor("SELECT VALOR1 FROM ZV_CLI WHERE CODCLI = '     7'").toDouble(), 600.0);
    EXPECT_EQ(Valor("SELECT LIMPAR FROM ZV_CLI WHERE CODCLI = '     7'").toDouble(), 150.0);

    Conexao()->ExecSQL("UPDATE ZV_CFG SET CS_VALPONTO = -5");
    // 60 points at -5 would give -300. The limit stops at 0, and LIMPAR with it.
    dm->AtualizaLimitesCreditScore("001", "     7");
    EXPECT_EQ(Valor("SELECT VALOR1 FROM ZV_CLI WHERE CODCLI = '     7'").toDouble(), 0.0) << "negative becomes 0";
    EXPECT_EQ(Valor("SELECT LIMPAR FROM ZV_CLI WHERE CODCLI = '     7'").toDouble(), 0.0);

    Conexao()->ExecSQL("UPDATE ZV_CFG SET CS_VALPONTO = 10");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET EDICRE = 'T', VALOR1 = 1500 WHERE CODCLI = '     7'");
    ASSERT_TRUE(dm->AbreCliente("001", "     7"));
    dm->AtualizaLimitesCreditScore("001", "     7");
    EXPECT_EQ(Valor("SELECT VALOR1 FROM ZV_CLI WHERE CODCLI = '     7'").toDouble(), 1500.0) << "EDICRE 'T' writes nothing";
}

TEST_F(CadastroParceiro, OperacoesDaJanela)
{
    Conexao()->ExecSQL("INSERT INTO ZV_MUN (CODIGO, NOMCID, SIGEST) VALUES ('999999', 'SÃO JOSÉ D''ÁGUA', 'SC')");
    Conexao()->ExecSQL("INSERT INTO ZV_BAI (CODBAI, CODMUN, NOMBAI) VALUES ('999999', '999999', 'PRAIA D''OURO')");
    Conexao()->ExecSQL("INSERT INTO ZV_AVI (CODFIL, SEQUEN, PLACAS) VALUES ('001', 1, 'AVI1A23')");
    Conexao()->ExecSQL("INSERT INTO ZV_VXP (CODFIL, SEQUEN, PLACAS) VALUES ('001', 1, 'VXP1A23')");
    Abre();
    // The names match without regard to case or accents: "sao jose d'agua" finds "SÃO JOSÉ
    // D'ÁGUA". With "B" the district is looked for inside the given city and state, with "M" the
    // city alone is.
    EXPECT_TRUE(janela->ExisteLocalidade("B", "sao jose d'agua", "praia d'ouro", "sc")) << "an apostrophe still matches";
    EXPECT_TRUE(janela->ExisteLocalidade("B", "", "PRAIA D'OURO", "")) << "no city nor state: all municipalities";
    EXPECT_FALSE(janela->ExisteLocalidade("B", "SÃO JOSÉ D'ÁGUA", "CENTRO", "SC"));
    EXPECT_TRUE(janela->ExisteLocalidade("M", "São José d'Água", "", ""));
    EXPECT_FALSE(janela->ExisteLocalidade("M", "SÃO JOSÉ D'ÁGUA", "", "SP"));
    // The quote belongs to the name being looked for, so the text is compared as a whole and no
    // district has it.
    EXPECT_FALSE(janela->ExisteLocalidade("B", "x' OR '1'='1", "", ""));

    QString m;
    janela->MensagemInscricaoEstadual("110.042.490.114", "SP", m);
    EXPECT_EQ(m, "");
    janela->MensagemInscricaoEstadual("1100424", "SP", m);
    EXPECT_EQ(m, "Número de dígitos inválidos.");
    // m still holds the error of the call before, so the empty result also shows that a valid
    // registration clears the text. Dots are ignored in the first call, and "ISENTO" is accepted
    // without digits.
    janela->MensagemInscricaoEstadual("ISENTO", "SP", m);
    EXPECT_EQ(m, "");
    janela->MensagemInscricaoEstadual("110042490114", "", m);
    EXPECT_EQ(m, "CEP não informado.");

    // A plate with notices is refused outright, even though the answer is still idYes. A plate
    // with traffic records depends on the user's answer, and one with neither passes.
    EXPECT_FALSE(janela->PodeRemoverPlaca("AVI1A23"));
    EXPECT_EQ(mensagens.last(), "A placa AVI1A23 não pode ser excluída ou transferida porque possui aviso(s) lançado(s) para o motorista");
    resposta = idNo;
    EXPECT_FALSE(janela->PodeRemoverPlaca("VXP1A23"));
    EXPECT_EQ(perguntas.last(), "A placa VXP1A23 possui registro(s) de tráfego de veículos. Deseja transferí-la mesmo assim?");
    resposta = idYes;
    EXPECT_TRUE(janela->PodeRemoverPlaca("VXP1A23"));
    EXPECT_TRUE(janela->PodeRemoverPlaca("ABC1D23"));

    // A partner must be loaded first, because the user found by nickname is written to its PP_COD.
    // The nickname is read from the table in a fixed order, so the test does not depend on a
    // certain user name.
    Digita("11");
    const QString apelido = Valor("SELECT APEUSU FROM ZV_USU ORDER BY FILUSU, CODUSU LIMIT 1").toString();
    EXPECT_TRUE(janela->DefineUsuarioProspeccao(apelido));
    EXPECT_FALSE(Cli("PP_COD").isEmpty());
    EXPECT_FALSE(janela->DefineUsuarioProspeccao("NINGUEM"));
    EXPECT_TRUE(janela->PodeAlterarDocumentoContato());
    QString permissoes(1000, QLatin1Char('S'));
    permissoes[420] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    EXPECT_FALSE(janela->PodeAlterarDocumentoContato());
}

TEST_F(CadastroParceiro, TeclasDoCadastro)
{
    Abre();
    Digita("7");
    janela->DBNUMDOC->clear();
    janela->DBCODEXT->clear();
    // The filter works on key presses, so the text goes in through Teclas; setText would pass it
    // by. From "12a.3" the letter and the dot are dropped, leaving "123".
    Teclas(janela->DBNUMDOC, "12a.3");
    EXPECT_EQ(janela->DBNUMDOC->text(), "123") << "digits only";
    Teclas(janela->DBCODEXT, "A'B\\C");
    EXPECT_EQ(janela->DBCODEXT->text(), "ABC");
    // The identification takes no more digits than its column holds, and Ctrl+A selects it.
    const int coluna = Valor("SELECT CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS"
                             " WHERE TABLE_NAME = 'zv_cli' AND COLUMN_NAME = 'numdoc'").toInt();
    // A catalogue query that finds nothing reads as 0, and the length check below would then
    // compare against a meaningless width. The 28 digits typed must also exceed the column for the
    // cut to show.
    ASSERT_GT(coluna, 0);
    janela->DBNUMDOC->clear();
    janela->DBNUMDOC->setFocus();
    Teclas(janela->DBNUMDOC, QString(28, QLatin1Char('1')));
    EXPECT_EQ(janela->DBNUMDOC->text().size(), coluna);
    // Ctrl+A arrives with the control character 1 as its text, which is not a digit. The filter
    // has to let it through, or selecting everything would stop working in this edit.
    QKeyEvent todos(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(janela->DBNUMDOC, &todos);
    EXPECT_EQ(janela->DBNUMDOC->selectedText(), janela->DBNUMDOC->text());
}

// The observations are a rich-text note: shown as plain text, written back as RTF when
// changed; without permission 393 an existing partner's note stays read-only.
TEST_F(CadastroParceiro, ObservacoesEmRtfMostradasComoTexto)
{
    const QString rtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil Arial;}}\\pard\\f0\\fs20 "
                        "Paga em dia.\\par Prefer\\'eancia por boleto\\par}";
    // The note contains an apostrophe in its \'ea escape, so it is doubled for the SQL literal.
    // replace changes the string in place, hence the copy of the constant.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET OBSERV = '" + QString(rtf).replace("'", "''") + "' WHERE CODCLI = '    11'");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET OBSERV = 'Anotado a mao' WHERE CODCLI = '     9'");
    Abre();
    Digita("11");
    EXPECT_EQ(janela->DBOBSERV->toPlainText(), QString::fromUtf8("Paga em dia.\nPreferência por boleto"));
    EXPECT_FALSE(janela->DBOBSERV->isReadOnly());
    // Leaving the control is what writes its value to the row. As the text was not changed, the
    // original document must stay as it was, with its font table, and not be built anew from the
    // plain text.
    Sai(janela->DBOBSERV);
    EXPECT_EQ(Cli("OBSERV"), rtf) << "an untouched note keeps its document";

    // Braces delimit groups in RTF, so they have to be escaped when the note is written. The check
    // after the save reads the note back through TextoParaEditor, because the same text can be
    // written as RTF in more than one way.
    janela->DBOBSERV->setPlainText(QString::fromUtf8("Paga em dia.\nSó à vista {desde 2025}"));
    Sai(janela->DBOBSERV);
    EXPECT_TRUE(EhRtf(Cli("OBSERV")));
    GravaCliente();
    const QString gravado = Valor("SELECT OBSERV FROM ZV_CLI WHERE CODCLI = '    11'").toString();
    EXPECT_TRUE(EhRtf(gravado));
    EXPECT_EQ(TextoParaEditor(gravado), QString::fromUtf8("Paga em dia.\nSó à vista {desde 2025}"));
    janela->btnDesfazClick();

    // A plain note is shown as it is; without 393 it cannot be typed in, also after other
    // fields of the row changed.
    QString permissoes(1000, QLatin1Char('S'));
    permissoes[392] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    Digita("9");
    EXPECT_EQ(janela->DBOBSERV->toPlainText(), "Anotado a mao");
    EXPECT_TRUE(janela->DBOBSERV->isReadOnly());
    dm->Clientes->FieldByName("NOMTRA").SetValue("MARIA");
    EXPECT_TRUE(janela->DBOBSERV->isReadOnly());
}

// What the register only shows (payment record, last credit analysis, bonus sales) is not
// written back: values the database changed meanwhile survive the partner's save.
TEST_F(CadastroParceiro, ColunasSoDeLeituraNaoSaoGravadas)
{
    Abre();
    Digita("11");
    // The order matters: the partner is loaded first, then the table changes behind the window. A
    // save that wrote back every loaded column would put the old payment figures over these.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET TOTPAR = 40, TOTATR = 12, MAIATR = 9, VENBON = 321.5, "
                       "DATCRE = '2026-03-01' WHERE CODCLI = '    11'");
    dm->Clientes->FieldByName("NOMTRA").SetValue("MARI C.");
    GravaCliente();
    EXPECT_EQ(Valor("SELECT NOMTRA FROM ZV_CLI WHERE CODCLI = '    11'").toString(), "MARI C.");
    EXPECT_EQ(Valor("SELECT TOTPAR || '/' || TOTATR || '/' || MAIATR || '/' || VENBON || '/' || "
                    "TO_CHAR(DATCRE, 'YYYY-MM-DD') FROM ZV_CLI WHERE CODCLI = '    11'")
                  .toString(),
              "40/12/9/321.50/2026-03-01");
}

// The code edit takes digits only; Enter there loads the partner once and leaves the focus
// on the name; the spouse's mobile edits take digits; the discount types are listed and
// the bonus grid's class columns are titled from the configuration.
TEST_F(CadastroParceiro, CodigoSoDigitosConjugeEAbasDeBonus)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET CLASS1 = NULL, CLASS2 = 'Linha'");
    Abre();
    Teclas(janela->EditCodigo, "4x7 1a");
    // Blanks pass along with digits, so the padded form of a code can be typed too: from "4x7 1a"
    // only the letters are lost.
    EXPECT_EQ(janela->EditCodigo->text(), "47 1");
    janela->EditCodigo->setText("4711");
    janela->EditCodigo->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(janela->EditCodigo, &enter);
    // Enter and the loss of focus can both end the editing of a QLineEdit. A second run of the
    // rule would add a second message and make this list differ.
    EXPECT_EQ(mensagens, (QStringList{"Código não existe!"})) << "the exit rule runs once";

    janela->EditCodigo->setText("7");
    QApplication::sendEvent(janela->EditCodigo, &enter);
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(Cli("CODCLI"), "     7");
    janela->DBCELCON->clear();
    Teclas(janela->DBCELCON, "9a8-7");
    EXPECT_EQ(janela->DBCELCON->text(), "987");
    Sai(janela->DBCELCON);
    EXPECT_EQ(Cli("CELCON"), "987");
    EXPECT_GT(janela->DBTIPDES->count(), 0) << "the discount types";

    janela->Fichario->setCurrentWidget(janela->tsBonus);
    // Without a configured name the column falls back to "Classe 1 ", whose trailing blank is part
    // of the text; a configured one is used as it is.
    EXPECT_EQ(dm->qrBonus->FieldByName("CLASS1").DisplayLabel, "Classe 1 ");
    EXPECT_EQ(dm->qrBonus->FieldByName("CLASS2").DisplayLabel, "Linha");
}

} // namespace
