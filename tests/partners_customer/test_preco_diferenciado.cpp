// "Preço Diferenciado" driven offscreen: the follow-up multiple rule and the save's lines as
// tables; a search without rows leaving one new condition, "add" refused while a row is
// incomplete, a condition typed with its branches (a repeated branch removed), saved and
// found again; the save's lines shown together; a change stamping the changer and the time;
// a delete taking the branch rows along; a failing branch insert rolling the whole save back.
#include "ZVCGrade.h"
#include "ZVDPREDIF.h"
#include "ZVFAchaBase.h"
#include "ZVFPREDIF.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegrasCliente.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace {

// The rule functions are called directly with plain structs, so this test needs neither the window
// nor the database fixture.
TEST(RegrasPrecoDiferenciado, MultiploDoAcompanhamentoELinhasDaGravacao)
{
    // Every row fits one reading: equal numbers pass, otherwise the larger must divide by the
    // smaller without a remainder. 7/30 fails because 30 % 7 is 2, and 30/10 passes because the
    // order does not matter. 0/30 fails since the divisor would be zero, while 0/-5 passes because
    // 0 is the larger and 0 % -5 is 0.
    struct Multiplo {
        int diaacp, period;
        bool valido;
    } multiplos[] = {{7, 30, false}, {10, 30, true}, {30, 10, true}, {0, 0, true},   {0, 30, false},
                     {10, 0, false}, {15, 15, true}, {20, 30, false}, {-3, -2, false}, {-2, -3, false},
                     {-2, -2, true}, {0, -5, true}, {-5, 0, true}};
    for (const Multiplo& m : multiplos)
        EXPECT_EQ(MultiploAcompanhamentoValido(m.diaacp, m.period), m.valido) << m.diaacp << "/" << m.period;

    // A fixed day handed to the rules keeps the expected lines independent of the clock.
    const QDate hoje(2026, 12, 15);
    // Everything but the days and the period is filled in validly, so a line in the result can
    // come only from those two numbers.
    const auto completa = [&](int diaacp, int period) {
        TCondicaoPreco c;
        c.datini = hoje;
        c.datfim = hoje.addDays(30);
        c.cliente = c.produto = c.qtdmin = c.apeacp = true;
        c.diaacp = diaacp;
        c.period = period;
        return c;
    };
    // A null end date earns two lines, the missing date and the wrong order. When both dates are
    // null, as in `vazia`, the order line does not appear.
    TCondicaoPreco semFim = completa(10, 30);
    semFim.datfim = QDate();
    // Starts yesterday without being marked new, as a row already stored may; `antigaNova` differs
    // from it only in the `nova` flag.
    TCondicaoPreco antiga = completa(10, 30);
    antiga.datini = hoje.addDays(-1);
    TCondicaoPreco antigaNova = antiga;
    antigaNova.nova = true;
    TCondicaoPreco vazia;
    vazia.nova = true;
    // `linhas` is the whole expected text: each line ends in "\r" and they follow in a fixed
    // order. A field never set asks to be informed, whereas a 0 that was set gets the "maior que
    // zero" line, and that line takes the place of the one about multiples.
    struct Caso {
        const char* nome;
        TCondicaoPreco c;
        QString linhas;
    } casos[] = {
        {"completa", completa(10, 30), ""},
        {"sem fim: a data e a ordem", semFim,
         "Informe a Data de Fim de Vigência Dias Acompanhamento\rData de Início de Vigencia dev ser inferior a Data Final de Vigencia\r"},
        {"0 com 30", completa(0, 30), "Dias para acompanhamento deve ser maior que zero\r"},
        {"10 com 0", completa(10, 0), "Período deve ser maior que zero\r"},
        {"7 com 30", completa(7, 30), "Os campos Periodo e Dias Acompanhamento devem ser múltiplos\r"},
        {"30 com 7", completa(30, 7), "Os campos Periodo e Dias Acompanhamento devem ser múltiplos\r"},
        {"antiga gravada", antiga, ""},
        {"nova antes de hoje: a linha da data vem depois", antigaNova, ""},
        {"-3 com -2", completa(-3, -2), "Os campos Periodo e Dias Acompanhamento devem ser múltiplos\r"},
        {"vazia", vazia,
         "Informe a Data de Início de Vigência Dias Acompanhamento\rInforme a Data de Fim de Vigência Dias Acompanhamento\r"
         "Informe o cliente\rInforme o produto\rInforme a quantidade mínima\rInforme o Período\r"
         "Informe o usuário de Acompanhamento\rInforme o campo Dias Acompanhamento\r"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(ErrosCondicaoPreco(c.c), c.linhas) << c.nome;
        // Complete means exactly that no line was produced, so the two functions must agree on
        // every case. The grid's "add" and the save would otherwise judge the same row
        // differently.
        EXPECT_EQ(CondicaoPrecoCompleta(c.c), c.linhas.isEmpty()) << c.nome;
    }
    // The start-date line: only a new row starting before today.
    EXPECT_EQ(ErroInicioVigencia(antigaNova, hoje), "Data de Início deve ser maior ou igual a data de hoje\r");
    // None of these gives the line: `antiga` is in the past but not new, the second starts today,
    // and `vazia` is new but has no start date to compare.
    for (const TCondicaoPreco& c : {antiga, completa(10, 30), vazia})
        EXPECT_EQ(ErroInicioVigencia(c, hoje), "");
}

// Each test starts with one stored condition, SEQUEN 1 of customer 7 with branch 002, and a fresh
// window over it. Messages are answered by a handler instead of a person, and their texts are kept
// for the checks.
class PrecoDiferenciado : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            // Types from 3 up are questions: they go to their own list and are answered yes, so a
            // deletion proceeds. Other messages are recorded with their titles and answered OK.
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                return int(idYes);
            }
            mensagens << m.mensagem;
            titulos << m.titulo;
            return int(idOK);
        });
        // An empty script: a search window opened during these tests gets nothing typed or chosen.
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        // The session user is kept padded to three characters, and the same "  2" is expected
        // later in CODREG and CODATU.
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  2");
        // The demo's condition as loaded (the tests of the suite share the database).
        Conexao()->ExecSQL("DELETE FROM ZV_IPREXDIF");
        Conexao()->ExecSQL("DELETE FROM ZV_PREXDIF");
        // User "  1" and 09:00 on 2026-01-01 are the stamps a later change has to replace or keep.
        // The numbers matter too: discount 5.00, days 10, period 30 and validity over the whole of
        // 2026 are what the filters below search for.
        Conexao()->ExecSQL("INSERT INTO ZV_PREXDIF (CODFIL, SEQUEN, FILCLI, CODCLI, FILMAT, CODMAT, CODCOR, CODTAM, VLRDES, "
                           "QTDMIN, DATINI, DATFIM, PERIOD, DIAACP, FILACP, CODACP, FILREG, CODREG, DATREG, FILATU, CODATU, "
                           "ATU_EM, SIGNAT) VALUES ('001', 1, '001', '     7', '001', '005001', 1, 1, 5.00, 10, '2026-01-01', "
                           "'2026-12-31', 30, 10, '001', '  1', '001', '  1', '2026-01-01 09:00:00', '001', '  1', "
                           "'2026-01-01 09:00:00', 1)");
        Conexao()->ExecSQL("INSERT INTO ZV_IPREXDIF (CODFIL, SEQUEN, FILAPL) VALUES ('001', 1, '002')");
        // The last number used goes back to 1, so the next new condition takes SEQUEN 2 whatever
        // earlier tests consumed.
        Conexao()->ExecSQL("UPDATE ZV_PXC SET ULTCOD = 1 WHERE NOMTAB = 'ZV_PREXDIF'");
        ApelidoUsuario = QStringLiteral("CAIXA");
        dm = std::make_unique<TdmPreDif>(nullptr, Conexao());
        // The window works on the raw pointer to the data module, so `dm` has to exist first and
        // outlive it.
        janela = new TfrmPreDif(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        // The window goes before the data module, which is released only with the fixture. If the
        // window has already been destroyed, the QPointer is null and the delete does nothing.
        delete janela.data();
        // Objects waiting on deleteLater are destroyed here, as no event loop runs between tests
        // to do it while the data module still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The handler captured `this`, so it must be taken out before the fixture object dies.
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    TZQuery& C() { return *dm->qr_predif; }
    TZQuery& F() { return *dm->qr_ipredif; }
    void PesquisaCliente(const QString& codigo)
    {
        // Clicked only when unticked, because a second click in the same test would switch the
        // filter off again.
        if (!janela->ck_Cliente->isChecked())
            janela->ck_Cliente->click();
        ZVControles::Escolhe(janela->cb_CliFil, janela->cb_CliFil->findData("001"));
        ZVControles::Digita(janela->ed_CliCod, codigo);
        janela->bt_pesquisar->click();
    }
    // Returns one value only, so the queries join several columns with `||`. A null in any joined
    // column makes the whole result null, and the comparison then fails.
    QString Banco(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // Types into the current row's cell through the grid's editor (a list: the item starting
    // with the text) and leaves the cell.
    void Celula(TZGrade* g, int linha, const char* campo, const QString& texto)
    {
        QWidget* editor = ZVControles::EditaCelula(g, linha, campo);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_NE(editor, nullptr) << campo;
        if (auto* c = qobject_cast<QComboBox*>(editor)) {
            // The list shows more than the code, so the item is matched by its beginning. If none
            // matches, `i` ends at the count and the check below reports it.
            int i = 0;
            while (i < c->count() && !c->itemText(i).startsWith(texto))
                ++i;
            ASSERT_LT(i, c->count()) << campo << " " << texto.toStdString();
            c->setCurrentIndex(i);
        } else {
            // Some editors are a composite with the line edit inside it under the name "texto";
            // otherwise the editor is itself the line edit.
            auto* l = editor->findChild<QLineEdit*>(QStringLiteral("texto"));
            if (!l)
                l = qobject_cast<QLineEdit*>(editor);
            ASSERT_NE(l, nullptr) << campo;
            l->setText(texto);
        }
        ZVControles::ConfirmaCelula(g, editor);
    }
    // RecNo counts from 1 and the grid's rows from 0, so record 2 is edited on row 1.
    void Celula(const char* campo, const QString& texto) { Celula(janela->gd_predif, C().RecNo() - 1, campo, texto); }
    // Fills the current (new) row as a person types it in the grid (the end date unless
    // `comFim` is false, follow-up days `diaacp`).
    void Preenche(const QString& ref, const QString& cliente, bool comFim = true, int diaacp = 10)
    {
        // The customer is stored as branch plus code, so the branch is in place when the code is
        // typed. The start date is not typed, since a new row already carries today.
        Celula("FILCLI", "001");
        Celula("CODCLI", cliente);
        Celula("REFPRO", ref);
        if (comFim)
            Celula("DATFIM", QDate::currentDate().addDays(60).toString("dd/MM/yyyy"));
        Celula("QTDMIN", "12");
        // Decimals are typed with a comma; 3,5 is read back from the table as 3.50.
        Celula("VLRDES", "3,5");
        Celula("PERIOD", "30");
        Celula("DIAACP", QString::number(diaacp));
        Celula("APEACP", "GERENTE");
    }
    // A branch chosen in the branch grid's own list, on its last row (the one just added).
    void EscolheFilial(const QString& filial)
    {
        TZGrade* g = janela->gd_filiais;
        Celula(g, g->model()->rowCount() - 1, "FILAPL", filial);
    }
    std::unique_ptr<TdmPreDif> dm;
    // A QPointer turns null when the window is destroyed elsewhere, so TearDown never deletes it
    // twice.
    QPointer<TfrmPreDif> janela;
    // These lists grow through the whole test; clear them before a step whose messages are
    // compared exactly.
    QStringList mensagens, titulos, perguntas;
};

TEST_F(PrecoDiferenciado, PesquisaVaziaIncluiComFiliaisGravaEEncontra)
{
    // Only customer 7 has a stored condition, so this search finds no rows and the window opens
    // for editing on a new one.
    PesquisaCliente("11");
    EXPECT_EQ(janela->ed_CliNome->text(), "MARIANA");
    ASSERT_TRUE(janela->Editando());
    // One new row with its defaults.
    ASSERT_EQ(C().RecordCount(), 1);
    EXPECT_EQ(C().FieldByName("CODFIL").AsString(), "001");
    // One more than the ULTCOD of 1 written in SetUp.
    EXPECT_EQ(C().FieldByName("SEQUEN").AsInteger(), 2);
    EXPECT_EQ(C().FieldByName("DATINI").AsDate(), QDate::currentDate());
    EXPECT_EQ(C().FieldByName("SIGNAT").AsInteger(), 1);
    EXPECT_EQ(C().FieldByName("APEREG").AsString(), "CAIXA");
    EXPECT_EQ(C().FieldByName("APEATU").AsString(), "CAIXA");
    // Incomplete: "add" refused.
    janela->bt_inc->click();
    // The new row still lacks its customer, item and other required fields, so no second row is
    // added.
    EXPECT_EQ(mensagens, QStringList{"Preencha corretamente o registro ou exclua-o"});
    EXPECT_EQ(titulos, QStringList{"Alerta"});
    EXPECT_EQ(C().RecordCount(), 1);

    Preenche("CP100-AZ-M", "11");
    // Customer codes are padded on the left to six characters: "11" becomes four spaces and 11.
    EXPECT_EQ(C().FieldByName("CODCLI").AsString(), "    11");
    EXPECT_EQ(C().FieldByName("NOMCLI").AsString(), "MARIANA");
    EXPECT_EQ(C().FieldByName("CODTAM").AsInteger(), 2);
    EXPECT_EQ(C().FieldByName("DESMAT").AsString().isEmpty(), false);
    // The nickname GERENTE typed in APEACP is resolved to that user's code.
    EXPECT_EQ(C().FieldByName("CODACP").AsString(), "  1");

    // The branches: a repeated one is removed after the message.
    janela->tb_filiais->setChecked(true);
    ASSERT_TRUE(janela->FiliaisAbertas());
    // With the branch panel open, adding a condition is switched off, and the keyboard shortcuts
    // have to respect the same state as the button.
    EXPECT_FALSE(janela->bt_inc->isEnabled());
    // The grid's Insert and Ctrl+Delete do nothing while the buttons are off.
    ZVControles::Tecla(janela->gd_predif, Qt::Key_Insert);
    ZVControles::Tecla(janela->gd_predif, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(C().RecordCount(), 1);
    ASSERT_TRUE(janela->FiliaisAbertas());
    janela->bt_incfil->click();
    EscolheFilial("001");
    janela->bt_incfil->click();
    EscolheFilial("002");
    janela->bt_incfil->click();
    mensagens.clear();
    EscolheFilial("001");
    EXPECT_EQ(mensagens, QStringList{"Filial já existe"});
    // 001, 002 and 001 again were chosen; the third row is taken out, not left blank, so two
    // remain.
    EXPECT_EQ(F().RecordCount(), 2);
    janela->bt_incfil->click(); // left without a branch: dropped on closing
    janela->tb_filiais->setChecked(false);
    EXPECT_TRUE(janela->bt_inc->isEnabled());

    // Now complete: another row may be added, then deleted again.
    mensagens.clear();
    // The same click that was refused earlier now passes, because the row has all its fields.
    janela->bt_inc->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(C().RecordCount(), 2);
    // The added row was never stored, so deleting it leaves nothing of it for the save to write.
    janela->bt_Excluir->click();
    EXPECT_EQ(C().RecordCount(), 1);

    janela->bt_ok->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    // The cast drops the decimals of the quantity. GERENTE's "  1" is in CODACP, while both stamps
    // carry the session user "  2", and the last part proves that both times were filled in.
    EXPECT_EQ(Banco("SELECT FILCLI || CODCLI || '|' || CODMAT || '/' || CODTAM || '|' || QTDMIN::INT || '|' || VLRDES || '|' || "
                    "PERIOD || '/' || DIAACP || '|' || CODACP || '|' || CODREG || '|' || CODATU || '|' || SIGNAT || '|' || "
                    "(DATREG IS NOT NULL AND ATU_EM IS NOT NULL) FROM ZV_PREXDIF WHERE SEQUEN = 2"),
              "001    11|005001/2|12|3.50|30/10|  1|  2|  2|1|true");
    // Neither the repeated branch nor the row left blank reached the table. Ordering inside the
    // aggregate makes the text independent of the order of insertion.
    EXPECT_EQ(Banco("SELECT STRING_AGG(FILAPL, ',' ORDER BY FILAPL) FROM ZV_IPREXDIF WHERE SEQUEN = 2"), "001,002");

    // Found again, with its branches.
    janela->bt_pesquisar->click();
    // The customer filter is still ticked with 11, so the same search that found nothing now finds
    // the stored row.
    ASSERT_EQ(C().RecordCount(), 1);
    EXPECT_EQ(C().FieldByName("REFPRO").AsString(), "CP100-AZ-M");
    EXPECT_EQ(C().FieldByName("APEACP").AsString(), "GERENTE");
    EXPECT_EQ(F().RecordCount(), 2);
}

TEST_F(PrecoDiferenciado, LinhasDaGravacaoJuntasENovaAntesDeHojeRecusada)
{
    PesquisaCliente("11");
    Conexao()->ExecSQL("DELETE FROM ZV_IPREXDIF WHERE SEQUEN <> 1");
    // A first row complete but starting yesterday (it may stay while another is added), a
    // second one without an end date and with days that are no multiple: the second row's
    // lines, then the start-date line of the first.
    Preenche("CP100-AZ-M", "11");
    // Completeness does not look at today's date, so a past start does not stop "add"; only the
    // save compares it with today.
    Celula("DATINI", QDate::currentDate().addDays(-1).toString("dd/MM/yyyy"));
    janela->bt_inc->click();
    ASSERT_EQ(C().RecordCount(), 2) << mensagens.join('|').toStdString();
    // Two faults in one row: no end date, and 30 % 7 leaves 2.
    Preenche("CP100-AZ-M", "11", false, 7);
    janela->bt_ok->click();
    ASSERT_EQ(mensagens.size(), 1);
    // One message gathers both rows. The completeness lines come first and the start-date line
    // last, although the row it concerns is the first in the grid.
    EXPECT_EQ(mensagens[0], "Informe a Data de Fim de Vigência Dias Acompanhamento\r"
                            "Data de Início de Vigencia dev ser inferior a Data Final de Vigencia\r"
                            "Os campos Periodo e Dias Acompanhamento devem ser múltiplos\r"
                            "Data de Início deve ser maior ou igual a data de hoje\r");
    EXPECT_EQ(titulos, QStringList{"Alerta"});
    EXPECT_TRUE(janela->Editando());
    // The refusal comes before anything is written, so not even the complete first row is stored.
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM ZV_PREXDIF WHERE CODCLI = '    11'"), "0");
    janela->bt_cancelar->click();
    EXPECT_FALSE(janela->Editando());
}

TEST_F(PrecoDiferenciado, AlteracaoCarimbaEFalhaDesfazTudo)
{
    // The demo's condition of JOAO, valid in 2026: found by an overlapping validity.
    janela->ck_Vigencia->setChecked(true);
    // Neither end of the stored validity falls in June; the row is found because its January to
    // December span overlaps the month.
    TfrmAchaBase::DefineDataDe(janela->dt_VigenciaDe, QDate(2026, 6, 1));
    TfrmAchaBase::DefineDataDe(janela->dt_VigenciaAte, QDate(2026, 6, 30));
    janela->bt_pesquisar->click();
    ASSERT_EQ(C().RecordCount(), 1);
    EXPECT_EQ(C().FieldByName("NOMCLI").AsString(), "JOAO");
    EXPECT_EQ(F().RecordCount(), 1);
    Celula("VLRDES", "7");
    janela->tb_filiais->setChecked(true);
    janela->bt_incfil->click();
    EscolheFilial("003");
    janela->tb_filiais->setChecked(false);
    // The constraint makes the database refuse the new branch only when the save inserts it.
    // Adding it succeeds because the stored branch 002 satisfies it.
    Conexao()->ExecSQL("ALTER TABLE ZV_IPREXDIF ADD CONSTRAINT CK_TESTE_FILIAL CHECK (FILAPL <> '003')");
    janela->bt_ok->click();
    ASSERT_EQ(mensagens.size(), 1);
    // Only the start of the message is compared; the rest may vary.
    EXPECT_TRUE(mensagens[0].startsWith("Erro ao gravar informações ")) << mensagens[0].toStdString();
    EXPECT_EQ(titulos, QStringList{"Erro"});
    EXPECT_TRUE(janela->Editando());
    // The discount typed as 7 and the changer's stamp are not in the table: the failed branch
    // undid the condition's own update as well.
    EXPECT_EQ(Banco("SELECT VLRDES || '|' || CODATU || '|' || ATU_EM FROM ZV_PREXDIF WHERE SEQUEN = 1"),
              "5.00|  1|2026-01-01 09:00:00");

    Conexao()->ExecSQL("ALTER TABLE ZV_IPREXDIF DROP CONSTRAINT CK_TESTE_FILIAL");
    mensagens.clear();
    // The window kept its edits after the failure, so the second save needs nothing typed again.
    janela->bt_ok->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    // A change replaces CODATU and ATU_EM but leaves DATREG at the original time. The comparison
    // needs a clock later than the 2026-01-01 09:00 written in SetUp.
    EXPECT_EQ(Banco("SELECT VLRDES || '|' || CODATU || '|' || (ATU_EM > TIMESTAMP '2026-01-01 09:00:00') || '|' || DATREG "
                    "FROM ZV_PREXDIF WHERE SEQUEN = 1"),
              "7.00|  2|true|2026-01-01 09:00:00");
    EXPECT_EQ(Banco("SELECT STRING_AGG(FILAPL, ',' ORDER BY FILAPL) FROM ZV_IPREXDIF WHERE SEQUEN = 1"), "002,003");

    // Deleted with its branch rows in the same save.
    PesquisaCliente("7");
    ASSERT_EQ(C().RecordCount(), 1);
    janela->bt_Excluir->click();
    // The handler has answered yes, but the deletion reaches the database only with the save that
    // follows.
    EXPECT_EQ(perguntas, QStringList{"Confirma a exclusão do registro?"});
    janela->bt_ok->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM ZV_PREXDIF WHERE SEQUEN = 1"), "0");
    EXPECT_EQ(Banco("SELECT COUNT(*) FROM ZV_IPREXDIF WHERE SEQUEN = 1"), "0");
}

TEST_F(PrecoDiferenciado, FaixasNumericasSemParametrosAvisamJuntas)
{
    // A group's inputs are off on the button-face colour, ticked on the window colour.
    const auto cor = [](QWidget* w, QPalette::ColorRole papel) {
        // Compares the colour the field really paints its background with (Base) against a chosen
        // role of the application's palette, so the test holds under any theme.
        return w->palette().color(QPalette::Base) == QApplication::palette(w).color(papel);
    };
    EXPECT_FALSE(janela->ed_DescontoDe->isEnabled());
    EXPECT_TRUE(cor(janela->ed_DescontoDe, QPalette::Button));
    janela->ck_Desconto->click();
    EXPECT_TRUE(janela->ed_DescontoDe->isEnabled());
    EXPECT_TRUE(cor(janela->ed_DescontoDe, QPalette::Base));
    EXPECT_TRUE(cor(janela->ed_DescontoAte, QPalette::Base));
    ASSERT_TRUE(janela->ck_Desconto->isChecked());
    janela->ck_DiasAcomp->setChecked(true);
    // Only the lower end is given here and the discount has neither end; a half-filled range
    // counts as missing too, so both filters are listed.
    janela->ed_DiasDe->setText("1");
    janela->bt_pesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Informe parâmetros para o filtro Desconto\r"
                                     "Informe parâmetros para o filtro Dias de Acompanhamento\r"});
    EXPECT_FALSE(janela->Editando());
    mensagens.clear();
    // Both stored values sit on the upper limit, 5.00 in 4,5 to 5 and 10 in 1 to 10, so the ranges
    // must include their ends.
    janela->ed_DescontoDe->setText("4,5");
    janela->ed_DescontoAte->setText("5");
    janela->ed_DiasAte->setText("10");
    janela->bt_pesquisar->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    ASSERT_EQ(C().RecordCount(), 1);
    EXPECT_EQ(C().FieldByName("SEQUEN").AsInteger(), 1);
}

} // namespace
