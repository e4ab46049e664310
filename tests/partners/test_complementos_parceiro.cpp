// The partner register's agreements, preferred addresses, bonus rules, fidelity levels,
// bank accounts, "Meu Código", pharmacy data, partner references, CNAE, credit references,
// observations and personalised tab, driven as a person does and checked in the database
// after the save.
#include "ZVFCRTCAD.h"
#include "ZVInspetorDados.h"
#include "ZVTesteParceiro.h"

#include "ZVCGrade.h"
#include "ZVFCNAE.h"
#include "ZVRtf.h"
#include "ZVUFNGER.h"
#include "ZVUDataSetModel.h"
#include "ZVUServidor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace {

// The code is stored right-aligned in six characters, so partner 7 is five spaces and the digit,
// and the padding is part of the key. The text is a bare condition: tests append AND to it or join
// it to another key with OR, which needs no brackets because AND binds tighter.
const QString ChaveJoao = QStringLiteral("FILCLI = '001' AND CODCLI = '     7'");
// What the program writes to Qt's message log while a test listens.
QStringList* RegistrosQt = nullptr;
// Qt takes a plain function as message handler, so it cannot capture a list. The lines go through
// the global pointer instead, which a test must aim at its own list before installing this handler
// and set back to null before that list goes away.
void RegistraQt(QtMsgType, const QMessageLogContext&, const QString& m)
{
    // With no list set, the message is dropped, neither kept nor passed on to the handler that was
    // there before.
    if (RegistrosQt)
        *RegistrosQt << m;
}
// The text of a log file (empty when there is none).
QString TextoArquivo(const QString& nome)
{
    QFile f(nome);
    // A file that cannot be opened counts as empty text, so a search for a word in it simply finds
    // nothing, whether or not a log was written.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
const QString ChaveDavila = QStringLiteral("FILCLI = '001' AND CODCLI = '     8'");

// Fixture for partners 7 (João) and 8 (D'AVILA) of branch 001. SetUp copies the rows it is about
// to change, brings them to a known state and empties the detail tables; a test then drives the
// window and reads the database; TearDown writes the copies back. Rows that a test inserts in
// other tables, such as plans or attributes, are the test's own to delete.
class ComplementosParceiro : public CadastroParceiro {
protected:
    void SetUp() override
    {
        CadastroParceiro::SetUp();
        // These globals stand for the session. Tests that need another user, branch or the
        // pharmacy set them before Abre, as the pharmacy test does with branch 002 and user 9.
        // User codes are padded to three characters.
        FarmaciaAtiva = false;
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        // The suites share the database: what this fixture changes is put back after each test.
        Guarda("ZV_CFG", QString(), {});
        // The copy has to be taken before the first UPDATE below, since Restaura brings back
        // whatever the table held at this moment.
        Guarda("ZV_CLI", ChaveJoao + " OR " + ChaveDavila, {"FILCLI", "CODCLI"});
        // Of the addresses, just those of partner 8 are changed below, so only they are copied.
        // All four columns are needed to tell one address row from another.
        Guarda("ZV_END", ChaveDavila, {"FILCLI", "CODCLI", "CODFIL", "NUMEND"});
        Guarda("ZV_IPC", QString(), {"ID_PCS"});
        Guarda("TD_FID", QString(), {"CODTAB"});
        // CLASS1 is emptied and CLASS2 named on purpose: the tests expect the default caption
        // "Classe 1" for the first and the configured "Linha" for the second.
        Conexao()->ExecSQL("UPDATE ZV_CFG SET USADOC = 'F', VALIDA_NUMDOC = 'F', CLI_DATNAS = 'F', CLI_CODSEX = 'F', "
                           "CLI_ENDERE = 'F', CLI_BAIRRO = 'F', CLI_CODCEP = 'F', LIMCREDITO_SOMALIM = 'F', "
                           "CLI_CONTAT = 'F', CLI_CONJUG = 'F', CLASS1 = NULL, CLASS2 = 'Linha', PATH_ARQUIVOS = NULL");
        // The optional links start empty, so a value found after a save was put there by the test.
        // Checks such as the empty CODNAE after a refused code count on this.
        Conexao()->ExecSQL("UPDATE ZV_CLI SET SIGNAT = 0, ISENTO = NULL, FILCON = NULL, CODCON = NULL, CONBOL = NULL, "
                           "CODFID = NULL, FILVIN = NULL, CODVIN = NULL, FILGUI = NULL, CODGUI = NULL, FILFIA = NULL, "
                           "CODFIA = NULL, CODNAE = NULL, OBSERV = NULL, NOMIMG = NULL, PEDELE = NULL WHERE "
                           + ChaveJoao + " OR " + ChaveDavila);
        // The condition ENDERE IS NULL limits this to an address 2 that was never filled in; one
        // that already has a street keeps it.
        Conexao()->ExecSQL("UPDATE ZV_END SET ENDERE = 'RUA B', NUMERO = '2', BAIRRO = 'BRAS', NOMCID = 'SAO PAULO', "
                           "SIGEST = 'SP', CODPAI = '1058', FLGNAC = 'F' "
                           "WHERE FILCLI = '001' AND CODCLI = '     8' AND NUMEND = 2 AND ENDERE IS NULL");
        Conexao()->ExecSQL("UPDATE ZV_END SET CODCEP = '01310', CODLOG = '100', CODIBG = 3550308 "
                           "WHERE FILCLI = '001' AND CODCLI = '     8'");
        Conexao()->ExecSQL("UPDATE ZV_IPC SET VLRNUM = 0 WHERE ID_PCS IN (SELECT ID_PCS FROM ZV_PCS"
                           " WHERE NOMPCS IN ('OBRIG_EMAIL', 'OBRIG_CELULAR'))");
        // The tests count rows per partner after a save, expecting for example one ZV_ENP row or
        // no ZV_CBP row, so leftovers of an earlier test would break those counts.
        for (const char* t : {"ZV_DESXCLI", "ZV_ENP", "ZV_BONXCLI", "ZV_CBP", "ZV_CLIXFIL", "ZV_DOE", "ZV_DRU", "ZV_RFC"})
            Conexao()->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE FILCLI = '001' AND CODCLI IN ('     7', '     8')")
                                   .arg(QString::fromLatin1(t)));
        buscas.clear();
        // Search windows are modal and would stop the test, so each one is noted by name and
        // cancelled with Escape. The size of buscas then tells whether a code was found directly
        // (no window) or the search had to open, and what a cancelled search leaves behind.
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            buscas << d.objectName();
            d.Tecla(Qt::Key_Escape);
        });
    }
    void TearDown() override
    {
        // The CNAE window stands beside the register and a test may end with it still open, as the
        // one that refuses a code outside editing does. It is removed before the base class takes
        // down the rest.
        if (frmCNAE)
            delete frmCNAE;
        FarmaciaAtiva = false;
        CadastroParceiro::TearDown();
        // Restoring comes last, after the base class has finished, so nothing done while closing
        // can overwrite the restored rows. It also means the connection must still work after the
        // base TearDown.
        Restaura();
    }
    // Keeps the rows of `tabela` that `onde` selects as they are now (`chaves` tell a row).
    void Guarda(const QString& tabela, const QString& onde, const QStringList& chaves)
    {
        // The copy's name depends on the table alone, so a table can be kept once per test; a
        // second call for it would fail on CREATE. Temporary tables belong to the database
        // session, so Guarda and Restaura must use the same connection.
        const QString copia = QStringLiteral("TT_") + tabela;
        // An empty condition copies the whole table, as is done for ZV_CFG, ZV_IPC and TD_FID.
        Conexao()->ExecSQL(QStringLiteral("CREATE TEMPORARY TABLE ") + copia + QStringLiteral(" AS SELECT * FROM ") + tabela
                           + (onde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + onde));
        guardadas.append({tabela, chaves});
    }
    // Puts the kept rows back.
    void Restaura()
    {
        // Rows are put back by UPDATE, matched on their key columns. A row deleted meanwhile is
        // not inserted again and an added one is not removed, so the tables kept here should have
        // their rows changed, not added or deleted.
        for (const auto& [tabela, chaves] : guardadas) {
            // The column list is read from the catalogue, so a new column is restored without
            // touching this code. PostgreSQL stores unquoted names in lower case, hence LOWER; the
            // fixed order lets the same list serve both sides of the assignment.
            const QString colunas =
                Texto(QStringLiteral("SELECT STRING_AGG(column_name, ', ' ORDER BY ordinal_position) FROM information_schema.columns"
                                     " WHERE table_schema = current_schema() AND table_name = LOWER('%1')")
                          .arg(tabela));
            // Starting with TRUE keeps the condition valid when there are no keys. For ZV_CLI it
            // becomes TRUE AND C.FILCLI = T.FILCLI AND C.CODCLI = T.CODCLI; for ZV_CFG it is just
            // TRUE, so the kept row matches whatever row is there.
            QStringList iguais{QStringLiteral("TRUE")};
            for (const QString& c : chaves)
                iguais << QStringLiteral("C.%1 = T.%1").arg(c);
            // EXISTS protects rows that were not copied: without it the subquery would find
            // nothing for them and set all their columns to NULL. LIMIT 1 keeps the subquery to a
            // single row, as the assignment demands, even when no key narrows it down.
            Conexao()->ExecSQL(QStringLiteral("UPDATE %1 T SET (%2) = (SELECT %2 FROM TT_%1 C WHERE %3 LIMIT 1)"
                                              " WHERE EXISTS (SELECT 1 FROM TT_%1 C WHERE %3)")
                                   .arg(tabela, colunas, iguais.join(QStringLiteral(" AND "))));
            // Dropping the copy frees its name for the next test, which creates it again on the
            // shared connection.
            Conexao()->ExecSQL(QStringLiteral("DROP TABLE TT_") + tabela);
        }
        guardadas.clear();
    }
    // click() runs the connected code before returning, so messages and database rows can be
    // checked on the next line. Clear mensagens first when the messages of the save matter.
    void Ok() { janela->OkBtn->click(); }
    void SemMensagens()
    {
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
        // The list is emptied even after a failure, so an unexpected message is reported once and
        // does not spoil a later comparison with an exact list.
        mensagens.clear();
    }
    // Retypes a line edit key by key and leaves it, as a person does.
    static void Preenche(QLineEdit* e, const QString& texto)
    {
        e->setFocus();
        e->selectAll();
        // The old text goes by a Backspace key and not by clear() or setText(), because QLineEdit
        // emits textEdited for edits by the user and not for text set by the program. With an
        // empty new text this leaves the field empty.
        QKeyEvent apaga(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(e, &apaga);
        Teclas(e, texto);
        // Leaving the field is part of the entry: the tests read the padded code, the name found
        // or the refusal right after this call.
        Sai(e);
    }
    // The next modal dialog, once it shows, is handed to `acao` (which answers it).
    static void AoAbrirDialogo(const std::function<void(QWidget*)>& acao)
    {
        // The zero timer fires when an event loop next runs, which is the dialog's own loop once
        // it opens. So this must be called just before the click that opens the dialog. If none is
        // open by then, acao receives null and has to check for it. The function is copied, so the
        // caller's may go out of scope.
        QTimer::singleShot(0, qApp, [acao] { acao(QApplication::activeModalWidget()); });
    }
    // A click (or a double click) of the mouse on a line of a tree.
    static void ClicaNo(QTreeWidget* arvore, QTreeWidgetItem* no, bool duplo = false)
    {
        // A fatal assertion in a helper returns from the helper alone; the test goes on after it,
        // so later checks may fail as a consequence of this one.
        ASSERT_NE(no, nullptr);
        // The line must be scrolled into view first, otherwise its rectangle may lie outside the
        // visible area and the click would miss it.
        arvore->scrollToItem(no);
        const QPoint p = arvore->visualItemRect(no).center();
        // Item rectangles are in viewport coordinates, and item views take their mouse events
        // through the viewport, so the events are sent there and not to the tree itself.
        QWidget* v = arvore->viewport();
        QMouseEvent aperta(QEvent::MouseButtonPress, p, v->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent solta(QEvent::MouseButtonRelease, p, v->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v, &aperta);
        QApplication::sendEvent(v, &solta);
        // Qt delivers a double click as press, release, double click, release. The plain click
        // before it has already made the line current.
        if (duplo) {
            QMouseEvent dois(QEvent::MouseButtonDblClick, p, v->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(v, &dois);
            QApplication::sendEvent(v, &solta);
        }
    }
    // The CNAE window shows the branch "47" of the list, opened out.
    static void EscolheRamoCNAE()
    {
        QComboBox* c = frmCNAE->db_nivel1;
        const int i = c->findText(QString::fromUtf8("47 - COMÉRCIO VAREJISTA"));
        ASSERT_GE(i, 0);
        c->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which QComboBox keeps for a choice made by the
        // user, so the signal is sent by hand to have the window react as it would to a person.
        emit c->activated(i);
        frmCNAE->btExpande->click();
    }
    static QTreeWidgetItem* NoCNAE(const QString& codigo)
    {
        // The separator is part of the search: "4711 - " finds the group 4711 itself, while "4711"
        // alone would also match the lines of its codes, such as 4711302. The search goes down
        // into child lines, and no match gives null, which ClicaNo reports.
        const auto l = frmCNAE->TreeView->findItems(codigo + " - ", Qt::MatchStartsWith | Qt::MatchRecursive);
        return l.isEmpty() ? nullptr : l.first();
    }
    // In SQL, || with a NULL operand gives NULL, and that arrives here as empty text. A single
    // missing column therefore makes the whole joined comparison fail; columns that may be empty
    // are wrapped in COALESCE by the queries.
    QString Texto(const QString& sql) { return Valor(sql).toString(); }
    // Object names of the search windows opened since the list was last emptied, in order.
    QStringList buscas;
    // Each kept table with the columns that identify its rows, filled by Guarda and used up by
    // Restaura.
    QList<QPair<QString, QStringList>> guardadas;
};

// One agreement row is carried through the whole test: reference, value rules and plan are tried
// on it in turn, and the last accepted value of each is what the save must write. Reordering the
// cases changes the expected row.
TEST_F(ComplementosParceiro, AcordoComercialComSuasRegrasGravadoERelido)
{
    // Two plans share a nickname (one deactivated); a grade reference whose product is gone,
    // so TV_IPR has no row for it.
    Conexao()->ExecSQL("INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, APLICA, PROPOR, RENEGO, SIGNAT) VALUES "
                       "('002', '010', 'Prazo antigo', 'PRAZO', 0, 'F', 'F', -2), "
                       "('002', '011', 'Prazo 30 dias', 'PRAZO', 0, 'F', 'F', 0) ON CONFLICT DO NOTHING");
    Conexao()->ExecSQL("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO) VALUES ('001', '99999', 1, 1, 'ORFA-1') "
                       "ON CONFLICT DO NOTHING");
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsAcordos);
    TZQuery* aco = dm->qrDesCon;
    janela->btAddDes->click();
    // The second click meets a row that is still blank and must not add another.
    janela->btAddDes->click();
    EXPECT_EQ(aco->RecordCount(), 1) << "at most one blank agreement";
    EXPECT_TRUE(aco->FieldByName("DESMAT").ReadOnly);
    EXPECT_FALSE(aco->FieldByName("ACORDO").ReadOnly);
    EXPECT_EQ(aco->FieldByName("CLASS2").DisplayLabel, "Linha");
    EXPECT_EQ(aco->FieldByName("CLASS1").DisplayLabel, "Classe 1");

    // The reference through the grade search (an existing one needs no window) and TV_IPR.
    Celula(janela->grAcordos, "REFPRO", "PR177-P38");
    EXPECT_TRUE(buscas.isEmpty());
    EXPECT_EQ(aco->FieldByName("CODMAT").AsString(), "  177");
    EXPECT_EQ(aco->FieldByName("CODCOR").AsInteger(), 5311);
    EXPECT_EQ(aco->FieldByName("CODTAM").AsInteger(), 5321);
    EXPECT_FALSE(aco->FieldByName("DESMAT").AsString().isEmpty());
    // An unknown reference opens the search; cancelled, the row keeps its item.
    Celula(janela->grAcordos, "REFPRO", "NAO-EXISTE");
    // The count of searches runs on through the test: one here for the unknown reference, and
    // still one after ORFA-1, which shows that ORFA-1 was accepted without a window.
    EXPECT_EQ(buscas.size(), 1);
    EXPECT_EQ(aco->FieldByName("CODMAT").AsString(), "  177");
    EXPECT_EQ(aco->FieldByName("REFPRO").AsString(), "PR177-P38");
    // A reference the grade search accepts but TV_IPR lacks leaves the row without item,
    // never with the item of the reference it had.
    Celula(janela->grAcordos, "REFPRO", "ORFA-1");
    EXPECT_EQ(buscas.size(), 1);
    EXPECT_EQ(aco->FieldByName("REFPRO").AsString(), "ORFA-1");
    // The typed reference stays while the key and description of the item are emptied together, so
    // the row cannot pair ORFA-1 with product 177.
    for (const char* c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "DESMAT"})
        EXPECT_TRUE(aco->FieldByName(c).IsNull()) << c;
    // The valid reference is typed again because the save at the end expects item 177 with colour
    // 5311 and size 5321.
    Celula(janela->grAcordos, "REFPRO", "PR177-P38");
    EXPECT_EQ(aco->FieldByName("CODMAT").AsString(), "  177");

    // The value rules, each resetting to 0 with its message.
    const struct {
        const char* tipo;
        const char* valor;
        // Null means that the value is accepted without a message.
        const char* mensagem;
        double fica;
    } casos[] = {{"P", "150", "O percentual de acordo não pode ser maior que 100!", 0},
                 {"F", "-1", "O valor acordado não pode ser negativo!", 0},
                 {"V", "-1", nullptr, -1},
                 {"P", "12,5", nullptr, 12.5}};
    // The type goes in before the value because the rule depends on it: -1 is refused for F but
    // kept for V, and 150 is refused for P. The decimal comma in 12,5 is read as 12.5. That last
    // case stays in the row and is saved as 12.5000.
    for (const auto& c : casos) {
        mensagens.clear();
        Celula(janela->grAcordos, "TIPACO", c.tipo);
        Celula(janela->grAcordos, "ACORDO", c.valor);
        EXPECT_EQ(mensagens, c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList()) << c.tipo << c.valor;
        EXPECT_DOUBLE_EQ(aco->FieldByName("ACORDO").AsFloat(), c.fica) << c.tipo << c.valor;
    }
    mensagens.clear();
    Celula(janela->grAcordos, "VLRVEN", "-5");
    EXPECT_EQ(mensagens, QStringList{"O valor da venda não pode ser negativo!"});
    EXPECT_EQ(aco->FieldByName("VLRVEN").AsInteger(), 0);
    Celula(janela->grAcordos, "VLRVEN", "100");

    // The plan is chosen from the list by its key: a deactivated plan is refused and the plan
    // as loaded comes back; of two plans nicknamed PRAZO each is the one chosen.
    const auto plano = [aco] {
        // Key and nickname are read together, since two plans share the nickname and it alone
        // would not show which was chosen. A row without a plan gives just "|".
        return aco->FieldByName("FILPGT").AsString() + aco->FieldByName("CODPGT").AsString() + "|"
               + aco->FieldByName("APEPGT").AsString();
    };
    const struct {
        const char* item;
        bool recusado;
        const char* fica;
    } planos[] = {{"001004 - DESAT - Plano desativado - Desativo", true, "|"},
                  {"002011 - PRAZO - Prazo 30 dias - Ativo", false, "002011|PRAZO"},
                  {"002010 - PRAZO - Prazo antigo - Desativo", true, "|"},
                  {"001001 - AVISTA - À vista - Ativo", false, "001001|AVISTA"},
                  {"002011 - PRAZO - Prazo 30 dias - Ativo", false, "002011|PRAZO"}};
    // The third case shows what a refusal restores: 002011 was chosen just before, yet the result
    // is "|", because the new row was loaded without a plan. The last case leaves 002011 in place
    // for the save.
    for (const auto& c : planos) {
        mensagens.clear();
        EscolheNaCelula(janela->grAcordos, "APEPGT", QString::fromUtf8(c.item));
        EXPECT_EQ(mensagens, c.recusado ? QStringList{"Planos desativados não podem ser utilizados"} : QStringList())
            << c.item;
        EXPECT_EQ(plano(), c.fica) << c.item;
    }
    Celula(janela->grAcordos, "FILVEN", "001");
    mensagens.clear();
    Ok();
    SemMensagens();
    // Numbers come back with the decimals of their columns, so 100 reads 100.00. SEQUEN is
    // compared with zero because its exact value depends on earlier rows; the comparison is joined
    // as the text true.
    EXPECT_EQ(Texto("SELECT FILVEN || '|' || FILMAT || CODMAT || '|' || CODCOR || '|' || CODTAM || '|' || TIPACO || '|' "
                    "|| ACORDO || '|' || VLRVEN || '|' || FILPGT || CODPGT || '|' || (SEQUEN > 0) FROM ZV_DESXCLI WHERE "
                    + ChaveJoao),
              "001|001  177|5311|5321|P|12.5000|100.00|002011|true");

    // Read back: the plan as loaded is the one a refused choice restores.
    Digita("7");
    ASSERT_EQ(aco->RecordCount(), 1);
    EXPECT_EQ(aco->FieldByName("REFPRO").AsString(), "PR177-P38");
    EXPECT_EQ(plano(), "002011|PRAZO");
    // Now the loaded plan is 002011, so the same refusal that gave "|" on the new row must bring
    // 002011 back.
    EscolheNaCelula(janela->grAcordos, "APEPGT", "001004 - DESAT - Plano desativado - Desativo");
    EXPECT_EQ(plano(), "002011|PRAZO");
    janela->btnDesfaz->click();

    // Without permission 192 every column is read-only.
    QString permissoes(1000, QLatin1Char('S'));
    // Permissions are a string with one letter each, counted from 1, so permission 192 sits at
    // index 191. All the others stay granted.
    permissoes[191] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    Digita("7");
    for (int i = 0; i < aco->FieldCount(); ++i)
        EXPECT_TRUE(aco->Fields(i).ReadOnly) << aco->Fields(i).FieldName().toStdString();
    // The saved agreement refers to plan 002011, so it goes before the plan. Neither ZV_PLA nor
    // ZV_GRA is kept by the fixture, hence the clean-up by hand.
    Conexao()->ExecSQL("DELETE FROM ZV_DESXCLI WHERE " + ChaveJoao);
    Conexao()->ExecSQL("DELETE FROM ZV_PLA WHERE FILPGT = '002' AND CODPGT IN ('010', '011')");
    Conexao()->ExecSQL("DELETE FROM ZV_GRA WHERE REFPRO = 'ORFA-1'");
}

