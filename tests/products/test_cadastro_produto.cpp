// The product register driven as a buyer uses it, on the demo products: a short code typed
// loads the product with every tab's stored rows and the tax rows completed per branch
// state and city (in the cache only), Novo takes the next code with the defaults, the
// deactivation marks the grade items and undo drops it, the exchange rules and the
// permissions lock what they must. The rules without a database are checked on their own.
#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVFAchaBase.h"
#include "ZVFDUPRO.h"
#include "ZVNavegadorDescricao.h"
#include "ZVTesteControles.h"
#include "ZVTestDb.h"
#include "ZVTesteGrades.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMascaraCampo.h"
#include "ZVUMensagem.h"
#include "ZVUProduto.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "Zvfcdpro.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

TEST(RegrasProduto, CodigoArmazenadoComBrancosAEsquerda)
{
    const QList<QPair<QString, QString>> casos{
        {"12", "   12"}, {" 174 ", "  174"}, {"99999", "99999"}, {"", ""}, {"   ", ""}};
    for (const auto& [digitado, esperado] : casos)
        EXPECT_EQ(CodigoProdutoArmazenado(digitado), esperado) << digitado.toStdString();
    EXPECT_EQ(SequenciaClassificacaoArmazenada("7"), QStringLiteral("         7"));
    EXPECT_EQ(CodigoProdutorArmazenado(" 9"), QStringLiteral("     9"));
}

TEST(RegrasProduto, GuardasDoItemDeGradeNaOrdem)
{
    struct Caso {
        bool vazia;
        QVariant cor, tam;
        QString esperado;
    };
    const QList<Caso> casos{
        {true, QVariant(), QVariant(), "É necessário pelo menos um item de grade cadastrado !"},
        {true, 1, 1, "É necessário pelo menos um item de grade cadastrado !"},
        {false, QVariant(), QVariant(), "Informe a divisão do item de grade atual !"},
        {false, 3, QVariant(), "Informe a sub-divisão do item de grade atual !"},
        {false, 3, 0, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(GuardaItemGrade(c.vazia, c.cor, c.tam), c.esperado);
}

TEST(RegrasProduto, DescontoSemValorNemTipoDizAsDuasLinhas)
{
    EXPECT_EQ(ErrosDesconto(QVariant(), QVariant()), QStringLiteral("Informe o desconto!\rInforme o tipo de desconto!\r"));
    EXPECT_EQ(ErrosDesconto(QStringLiteral(" "), 1), QStringLiteral("Informe o desconto!\r"));
    EXPECT_EQ(ErrosDesconto(5, QVariant()), QStringLiteral("Informe o tipo de desconto!\r"));
    EXPECT_EQ(ErrosDesconto(5, 1), QString());
}

TEST(RegrasProduto, LegendasEMensagens)
{
    EXPECT_EQ(LegendaMargem(4, 30), QStringLiteral("Margem 05: 30%"));
    EXPECT_EQ(LegendaMargem(11, QStringLiteral("12.5")), QStringLiteral("Margem 12: 12.5%"));
    EXPECT_EQ(DicaDesativacao(false), QStringLiteral("Desativa o registro. Via teclado use F6"));
    EXPECT_EQ(DicaDesativacao(true), QStringLiteral("Ativa o registro. Via teclado use F6"));
    EXPECT_EQ(MensagemProdutoAuxiliar(), QStringLiteral("O \"Produto Auxiliar de uso interno\" não pode ser alterado."));
    EXPECT_TRUE(EhProdutoAuxiliar("001", "175", "001", "  175"));
    EXPECT_FALSE(EhProdutoAuxiliar("002", "175", "001", "  175"));
    EXPECT_FALSE(EhProdutoAuxiliar("001", "", "001", ""));
}

class CadastroProduto : public ZVDatabaseTest {
protected:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // A second branch in São Paulo under the special regime, in another city.
        Conexao()->ExecSQL("INSERT INTO TD_FIL (CODFIL, NOMFIL, FILATI, UFLOJA, CODCID, REGESP) "
                           "VALUES ('004', 'Loja Especial', 'T', 'SP', '     3', '1')");
    }
    void SetUp() override
    {
        mensagens.clear();
        perguntas.clear();
        resposta = idYes;
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                return resposta;
            }
            mensagens << m.mensagem;
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        Conexao()->ExecSQL("DELETE FROM ZV_IED");
        Conexao()->ExecSQL("UPDATE ZV_CFG SET FILMAT_AUX = '001', CODMAT_AUX = '005099'");
        dm = std::make_unique<TdmProduto>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            resposta = idNo;
            janela->close();
        }
        // The windows go before the data module they show.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
    }
    TfrmProduto* Abre()
    {
        janela = new TfrmProduto(nullptr, dm.get());
        janela->show();
        return janela;
    }
    // The code typed and confirmed with Enter.
    void Digita(const QString& codigo) { ZVControles::DigitaEConfirma(janela->EditCodigo, codigo); }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // Typed and left for the next control, as a person does.
    static void Sai(QLineEdit* e, const QString& texto)
    {
        e->setText(texto);
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &saida);
    }
    // OK checks the product before it saves: the demo blouse gets what the checks require
    // (taxes of every branch state, classes, NCM, units).
    void ProdutoPassaNasVerificacoes()
    {
        for (const char* sql :
             {"UPDATE ZV_CFG SET OBRIGA_CODEAN = 'F', PATIPOREF = '0'",
              "UPDATE ZV_PRO SET SITIPI = '3', SITPIS = '01', SITCOF = '01', CODENQ = '999', ARRTRU = 'A', CODRGC = 0, "
              "CODCTR = 0, DEPART = 0, CLASS1 = 0, CLASS2 = 0, CLASS3 = 0, CLASS4 = 0, ETIQUE = 0, CLSXYZ = 1, CLSABC = 1, "
              "BRINDE = 0, CODSAZ = 0, MONTAR = 'F', CODFPS = '00', CODNCM = '61051000', CODIMG = 0, ESTCHE = 0, RESIPI = 0, "
              "RESIRR = 0, ORIPRO = '0', TIPPRO = '0' WHERE CODMAT = '  174'",
              "UPDATE ZV_GRA SET UNIDAD = 'UN', UNIFOR = 'UN', VALCON = 1 WHERE CODMAT = '  174'",
              "DELETE FROM ZV_IUF WHERE CODMAT = '  174'",
              "INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB) SELECT DISTINCT '001', '  174', "
              "UFLOJA, COALESCE(REGESP, '0'), 1, '0', 'R' FROM TD_FIL WHERE UFLOJA IS NOT NULL"})
            Conexao()->ExecSQL(QString::fromUtf8(sql));
    }
    QString Campo(TZQuery* ds, const char* nome) { return ds->FieldByName(QString::fromLatin1(nome)).AsString(); }

    std::unique_ptr<TdmProduto> dm;
    QPointer<TfrmProduto> janela;
    QStringList mensagens, perguntas;
    int resposta = idYes;
};

