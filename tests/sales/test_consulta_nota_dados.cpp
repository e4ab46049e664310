// The note maintenance's data module against the demo notes of December 2026 (db/demo/892):
// 8921 (NF-e of RENATA with two kits, a partly returned item, a cheque, current-account
// entries, an operation, authorisations, a letter), 8922 the "CC" invoice that billed 8921 and
// 8925, 8923 the return, 8924 a SAT coupon, 8925 a model 1 note. The note query's computed
// columns and the rows it hides, the items in their kit views, the statements built at run
// time with their values bound, every dataset opening on the real server, the update objects
// writing what they must and nothing else, and the database side the window relies on
// (functions, change logs, the cheque row).
#include "ZVDCONNT.h"
#include "ZVTestDb.h"
#include "ZVTesteConsultaNota.h"
#include "ZVUChequeRecebido.h"
#include "ZVUDataSet.h"
#include "ZVUUpSQL.h"

#include <QRegularExpression>

#include <memory>

namespace {

// A null field gives the word "null" instead of a number, so a missing value can't pass for 0.00.
// Other values go through the currency type and come back as text with fixed decimals, which lets
// the tests compare "-30.00" exactly, without a floating point tolerance.
QString Numero(const TZField& f, int decimais = 2)
{
    return f.IsNull() ? QStringLiteral("null") : f.AsCurrency().ParaTextoFixo(decimais);
}

// Gives each test a fresh data module over the suite's connection. The database is shared, so what
// a test writes outside a transaction is there for the tests that follow it; those that change
// demo rows either roll back, put the value back or count on their place in the order.
class DadosConsultaNota : public ZVDatabaseTest {
public:
    // Runs once for the suite. The base class goes first because s_banco is used right after it,
    // and the search path is set in the same script so that the extra demo rows land in the zelvar
    // schema.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle, pg_catalog, public;" + QString::fromUtf8(ExtrasConsultaNota()));
    }

protected:
    // The module has no parent, so the unique_ptr is its owner, and each test starts with datasets
    // that no other test has opened.
    void SetUp() override { dm = std::make_unique<TDmConsultaNota>(nullptr, Conexao()); }
    void TearDown() override
    {
        // A failed ASSERT returns from the test at once, and some tests never roll back
        // themselves. Ending the open transaction here keeps their changes away from the next
        // test.
        if (Conexao()->InTransaction())
            Conexao()->Rollback();
    }
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    static void Sql(const QString& sql) { Conexao()->ExecSQL(sql); }
    // Opens a sale of branch 001 with restart counter 0 and tells whether a row was found. The
    // number must come padded with blanks to six characters, as in "  8921".
    bool Abre(const char* serie, const char* numero, const char* ecf = "001")
    {
        dm->AbreVenda("001", QString::fromLatin1(ecf), QString::fromLatin1(serie), QString::fromLatin1(numero), 0);
        return !dm->Venda->IsEmpty();
    }
    // Reads the current row of the sale, so a successful Abre or AbreNota has to come first.
    QString V(const char* campo) { return dm->Venda->FieldByName(QString::fromLatin1(campo)).AsString(); }
    // Keeps the order of the rows, so comparing the list also checks the query's sorting. It
    // leaves the cursor past the last row: go back with First or Locate before reading a field.
    static QStringList Coluna(TZQuery* q, const QString& campo)
    {
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(campo).AsString();
        return r;
    }
    std::unique_ptr<TDmConsultaNota> dm;
};

} // namespace

