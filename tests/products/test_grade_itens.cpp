// The grade items page of the product register driven as a buyer uses it: the grade chosen
// in its combo, items added through "Inclui" and the division and subdivision combos,
// references typed into the grid cell, columns replicated, items deleted and deactivated
// through the toolbar, then OK and the rows read back from ZV_GRA. The reference and delete
// rules run as tables of cases against the demo running shoe ('  177': black 38 sold, black
// 39 in an inventory count, brown 38 free) on the real server.
#include "ZVFCRTCAD.h"
#include "ZVInspetorDados.h"
#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVDCDPRO.h"
#include "ZVDREGRA.h"
#include "ZVFREGRA.h"
#include "ZVTesteControles.h"
#include "ZVTestDb.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUGradeItens.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"
#include "Zvfcdpro.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

const QString LFCR = QStringLiteral("\n\r");

TEST(RegrasGradeItens, RecusasDaExclusaoNaOrdemEPerdas)
{
    // Each tie alone, then all of them: the first in order wins.
    struct Caso {
        TUsoItemGrade uso;
        QString inicio;
    };
    const QList<Caso> casos{
        {{.referenciasCompra = 2}, "Há 2 itens de referências de compra." + LFCR + "Não é possível excluir item de grade com itens de referência de compra. "},
        {{.referenciasVenda = 1}, "Há 1 itens de referências de venda." + LFCR + "Não é possível excluir item de grade com itens de referência de venda. "},
        {{.precos = 3}, "Há 3 itens de tabelas de preço." + LFCR + "Não é possível excluir item de grade com itens de tabelas de preço de compra. "},
        {{.estoques = 1}, "Há 1 informações sobre Saldo de Estoque." + LFCR + "Não é possível excluir item de grade com informações sobre Saldo de Estoque. "},
        {{.nutricionais = 1}, "Há 1 itens de Informações Nutricionais." + LFCR + "Não é possível excluir item de grade com Informações Nutricionais. "},
        {{.indicesProducao = 4}, "Há 4 itens de Índices Técnicos de Produção já gravados no banco de dados." + LFCR + "Não é possível excluir item de grade com Índices Técnicos de Produção. "},
        {{.referenciasCompra = 0, .referenciasVenda = 5, .precos = 1, .estoques = 1, .nutricionais = 1, .indicesProducao = 1},
         "Há 5 itens de referências de venda." + LFCR + "Não é possível excluir item de grade com itens de referência de venda. "},
        {{.similares = 2, .sugestoes = 1}, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RecusaExclusaoItem(c.uso), c.inicio) << c.inicio.toStdString();
    EXPECT_EQ(PerdaExclusaoItem({.similares = 2, .sugestoes = 1}),
              "2 Itens de Produtos Similares serão perdidos. " + LFCR + "1 Itens de Sugestão de Venda serão perdidos. " + LFCR);
    EXPECT_EQ(PerdaExclusaoItem({.sugestoes = 3}), "3 Itens de Sugestão de Venda serão perdidos. " + LFCR);
    EXPECT_TRUE(PerdaExclusaoItem({}).isEmpty());
}

TEST(RegrasGradeItens, TipoDeReferenciaVolumeEMarcas)
{
    const QString soNumeros = QStringLiteral("Tipo de Referência está configurada para aceitar apenas Referência Numérica.");
    const QString numerosOuEan =
        QStringLiteral("Tipo de Referência está configurada para aceitar apenas Referência numérica ou EAN Válido.");
    struct Caso {
        const char* ref;
        int tipo;
        bool ean;
        QString recusa;
    } casos[] = {{"ABC1", 1, false, soNumeros}, {"abc1", 3, false, numerosOuEan}, {"ABC1", 0, false, ""},
                 {"ABC1", 2, false, ""},        {"1234", 1, false, ""},           {"12-34", 3, false, ""},
                 {"X1", 3, true, ""}};
    for (const Caso& c : casos)
        EXPECT_EQ(RecusaTipoReferencia(QString::fromLatin1(c.ref), c.tipo, c.ean), c.recusa) << c.ref << " " << c.tipo;

    EXPECT_DOUBLE_EQ(VolumeMetrosCubicos(10, 20, 30), 0.006);
    EXPECT_DOUBLE_EQ(VolumeMetrosCubicos(0, 20, 30), 0);
    EXPECT_DOUBLE_EQ(VolumeMetrosCubicos(100, 100, 100), 1);

    // Inverting twice gives the marks back, except that an empty value becomes 'F'.
    for (const QVariant& v : {QVariant("T"), QVariant("F"), QVariant(), QVariant("X")}) {
        const QString duas = ValorMarcaColuna(ValorMarcaColuna(v, ' '), ' ');
        EXPECT_EQ(duas, v.toString() == "T" ? "T" : "F") << v.toString().toStdString();
    }
    EXPECT_EQ(ValorMarcaColuna("F", 'T'), "T");
    EXPECT_EQ(ValorMarcaColuna("T", 'F'), "F");
    EXPECT_EQ(ChaveCopiaGrade("001", "  177", 5311, 5321), "001;  177;5311;5321;");
}

class GradeItens : public ZVDatabaseTest {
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
        Conexao()->ExecSQL("DELETE FROM ZV_IED");
        Conexao()->ExecSQL("UPDATE ZV_CFG SET OBRIGA_CODEAN = 'F', PATIPOREF = '0', MASK_LOCALI = NULL");
        // The tests of the suite share the database: the running shoe as the demo has it.
        for (const char* sql : {"DELETE FROM ZV_REF WHERE CODMAT = '  177'", "DELETE FROM ZV_PRE WHERE CODMAT = '  177'",
                                "DELETE FROM ZV_IOR WHERE CODMAT = '  177'", "DELETE FROM ZV_AUT WHERE CODMAT = '  177'",
                                "DELETE FROM ZV_SIM WHERE CODMAT = '  177'",
                                "UPDATE ZV_SAL SET QTDMIN = NULL WHERE CODMAT = '  177'",
                                "UPDATE ZV_PRO SET SIGNAT = 1 WHERE CODMAT = '  177'",
                                "UPDATE ZV_GRA SET GRAATI = 'T', ORICUS = 'M', PRECOM = NULL, QTDCOM = NULL, ICMCOM = NULL, "
                                "IPICOM = NULL WHERE CODMAT = '  177'",
                                "UPDATE ZV_TPR SET TABATV = 'A' WHERE CODFIL = '001' AND CODPRE = 3",
                                "DELETE FROM TD_CRT WHERE CODTAB = 9535 OR USODET = 'G'"})
            Conexao()->ExecSQL(QString::fromUtf8(sql));
        dm = std::make_unique<TdmProduto>(nullptr, Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            janela->OcultaItensInativos(false);
            respostas = {idNo};
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
    }
    void Abre(const QString& codigo)
    {
        if (!janela) {
            janela = new TfrmProduto(nullptr, dm.get());
            janela->show();
        }
        ZVControles::DigitaEConfirma(janela->EditCodigo, codigo);
        ASSERT_TRUE(janela->Editando()) << Mensagens().join('|').toStdString();
        janela->pcGeral->setCurrentWidget(janela->tsGradePage);
        caixas.clear();
    }
    // Closes the window without saving (the configuration is read when it is created).
    void Fecha()
    {
        respostas = {idNo};
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        respostas.clear();
    }
    void Desfaz()
    {
        respostas = {idYes};
        janela->btDesfaz->click();
        respostas.clear();
    }
    QStringList Mensagens() const
    {
        QStringList m;
        for (const TMensagemMostrada& c : caixas)
            m << c.mensagem;
        return m;
    }
    TZQuery& G() { return *dm->Grade; }
    bool VaiPara(const QString& ref) { return G().Locate(QStringLiteral("REFPRO"), ref); }
    // Types into a cell of the current item, as the grid's editor does.
    void Digita(const char* campo, const QVariant& valor)
    {
        janela->grItens->setFocus();
        TZDataSetModel* m = janela->grItens->Modelo();
        ASSERT_TRUE(m->DefineValorCelula(G().RecNo() - 1, G().IndiceCampo(QString::fromLatin1(campo)), valor)) << campo;
    }
    void Escolhe(QComboBox* combo, const QString& texto)
    {
        const int i = combo->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    QString Texto(const char* campo) { return G().FieldByName(QString::fromLatin1(campo)).AsString(); }
    // A stored boot without items, complete enough to be saved.
    void InsereBota(const QString& codmat)
    {
        Valor(QStringLiteral("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, "
              "SITIPI, SITPIS, SITCOF, CODENQ, ARRTRU, CODRGC, CODCTR, DEPART, CLASS1, CLASS2, CLASS3, CLASS4, ETIQUE, CLSXYZ, "
              "CLSABC, BRINDE, CODSAZ, MONTAR, CODFPS, CODNCM, CODIMG, ESTCHE, RESIPI, RESIRR, ORIPRO, BALSIM, USALOT, CONTRA, "
              "DECIMA, DATCAD, ATU_EM) VALUES ('001', '%1', 'BOTA', 'BOTA', 'COURO', 'PR%2', '0', 1, 'PR', 'PR', 1, "
              "'3', '01', '01', '999', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 'F', '00', '64039900', 0, 0, 0, 0, '0', 'F', 'F', "
              "'F', 'F', TIMESTAMP '2020-01-01 10:00:00', TIMESTAMP '2020-01-01 10:00:00')").arg(codmat, codmat.trimmed()));
        Valor(QStringLiteral("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, RESICM, SUBTRI, CALSUB) "
              "SELECT DISTINCT '001', '%1', UFLOJA, COALESCE(REGESP, '0'), 1, '0', 'R' FROM TD_FIL WHERE UFLOJA IS NOT NULL").arg(codmat));
    }
    void CtrlV(const QString& campo, const QString& texto)
    {
        QApplication::clipboard()->setText(texto);
        janela->grItens->VaiParaCampo(campo);
        QKeyEvent solta(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(janela->grItens, &solta);
    }
    QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }

    std::unique_ptr<TdmProduto> dm;
    QPointer<TfrmProduto> janela;
    std::vector<TMensagemMostrada> caixas;
    QList<int> respostas;
};

// Each reference is typed on the free brown 38 of the running shoe (a stored item of a
// stored product) under a reference kind; the boxes and what the item holds afterwards.
TEST_F(GradeItens, ReferenciaDigitadaRecusadaOuAceita)
{
    const QString naoEan = QStringLiteral("Referência informada não é um código EAN válido.");
    struct Caso {
        const char* nome;
        int patipo;
        QString ref;
        QStringList caixas;
        QString fica;
    };
    const QList<Caso> casos{
        {"letras sob só números", 1, "ABC1", {naoEan, "Tipo de Referência está configurada para aceitar apenas Referência Numérica."}, "PR177-M38"},
        {"letras sob números ou EAN", 3, "ABC1", {naoEan, "Tipo de Referência está configurada para aceitar apenas Referência numérica ou EAN Válido."}, "PR177-M38"},
        {"letras livres", 0, " ABC1 ", {naoEan}, "ABC1"},
        {"brancos no meio", 0, "AB C 1", {naoEan}, "ABC1"},
        {"EAN válido", 3, "7891234567895", {}, "7891234567895"},
        {"dígito errado", 1, "7891234567890", {naoEan}, "7891234567890"},
        {"de outro item da janela", 0, "PR177-P39", {naoEan, "Referência já informada para outro item de grade."}, ""},
        {"item de outro produto", 0, "PR174-BR-M", {naoEan, "Referência repetida: \r\n\"BLUSA SOCIAL - MANGA LONGA - BRANCA - M\", Código: 001-174"}, "PR177-M38"},
        {"referência de venda de outro produto", 0, "7893460000017", {naoEan, "Referência repetida: \r\n\"SOQUETE ESPORTIVO - CANO ALTO - PRETA - G\", Código: 001-007001"}, "PR177-M38"},
    };
    Conexao()->ExecSQL("INSERT INTO ZV_DIV (CODITE, CODDIV, NOMITE, NOMEXT, ORDDIV) VALUES ('1', 1, 'BRANCA', 'BRANCA', 1) ON CONFLICT DO NOTHING");
    Conexao()->ExecSQL("INSERT INTO ZV_SUB (CODITE, CODSUB, NOMITE, NOMEXT, ORDSUB) VALUES ('2', 1, 'M', 'M', 2) ON CONFLICT DO NOTHING");
    for (const Caso& c : casos) {
        Valor(QStringLiteral("UPDATE ZV_CFG SET PATIPOREF = '%1'").arg(c.patipo));
        if (janela)
            Fecha();
        Abre(QStringLiteral("177"));
        ASSERT_TRUE(VaiPara("PR177-M38"));
        // Flags that an accepted reference starts again.
        Digita("PROMOC", "T");
        Digita("VOLUME", "2");
        G().Post();
        caixas.clear();
        Digita("REFPRO", c.ref);
        EXPECT_EQ(Mensagens().join('|').toStdString(), c.caixas.join('|').toStdString()) << c.nome;
        ASSERT_TRUE(G().Locate(QStringList{"CODCOR", "CODTAM"}, QVariantList{5312, 5321})) << c.nome;
        EXPECT_EQ(Texto("REFPRO"), c.fica) << c.nome;
        if (c.fica == c.ref.trimmed()) {
            EXPECT_EQ(Texto("PROMOC"), "F") << c.nome;
            EXPECT_EQ(Texto("PREPSI"), "T") << c.nome;
            EXPECT_EQ(G().FieldByName("VOLUME").AsFloat(), 0) << c.nome;
            EXPECT_TRUE(janela->ReferenciaNaLista(c.fica)) << c.nome;
        }
    }
}

// Another product's basic reference typed as a grade reference is refused and cleared.
TEST_F(GradeItens, ReferenciaBasicaDeOutroProduto)
{
    Abre(QStringLiteral("177"));
    ASSERT_TRUE(VaiPara("PR177-M38"));
    Digita("REFPRO", "PR175");
    ASSERT_FALSE(caixas.empty());
    EXPECT_TRUE(caixas.back().mensagem.startsWith("O Produto \"CHAVE DE FENDA\" [001 -   175] já utiliza a referência de grade [ PR175 ]"))
        << caixas.back().mensagem.toStdString();
    EXPECT_FALSE(VaiPara("PR175"));
}

// Deleting the items of the running shoe: what refuses, in which order, and what a free
// item takes with it.
TEST_F(GradeItens, ExclusaoDeItemRecusadaPeloQueOUsa)
{
    const QString aviso = QStringLiteral("Aviso.");
    struct Caso {
        const char* nome;
        QStringList antes;
        const char* ref;
        QString caixa;
        bool apagado;
    };
    const QList<Caso> casos{
        {"vendido", {}, "PR177-P38", MensagemItemVenda, false},
        {"inventariado", {}, "PR177-P39", MensagemItemInventario, false},
        {"referência de compra igual à referência",
         {"INSERT INTO ZV_REF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, REFFOR) VALUES ('001', '  177', 5312, 5321, '001', '     1', 'PR177-M38')"},
         "PR177-M38", "Há 1 itens de referências de compra." + LFCR + "Não é possível excluir item de grade com itens de referência de compra. ", false},
        {"referência de compra própria do fornecedor não prende",
         {"INSERT INTO ZV_REF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, REFFOR) VALUES ('001', '  177', 5312, 5321, '001', '     1', 'FOR-M38')"},
         "PR177-M38", "", true},
        {"preço em tabela ativa",
         {"INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV) VALUES ('001', '  177', 5312, 5321, '001', 2, 99)"},
         "PR177-M38", "Há 1 itens de tabelas de preço." + LFCR + "Não é possível excluir item de grade com itens de tabelas de preço de compra. ", false},
        {"preço vazio não prende",
         {"INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE) VALUES ('001', '  177', 5312, 5321, '001', 2, NULL, 1)"},
         "PR177-M38", "", true},
        {"preço em tabela inativa não prende",
         {"UPDATE ZV_TPR SET TABATV = 'I' WHERE CODFIL = '001' AND CODPRE = 3",
          "INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE) VALUES ('001', '  177', 5312, 5321, '001', 3, 50, 1)"},
         "PR177-M38", "", true},
        {"preço em tabela sem situação não prende",
         {"UPDATE ZV_TPR SET TABATV = NULL WHERE CODFIL = '001' AND CODPRE = 3",
          "INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE) VALUES ('001', '  177', 5312, 5321, '001', 3, 50, 1)"},
         "PR177-M38", "", true},
        {"estoque mínimo",
         {"UPDATE ZV_SAL SET QTDMIN = 3 WHERE CODMAT = '  177' AND CODCOR = 5312 AND CODTAM = 5321 AND CODFIL = '001'"},
         "PR177-M38", "Há 1 informações sobre Saldo de Estoque." + LFCR + "Não é possível excluir item de grade com informações sobre Saldo de Estoque. ", false},
        {"orçamento vence a autorização",
         {"INSERT INTO ZV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM) VALUES ('001', 'O', '5301', 1, '001', '  177', 5312, 5321)",
          "INSERT INTO ZV_AUT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM) VALUES ('001', '001', '  177', '5312', '5321')"},
         "PR177-M38", "O item de grade selecionado está contido em um ou mais itens de orçamento\n\re não pode ser removido.", false},
        {"autorizado", {"INSERT INTO ZV_AUT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM) VALUES ('001', '001', '  177', '5312', '5321')"},
         "PR177-M38", "O item de grade selecionado já foi vendido ou autorizado para venda\n\re não pode ser removido.", false},
    };
    for (const Caso& c : casos) {
        Valor("DELETE FROM ZV_REF WHERE CODMAT = '  177'");
        Valor("DELETE FROM ZV_PRE WHERE CODMAT = '  177'");
        Valor("DELETE FROM ZV_IOR WHERE CODMAT = '  177'");
        Valor("DELETE FROM ZV_AUT WHERE CODMAT = '  177'");
        Valor("UPDATE ZV_SAL SET QTDMIN = NULL WHERE CODMAT = '  177'");
        Valor("UPDATE ZV_TPR SET TABATV = 'A' WHERE CODFIL = '001' AND CODPRE = 3");
        for (const QString& sql : c.antes)
            Valor(sql);
        if (janela)
            Desfaz();
        Abre(QStringLiteral("177"));
        ASSERT_TRUE(VaiPara(QString::fromLatin1(c.ref))) << c.nome;
        janela->btApagaGrade->click();
        EXPECT_EQ(VaiPara(QString::fromLatin1(c.ref)), !c.apagado) << c.nome;
        if (c.caixa.isEmpty()) {
            EXPECT_TRUE(caixas.empty()) << c.nome << ": " << Mensagens().join('|').toStdString();
        } else {
            ASSERT_EQ(caixas.size(), 1u) << c.nome << ": " << Mensagens().join('|').toStdString();
            EXPECT_EQ(caixas[0].mensagem, c.caixa) << c.nome;
            EXPECT_EQ(caixas[0].titulo, aviso) << c.nome;
        }
        if (QString::fromLatin1(c.nome).startsWith("preço") && c.apagado) {
            ASSERT_TRUE(dm->Preco->Locate(QStringList{"CODCOR", "CODTAM"}, QVariantList{5312, 5321})) << c.nome;
            EXPECT_TRUE(dm->Preco->FieldByName("CODMOE").IsNull()) << c.nome;
        }
    }
}

// Similar products make the delete ask; No keeps the item and its similars.
TEST_F(GradeItens, ExclusaoPerguntaPelosSimilares)
{
    Valor("INSERT INTO ZV_SIM (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILSIM, CODSIM, CORSIM, TAMSIM) VALUES "
          "('001', '      9901', '001', '  177', 5312, 5321, '001', '  174', 1, 1)");
    Abre(QStringLiteral("177"));
    ASSERT_TRUE(VaiPara("PR177-M38"));
    respostas = {idNo};
    janela->btApagaGrade->click();
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].mensagem, "1 Itens de Produtos Similares serão perdidos. " + LFCR + " Você deseja excluir mesmo assim?");
    EXPECT_EQ(caixas[0].titulo, "Atenção");
    EXPECT_TRUE(VaiPara("PR177-M38"));
    EXPECT_EQ(dm->Similares->RecordCount(), 1);

    caixas.clear();
    respostas = {idYes};
    janela->btApagaGrade->click();
    EXPECT_FALSE(VaiPara("PR177-M38"));
    EXPECT_EQ(dm->Similares->RecordCount(), 0);
    EXPECT_FALSE(janela->ReferenciaNaLista("PR177-M38"));
}

