// Purchase orders in the purchase register, driven as a buyer does: "&Pedido" (F8) with the
// order search answered through its controls, the items of the ticked orders brought in with
// the order's header values, observation, instalments and operation nature; the branch and
// company rules; the NF-e case; and the linked-orders window in each mode. Demo orders of the
// supplier 001/   401: 001/62 (24 screws in 2 boxes, 20 nuts; two instalments; document
// type 1), 002/62 (10 nuts), 003/63 (another company, 12 screws).
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVDLCPED.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFIMNFE.h"
#include "ZVFLCPED.h"
#include "zvflcref.h"
#include "ZVFPedCom.h"
#include "ZVTestDb.h"
#include "ZVTestePedidos.h"
#include "ZVTesteControles.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace ZVControles;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString PerguntaXml = QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?");

class PedidosJanela : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        mensagens.clear();
        respostas.clear();
        respostas[PerguntaXml] = idNo;
        respostas[QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?")] = idNo;
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.value(m.mensagem, int(idYes));
        });
        DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = QStringLiteral("001");
        FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("1");
        PermissoesSessao.fill(false);
        for (int n : {35, 39, 259})
            PermissoesSessao[n - 1] = true;
        const QDate hoje = Conexao()->ExecSQLScalar("SELECT CAST(CURRENT_DATE AS DATE)").toDate();
        DataInicialPeriodo = QDateTime(hoje.addDays(-90), QTime(0, 0));
        DataFinalPeriodo = QDateTime(hoje, QTime(0, 0));
        m_ini.reset(new QTemporaryDir);
        qputenv("TMPDIR", m_ini->path().toUtf8());
        VerificaDataFilial(FilialAtual, true, QDateTime());
        DefineValidacaoCompra([](TfrmRegCompras&) { return true; });
        Conexao()->ExecSQL("UPDATE TD_FIL SET CGCFIL = '61987453000229' WHERE CODFIL = '002'");
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
    }
    void TearDown() override
    {
        DefineGravacaoCompra(nullptr);
        if (janela) {
            respostas[QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?")] = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LiberaPesquisaPedidos();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineValidacaoCompra(nullptr);
        DefineAutorizadorPermissoes(nullptr);
        TfrmImpNFE::DefineRespostaArquivo(nullptr);
    }
    // A new purchase of the supplier 001/   401, note 1/<numero>, typed as the buyer types it.
    void NovaCompra(const char* numero = "951", bool moedaDoPedido = true)
    {
        janela = new TfrmRegCompras(nullptr, dm.get());
        janela->resize(1200, 760);
        Ativa(janela);
        DigitaESai(janela->DBCODFOR, QStringLiteral("401"));
        DigitaESai(janela->edNroSerie, QStringLiteral("1"));
        DigitaESai(janela->edNroNota, QString::fromLatin1(numero));
        ASSERT_TRUE(janela->CompraAberta) << mensagens.join('|').toStdString();
        if (!moedaDoPedido) {
            mensagens.clear();
            return;
        }
        // The purchase in the orders' currency (1), chosen in its list.
        int moeda = -1;
        for (int i = 0; i < janela->DBComboCODMOE->count(); ++i)
            if (janela->DBComboCODMOE->itemData(i).toString().trimmed() == "1" || janela->DBComboCODMOE->itemText(i).startsWith("1 "))
                moeda = i;
        ASSERT_GE(moeda, 0);
        janela->pcdados->setCurrentWidget(janela->tsTotais);
        ZVControles::Escolhe(janela->DBComboCODMOE, moeda);
        Sai(janela->DBComboCODMOE);
        ASSERT_EQ(dm->qrDin_Compra->FieldByName("CODMOE").AsInteger(), 1);
        mensagens.clear();
    }
    // The order search answers by ticking the orders "branch;number" and OK.
    void EscolhePedidos(const QStringList& pedidos)
    {
        auto resposta = RespostaPedidos(pedidos, &buscas, &oferecidos);
        DefineRoteiroPesquisas([resposta](TfrmAchaBase& d) {
            // A reference that is both a grade item's and its product's basic one shows the
            // product's grade: its only item taken with Enter.
            if (auto* r = qobject_cast<TfrmAchaRef*>(&d)) {
                r->Tecla(Qt::Key_Return, "gd_Referencia");
                return;
            }
            resposta(d);
        });
    }
    // A new purchase loaded from the NF-e file of this suite's data with "Importar NF-e" (the
    // file dialog answered with it, the items not checked one by one).
    void CompraDaNFe(const QString& nome)
    {
        QFile origem(qEnvironmentVariable("ZV_TEST_DATA") + QLatin1Char('/') + nome);
        ASSERT_TRUE(origem.open(QIODevice::ReadOnly)) << origem.fileName().toStdString();
        QFile f(QDir(m_ini->path()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(origem.readAll());
        f.close();
        const QString arquivo = f.fileName();
        TfrmImpNFE::DefineRespostaArquivo([arquivo] { return arquivo; });
        janela = new TfrmRegCompras(nullptr, dm.get());
        janela->resize(1200, 760);
        Ativa(janela);
        if (janela->ck_ConfereItens->isChecked())
            janela->ck_ConfereItens->click();
        janela->btImportar->click();
        QApplication::processEvents();
    }
    void Pedido()
    {
        Tecla(janela, Qt::Key_F8);
        QApplication::processEvents();
    }
    TZQuery* Itens() const { return dm->qr_Produto; }
    // The note's state and the header's CFOP (the items take it) chosen in their lists.
    void EscolheUFECFOP(const QString& nome, const QString& cfop)
    {
        ASSERT_NO_FATAL_FAILURE(::EscolheUFECFOP(janela, nome, cfop));
        ASSERT_EQ(dm->qrDin_Compra->FieldByName("CODCFO").AsString(), "2") << mensagens.join('|').toStdString();
    }
    // A cell of the products grid typed through its editor.
    void Digita(int linha, const char* campo, const QString& texto)
    {
        TZGrade* g = janela->gd_Produtos;
        QWidget* editor = EditaCelula(g, linha, QString::fromLatin1(campo));
        ASSERT_NE(editor, nullptr) << campo;
        auto* ed = qobject_cast<QLineEdit*>(editor);
        if (!ed)
            ed = editor->findChild<QLineEdit*>();
        ASSERT_NE(ed, nullptr) << campo;
        ed->selectAll();
        Tecla(ed, Qt::Key_Delete);
        Teclas(ed, texto);
        ConfirmaCelula(g, editor);
        Tecla(g, Qt::Key_Tab);
    }
    static QStringList Linhas(const QString& sql)
    {
        TZQuery q(Conexao());
        q.SQL().Add(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (int i = 0; i < q.FieldCount(); ++i)
                l << q.Fields(i).AsString().trimmed();
            r << l.join('|');
        }
        return r;
    }
    QStringList Coluna(TZQuery* q, const char* campo) const
    {
        QStringList l;
        const int c = q->IndiceCampo(QString::fromLatin1(campo));
        for (int r = 0; r < q->RecordCount(); ++r)
            l << q->ValorLinha(r, c).toString().trimmed();
        return l;
    }
    QStringList Vinculos(TZQuery* q) const
    {
        QStringList l;
        for (int r = 0; r < q->RecordCount(); ++r) {
            const auto v = [&](const char* c) { return q->ValorLinha(r, q->IndiceCampo(QString::fromLatin1(c))).toString().trimmed(); };
            l << v("REFPRO") + ">" + v("OLDCODFIL") + "/" + v("OLDNUMPED") + "/" + v("OLDNUMITE") + "/" + v("OLDORDITE");
        }
        return l;
    }
    // A new purchase of note `numero` receiving order 001/62 in part: the state and CFOP chosen,
    // the order brought in with F8, the first item's quantity typed down to 1.
    void RecebeParteDoPedido62(const char* numero)
    {
        NovaCompra(numero);
        EscolheUFECFOP(QStringLiteral("São Paulo"), QStringLiteral("1102"));
        EscolhePedidos({"001;62"});
        Pedido();
        ASSERT_EQ(Vinculos(Itens()), QStringList({"PF6>001/62/1/1", "PC6>001/62/2/2"})) << mensagens.join('|').toStdString();
        janela->Fichario->setCurrentWidget(janela->FichaProdutos);
        Digita(0, "QTDCOM", QStringLiteral("1"));
    }
    // The linked-orders window opened with its button: its rows (or "" when none was shown).
    QStringList JanelaPedidos()
    {
        QStringList linhas;
        bool mostrada = false;
        QTimer::singleShot(0, [&] {
            auto* j = qobject_cast<TfrmPedCom*>(QApplication::activeModalWidget());
            if (!j)
                return;
            mostrada = true;
            EXPECT_EQ(j->windowTitle(), "Pedidos Vinculados");
            TZQuery* t = j->vt_PedCom;
            for (int r = 0; r < t->RecordCount(); ++r) {
                QStringList l;
                for (const char* c : {"CODFIL", "SEQUEN", "NUMITE", "FILPED", "SEQPED", "NUMPED", "QTDITE"})
                    l << t->ValorLinha(r, t->IndiceCampo(QString::fromLatin1(c))).toString().trimmed();
                linhas << l.join('|');
            }
            Tecla(j, Qt::Key_Escape);
        });
        janela->btPedidos->click();
        QApplication::processEvents();
        if (!mostrada)
            return {QString()};
        return linhas;
    }
    QStringList mensagens;
    QMap<QString, int> respostas;
    int buscas = 0;
    QStringList oferecidos;
    std::unique_ptr<TdmRegCompras> dm;
    QPointer<TfrmRegCompras> janela;
    std::unique_ptr<QTemporaryDir> m_ini;
};

} // namespace

// One order ticked: its open items come in with the order link, quantities in stock and
// purchase units and values at the order's price; the header takes the order's other
// charges, discount, observation, instalments and document type. F8 again adds nothing.
TEST_F(PedidosJanela, PedidoTrazItensECondicoes)
{
    // A cascade discount of the screws' order item.
    Conexao()->ExecSQL("INSERT INTO ZV_DXI (CODFIL, SEQIPE, NUMDES, DESCON, TIPDES) SELECT CODFIL, SEQUEN, 1, -10, 1 FROM ZV_IPE"
                       " WHERE CODFIL = '001' AND NUMPED = '      62' AND NUMITE = 1");
    NovaCompra();
    EscolhePedidos({"001;62"});
    Pedido();
    EXPECT_EQ(buscas, 1);
    EXPECT_EQ(Coluna(dm->quDescon, "NUMICO") + Coluna(dm->quDescon, "NUMDES") + Coluna(dm->quDescon, "DESCON"),
              QStringList({"1", "1", "-10"}));
    EXPECT_TRUE(janela->PedidoVinculado);
    EXPECT_EQ(Vinculos(Itens()), QStringList({"PF6>001/62/1/1", "PC6>001/62/2/2"})) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna(Itens(), "QTDPED"), QStringList({"24", "20"}));
    EXPECT_EQ(Coluna(Itens(), "QTDCOM"), QStringList({"2", "20"}));
    EXPECT_EQ(Coluna(Itens(), "QTDMOV"), QStringList({"24", "20"}));
    EXPECT_EQ(Coluna(Itens(), "VLRPED"), QStringList({"28.8", "7"}));
    EXPECT_EQ(Coluna(Itens(), "VLRMOV"), QStringList({"28.8", "7"}));
    EXPECT_EQ(Coluna(Itens(), "NUMITE"), QStringList({"1", "2"}));
    TZQuery* c = dm->qrDin_Compra;
    EXPECT_DOUBLE_EQ(c->FieldByName("OUTTAX").AsFloat(), 1.5);
    EXPECT_DOUBLE_EQ(c->FieldByName("DESCON").AsFloat(), -0.72);
    EXPECT_EQ(c->FieldByName("OBSERV").AsString(), "Entregar na doca 2");
    EXPECT_EQ(c->FieldByName("CODDOP").AsInteger(), 1);
    EXPECT_EQ(janela->bdLkCmbDESDOP->currentText(), "DocPagar 1");
    EXPECT_EQ(Coluna(dm->PagCompra, "VLRPAR"), QStringList({"18.29", "18.29"}));
    EXPECT_EQ(janela->Fichario->currentWidget(), janela->FichaGeral);

    Pedido();
    EXPECT_EQ(buscas, 2);
    EXPECT_EQ(Itens()->RecordCount(), 2) << "an order item enters a purchase once";
    EXPECT_EQ(dm->PagCompra->RecordCount(), 2) << "the instalments now typed stay";
}

// An order item with a cancelled part comes in with its open quantity only: QTDPED in stock
// units, QTDCOM in purchase units (the order's QTDPED less the cancelled units converted),
// and the order's values pro-rated to the open part.
TEST_F(PedidosJanela, QuantidadeCanceladaRateiaOsValores)
{
    struct Caso {
        const char* nome;
        const char* ajuste; // SET list of the screws' order item
        double qtdped, qtdcom, qtdmov, vlrmov, vlripi, basicm, vlricmdif;
    } casos[] = {
        {"half of the screws cancelled", "QTDCAN = 12", 12, 1, 12, 14.4, 0.72, 14.4, 2.59},
        {"10 boxes of 12, 24 units cancelled",
         "QTDPED = 10, QTDITE = 120, QTDCAN = 24, VLRITE = 144, BASICM = 144, VLRICM = 25.92", 96, 8, 96, 115.2, 5.76, 115.2,
         20.736},
    };
    int numero = 960;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_IPE SET %1 WHERE CODFIL = '001' AND NUMPED = '      62' AND NUMITE = 1")
                               .arg(QLatin1String(c.ajuste)));
        if (janela) {
            janela->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        NovaCompra(QByteArray::number(++numero).constData());
        EscolhePedidos({"001;62"});
        Pedido();
        ASSERT_EQ(Vinculos(Itens()), QStringList({"PF6>001/62/1/1", "PC6>001/62/2/2"})) << mensagens.join('|').toStdString();
        const auto valor = [this](const char* campo) {
            return Itens()->ValorLinha(0, Itens()->IndiceCampo(QString::fromLatin1(campo))).toDouble();
        };
        EXPECT_NEAR(valor("QTDPED"), c.qtdped, 1e-6);
        EXPECT_NEAR(valor("QTDCOM"), c.qtdcom, 1e-6);
        EXPECT_NEAR(valor("QTDMOV"), c.qtdmov, 1e-6);
        EXPECT_NEAR(valor("VLRMOV"), c.vlrmov, 1e-6);
        EXPECT_NEAR(valor("VLRIPI"), c.vlripi, 1e-6);
        EXPECT_NEAR(valor("BASICM"), c.basicm, 1e-6);
        EXPECT_NEAR(valor("VLRICMDIF"), c.vlricmdif, 1e-4);
    }
}

