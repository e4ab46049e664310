// "Manutenção de Scripts" driven as a person uses it: each search filter narrows the list, an
// open transaction is cancelled, two are scheduled (one with its script corrected) and the
// apply runs them, one failing and one succeeding; the flags, scripts, log rows and the fiscal
// printer's days are then read back from the database. The window also opens from the menu
// of the started program; the statement-list window and the dynamic-queries module are
// exercised directly, since nothing in the program shows them.
#include "ZVCGrade.h"
#include "ZVDCDCDI.h"
#include "ZVDMANUT.h"
#include "ZVFMANUT.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSetModel.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUUpSQL.h"
#include "ZvfResult.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Line ending that the message boxes use between their lines and that the apply puts after each
// statement it stores back, so expected texts are built with it and not with a bare "\n".
const QString Q = QStringLiteral("\r\n");

// Builds one INSERT for branch 924 and printer 002. The value goes in as raw SQL text, so "-10"
// becomes an unquoted number: Operacao(101, 1, "-10") ends in VALUES ('924', '002', 101, 1, -10);.
// The fixed branch matters because SetUp clears ZV_OPE by CODFIL = '924'.
QString Operacao(int trn, int numero, const char* valor)
{
    return QStringLiteral("INSERT INTO ZV_OPE (CODFIL, NUMECF, TRN_ID, NUMOPE, VLROPE) VALUES ('924', '002', %1, %2, %3);")
        .arg(trn)
        .arg(numero)
        .arg(QString::fromLatin1(valor));
}

