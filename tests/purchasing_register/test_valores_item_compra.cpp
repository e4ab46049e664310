// The value chain and the taxes of a purchase item, driven on in-memory item and header
// tables without a window: one table of cases per routine. The reads and the write of the
// product-supplier, margin, state and branch tables run on the real server.
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUMensagem.h"
#include "ZVUValoresItemCompra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

// Text columns, each created 60 characters wide by MontaTabelas. A column that a test seeds or
// reads has to be listed here or in ColunasValor, because the in-memory table has no other source
// for its structure.
const char* ColunasTexto[] = {"FILMAT", "CODMAT", "CODCST", "CODCSTDIF", "ICMTIP", "DESDOM", "REPASE", "REPASE_PXF",
                              "RETSUB", "CODORI", "DESORI", "CODFCI", "SITPIS", "SITCOF", "NATBCC", "DESMAT", "REFPRO"};
// Numeric columns, which include the item number, color and size codes. Many come in pairs: the
// plain name holds the supplier's view and the same name with DIF holds the company's view. A new
// paired amount needs both names, since several tests build the second one by appending the
// suffix.
const char* ColunasValor[] = {
    "CODCOR", "CODTAM", "NUMITE", "QTDCOM", "QTDMOV", "VLRBRU_UNI", "VLRBRU_TOT", "VLRDES", "PERDES_BRU", "VLRITE_UNI",
    "VLRITE", "VLRDES_TOT", "PERDES_TOT", "ICO_OUTTAX", "VLRUNI", "VLRMOV", "BASICM", "BASICMDIF", "REDITE", "REDITEDIF",
    "ICMITE", "ICMITEDIF", "VLRICM", "VLRICMDIF", "OUTICM", "OUTICMDIF", "ISEICM", "ISEICMDIF", "MVACOM", "MVACOMDIF",
    "BASSUB", "BASSUBDIF", "VLR_ST", "VLR_STDIF", "ICMVEN", "ICMVENDIF", "RED_ST", "RED_STDIF", "OLDISEICM", "OLDOUTICM",
    "IPIITE", "VLRIPI_ITEM", "VLRIPI", "IPIFRE", "ICO_VLRFRE", "BASPIS", "BASCOF", "PERPIS", "PERCOF", "VLRPIS", "VLRCOF",
    "BASISS", "PAUTAF", "ICO_BASRET", "ICO_VLRRET"};
// Numeric header columns. XMLNFE and UFNOTA are text, so MontaTabelas adds them by hand instead of
// through this list.
const char* ColunasCabecalho[] = {"VLRLIQ", "SUBSTT", "FCP_ST", "VLRFRE", "DESCON", "VLRIPI", "VLRBON", "OUTTAX",
                                  "VLRNOT", "COMPIS", "COMCOF", "BASSUB", "VLRNOT_SUBSTT", "BASRET", "VLRRET", "VLRTOT"};

using TValores = std::map<QString, QVariant>;

// The item columns the rules read and write, and a header with one row.
void MontaTabelas(TVirtualTable& itens, TVirtualTable& cab)
{
    for (const char* c : ColunasTexto)
        itens.AdicionaCampo(QString::fromLatin1(c), QMetaType::QString, 60);
    for (const char* c : ColunasValor)
        itens.AdicionaCampo(QString::fromLatin1(c), QMetaType::Double);
    itens.Open();
    cab.AdicionaCampo("XMLNFE", QMetaType::QString, 4000);
    cab.AdicionaCampo("UFNOTA", QMetaType::QString, 2);
    for (const char* c : ColunasCabecalho)
        cab.AdicionaCampo(QString::fromLatin1(c), QMetaType::Double);
    cab.Open();
    // The header gets one blank row straight away, because Cab only edits the current row and
    // never appends one.
    cab.Append();
    cab.Post();
}

// Messages shown, and the answers given by kind (Yes for questions unless told).
struct TMensagens {
    // Messages in the order shown. The tests use the size to prove that nothing, or exactly one
    // question, was raised, and the index to check which message came first.
    QList<TMensagemMostrada> vistas;
    // Answers keyed by message kind. Kind 3 is the question, so respostas[3] = idNo makes the next
    // questions be answered No, and a kind with no entry falls back to the default below.
    std::map<int, int> respostas;
    TMensagens()
    {
        // The handler captures this, so the object must stay where it was built and outlive the
        // calls it watches. It is one shared hook: a second TMensagens alive at the same time
        // would take over the messages of the first.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            vistas << m;
            auto r = respostas.find(m.tipo);
            return r != respostas.end() ? r->second : (m.tipo == 3 ? int(idYes) : int(idOK));
        });
    }
    // Removing the hook here keeps a later message from reaching a destroyed object. It clears
    // whatever handler is set, so the scopes of two recorders must not overlap.
    ~TMensagens() { DefineRespostaMensagens(nullptr); }
};

// Fixture for the in-memory tests. GoogleTest builds a new one for each test, so tables and rule
// switches start fresh per test. Inside a test they carry over from case to case, which is why the
// loops clear the items and set again the switches that vary.
class ItemCompra : public ::testing::Test {
protected:
    void SetUp() override
    {
        MontaTabelas(itens, cab);
        // The rules work through raw pointers to the fixture's own tables and move or edit their
        // current row, so a test sees the results directly in itens and cab.
        r.Itens = &itens;
        r.Cabecalho = &cab;
        r.CompraNova = true;
    }
    void Item(const TValores& v)
    {
        // The number is taken before Append, so the first item after a Clear is 1 again. The
        // expected messages that name item 1 depend on this.
        const int numero = itens.RecordCount() + 1;
        itens.Append();
        itens.FieldByName("FILMAT").SetAsString("001");
        itens.FieldByName("CODMAT").SetAsString("006001");
        itens.FieldByName("NUMITE").SetValue(numero);
        // The case values come after the defaults and may therefore replace the branch, the
        // product or the item number.
        for (const auto& [k, x] : v)
            itens.FieldByName(k).SetValue(x);
        itens.Post();
    }
    void Cab(const TValores& v)
    {
        // Only the named header fields change. The others keep what an earlier Cab call or a rule
        // left there, so a case that needs a zero has to state it.
        cab.Edit();
        for (const auto& [k, x] : v)
            cab.FieldByName(k).SetValue(x);
        cab.Post();
    }
    // F, like S below, reads the current row, so a test with several items must position the table
    // first. Where an unset column must be told apart from a zero, the tests ask IsNull instead.
    double F(const char* c) { return itens.FieldByName(c).AsFloat(); }
    double H(const char* c) { return cab.FieldByName(c).AsFloat(); }
    QString S(const char* c) { return itens.FieldByName(c).AsString(); }

    TVirtualTable itens, cab;
    TRegrasItemCompra r;
};

void Perto(double real, double esperado, const char* campo)
{
    // The tolerance is absolute and far below a cent, so it hides binary rounding but still
    // exposes a result rounded at the wrong place. The field name is printed because many checks
    // share this line.
    EXPECT_NEAR(real, esperado, 0.000001) << campo;
}

} // namespace

// ---------------------------------------------------------------- values

TEST_F(ItemCompra, ValorBrutoDoPercentualEPercentualDoDesconto)
{
    // CalculaValorBruto does its work only with this switch on. With it off the routine returns
    // true and writes nothing, as the next test shows.
    r.MostraRepasse = true;
    struct Caso {
        const char* nome;
        double vlrite, qtdcom, perdes, vlrdes;
        bool doPercentual;
        double bruto, unitario, desconto, percentual;
    } casos[] = {
        {"percentual -10 sobre 90", 90, 4, -10, 0, true, 100, 25, -10, -10},
        {"quantidade 0: divisor 1", 90, 0, -10, 0, true, 100, 100, -10, -10},
        {"acréscimo de 25", 100, 2, 25, 0, true, 80, 40, 20, 25},
        {"desconto de 10 em valor", 90, 4, 0, -10, false, 100, 25, -10, -10},
        {"acréscimo de 10 em valor", 110, 1, 0, 10, false, 100, 100, 10, 10},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Dropping the rows of the previous case keeps sums over the items and the item numbering
        // limited to the current one.
        itens.Clear();
        Item({{"VLRITE", c.vlrite}, {"QTDCOM", c.qtdcom}, {"PERDES_BRU", c.perdes}, {"VLRDES", c.vlrdes}});
        // From the percentage: 90 at -10% gives 90 / 0.90 = 100 gross, 100 / 4 = 25 per unit and
        // 90 - 100 = -10 of discount. With +25%, 100 / 1.25 = 80 and the difference is +20. From
        // the value the path is reversed: 90 - (-10) = 100 gross, and -10 / 100 gives -10%.
        if (c.doPercentual)
            EXPECT_TRUE(r.CalculaValorBruto());
        else
            r.CalculaPercentualBruto();
        Perto(F("VLRBRU_TOT"), c.bruto, "VLRBRU_TOT");
        Perto(F("VLRBRU_UNI"), c.unitario, "VLRBRU_UNI");
        Perto(F("VLRDES"), c.desconto, "VLRDES");
        Perto(F("PERDES_BRU"), c.percentual, "PERDES_BRU");
    }
    // The text left by the last case: two decimals, a decimal comma and no plus sign for an
    // increase.
    EXPECT_EQ(r.TextoPercentualBruto.toStdString(), "10,00");
}

