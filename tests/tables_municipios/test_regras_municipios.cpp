// The rules of the municipality and street registers: the field checks on values, and on
// the real server the CEP range conflicts and the street CEP prefixes.
#include "ZVDCDLOG.h"
#include "ZVDMUNIC.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMUNIC.h"

namespace {
// Expected texts carry accents, so they are decoded as UTF-8; reading them as Latin-1 would turn
// each accented letter into two characters.
QString S(const char* t) { return QString::fromUtf8(t); }
} // namespace

// The code is trimmed, then right-aligned with blanks to six characters, so "17" gains four blanks
// in front.
TEST(RegrasMunicipio, CodigoAlinhadoComoOsLeitores)
{
    EXPECT_EQ(CodigoMunicipio(QStringLiteral("17")), QStringLiteral("    17"));
    // This input is already six characters long, so padding alone would leave it unchanged; the
    // outer blanks have to go first.
    EXPECT_EQ(CodigoMunicipio(QStringLiteral("   17 ")), QStringLiteral("    17"));
    EXPECT_EQ(CodigoMunicipio(QStringLiteral("    17")), CodigoMunicipio(QStringLiteral("17")));
}

// Failures accumulate, each message ending in \r, in the order state, name, CEP range, IBGE code.
// A bound that can't be converted ends the checks there: the last row also has an empty IBGE code,
// yet only the state message comes back, with the error reported through the second argument.
TEST(RegrasMunicipio, CamposColetadosNaOrdem)
{
    struct Caso {
        TMunicipioDigitado m;
        const char* mensagens;
        const char* conversao;
    } casos[] = {
        {{"SP", "X", "01000", "01999", "3550308"}, "", ""},
        {{"", "", "01000", "01999", ""},
         "Informe uma Unidade da Federação.\rInforme o nome do Município.\rInforme um Município na Tabela do IBGE válido.\r", ""},
        {{"SP", "X", "02000", "01999", "1"}, "CEP inicial maior que CEP final.\r", ""},
        // Equal bounds are a range of one prefix.
        {{"SP", "X", "02000", "02000", "1"}, "", ""},
        // Compared as numbers, not as text.
        {{"SP", "X", "9000", "10000", "1"}, "", ""},
        // A bound that is no number stops at the order check.
        {{"", "X", "01A00", "01999", ""}, "Informe uma Unidade da Federação.\r", "'01999' não é um valor inteiro válido."},
    };
    for (const Caso& c : casos) {
        QString conversao;
        EXPECT_EQ(VerificaCamposMunicipio(c.m, &conversao), S(c.mensagens)) << c.m.cepini.toStdString();
        // Only the presence of a conversion error is compared, not its wording.
        if (QByteArray(c.conversao).isEmpty())
            EXPECT_TRUE(conversao.isEmpty());
        else
            EXPECT_FALSE(conversao.isEmpty());
    }
    // A bound of blanks counts as missing, and one missing bound on either side is enough.
    EXPECT_TRUE(CepIncompleto(QStringLiteral(" "), QStringLiteral("01000")));
    EXPECT_TRUE(CepIncompleto(QStringLiteral("01000"), QString()));
    EXPECT_FALSE(CepIncompleto(QStringLiteral("01000"), QStringLiteral("01000")));
}

TEST(RegrasMunicipio, PerguntaDoConflito)
{
    // The city name loses its trailing blanks, while the code keeps its padding: "[ " plus "
    // 901" gives four blanks before 901.
    EXPECT_EQ(MensagemConflitoFaixa("69300", "69339", "BOA VISTA  ", "RR", "   901"),
              S("Estes valores estão dentro da faixa de 69300 a 69339\rcadastrados para a cidade de BOA VISTA-RR [    901 ]\r"
                "Deseja gravar as alterações ?"));
}

