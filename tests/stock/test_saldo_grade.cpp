// The balance by grade as a person reads it: the product typed by its base reference, the
// day, tables and branch chosen in the lists, the matrix read back cell by cell for a past
// day (movement summaries), for today (balances less reserves, the box's conversion factor,
// the kit), with a wholesale table meant for another branch; every refusal of the search;
// the display switch; a grade without items to show.
#include "ZVCGrade.h"
#include "ZVDSLGRA.h"
#include "ZVFAchaBase.h"
#include "ZVFSLGRA.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteDatas.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUSLGRA.h"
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

// Googletest finds this through argument-dependent lookup, so it stays outside the unnamed
// namespace, next to QString's own global scope. Failed comparisons then print the text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(SaldoGradeSql, ItensDeSaldoEValoresCitados)
{
    // The third value names the item that holds the balance for this one; a null QVariant means
    // none is named.
    auto item = [](int c, QVariant sal) { return TItemSubdivisao{c, QStringLiteral("X"), sal}; };
    QVector<int> codigos;
    // With no balance item named, each item keeps a column of its own.
    for (const TItemSubdivisao& i : ItensIncluidos({item(1, QVariant()), item(2, QVariant())}))
        codigos << i.codite;
    EXPECT_EQ(codigos, (QVector<int>{1, 2}));
    codigos.clear();
    // Here all three items point to item 2, so it alone remains and carries the balance of the
    // others.
    for (const TItemSubdivisao& i : ItensIncluidos({item(1, 2), item(2, 2), item(3, 2)}))
        codigos << i.codite;
    EXPECT_EQ(codigos, (QVector<int>{2}));

    TParametrosSaldoGrade p;
    p.filmat = QStringLiteral("001");
    // The quotes check the escaping: each must come out doubled, so that the whole value stays one
    // SQL literal.
    p.codmat = QStringLiteral("X' OR '1'='1");
    p.dia = p.hoje = QDate(2026, 3, 4);
    p.tabelaVarejo = QStringLiteral("0011");
    p.tabelaAtacado = QStringLiteral("001'2");
    const QString sql = MontaSqlSaldoGrade(p, {item(7, QVariant())});
    EXPECT_TRUE(sql.contains(QStringLiteral("'X'' OR ''1''=''1'"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("'001''2'")));
    // Column names are a prefix plus the item code, the same pattern the window tests read back as
    // SLD87201 or ATA87201.
    EXPECT_TRUE(sql.contains(QStringLiteral(" AS SLD7")) && sql.contains(QStringLiteral(" AS ATA7")));
    // Without items there are no columns to select, so the result is an empty text and not a
    // broken query.
    EXPECT_TRUE(MontaSqlSaldoGrade(p, {}).isEmpty());
}

// Each test gets its own data module and window, while the database rows are shared by the whole
// suite. Messages and product searches go to handlers set here, so no dialog waits for a person.
class SaldoGrade : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        // Must come first: the statements below run on the database that the base suite prepares.
        ZVDatabaseTest::SetUpTestSuite();
        // A product whose grade has no subdivision item with a numeric code.
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(
            "SET search_path = zelvar, oracle, pg_catalog, public;"
            "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, REFBAS, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, CODGRA) "
            "VALUES ('001', '087199', 'SEM ITENS', 'SLDGRA-VAZIA', 'SEM', 'ITENS', '0', 'T', 1, 0, 1);"
            // The shirt's sizes with factors of their own: its grade has no balance item, so
            // they must neither divide nor split a colour's line.
            "UPDATE ZV_SUB SET FATCON = CASE CODITE WHEN '87201' THEN 1 ELSE 12 END WHERE CODSUB = 872;"));
    }
    void SetUp() override
    {
        mensagens.clear();
        // Records each message and answers OK at once. The handler captures this fixture, so
        // TearDown has to remove it before the fixture goes away.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            return int(idOK);
        });
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        // Set before the window is built, so that it opens with a known current branch.
        FilialAtual = QStringLiteral("001");
        dm = std::make_unique<TdmSaldoGrade>(nullptr, Conexao());
        // The window keeps a plain pointer to the data module, so dm has to outlive it.
        janela = new TfrmSaldoGrade(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        // A test may already have closed the window, in which case the QPointer is null.
        if (janela)
            janela->close();
        // No event loop runs here, so deferred deletions are delivered by hand. This has to happen
        // before dm.reset(), while the module the window uses still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    // Picks by the code stored in the entry, not by its text or position. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    void Escolhe(QComboBox* c, const QString& codigo)
    {
        const int i = c->findData(codigo);
        ASSERT_GE(i, 0) << codigo.toStdString();
        ZVControles::Escolhe(c, i);
    }
    // Types the digits without separators, as a person would: 4 March 2026 becomes "04032026".
    void Dia(const QDate& d) { ZVControles::DigitaData(janela->edData, d.toString("ddMMyyyy")); }
    void Pesquisa(const QString& referencia, const QDate& dia, const QString& atacado = QStringLiteral("001871"))
    {
        // Leaving the field is what loads the product, so it has to come before the search key.
        ZVControles::DigitaESai(janela->edREFBAS, referencia);
        Dia(dia);
        Escolhe(janela->cbAtacado, atacado);
        // F4 in the reference field starts the same search as btPesquisar, which other tests click
        // instead.
        ZVControles::Tecla(janela->edREFBAS, Qt::Key_F4);
    }
    // The cells of the matrix: "branch division" followed by the shown values of the fields.
    QStringList Linhas(const QStringList& campos)
    {
        QStringList r;
        TZGrade* g = janela->grdPesquisa;
        for (int l = 0; l < g->Modelo()->rowCount(); ++l) {
            // The branch cell is cut to its first three characters, the code, so the expected rows
            // don't depend on the branch name.
            QStringList celulas{ZVControles::Celula(g, l, "FILIAL").data().toString().left(3) + " "
                                + ZVControles::Celula(g, l, "ITEDIV").data().toString()};
            for (const QString& c : campos)
                celulas << ZVControles::Celula(g, l, c).data().toString();
            r << celulas.join(QLatin1Char(' '));
        }
        return r;
    }
    // Returns field names in display order, not captions; upper case makes the comparison
    // independent of how the fields are spelled.
    QStringList Titulos()
    {
        QStringList t;
        for (const QString& c : janela->grdPesquisa->CamposMostrados())
            t << c.toUpper();
        return t;
    }

    QList<TMensagemMostrada> mensagens;
    std::unique_ptr<TdmSaldoGrade> dm;
    // Becomes null by itself when the window is destroyed, which SemTabelasNemEstoqueRecusa and
    // TearDown both count on.
    QPointer<TfrmSaldoGrade> janela;
};

