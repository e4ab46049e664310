// The partner search driven as a person uses it: keys typed, F4, a row chosen, Enter or
// Esc, through the script seam of the search dialogs, against the demo partners.
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVFLCPAR.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

namespace {
// Each test drives the dialog the same way: Roteiro installs a script, an entry such as
// LocalizaParceiro shows the dialog, and the script presses keys on it before the entry returns.
// The test then checks the returned bool, the branch and code passed by reference, the recorded
// messages, and the query left in dmAchaPar.
class AchaParceiro : public PesquisaTeste {
protected:
    void SetUp() override
    {
        // The base prepares its part before the dialog is made, and TearDown undoes the two in the
        // reverse order.
        PesquisaTeste::SetUp();
        f = CriaFrmAchaPar();
    }
    void TearDown() override
    {
        // The dialog is released through the global pointer; f only borrows it and must not be
        // deleted as well.
        delete frmAchaPar;
        PesquisaTeste::TearDown();
    }
    // The script of the next shows; counts them.
    void Roteiro(std::function<void(TfrmAchaBase&)> r)
    {
        // The wrapper keeps its own copy of r, so the script may be a temporary, but what a script
        // captures by reference must live until the show is over. The count goes up before r is
        // tested, so a null script still counts the show; the tests then expect the entry to
        // return false, as after a cancel.
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            ++mostrados;
            if (r)
                r(d);
        });
    }
    // The name must belong to a QLineEdit: for another kind of control the cast gives null, and it
    // is used unchecked.
    static QString Texto(TfrmAchaBase& d, const char* nome) { return qobject_cast<QLineEdit*>(d.Controle(nome))->text(); }
    // The query belongs to the data module and not to the dialog, so a test can still read it
    // after the dialog has closed.
    static TZQuery* Resultado() { return dmAchaPar->qrDin_Parceiro; }
    // Reads the current row, so it tells where the query was left standing and not merely what it
    // holds.
    static QString Nome()
    {
        return Resultado()->FieldByName("NOMCLI").AsString() + " " + Resultado()->FieldByName("ULTNOM").AsString();
    }
    TfrmAchaPar* f = nullptr;
    // Roteiro does not reset this, so a test that installs or reuses scripts checks running
    // totals.
    int mostrados = 0;
};
} // namespace