TEST_F(DadosConsultaNota, NotaComAsColunasCalculadas)
{
    ASSERT_TRUE(Abre("N1", "  8921"));
    // The codes carry their padding: "001  1" is the branch followed by a three-character code.
    // DESCOB and TIPO_ESTORNO are expected empty, which shows that the note still opens when it
    // has nothing to show there.
    const struct {
        const char* campo;
        const char* esperado;
    } textos[] = {
        {"MODNOT", "55"},        {"CFOP", "5102"},           {"NATUREZA", "5102"},       {"NATURE", "Venda"},
        {"TIPOVENDA", "S"},      {"USUVEN", "001  1"},       {"USUVENP", "001  2"},      {"APEUSU", "CAIXA"},
        {"APEVEN", "GERENTE"},   {"APEPGT", "3060"},         {"NOMCLI", "RENATA"},       {"ULTNOM", "ALVES"},
        {"ENT_CIDADE", "CAMPINAS"}, {"ENT_PONTO", "PERTO DA PRACA"}, {"ENT_CEP", "13010-100"},
        {"ENDERE_ENT", "AVENIDA DAS NACOES, 200 - APTO 5"}, {"DESENT", "COBRANÇA"}, {"DESFAT", "RESIDÊNCIA"},
        {"DESCOB", ""},          {"PLACAS", "RNT8A21"},      {"TIPO_DEVOLUCAO", "Devolvida parcialmente"},
        {"TIPO_ESTORNO", ""},    {"GUI_NOMCLI", "JOAO"},     {"GUI_ULTNOM", "SILVEIRA"}, {"DESCTR", "Loja"},
        {"OLD_DOCNFP", "89218921843"}, {"OLD_FILVEN", "001"}, {"OLD_CODVEN", "  1"},     {"FREPOR", "1"},
        {"SISDFE", "0"},
    };
    for (const auto& t : textos)
        EXPECT_EQ(V(t.campo), QString::fromUtf8(t.esperado)) << t.campo;
    // The percentage follows from the value: the note is worth 300.00, so a discount of -30.00 is
    // -10.00 percent. Both keep the minus sign.
    const struct {
        const char* campo;
        const char* esperado;
    } numeros[] = {
        {"DESCONTO_VAL", "-30.00"}, {"DESCONTO_PER", "-10.00"}, {"CMSIND_PER", "5.00"}, {"VLRFRE1", "10.00"},
        {"VLRSEG1", "5.00"},        {"BASUBS1", "0.00"},        {"SUBSTT1", "0.00"},    {"VALOR_ICMS", "54.00"},
        {"VALOR_IPI", "5.00"},      {"QTD_KM", "45210.00"},
    };
    for (const auto& n : numeros)
        EXPECT_EQ(Numero(dm->Venda->FieldByName(QString::fromLatin1(n.campo))), QString::fromLatin1(n.esperado)) << n.campo;

    // The series' model names MODNOT, also when the query is opened again (the sale row has a
    // MODNOT of its own, read after it).
    Sql("UPDATE ZV_VEN SET MODNOT = '65' WHERE SEQUEN = '      8921'");
    // The second round opens the same dataset again, as the window does when the user goes back to
    // a note. No transaction is open here, so TearDown would not undo the change of MODNOT and the
    // update after the loop has to.
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_TRUE(Abre("N1", "  8921"));
        EXPECT_EQ(V("MODNOT"), "55") << vez;
    }
    Sql("UPDATE ZV_VEN SET MODNOT = '55' WHERE SEQUEN = '      8921'");  // as the demo has it, for the next tests

    // The return note and the reversal flags.
    ASSERT_TRUE(Abre("N1", "  8923"));
    // The return is an entry, so its type is E and its nature 1202. It has no return status of its
    // own, even though it takes items back from 8921.
    EXPECT_EQ(V("TIPOVENDA"), "E");
    EXPECT_EQ(V("NATUREZA"), "1202");
    EXPECT_EQ(V("TIPO_DEVOLUCAO"), "");
    // The last pair uses a code that is neither P nor I, to show that an unknown flag gives an
    // empty text and still lets the row through.
    for (auto [impest, texto] : {std::pair<const char*, const char*>{"P", "Estornada Não Impressa"},
                                 {"I", "Estornada Impressa"}, {"X", ""}}) {
        Sql(QStringLiteral("UPDATE ZV_VEN SET IMPEST = '%1' WHERE CODFIL = '001' AND SEQUEN = '      8924'").arg(impest));
        ASSERT_TRUE(Abre("S9", "  8924", "002"));
        EXPECT_EQ(V("TIPO_ESTORNO"), QString::fromUtf8(texto)) << impest;
        EXPECT_EQ(V("MODNOT"), "59");
        // This coupon shows no delivery address, and the composed text must then be empty, with no
        // comma or dash left from its pattern.
        EXPECT_EQ(V("ENDERE_ENT"), "");
    }
}

TEST_F(DadosConsultaNota, NotaSemVendedorPlanoClienteNaturezaSerieOuUnidadeNaoEAchada)
{
    // Each statement breaks one link that the note query requires: seller, user, payment plan,
    // customer, nature, series and unit. Without its partner row the note is not listed at all,
    // rather than listed with blanks.
    const char* falta[] = {
        "UPDATE ZV_VEN SET CODVEN = '999999' WHERE SEQUEN = '      8921'",
        "UPDATE ZV_VEN SET CODUSU = '999999' WHERE SEQUEN = '      8921'",
        "UPDATE ZV_VEN SET CODPGT = '999' WHERE SEQUEN = '      8921'",
        "UPDATE ZV_VEN SET CODCLI = '999999' WHERE SEQUEN = '      8921'",
        "UPDATE ZV_VEN SET CODNAT = 99999 WHERE SEQUEN = '      8921'",
        "DELETE FROM TD_SER WHERE CODSER = 'N1'",
        "UPDATE ZV_VEN SET CODCTR = 999 WHERE SEQUEN = '      8921'",
    };
    for (const char* s : falta) {
        SCOPED_TRACE(s);
        // One transaction for each statement, rolled back before the next. If the changes piled
        // up, the first broken link would hide the note and the other six cases would prove
        // nothing.
        Conexao()->StartTransaction();
        Sql(QString::fromLatin1(s));
        EXPECT_FALSE(Abre("N1", "  8921"));
        Conexao()->Rollback();
    }
    // The outer rows may be missing: addresses, vehicle, indicator, address types.
    Conexao()->StartTransaction();
    Sql("UPDATE ZV_VEN SET FILENT = NULL, ENDENT = NULL, FILGUI = NULL, CODGUI = NULL WHERE SEQUEN = '      8921'");
    Sql("DELETE FROM ZV_VXP WHERE SEQUEN = 8921");
    ASSERT_TRUE(Abre("N1", "  8921"));
    // Joining the three texts checks in one go that the indicator, the plate and the delivery city
    // are all empty while the note itself was found.
    EXPECT_EQ(V("GUI_NOMCLI") + V("PLACAS") + V("ENT_CIDADE"), "");
    Conexao()->Rollback();
    // A restart counter the note does not have, a series padded differently.
    dm->AbreVenda("001", "001", "N1", "  8921", 1);
    EXPECT_TRUE(dm->Venda->IsEmpty());
    // The series is compared whole: "N" must not find the notes of "N1".
    EXPECT_FALSE(Abre("N", "  8921"));
}

