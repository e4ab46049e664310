// The rules of products unavailable for sale as a person keeps them: class values chosen
// in the grid's lists, a rule repeated (also against another branch's rule) refused with the
// list of repetitions, a rule naming no class dropped, the save written in one transaction
// and read back, a failed save that keeps the edits, the undo and close questions.
#include "ZVCGrade.h"
#include "ZVDCDPIV.h"
#include "ZVFCDPIV.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVURegrasIndisp.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <memory>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// QString, the global one, and not in the anonymous namespace below. It makes failed comparisons
// print readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(RegrasIndisponiveis, RepetidasListadasComVazioNasClassesAbertas)
{
    // Builds a rule from four class codes and the names of the first two classes. Classes 3 and 4
    // never get a name, which is why the expected lines end in "Vazio  |  Vazio".
    auto regra = [](QString a, QString b, QString c, QString d, QString na, QString nb) {
        TRegraIndisp r;
        r.codigos = {a, b, c, d};
        r.nomes = {na, nb, QString(), QString()};
        return r;
    };
    const QString titulo = QString::fromUtf8("As seguintes regras estão duplicadas:\r\n");
    struct Caso {
        const char* nome;
        QVector<TRegraIndisp> regras;
        QString esperado;
    };
    // Two rules repeat each other only when all four codes agree, position by position: code 1 in
    // class 1 is not code 1 in class 2. Each repetition after the first gives one line, so three
    // equal rules give two lines.
    const QList<Caso> casos{
        {"so classe 1", {regra("1", "", "", "", "Nacional", ""), regra("1", "", "", "", "Nacional", "")},
         titulo + "Nacional  |  Vazio  |  Vazio  |  Vazio\r\n"},
        {"classe 2 a mais nao repete", {regra("1", "", "", "", "Nacional", ""), regra("1", "2", "", "", "Nacional", "Linha")}, ""},
        {"mesmo codigo em outra classe", {regra("1", "", "", "", "Nacional", ""), regra("", "1", "", "", "", "Branca")}, ""},
        {"tres iguais",
         {regra("2", "1", "", "", "Importado", "Branca"), regra("2", "1", "", "", "Importado", "Branca"),
          regra("2", "1", "", "", "Importado", "Branca")},
         titulo + "Importado  |  Branca  |  Vazio  |  Vazio\r\n" + "Importado  |  Branca  |  Vazio  |  Vazio\r\n"},
        {"nenhuma", {}, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RegrasDuplicadas(c.regras), c.esperado) << c.nome;
}

// Fixture that opens the real window on a table holding one rule and works it through its
// controls. The outcome is judged by the messages shown, the dataset and the rows stored.
class ProdutosIndisponiveis : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            // Messages with a type below 3 are simply acknowledged; the error asserted further
            // down has type 2. The others are questions.
            if (m.tipo < 3)
                return int(idOK);
            // A question uses up the next queued answer. With nothing queued it gets No, so a test
            // that expects another answer has to fill respostas first.
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        // Rules added in the window are stored under this branch, as the "001:" entries in the
        // expected results show.
        FilialAtual = QStringLiteral("001");
        // The starting point is one rule of another branch, 002, with codes 2 and 1, shown as
        // Importado and Linha branca. CLASS4 stays NULL so that the grid has to fall back on its
        // own title, "4ª Classe".
        Executa("DELETE FROM ZV_PIV;"
                "UPDATE ZV_CFG SET CLASS1 = 'Origem', CLASS2 = 'Linha', CLASS3 = 'Nível', CLASS4 = NULL;"
                "INSERT INTO ZV_PIV (CODFIL, CODCL1, CODCL2) VALUES ('002', 2, 1)");
        dm = std::make_unique<TdmProdIndisp>(nullptr, Conexao());
        // The window is created with new and never deleted by the fixture, because it deletes
        // itself once closed. The QPointer then turns null, and the tests use that to see that it
        // is gone.
        janela = new TfrmProdIndisp(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        if (janela) {
            // Queued for the question about unsaved edits, which a test may have left behind.
            respostas = {idNo};
            janela->close();
        }
        // No event loop is running here, so the deletion that closing scheduled is delivered by
        // hand. It must happen before dm.reset(), since the window works on that data module.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
    // Runs as superuser, so tests may also alter the table. The search_path lets them name tables
    // without a schema.
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    TZQuery* Regras() const { return dm->qrRegras; }

    // Chooses the list item with that text in the current row's cell, and leaves the cell.
    void Escolhe(int coluna, const QString& texto)
    {
        const QString campo = QStringLiteral("CODCL%1").arg(coluna);
        // RecNo counts from one and grid rows from zero, hence the subtraction.
        QWidget* editor = ZVControles::EditaCelula(janela->grdRegras, Regras()->RecNo() - 1, campo);
        auto* combo = qobject_cast<QComboBox*>(editor);
        // A failed ASSERT leaves only this helper; the test that called it goes on to its next
        // line.
        ASSERT_TRUE(combo) << campo.toStdString();
        const int i = combo->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        ZVControles::Escolhe(combo, i);
        ZVControles::ConfirmaCelula(janela->grdRegras, combo);
    }
    // Clicks the grid row whose cells show those texts (a field may be a hidden one).
    void ClicaLinha(const QList<QPair<QString, QString>>& celulas)
    {
        TZGrade* g = janela->grdRegras;
        for (int l = 0; l < g->Modelo()->rowCount(); ++l) {
            bool bate = true;
            for (const auto& [campo, texto] : celulas)
                bate = bate && ZVControles::Celula(g, l, campo).data().toString() == texto;
            if (bate) {
                // The click goes to the CODCL1 cell even when the row was matched by CODFIL, which
                // is not among the four columns of the grid.
                ZVControles::ClicaCelula(g, ZVControles::Celula(g, l, "CODCL1"));
                // Escolhe edits the current record, so the dataset must have followed the click
                // before the caller goes on.
                ASSERT_EQ(Regras()->RecNo() - 1, l);
                return;
            }
        }
        FAIL() << "no row shows " << celulas.value(0).second.toStdString();
    }
    // Reads the rules from the table itself, as one text sorted by branch. Each rule is
    // "branch:c1,c2,c3,c4" with "-" for NULL, so the starting rule reads "002:2,1,-,-". Within a
    // branch, rules with NULL in class 1 come last, as PostgreSQL sorts NULL after values.
    QString Gravadas()
    {
        return Valor("SELECT STRING_AGG(CODFIL || ':' || COALESCE(CODCL1::text, '-') || ',' || COALESCE(CODCL2::text, '-') "
                     "|| ',' || COALESCE(CODCL3::text, '-') || ',' || COALESCE(CODCL4::text, '-'), ' ' "
                     "ORDER BY CODFIL, CODCL1, CODCL2) FROM ZV_PIV")
            .toString();
    }

    QList<TMensagemMostrada> mensagens;
    // Answers for coming questions, taken from the front.
    QList<int> respostas;
    // Has to outlive janela, which receives it as a bare pointer.
    std::unique_ptr<TdmProdIndisp> dm;
    QPointer<TfrmProdIndisp> janela;
};

TEST_F(ProdutosIndisponiveis, ListaTodasAsFiliaisComTitulosConfigurados)
{
    EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Produtos indisponíveis para venda"));
    ASSERT_EQ(Regras()->RecordCount(), 1);
    EXPECT_EQ(Regras()->FieldByName("CODFIL").AsString(), "002");
    EXPECT_EQ(Regras()->FieldByName("CLASS1").AsString(), "Importado");
    EXPECT_EQ(ZVControles::Celula(janela->grdRegras, 0, "CODCL1").data().toString(), "Importado");
    QStringList titulos;
    for (const TZColunaGrade& c : janela->grdRegras->Colunas())
        titulos << c.titulo;
    EXPECT_EQ(titulos, (QStringList{"Origem", "Linha", QString::fromUtf8("Nível"), QString::fromUtf8("4ª Classe")}));
    EXPECT_FALSE(janela->btOk->isEnabled());
    EXPECT_FALSE(janela->btDesfaz->isEnabled());
}

TEST_F(ProdutosIndisponiveis, RepetidaDeOutraFilialRecusadaDepoisCorrigidaEGravada)
{
    janela->btInclui->click();
    Escolhe(1, "Importado");
    Escolhe(2, "Linha branca");
    EXPECT_TRUE(janela->btOk->isEnabled());
    // Asking for another row keeps the one being edited, so two new rules are now waiting beside
    // the stored one.
    janela->btInclui->click();
    Escolhe(1, "Nacional");
    // F12 on the grid saves, just as the button does.
    ZVControles::Tecla(janela->grdRegras, Qt::Key_F12);

    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].titulo, "Erro");
    EXPECT_EQ(mensagens[0].tipo, 2);
    EXPECT_EQ(mensagens[0].mensagem, QString::fromUtf8("As seguintes regras estão duplicadas:\r\n"
                                                       "Importado  |  Linha branca  |  Vazio  |  Vazio\r\n"));
    // Nothing was written, not even the rule "Nacional", which repeats nothing: a single
    // repetition holds back the whole save.
    EXPECT_EQ(Gravadas(), "002:2,1,-,-");
    EXPECT_EQ(Regras()->RecordCount(), 3);
    EXPECT_TRUE(janela->btOk->isEnabled());

    // The repeated rule gets a third class and the save goes through.
    ClicaLinha({{"CODFIL", "001"}, {"CODCL1", "Importado"}});
    // With Básico in class 3 the rule becomes 2,1,1 and no longer equals the 2,1 of branch 002.
    Escolhe(3, QString::fromUtf8("Básico"));
    janela->btOk->click();
    // Still the one message from before, so the second attempt raised none.
    ASSERT_EQ(mensagens.size(), 1) << mensagens.last().mensagem.toStdString();
    EXPECT_EQ(Gravadas(), "001:1,-,-,- 001:2,1,1,- 002:2,1,-,-");
    // All three rows must have a filled key of ten characters, including the one from SetUp, whose
    // INSERT names no SEQUEN.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PIV WHERE LENGTH(SEQUEN) = 10 AND TRIM(SEQUEN) <> ''").toInt(), 3);
    EXPECT_FALSE(janela->btOk->isEnabled());
    EXPECT_EQ(Regras()->RecordCount(), 3);
    EXPECT_FALSE(Regras()->UpdatesPending());
}