// Three tabs are filled in during one edit and written by a single save, then read back. The
// second part adds a duplicate preferred address to show that the save as a whole is refused.
TEST_F(ComplementosParceiro, EnderecoPreferencialRegraDeBonusEFidelidadeGravados)
{
    Abre();
    Digita("7");
    // Preferred delivery address of branch 001.
    janela->Fichario->setCurrentWidget(janela->tsEnderecos);
    janela->btIncluiEndPref->click();
    Celula(janela->gdEndPref, "FILPRE", "001");
    // The address is entered as branch, hyphen and number. The cell then shows the description of
    // the address, while FILEND 001 and NUMEND 1 hold its key, joined below as 0011.
    Celula(janela->gdEndPref, "DESEND", "001-1");
    TZQuery* pref = dm->qrEndPref;
    EXPECT_EQ(pref->FieldByName("FILEND").AsString() + pref->FieldByName("NUMEND").AsString(), "0011");
    EXPECT_EQ(pref->FieldByName("CODFIL").AsString(), FilialAtual);
    EXPECT_EQ(pref->FieldByName("DESEND").AsString(), QString::fromUtf8("RESIDÊNCIA"));

    // A bonus rule: at most one blank row; quantities reset with their messages; the
    // partner type defaults to customer.
    janela->Fichario->setCurrentWidget(janela->tsBonus);
    TZQuery* bon = dm->qrBonus;
    janela->tbIncluiBonus->click();
    janela->tbIncluiBonus->click();
    EXPECT_EQ(bon->RecordCount(), 1);
    mensagens.clear();
    // Finishing the first cell already checks the row, so both empty quantities are reported at
    // once and the partner type gets its default C.
    Celula(janela->grBonus, "FILVEN", "002");
    EXPECT_EQ(mensagens, (QStringList{"Preencha o valor em \"quantidade comprada até\", com valor positivo.",
                                      "Preencha o valor em \"Bônus\", com valor positivo."}));
    EXPECT_EQ(bon->FieldByName("TIPPAR").AsString(), "C");
    mensagens.clear();
    // Here just the edited quantity is reported, and the negative value goes back to 0.
    Celula(janela->grBonus, "QTDVEN", "-3");
    EXPECT_EQ(mensagens, QStringList{"Preencha o valor em \"quantidade comprada até\", com valor positivo."});
    EXPECT_EQ(bon->FieldByName("QTDVEN").AsInteger(), 0);
    Celula(janela->grBonus, "QTDVEN", "10");
    Celula(janela->grBonus, "QTDBON", "1,5");
    Celula(janela->grBonus, "TIPPAR", "V");

    // A fidelity level.
    janela->Fichario->setCurrentWidget(janela->tsFinanceiro);
    janela->pg_fin->setCurrentWidget(janela->ts_Fidelizacao);
    Escolhe(janela->cbFidelizacao, "2");
    EXPECT_EQ(Cli("CODFID"), "2");
    EXPECT_TRUE(janela->edPerfilFidelidade->text().startsWith("5")) << janela->edPerfilFidelidade->text().toStdString();
    mensagens.clear();
    Ok();
    SemMensagens();
    // The two branches have separate sources: FILPRE is the one typed in the grid, CODFIL the
    // current branch of the program. Both happen to be 001 here.
    EXPECT_EQ(Texto("SELECT FILPRE || '|' || FILEND || NUMEND || '|' || CODFIL || '|' || (SEQUEN > 0) FROM ZV_ENP WHERE "
                    + ChaveJoao),
              "001|0011|001|true");
    EXPECT_EQ(Texto("SELECT FILVEN || '|' || QTDVEN || '|' || QTDBON || '|' || TIPPAR FROM ZV_BONXCLI WHERE " + ChaveJoao),
              "002|10.00|1.500|V");
    // The partner's history shows the rule under the branch of the sale.
    EXPECT_EQ(Texto("SELECT CODFIL FROM TV_EVE_BON WHERE " + ChaveJoao), "002");
    EXPECT_EQ(Valor("SELECT CODFID FROM ZV_CLI WHERE " + ChaveJoao).toInt(), 2);

    Digita("7");
    EXPECT_EQ(janela->cbFidelizacao->currentText(), "Prata");
    EXPECT_EQ(dm->qrEndPref->RecordCount(), 1);
    EXPECT_EQ(dm->qrBonus->RecordCount(), 1);
    // Two preferred addresses for the same branch are refused at the save.
    janela->btIncluiEndPref->click();
    // This repeats the entry already saved, so two rows now name branch 001.
    Celula(janela->gdEndPref, "FILPRE", "001");
    Celula(janela->gdEndPref, "DESEND", "001-1");
    mensagens.clear();
    Ok();
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(mensagens.last().contains("Existem filiais duplicadas na lista de endereços preferenciais"));
    // The count is still the row from the first save: the refused one added nothing.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ENP WHERE " + ChaveJoao).toInt(), 1);
}