// Fixture that seeds a known set of transactions, opens the real window on them and records each
// message box instead of showing it. Tests act through the window's own widgets and then compare
// the recorded boxes and the rows read back from the database.
class ManutencaoScripts : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // One character per permission, 'S' for granted. Tests that need a refusal replace this
        // string with one that turns to 'N' from a chosen position.
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        // Stands in for the user at each box: the text is kept for comparison, and types 3 and
        // above get the answer in resposta while the others get OK. The lambda holds this
        // fixture's pointer, so TearDown has to unregister it.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m.mensagem;
            return m.tipo >= 3 ? resposta : int(idOK);
        });
        // TL_LCF and ZV_LCF are emptied whole, not just for branch 924. Flags looks rows up by
        // SEQUEN alone and some tests read TL_LCF with no WHERE, so a leftover row would upset
        // both.
        Executa("DELETE FROM TL_LCF");
        Executa("DELETE FROM ZV_LCF");
        Executa("DELETE FROM ZV_OPE WHERE CODFIL = '924'");
        Executa("DELETE FROM ZV_LID WHERE CODFIL = '924'");
        Executa("DELETE FROM TR_ECF WHERE CODFIL = '924'");
        // 1 and 2 open sales of printer 002; 3 open on series 2; 4 history; 5 of another system;
        // 6 cancelled without cause (no log, not in ZV_LID): reopened by every search.
        Linha("1", "002", 101, "'2026-12-01 10:00:00'", "1", "1001", "VEN", "10", "FLGEST", "DELETE FROM ZV_OPE WHERE TRN_ID = -1;");
        // The WHERE matches no row, so this UPDATE changes nothing and the apply counts the script
        // as invalid. Its 10.5 and CAN also make it the single match for the value and
        // operation-type filters.
        Linha("2", "002", 102, "'2026-12-02 10:00:00'", "1", "1002", "CAN", "10.5", "FLGEST",
              "UPDATE ZV_OPE SET VLROPE = 0 WHERE TRN_ID = -1;");
        // The one row of series 2, which is what the series filter case relies on.
        Linha("3", "003", 103, "'2026-12-03 10:00:00'", "2", "1003", "VEN", "7", "FLGEST", "SELECT 1 FROM DUAL;");
        // FLGHIS is not among the flags that Flags reads, so this row shows as "----" there.
        Linha("4", "003", 104, "'2026-12-04 10:00:00'", "1", "1004", "VEN", "7", "FLGHIS", "SELECT 1 FROM DUAL;");
        // Differs from the other rows in having SISORI 'X' instead of 'C'; no expected list
        // contains it.
        Linha("5", "003", 105, "'2026-12-04 10:00:00'", "1", "1005", "VEN", "7", "FLGEST", "SELECT 1 FROM DUAL;", "X");
        // Dated now because the reopening depends on the cancellation being recent, and carrying
        // the "já processado" text it also looks for. A fixed date would make the outcome change
        // with the day the test runs.
        Linha("6", "003", 106, "CURRENT_TIMESTAMP(0)", "1", "1006", "VEN", "7", "FLGCAN", "-- Script já processado.\r\nSELECT 1 FROM DUAL;");
        // An open and a closed day for printer 002 and an open day for 003, so a test can tell
        // that just the open day of the sale's own printer is marked.
        Executa("INSERT INTO TR_ECF (CODFIL, NUMECF, DATOPE, DIAFEC) VALUES ('924', '002', DATE '2026-12-01', NULL),"
                " ('924', '002', DATE '2026-11-30', 'S'), ('924', '003', DATE '2026-12-01', NULL)");
        // Created after the permissions, the box handler and the rows are in place, so that
        // anything the window does while opening already meets them.
        janela = new TfrmManScripts();
        janela->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes before the handler, so a box raised during its destruction would still
        // be recorded rather than wait for a click.
        delete janela;
        DefineRespostaMensagens(nullptr);
    }
    static void Executa(const char* sql) { Conexao()->ExecSQL(QString::fromUtf8(sql)); }
    // Inserts one transaction. flag is a column name that receives 'T', while dathor and valor are
    // SQL expressions, which is why callers quote dates themselves and can pass
    // CURRENT_TIMESTAMP(0). The remaining arguments are bound as parameters.
    static void Linha(const char* seq, const char* ecf, int trn, const char* dathor, const char* serie, const char* cupom,
                      const char* tipo, const char* valor, const char* flag, const char* script, const char* sisori = "C")
    {
        TZQuery q(Conexao());
        // The three texts are given to a single arg call, so a "%" sequence inside one of them is
        // not taken for a further placeholder. %1 is the last column and pairs with the closing
        // 'T'.
        q.SQL().SetText(QStringLiteral("INSERT INTO ZV_LCF (CODFIL, SEQUEN, NUMECF, TRN_ID, DATHOR, CODSER, CUPFIS, TIPOPE, VLROPE,"
                                       " MSGERR, SISORI, FILUSU, CODUSU, DATFIS, %1) VALUES ('924', :SEQUEN, :NUMECF, :TRN, %2, :SERIE,"
                                       " :CUPOM, :TIPO, %3, :SCRIPT, :SISORI, '001', '7', DATE '2026-12-01', 'T')")
                            .arg(QString::fromLatin1(flag), QString::fromLatin1(dathor), QString::fromLatin1(valor)));
        // SEQUEN is stored right-aligned in ten characters, "1" becoming nine blanks and a 1.
        // Queries therefore compare TRIM(SEQUEN), and rows put directly in TL_LCF must spell out
        // the blanks.
        q.ParamByName("SEQUEN").SetValue(QString::fromLatin1(seq).rightJustified(10, QLatin1Char(' ')));
        q.ParamByName("NUMECF").SetValue(QString::fromLatin1(ecf));
        q.ParamByName("TRN").SetValue(trn);
        q.ParamByName("SERIE").SetValue(QString::fromLatin1(serie));
        q.ParamByName("CUPOM").SetValue(QString::fromLatin1(cupom));
        q.ParamByName("TIPO").SetValue(QString::fromLatin1(tipo));
        q.ParamByName("SCRIPT").SetAsMemo(QString::fromUtf8(script));
        q.ParamByName("SISORI").SetValue(QString::fromLatin1(sisori));
        q.ExecSQL();
    }
    // Results are compared as text, so callers cast booleans with ::TEXT in the SQL to get "true"
    // whatever form the driver would give them.
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // Returns four characters in the order FLGEST, FLGCAN, FLGPRO, FLGEXE, with '-' for null: an
    // open row is "T---" and a cancelled one "-T--". COALESCE is needed because || with a null
    // would make the whole string null.
    static QString Flags(int seq)
    {
        return Valor(QStringLiteral("SELECT COALESCE(FLGEST,'-')||COALESCE(FLGCAN,'-')||COALESCE(FLGPRO,'-')||COALESCE(FLGEXE,'-')"
                                    " FROM ZV_LCF WHERE TRIM(SEQUEN) = '%1'")
                         .arg(seq));
    }
    // The SEQUENs of the list as shown, trimmed.
    QStringList Listados() const
    {
        QStringList r;
        TZQuery* q = janela->Dm()->qrDin_LCF;
        // A closed list reads as empty, so an empty result does not prove that a search ran. Tests
        // that care about the difference check Active() themselves.
        if (!q->Active())
            return r;
        for (int i = 0; i < q->RecordCount(); ++i)
            r << q->ValorLinha(i, q->IndiceCampo("SEQUEN")).toString().trimmed();
        return r;
    }
    // Runs a search for an action by its position in the combo: 0 verifies, 1 cancels, 2
    // schedules. While a list is open btOK is disabled and the click does nothing, so call Limpa
    // or apply first.
    void Pesquisa(int acao)
    {
        janela->cbAcao->setCurrentIndex(acao);
        janela->btOK->click();
    }
    // Returns the window to its state before a search. Undo comes first because it closes the list
    // and enables btOK again; the boxes are cleared last so that a question raised by the undo is
    // not counted. The order, the action, the permissions and the database are left as they are.
    void Limpa()
    {
        if (janela->btDesfaz->isEnabled())
            janela->btDesfaz->click();
        for (QLineEdit* e : {janela->edFilial, janela->edSerie, janela->edECF, janela->edDocumento, janela->edVLROPE})
            e->clear();
        janela->chdatas->setChecked(false);
        janela->chbTipOpe->setChecked(false);
        caixas.clear();
    }
    // Ticks or unticks a row of the list as a click on its check box does.
    void Marca(const QString& seq, bool marcado)
    {
        TZQuery* q = janela->Dm()->qrDin_LCF;
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo("SEQUEN")).toString().trimmed() == seq) {
                const QModelIndex ix = ZVControles::Celula(janela->gridLCF, i, "FLAG");
                // ASSERT leaves this helper but not the calling test, which goes on with the
                // failure recorded.
                ASSERT_TRUE(ix.isValid());
                // Goes through the grid's model with the check-state role, the route a view uses
                // for a check box, instead of writing the FLAG field directly.
                EXPECT_TRUE(janela->gridLCF->Modelo()->setData(ix, marcado ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
                return;
            }
        ADD_FAILURE() << "linha " << seq.toStdString() << " não listada";
    }
    // Makes the row current through the grid, then processes events so that the script page and
    // the log can follow. It aims at the CODFIL cell to keep away from the check box, and does
    // nothing if the row is not listed.
    void VaiPara(const QString& seq)
    {
        TZQuery* q = janela->Dm()->qrDin_LCF;
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo("SEQUEN")).toString().trimmed() == seq)
                janela->gridLCF->setCurrentIndex(ZVControles::Celula(janela->gridLCF, i, "CODFIL"));
        QApplication::processEvents();
    }

    TfrmManScripts* janela = nullptr;
    QStringList caixas;
    // Answer to the question boxes. The default lets the undo in Limpa drop pending changes; a
    // test sets idNo to see them kept.
    int resposta = idYes;
};

