// The arithmetic of receiving one sales instalment: the values the search starts a row with,
// each edit rule (amount received, difference, balance, corrected balance, the whole
// instalment's difference), the classing of a receipt as partial, and the identity
// VLRDES = VLRPGT + VLRDIF - VLRPAR kept to the cent over sequences of edits.
#include "ZVUCalcRecebimento.h"
#include "ZVUFNGER.h"
#include "ZVUZelvarException.h"

#include <gtest/gtest.h>

namespace {

Currency C(const char* texto) { return Currency::DoTexto(QString::fromLatin1(texto)); }
std::string T(Currency c) { return c.ParaTexto().toStdString(); }

// A row as the search gives it: face, corrected, first face of the instalment, already received.
TValoresParcelaRecebida Linha(const char* par, const char* cor, const char* ori = nullptr, const char* tot = "0")
{
    return ValoresIniciaisParcela(C(par), C(cor), C(ori ? ori : par), C(tot));
}

void Edita(TValoresParcelaRecebida& v, TCampoRecebimento campo, const char* valor)
{
    switch (campo) {
    case TCampoRecebimento::VLRPGT: v.VLRPGT = C(valor); break;
    case TCampoRecebimento::VLRDES: v.VLRDES = C(valor); break;
    case TCampoRecebimento::VLRDIF: v.VLRDIF = C(valor); break;
    case TCampoRecebimento::VLRDIFCOR: v.VLRDIFCOR = C(valor); break;
    }
    RecalculaParcelaRecebida(v, campo);
}

Currency R(Currency c) { return ArredondaValor(c, 2); }

} // namespace

TEST(RegrasRecebimento, ValoresDaPesquisa)
{
    // Nothing received before: the whole instalment's difference is what this receipt adds.
    TValoresParcelaRecebida v = Linha("100", "110");
    EXPECT_EQ(T(v.VLRPGT), "110");
    EXPECT_EQ(T(v.VLRDES), "10");
    EXPECT_EQ(T(v.VLRDIF) + "/" + T(v.VLRDIFCOR), "0/0");
    EXPECT_EQ(T(v.VLRTOTREC), "110");
    EXPECT_EQ(T(v.VLRDESPAR), "10");
    // A balance row of an instalment already received beyond its first face value.
    v = Linha("40", "40", "100", "130");
    EXPECT_EQ(T(v.VLRTOTREC), "170");
    EXPECT_EQ(T(v.VLRDESPAR), "30") << "what was received beyond the first face value";
}

TEST(RegrasRecebimento, ValorRecebidoAlterado)
{
    struct Caso {
        const char* nome;
        const char* par;
        const char* cor;
        const char* pgt;
        const char* dif;
        const char* difcor;
        const char* des;
    };
    const Caso casos[] = {
        {"interest received on the part paid", "100", "110", "55", "50", "55", "5"},
        {"exactly the corrected value: no balance", "100", "110", "110", "0", "0", "10"},
        {"corrected below face: both balances face minus received", "100", "90", "60", "40", "40", "0"},
        {"more than the corrected value: balances clamped to 0", "100", "110", "130", "0", "0", "30"},
        {"no exchange rate (0): the face value rules", "100", "0", "30", "70", "70", "0"},
        {"nothing received: the whole balance", "100", "110", "0", "100", "110", "0"},
        // 69.67 x 100 / 103 = 67.640776..., rounded once to four places; VLRDES rounded to cents.
        {"a balance that is not a whole cent", "100", "103", "33.33", "67.6408", "69.67", "0.97"},
    };
    for (const Caso& c : casos) {
        TValoresParcelaRecebida v = Linha(c.par, c.cor);
        Edita(v, TCampoRecebimento::VLRPGT, c.pgt);
        EXPECT_EQ(T(v.VLRDIF), c.dif) << c.nome;
        EXPECT_EQ(T(v.VLRDIFCOR), c.difcor) << c.nome;
        EXPECT_EQ(T(v.VLRDES), c.des) << c.nome;
        EXPECT_EQ(T(v.VLRTOTREC), T(C(c.pgt))) << c.nome;
    }
}

TEST(RegrasRecebimento, DiferencaSaldoESaldoCorrigidoAlterados)
{
    // A discount typed: the balance is what the discount does not cover.
    TValoresParcelaRecebida v = Linha("100", "110");
    Edita(v, TCampoRecebimento::VLRPGT, "50");
    const Currency totrec = v.VLRTOTREC, despar = v.VLRDESPAR;
    Edita(v, TCampoRecebimento::VLRDES, "-10");
    EXPECT_EQ(T(v.VLRDIF), "40");
    EXPECT_EQ(T(v.VLRDIFCOR), "44");
    EXPECT_EQ(v.VLRTOTREC, totrec) << "an edit of the difference leaves the totals";
    EXPECT_EQ(v.VLRDESPAR, despar);
    // A surcharge beyond what is left: the amount received grows, no balance.
    Edita(v, TCampoRecebimento::VLRDES, "60");
    EXPECT_EQ(T(v.VLRPGT), "160");
    EXPECT_EQ(T(v.VLRDIF) + "/" + T(v.VLRDIFCOR), "0/0");

    v = Linha("100", "110");
    Edita(v, TCampoRecebimento::VLRPGT, "50");
    Edita(v, TCampoRecebimento::VLRDIF, "30");
    EXPECT_EQ(T(v.VLRDIFCOR), "33");
    EXPECT_EQ(T(v.VLRDES), "-20") << "the 20 not carried into the balance is a discount";
    Edita(v, TCampoRecebimento::VLRDIFCOR, "55");
    EXPECT_EQ(T(v.VLRDIF), "50");
    EXPECT_EQ(T(v.VLRDES), "0");
}

