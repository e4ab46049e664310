// MP do Bem qualification: classification of the items, the incisos and their sets, and
// the ceilings read from the database.
#include "ImprimeTexto.h"
#include "ZVDMPBem.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMPBem.h"
#include "ZVUZelvarException.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Hour and minute default to midnight, which matters at the limits: D(2013, 4, 9) is the first
// instant of that day, and the cases treat 10h on the same day differently.
QDateTime D(int a, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(a, m, d), QTime(h, min)); }

// The cases fill this by position, so reordering the fields would silently shift values between
// those of compatible types.
struct ItemMPB {
    int32_t ncm;
    int32_t quantidade;
    double valor;
    QString chave;
    QDateTime data;
    QString tipo;
    bool ppb;
};

const char* Romano(int inciso)
{
    static const char* r[] = {"?", "I", "II", "III", "IV", "V", "VI", "VII", "VIII"};
    // Any number outside 1 to 8 becomes "?", so an unexpected inciso shows up as a failed
    // comparison instead of reading past the array.
    return inciso >= 1 && inciso <= 8 ? r[inciso] : r[0];
}

// "key=units placed" of every item kept, in order.
QStringList Itens(const TItemFiscalList& itens)
{
    // An item the evaluator did not keep has no entry at all, while one that was kept but fitted
    // no set appears with =0. The order is that of the list, not of the keys.
    QStringList r;
    for (int i = 0; i < itens.Count(); ++i)
        r << itens.Items(i)->Chave + "=" + QString::number(itens.Items(i)->QuantidadeEnquadrada);
    return r;
}

// "inciso key xN" of every set.
QStringList Conjuntos(const TConjuntoList& conjuntos)
{
    QStringList r;
    for (int i = 0; i < conjuntos.Count(); ++i) {
        const TConjunto& c = *conjuntos.Items(i);
        // The key of a combined set already joins its items' keys with bars, so a result reads
        // like "IV 1|2|4 x1".
        r << QString::fromLatin1(Romano(c.Inciso())) + " " + c.Chave + " x" + QString::number(c.Quantidade);
    }
    return r;
}

void Adiciona(TMPBem& mpb, const std::vector<ItemMPB>& itens)
{
    for (const ItemMPB& i : itens)
        mpb.AdicionaItem(i.ncm, i.quantidade, i.valor, "texto", i.chave, i.data, i.tipo, i.ppb);
}

// The date lies after the change of 9/4/2013 and before the end in 2016, so cases using it do not
// depend on a date limit.
const QDateTime d2014 = D(2014, 6, 1);

} // namespace

