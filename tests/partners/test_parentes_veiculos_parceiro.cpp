// The partner register's contacts, spouse link, credit-bureau flags and vehicles, driven as a
// person does and checked in the database after the save.
#include "ZVTesteParceiro.h"

#include "ZVCGrade.h"
#include "ZVUDataSetModel.h"
#include "ZVUServidor.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// A bare condition that the tests append after WHERE. CODCLI is stored right-aligned to six
// characters, so code 7 is five spaces and a 7; an unpadded '7' would match no row.
const QString ChaveJoao = QStringLiteral("FILCLI = '001' AND CODCLI = '     7'");

// Each test works through the window and then reads the result twice: from the open datasets, and
// from the tables after Ok(). Messages, their titles and questions gather in mensagens, titulos
// and perguntas, and resposta holds the answer the next question gets.
class ParentesVeiculosParceiro : public CadastroParceiro {
protected:
    void SetUp() override
    {
        CadastroParceiro::SetUp();
        // The tests compare mensagens with exact lists, and most expect it empty after Ok(). A
        // message about a field they leave unfilled would break them, so these settings are turned
        // off, in every row of ZV_CFG since there is no WHERE.
        Conexao()->ExecSQL("UPDATE ZV_CFG SET USADOC = 'F', VALIDA_NUMDOC = 'F', CLI_DATNAS = 'F', CLI_CODSEX = 'F', "
                           "CLI_ENDERE = 'F', CLI_BAIRRO = 'F', CLI_CODCEP = 'F', LIMCREDITO_SOMALIM = 'F', "
                           "CLI_CONTAT = 'F', CLI_CONJUG = 'F'");
        // Undoes what the tests here leave on partner 7: one sets CONBOL to 2 and another saves a
        // spouse in FILCON and CODCON. Without this the result would depend on the order in which
        // the tests run.
        Conexao()->ExecSQL("UPDATE ZV_CLI SET SIGNAT = 0, ISENTO = NULL, FILCON = NULL, CODCON = NULL, CONBOL = NULL WHERE "
                           + ChaveJoao);
        Conexao()->ExecSQL("UPDATE ZV_IPC SET VLRNUM = 0 WHERE ID_PCS IN (SELECT ID_PCS FROM ZV_PCS"
                           " WHERE NOMPCS IN ('OBRIG_EMAIL', 'OBRIG_CELULAR'))");
    }
    void Ok() { janela->OkBtn->click(); }
    // The spouse's code typed and left.
    void CodigoConjuge(const QString& codigo)
    {
        janela->DBFILCON->setText("001");
        janela->DBCODCON->setText(codigo);
        // QLineEdit::setText clears the modified flag, so the flag has to be set after the text.
        // Setting it first would leave the field looking untouched.
        janela->DBCODCON->setModified(true);
        // setText does not emit editingFinished, so the signal is sent by hand to stand for
        // leaving the field.
        emit janela->DBCODCON->editingFinished();
    }
};