TEST(RegrasRecebimento, SaldoCorrigidoSemCambioRecusado)
{
    TValoresParcelaRecebida v = Linha("100", "0");
    Edita(v, TCampoRecebimento::VLRPGT, "30");
    const TValoresParcelaRecebida antes = v;
    v.VLRDIFCOR = C("10");
    try {
        RecalculaParcelaRecebida(v, TCampoRecebimento::VLRDIFCOR);
        FAIL() << "no refusal";
    } catch (const TZelvarException& e) {
        EXPECT_EQ(e.Message(), MensagemSaldoSemCambio());
    }
    EXPECT_EQ(T(v.VLRDIF), T(antes.VLRDIF)) << "the other values stay";
    EXPECT_EQ(T(v.VLRDES), T(antes.VLRDES));
    // The face balance of such a row can still be edited.
    Edita(v, TCampoRecebimento::VLRDIF, "50");
    EXPECT_EQ(T(v.VLRDIFCOR), "0");
    EXPECT_EQ(T(v.VLRDES), "-20");
}

TEST(RegrasRecebimento, DiferencaDaParcelaInteira)
{
    // Test value against VLRORI: above (received beyond it), equal, below with and without balance.
    struct Caso {
        const char* nome;
        const char* par;
        const char* cor;
        const char* ori;
        const char* tot;
        TCampoRecebimento campo;
        const char* valor;
        const char* despar;
    };
    const Caso casos[] = {
        {"received beyond the first face value", "40", "40", "100", "130", TCampoRecebimento::VLRPGT, "40", "70"},
        {"received exactly the first face value", "40", "40", "100", "100", TCampoRecebimento::VLRPGT, "40", "0"},
        {"below it, no balance left", "100", "110", "100", "0", TCampoRecebimento::VLRPGT, "110", "10"},
        {"below it, a balance left", "100", "110", "100", "0", TCampoRecebimento::VLRPGT, "50", "0"},
        {"balance edited to 0: test value VLRTOTREC", "100", "100", "100", "0", TCampoRecebimento::VLRDIF, "0", "0"},
    };
    for (const Caso& c : casos) {
        TValoresParcelaRecebida v = Linha(c.par, c.cor, c.ori, c.tot);
        Edita(v, c.campo, c.valor);
        EXPECT_EQ(T(v.VLRDESPAR), c.despar) << c.nome;
    }
}

TEST(RegrasRecebimento, ParcialESubParcela)
{
    struct Caso {
        const char* nome;
        const char* par;
        const char* cor;
        const char* pgt;
        bool parcial;
        bool saldo;
    };
    const Caso casos[] = {
        {"full at the corrected value", "100", "110", "110", false, false},
        {"part of the corrected value", "100", "110", "100", true, true},
        {"below face, corrected below face", "100", "90", "60", true, true},
        {"nothing paid, balance kept", "100", "100", "0", true, true},
        {"a fraction of a cent short is still full", "100", "100", "99.996", false, false},
    };
    for (const Caso& c : casos) {
        TValoresParcelaRecebida v = Linha(c.par, c.cor);
        Edita(v, TCampoRecebimento::VLRPGT, c.pgt);
        EXPECT_EQ(RecebimentoParcial(v), c.parcial) << c.nome;
        EXPECT_EQ(GeraSubParcela(v), c.saldo) << c.nome;
    }
    // A partial receipt whose balance was edited to 0 closes the instalment with a discount.
    TValoresParcelaRecebida v = Linha("100", "100");
    Edita(v, TCampoRecebimento::VLRPGT, "70");
    Edita(v, TCampoRecebimento::VLRDIF, "0");
    EXPECT_TRUE(RecebimentoParcial(v));
    EXPECT_FALSE(GeraSubParcela(v));
    EXPECT_EQ(T(v.VLRDES), "-30");
}

TEST(RegrasRecebimento, IdentidadeMantidaAposCadaEdicao)
{
    // Sequences of edits as a user types them, over rows with and without correction; after
    // the search and after every edit the difference is the receipt against the part it closes.
    struct Passo {
        TCampoRecebimento campo;
        const char* valor;
    };
    struct Caso {
        const char* par;
        const char* cor;
        std::vector<Passo> passos;
    };
    using enum TCampoRecebimento;
    const Caso casos[] = {
        {"100", "110", {{VLRPGT, "55"}, {VLRDIF, "20"}, {VLRDES, "-5"}, {VLRDIFCOR, "12.34"}, {VLRPGT, "110"}}},
        {"100", "103", {{VLRPGT, "33.33"}, {VLRDIFCOR, "50.01"}, {VLRDES, "1.99"}, {VLRPGT, "0"}}},
        {"250.37", "261.15", {{VLRPGT, "100"}, {VLRDIF, "150.37"}, {VLRDIFCOR, "0.01"}, {VLRDES, "200"}}},
        {"80", "0", {{VLRPGT, "12.5"}, {VLRDIF, "60"}, {VLRDES, "-10"}, {VLRPGT, "100"}}},
        {"19.99", "19.99", {{VLRDES, "-0.99"}, {VLRPGT, "7.77"}, {VLRDIFCOR, "3.33"}, {VLRDIF, "12.22"}}},
    };
    for (const Caso& c : casos) {
        TValoresParcelaRecebida v = Linha(c.par, c.cor);
        const auto confere = [&](const std::string& onde) {
            EXPECT_EQ(T(R(v.VLRDES)), T(R(v.VLRPGT + v.VLRDIF - v.VLRPAR))) << c.par << "/" << c.cor << " " << onde;
        };
        confere("after the search");
        int n = 0;
        for (const Passo& p : c.passos) {
            Edita(v, p.campo, p.valor);
            confere("after edit " + std::to_string(++n));
        }
    }
}
