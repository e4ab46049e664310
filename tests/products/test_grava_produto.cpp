// The product register's OK driven as a buyer uses it: the checks before a save (every
// message exact, the first problem's page in front, the desirable-fields question), then
// the write of the whole product in one transaction, checked row by row in the database,
// and a failed statement that leaves nothing of the save behind and the window editable.
// The value rules of the checks are tested on their own first.
#include "ZVCGrade.h"
#include "ZVDCDPRO.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUValidaProduto.h"
#include "Zvfcdpro.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <tuple>

namespace {

const QString LFCR = QStringLiteral("\n\r");

TEST(RegrasValidacaoProduto, AliquotaDoIPIEEnquadramentoContraASituacao)
{
    struct Caso {
        QString sit;
        double aliquota;
        QString esperado;
    };
    const QString abre = QStringLiteral("Produto com Código de Situação Tributária do IPI \"");
    const QList<Caso> casos{
        {"3", 5, abre + "3\" não deve conter Alíquota maior que zero."},
        {"1", 0, ""},
        {"0", 0, abre + "0\" deve conter Alíquota maior que zero."},
        {"0", 10, ""},
        {"50", 10, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ChecaAliquotaIPI(c.sit, c.sit, c.aliquota), c.esperado) << c.sit.toStdString();

    const QString isencao = QStringLiteral("Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção.");
    const QString imunidade = QStringLiteral("Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Imunidade.");
    const QString suspensao = QStringLiteral("Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Suspensão.");
    const QList<std::tuple<QString, QString, QString>> enquadramentos{
        {"301", "2", ""}, {"399", "52", ""}, {"300", "2", isencao}, {"999", "52", isencao},
        {"1", "4", ""},   {"100", "54", imunidade},
        {"101", "5", ""}, {"200", "55", suspensao},
        {"", "2", ""},    {"999", "3", ""}};
    for (const auto& [enq, sit, esperado] : enquadramentos)
        EXPECT_EQ(ChecaEnquadramentoIPI(enq, sit), esperado) << enq.toStdString() << "/" << sit.toStdString();
}

TEST(RegrasValidacaoProduto, LimitesDePercentualMarkupESubdivisaoDeSaldo)
{
    for (double v : {0.01, 50.0, 99.99})
        EXPECT_TRUE(PercentualValido(v)) << v;
    for (double v : {0.0, 100.0, -1.0})
        EXPECT_FALSE(PercentualValido(v)) << v;
    for (double v : {0.0, 99.0})
        EXPECT_TRUE(MarkupValido(v)) << v;
    for (double v : {99.01, -0.01})
        EXPECT_FALSE(MarkupValido(v)) << v;

    // Keys: division then subdivision, each 5 wide; the balance subdivision is 9.
    const auto k = [](int div, int sub) { return QString::number(div).rightJustified(5) + QString::number(sub).rightJustified(5); };
    EXPECT_FALSE(FaltaSubdivisaoSaldo({k(2, 9), k(1, 3), k(1, 9), k(2, 1)}, "9"));
    EXPECT_TRUE(FaltaSubdivisaoSaldo({k(1, 9), k(2, 1), k(2, 3)}, "9"));
    EXPECT_TRUE(FaltaSubdivisaoSaldo({k(1, 1)}, " 9 "));

    EXPECT_EQ(RotuloItemGrade(" R1 ", " 1", "2 "), QStringLiteral("R1 - [1-2]"));
    EXPECT_EQ(RotuloItemGrade("  ", "0", "0"), QStringLiteral("Sem Ref. - [0-0]"));
}

TEST(RegrasValidacaoProduto, ListasComSeparadorEPaginaDoPrimeiroProblema)
{
    TValidacaoProduto v;
    v.ExigeCampo("X", "Nada");
    v.ExigeCampo("D", "Marca");
    v.Erro("Primeiro.", TPaginaProduto::Kit, "gdKit");
    v.Erro("Segundo.", TPaginaProduto::Federais, "cbRESIPI");
    EXPECT_EQ(v.Pagina(), TPaginaProduto::Kit);
    EXPECT_EQ(v.Controle(), QStringLiteral("gdKit"));
    v.Erro("Sempre.", TPaginaProduto::TabelaPreco, QString(), true);
    EXPECT_EQ(v.Pagina(), TPaginaProduto::TabelaPreco);
    v.ExigeCampo("T", "Lista");
    v.ExigeCampoItem("T", "Referência de Venda", "R - [1-1]");
    v.Fornecedor("F1");
    v.JuntaFornecedores();
    EXPECT_EQ(v.Erros(), LFCR + "Primeiro." + LFCR + "Segundo." + LFCR + "Sempre." + LFCR + "Preencha Lista do Produto." + LFCR
                             + "Preencha Referência de Venda do item de grade R - [1-1]" + LFCR + LFCR + "F1");
    EXPECT_EQ(v.TextoErros().left(9), QStringLiteral("Primeiro."));
    EXPECT_EQ(v.Pagina(), TPaginaProduto::ImpFornecedores);

    TValidacaoProduto d;
    d.ExigeCampoItem("D", "Referência de Venda", "R - [1-1]");
    EXPECT_EQ(d.PerguntaDesejaveis(),
              "Os seguintes campos, apesar de não obrigatórios, são importantes:" + LFCR + LFCR
                  + "O campo Referência de Venda não foi preenchido no item de grade R - [1-1]" + LFCR + LFCR
                  + "Confirma a gravação mesmo assim?");
    d.RecusaDesejaveis();
    EXPECT_EQ(d.TextoErros(), QStringLiteral(" Preencher campo desejável."));
}

class GravaProduto : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        mensagens.clear();
        perguntas.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                return respostas.isEmpty() ? int(idYes) : respostas.takeFirst();
            }
            mensagens << m.mensagem;
            return int(idOK);
        });
        FilialAtual = QStringLiteral("001");
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        for (const char* sql : {"DELETE FROM ZV_IED", "UPDATE ZV_CFG SET OBRIGA_CODEAN = 'F', PATIPOREF = '0', MASK_LOCALI = NULL",
                                "DELETE FROM ZV_PRE WHERE CODMAT = '  300'", "DELETE FROM ZV_SAL WHERE CODMAT = '  300'",
                                "DELETE FROM ZV_IUF WHERE CODMAT = '  300'", "DELETE FROM ZV_IMU WHERE CODMAT = '  300'",
                                "DELETE FROM ZV_REF WHERE CODMAT = '  300'", "DELETE FROM ZV_PXF WHERE CODMAT = '  300'",
                                "DELETE FROM TP_GRA WHERE CODMAT = '  300'", "DELETE FROM ZV_LOT WHERE CODMAT = '  300'",
                                "DELETE FROM ZV_GRA WHERE CODMAT = '  300'", "DELETE FROM ZV_PRO WHERE CODMAT = '  300'"})
            Conexao()->ExecSQL(QString::fromUtf8(sql));
        // A polo shirt that passes every check: two grade items, a price each, stock in the
        // main branch, the state taxes of every branch state, a supplier reference.
        Conexao()->ExecSQL(
            "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, CODGRA, "
            "SITIPI, SITPIS, SITCOF, CODENQ, ARRTRU, CODRGC, CODCTR, DEPART, CLASS1, CLASS2, CLASS3, CLASS4, ETIQUE, CLSXYZ, "
            "CLSABC, BRINDE, CODSAZ, MONTAR, CODFPS, CODNCM, CODIMG, ESTCHE, RESIPI, RESIRR, ORIPRO, BALSIM, USALOT, CONTRA, "
            "DECIMA, DATCAD, ATU_EM) VALUES ('001', '  300', 'CAMISA POLO', 'CAMISA POLO', 'PIQUET', 'PR300', '0', 1, 'UN', 'UN', 1, 1, "
            "'3', '01', '01', '999', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 'F', '00', '61051000', 0, 0, 0, 0, '0', 'F', 'F', "
            "'F', 'F', TIMESTAMP '2020-01-01 10:00:00', TIMESTAMP '2020-01-01 10:00:00')");
        Conexao()->ExecSQL(
            "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, UNIDAD, UNIFOR, VALCON, ORDDIV, "
            "ORDSUB, QTDBON, PERTOLREP, VLRTOLREP) VALUES "
            "('001', '  300', 1, 1, 'PR300-A', '001', 1, 'T', 'UN', 'UN', 1, 1, 1, NULL, NULL, NULL), "
            "('001', '  300', 1, 2, 'PR300-B', '001', 1, 'T', 'UN', 'UN', 1, 1, 2, NULL, NULL, NULL)");
        Conexao()->ExecSQL("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, ULTREA) VALUES "
                           "('001', '  300', 1, 1, '001', 2, 50, TIMESTAMP '2020-01-01 00:00:00'), "
                           "('001', '  300', 1, 2, '001', 2, 60, TIMESTAMP '2020-01-01 00:00:00')");
        Conexao()->ExecSQL("INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, MOVEST) VALUES "
                           "('001', '001', '  300', 1, 1, 1, 5, 'T')");
        Conexao()->ExecSQL("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB) "
                           "SELECT DISTINCT '001', '  300', UFLOJA, COALESCE(REGESP, '0'), 1, '0', 'R' FROM TD_FIL WHERE UFLOJA IS NOT NULL");
        Conexao()->ExecSQL("INSERT INTO ZV_REF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, REFFOR) VALUES "
                           "('001', '  300', 1, 1, '001', '     1', 'FOR-300')");
        dm = std::make_unique<TdmProduto>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            respostas = {idNo};
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
    }

    void Abre(const QString& codigo = QStringLiteral("300"))
    {
        if (!janela) {
            janela = new TfrmProduto(nullptr, dm.get());
            janela->show();
        }
        janela->EditCodigo->setText(codigo);
        emit janela->EditCodigo->editingFinished();
        ASSERT_TRUE(janela->Editando()) << mensagens.join('|').toStdString();
    }
    // Leaves the product without saving and loads it again.
    void Recarrega()
    {
        respostas = {idYes};
        janela->btDesfaz->click();
        respostas.clear();
        Abre();
    }
    void Digita(QLineEdit* e, const QString& texto)
    {
        e->setText(texto);
        emit e->editingFinished();
    }
    void F12()
    {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(janela, &tecla);
    }
    void Define(TZQuery* ds, const char* campo, const QVariant& valor)
    {
        // A row being edited or inserted stays so (the header of the window).
        const bool navegando = ds->State() == TZDataSetState::dsBrowse;
        if (navegando)
            ds->Edit();
        ds->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        if (navegando)
            ds->Post();
    }
    bool Localiza(TZQuery* ds, int cor, int tam)
    {
        return ds->Locate(QStringList{"CODCOR", "CODTAM"}, QVariantList{cor, tam});
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    std::unique_ptr<TdmProduto> dm;
    QPointer<TfrmProduto> janela;
    QStringList mensagens, perguntas;
    QList<int> respostas;
};

