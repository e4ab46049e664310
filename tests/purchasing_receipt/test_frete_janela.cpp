// The freight register as purchase staff use it: the key typed and left with Tab, a new
// bill with its defaults, purchases attached through the real multi-selection dialog, the
// header typed, O&K; then the rows read back from the database. Also the refusals of key
// entry and of purchases, a save that fails and is tried again, the ST payable, and a
// saved bill cancelled.
#include "ZVFMSGER.h"
#include "ZVFPRINC.h"
#include "ZVTesteFrete.h"
#include "ZVUCDFRE.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QTabWidget>

namespace {
// A null variant comes out as an empty string, so a null cell and an empty one compare alike
// through this helper.
QString Texto(const QVariant& v) { return v.toString(); }
} // namespace

// Starts from the main menu instead of the fixture's Abre(), so the action name, the permissions
// and the form's initial button states are checked together.
TEST_F(JanelaFrete, MenuAbreARegistroPorPermissao)
{
    auto m = std::make_unique<TfrmMenu>();
    // The menu layout comes from the TESTE.INI in the test's own folder; it is loaded, and the
    // permissions applied, before the action is run.
    QSettings ini(QDir(pasta->path()).filePath(QStringLiteral("TESTE.INI")), QSettings::IniFormat);
    m->LeLayout(ini);
    m->AplicaPermissoes();
    m->show();
    m->ExecutaAcao(QStringLiteral("acComFre"));
    // qobject_cast gives null both when no form is current and when the current one is of another
    // class, so the assert below covers either case.
    auto* form = qobject_cast<TfrmFrete*>(m->FormAtual());
    ASSERT_TRUE(form) << mensagens.join('|').toStdString();
    EXPECT_EQ(form->windowTitle(), "Registro de Fretes");
    EXPECT_TRUE(form->btBusca->isEnabled());
    // Until a key opens a bill only the search is available: saving, undoing, cancelling and the
    // body of the form are all disabled.
    EXPECT_FALSE(form->btOK->isEnabled());
    EXPECT_FALSE(form->btDesfaz->isEnabled());
    EXPECT_FALSE(form->BtDesativa->isEnabled());
    EXPECT_FALSE(form->Fichario->isEnabled());
    form->close();
    // A deferred delete is not run by a plain processEvents() outside an event loop. Sending it
    // explicitly, with a null receiver meaning every object, destroys anything the close queued
    // while the menu still exists; the menu itself goes at the end of the scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Follows one bill through its whole life on screen and then reads each table the save touches.
// The amounts are chosen to divide exactly: purchases of 600 and 400, a freight of 100 and centres
// of 60 and 40 percent.
TEST_F(JanelaFrete, NovoConhecimentoComDuasComprasGravadoPorValor)
{
    Abre();
    // Typed on purpose in lower case and with leading zeros: the checks below expect the series as
    // "U" and the number stripped of its zeros and padded with blanks to nine characters.
    DigitaChave("10", "u", "", "000123");
    TZQuery* doc = dm->qrDin_Compra;
    // The insert state tells a new bill from an existing one that was merely opened. It is an
    // assert because the field reads that follow need an active dataset.
    ASSERT_TRUE(doc->Active() && doc->State() == TZDataSetState::dsInsert) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->edNroNota->text(), "      123");
    EXPECT_EQ(janela->edNroSerie->text(), "U");
    EXPECT_EQ(janela->DBNOMCLI->text(), "TRANSPORTES RAPIDOS");
    // New-bill defaults.
    const std::pair<const char*, const char*> padroes[] = {{"FLGEST", "A"}, {"NOTESP", "F"}, {"INCOJU", "0"}, {"INTPJU", "S"},
                                                           {"INTPMU", "$"}, {"TIPPAR", "T"}, {"SITPIS", "98"}, {"SITCOF", "98"},
                                                           {"FILCTA", "001"}, {"SEQCTA", "        10"}, {"TIPCTA", "G"}};
    // The field name is streamed into the failure text, since the same line checks all the
    // defaults.
    for (const auto& [campo, valor] : padroes)
        EXPECT_EQ(doc->FieldByName(campo).AsString(), valor) << campo;
    EXPECT_EQ(janela->lkContaCentro->currentText(), "3.1.1 - Mercadorias para revenda");
    // The account's default split: 60/40, no values yet.
    TZQuery* cus = dm->qrDin_CentroDeCusto;
    // Asserted, not just expected, because rows 0 and 1 are read by index right after.
    ASSERT_EQ(cus->RecordCount(), 2);
    EXPECT_EQ(CurrencyDeVariant(cus->ValorLinha(0, cus->IndiceCampo("VIRTUAL"))), Currency(60));
    EXPECT_TRUE(cus->ValorLinha(1, cus->IndiceCampo("VLRRAT")).isNull());
    // New bill: key fixed, body and kind open.
    EXPECT_FALSE(janela->EditCodigo->isEnabled());
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_TRUE(janela->btInsereItens->isEnabled());
    EXPECT_TRUE(janela->ckSemCompromisso->isEnabled());
    EXPECT_FALSE(janela->BtDesativa->isEnabled());

    // The two arguments are the purchases' SEQUEN without the leading blanks with which the column
    // is stored.
    IncluiCompras({"881001", "881002"});
    TZQuery* itens = dm->Item;
    ASSERT_EQ(itens->RecordCount(), 2) << mensagens.join('|').toStdString();
    // The identification shown in the grid is built as branch without zeros, a slash and the
    // number padded to nine: "1/" followed by "     8801".
    EXPECT_EQ(Texto(itens->ValorLinha(0, itens->IndiceCampo("VIRTUAL"))), "1/     8801");
    // 600 + 400. The grid footer must show the same sum in Brazilian format, with a point for
    // thousands and a comma for decimals.
    EXPECT_EQ(janela->TotalCompras(), Currency(1000));
    EXPECT_EQ(janela->GridItens->TextoRodape("VLRCOR"), "1.000,00");

    PreencheNovo();
    EXPECT_EQ(janela->DBVLRLIQ->text(), "100,00");
    // Comes after the header because the centre values checked later, 60.00 and 40.00, are shares
    // of the 100.00 freight typed there.
    PreencheCentros();
    janela->btOK->click();
    QApplication::processEvents();
    // A clean save says nothing, so any refusal or warning shows up here with its text.
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // Back to key entry.
    EXPECT_TRUE(janela->EditCodigo->isEnabled());
    EXPECT_FALSE(janela->btOK->isEnabled());

    // The save gives the bill its SEQUEN, so the test finds it by number and uses it as the key
    // for the remaining queries. TIPPAR = 'T' keeps out purchases that share the number.
    const QString seq = Valor("SELECT SEQUEN FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      123'").toString();
    ASSERT_FALSE(seq.isEmpty());
    // The leading blanks are part of the stored key; trimming it here would make the queries below
    // miss their rows.
    EXPECT_EQ(seq.size(), 10);
    const QString onde = QStringLiteral(" FROM ZV_COM WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq);
    // Two of these differ from the defaults checked above: FLGEST went in as A and is stored as Q,
    // and NOTESP went from F to T.
    const std::pair<const char*, const char*> gravados[] = {
        {"FILFOR", "001"}, {"CODFOR", "    10"}, {"CODSER", "U"}, {"NOTESP", "T"}, {"TIPNOT", "N"}, {"FLGEST", "Q"},
        {"CODFPS", "09"}, {"RATEIO_FRETE", "V"}, {"FILCTA", "001"}, {"FILUSU", "001"}, {"CODUSU", "     1"}};
    for (const auto& [coluna, valor] : gravados)
        EXPECT_EQ(Valor(QStringLiteral("SELECT %1").arg(coluna) + onde).toString(), valor) << coluna;
    // The subseries was left empty in the key and has to reach the database as null, not as an
    // empty string.
    EXPECT_TRUE(Valor("SELECT SUBSER" + onde).isNull());
    EXPECT_EQ(Valor("SELECT VLRLIQ" + onde).toDouble(), 100.0);
    EXPECT_FALSE(Valor("SELECT ATU_EM" + onde).isNull());
    // Links, centres and business units.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_COM WHERE FILFRE = '001' AND SEQFRE = '%1'").arg(seq)).toInt(), 2);
    // Aggregating in CODCUS order turns the rows into one string, so a missing, extra or wrongly
    // split centre fails the same comparison. 60 and 40 percent of 100.00 give 60.00 and 40.00.
    EXPECT_EQ(Valor(QStringLiteral("SELECT STRING_AGG(CODCUS || '=' || VLRRAT || '/' || TIPNOT, ';' ORDER BY CODCUS) FROM ZV_CUS "
                                   "WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq))
                  .toString(),
              "1=60.00/N;2=40.00/N");
    // A single business unit carries the whole 100, so exactly one row must match.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_CTR WHERE CODFIL = '001' AND SEQUEN = '%1' AND VLRRAT = 100").arg(seq)).toInt(), 1);
    // The apportionment by value: 100 x 600 / 1000 / 10 and 100 x 400 / 1000 / 4.
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001'").toDouble(), 6.0);
    // Unit costs rebuild the freight: 10 units x 6.00 + 4 units x 10.00 = 100.00.
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881002'").toDouble(), 10.0);
    // 5.28 is the 6.00 above less 12 percent, the same proportion as an ICMS of 12.00 on a freight
    // of 100.00.
    EXPECT_DOUBLE_EQ(Valor("SELECT FREFIS FROM ZV_ICO WHERE SEQUEN = '    881001'").toDouble(), 5.28);
    // The unit freight of the purchase item must also be carried to the product's colour and size
    // row.
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_GRA WHERE CODMAT = '005001' AND CODCOR = 1 AND CODTAM = 1").toDouble(), 6.0);
    // MIN makes one check cover the product's rows in the branch: a row left with a lower cost
    // would pull the result under 10.0. Null rows are skipped by MIN, so they would not show.
    EXPECT_DOUBLE_EQ(Valor("SELECT MIN(FRECMP) FROM ZV_SAL WHERE CODFIL = '001' AND CODMAT = '005006'").toDouble(), 10.0);
    // Nothing left pending.
    EXPECT_FALSE(dm->qrDin_Compra->UpdatesPending());
    // Both datasets must end with no cached changes, or a later save could send this bill's edits
    // again.
    EXPECT_FALSE(dm->Item->UpdatesPending());
}

// Saves the same pair of purchases twice, first with a payable profile on the branch and then
// without one, so that the profile is what decides whether the payable is offered.
TEST_F(JanelaFrete, SubstituicaoOfereceOTituloAPagar)
{
    // Sets up what the calculation reads: the configuration switch, one of the two purchase items
    // marked with a margin of 40, the product's rule for the state, and the branch pointing to
    // profile 1. The ON CONFLICT clause lets the rule be set whether or not the row already
    // exists.
    Sql("UPDATE ZV_CFG SET ST_NO_FRETE = 'T';"
        "UPDATE ZV_ICO SET RETSUB = 'T', MVACOM = 40 WHERE SEQUEN = '    881001';"
        "INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM) VALUES ('001', '005001', 'SP', '0', 1)"
        " ON CONFLICT (FILMAT, CODMAT, ESTADO, REGESP) DO UPDATE SET RESICM = 1;"
        "UPDATE TD_FIL SET CODSTF = 1 WHERE CODFIL = '001';"
        "UPDATE TD_STF SET STF_FILFOR = '001', STF_CODFOR = '    10', STF_CODSER = 'U', STF_DIAVEN = 10 WHERE CODTAB = 1");
    QStringList titulos;
    // Takes the place of the payable step and notes what it receives as one line of text. The list
    // is captured by reference, so it has to outlive the saves made below.
    DefineTituloFrete([&titulos](TfrmFrete&, const TPerfilSTFrete& p, Currency total) {
        titulos << p.filfor + "/" + p.codfor + " " + p.codser + " " + p.diaven.toString() + " " + total.ParaTexto();
    });
    Abre();
    DigitaChave("10", "U", "", "124");
    IncluiCompras({"881001", "881002"});
    PreencheNovo();
    PreencheCentros();
    janela->btOK->click();
    QApplication::processEvents();
    // Reads as supplier branch and code, series, due day 10 and total 7.92. One entry means the
    // payable was offered once for the bill, not once per purchase.
    EXPECT_EQ(titulos, QStringList{"001/    10 U 10 7.92"});
    EXPECT_EQ(mensagens, QStringList{"Aviso: Total de Substituição calculada nas compras foi de: R$7,92"});
    // The substitution is added to the unit freight: 6.00 + 7.92 / 10 units = 6.792.
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001'").toDouble(), 6.792);

    // A branch without a payable profile never offers it.
    Sql("UPDATE TD_FIL SET CODSTF = NULL; UPDATE ZV_COM SET FILFRE = NULL, SEQFRE = NULL WHERE SEQUEN IN ('    881001', '    881002')");
    // The purchases were unlinked in the statement above so that they can be attached to a second
    // bill. The list is emptied too, otherwise the first offer would still be in it at the final
    // check.
    titulos.clear();
    DigitaChave("10", "U", "", "125");
    IncluiCompras({"881001", "881002"});
    PreencheNovo();
    PreencheCentros();
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(titulos.isEmpty());
}

// Covers two refusals at the key, a number already used by another kind of document and a carrier
// that does not exist. In both, no new bill may be left open behind the message.
TEST_F(JanelaFrete, ChavesRecusadasEJaExistentes)
{
    // A purchase of the carrier with this number: another kind of document.
    Sql("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, TIPNOT, FLGEST, VLRLIQ)"
        " VALUES ('001', '    881009', '001', '    10', 'U', '       77', 'F', 'C', 'A', 5)");
    Abre();
    DigitaChave("10", "U", "", "77");
    // The typed 77 has to be padded to match the stored number. Carrier, series and number
    // coincide, and only the document kind differs, which is what the message reports.
    EXPECT_EQ(mensagens, QStringList{"Aviso: Este documento já existe como Compra"});
    EXPECT_TRUE(janela->EditCodigo->isEnabled());
    EXPECT_FALSE(janela->btOK->isEnabled());

    // An unknown carrier: the carrier search opens (cancelled), then the key is refused.
    mensagens.clear();
    // The script must be set before the code is left, since leaving it is what opens the dialog.
    // Rejecting stands for a user who closes the search without choosing.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    ZVControles::DigitaESai(janela->EditCodigo, "999");
    ZVControles::DigitaESai(janela->edNroNota, "5");
    QApplication::processEvents();
    // Exactly one message is expected although both the code and the number were left after the
    // failed search.
    EXPECT_EQ(mensagens, QStringList{"Aviso: Transportadora não foi encontrada."});
    EXPECT_FALSE(dm->qrDin_Compra->Active() && dm->qrDin_Compra->State() == TZDataSetState::dsInsert);
}

// Tries both ways into a bill, the typed key and the search, because a refusal on one path alone
// would leave the other open.
TEST_F(JanelaFrete, TransportadoraSemPermissaoNaoAbreNemPelaNotaNemPelaBusca)
{
    // Carrier 001/10 is a user's own partner: VePagtoFuncionario answers 0 for it.
    Sql("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, FILCLI, CODCLI) VALUES ('001', '    77', 'TRANSP', '001', '    10')");
    const QString recusa = QStringLiteral("Aviso: Usuário sem permissão para registrar frete para este parceiro.");
    Abre();
    // The code is refused on its exit; going on to the number must not open the bill either.
    DigitaChave("10", "U", "", "130");
    // The same text twice: once when the code is left and once when the number is.
    EXPECT_EQ(mensagens, (QStringList{recusa, recusa}));
    EXPECT_FALSE(dm->qrDin_Compra->Active() && dm->qrDin_Compra->State() == TZDataSetState::dsInsert);
    EXPECT_FALSE(janela->btOK->isEnabled());

    // A saved bill of that carrier picked through "&Busca" stays closed too.
    Sql("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, TIPNOT, FLGEST, DATCMP, DATOPE, VLRLIQ, VLRTOT, CODMOE)"
        " VALUES ('001', '    881010', '001', '    10', 'U', '      131', 'T', 'F', 'A', CURRENT_DATE, CURRENT_DATE, 10, 10, 1)");
    mensagens.clear();
    // Picks the row by its trimmed number, as the column is padded with blanks, then accepts with
    // Enter. It has to be registered before the search button is clicked.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        TZQuery* q = d.Consulta();
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo("NUMNOT")).toString().trimmed() == QLatin1String("131"))
                d.EscolheLinha(i);
        d.Tecla(Qt::Key_Return);
    });
    janela->btBusca->click();
    QApplication::processEvents();
    // Looks for the refusal among the messages instead of demanding it be the only one.
    EXPECT_TRUE(mensagens.contains(recusa)) << mensagens.join('|').toStdString();
    // The dataset may be active after the refusal, as long as it holds no row.
    EXPECT_FALSE(dm->qrDin_Compra->Active() && !dm->qrDin_Compra->IsEmpty());
    EXPECT_FALSE(janela->btOK->isEnabled());
}