TEST_F(AchaParceiro, ChaveGuardadaRespondeSemJanelaEOutraFormaAbreODialogo)
{
    Roteiro(nullptr);
    // A stored code is right-aligned with blanks to six characters: five blanks and 7 here, four
    // blanks and 12 for the other partner.
    QString fil = "001", cod = "     7";
    ASSERT_TRUE(f->LocalizaParceiro(fil, cod));
    EXPECT_EQ(mostrados, 0);
    EXPECT_EQ(fil, "001");
    EXPECT_EQ(cod, "     7");
    EXPECT_EQ(Nome(), "JOAO SILVA") << "the direct lookup's row is left for the caller";

    // Not in stored form, or with a blank part: the dialog opens; cancelled, nothing changes.
    cod = "7";
    // The code without its padding is not completed by the entry, so there is no direct answer.
    // The null script chooses nothing, and the caller gets back "7" exactly as passed.
    EXPECT_FALSE(f->LocalizaParceiro(fil, cod));
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(cod, "7");
    fil = "   ";
    cod = "     7";
    EXPECT_FALSE(f->LocalizaParceiro(fil, cod));
    EXPECT_EQ(mostrados, 2);
    EXPECT_EQ(fil, "   ");

    // The twins never show the dialog and leave the last entry's view alone.
    EXPECT_TRUE(f->ExisteFornecedor("001", "     8"));
    // This partner exists, as the lookup above proved, but is not a supplier: false comes from the
    // role and not from a missing key.
    EXPECT_FALSE(f->ExisteFornecedor("001", "     7"));
    EXPECT_TRUE(f->ExisteParceiro("002", "    12"));
    EXPECT_FALSE(f->ExisteParceiro("001", "7"));
    // The whole string has to count as one code. If its quote ended the literal in the SQL text,
    // the OR part would match every row and the answer would be true.
    EXPECT_FALSE(f->ExisteParceiro("001", "     7' OR '1'='1"));
    EXPECT_EQ(mostrados, 2);
    // TV_PAR is the view of the LocalizaParceiro calls above; ExisteFornecedor works on another
    // role and still must not replace it.
    EXPECT_EQ(f->UltimaVisao(), "TV_PAR");
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(AchaParceiro, FiltroDigitadoF4EEnterNaGradeDevolvemAEscolha)
{
    // The script runs inside LocalizaParceiro, while the dialog is showing, so the checks in it
    // are made before the entry returns its key.
    Roteiro([](TfrmAchaBase& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa Parceiro");
        EXPECT_EQ(d.focusWidget(), d.Controle("edNomeInicia"));
        d.Digita("edNomeInicia", "joao");
        EXPECT_EQ(Texto(d, "edNomeInicia"), "JOAO") << "name filters are typed in upper case";
        d.Tecla(Qt::Key_F4);
        EXPECT_TRUE(d.Grade()->isEnabled());
        EXPECT_EQ(d.focusWidget(), d.Grade());
        // No row was picked by hand: a successful F4 alone puts the grid on its first row, so
        // Enter or F12 straight after it already has a choice.
        EXPECT_EQ(d.ChaveEscolhida(), (QStringList{"001", "     7"})) << "the grid's first row is the chosen key";
        d.Tecla(Qt::Key_Down);
        EXPECT_EQ(d.ChaveEscolhida(), (QStringList{"001", "     9"}));
        d.Tecla(Qt::Key_Return);
    });
    QString fil, cod;
    ASSERT_TRUE(f->LocalizaParceiro(fil, cod));
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(fil, "001");
    EXPECT_EQ(cod, "     9");
    EXPECT_EQ(Nome(), "JOAO SILVEIRA") << "the result stays on the chosen row";
    EXPECT_EQ(Resultado()->RecordCount(), 3);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
    // Order matters as well as content: the first three columns are the ones TeclasDoDialogo
    // expects to be frozen, which puts nomcli at position 3, the first that scrolls.
    EXPECT_EQ(f->Grade()->CamposMostrados(),
              (QStringList{"filcli", "codcli", "signat", "nomcli", "ultnom", "nomtra", "numdoc", "datnas"}));
}

TEST_F(AchaParceiro, EscDeixaAsVariaveisDoChamadorEOEstadoFicaParaAProximaChamada)
{
    Roteiro([](TfrmAchaBase& d) {
        d.Digita("edNomeInicia", "JOAO");
        d.Tecla(Qt::Key_F4);
        // Rows count from 0, so this is the third JOAO, partner 002/    12, whose key is read back
        // after the Esc.
        d.EscolheLinha(2);
        d.Tecla(Qt::Key_Escape);
    });
    // abc is no stored key, so the direct lookup fails and the dialog opens; a real code here
    // would be answered without running the script.
    QString fil = "001", cod = "abc";
    EXPECT_FALSE(f->LocalizaParceiro(fil, cod));
    EXPECT_EQ(fil, "001");
    EXPECT_EQ(cod, "abc");
    // Esc makes the entry return false with both variables untouched, yet the row it stood on can
    // still be fetched. This call overwrites fil and cod, so it has to come after the two checks
    // above.
    f->ObtemPKParceiro(fil, cod);
    EXPECT_EQ(fil, "002") << "the chosen key is kept as it stood";
    EXPECT_EQ(cod, "    12");

    // The next call shows the filters and the rows of the first; a double-click chooses.
    Roteiro([](TfrmAchaBase& d) {
        EXPECT_EQ(Texto(d, "edNomeInicia"), "JOAO");
        EXPECT_EQ(Resultado()->RecordCount(), 3);
        EXPECT_TRUE(d.ChaveEscolhida().join("").isEmpty()) << "an entry clears the chosen key";
        d.EscolheLinha(0);
        // The signal is emitted by hand with the cell that EscolheLinha made current, so row 0
        // must be selected first.
        emit d.Grade()->doubleClicked(d.Grade()->currentIndex());
    });
    // Both parts are emptied because they now hold 002/    12, a stored key that would be answered
    // directly and leave the script unused.
    fil.clear();
    cod.clear();
    ASSERT_TRUE(f->LocalizaParceiro(fil, cod));
    EXPECT_EQ(fil + cod, "001     7");
}

TEST_F(AchaParceiro, CadaPapelComSeusTextos)
{
    // One row for each entry point: the call, the window title, then the messages for OK without a
    // choice (nenhuma), a search with no rows (vazio) and a search without conditions (sem), and
    // the two button hints. The texts are UTF-8 bytes, hence fromUtf8 wherever they are compared.
    struct Papel {
        std::function<bool(QString&, QString&)> entrada;
        const char *titulo, *nenhuma, *vazio, *sem, *dicaOK, *dicaPesquisa;
    };
    // The lambdas below hold a reference to this string, so it is declared before the table and
    // must outlive it.
    QString tipo;
    const Papel papeis[] = {
        {[&](QString& a, QString& b) { return f->LocalizaParceiro(a, b); }, "Pesquisa Parceiro", "Nenhum parceiro foi selecionado",
         "Nenhum parceiro satisfaz a condição", "Preencha pelo menos uma das condições para localizar o parceiro",
         "Escolhe o parceiro. Via teclado use F12", "Localiza parceiros conforme os dados informados. Via teclado use F4."},
        {[&](QString& a, QString& b) { return f->LocalizaProdutor(a, b); }, "Pesquisa Produtor", "Nenhum produtor foi selecionado",
         "Nenhum produtor satisfaz a condição", "Preencha pelo menos uma das condições para localizar o produtor",
         "Escolhe o produtor. Via teclado use F12", "Localiza produtores conforme os dados informados. Via teclado use F4."},
        {[&](QString& a, QString& b) { return f->LocalizaProdutorTipo(a, b, tipo); }, "Pesquisa Produtor",
         "Nenhum produtor foi selecionado", "Nenhum produtor satisfaz a condição",
         "Preencha pelo menos uma das condições para localizar o produtor", "Escolhe o produtor. Via teclado use F12",
         "Localiza produtores conforme os dados informados. Via teclado use F4."},
        {[&](QString& a, QString& b) { return f->LocalizaFornecedor(a, b); }, "Pesquisa Fornecedor",
         "Nenhum fornecedor foi selecionado", "Nenhum fornecedor satisfaz a condição",
         "Preencha pelo menos uma das condições para localizar o fornecedor", "Escolhe o fornecedor. Via teclado use F12",
         "Localiza fornecedores conforme os dados informados. Via teclado use F4."},
        {[&](QString& a, QString& b) { return f->LocalizaTransportadora(a, b); }, "Pesquisa Transportadora",
         "Nenhuma transportadora foi selecionada", "Nenhuma transportadora satisfaz a condição",
         "Preencha pelo menos uma das condições para localizar a transportadora",
         "Escolhe a transportadora. Via teclado use F12",
         "Localiza transportadoras conforme os dados informados. Via teclado use F4."},
        {[&](QString& a, QString& b) { return f->LocalizaIndicador(a, b); }, "Pesquisa Indicador",
         "Nenhuma indicador foi selecionado", "Nenhuma indicador satisfaz a condição",
         "Preencha pelo menos uma das condições para localizar o indicador", "Escolhe o indicador. Via teclado use F12",
         "Localiza indicadores conforme os dados informados. Via teclado use F4."},
        {[&](QString& a, QString& b) { return f->LocalizaProvedor(a, b, tipo); }, "Pesquisa Fornecedor/Provedor",
         "Nenhum fornecedor foi selecionado", "Nenhum fornecedor satisfaz a condição",
         "Preencha pelo menos uma das condições para localizar o fornecedor", "Escolhe o fornecedor. Via teclado use F12",
         "Localiza fornecedores conforme os dados informados. Via teclado use F4."},
    };
    // The same dialog serves all the roles in turn, so a text left over from the role before would
    // show up here as a mismatch.
    for (const Papel& p : papeis) {
        mensagens.clear();
        Roteiro([&](TfrmAchaBase& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(p.titulo));
            EXPECT_EQ(d.btOK->toolTip(), QString::fromUtf8(p.dicaOK));
            EXPECT_EQ(d.btPesquisar->toolTip(), QString::fromUtf8(p.dicaPesquisa));
            EXPECT_EQ(d.btPesquisar->text(), "&Pesquisar");
            EXPECT_EQ(d.btOK->text(), "O&K");
            // Filters survive from one show to the next. Without this the XYZW typed in the
            // previous pass would still be a condition, and the first F4 would report no rows
            // instead of no condition.
            for (const char* c : {"edNomeInicia", "edNomeContem", "edSobreInicia", "edSobreContem", "edNomeTratInicia",
                                  "edNomeTratContem", "edDocPar", "ed_fone", "ed_codext", "ed_placa"})
                qobject_cast<QLineEdit*>(d.Controle(c))->clear();
            // The three failing keys come in a fixed order, F12, F4 without filter, F4 without
            // match, and the messages are compared in that same order: nenhuma, sem, vazio.
            d.Tecla(Qt::Key_F12);  // nothing chosen
            d.Tecla(Qt::Key_F4);   // no condition
            d.Digita("edNomeInicia", "XYZW");
            d.Tecla(Qt::Key_F4);   // nothing found
            EXPECT_FALSE(d.Grade()->isEnabled());
            EXPECT_FALSE(Resultado()->Active());
            // None of the three refusals may close the dialog; it takes the Esc below to do that.
            EXPECT_TRUE(d.isVisible());
            d.Tecla(Qt::Key_Escape);
        });
        // An empty key rules out a direct answer, so the dialog is sure to be shown.
        QString fil, cod;
        EXPECT_FALSE(p.entrada(fil, cod)) << p.titulo;
        const QString erro = QStringLiteral("|Erro|0");
        EXPECT_EQ(Mostradas(), (QStringList{QString::fromUtf8(p.nenhuma) + erro, QString::fromUtf8(p.sem) + erro,
                                            QString::fromUtf8(p.vazio) + erro}))
            << p.titulo;
    }
}

