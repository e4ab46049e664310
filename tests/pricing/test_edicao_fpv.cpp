// The work on the loaded price formation rows, on the real server: each typed value with its
// checks and undo, one accepted row per grade item and table across documents, the marking
// menus of both columns, the suggestions, the registered markup, the programming into TW_PRE,
// ZV_PRE and ZV_GRA (every variant, a zero price, a database error), and the printed report.
#include "ZVDFMCPRE.h"
#include "ZVRFMCPRE.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUEdicaoFPV.h"
#include "ZVUFNGER.h"
#include "ZVUJanelaFPV.h"
#include "ZVUMPBem.h"
#include "ZVUMensagem.h"
#include "ZVUSQLAD.h"
#include "ZVUSessao.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

// googletest finds a printer by argument-dependent lookup, so this stands in the global namespace
// beside QString; inside the unnamed namespace below it would not be picked up. The quotes make
// blanks visible in a failed check, for instance the single space of an unaccepted row.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Two kettles bought from one supplier. The coffee maker (accepts psychological prices) was
// bought twice (two documents) and is priced in table 1 (no multiplier) and table 2
// (multiplier 1.5, current price 10: sold at a loss); the kettle (no psychological price) once,
// in table 1. Five blenders, one purchase, in both tables: ten rows of ten item-table pairs.
const char* const kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, CODNCM, ORIPRO, VENPIS, VENCOF)
SELECT '001', P.CODMAT, P.DESMAT || ' FPV', P.DESMAT, 'FPV', P.REF, '0', 1, '85167100', '0', 1.65, 7.6
  FROM (VALUES ('098511', 'CAFETEIRA', 'EDFA'), ('098512', 'CHALEIRA', 'EDFB'), ('098521', 'LIQUIDIFICADOR 1', 'EDL1'),
               ('098522', 'LIQUIDIFICADOR 2', 'EDL2'), ('098523', 'LIQUIDIFICADOR 3', 'EDL3'),
               ('098524', 'LIQUIDIFICADOR 4', 'EDL4'), ('098525', 'LIQUIDIFICADOR 5', 'EDL5')) P (CODMAT, DESMAT, REF);
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ITEDIV, ITESUB, ORDDIV, ORDSUB,
                    PREPSI, PERLUC, MARKUP)
SELECT FILMAT, CODMAT, 0, 0, REFBAS, '001', 1, 'T', 'UNICA', 'UNICO', 1, 1,
       CASE WHEN CODMAT = '098512' THEN 'F' ELSE 'T' END, 20, 40
  FROM ZV_PRO WHERE CODMAT LIKE '0985%';
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, MULTIP, PERLUC, MARKUP)
SELECT FILMAT, CODMAT, 0, 0, '001', T.CODPRE, CASE WHEN T.CODPRE = 2 THEN 10 ELSE 150 END, T.MULTIP, 20, 40
  FROM ZV_PRO CROSS JOIN (VALUES (1, 1.0), (2, 1.5)) T (CODPRE, MULTIP)
 WHERE CODMAT LIKE '0985%' AND NOT (CODMAT = '098512' AND T.CODPRE = 2);
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR)
SELECT FILMAT, CODMAT, 0, 0, '001', '   401' FROM ZV_PRO WHERE CODMAT LIKE '0985%';
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, VLRLIQ) VALUES
    ('001', '     98511', '001', '   401', '1', NULL, '    98511', 'C', 'A', CURRENT_DATE - 1, CURRENT_DATE - 1, 100),
    ('001', '     98512', '001', '   401', '1', NULL, '    98512', 'C', 'A', CURRENT_DATE, CURRENT_DATE, 310),
    ('001', '     98520', '001', '   401', '1', NULL, '    98520', 'C', 'A', CURRENT_DATE, CURRENT_DATE, 500);
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, SITMOV) VALUES
    ('001', '     98511', 1, '001', '098511', 0, 0, 1, 100, 'N'),
    ('001', '     98512', 1, '001', '098511', 0, 0, 1, 110, 'N'),
    ('001', '     98512', 2, '001', '098512', 0, 0, 2, 200, 'N');
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, SITMOV)
SELECT '001', '     98520', ROW_NUMBER() OVER (ORDER BY CODMAT), '001', CODMAT, 0, 0, 1, 100, 'N'
  FROM ZV_PRO WHERE CODMAT LIKE '09852%';
)SQL";

// The rows of the two kettles, in this order: the coffee maker of the first purchase in
// tables 1 and 2, of the second purchase in tables 1 and 2, and the kettle (table 1).
enum { kDoc1Tab1, kDoc1Tab2, kDoc2Tab1, kDoc2Tab2, kChaleira };

// Stands in for the window that TEdicaoFPV asks for its settings while it calculates. The answers
// are fixed, so a price in these tests depends on the fixture rows and the typed values, not on
// the state of a form.
class TJanelaEdicaoTeste : public IJanelaFPV {
public:
    explicit TJanelaEdicaoTeste(TZQuery& prePsi) : m_prePsi(prePsi) {}
    TMPBem mpb{QString(), QString(), QStringLiteral("PG"), QString(), QString()};
    TMPBem* ClassificadorMPBem() override { return &mpb; }
    bool AplicaMPBem() override { return false; }
    bool PisCofinsSemIcms() override { return false; }
    QString PrePsiUtiliza() override { return QStringLiteral("T"); }
    TZQuery& qr_PrePsi() override { return m_prePsi; }

private:
    // Only a reference to a query of the data module, so the data module must outlive this object.
    TZQuery& m_prePsi;
};

// The figures of a row a typed value changes.
struct TFiguras {
    // Figuras fills this by position, so the order must stay EDPRECAL, EDPERLUC, MARKUPCAL,
    // EDPREMUL. All four are doubles, so a swapped pair would still compile and compare the wrong
    // figures.
    double preco, lucro, markup, multiplicado;
};

// Expected prices and markups are rounded to four decimals like the row's own fields, which lets
// the tests compare them with EXPECT_DOUBLE_EQ instead of a tolerance.
double R4(double v) { return ArredondaValor(v, 4); }

} // namespace