TEST_F(DadosConsultaNota, DevolvidaTotalmenteSoQuandoTudoVoltou)
{
    // There is no Rollback at the end of this test; TearDown undoes the invented return 8990. The
    // module and the SQL helpers share one connection, so they see these rows before any commit.
    Conexao()->StartTransaction();
    // The rest of 8921 comes back (items 2, 3, 6 and the 6 units left of item 4); a cancelled
    // return counts for nothing.
    Sql("INSERT INTO ZV_VEN (CODFIL, SEQUEN, NUMECF, CODSER, NUMNOT, CNT_RO, DATHOR, FLGEST) VALUES "
        "('001', '      8990', '001', 'N1', '  8990', 0, '2026-12-13 10:00:00', 'A')");
    // Item 4 was sold as 10 units and 8923 already returned 4, so -6 completes it. Kit headers 1
    // and 5 get no return row: the note counts as fully returned once items 2, 3, 4 and 6 are
    // back.
    Sql("INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, SITKIT, SITMOV, "
        "FILORI, NUMORI, ITEORI) VALUES "
        "('001', '      8990', 1, '001', '074002', 0, 0, -2, -60, '3', 'A', '001', '      8921', 2), "
        "('001', '      8990', 2, '001', '006003', 0, 0, -1, -40, '3', 'A', '001', '      8921', 3), "
        "('001', '      8990', 3, '001', '007004', 73, 87, -6, -102, '2', 'A', '001', '      8921', 4), "
        "('001', '      8990', 4, '001', '005099', 0, 0, -1, -30, '3', 'C', '001', '      8921', 6)");
    ASSERT_TRUE(Abre("N1", "  8921"));
    EXPECT_EQ(V("TIPO_DEVOLUCAO"), "Devolvida parcialmente") << "item 6 came back on a cancelled item";
    // Making the cancelled row active is the one difference between the two checks, so it alone
    // moves the note from partly to fully returned.
    Sql("UPDATE ZV_IVE SET SITMOV = 'A' WHERE SEQUEN = '      8990' AND NUMITE = 4");
    ASSERT_TRUE(Abre("N1", "  8921"));
    EXPECT_EQ(V("TIPO_DEVOLUCAO"), "Devolvida totalmente");
    // With negative quantities alone the sale is typed "-". The next step turns one item positive,
    // and the mix of signs gives "*".
    EXPECT_EQ(Valor("SELECT TipoVenda('001', '      8990')").toString(), "-");
    Sql("UPDATE ZV_IVE SET QTDMOV = 1 WHERE SEQUEN = '      8990' AND NUMITE = 1");
    EXPECT_EQ(Valor("SELECT TipoVenda('001', '      8990')").toString(), "*") << "an exchange";
}

TEST_F(DadosConsultaNota, ItensPorVisaoDeKit)
{
    const struct {
        TVisaoKit visao;
        QStringList itens;
    } casos[] = {
        {TVisaoKit::Itens, {"2", "3", "4", "6"}},
        {TVisaoKit::Headers, {"1", "4", "5"}},
        {TVisaoKit::Impresso, {"2", "3", "4", "5"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.visao));
        // MontaItens builds and opens the same dataset each time, so a view replaces the one
        // before it and nothing of the earlier rows may remain.
        dm->MontaItens("001", "      8921", c.visao);
        EXPECT_EQ(Coluna(dm->qrDin_Itens, "NUMITE"), c.itens);
    }
}

TEST_F(DadosConsultaNota, ColunasDosItensComLegendasEmDuasLinhas)
{
    dm->MontaItens("001", "      8921", TVisaoKit::Itens);
    TZQuery* i = dm->qrDin_Itens;
    // The field names are the grid captions themselves, with "~" where the caption breaks into a
    // second line. Changing a caption therefore also breaks the code that looks the field up by
    // name.
    for (const char* legenda : {"Tipo Tributação", "Núm.~Externo", "Filial~Reserva", "Número do~orçamento",
                                "Valor Líquido~Proporcional", "Qtde~Devolvida", "Valor Item~não Totalizável",
                                "Embalagem~Original", "Exportar?", "% ICMS"})
        EXPECT_NE(i->FindField(QString::fromUtf8(legenda)), nullptr) << legenda;
    // Item 4 is the richest row: it was sold through a budget, has a reserve branch, was partly
    // delivered and partly returned, so one row exercises most of the computed columns.
    ASSERT_TRUE(i->Locate("NUMITE", 4));
    const struct {
        const char* campo;
        const char* esperado;
    } item4[] = {
        {"Tipo Tributação", "Tributado"}, {"Kit", "Item"}, {"Situação", "Normal"}, {"Tributado", "Mercadoria (ICMS)"},
        {"CFOP", "5102  "}, {"Filial~Reserva", "002"}, {"Filial do~Orçamento", "001"}, {"Número do~orçamento", "    892101"},
        {"Item do~Orçamento", "1"}, {"VINCULOS", "001-001/N1 8923"}, {"Referência", "BN-1-A4"}, {"Núm.~Externo", "EXT-4"},
        {"USUVDD", "001  2"}, {"APEVDD", "CAIXA"}, {"Vínculo", "Vinculado a orçamento"}, {"Filial~Produto", "001 (Matriz)"},
    };
    for (const auto& c : item4) {
        const QString valor = i->FieldByName(QString::fromUtf8(c.campo)).AsString();
        // The product branch passes as "001 (Matriz)" or as "Matriz"; the other columns must match
        // exactly, padding included. The name is turned into a QString because comparing two char
        // pointers would compare addresses.
        EXPECT_TRUE(valor == QString::fromUtf8(c.esperado) || (QString::fromLatin1(c.campo) == "Filial~Produto" && valor == "Matriz"))
            << c.campo << ": " << valor.toStdString();
    }
    // The figures hang together: 10 units less 7 delivered leave 3 pending, and 10 at 17.00 make
    // 170.00. Taken in the note's proportion of 285.00 net to 300.00 gross, that gives 161.50,
    // while ICMS at 18 percent is taken on the full 170.00 and gives 30.60.
    const struct {
        const char* campo;
        const char* esperado;
    } quantidades[] = {
        {"Qtde", "10.00"}, {"Qtde~Pendente", "3.00"}, {"Qtde~Entregue", "7.00"}, {"Qtde~Devolvida", "4.00"},
        {"Valor~Unitário", "17.00"}, {"Valor Líquido~Proporcional", "161.50"}, {"% ICMS", "18.00"},
        {"Valor~ICMS", "30.60"}, {"% ISS", "0.00"}, {"VLRIBP", "0.00"},
    };
    for (const auto& q : quantidades)
        EXPECT_EQ(Numero(i->FieldByName(QString::fromUtf8(q.campo))), QString::fromLatin1(q.esperado)) << q.campo;
    ASSERT_TRUE(i->Locate("NUMITE", 2));
    EXPECT_EQ(i->FieldByName("CFOP").AsString().trimmed(), "5405") << "ICMS by substitution under a x102 nature";
    ASSERT_TRUE(i->Locate("NUMITE", 6));
    EXPECT_EQ(i->FieldByName("CFOP").AsString().trimmed(), "5949") << "the item's own CFOP first";
    EXPECT_EQ(i->FieldByName("DECIMP").AsString(), "26/1234567-8 - 20/11/2026 - 0 - Declaração de Importação");
    // The return names the note it returns.
    dm->MontaItens("001", "      8923", TVisaoKit::Itens);
    // The link is shown from both sides: item 4 of 8921 names 8923, and here 8923 names 8921.
    // Origem goes further and ends with the number of the returned item, 4.
    EXPECT_EQ(Coluna(dm->qrDin_Itens, "VINCULOS"), QStringList{"001-001/N1  8921"});
    EXPECT_EQ(Coluna(dm->qrDin_Itens, "Origem"), QStringList{"001/8921-4"});
}

