// The rules of the sales-on-order window that need no window: the quantity check against the
// quantity read and the ordering multiple, which filters count as sale-side or DAV-side, and
// the search statement (orderings, branch restrictions, typed values bound, never spliced).
#include "ZVDLCENC.h"
#include "ZVUDataSet.h"

#include <gtest/gtest.h>

namespace {

// Decimal values in the tables are written with a point ("1.5"), while the expected messages show
// a comma ("0,5"). Latin-1 is enough here because the inputs are plain digits, signs and points;
// the accented messages go through fromUtf8 instead.
Currency Q(const char* t) { return Currency::DoTexto(QString::fromLatin1(t)); }

} // namespace

// The rows fix the order of the checks. Zero or less is refused first, then anything above the
// quantity read, then a non-multiple. With arredonda off a non-multiple is refused; with it on,
// the next multiple up is offered, but only if it fits the quantity read: 7 with multiple 6 gives
// 12, within 18, while 9 also gives 12, above 10, and is refused.
TEST(VendasEncomendaRegras, QuantidadeContraLidaEMultiplo)
{
    using T = TConferenciaQuantidade;
    struct Caso {
        const char *qtd, *lida, *multiplo;
        bool arredonda;
        T::Tipo tipo;
        const char* sugestao;
        const char* mensagem;
    };
    const char* aumento = "Não é permitido aumentar a quantidade da encomenda.";
    const char* zero = "A quantidade da encomenda não pode ser 0.";
    // A multiple of 0 turns the multiple check off, so 4 out of 10 is accepted as it stands. In
    // the last row 1.501 becomes 1.50 in hundredths, which is three times 0.5.
    const Caso casos[] = {
        {"4", "10", "0", false, T::Aceita, "0", ""},
        {"10", "10", "0", false, T::Aceita, "0", ""},
        {"11", "10", "0", false, T::Recusa, "0", aumento},
        {"0", "10", "0", false, T::Recusa, "0", zero},
        {"-2", "10", "0", false, T::Recusa, "0", zero},
        {"12", "18", "6", false, T::Aceita, "0", ""},
        {"7", "18", "6", false, T::Recusa, "0", "A quantidade inserida deve ser um número múltiplo do número: 6."},
        {"7", "18", "6", true, T::Sugere, "12",
         "A quantidade inserida deve ser um número múltiplo do número: 6.\nO sistema sugere 12. Deseja adicionar essa quantidade ao item?"},
        // Below the multiple is no multiple either.
        {"4", "18", "6", true, T::Sugere, "6",
         "A quantidade inserida deve ser um número múltiplo do número: 6.\nO sistema sugere 6. Deseja adicionar essa quantidade ao item?"},
        // A suggestion above the quantity read is refused like an increase.
        {"9", "10", "6", true, T::Recusa, "0", aumento},
        {"1.5", "3", "0.5", false, T::Aceita, "0", ""},
        {"1.2", "3", "0.5", false, T::Recusa, "0", "A quantidade inserida deve ser um número múltiplo do número: 0,5."},
        {"1.2", "3", "0.5", true, T::Sugere, "1.5",
         "A quantidade inserida deve ser um número múltiplo do número: 0,5.\nO sistema sugere 1,5. Deseja adicionar essa quantidade ao item?"},
        // Compared in hundredths: a thousandth more is rounded away.
        {"1.501", "3", "0.5", false, T::Aceita, "0", ""},
    };
    for (const Caso& c : casos) {
        const T r = ConfereQuantidadeEncomenda(Q(c.qtd), Q(c.lida), Q(c.multiplo), c.arredonda);
        // Identifies the failing row, for example "7/18/6 T". The leading std::string is needed
        // because adding two char pointers does not compile.
        const std::string nome = std::string(c.qtd) + "/" + c.lida + "/" + c.multiplo + (c.arredonda ? " T" : " F");
        EXPECT_EQ(r.tipo, c.tipo) << nome;
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem)) << nome;
        // The suggestion is compared only for Sugere rows; the "0" in the other rows is never
        // checked.
        if (c.tipo == T::Sugere)
            EXPECT_EQ(r.sugestao, Q(c.sugestao)) << nome;
    }
}

