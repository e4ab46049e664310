// The purchase register's data module on the real server: every dataset opens, the item
// queries in both dialect forms, the header's modify writes only its own columns of one
// row, new item rows get their defaults, the account reaction applies the defaults of an
// account unless they pass 100%.
#include "ZVDCDCOM.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUUpSQL.h"
#include "ZVUZelvarException.h"

#include <memory>

namespace {

// Drives the purchase data module without its window, through datasets and SQL. Google Test builds
// a new fixture for each test, so SetUp gives it its own TdmRegCompras, with the test connection
// passed for both of its connections. Most tests load the header row with AbreDemo and then build
// the item queries or trigger a reaction. Dataset edits wait in the cache until ApplyUpdates,
// after which Valor reads the stored rows back over the same connection.
class DadosRegistro : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Answers messages in code, so a test that triggers one does not wait for a person to
        // click.
        DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idOK); });
        // Set before the module is created, so branch 001 is already current while its constructor
        // runs.
        FilialAtual = QStringLiteral("001");
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
    }
    // The answer handler is installed through a free function and would outlive the fixture;
    // clearing it keeps it from reaching the next test.
    void TearDown() override { DefineRespostaMensagens(nullptr); }
    // The demo purchase 001/    700001 (supplier 001/   401, note 1/7001) in the header.
    void AbreDemo()
    {
        TZQuery* c = dm->qrDin_Compra;
        // Closed first so that AbreDemo also works when the header is already open: the new
        // parameters take effect with the next Open.
        c->Close();
        c->ParamByName("FILFOR").SetAsString("001");
        // Keys are text padded on the left to a fixed width, here 6 characters and 9 for NUMNOT.
        // The spaces are part of the value, so a bare "401" is a different key.
        c->ParamByName("CODFOR").SetAsString("   401");
        c->ParamByName("CODSER").SetAsString("1");
        c->ParamByName("NUMNOT").SetAsString("     7001");
        c->Open();
        ASSERT_EQ(c->RecordCount(), 1);
    }
    // Asks the database directly and bypasses the datasets, so a change that is posted but not yet
    // applied does not show here.
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    std::unique_ptr<TdmRegCompras> dm;
};
} // namespace

