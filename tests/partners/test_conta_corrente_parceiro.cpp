// The current-account tab of the partner register, driven as a person does: limits,
// bearers per branch and billing days typed in their grids (duplicates dropped, refusals
// shown), the bearers checked by the save, the rows found in the database after the save
// and removed again in the right order; the duplicate-row check on its own.
#include "ZVTesteParceiro.h"

#include "ZVCGrade.h"
#include "ZVUDataSetModel.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Drives the current-account and credit tabs of the partner window through its widgets and grids,
// then compares the messages, the datasets and the stored rows with what is expected. The fixture
// first puts the settings and two partners, 7 and 11, into a known state by SQL; a test then adds
// its own rows, calls Abre to open the window and Digita to load a partner. Edits are posted to
// the datasets and reach the database only when the OK button saves them, so the SQL checks come
// after Ok. Messages pile up in one shared list, which a test clears before a step whose messages
// it wants alone. One test leaves the window out and calls the duplicate check directly. The codes
// in the two keys are padded on the left to six characters, while Digita takes them unpadded.
const QString ChaveJoao = QStringLiteral("FILCLI = '001' AND CODCLI = '     7'");
const QString ChaveMariana = QStringLiteral("FILCLI = '001' AND CODCLI = '    11'");

// Adds to the partner fixture the starting data these tests share and short helpers for saving,
// counting and adding a limit.
class ContaCorrenteParceiro : public CadastroParceiro {
protected:
    void SetUp() override
    {
        // The base preparation goes first so that the updates below have the last word on the
        // data.
        CadastroParceiro::SetUp();
        // There is no WHERE, so every row of ZV_CFG is changed. The tests call Abre after this,
        // and a test that needs another setting, such as CREDIT_SCORE, also writes it before Abre.
        Conexao()->ExecSQL("UPDATE ZV_CFG SET USADOC = 'F', VALIDA_NUMDOC = 'F', CLI_DATNAS = 'F', CLI_CODSEX = 'F', "
                           "CLI_ENDERE = 'F', CLI_BAIRRO = 'F', CLI_CODCEP = 'F', LIMCREDITO_SOMALIM = 'F'");
        Conexao()->ExecSQL("UPDATE ZV_CLI SET SIGNAT = 0, ISENTO = NULL, FILCON = NULL, CODCON = NULL WHERE " + ChaveJoao);
        // Only addresses of partner 11 whose ENDERE is null are filled, and COALESCE keeps a
        // TIPEND that is already there, giving 3 only to a null one.
        Conexao()->ExecSQL("UPDATE ZV_END SET TIPEND = COALESCE(TIPEND, 3), ENDERE = 'RUA DO PORTO', NUMERO = '1', "
                           "BAIRRO = 'CENTRO', NOMCID = 'SAO PAULO', SIGEST = 'SP', CODPAI = '1058', FLGNAC = 'F', "
                           "CODCEP = '01310', CODLOG = '100', CODIBG = 3550308 WHERE " + ChaveMariana + " AND ENDERE IS NULL");
        Conexao()->ExecSQL("UPDATE ZV_IPC SET VLRNUM = 0 WHERE ID_PCS IN (SELECT ID_PCS FROM ZV_PCS"
                           " WHERE NOMPCS IN ('OBRIG_EMAIL', 'OBRIG_CELULAR'))");
    }
    void Ok() { janela->OkBtn->click(); }
    int Conta(const QString& sql) { return Valor(sql).toInt(); }
    // A new limit of a type, typed in the grid and posted.
    void NovoLimite(const QString& tipo, const QString& limite)
    {
        // An empty type leaves the type cell untouched, so the row is posted without one; that is
        // how a test reaches the silent refusal. The checks on the row happen around the Post, so
        // the row may already be gone when this returns.
        janela->btIncluiLimite->click();
        if (!tipo.isEmpty())
            Celula(janela->grLimites, "DESCCC", tipo);
        Celula(janela->grLimites, "LIMCCC", limite);
        Celula(janela->grLimites, "CHVCOB", "B|2"); // the key the bearer list stores
        dm->qrlim->Post();
    }
};