class EdicaoFPV : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        // The base class goes first because the fixture is loaded into s_banco. This runs once for
        // a suite, not for each test, and ProgramacaoFPV inherits it. Tests of one suite therefore
        // share the tables, and whatever one of them commits is seen by the next.
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromLatin1(kFixture));
    }
    void SetUp() override
    {
        // The branch and the user are globals that end up in the programmed rows:
        // CadaVarianteDeProgramar expects them there as "001" and "  7", with the blanks in front.
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  7");
        // Replaces the dialogs. Each message is recorded first, then aoMostrar may look at the
        // rows while the message is still up, and only then is it answered. Type 3 is a question
        // and gets resposta; the other types get idOK.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            if (aoMostrar)
                aoMostrar(m);
            return m.tipo == 3 ? resposta : int(idOK);
        });
        // The window keeps a reference to a query of dm, so dm has to exist first. No rows are
        // loaded here: a test calls Abre when it needs them, and SemPesquisaNadaAProgramar relies
        // on their absence.
        dm = std::make_unique<TdmFmcPre>(nullptr, Conexao());
        janela = std::make_unique<TJanelaEdicaoTeste>(*dm->qr_PrePsi);
    }
    void TearDown() override
    {
        // The message handler captures this fixture object, so it must be taken out before the
        // object goes away. The printer answer is reset as well, since it is set globally and
        // would otherwise carry over into the next test.
        DefineRespostaMensagens(nullptr);
        DefineTesteImpressoraFormacaoPreco(nullptr);
    }

    // The purchases of the given products, prepared from the registered profit.
    void Abre(const char* produtos = "'098511', '098512'")
    {
        // Loading and calculating are two steps. The query brings the purchase rows, and
        // RecalculaTodas then fills the edited figures from the registered profit. The ORDER BY is
        // what makes the row constants valid: purchase, then product, then price table.
        dm->AbreItensCompra(TdmFmcPre::oCompra, 'L', [produtos](TSqlAdd& sql) {
            // The list goes into the IN clause as it stands, so the caller supplies the SQL quotes
            // and commas.
            sql.AdicionaLinha(QStringLiteral("AND FPV.CODMAT IN (%1)").arg(QLatin1String(produtos)));
            sql.AdicionaLinha(QStringLiteral("ORDER BY FPV.SEQUEN, FPV.CODMAT, FPV.CODPRE"));
        });
        TEdicaoFPV::RecalculaTodas(Linhas(), *janela, 'L');
    }
    TZQuery& Linhas() { return *dm->qrDin_ItensCompra; }
    TZField& F(const char* campo) { return Linhas().FieldByName(QLatin1String(campo)); }
    double Real(const char* campo) { return F(campo).AsFloat(); }
    double Real(int linha, const char* campo)
    {
        // Reads another row for the length of this scope and leaves the current record where it
        // is. Tests that check RecNo after reading several rows depend on that.
        TZQuery::LeituraLinha leitura(Linhas(), linha);
        return Real(campo);
    }
    // Row numbers in these tests count from 0, while RecNo counts from 1.
    void Vai(int linha) { Linhas().SetRecNo(linha + 1); }
    TFiguras Figuras(int linha)
    {
        TZQuery::LeituraLinha leitura(Linhas(), linha);
        return {Real("EDPRECAL"), Real("EDPERLUC"), Real("MARKUPCAL"), Real("EDPREMUL")};
    }
    // A value typed into a cell of a row, as the grid hands it over.
    void Digita(int linha, const char* campo, const QVariant& valor, char origem = 'L')
    {
        // The order matters: the row is made current, put into edit state and given the raw value,
        // and only then does CampoAlterado apply the rules. It also ends the edit, so the dataset
        // is back in browse state afterwards. The origin tells how a refused row is prepared
        // again: 'L' from the profit, 'M' from the markup.
        Vai(linha);
        Linhas().Edit();
        F(campo).SetValue(valor);
        TEdicaoFPV::CampoAlterado(Linhas(), *janela, origem, QString::fromLatin1(campo));
    }
    // One character per row of a column ("A" / " " as "A" / "-").
    QString Coluna(const char* campo)
    {
        QString r;
        // Reads the values by row and column index, so the current record does not move. With
        // one-character fields the result has one position per row: "-AA--" means that only the
        // third and second rows are marked, counted as kDoc2Tab1 and kDoc1Tab2.
        const int c = Linhas().IndiceCampo(QLatin1String(campo));
        for (int i = 0; i < Linhas().RecordCount(); ++i) {
            const QString v = Linhas().ValorLinha(i, c).toString().trimmed();
            r += v.isEmpty() ? QStringLiteral("-") : v;
        }
        return r;
    }
    // Sets a column of every row as the string gives it, without any rule.
    void DefineColuna(const char* campo, const QString& valores)
    {
        // Writes straight to the field without CampoAlterado, so it can set up states that typing
        // would not leave behind. It covers as many rows as the string has characters and stops on
        // the last of them, which is why callers position the dataset again.
        for (int i = 0; i < valores.size(); ++i) {
            Vai(i);
            Linhas().Edit();
            F(campo).SetAsString(valores[i] == QLatin1Char('-') ? QStringLiteral(" ") : QString(valores[i]));
            Linhas().Post();
        }
    }
    void SemSugestao(int linha)
    {
        // PRESUG is read-only, so it is opened just for the Clear and locked again before the
        // Post. The code under test then meets the field in its usual state, only empty.
        Vai(linha);
        Linhas().Edit();
        F("PRESUG").ReadOnly = false;
        F("PRESUG").Clear();
        F("PRESUG").ReadOnly = true;
        Linhas().Post();
    }
    QStringList Textos() const
    {
        QStringList r;
        for (const TMensagemMostrada& m : mensagens)
            r << m.mensagem;
        return r;
    }
    QVariant Escalar(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    // Declared before janela on purpose. Members are destroyed in reverse order, so the window
    // stub goes first and its reference into dm never dangles.
    std::unique_ptr<TdmFmcPre> dm;
    std::unique_ptr<TJanelaEdicaoTeste> janela;
    // Grows over the whole test. Abre does not empty it, so a test clears it just before the call
    // whose messages it wants to count.
    QList<TMensagemMostrada> mensagens;
    // Called while a message is being shown. It is the only way here to see the row in the middle
    // of an edit, after the value was refused and before the row is prepared again.
    std::function<void(const TMensagemMostrada&)> aoMostrar;
    int resposta = idYes;
};

