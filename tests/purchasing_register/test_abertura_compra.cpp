// Opening a purchase in the register as a buyer does it: the note number left, a new
// purchase with its defaults, a stored one locked but for its fiscal columns, the note of
// two branches through the purchase search, the cancelled note with its items rescued and
// their order links moved on; the stops on the way; the instalments suggested, deleted and
// renumbered; the apportionment grids typed both ways.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFLCCOM.h"
#include "ZVFParcela.h"
#include "ZVTestDb.h"
#include "ZVUAberturaCompra.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace {

void Permissoes(std::initializer_list<int> numeros)
{
    PermissoesSessao.fill(false);
    for (int n : numeros)
        PermissoesSessao[n - 1] = true;
}

class AberturaCompra : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        mensagens.clear();
        respostas.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.value(m.mensagem, int(idNo));
        });
        // A search nobody scripted is cancelled.
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("1");
        Permissoes({35, 39});
        m_ini.reset(new QTemporaryDir);
        qputenv("TMPDIR", m_ini->path().toUtf8());
        VerificaDataFilial(FilialAtual, true, QDateTime());
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
        janela = new TfrmRegCompras(nullptr, dm.get());
        janela->resize(1100, 750);
        janela->show();
        QApplication::setActiveWindow(janela);
    }
    void TearDown() override
    {
        if (janela) {
            respostas.clear();
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineImportacaoNFe(nullptr);
        DefineRespostaParcelamento(nullptr);
        DefineAutorizador(nullptr);
    }
    // The keys typed and the note number left.
    void Nota(const char* codfor, const char* serie, const char* numero, const char* subserie = "")
    {
        janela->DBCODFOR->setText(QString::fromLatin1(codfor));
        emit janela->DBCODFOR->editingFinished();
        janela->edNroSerie->setText(QString::fromLatin1(serie));
        janela->edSubserie->setText(QString::fromLatin1(subserie));
        janela->edNroNota->setText(QString::fromLatin1(numero));
        emit janela->edNroNota->editingFinished();
    }
    void Desfaz()
    {
        respostas[QStringLiteral("Foram alterados dados da compra. Deseja abandonar as alterações?")] = idYes;
        janela->btDesfaz->click();
        mensagens.clear();
    }
    // Types a cell of a grid as the user does (the grid's rules follow).
    bool Digita(TZGrade* g, int linha, const char* campo, const QVariant& valor)
    {
        TZQuery* q = g->DataSet();
        return g->Modelo()->DefineValorCelula(linha, q->IndiceCampo(QString::fromLatin1(campo)), valor);
    }
    QStringList Coluna(TZQuery* q, const char* campo)
    {
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << q->FieldByName(campo).AsString();
        q->First();
        return l;
    }
    QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(campo).AsString(); }
    QStringList mensagens;
    QMap<QString, int> respostas;
    std::unique_ptr<TdmRegCompras> dm;
    QPointer<TfrmRegCompras> janela;
    std::unique_ptr<QTemporaryDir> m_ini;
};

const QString PerguntaXml = QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?");
} // namespace