TEST_F(ManutencaoScripts, CadaFiltroRestringeALista)
{
    struct Caso {
        const char* nome;
        std::function<void(TfrmManScripts&)> preenche;
        QStringList esperados;
    };
    // Each case fills one filter on a cleared window. The quote in "9'4" must be handled as data
    // and find nothing instead of breaking the SQL, and "10,5" must match the stored 10.5.
    const std::vector<Caso> casos = {
        {"sem filtro", [](TfrmManScripts&) {}, {"1", "2", "3", "4", "6"}},
        {"filial", [](TfrmManScripts& j) { j.edFilial->setText("924"); }, {"1", "2", "3", "4", "6"}},
        {"outra filial", [](TfrmManScripts& j) { j.edFilial->setText("001"); }, {}},
        {"filial com aspas", [](TfrmManScripts& j) { j.edFilial->setText("9'4"); }, {}},
        {"série", [](TfrmManScripts& j) { j.edSerie->setText("2"); }, {"3"}},
        {"ECF", [](TfrmManScripts& j) { j.edECF->setText("002"); }, {"1", "2"}},
        {"documento", [](TfrmManScripts& j) { j.edDocumento->setText("1004"); }, {"4"}},
        {"valor com vírgula", [](TfrmManScripts& j) { j.edVLROPE->setText("10,5"); }, {"2"}},
        {"datas",
         [](TfrmManScripts& j) {
             j.chdatas->setChecked(true);
             // Both ends count: row 2 is at 10:00 on the 2nd and row 3 at 10:00 on the 3rd, so the
             // final date has to cover its whole day and not stop at midnight.
             j.dtInicial->setDate(QDate(2026, 12, 2));
             j.dtFinal->setDate(QDate(2026, 12, 3));
         },
         {"2", "3"}},
        {"tipo de operação",
         [](TfrmManScripts& j) {
             j.chbTipOpe->setChecked(true);
             j.CBoPE->setCurrentIndex(j.CBoPE->findText("CAN"));
         },
         {"2"}},
    };
    // The lists are compared in order and Limpa does not touch this combo, so one setting holds
    // for the whole table of cases.
    janela->cbOrdem->setCurrentIndex(0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        c.preenche(*janela);
        Pesquisa(0);
        QStringList l = Listados();
        EXPECT_EQ(l, c.esperados);
        // Holds for an empty result too: the window still moves to its list state, and the next
        // case needs the undo in Limpa before it can search.
        EXPECT_TRUE(janela->btAplica->isEnabled());
        EXPECT_FALSE(janela->btOK->isEnabled());
        EXPECT_EQ(caixas, c.esperados.isEmpty() ? QStringList{"Nenhum registro encontrado."} : QStringList{});
    }
    // The reopened cancellation stays open; the action narrows by state.
    EXPECT_EQ(Flags(6), "T---");
    Limpa();
    // Cancelling lists the open rows, so history row 4 drops out while the reopened row 6 remains.
    Pesquisa(1);
    EXPECT_EQ(Listados(), (QStringList{"1", "2", "3", "6"}));
    // A value that is no number is refused before any search.
    Limpa();
    janela->edVLROPE->setText("dez");
    Pesquisa(0);
    EXPECT_EQ(caixas, QStringList{"O valor da operação informado não é um número válido."});
    // Limpa has closed the previous list, so a query that is still inactive shows that the refused
    // value stopped the search before it was opened.
    EXPECT_FALSE(janela->Dm()->qrDin_LCF->Active());
}