TEST_F(EdicaoFPV, LinhasNaOrdemDoRoteiro)
{
    // The other tests address rows by the constants above, so this one pins down the order they
    // rest on. If it fails, failures elsewhere may only mean that they looked at the wrong row.
    Abre();
    ASSERT_EQ(Linhas().RecordCount(), 5);
    const char* esperadas[] = {"98511 098511 1", "98511 098511 2", "98512 098511 1", "98512 098511 2", "98512 098512 1"};
    for (int i = 0; i < 5; ++i) {
        TZQuery::LeituraLinha leitura(Linhas(), i);
        EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(F("SEQUEN").AsString().trimmed(), F("CODMAT").AsString(),
                                               F("CODPRE").AsString()),
                  QLatin1String(esperadas[i]));
        // Prepared from the registered profit, each with a positive price.
        EXPECT_EQ(Real("EDPERLUC"), 20);
        EXPECT_GT(Real("EDPRECAL"), 0);
        // Only the kettle has PREPSI 'F' in the fixture, and it is the only row without a
        // suggestion. The tests on ACASUG build on this difference.
        EXPECT_EQ(F("PRESUG").IsNull(), i == kChaleira);
    }
}

// Each typed value: what follows from it, or its message and the row prepared again.
TEST_F(EdicaoFPV, ValoresDigitadosEDesfaz)
{
    const QString semLucro = QString::fromUtf8(
        "Não é possível calcular preço com essa margem de lucro.\r\nAs alterações neste registro serão desfeitas.");
    // One typed value and its outcome. antes runs with the row already in edit state, before the
    // value is typed; confere runs afterwards with the same row still current, so it can use Real
    // and F directly. With refeita the four figures must equal those the row had right after Abre.
    struct Caso {
        const char* nome;
        int linha;
        char origem;
        const char* campo;
        QVariant valor;
        QString mensagem;                  // empty: none
        bool refeita;                      // the row as its origin prepares it
        std::function<void()> antes;       // set-up of the row
        std::function<void(const TFiguras& preparada)> confere;
    };
    // The cases cover the ways a value is refused. A markup of 100 would mean dividing the base by
    // 1 - 100/100, which is zero, and a profit of 150 percent leaves no price that could yield it.
    // In both the user gets a message and the row returns to its prepared figures.
    const std::vector<Caso> casos = {
        {"preço: lucro e markup seguem", kDoc2Tab1, 'L', "EDPRECAL", 300, {}, false, nullptr,
         [&](const TFiguras& p) {
             // Table 1 has multiplier 1, so the price and the multiplied price are equal. Markup
             // here is a share of the price and not of the cost: a base of 180 with price 300
             // would give (300 - 180) / 300 * 100 = 40.
             EXPECT_EQ(Real("EDPRECAL"), 300);
             EXPECT_EQ(Real("EDPREMUL"), 300);
             EXPECT_DOUBLE_EQ(Real("MARKUPCAL"), R4((300 - Real("VLRMRK")) / 300 * 100));
             EXPECT_GT(Real("EDPERLUC"), p.lucro);
             EXPECT_NEAR(Real("EDPERLUC"), Real("VLRLUC") / 300 * 100, 0.001);
         }},
        {"preço na tabela com multiplicador", kDoc2Tab2, 'L', "EDPRECAL", 150, {}, false, nullptr,
         [&](const TFiguras&) {
             EXPECT_EQ(Real("EDPRECAL"), 150);
             // 150 typed as the price, times the multiplier 1.5 of table 2, gives 225. The typed
             // value itself is not multiplied.
             EXPECT_EQ(Real("EDPREMUL"), 225);
         }},
        {"preço -5: zero e refeita pelo lucro", kDoc2Tab1, 'L', "EDPRECAL", -5, QString::fromUtf8("Informe preço maior que zero."),
         true, nullptr, nullptr},
        {"preço -5: refeita pelo markup", kDoc2Tab1, 'M', "EDPRECAL", -5, QString::fromUtf8("Informe preço maior que zero."),
         false, nullptr,
         [&](const TFiguras&) {
             // With origin 'M' the refused row is rebuilt from the registered markup of 40, so the
             // price is the base divided by 1 - 0.40. That differs from the figures Abre prepared
             // from the profit, hence refeita is false for this case.
             EXPECT_EQ(Real("MARKUPCAL"), 40);
             EXPECT_DOUBLE_EQ(Real("EDPRECAL"), R4(Real("VLRMRK") / 0.6));
         }},
        {"lucro 30", kDoc2Tab1, 'L', "EDPERLUC", 30, {}, false, nullptr,
         [&](const TFiguras& p) {
             EXPECT_EQ(Real("EDPERLUC"), 30);
             EXPECT_GT(Real("EDPRECAL"), p.preco);
             EXPECT_DOUBLE_EQ(Real("MARKUPCAL"), R4((Real("EDPRECAL") - Real("VLRMRK")) / Real("EDPRECAL") * 100));
         }},
        {"lucro sem preço", kDoc2Tab1, 'L', "EDPERLUC", 150, semLucro, true, nullptr, nullptr},
        {"markup 100", kDoc2Tab1, 'L', "MARKUPCAL", 100, QString::fromUtf8("Não foi possível calcular preço para esse markup."),
         true, nullptr, nullptr},
        {"markup 50", kDoc2Tab1, 'L', "MARKUPCAL", 50, {}, false, nullptr,
         [&](const TFiguras&) {
             EXPECT_EQ(Real("MARKUPCAL"), 50);
             // A markup of 50 makes the base half of the price, so the price is twice VLRMRK,
             // rounded to four decimals.
             EXPECT_DOUBLE_EQ(Real("EDPRECAL"), R4(Real("VLRMRK") / 0.5));
         }},
        {"markup sem base: preço zero", kDoc2Tab1, 'L', "MARKUPCAL", 30,
         QString::fromUtf8("Esse markup gerou preço menor ou igual a zero."), false,
         [&] { F("VLRMRK").SetValue(0); },
         [&](const TFiguras& p) {
             // With the base set to zero a markup of 30 gives 0 / 0.7 = 0, which is refused, and
             // the price and the 20 percent profit come back. The markup is not compared, because
             // the base it is figured from was changed for this case.
             EXPECT_EQ(Real("EDPRECAL"), p.preco);
             EXPECT_EQ(Real("EDPERLUC"), 20);
         }},
        {"preço multiplicado fica como digitado", kDoc2Tab2, 'L', "EDPREMUL", 999, {}, false, nullptr,
         [&](const TFiguras& p) {
             // The link runs one way: a new price changes the multiplied price, but a typed
             // multiplied price does not work back to the price.
             EXPECT_EQ(Real("EDPREMUL"), 999);
             EXPECT_EQ(Real("EDPRECAL"), p.preco);
         }},
        {"acatar sem preço psicológico", kChaleira, 'L', "ACASUG", "T",
         QString::fromUtf8("O produto selecionado não aceita preço psicológico."), true, nullptr,
         [&](const TFiguras&) { EXPECT_EQ(F("ACASUG").AsString(), "F"); }},
        {"acatar sem sugestão", kDoc2Tab1, 'L', "ACASUG", "T", QString::fromUtf8("Não há sugestão para o item selecionado."), true,
         [&] {
             // The field is unlocked here and stays so while the value is typed; the loop locks it
             // again for every case after Digita.
             F("PRESUG").ReadOnly = false;
             F("PRESUG").Clear();
         },
         [&](const TFiguras&) { EXPECT_EQ(F("ACASUG").AsString(), "F"); }},
        {"acatar com sugestão", kDoc2Tab1, 'L', "ACASUG", "T", {}, true, nullptr,
         [&](const TFiguras&) { EXPECT_EQ(F("ACASUG").AsString(), "T"); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Loading again for each case undoes the edits of the one before, so the cases do not
        // depend on their order.
        Abre();
        const TFiguras preparada = Figuras(caso.linha);
        mensagens.clear();
        // Stays at -1 if no message appears, so the check for 0 below also fails when the message
        // was never shown.
        double precoNaMensagem = -1;
        aoMostrar = [&](const TMensagemMostrada&) { precoNaMensagem = Real("EDPRECAL"); };
        if (caso.antes) {
            Vai(caso.linha);
            Linhas().Edit();
            caso.antes();
        }
        Digita(caso.linha, caso.campo, caso.valor, caso.origem);
        aoMostrar = nullptr;
        F("PRESUG").ReadOnly = true;
        // Whether the value was taken or refused, the edit must be closed and the same row still
        // current. The grid would otherwise jump to another line, and the checks below would read
        // the wrong row.
        EXPECT_EQ(Linhas().State(), TZDataSetState::dsBrowse);
        EXPECT_EQ(Linhas().RecNo(), caso.linha + 1);
        if (caso.mensagem.isEmpty()) {
            EXPECT_TRUE(mensagens.isEmpty()) << Textos().join('|').toStdString();
        } else {
            ASSERT_EQ(mensagens.size(), 1);
            EXPECT_EQ(mensagens[0].mensagem, caso.mensagem);
            EXPECT_EQ(mensagens[0].titulo, "Aviso");
            EXPECT_EQ(mensagens[0].tipo, 1);
        }
        // The price is already 0 when the message appears, although -5 was typed; the row is
        // prepared again only after the message. The final figures alone would not show this.
        if (QLatin1String(caso.campo) == QLatin1String("EDPRECAL") && caso.valor.toDouble() < 0) {
            EXPECT_EQ(precoNaMensagem, 0);
        }
        if (caso.refeita) {
            const TFiguras f = Figuras(caso.linha);
            // Exact comparison is intended: the same calculation on the same inputs has to give
            // the same double.
            EXPECT_EQ(f.preco, preparada.preco);
            EXPECT_EQ(f.lucro, preparada.lucro);
            EXPECT_EQ(f.markup, preparada.markup);
            EXPECT_EQ(f.multiplicado, preparada.multiplicado);
        }
        if (caso.confere)
            caso.confere(preparada);
    }
}

TEST_F(EdicaoFPV, DesfazVoltaALinhaPreparada)
{
    Abre();
    const TFiguras preparada = Figuras(kDoc2Tab2);
    // Three separate edits, each closed by CampoAlterado, so the undo has to restore more than the
    // last one: the price with its followers, the taken suggestion and the accepted mark.
    Digita(kDoc2Tab2, "EDPRECAL", 150);
    Digita(kDoc2Tab2, "ACASUG", "T");
    Digita(kDoc2Tab2, "ALTERADO", "A");
    ASSERT_EQ(Real("EDPRECAL"), 150);
    TEdicaoFPV::DesfazLinha(Linhas(), *janela, 'L');
    EXPECT_EQ(Linhas().State(), TZDataSetState::dsBrowse);
    EXPECT_EQ(F("ALTERADO").AsString(), " ");
    EXPECT_EQ(F("ACASUG").AsString(), "F");
    const TFiguras f = Figuras(kDoc2Tab2);
    EXPECT_EQ(f.preco, preparada.preco);
    EXPECT_EQ(f.lucro, 20);
    EXPECT_EQ(f.markup, preparada.markup);
    EXPECT_EQ(f.multiplicado, preparada.multiplicado);
    EXPECT_TRUE(mensagens.isEmpty());
}

// Accepting a row drops the acceptance of the same item and table in other documents only.
TEST_F(EdicaoFPV, UmAceitoPorItemETabelaEntreDocumentos)
{
    Abre();
    // Two tables of one document may be accepted together, because the rule looks at the pair of
    // item and table. Accepting table 1 in the second purchase then drops table 1 of the first and
    // leaves its table 2 alone.
    Digita(kDoc1Tab1, "ALTERADO", "A");
    Digita(kDoc1Tab2, "ALTERADO", "A");
    EXPECT_EQ(Coluna("ALTERADO"), "AA---");
    EXPECT_TRUE(TEdicaoFPV::HaLinhaAceita(Linhas()));
    Digita(kDoc2Tab1, "ALTERADO", "A");
    EXPECT_EQ(Coluna("ALTERADO"), "-AA--");
    // Dropping the other acceptance means editing another row, yet the user must still be on the
    // row just accepted.
    EXPECT_EQ(Linhas().RecNo(), kDoc2Tab1 + 1);
    Digita(kChaleira, "ALTERADO", "A");
    EXPECT_EQ(Coluna("ALTERADO"), "-AA-A");
    Digita(kDoc1Tab1, "ALTERADO", "A");
    EXPECT_EQ(Coluna("ALTERADO"), "AA--A");
    // A single space withdraws an acceptance. The second purchase lost its mark just above, so
    // these three edits leave no row accepted.
    Digita(kDoc1Tab1, "ALTERADO", " ");
    Digita(kDoc1Tab2, "ALTERADO", " ");
    Digita(kChaleira, "ALTERADO", " ");
    EXPECT_FALSE(TEdicaoFPV::HaLinhaAceita(Linhas()));
}

TEST_F(EdicaoFPV, MenusDeMarcacaoDasDuasColunas)
{
    using C = TEdicaoFPV::TColuna;
    const std::function<void(TZQuery&, C)> marca = TEdicaoFPV::Marca, desmarca = TEdicaoFPV::Desmarca,
                                           inverte = TEdicaoFPV::Inverte;
    struct Caso {
        const char* nome;
        C coluna;
        std::function<void(TZQuery&, C)> acao;
        const char* antes;
        const char* depois;
        int semSugestao; // a row whose suggestion is gone (-1: none)
    };
    // In the strings each position is a row in the order of the constants. Inverting "A---A" would
    // give "-AAA-", but the second and fourth rows are the same item in table 2, so only the later
    // one stays and the result is "--AA-".
    const std::vector<Caso> casos = {
        // Of two documents of one item and table the later row stays accepted.
        {"marcar aceitar", C::cAceitar, marca, "-----", "--AAA", -1},
        {"marcar aceitar com aceitos do primeiro documento", C::cAceitar, marca, "AA---", "--AAA", -1},
        {"marcar aceitar com o último já aceito", C::cAceitar, marca, "---A-", "--AAA", -1},
        {"desmarcar aceitar", C::cAceitar, desmarca, "A-AAA", "-----", -1},
        {"inverter aceitar", C::cAceitar, inverte, "A---A", "--AA-", -1},
        {"inverter aceitar sem nenhum", C::cAceitar, inverte, "-----", "--AAA", -1},
        // Only where the product takes a psychological price and the row has a suggestion.
        {"marcar acatar", C::cAcatar, marca, "FFFFF", "TTTTF", -1},
        {"marcar acatar sem sugestão numa linha", C::cAcatar, marca, "FFFFF", "TTFTF", kDoc2Tab1},
        {"desmarcar acatar", C::cAcatar, desmarca, "TFTFF", "FFFFF", -1},
        {"inverter acatar", C::cAcatar, inverte, "TFFFF", "FTTTF", kChaleira},
        {"inverter acatar sem sugestão", C::cAcatar, inverte, "FTFFF", "TFFTF", kDoc2Tab1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Abre();
        const char* campo = caso.coluna == C::cAceitar ? "ALTERADO" : "ACASUG";
        DefineColuna(campo, QString::fromLatin1(caso.antes));
        if (caso.semSugestao >= 0)
            SemSugestao(caso.semSugestao);
        // DefineColuna and SemSugestao move the current record. It is placed on a row in the
        // middle so that the check below can tell whether the action, which walks through the
        // rows, puts it back.
        Vai(kDoc1Tab2);
        caso.acao(Linhas(), caso.coluna);
        EXPECT_EQ(Coluna(campo), QLatin1String(caso.depois));
        EXPECT_EQ(Linhas().RecNo(), kDoc1Tab2 + 1);
        EXPECT_EQ(Linhas().State(), TZDataSetState::dsBrowse);
        // The other column is left alone.
        EXPECT_EQ(Coluna(caso.coluna == C::cAceitar ? "ACASUG" : "ALTERADO"),
                  caso.coluna == C::cAceitar ? "FFFFF" : "-----");
    }
}

// The suggestion is the price itself without a multiplier (profit and markup follow it);
// with one, only the multiplied price takes it.
TEST_F(EdicaoFPV, SugestoesComMultiplicador1E15)
{
    Abre();
    Digita(kDoc2Tab1, "ACASUG", "T");
    Digita(kDoc2Tab2, "ACASUG", "T");
    const double sugestao1 = Real(kDoc2Tab1, "PRESUG"), sugestao2 = Real(kDoc2Tab2, "PRESUG");
    const TFiguras antes1 = Figuras(kDoc2Tab1), antes2 = Figuras(kDoc2Tab2), antesOutra = Figuras(kDoc1Tab1);
    // If the suggestion happened to equal the price, applying it would change nothing and the
    // checks below would prove nothing.
    ASSERT_NE(sugestao1, antes1.preco);
    // The current row is deliberately one without a taken suggestion: the work must follow the
    // ACASUG marks, not the cursor.
    Vai(kDoc1Tab2);
    mensagens.clear();
    EXPECT_TRUE(TEdicaoFPV::AplicaSugestoes(Linhas(), *janela, 'L'));
    EXPECT_TRUE(mensagens.isEmpty()) << Textos().join('|').toStdString();
    EXPECT_EQ(Linhas().RecNo(), kDoc1Tab2 + 1);
    // Applying the suggestions uses up the marks. This is why the second call at the end finds
    // nothing to do, returns false and shows its message.
    EXPECT_EQ(Coluna("ACASUG"), "FFFFF");

    const TFiguras f1 = Figuras(kDoc2Tab1);
    EXPECT_DOUBLE_EQ(f1.preco, sugestao1);
    EXPECT_DOUBLE_EQ(f1.multiplicado, sugestao1);
    EXPECT_DOUBLE_EQ(f1.markup, R4((sugestao1 - Real(kDoc2Tab1, "VLRMRK")) / sugestao1 * 100));
    EXPECT_NE(f1.lucro, antes1.lucro);

    const TFiguras f2 = Figuras(kDoc2Tab2);
    EXPECT_DOUBLE_EQ(f2.multiplicado, sugestao2);
    EXPECT_EQ(f2.preco, antes2.preco);
    EXPECT_EQ(f2.lucro, antes2.lucro);
    EXPECT_EQ(f2.markup, antes2.markup);

    const TFiguras outra = Figuras(kDoc1Tab1);
    // The same item and table in the first purchase was not marked, so its price stays even though
    // its twin row changed.
    EXPECT_EQ(outra.preco, antesOutra.preco);
    EXPECT_EQ(outra.multiplicado, antesOutra.multiplicado);

    EXPECT_FALSE(TEdicaoFPV::AplicaSugestoes(Linhas(), *janela, 'L'));
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Não existem itens com preços sugeridos selecionados.")});
}

TEST_F(EdicaoFPV, MarkupCadastradoNasLinhasAceitas)
{
    Abre();
    // Both purchases of the same item and table get a markup of 50, but only the second is
    // accepted. The first serves as the control: it must still have 50 after the registered markup
    // was applied.
    Digita(kDoc1Tab1, "MARKUPCAL", 50);
    Digita(kDoc2Tab1, "MARKUPCAL", 50);
    Digita(kDoc2Tab1, "ALTERADO", "A");
    mensagens.clear();
    resposta = idNo;
    EXPECT_FALSE(TEdicaoFPV::AplicaMarkupCadastrado(Linhas(), *janela));
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].mensagem, QString::fromUtf8("Deseja atualizar o markup cadastrado para todos os itens selecionados?"));
    EXPECT_EQ(mensagens[0].titulo, "Aviso");
    EXPECT_EQ(mensagens[0].tipo, 3);
    // Answering no leaves the typed markup untouched.
    EXPECT_EQ(Real(kDoc2Tab1, "MARKUPCAL"), 50);

    resposta = idYes;
    EXPECT_TRUE(TEdicaoFPV::AplicaMarkupCadastrado(Linhas(), *janela));
    // Back to the 40 registered by the fixture, and the price follows as the base divided by 0.6.
    EXPECT_EQ(Real(kDoc2Tab1, "MARKUPCAL"), 40);
    EXPECT_DOUBLE_EQ(Real(kDoc2Tab1, "EDPRECAL"), R4(Real(kDoc2Tab1, "VLRMRK") / 0.6));
    EXPECT_EQ(Real(kDoc1Tab1, "MARKUPCAL"), 50);
    EXPECT_EQ(Linhas().RecNo(), kDoc2Tab1 + 1);
}

// ---- programming

class ProgramacaoFPV : public EdicaoFPV {
protected:
    // Programming commits to tables that the tests of this suite share, so each test and each
    // variant starts by undoing it: no programmed prices, markup and profit as the fixture
    // registers them, no stamps and no formation dates.
    void Limpa()
    {
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM TW_PRE"));
        Conexao()->ExecSQL(
            QStringLiteral("UPDATE ZV_PRE SET MARKUP = 40, PERLUC = 20, ATU_EM = NULL WHERE CODMAT LIKE '0985%'"));
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_GRA SET DATFPV = NULL WHERE CODMAT LIKE '0985%'"));
    }
    // The argument is a LIKE pattern: the default counts all products of the fixture, a plain code
    // just that product.
    int Programados(const char* codmat = "0985%")
    {
        return Escalar(QStringLiteral("SELECT COUNT(*) FROM TW_PRE WHERE CODMAT LIKE '%1'").arg(QLatin1String(codmat))).toInt();
    }
    // Counts grade items and not price rows, so an item programmed in two tables counts once.
    int Formados()
    {
        return Escalar(QStringLiteral("SELECT COUNT(*) FROM ZV_GRA WHERE CODMAT LIKE '0985%' AND DATFPV IS NOT NULL")).toInt();
    }
    int TabelasCarimbadas()
    {
        return Escalar(QStringLiteral("SELECT COUNT(*) FROM ZV_PRE WHERE CODMAT LIKE '0985%' AND ATU_EM IS NOT NULL")).toInt();
    }
    // A column of the programmed row of a table, as the database keeps it.
    QString Programado(int tabela, const char* coluna)
    {
        // Cast to text by the server, so the comparison sees the stored digits and not a converted
        // double. The column argument may be a whole SQL expression. It looks only at the coffee
        // maker and expects a single row per table.
        return Escalar(QStringLiteral("SELECT (%1)::TEXT FROM TW_PRE WHERE CODMAT = '098511' AND CODPRE = %2")
                           .arg(QLatin1String(coluna))
                           .arg(tabela))
            .toString();
    }
    // Formats a figure of the grid the way the database prints a column with four decimals: 150
    // becomes "150.0000".
    static QString Dinheiro(double v) { return Currency::DoReal(R4(v)).ParaTextoFixo(4); }
};

// Every variant stores the accepted rows only: TW_PRE always, the markup and the profit into
// ZV_PRE only when asked, the formation date of the grade item always.
TEST_F(ProgramacaoFPV, CadaVarianteDeProgramar)
{
    struct Caso {
        bool markup, lucro;
    };
    for (const Caso caso : {Caso{false, false}, Caso{true, false}, Caso{false, true}, Caso{true, true}}) {
        SCOPED_TRACE(std::to_string(caso.markup) + std::to_string(caso.lucro));
        Limpa();
        Abre();
        // The two accepted rows come from different purchases and different tables, so neither
        // acceptance drops the other. One got its price typed and the other its markup, which
        // gives stored values that differ from the registered 40 and 20.
        Digita(kDoc2Tab1, "EDPRECAL", 150);
        Digita(kDoc1Tab2, "MARKUPCAL", 50);
        Digita(kDoc2Tab1, "ALTERADO", "A");
        Digita(kDoc1Tab2, "ALTERADO", "A");
        mensagens.clear();
        ASSERT_TRUE(TEdicaoFPV::ProgramaPrecos(*dm, *janela, caso.markup, caso.lucro)) << Textos().join('|').toStdString();
        EXPECT_TRUE(mensagens.isEmpty()) << Textos().join('|').toStdString();
        EXPECT_FALSE(Conexao()->InTransaction());

        EXPECT_EQ(Programados(), 2);
        EXPECT_EQ(Programados("098512"), 0);
        for (const int linha : {kDoc2Tab1, kDoc1Tab2}) {
            TZQuery::LeituraLinha leitura(Linhas(), linha);
            const int tabela = int(F("CODPRE").AsInteger());
            SCOPED_TRACE(tabela);
            // Each pair is a column of TW_PRE and the field of the row it is filled from. PRECOV
            // takes the multiplied price, not the calculated one.
            const std::pair<const char*, const char*> valores[] = {
                {"PRECOV", "EDPREMUL"}, {"CUSREP", "CUSAQS"},       {"CUSVEN", "TOTVEN"},       {"DESFIX", "VLROPEFIX"},
                {"LUCPRJ", "VLRLUC"},   {"PEROPEFIX", "PEROPEFIX"}, {"PERLUCPRJ", "EDPERLUC"}};
            for (const auto& [coluna, campo] : valores)
                EXPECT_EQ(Programado(tabela, coluna), Dinheiro(Real(campo))) << coluna;
            // Table 1 keeps the typed 150 because its multiplier is 1. For table 2 the markup of
            // 50 doubles the base, this is rounded to four decimals, and only then multiplied by
            // 1.5 and rounded again; rounding once could differ in the last digit.
            EXPECT_EQ(Programado(tabela, "PRECOV"), tabela == 1 ? "150.0000" : Dinheiro(R4(Real("VLRMRK") / 0.5) * 1.5));
            EXPECT_EQ(Programado(tabela, "FILUSU || '/' || CODUSU || '/' || FLGAPL || '/' || COALESCE(FLGEST, '-')"),
                      "001/  7/F/-");
            EXPECT_EQ(Programado(tabela, "CODMOE"), F("CODMOE").AsString());
            // Both times come from the server, so the clock of the test machine plays no part; two
            // minutes leave room for a slow run.
            EXPECT_EQ(Programado(tabela, "ABS(EXTRACT(EPOCH FROM AGORA() - ULTREA)) < 120"), "true");

            const QString tabelaPreco = QStringLiteral("SELECT (%1)::TEXT FROM ZV_PRE WHERE CODMAT = '098511' AND CODPRE = %2");
            EXPECT_EQ(Escalar(tabelaPreco.arg("MARKUP").arg(tabela)).toString(),
                      caso.markup ? Dinheiro(Real("MARKUPCAL")) : QStringLiteral("40.0000"));
            // PERLUC keeps two decimals while the row has more, so rounding can shift the value by
            // up to 0.005. The tolerance is just above that.
            EXPECT_NEAR(Escalar(tabelaPreco.arg("PERLUC").arg(tabela)).toDouble(),
                        caso.lucro ? Real("EDPERLUC") : 20.0, 0.0051);
            EXPECT_EQ(Escalar(tabelaPreco.arg("ATU_EM IS NOT NULL").arg(tabela)).toString(),
                      caso.markup || caso.lucro ? "true" : "false");
        }
        // The kettle's price row is left alone; its grade item was not formed.
        EXPECT_EQ(Escalar("SELECT MARKUP::TEXT || '/' || PERLUC::TEXT FROM ZV_PRE WHERE CODMAT = '098512'").toString(),
                  "40.0000/20.00");
        EXPECT_EQ(TabelasCarimbadas(), caso.markup || caso.lucro ? 2 : 0);
        // Gives "true" for a formation date of today and "-" for none, so one string checks both
        // products at once.
        EXPECT_EQ(Escalar("SELECT STRING_AGG(CODMAT || ':' || COALESCE((DATFPV = CURRENT_DATE)::TEXT, '-'), ' ' "
                          "ORDER BY CODMAT) FROM ZV_GRA WHERE CODMAT IN ('098511', '098512')")
                      .toString(),
                  "098511:true 098512:-");
    }
}

TEST_F(ProgramacaoFPV, SemPesquisaNadaAProgramar)
{
    // Without Abre the purchase query holds no search result, and the programming must stop there
    // with its message.
    Limpa();
    EXPECT_FALSE(TEdicaoFPV::ProgramaPrecos(*dm, *janela, true, true));
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("É preciso fazer uma pesquisa primeiro!")});
    EXPECT_EQ(Programados(), 0);
}