TEST(RegrasAbertura, NumeroNotaPercentuaisEValores)
{
    EXPECT_EQ(NumeroNotaCompra("000123"), "      123");
    EXPECT_EQ(NumeroNotaCompra("0"), "        0");
    EXPECT_EQ(NumeroNotaCompra("  0042 "), "       42");
    EXPECT_EQ(NumeroNotaCompra(""), "         ");
    struct Caso {
        const char *valor, *base, *percentual;
    } percentuais[] = {{"250", "1000", "25"}, {"100", "300", "33.33"}, {"200", "300", "66.67"},
                       {"1", "8", "12.5"}, {"0.125", "1", "12.5"}, {"1", "800", "0.12"}, {"3", "800", "0.38"}};
    for (const Caso& c : percentuais) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(PercentualRateio(Currency::DoTexto(c.valor), Currency::DoTexto(c.base))->ParaTexto(), c.percentual);
    }
    EXPECT_FALSE(PercentualRateio(Currency::DoTexto("5"), Currency()).has_value());
    EXPECT_EQ(ValorRateio(Currency::DoTexto("33.33"), Currency::DoTexto("1000")).ParaTexto(), "333.3");
    EXPECT_EQ(ValorRateio(Currency::DoTexto("33.34"), Currency::DoTexto("1000")).ParaTexto(), "333.4");
    EXPECT_EQ(ValorRateio(Currency::DoTexto("12.5"), Currency::DoTexto("0.1")).ParaTexto(), "0.01"); // 0.0125
    EXPECT_EQ(ValorRateio(Currency::DoTexto("50"), Currency()).ParaTexto(), "0");
    EXPECT_EQ(ArredondaCentavos(Currency::DoTexto("0.125")).ParaTexto(), "0.12");
    EXPECT_EQ(ArredondaCentavos(Currency::DoTexto("0.375")).ParaTexto(), "0.38");
    EXPECT_EQ(ArredondaCentavos(Currency::DoTexto("-0.125")).ParaTexto(), "-0.12");
    Currency v;
    ASSERT_TRUE(LeValorTexto("1.234,56", v));
    EXPECT_EQ(v.ParaTexto(), "1234.56");
    EXPECT_FALSE(LeValorTexto("", v));
    EXPECT_FALSE(LeValorTexto("abc", v));
    QDate d;
    ASSERT_TRUE(LeEntradaParcela("05/03/2024;1.234,56", d, v));
    EXPECT_EQ(d, QDate(2024, 3, 5));
    EXPECT_EQ(v.ParaTexto(), "1234.56");
    EXPECT_FALSE(LeEntradaParcela("31/02/2024;1,00", d, v));
    EXPECT_FALSE(LeEntradaParcela("05/03/2024;", d, v));
}

// The selection of the header: one row per branch with the highest SEQUEN; a blank
// subseries matches a blank stored one however it was stored ('', blanks or NULL); the
// account must exist; typed keys are bound, never spliced.
TEST_F(AberturaCompra, SelecaoDaCompraPelaNota)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "UPDATE zelvar.ZV_COM SET SUBSER = '' WHERE SEQUEN = '    710002';"
        "UPDATE zelvar.ZV_COM SET SUBSER = '   ' WHERE SEQUEN = '    710004';"
        "UPDATE zelvar.ZV_COM SET SUBSER = '  1' WHERE SEQUEN = '    710006'"));
    struct Caso {
        const char *numnot, *subser;
        const char* esperado; // CODFIL/SEQUEN of the rows
    } casos[] = {
        {"     7001", "", "001/    700001"},
        {"     7002", "", "001/    710002"},                  // stored ''
        {"     7004", "", "001/    710004|002/    710014"},   // blanks in 001, NULL in 002
        {"     7005", "", ""},                                // no account row
        {"     7006", "", ""},                                // subseries 1 stored
        {"     7006", "  1", "001/    710006"},
        {"     7007", "", "001/    710071"},                  // the later of the branch
        {"     7001' OR '1' = '1", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numnot);
        TZQuery* q = dm->qrDin_Compra;
        const bool branco = QString::fromLatin1(c.subser).trimmed().isEmpty();
        dm->MontaSQLCompra(false, branco);
        q->ParamByName("FILFOR").SetAsString("001");
        q->ParamByName("CODFOR").SetAsString("   401");
        q->ParamByName("CODSER").SetAsString("1");
        q->ParamByName("NUMNOT").SetAsString(QString::fromLatin1(c.numnot));
        if (!branco)
            q->ParamByName("SUBSER").SetAsString(QString::fromLatin1(c.subser));
        q->Open();
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next())
            linhas << Txt(q, "CODFIL") + "/" + Txt(q, "SEQUEN");
        EXPECT_EQ(linhas.join('|').toStdString(), c.esperado);
        q->Close();
    }
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_COM SET SUBSER = NULL"
                                                    " WHERE SEQUEN IN ('    710002', '    710004', '    710006')"));
    // The registered-and-open count (settled counts, cancelled does not), also bound.
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7001", ""), 1);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7002", "   "), 1);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7003", ""), 0);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7004", ""), 2);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7006", "2"), 0);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7006", ""), 1);
    EXPECT_EQ(dm->ContaComprasNota("001", "   401", "7001' OR '1'='1", ""), 0);
    EXPECT_EQ(dm->ContaComprasNota("001", "", "7001", ""), 0);
}