TEST_F(DadosRegistro, TodosOsDatasetsAbrem)
{
    dm->AbreTabelasJanela(1, true);
    AbreDemo();
    dm->MontaSQLProdutos(1);
    dm->MontaSQLServicos(1);
    ASSERT_EQ(dm->qr_Produto->RecordCount(), 1);
    EXPECT_EQ(dm->qr_Produto->FieldByName("REFPRO").AsString(), "CP100-AZ-P");
    EXPECT_EQ(dm->qr_Produto->FieldByName("VLRUNI").AsString(), "75");
    EXPECT_EQ(dm->qr_Produto->FieldByName("CFOP_GERACREDITO").AsString(), "T");
    EXPECT_EQ(dm->qr_Produto->FieldByName("DESCFO").AsString(), "1102 - Compra para comercialização");
    EXPECT_TRUE(dm->qr_Servicos->IsEmpty());
    EXPECT_TRUE(dm->quDescon->Active()) << "the discount lines come with the items";
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("TITCTA").AsString(), "3.1.1 - Mercadorias para revenda");
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("NATURE").AsString(), "1102");
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("IS_NFE").AsString(), "F");
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("TOT_VLRDES").AsString(), "0");

    // Every other dataset with parameters of the demo rows.
    struct Abertura {
        TZQuery* q;
        // params and valores run in parallel: the loop below pairs them by index, so both lists of
        // an entry need the same length and order.
        QStringList params;
        QVariantList valores;
        int linhas; // -1: any
    } aberturas[] = {
        {dm->PagCompra, {"CODFIL", "SEQUEN"}, {"001", "    700001"}, 1},
        // A supplier without product links (401 supplies the suggestion's grocery items).
        {dm->Fornecedor, {"FILFOR", "CODFOR"}, {"001", "   701"}, 1},
        {dm->qrCliente, {"PFILCLI", "PCODCLI"}, {"001", "   701"}, 1},
        {dm->qrEnd, {"FILCLI", "CODCLI"}, {"001", "   701"}, 3},
        {dm->Detalhe, {"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR"},
         {"001", "001", "005001", 1, 1, "001", "   401"}, 1},
        {dm->qrDin_Pedido, {"CODFIL", "NUMPED"}, {"001", "       101"}, -1},
        {dm->qrRateio, {"CODFIL", "SEQUEN"}, {"001", "        10"}, 2},
        {dm->qrTotal, {"CODFIL", "SEQUEN"}, {"001", "        10"}, 1},
        {dm->qrRateioUnidade, {"CODFIL", "SEQUEN"}, {"001", "        10"}, 1},
        {dm->qr_com, {"CODFIL", "SEQUEN"}, {"001", "    700001"}, 0},
        {dm->qrDin_DescXGrade, {"FILICO", "SEQICO"}, {"001", "    700001"}, 0},
        {dm->qr_graico, {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "CHAVE"}, {"001", "005001", 1, 1, "001    700001"}, 0},
        {dm->qr_fil, {"CODFIL"}, {"003"}, 1},
        {dm->qr_Impostos, {"FILMAT", "CODMAT", "ESTADO", "CODFIL"}, {"001", "006001", "SP", "001"}, -1},
        {dm->qr_COMXCOM, {"CODFIL", "SEQUEN"}, {"001", "    700001"}, 0},
        {dm->qr_DetalheCompra, {"CODFIL", "SEQUEN"}, {"001", "    700001"}, 1},
        {dm->qrItemxLote, {"CODFIL", "SEQUEN"}, {"001", "    700001"}, 0},
        {dm->qrSaldoEstoque, {"FILMAT", "CODMAT", "CODCOR", "CODTAM"}, {"001", "005001", 1, 1}, -1},
        {dm->qrDetalhe2, {"FILMAT", "CODMAT", "CODCOR", "CODTAM"}, {"001", "005001", 1, 1}, -1},
        {dm->CTA, {}, {}, 3},
        {dm->qrCFG, {}, {}, 1},
        {dm->CTR, {}, {}, -1},
        {dm->qr_IED, {}, {}, 1},
        {dm->qr_SQLCUSREP, {}, {}, 1},
        {dm->ProdutoFornecedor, {}, {}, 0},
        {dm->NovoPedido, {}, {}, 0},
        {dm->qrDin_CentroDeCusto, {}, {}, 0},
        {dm->qrDin_TabTemp, {}, {}, 0},
        {dm->CentroDeResultados, {}, {}, 0},
        {dm->qrDin_TabTemp2, {}, {}, 0},
        {dm->ContasContabeis, {}, {}, 0},
        {dm->qrDin_TabTemp3, {}, {}, 0},
    };
    for (Abertura& a : aberturas) {
        // Puts the dataset's name into any failure message of this pass, since all entries share
        // the same assertions.
        SCOPED_TRACE(a.q->Name.toStdString());
        // Some of these datasets may already be open from the calls above; closing makes the query
        // run again with this entry's parameters.
        a.q->Close();
        for (int i = 0; i < a.params.size(); ++i)
            a.q->ParamByName(a.params[i]).SetValue(a.valores[i]);
        // Ends the test at the first query that fails to open, because the checks after the loop
        // read fields from the datasets it leaves open.
        ASSERT_NO_THROW(a.q->Open());
        if (a.linhas >= 0) {
            EXPECT_EQ(a.q->RecordCount(), a.linhas);
        }
    }
    EXPECT_EQ(dm->qr_fil->FieldByName("CNPJ").AsString(), "12.345.6");
    EXPECT_EQ(dm->qrEnd->FieldByName("ENDERECO").AsString(), "CURITIBA/SEDE/001/27865757000102/PR");
    // Customer 701 has three address rows. The first, matched in full above, has no suffix; the
    // last must end with the deactivated mark.
    dm->qrEnd->Last();
    EXPECT_TRUE(dm->qrEnd->FieldByName("ENDERECO").AsString().endsWith(" - DESATIVADO"));
    EXPECT_EQ(dm->qrCliente->FieldByName("SIMPLE").AsString(), "T");
    EXPECT_EQ(dm->CTA->FieldByName("TITCTA").AsString(), "2.1 - RECEITAS DIVERSAS") << "accounts in the order of code and title";
    EXPECT_EQ(dm->qrCFG->FieldByName("SEQCTA_MER_REV").AsInteger(), 10);
    EXPECT_EQ(dm->qr_IED->FieldByName("INCLUI").AsString(), "T");
    EXPECT_EQ(dm->Detalhe->FieldByName("EXISTE_PXF").AsString(), "F");
}