TEST_F(AchaParceiro, VerificacoesEBuscaDemorada)
{
    Roteiro([this](TfrmAchaBase& d) {
        d.Marca("ch_Cliente");
        EXPECT_TRUE(d.Controle("edInicial")->isEnabled()) << "ticking Cliente enables the dates";
        // The period runs from 10 March back to 1 March, so F4 gives the date warning instead of
        // searching. Moving the end to 31 March below makes it valid again.
        d.DefineData("edInicial", QDate(2026, 3, 10));
        d.DefineData("edFinal", QDate(2026, 3, 1));
        d.Tecla(Qt::Key_F4);
        d.DefineData("edFinal", QDate(2026, 3, 31));
        d.Marca("ch_Cliente", false);
        EXPECT_FALSE(d.Controle("edInicial")->isEnabled());
        // Ticked while its combo has no item chosen, which is what the second warning is about.
        d.Marca("ck_categ2");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(qobject_cast<QCheckBox*>(d.Controle("ck_categ2"))->text(), "Região") << "captions from ZV_CFG";
        d.EscolheItem("cb_categ2", "Categ2 2");
        // Only a category: slow; Yes runs it.
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado()->RecordCount(), 2);
        // A "Contém" name alone: slow; No leaves the result as it was.
        resposta = idNo;
        // Category 2 is still ticked, so the name is joined to it. The question comes before the
        // query is touched: after No, the 2 rows of the previous search are still there and the
        // grid stays enabled.
        d.Digita("edNomeContem", "ZZZ");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado()->RecordCount(), 2);
        EXPECT_TRUE(d.Grade()->isEnabled());
        // Unticking a category empties its combo.
        d.Marca("ck_categ2", false);
        EXPECT_EQ(qobject_cast<QComboBox*>(d.Controle("cb_categ2"))->currentIndex(), -1);
        EXPECT_FALSE(d.Controle("cb_categ2")->isEnabled());
        d.Tecla(Qt::Key_Escape);
    });
    QString fil, cod;
    EXPECT_FALSE(f->LocalizaParceiro(fil, cod));
    // Expected twice, once for the search answered Yes and once for the one answered No. The title
    // in the middle is that of the role in use, unlike the Aviso of the two warnings before it.
    const QString demorada = "Esta pesquisa fará uma busca demorada. Confirma mesmo assim?|Pesquisa Parceiro|3";
    EXPECT_EQ(Mostradas(), (QStringList{"Data final deve ser maior que a inicial.|Aviso|1", "Selecione uma categoria|Aviso|1",
                                        demorada, demorada}));
}