TEST_F(AberturaCompra, NotaDesconhecidaAbreCompraNovaComSeusPadroes)
{
    // Yes to the XML question runs the NF-e import, and nothing else.
    int importacoes = 0;
    DefineImportacaoNFe([&](TfrmRegCompras&) { ++importacoes; });
    respostas[PerguntaXml] = idYes;
    Nota("401", "1", "000900");
    EXPECT_EQ(importacoes, 1);
    EXPECT_FALSE(janela->CompraAberta);

    respostas[PerguntaXml] = idNo;
    mensagens.clear();
    // The radio as a purchase apportioned by weight left it: the new one still takes the
    // configuration's apportioning.
    janela->rbRateioPeso->setChecked(true);
    Nota("401", "1", "000900");
    EXPECT_EQ(mensagens, QStringList{"Confirmação: " + PerguntaXml});
    ASSERT_TRUE(janela->CompraAberta);
    EXPECT_EQ(janela->edNroNota->text(), "      900");
    EXPECT_EQ(ModoCompra, "I");
    EXPECT_TRUE(CompraNova);
    TZQuery* c = dm->qrDin_Compra;
    EXPECT_EQ(c->State(), TZDataSetState::dsInsert);
    const QDateTime servidor = Conexao()->ExecSQLScalar("SELECT LOCALTIMESTAMP(0)").toDateTime();
    struct Campo {
        const char *nome, *valor;
    } campos[] = {{"CODFIL", "001"}, {"FILFOR", "001"}, {"CODFOR", "   401"}, {"TIPPAR", "F"}, {"CODSER", "1"},
                  {"NUMNOT", "      900"}, {"FLGEST", "A"}, {"NOTESP", "F"}, {"VLRLIQ", "0"}, {"VLRBON", "0"},
                  {"DESCON", "0"}, {"CODMOE", "0"}, {"TIPFRE", "9"}, {"RATEIO_FRETE", "V"}, {"INCOJU", "D"},
                  {"INTPJU", "S"}, {"INTPMU", "%"}, {"FILCTA", "001"}, {"SEQCTA", "10"}, {"TIPCTA", "G"},
                  {"TITCTA", "Mercadorias para revenda"}, {"ATUCUS", "T"}};
    for (const Campo& f : campos)
        EXPECT_EQ(Txt(c, f.nome).toStdString(), f.valor) << f.nome;
    EXPECT_LE(qAbs(c->FieldByName("DATCMP").AsDateTime().secsTo(servidor)), 60);
    EXPECT_EQ(c->FieldByName("DATOPE").AsDateTime(), c->FieldByName("DATCMP").AsDateTime());
    EXPECT_TRUE(c->FieldByName("SEQUEN").IsNull());
    // Cost centres seeded with the default account's percentages and no values; one
    // business unit "0"; no account row.
    EXPECT_EQ(Coluna(dm->qrDin_CentroDeCusto, "CODCUS"), (QStringList{"1", "2"}));
    EXPECT_EQ(Coluna(dm->qrDin_CentroDeCusto, "VIRTUAL"), (QStringList{"60", "40"}));
    EXPECT_EQ(Coluna(dm->qrDin_CentroDeCusto, "VLRRAT"), (QStringList{"", ""}));
    EXPECT_EQ(Coluna(dm->CentroDeResultados, "CODCTR"), QStringList{"0"});
    EXPECT_TRUE(dm->ContasContabeis->IsEmpty());
    EXPECT_TRUE(dm->qr_Produto->IsEmpty());
    // Editable: the item, instalment and commitment controls are on, the keys locked.
    for (QWidget* w : std::initializer_list<QWidget*>{janela->btIncluiItem, janela->btIncluiParcela, janela->btSugereParcela,
                                                      janela->ckSemCompromisso, janela->btOk})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(janela->edNroNota->isEnabled());
    EXPECT_FALSE(janela->btDesativa->isEnabled());
    EXPECT_TRUE(janela->pcNegocios->isTabVisible(janela->pcNegocios->indexOf(janela->tsParcelamentos)));
    EXPECT_TRUE(janela->bt_EditarNFE->isHidden());
    // Nothing reached the database.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_COM WHERE CODFOR = '   401' AND NUMNOT = '      900'").toInt(), 0);
}