// Unlike the municipality checks, these stop at the first failure: the row with all fields empty
// reports only the type. Five, seven and nine digits are all refused.
TEST(RegrasMunicipio, LogradouroNaOrdem)
{
    struct Caso {
        TLogradouroDigitado l;
        const char* mensagem;
    } casos[] = {
        {{"", "", ""}, "O Tipo do logradouro precisa ser preenchido"},
        {{"R", " ", ""}, "A Descrição do logradouro precisa ser preenchida"},
        {{"R", "X", "  "}, "O CEP do logradouro precisa ser preenchido"},
        {{"R", "X", "6930000"}, "O CEP do logradouro precisa ter oito dígitos"},
        {{"R", "X", "693000000"}, "O CEP do logradouro precisa ter oito dígitos"},
        {{"R", "X", "69300"}, "O CEP do logradouro precisa ter oito dígitos"},
        {{"R", "X", "69300000"}, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(VerificaLogradouro(c.l), S(c.mensagem)) << c.l.codcep.toStdString();
}

// Ranges 901 and 902 are adjacent (69339, then 69340), while 68915 to 69299 stays free between 903
// and 901. The cases below depend on both facts.
class FaixasMunicipio : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        // This static function hides the base one, so the base set-up must be called explicitly,
        // before the inserts use s_banco.
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QStringLiteral(
            "SET search_path = zelvar, oracle; "
            "INSERT INTO ZV_MUN (CODIGO, NOMCID, SIGEST, CODIBG, CEPINI, CODCEP) VALUES "
            "('   901', 'BOA VISTA', 'RR', 1400100, '69300', '69339'), "
            "('   902', 'MUCAJAI', 'RR', 1400308, '69340', '69344'), "
            "('   903', 'MACAPA', 'AP', 1600303, '68900', '68914')"));
    }
};

// Ranges conflict when each starts no later than the other ends. 69335-69342 meets both 901 and
// 902, and 901 answers because its CEPINI is lower. The municipality's own row is skipped, whether
// its code comes padded or not.
TEST_F(FaixasMunicipio, ConflitosDeFaixaComLimitesIncluidos)
{
    TdmMunicipios dm;
    struct Caso {
        const char* codigo;
        const char* cepini;
        const char* codcep;
        const char* conflito;  // CODIGO of the row found, "" for none
    } casos[] = {
        {"", "69310", "69320", "   901"},   // inside
        {"", "69290", "69300", "   901"},   // ends on another's start (touching)
        {"", "69339", "69339", "   901"},   // starts on another's end
        {"", "69335", "69342", "   901"},   // overlaps two: the lowest CEPINI answers
        {"", "68800", "68950", "   903"},   // holds another whole
        {"", "69345", "69360", ""},         // after every range
        {"", "68915", "69299", ""},         // between two ranges
        {"901", "69300", "69339", ""},      // itself, unchanged
        {"   901", "69300", "69341", "   902"},  // itself, grown into the next
    };
    for (const Caso& c : casos) {
        const bool achou = dm.ProcuraConflito(QString::fromLatin1(c.codigo), QString::fromLatin1(c.cepini),
                                              QString::fromLatin1(c.codcep));
        EXPECT_EQ(achou, QByteArray(c.conflito).size() > 0) << c.cepini << "-" << c.codcep;
        if (achou) {
            // One row is expected even when two ranges overlap the one asked for.
            EXPECT_EQ(dm.qrDinVerificaLimites->RecordCount(), 1);
            EXPECT_EQ(dm.qrDinVerificaLimites->FieldByName("CODIGO").AsString(), QString::fromLatin1(c.conflito))
                << c.cepini << "-" << c.codcep;
        }
    }
    // A quote in a CEP is a value, not SQL.
    EXPECT_FALSE(dm.ProcuraConflito(QString(), QStringLiteral("1' OR '1'='1"), QStringLiteral("1")));
}

// Only the first five characters count, bounds included: 69339999 gives 69339 and is inside,
// 69340000 gives 69340 and is outside. The quoted text passes because its prefix is 69300.
TEST_F(FaixasMunicipio, PrefixoDoCepNaFaixaDoMunicipio)
{
    TdmLogradouro dm;
    dm.CodigoMunicipio = QStringLiteral("   901");
    struct Caso {
        const char* cep;
        bool naFaixa;
    } casos[] = {{"69300000", true}, {"69339999", true}, {"69320123", true}, {"69299999", false},
                 {"69340000", false}, {"6930", false}, {"69300' OR '1'='1", true}};
    for (const Caso& c : casos)
        EXPECT_EQ(dm.CepNaFaixa(QString::fromLatin1(c.cep)), c.naFaixa) << c.cep;
    // Changing the code on the same module must change the limits used: 69300 now falls below
    // 69340, the start of 902.
    dm.CodigoMunicipio = QStringLiteral("   902");
    EXPECT_FALSE(dm.CepNaFaixa(QStringLiteral("69300000")));
    EXPECT_EQ(dm.CepInicialMunicipio(), QStringLiteral("69340"));
}
