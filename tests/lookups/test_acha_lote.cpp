// The lot search against the demo lots of the floor tile PC800 (005020), whose subdivision
// keeps the stock on the box PC800-CX: 9011 T-100 of 001/     8 (stock 10, received by the
// purchases 501 and 1003), 9012 T-100 of 002/    12 (no stock), 9013 T-200 inactive, 9014
// T-300 tip of stock (stock in two branches).
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVFLCGRA.h"
#include "ZVFLCLOT.h"
#include "ZVFLCPAR.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {
// Covers the lot search from its query up to the calls that other screens make. MontaPesquisa is
// tested with filter structures, while LocalizaLote, ObtemChaveLote, LocalizaLoteItem and
// LocalizaLoteItemFlag are tested through what they return and whether the dialog had to open.
// Most arguments of these calls are both input and output, so a test that calls again must first
// refill what the last call changed. The filters saved in the ini file are checked by opening the
// dialog several times in one test.
class AchaLote : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        f = CriaFrmAchaLot();
        // This is the caller's permission and decides whether the dialog enables ck_LotesInativos.
        // The lotesInativos field of a filter handed straight to MontaPesquisa works without it.
        f->PermiteLotesInativos = false;
    }
    void TearDown() override
    {
        delete frmAchaLot;
        delete frmAchaGra;
        delete frmAchaPar;
        PesquisaTeste::TearDown();
    }
    // Only the lot dialog runs the script; any other search it opens is cancelled.
    void Roteiro(std::function<void(TfrmAchaLot&)> r)
    {
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            auto* lot = qobject_cast<TfrmAchaLot*>(&d);
            if (!lot)
                return;
            // Counts the dialog even when there is no script to run, which the tests with
            // Roteiro(nullptr) depend on.
            ++mostrados;
            if (r)
                r(*lot);
        });
    }
    // The SEQUEN column of the open result, trimmed, in the result's order.
    static QStringList Sequencias(TZQuery* q)
    {
        QStringList r;
        if (!q->Active())
            return r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("SEQUEN").AsString().trimmed();
        // Left unsorted on purpose of the checks: the order of the rows is part of what the cases
        // expect.
        return r;
    }
    TfrmAchaLot* f = nullptr;
    int mostrados = 0;
};
} // namespace

TEST_F(AchaLote, FiltrosDaPesquisaNoServidor)
{
    // Every case starts from a copy of this filter on the box's reference. The case that searches
    // by lot number alone has to switch produto off.
    TFiltroLote base;
    base.produto = true;
    base.referencia = "PC800-CX";
    struct Caso {
        const char* nome;
        // Half-filled filters are ignored, not treated as an error: a supplier branch without a
        // code, or a purchase number without the compra tick, still gives 9011, 9014 and 9012.
        std::function<void(TFiltroLote&)> ajuste;
        // Listed in result order. Lot 9011 came in by two purchases but must appear once. In the
        // case with ordem 2, 9012 with number T-100 stands after 9014 with T-300, since the
        // supplier ranks before the lot number. The validity range includes both ends: first and
        // last day 31/03/2027 still finds 9011.
        QStringList esperado;
    } casos[] = {
        {"referência, só ativos, um lote de duas compras numa linha", [](TFiltroLote&) {}, {"9011", "9014", "9012"}},
        {"inativos também", [](TFiltroLote& x) { x.lotesInativos = true; }, {"9011", "9013", "9014", "9012"}},
        {"só com saldo positivo", [](TFiltroLote& x) { x.somenteSaldoPositivo = true; }, {"9011", "9014"}},
        {"referência sem a caixa: todos os lotes ativos",
         [](TFiltroLote& x) { x.produto = false; x.lote = true; x.numLot = "T-100"; }, {"9011", "9012"}},
        {"fornecedor", [](TFiltroLote& x) { x.fornecedor = true; x.filFor = "002"; x.codFor = "    12"; }, {"9012"}},
        {"fornecedor sem código não filtra", [](TFiltroLote& x) { x.fornecedor = true; x.filFor = "002"; },
         {"9011", "9014", "9012"}},
        {"série e número da compra",
         [](TFiltroLote& x) { x.compra = true; x.serie = "1"; x.numero = "      501"; }, {"9011"}},
        {"subsérie da compra", [](TFiltroLote& x) { x.compra = true; x.subserie = "  1"; }, {"9011"}},
        {"compra sem a caixa não filtra", [](TFiltroLote& x) { x.numero = "      501"; }, {"9011", "9014", "9012"}},
        {"validade de 2027", [](TFiltroLote& x) { x.validade = true; x.inicial = QDate(2027, 1, 1); x.final = QDate(2027, 12, 31); },
         {"9011", "9012"}},
        {"validade de um dia", [](TFiltroLote& x) { x.validade = true; x.inicial = x.final = QDate(2027, 3, 31); }, {"9011"}},
        {"ordem por fornecedor e número do lote", [](TFiltroLote& x) { x.ordem = 2; x.lotesInativos = true; },
         {"9011", "9013", "9014", "9012"}},
        {"referência com apóstrofo", [](TFiltroLote& x) { x.referencia = "PC800-CX' OR '1'='1"; }, {}},
    };
    for (const Caso& c : casos) {
        // Copied for each case, so a change such as produto = false does not carry over.
        TFiltroLote x = base;
        c.ajuste(x);
        f->dm->MontaPesquisa(x);
        f->dm->qrDin_Lote->Open();
        EXPECT_EQ(Sequencias(f->dm->qrDin_Lote), c.esperado) << c.nome;
        f->dm->qrDin_Lote->Close();
    }
}

