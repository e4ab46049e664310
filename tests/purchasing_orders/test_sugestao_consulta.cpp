// The purchase suggestion's statement: the golden texts of a table of modes and switches
// (the same text under both server kinds), each executed on the server; then what the rows
// say over the demo grocery products 074001..074004 (branches 001 and 002 selling, 003 the
// inactive depot of 002): all branches together or one, the distribution's depot rows, the
// monthly sales columns, kits and FAZCMP, the kind letter only when "SUGCOMPARA" is listed,
// typed patterns kept out of the text; the database routines the statement calls; the
// filter checks in their order.
#include "ZVDSugCom.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUSQLAD.h"
#include "ZVUSugCom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <stdexcept>
#include <functional>
#include <vector>

namespace {
// Folder of the golden files: the value of ZV_TEST_DATA when it is set and not empty, otherwise
// the data directory beside this source. The fallback uses the path the compiler put in __FILE__,
// so a test binary run where the source tree is not at that path needs the variable.
QString PastaDados()
{
    const QString env = qEnvironmentVariable("ZV_TEST_DATA");
    return env.isEmpty() ? QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/data") : env;
}
} // namespace

namespace {

// Fixed dates, so that the golden texts do not move with the calendar.
TParametrosSugestao Base()
{
    // Fields not assigned below keep the defaults of TParametrosSugestao, so a changed default
    // there can move the golden texts as well. Each caller gets its own copy and adjusts only what
    // its case is about.
    TParametrosSugestao p;
    p.PeriodoInicio = QDate(2026, 9, 1);
    p.PeriodoFim = QDate(2026, 11, 30);
    p.ManterEstoqueAte = QDate(2027, 1, 31);
    p.TodasFiliais = true;
    // A percentage, not a factor: 10 reaches the statement as 1.1, which the switch tests look
    // for.
    p.Crescimento = 10;
    p.FilPre1 = QStringLiteral("001");
    p.CodPre1 = QStringLiteral("1");
    p.FilPre2 = QStringLiteral("001");
    p.CodPre2 = QStringLiteral("2");
    p.NomeInicia = true;
    p.PadraoNomeInicia = QStringLiteral("CAFE%");
    p.Apelido = QStringLiteral("ZELVAR");
    p.GiroEstoque = QStringLiteral("Q");
    p.TipoDiaPontoPedido = QStringLiteral("C");
    p.Desde = QStringLiteral("01/12/2026 00:00:00");
    p.Agora = QStringLiteral("15/12/2026 10:00:00");
    p.VendasDe = QStringLiteral("01/11/2026 00:00:00");
    p.VendasAte = QStringLiteral("30/11/2026 23:59:59");
    return p;
}

// One golden text. The name is also part of the file name, so "reposicao" reads
// sugestao_reposicao.sql and renaming a case means renaming its file. The function changes a fresh
// Base(), and the two flags go to the statement builder as they are.
struct CasoTexto {
    const char* nome;
    std::function<void(TParametrosSugestao&)> ajusta;
    bool comparaTipo;
    bool mesAtual;
};

// The table is built once, on the first call, and handed out by reference. No case depends on
// another, since each adjustment is applied to a new Base(); a new case needs its golden file
// written before the comparison can pass.
const std::vector<CasoTexto>& Casos()
{
    static const std::vector<CasoTexto> casos{
        {"compra_todas",
         [](TParametrosSugestao& p) {
             p.FiltraFornecedor = true;
             p.FilFor = QStringLiteral("001");
             // Six characters, filled with spaces on the left. The supplier code is written into
             // the text as a quoted literal, so the spaces are part of what is compared.
             p.CodFor = QStringLiteral("   401");
             p.MesesExibidos = 3;
             p.TransferenciasComoVendas = true;
             p.ExibeGiro = true;
             p.Ordenacao = 1;
         },
         true, false},
        {"compra_filial",
         [](TParametrosSugestao& p) {
             // One branch takes both flags: all branches off and a branch chosen. The distribution
             // turns off only the first, which gives a row per branch without naming one. This
             // case also switches on most of the optional filters together, so that their lines
             // stand side by side in one golden text.
             p.TodasFiliais = false;
             p.FilialEscolhida = true;
             p.Filial = QStringLiteral("001");
             p.EscopoPendente = QStringLiteral("C");
             p.TipoComparacao = 1;
             p.TipoSaldo = QStringLiteral("PP");
             p.MesesExibidos = 1;
             p.ExigeNecessidade = true;
             p.ExigeSaldoDeposito = true;
             p.MarcaContem = true;
             p.PadraoMarcaContem = QStringLiteral("%AROMA%");
             p.MarcaInicia = true;
             p.PadraoMarcaInicia = QStringLiteral("AROMA%");
             p.NomeContem = true;
             p.PadraoNomeContem = QStringLiteral("%TORRADO%");
             p.FiltraAbc = true;
             p.Abc = QStringLiteral("A");
             p.FiltraXyz = true;
             p.Xyz = QStringLiteral("X");
             p.VariosEstoques = true;
             // The caller supplies the quotes and the commas; the list is not a plain code like
             // the filters around it.
             p.ListaEstoques = QStringLiteral("'0','1'");
             p.FiltraClassificacao = true;
             p.FilCla = QStringLiteral("001");
             p.SeqCla = QStringLiteral("        74");
             p.FiltraDepartamento = true;
             p.Departamento = QStringLiteral("1");
             // The array counts from 0 while the columns count from 1: index 1 writes IPR.CLASS2,
             // as the switch test shows.
             p.FiltraClasse[0] = true;
             p.Classe[0] = QStringLiteral("1");
             p.FiltraProdutor = true;
             p.FilMar = QStringLiteral("001");
             p.CodMar = QStringLiteral("   401");
             p.VendidoDesde = true;
             p.JanelaVendas = true;
             p.IgnoraPedidosAbertos = true;
             p.FiltraOrdemFornecedor = true;
             p.OrdemDe = QStringLiteral("0");
             p.OrdemAte = QStringLiteral("9");
             p.SomenteAtivos = false;
             p.SomenteEmLinha = false;
             p.SomenteDiasSemPromocao = true;
             p.Ordenacao = 4;
         },
         false, true},
        {"reposicao",
         [](TParametrosSugestao& p) {
             // The kind and its letter are separate fields and have to be set together. The letter
             // is what the need routine receives as its last argument, for example 'F', 'F', 'R'
             // here.
             p.Tipo = skReposicao;
             p.LetraTipo = QStringLiteral("R");
             p.TodasFiliais = false;
             p.FilialEscolhida = true;
             p.Filial = QStringLiteral("002");
             // Writes a condition that leaves this branch out, FIL.CODFIL <> '001', next to the
             // one that selects 002.
             p.FilialExcluida = QStringLiteral("001");
             p.EscopoPendente = QStringLiteral("C");
             p.TipoComparacao = 2;
             p.MesesExibidos = 0;
             p.TransferenciasNaSugestao = QStringLiteral("T");
             p.Ordenacao = 2;
         },
         true, false},
        {"distribuicao",
         [](TParametrosSugestao& p) {
             p.Tipo = skDistribuicao;
             p.LetraTipo = QStringLiteral("D");
             p.TodasFiliais = false;
             p.ExigeNecessidade = true;
             p.TipoSaldo = QStringLiteral("AM");
             p.ConsideraEstoqueMinimo = true;
             // The upper end of the range: all of VENDA01 to VENDA13 are then calculated columns,
             // with no constant zeros among them.
             p.MesesExibidos = 13;
             p.NecessidadeSemFilial = true;
             p.Ordenacao = 3;
         },
         true, false},
        {"estoque_maximo",
         [](TParametrosSugestao& p) {
             p.TipoComparacao = 6;
             // A null date is written as NULL in the statement. With the start of the period also
             // null and its end kept, this case covers half a period, a state
             // ValidaFiltrosSugestao refuses; the builder is called directly here, so no check
             // comes before it.
             p.ManterEstoqueAte = QDate();
             p.PeriodoInicio = QDate();
             p.TipoSaldo = QStringLiteral("PP");
             p.FiltraFornecedor = true;
             p.FilFor = QStringLiteral("001");
             p.CodFor = QStringLiteral("   401");
             p.Crescimento = 0;
             p.Ordenacao = 7;
         },
         true, true},
    };
    return casos;
}

// Fixture for the tests that need the database. Texto() only builds a statement, while Pesquisa()
// goes through the data module and returns its result query. Both work on the connection of
// ZVDatabaseTest, and the demo rows behind them are shared by the tests, so a test that changes
// rows has to put them back.
class ConsultaSugestao : public ZVDatabaseTest {
protected:
    // A new data module for each test, so neither the rows nor the statement of an earlier search
    // carry over. It has no owner; the unique_ptr releases it with the fixture.
    void SetUp() override { dm = std::make_unique<TDmsugcom>(nullptr, Conexao()); }
    // The server kind is a global setting and the golden text test switches it to Oracle. Putting
    // it back here covers a test that ends early too.
    void TearDown() override { DefineTipoBanco(tbPostgreSQL); }