TEST(VendasEncomendaRegras, LadoDaVendaELadoDoDav)
{
    struct Caso {
        const char* nome;
        // Lambdas without captures convert to this plain function pointer, so each row states just
        // the fields it changes from a default TCriteriosEncomenda.
        void (*preenche)(TCriteriosEncomenda&);
        bool venda, dav;
    };
    // A filter counts only when its box is ticked and it holds something usable: a sale period
    // needs both dates, a series of blanks counts as empty, and a number with the box unticked is
    // ignored. One filled field is enough for the document and DAV groups.
    const Caso casos[] = {
        {"nothing", [](TCriteriosEncomenda&) {}, false, false},
        {"sale period", [](TCriteriosEncomenda& c) { c.periodoVenda = true; c.vendaDe = c.vendaAte = QDate(2026, 1, 1); }, true, false},
        {"sale period missing a date", [](TCriteriosEncomenda& c) { c.periodoVenda = true; c.vendaDe = QDate(2026, 1, 1); }, false, false},
        {"document series alone", [](TCriteriosEncomenda& c) { c.documento = true; c.docSerie = "1"; }, true, false},
        {"document box without values", [](TCriteriosEncomenda& c) { c.documento = true; c.docSerie = "  "; }, false, false},
        {"document values, box unchecked", [](TCriteriosEncomenda& c) { c.docNumero = " 12001"; }, false, false},
        {"nature", [](TCriteriosEncomenda& c) { c.natureza = true; c.codnat = "1"; }, true, false},
        {"DAV situation", [](TCriteriosEncomenda& c) { c.situacaoDav = true; c.flgDav = "E"; }, false, true},
        {"DAV branch alone", [](TCriteriosEncomenda& c) { c.dav = true; c.davFilial = "001"; }, false, true},
        {"DAV period", [](TCriteriosEncomenda& c) { c.periodoDav = true; c.davDe = c.davAte = QDate(2026, 1, 1); }, false, true},
        {"customer counts for neither", [](TCriteriosEncomenda& c) { c.parceiro = true; c.filcli = "001"; }, false, false},
    };
    for (const Caso& c : casos) {
        // Built anew for each row, so a filter set by one row cannot carry over into the next.
        TCriteriosEncomenda k;
        c.preenche(k);
        EXPECT_EQ(FiltroVendaAtivo(k), c.venda) << c.nome;
        EXPECT_EQ(FiltroDavAtivo(k), c.dav) << c.nome;
    }
    // The result is a quoted list ready for an SQL IN clause, empty when no situation is ticked.
    // Its order is fixed, not the order of ticking: 'C' is set last yet lands between 'E' and 'A'.
    TCriteriosEncomenda k;
    EXPECT_EQ(SituacoesItemEncomenda(k), "");
    k.itemAberto = k.itemEntregue = true;
    EXPECT_EQ(SituacoesItemEncomenda(k), "'E','A'");
    k.itemCancelado = true;
    EXPECT_EQ(SituacoesItemEncomenda(k), "'E','C','A'");
}

TEST(VendasEncomendaRegras, ComandoDaPesquisa)
{
    // The position in this array is the value of ordenacao, so a new ordering needs an entry here
    // and a higher loop bound.
    const char* ordens[] = {"ORDER BY ENC.CODFIL, ENC.SEQUEN", "ORDER BY ENC.DATINC, ENC.DOCUME, IPR.NOMPRO",
                            "ORDER BY ENC.ATU_EM, ENC.DOCUME, IPR.NOMPRO", "ORDER BY ENC.DATHOR2, ENC.DOCUME, IPR.NOMPRO",
                            "ORDER BY ENC.DOCUME, ENC.DATHOR2, IPR.NOMPRO",
                            "ORDER BY PED.CODFIL, PED.NUMPED, IPR.NOMPRO, PED.DATPED"};
    for (int i = 0; i < 6; ++i) {
        TZQuery q;
        TCriteriosEncomenda c;
        c.ordenacao = i;
        MontaSqlVendasSobEncomenda(q, c);
        // ORDER BY must be the last line of the statement, so a condition appended after it would
        // fail here.
        EXPECT_EQ(q.SQL().Lines().last(), ordens[i]) << i;
        // Without filters, the statement must not restrict ENC.VIRTUAL to a single value.
        EXPECT_FALSE(q.SQL().Text().contains("ENC.VIRTUAL = ")) << i;
    }
    // Typed values travel as parameters: the text of the statement never holds them.
    TZQuery q;
    TCriteriosEncomenda c;
    c.pedidoFornecedor = true;
    // The quote would close a string literal if the value were spliced in, and the rest would
    // become a condition that is always true.
    c.pedfor = "X' OR '1'='1";
    c.referencia = true;
    c.refpro = "R'1";
    c.documento = true;
    c.docSerie = "1'";
    c.natureza = true;
    c.codnat = "1";
    c.itemAberto = true;
    MontaSqlVendasSobEncomenda(q, c);
    const QString texto = q.SQL().Text();
    EXPECT_FALSE(texto.contains("OR '1'='1")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("R'1"));
    EXPECT_TRUE(texto.contains("AND PED.PEDFOR = :PEDFOR"));
    // The parameter holds the value exactly as typed, with its quotes neither doubled nor removed.
    EXPECT_EQ(q.ParamByName("PEDFOR").AsString(), "X' OR '1'='1");
    EXPECT_EQ(q.ParamByName("DOC_CODSER").AsString(), "1'");
    // The situation letters do appear in the text, since they come from the tick flags and not
    // from typed input.
    EXPECT_TRUE(texto.contains("AND IPE.FLGEST IN ('A')"));
    // Document and nature both count as sale-side filters, so the search is narrowed to 'V' and
    // the 'O' restriction must be absent.
    EXPECT_TRUE(texto.contains("AND ENC.VIRTUAL = 'V'"));
    EXPECT_FALSE(texto.contains("AND ENC.VIRTUAL = 'O'"));
}