// Mixes one good purchase with unacceptable ones in the same selection: a refusal must drop its
// own purchase and leave the good one attached.
TEST_F(JanelaFrete, ComprasRecusadasNaoFicamNaLista)
{
    // P2 already carried by another freight, a cancelled one, a service-only one, a zero one.
    Sql("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, TIPNOT, FLGEST, DATCMP, DATOPE, VLRLIQ, VLRTOT, CODMOE)"
        " VALUES ('001', '    881003', '001', '   401', '1', '     8803', 'F', 'C', 'A', CURRENT_DATE, CURRENT_DATE, 50, 50, 1),"
        "        ('001', '    881004', '001', '   401', '1', '     8804', 'F', 'C', 'A', CURRENT_DATE, CURRENT_DATE, 0.40, 0.40, 1);"
        "INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV)"
        " VALUES ('001', '    881003', 1, '001', '005004', 0, 0, '1', 1, 50),"
        "        ('001', '    881004', 1, '001', '005006', 0, 0, '0', 1, 0.40)");
    Abre();
    DigitaChave("10", "U", "", "126");
    // 881003 has only an item with TIPPRO 1, the service case, and 881004 is worth 0.40, which the
    // form treats as a zero net price.
    IncluiCompras({"881001", "881003", "881004"});
    TZQuery* itens = dm->Item;
    ASSERT_EQ(itens->RecordCount(), 1);
    EXPECT_EQ(Texto(itens->ValorLinha(0, itens->IndiceCampo("SEQUEN"))).trimmed(), "881001");
    // The comparison is of the whole list, so both the texts and their order matter: the service
    // notice comes first and the zero price second.
    EXPECT_EQ(mensagens, QStringList({"Aviso: A compra: 1/     8803, contém somente itens de serviço, não será incluída.",
                                      "Erro: Compra com preço líquido zerado."}));

    // The same purchase again: refused, still one row.
    mensagens.clear();
    IncluiCompras({"881001"});
    EXPECT_EQ(itens->RecordCount(), 1);
    EXPECT_EQ(mensagens, QStringList{"Erro: Nota [1/     8801] já foi informada neste frete."});

    // Nothing ticked.
    mensagens.clear();
    // Confirms the dialog with no row ticked, which must warn and leave the existing row alone.
    IncluiCompras({});
    EXPECT_EQ(itens->RecordCount(), 1);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Nenhuma compra foi selecionada ."});

    // Keys typed into the identification cell are not taken.
    janela->btInsereItens->click();
    // RecNo counts from 1 and the grid's rows from 0, hence the subtraction.
    QWidget* ed = ZVControles::EditaCelula(janela->GridItens, itens->RecNo() - 1, "VIRTUAL");
    // The cell editor may be a line edit itself or a container holding one; both are handled
    // before typing.
    auto* texto = ed->findChild<QLineEdit*>() ? ed->findChild<QLineEdit*>() : qobject_cast<QLineEdit*>(ed);
    ASSERT_TRUE(texto);
    ZVControles::Teclas(texto, "1/8802");
    ZVControles::ConfirmaCelula(janela->GridItens, ed);
    // The current record's identification must still be empty after the edit is confirmed:
    // purchases come in through the selection dialog, not by typing here.
    EXPECT_TRUE(itens->FieldByName("VIRTUAL").AsString().isEmpty());
}