// The folder is tried twice, first with pictures for some levels and then as a path that does not
// exist. The window is opened anew each time, because the checks look at the list as filled by
// Abre.
TEST_F(ComplementosParceiro, FidelidadeComAsImagensDaPastaOuOAvisoVermelho)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The file name carries the level's description in lower case. No picture is made for Prata,
    // to show that a missing file leaves a level without icon but still in the list.
    for (const char* nome : {"fidelidade_bronze.bmp", "fidelidade_ouro.bmp"}) {
        QImage imagem(40, 30, QImage::Format_RGB32);
        imagem.fill(Qt::darkYellow);
        ASSERT_TRUE(imagem.save(pasta.filePath(QString::fromLatin1(nome)), "BMP"));
    }
    Conexao()->ExecSQL("UPDATE ZV_CFG SET PATH_ARQUIVOS = '" + pasta.path() + "'");
    Abre();
    QComboBox* c = janela->cbFidelizacao;
    ASSERT_EQ(c->count(), 3);
    EXPECT_EQ(c->itemText(0), "Bronze") << "ordered by description";
    // The item keeps the full path of its picture in the role after UserRole; with a missing
    // folder the same role holds the name BTDESATIVA instead.
    EXPECT_EQ(c->itemData(0, Qt::UserRole + 1).toString(), pasta.filePath("fidelidade_bronze.bmp"));
    // The picture was made 40 by 30, so a 16 by 16 icon shows that it was scaled for the list.
    EXPECT_EQ(c->itemIcon(0).availableSizes().value(0), QSize(16, 16));
    EXPECT_EQ(c->itemText(2), "Prata");
    EXPECT_TRUE(c->itemIcon(2).isNull()) << "Prata has no picture in the folder";
    EXPECT_FALSE(c->itemIcon(1).isNull());
    EXPECT_EQ(janela->MemoFidelizacao->text(), "Caminho das imagens: " + pasta.path());
    EXPECT_FALSE(janela->MemoFidelizacao->isHidden());
    janela->close();

    Conexao()->ExecSQL("UPDATE ZV_CFG SET PATH_ARQUIVOS = '/pasta/que/nao/existe'");
    Abre();
    EXPECT_EQ(janela->MemoFidelizacao->text(), QString::fromUtf8("Caminho das imagens não encontrado: /pasta/que/nao/existe"));
    EXPECT_EQ(janela->MemoFidelizacao->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(janela->cbFidelizacao->itemData(0, Qt::UserRole + 1).toString(), "BTDESATIVA");
    // Unlike a single missing picture, a missing folder still leaves an icon on the item.
    EXPECT_FALSE(janela->cbFidelizacao->itemIcon(0).isNull());
}

