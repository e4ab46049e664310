// The addresses tab, the documents, the delivery-hours grid and the looks of the partner
// register, driven through the window's controls on the demo partners: a new partner's
// addresses and their numbers, delete and deactivate with their refusals, the main address,
// the CEP filling the municipality, the state and IBGE municipality, the foreign form, the
// return-mail mark, the document query answered by the middleware stand-in, the windows of
// a demo address and the locked and editing looks; the rows checked in the database after
// the address rows are written.
#include "ZVTesteParceiro.h"

#include "ZVCGrade.h"
#include "ZVFCTDOC.h"
#include "ZVRtf.h"
#include "ZVTServidorMiddleware.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <nlohmann/json.hpp>

namespace {

// Reads the widget's own palette, where a colour given to this one control shows up. Tests compare
// it with Cor, so Fundo(w) equal to Cor(w, QPalette::Button) means the control's background was
// turned to the button grey.
QColor Fundo(QWidget* w) { return w->palette().color(QPalette::Base); }
// Asks the application for the palette of this kind of widget instead of the widget itself, so a
// recoloured control does not move the expected value, and no test depends on the colours of the
// desktop theme.
QColor Cor(QWidget* w, QPalette::ColorRole papel) { return QApplication::palette(w).color(papel); }

class EnderecosParceiro : public CadastroParceiro {
protected:
    // The hook is static and outlives the test. One test installs a lambda holding a reference to
    // its own local variable, so the hook must be emptied before another test can open the window
    // and call into a dead stack frame.
    void TearDown() override
    {
        TfrmConsultaDocumento::AoMostrar = nullptr;
        CadastroParceiro::TearDown();
    }
    // Reads the current row of dm->Enderecos, so the answer depends on the last include, Locate,
    // First or delete. A null field comes back as an empty string; tests that must tell null from
    // empty ask IsNull on the field.
    QString End(const char* campo) { return dm->Enderecos->FieldByName(QString::fromLatin1(campo)).AsString(); }
    // Types into a line edit and leaves it, as a person does.
    static void Preenche(QLineEdit* e, const QString& texto)
    {
        e->setText(texto);
        // QLineEdit::setText clears the modified flag, so the flag is set after the text and
        // before leaving; the other way round the edit would look untouched to an exit handler
        // that asks isModified.
        e->setModified(true);
        Sai(e);
    }
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is sent by hand. A text not in the list gives index -1, and of two equal texts the
    // first one wins; where texts can repeat, tests choose by key through Escolhe.
    static void EscolheTexto(QComboBox* c, const QString& texto)
    {
        c->setCurrentIndex(c->findText(texto));
        emit c->activated(c->currentIndex());
    }
    // The address rows written as the save writes them (the partner row untouched).
    void GravaEnderecos()
    {
        TZQuery* e = dm->Enderecos;
        // A row still being edited or inserted has to be posted first, so that ApplyUpdates sends
        // it along with the others. In browse state there is nothing to post.
        if (e->State() != TZDataSetState::dsBrowse)
            e->Post();
        e->ApplyUpdates();
    }
    void VaiParaEndereco(int numend)
    {
        // A failed ASSERT returns from this helper only. The calling test goes on with whatever
        // row is current, so the first failure reported is the one to read.
        ASSERT_TRUE(dm->Enderecos->Locate({QStringLiteral("NUMEND")}, {numend}));
    }
};

// Follows the numbering through a whole session: 1 comes with the new partner, 2 and 3 are
// included, 3 is deleted, 4 is included, 5 is spent on a refused include and 6 closes the row.
// Numbers may leave gaps but are not reused.
TEST_F(EnderecosParceiro, NovoParceiroGanhaOPrimeiroEnderecoEOsSeguintesNumerados)
{
    Abre();
    janela->BtnNovo->click();
    ASSERT_TRUE(janela->Editando());
    TZQuery* e = dm->Enderecos;
    ASSERT_EQ(e->RecordCount(), 1);
    EXPECT_EQ(End("NUMEND"), "1");
    EXPECT_EQ(End("DESEND"), "RESIDÊNCIA");
    EXPECT_EQ(End("TIPEND"), "1");
    for (const char* c : {"ENDCOB", "ENDCOR", "USA_NF"})
        EXPECT_EQ(End(c), "T") << c;
    EXPECT_EQ(End("CODFIL"), "001");
    EXPECT_EQ(End("CODPAI"), "1058");
    EXPECT_EQ(End("NOVO"), "T");
    // Typed before the next include, because the edits write to the current address. The blanks on
    // both sides are there for the check on the stored row, which expects "RUA NOVA" without them.
    Preenche(janela->DBENDERECli, "  RUA NOVA  ");
    Preenche(janela->DBNUMEROCli, "10");

    // Two more: "End. 2" and "End. 3" exist as types; the flags are off.
    janela->btIncluiEndereco->click();
    EXPECT_EQ(End("NUMEND"), "2");
    EXPECT_EQ(End("TIPEND"), "4");
    for (const char* c : {"ENDCOB", "ENDCOR", "USA_NF"})
        EXPECT_EQ(End(c), "F") << c;
    janela->btIncluiEndereco->click();
    EXPECT_EQ(End("NUMEND"), "3");
    EXPECT_EQ(End("TIPEND"), "5");
    EXPECT_EQ(e->RecordCount(), 3);

    // The unsaved third is deleted; its number is not given again. No type "End. 4": the
    // next address stays without a type, and a further one is refused.
    janela->btExcluiEndereco->click();
    // The button deletes the current row, here the third. The row was not yet written, so it goes
    // without a message, unlike a stored address, which is refused in
    // DesativarRecusaFaturaEPrincipalEVoltaAAtivar.
    EXPECT_EQ(e->RecordCount(), 2);
    EXPECT_TRUE(mensagens.isEmpty());
    janela->btIncluiEndereco->click();
    EXPECT_EQ(End("NUMEND"), "4");
    EXPECT_TRUE(e->FieldByName("TIPEND").IsNull());
    janela->btIncluiEndereco->click();
    // Address 4 still has no type, so the include stops with this message and the count stays at
    // three: addresses 1, 2 and 4. Giving it a type below is what lets the next include pass.
    EXPECT_EQ(mensagens, (QStringList{"Informe os dados do endereço."}));
    EXPECT_EQ(e->RecordCount(), 3);
    EscolheTexto(janela->DBDESEND, "COBRANÇA");
    EXPECT_EQ(End("TIPEND"), "3");
    janela->btIncluiEndereco->click();
    EXPECT_EQ(End("NUMEND"), "6") << "the refused include used its number";

    // Written: the street trimmed, every address of the branch with its number.
    const QString codigo = Cli("CODCLI");
    GravaEnderecos();
    // The numbers are joined in NUMEND order into one string, so a single comparison covers how
    // many rows were written, their numbers and the gaps at 3 and 5.
    EXPECT_EQ(Valor("SELECT STRING_AGG(CAST(NUMEND AS VARCHAR), ',' ORDER BY NUMEND) FROM ZV_END WHERE CODCLI = "
                    + QuotedStr(codigo)).toString(),
              "1,2,4,6");
    // In SQL, joining with a null gives null, so this comparison also fails if one of the four
    // columns was left empty. The "TT" is ENDCOB followed by USA_NF.
    EXPECT_EQ(Valor("SELECT ENDERE || '|' || ENDCOB || USA_NF || '|' || TIPEND FROM ZV_END WHERE NUMEND = 1 AND CODCLI = "
                    + QuotedStr(codigo)).toString(),
              "RUA NOVA|TT|1");
}

TEST_F(EnderecosParceiro, PessoaJuridicaComecaNaSede)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET CLIENTE_POR_DOC = 'T'");
    // The document window is answered while the click on BtnNovo is still running, so the hook has
    // to be in place before the click.
    TfrmValidaDocumento::AoMostrar = [](TfrmValidaDocumento& d) {
        d.edNUMDOC->setText("11444777000161");
        d.bt_OkClick();
    };
    Abre();
    janela->BtnNovo->click();
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(Cli("FLGTIP"), "1");
    // The counterpart of the first test: there the first address began as "RESIDÊNCIA", here a
    // CNPJ makes the partner a company and the address begins as "SEDE".
    EXPECT_EQ(End("DESEND"), "SEDE");
    EXPECT_EQ(End("NUMDOC"), "11444777000161") << "the first address takes the partner's document";
}