TEST_F(AchaLote, LoteCompletoRespondeSemJanelaChaveSilenciosa)
{
    Roteiro(nullptr);
    // All five parts are given and match an active lot, so the answer comes without a dialog.
    QString fil = "001", filFor = "001", codFor = "     8", ref = "PC800-CX", lot = "T-300";
    EXPECT_TRUE(f->LocalizaLote(fil, filFor, codFor, ref, lot));
    EXPECT_EQ(mostrados, 0);
    EXPECT_EQ(lot, "T-300");

    QString filLot, seq;
    EXPECT_TRUE(f->ObtemChaveLote("001", "002", "    12", "PC800-CX", "T-100", filLot, seq));
    // The lot's own branch is 001 although its supplier belongs to branch 002; the two must not be
    // mixed up.
    EXPECT_EQ((QStringList{filLot, seq}), (QStringList{"001", "      9012"}));
    // Emptied because the successful call filled them; otherwise the check that a failure leaves
    // seq empty would see the old 9012.
    filLot.clear();
    seq.clear();
    EXPECT_FALSE(f->ObtemChaveLote("001", "002", "    12", "PC800-CX", " ", filLot, seq));
    // T-300 exists, but for supplier 001/8 and not 002/12, so the whole key has to match.
    EXPECT_FALSE(f->ObtemChaveLote("001", "002", "    12", "PC800-CX", "T-300", filLot, seq));
    EXPECT_TRUE(seq.isEmpty());

    // A blank part or an unknown lot opens the dialog; cancelling leaves the arguments alone.
    lot = "";
    EXPECT_FALSE(f->LocalizaLote(fil, filFor, codFor, ref, lot));
    lot = "T-999";
    EXPECT_FALSE(f->LocalizaLote(fil, filFor, codFor, ref, lot));
    // Both come from the LocalizaLote calls above. The two failed ObtemChaveLote calls opened
    // nothing.
    EXPECT_EQ(mostrados, 2);
    EXPECT_EQ(lot, "T-999");
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaLote, DialogoVerificaFiltrosReferenciaDoItemDeSaldoEOKDevolve)
{
    Roteiro([](TfrmAchaLot& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa lote");
        // Disabled because SetUp withheld the permission for inactive lots.
        EXPECT_FALSE(d.ck_LotesInativos->isEnabled());
        EXPECT_FALSE(d.edNumLot->isEnabled());
        // The steps from here to the search for T-999 each cause one message, in the order listed
        // at the end of the test. This one has no filter ticked.
        d.Tecla(Qt::Key_F4);
        d.Clica("btOK");
        d.Marca("ckValidade");
        d.DefineData("edInicial", QDate(2027, 12, 31));
        // Only the first date is filled, so the search is refused.
        d.Tecla(Qt::Key_F4);
        d.DefineData("edFinal", QDate(2027, 1, 1));
        // Both dates are present now, but the range runs from 31/12/2027 back to 01/01/2027.
        d.Tecla(Qt::Key_F4);
        // The reversed range would stop the next search before it reached the lot number.
        d.Marca("ckValidade", false);
        d.Marca("ckLote");
        d.Digita("edNumLot", "T-999");
        d.Tecla(Qt::Key_F4);
        EXPECT_FALSE(d.Consulta()->Active());
        // The square metre keeps no stock: the box's reference replaces it.
        d.Marca("ckLote", false);
        d.Marca("ckRefPro");
        d.Digita("cdRefPro", "PC800-M2");
        // Enter in the field resolves the reference; typing alone is not what the checks below
        // rely on.
        d.Tecla(Qt::Key_Return, "cdRefPro");
        EXPECT_EQ(d.cdRefPro->text(), "PC800-CX");
        EXPECT_EQ(d.edNomSub->text(), "CAIXA");
        EXPECT_EQ(d.edDesMat->text(), "PISO CERAMICO");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"9011", "9014", "9012"}));
        // Rows count from zero, so this is 9014, the second of the three. The balance query is
        // expected to follow the chosen row.
        d.EscolheLinha(1);
        EXPECT_EQ(d.LoteEscolhido().numlot, "T-300");
        EXPECT_DOUBLE_EQ(d.LoteEscolhido().peraba, 10);
        EXPECT_EQ(d.dm->qr_SaldoLote->RecordCount(), 2) << "the balance of the lot in two branches";
        EXPECT_EQ(d.GridSaldo->DataSet(), d.dm->qr_SaldoLote);
        // F12 confirms the chosen row, whose key then fills the five empty arguments of
        // LocalizaLote.
        d.Tecla(Qt::Key_F12);
    });
    QString fil, filFor, codFor, ref, lot;
    ASSERT_TRUE(f->LocalizaLote(fil, filFor, codFor, ref, lot));
    EXPECT_EQ((QStringList{fil, filFor, codFor, ref, lot}), (QStringList{"001", "001", "     8", "PC800-CX", "T-300"}));
    EXPECT_EQ(Mostradas(),
              (QStringList{"Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa|Aviso|1",
                           "Nenhum lote foi selecionado|Erro|0", "Informe a data inicial e final para o filtro!|Aviso|1",
                           "Data inicial não pode ser maior que a data final|Aviso|1",
                           "Nenhum lote satifaz a condição.|Aviso|2"}));
}