TEST_F(ComplementosParceiro, NivelDeFidelidadeDesativadoNaoEOferecido)
{
    // A level has one active flag: the one the register reads.
    EXPECT_EQ(Texto("SELECT STRING_AGG(UPPER(column_name), ',') FROM information_schema.columns WHERE table_schema = "
                    "current_schema() AND table_name = 'td_fid' AND column_name IN ('fidati', 'atifid')"),
              "ATIFID");
    // The level is switched off before the window opens, and the two levels left are those still
    // active.
    Conexao()->ExecSQL("UPDATE TD_FID SET ATIFID = 'F' WHERE CODTAB = 2");
    Abre();
    Digita("7");
    QComboBox* c = janela->cbFidelizacao;
    EXPECT_EQ(c->findText("Prata"), -1);
    EXPECT_EQ(c->count(), 2);
    Conexao()->ExecSQL("UPDATE TD_FID SET ATIFID = 'T' WHERE CODTAB = 2");
}

// Bank accounts are tested on partner 7 and "Meu Código" on partner 8, which takes the supplier
// role first. Questions are answered through resposta, so its value must be set before each click
// that may ask.
TEST_F(ComplementosParceiro, ContasBancariasEMeuCodigoComASenhaMascarada)
{
    Abre();
    // A new partner has no saved address: the accounts stay closed.
    janela->BtnNovo->click();
    janela->Fichario->setCurrentWidget(janela->tsFinanceiro);
    mensagens.clear();
    janela->pg_fin->setCurrentWidget(janela->ts_ContasBancarias);
    EXPECT_EQ(mensagens, QStringList{"Para informar uma conta bancária cadastre os endereços e confirme as alterações."});
    // The page change is undone: after the message the first page is current again.
    EXPECT_EQ(janela->pg_fin->currentWidget(), janela->ts_FinGeral);
    // Undoing the new partner may ask for confirmation, so Yes is set first. The questions are
    // then emptied because later checks compare the whole list.
    resposta = idYes;
    janela->btnDesfaz->click();
    perguntas.clear();

    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsFinanceiro);
    mensagens.clear();
    janela->pg_fin->setCurrentWidget(janela->ts_ContasBancarias);
    SemMensagens();
    TZQuery* cbp = dm->qr_cbp;
    janela->bt_incluir->click();
    // In this grid the address is picked by branch and number without a hyphen, 001 and 1, unlike
    // the grid of preferred addresses.
    Celula(janela->gd_cbp, "DESEND", "0011");
    EXPECT_EQ(cbp->FieldByName("TIPCON").AsString(), "C") << "the chosen address gives a current account";
    EXPECT_EQ(cbp->FieldByName("CONJUN").AsString(), "F");
    EXPECT_EQ(cbp->FieldByName("DESEND").AsString(), QString::fromUtf8("RESIDÊNCIA/SAO PAULO - SP"));
    Celula(janela->gd_cbp, "CODBCO", "341");
    Celula(janela->gd_cbp, "NUMAGE", "1234");
    Celula(janela->gd_cbp, "CTACRR", "56789");
    // The second account gets an address and nothing else, so the save must name its three missing
    // fields.
    janela->bt_incluir->click();
    Celula(janela->gd_cbp, "DESEND", "0011");
    mensagens.clear();
    Ok();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0], QString::fromUtf8("Em Financeiro/ Contas Bancárias deve-se informar o seguintes campos: \n\r"
                                              "Código do Banco para o item 2\n\rAgência para o item 2\n\r"
                                              "Número da Conta para o item 2\n\r"));
    // The first account was complete but is not written either: one incomplete row holds back the
    // whole save.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CBP WHERE " + ChaveJoao).toInt(), 0);
    // The incomplete second account is still the current row, so it is the one removed, and the
    // next save goes through.
    janela->bt_excluir->click();
    mensagens.clear();
    Ok();
    SemMensagens();
    EXPECT_EQ(Texto("SELECT FILEND || NUMEND || '|' || CODBCO || '|' || NUMAGE || '|' || CTACRR || '|' || TIPCON || CONJUN "
                    "|| '|' || CODFIL FROM ZV_CBP WHERE " + ChaveJoao),
              "0011|341|1234|56789|CF|001");

    // "Meu Código" of the supplier D'AVILA, with the FTP password typed in the masked edit.
    Digita("8");
    janela->CaixasPapeis[0]->setChecked(true);
    // click() does nothing on a disabled button, so the switch is enabled first. The same is done
    // below before the role and the switch are cleared.
    janela->ck_pedele->setEnabled(true);
    janela->ck_pedele->click();
    EXPECT_TRUE(janela->Fichario->isTabVisible(janela->Fichario->indexOf(janela->tsMeuCodigo)));
    janela->Fichario->setCurrentWidget(janela->tsMeuCodigo);
    janela->bt_inc->click();
    Celula(janela->grMeuCodigo, "CODFIL", "001");
    Celula(janela->grMeuCodigo, "MEUCOD", "LOJA-001");
    Celula(janela->grMeuCodigo, "ENDFTP", "ftp.fornecedor.com.br");
    Celula(janela->grMeuCodigo, "USUFTP", "loja");
    EXPECT_EQ(janela->ed_SenhaFTP->echoMode(), QLineEdit::Password);
    // No message, question, Qt log line or log file carries the password.
    const QString senha = QStringLiteral("s3gr3d0!");
    QStringList registros;
    // The handler writes into this local list, so the pointer is reset and the earlier handler put
    // back right after the save, before the list ends its life. Do not place a fatal assertion in
    // between: it would leave the test with both still set.
    RegistrosQt = &registros;
    const QtMessageHandler anterior = qInstallMessageHandler(RegistraQt);
    Preenche(janela->ed_SenhaFTP, senha);
    EXPECT_FALSE(janela->grMeuCodigo->CamposMostrados().contains("SENFTP", Qt::CaseInsensitive))
        << "the grid never shows the password";
    mensagens.clear();
    Ok();
    qInstallMessageHandler(anterior);
    RegistrosQt = nullptr;
    SemMensagens();
    // Messages need no search here, since SemMensagens has just shown that there were none.
    // Questions, titles, Qt lines and both log files are searched for the typed text.
    for (const QString& texto : registros + perguntas + titulos + QStringList{TextoArquivo(ArquivoLogErro()),
                                                                            TextoArquivo(ObtemPastaLog(QString())
                                                                                         + ObtemNomeArquivoLog())})
        EXPECT_FALSE(texto.contains(senha)) << texto.toStdString();
    EXPECT_EQ(Texto("SELECT CODFIL || '|' || MEUCOD || '|' || ENDFTP || '|' || USUFTP || '|' || SENFTP FROM ZV_CLIXFIL WHERE "
                    + ChaveDavila),
              "001|LOJA-001|ftp.fornecedor.com.br|loja|s3gr3d0!");

    // Clearing the supplier role asks the same question: No keeps the role, the switch and
    // the rows.
    Digita("8");
    // The first role box is the supplier role, the same one checked above to give partner 8 its
    // "Meu Código" page.
    QCheckBox* fornecedor = janela->CaixasPapeis[0];
    ASSERT_TRUE(fornecedor->isChecked());
    fornecedor->setEnabled(true);
    perguntas.clear();
    resposta = idNo;
    fornecedor->click();
    EXPECT_EQ(perguntas, QStringList{"Existe Meu Código cadastrado para este parceiro. Deseja continuar?"});
    EXPECT_TRUE(fornecedor->isChecked());
    EXPECT_TRUE(janela->ck_pedele->isChecked());
    EXPECT_EQ(dm->qr_clixfil->RecordCount(), 1);
    // Yes is set for the question that undoing may ask; No, still in force from the step before,
    // would refuse it.
    resposta = idYes;
    janela->btnDesfaz->click();

    // Clearing "Pedido Eletrônico" asks first: No keeps the switch and the rows, Yes deletes them.
    Digita("8");
    ASSERT_TRUE(janela->ck_pedele->isChecked());
    janela->ck_pedele->setEnabled(true);
    perguntas.clear();
    resposta = idNo;
    janela->ck_pedele->click();
    EXPECT_EQ(perguntas, QStringList{"Existe Meu Código cadastrado para este parceiro. Deseja continuar?"});
    EXPECT_TRUE(janela->ck_pedele->isChecked());
    EXPECT_EQ(dm->qr_clixfil->RecordCount(), 1);
    resposta = idYes;
    janela->ck_pedele->click();
    EXPECT_FALSE(janela->ck_pedele->isChecked());
    // The rows leave the grid as soon as the question is answered, but the table is emptied by the
    // save that follows.
    EXPECT_EQ(dm->qr_clixfil->RecordCount(), 0);
    mensagens.clear();
    Ok();
    SemMensagens();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CLIXFIL WHERE " + ChaveDavila).toInt(), 0);
    EXPECT_EQ(Texto("SELECT PEDELE FROM ZV_CLI WHERE " + ChaveDavila), "F");
}