// Takes address 2 of partner 8 through both states with one button. SIGNAT holds the state: 0 is
// active, -1 is deactivated, and each refusal must leave it as it was.
TEST_F(EnderecosParceiro, DesativarRecusaFaturaEPrincipalEVoltaAAtivar)
{
    Abre();
    Digita("8");
    ASSERT_TRUE(janela->Editando());
    TZQuery* e = dm->Enderecos;
    ASSERT_EQ(e->RecordCount(), 2);

    // A stored address is not deleted.
    VaiParaEndereco(1);
    janela->btExcluiEndereco->click();
    EXPECT_EQ(mensagens, (QStringList{"Endereço já gravado não pode ser excluído"}));
    EXPECT_EQ(e->RecordCount(), 2);
    mensagens.clear();

    // The main address and an address with an open invoice are refused.
    janela->bt_desativaend->click();
    VaiParaEndereco(2);
    // The invoice is tied to address 2 by ENDCOB and is open through FLGEST 'A'. It is inserted
    // after the partner was loaded, so the refusal shows that the button looks for invoices when
    // clicked and not only on loading. The client code keeps its padding to six characters, or the
    // row would belong to nobody.
    Conexao()->ExecSQL("INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, DATHOR, NUMECF, FLGEST, TIPNOT, FILCOB, ENDCOB) "
                       "VALUES ('001', '       701', '001', '     8', '2026-03-01 10:00:00', '000', 'A', 'F', '001', 2)");
    janela->bt_desativaend->click();
    EXPECT_EQ(mensagens, (QStringList{"Não é possível desativar um endereço principal!",
                                      "Não é possível desativar um endereço que tenha alguma fatura em aberto!"}));
    EXPECT_EQ(End("SIGNAT"), "0");
    mensagens.clear();

    // Paid: deactivated, the button offers to activate, the lists follow.
    Conexao()->ExecSQL("UPDATE ZV_VEN SET FLGEST = 'B' WHERE SEQUEN = '       701'");
    janela->bt_desativaend->click();
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(End("SIGNAT"), "-1");
    EXPECT_EQ(janela->bt_desativaend->text(), "Ativar");
    EXPECT_EQ(janela->bt_desativaend->toolTip(), "Ativar Endereço do Parceiro");
    EXPECT_FALSE(janela->DBDESEND->isEnabled()) << "an inactive address keeps its type";
    // The list is opened and closed so that the count is read after the refresh that opening
    // brings; counting straight away could still see the list from before the deactivation.
    janela->DBENDPRI->showPopup();
    janela->DBENDPRI->hidePopup();
    EXPECT_EQ(janela->DBENDPRI->count(), 1) << "only active addresses can be the main one";
    janela->CarregaEnderecoLim();
    QStringList linhas;
    for (int i = 0; i < dm->EnderecoLim->RecordCount(); ++i) {
        // While l lives, FieldByName reads row i of the query. Without it every pass of the loop
        // would read the same row.
        const TZQuery::LeituraLinha l(*dm->EnderecoLim, i);
        linhas << dm->EnderecoLim->FieldByName("DESEND").AsString();
    }
    // Sorted because the order of the rows is not what is tested, only which texts are there. The
    // deactivated address stays in this list, marked in its text, although DBENDPRI drops it.
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{"End. 2 --> Desativado", "SEDE"}));
    GravaEnderecos();
    EXPECT_EQ(Valor("SELECT SIGNAT FROM ZV_END WHERE CODCLI = '     8' AND NUMEND = 2").toInt(), -1);

    // Activated again: offered as main address, and chosen.
    janela->bt_desativaend->click();
    EXPECT_EQ(End("SIGNAT"), "0");
    EXPECT_EQ(janela->bt_desativaend->text(), "Desativar");
    EXPECT_EQ(janela->bt_desativaend->toolTip(), "Desativar Endereço do Parceiro");
    janela->DBENDPRI->showPopup();
    janela->DBENDPRI->hidePopup();
    ASSERT_EQ(janela->DBENDPRI->count(), 2);
    // The key is four fixed-width parts: "001" for the partner's branch, "     8" for the code in
    // six places, "001" for the address's branch and "    2" for the number in five places. The
    // last two parts end up in FILEND and NUMEND.
    Escolhe(janela->DBENDPRI, "001     8001    2");
    EXPECT_EQ(Cli("FILEND"), "001");
    EXPECT_EQ(Cli("NUMEND"), "2");
    EXPECT_EQ(Cli("CODENDERECO"), "001     8001    2");
    // Choosing only puts the partner row into edit; the database changes with GravaCliente, which
    // is why the stored NUMEND is checked after it.
    EXPECT_EQ(dm->Clientes->State(), TZDataSetState::dsEdit);
    GravaCliente();
    EXPECT_EQ(Valor("SELECT NUMEND FROM ZV_CLI WHERE CODCLI = '     8'").toInt(), 2);
}