// The new product item takes the sale ICMS rate and the ST reduction of the product's state
// row for the branch (read only when the note has its state): the rate of its TD_ICM row,
// written as a percentage text, and the reduction of its TD_IRE row; no row gives 0.
TEST_F(PedidosJanela, AliquotaDeVendaEReducaoSTDoEstado)
{
    struct Caso {
        const char* nome;
        bool comUF;
        const char* iuf; // SET list of the screws' ZV_IUF row of SP
        double icmven, redst;
    } casos[] = {
        {"the state row's rate (12%) and reduction (18)", true, "RESICM = 2, REDALI = 1", 12, 18},
        {"a state row without rate or reduction", true, "RESICM = 99, REDALI = NULL", 0, 0},
        {"no state on the note: no row", false, "RESICM = 2, REDALI = 1", 0, 0},
    };
    int numero = 970;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_IUF SET %1 WHERE FILMAT = '001' AND CODMAT = '006001' AND ESTADO = 'SP'")
                               .arg(QLatin1String(c.iuf)));
        if (janela) {
            janela->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        NovaCompra(QByteArray::number(++numero).constData());
        if (c.comUF)
            EscolheUFECFOP(QStringLiteral("São Paulo"), QStringLiteral("1102"));
        EscolhePedidos({"001;62"});
        Pedido();
        ASSERT_EQ(Vinculos(Itens()), QStringList({"PF6>001/62/1/1", "PC6>001/62/2/2"})) << mensagens.join('|').toStdString();
        const auto valor = [this](const char* campo) {
            return Itens()->ValorLinha(0, Itens()->IndiceCampo(QString::fromLatin1(campo))).toDouble();
        };
        EXPECT_NEAR(valor("ICMVENDIF"), c.icmven, 1e-6);
        EXPECT_NEAR(valor("ICMVEN"), c.icmven, 1e-6);
        EXPECT_NEAR(valor("RED_STDIF"), c.redst, 1e-6);
        EXPECT_NEAR(valor("RED_ST"), c.redst, 1e-6);
    }
}