TEST_F(DadosRegistro, ConsultasDosItensNosDoisDialetos)
{
    for (bool servicos : {false, true}) {
        // The second argument picks the dialect: 0 gives the ROW_NUMBER form, 1 the DISTINCT ON
        // form. Both reduce the result to one row per FILICO, SEQICO, NUMICO, so an item linked to
        // several order items is not repeated.
        const QString oracle = TdmRegCompras::SqlItens(servicos, 0).join('\n');
        const QString pg = TdmRegCompras::SqlItens(servicos, 1).join('\n');
        EXPECT_TRUE(oracle.contains("ROW_NUMBER() OVER(PARTITION BY FILICO, SEQICO, NUMICO ORDER BY NULL) rn"));
        EXPECT_TRUE(oracle.contains("WHERE RN = 1"));
        EXPECT_FALSE(oracle.contains("DISTINCT ON"));
        EXPECT_TRUE(pg.contains("SELECT DISTINCT ON (VIPE.FILICO, VIPE.SEQICO, VIPE.NUMICO)"));
        EXPECT_FALSE(pg.contains("ROW_NUMBER"));
        EXPECT_EQ(pg.contains("ZV_LOT LOT"), !servicos);
        EXPECT_EQ(pg.contains("EXISTE_PXF"), !servicos);
        // The type filters do not overlap: services take type 1, products types 0 and 2, so no
        // item shows up in both grids.
        EXPECT_TRUE(pg.contains(servicos ? "IPR.TIPPRO = '1'" : "IPR.TIPPRO IN ('0', '2')"));
    }
    // Two order items point at the one purchase item: one link is shown, when its status is
    // delivered or cancelled.
    Conexao()->ExecSQL("INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, QTDCAN,"
                       " QTDPED, VALCON, VLRITE, VLRUNI, FLGEST, FILICO, SEQICO, NUMICO, CODMOE) VALUES"
                       " ('001', '      9901', 1, 1, '001', '005001', 1, 1, 4, 1, 4, 1, 200, 50, 'E', '001', '    700001', 1, 1),"
                       " ('001', '      9902', 1, 1, '001', '005001', 1, 1, 4, 0, 4, 1, 200, 50, 'E', '001', '    700001', 1, 1)");
    AbreDemo();
    dm->MontaSQLProdutos(1);
    ASSERT_EQ(dm->qr_Produto->RecordCount(), 1);
    EXPECT_EQ(dm->qr_Produto->FieldByName("OLDNUMPED").AsString(), "      9901");
    // Order 9901 has 4 ordered less 1 cancelled, so 3, and 3 x 50 gives the 150 below rather than
    // the stored 200. Order 9902, with nothing cancelled, would show 4, so the figures also tell
    // which link was kept.
    EXPECT_EQ(dm->qr_Produto->FieldByName("QTDPED").AsString(), "3");
    EXPECT_EQ(dm->qr_Produto->FieldByName("VLRPED").AsString(), "150");
    EXPECT_EQ(dm->qr_Produto->FieldByName("DESMOEPED").AsString(), "Real");
    // With status A on both order items neither qualifies as a link any more, so the rebuilt query
    // must return the order columns as null.
    Conexao()->ExecSQL("UPDATE ZV_IPE SET FLGEST = 'A' WHERE NUMPED IN ('      9901', '      9902')");
    dm->MontaSQLProdutos(1);
    EXPECT_TRUE(dm->qr_Produto->FieldByName("OLDCODFIL").IsNull());
}

