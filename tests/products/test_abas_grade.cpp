// The suppliers, purchase data, stock and sale-reference pages of the grade driven as a
// buyer uses them, on a running shoe of the shoe grade (black 38, brown 39 and both boxes
// stored), then
// OK and the rows read back from ZV_PXF, ZV_REF, ZV_DXG, ZV_SAL and ZV_EAN. The demo's
// suppliers: "D'AVILA" (001/8) and "JOAO PEDRO" (002/12).
#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVFAchaBase.h"
#include "ZVTesteControles.h"
#include "ZVTestDb.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUMensagem.h"
#include "ZVUProdutoAbas.h"
#include "ZVUSessao.h"
#include "Zvfcdpro.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

namespace {

TEST(RegrasAbasProduto, CustosDoFornecedorExatos)
{
    const auto c = [](const char* t) { return Currency::DoTexto(QString::fromLatin1(t)); };
    EXPECT_EQ(ValorFrete(c("200"), c("5")), c("10"));
    EXPECT_EQ(ValorFrete(c("33.33"), c("3")), c("0.9999"));
    EXPECT_EQ(PercentualFrete(c("20"), c("200")), c("10"));
    EXPECT_FALSE(PercentualFrete(c("20"), c("0")).has_value());
    EXPECT_EQ(PrecoLiquido(c("100"), c("-10")), c("90"));
    EXPECT_EQ(PrecoLiquido(c("100"), c("0")), c("100"));
    EXPECT_EQ(PrecoSimulado(c("45"), c("-10")), c("50"));
    EXPECT_FALSE(PrecoSimulado(c("45"), c("-100")).has_value());
    // A percentage with four decimals keeps them all.
    EXPECT_EQ(PrecoLiquido(c("1000"), c("2.345")), c("1023.45"));
    EXPECT_EQ(PrecoSimulado(c("1023.45"), c("2.345")), c("1000"));
    // The discount percentage as its spin editor keeps it.
    for (const auto& [digitado, guardado] : std::vector<std::pair<QVariant, QString>>{
             {QVariant(), ""}, {"10", "10"}, {"0", "1"}, {"-5", "1"}, {"150", "99"}, {"12,6", "13"}, {"abc", ""}})
        EXPECT_EQ(LimitaDesconto(digitado).toString().toStdString(), guardado.toStdString()) << digitado.toString().toStdString();
    EXPECT_EQ(PerguntaExclusaoFornecedor(2, 1),
              QStringLiteral("As seguintes informações serão perdidas: \r\n- 2 Itens de Referência de Compra.\r\n"
                             "- 1 Item de Descontos na Grade.\r\n\r\nDeseja excluir mesmo assim?"));
    EXPECT_TRUE(PerguntaExclusaoFornecedor(0, 0).isEmpty());
}

class AbasGrade : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas.push_back(m);
            if (m.tipo >= 3)
                return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        Valor("DELETE FROM ZV_IED");
        Valor("UPDATE ZV_CFG SET OBRIGA_CODEAN = 'F', PATIPOREF = '0', MASK_LOCALI = NULL");
        Valor("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, CODGRA, "
              "SITIPI, SITPIS, SITCOF, CODENQ, ARRTRU, CODRGC, CODCTR, DEPART, CLASS1, CLASS2, CLASS3, CLASS4, ETIQUE, CLSXYZ, "
              "CLSABC, BRINDE, CODSAZ, MONTAR, CODFPS, CODNCM, CODIMG, ESTCHE, RESIPI, RESIRR, ORIPRO, BALSIM, USALOT, CONTRA, "
              "DECIMA, DATCAD, ATU_EM) VALUES ('001', '  340', 'TENIS', 'TENIS', 'CASUAL', 'PR340', '0', 1, 'PR', 'PR', 1, 531, "
              "'3', '01', '01', '999', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 'F', '00', '64039900', 0, 0, 0, 0, '0', 'F', 'F', "
              "'F', 'F', TIMESTAMP '2020-01-01 10:00:00', TIMESTAMP '2020-01-01 10:00:00')");
        Valor("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, UNIDAD, UNIFOR, VALCON, "
              "ORDDIV, ORDSUB) VALUES ('001', '  340', 5311, 5321, 'PR340-P38', '001', 1, 'T', 'PR', 'PR', 1, 1, 1), "
              "('001', '  340', 5312, 5322, 'PR340-M39', '001', 1, 'T', 'PR', 'PR', 1, 2, 2), "
              "('001', '  340', 5311, 5323, 'PR340-PCX', '001', 1, 'T', 'PR', 'PR', 1, 1, 3), "
              "('001', '  340', 5312, 5323, 'PR340-MCX', '001', 1, 'T', 'PR', 'PR', 1, 2, 3)");
        Valor("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB) "
              "SELECT DISTINCT '001', '  340', UFLOJA, COALESCE(REGESP, '0'), 1, '0', 'R' FROM TD_FIL WHERE UFLOJA IS NOT NULL");
        dm = std::make_unique<TdmProduto>(nullptr, Conexao());
    }
    void TearDown() override
    {
        DefineRoteiroPesquisas(nullptr);
        if (janela) {
            respostas = {idNo};
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
    }
    void Abre()
    {
        if (!janela) {
            janela = new TfrmProduto(nullptr, dm.get());
            janela->show();
        }
        ZVControles::DigitaEConfirma(janela->EditCodigo, QStringLiteral("340"));
        ASSERT_TRUE(janela->Editando()) << Mensagens().join('|').toStdString();
        janela->pcGeral->setCurrentWidget(janela->tsGradePage);
        caixas.clear();
    }
    void Pagina(QWidget* aba) { janela->pcGrade->setCurrentWidget(aba); }
    QStringList Mensagens() const
    {
        QStringList m;
        for (const TMensagemMostrada& c : caixas)
            m << c.mensagem;
        return m;
    }
    void Item(int cor, int tam) { ASSERT_TRUE(dm->Grade->Locate(QStringList{"CODCOR", "CODTAM"}, QVariantList{cor, tam})); }
    // Types into a cell of the grid's current row, as its editor does.
    void Digita(TZGrade* g, const char* campo, const QVariant& valor)
    {
        TZQuery& q = *g->DataSet();
        g->setFocus();
        ASSERT_TRUE(g->Modelo()->DefineValorCelula(q.RecNo() - 1, q.IndiceCampo(QString::fromLatin1(campo)), valor)) << campo;
    }
    QString Campo(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
    // A supplier typed into a new row of the suppliers grid.
    void NovoFornecedor(const char* filial, const char* codigo)
    {
        janela->btInsereFor->click();
        Digita(janela->grFornecedores, "FILFOR", QString::fromLatin1(filial));
        Digita(janela->grFornecedores, "CODFOR", QString::fromLatin1(codigo));
        janela->SaiCodigoFornecedor();
    }
    void NovoDesconto(const char* percentual, int tipo)
    {
        TZQuery& d = *dm->Descontos;
        d.Append();
        Digita(janela->gdDescon, "DESCON", QString::fromLatin1(percentual));
        Digita(janela->gdDescon, "TIPDES", QString::number(tipo));
        d.Post();
    }
    void F12()
    {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(janela, &tecla);
    }
    QString Banco(const QString& sql) { return Valor(sql).toString(); }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    std::unique_ptr<TdmProduto> dm;
    QPointer<TfrmProduto> janela;
    std::vector<TMensagemMostrada> caixas;
    QList<int> respostas;
};

// Suppliers: typed keys taken with their names, one per company name, the cost formulas,
// the copy to the other item; their references and discounts on the purchase-data page;
// all of it saved.
TEST_F(AbasGrade, FornecedoresReferenciasEDescontosChegamAoBanco)
{
    Abre();
    Item(5311, 5321);
    Pagina(janela->tsFornecedores);
    TZQuery* pxf = dm->PxF;
    NovoFornecedor("001", "8");
    ASSERT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    EXPECT_EQ(Campo(pxf, "CODFOR") + "|" + Campo(pxf, "NOMCLI") + "|" + Campo(pxf, "TIPFOR"), QStringLiteral("     8|D'AVILA|F"));

    // The same company again on this item is refused and its row goes.
    NovoFornecedor("001", "8");
    EXPECT_EQ(Mensagens(), QStringList{MensagemFornecedorRepetido});
    EXPECT_EQ(pxf->RecordCount(), 1);
    caixas.clear();

    // Costs: freight value from its percentage and back, net price from the simulated one and
    // back, an ICMS above 100 restored; each change marks the cost as manual.
    Digita(janela->grFornecedores, "PRECOM", QStringLiteral("200"));
    Digita(janela->grFornecedores, "PERFRE", QStringLiteral("5"));
    EXPECT_EQ(pxf->FieldByName("VLRFRE").AsCurrency(), Currency(10));
    Digita(janela->grFornecedores, "VLRFRE", QStringLiteral("20"));
    EXPECT_EQ(pxf->FieldByName("PERFRE").AsCurrency(), Currency(10));
    Digita(janela->grFornecedores, "DACSIM", QStringLiteral("-10"));
    Digita(janela->grFornecedores, "PRESIM", QStringLiteral("100"));
    EXPECT_EQ(pxf->FieldByName("PRELIQ").AsCurrency(), Currency(90));
    Digita(janela->grFornecedores, "PRELIQ", QStringLiteral("45"));
    EXPECT_EQ(pxf->FieldByName("PRESIM").AsCurrency(), Currency(50));
    Digita(janela->grFornecedores, "ICMCUS", QStringLiteral("150"));
    EXPECT_EQ(Mensagens(), QStringList{MensagemIcmsAcima100});
    EXPECT_EQ(pxf->FieldByName("ICMCUS").AsCurrency(), Currency(0));
    EXPECT_EQ(Campo(pxf, "ORICUS"), QStringLiteral("M"));
    EXPECT_FALSE(pxf->FieldByName("DATA").IsNull());
    pxf->Post();
    caixas.clear();

    // A second supplier, and the first one copied to the other item.
    NovoFornecedor("002", "12");
    // Changing that new row to the company already on the item is refused: the row keeps
    // the supplier it had.
    caixas.clear();
    Digita(janela->grFornecedores, "FILFOR", QStringLiteral("001"));
    Digita(janela->grFornecedores, "CODFOR", QStringLiteral("8"));
    janela->SaiCodigoFornecedor();
    EXPECT_EQ(Mensagens(), QStringList{MensagemFornecedorRepetido});
    EXPECT_EQ(Campo(pxf, "FILFOR") + "/" + Campo(pxf, "CODFOR").trimmed() + "|" + Campo(pxf, "NOMCLI"), QStringLiteral("002/12|JOAO PEDRO"));
    pxf->CheckBrowseMode();
    caixas.clear();
    ASSERT_TRUE(pxf->Locate(QStringList{"CODFOR"}, QVariantList{"     8"}));
    janela->btCopiaFornecedor->click();
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].mensagem, QStringLiteral("Replicar fornecedor D'AVILA para demais itens ?"));
    Item(5312, 5322);
    EXPECT_EQ(pxf->RecordCount(), 1);
    EXPECT_TRUE(pxf->FieldByName("PRECOM").IsNull());

    // Purchase data: a reference row per supplier of the item; a reference of a supplier
    // typed twice is cleared.
    Pagina(janela->tsRefCompra);
    TZQuery* ref = dm->RefCompra;
    ASSERT_EQ(ref->RecordCount(), 1);
    Digita(janela->grRefCompra, "REFFOR", QStringLiteral("DAV-1"));
    janela->SaiReferenciaFornecedor();
    Item(5311, 5321);
    ASSERT_EQ(ref->RecordCount(), 2);
    ASSERT_TRUE(ref->Locate(QStringList{"CODFOR"}, QVariantList{"     8"}));
    caixas.clear();
    Digita(janela->grRefCompra, "REFFOR", QStringLiteral("DAV-1"));
    janela->SaiReferenciaFornecedor();
    EXPECT_EQ(Mensagens(), QStringList{MensagemReferenciaFornecedorRepetida});
    EXPECT_TRUE(ref->FieldByName("REFFOR").IsNull());
    Digita(janela->grRefCompra, "REFFOR", QStringLiteral("DAV-2"));
    janela->SaiReferenciaFornecedor();
    // Two discounts for D'AVILA, three for JOAO PEDRO.
    NovoDesconto("10", 1);
    NovoDesconto("5", 2);
    ASSERT_TRUE(ref->Locate(QStringList{"CODFOR"}, QVariantList{"    12"}));
    Digita(janela->grRefCompra, "REFFOR", QStringLiteral("JP-9"));
    janela->SaiReferenciaFornecedor();
    NovoDesconto("3", 1);
    NovoDesconto("2", 1);
    NovoDesconto("1", 3);

    caixas.clear();
    F12();
    ASSERT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    const QString onde = QStringLiteral(" WHERE CODMAT = '  340'");
    EXPECT_EQ(Banco("SELECT STRING_AGG(CODCOR || '-' || CODTAM || ':' || TRIM(CODFOR) || ':' || COALESCE(ORICUS, '-') || ':' || "
                    "COALESCE(TO_CHAR(PRECOM, 'FM990.00'), '-') || ':' || COALESCE(TO_CHAR(PERFRE, 'FM990.00'), '-') || ':' || "
                    "COALESCE(TO_CHAR(PRESIM, 'FM990.00'), '-'), ' ' ORDER BY CODCOR, CODTAM, CAST(TRIM(CODFOR) AS INTEGER)) "
                    "FROM ZV_PXF" + onde)
                  .toStdString(),
              "5311-5321:8:M:200.00:10.00:50.00 5311-5321:12:M:-:-:- 5311-5323:8:-:-:-:- 5312-5322:8:-:-:-:- "
              "5312-5323:8:-:-:-:-");
    EXPECT_EQ(Banco("SELECT STRING_AGG(CODCOR || ':' || TRIM(CODFOR) || ':' || REFFOR, ' ' ORDER BY CODCOR, CAST(TRIM(CODFOR) AS INTEGER)) FROM ZV_REF" + onde),
              QStringLiteral("5311:8:DAV-2 5311:12:JP-9 5312:8:DAV-1"));
    EXPECT_EQ(Banco("SELECT STRING_AGG(TRIM(CODFOR) || ':' || NUMDES || '=' || DESCON || '/' || TIPDES, ' ' ORDER BY NUMDES) "
                    "FROM ZV_DXG" + onde),
              QStringLiteral("8:1=10.00/1 8:2=5.00/2 12:3=3.00/1 12:4=2.00/1 12:5=1.00/3"));
}

