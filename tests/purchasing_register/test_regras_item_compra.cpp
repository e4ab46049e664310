// The cell rules of a purchase item, the totals, the freight and ICMS base apportionment and
// the replication, driven on in-memory item and header tables without a window: a column
// is written as the grid writes a typed cell, then the rule pass runs for it.
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegrasItemCompra.h"
#include "ZVUValoresItemCompra.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Both item tables get a field for each name listed here, as text of up to 60 characters. A column
// that a test or a rule writes has to be in this list or in the next one. The marking column
// VIRTUAL holds "T" or "F" as text.
const char* ColunasTexto[] = {"FILMAT", "CODMAT", "CODCST", "CODCSTDIF", "ICMTIP", "DESDOM", "REPASE", "RETSUB", "CODORI",
                              "DESORI", "SITPIS", "SITCOF", "NATBCC", "REFPRO", "NUMLOT", "CFOCOD", "CODCFO", "DESCFO",
                              "CFOP_GERACREDITO", "VIRTUAL", "SITTRI", "IMU_SITTRI", "CODFIL", "SEQUEN"};
// These become Double fields. The DIF names are the company's view of the supplier's column with
// the same stem, and the _ST and _RET names are separate FCP families. Tests build such names by
// adding the suffix, so the spelling of the pairs matters.
const char* ColunasValor[] = {
    "CODCOR", "CODTAM", "QTDCOM", "VALCON", "QTDMOV", "QTDPED", "SALDO", "VLRUNIPED", "VLRPED", "VLRBRU_UNI", "VLRBRU_TOT",
    "VLRDES", "PERDES_BRU", "VLRITE_UNI", "VLRITE", "VLRDES_TOT", "PERDES_TOT", "ICO_OUTTAX", "VLRUNI", "VLRMOV", "BASICM",
    "BASICMDIF", "REDITE", "REDITEDIF", "ICMITE", "ICMITEDIF", "VLRICM", "VLRICMDIF", "OUTICM", "OUTICMDIF", "ISEICM",
    "ISEICMDIF", "MVACOM", "MVACOMDIF", "BASSUB", "BASSUBDIF", "VLR_ST", "VLR_STDIF", "ICMVEN", "ICMVENDIF", "RED_ST",
    "RED_STDIF", "OLDISEICM", "OLDOUTICM", "IPIITE", "VLRIPI_ITEM", "VLRIPI", "IPIFRE", "ICO_VLRFRE", "BASPIS", "BASCOF",
    "PERPIS", "PERCOF", "VLRPIS", "VLRCOF", "BASISS", "PERISS", "VLRISS", "PAUTAF", "ICO_BASRET", "ICO_VLRRET", "BASICMAGR",
    "ALIICMAGR", "VLRICMAGR", "PERCRESN", "VLRCRESN", "BASFCP", "PERFCP", "VLRFCP", "BASFCP_ST", "PERFCP_ST", "VLRFCP_ST",
    "BASFCP_RET", "PERFCP_RET", "VLRFCP_RET", "PESBRU", "VLRDIF"};
// Amounts of the single header row. The header also needs two text fields, XMLNFE and
// RATEIO_FRETE, which SetUp adds on its own because this list makes Double fields.
const char* ColunasCabecalho[] = {"VLRLIQ", "SUBSTT", "FCP_ST", "VLRFRE", "DESCON", "VLRIPI", "VLRBON", "OUTTAX", "VLRNOT",
                                  "COMPIS", "COMCOF", "BASSUB", "VLRNOT_SUBSTT", "BASRET", "VLRRET", "VLRTOT", "TOT_VLRDES",
                                  "TOT_VLRMOV", "OLDVLRFRE", "ICMFRE", "PERFRE", "VLRSRV", "VLRISS", "QTDTOT", "VLRPIS",
                                  "VLRCOF"};

using TValores = std::map<QString, QVariant>;

// Products and services get the same layout, so one Item helper can fill either table and a rule
// can look up the same column names in both. The fields are defined before Open, which starts the
// table with no rows.
void MontaItens(TVirtualTable& t)
{
    t.AdicionaCampo("NUMITE", QMetaType::Int);
    for (const char* c : ColunasTexto)
        t.AdicionaCampo(QString::fromLatin1(c), QMetaType::QString, 60);
    for (const char* c : ColunasValor)
        t.AdicionaCampo(QString::fromLatin1(c), QMetaType::Double);
    t.Open();
}

// Messages shown ("title: text" with the kind), questions answered Yes unless told.
struct TMensagens {
    QStringList vistas;
    QList<int> tipos;
    // The answer given to questions. A test that needs a refusal sets it before the rule runs;
    // Limpa does not put it back to idYes.
    int resposta = idYes;
    TMensagens()
    {
        // The handler is global and keeps a pointer to this object, so the object must stay where
        // it was built and the destructor must take the handler away. Otherwise the next message
        // shown would write into a destroyed list.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            vistas << m.titulo + QStringLiteral(": ") + m.mensagem;
            tipos << m.tipo;
            // Kinds from 3 up are taken as questions and get the chosen answer; lower kinds are
            // notices and are closed with OK. The tests below see kind 0 for errors and kind 2 for
            // warnings.
            return m.tipo >= 3 ? resposta : int(idOK);
        });
    }
    ~TMensagens() { DefineRespostaMensagens(nullptr); }
    void Limpa()
    {
        vistas.clear();
        tipos.clear();
    }
};

