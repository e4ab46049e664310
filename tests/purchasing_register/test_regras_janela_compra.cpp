// Editing the items of a new purchase as the buyer does: cells of the products grid typed
// through their editors (the row's rules and the footers follow), a value replicated to the
// marked items from the menu, the discounts of an item edited and cancelled in their
// dialog, the freight spread from the apportionment button, services typed on their tab;
// the header totals read back after leaving the grids.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFDSCOM.h"
#include "ZVTestDb.h"
#include "ZVTesteRegistroCompra.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUDialeto.h"
#include "ZVUFNGERDatas.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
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

class RegrasJanela : public TesteRegistroCompra {
protected:
    void SetUp() override
    {
        respostas[PerguntaXml] = idNo;
        AnotaMensagens();
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            dialogos << QString::fromLatin1(d.metaObject()->className());
            d.reject();
        });
        IniciaSessaoCompra({35, 39, 259});
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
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
    }
    // A new purchase of the supplier 001/   401 typed key by key, the net value typed on the
    // totals page, the products tab clicked.
    void NovaCompra(const char* liquido = "1000,00")
    {
        AbreJanela();
        ASSERT_NO_FATAL_FAILURE(DigitaChaves("958"));
        ClicaAba(janela->pcNegocios, janela->tsTotais);
        DigitaESai(janela->edValorLiq, QString::fromLatin1(liquido));
        ClicaAba(janela->Fichario, janela->FichaProdutos);
        ASSERT_EQ(janela->Fichario->currentWidget(), janela->FichaProdutos) << mensagens.join('|').toStdString();
        mensagens.clear();
    }
    TZQuery* Itens() const { return dm->qr_Produto; }
    TZGrade* Grade(bool servicos) const { return servicos ? janela->gd_Servicos : janela->gd_Produtos; }
    double V(int linha, const char* campo, bool servicos = false) const
    {
        TZQuery* q = servicos ? dm->qr_Servicos : dm->qr_Produto;
        return q->ValorLinha(linha, q->IndiceCampo(QString::fromLatin1(campo))).toDouble();
    }
    double H(const char* campo) const { return dm->qrDin_Compra->FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    // The cell's text replaced by what is typed and the cell left.
    void Digita(int linha, const char* campo, const QString& texto, bool servicos = false)
    {
        DigitaCelula(Grade(servicos), linha, campo, texto);
    }
    void NovoItem(const char* referencia, bool servicos = false)
    {
        TZQuery* q = servicos ? dm->qr_Servicos : dm->qr_Produto;
        (servicos ? janela->btIncluiServico : janela->btIncluiItem)->click();
        Digita(q->RecNo() - 1, "REFPRO", QString::fromLatin1(referencia), servicos);
    }
    // The cell's list opened and its first entry beginning with `inicio` chosen.
    void EscolheNaLista(int linha, const char* campo, const QString& inicio, bool servicos = false)
    {
        TZGrade* g = Grade(servicos);
        QWidget* editor = EditaCelula(g, linha, QString::fromLatin1(campo));
        auto* c = qobject_cast<QComboBox*>(editor);
        ASSERT_NE(c, nullptr) << campo;
        int k = -1;
        for (int i = 0; i < c->count() && k < 0; ++i)
            if (c->itemText(i).startsWith(inicio))
                k = i;
        QStringList itens;
        for (int i = 0; i < c->count(); ++i)
            itens << c->itemText(i);
        ASSERT_GE(k, 0) << campo << " " << inicio.toStdString() << " in " << itens.join('|').toStdString();
        Escolhe(c, k);
        ConfirmaCelula(g, c);
    }
    QString Rodape(const char* campo, bool servicos = false) const
    {
        return Grade(servicos)->TextoRodape(AjustaNomeBanco(QString::fromLatin1(campo)));
    }

    QStringList dialogos;
};

} // namespace