TEST_F(AberturaCompra, CompraGravadaAbreTravadaComCamposFiscaisLiberados)
{
    for (int permissao : {35, 39}) {
        SCOPED_TRACE(permissao);
        Permissoes({permissao, 39});
        mensagens.clear();
        // The registered note loads at once (no XML question), also for a reader.
        Nota("401", "1", "7001");
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
        EXPECT_EQ(ModoCompra, "E");
        EXPECT_FALSE(CompraNova);
        TZQuery* itens = dm->qr_Produto;
        ASSERT_EQ(itens->RecordCount(), 1);
        // Locked but for the fiscal columns; the CFOP and the reductions only for a buyer.
        for (const char* campo : {"REFPRO", "QTDCOM", "VLRMOV", "VLRUNI"})
            EXPECT_TRUE(itens->FieldByName(campo).ReadOnly) << campo;
        for (const char* campo : {"CODCST", "NUMITE", "VLRICM", "ICMITEDIF", "SITPIS", "CODNCM", "FILLOT", "VLRFCP_RET"})
            EXPECT_FALSE(itens->FieldByName(campo).ReadOnly) << campo;
        EXPECT_EQ(itens->FieldByName("CODCFO").ReadOnly, permissao != 35);
        EXPECT_EQ(itens->FieldByName("REDITE").ReadOnly, permissao != 35);
        EXPECT_FALSE(dm->qr_Servicos->FieldByName("CODFIL").ReadOnly);
        EXPECT_TRUE(dm->qr_Servicos->FieldByName("QTDCOM").ReadOnly);
        // The item's NCM is the product's current one.
        EXPECT_EQ(Txt(itens, "CODNCM"), Conexao()->ExecSQLScalar("SELECT CODNCM FROM ZV_PRO WHERE CODMAT = '005001'").toString());
        for (QWidget* w : std::initializer_list<QWidget*>{janela->btIncluiItem, janela->btIncluiParcela, janela->ckSemCompromisso})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(janela->FlagCom->toolTip(), "Esta compra está em aberto.");
        EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "150,00");
        EXPECT_EQ(Coluna(dm->PagCompra, "NUMERO"), QStringList{" 1- 0"});
        EXPECT_FALSE(janela->bt_EditarNFE->isHidden());
        EXPECT_FALSE(janela->TemParcelaPaga);
        // Nothing was changed by the load: Desfaz asks nothing.
        EXPECT_FALSE(dm->AlteracoesPendentes());
        janela->btDesfaz->click();
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    }
    // A settled purchase with a paid instalment: it may not be cancelled.
    Permissoes({35});
    Nota("401", "1", "7002");
    ASSERT_TRUE(janela->CompraAberta);
    EXPECT_TRUE(janela->TemParcelaPaga);
    EXPECT_FALSE(janela->btDesativa->isEnabled());
    EXPECT_EQ(janela->FlagCom->toolTip(), "Esta compra já foi quitada.");
    // A second load over an open purchase does nothing.
    janela->edNroNota->setText("7001");
    EXPECT_TRUE(janela->CarregaCompra());
    EXPECT_EQ(Txt(dm->qrDin_Compra, "SEQUEN"), "    710002");
}

TEST_F(AberturaCompra, NotaEmDuasFiliaisAbreAPesquisa)
{
    int pesquisas = 0;
    // Cancelled: no purchase, the keys stay.
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        ++pesquisas;
        EXPECT_TRUE(qobject_cast<TfrmAchaCom*>(&d)->ModoNotaCancelada());
        d.reject();
    });
    Nota("401", "1", "7004");
    EXPECT_EQ(pesquisas, 1);
    EXPECT_FALSE(janela->CompraAberta);
    EXPECT_TRUE(janela->btBusca->isEnabled());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();

    // The branch 002's purchase chosen: that very one opens, stored.
    DefineRoteiroPesquisas([&](TfrmAchaBase& base) {
        ++pesquisas;
        auto* d = qobject_cast<TfrmAchaCom*>(&base);
        TZQuery* q = d->Grade()->DataSet();
        ASSERT_EQ(q->RecordCount(), 2);
        for (int i = 0; i < q->RecordCount(); ++i) {
            d->EscolheLinha(i);
            if (q->FieldByName("CODFIL").AsString() == "002")
                break;
        }
        d->Tecla(Qt::Key_F12);
    });
    Nota("401", "1", "7004");
    EXPECT_EQ(pesquisas, 2);
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(Txt(dm->qrDin_Compra, "OBSERV"), "Nota na loja");
    EXPECT_EQ(ModoCompra, "E");

    // A reader is not asked: the first purchase found is shown.
    Desfaz();
    Permissoes({39});
    Nota("401", "1", "7004");
    EXPECT_EQ(pesquisas, 2);
    ASSERT_TRUE(janela->CompraAberta);
    EXPECT_EQ(Txt(dm->qrDin_Compra, "OBSERV"), "Nota na matriz");
}