// Removing a supplier asks with the counts of every item and takes its references and
// discounts along; its row on the other item stays. A cancelled search cancels the row.
TEST_F(AbasGrade, ExclusaoDeFornecedorLevaReferenciasEDescontos)
{
    Valor("INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR) VALUES "
          "('001', '  340', 5311, 5321, '001', '     8', 'F'), ('001', '  340', 5312, 5322, '001', '     8', 'F')");
    Valor("INSERT INTO ZV_REF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, REFFOR) VALUES "
          "('001', '  340', 5311, 5321, '001', '     8', 'DAV-1'), ('001', '  340', 5312, 5322, '001', '     8', 'DAV-2')");
    Valor("INSERT INTO ZV_DXG (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMDES, DESCON, TIPDES) VALUES "
          "('001', '001', '  340', 5312, 5322, '001', '     8', 1, 10, 1)");
    Abre();
    Item(5311, 5321);
    Pagina(janela->tsFornecedores);
    // The purchase data open only for an item with suppliers, whichever item came before.
    EXPECT_TRUE(janela->grRefCompra->isEnabled());
    Item(5311, 5323);
    EXPECT_FALSE(janela->grRefCompra->isEnabled());
    Item(5312, 5322);
    EXPECT_TRUE(janela->grRefCompra->isEnabled());
    Item(5311, 5321);

    // The search is cancelled: the new row goes.
    DefineRoteiroPesquisas([](TfrmAchaBase&) {});
    janela->btInsereFor->click();
    janela->SelecionaFornecedor(QString(), QString(), QString());
    EXPECT_EQ(dm->PxF->RecordCount(), 1);

    // A change of supplier on a row whose supplier has references is refused.
    caixas.clear();
    Digita(janela->grFornecedores, "CODFOR", QStringLiteral("12"));
    Digita(janela->grFornecedores, "FILFOR", QStringLiteral("002"));
    janela->SaiCodigoFornecedor();
    EXPECT_EQ(Mensagens(), QStringList{MensagemFornecedorComReferencias});
    EXPECT_EQ(Campo(dm->PxF, "CODFOR"), QStringLiteral("     8"));
    dm->PxF->CheckBrowseMode();

    caixas.clear();
    respostas = {idNo};
    janela->btApagaFor->click();
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].mensagem, PerguntaExclusaoFornecedor(2, 1));
    EXPECT_EQ(dm->PxF->RecordCount(), 1);
    janela->btApagaFor->click();
    EXPECT_EQ(dm->PxF->RecordCount(), 0);
    caixas.clear();
    janela->btApagaFor->click();
    EXPECT_EQ(Mensagens(), QStringList{"Não há nenhum fornecedor a ser excluído."});

    F12();
    const QString onde = QStringLiteral(" WHERE CODMAT = '  340'");
    EXPECT_EQ(Banco("SELECT STRING_AGG(TO_CHAR(CODCOR, 'FM9999'), ' ') FROM ZV_PXF" + onde), QStringLiteral("5312"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_REF" + onde).toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_DXG" + onde).toInt(), 0);
}