TEST_F(ComplementosParceiro, DoencasERemediosDaFarmaciaComOUsuarioEAFilial)
{
    FarmaciaAtiva = true;
    // The user's branch is 002 while the program's current branch stays 001. The saved rows must
    // show both, 001 in CODFIL and 002 with user 9 in FILUSU and CODUSU, so a mix-up of the two
    // would be seen.
    FilialUsuario = QStringLiteral("002");
    CodigoUsuario = QStringLiteral("  9");
    Abre();
    EXPECT_EQ(janela->pc_Personalizado->tabText(janela->pc_Personalizado->indexOf(janela->ts_Farmacia)),
              QString::fromUtf8("&1 - Farmácia"));
    EXPECT_TRUE(janela->Fichario->isTabVisible(janela->Fichario->indexOf(janela->tsMeuCodigo)))
        << "the pharmacy vertical always shows \"Meu Código\"";
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsPersonalizado);
    janela->btIncluiDoenca->click();
    mensagens.clear();
    // An unknown code is emptied and its cell takes the focus again.
    const int codigo = ColunaDoCampo(janela->grdoe, "CODCID");
    // The current cell is moved to the description and the focus to a button, so that finding both
    // back on the code afterwards proves the refusal moved them there.
    janela->grdoe->setCurrentIndex(janela->grdoe->model()->index(LinhaAtual(janela->grdoe),
                                                                 ColunaDoCampo(janela->grdoe, "DESCID")));
    janela->btIncluiRemedio->setFocus();
    Celula(janela->grdoe, "CODCID", "X99");
    EXPECT_EQ(mensagens, QStringList{"Código não existe!"});
    EXPECT_TRUE(dm->qrdoe->FieldByName("CODCID").IsNull());
    EXPECT_EQ(janela->grdoe->currentIndex().column(), codigo);
    EXPECT_EQ(janela->focusWidget(), janela->grdoe);
    Celula(janela->grdoe, "CODCID", "E11");
    EXPECT_EQ(dm->qrdoe->FieldByName("DESCID").AsString(), QString::fromUtf8("DIABETES MELLITUS NÃO-INSULINO-DEPENDENTE"));
    janela->btIncluiRemedio->click();
    Celula(janela->grdru, "CODDRO", "101");
    janela->btIncluiRemedio->click();
    // The repeated medicine is not reported while it is typed. The check comes when another row is
    // asked for, which is why the message is expected from the next click.
    Celula(janela->grdru, "CODDRO", "101");
    mensagens.clear();
    janela->btIncluiRemedio->click();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Remédios em Uso já existe! Será apagado.")});
    mensagens.clear();
    Ok();
    SemMensagens();
    EXPECT_EQ(Texto("SELECT CODCID || '|' || CODFIL || '|' || FILUSU || CODUSU || '|' || (SEQUEN > 0) FROM ZV_DOE WHERE "
                    + ChaveJoao),
              "E11|001|002  9|true");
    // STRING_AGG lists all medicine rows of the partner, so a duplicate that survived the save
    // would appear as a second entry.
    EXPECT_EQ(Texto("SELECT STRING_AGG(CODDRO || '|' || CODFIL || '|' || FILUSU || CODUSU, ' ') FROM ZV_DRU WHERE "
                    + ChaveJoao),
              "101|001|002  9");
    Digita("7");
    EXPECT_EQ(dm->qrdoe->RecordCount(), 1);
    EXPECT_EQ(dm->qrdru->FieldByName("DESDRO").AsString(), QString::fromUtf8("DIPIRONA SÓDICA 500MG"));
}

