// The field rules of an account edited in the chart-of-accounts manager and the recognition of
// a refused delete, as tables of cases.
#include "ZVUPLCTS.h"

#include <gtest/gtest.h>

using namespace ZVRegrasPlano;

namespace {
// The messages hold accented letters and are read as UTF-8; the one-letter codes of the tables are
// plain ASCII and go through fromLatin1.
QString S(const char* t) { return QString::fromUtf8(t); }
}

// RegraTipo edits the account in place and returns the message. In these cases N brings
// applicability B, G and M bring G, only G keeps the linked account, and N with use + or - is
// refused by emptying the type.
TEST(RegrasPlano, TipoDecideAplicabilidadeECorrespondente)
{
    struct Caso {
        const char *tipo, *uso, *tipoFinal, *aplFinal, *mensagem;
        bool mantemVinculo;
    } casos[] = {
        {"N", "O", "N", "B", "", false},
        {"G", "O", "G", "G", "", true},
        {"M", "O", "M", "G", "", false},
        {"N", "+", "", "B", "Uma conta para uso de entradas ou saídas não pode ser do tipo numerária!", false},
        {"N", "-", "", "B", "Uma conta para uso de entradas ou saídas não pode ser do tipo numerária!", false},
        {"G", "-", "G", "G", "", true},
    };
    for (const Caso& c : casos) {
        // Every case starts with applicability C, which none of them expects back, and with a
        // complete linked account, so a rule that does nothing fails. The values are positional:
        // type, applicability, use, numerary branch, then branch, number, type and title of the
        // linked account.
        TContaEditada e{QString::fromLatin1(c.tipo), QStringLiteral("C"), QString::fromLatin1(c.uso), QString(),
                        QStringLiteral("001"), QStringLiteral("    917013"), QStringLiteral("N"), QStringLiteral("6.1 - Contas a receber")};
        const TRespostaRegra r = RegraTipo(e);
        EXPECT_EQ(e.tipcta, QString::fromLatin1(c.tipoFinal)) << c.tipo << c.uso;
        EXPECT_EQ(e.aplnum, QString::fromLatin1(c.aplFinal)) << c.tipo << c.uso;
        EXPECT_EQ(r.mensagem, S(c.mensagem)) << c.tipo << c.uso;
        // The link counts as kept only when both its number and its title survive.
        EXPECT_EQ(!e.seqvin.isEmpty() && !e.titvin.isEmpty(), c.mantemVinculo) << c.tipo << c.uso;
    }
}