// The cases pin both sides of each limit. A notebook without PPB passes at 0h on 9/4/2013 but not
// at 10h, so the comparison is with an instant, not a day. The incentive includes 0h of 6/12/2005,
// and 0h of 1/1/2016 is already outside it. Notebooks before the start are not kept, while those
// from 2016 on are kept with no units placed.
TEST(MPBem, ClassificacaoEConjuntosPorInciso)
{
    struct Caso {
        // The name is printed when a check fails, as all cases share the same two comparisons.
        const char* nome;
        // The order matters, because the expected item list follows the order of insertion.
        std::vector<ItemMPB> itens;
        QStringList itensEsperados;
        // In inciso III the key lists monitor, CPU, keyboard and mouse; in IV it lists CPU,
        // keyboard and mouse. An item that supplies several parts repeats its key, so a type C
        // system alone gives 1|1|1.
        QStringList conjuntosEsperados;
    };
    // Combined sets are limited by the sum of their parts. In IV, with a ceiling of 2100, 1500 +
    // 50 + 900 = 2450 is refused and 1500 + 50 + 500 = 2050 is accepted, which leaves the cheaper
    // mouse of 100 unused. In III, with a ceiling of 4000, 500 + 3500 + 0 + 0.01 fails by one
    // cent, and the monitor of 800 is taken before the one of 300 because 3800 still fits. Two
    // items with the same key add up in one set, even when the second would belong to another
    // inciso.
    const std::vector<Caso> casos = {
        {"notebook sem PPB depois de 9/4/2013", {{84713012, 1, 3999.99, "1", D(2013, 4, 10), "", false}}, {}, {}},
        {"notebook com PPB", {{84713012, 1, 3999.99, "1", D(2013, 4, 10), "", true}}, {"1=1"}, {"II 1 x1"}},
        {"notebook acima do teto", {{84713019, 1, 4000.01, "1", d2014, "", true}}, {"1=0"}, {}},
        {"notebook em 9/4/2013 0h sem PPB, no teto", {{84713090, 1, 4000, "1", D(2013, 4, 9), "", false}}, {"1=1"}, {"II 1 x1"}},
        {"notebook em 9/4/2013 10h sem PPB", {{84713012, 1, 100, "1", D(2013, 4, 9, 10), "", false}}, {}, {}},
        {"notebook antes e no início do incentivo",
         {{84713012, 1, 100, "1", D(2005, 12, 5, 23, 59), "", true}, {84713012, 1, 100, "2", D(2005, 12, 6), "", false}},
         {"2=1"}, {"II 2 x1"}},
        {"notebook na virada de 2016",
         {{84713012, 1, 100, "1", D(2016, 1, 1), "", true}, {84713012, 1, 100, "2", D(2015, 12, 31, 23, 59), "", true}},
         {"1=0", "2=1"}, {"II 2 x1"}},
        {"sistema C de 1800 sem monitor", {{84714900, 1, 1800, "1", d2014, "C", true}}, {"1=1"}, {"IV 1|1|1 x1"}},
        {"sistema C de 2200 com monitor de 500",
         {{84714900, 1, 2200, "1", d2014, "C", true}, {84716071, 1, 500, "2", d2014, "", false}}, {"1=1", "2=1"},
         {"III 2|1|1|1 x1"}},
        {"sistema C de 2200 sem monitor", {{84714900, 1, 2200, "1", d2014, "C", true}}, {"1=0"}, {}},
        {"tudo em um com teclado e mouse",
         {{84714900, 1, 4000, "1", d2014, "T", true}, {84716052, 1, 0, "2", d2014, "", false},
          {84716053, 1, 0, "3", d2014, "", false}},
         {"1=1", "2=1", "3=1"}, {"III 1|1|2|3 x1"}},
        {"tudo em um acima do teto",
         {{84714900, 1, 4000.01, "1", d2014, "", true}, {84716052, 1, 0, "2", d2014, "", false},
          {84716053, 1, 0, "3", d2014, "", false}},
         {"1=0", "2=0", "3=0"}, {}},
        {"sistema sem PPB depois de 9/4/2013", {{84714900, 1, 1000, "1", d2014, "C", false}}, {}, {}},
        {"IV recusa o mouse de 900 e aceita o de 500",
         {{84715010, 1, 1500, "1", d2014, "", true}, {84716052, 1, 50, "2", d2014, "", false},
          {84716053, 1, 900, "3", d2014, "", false}, {84716053, 1, 500, "4", d2014, "", false},
          {84716053, 1, 100, "5", d2014, "", false}},
         {"1=1", "2=1", "3=0", "4=1", "5=0"}, {"IV 1|2|4 x1"}},
        {"modems e o teto de 150 antes de 9/4/2013",
         {{85176255, 1, 149.99, "1", D(2013, 3, 1), "", false}, {85176262, 1, 150.01, "2", D(2013, 3, 1), "", false},
          {85176272, 1, 200, "3", D(2013, 4, 9), "", false}, {85176255, 1, 200.01, "4", d2014, "", false},
          {85176255, 1, 10, "5", D(2012, 4, 2, 23, 59), "", false}},
         {"1=1", "2=0", "3=1", "4=0"}, {"V 1 x1", "V 3 x1"}},
        {"tablets",
         {{84714100, 1, 2500, "1", d2014, "", true}, {84714199, 1, 100, "2", d2014, "T", false},
          {84714099, 1, 100, "3", d2014, "T", true}, {84714101, 1, 2500.01, "4", d2014, "", true},
          {84714100, 1, 100, "5", D(2012, 4, 2), "T", true}, {84714200, 1, 100, "6", d2014, "T", true}},
         {"1=1", "4=0"}, {"VI 1 x1"}},
        {"smartphones e roteadores",
         {{85171231, 1, 1500, "1", d2014, "S", true}, {85171231, 1, 100, "2", d2014, "T", true},
          {85171231, 1, 100, "3", d2014, "S", false}, {85176241, 1, 150, "4", d2014, "R", true},
          {85176277, 1, 150.01, "5", d2014, "Roteador", true}, {85176277, 1, 100, "6", D(2013, 4, 8), "R", true},
          {85171231, 1, 1500.01, "7", d2014, "S", true}},
         {"1=1", "4=1", "5=0", "7=0"}, {"VII 1 x1", "VIII 4 x1"}},
        {"CPUs sozinhas",
         {{84715010, 2, 2000, "1", d2014, "", true}, {84715010, 1, 2000.01, "2", d2014, "", true},
          {84715010, 1, 100, "3", d2014, "", false}},
         {"1=2", "2=0"}, {"I 1 x2"}},
        {"sistemas de duas unidades", {{84714900, 2, 1000, "1", d2014, "C", true}}, {"1=2"}, {"IV 1|1|1 x2"}},
        {"uma chave procurada em todos os incisos",
         {{84713012, 1, 1000, "7", d2014, "", true}, {84715010, 1, 1000, "7", d2014, "", true}}, {"7=1", "7=1"},
         {"II 7 x2"}},
        {"teclado e mouse de outro sistema C",
         {{84714900, 1, 500, "2", d2014, "C", true}, {84714900, 1, 1000, "1", d2014, "C", true}}, {"2=1", "1=1"},
         {"IV 1|1|1 x1", "IV 2|2|2 x1"}},
        {"sistema C não usa teclado avulso",
         {{84714900, 1, 1000, "1", d2014, "C", true}, {84716052, 1, 10, "2", d2014, "", false},
          {84716053, 1, 10, "3", d2014, "", false}},
         {"1=1", "2=0", "3=0"}, {"IV 1|1|1 x1"}},
        {"monitor de tudo em um só com a própria CPU",
         {{84714900, 1, 3000, "1", d2014, "T", true}, {84715010, 1, 3500, "5", d2014, "", true},
          {84716052, 1, 0, "6", d2014, "", false}, {84716053, 1, 0, "7", d2014, "", false}},
         {"1=1", "5=0", "6=1", "7=1"}, {"III 1|1|6|7 x1"}},
        {"monitor de tudo em um só com a CPU do mesmo item",
         {{84714900, 1, 1000, "1", d2014, "T", true}, {84714900, 1, 3500, "2", d2014, "T", true},
          {84716052, 2, 0, "k", d2014, "", false}, {84716053, 2, 0, "s", d2014, "", false}},
         {"1=1", "2=1", "k=2", "s=2"}, {"III 1|1|k|s x1", "III 2|2|k|s x1"}},
        {"monitores pelo maior valor",
         {{85284110, 1, 300, "m1", d2014, "", false}, {85287200, 1, 800, "m2", d2014, "", false},
          {84715010, 1, 3000, "c", d2014, "", true}, {84716052, 1, 0, "k", d2014, "", false},
          {84716053, 1, 0, "s", d2014, "", false}},
         {"m1=0", "m2=1", "c=1", "k=1", "s=1"}, {"III m2|c|k|s x1"}},
        {"soma do inciso III acima do teto",
         {{84716079, 1, 500, "m", d2014, "", false}, {84715010, 1, 3500, "c", d2014, "", true},
          {84716052, 1, 0, "k", d2014, "", false}, {84716053, 1, 0.01, "s", d2014, "", false}},
         {"m=0", "c=0", "k=0", "s=0"}, {}},
        {"nada a partir de 2016",
         {{84713012, 1, 100, "n", D(2016, 1, 1), "", true}, {85176255, 1, 100, "d", D(2016, 1, 1), "", true},
          {84714100, 1, 100, "t", D(2016, 1, 1), "", true}, {84715010, 2, 100, "c", D(2016, 1, 1), "", true},
          {85285920, 1, 100, "m", D(2016, 1, 1), "", true}, {84716052, 1, 10, "k", D(2016, 1, 1), "", true},
          {84716053, 1, 10, "s", D(2016, 1, 1), "", true}, {85171231, 1, 100, "f", D(2016, 1, 1), "S", true},
          {85176241, 1, 100, "r", D(2016, 1, 1), "R", true}, {84714900, 1, 100, "x", D(2016, 3, 1), "C", true}},
         {"n=0", "d=0", "t=0", "c=0", "m=0", "k=0", "s=0", "f=0", "r=0", "x=0"}, {}},
    };
    // One evaluator serves all the cases, so they also show that nothing carries over from one
    // evaluation to the next.
    TMPBem mpb("", "", "PG", "", "");
    // With the table absent the default ceilings apply, such as 4000 for a notebook, and the case
    // values are chosen around them.
    EXPECT_TRUE(mpb.TabelaAusente);
    for (const Caso& c : casos) {
        Adiciona(mpb, c.itens);
        mpb.EnquadraItens();
        // The sets are compared before Limpa, which empties them.
        EXPECT_EQ(Conjuntos(mpb.Conjuntos()), c.conjuntosEsperados) << c.nome;
        // ObtemItens gives the list away, so the evaluator holds no items afterwards and the units
        // placed must be read from this copy of the pointer.
        std::unique_ptr<TItemFiscalList> itens = mpb.ObtemItens();
        EXPECT_EQ(Itens(*itens), c.itensEsperados) << c.nome;
        // Without this call the sets of one case would still be there in the next.
        mpb.Limpa();
    }
}