// Each case varies the fixture product the way a buyer would, presses F12, and expects
// exactly this box, the page in front and nothing written.
TEST_F(GravaProduto, CadaProblemaDizSuaMensagemNaCaixaFinal)
{
    struct Caso {
        const char* nome;
        std::function<void(GravaProduto&)> varia;
        QString caixa;
        std::function<bool(TfrmProduto&)> pagina;
    };
    const auto ufRepetida = [](GravaProduto& t) {
        TZQuery* iuf = t.dm->qrIUF;
        iuf->Append();
        iuf->FieldByName("ESTADO").SetAsString("SP");
        iuf->FieldByName("REGESP").SetAsString("0");
        iuf->FieldByName("RESICM").SetValue(1);
        iuf->Post();
    };
    const QList<Caso> casos{
        {"sem descrição", [](GravaProduto& t) { t.Digita(t.janela->edDESMAT, QString()); }, "Informe a descrição do produto.",
         nullptr},
        {"IPI tributado sem alíquota", [](GravaProduto& t) { t.Define(t.dm->Produto, "SITIPI", "0"); },
         "Produto com Código de Situação Tributária do IPI \"0\" deve conter Alíquota maior que zero.",
         [](TfrmProduto& j) { return j.pcImpostos->currentWidget() == j.tsFederais && j.pcProduto->currentWidget() == j.tsImpostos; }},
        {"enquadramento de isenção", [](GravaProduto& t) { t.Define(t.dm->Produto, "SITIPI", "2"); },
         "Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção.", nullptr},
        {"a grade para no primeiro item",
         [](GravaProduto& t) {
             for (int tam : {1, 2}) {
                 t.Localiza(t.dm->Grade, 1, tam);
                 t.Define(t.dm->Grade, "UNIDAD", QVariant());
             }
         },
         "Informe a unidade de venda.", nullptr},
        {"itens sem referência",
         [](GravaProduto& t) {
             for (int tam : {1, 2}) {
                 t.Localiza(t.dm->Grade, 1, tam);
                 t.Define(t.dm->Grade, "REFPRO", QVariant());
             }
         },
         "Existem itens de grade sem referência.",
         [](TfrmProduto& j) { return j.pcGeral->currentWidget() == j.tsGradePage && j.pcGrade->currentWidget() == j.tsItens; }},
        {"conversão diferente de 1 com unidades iguais",
         [](GravaProduto& t) {
             t.Localiza(t.dm->Grade, 1, 2);
             t.Define(t.dm->Grade, "VALCON", 2);
         },
         "O valor de conversão deve ser 1 quando as unidades de compra e venda forem iguais.", nullptr},
        {"UF repetida", ufRepetida, "UF repetida: SP.",
         [](TfrmProduto& j) { return j.pcImpostos->currentWidget() == j.tsEstaduais; }},
        {"markup acima de 99",
         [](GravaProduto& t) {
             t.dm->Preco->First();
             t.Define(t.dm->Preco, "MARKUP", 99.01);
         },
         "O valor válido para Markup é de 0% a 99%.",
         [](TfrmProduto& j) { return j.pcGrade->currentWidget() == j.tsTabelaPreco; }},
        {"referência de venda obrigatória",
         [](GravaProduto& t) {
             t.Valor("UPDATE ZV_CFG SET OBRIGA_CODEAN = 'T'");
             t.dm->CFG->Close();
             t.dm->CFG->Open();
         },
         "Preencha Referência de Venda do item de grade PR300-A - [1-1]" + LFCR
             + "Preencha Referência de Venda do item de grade PR300-B - [1-2]",
         nullptr},
        {"bloco dos impostos por fornecedor por último",
         [](GravaProduto& t) {
             t.Digita(t.janela->edDESMAT, QString());
             TZQuery* ifo = t.dm->qrIFO;
             ifo->Append();
             ifo->FieldByName("FILFOR").SetAsString("001");
             ifo->FieldByName("CODFOR").SetAsString("     1");
             ifo->FieldByName("NOMCLI").SetAsString("FORNECEDOR");
             ifo->FieldByName("ULTNOM").SetAsString("SA");
             ifo->Post();
         },
         "Informe a descrição do produto." + LFCR + LFCR + "\"UF da Origem\" não informada para o Fornecedor: FORNECEDOR SA" + LFCR
             + "\"Origem do Produto\" não informada para o Fornecedor: FORNECEDOR SA  na UF: ",
         [](TfrmProduto& j) { return j.pcImpostos->currentWidget() == j.tsImpFornecedores; }},
    };
    Abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Valor("UPDATE ZV_CFG SET OBRIGA_CODEAN = 'F'");
        Recarrega();
        mensagens.clear();
        perguntas.clear();
        c.varia(*this);
        F12();
        EXPECT_EQ(mensagens, QStringList{c.caixa});
        EXPECT_TRUE(perguntas.isEmpty()) << perguntas.join('|').toStdString();
        EXPECT_TRUE(janela->Editando());
        if (c.pagina) {
            EXPECT_TRUE(c.pagina(*janela));
        }
        EXPECT_EQ(Valor("SELECT TO_CHAR(ATU_EM, 'YYYY') FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("2020"));
    }
}

TEST_F(GravaProduto, CamposDesejaveisPerguntamEARecusaNaoGrava)
{
    Valor("UPDATE ZV_CFG SET OBRIGA_CODEAN = 'D'");
    Abre();
    respostas = {idNo};
    F12();
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas[0], "Os seguintes campos, apesar de não obrigatórios, são importantes:" + LFCR + LFCR
                                + "O campo Referência de Venda não foi preenchido no item de grade PR300-A - [1-1]" + LFCR
                                + "O campo Referência de Venda não foi preenchido no item de grade PR300-B - [1-2]" + LFCR
                                + LFCR + "Confirma a gravação mesmo assim?");
    EXPECT_EQ(mensagens, QStringList{" Preencher campo desejável."});
    EXPECT_TRUE(janela->Editando());

    // Accepted, the product is written; with the check off nothing is asked.
    perguntas.clear();
    mensagens.clear();
    respostas = {idYes};
    F12();
    EXPECT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    Valor("UPDATE ZV_CFG SET OBRIGA_CODEAN = 'N'");
    Abre();
    perguntas.clear();
    F12();
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_FALSE(janela->Editando());
}

