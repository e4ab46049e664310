// The invoice register as finance staff use it: the key typed and left with Tab, a new
// invoice with its defaults, documents ticked in the real invoice search, instalments from
// the instalment dialog, O&K; then the rows read back. Also an existing invoice opened
// read-only and changed, a cancellation, a carrier's invoice, the refusals of key entry and
// the checks of O&K as the user meets them.
#include "ZVFMSGER.h"
#include "ZVFPRINC.h"
#include "ZVTesteFatura.h"
#include "ZVUFNGERPagamento.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

namespace {
// A null value becomes an empty text here, so tests that must tell null from empty ask the variant
// itself with isNull.
QString Texto(const QVariant& v) { return v.toString(); }
// Tail of a query on one row of branch 001. The sequence put in place of %1 must keep its leading
// blanks, ten characters in all, or no row matches.
const QString Onde = QStringLiteral(" FROM ZV_COM WHERE CODFIL = '001' AND SEQUEN = '%1'");
} // namespace

// The register is opened here by the menu's action and not by Abre, so `janela` stays null,
// TearDown has no window to close and the test closes the form itself.
TEST_F(JanelaFatura, MenuAbreORegistro)
{
    // The directory is new, so TESTE.INI does not exist and the layout is read from empty settings
    // instead of those of the machine. Being declared first, it is removed after the menu is gone.
    QTemporaryDir pasta;
    auto m = std::make_unique<TfrmMenu>();
    QSettings ini(QDir(pasta.path()).filePath(QStringLiteral("TESTE.INI")), QSettings::IniFormat);
    m->LeLayout(ini);
    m->AplicaPermissoes();
    m->show();
    m->ExecutaAcao(QStringLiteral("acComFat"));
    // The assertion on the cast stops the test if another form, or none, is active; the lines
    // below use the pointer without asking again.
    auto* form = qobject_cast<TfrmFatura*>(m->FormAtual());
    ASSERT_TRUE(form) << mensagens.join('|').toStdString();
    EXPECT_EQ(form->windowTitle(), "Registro de Faturas");
    EXPECT_EQ(form->lbParceiro->text(), "Fornecedor");
    EXPECT_EQ(form->EditFilial->currentData().toString(), "001");
    // With no key entered only the search is available: saving, the financial view and the data
    // panel wait for an open invoice.
    EXPECT_TRUE(form->btBusca->isEnabled());
    EXPECT_FALSE(form->btOK->isEnabled());
    EXPECT_FALSE(form->btnFinanceiro->isEnabled());
    EXPECT_FALSE(form->PainelDados->isEnabled());
    form->close();
    // close only schedules the deletion. Delivering the pending events here destroys the form
    // while the menu still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Follows one invoice from the key to the database. The two notes are chosen so that currency
// matters: 300 in Real and 100 in dollars at rate 5 make 800 in Real, or 160 in dollars.
TEST_F(JanelaFatura, NovaFaturaComDuasNotasUmaEmDolarGravada)
{
    Abre();
    // Typed in lower case and with zeros in front on purpose: the series is kept as "FT" and the
    // number as "      123", nine characters padded with blanks.
    DigitaChave("401", "ft", "000123");
    TZQuery* doc = dm->qrDin_Fatura;
    ASSERT_TRUE(doc->Active() && doc->State() == TZDataSetState::dsInsert) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->edNroNota->text(), "      123");
    EXPECT_EQ(janela->DBNOMCLI->text(), "DISTRIBUIDORA");
    // A new invoice's defaults.
    const std::pair<const char*, const char*> padroes[] = {
        {"CODFIL", "001"}, {"TIPPAR", "F"}, {"TIPNOT", "F"}, {"NOTESP", "F"}, {"FLGEST", "A"}, {"CODSER", "FT"},
        {"INCOJU", "D"}, {"INTPJU", "S"}, {"INTPMU", "%"}, {"CODFPS", "07"}, {"CODSET", "1"}, {"SITPIS", "98"}, {"SITCOF", "98"}};
    // Trimmed, because coded fields may come with padding that the table of defaults leaves out.
    for (const auto& [campo, valor] : padroes)
        EXPECT_EQ(doc->FieldByName(campo).AsString().trimmed(), valor) << campo;
    EXPECT_EQ(doc->FieldByName("DATOPE").AsDateTime().date(), hoje);
    // The key is locked while its invoice is open. Cancelling and the financial view are off too,
    // because nothing has been saved yet.
    EXPECT_FALSE(janela->DBCODFOR->isEnabled());
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_FALSE(janela->BtDesativa->isEnabled());
    EXPECT_FALSE(janela->btnFinanceiro->isEnabled());
    EXPECT_TRUE(janela->btInsereItens->isEnabled());
    EXPECT_FALSE(janela->DBOUTTAX->isReadOnly());

    // The script ticks both notes in a single search, so the one row added by "Inclui" has to
    // become two. `multipla` and `listados`, checked next, are filled by that script.
    IncluiDocumentos({"872001", "872002"});
    EXPECT_TRUE(multipla) << "the search offers its selection column";
    EXPECT_EQ(listados, (QStringList{"872001", "872002"})) << "open notes of the supplier outside any invoice";
    // The mark raised while documents are being added must be down again afterwards.
    EXPECT_FALSE(dm->IncluindoDocumentos());
    TZQuery* itens = dm->Item;
    ASSERT_EQ(itens->RecordCount(), 2) << mensagens.join('|').toStdString();
    // Reads a cell by row number, counted from 0, and column name.
    auto celula = [itens](int l, const char* c) { return itens->ValorLinha(l, itens->IndiceCampo(c)); };
    EXPECT_EQ(Texto(celula(0, "VIRTUAL")), "N2/     8721");
    // The note in dollars keeps its own value and shows it converted at rate 5.
    EXPECT_EQ(CurrencyDeVariant(celula(1, "VLRLIQ")), Currency(100));
    // The converted value has its own column, so VLRLIQ still says 100 while VLRCOR says 100 x 5 =
    // 500.
    EXPECT_EQ(CurrencyDeVariant(celula(1, "VLRCOR")), Currency(500));
    EXPECT_EQ(Texto(celula(1, "DESMOE")), "Dólar americano");
    // The sum of VLRCOR, 300 + 500, has to agree in four places: the window's total, the grid's
    // footer, the header field VLRTOT and the net value on screen.
    EXPECT_EQ(janela->TotalCompras(), Currency(800));
    EXPECT_EQ(janela->GridItens->TextoRodape("VLRCOR"), "800,00");
    EXPECT_EQ(doc->FieldByName("VLRTOT").AsCurrency(), Currency(800));
    EXPECT_EQ(janela->DBVLRLIQ->text(), "800,00");

    // Another invoice currency converts every document again: 300 / 5 + 100.
    ZVControles::Escolhe(janela->DBComboCODMOE, janela->DBComboCODMOE->findData("2"));
    ZVControles::Sai(janela->DBComboCODMOE);
    EXPECT_EQ(janela->TotalCompras(), Currency(160));
    EXPECT_EQ(CurrencyDeVariant(celula(0, "VLRCOR")), Currency(60));
    // Puts the invoice back in currency 1, so the documents are converted a third time and the
    // total returns to 800. It also fills the interest currency and the note that O&K demands.
    CompletaCabecalho();
    EXPECT_EQ(janela->TotalCompras(), Currency(800));
    // Prepares the dialog's answer, so it has to come before the click on btCondCompra. Each entry
    // is a date and a value separated by a semicolon.
    Parcelamento({Data(30) + ";400,00", Data(60) + ";400,00"});
    ClicaAba(janela->pcNegocios, 0);
    janela->btCondCompra->click();
    // `presets` records what the dialog was opened with: once, and with the converted total of
    // 800.
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets[0].Total, Currency(800));
    EXPECT_EQ(dm->PagCompra->RecordCount(), 2);
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "800,00");

    janela->btOK->click();
    QApplication::processEvents();
    // Boxes are answered by the fixture without stopping the test, so an empty list is the proof
    // that no check complained.
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->DBCODFOR->isEnabled()) << "back to the key bar";
    EXPECT_TRUE(janela->btnFinanceiro->isEnabled());

    // The sequence is given on saving, so the row is found by its key, with the number padded to
    // nine characters.
    const QString seq = Valor("SELECT SEQUEN FROM ZV_COM WHERE TIPNOT = 'F' AND CODSER = 'FT' AND NUMNOT = '      123'").toString();
    ASSERT_EQ(seq.size(), 10);
    const QString onde = Onde.arg(seq);
    // Values are compared as the database writes them, with a point and two decimals, not in the
    // screen's format.
    const std::pair<const char*, const char*> gravados[] = {
        {"FILFOR", "001"}, {"CODFOR", "   401"}, {"TIPPAR", "F"}, {"FLGEST", "A"}, {"CODMOE", "1"}, {"MOEJUR", "1"},
        {"CODFPS", "07"}, {"VLRTOT", "800.00"}, {"VLRLIQ", "800.00"}, {"FILUSU", "001"}, {"CODUSU", "  1"}};
    for (const auto& [coluna, valor] : gravados)
        EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(%1 AS VARCHAR)").arg(coluna) + onde).toString(), valor) << coluna;
    // Compared with what AtualizaSignat gives for a new record, instead of a number fixed in the
    // test.
    EXPECT_EQ(Valor("SELECT SIGNAT" + onde).toInt(), AtualizaSignat(true, QVariant()));
    // An absent subseries is stored as null, not as an empty text.
    EXPECT_TRUE(Valor("SELECT SUBSER" + onde).isNull());
    EXPECT_TRUE(Valor("SELECT SEQCAN" + onde).isNull());
    EXPECT_FALSE(Valor("SELECT ATU_EM" + onde).isNull());
    // Looks for the text inside the column, because notes may be stored as RTF with markup around
    // it.
    EXPECT_TRUE(Texto(Valor("SELECT OBSFAT" + onde)).contains("Fatura de teste"));
    // One string holds all the instalments in order, for example " 1 0=400.00A" followed by the
    // due date. A missing, extra or swapped instalment changes it, and so does a null column,
    // since that takes its whole instalment out.
    EXPECT_EQ(Valor(QStringLiteral("SELECT STRING_AGG(NUMPAR || SUBPAR || '=' || VLRPAR || FLGEST || TO_CHAR(DATVEN, 'DD/MM/YYYY'), ';'"
                                   " ORDER BY NUMPAR) FROM ZV_PAG WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq))
                  .toString(),
              " 1 0=400.00A" + Data(30) + "; 2 0=400.00A" + Data(60));
    // The link lives in the notes' own rows: SEQFAT holds the sequence of the invoice that groups
    // them.
    EXPECT_EQ(Valor(QStringLiteral("SELECT STRING_AGG(TRIM(SEQUEN), ',' ORDER BY SEQUEN) FROM ZV_COM WHERE SEQFAT = '%1'").arg(seq))
                  .toString(),
              "872001,872002");
    // After a save none of the three datasets may keep changes, or they would still count as
    // unsaved work.
    EXPECT_FALSE(dm->qrDin_Fatura->UpdatesPending());
    EXPECT_FALSE(dm->Item->UpdatesPending());
    EXPECT_FALSE(dm->PagCompra->UpdatesPending());
}

// Opens the saved invoice FT/555, checks which fields are locked, then changes three open ones and
// shows that values, instalments and links stay as they were.
TEST_F(JanelaFatura, FaturaExistenteAbreSomenteLeituraEGravaSoOQuePodeMudar)
{
    FaturaGravada();
    // The instalments are photographed before the window opens, to be compared after the save.
    const QString antes = Valor("SELECT STRING_AGG(NUMPAR || VLRPAR || FLGEST, ';' ORDER BY NUMPAR) FROM ZV_PAG WHERE SEQUEN = '    872100'")
                              .toString();
    Abre();
    DigitaChave("401", "FT", "555");
    // This notice comes with the opening. It is checked and cleared here so that the empty list
    // asked for after O&K speaks of the save alone.
    EXPECT_EQ(mensagens, QStringList{"Aviso!: Este documento já foi reprocessado !"});
    mensagens.clear();
    TZQuery* doc = dm->qrDin_Fatura;
    ASSERT_TRUE(doc->Active());
    EXPECT_EQ(doc->FieldByName("SEQUEN").AsString(), "    872100");
    // Values, dates and currency fixed; fiscal fields, key, sector, interest and notes open.
    EXPECT_TRUE(janela->DBOUTTAX->isReadOnly());
    EXPECT_TRUE(janela->DBDATOPE->isReadOnly());
    // Combos have no isReadOnly of their own; they carry the lock in a property named "ReadOnly".
    EXPECT_TRUE(janela->DBComboCODMOE->property("ReadOnly").toBool());
    EXPECT_FALSE(janela->DBCODCFO->property("ReadOnly").toBool());
    EXPECT_FALSE(janela->DBCODSET->property("ReadOnly").toBool());
    EXPECT_FALSE(janela->DBCHAVEA->isReadOnly());
    EXPECT_FALSE(janela->DBVLTXJU->isReadOnly());
    EXPECT_FALSE(janela->DBOBSFAT->isReadOnly());
    // Neither the documents nor the instalments of a saved invoice can be changed; cancelling it
    // and its financial view become available instead.
    EXPECT_FALSE(janela->btInsereItens->isEnabled());
    EXPECT_FALSE(janela->btCondCompra->isEnabled());
    EXPECT_TRUE(janela->BtDesativa->isEnabled());
    EXPECT_TRUE(janela->btnFinanceiro->isEnabled());
    EXPECT_EQ(dm->Item->RecordCount(), 2);
    EXPECT_EQ(janela->TotalCompras(), Currency(800));
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "800,00");
    // Row 1 is the second instalment, which FaturaGravada writes with FLGEST 'P'.
    EXPECT_EQ(Texto(dm->PagCompra->ValorLinha(1, dm->PagCompra->IndiceCampo("SITUACAO"))), "Pago");

    // "Financeiro" shows the invoice's entries.
    QStringList financeiro;
    // Takes the place of the real view and joins its five arguments with bars. The last two come
    // empty when the button asks for the invoice as a whole.
    DefineVisualizacaoFinanceiro([&](const QString& o, const QString& f, const QString& s, const QString& p, const QString& sp) {
        financeiro << o + "|" + f + "|" + s + "|" + p + "|" + sp;
    });
    janela->btnFinanceiro->click();
    EXPECT_EQ(financeiro, QStringList{"COM|001|    872100||"});

    // The tab has to be in front before its fields are used, since a widget on a hidden page does
    // not receive the focus.
    ClicaAba(janela->PainelDados, 1);
    ZVControles::Escolhe(janela->DBCODCFO, janela->DBCODCFO->findData("2"));
    ZVControles::DigitaESai(janela->DBCHAVEA, QString(44, QLatin1Char('3')));
    // DigitaNota goes to the end of the note before typing, so the stored text becomes "Fatura
    // antiga revista" and the old words are kept.
    DigitaNota(janela->DBOBSFAT, " revista");
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString onde = Onde.arg("    872100");
    EXPECT_EQ(Valor("SELECT CAST(CODCFO AS VARCHAR)" + onde).toString(), "2");
    EXPECT_EQ(Valor("SELECT CHAVEA" + onde).toString(), QString(44, QLatin1Char('3')));
    EXPECT_TRUE(Texto(Valor("SELECT OBSFAT" + onde)).contains("Fatura antiga revista"));
    // FaturaGravada writes SIGNAT 2, and one save of an existing invoice takes it to 3.
    EXPECT_EQ(Valor("SELECT CAST(SIGNAT AS VARCHAR)" + onde).toString(), "3");
    EXPECT_EQ(Valor("SELECT CAST(VLRLIQ AS VARCHAR)" + onde).toString(), "800.00");
    // Compared with the picture taken before opening: number, value and state of both instalments
    // must be identical.
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMPAR || VLRPAR || FLGEST, ';' ORDER BY NUMPAR) FROM ZV_PAG WHERE SEQUEN = '    872100'").toString(),
              antes)
        << "the instalments are not written again";
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE SEQFAT = '    872100'").toInt(), 2);
}