// Values that reach the statements built at run time are bound (or quoted by the one
// routine): a quote in a key finds nothing and breaks nothing.
TEST_F(DadosConsultaNota, ValoresDasConsultasMontadasSaoVinculados)
{
    // Pasted between quotes in a statement, this text would close the string and add a condition
    // that is true for every row. As a bound value it is just a branch code that no row has.
    const QString maligno = QStringLiteral("001' OR '1'='1");
    dm->MontaItens(maligno, "      8921", TVisaoKit::Itens);
    EXPECT_TRUE(dm->qrDin_Itens->IsEmpty());
    // An empty result alone would not prove the binding, so the statement's text is checked as
    // well: the value must not appear in it.
    EXPECT_FALSE(dm->qrDin_Itens->SQL().Text().contains(maligno));
    dm->AbreParcelas(maligno, "      8921");
    EXPECT_TRUE(dm->qrDin_Parcelas->IsEmpty());
    dm->AbreAutorizacoes(maligno, "001", "N1", "  8921");
    EXPECT_TRUE(dm->qr_Aut->IsEmpty());
    dm->AbreDetalheCheque(maligno, "    892101");
    EXPECT_TRUE(dm->qrDin_Detalhes->IsEmpty());
    EXPECT_FALSE(dm->AbreNota(maligno, "      8921"));
    // The same statements find the note's rows.
    dm->AbreParcelas("001", "      8921");
    // Without these counts, a statement that never finds anything would pass the checks above.
    EXPECT_EQ(dm->qrDin_Parcelas->RecordCount(), 2);
    dm->AbreDetalheCheque("001", "    892101");
    EXPECT_EQ(dm->qrDin_Detalhes->RecordCount(), 1);
}

TEST_F(DadosConsultaNota, ParcelasPeloDicionarioComADataDaBaixa)
{
    dm->AbreParcelas("001", "      8921");
    // The pointer stays good for the whole test because AbreParcelas reopens this same dataset;
    // the later checks read the new rows through it.
    TZQuery* p = dm->qrDin_Parcelas;
    for (const char* legenda : {"Vlr. Parcela", "Vlr. Pago", "Vlr. Corrigido", "Vlr. Desconto", "Data da Baixa", "SEQAUX",
                                "SUBAUX", "SEQCHE"})
        EXPECT_NE(p->FindField(QString::fromUtf8(legenda)), nullptr) << legenda;
    EXPECT_EQ(Coluna(p, "NUMPAR"), (QStringList{" 1", " 2"}));
    // Coluna left the cursor past the last row, so the reading has to start again from the first
    // instalment.
    p->First();
    EXPECT_EQ(p->FieldByName("Data da Baixa").AsDate(), QDate(2027, 1, 11)) << "a cleared cheque";
    EXPECT_EQ(p->FieldByName("SEQCHE").AsString(), "    892101");
    // Two equal instalments of the net 285.00 make 142.50 each, which is also the value of the
    // cheque that paid the first one.
    EXPECT_EQ(Numero(p->FieldByName("Vlr. Parcela")), "142.50");
    p->Next();
    EXPECT_TRUE(p->FieldByName("Data da Baixa").IsNull());
    // A cheque that was only deposited gives no settlement date.
    Sql("UPDATE ZV_CHR SET FLGEST = 'D' WHERE SEQUEN = '    892101'");
    dm->AbreParcelas("001", "      8921");
    EXPECT_TRUE(p->FieldByName("Data da Baixa").IsNull());
    // Back to cleared, because other tests expect this cheque as "Compensado".
    Sql("UPDATE ZV_CHR SET FLGEST = 'C' WHERE SEQUEN = '    892101'");
    // Opened again for another note, the same text with the other note's values.
    dm->AbreParcelas("001", "      8923");
    EXPECT_TRUE(p->IsEmpty());
}