// GoogleTest builds a new fixture for each test, so tables, flags and counters start fresh and
// nothing carries over between tests. Within one test they do carry over, which is why the loops
// below clear the tables and reset the flags themselves.
class RegrasItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        MontaItens(itens);
        MontaItens(servicos);
        // Discount lines are keyed by NUMICO, which matches the item's NUMITE, and NUMDES, the
        // line number within that item. Rules that drop an item's discounts find the lines through
        // NUMICO.
        descontos.AdicionaCampo("NUMICO", QMetaType::Int);
        descontos.AdicionaCampo("NUMDES", QMetaType::Int);
        descontos.AdicionaCampo("DESCON", QMetaType::Double);
        descontos.Open();
        cab.AdicionaCampo("XMLNFE", QMetaType::QString, 4000);
        cab.AdicionaCampo("RATEIO_FRETE", QMetaType::QString, 1);
        for (const char* c : ColunasCabecalho)
            cab.AdicionaCampo(QString::fromLatin1(c), QMetaType::Double);
        cab.Open();
        // The header is one posted row and stays the current one, so H and Cab need no
        // positioning. Net and note values start at 1000 so that tests not about the header still
        // have a filled one.
        cab.Append();
        cab.FieldByName("VLRLIQ").SetValue(1000.0);
        cab.FieldByName("VLRNOT").SetValue(1000.0);
        cab.Post();
        r.Itens = &itens;
        r.Servicos = &servicos;
        r.Cabecalho = &cab;
        r.CompraNova = true;
        r.CreditaPISCOFINS = true;
        // The rules get the address of the flag, not its value, so a test that changes nova later
        // changes what the next pass sees. The context r has a CompraNova of its own, which must
        // be set separately.
        regras.CompraNova = &nova;
        regras.Descontos = &descontos;
        regras.SomaTotaisItens = [this] { ++somas; };
    }
    // A row as read from the database (its values are the stored ones).
    void Item(TVirtualTable& t, const TValores& v, bool gravado = true)
    {
        // Rule passes can leave fields read-only, as QTDMOV is after a quantity pass. The locks
        // belong to the field and not to the row, so they would outlast Clear and block the writes
        // of the next row.
        for (int i = 0; i < t.FieldCount(); ++i)
            t.Fields(i).ReadOnly = false;
        t.Append();
        // While the new row is being inserted RecordCount already includes it, so the first row
        // gets NUMITE 1 and REF1, the second 2 and REF2. The freight warning expected further
        // down, "Item: 2 - Ref. REF2", relies on this numbering.
        t.FieldByName("NUMITE").SetValue(t.RecordCount() + (t.State() == TZDataSetState::dsInsert ? 0 : 1));
        t.FieldByName("REFPRO").SetValue(QStringLiteral("REF%1").arg(t.RecordCount()));
        t.FieldByName("FILMAT").SetValue(QStringLiteral("001"));
        // The caller's values are written after the defaults, so a test can replace the number,
        // reference or branch set above. They go in by field name order, because the map is
        // sorted, not in the order the test lists them.
        for (const auto& [k, x] : v)
            t.FieldByName(k).SetValue(x);
        t.Post();
        // Makes the posted values the stored ones. A rule that refuses a typed value goes back to
        // the stored value, so without this step the refusal tests would have nothing to return
        // to.
        if (gravado)
            t.CommitUpdates();
    }
    void Item(const TValores& v, bool gravado = true) { Item(itens, v, gravado); }
    // The cell typed: the value written as the grid writes it, then the pass of its column.
    void Digita(const char* campo, const QVariant& v)
    {
        // A row already in edit is kept in edit, so several typed cells in a row build on each
        // other without a Post. The stored values therefore stay those of Item, and a refusal
        // after a few accepted cells still returns to them.
        if (itens.State() == TZDataSetState::dsBrowse)
            itens.Edit();
        itens.FieldByName(campo).SetValue(v);
        regras.CampoAlterado(QString::fromLatin1(campo));
    }
    void DigitaServico(const char* campo, const QVariant& v)
    {
        if (servicos.State() == TZDataSetState::dsBrowse)
            servicos.Edit();
        servicos.FieldByName(campo).SetValue(v);
        regras.CampoServicoAlterado(QString::fromLatin1(campo));
    }
    // These readers look at the current row of their table, including values not yet posted. With
    // more than one item, a test has to move to the wanted row first.
    double F(const char* c) { return itens.FieldByName(c).AsFloat(); }
    double Fs(const char* c) { return servicos.FieldByName(c).AsFloat(); }
    QString S(const char* c) { return itens.FieldByName(c).AsString(); }
    double H(const char* c) { return cab.FieldByName(c).AsFloat(); }
    // Writes fields directly and posts, without running a rule. A null QVariant empties the field,
    // which is how a test gets a header amount that was never filled in.
    void Cab(const TValores& v)
    {
        cab.Edit();
        for (const auto& [k, x] : v)
            cab.FieldByName(k).SetValue(x);
        cab.Post();
    }

    TVirtualTable itens, servicos, cab, descontos;
    TRegrasItemCompra r;
    bool nova = true;
    // Built from r, so r has to be declared above it. It keeps working on that same object: tests
    // change r.CompraDeNFe or r.MostraRepasse after construction and the next pass follows the
    // change.
    TRegrasCampoItem regras{r};
    int somas = 0;
    // Declared last and so destroyed first: the message handler is removed before the tables and
    // rules are torn down.
    TMensagens m;
};

} // namespace

// ---------------------------------------------------------------- entry and frame

// A row without reference, a user without permission 35 and ICMTIP on a stored purchase
// leave the row as it is; every pass that runs sums the totals once, with the controls
// disabled during it and enabled after.
TEST_F(RegrasItem, EntradaDaPassagem)
{
    struct Caso {
        const char* nome;
        bool semReferencia, semPermissao, compraGravada;
        const char* campo;
        // Whether the pass is expected to run. The two ICMTIP cases differ just in compraGravada,
        // which shows that the column is refused because the purchase is stored and not because of
        // the column itself.
        bool roda;
    } casos[] = {
        {"normal", false, false, false, "QTDCOM", true},
        {"sem referência", true, false, false, "QTDCOM", false},
        {"sem permissão", false, true, false, "QTDCOM", false},
        {"ICMTIP de compra gravada", false, false, true, "ICMTIP", false},
        {"ICMTIP de compra nova", false, false, false, "ICMTIP", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        itens.Clear();
        Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE_UNI", 0.0}, {"VLRITE", 50.0}});
        // Item fills in a reference, so it has to be emptied afterwards. It is posted so that the
        // row is back in browse and Digita opens it as it does in the other cases.
        if (c.semReferencia) {
            itens.Edit();
            itens.FieldByName("REFPRO").Clear();
            itens.Post();
        }
        regras.Permissao = !c.semPermissao;
        nova = !c.compraGravada;
        somas = 0;
        bool desabilitado = false;
        // Replaces the counter of SetUp with one that also looks at the controls at the moment of
        // the sum. Checked after the pass, they would be enabled again and the disabling could not
        // be seen.
        regras.SomaTotaisItens = [&] {
            ++somas;
            desabilitado = itens.ControlsDisabled();
        };
        // A negative quantity is a probe: the quantity rule turns -1 into 0. Reading 0 afterwards
        // proves that the rule ran, and reading -1 proves that the pass stopped before it.
        Digita(c.campo, c.campo == QLatin1String("QTDCOM") ? QVariant(-1.0) : QVariant(QStringLiteral("0")));
        EXPECT_EQ(somas, c.roda ? 1 : 0);
        if (c.roda)
            EXPECT_TRUE(desabilitado);
        EXPECT_FALSE(itens.ControlsDisabled());
        if (c.campo == QLatin1String("QTDCOM"))
            EXPECT_EQ(F("QTDCOM"), c.roda ? 0.0 : -1.0);
    }
}

// A pass leaves the row in edit whatever the column changed, also one no rule reads.
TEST_F(RegrasItem, PassagemDeixaALinhaEmEdicao)
{
    for (const char* campo : {"PESBRU", "VLRDIF", "MVACOM"}) {
        SCOPED_TRACE(campo);
        itens.Clear();
        Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 50.0}});
        ASSERT_EQ(itens.State(), TZDataSetState::dsBrowse);
        // The pass is called directly, not through Digita, because Digita itself puts the row in
        // edit and the check below would then prove nothing.
        regras.CampoAlterado(QString::fromLatin1(campo));
        EXPECT_EQ(itens.State(), TZDataSetState::dsEdit);
    }
}

// A failure inside a rule still enables the controls again and reaches the caller.
TEST_F(RegrasItem, FalhaNumGrupoReabilitaOsControles)
{
    Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"QTDPED", 10.0}});
    // The quantity rule writes SALDO when there is an ordered quantity, here 10 - 2 = 8. Making
    // that write throw puts the failure in the middle of the pass, while the controls are
    // disabled.
    itens.FieldByName("SALDO").OnValidate = [](TZField&) { throw Exception(QStringLiteral("saldo recusado")); };
    EXPECT_THROW(Digita("QTDCOM", 2.0), Exception);
    EXPECT_FALSE(itens.ControlsDisabled());
    itens.FieldByName("SALDO").OnValidate = nullptr;
}

// ---------------------------------------------------------------- quantities and values