TEST_F(DadosRegistro, CabecalhoGravadoMudaSoAsColunasPermitidas)
{
    AbreDemo();
    TZQuery* c = dm->qrDin_Compra;
    c->Edit();
    // Written by the modify: discount, notes, state.
    c->FieldByName("DESCON").SetValue(-7.5);
    c->FieldByName("OBSERV").SetAsString("Nova observação");
    c->FieldByName("UFNOTA").SetAsString("PR");
    // Never rewritten for a stored purchase: supplier, note, totals, currency.
    c->FieldByName("VLRLIQ").SetValue(999);
    c->FieldByName("NUMNOT").SetAsString("     9999");
    c->FieldByName("CODMOE").SetValue(2);
    c->FieldByName("QTDTOT").SetValue(77);
    // Post puts the edited row in the dataset's cache; the database sees nothing until
    // ApplyUpdates sends the modify.
    c->Post();
    c->ApplyUpdates();
    // Joining the columns into one string checks them in a single comparison. A null in any of
    // them would make the whole result null and fail it.
    const QString linha = Valor("SELECT DESCON || '|' || OBSERV || '|' || UFNOTA || '|' || VLRLIQ || '|' || NUMNOT || '|' || CODMOE"
                                " || '|' || QTDTOT FROM ZV_COM WHERE CODFIL = '001' AND SEQUEN = '    700001'")
                              .toString();
    // The first three values are the new ones. The rest are still the stored 150.00, 7001, 1 and
    // 2.0000, although the dataset row was given 999, 9999, 2 and 77.
    EXPECT_EQ(linha.toStdString(), "-7.50|Nova observação|PR|150.00|     7001|1|2.0000");
    EXPECT_FALSE(c->UpdatesPending());

    // The column sets of the update objects.
    const QString modifica = dm->UpdateCompra->ModifySQL().Text();
    const QString insere = dm->UpdateCompra->InsertSQL().Text();
    for (const QString& col : ColunasCompra::AlteracaoCabecalho())
        EXPECT_TRUE(modifica.contains(col + " = :" + col)) << col.toStdString();
    EXPECT_FALSE(modifica.contains("VLRLIQ = "));
    EXPECT_FALSE(insere.contains("FILFRE"));
    EXPECT_TRUE(insere.contains("SEQFRE"));
    EXPECT_EQ(ColunasCompra::Parcela().size(), 26);
    // BASISS belongs to the insert and not to the modify: it is written when an item is created
    // and left alone when a stored item is changed.
    EXPECT_FALSE(dm->UpdateProduto->ModifySQL().Text().contains("BASISS"));
    EXPECT_TRUE(dm->UpdateProduto->InsertSQL().Text().contains("BASISS"));

    // A row gone from the database: the modify meets no row, the change stays pending.
    Conexao()->ExecSQL("DELETE FROM ZV_PAG WHERE SEQUEN = '    700001'");
    // Items and instalments go before their header, so none is left pointing at a missing
    // purchase. The dataset is not told and still holds the row.
    Conexao()->ExecSQL("DELETE FROM ZV_ICO WHERE SEQUEN = '    700001'");
    Conexao()->ExecSQL("DELETE FROM ZV_COM WHERE SEQUEN = '    700001'");
    c->Edit();
    c->FieldByName("DESCON").SetValue(-1);
    c->Post();
    // A handler that does nothing: the error must still come out of ApplyUpdates as an exception,
    // and the change must stay in the cache.
    c->OnErrorAtualizacao = [](TZQuery&, const Exception&) {};
    EXPECT_THROW(c->ApplyUpdates(), Exception);
    EXPECT_TRUE(c->UpdatesPending());
}