// Stored addresses with a missing part still read as text, so opening the list changes
// none of them; the main address is found by its key, also when its text is longer than
// the list keeps or reads like another address's.
TEST_F(EnderecosParceiro, EnderecoPrincipalEscolhidoPelaChave)
{
    Conexao()->ExecSQL("UPDATE ZV_END SET NUMERO = NULL WHERE CODCLI = '     8'");
    Abre();
    Digita("8");
    ASSERT_TRUE(janela->Editando());
    EXPECT_TRUE(janela->DBENDPRI->currentText().startsWith("SEDE:  ")) << janela->DBENDPRI->currentText().toStdString();
    janela->DBENDPRI->showPopup();
    janela->DBENDPRI->hidePopup();
    EXPECT_EQ(janela->DBENDPRI->count(), 2);
    // Building the texts has to be a pure read. A pending update here would mean that merely
    // looking at the list marks addresses for writing on the next save.
    EXPECT_FALSE(dm->Enderecos->UpdatesPending()) << "no stored address is rewritten";
    // Leaves editing without saving, so that the partner can be loaded again below with the rows
    // changed directly in the database.
    janela->btnDesfazClick();

    // Two addresses alike, each text over a hundred characters.
    Conexao()->ExecSQL("UPDATE ZV_END SET TIPEND = 2, ENDERE = 'AVENIDA " + QString(52, 'X') + "', NUMERO = '1234567890', "
                       "NOMCID = 'SAO JOSE DOS CAMPOS DO ALTO DA SERRA DA MANTIQUEIRA' WHERE CODCLI = '     8'");
    Digita("8");
    ASSERT_TRUE(janela->Editando());
    janela->DBENDPRI->showPopup();
    janela->DBENDPRI->hidePopup();
    ASSERT_EQ(janela->DBENDPRI->count(), 2);
    // The text is made of a street of 60 characters, a number of 10 and a city of 51, past a
    // hundred before the separators. With both items reading the same, a search by text would stop
    // at the first, so choosing address 2 below works only through the key.
    EXPECT_EQ(janela->DBENDPRI->itemText(0), janela->DBENDPRI->itemText(1));
    Escolhe(janela->DBENDPRI, "001     8001    2");
    EXPECT_EQ(Cli("NUMEND"), "2");
    EXPECT_EQ(Cli("CODENDERECO"), "001     8001    2");
    GravaCliente();
    EXPECT_EQ(Valor("SELECT NUMEND FROM ZV_CLI WHERE CODCLI = '     8'").toInt(), 2);
    Escolhe(janela->DBENDPRI, "001     8001    1");
    EXPECT_EQ(Cli("NUMEND"), "1");
}

// A deactivated type is refused: a stored address gets back the type it was read with, a
// new one none. A new address is numbered after the highest number of the current branch.
TEST_F(EnderecosParceiro, TipoDesativadoRecusadoENumeroDaFilialAtual)
{
    Conexao()->ExecSQL("INSERT INTO TD_END (CODTAB, DESEND, USOEND, DUPEND, ENDATV) VALUES (9, 'ANTIGO', 'A', 'T', 'F')");
    // A row of the same partner in another branch, with a number higher than those of branch 001.
    // If it were counted, the new address would get 8 instead of 3.
    Conexao()->ExecSQL("INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, TIPEND, SIGNAT) "
                       "VALUES ('001', '     8', '002', 7, 3, 0)");
    Abre();
    Digita("8");
    ASSERT_TRUE(janela->Editando());
    VaiParaEndereco(2);
    // Keeps the type as loaded. "COBRANÇA" is chosen in between so that the loaded type and the
    // last accepted one differ: the refusal must go back to this value, not to "3".
    const QString lido = End("TIPEND");
    EscolheTexto(janela->DBDESEND, "COBRANÇA");
    EXPECT_EQ(End("TIPEND"), "3");
    EscolheTexto(janela->DBDESEND, "ANTIGO");
    EXPECT_EQ(mensagens, (QStringList{"Tipos de endereço desativados não podem ser utilizados"}));
    EXPECT_EQ(End("TIPEND"), lido);
    // The combo has to follow the field. If only the field went back, the window would show
    // "ANTIGO" while the row holds the earlier type.
    EXPECT_EQ(janela->DBDESEND->currentData().toString(), lido);
    mensagens.clear();

    janela->btIncluiEndereco->click();
    EXPECT_EQ(End("CODFIL"), "001");
    EXPECT_EQ(End("NUMEND"), "3") << "branch 002's address 7 does not count";
    EscolheTexto(janela->DBDESEND, "ANTIGO");
    EXPECT_EQ(mensagens, (QStringList{"Tipos de endereço desativados não podem ser utilizados"}));
    // A row just included has no loaded type to fall back on, so the refusal leaves the field null
    // and the combo without a choice.
    EXPECT_TRUE(dm->Enderecos->FieldByName("TIPEND").IsNull());
    EXPECT_EQ(janela->DBDESEND->currentIndex(), -1);
}