TEST_F(RegrasItem, QuantidadesFatorESaldoDoPedido)
{
    Item({{"QTDCOM", 5.0}, {"VALCON", 1.0}, {"QTDPED", 100.0}, {"VLRITE_UNI", 2.0}, {"VLRITE", 10.0}});
    Digita("QTDCOM", -1.0);
    EXPECT_EQ(F("QTDCOM"), 0.0);
    EXPECT_EQ(F("QTDMOV"), 0.0);
    Digita("QTDCOM", 10.0);
    // The moved quantity is the bought quantity times the factor: 10 x 12 = 120, then 10 x 6 = 60.
    // It is derived, so the pass locks QTDMOV against typing. The open balance is ordered minus
    // moved, 100 - 60 = 40.
    Digita("VALCON", 12.0);
    EXPECT_EQ(F("QTDMOV"), 120.0);
    EXPECT_TRUE(itens.FieldByName("QTDMOV").ReadOnly);
    Digita("VALCON", 6.0);
    EXPECT_EQ(F("QTDMOV"), 60.0);
    EXPECT_EQ(F("SALDO"), 40.0);

    // SALDO takes only 0 or the open quantity.
    struct Caso {
        // The row keeps QTDMOV 60 from above, so the open quantity is 100 - 60 = 40 or 1260 - 60 =
        // 1200. For an order of 50 it would be negative, so zero is the one valid value. A refused
        // balance is replaced by the open quantity, or by zero when none is open, and not by what
        // was there before.
        double qtdped, saldo, esperado;
        const char* mensagem;
    } casos[] = {
        {100, 25, 40, "Erro: Valores válidos: zero ou 40,00"},
        {100, 0, 0, nullptr},
        {100, 40, 40, nullptr},
        {50, 5, 0, "Erro: Valor válido: zero"},
        {1260, 7, 1200, "Erro: Valores válidos: zero ou 1.200,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.saldo);
        itens.Edit();
        itens.FieldByName("QTDPED").SetValue(c.qtdped);
        m.Limpa();
        Digita("SALDO", c.saldo);
        EXPECT_EQ(F("SALDO"), c.esperado);
        EXPECT_EQ(m.vistas, c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        if (c.mensagem)
            EXPECT_EQ(m.tipos.value(0), 0);
    }
}

TEST_F(RegrasItem, ValorDoPedidoEValoresUnitarios)
{
    Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRUNIPED", 2.5}});
    // The ordered unit price gives the item value, 4 x 2.5 = 10. With no discounts or charges the
    // net value is the same, and its unit value comes back as 10 / 4 = 2.5.
    Digita("QTDCOM", 4.0);
    EXPECT_DOUBLE_EQ(F("VLRITE"), 10.0);
    EXPECT_DOUBLE_EQ(F("VLRMOV"), 10.0);
    EXPECT_DOUBLE_EQ(F("VLRUNI"), 2.5);

    // A zero quantity divides by 1: unit values equal to the totals.
    itens.Clear();
    Item({{"QTDCOM", 0.0}, {"VALCON", 1.0}, {"QTDMOV", 0.0}, {"VLRITE", 33.3333}, {"VLRMOV", 40.0}});
    Digita("VLRMOV", 40.0);
    EXPECT_DOUBLE_EQ(F("VLRUNI"), 40.0);
    EXPECT_DOUBLE_EQ(F("VLRITE_UNI"), 33.3333);

    // A net value typed on an item without item value: the item value follows and the
    // discount percentage is that of the other charges.
    itens.Clear();
    Item({{"QTDCOM", 2.0}, {"VALCON", 1.0}, {"QTDMOV", 2.0}, {"VLRITE", 0.0}, {"ICO_OUTTAX", 20.0}});
    Digita("VLRMOV", 200.0);
    EXPECT_DOUBLE_EQ(F("VLRITE"), 200.0);
    // The charges of 20 are 10 percent of the item value of 200 and enter with the sign turned, so
    // -10 is expected. The typed net value stays 200, which over a quantity of 2 gives the unit
    // value 100.
    EXPECT_NEAR(F("PERDES_TOT"), -(100 * 20.0 / 200.0), 1e-9);
    EXPECT_DOUBLE_EQ(F("VLRUNI"), 100.0);

    // The item value from its unit value.
    itens.Clear();
    Item({{"QTDCOM", 3.0}, {"VALCON", 1.0}, {"QTDMOV", 3.0}});
    Digita("VLRITE_UNI", 12.5);
    EXPECT_DOUBLE_EQ(F("VLRITE"), 37.5);
    EXPECT_DOUBLE_EQ(F("VLRMOV"), 37.5);
}

// The item's discount percentage, value and other charges move the net value; none of them
// does anything on a purchase from an NF-e, and a zero item value skips the percentage.
TEST_F(RegrasItem, DescontosDoItemEOutrasTaxas)
{
    struct Caso {
        const char* nome;
        bool nfe;
        double vlrite;
        const char* campo;
        double valor;
        // Discounts are negative. On 200, -10 percent is -20 and leaves 180; a value of -30 is -15
        // percent and leaves 170; charges of 5 add up to 205. On an NF-e the typed cell stays but
        // nothing follows from it. On a zero item value the net value stays 0 instead of falling
        // to -30, and there is no percentage to work out.
        double mov, perdes, vlrdes;
    } casos[] = {
        {"percentual", false, 200, "PERDES_TOT", -10, 180, -10, -20},
        {"valor", false, 200, "VLRDES_TOT", -30, 170, -15, -30},
        {"outras taxas", false, 200, "ICO_OUTTAX", 5, 205, 0, 0},
        {"percentual NF-e", true, 200, "PERDES_TOT", -10, 200, -10, 0},
        {"valor NF-e", true, 200, "VLRDES_TOT", -30, 200, 0, -30},
        {"outras NF-e", true, 200, "ICO_OUTTAX", 5, 200, 0, 0},
        {"valor sobre item zero", false, 0, "VLRDES_TOT", -30, 0, 0, -30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        itens.Clear();
        r.CompraDeNFe = c.nfe;
        Item({{"QTDCOM", 2.0}, {"VALCON", 1.0}, {"QTDMOV", 2.0}, {"VLRITE", c.vlrite}, {"VLRMOV", c.vlrite},
              {"PERDES_TOT", 0.0}, {"VLRDES_TOT", 0.0}, {"ICO_OUTTAX", 0.0}});
        Digita(c.campo, c.valor);
        EXPECT_NEAR(F("VLRMOV"), c.mov, 1e-9);
        EXPECT_NEAR(F("PERDES_TOT"), c.perdes, 1e-9);
        EXPECT_NEAR(F("VLRDES_TOT"), c.vlrdes, 1e-9);
    }
}

// The gross columns are touched only while they are shown.
TEST_F(RegrasItem, ValorBrutoSoComRepasse)
{
    for (const bool repasse : {false, true}) {
        SCOPED_TRACE(repasse);
        itens.Clear();
        r.MostraRepasse = repasse;
        Item({{"QTDCOM", 4.0}, {"VALCON", 1.0}, {"QTDMOV", 4.0}, {"VLRITE", 360.0}, {"VLRMOV", 360.0}, {"VLRBRU_UNI", 100.0},
              {"VLRBRU_TOT", 0.0}, {"VLRDES", 0.0}});
        Digita("VLRBRU_TOT", 0.0);
        // A zero gross total is filled from the gross unit value, 4 x 100 = 400. With the columns
        // hidden the typed zero stays.
        EXPECT_EQ(F("VLRBRU_TOT"), repasse ? 400.0 : 0.0);
        Digita("VLRBRU_TOT", 450.0);
        // Against the item value of 360, a gross 450 means a discount of -90, which is -20 percent
        // of the gross, and a unit value of 450 / 4 = 112.5. A unit value of 90 brings the gross
        // back to 360 and the percentage to 0. With the columns hidden just the typed cell
        // changes, so the total remains 450.
        EXPECT_EQ(F("VLRDES"), repasse ? -90.0 : 0.0);
        EXPECT_EQ(F("PERDES_BRU"), repasse ? -20.0 : 0.0);
        EXPECT_EQ(F("VLRBRU_UNI"), repasse ? 112.5 : 100.0);
        Digita("VLRBRU_UNI", 90.0);
        EXPECT_EQ(F("VLRBRU_TOT"), repasse ? 360.0 : 450.0);
        EXPECT_EQ(F("PERDES_BRU"), 0.0);
    }
}

// A typed gross percentage removes the item's discount lines (only that item's).
TEST_F(RegrasItem, PercentualBrutoTiraAsLinhasDeDesconto)
{
    r.MostraRepasse = true;
    Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 90.0}, {"VLRMOV", 90.0}});
    Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 50.0}, {"VLRMOV", 50.0}});
    for (const auto& [numico, numdes] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}}) {
        descontos.Append();
        descontos.FieldByName("NUMICO").SetValue(numico);
        descontos.FieldByName("NUMDES").SetValue(numdes);
        descontos.FieldByName("DESCON").SetValue(-5.0);
        descontos.Post();
    }
    // After the second Item the current row is the last one. Without moving back, the percentage
    // would be typed on item 2 and its line would be the one removed.
    itens.First();
    Digita("PERDES_BRU", -10.0);
    ASSERT_EQ(descontos.RecordCount(), 1);
    EXPECT_EQ(descontos.FieldByName("NUMICO").AsInteger(), 2);
    // The gross is worked back from the item value: 90 / (1 - 0.10) = 100, so the discount is 90 -
    // 100 = -10.
    EXPECT_NEAR(F("VLRBRU_TOT"), 100.0, 1e-9);
    EXPECT_NEAR(F("VLRDES"), -10.0, 1e-9);
}