TEST_F(ParentesVeiculosParceiro, ContatosNumeradosVerificadosEGravados)
{
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsParentes);
    TZQuery* par = dm->Parentes;
    janela->btIncluiContato->click();
    Celula(janela->grParentes, "GRAU", "Filho(a)");
    EXPECT_EQ(mensagens, QStringList{"Nome do Contato deve ser preenchido"});
    // The list keeps growing until it is cleared, so each exact comparison needs a clear before
    // the steps it covers.
    mensagens.clear();
    Celula(janela->grParentes, "CONTAT", "MARIA PEREIRA");
    Celula(janela->grParentes, "E_MAIL", "maria.com");
    Celula(janela->grParentes, "RETPRO", "T");
    Celula(janela->grParentes, "GRAU", "Filho(a)");
    EXPECT_EQ(mensagens, (QStringList{"O endereço de e-mail digitado não é válido.",
                                      "Não é permitido marcar Retira Produto em parentes de pessoa física."}));
    // The two refused values end differently: the address goes back to null, while RETPRO becomes
    // an explicit 'F'.
    EXPECT_TRUE(par->FieldByName("E_MAIL").IsNull());
    EXPECT_EQ(par->FieldByName("RETPRO").AsString(), "F");
    // The test never types CLASSIFICACAO or CODREL; both come from choosing "Filho(a)" in GRAU.
    // Code 11 is expected again in the saved row below.
    EXPECT_EQ(par->FieldByName("CLASSIFICACAO").AsString(), "Dependentes");
    EXPECT_EQ(par->FieldByName("CODREL").AsString(), "11");

    // Posted by the next "Inclui": numbered; a second one of the same name is dropped and
    // gets no number; a blank one goes silently.
    janela->btIncluiContato->click();
    Celula(janela->grParentes, "CONTAT", "MARIA PEREIRA");
    mensagens.clear();
    janela->btIncluiContato->click();
    EXPECT_EQ(mensagens, QStringList{"Parente já existe! Será apagado."});
    Celula(janela->grParentes, "CONTAT", "PEDRO PEREIRA");
    janela->btIncluiContato->click();
    janela->btIncluiContato->click();
    // Only MARIA and PEDRO count; the empty rows left by the last two clicks do not.
    EXPECT_EQ(par->RecordCount(), 2);
    mensagens.clear();
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // COALESCE is needed because joining a null with || gives null, and STRING_AGG skips nulls.
    // PEDRO has no relationship, so without it his entry would vanish instead of reading "2:PEDRO
    // PEREIRA:-".
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMCON || ':' || CONTAT || ':' || COALESCE(CAST(CODREL AS VARCHAR), '-'), ' '"
                    " ORDER BY NUMCON) FROM ZV_CON WHERE " + ChaveJoao)
                  .toString(),
              "1:MARIA PEREIRA:11 2:PEDRO PEREIRA:-");

    // The slip receiver's contact stays, and the financial tab shows.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET CONBOL = 2 WHERE " + ChaveJoao);
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsParentes);
    // Contact 2 is PEDRO, the number just written to CONBOL, so this is the row whose removal must
    // be refused.
    Seleciona(janela->grParentes, "NUMCON", "2");
    mensagens.clear();
    janela->btExcluiContato->click();
    EXPECT_EQ(mensagens, QStringList{"Altere ou exclua seu contato para envio de boleto."});
    EXPECT_EQ(janela->Fichario->currentWidget(), janela->tsFinanceiro);
    EXPECT_EQ(par->RecordCount(), 2);
}

