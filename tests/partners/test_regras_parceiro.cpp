// The partner register's rules that need no window: stored codes, the address key text,
// the name splitting of the full-name mode, the state-registration messages and the texts
// of the permission gates.
#include "ZVInscricaoEstadual.h"
#include "ZVUParceiroRegras.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

// Codes and address keys are fixed-width text, so these cases compare the padding as well as the
// digits.
TEST(RegrasParceiro, CodigoEChaveDoEndereco)
{
    // Blanks around the typed code are dropped and the rest is right-aligned in six places: "48"
    // gets four blanks in front and " 7 " gets five. Blank input stays empty rather than becoming
    // six blanks.
    EXPECT_EQ(CodigoParceiroArmazenado("48"), "    48");
    EXPECT_EQ(CodigoParceiroArmazenado(" 7 "), "     7");
    EXPECT_EQ(CodigoParceiroArmazenado("1234567"), "1234567") << "a 7-digit code is used as typed";
    EXPECT_EQ(CodigoParceiroArmazenado("  "), "");
    // The key joins four parts of 3, 6, 3 and 5 characters. The first and third are filled with
    // zeros, the second and fourth with blanks, so "1", "48", "2", "3" give 001, four blanks and
    // 48, 002, then four blanks and 3. Partner codes already padded and still bare both fit.
    EXPECT_EQ(MontaCodEndereco("1", "    48", "2", "3"), "001    48002    3");
    EXPECT_EQ(MontaCodEndereco("001", "48", "001", "12"), "001    48001   12");
    // Eleven characters mean ptFisica and fourteen ptJuridica, whatever type is passed in. The ten
    // characters of the third case decide nothing, so the type given, 0, comes back as ptFisica.
    EXPECT_EQ(TipoPessoaPorDocumento("12345678909", 3), ptFisica);
    EXPECT_EQ(TipoPessoaPorDocumento("11222333000181", 0), ptJuridica);
    EXPECT_EQ(TipoPessoaPorDocumento("AR20304050", 0), ptFisica) << "other lengths keep the type";
    // Only 1 turns into 2; an unset 0 gives 1, the same as 2 does.
    EXPECT_EQ(SexoConjuge(1), 2);
    EXPECT_EQ(SexoConjuge(0), 1);
    EXPECT_EQ(SexoConjuge(2), 1);
    // The first value weighs more than the second: "2" shows the group even with "1", "1" hides it
    // even with "0", and "5" depends on the second value.
    EXPECT_TRUE(GrupoCodigoConjugeVisivel("2", "1"));
    EXPECT_TRUE(GrupoCodigoConjugeVisivel("5", "0"));
    EXPECT_FALSE(GrupoCodigoConjugeVisivel("5", "1"));
    EXPECT_FALSE(GrupoCodigoConjugeVisivel("1", "0"));
}

TEST(RegrasParceiro, NomeCompletoSeparadoEmNomeESobrenome)
{
    struct Caso {
        QString completo, nome, sobrenome;
    };
    // The last word becomes the surname. When that word is a family suffix, in either case and
    // with or without accent or full stop, the word before it goes along, provided that at least
    // one word is left for the name: three words split, two do not.
    const QList<Caso> casos{
        {"MARIA DA SILVA FILHO", "MARIA DA", "SILVA FILHO"},
        {"JOSE DA SILVA", "JOSE DA", "SILVA"},
        {"JOSE FILHO", "JOSE FILHO", ""},           // a suffix with too few words: no surname
        {"ANA", "ANA", ""},                         // one word
        {"JOAO  PEDRO", "JOAO", "PEDRO"},           // the empty word of two blanks dropped
        {"  CARLOS   ALBERTO  NETO ", "CARLOS", "ALBERTO NETO"},
        {"PEDRO ALVES JR.", "PEDRO", "ALVES JR."},
        {"ANTONIO JÚNIOR", "ANTONIO JÚNIOR", ""},
        {"PAULO SOUZA sobrinho", "PAULO", "SOUZA sobrinho"},
    };
    for (const Caso& c : casos) {
        QString nome, sobrenome;
        SeparaNomeCompleto(c.completo, nome, sobrenome);
        EXPECT_EQ(nome, c.nome) << c.completo.toStdString();
        EXPECT_EQ(sobrenome, c.sobrenome) << c.completo.toStdString();
    }
    // The last argument picks the half returned. A single word is all name, so the surname half is
    // empty, and empty input gives empty output.
    EXPECT_EQ(SeparaNomeSobreNome("ANA", ' ', true, true), "");
    EXPECT_EQ(SeparaNomeSobreNome("ANA", ' ', true, false), "ANA");
    EXPECT_EQ(SeparaNomeSobreNome("", ' ', false, false), "");
    // Both arguments are changed in place: the joined text lands in the first and the second is
    // emptied, hence variables rather than literals.
    QString n = "JOAO", u = "SILVA";
    UneNomeSobrenome(n, u);
    EXPECT_EQ(n, "JOAO SILVA");
    EXPECT_EQ(u, "");
}