TEST_F(ManutencaoScripts, AcaoEPermissoesAntesDaPesquisa)
{
    // No action has been chosen in the new window, so this click must end in the message and not
    // in a search.
    janela->btOK->click();
    EXPECT_EQ(caixas, QStringList{"Deve-se escolher uma ação antes de Pesquisar."});
    caixas.clear();
    // 118 granted positions put the first refused one at number 119, counting from 1.
    DefinePermissoesSessao(QString(118, QLatin1Char('S')) + QString(1000 - 118, QLatin1Char('N')));
    Pesquisa(1);
    EXPECT_EQ(caixas, QStringList{"O Usuário não tem Permissão para Cancelar scripts."});
    EXPECT_TRUE(janela->btOK->isEnabled());
    caixas.clear();
    // Programar without permission 121: the scripts are read only.
    DefinePermissoesSessao(QString(120, QLatin1Char('S')) + QString(1000 - 120, QLatin1Char('N')));
    // Unlike the missing permission to cancel, this one does not block the search; it just locks
    // the script editor.
    Pesquisa(2);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join("|").toStdString();
    EXPECT_TRUE(janela->DBScript->isReadOnly());
    // The list has to be closed before the next search, or btOK would be disabled and the new
    // permissions would not be tried.
    Limpa();
    DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
    Pesquisa(2);
    EXPECT_FALSE(janela->DBScript->isReadOnly());
    // Untouched list: undo closes it without a question.
    janela->btDesfaz->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join("|").toStdString();
    EXPECT_TRUE(janela->btOK->isEnabled());
}

TEST_F(ManutencaoScripts, CancelaUmaTransacao)
{
    janela->edDocumento->setText("1003");
    Pesquisa(1);
    ASSERT_EQ(Listados(), QStringList{"3"});
    // No row is ticked by hand: a search brings its rows already ticked.
    janela->btAplica->click();
    EXPECT_EQ(Flags(3), "-T--");
    // Cancelling ran no script here, so both counters stay at zero even though a row changed.
    EXPECT_EQ(caixas, QStringList{"0- script(s) inválido(s)." + Q + "0- script(s) válido(s)."});
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_FALSE(janela->Dm()->qrDin_LCF->Active());
    // The others stay as they were.
    EXPECT_EQ(Flags(1), "T---");
    EXPECT_EQ(Flags(4), "----");
}