TEST_F(AchaParceiro, TrocarDePapelNuncaMostraAsLinhasDoOutro)
{
    Roteiro([](TfrmAchaBase& d) {
        d.Digita("edNomeInicia", "JOAO");
        d.Tecla(Qt::Key_F4);
        // Of the three JOAO partners only 002/    12 is a supplier, so this role sees one row
        // where the partner role sees three.
        EXPECT_EQ(Resultado()->RecordCount(), 1);
        d.Tecla(Qt::Key_Return);
    });
    QString fil, cod;
    ASSERT_TRUE(f->LocalizaFornecedor(fil, cod));
    EXPECT_EQ(fil + cod, "002    12");
    Roteiro([](TfrmAchaBase& d) {
        // Reopening under the same role keeps the rows, as the Esc test shows; a change of role
        // must close the query and empty the grid, or a non-matching row could be chosen.
        EXPECT_FALSE(Resultado()->Active());
        EXPECT_EQ(d.Grade()->model()->rowCount(), 0);
        // Nothing is typed in this show: JOAO is still in the box from the supplier search, so
        // only the rows were dropped with the role.
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado()->RecordCount(), 3) << "the same filter, now over every partner";
        d.Tecla(Qt::Key_Escape);
    });
    // The pair still holds 002/    12, which LocalizaParceiro would answer at once without showing
    // the dialog.
    fil.clear();
    cod.clear();
    EXPECT_FALSE(f->LocalizaParceiro(fil, cod));
}