TEST_F(ParentesVeiculosParceiro, ConjugeVinculadoCopiaOsDadosDoConjuge)
{
    // Partner 9 starts out holding 11 as spouse, so that linking 11 to partner 7 has to ask first
    // and, once saved, has a link to undo.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET FILCON = '001', CODCON = '    11' WHERE FILCLI = '001' AND CODCLI = '     9'");
    Conexao()->ExecSQL("UPDATE ZV_SPC SET FIRATU = 'LOJA DA ESQUINA', SALBAS = 2500, CODOCU = NULL, ATUMES = 40"
                       " WHERE FILCLI = '001' AND CODCLI = '    11'");
    // Together with the update above, this gives partner 11 the same work data whether or not the
    // row already existed: the update does nothing when it is missing, and NOT EXISTS stops a
    // second one when it is there.
    Conexao()->ExecSQL("INSERT INTO ZV_SPC (FILCLI, CODCLI, FIRATU, SALBAS, ATUMES) SELECT '001', '    11',"
                       " 'LOJA DA ESQUINA', 2500, 40 WHERE NOT EXISTS (SELECT 1 FROM ZV_SPC"
                       " WHERE FILCLI = '001' AND CODCLI = '    11')");
    Abre();
    Digita("7");
    CodigoConjuge("7");
    CodigoConjuge("10");
    // Nothing is cleared between the two codes, so the list also proves the order: 7 is refused as
    // the partner himself, then 10 as a legal person.
    EXPECT_EQ(mensagens, (QStringList{"O código do cônjuge não pode ser igual ao código do parceiro.",
                                      "O cônjuge deve obrigatoriamente ser uma pessoa física."}));
    resposta = idNo;
    CodigoConjuge("11");
    // An ASSERT, because perguntas[0] is read next and an empty list would be indexed out of
    // range.
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas[0], "A pessoa informada está registrada como cônjuge de JOAO SILVEIRA (001-9). "
                            "Confirma vincular a esse cliente?");
    EXPECT_TRUE(Cli("CODCON").trimmed().isEmpty()) << "No keeps the old spouse";
    resposta = idYes;
    CodigoConjuge("11");
    // The typed "11" is expected padded to six characters, giving "001" followed by four spaces
    // and 11.
    EXPECT_EQ(Cli("FILCON") + Cli("CODCON"), "001    11");
    EXPECT_EQ(Cli("CONJUG"), "MARIANA COSTA");
    EXPECT_EQ(Cli("DOCCON"), "39053344705");
    // The spouse's own FIRATU and ATUMES arrive in this partner's FIRCON and ANTMES, hence the 40
    // set up above.
    EXPECT_EQ(Spc("FIRCON"), "LOJA DA ESQUINA");
    EXPECT_EQ(Spc("ANTMES"), "40");
    mensagens.clear();
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT FILCON || CODCON || ':' || CONJUG FROM ZV_CLI WHERE " + ChaveJoao).toString(),
              "001    11:MARIANA COSTA");
    // Saving partner 7 also removes the link from partner 9. COALESCE turns a null into 'nulo', so
    // an empty string left in the column would fail here.
    EXPECT_EQ(Valor("SELECT COALESCE(CODCON, 'nulo') FROM ZV_CLI WHERE FILCLI = '001' AND CODCLI = '     9'").toString(),
              "nulo");
    EXPECT_EQ(Valor("SELECT FIRCON FROM ZV_SPC WHERE " + ChaveJoao).toString(), "LOJA DA ESQUINA");
    // The spouse's time at work is kept by the save (the boxes show what was copied).
    EXPECT_EQ(Valor("SELECT ANTMES FROM ZV_SPC WHERE " + ChaveJoao).toInt(), 40);

    // A blank code takes the spouse away with the spouse's data.
    Digita("7");
    CodigoConjuge("");
    EXPECT_TRUE(Cli("CODCON").isEmpty());
    EXPECT_TRUE(Cli("CONJUG").isEmpty());
    EXPECT_TRUE(Spc("FIRCON").isEmpty());
    mensagens.clear();
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // Either null or zero is accepted for the two month counts, and COALESCE also keeps one null
    // from making the whole joined text null.
    EXPECT_EQ(Valor("SELECT COALESCE(ANTMES, 0) || '/' || COALESCE(CASMES, 0) FROM ZV_SPC WHERE " + ChaveJoao).toString().toStdString(),
              "0/0");

    // Only the branch blanked, the code left as it was: leaving the code clears the spouse too.
    Digita("7");
    CodigoConjuge("11");
    // The link must really be back before the branch is blanked; otherwise the emptiness checks
    // below would pass with nothing cleared.
    ASSERT_EQ(Cli("CONJUG"), "MARIANA COSTA");
    janela->DBFILCON->setText("");
    janela->DBFILCON->setModified(true);
    emit janela->DBCODCON->editingFinished();
    EXPECT_TRUE(Cli("CODCON").isEmpty());
    EXPECT_TRUE(Cli("CONJUG").isEmpty());
}