// ---------------------------------------------------------------- ICMS

TEST_F(RegrasItem, ReducaoEAliquotaComLimites)
{
    Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"BASICM", 100.0}, {"BASICMDIF", 100.0},
          {"REDITE", 10.0}, {"REDITEDIF", 10.0}, {"ICMITE", 12.0}, {"ICMITEDIF", 12.0}, {"CODCSTDIF", "00"}});
    m.resposta = idYes;
    // A rate above 100 is refused and the stored 10 comes back in both the supplier's and the
    // company's reduction, so the two views do not drift apart.
    Digita("REDITE", 120.0);
    EXPECT_EQ(m.vistas.value(0), QStringLiteral("Aviso: Porcentagem de Redução de Base ICMS deve ser menor ou igual a 100"));
    EXPECT_EQ(F("REDITE"), 10.0);
    EXPECT_EQ(F("REDITEDIF"), 10.0);

    // A company CST 60 keeps its reduction locked and untouched.
    itens.Edit();
    itens.FieldByName("CODCSTDIF").SetValue(QStringLiteral("60"));
    itens.FieldByName("REDITEDIF").ReadOnly = true;
    Digita("REDITE", 30.0);
    EXPECT_EQ(F("REDITEDIF"), 10.0);
    EXPECT_TRUE(itens.FieldByName("REDITEDIF").ReadOnly);

    // (A memory table keeps as stored what was last posted: the refusals come first.)
    itens.Clear();
    Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"BASICM", 100.0}, {"BASICMDIF", 100.0},
          {"ICMITE", 12.0}, {"ICMITEDIF", 12.0}, {"CODCSTDIF", "00"}});
    m.Limpa();
    Digita("ICMITE", 150.0);
    EXPECT_EQ(m.vistas, QStringList{QStringLiteral("Aviso: Porcentagem de ICMS deve ser menor ou igual a 100")});
    EXPECT_EQ(F("ICMITE"), 12.0);
    EXPECT_EQ(F("ICMITEDIF"), 12.0);
    m.Limpa();
    Digita("ICMITEDIF", 101.0);
    EXPECT_EQ(m.vistas, QStringList{QStringLiteral(
                            "Aviso: Porcentagem de ICMS de impostos diferenciados deve ser menor ou igual a 100")});
    EXPECT_EQ(F("ICMITEDIF"), 12.0);
    Digita("ICMITE", 18.0);
    EXPECT_EQ(F("ICMITEDIF"), 18.0);
    // The base is read after the pass instead of writing 100 here, so the check stays valid if the
    // pass recomputes it. Comparing the company's value with the supplier's base also requires the
    // two bases to be equal.
    EXPECT_EQ(F("VLRICM"), ArredondaValor(0.18 * F("BASICM"), 2));
    EXPECT_EQ(F("VLRICMDIF"), ArredondaValor(0.18 * F("BASICM"), 2));
}

// A typed ICMS value within one cent is accepted; beyond it the rate follows after a warning
// naming the old rate; zero takes the rate to zero silently.
TEST_F(RegrasItem, ValorDeICMSDigitadoMudaAAliquota)
{
    struct Caso {
        // With a base of 100 the ICMS value and its rate are the same number, so 20 means 20
        // percent. One cent to either side of 18 counts as rounding and keeps the rate. Typing the
        // supplier's value moves both rates; typing the company's moves its own rate and leaves
        // the supplier's at 18.
        const char* campo;
        double valor, aliquota;
        const char* mensagem;
        double aliquotaFornecedor;
    } casos[] = {
        {"VLRICM", 18.01, 18, nullptr, 18},
        {"VLRICM", 17.99, 18, nullptr, 18},
        {"VLRICM", 20, 20, "Aviso: O percentual de ICMS será alterado, se desejar voltar ao percentual antigo (18%), redigite-o.", 20},
        {"VLRICM", 0, 0, nullptr, 0},
        {"VLRICMDIF", 12, 12, "Aviso: O percentual de ICMS será alterado, se desejar voltar ao percentual antigo (18%), redigite-o.", 18},
        {"VLRICMDIF", 18.01, 18, nullptr, 18},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(c.valor));
        itens.Clear();
        Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"BASICM", 100.0}, {"BASICMDIF", 100.0},
              {"ICMITE", 18.0}, {"ICMITEDIF", 18.0}, {"VLRICM", 18.0}, {"VLRICMDIF", 18.0}});
        m.Limpa();
        Digita(c.campo, c.valor);
        const bool empresa = QByteArray(c.campo).endsWith("DIF");
        EXPECT_NEAR(F("ICMITEDIF"), c.aliquota, 1e-9);
        EXPECT_NEAR(F("ICMITE"), empresa ? 18.0 : c.aliquotaFornecedor, 1e-9);
        EXPECT_EQ(m.vistas, c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
    }
}

// A base typed on an item of a kind without ICMS base zeroes the view(s) after the warning.
TEST_F(RegrasItem, BaseEmTipoSemBaseZeraAVisao)
{
    for (const char* campo : {"BASICM", "BASICMDIF"}) {
        SCOPED_TRACE(campo);
        itens.Clear();
        Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"ICMTIP", "2"}, {"DESDOM", "Isento"},
              {"BASICM", 50.0}, {"BASICMDIF", 50.0}, {"ICMITE", 12.0}, {"ICMITEDIF", 12.0}, {"VLRICM", 6.0}, {"VLRICMDIF", 6.0},
              {"REDITE", 5.0}, {"REDITEDIF", 5.0}, {"OUTICM", 3.0}, {"OUTICMDIF", 3.0}});
        m.Limpa();
        Digita(campo, 80.0);
        // Looks for the warning anywhere in the list and not as the sole message, so the pass may
        // show others.
        EXPECT_TRUE(m.vistas.contains(QStringLiteral(
            "Aviso: Não é possível informar Base de ICMS para os seguintes tipos de tributação:\r\n- Não Tributado\r\n- Isento\r\n"
            "- Isento no Estado")))
            << m.vistas.join('|').toStdString();
        // Typing the supplier's base clears both views, while typing the company's base clears the
        // DIF columns and leaves the supplier's rate of 12 and value of 6 alone.
        const bool ambas = QByteArray(campo) == "BASICM";
        for (const char* c : {"BASICM", "OUTICM", "VLRICM", "ICMITE", "REDITE"}) {
            EXPECT_EQ(F((QByteArray(c) + "DIF").constData()), 0.0) << c;
            if (ambas)
                EXPECT_EQ(F(c), 0.0) << c;
        }
        if (!ambas) {
            EXPECT_EQ(F("ICMITE"), 12.0);
            EXPECT_EQ(F("VLRICM"), 6.0);
        }
    }
}