// Each link is tried by typing its code and by failing to find it, then set once more so that the
// closing save can check them all in one row.
TEST_F(ComplementosParceiro, FiadorIndicadorVinculoCnaeEListasDeVendas)
{
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsFinanceiro);
    // Guarantor by its code: found at once, stored padded, its name (NOMCLI) shown.
    Escolhe(janela->cb_FilFia, "001");
    Preenche(janela->cd_CodFia, "11");
    EXPECT_TRUE(buscas.isEmpty());
    EXPECT_EQ(Cli("FILFIA") + Cli("CODFIA"), "001    11");
    EXPECT_EQ(janela->DBNOMFIA->text(), "MARIANA");
    // The search button cancelled removes the guarantor.
    janela->btBuscaFia->click();
    // This is the first search window of the test, so it came from the button; the typed code
    // opened none.
    EXPECT_EQ(buscas.size(), 1);
    EXPECT_TRUE(Cli("CODFIA").isEmpty());
    EXPECT_TRUE(janela->DBNOMFIA->text().isEmpty());
    EXPECT_TRUE(janela->cd_CodFia->text().isEmpty());
    // The guarantor is entered again because the saved row below must contain it.
    Escolhe(janela->cb_FilFia, "001");
    Preenche(janela->cd_CodFia, "11");

    // The referrer search offers referrers only: D'AVILA (8) opens the dialog.
    buscas.clear();
    Escolhe(janela->edFilgui, "001");
    Preenche(janela->edCodgui, "8");
    // Partner 8 exists but does not appear among the referrers, so the code is not found directly
    // and the search opens. The fixture cancels it, which leaves the referrer empty.
    EXPECT_EQ(buscas.size(), 1);
    EXPECT_TRUE(Cli("CODGUI").isEmpty());
    Escolhe(janela->edFilgui, "001");
    Preenche(janela->edCodgui, "11");
    EXPECT_EQ(Cli("FILGUI") + Cli("CODGUI"), "001    11");
    EXPECT_EQ(janela->DBNOMGUI->text(), "MARIANA");

    // Linked partner; leaving it unchanged asks nothing again.
    janela->Fichario->setCurrentWidget(janela->tsIdentificacao);
    Preenche(janela->DBFILVIN, "001");
    Preenche(janela->DBCODVIN, "8");
    EXPECT_EQ(Cli("CODVIN"), "     8");
    EXPECT_EQ(janela->DBNOMVIN->text(), "D'AVILA");
    // The name on screen is replaced by a marker. A new query would overwrite it with D'AVILA, so
    // the marker surviving proves that none was made.
    janela->DBNOMVIN->setText("MARCADO");
    Preenche(janela->DBCODVIN, "8");
    EXPECT_EQ(janela->DBNOMVIN->text(), "MARCADO") << "same branch and code: no query";
    janela->DBNOMVIN->setText("D'AVILA");

    // CNAE: a code of 6 characters is refused.
    mensagens.clear();
    Preenche(janela->DBCODNAE, "471130");
    EXPECT_EQ(mensagens, QStringList{"Código Inválido"});
    EXPECT_TRUE(Cli("CODNAE").isEmpty());

    // The CNAE window beside the register: OK on a line that is not a code warns and keeps
    // it open, a double click on such a line does nothing, a double click on a code fills
    // code and name and closes it.
    janela->btCNAE->click();
    ASSERT_NE(frmCNAE, nullptr);
    EXPECT_TRUE(frmCNAE->isVisible());
    EscolheRamoCNAE();
    // 4711 is a group in the tree, not a full code: the codes accepted here have seven digits,
    // such as 4711302.
    ClicaNo(frmCNAE->TreeView, NoCNAE("4711"));
    mensagens.clear();
    frmCNAE->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"Nenhum código de CNAE foi selecionado!"});
    EXPECT_TRUE(frmCNAE->isVisible());
    mensagens.clear();
    // The double click on a group must also stay silent, unlike OK on the same line, which warns.
    ClicaNo(frmCNAE->TreeView, NoCNAE("4711"), true);
    SemMensagens();
    EXPECT_TRUE(frmCNAE->isVisible());
    EXPECT_TRUE(Cli("CODNAE").isEmpty());
    ClicaNo(frmCNAE->TreeView, NoCNAE("4711302"), true);
    EXPECT_FALSE(frmCNAE->isVisible());
    EXPECT_EQ(Cli("CODNAE"), "4711302");
    EXPECT_EQ(janela->ed_desc_codnae->text(), QString::fromUtf8("COMÉRCIO VAREJISTA DE MERCADORIAS EM GERAL - SUPERMERCADOS"));

    // Bearer: chosen, then emptied with its type.
    janela->Fichario->setCurrentWidget(janela->tsFinanceiro);
    Escolhe(janela->cbPortador, "2");
    // Choosing bearer 2 also sets the collection type B; the empty choice clears the two together.
    EXPECT_EQ(Cli("PORPAD") + Cli("TIPCOB"), "2B");
    Escolhe(janela->cbPortador, "");
    EXPECT_EQ(Cli("PORPAD") + Cli("TIPCOB"), "");
    Escolhe(janela->cbVendedor, "001  1");
    Escolhe(janela->cbPlano, "001001");
    mensagens.clear();
    Ok();
    SemMensagens();
    // The bearer is NULL after being emptied. COALESCE turns it into 0, as otherwise the whole
    // joined text would be NULL.
    EXPECT_EQ(Texto("SELECT FILFIA || CODFIA || '|' || FILGUI || CODGUI || '|' || FILVIN || CODVIN || '|' || CODNAE || '|' "
                    "|| FILVEN || CODVEN || '|' || FILPLA || CODPLA || '|' || COALESCE(PORPAD, 0) FROM ZV_CLI WHERE "
                    + ChaveJoao),
              "001    11|001    11|001     8|4711302|001  1|001001|0");
    Digita("7");
    EXPECT_EQ(janela->cd_CodFia->text(), "11");
    EXPECT_EQ(janela->DBNOMFIA->text(), "MARIANA");
    EXPECT_EQ(janela->ed_desc_codnae->text(), QString::fromUtf8("COMÉRCIO VAREJISTA DE MERCADORIAS EM GERAL - SUPERMERCADOS"));
    EXPECT_EQ(janela->cbVendedor->currentText(), "GERENTE");
}

TEST_F(ComplementosParceiro, JanelaDoCnaeSoGravaNoParceiroEmEdicaoEQueAAbriu)
{
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsIdentificacao);
    janela->btCNAE->click();
    ASSERT_NE(frmCNAE, nullptr);
    EscolheRamoCNAE();

    // Another partner window opened and closed meanwhile leaves the CNAE window writing
    // into the one that opened it.
    auto dm2 = std::make_unique<TdmParceiro>(nullptr, Conexao());
    // QPointer turns null if the window deletes itself after closing, which lets the test tell
    // that case from one where the window must be deleted by hand.
    QPointer<TfrmParceiro> outra = new TfrmParceiro(nullptr, dm2.get());
    outra->show();
    outra->close();
    // Objects released with deleteLater wait for the event loop. Sending the pending deletions now
    // makes sure the second window is really gone before the CNAE window is used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window that is still there must go before dm2, the data module it was given, is destroyed
    // at the end of the test.
    if (outra)
        delete outra;
    ClicaNo(frmCNAE->TreeView, NoCNAE("4712100"));
    mensagens.clear();
    frmCNAE->btOk->click();
    SemMensagens();
    EXPECT_FALSE(frmCNAE->isVisible());
    EXPECT_EQ(Cli("CODNAE"), "4712100");

    // A partner only shown takes no code: the CNAE window, left open when the editing was
    // given up, warns and stays open.
    janela->btCNAE->click();
    EXPECT_TRUE(frmCNAE->isVisible());
    // This gives up the edit that received 4712100. That code was never saved, so the database
    // still has the empty CODNAE set by the fixture.
    janela->btnDesfaz->click();
    ASSERT_FALSE(janela->Editando());
    ClicaNo(frmCNAE->TreeView, NoCNAE("4711302"));
    mensagens.clear();
    frmCNAE->btOk->click();
    EXPECT_EQ(mensagens, QStringList{"O código CNAE só pode ser informado com o parceiro em edição."});
    EXPECT_TRUE(frmCNAE->isVisible());
    // The refused OK must not put the partner into editing by itself.
    EXPECT_EQ(dm->Clientes->State(), TZDataSetState::dsBrowse);
    EXPECT_NE(Cli("CODNAE"), "4711302");
    EXPECT_TRUE(Texto("SELECT COALESCE(CODNAE, '') FROM ZV_CLI WHERE " + ChaveJoao).isEmpty());
}

