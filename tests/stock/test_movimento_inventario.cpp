// The inventory movement report as a person asks for it: each refusal in its order with the
// focus on its field, the question before a run without a product, a grade item without
// movements in the period, and the report printed to PDF with the opening balance and the
// period's movements of the average-cost ledger.
#include "ZVDMOVINV.h"
#include "ZVFAchaBase.h"
#include "ZVFMOVINV.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>
#include <optional>

// GoogleTest finds this overload through argument-dependent lookup, so it has to stay in the
// global namespace with QString and outside the unnamed one below. It makes a failed comparison
// show the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Three items, each for one case. MOV001 carries the ledger: 4 for 40 in December, 10 more for 120
// on 5 January (14 for 160), then a sale of 3 with null costs. MOV002 moved only in November 2025
// and has no row in TR_CUSMED. MOV003 differs in CLASS3, 2 instead of 1. CLASS2 and CLASS4 are
// null so that the screen and the heading fall back to the ordinal names, while CLASS1 and CLASS3
// have names of their own.
const char* kMovimentos = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
UPDATE ZV_CFG SET CLASS1 = 'Origem', CLASS2 = NULL, CLASS3 = 'Linha', CLASS4 = NULL;
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, DEPART, CLASS1, CLASS3) VALUES
    ('001', 'MOV001', 'CADEIRA', 'CADEIRA', 'GIRATORIA', '0', 'T', 1, 0, 1, 1, 1),
    ('001', 'MOV002', 'MESA', 'MESA', 'PARADA', '0', 'T', 1, 0, 1, 1, 1),
    ('001', 'MOV003', 'BANQUINHO', 'BANQUINHO', 'ALTO', '0', 'T', 1, 0, 1, 1, 2);
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB) VALUES
    ('001', 'MOV001', 0, 0, 'MOV-CAD', '001', 1, 'UNICA', 'UNICO'),
    ('001', 'MOV002', 0, 0, 'MOV-MESA', '001', 1, 'UNICA', 'UNICO'),
    ('001', 'MOV003', 0, 0, 'MOV-BANCO', '001', 1, 'UNICA', 'UNICO');
INSERT INTO TR_MOV (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, DATMOV, SALANT, QTDVEN, QTDCOM, QTDOUT, VENFIS) VALUES
    ('001', '001', 'MOV001', 0, 0, 0, TIMESTAMP '2026-01-05 00:00:00', 4, 0, 10, 0, 0),
    ('001', '001', 'MOV001', 0, 0, 0, TIMESTAMP '2026-01-20 00:00:00', 14, 3, 0, 0, 0),
    ('001', '001', 'MOV002', 0, 0, 0, TIMESTAMP '2025-11-20 00:00:00', 0, 0, 2, 0, 0),
    ('001', '001', 'MOV003', 0, 0, 0, TIMESTAMP '2026-01-12 00:00:00', 0, 1, 5, 0, 0);
INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, NATURE, DOCUME, QTDMOV, VLRMOV, GER_CUSTO, FIS_CUSTO) VALUES
    ('001', '001', 'MOV001', 0, 0, TIMESTAMP '2025-12-10 00:00:00', 'E', 'COMPRA', 'NF 900', 4, 40, 40, 40),
    ('001', '001', 'MOV001', 0, 0, TIMESTAMP '2026-01-05 00:00:00', 'E', 'COMPRA', 'NF 901', 10, 120, 120, 120),
    ('001', '001', 'MOV001', 0, 0, TIMESTAMP '2026-01-20 00:00:00', 'V', 'VENDA', 'NF 5002', 3, 60, NULL, NULL),
    ('001', '001', 'MOV003', 0, 0, TIMESTAMP '2026-01-12 00:00:00', 'E', 'COMPRA', 'NF 903', 5, 50, 50, 50),
    ('001', '001', 'MOV003', 0, 0, TIMESTAMP '2026-01-12 00:00:00', 'V', 'VENDA', 'NF 5003', 1, 20, NULL, NULL);
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) VALUES ('001', 'MOV003', 0, 0, '001', 1, 99.90)
ON CONFLICT DO NOTHING;
)SQL";