// Ten accepted rows, the seventh with a multiplied price of 0: nothing of the run is stored.
TEST_F(ProgramacaoFPV, PrecoZeradoEntreDezNaoGravaNada)
{
    Limpa();
    Abre("'098521', '098522', '098523', '098524', '098525'");
    ASSERT_EQ(Linhas().RecordCount(), 10);
    // All ten rows belong to one purchase and differ in item or table, so marking accepts each of
    // them and no duplicate is dropped.
    TEdicaoFPV::Marca(Linhas(), TEdicaoFPV::cAceitar);
    ASSERT_EQ(Coluna("ALTERADO"), "AAAAAAAAAA");
    // Index 6 is the seventh row. The zero stays in the row when typed and is refused only by
    // ProgramaPrecos, with six good rows before it: a run that stored row by row would leave those
    // behind.
    Digita(6, "EDPREMUL", 0);
    mensagens.clear();
    EXPECT_FALSE(TEdicaoFPV::ProgramaPrecos(*dm, *janela, true, true));
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].mensagem, QString::fromUtf8("Não é permitido programar preço zerado."));
    EXPECT_EQ(mensagens[0].titulo, "Aviso");
    EXPECT_EQ(Programados(), 0);
    EXPECT_EQ(Formados(), 0);
    EXPECT_EQ(TabelasCarimbadas(), 0);
    EXPECT_FALSE(Conexao()->InTransaction());
    // The acceptance marks survive the refusal, so the user corrects one price and starts again
    // without marking anew.
    EXPECT_EQ(Coluna("ALTERADO"), "AAAAAAAAAA");

    // Corrected, the run stores all ten.
    Digita(6, "EDPREMUL", 120);
    EXPECT_TRUE(TEdicaoFPV::ProgramaPrecos(*dm, *janela, false, false));
    EXPECT_EQ(Programados(), 10);
    // Ten rows but five items, each in two tables, and the date belongs to the item.
    EXPECT_EQ(Formados(), 5);
}

