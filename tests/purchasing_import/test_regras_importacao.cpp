// The rules of an NF-e taken into a purchase, as tables of cases: the ICMS situation the
// branch books, the freight and purpose codes, the series split, the note number, the
// supplier's regime, the replacement-cost tolerance and the notes of an item, and the pair
// comparison of the views dialog.
#include "ZVFVISAO.h"
#include "ZVUImportaNFeCompra.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace ImportacaoNFeCompra;

namespace {
// Amounts stay as text with a decimal point in the tables, so a limit such as "-2.01" is read by
// Currency itself and never passes through a double literal.
Currency C(const char* t) { return Currency::DoTexto(QString::fromLatin1(t)); }
} // namespace

// Each row is one call of ConverteCSTImportacao. The situation arrives with its origin digit in
// front, as in "270" (origin 2, code 70), and the result never carries that digit: in a Simples
// branch with credit it gives "201", the same as "010".
TEST(RegrasImportacaoNFe, ConversaoDoCST)
{
    // `regime` is that of the branch and `simples` says whether the supplier is in the Simples.
    // `credito` only changes rows of an "S" branch: "000" gives "101" with it and "102" without. A
    // code with no counterpart, such as "020", just loses its origin digit, and a lone "0" leaves
    // nothing behind.
    struct Caso {
        const char* situacao;
        const char* regime;
        bool credito, simples;
        const char* esperado;
    } casos[] = {
        // Simples branch: normal CSTs become CSOSNs, with or without the credit.
        {"000", "S", true, false, "101"},  {"000", "S", false, false, "102"}, {"010", "S", true, false, "201"},
        {"010", "S", false, false, "202"}, {"030", "S", false, false, "203"}, {"040", "S", true, false, "300"},
        {"040", "S", false, false, "103"}, {"041", "S", false, false, "400"}, {"060", "S", true, false, "500"},
        {"270", "S", true, false, "201"},  {"570", "S", false, false, "202"}, {"090", "S", true, false, "900"},
        {"020", "S", true, false, "20"},   {"0102", "S", true, true, "102"},
        // Normal branch with a Simples supplier: CSOSNs become CSTs.
        {"0101", "N", false, true, "00"},  {"0102", "N", false, true, "00"}, {"0201", "N", false, true, "10"},
        {"0202", "N", false, true, "10"},  {"0203", "N", false, true, "30"}, {"0300", "N", false, true, "40"},
        {"0103", "N", false, true, "40"},  {"0400", "N", false, true, "41"}, {"0500", "N", false, true, "60"},
        {"0900", "N", false, true, "90"},  {"000", "N", false, true, "00"},
        // Normal branch, normal supplier, or any other regime: kept as the document says.
        {"0101", "N", false, false, "101"}, {"060", "N", false, false, "60"}, {"040", "X", true, true, "40"},
        {"040", "", true, true, "40"},
        // No situation: nothing to book.
        {"", "S", true, false, ""},        {"0", "N", false, true, ""}};
    for (const Caso& c : casos) {
        // The trace names the case in a failure, and since EXPECT_EQ does not stop the loop, one
        // run shows all the wrong rows.
        SCOPED_TRACE(std::string(c.situacao) + " " + c.regime);
        EXPECT_EQ(ConverteCSTImportacao(QString::fromLatin1(c.situacao), QString::fromLatin1(c.regime), c.credito, c.simples),
                  QString::fromLatin1(c.esperado));
    }
    // One leading character is dropped whatever the length, so both four-character CSOSNs and
    // three-character CSTs end up right.
    EXPECT_EQ(CSTSemOrigem("0202"), "202");
    EXPECT_EQ(CSTSemOrigem("110"), "10");
}

// The three predicates are checked on the same code because their groups overlap: "10" and "70"
// clear the other values and also have an ST base, "90" has only the base, and "60" and "101"
// belong to no group.
TEST(RegrasImportacaoNFe, GruposDoCST)
{
    // Codes are given here without the origin digit ("30", not "030"), the form that
    // ConverteCSTImportacao returns.
    struct Caso {
        const char* cst;
        bool isento, zeraOutras, baseST;
    } casos[] = {{"30", true, false, false},  {"40", true, false, false},  {"41", true, false, false},
                 {"50", true, false, false},  {"103", true, false, false}, {"203", true, false, false},
                 {"300", true, false, false}, {"400", true, false, false}, {"00", false, true, false},
                 {"10", false, true, true},   {"20", false, true, false},  {"51", false, true, false},
                 {"70", false, true, true},   {"90", false, false, true},  {"60", false, false, false},
                 {"101", false, false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cst);
        EXPECT_EQ(CSTIsento(c.cst), c.isento);
        EXPECT_EQ(CSTZeraOutras(c.cst), c.zeraOutras);
        EXPECT_EQ(CSTComBaseST(c.cst), c.baseST);
    }
}