// Stock: every branch gets a row of the main stock for a new item (an inactive branch
// marked), parameters typed for a branch are saved, the sub-stock filter shows a sub-stock
// of every item. Sale references: the guards, a repeated code refused, a code that is no
// EAN only warned, saved with its class.
TEST_F(AbasGrade, EstoquePorFilialEReferenciasDeVenda)
{
    Valor("UPDATE ZV_SAL SET CODMUL = 1 WHERE CODMAT = '  340' AND CODFIL = '002' AND CODTAM = 5322");
    Abre();
    // A new item, brown 38.
    janela->btInsereGrade->click();
    janela->cbCODCOR->setCurrentIndex(janela->cbCODCOR->findText("MARROM"));
    emit janela->cbCODCOR->activated(janela->cbCODCOR->currentIndex());
    // Sale references of an item without a subdivision are refused.
    Pagina(janela->tsRefVenda);
    caixas.clear();
    janela->btInsereRefVenda->click();
    EXPECT_EQ(Mensagens(), QStringList{"Informe a sub-divisão do item de grade atual !"});
    EXPECT_EQ(dm->RefVenda->RecordCount(), 0);
    Pagina(janela->tsItens);
    janela->cbCODTAM->setCurrentIndex(janela->cbCODTAM->findText("38"));
    emit janela->cbCODTAM->activated(janela->cbCODTAM->currentIndex());
    Digita(janela->grItens, "REFPRO", QStringLiteral("PR340-M38"));
    dm->Grade->CheckBrowseMode();

    Pagina(janela->tsEstoque);
    TZQuery* est = dm->qr_Estoque;
    ASSERT_EQ(est->RecordCount(), 3);
    QStringList rotulos;
    for (est->First(); !est->Eof(); est->Next())
        rotulos << Campo(est, "NOMFIL") + ":" + Campo(est, "CODMUL") + Campo(est, "FAZCMP") + Campo(est, "FLGATI");
    EXPECT_EQ(rotulos.join('|'), QStringLiteral("001 (Matriz):0TT|002 (Loja Centro):0TT|003 (Depósito Antigo) --> Desativado:0TT"));
    ASSERT_TRUE(est->Locate(QStringList{"CODFIL"}, QVariantList{"002"}));
    Digita(janela->grEstoque, "QTDMIN", QStringLiteral("5"));
    Digita(janela->grEstoque, "LOCAL1", QStringLiteral("A-01"));
    est->CheckBrowseMode();
    // Read-only columns stay.
    EXPECT_TRUE(est->FieldByName("QTDEST").ReadOnly);
    // The sub-stock 1 of every item.
    janela->cbMultiploEstoque->setCurrentIndex(janela->cbMultiploEstoque->findText("Loja"));
    janela->cbMultiploEstoqueFiltra->click();
    ASSERT_EQ(est->RecordCount(), 1);
    EXPECT_EQ(Campo(est, "CODTAM") + Campo(est, "CODFIL"), QStringLiteral("5322002"));

    // Sale references of the new item.
    Pagina(janela->tsRefVenda);
    TZQuery* ean = dm->RefVenda;
    caixas.clear();
    janela->btApagaRefVenda->click();
    EXPECT_EQ(Mensagens(), QStringList{"Não há nenhum item a ser excluído."});
    caixas.clear();
    janela->btInsereRefVenda->click();
    EXPECT_EQ(Campo(ean, "CODFIL") + Campo(ean, "CODTAM"), QStringLiteral("0015321"));
    Digita(janela->grRefVenda, "CODEAN", QStringLiteral("PR340-P38"));
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_TRUE(caixas[0].mensagem.startsWith("Referência repetida: ")) << caixas[0].mensagem.toStdString();
    EXPECT_TRUE(ean->FieldByName("CODEAN").IsNull());
    caixas.clear();
    janela->grRefVenda->VaiParaCampo(QStringLiteral("CODEAN"));
    Digita(janela->grRefVenda, "CODEAN", QStringLiteral("1234"));
    // Leaving the code for the description warns.
    janela->grRefVenda->VaiParaCampo(QStringLiteral("DESEAN"));
    EXPECT_EQ(Mensagens(), QStringList{"Referência informada não é um código EAN válido."});
    EXPECT_EQ(Campo(ean, "CODEAN"), QStringLiteral("1234"));
    Digita(janela->grRefVenda, "DESEAN", QStringLiteral("DUN-14 da caixa"));
    ean->CheckBrowseMode();

    caixas.clear();
    F12();
    ASSERT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    EXPECT_FALSE(janela->cbMultiploEstoqueFiltra->isChecked());
    EXPECT_FALSE(est->Filtered());
    const QString onde = QStringLiteral(" WHERE CODMAT = '  340' AND CODCOR = 5312 AND CODTAM = 5321");
    EXPECT_EQ(Banco("SELECT QTDMIN || LOCAL1 || MOVEST || FAZCMP FROM ZV_SAL" + onde + " AND CODFIL = '002' AND CODMUL = 0"),
              QStringLiteral("5.0000A-01TT"));
    EXPECT_EQ(Banco("SELECT CODEAN || ':' || USOEAN || ':' || CODFIL FROM ZV_EAN" + onde), QStringLiteral("1234:2:001"));
}