TEST_F(GravaProduto, ProdutoSemItensNovoFalhaEGravadoPerguntaAntes)
{
    Abre();
    // A stored product whose items were all removed: asked first; No ends without a word.
    for (int tam : {1, 2}) {
        Localiza(dm->Grade, 1, tam);
        dm->Grade->Delete();
    }
    respostas = {idNo};
    F12();
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].startsWith("Confirma gravação de produto sem itens de grade?\r\nO produto somente"));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA WHERE CODMAT = '  300'").toInt(), 2);

    respostas = {idYes};
    janela->btDesfaz->click();
    respostas.clear();
    janela->btNovo->click();
    ASSERT_TRUE(janela->Editando());
    ASSERT_TRUE(janela->NovoProduto());
    mensagens.clear();
    F12();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Inclua no mínimo um item de grade.")) << mensagens[0].toStdString();
    EXPECT_EQ(janela->pcGrade->currentWidget(), janela->tsItens);
}

TEST_F(GravaProduto, LotesVinculadosReligamUsaLoteComAviso)
{
    Valor("INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, NUMLOT) VALUES "
          "('001', '  L300', '001', '  300', 1, 1, 'L1')");
    Abre();
    F12();
    EXPECT_EQ(mensagens, QStringList{"Produto já possui Lotes vinculados, opção \"Usa lote?\" não pode ser desativada."});
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT USALOT FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("T"));
}