// A stored product with items keeps its grade; items of a stored item keep their pair; the
// last active item stays active; the flag menus reach inactive items too.
TEST_F(GradeItens, GradeParDesativacaoEMarcas)
{
    Abre(QStringLiteral("177"));
    EXPECT_EQ(janela->lbNomDiv->text(), "Cores de calçado");
    EXPECT_EQ(janela->lbNomSub->text(), "Numeração");
    EXPECT_TRUE(janela->GradeComSaldo());
    // VALCON and UNIDAD are locked under a balance subdivision.
    for (const TZColunaGrade& c : janela->grItens->Colunas()) {
        if (c.campo == "VALCON" || c.campo == "UNIDAD" || c.campo == "GRAATI") {
            EXPECT_TRUE(c.somenteLeitura) << c.campo.toStdString();
        } else if (c.campo == "REFPRO" || c.campo == "UNIFOR") {
            EXPECT_FALSE(c.somenteLeitura) << c.campo.toStdString();
        }
    }

    Escolhe(janela->cbGrade, "Grade única");
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].mensagem, MensagemTrocaGrade);
    EXPECT_EQ(janela->cbGrade->currentText(), "Grade de calçados");
    EXPECT_EQ(dm->Produto->FieldByName("CODGRA").AsInteger(), 531);

    caixas.clear();
    ASSERT_TRUE(VaiPara("PR177-M38"));
    Escolhe(janela->cbCODCOR, "PRETO");
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].mensagem, MensagemDivisaoFixa);
    ASSERT_TRUE(VaiPara("PR177-M38"));
    EXPECT_EQ(G().FieldByName("CODCOR").AsInteger(), 5312);

    // Deactivating two of three items passes; the third is refused and stays active.
    caixas.clear();
    for (const char* ref : {"PR177-P38", "PR177-P39"}) {
        ASSERT_TRUE(VaiPara(ref));
        janela->tb_CancelaItemGrade->click();
        EXPECT_EQ(Texto("GRAATI"), "F") << ref;
    }
    EXPECT_TRUE(caixas.empty());
    ASSERT_TRUE(VaiPara("PR177-M38"));
    janela->tb_CancelaItemGrade->click();
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].mensagem, MensagemDesativarTodos);
    EXPECT_EQ(Texto("GRAATI"), "T");
    EXPECT_TRUE(janela->grItens->ReadOnly == false);

    // "Marcar todos na coluna 'Promocional'" marks the inactive items as well; inverting
    // twice gives the marks back.
    const QList<QAction*> marcar = janela->pm_Marcar->actions();
    ASSERT_EQ(marcar.size(), 4);
    EXPECT_EQ(marcar[0]->text(), "Marcar todos na coluna 'Promocional'");
    marcar[0]->trigger();
    for (G().First(); !G().Eof(); G().Next())
        EXPECT_EQ(Texto("PROMOC"), "T") << Texto("REFPRO").toStdString();
    janela->pm_Inverter->actions()[3]->trigger();
    janela->pm_Inverter->actions()[3]->trigger();
    for (G().First(); !G().Eof(); G().Next())
        EXPECT_EQ(Texto("PREPSI"), "T");
    // An inactive product changes nothing.
    Valor("UPDATE ZV_PRO SET SIGNAT = -1 WHERE CODMAT = '  177'");
    Desfaz();
    Abre(QStringLiteral("177"));
    ASSERT_TRUE(VaiPara("PR177-M38"));
    janela->tb_CancelaItemGrade->click();
    EXPECT_EQ(Texto("GRAATI"), "T");
}

