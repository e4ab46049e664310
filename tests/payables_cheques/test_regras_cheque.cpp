// What a cheque carries besides its stored columns: the amount in words over the two lines of
// the form (also with the database's own words), the amount between '#' marks, and the
// printer control codes read by the program (the defaults, quotes, and texts refused).
#include "ZVTestDb.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUPGTCH.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString Rep(char c, int n) { return QString(n, QLatin1Char(c)); }

TEST(ExtensoCheque, LinhasDoFormulario)
{
    struct Caso {
        const char* nome;
        QString texto, linha1, linha2;
    };
    // 57 letters, a blank at 58, then words up to 90 characters.
    const QString noventa = Rep('A', 57) + QLatin1Char(' ') + Rep('B', 10) + QLatin1Char(' ') + Rep('C', 21);
    // The 64th character is a blank: the word ending at 63 goes to line 2.
    const QString branco64 = Rep('D', 50) + QLatin1Char(' ') + Rep('E', 12) + QLatin1Char(' ') + Rep('F', 10);
    const QString sessentaETres = Rep('G', 30) + QLatin1Char(' ') + Rep('H', 32);
    const Caso casos[] = {
        {"cabe em 40", Rep('P', 19) + QLatin1Char(' ') + Rep('Q', 20), Rep('P', 19) + QLatin1Char(' ') + Rep('Q', 20) + Rep('*', 24),
         Rep('*', 77)},
        {"63 ainda e uma linha", sessentaETres, sessentaETres + QLatin1Char('*'), Rep('*', 77)},
        {"90 com branco em 58", noventa, Rep('*', 7) + Rep('A', 57),
         Rep('B', 10) + QLatin1Char(' ') + Rep('C', 21) + Rep('*', 140 - 90)},
        {"branco na posicao 64", branco64, Rep('*', 14) + Rep('D', 50),
         Rep('E', 12) + QLatin1Char(' ') + Rep('F', 10) + Rep('*', 140 - 74)},
        {"sem branco nas 63 primeiras", Rep('Z', 70), Rep('*', 64), Rep('Z', 70) + Rep('*', 70)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TLinhasExtensoCheque l = LinhasExtensoCheque(c.texto);
        EXPECT_EQ(l.linha1, c.linha1);
        EXPECT_EQ(l.linha1.size(), 64);
        EXPECT_EQ(l.linha2, c.linha2);
        EXPECT_EQ(l.total, c.texto);
    }
}

TEST(ExtensoCheque, ValorEntreCerquilhas)
{
    const std::pair<const char*, const char*> casos[] = {
        {"1234.5", "#1.234,50#"}, {"0.5", "#,50#"}, {"100", "#100,00#"}, {"1234567.89", "#1.234.567,89#"},
        {"999999999999.99", "#999.999.999.999,99#"},
    };
    // 1234.5: ten blanks, then the amount.
    EXPECT_EQ(ValorFormatadoCheque(Currency::DoTexto(QStringLiteral("1234.5"))), Rep(' ', 10) + QStringLiteral("#1.234,50#"));
    for (const auto& [valor, marcado] : casos)
        EXPECT_EQ(ValorFormatadoCheque(Currency::DoTexto(QString::fromLatin1(valor))), QString::fromLatin1(marcado).rightJustified(20)) << valor;
}

TEST(CodigosImpressora, LidosPeloPrograma)
{
    const std::pair<QString, QByteArray> validos[] = {
        {PadraoLigaExpandido(), QByteArray("\x1bW1")},
        {PadraoDesligaExpandido(), QByteArray("\x1bW0")},
        {PadraoLigaOitavos(), QByteArray("\x1b" "0")},
        {PadraoLigaSextos(), QByteArray("\x1b" "2")},
        {QStringLiteral(" CHR( 27 ) || chr(64) "), QByteArray("\x1b@")},
        {QStringLiteral("'a''b'||'c'"), QByteArray("a'bc")},
        {QStringLiteral("chr(15)"), QByteArray("\x0f")},
    };
    for (const auto& [texto, bytes] : validos) {
        const auto lido = LeCodigoControleImpressora(texto);
        ASSERT_TRUE(lido.has_value()) << texto.toStdString();
        EXPECT_EQ(*lido, bytes) << texto.toStdString();
    }
    const QString invalidos[] = {
        QString(), QStringLiteral("chr(27)||"), QStringLiteral("27"), QStringLiteral("chr(0)"), QStringLiteral("chr(256)"),
        QStringLiteral("'abc"), QStringLiteral("chr(27)||'W1') AS X, (SELECT SENHA FROM ZV_USU"),
        QStringLiteral("chr(27) 'W1'"), QStringLiteral("upper('w')"),
    };
    for (const QString& t : invalidos)
        EXPECT_FALSE(LeCodigoControleImpressora(t).has_value()) << t.toStdString();
}

class ExtensoNoBanco : public ZVDatabaseTest {};

// The database's own words for real amounts: the split keeps every word, in order, and
// both lines have the widths of the form.
TEST_F(ExtensoNoBanco, PalavrasDoBancoRepartidasSemPerda)
{
    for (const char* valor : {"35", "1234.50", "987654321.99", "1000000.01"}) {
        SCOPED_TRACE(valor);
        const QString t = Conexao()->ExecSQLScalar(QStringLiteral("SELECT UPPER(EXTENSO(%1)) FROM DUAL")
                                                       .arg(QString::fromLatin1(valor)))
                              .toString();
        ASSERT_FALSE(t.isEmpty());
        const TLinhasExtensoCheque l = LinhasExtensoCheque(t);
        EXPECT_EQ(l.linha1.size(), 64);
        QString junto = l.linha1 + QLatin1Char(' ') + l.linha2;
        junto.replace(QLatin1Char('*'), QLatin1Char(' '));
        EXPECT_EQ(junto.simplified(), t.simplified());
        if (t.size() >= 64) {
            EXPECT_EQ(l.linha2.size() + (t.left(63).lastIndexOf(QLatin1Char(' ')) + 1), 140)
                << "line 2 ends at the 140th position of the padded text";
        }
    }
}

} // namespace