TEST_F(ItemCompra, PercentualBrutoDeMenos100ParaComMensagemSemEscrever)
{
    TMensagens m;
    r.MostraRepasse = true;
    // At -100% the divisor 100 + percentage is zero and no gross value exists. The 7 is a marker
    // that no calculation here would give, so finding it afterwards proves the gross field was not
    // written.
    Item({{"VLRITE", 90.0}, {"PERDES_BRU", -100.0}, {"VLRBRU_TOT", 7.0}});
    EXPECT_FALSE(r.CalculaValorBruto());
    ASSERT_EQ(m.vistas.size(), 1);
    EXPECT_TRUE(m.vistas[0].mensagem.contains("-100"));
    EXPECT_EQ(F("VLRBRU_TOT"), 7.0);
    // VLRDES was never seeded, so it must still be null; a stored zero would mean the routine
    // wrote before refusing.
    EXPECT_TRUE(itens.FieldByName("VLRDES").IsNull());

    // Without the pass-through columns nothing happens at all.
    r.MostraRepasse = false;
    // The percentage is still -100 here, yet the result is true and the message count stays at 1:
    // the check itself is skipped, and a caller that stops on false can go on.
    EXPECT_TRUE(r.CalculaValorBruto());
    EXPECT_EQ(m.vistas.size(), 1);
}

