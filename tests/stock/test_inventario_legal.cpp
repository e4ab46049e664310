// The legal inventory book as the accountant prints it: the refusals of the window, the
// recalculation that fails, and the book printed to PDF and read back: the header with the
// folio, the CNPJ and the state registration, the value carried from page to page, the
// negative quantity in parentheses, the item types left out, the cost filter and the two
// kinds of average cost.
#include "ZVDINVLE.h"
#include "ZVFINVLE.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteDatas.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURecalculoCusto.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>
#include <optional>

// Lets GoogleTest print a QString as quoted text when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Sixty ordinary items, L00001 to L00060, fill more than one page, and four more each test one
// rule. LZERO has stock at zero cost, LNEG has two units going out and none coming in, LSERV has
// item type 07, and LOUTRO is registered for RJ while the branch is in SP. L00001 also has a
// purchase in February, after the date of the book.
const char* kLivro = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
UPDATE ZV_CLI SET INSEST = '110042490114' WHERE FILCLI = '001' AND CODCLI = '     0';
UPDATE TD_FIL SET RAZSOC = 'LIVRO DEMONSTRACAO LTDA', CGCFIL = '61987453000148', UFLOJA = 'SP', REGESP = '0' WHERE CODFIL = '001';
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, CODFPS, CODNCM)
SELECT '001', 'L' || LPAD(N::text, 5, '0'), 'LIVRO', 'LIVRO', 'ITEM ' || LPAD(N::text, 3, '0'), '0', 'T', 1, 0, '00', '49019900'
  FROM generate_series(1, 60) N;
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, CODFPS, CODNCM) VALUES
    ('001', 'LZERO', 'ZERO', 'MARCADOR', 'SEM CUSTO', '0', 'T', 1, 0, NULL, '49019900'),
    ('001', 'LNEG', 'NEG', 'AGENDA', 'NEGATIVA', '0', 'T', 1, 0, '00', '49019900'),
    ('001', 'LSERV', 'SERV', 'ENCADERNACAO', 'SERVICO', '0', 'T', 1, 0, '07', '49019900'),
    ('001', 'LOUTRO', 'OUTRO', 'CADERNO', 'OUTRO ESTADO', '0', 'T', 1, 0, '00', '49019900');
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB)
SELECT FILMAT, CODMAT, 0, 0, 'REF-' || CODMAT, '001', 1, 'UNICA', 'UNICO' FROM ZV_PRO WHERE CODMAT LIKE 'L%';
INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP)
SELECT FILMAT, CODMAT, CASE WHEN CODMAT = 'LOUTRO' THEN 'RJ' ELSE 'SP' END, '0' FROM ZV_PRO WHERE CODMAT LIKE 'L%';
INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, NATURE, DOCUME, QTDMOV, VLRMOV, GER_CUSTO, FIS_CUSTO)
SELECT '001', FILMAT, CODMAT, 0, 0, DATE '2026-01-10', 'E', 'COMPRA', 'NF 1', 1, 3, 3.00, 2.50
  FROM ZV_PRO WHERE CODMAT LIKE 'L0%' OR CODMAT IN ('LSERV', 'LOUTRO');
INSERT INTO TR_CUSMED (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, DATMOV, TIPMOV, NATURE, DOCUME, QTDMOV, VLRMOV, GER_CUSTO, FIS_CUSTO) VALUES
    ('001', '001', 'LZERO', 0, 0, DATE '2026-01-10', 'E', 'BONIFICACAO', 'NF 2', 4, 0, 0, 0),
    ('001', '001', 'LNEG', 0, 0, DATE '2026-01-11', 'S', 'VENDA', 'NF 3', 2, 10, NULL, NULL),
    ('001', '001', 'L00001', 0, 0, DATE '2026-02-10', 'E', 'COMPRA', 'NF 9', 1, 3, 3.00, 2.50);
)SQL";