// Quantity, unit value, discount, ICMS, ST, IPI and FCP cells typed on a new item: the row
// follows in both views and the footers with it; leaving the grid writes the header.
TEST_F(RegrasJanela, CelulasDigitadasMovemALinhaEOsRodapes)
{
    NovaCompra();
    NovoItem("RC857");
    ASSERT_EQ(Itens()->RecordCount(), 1) << mensagens.join('|').toStdString();
    mensagens.clear();
    Digita(0, "QTDCOM", "10");
    EXPECT_EQ(V(0, "QTDMOV"), 10.0);
    Digita(0, "VLRITE_UNI", "12,5");
    EXPECT_EQ(V(0, "VLRITE"), 125.0);
    EXPECT_EQ(V(0, "VLRMOV"), 125.0);
    EXPECT_EQ(V(0, "VLRUNI"), 12.5);
    EXPECT_EQ(Rodape("VLRITE"), QStringLiteral("125,00"));
    Digita(0, "PERDES_TOT", "-10");
    EXPECT_NEAR(V(0, "VLRMOV"), 112.5, 1e-9);
    EXPECT_NEAR(V(0, "VLRDES_TOT"), -12.5, 1e-9);
    EXPECT_EQ(Rodape("VLRMOV"), QStringLiteral("112,50"));
    EXPECT_EQ(Rodape("VLRDES_TOT"), QStringLiteral("-12,50"));

    // The ICMS of the supplier view copied into the company view; a typed value beyond a
    // cent changes the rate after the warning.
    Digita(0, "BASICM", "100");
    Digita(0, "ICMITE", "18");
    EXPECT_EQ(V(0, "ICMITEDIF"), 18.0);
    EXPECT_EQ(V(0, "VLRICMDIF"), V(0, "VLRICM"));
    mensagens.clear();
    Digita(0, "VLRICM", QStringLiteral("%1").arg(V(0, "VLRICM") + 5, 0, 'f', 2).replace('.', ','));
    EXPECT_TRUE(mensagens.join('|').contains(
        QStringLiteral("Aviso: O percentual de ICMS será alterado, se desejar voltar ao percentual antigo (18%), redigite-o.")))
        << mensagens.join('|').toStdString();
    EXPECT_EQ(Rodape("VLRICM"), QString::number(V(0, "VLRICM"), 'f', 2).replace('.', ','));

    // A refused ST reduction of an item added since the load is left empty.
    mensagens.clear();
    Digita(0, "RED_ST", "101");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Porcentagem de Redução de Base de ST deve ser menor ou igual a 100"});
    EXPECT_TRUE(Itens()->FieldByName("RED_ST").IsNull());
    Digita(0, "RED_ST", "20");
    EXPECT_EQ(V(0, "RED_STDIF"), 20.0);

    // FCP retained by ST, and its footer.
    Digita(0, "BASFCP_ST", "100");
    Digita(0, "PERFCP_ST", "2");
    EXPECT_EQ(V(0, "VLRFCP_ST"), 2.0);
    EXPECT_EQ(Rodape("VLRFCP_ST"), QStringLiteral("2,00"));

    // The IPI rate gives the item's IPI.
    Digita(0, "IPIITE", "10");
    EXPECT_GT(V(0, "VLRIPI_ITEM"), 0.0);
    EXPECT_EQ(Rodape("VLRIPI_ITEM"), QString::number(V(0, "VLRIPI_ITEM"), 'f', 2).replace('.', ','));

    // A second item sums with the first; leaving the grid writes the header totals.
    NovoItem("RC857");
    ASSERT_EQ(Itens()->RecordCount(), 2) << mensagens.join('|').toStdString();
    Digita(1, "QTDCOM", "2");
    Digita(1, "VLRITE_UNI", "1000,5");
    EXPECT_EQ(Rodape("VLRITE"), QStringLiteral("2.126,00"));
    ClicaAba(janela->Fichario, janela->FichaGeral);
    EXPECT_EQ(H("VLRNOT"), 2126.0);
    EXPECT_EQ(H("TOT_VLRDES"), -12.5);
    EXPECT_EQ(H("QTDTOT"), 12.0);
    EXPECT_EQ(janela->dbVLRNOT->text(), QStringLiteral("2.126,00"));
}