TEST_F(EnderecosParceiro, CepPreencheMunicipioRegiaoETipoDeLogradouro)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET CLI_REGIAO = '1'");
    Abre();
    janela->BtnNovo->click();
    ASSERT_TRUE(janela->Editando());
    // isVisibleTo is false for everything on a tab page that is not the current one, so the page
    // has to be in front before the visible and hidden controls can be told apart.
    janela->Fichario->setCurrentWidget(janela->tsEnderecos);
    EXPECT_TRUE(janela->DBCODCEPCLI->isVisibleTo(janela));
    EXPECT_FALSE(janela->edNOMCID->isVisibleTo(janela));

    Preenche(janela->DBCODCEPCLI, "0131");
    EXPECT_EQ(mensagens, (QStringList{"Informe o CEP com 5 digitos numéricos."}));
    EXPECT_TRUE(End("CODCID").isEmpty());
    mensagens.clear();

    Preenche(janela->DBCODCEPCLI, "01310");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(End("NOMCID"), "SAO PAULO") << "upper case without accents";
    EXPECT_EQ(End("SIGEST"), "SP");
    EXPECT_EQ(End("CODIBG"), "3550308");
    EXPECT_EQ(End("CODCID").trimmed(), "1");
    EXPECT_EQ(End("REGIAO"), "1");
    // The street type depends on both parts of the postal code. CEP 01310 alone gives
    // municipality, state and region; only with street code 100 does the address get "AV".
    EXPECT_TRUE(End("TIPLOG").isEmpty()) << "no street code yet";
    // The street code: the finder writes the street and district, the street type follows.
    Preenche(janela->DBCODLOGCli, "10");
    EXPECT_EQ(mensagens, (QStringList{"Informe 3 digitos numéricos."}));
    mensagens.clear();
    Preenche(janela->DBCODLOGCli, "100");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(End("ENDERE"), "PAULISTA");
    EXPECT_EQ(End("BAIRRO"), "BELA VISTA");
    EXPECT_EQ(End("TIPLOG"), "AV");
    EXPECT_EQ(janela->ed_TIPLOG->text(), "AV");
    EXPECT_EQ(janela->cbUF->currentText(), "SP");
    // The list shows the municipality's accented name, while NOMCID holds the plain upper-case
    // one. The two are therefore matched through CODIBG and not through the name.
    EXPECT_EQ(janela->DBCODIBG->currentText(), "São Paulo");

    // Another state: the IBGE municipality of São Paulo no longer fits.
    EscolheTexto(janela->cbUF, "PR");
    EXPECT_EQ(End("SIGEST"), "PR");
    // Code 3550308 belongs to São Paulo, so keeping it under "PR" would leave a row whose state
    // and municipality contradict each other. The city name goes with it.
    EXPECT_TRUE(End("CODIBG").isEmpty());
    EXPECT_TRUE(End("NOMCID").isEmpty());
    janela->DBCODIBG->showPopup();
    QStringList municipios;
    for (int i = 0; i < janela->DBCODIBG->count(); ++i)
        municipios << janela->DBCODIBG->itemText(i);
    janela->DBCODIBG->hidePopup();
    EXPECT_EQ(municipios, (QStringList{"Curitiba", "Londrina"})) << "the list holds the state's municipalities";
    EscolheTexto(janela->DBCODIBG, "Curitiba");
    EXPECT_EQ(End("CODIBG"), "4106902");
    EXPECT_EQ(End("NOMCID"), "CURITIBA");
    // The state filter may stay on only while the list is open. Left on, it would hide the
    // municipalities of addresses in other states, as ListaDoIbgeFechadaSemEscolha checks.
    EXPECT_FALSE(dm->qr_IBG->Filtered());

    // A CEP outside every range fills nothing.
    Preenche(janela->DBCODCEPCLI, "00001");
    // The city chosen by hand survives: a CEP for which no municipality is found must not wipe
    // what the address already has.
    EXPECT_EQ(End("NOMCID"), "CURITIBA");

    // Foreign: the Brazilian parts go, the free-text city and state show.
    Escolhe(janela->DBCODPAI_END, "0639");
    EXPECT_EQ(End("FLGNAC"), "T");
    EXPECT_EQ(End("CODPAI"), "0639");
    for (const char* c : {"CODCID", "CODIBG", "CODCEP", "CODLOG", "TIPLOG", "SIGEST"})
        EXPECT_TRUE(End(c).isEmpty()) << c;
    EXPECT_FALSE(janela->DBCODCEPCLI->isVisibleTo(janela));
    EXPECT_FALSE(janela->cbUF->isVisibleTo(janela));
    EXPECT_TRUE(janela->edNOMCID->isVisibleTo(janela));
    EXPECT_TRUE(janela->DBEstranCli->isVisibleTo(janela));
    Preenche(janela->edNOMCID, "BUENOS AIRES");
    Preenche(janela->DBEstranCli, "CABA");

    const QString codigo = Cli("CODCLI");
    GravaEnderecos();
    // COALESCE turns a null CODCEP into "-". Without it the null would swallow the whole joined
    // text, and an empty string would show as nothing after the last bar, so the "-" proves that
    // the column is really null.
    EXPECT_EQ(Valor("SELECT FLGNAC || '|' || NOMCID || '|' || ESTRAN || '|' || COALESCE(CODCEP, '-') FROM ZV_END "
                    "WHERE CODCLI = " + QuotedStr(codigo)).toString(),
              "T|BUENOS AIRES|CABA|-");
}

// The first and last CEP of a municipality's or a region's range, whose bounds hold all
// eight digits.
TEST_F(EnderecosParceiro, CepNasPontasDasFaixas)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET CLI_REGIAO = '1'");
    Abre();
    janela->BtnNovo->click();
    ASSERT_TRUE(janela->Editando());
    struct Caso {
        const char* cep;
        const char* cidade;
        const char* regiao;
    };
    // Each value sits on an edge: 01000 and 05999 must both still be SAO PAULO, though only five
    // digits are typed against bounds of eight. All cases run on the same address, so each also
    // has to replace the city of the one before, and the region changes from 1 to 2 at 80000.
    for (const Caso& c : {Caso{"01000", "SAO PAULO", "1"}, Caso{"05999", "SAO PAULO", "1"}, Caso{"11000", "SANTOS", "1"},
                          Caso{"80000", "CURITIBA", "2"}, Caso{"82999", "CURITIBA", "2"},
                          Caso{"91999", "PORTO ALEGRE", "2"}}) {
        // Adds the CEP to any failure inside the loop; otherwise the message would not tell which
        // case broke.
        SCOPED_TRACE(c.cep);
        Preenche(janela->DBCODCEPCLI, QString::fromLatin1(c.cep));
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        EXPECT_EQ(End("NOMCID"), QString::fromLatin1(c.cidade));
        EXPECT_EQ(End("REGIAO"), QString::fromLatin1(c.regiao));
    }
}

// Closing the IBGE list without a choice leaves the other addresses' municipalities known.
TEST_F(EnderecosParceiro, ListaDoIbgeFechadaSemEscolha)
{
    Abre();
    Digita("7");
    ASSERT_TRUE(janela->Editando());
    ASSERT_EQ(End("CODIBG"), "3550308");
    // The new address is put in PR by its CEP, so opening the list narrows it to that state while
    // address 1 lies in SP. Going back to address 1 then fails to find "São Paulo" if closing left
    // the list narrowed.
    janela->btIncluiEndereco->click();
    Preenche(janela->DBCODCEPCLI, "80010");
    ASSERT_EQ(End("SIGEST"), "PR");
    janela->DBCODIBG->showPopup();
    janela->DBCODIBG->hidePopup();
    VaiParaEndereco(1);
    EXPECT_EQ(janela->DBCODIBG->currentText(), "São Paulo");
    // Choosing the state that the municipality already belongs to must keep CODIBG; only a state
    // that does not fit clears it, as with "PR" in the CEP test.
    EscolheTexto(janela->cbUF, "SP");
    EXPECT_EQ(End("CODIBG"), "3550308") << "the municipality fits the state";
}