TEST_F(ManutencaoScripts, ProgramaCorrigeEExecuta)
{
    janela->edECF->setText("002");
    Pesquisa(2);
    ASSERT_EQ(Listados(), (QStringList{"1", "2"}));
    // Row 1's script is corrected in the script page.
    VaiPara("1");
    EXPECT_EQ(janela->DBScript->toPlainText(), "DELETE FROM ZV_OPE WHERE TRN_ID = -1;");
    // Starts with a comment line and uses bare "\n", so the test can tell the logged text, kept as
    // typed, from the stored script, which loses that comment and gets "\r\n" after each
    // statement.
    const QString corrigido = "-- corrigido" + QString("\n") + Operacao(101, 1, "-10") + "\n" + Operacao(101, 2, "10");
    janela->DBScript->setPlainText(corrigido);
    // Clears the ticks set by the search, so that the two below come from the check boxes
    // themselves.
    janela->sbNada->click();
    Marca("1", true);
    Marca("2", true);
    janela->btAplica->click();

    EXPECT_EQ(caixas, QStringList{"1- script(s) inválido(s)." + Q + "1- script(s) válido(s)."});
    // 1 ran: executed, its leading comment gone from the stored script, its change logged.
    EXPECT_EQ(Flags(1), "---T");
    EXPECT_EQ(Valor("SELECT MSGERR FROM ZV_LCF WHERE TRIM(SEQUEN) = '1'"), Operacao(101, 1, "-10") + Q + Operacao(101, 2, "10") + Q);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_OPE WHERE CODFIL = '924' AND TRN_ID = 101"), "2");
    // One row, for the corrected script. The explanation added to script 2 after its failure is
    // not logged as a correction.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TL_LCF"), "1");
    EXPECT_EQ(Valor("SELECT SEQUEN||'|'||FILUSU||'|'||CODUSU FROM TL_LCF"), "         1|001|7");
    EXPECT_EQ(Valor("SELECT MSGLOG FROM TL_LCF"), corrigido);
    // Allows ten minutes (600 seconds) either way, since the log's time cannot be known exactly.
    EXPECT_EQ(Valor("SELECT (ABS(EXTRACT(EPOCH FROM DATOPE - AGORA())) < 600)::TEXT FROM TL_LCF"), "true");
    // The log's insert is the update object's own statement, not one swapped in by the apply.
    TZELVARUpdateSQL* up = janela->Dm()->up_Log;
    EXPECT_EQ(up->Query(ukInsert).SQL().Text(), up->InsertSQL().Text());
    // The sale's printer has its open day marked; closed days and other printers are left.
    EXPECT_EQ(Valor("SELECT STRING_AGG(NUMECF||':'||COALESCE(DIAFEC,'-'), ',' ORDER BY NUMECF, DATOPE) FROM TR_ECF WHERE CODFIL = '924'"),
              "002:S,002:X,003:-");
    // 2 failed: open again, its script followed by the explanation as comment lines.
    EXPECT_EQ(Flags(2), "T---");
    const QString script2 = Valor("SELECT MSGERR FROM ZV_LCF WHERE TRIM(SEQUEN) = '2'");
    // The explanation is written as "--" lines, so the stored text is still a script that can be
    // corrected and applied again.
    EXPECT_EQ(script2, "UPDATE ZV_OPE SET VLROPE = 0 WHERE TRN_ID = -1; " + Q + "-- Instrução número: 1" + Q
                           + "-- UPDATE não atualizou nenhuma linha" + Q);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_LID WHERE CODFIL = '924' AND TRN_ID = 102"), "0");
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_FALSE(janela->btAplica->isEnabled());

    // A second search shows the log of the corrected script; "Verificar" runs nothing new.
    caixas.clear();
    janela->edECF->setText("002");
    Pesquisa(0);
    VaiPara("1");
    EXPECT_EQ(janela->Dm()->qrDin_Log->RecordCount(), 1);
    // The listed rows are ticked, but with action 0 the apply executes none of them, hence the two
    // zeros.
    janela->btAplica->click();
    EXPECT_EQ(caixas, QStringList{"0- script(s) inválido(s)." + Q + "0- script(s) válido(s)."});
}

TEST_F(ManutencaoScripts, ProgramadoVoltaAAbertoEMarcasDaLista)
{
    // Turns row 2 from open to scheduled, so that the same search lists one row in each state.
    Executa("UPDATE ZV_LCF SET FLGEST = NULL, FLGPRO = 'T' WHERE TRIM(SEQUEN) = '2'");
    janela->edECF->setText("002");
    Pesquisa(2);
    ASSERT_EQ(Listados(), (QStringList{"1", "2"}));
    TZQuery* q = janela->Dm()->qrDin_LCF;
    const int flag = q->IndiceCampo("FLAG");
    janela->btInverter->click();
    // Inverting gives "FF", which shows that the search had ticked both rows, the scheduled one
    // included.
    EXPECT_EQ(q->ValorLinha(0, flag).toString() + q->ValorLinha(1, flag).toString(), "FF");
    Marca("2", true);
    janela->btInverter->click();
    // From "FT" after ticking row 2, the inversion gives "TF": each row is flipped on its own, not
    // set to a common value.
    EXPECT_EQ(q->ValorLinha(0, flag).toString() + q->ValorLinha(1, flag).toString(), "TF");
    janela->bt_ajuda->click();
    EXPECT_EQ(caixas, QStringList{"Procedimentos: \r- Entre com uma das opções de pesquisa;\r- Escolha a forma de ordenação que desejar;"
                                  "\r- Marque os scripts que você deseja aplicar;\r- Clique em Aplicar."});
    caixas.clear();
    janela->sbTudo->click();
    janela->sbNada->click();
    Marca("2", true);
    janela->btAplica->click();
    // Ticked and scheduled: back to open, and not run.
    EXPECT_EQ(Flags(2), "T---");
    EXPECT_EQ(Flags(1), "T---");
    EXPECT_EQ(caixas, QStringList{"0- script(s) inválido(s)." + Q + "0- script(s) válido(s)."});
}