TEST_F(SaldoGrade, DiaPassadoLeOResumoDeMovimentos)
{
    EXPECT_EQ(janela->windowTitle(), "Saldo Por Grade");
    // The lists open with an entry already chosen, so Pesquisa only has to pick the wholesale
    // table.
    EXPECT_EQ(janela->cbEstoque->currentData().toString(), "0");
    EXPECT_EQ(janela->cbVarejo->currentData().toString(), "0011");
    Pesquisa("SLDGRA-CAM", QDate::currentDate().addDays(-3));
    // value(0) yields an empty message when the list is empty, so the failure text can be built in
    // either case.
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.value(0).mensagem.toStdString();
    EXPECT_EQ(janela->edDESMAT->text(), "POLO");
    // While a result is shown, searching is locked and only cancelling is possible; Esc or
    // btCancela brings the conditions back.
    EXPECT_FALSE(janela->btPesquisar->isEnabled());
    EXPECT_TRUE(janela->btCancela->isEnabled());
    EXPECT_EQ(Titulos(), (QStringList{"FILIAL", "ITEDIV", "SLD87201", "SLD87202", "SLDTOT"}));
    // SLDTOT adds up the row's items, 11 + 4 = 15 for the first. Divisions without movement still
    // get a row of zeros.
    EXPECT_EQ(Linhas({"SLD87201", "SLD87202", "SLDTOT"}),
              (QStringList{"001 AZUL 11,0000 4,0000 15,0000", "001 VERDE 0,0000 0,0000 0,0000",
                           "002 AZUL 3,0000 0,0000 3,0000", "002 VERDE 0,0000 0,0000 0,0000"}));

    // Esc goes back to the conditions; a day before every later summary reads the older one.
    ZVControles::Tecla(janela->grdPesquisa, Qt::Key_Escape);
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    Dia(QDate::currentDate().addDays(-8));
    // The branch list is disabled until chFilial is clicked; in that first state the search covers
    // all branches, hence the 002 rows above.
    EXPECT_FALSE(janela->cbFilial->isEnabled());
    janela->chFilial->click();
    EXPECT_TRUE(janela->cbFilial->isEnabled());
    Escolhe(janela->cbFilial, "001");
    janela->btPesquisar->click();
    // Blue in the first size reads 8 here against 11 three days back, and the rows of branch 002
    // are gone because of the filter.
    EXPECT_EQ(Linhas({"SLD87201", "SLD87202", "SLDTOT"}),
              (QStringList{"001 AZUL 8,0000 4,0000 12,0000", "001 VERDE 0,0000 0,0000 0,0000"}));
}