TEST(RegrasPlano, AplicabilidadeFilialUsoECorrespondente)
{
    TContaEditada n{QStringLiteral("N"), QStringLiteral("G")};
    TRespostaRegra r = RegraAplicabilidade(n);
    // The applicability is corrected as well as reported: G becomes B for type N, and below C
    // becomes G for type M.
    EXPECT_EQ(n.aplnum, QStringLiteral("B"));
    EXPECT_EQ(r.mensagem, S("Uma conta do tipo numerário não pode ter sua aplicabilidade gerencial"));
    EXPECT_EQ(r.tipo, 2);
    TContaEditada g{QStringLiteral("M"), QStringLiteral("C")};
    r = RegraAplicabilidade(g);
    EXPECT_EQ(g.aplnum, QStringLiteral("G"));
    EXPECT_EQ(r.mensagem, S("Uma conta do tipo gerencial deverá ter sua aplicabilidade gerencial"));
    TContaEditada ok{QStringLiteral("N"), QStringLiteral("D")};
    EXPECT_TRUE(RegraAplicabilidade(ok).mensagem.isEmpty());
    EXPECT_EQ(ok.aplnum, QStringLiteral("D"));

    struct Filial {
        // fica is the branch left after the rule: 002 survives only for type N with use O and is
        // emptied in the refused cases.
        const char *tipo, *uso, *fica, *mensagem;
    } filiais[] = {
        {"N", "O", "002", ""},
        {"N", "+", "", "Não se pode informar uma filial numerária para uma conta usada para Entradas e Saídas!"},
        {"G", "O", "", "Não se pode informar uma filial numerária para contas de transferência ou gerenciais!"},
        {"M", "O", "", "Não se pode informar uma filial numerária para contas de transferência ou gerenciais!"},
    };
    for (const Filial& f : filiais) {
        TContaEditada e{QString::fromLatin1(f.tipo), QString(), QString::fromLatin1(f.uso), QStringLiteral("002")};
        EXPECT_EQ(RegraFilialNumeraria(e).mensagem, S(f.mensagem)) << f.tipo << f.uso;
        EXPECT_EQ(e.filnum, QString::fromLatin1(f.fica)) << f.tipo << f.uso;
    }

    TContaEditada u{QStringLiteral("N"), QStringLiteral("B"), QStringLiteral("I")};
    EXPECT_EQ(RegraUso(u, QStringLiteral("O"), false, S("Integração")).mensagem,
              S("Não é permitido alterar o tipo de uso para Integração!"));
    EXPECT_EQ(u.usocta, QStringLiteral("O"));
    u.usocta = QStringLiteral("P");
    EXPECT_TRUE(RegraUso(u, QStringLiteral("I"), false, QStringLiteral("Pagamentos")).mensagem.isEmpty());
    u.usocta = QStringLiteral("P");
    // Only the message up to its line break is compared.
    EXPECT_TRUE(RegraUso(u, QStringLiteral("O"), true, QStringLiteral("Pagamentos")).mensagem.startsWith(
        S("Esta conta é de uso interno do sistema, portanto não pode ter seu uso alterado!\r\n")));
    EXPECT_EQ(u.usocta, QStringLiteral("O"));

    TContaEditada v{QStringLiteral("N")};
    EXPECT_EQ(RegraContaCorrespondente(v, QStringLiteral("001"), QStringLiteral("    917013"), QStringLiteral("N"), QStringLiteral("x")).mensagem,
              QStringLiteral("Tipo de conta deve ser gerencial!"));
    EXPECT_TRUE(v.seqvin.isEmpty());
    v.tipcta = QStringLiteral("G");
    EXPECT_TRUE(RegraContaCorrespondente(v, QStringLiteral("001"), QStringLiteral("    917013"), QStringLiteral("N"), QStringLiteral("x")).mensagem.isEmpty());
    EXPECT_EQ(v.seqvin, QStringLiteral("    917013"));
    // Empty arguments remove the link, so the values from the accepted call above must disappear.
    RegraContaCorrespondente(v, QString(), QString(), QString(), QString());
    EXPECT_TRUE(v.filvin.isEmpty() && v.seqvin.isEmpty() && v.tipvin.isEmpty());
}

TEST(RegrasPlano, RecusasPrefixosEPerguntas)
{
    EXPECT_TRUE(ErroNomeiaRestricao(QStringLiteral("erro: a conta está em uso (fk_fin_ctanum)"), RestricoesConta()));
    EXPECT_TRUE(ErroNomeiaRestricao(QStringLiteral("... (FK_CTA_ECT)."), RestricoesGrupo()));
    // The name has to be in the list that is passed: FK_ECT_ECT looks like a constraint but is not
    // one of the group's.
    EXPECT_FALSE(ErroNomeiaRestricao(QStringLiteral("... (FK_ECT_ECT)."), RestricoesGrupo()));
    EXPECT_FALSE(ErroNomeiaRestricao(QStringLiteral("deadlock detected"), RestricoesConta()));
    // The prefix goes once and from the start only; the second "1.2 - " belongs to the title.
    EXPECT_EQ(SemPrefixo(QStringLiteral("1.2 - Bancos 1.2 - x"), QStringLiteral("1.2 - ")), QStringLiteral("Bancos 1.2 - x"));
    EXPECT_EQ(SemPrefixo(QStringLiteral("Bancos"), QStringLiteral("1.2 - ")), QStringLiteral("Bancos"));
    // The blanks around the title are trimmed before it is quoted.
    EXPECT_EQ(PerguntaMoverGrupo(QStringLiteral(" 1.4 - Cofres "), QStringLiteral("3 - Despesas")),
              QStringLiteral("Confirma Mover \"1.4 - Cofres\" Para \"3 - Despesas\" ?"));
    EXPECT_EQ(PerguntaMoverGrupo(QStringLiteral("1.4 - Cofres"), QString()),
              QStringLiteral("Confirma Mover \"1.4 - Cofres\" Para \"a raiz da Estrutura de contas\" ?"));
}