// Saves a bill with purchases but no header, by weight, with one product lacking its weight. The
// missing weight only warns and falls back to value; the missing header fields stop the save.
TEST_F(JanelaFrete, OkSemDadosAvisaPesoEErrosENaoGrava)
{
    // Product 005006 belongs to purchase 881002, so only that purchase may be named in the
    // warning.
    Sql("UPDATE ZV_GRA SET PESBRU = NULL WHERE FILMAT = '001' AND CODMAT = '005006'");
    Abre();
    DigitaChave("10", "U", "", "127");
    IncluiCompras({"881001", "881002"});
    janela->rbPeso->click();
    // Drops anything reported earlier, so the two messages counted below come from the save alone.
    mensagens.clear();
    janela->btOK->click();
    QApplication::processEvents();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[0], "Aviso: A(s) seguinte(s) compra(s) possuem produto(s) que não possuem peso cadastrado:\r\n"
                            "Compra: 1/     8802\r\nO frete será rateado pelo valor dos produtos.");
    // Only the beginning and one later item of the list are checked, so the text between them is
    // free to change.
    EXPECT_TRUE(mensagens[1].startsWith("Aviso: Informe a moeda.\n\rInforme o Setor\n\rInforme a unidade federativa de entrada"))
        << mensagens[1].toStdString();
    EXPECT_TRUE(mensagens[1].contains("Efetue o Rateio por Unidade de Negócio"));
    // The warning moves the option on screen to value, while the field checked next still holds
    // the P chosen before. The two are asserted separately.
    EXPECT_TRUE(janela->rbValor->isChecked());
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("RATEIO_FRETE").AsString(), "P");
    EXPECT_TRUE(janela->btOK->isEnabled());
    // With the errors pending, no row for this number may have reached the database.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      127'").toInt(), 0);
}