TEST_F(SaldoGrade, HojeLeSaldosMenosReservaEPrecosPorFilialDestino)
{
    Pesquisa("SLDGRA-CAM", QDate::currentDate());
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.value(0).mensagem.toStdString();
    // The figures differ from those of the past day for the same product, which shows that today
    // is read from another source: blue in 001 is 5 here and 11 there.
    EXPECT_EQ(Linhas({"SLD87201", "SLD87202", "SLDTOT"}),
              (QStringList{"001 AZUL 5,0000 4,0000 9,0000", "001 VERDE 3,0000 0,0000 3,0000",
                           "002 AZUL 4,0000 0,0000 4,0000", "002 VERDE 0,0000 0,0000 0,0000"}));
    // Retail prices: only the price columns, no balances nor total.
    ZVControles::Escolhe(janela->edFiltroColunas, 1);
    // The filter swaps the set of columns without a new search; the rows stay the same.
    EXPECT_EQ(Titulos(), (QStringList{"FILIAL", "ITEDIV", "VAR87201", "VAR87202"}));
    EXPECT_EQ(Linhas({"VAR87201", "VAR87202"}), (QStringList{"001 AZUL 59,90 64,90", "001 VERDE 59,90 0,00",
                                                            "002 AZUL 59,90 64,90", "002 VERDE 59,90 0,00"}));
    // The wholesale table meant for "Loja Centro": 0,00 in the other branch.
    ZVControles::Escolhe(janela->edFiltroColunas, 2);
    EXPECT_EQ(Linhas({"ATA87201", "ATA87202"}), (QStringList{"001 AZUL 0,00 0,00", "001 VERDE 0,00 0,00",
                                                            "002 AZUL 45,50 49,00", "002 VERDE 0,00 0,00"}));
    const QStringList titulos{QStringLiteral("P"), QStringLiteral("GG")};
    QStringList mostrados;
    // Goes through the column definitions to check the two header levels: the size is the caption
    // and the kind of price the group above it.
    for (const TZColunaGrade& c : janela->grdPesquisa->Colunas())
        if (c.campo.startsWith("ATA"))
            mostrados << c.titulo + "/" + c.grupo;
    EXPECT_EQ(mostrados, (QStringList{QString::fromUtf8("P/Preço Atacado"), QString::fromUtf8("GG/Preço Atacado")}));
}