TEST(RegrasParceiro, MensagensDaInscricaoEstadual)
{
    struct Caso {
        int codigo;
        QString inscricao, estado, mensagem;
    };
    // A blank state turns a non-zero code into the CEP message, even code 8, which is silent when
    // the state is filled. Code 0 and the text ISENTO give no message with or without a state.
    const QList<Caso> casos{
        {0, "110042490114", "SP", ""},
        {99, "X", "SP", ""},
        {1, "1", "SP", "Resultado inválido."},
        {2, "1", "SP", "Tipo de documento desconhecido."},
        {3, "", "SP", "Sem número do documento."},
        {4, "1A", "SP", "Caracteres inválidos."},
        {5, "1", "SP", "Número de dígitos inválidos."},
        {6, "1", "XX", "UF desconhecida."},
        {7, "1", "SP", "Município desconhecido."},
        {10, "1", "SP", "Erro de certex.dll desconhecido."},
        {8, "1", "SP", ""},
        {4, "1A", " ", "CEP não informado."},
        {8, "1", "", "CEP não informado."},
        {0, "1", "", ""},
        {4, "ISENTO", "", ""},
        {4, "ISENTO", "SP", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MensagemResultadoInscricao(c.codigo, c.inscricao, c.estado), c.mensagem)
            << c.codigo << " " << c.inscricao.toStdString() << " " << c.estado.toStdString();
}

TEST(RegrasParceiro, ValidadorDetalhadoDizOQueEstaErrado)
{
    // Punctuation is ignored, and the second number differs from the first in its last digit
    // alone, so it fails on the check digit. The number with the letter has the full twelve
    // characters, which keeps the character error apart from the length error.
    EXPECT_EQ(ConsisteInscricaoEstadualDetalhe("110.042.490.114", "SP"), ieValida);
    EXPECT_EQ(ConsisteInscricaoEstadualDetalhe("110042490115", "SP"), ieInvalida);
    EXPECT_EQ(ConsisteInscricaoEstadualDetalhe("", "SP"), ieSemNumero);
    EXPECT_EQ(ConsisteInscricaoEstadualDetalhe("11004249A114", "SP"), ieCaracteresInvalidos);
    EXPECT_EQ(ConsisteInscricaoEstadualDetalhe("1100424", "SP"), ieDigitosInvalidos);
    EXPECT_EQ(ConsisteInscricaoEstadualDetalhe("110042490114", "XX"), ieUfDesconhecida);
    EXPECT_EQ(ConsisteInscricaoEstadual("", "SP"), ieParametrosInvalidos) << "the library entry keeps its codes";
}

TEST(RegrasParceiro, ListaDePermissoesDoAvisoTerminaCadaLinhaComLfCr)
{
    // Stands in for the session's permissions: 165 and 45 are granted and 166 is not, so the
    // middle entry must drop out while the others keep their order.
    const auto tem = [](int n) { return n == 165 || n == 45; };
    const QString lista = ListaPermissoesUsuario({{165, "- Alterar plano padrão"}, {166, "- Alterar portador padrão"},
                                                  {45, "- Alterar limite de CC"}},
                                                 tem);
    EXPECT_EQ(lista, "- Alterar plano padrão\n\r- Alterar limite de CC\n\r");
    EXPECT_EQ(MensagemPermissoesLista(lista, "fim.", "nada."),
              "Usuário com as seguintes permissões: \n\r- Alterar plano padrão\n\r- Alterar limite de CC\n\rfim.");
    // With an empty list the heading and the closing text are left out and the third argument is
    // the whole message.
    EXPECT_EQ(MensagemPermissoesLista(QString(), "fim.", "nada."), "nada.");
}

// Each delivery window marks the quarter hours from the one holding its start to the one
// holding its end; an end on a quarter hour marks nothing after it.
TEST(RegrasParceiro, QuartosDeHoraMarcadosPorUmaJanela)
{
    struct Caso {
        int horini, horfim, primeira, ultima;
    };
    // Minutes of the day map to rows counted from 1: the first is start / 15 + 1 and the last is
    // end / 15 rounded up. So 490 to 500 gives 33 and 34. For 495 to 495 the last row, 33, falls
    // below the first, 34, and a loop over the rows does nothing.
    const Caso casos[] = {
        {480, 539, 33, 36},  // ends inside 8:45 - 9:00
        {480, 540, 33, 36},  // ends on 9:00
        {490, 500, 33, 34},  // starts and ends inside quarter hours
        {495, 495, 34, 33},  // an empty window on an edge marks nothing
        {0, 1439, 1, 96},    // the whole day
        {0, 15, 1, 1},
        {1425, 1439, 96, 96},
    };
    for (const Caso& c : casos) {
        const TLinhasJanela l = LinhasJanelaEntrega(c.horini, c.horfim);
        EXPECT_EQ(l.primeira, c.primeira) << c.horini << "-" << c.horfim;
        EXPECT_EQ(l.ultima, c.ultima) << c.horini << "-" << c.horfim;
    }
    // Row n runs from (n - 1) * 15 to n * 15 minutes: row 40 is 585 to 600, or 9:45 to 10:00. The
    // day's last row ends at 24:00, not 0:00.
    EXPECT_EQ(RotuloQuartoHora(1), "0:00 - 0:15");
    EXPECT_EQ(RotuloQuartoHora(33), "8:00 - 8:15");
    EXPECT_EQ(RotuloQuartoHora(40), "9:45 - 10:00");
    EXPECT_EQ(RotuloQuartoHora(96), "23:45 - 24:00");
}

TEST(RegrasParceiro, CepNumericoEnderecoCompletoEListaDeEnderecos)
{
    // A CEP held as a number has lost its leading zeros, so it is filled to eight digits before
    // the split into five and three: 80 becomes 00000080, then 00000 and 080.
    const QList<std::tuple<qint64, QString, QString>> ceps{
        {1310100, "01310", "100"}, {22041001, "22041", "001"}, {80, "00000", "080"}};
    for (const auto& [cep, codcep, codlog] : ceps) {
        QString a, b;
        SeparaCepNumerico(cep, a, b);
        EXPECT_EQ(a, codcep) << cep;
        EXPECT_EQ(b, codlog) << cep;
    }
    // Without a fifth argument a bare comma stands between street and number.
    EXPECT_EQ(MontaEnderecoCompleto("SEDE", "RUA A", "10", "SAO PAULO"), "SEDE:  RUA A,10 - SAO PAULO");
    EXPECT_EQ(MontaEnderecoCompleto("SEDE", "RUA A", "10", "SAO PAULO", ", "), "SEDE:  RUA A, 10 - SAO PAULO");
    EXPECT_EQ(DescricaoEnderecoLimite("COBRANÇA", true), "COBRANÇA --> Desativado");
    EXPECT_EQ(DescricaoEnderecoLimite("COBRANÇA", false), "COBRANÇA");
}

} // namespace
