// The CNAE list (its branch nested by level whatever the stored order, and the hand-over
// to the partner register) and the registration, questionnaire and question searches.
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVDLCREG.h"
#include "ZVUDataSetModel.h"
#include "ZVFCNAE.h"
#include "ZVFLCREG.h"

#include <QComboBox>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {
// One line per node, indented by depth.
QString Arvore(QTreeWidget* t)
{
    QString r;
    // A std::function is used because the lambda has to call itself for the children. Every node
    // adds exactly one line, so counting the newlines of the result counts the nodes; a child of a
    // top-level node starts with two spaces, its own child with four.
    std::function<void(QTreeWidgetItem*, int)> visita = [&](QTreeWidgetItem* no, int nivel) {
        r += QString(nivel * 2, ' ') + no->text(0) + "\n";
        for (int i = 0; i < no->childCount(); ++i)
            visita(no->child(i), nivel + 1);
    };
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        visita(t->topLevelItem(i), 0);
    return r;
}

// Gives each test a fresh CNAE form and no registered destination. The destination is set through
// a global function and outlives the form, so it is reset on both sides of a test.
class CNAE : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        f = CriaFrmCNAE();
        DefineDestinoCNAE(nullptr);
    }
    void TearDown() override
    {
        // The handler set by a test captures that test's local list by reference, so it must be
        // gone before the next test can trigger it.
        DefineDestinoCNAE(nullptr);
        delete frmCNAE;
        PesquisaTeste::TearDown();
    }
    // Picks a first-level entry as a user would. An ASSERT in a helper leaves only the helper, so
    // after a missing entry the calling test still goes on with the tree it had.
    void EscolheRamo(const QString& texto)
    {
        const int i = f->db_nivel1->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        f->db_nivel1->setCurrentIndex(i);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal that loads the branch is sent by hand.
        emit f->db_nivel1->activated(i);
    }
    QTreeWidgetItem* No(const QString& codigo)
    {
        // The separator is part of the searched prefix: "47 - " finds the node 47 but not 471 or
        // 4711302, which start with the same digits. The search covers all depths and gives null
        // when nothing matches.
        const auto l = f->TreeView->findItems(codigo + " - ", Qt::MatchStartsWith | Qt::MatchRecursive);
        return l.isEmpty() ? nullptr : l.first();
    }
    TfrmCNAE* f = nullptr;
};
} // namespace

TEST(AninhaCNAE, CadaLinhaSobAUltimaDoNivelAcimaOuSobAPrimeira)
{
    // The level alone decides the parent, not the digits of the code. 47512 has level 4 and the
    // last level 3 row before it is 4712 at index 3, so it goes there although 475 at index 4
    // looks closer.
    const QVector<TLinhaCNAE> linhas{{"47", 1, "47"}, {"471", 2, "471"}, {"4711", 3, "4711"}, {"4712", 3, "4712"},
                                     {"475", 2, "475"}, {"47512", 4, "47512"}, {"48", 1, "48"}};
    EXPECT_EQ(AninhaCNAE(linhas), (QVector<int>{-1, 0, 1, 1, 0, 3, -1})) << "under the last row read a level above";
    // No row yet at the level above: under the branch's first node.
    EXPECT_EQ(AninhaCNAE({{"47", 1, "47"}, {"4711", 3, "4711"}, {"47113", 4, "47113"}}), (QVector<int>{-1, 0, 1}));
    // The first row is a root whatever its level. The second has level 2 with no level 1 before
    // it, so it falls back to index 0, even though that node has the deeper level 3.
    EXPECT_EQ(AninhaCNAE({{"x", 3, "x"}, {"y", 2, "y"}}), (QVector<int>{-1, 0}));
}

