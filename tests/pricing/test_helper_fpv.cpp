// The price formation row and its calculator feed on the real server: the row of each view
// (purchase and register) with its load constants and expressions, and each recalculation
// written back into it: cost-part shares kept when the final cost is 0, the MP do Bem mark
// and text set and cleared again, the multiplied price, and the psychological suggestion
// with the configuration switch on and off.
#include "ZVDFMCPRE.h"
#include "ZVTestDb.h"
#include "ZVUCalculadorFPV.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUHelperFPV.h"
#include "ZVUJanelaFPV.h"
#include "ZVUMPBem.h"
#include "ZVUSQLAD.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

// GoogleTest looks for PrintTo in the namespace of the argument's type, and QString lives in the
// global one, so this overload has to stay outside the unnamed namespace below. With it, a failed
// EXPECT_EQ shows the two texts in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A notebook made under PPB with PIS/COFINS on the sale, one purchase, one supplier, priced
// in table 1 (no multiplier) and table 2 (multiplier 1.5, registered markup of 100 %).
const char* const cFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, CODNCM, ORIPRO, VENPIS, VENCOF)
VALUES ('001', '098291', 'NOTEBOOK FPV', 'NOTEBOOK', 'FPV', 'FPVT1', '0', 1, '84713012', '4', 1.65, 7.6);
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ITEDIV, ITESUB, ORDDIV, ORDSUB,
                    PREPSI, PERLUC, MARKUP)
VALUES ('001', '098291', 0, 0, 'FPVT1', '001', 1, 'T', 'UNICA', 'UNICO', 1, 1, 'T', 20, 40);
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, MULTIP, PERLUC, MARKUP) VALUES
    ('001', '098291', 0, 0, '001', 1, 1500, 1, 20, 40),
    ('001', '098291', 0, 0, '001', 2, 2000, 1.5, 20, 100);
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR) VALUES ('001', '098291', 0, 0, '001', '   401');
INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, SUBSER, NUMNOT, TIPNOT, FLGEST, DATCMP, DATOPE, VLRLIQ)
VALUES ('001', '     98291', '001', '   401', '1', NULL, '    98291', 'C', 'A', CURRENT_DATE, CURRENT_DATE, 1000);
INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, SITMOV)
VALUES ('001', '     98291', 1, '001', '098291', 0, 0, 1, 1000, 'N');
)SQL";

// Stands in for the price formation window: THelperFPV::Calcula asks its questions through
// IJanelaFPV and gets these public fields back, so a case changes the answer by changing a field.
// It borrows the suggestion query and must not outlive the data module that owns it.
class TJanelaTeste : public IJanelaFPV {
public:
    explicit TJanelaTeste(TZQuery& prePsi) : m_prePsi(prePsi) {}
    TMPBem mpb{QString(), QString(), QStringLiteral("PG"), QString(), QString()};
    bool aplicaMPBem = false;
    bool semIcms = false;
    QString prePsiUtiliza = QStringLiteral("T");
    // A fixed moment instead of the current time, so that the MP do Bem cases ask about the same
    // day on every run.
    QDateTime data{QDate(2014, 6, 1), QTime(10, 0)};
    TMPBem* ClassificadorMPBem() override { return &mpb; }
    bool AplicaMPBem() override { return aplicaMPBem; }
    bool PisCofinsSemIcms() override { return semIcms; }
    QString PrePsiUtiliza() override { return prePsiUtiliza; }
    TZQuery& qr_PrePsi() override { return m_prePsi; }
    QDateTime DataMPBem() override { return data; }

private:
    TZQuery& m_prePsi;
};

using Valores = std::vector<std::pair<const char*, QVariant>>;

// Writes the pairs in order through SetValue, so a later call overrides the columns that an
// earlier one wrote. The callers put the row in edit state first. Values stay QVariant: numbers go
// in as int or double and literals as text.
void Preenche(TZQuery& q, const Valores& valores)
{
    for (const auto& [campo, valor] : valores)
        q.FieldByName(QLatin1String(campo)).SetValue(valor);
}