TEST_F(DadosRegistro, ChavesDadasPeloBanco)
{
    Conexao()->ExecSQL("INSERT INTO ZV_COM (CODFIL, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, FLGEST) VALUES"
                       " ('001', '001', '   401', '1', '     7002', 'F', 'A')");
    // The insert gave no SEQUEN, so the key is looked up by the note number. It must come back as
    // 10 characters, right-aligned with leading spaces.
    const QString seq = Valor("SELECT SEQUEN FROM ZV_COM WHERE NUMNOT = '     7002'").toString();
    EXPECT_EQ(seq.size(), 10);
    EXPECT_TRUE(seq.startsWith(' '));
    AbreDemo();
    TZQuery* r = dm->qr_COMXCOM;
    r->ParamByName("CODFIL").SetAsString("001");
    r->ParamByName("SEQUEN").SetAsString("    700001");
    r->Open();
    r->Append();
    for (auto [campo, valor] : {std::pair{"CODFIL", "001"}, {"FILDOC", "001"}, {"SEQDOC", "    700001"}, {"FILCOM", "001"}})
        r->FieldByName(campo).SetAsString(valor);
    r->FieldByName("SEQCOM").SetAsString(seq);
    r->Post();
    r->ApplyUpdates();
    // The link row was appended without a SEQUEN of its own, so the length condition also proves
    // that it was stored with a full 10-character key.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COMXCOM WHERE SEQDOC = '    700001' AND SEQCOM = '" + seq + "'"
                    " AND LENGTH(SEQUEN) = 10").toInt(),
              1);
}

TEST_F(DadosRegistro, NovasLinhasDeItem)
{
    dm->AbreTabelasJanela(1, false);
    AbreDemo();
    // Puts the CFOP list on 1102 before the append. The list holds the code in CODCFO, whereas the
    // new item is expected to carry 2 in CODCFO and the code in CFOCOD.
    dm->qrCFOP->Locate("CODCFO", "1102");
    dm->MontaSQLProdutos(1);
    dm->MontaSQLServicos(1);
    TZQuery* p = dm->qr_Produto;
    p->Append();
    EXPECT_EQ(p->FieldByName("CODCFO").AsInteger(), 2);
    EXPECT_EQ(p->FieldByName("CFOCOD").AsString(), "1102");
    EXPECT_EQ(p->FieldByName("CFOP_GERACREDITO").AsString(), "T");
    EXPECT_EQ(p->FieldByName("RETSUB").AsString(), "F");
    EXPECT_EQ(p->FieldByName("CODMUL").AsInteger(), 0);
    EXPECT_TRUE(p->FieldByName("VLRDES").IsNull()) << "no pass-through: VLRDES is left as it was";
    // Drops the unfinished row, so it does not count in the row totals compared further down.
    p->Cancel();
    TZQuery* s = dm->qr_Servicos;
    s->Append();
    EXPECT_EQ(s->FieldByName("LANEST").AsString(), "N");
    EXPECT_TRUE(s->FieldByName("CODCST").IsNull());
    EXPECT_EQ(s->FieldByName("VLRMOV").AsInteger(), 0);
    s->Cancel();
    // Locked grids refuse new rows without a word.
    const int antes = p->RecordCount();
    // A read-only REFPRO stands for the locked grid.
    p->FieldByName("REFPRO").ReadOnly = true;
    // The refusal may arrive as a silent abort or as a plain return. Either is accepted; what
    // counts is that no row was added and the dataset is not left inserting.
    try {
        p->Append();
    } catch (const EAbort&) {
    }
    EXPECT_EQ(p->RecordCount(), antes);
    EXPECT_NE(p->State(), TZDataSetState::dsInsert);
    p->FieldByName("REFPRO").ReadOnly = false;
}