// Fails a save halfway and repeats it from the same window. It shows that the failure takes back
// both the database rows and the state on screen, so the second attempt is again an insert.
TEST_F(JanelaFrete, GravacaoRecusadaPeloBancoERepetida)
{
    // The database refuses the cost centres of this bill once.
    Sql("CREATE FUNCTION zelvar.TESTE_RECUSA() RETURNS TRIGGER AS $$ BEGIN"
        " RAISE EXCEPTION 'Centro de custo bloqueado para teste'; END $$ LANGUAGE plpgsql;"
        "CREATE TRIGGER TG_TESTE_RECUSA BEFORE INSERT ON zelvar.ZV_CUS FOR EACH ROW EXECUTE FUNCTION zelvar.TESTE_RECUSA()");
    QStringList dialogos;
    TfrmMsgDBError* erro = CriaFrmMsgDBError();
    // Replaces showing the error dialog by keeping its translated message, so the test does not
    // stop at a modal window. The form stays in place for both saves and is deleted at the end.
    erro->ExibeDialogo = [&dialogos](TfrmMsgDBError& d) { dialogos << d.MensagemTraduzida; };
    Abre();
    DigitaChave("10", "U", "", "128");
    IncluiCompras({"881001", "881002"});
    PreencheNovo();
    PreencheCentros();
    janela->btOK->click();
    QApplication::processEvents();
    // One dialog for one failed save, even though the bill has two centres that the trigger would
    // refuse.
    ASSERT_EQ(dialogos.size(), 1) << mensagens.join('|').toStdString();
    EXPECT_TRUE(dialogos[0].contains("Centro de custo bloqueado para teste")) << dialogos[0].toStdString();
    // Nothing of the save stays; the bill is still on screen, new.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      128'").toInt(), 0);
    // The purchases must be unlinked as well; a leftover link would point to a bill that does not
    // exist.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE SEQFRE IS NOT NULL AND SEQUEN IN ('    881001', '    881002')").toInt(), 0);
    EXPECT_TRUE(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001'").isNull());
    EXPECT_TRUE(janela->btOK->isEnabled());
    // The key must be blank again on screen. If it kept a value from the failed save, the bill
    // would no longer look new to the retry.
    EXPECT_TRUE(dm->qrDin_Compra->FieldByName("SEQUEN").AsString().trimmed().isEmpty());
    EXPECT_EQ(dm->Item->RecordCount(), 2);

    // Tried again once the database accepts it: inserted once, linked, apportioned.
    Sql("DROP TRIGGER TG_TESTE_RECUSA ON zelvar.ZV_CUS");
    // Nothing is typed again: header, purchases and centres must have survived the failure in
    // their datasets.
    janela->btOK->click();
    QApplication::processEvents();
    // Still the one dialog of the first attempt, so the retry raised no error.
    EXPECT_EQ(dialogos.size(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      128'").toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE SEQFRE IS NOT NULL AND SEQUEN IN ('    881001', '    881002')").toInt(), 2);
    // Joined through the bill so that the centres can be found by its number, without reading
    // SEQUEN first. Two rows, not four, shows that the failed attempt left none behind.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CUS CUS JOIN ZV_COM COM ON COM.CODFIL = CUS.CODFIL AND COM.SEQUEN = CUS.SEQUEN"
                    " WHERE COM.NUMNOT = '      128'").toInt(),
              2);
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001'").toDouble(), 6.0);
    EXPECT_FALSE(janela->btOK->isEnabled());
    delete erro;
}

// Takes a bill through save, reopening, cancelling, saving again and a last reopening, with the
// same key typed each time.
TEST_F(JanelaFrete, SalvoAbreTravadoECanceladoLiberaAsCompras)
{
    Abre();
    DigitaChave("10", "U", "", "129");
    IncluiCompras({"881001", "881002"});
    PreencheNovo();
    PreencheCentros();
    janela->rbConhecimentoFatura->click();
    // Switches the kind away and back, so the choice that must be found after reopening is one
    // made by clicks and not just the initial state.
    janela->rbConhecimento->click();
    janela->btOK->click();
    QApplication::processEvents();
    ASSERT_FALSE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();

    // Opened again: a saved bill keeps its values read-only, its classification writable.
    DigitaChave("10", "U", "", "129");
    // An enabled O&K is the sign that the key found and opened the bill; the checks below depend
    // on it.
    ASSERT_TRUE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->DBVLRTOT->isReadOnly());
    EXPECT_FALSE(janela->DBESPDOC->isReadOnly());
    EXPECT_FALSE(janela->btInsereItens->isEnabled());
    EXPECT_FALSE(janela->ckSemCompromisso->isEnabled());
    EXPECT_TRUE(janela->BtDesativa->isEnabled());
    EXPECT_TRUE(janela->rbConhecimento->isChecked());
    EXPECT_EQ(dm->Item->RecordCount(), 2);
    // Saved centres loaded with their percentages, to be replaced as a whole.
    TZQuery* cus = dm->qrDin_CentroDeCusto;
    ASSERT_EQ(cus->RecordCount(), 2);
    // The percentage has to be there again for a reopened bill: 60.00 of 100.00 gives 60, and with
    // the other centre the footer closes at 100,00.
    EXPECT_EQ(CurrencyDeVariant(cus->ValorLinha(0, cus->IndiceCampo("VIRTUAL"))), Currency(60));
    EXPECT_EQ(janela->GridCentroCusto->TextoRodape("VIRTUAL"), "100,00");

    // Cancelled and saved: the apportionment undone, the purchases free again.
    janela->BtDesativa->click();
    // The button only marks the bill on screen. The database changes when O&K is clicked next.
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("FLGEST").AsString(), "D");
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_FALSE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      129'").toString(), "D");
    // Clearing the links is what allows another bill to take these purchases.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE SEQFRE IS NOT NULL AND SEQUEN IN ('    881001', '    881002')").toInt(), 0);
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001'").toDouble(), 0);
    // Cancelling keeps the bill's two centre rows; only the apportionment and the links are
    // undone.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CUS CUS JOIN ZV_COM COM ON COM.CODFIL = CUS.CODFIL AND COM.SEQUEN = CUS.SEQUEN"
                    " WHERE COM.NUMNOT = '      129'").toInt(),
              2);

    // A cancelled bill opens with its body and "Desativa" disabled.
    DigitaChave("10", "U", "", "129");
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_FALSE(janela->BtDesativa->isEnabled());
    EXPECT_FALSE(janela->Fichario->isEnabled());
}