// Every rate 0, cost 100 made of unit value 80 and freight 20 (shares 80 and 20 of a final
// cost of 100), discount 10 shown as its absolute value, markup base 100, profit 20 %.
const Valores cLinhaSimples = {
    {"CUSAQS", 100}, {"VLRMRK", 100}, {"VLRUNI", 80}, {"FREITE", 20}, {"DESITE", 10}, {"VENPIS", 0}, {"VENCOF", 0},
    {"PERSOC", 0},   {"PERIRE", 0},   {"PERCOM", 0},  {"PEROPE", 0},  {"PEROPEFIX", 0}, {"PERIVE", 0},
    {"TIPLUC", "P"}, {"REGTRI", "S"}, {"EDPERLUC", 20}, {"MARKUPCAL", 0}, {"EDPRECAL", 0}};

double Real(TZQuery& q, const char* campo) { return q.FieldByName(QLatin1String(campo)).AsFloat(); }

} // namespace

// Shares one database among its tests: the fixture product goes in once for the suite, while the
// data module and its queries are made anew for each test. The tests edit the rows in the data set
// and read the expected suggestions from the server.
class HelperFPV : public ZVDatabaseTest {
protected:
    // Hides the base class's static method of the same name, which GoogleTest would otherwise
    // call, so the base one has to be called by hand. It goes first because the fixture is
    // inserted into s_banco right after it.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromLatin1(cFixture));
    }
    void SetUp() override { dm = std::make_unique<TdmFmcPre>(nullptr, Conexao()); }

    // Opens the chosen view on the fixture product alone. The callback adds its conditions to the
    // statement that AbreItensCompra builds, hence the leading AND. Ordering by CODPRE gives table
    // 1 and then table 2, the two rows that the fixture has in ZV_PRE.
    void Abre(TdmFmcPre::TOrigemDados origem, char formacao)
    {
        dm->AbreItensCompra(origem, formacao, [](TSqlAdd& sql) {
            sql.AdicionaLinha(QStringLiteral("AND FPV.FILMAT = '001' AND FPV.CODMAT = '098291'"));
            sql.AdicionaLinha(QStringLiteral("ORDER BY FPV.CODPRE"));
        });
    }
    QVariant PrecoPsicologico(double preco)
    {
        // The expected value comes from the server's own function, not from a copy of its rule.
        // Format 'f' with 4 places turns 187.5 into 187.5000, the same text that the helper binds
        // on PostgreSQL, with a point and no exponent whatever the locale.
        return Conexao()->ExecSQLScalar(
            QStringLiteral("SELECT CAST(PRECOPSICOLOGICO(CAST(%1 AS NUMERIC)) AS FLOAT)").arg(preco, 0, 'f', 4));
    }
    std::unique_ptr<TdmFmcPre> dm;
};