TEST_F(ManutencaoScripts, DesfazPerguntaComScriptAlterado)
{
    janela->edECF->setText("002");
    Pesquisa(2);
    VaiPara("2");
    janela->DBScript->setPlainText("SELECT 2 FROM DUAL;");
    resposta = idNo;
    janela->btDesfaz->click();
    // The question appears because a script was edited; an untouched list closes without one.
    EXPECT_EQ(caixas, QStringList{"Dados alterados. Deseja abandonar alterações?"});
    EXPECT_TRUE(janela->btAplica->isEnabled());
    resposta = idYes;
    janela->btDesfaz->click();
    EXPECT_TRUE(janela->btOK->isEnabled());
    // Abandoning drops the edit held by the window, and the stored script was never changed.
    EXPECT_EQ(Valor("SELECT MSGERR FROM ZV_LCF WHERE TRIM(SEQUEN) = '2'"), "UPDATE ZV_OPE SET VLROPE = 0 WHERE TRN_ID = -1;");
}

TEST_F(ManutencaoScripts, DesfazCancelamentosSoSemCausa)
{
    // Cancelled long ago, logged, or already in ZV_LID: stays cancelled.
    Executa("UPDATE ZV_LCF SET FLGEST = NULL, FLGCAN = 'T', MSGERR = 'Script já processado.' WHERE TRIM(SEQUEN) IN ('1', '2', '3')");
    // Row 1 has no log and is not in ZV_LID, so its age of 121 days is what keeps it cancelled.
    Executa("UPDATE ZV_LCF SET DATHOR = CURRENT_TIMESTAMP(0) - INTERVAL '121 days' WHERE TRIM(SEQUEN) = '1'");
    Executa("INSERT INTO TL_LCF (CODFIL, SEQUEN, DATOPE, MSGLOG) VALUES ('924', '         2', CURRENT_TIMESTAMP(0), 'x')");
    // Made recent, so that being in ZV_LID is what holds row 3 back. It must come before the copy
    // below, or the two DATHOR values would differ and the rows would not count as the same
    // transaction.
    Executa("UPDATE ZV_LCF SET DATHOR = CURRENT_TIMESTAMP(0) WHERE TRIM(SEQUEN) = '3'");
    // Recent, not logged, not in ZV_LID, but its script does not say it was already processed.
    Linha("7", "003", 107, "CURRENT_TIMESTAMP(0)", "1", "1007", "VEN", "7", "FLGCAN", "SELECT 1 FROM DUAL;");
    Executa("INSERT INTO ZV_LID (CODFIL, NUMECF, TRN_ID, DATHOR, CODSER, CUPFIS, TIPOPE, VLROPE, FILPED, DATFIS)"
            " SELECT CODFIL, NUMECF, TRN_ID, DATHOR, CODSER, CUPFIS, TIPOPE, VLROPE, FILPED, DATFIS FROM ZV_LCF WHERE TRIM(SEQUEN) = '3'");
    // Called directly instead of through a search, so its effect and its boxes are seen by
    // themselves.
    DesfazCancelamentosAutomaticos();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join("|").toStdString();
    EXPECT_EQ(Flags(1), "-T--");
    EXPECT_EQ(Flags(2), "-T--");
    EXPECT_EQ(Flags(3), "-T--");
    EXPECT_EQ(Flags(7), "-T--");
    EXPECT_EQ(Flags(6), "T---");
    // A transaction differing in one column only (null-safe) is not the same one.
    Executa("UPDATE ZV_LID SET FILPED = '001' WHERE CODFIL = '924' AND TRN_ID = 103");
    DesfazCancelamentosAutomaticos();
    EXPECT_EQ(Flags(3), "T---");
    // A failure shows its box and leaves the rows as they were.
    Executa("ALTER TABLE TL_LCF RENAME TO TL_LCF_FORA");
    DesfazCancelamentosAutomaticos();
    // The name is restored before the ASSERT below, which could leave the test early and keep the
    // table missing for later ones.
    Executa("ALTER TABLE TL_LCF_FORA RENAME TO TL_LCF");
    // Checked with ASSERT because the next line reads caixas[0].
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].startsWith("Erro ao desfazer cancelamentos automáticos [PK_LID]." + Q)) << caixas[0].toStdString();
}

// A script corrected on a row left unticked is still logged and kept; the row's flags stay.
TEST_F(ManutencaoScripts, ScriptCorrigidoSemMarcaTambemGravado)
{
    janela->edECF->setText("002");
    Pesquisa(2);
    ASSERT_EQ(Listados(), (QStringList{"1", "2"}));
    VaiPara("1");
    janela->DBScript->setPlainText("-- nota\nSELECT 2 FROM DUAL;");
    // Neither row is ticked when the apply runs, so what is written comes from the edited script
    // alone.
    janela->sbNada->click();
    janela->btAplica->click();
    EXPECT_EQ(caixas, QStringList{"0- script(s) inválido(s)." + Q + "0- script(s) válido(s)."});
    EXPECT_EQ(Valor("SELECT SEQUEN||'|'||MSGLOG FROM TL_LCF"), "         1|-- nota\nSELECT 2 FROM DUAL;");
    // The log above keeps the note, while the stored script loses the comment line and ends in
    // "\r\n".
    EXPECT_EQ(Valor("SELECT MSGERR FROM ZV_LCF WHERE TRIM(SEQUEN) = '1'"), "SELECT 2 FROM DUAL;" + Q);
    EXPECT_EQ(Flags(1), "T---");
    EXPECT_EQ(Flags(2), "T---");
}