// The buyer's whole road on a stored product without items: the grade chosen, two items
// added with their combos (the second first on a pair already taken), references typed,
// a column replicated, a grid field rule, OK, and the rows in ZV_GRA.
TEST_F(GradeItens, CompradorMontaAGradeEGrava)
{
    InsereBota(QStringLiteral("  178"));
    Abre(QStringLiteral("178"));
    Escolhe(janela->cbGrade, "Grade de calçados");
    EXPECT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    EXPECT_EQ(dm->Produto->FieldByName("CODGRA").AsInteger(), 531);
    EXPECT_EQ(janela->cbCODCOR->count(), 2);
    EXPECT_EQ(janela->cbCODTAM->count(), 3);
    // Two colours: no item by itself, only the empty new item of the items page.
    ASSERT_EQ(G().RecordCount(), 1);
    EXPECT_EQ(G().State(), TZDataSetState::dsInsert);
    EXPECT_TRUE(G().FieldByName("CODCOR").IsNull());

    // First item: black 38 ("Inclui" keeps the untouched new item).
    janela->btInsereGrade->click();
    EXPECT_EQ(G().RecordCount(), 1);
    Escolhe(janela->cbCODCOR, "PRETO");
    Escolhe(janela->cbCODTAM, "38");
    EXPECT_EQ(G().FieldByName("VIRTCOR").AsInteger(), 5311);
    Digita("REFPRO", "BT-P38");
    Digita("UNIFOR", "PR");
    // Second item: black 38 again is refused and cleared, then the box.
    caixas.clear();
    janela->btInsereGrade->click();
    Escolhe(janela->cbCODCOR, "PRETO");
    Escolhe(janela->cbCODTAM, "38");
    ASSERT_EQ(caixas.size(), 1u) << Mensagens().join('|').toStdString();
    EXPECT_EQ(caixas[0].mensagem, MensagemGradeInformada);
    EXPECT_EQ(G().RecordCount(), 2);
    EXPECT_TRUE(G().FieldByName("CODTAM").IsNull());
    Escolhe(janela->cbCODCOR, "PRETO");
    Escolhe(janela->cbCODTAM, "CAIXA");
    Digita("REFPRO", "BT-PCX");
    // Measures give the volume in cubic metres.
    Digita("ALTURA", "10");
    Digita("LARGUR", "20");
    Digita("PROFUN", "30");
    EXPECT_DOUBLE_EQ(G().FieldByName("VOLUME").AsFloat(), 0.006);
    // The purchase unit and the weight replicated from this item to all.
    Digita("UNIFOR", "CX");
    Digita("PESLIQ", "1,5");
    G().Post();
    janela->grItens->VaiParaCampo("PESLIQ");
    janela->btReplicarTudo->click();
    for (G().First(); !G().Eof(); G().Next())
        EXPECT_DOUBLE_EQ(G().FieldByName("PESLIQ").AsFloat(), 1.5) << Texto("REFPRO").toStdString();

    caixas.clear();
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(janela, &f12);
    ASSERT_FALSE(janela->Editando()) << Mensagens().join('|').toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA WHERE CODMAT = '  178'").toInt(), 2);
    EXPECT_EQ(Valor("SELECT CODTAM FROM ZV_GRA WHERE REFPRO = 'BT-PCX'").toInt(), 5323);
    EXPECT_DOUBLE_EQ(Valor("SELECT PESLIQ FROM ZV_GRA WHERE REFPRO = 'BT-P38'").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Valor("SELECT VOLUME FROM ZV_GRA WHERE REFPRO = 'BT-PCX'").toDouble(), 0.006);
    // Balance subdivision: every posted item sells in its purchase unit with factor 1.
    EXPECT_EQ(Valor("SELECT UNIDAD FROM ZV_GRA WHERE REFPRO = 'BT-PCX'").toString(), "CX");
    EXPECT_EQ(Valor("SELECT CODGRA FROM ZV_PRO WHERE CODMAT = '  178'").toInt(), 531);

    // Read back: the items are there in their order, the grade's pages follow.
    Abre(QStringLiteral("178"));
    ASSERT_EQ(G().RecordCount(), 2);
    G().First();
    EXPECT_EQ(Texto("REFPRO"), "BT-P38");
    EXPECT_EQ(Texto("DESTAM"), "38");
}