TEST(RegrasImportacaoNFe, FreteFinalidadeSerieENumero)
{
    // The freight enumeration as the reading gives it: modFrete 0 -> 1, 1 -> 2, 2 -> 0, 9 -> 3.
    const std::pair<int, const char*> fretes[] = {{0, "0"}, {1, "1"}, {2, "2"}, {3, "9"}, {7, "9"}, {-1, "9"}};
    // The argument is the position in the enumeration, not the modFrete of the document, so 2
    // gives "2" although modFrete 2 arrives here as 0. Whatever lies outside 0 to 2, negative
    // numbers included, becomes "9".
    for (const auto& [enumeracao, tipfre] : fretes)
        EXPECT_EQ(TipoFreteImportacao(enumeracao), tipfre) << enumeracao;
    // The code is the position plus one, from "1" to "4". Unlike the freight, an unknown position
    // has no fallback code and gives an empty text.
    const std::pair<int, const char*> finalidades[] = {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}, {4, ""}, {-1, ""}};
    for (const auto& [enumeracao, finnfe] : finalidades)
        EXPECT_EQ(FinalidadeImportacao(enumeracao), finnfe) << enumeracao;

    // Two characters stay in the series and the third becomes the subseries: "890" splits into
    // "89" and "0". Up to two characters leave the subseries empty.
    const std::tuple<const char*, const char*, const char*> series[] = {
        {"1", "1", ""}, {"890", "89", "0"}, {"123", "12", "3"}, {"12", "12", ""}, {"", "", ""}};
    for (const auto& [serie, codser, subser] : series) {
        // Declared inside the loop, so that a value left by one case cannot satisfy the next.
        QString cs, ss;
        SeparaSerieNFe(serie, cs, ss);
        EXPECT_EQ(cs, codser) << serie;
        EXPECT_EQ(ss, subser) << serie;
    }

    const QString longo = QStringLiteral("Número de Nota Fiscal encontrado no arquivo XML, não suportado, intervalo "
                                         "suportado \"000000001\" à \"999999999\"!");
    // An empty text means the number is accepted. The limit is on the length and not on the value:
    // "0000000001" is worth 1 but has ten characters and is refused. Blanks alone count as no
    // number.
    const std::pair<const char*, QString> numeros[] = {
        {"999999999", QString()}, {"1", QString()}, {"1000000000", longo}, {"0000000001", longo},
        {"", QStringLiteral("Número de Nota Fiscal não encontrado no arquivo XML.")},
        {"   ", QStringLiteral("Número de Nota Fiscal não encontrado no arquivo XML.")}};
    for (const auto& [numero, mensagem] : numeros)
        EXPECT_EQ(ValidaNumeroNFe(numero), mensagem) << numero;
}

// The document kept in XMLNFE (Oracle): lines joined with CRLF, so attributes that were on
// lines of their own stay apart and the text reads back as the same XML.
TEST(RegrasImportacaoNFe, TextoDoDocumentoGuardado)
{
    const QStringList linhas = {"<?xml version=\"1.0\"?>", "<NFe", "xmlns=\"http://www.portalfiscal.inf.br/nfe\">",
                                "<infNFe versao=\"4.00\"", "Id=\"NFe1\"/>", "</NFe>"};
    // The list must come back from the split exactly, which also rules out a CRLF after the last
    // line, since that would add an empty element. Without a separator "<NFe" and "xmlns" would
    // run together into another tag name.
    const QString texto = TextoDocumentoXML(linhas);
    EXPECT_EQ(texto.split(QStringLiteral("\r\n")), linhas);
    QXmlStreamReader xml(texto);
    QString id;
    // The reader also reaches its end when it meets an error, so the loop finishes on bad XML and
    // hasError has to be asked afterwards.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("infNFe"))
            id = xml.attributes().value(QLatin1String("Id")).toString();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(id, "NFe1");
    EXPECT_EQ(TextoDocumentoXML({"<a/>"}), "<a/>");
}