// Follows one partner through two saves: limits, bearers and billing days are entered, the save is
// refused, the cause is corrected and the save repeated, then everything is loaded again and one
// limit is removed. Each stage starts from the rows the stage before it left, so the steps cannot
// be reordered.
TEST_F(ContaCorrenteParceiro, LimitesPortadoresEDiasDeFaturamentoDigitadosEGravados)
{
    // Bearer rows go before the limits they belong to. With the three tables empty for this
    // partner, the counts below are absolute numbers.
    Conexao()->ExecSQL("DELETE FROM ZV_LIMXFIL WHERE " + ChaveJoao);
    Conexao()->ExecSQL("DELETE FROM ZV_LIM WHERE " + ChaveJoao);
    Conexao()->ExecSQL("DELETE FROM ZV_DXC WHERE " + ChaveJoao);
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsContaCorrente);
    // The pointer is used again after the second Digita, so the test relies on a reload filling
    // the same dataset object.
    TZQuery* lim = dm->qrlim;

    // A new limit takes the partner's key, the first plan and address, no separate bills.
    NovoLimite("TipoConta 1", "500,00");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // ASSERT stops the test here because the lines below read the current row, which must exist.
    ASSERT_EQ(lim->RecordCount(), 1);
    EXPECT_EQ(Cli("CODCLI"), lim->FieldByName("CODCLI").AsString());
    EXPECT_EQ(lim->FieldByName("TIPCCC").AsString(), "1");
    // The three parts of the plan key are joined so that one comparison covers them all.
    EXPECT_EQ(lim->FieldByName("APEPGT").AsString() + lim->FieldByName("FILPGT").AsString()
                  + lim->FieldByName("CODPGT").AsString(),
              "3060001002");
    EXPECT_EQ(lim->FieldByName("FILCOB").AsString() + "/" + lim->FieldByName("ENDCOB").AsString(), "001/1");
    // The grid was given the single key B|2; it must arrive split as TIPCOB B and CODCOB 2.
    EXPECT_EQ(lim->FieldByName("TIPCOB").AsString() + lim->FieldByName("CODCOB").AsString(), "B2");
    EXPECT_EQ(lim->FieldByName("FATEND").AsString(), "F");

    // The same type again is dropped with the message; a limit without a type silently.
    NovoLimite("TipoConta 1", "200");
    EXPECT_EQ(mensagens, QStringList{"Limite de c/c já existe! Será apagado."});
    NovoLimite(QString(), "300");
    // The list was not cleared since the duplicate, so a size still at 1 shows that the limit
    // without a type added no message.
    EXPECT_EQ(mensagens.size(), 1);
    EXPECT_EQ(lim->RecordCount(), 1);
    NovoLimite("TipoConta 2", "250");
    ASSERT_EQ(lim->RecordCount(), 2);

    // The discount stays within 99,99 either way; the type of a saved row cannot change.
    mensagens.clear();
    // The current row is the type 2 limit just added. 100 and -100 are each refused with a message
    // and -5,5 is taken, typed with a comma and read back with a point.
    Celula(janela->grLimites, "DESCON", "100");
    Celula(janela->grLimites, "DESCON", "-100");
    Celula(janela->grLimites, "DESCON", "-5,5");
    EXPECT_EQ(mensagens, (QStringList{"O valor máximo para desconto é 99,99", "O valor mínimo para desconto é -99,99"}));
    EXPECT_EQ(lim->FieldByName("DESCON").AsString(), "-5.5");
    // Closes the edit of the discount before another limit is selected.
    lim->Post();

    // Bearers per branch: each limit shows its own; the same branch in two limits of the
    // partner is refused by the save, whatever their types.
    Seleciona(janela->grLimites, "TIPCCC", "1");
    ASSERT_TRUE(janela->tbPortadInclui->isEnabled());
    janela->tbPortadInclui->click();
    TZQuery* lxf = dm->qr_limxfil;
    EXPECT_EQ(lxf->FieldByName("FILIALCONSULTA").AsString(), "--");
    // The branch is filled in without being typed. Both bearers therefore start on 001, which is
    // the clash the save has to find.
    EXPECT_EQ(lxf->FieldByName("CODFIL").AsString(), "001");
    Celula(janela->grPortadorFil, "CODCOB", 1);
    lxf->Post();
    Seleciona(janela->grLimites, "TIPCCC", "2");
    // The body runs only if the type 2 limit shows rows, and then it fails; an empty list passes.
    for (int i = 0; i < lxf->RecordCount(); ++i)
        EXPECT_EQ(lxf->RecordCount(), 0);
    janela->tbPortadInclui->click();
    Celula(janela->grPortadorFil, "CODCOB", 2);
    lxf->Post();

    // Billing days: a day of the month clears the weekday; a repeated rule is dropped.
    janela->btIncluiFat->click();
    Celula(janela->gddatas, "DESCCC", "TipoConta 1");
    // The order matters: the weekday 3 is entered first so that entering day 15 has something to
    // clear.
    Celula(janela->gddatas, "DIASEM", "3");
    Celula(janela->gddatas, "DIAMES", "15");
    EXPECT_EQ(dm->qrdxc->FieldByName("DIASEM").AsInteger(), 0);
    dm->qrdxc->Post();
    janela->btIncluiFat->click();
    Celula(janela->gddatas, "DESCCC", "TipoConta 1");
    // No weekday is typed this time. The rule ends as type 1, weekday 0, day 15, the same as the
    // first one once its weekday was cleared.
    Celula(janela->gddatas, "DIAMES", "15");
    // Cleared just before the Post, so that only the message of the duplicate check is compared.
    mensagens.clear();
    dm->qrdxc->Post();
    EXPECT_EQ(mensagens, QStringList{"Data de vencimento de faturamento já existe! Será apagado."});
    EXPECT_EQ(dm->qrdxc->RecordCount(), 1);

    mensagens.clear();
    Ok();
    EXPECT_EQ(mensagens.join(" | ").toStdString(),
              "\n\rNão é possível ter mais de um portador (Limites da C/C) por filial! (Banco do Brasil).");
    EXPECT_TRUE(janela->Editando());
    // The table was emptied for this partner at the start, so 0 shows that the refused save wrote
    // no limit, and the window stays in edit mode.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_LIM WHERE " + ChaveJoao), 0);

    // The second bearer moved to the other branch: saved.
    Seleciona(janela->grLimites, "TIPCCC", "2");
    ASSERT_EQ(lxf->RecordCount(), 1);
    Celula(janela->grPortadorFil, "CODFIL", "002");
    lxf->Post();
    mensagens.clear();
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(janela->Editando());
    // Ordering inside the aggregate makes the text independent of row order. A null field would
    // make its whole row null and drop it from the text, so 0.00 also shows that the discount
    // nobody typed was stored as zero.
    EXPECT_EQ(Valor("SELECT STRING_AGG(TIPCCC || ':' || LIMCCC || ':' || DESCON || ':' || CODCOB, ' ' ORDER BY TIPCCC)"
                    " FROM ZV_LIM WHERE " + ChaveJoao)
                  .toString(),
              "1:500.00:0.00:2 2:250.00:-5.50:2");
    // Rows without a SEQUEN are left out, so both bearers appear only if the save numbered them.
    EXPECT_EQ(Valor("SELECT STRING_AGG(TIPCCC || ':' || CODFIL || ':' || CODCOB, ' ' ORDER BY TIPCCC) FROM ZV_LIMXFIL"
                    " WHERE SEQUEN IS NOT NULL AND " + ChaveJoao)
                  .toString(),
              "1:001:1 2:002:2");
    // Reads as branch 001, type 1, weekday 0, day 15; the branch was never typed.
    EXPECT_EQ(Valor("SELECT CODFIL || ':' || CODCCC || ':' || DIASEM || ':' || DIAMES FROM ZV_DXC WHERE " + ChaveJoao)
                  .toString(),
              "001:1:0:15");

    // Opened again: a saved bearer's branch cannot change; a limit with bearers cannot go.
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsContaCorrente);
    ASSERT_EQ(lim->RecordCount(), 2);
    Seleciona(janela->grLimites, "TIPCCC", "2");
    ASSERT_EQ(lxf->RecordCount(), 1);
    // The Post is accepted by the dataset; the refusal comes from the check called below, which
    // returns its text instead of showing it.
    Celula(janela->grPortadorFil, "CODFIL", "003");
    lxf->Post();
    mensagens.clear();
    EXPECT_EQ(janela->ValidaPortadoresFilial().toStdString(),
              "\n\rNão é possível alterar filial do portador! (Depósito Antigo - Banco do Brasil).");
    // Drops the refused branch change before the deletions are tried.
    lxf->CancelUpdates();
    lxf->Refiltra();
    janela->btExcluiLimite->click();
    EXPECT_EQ(mensagens, QStringList{"Para excluir o limite primeiro exclua os seus portadores!"});
    EXPECT_EQ(lim->RecordCount(), 2);
    // The bearer goes first, then the same click on the limit that was refused above succeeds.
    janela->tbExcluirPortad->click();
    janela->btExcluiLimite->click();
    EXPECT_EQ(lim->RecordCount(), 1);
    mensagens.clear();
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Only type 1 is left in both tables, so the save carried the deletion of the limit and of its
    // bearer to the database.
    EXPECT_EQ(Valor("SELECT STRING_AGG(CAST(TIPCCC AS VARCHAR), ',') FROM ZV_LIM WHERE " + ChaveJoao).toString(), "1");
    EXPECT_EQ(Valor("SELECT STRING_AGG(CAST(TIPCCC AS VARCHAR), ',') FROM ZV_LIMXFIL WHERE " + ChaveJoao).toString(), "1");
}