TEST_F(RegrasItem, CSTVazioEIsentosEPISCOFINS)
{
    Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"CODCST", "40"}, {"ICMTIP", "2"},
          {"DESDOM", "Isento"}});
    Digita("CODCST", QString());
    EXPECT_TRUE(itens.FieldByName("ICMTIP").IsNull());
    EXPECT_TRUE(S("DESDOM").isEmpty());

    Digita("ISEICM", 7.0);
    // A typed exempt amount is copied to the company's view and announced with a warning. That
    // warning is expected at position 0, so emptying the CST above must not have shown a message.
    EXPECT_EQ(F("ISEICM"), 7.0);
    EXPECT_EQ(F("ISEICMDIF"), 7.0);
    ASSERT_EQ(m.tipos.value(0), 2);
    EXPECT_TRUE(m.vistas.value(0).startsWith(QStringLiteral("Aviso: Caso deseje calcular os valores de isentos de ICMS")));

    int natbcc = 0;
    // PIS and COFINS situations mirror each other in both directions. The hook is expected once
    // for each typed cell, two in all, so writing the mirrored field must not start a pass of its
    // own.
    regras.AjustaNATBCC = [&](TZQuery*) { ++natbcc; };
    Digita("SITPIS", QStringLiteral("73"));
    EXPECT_EQ(S("SITCOF"), QStringLiteral("73"));
    Digita("SITCOF", QStringLiteral("50"));
    EXPECT_EQ(S("SITPIS"), QStringLiteral("50"));
    EXPECT_EQ(natbcc, 2);
}

// The substitution of a stored purchase is recomputed for the margin, reduction and
// guideline columns; the new-purchase flag has its previous value afterwards.
TEST_F(RegrasItem, PautaDevolveOIndicadorDeCompraNova)
{
    for (const bool antes : {false, true})
        for (const char* campo : {"PAUTAF", "MVACOMDIF"}) {
            SCOPED_TRACE(std::string(campo) + (antes ? " nova" : " gravada"));
            itens.Clear();
            Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}});
            // There are two flags, the one the rules point to and the one in the context. Both
            // start with the same value and are checked, since one left changed would make later
            // passes treat a stored purchase as new, or the reverse.
            nova = antes;
            r.CompraNova = antes;
            Digita(campo, 5.0);
            EXPECT_EQ(nova, antes);
            EXPECT_EQ(r.CompraNova, antes);
        }
}

TEST_F(RegrasItem, CreditoDoSimplesEICMSAgregado)
{
    Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 400.0}, {"VLRMOV", 400.0}, {"PERCRESN", 1.0}, {"VLRCRESN", 4.0}});
    Digita("PERCRESN", 5.0);
    EXPECT_EQ(F("VLRCRESN"), 20.0);
    // A credit of 450 is above the net value of 400, so it is refused. Rate and value go back
    // together to the stored 1 and 4, not to the 5 and 20 accepted just before, because those were
    // never posted.
    Digita("VLRCRESN", 450.0);
    EXPECT_EQ(m.vistas.value(0),
              QStringLiteral("Aviso: Valor aplicável ao crédito de ICMS deve ser menor ou igual ao Valor Líquido Total"));
    EXPECT_EQ(F("VLRCRESN"), 4.0);
    EXPECT_EQ(F("PERCRESN"), 1.0);
    m.Limpa();
    Digita("PERCRESN", -2.0);
    EXPECT_EQ(m.vistas.value(0),
              QStringLiteral("Aviso: Porcentagem da Alíquota aplicável de cálculo do crédito de ICMS deve ser entre 0 e 100"));
    EXPECT_EQ(F("PERCRESN"), 1.0);
    EXPECT_EQ(F("VLRCRESN"), 4.0);

    Digita("BASICMAGR", 333.0);
    Digita("ALIICMAGR", 7.5);
    // 333 x 7.5 / 100 = 24.975. The value is kept with its third decimal and not rounded to cents.
    EXPECT_NEAR(F("VLRICMAGR"), 24.975, 1e-9);
}

// FCP: value from base and rate (as 4-decimal amounts), and a typed value that changes the
// rate beyond one cent.
TEST_F(RegrasItem, FCPDasTresFamilias)
{
    // The suffix tells which of the three column families a typed name belongs to, and so which
    // base, rate and value are worked out together. The name is matched in upper or lower case,
    // and the result is in upper case.
    EXPECT_EQ(TRegrasCampoItem::ObtemSufixoCampo(QStringLiteral("BASFCP")), QString());
    EXPECT_EQ(TRegrasCampoItem::ObtemSufixoCampo(QStringLiteral("basfcp_st")), QStringLiteral("_ST"));
    EXPECT_EQ(TRegrasCampoItem::ObtemSufixoCampo(QStringLiteral("VLRFCP_RET")), QStringLiteral("_RET"));
    Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}});
    Digita("BASFCP_ST", 100.0);
    Digita("PERFCP_ST", 2.0);
    EXPECT_EQ(F("VLRFCP_ST"), 2.0);
    // On a base of 100 at 2 percent the value is 2.00. Typing 2.01 is one cent away and keeps the
    // rate; typing 3.00 gives 3 percent with a warning that names the old rate.
    Digita("VLRFCP_ST", 2.01);
    EXPECT_EQ(F("PERFCP_ST"), 2.0);
    EXPECT_TRUE(m.vistas.isEmpty());
    Digita("VLRFCP_ST", 3.0);
    EXPECT_EQ(m.vistas, QStringList{QStringLiteral(
                            "Aviso: O percentual do FCP será alterado. Se desejar voltar ao percentual anterior (2%), redigite-o.")});
    EXPECT_EQ(F("PERFCP_ST"), 3.0);
    Digita("VLRFCP_ST", 0.0);
    EXPECT_EQ(F("PERFCP_ST"), 0.0);
    // The base and rate are taken at 4 decimals before they are multiplied: 33,33335 is
    // 33,3334 and 1,50005 is 1,5000 (as the fixed-point amount keeps them).
    Digita("BASFCP", 33.33335);
    Digita("PERFCP", 1.50005);
    // 33.3334 x 1.5000 / 100 = 0.500001, which is 0.5 at four decimals.
    EXPECT_EQ(F("VLRFCP"), 0.5);
    Digita("BASFCP_RET", 1000.0);
    Digita("PERFCP_RET", 1.0);
    EXPECT_EQ(F("VLRFCP_RET"), 10.0);
    EXPECT_EQ(F("VLRFCP"), 0.5);
}

// On a purchase from an NF-e the IPI value typed is the item's IPI as it stands.
TEST_F(RegrasItem, IPIDaNFeCopiado)
{
    r.CompraDeNFe = true;
    Item({{"QTDCOM", 1.0}, {"VALCON", 1.0}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"IPIITE", 5.0}, {"VLRIPI", 5.0}});
    Digita("VLRIPI_ITEM", 7.0);
    EXPECT_EQ(F("VLRIPI"), 7.0);
    EXPECT_EQ(F("IPIITE"), 5.0);
}

// ---------------------------------------------------------------- services