// The button changes the state on screen and O&K writes it. Saving must then free both notes and
// list them in the record notes, while the instalments stay.
TEST_F(JanelaFatura, CancelamentoSoltaOsDocumentosEOsListaNasNotas)
{
    FaturaGravada();
    Abre();
    DigitaChave("401", "FT", "555");
    mensagens.clear();
    janela->BtDesativa->click();
    // The button now offers the opposite action, so a second click would bring the invoice back.
    EXPECT_EQ(janela->BtDesativa->text(), "&Ativa");
    EXPECT_EQ(janela->FlagCom->toolTip(), "Esta fatura foi cancelada.");
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString onde = Onde.arg("    872100");
    EXPECT_EQ(Valor("SELECT FLGEST" + onde).toString(), "D");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE SEQFAT = '    872100'").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE SEQUEN IN ('    872001', '    872002') AND SIGNAT IS NOT NULL").toInt(), 2);
    // The purchase date of the first note serves for both lines of the expected text, so the two
    // demo notes must share the same date.
    const QString datas = Valor("SELECT TO_CHAR(DATCMP, 'DD/MM/YYYY') FROM ZV_COM WHERE SEQUEN = '    872001'").toString();
    // The list is added after the old text and does not replace it. Its time, 02/01/2026 10:00:00,
    // is the ATU_EM that FaturaGravada gives the two notes, which keeps the expected text fixed.
    EXPECT_EQ(Valor("SELECT OBSERV" + onde).toString(),
              "Registro antigo\r\nItens cancelados desta fatura (em 02/01/2026 10:00:00):\r\nIdentificação e Data da Compra:\r\n"
              "N2/8721  " + datas + "\r\nN2/8722  " + datas);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAG WHERE SEQUEN = '    872100'").toInt(), 2) << "instalments left as they are";

    // Opened again (the search shows the cancelled invoice; OK keeps it) it is only looked at.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.Tecla(Qt::Key_F12); });
    // With just a cancelled invoice under the key, typing it brings up the search, which is why a
    // script was set first; without one the fixture would cancel the dialog.
    DigitaChave("401", "FT", "555");
    EXPECT_TRUE(dm->qrDin_Fatura->Active());
    EXPECT_FALSE(janela->btOK->isEnabled());
    EXPECT_FALSE(janela->BtDesativa->isEnabled());
    EXPECT_TRUE(janela->DBOBSFAT->isReadOnly());
    // Undo stays enabled because it is the way out of an invoice that cannot be saved.
    EXPECT_TRUE(janela->btDesfaz->isEnabled());
}

