// The rules of the Sintegra file that need no database: the trailer record 90 and the names
// of the per-state files.
#include "ZVUSintegra.h"

#include <gtest/gtest.h>

namespace {
// Builds the map of record type to line count that MontaRegistro90 takes. A type listed twice
// would keep the last count, because insert replaces the value.
QMap<int, int> Contadores(std::initializer_list<std::pair<int, int>> valores)
{
    QMap<int, int> c;
    for (const auto& [tipo, n] : valores)
        c.insert(tipo, n);
    return c;
}
// The 30 characters that open each record 90 expected here: the type, then two fields of 14, so
// "ISENTO" is followed by eight blanks. Each pair after it takes 10 more, two digits of type and
// eight of count.
const QString Prefixo = QStringLiteral("90") + QStringLiteral("61987453000148") + QStringLiteral("ISENTO        ");
}  // namespace

TEST(SintegraRegistro90, LinhasConformeOsContadores)
{
    struct Caso {
        const char* nome;
        QMap<int, int> contadores;
        bool principal;
        QStringList esperado;
    };
    // Pair 99 totals the lines of the whole file, the 90 lines included. In "duas_linhas" the
    // counters add up to 1+1+4+2+5+1 = 14, and the two trailer lines make it 16. Pair 53 comes
    // after 75 there because pairs are grouped by line A or B before they are ordered by type.
    const QList<Caso> casos = {
        // Only line B (freight): one line ending in "1" with the pair 99 (10, 11, 70 and the 90 line).
        {"so_fretes", Contadores({{10, 1}, {11, 1}, {70, 3}}), true,
         {(Prefixo + QStringLiteral("7000000003") + QStringLiteral("9900000006")).leftJustified(125, QLatin1Char(' ')) + QStringLiteral("1")}},
        // Both lines: A ends with five blanks and "2" and holds no pair 99; B carries it.
        {"duas_linhas", Contadores({{10, 1}, {11, 1}, {50, 4}, {60, 2}, {75, 5}, {53, 1}}), true,
         {(Prefixo + QStringLiteral("5000000004") + QStringLiteral("6000000002") + QStringLiteral("7500000005")).leftJustified(120, QLatin1Char(' '))
              + QStringLiteral("     2"),
          (Prefixo + QStringLiteral("5300000001") + QStringLiteral("9900000016")).leftJustified(125, QLatin1Char(' ')) + QStringLiteral("2")}},
        // A state's file carries no pair 60 (its lines still count in the total).
        {"arquivo_estado", Contadores({{10, 1}, {11, 1}, {50, 1}, {60, 2}}), false,
         {(Prefixo + QStringLiteral("5000000001") + QStringLiteral("9900000006")).leftJustified(125, QLatin1Char(' ')) + QStringLiteral("1")}},
        // Nothing but the header: no record 90.
        {"sem_pares", Contadores({{10, 1}, {11, 1}}), true, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList linhas = MontaRegistro90(c.contadores, QStringLiteral("61987453000148"), QStringLiteral("ISENTO"), c.principal);
        EXPECT_EQ(linhas, c.esperado);
        // The width is checked apart from the text, so a wrongly padded expected string can't hide
        // a bad record. "sem_pares" gives no lines and skips this loop.
        for (const QString& l : linhas)
            EXPECT_EQ(l.size(), 126);
    }
}

TEST(SintegraRegistro90, FilialSemParceiroUsaZerosEBrancos)
{
    const QStringList linhas = MontaRegistro90(Contadores({{50, 1}}), QString(), QString(), true);
    // Stops the test here if the list is empty, since linhas[0] below would be out of range.
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("90") + QString(14, QLatin1Char('0')) + QString(14, QLatin1Char(' ')) + QStringLiteral("50"))) << linhas[0].toStdString();
}

TEST(SintegraRegistro90, NomesDosArquivosPorEstado)
{
    struct Caso {
        const char* caminho;
        const char* estado;
        const char* esperado;
    };
    // "%%" stands for all states and adds no suffix; the path is still trimmed. A state goes
    // before the last dot only, so "sint.2024.txt" keeps its inner dot, and a name without
    // extension gets it at the end.
    const Caso casos[] = {
        {" /fis/SINT.TXT ", "%%", "/fis/SINT.TXT"},
        {"/fis/SINT.TXT", "PR", "/fis/SINT_PR.TXT"},
        {"/fis/sint.2024.txt", "RS", "/fis/sint.2024_RS.txt"},
        {"/fis/SINTEGRA", "SP", "/fis/SINTEGRA_SP"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(NomeArquivoSintegra(QString::fromUtf8(c.caminho), QString::fromUtf8(c.estado)), QString::fromUtf8(c.esperado))
            << c.caminho << " " << c.estado;
}

// The type is read from the first two characters. Text that is too short or not numeric gives -1
// and not a partial number such as 9.
TEST(SintegraRegistro90, TipoDoRegistro)
{
    EXPECT_EQ(TipoRegistroSintegra(QStringLiteral("60M2026")), 60);
    EXPECT_EQ(TipoRegistroSintegra(QStringLiteral("9")), -1);
    EXPECT_EQ(TipoRegistroSintegra(QStringLiteral("XX")), -1);
}

#include "ZVDEXPFI.h"
#include "ZVDTBFIS.h"

TEST(SintegraSeries, ChecagensAntesDeGravar)
{
    // The fourth value is the export flag and the fifth the active flag. Each check must pick one
    // row: T1 is left out by its model, T3 by its export flag and C1, though it has no model, by
    // being inactive.
    const QList<TLinhaSerie> linhas = {
        {QStringLiteral("F"), QStringLiteral("T1"), QStringLiteral("57"), QStringLiteral("T"), QStringLiteral("T")},  // SPED carries it
        {QStringLiteral("F"), QStringLiteral("T2"), QStringLiteral("01"), QStringLiteral("T"), QStringLiteral("T")},  // asked about
        {QStringLiteral("F"), QStringLiteral("T3"), QStringLiteral("01"), QStringLiteral("F"), QStringLiteral("T")},  // not exported
        {QStringLiteral("V"), QStringLiteral("N1"), QString(), QStringLiteral("T"), QStringLiteral("T")},             // needs a model
        {QStringLiteral("C"), QStringLiteral("C1"), QString(), QStringLiteral("T"), QStringLiteral("F")},             // inactive: free
    };
    EXPECT_EQ(FretesForaDoSped(linhas), "(T2)");
    EXPECT_EQ(SeriesSemModelo(linhas), "Obrigatório preencher o Modelo da Nota para a série: N1, Origem: Vendas\r\n");
}

// The arguments are purchases, sales and freights, in that order. All ticked and none ticked both
// give an empty filter, so the grid shows every origin.
TEST(SintegraSeries, FiltroDaGradePorOrigem)
{
    EXPECT_EQ(FiltroOrigemSeries(true, true, true), QString());
    EXPECT_EQ(FiltroOrigemSeries(false, false, false), QString());
    EXPECT_EQ(FiltroOrigemSeries(true, false, true), "ORIGEM = 'C' OR ORIGEM = 'F'");
    EXPECT_EQ(FiltroOrigemSeries(false, true, false), "ORIGEM = 'V'");
}