// Two addresses of one type and two bearers of one name: the row chosen in the grid's list
// is the one stored, and shown again after the reload.
TEST_F(ContaCorrenteParceiro, EnderecoEPortadorEscolhidosPelaChave)
{
    Conexao()->ExecSQL("DELETE FROM ZV_LIMXFIL WHERE " + ChaveJoao);
    Conexao()->ExecSQL("DELETE FROM ZV_LIM WHERE " + ChaveJoao);
    // Two more addresses of a type that may repeat.
    const QString tipend = Valor("SELECT MIN(CODTAB) FROM TD_END WHERE DUPEND = 'T'").toString();
    // The type is joined into the SQL below, where an empty value would break the statement.
    ASSERT_FALSE(tipend.isEmpty());
    // A temporary copy carries over every column of address 1 without naming them. Its number is
    // set to 2 and then 3 before each insert, so the two new addresses differ only in NUMEND.
    Conexao()->ExecSQL("CREATE TEMP TABLE OUTRO_END AS SELECT * FROM ZV_END WHERE " + ChaveJoao + " AND NUMEND = 1");
    Conexao()->ExecSQL("UPDATE OUTRO_END SET NUMEND = 2, TIPEND = " + tipend);
    Conexao()->ExecSQL("INSERT INTO ZV_END SELECT * FROM OUTRO_END");
    Conexao()->ExecSQL("UPDATE OUTRO_END SET NUMEND = 3");
    Conexao()->ExecSQL("INSERT INTO ZV_END SELECT * FROM OUTRO_END");
    // Gives a second bearer a name already in use, so only the type and code, P and 5, tell the
    // two apart.
    Conexao()->ExecSQL("INSERT INTO TD_COB (CODTAB, DESCOB, COBATI, TIPCOB, GERTIT) VALUES (5, 'Banco do Brasil', 'T', 'P', 'F')");
    const QString tipo = Valor("SELECT DESEND FROM TD_END WHERE CODTAB = " + tipend).toString();
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsContaCorrente);
    TZQuery* lim = dm->qrlim;
    janela->btIncluiLimite->click();
    Celula(janela->grLimites, "DESCCC", "TipoConta 1");
    Celula(janela->grLimites, "LIMCCC", "100");
    // The text in brackets is branch and address number. Addresses 2 and 3 share the type name, so
    // a lookup by name alone could store the wrong one.
    EscolheNaCelula(janela->grLimites, "CHVEND", tipo + " (001/3)");
    EscolheNaCelula(janela->grLimites, "CHVCOB", "Banco do Brasil (P/5)");
    // The descriptions must follow the choice at once, before the row is posted.
    EXPECT_EQ(lim->FieldByName("DESEND").AsString(), tipo);
    EXPECT_EQ(lim->FieldByName("DESCOB").AsString(), "Banco do Brasil");
    lim->Post();
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT FILCOB || '/' || ENDCOB || ' ' || TIPCOB || '/' || CODCOB FROM ZV_LIM WHERE " + ChaveJoao)
                  .toString(),
              "001/3 P/5");

    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsContaCorrente);
    ASSERT_EQ(lim->RecordCount(), 1);
    // Read through the grid's model, as the user sees it: the stored 001/3 and P/5 must turn back
    // into the same labels that were chosen.
    QAbstractItemModel* m = janela->grLimites->model();
    EXPECT_EQ(m->index(0, ColunaDoCampo(janela->grLimites, "CHVEND")).data().toString(), tipo + " (001/3)");
    EXPECT_EQ(m->index(0, ColunaDoCampo(janela->grLimites, "CHVCOB")).data().toString(), "Banco do Brasil (P/5)");
}