TEST_F(GravaProduto, ObservacaoLongaSoBarraNoOracle)
{
    Abre();
    Define(dm->Produto, "OBSERV", QString(5000, QLatin1Char('x')));
    for (bool oracle : {false, true}) {
        TContextoValidacaoProduto ctx;
        ctx.oracle = oracle;
        TValidacaoProduto v;
        EXPECT_EQ(ValidaProduto(*dm, ctx, v), TFimValidacao::Continua);
        EXPECT_EQ(v.TextoErros(), oracle ? QStringLiteral("Campo observação possui 5000 caracteres. O limite é 4000.") : QString());
        if (oracle) {
            EXPECT_EQ(v.Pagina(), TPaginaProduto::Observacao);
        }
    }
}

TEST_F(GravaProduto, NovoProdutoDigitadoEGravadoVoltaComSuasLinhas)
{
    Abre();
    respostas = {idYes};
    janela->btDesfaz->click();
    janela->btNovo->click();
    ASSERT_TRUE(janela->NovoProduto());
    const QString codigo = janela->EditCodigo->text();
    Digita(janela->edDESMAT, QStringLiteral("bermuda d'água"));
    Define(dm->Produto, "CODNCM", "62034200");
    Define(dm->Produto, "CODENQ", "999");
    // One item without grade, and the state taxes filled.
    TZQuery* gra = dm->Grade;
    gra->Append();
    for (const auto& [campo, valor] : QList<QPair<const char*, QVariant>>{
             {"FILMAT", "001"}, {"CODMAT", codigo}, {"CODCOR", 0}, {"CODTAM", 0}, {"REFPRO", "BER-" + codigo.trimmed()},
             {"CODFIL", "001"}, {"UNIDAD", "UN"}, {"UNIFOR", "UN"}, {"VALCON", 0}})
        gra->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    gra->Post();
    for (dm->qrIUF->First(); !dm->qrIUF->Eof(); dm->qrIUF->Next())
        Define(dm->qrIUF, "RESICM", 2);
    const int estados = dm->qrIUF->RecordCount();
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_FALSE(janela->NovoProduto());

    const QString onde = QStringLiteral(" WHERE FILMAT = '001' AND CODMAT = '%1'").arg(codigo);
    // The quote of the description became a blank; the item got its sequence and VALCON 1.
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO" + onde).toString(), QStringLiteral("BERMUDA D ÁGUA"));
    EXPECT_EQ(Valor("SELECT SIGNAT FROM ZV_PRO" + onde).toInt(), 3);
    EXPECT_FALSE(Valor("SELECT DATCAD FROM ZV_PRO" + onde).isNull());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA" + onde + " AND SEQUEN IS NOT NULL AND VALCON = 1").toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IUF" + onde + " AND RESICM = 2").toInt(), estados);

    // Reopened, every tab shows what was written.
    Abre(codigo.trimmed());
    EXPECT_EQ(janela->edDESMAT->text(), QStringLiteral("BERMUDA D ÁGUA"));
    EXPECT_EQ(dm->Grade->RecordCount(), 1);
    EXPECT_EQ(dm->Grade->FieldByName("REFPRO").AsString(), "BER-" + codigo.trimmed());
    EXPECT_FALSE(dm->qrIUF->UpdatesPending());
}