// ConfereRegimeFornecedor answers with a message when the document and the supplier's record
// disagree, and with an empty text otherwise. The texts are compared whole, including the line
// break.
TEST(RegrasImportacaoNFe, RegimeDoFornecedor)
{
    const QString simples = QStringLiteral("O fornecedor do XML é do Simples Nacional, mas o cadastro está definido como "
                                           "Regime Normal.\r\nFavor acessar Principal >> Parceiro >> Cadastro >> Financeiro "
                                           ">> Geral e marque a opção \"Optante pelo Simples\"");
    const QString normal = QStringLiteral("O fornecedor do XML é do Regime Normal, mas o cadastro está definido como Simples "
                                          "Nacional.\r\nFavor acessar Principal >> Parceiro >> Cadastro >> Financeiro >> "
                                          "Geral e desmarque a opção \"Optante pelo Simples\"");
    // CRT 1 and 2 count as Simples, 3 and 0 as the normal regime. The record must say exactly "T"
    // or "F" for a mismatch to be told: with "" or "X" there is no message for either regime.
    const std::tuple<int, const char*, QString> casos[] = {
        {1, "F", simples}, {2, "F", simples}, {1, "T", QString()}, {3, "T", normal}, {0, "T", normal},
        {3, "F", QString()}, {0, "F", QString()}, {1, "", QString()}, {3, "X", QString()}};
    for (const auto& [crt, simple, mensagem] : casos)
        EXPECT_EQ(ConfereRegimeFornecedor(crt, simple), mensagem) << crt << simple;
}

TEST(RegrasImportacaoNFe, ToleranciaENotasDoItem)
{
    // A limit of zero or less is not applied, so "0"/"0" accepts any difference and "2"/"0"
    // ignores 50 percent. An applied limit is inclusive and looks at the size without the sign:
    // with 2, both 2 and -2 pass, while -2.01 and 2.0001 do not.
    struct Caso {
        const char *tolValor, *tolPerc, *difValor, *difPerc;
        bool dentro;
    } casos[] = {{"2", "0", "-2", "0", true},      {"2", "0", "-2.01", "0", false}, {"2", "0", "2", "50", true},
                 {"2", "0", "2.0001", "0", false}, {"0", "0", "100", "100", true},  {"0", "5", "100", "-5", true},
                 {"0", "5", "0", "5.01", false},   {"0", "-1", "9", "9", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tolValor) + "/" + c.tolPerc + " " + c.difValor + "/" + c.difPerc);
        EXPECT_EQ(ToleranciaCustoReposicao(C(c.tolValor), C(c.tolPerc), C(c.difValor), C(c.difPerc)), c.dentro);
    }
    // The note follows the limit that is in force: with a value limit it speaks in R$, with a
    // percentage limit in %. The difference keeps its sign, decimals take a comma, and the note
    // ends with a line break.
    EXPECT_EQ(NotaCustoReposicao(C("2"), C("0"), C("-2.01"), C("0"), "CP100-AZ-P"),
              "Tolerância de custo de reposição excedida (R$ 2) difere do calculado (R$ -2,01) para o item: CP100-AZ-P\r\n");
    EXPECT_EQ(NotaCustoReposicao(C("0"), C("5"), C("0"), C("7.5"), "X"),
              "Tolerância de custo de reposição excedida (5%) difere do calculado (7,5%) para o item: X\r\n");
    EXPECT_EQ(NotaMVA(40, 18.5, "CP100-AZ-P"),
              "MVA cadastrado no sistema (40%) difere do MVA enviado pelo fornecedor (18,5%) para o item: CP100-AZ-P\r\n");
    // In binary 0.1 + 0.2 is slightly more than 0.3; the extra digits must not reach a note.
    EXPECT_EQ(NumeroGeral(0.1 + 0.2), "0,3");
}

TEST(RegrasImportacaoNFe, ParesDaComparacaoDeVisoes)
{
    // The suffix DIF is added or removed, so the pair is found from either side. A field outside
    // the comparison gives an empty name.
    EXPECT_EQ(TfrmVisao::CampoPar("BASICM"), "BASICMDIF");
    EXPECT_EQ(TfrmVisao::CampoPar("BASICMDIF"), "BASICM");
    EXPECT_EQ(TfrmVisao::CampoPar("VLR_STDIF"), "VLR_ST");
    EXPECT_EQ(TfrmVisao::CampoPar("NUMITE"), "");
    // Values are compared as numbers even when they are texts: "010" equals "10", "060" equals
    // 60.0 and a null counts as zero. A cent of difference is already a difference.
    const std::tuple<QVariant, QVariant, bool> casos[] = {{"010", "10", true},  {"10", "20", false},  {100.0, 100.01, false},
                                                          {100.0, 100.0, true}, {QVariant(), 0, true}, {"060", 60.0, true}};
    for (const auto& [a, b, igual] : casos)
        EXPECT_EQ(TfrmVisao::ValoresIguais(a, b), igual) << a.toString().toStdString() << " " << b.toString().toStdString();
}