TEST_F(AchaParceiro, ProvedorDevolveOMenorTipoDoEscolhido)
{
    Roteiro(nullptr);
    QString fil = "002", cod = "    12", tipo = "M";
    // Partner 002/    12 answers to type M, so the key is confirmed without a show and the type
    // comes back as it went in.
    ASSERT_TRUE(f->LocalizaProvedor(fil, cod, tipo));
    EXPECT_EQ(tipo, "M") << "a direct answer keeps the type passed";
    tipo = "T";
    // Same key, but the partner has no type T: the direct lookup fails, the dialog opens and is
    // cancelled, and neither the key nor the type changes.
    EXPECT_FALSE(f->LocalizaProvedor(fil, cod, tipo)) << "the type narrows the direct lookup";
    EXPECT_EQ(tipo, "T");
    EXPECT_EQ(mostrados, 1);

    Roteiro([](TfrmAchaBase& d) {
        d.Digita("edNomeInicia", "JOAO PEDRO");
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_F12);
    });
    fil.clear();
    cod.clear();
    // The type still goes in as T, yet the dialog finds the partner that the direct lookup with T
    // has just refused, so the type does not narrow the dialog's search.
    ASSERT_TRUE(f->LocalizaProvedor(fil, cod, tipo));
    EXPECT_EQ(fil + cod, "002    12");
    // After a choice the type is replaced: this partner has F as well as M, and F is the smaller
    // of the two in text order.
    EXPECT_EQ(tipo, "F");

    fil = "001";
    cod = "     9";
    tipo = "M";
    EXPECT_TRUE(f->LocalizaProdutorTipo(fil, cod, tipo));
    EXPECT_EQ(tipo, "M");
}