TEST_F(CadastroProduto, CodigoCurtoCarregaOProdutoComAsLinhasDeCadaAba)
{
    Abre();
    Digita("174");
    ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->EditCodigo->text(), QStringLiteral("  174"));
    EXPECT_EQ(janela->edDESMAT->text(), QStringLiteral("BLUSA SOCIAL"));
    EXPECT_FALSE(janela->EditCodigo->isEnabled());
    EXPECT_FALSE(janela->btNovo->isEnabled());
    EXPECT_TRUE(janela->btOk->isEnabled());

    EXPECT_EQ(dm->Grade->RecordCount(), 3);
    EXPECT_EQ(janela->grItens->model()->rowCount(), 3);
    EXPECT_EQ(dm->Preco->RecordCount(), 3);
    // The two rows of kind 1 and the main stock row (kind 0) the database keeps for each
    // item in each branch.
    EXPECT_EQ(dm->qr_Estoque->RecordCount(),
              2 + Valor("SELECT COUNT(*) FROM ZV_SAL WHERE CODMAT = '  174' AND CODMUL = 0").toInt());
    EXPECT_EQ(dm->RefVenda->RecordCount(), 1);
    EXPECT_EQ(dm->Kit->RecordCount(), 0);
    EXPECT_EQ(dm->Filial->FieldByName("NOMFIL").AsString(), QStringLiteral("Matriz"));
    QStringList margens;
    for (int i = 0; i < janela->DBLUCSUB->count(); ++i)
        margens << janela->DBLUCSUB->itemText(i);
    EXPECT_EQ(margens, (QStringList{"Margem 01: 30%", "Margem 02: 42.5%"}));
    EXPECT_EQ(janela->ReferenciasCarregadas(), (QStringList{"PR174-BR-P", "PR174-BR-M", "PR174-AZ-P"}));
    // Line breaks of the online-store text come as blanks.
    EXPECT_EQ(janela->DescricaoWebCarregada(), QStringLiteral("<p>Blusa social</p>  <p>100% algodão</p>"));
    EXPECT_EQ(janela->wbDescricao->Html(), janela->DescricaoWebCarregada());
    EXPECT_TRUE(janela->wbDescricao->toPlainText().contains(QStringLiteral("100% algodão")));
    // Picture paths of the personalised grade columns use backslashes.
    EXPECT_EQ(Campo(dm->GradeTP, "FIGURA"), QStringLiteral("fotos\\camisa\\branca.jpg"));
    // Display formats of the load; the sale price takes its decimals from the configuration.
    EXPECT_EQ(dm->Produto->FieldByName("VALCON").DisplayFormat, MontaFormatoNumerico(14, 4, false, 0));
    EXPECT_EQ(dm->Grade->FieldByName("VALCON").DisplayFormat, MontaFormatoNumerico(14, 4, false, 0));
    EXPECT_EQ(dm->Preco->FieldByName("PRECOV").DisplayFormat,
              MontaFormatoNumerico(12, Valor("SELECT CKPAPREDEC FROM ZV_CFG").toInt(), false, 0));

    // One state-tax row per state and regime of the branches: SP stored, SP special and PR
    // added with the defaults; one city row per branch city.
    QStringList estados;
    for (dm->qrIUF->First(); !dm->qrIUF->Eof(); dm->qrIUF->Next())
        estados << Campo(dm->qrIUF, "ESTADO") + Campo(dm->qrIUF, "REGESP") + "=" + Campo(dm->qrIUF, "NOMEST") + "/"
                       + Campo(dm->qrIUF, "CALSUB") + Campo(dm->qrIUF, "REDICM") + Campo(dm->qrIUF, "RESICM");
    estados.sort();
    EXPECT_EQ(estados, (QStringList{"PR0=PR/DT0", "SP0=SP/RT1", "SP1=SP (Especial)/DT0"}));
    EXPECT_EQ(dm->qrIMU->RecordCount(), 3);
    EXPECT_TRUE(dm->qrIUF->UpdatesPending());
    // Nothing reached the database.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IUF WHERE CODMAT = '  174'").toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IMU WHERE CODMAT = '  174'").toInt(), 0);
    // Every page's columns titled for a person, none by its field's name.
    EXPECT_EQ(ZVGrades::GradesIlegiveis(janela), QStringList{});
}