TEST_F(JanelaFatura, QuitadaIgnoraDesativaEDesativaDuasVezesVolta)
{
    FaturaGravada("Q");
    Abre();
    DigitaChave("401", "FT", "555");
    EXPECT_EQ(janela->FlagCom->toolTip(), "Esta fatura já foi quitada.");
    ASSERT_TRUE(QApplication::focusWidget());
    // F6 is the keyboard form of the button. On a settled invoice it must leave both the state and
    // the caption alone.
    ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("FLGEST").AsString(), "Q");
    EXPECT_EQ(janela->BtDesativa->text(), "D&esativa");

    // The row is changed behind the window's back, so the invoice is left and its key typed again
    // to have it read anew.
    Sql("UPDATE ZV_COM SET FLGEST = 'A' WHERE SEQUEN = '    872100'");
    resposta = idYes;
    janela->btDesfaz->click();
    DigitaChave("401", "FT", "555");
    janela->BtDesativa->click();
    // The second click undoes the first before anything is saved: A becomes D and then A again,
    // with the hints restored too.
    janela->BtDesativa->click();
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("FLGEST").AsString(), "A");
    EXPECT_EQ(janela->FlagCom->toolTip(), "Esta fatura está ativa.");
    EXPECT_EQ(janela->BtDesativa->toolTip(), "Cancela a compra. Via teclado use F6.");
}