TEST_F(AchaParceiro, IniGuardaSoCaixasMarcadasEDatasPreenchidas)
{
    Roteiro([](TfrmAchaBase& d) {
        d.Marca("ch_Fornece");
        d.Marca("ch_Cliente");
        d.DefineData("edInicial", QDate(2026, 3, 1));
        d.DefineData("edFinal", QDate(2026, 3, 31));
        d.Marca("ch_Conjuge");
        // Ticked and unticked again, so that the file can be checked for leaving out a cleared box
        // altogether instead of writing it as False.
        d.Marca("ch_Prospect");
        d.Marca("ch_Prospect", false);
        d.Digita("edNomeInicia", "JOAO");
        // The settings are written even when the dialog is left with Esc; no choice is needed.
        d.Tecla(Qt::Key_Escape);
    });
    QString fil, cod;
    EXPECT_FALSE(f->LocalizaParceiro(fil, cod));
    {
        // A reader of its own in a block of its own: it is gone before the dialog is made again
        // and the file rewritten.
        const TIniFile ini(ObtemArquivoIni());
        // The JOAO in the section name is not the name filter typed above: the second run uses the
        // same sections with that box empty. Lines follow in the order of the group's controls,
        // value after the equals sign.
        EXPECT_EQ(ini.ReadSectionValues("_frmAchaParJOAOgb_TipPar"), (QStringList{"ch_Fornece=True", "ch_Cliente=True"}));
        EXPECT_EQ(ini.ReadSectionValues("_frmAchaParJOAOgb_Periodo"), (QStringList{"edInicial=01/03/2026", "edFinal=31/03/2026"}));
        EXPECT_EQ(ini.ReadSectionValues("_frmAchaParJOAOgb_Outros"), (QStringList{"ch_Conjuge=True"}));
        // Exactly three sections, one for each group checked above, so the typed name has left
        // nothing in the file.
        EXPECT_EQ(ini.ReadSections().filter("frmAchaPar").size(), 3) << "names and the rest are not remembered";
    }

    // A new run of the program: the next show ticks the boxes again and restores the dates.
    delete frmAchaPar;
    f = CriaFrmAchaPar();
    // Still unticked right after creation: the restore belongs to the show, so code that reads the
    // boxes before the first show gets the defaults.
    EXPECT_FALSE(f->ch_Cliente->isChecked());
    Roteiro([](TfrmAchaBase& d) {
        auto* cliente = qobject_cast<QCheckBox*>(d.Controle("ch_Cliente"));
        EXPECT_TRUE(cliente->isChecked());
        EXPECT_TRUE(d.Controle("edInicial")->isEnabled());
        EXPECT_EQ(TfrmAchaBase::DataDe(qobject_cast<QDateEdit*>(d.Controle("edInicial"))), QDate(2026, 3, 1));
        EXPECT_EQ(TfrmAchaBase::DataDe(qobject_cast<QDateEdit*>(d.Controle("edFinal"))), QDate(2026, 3, 31));
        EXPECT_TRUE(qobject_cast<QCheckBox*>(d.Controle("ch_Fornece"))->isChecked());
        EXPECT_TRUE(qobject_cast<QCheckBox*>(d.Controle("ch_Conjuge"))->isChecked());
        EXPECT_FALSE(qobject_cast<QCheckBox*>(d.Controle("ch_Prospect"))->isChecked());
        EXPECT_TRUE(Texto(d, "edNomeInicia").isEmpty());
        EXPECT_EQ(qobject_cast<QTabWidget*>(d.Controle("pcFiltros"))->currentIndex(), 0) << "tab Geral at each show";
        // An emptied date is never written (not even as 30/12/1899).
        d.DefineData("edFinal", QDate());
        // Unticking Cliente disables the dates but does not empty them, so edInicial is still
        // written below, while the emptied edFinal loses its line.
        d.Marca("ch_Cliente", false);
        d.Tecla(Qt::Key_Escape);
    });
    EXPECT_FALSE(f->LocalizaParceiro(fil, cod));
    const TIniFile ini(ObtemArquivoIni());
    // The ch_Cliente line of the first run has gone, so saving replaces the earlier contents of
    // the section instead of only adding to them.
    EXPECT_EQ(ini.ReadSectionValues("_frmAchaParJOAOgb_TipPar"), QStringList{"ch_Fornece=True"});
    EXPECT_EQ(ini.ReadSectionValues("_frmAchaParJOAOgb_Periodo"), QStringList{"edInicial=01/03/2026"});
}