TEST_F(RegrasItem, RegrasDosServicos)
{
    Item(servicos, {{"QTDCOM", 1.0}, {"QTDMOV", 1.0}, {"VALCON", 1.0}, {"VLRITE", 1000.0}, {"VLRMOV", 1000.0}, {"BASISS", 1000.0},
                    {"PERISS", 1.0}, {"VLRISS", 10.0}});
    DigitaServico("PERISS", 150.0);
    EXPECT_EQ(m.vistas, QStringList{QStringLiteral("Aviso: Porcentagem de ICMS deve ser menor ou igual a 100")});
    EXPECT_EQ(m.tipos.value(0), 2);
    EXPECT_EQ(Fs("PERISS"), 1.0);
    m.Limpa();
    DigitaServico("VLRISS", 10.01);
    EXPECT_EQ(Fs("PERISS"), 1.0);
    EXPECT_TRUE(m.vistas.isEmpty());
    // Two cents away from 1000 x 1 percent = 10.00 is past the tolerance, so the warning appears.
    // The new rate, 10.02 / 1000 = 1.002 percent, is still 1 at two decimals. At 25 the change is
    // large enough to show, 2.5 percent.
    DigitaServico("VLRISS", 10.02);
    EXPECT_EQ(m.vistas, QStringList{QStringLiteral(
                            "Aviso: O percentual de ISS será alterado, se desejar voltar ao percentual antigo (1%), redigite-o.")});
    EXPECT_EQ(Fs("PERISS"), 1.0);
    DigitaServico("VLRISS", 25.0);
    EXPECT_EQ(Fs("PERISS"), 2.5);
    DigitaServico("VLRISS", -3.0);
    EXPECT_EQ(Fs("VLRISS"), 0.0);
    DigitaServico("PERISS", 5.0);
    EXPECT_EQ(Fs("VLRISS"), 50.0);

    DigitaServico("SITCOF", QStringLiteral("73"));
    EXPECT_EQ(servicos.FieldByName("SITPIS").AsString(), QStringLiteral("73"));
    DigitaServico("QTDCOM", -2.0);
    EXPECT_EQ(Fs("QTDCOM"), 0.0);
    EXPECT_EQ(Fs("QTDMOV"), 0.0);

    m.Limpa();
    servicos.Edit();
    // Written straight to the field so that no rule runs for it. The row then has a kind without
    // ICMS base, and the base typed next must be refused and its related columns cleared.
    servicos.FieldByName("ICMTIP").SetValue(QStringLiteral("2"));
    DigitaServico("BASICM", 300.0);
    EXPECT_TRUE(m.vistas.value(0).startsWith(QStringLiteral("Aviso: Não é possível informar Base de ICMS")));
    for (const char* c : {"BASICM", "BASICMDIF", "VLRICM", "ICMITE", "REDITE", "OUTICM"})
        EXPECT_EQ(Fs(c), 0.0) << c;
}

// The service value is its ISS base unless the service is ISS-exempt in its municipality;
// the header totals follow.
TEST_F(RegrasItem, ValorDoServicoEBaseDoISS)
{
    int totais = 0;
    regras.AtualizaTotaisCompra = [&] { ++totais; };
    for (const char* situacao : {"T", "I"}) {
        SCOPED_TRACE(situacao);
        servicos.Clear();
        Item(servicos, {{"QTDCOM", 2.0}, {"QTDMOV", 2.0}, {"VALCON", 1.0}, {"IMU_SITTRI", situacao}, {"BASISS", 0.0}});
        DigitaServico("VLRMOV", 300.0);
        EXPECT_EQ(Fs("VLRITE"), 300.0);
        EXPECT_EQ(Fs("VLRUNI"), 150.0);
        EXPECT_EQ(Fs("BASISS"), QByteArray(situacao) == "I" ? 0.0 : 300.0);
    }
    // The header totals are refreshed once for each of the two typed values, also for the exempt
    // service, whose ISS base stays at 0.
    EXPECT_EQ(totais, 2);
}

// ---------------------------------------------------------------- totals

TEST_F(RegrasItem, SomasDasColunasEArredondamentoPar)
{
    Item({{"VLRDES_TOT", 0.006}, {"VLRMOV", 0.006}, {"VLRITE", 1.5}});
    Item({{"VLRDES_TOT", 0.006}, {"VLRMOV", 0.006}, {"VLRITE", 2.25}});
    const TTotaisItens t = SomaColunasItens(&itens, ColunasTotaisProdutos(false));
    // Discounts are rounded to cents row by row before adding: 0.006 becomes 0.01 twice, giving
    // 0.02. Rounding the sum would give 0.01. The net value is added unrounded, 0.006 + 0.006 =
    // 0.012.
    EXPECT_EQ(t.at("VLRDES_TOT"), Currency::DoTexto("0.02"));
    EXPECT_EQ(t.at("VLRMOV"), Currency::DoTexto("0.012"));
    EXPECT_EQ(t.at("VLRITE"), Currency::DoTexto("3.75"));
    EXPECT_EQ(t.count("VLRDES"), 0u);
    EXPECT_EQ(ColunasTotaisProdutos(false).size(), 26);
    EXPECT_EQ(ColunasTotaisProdutos(true).size(), 28);
    // Ties go to the even cent: 0.125 becomes 0.12 and 0.375 becomes 0.38. These inputs are exact
    // in binary, so they are real ties and do not depend on how a decimal is stored.
    for (const auto& [x, esperado] : {std::pair{0.125, 0.12}, std::pair{0.375, 0.38}, std::pair{-0.125, -0.12}, std::pair{2.5, 2.5}})
        EXPECT_EQ(R2Par(x), esperado) << x;
}

TEST_F(RegrasItem, TotaisDoCabecalho)
{
    Cab({{"VLRBON", QVariant()}, {"VLRIPI", 100.0}, {"VLRFRE", 10.0}, {"SUBSTT", 30.0}, {"DESCON", -5.0}});
    Item({{"QTDCOM", 2.0}, {"VLRMOV", 95.0}, {"VLRITE", 100.0}, {"VLRDES_TOT", -5.004}, {"ICMTIP", "3"}, {"VLRIPI_ITEM", 4.0},
          {"ICO_OUTTAX", 1.005}, {"VLRFCP_ST", 0.5}, {"VLRPIS", 1.0}});
    Item({{"QTDCOM", 1.0}, {"VLRMOV", 50.0}, {"VLRITE", 50.0}, {"ICMTIP", "0"}, {"VLRIPI_ITEM", 2.0}});
    Item(servicos, {{"QTDCOM", 1.0}, {"VLRMOV", 200.0}, {"VLRITE", 200.0}, {"VLRISS", 4.0}, {"ICMTIP", "3"}, {"VLRPIS", 2.0}});
    const double nota = AtualizaTotaisCompra(&itens, &servicos, &cab, false);
    // Quantities and values run over products and services: 2 + 1 + 1 = 4, and 100 + 50 + 200 =
    // 350. The note value adds VLRITE, while TOT_VLRMOV adds VLRMOV, 95 + 50 + 200 = 345.
    // VLRNOT_SUBSTT takes the product with ICMTIP 3 but not the service with the same kind.
    EXPECT_EQ(H("QTDTOT"), 4.0);
    EXPECT_EQ(H("VLRNOT"), 350.0);
    EXPECT_EQ(H("VLRNOT_SUBSTT"), 100.0);
    EXPECT_EQ(H("TOT_VLRDES"), -5.0);
    EXPECT_EQ(H("TOT_VLRMOV"), 345.0);
    EXPECT_EQ(H("VLRSRV"), 200.0);
    EXPECT_EQ(H("VLRISS"), 4.0);
    EXPECT_EQ(H("VLRPIS"), 3.0);
    EXPECT_EQ(H("OUTTAX"), 1.01);
    EXPECT_EQ(H("FCP_ST"), 0.5);
    // 350 - 5 + 100 = 445. This total uses the IPI of the header, 100, while the returned note
    // value uses the items' own IPI, 4 + 2 = 6.
    EXPECT_EQ(H("VLRTOT"), 445.0);
    // 350 + ST 30 + FCP 0,5 + IPI 6 + freight 10 - 5 + 1,01 (1,005 to cents) - 0 - 5.
    EXPECT_NEAR(nota, 387.51, 1e-9);
    // The last argument leaves the substitution tax of 30 out of the result: 387.51 - 30 = 357.51.
    EXPECT_NEAR(AtualizaTotaisCompra(&itens, &servicos, &cab, true), 357.51, 1e-9);

    // The expected total of the header: empty amounts become 0; for a user who may not
    // change the purchase they count as 0 and stay empty, and the total is still computed.
    cab.Edit();
    cab.FieldByName("VLRBON").Clear();
    // Here the IPI is the header's 100 and not the items' 6, so the result is 481.51. The call
    // with false comes first, because the one after it writes zeros into the empty amounts and the
    // field could no longer be seen to stay empty.
    EXPECT_NEAR(CalculaValorNota(&cab, false, false), 350 + 30 + 100 + 10 + 1.01 - 0 - 5 - 5 + 0.5, 1e-9);
    EXPECT_TRUE(cab.FieldByName("VLRBON").IsNull());
    EXPECT_NEAR(CalculaValorNota(&cab, false), 350 + 30 + 100 + 10 + 1.01 - 0 - 5 - 5 + 0.5, 1e-9);
    EXPECT_FALSE(cab.FieldByName("VLRBON").IsNull());
    Cab({{"VLRNOT", 1000.0}, {"TOT_VLRDES", -50.0}, {"VLRIPI", 100.0}});
    // 1000 - 50 + 100 = 1050; the discounts total is already negative and is simply added.
    TotalAposIPI(&cab);
    EXPECT_EQ(H("VLRTOT"), 1050.0);
}