// OK pressed with the focus still in a supplier key typed by hand runs what leaving the key
// runs: the row gets its item and the supplier's kind before it is saved.
TEST_F(AbasGrade, OkComCodigoDeFornecedorAindaEmEdicao)
{
    Abre();
    Item(5311, 5323);
    Pagina(janela->tsFornecedores);
    janela->btInsereFor->click();
    Digita(janela->grFornecedores, "FILFOR", QStringLiteral("002"));
    janela->grFornecedores->VaiParaCampo(QStringLiteral("CODFOR"));
    Digita(janela->grFornecedores, "CODFOR", QStringLiteral("12"));
    caixas.clear();
    F12();
    ASSERT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Banco("SELECT FILFOR || '/' || TRIM(CODFOR) || ':' || TIPFOR FROM ZV_PXF WHERE CODMAT = '  340' AND CODCOR = 5311 "
                    "AND CODTAM = 5323"),
              QStringLiteral("002/12:F"));
}

// A new item whose stock, price and supplier pages were visited, then deleted, leaves its
// page rows behind in the window: the save writes none of them and still goes through.
TEST_F(AbasGrade, LinhasDeItemNovoQueSaiuDaGradeNaoSaoGravadas)
{
    Abre();
    const auto novoItem = [&](const char* cor, const char* tamanho) {
        Pagina(janela->tsItens);
        janela->btInsereGrade->click();
        janela->cbCODCOR->setCurrentIndex(janela->cbCODCOR->findText(QString::fromLatin1(cor)));
        emit janela->cbCODCOR->activated(janela->cbCODCOR->currentIndex());
        janela->cbCODTAM->setCurrentIndex(janela->cbCODTAM->findText(QString::fromLatin1(tamanho)));
        emit janela->cbCODTAM->activated(janela->cbCODTAM->currentIndex());
        dm->Grade->CheckBrowseMode();
        Pagina(janela->tsEstoque);
        Pagina(janela->tsTabelaPreco);
        Pagina(janela->tsFornecedores);
        Pagina(janela->tsItens);
    };
    // Brown 38, visited and deleted.
    novoItem("MARROM", "38");
    ASSERT_TRUE(dm->Grade->Locate(QStringList{"CODCOR", "CODTAM"}, QVariantList{5312, 5321}));
    ASSERT_GT(dm->qr_Estoque->RecordCount(), 0);
    respostas = {idYes, idYes};
    janela->btApagaGrade->click();
    ASSERT_FALSE(dm->Grade->Locate(QStringList{"CODCOR", "CODTAM"}, QVariantList{5312, 5321}));
    caixas.clear();
    F12();
    EXPECT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    const QString onde = QStringLiteral(" WHERE CODMAT = '  340' AND CODCOR = 5312 AND CODTAM = 5321");
    for (const char* tabela : {"ZV_SAL", "ZV_PRE", "ZV_PXF", "ZV_EAN", "ZV_REF"})
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabela + onde).toInt(), 0) << tabela;
}

} // namespace