// Two ways to end an evaluation are covered: taking the items out and then clearing, and clearing
// with the items still inside. Both must leave the evaluator ready for new items.
TEST(MPBem, ObtemItensEntregaOsItensELimpaRecomeca)
{
    TMPBem mpb("", "", "PG", "", "");
    mpb.AdicionaItem(84713012, 1, 100, "primeiro", "1", d2014, "", true);
    mpb.EnquadraItens();
    std::unique_ptr<TItemFiscalList> itens = mpb.ObtemItens();
    // The assertion is fatal because the next lines read index 0, which an empty list would not
    // have.
    ASSERT_EQ(Itens(*itens), QStringList{"1=1"});
    EXPECT_EQ(itens->Items(0)->Texto, "primeiro");
    EXPECT_EQ(itens->Items(0)->TipoMPB, 0);
    // The list inside the evaluator is empty as soon as ObtemItens returns, even before Limpa.
    EXPECT_EQ(Itens(mpb.Itens()), QStringList{});
    mpb.Limpa();
    // The items handed over stay with the caller.
    EXPECT_EQ(itens->Items(0)->QuantidadeEnquadrada, 1);
    EXPECT_EQ(Conjuntos(mpb.Conjuntos()), QStringList{});

    // Without ObtemItens, Limpa empties the items too; the next evaluation starts afresh.
    mpb.AdicionaItem(84715010, 1, 100, "", "2", d2014, "", true);
    mpb.AdicionaItem(84716052, 1, 100, "", "3", d2014, "", true);
    mpb.Limpa();
    EXPECT_EQ(Itens(mpb.Itens()), QStringList{});
    // A leftover keyboard 3 would join this mouse and CPU 5 in a set of 300 under inciso IV.
    // Getting only "I 5 x1" shows that it is gone.
    mpb.AdicionaItem(84716053, 1, 100, "", "4", d2014, "", true);
    mpb.AdicionaItem(84715010, 1, 100, "", "5", d2014, "", true);
    mpb.EnquadraItens();
    EXPECT_EQ(Conjuntos(mpb.Conjuntos()), QStringList{"I 5 x1"});
    EXPECT_EQ(Itens(mpb.Itens()), (QStringList{"4=0", "5=1"}));

    // Only the first letter counts and case matters: "Computador" gives 1 like "C", while "c", an
    // unknown letter and an empty text give 0.
    const struct {
        const char* letra;
        int tipo;
    } tipos[] = {{"C", 1}, {"T", 2}, {"S", 3}, {"R", 4}, {"Computador", 1}, {"c", 0}, {"X", 0}, {"", 0}};
    for (const auto& t : tipos)
        EXPECT_EQ(TItemFiscal::ConverteTipoMPB(t.letra), t.tipo) << t.letra;
}