TEST_F(DadosConsultaNota, AutorizacoesDaVendaEDoOrcamento)
{
    // The note is found here by till, series and number instead of its sequence. The second row
    // belongs to the budget behind the sale, which the caller does not name: the query has to
    // reach it from the note.
    dm->AbreAutorizacoes("001", "001", "N1", "  8921");
    EXPECT_EQ(Coluna(dm->qr_Aut, "COMAUT"), (QStringList{"Desconto acima do limite", "Prazo especial no DAV"}));
    EXPECT_EQ(Coluna(dm->qr_Aut, "CODAUT"), (QStringList{"001/  1", "001/  1"}));
    EXPECT_EQ(Coluna(dm->qr_Aut, "APERES"), (QStringList{"GERENTE", "GERENTE"}));
    dm->AbreAutorizacoes("001", "001", "N1", "  8923");
    EXPECT_TRUE(dm->qr_Aut->IsEmpty());
}

// Every dataset of the module runs on the server with the parameters the window gives it.
TEST_F(DadosConsultaNota, CadaConsultaAbreComOsParametrosDaJanela)
{
    using P = QList<std::pair<QString, QVariant>>;
    const QString seq = QStringLiteral("      8921");
    // A row count of -1 means that opening without an error is enough. The parameter names are
    // those written in each query, which is why they differ in prefix and case.
    const struct {
        TZQuery* q;
        P parametros;
        int linhas;
    } casos[] = {
        {dm->qrNotaTP, {{"CODFIL", "001"}, {"SEQUEN", seq}}, 1},
        {dm->qu_Serie, {}, -1},
        {dm->qrCliente, {{"FILCLI", "001"}, {"CODCLI", "  8921"}}, 9},
        {dm->qrRec1, {{"CODFIL", "001"}, {"SEQUEN", seq}}, 2},
        {dm->qrRec2, {{"CODFIL", "001"}, {"SEQUEN", seq}}, 1},
        {dm->qrRec3, {{"CODFIL", "001"}, {"SEQUEN", seq}}, 0},
        {dm->qrBaseICMS, {{"CODFIL", "001"}, {"SEQUEN", seq}}, 1},
        {dm->qrTra, {{"FILCLI", "001"}, {"CODCLI", "    10"}}, -1},
        {dm->qrItensPedido, {{"CODFIL", "001"}, {"SEQUEN", seq}}, 4},
        {dm->qr_fil, {{"FILIAL", "001"}}, -1},
        {dm->qrCheques, {{"CODFIL", "001"}, {"SEQUEN", seq}}, 1},
        {dm->qrLanca, {{"CODFIL", "001"}, {"SEQUEN", seq}}, 2},
        {dm->qrBusca, {{"PFILCLI", "001"}, {"PCODCLI", "  8921"}}, 1},
        {dm->qr_Log, {{"codfil", "001"}, {"sequen", seq}}, 1},
        {dm->qrVendasFaturadas, {{"pFILFAT", "001"}, {"pSEQFAT", "      8922"}}, 2},
        {dm->qr_Ope, {{"CODFIL", "001"}, {"NUMECF", "001"}, {"FILREC", "001"}, {"SEQREC", seq}}, 2},
        {dm->qrEndEnt, {{"FILCLI", "001"}, {"CODCLI", "  8921"}}, 3},
        {dm->qrVendedores, {{"FILVEN", "001"}, {"SEQVEN", seq}}, 1},
        {dm->qr_Parceiro, {{"FILPAR", "001"}, {"CODPAR", "     9"}}, 1},
        {dm->qrCartaConsulta, {{"CODFIL", "001"}, {"SEQUEN", seq}}, 1},
        {dm->qr_Consulta_SAV, {{"CODFIL", "001"}, {"SEQUEN", seq}}, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.q->objectName().toStdString());
        // Closed before the parameters change, so that Open really sends the statement with the
        // new values.
        c.q->Close();
        for (const auto& [nome, valor] : c.parametros)
            c.q->ParamByName(nome).SetValue(valor);
        // A failure here ends the test, because the checks after the loop read datasets that must
        // be open. The trace above gives the name of the one that failed.
        ASSERT_NO_THROW(c.q->Open());
        if (c.linhas >= 0) {
            EXPECT_EQ(c.q->RecordCount(), c.linhas);
        }
    }
    EXPECT_EQ(Numero(dm->qrBaseICMS->FieldByName("BASICM")), "270.00") << "kit components and ST items left out";
    EXPECT_EQ(Coluna(dm->qrVendasFaturadas, "NUMNOT"), (QStringList{"  8921", "  8925"})) << "not the suspended entry's sale";
    EXPECT_EQ(Coluna(dm->qr_Ope, "DOCUME"), (QStringList{"Cheque 341 000851", "Baixa da parcela 1"}));
    EXPECT_EQ(Coluna(dm->qr_Ope, "TIPOPE"), (QStringList{"Cheque", "Recebimento"}));
    // The address line is built from city, type, branch, document and state, and an address no
    // longer in use stays in the list with a suffix instead of being left out.
    EXPECT_EQ(Coluna(dm->qrEndEnt, "ENDERECO"),
              (QStringList{"SAO PAULO/RESIDÊNCIA/001/89218921843/SP", "CAMPINAS/COBRANÇA/001/89218921843/SP",
                           "SANTOS/RESIDÊNCIA/001/89218921843/SP - DESATIVADO"}));
    EXPECT_EQ(Coluna(dm->qrCheques, "STATUS"), QStringList{"Compensado"});
    EXPECT_EQ(Coluna(dm->qrLanca, "SITUACAO"), (QStringList{"Pago", "Aberto"}));
    EXPECT_EQ(Coluna(dm->qrLanca, "FATURA"), (QStringList{"Sim", "Não"}));
    EXPECT_EQ(Coluna(dm->qrLanca, "DESCCC"), (QStringList{"TipoConta 1", "TipoConta 1"}));
    // This query pads the instalment with a zero, "01", while AbreParcelas gives " 1" for the same
    // one. Code that matches rows between the two has to allow for that.
    EXPECT_EQ(Coluna(dm->qrRec1, "NUMPAR"), (QStringList{"01", "02"}));
    EXPECT_EQ(Coluna(dm->qrItensPedido, "REFPRO"), (QStringList{"AC1", "AR6", "BN-1-A4", "BON-UN"}));
    EXPECT_EQ(Coluna(dm->qr_Log, "NOMMAQ"), QStringList{"CAIXA-01"});
    EXPECT_EQ(Coluna(dm->qrVendedores, "CHAVE"), QStringList{"001  1"});
}