// The same path as a supplier's invoice, with the partner type switched: the documents are the
// carrier's and the invoice is saved with TIPPAR 'T'.
TEST_F(JanelaFatura, FaturaDeTransportadoraAgrupaConhecimentos)
{
    // One document is settled ('Q') and the other active ('A'), and both can be grouped: 70 + 30 =
    // 100. The code is stored as "    10", six characters, though "10" is typed.
    Sql("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, TIPPAR, NOTESP, FLGEST, DATCMP, DATOPE,"
        " VLRLIQ, VLRTOT, CODMOE) VALUES"
        " ('001', '    872201', '001', '    10', 'U', NULL, '      901', 'N', 'T', 'T', 'Q', CURRENT_DATE, CURRENT_DATE, 70, 70, 1),"
        " ('001', '    872202', '001', '    10', 'U', NULL, '      902', 'N', 'T', 'T', 'A', CURRENT_DATE, CURRENT_DATE, 30, 30, 1)");
    Abre();
    // Changes the kind of partner before the key is typed; the label and the caption of the
    // documents' tab follow it.
    ZVControles::Escolhe(janela->cmbBuscaPor, 1);
    EXPECT_EQ(janela->lbParceiro->text(), "Transportadora");
    EXPECT_EQ(janela->pcNegocios->tabText(1), "&2 - Conhecimento");
    DigitaChave("10", "FT", "77");
    ASSERT_TRUE(dm->qrDin_Fatura->Active()) << mensagens.join('|').toStdString();
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("TIPPAR").AsString(), "T");
    IncluiDocumentos({"872201", "872202"});
    ASSERT_EQ(dm->Item->RecordCount(), 2) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->TotalCompras(), Currency(100));
    CompletaCabecalho();
    Parcelamento({Data(10) + ";100,00"});
    ClicaAba(janela->pcNegocios, 0);
    janela->btCondCompra->click();
    QApplication::setActiveWindow(janela);
    janela->DBCHAVEA->setFocus(Qt::TabFocusReason);
    // Saves with F12 from the focused widget instead of a click on O&K.
    ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString seq = Valor("SELECT SEQUEN FROM ZV_COM WHERE TIPNOT = 'F' AND CODFOR = '    10' AND NUMNOT = '       77'").toString();
    ASSERT_FALSE(seq.isEmpty());
    EXPECT_EQ(Valor(Onde.arg(seq).prepend("SELECT TIPPAR")).toString(), "T");
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_COM WHERE SEQFAT = '%1'").arg(seq)).toInt(), 2);
}