TEST_F(ItemCompra, ValorLiquidoDoItem)
{
    // The header has a net value but no freight, discount or tax substitution to spread, so the
    // ICMS base of the item comes out equal to its own VLRMOV.
    Cab({{"VLRLIQ", 225.0}});
    struct Caso {
        const char* nome;
        double vlrite, percentual, outras, qtdmov, basicm;
        double mov, desconto, unitario, base;
    } casos[] = {
        {"acréscimo de 10% com outras taxas", 200, 10, 5, 0, 0, 225, 20, 225, 225},
        {"desconto de 10% em 9 unidades", 200, -10, 45, 9, 0, 225, -20, 25, 225},
        {"base já informada fica", 200, 10, 5, 5, 100, 225, 20, 45, 100},
        {"item sem valor", 0, 10, 0, 1, 0, 0, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        itens.Clear();
        Item({{"VLRITE", c.vlrite}, {"PERDES_TOT", c.percentual}, {"ICO_OUTTAX", c.outras}, {"QTDMOV", c.qtdmov},
              {"BASICM", c.basicm}, {"BASICMDIF", c.basicm}});
        // Traced: 200 + 10% = 220, plus 5 of other charges = 225. With -10% and 45 of charges, 200
        // - 20 + 45 = 225, and over 9 units the unit value is 25. A quantity of 0 divides by 1, so
        // the unit value is 225 as well. A base already filled with 100 is not replaced.
        r.CalculaDescontoTotal();
        Perto(F("VLRMOV"), c.mov, "VLRMOV");
        Perto(F("VLRDES_TOT"), c.desconto, "VLRDES_TOT");
        Perto(F("VLRUNI"), c.unitario, "VLRUNI");
        Perto(F("BASICM"), c.base, "BASICM");
        Perto(F("BASICMDIF"), c.base, "BASICMDIF");
        // An item without value also loses its percentage: the 10 that was seeded goes back to 0,
        // so no discount rate is left on a zero amount.
        if (c.vlrite == 0) {
            EXPECT_EQ(F("PERDES_TOT"), 0.0);
        }
    }

    // From the values: VLRITE + VLRDES_TOT + ICO_OUTTAX, the gross kept with it.
    r.MostraRepasse = true;
    itens.Clear();
    Item({{"VLRITE", 100.0}, {"VLRDES_TOT", -10.0}, {"ICO_OUTTAX", 2.0}, {"VLRDES", -5.0}, {"QTDCOM", 5.0}});
    Cab({{"VLRLIQ", 92.0}});
    // Here the discount value is the input, not the percentage: 100 - 10 + 2 = 92. The gross is
    // rebuilt from VLRDES, 100 - (-5) = 105, and divided by QTDCOM, 105 / 5 = 21.
    r.CalculaValorMovimento();
    Perto(F("VLRMOV"), 92, "VLRMOV");
    Perto(F("BASICMDIF"), 92, "BASICMDIF");
    Perto(F("VLRBRU_TOT"), 105, "VLRBRU_TOT");
    Perto(F("VLRBRU_UNI"), 21, "VLRBRU_UNI");
}

TEST_F(ItemCompra, PercentuaisEncadeados)
{
    r.MostraRepasse = true;
    struct Caso {
        const char* nome;
        const char* campo;
        const char* texto;
        double base;
        bool calcula;
        double percentual;   // the field afterwards
        const char* textoFinal;
        const char* mensagem; // part of the message shown, "" none
        int tipo = 0;         // its kind
    } casos[] = {
        {"-10-5 sobre 400", "PERDES_TOT", "-10-5", 400, true, -14.5, "-14,50", ""},
        {"dígito inicial é +", "PERDES_TOT", "10", 400, true, 10, "10,00", ""},
        {"três termos com vírgula", "PERDES_TOT", "-10-5+2,5", 400, true, -12.36, "-12,36", ""},
        {"vazio é 0,00", "PERDES_TOT", "", 400, true, 0, "0,00", ""},
        {"ponto recusado", "PERDES_TOT", "-10.5", 400, false, 0, "0,00", "Informe corretamente os valores para descontos!."},
        {"letra recusada", "PERDES_TOT", "10a", 400, false, 0, "0,00", "Informe corretamente os valores para descontos!."},
        {"termo só de sinal", "PERDES_TOT", "-10-", 400, false, 3, "-10-", "não é um valor de ponto flutuante válido"},
        {"duas vírgulas", "PERDES_TOT", "-1,2,3", 400, false, 3, "-1,2,3", "não é um valor de ponto flutuante válido"},
        {"base zero não mexe", "PERDES_TOT", "-10", 0, false, 3, "-10", ""},
        // -100 on the gross leaves it undefined: refused before the percentage is written.
        {"-100 no bruto recusado", "PERDES_BRU", "-100", 90, false, 3, "-100", "diferente de -100", 1},
        {"encadeado que chega a -100", "PERDES_BRU", "-10-100", 90, false, 3, "-10-100", "diferente de -100", 1},
        {"sobre o bruto", "PERDES_BRU", "-10", 90, true, -10, "-10,00", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TMensagens m;
        itens.Clear();
        // The base goes into both VLRMOV and VLRITE so the same row serves the total and the gross
        // percentage. The 3 in the tested field is a marker: it survives when the routine leaves
        // before writing, and becomes 0 when the text is refused for its characters.
        Item({{"VLRMOV", c.base}, {"VLRITE", c.base}, {c.campo, 3.0}});
        (QString(c.campo) == "PERDES_TOT" ? r.TextoPercentualItem : r.TextoPercentualBruto) = QString::fromUtf8(c.texto);
        // The terms are chained, not added: -10-5 is 0.90 × 0.95 = 0.855, so -14.5%. With +2,5 the
        // factor becomes 0.855 × 1.025 = 0.876375, which is -12.3625% and is stored as -12.36. For
        // -10-100 the factor reaches 0, that is -100%, so a check on single terms is not enough.
        EXPECT_EQ(r.CalculaDescontoComposto(QString::fromLatin1(c.campo)), c.calcula);
        Perto(F(c.campo), c.percentual, c.campo);
        // The text follows the outcome: rewritten with two decimals on success, reset to 0,00 for
        // a refused character, and left as typed when a term is not a number, the base is zero or
        // the gross would be undefined.
        EXPECT_EQ((QString(c.campo) == "PERDES_TOT" ? r.TextoPercentualItem : r.TextoPercentualBruto).toStdString(),
                  c.textoFinal);
        if (*c.mensagem) {
            ASSERT_EQ(m.vistas.size(), 1);
            EXPECT_TRUE(m.vistas[0].mensagem.contains(QString::fromUtf8(c.mensagem))) << m.vistas[0].mensagem.toStdString();
            // The kind separates the -100 refusal, shown as kind 1, from the input errors, shown
            // as kind 0.
            EXPECT_EQ(m.vistas[0].tipo, c.tipo);
        } else
            EXPECT_TRUE(m.vistas.isEmpty());
    }
    // The chained gross percentage also sets the gross values.
    Perto(F("VLRBRU_TOT"), 100, "VLRBRU_TOT");
}

TEST_F(ItemCompra, Repasse)
{
    r.MostraRepasse = true;
    struct Caso {
        const char* nome;
        const char* tipo;
        const char* repase;
        double percentual;
        double perdesBru, vlrdesTot, mov, base;
        const char* repaseFinal;
    } casos[] = {
        {"sobre o item, -7", "2", "T", -7, 0, -7, 93, 93, "T"},
        {"sobre o bruto, -7", "1", "T", -7, -7, 0, 100, 0, "T"},
        {"sobre o bruto, +3 é um termo a mais", "1", "T", 3, 3, 0, 100, 0, "T"},
        {"retirado do bruto", "1", "F", -7, 0, 0, 100, 0, "F"},
        {"retirado do item", "2", "F", -7, -4, 0, 100, 0, "F"},
        {"fornecedor sem repasse", "0", "T", -7, 0, 0, 100, 0, "T"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        itens.Clear();
        // The removal cases start with -4 in PERDES_BRU. Supplier type 1 must clear it, while type
        // 2 acts on the item percentage and must leave the -4 alone.
        Item({{"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"QTDMOV", 1.0}, {"QTDCOM", 1.0}, {"REPASE", c.repase},
              {"PERDES_BRU", c.repase == QString("F") ? -4.0 : 0.0}, {"PERDES_TOT", 0.0}});
        // The header's net value is set to the movement value expected after the rule, so header
        // and single item agree when the ICMS base is worked out.
        Cab({{"VLRLIQ", c.mov}});
        r.RepasseFornecedor = QString::fromLatin1(c.tipo);
        r.PercentualRepasse = c.percentual;
        // Type 2 puts the percentage on the item: 100 - 7% = 93, which also becomes the ICMS base.
        // Type 1 puts it on the gross side, so VLRMOV stays 100 and the bases stay at 0. Type 0
        // changes nothing even with REPASE at T.
        r.AplicaRepasse();
        Perto(F("PERDES_BRU"), c.perdesBru, "PERDES_BRU");
        Perto(F("VLRDES_TOT"), c.vlrdesTot, "VLRDES_TOT");
        Perto(F("VLRMOV"), c.mov, "VLRMOV");
        Perto(F("BASICM"), c.base, "BASICM");
        Perto(F("BASICMDIF"), c.base, "BASICMDIF");
        EXPECT_EQ(S("REPASE").toStdString(), c.repaseFinal);
        // Only an applied gross pass-through has a gross value to compare: at -7%, 100 / 93 × 100
        // is about 107.526882, and at +3%, 100 / 103 × 100 is about 97.087379.
        if (QString(c.tipo) == "1" && QString(c.repase) == "T") {
            // The gross value follows the chained percentage.
            Perto(F("VLRBRU_TOT"), 100.0 / (100 + c.perdesBru) * 100, "VLRBRU_TOT");
        }
    }
}

TEST_F(ItemCompra, RateioDoCabecalhoEVendaDeVeiculo)
{
    Item({{"VLRITE", 100.0}, {"VLRMOV", 100.0}});
    Item({{"VLRITE", 300.0}, {"VLRMOV", 300.0}});
    Cab({{"VLRLIQ", 430.0}, {"VLRFRE", 30.0}});
    itens.First();
    // The first item is worth 100 of 400, so it takes a quarter of the 30 of freight, 7.5. The
    // second takes the remaining three quarters, 22.5, and the two shares add up to the whole
    // amount.
    EXPECT_DOUBLE_EQ(r.RateiaValorItem(&itens, true, 30), 7.5);
    itens.Next();
    EXPECT_DOUBLE_EQ(r.RateiaValorItem(&itens, true, 30), 22.5);
    // The item value carried over to the note's value: 300 × 430 / 400.
    EXPECT_DOUBLE_EQ(r.RateiaValorItem(&itens, false, 300), 322.5);
    // A zero or negative amount gives a share of 0, so this routine cannot be used to spread a
    // negative header value.
    EXPECT_EQ(r.RateiaValorItem(&itens, false, 0), 0);
    EXPECT_EQ(r.RateiaValorItem(&itens, false, -5), 0);

    // ST in the note: out of both sums only for a vehicle sale to a final consumer.
    const QString veiculo = "<NFe><ide><indFinal>1</indFinal><tpOp>2</tpOp></ide><det><prod><veicProd><tpOp>2</tpOp>"
                            "</veicProd></prod></det></NFe>";
    struct Caso {
        const char* nome;
        QString xml;
        QStringList linhas;
        bool inclusao;
        double esperado;
    } casos[] = {
        {"sem XML", "", {}, false, 130},
        {"venda de veículo", veiculo, {}, false, 125},
        {"sem indFinal", QString(veiculo).replace("<indFinal>1</indFinal>", ""), {}, false, 130},
        {"linhas do XML da compra nova", "", veiculo.split("<det>"), true, 125},
        {"linhas só valem na inclusão", "", veiculo.split("<det>"), false, 130},
    };
    itens.First();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // XMLNFE is written in each case, even when empty, so the vehicle document of an earlier
        // case cannot influence a later one.
        Cab({{"VLRLIQ", 150.0}, {"VLRFRE", 30.0}, {"SUBSTT", 20.0}, {"XMLNFE", c.xml}});
        r.LinhasXML = c.linhas;
        r.Inclusao = c.inclusao;
        // True in both cases that pass lines, so Inclusao is the one difference between them and
        // alone decides whether LinhasXML is consulted.
        r.CompraDeNFe = !c.linhas.isEmpty();
        // The expected 130 equals 100 × (150 - 20) / (150 - 20 - 30), and the expected 125 equals
        // 100 × 150 / (150 - 30). Without the indFinal mark the vehicle data does not count and
        // the result is 130 again.
        EXPECT_DOUBLE_EQ(r.RateiaValorItem(&itens, false, 100), c.esperado);
    }
    // A closed header: no vehicle sale and nothing to share.
    cab.Close();
    // These checks must stay last, because the header is not opened again after the Close.
    EXPECT_FALSE(r.VendaVeiculoConsumidorFinal());
    EXPECT_EQ(r.RateiaValorItem(&itens, false, 100), 0);
}

// ---------------------------------------------------------------- ICMS

TEST_F(ItemCompra, SettersEscrevemEmpresaSempreEFornecedorQuandoGravavel)
{
    Item({{"CODCST", "60"}, {"CODCSTDIF", "00"}});
    // Both columns are locked to show the difference: the company column is written through its
    // lock, while the supplier column takes a value only when it is writable.
    itens.FieldByName("ICMITE").ReadOnly = true;
    itens.FieldByName("ICMITEDIF").ReadOnly = true;
    r.DefineAliquotaICMS(&itens, true, 18);
    EXPECT_EQ(F("ICMITEDIF"), 18);
    EXPECT_TRUE(itens.FieldByName("ICMITE").IsNull()) << "a locked supplier column is left alone";
    // The flag chooses the reach: false writes the company column alone, true includes the
    // supplier column if it can be written.
    r.DefineValorST(&itens, false, 9);
    EXPECT_EQ(F("VLR_STDIF"), 9);
    EXPECT_TRUE(itens.FieldByName("VLR_ST").IsNull()) << "only the company view was asked";
    r.DefineValorST(&itens, true, 8);
    EXPECT_EQ(F("VLR_ST"), 8);

    // The reduction is written in both views whatever their lock; CST 60 locks its view.
    itens.FieldByName("REDITE").ReadOnly = true;
    // The reduction is an exception to the rule above: the locked REDITE still receives 33.33.
    r.DefineReducaoICMS(&itens, true, 33.33);
    EXPECT_EQ(F("REDITE"), 33.33);
    EXPECT_EQ(F("REDITEDIF"), 33.33);
    // The lock is decided per view from that view's own code: CODCST is 60, so REDITE ends locked,
    // while CODCSTDIF is 00 and REDITEDIF stays open.
    EXPECT_TRUE(itens.FieldByName("REDITE").ReadOnly);
    EXPECT_FALSE(itens.FieldByName("REDITEDIF").ReadOnly);
}

TEST_F(ItemCompra, TipoDeICMSDeCadaCST)
{
    struct Caso {
        const char* cst;
        const char* icmtip;
        const char* desdom;
    } casos[] = {
        {"0", "0", "Tributado"},   {"20", "0", "Tributado"},      {"101", "0", "Tributado"},   {"102", "0", "Tributado"},
        {"10", "3", "Substituído"}, {"60", "3", "Substituído"},  {"203", "3", "Substituído"}, {"500", "3", "Substituído"},
        {"40", "2", "Isento"},     {"103", "2", "Isento"},        {"300", "2", "Isento"},      {"41", "1", "Não Tributado"},
        {"50", "1", "Não Tributado"}, {"90", "1", "Não Tributado"}, {"900", "1", "Não Tributado"},
        {"99", "X", ""},           {"", "X", ""},
    };
    Cab({{"VLRLIQ", 100.0}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cst);
        itens.Clear();
        // The markers show what an unknown code does: the kind keeps its X, but the old
        // description is cleared. RETSUB starts at T because any change of code has to bring it
        // back to F, which removes the item from the withholding.
        Item({{"ICMTIP", "X"}, {"DESDOM", "velho"}, {"RETSUB", "T"}, {"VLRMOV", 100.0}, {"ISEICM", 5.0}, {"OUTICM", 5.0}});
        itens.FieldByName("CODCST").ReadOnly = true;
        // The code column is locked just before this call, so the call has to write through the
        // lock and then leave the column open.
        r.AlteraCST(&itens, true, QString::fromLatin1(c.cst));
        EXPECT_EQ(S("CODCST").toStdString(), c.cst);
        EXPECT_EQ(S("CODCSTDIF").toStdString(), c.cst);
        EXPECT_EQ(S("ICMTIP").toStdString(), c.icmtip);
        EXPECT_EQ(S("DESDOM").toStdString(), c.desdom);
        EXPECT_EQ(S("RETSUB").toStdString(), "F");
        EXPECT_FALSE(itens.FieldByName("CODCST").ReadOnly);
        // The whole text is compared, so Não Tributado does not count as taxed.
        const bool tributado = QString(c.desdom) == "Tributado";
        // A taxed code takes its base from the item's 100. The exempt, substituted, untaxed and
        // unknown codes end with a base of 0.
        EXPECT_EQ(F("BASICMDIF"), tributado ? 100 : 0);
        // A taxed code clears the seeded exempt amount in the supplier's view, while with the
        // other codes the 5 stays.
        EXPECT_EQ(F("ISEICM"), tributado ? 0 : 5);
        EXPECT_EQ(F("OUTICMDIF"), 0);
    }
}

TEST_F(ItemCompra, SituacaoDoICMSPorGrupoDeCST)
{
    struct Caso {
        const char* nome;
        const char* cst;
        bool simples;
        double base, iseicm, outicm, vlricm, icmite;
        bool reditTravado;
    } casos[] = {
        {"41 não tributado", "41", false, 0, 100, 0, 0, 0, false},
        {"40 isento", "40", false, 0, 100, 0, 0, 0, false},
        {"60 cobrado antes", "60", false, 0, 0, 100, 0, 0, true},
        {"00 tributado: as isentas ficam", "00", false, 100, 3, 0, 18, 18, false},
        {"00 de fornecedor do Simples", "00", true, 0, 0, 100, 0, 0, false},
        {"90 não muda valores", "90", false, 100, 3, 4, 7, 18, false},
    };
    Cab({{"VLRLIQ", 100.0}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        itens.Clear();
        Item({{"CODCST", c.cst}, {"CODCSTDIF", c.cst}, {"VLRMOV", 100.0}, {"VLRITE", 100.0}});
        // An empty suffix addresses the supplier columns and DIF the company columns, so both
        // views start with the same amounts and must end with the same result.
        for (const char* s : {"", "DIF"}) {
            itens.Edit();
            itens.FieldByName(QString("BASICM") + s).SetValue(100.0);
            // The starting ICMS value is 7 although 18% of 100 is 18. A result of 18 therefore
            // proves that the value was computed again, and a 7 that it was left alone, as for
            // code 90.
            itens.FieldByName(QString("ICMITE") + s).SetValue(18.0);
            itens.FieldByName(QString("VLRICM") + s).SetValue(7.0);
            itens.FieldByName(QString("ISEICM") + s).SetValue(3.0);
            itens.FieldByName(QString("OUTICM") + s).SetValue(4.0);
            itens.Post();
        }
        r.FornecedorSimples = c.simples;
        // Codes 40 and 41 move the 100 to the exempt amount and code 60 moves it to the other
        // amounts, each with base, rate and value at 0. Code 00 keeps the base and computes the
        // value, and does not touch the exempt 3.
        r.AplicaSituacaoICMS(&itens, false);
        if (c.simples)
            r.CalculaICMSItem(); // the whole value in the other amounts, every ICMS value 0
        for (const char* s : {"", "DIF"}) {
            SCOPED_TRACE(s);
            EXPECT_NEAR(itens.FieldByName(QString("BASICM") + s).AsFloat(), c.base, 1e-9);
            EXPECT_NEAR(itens.FieldByName(QString("ISEICM") + s).AsFloat(), c.iseicm, 1e-9);
            EXPECT_NEAR(itens.FieldByName(QString("OUTICM") + s).AsFloat(), c.outicm, 1e-9);
            EXPECT_NEAR(itens.FieldByName(QString("VLRICM") + s).AsFloat(), c.vlricm, 1e-9);
            EXPECT_NEAR(itens.FieldByName(QString("ICMITE") + s).AsFloat(), c.icmite, 1e-9);
        }
        EXPECT_EQ(itens.FieldByName("REDITE").ReadOnly, c.reditTravado);
        // The rest checks that a second calculation does not undo the result, which only matters
        // when the base is 0. The Simples case has already made that call above.
        if (c.simples || c.base != 0)
            continue;
        // A step that ends in the ICMS value (the pass-through does) keeps the whole value
        // in the exempt or other amounts of a base of zero.
        r.CalculaICMSItem();
        for (const char* s : {"", "DIF"}) {
            SCOPED_TRACE(s);
            EXPECT_NEAR(itens.FieldByName(QString("ISEICM") + s).AsFloat(), c.iseicm, 1e-9);
            EXPECT_NEAR(itens.FieldByName(QString("OUTICM") + s).AsFloat(), c.outicm, 1e-9);
        }
    }
}

TEST_F(ItemCompra, ReducaoDaBaseRespondidaPelosDoisBotoes)
{
    struct Caso {
        const char* nome;
        int resposta;
        bool travada;
        double base, isentas;
    } casos[] = {
        {"Sim mantém a base", idYes, false, 100, 49.991667},
        {"Não reduz a base", idNo, false, 66.67, 33.33},
        {"visão do fornecedor travada", idNo, true, 66.67, 33.33},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TMensagens m;
        m.respostas[3] = c.resposta;
        itens.Clear();
        // Both views get the same figures, so a difference between them at the end can come only
        // from the supplier lock.
        Item({{"CODCSTDIF", "20"}, {"VLRMOV", 100.0}, {"BASICM", 100.0}, {"BASICMDIF", 100.0}, {"REDITE", 33.33},
              {"REDITEDIF", 33.33}, {"ICMITE", 12.0}, {"ICMITEDIF", 12.0}});
        r.VisaoFornecedorTravada = c.travada;
        r.AplicaReducaoBaseICMS(&itens);
        // The question is asked once for each view that may change. With the supplier view locked
        // only the company's question remains.
        ASSERT_EQ(m.vistas.size(), c.travada ? 1 : 2) << "one choice per view";
        EXPECT_EQ(m.vistas[0].mensagem.toStdString(), "Escolha a Base de ICMS para o cálculo");
        EXPECT_EQ(m.vistas[0].titulo.toStdString(), "Escolha a Base de ICMS para o cálculo");
        // The answer No reduces the base: 100 × (100 - 33.33) / 100 = 66.67, and the 33.33 taken
        // out goes to the exempt amount. The answer Yes keeps the base at 100.
        Perto(F("BASICMDIF"), c.base, "BASICMDIF");
        Perto(F("ISEICMDIF"), c.isentas, "ISEICMDIF");
        // The value is rounded to cents: 66.67 × 12% = 8.0004 becomes 8.00, and the full base
        // gives 12.00.
        Perto(F("VLRICMDIF"), std::round(c.base * 12) / 100, "VLRICMDIF");
        Perto(F("BASICM"), c.travada ? 100 : c.base, "BASICM");
        Perto(F("ISEICM"), c.travada ? 0 : c.isentas, "ISEICM");
    }

    // Equal bases ask nothing; CST 60 does nothing at all.
    TMensagens m;
    itens.Clear();
    // The stored base is already the reduced one, 100 - 10% = 90, so there is no choice to offer.
    // The ICMS value is still computed: 90 × 12% = 10.8.
    Item({{"CODCSTDIF", "20"}, {"VLRMOV", 100.0}, {"BASICMDIF", 90.0}, {"REDITEDIF", 10.0}, {"ISEICMDIF", 10.0}, {"ICMITEDIF", 12.0}});
    r.VisaoFornecedorTravada = true;
    r.AplicaReducaoBaseICMS(&itens);
    EXPECT_TRUE(m.vistas.isEmpty());
    Perto(F("BASICMDIF"), 90, "BASICMDIF");
    Perto(F("ISEICMDIF"), 10, "ISEICMDIF");
    Perto(F("VLRICMDIF"), 10.8, "VLRICMDIF");
    itens.Clear();
    Item({{"CODCSTDIF", "60"}, {"BASICMDIF", 100.0}, {"REDITEDIF", 33.33}, {"ICMITEDIF", 12.0}});
    r.AplicaReducaoBaseICMS(&itens);
    EXPECT_TRUE(m.vistas.isEmpty());
    // Null rather than zero: with code 60 the routine leaves before the ICMS value is written.
    EXPECT_TRUE(itens.FieldByName("VLRICMDIF").IsNull());
}

// With an NF-e XML loaded and not released the supplier view keeps the document's values:
// the ICMS value and the ST are computed for the company only, and the ST question is not
// asked.
TEST_F(ItemCompra, VisaoDoFornecedorTravadaGuardaOsValoresDoDocumento)
{
    r.VisaoFornecedorTravada = true;
    // The supplier amounts 7, 5 and 1 are deliberately not what the formulas would give, so any
    // recalculation of the locked view would show.
    Item({{"CODCST", "10"}, {"CODCSTDIF", "10"}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"QTDMOV", 10.0},
          {"BASICM", 100.0}, {"ICMITE", 12.0}, {"VLRICM", 7.0}, {"BASICMDIF", 100.0}, {"ICMITEDIF", 12.0},
          {"MVACOM", 40.0}, {"MVACOMDIF", 40.0}, {"ICMVEN", 18.0}, {"ICMVENDIF", 18.0}, {"BASSUB", 5.0}, {"VLR_ST", 1.0}});
    Cab({{"VLRLIQ", 100.0}});
    r.CalculaICMSItem();
    Perto(F("VLRICMDIF"), 12, "VLRICMDIF");
    Perto(F("VLRICM"), 7, "VLRICM");

    TMensagens m;
    // The company view gives 100 + 40% = 140 as the base, and 140 × 18% - 12 = 13.2 as the tax.
    // The 12 deducted is the VLRICMDIF written by CalculaICMSItem above, so that call has to come
    // first.
    r.RecalculaSubstituicao(false, false, true, false);
    EXPECT_TRUE(m.vistas.isEmpty()) << m.vistas.size();
    Perto(F("BASSUBDIF"), 140, "BASSUBDIF");
    Perto(F("VLR_STDIF"), 13.2, "VLR_STDIF");
    Perto(F("BASSUB"), 5, "BASSUB");
    Perto(F("VLR_ST"), 1, "VLR_ST");
}

TEST_F(ItemCompra, TipoManualOrigemEFCI)
{
    Item({{"CODCST", "41"}, {"CODCSTDIF", "41"}, {"VLRMOV", 50.0}, {"OUTICM", 8.0}, {"ISEICM", 50.0}});
    EXPECT_TRUE(r.TipoICMSSomenteLeitura()) << "only CST 90 lets the kind be chosen";
    itens.Edit();
    itens.FieldByName("CODCST").SetAsString("90");
    itens.FieldByName("CODCSTDIF").SetAsString("90");
    itens.Post();
    EXPECT_FALSE(r.TipoICMSSomenteLeitura());
    // A one-row stand for the kind list. The rules receive only its address, so r.Dominio must not
    // be used once this test body has ended.
    TVirtualTable dominio;
    dominio.AdicionaCampo("CODCHR", QMetaType::QString, 1);
    dominio.AdicionaCampo("DESDOM", QMetaType::QString, 40);
    dominio.Open();
    dominio.Append();
    dominio.FieldByName("CODCHR").SetAsString("2");
    dominio.FieldByName("DESDOM").SetAsString("Isento");
    dominio.Post();
    r.Dominio = &dominio;
    // The choice is taken from the current row of the list: its code goes to ICMTIP and its
    // description to DESDOM.
    r.TipoICMSEscolhido();
    EXPECT_EQ(S("ICMTIP").toStdString(), "2");
    EXPECT_EQ(S("DESDOM").toStdString(), "Isento");
    EXPECT_EQ(F("ISEICM"), 50) << "the exempt amount survives the kind change";
    // A text of blanks counts as no choice, and the kind becomes null instead of holding the
    // blanks.
    r.TipoICMSSaida("  ");
    EXPECT_TRUE(itens.FieldByName("ICMTIP").IsNull());

    struct Origem {
        const char* codigo;
        bool travado;
    } origens[] = {{"8", false}, {"3", false}, {"5", false}, {"0", true}, {"1", true}};
    for (const Origem& o : origens) {
        // The origin decides whether the FCI code can be typed. The open origins run first and the
        // locked ones last, and the code and the lock are checked after each.
        r.DefineOrigem(QString::fromLatin1(o.codigo), QStringLiteral("x"));
        EXPECT_EQ(S("CODORI").toStdString(), o.codigo);
        EXPECT_EQ(itens.FieldByName("CODFCI").ReadOnly, o.travado) << o.codigo;
    }
}

// ---------------------------------------------------------------- IPI, PIS and COFINS

TEST_F(ItemCompra, IPIDoItem)
{
    struct Caso {
        const char* nome;
        const char* campo;
        double ipiite, valor, frete, descon;
        bool nfe;
        double aliqFinal, vlripi, valorFinal;
    } casos[] = {
        {"alíquota 10 sobre 100", "IPIITE", 10, 0, 0, 0, false, 10, 10, 10},
        {"valor 15 sem alíquota", "VLRIPI_ITEM", 0, 15, 0, 0, false, 15, 15, 15},
        {"tudo zero", "IPIITE", 0, 0, 0, 0, false, 0, 0, 0},
        {"desconto do cabeçalho na base", "IPIITE", 10, 0, 0, 10, false, 10, 11, 11},
        {"NF-e deixa o desconto fora", "IPIITE", 10, 0, 0, 10, true, 10, 10, 10},
        {"frete do item recalcula", "ICO_VLRFRE", 10, 3, 5, 0, false, 10, 10, 10},
        {"valor acima da alíquota com frete", "VLRIPI_ITEM", 10, 12, 5, 0, false, 10, 10, 12},
        {"valor abaixo da alíquota", "VLRIPI_ITEM", 10, 5, 5, 0, false, 5, 5, 5},
        {"valor negativo zera", "VLRIPI_ITEM", 0, -20, 0, 0, false, -20, 0, -20},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        itens.Clear();
        // IPIFRE starts at 2 in each case and has to end at 0, whichever field started the
        // calculation.
        Item({{"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"IPIITE", c.ipiite}, {"VLRIPI_ITEM", c.valor}, {"ICO_VLRFRE", c.frete},
              {"IPIFRE", 2.0}});
        // The header's net value grows together with the discount, so 110 with a discount of 10
        // still belongs to an item of 100. Outside an NF-e purchase this raises the IPI base to
        // 110, hence 11 at 10%; with an NF-e the base stays at 100.
        Cab({{"VLRLIQ", 100 + c.descon}, {"DESCON", c.descon}});
        r.CompraDeNFe = c.nfe;
        // The argument names the field that was changed, and so what is derived from what.
        // Changing the rate or the item freight recomputes the value, 10% of 100 = 10. Changing
        // the value recomputes the rate, 15 / 100 = 15%, except when it exceeds the rate's result
        // on an item with freight: there the 12 stays beside a rate of 10 and a VLRIPI of 10.
        r.CalculaIPIItem(c.campo);
        Perto(F("IPIITE"), c.aliqFinal, "IPIITE");
        // VLRIPI never goes below zero here: a typed -20 gives a rate of -20 and stays in
        // VLRIPI_ITEM, while VLRIPI is 0.
        Perto(F("VLRIPI"), c.vlripi, "VLRIPI");
        Perto(F("VLRIPI_ITEM"), c.valorFinal, "VLRIPI_ITEM");
        EXPECT_EQ(F("IPIFRE"), 0);
    }
}

TEST_F(ItemCompra, PISECOFINSPorCST)
{
    struct Caso {
        const char* nome;
        bool credita, semICMS;
        const char *sitpis, *sitcof;
        double perpis, vlrnot;
        double baspis, vlrpis, bascof, vlrcof;
        bool cofTravado;
    } casos[] = {
        {"sem crédito: 98 e zeros", false, false, "50", "50", 1.65, 1000, 0, 0, 0, 0, false},
        {"50 com as alíquotas da filial", true, false, "50", "50", 0, 1000, 1000, 16.5, 1000, 76, false},
        {"73 alíquota zero trava a COFINS", true, false, "50", "73", 0, 1000, 1000, 16.5, 0, 0, true},
        {"98 também", true, false, "", "98", 0, 1000, 0, 0, 0, 0, true},
        {"PIS sem o ICMS", true, true, "50", "50", 0, 1000, 880, 14.52, 880, 66.88, false},
        {"alíquota do item fica", true, false, "50", "50", 2, 1000, 1000, 20, 1000, 76, false},
        {"alíquota zero em base positiva dá zero", true, false, "50", "", -1, 1000, 1000, 0, 0, 0, false},
        {"nota sem valor", true, false, "50", "50", 0, 0, 0, 0, 0, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        itens.Clear();
        // In the case table a PERPIS of -1 stands for no rate at all: it becomes 0 on the item and
        // also in the header's COMPIS. A plain 0 means only that the item has none, so the
        // header's 1.65 applies.
        Item({{"VLRITE", 1000.0}, {"VLRMOV", 1000.0}, {"VLRICMDIF", 120.0}, {"SITPIS", c.sitpis}, {"SITCOF", c.sitcof},
              {"PERPIS", c.perpis < 0 ? 0.0 : c.perpis}, {"NATBCC", "01"}});
        Cab({{"VLRLIQ", 1000.0}, {"VLRNOT", c.vlrnot}, {"COMPIS", c.perpis < 0 ? 0.0 : 1.65}, {"COMCOF", 7.6}});
        r.CreditaPISCOFINS = c.credita;
        r.PISSemICMS = c.semICMS;
        // With credit and code 50: 1000 × 1.65% = 16.5 and 1000 × 7.6% = 76. Taking the ICMS out
        // gives 1000 - 120 = 880, so 14.52 and 66.88. A rate of 2 already on the item wins over
        // the header's: 20. A note value of 0 brings bases and values to 0.
        r.CalculaPISCOFINS(&itens);
        Perto(F("BASPIS"), c.baspis, "BASPIS");
        Perto(F("VLRPIS"), c.vlrpis, "VLRPIS");
        Perto(F("BASCOF"), c.bascof, "BASCOF");
        Perto(F("VLRCOF"), c.vlrcof, "VLRCOF");
        // Codes 73 and 98 lock the COFINS rate, and the cases after them expect it open again, so
        // the rule must also release the lock. Without credit the code becomes 98 too, yet the
        // rate is not locked.
        EXPECT_EQ(itens.FieldByName("PERCOF").ReadOnly, c.cofTravado);
        EXPECT_TRUE(itens.FieldByName("BASPIS").ReadOnly);
        if (!c.credita) {
            EXPECT_EQ(S("SITPIS").toStdString(), "98");
            EXPECT_EQ(S("SITCOF").toStdString(), "98");
            EXPECT_TRUE(itens.FieldByName("NATBCC").IsNull());
        }
    }
}

// ---------------------------------------------------------------- tax substitution

TEST_F(ItemCompra, RecalculoDaSubstituicao)
{
    struct Caso {
        const char* nome;
        const char* cst;
        double mva, pauta, substt;
        double base, valor, mvaFinal;
        const char* mensagem;
    } casos[] = {
        {"margem 40", "10", 40, 0, 0, 140, 13.2, 40, ""},
        {"pauta 15 em 10 unidades", "10", 0, 15, 0, 150, 15, 0, ""},
        {"60 sem ST própria", "60", 40, 0, 0, 0, 0, 40, ""},
        {"30 sem margem nem pauta fica", "30", 0, 0, 0, 77, 7, 0, ""},
        {"um centavo absorvido", "10", 40, 0, 13.19, 140, 13.19, 40, ""},
        {"dois centavos ficam", "10", 40, 0, 13.18, 140, 13.2, 40, ""},
        {"falta margem", "10", 0, 0, 0, 77, 7, 0, "Alíquota do MVA:\r\nProduto nº: 1 - Parafuso\r\n"},
    };
    int totais = 0;
    // The callback stands for the totals step. Counting its calls shows that the totals run once
    // after a complete recalculation and not at all when a margin is missing.
    r.SomaTotaisItens = [&] { ++totais; };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TMensagens m;
        // The question asks about the supplier's view, and the answer No limits the recalculation
        // to the company columns.
        m.respostas[3] = idNo;
        itens.Clear();
        // BASSUBDIF at 77 and VLR_STDIF at 7 are markers. They remain when the item is skipped, as
        // with code 30 without margin or reference price, or when the missing margin stops the
        // recalculation.
        Item({{"CODCSTDIF", c.cst}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"QTDMOV", 10.0}, {"MVACOMDIF", c.mva},
              {"PAUTAF", c.pauta}, {"ICMVENDIF", 18.0}, {"VLRICMDIF", 12.0}, {"RED_STDIF", 0.0}, {"BASSUBDIF", 77.0},
              {"VLR_STDIF", 7.0}, {"DESMAT", "Parafuso"}, {"ICO_VLRRET", 3.0}, {"ICO_BASRET", 4.0}});
        Cab({{"VLRLIQ", 100.0}, {"SUBSTT", c.substt}});
        totais = 0;
        r.RecalculaSubstituicao(true, true, true, false);
        ASSERT_GE(m.vistas.size(), 1);
        EXPECT_EQ(m.vistas[0].tipo, 3) << "the supplier-view question first";
        // By margin the base is 100 × 1.40 = 140, and the tax 140 × 18% - 12 = 13.2. By reference
        // price the base is 15 × 10 units = 150, and the tax 27 - 12 = 15. Code 60 ends with both
        // at 0.
        Perto(F("BASSUBDIF"), c.base, "BASSUBDIF");
        // A header SUBSTT one cent away from the computed sum wins: 13.20 against 13.19 becomes
        // 13.19. At two cents, 13.20 against 13.18, the computed value stays.
        Perto(F("VLR_STDIF"), c.valor, "VLR_STDIF");
        Perto(F("MVACOMDIF"), c.mvaFinal, "MVACOMDIF");
        EXPECT_TRUE(itens.FieldByName("VLR_ST").IsNull()) << "the supplier view was not asked for";
        if (*c.mensagem) {
            // The question comes first and the list of items without margin second, in the same
            // call.
            ASSERT_EQ(m.vistas.size(), 2);
            EXPECT_TRUE(m.vistas[1].mensagem.contains(QString::fromUtf8(c.mensagem))) << m.vistas[1].mensagem.toStdString();
            EXPECT_EQ(totais, 0);
        } else {
            EXPECT_EQ(m.vistas.size(), 1);
            EXPECT_EQ(totais, 1);
            EXPECT_EQ(H("VLRNOT"), 100);
            EXPECT_EQ(H("VLRNOT_SUBSTT"), 100) << "10, 30 and 60 are ST codes";
        }
    }

    // Both views when asked; nothing unless a new purchase is being entered.
    r.SomaTotaisItens = nullptr;
    TMensagens m;
    itens.Clear();
    Item({{"CODCST", "10"}, {"CODCSTDIF", "10"}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"MVACOMDIF", 40.0},
          {"ICMVENDIF", 18.0}, {"ICMVEN", 18.0}, {"VLRICMDIF", 12.0}, {"VLRICM", 10.0}});
    // No answer was set in this recorder, so a question gets Yes and the supplier's view is
    // included.
    r.RecalculaSubstituicao(false, false, true, false);
    // The supplier margin was not seeded: the 40 arrives from the company's MVACOMDIF.
    Perto(F("MVACOM"), 40, "MVACOM");
    // Each view deducts its own ICMS value, here 10 instead of 12: 25.2 - 10 = 15.2.
    Perto(F("VLR_ST"), 15.2, "VLR_ST");
    r.CompraNova = false;
    itens.Edit();
    itens.FieldByName("VLR_STDIF").SetValue(1.0);
    itens.Post();
    r.RecalculaSubstituicao(false, false, true, false);
    // The marker 1 would have become 13.2 again if an existing purchase were recalculated.
    EXPECT_EQ(F("VLR_STDIF"), 1);
}

TEST_F(ItemCompra, RetencaoNaFonte)
{
    struct Caso {
        const char* nome;
        double vlricm;
        bool botao;
        double basret, vlrret, icoRet;
        const char* aviso;
    } casos[] = {
        {"pelo botão", 12, true, 140, 13.2, 13.2, ""},
        {"pela saída do campo só a base", 12, false, 140, 5, 0, ""},
        {"ICMS zero para tudo", 0, true, 0, 0, 0, "Não foi informado Valor de ICMS para os itens: \r\n- Item: 1, Referência: CP-1\r"},
        {"ICMS de 0,004 passa mas não retém", 0.004, true, 140, 5, 0,
         "Não foi possível calcular o valor retido porque não há Alíquota do ICMS para os seguintes itens: \n\r- CP-1\n\r"},
    };
    int focos = 0;
    r.FocaValorRetido = [&] { ++focos; };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TMensagens m;
        itens.Clear();
        // The 9s let the test see which substitution fields are emptied once the tax is treated as
        // withheld at source.
        Item({{"RETSUB", "T"}, {"REFPRO", "CP-1"}, {"VLRITE", 100.0}, {"VLRMOV", 100.0}, {"MVACOM", 40.0}, {"ICMVEN", 18.0},
              {"VLRICM", c.vlricm}, {"BASSUB", 9.0}, {"VLR_ST", 9.0}, {"BASSUBDIF", 9.0}, {"VLR_STDIF", 9.0}});
        // An item that does not retain, with 1 in both withholding fields, so the clearing can be
        // observed on the second row.
        Item({{"RETSUB", "F"}, {"VLRITE", 50.0}, {"VLRMOV", 50.0}, {"ICO_BASRET", 1.0}, {"ICO_VLRRET", 1.0}});
        Cab({{"VLRLIQ", 150.0}, {"VLRRET", 5.0}, {"BASRET", 9.0}});
        focos = 0;
        // For the retaining item the base is 100 × 1.40 = 140 and the tax 140 × 18% - 12 = 13.2.
        // The argument tells the button from the field exit: on exit only the header base is
        // refreshed and the typed VLRRET of 5 is kept.
        r.CalculaRetencaoST(c.botao);
        Perto(H("BASRET"), c.basret, "BASRET");
        Perto(H("VLRRET"), c.vlrret, "VLRRET");
        // The routine runs through the items, so the row is chosen again before the retaining item
        // is read.
        itens.First();
        Perto(F("ICO_VLRRET"), c.icoRet, "ICO_VLRRET");
        // Once a value is retained the item's own substitution tax is cleared, so the same tax is
        // not held in both places. Without a retained value the 9 remains.
        Perto(F("VLR_STDIF"), c.icoRet > 0 ? 0 : 9, "VLR_STDIF");
        if (*c.aviso) {
            ASSERT_EQ(m.vistas.size(), 1);
            EXPECT_TRUE(m.vistas[0].mensagem.startsWith(QString::fromUtf8(c.aviso))) << m.vistas[0].mensagem.toStdString();
        } else
            EXPECT_TRUE(m.vistas.isEmpty());
        // The focus is asked for only in the case of 0.004: the amount is not zero, so the first
        // check lets it through, but no value can be retained and the user is sent back to the
        // field. An exact zero stops earlier and sets both header fields to 0.
        EXPECT_EQ(focos, c.vlricm == 0.004 ? 1 : 0) << "the focus goes back to the retained value";
        itens.Next();
        if (c.vlricm != 0) {
            EXPECT_EQ(F("ICO_VLRRET"), 0) << "an item that does not retain is cleared";
        }
    }

    // A typed retained value above the purchase is refused and set to 0.
    r.FocaValorRetido = nullptr;
    TMensagens m;
    // 500 is above the purchase total of 150.5, so the value is refused. The message shows the
    // total with a decimal comma.
    Cab({{"VLRRET", 500.0}, {"VLRTOT", 150.5}});
    r.VerificaValorRetido();
    ASSERT_GE(m.vistas.size(), 1);
    EXPECT_EQ(m.vistas[0].mensagem.toStdString(),
              "Valor de Retenção Sub. Trib. não pode ser MENOR que zero e nem SUPERIOR ao Valor da Compra (150,5).");
    EXPECT_EQ(H("VLRRET"), 0);
}

// ---------------------------------------------------------------- on the real server

namespace {
// Fixture for the rules that use the real server. It keeps the item and the header in memory and
// gives the rules a connection, so only the lookup and the product-supplier tables are real.
class ItemCompraBanco : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        MontaTabelas(itens, cab);
        cab.Edit();
        cab.FieldByName("VLRLIQ").SetValue(100.0);
        cab.Post();
        r.Itens = &itens;
        r.Cabecalho = &cab;
        r.Conexao = Conexao();
        r.CompraNova = true;
        r.FilialFornecedor = "001";
        // The supplier code is padded on the left to six characters, the same form the queries of
        // these tests use for CODFOR.
        r.CodigoFornecedor = "     8";
        itens.Append();
        itens.FieldByName("FILMAT").SetAsString("001");
        itens.FieldByName("CODMAT").SetAsString("006001");
        itens.FieldByName("CODCOR").SetValue(0);
        itens.FieldByName("CODTAM").SetValue(0);
        itens.Post();
    }
    void Item(const TValores& v)
    {
        // Unlike the in-memory fixture, Item edits the one row created in SetUp. Values from an
        // earlier call in the same test therefore stay unless they are given again.
        itens.Edit();
        for (const auto& [k, x] : v)
            itens.FieldByName(k).SetValue(x);
        itens.Post();
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    TVirtualTable itens, cab;
    TRegrasItemCompra r;
};
} // namespace

