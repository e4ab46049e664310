// The slip rules that need no window: the selection filter of the marked instalments (values
// quoted, an apostrophe kept as data), the warnings about the e-mail texts of the current-account
// types, and the page list made when the report recorded none.
#include "ZVDIMPBO.h"

#include <gtest/gtest.h>

TEST(RegrasBoletos, FiltroDaSelecao)
{
    EXPECT_EQ(FiltroSelecaoBoletos({}), "");
    EXPECT_EQ(FiltroSelecaoBoletos({{"001", "    911001", " 1", " 0"}, {"001", "    911001", " 2", " 0"}}),
              "AND ((REC.CODFIL = '001' AND REC.SEQUEN = '    911001' AND REC.NUMPAR = ' 1' AND REC.SUBPAR = ' 0') OR "
              "(REC.CODFIL = '001' AND REC.SEQUEN = '    911001' AND REC.NUMPAR = ' 2' AND REC.SUBPAR = ' 0') )");
    EXPECT_EQ(FiltroSelecaoBoletos({{"0'1", "x", "1", "0"}}),
              "AND ((REC.CODFIL = '0''1' AND REC.SEQUEN = 'x' AND REC.NUMPAR = '1' AND REC.SUBPAR = '0') )");
}

TEST(RegrasBoletos, AvisosDosTextosDasContas)
{
    struct Caso {
        QList<TTextoContaBoleto> linhas;
        QString esperado;
    } casos[] = {
        {{{"Frota", "Assunto", "Texto"}}, ""},
        {{{"", "", ""}}, ""},
        {{{"Frota", "", "Texto"}},
         "Preencha um assunto na conta \"Frota\".\nCadastre um assunto no Zelvar Config em Parceiro/Conta Corrente.\n"},
        {{{"Frota", "Assunto", " "}},
         "Preencha um texto na conta \"Frota\".\nCadastre um texto no Zelvar Config em Parceiro/Conta Corrente.\n"},
        // Only the first row of each type counts.
        {{{"Frota", "Assunto", "Texto"}, {"Frota", "", ""}, {"Loja", "", ""}},
         "Preencha um assunto na conta \"Loja\".\nPreencha um texto na conta \"Loja\".\n"
         "Cadastre um assunto no Zelvar Config em Parceiro/Conta Corrente.\n"
         "Cadastre um texto no Zelvar Config em Parceiro/Conta Corrente.\n"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(AvisosTextosContas(c.linhas), c.esperado);
}

TEST(RegrasBoletos, PaginasSemListaDoRelatorio)
{
    // One page per slip, whatever the number of billed entries of each.
    EXPECT_EQ(PaginasPorBoleto({{"001/ 1/ 1/ 0", "001", "  9011"},
                                {"001/ 1/ 1/ 0", "001", "  9014"},
                                {"001/ 1/ 2/ 0", "001", "  9011"},
                                {"001/ 2/ 1/ 0", "001", "  9012"}}),
              (QStringList{"001:  9011-1", "001:  9011-2", "001:  9012-3"}));
    EXPECT_TRUE(PaginasPorBoleto({}).isEmpty());
}
