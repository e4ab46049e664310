// The note cancellation's rules that take values and give values.
#include "ZVUCancelaNota.h"

#include <gtest/gtest.h>

// Calls the cancellation's rule functions with plain values and compares what they return, with no
// window or database involved. The rules cover the states that allow a reversal, the channel for
// each document model, the deadline, the refusal texts, the resulting situation code and the
// missing-field messages. The printer here makes googletest show a QString as quoted text when a
// comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(CancelamentoNotaRegras, EstadosQuePermitemEstorno)
{
    for (const char* uf : {"AM", "CE", "RJ", "RR", "RS", "SC", "PR"})
        EXPECT_TRUE(UFPermiteEstorno(QString::fromLatin1(uf))) << uf;
    // The match is exact: lower case, a trailing blank and an empty state are all refused.
    for (const char* uf : {"SP", "MT", "MG", "pr", "PR ", "", "XX"})
        EXPECT_FALSE(UFPermiteEstorno(QString::fromLatin1(uf))) << uf;
}

TEST(CancelamentoNotaRegras, CanalPrazoERecusa)
{
    using M = TEnumModeloDocumento;
    using C = TCanalCancelamentoNFe;
    EXPECT_EQ(CanalCancelamentoNFe(M::md55, true), C::Arquivo);
    EXPECT_EQ(CanalCancelamentoNFe(M::md55, false), C::Middleware);
    // The flag that sends model 55 to Arquivo makes no difference to model 65.
    EXPECT_EQ(CanalCancelamentoNFe(M::md65, true), C::Middleware);
    for (M m : {M::md2D, M::md59, M::mdSE, M::mdOutro, M::mdNaoInformado})
        EXPECT_EQ(CanalCancelamentoNFe(m, false), C::Nenhum);

    const QDateTime emissao(QDate(2026, 12, 10), QTime(10, 0));
    EXPECT_FALSE(PrazoCancelamentoVencido(emissao.addSecs(24 * 3600), emissao, 24)) << "exactly at the limit";
    EXPECT_TRUE(PrazoCancelamentoVencido(emissao.addSecs(24 * 3600 + 1), emissao, 24));
    // Minutes count: 2 h 1 min is already past a limit of 2 hours.
    EXPECT_TRUE(PrazoCancelamentoVencido(emissao.addSecs(2 * 3600 + 60), emissao, 2));
    EXPECT_FALSE(PrazoCancelamentoVencido(emissao.addSecs(167 * 3600), emissao, 168));

    EXPECT_TRUE(RecusaPorPrazo(QStringLiteral("Erro: 501 Rejeição: prazo")));
    // The code alone is enough here, since this text lacks the word "prazo".
    EXPECT_TRUE(RecusaPorPrazo(QStringLiteral("Rejeicao 220")));
    EXPECT_FALSE(RecusaPorPrazo(QStringLiteral("539 Duplicidade")));
}

TEST(CancelamentoNotaRegras, SituacaoDaNFeCancelada)
{
    using M = TEnumModeloDocumento;
    using C = TCanalCancelamentoNFe;
    using R = TEnumCodigoRetorno;
    const struct {
        M modelo;
        C canal;
        bool estorno;
        R retorno;
        const char* esperado;
    } casos[] = {
        {M::md55, C::Arquivo, false, R::crDesconhecido, "3"}, {M::md55, C::Arquivo, true, R::crDesconhecido, "3"},
        {M::md55, C::Middleware, false, R::cr1, "6"},         {M::md65, C::Middleware, false, R::cr3, "0"},
        {M::md65, C::Middleware, false, R::cr4, "4"},         {M::md55, C::Middleware, false, R::cr2, "3"},
        {M::md55, C::Middleware, true, R::cr1, "3"},          {M::mdNaoInformado, C::Nenhum, false, R::cr1, "1"},
        {M::md2D, C::Nenhum, false, R::crDesconhecido, "1"},
    };
    // The last argument, "1", is what comes back when the channel is Nenhum. With model 55 on
    // Middleware, cr1 gives "6", but the same return with a reversal gives "3".
    for (const auto& c : casos)
        EXPECT_EQ(SituacaoNFeCancelada(c.modelo, c.canal, c.estorno, c.retorno, QStringLiteral("1")),
                  QString::fromLatin1(c.esperado))
            << int(c.modelo) << " " << int(c.retorno) << " " << c.estorno;
}

TEST(CancelamentoNotaRegras, CamposFaltantes)
{
    EXPECT_EQ(CamposFaltantesCancelamento("001", "NC", "001", "90001"), "");
    // Blanks count as missing, and the messages are joined in argument order, each ending in
    // "\n\r".
    EXPECT_EQ(CamposFaltantesCancelamento("", " ", "", "  "),
              QStringLiteral("Selecione uma filial!\n\rSelecione uma série!\n\rInforme o número do ECF!\n\r"
                             "Preencha corretamente o número da nota!\n\r"));
    EXPECT_EQ(CamposFaltantesCancelamento("001", "NC", "", "90001"), QStringLiteral("Informe o número do ECF!\n\r"));
}