TEST_F(CadastroProduto, BuscaDeProdutoCarregaOEscolhidoECanceladaDevolveOBotao)
{
    Abre();
    int dialogos = 0;
    DefineRoteiroPesquisas([&dialogos](TfrmAchaBase& d) {
        ++dialogos;
        d.reject();
    });
    janela->btBusca->click();
    EXPECT_EQ(dialogos, 1);
    EXPECT_FALSE(janela->Editando());
    EXPECT_TRUE(janela->btBusca->isEnabled());

    DefineRoteiroPesquisas([&dialogos](TfrmAchaBase& d) {
        ++dialogos;
        d.Marca(QStringLiteral("ckREFBAS"));
        d.Digita(QStringLiteral("edREFBAS"), QStringLiteral("PR174"));
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_F12);
    });
    janela->btBusca->click();
    DefineRoteiroPesquisas(nullptr);
    EXPECT_EQ(dialogos, 2);
    ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    EXPECT_EQ(janela->EditCodigo->text(), QStringLiteral("  174"));
    EXPECT_EQ(janela->edDESMAT->text(), QStringLiteral("BLUSA SOCIAL"));
    EXPECT_FALSE(janela->btBusca->isEnabled());
    EXPECT_FALSE(janela->NovoProduto());
}

// The window's keys from the controls a person has the focus in: F4 on the branch combo
// searches a product (a combo would open its list), the code takes digits only, and on the
// "&Grade" page Ctrl+"." and Ctrl+"," move through the grade items as the navigator does,
// the items grid following.
TEST_F(CadastroProduto, TeclasDaJanelaENavegadorDaGrade)
{
    Abre();
    const auto tecla = [](QWidget* alvo, int codigo, Qt::KeyboardModifiers mod = Qt::NoModifier, const QString& texto = QString()) {
        QKeyEvent k(QEvent::KeyPress, codigo, mod, texto);
        QApplication::sendEvent(alvo, &k);
    };
    int dialogos = 0;
    DefineRoteiroPesquisas([&dialogos](TfrmAchaBase& d) {
        ++dialogos;
        d.reject();
    });
    tecla(janela->EditFilial, Qt::Key_F4);
    DefineRoteiroPesquisas(nullptr);
    EXPECT_EQ(dialogos, 1);

    janela->EditCodigo->clear();
    for (const QChar c : QStringLiteral("1a7x4"))
        tecla(janela->EditCodigo, Qt::Key_unknown, Qt::NoModifier, QString(c));
    EXPECT_EQ(janela->EditCodigo->text(), QStringLiteral("174"));
    Digita(janela->EditCodigo->text());
    ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();

    const auto referencia = [&] { return dm->Grade->FieldByName("REFPRO").AsString(); };
    dm->Grade->First();
    const QString primeira = referencia();
    // Only on the grade page.
    tecla(janela, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(referencia(), primeira);
    janela->pcGeral->setCurrentWidget(janela->tsGradePage);
    tecla(janela->cbGrade, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(referencia(), QStringLiteral("PR174-BR-M"));
    EXPECT_EQ(janela->grItens->currentIndex().row(), 1);
    tecla(janela, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(referencia(), primeira);
    EXPECT_EQ(janela->nvGradeAnterior->toolTip(), QStringLiteral("Via teclado use Ctrl+<"));
    EXPECT_EQ(janela->nvGradeProximo->toolTip(), QStringLiteral("Ctrl+>"));
}

// The grade toolbar's hide button flips the hiding of inactive items, says what a click
// will do, and the choice is remembered by the next window.
TEST_F(CadastroProduto, OcultarItensInativosPeloBotaoELembrado)
{
    Abre();
    if (janela->OcultaInativos())
        janela->bt_ocultar->click();
    Digita(QStringLiteral("174"));
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->bt_ocultar->toolTip(), QStringLiteral("Ocultar Itens Inativos"));
    dm->Grade->First();
    dm->Grade->Edit();
    dm->Grade->FieldByName("GRAATI").SetAsString("F");
    dm->Grade->Post();
    int ativos = 0;
    for (dm->Grade->First(); !dm->Grade->Eof(); dm->Grade->Next())
        ativos += dm->Grade->FieldByName("GRAATI").AsString() != QLatin1String("F");
    ASSERT_LT(ativos, dm->Grade->RecordCount());
    janela->bt_ocultar->click();
    EXPECT_TRUE(janela->OcultaInativos());
    EXPECT_EQ(janela->bt_ocultar->toolTip(), QStringLiteral("Exibir Itens Inativos"));
    EXPECT_EQ(dm->Grade->RecordCount(), ativos);
    resposta = idNo;
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(TIniFile(ObtemArquivoIni()).ReadBool(QStringLiteral("PRODUTOS"), QStringLiteral("OcultarGrade"), false));

    Abre();
    EXPECT_TRUE(janela->OcultaInativos());
    EXPECT_EQ(janela->bt_ocultar->toolTip(), QStringLiteral("Exibir Itens Inativos"));
    Digita(QStringLiteral("174"));
    janela->bt_ocultar->click();
    EXPECT_FALSE(janela->OcultaInativos());
    resposta = idNo;
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TIniFile(ObtemArquivoIni()).ReadBool(QStringLiteral("PRODUTOS"), QStringLiteral("OcultarGrade"), true));
}

TEST_F(CadastroProduto, KitMostraOSaldoDoComponente)
{
    Abre();
    Digita("176");
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(dm->Kit->RecordCount(), 1);
    EXPECT_EQ(Campo(dm->Kit, "REFPRO"), QStringLiteral("PR174-BR-P"));
    // The kit's own row of kind 1 in branch 001 (the main stock rows of every branch come too).
    ASSERT_TRUE(dm->qr_Estoque->Locate(QStringList{"CODFIL", "CODMUL"}, QVariantList{"001", 1}));
    const double esperado = Valor("SELECT SALDOKIT(TRUNC(CAST(AGORA() AS DATE)), GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, "
                                 "GRA.CODTAM, CAST('001' AS VARCHAR(3)), CAST(1 AS NUMERIC)) FROM ZV_GRA GRA "
                                 "WHERE GRA.CODMAT = '  176'").toDouble();
    EXPECT_GT(esperado, 0);
    EXPECT_DOUBLE_EQ(dm->qr_Estoque->FieldByName("QTDEST").AsFloat(), esperado);
}

TEST_F(CadastroProduto, ProdutoSemGradeTemAGradeConformeABalanca)
{
    for (const auto& [balanca, esperado] : QList<QPair<QString, QString>>{{"F", ""}, {"T", "0"}}) {
        Conexao()->ExecSQL("UPDATE ZV_PRO SET BALSIM = '" + balanca + "' WHERE CODMAT = '  175'");
        Abre();
        Digita("175");
        ASSERT_TRUE(janela->Editando());
        EXPECT_EQ(Campo(dm->Produto, "CODGRA"), esperado) << balanca.toStdString();
        // Tabs of grade items stay off without items.
        EXPECT_FALSE(janela->pcGrade->isTabEnabled(janela->pcGrade->indexOf(janela->tsTabelaPreco)));
        resposta = idYes;
        janela->btDesfaz->click();
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CadastroProduto, CodigoInexistenteEProdutoAuxiliarTerminamComSuasMensagens)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET CODMAT_AUX = '175'");
    const QList<QPair<QString, QString>> casos{
        {"999", "Código de produto inexistente, verifique."},
        {"175", "O \"Produto Auxiliar de uso interno\" não pode ser alterado."}};
    Abre();
    for (const auto& [codigo, mensagem] : casos) {
        mensagens.clear();
        Digita(codigo);
        EXPECT_FALSE(janela->Editando()) << codigo.toStdString();
        EXPECT_EQ(mensagens, QStringList{mensagem});
        EXPECT_TRUE(janela->EditCodigo->isEnabled());
    }
}

// A configuration row that cannot be read is told once, and the window still opens and
// loads, with no location mask and reference type 0.
TEST_F(CadastroProduto, ConfiguracaoIlegivelAvisaEAJanelaAbreComOsPadroes)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET MASK_LOCALI = '!LL.99;1;_', PATIPOREF = '2'");
    Conexao()->ExecSQL("ALTER TABLE ZV_CFG RENAME COLUMN PATIPOREF TO PATIPOREF_X");
    struct Volta {
        ~Volta() { Conexao()->ExecSQL("ALTER TABLE ZV_CFG RENAME COLUMN PATIPOREF_X TO PATIPOREF"); }
    } volta;
    // Every box with its title and kind (kept past the test for the window's closing).
    auto caixas = std::make_shared<std::vector<TMensagemMostrada>>();
    DefineRespostaMensagens([caixas](const TMensagemMostrada& m) {
        caixas->push_back(m);
        return m.tipo >= 3 ? int(idNo) : int(idOK);
    });
    Abre();
    ASSERT_EQ(caixas->size(), 1u);
    EXPECT_EQ(caixas->at(0).mensagem, QStringLiteral("Erro na abertura da tabela de configuração"));
    EXPECT_EQ(caixas->at(0).titulo, QStringLiteral("Erro"));
    EXPECT_EQ(caixas->at(0).tipo, 0);
    EXPECT_TRUE(janela->MascaraLocalizacao().isEmpty());
    EXPECT_EQ(janela->TipoReferencia(), 0);
    Digita("174");
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(caixas->size(), 1u);
    EXPECT_TRUE(MascaraEdicao(dm->Grade->FieldByName("LOCALI")).isEmpty());
}