TEST_F(AchaLote, ItemUmLoteFornecedorEscolheOuDialogoNaReferencia)
{
    Roteiro(nullptr);
    // The supplier given, 001/10, is not the one of T-300. The call is expected to replace it with
    // 001/8, the lot's real supplier.
    QString fil, seq, filFor = "001", codFor = "    10", nom, ult, filmat = "001", codmat = "005020", lot = "T-300",
                      cor = "0", tam = "2", pon;
    // One active lot of that number on the box: taken at once, whatever supplier was given.
    ASSERT_TRUE(f->LocalizaLoteItemFlag(fil, seq, filFor, codFor, nom, ult, filmat, codmat, lot, cor, tam, pon, true));
    EXPECT_EQ((QStringList{fil, seq, filFor, codFor, nom, pon, lot}),
              (QStringList{"001", "      9014", "001", "     8", "D'AVILA", "T", "T-300"}));

    // Two suppliers with T-100: the given one picks its own lot.
    filFor = "002";
    codFor = "    12";
    lot = "T-100";
    // T-100 exists as 9011 of 001/8 and as 9012 of 002/12, so the number alone does not decide and
    // the supplier picks 9012.
    ASSERT_TRUE(f->LocalizaLoteItem(fil, seq, filFor, codFor, nom, ult, filmat, codmat, lot, cor, tam, true));
    EXPECT_EQ((QStringList{seq, nom, lot}), (QStringList{"      9012", "JOAO PEDRO", "T-100"}));
    EXPECT_EQ(mostrados, 0);

    // A supplier without T-100: the second pass opens the dialog on the box's reference.
    Roteiro([](TfrmAchaLot& d) {
        EXPECT_TRUE(d.ckRefPro->isChecked());
        // The reference is ticked but locked, so the choice stays among the lots of the item the
        // caller asked for.
        EXPECT_FALSE(d.ckRefPro->isEnabled());
        EXPECT_FALSE(d.cdRefPro->isEnabled());
        EXPECT_EQ(d.cdRefPro->text(), "PC800-CX");
        EXPECT_TRUE(d.ckLote->isChecked());
        // The rows are there without F4: the dialog has already searched when the script starts.
        // The supplier is no longer a condition, so both T-100 lots show.
        EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"9011", "9012"}));
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_F12);
    });
    // Supplier 001/10 has no T-100, and two other suppliers do, so no single lot can be taken.
    filFor = "001";
    codFor = "    10";
    ASSERT_TRUE(f->LocalizaLoteItem(fil, seq, filFor, codFor, nom, ult, filmat, codmat, lot, cor, tam, true));
    EXPECT_EQ((QStringList{seq, filFor, codFor, lot}), (QStringList{"      9011", "001", "     8", "T-100"}));
    EXPECT_EQ(mostrados, 1);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaLote, ItemSemLoteAtivoAvisaOuEsvaziaTudo)
{
    // Only an inactive T-200: without the dialog every argument is emptied, the item's key too.
    Roteiro(nullptr);
    // The outputs start as "x", because emptying them would not show if they were empty already.
    QString fil = "x", seq = "x", filFor = "001", codFor = "     8", nom = "x", ult = "x", filmat = "001",
            codmat = "005020", lot = "T-200", cor = "0", tam = "1", pon = "x";
    // The last argument, false, forbids the dialog, so failure is told by the return value and the
    // emptied arguments.
    EXPECT_FALSE(f->LocalizaLoteItemFlag(fil, seq, filFor, codFor, nom, ult, filmat, codmat, lot, cor, tam, pon, false));
    // The braces copy the strings when the loop starts, so the list must be built after the call.
    for (const QString& s : {fil, seq, filFor, codFor, nom, ult, filmat, codmat, lot, cor, tam, pon})
        EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(mostrados, 0);

    // With the dialog: the lot is not found, the lot filter goes and the reference's lots show.
    Roteiro([](TfrmAchaLot& d) {
        EXPECT_FALSE(d.ckLote->isChecked());
        EXPECT_TRUE(d.edNumLot->text().isEmpty());
        EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"9011", "9014", "9012"}));
    });
    // The item key, lot, colour and size were just emptied and have to be given again. The
    // supplier stays empty for this call.
    filmat = "001";
    codmat = "005020";
    lot = "T-200";
    cor = "0";
    tam = "1";
    EXPECT_FALSE(f->LocalizaLoteItem(fil, seq, filFor, codFor, nom, ult, filmat, codmat, lot, cor, tam, true));
    // Leaving this dialog without a choice empties the item too, unlike LocalizaLote, which keeps
    // its arguments when cancelled.
    EXPECT_TRUE(filmat.isEmpty());
    EXPECT_EQ(Mostradas(), QStringList{"Lote não cadastrado.|Aviso|2"});

    // An item without lots: its own reference, and the item-lookup text.
    mensagens.clear();
    Roteiro([](TfrmAchaLot& d) {
        EXPECT_EQ(d.cdRefPro->text(), "CP100-VM-P");
        // With no lots for the item there is no result to show, so the OK that follows is refused
        // with the second message.
        EXPECT_FALSE(d.Consulta()->Active());
        d.Clica("btOK");
    });
    filmat = "001";
    codmat = "005001";
    lot = "";
    cor = "2";
    tam = "1";
    EXPECT_FALSE(f->LocalizaLoteItem(fil, seq, filFor, codFor, nom, ult, filmat, codmat, lot, cor, tam, true));
    EXPECT_EQ(Mostradas(), (QStringList{"Não há nenhum lote cadastrado para esse produto.|Aviso|2",
                                        "Nenhum lote foi selecionado|Erro|0"}));
}