TEST_F(AberturaCompra, NotaCanceladaResgataItensEMoveVinculos)
{
    // The search of the cancelled note: "Novo".
    DefineRoteiroPesquisas([](TfrmAchaBase& base) {
        auto* d = qobject_cast<TfrmAchaCom*>(&base);
        ASSERT_TRUE(d->ModoNotaCancelada());
        d->Clica("btNovo");
    });
    const QString resgate = QStringLiteral("Deseja resgatar itens da nota cancelada?");
    // No to the rescue: a new purchase without items.
    Nota("401", "1", "7003");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.contains("Confirmação: " + resgate)) << mensagens.join('|').toStdString();
    EXPECT_EQ(ModoCompra, "I");
    EXPECT_TRUE(dm->qr_Produto->IsEmpty());
    Desfaz();

    respostas[resgate] = idYes;
    Nota("401", "1", "7003");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(ModoCompra, "I");
    EXPECT_EQ(dm->qrDin_Compra->State(), TZDataSetState::dsInsert);
    TZQuery* itens = dm->qr_Produto;
    ASSERT_EQ(itens->RecordCount(), 2);
    EXPECT_EQ(Coluna(itens, "NUMITE"), (QStringList{"1", "2"}));
    EXPECT_EQ(Coluna(itens, "CODTAM"), (QStringList{"1", "2"}));
    EXPECT_EQ(Coluna(itens, "QTDCOM"), (QStringList{"5", "8"}));
    EXPECT_EQ(Coluna(itens, "VLRMOV"), (QStringList{"375", "600"}));
    EXPECT_EQ(Coluna(itens, "SITMOV"), (QStringList{"N", "N"}));
    EXPECT_EQ(Coluna(itens, "LANEST"), (QStringList{"S", "S"}));
    for (const char* limpo : {"ICO_BASRET", "ICO_VLRRET", "ICO_VLRFRE", "CSTXML"})
        EXPECT_EQ(Coluna(itens, limpo), (QStringList{"", ""})) << limpo;
    EXPECT_EQ(Coluna(itens, "CODFIL"), (QStringList{"001", "001"}));
    EXPECT_EQ(Coluna(itens, "SEQUEN"), (QStringList{"", ""}));
    // Line 1 continues as the open line 2 (order position 5); line 3's continuation holds
    // fewer than the 8 bought: the link is dropped.
    EXPECT_EQ(Coluna(itens, "OLDCODFIL"), (QStringList{"001", ""}));
    EXPECT_EQ(Coluna(itens, "OLDNUMPED"), (QStringList{"      90", ""}));
    EXPECT_EQ(Coluna(itens, "OLDNUMITE"), (QStringList{"2", ""}));
    EXPECT_EQ(Coluna(itens, "OLDORDITE"), (QStringList{"5", ""}));
    // The columns are locked again to the entry columns of a new purchase.
    EXPECT_FALSE(itens->FieldByName("QTDCOM").ReadOnly);
    EXPECT_TRUE(itens->FieldByName("DESMAT").ReadOnly);
    // A complementary note keeps no order link.
    dm->qrDin_Compra->FieldByName("FINNFE").SetAsString("2");
    itens->First();
    janela->RevinculaItemPedido();
    EXPECT_EQ(Txt(itens, "OLDCODFIL"), "");
    EXPECT_EQ(Txt(itens, "OLDNUMITE"), "");
    // The cancelled purchase and the order are as they were.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_ICO WHERE SEQUEN = '    710003' AND SITMOV = 'C'").toInt(), 2);
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_IPE WHERE NUMPED = '      90' AND FLGEST = 'A'").toInt(), 2);
}

