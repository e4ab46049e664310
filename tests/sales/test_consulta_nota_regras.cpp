// The note maintenance's rules that take values and give values: who may change what on an
// open note (permissions, a paid entry, the financial flag, the series' model, the
// multi-seller switch), the related-note observation, the stored address among a customer's,
// the typed key; and the received cheque's situation texts and number forms.
#include "ZVUChequeRecebido.h"
#include "ZVUConsultaNota.h"

#include <gtest/gtest.h>

// Checks that STATUS 'P' outranks both permissions, and that the two permissions differ in how
// much they open.
TEST(RegrasConsultaNota, DireitosDosLancamentosPorPermissaoESituacao)
{
    const struct {
        // With p196 both the values and the type are open; p197 alone opens the values but keeps
        // the type closed, as in the third row: false, true, "A" gives true, false.
        bool p196, p197;
        // Of the statuses tried, only 'P' closes the entry; "S" and an empty status behave like
        // "A".
        const char* status;
        bool valores, tipo;
    } casos[] = {
        {true, true, "A", true, true},    {true, false, "A", true, true},   {false, true, "A", true, false},
        {false, false, "A", false, false}, {true, true, "P", false, false}, {false, true, "P", false, false},
        {true, false, "S", true, true},   {true, true, "", true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.p196 << c.p197 << c.status);
        const TDireitosLancamento d = DireitosLancamento(c.p196, c.p197, QString::fromLatin1(c.status));
        EXPECT_EQ(d.valores, c.valores);
        EXPECT_EQ(d.tipo, c.tipo);
    }
}

// The table of (permissions, STATUS 'P', FINANC, model) cases the window follows.
TEST(RegrasConsultaNota, DireitosDaVendaPorPermissoesFinanceiroEModelo)
{
    // Rows 1 and 2 differ only in pago, and only cliente changes between them: a paid entry closes
    // the customer and leaves the other rights alone.
    const struct {
        bool p195, p260, p331;
        bool pago;
        const char* financ;
        // The model is compared without its outer spaces: " 1 " closes the consumer's document,
        // while "55", "59", "2D" and an empty model leave it open. Only "59" opens the SAT
        // cancellation.
        const char* modelo;
        bool multi;
        bool cliente, vendedores, indicador, documento, sat;
        // The switch decides first: with multi off the page is removed even when p260 is granted.
        // With it on, p260 chooses between editable and read-only.
        TPaginaVendedores pagina;
    } casos[] = {
        {true, true, true, false, "T", "55", false, true, true, true, true, false, TPaginaVendedores::Removida},
        {true, true, true, true, "T", "55", false, false, true, true, true, false, TPaginaVendedores::Removida},
        {false, false, false, false, "T", "55", true, false, false, false, true, false, TPaginaVendedores::SomenteLeitura},
        {true, true, true, false, "F", "59", true, true, true, false, true, true, TPaginaVendedores::Editavel},
        {true, false, true, false, "T", " 1 ", true, true, false, true, false, false, TPaginaVendedores::SomenteLeitura},
        {true, true, false, false, "T", "2D", false, true, true, false, true, false, TPaginaVendedores::Removida},
        {true, true, true, false, "", "", false, true, true, false, true, false, TPaginaVendedores::Removida},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.p195 << c.p260 << c.p331 << c.pago << c.financ << "/" << c.modelo << c.multi);
        EXPECT_EQ(ClienteAlteravel(c.p195, c.pago), c.cliente);
        const TDireitosVenda d = DireitosVenda(c.p260, c.p331, QString::fromLatin1(c.financ), QString::fromLatin1(c.modelo), c.multi);
        EXPECT_EQ(d.vendedores, c.vendedores);
        // The indicator needs p331 and FINANC 'T' together; row 4 has the permission but FINANC
        // 'F', so it stays closed.
        EXPECT_EQ(d.indicador, c.indicador);
        EXPECT_EQ(d.documentoConsumidor, c.documento);
        EXPECT_EQ(d.cancelamentoSat, c.sat);
        EXPECT_EQ(d.paginaVendedores, c.pagina);
    }
    // Fourteen zeros are the mark that CorrecaoCampos finds in DOCNFP after clicking
    // ckNaoExportar. Outer spaces are ignored, but thirteen zeros or a null string do not count as
    // the mark.
    EXPECT_TRUE(DocumentoNaoExportado(" 00000000000000 "));
    EXPECT_FALSE(DocumentoNaoExportado("0000000000000"));
    EXPECT_FALSE(DocumentoNaoExportado(QString()));
}

TEST(RegrasConsultaNota, ObservacaoGuardaALinhaDaNotaRelacionadaUmaVez)
{
    const QString linha = QStringLiteral("Nota Fiscal 001 - CC/  8922 emitida na filial 001 está relacionada a esta");
    // With no earlier observation the result is the line alone, without a leading line break.
    EXPECT_EQ(ObservacaoComNotaRelacionada(QString(), linha), linha);
    const QString uma = ObservacaoComNotaRelacionada(QStringLiteral("Entregar pela manhã"), linha);
    EXPECT_EQ(uma, "Entregar pela manhã\n" + linha);
    EXPECT_EQ(ObservacaoComNotaRelacionada(uma, linha), uma) << "opened again: the line is not added twice";
    // An empty line adds nothing, not even the line break.
    EXPECT_EQ(ObservacaoComNotaRelacionada(QStringLiteral("x"), QString()), "x");
}