TEST_F(AchaLote, FiltrosLembradosEmSimOuNao)
{
    // First use: nothing saved.
    Roteiro([](TfrmAchaLot& d) {
        EXPECT_FALSE(d.ck_SomenteSaldoPositivo->isChecked());
        EXPECT_EQ(d.dbOrdenar->currentIndex(), 0);
        d.Marca("ck_SomenteSaldoPositivo");
        d.EscolheItem("dbOrdenar", "Fornecedor, Número de Lote");
        d.Marca("ckRefPro");
        d.Digita("cdRefPro", "PC800-CX");
        d.Marca("ckValidade");
        d.DefineData("edInicial", QDate(2027, 1, 1));
        d.DefineData("edFinal", QDate(2027, 12, 31));
    });
    QString fil, filFor, codFor, ref, lot;
    // The script never confirms, so the call fails, and yet the filters are saved: closing the
    // dialog is enough.
    EXPECT_FALSE(f->LocalizaLote(fil, filFor, codFor, ref, lot));
    const TIniFile ini(ObtemArquivoIni());
    const QString secao = "_frmAchaLotJOAO";
    // The exact list of keys also shows what is not kept: the lot number, supplier and purchase
    // filters have none.
    EXPECT_EQ(ini.ReadSection(secao), (QStringList{"ck_SomenteSaldoPositivo", "ck_LotesInativos", "ckValidade", "edInicial",
                                                   "edFinal", "ckRefPro", "cdRefPro", "dbOrdenar"}));
    EXPECT_EQ(ini.ReadString(secao, "ck_SomenteSaldoPositivo", ""), "S");
    EXPECT_EQ(ini.ReadString(secao, "ck_LotesInativos", ""), "N");
    EXPECT_EQ(ini.ReadString(secao, "edFinal", ""), "31/12/2027");
    EXPECT_EQ(ini.ReadString(secao, "cdRefPro", ""), "PC800-CX");
    // The order is saved by its position in the combo, so "Fornecedor, Número de Lote" becomes 2.
    // Moving entries in the combo would change the meaning of saved files.
    EXPECT_EQ(ini.ReadString(secao, "dbOrdenar", ""), "2");

    // The next dialog starts from them; inactive lots only when the caller permits them.
    TIniFile(ObtemArquivoIni()).WriteString(secao, "ck_LotesInativos", "S");
    Roteiro([](TfrmAchaLot& d) {
        EXPECT_TRUE(d.ck_SomenteSaldoPositivo->isChecked());
        EXPECT_EQ(d.dbOrdenar->currentIndex(), 2);
        EXPECT_EQ(d.cdRefPro->text(), "PC800-CX");
        EXPECT_EQ(TfrmAchaBase::DataDe(d.edInicial), QDate(2027, 1, 1));
        EXPECT_FALSE(d.ck_LotesInativos->isChecked());
        EXPECT_FALSE(d.ck_LotesInativos->isEnabled());
        d.Tecla(Qt::Key_F4);
        // Three remembered filters work together: 9012 has no positive balance and 9014 does not
        // expire in 2027, which leaves 9011 of the box's lots.
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"9011"});
    });
    EXPECT_FALSE(f->LocalizaLote(fil, filFor, codFor, ref, lot));
    // The last dialog closed with this box unticked, and closing saves the ticks, so the S has to
    // be put back.
    TIniFile(ObtemArquivoIni()).WriteString(secao, "ck_LotesInativos", "S");
    // The same dialog object serves every call, so the permission holds from the next opening on.
    f->PermiteLotesInativos = true;
    Roteiro([](TfrmAchaLot& d) {
        EXPECT_TRUE(d.ck_LotesInativos->isEnabled());
        EXPECT_TRUE(d.ck_LotesInativos->isChecked());
    });
    EXPECT_FALSE(f->LocalizaLote(fil, filFor, codFor, ref, lot));
    EXPECT_EQ(mostrados, 3);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaLote, FornecedorDigitadoECompraDaNota)
{
    Roteiro([](TfrmAchaLot& d) {
        d.Marca("ckFornecedor");
        d.cbFilFor->setCurrentIndex(d.cbFilFor->findData("002"));
        d.Digita("cdCodFor", "12");
        // Enter starts the check of the code: "12" is padded to six characters and the two name
        // fields are filled.
        d.Tecla(Qt::Key_Return, "cdCodFor");
        EXPECT_EQ(d.cdCodFor->text(), "    12") << "padded and checked as a supplier";
        EXPECT_EQ(d.edNomFor->text(), "JOAO PEDRO");
        EXPECT_EQ(d.edUltNom->text(), "SILVA");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"9012"});
        // The supplier filter has to go, because 9011 belongs to 001/8 and would not pass a filter
        // on 002/12.
        d.Marca("ckFornecedor", false);
        d.Marca("ckCompra");
        d.Digita("edNroSerie", "1");
        d.Digita("edNroNota", "1003");
        d.Tecla(Qt::Key_Return, "edNroNota");
        // The purchase number is padded to nine characters, the width used for it in the filter
        // cases.
        EXPECT_EQ(d.edNroNota->text(), "     1003");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"9011"}) << "the lot that purchase received";
    });
    QString fil, filFor, codFor, ref, lot;
    EXPECT_FALSE(f->LocalizaLote(fil, filFor, codFor, ref, lot));
    EXPECT_EQ(mostrados, 1);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}