TEST_F(JanelaFrete, SerieSemCadastroPedeAutorizacaoENaoAbre)
{
    // Series Z is not a freight series: creating it needs permission 42, which nobody grants.
    Abre();
    DigitaChave("10", "Z", "", "140");
    // The requested permission is recorded in the fixture's list, so this shows that the series
    // was sent for authorisation and not simply rejected.
    EXPECT_TRUE(autorizacoes.contains(42)) << mensagens.join('|').toStdString();
    EXPECT_FALSE(dm->qrDin_Compra->Active() && dm->qrDin_Compra->State() == TZDataSetState::dsInsert);
    EXPECT_FALSE(janela->btOK->isEnabled());
    EXPECT_TRUE(janela->EditCodigo->isEnabled());
}

// An ICMS that disagrees with its base and rate is a question, not an error: No must keep the bill
// open and unsaved, Yes must save it as typed.
TEST_F(JanelaFrete, IncoerenciaPerguntadaNaoGuardaSimGrava)
{
    Abre();
    DigitaChave("10", "U", "", "141");
    IncluiCompras({"881001", "881002"});
    PreencheNovo();
    // ICMS 11.00 where base x rate gives 12.00.
    ZVControles::DigitaESai(janela->DBICMFRE, QStringLiteral("11,00"));
    PreencheCentros();
    mensagens.clear();
    // The answer is set before the click because the question is asked during the save.
    resposta = idNo;
    janela->btOK->click();
    QApplication::processEvents();
    // One question only; the header and centres are complete, so nothing else may be reported.
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains(QString::fromUtf8("Valor do ICMS não confere com Base de Cálculo x Alíquota ICMS.")))
        << mensagens[0].toStdString();
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      141'").toInt(), 0);

    resposta = idYes;
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_FALSE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    // The typed 11.00 is stored, not the calculated 12.00: accepting the difference must not
    // correct the value.
    EXPECT_DOUBLE_EQ(Valor("SELECT ICMFRE FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      141'").toDouble(), 11.0);
}