TEST(RegrasConsultaNota, EnderecoGravadoNaListaDoCliente)
{
    // Results are zero-based rows of this list. Number 2 exists in both branches, so the branch
    // must match too: "001" gives row 1 and "002" gives row 2.
    const QList<TEnderecoLista> lista{{"001", 1}, {"001", 2}, {"002", 2}};
    EXPECT_EQ(LinhaEnderecoGravado(lista, "001", "2"), 1);
    EXPECT_EQ(LinhaEnderecoGravado(lista, "002", " 2 "), 2) << "numbers compared as integers";
    EXPECT_EQ(LinhaEnderecoGravado(lista, "003", "1"), 2) << "none matching: the last row";
    // A number that cannot be read falls back to the last row, like one that is not found.
    EXPECT_EQ(LinhaEnderecoGravado(lista, "001", "x"), 2);
    // An empty list has no last row to fall back on, so callers must expect -1.
    EXPECT_EQ(LinhaEnderecoGravado({}, "001", "1"), -1);
}

TEST(RegrasConsultaNota, ChaveDigitadaComoANotaEGuardada)
{
    // The series is trimmed and filled on the right to two characters, whereas the note number is
    // filled on the left to six.
    EXPECT_EQ(SerieNota(" 1"), "1 ");
    EXPECT_EQ(SerieNota("CC"), "CC");
    EXPECT_EQ(NumeroNota("8921"), "  8921");
    EXPECT_EQ(NumeroNota(QString()), "      ") << "an empty number is searched for";
    // Seven digits exceed the width and come back whole; padding never cuts.
    EXPECT_EQ(NumeroNota("1234567"), "1234567");
    // The ECF number is trimmed before being filled with zeros to three digits, so " 12 " gives
    // "012".
    EXPECT_EQ(EcfNota("1"), "001");
    EXPECT_EQ(EcfNota(" 12 "), "012");
}

TEST(ChequeRecebido, DozeSituacoesNoSingularENoPlural)
{
    // The last four rows are codes that must give empty texts: unknown, empty, two valid letters
    // together, and lower case. "A", "I" and "G" keep the same text in both forms.
    const struct {
        const char* codigo;
        const char* grade;
        const char* totais;
    } casos[] = {
        {"A", "A Depositar", "A Depositar"}, {"D", "Depositado", "Depositados"},
        {"V", "Devolvido", "Devolvidos"},     {"P", "Pré-Descontado", "Pré-Descontados"},
        {"C", "Compensado", "Compensados"},   {"B", "Cobrado", "Cobrados"},
        {"I", "Incobrável", "Incobrável"},    {"U", "Custodiado", "Custodiados"},
        {"X", "Cancelado", "Cancelados"},     {"G", "Depositar/Custodiar(Arquivo)", "Depositar/Custodiar(Arquivo)"},
        {"S", "Substituído", "Substituídos"}, {"R", "Reservado", "Reservados"},
        {"Z", "", ""},                        {"", "", ""},
        {"AD", "", ""},                       {"a", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        // The texts carry accents, so they are read as UTF-8; Latin-1 would garble
        // "Pré-Descontado" and the comparison would fail.
        EXPECT_EQ(TextoSituacaoCheque(QString::fromUtf8(c.codigo)), QString::fromUtf8(c.grade));
        EXPECT_EQ(TextoTotalSituacaoCheque(QString::fromUtf8(c.codigo)), QString::fromUtf8(c.totais));
    }
    // The loop cannot notice a situation added without a row here; the size check does.
    EXPECT_EQ(SituacoesCheque().size(), 12);
}

TEST(ChequeRecebido, NumerosDoChequeComZerosAEsquerda)
{
    // Each column has its own width: 3 for CODBCO, 5 for CODAGE, 10 for NUMCON with the hyphen
    // counted, 6 for NUMCHE. The column name matches in either case, longer values are kept whole,
    // and a blank stays empty instead of becoming zeros. CDCMC7 and NUMDOC pass through unchanged.
    const struct {
        const char* coluna;
        const char* valor;
        const char* guardado;
    } casos[] = {
        {"CODBCO", "1", "001"},          {"CODAGE", "1234", "01234"},   {"NUMCON", "56789-0", "00056789-0"},
        {"NUMCHE", " 851 ", "000851"},   {"numche", "1234567", "1234567"}, {"CODAGE", "   ", ""},
        {"CDCMC7", "123 456", "123 456"}, {"NUMDOC", "1", "1"},
    };
    for (const auto& c : casos) {
        // The std::string in the middle is required, since two plain char pointers cannot be
        // joined with +.
        SCOPED_TRACE(c.coluna + std::string("=") + c.valor);
        EXPECT_EQ(FormataNumeroCheque(QString::fromLatin1(c.coluna), QString::fromLatin1(c.valor)),
                  QString::fromLatin1(c.guardado));
    }
}