TEST_F(HelperFPV, LinhaDasDuasOrigensComConstantesECarga)
{
    // Both views have to offer these names, since one calculator feed reads and writes either of
    // them by column name. The literals are joined and split at single blanks, so each line but
    // the last ends in one blank; a doubled blank would yield an empty name.
    const QStringList colunas = QStringLiteral(
        "ALTERADO ACASUG SEQUEN CODFIL CODSER SUBSER NUMNOT NUMITE DATOPE DATCMP ATU_EM DOCUME OBSERV FILFOR CODFOR "
        "UF_FOR NOMCLI ULTNOM VLRFRE VLRSEG IPICOM ICMCOM VLRSUB VLRTOT DESCON OUTTAX VLRLIQ MVACOM VLRRET_ITE DESPAR "
        "OUTDES FILMAT CODMAT CODCOR CODTAM REFPRO DESMAT ESPMAT ITEDIV ITESUB ORDDIV ORDSUB DEPART CLASS1 CLASS2 "
        "CLASS3 CLASS4 SUBFED PAUTAF QTDMOV VLRMOV VLRUNI DESITE DESITE_ORI VLRDESESP VLRDESESP_ORI FREITE IPIITE "
        "VLRIPI ICMITE VLRICM SUBITE VLRRET_UNI ALIFRE ICMFRE ST_FRE SEGITE OUTRAS TAXITE PISCOFINS VLR_PISCOF PISFRE "
        "ALIICMAGR VLRICMAGR MARGEM ALIINT CUSAQS PARVLR PARDES PARDES_ORI PARDESESP PARDESESP_ORI PARFRE PARIPI "
        "PARICM PARSUB VLRRET_PAR PICFRE PSTFRE PARSEG PAROUT PARTAX PAR_PISCOF PFRPIS PARICMAGR PARMAR PARALI PARAQS "
        "VENPIS VENCOF COMPIS COMCOF PERSOC PERSOC_R PERIRE PERIRE_R PERIVE PERIVE_PERTOT PERCOM PEROPE PEROPEFIX "
        "PERENC REGTRI TIPLUC SUBTRI VLR_VENPIS VLR_VENCOF VLR_COMPIS VLR_COMCOF VLRSOC VLRIRE VLRIVE VLRCOM VLROPE "
        "VLROPEFIX VLRENC TOTVEN CUSFIN VLRLUC PAR_VENPIS PAR_VENCOF PARCTS PARIRE PARIVE PARCOM PAROPE FILPRE CODPRE "
        "DESPRE VAREJO FINALIDADE_TPR MULTIP UF_TPR RESICM CODMOE PRECOV VLRPRE PREATU DIFPRE LUCATU PERLUC PERDIF "
        "PERTOT CUSREP AFICUS ACRFIN ATUCUS MARKUP MARKUPCAL VLRMRK PRECAL EDPRECAL EDPREMUL EDPERLUC PRESUG PREPSI "
        "CODNCM TIPMPB DESC_TIPMPB PPB ISEMPB TEXTO_MPDOBEM ULTELA DIAELA DESULTELA")
                                  .split(QLatin1Char(' '));
    struct Caso {
        TdmFmcPre::TOrigemDados origem;
        char formacao;
        const char* documento;
    };
    for (const Caso& caso : {Caso{TdmFmcPre::oCompra, 'L', "98291"}, Caso{TdmFmcPre::oCadastro, 'M', "CADASTRO"}}) {
        SCOPED_TRACE(caso.documento);
        Abre(caso.origem, caso.formacao);
        TZQuery& q = *dm->qrDin_ItensCompra;
        // Fatal on purpose: the loop below takes its expected values from table 1 or table 2, and
        // with no rows at all it would pass without checking anything.
        ASSERT_EQ(q.RecordCount(), 2);
        for (const QString& c : colunas)
            EXPECT_NE(q.FindField(c), nullptr) << c.toStdString();
        EXPECT_TRUE(q.FieldByName("DOCUME").AsString().contains(QLatin1String(caso.documento)));
        for (q.First(); !q.Eof(); q.Next()) {
            const int tabela = int(q.FieldByName("CODPRE").AsInteger());
            SCOPED_TRACE(tabela);
            EXPECT_EQ(q.FieldByName("ALTERADO").AsString(), " ");
            EXPECT_EQ(q.FieldByName("ACASUG").AsString(), "F");
            EXPECT_EQ(q.FieldByName("ISEMPB").AsString(), "F");
            EXPECT_TRUE(q.FieldByName("TEXTO_MPDOBEM").IsNull());
            EXPECT_EQ(q.FieldByName("PPB").AsString(), "T");
            EXPECT_TRUE(q.FieldByName("DESC_TIPMPB").IsNull());
            EXPECT_EQ(q.FieldByName("FINALIDADE_TPR").AsString().trimmed(), tabela == 1 ? "VAREJO" : "ATACADO");
            EXPECT_EQ(q.FieldByName("UF_TPR").AsString(), "SP");
            EXPECT_EQ(q.FieldByName("NOMCLI").AsString().isEmpty(), false);
            EXPECT_EQ(q.FieldByName("EDPERLUC").AsFloat(), 20);
            EXPECT_EQ(q.FieldByName("MARKUPCAL").AsFloat(), tabela == 1 ? 40 : 100);
            EXPECT_TRUE(q.FieldByName("PRESUG").ReadOnly);
            // The load price: the registered profit's (L) or the registered markup's (M); a
            // markup of 100 % has no price.
            const double precal = q.FieldByName("PRECAL").AsFloat();
            // With 'M' the price is the markup base divided by 1 minus the markup: 40 % gives a
            // divisor of 0.6, so a base of 600 would cost 1000. A markup of 100 % makes the
            // divisor 0, and the price expected is 0. With 'L' the expected price is the PRECAL of
            // TV_FPV for the same product and table.
            const double esperado =
                caso.formacao == 'M'
                    ? (tabela == 1 ? Real(q, "VLRMRK") / 0.6 : 0)
                    : Conexao()
                          ->ExecSQLScalar(QStringLiteral("SELECT PRECAL FROM TV_FPV WHERE FILMAT = '001' "
                                                         "AND CODMAT = '098291' AND CODPRE = %1").arg(tabela))
                          .toDouble();
            EXPECT_NEAR(precal, esperado, 1e-6);
            EXPECT_NEAR(Real(q, "EDPRECAL"), esperado, 1e-6);
            EXPECT_NEAR(Real(q, "EDPREMUL"), esperado * (tabela == 1 ? 1 : 1.5), 1e-6);
            // On loading, the suggestion belongs to PRECAL, the price before the multiplier; after
            // a recalculation it belongs to the multiplied price, as the test of the configuration
            // switch shows. A price of 0 has no suggestion, and the column is null, not 0.
            if (esperado > 0)
                EXPECT_NEAR(Real(q, "PRESUG"), PrecoPsicologico(precal).toDouble(), 1e-6);
            else
                EXPECT_TRUE(q.FieldByName("PRESUG").IsNull());
        }
    }
}