    // Builds the statement and returns its text. With q given it is built into that query, bound
    // values included, so the caller can open it straight away; without q a temporary query is
    // used and only the text survives.
    QString Texto(const TParametrosSugestao& p, bool comparaTipo, bool mesAtual, TZQuery* q = nullptr)
    {
        TZQuery local(Conexao());
        TZQuery* alvo = q ? q : &local;
        TSqlAdd s(alvo);
        MontaSqlSugestao(s, p, comparaTipo, mesAtual);
        return alvo->SQL().Text();
    }
    // The result of a search with today's dates (the demo sales move with the calendar).
    TZQuery* Pesquisa(const std::function<void(TParametrosSugestao&)>& ajusta)
    {
        // Starts from the same parameters as the golden texts and replaces what would miss the
        // demo rows. The returned query belongs to dm and is the same object on each call: a
        // second search replaces the rows that an earlier pointer shows.
        TParametrosSugestao p = Base();
        // Today comes from the server, not from this machine, so the dates agree with the AGORA()
        // that the statement itself uses even when the two clocks or time zones differ.
        const QDate hoje = Conexao()->ExecSQLScalar(QStringLiteral("SELECT TRUNC(AGORA()) FROM DUAL")).toDate();
        p.PeriodoInicio = hoje.addDays(-90);
        p.PeriodoFim = hoje;
        p.ManterEstoqueAte = hoje.addDays(30);
        // The name filter of Base() would leave only names starting with CAFE. Supplier 401 takes
        // its place and narrows the result to the four grocery products.
        p.NomeInicia = false;
        p.FiltraFornecedor = true;
        p.FilFor = QStringLiteral("001");
        p.CodFor = QStringLiteral("   401");
        p.SomenteAtivos = false;
        // Runs last, so a test can override any value set above, the dates and the supplier
        // included.
        ajusta(p);
        dm->Pesquisa(p, false);
        return dm->qrDim_Pesquisa;
    }
    static QStringList Linhas(TZQuery* q, const char* campo = "CODMAT")
    {
        // Returns one "branch/value" key per row, for example "002/074001". A null branch reads as
        // empty text, so the all-branches search gives "/074001". Codes are trimmed because they
        // may come padded. The loop leaves the query at its end, so callers move to a row with
        // First() or Locate() before reading fields.
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("CODFIL")).AsString().trimmed() + QLatin1Char('/')
                     + q->FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
        return r;
    }
    // A null or non-numeric result converts to 0, so an expectation of exactly 0 does not tell it
    // from a real zero.
    double Escalar(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toDouble(); }
    std::unique_ptr<TDmsugcom> dm;
};

