// The save's less travelled roads, driven as a buyer does: a stored purchase changed in the
// items grid and saved (and its grade-item refresh failing), what the window does after a
// save that wrote nothing or was rolled back, the instalments and apportionments typed in
// their grids, a complementary note, cancelling a settled purchase, two purchases saved one
// after the other in the same window, and the real checks before the save feeding the
// authorisation rows, the new product x supplier rows and the cost variation warning.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFParcela.h"
#include "ZVFProdXFor.h"
#include "ZVFRESTRI.h"
#include "ZVTestDb.h"
#include "ZVTesteRegistroCompra.h"
#include "ZVTesteControles.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUFNGERDatas.h"
#include "ZVUFrmMsg.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace ZVControles;

namespace {

const QString PerguntaXml = QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?");
const QString PerguntaSair = QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?");
const QString PerguntaAbandono = QStringLiteral("Foram alterados dados da compra. Deseja abandonar as alterações?");

class CaminhosGravacao : public TesteRegistroCompra {
protected:
    void SetUp() override
    {
        respostas[PerguntaXml] = idNo;
        AnotaMensagens();
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        IniciaSessaoCompra({35, 39, 115, 259});
        // The checks before the save have their own suite; the test of the real checks
        // lifts this.
        DefineValidacaoCompra([](TfrmRegCompras&) { return true; });
        Sql("UPDATE zelvar.ZV_CLI SET ATUCUS = 'T' WHERE FILCLI = '001' AND CODCLI = '   401'");
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
    }
    void TearDown() override
    {
        Fecha();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineValidacaoCompra(nullptr);
        DefineAutorizadorPermissoes(nullptr);
        DefineAutorizador(nullptr);
    }
    void Abre()
    {
        if (!janela)
            AbreJanela();
    }
    // The window closed without saving what is on screen.
    void Fecha()
    {
        if (janela) {
            respostas[PerguntaSair] = idNo;
            respostas[PerguntaAbandono] = idYes;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The keys of a note of the supplier 001/   401 typed (a new note opens a new purchase,
    // a stored one loads it).
    void Chaves(const char* nota)
    {
        Abre();
        DigitaChaves(nota);
    }
    // A new purchase with its net value typed on the totals page, the items page shown.
    void NovaCompra(const char* nota, const char* liquido = "125,00")
    {
        Chaves(nota);
        ASSERT_EQ(ModoCompra, "I");
        ClicaAba(janela->pcNegocios, janela->tsTotais);
        DigitaESai(janela->edValorLiq, QString::fromLatin1(liquido));
        ClicaAba(janela->Fichario, janela->FichaProdutos);
        mensagens.clear();
    }
    // The entry of a cell's list that starts with `inicio` chosen and the cell left.
    static void EscolheCelula(TZGrade* g, int linha, const char* campo, const QString& inicio)
    {
        auto* lista = qobject_cast<QComboBox*>(EditaCelula(g, linha, QString::fromLatin1(campo)));
        ASSERT_NE(lista, nullptr) << campo;
        const int k = lista->findText(inicio, Qt::MatchStartsWith);
        ASSERT_GE(k, 0) << campo << " " << inicio.toStdString();
        Escolhe(lista, k);
        ConfirmaCelula(g, lista);
        Tecla(g, Qt::Key_Tab);
    }
    // A product item typed: reference, quantity and unit value.
    void Item(const char* referencia, const char* quantidade, const char* unitario)
    {
        janela->btIncluiItem->click();
        const int linha = dm->qr_Produto->RecNo() - 1;
        DigitaCelula(janela->gd_Produtos, linha, "REFPRO", QString::fromLatin1(referencia));
        DigitaCelula(janela->gd_Produtos, linha, "QTDCOM", QString::fromLatin1(quantidade));
        DigitaCelula(janela->gd_Produtos, linha, "VLRITE_UNI", QString::fromLatin1(unitario));
    }
    // OK clicked; the question after a rolled-back save answered with `desfaz`.
    void Ok(int desfaz = idYes)
    {
        mensagens.clear();
        respostas[PerguntaAbandono] = desfaz;
        janela->btOk->click();
        QApplication::processEvents();
    }
    static QString Chave(const QString& sequen) { return QStringLiteral("CODFIL = '001' AND SEQUEN = '%1'").arg(sequen); }
    std::string Vistas() const { return mensagens.join('|').toStdString(); }
};

// The grade item 005001/1/1 of the demo purchase 1/7001 (001/    700001, two shirts for
// 150,00, dated 21/11) takes its data from that purchase; an older purchase of the same item
// (700900, 01/11, 90,00 a unit) is the one before it.
const char* const OrigemDoCusto =
    "UPDATE zelvar.ZV_COM SET SIGNAT = 5 WHERE SEQUEN = '    700001';"
    "INSERT INTO zelvar.ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, FLGEST, ATUCUS, VLRTOT, VLRLIQ)"
    " VALUES ('001', '    700900', '001', '   401', '1', '     7009', 'F', 'A', 'T', 90, 90);"
    "INSERT INTO zelvar.ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, COM_DATOPE,"
    " SITMOV) VALUES ('001', '    700900', 1, '001', '005001', 1, 1, '0', 1, 90, '2026-11-01', 'N');"
    "UPDATE zelvar.ZV_GRA SET FILCOM = '001', SEQCOM = '    700001', PRECOM = 1 WHERE FILMAT = '001' AND CODMAT = '005001'"
    " AND CODCOR = 1 AND CODTAM = 1;";

const char* const GradeDaCamisa = "SELECT FILCOM || SEQCOM || ':' || PRECOM::numeric(9,2) FROM ZV_GRA WHERE FILMAT = '001'"
                                  " AND CODMAT = '005001' AND CODCOR = 1 AND CODTAM = 1";
const char* const ItemDaDemo = "SELECT COALESCE(TRIM(CODCST), '-') FROM ZV_ICO WHERE SEQUEN = '    700001'";
const char* const SignatDaDemo = "SELECT SIGNAT FROM ZV_COM WHERE SEQUEN = '    700001'";

} // namespace

// A stored purchase whose item CST is changed in the grid: OK writes the item and the
// header one signature step further, and the grade item that took its data from it is
// refreshed from the latest purchase, this one included (not from the one before it). The
// grade-item query is left excluding the purchase again.
TEST_F(CaminhosGravacao, CompraGuardadaAlteradaNaGrade)
{
    Sql(OrigemDoCusto);
    Chaves("7001");
    ASSERT_EQ(ModoCompra, "E");
    ClicaAba(janela->Fichario, janela->FichaProdutos);
    ASSERT_EQ(Valor(ItemDaDemo), "-");
    EscolheCelula(janela->gd_Produtos, 0, "CODCST", QStringLiteral("90"));
    ASSERT_EQ(dm->qr_Produto->FieldByName("CODCST").AsString(), "90") << Vistas();
    Ok();
    EXPECT_TRUE(mensagens.filter(QStringLiteral("Erro")).isEmpty()) << Vistas();
    EXPECT_EQ(Valor(ItemDaDemo), "90") << Vistas();
    EXPECT_EQ(Valor(SignatDaDemo), "6");
    // 150,00 for two: 75,00 (the purchase before it would give 90,00).
    EXPECT_EQ(Valor(GradeDaCamisa), "001    700001:75.00");
    EXPECT_TRUE(dm->qr_graico->SQL().Text().contains(QStringLiteral("<>"))) << dm->qr_graico->SQL().Text().toStdString();
    EXPECT_FALSE(janela->CompraAberta);
}

// The grade-item refresh of a stored purchase fails: its own message, nothing written, the
// entry stays open as typed without the undo question. Once the cause is gone the same OK
// saves it with the signature one step further than stored, not two.
TEST_F(CaminhosGravacao, FalhaDoUPDGRAICONaCompraGuardada)
{
    Sql(OrigemDoCusto);
    Sql("CREATE FUNCTION zelvar.TESTE_BLOQUEIA_GRA() RETURNS trigger AS $$"
        " BEGIN RAISE EXCEPTION 'Item de grade bloqueado'; END $$ LANGUAGE plpgsql;"
        "CREATE TRIGGER TESTE_BLOQUEIA_GRA BEFORE UPDATE ON zelvar.ZV_GRA FOR EACH ROW EXECUTE FUNCTION zelvar.TESTE_BLOQUEIA_GRA();");
    const std::string grade = Valor(GradeDaCamisa);
    Chaves("7001");
    ClicaAba(janela->Fichario, janela->FichaProdutos);
    EscolheCelula(janela->gd_Produtos, 0, "CODCST", QStringLiteral("90"));
    Ok();
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(mensagens[0].startsWith(
        QStringLiteral("Erro: Erro inesperado ao executar função UPDGRAICO. Contate o suporte.\r\n")))
        << Vistas();
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("Item de grade bloqueado"))) << Vistas();
    EXPECT_TRUE(mensagens.filter(PerguntaAbandono).isEmpty()) << Vistas();
    EXPECT_EQ(Valor(ItemDaDemo), "-");
    EXPECT_EQ(Valor(SignatDaDemo), "5");
    EXPECT_EQ(Valor(GradeDaCamisa), grade);
    EXPECT_TRUE(janela->CompraAberta);
    EXPECT_EQ(ModoCompra, "E");
    EXPECT_EQ(dm->qr_Produto->FieldByName("CODCST").AsString(), "90");
    EXPECT_TRUE(dm->qr_graico->SQL().Text().contains(QStringLiteral("<>")));
    // The cause removed, OK again.
    Sql("DROP TRIGGER TESTE_BLOQUEIA_GRA ON zelvar.ZV_GRA");
    Ok();
    EXPECT_EQ(Valor(ItemDaDemo), "90") << Vistas();
    EXPECT_EQ(Valor(SignatDaDemo), "6");
    EXPECT_EQ(Valor(GradeDaCamisa), "001    700001:75.00");
    EXPECT_FALSE(janela->CompraAberta);
}

// What the window does after a save that wrote nothing (result 0: the replacement cost of a
// configured expression failed) and after a rolled-back one (result 2: the database refused
// the header): the first keeps the entry and asks nothing; the second asks whether to drop
// the entry: Yes goes back to the keys, No keeps it. A kept entry saved again once the cause
// is gone is written once, its header and instalments one signature step on.
TEST_F(CaminhosGravacao, JanelaDepoisDeGravacaoSemEfeito)
{
    Sql("CREATE FUNCTION zelvar.TESTE_RECUSA_COM() RETURNS trigger AS $$"
        " BEGIN IF NEW.NUMNOT = '     9702' THEN RAISE EXCEPTION 'Nota recusada pelo banco'; END IF; RETURN NEW; END $$"
        " LANGUAGE plpgsql;"
        "CREATE TRIGGER TESTE_RECUSA_COM BEFORE INSERT ON zelvar.ZV_COM FOR EACH ROW EXECUTE FUNCTION zelvar.TESTE_RECUSA_COM();");
    struct Caso {
        const char* nome;
        const char* nota;
        const char* causa;  // SQL that makes the save fail
        const char* cura;   // SQL that takes the cause away
        QString mensagem;   // what the failure shows
        int desfaz;         // the answer to the undo question
        bool perguntou;     // the undo question was asked
        bool aberta;        // the entry stays on screen
        bool fatura;        // an "N.F. Fatura" with one instalment typed
    };
    const Caso casos[] = {
        {"custo", "9701", "UPDATE zelvar.ZV_CFG SET SQL_CUSREP = 'ICO.VLRMOV / COLUNA_QUE_NAO_EXISTE'",
         "UPDATE zelvar.ZV_CFG SET SQL_CUSREP = NULL",
         QStringLiteral("Erro: Erro ao atualizar Custo de Reposição, utilizando query personalizada.\n\r"), idYes, false, true,
         true},
        {"recusa, desfaz", "9702", "SELECT 1", "SELECT 1", QStringLiteral("Nota recusada pelo banco"), idYes, true, false,
         false},
        {"recusa, mantém", "9702", "SELECT 1", "DROP TRIGGER TESTE_RECUSA_COM ON zelvar.ZV_COM",
         QStringLiteral("Nota recusada pelo banco"), idNo, true, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        NovaCompra(c.nota);
        Item("RC857", "10", "12,5");
        if (c.fatura) {
            janela->rbNFFatura->click();
            ClicaAba(janela->pcNegocios, janela->tsParcelamentos);
            janela->btIncluiParcela->click();
            const QDate dia = dm->qrDin_Compra->FieldByName("DATCMP").AsDate().addDays(30);
            DigitaCelula(janela->GridParcelas, 0, "DATVEN", dia.toString(QStringLiteral("ddMMyyyy")));
            DigitaCelula(janela->GridParcelas, 0, "VLRPAR", QStringLiteral("125"));
        }
        Sql(c.causa);
        Ok(c.desfaz);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT = '     %1'").arg(QLatin1String(c.nota))), "0");
        EXPECT_EQ(mensagens.filter(c.mensagem).size(), 1) << Vistas();
        EXPECT_EQ(mensagens.contains(QStringLiteral("Abandono de alteração: ") + PerguntaAbandono), c.perguntou) << Vistas();
        EXPECT_EQ(janela->CompraAberta, c.aberta);
        EXPECT_EQ(janela->DBCODFOR->isEnabled(), !c.aberta);
        Sql(c.cura);
        if (c.aberta) {
            // As typed: the item is still there and OK saves it.
            ASSERT_EQ(dm->qr_Produto->RecordCount(), 1);
            EXPECT_EQ(dm->qr_Produto->FieldByName("REFPRO").AsString(), "RC857");
            mensagens.clear();
            Ok();
            const QString seq = Sequencia(c.nota);
            ASSERT_FALSE(seq.isEmpty()) << Vistas();
            EXPECT_EQ(Valor("SELECT SIGNAT || ':' || COUNT(*) OVER () FROM ZV_COM WHERE " + Chave(seq)), "3:1");
            EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ICO WHERE " + Chave(seq)), "1");
            EXPECT_EQ(Valor("SELECT string_agg(SIGNAT::text, ',') FROM ZV_PAG WHERE " + Chave(seq)), c.fatura ? "3" : "");
            EXPECT_FALSE(janela->CompraAberta);
        }
        mensagens.clear();
    }
}

// The instalments typed in their grid on an "N.F. Fatura" purchase are written with the
// header's key, open, one timestamp, the user and a signature; typed and then the note made
// a plain "Nota Fiscal", none is written.
TEST_F(CaminhosGravacao, ParcelasDigitadas)
{
    struct Caso {
        const char* nota;
        bool fatura;
        const char* parcelas;
    } casos[] = {{"9711", true, " 1:A:60.00:001:1:3| 2:A:65.00:001:1:3"}, {"9712", false, ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nota);
        NovaCompra(c.nota);
        Item("RC857", "10", "12,5");
        janela->rbNFFatura->click();
        ClicaAba(janela->pcNegocios, janela->tsParcelamentos);
        const QDate dia = dm->qrDin_Compra->FieldByName("DATCMP").AsDate();
        for (int i = 0; i < 2; ++i) {
            janela->btIncluiParcela->click();
            DigitaCelula(janela->GridParcelas, i, "DATVEN", dia.addDays(30 * (i + 1)).toString(QStringLiteral("ddMMyyyy")));
            DigitaCelula(janela->GridParcelas, i, "VLRPAR", i == 0 ? QStringLiteral("60") : QStringLiteral("65"));
        }
        ASSERT_EQ(dm->PagCompra->RecordCount(), 2) << Vistas();
        if (!c.fatura)
            janela->rbNotaFiscal->click();
        mensagens.clear();
        Ok();
        const QString seq = Sequencia(c.nota);
        ASSERT_FALSE(seq.isEmpty()) << Vistas();
        EXPECT_EQ(Valor("SELECT string_agg(NUMPAR || ':' || FLGEST || ':' || VLRPAR::numeric(9,2) || ':' || FILUSU || ':' || CODUSU"
                        " || ':' || SIGNAT, '|' ORDER BY NUMPAR) FROM ZV_PAG WHERE " + Chave(seq)),
                  c.parcelas);
        EXPECT_EQ(Valor("SELECT COUNT(DISTINCT ATU_EM) FROM ZV_PAG WHERE " + Chave(seq)), c.fatura ? "1" : "0");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PAG WHERE SEQUEN = '" + seq + "' AND (ATU_EM IS NULL OR CODFIL <> '001')"), "0");
    }
}

// "Parcelar" answered in the instalment dialog: the lines it gives become the instalments,
// and the saved rows add up to the purchase's total.
TEST_F(CaminhosGravacao, ParcelasDoDialogoDeParcelamento)
{
    NovaCompra("9713");
    Item("RC857", "10", "12,5");
    janela->rbNFFatura->click();
    ClicaAba(janela->pcNegocios, janela->tsParcelamentos);
    const QDate dia = dm->qrDin_Compra->FieldByName("DATCMP").AsDate();
    QString total;
    DefineAcaoParcelamento([&](TfrmParcela& d) {
        total = d.VLRTOT->text();
        EXPECT_EQ(d.DATPAR->date(), dia);
        d.DATPAR->setDate(dia.addDays(30));
        d.QTDPAR->setValue(3);
        d.INTDIA->setValue(30);
        d.ck_datfix->setChecked(false);
        d.TIPCLC->setCurrentIndex(cpSemArredondamento);
        d.PREPAR->setCurrentIndex(0);
        d.RESPAR->setCurrentIndex(rpUltimaParcela);
        d.btOk->click();
    });
    janela->btSugereParcela->click();
    DefineAcaoParcelamento(nullptr);
    EXPECT_EQ(total, QStringLiteral("125,00")) << Vistas();
    ASSERT_EQ(dm->PagCompra->RecordCount(), 3) << Vistas();
    mensagens.clear();
    Ok();
    const QString seq = Sequencia("9713");
    ASSERT_FALSE(seq.isEmpty()) << Vistas();
    EXPECT_EQ(Valor("SELECT string_agg(NUMPAR || ':' || VLRPAR::numeric(9,2) || ':' || TO_CHAR(DATVEN, 'DD/MM/YYYY'), '|'"
                    " ORDER BY NUMPAR) FROM ZV_PAG WHERE " + Chave(seq)),
              QStringLiteral(" 1:41.00:%1| 2:41.00:%2| 3:43.00:%3")
                  .arg(dia.addDays(30).toString("dd/MM/yyyy"), dia.addDays(60).toString("dd/MM/yyyy"),
                       dia.addDays(90).toString("dd/MM/yyyy"))
                  .toStdString());
}

// A cost centre added to the account's default split and the percentages typed: the rows
// are written with the header's branch, key and note kind.
TEST_F(CaminhosGravacao, RateioDeCentroDeCustoDigitado)
{
    NovaCompra("9721", "200,00");
    Item("RC857", "16", "12,5");
    ClicaAba(janela->pcNegocios, janela->tsRateios);
    ASSERT_EQ(dm->qrDin_CentroDeCusto->RecordCount(), 2) << Vistas();
    janela->btInsereCentroDeCusto->click();
    DigitaCelula(janela->GridCentroDeCusto, 2, "CODCUS", QStringLiteral("3"));
    const char* percentuais[] = {"50", "30", "20"};
    for (int i = 0; i < 3; ++i)
        DigitaCelula(janela->GridCentroDeCusto, i, "VIRTUAL", QString::fromLatin1(percentuais[i]));
    mensagens.clear();
    Ok();
    const QString seq = Sequencia("9721");
    ASSERT_FALSE(seq.isEmpty()) << Vistas();
    const std::string tipnot = Valor("SELECT TIPNOT FROM ZV_COM WHERE " + Chave(seq));
    EXPECT_EQ(Valor("SELECT string_agg(TRIM(CODCUS::text) || ':' || VLRRAT::numeric(9,2) || ':' || TIPNOT, '|' ORDER BY CODCUS)"
                    " FROM ZV_CUS WHERE " + Chave(seq)),
              "1:100.00:" + tipnot + "|2:60.00:" + tipnot + "|3:40.00:" + tipnot);
}

// A normal note hands its grade items this purchase; a complementary one (finality 2) leaves
// them naming the purchase they had.
TEST_F(CaminhosGravacao, NotaComplementarNaoMexeNaGrade)
{
    struct Caso {
        const char* nota;
        const char* finalidade;
        bool carrega;
    } casos[] = {{"9731", "2", false}, {"9732", "1", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nota);
        Sql("UPDATE zelvar.ZV_GRA SET FILCOM = '001', SEQCOM = '    123456', PRECOM = 7 WHERE FILMAT = '001' AND CODMAT = '  857'");
        NovaCompra(c.nota);
        Item("RC857", "10", "12,5");
        ClicaAba(janela->pcdados, janela->tsFiscais);
        const int k = janela->DBFINNFE->findData(QString::fromLatin1(c.finalidade));
        ASSERT_GE(k, 0);
        Escolhe(janela->DBFINNFE, k);
        QApplication::processEvents();
        ASSERT_EQ(dm->qrDin_Compra->FieldByName("FINNFE").AsString(), c.finalidade);
        Ok();
        const QString seq = Sequencia(c.nota);
        ASSERT_FALSE(seq.isEmpty()) << Vistas();
        EXPECT_EQ(Valor("SELECT FILCOM || SEQCOM || ':' || PRECOM::numeric(9,2) FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '  857'"),
                  c.carrega ? ("001" + seq + ":12.50").toStdString() : "001    123456:7.00");
    }
}

// F6 on a settled purchase: without payables it is cancelled; with a payable it stays as it
// is and nothing is said.
TEST_F(CaminhosGravacao, CancelaCompraQuitada)
{
    struct Caso {
        const char* nome;
        const char* sql;
        const char* situacao;
    } casos[] = {
        {"sem títulos", "DELETE FROM zelvar.ZV_PAG WHERE SEQUEN = '    700001'", "D"},
        {"com títulos",
         "INSERT INTO zelvar.ZV_PAG (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST) VALUES"
         " ('001', '    700001', ' 1', ' 0', '2026-12-21', 150.00, 'A')",
         "Q"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(QStringLiteral("UPDATE zelvar.ZV_COM SET FLGEST = 'Q' WHERE SEQUEN = '    700001';") + QString::fromUtf8(c.sql));
        Chaves("7001");
        ASSERT_TRUE(janela->btDesativa->isEnabled());
        mensagens.clear();
        Tecla(janela->edQtdTot, Qt::Key_F6);
        EXPECT_EQ(Vistas(), "");
        EXPECT_EQ(dm->qrDin_Compra->FieldByName("FLGEST").AsString().toStdString(), c.situacao);
        EXPECT_EQ(janela->btDesativa->text(), QLatin1String(c.situacao) == QLatin1String("D") ? "&Ativa" : "&Cancela");
        Fecha();
    }
}

// Purchases saved one after the other in the same window: the cancelled-cost flag of a stored
// purchase reactivated before its save, and the NCM and referenced note typed in a new one,
// do not reach the purchase saved after them.
TEST_F(CaminhosGravacao, DuasComprasNaMesmaJanela)
{
    const QString chave = QStringLiteral("35261100000000000191550010000097421000000011");
    Sql(QStringLiteral("INSERT INTO zelvar.ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, FLGEST, CHAVEA,"
                       " FINNFE, VLRLIQ) VALUES ('001', '    974201', '001', '   999', '1', '     9742', 'F', 'A', '%1', '1', 50)")
            .arg(chave));
    // The first: the stored purchase cancelled and reactivated, saved as it was.
    Chaves("7001");
    janela->btDesativa->click();
    janela->btDesativa->click();
    ASSERT_TRUE(janela->EstornaCustos);
    Ok();
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_COM WHERE SEQUEN = '    700001'"), "A") << Vistas();
    // The second: a new purchase with an NCM typed and a referenced note.
    NovaCompra("9741");
    Item("RC861", "3", "5");
    DigitaCelula(janela->gd_Produtos, 0, "CODNCM", QStringLiteral("96081000"));
    ClicaAba(janela->pcNegocios, janela->tsReferencias);
    janela->btIncluirNotaReferencia->click();
    {
        QWidget* editor = EditaCelula(janela->gd_Referencias, 0, "VIRTUAL");
        ASSERT_NE(editor, nullptr);
        auto* ed = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
        ASSERT_NE(ed, nullptr);
        Teclas(ed, chave);
        ConfirmaCelula(janela->gd_Referencias, editor);
        QApplication::processEvents();
    }
    ASSERT_EQ(dm->qr_COMXCOM->RecordCount(), 1) << Vistas();
    Ok();
    const QString primeira = Sequencia("9741");
    ASSERT_FALSE(primeira.isEmpty()) << Vistas();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COMXCOM WHERE FILDOC = '001' AND SEQDOC = '" + primeira + "'"), "1");
    EXPECT_EQ(Valor("SELECT CODNCM FROM ZV_PRO WHERE FILMAT = '001' AND CODMAT = '  861'"), "96081000");
    // Someone else changes the product's NCM; the third purchase, of the same product with
    // its NCM untouched, leaves it, takes no reference and gives no cost back.
    Sql("UPDATE zelvar.ZV_PRO SET CODNCM = '39269090' WHERE FILMAT = '001' AND CODMAT = '  861';"
        "UPDATE zelvar.ZV_GRA SET CODNCM = '39269090' WHERE FILMAT = '001' AND CODMAT = '  861'");
    const std::string grade = Valor(GradeDaCamisa);
    NovaCompra("9743");
    Item("RC861", "2", "5");
    Ok();
    const QString segunda = Sequencia("9743");
    ASSERT_FALSE(segunda.isEmpty()) << Vistas();
    EXPECT_EQ(Valor("SELECT CODNCM FROM ZV_PRO WHERE FILMAT = '001' AND CODMAT = '  861'"), "39269090");
    EXPECT_EQ(Valor("SELECT string_agg(DISTINCT CODNCM, ',') FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '  861'"), "39269090");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_COMXCOM WHERE FILDOC = '001' AND SEQDOC = '" + segunda + "'"), "0");
    EXPECT_EQ(Valor(GradeDaCamisa), grade);
}

namespace {
// A new purchase that passes every check, typed whole: note 1/9751, state SP, CFOP 1102,
// species, one volume, net value 110,01 with a freight of 10,01, one instalment of the whole,
// two pens of 60,00 and 40,00 (CST 90, ICMS 18 %, PIS/COFINS 70).
class ChecagensReais : public CaminhosGravacao {
protected:
    void SetUp() override
    {
        CaminhosGravacao::SetUp();
        DefineValidacaoCompra(nullptr);
        DefineAutorizadorPermissoes([this](QString& filial, QString& codigo, QString& permissoes, int permissao, bool supervisor) {
            autorizacoes << QString::number(permissao);
            filial = QStringLiteral("001");
            codigo = QStringLiteral("7");
            permissoes = QString(1000, QLatin1Char('S'));
            return 0;
        });
        DefineAutorizador([this](QString& filial, QString& codigo, int permissao, bool supervisor) {
            autorizacoes << QString::number(permissao);
            filial = QStringLiteral("001");
            codigo = QStringLiteral("8");
            return 0;
        });
        // The supplier does not update costs; the pen has no product x supplier row yet, an
        // earlier replacement cost of 10,00 and a last price of 10,00.
        Sql("UPDATE zelvar.ZV_CLI SET ATUCUS = 'F', FLGTIP = 1, SIMPLE = 'F' WHERE FILCLI = '001' AND CODCLI = '   401';"
            "DELETE FROM zelvar.ZV_DXG WHERE FILMAT = '001' AND CODMAT = '  857';"
            "DELETE FROM zelvar.ZV_PXF WHERE FILMAT = '001' AND CODMAT = '  857' AND FILFOR = '001' AND CODFOR = '   401';"
            "UPDATE zelvar.ZV_GRA SET CUSREP = 10, PRECOM = 10 WHERE FILMAT = '001' AND CODMAT = '  857';"
            "UPDATE zelvar.ZV_CFG SET VARCUS = 'G', VARIACAO_CUSTO = 10;"
            // The pen's single size as an item of a size subdivision.
            "INSERT INTO zelvar.ZV_SUB (CODSUB, CODITE, NOMITE) VALUES (1, '0', 'ÚNICO')");
    }
    void DigitaCompra(const char* nota)
    {
        Chaves(nota);
        ASSERT_EQ(ModoCompra, "I");
        ClicaAba(janela->pcdados, janela->tsFiscais);
        ASSERT_NO_FATAL_FAILURE(EscolheUF("SP"));
        ASSERT_NO_FATAL_FAILURE(EscolheCFOPCabecalho("1102"));
        DigitaESai(janela->edEspecie, QStringLiteral("NFE"));
        DigitaESai(janela->edNumVol, QStringLiteral("1"));
        ClicaAba(janela->pcNegocios, janela->tsTotais);
        DigitaESai(janela->edValorLiq, QStringLiteral("110,01"));
        DigitaESai(janela->EDVLRFRE, QStringLiteral("10,01"));
        ClicaAba(janela->pcNegocios, janela->tsParcelamentos);
        janela->btIncluiParcela->click();
        const QDate vencimento = dm->qrDin_Compra->FieldByName("DATCMP").AsDate().addDays(30);
        DigitaCelula(janela->GridParcelas, 0, "DATVEN", vencimento.toString(QStringLiteral("ddMMyyyy")));
        DigitaCelula(janela->GridParcelas, 0, "VLRPAR", QStringLiteral("110,01"));
        ClicaAba(janela->Fichario, janela->FichaProdutos);
        TZGrade* g = janela->gd_Produtos;
        for (const char* unitario : {"60", "40"}) {
            janela->btIncluiItem->click();
            const int linha = dm->qr_Produto->RecNo() - 1;
            DigitaCelula(g, linha, "REFPRO", QStringLiteral("RC857"));
            DigitaCelula(g, linha, "QTDCOM", QStringLiteral("1"));
            DigitaCelula(g, linha, "VLRITE_UNI", QString::fromLatin1(unitario));
            EscolheCelula(g, linha, "DESORI", QStringLiteral("0"));
            EscolheCelula(g, linha, "CODCST", QStringLiteral("90"));
            EscolheCelula(g, linha, "CODCSTDIF", QStringLiteral("90"));
            EscolheCelula(g, linha, "DESDOM", QStringLiteral("0 - Tributado"));
            DigitaCelula(g, linha, "ICMITE", QStringLiteral("18"));
            EscolheCelula(g, linha, "SITPIS", QStringLiteral("70"));
            EscolheCelula(g, linha, "SITCOF", QStringLiteral("70"));
        }
        ASSERT_EQ(dm->qr_Produto->RecordCount(), 2) << Vistas();
        // The buyer updates costs although the supplier does not.
        ClicaAba(janela->Fichario, janela->FichaGeral);
        ASSERT_FALSE(janela->cbAtuCus->isChecked());
        janela->cbAtuCus->click();
        QApplication::processEvents();
        ASSERT_EQ(dm->qrDin_Compra->FieldByName("ATUCUS").AsString(), "T");
    }
    // OK with every window of the checks answered as a buyer who goes on: the message list
    // confirmed, the tax summary taken (F12), the products to link confirmed.
    void OkComJanelas()
    {
        QTimer vigia;
        vigia.setInterval(15);
        QObject::connect(&vigia, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (auto* m = qobject_cast<TFrmMensagem*>(w)) {
                janelas << QStringLiteral("lista: ") + m->re_Mensagem->toPlainText();
                m->bt_Confirmar->click();
            } else if (auto* r = qobject_cast<TfrmResumoTrib*>(w)) {
                janelas << QStringLiteral("resumo");
                Tecla(r->gd_resumo, Qt::Key_F12);
            } else if (auto* p = qobject_cast<TfrmProdXFor*>(w)) {
                janelas << QStringLiteral("produtos");
                p->btOk->click();
            }
        });
        vigia.start();
        Ok();
        vigia.stop();
    }
    QStringList autorizacoes, janelas;
};
} // namespace

// The real checks in front of the save: the cost-update mismatch authorised by a supervisor
// (233) becomes an authorisation row of kind 68 stamped with the purchase, the supplier and
// that supervisor (not the one who later let the cost variation through, 360); the product
// confirmed for the supplier gets its product x supplier row; after the commit the items
// whose replacement cost moved beyond 10 % are reported.
TEST_F(ChecagensReais, AutorizacaoVinculoEVariacaoDeCusto)
{
    DigitaCompra("9751");
    if (HasFatalFailure())
        return;
    OkComJanelas();
    const QString seq = Sequencia("9751");
    ASSERT_FALSE(seq.isEmpty()) << Vistas() << " " << janelas.join('|').toStdString();
    EXPECT_EQ(janelas.filter(QStringLiteral("lista")).join('|').toStdString(), "");
    EXPECT_TRUE(janelas.contains(QStringLiteral("produtos"))) << janelas.join('|').toStdString();
    EXPECT_EQ(autorizacoes.join(',').toStdString(), "233,360");
    // The authorisation row.
    EXPECT_EQ(Valor("SELECT string_agg(CODFIL || '|' || FILCOM || '|' || SEQCOM || '|' || FILCLI || '|' || CODCLI || '|' || FILUSU"
                    " || '|' || TRIM(CODUSU) || '|' || TIPAUT || '|' || MODULO || '|' || (DATOPE IS NOT NULL) || '|'"
                    " || (SEQUEN IS NOT NULL), ',') FROM ZV_AUT WHERE SEQCOM = " + seq.trimmed()),
              ("001|001|" + seq.trimmed() + "|001|   401|001|7|68|VQ|true|true").toStdString());
    // The product x supplier row.
    EXPECT_EQ(Valor("SELECT string_agg(CODCOR || '/' || CODTAM || ':' || TIPFOR || ':' || COALESCE(ULTBAS, -1)::numeric(9,2), ',')"
                    " FROM ZV_PXF WHERE FILMAT = '001' AND CODMAT = '  857' AND FILFOR = '001' AND CODFOR = '   401'"),
              "0/0:F:0.00");
    // The variation warning, after the commit.
    const QStringList aviso =
        mensagens.filter(QStringLiteral("Aviso: O Custo dos produtos abaixo tiveram variação acima do permitido que é de 10%:\r\n"));
    ASSERT_EQ(aviso.size(), 1) << Vistas();
    EXPECT_TRUE(aviso[0].contains(QStringLiteral("\r\nProduto 1 - Custo Reposição Anterior: R$10 - Custo Reposição Atual: R$")))
        << aviso[0].toStdString();
    EXPECT_TRUE(aviso[0].contains(QStringLiteral("\r\nProduto 2 - Custo Reposição Anterior: R$10 - Custo Reposição Atual: R$")))
        << aviso[0].toStdString();
    EXPECT_FALSE(janela->CompraAberta);
}

// The kind of cost variation is found wrong only after the commit (set by another station
// while the purchase was written): its error is shown and the purchase stands.
TEST_F(ChecagensReais, TipoDeVariacaoInvalidoDepoisDoCommit)
{
    Sql("CREATE FUNCTION zelvar.TESTE_TROCA_VARCUS() RETURNS trigger AS $$"
        " BEGIN UPDATE zelvar.ZV_CFG SET VARCUS = 'X'; RETURN NEW; END $$ LANGUAGE plpgsql;"
        "CREATE TRIGGER TESTE_TROCA_VARCUS AFTER INSERT ON zelvar.ZV_COM FOR EACH ROW EXECUTE FUNCTION zelvar.TESTE_TROCA_VARCUS();");
    DigitaCompra("9752");
    if (HasFatalFailure())
        return;
    OkComJanelas();
    const QString seq = Sequencia("9752");
    ASSERT_FALSE(seq.isEmpty()) << Vistas();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_ICO WHERE " + Chave(seq)), "2");
    EXPECT_EQ(mensagens.filter(QStringLiteral("Aviso: Valor inválido para o tipo de variação de custo: 'X'.")).size(), 1) << Vistas();
    EXPECT_TRUE(mensagens.filter(QStringLiteral("O Custo dos produtos abaixo")).filter(QStringLiteral("Aviso")).isEmpty()) << Vistas();
    EXPECT_FALSE(janela->CompraAberta);
}

// The branch's PIS and COFINS rates (1,65 and 7,6) reach a purchase typed by hand and a
// stored one alike: an item given CST 50 takes them and its values, on screen and saved.
TEST_F(CaminhosGravacao, PISCOFINSDaFilialNaCompraDigitadaENaGuardada)
{
    NovaCompra("9751");
    Item("RC857", "1", "125");
    EXPECT_DOUBLE_EQ(dm->qrDin_Compra->FieldByName("COMPIS").AsFloat(), 1.65);
    EXPECT_DOUBLE_EQ(dm->qrDin_Compra->FieldByName("COMCOF").AsFloat(), 7.6);
    EscolheCelula(janela->gd_Produtos, 0, "SITPIS", QStringLiteral("50"));
    const auto item = [this](const char* c) { return dm->qr_Produto->FieldByName(QString::fromLatin1(c)).AsFloat(); };
    EXPECT_EQ(dm->qr_Produto->FieldByName("SITCOF").AsString().trimmed(), "50");
    EXPECT_DOUBLE_EQ(item("PERPIS"), 1.65);
    EXPECT_NEAR(item("VLRPIS"), 2.0625, 1e-9);
    EXPECT_DOUBLE_EQ(item("PERCOF"), 7.6);
    EXPECT_NEAR(item("VLRCOF"), 9.5, 1e-9);
    Ok();
    const QString digitada = Sequencia("9751");
    ASSERT_FALSE(digitada.isEmpty()) << Vistas();
    EXPECT_EQ(Valor("SELECT SITPIS || ' ' || PERPIS::numeric(6,2) || ' ' || VLRPIS::numeric(12,2) || ' ' || SITCOF || ' '"
                    " || PERCOF::numeric(6,2) || ' ' || VLRCOF::numeric(12,2) FROM ZV_ICO WHERE " + Chave(digitada)),
              "50 1.65 2.06 50 7.60 9.50");

    // The stored purchase opened by its keys: the header has the branch's rates and nothing
    // to save for it; its item, without rates of its own, takes them with its CST.
    Sql("UPDATE zelvar.ZV_ICO SET SITPIS = NULL, SITCOF = NULL, PERPIS = 0, PERCOF = 0, VLRPIS = 0, VLRCOF = 0"
        " WHERE SEQUEN = '    700001'");
    Chaves("7001");
    ASSERT_EQ(ModoCompra, "E");
    EXPECT_DOUBLE_EQ(dm->qrDin_Compra->FieldByName("COMPIS").AsFloat(), 1.65);
    EXPECT_DOUBLE_EQ(dm->qrDin_Compra->FieldByName("COMCOF").AsFloat(), 7.6);
    EXPECT_FALSE(dm->AlteracoesPendentes()) << "the rates are the branch's, not a change of the purchase";
    ClicaAba(janela->Fichario, janela->FichaProdutos);
    EscolheCelula(janela->gd_Produtos, 0, "SITPIS", QStringLiteral("50"));
    const double base = item("BASPIS");
    EXPECT_GT(base, 0);
    EXPECT_DOUBLE_EQ(item("PERPIS"), 1.65);
    EXPECT_NEAR(item("VLRPIS"), base * 0.0165, 1e-9);
    EXPECT_DOUBLE_EQ(item("PERCOF"), 7.6);
    EXPECT_NEAR(item("VLRCOF"), base * 0.076, 1e-9);
}