// upVenda writes its 29 columns and no other.
TEST_F(DadosConsultaNota, NotaGravaSoAsColunasDaManutencao)
{
    ASSERT_TRUE(Abre("N1", "  8921"));
    TZQuery* v = dm->Venda;
    // This list and the map below must hold the same names. A column that goes into or out of the
    // update statement has to change in both, and in the count that guards them.
    const QStringList gravadas{"FILCLI", "CODCLI", "IMPRIM", "FILENT", "ENDENT", "FILCOB", "ENDCOB", "FILFAT", "ENDFAT",
                               "FILVEN", "CODVEN", "DOCNFP", "OBSERV", "OBSFIS", "FILVDP", "CODVDP", "FILGUI", "CODGUI",
                               "CMSIND", "CHAVEA", "CODCTR", "SIGNAT", "PROAUT", "DATAUT", "PROCAN", "DATCAN", "NUMNFS",
                               "CHVCAN", "SATCAN"};
    ASSERT_EQ(gravadas.size(), 29);
    const QMap<QString, QVariant> novos{
        {"FILCLI", "001"}, {"CODCLI", "     7"}, {"IMPRIM", "F"}, {"FILENT", "001"}, {"ENDENT", 1}, {"FILCOB", "001"},
        {"ENDCOB", 2}, {"FILFAT", "001"}, {"ENDFAT", 2}, {"FILVEN", "001"}, {"CODVEN", "  2"}, {"DOCNFP", "00000000000000"},
        {"OBSERV", "nova"}, {"OBSFIS", "fiscal"}, {"FILVDP", "001"}, {"CODVDP", "  1"}, {"FILGUI", "002"},
        {"CODGUI", "    12"}, {"CMSIND", 3}, {"CHAVEA", "35261211222333000181550010000089211000089999"}, {"CODCTR", 2},
        {"SIGNAT", 1}, {"PROAUT", "1"}, {"DATAUT", QDateTime(QDate(2026, 12, 11), QTime(8, 0))}, {"PROCAN", "2"},
        {"DATCAN", QDateTime(QDate(2026, 12, 12), QTime(9, 0))}, {"NUMNFS", "77"}, {"CHVCAN", "123"}, {"SATCAN", 45}};
    // No transaction surrounds this test, so 8921 keeps the new customer, seller and texts. Tests
    // that read the demo's own values, such as NotaComAsColunasCalculadas, depend on running
    // before it, which Google Test's definition order gives them.
    v->Edit();
    for (auto i = novos.cbegin(); i != novos.cend(); ++i)
        v->FieldByName(i.key()).SetValue(i.value());
    // Columns the window shows but never writes.
    for (const char* c : {"VLRNOT", "VLRLIQ", "EMAILC", "SATSER", "FLGEST", "FLGNFE", "CODNAT", "MODNOT"})
        v->FieldByName(QString::fromLatin1(c)).SetValue(QStringLiteral("9"));
    v->Post();
    // Post ends the edit of the row and ApplyUpdates has the update object write it. The checks
    // then read the table with separate SELECTs, so they see what the server stored and not the
    // dataset's own copy.
    v->ApplyUpdates();
    const QString onde = QStringLiteral(" FROM ZV_VEN WHERE CODFIL = '001' AND SEQUEN = '      8921'");
    for (const QString& c : gravadas) {
        const QVariant lido = Valor("SELECT " + c + onde);
        const QVariant novo = novos.value(c);
        if (novo.typeId() == QMetaType::QDateTime) {
            EXPECT_EQ(lido.toDateTime(), novo.toDateTime()) << c.toStdString();
        } else if (novo.typeId() == QMetaType::Int) {
            // Compared as numbers, because the server may return a numeric column with decimals: 3
            // and 3.00 must count as equal.
            EXPECT_EQ(lido.toString().toDouble(), novo.toDouble()) << c.toStdString();
        } else {
            EXPECT_EQ(lido.toString(), novo.toString()) << c.toStdString();
        }
    }
    // The eight columns were set to 9 in the dataset and must still hold their old values. SATSER
    // is null and needs the COALESCE: in PostgreSQL, joining a null with || would make the whole
    // text null.
    EXPECT_EQ(Valor("SELECT VLRNOT || '|' || VLRLIQ || '|' || EMAILC || '|' || FLGEST || '|' || FLGNFE || '|' || CODNAT "
                    "|| '|' || MODNOT || '|' || COALESCE(SATSER::TEXT, '-')" + onde).toString(),
              "300.00|285.00|renata@exemplo.com.br|A|1|1|55|-");
    // The database kept a readable line of what changed.
    const QString log = Valor("SELECT MSGLOG FROM TL_VEN WHERE SEQVEN = '      8921' ORDER BY SEQUEN DESC LIMIT 1").toString();
    EXPECT_TRUE(log.startsWith("Cliente: 001/8921 -> 001/7\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("Vendedor: 001/1 -> 001/2\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("Observação do registro alterada")) << log.toStdString();
    EXPECT_FALSE(log.contains("nova")) << "a note's text is named, not copied";
}

TEST_F(DadosConsultaNota, LancamentosSoAlteramCincoColunas)
{
    TZQuery* l = dm->qrLanca;
    l->ParamByName("CODFIL").SetAsString("001");
    l->ParamByName("SEQUEN").SetAsString("      8921");
    l->Open();
    ASSERT_TRUE(l->Locate("SEQUEN", "    892102"));
    l->Edit();
    // Seven fields are changed, but STATUS and CHKFAT are not among the five that are saved: the
    // row read back still has A and T.
    l->FieldByName("NUMDOC").SetAsString("DOC-9");
    l->FieldByName("VLRLAN").SetAsFloat(-40.5);
    l->FieldByName("TIPCCC").SetAsInteger(2);
    l->FieldByName("COMPLE").SetAsString("corrigido");
    l->FieldByName("PLACAS").SetAsString("XYZ9A99");
    l->FieldByName("STATUS").SetAsString("P");
    l->FieldByName("CHKFAT").SetAsString("F");
    l->Post();
    l->ApplyUpdates();
    EXPECT_EQ(Valor("SELECT NUMDOC || '|' || VLRLAN || '|' || TIPCCC || '|' || COMPLE || '|' || PLACAS || '|' || STATUS "
                    "|| '|' || CHKFAT FROM ZV_CCC WHERE SEQUEN = '    892102'")
                  .toString(),
              "DOC-9|-40.50|2|corrigido|XYZ9A99|A|T");
    // With no insert or delete statement, the update object can change existing entries but has
    // nothing to add or remove one with.
    EXPECT_TRUE(dm->upLanca->InsertSQL().Text().isEmpty());
    EXPECT_TRUE(dm->upLanca->DeleteSQL().Text().isEmpty());
}

TEST_F(DadosConsultaNota, VendedoresIncluidosRecebemSequenciaETipoDoBanco)
{
    TZQuery* v = dm->qrVendedores;
    v->ParamByName("FILVEN").SetAsString("001");
    v->ParamByName("SEQVEN").SetAsString("      8921");
    v->Open();
    v->Append();
    // SEQUEN, TIPVDD and DATINC are deliberately not filled in. The count below finds the row only
    // if the database supplied a sequence, the type O and the inclusion date.
    v->FieldByName("CODFIL").SetAsString("001");
    v->FieldByName("FILVEN").SetAsString("001");
    v->FieldByName("SEQVEN").SetAsString("      8921");
    v->FieldByName("FILVDD").SetAsString("001");
    v->FieldByName("CODVDD").SetAsString("  5");
    v->Post();
    v->ApplyUpdates();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_VDD WHERE CODVDD = '  5' AND TIPVDD = 'O' AND TRIM(SEQUEN) <> '' "
                    "AND DATINC IS NOT NULL")
                  .toInt(),
              1);
    // CHAVE is computed by the query, so the dataset is opened again to get it from the server for
    // the new row. The keys are sorted because their order is not what is being tested.
    v->Close();
    v->Open();
    QStringList chaves = Coluna(v, "CHAVE");
    chaves.sort();
    EXPECT_EQ(chaves, (QStringList{"001  1", "001  5"}));
    ASSERT_TRUE(v->Locate("CODVDD", "  5"));
    // This checks the delete statement and also takes the added seller away again, leaving the
    // note with the one it had.
    v->Delete();
    v->ApplyUpdates();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_VDD WHERE CODVDD = '  5'").toInt(), 0);
}