// The same state row read for an item typed by hand: its rate text ('12%') and reduction.
TEST_F(PedidosJanela, AliquotaDeVendaDoEstadoNoItemDigitado)
{
    Conexao()->ExecSQL("UPDATE ZV_IUF SET RESICM = 2, REDALI = 1 WHERE FILMAT = '001' AND CODMAT = '006003' AND ESTADO = 'SP'");
    NovaCompra("968");
    EscolheUFECFOP(QStringLiteral("São Paulo"), QStringLiteral("1102"));
    janela->pcdados->setCurrentWidget(janela->tsTotais);
    DigitaESai(janela->edValorLiq, QStringLiteral("1,00"));
    EscolhePedidos({}); // (the washers' grade search answered)
    janela->Fichario->setCurrentWidget(janela->FichaProdutos);
    janela->btIncluiItem->click();
    Digita(0, "REFPRO", QStringLiteral("AR6"));
    ASSERT_EQ(Coluna(Itens(), "REFPRO"), QStringList{"AR6"}) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens.filter("ERROR").isEmpty()) << mensagens.join('|').toStdString();
    const auto valor = [this](const char* campo) {
        return Itens()->ValorLinha(0, Itens()->IndiceCampo(QString::fromLatin1(campo))).toDouble();
    };
    EXPECT_NEAR(valor("ICMVENDIF"), 12, 1e-6);
    EXPECT_NEAR(valor("RED_STDIF"), 18, 1e-6);
}

// An order item of a service brings its own product's data, not the current product row's.
TEST_F(PedidosJanela, ItemDeServicoComOsDadosDoSeuProduto)
{
    Conexao()->ExecSQL("UPDATE ZV_PRO SET TIPPRO = '2' WHERE FILMAT = '001' AND CODMAT = '006002'");
    NovaCompra();
    EscolhePedidos({"001;62"});
    Pedido();
    ASSERT_EQ(Vinculos(dm->qr_Servicos), QStringList({"PC6>001/62/2/2"})) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna(dm->qr_Servicos, "DESMAT"), QStringList({"PORCA 6MM"}));
}