// The failure comes from the apportionment, a later step than the centres, so more has already
// been written when the save has to be undone. The same window then saves by the other method.
TEST_F(JanelaFrete, RateioQueFalhaDesfazAGravacaoDepoisGravaPorPeso)
{
    // A purchase item without quantity: the apportionment by value divides by zero.
    Sql("UPDATE ZV_ICO SET QTDMOV = 0 WHERE SEQUEN = '    881002'");
    QStringList dialogos;
    TfrmMsgDBError* erro = CriaFrmMsgDBError();
    erro->ExibeDialogo = [&dialogos](TfrmMsgDBError& d) { dialogos << d.MensagemTraduzida; };
    Abre();
    DigitaChave("10", "U", "", "142");
    IncluiCompras({"881001", "881002"});
    PreencheNovo();
    PreencheCentros();
    janela->btOK->click();
    QApplication::processEvents();
    // The failure may arrive through the database error dialog or as an ordinary message; the sum
    // accepts either one, but not both and not silence.
    EXPECT_EQ(dialogos.size() + mensagens.size(), 1) << mensagens.join('|').toStdString();
    // The bill, its centres and the purchase links went back with the apportionment.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      142'").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE SEQFRE IS NOT NULL AND SEQUEN IN ('    881001', '    881002')").toInt(), 0);
    EXPECT_TRUE(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001'").isNull());
    EXPECT_TRUE(janela->btOK->isEnabled());

    // Mended, and saved by weight: W = 2 x 10 + 5 x 4 = 40; 100 x 2 / 40 and 100 x 5 / 40.
    Sql("UPDATE ZV_ICO SET QTDMOV = 4 WHERE SEQUEN = '    881002'");
    // Changes the method on the bill still on screen, so the retry must use the new choice as well
    // as the mended quantity.
    janela->rbPeso->click();
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_FALSE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT RATEIO_FRETE FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      142'").toString(), "P");
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001'").toDouble(), 5.0);
    // The unit costs close on the freight again: 10 x 5.0 + 4 x 12.5 = 100.
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881002'").toDouble(), 12.5);
    delete erro;
}

TEST_F(JanelaFrete, ChaveCanceladaAbreAPesquisaDaNota)
{
    // A register bill of this key, cancelled and replaced (SEQCAN): the key alone cannot say
    // which document is meant, so the freight search opens filtered by it.
    Sql("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, TIPNOT, NOTESP, FLGEST, SEQCAN, DATCMP, DATOPE,"
        " VLRLIQ, VLRTOT, CODMOE, FILCTA, SEQCTA, TIPCTA) VALUES ('001', '    881030', '001', '    10', 'U', '      143', 'T', 'N', 'T',"
        " 'D', '    881031', CURRENT_DATE, CURRENT_DATE, 10, 10, 1, '001', '10', 'G')");
    QStringList listados;
    // Shared by both scripts to note the rows the dialog has listed. It checks for a missing or
    // closed query first, so a search that did not run gives an empty list and a readable failure.
    auto lista = [&listados](TfrmAchaBase& d) {
        TZQuery* q = d.Consulta();
        for (int i = 0; q && q->Active() && i < q->RecordCount(); ++i)
            listados << q->ValorLinha(i, q->IndiceCampo("SEQUEN")).toString().trimmed();
    };
    DefineRoteiroPesquisas([&lista](TfrmAchaBase& d) {
        lista(d);
        d.reject();
    });
    Abre();
    DigitaChave("10", "U", "", "143");
    // A single entry shows that the search opened already filtered by the key.
    EXPECT_EQ(listados, QStringList{"881030"}) << mensagens.join('|').toStdString();
    // Cancelled: nothing opens.
    EXPECT_FALSE(janela->btOK->isEnabled());
    EXPECT_TRUE(janela->EditCodigo->isEnabled());

    // Chosen: that document opens, cancelled, so only saving or undoing is left.
    listados.clear();
    // Replaces the rejecting script, and the list was emptied before it so that the second search
    // is judged alone. Row 0 is safe to pick because the filter leaves one row.
    DefineRoteiroPesquisas([&lista](TfrmAchaBase& d) {
        lista(d);
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_F12);
    });
    // Only the number is entered again; carrier and series are still on screen from the first
    // attempt.
    ZVControles::DigitaESai(janela->edNroNota, "143");
    QApplication::processEvents();
    EXPECT_EQ(listados, QStringList{"881030"});
    ASSERT_TRUE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("SEQUEN").AsString().trimmed(), "881030");
    EXPECT_FALSE(janela->Fichario->isEnabled());
    EXPECT_FALSE(janela->BtDesativa->isEnabled());
}