class MovimentoInventario : public ZVDatabaseTest {
protected:
    // Runs once for the suite, so the tests share these rows and the expected balances depend on
    // them. A row added to MOV001 would shift the figures in more than one test.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kMovimentos));
    }
    // The message and search handlers are installed before the form is built, so a message shown
    // during construction is also recorded in mensagens.
    void SetUp() override
    {
        pasta = std::make_unique<QTemporaryDir>();
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            // Types below 3 are plain notices and get OK. Type 3 is the question and takes the
            // next answer queued in respostas.
            if (m.tipo < 3)
                return int(idOK);
            // With nothing queued the answer is No, so a test that wants the report without a
            // product must queue idYes before each run.
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        // The default script does nothing with a search form; a test that expects one to open
        // installs its own.
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
        dm = std::make_unique<TdmMovInven>(nullptr, Conexao());
        // The form has no parent and receives a plain pointer to the data module, which the
        // fixture owns. That fixes the order of destruction in TearDown.
        janela = new TfrmMovInven(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        // No event loop runs between tests, so a deletion the form deferred on closing has to be
        // delivered here. It comes before dm.reset() because the form still points to the data
        // module.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        // The message handler captures this fixture, so it must be gone before the fixture is
        // destroyed.
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    // Presses F6 as the user would and returns the page count, or -1 when the form refused or
    // found nothing to print. The other results are left in texto and pintadaComAPrevia.
    int Imprime()
    {
        TImpressaoTeste impressao;
        impressao.pdf = QDir(pasta->path()).filePath("movimento.pdf");
        // Called while the preview is open, the only moment at which the form's suspended painting
        // can be observed; after Imprime returns the value would be true again.
        impressao.aberto = [this] { pintadaComAPrevia = janela->updatesEnabled(); };
        const int paginas = ImprimeRelatorioDaAcao([&] { ZVControles::Tecla(janela, Qt::Key_F6); }, impressao);
        // A run that printed nothing empties texto, so a later check can't match the text of the
        // run before it.
        texto = paginas > 0 ? TextoPdf(impressao.pdf) : QString();
        return paginas;
    }
    // Types the digits without separators, 1 January 2026 as 01012026, the start date before the
    // end date.
    void Periodo(const QDate& de, const QDate& ate)
    {
        ZVControles::DigitaData(janela->edDatIni, de.toString("ddMMyyyy"));
        ZVControles::DigitaData(janela->edDatFim, ate.toString("ddMMyyyy"));
    }
    // Selects by the code stored as the item's data, not by the text shown in the list.
    void Escolhe(QComboBox* c, const QString& codigo) { ZVControles::Escolhe(c, c->findData(codigo)); }

    std::unique_ptr<QTemporaryDir> pasta;
    QList<TMensagemMostrada> mensagens;
    QList<int> respostas;
    std::unique_ptr<TdmMovInven> dm;
    // Becomes null by itself when the form is destroyed, which is what lets TearDown test it
    // before closing.
    QPointer<TfrmMovInven> janela;
    QString texto;
    // Stays empty if the preview never opened, so a comparison with false also proves that it did.
    std::optional<bool> pintadaComAPrevia;
};

TEST_F(MovimentoInventario, RecusasNaOrdemComOFocoNoCampo)
{
    EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Movimento de Inventário"));
    // Index 1 is the second class, whose name is null in the configuration; hence the ordinal
    // text.
    EXPECT_EQ(janela->lbClasse[1]->text(), QString::fromUtf8("2ª Classe"));
    // The reference and the class lists start disabled; ticking their boxes is what makes them
    // part of the request.
    EXPECT_FALSE(janela->edReferencia->isEnabled());
    EXPECT_FALSE(janela->cbClasse[2]->isEnabled());

    // prepara changes the form just enough to get past the previous refusal, and foco is the field
    // that must hold the focus after the new one.
    struct Passo {
        std::function<void()> prepara;
        const char* mensagem;
        QWidget* foco;
    };
    // The steps build on each other and can't be reordered. The second gives only a start date,
    // 01/02/2026, so the focus moves to the end date; the third adds 31/01/2026, which makes the
    // start the later of the two; the fourth corrects the start and the check reaches the branch.
    const QList<Passo> passos{
        {[] {}, "Data inicial e data final devem ser informadas", janela->edDatIni},
        {[this] { ZVControles::DigitaData(janela->edDatIni, "01022026"); }, "Data inicial e data final devem ser informadas", janela->edDatFim},
        {[this] { ZVControles::DigitaData(janela->edDatFim, "31012026"); }, "Data inicial deve ser menor ou igual a data final", janela->edDatIni},
        {[this] { ZVControles::DigitaData(janela->edDatIni, "01012026"); }, "Informe a filial", janela->cbFilial},
        {[this] {
             Escolhe(janela->cbFilial, "001");
             janela->chProduto->click();
         },
         "Informe os dados do produto", janela->edReferencia},
        {[this] {
             // A second click unticks the product, otherwise its refusal would come up again and
             // hide the one for the department.
             janela->chProduto->click();
             janela->chDepartamento->click();
         },
         "Informe o departamento", janela->cbDepartamento},
        {[this] {
             Escolhe(janela->cbDepartamento, "1");
             // The refusal for this class uses its configured name, Linha, which comes from
             // CLASS3.
             janela->chClasse[2]->click();
         },
         "Informe Linha", janela->cbClasse[2]},
    };
    for (const Passo& p : passos) {
        mensagens.clear();
        p.prepara();
        EXPECT_EQ(Imprime(), -1) << p.mensagem;
        // Exactly one message per attempt: the form stops at the first refusal. The assertion also
        // guards the access to mensagens[0] below.
        ASSERT_EQ(mensagens.size(), 1) << p.mensagem;
        EXPECT_EQ(mensagens[0].mensagem, QString::fromUtf8(p.mensagem));
        EXPECT_EQ(mensagens[0].titulo, "Aviso");
        EXPECT_EQ(mensagens[0].tipo, 1);
        EXPECT_EQ(QApplication::focusWidget(), p.foco) << p.mensagem;
    }
    // Without a product: the question; No prints nothing.
    Escolhe(janela->cbClasse[2], "1");
    mensagens.clear();
    // The same answer the handler gives by default, queued here to make the refusal explicit.
    respostas = {idNo};
    EXPECT_EQ(Imprime(), -1);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].mensagem,
              QString::fromUtf8("A não seleção de um produto pode gerar uma consulta demorada. Deseja continuar?"));
    EXPECT_EQ(mensagens[0].tipo, 3);
}

