// Inventory rules without a database: collector lines cut by both kinds of layout with the
// leading-zeros rule, implied decimals and the comma rules; header and footer lines; the
// export line; the two difference readings; sequence and document texts.
#include "ZVUInven.h"
#include "ZVUZelvarException.h"

#include <gtest/gtest.h>

namespace {
// Builds a fixed-column layout whose positions count from 1 and include both ends: the reference
// fills columns 1 to 13 and the quantity 14 to 20. With qtdDec at 3 the digits carry no separator,
// so 12500 means 12.500; the comma case passes 0 to turn that off.
TLayoutColetor Fixo(bool zeros = false, const QString& sepdec = QString(), int qtddec = 3)
{
    TLayoutColetor l;
    l.iniRef = 1;
    l.fimRef = 13;
    l.iniQtd = 14;
    l.fimQtd = 20;
    l.sepDec = sepdec;
    l.qtdDec = qtddec;
    l.zerosEsquerda = zeros;
    return l;
}
TLayoutColetor Delimitado(bool zeros = false, const QString& sepdec = QStringLiteral(","))
{
    TLayoutColetor l;
    // 59 is the character code of the semicolon. Columns count from 1, so in "1;0001234;3,5"
    // column 2 is the reference and column 3 the quantity.
    l.delimitador = 59;
    l.colRef = 2;
    l.colQtd = 3;
    l.sepDec = sepdec;
    l.zerosEsquerda = zeros;
    return l;
}
} // namespace

TEST(RegrasInventario, LinhasDeColetorLidasPeloFormato)
{
    struct Caso {
        const char* nome;
        TLayoutColetor layout;
        QString linha, referencia, quantidade;
    };
    // The expected quantity has a dot whatever the collector wrote. A fixed line may end before
    // column 20: the lone 5 after ABC is still read, as 0.005. The leading-zeros rule removes one
    // group of five, so ten zeros before 123 leave five, while four zeros stay untouched.
    const Caso casos[] = {
        {"fixo, três decimais implícitos", Fixo(), QStringLiteral("7890000090017  12500"), QStringLiteral("7890000090017"),
         QStringLiteral("12.500")},
        {"fixo, decimais implícitos com número curto", Fixo(), QStringLiteral("ABC             5"), QStringLiteral("ABC"),
         QStringLiteral("0.005")},
        {"delimitado, vírgula decimal", Delimitado(), QStringLiteral("1;0001234;3,5"), QStringLiteral("0001234"),
         QStringLiteral("3.5")},
        {"delimitado, cinco zeros à esquerda saem uma vez", Delimitado(true), QStringLiteral("1;0000000000123;2"),
         QStringLiteral("00000123"), QStringLiteral("2")},
        {"delimitado, menos de cinco zeros ficam", Delimitado(true), QStringLiteral("1;0000123;2"), QStringLiteral("0000123"),
         QStringLiteral("2")},
        {"fixo com zeros: vírgula vira ponto", Fixo(true, QStringLiteral("."), 0), QStringLiteral("00000123456784,5"),
         QStringLiteral("12345678"), QStringLiteral("4.5")},
        {"delimitado, campos além dos usados", Delimitado(), QStringLiteral("x;REF-9;10;sobra"), QStringLiteral("REF-9"),
         QStringLiteral("10")},
    };
    for (const Caso& c : casos) {
        const TLeituraColetor l = LeLinhaColetor(c.layout, c.linha);
        EXPECT_EQ(l.referencia, c.referencia) << c.nome;
        EXPECT_EQ(l.quantidade, c.quantidade) << c.nome;
        EXPECT_DOUBLE_EQ(l.quantidade.toDouble(), c.quantidade.toDouble()) << c.nome;
    }
}

TEST(RegrasInventario, LinhasQueNaoSeLeemSaoRecusadas)
{
    struct Caso {
        const char* nome;
        TLayoutColetor layout;
        QString linha;
    };
    // Each line must be refused with an Exception, not read as zero or in part. "789000" ends
    // inside the reference columns, which leaves no quantity. Signs are refused even where the
    // number would parse, as in +3, and implied decimals accept no comma.
    const Caso casos[] = {
        {"vírgula onde o formato pede ponto", Delimitado(false, QStringLiteral(".")), QStringLiteral("1;123;3,5")},
        {"texto no lugar da quantidade", Delimitado(), QStringLiteral("1;123;dez")},
        {"campo da quantidade ausente", Delimitado(), QStringLiteral("1;123")},
        {"linha em branco", Delimitado(), QStringLiteral("   ")},
        {"linha curta no formato fixo", Fixo(), QStringLiteral("789000")},
        {"decimais implícitos com texto", Fixo(), QStringLiteral("7890000090017  12,50")},
        {"um comando no lugar da quantidade", Delimitado(), QStringLiteral("1;123;1); DELETE FROM ZV_IIN; --")},
        {"quantidade negativa", Delimitado(), QStringLiteral("1;123;-3")},
        {"quantidade com sinal", Delimitado(), QStringLiteral("1;123;+3")},
        {"decimais implícitos negativos", Fixo(), QStringLiteral("7890000090017 -1250")},
    };
    for (const Caso& c : casos)
        EXPECT_THROW(LeLinhaColetor(c.layout, c.linha), Exception) << c.nome;
}