TEST_F(ParentesVeiculosParceiro, FlagsDoSpcNormalizadosAoMostrar)
{
    // Covers three starting values: a letter that is neither T nor F, a null, and a valid 'T'. The
    // first two must show as 'F' and the 'T' must survive.
    Conexao()->ExecSQL("UPDATE ZV_SPC SET TEM_TC = 'X', TEM_CC = NULL, CONSPC = 'T' WHERE FILCLI = '001' AND CODCLI = '     9'");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET SIGNAT = 0 WHERE FILCLI = '001' AND CODCLI = '     9'");
    Abre();
    Digita("9");
    janela->Fichario->setCurrentWidget(janela->tsSPC);
    for (const char* c : {"TEM_TC", "TEM_CC", "CARLOJ", "TEMAUT", "CON_LR", "CON_LT", "CON_TC"})
        EXPECT_EQ(Spc(c), "F") << c;
    EXPECT_EQ(Spc("CONSPC"), "T");
    janela->btnDesfaz->click();
    Digita("10");
    janela->Fichario->setCurrentWidget(janela->tsSPC);
    EXPECT_EQ(janela->pcSPC->currentIndex(), 1) << "only the text for a legal person";
}

TEST_F(ParentesVeiculosParceiro, PlacasVerificadasETransferidasDeOutroParceiro)
{
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsVeiculos);
    TZQuery* vei = dm->Veiculo;
    // Counted before adding, so the check holds however many vehicles the partner already has.
    const int antes = vei->RecordCount();
    janela->btIncluiVeiculo->click();
    janela->btIncluiVeiculo->click();
    EXPECT_EQ(vei->RecordCount(), antes + 1) << "one blank row at most";

    // The year comes from the server's clock, not the test machine's, so the expected text still
    // agrees when the two differ around New Year. With a server year of 2030 the message must say
    // 2031.
    const int proximo = ObtemDataHoraServidor().date().year() + 1;
    Celula(janela->grVeiculos, "PLACAS", "abc123x");
    Celula(janela->grVeiculos, "ANOVEI", "1899");
    Celula(janela->grVeiculos, "PLACAS", "deb1234");
    // One message per cell typed, in order: "abc123x" ends in a letter where the fourth digit
    // belongs, 1899 is one below the lowest year, and "deb1234" has a valid format but an open
    // debt.
    EXPECT_EQ(mensagens, (QStringList{"Placa fora do formato nacional: 3 letras e 4 dígitos",
                                      QString("É permitido o cadastro de veículos apenas entre os anos de 1900 e %1!").arg(proximo),
                                      "Existe débito para este veículo!\n\rSomente é possível trocar o proprietário do veículo"
                                      "\n\rapós o débito ser saldo!"}));
    EXPECT_TRUE(vei->FieldByName("PLACAS").IsNull());
    EXPECT_TRUE(vei->FieldByName("ANOVEI").IsNull());

    mensagens.clear();
    // resposta is not set in this test, so the transfer relies on the answer in force after SetUp
    // being one that accepts.
    Celula(janela->grVeiculos, "PLACAS", "trf4321");
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas[0], "Este veículo já esta cadastrado para outro parceiro (001/10 - TRANSPORTES RAPIDOS)\n\r"
                            "Deseja transferí-lo para o parceiro atual?");
    // The plate typed in lower case is stored in capitals, and the model, which nobody typed,
    // comes with the transferred vehicle.
    EXPECT_EQ(vei->FieldByName("PLACAS").AsString() + " " + vei->FieldByName("MODVEI").AsString(), "TRF4321 DAILY");

    // The column menu ticks every row.
    for (QAction* a : janela->pm_MarVei->actions())
        if (a->text() == "Marcar todos na coluna 'Rastrear Tráfego'")
            a->trigger();
    for (int r = 0; r < vei->RecordCount(); ++r)
        EXPECT_EQ(vei->ValorLinha(r, vei->IndiceCampo("TRAFEG")).toString(), "T") << r;

    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT FILCLI || CODCLI || ':' || MODVEI || ':' || TRAFEG FROM ZV_VEI WHERE PLACAS = 'TRF4321'")
                  .toString(),
              "001     7:DAILY:T");

    // A plate on a load list stays with its owner.
    Digita("10");
    janela->Fichario->setCurrentWidget(janela->tsVeiculos);
    Seleciona(janela->grVeiculos, "PLACAS", "ROM5678");
    mensagens.clear();
    janela->btExcluiVeiculo->click();
    EXPECT_EQ(mensagens, QStringList{"Veículo registrado no(s) romaneio(s) de carga:\n\r001/1, "});
    // Only mensagens was cleared, so titulos may still hold earlier titles and just the last one
    // is compared.
    EXPECT_EQ(titulos.last(), "Não é possível excluir");
    EXPECT_TRUE(vei->Locate("PLACAS", "ROM5678"));
}