// The decisions write only the flags their action names: a cancelled row that was also
// scheduled still runs, a scheduled row that was also cancelled stays cancelled.
TEST_F(ManutencaoScripts, DecisoesGravamSoOsFlagsDaAcao)
{
    struct Caso {
        const char* nome;
        const char* seq;
        const char* outroFlag;
        int acao;
        const char* flags;  // FLGEST, FLGCAN, FLGPRO, FLGEXE after the apply
        QString caixa;
    };
    // Row 3 is open and scheduled: cancelling swaps FLGEST for FLGCAN, the leftover FLGPRO still
    // makes it run, and it ends as "-T-T". Row 1 is open and cancelled: scheduling it fails, which
    // opens it again with FLGCAN untouched, giving "TT--".
    const std::vector<Caso> casos = {
        {"cancelado e já programado roda", "3", "FLGPRO", 1, "-T-T", "0- script(s) inválido(s)." + Q + "1- script(s) válido(s)."},
        {"programado e já cancelado falha", "1", "FLGCAN", 2, "TT--", "1- script(s) inválido(s)." + Q + "0- script(s) válido(s)."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Limpa();
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_LCF SET %1 = 'T' WHERE TRIM(SEQUEN) = '%2'").arg(QString::fromLatin1(c.outroFlag), QString::fromLatin1(c.seq)));
        // Document numbers are 1000 plus the row's number, so "100" followed by "3" selects row 3
        // alone.
        janela->edDocumento->setText(QStringLiteral("100") + QString::fromLatin1(c.seq));
        Pesquisa(c.acao);
        ASSERT_EQ(Listados(), QStringList{QString::fromLatin1(c.seq)});
        janela->btAplica->click();
        EXPECT_EQ(Flags(QString::fromLatin1(c.seq).toInt()), c.flags);
        EXPECT_EQ(caixas, QStringList{c.caixa});
    }
}

TEST_F(ManutencaoScripts, LogDaPrimeiraLinhaComOMaisRecentePrimeiro)
{
    // Stored in an order that is neither the newest-first order nor its reverse.
    Executa("INSERT INTO TL_LCF (CODFIL, SEQUEN, DATOPE, MSGLOG) VALUES"
            " ('924', '         1', TIMESTAMP '2026-12-02 09:00:00', 'segunda'),"
            " ('924', '         1', TIMESTAMP '2026-12-03 09:00:00', 'terceira'),"
            " ('924', '         1', TIMESTAMP '2026-12-01 09:00:00', 'primeira')");
    janela->cbOrdem->setCurrentIndex(0);
    janela->edECF->setText("002");
    Pesquisa(0);
    // No row is chosen by hand: the log and the script must follow the first row as soon as the
    // list opens.
    QApplication::processEvents();
    ASSERT_EQ(Listados(), (QStringList{"1", "2"}));
    TZQuery* log = janela->Dm()->qrDin_Log;
    QStringList mensagens;
    for (log->First(); !log->Eof(); log->Next())
        mensagens << log->FieldByName("MSGLOG").AsString();
    EXPECT_EQ(mensagens, (QStringList{"terceira", "segunda", "primeira"}));
    EXPECT_EQ(janela->DBScript->toPlainText(), "DELETE FROM ZV_OPE WHERE TRN_ID = -1;");
}

TEST_F(ManutencaoScripts, JanelaDeInstrucoesEConsultasDinamicas)
{
    Executa("CREATE TABLE TMP_H7 (N NUMERIC(3))");
    TfrmResultado r;
    // Statements may span entries: the first two make one INSERT, closed by its ";". The third
    // names a table that does not exist and fails between two that work.
    r.Instrucoes() = {"INSERT INTO TMP_H7", "VALUES (1);", "INSERT INTO TMP_NAO_EXISTE VALUES (2);", "INSERT INTO TMP_H7 VALUES (3);"};
    r.show();
    r.sbAplica->click();
    // Both 1 and 3 are present, so by default the run goes on after a failure.
    EXPECT_EQ(Valor("SELECT STRING_AGG(N::TEXT, ',' ORDER BY N) FROM TMP_H7"), "1,3");
    const QString texto = r.RichEditResultado->toPlainText();
    EXPECT_TRUE(texto.startsWith("Operação:\nINSERT INTO TMP_H7 VALUES (1)\nOperação realizada com sucesso!\n\n")) << texto.toStdString();
    EXPECT_TRUE(texto.endsWith("Houve falha na execução!"));
    EXPECT_TRUE(r.sbAplica->isEnabled());
    // Stopping at the failure: nothing after it runs and no closing text.
    Executa("DELETE FROM TMP_H7");
    r.ckPararNaFalha->setChecked(true);
    r.sbAplica->click();
    EXPECT_EQ(Valor("SELECT STRING_AGG(N::TEXT, ',' ORDER BY N) FROM TMP_H7"), "1");
    EXPECT_FALSE(r.RichEditResultado->toPlainText().contains("Houve falha"));
    r.Instrucoes() = {"DELETE FROM TMP_H7;"};
    r.sbAplica->click();
    EXPECT_TRUE(r.RichEditResultado->toPlainText().endsWith(
        "Todas as operações foram realizadas com sucesso.\nElas terão efeito no próximo logon do usuário."));
    // After a complete success the button is disabled, whereas a run with a failure left it
    // enabled for another try.
    EXPECT_FALSE(r.sbAplica->isEnabled());
    // An empty statement runs nothing and is reported as done; a ";" inside a literal before
    // the one that ends the statement stays in it.
    r.hide();
    // Showing the window again makes the button usable; without this the click below would do
    // nothing.
    r.show();
    r.Instrucoes() = {";", "INSERT INTO TMP_H7 SELECT LENGTH('a;b') FROM DUAL;"};
    r.sbAplica->click();
    // LENGTH('a;b') is 3, a result possible only if the literal was not cut at its ";".
    EXPECT_EQ(Valor("SELECT STRING_AGG(N::TEXT, ',' ORDER BY N) FROM TMP_H7"), "3");
    EXPECT_EQ(r.RichEditResultado->toPlainText(),
              "Operação realizada com sucesso!\n\nOperação:\nINSERT INTO TMP_H7 SELECT LENGTH('a;b') FROM DUAL\n"
              "Operação realizada com sucesso!\n\nTodas as operações foram realizadas com sucesso.\n"
              "Elas terão efeito no próximo logon do usuário.");

    TdmConsultasDinamicas* dm = CriaDmConsultasDinamicas();
    TZQuery* q = dm->qr_ConsDinamicas;
    EXPECT_TRUE(q->SpecificOptions.contains("PostgreSQL.FetchAll=False"));
    q->Open();
    q->Append();
    // Append has already filled this field, before the test sets any value.
    EXPECT_EQ(q->FieldByName("QRYATI").AsString(), "T");
    q->FieldByName("QRYCHV").SetValue("VENDAS");
    q->FieldByName("QRYDES").SetValue("Vendas do dia");
    q->FieldByName("QRYEXP").SetValue("SELECT 1 FROM DUAL");
    q->Post();
    q->ApplyUpdates();
    // Read after ApplyUpdates, which sends the posted record to the database. ID_QRY was not set
    // by the test, so it must be filled on the way.
    EXPECT_EQ(Valor("SELECT QRYCHV||'|'||QRYATI||'|'||(ID_QRY IS NOT NULL)::TEXT FROM ZV_QRY"), "VENDAS|T|true");
    q->Close();
    // Reopened so that the edit starts from the row as the database holds it, not from the record
    // just inserted.
    q->Open();
    q->Edit();
    q->FieldByName("QRYATI").SetValue("F");
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(Valor("SELECT QRYATI FROM ZV_QRY"), "F");
    q->Close();
}

// Adds nothing to the base; it gives this test a suite name of its own and keeps it apart from the
// fixture that builds the window directly.
class ManutencaoScriptsNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(ManutencaoScriptsNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    // Starts the whole program and passes the list that collects its boxes. ASSERT is used because
    // nothing below makes sense without a running program.
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmManutencaoScripts, nullptr) << "made at start-up";
    ASSERT_NE(frmResultado, nullptr) << "made at start-up";
    ASSERT_NE(dmConsultasDinamicas, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("Utilitários > Manutenção de Scripts"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmManScripts*>(principal->LocalizaFormulario(QStringLiteral("frmManScripts")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->windowTitle(), "Manutenção de Scripts");
    // The window must sit inside an MDI subwindow of the main window, not float as a top-level one
    // as it does in the other fixture.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    j->cbAcao->setCurrentIndex(0);
    j->btOK->click();
    // No transactions are seeded here, so an unfiltered search finds nothing. The list being
    // exactly this one box also shows that starting up and opening the window raised none.
    EXPECT_EQ(caixas, QStringList{"Nenhum registro encontrado."});
    EXPECT_TRUE(j->btAplica->isEnabled());
}

}  // namespace