// Runs each refused key in a window of its own and compares the whole list of boxes, so an extra
// message, a missing one or another order fails the case.
TEST_F(JanelaFatura, EntradaDaChaveRecusada)
{
    FaturaGravada();
    // Moves the saved invoice to another branch, so that 401/FT/555 exists only outside the branch
    // of the session.
    Sql("UPDATE ZV_COM SET CODFIL = '002' WHERE SEQUEN = '    872100'");
    const struct {
        const char *codigo, *serie, *numero;
        QStringList esperadas;
    } casos[] = {
        {"401", "N2", "8721", {"Aviso: Este documento já existe como Compra"}},
        {"401", "FT", "555", {"Aviso: Documento já cadastrado na filial 002"}},
        {"401", "FT", "", {"Atenção: Informe o número da nota."}},
        // An unknown series is new, and the user may not register it.
        {"401", "ZZ", "1",
         {"Aviso: Nova Série, cadastramento será realizado pelo sistema, sendo necessária a autorização \"42 - Configurar Sistema\".",
          "Aviso: Usuário sem permissão \"42 - Configurar Sistema\", impedindo cadastrar nova série."}},
        // The right is asked when the code is left and again before the invoice opens.
        {"2", "FT", "1",
         {"Aviso: Usuário sem permissão para registrar fatura para este parceiro!",
          "Aviso: Usuário sem permissão para registrar fatura para este parceiro!"}},
    };
    for (const auto& c : casos) {
        Abre();
        mensagens.clear();
        DigitaChave(c.codigo, c.serie, c.numero);
        EXPECT_EQ(mensagens, c.esperadas) << c.codigo << "/" << c.serie << "/" << c.numero;
        // Either no invoice was opened or what is open cannot be saved; both count as refused.
        EXPECT_FALSE(dm->qrDin_Fatura->Active() && janela->btOK->isEnabled()) << c.numero;
        janela->close();
        // The window must really be gone before the next Abre, which would otherwise overwrite the
        // pointer while the old window is still waiting to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Presses O&K three times in effect on one invoice: nothing filled in, then a one-cent mismatch,
// and last the choice of a note already listed. None of them may save or close it.
TEST_F(JanelaFatura, OKListaOQueFaltaEMantemAFaturaEmEdicao)
{
    Abre();
    DigitaChave("401", "FT", "124");
    ASSERT_TRUE(dm->qrDin_Fatura->Active());
    mensagens.clear();
    janela->btOK->click();
    QApplication::processEvents();
    // All six complaints come in a single box and in this order. The text is compared letter by
    // letter, with its breaks written as \n\r.
    EXPECT_EQ(mensagens, QStringList{"Erro: Informe a moeda!\n\rO valor da fatura precisa ser informado!\n\r"
                                     "Informe a moeda referente aos juros!\n\r"
                                     "Preeencha a observação da fatura com uma informação complementar!\n\r"
                                     "Informe as condições de pagamento da fatura!\n\rDeve haver pelo menos uma nota de compra!"});
    EXPECT_TRUE(janela->btOK->isEnabled());
    // Still in insertion and with no row in the table: the checks run before anything is written.
    EXPECT_EQ(dm->qrDin_Fatura->State(), TZDataSetState::dsInsert);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE TIPNOT = 'F' AND NUMNOT = '      124'").toInt(), 0);

    // One cent more in the instalments is told with both values.
    IncluiDocumentos({"872001"});
    CompletaCabecalho();
    // The only note is worth 300,00, so this instalment is wrong by the smallest amount there is.
    Parcelamento({Data(30) + ";300,01"});
    ClicaAba(janela->pcNegocios, 0);
    janela->btCondCompra->click();
    mensagens.clear();
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_EQ(mensagens, QStringList{"Erro: O total do parcelamento da fatura (300,01) é diferente do valor líquido (300,00)!"});

    // Choosing the listed note again is refused and leaves no second row.
    mensagens.clear();
    IncluiDocumentos({"872001"});
    EXPECT_EQ(mensagens, QStringList{"Aviso !: Esta compra já foi informada nesta fatura."});
    // The row that "Inclui" opened for the choice is removed with the refusal.
    EXPECT_EQ(dm->Item->RecordCount(), 1);
}

// Each confirmed use of the dialog replaces the whole list of unsaved instalments instead of
// adding to it.
TEST_F(JanelaFatura, ParcelarSubstituiAsParcelasNaoGravadas)
{
    Abre();
    DigitaChave("401", "FT", "125");
    IncluiDocumentos({"872001"});
    ClicaAba(janela->pcNegocios, 0);
    Parcelamento({Data(30) + ";100,00", Data(60) + ";100,00", Data(90) + ";100,00"});
    janela->btCondCompra->click();
    EXPECT_EQ(dm->PagCompra->RecordCount(), 3);
    // The value has nothing to do with the net value of 300,00 and is still taken: the comparison
    // belongs to O&K, not to this dialog.
    Parcelamento({Data(30) + ";1234,56"});
    janela->btCondCompra->click();
    ASSERT_EQ(dm->PagCompra->RecordCount(), 1);
    EXPECT_EQ(dm->PagCompra->FieldByName("VLRPAR").AsCurrency(), Currency::DoTexto("1234.56"));
    // Numbering starts again at " 1" for the new list and does not continue from the three
    // instalments removed.
    EXPECT_EQ(dm->PagCompra->FieldByName("NUMPAR").AsString(), " 1");
    RespondeParcelamento({.Cancela = true});
    janela->btCondCompra->click();
    EXPECT_EQ(dm->PagCompra->RecordCount(), 1) << "a cancelled dialog changes nothing";
}

TEST_F(JanelaFatura, NovoNoLugarDeUmaCanceladaCopiaOsValores)
{
    FaturaGravada("D");
    // Sector 2 and a tax of 5 differ from what an ordinary new invoice would show, so finding them
    // proves a copy. Clearing SEQFAT leaves the invoice as a real cancellation does, with no notes
    // attached.
    Sql("UPDATE ZV_COM SET SEQCAN = '         9', CODSET = 2, VLRTOT = 650, OUTTAX = 5 WHERE SEQUEN = '    872100';"
        "UPDATE ZV_COM SET SEQFAT = NULL WHERE SEQFAT = '    872100'");
    // The search shows the cancelled invoice; "Novo" asks for a new one in its place.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.Clica("btNovo"); });
    Abre();
    DigitaChave("401", "FT", "555");
    TZQuery* doc = dm->qrDin_Fatura;
    // "Novo" must lead to an insertion, not to the cancelled row opened for editing.
    ASSERT_TRUE(doc->Active() && doc->State() == TZDataSetState::dsInsert) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // The state is the exception in this table: the old invoice has "D" and the new one must start
    // as "A".
    const std::pair<const char*, const char*> copiados[] = {{"FLGEST", "A"}, {"CODSET", "2"}, {"CODMOE", "1"}, {"MOEJUR", "1"},
                                                            {"TIPPAR", "F"}, {"TIPNOT", "F"}, {"NOTESP", "F"}};
    for (const auto& [campo, valor] : copiados)
        EXPECT_EQ(doc->FieldByName(campo).AsString(), valor) << campo;
    EXPECT_EQ(doc->FieldByName("OUTTAX").AsCurrency(), Currency(5));
    // What identifies the old record is not copied. A sequence left here would point at the
    // cancelled invoice.
    EXPECT_TRUE(doc->FieldByName("SEQUEN").AsString().trimmed().isEmpty());
    EXPECT_TRUE(doc->FieldByName("SEQCAN").IsNull());
    // The operation date comes from the old invoice, two days back, and not from today; the
    // fixture allows up to 30 days back.
    EXPECT_EQ(doc->FieldByName("DATOPE").AsDateTime().date(), hoje.addDays(-2));
    EXPECT_TRUE(janela->btnFinanceiro->isEnabled());
    EXPECT_TRUE(janela->btInsereItens->isEnabled());
}

TEST_F(JanelaFatura, DataFuturaVoltaAHojeEAsNotasTemSeuEditor)
{
    Abre();
    DigitaChave("401", "FT", "126");
    TZQuery* doc = dm->qrDin_Fatura;
    ASSERT_TRUE(doc->Active());
    // A year ahead in the operation date: left, it is today again.
    janela->DBDATOPE->setFocus(Qt::TabFocusReason);
    ZVControles::Tecla(janela->DBDATOPE, Qt::Key_End);
    // Up acts on the section where the cursor is, which End has just moved to the year.
    ZVControles::Tecla(janela->DBDATOPE, Qt::Key_Up);
    // The date is judged when the field is left. The fixture sets MAXDAT to 0, so no future day is
    // allowed.
    ZVControles::Sai(janela->DBDATOPE);
    EXPECT_EQ(doc->FieldByName("DATOPE").AsDateTime(), QDateTime(hoje, QTime(0, 0)));

    // Double click on a note, and Ctrl+Enter for the record notes, open the note's editor.
    QStringList titulos;
    // Stands in for the editor: it records the title, adds a word to the text it was given and
    // returns true. Because it adds instead of replacing, the number of openings can be read from
    // the note afterwards.
    DefineEditorNotasFatura([&titulos](const QString& titulo, QString& texto) {
        titulos << titulo;
        texto += QStringLiteral("editado");
        return true;
    });
    ClicaAba(janela->pcNegocios, 2);
    // In a scrolling text editor the viewport receives the mouse, so the events are sent there and
    // not to the editor.
    QWidget* area = janela->DBOBSFAT->viewport();
    const QPoint p = area->rect().center();
    // A double click arrives in Qt as press, release, double click and release; the full sequence
    // is sent.
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, p, area->mapToGlobal(p), Qt::LeftButton, t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(area, &e);
    }
    // Ctrl+Enter pressed in a note and in a line edit reaches the window.
    janela->DBOBSFAT->setFocus(Qt::TabFocusReason);
    // The key goes to the focused widget, which has to let it pass up to the window instead of
    // breaking the line.
    ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(janela->DBOBSFAT->toPlainText(), "editado") << "no line added to the note";
    ClicaAba(janela->PainelDados, 1);
    janela->DBCHAVEA->setFocus(Qt::TabFocusReason);
    ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    // The double click opens the note that was clicked. Ctrl+Enter opens the record notes wherever
    // the focus is, even inside the invoice's own note.
    EXPECT_EQ(titulos, (QStringList{"Observação da Fatura", "Observação do Registro", "Observação do Registro"}));
    EXPECT_EQ(TextoParaEditor(doc->FieldByName("OBSFAT").AsString()), "editado");
    // Two openings, two additions: the second started from the text left by the first.
    EXPECT_EQ(TextoParaEditor(doc->FieldByName("OBSERV").AsString()), "editadoeditado");
}

TEST_F(JanelaFatura, TaxaDigitadaEF12NoProprioCampoGravaOLiquidoNovo)
{
    Abre();
    DigitaChave("401", "FT", "130");
    IncluiDocumentos({"872001"});
    CompletaCabecalho();
    // The instalment is entered before the tax, when the net value is still 300. It is only right
    // once the tax counts: 300 + 10 = 310.
    Parcelamento({Data(30) + ";310,00"});
    ClicaAba(janela->pcNegocios, 0);
    janela->btCondCompra->click();
    // The tax typed, and F12 pressed with the focus still in "Taxas".
    QApplication::setActiveWindow(janela);
    ClicaAba(janela->PainelDados, 0);
    janela->DBOUTTAX->setFocus(Qt::TabFocusReason);
    // The value is typed and the field is not left, so F12 itself has to bring the 10,00 into the
    // invoice before the checks. Otherwise O&K would compare 310,00 with 300,00 and complain.
    ZVControles::Substitui(janela->DBOUTTAX, "10,00");
    ASSERT_EQ(QApplication::focusWidget(), janela->DBOUTTAX);
    mensagens.clear();
    ZVControles::Tecla(QApplication::focusWidget(), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString onde = " FROM ZV_COM WHERE TIPNOT = 'F' AND NUMNOT = '      130'";
    EXPECT_EQ(Valor("SELECT CAST(OUTTAX AS VARCHAR)" + onde).toString(), "10.00");
    EXPECT_EQ(Valor("SELECT CAST(VLRLIQ AS VARCHAR)" + onde).toString(), "310.00");
}

// A save writes the invoice, its instalments and the links of its notes. Here a link fails, so all
// of it has to be undone in the database while the window keeps the work for another try.
TEST_F(JanelaFatura, GravacaoQueFalhaVoltaTudoEDeixaAFaturaEmEdicao)
{
    Abre();
    DigitaChave("401", "FT", "131");
    IncluiDocumentos({"872001", "872002"});
    CompletaCabecalho();
    Parcelamento({Data(30) + ";800,00"});
    ClicaAba(janela->pcNegocios, 0);
    janela->btCondCompra->click();
    // The second note's row goes away between the choice and O&K: its link cannot be written.
    Sql("UPDATE ZV_COM SET SEQUEN = '    872999' WHERE SEQUEN = '    872002'");
    mensagens.clear();
    janela->btOK->click();
    QApplication::processEvents();
    // One box is expected; its text is not compared.
    EXPECT_EQ(mensagens.size(), 1) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE TIPNOT = 'F' AND NUMNOT = '      131'").toInt(), 0);
    // Looks for instalments without an invoice across the whole table, since the sequence used by
    // the failed save is not known here.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAG WHERE SEQUEN NOT IN (SELECT SEQUEN FROM ZV_COM)").toInt(), 0);
    // The first note still exists and could be linked, so an empty SEQFAT shows that its link did
    // not survive the failure of the second.
    EXPECT_TRUE(Valor("SELECT SEQFAT FROM ZV_COM WHERE SEQUEN = '    872001'").isNull());
    EXPECT_NE(dm->qrDin_Fatura->State(), TZDataSetState::dsBrowse) << "left in edit";
    // The sequence is blank again as well, so the next try starts as a new invoice.
    EXPECT_TRUE(dm->qrDin_Fatura->FieldByName("SEQUEN").AsString().trimmed().isEmpty());
    // Documents and instalments are still in the window, so the user can repeat O&K without
    // entering them again.
    EXPECT_EQ(dm->Item->RecordCount(), 2);
    EXPECT_EQ(dm->PagCompra->RecordCount(), 1);
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_FALSE(janela->DBCODFOR->isEnabled());

    // The note back, O&K again: one invoice, both notes linked.
    Sql("UPDATE ZV_COM SET SEQUEN = '    872002' WHERE SEQUEN = '    872999'");
    mensagens.clear();
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString seq = Valor("SELECT MAX(SEQUEN) FROM ZV_COM WHERE TIPNOT = 'F' AND NUMNOT = '      131'").toString();
    // The second try must not leave a double: one invoice, two links and one instalment.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE TIPNOT = 'F' AND NUMNOT = '      131'").toInt(), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_COM WHERE SEQFAT = '%1'").arg(seq)).toInt(), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_PAG WHERE SEQUEN = '%1'").arg(seq)).toInt(), 1);
}

// The counterpart for an existing invoice: the notes are released on cancelling, and one that
// cannot be released keeps the whole cancellation from being written.
TEST_F(JanelaFatura, CancelamentoQueFalhaMantemNotasEVinculos)
{
    FaturaGravada();
    Abre();
    DigitaChave("401", "FT", "555");
    janela->BtDesativa->click();
    Sql("UPDATE ZV_COM SET SEQUEN = '    872999' WHERE SEQUEN = '    872002'");
    mensagens.clear();
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_EQ(mensagens.size(), 1) << mensagens.join('|').toStdString();
    const QString onde = Onde.arg("    872100");
    EXPECT_EQ(Valor("SELECT FLGEST" + onde).toString(), "A");
    EXPECT_EQ(Valor("SELECT OBSERV" + onde).toString(), "Registro antigo");
    // Still two, because the renamed row kept its SEQFAT and the release of the other note was
    // undone.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE SEQFAT = '    872100'").toInt(), 2);
    // The list of cancelled items is taken back out of the open record too, while the state stays
    // "D". The user can then press O&K again, and the list is not added to itself.
    EXPECT_EQ(TextoParaEditor(dm->qrDin_Fatura->FieldByName("OBSERV").AsString()), "Registro antigo");
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("FLGEST").AsString(), "D");
    EXPECT_TRUE(janela->btOK->isEnabled());

    Sql("UPDATE ZV_COM SET SEQUEN = '    872002' WHERE SEQUEN = '    872999'");
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_EQ(Valor("SELECT FLGEST" + onde).toString(), "D");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COM WHERE SEQFAT = '    872100'").toInt(), 0);
    // With the 'g' option there is one row per occurrence, so this counts the headings: the
    // repeated save wrote one.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM REGEXP_MATCHES((SELECT OBSERV" + onde + "), 'Itens cancelados', 'g')").toInt(), 1);
}

// Covers the time between ticking and confirming: the documents are checked again when they are
// added, each refusal has its own box and the good ones still get in.
TEST_F(JanelaFatura, CadaDocumentoRecusadoTemSuaCaixa)
{
    // A third note, copied from the first with another number and a value of 50, is the one left
    // acceptable.
    Sql("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, TIPPAR, NOTESP, FLGEST, DATCMP, DATOPE,"
        " VLRLIQ, VLRTOT, CODMOE) SELECT CODFIL, '    872003', FILFOR, CODFOR, CODSER, SUBSER, '     8723', TIPNOT, TIPPAR, NOTESP,"
        " FLGEST, DATCMP, DATOPE, 50, 50, CODMOE FROM ZV_COM WHERE SEQUEN = '    872001'");
    Abre();
    DigitaChave("401", "FT", "132");
    // Ticked in the search; meanwhile another user links one note and cancels another.
    DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
        TZQuery* q = d.Consulta();
        // IncluiDocumentos is not used in this test because it would install its own script; this
        // one ticks each row found, moving to the row before pressing the space bar.
        for (int i = 0; q->Active() && i < q->RecordCount(); ++i) {
            d.EscolheLinha(i);
            d.Tecla(Qt::Key_Space, "GridItens");
        }
        // Runs after the ticks and before F12, so the dialog confirms rows that are no longer as
        // it listed them.
        Sql("UPDATE ZV_COM SET SEQFAT = '    872100' WHERE SEQUEN = '    872001';"
            "UPDATE ZV_COM SET FLGEST = 'D' WHERE SEQUEN = '    872002'");
        d.Tecla(Qt::Key_F12);
    });
    ClicaAba(janela->pcNegocios, 1);
    janela->btInsereItens->click();
    // RecNo counts from 1 and the grid's rows from 0.
    QWidget* editor = ZVControles::EditaCelula(janela->GridItens, dm->Item->RecNo() - 1, "VIRTUAL");
    ASSERT_TRUE(editor);
    // The button may be inside the cell's editor or beside it under the same parent; both places
    // are tried.
    QWidget* caixa = editor->findChild<QToolButton*>("botao") ? editor : editor->parentWidget();
    caixa->findChild<QToolButton*>("botao")->click();
    QApplication::processEvents();
    EXPECT_EQ(mensagens, (QStringList{"Aviso !: Esta compra já está vinculada a outra fatura.", "Aviso !: Esta compra está cancelada."}));
    ASSERT_EQ(dm->Item->RecordCount(), 1);
    EXPECT_EQ(dm->Item->ValorLinha(0, dm->Item->IndiceCampo("SEQUEN")).toString().trimmed(), "872003");
    // Refused documents add nothing to the total: 50 and not 300 + 500 + 50.
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("VLRTOT").AsCurrency(), Currency(50));
}