TEST_F(ProdutosIndisponiveis, RegraSemClasseDescartadaSemAvisoEExclusaoGravada)
{
    janela->btInclui->click();
    janela->btInclui->click(); // the first new row, left empty, goes away as the second comes
    // The stored rule and one new row: the empty one was not counted twice.
    EXPECT_EQ(Regras()->RecordCount(), 2);
    Escolhe(4, "Curva A");
    janela->btInclui->click();
    Escolhe(1, "Nacional");
    // Clearing the only class chosen makes this a rule with no class, which the save drops as
    // well.
    Escolhe(1, "");
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.value(0).mensagem.toStdString();
    EXPECT_EQ(Gravadas(), "001:-,-,-,1 002:2,1,-,-");

    ClicaLinha({{"CODFIL", "002"}});
    janela->btExclui->click();
    EXPECT_TRUE(janela->btDesfaz->isEnabled());
    janela->btOk->click();
    EXPECT_EQ(Gravadas(), "001:-,-,-,1");
}

TEST_F(ProdutosIndisponiveis, FalhaDoBancoDesfazTudoEMantemAsEdicoes)
{
    // Lets a single row fail inside the database: Intermediário in class 3 trips the constraint,
    // while Básico, stored as 1, passes.
    Executa("ALTER TABLE ZV_PIV ADD CONSTRAINT CK_PIV_TESTE CHECK (CODCL3 IS NULL OR CODCL3 <> 2)");
    ClicaLinha({{"CODFIL", "002"}});
    Escolhe(1, "Nacional");
    janela->btInclui->click();
    Escolhe(3, QString::fromUtf8("Intermediário"));
    janela->btOk->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].titulo, "Erro");
    // The change to the 002 rule was valid on its own. Finding its old values here shows that it
    // was rolled back together with the row that failed.
    EXPECT_EQ(Gravadas(), "002:2,1,-,-");
    EXPECT_TRUE(janela->btOk->isEnabled());
    ASSERT_EQ(Regras()->RecordCount(), 2);

    ClicaLinha({{"CODCL3", QString::fromUtf8("Intermediário")}});
    Escolhe(3, QString::fromUtf8("Básico"));
    janela->btOk->click();
    // No second message, so the corrected save went through with the edits kept from the failed
    // one.
    EXPECT_EQ(mensagens.size(), 1);
    EXPECT_EQ(Gravadas(), "001:-,-,1,- 002:1,1,-,-");
}