TEST_F(DadosConsultaNota, AbreNotaPelaSequenciaParaACartaDeCorrecao)
{
    ASSERT_TRUE(dm->AbreNota("001", "      8921"));
    EXPECT_EQ(V("NUMNOT"), "  8921");
    // The test never opens this dataset: AbreNota does it together with the sale, so the window
    // finds the letters of the note ready.
    EXPECT_EQ(dm->qrCartaConsulta->RecordCount(), 1);
    EXPECT_EQ(dm->qrCartaConsulta->FieldByName("SEFAZ").AsString(), "SEFAZ");
    EXPECT_TRUE(dm->AbreNota("001", "       102")) << "the NF-e demo notes open here too";
    EXPECT_FALSE(dm->AbreNota("001", "      9999"));
    // When the sequence is not found the sale is left closed, not open and empty, so a caller has
    // to look at the result before reading its fields.
    EXPECT_FALSE(dm->Venda->Active());
    EXPECT_EQ(dm->ObservacaoNotaRelacionada("001", "      8922"),
              "Nota Fiscal 001 - CC/  8922 emitida na filial 001 está relacionada a esta");
    EXPECT_EQ(dm->ObservacaoNotaRelacionada("001", "      9999"), "");
}

TEST_F(DadosConsultaNota, FuncoesDoBancoUsadasPelosItens)
{
    // Gives product unit 8921 a factor of 12, so that converting 2 units yields 24. Code 0 has no
    // such row, and its quantity of 3 comes back unchanged.
    Sql("INSERT INTO ZV_SUB (CODSUB, NOMEXT, CODITE, ORDSUB, FATCON, NOMITE) VALUES (8921, 'Caixa', '8921', 1, 12, 'CX12')");
    // NaturezaVenda takes the first CFOP for T and the second for F. Under substitution 5102
    // becomes 5405 and 6102 becomes 6403, but 5949 stays. QTDPENDENTE finds 3 pending on item 4,
    // never gives more than the quantity passed, so 2 yields 2, and gives 0 for a negative one.
    const struct {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"QTDCONVERTIDA(8921, 2)", "24"},
        {"QTDCONVERTIDA(0, 3)", "3"},
        {"NaturezaVenda('T', '0', '5102', '6102', 0)", "5102"},
        {"NaturezaVenda('F', '0', '5102', '6102', 0)", "6102"},
        {"NaturezaVenda('T', '3', '5102', '6102', 10)", "5405"},
        {"NaturezaVenda('F', '3', '5102', '6102', 10)", "6403"},
        {"NaturezaVenda('T', '3', '5949', '6949', 10)", "5949"},
        {"COALESCE(NaturezaVenda('T', '0', NULL, '6102', 0), 'nulo')", "nulo"},
        {"IIF_CHAR_CHAR('T', 'T', '3', '1')", "3"},
        {"IIF_CHAR_CHAR('F', 'T', '3', '1')", "1"},
        {"IIF_CHAR_CHAR(NULL, 'T', '3', '1')", "1"},
        {"QTDPENDENTE('001', '      8921', 4, 10)", "3"},
        {"QTDPENDENTE('001', '      8921', 4, 2)", "2"},
        {"QTDPENDENTE('001', '      8921', 4, -1)", "0"},
        {"QTDENTREGUE('001', '      8921', 2)", "2"},
        {"QTDDEVOLVIDA('001', '      8921', 4)", "4"},
        {"QTDDEVOLVIDA('001', '      8921', 2)", "0"},
        {"COALESCE(NotasVinculadas('001', '      8921', 2), 'nenhuma')", "nenhuma"},
        {"getorigem('001', '      8921', 4)", "001/8921-4"},
    };
    // The cast brings numbers and texts to one type, and the expression drops a tail of zero
    // decimals, so 24.00 matches "24". The COALESCE in some cases tells a null result from an
    // empty text.
    for (const auto& c : casos)
        EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(%1 AS VARCHAR)").arg(QString::fromLatin1(c.sql)))
                      .toString()
                      .remove(QRegularExpression("\\.0+$")),
                  QString::fromLatin1(c.esperado))
            << c.sql;
}