// Tries one forbidden action after another on partner 11 and checks after each that the message is
// the expected one and that the data stayed as it was.
TEST_F(ContaCorrenteParceiro, RecusasDaAbaDeContaCorrente)
{
    Abre();
    Digita("11");
    janela->Fichario->setCurrentWidget(janela->tsContaCorrente);
    TZQuery* lim = dm->qrlim;
    // Nothing is inserted by this test, so these rows must come from the prepared data.
    ASSERT_EQ(lim->RecordCount(), 1);
    EXPECT_EQ(lim->FieldByName("DESCOB").AsString(), "Banco do Brasil");
    EXPECT_EQ(lim->FieldByName("VSALDO").AsString(), "120.5");
    EXPECT_EQ(dm->qr_limxfil->RecordCount(), 1);
    EXPECT_EQ(dm->qrdxc->RecordCount(), 1);
    EXPECT_EQ(dm->qrfxc->RecordCount(), 1);

    // The type of a saved limit is fixed: the row's other changes go with the refusal.
    Celula(janela->grLimites, "OBSERV", "mudou");
    Celula(janela->grLimites, "DESCCC", "TipoConta 2");
    EXPECT_EQ(mensagens, QStringList{"Este campo não pode ser alterado!"});
    EXPECT_EQ(lim->FieldByName("TIPCCC").AsString(), "1");
    EXPECT_EQ(lim->FieldByName("OBSERV").AsString(), "");
    EXPECT_EQ(lim->State(), TZDataSetState::dsBrowse);

    // A limit whose account has entries stays.
    mensagens.clear();
    // The bearer is removed first; otherwise the refusal about bearers would come instead of the
    // one tested here.
    janela->tbExcluirPortad->click();
    janela->btExcluiLimite->click();
    EXPECT_EQ(mensagens, QStringList{"Não é possível apagar!"});
    EXPECT_EQ(lim->RecordCount(), 1);

    // Grouped billing needs a linked partner.
    mensagens.clear();
    janela->DBGLOBAL->setCurrentIndex(janela->DBGLOBAL->findData("G"));
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is sent by hand.
    emit janela->DBGLOBAL->activated(janela->DBGLOBAL->currentIndex());
    EXPECT_EQ(mensagens, QStringList{"Para utilizar essa opção, deve-se informar na guia Financeiro a opção Vinculado a."});
    // Both the record and the box must return to I; checking one would miss a screen that
    // disagrees with the data.
    EXPECT_EQ(Cli("GLOBAL"), "I");
    EXPECT_EQ(janela->DBGLOBAL->currentData().toString(), "I");

    // Without the permissions nothing is added.
    mensagens.clear();
    QString permissoes(1000, QLatin1Char('S'));
    // Permission n sits at index n - 1, so index 44 is permission 45 and index 158 is permission
    // 159.
    permissoes[44] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    janela->btIncluiLimite->click();
    // Permission 45 is given back so that the second message can come only from 159.
    permissoes[44] = QLatin1Char('S');
    permissoes[158] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    janela->btIncluiLimite->click();
    EXPECT_EQ(mensagens, (QStringList{"Usuário sem permissão 45-Altera Limite de C/C.",
                                      "Usuário sem permissão 159-Alterar Dados Financeiros e de Conta Corrente."}));
    EXPECT_EQ(lim->RecordCount(), 1);
}