TEST_F(SaldoGrade, ItemDeSaldoComFatorEKitPelaParteInteira)
{
    Pesquisa("SLDGRA-CX", QDate::currentDate());
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.value(0).mensagem.toStdString();
    // The grade's other item gets no column of its own, since its stock is counted in the balance
    // item 87102.
    EXPECT_EQ(Titulos(), (QStringList{"FILIAL", "ITEDIV", "SLD87102", "SLDTOT"}));
    EXPECT_EQ(Linhas({"SLD87102"}), (QStringList{"001 NATURAL 4,0000", "002 NATURAL 2,0000"}));

    // The first result has to be cancelled before another search can start.
    janela->btCancela->click();
    Pesquisa("SLDGRA-KIT", QDate::currentDate());
    // Seven shirts make 3.5 kits: 3, less the kit's reserve of 1; five make 2 in the other branch.
    EXPECT_EQ(Linhas({"SLD87201", "SLD87202"}), (QStringList{"001 AZUL 2,0000 0,0000", "002 AZUL 2,0000 0,0000"}));
}

TEST_F(SaldoGrade, RecusasReunidasNumaMensagem)
{
    // Turns the branch filter on without choosing a branch, which sets up the third refusal below.
    janela->chFilial->click();
    // An unknown reference is reported as soon as the field is left, as a warning of its own
    // before any search.
    ZVControles::DigitaESai(janela->edREFBAS, "NAO-EXISTE");
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].mensagem, QString::fromUtf8("Produto não localizado."));
    EXPECT_EQ(mensagens[0].titulo, "Aviso");
    EXPECT_FALSE(janela->ProdutoCarregado());
    Dia(QDate::currentDate().addDays(1));
    janela->btPesquisar->click();
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[1].titulo, "Erro");
    EXPECT_EQ(mensagens[1].tipo, 0);
    // The refusals are gathered into one message, a line for each in the order of the checks, so
    // the count rises by one only.
    EXPECT_EQ(mensagens[1].mensagem, QString::fromUtf8("Erro ao realizar pesquisa.\r\n"
                                                       "Produto não Localizada!\r\n"
                                                       "Data do Saldo não pode ser maior que hoje!\r\n"
                                                       "Preencha o Campo \"Filial\"!\r\n"));
    // The focus goes to the field of the last refusal listed: the branch here, the date in the
    // second search.
    EXPECT_EQ(QApplication::focusWidget(), janela->cbFilial);
    EXPECT_TRUE(janela->btPesquisar->isEnabled());

    ZVControles::DigitaESai(janela->edREFBAS, "");
    // A second click removes the branch filter, and its refusal with it.
    janela->chFilial->click();
    janela->btPesquisar->click();
    // An empty reference adds its own line and still leaves the product line, as no product is
    // loaded.
    EXPECT_EQ(mensagens.last().mensagem, QString::fromUtf8("Erro ao realizar pesquisa.\r\n"
                                                           "Preencha o Campo \"Referência básica\" do Produto!\r\n"
                                                           "Produto não Localizada!\r\n"
                                                           "Data do Saldo não pode ser maior que hoje!\r\n"));
    EXPECT_EQ(QApplication::focusWidget(), janela->edData);
}

TEST_F(SaldoGrade, GradeSemItensNaoMostraNada)
{
    Pesquisa("SLDGRA-VAZIA", QDate::currentDate());
    // The product exists, so leaving the reference field raises nothing; the single message comes
    // from the search.
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].mensagem, QString::fromUtf8("Nenhum registro satisfaz a condição."));
    EXPECT_EQ(mensagens[0].titulo, "Erro");
    // With nothing to show, the window stays on the conditions, ready for another search.
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->btCancela->isEnabled());
}