TEST_F(CadastroProduto, NovoTomaOProximoCodigoComOsPadroes)
{
    Abre();
    janela->btNovo->click();
    ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->NovoProduto());
    const QString codigo = janela->EditCodigo->text();
    EXPECT_EQ(codigo.size(), 5);
    EXPECT_EQ(codigo.trimmed().toLongLong(), Valor("SELECT ULTCOD FROM ZV_COD WHERE FILCOD = '001' AND CODTAB = 'PRO'").toLongLong());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PRO WHERE CODMAT = '" + codigo + "'").toInt(), 0);
    EXPECT_EQ(dm->Produto->State(), TZDataSetState::dsInsert);
    EXPECT_EQ(Campo(dm->Produto, "REFBAS"), "001" + codigo.trimmed());
    EXPECT_EQ(janela->edREFBAS->text(), "001" + codigo.trimmed());
    for (const auto& [coluna, valor] : QList<QPair<const char*, QString>>{
             {"ARRTRU", "A"}, {"TIPPRO", "0"}, {"RETCOF", "T"}, {"CODGRA", "0"}, {"SITPIS", "01"}, {"CODFPS", "00"}})
        EXPECT_EQ(Campo(dm->Produto, coluna), valor) << coluna;
    EXPECT_EQ(dm->Produto->FieldByName("VALCON").AsFloat(), 1.0);
    EXPECT_TRUE(janela->bt_Duplicar->isEnabled());
    EXPECT_FALSE(janela->btNovo->isEnabled());
    // The new row is pending: undo asks before dropping it.
    janela->btDesfaz->click();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(perguntas, QStringList{"Foram alterados dados do produto. Deseja abandonar as alterações?"});
}