// The credit base is demanded when both the CFOP and the PIS code give credit. The test meets the
// demand, then changes the CFOP and checks that the base already chosen is dropped.
TEST_F(JanelaFatura, BaseDeCreditoSegueOCfopEOPis)
{
    Abre();
    DigitaChave("401", "FT", "133");
    IncluiDocumentos({"872001"});
    CompletaCabecalho();
    Parcelamento({Data(30) + ";300,00"});
    ClicaAba(janela->pcNegocios, 0);
    janela->btCondCompra->click();
    QApplication::setActiveWindow(janela);
    ClicaAba(janela->PainelDados, 1);
    // A purchase CFOP that gives credit and PIS 50: the group shows and must be filled.
    ZVControles::Escolhe(janela->DBCODCFO, janela->DBCODCFO->findData("2"));
    // Items are found by their leading code, since their text goes on after it. A result of -1
    // would mean that the list has no such code.
    const int pis50 = janela->DBSITPIS->findText("50", Qt::MatchStartsWith);
    ASSERT_GE(pis50, 0);
    ZVControles::Escolhe(janela->DBSITPIS, pis50);
    // Asks about visibility up to the window only, so the answer does not depend on the window
    // itself being shown.
    EXPECT_TRUE(janela->gbNATBCC->isVisibleTo(janela));
    mensagens.clear();
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_EQ(mensagens, QStringList{"Erro: É obrigatório informar a  Base de Cálculo de Crédito de PIS/Cofins."});
    ASSERT_GT(janela->DBNATBCC->count(), 0);
    ZVControles::Escolhe(janela->DBNATBCC, 0);
    // The choice reaches the record, so the null found after the save comes from the change of
    // CFOP and not from a base that was never set.
    EXPECT_FALSE(dm->qrDin_Fatura->FieldByName("NATBCC").IsNull());
    // A sale CFOP gives no credit: the group hides and the base is not kept.
    ZVControles::Escolhe(janela->DBCODCFO, janela->DBCODCFO->findData("1"));
    EXPECT_FALSE(janela->gbNATBCC->isVisibleTo(janela));
    mensagens.clear();
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString onde = " FROM ZV_COM WHERE TIPNOT = 'F' AND NUMNOT = '      133'";
    EXPECT_EQ(Valor("SELECT COUNT(*)" + onde).toInt(), 1);
    EXPECT_TRUE(Valor("SELECT NATBCC" + onde).isNull());
}