TEST(RegrasInventario, CabecalhoERodapeNaoSaoLeituras)
{
    TLayoutColetor l = Delimitado();
    const QString arquivo = QStringLiteral("CABECALHO\r\n1;A;1\r\n1;B;2\r\n1;C;3\r\nRODAPE\r\n");
    // Both flags start on and are cleared one at a time below, so the order of the checks matters.
    // Five lines less header and footer leave three; the final line break must not count as a
    // sixth line, or the footer would survive.
    l.cabecalho = l.rodape = true;
    EXPECT_EQ(LinhasDoArquivo(l, arquivo).size(), 3);
    l.cabecalho = false;
    // Only the footer flag is still on, so FIM goes and the first line stays. Comparing the texts
    // also proves that no carriage return is left on them.
    EXPECT_EQ(LinhasDoArquivo(l, QStringLiteral("1;A;1\r\n1;B;2\r\nFIM\r\n")),
              (QStringList{QStringLiteral("1;A;1"), QStringLiteral("1;B;2")}));
    l.rodape = false;
    EXPECT_EQ(LinhasDoArquivo(l, QStringLiteral("1;A;1\n1;B;2")).size(), 2);
}

TEST(RegrasInventario, LinhaDeExportacaoTemTrezeCaracteres)
{
    // Starts as true so that the first call has to clear it. Zero padding, here eight zeros before
    // 12345, does not count as a change; only the cut from 15 to 13 characters sets the flag.
    bool modificada = true;
    EXPECT_EQ(LinhaExportacao(QStringLiteral("12345"), modificada), QStringLiteral("0000000012345"));
    EXPECT_FALSE(modificada);
    EXPECT_EQ(LinhaExportacao(QStringLiteral("7890000090017"), modificada), QStringLiteral("7890000090017"));
    EXPECT_FALSE(modificada);
    EXPECT_EQ(LinhaExportacao(QStringLiteral("ABCDEFGHIJKLMNO"), modificada), QStringLiteral("ABCDEFGHIJKLM"));
    EXPECT_TRUE(modificada);
}

TEST(RegrasInventario, DiferencaNaCargaENaEdicao)
{
    // An invalid QVariant means that no count was made, which is different from a count of 0.
    const QVariant vazio;
    TContagens nenhuma{vazio, vazio, vazio, vazio, vazio};
    // Nobody counted: the load says minus the book quantity, the grid's edit says 0.
    EXPECT_DOUBLE_EQ(DiferencaCarga(nenhuma, 10), -10);
    EXPECT_DOUBLE_EQ(DiferencaEdicao(nenhuma, 10), 0);
    // The last non-empty count wins, in the order CONULT, CONQUA, CONTER, CONSEG, CONPRI.
    TContagens c{1, 2, vazio, 4, vazio};
    EXPECT_DOUBLE_EQ(DiferencaCarga(c, 10), -6);
    c.CONULT = 7;
    EXPECT_DOUBLE_EQ(DiferencaCarga(c, 10), -3);
    EXPECT_DOUBLE_EQ(DiferencaEdicao(c, 10), -3);
    // An empty book quantity is taken as 0, so a last count of 0 gives no difference.
    EXPECT_DOUBLE_EQ(DiferencaCarga(TContagens{vazio, vazio, vazio, vazio, 0}, vazio), 0);
}

TEST(RegrasInventario, SequenciaEDocumento)
{
    // The sequence is right-aligned with blanks to ten characters, and a text already padded comes
    // back unchanged, so applying it twice is harmless. The document text drops that padding
    // again.
    EXPECT_EQ(SequenciaInventario(QStringLiteral("53")), QStringLiteral("        53"));
    EXPECT_EQ(SequenciaInventario(QStringLiteral("        53")), QStringLiteral("        53"));
    EXPECT_EQ(DocumentoInventario(QStringLiteral("001"), QStringLiteral("        53")), QStringLiteral("001/53"));
    EXPECT_TRUE(FlagLayoutVerdadeira(QStringLiteral("y")));
    EXPECT_TRUE(FlagLayoutVerdadeira(QStringLiteral("True")));
    EXPECT_FALSE(FlagLayoutVerdadeira(QStringLiteral("F")));
    EXPECT_FALSE(FlagLayoutVerdadeira(QString()));
}