// A reference typed over a filled row: the new product's conversion factor moves the
// quantity moved, and the unit values follow at once (no cell of the row typed again).
TEST_F(RegrasJanela, ReferenciaDigitadaRefazOsValoresUnitarios)
{
    // A pen sold in boxes of 12, a copy of RC857 of this test's own.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "DELETE FROM zelvar.ZV_GRA WHERE FILMAT = '001' AND CODMAT = ' 8594';"
        "DELETE FROM zelvar.ZV_PRO WHERE FILMAT = '001' AND CODMAT = ' 8594';"
        "CREATE TEMP TABLE pro AS SELECT * FROM zelvar.ZV_PRO WHERE FILMAT = '001' AND CODMAT = '  857';"
        "UPDATE pro SET CODMAT = ' 8594', REFBAS = 'B-RC8594', VALCON = 12;"
        "INSERT INTO zelvar.ZV_PRO SELECT * FROM pro;"
        "CREATE TEMP TABLE gra AS SELECT * FROM zelvar.ZV_GRA WHERE FILMAT = '001' AND CODMAT = '  857';"
        "UPDATE gra SET CODMAT = ' 8594', REFPRO = 'RC8594';"
        "INSERT INTO zelvar.ZV_GRA SELECT * FROM gra;"));
    NovaCompra();
    NovoItem("RC857");
    ASSERT_EQ(Itens()->RecordCount(), 1) << mensagens.join('|').toStdString();
    Digita(0, "QTDCOM", "2");
    Digita(0, "VLRITE_UNI", "15");
    ASSERT_EQ(V(0, "VLRUNI"), 15.0);
    mensagens.clear();
    Digita(0, "REFPRO", "RC8594");
    ASSERT_EQ(Itens()->FieldByName("REFPRO").AsString().trimmed(), "RC8594") << mensagens.join('|').toStdString();
    EXPECT_EQ(V(0, "QTDMOV"), 24.0);
    EXPECT_NEAR(V(0, "VLRUNI"), 1.25, 1e-9);
    EXPECT_NEAR(V(0, "VLRITE_UNI"), 15.0, 1e-9);
}

// The value of the focused column goes to the marked items from the second menu item.
TEST_F(RegrasJanela, ReplicaParaOsMarcados)
{
    NovaCompra();
    for (const char* r : {"RC857", "RC857", "RC857"}) {
        NovoItem(r);
        Digita(Itens()->RecNo() - 1, "VLRITE_UNI", "10");
    }
    ASSERT_EQ(Itens()->RecordCount(), 3) << mensagens.join('|').toStdString();
    // The third item marked by its tick box; the first item's rate typed and focused.
    ClicaCelula(janela->gd_Produtos, Celula(janela->gd_Produtos, 2, "VIRTUAL"));
    Digita(0, "IPIITE", "5");
    ClicaCelula(janela->gd_Produtos, Celula(janela->gd_Produtos, 0, "IPIITE"));
    QApplication::processEvents();
    EXPECT_TRUE(janela->btReplica->isEnabled());
    EXPECT_EQ(janela->mi_ReplicarParaMarcados->text(), QStringLiteral("Replicar '% IPI' para marcados"))
        << janela->mi_ReplicarParaMarcados->text().toStdString();
    // The button's drop-down opened by its arrow and the second item clicked.
    bool escolhido = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no drop-down";
            return;
        }
        const QPoint p = menu->actionGeometry(janela->mi_ReplicarParaMarcados).center();
        for (const QEvent::Type t : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, menu->mapToGlobal(p), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(menu, &e);
        }
        escolhido = true;
    });
    {
        QToolButton* b = janela->btReplica;
        const QPoint p(b->width() - 3, b->height() / 2);
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, p, b->mapToGlobal(p), Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(b, &e);
        }
        QApplication::processEvents();
    }
    EXPECT_TRUE(escolhido);
    EXPECT_EQ(V(0, "IPIITE"), 5.0);
    EXPECT_EQ(V(1, "IPIITE"), 0.0);
    EXPECT_EQ(V(2, "IPIITE"), 5.0);
    EXPECT_EQ(V(2, "VLRIPI_ITEM"), V(0, "VLRIPI_ITEM"));
    EXPECT_GT(V(2, "VLRIPI_ITEM"), 0.0);
    // QTDCOM is not among the replicable columns: the button is off on it.
    ClicaCelula(janela->gd_Produtos, Celula(janela->gd_Produtos, 0, "QTDCOM"));
    EXPECT_FALSE(janela->btReplica->isEnabled());
}