TEST_F(CNAE, RamoAninhadoPorNivelQualquerQueSejaAOrdemGravada)
{
    f->Exibe();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_EQ(f->windowTitle(), "Pesquisa CNAE - Classificação Nacional de Atividades Econômicas");
    EXPECT_EQ(f->db_nivel1->count(), 2) << "first-level entries only";
    EscolheRamo("47 - COMÉRCIO VAREJISTA");
    const QString arvore = Arvore(f->TreeView);
    // Arvore ends each node with a newline, so this expects 13 nodes in the whole branch.
    EXPECT_EQ(arvore.count('\n'), 13) << arvore.toStdString();
    ASSERT_NE(No("4711302"), nullptr);
    EXPECT_EQ(No("4711302")->parent(), No("47113"));
    // Three steps up from 47113 must reach 47, which proves that two levels lie between them and
    // that neither was skipped.
    EXPECT_EQ(No("47113")->parent()->parent()->parent(), No("47"));
    EXPECT_EQ(No("475")->parent(), No("47"));
    // The user role holds the bare code, while the visible text also carries the separator and the
    // description.
    EXPECT_EQ(No("4711302")->data(0, Qt::UserRole).toString(), "4711302");

    // The same rows stored the other way round give the same tree.
    Conexao()->ExecSQL("CREATE TEMPORARY TABLE TT_NAE AS SELECT * FROM ZV_NAE");
    // The rows are copied aside first, then put back with the deepest levels first, so children
    // are stored before their parents. The content of the table stays the same and only the order
    // changes.
    Conexao()->ExecSQL("DELETE FROM ZV_NAE");
    Conexao()->ExecSQL("INSERT INTO ZV_NAE SELECT * FROM TT_NAE ORDER BY NIVNAE DESC, CODNAE DESC");
    // The tree is emptied so that the comparison below cannot succeed on nodes left from the first
    // choice.
    f->TreeView->clear();
    EscolheRamo("47 - COMÉRCIO VAREJISTA");
    EXPECT_EQ(Arvore(f->TreeView), arvore);

    // Another entry replaces the branch.
    EscolheRamo("10 - FABRICAÇÃO DE PRODUTOS ALIMENTÍCIOS");
    // A single root together with a missing 47 shows that the old branch was removed and not
    // merely added to.
    EXPECT_EQ(f->TreeView->topLevelItemCount(), 1);
    EXPECT_EQ(No("47"), nullptr);
}

TEST_F(CNAE, OkDuploCliqueECancelar)
{
    QStringList recebidos;
    f->Exibe();
    EscolheRamo("47 - COMÉRCIO VAREJISTA");

    // A node that is not a seven-character code: the register's warning, the form stays.
    f->TreeView->setCurrentItem(No("4711"));
    // The selected text follows the current node at once, before OK is pressed, and holds the
    // whole node text, not only the code.
    EXPECT_EQ(CNAESelecionado, No("4711")->text(0));
    f->btOkClick();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Mostradas(), QStringList{"Nenhum código de CNAE foi selecionado!|Aviso|1"});
    // A double click on it only opens or closes it.
    f->TreeViewDblClick();
    EXPECT_TRUE(f->isVisible());

    // A code: the register keeps it and the form closes.
    f->TreeView->setCurrentItem(No("4711302"));
    f->btOkClick();
    EXPECT_FALSE(f->isVisible());
    // With no destination set, the choice is kept by the register itself, split into code and
    // name.
    EXPECT_EQ(CNAEDefinido().codigo, "4711302");
    // The name keeps a leading blank: the code fills characters 1 to 7, a blank and the hyphen are
    // 8 and 9, and character 10 is the blank after the hyphen.
    EXPECT_EQ(CNAEDefinido().nome, QStringLiteral(" COMÉRCIO VAREJISTA DE MERCADORIAS EM GERAL - SUPERMERCADOS"))
        << "characters 10 onward";

    // The partner register plugged in: the double click hands the text over.
    DefineDestinoCNAE([&](const QString& t) {
        // The handler gets the full node text, unsplit. It answers true here, and the form closes
        // after the double click.
        recebidos << t;
        return true;
    });
    f->Exibe();
    EXPECT_EQ(f->TreeView->topLevelItemCount(), 1) << "the tree keeps the last branch";
    f->TreeView->setCurrentItem(No("4751201"));
    f->TreeViewDblClick();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(recebidos, QStringList{"4751201 - COMÉRCIO VAREJISTA ESPECIALIZADO DE EQUIPAMENTOS D'INFORMÁTICA"});

    // Cancel closes and always warns.
    mensagens.clear();
    f->Exibe();
    f->btCancelarClick();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Mostradas(), QStringList{"Nenhum código de CNAE foi selecionado!|Aviso|1"});
    // Still one entry: cancelling passes nothing to the handler, even though it is still
    // registered.
    EXPECT_EQ(recebidos.size(), 1);
}

// ------------------------------------------------------------------ registrations, questionnaires, questions

namespace {
// Shared by the three searches below. A test creates just one of them and the others are deleted
// as null pointers, which does nothing; the forms go before the data modules.
class Cadastros : public PesquisaTeste {
protected:
    void TearDown() override
    {
        delete frmAchaRegistro;
        delete frmAchaQue;
        delete frmAchaPergunta;
        delete dmAchaRegistro;
        delete dmAchaQue;
        delete dmAchaPergunta;
        PesquisaTeste::TearDown();
    }
};
} // namespace