// Each recalculation on the row of table 2 (multiplier 1.5) of both views.
TEST_F(HelperFPV, GravaResultadosNaLinha)
{
    // A case holds what differs from cLinhaSimples. An empty janela leaves the window's answers at
    // their defaults; modo and saidas go to Calcula as they are. In the cases with modo 0 the
    // price is an input taken from linha, while those with modo 1 expect it worked out from the
    // profit.
    struct Caso {
        const char* nome;
        std::function<void(TJanelaTeste&)> janela;
        Valores linha;
        uint8_t modo, saidas;
        Valores esperados; // a null QVariant: the column is null
    };
    // In the simple row 20 % of the price is profit, so 100 / 0.8 = 125, profit 25, and times 1.5
    // gives 187.5. Without ICMS in the base, PIS is 1.65 % of 100 - 18 = 82, which is 1.353. The
    // exempt cost of 1000 gives 1000 / 0.8 = 1250. Above the ceiling the 1.65 % and 7.6 % count
    // again: 4000 / 0.7075 = 5653.7102, with PIS of 93.2862.
    const std::vector<Caso> casos = {
        {"modo 1: preço, markup, custo, parcelas do custo e preço multiplicado", nullptr, {}, 1, 5,
         {{"EDPRECAL", 125}, {"MARKUPCAL", 20}, {"EDPERLUC", 20}, {"CUSFIN", 100}, {"VLRLUC", 25}, {"TOTVEN", 0},
          {"PARVLR", 80}, {"PARFRE", 20}, {"PARDES", 10}, {"PARAQS", 100}, {"EDPREMUL", 187.5}, {"ISEMPB", "F"},
          {"TEXTO_MPDOBEM", QVariant()}}},
        {"custo final 0: parcelas do custo ficam, as da venda zeram", nullptr,
         {{"CUSAQS", 0}, {"EDPRECAL", 0}, {"PARVLR", 33}, {"PARAQS", 44}, {"PARIVE", 5}, {"PAR_VENPIS", 6}}, 0, 6,
         {{"CUSFIN", 0}, {"PARVLR", 33}, {"PARAQS", 44}, {"PARIVE", 0}, {"PAR_VENPIS", 0}, {"EDPREMUL", 0},
          {"PRESUG", QVariant()}}},
        {"ICMS fora da base do PIS na janela", [](TJanelaTeste& j) { j.semIcms = true; },
         {{"EDPRECAL", 100}, {"PERIVE", 18}, {"VENPIS", 1.65}}, 0, 6, {{"VLR_VENPIS", 1.353}, {"VLRIVE", 18}}},
        {"valores lidos arredondados a 4 casas", nullptr,
         {{"CUSAQS", 100.000045}, {"EDPERLUC", 20.00004}, {"MULTIP", 1.50004}}, 1, 5,
         {{"EDPRECAL", 125}, {"EDPERLUC", 20}, {"CUSFIN", 100}, {"EDPREMUL", 187.5}}},
        {"MP do Bem isento: PIS/COFINS zerados, marca e texto",
         [](TJanelaTeste& j) { j.aplicaMPBem = true; },
         {{"CUSAQS", 1000}, {"VLRMRK", 1000}, {"VENPIS", 1.65}, {"VENCOF", 7.6}}, 1, 5,
         {{"EDPRECAL", 1250}, {"VLR_VENPIS", 0}, {"VLR_VENCOF", 0}, {"ISEMPB", "T"},
          {"TEXTO_MPDOBEM", QString::fromUtf8("Para produtos all-in-one (NCM 84714900 sem tipo de MP do BEM definido), "
                                              "consideramos a venda de teclado e mouse para avaliar a isenção pela MP "
                                              "do BEM")}}},
        {"MP do Bem acima do teto: marca e texto limpos",
         [](TJanelaTeste& j) { j.aplicaMPBem = true; },
         {{"CUSAQS", 4000}, {"VLRMRK", 4000}, {"VENPIS", 1.65}, {"VENCOF", 7.6}, {"ISEMPB", "T"},
          {"TEXTO_MPDOBEM", "texto anterior"}}, 1, 5,
         {{"EDPRECAL", 5653.7102}, {"VLR_VENPIS", 93.2862}, {"ISEMPB", "F"}, {"TEXTO_MPDOBEM", QVariant()}}},
    };
    for (TdmFmcPre::TOrigemDados origem : {TdmFmcPre::oCompra, TdmFmcPre::oCadastro}) {
        Abre(origem, 'L');
        TZQuery& q = *dm->qrDin_ItensCompra;
        // Neither cLinhaSimples nor the first case sets MULTIP, so the 1.5 behind the expected
        // 187.5 comes from this row of the fixture. On table 1 the same case would give 125.
        ASSERT_TRUE(q.Locate(QStringLiteral("CODPRE"), 2));
        for (const Caso& caso : casos) {
            SCOPED_TRACE(std::string(caso.nome) + (origem == TdmFmcPre::oCompra ? " (compra)" : " (cadastro)"));
            // Made anew for each case, so that a flag set by one case, such as aplicaMPBem, does
            // not reach the next.
            TJanelaTeste janela(*dm->qr_PrePsi);
            // Calling an empty std::function throws, and the cases that need no change to the
            // window pass nullptr.
            if (caso.janela)
                caso.janela(janela);
            q.Edit();
            Preenche(q, cLinhaSimples);
            // Goes after the simple row so that the case wins. Some cases plant old results here,
            // such as PARVLR 33 or ISEMPB T with a text, to tell a column that was kept from one
            // that was cleared.
            Preenche(q, caso.linha);
            THelperFPV::Calcula(q, janela, caso.modo, caso.saidas);
            for (const auto& [campo, valor] : caso.esperados) {
                const TZField& f = q.FieldByName(QLatin1String(campo));
                // The type of the expected value picks the comparison. QVariant() asks for a null
                // column, whereas an expected 0 is not null and is compared as a number. The
                // tolerance of 1e-9 is far below the fourth decimal place, so an unrounded
                // 100.000045 would not pass for 100.
                if (valor.isNull())
                    EXPECT_TRUE(f.IsNull()) << campo;
                else if (valor.typeId() == QMetaType::QString)
                    EXPECT_EQ(f.AsString(), valor.toString()) << campo;
                else
                    EXPECT_NEAR(f.AsFloat(), valor.toDouble(), 1e-9) << campo;
            }
            q.Post();
            q.CancelUpdates(); // the row as read, for the next case
        }
    }
}