TEST_F(AberturaCompra, ParadasAntesDeAbrir)
{
    // A freight document of the same note (not a purchase): it exists as "Frete".
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "INSERT INTO zelvar.ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, FLGEST, FILCTA, SEQCTA, TIPCTA)"
        " VALUES ('001', '    710090', '001', '   401', '1', '      950', 'T', 'A', '001', 10, 'G')"));
    struct Caso {
        const char* sql;  // before
        const char *codfor, *serie, *numero;
        const char* mensagem;
        bool abre;
    } casos[] = {
        {"", "", "1", "951", "Erro: Dados incompletos.", false},
        {"", "401", "1", "950", "Aviso: Este documento já existe como Frete", false},
        {"", "703", "1", "952", "Erro: Não se pode registrar compras para um fornecedor desativado.", false},
        {"UPDATE zelvar.ZV_IED SET INCLUI = 'F'", "401", "1", "953", "Aviso: Não é possível incluir compras.", false},
        {"UPDATE zelvar.ZV_IED SET INCLUI = 'T', ALTERA = 'F'", "401", "1", "7001", "Aviso: Não é possível alterar compras.", false},
        {"UPDATE zelvar.ZV_IED SET ALTERA = 'T'", "401", "7", "954", nullptr, false},  // series 7 refused
        {"", "401", "1", "955", "", true},
    };
    respostas[PerguntaXml] = idNo;
    DefineAutorizador([](QString&, QString&, int, bool) { return 1; });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        if (*c.sql)
            ExecutaComoSuperusuario(s_banco, QString::fromLatin1(c.sql));
        mensagens.clear();
        if (*c.codfor) {
            Nota(c.codfor, c.serie, c.numero);
        } else {
            janela->DBCODFOR->clear();
            janela->edNroNota->setText(QString::fromLatin1(c.numero));
            janela->CarregaCompra();
        }
        EXPECT_EQ(janela->CompraAberta, c.abre);
        mensagens.removeAll("Confirmação: " + PerguntaXml);
        if (c.mensagem) {
            EXPECT_EQ(mensagens.join('|').toStdString(), c.mensagem);
        } else {
            EXPECT_EQ(mensagens.size(), 2) << mensagens.join('|').toStdString(); // announced, refused
        }
        if (!c.abre) {
            EXPECT_TRUE(janela->btBusca->isEnabled());
        }
    }
    // The series refused was not created; one authorised is.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_FIS WHERE ORIGEM = 'C' AND CODSER = '7'").toInt(), 0);
    Desfaz();
    DefineAutorizador([](QString&, QString&, int, bool) { return 0; });
    Nota("401", "7", "954");
    EXPECT_TRUE(janela->CompraAberta);
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_FIS WHERE ORIGEM = 'C' AND CODSER = '7'").toInt(), 1);
    // Without permission 35 a note that is not registered is refused.
    Desfaz();
    Permissoes({39});
    Nota("401", "1", "956");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Usuário não tem permissão para \"35 - Digitar Compras\"!"});
    EXPECT_FALSE(janela->CompraAberta);
}