// A base without retail nor wholesale tables nor sub-stocks: the lists come empty and the
// search names each of them.
TEST_F(SaldoGrade, SemTabelasNemEstoqueRecusa)
{
    const QString sp = "SET search_path = zelvar, oracle, pg_catalog, public;";
    // TD_MUL is copied aside before being emptied. -VAREJO - 1 moves 0 to -1 and 1 to -2, and
    // applying it again gives the first value back, so no copy of ZV_TPR is needed.
    ExecutaComoSuperusuario(s_banco, sp + "CREATE TABLE TD_MUL_GUARDADA AS SELECT * FROM TD_MUL; DELETE FROM TD_MUL;"
                                          "UPDATE ZV_TPR SET VAREJO = -VAREJO - 1;");
    // SetUp built this window while the tables still had rows, so a new one is needed to see the
    // empty lists.
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    janela = new TfrmSaldoGrade(nullptr, dm.get());
    ZVControles::Ativa(janela);
    EXPECT_EQ(janela->cbVarejo->count(), 0);
    EXPECT_EQ(janela->cbAtacado->count(), 0);
    EXPECT_EQ(janela->cbEstoque->count(), 0);
    // The steps are written out because Pesquisa would fail on choosing from an empty wholesale
    // list.
    ZVControles::DigitaESai(janela->edREFBAS, "SLDGRA-CAM");
    Dia(QDate::currentDate());
    ZVControles::Tecla(janela->edREFBAS, Qt::Key_F4);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].titulo, "Erro");
    EXPECT_EQ(mensagens[0].mensagem, QString::fromUtf8("Erro ao realizar pesquisa.\r\n"
                                                       "Tabela de Preço Varejo não informada!\r\n"
                                                       "Tabela de Preço Atacado não informada!\r\n"
                                                       "Estoque não informada!\r\n"));
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->btCancela->isEnabled());
    // Undoes both changes, since the other tests of the suite share this database.
    ExecutaComoSuperusuario(s_banco, sp + "INSERT INTO TD_MUL SELECT * FROM TD_MUL_GUARDADA; DROP TABLE TD_MUL_GUARDADA;"
                                          "UPDATE ZV_TPR SET VAREJO = -VAREJO - 1;");
}

// The base reference's search button: the product chosen in the product search is loaded.
TEST_F(SaldoGrade, BotaoDePesquisaDoProduto)
{
    // The product search asks before a search by the base reference alone: Yes.
    DefineRespostaMensagens([this](const TMensagemMostrada& m) {
        mensagens << m;
        // Type 3 is the question and gets Yes; the remaining messages get OK.
        return int(m.tipo == 3 ? idYes : idOK);
    });
    int mostradas = 0;
    // Plays the person's part in the search dialog: tick the criterion, type the reference, search
    // with F4 and confirm the row found.
    DefineRoteiroPesquisas([&mostradas](TfrmAchaBase& d) {
        ++mostradas;
        d.Marca("ckREFBAS");
        d.Digita("edREFBAS", "SLDGRA-CAM");
        d.Tecla(Qt::Key_F4);
        d.Clica("btOK");
    });
    janela->btREFBAS->click();
    // The script has already run when click() returns, so the count can be checked straight away.
    EXPECT_EQ(mostradas, 1);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].tipo, 3);
    // Emptied so that the last check proves the cancelled search showed no message.
    mensagens.clear();
    EXPECT_TRUE(janela->ProdutoCarregado());
    EXPECT_EQ(janela->edREFBAS->text(), "SLDGRA-CAM");
    EXPECT_EQ(janela->edDESMAT->text(), "POLO");

    // Cancelled: the product stays.
    DefineRoteiroPesquisas([&mostradas](TfrmAchaBase& d) {
        ++mostradas;
        d.Tecla(Qt::Key_Escape);
    });
    janela->btREFBAS->click();
    EXPECT_EQ(mostradas, 2);
    EXPECT_EQ(janela->edREFBAS->text(), "SLDGRA-CAM");
    EXPECT_TRUE(mensagens.isEmpty());
}

} // namespace
