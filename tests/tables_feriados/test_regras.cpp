// The rules of the holidays, the office-hour slots and the absences as tables of cases.
#include "zvuausen.h"
#include "zvuferiad.h"
#include "zvuhorexp.h"

#include <gtest/gtest.h>

// Checks the rules for holiday dates, the office-hour grid and absence rows by direct calls, with
// no window opened and no query run. Tables of cases pair inputs with the exact messages, labels
// or periods expected, and a loop compares them, naming the case when it fails. The grid is tested
// both ways, from stored periods to marked slots and back. PrintTo lets GoogleTest show a QString
// as quoted text in a failure; it has to stay in the global namespace, where QString lives, to be
// found by argument-dependent lookup.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
// A null QVariant stands for a day or year left blank, which is different from a typed zero.
const QVariant nada;
} // namespace

TEST(FeriadosRegras, DatasEmTabela)
{
    struct Caso {
        const char* nome;
        TFeriadoDigitado f;
        int anoAtual;
        QStringList linhas;
    };
    // A blank year borrows anoAtual, so 29/02 passes with 2028 and fails with 2026; a typed year
    // wins, so 29/02/2027 fails even when the current year is 2028. The date message comes before
    // the others. A blank day is printed as 00 and adds a second line, while day 32 gets the date
    // message alone.
    const Caso casos[] = {
        {"fixo", {25, 12, nada, S("Natal")}, 2025, {}},
        {"de um ano", {20, 4, 2025, S("Páscoa")}, 2026, {}},
        {"29/02 sem ano, ano bissexto", {29, 2, nada, S("Bissexto")}, 2028, {}},
        {"29/02 sem ano, ano comum", {29, 2, nada, S("Bissexto")}, 2026, {S("\"29/02 Bissexto\" não é uma data válida.")}},
        {"29/02 de ano comum", {29, 2, 2027, S("Bissexto")}, 2028, {S("\"29/02/2027 Bissexto\" não é uma data válida.")}},
        {"31/04", {31, 4, 2024, S("Tiradentes")}, 2024, {S("\"31/04/2024 Tiradentes\" não é uma data válida.")}},
        {"dia inválido sem motivo", {32, 1, nada, QString()}, 2024,
         {S("\"32/01 \" não é uma data válida."), S("Faltou definir um motivo para o feriado.")}},
        {"sem dia", {nada, 5, nada, S("Trabalho")}, 2024,
         {S("\"00/05 Trabalho\" não é uma data válida."), S("Dia ou mês com valores inválidos.")}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ConfereFeriado(c.f, c.anoAtual), c.linhas) << c.nome;
    // Messages are joined by CR LF, with none after the last.
    EXPECT_EQ(TextoErrosFeriados({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a\r\nb"));
}

TEST(ExpedienteRegras, GradesPorIntervalo)
{
    struct Caso {
        int minutos, linhas;
        const char *primeiro, *penultimo, *ultimo;
    };
    // The row count rounds up when the interval does not divide the 1440 minutes: 1440 / 25 = 57.6
    // gives 58 rows, and the last starts at 57 * 25 = 1425 (23:45) and is cut at 24:00, lasting 15
    // minutes.
    const Caso casos[] = {
        {30, 48, "0:00 - 0:30", "23:00 - 23:30", "23:30 - 24:00"},
        {480, 3, "0:00 - 8:00", "8:00 - 16:00", "16:00 - 24:00"},
        {25, 58, "0:00 - 0:25", "23:20 - 23:45", "23:45 - 24:00"},
        {5, 288, "0:00 - 0:05", "23:50 - 23:55", "23:55 - 24:00"},
        {35, 42, "0:00 - 0:35", "23:20 - 23:55", "23:55 - 24:00"},
    };
    for (const Caso& c : casos) {
        const TQuadroExpediente q(c.minutos);
        EXPECT_EQ(q.Linhas(), c.linhas) << c.minutos;
        // Rows count from 1, so Linhas() is itself the last valid row.
        EXPECT_EQ(q.Rotulo(1), QString::fromLatin1(c.primeiro)) << c.minutos;
        EXPECT_EQ(q.Rotulo(q.Linhas() - 1), QString::fromLatin1(c.penultimo)) << c.minutos;
        EXPECT_EQ(q.Rotulo(q.Linhas()), QString::fromLatin1(c.ultimo)) << c.minutos;
    }
    EXPECT_EQ(CabecalhosExpediente().last(), S(" Sáb"));
}

TEST(ExpedienteRegras, PeriodosIdaEVolta)
{
    using P = QVector<TPeriodoExpediente>;
    struct Caso {
        const char* nome;
        int minutos;
        P gravados;
        int marcados;
        P salvos;
    };
    // A period is day (0 is Sunday), start and end in minutes, with midnight at the end of the day
    // stored as 1439. Any slot touched is marked whole: 480 to 725 in steps of 30 marks 9 slots
    // and comes back as 480 to 750. With steps of 25, 1400 to 1439 marks rows 57 and 58. Periods
    // come back ordered by day, whatever the order loaded.
    const Caso casos[] = {
        {"segunda inteira", 30, {{1, 0, 1439}}, 48, {{1, 0, 1439}}},
        {"manhã e tarde", 30, {{3, 480, 720}, {3, 840, 1080}}, 16, {{3, 480, 720}, {3, 840, 1080}}},
        {"início fora da borda alarga", 30, {{2, 490, 720}}, 8, {{2, 480, 720}}},
        {"fim dentro de uma faixa marca a faixa", 30, {{2, 480, 725}}, 9, {{2, 480, 750}}},
        {"linha extra até 24:00, teto 1439", 25, {{6, 1400, 1439}}, 2, {{6, 1400, 1439}}},
        {"dia inteiro em faixas de 25", 25, {{0, 0, 1439}}, 58, {{0, 0, 1439}}},
        {"outro intervalo", 60, {{5, 480, 720}}, 4, {{5, 480, 720}}},
        {"domingo e sábado na ordem", 480, {{6, 0, 479}, {0, 960, 1439}}, 2, {{0, 960, 1439}, {6, 0, 480}}},
    };
    for (const Caso& c : casos) {
        TQuadroExpediente q(c.minutos);
        q.CarregaPeriodos(c.gravados);
        EXPECT_EQ(q.ContaMarcados(), c.marcados) << c.nome;
        EXPECT_EQ(q.Periodos(), c.salvos) << c.nome;
    }
    // Marked by hand: 8:00 to 12:00 and 14:00 to 18:00 of a Wednesday.
    TQuadroExpediente q(30);
    // Row 17 starts at 16 * 30 = 480 and row 24 ends at 24 * 30 = 720. Column 4 is day 3, since
    // columns run one ahead of the day numbers.
    for (int linha = 17; linha <= 24; ++linha)
        q.Marca(linha, 4, true);
    for (int linha = 29; linha <= 36; ++linha)
        q.Marca(linha, 4, true);
    EXPECT_EQ(q.Periodos(), (P{{3, 480, 720}, {3, 840, 1080}}));
    q.MarcaTodos(false);
    EXPECT_TRUE(q.Periodos().isEmpty());
}

TEST(ExpedienteRegras, Coerencia)
{
    EXPECT_TRUE(PeriodoCoerente(480, 720, 30));
    EXPECT_TRUE(PeriodoCoerente(0, 1439, 30));
    // An end of 1439 counts as 1440, which 480 divides exactly.
    EXPECT_TRUE(PeriodoCoerente(0, 1439, 480));
    EXPECT_FALSE(PeriodoCoerente(490, 720, 30));
    EXPECT_FALSE(PeriodoCoerente(480, 725, 30));
    // An interval of 175 minutes leaves 40 over in 1440, so even the whole day is refused.
    EXPECT_FALSE(PeriodoCoerente(0, 1439, 25 * 7));
}

TEST(AusenciasRegras, Duracoes)
{
    struct Caso {
        const char* digitado;
        const char* texto;
        int minutos;
    };
    // Without a colon the digits are hours. A single digit after it is the tens of minutes, so
    // "10:3" is 10:30, or 630 minutes. Empty text is a valid zero here.
    const Caso casos[] = {{"2", "2:00", 120}, {":5", "0:50", 50}, {"1:35", "1:35", 95}, {"", "0:00", 0},
                          {"24", "24:00", 1440}, {"1:", "1:00", 60}, {"10:3", "10:30", 630}};
    for (const Caso& c : casos) {
        const TDuracaoAusencia d = NormalizaDuracaoAusencia(QString::fromLatin1(c.digitado));
        EXPECT_TRUE(d.ok) << c.digitado;
        EXPECT_EQ(d.texto, QString::fromLatin1(c.texto)) << c.digitado;
        EXPECT_EQ(d.minutos, c.minutos) << c.digitado;
    }
}

TEST(AusenciasRegras, ChecagensEmTabela)
{
    const QDate dia(2026, 3, 10);
    // The base row belongs to user "  2" of branch "001", the same pair passed to ConfereAusencias
    // below, so the permission rule stays quiet until a case changes codUsu.
    const TLinhaAusencia boa{S("CAIXA"), S("2:00"), S("Médico"), dia, S("001"), S("  2"), true};
    const QString horas = S("\n\rHoras inválidas. Lembre-se que elas devem estar entre 0 e 24 hrs.");
    // Works on a copy of boa, so each case differs from a valid row only in what its lambda
    // changes.
    auto com = [&](auto muda) {
        TLinhaAusencia l = boa;
        muda(l);
        return l;
    };
    struct Caso {
        const char* nome;
        QVector<TLinhaAusencia> linhas;
        bool podeTodos;
        QString erro;
    };
    // Faults of one row add up in a single text, each opened by \n\r. Another user's row is
    // refused only if it was changed in this session and podeTodos is false. A different reason
    // does not stop two rows from being duplicates.
    const Caso casos[] = {
        {"boa", {boa}, false, QString()},
        {"24:00 aceita", {com([](TLinhaAusencia& l) { l.horas = S("24:00"); })}, false, QString()},
        {"24:01 recusada", {com([](TLinhaAusencia& l) { l.horas = S("24:01"); })}, false, horas},
        {"minutos 6x", {com([](TLinhaAusencia& l) { l.horas = S("1:60"); })}, false, horas},
        {"sem usuário e sem horas",
         {com([](TLinhaAusencia& l) {
             l.apelido.clear();
             l.horas.clear();
         })},
         false, S("\n\rO usuário deve ser informado.\n\rÉ necessário preencher a quantidade de horas que o usuário ficará ausente.")},
        {"sem motivo", {com([](TLinhaAusencia& l) { l.motivo.clear(); })}, false,
         S("\n\rO motivo da ausência 10/03/2026 deve ser informado.")},
        {"sem data", {com([](TLinhaAusencia& l) { l.data = QDate(); })}, false, S("\n\rA data da ausência Médicodeve ser informada.")},
        {"de outro usuário, sem permissão", {com([](TLinhaAusencia& l) { l.codUsu = S("  1"); })}, false,
         S("\n\rVocê não tem permissão para alterar as ausências de outros usuários.")},
        {"de outro usuário, lida e intocada", {com([](TLinhaAusencia& l) {
             l.codUsu = S("  1");
             l.alteradaNaSessao = false;
         })},
         false, QString()},
        {"de outro usuário, com permissão", {com([](TLinhaAusencia& l) { l.codUsu = S("  1"); })}, true, QString()},
        {"duplicada em outra filial",
         {boa, com([](TLinhaAusencia& l) { l.motivo = S("Outra"); }), com([dia](TLinhaAusencia& l) { l.data = dia.addDays(1); })},
         false, S("\n\rExistem dados duplicados para CAIXA")},
        // A fault of an earlier row hides the duplicates.
        {"duplicada depois de outra falta",
         {com([](TLinhaAusencia& l) { l.motivo.clear(); }), boa, boa}, false,
         S("\n\rO motivo da ausência 10/03/2026 deve ser informado.")},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ConfereAusencias(c.linhas, c.podeTodos, S("001"), S("  2")), c.erro) << c.nome;
}