// Two orders: no instalments and no document type are taken; a reference already entered
// asks, and No removes only the item just added; a complementary note refuses the command
// before the search.
TEST_F(PedidosJanela, DoisPedidosENotaComplementar)
{
    NovaCompra();
    respostas["Item PF6 já foi informado. Deseja repeti-lo? "] = idNo;
    EscolhePedidos({"001;62", "003;63"});
    Pedido();
    EXPECT_EQ(Vinculos(Itens()), QStringList({"PF6>001/62/1/1", "PC6>001/62/2/2"}));
    EXPECT_EQ(Coluna(Itens(), "NUMITE"), QStringList({"1", "2"}));
    EXPECT_TRUE(dm->PagCompra->IsEmpty());
    EXPECT_TRUE(dm->qrDin_Compra->FieldByName("CODDOP").IsNull());
    EXPECT_EQ(mensagens, QStringList{"Confirmação: Item PF6 já foi informado. Deseja repeti-lo? "});

    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NovaCompra("952");
    int complementar = -1;
    for (int i = 0; i < janela->DBFINNFE->count(); ++i)
        if (janela->DBFINNFE->itemData(i).toString().trimmed() == "2" || janela->DBFINNFE->itemText(i).startsWith("2"))
            complementar = i;
    ASSERT_GE(complementar, 0);
    janela->Fichario->setCurrentWidget(janela->FichaGeral);
    janela->pcdados->setCurrentWidget(janela->tsFiscais);
    ZVControles::Escolhe(janela->DBFINNFE, complementar);
    Sai(janela->DBFINNFE);
    ASSERT_EQ(dm->qrDin_Compra->FieldByName("FINNFE").AsString().trimmed(), "2");
    mensagens.clear();
    buscas = 0;
    Pedido();
    EXPECT_EQ(buscas, 0);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não é permitido vincular pedido para nota com finalidade complementar"});
    EXPECT_TRUE(Itens()->IsEmpty() || Itens()->FieldByName("REFPRO").AsString().isEmpty());
}