TEST_F(AchaParceiro, TeclasDoDialogo)
{
    Roteiro([](TfrmAchaBase& d) {
        d.Tecla(Qt::Key_Return, "edNomeInicia");
        EXPECT_EQ(d.focusWidget(), d.Controle("edNomeContem")) << "Enter moves to the next control";
        // The phone box drops what is not a digit: 11a5-5 loses the a and the hyphen and becomes
        // 1155.
        d.Digita("ed_fone", "11a5-5");
        EXPECT_EQ(Texto(d, "ed_fone"), "1155");
        // The apostrophe is dropped as it is typed, while the letter and the digit stay.
        d.Digita("ed_codext", "D'8");
        EXPECT_EQ(Texto(d, "ed_codext"), "D8");
        // Eight characters are typed and seven are kept; the last 4 does not fit.
        d.Digita("ed_placa", "ABC1D234");
        EXPECT_EQ(Texto(d, "ed_placa"), "ABC1D23");
        // These two are emptied so that they do not narrow the JOAO search that follows.
        qobject_cast<QLineEdit*>(d.Controle("ed_fone"))->clear();
        qobject_cast<QLineEdit*>(d.Controle("ed_codext"))->clear();
        d.Digita("edNomeInicia", "JOAO");
        d.Tecla(Qt::Key_F4, "edNomeInicia");
        // Branch, code and status are frozen; Left and Right scroll the others one column
        // and leave the current cell.
        TZGrade* g = d.Grade();
        ASSERT_EQ(g->ColunasFixas(), 3);
        ASSERT_TRUE(g->VisaoFixa() && g->VisaoFixa()->isVisible());
        QHeaderView* h = g->horizontalHeader();
        // logicalIndex turns the positions on screen 0, 1 and 2 into the header's own section
        // numbers, so the sum stays right even if columns have been moved.
        const int fixa = h->sectionSize(h->logicalIndex(0)) + h->sectionSize(h->logicalIndex(1))
            + h->sectionSize(h->logicalIndex(2));
        EXPECT_GE(g->VisaoFixa()->width(), fixa);
        QScrollBar* barra = g->horizontalScrollBar();
        // The columns must not all fit: with no scroll range Left and Right would have nothing to
        // move, and the checks below would prove nothing.
        ASSERT_GT(barra->maximum(), 0);
        const QModelIndex antes = g->currentIndex();
        // The first column shown right of the frozen ones, by its visual position.
        auto primeira = [&] { return h->visualIndex(g->columnAt(fixa + 1)); };
        EXPECT_EQ(primeira(), 3);  // NOMCLI
        d.Tecla(Qt::Key_Right);
        EXPECT_EQ(primeira(), 4) << "one whole column went out of sight";
        EXPECT_EQ(g->currentIndex(), antes);
        d.Tecla(Qt::Key_Right);
        EXPECT_EQ(primeira(), 5);
        // Two steps back undo the two steps right (3, 4, 5 and back to 3), and the bar must return
        // to exactly 0.
        d.Tecla(Qt::Key_Left);
        d.Tecla(Qt::Key_Left);
        EXPECT_EQ(barra->value(), 0);
        EXPECT_EQ(primeira(), 3);
        // SIGNAT is drawn as the status picture: 50 active, 9 inactive (JOAO SILVEIRA).
        TZQuery* q = d.Consulta();
        // ValorLinha reads by row number and does not move the query, so the current row is still
        // the first and the F12 below returns 001/     7.
        for (int i = 0; i < q->RecordCount(); ++i) {
            // The sign decides: zero and above count as active, below zero as inactive.
            const bool ativo = q->ValorLinha(i, q->IndiceCampo("SIGNAT")).toInt() >= 0;
            EXPECT_EQ(g->FiguraCelula(i, "SIGNAT"), ativo ? 50 : 9) << i;
        }
        d.Tecla(Qt::Key_F12);
    });
    QString fil, cod;
    ASSERT_TRUE(f->LocalizaParceiro(fil, cod));
    EXPECT_EQ(fil + cod, "001     7");
}