TEST_F(AberturaCompra, ParcelasSugeridasExcluidasERenumeradas)
{
    respostas[PerguntaXml] = idNo;
    Nota("401", "1", "960");
    ASSERT_TRUE(janela->CompraAberta);
    TZQuery* pag = dm->PagCompra;
    // Nothing to pay: refused.
    mensagens.clear();
    janela->btSugereParcela->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: O valor líquido da nota é zero, não há valor a pagar!"});
    dm->qrDin_Compra->FieldByName("VLRLIQ").SetAsString("1000");
    dm->qrDin_Compra->FieldByName("DESPAR").SetAsString("10");
    // The generator cancelled: nothing changes.
    TPresetParcelamento pedido;
    DefineRespostaParcelamento([&](const TPresetParcelamento& p) -> std::optional<QStringList> {
        pedido = p;
        return std::nullopt;
    });
    janela->btSugereParcela->click();
    EXPECT_EQ(pedido.Total, 1010.0);
    EXPECT_EQ(pedido.Base, dm->qrDin_Compra->FieldByName("DATCMP").AsDate());
    EXPECT_TRUE(pag->IsEmpty());
    // Confirmed: one instalment per entry, read with the thousands point removed.
    DefineRespostaParcelamento([](const TPresetParcelamento&) -> std::optional<QStringList> {
        return QStringList{"05/03/2024;1.234,56", "05/04/2024;0,125", "05/05/2024;0,375"};
    });
    janela->btSugereParcela->click();
    EXPECT_EQ(Coluna(pag, "NUMPAR"), (QStringList{" 1", " 2", " 3"}));
    EXPECT_EQ(Coluna(pag, "SUBPAR"), (QStringList{" 0", " 0", " 0"}));
    EXPECT_EQ(pag->FieldByName("DATVEN").AsDate(), QDate(2024, 3, 5));
    EXPECT_EQ(Coluna(pag, "VLRPAR"), (QStringList{"1234.56", "0.125", "0.375"}));
    // Each value rounded to cents, halves to the even cent: 1234.56 + 0.12 + 0.38.
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "1.235,06");
    // A second suggestion replaces the first.
    janela->btSugereParcela->click();
    EXPECT_EQ(pag->RecordCount(), 3);
    // The second deleted: renumbered 1 and 2, the footer follows.
    pag->SetRecNo(2);
    janela->btExcluiParcela->click();
    EXPECT_EQ(Coluna(pag, "NUMPAR"), (QStringList{" 1", " 2"}));
    EXPECT_EQ(Coluna(pag, "VLRPAR"), (QStringList{"1234.56", "0.375"}));
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "1.234,94");
    // One included and typed in the grid: numbered at its first change.
    janela->btIncluiParcela->click();
    ASSERT_TRUE(Digita(janela->GridParcelas, pag->RecNo() - 1, "VLRPAR", "10,00"));
    EXPECT_EQ(Coluna(pag, "NUMPAR"), (QStringList{" 1", " 2", " 3"}));
    EXPECT_EQ(janela->GridParcelas->TextoRodape("VLRPAR"), "1.244,94");
    // "Nota Fiscal": no instalment tab, no instalment expenses; the instalments stay.
    janela->rbNotaFiscal->click();
    EXPECT_FALSE(janela->pcNegocios->isTabVisible(janela->pcNegocios->indexOf(janela->tsParcelamentos)));
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("DESPAR").AsString(), "0");
    EXPECT_EQ(pag->RecordCount(), 3);
    janela->rbNFFatura->click();
    EXPECT_TRUE(janela->pcNegocios->isTabVisible(janela->pcNegocios->indexOf(janela->tsParcelamentos)));
    // Nothing is written before the save.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_PAG WHERE DATVEN = '2024-03-05'").toInt(), 0);
}

TEST_F(AberturaCompra, ItensRenumeradosLevamSeusLotes)
{
    // The stored purchase 7006 holds items 1 and 3; item 3 has a lot.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "INSERT INTO zelvar.ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, QTDCOM, VLRMOV,"
        " VLRITE, UNIVEN, UNICOM, VALCON, CODMOE, COM_DATOPE, SITMOV, LANEST)"
        " VALUES ('001', '    710006', 3, '001', '005001', 1, 2, '0', 1, 1, 10, 10, 'UN', 'UN', 1, 1, '2026-11-10', 'N', 'S');"
        "INSERT INTO zelvar.ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, NUMLOT) VALUES"
        " ('001', '    900001', '001', '005001', 1, 2, 'L-3');"
        "INSERT INTO zelvar.ZV_ICOXLOT (CODFIL, FILICO, SEQICO, ITEICO, FILLOT, SEQLOT, QTDMOV)"
        " VALUES ('001', '001', '    710006', 3, '001', '    900001', 1)"));
    Nota("401", "1", "7006");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna(dm->qr_Produto, "NUMITE"), (QStringList{"1", "3"}));
    ASSERT_EQ(Coluna(dm->qrItemxLote, "ITEICO"), QStringList{"3"});
    janela->RenumeraLinhas(1);
    EXPECT_EQ(Coluna(dm->qr_Produto, "NUMITE"), (QStringList{"1", "2"}));
    EXPECT_EQ(Coluna(dm->qrItemxLote, "ITEICO"), QStringList{"2"});
    EXPECT_EQ(Coluna(dm->qr_Produto, "CODMOE"), (QStringList{"1", "1"}));
}