TEST_F(MovimentoInventario, ProdutoSemMovimentoNoPeriodoNaoImprime)
{
    Periodo(QDate(2026, 1, 1), QDate(2026, 1, 31));
    Escolhe(janela->cbFilial, "001");
    janela->chProduto->click();
    // Leaving the field looks the reference up; the name shown joins DESMAT and ESPMAT.
    ZVControles::DigitaESai(janela->edReferencia, "MOV-MESA");
    EXPECT_EQ(janela->lbNomePro->text(), "MESA PARADA");
    EXPECT_EQ(Imprime(), -1);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].mensagem, QString::fromUtf8("A consulta não retornou nenhum resultado"));
    // An empty result is type 2, unlike the type 1 of the refusals, and no question came first
    // because a product was given.
    EXPECT_EQ(mensagens[0].tipo, 2);
}

TEST_F(MovimentoInventario, RelatorioDoProdutoComSaldoAnteriorEMovimentos)
{
    Periodo(QDate(2026, 1, 1), QDate(2026, 1, 31));
    Escolhe(janela->cbFilial, "001");
    janela->chProduto->click();
    ZVControles::DigitaESai(janela->edReferencia, "MOV-CAD");
    // value(0) yields an empty message when the list is empty, so the failure text can be built
    // even if the form said nothing.
    ASSERT_GE(Imprime(), 1) << mensagens.value(0).mensagem.toStdString();
    EXPECT_TRUE(mensagens.isEmpty());
    for (const char* esperado : {"Movimentação de Inventário", "Período: 01/01/2026 até 31/01/2026", "Departamento: Todos",
                                 "Origem: Todos", "2ª Classe: Todos", "Produto: CADEIRA", "Referência: MOV-CAD",
                                 "Custo Médio", "Vlr. Unitário", "Saldos"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // The opening row: no date, the balance of the day before the period (4 at 10,0000).
    EXPECT_TRUE(texto.contains(QRegularExpression("Saldo Anterior +0,0000 +0,0000 +0,0000 +4,0000 +10,0000 +40,0000")))
        << texto.toStdString();
    // Unit value 120 / 10 = 12,0000 and balance 4 + 10 = 14,0000. The " +" in the patterns accepts
    // however many spaces the PDF extraction leaves between columns.
    EXPECT_TRUE(texto.contains(QRegularExpression("05/01/2026 +NF 901 +Compra +10,0000 +12,0000 +120,0000 +14,0000")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QRegularExpression("20/01/2026 +NF 5002 +Venda +3,0000"))) << texto.toStdString();
    // Not painted while the preview is open; painted again once it closes.
    EXPECT_EQ(pintadaComAPrevia, std::optional<bool>(false));
    EXPECT_TRUE(janela->updatesEnabled());
}

// The ledger by group reads calendar months: a period inside a month or over several months
// still prints every movement of the period and only those.
TEST_F(MovimentoInventario, PeriodoForaDoMesCalendario)
{
    // presentes holds regular expressions, ausentes plain text; the loop below matches them
    // differently.
    struct Caso {
        QDate de, ate;
        QStringList presentes, ausentes;
    };
    // The first period starts after the purchase of the 5th, which therefore goes into the opening
    // balance. The second starts before the first ledger entry, so there is no opening row. The
    // third ends before the sale of the 20th.
    const QList<Caso> casos{
        {QDate(2026, 1, 10), QDate(2026, 1, 25),
         {"Período: 10/01/2026 até 25/01/2026",
          // the balance at the end of the 9th: 14 at (40 + 120) / 14
          "Saldo Anterior +0,0000 +0,0000 +0,0000 +14,0000 +11,4286 +160,0000", "20/01/2026 +NF 5002 +Venda +3,0000"},
         {"NF 901", "NF 900"}},
        {QDate(2025, 12, 1), QDate(2026, 1, 31),
         {"Período: 01/12/2025 até 31/01/2026", "10/12/2025 +NF 900 +Compra +4,0000 +10,0000 +40,0000 +4,0000",
          "05/01/2026 +NF 901 +Compra +10,0000 +12,0000 +120,0000 +14,0000", "20/01/2026 +NF 5002 +Venda +3,0000"},
         {"Saldo Anterior"}},
        {QDate(2026, 1, 1), QDate(2026, 1, 15),
         {"Saldo Anterior +0,0000 +0,0000 +0,0000 +4,0000 +10,0000 +40,0000",
          "05/01/2026 +NF 901 +Compra +10,0000 +12,0000 +120,0000 +14,0000"},
         {"NF 5002"}},
    };
    // Branch and product are chosen once; between cases only the dates change, so the same open
    // form must print correctly several times.
    Escolhe(janela->cbFilial, "001");
    janela->chProduto->click();
    ZVControles::DigitaESai(janela->edReferencia, "MOV-CAD");
    for (const Caso& c : casos) {
        const QString periodo = c.de.toString("dd/MM/yyyy") + " - " + c.ate.toString("dd/MM/yyyy");
        mensagens.clear();
        Periodo(c.de, c.ate);
        ASSERT_GE(Imprime(), 1) << periodo.toStdString() << " " << mensagens.value(0).mensagem.toStdString();
        for (const QString& r : c.presentes)
            EXPECT_TRUE(texto.contains(QRegularExpression(r))) << periodo.toStdString() << ": " << r.toStdString() << "\n"
                                                               << texto.toStdString();
        for (const QString& r : c.ausentes)
            EXPECT_FALSE(texto.contains(r)) << periodo.toStdString() << ": " << r.toStdString();
    }
}

// Without a product, after Yes to the question: the items of the ticked department and
// third class only, and their texts in the heading; the other boxes read "Todos".
TEST_F(MovimentoInventario, SemProdutoComDepartamentoEClasse)
{
    Periodo(QDate(2026, 1, 1), QDate(2026, 1, 31));
    Escolhe(janela->cbFilial, "001");
    janela->chDepartamento->click();
    Escolhe(janela->cbDepartamento, "1");
    janela->chClasse[2]->click();
    Escolhe(janela->cbClasse[2], "1");
    respostas = {idYes};
    // Message 0 is the question itself, so the reason for a failed run would be message 1.
    ASSERT_GE(Imprime(), 1) << mensagens.value(1).mensagem.toStdString();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].tipo, 3);
    for (const char* esperado : {"Departamento: Alimentos", "Linha: Básico", "Origem: Todos", "2ª Classe: Todos",
                                 "4ª Classe: Todos", "Produto: CADEIRA", "Referência: MOV-CAD", "NF 5002"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // The stool is of another third class, the table sold nothing in the period.
    for (const char* fora : {"BANQUINHO", "NF 5003", "MESA"})
        EXPECT_FALSE(texto.contains(QString::fromUtf8(fora))) << fora;

    // The third class changed to the stool's: only the stool.
    Escolhe(janela->cbClasse[2], "2");
    mensagens.clear();
    // The question is asked again on each run and the earlier Yes has been consumed.
    respostas = {idYes};
    ASSERT_GE(Imprime(), 1);
    EXPECT_TRUE(texto.contains(QString::fromUtf8("Linha: Intermediário"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Produto: BANQUINHO"));
    EXPECT_TRUE(texto.contains(QRegularExpression("12/01/2026 +NF 5003 +Venda +1,0000"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains("CADEIRA"));
}

// The reference's search button opens the grade search; the item chosen there fills the
// reference and the product's name.
TEST_F(MovimentoInventario, BotaoDePesquisaDaReferencia)
{
    janela->chProduto->click();
    int mostradas = 0;
    // Replaces the empty script from SetUp: types part of the description in lower case, searches
    // with F4 and accepts the result.
    DefineRoteiroPesquisas([&mostradas](TfrmAchaBase& d) {
        ++mostradas;
        d.Digita("edGradeInicia", "banquinho");
        d.Tecla(Qt::Key_F4);
        d.Clica("btOk");
    });
    janela->btReferencia->click();
    // The click returns only after the search has been scripted and closed, so the results can be
    // read right away.
    EXPECT_EQ(mostradas, 1);
    EXPECT_EQ(janela->edReferencia->text(), "MOV-BANCO");
    EXPECT_EQ(janela->lbNomePro->text(), "BANQUINHO ALTO");

    // Cancelled: nothing changes.
    DefineRoteiroPesquisas([&mostradas](TfrmAchaBase& d) {
        ++mostradas;
        d.Tecla(Qt::Key_Escape);
    });
    janela->btReferencia->click();
    // Proves that the search opened a second time; without it, an unchanged reference would also
    // pass if the button did nothing.
    EXPECT_EQ(mostradas, 2);
    EXPECT_EQ(janela->edReferencia->text(), "MOV-BANCO");
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.value(0).mensagem.toStdString();
}

} // namespace