// A new product comes with the tax lists that offer one active entry chosen: the IPI rate
// of the product, the ICMS rate of the current state row (with its text) and the only
// reduction rule with its reductions; lists of more entries stay as they were.
TEST_F(CadastroProduto, NovoEscolheAsListasDeImpostosDeUmaSoEntrada)
{
    Conexao()->ExecSQL("UPDATE TD_IPI SET IPIATI = 'F' WHERE CODTAB <> 2");
    Conexao()->ExecSQL("UPDATE TD_ICM SET ICMATI = 'F' WHERE CODTAB <> 2");
    Conexao()->ExecSQL("DELETE FROM TD_IRE WHERE CODTAB <> 2");
    Abre();
    janela->btNovo->click();
    ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Campo(dm->Produto, "RESIPI"), QStringLiteral("2"));
    EXPECT_EQ(janela->cbRESIPI->currentText(), QStringLiteral("5%"));
    EXPECT_EQ(Campo(dm->qrIUF, "RESICM") + "|" + Campo(dm->qrIUF, "ICM_RESICM"), QStringLiteral("2|12%"));
    EXPECT_EQ(Campo(dm->qrIUF, "REDALI") + "|" + Campo(dm->qrIUF, "ICMSRE") + "|" + Campo(dm->qrIUF, "REDCON").section('.', 0, 0),
              QStringLiteral("2|12|7"));
    EXPECT_TRUE(dm->qrIUF->FieldByName("REDUC1").IsNull()) << "two active reductions: none chosen";
    // A product read again is left as stored.
    resposta = idYes;
    janela->btDesfaz->click();
    Digita("175");
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(Campo(dm->Produto, "RESIPI"), Valor("SELECT COALESCE(CAST(RESIPI AS TEXT), '') FROM ZV_PRO WHERE CODMAT = '  175'").toString());
}