// The branch and company rules of the working branch apply to every order chosen, not only
// to the first one.
TEST_F(PedidosJanela, FilialEEmpresaDeCadaPedido)
{
    struct Caso {
        const char* baifil;
        const char* baiout;
        QStringList pedidos;
        int resposta;
        QStringList esperado;
        QStringList mensagens;
    };
    const QString outraFilial = "Este pedido é de uma filial diferente da filial da compra.";
    const QString outraEmpresa = "Este pedido foi registrado por uma empresa diferente da empresa da compra.";
    const QString receber = "\rDeseja realmente receber a compra deste pedido?";
    const QList<Caso> casos = {
        {"2", "0", {"001;62", "002;62"}, idYes, {}, {"Aviso: " + outraFilial + "\rOperação Cancelada."}},
        {"1", "0", {"001;62", "002;62"}, idNo, {}, {"Observação do Pedido: " + outraFilial + receber}},
        {"1", "0", {"002;62"}, idYes, {"PC6>002/62/1/1"}, {"Observação do Pedido: " + outraFilial + receber}},
        {"0", "2", {"001;62", "003;63"}, idYes, {}, {"Aviso: " + outraEmpresa + "\rOperação Cancelada."}},
        {"0", "1", {"003;63"}, idNo, {}, {"Observação do Pedido: " + outraEmpresa + receber}},
        {"0", "2", {"002;62"}, idYes, {"PC6>002/62/1/1"}, {}},
    };
    int n = 960;
    for (const Caso& c : casos) {
        Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET BAIFIL = '%1', BAIOUT = '%2' WHERE CODFIL = '001'").arg(c.baifil, c.baiout));
        NovaCompra(QByteArray::number(++n).constData());
        respostas[outraFilial + receber] = c.resposta;
        respostas[outraEmpresa + receber] = c.resposta;
        EscolhePedidos(c.pedidos);
        Pedido();
        QStringList vinculos = Vinculos(Itens());
        vinculos.removeAll(">///");
        EXPECT_EQ(vinculos, c.esperado) << c.baifil << c.baiout << c.pedidos.join(',').toStdString();
        EXPECT_EQ(mensagens.filter("pedido").filter("diferente"), c.mensagens) << c.baifil << c.baiout;
        EXPECT_TRUE(janela->PedidoVinculado);
        respostas.remove(outraFilial + receber);
        respostas.remove(outraEmpresa + receber);
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The linked-orders window: the items' own links (automatic settlement off), the preview of
// the automatic settlement of a new purchase, and the links stored for a stored purchase.
TEST_F(PedidosJanela, JanelaDePedidosVinculados)
{
    NovaCompra();
    EXPECT_EQ(JanelaPedidos(), QStringList{QString()}) << "no product item: no window";
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não foram encontrados itens de pedidos para este fornecedor."});
    mensagens.clear();
    EscolhePedidos({"001;62"});
    Pedido();
    EXPECT_EQ(JanelaPedidos(), QStringList({"001|951|1|001|62|1|24", "001|951|2|001|62|2|20"}));
    EXPECT_EQ(JanelaPedidos(), QStringList({"001|951|1|001|62|1|24", "001|951|2|001|62|2|20"})) << "twice the same";
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Automatic settlement: a new purchase previews what the save would settle, oldest first.
    Conexao()->ExecSQL("UPDATE ZV_CFG SET BAIPED = 'T'");
    NovaCompra("953");
    EscolhePedidos({"001;62", "003;63"});
    Pedido();
    EXPECT_EQ(JanelaPedidos(), QStringList({"001|953|1|001|62|1|24", "001|953|3|003|63|1|12", "001|953|2|001|62|2|20"}))
        << mensagens.join('|').toStdString();
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A stored purchase: the links in the database.
    janela = new TfrmRegCompras(nullptr, dm.get());
    janela->resize(1200, 760);
    Ativa(janela);
    DigitaESai(janela->DBCODFOR, QStringLiteral("401"));
    DigitaESai(janela->edNroSerie, QStringLiteral("1"));
    DigitaESai(janela->edNroNota, QStringLiteral("7001"));
    ASSERT_TRUE(janela->CompraAberta);
    mensagens.clear();
    EXPECT_EQ(JanelaPedidos(), QStringList{}) << "items without links: an empty window";
    Conexao()->ExecSQL("UPDATE ZV_IPE SET FLGEST = 'E', FILICO = '001', SEQICO = '    700001', NUMICO = 1"
                       " WHERE CODFIL = '002' AND NUMPED = '      62' AND NUMITE = 1");
    EXPECT_EQ(JanelaPedidos(), QStringList({"001|7001|1|002|62|1|10"}));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
}

// A supplier's NF-e loaded with "Importar NF-e" offers the supplier's authorised orders that
// hold one of its product references (not when the save settles by itself, nor without such
// an order). The loaded items keep their own values and are only linked: products, then
// services, each to the first order item that serves it, oldest order first; an item no
// chosen order holds keeps no link; the header keeps the note's values and takes only the
// order's observation. A failure of the command does not stop the load.
TEST_F(PedidosJanela, PedidosOferecidosAposCargaDaNFe)
{
    const char* servicoNoPedido = "INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS,"
                                  " FLGEST, QTDPED, VALCON, QTDITE, VLRUNI, VLRITE, VLRDES, IPIITE, ICMITE, BASICM, VLRICM, CODMOE,"
                                  " CODMUL, FILENT, UNICOM, UNIVEN, QTDCAN, QTDENT) VALUES ('003', '      63', 2, 2, '001', '000104',"
                                  " 0, 0, 'SRV-1', 'A', 1, 1, 1, 50, 50, 0, 0, 0, 0, 0, 1, 0, '003', 'UN', 'UN', 0, 0)";
    const char* semServico = "DELETE FROM ZV_IPE WHERE CODFIL = '003' AND NUMPED = '      63' AND NUMITE = 2";
    struct Caso {
        const char* nome;
        QStringList preparo, desfaz;
        QStringList pedidos;
        int buscas;
        QStringList produtos, servicos;
        const char* observacao;
        bool falha = false;
    };
    const QStringList semVinculo = {"PF6>//0/0", "AR6>//0/0"};
    const QString data63 = "UPDATE ZV_PED SET DATPED = date_trunc('month', CURRENT_DATE) - INTERVAL '%1 days'"
                           " WHERE CODFIL = '003' AND NUMPED = '      63'";
    const QList<Caso> casos = {
        {"two orders: the screws to the oldest, the service to its order",
         {servicoNoPedido},
         {semServico},
         {"001;62", "003;63"},
         1,
         {"PF6>001/62/1/1", "AR6>//0/0"},
         {"SRV-1>003/63/2/2"},
         "Entregar na doca 2"},
        {"the other order older: the screws go to it",
         {servicoNoPedido, data63.arg(40)},
         {semServico, data63.arg(10)},
         {"003;63", "001;62"},
         1,
         {"PF6>003/63/1/1", "AR6>//0/0"},
         {"SRV-1>003/63/2/2"},
         "Entregar na doca 2"},
        {"the search left without a choice", {}, {}, {}, 1, semVinculo, {"SRV-1>//0/0"}, ""},
        // One order and no instalment: its payment conditions are read after the items were
        // linked; that read fails here.
        {"the command fails after linking",
         {"ALTER TABLE ZV_CPE RENAME TO ZV_CPE_FORA"},
         {"ALTER TABLE ZV_CPE_FORA RENAME TO ZV_CPE"},
         {"001;62"},
         1,
         {"PF6>001/62/1/1", "AR6>//0/0"},
         {"SRV-1>//0/0"},
         "Entregar na doca 2",
         true},
        {"automatic settlement", {"UPDATE ZV_CFG SET BAIPED = 'T'"}, {"UPDATE ZV_CFG SET BAIPED = 'F'"}, {}, 0, semVinculo,
         {"SRV-1>//0/0"}, ""},
        {"no authorised order of the supplier", {"UPDATE ZV_PED SET FLGEST = 'A' WHERE CODFOR = '   401' AND FLGEST = '2'"}, {}, {}, 0,
         semVinculo, {"SRV-1>//0/0"}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const QString& sql : c.preparo)
            Conexao()->ExecSQL(sql);
        buscas = 0;
        oferecidos.clear();
        EscolhePedidos(c.pedidos);
        CompraDaNFe(QStringLiteral("nfe_pedidos_401.xml"));
        for (const QString& sql : c.desfaz)
            Conexao()->ExecSQL(sql);
        ASSERT_TRUE(janela && janela->CompraAberta && janela->CompraDeNFe) << mensagens.join('|').toStdString();
        EXPECT_EQ(buscas, c.buscas);
        if (c.buscas > 0) {
            oferecidos.sort();
            EXPECT_EQ(oferecidos, QStringList({"001;62", "003;63"})) << "only orders holding a reference of the note";
        }
        EXPECT_EQ(Vinculos(Itens()), c.produtos) << mensagens.join('|').toStdString();
        EXPECT_EQ(Vinculos(dm->qr_Servicos), c.servicos);
        // The note's own values stay; the link shows the order's open quantity and value.
        EXPECT_EQ(Coluna(Itens(), "QTDMOV"), QStringList({"36", "3"}));
        EXPECT_EQ(Coluna(Itens(), "VLRMOV"), QStringList({"43.2", "0.3"}));
        EXPECT_EQ(Coluna(dm->qr_Servicos, "VLRMOV"), QStringList({"50"}));
        if (c.produtos.first() == QLatin1String("PF6>001/62/1/1")) {
            EXPECT_EQ(Coluna(Itens(), "QTDPED").first(), "24");
            EXPECT_EQ(Coluna(Itens(), "VLRPED").first(), "28.8");
        }
        TZQuery* cab = dm->qrDin_Compra;
        EXPECT_DOUBLE_EQ(cab->FieldByName("OUTTAX").AsFloat(), 0) << "the order's other charges are not taken";
        EXPECT_DOUBLE_EQ(cab->FieldByName("DESCON").AsFloat(), 0) << "nor its discount";
        EXPECT_EQ(cab->FieldByName("OBSERV").AsString().trimmed(), c.observacao);
        EXPECT_TRUE(dm->PagCompra->IsEmpty() || dm->PagCompra->FieldByName("VLRPAR").IsNull()) << "no instalment from the order";
        // The load went on to its end: the supplier view locked, no error shown.
        EXPECT_TRUE(Itens()->FieldByName("BASICM").ReadOnly);
        EXPECT_FALSE(janela->bt_EditarNFE->isHidden());
        EXPECT_TRUE(mensagens.filter(QStringLiteral("Erro ao importar")).isEmpty()) << mensagens.join('|').toStdString();
        // A failure of the command goes to the error log only.
        QFile log(ArquivoLogErro());
        const QString registro = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        EXPECT_EQ(registro.count(QStringLiteral("OferecePedidosFornecedor")), c.falha ? 1 : 0) << registro.toStdString();
        if (log.exists())
            log.remove();
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mensagens.clear();
    }
}

// An order in another currency: the item's value converted at the purchase date, the order's
// own values kept in its currency; an item the branch does not buy is refused and listed once.
TEST_F(PedidosJanela, MoedaDoPedidoEItemQueAFilialNaoCompra)
{
    Conexao()->ExecSQL("INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) VALUES (1, CURRENT_DATE - 30, 1), (2, CURRENT_DATE - 30, 5)");
    Conexao()->ExecSQL("UPDATE ZV_IPE SET CODMOE = 2 WHERE CODFIL = '001' AND NUMPED = '      62' AND NUMITE = 1");
    Conexao()->ExecSQL("UPDATE ZV_SAL SET FAZCMP = 'F' WHERE FILMAT = '001' AND CODMAT = '006002' AND CODFIL = '001' AND CODMUL = 0");
    NovaCompra();
    EscolhePedidos({"001;62", "002;62"});
    Pedido();
    EXPECT_EQ(Vinculos(Itens()), QStringList({"PF6>001/62/1/1"}));
    EXPECT_EQ(Coluna(Itens(), "VLRMOV"), QStringList({"144"})) << "14,40 x 2 boxes at 5 per unit";
    EXPECT_EQ(Coluna(Itens(), "VLRPED"), QStringList({"28.8"}));
    EXPECT_EQ(Coluna(Itens(), "VLRUNIPED"), QStringList({"14.4"}));
    EXPECT_EQ(Coluna(Itens(), "DESMOEPED"), QStringList({"Dólar americano"}));
    EXPECT_EQ(mensagens.filter("não podem ser comprados"),
              QStringList{": Os itens abaixo, não podem ser comprados por essa Filial.\r\n\r\nPC6 - PORCA 6MM"});
}

// A new purchase keeps the currency it starts with (0): the demo orders' items (currency 1)
// come in converted at the demo's rate of currency 1 (1 to 1).
TEST_F(PedidosJanela, PedidoNaMoedaInicialDaCompra)
{
    NovaCompra("956", false);
    ASSERT_EQ(dm->qrDin_Compra->FieldByName("CODMOE").AsInteger(), 0);
    EscolhePedidos({"001;62"});
    Pedido();
    EXPECT_EQ(Vinculos(Itens()), QStringList({"PF6>001/62/1/1", "PC6>001/62/2/2"})) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna(Itens(), "VLRMOV"), QStringList({"28.8", "7"}));
}

// An order item that cannot be filled (its currency has no rate for the purchase's) stops the
// command: the items added before it stay, the half-filled one is dropped with its number, and
// the same order brought again once the rate exists adds what is missing.
TEST_F(PedidosJanela, ItemQueFalhaNaoFicaNaCompra)
{
    Conexao()->ExecSQL("UPDATE ZV_IPE SET CODMOE = 2 WHERE CODFIL = '001' AND NUMPED = '      62' AND NUMITE = 2");
    Conexao()->ExecSQL("DELETE FROM ZV_CAM WHERE CODMOE = 2");
    NovaCompra();
    EscolhePedidos({"001;62"});
    EXPECT_ANY_THROW(Tecla(janela, Qt::Key_F8));
    QApplication::processEvents();
    const QStringList antes = Vinculos(Itens());
    EXPECT_FALSE(antes.contains("PC6>001/62/2/2"));
    EXPECT_NE(Itens()->State(), TZDataSetState::dsInsert);
    EXPECT_EQ(janela->ContadorItensPedido, antes.size());
    Conexao()->ExecSQL("INSERT INTO ZV_CAM (CODMOE, DATREF, VLRREF) VALUES (2, CURRENT_DATE - 30, 5)");
    Pedido();
    EXPECT_EQ(Vinculos(Itens()), QStringList({"PF6>001/62/1/1", "PC6>001/62/2/2"})) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna(Itens(), "NUMITE"), QStringList({"1", "2"}));
    EXPECT_EQ(janela->ContadorItensPedido, 2);
}