TEST_F(HelperFPV, PrecoPsicologicoPeloInterruptorDaConfiguracao)
{
    struct Caso {
        const char* nome;
        const char* prepsi;
        const char* utiliza;
        double multip;
        bool sugere;
    };
    // The suggestion needs both PREPSI of the product and the configuration at T; an empty
    // configuration counts as off. The last case has multiplier 1, where the price asked about is
    // 125 instead of 187.5.
    const std::vector<Caso> casos = {
        {"aceita e configuração ligada", "T", "T", 1.5, true},
        {"configuração desligada", "T", "F", 1.5, false},
        {"configuração vazia", "T", "", 1.5, false},
        {"produto que não aceita", "F", "T", 1.5, false},
        {"multiplicador 1: preço multiplicado igual ao calculado", "T", "T", 1, true},
    };
    Abre(TdmFmcPre::oCadastro, 'L');
    TZQuery& q = *dm->qrDin_ItensCompra;
    ASSERT_TRUE(q.Locate(QStringLiteral("CODPRE"), 2));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TJanelaTeste janela(*dm->qr_PrePsi);
        janela.prePsiUtiliza = QString::fromLatin1(caso.utiliza);
        // The posted row is not restored between cases, so the second one starts with the
        // suggestion that the first one wrote. Expecting null there proves that Calcula clears an
        // old suggestion, not merely that it writes none.
        q.Edit();
        Preenche(q, cLinhaSimples);
        Preenche(q, {{"PREPSI", caso.prepsi}, {"MULTIP", caso.multip}});
        THelperFPV::Calcula(q, janela, 1, 5);
        const double multiplicado = 125 * caso.multip;
        EXPECT_NEAR(Real(q, "EDPRECAL"), 125, 1e-9);
        EXPECT_NEAR(Real(q, "EDPREMUL"), multiplicado, 1e-9);
        if (caso.sugere)
            EXPECT_NEAR(Real(q, "PRESUG"), PrecoPsicologico(multiplicado).toDouble(), 1e-9);
        else
            EXPECT_TRUE(q.FieldByName("PRESUG").IsNull());
        // Written by the feed only.
        EXPECT_TRUE(q.FieldByName("PRESUG").ReadOnly);
        // The row is still in edit state here, so the refusal comes from the field being
        // read-only. Calcula has to get its own value past that protection, and leaves it in place
        // afterwards.
        EXPECT_THROW(q.FieldByName("PRESUG").SetValue(1.0), EDatabaseError);
        q.Post();
    }
    // The suggestion of 187.5 is a real one (not the price itself).
    EXPECT_NE(PrecoPsicologico(187.5).toDouble(), 187.5);
}

