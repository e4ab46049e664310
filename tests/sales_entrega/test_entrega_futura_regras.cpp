// The rules of the future-delivery window that take values and give values: the recomputation of
// a row, the sale multiple, the checks of a ticked row, the written form of a share and the split
// statements with and without the optional features.
#include "ZVUEntregaFutura.h"

#include <gtest/gtest.h>

namespace {

// Expected and computed quantities are both compared as Currency, built from the same kind of
// double, so no tolerance is needed in the checks.
Currency Q(double v) { return Currency::DoReal(v); }

// Future quantity is what remains of the sale after the delivered part and the released part, and
// with a new type also after the separated part. With 10 sold, 2 delivered, 1 separated and 3
// released, the kept type gives 10 - 2 - 3 = 5, the new type 10 - 2 - 1 - 3 = 4. The original is
// cancelled only in the row where 7 of 7 move and nothing was delivered or separated; releasing 6
// leaves 1 and keeps it.
TEST(EntregaFuturaRegras, RecalculaQuantidadesPorTipo)
{
    struct Caso {
        double qtdmov, jaent, sep, entregar;
        const char* tipo;
        double fut, pen;
        bool cancela;
    };
    const Caso casos[] = {
        {10, 2, 1, 3, "5", 5, 3, false},   // type kept: the released quantity stays pending
        {10, 2, 1, 3, "2", 4, 1, false},   // new type: what is separated stays pending
        {7, 0, 0, 7, "7", 0, 0, true},     // the whole item moves
        {7, 0, 0, 6, "0", 1, 0, false},    // a remainder stays
        {10, 2, 1, -4, "5", 8, 0, false},  // a negative quantity counts as 0
    };
    for (const Caso& c : casos) {
        const TQuantidadesEntrega r = RecalculaEntrega(Q(c.qtdmov), Q(c.jaent), Q(c.sep), Q(c.entregar), QString::fromLatin1(c.tipo));
        EXPECT_EQ(r.qtdfut, Q(c.fut)) << c.entregar << c.tipo;
        EXPECT_EQ(r.qtdpen, Q(c.pen)) << c.entregar << c.tipo;
        EXPECT_EQ(r.cancelaOriginal, c.cancela) << c.entregar << c.tipo;
    }
}

// An empty string means accepted; otherwise the whole message is compared, with the multiple
// written without trailing zeros and with a decimal comma (6 and 0,5). Fractions count too: 1.5 is
// three times 0.5 and passes, while 1.25 is two and a half times and is refused. A quantity below
// the multiple, 4 against 6, is refused as well.
TEST(EntregaFuturaRegras, MultiploEmCentesimos)
{
    const QString seis = QStringLiteral("A quantidade inserida deve ser um número múltiplo do número: 6.");
    EXPECT_EQ(ConfereMultiploEntrega(12, 6), QString());
    EXPECT_EQ(ConfereMultiploEntrega(13, 6), seis);
    EXPECT_EQ(ConfereMultiploEntrega(4, 6), seis);
    EXPECT_EQ(ConfereMultiploEntrega(0, 6), QString()) << "0 is not checked";
    EXPECT_EQ(ConfereMultiploEntrega(1.5, 0.5), QString());
    EXPECT_EQ(ConfereMultiploEntrega(1.25, 0.5), QStringLiteral("A quantidade inserida deve ser um número múltiplo do número: 0,5."));
    EXPECT_EQ(ConfereMultiploEntrega(7, 0), QString()) << "no multiple";
}

// The value is first rounded to p significant digits and then written with d decimals, so
// 12345.678 with 5 and 2 becomes 12346 and then 12346.00. When the integer part needs more than p
// digits, as 1234567.891 does with 6, exponent form comes out instead. The separator is a point,
// because this text goes into SQL.
TEST(EntregaFuturaRegras, ParcelaEscritaComDigitosEDecimais)
{
    struct Caso {
        double valor;
        int p, d;
        const char* texto;
    };
    const Caso casos[] = {
        {100.0 * 3 / 7, 14, 2, "42.86"}, {40, 14, 2, "40.00"},   {1.5, 10, 4, "1.5000"},       {10, 10, 4, "10.0000"},
        {123.456, 5, 2, "123.46"},       {12345.678, 5, 2, "12346.00"}, {-2.5, 12, 2, "-2.50"}, {0, 12, 4, "0.0000"},
        {1234567.891, 6, 2, "1.23457E+06"}, {0.00004, 12, 4, "0.0000"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormataParcela(c.valor, c.p, c.d), QString::fromLatin1(c.texto)) << c.valor;
}

// Builds a row that passes each check, so a case names only the fields it changes and a message
// can be traced to them. The defaults leave 10 - 2 = 8 undelivered, 1 of it separated. DOCUME ends
// in a blank on purpose of the expected text: the item is written 1/902-90201-1, without it.
QVariantMap Linha(std::initializer_list<std::pair<const char*, QVariant>> mudancas)
{
    QVariantMap l{{"DOCUME", "1/902-90201 "}, {"NUMITE", 1},     {"TIPENT", "5"},   {"OLD_TIPENT", "5"},
                  {"FILEND", "001"},          {"OLD_FILEND", "001"}, {"NUMEND", 1}, {"OLD_NUMEND", 1},
                  {"ENTREGAR", 1},            {"QTDMOV", 10},     {"QTDJAENT", 2},  {"QTDSEP", 1},
                  {"NUMLOT", ""},             {"USALOT", "F"}};
    for (const auto& [c, v] : mudancas)
        l[QString::fromLatin1(c)] = v;
    return l;
}

// The allowed range depends on the type. Kept, it runs from the separated quantity to what is
// undelivered, 1 to 10 - 2 = 8; changed, from 0 to what is neither delivered nor separated, 10 - 2
// - 1 = 7. With 8 separated nothing is left for a new type, and that message must win over the
// range message, which 1 would also break. A new address under the kept type is refused only when
// something was delivered, and type 7 needs no lot.
TEST(EntregaFuturaRegras, ChecagensDaLinhaMarcada)
{
    const QString item = QStringLiteral("1/902-90201-1");
    struct Caso {
        QVariantMap linha;
        QString aviso;
    };
    const Caso casos[] = {
        {Linha({}), QString()},
        {Linha({{"TIPENT", " "}}), "Tipo de entrega não informado para o item " + item + "!"},
        {Linha({{"TIPENT", "2"}, {"ENTREGAR", 0}}),
         "É necessário informar quantidade a entregar para o item " + item + " com o novo tipo de entrega!"},
        {Linha({{"TIPENT", "2"}, {"QTDSEP", 8}, {"ENTREGAR", 1}}),
         "É permitido apenas alterar o endereço do item " + item + " porque ele já foi totalmente separado!"},
        {Linha({{"ENTREGAR", 0.5}}), "A quantidade a ser entregue para o item " + item + " deve variar entre 1.0000 e 8.0000!"},
        {Linha({{"ENTREGAR", 8}}), QString()},
        {Linha({{"ENTREGAR", 8.5}}), "A quantidade a ser entregue para o item " + item + " deve variar entre 1.0000 e 8.0000!"},
        {Linha({{"TIPENT", "2"}, {"ENTREGAR", 7.5}}),
         "A quantidade a ser entregue para o item " + item + " deve variar entre 0.0000 e 7.0000!"},
        {Linha({{"QTDSEP", 1.5}, {"ENTREGAR", 1}}),
         "A quantidade a ser entregue para o item " + item + " deve variar entre 1.5000 e 8.0000!"},
        {Linha({{"NUMEND", 2}}), "Para alterar o endereço de entrega do item " + item
                                     + " informe um novo tipo de entrega. Este item já foi separado e possui nota de remessa!"},
        {Linha({{"NUMEND", 2}, {"TIPENT", "2"}}), QString()},
        {Linha({{"NUMEND", 2}, {"QTDJAENT", 0}}), QString()},
        {Linha({{"USALOT", "T"}}), "É obrigatório informar o número de lote, para produtos que usam lote " + item + "!"},
        {Linha({{"USALOT", "T"}, {"TIPENT", "7"}}), QString()},
        {Linha({{"USALOT", "T"}, {"NUMLOT", "L-1"}}), QString()},
    };
    int i = 0;
    for (const Caso& c : casos)
        EXPECT_EQ(ValidaLinhaEntrega(c.linha), c.aviso) << "case " << i++;
}

// Releasing 4 of 10 sale units moves a share of 0.4 of the values. In DAV units that is 4 / 2 = 2
// of 5, again 0.4, because QTDMOV equals QTDITE times FATCON; keep that relation when changing the
// numbers.
TEST(EntregaFuturaRegras, DivisaoNomeiaColunasOpcionaisSoComSuasFuncionalidades)
{
    const QVariantMap l{{"ENTREGAR", 4}, {"QTDMOV", 10}, {"QTDITE", 5}, {"FATCON", 2}, {"VLRMOV", 100}, {"QTDMPB", 7},
                        {"SUBSTT_FUT", 10}, {"BASEFE", 20}, {"VLREFE", 3}, {"VLRCUS", 50}, {"IOR_VLRFRE", 10},
                        {"QTDFUT", 3}, {"QTDPEN", 1}, {"TIPENT", "2"}};
    for (const bool com : {false, true}) {
        const TParcelasDivisao p = CalculaParcelas(l, com, com);
        // The reducing and inserting statements are searched as one text, so without the features
        // a column named in either of them fails the check.
        const QString texto = (SqlReduzItemVenda(l, p, com, com) + SqlInsereItemVenda(l, p, com, com)).join('\n');
        for (const char* c : {"SUBSTT_FUT", "BASEFE", "VLREFE", "REDEFE", "PEREFE"})
            EXPECT_EQ(texto.contains(QLatin1String(c)), com) << c;
        // The comma belongs to the searched text: it fixes the end of the number, so a share
        // written with more decimals would not match.
        EXPECT_TRUE(texto.contains("VLRMOV = VLRMOV - 40.00,"));
        // 7 times 0.4 is 2.8, and the cut to a whole number is left to the database through TRUNC.
        EXPECT_TRUE(texto.contains("QTDMPB = QTDMPB - TRUNC(2.80),"));
        EXPECT_EQ(texto.contains("SUBSTT_FUT = SUBSTT_FUT - 4.00,"), com);
        // DAV quantities: 4 sale units are 2 of the DAV item (factor 2).
        const QString dav = SqlReduzItemDav(l, p).join('\n');
        EXPECT_TRUE(dav.contains("QTDITE = QTDITE - 2.0000,")) << dav.toStdString();
        EXPECT_TRUE(dav.contains("VLRCUS = VLRCUS - 20.00,"));
        EXPECT_TRUE(dav.contains("VLRFRE = VLRFRE - 4.00,")) << "the DAV freight goes by the sale quantity";
    }
    // Each of these three takes part in a division when the shares are worked out, so a zero must
    // raise an exception before any statement is built. The map is copied on each turn, so only
    // one field is zero at a time.
    for (const char* zero : {"QTDMOV", "QTDITE", "FATCON"}) {
        QVariantMap z = l;
        z[zero] = 0;
        EXPECT_THROW(CalculaParcelas(z, false, false), Exception) << zero;
    }
}

} // namespace