TEST_F(CadastroProduto, DesativarMarcaOsItensEDesfazerNaoGravaNada)
{
    Abre();
    Digita("174");
    ASSERT_TRUE(janela->Editando());
    QStringList motivos;
    for (QAction* a : janela->pm_Desativa->actions())
        motivos << a->text();
    EXPECT_EQ(motivos, (QStringList{"Fora de linha", "Fornecedor descontinuou"}));
    janela->pm_Desativa->actions().first()->trigger();
    EXPECT_LT(dm->Produto->FieldByName("SIGNAT").AsFloat(), 0);
    EXPECT_EQ(Campo(dm->Produto, "CODINA"), QStringLiteral("1"));
    EXPECT_TRUE(janela->sbDesativadoPro->isVisibleTo(janela));
    EXPECT_EQ(janela->lb_Desativa->text(), QStringLiteral("(Fora de linha)"));
    EXPECT_EQ(janela->btDesativa->text(), QStringLiteral("  &Ativa  "));
    for (dm->Grade->First(); !dm->Grade->Eof(); dm->Grade->Next())
        EXPECT_EQ(Campo(dm->Grade, "GRAATI"), QStringLiteral("F"));

    resposta = idNo;
    janela->btDesfaz->click();
    EXPECT_TRUE(janela->Editando());
    resposta = idYes;
    janela->btDesfaz->click();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(perguntas.size(), 2);
    EXPECT_TRUE(janela->wbDescricao->Html().isEmpty());
    EXPECT_EQ(Valor("SELECT SIGNAT FROM ZV_PRO WHERE CODMAT = '  174'").toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA WHERE CODMAT = '  174' AND GRAATI = 'F'").toInt(), 1);
}

// F6 as a buyer presses it: the reasons menu drops down, a reason is chosen, every item
// becomes inactive and the current item's pages follow at once (read-only); F6 again
// (now "Ativa") brings product and items back.
TEST_F(CadastroProduto, F6DesativaPeloMenuEAtivaDeVolta)
{
    Abre();
    Digita("174");
    ASSERT_TRUE(janela->Editando());
    janela->pcGeral->setCurrentWidget(janela->tsGradePage);
    ASSERT_FALSE(janela->grItens->ReadOnly);
    const auto f6 = [&] {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
        QApplication::sendEvent(janela, &tecla);
    };
    bool menu = false;
    QTimer::singleShot(0, [&menu] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu = true;
            m->actions().first()->trigger();
            m->close();
        }
    });
    f6();
    EXPECT_TRUE(menu);
    EXPECT_LT(dm->Produto->FieldByName("SIGNAT").AsFloat(), 0);
    for (dm->Grade->First(); !dm->Grade->Eof(); dm->Grade->Next())
        EXPECT_EQ(Campo(dm->Grade, "GRAATI"), QStringLiteral("F"));
    dm->Grade->First();
    EXPECT_TRUE(janela->grItens->ReadOnly);

    f6();
    EXPECT_GT(dm->Produto->FieldByName("SIGNAT").AsFloat(), 0);
    for (dm->Grade->First(); !dm->Grade->Eof(); dm->Grade->Next())
        EXPECT_EQ(Campo(dm->Grade, "GRAATI"), QStringLiteral("T"));
    EXPECT_FALSE(janela->grItens->ReadOnly);
}

// Closing with a changed product asks; Cancel keeps the window as it was, No closes it
// without writing.
TEST_F(CadastroProduto, FecharComAlteracoesCancelarMantemENaoFechaSemGravar)
{
    Abre();
    Digita("174");
    ASSERT_TRUE(janela->Editando());
    Sai(janela->edDESMAT, QStringLiteral("BLUSA ALTERADA"));
    resposta = idCancel;
    EXPECT_FALSE(janela->close());
    ASSERT_FALSE(janela.isNull());
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("Foram alterados dados do produto. Deseja gravar as alterações antes de sair da tela?")});
    resposta = idNo;
    EXPECT_TRUE(janela->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO WHERE CODMAT = '  174'").toString(), QStringLiteral("BLUSA SOCIAL"));
}

TEST_F(CadastroProduto, RegrasDeIntercambioTravamNovoEAlteracao)
{
    Conexao()->ExecSQL("INSERT INTO ZV_IED (TABELA, INCLUI, ALTERA) VALUES ('PRO', 'F', 'F')");
    ProdutoPassaNasVerificacoes();
    Abre();
    EXPECT_FALSE(janela->btNovo->isEnabled());
    Digita("174");
    ASSERT_TRUE(janela->Editando());
    EXPECT_FALSE(janela->bt_Duplicar->isEnabled());
    EXPECT_FALSE(janela->btDesativa->isEnabled());
    EXPECT_FALSE(janela->edDESMAT->isEnabled());
    janela->btOk->click();
    EXPECT_TRUE(janela->edDESMAT->isEnabled());
}