TEST_F(GravaProduto, AlteracoesDeUmProdutoGravadoChegamATodasAsTabelas)
{
    Abre();
    Digita(janela->edESPMAT, QStringLiteral("GOLA D'ÁGUA"));
    // Price of item 1-1 changed (dated), item 1-2 removed with its prices.
    ASSERT_TRUE(Localiza(dm->Preco, 1, 1));
    Define(dm->Preco, "PRECOV", 55);
    ASSERT_TRUE(Localiza(dm->Grade, 1, 2));
    dm->Grade->Delete();
    // Stock kept apart from the movements; a supplier reference with a new IPI percentage.
    dm->qr_Estoque->First();
    Define(dm->qr_Estoque, "MOVEST", "F");
    dm->RefCompra->First();
    Define(dm->RefCompra, "PERIPI", 5);
    // Personalised columns of item 1-1: an empty text is stored as one blank.
    ASSERT_TRUE(Localiza(dm->Grade, 1, 1));
    dm->GradeTP->Append();
    dm->GradeTP->FieldByName("CORFAB").SetAsString("AZUL MARINHO");
    dm->GradeTP->FieldByName("VALCAL").SetValue(12.5);
    dm->GradeTP->Post();

    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    const QString onde = QStringLiteral(" WHERE CODMAT = '  300'");
    EXPECT_EQ(Valor("SELECT ESPMAT FROM ZV_PRO" + onde).toString(), QStringLiteral("GOLA D ÁGUA"));
    EXPECT_NE(Valor("SELECT TO_CHAR(ATU_EM, 'YYYY') FROM ZV_PRO" + onde).toString(), QStringLiteral("2020"));
    EXPECT_EQ(Valor("SELECT PRECOV FROM ZV_PRE" + onde + " AND CODTAM = 1").toDouble(), 55);
    EXPECT_NE(Valor("SELECT TO_CHAR(ULTREA, 'YYYY') FROM ZV_PRE" + onde + " AND CODTAM = 1").toString(), QStringLiteral("2020"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_PRE" + onde + " AND CODTAM = 2").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA" + onde).toInt(), 1);
    EXPECT_EQ(Valor("SELECT MOVEST || MOVAPL FROM ZV_SAL" + onde).toString(), QStringLiteral("FF"));
    EXPECT_EQ(Valor("SELECT TIPFOR || '/' || PERIPI FROM ZV_PXF" + onde).toString(), QStringLiteral("F/5.0000"));
    EXPECT_EQ(Valor("SELECT '[' || FIGURA || ']' || VALCAL || CORFAB FROM TP_GRA" + onde).toString(),
              QStringLiteral("[ ]12.50AZUL MARINHO"));
    EXPECT_TRUE(Valor("SELECT VALIDA FROM TP_GRA" + onde).isNull());

    // An unchanged price keeps its date on the next save.
    const QString data = Valor("SELECT TO_CHAR(ULTREA, 'YYYY-MM-DD HH24:MI:SS') FROM ZV_PRE" + onde).toString();
    Valor("UPDATE ZV_PRE SET ULTREA = TIMESTAMP '2021-05-05 00:00:00'" + onde);
    Abre();
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT TO_CHAR(ULTREA, 'YYYY') FROM ZV_PRE" + onde).toString(), QStringLiteral("2021")) << data.toStdString();
}