class InventarioLegal : public ZVDatabaseTest {
protected:
    // This function hides the one of the base class, so the base has to be called explicitly, and
    // first, since s_banco is used right after. The items are loaded once and shared by all tests
    // of the suite.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kLivro));
    }
    void SetUp() override
    {
        pasta = std::make_unique<QTemporaryDir>();
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            return int(idOK);
        });
        recalculadas.clear();
        recalculo = true;
        // Takes the place of the average cost recalculation. It notes the branch, with a "+" when
        // progress display was asked for, and returns recalculo, so that a test can make the
        // calculation fail.
        DefineRecalculaCustoMedio([this](const QString& filial, bool progresso) {
            recalculadas << filial + (progresso ? "+" : "");
            return recalculo;
        });
        dm = std::make_unique<TdmInventarioLegal>(nullptr, Conexao());
        janela = new TfrmInventarioLegal(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        // Delivers the window's scheduled deletion while the data module it uses still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        DefineRespostaMensagens(nullptr);
        // Both handlers capture the fixture and must not outlive it.
        DefineRecalculaCustoMedio(nullptr);
    }
    // Prints to PDF; the pages' texts, or an empty list when no report opened.
    QStringList Imprime()
    {
        const QString pdf = QDir(pasta->path()).filePath("livro.pdf");
        TImpressaoTeste impressao;
        impressao.pdf = pdf;
        // Called while the preview is open; it notes whether the window behind it is being painted
        // at that moment.
        impressao.aberto = [this] { pintadaComAPrevia = janela->updatesEnabled(); };
        // F8 starts the printing. A negative result means that no report opened, as after a
        // refusal, and arquivo then keeps its old value.
        if (ImprimeRelatorioDaAcao([&] { ZVControles::Tecla(janela, Qt::Key_F8); }, impressao) < 0)
            return {};
        arquivo = pdf;
        // A form feed separates the pages in the extracted text. Blank entries at the end are
        // removed, so that paginas.last() is a page with content.
        QStringList paginas = TextoPdf(pdf).split(QLatin1Char('\f'));
        while (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
            paginas.removeLast();
        return paginas;
    }
    // Finds the first line that begins with the given text, after runs of blanks are reduced to
    // one. Column spacing in the PDF therefore does not matter. Returns an empty string when there
    // is none.
    static QString Linha(const QString& pagina, const QString& inicio)
    {
        for (const QString& l : pagina.split(QLatin1Char('\n')))
            if (l.simplified().startsWith(inicio))
                return l.simplified();
        return QString();
    }
    // Returns the first word after a label, for example "2" from "FOLHA: 2". A missing label gives
    // "?", which keeps it apart from a label with nothing after it.
    static QString Valor(const QString& linha, const QString& rotulo)
    {
        const int i = linha.indexOf(rotulo);
        return i < 0 ? QString("?") : linha.mid(i + rotulo.size()).simplified().section(' ', 0, 0);
    }

    std::unique_ptr<QTemporaryDir> pasta;
    QList<TMensagemMostrada> mensagens;
    QStringList recalculadas;
    bool recalculo = true;
    std::unique_ptr<TdmInventarioLegal> dm;
    QPointer<TfrmInventarioLegal> janela;
    QString arquivo;
    // Stays without a value if no preview ever opened, so the test can tell that apart from a
    // preview with painting switched off.
    std::optional<bool> pintadaComAPrevia;
};

TEST_F(InventarioLegal, RecusasNaOrdemERecalculoQueFalha)
{
    EXPECT_EQ(janela->windowTitle(), QString::fromUtf8("Inventário Legal"));
    EXPECT_EQ(janela->edData->date(), QDate::currentDate());
    EXPECT_TRUE(janela->rbSim->isChecked());
    EXPECT_FALSE(janela->chCusto->isChecked());
    EXPECT_EQ(janela->mmAviso->toPlainText().split('\n'), TfrmInventarioLegal::LinhasAviso());
    EXPECT_EQ(TfrmInventarioLegal::LinhasAviso().value(8), QString::fromUtf8("reza compatível. Solicite suporte para  tratamentos de "));

    ZVControles::ApagaData(janela->edData);
    // An erased date field holds 30 December 1899, which the window treats as no date given.
    EXPECT_EQ(janela->edData->date(), QDate(1899, 12, 30));
    EXPECT_TRUE(Imprime().isEmpty());
    ASSERT_EQ(mensagens.size(), 1);
    // Branch and date are both missing here, but only the branch is asked for, because it is
    // checked first. The focus moves to the field at fault.
    EXPECT_EQ(mensagens[0].mensagem, "Informe Filial.");
    EXPECT_EQ(QApplication::focusWidget(), janela->cbFilial);

    ZVControles::Escolhe(janela->cbFilial, janela->cbFilial->findData("001"));
    EXPECT_TRUE(Imprime().isEmpty());
    EXPECT_EQ(mensagens.last().mensagem, "Informe Data.");
    EXPECT_EQ(QApplication::focusWidget(), janela->edData);
    // The refusals come before the recalculation, so it has not been called yet.
    EXPECT_TRUE(recalculadas.isEmpty());

    ZVControles::DigitaData(janela->edData, "31012026");
    recalculo = false;
    EXPECT_TRUE(Imprime().isEmpty());
    // Called once, for the chosen branch and without the progress display, as there is no "+".
    EXPECT_EQ(recalculadas, QStringList{"001"});
    EXPECT_EQ(mensagens.last().mensagem, QString::fromUtf8("Problemas ao calcular Custo Médio."));
    EXPECT_EQ(mensagens.last().titulo, "Aviso");
    EXPECT_EQ(mensagens.last().tipo, 1);
}