TEST_F(ProdutosIndisponiveis, DesfazEFecharPerguntamAntesDeAbandonar)
{
    janela->btInclui->click();
    Escolhe(2, "Linha marrom");
    // Esc asks; No keeps the edits.
    respostas = {idNo};
    ZVControles::Tecla(janela, Qt::Key_Escape);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].titulo, QString::fromUtf8("Abandono de alteração"));
    EXPECT_EQ(mensagens[0].mensagem, QString::fromUtf8("Foram alterados regras de produtos. Deseja abandonar as alterações?"));
    // The stored rule and the new one are both still there.
    EXPECT_EQ(Regras()->RecordCount(), 2);

    // Closing: Cancel keeps the window, Yes saves and closes.
    respostas = {idCancel};
    janela->close();
    // Asserted, because the next line dereferences the pointer.
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(mensagens.last().titulo, "Aviso");
    EXPECT_EQ(mensagens.last().mensagem, QString::fromUtf8("Foram alterados dados dos produtos indisponíveis. Deseja gravar "
                                                           "as alterações antes de sair da tela?"));
    respostas = {idYes};
    janela->close();
    // Delivers the pending deletion, after which the QPointer must be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    EXPECT_EQ(Gravadas(), "001:-,2,-,- 002:2,1,-,-");
}

TEST_F(ProdutosIndisponiveis, DesfazComSimReleRegras)
{
    ClicaLinha({{"CODFIL", "002"}});
    janela->btExclui->click();
    respostas = {idYes};
    janela->btDesfaz->click();
    // The deleted rule is back because the undo reads the table again, where the deletion had
    // never been saved.
    EXPECT_EQ(Regras()->RecordCount(), 1);
    EXPECT_FALSE(janela->btOk->isEnabled());
    EXPECT_FALSE(janela->btDesfaz->isEnabled());
    // Now Esc closes without a question.
    ZVControles::Tecla(janela, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    // The one message is the question of the undo; leaving with Esc added none.
    EXPECT_EQ(mensagens.size(), 1);
    EXPECT_EQ(Gravadas(), "002:2,1,-,-");
}

} // namespace