// A statement that finds no row (the price row went away behind the window's back) ends
// the save: nothing of it stays, the window keeps editing with every change, and once the
// row is back the same OK writes it all.
TEST_F(GravaProduto, FalhaNoMeioDesfazTudoEMantemAsAlteracoes)
{
    Abre();
    Digita(janela->edDESMAT, QStringLiteral("CAMISA POLO LISTRADA"));
    ASSERT_TRUE(Localiza(dm->Preco, 1, 2));
    Define(dm->Preco, "PRECOV", 65);
    dm->qr_Estoque->First();
    Define(dm->qr_Estoque, "MOVEST", "F");
    const QString sequen = Valor("SELECT SEQUEN FROM ZV_PRE WHERE CODMAT = '  300' AND CODTAM = 2").toString();
    Valor("DELETE FROM ZV_PRE WHERE CODMAT = '  300' AND CODTAM = 2");

    F12();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0], QStringLiteral("Não foi possível completar a Transação. Erro: Falha na atualização"));
    EXPECT_TRUE(janela->Editando());
    EXPECT_FALSE(Conexao()->InTransaction());
    const QString onde = QStringLiteral(" WHERE CODMAT = '  300'");
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO" + onde).toString(), QStringLiteral("CAMISA POLO"));
    EXPECT_EQ(Valor("SELECT TO_CHAR(ATU_EM, 'YYYY') FROM ZV_PRO" + onde).toString(), QStringLiteral("2020"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IMU" + onde).toInt(), 0);
    EXPECT_EQ(Valor("SELECT MOVEST FROM ZV_SAL" + onde).toString(), QStringLiteral("T"));
    EXPECT_EQ(dm->Produto->FieldByName("DESMAT").AsString(), QStringLiteral("CAMISA POLO LISTRADA"));
    EXPECT_TRUE(dm->Preco->UpdatesPending());
    EXPECT_TRUE(dm->qr_Estoque->UpdatesPending());
    EXPECT_EQ(dm->Produto->State(), TZDataSetState::dsEdit);

    Valor("INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, SEQUEN) VALUES "
          "('001', '  300', 1, 2, '001', 2, 60, '" + sequen + "')");
    mensagens.clear();
    F12();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO" + onde).toString(), QStringLiteral("CAMISA POLO LISTRADA"));
    EXPECT_EQ(Valor("SELECT PRECOV FROM ZV_PRE" + onde + " AND CODTAM = 2").toDouble(), 65);
    EXPECT_EQ(Valor("SELECT MOVEST FROM ZV_SAL" + onde).toString(), QStringLiteral("F"));
}

// The stock-movement routine may fail without ending the save: on PostgreSQL it runs under
// a savepoint, so the rest of the transaction still commits.
TEST_F(GravaProduto, FalhaDoAtualizaMovAvisaEGravaORestante)
{
    Valor("ALTER TABLE ZV_SAL RENAME COLUMN MOVAPL TO MOVAPL_X");
    Abre();
    Digita(janela->edDESMAT, QStringLiteral("CAMISA POLO LISA"));
    dm->qr_Estoque->First();
    Define(dm->qr_Estoque, "MOVEST", "F");
    F12();
    Valor("ALTER TABLE ZV_SAL RENAME COLUMN MOVAPL_X TO MOVAPL");
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro ao executar a função AtualizaMov.\n\r")) << mensagens[0].toStdString();
    EXPECT_FALSE(janela->Editando());
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("CAMISA POLO LISA"));
    EXPECT_EQ(Valor("SELECT MOVEST FROM ZV_SAL WHERE CODMAT = '  300'").toString(), QStringLiteral("F"));
}