TEST_F(ItemCompraBanco, TaxasGravadasNoProdutoDoFornecedor)
{
    Item({{"IPIITE", 7.5}, {"ICMITEDIF", 12.0}, {"BASICMDIF", 66.67}, {"VLRMOV", 80.0}});
    // The return value is the number of rows written. The base is stored as a percentage of the
    // net value: 66.67 × 100 / 80 = 83.3375.
    EXPECT_EQ(r.AtualizaImpostosFornecedorProduto(), 1);
    EXPECT_EQ(Valor("SELECT PERIPI || ' ' || PERICM || ' ' || BASICM FROM ZV_PXF WHERE CODMAT = '006001' AND CODFOR = '     8'")
                  .toString()
                  .toStdString(),
              "7.5000 12.0000 83.3375");
    // COALESCE turns a null IPI rate into -1, because in SQL joining a null to text makes the
    // whole result null and the comparison would say nothing.
    EXPECT_EQ(Valor("SELECT COALESCE(PERIPI, -1) || ' ' || PERICM FROM ZV_PXF WHERE CODMAT = '006002' AND CODFOR = '     8'")
                  .toString()
                  .toStdString(),
              "-1 18.0000")
        << "the other product of the supplier is untouched";

    // No IPI rate and a zero net value (counted as 1); keys that carry quotes only miss.
    Item({{"IPIITE", QVariant()}, {"VLRMOV", 0.0}, {"BASICMDIF", 0.5}});
    // The null IPI rate is stored as 0, and the base becomes 0.5 × 100 / 1 = 50, since a net value
    // of 0 is counted as 1 to avoid the division by zero.
    EXPECT_EQ(r.AtualizaImpostosFornecedorProduto(), 1);
    EXPECT_EQ(Valor("SELECT PERIPI || ' ' || BASICM FROM ZV_PXF WHERE CODMAT = '006001' AND CODFOR = '     8'").toString().toStdString(),
              "0.0000 50.0000");
    // A base the NUMERIC(7,4) percentage cannot hold (10 × 100 / 1): the rates are written,
    // the stored percentage is kept, and the save goes on.
    Item({{"IPIITE", 5.0}, {"ICMITEDIF", 12.0}, {"VLRMOV", 0.0}, {"BASICMDIF", 10.0}});
    // The result is still 1 although the percentage would be 1000, above the 999.9999 the column
    // can hold. The 50 written by the previous step is what has to be found afterwards.
    EXPECT_EQ(r.AtualizaImpostosFornecedorProduto(), 1);
    EXPECT_EQ(Valor("SELECT PERIPI || ' ' || PERICM || ' ' || BASICM FROM ZV_PXF WHERE CODMAT = '006001' AND CODFOR = '     8'")
                  .toString()
                  .toStdString(),
              "5.0000 12.0000 50.0000");
    r.CodigoFornecedor = "' OR '1'='1";
    // The key is compared as ordinary text and matches no row, so the result is 0. The count that
    // follows confirms that only the row written earlier has a rate of 12.
    EXPECT_EQ(r.AtualizaImpostosFornecedorProduto(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PXF WHERE PERICM = 12").toInt(), 1);
}

TEST_F(ItemCompraBanco, UltimaReducaoERepasseDoProdutoDoFornecedor)
{
    // The last reduction and the pass-through mark are stored on the product-supplier link, while
    // the item below starts without a reduction and with REPASE at F. What the item shows
    // afterwards must have come from this row.
    Conexao()->ExecSQL("UPDATE ZV_PXF SET ULTBAS = 33.33, REPASE = 'T' WHERE CODMAT = '006001' AND CODFOR = '     8'");
    TMensagens m;
    m.respostas[3] = idNo;
    r.MostraRepasse = true;
    Item({{"CODCST", "20"}, {"CODCSTDIF", "20"}, {"VLRMOV", 100.0}, {"VLRITE", 100.0}, {"BASICM", 100.0}, {"BASICMDIF", 100.0},
          {"ICMITE", 12.0}, {"ICMITEDIF", 12.0}, {"REPASE", "F"}});
    r.AplicaSituacaoICMS(&itens, false);
    EXPECT_DOUBLE_EQ(itens.FieldByName("REDITE").AsFloat(), 33.33);
    EXPECT_DOUBLE_EQ(itens.FieldByName("REDITEDIF").AsFloat(), 33.33);
    EXPECT_EQ(itens.FieldByName("REPASE_PXF").AsString().toStdString(), "T");
    EXPECT_EQ(itens.FieldByName("REPASE").AsString().toStdString(), "T");
    // Two questions mean one per view, both answered No, so the base falls to 66.67 and the ICMS
    // to 66.67 × 12% = 8.00.
    EXPECT_EQ(m.vistas.size(), 2) << "the reduction step ran in both views";
    EXPECT_NEAR(itens.FieldByName("BASICMDIF").AsFloat(), 66.67, 1e-9);
    EXPECT_NEAR(itens.FieldByName("VLRICMDIF").AsFloat(), 8.0, 1e-9);
    EXPECT_TRUE(r.ObtemRepasseFornecedorProduto());
    r.CodigoFornecedor = "   401";
    EXPECT_FALSE(r.ObtemRepasseFornecedorProduto()) << "no link of that supplier";
}

TEST_F(ItemCompraBanco, MargemDeSTPorEstadoEAliquota)
{
    Item({{"CODMAT", "000101"}});
    // The margin depends on the special regime, so it is set for all branches first. The end of
    // the test changes it to see the margin disappear.
    Conexao()->ExecSQL("UPDATE TD_FIL SET REGESP = '0'");
    r.UFFilial = "PR";
    struct Caso {
        const char* nome;
        const char* ufnota;
        double icmite;
        double mva;
    } casos[] = {
        {"dentro do estado", "PR", 12, 40},
        {"interestadual a 12%", "SP", 12, 50},
        {"interestadual a 4%", "SP", 4, 60},
        {"interestadual a 7%", "SC", 7, 55},
        {"interestadual a 18% fica na de venda", "SP", 18, 40},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cab.Edit();
        cab.FieldByName("UFNOTA").SetAsString(c.ufnota);
        cab.Post();
        Item({{"ICMITE", c.icmite}});
        // Inside the state the sale margin of 40 applies. From another state the rate on the item
        // selects the margin: 60 for 4%, 55 for 7% and 50 for 12%. A rate of 18% has no interstate
        // margin of its own here and returns the 40.
        EXPECT_DOUBLE_EQ(r.ObtemMVAProduto(), c.mva);
    }
    // A zero interstate margin falls back on the sale margin; another special regime or
    // state has no row.
    Conexao()->ExecSQL("UPDATE ZV_IUF SET MVAC12 = 0 WHERE CODMAT = '000101'");
    cab.Edit();
    cab.FieldByName("UFNOTA").SetAsString("SP");
    cab.Post();
    Item({{"ICMITE", 12.0}});
    EXPECT_DOUBLE_EQ(r.ObtemMVAProduto(), 40);
    Conexao()->ExecSQL("UPDATE TD_FIL SET REGESP = '1'");
    EXPECT_EQ(r.ObtemMVAProduto(), 0);
    // The regime goes back to 0 before the state changes, so the next zero can be explained only
    // by the branch's state.
    Conexao()->ExecSQL("UPDATE TD_FIL SET REGESP = '0'");
    r.UFFilial = "RS";
    EXPECT_EQ(r.ObtemMVAProduto(), 0);
}

TEST_F(ItemCompraBanco, RegimeDaFilialEPercentualDoEstado)
{
    struct Caso {
        const char* filial;
        bool credita, presumido;
    } casos[] = {{"001", true, false}, {"003", false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filial);
        r.Filial = c.filial;
        // The call sets the credit and presumed-profit switches from the branch and also writes
        // the two rates to the header. CalculaPISCOFINS falls back on those rates when the item
        // has none.
        r.ConfiguraPISCOFINSFilial();
        EXPECT_EQ(r.CreditaPISCOFINS, c.credita);
        EXPECT_EQ(r.LucroPresumido, c.presumido);
        EXPECT_DOUBLE_EQ(cab.FieldByName("COMPIS").AsFloat(), 1.65);
        EXPECT_DOUBLE_EQ(cab.FieldByName("COMCOF").AsFloat(), 7.6);
    }

    Conexao()->ExecSQL("UPDATE TD_EST SET PERREP = -7 WHERE ESTADO = 'SP'");
    r.LePercentualRepasse("SP");
    EXPECT_DOUBLE_EQ(r.PercentualRepasse, -7);
    // A state that is not found resets the percentage to 0. Keeping the -7 of the previous state
    // would apply a pass-through that does not belong to this one.
    r.LePercentualRepasse("' OR '1'='1");
    EXPECT_EQ(r.PercentualRepasse, 0);
}