TEST(MPBem, ModuloDeDadosSemCredenciais)
{
    TdmMPBem dm;
    // Constructing the module also registers it in the global pointer, so code that uses dmMPBem
    // sees this instance.
    EXPECT_EQ(dmMPBem, &dm);
    // This one is fatal since the checks below dereference DB.
    ASSERT_NE(dm.DB, nullptr);
    EXPECT_FALSE(dm.DB->Connected());
    EXPECT_TRUE(dm.DB->Username.isEmpty());
    EXPECT_TRUE(dm.DB->Password.isEmpty());
}

// ---------------------------------------------------------------- the real database

class MPBemBanco : public ZVDatabaseTest {
protected:
    // Opening connects and reads the ceilings within the constructor, so both kinds of failure
    // surface here as exceptions. An empty senha selects the configured owner's password, so a
    // test passes one only to make the login fail.
    static std::unique_ptr<TMPBem> Abre(const QString& senha = QString())
    {
        const auto& c = ZVTestConfig::Get();
        return std::make_unique<TMPBem>(QStringLiteral("%1:%2").arg(c.host).arg(c.port), s_banco, "PG", c.owner,
                                        senha.isEmpty() ? c.ownerPassword : senha);
    }
    // The units placed of one item alone.
    static int Enquadra(TMPBem& mpb, int32_t ncm, double valor, const QDateTime& data)
    {
        // The item has one unit, PPB and no type letter, so the NCM, the value and the date alone
        // decide the outcome.
        mpb.AdicionaItem(ncm, 1, valor, "", "1", data, "", true);
        mpb.EnquadraItens();
        auto itens = mpb.ObtemItens();
        // Clearing here lets a caller reuse the same evaluator for many cases with the same key.
        mpb.Limpa();
        // -1 means that the item was not kept, which a caller can tell apart from 0, kept but over
        // a ceiling.
        return itens->Count() ? itens->Items(0)->QuantidadeEnquadrada : -1;
    }
    // Each statement sets up a different situation: a lower ceiling, a ceiling whose description
    // changes to capitals, and a missing row. Tests call this before Abre, because opening is what
    // reads the table.
    static void AlteraTetos()
    {
        Conexao()->ExecSQL("UPDATE TD_MPB SET VLRMAX = 3000 WHERE DESMPB = 'Inciso II'");
        Conexao()->ExecSQL("UPDATE TD_MPB SET VLRMAX = 100, DESMPB = 'INCISO V' WHERE DESMPB = 'Inciso V'");
        Conexao()->ExecSQL("DELETE FROM TD_MPB WHERE DESMPB = 'Inciso VI'");
    }
};