// An address without a country shows none; passing through the combo then changes nothing.
TEST_F(EnderecosParceiro, EnderecoSemPaisNaoHerdaOPaisDoAnterior)
{
    // Address 1 is foreign, and address 2 has no country but has Brazilian parts filled in. If the
    // combo kept "0639" when moving from 1 to 2, leaving it would make address 2 foreign and clear
    // its CEP, street code and state.
    Conexao()->ExecSQL("UPDATE ZV_END SET CODPAI = '0639', FLGNAC = 'T' WHERE CODCLI = '     8' AND NUMEND = 1");
    Conexao()->ExecSQL("UPDATE ZV_END SET CODPAI = NULL, FLGNAC = 'F', CODCEP = '01310', CODLOG = '100', SIGEST = 'SP' "
                       "WHERE CODCLI = '     8' AND NUMEND = 2");
    Abre();
    Digita("8");
    ASSERT_TRUE(janela->Editando());
    VaiParaEndereco(1);
    EXPECT_EQ(janela->DBCODPAI_END->currentData().toString(), "0639");
    VaiParaEndereco(2);
    EXPECT_EQ(janela->DBCODPAI_END->currentIndex(), -1);
    Sai(janela->DBCODPAI_END);
    EXPECT_TRUE(End("CODPAI").isEmpty());
    // The four fields are compared as one string: "F", "01310", "100" and "SP". A single part lost
    // or changed breaks it.
    EXPECT_EQ(End("FLGNAC") + End("CODCEP") + End("CODLOG") + End("SIGEST"), "F01310100SP");
}

// A new partner of a foreign country starts on the foreign form of its address.
TEST_F(EnderecosParceiro, ParceiroEstrangeiroComecaNoEnderecoEstrangeiro)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET CLIENTE_POR_DOC = 'T'");
    TfrmValidaDocumento::AoMostrar = [](TfrmValidaDocumento& d) {
        // The country is found by its code, not by its name. setCurrentIndex does not emit
        // activated, so the handler of the country choice is then called by hand, before the
        // document is typed.
        d.cb_PaisOrigem->setCurrentIndex(d.cb_PaisOrigem->findData("0639"));
        d.cb_PaisOrigemChange();
        d.edNUMDOC->setText("ARG1234567");
        d.bt_OkClick();
    };
    Abre();
    janela->BtnNovo->click();
    ASSERT_TRUE(janela->Editando());
    janela->Fichario->setCurrentWidget(janela->tsEnderecos);
    EXPECT_EQ(End("CODPAI"), "0639");
    EXPECT_EQ(End("FLGNAC"), "T");
    EXPECT_EQ(janela->DBCODPAI_END->currentData().toString(), "0639");
    EXPECT_FALSE(janela->DBCODCEPCLI->isVisibleTo(janela));
    EXPECT_FALSE(janela->cbUF->isVisibleTo(janela));
    EXPECT_TRUE(janela->edNOMCID->isVisibleTo(janela));
}

// The personalised columns show the current address's row from the first load on.
TEST_F(EnderecosParceiro, ColunasPersonalizadasDoEnderecoAtualDesdeAPrimeiraCarga)
{
    Conexao()->ExecSQL("INSERT INTO TP_END (FILCLI, CODCLI, CODFIL, NUMEND, PONREF) VALUES "
                       "('001', '     8', '001', 1, 'PERTO DA PRAÇA'), ('001', '     8', '001', 2, 'AO LADO DO BANCO')");
    Abre();
    Digita("8");
    ASSERT_TRUE(janela->Editando());
    TZQuery* tp = dm->EnderecoTP;
    // Two rows exist for the partner, but only the one of the current address may be loaded. No
    // address is selected first, because the point is what the initial load brings.
    ASSERT_EQ(tp->RecordCount(), 1);
    EXPECT_EQ(tp->FieldByName("NUMEND").AsString(), End("NUMEND"));
}

// The mark is kept in two fields, CODARC and TIPARC, which the combo writes together: "Mudou-se"
// becomes "1" and "F". The first entry stands for no mark and sets both to null instead of storing
// a code.
TEST_F(EnderecosParceiro, MarcaDeRetornoDoCorreio)
{
    Abre();
    Digita("7");
    QStringList itens;
    for (int i = 0; i < janela->DBREGAR->count(); ++i)
        itens << janela->DBREGAR->itemText(i);
    EXPECT_EQ(itens, (QStringList{"<Endereço OK>", "Endereço insuficiente", "Mudou-se"}));
    EXPECT_EQ(janela->DBREGAR->currentIndex(), 0);
    EscolheTexto(janela->DBREGAR, "Mudou-se");
    EXPECT_EQ(End("CODARC"), "1");
    EXPECT_EQ(End("TIPARC"), "F");
    GravaEnderecos();
    EXPECT_EQ(Valor("SELECT CODARC || TIPARC FROM ZV_END WHERE CODCLI = '     7'").toString(), "1F");
    // Sets the combo again from the saved fields, which checks the way back: "1" and "F" have to
    // lead to "Mudou-se" again.
    janela->MostraMarcaAR();
    EXPECT_EQ(janela->DBREGAR->currentText(), "Mudou-se");
    EscolheTexto(janela->DBREGAR, "<Endereço OK>");
    EXPECT_TRUE(dm->Enderecos->FieldByName("CODARC").IsNull());
    EXPECT_TRUE(dm->Enderecos->FieldByName("TIPARC").IsNull());
}