// The "Nacional" column menus set the column only: a non-national plate typed on a row is
// neither checked nor wiped.
TEST_F(ParentesVeiculosParceiro, MenusDaColunaNacionalNaoApagamAPlaca)
{
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsVeiculos);
    TZQuery* vei = dm->Veiculo;
    janela->btIncluiVeiculo->click();
    // NACION is set to 'F' before the plate is typed, because "mrc1a23" has a letter among its
    // last four characters and would be refused as a national plate.
    Celula(janela->grVeiculos, "NACION", "F");
    Celula(janela->grVeiculos, "PLACAS", "mrc1a23");
    ASSERT_EQ(vei->FieldByName("PLACAS").AsString(), "MRC1A23");
    // Marking sets every row to 'T', the first inversion gives 'F' and the second 'T' again, so
    // all rows must end at 'T'. Both menus are searched for each text.
    for (const QString& menu : {QString("Marcar todos na coluna 'Nacional'"), QString("Inverter coluna 'Nacional'"),
                                QString("Inverter coluna 'Nacional'")})
        for (QMenu* m : {janela->pm_MarVei, janela->pm_InvVei})
            for (QAction* a : m->actions())
                if (a->text() == menu)
                    a->trigger();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    for (int r = 0; r < vei->RecordCount(); ++r)
        EXPECT_EQ(vei->ValorLinha(r, vei->IndiceCampo("NACION")).toString(), "T") << r;
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // The exact list also requires that partner 7 holds no other vehicle, so a plate transferred
    // to him by another test must be gone by now.
    EXPECT_EQ(Valor("SELECT STRING_AGG(PLACAS || ':' || NACION, ',' ORDER BY PLACAS) FROM ZV_VEI WHERE " + ChaveJoao)
                  .toString(),
              "ABC1D23:T,MRC1A23:T");

    // Ticking "Nacional" in the cell itself checks the plate.
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsVeiculos);
    Seleciona(janela->grVeiculos, "PLACAS", "MRC1A23");
    // The row was saved with 'T', so it is unticked first to make the next line a real change to
    // ticked.
    Celula(janela->grVeiculos, "NACION", "F");
    Celula(janela->grVeiculos, "NACION", "T");
    EXPECT_EQ(mensagens, QStringList{"Placa fora do formato nacional: 3 letras e 4 dígitos"});
}

// A transfer undone before the save (the row removed) leaves the vehicle with its owner.
TEST_F(ParentesVeiculosParceiro, TransferenciaDesfeitaDeixaOVeiculoComODono)
{
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsVeiculos);
    janela->btIncluiVeiculo->click();
    Celula(janela->grVeiculos, "PLACAS", "trf4321");
    // Both ASSERTs confirm that the transfer reached the grid; otherwise removing the row would
    // prove nothing about undoing it.
    ASSERT_EQ(perguntas.size(), 1);
    ASSERT_EQ(dm->Veiculo->FieldByName("PLACAS").AsString(), "TRF4321");
    janela->btExcluiVeiculo->click();
    EXPECT_FALSE(dm->Veiculo->Locate("PLACAS", "TRF4321"));
    mensagens.clear();
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // The owner is read from the table after the save and must still be partner 10, with the code
    // padded to six characters.
    EXPECT_EQ(Valor("SELECT FILCLI || CODCLI FROM ZV_VEI WHERE PLACAS = 'TRF4321'").toString().toStdString(), "001    10");
}

} // namespace