// The check on its own, over the billing days of a partner: what it keeps, reverts and says.
TEST_F(ContaCorrenteParceiro, VerificaRegistroDuplicadoReverteOQueNaoFica)
{
    // The window is not opened here; the key is set and the dataset loaded directly.
    dm->DefineChave("001", "    11");
    dm->Reabre(dm->qrdxc);
    TZQuery* q = dm->qrdxc;
    const QStringList chaves{"DIASEM", "DIAMES", "CODCCC"};
    // Appends and posts a rule, then runs the check on it. The result is true when the row stays
    // and false when it is dropped.
    const auto nova = [&](const QVariant& tipo, int diames) {
        q->Append();
        q->FieldByName("CODFIL").SetValue("001");
        q->FieldByName("FILCLI").SetValue("001");
        q->FieldByName("CODCLI").SetValue("    11");
        q->FieldByName("DIASEM").SetValue(0);
        q->FieldByName("DIAMES").SetValue(diames);
        q->FieldByName("CODCCC").SetValue(tipo);
        q->Post();
        return dm->VerificaRegistroDuplicado(q, chaves, {}, "Regra");
    };
    // Differs from the existing rule only in the type, so it is no duplicate: all three key fields
    // must match.
    EXPECT_TRUE(nova(2, 10));
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_FALSE(nova(QVariant(), 11)) << "no type";
    EXPECT_TRUE(mensagens.isEmpty());
    // Weekday 0, day 10 and type 1 are already there. The text passed as the last argument becomes
    // the start of the message.
    EXPECT_FALSE(nova(1, 10)) << "the demo rule again";
    EXPECT_EQ(mensagens, QStringList{"Regra já existe! Será apagado."});
    EXPECT_EQ(q->RecordCount(), 2);

    // A saved row edited to repeat another gets its values back.
    ASSERT_TRUE(q->Locate("CODCCC", 1));
    q->Edit();
    q->FieldByName("CODCCC").SetValue(2);
    q->Post();
    EXPECT_FALSE(dm->VerificaRegistroDuplicado(q, chaves, {}, "Regra"));
    QStringList tipos;
    for (q->First(); !q->Eof(); q->Next())
        tipos << q->FieldByName("CODCCC").AsString();
    // Sorted because the order of the rows in the dataset is not part of what is tested.
    tipos.sort();
    EXPECT_EQ(tipos, (QStringList{"1", "2"}));
}