TEST_F(HelperFPV, ConsultaDoPrecoPsicologicoPorBanco)
{
    // Only PrecoSaida is filled in, so the query is prepared from that price alone and no window
    // or row is needed.
    TCalculadorFPV c;
    c.PrecoSaida = 187.5;
    TZQuery& q = *dm->qr_PrePsi;
    THelperFPV::PreparaPrecoPsicologico(c, q);
    EXPECT_EQ(q.SQL().Lines(), (QStringList{QStringLiteral("SELECT CAST(PRECOPSICOLOGICO(:PRECOV) AS FLOAT) AS PRESUG"),
                                            QStringLiteral("FROM DUAL")}));
    // On PostgreSQL the price is bound as text with 4 decimal places; the Oracle half below
    // expects a plain double in the same parameter.
    EXPECT_EQ(q.ParamByName(QStringLiteral("PRECOV")).Value(), QVariant(QStringLiteral("187.5000")));
    const std::optional<double> pg = THelperFPV::ObtemPrecoPsicologico(c, q);
    ASSERT_TRUE(pg.has_value());
    EXPECT_NEAR(*pg, PrecoPsicologico(187.5).toDouble(), 1e-9);
    EXPECT_FALSE(q.Active());

    // The database type is a global setting, while the connection is still to PostgreSQL. The
    // query is therefore prepared but not opened, and the type is put back before the first
    // expectation, so that the Oracle setting does not reach later tests.
    DefineTipoBanco(tbOracle);
    THelperFPV::PreparaPrecoPsicologico(c, q);
    DefineTipoBanco(tbPostgreSQL);
    const QVariant oracle = q.ParamByName(QStringLiteral("PRECOV")).Value();
    EXPECT_EQ(oracle.typeId(), QMetaType::Double);
    EXPECT_EQ(oracle.toDouble(), 187.5);
}