TEST_F(ComplementosParceiro, GeralVendasEComprasDoFinanceiroGravados)
{
    // These columns are not among those the fixture empties, so the test clears them before the
    // window loads the partner.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET E_MFIN = NULL, CODCUS = NULL, SUFRAM = NULL, PERVDD = NULL, CMSIND = NULL, "
                       "DEPART = NULL, CLASS1 = NULL, CLASS2 = NULL, PARPED = NULL, PREENT = NULL, PRIPAR = NULL, "
                       "PERIOD = NULL, CODFRE = NULL, CODFRE_ENC = NULL WHERE " + ChaveJoao);
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsFinanceiro);
    QTabWidget* fin = janela->pg_fin;
    QStringList abas;
    for (int i = 0; i < 3; ++i)
        abas << fin->tabText(i);
    EXPECT_EQ(abas, (QStringList{"Geral", "Vendas", "Compras"}));
    // The sales areas are captioned by the configured class names.
    EXPECT_EQ(janela->lbClassesIndicador[0]->text(), "Classe 1:");
    EXPECT_EQ(janela->lbClassesIndicador[1]->text(), "Linha:");

    fin->setCurrentWidget(janela->ts_FinGeral);
    Preenche(janela->DBE_MFIN, "financeiro@joao.com.br");
    Preenche(janela->DBCODCUS, "12");
    Preenche(janela->ed_SUFRAMA, "200100300");
    // The box is toggled by a click, so it has to start unchecked for the T expected after the
    // save.
    ASSERT_FALSE(janela->DBSIMPLE->isChecked());
    janela->DBSIMPLE->click();
    fin->setCurrentWidget(janela->ts_FinVendas);
    Preenche(janela->ed_PercVendPrinc, "2,5");
    Preenche(janela->DBSpinEditCMSIND, "1,25");
    Escolhe(janela->DBDEPART, "2");
    // Just the second class is chosen. The first stays NULL, and COALESCE makes the pair read 01
    // in the check after the save.
    Escolhe(janela->DBClassesIndicador[1], "1");
    fin->setCurrentWidget(janela->ts_FinCompras);
    Preenche(janela->DBPARPED, "3");
    Preenche(janela->DBPREENT, "10");
    Preenche(janela->DBPRIPAR, "30");
    Preenche(janela->DBPERIOD, "28");
    Escolhe(janela->DBCODFRE, "1");
    Escolhe(janela->DBCODFRE_ENC, "2");
    mensagens.clear();
    Ok();
    SemMensagens();
    // Neighbouring columns are joined without a separator in places: the last 12 is CODFRE 1
    // followed by CODFRE_ENC 2, while the 12 after the e-mail is CODCUS.
    EXPECT_EQ(Texto("SELECT E_MFIN || '|' || CODCUS || '|' || SUFRAM || '|' || PERVDD || '|' || CMSIND || '|' || DEPART "
                    "|| '|' || COALESCE(CLASS1, 0) || CLASS2 || '|' || PARPED || '|' || PREENT || '|' || PRIPAR || '|' || "
                    "PERIOD || '|' || CODFRE || CODFRE_ENC FROM ZV_CLI WHERE " + ChaveJoao),
              "financeiro@joao.com.br|12|200100300|2.50|1.25|2|01|3|10|30|28|12");
    EXPECT_EQ(Texto("SELECT SIMPLE FROM ZV_CLI WHERE " + ChaveJoao), "T");

    // Read back into the same controls.
    Digita("7");
    EXPECT_EQ(janela->DBE_MFIN->text(), "financeiro@joao.com.br");
    EXPECT_EQ(janela->DBPERIOD->text(), "28");
    // Lists are compared by the key behind the current item, not by the caption shown.
    EXPECT_EQ(janela->DBDEPART->currentData().toString(), "2");
    EXPECT_EQ(janela->DBCODFRE_ENC->currentData().toString(), "2");
    janela->btnDesfaz->click();
    Conexao()->ExecSQL("UPDATE ZV_CLI SET E_MFIN = NULL, CODCUS = NULL, SUFRAM = NULL, PERVDD = NULL, CMSIND = NULL, "
                       "DEPART = NULL, CLASS1 = NULL, CLASS2 = NULL, PARPED = NULL, PREENT = NULL, PRIPAR = NULL, "
                       "PERIOD = NULL, CODFRE = NULL, CODFRE_ENC = NULL WHERE " + ChaveJoao);
}