TEST_F(Cadastros, RegistroPorDocumentoExatoENomeCurtoPergunta)
{
    TfrmAchaRegistro* f = CriaFrmAchaRegistro();
    // The answer is set before the dialog opens because the script below runs while Exibe is still
    // waiting, and the search for "jo" asks its question in there.
    resposta = idNo;
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa Registro");
        EXPECT_EQ(d.focusWidget(), d.Controle("edNomeInicia"));
        d.Tecla(Qt::Key_F12);
        EXPECT_TRUE(d.isVisible());
        d.Tecla(Qt::Key_F4);
        d.Digita("edNomeInicia", "jo");
        d.Tecla(Qt::Key_F4);
        EXPECT_FALSE(d.Grade()->isEnabled());
        // A document without wildcards matches exactly.
        d.Digita("edNomeInicia", "");
        // These ten digits are the beginning of the eleven-digit document used next, so a search
        // by prefix or by contained text would find the row and enable the grid.
        d.Digita("edDocPar", "1234567890");
        d.Tecla(Qt::Key_F4);
        EXPECT_FALSE(d.Grade()->isEnabled());
        d.Digita("edDocPar", "12345678909");
        d.Tecla(Qt::Key_F4);
        ASSERT_TRUE(d.Grade()->isEnabled());
        EXPECT_EQ(d.Grade()->model()->rowCount(), 1);
        d.Tecla(Qt::Key_Return);
    });
    ASSERT_EQ(f->Exibe(), QDialog::Accepted);
    // The key is the branch and the sequence in stored form, with the sequence padded on the left
    // with blanks; callers must compare it untrimmed.
    EXPECT_EQ(f->ChaveEscolhida(), (QStringList{"001", "         1"}));
    EXPECT_EQ(dmAchaRegistro->Registro->FieldByName("NUMREG").AsString(), "REG-1001");
    // In order: F12 with nothing chosen, F4 with no filter, "jo" answered No, and the ten-digit
    // document that matches nothing. The last search finds its row and adds no message.
    EXPECT_EQ(Mostradas(), (QStringList{"Nenhum registro foi selecionado|Erro|0",
                                        "Selecione ao menos uma opção para a pesquisa!|Aviso|1",
                                        "Esta pesquisa fará uma busca demorada. Confirma mesmo assim?|Pesquisa Registro|3",
                                        "Nenhum registro satisfaz a condição|Erro|0"}));
}

TEST_F(Cadastros, QuestionarioPorTituloEPeriodo)
{
    TfrmAchaQue* f = CriaFrmAchaQue();
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa Questionário");
        d.Tecla(Qt::Key_F12);
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(d.focusWidget(), d.Controle("Eddescricao"));
        d.Digita("EddescricaoCom", "satisfação");
        d.DefineData("DtInicio", QDate(2026, 3, 1));
        // The end lies a month before the start, so the search is refused and the focus goes to
        // the start date.
        d.DefineData("Dtfim", QDate(2026, 2, 1));
        d.Tecla(Qt::Key_F4);
        // A date control may pass the focus to an editor inside it, so a focused child is accepted
        // as well as the control itself.
        EXPECT_TRUE(d.focusWidget() == d.Controle("DtInicio") || d.Controle("DtInicio")->isAncestorOf(d.focusWidget()));
        // Nothing found: the query closed, the grid disabled.
        d.DefineData("DtInicio", QDate());
        // Both dates are emptied, otherwise the reversed period would stop the following title
        // searches too.
        d.DefineData("Dtfim", QDate());
        d.Digita("EddescricaoCom", "SATISFAÇÃO DE NINGUÉM");
        d.Tecla(Qt::Key_F4);
        EXPECT_FALSE(d.Consulta()->Active());
        EXPECT_FALSE(d.Grade()->isEnabled());
        // "Contém" alone: every title holding the text, by title.
        d.Digita("EddescricaoCom", "satisfação");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(d.Grade()->model()->rowCount(), 2);
        EXPECT_EQ(d.Consulta()->FieldByName("TITQUE").AsString(), "PESQUISA DE SATISFAÇÃO D'ENTREGA");
        // The period: from the start at midnight to the end at 23:59:59.
        d.DefineData("DtInicio", QDate(2026, 1, 1));
        d.DefineData("Dtfim", QDate(2026, 6, 30));
        d.Tecla(Qt::Key_F4);
        // The title filter is still filled in, so the period narrows the two rows found before to
        // one.
        ASSERT_EQ(d.Grade()->model()->rowCount(), 1);
        d.Tecla(Qt::Key_Return);
    });
    ASSERT_EQ(f->Exibe(), QDialog::Accepted);
    EXPECT_EQ(f->ChaveEscolhida(), (QStringList{"001", "     1"}));
    EXPECT_EQ(Mostradas(), (QStringList{"Nenhum questionário foi selecionado|Erro|0",
                                        "Informe alguma das opções acima para Pesquisa!...|Erro|0",
                                        "A data de Início deve ser menor ou igual da data de Fim!...|Erro|0",
                                        "Nenhum questionário satisfaz a condição|Erro|0"}));
    // Each use starts without a result.
    EXPECT_FALSE(dmAchaQue->PesquisaQue->Active());
}