TEST_F(EnderecosParceiro, DocumentosDoParceiroEDosEnderecos)
{
    Abre();
    Digita("8");
    ASSERT_TRUE(janela->Editando());
    // Identity-card fields for "RG" only; CRC for natural persons only.
    Escolhe(janela->DBTIPDOC, "RG");
    EXPECT_TRUE(janela->DBID_ORG->isVisibleTo(janela));
    EXPECT_TRUE(janela->lbID_DAT->isVisibleTo(janela));
    Escolhe(janela->DBTIPDOC, "IE");
    EXPECT_FALSE(janela->DBID_ORG->isVisibleTo(janela));
    EXPECT_FALSE(janela->DBID_DAT->isVisibleTo(janela));
    EXPECT_FALSE(janela->DBCODCRC->isVisibleTo(janela));

    // A company's CNPJ goes to the current address when no address has it.
    TZQuery* e = dm->Enderecos;
    VaiParaEndereco(2);
    // Address 1's document is read from the database before anything is typed. COALESCE gives an
    // empty string for a null, the same as End gives, so the comparison further down also holds if
    // there was none.
    const QString antes1 = Valor("SELECT COALESCE(NUMDOC, '') FROM ZV_END WHERE CODCLI = '     8' AND NUMEND = 1").toString();
    Preenche(janela->DBNUMDOC, "11444777000161");
    EXPECT_EQ(End("NUMEND"), "2");
    EXPECT_EQ(End("NUMDOC"), "11444777000161");
    janela->Fichario->setCurrentWidget(janela->tsEnderecos);
    EXPECT_TRUE(janela->DBNUMDOCEND->isVisibleTo(janela));
    // Typed again while address 1 is shown: address 2 has it, nothing else changes.
    VaiParaEndereco(1);
    Preenche(janela->DBNUMDOC, "11444777000161");
    // Leaving the field first looks for an address that already has this document and moves to it.
    // Without that search the number would be written to address 1 as well, and two addresses
    // would share it.
    EXPECT_EQ(End("NUMEND"), "2") << "the grid stays on the address that has it";
    VaiParaEndereco(1);
    EXPECT_EQ(End("NUMDOC"), antes1);

    // The state registration: copied to the first address, cleared from the addresses.
    Preenche(janela->DBINSEST, "110042490114");
    janela->CopiaInscricaoEndereco();
    e->First();
    EXPECT_EQ(End("INSEST"), "110042490114");
    janela->LimpaInscricaoEnderecos();
    // Every row is checked, since clearing only the current address would pass a test that looked
    // at one.
    for (int i = 0; i < e->RecordCount(); ++i) {
        const TZQuery::LeituraLinha l(*e, i);
        EXPECT_NE(e->FieldByName("INSEST").AsString(), "110042490114");
    }

    // With two addresses, the address document does not reach the partner.
    dm->Clientes->FieldByName("NUMDOC").Clear();
    // The partner's document was emptied just before, so the number of addresses is the only thing
    // left that can hold the value back. With a single address the same exit fills the partner, as
    // DocumentoDeUmEnderecoSoVaiParaOParceiroSemDocumento shows.
    Preenche(janela->DBNUMDOCEND, "61987453000148");
    EXPECT_TRUE(dm->Clientes->FieldByName("NUMDOC").IsNull());
}

// The edits sharing the identification's exit put it on an address too.
TEST_F(EnderecosParceiro, OutrasSaidasLevamAIdentificacaoAoEndereco)
{
    Abre();
    Digita("8");
    ASSERT_TRUE(janela->Editando());
    VaiParaEndereco(2);
    // Each field is paired with a different document. With the same one, the second and third pass
    // would succeed on the value written by the first.
    const QList<QPair<QLineEdit*, QString>> casos{{janela->DBID_ORG, "11444777000161"},
                                                  {janela->DBID_EST, "61987453000148"},
                                                  {janela->DBNOMTRA, "45997418000153"}};
    for (const auto& [edicao, documento] : casos) {
        // The document is set without leaving its own edit, so the address can only receive it
        // through the exit of the field under test.
        janela->DBNUMDOC->setText(documento);
        Sai(edicao);
        EXPECT_EQ(End("NUMDOC"), documento) << edicao->objectName().toStdString();
    }
}

// The first number goes to the address and to the partner, who has none. The second replaces the
// address's number only, since by then the partner's field is filled.
TEST_F(EnderecosParceiro, DocumentoDeUmEnderecoSoVaiParaOParceiroSemDocumento)
{
    Abre();
    Digita("13");
    ASSERT_EQ(dm->Enderecos->RecordCount(), 1);
    dm->Clientes->FieldByName("NUMDOC").Clear();
    Preenche(janela->DBNUMDOCEND, "AR99887766");
    EXPECT_EQ(Cli("NUMDOC"), "AR99887766");
    Preenche(janela->DBNUMDOCEND, "AR11111111");
    EXPECT_EQ(Cli("NUMDOC"), "AR99887766") << "a partner with a document keeps it";
}

// The CPF/CNPJ query through the branch middleware stand-in.
class ConsultaDocumentoParceiro : public EnderecosParceiro {
protected:
    // The server is a member, so it already exists when SetUp runs and its port can be written
    // into branch 001, where the window finds the middleware. The base SetUp runs first, before
    // the connection is used.
    void SetUp() override
    {
        EnderecosParceiro::SetUp();
        Conexao()->ExecSQL("UPDATE TD_FIL SET CGCFIL = '11.222.333/0001-81', IP_MIDDLE = '127.0.0.1', PORTA_MIDDLE = "
                           + QuotedStr(servidor.Porta()) + " WHERE CODFIL = '001'");
    }
    // ordered_json keeps the keys in the order they are written here; the plain json type of the
    // library would sort them by name.
    static QByteArray Conteudo(const nlohmann::ordered_json& c)
    {
        return TServidorMiddleware::Resposta(false, "1", "", QByteArray::fromStdString(c.dump()));
    }
    QByteArray Captcha()
    {
        QImage img(60, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        QByteArray bmp;
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "BMP");
        return Conteudo({{"str", bmp.toBase64().toStdString()}});
    }
    // The CEP is passed as a number, as the answer carries it, so a leading zero is lost on the
    // way: 01310100 arrives as 1310100. Registers both answers, for the picture and for the query,
    // and the hook that works the window.
    void RespondeCnpj(const QString& fantasia, int cep)
    {
        servidor.Responde("TMerkantoLocalAPI/ConsultaCNPJCaptcha", Captcha());
        servidor.Responde("TMerkantoLocalAPI/ConsultaCNPJ",
                          Conteudo({{"livre",
                                     {{"Chave", "K2"}, {"Situacao", "ATIVA"}, {"Logradouro", "RUA DAS FLORES"},
                                      {"Bairro", "CENTRO"}, {"eMail", "contato@exemplo.com.br"}, {"DDD", "11"},
                                      {"CEP", cep}, {"Documento", "11444777000161"}, {"Numero", "100"},
                                      {"DataAbertura", "05/06/2001"}, {"RazaoSocial", "COMERCIO EXEMPLO LTDA"},
                                      {"Cidade", "SAO PAULO"}, {"Telefone", "33334444"}, {"SiglaUF", "SP"},
                                      {"Comple", ""}, {"NomeFantasia", fantasia.toStdString()}}}}));
        // The order follows a person at the window: the text is typed, the query is sent, and only
        // then is the result accepted with Ok.
        TfrmConsultaDocumento::AoMostrar = [](TfrmConsultaDocumento& f) {
            f.ed_Captcha->setText("x7k2p");
            f.bt_ConsultaDocumento->click();
            f.bt_Ok->click();
        };
    }
    TServidorMiddleware servidor;
};