// A statement the database refuses undoes the whole run; the rows stay as they were.
TEST_F(ProgramacaoFPV, ErroDoBancoMantemAsLinhas)
{
    Limpa();
    Abre();
    // This row is valid and comes before the one the database refuses, so the zero counts below
    // show that its writes were rolled back too.
    Digita(kDoc1Tab1, "ALTERADO", "A");
    Digita(kChaleira, "ALTERADO", "A");
    Digita(kChaleira, "EDPREMUL", 1e12); // beyond what TW_PRE.PRECOV holds
    mensagens.clear();
    EXPECT_FALSE(TEdicaoFPV::ProgramaPrecos(*dm, *janela, false, true));
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].mensagem.startsWith(QString::fromUtf8("Falha na Gravação dos dados.\r\n")))
        << mensagens[0].mensagem.toStdString();
    // The second part of the message is the database's own text, which names the numeric overflow.
    EXPECT_TRUE(mensagens[0].mensagem.contains(QLatin1String("numeric"), Qt::CaseInsensitive))
        << mensagens[0].mensagem.toStdString();
    EXPECT_EQ(mensagens[0].titulo, "Erro");
    // Type 0 is an error, unlike the warnings of type 1 in the other tests.
    EXPECT_EQ(mensagens[0].tipo, 0);
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Programados(), 0);
    EXPECT_EQ(Formados(), 0);
    EXPECT_EQ(TabelasCarimbadas(), 0);
    EXPECT_EQ(Coluna("ALTERADO"), "A---A");
    EXPECT_EQ(Real(kChaleira, "EDPREMUL"), 1e12);

    Digita(kChaleira, "EDPREMUL", 300);
    EXPECT_TRUE(TEdicaoFPV::ProgramaPrecos(*dm, *janela, false, true));
    EXPECT_EQ(Programados(), 2);
    EXPECT_EQ(Escalar("SELECT PRECOV::TEXT FROM TW_PRE WHERE CODMAT = '098512'").toString(), "300.0000");
}