TEST_F(InventarioLegal, LivroComFolhasEValorTransportado)
{
    ZVControles::Escolhe(janela->cbFilial, janela->cbFilial->findData("001"));
    ZVControles::DigitaData(janela->edData, "31012026");
    // "Não" selects the cost without recoverable taxes, so the items are expected at 2.50
    // (FIS_CUSTO) and not at 3.00 (GER_CUSTO).
    janela->rbNao->click();
    const QStringList paginas = Imprime();
    ASSERT_GE(paginas.size(), 2) << mensagens.value(0).mensagem.toStdString();
    EXPECT_TRUE(mensagens.isEmpty());
    const QString primeira = paginas[0];
    // The CNPJ is stored as bare digits and must be printed with its punctuation.
    for (const char* esperado : {"INVENTÁRIO", "LIVRO DEMONSTRACAO LTDA", "110042490114", "61.987.453/0001-48", "31/01/2026",
                                 "NCM", "Quant. Un.", "Custo Unit.", "Valor Total"})
        EXPECT_TRUE(primeira.contains(QString::fromUtf8(esperado))) << esperado << "\n" << primeira.toStdString();
    // The folios of the book start at 2, so the second printed page is folio 3.
    EXPECT_EQ(Valor(Linha(primeira, "EMPRESA:"), "FOLHA:"), "2");
    EXPECT_EQ(Valor(Linha(paginas[1], "EMPRESA:"), "FOLHA:"), "3");
    // No carried value on the first page; each page carries the previous page's running total.
    EXPECT_EQ(Valor(Linha(primeira, "ESTOQUES EXISTENTES EM:"), "Valor trasportado:"), "");
    for (int p = 1; p < paginas.size(); ++p)
        EXPECT_EQ(Valor(Linha(paginas[p], "ESTOQUES EXISTENTES EM:"), "Valor trasportado:"),
                  Valor(Linha(paginas[p - 1], "Saldo a Transportar:"), "Saldo a Transportar:"))
            << p;
    const QString todas = paginas.join('\n');
    // A book line: NCM, code, name, quantity, unit cost, total (the cost without recoverable taxes).
    EXPECT_TRUE(todas.contains(QRegularExpression("49019900 +001 L00002-0-0 +LIVRO ITEM 002 +1,000 +2,5000 +2,50")))
        << todas.toStdString();
    // LNEG has a single movement, two units out, so its stock is -2 and is printed as (2,000).
    EXPECT_TRUE(todas.contains(QRegularExpression("AGENDA NEGATIVA +\\(2,000\\)"))) << todas.toStdString();
    // The cost filter is off in this test, so an item with stock but zero cost is still listed.
    EXPECT_TRUE(todas.contains("MARCADOR SEM CUSTO"));
    EXPECT_FALSE(todas.contains("ENCADERNACAO"));
    EXPECT_FALSE(todas.contains("OUTRO ESTADO"));
    // The purchase after the date does not count: L00001 has one unit too.
    EXPECT_TRUE(todas.contains(QRegularExpression("LIVRO ITEM 001 +1,000 +2,5000 +2,50")));
    // "Total Geral:" is the sum of the printed (truncated) "Valor Total" cells of every page.
    auto centavos = [](QString v) {
        // Turns a printed amount into whole cents, with brackets meaning negative: "1.234,56"
        // becomes 123456 and "(2,50)" becomes -250. Integers keep the sum free of rounding.
        const bool negativo = v.startsWith('(');
        v.remove('(').remove(')').remove('.').remove(',');
        return negativo ? -v.toLongLong() : v.toLongLong();
    };
    // Matches a book line: an optional first word, the three-digit branch, the code with its
    // colour and size, and an amount with two decimals at the end. On "1,000 2,5000 2,50" it is
    // the last figure, 2,50, that is captured.
    const QRegularExpression linhaDoLivro("^(?:\\S+ +)?\\d{3} \\S+-\\d+-\\d+ .* (\\(?[\\d.]+,\\d{2}\\)?)$");
    qint64 soma = 0;
    int linhas = 0;
    for (const QString& l : todas.split('\n')) {
        const QRegularExpressionMatch m = linhaDoLivro.match(l.simplified());
        if (m.hasMatch()) {
            soma += centavos(m.captured(1));
            ++linhas;
        }
    }
    // The sixty numbered items plus LZERO and LNEG. LSERV and LOUTRO must not be in the book.
    EXPECT_GE(linhas, 62);
    const QString ultimo = Linha(paginas.last(), "Total Geral:");
    EXPECT_EQ(centavos(Valor(ultimo, "Total Geral:")), soma) << ultimo.toStdString();
    // On the last page the running total has taken in every line, so it has to equal the grand
    // total.
    EXPECT_EQ(Valor(ultimo, "Total Geral:"), Valor(Linha(paginas.last(), "Saldo a Transportar:"), "Saldo a Transportar:"));
    EXPECT_TRUE(Valor(ultimo, "Total Geral:").startsWith("1")) << ultimo.toStdString();
    // Not painted while the preview is open; painted again once it closes.
    EXPECT_EQ(pintadaComAPrevia, std::optional<bool>(false));
    EXPECT_TRUE(janela->updatesEnabled());
    const QImage figura = PrimeiraPaginaPdf(arquivo);
    EXPECT_FALSE(figura.isNull());
}