// ---------------------------------------------------------------- freight

class RateioFrete : public RegrasItem {
protected:
    void Itens(std::initializer_list<std::pair<double, double>> valoresPesos)
    {
        for (const auto& [valor, peso] : valoresPesos)
            Item({{"QTDCOM", 2.0}, {"VLRMOV", valor}, {"PESBRU", peso}, {"ICO_VLRFRE", 0.0}});
        double total = 0;
        for (const auto& [valor, peso] : valoresPesos)
            total += valor;
        // The totals pass is not run in these tests, so the sum of the net values is put in the
        // header by hand.
        Cab({{"TOT_VLRMOV", total}});
    }
    QList<double> Fretes()
    {
        QList<double> l;
        // Reads the rows by index and leaves the current record where it is, so checking the
        // shares does not disturb the position in the table.
        for (int i = 0; i < itens.RecordCount(); ++i)
            l << itens.ValorLinha(i, itens.IndiceCampo("ICO_VLRFRE")).toDouble();
        return l;
    }
    TRateioFrete rateio{r};
};

TEST_F(RateioFrete, PorValorEPorPeso)
{
    struct Caso {
        const char* nome;
        double frete;
        QChar modo;
        std::initializer_list<std::pair<double, double>> itens;
        QList<double> esperado;
        QChar modoFinal;
        // Three equal items get 33.33 each, 99.99 in all, and the first takes the missing cent. In
        // doubles 0.29 x 100 is 28.999999999999996, so cutting to cents carelessly could turn 2.90
        // into 2.89. By weight, 1 to 2 splits 90 into 30 and 60. When an item has no weight the
        // mode changes to value, with a warning.
        bool aviso;
    } casos[] = {
        {"três iguais por valor", 100, QLatin1Char('V'), {{50, 1}, {50, 1}, {50, 1}}, {33.34, 33.33, 33.33}, QLatin1Char('V'), false},
        {"cortado sem perder centavo", 100, QLatin1Char('V'), {{0.29, 1}, {9.71, 1}}, {2.9, 97.1}, QLatin1Char('V'), false},
        {"por peso", 90, QLatin1Char('P'), {{10, 1}, {10, 2}}, {30, 60}, QLatin1Char('P'), false},
        {"sem peso vira valor", 90, QLatin1Char('P'), {{10, 1}, {20, 0}}, {30, 60}, QLatin1Char('V'), true},
        {"item sem valor", 50, QLatin1Char('V'), {{0, 1}, {20, 1}}, {0, 50}, QLatin1Char('V'), false},
        // By weight the item without value still weighs; the first item takes the remainder.
        {"item sem valor por peso", 50, QLatin1Char('P'), {{0, 1}, {20, 1}}, {25, 25}, QLatin1Char('P'), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        itens.Clear();
        m.Limpa();
        Itens(c.itens);
        // OLDVLRFRE must be 0 here: a value in it means the freight was read back from the
        // database, and the shares would then be left alone.
        Cab({{"VLRFRE", c.frete}, {"OLDVLRFRE", 0.0}});
        rateio.Modo = c.modo;
        rateio.RateiaFrete();
        const QList<double> f = Fretes();
        ASSERT_EQ(f.size(), c.esperado.size());
        for (int i = 0; i < f.size(); ++i)
            EXPECT_NEAR(f[i], c.esperado[i], 1e-9) << i;
        EXPECT_EQ(rateio.Modo, c.modoFinal);
        // The mode really used is stored in the header, so after a fall back to value the purchase
        // holds V and not the P that was asked for.
        EXPECT_EQ(cab.FieldByName("RATEIO_FRETE").AsString(), QString(c.modoFinal));
        if (c.aviso)
            EXPECT_EQ(m.vistas, QStringList{QStringLiteral(
                                    "Aviso: A opção rateio de frete por peso está marcada, porém o(s) seguinte(s) produto(s) não "
                                    "possuem peso cadastrado:\r\nItem: 2 - Ref. REF2\r\nO frete será rateado pelo valor do(s) "
                                    "produto(s).")});
        else
            EXPECT_TRUE(m.vistas.isEmpty());
    }
}

// A purchase from an NF-e and a freight read back from the database keep the shares.
TEST_F(RateioFrete, NFeEFreteLidoNaoRateiam)
{
    for (const auto& [nfe, lido] : {std::pair{true, 0.0}, std::pair{false, 80.0}}) {
        itens.Clear();
        Itens({{50, 1}, {50, 1}});
        itens.First();
        itens.Edit();
        // A share of 12 that no apportionment would give: dividing 100 between two equal items
        // makes 50 and 50. Finding 12 and 0 afterwards shows that nothing was written. Each of the
        // two cases has just one of the reasons, so both are proved separately.
        itens.FieldByName("ICO_VLRFRE").SetValue(12.0);
        itens.Post();
        Cab({{"VLRFRE", 100.0}, {"OLDVLRFRE", lido}});
        r.CompraDeNFe = nfe;
        rateio.RateiaFrete();
        EXPECT_EQ(Fretes(), (QList<double>{12.0, 0.0}));
    }
}

// The ICMS base suggestion: the problems listed, the items' amounts by kind, the first item
// absorbing what is left to the note's net value; a kind outside 0 to 4 keeps its amounts
// but counts in the total.
TEST_F(RateioFrete, SugestaoDaBaseDeICMS)
{
    Cab({{"VLRLIQ", 0.0}});
    Item({{"VLRMOV", 0.0}, {"CODORI", "0"}, {"CODCSTDIF", "00"}, {"ICMTIP", "0"}, {"QTDCOM", 1.0}});
    Item({{"VLRMOV", 10.0}, {"DESDOM", "Isento"}, {"QTDCOM", 1.0}});
    itens.Last();
    EXPECT_FALSE(rateio.ValidaRateioBase());
    EXPECT_EQ(m.vistas, QStringList{QStringLiteral(
                            "Aviso: É necessário que seja informado o Valor Liquido da Nota.\r\n"
                            "É necessário que o campo valor total do item 1 seja diferente de \"0 (zero)\".\r\n"
                            "É necessário informar a origem para o item 2.\r\n"
                            "É necessário informar o CST para o item 2.")});
    // The problems are gathered into one message and the current item is the same as before. The
    // check also completes the row: the description "Isento" gives item 2 the kind "2" it lacked.
    EXPECT_EQ(itens.RecNo(), 2);
    EXPECT_EQ(itens.ValorLinha(1, itens.IndiceCampo("ICMTIP")).toString(), QStringLiteral("2"));

    itens.Clear();
    Cab({{"VLRLIQ", 300.0}, {"VLRNOT", 300.0}, {"VLRIPI", 0.0}, {"VLRBON", 0.0}});
    const TValores completo{{"CODORI", "0"}, {"CODCSTDIF", "20"}, {"QTDCOM", 1.0}};
    const auto com = [&](TValores v) {
        // Inserting into a map does not replace keys that are already there, so a value given for
        // the row wins over the common one. The common values are what the check needs to pass.
        v.insert(completo.begin(), completo.end());
        return v;
    };
    Item(com({{"VLRMOV", 100.0}, {"ICMTIP", "0"}, {"REDITEDIF", 10.0}, {"ICMITEDIF", 12.0}}));
    Item(com({{"VLRMOV", 99.0}, {"ICMTIP", "2"}}));
    Item(com({{"VLRMOV", 100.0}, {"ICMTIP", "9"}, {"BASICMDIF", 40.0}, {"OUTICMDIF", 5.0}}));
    ASSERT_TRUE(rateio.ValidaRateioBase());
    rateio.RateiaBaseICMS(false);
    const auto v = [this](int linha, const char* c) { return itens.ValorLinha(linha, itens.IndiceCampo(c)).toDouble(); };
    // Item 2: exempt 99; item 3 untouched (45 counted); target 300: 90 + 10 + 99 + 45 = 244,
    // the first item's base takes the 56 missing.
    EXPECT_EQ(v(1, "ISEICMDIF"), 99.0);
    EXPECT_EQ(v(2, "BASICMDIF"), 40.0);
    EXPECT_EQ(v(0, "OUTICMDIF"), 10.0);
    // Item 1 has 100 less a 10 percent reduction, so a base of 90 and 10 in others. The 56 missing
    // go to its base, 90 + 56 = 146, and the ICMS follows the new base: 146 x 12 percent = 17.52.
    // With false the supplier's base is not filled and reads as 0.
    EXPECT_NEAR(v(0, "BASICMDIF"), 146.0, 1e-9);
    EXPECT_NEAR(v(0, "VLRICMDIF"), 17.52, 1e-9);
    EXPECT_EQ(v(0, "BASICM"), 0.0);
}

// ---------------------------------------------------------------- replication

TEST_F(RegrasItem, ColunasReplicaveis)
{
    Item({{"CFOCOD", "1102"}, {"SITPIS", "50"}, {"CFOP_GERACREDITO", "T"}});
    struct Caso {
        const char* campo;
        // Expected answers for a new and for a stored purchase. On a stored one the columns that
        // change amounts, such as the ICMS rate and the unit value, are refused. Quantity and item
        // total are refused on both.
        bool nova, gravada;
    } casos[] = {{"DESORI", true, true},      {"CODCST", true, true},    {"SITPIS", true, true},  {"ICMITE", true, false},
                 {"VLRITE_UNI", true, false}, {"PERDES_TOT", true, false}, {"RETSUB", true, false}, {"VLRITE", false, false},
                 {"NATBCC", true, true},      {"QTDCOM", false, false}};
    for (const Caso& c : casos) {
        EXPECT_EQ(TReplicacaoItens::Replicavel(&itens, QString::fromLatin1(c.campo), true), c.nova) << c.campo;
        EXPECT_EQ(TReplicacaoItens::Replicavel(&itens, QString::fromLatin1(c.campo), false), c.gravada) << c.campo;
    }
    itens.Edit();
    // NATBCC depends on the item's CFOP as well as on the column: it could be replicated with 1102
    // and cannot with 5102, although the credit mark is still "T".
    itens.FieldByName("CFOCOD").SetValue(QStringLiteral("5102"));
    itens.Post();
    EXPECT_FALSE(TReplicacaoItens::Replicavel(&itens, QStringLiteral("NATBCC"), true));
}

TEST_F(RegrasItem, ReplicaParaTodosOuMarcados)
{
    TReplicacaoItens rep(r);
    rep.Descontos = &descontos;
    int somasRep = 0;
    rep.SomaTotaisItens = [&] { ++somasRep; };
    for (int i = 0; i < 3; ++i)
        Item({{"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"SITPIS", "70"}, {"SITCOF", "70"}, {"VIRTUAL", i == 2 ? "T" : "F"}});
    // A type that cannot be replicated.
    EXPECT_FALSE(rep.Replica(&itens, QStringLiteral("NUMITE"), true));
    EXPECT_EQ(m.vistas, QStringList{QStringLiteral("Aviso: Este tipo de dado não pode ser replicado")});
    // From the first item to the marked one only.
    itens.First();
    itens.Edit();
    // Written without a rule pass, so the first item has PIS 50 and still COFINS 70. That
    // difference shows below where the rules ran: the marked third item gets 50 in both columns,
    // while the source keeps its 70.
    itens.FieldByName("SITPIS").SetValue(QStringLiteral("50"));
    itens.Post();
    EXPECT_TRUE(rep.Replica(&itens, QStringLiteral("SITPIS"), false));
    const auto col = [this](const char* c) {
        QStringList l;
        for (int i = 0; i < itens.RecordCount(); ++i)
            l << itens.ValorLinha(i, itens.IndiceCampo(c)).toString();
        return l;
    };
    EXPECT_EQ(col("SITPIS"), (QStringList{"50", "70", "50"}));
    EXPECT_EQ(col("SITCOF"), (QStringList{"70", "70", "50"}));
    EXPECT_EQ(itens.RecNo(), 1);
    // Once for the whole replication and not once for each item. The refused call above must not
    // have counted either.
    EXPECT_EQ(somasRep, 1);
    // Nothing marked: nothing changes, the totals are summed again.
    itens.Last();
    itens.Edit();
    itens.FieldByName("VIRTUAL").SetValue(QStringLiteral("F"));
    itens.Post();
    itens.First();
    EXPECT_TRUE(rep.Replica(&itens, QStringLiteral("SITPIS"), false));
    EXPECT_EQ(col("SITPIS"), (QStringList{"50", "70", "50"}));
    EXPECT_EQ(somasRep, 2);
    // To every item; a read-only target field keeps its value (the rule still runs).
    EXPECT_TRUE(rep.Replica(&itens, QStringLiteral("SITCOF"), true));
    EXPECT_EQ(col("SITCOF"), (QStringList{"70", "70", "70"}));
    // Replicating COFINS 70 to every item also brings the PIS of the first item from 50 to 70, so
    // with true the rule runs on the source item as well.
    EXPECT_EQ(col("SITPIS"), (QStringList{"70", "70", "70"}));
}

TEST_F(RegrasItem, ReplicaPercentualBrutoTiraLinhasEReducao)
{
    r.MostraRepasse = true;
    TReplicacaoItens rep(r);
    rep.Descontos = &descontos;
    for (int i = 0; i < 2; ++i)
        Item({{"QTDCOM", 1.0}, {"VLRITE", 90.0}, {"VLRMOV", 90.0}, {"PERDES_BRU", 0.0}, {"BASICM", 90.0}, {"BASICMDIF", 90.0},
              {"REDITE", 0.0}});
    for (int n = 1; n <= 2; ++n) {
        descontos.Append();
        descontos.FieldByName("NUMICO").SetValue(n);
        descontos.FieldByName("NUMDES").SetValue(1);
        descontos.Post();
    }
    itens.First();
    itens.Edit();
    // Set directly, so the discount lines are still there when the replication starts. Both items'
    // lines must then be gone, which means the source item is handled like its targets.
    itens.FieldByName("PERDES_BRU").SetValue(-10.0);
    itens.Post();
    ASSERT_TRUE(rep.Replica(&itens, QStringLiteral("PERDES_BRU"), true));
    EXPECT_TRUE(descontos.IsEmpty());
    itens.Last();
    EXPECT_EQ(F("PERDES_BRU"), -10.0);

    // A read-only target keeps its value.
    itens.First();
    itens.Edit();
    itens.FieldByName("REDITE").SetValue(20.0);
    itens.Post();
    // Locked after the 20 is written and posted. The lock is on the field, so it holds for both
    // rows: item 2 keeps 0, and its company reduction and base must not move either, although the
    // replication reports success.
    itens.FieldByName("REDITE").ReadOnly = true;
    ASSERT_TRUE(rep.Replica(&itens, QStringLiteral("REDITE"), true));
    itens.Last();
    EXPECT_EQ(F("REDITE"), 0.0);
    EXPECT_EQ(F("REDITEDIF"), 0.0);
    EXPECT_EQ(F("BASICMDIF"), 90.0);
}