TEST_F(ContaCorrenteParceiro, CreditScoreMostraPontosSugestoesEValorComprometido)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET CREDIT_SCORE = 'T'");
    // EDICRE T marks a limit entered by hand, so the 1000 written here is the one the amounts
    // below are worked out from.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET EDICRE = 'T', VALOR1 = 1000, LIMPAR = 200 WHERE " + ChaveMariana);
    Abre();
    Digita("11");
    ASSERT_TRUE(janela->Fichario->isTabVisible(janela->Fichario->indexOf(janela->tsCreditScore)));
    janela->Fichario->setCurrentWidget(janela->tsCreditScore);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    QTreeWidget* t = janela->tvPontos;
    ASSERT_EQ(t->topLevelItemCount(), 2);
    EXPECT_EQ(t->topLevelItem(0)->text(0), "Dados cadastrais (25)");
    ASSERT_EQ(t->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(t->topLevelItem(0)->child(0)->text(0), "Idade entre 30 e 40 anos (15)");
    EXPECT_EQ(t->topLevelItem(1)->text(0), "Histórico compras na empresa") << "shown without a sum";
    EXPECT_EQ(t->topLevelItem(1)->child(1)->text(0), "Cliente há mais de 5 anos (5)");
    EXPECT_TRUE(janela->DBSugestoes->toPlainText().contains("Informar a empresa onde trabalha."));
    EXPECT_EQ(janela->DBLIMCOM->text(), "120,50");
    // The available amount is the limit less the committed part: 1000 - 120,50 = 879,50.
    EXPECT_EQ(janela->DBLIMDIS->text(), "879,50");
    EXPECT_TRUE(janela->DBPRECOM->text().isEmpty());

    // Another partner without points and without CPF: both told, the tab still filled.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET NUMDOC = NULL WHERE " + ChaveJoao);
    // Leaves partner 11 before another code is typed.
    janela->btnDesfaz->click();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsCreditScore);
    // The list was empty at the earlier check and has not been cleared since, so these two
    // messages, in this order, all come from loading partner 7 and opening its tab.
    EXPECT_EQ(mensagens, (QStringList{"Não há dados de Pontos para este Parceiro", "O campo CPF deve ser preenchido."}));
    EXPECT_EQ(janela->tvPontos->topLevelItemCount(), 0);
    EXPECT_TRUE(janela->DBSugestoes->toPlainText().contains("Informar o CPF."));
    EXPECT_EQ(janela->DBLIMCOM->text(), "0,00");
}