TEST_F(AberturaCompra, RateiosDigitadosNosDoisSentidos)
{
    Nota("401", "1", "7006");
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    TZQuery* cus = dm->qrDin_CentroDeCusto;
    // Stored values 250 and 750: 25 and 75 percent; the stored rows wait for the save.
    EXPECT_EQ(Coluna(cus, "VIRTUAL"), (QStringList{"25", "75"}));
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VLRRAT"), "1.000,00");
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VIRTUAL"), "100,00");
    EXPECT_EQ(Coluna(dm->CentroDeResultados, "VIRTUAL"), QStringList{"100"});
    EXPECT_EQ(Coluna(dm->ContasContabeis, "VIRTUAL"), QStringList{"100"});
    EXPECT_EQ(Coluna(dm->ContasContabeis, "DESCTA"), QStringList{"Mercadorias para revenda"});
    for (TZQuery* gravado : {dm->qrDin_TabTemp, dm->qrDin_TabTemp2, dm->qrDin_TabTemp3}) {
        EXPECT_TRUE(gravado->IsEmpty()) << gravado->objectName().toStdString();
        EXPECT_TRUE(gravado->UpdatesPending());
    }
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_CUS WHERE SEQUEN = '    710006'").toInt(), 2);

    // Percentages typed against the net value 1.000,00 shown: values.
    EXPECT_EQ(janela->edValorLiq->text(), "1.000,00");
    janela->btInsereCentroDeCusto->click();
    ASSERT_TRUE(Digita(janela->GridCentroDeCusto, 2, "CODCUS", 3));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Digita(janela->GridCentroDeCusto, i, "VIRTUAL", i == 2 ? "33,34" : "33,33"));
    EXPECT_EQ(Coluna(cus, "VLRRAT"), (QStringList{"333.3", "333.3", "333.4"}));
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VLRRAT"), "1.000,00");
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VIRTUAL"), "100,00");
    // Values typed against 300,00: percentages, the remainder not corrected.
    janela->edValorLiq->setText("300,00");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Digita(janela->GridCentroDeCusto, i, "VLRRAT", "100,00"));
    EXPECT_EQ(Coluna(cus, "VIRTUAL"), (QStringList{"33.33", "33.33", "33.33"}));
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VIRTUAL"), "99,99");
    // A net value with thousands points.
    janela->edValorLiq->setText("1.234,56");
    ASSERT_TRUE(Digita(janela->GridCentroDeCusto, 0, "VIRTUAL", "50,00"));
    EXPECT_EQ(Coluna(cus, "VLRRAT")[0], "617.28");
    // Net value 0: typed values leave the percentages; typed percentages give 0.
    janela->edValorLiq->setText("0,00");
    ASSERT_TRUE(Digita(janela->GridCentroDeCusto, 1, "VLRRAT", "5,00"));
    EXPECT_EQ(Coluna(cus, "VIRTUAL"), (QStringList{"50", "33.33", "33.33"}));
    ASSERT_TRUE(Digita(janela->GridCentroDeCusto, 1, "VIRTUAL", "10,00"));
    EXPECT_EQ(Coluna(cus, "VLRRAT"), (QStringList{"0", "0", "0"}));
    TZQuery* un = dm->CentroDeResultados;
    ASSERT_TRUE(Digita(janela->GridCentroDeResultados, 0, "VLRRAT", "7,00"));
    EXPECT_EQ(Coluna(un, "VIRTUAL"), QStringList{"100"});
    // An empty net value: nothing is recomputed.
    janela->edValorLiq->clear();
    ASSERT_TRUE(Digita(janela->GridCentroDeResultados, 0, "VIRTUAL", "20,00"));
    EXPECT_EQ(Coluna(un, "VLRRAT"), QStringList{"7"});
    // Delete buttons: the current row; an empty grid stays empty.
    janela->btApagaCentroDeCusto->click();
    EXPECT_EQ(cus->RecordCount(), 2);
    janela->btApaga->click();
    janela->btApaga->click();
    EXPECT_TRUE(un->IsEmpty());

    // The account column: the chosen account goes into the row.
    TZQuery* contas = dm->ContasContabeis;
    ASSERT_TRUE(Digita(janela->GridContasContabeis, 0, "DESCTA", "Material de consumo"));
    EXPECT_EQ(Txt(contas, "FILCTA"), "001");
    EXPECT_EQ(Txt(contas, "SEQCTA"), "11");
    EXPECT_EQ(Txt(contas, "TIPCTA"), "G");

    // Stored values that sum to 0: the percentages show 0.
    Desfaz();
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_CUS SET VLRRAT = 0 WHERE SEQUEN = '    710006'"));
    Nota("401", "1", "7006");
    ASSERT_TRUE(janela->CompraAberta);
    EXPECT_EQ(Coluna(dm->qrDin_CentroDeCusto, "VIRTUAL"), (QStringList{"0", "0"}));
}