TEST_F(MPBemBanco, TetosLidosDaTabela)
{
    {
        auto mpb = Abre();
        EXPECT_FALSE(mpb->TabelaAusente);
        // Some names differ in case from the others, as the lookup must ignore it.
        const struct {
            const char* nome;
            double teto;
        } padroes[] = {{"Inciso I", 2000}, {"Inciso II", 4000}, {"Inciso III", 4000}, {"Inciso IV", 2100},
                       {"Inciso V", 200},  {"inciso vi", 2500}, {"INCISO VII", 1500}, {"Inciso VIII", 150}};
        for (const auto& p : padroes)
            EXPECT_EQ(mpb->ObtemValorMaximo(p.nome), p.teto) << p.nome;
        // An unknown name returns 0 and does not throw, so it acts as a ceiling nothing of
        // positive value can meet.
        EXPECT_EQ(mpb->ObtemValorMaximo("Inciso IX"), 0);
    }
    AlteraTetos();
    // A new evaluator is opened so that the altered rows are read.
    auto mpb = Abre();
    // While the table is in use, a missing row gives 0 and not the default of 2500, which is why a
    // tablet worth just 1 is refused below.
    EXPECT_EQ(mpb->ObtemValorMaximo("Inciso VI"), 0);
    // The values sit on either side of the altered ceilings: 3000 passes and 3000.01 does not. The
    // modem of 149.99 passes on 1/3/2013 although the table now says 100, because before 9/4/2013
    // the limit is a fixed 150. The CPU row was not altered and keeps its 2000.
    const struct {
        const char* nome;
        int32_t ncm;
        double valor;
        QDateTime data;
        int enquadrados;
    } casos[] = {
        {"notebook acima do novo teto", 84713012, 3000.01, d2014, 0},
        {"notebook no novo teto", 84713012, 3000, d2014, 1},
        {"modem antes de 9/4/2013: 150 fixo", 85176255, 149.99, D(2013, 3, 1), 1},
        {"modem acima do novo teto", 85176255, 100.01, d2014, 0},
        {"modem no novo teto (descrição em maiúsculas)", 85176255, 100, d2014, 1},
        {"tablet sem linha na tabela", 84714100, 1, d2014, 0},
        {"CPU pelo teto da tabela", 84715010, 2000, d2014, 1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Enquadra(*mpb, c.ncm, c.valor, c.data), c.enquadrados) << c.nome;
}

// The table is present here but its entry in ZV_FUN is not, and that entry decides whether the
// ceilings are read.
TEST_F(MPBemBanco, SemALinhaDaFuncionalidadeValemOsPadroes)
{
    // The altered rows make the two sources differ. Without them, the results would be the same
    // whether the table or the defaults were used.
    AlteraTetos();
    Conexao()->ExecSQL("DELETE FROM ZV_FUN WHERE NOMFUN = 'TD_MPB'");
    auto mpb = Abre();
    EXPECT_TRUE(mpb->TabelaAusente);
    // A value of 4000 would fail against the altered ceiling of 3000, so placing one unit proves
    // that the default applies.
    EXPECT_EQ(Enquadra(*mpb, 84713012, 4000, d2014), 1);
    EXPECT_EQ(Enquadra(*mpb, 85176255, 200, d2014), 1);
    EXPECT_EQ(Enquadra(*mpb, 84714100, 2500, d2014), 1);
    // The defaults still limit: one cent above 2500 is refused.
    EXPECT_EQ(Enquadra(*mpb, 84714100, 2500.01, d2014), 0);
}

// The ZV_FUN row stays in place, so the evaluator does try to read the dropped table and must
// report the failure instead of falling back to the defaults.
TEST_F(MPBemBanco, FalhaAoLerATabela)
{
    Conexao()->ExecSQL("DROP TABLE TD_MPB");
    try {
        Abre();
        // Reached only if opening succeeds; FAIL records the failure and returns from the test.
        FAIL() << "sem exceção";
    } catch (const Exception& e) {
        // The whole message is compared, including the line break inside it.
        EXPECT_EQ(e.Message(),
                  "Não foi possível fazer conexão com o banco de dados!\r\nVersão mínima para uso desta DLL é 5.0I.");
    }
}

// A refused login must arrive as TZelvarException; an exception of an unrelated type would escape
// this handler and fail the test.
TEST_F(MPBemBanco, FalhaDeConexao)
{
    try {
        Abre("senha-errada");
        FAIL() << "sem exceção";
    } catch (const TZelvarException& e) {
        // Only the start of the message is fixed, so any text after it does not affect the test.
        EXPECT_TRUE(e.Message().startsWith("Erro de conexão com o banco de dados!")) << e.Message().toStdString();
    }
}