TEST_F(JanelaFatura, NovoSobreCanceladaComOutraAtivaAbreAAtiva)
{
    FaturaGravada("D");
    // Adds an active invoice under the same key. SEQCAN is left out of the column list, so the
    // copy does not inherit the cancellation.
    Sql("UPDATE ZV_COM SET SEQCAN = '         9' WHERE SEQUEN = '    872100';"
        "INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, TIPPAR, TIPNOT, NOTESP, CODSER, NUMNOT, FLGEST, DATCMP, DATOPE, CODMOE,"
        " VLRTOT, VLRLIQ, MOEJUR, CODSET, CODFPS, SITPIS, SITCOF, OBSFAT, SIGNAT) SELECT CODFIL, '    872101', FILFOR, CODFOR, TIPPAR,"
        " TIPNOT, NOTESP, CODSER, NUMNOT, 'A', DATCMP, DATOPE, CODMOE, 0, 0, MOEJUR, CODSET, CODFPS, SITPIS, SITCOF, 'Ativa', 2"
        " FROM ZV_COM WHERE SEQUEN = '    872100'");
    // In the search the cancelled invoice is chosen, then "Novo".
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        // Picks the cancelled row explicitly, so that opening the active invoice cannot be a
        // result of the dialog's initial row.
        TZQuery* q = d.Consulta();
        for (int i = 0; q->Active() && i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo("FLGEST")).toString() == "D")
                d.EscolheLinha(i);
        d.Clica("btNovo");
    });
    Abre();
    DigitaChave("401", "FT", "555");
    // The notice given when an existing active invoice is opened: "Novo" did not begin a second
    // one under a key already in use.
    EXPECT_EQ(mensagens, QStringList{"Aviso!: Este documento já foi reprocessado !"});
    ASSERT_TRUE(dm->qrDin_Fatura->Active());
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("SEQUEN").AsString(), "    872101");
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("FLGEST").AsString(), "A");
    EXPECT_TRUE(janela->btOK->isEnabled());
}

TEST_F(JanelaFatura, CodigoDoParceiroDeixadoEmBrancoAbreABusca)
{
    Abre();
    QStringList buscas;
    // Records the class of each search that opens and chooses nothing, which leaves the dialog
    // cancelled.
    DefineRoteiroPesquisas([&buscas](TfrmAchaBase& d) { buscas << d.metaObject()->className(); });
    janela->DBCODFOR->setFocus(Qt::TabFocusReason);
    ZVControles::Sai(janela->DBCODFOR);
    QApplication::processEvents();
    // Exactly one search, the partner's: leaving the field must not open it twice, and cancelling
    // it brings no message.
    EXPECT_EQ(buscas, QStringList{"TfrmAchaPar"});
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
}