TEST_F(ComplementosParceiro, ReferenciasDeCreditoNumeradasEObservacaoAcrescentada)
{
    Conexao()->ExecSQL("INSERT INTO ZV_RFC (FILCLI, CODCLI, NUMRFC, NOMRFC) VALUES ('001', '     7', 1, 'BANCO A'), "
                       "('001', '     7', 2, 'LOJA B')");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET OBSERV = 'Cliente antigo' WHERE " + ChaveJoao);
    QString permissoes(1000, QLatin1Char('S'));
    // Permission 393 sits at index 392, as the string is indexed from zero. It is withdrawn before
    // the window opens.
    permissoes[392] = QLatin1Char('N');
    DefinePermissoesSessao(permissoes);
    Abre();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsFinanceiro);
    janela->pg_fin->setCurrentWidget(janela->ts_ReferenciaCredito);
    TZQuery* rfc = dm->qr_RFC;
    // A stored reference changed here writes what the grid edits: the date stored since it
    // was read stays.
    Conexao()->ExecSQL("UPDATE ZV_RFC SET DATINC = TIMESTAMP '2024-05-06 08:00:00' WHERE " + ChaveJoao + " AND NUMRFC = 1");
    // The window read reference 1 before the date was changed in the table, so its copy is out of
    // date. Writing back the whole row would overwrite the date; the check on DATINC at the end
    // shows that it stayed.
    Seleciona(janela->gd_RefCredito, "NUMRFC", "1");
    Celula(janela->gd_RefCredito, "NUMFON", "(11) 2222-1111");
    Seleciona(janela->gd_RefCredito, "NUMRFC", "2");
    // Reference 2 is removed just before a new one is added, to see how numbers are given: the new
    // one is saved as 3, and 2 is not used again.
    janela->tb_ExcluiRFC->click();
    janela->tb_NovoRFC->click();
    Celula(janela->gd_RefCredito, "NOMRFC", "MERCADO C");
    Celula(janela->gd_RefCredito, "E_MAIL", "mercado.com");
    Celula(janela->gd_RefCredito, "NUMFON", "(11) 3333-4444");
    mensagens.clear();
    janela->tb_NovoRFC->click();
    EXPECT_EQ(mensagens, QStringList{"O endereço de e-mail digitado não é válido."});
    // The refused click added no row, so this corrects the e-mail of the same reference.
    Celula(janela->gd_RefCredito, "E_MAIL", "contato@mercado.com");
    Celula(janela->gd_RefCredito, "OBSERV", TextoParaRtf("Paga em dia"));
    EXPECT_EQ(rfc->FieldByName("OBSERV").AsString().trimmed(), "Paga em dia") << "stored as plain text";
    janela->tb_NovoRFC->click();
    Celula(janela->gd_RefCredito, "NOMRFC", "MERCADO C");
    mensagens.clear();
    // The repeated name is noticed when the next row is asked for and the second MERCADO C is
    // discarded, so the save writes a single one.
    janela->tb_NovoRFC->click();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Referência já existe! Será apagado.")});

    // Without permission 393 the observations only take new lines.
    janela->Fichario->setCurrentWidget(janela->tsObservacoes);
    EXPECT_TRUE(janela->DBOBSERV->isReadOnly());
    EXPECT_FALSE(janela->tbObs->isHidden());
    // The input box: its caption, empty prompt and default; the line typed, then OK or
    // Cancel pressed.
    const auto responde = [](const QString& linha, bool ok) {
        // The line and the button are captured by value because the answer runs later, when the
        // input box opens. Each call prepares one answer and has to come right before its click.
        AoAbrirDialogo([linha, ok](QWidget* w) {
            auto* caixa = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(caixa, nullptr);
            EXPECT_EQ(caixa->windowTitle(), QString::fromUtf8("Nova linha de Observação do Parceiro"));
            EXPECT_TRUE(caixa->labelText().isEmpty());
            auto* texto = caixa->findChild<QLineEdit*>();
            ASSERT_NE(texto, nullptr);
            EXPECT_TRUE(texto->text().isEmpty());
            Teclas(texto, linha);
            caixa->findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
    };
    responde(QStringLiteral("   "), true);
    janela->btnAddObs->click();
    EXPECT_EQ(janela->DBOBSERV->toPlainText(), "Cliente antigo") << "a blank line changes nothing";
    responde(QStringLiteral("Cancelada"), false);
    janela->btnAddObs->click();
    EXPECT_EQ(janela->DBOBSERV->toPlainText(), "Cliente antigo") << "cancelled";
    responde(QString::fromUtf8("Ligar antes da entrega"), true);
    janela->btnAddObs->click();
    EXPECT_EQ(janela->DBOBSERV->toPlainText(), QString::fromUtf8("Cliente antigo\nLigar antes da entrega"));
    mensagens.clear();
    Ok();
    SemMensagens();
    // The phone numbers are stored without punctuation: (11) 2222-1111 is saved as 1122221111. The
    // list shows numbers 1 and 3 and nothing left of 2.
    EXPECT_EQ(Texto("SELECT STRING_AGG(NUMRFC || ':' || NOMRFC || ':' || COALESCE(E_MAIL, '-') || ':' || COALESCE(NUMFON, "
                    "'-'), ' ' ORDER BY NUMRFC) FROM ZV_RFC WHERE " + ChaveJoao),
              "1:BANCO A:-:1122221111 3:MERCADO C:contato@mercado.com:1133334444");
    EXPECT_EQ(Texto("SELECT TO_CHAR(DATINC, 'YYYY-MM-DD') FROM ZV_RFC WHERE " + ChaveJoao + " AND NUMRFC = 1"), "2024-05-06");
    // The observation is converted with the editor's function before comparing, so the check is
    // about its text and line break and not about the form in which it is stored.
    EXPECT_EQ(TextoParaEditor(Texto("SELECT OBSERV FROM ZV_CLI WHERE " + ChaveJoao)),
              QString::fromUtf8("Cliente antigo\nLigar antes da entrega"));
}

TEST_F(ComplementosParceiro, AbaPersonalizadaImagemEDataDeCadastro)
{
    Conexao()->ExecSQL("INSERT INTO TD_CRT (CODTAB, DESCRT, USODET, ORDCRT, TIPCRT, NN_CRT) VALUES "
                       "(9701, 'PORTE DA LOJA', 'C', 1, 'S', 'T') ON CONFLICT DO NOTHING");
    // Values left for this attribute by an interrupted run would satisfy the mandatory check, so
    // they are removed before the window opens.
    Conexao()->ExecSQL("DELETE FROM ZV_CRTXCLI WHERE CODCRT = 9701");
    Abre();
    QTabWidget* pc = janela->pc_Personalizado;
    EXPECT_FALSE(pc->isTabVisible(pc->indexOf(janela->ts_Farmacia)));
    // The page captions are numbered by the visible pages: with the pharmacy hidden this one is 1,
    // whereas in the pharmacy test the pharmacy page has that number.
    EXPECT_EQ(pc->tabText(pc->indexOf(janela->ts_Campos)), "&1 - Campos");
    EXPECT_EQ(pc->tabText(pc->indexOf(janela->ts_caracterizacao)), QString::fromUtf8("&2 - Caracterização"));
    Digita("7");
    TfrmCaraterizacaoCadastro* frame = janela->frmCaraterizacaoCadastro1;
    int cargas = 0;
    // Counting the openings of the query shows whether returning to the tab loads the attributes
    // again. It stays at 1 for the same partner and goes to 2 once the partner is read again.
    frame->qrDin_caract->AfterOpen = [&cargas](TZQuery&) { ++cargas; };
    janela->Fichario->setCurrentWidget(janela->tsPersonalizado);
    janela->Fichario->setCurrentWidget(janela->tsIdentificacao);
    janela->Fichario->setCurrentWidget(janela->tsPersonalizado);
    EXPECT_EQ(cargas, 1) << "loaded once per partner";
    EXPECT_TRUE(janela->CaracterizacaoParceiroEmUso());
    EXPECT_EQ(frame->Uso(), QStringLiteral("C"));
    EXPECT_EQ(frame->qr_cli->ParamByName(QStringLiteral("CODCLI")).AsString(), QStringLiteral("     7"));
    // The mandatory attribute left empty stops the save over its page, then its value is
    // written with the partner.
    QTreeWidgetItem* porte = frame->di_Caracterizacao->ItemPorIdentificador(QStringLiteral("19701"));
    ASSERT_NE(porte, nullptr);
    mensagens.clear();
    Ok();
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("O campo PORTE DA LOJA é obrigatório.\r\n")});
    // The refused save brings forward the page with the missing value, although the save was not
    // started for that page alone.
    EXPECT_EQ(janela->pc_Personalizado->currentWidget(), janela->ts_caracterizacao);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CRTXCLI WHERE CODCRT = 9701").toInt(), 0);
    frame->di_Caracterizacao->setCurrentItem(porte, 1);
    frame->di_Caracterizacao->EditaAtual();
    auto* editor = qobject_cast<QLineEdit*>(frame->di_Caracterizacao->EditorAberto());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("GRANDE"));
    // The text typed in the cell editor reaches the attribute when the edit is confirmed, so this
    // comes before the save.
    frame->di_Caracterizacao->ConfirmaEdicao();
    mensagens.clear();
    Ok();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT DESCRT FROM ZV_CRTXCLI WHERE " + ChaveJoao + " AND CODCRT = 9701").toString(),
              QStringLiteral("GRANDE"));
    janela->btnDesfaz->click();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsPersonalizado);
    EXPECT_EQ(cargas, 2);
    // The item is looked up again because the tree was loaded anew, and the earlier pointer may
    // belong to a line that no longer exists.
    EXPECT_EQ(TInspetorDados::Texto(porte = frame->di_Caracterizacao->ItemPorIdentificador(QStringLiteral("19701"))),
              QStringLiteral("GRANDE"));
    // Without partner attributes the page is not in use.
    Conexao()->ExecSQL("DELETE FROM ZV_CRTXCLI WHERE CODCRT = 9701");
    Conexao()->ExecSQL("DELETE FROM TD_CRT WHERE USODET = 'C' AND CODTAB <> 9701");
    Conexao()->ExecSQL("DELETE FROM TD_CRT WHERE CODTAB = 9701");
    janela->btnDesfaz->click();
    Digita("7");
    janela->Fichario->setCurrentWidget(janela->tsPersonalizado);
    EXPECT_FALSE(janela->CaracterizacaoParceiroEmUso());

    // The picture: chosen, kept when the deletion is refused and the dialog cancelled, then
    // deleted.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("cliente.bmp");
    QImage imagem(20, 20, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    ASSERT_TRUE(imagem.save(arquivo, "BMP"));
    perguntas.clear();
    int dialogos = 0;
    // The file dialog with its title, filter and default extension: the file chosen, or
    // cancelled when there is none.
    const auto escolhe = [&dialogos](const QString& escolhido) {
        // The chosen name is copied because the dialog opens later, while the counter is shared by
        // reference so that the test sees how many dialogs were answered.
        AoAbrirDialogo([&dialogos, escolhido](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            ++dialogos;
            EXPECT_EQ(d->windowTitle(), "Escolha o arquivo de imagem do cliente");
            EXPECT_EQ(d->nameFilters(), QStringList{"Arquivos *.BMP (*.Bmp *.bmp *.BMP)"});
            EXPECT_EQ(d->defaultSuffix(), "BMP");
            EXPECT_FALSE(d->testOption(QFileDialog::ReadOnly));
            // An empty name stands for cancelling the dialog.
            if (escolhido.isEmpty()) {
                d->reject();
                return;
            }
            d->selectFile(escolhido);
            auto* botoes = d->findChild<QDialogButtonBox*>();
            ASSERT_NE(botoes, nullptr);
            botoes->button(QDialogButtonBox::Open)->click();
        });
    };
    janela->Fichario->setCurrentWidget(janela->tsIdentificacao);
    const auto duploClique = [this] {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(janela->IMGCLI, &e);
    };
    escolhe(arquivo);
    duploClique();
    EXPECT_EQ(Cli("NOMIMG"), arquivo);
    // With a picture present the double click asks about deleting it first. No leads on to the
    // file dialog, which is cancelled, so the picture must remain.
    resposta = idNo;
    escolhe(QString());
    duploClique();
    EXPECT_EQ(perguntas, QStringList{"Deseja apagar a imagem do parceiro?"});
    EXPECT_EQ(dialogos, 2) << "No opens the file dialog";
    EXPECT_EQ(Cli("NOMIMG"), arquivo);
    EXPECT_FALSE(janela->IMGCLI->pixmap().isNull());
    // No answer for a file dialog is prepared here, because Yes deletes the picture without
    // opening one.
    resposta = idYes;
    duploClique();
    EXPECT_TRUE(Cli("NOMIMG").isEmpty());
    EXPECT_TRUE(janela->IMGCLI->pixmap().isNull());

    // A registration date after today is reported, keeps the focus and stays as typed.
    const QString amanha = ObtemDataHoraServidor().date().addDays(1).toString("dd/MM/yyyy");
    mensagens.clear();
    Preenche(janela->DBDATOPE, amanha);
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Data de cadastro não pode ser posterior à data atual.")});
    // The date is reported but not reset, unlike the agreement and bonus values, which go back to
    // 0.
    EXPECT_EQ(dm->Clientes->FieldByName("DATOPE").AsDate(), ObtemDataHoraServidor().date().addDays(1));
    EXPECT_EQ(janela->focusWidget(), janela->DBDATOPE);

    // A prospecting user that no longer exists shows no user; leaving the empty list
    // empties the user's key.
    janela->btnDesfaz->click();
    Conexao()->ExecSQL("UPDATE ZV_CLI SET PP_FIL = '001', PP_COD = '   77' WHERE " + ChaveJoao);
    Digita("7");
    EXPECT_EQ(janela->cbPP_USU->currentIndex(), -1);
    // Loading the partner leaves the stored key alone even though the list has nothing to show for
    // it; the key is emptied when the list is left.
    EXPECT_EQ(Cli("PP_FIL") + Cli("PP_COD"), "001   77");
    janela->cbPP_USU->setFocus();
    Sai(janela->cbPP_USU);
    EXPECT_EQ(Cli("PP_FIL") + Cli("PP_COD"), "");
    Conexao()->ExecSQL("UPDATE ZV_CLI SET PP_FIL = NULL, PP_COD = NULL WHERE " + ChaveJoao);
}

} // namespace