// ZV_CHR: widths, situations as the cheque window shows them, and its change log.
TEST_F(DadosConsultaNota, ChequeRecebidoComLarguraSituacaoELog)
{
    for (auto [coluna, largura] : {std::pair<const char*, int>{"CODBCO", 3}, {"CODAGE", 5}, {"NUMCON", 10}, {"NUMCHE", 6},
                                   {"CDCMC7", 30}}) {
        // PostgreSQL stores unquoted names in lower case, hence the lower() on the column and the
        // table name written as zv_chr.
        EXPECT_EQ(Valor(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns WHERE "
                                       "table_name = 'zv_chr' AND column_name = lower('%1')")
                            .arg(QString::fromLatin1(coluna)))
                      .toInt(),
                  largura)
            << coluna;
        // The window's widths must follow the table's, or it would pad or cut a number differently
        // from what is stored. CDCMC7 is the exception: it gives 0 there although the column holds
        // 30.
        EXPECT_EQ(LarguraNumeroCheque(QString::fromLatin1(coluna)), QString::fromLatin1(coluna) == "CDCMC7" ? 0 : largura);
    }
    // The database itself refuses a three-digit value. No transaction is open, so the error does
    // not stop the statements that follow; inside one, PostgreSQL would reject them until a
    // rollback.
    EXPECT_THROW(Sql("UPDATE ZV_CHR SET ALINEA = 100 WHERE SEQUEN = '    892101'"), Exception);
    // The database's texts are the cheque window's.
    for (const TSituacaoCheque& s : SituacoesCheque())
        EXPECT_EQ(Valor(QStringLiteral("SELECT DESDOM FROM ZV_DOM WHERE CODARQ = 'CHR' AND NOMCPO = 'FLGEST' AND CODCHR = '%1'")
                            .arg(s.codigo))
                      .toString(),
                  s.singular);
    // The first log row is the one written at inclusion. Later rows may exist already, since the
    // instalment test also changes this cheque's situation, so the order and the limit matter.
    EXPECT_EQ(Valor("SELECT MSGLOG FROM TL_CHR WHERE SEQCHE = '    892101' ORDER BY SEQUEN LIMIT 1").toString(),
              "Cheque incluído: banco 341, agência 01234, conta 0000123456, cheque 000851, valor 142.50, situação Compensado\r\n");
    // Three changes in one update make one log row with three lines. The null ALINEA appears as
    // "(vazio)", and the notes are mentioned without their text. The cheque stays returned, so
    // tests that expect it cleared must come before this one.
    Sql("UPDATE ZV_CHR SET FLGEST = 'V', ALINEA = 11, OBSLOG = 'sem fundos' WHERE SEQUEN = '    892101'");
    EXPECT_EQ(Valor("SELECT MSGLOG FROM TL_CHR WHERE SEQCHE = '    892101' ORDER BY SEQUEN DESC LIMIT 1").toString(),
              "Situação: Compensado -> Devolvido\r\nAlínea: (vazio) -> 11\r\nAnotações alteradas\r\n");
    const int linhas = Valor("SELECT COUNT(*) FROM TL_CHR WHERE SEQCHE = '    892101'").toInt();
    // Setting a column to its own value is still an update for the server, so the log has to
    // compare old and new values to stay silent.
    Sql("UPDATE ZV_CHR SET DATEMI = DATEMI WHERE SEQUEN = '    892101'");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TL_CHR WHERE SEQCHE = '    892101'").toInt(), linhas) << "nothing changed, no line";
}