TEST_F(JanelaFatura, DocumentoExcluidoDepoisDeFechadaAJanela)
{
    FaturaGravada();
    Abre();
    DigitaChave("401", "FT", "555");
    ASSERT_EQ(dm->Item->RecordCount(), 2);
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A QPointer becomes null when its object is destroyed, so this proves that the window is gone
    // and not just hidden.
    ASSERT_FALSE(janela);
    // The data module outlives the window: a delete on its documents no longer reaches it.
    dm->AbreItens("001", "    872100");
    ASSERT_EQ(dm->Item->RecordCount(), 2);
    // Deleting fires whatever still listens to this dataset. A handler left behind by the window
    // would run on a destroyed object here.
    dm->Item->Delete();
    EXPECT_EQ(dm->Item->RecordCount(), 1);
    // Drops the pending deletion, which was never meant for the database.
    dm->Item->CancelUpdates();
}

TEST_F(JanelaFatura, NotasGuardadasAcimaDoLimiteVoltamCortadas)
{
    // Stored as RTF, the notes pass 4,000 characters while their text is far below.
    const QString texto(1500, QChar(0xE7));
    const QString rtf = TextoParaRtf(texto);
    // The premise of the test: 1500 characters of text whose stored form is longer than the 4,000
    // allowed.
    ASSERT_GT(rtf.size(), 4000);
    // FaturaGravada puts the text inside a quoted SQL literal, so apostrophes have to be doubled.
    FaturaGravada("A", QString(rtf).replace("'", "''"));
    Abre();
    DigitaChave("401", "FT", "555");
    mensagens.clear();
    ClicaAba(janela->PainelDados, 1);
    // Changes something unrelated to the notes, so that O&K has a reason to write the record back
    // with them.
    ZVControles::Escolhe(janela->DBCODCFO, janela->DBCODCFO->findData("2"));
    janela->btOK->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString guardado = Valor("SELECT OBSERV" + Onde.arg("    872100")).toString();
    EXPECT_LE(guardado.size(), 4000);
    // What shrinks is the stored form: the 1500 characters read back complete.
    EXPECT_EQ(TextoParaEditor(guardado), texto);
}

// Goes through the ways of backing out on one invoice: a document removed, a search cancelled,
// undo refused, closing refused. At the end the same invoice is saved by the question asked on
// closing.
TEST_F(JanelaFatura, DocumentoExcluidoBuscaCanceladaEAsPerguntasDeDesfazerEFechar)
{
    Abre();
    DigitaChave("401", "FT", "140");
    IncluiDocumentos({"872001", "872002"});
    ASSERT_EQ(dm->Item->RecordCount(), 2);
    // The whole row is turned into text, so a change in any column of the note would show.
    const QString linha = "SELECT CAST(C AS TEXT) FROM ZV_COM C WHERE SEQUEN = '    872002'";
    const QString antes = Valor(linha).toString();
    // "Exclui" on the dollar note: the total is the other note's, the note's row untouched.
    ZVControles::ClicaCelula(janela->GridItens, ZVControles::Celula(janela->GridItens, 1, "DATCMP"));
    mensagens.clear();
    janela->btApagaItens->click();
    QApplication::processEvents();
    ASSERT_EQ(dm->Item->RecordCount(), 1) << mensagens.join('|').toStdString();
    // 800 less the 500 of the dollar note.
    EXPECT_EQ(janela->TotalCompras(), Currency(300));
    EXPECT_EQ(dm->qrDin_Fatura->FieldByName("VLRTOT").AsCurrency(), Currency(300));
    EXPECT_EQ(Valor(linha).toString(), antes);

    // The search left without a choice on a new invoice.
    DefineRoteiroPesquisas([](TfrmAchaBase&) {});
    mensagens.clear();
    janela->btInsereItens->click();
    QWidget* editor = ZVControles::EditaCelula(janela->GridItens, dm->Item->RecNo() - 1, "VIRTUAL");
    ASSERT_TRUE(editor);
    QWidget* caixa = editor->findChild<QToolButton*>("botao") ? editor : editor->parentWidget();
    caixa->findChild<QToolButton*>("botao")->click();
    QApplication::processEvents();
    QApplication::setActiveWindow(janela);
    // A search that ends without a choice is told in this way, and the empty row opened for it is
    // removed.
    EXPECT_EQ(mensagens, QStringList{"Aviso !: Não há compras a serem faturadas para este Fornecedor"});
    EXPECT_EQ(dm->Item->RecordCount(), 1);

    // Undo asks first; No keeps the invoice.
    mensagens.clear();
    // Undo asks before it throws changes away, and the fixture now answers No.
    resposta = idNo;
    janela->btDesfaz->click();
    EXPECT_EQ(mensagens, QStringList{"Abandono de alteração: Foram alterados dados da fatura. Deseja abandonar as alterações?"});
    EXPECT_TRUE(janela->btOK->isEnabled());

    // Closing asks too: Cancel keeps the window, Yes saves and closes.
    const QString fechar = "Foram alterados dados da fatura. Deseja gravar as alterações antes de sair da tela?";
    mensagens.clear();
    resposta = idCancel;
    janela->close();
    // Delivers any scheduled deletion, so a window that had been closed despite Cancel would be
    // gone at the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(janela);
    ASSERT_EQ(mensagens.size(), 1);
    // Only the end is compared, leaving the title of the box out.
    EXPECT_TRUE(mensagens[0].endsWith(fechar)) << mensagens[0].toStdString();
    // Answering Yes runs the same checks as O&K, so the header and the instalments have to be
    // complete first.
    CompletaCabecalho();
    Parcelamento({Data(30) + ";300,00"});
    ClicaAba(janela->pcNegocios, 0);
    janela->btCondCompra->click();
    mensagens.clear();
    resposta = idYes;
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    // The question is the only box: the save that followed it had nothing to complain about.
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens[0].endsWith(fechar)) << mensagens[0].toStdString();
    const QString seq = Valor("SELECT SEQUEN FROM ZV_COM WHERE TIPNOT = 'F' AND NUMNOT = '      140'").toString();
    ASSERT_FALSE(seq.isEmpty());
    // The note removed earlier is not linked; just the one still listed is.
    EXPECT_EQ(Valor(QStringLiteral("SELECT STRING_AGG(TRIM(SEQUEN), ',') FROM ZV_COM WHERE SEQFAT = '%1'").arg(seq)).toString(), "872001");
}
