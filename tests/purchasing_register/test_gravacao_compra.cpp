// Saving a purchase as a buyer does it: a new purchase typed key by key, its items typed
// into the grid, OK clicked; then the rows read back from every table the save writes. The
// checks before the save have their own suite (they are answered "go on" here). Failures
// forced in the middle of the save leave no row; a stored purchase is cancelled with F6 and
// its grade items go back to their previous cost source; the purchase log, the printout,
// the NF-e XML kept with the purchase and the lots typed for an item. NF-e are loaded with
// "Importar NF-e" from the receipt tests' files, orders linked with "&Pedido" (F8).
#include "../purchasing_import/ZVTesteImportacao.h"
#include "../purchasing_register_orders/ZVTestePedidos.h"
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFDSCOM.h"
#include "ZVRModelo.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteRegistroCompra.h"
#include "ZVTesteControles.h"
#include "ZVTesteMenus.h"
#include "ZVUAutorizacao.h"
#include "ZVUCustoCompra.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVUIniLocal.h"
#include "ZVUManutencaoProduto.h"
#include "ZVUMensagem.h"
#include "ZVURegistroAcesso.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace ZVControles;

namespace {

const QString PerguntaXml = QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?");
const QString PerguntaSair = QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?");

class GravacaoCompra : public TesteRegistroCompra {
protected:
    void SetUp() override
    {
        respostas[PerguntaXml] = idNo;
        AnotaMensagens(&respostaPadrao);
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        IniciaSessaoCompra({35, 39, 259});
        // The checks before the save have their own suite.
        DefineValidacaoCompra([](TfrmRegCompras&) { return true; });
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CLI SET ATUCUS = 'T' WHERE FILCLI = '001' AND CODCLI = '   401'"));
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), m_central ? m_central : Conexao());
    }
    void TearDown() override
    {
        if (janela) {
            respostas[PerguntaSair] = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineValidacaoCompra(nullptr);
        DefineAutorizadorPermissoes(nullptr);
        DefineCadastroLote(nullptr);
        TfrmImpNFE::DefineRespostaArquivo(nullptr);
        LiberaPesquisaPedidos();
    }
    // The session's row in the access register, as the login writes it.
    static void RegistraSessao()
    {
        TZConnection* c = Conexao();
        c->StartTransaction();
        try {
            RegistraAcesso("comprador", "estacao01", ObtemTextoVersao(), NomeSistema, c, 5, true, 'T');
        } catch (...) {
            c->Rollback();
            throw;
        }
        c->Commit();
    }
    // A new purchase of the supplier 001/   401 typed key by key, its CFOP chosen when given,
    // the net value and the bonus typed on the totals page.
    void NovaCompra(const char* nota, const char* liquido = "125,00", const char* bonus = nullptr, const char* cfop = nullptr)
    {
        AbreJanela();
        ASSERT_NO_FATAL_FAILURE(DigitaChaves(nota));
        if (cfop) {
            ASSERT_NO_FATAL_FAILURE(EscolheUF("SP"));
            ASSERT_NO_FATAL_FAILURE(EscolheCFOPCabecalho(QString::fromLatin1(cfop)));
        }
        ClicaAba(janela->pcNegocios, janela->tsTotais);
        DigitaESai(janela->edValorLiq, QString::fromLatin1(liquido));
        if (bonus)
            DigitaESai(janela->edBonif, QString::fromLatin1(bonus));
        ClicaAba(janela->Fichario, janela->FichaProdutos);
        mensagens.clear();
    }
    // The stored demo purchase of the supplier 001/   401, note 1/7001, opened by its keys.
    void AbreCompraDemo()
    {
        AbreJanela();
        DigitaESai(janela->DBCODFOR, QStringLiteral("401"));
        DigitaESai(janela->edNroSerie, QStringLiteral("1"));
        DigitaESai(janela->edNroNota, QStringLiteral("7001"));
    }
    // The NF-e of the receipt tests as the supplier 001/   401 sends it to the branch 001,
    // numbered `numero`; its two items are the grade references RC857 (10 x 12.50) and RC861
    // (3 x 5.00), without discount, freight, insurance or other charges; the pen's
    // description is `descricao` when given.
    static QString NotaNFe(const char* numero, const QString& descricao = QString())
    {
        QString t = TrocaElemento(TextoNFe(QStringLiteral("nfe400_nfeproc.xml")), "<ide>", "nNF", QString::fromLatin1(numero));
        t = TrocaElemento(t, "<dest>", "CNPJ", Valor("SELECT CGCFIL FROM TD_FIL WHERE CODFIL = '001'").c_str());
        struct Item {
            const char *referencia, *quantidade, *unitario, *total;
        } itens[] = {{"RC857", "10", "12.50", "125.00"}, {"RC861", "3", "5.00", "15.00"}};
        for (int i = 0; i < 2; ++i) {
            const QString det = QStringLiteral("<det nItem=\"%1\">").arg(i + 1);
            const Item& it = itens[i];
            for (const auto& [elemento, valor] : {std::pair{"cProd", it.referencia}, std::pair{"cEAN", "SEM GTIN"},
                                                  std::pair{"qCom", it.quantidade}, std::pair{"vUnCom", it.unitario},
                                                  std::pair{"vProd", it.total}, std::pair{"qTrib", it.quantidade},
                                                  std::pair{"vUnTrib", it.unitario}})
                t = TrocaElemento(t, det, QString::fromLatin1(elemento), QString::fromLatin1(valor));
        }
        for (const char* e : {"vFrete", "vSeg", "vDesc", "vOutro"})
            t = TrocaElemento(t, QStringLiteral("<det nItem=\"1\">"), QString::fromLatin1(e), QStringLiteral("0.00"));
        if (!descricao.isEmpty())
            t = TrocaElemento(t, QStringLiteral("<det nItem=\"1\">"), QStringLiteral("xProd"), descricao);
        return t;
    }
    // "Importar NF-e" in a new register window, "Conferir itens" unticked, the file dialog
    // answered with a file of this text.
    void ImportaNFe(const QString& texto)
    {
        janela = new TfrmRegCompras(nullptr, dm.get());
        janela->resize(1200, 760);
        Ativa(janela);
        if (janela->ck_ConfereItens->isChecked())
            janela->ck_ConfereItens->click();
        QFile f(QDir(m_ini->path()).filePath(QStringLiteral("nota.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        f.close();
        const QString arquivo = f.fileName();
        TfrmImpNFE::DefineRespostaArquivo([arquivo] { return arquivo; });
        janela->btImportar->click();
        QApplication::processEvents();
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
        mensagens.clear();
    }
    // "&Pedido" (F8) with the orders "branch;number" ticked in its search.
    void VinculaPedidos(const QStringList& pedidos)
    {
        DefineRoteiroPesquisas(RespostaPedidos(pedidos));
        Tecla(janela, Qt::Key_F8);
        QApplication::processEvents();
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        ASSERT_TRUE(janela->PedidoVinculado) << mensagens.join('|').toStdString();
    }
    void Digita(int linha, const char* campo, const QString& texto) { DigitaCelula(janela->gd_Produtos, linha, campo, texto); }
    // An item typed: its reference, quantity and unit value.
    void Item(const char* referencia, const char* quantidade, const char* unitario)
    {
        janela->btIncluiItem->click();
        const int linha = dm->qr_Produto->RecNo() - 1;
        Digita(linha, "REFPRO", QString::fromLatin1(referencia));
        Digita(linha, "QTDCOM", QString::fromLatin1(quantidade));
        Digita(linha, "VLRITE_UNI", QString::fromLatin1(unitario));
    }

    int respostaPadrao = idYes;
    TZConnection* m_central = nullptr;
};

} // namespace

// A new purchase of two items loaded from the supplier's NF-e, whose margins differ from the
// registered ones: the header with its final key and flags, the items, the load's notes in
// the change log with the session's access row, the grade items' purchase data, the
// replacement cost, the NCM of a product changed in the grid.
TEST_F(GravacaoCompra, NovaCompraGravadaEmTodasAsTabelas)
{
    RegistraSessao();
    const QString coduid = QString::fromStdString(Valor("SELECT MAX(CODUID) FROM ZV_UID WHERE SESSION_ID = USERENV('SESSIONID')"));
    ASSERT_FALSE(coduid.isEmpty());
    // The pen's registered margin in the branch's state; the note sends none for it, and 18%
    // for the brush, which has none registered.
    Conexao()->ExecSQL("INSERT INTO ZV_IUF (FILMAT, CODMAT, ESTADO, REGESP, MVAVEN, MVAC04, MVAC07, MVAC12)"
                       " SELECT '001', '  857', UFLOJA, REGESP, 40, 40, 40, 40 FROM TD_FIL WHERE CODFIL = '001'");
    ASSERT_NO_FATAL_FAILURE(ImportaNFe(NotaNFe("9601")));
    ASSERT_EQ(dm->qr_Produto->RecordCount(), 2);
    Digita(1, "CODNCM", QStringLiteral("96081000"));
    mensagens.clear();
    janela->btOk->click();
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString seq = Sequencia("9601");
    ASSERT_EQ(seq.size(), 10) << seq.toStdString();
    EXPECT_EQ(seq, seq.trimmed().rightJustified(10));
    const QString chave = QStringLiteral("CODFIL = '001' AND SEQUEN = '%1'").arg(seq);
    EXPECT_EQ(Valor("SELECT FLGEST || NOTESP || TIPNOT || SIGNAT || FILUSU || CODUSU FROM ZV_COM WHERE " + chave), "AFA30011");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE ATU_EM IS NOT NULL AND " + chave), 1);
    EXPECT_EQ(Valor("SELECT string_agg(NUMITE || SITMOV || ':' || QTDMOV::numeric(9,0), ',' ORDER BY NUMITE) FROM ZV_ICO WHERE " + chave),
              "1N:10,2N:3");
    // Two notes, one login row.
    EXPECT_EQ(Valor("SELECT string_agg(MSGLOG || '/' || CODUID || '/' || FILUSU || CODUSU, '|' ORDER BY NUMLOG) FROM TL_COM WHERE "
                    + chave),
              QStringLiteral("MVA cadastrado no sistema (40%) difere do MVA enviado pelo fornecedor (0%) para o item: RC857\r\n/%1/0011|"
                             "MVA cadastrado no sistema (0%) difere do MVA enviado pelo fornecedor (18%) para o item: RC861\r\n/%1/0011")
                  .arg(coduid)
                  .toStdString());
    // The grade items carry this purchase.
    EXPECT_EQ(Valor("SELECT string_agg(CODMAT || ':' || FILCOM || SEQCOM || ':' || PRECOM::numeric(9,2), ',' ORDER BY CODMAT)"
                    " FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT IN ('  857', '  861')"),
              QStringLiteral("  857:001%1:12.50,  861:001%1:5.00").arg(seq).toStdString());
    // The replacement cost of every item was computed (not left null).
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_ICO WHERE CUSREP IS NOT NULL AND CUSREP > 0 AND " + chave), 2);
    // The NCM typed for the brush reached its product and grade item; the pen's stayed.
    EXPECT_EQ(Valor("SELECT string_agg(P.CODNCM || '/' || COALESCE(G.CODNCM, '-'), ',' ORDER BY P.CODMAT) FROM ZV_PRO P JOIN ZV_GRA G"
                    " ON G.FILMAT = P.FILMAT AND G.CODMAT = P.CODMAT WHERE P.FILMAT = '001' AND P.CODMAT IN ('  857', '  861')"),
              "96081000/-,96081000/96081000");
    // Back to key entry.
    EXPECT_FALSE(janela->CompraAberta);
}

// The header's flags by the note's values and kind: a bonus-only note is settled and
// special whatever the kind chosen.
TEST_F(GravacaoCompra, SituacaoETipoDaNota)
{
    struct Caso {
        const char *nota, *liquido, *bonus;
        bool fatura;
        const char* esperado; // FLGEST NOTESP TIPNOT
    } casos[] = {{"9611", "125,00", nullptr, false, "ATN"},
                 {"9612", "125,00", nullptr, true, "AFA"},
                 {"9613", "0", "50,00", true, "QTN"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nota);
        NovaCompra(c.nota, c.liquido, c.bonus);
        if (c.fatura)
            janela->rbNFFatura->click();
        else
            janela->rbNotaFiscal->click();
        Item("RC857", "10", "12,5");
        janela->btOk->click();
        const QString seq = Sequencia(c.nota);
        ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
        EXPECT_EQ(Valor(QStringLiteral("SELECT FLGEST || NOTESP || TIPNOT FROM ZV_COM WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq)),
                  c.esperado) << mensagens.join('|').toStdString();
        respostas[PerguntaSair] = idNo;
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A failure in the middle of the save leaves nothing: the replacement cost of a configured
// expression that fails (its own message, result 0, the entry stays), the question about
// items without an order answered No (the warning of any failure, result 2).
TEST_F(GravacaoCompra, FalhaNoMeioNaoDeixaLinhas)
{
    struct Caso {
        const char* nome;
        std::function<void(TfrmRegCompras&)> prepara;
        QString mensagem;
    };
    const Caso casos[] = {
        {"custo", [](TfrmRegCompras&) { Conexao()->ExecSQL("UPDATE ZV_CFG SET SQL_CUSREP = 'ICO.VLRMOV / COLUNA_QUE_NAO_EXISTE'"); },
         QStringLiteral("Erro: Erro ao atualizar Custo de Reposição, utilizando query personalizada.\n\r")},
        {"sem pedido",
         [this](TfrmRegCompras&) {
             VinculaPedidos({"001;62"});
             respostaPadrao = idNo;
         },
         QStringLiteral("Aviso: Operação desfeita.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao()->ExecSQL("UPDATE ZV_CFG SET SQL_CUSREP = NULL");
        NovaCompra("9621");
        Item("RC857", "10", "12,5");
        c.prepara(*janela);
        respostas.remove(PerguntaSair);
        janela->btOk->click();
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT = '     9621'"), 0) << mensagens.join('|').toStdString();
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_ICO I WHERE NOT EXISTS (SELECT 1 FROM ZV_COM C WHERE C.CODFIL = I.CODFIL"
                        " AND C.SEQUEN = I.SEQUEN)"),
                  0);
        EXPECT_EQ(Valor("SELECT FILCOM FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '  857'"), "") << mensagens.join('|').toStdString();
        ASSERT_FALSE(mensagens.isEmpty());
        EXPECT_FALSE(mensagens.filter(c.mensagem).isEmpty()) << mensagens.join('|').toStdString();
        // The entry stays on screen (the custo case) or is dropped after the question.
        respostas[PerguntaSair] = idNo;
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mensagens.clear();
        respostaPadrao = idYes;
    }
}

// Two users typing the same new note of a supplier before either saves: the first save
// stands, the second is refused with the load's message and leaves nothing of its own.
TEST_F(GravacaoCompra, MesmaNotaDigitadaPorDoisUsuarios)
{
    NovaCompra("9701");
    Item("RC857", "10", "12,5");
    QPointer<TfrmRegCompras> primeira = janela;
    std::unique_ptr<TdmRegCompras> dmPrimeira = std::move(dm);
    dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
    NovaCompra("9701");
    Item("RC861", "3", "5");
    respostas.remove(PerguntaSair);
    janela->btOk->click();
    ASSERT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '   401' AND NUMNOT = '     9701'"), 1)
        << mensagens.join('|').toStdString();
    mensagens.clear();

    // The first window saves last.
    QPointer<TfrmRegCompras> segunda = janela;
    std::swap(dm, dmPrimeira);
    janela = primeira;
    janela->btOk->click();
    EXPECT_FALSE(mensagens.filter(QStringLiteral("Este documento já existe como Compra")).isEmpty())
        << mensagens.join('|').toStdString();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '   401' AND NUMNOT = '     9701'"), 1);
    EXPECT_EQ(Valor("SELECT STRING_AGG(I.CODMAT, ',') FROM ZV_ICO I JOIN ZV_COM C ON C.CODFIL = I.CODFIL AND C.SEQUEN = I.SEQUEN"
                    " WHERE C.FILFOR = '001' AND C.CODFOR = '   401' AND C.NUMNOT = '     9701'"),
              "  861");
    // The refused purchase is still on screen.
    EXPECT_FALSE(dm->qr_Produto->IsEmpty());
    respostas[PerguntaSair] = idNo;
    if (segunda)
        segunda->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dmPrimeira.reset();
}

// The item typed without an order beside an order's items linked with F8: Yes and a supervisor
// with permission 259 save the purchase; a refused authorisation undoes it.
TEST_F(GravacaoCompra, ItensSemPedidoPedemSupervisor)
{
    QList<int> resultados{1, 0};
    QStringList pedidas;
    DefineAutorizadorPermissoes([&](QString& filial, QString& codigo, QString& permissoes, int permissao, bool supervisor) {
        pedidas << QString::number(permissao) + (supervisor ? "S" : "U");
        filial = "001";
        codigo = "7";
        permissoes = QString(1000, 'S');
        return resultados.takeFirst();
    });
    QStringList vistas;
    for (const char* nota : {"9631", "9632"}) {
        SCOPED_TRACE(nota);
        NovaCompra(nota);
        // A CFOP that moves stock: the order's items are settled and only the typed one is left.
        ASSERT_NO_FATAL_FAILURE(EscolheUFECFOP(janela, QString::fromUtf8("São Paulo"), QStringLiteral("1102")));
        Item("RC857", "10", "12,5");
        ASSERT_NO_FATAL_FAILURE(VinculaPedidos({"001;62"}));
        const int antes = mensagens.size();
        janela->btOk->click();
        vistas << mensagens.mid(antes);
        respostas[PerguntaSair] = idNo;
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(pedidas.join(',').toStdString(), "259S,259S") << mensagens.join('|').toStdString();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT = '     9631'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT = '     9632'"), 1);
    mensagens = vistas;
    ASSERT_GE(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Aviso: Alguns itens da compra ficaram sem vínculo com pedido:\n\r- Item: 1 Ref: RC857\n\r\n\r")))
        << mensagens[0].toStdString();
    EXPECT_EQ(mensagens[1].toStdString(), "Aviso: Usuário sem permissão para gravar compra sem pedido. Operação desfeita.");
}

// The question about items without an order and the supervisor's password wait for a person
// before the save's transaction opens: meanwhile another user can still lock the rows the save
// will write (the linked order's items and header, the grade items); the purchase is then
// saved with the order items settled and only the typed item left without one.
TEST_F(GravacaoCompra, PerguntaSemPedidoNaoPrendeLinhas)
{
    std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
    QStringList tentativas;
    const auto tentaTravar = [&](const QString& quando) {
        outra->StartTransaction();
        try {
            outra->ExecSQLScalar("SELECT COUNT(*) FROM (SELECT 1 FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '      62' "
                                 "FOR UPDATE NOWAIT) T");
            outra->ExecSQLScalar("SELECT COUNT(*) FROM (SELECT 1 FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '      62' "
                                 "FOR UPDATE NOWAIT) T");
            outra->ExecSQLScalar("SELECT COUNT(*) FROM (SELECT 1 FROM ZV_GRA G WHERE G.REFPRO = 'RC857' OR EXISTS (SELECT 1 "
                                 "FROM ZV_IPE I WHERE I.CODFIL = '001' AND I.NUMPED = '      62' AND I.FILMAT = G.FILMAT "
                                 "AND I.CODMAT = G.CODMAT AND I.CODCOR = G.CODCOR AND I.CODTAM = G.CODTAM) "
                                 "FOR UPDATE OF G NOWAIT) T");
            tentativas << quando + ": livre";
        } catch (const Exception& e) {
            tentativas << quando + ": " + e.Message();
        }
        outra->Rollback();
    };
    DefineRespostaMensagens([&](const TMensagemMostrada& m) {
        mensagens << m.titulo + ": " + m.mensagem;
        if (m.tipo < 3)
            return int(idOK);
        if (m.mensagem.startsWith(QStringLiteral("Alguns itens da compra ficaram sem vínculo com pedido:")))
            tentaTravar("pergunta");
        return respostas.value(m.mensagem, int(idYes));
    });
    DefineAutorizadorPermissoes([&](QString& filial, QString& codigo, QString& permissoes, int permissao, bool supervisor) {
        tentaTravar(QStringLiteral("senha %1").arg(permissao));
        filial = "001";
        codigo = "7";
        permissoes = QString(1000, 'S');
        return 0;
    });
    NovaCompra("9633");
    ASSERT_NO_FATAL_FAILURE(EscolheUFECFOP(janela, QString::fromUtf8("São Paulo"), QStringLiteral("1102")));
    Item("RC857", "10", "12,5");
    ASSERT_NO_FATAL_FAILURE(VinculaPedidos({"001;62"}));
    janela->btOk->click();
    EXPECT_EQ(tentativas, (QStringList{"pergunta: livre", "senha 259: livre"})) << mensagens.join('|').toStdString();
    const QString seq = Sequencia("9633");
    ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(mensagens.filter(QStringLiteral("sem vínculo com pedido")).size(), 1);
    // The order's items delivered into the purchase's items 2 and 3; item 1 has no order.
    EXPECT_EQ(Valor(QStringLiteral("SELECT STRING_AGG(IPE.NUMITE || ':' || IPE.FLGEST || ':' || IPE.NUMICO, ',' ORDER BY "
                                   "IPE.NUMITE) FROM ZV_IPE IPE WHERE IPE.CODFIL = '001' AND IPE.NUMPED = '      62' AND "
                                   "IPE.SEQICO = '%1'")
                        .arg(seq)),
              "1:E:2,2:E:3");
    EXPECT_EQ(Valor(QStringLiteral("SELECT STRING_AGG(CAST(ICO.NUMITE AS VARCHAR), ',' ORDER BY ICO.NUMITE) FROM ZV_ICO ICO "
                                   "WHERE ICO.CODFIL = '001' AND ICO.SEQUEN = '%1' AND NOT EXISTS (SELECT 1 FROM ZV_IPE IPE "
                                   "WHERE IPE.FILICO = ICO.CODFIL AND IPE.SEQICO = ICO.SEQUEN AND IPE.NUMICO = ICO.NUMITE)")
                        .arg(seq)),
              "1");
    EXPECT_EQ(janela->CodigoAutorizador.toStdString(), "7");
}

// An order item cancelled by another user while the supervisor's password was asked: the save
// finds one more item without an order than was consented to and undoes itself without a new
// question; saved again, the question lists both items and the purchase is saved.
TEST_F(GravacaoCompra, ItemSemPedidoNaoConsentidoDesfazSemPerguntar)
{
    int senhas = 0;
    DefineAutorizadorPermissoes([&](QString& filial, QString& codigo, QString& permissoes, int permissao, bool supervisor) {
        if (++senhas == 1) {
            std::unique_ptr<TZConnection> outra(ConectaBancoTeste(s_banco));
            outra->ExecSQL("SET lock_timeout = '2s'");
            outra->ExecSQL("UPDATE ZV_IPE SET FLGEST = 'C' WHERE CODFIL = '001' AND NUMPED = '      62' AND NUMITE = 1");
        }
        filial = "001";
        codigo = "7";
        permissoes = QString(1000, 'S');
        return 0;
    });
    NovaCompra("9634");
    ASSERT_NO_FATAL_FAILURE(EscolheUFECFOP(janela, QString::fromUtf8("São Paulo"), QStringLiteral("1102")));
    Item("RC857", "10", "12,5");
    ASSERT_NO_FATAL_FAILURE(VinculaPedidos({"001;62"}));
    // The entry is kept on screen after the failure, to be saved again.
    respostas[QStringLiteral("Foram alterados dados da compra. Deseja abandonar as alterações?")] = idNo;
    janela->btOk->click();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT = '     9634'"), 0);
    const QStringList perguntas = mensagens.filter(QStringLiteral("Deseja gravar mesmo assim?"));
    ASSERT_EQ(perguntas.size(), 1) << mensagens.join('|').toStdString();
    EXPECT_TRUE(perguntas[0].contains(QStringLiteral("\n\r- Item: 1 Ref: RC857\n\r\n\r"))) << perguntas[0].toStdString();
    const QStringList falhas = mensagens.filter(QStringLiteral("Operação desfeita."));
    ASSERT_EQ(falhas.size(), 1) << mensagens.join('|').toStdString();
    EXPECT_TRUE(falhas[0].startsWith(
        QStringLiteral("Aviso: Alguns itens da compra ficaram sem vínculo com pedido:\n\r- Item: 1 Ref: RC857\r\n- Item: 2 Ref: ")))
        << falhas[0].toStdString();
    EXPECT_TRUE(falhas[0].endsWith(QStringLiteral("\n\r\n\rOperação desfeita."))) << falhas[0].toStdString();

    mensagens.clear();
    janela->btOk->click();
    EXPECT_EQ(senhas, 2);
    const QStringList segunda = mensagens.filter(QStringLiteral("Deseja gravar mesmo assim?"));
    ASSERT_EQ(segunda.size(), 1) << mensagens.join('|').toStdString();
    EXPECT_TRUE(segunda[0].contains(QStringLiteral("- Item: 1 Ref: RC857\r\n- Item: 2 Ref: "))) << segunda[0].toStdString();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT = '     9634'"), 1) << mensagens.join('|').toStdString();
}

// The NF-e XML of a purchase loaded from its file is kept with it after the commit; the
// characters the LATIN1 database cannot hold become character references. When it cannot
// be kept the purchase stands and the user is told.
TEST_F(GravacaoCompra, XMLDaNFeGuardadoComACompra)
{
    const QString nota = NotaNFe("9641", QString::fromUtf8("Caneta d'água € 𝄞 ção"));
    ASSERT_NO_FATAL_FAILURE(ImportaNFe(nota));
    janela->btOk->click();
    const QString seq = Sequencia("9641");
    ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
    const QString guardado =
        QString::fromStdString(Valor(QStringLiteral("SELECT XMLNFE FROM ZV_COM WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq)));
    EXPECT_TRUE(guardado.contains(QString::fromUtf8("<xProd>Caneta d'água &#8364; &#119070; ção</xProd>"))) << guardado.toStdString();
    // The file's lines, CR LF between them, the two characters as references.
    QStringList linhas = QString(nota)
                             .replace(QString::fromUtf8("€"), QStringLiteral("&#8364;"))
                             .replace(QString::fromUtf8("𝄞"), QStringLiteral("&#119070;"))
                             .split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (linhas.last().isEmpty())
        linhas.removeLast();
    EXPECT_EQ(guardado, linhas.join(QStringLiteral("\r\n")));
    EXPECT_TRUE(mensagens.filter(QStringLiteral("XML")).isEmpty()) << mensagens.join('|').toStdString();
}

// The net value of a note loaded from its NF-e XML is shared out by the cost centres and
// business units of the purchase's account (60/40 and one unit) as a typed net value is:
// the shares are on the apportionment page after the load, with the dup instalments kept,
// and stored with the purchase.
TEST_F(GravacaoCompra, RateiosDaNFeSobreOValorLiquido)
{
    ASSERT_NO_FATAL_FAILURE(ImportaNFe(NotaNFe("9651")));
    ASSERT_EQ(janela->edValorLiq->text(), "180,35");
    const int parcelas = dm->PagCompra->RecordCount();
    ASSERT_GT(parcelas, 0);
    ClicaAba(janela->Fichario, janela->FichaGeral);
    ClicaAba(janela->pcNegocios, janela->tsRateios);
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VLRRAT"), "180,35");
    EXPECT_EQ(janela->GridCentroDeCusto->TextoRodape("VIRTUAL"), "100,00");
    EXPECT_EQ(janela->GridCentroDeResultados->TextoRodape("VLRRAT"), "180,35");
    EXPECT_EQ(janela->GridContasContabeis->TextoRodape("VLRRAT"), "180,35");
    EXPECT_EQ(dm->PagCompra->RecordCount(), parcelas);
    janela->btOk->click();
    const QString seq = Sequencia("9651");
    ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
    const QString chave = QStringLiteral("CODFIL = '001' AND SEQUEN = '%1'").arg(seq);
    EXPECT_EQ(Valor("SELECT string_agg(CODCUS || ':' || VLRRAT, ',' ORDER BY CODCUS) FROM ZV_CUS WHERE " + chave), "1:108.21,2:72.14");
    EXPECT_EQ(Valor("SELECT string_agg(CODCTR || ':' || VLRRAT, ',' ORDER BY CODCTR) FROM ZV_CTR WHERE " + chave), "1:180.35");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_PAG WHERE " + chave), parcelas);
}

TEST_F(GravacaoCompra, XMLQueNaoSeGuardaAvisaEMantemACompra)
{
    // A central connection of its own, lost before the save: the XML cannot be stored there.
    auto* central = new TZConnection;
    TZConnection* c = Conexao();
    central->ProviderName = c->ProviderName;
    central->Server = c->Server;
    central->Database = c->Database;
    central->Username = c->Username;
    central->Password = c->Password;
    central->Port = c->Port;
    central->SpecificOptions = c->SpecificOptions;
    central->Connect();
    m_central = central;
    dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), central);
    ASSERT_NO_FATAL_FAILURE(ImportaNFe(NotaNFe("9642")));
    central->Disconnect();
    janela->btOk->click();
    const QString seq = Sequencia("9642");
    ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COALESCE(XMLNFE, 'nulo') FROM ZV_COM WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq)),
              "nulo");
    mensagens = mensagens.filter(QStringLiteral("XML"));
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Aviso: A compra foi gravada, mas não foi possível gravar o XML da NF-e:")))
        << mensagens[0].toStdString();
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dm.reset();
    delete central;
}

// The replacement cost of the default expression against the database, per item: the unit
// value, the shares of the header's discount, expenses and freight, ST of the ST situations,
// IPI, and the credits of a branch outside the Simples Nacional. The items' entries into the
// average-cost ledger carry the same cost for their whole quantity, with the recoverable
// taxes and without the credits the branch's regime takes.
TEST_F(GravacaoCompra, CustoDeReposicaoPadrao)
{
    const QString regime = QString::fromStdString(Valor("SELECT REGTRI FROM TD_FIL WHERE CODFIL = '001'"));
    Conexao()->ExecSQL(
        "INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, FLGEST, VLRTOT, DESCON, OUTDES, DESPAR,"
        " VLRFRE, OUTTAX) VALUES ('001', '    964001', '001', '   401', '1', '     9640', 'F', 'A', 200, -20, 10, 0, 30, 0)");
    Conexao()->ExecSQL(
        "INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDMOV, VLRMOV, IPIITE, CODCSTDIF, VLR_STDIF,"
        " VLRICMDIF, VLRPIS, VLRCOF, ICO_VLRRET, SITMOV) VALUES"
        " ('001', '    964001', 1, '001', '  857', 0, 0, 4, 100, 0, '00', 9, 12, 1.65, 7.6, 0, 'N'),"
        " ('001', '    964001', 2, '001', '  858', 0, 0, 2, 100, 10, '10', 9, 12, 0, 0, 2, 'N'),"
        " ('001', '    964001', 3, '001', '  859', 0, 0, 0, 0, 0, '00', 0, 0, 0, 0, 0, 'N')");
    struct Caso {
        const char* regime;
        const char* esperado;
        const char* entradas; // the ledger's entries: item, cost with and without the recoverable taxes
    } casos[] = {
        // Item 1: (100 - 20*100/200 + 10*100/200 + 30*100/200) / 4 = 27.5; credits (12 + 1.65 + 7.6) / 4.
        // Item 2: weight 110: (100 - 11 + 5.5 + 16.5 + 9 (ST of CST 10) + 2 + 10 (IPI)) / 2 = 66; no ICMS credit.
        // Item 3: no quantity and no value: 0, and no stock entry.
        {"S", "1:27.5000,2:66.0000,3:0.0000", "1:110.00/110.00,2:132.00/132.00"},
        {"N", "1:22.1875,2:66.0000,3:0.0000", "1:110.00/88.75,2:132.00/132.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regime);
        TZQuery q(Conexao());
        q.ParamCheck = false;
        q.SQL().Assign(SqlCustoReposicao(ExpressaoCustoReposicao(QString::fromLatin1(c.regime)), "001", "    964001"));
        q.ExecSQL();
        EXPECT_EQ(Valor("SELECT string_agg(NUMITE || ':' || ROUND(CUSREP, 4), ',' ORDER BY NUMITE) FROM ZV_ICO"
                        " WHERE SEQUEN = '    964001'"),
                  c.esperado);
        // The items written again under the branch's regime.
        Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET REGTRI = '%1' WHERE CODFIL = '001';"
                                          "UPDATE ZV_ICO SET SITMOV = 'N' WHERE SEQUEN = '    964001'")
                               .arg(QString::fromLatin1(c.regime)));
        EXPECT_EQ(Valor("SELECT string_agg(NUMICO || ':' || GER_CUSTO::numeric(9,2) || '/' || FIS_CUSTO::numeric(9,2), ','"
                        " ORDER BY NUMICO) FROM TR_CUSMED WHERE FILICO = '001' AND SEQICO = '    964001'"),
                  c.entradas);
    }
    Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET REGTRI = NULLIF('%1', '') WHERE CODFIL = '001'").arg(regime));
}

// The variation report: equal costs and costs inside old +/- old x percentage / 100 (in
// cents) are not reported; items without a stored cost are passed over.
TEST_F(GravacaoCompra, VariacaoDoCustoDeReposicao)
{
    const QMap<QString, QVariant> atuais{{"1", 10.0}, {"2", 11.0}, {"3", 11.01}, {"4", 8.99}, {"5", QVariant()}, {"6", 12.345}};
    const QStringList lista{"1;001;857;0;0;10", "2;001;857;0;0;10", "3;001;857;0;0;10.00",
                            "4;001;857;0;0;10", "5;001;857;0;0;10", "6;001;857;0;0;10,5"};
    const QString r = VariacaoCusto(lista, 10, [&](const QStringList& p) { return atuais.value(p[0]); });
    EXPECT_EQ(r.toStdString(), QStringLiteral("\r\nProduto 3 - Custo Reposição Anterior: R$10 - Custo Reposição Atual: R$11,01"
                                "\r\nProduto 4 - Custo Reposição Anterior: R$10 - Custo Reposição Atual: R$8,99"
                                "\r\nProduto 6 - Custo Reposição Anterior: R$10,5 - Custo Reposição Atual: R$12,35").toStdString());
}

// The purchase log: off, nothing is written and no folder made; on, each save appends its
// block (header, the current product and service rows); a log that cannot be written fails
// the save, which leaves nothing.
TEST_F(GravacaoCompra, LogDeCompras)
{
    const QString pasta = QCoreApplication::applicationDirPath() + QStringLiteral("/Log");
    const QString arquivo = pasta + QStringLiteral("/Compras.log");
    QDir(pasta).removeRecursively();
    QFile::remove(pasta);
    auto grava = [&](const char* nota) {
        NovaCompra(nota);
        Item("RC857", "10", "12,5");
        janela->btOk->click();
        respostas[PerguntaSair] = idNo;
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    grava("9651");
    EXPECT_FALSE(QFileInfo::exists(pasta));
    TIniFile(ObtemArquivoIni()).WriteBool("LOG", "LogCompras", true);
    grava("9652");
    grava("9653");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    f.close();
    EXPECT_EQ(linhas.count(QStringLiteral("Log de Compra")), 2);
    EXPECT_EQ(linhas.count(QStringLiteral("Log de Produtos")), 2);
    EXPECT_EQ(linhas.count(QString::fromUtf8("Log de Serviços")), 2);
    EXPECT_TRUE(linhas.contains(QStringLiteral("Campo: NUMNOT | Valor:      9652"), Qt::CaseInsensitive))
        << linhas.mid(0, 8).join('|').toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("Campo: REFPRO | Valor: RC857"), Qt::CaseInsensitive));
    // The folder is a file: the log cannot be written and the purchase is not saved.
    QDir(pasta).removeRecursively();
    {
        QFile bloqueia(pasta);
        ASSERT_TRUE(bloqueia.open(QIODevice::WriteOnly));
    }
    mensagens.clear();
    grava("9654");
    QFile::remove(pasta);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT = '     9654'"), 0);
    EXPECT_TRUE(mensagens.filter(QStringLiteral("Aviso: ")).size() >= 1) << mensagens.join('|').toStdString();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT IN ('     9652', '     9653')"), 2);
}

// "Salva e Imprime" with the default layout: the saved purchase printed on A4 landscape,
// its instalments and items side by side.
TEST_F(GravacaoCompra, RelatorioDaCompraGravada)
{
    NovaCompra("9661");
    Item("RC857", "10", "12,5");
    Item("RC858", "2", "7,5");
    QString relatorio;
    TImpressaoTeste opcoes;
    opcoes.pdf = m_ini->path() + QStringLiteral("/compra.pdf");
    opcoes.relatorio = &relatorio;
    const int paginas = ImprimeRelatorioDaAcao([&] { janela->MenuPadrao->trigger(); }, opcoes);
    ASSERT_EQ(paginas, 1) << mensagens.join('|').toStdString();
    EXPECT_EQ(relatorio, QStringLiteral("rpCompra"));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT = '     9661'"), 1);
    const QString texto = TextoPdf(opcoes.pdf);
    for (const char* t : {"Fornecedor: 001/", "401", "Compra:", "9661", "Vlr. Líq.:", "Referência", "RC857", "RC858",
                          "REGCOMP CANETA", "Vencimento", "Emitido em"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    const QImage pagina = PrimeiraPaginaPdf(opcoes.pdf);
    EXPECT_GT(pagina.width(), pagina.height());
    if (!qEnvironmentVariableIsEmpty("ZV_GUARDA_FIGURAS"))
        pagina.save(qEnvironmentVariable("ZV_GUARDA_FIGURAS") + QStringLiteral("/compra_gravada.png"));
}

// A template of the report folder chosen in "Salva e Imprime" reads the items of the orders
// linked to the purchase, the characterisations of each item's own product (the queries
// follow the items as the report moves through them) and the observation of the header.
TEST_F(GravacaoCompra, ModeloComPedidosECaracterizacoes)
{
    Conexao()->ExecSQL("INSERT INTO TD_CRT (CODTAB, DESCRT, USODET, ORDCRT) VALUES (96601, 'ACABAMENTO', 'P', 1);"
                       "INSERT INTO ZV_CRTXPRO (FILMAT, CODMAT, CODCRT, USODET, DESCRT) VALUES"
                       " ('001', '006001', 96601, 'P', 'ZINCADO'), ('001', '006002', 96601, 'P', 'BICROMATIZADO')");
    const QString base = m_ini->path() + QStringLiteral("/relatorios");
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/COMPRAS")));
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(base));
    {
        using T = TRBTipoElemento;
        using B = TRBTipoBanda;
        auto campo = [](double x, const char* nome) { return ElementoRelatorio(T::Campo, x, 40, QString(), QString::fromLatin1(nome)); };
        auto sub = [](const char* pipeline, const QVector<TRBElemento>& elementos) {
            TRBElemento e = ElementoRelatorio(T::SubRelatorio, 0, 200, QString());
            e.pipeline = QString::fromLatin1(pipeline);
            e.modelo = std::make_shared<TRBModelo>();
            e.modelo->bandas << BandaRelatorio(B::Detalhe, 6, elementos);
            return e;
        };
        TRBModelo m;
        m.nome = QStringLiteral("Conferencia");
        m.bandas << BandaRelatorio(
            B::Detalhe, 8,
            {ElementoRelatorio(T::Texto, 0, 30, QStringLiteral("OBS")), campo(30, "plCompra_Compra.OBSERV"),
             sub("plCompra_Pedido", {ElementoRelatorio(T::Texto, 0, 30, QStringLiteral("PEDIDO")), campo(30, "NUMPED"), campo(70, "REFPRO")}),
             sub("plCompra_Itens", {ElementoRelatorio(T::Texto, 0, 30, QStringLiteral("ITEM")), campo(30, "REFPRO"),
                                    campo(70, "pl_CrtPro.ACABAMENTO")})});
        m.Salva(base + QStringLiteral("/COMPRAS/Conferencia.RTM"));
    }
    NovaCompra("9665");
    ASSERT_NO_FATAL_FAILURE(EscolheUFECFOP(janela, QString::fromUtf8("São Paulo"), QStringLiteral("1102")));
    ASSERT_NO_FATAL_FAILURE(VinculaPedidos({"001;62"}));
    ASSERT_EQ(dm->qr_Produto->RecordCount(), 2);
    QMenu* modelos = AbreMenu(janela->PopupMenuPrincipal, janela->MenuItemSalvaImprime);
    QAction* modelo = ItemDoMenu(modelos, QStringLiteral("Conferencia"));
    FechaMenu(janela->PopupMenuPrincipal);
    ASSERT_TRUE(modelo) << "the template of the report folder";
    TImpressaoTeste opcoes;
    opcoes.pdf = m_ini->path() + QStringLiteral("/conferencia.pdf");
    ASSERT_EQ(ImprimeRelatorioDaAcao([&] { modelo->trigger(); }, opcoes), 1) << mensagens.join('|').toStdString();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ZV_COM WHERE NUMNOT = '     9665'"), 1) << mensagens.join('|').toStdString();
    QStringList linhas;
    for (const QString& l : TextoPdf(opcoes.pdf).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            linhas << l.simplified();
    EXPECT_EQ(linhas, (QStringList{"OBS Entregar na doca 2", "PEDIDO 62 PF6", "PEDIDO 62 PC6", "ITEM PF6 ZINCADO",
                                   "ITEM PC6 BICROMATIZADO"}));
    EXPECT_FALSE(dm->db_Impressao->Connected());
}

// F6 on a stored purchase: the refusals in their order, each with its message and no
// change; without one the purchase is cancelled on screen and F6 again reactivates it.
TEST_F(GravacaoCompra, CancelaEReativa)
{
    struct Caso {
        const char* nome;
        const char* sql;
        const char* mensagem;
        const char* situacao;
    } casos[] = {
        {"sem bloqueio", "SELECT 1", nullptr, "D"},
        {"troca proibida", "INSERT INTO ZV_IED (TABELA, EXCLUI) VALUES ('COM', 'F')", "Aviso: Não é possível cancelar compras.", "A"},
        {"fatura", "UPDATE ZV_COM SET SEQFAT = '    700002' WHERE SEQUEN = '    700001'",
         "Atenção: Esta compra não pode ser cancelada. Existe um Frete ou Fatura registrada.", "A"},
        {"fatura propria", "UPDATE ZV_COM SET SEQFAT = '    700001' WHERE SEQUEN = '    700001'", nullptr, "D"},
        {"frete", "UPDATE ZV_COM SET FILFRE = '001', SEQFRE = '1' WHERE SEQUEN = '    700001'",
         "Atenção: Esta compra não pode ser cancelada. Existe um Frete ou Fatura registrada.", "A"},
        {"frete sem sequencia", "UPDATE ZV_COM SET FILFRE = '001' WHERE SEQUEN = '    700001'", nullptr, "D"},
        {"devolvida",
         "INSERT INTO ZV_VEN (CODFIL, SEQUEN) VALUES ('001', '    965001');"
         "INSERT INTO ZV_IVE (CODFIL, SEQUEN, NUMITE, FILICOORI, SEQICOORI, SITMOV) VALUES ('001', '    965001', 1, '001', '    700001', 'N')",
         "Aviso: Esta compra não pode ser cancelada. Existem itens devolvidos.", "A"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao()->ExecSQL("DELETE FROM ZV_IED WHERE TABELA = 'COM'; DELETE FROM ZV_IVE WHERE SEQUEN = '    965001';"
                           "UPDATE ZV_COM SET SEQFAT = NULL, FILFRE = NULL, SEQFRE = NULL WHERE SEQUEN = '    700001'");
        Conexao()->ExecSQL(QString::fromUtf8(c.sql));
        AbreCompraDemo();
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
        ASSERT_TRUE(janela->btDesativa->isEnabled());
        mensagens.clear();
        Tecla(janela->edQtdTot, Qt::Key_F6);
        EXPECT_EQ(mensagens.join('|').toStdString(), c.mensagem ? QString::fromUtf8(c.mensagem).toStdString() : std::string());
        EXPECT_EQ(dm->qrDin_Compra->FieldByName("FLGEST").AsString().toStdString(), c.situacao);
        if (QLatin1String(c.situacao) == QLatin1String("D")) {
            EXPECT_EQ(janela->btDesativa->text(), QStringLiteral("&Ativa"));
            EXPECT_EQ(janela->FlagCom->toolTip(), QStringLiteral("Esta compra foi cancelada."));
            janela->btDesativa->click();
            EXPECT_EQ(dm->qrDin_Compra->FieldByName("FLGEST").AsString(), QStringLiteral("A"));
            EXPECT_EQ(janela->btDesativa->text(), QStringLiteral("&Cancela"));
            EXPECT_EQ(janela->FlagCom->toolTip(), QString::fromUtf8("Esta compra está ativa."));
        }
        respostas[PerguntaSair] = idNo;
        respostas[QStringLiteral("Foram alterados dados da compra. Deseja abandonar as alterações?")] = idYes;
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A stored purchase cancelled with its cost update and saved: the grade items whose data it
// supplied go back to the purchase before it; one whose data came from another purchase
// stays as it was.
TEST_F(GravacaoCompra, CancelamentoDevolveAOrigemDoCusto)
{
    Conexao()->ExecSQL(
        "UPDATE ZV_COM SET ATUCUS = 'T' WHERE SEQUEN = '    700001';"
        "INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, FLGEST, ATUCUS, VLRTOT, VLRLIQ)"
        " VALUES ('001', '    700900', '001', '   401', '1', '     7009', 'F', 'A', 'T', 90, 90);"
        "INSERT INTO ZV_ICO (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, TIPPRO, QTDMOV, VLRMOV, COM_DATOPE, SITMOV)"
        " VALUES ('001', '    700900', 1, '001', '005001', 1, 1, '0', 1, 90, CURRENT_DATE + 30, 'N');"
        "UPDATE ZV_GRA SET FILCOM = '001', SEQCOM = '    700001', PRECOM = 75 WHERE FILMAT = '001' AND CODMAT = '005001'"
        " AND CODCOR = 1 AND CODTAM = 1;");
    struct Caso {
        const char* origem;  // the purchase the grade item's data came from
        const char* esperado;
    } casos[] = {{"    700001", "001    700900:90.00"}, {"    123456", "001    123456:75.00"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origem);
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_COM SET FLGEST = 'A' WHERE SEQUEN = '    700001';"
                                          "UPDATE ZV_GRA SET SEQCOM = '%1', PRECOM = 75 WHERE FILMAT = '001' AND CODMAT = '005001'"
                                          " AND CODCOR = 1 AND CODTAM = 1")
                               .arg(QString::fromLatin1(c.origem)));
        AbreCompraDemo();
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
        ASSERT_TRUE(janela->cbAtuCus->isChecked());
        janela->btDesativa->click();
        ASSERT_TRUE(janela->EstornaCustos);
        mensagens.clear();
        janela->btOk->click();
        EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_COM WHERE SEQUEN = '    700001'"), "D") << mensagens.join('|').toStdString();
        EXPECT_EQ(Valor("SELECT FILCOM || SEQCOM || ':' || PRECOM::numeric(9,2) FROM ZV_GRA WHERE FILMAT = '001'"
                        " AND CODMAT = '005001' AND CODCOR = 1 AND CODTAM = 1"),
                  c.esperado);
        respostas[PerguntaSair] = idNo;
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The lot typed for an item of a lot product: a lot of the grade item and supplier is
// taken; an unknown one is refused with its message without permission 367, and with it the
// lots register is opened and the lot it registered taken. The saved item keeps its lot.
TEST_F(GravacaoCompra, LoteDigitadoNoItem)
{
    Conexao()->ExecSQL("INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMLOT)"
                       " VALUES ('001', '      9671', '001', '  858', 0, 0, '001', '   401', 'L-EXISTE'),"
                       "        ('001', '      9672', '001', '  858', 0, 0, '001', '   999', 'L-OUTRO')");
    QStringList chamadas;
    DefineCadastroLote([&](QWidget* chamador, const QString& filial, int codtam, int codcor, const QString& codmat,
                           const QString& filmat, const QString& numlot, const QString& filfor, const QString& codfor) {
        chamadas << QStringList{chamador->objectName(), filial, QString::number(codtam), QString::number(codcor), codmat, filmat,
                                numlot, codfor, filfor}
                        .join(';');
        Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_LOT (CODFIL, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR,"
                                          " NUMLOT) VALUES ('001', '      9673', '001', '  858', 0, 0, '001', '   401', %1)")
                               .arg(QuotedStr(numlot)));
    });
    NovaCompra("9671", "125,00", nullptr, "1102");
    Item("RC858", "2", "7,5");
    struct Caso {
        const char* lote;
        bool p367;
        const char* chave;  // FILLOT/SEQLOT and NUMLOT left on the item
        const char* mensagem;
    } casos[] = {
        {"L-EXISTE", false, "001/      9671/L-EXISTE", ""},
        {"L-OUTRO", false, "//",
         "Aviso: Lote não cadastrado. Usuário não possui permissão para cadastrar novos lotes.\r\n367 - Acessar manutenção de lotes."},
        {"L-NOVO", true, "001/      9673/L-NOVO", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lote);
        PermissoesSessao[366] = c.p367;
        mensagens.clear();
        Digita(0, "NUMLOT", QString::fromLatin1(c.lote));
        TZQuery* i = dm->qr_Produto;
        EXPECT_EQ((i->FieldByName("FILLOT").AsString() + "/" + i->FieldByName("SEQLOT").AsString() + "/"
                   + i->FieldByName("NUMLOT").AsString())
                      .toStdString(),
                  c.chave);
        EXPECT_EQ(mensagens.join('|').toStdString(), QString::fromUtf8(c.mensagem).toStdString());
    }
    EXPECT_EQ(chamadas, QStringList{"frmRegCompras;001;0;0;  858;001;L-NOVO;   401;001"});
    janela->btOk->click();
    EXPECT_EQ(Valor("SELECT FILLOT || SEQLOT FROM ZV_ICO WHERE SEQUEN = (SELECT MAX(SEQUEN) FROM ZV_COM WHERE NUMNOT = '     9671')"),
              "001      9673")
        << mensagens.join('|').toStdString();
    // The lot holds the item's quantity in the branch's main stock.
    EXPECT_EQ(Valor("SELECT string_agg(SEQLOT || ':' || CODFIL || '/' || CODMUL || '=' || QTDEST::numeric(9,0), ',') FROM TV_SLT"
                    " WHERE FILLOT = '001' AND SEQLOT IN ('      9671', '      9673')"),
              "      9673:001/0=2");
}

// A saved purchase moves stock: its items of 100 and 20 units enter the branch's balance, the
// day's movement summary (pointing to the day's last purchase item) and the average-cost
// ledger the legal book reads (quantity and cost at the end of the day). A quantity changed
// on the stored purchase moves the difference; its cancellation takes all of it back and a
// reactivation posts it again.
TEST_F(GravacaoCompra, CompraMovimentaOEstoque)
{
    struct Estoque {
        double saldo, comprado, quantidade, custo;
        QString item;
    };
    const auto estoque = [](const char* codmat) {
        const QString grade = QStringLiteral("CODFIL = '001' AND FILMAT = '001' AND CODMAT = '%1' AND CODCOR = 0 AND CODTAM = 0"
                                             " AND CODMUL = 0")
                                  .arg(QString::fromLatin1(codmat));
        const QString medio = QStringLiteral("CustoMedio('001', '001', '%1', 0, 0, %2, AGORA())").arg(QString::fromLatin1(codmat));
        TZQuery q(Conexao());
        q.SQL().Add(QStringLiteral("SELECT (SELECT COALESCE(SUM(QTDEST), 0) FROM ZV_SAL WHERE %1) AS SALDO,"
                                   " (SELECT COALESCE(SUM(QTDCOM), 0) FROM TR_MOV WHERE DATMOV = CURRENT_DATE AND %1) AS COMPRADO,"
                                   " %2 AS QUANTIDADE, %3 AS CUSTO,"
                                   " (SELECT TRIM(SEQICO) || '-' || NUMICO FROM TR_MOV WHERE DATMOV = CURRENT_DATE AND %1) AS ITEM")
                        .arg(grade, medio.arg(1), medio.arg(5)));
        q.Open();
        return Estoque{q.FieldByName("SALDO").AsFloat(), q.FieldByName("COMPRADO").AsFloat(), q.FieldByName("QUANTIDADE").AsFloat(),
                       q.FieldByName("CUSTO").AsFloat(), q.FieldByName("ITEM").AsString()};
    };
    const Estoque caneta = estoque("  857"), pincel = estoque("  861");
    NovaCompra("9691", "140,00", nullptr, "1102");
    Item("RC857", "100", "1");
    Item("RC861", "20", "2");
    janela->btOk->click();
    const QString seq = Sequencia("9691");
    ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
    // What each product holds after a step: the quantity and value the purchase item adds,
    // and the item today's summary points to (none: as before the purchase).
    const auto confere = [&](const char* passo, const char* codmat, const Estoque& antes, double quantidade, double valor,
                             int item) {
        SCOPED_TRACE(std::string(passo) + " " + codmat);
        const Estoque e = estoque(codmat);
        EXPECT_NEAR(e.saldo, antes.saldo + quantidade, 1e-9);
        EXPECT_NEAR(e.comprado, antes.comprado + quantidade, 1e-9);
        EXPECT_NEAR(e.quantidade, antes.quantidade + quantidade, 1e-9);
        EXPECT_NEAR(e.custo, antes.custo + valor, 1e-9);
        EXPECT_EQ(e.item, item ? seq.trimmed() + QLatin1Char('-') + QString::number(item) : antes.item);
    };
    const auto entradas = [&] {
        return Valor("SELECT string_agg(NUMICO || ':' || TIPMOV || ':' || QTDMOV::numeric(9,0) || ':' || GER_CUSTO::numeric(9,2)"
                     " || ':' || DOCUME, ',' ORDER BY NUMICO) FROM TR_CUSMED WHERE FILICO = '001' AND SEQICO = '" + seq + "'");
    };
    confere("gravada", "  857", caneta, 100, 100, 1);
    confere("gravada", "  861", pincel, 20, 40, 2);
    EXPECT_EQ(entradas(), "1:E:100:100.00:NF 9691,2:E:20:40.00:NF 9691");

    // The brushes' quantity changed on the stored purchase: the difference moves.
    Conexao()->ExecSQL("UPDATE ZV_ICO SET QTDMOV = 25 WHERE CODFIL = '001' AND SEQUEN = '" + seq + "' AND NUMITE = 2");
    confere("alterada", "  861", pincel, 25, 40, 2);

    // Cancelled with F6 and saved: as before the purchase.
    ASSERT_NO_FATAL_FAILURE(DigitaChaves("9691"));
    janela->btDesativa->click();
    mensagens.clear();
    janela->btOk->click();
    ASSERT_EQ(Valor("SELECT FLGEST FROM ZV_COM WHERE CODFIL = '001' AND SEQUEN = '" + seq + "'"), "D") << mensagens.join('|').toStdString();
    confere("cancelada", "  857", caneta, 0, 0, 0);
    confere("cancelada", "  861", pincel, 0, 0, 0);
    EXPECT_EQ(entradas(), "");

    // Active again: posted again.
    Conexao()->ExecSQL("UPDATE ZV_COM SET FLGEST = 'A' WHERE CODFIL = '001' AND SEQUEN = '" + seq + "'");
    confere("reativada", "  857", caneta, 100, 100, 1);
    confere("reativada", "  861", pincel, 25, 40, 2);
}

// Every stored item carries its purchase's entry date: a product and a service typed by hand
// in a new purchase, and the item of a stored purchase that had none, saved again.
TEST_F(GravacaoCompra, ItensComADataDeEntradaDaCompra)
{
    const QString datas = QStringLiteral("SELECT string_agg(ICO.NUMITE || ':' || ICO.TIPPRO || ':' || COALESCE((ICO.COM_DATOPE = COM.DATOPE)::text,"
                                         " 'null'), ',' ORDER BY ICO.NUMITE) FROM ZV_ICO ICO JOIN ZV_COM COM ON COM.CODFIL = ICO.CODFIL"
                                         " AND COM.SEQUEN = ICO.SEQUEN WHERE COM.CODFIL = '001' AND COM.SEQUEN = '%1'");
    NovaCompra("9692", "60,00", nullptr, "1102");
    Item("RC857", "1", "10");
    ClicaAba(janela->Fichario, janela->FichaServicos);
    janela->btIncluiServico->click();
    DigitaCelula(janela->gd_Servicos, dm->qr_Servicos->RecNo() - 1, "REFPRO", QStringLiteral("SRV-1"));
    DigitaCelula(janela->gd_Servicos, 0, "VLRMOV", QStringLiteral("50"));
    janela->btOk->click();
    const QString seq = Sequencia("9692");
    ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor(datas.arg(seq)), "1:0:true,2:1:true");

    Conexao()->ExecSQL("UPDATE ZV_ICO SET COM_DATOPE = NULL WHERE SEQUEN = '    700001'");
    AbreCompraDemo();
    ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
    mensagens.clear();
    janela->btOk->click();
    EXPECT_EQ(Valor(datas.arg(QStringLiteral("    700001"))), "1:0:true") << mensagens.join('|').toStdString();
}

// A stored purchase whose first item's grade item has no reference: the ICMS rate typed on
// its second item is written (the save judges "no products" by every row, as the checks do).
TEST_F(GravacaoCompra, ItemDepoisDeLinhaSemReferenciaGravado)
{
    // A copy of the demo purchase (note 1/9693) whose first item is a grade item without a
    // reference and whose second item is the pen.
    Conexao()->ExecSQL(
        "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ITEDIV, ITESUB, ORDDIV, ORDSUB)"
        " VALUES ('001', '  857', 9, 9, NULL, '001', 1, 'T', 'UNICA', 'UNICO', 1, 1);"
        "CREATE TEMP TABLE T_COM AS SELECT * FROM ZV_COM WHERE SEQUEN = '    700001';"
        "UPDATE T_COM SET SEQUEN = '    969301', NUMNOT = '     9693';"
        "INSERT INTO ZV_COM SELECT * FROM T_COM;"
        "CREATE TEMP TABLE T_ICO AS SELECT * FROM ZV_ICO WHERE SEQUEN = '    700001';"
        "UPDATE T_ICO SET SEQUEN = '    969301', FILMAT = '001', CODMAT = '  857', CODCOR = 9, CODTAM = 9;"
        "INSERT INTO ZV_ICO SELECT * FROM T_ICO;"
        "UPDATE T_ICO SET NUMITE = 2, CODCOR = 0, CODTAM = 0;"
        "INSERT INTO ZV_ICO SELECT * FROM T_ICO;"
        "DROP TABLE T_COM; DROP TABLE T_ICO");
    AbreJanela();
    ASSERT_NO_FATAL_FAILURE(DigitaChaves("9693"));
    ClicaAba(janela->Fichario, janela->FichaProdutos);
    ASSERT_EQ(dm->qr_Produto->RecordCount(), 2) << mensagens.join('|').toStdString();
    Digita(1, "ICMITE", QStringLiteral("12"));
    mensagens.clear();
    janela->btOk->click();
    EXPECT_FALSE(janela->CompraAberta) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor("SELECT string_agg(NUMITE || ':' || ICMITE::numeric(9,2), ',' ORDER BY NUMITE) FROM ZV_ICO"
                    " WHERE CODFIL = '001' AND SEQUEN = '    969301'"),
              "1:18.00,2:12.00")
        << mensagens.join('|').toStdString();
}

// The item's discount lines become the supplier's discounts of the grade item, replacing the
// ones stored; the pair's last base reduction and pass-through flag follow the item. An item
// without lines leaves its supplier discounts alone; the purchase keeps the lines of an item
// with a gross discount.
TEST_F(GravacaoCompra, DescontosEUltimaReducaoDoFornecedor)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET MOSTRA_REPASSE = 'T';"
                       "INSERT INTO ZV_DXG (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMDES, DESCON, TIPDES)"
                       " VALUES ('001', '001', '  857', 0, 0, '001', '   401', 3, -1, 1),"
                       "        ('001', '001', '  861', 0, 0, '001', '   401', 1, -7, 1);"
                       "INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, ULTBAS)"
                       " VALUES ('001', '  861', 0, 0, '001', '   401', 33);"
                       "UPDATE ZV_PXF SET ULTBAS = 0 WHERE FILMAT = '001' AND CODMAT = '  857' AND FILFOR = '001' AND CODFOR = '   401'");
    NovaCompra("9681", "400,00");
    Item("RC857", "4", "100");
    Item("RC861", "1", "50");
    // The pen's base reduction typed (the company's view).
    Digita(0, "REDITEDIF", "20");
    // The discounts dialog of the pen: the supplier's standard lines offered, the first one
    // deleted, the rest taken with O&K.
    QWidget* editor = EditaCelula(janela->gd_Produtos, 0, "PERDES_BRU");
    auto* botao = editor ? editor->findChild<QToolButton*>("botao") : nullptr;
    ASSERT_NE(botao, nullptr);
    bool visto = false;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TFRMDescCompra*>(QApplication::activeModalWidget())) {
            visto = true;
            d->btApaga->click();
            d->sbOk->click();
        } else if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    botao->click();
    QApplication::processEvents();
    ASSERT_TRUE(visto);
    mensagens.clear();
    janela->btOk->click();
    const std::string seq = Valor("SELECT MAX(SEQUEN) FROM ZV_COM WHERE NUMNOT = '     9681'");
    ASSERT_FALSE(seq.empty()) << mensagens.join('|').toStdString();
    const QString linhas = QStringLiteral("SELECT string_agg(NUMDES || ':' || DESCON::numeric(9,2) || ':' || TIPDES, ',' ORDER BY NUMDES)");
    // The pen's supplier discounts are the item's lines; the brush's stay.
    EXPECT_EQ(Valor(linhas + " FROM ZV_DESXICO WHERE SEQICO = '" + QString::fromStdString(seq) + "'"), "1:-5.00:2,2:-1.00:1");
    EXPECT_EQ(Valor(linhas + " FROM ZV_DXG WHERE FILFOR = '001' AND CODFOR = '   401' AND CODMAT = '  857'"), "1:-5.00:2,2:-1.00:1");
    EXPECT_EQ(Valor(linhas + " FROM ZV_DXG WHERE FILFOR = '001' AND CODFOR = '   401' AND CODMAT = '  861'"), "1:-7.00:1");
    // The pair's last base reduction is the item's (the typed one for the pen).
    EXPECT_EQ(Valor("SELECT ULTBAS::numeric(9,2) FROM ZV_PXF WHERE FILFOR = '001' AND CODFOR = '   401' AND CODMAT = '  857'"), "20");
    EXPECT_EQ(Valor("SELECT string_agg(TRIM(CODMAT) || ':' || COALESCE(ULTBAS, -1)::numeric(9,2), ',' ORDER BY CODMAT) FROM ZV_PXF"
                    " WHERE FILFOR = '001' AND CODFOR = '   401' AND CODMAT IN ('  857', '  861')"),
              Valor("SELECT string_agg(TRIM(CODMAT) || ':' || COALESCE(REDITEDIF, 0)::numeric(9,2), ',' ORDER BY CODMAT) FROM ZV_ICO"
                    " WHERE SEQUEN = '" + QString::fromStdString(seq) + "'"));
}

// A referenced note picked by its NF-e key typed in the tab's grid: an unknown key and a
// complementary note are refused with their messages and the row dropped; a normal note of
// any supplier fills the row, which the save writes with the purchase's key. A purchase
// loaded from an NF-e takes no new reference.
TEST_F(GravacaoCompra, NotaDeReferenciaPelaChave)
{
    const QString normal = QStringLiteral("35261100000000000191550010000096921000000011");
    const QString complementar = QStringLiteral("35261100000000000191550010000096931000000012");
    Conexao()->ExecSQL(QStringLiteral("INSERT INTO ZV_COM (CODFIL, SEQUEN, FILFOR, CODFOR, CODSER, NUMNOT, TIPPAR, FLGEST, CHAVEA,"
                                      " FINNFE, VLRLIQ) VALUES"
                                      " ('001', '    969201', '001', '   999', '1', '     9692', 'F', 'A', '%1', '1', 50),"
                                      " ('001', '    969301', '001', '   401', '1', '     9693', 'F', 'A', '%2', '2', 5)")
                           .arg(normal, complementar));
    NovaCompra("9691");
    Item("RC857", "10", "12,5");
    ClicaAba(janela->pcNegocios, janela->tsReferencias);
    TZQuery* r = dm->qr_COMXCOM;
    struct Caso {
        QString chave;
        const char* mensagem;
        int linhas;
    } casos[] = {
        {QStringLiteral("35261100000000000191550010000099999999999999"), "Aviso: Chave da NFe não localizada.", 0},
        {complementar, "Aviso: Nota vinculada deve ser apenas com finalidade \"Normal\".\r\n", 0},
        {normal, "", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave.toStdString());
        mensagens.clear();
        janela->btIncluirNotaReferencia->click();
        ASSERT_EQ(r->State(), TZDataSetState::dsInsert);
        QWidget* editor = EditaCelula(janela->gd_Referencias, r->RecNo() - 1, "VIRTUAL");
        ASSERT_NE(editor, nullptr);
        auto* ed = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
        ASSERT_NE(ed, nullptr);
        Teclas(ed, c.chave);
        ConfirmaCelula(janela->gd_Referencias, editor);
        QApplication::processEvents();
        EXPECT_EQ(mensagens.join('|').toStdString(), QString::fromUtf8(c.mensagem).toStdString());
        EXPECT_EQ(r->RecordCount(), c.linhas);
    }
    EXPECT_EQ((r->FieldByName("NUMNOT").AsString().trimmed() + "/" + r->FieldByName("CODFOR").AsString().trimmed()).toStdString(),
              "9692/999");
    janela->btOk->click();
    EXPECT_EQ(Valor("SELECT FILDOC || SEQDOC || '>' || FILCOM || SEQCOM FROM ZV_COMXCOM X JOIN ZV_COM C"
                    " ON C.CODFIL = X.FILDOC AND C.SEQUEN = X.SEQDOC WHERE C.NUMNOT = '     9691'"),
              (QStringLiteral("001") + QString::fromStdString(Valor("SELECT MAX(SEQUEN) FROM ZV_COM WHERE NUMNOT = '     9691'"))
               + ">001    969201")
                  .toStdString())
        << mensagens.join('|').toStdString();
    // From an NF-e: refused.
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NO_FATAL_FAILURE(ImportaNFe(NotaNFe("9694")));
    janela->btIncluirNotaReferencia->click();
    EXPECT_EQ(mensagens.join('|').toStdString(),
              "Aviso: Não é possível realizar a inclusão de novas referências em Notas Fiscais Eletrônicas.");
}

// An NF-e whose pen (8 × 12,50) comes with CST 20, its ICMS base reduced by 33,33 % (66,67
// of 100,00), and whose washers (3 × 5,00) come with CST 70 and an ST base from the list
// price (modBCST 5, 24,00): the pen keeps the exempt share of the reduction in both views,
// so base, exempt and other add up to the item value; the washers' unit list price is their
// pauta. Both saved so.
TEST_F(GravacaoCompra, NFeComReducaoDeBaseEPautaGravadaComoVeio)
{
    QString nota = NotaNFe("9661");
    const auto troca = [&nota](int item, const QString& grupo) {
        const int det = nota.indexOf(QStringLiteral("<det nItem=\"%1\">").arg(item));
        const int inicio = nota.indexOf(QStringLiteral("<ICMS>"), det);
        const int fim = nota.indexOf(QStringLiteral("</ICMS>"), inicio) + 7;
        ASSERT_TRUE(det >= 0 && inicio > det && fim > inicio);
        nota.replace(inicio, fim - inicio, QStringLiteral("<ICMS>") + grupo + QStringLiteral("</ICMS>"));
    };
    for (const auto& [elemento, valor] : {std::pair{"qCom", "8"}, std::pair{"vProd", "100.00"}, std::pair{"qTrib", "8"}})
        nota = TrocaElemento(nota, QStringLiteral("<det nItem=\"1\">"), QString::fromLatin1(elemento), QString::fromLatin1(valor));
    for (const char* e : {"vFrete", "vSeg", "vDesc", "vOutro"})
        nota = TrocaElemento(nota, QStringLiteral("<ICMSTot>"), QString::fromLatin1(e), QStringLiteral("0.00"));
    ASSERT_NO_FATAL_FAILURE(troca(1, QStringLiteral("<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>33.33</pRedBC>"
                                                    "<vBC>66.67</vBC><pICMS>18.00</pICMS><vICMS>12.00</vICMS></ICMS20>")));
    ASSERT_NO_FATAL_FAILURE(troca(2, QStringLiteral("<ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><vBC>15.00</vBC>"
                                                    "<pICMS>12.00</pICMS><vICMS>1.80</vICMS><modBCST>5</modBCST><vBCST>24.00</vBCST>"
                                                    "<pICMSST>18.00</pICMSST><vICMSST>2.52</vICMSST></ICMS70>")));
    ASSERT_NO_FATAL_FAILURE(ImportaNFe(nota));
    TZQuery* q = dm->qr_Produto;
    ASSERT_EQ(q->RecordCount(), 2);
    const auto coluna = [q](const char* campo) {
        QStringList l;
        for (int r = 0; r < q->RecordCount(); ++r)
            l << QString::number(q->ValorLinha(r, q->IndiceCampo(QString::fromLatin1(campo))).toDouble());
        return l;
    };
    EXPECT_EQ(coluna("BASICM"), QStringList({"66.67", "15"}));
    EXPECT_EQ(coluna("ISEICM"), QStringList({"33.33", "0"}));
    EXPECT_EQ(coluna("ISEICMDIF"), QStringList({"33.33", "0"}));
    EXPECT_EQ(coluna("OUTICMDIF"), QStringList({"0", "0"}));
    EXPECT_EQ(coluna("PAUTAF"), QStringList({"0", "8"}));
    janela->btOk->click();
    const QString seq = Sequencia("9661");
    ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT string_agg(NUMITE || ':' || (BASICMDIF + ISEICMDIF + OUTICMDIF)::numeric(12,2) || '/'"
                                   " || VLRMOV::numeric(12,2) || ' ' || ISEICM::numeric(12,2) || ' ' || COALESCE(PAUTAF, 0)::numeric(12,2),"
                                   " ',' ORDER BY NUMITE) FROM ZV_ICO WHERE CODFIL = '001' AND SEQUEN = '%1'")
                        .arg(seq)),
              "1:100.00/100.00 33.33 0.00,2:15.00/15.00 0.00 8.00");
}

// The most a note may carry: 990 items, one for each grade item of a pen like the demo's (the
// first typed in the grid, the others as the grid leaves a row typed so), 2 x 1,50 each; the
// even ones with a gross discount line kept with the purchase, the grade items of the even
// ones already sold by the supplier; three instalments typed. Every row the save writes is
// read back: header, items, discount lines and the supplier's discounts, stock, its day
// summary and the cost ledger, the grade items' purchase data, the instalments.
TEST_F(GravacaoCompra, NotaDe990ItensGravadaInteira)
{
    constexpr int Itens = 990;
    Conexao()->ExecSQL(
        "UPDATE ZV_CFG SET MOSTRA_REPASSE = 'T';"
        "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, SIGNAT, UNIDAD, UNIFOR, VALCON, CODNCM,"
        "                    USALOT, LOTONL, SITPISCOM, SITCOFCOM, ATU_EM, DATCAD)"
        " VALUES ('001', '  705', 'REGCOMP CANETA 990', 'REGCOMP CANETA 990', 'CORES', 'B-RC705', '0', 1, 'UN', 'UN', 1,"
        "         '96081000', 'F', 'F', '50', '50', AGORA(), AGORA());"
        "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, GRAATI, ITEDIV, ITESUB, ORDDIV, ORDSUB, PESBRU)"
        " SELECT '001', '  705', N / 30, N % 30, 'B705-' || N, '001', 1, 'T', 'UNICA', 'UNICO', N / 30, N % 30, 0.02"
        "   FROM generate_series(0, 989) N;"
        "INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, ICMTIP, ULTBAS, REPASE)"
        " SELECT FILMAT, CODMAT, CODCOR, CODTAM, '001', '   401', '2', 10, 'T' FROM ZV_GRA"
        "  WHERE CODMAT = '  705' AND (CODCOR * 30 + CODTAM) % 2 = 0");
    NovaCompra("9699", "2970,00", nullptr, "1102");
    Item("B705-0", "2", "1,5");
    TZQuery* itens = dm->qr_Produto;
    ASSERT_EQ(itens->RecordCount(), 1) << mensagens.join('|').toStdString();
    // The other rows as the grid leaves a row typed so, with their own grade item.
    const QStringList campos = itens->NomesCamposDados();
    QVector<QVariant> digitado;
    for (const QString& c : campos)
        digitado << itens->FieldByName(c).AsVariant();
    const QStringList proprios{"NUMITE", "CODCOR", "CODTAM", "REFPRO", "PERDES_BRU"};
    TZQuery* descontos = dm->quDescon;
    if (!descontos->Active())
        descontos->Open();
    itens->DisableControls();
    for (int n = 0; n < Itens; ++n) {
        if (n > 0) {
            itens->Append();
            for (int i = 0; i < campos.size(); ++i)
                if (!proprios.contains(campos[i], Qt::CaseInsensitive))
                    TdmRegCompras::DefineForcado(*itens, campos[i], digitado[i]);
        } else {
            itens->First();
            if (itens->State() == TZDataSetState::dsBrowse)
                itens->Edit();
        }
        for (const auto& [campo, valor] : QList<QPair<const char*, QVariant>>{{"NUMITE", n + 1},
                                                                            {"CODCOR", n / 30},
                                                                            {"CODTAM", n % 30},
                                                                            {"REFPRO", QStringLiteral("B705-%1").arg(n)},
                                                                            {"PERDES_BRU", n % 2 ? 0 : -5}})
            TdmRegCompras::DefineForcado(*itens, QString::fromLatin1(campo), valor);
        itens->Post();
        descontos->Append();
        for (const auto& [campo, valor] : QList<QPair<const char*, QVariant>>{{"NUMICO", n + 1}, {"NUMDES", 1}, {"DESCON", -5}, {"TIPDES", 1}})
            TdmRegCompras::DefineForcado(*descontos, QString::fromLatin1(campo), valor);
        descontos->Post();
    }
    itens->EnableControls();
    ASSERT_EQ(itens->RecordCount(), Itens);
    // Three instalments of 990,00.
    janela->rbNFFatura->click();
    ClicaAba(janela->pcNegocios, janela->tsParcelamentos);
    const QDate dia = dm->qrDin_Compra->FieldByName("DATCMP").AsDate();
    for (int i = 0; i < 3; ++i) {
        janela->btIncluiParcela->click();
        DigitaCelula(janela->GridParcelas, i, "DATVEN", dia.addDays(30 * (i + 1)).toString(QStringLiteral("ddMMyyyy")));
        DigitaCelula(janela->GridParcelas, i, "VLRPAR", QStringLiteral("990"));
    }
    ASSERT_EQ(dm->PagCompra->RecordCount(), 3);
    mensagens.clear();
    janela->btOk->click();
    const QString seq = Sequencia("9699");
    ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_FALSE(janela->CompraAberta) << mensagens.join('|').toStdString();
    const QString compra = QStringLiteral("CODFIL = '001' AND SEQUEN = '%1'").arg(seq);
    const QString item = QStringLiteral("ICO.CODFIL = '001' AND ICO.SEQUEN = '%1'").arg(seq);
    const QString grade = QStringLiteral(" ON G.FILMAT = ICO.FILMAT AND G.CODMAT = ICO.CODMAT AND G.CODCOR = ICO.CODCOR"
                                         " AND G.CODTAM = ICO.CODTAM");
    const std::pair<QString, std::string> lidos[] = {
        // The header.
        {"SELECT FLGEST || NOTESP || TIPNOT || ':' || VLRLIQ::numeric(12,2) FROM ZV_COM WHERE " + compra, "AFA:2970.00"},
        // Every item once, numbered in the grid's order, with its grade item, settled values
        // and flags, the entry date and a replacement cost.
        {"SELECT COUNT(*) || ':' || COUNT(DISTINCT ICO.NUMITE) || ':' || MIN(ICO.NUMITE) || ':' || MAX(ICO.NUMITE) || ':'"
         " || SUM(ICO.QTDMOV)::numeric(12,2) || ':' || SUM(ICO.VLRMOV)::numeric(12,2) FROM ZV_ICO ICO WHERE " + item,
         "990:990:1:990:1980.00:2970.00"},
        {"SELECT COUNT(*) FROM ZV_ICO ICO JOIN ZV_GRA G" + grade + " JOIN ZV_COM COM ON COM.CODFIL = ICO.CODFIL"
         " AND COM.SEQUEN = ICO.SEQUEN WHERE " + item + " AND G.REFPRO = 'B705-' || (ICO.NUMITE - 1)"
         " AND ICO.SITMOV = 'N' AND ICO.LANEST = 'S' AND ICO.COM_DATOPE = COM.DATOPE AND ICO.CUSREP > 0",
         "990"},
        // The discount lines of the even items stay with the purchase; every item's lines
        // became the supplier's discounts of the grade items it sells, whose last base
        // reduction is the item's.
        {"SELECT COUNT(*) || ':' || MIN(NUMICO) || ':' || MAX(NUMICO) FROM ZV_DESXICO WHERE FILICO = '001' AND SEQICO = '" + seq
             + "' AND NUMDES = 1 AND DESCON = -5 AND MOD(NUMICO, 2) = 1",
         "495:1:989"},
        {"SELECT COUNT(*) FROM ZV_DESXICO WHERE FILICO = '001' AND SEQICO = '" + seq + "'", "495"},
        {"SELECT COUNT(*) || ':' || COUNT(*) FILTER (WHERE (CODCOR * 30 + CODTAM) % 2 = 0 AND NUMDES = 1 AND DESCON = -5)"
         " FROM ZV_DXG WHERE FILFOR = '001' AND CODFOR = '   401' AND CODMAT = '  705'",
         "495:495"},
        {"SELECT COUNT(*) FROM ZV_PXF P JOIN ZV_ICO ICO ON P.FILMAT = ICO.FILMAT AND P.CODMAT = ICO.CODMAT"
         " AND P.CODCOR = ICO.CODCOR AND P.CODTAM = ICO.CODTAM WHERE " + item + " AND P.FILFOR = '001' AND P.CODFOR = '   401'"
         " AND COALESCE(P.ULTBAS, -1) = COALESCE(ICO.REDITEDIF, 0)",
         "495"},
        // Stock: 2 more of each grade item, today's summary pointing to its item, one cost
        // entry per item.
        {"SELECT COUNT(*) FROM ZV_SAL WHERE CODFIL = '001' AND FILMAT = '001' AND CODMAT = '  705' AND CODMUL = 0 AND QTDEST = 2",
         "990"},
        {"SELECT COUNT(*) FROM TR_MOV MOV JOIN ZV_ICO ICO ON ICO.CODFIL = MOV.FILICO AND ICO.SEQUEN = MOV.SEQICO"
         " AND ICO.NUMITE = MOV.NUMICO AND ICO.CODCOR = MOV.CODCOR AND ICO.CODTAM = MOV.CODTAM WHERE " + item
             + " AND MOV.CODFIL = '001' AND MOV.DATMOV = CURRENT_DATE AND MOV.QTDCOM = 2",
         "990"},
        {"SELECT COUNT(*) || ':' || SUM(QTDMOV)::numeric(12,2) || ':' || SUM(GER_CUSTO)::numeric(12,2) FROM TR_CUSMED"
         " WHERE FILICO = '001' AND SEQICO = '" + seq + "' AND TIPMOV = 'E'",
         "990:1980.00:2970.00"},
        // The grade items carry this purchase.
        {"SELECT COUNT(*) FROM ZV_GRA WHERE FILMAT = '001' AND CODMAT = '  705' AND FILCOM = '001' AND SEQCOM = '" + seq
             + "' AND PRECOM = 1.5",
         "990"},
        // The instalments.
        {"SELECT string_agg(NUMPAR || ':' || FLGEST || ':' || VLRPAR::numeric(9,2), '|' ORDER BY NUMPAR) FROM ZV_PAG WHERE " + compra,
         " 1:A:990.00| 2:A:990.00| 3:A:990.00"},
    };
    for (const auto& [sql, esperado] : lidos)
        EXPECT_EQ(Valor(sql), esperado) << sql.toStdString() << "\n" << mensagens.join('|').toStdString();
}