// "Copiar" of the items page: the ticked item goes, after the save question, to the product
// chosen in the replication dialog, and the window says so.
TEST_F(GradeItens, CopiarReplicaOItemMarcadoPeloDialogo)
{
    InsereBota(QStringLiteral("  178"));
    InsereBota(QStringLiteral(" 9701"));
    Valor("UPDATE ZV_PRO SET CODGRA = 531 WHERE CODMAT IN ('  178', ' 9701')");
    Valor("INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, UNIDAD, UNIFOR, VALCON) VALUES "
          "('001', '  178', 5311, 5321, 'BT-P38', '001', 1, 'T', 'PR', 'PR', 1), "
          "('001', '  178', 5311, 5322, 'BT-P39', '001', 1, 'T', 'PR', 'PR', 1), "
          "('001', '  178', 5311, 5323, 'BT-PCX', '001', 1, 'T', 'PR', 'PR', 1)");
    Abre(QStringLiteral("178"));
    ASSERT_TRUE(VaiPara(QStringLiteral("BT-P39")));
    Digita("COPIAR", QStringLiteral("T"));
    QTemporaryDir pasta;
    TfrmReplicaGrade* dialogo = CriaFrmReplicaGrade();
    dialogo->ArquivoIni = pasta.filePath(QStringLiteral("ZELVAR.INI"));
    bool aberto = false;
    QTimer::singleShot(0, [&] {
        aberto = dialogo->isVisible();
        dialogo->edProdutoInicia->setText(QStringLiteral("BOTA"));
        dialogo->btnPesquisa->click();
        dialogo->bt_MarcaTodos->click();
        dialogo->btnOK->click();
        if (dialogo->isVisible())
            dialogo->reject();
    });
    caixas.clear();
    janela->bt_CopiarGrade->click();
    EXPECT_TRUE(aberto);
    EXPECT_EQ(Mensagens().join('|').toStdString(),
              "Para replicar a grade é necessário salvar o produto. Deseja salvar?|Grade(s) replicada(s) com sucesso!");
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODCOR || '/' || CODTAM, ',') FROM ZV_GRA WHERE CODMAT = ' 9701'").toString(),
              QStringLiteral("5311/5322"));
    delete frmReplicaGrade;
    delete dmReplicaGrade;
}