TEST_F(CadastroProduto, DuplicarSalvaCopiaECarregaACopia)
{
    ProdutoPassaNasVerificacoes();
    Conexao()->ExecSQL("UPDATE ZV_CFG SET PATIPOREF = '2'");
    Abre();
    Digita("174");
    ASSERT_TRUE(janela->Editando());
    // No to the save question: nothing is saved and no dialog opens.
    resposta = idNo;
    janela->bt_Duplicar->click();
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("Para duplicar o produto é necessário salvá-lo. Deseja salvar?")});
    EXPECT_TRUE(janela->Editando());

    resposta = idYes;
    QString codigo;
    QTimer::singleShot(0, [&codigo] {
        TfrmDuplicaProduto* d = frmDuplicaProduto;
        ASSERT_TRUE(d && d->isVisible());
        codigo = PreencheEsquerda(QString::number(d->NovoCodigo()), QLatin1Char(' '), 5);
        d->ed_Refbas->setText(QStringLiteral("DUP174"));
        d->bt_Ok->click();
    });
    janela->bt_Duplicar->click();
    Conexao()->ExecSQL("UPDATE ZV_CFG SET PATIPOREF = '0'");
    ASSERT_FALSE(codigo.isEmpty()) << mensagens.join('|').toStdString();
    // The copy is loaded in the window.
    EXPECT_EQ(janela->EditCodigo->text(), codigo);
    EXPECT_EQ(janela->edDESMAT->text(), QStringLiteral("BLUSA SOCIAL"));
    EXPECT_EQ(Valor("SELECT REFBAS FROM ZV_PRO WHERE FILMAT = '001' AND CODMAT = '" + codigo + "'").toString(),
              QStringLiteral("DUP174"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '" + codigo + "'").toInt(), 3);
}

TEST_F(CadastroProduto, PrecosSoSeAlteramComAPermissao70)
{
    for (const bool permitido : {true, false}) {
        QString p(1000, QLatin1Char('S'));
        if (!permitido)
            p[69] = QLatin1Char('N');
        DefinePermissoesSessao(p);
        Abre();
        Digita("174");
        ASSERT_TRUE(janela->Editando());
        EXPECT_EQ(dm->Preco->FieldByName("PRECOV").ReadOnly, !permitido);
        EXPECT_TRUE(dm->Preco->FieldByName("FILMAT").ReadOnly);
        EXPECT_FALSE(dm->qr_Estoque->FieldByName("PTOPED").ReadOnly);
        EXPECT_TRUE(dm->qr_Estoque->FieldByName("QTDEST").ReadOnly);
        resposta = idNo;
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CadastroProduto, PaginasFechadasSemAsPermissoes288E379)
{
    // The shirt is the tax model of its NCM; the screwdriver is not.
    Conexao()->ExecSQL("INSERT INTO ZV_NCM (CODNCM, NOMNCM, FILMAT, CODMAT) VALUES ('61051000', 'BLUSAS', '001', '  174')");
    Conexao()->ExecSQL("UPDATE ZV_PRO SET CODNCM = '61051000' WHERE CODMAT = '  174'");
    QString p(1000, QLatin1Char('S'));
    p[287] = QLatin1Char('N');
    p[378] = QLatin1Char('N');
    DefinePermissoesSessao(p);
    Abre();
    Digita("174");
    ASSERT_TRUE(janela->Editando());
    EXPECT_TRUE(janela->ModeloNCM());
    janela->pcProduto->setCurrentWidget(janela->tsSugVender);
    EXPECT_EQ(mensagens, QStringList{"Usuário sem permissão \"288 - Acesso a sugerir ao vender\""});
    EXPECT_EQ(janela->pcProduto->currentWidget(), janela->tsCaracteristicas);

    mensagens.clear();
    janela->pcProduto->setCurrentWidget(janela->tsImpostos);
    EXPECT_EQ(mensagens, QStringList{"Este produto está definido como modelo de impostos para o NCM 61051000.\n"
                                     "Para editar os impostos você precisa da permissão \"379 - Definir modelo de impostos por NCM\""});
    for (QWidget* aba : {janela->tsFederais, janela->tsEstaduais, janela->tsMunicipais, janela->tsImpFornecedores})
        EXPECT_FALSE(janela->pcImpostos->isTabEnabled(janela->pcImpostos->indexOf(aba))) << aba->objectName().toStdString();

    // Another product: the tax pages open again, without a message.
    janela->btDesfaz->click();
    mensagens.clear();
    Digita("175");
    ASSERT_TRUE(janela->Editando());
    EXPECT_FALSE(janela->ModeloNCM());
    janela->pcProduto->setCurrentWidget(janela->tsImpostos);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->pcImpostos->isTabEnabled(janela->pcImpostos->indexOf(janela->tsEstaduais)));
}

TEST_F(CadastroProduto, ItemDependenteSemGradeERecusado)
{
    Abre();
    Digita("175");
    ASSERT_TRUE(janela->Editando());
    for (TZQuery* ds : {dm->Kit, dm->GradeTP, dm->RefVenda}) {
        mensagens.clear();
        try {
            ds->Append();
        } catch (const Exception&) {
        }
        EXPECT_EQ(mensagens, QStringList{"É necessário pelo menos um item de grade cadastrado !"}) << ds->Name.toStdString();
        EXPECT_EQ(ds->RecordCount(), 0);
    }
    // A supplier-tax row without supplier disappears when posted.
    dm->qrIFO->Append();
    try {
        dm->qrIFO->Post();
    } catch (const Exception&) {
    }
    EXPECT_EQ(dm->qrIFO->RecordCount(), 0);
}

TEST_F(CadastroProduto, ReferenciaBasicaComSuasTresMensagens)
{
    dm->AbreProduto("001", "  175");
    const QString camisa = QStringLiteral("O Produto \"BLUSA SOCIAL\" [001 -   174]");
    struct Caso {
        QString basica, grade, mensagem;
        bool limpa;
    };
    const QList<Caso> casos{
        {"PR174", "", camisa + " já utiliza a referência básica PR174\n\rUtilize outra referencia básica.", true},
        {"PR174-BR-M", "", camisa + " já utiliza a referência do produto [ PR174-BR-M ] .\n\rUtilize outra referencia básica.", true},
        {"", "PR174", camisa + " já utiliza a referência de grade [ PR174 ] como referência básica.\n\rUtilize outra referência de grade.", false},
        {"PR175", "", "", false},
        {"", "PR175", "", false},
        {"NOVA", "", "", false},
        {" ", " ", "", false},
    };
    for (const Caso& c : casos) {
        bool limpa = true;
        EXPECT_EQ(dm->ValidaReferenciaBasica(c.basica, c.grade, limpa), c.mensagem) << c.basica.toStdString();
        EXPECT_EQ(limpa, c.limpa) << c.basica.toStdString();
    }
}

TEST_F(CadastroProduto, ProdutorDigitadoTrazSuasMarcasECanceladoNaoTraz)
{
    Abre();
    Digita("175");
    ASSERT_TRUE(janela->Editando());
    janela->cbFILMAR->setCurrentIndex(janela->cbFILMAR->findData(QStringLiteral("001")));
    int dialogos = 0;
    DefineRoteiroPesquisas([&dialogos](TfrmAchaBase& d) {
        ++dialogos;
        d.reject();
    });
    Sai(janela->DBPRODUTOR, QStringLiteral("9"));
    EXPECT_EQ(dialogos, 0) << "an existing producer is taken without the dialog";
    EXPECT_EQ(Campo(dm->Produto, "FILMAR") + "|" + Campo(dm->Produto, "CODMAR") + "|" + Campo(dm->Produto, "TIPMAR"),
              QStringLiteral("001|     9|M"));
    EXPECT_EQ(janela->wwDBEdit1->text(), Valor("SELECT NOMCLI FROM ZV_CLI WHERE FILCLI = '001' AND CODCLI = '     9'").toString());
    EXPECT_TRUE(janela->DBMARPRODUTOR->isEnabled());
    ASSERT_EQ(janela->DBMARPRODUTOR->count(), 1);
    EXPECT_EQ(janela->DBMARPRODUTOR->itemText(0), QStringLiteral("POLO KING"));

    Sai(janela->DBPRODUTOR, QStringLiteral("777"));
    DefineRoteiroPesquisas(nullptr);
    EXPECT_EQ(dialogos, 1);
    // The cancelled search leaves the producer as it was.
    EXPECT_EQ(Campo(dm->Produto, "FILMAR") + "|" + Campo(dm->Produto, "CODMAR"), QStringLiteral("001|     9"));
    EXPECT_EQ(janela->DBPRODUTOR->text(), QStringLiteral("9"));
}

TEST_F(CadastroProduto, FormarPrecoPorSimulacaoSoComAOpcaoDaBase)
{
    QStringList formacoes;
    DefineFormacaoPrecoSimulacao([&formacoes](const QString& f, const QString& c) { formacoes << f + "|" + c; });
    ProdutoPassaNasVerificacoes();
    Abre();
    Digita("174");
    ASSERT_TRUE(janela->Editando());
    QAction* acao = nullptr;
    for (QAction* a : janela->pm_Salvar->actions())
        if (a->text() == QStringLiteral("Salvar e Formar Preço por Simulação"))
            acao = a;
    ASSERT_TRUE(acao);
    acao->trigger();
    EXPECT_EQ(mensagens, QStringList{"Formação por Preço Simulado não está ativada na base.\n"
                                     "Para ativá-la é necessário ir em: \n"
                                     "Configurador >>> Outros >>> Ambiente >>> Guia \"Produto\" >>> Guia \"Formação de Preço de Venda\"\n"
                                     "e habilitar opção \"Habilitar Formação por Preço Simulado\""});
    EXPECT_TRUE(formacoes.isEmpty());

    Conexao()->ExecSQL("UPDATE ZV_CFG SET FPV_PRECO_SIMULADO = 'T'");
    mensagens.clear();
    acao->trigger();
    DefineFormacaoPrecoSimulacao(nullptr);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(formacoes, QStringList{"001|  174"});
}

TEST_F(CadastroProduto, JanelaChegaPeloNomeDoMenu)
{
    ASSERT_TRUE(JanelaRegistrada(QStringLiteral("frmProduto")));
    std::unique_ptr<QWidget> w(FabricaJanela(QStringLiteral("frmproduto"))(nullptr));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cadastro de Produtos"));
    w->show();
    w->close();
}

} // namespace