TEST_F(InventarioLegal, FiltroDeCustoECustoComImpostos)
{
    ZVControles::Escolhe(janela->cbFilial, janela->cbFilial->findData("001"));
    ZVControles::DigitaData(janela->edData, "31012026");
    janela->chCusto->click();
    // If no report opened the text would be empty and the two checks for absent items would pass
    // for nothing, hence the assertion that follows.
    const QString todas = Imprime().join('\n');
    ASSERT_FALSE(todas.isEmpty());
    EXPECT_FALSE(todas.contains("MARCADOR SEM CUSTO"));
    EXPECT_FALSE(todas.contains("AGENDA NEGATIVA"));
    // "Sim": the managerial cost, with the recoverable taxes.
    EXPECT_TRUE(todas.contains(QRegularExpression("LIVRO ITEM 002 +1,000 +3,0000 +3,00"))) << todas.toStdString();
}

// The branch's special regime against the product's: a branch without a regime (NULL or
// blank) takes the products whose regime is blank, and only those.
TEST_F(InventarioLegal, RegimeEspecialEmBrancoOuAusente)
{
    // LREG differs from the other items in its ZV_IUF row, where the regime is blank instead of
    // '0'. It has no movement in TR_CUSMED, and the book must list it all the same.
    ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle, pg_catalog, public;"
                                     "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, TIPPRO, IIPTPR, SIGNAT, QTDMUL, CODFPS)"
                                     " VALUES ('001', 'LREG', 'REG', 'REGIME', 'EM BRANCO', '0', 'T', 1, 0, '00');"
                                     "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB)"
                                     " VALUES ('001', 'LREG', 0, 0, 'REF-LREG', '001', 1, 'UNICA', 'UNICO');"
                                     "INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP) VALUES ('001', 'LREG', 'SP', ' ');");
    struct Caso {
        const char* regimeFilial; // SQL literal
        int total;                // LREG alone; 0: the book of regime '0' (at least this fixture's 62 items)
        bool lreg;
    };
    // The regimes are SQL literals with their own quotes, because NULL has to go in unquoted. The
    // '0' case comes last and so puts back the value that kLivro gave the branch for the whole
    // suite.
    const QList<Caso> casos{{"NULL", 1, true}, {"''", 1, true}, {"'  '", 1, true}, {"'0'", 0, false}};
    for (const Caso& c : casos) {
        ExecutaComoSuperusuario(s_banco, QString("UPDATE zelvar.TD_FIL SET REGESP = %1 WHERE CODFIL = '001'").arg(c.regimeFilial));
        // Opens the queries directly through the data module, without the window or a PDF. Each
        // pass calls it again, so the changed branch row has to be read anew.
        dm->Abre("001", QDate(2026, 1, 31), false, false);
        const qint64 total = dm->qrTotal->FieldByName("TOTAL").AsInteger();
        // A total of zero in the table means a minimum instead of an exact number, because the
        // regime '0' book may hold more than the items of this fixture.
        if (c.total) {
            EXPECT_EQ(total, c.total) << c.regimeFilial;
        } else {
            EXPECT_GE(total, 62) << c.regimeFilial;
        }
        bool achou = false;
        for (dm->qrLivro->First(); !dm->qrLivro->Eof(); dm->qrLivro->Next())
            achou = achou || dm->qrLivro->FieldByName("CODMAT").AsString() == "LREG";
        EXPECT_EQ(achou, c.lreg) << c.regimeFilial;
        if (c.total) {
            // The separate count query and the rows of the book have to agree.
            EXPECT_EQ(dm->qrLivro->RecordCount(), c.total) << c.regimeFilial;
        }
    }
    dm->Fecha();
}

} // namespace