TEST_F(GravaProduto, FecharComAlteracoesEAceitarGrava)
{
    Abre();
    Digita(janela->edDESMAT, QStringLiteral("CAMISA POLO NOVA"));
    janela->ck_ModeloParaNCM->setChecked(true);
    // Another NCM named this product as its model.
    Valor("DELETE FROM ZV_NCM WHERE CODNCM IN ('61051000', '61059000')");
    Valor("INSERT INTO ZV_NCM (CODNCM, NOMNCM) VALUES ('61051000', 'CAMISAS'), ('61059000', 'OUTRAS CAMISAS')");
    Valor("UPDATE ZV_NCM SET FILMAT = '001', CODMAT = '  300' WHERE CODNCM = '61059000'");
    respostas = {idYes};
    janela->close();
    EXPECT_EQ(perguntas, QStringList{"Foram alterados dados do produto. Deseja gravar as alterações antes de sair da tela?"});
    EXPECT_TRUE(!janela || !janela->isVisible());
    EXPECT_EQ(Valor("SELECT DESMAT FROM ZV_PRO WHERE CODMAT = '  300'").toString(), QStringLiteral("CAMISA POLO NOVA"));
    // The product is the model of its own NCM only.
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODNCM, ',') FROM ZV_NCM WHERE FILMAT = '001' AND CODMAT = '  300'").toString(),
              QStringLiteral("61051000"));
}

} // namespace