// An order item of a product of type '2' comes in as a service item; the preview of the
// automatic settlement takes order items of the product and of the service grid alike.
TEST_F(PedidosJanela, ItemDeServicoEPrevisaoDasDuasGrades)
{
    Conexao()->ExecSQL("UPDATE ZV_PRO SET TIPPRO = '2' WHERE FILMAT = '001' AND CODMAT = '006002'");
    Conexao()->ExecSQL("UPDATE ZV_CFG SET BAIPED = 'T'");
    NovaCompra();
    EscolhePedidos({"001;62"});
    Pedido();
    EXPECT_EQ(Vinculos(Itens()), QStringList({"PF6>001/62/1/1"})) << mensagens.join('|').toStdString();
    EXPECT_EQ(Vinculos(dm->qr_Servicos), QStringList({"PC6>001/62/2/2"}));
    const QStringList linhas = JanelaPedidos();
    ASSERT_EQ(linhas.size(), 2) << linhas.join(' ').toStdString();
    EXPECT_EQ(linhas[0], "001|951|1|001|62|1|24");
    EXPECT_TRUE(linhas[1].endsWith("|001|62|2|20")) << linhas[1].toStdString();
}

// A purchase with an item typed first: the order items' cascade discounts go with the items
// they were copied for (the screws become item 2, the nuts, a service, item 3 after both
// products), and the save keeps them there (the screws carry a gross discount, so their
// lines are kept).
TEST_F(PedidosJanela, DescontosDoPedidoNoItemQueOsRecebe)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET MOSTRA_REPASSE = 'T'");
    Conexao()->ExecSQL("UPDATE ZV_IPE SET VLRDES = -2.88 WHERE CODFIL = '001' AND NUMPED = '      62' AND NUMITE = 1");
    Conexao()->ExecSQL("UPDATE ZV_PRO SET TIPPRO = '2' WHERE FILMAT = '001' AND CODMAT = '006002'");
    Conexao()->ExecSQL("INSERT INTO ZV_DXI (CODFIL, SEQIPE, NUMDES, DESCON, TIPDES) SELECT CODFIL, SEQUEN, 1,"
                       " CASE NUMITE WHEN 1 THEN -10 ELSE -5 END, 1 FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '      62'");
    NovaCompra("955");
    EscolheUFECFOP(QStringLiteral("São Paulo"), QStringLiteral("1102"));
    janela->pcdados->setCurrentWidget(janela->tsTotais);
    DigitaESai(janela->edValorLiq, QStringLiteral("36,30"));
    janela->Fichario->setCurrentWidget(janela->FichaProdutos);
    // (The searches answered from here on: the order search and the washers' grade.)
    EscolhePedidos({"001;62"});
    janela->btIncluiItem->click();
    Digita(0, "REFPRO", QStringLiteral("AR6"));
    Digita(0, "QTDCOM", QStringLiteral("5"));
    Digita(0, "VLRITE_UNI", QStringLiteral("0,10"));
    ASSERT_EQ(Coluna(Itens(), "REFPRO"), QStringList{"AR6"}) << mensagens.join('|').toStdString();
    Pedido();
    ASSERT_EQ(Vinculos(Itens()), QStringList({"AR6>//0/0", "PF6>001/62/1/1"})) << mensagens.join('|').toStdString();
    QStringList servicos = Vinculos(dm->qr_Servicos);
    servicos.removeAll(">//0/0"); // the services grid's empty row, dropped by the save
    ASSERT_EQ(servicos, QStringList({"PC6>001/62/2/2"}));
    EXPECT_EQ(Coluna(Itens(), "NUMITE"), QStringList({"1", "2"}));
    // The typed item has no order: a supervisor lets the purchase be saved.
    DefineAutorizadorPermissoes([](QString& filial, QString& codigo, QString& permissoes, int, bool) {
        filial = "001";
        codigo = "7";
        permissoes = QString(1000, 'S');
        return 0;
    });
    mensagens.clear();
    janela->btOk->click();
    DefineAutorizadorPermissoes(nullptr);
    EXPECT_TRUE(mensagens.filter("ERROR").isEmpty()) << mensagens.join('|').toStdString();
    const QString seq = Conexao()
                            ->ExecSQLScalar("SELECT MAX(SEQUEN) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '   401'"
                                            " AND NUMNOT = '      955'")
                            .toString();
    ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT ICO.NUMITE, IPR.REFPRO FROM ZV_ICO ICO JOIN TV_IPR IPR ON IPR.FILMAT = ICO.FILMAT"
                                    " AND IPR.CODMAT = ICO.CODMAT AND IPR.CODCOR = ICO.CODCOR AND IPR.CODTAM = ICO.CODTAM"
                                    " WHERE ICO.CODFIL = '001' AND ICO.SEQUEN = '%1' ORDER BY ICO.NUMITE")
                         .arg(seq)),
              QStringList({"1|AR6", "2|PF6", "3|PC6"}));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT NUMICO, NUMDES, DESCON, TIPDES FROM ZV_DESXICO WHERE FILICO = '001' AND SEQICO = '%1'"
                                    " ORDER BY NUMICO, NUMDES")
                         .arg(seq)),
              QStringList({"2|1|-10|1", "3|1|-5|1"}));
}