TEST_F(ConsultaDocumentoParceiro, RespostaDoCnpjPreencheParceiroEEndereco)
{
    Abre();
    Digita("8");
    ASSERT_TRUE(janela->Editando());
    VaiParaEndereco(1);
    // Remembered because the answer's "Comple" is empty, and an empty part must not erase what the
    // address has.
    const QString complemento = End("COMPLE");
    RespondeCnpj("EXEMPLO", 1310100);
    janela->bt_ConsultaDocumento->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Cli("NUMDOC"), "11444777000161");
    EXPECT_EQ(Cli("NOMCLI"), "COMERCIO EXEMPLO LTDA");
    EXPECT_EQ(Cli("ULTNOM"), "EXEMPLO");
    EXPECT_EQ(Cli("E_MCON"), "contato@exemplo.com.br");
    // The answer's "05/06/2001" is day first, so it means 5 June. Day and month are both below 13
    // here, so swapping them would give a valid but different date and be caught by this line.
    EXPECT_EQ(dm->Clientes->FieldByName("DATNAS").AsDate(), QDate(2001, 6, 5));
    EXPECT_EQ(janela->DBNOMCLI->text(), "COMERCIO EXEMPLO LTDA");
    EXPECT_EQ(End("ENDERE"), "RUA DAS FLORES");
    EXPECT_EQ(End("NUMERO"), "100");
    EXPECT_EQ(End("COMPLE"), complemento) << "an empty answer is skipped";
    EXPECT_EQ(End("CODCEP"), "01310") << "seven digits get a leading zero";
    // The padded CEP 01310100 is cut in two: the first five digits go to CODCEP and the last three
    // to CODLOG.
    EXPECT_EQ(End("CODLOG"), "100");
    EXPECT_EQ(End("SIGEST"), "SP");
    EXPECT_EQ(End("CODDDD"), "11");
    EXPECT_EQ(End("NUMFON"), "33334444");

    // A trade name of asterisks leaves the one typed.
    dm->Clientes->FieldByName("ULTNOM").SetValue("LOJA DA ESQUINA");
    RespondeCnpj("********", 22041001);
    janela->bt_ConsultaDocumento->click();
    EXPECT_EQ(Cli("ULTNOM"), "LOJA DA ESQUINA");
    EXPECT_EQ(End("CODCEP"), "22041");
    // 22041001 already has eight digits and gets no padding. The street part is kept as text, so
    // its leading zeros stay: "001", not "1".
    EXPECT_EQ(End("CODLOG"), "001");
}

TEST_F(ConsultaDocumentoParceiro, RespostaDoCpfPreencheOParceiroECancelarNaoMudaNada)
{
    Abre();
    Digita("7");
    ASSERT_TRUE(janela->Editando());
    // Kept for comparison, since a CPF answer brings a name, a birth date and a document but no
    // address.
    const QString rua = End("ENDERE");
    servidor.Responde("TMerkantoLocalAPI/ConsultaCPFCaptcha", Captcha());
    servidor.Responde("TMerkantoLocalAPI/ConsultaCPF",
                      Conteudo({{"livre",
                                 {{"Chave", "K1"}, {"DataNascimento", "15/03/1980"}, {"Documento", "52998224725"},
                                  {"Situacao", "REGULAR"}, {"Nome", "MARIA DE SOUZA"}}}}));
    TfrmConsultaDocumento::AoMostrar = [](TfrmConsultaDocumento& f) {
        f.ed_Captcha->setText("x7k2p");
        f.bt_ConsultaDocumento->click();
        f.bt_Ok->click();
    };
    janela->bt_ConsultaDocumento->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Cli("NUMDOC"), "52998224725");
    EXPECT_EQ(Cli("NOMCLI"), "MARIA DE SOUZA");
    EXPECT_EQ(dm->Clientes->FieldByName("DATNAS").AsDate(), QDate(1980, 3, 15));
    EXPECT_EQ(End("ENDERE"), rua) << "a CPF answer leaves the address";

    // Cancelled: nothing changes.
    servidor.Responde("TMerkantoLocalAPI/ConsultaCPFCaptcha", Captcha());
    // Only the picture needs an answer this time: the window is cancelled before a query is sent.
    TfrmConsultaDocumento::AoMostrar = [](TfrmConsultaDocumento& f) { f.bt_Cancelar->click(); };
    janela->bt_ConsultaDocumento->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Cli("NOMCLI"), "MARIA DE SOUZA");
    EXPECT_EQ(Cli("NUMDOC"), "52998224725");
}