// The discounts of an item: a first opening shows the supplier's standard discounts, O&K
// writes their compound percentage and the gross values; Esc leaves the lines as they were.
TEST_F(RegrasJanela, DescontosDoItemNoDialogo)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.ZV_CFG SET MOSTRA_REPASSE = 'T'"));
    NovaCompra();
    NovoItem("RC857");
    Digita(0, "QTDCOM", "4");
    Digita(0, "VLRITE_UNI", "100");
    ASSERT_EQ(V(0, "VLRMOV"), 400.0);
    const auto abre = [this](const std::function<void(TFRMDescCompra&)>& passo, int linha = 0) {
        bool visto = false;
        QWidget* editor = EditaCelula(janela->gd_Produtos, linha, "PERDES_BRU");
        auto* botao = editor ? editor->findChild<QToolButton*>("botao") : nullptr;
        ASSERT_NE(botao, nullptr);
        // The dialog is driven once it is shown (modal: from the event loop it runs).
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TFRMDescCompra*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no discounts dialog";
                if (QWidget* w = QApplication::activeModalWidget())
                    w->close();
                return;
            }
            visto = true;
            passo(*d);
        });
        botao->click();
        QApplication::processEvents();
        EXPECT_TRUE(visto);
    };
    QStringList linhas;
    const auto leLinhas = [&](TFRMDescCompra& d) {
        TZQuery* w = d.GridDescon->DataSet();
        linhas.clear();
        for (int i = 0; i < w->RecordCount(); ++i)
            linhas << w->ValorLinha(i, w->IndiceCampo("NUMDES")).toString() + ":" + w->ValorLinha(i, w->IndiceCampo("DESCON")).toString();
    };
    // A first opening closed with Esc: the standard discounts were only offered, the item
    // keeps no line and no discount, and the next opening offers them again.
    TZQuery* l = dm->quDescon;
    abre([&](TFRMDescCompra& d) {
        leLinhas(d);
        Tecla(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(linhas, (QStringList{"1:-10", "2:-5"}));
    EXPECT_EQ(l->RecordCount(), 0);
    EXPECT_EQ(V(0, "PERDES_BRU"), 0.0);
    EXPECT_EQ(V(0, "VLRDES"), 0.0);
    EXPECT_EQ(V(0, "VLRMOV"), 400.0);

    abre([&](TFRMDescCompra& d) {
        leLinhas(d);
        // The close box does nothing.
        d.close();
        EXPECT_TRUE(d.isVisible());
        d.sbOk->click();
    });
    EXPECT_EQ(linhas, (QStringList{"1:-10", "2:-5"}));
    EXPECT_NEAR(V(0, "PERDES_BRU"), -14.5, 1e-9);
    EXPECT_NEAR(V(0, "VLRBRU_TOT"), 400.0 / 0.855, 1e-6);
    EXPECT_NEAR(V(0, "VLRDES"), V(0, "VLRITE") - V(0, "VLRBRU_TOT"), 1e-9);

    // A line added and Esc: the item's lines stay the two of the O&K.
    abre([&](TFRMDescCompra& d) {
        leLinhas(d);
        d.btInclui->click();
        Tecla(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(linhas, (QStringList{"1:-10", "2:-5"}));
    EXPECT_EQ(l->RecordCount(), 2);
    EXPECT_NEAR(V(0, "PERDES_BRU"), -14.5, 1e-9);

    // Every line deleted and O&K: no discount on the gross value.
    abre([&](TFRMDescCompra& d) {
        d.btApaga->click();
        d.btApaga->click();
        d.sbOk->click();
    });
    EXPECT_EQ(l->RecordCount(), 0);
    EXPECT_EQ(V(0, "VLRDES"), 0.0);

    // A product the supplier grants no standard discount opens without lines.
    NovoItem("RC861");
    Digita(1, "QTDCOM", "1");
    Digita(1, "VLRITE_UNI", "50");
    abre(
        [&](TFRMDescCompra& d) {
            leLinhas(d);
            Tecla(&d, Qt::Key_Escape);
        },
        1);
    EXPECT_TRUE(linhas.isEmpty()) << linhas.join('|').toStdString();
}

// The header's freight spread from the apportionment button, by value and, with an item
// without weight, switched from weight to value with the warning.
TEST_F(RegrasJanela, FreteRateadoPeloBotao)
{
    NovaCompra("300,00");
    ClicaAba(janela->pcNegocios, janela->tsTotais);
    DigitaESai(janela->EDVLRFRE, QStringLiteral("100,00"));
    ClicaAba(janela->Fichario, janela->FichaProdutos);
    for (const char* r : {"RC857", "RC861"}) {
        NovoItem(r);
        const int linha = Itens()->RecNo() - 1;
        Digita(linha, "QTDCOM", "1");
        Digita(linha, "VLRITE_UNI", "150");
        // What the ICMS base suggestion requires of every item.
        EscolheNaLista(linha, "DESORI", "0");
        EscolheNaLista(linha, "CODCSTDIF", "00");
        EscolheNaLista(linha, "CODCST", "00");
    }
    ASSERT_EQ(Itens()->RecordCount(), 2) << mensagens.join('|').toStdString();
    janela->rbRateioPeso->click();
    mensagens.clear();
    janela->btRateio->click();
    EXPECT_TRUE(mensagens.join('|').contains(QStringLiteral(
        "Aviso: A opção rateio de frete por peso está marcada, porém o(s) seguinte(s) produto(s) não possuem peso cadastrado:\r\n"
        "Item: 2 - Ref. RC861\r\nO frete será rateado pelo valor do(s) produto(s).")))
        << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->rbRateioValor->isChecked());
    EXPECT_EQ(dm->qrDin_Compra->FieldByName("RATEIO_FRETE").AsString(), QStringLiteral("V"));
    EXPECT_EQ(V(0, "ICO_VLRFRE"), 50.0);
    EXPECT_EQ(V(1, "ICO_VLRFRE"), 50.0);
    // The ICMS base suggestion: the company view's base, exempt and other amounts of the
    // items add up to the note's net value.
    double soma = 0;
    for (int i = 0; i < 2; ++i)
        soma += V(i, "BASICMDIF") + V(i, "ISEICMDIF") + V(i, "OUTICMDIF");
    EXPECT_NEAR(soma, 300.0, 1e-9);
    EXPECT_GT(V(0, "BASICMDIF"), 0.0);
}

// Freight by weight from the apportionment button: each item's share follows its quantity
// times the product's gross weight (10 × 0,02 and 1 × 0,5 of 70,00), not its value.
TEST_F(RegrasJanela, FreteRateadoPorPesoPeloBotao)
{
    NovaCompra("300,00");
    ClicaAba(janela->pcNegocios, janela->tsTotais);
    DigitaESai(janela->EDVLRFRE, QStringLiteral("70,00"));
    ClicaAba(janela->Fichario, janela->FichaProdutos);
    const struct {
        const char *ref, *qtd, *unitario;
    } itens[] = {{"RC857", "10", "10"}, {"RC858", "1", "200"}};
    for (const auto& it : itens) {
        NovoItem(it.ref);
        const int linha = Itens()->RecNo() - 1;
        Digita(linha, "QTDCOM", it.qtd);
        Digita(linha, "VLRITE_UNI", it.unitario);
        EscolheNaLista(linha, "DESORI", "0");
        EscolheNaLista(linha, "CODCSTDIF", "00");
        EscolheNaLista(linha, "CODCST", "00");
    }
    ASSERT_EQ(Itens()->RecordCount(), 2) << mensagens.join('|').toStdString();
    janela->rbRateioPeso->click();
    mensagens.clear();
    janela->btRateio->click();
    EXPECT_FALSE(mensagens.join('|').contains(QStringLiteral("não possuem peso"))) << mensagens.join('|').toStdString();
    EXPECT_TRUE(janela->rbRateioPeso->isChecked());
    EXPECT_NEAR(V(0, "ICO_VLRFRE"), 20.0, 1e-9);
    EXPECT_NEAR(V(1, "ICO_VLRFRE"), 50.0, 1e-9);
}

// Services typed on their tab: a product refused, the service's value as its ISS base, the
// ISS rate typed, the footers and the header's services and ISS totals.
TEST_F(RegrasJanela, ServicosComISS)
{
    NovaCompra();
    ClicaAba(janela->Fichario, janela->FichaServicos);
    ASSERT_EQ(janela->Fichario->currentWidget(), janela->FichaServicos) << mensagens.join('|').toStdString();
    mensagens.clear();
    NovoItem("RC857", true);
    EXPECT_TRUE(mensagens.contains(QStringLiteral("Aviso: Não é permitido a inclusão de produtos na guia de Serviços")))
        << mensagens.join('|').toStdString();
    EXPECT_TRUE(dm->qr_Servicos->FieldByName("REFPRO").AsString().isEmpty());
    mensagens.clear();
    Digita(dm->qr_Servicos->RecNo() - 1, "REFPRO", QStringLiteral("SRV-1"), true);
    ASSERT_EQ(dm->qr_Servicos->FieldByName("REFPRO").AsString(), QStringLiteral("SRV-1")) << mensagens.join('|').toStdString();
    Digita(0, "VLRMOV", "500", true);
    EXPECT_EQ(V(0, "VLRITE", true), 500.0);
    EXPECT_EQ(V(0, "BASISS", true), 500.0);
    Digita(0, "PERISS", "2", true);
    EXPECT_EQ(V(0, "VLRISS", true), 10.0);
    EXPECT_EQ(Rodape("VLRISS", true), QStringLiteral("10,00"));
    EXPECT_EQ(Rodape("VLRMOV", true), QStringLiteral("500,00"));
    mensagens.clear();
    Digita(0, "PERISS", "150", true);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Porcentagem de ICMS deve ser menor ou igual a 100"});
    EXPECT_TRUE(dm->qr_Servicos->FieldByName("PERISS").IsNull());
    EXPECT_EQ(V(0, "VLRISS", true), 10.0);
    // The COFINS situation goes to PIS too; the situations without credit lock the amounts.
    struct Caso {
        const char* sit;
        bool travado;
    } casos[] = {{"70", true}, {"50", false}, {"98", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sit);
        EscolheNaLista(0, "SITCOF", QString::fromLatin1(c.sit), true);
        EXPECT_EQ(dm->qr_Servicos->FieldByName("SITPIS").AsString().trimmed(), QString::fromLatin1(c.sit));
        for (const char* campo : {"BASCOF", "PERCOF", "VLRCOF", "BASPIS", "PERPIS", "VLRPIS"})
            EXPECT_EQ(dm->qr_Servicos->FieldByName(campo).ReadOnly, c.travado) << campo;
    }
    ClicaAba(janela->Fichario, janela->FichaGeral);
    EXPECT_EQ(H("VLRSRV"), 500.0);
    EXPECT_EQ(H("VLRISS"), 10.0);
}