TEST_F(JanelaFrete, FalhaDoTituloDepoisDoCommitNaoDesfazAGravacao)
{
    // The payable step after the commit fails: the bill stays saved and the window goes
    // back to key entry (the error goes to the error log).
    Sql("UPDATE ZV_CFG SET ST_NO_FRETE = 'T';"
        "UPDATE ZV_ICO SET RETSUB = 'T', MVACOM = 40 WHERE SEQUEN = '    881001';"
        "INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM) VALUES ('001', '005001', 'SP', '0', 1)"
        " ON CONFLICT (FILMAT, CODMAT, ESTADO, REGESP) DO UPDATE SET RESICM = 1;"
        "UPDATE TD_FIL SET CODSTF = 1 WHERE CODFIL = '001';"
        "UPDATE TD_STF SET STF_FILFOR = '001', STF_CODFOR = '    10', STF_CODSER = 'U', STF_DIAVEN = 10 WHERE CODTAB = 1");
    int chamadas = 0;
    DefineTituloFrete([&chamadas](TfrmFrete&, const TPerfilSTFrete&, Currency) {
        // Counted before the throw, so the check below can tell a step that failed from one that
        // was not reached.
        ++chamadas;
        throw Exception(QStringLiteral("Falha do título para teste"));
    });
    Abre();
    DigitaChave("10", "U", "", "144");
    IncluiCompras({"881001", "881002"});
    PreencheNovo();
    PreencheCentros();
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_EQ(chamadas, 1);
    // Saving disabled and the key open again are the same end state as a save without errors,
    // which keeps the user from saving the bill a second time.
    EXPECT_FALSE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->EditCodigo->isEnabled());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE TIPPAR = 'T' AND NUMNOT = '      144'").toInt(), 1);
    // 6.00 of freight plus 0.792 of substitution per unit: the apportionment stayed saved along
    // with the bill.
    EXPECT_DOUBLE_EQ(Valor("SELECT CUSFRE FROM ZV_ICO WHERE SEQUEN = '    881001'").toDouble(), 6.792);
}