TEST_F(DadosRegistro, ContaEscolhidaAplicaOsRateiosPadrao)
{
    dm->AbreTabelasJanela(1, false);
    AbreDemo();
    // Imitates the choice of an account: moves the account list to the key, then reports TITCTA as
    // changed by calling the reaction directly.
    auto escolhe = [this](int seqcta) {
        ASSERT_TRUE(dm->CTA->Locate(QStringList{"CODFIL", "SEQUEN"}, QVariantList{"001", seqcta}));
        dm->SrcCompraDataChange("TITCTA");
    };
    // Lists a share dataset as "code=value/percentage". The code column depends on the dataset:
    // CODCUS where it exists, otherwise CODCTR. The walk leaves the cursor at the end.
    auto linhas = [](TZQuery* q) {
        const QString codigo = q->FindField("CODCUS") ? "CODCUS" : "CODCTR";
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << q->FieldByName(codigo).AsString() + "=" + q->FieldByName("VLRRAT").AsString() + "/" +
                     q->FieldByName("VIRTUAL").AsString();
        return l;
    };
    // Starts at -1 so that a callback never called cannot pass for one called with 1.
    int reinicios = -1;
    dm->ReiniciaParcelas = [&reinicios](int n) { reinicios = n; };
    escolhe(10);
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("SEQCTA").AsInteger(), 10);
    // The shares are taken from the purchase's net value of 150: 60% gives 90 and 40% gives 60.
    // The single business unit below takes all of it.
    EXPECT_EQ(linhas(dm->qrDin_CentroDeCusto), QStringList({"1=90/60", "2=60/40"}));
    EXPECT_EQ(linhas(dm->CentroDeResultados), QStringList({"1=150/100"}));
    EXPECT_EQ(reinicios, 1);
    // 100.01%: no cost centre, the business units keep what they had.
    escolhe(11);
    EXPECT_TRUE(dm->qrDin_CentroDeCusto->IsEmpty());
    EXPECT_EQ(linhas(dm->CentroDeResultados), QStringList({"1=150/100"}));
    // Another field changed: nothing happens.
    dm->SrcCompraDataChange("VLRLIQ");
    // The account itself was accepted, so the header holds 11 even though its cost centre shares
    // were refused.
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("SEQCTA").AsInteger(), 11);
}

TEST_F(DadosRegistro, ProdutoFornecedorGravaUmaLinhaPorItemDeGrade)
{
    // Two sizes of a product already linked to the supplier.
    Conexao()->ExecSQL("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR, PERICM) VALUES"
                       " ('001', '009901', 0, 1, '001', '   401', 'F', 7), ('001', '009901', 0, 2, '001', '   401', 'F', 7)");
    TZQuery* pxf = dm->ProdutoFornecedor;
    pxf->Open();
    pxf->Append();
    for (auto [campo, valor] : {std::pair{"FILMAT", "001"}, {"CODMAT", "009901"}, {"FILFOR", "001"}, {"CODFOR", "   401"},
                                {"TIPFOR", "F"}})
        pxf->FieldByName(campo).SetAsString(valor);
    pxf->FieldByName("CODCOR").SetValue(0);
    pxf->FieldByName("CODTAM").SetValue(3);
    pxf->FieldByName("PERICM").SetValue(12);
    pxf->Post();
    pxf->ApplyUpdates();
    // The rates of one size change that size only.
    pxf->Close();
    // Narrows the query to size 1, so the edit below works on that one row while the other sizes
    // stay in the table.
    pxf->SQL().Assign({"SELECT PXF.* FROM ZV_PXF PXF WHERE PXF.CODMAT = '009901' AND PXF.CODTAM = 1"});
    pxf->Open();
    pxf->Edit();
    pxf->FieldByName("PERICM").SetValue(18);
    pxf->Post();
    pxf->ApplyUpdates();
    // Size 1 went from 7 to 18, size 2 keeps its 7 and size 3 is the appended row with 12. A
    // modify that matched on the product without the size would have put 18 on all three.
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODTAM || ':' || CAST(PERICM AS INTEGER), ',' ORDER BY CODTAM) FROM ZV_PXF WHERE CODMAT = '009901'")
                  .toString()
                  .toStdString(),
              "1:18,2:7,3:12");
}