TEST_F(ConsultaDocumentoParceiro, FalhaDaConsultaAvisaENaoMudaNada)
{
    Abre();
    Digita("8");
    // The address of the middleware is removed after the partner is already loaded, so the failure
    // comes at the click. It must come before the window opens, which the flag below checks.
    Conexao()->ExecSQL("UPDATE TD_FIL SET IP_MIDDLE = NULL WHERE CODFIL = '001'");
    bool mostrou = false;
    TfrmConsultaDocumento::AoMostrar = [&](TfrmConsultaDocumento&) { mostrou = true; };
    const QString nome = Cli("NOMCLI");
    janela->bt_ConsultaDocumento->click();
    EXPECT_FALSE(mostrou);
    ASSERT_EQ(mensagens.size(), 1);
    // Only the fixed beginning is compared; what follows "Erro: " depends on the failure.
    EXPECT_TRUE(mensagens[0].startsWith("Não foi possível realizar a consulta do documento!\r\nErro: "))
        << mensagens[0].toStdString();
    EXPECT_EQ(titulos, (QStringList{"Erro"}));
    EXPECT_EQ(Cli("NOMCLI"), nome);

    // Only while the partner is being edited.
    mensagens.clear();
    janela->btnDesfazClick();
    // The handler is called directly because click() does nothing on a disabled button and would
    // prove nothing. The middleware still has no address, so going ahead without an edited partner
    // would show up as a message.
    janela->bt_ConsultaDocumentoClick();
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(EnderecosParceiro, GradeDeHorasMostraAsJanelasDoEndereco)
{
    Abre();
    Digita("7");
    QTableWidget* g = janela->gdHoras;
    // One heading row plus 96 quarter hours, and one column of times plus seven days from Sunday
    // in column 1. Row r covers minutes (r - 1) * 15 to r * 15, so row 33 begins at 480, which is
    // 8:00.
    ASSERT_EQ(g->rowCount(), 97);
    ASSERT_EQ(g->columnCount(), 8);
    // QTableWidget returns a null item for a cell that was never filled, so such a cell is read as
    // empty text.
    const auto texto = [g](int l, int c) { return g->item(l, c) ? g->item(l, c)->text() : QString(); };
    EXPECT_EQ(texto(0, 0), "Inicio - Fim");
    EXPECT_EQ(texto(0, 1), " Dom");
    EXPECT_EQ(texto(0, 7), " Sáb");
    EXPECT_EQ(texto(1, 0), "0:00 - 0:15");
    EXPECT_EQ(texto(33, 0), "8:00 - 8:15");
    EXPECT_EQ(texto(96, 0), "23:45 - 24:00");
    const auto marcadas = [&](int coluna) {
        QList<int> l;
        for (int r = 1; r <= 96; ++r)
            if (texto(r, coluna) == "M")
                l << r;
        return l;
    };
    QList<int> segunda;
    // Minute 480 gives the first row, 480 / 15 + 1 = 33, and minute 720 the last, 720 / 15 = 48.
    // The afternoon window works out the same way: 780 gives 53 and 1080 gives 72.
    for (int r = 33; r <= 48; ++r) // 480 to 720
        segunda << r;
    for (int r = 53; r <= 72; ++r) // 780 to 1080
        segunda << r;
    EXPECT_EQ(marcadas(2), segunda);
    // Minute 490 lies in row 33 (480 to 495) and minute 500 in row 34 (495 to 510), so a window
    // that does not start on a quarter hour marks each row it touches.
    EXPECT_EQ(marcadas(4), (QList<int>{33, 34})) << "490 to 500: the quarter hours holding both ends";
    EXPECT_EQ(marcadas(6).size(), 96);
    EXPECT_TRUE(marcadas(1).isEmpty());

    // Another address shows its own windows only.
    janela->btIncluiEndereco->click();
    for (int c = 1; c <= 7; ++c)
        EXPECT_TRUE(marcadas(c).isEmpty()) << c;
    dm->Enderecos->First();
    // Moving the dataset is enough to bring the marks back; the test calls nothing on the grid
    // itself.
    EXPECT_EQ(marcadas(2), segunda);

    // Sent as a signal since no mouse is involved. The grid only displays, and a double click
    // answers with where the windows are really entered.
    emit g->cellDoubleClicked(40, 2);
    EXPECT_EQ(mensagens.last(),
              "As disponibilidades devem ser marcadas em Principal -> Parceiro -> Disponibilidade de Entrega.");
}

TEST_F(EnderecosParceiro, AparenciaTravadaEDeEdicao)
{
    Abre();
    EXPECT_FALSE(janela->Fichario->isEnabled()) << "no partner: the tabs are locked";
    EXPECT_EQ(Fundo(janela->EditCodigo), Cor(janela->EditCodigo, QPalette::Base));
    Digita("7");
    EXPECT_TRUE(janela->Fichario->isEnabled());
    EXPECT_EQ(janela->Fichario->currentWidget(), janela->tsIdentificacao);
    // With a partner open the code edit is greyed, while the name and document take their editing
    // colours. Undoing turns this round: the code can be typed again and the data fields go grey.
    EXPECT_EQ(Fundo(janela->EditCodigo), Cor(janela->EditCodigo, QPalette::Button));
    EXPECT_EQ(Fundo(janela->DBNOMCLI), Cor(janela->DBNOMCLI, QPalette::ToolTipBase));
    EXPECT_EQ(Fundo(janela->DBNUMDOC), Cor(janela->DBNUMDOC, QPalette::Base));
    EXPECT_EQ(Fundo(janela->ed_TIPLOG), Cor(janela->ed_TIPLOG, QPalette::Button));
    janela->btnDesfazClick();
    EXPECT_FALSE(janela->Fichario->isEnabled());
    EXPECT_EQ(Fundo(janela->EditCodigo), Cor(janela->EditCodigo, QPalette::Base));
    EXPECT_EQ(Fundo(janela->DBNOMCLI), Cor(janela->DBNOMCLI, QPalette::Button));
    EXPECT_EQ(Fundo(janela->DBNUMDOC), Cor(janela->DBNUMDOC, QPalette::Button));

    // Locking while the credit-score page shows keeps it in front, greyed; editing always
    // starts on the identification.
    Conexao()->ExecSQL("UPDATE ZV_CFG SET CREDIT_SCORE = 'T'");
    janela->close();
    // Outside a running event loop a deferred delete is not carried out by itself. It is forced
    // here so that the closed window is gone before Abre makes the next one under the changed
    // setting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsCreditScore);
    janela->AjustaEstadoFichas(false);
    EXPECT_EQ(janela->Fichario->currentWidget(), janela->tsCreditScore);
    EXPECT_FALSE(janela->DBEDICRE->isEnabled());
    janela->AjustaEstadoFichas(true);
    EXPECT_EQ(janela->Fichario->currentWidget(), janela->tsIdentificacao);
    EXPECT_TRUE(janela->DBEDICRE->isEnabled());
}

TEST_F(EnderecosParceiro, SemPermissao1OsCamposDeDadosFicamCinzaSemDesabilitar)
{
    QString permissoes(1000, QLatin1Char('S'));
    // The test's permission 1 is the first character, index 0. The others stay 'S', so whatever is
    // grey afterwards is due to this one alone.
    permissoes[0] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    Abre();
    Digita("7");
    ASSERT_TRUE(janela->Editando());
    for (QWidget* w : QList<QWidget*>{janela->DBNUMDOC, janela->DBTIPDOC, janela->DBFLGTIP, janela->DBCODCEPCLI,
                                      janela->cbUF, janela->DBCODIBG, janela->DBNUMDOCEND, janela->DBEMAIL,
                                      janela->gd_Enderecos, janela->gdEndPref, janela->cbPlano, janela->DBREGAR,
                                      janela->DBCONJUGCli, janela->grParentes, janela->DBOBSERV})
        EXPECT_EQ(Fundo(w), Cor(w, QPalette::Button)) << w->objectName().toStdString();
    // Outside the lists: the address type, country, main address and contact.
    for (QWidget* w : QList<QWidget*>{janela->DBDESEND, janela->DBCODPAI_END, janela->DBENDPRI, janela->DBCONTAT})
        EXPECT_NE(Fundo(w), Cor(w, QPalette::Button)) << w->objectName().toStdString();

    // Gathers the line edits, combos and grids of all the tabs, however deeply nested. The same
    // list serves both passes, so the states before and after can be compared position by
    // position.
    QList<QWidget*> dados;
    for (QWidget* w : janela->Fichario->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<TZGrade*>(w))
            dados << w;
    QList<bool> antes;
    for (QWidget* w : dados)
        antes << w->isEnabled();
    // Run once more on the open window, so that its effect on the enabled state is isolated. Grey
    // is a matter of colour only here: a control that was enabled must stay so.
    janela->BloqueiaCamposSemPermissao();
    QList<bool> depois;
    for (QWidget* w : dados)
        depois << w->isEnabled();
    EXPECT_EQ(antes, depois) << "nothing is disabled by the greying";
}

} // namespace