// The grade with one colour and one size gives its only item when the user chooses it,
// never when a product is loaded with it; a new product (grade code 0) gets the item 0/0
// when a combo is entered.
TEST_F(GradeItens, ItemUnicoCriadoPelaEscolha)
{
    Valor("INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, REFBAS, TIPPRO, SIGNAT, CODGRA) VALUES "
          "('001', '  179', 'MEIA', 'MEIA', 'PR179', '0', 1, 530)");
    Abre(QStringLiteral("179"));
    // The grade set as the load sets it (no user) gives no item; chosen by the user, it does.
    janela->cbGrade->setCurrentIndex(janela->cbGrade->findText("Grade única"));
    ASSERT_GE(janela->cbGrade->currentIndex(), 0);
    janela->EscolheGrade(false);
    EXPECT_EQ(janela->cbCODCOR->count(), 1);
    // At most the empty new item of the items page.
    ASSERT_LE(G().RecordCount(), 1);
    EXPECT_TRUE(G().IsEmpty() || G().FieldByName("CODCOR").IsNull()) << "loading the grade creates nothing";
    Escolhe(janela->cbGrade, "Grade única");
    ASSERT_EQ(G().RecordCount(), 1);
    EXPECT_EQ(G().FieldByName("CODCOR").AsInteger(), 5301);
    EXPECT_EQ(G().FieldByName("CODTAM").AsInteger(), 5302);

    // A new product starts with grade code 0.
    Desfaz();
    janela->btNovo->click();
    ASSERT_TRUE(janela->Editando());
    janela->pcGeral->setCurrentWidget(janela->tsGradePage);
    janela->pcGrade->setCurrentWidget(janela->tsItens);
    EXPECT_EQ(janela->cbGrade->currentText(), "0");
    QFocusEvent entra(QEvent::FocusIn);
    QApplication::sendEvent(janela->cbCODCOR, &entra);
    ASSERT_EQ(G().RecordCount(), 1);
    EXPECT_EQ(G().FieldByName("CODCOR").AsInteger(), 0);
    EXPECT_EQ(G().FieldByName("CODTAM").AsInteger(), 0);
}