// The first address is changed to RJ and the second is MG, so the state found on the bill tells
// which address was taken.
TEST_F(JanelaFrete, NovoConhecimentoTomaOPrimeiroEnderecoDaTransportadora)
{
    // The carrier has two addresses: the first gives the address and the entry state.
    Sql("UPDATE ZV_END SET SIGEST = 'RJ', NOMCID = 'RIO DE JANEIRO' WHERE FILCLI = '001' AND CODCLI = '    10';"
        "INSERT INTO ZV_END (FILCLI, CODCLI, CODFIL, NUMEND, NOMCID, SIGEST) VALUES ('001', '    10', '001', 2, 'BELO HORIZONTE', 'MG')");
    Abre();
    DigitaChave("10", "U", "", "145");
    TZQuery* doc = dm->qrDin_Compra;
    ASSERT_TRUE(janela->btOK->isEnabled()) << mensagens.join('|').toStdString();
    EXPECT_EQ(doc->FieldByName("FILEND").AsString(), "001");
    EXPECT_EQ(doc->FieldByName("NUMEND").AsInteger(), 1);
    EXPECT_EQ(doc->FieldByName("UFNOTA").AsString(), "RJ");
    // Reads the data behind the selected entry, which is the state code whatever text the list
    // displays.
    EXPECT_EQ(janela->DBUFNOTA->currentData().toString(), "RJ");
    // Both addresses stay on offer in the list; the first is only the starting choice.
    ASSERT_EQ(janela->cbEndereco->count(), 2);
    EXPECT_EQ(janela->cbEndereco->currentIndex(), 0);
    EXPECT_TRUE(janela->cbEndereco->currentText().startsWith("RIO DE JANEIRO/")) << janela->cbEndereco->currentText().toStdString();
}