// Each case's text equals its golden file under both server kinds and opens on the server.
// ZV_GRAVA_REFERENCIAS=1 writes the files anew (review the difference before committing).
TEST_F(ConsultaSugestao, TextosDeReferenciaDeCadaCasoERodamNoServidor)
{
    const bool grava = qEnvironmentVariable("ZV_GRAVA_REFERENCIAS") == QLatin1String("1");
    for (const CasoTexto& c : Casos()) {
        TParametrosSugestao p = Base();
        c.ajusta(p);
        const QString arquivo = PastaDados() + QStringLiteral("/sugestao_%1.sql").arg(QLatin1String(c.nome));
        // The text is built once under each server kind from the same parameters; any branch on
        // the kind inside the builder would show as a difference here.
        DefineTipoBanco(tbPostgreSQL);
        const QString texto = Texto(p, c.comparaTipo, c.mesAtual);
        DefineTipoBanco(tbOracle);
        EXPECT_EQ(Texto(p, c.comparaTipo, c.mesAtual).toStdString(), texto.toStdString()) << c.nome << ": one text for both kinds";
        // The one text runs on PostgreSQL here; it must also stay readable by Oracle: none of
        // the PostgreSQL-only forms.
        for (const char* so : {"::", " ILIKE ", " LIMIT ", " TRUE", " FALSE", "DATE '", "INTERVAL '", "\"", "generate_series"})
            EXPECT_FALSE(texto.contains(QLatin1String(so), Qt::CaseInsensitive)) << c.nome << ": " << so;
        // Back to PostgreSQL before the statement is opened further down, since that is the server
        // this connection talks to.
        DefineTipoBanco(tbPostgreSQL);
        // In this mode the file is written first and then read back below, so the comparison with
        // the golden text passes by construction. The portability checks and the run on the server
        // still count.
        if (grava) {
            // The inner block matters: the file is closed and flushed at its end, before the
            // second QFile opens the same path for reading.
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.toStdString();
            f.write(texto.toUtf8());
        }
        QFile f(arquivo);
        // Opened without text mode, so line ends are compared byte for byte. The builder ends its
        // lines with CR LF, and a checkout that rewrites the line ends of the .sql files makes
        // each case fail.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
        EXPECT_EQ(texto.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << c.nome;

        // A separate query, because the texts above were built into temporary ones. Opening proves
        // that the statement parses and that its routines and columns exist; which rows come back
        // is left to the later tests.
        TZQuery q(Conexao());
        Texto(p, c.comparaTipo, c.mesAtual, &q);
        EXPECT_NO_THROW(q.Open()) << c.nome;
        // These columns have to exist in each case, whatever the switches. VENDA13 is expected
        // even where no months are shown, since unused months are written as constant zeros and
        // not left out.
        for (const char* campo : {"FILIAL", "REFPRO", "SUGCOM", "AUX_SUGCOM", "OLD_PRECOM", "NECESS_DISP", "TOTVEN", "MEDVEN",
                                  "MEDPERAVA", "TMPEST", "TMPEST2", "NOMEUSU", "VENDA13", "PERI13", "TRASIG", "NUMVEN"})
            EXPECT_TRUE(q.FindField(QString::fromLatin1(campo))) << c.nome << " " << campo;
    }
}

// What the switches write, line by line.
TEST_F(ConsultaSugestao, OsInterruptoresEscrevemSuasLinhas)
{
    // Fragments that have to be in the text and fragments that must not be. They are matched as
    // plain substrings, so spaces, commas and line ends inside them count; where in the text they
    // stand is checked only by the golden files.
    struct Caso {
        const char* nome;
        std::function<void(TParametrosSugestao&)> ajusta;
        bool comparaTipo;
        QStringList presentes, ausentes;
    };
    const QString sugestaoComLetra = QStringLiteral("'T', 'F', 'C')");
    const std::vector<Caso> casos{
        {"todas as filiais",
         [](TParametrosSugestao&) {},
         true,
         {"CAST('TODAS' AS VARCHAR(21)) AS FILIAL", "PedidoPendente(T_6.IDF_CODDEP", "'T'),0)", "NULL, TO_DATE('01/09/2026'",
          "AND FIL.FILATI = 'T'", "AND MUL.SUGEST = 'T'", "1.1, T_6.PTOPEDMAX, 'F', 'F', 'C')"},
         {"AND FIL.CODFIL = "}},
        {"uma filial",
         [](TParametrosSugestao& p) {
             // With one branch the routine calls receive that branch's columns, such as
             // T_1.CODFIL, in the place where the all-branches text passes NULL, and the constant
             // 'TODAS' disappears.
             p.TodasFiliais = false;
             p.FilialEscolhida = true;
             p.Filial = QStringLiteral("001");
             p.EscopoPendente = QStringLiteral("C");
         },
         true,
         {"AND FIL.CODFIL = '001'", "PedidoPendente(T_6.CODFIL", "T_1.CODFIL, TO_DATE('01/09/2026'", "T_3.CODFIL,"},
         {"'TODAS'"}},
        {"sem SUGCOMPARA a letra some",
         [](TParametrosSugestao&) {},
         false,
         {"1.1, T_6.PTOPEDMAX, 'F', 'F') AS NUMERIC(12,4)) AS NECESS"},
         {"'F', 'F', 'C')"}},
        {"crescimento zero e meses zero",
         [](TParametrosSugestao& p) {
             // No growth is the factor 1 and not 0, so the need stays as calculated. Zero months
             // replaces the monthly sums by constants, and the missing TOTALVENDA(ADD_DAY shows
             // that no sales routine is called for columns nobody sees.
             p.Crescimento = 0;
             p.MesesExibidos = 0;
         },
         true,
         {"'', 1, T_6.PTOPEDMAX", "0.00 AS VENDA01,", "0.00 AS VENDA13,", "0.00 AS MEDVEN, "},
         {"TOTALVENDA(ADD_DAY"}},
        {"tres meses",
         [](TParametrosSugestao& p) { p.MesesExibidos = 3; },
         true,
         {"AS NUMERIC(9,0)) AS VENDA03,", "0 AS VENDA04,", "((REF.VENDA01+REF.VENDA02+REF.VENDA03)) / 3 AS MEDVEN, ",
          "ADD_MONTHS(T_7.DATPERVEN,-3)"},
         {"TOTALTRANSFERENCIA"}},
        {"reposicao exclui a filial fornecedora",
         [](TParametrosSugestao& p) {
             // All branches stays on from Base() here, so the exclusion is shown to be written
             // without a chosen branch.
             p.Tipo = skReposicao;
             p.LetraTipo = QStringLiteral("R");
             p.FilialExcluida = QStringLiteral("002");
         },
         true,
         {"AND FIL.CODFIL <> '002'", "'F', 'F', 'R')"},
         {}},
        {"distribuicao soma a necessidade no nivel 4",
         [](TParametrosSugestao& p) {
             // The required need is tested on NECESS_DISP instead of NECESS, with an alternative
             // that keeps depot rows whatever their need. The absent FILATI fragment ends in CR LF
             // on purpose: it means the condition standing alone on its line, not the bracketed
             // form with OR that lets inactive depots in.
             p.Tipo = skDistribuicao;
             p.LetraTipo = QStringLiteral("D");
             p.TodasFiliais = false;
             p.ExigeNecessidade = true;
         },
         true,
         {"CAST(SUM(SUGESTAOCOMPRA(0, T_3.DATAVAINI", "T_6.NECESS,", "AND (REF.NECESS_DISP > 0)",
          "OR EXISTS(SELECT 1 AS OK FROM TD_FIL DFIL WHERE DFIL.CODDEP = REF.CODFIL)", "AND ( (FIL.FILATI = 'T') OR"},
         {"AND FIL.FILATI = 'T'\r\n", "AND (REF.NECESS      > 0)"}},
        {"estoque maximo",
         [](TParametrosSugestao& p) {
             // Comparison 6 takes the order point from the sixth part of CALCULAPONTODEPEDIDO, not
             // from the registered PTOPEDCAD. The cleared keep-until date shows up as the NULL
             // before '6' in the call.
             p.TipoComparacao = 6;
             p.ManterEstoqueAte = QDate();
         },
         true,
         {"Split_Part_Number(T_5.CALCULAPONTODEPEDIDO, ';', 6) AS PTOPED", "ADD_MONTHS(TRUNC(Agora()),-1) AS DATPERVEN",
          "TO_DATE('30/11/2026','DD/MM/YYYY'), NULL, '6')"},
         {"T_5.PTOPEDCAD AS PTOPED"}},
    };
    for (const Caso& c : casos) {
        // Each case starts from a new Base(), so the order of the table has no effect.
        TParametrosSugestao p = Base();
        c.ajusta(p);
        const QString texto = Texto(p, c.comparaTipo, false);
        for (const QString& l : c.presentes)
            EXPECT_TRUE(texto.contains(l)) << c.nome << ": " << l.toStdString();
        for (const QString& l : c.ausentes)
            EXPECT_FALSE(texto.contains(l)) << c.nome << ": " << l.toStdString();
    }

    // A ticked department or class with no code chosen compares with NULL (as an empty text
    // reads on Oracle): the statement runs and finds nothing.
    TParametrosSugestao p = Base();
    // Without the name filter the empty result below can only come from the NULL comparisons. In
    // SQL a comparison with NULL is never true, so each row is dropped and no error is raised.
    p.NomeInicia = false;
    p.FiltraDepartamento = true;
    p.FiltraClasse[1] = true;
    TZQuery q(Conexao());
    const QString texto = Texto(p, true, false, &q);
    EXPECT_TRUE(texto.contains(QStringLiteral("AND IPR.DEPART = NULL")));
    EXPECT_TRUE(texto.contains(QStringLiteral("AND IPR.CLASS2 = NULL")));
    ASSERT_NO_THROW(q.Open());
    EXPECT_TRUE(q.IsEmpty());
}

// Typed name and brand patterns are bound: a quote in them changes nothing of the text.
TEST_F(ConsultaSugestao, PadroesDigitadosFicamForaDoTexto)
{
    TParametrosSugestao p = Base();
    // The quote would end a literal if the pattern were written into the statement. Bound as
    // :NOME_INICIA it remains a value, and the text holds only the parameter name.
    p.PadraoNomeInicia = QStringLiteral("CAFE' OR 1=1 --%");
    p.MarcaContem = true;
    p.PadraoMarcaContem = QStringLiteral("%X'); DROP TABLE ZV_GRA; --%");
    p.FiltraFornecedor = true;
    p.FilFor = QStringLiteral("001");
    // Codes take another road than patterns: they are written as literals with each quote doubled,
    // so O'BRI becomes 'O''BRI'. Both forms have to survive a quote.
    p.CodFor = QStringLiteral("O'BRI");
    TZQuery q(Conexao());
    const QString texto = Texto(p, true, false, &q);
    EXPECT_FALSE(texto.contains(QStringLiteral("OR 1=1")));
    EXPECT_FALSE(texto.contains(QStringLiteral("DROP TABLE")));
    EXPECT_TRUE(texto.contains(QStringLiteral("LIKE :NOME_INICIA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("LIKE :MARCA_CONTEM")));
    EXPECT_TRUE(texto.contains(QStringLiteral("PXF.CODFOR = 'O''BRI'")));
    ASSERT_NO_THROW(q.Open());
    // No product has such a name or brand, so the whole input was compared as text. The table
    // named inside the brand pattern still has its rows, which the next line counts.
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_GT(Escalar(QStringLiteral("SELECT COUNT(*) FROM ZV_GRA")), 0);
}

TEST_F(ConsultaSugestao, ExpressaoDaMediaEFatorDeCrescimento)
{
    // The average divides by the months shown, not by 13. One month needs neither sum nor
    // division, and -1 gives the same constant as 0. The fragments are compared exactly, trailing
    // comma and spaces included, because they go into the select list as they are.
    const std::pair<double, const char*> medias[] = {
        {-1, "0.00 AS MEDVEN, "}, {0, "0.00 AS MEDVEN, "}, {1, "REF.VENDA01 AS MEDVEN,  "},
        {2, "((REF.VENDA01+REF.VENDA02)) / 2 AS MEDVEN, "},
        {13, "((REF.VENDA01+REF.VENDA02+REF.VENDA03+REF.VENDA04+REF.VENDA05+REF.VENDA06+REF.VENDA07+REF.VENDA08+"
             "REF.VENDA09+REF.VENDA10+REF.VENDA11+REF.VENDA12+REF.VENDA13)) / 13 AS MEDVEN, "}};
    for (const auto& [meses, esperado] : medias)
        EXPECT_EQ(MontaExpressaoMedia(meses).toStdString(), esperado) << meses;
    // The factor is 1 + growth / 100: 2.5 gives 1.025 and -20 gives 0.8. It needs a decimal point
    // whatever the locale, since a comma would split it into two arguments of the SQL call.
    const std::pair<double, const char*> fatores[] = {{10, "1.1"}, {0, "1"}, {2.5, "1.025"}, {-20, "0.8"}, {150, "2.5"}};
    for (const auto& [crescimento, esperado] : fatores)
        EXPECT_EQ(FatorCrescimento(crescimento).toStdString(), esperado) << crescimento;
}

// All branches together: one row per grade item, "TODAS", no branch; one branch: its rows.
TEST_F(ConsultaSugestao, TodasAsFiliaisOuUmaFilial)
{
    // Sorted because only the set of products matters here, not the order the search gives.
    QStringList todas = Linhas(Pesquisa([](TParametrosSugestao&) {}));
    todas.sort();
    EXPECT_EQ(todas, (QStringList{"/074001", "/074002", "/074003", "/074004"}));
    // Points at the query that each search refills. The single-branch search further down does not
    // assign r again, yet the checks after it read the new rows through it.
    TZQuery* r = dm->qrDim_Pesquisa;
    r->First();
    EXPECT_EQ(r->FieldByName("FILIAL").AsString().toStdString(), "TODAS");
    EXPECT_TRUE(r->FieldByName("CODFIL").IsNull());
    // The stock of the active branches (001 and 002) is summed; the depot 003 is inactive.
    ASSERT_TRUE(r->Locate("CODMAT", "074001"));
    EXPECT_DOUBLE_EQ(r->FieldByName("QTDEST").AsFloat(), 64);
    // Open orders of every branch: the sugar order of branch 002.
    ASSERT_TRUE(r->Locate("CODMAT", "074002"));
    EXPECT_DOUBLE_EQ(r->FieldByName("QTDPEN").AsFloat(), 50);
    // The open special order of coffee adds to the need and the suggestion.
    ASSERT_TRUE(r->Locate("CODMAT", "074001"));
    EXPECT_DOUBLE_EQ(r->FieldByName("QTDENC").AsFloat(), 3);
    // NECESS is the grown need CRESCI plus the 3 units of the special order. In SUGCOM only CRESCI
    // is divided by VALCON and the 3 are added undivided: a CRESCI of 50 would give a need of 53
    // and a suggestion of 50 / 10 + 3 = 8.
    EXPECT_NEAR(r->FieldByName("NECESS").AsFloat(), r->FieldByName("CRESCI").AsFloat() + 3, 1e-9);
    EXPECT_NEAR(r->FieldByName("SUGCOM").AsFloat(), r->FieldByName("CRESCI").AsFloat() / 10 + 3, 1e-4)
        << "VALCON 10: the suggestion in boxes";
    EXPECT_DOUBLE_EQ(r->FieldByName("TRASIG").AsFloat(), 5.5);

    // Searches again with branch 002 alone; from here r shows that result and no longer the
    // all-branches one.
    const QStringList uma = Linhas(Pesquisa([](TParametrosSugestao& p) {
        p.TodasFiliais = false;
        p.FilialEscolhida = true;
        p.Filial = QStringLiteral("002");
        p.EscopoPendente = QStringLiteral("C");
    }));
    EXPECT_EQ(QSet<QString>(uma.begin(), uma.end()), (QSet<QString>{"002/074001", "002/074002", "002/074003", "002/074004"}));
    ASSERT_TRUE(r->Locate("CODMAT", "074001"));
    // Branch 002 holds 60 of the 64 counted above, so 001 contributes the other 4.
    EXPECT_DOUBLE_EQ(r->FieldByName("QTDEST").AsFloat(), 60);
    EXPECT_DOUBLE_EQ(r->FieldByName("QTDESTDEP").AsFloat(), 300) << "the depot 003's balance";
    EXPECT_EQ(r->FieldByName("FILIAL").AsString().toStdString(), "002 (Loja Centro)");
}

// The distribution lists the branches with a depot (the demo's depot 003 supplies 001 and 002)
// and the depots, inactive ones included, one row per branch; the depot's rows stay whatever
// the filters.
TEST_F(ConsultaSugestao, DistribuicaoTrazFiliaisComDepositoEOsDepositos)
{
    // Neither all branches nor a chosen one: this combination gives the distribution one row per
    // branch. It is kept as a lambda so that the filtered search below starts from the same
    // settings.
    const auto distribui = [](TParametrosSugestao& p) {
        p.Tipo = skDistribuicao;
        p.LetraTipo = QStringLiteral("D");
        p.TodasFiliais = false;
    };
    const QStringList linhas = Linhas(Pesquisa(distribui));
    EXPECT_EQ(QSet<QString>(linhas.begin(), linhas.end()),
              (QSet<QString>{"001/074001", "001/074002", "001/074003", "001/074004", "002/074001", "002/074002", "002/074003",
                             "002/074004", "003/074001", "003/074002", "003/074003", "003/074004"}));
    // Each branch row carries its own open orders: the sugar order of 002 on 002's row only.
    QStringList pendentes;
    TZQuery* r = dm->qrDim_Pesquisa;
    // Collects "branch=open/balance" for sugar only, then sorts, so the expected text does not
    // depend on the order of the rows. "002=50/110" reads as 50 units on order and a SALPED of
    // 110.
    for (r->First(); !r->Eof(); r->Next())
        if (r->FieldByName("CODMAT").AsString() == "074002")
            pendentes << r->FieldByName("CODFIL").AsString() + "=" + QString::number(r->FieldByName("QTDPEN").AsFloat()) + "/"
                             + QString::number(r->FieldByName("SALPED").AsFloat());
    pendentes.sort();
    EXPECT_EQ(pendentes.join('|').toStdString(), "001=0/4|002=50/110|003=0/300");
    const QStringList filtradas = Linhas(Pesquisa([&](TParametrosSugestao& p) {
        // The distribution settings first, then the balance filter on top. The 002 rows drop out,
        // while the 003 rows remain although the filter applies to the same search.
        distribui(p);
        p.TipoSaldo = QStringLiteral("AM"); // 002 is above its minimum, 001 is not
    }));
    EXPECT_EQ(QSet<QString>(filtradas.begin(), filtradas.end()),
              (QSet<QString>{"001/074001", "001/074002", "001/074003", "001/074004", "003/074001", "003/074002", "003/074003",
                             "003/074004"}));
}

// Months shown 3: three months of sales, the rest 0, the average of the three; none: zeros.
TEST_F(ConsultaSugestao, MesesDeVendaTotalEMedia)
{
    TZQuery* r = Pesquisa([](TParametrosSugestao& p) { p.MesesExibidos = 3; });
    // Field reads take the current row, so Locate has to succeed first; the ASSERT stops the test
    // instead of letting it check another product.
    ASSERT_TRUE(r->Locate("CODMAT", "074002"));
    double soma = 0;
    for (int i = 1; i <= 13; ++i) {
        // The column number has two digits, so i = 3 reads VENDA03 and i = 13 reads VENDA13.
        const double v = r->FieldByName(QStringLiteral("VENDA%1").arg(i, 2, 10, QLatin1Char('0'))).AsFloat();
        // The demo sales have to cover each of the last three full months for sugar; a gap in that
        // data fails here, not in the statement.
        if (i <= 3)
            EXPECT_GT(v, 0) << i;
        else
            EXPECT_EQ(v, 0) << i;
        soma += v;
    }
    // The sum runs over all 13 columns, so the total has to agree both with the shown months and
    // with the zeros after them.
    EXPECT_DOUBLE_EQ(r->FieldByName("TOTVEN").AsFloat(), soma);
    EXPECT_NEAR(r->FieldByName("MEDVEN").AsFloat(), soma / 3, 1e-6);
    const QDate hoje = Conexao()->ExecSQLScalar(QStringLiteral("SELECT TRUNC(AGORA()) FROM DUAL")).toDate();
    // Goes to the first day of the month before stepping back, which also crosses the year: any
    // day in January 2027 gives 01/12/2026, and PERI01 then has to read "Dez/2026".
    const QDate mes1 = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    // A fixed list and not the locale of the machine, since the month names come from the
    // database; position 0 is January, hence the month() - 1 below.
    const QStringList nomes{"Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    EXPECT_EQ(r->FieldByName("PERI01").AsString(), nomes[mes1.month() - 1] + QLatin1Char('/') + QString::number(mes1.year()));
    // The first month is the one before the period's end: its sales as TOTALVENDA counts them.
    const double venda1 = Escalar(QStringLiteral("SELECT TOTALVENDA(DATE '%1', DATE '%2', '001', '074002', 0, 0, NULL) FROM DUAL")
                                      .arg(mes1.toString(Qt::ISODate), mes1.addMonths(1).addDays(-1).toString(Qt::ISODate)));
    // The reference value covers the first to the last day of that month, the end being one month
    // on and one day back: 01/02 leads to 28/02 or 29/02. It asks for branch 001 only, so equality
    // with the all-branches column needs the demo's sugar sales of that month to be in 001.
    EXPECT_DOUBLE_EQ(r->FieldByName("VENDA01").AsFloat(), venda1);

    // -1 is accepted by the search and behaves as 0: no month is calculated, so total and average
    // are 0 too. The variable is assigned again but holds the same query.
    r = Pesquisa([](TParametrosSugestao& p) { p.MesesExibidos = -1; });
    ASSERT_TRUE(r->Locate("CODMAT", "074002"));
    EXPECT_EQ(r->FieldByName("TOTVEN").AsFloat(), 0);
    EXPECT_EQ(r->FieldByName("MEDVEN").AsFloat(), 0);
    EXPECT_EQ(r->FieldByName("VENDA01").AsFloat(), 0);
}

// Kits never appear; a balance row whose FAZCMP is not 'T' keeps its branch out.
TEST_F(ConsultaSugestao, KitsEFazCompraDeixamProdutosDeFora)
{
    // Makes 074003 a kit made of two units of 074002. The kit has to leave the list while its
    // component stays, which the expected set below shows.
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_KIT (FILMAT, CODMAT, CODCOR, CODTAM, FILITE, CODITE, CORITE, TAMITE, QTDITE) "
                                      "VALUES ('001', '074003', 0, 0, '001', '074002', 0, 0, 2)"));
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_SAL SET FAZCMP = 'F' WHERE CODFIL = '002' AND CODMAT = '074004'"));
    const auto filial2 = [](TParametrosSugestao& p) {
        p.TodasFiliais = false;
        p.FilialEscolhida = true;
        p.Filial = QStringLiteral("002");
    };
    const QStringList linhas = Linhas(Pesquisa(filial2));
    // Both changes are undone right after the search, before anything is checked, because the
    // tests share these demo rows. The keys were already copied into linhas, so the checks do not
    // need the altered data.
    Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_KIT WHERE CODMAT = '074003'"));
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_SAL SET FAZCMP = 'T' WHERE CODFIL = '002' AND CODMAT = '074004'"));
    EXPECT_EQ(QSet<QString>(linhas.begin(), linhas.end()), (QSet<QString>{"002/074001", "002/074002"}));
    // The same search again has to give all four products, which proves that the rows were
    // restored and that the two changes alone had removed 074003 and 074004.
    const QStringList depois = Linhas(Pesquisa(filial2));
    EXPECT_EQ(depois.size(), 4);
}

// The feature test is made at each build: without "SUGCOMPARA" the need routine gets no
// kind letter, and the statement still runs.
TEST_F(ConsultaSugestao, LetraDoTipoSoComAFuncionalidade)
{
    // First with the feature listed, so that the missing letter below is a result of the deleted
    // row and not of the parameters, which are the same both times.
    Pesquisa([](TParametrosSugestao&) {});
    EXPECT_TRUE(dm->qrDim_Pesquisa->SQL().Text().contains(QStringLiteral("'F', 'F', 'C')")));
    // The name is trimmed for the comparison, so a padded column value is found as well.
    Conexao()->ExecSQL(QStringLiteral("DELETE FROM ZV_FUN WHERE TRIM(NOMFUN) = 'SUGCOMPARA'"));
    TZQuery* r = Pesquisa([](TParametrosSugestao&) {});
    // Put back before the checks. They read the SQL text already held by the query, so the table
    // no longer matters to them.
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_FUN (NOMFUN) VALUES ('SUGCOMPARA')"));
    EXPECT_FALSE(r->SQL().Text().contains(QStringLiteral("'F', 'F', 'C')")));
    EXPECT_TRUE(r->SQL().Text().contains(QStringLiteral("'F', 'F') AS NUMERIC(12,4)) AS NECESS")));
    // The four rows show that the need routine also accepts the call with one argument less.
    EXPECT_EQ(r->RecordCount(), 4);
}

// The routines: PONTODEPEDIDO's five parts, CalculaPontodePedido's nine numbers, the need
// from sales, stock, keep-until date, growth and the maximum.
TEST_F(ConsultaSugestao, RotinasDoBancoDevolvemOQueAConsultaLe)
{
    const QString ponto = Conexao()
                              ->ExecSQLScalar(QStringLiteral("SELECT PONTODEPEDIDO('001','074001',0,0,'B','Y',1.645,10,2,'001',"
                                                             "TO_DATE('01/09/2026','DD/MM/YYYY'),TO_DATE('30/11/2026','DD/MM/YYYY'),"
                                                             "TO_DATE('31/01/2027','DD/MM/YYYY'),'0') FROM DUAL"))
                              .toString();
    // The later checks index the parts directly, so the count is asserted first; the message shows
    // the raw text when the routine returns something else.
    const QStringList partes = ponto.split(QLatin1Char(';'));
    ASSERT_GE(partes.size(), 5) << ponto.toStdString();
    // The period comes back with times added: from midnight of the first day to the last second of
    // the last one, so the sales of the whole final day count.
    EXPECT_EQ(partes[0].toStdString(), "01/09/2026 00:00:00");
    EXPECT_EQ(partes[1].toStdString(), "30/11/2026 23:59:59");
    EXPECT_EQ(partes[2].toStdString(), "31/01/2027");
    EXPECT_DOUBLE_EQ(partes[3].toDouble(), 10 + 7 + 3) << "delivery time plus the B and Y terms";
    EXPECT_GE(partes[4].toDouble(), 0);
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT PONTODEPEDIDO('001','074001',0,0,'A','X',1,0,0,NULL,"
                                                      "TO_DATE('01/09/2026','DD/MM/YYYY'),TO_DATE('30/11/2026','DD/MM/YYYY'),NULL,'3') FROM DUAL"))
                  .toString()
                  .section(QLatin1Char(';'), 0, 1)
                  .toStdString(),
              "01/09/2025 00:00:00;30/11/2025 23:59:59")
        << "the same period of the year before";

    // The period runs from 30 days ago to yesterday, both included. That makes the 30 days
    // expected in the last part and leaves out today, which is not over yet.
    const QString calculo =
        Conexao()
            ->ExecSQLScalar(QStringLiteral("SELECT CalculaPontodePedido(TRUNC(AGORA())-30, TRUNC(AGORA())-1, '001','074002',0,0,'001',"
                                           "5,10,20,'0',NULL,'C','T') FROM DUAL"))
            .toString();
    const QStringList n = calculo.split(QLatin1Char(';'));
    ASSERT_EQ(n.size(), 9) << calculo.toStdString();
    // 30 days of 12 to 14 a day in branch 001.
    EXPECT_GE(n[0].toDouble(), 12);
    // The first two parts are limits of the daily sales, the third is the total and the fourth the
    // total divided by the 30 days.
    EXPECT_LE(n[1].toDouble(), 14);
    EXPECT_DOUBLE_EQ(n[8].toDouble(), 30);
    EXPECT_NEAR(n[3].toDouble(), n[2].toDouble() / 30, 1e-3);
    // The arguments 5, 10 and 20 return here as minimum stock, delivery days and purchase days. At
    // a mean of 13 a day the order point is 13 * 10 + 5 = 135, the lot 13 * 20 = 260 and the last
    // sum 395. Index 5 here is part 6 for Split_Part_Number, the one the maximum stock statement
    // reads.
    EXPECT_NEAR(n[5].toDouble(), n[3].toDouble() * 10 + 5, 1e-3) << "order point";
    EXPECT_NEAR(n[6].toDouble(), n[3].toDouble() * 20, 1e-3) << "purchase lot";
    EXPECT_NEAR(n[7].toDouble(), n[5].toDouble() + n[6].toDouble(), 1e-3);

    // The need: demand over 30 days at the period's daily average, grown, less the real balance.
    const QString base = QStringLiteral("SELECT SUGESTAOCOMPRA(%1, TRUNC(AGORA())-30, TRUNC(AGORA())-1, TRUNC(AGORA())+30, "
                                        "'001','074002',0,0,'001','',%2,%3,'F','F') FROM DUAL");
    // Worked out again from the total instead of taken from n[3], so that a rounding in that part
    // is not multiplied by 30 in the expected needs.
    const double media = n[2].toDouble() / 30;
    // The three arg() calls fill, in this order, the comparison type, the growth factor and the
    // maximum. With 13 a day the need is 13 * 30 - 4 = 386, and with the factor 1.1 it is 429 - 4
    // = 425: growth applies to the demand, before the balance of 4 is taken off.
    EXPECT_NEAR(Escalar(base.arg(2).arg(1).arg(0)), media * 30 - 4, 1e-3);
    EXPECT_NEAR(Escalar(base.arg(2).arg(1.1).arg(0)), media * 30 * 1.1 - 4, 1e-3);
    // Comparison 6 leaves sales out and fills up to the maximum: 100 - 4 = 96. With a maximum of 2
    // the difference would be -2, and the routine returns 0.
    EXPECT_NEAR(Escalar(base.arg(6).arg(1).arg(100)), 100 - 4, 1e-3) << "the maximum passed";
    EXPECT_EQ(Escalar(base.arg(6).arg(1).arg(2)), 0) << "never below 0";
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT NOMEMES(2, 3) FROM DUAL")).toString().toStdString(), "Fev");
    // Parts are counted from 1, and an empty part reads as 0 instead of raising an error, so a
    // short or partly filled result does not stop the search.
    EXPECT_DOUBLE_EQ(Escalar(QStringLiteral("SELECT Split_Part_Number('1;2.5;;x', ';', 2) FROM DUAL")), 2.5);
    EXPECT_DOUBLE_EQ(Escalar(QStringLiteral("SELECT Split_Part_Number('1;2.5;;x', ';', 3) FROM DUAL")), 0);
}

// The checks of the search in their order: message, page and control.
TEST(FiltrosSugestao, CadaVerificacaoNaSuaOrdemComPaginaEControle)
{
    // A fixed "now" passed as an argument keeps the date checks independent of the calendar; this
    // test needs neither the fixture nor the database.
    const QDateTime agora(QDate(2026, 12, 15), QTime(10, 0));
    const auto valido = [] {
        // Filters that pass every check. Each case below spoils a few fields of a fresh copy, so
        // the message it gets belongs to that change alone.
        TFiltrosSugestao f;
        f.TipoComparacao = 0;
        f.ManterEstoqueAte = QDate(2027, 1, 31);
        f.Crescimento = QStringLiteral("0");
        f.TipoSaldo = 2;
        f.HoraVendasDe = QStringLiteral("00:00");
        f.HoraVendasAte = QStringLiteral("23:59");
        f.Preco1 = QStringLiteral("Tabela varejo");
        f.Preco2 = QStringLiteral("Tabela varejo");
        return f;
    };
    // The message, the page and the control name are all compared exactly, because together they
    // tell the form what to show and where to put the focus.
    struct Caso {
        const char* nome;
        std::function<void(TFiltrosSugestao&)> ajusta;
        const char* mensagem;
        int pagina;
        const char* controle;
    };
    const std::vector<Caso> casos{
        {"sem comparação", [](auto& f) { f.TipoComparacao = -1; }, "Selecione o Tipo de Comparação.", 0, "Cmbcomparativo"},
        {"máximo fora da compra",
         [](auto& f) {
             // This case also lacks the balance type and the supplier that the maximum needs, so
             // the message shows that the kind of suggestion is checked before both.
             f.TipoComparacao = 6;
             f.Modo = skReposicao;
         },
         "Tipo de Comparação inválido para o Tipo de Sugestão.", 0, "Cmbcomparativo"},
        {"giro com -1",
         [](auto& f) {
             f.ExibeGiro = true;
             f.Meses = -1;
         },
         "Indique o número de meses para a apresentação das vendas, entre 0 e 13.", 0, "seMeses"},
        {"sem manter até", [](auto& f) { f.ManterEstoqueAte = QDate(); }, "Informe a Data em Manter Estoque Até.", 0, "DtEstoque"},
        {"manter até no passado", [](auto& f) { f.ManterEstoqueAte = QDate(2026, 12, 14); },
         "A Data em Manter Estoque Até deve ser maior ou igual a data de hoje.", 0, "DtEstoque"},
        {"crescimento inválido", [](auto& f) { f.Crescimento = QStringLiteral(",,"); },
         "Crescimento das vendas deve ser um número válido.", 0, "edCrescimento"},
        {"sem saldo", [](auto& f) { f.TipoSaldo = -1; }, "Selecione o Tipo de Saldo.", 0, "CmbSaldo"},
        {"hora de inválida",
         [](auto& f) {
             // Both sales dates are set because the hours are only checked when the window is in
             // use; with a single date the window stays off.
             f.VendasDe = QDate(2026, 12, 1);
             f.VendasAte = QDate(2026, 12, 2);
             f.HoraVendasDe = QStringLiteral("25:00");
         },
         "Campo Hora De é inválido em Vendas Efetuadas.", 0, "edHorDe"},
        {"hora até inválida",
         [](auto& f) {
             f.VendasDe = QDate(2026, 12, 1);
             f.VendasAte = QDate(2026, 12, 2);
             f.HoraVendasAte = QStringLiteral("12:61");
         },
         "Campo Hora Até é inválido em Vendas Efetuadas.", 0, "edHorAte"},
        {"sazonalidade sem período", [](auto& f) { f.TipoComparacao = 4; },
         "Período a ser Avaliado é obrigatório para os seguintes comparativos: \r\n- Média do Periodo Anterior\r\n- Sazonalidade",
         0, "dtProporcionalIni"},
        {"máximo sem PP",
         [](auto& f) {
             // The supplier is missing here as well, so this message shows the balance type being
             // checked first. The keep-until date is cleared to show that comparison 6 does not
             // ask for it.
             f.TipoComparacao = 6;
             f.ManterEstoqueAte = QDate();
         },
         "Saldo deve ser \"Ponto de Pedido (Somente se atingiu o Ponto do Pedido)\" para comparativo por Estoque Máximo.", 0,
         "CmbSaldo"},
        {"máximo sem fornecedor",
         [](auto& f) {
             f.TipoComparacao = 6;
             f.TipoSaldo = 1;
         },
         "Obrigatório filtrar Fornecedor para comparativo por Estoque Máximo.", 1, "CheckBoxFornecedor"},
        {"início hoje",
         [](auto& f) {
             // The start has to be before today, while an end equal to today is allowed; with both
             // on the 15th it is the start that is refused.
             f.PeriodoInicio = QDate(2026, 12, 15);
             f.PeriodoFim = QDate(2026, 12, 15);
         },
         "A data inicial do Período a ser Avaliado deve ser menor que a data de hoje.", 0, "dtProporcionalIni"},
        {"fim amanhã",
         [](auto& f) {
             f.PeriodoInicio = QDate(2026, 12, 1);
             f.PeriodoFim = QDate(2026, 12, 16);
         },
         "A data final do Período a ser Avaliado deve ser menor ou igual a hoje.", 0, "dtProporcionalFim"},
        {"só o fim", [](auto& f) { f.PeriodoFim = QDate(2026, 12, 1); }, "Informe a data inicial do Período a ser Avaliado.", 0,
         "dtProporcionalIni"},
        {"só o início", [](auto& f) { f.PeriodoInicio = QDate(2026, 12, 1); }, "Informe a data final do Período a ser Avaliado.",
         0, "dtProporcionalFim"},
        {"início depois do fim",
         [](auto& f) {
             // Both days lie in the past, so the single-date checks pass and only the order of the
             // two is wrong.
             f.PeriodoInicio = QDate(2026, 12, 10);
             f.PeriodoFim = QDate(2026, 12, 5);
         },
         "A data final do Período a ser Avaliado deve ser maior que a data inicial.", 0, "dtProporcionalFim"},
        {"filial vazia", [](auto& f) { f.Filial = true; }, "Selecione a Filial.", 0, "ComboFil"},
        {"produtor incompleto",
         [](auto& f) {
             // Half a key counts as no key: the branch alone is refused with the same message a
             // missing producer would get.
             f.Produtor = true;
             f.FilMar = QStringLiteral("001");
         },
         "Selecione dados completos para Produtor.", 1, "ComboDlgMarca"},
        {"fornecedor incompleto", [](auto& f) { f.Fornecedor = true; }, "Selecione dados completos para Fornecedor.", 1,
         "ComboDlgFornecedor"},
        {"classificação incompleta", [](auto& f) { f.Classificacao = true; }, "Selecione dados completos para Classificação.", 1,
         "cbdSeqcla"},
        {"hora desde inválida",
         [](auto& f) {
             f.Desde = QDate(2026, 12, 1);
             f.HoraDesde = QStringLiteral("99:99");
         },
         "Hora inválida em Quantidade Vendida Desde.", 2, "edHorDesde"},
        {"ordem sem início", [](auto& f) { f.OrdemFornecedor = true; }, "Ordem de Fornecedor inicial deve ser preenchida.", 2,
         "edOrdFornecedor_de"},
        {"ordem sem fim",
         [](auto& f) {
             f.OrdemFornecedor = true;
             f.OrdemDe = QStringLiteral("3");
         },
         "Ordem de Fornecedor final deve ser preenchida.", 2, "edOrdFornecedor_ate"},
        {"ordem invertida",
         [](auto& f) {
             // 30 and 4 tell a numeric comparison from a textual one: as text "30" comes before
             // "4" and the range would be accepted.
             f.OrdemFornecedor = true;
             f.OrdemDe = QStringLiteral("30");
             f.OrdemAte = QStringLiteral("4");
         },
         "O Valor inicial de Ordem Fornecedor não pode ser superior ao valor de Ate.", 2, "edOrdFornecedor_de"},
        {"sem 1º preço", [](auto& f) { f.Preco1.clear(); }, "O 1º Preço de Venda deve ser preenchido.", 2, "luTPR1"},
        {"sem 2º preço", [](auto& f) { f.Preco2.clear(); }, "O 2º Preço de Venda deve ser preenchido.", 2, "luTPR2"},
    };
    for (const Caso& c : casos) {
        // A new valid set for each case, so a failure in one does not hide or cause another.
        TFiltrosSugestao f = valido();
        c.ajusta(f);
        const TVerificacaoSugestao v = ValidaFiltrosSugestao(f, agora);
        EXPECT_EQ(v.Mensagem.toStdString(), c.mensagem) << c.nome;
        EXPECT_EQ(v.Pagina, c.pagina) << c.nome;
        EXPECT_EQ(v.Controle.toStdString(), c.controle) << c.nome;
    }

    // Accepted: the giro unticked with -1; a period ending today; the maximum without dates;
    // one sales date only leaves the window off.
    TFiltrosSugestao f = valido();
    // The period ends on the day of agora, the last day allowed. The lone sales date is accepted
    // without a message and is ignored, which JanelaVendas being false shows.
    f.PeriodoInicio = QDate(2026, 12, 1);
    f.PeriodoFim = QDate(2026, 12, 15);
    f.VendasDe = QDate(2026, 12, 1);
    f.Desde = QDate(2026, 12, 10);
    f.HoraDesde = QStringLiteral("08:30");
    TVerificacaoSugestao v = ValidaFiltrosSugestao(f, agora);
    EXPECT_TRUE(v.Mensagem.isEmpty()) << v.Mensagem.toStdString();
    EXPECT_FALSE(v.JanelaVendas);
    // Date and typed hour are joined in the DD/MM/YYYY HH:MM:SS form that the statement's
    // parameters use, with the seconds filled in as 00.
    EXPECT_EQ(v.Desde.toStdString(), "10/12/2026 08:30:00");
    EXPECT_EQ(v.Agora.toStdString(), "15/12/2026 10:00:00");
    // Starts over from a valid set, so the period and the date set above do not influence the
    // window checks.
    f = valido();
    f.VendasDe = QDate(2026, 12, 1);
    f.VendasAte = QDate(2026, 12, 2);
    f.HoraVendasDe = QStringLiteral("08:15");
    f.HoraVendasAte = QStringLiteral("18:30");
    f.Crescimento = QStringLiteral("2,5");
    v = ValidaFiltrosSugestao(f, agora);
    EXPECT_TRUE(v.JanelaVendas);
    EXPECT_EQ(v.VendasDe.toStdString(), "01/12/2026 08:15:00");
    // The end of the window gets 59 seconds and the start 00, so sales made during the minute
    // 18:30 are still inside.
    EXPECT_EQ(v.VendasAte.toStdString(), "02/12/2026 18:30:59");
    // The growth is typed as text with a decimal comma and comes back as a number: "2,5" gives
    // 2.5.
    EXPECT_DOUBLE_EQ(v.Crescimento, 2.5);
    f = valido();
    // The maximum is accepted with no keep-until date and no period, provided that the balance
    // type is 1 and the supplier has both branch and code; the two refused cases above each lack
    // one of these.
    f.TipoComparacao = 6;
    f.ManterEstoqueAte = QDate();
    f.TipoSaldo = 1;
    f.Fornecedor = true;
    f.FilFor = QStringLiteral("001");
    f.CodFor = QStringLiteral("   401");
    EXPECT_TRUE(ValidaFiltrosSugestao(f, agora).Mensagem.isEmpty());
}

} // namespace