// Field rules of an item in the grid.
TEST_F(GradeItens, RegrasDosCamposDoItem)
{
    Abre(QStringLiteral("177"));
    ASSERT_TRUE(VaiPara("PR177-M38"));
    // The sale multiple of a product without decimals.
    Digita("QTDMUL", "2,5");
    ASSERT_FALSE(caixas.empty());
    EXPECT_EQ(caixas.back().mensagem, "Produto cadastrado para não aceitar decimais");
    EXPECT_EQ(G().FieldByName("QTDMUL").AsFloat(), 0);
    Digita("QTDMUL", "-3");
    EXPECT_EQ(G().FieldByName("QTDMUL").AsFloat(), 3);
    // Freight as value and as percentage; the cost becomes manual.
    Digita("PRECOM", "50");
    Digita("PERFRE", "10");
    EXPECT_DOUBLE_EQ(G().FieldByName("VLRFRE").AsFloat(), 5);
    Digita("VLRFRE", "10");
    EXPECT_DOUBLE_EQ(G().FieldByName("PERFRE").AsFloat(), 20);
    EXPECT_EQ(Texto("ORICUS"), "M");
    EXPECT_EQ(Texto("DOCUME"), "manual");
    // Markup out of range warns and stays.
    caixas.clear();
    Digita("MARKUP", "120");
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].mensagem, MensagemMarkup);
    EXPECT_EQ(caixas[0].titulo, "Informação");
    EXPECT_EQ(G().FieldByName("MARKUP").AsFloat(), 120);
    // Replicated to every item: one warning, not one per item.
    G().Post();
    caixas.clear();
    janela->grItens->VaiParaCampo("MARKUP");
    janela->btReplicarTudo->click();
    EXPECT_EQ(Mensagens(), QStringList{MensagemMarkup});
    for (G().First(); !G().Eof(); G().Next())
        EXPECT_EQ(G().FieldByName("MARKUP").AsFloat(), 120) << Texto("REFPRO").toStdString();
    ASSERT_TRUE(VaiPara("PR177-M38"));
    // The tolerance margins need permission 380.
    G().Post();
    DefinePermissoesSessao(QString(379, QLatin1Char('S')) + "N" + QString(620, QLatin1Char('S')));
    caixas.clear();
    Digita("PERTOLREP", "5");
    ASSERT_EQ(caixas.size(), 1u);
    EXPECT_EQ(caixas[0].mensagem, "Usuário sem permissão 380");
    EXPECT_TRUE(G().FieldByName("PERTOLREP").IsNull());
}

// Page gates: without permission 312 the similar products page sends the user back to the
// items; a stored product's kit page refuses new components.
TEST_F(GradeItens, PaginasDaGradeComPermissao)
{
    DefinePermissoesSessao(QString(311, QLatin1Char('S')) + "N" + QString(688, QLatin1Char('S')));
    Abre(QStringLiteral("177"));
    janela->pcGrade->setCurrentWidget(janela->tsSimilares);
    ASSERT_FALSE(caixas.empty());
    EXPECT_EQ(caixas.back().mensagem, "Usuário sem permissão \"312 - Acessar produtos similares\"");
    EXPECT_EQ(caixas.back().titulo, "Aviso Permissão");
    EXPECT_EQ(janela->pcGrade->currentWidget(), janela->tsItens);
    caixas.clear();
    janela->pcGrade->setCurrentWidget(janela->tsKit);
    ASSERT_FALSE(caixas.empty());
    EXPECT_EQ(caixas.back().mensagem, "Itens de Kit só podem ser inseridos em produtos novos.");
    EXPECT_FALSE(janela->grKit->AllowInsert);
}