// Saved with OK after "&Pedido": the screws received in part (one box of the two) and the
// nuts in full. The order items point to the purchase items ('E' with the quantity
// received), the screws' rest is a new open item naming the item it came from; an order
// received in full is closed (its 'Y' taken by the database as delivered).
// Automatic settlement: of two open order items of the grade item with the same order date,
// the smaller one is settled first (the 10 nuts of 002/62 before the 20 of 001/62).
TEST_F(PedidosJanela, BaixaAutomaticaNaMesmaDataPelaMenorQuantidade)
{
    Conexao()->ExecSQL("UPDATE ZV_CFG SET BAIPED = 'T'");
    Conexao()->ExecSQL("UPDATE ZV_PED SET DATPED = (SELECT DATPED FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '      62')"
                       " WHERE CODFIL = '002' AND NUMPED = '      62'");
    NovaCompra("967");
    EscolheUFECFOP(QStringLiteral("São Paulo"), QStringLiteral("1102"));
    janela->pcdados->setCurrentWidget(janela->tsTotais);
    DigitaESai(janela->edValorLiq, QStringLiteral("3,50"));
    EscolhePedidos({});
    janela->Fichario->setCurrentWidget(janela->FichaProdutos);
    janela->btIncluiItem->click();
    Digita(0, "REFPRO", QStringLiteral("PC6"));
    Digita(0, "QTDCOM", QStringLiteral("10"));
    Digita(0, "VLRITE_UNI", QStringLiteral("0,35"));
    ASSERT_EQ(Coluna(Itens(), "REFPRO"), QStringList{"PC6"}) << mensagens.join('|').toStdString();
    mensagens.clear();
    janela->btOk->click();
    ASSERT_FALSE(Conexao()
                     ->ExecSQLScalar("SELECT MAX(SEQUEN) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '   401'"
                                     " AND NUMNOT = '      967'")
                     .toString()
                     .isEmpty())
        << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("SELECT CODFIL, NUMITE, FLGEST, QTDENT FROM ZV_IPE WHERE NUMPED = '      62' AND CODMAT = '006002'"
                     " ORDER BY CODFIL, NUMITE"),
              QStringList({"001|2|A|0", "002|1|E|10"}));
}