TEST_F(Cadastros, PerguntaEnterEmQualquerControleEOk)
{
    TfrmAchaPergunta* f = CriaFrmAchaPergunta();
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa perguntas");
        d.Digita("edTitInicia", "at");
        // Enter chooses, it does not search: with no result yet it gives the "nothing selected"
        // error and leaves the dialog open.
        d.Tecla(Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(d.Grade()->model()->rowCount(), 2);
        d.Digita("edTitInicia", "");
        d.Tecla(Qt::Key_F4);
        d.Digita("edPerContem", "NINGUÉM");
        d.Tecla(Qt::Key_F4);
        EXPECT_FALSE(d.Grade()->isEnabled());
        // The apostrophe has to reach the server as part of the text; left unescaped in the SQL it
        // would end the literal early.
        d.Digita("edPerContem", "D'ESQUINA");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(d.Grade()->model()->rowCount(), 1);
        d.Tecla(Qt::Key_Return, "edPerContem");
    });
    ASSERT_EQ(f->Exibe(), QDialog::Accepted);
    EXPECT_EQ(f->ChaveEscolhida(), (QStringList{"001", "     3"}));
    // The slow-search question comes for the two letters "at" and again for each "contains"
    // search, however long its text. The empty search stops at its own error and never gets to the
    // question.
    EXPECT_EQ(Mostradas(),
              (QStringList{"Nenhum Pergunta foi selecionado|Erro|0",
                           "Esta pesquisa fará uma busca demorada. Confirma mesmo assim?|Pesquisa pergunta|3",
                           "Preencha pelo menos uma das condições para localizar a pergunta|Erro|0",
                           "Esta pesquisa fará uma busca demorada. Confirma mesmo assim?|Pesquisa pergunta|3",
                           "Nenhum Pergunta satisfaz a condição|Erro|0",
                           "Esta pesquisa fará uma busca demorada. Confirma mesmo assim?|Pesquisa pergunta|3"}));
}

TEST_F(Cadastros, PerguntaEmTextoRicoMostradaComoTexto)
{
    // MSGPER gets real rich text, while OBSPER has braces and a backslash but no rich text header,
    // so the two tell conversion by content apart from conversion by stray characters.
    Conexao()->ExecSQL("INSERT INTO ZV_PER (FILPER, CODPER, TITPER, MSGPER, OBSPER) VALUES ('001', '    90', 'RICA', "
                       "'{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 GOSTOU DA \\b LOJA\\b0 ?\\par}', 'SIM {OU} N\\AO')");
    TfrmAchaPergunta* f = CriaFrmAchaPergunta();
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        d.Digita("edTitInicia", "RICA");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(d.Grade()->model()->rowCount(), 1);
        // Asks the delegate for the text, since the conversion happens when a cell is drawn and
        // the model's data is not what the user reads. The column is looked up by field name, so
        // the order of the grid does not matter.
        auto texto = [&](const char* campo) {
            int coluna = 0;
            while (coluna < d.Grade()->Modelo()->columnCount()
                   && d.Consulta()->Fields(d.Grade()->Modelo()->CampoDaColuna(coluna)).FieldName().compare(
                          QLatin1String(campo), Qt::CaseInsensitive) != 0)
                ++coluna;
            const QModelIndex i = d.Grade()->model()->index(0, coluna);
            auto* delegado = qobject_cast<QStyledItemDelegate*>(d.Grade()->itemDelegateForIndex(i));
            return delegado ? delegado->displayText(i.data(), QLocale()) : QString();
        };
        EXPECT_EQ(texto("TITPER"), "RICA");
        EXPECT_EQ(texto("MSGPER"), "GOSTOU DA LOJA?");
        EXPECT_EQ(texto("OBSPER"), "SIM {OU} N\\AO") << "a plain text is shown as it is";
    });
    f->Exibe();
    // Removes the extra question so that searches in other tests keep their row counts. An ASSERT
    // failing inside the script leaves only the script, so this line is still reached.
    Conexao()->ExecSQL("DELETE FROM ZV_PER WHERE CODPER = '    90'");
}