// A grade without a balance subdivision: the sale unit and the conversion factor are typed
// in the grid and saved. The empty new item of the items page is no item: the grade can
// still be changed.
TEST_F(GradeItens, GradeComumEditaUnidadeEConversao)
{
    InsereBota(QStringLiteral("  180"));
    Abre(QStringLiteral("180"));
    Escolhe(janela->cbGrade, "Grade de calçados");
    ASSERT_EQ(G().State(), TZDataSetState::dsInsert);
    Escolhe(janela->cbGrade, "Grade única");
    EXPECT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    EXPECT_EQ(dm->Produto->FieldByName("CODGRA").AsInteger(), 530);
    EXPECT_FALSE(janela->GradeComSaldo());
    ASSERT_EQ(G().RecordCount(), 1);
    EXPECT_EQ(G().FieldByName("CODTAM").AsInteger(), 5302);
    for (const TZColunaGrade& c : janela->grItens->Colunas()) {
        if (c.campo == "VALCON" || c.campo == "UNIDAD")
            EXPECT_FALSE(c.somenteLeitura) << c.campo.toStdString();
    }
    Digita("REFPRO", "BT180");
    Digita("UNIFOR", "CX");
    Digita("UNIDAD", "UN");
    Digita("VALCON", "12");
    G().Post();
    caixas.clear();
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(janela, &f12);
    ASSERT_FALSE(janela->Editando()) << Mensagens().join('|').toStdString();
    EXPECT_EQ(Valor("SELECT UNIDAD FROM ZV_GRA WHERE REFPRO = 'BT180'").toString(), "UN");
    EXPECT_EQ(Valor("SELECT UNIFOR FROM ZV_GRA WHERE REFPRO = 'BT180'").toString(), "CX");
    EXPECT_DOUBLE_EQ(Valor("SELECT VALCON FROM ZV_GRA WHERE REFPRO = 'BT180'").toDouble(), 12);
}

// Columns the page does not edit stay as they are when replicated or pasted into; an
// editable column takes the clipboard.
TEST_F(GradeItens, ColunasSomenteLeituraNaoSeReplicamNemSeColam)
{
    Abre(QStringLiteral("177"));
    ASSERT_TRUE(VaiPara("PR177-P38"));
    janela->tb_CancelaItemGrade->click();
    ASSERT_EQ(Texto("GRAATI"), "F");
    janela->grItens->VaiParaCampo("GRAATI");
    janela->btReplicarTudo->click();
    for (const char* ref : {"PR177-P39", "PR177-M38"}) {
        ASSERT_TRUE(VaiPara(ref));
        EXPECT_EQ(Texto("GRAATI"), "T") << ref;
    }
    ASSERT_TRUE(VaiPara("PR177-M38"));
    CtrlV("ORICUS", "X");
    EXPECT_EQ(Texto("ORICUS"), "M");
    CtrlV("LOCALI", "A-01");
    EXPECT_EQ(Texto("LOCALI"), "A-01");

    // The stock grid is grey in every cell while the current item is inactive; for an
    // active item its editable columns are not.
    const QColor cinza = janela->palette().color(QPalette::Button);
    QAbstractItemModel* estoque = janela->grEstoque->model();
    const int qtdmin = janela->grEstoque->CamposMostrados().indexOf(QRegularExpression("QTDMIN", QRegularExpression::CaseInsensitiveOption));
    ASSERT_GE(qtdmin, 0);
    ASSERT_TRUE(VaiPara("PR177-P38"));
    ASSERT_GT(estoque->rowCount(), 0);
    EXPECT_EQ(estoque->data(estoque->index(0, qtdmin), Qt::BackgroundRole).value<QColor>(), cinza);
    ASSERT_TRUE(VaiPara("PR177-M38"));
    EXPECT_NE(estoque->data(estoque->index(0, qtdmin), Qt::BackgroundRole).value<QColor>(), cinza);
}

// The pair check sees the items hidden as inactive; choosing again the pair an item
// holds is no conflict.
TEST_F(GradeItens, ParDeItemOcultoEParDoProprioItem)
{
    Abre(QStringLiteral("177"));
    ASSERT_TRUE(VaiPara("PR177-P39"));
    janela->tb_CancelaItemGrade->click();
    janela->OcultaItensInativos(true);
    ASSERT_EQ(G().RecordCount(), 2);
    caixas.clear();
    janela->btInsereGrade->click();
    Escolhe(janela->cbCODCOR, "PRETO");
    Escolhe(janela->cbCODTAM, "39");
    ASSERT_EQ(caixas.size(), 1u) << Mensagens().join('|').toStdString();
    EXPECT_EQ(caixas[0].mensagem, MensagemGradeInformada);
    EXPECT_TRUE(G().FieldByName("CODTAM").IsNull());
    EXPECT_TRUE(G().FieldByName("VIRTTAM").IsNull());

    caixas.clear();
    Escolhe(janela->cbCODCOR, "PRETO");
    Escolhe(janela->cbCODTAM, "CAIXA");
    EXPECT_EQ(G().FieldByName("VIRTTAM").AsInteger(), 5323);
    Escolhe(janela->cbCODTAM, "CAIXA");
    EXPECT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    EXPECT_EQ(G().FieldByName("CODCOR").AsInteger(), 5311);
    EXPECT_EQ(G().FieldByName("CODTAM").AsInteger(), 5323);
    EXPECT_EQ(G().FieldByName("VIRTCOR").AsInteger(), 5311);
}