// The rest of a partly received order item cannot be written: the warning is shown, and the
// purchase and the delivered order items are saved all the same.
TEST_F(PedidosJanela, RestoDoItemDePedidoRecusadoNaoImpedeAGravacao)
{
    Conexao()->ExecSQL("CREATE OR REPLACE FUNCTION TESTE_RECUSA_IPE() RETURNS TRIGGER AS $$ BEGIN"
                       " RAISE EXCEPTION 'item de pedido recusado'; END $$ LANGUAGE plpgsql");
    Conexao()->ExecSQL("CREATE TRIGGER TG_TESTE_IPE BEFORE INSERT ON ZV_IPE FOR EACH ROW EXECUTE FUNCTION TESTE_RECUSA_IPE()");
    ASSERT_NO_FATAL_FAILURE(RecebeParteDoPedido62("966"));
    mensagens.clear();
    janela->btOk->click();
    Conexao()->ExecSQL("DROP TRIGGER TG_TESTE_IPE ON ZV_IPE");
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join('|').toStdString();
    EXPECT_TRUE(mensagens[0].startsWith("Aviso: Ocorreu o seguinte erro ao gravar itens de pedido: ")) << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("item de pedido recusado")) << mensagens[0].toStdString();
    const QString seq = Conexao()
                            ->ExecSQLScalar("SELECT MAX(SEQUEN) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '   401'"
                                            " AND NUMNOT = '      966'")
                            .toString()
                            .trimmed();
    ASSERT_FALSE(seq.isEmpty());
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM ZV_ICO ICO JOIN ZV_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN"
                     " WHERE COM.FILFOR = '001' AND COM.CODFOR = '   401' AND COM.NUMNOT = '      966'"),
              QStringList{"2"});
    EXPECT_EQ(Linhas("SELECT NUMITE, FLGEST, QTDENT, NUMICO FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '      62'"
                     " ORDER BY NUMITE"),
              QStringList({"1|E|12|1", "2|E|20|2"}));
}

TEST_F(PedidosJanela, RecebimentoParcialGravadoComOk)
{
    ASSERT_NO_FATAL_FAILURE(RecebeParteDoPedido62("953"));
    ASSERT_EQ(Coluna(Itens(), "QTDMOV"), QStringList({"12", "20"}));
    mensagens.clear();
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    const QString seq = Conexao()
                            ->ExecSQLScalar("SELECT MAX(SEQUEN) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '   401'"
                                            " AND NUMNOT = '      953'")
                            .toString();
    ASSERT_FALSE(seq.isEmpty());
    const QString s = seq.trimmed();
    EXPECT_EQ(Linhas("SELECT NUMITE, ORDITE, FLGEST, QTDENT, FILICO, TRIM(SEQICO), NUMICO, FILORI, TRIM(PEDORI), ITEORI"
                     " FROM ZV_IPE WHERE CODFIL = '001' AND NUMPED = '      62' ORDER BY NUMITE"),
              QStringList({"1|1|E|12|001|" + s + "|1|||", "2|2|E|20|001|" + s + "|2|||", "3|3|A|0||||001|62|1"}));
    EXPECT_EQ(Linhas("SELECT FLGEST FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '      62'"), QStringList{"2"});

    // The other order (10 nuts) received in full closes.
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NovaCompra("954");
    EscolheUFECFOP(QStringLiteral("São Paulo"), QStringLiteral("1102"));
    EscolhePedidos({"002;62"});
    Pedido();
    ASSERT_EQ(Itens()->RecordCount(), 1) << mensagens.join('|').toStdString();
    mensagens.clear();
    janela->btOk->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas("SELECT FLGEST, QTDENT FROM ZV_IPE WHERE CODFIL = '002' AND NUMPED = '      62'"), QStringList{"E|10"});
    EXPECT_EQ(Linhas("SELECT FLGEST FROM ZV_PED WHERE CODFIL = '002' AND NUMPED = '      62'"), QStringList{"E"});
}

// "Recalcular" converts the value of the order's items at the purchase's date and currency:
// the screws' new net value (14,40 a box × 24 units) goes through the item's rules as a
// typed one, so their ICMS base (the net value's share of the note) and value, the footers
// and the saved item follow it; the nuts' 7,00 stays.
TEST_F(PedidosJanela, RecalcularPassaOValorConvertidoPelasRegrasDoItem)
{
    NovaCompra("957");
    EscolheUFECFOP(QStringLiteral("São Paulo"), QStringLiteral("1102"));
    janela->pcdados->setCurrentWidget(janela->tsTotais);
    DigitaESai(janela->edValorLiq, QStringLiteral("353,38"));
    EscolhePedidos({"001;62"});
    Pedido();
    ASSERT_EQ(Vinculos(Itens()), QStringList({"PF6>001/62/1/1", "PC6>001/62/2/2"})) << mensagens.join('|').toStdString();
    janela->Fichario->setCurrentWidget(janela->FichaProdutos);
    const auto valor = [this](int linha, const char* campo) {
        return Itens()->ValorLinha(linha, Itens()->IndiceCampo(QString::fromLatin1(campo))).toDouble();
    };
    ASSERT_LT(valor(0, "BASICMDIF"), 30);
    mensagens.clear();
    janela->btCalcula->click();
    QApplication::processEvents();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna(Itens(), "VLRMOV"), QStringList({"345.6", "7"}));
    double bases = 0;
    for (int linha = 0; linha < 2; ++linha) {
        SCOPED_TRACE(linha);
        Itens()->SetRecNo(linha + 1);
        const double base = janela->RateiaValorItem(Itens(), false, valor(linha, "VLRMOV"));
        EXPECT_DOUBLE_EQ(valor(linha, "BASICMDIF"), base);
        EXPECT_DOUBLE_EQ(valor(linha, "BASICM"), base);
        EXPECT_DOUBLE_EQ(valor(linha, "VLRICMDIF"), ArredondaValor(base * 18 / 100, 2));
        bases += base;
    }
    EXPECT_GT(valor(0, "BASICMDIF"), 340);
    EXPECT_EQ(janela->gd_Produtos->TextoRodape("VLRMOV"), "352,60");
    EXPECT_EQ(janela->gd_Produtos->TextoRodape("BASICMDIF"), FormatFloat("#,##0.00", bases));

    QStringList esperado;
    for (int linha = 0; linha < 2; ++linha)
        esperado << QStringLiteral("%1|%2|%3|%4")
                        .arg(linha + 1)
                        .arg(valor(linha, "VLRMOV"))
                        .arg(valor(linha, "BASICMDIF"))
                        .arg(valor(linha, "VLRICMDIF"));
    janela->btOk->click();
    const QString seq = Conexao()
                            ->ExecSQLScalar("SELECT MAX(SEQUEN) FROM ZV_COM WHERE FILFOR = '001' AND CODFOR = '   401'"
                                            " AND NUMNOT = '      957'")
                            .toString();
    ASSERT_FALSE(seq.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT NUMITE, VLRMOV::numeric(12,2), BASICMDIF::numeric(12,2), VLRICMDIF::numeric(12,2)"
                                    " FROM ZV_ICO WHERE CODFIL = '001' AND SEQUEN = '%1' ORDER BY NUMITE")
                         .arg(seq)),
              esperado);
}