// ---- the printed report

TEST_F(EdicaoFPV, ImpressaoDasLinhas)
{
    Abre();
    Digita(kDoc2Tab1, "EDPRECAL", 150);
    // Table 2 sells at 10, below the cost, so its two rows show a loss and the other three a
    // profit. The counts of "Lucro atual:" and "Prejuízo atual:" in the printed text further down
    // rest on this.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Real(i, "LUCATU") < 0, i == kDoc1Tab2 || i == kDoc2Tab2) << i;
    Vai(kDoc1Tab2);

    // Without a default printer: its message, no report.
    DefineTesteImpressoraFormacaoPreco([] { return false; });
    QTemporaryDir dir;
    TImpressaoTeste opcoes;
    opcoes.pdf = dir.filePath(QStringLiteral("formacao.pdf"));
    mensagens.clear();
    // -1 means that the action ended without producing a report, unlike a page count.
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { ImprimeFormacaoPreco(Linhas(), nullptr); }, opcoes), -1);
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("Não é possível utilizar esta opção de impressão sem uma impressora "
                                                      "padrão configurada no Windows.")});

    DefineTesteImpressoraFormacaoPreco([] { return true; });
    QString relatorio;
    opcoes.relatorio = &relatorio;
    mensagens.clear();
    const int paginas = ImprimeRelatorioDaAcao([&] { ImprimeFormacaoPreco(Linhas(), nullptr); }, opcoes);
    ASSERT_GE(paginas, 1) << Textos().join('|').toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << Textos().join('|').toStdString();
    EXPECT_EQ(relatorio, "rpFmcPre");
    // The rows were read where they stood.
    EXPECT_EQ(Linhas().RecNo(), kDoc1Tab2 + 1);

    // The temporary folder is deleted at the end of the test. Setting this variable to an existing
    // folder keeps the PDF for a look by eye; QFile::copy does not overwrite, so an older copy
    // there stays.
    if (!qEnvironmentVariableIsEmpty("ZV_GUARDA_FIGURAS"))
        QFile::copy(opcoes.pdf, qEnvironmentVariable("ZV_GUARDA_FIGURAS") + QStringLiteral("/formacao.pdf"));
    const QString texto = TextoPdf(opcoes.pdf);
    for (const char* esperado :
         {"Formação do Preço de Venda pelo Custo", "Preços de venda", "Documento:", "Fornecedor:", "Entrada:", "Compra:",
          "Digitação:", "ICMS substituído:", "Valor da compra:", "Total líquido:", "Custo de aquisição", "Custo de venda",
          "Valores finais", "ICMS da compra (-):", "PIS/COFINS", "Contr. Social:", "Desp. operacional:", "Custo final:",
          "Lucro projetado:", "Preço de venda calculado:", "Preço de venda atual:", "Diferença de preços de venda:",
          "CAFETEIRA", "CHALEIRA", "Página 1 de", "150,0000"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("Lucro atual:")), 3) << texto.toStdString();
    EXPECT_EQ(texto.count(QString::fromUtf8("Prejuízo atual:")), 2);
    // A document's heading, and again at the top of a page its rows go on to.
    EXPECT_GE(texto.count(QStringLiteral("Documento:")), 2);

    // The loss is printed in red, the rest in black and grey.
    const QImage pagina = PrimeiraPaginaPdf(opcoes.pdf);
    ASSERT_FALSE(pagina.isNull());
    int vermelhos = 0;
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x) {
            const QColor c = pagina.pixelColor(x, y);
            // Black and grey have equal channels and can never pass: a grey with red above 150 has
            // green and blue above 150 too. The limits leave room for the blended edges of the
            // letters.
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110)
                ++vermelhos;
        }
    EXPECT_GT(vermelhos, 0);
}