// An item is read with its defaults (an empty flag is active, an empty cost origin manual)
// and with the ICMS and IPI of its last purchase as percentages, which are never written.
TEST_F(GradeItens, ItemLidoComPadroesEPercentuaisDaUltimaCompra)
{
    Valor("UPDATE ZV_GRA SET GRAATI = NULL WHERE REFPRO = 'PR177-M38'");
    Valor("UPDATE ZV_GRA SET PRECOM = 20, QTDCOM = 3, ICMCOM = 18, IPICOM = 6, ORICUS = NULL WHERE REFPRO = 'PR177-P38'");
    Abre(QStringLiteral("177"));
    ASSERT_TRUE(VaiPara("PR177-P38"));
    EXPECT_DOUBLE_EQ(G().FieldByName("ICMCOM").AsFloat(), 30);
    EXPECT_DOUBLE_EQ(G().FieldByName("IPICOM").AsFloat(), 10);
    EXPECT_EQ(Texto("ORICUS"), "M");
    ASSERT_TRUE(VaiPara("PR177-P39"));
    EXPECT_DOUBLE_EQ(G().FieldByName("ICMCOM").AsFloat(), 0);
    ASSERT_TRUE(VaiPara("PR177-M38"));
    EXPECT_EQ(Texto("GRAATI"), "T");
    // The item read without a flag is active: the two others can be deactivated.
    for (const char* ref : {"PR177-P38", "PR177-P39"}) {
        ASSERT_TRUE(VaiPara(ref));
        janela->tb_CancelaItemGrade->click();
        EXPECT_EQ(Texto("GRAATI"), "F") << ref;
    }
    EXPECT_TRUE(caixas.empty()) << Mensagens().join('|').toStdString();
    const QString altera = dm->UpdateGrade->ModifySQL().Text().toUpper();
    EXPECT_TRUE(altera.contains("GRAATI"));
    EXPECT_FALSE(altera.contains("ICMCOM")) << altera.toStdString();
    EXPECT_FALSE(altera.contains("IPICOM"));
}

// The personalised page of an item: the site's columns from five columns of TP_GRA on, the
// characterisation page when the grade items have attributes, loaded for the item.
TEST_F(GradeItens, PaginaPersonalizadaDoItem)
{
    const auto visivel = [&](QWidget* pagina) { return janela->pcGradeTP->isTabVisible(janela->pcGradeTP->indexOf(pagina)); };
    {
        // Only the key: four columns.
        TTransacaoEscopo t(*Conexao());
        Valor("ALTER TABLE TP_GRA DROP COLUMN CORFAB, DROP COLUMN VALCAL, DROP COLUMN VALIDA, DROP COLUMN FIGURA, "
              "DROP COLUMN ATU_EM");
        Abre(QStringLiteral("177"));
        ASSERT_TRUE(VaiPara("PR177-M38"));
        janela->pcGrade->setCurrentWidget(janela->tsGradeTP);
        EXPECT_FALSE(visivel(janela->tsCamposTP));
        EXPECT_FALSE(visivel(janela->tsCaracterizacaoTP));
        Desfaz();
    }
    Valor("INSERT INTO TD_CRT (CODTAB, DESCRT, USODET, ORDCRT) VALUES (9535, 'Solado', 'G', 1)");
    Abre(QStringLiteral("177"));
    ASSERT_TRUE(VaiPara("PR177-M38"));
    janela->pcGrade->setCurrentWidget(janela->tsGradeTP);
    EXPECT_TRUE(visivel(janela->tsCamposTP));
    EXPECT_TRUE(janela->RecViewGrade->CamposMostrados().contains("CORFAB", Qt::CaseInsensitive));
    EXPECT_FALSE(janela->RecViewGrade->CamposMostrados().contains("CODCOR", Qt::CaseInsensitive));
    EXPECT_TRUE(visivel(janela->tsCaracterizacaoTP));
    // The item's attributes in the frame of the page.
    TfrmCaraterizacaoCadastro* frame = janela->frmCaraterizacaoGrade;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Uso(), QStringLiteral("G"));
    EXPECT_NE(frame->di_Caracterizacao->ItemPorIdentificador(QStringLiteral("19535")), nullptr);
    EXPECT_TRUE(frame->qr_gra->Active());
    EXPECT_EQ(frame->qr_gra->ParamByName(QStringLiteral("CODMAT")).AsString().trimmed(), QStringLiteral("177"));
    // Once per item: leaving the page and coming back loads nothing again.
    int cargas = 0;
    frame->qrDin_caract->AfterOpen = [&cargas](TZQuery&) { ++cargas; };
    janela->pcGrade->setCurrentWidget(janela->tsItens);
    janela->pcGrade->setCurrentWidget(janela->tsGradeTP);
    EXPECT_EQ(cargas, 0);
}

// A value typed in an item's characterisation and abandoned with Desfaz is not written
// when the same product is read again and its characterisation saved.
TEST_F(GradeItens, CaracterizacaoDoItemAbandonadaNoDesfaz)
{
    Valor("DELETE FROM ZV_CRTXGRA WHERE CODCRT = 9535");
    Valor("INSERT INTO TD_CRT (CODTAB, DESCRT, USODET, TIPCRT, ORDCRT) VALUES (9535, 'Solado', 'G', 'S', 1)");
    const auto abreItem = [&] {
        Abre(QStringLiteral("177"));
        ASSERT_TRUE(VaiPara("PR177-M38"));
        janela->pcGrade->setCurrentWidget(janela->tsGradeTP);
        janela->pcGradeTP->setCurrentWidget(janela->tsCaracterizacaoTP);
        ASSERT_NE(janela->frmCaraterizacaoGrade, nullptr);
    };
    abreItem();
    TInspetorDados* di = janela->frmCaraterizacaoGrade->di_Caracterizacao;
    QTreeWidgetItem* item = di->ItemPorIdentificador(QStringLiteral("19535"));
    ASSERT_NE(item, nullptr);
    di->setCurrentItem(item, 1);
    di->EditaAtual();
    auto* editor = qobject_cast<QLineEdit*>(di->EditorAberto());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Borracha"));
    di->ConfirmaEdicao();
    ASSERT_TRUE(janela->frmCaraterizacaoGrade->AlteracoesPendentes());
    Desfaz();
    abreItem();
    item = janela->frmCaraterizacaoGrade->di_Caracterizacao->ItemPorIdentificador(QStringLiteral("19535"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(TInspetorDados::Texto(item), QString());
    // The save step of the register for the items' characterisation (run after the
    // product's commit) writes nothing.
    ASSERT_TRUE(janela->CaracterizacaoGrade.Grava);
    EXPECT_EQ(janela->CaracterizacaoGrade.VerificaObrigatorios(), QString());
    janela->CaracterizacaoGrade.Grava();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CRTXGRA WHERE CODCRT = 9535").toInt(), 0);
}

} // namespace