// Checks that the manual mark is set by a changed value and not by merely leaving the field.
TEST_F(ContaCorrenteParceiro, LimiteDigitadoMarcaCreditoManual)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET CREDIT_SCORE = 'T'");
    // The stored limit is 1 so that it cannot be mistaken for the 1000 expected after loading.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET EDICRE = 'F', VALOR1 = 1, MAIATR = 0 WHERE " + ChaveMariana);
    Abre();
    Digita("11");
    EXPECT_EQ(Cli("VALOR1"), "1000") << "the score's limit, not the stored one";
    const auto digita = [&](const QString& texto) {
        janela->DBVALOR1->setFocus();
        janela->DBVALOR1->setText(texto);
        // setText resets the modified flag, and unlike real typing it does not lead to
        // editingFinished, so both are supplied by hand.
        janela->DBVALOR1->setModified(true);
        Sai(janela->DBVALOR1);
        emit janela->DBVALOR1->editingFinished();
    };
    digita("1000");
    EXPECT_EQ(Cli("EDICRE"), "F") << "the loaded value typed again";
    // 1500 differs from the loaded 1000, so the mark changes from F to T and the check box
    // follows.
    digita("1500");
    EXPECT_EQ(Cli("EDICRE"), "T");
    EXPECT_TRUE(janela->DBEDICRE->isChecked());
    janela->OkBtn->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT EDICRE || ':' || VALOR1 FROM ZV_CLI WHERE " + ChaveMariana).toString(), "T:1500.00");
}

// The credit controls beside the limit: the bureau's collection and the denial chosen and
// saved; the history and the last analysis shown; the collection box follows permission 378.
TEST_F(ContaCorrenteParceiro, ControlesDeCreditoGravadosEHistoricoMostrado)
{
    // Gives every value compared below a known start; the collection box begins cleared and DENEGA
    // begins at 1, shown as Não.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET NAOSPC = 'F', DENEGA = 1, TOTPAR = 8, TOTATR = 6, MAIATR = 4, "
                       "ULTCOM = DATE '2026-03-10', DATCRE = DATE '2026-02-01' WHERE " + ChaveMariana);
    Abre();
    Digita("11");
    EXPECT_FALSE(janela->cb_CobSpc->isChecked());
    EXPECT_EQ(janela->db_ClienteDenegado->currentText(), "Não");
    EXPECT_EQ(janela->DBNAODIV->toolTip(), "Não apresenta as restrições");
    const QStringList historico{janela->edTOTPAR->text(), janela->edTOTATR->text(), janela->edMAIATR->text(),
                                janela->edULTCOM->text(), janela->dt_DATCRE->text()};
    // The dates were written year first and must be shown day first.
    EXPECT_EQ(historico, (QStringList{"8", "6", "4", "10/03/2026", "01/02/2026"}));
    // MEDATR is not among the values set above, so only its presence is checked.
    EXPECT_FALSE(janela->edMEDATR->text().isEmpty());

    ASSERT_TRUE(janela->cb_CobSpc->isEnabled());
    janela->cb_CobSpc->click();
    Escolhe(janela->db_ClienteDenegado, "3");
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT NAOSPC || ':' || DENEGA FROM ZV_CLI WHERE " + ChaveMariana).toString(), "T:3");

    QString permissoes(1000, QLatin1Char('S'));
    // Index 377 is permission 378. It is taken away before the partner is loaded again, so the
    // load applies it: the box still shows the saved T but can no longer be changed.
    permissoes[377] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    Digita("11");
    EXPECT_TRUE(janela->cb_CobSpc->isChecked());
    EXPECT_EQ(janela->db_ClienteDenegado->currentText(), "Sim. Permitir Vendas.");
    EXPECT_FALSE(janela->cb_CobSpc->isEnabled()) << "without permission 378";
    EXPECT_FALSE(janela->DBVALOR1->isEnabled());
}

} // namespace
