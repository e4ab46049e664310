// "Vendas sob encomenda" driven offscreen as the staff use it, on the demo links of
// db/demo/897: the sale 1/001-12001 (hinges linked 8 'E' and received 2 'R' on the order
// 94/1, handles 12 'A', the handle sold in sixes, a latch 1 'C') and the DAV O/12001
// (hinges 5 'E' on 94/1, handles 6 'A' and 6 'C', a latch 1 'R' on the delivered 94/3,
// its DAV item sold under an open DAV); the authorised order 94 (20 hinges, 24 handles,
// 1 latch) and the open order 95 (10 hinges). Each filter and combination, the refusals in their order,
// the orderings, the two open-order lists, linking, unlinking and relinking with the free
// quantities on every row, the quantity rules, the save (remainder rows, row updates,
// PROCESSA_ENCOMENDA) checked on the server, a forced failure that writes nothing, the
// key look-up, and the window opened from the started program's menu.
#include "ZVCGrade.h"
#include "ZVDLCENC.h"
#include "ZVFAchaBase.h"
#include "ZVFLCENC.h"
#include "ZVFPEDAB.h"
#include "ZVTestDb.h"
#include "ZVTestePrograma.h"
#include "ZVTesteControles.h"
#include "ZVUChaveTabela.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

using namespace ZVControles;

namespace {

// The demo's purchase-order items as the order cell shows them.
const QString Pedido94 = QStringLiteral("001      94 - Item : 1");
const QString Pedido95 = QStringLiteral("001      95 - Item : 1");

class VendasEncomenda : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        PermissoesSessao.fill(true);
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            ++pesquisas;
            if (escolha >= 0 && qobject_cast<TfrmPedAbe*>(&d)) {
                d.EscolheLinha(escolha);
                d.Clica(QStringLiteral("btOK"));
            }
        });
        dm = CriaDmVendasSobEncomenda();
    }
    void TearDown() override
    {
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
    }
    static void Sql(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }
    static QString Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString().trimmed(); }

    TfrmVendasSobEncomenda* Abre()
    {
        if (janela)
            janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        janela = new TfrmVendasSobEncomenda(nullptr);
        janela->resize(1200, 760);
        Ativa(janela);
        mensagens.clear();
        return janela;
    }
    static void Marca(QCheckBox* c)
    {
        if (!c->isChecked())
            c->click();
    }
    static void EscolheDado(QComboBox* c, const QString& dado) { c->setCurrentIndex(c->findData(dado)); }
    static void EscolheTexto(QComboBox* c, const QString& texto) { c->setCurrentIndex(c->findText(texto)); }
    static void Data(QDateEdit* d, int diasAtras) { TfrmAchaBase::DefineDataDe(d, QDate::currentDate().addDays(-diasAtras)); }

    // The rows of the demo products as "<V|O><product 1|2><FLGEST><quantity>", in grid order.
    QStringList Linhas() const
    {
        TZQuery* q = dm->qrDin_VenSobEnc;
        QStringList r;
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l) {
            const auto v = [&](const char* c) { return q->ValorLinha(l, q->IndiceCampo(QString::fromLatin1(c))).toString().trimmed(); };
            if (!v("CODMAT").startsWith(QLatin1String("0120")))
                continue;
            r << v("VIRTUAL") + v("CODMAT").right(1) + v("FLGEST") + QString::number(CurrencyDeVariant(q->ValorLinha(l, q->IndiceCampo("QTDENC"))).ParaReal());
        }
        return r;
    }
    QString Ordenadas() const
    {
        QStringList l = Linhas();
        l.sort();
        return l.join(' ');
    }
    QString Pesquisa()
    {
        janela->btPesquisar->click();
        return Ordenadas();
    }
    // Makes the row of the label current; its 0-based number.
    int Vai(const QString& rotulo)
    {
        TZQuery* q = dm->qrDin_VenSobEnc;
        const QStringList todas = Linhas();
        const int i = int(todas.indexOf(rotulo));
        EXPECT_GE(i, 0) << rotulo.toStdString() << " in " << todas.join(' ').toStdString();
        int vistos = -1;
        for (int l = 0; l < q->RecordCount(); ++l) {
            if (!q->ValorLinha(l, q->IndiceCampo("CODMAT")).toString().startsWith(QLatin1String("0120")))
                continue;
            if (++vistos == i) {
                janela->gdEncomendas->setCurrentIndex(Celula(janela->gdEncomendas, l, "QTDENC"));
                QApplication::processEvents();
                return l;
            }
        }
        return -1;
    }
    QString Campo(const QString& rotulo, const char* campo)
    {
        const int l = Vai(rotulo);
        return l < 0 ? QString() : dm->qrDin_VenSobEnc->FieldByName(QString::fromLatin1(campo)).DisplayText().trimmed();
    }
    // QTD_DISPONIVEL of every listed row, in grid order.
    QString Livres() const
    {
        TZQuery* q = dm->qrDin_VenSobEnc;
        QStringList r;
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l)
            if (q->ValorLinha(l, q->IndiceCampo("CODMAT")).toString().startsWith(QLatin1String("0120")))
                r << QString::number(CurrencyDeVariant(q->ValorLinha(l, q->IndiceCampo("QTD_DISPONIVEL"))).ParaReal());
        return r.join(' ');
    }
    // The user types into a cell of the row and leaves it.
    void DigitaCelula(const QString& rotulo, const char* campo, const QString& texto)
    {
        const int l = Vai(rotulo);
        QWidget* ed = EditaCelula(janela->gdEncomendas, l, QString::fromLatin1(campo));
        auto* linha = qobject_cast<QLineEdit*>(ed);
        if (!linha && ed)
            linha = ed->findChild<QLineEdit*>(QStringLiteral("texto"));
        ASSERT_NE(linha, nullptr) << campo;
        linha->setText(texto);
        ConfirmaCelula(janela->gdEncomendas, ed);
        QApplication::processEvents();
    }
    // The order picker of the row, answered with the open item of that 0-based line.
    void EscolhePedido(const QString& rotulo, int linhaPicker)
    {
        Vai(rotulo);
        escolha = linhaPicker;
        janela->cd_PedidosCustomDlg();
        escolha = -1;
        QApplication::processEvents();
    }
    void PesquisaReferencia(const QString& ref)
    {
        Abre();
        Marca(janela->ckReferencia);
        DigitaESai(janela->edReferencia, ref);
        janela->btPesquisar->click();
    }

    TdmVendasSobEncomenda* dm = nullptr;
    QPointer<TfrmVendasSobEncomenda> janela;
    QStringList mensagens;
    QList<int> respostas;
    int pesquisas = 0;
    int escolha = -1;
};

class VendasEncomendaPesquisa : public VendasEncomenda {};
class VendasEncomendaVinculos : public VendasEncomenda {};
class VendasEncomendaGravacao : public VendasEncomenda {};
class VendasEncomendaFalha : public VendasEncomenda {};
class VendasEncomendaRecusa : public VendasEncomenda {};
class VendasEncomendaForaDaLista : public VendasEncomenda {};
class VendasEncomendaSeparacoes : public VendasEncomenda {};

} // namespace

TEST_F(VendasEncomendaPesquisa, CadaFiltroEncontraSuasLinhas)
{
    using J = TfrmVendasSobEncomenda;
    struct Caso {
        const char* nome;
        std::function<void(J*)> filtro;
        const char* esperado;
    };
    const char* vendas = "V1E8 V1R2 V2A12 V3C1";
    const char* davs = "O1E5 O2A6 O2C6 O3R1";
    const char* pedido94 = "O1E5 O3R1 V1E8 V1R2";
    const Caso casos[] = {
        {"situation", [](J* j) { Marca(j->ckSituacao); EscolheDado(j->cbSituacao, "E"); }, "O1E5 V1E8"},
        {"order date", [](J* j) { Marca(j->ckPeriodoEnc); Data(j->dtEncDe, 209); Data(j->dtEncAte, 209); }, "V1E8 V1R2 V2A12"},
        {"reference", [](J* j) { Marca(j->ckReferencia); DigitaESai(j->edReferencia, "PUX1202"); }, "O2A6 O2C6 V2A12"},
        {"customer", [](J* j) { Marca(j->ckParceiro); EscolheDado(j->cbFilCli, "001"); DigitaESai(j->edCodCli, "101"); }, vendas},
        {"seller by nickname", [](J* j) { Marca(j->ckVendedor); EscolheDado(j->cbFilVen, "001"); EscolheTexto(j->cbVendedor, "CAIXA"); }, davs},
        // A list that marks inactive users: the mark is not part of the nickname.
        {"inactive seller as listed", [](J* j) {
             Marca(j->ckVendedor);
             EscolheDado(j->cbFilVen, "001");
             j->cbVendedor->addItem("CAIXA --> Desativado", "CAIXA");
             EscolheTexto(j->cbVendedor, "CAIXA --> Desativado");
         }, davs},
        {"value 90 to 100", [](J* j) { Marca(j->ckValor); DigitaESai(j->edValor1, "90"); DigitaESai(j->edValor2, "100,00"); }, davs},
        {"sale period", [](J* j) { Marca(j->ckPeriodoVenda); Data(j->dtVendaDe, 211); Data(j->dtVendaAte, 209); }, vendas},
        {"document, number padded", [](J* j) {
             Marca(j->ckDocumento);
             EscolheDado(j->cbDocFilial, "001");
             DigitaESai(j->edDocSerie, "1");
             DigitaESai(j->edDocEcf, "001");
             DigitaESai(j->edDocNumero, "12001");
         }, vendas},
        {"document number alone", [](J* j) { Marca(j->ckDocumento); DigitaESai(j->edDocNumero, "12001"); }, vendas},
        {"nature", [](J* j) { Marca(j->ckNatureza); EscolheTexto(j->cbNatureza, "Venda"); }, vendas},
        {"DAV number padded with zeros", [](J* j) { Marca(j->ckDav); EscolheDado(j->cbDavFilial, "001"); DigitaESai(j->edDavNumero, "12001"); }, davs},
        {"DAV period", [](J* j) { Marca(j->ckPeriodoDav); Data(j->dtDavDe, 216); Data(j->dtDavAte, 214); }, davs},
        {"DAV situation of the item", [](J* j) { Marca(j->ckSituacaoDav); EscolheDado(j->cbSituacaoDav, "A"); }, "O1E5 O2A6 O2C6"},
        {"DAV item sold under an open DAV", [](J* j) { Marca(j->ckSituacaoDav); EscolheDado(j->cbSituacaoDav, "E"); }, "O3R1"},
        {"supplier", [](J* j) { Marca(j->ckFornecedor); EscolheDado(j->cbFilFor, "001"); DigitaESai(j->edCodFor, "1201"); }, pedido94},
        {"supplier's order number", [](J* j) { Marca(j->ckPedFor); DigitaESai(j->edPedFor, "FE-77"); }, pedido94},
        {"item situation open alone", [](J* j) { j->ckItemAberto->click(); }, "O1E5 V1E8 V1R2"},
        {"item situation delivered", [](J* j) { j->ckItemEntregue->click(); }, "O3R1"},
        {"order period", [](J* j) { Marca(j->ckPeriodoPedido); Data(j->dtPedidoDe, 201); Data(j->dtPedidoAte, 199); }, pedido94},
        {"sale period without end: up to today", [](J* j) { Marca(j->ckPeriodoVenda); Data(j->dtVendaDe, 300); }, vendas},
        {"situation and reference together", [](J* j) {
             Marca(j->ckSituacao);
             EscolheDado(j->cbSituacao, "A");
             Marca(j->ckReferencia);
             DigitaESai(j->edReferencia, "PUX1202");
         }, "O2A6 V2A12"},
        {"customer and supplier together", [](J* j) {
             Marca(j->ckParceiro);
             EscolheDado(j->cbFilCli, "001");
             DigitaESai(j->edCodCli, "1203");
             Marca(j->ckFornecedor);
             EscolheDado(j->cbFilFor, "001");
             DigitaESai(j->edCodFor, "1201");
         }, "O1E5 O3R1"},
    };
    for (const Caso& c : casos) {
        Abre();
        c.filtro(janela);
        mensagens.clear();
        EXPECT_EQ(Pesquisa(), QString::fromLatin1(c.esperado)) << c.nome << " " << mensagens.join(" | ").toStdString();
        if (*c.esperado) {
            EXPECT_TRUE(janela->btOK->isEnabled() && !janela->btPesquisar->isEnabled() && janela->gdEncomendas->isEnabled()) << c.nome;
            EXPECT_FALSE(janela->ckSituacao->isEnabled()) << c.nome;
        }
    }
    EXPECT_EQ(pesquisas, 0) << "typed keys that exist open no search";
    EXPECT_EQ(janela->edNomCli->text() + janela->edNomFor->text(), "CLIENTE ENCOMENDA DAVDISTRIBUIDORA DOBRADICAS LTDA");
}

TEST_F(VendasEncomendaPesquisa, RecusasEmOrdemComSuaAba)
{
    using J = TfrmVendasSobEncomenda;
    struct Caso {
        const char* nome;
        std::function<void(J*)> filtro;
        const char* mensagem;
        std::function<QWidget*(J*)> aba;
    };
    const auto geral = [](J* j) { return j->tsGeral; };
    const Caso casos[] = {
        {"nothing checked", [](J*) {}, "Aviso: É necessário pelo menos um filtro para a pesquisa.", geral},
        {"situation empty", [](J* j) { Marca(j->ckSituacao); }, "Aviso: Selecione uma situação de encomenda.", geral},
        {"order date end before start", [](J* j) { Marca(j->ckPeriodoEnc); Data(j->dtEncDe, 1); Data(j->dtEncAte, 2); },
         "Aviso: Data inicial da encomenda não pode ser maior que a final!", geral},
        {"order date start empty", [](J* j) { Marca(j->ckPeriodoEnc); Data(j->dtEncAte, 2); },
         "Aviso: Selecione a data inicial do campo período!", geral},
        {"customer without branch", [](J* j) { Marca(j->ckParceiro); }, "Aviso: Selecione a filial do parceiro.", geral},
        {"value 10 to 9", [](J* j) { Marca(j->ckValor); DigitaESai(j->edValor1, "10"); DigitaESai(j->edValor2, "9"); },
         "Aviso: O valor inicial não pode ser maior que o final.", geral},
        {"situation before the DAV tab", [](J* j) { Marca(j->ckSituacao); Marca(j->ckDav); }, "Aviso: Selecione uma situação de encomenda.", geral},
        {"nature", [](J* j) { Marca(j->ckNatureza); }, "Aviso: Selecione uma natureza.", [](J* j) { return j->tsVendas; }},
        {"DAV branch", [](J* j) { Marca(j->ckDav); }, "Aviso: Informe a filial do DAV.", [](J* j) { return j->tsDav; }},
        {"supplier's order number", [](J* j) { Marca(j->ckPedFor); }, "Aviso: Informe o nº do pedido do fornecedor.",
         [](J* j) { return j->tsPedido; }},
        {"sale and DAV filters together", [](J* j) {
             Marca(j->ckPeriodoVenda);
             Data(j->dtVendaDe, 300);
             Marca(j->ckSituacaoDav);
             EscolheDado(j->cbSituacaoDav, "A");
         }, "Aviso: Não é possivel filtrar Vendas e DAVs/Pré-Vendas. Filtre somente Vendas ou somente DAVs/Pré-Vendas", geral},
        {"seller no longer a user", [](J* j) {
             Marca(j->ckVendedor);
             EscolheDado(j->cbFilVen, "001");
             j->cbVendedor->addItem("SAIU", "SAIU");
             EscolheTexto(j->cbVendedor, "SAIU");
         }, "Aviso: Vendedor não encontrado.", geral},
        {"nothing found", [](J* j) { Marca(j->ckReferencia); DigitaESai(j->edReferencia, "AR6"); },
         "Aviso: Nenhum registro satisfaz a condição.", geral},
    };
    for (const Caso& c : casos) {
        Abre();
        c.filtro(janela);
        janela->pcFiltros->setCurrentIndex(3);
        mensagens.clear();
        janela->btPesquisar->click();
        EXPECT_EQ(mensagens.join(" | "), QString::fromUtf8(c.mensagem)) << c.nome;
        if (QString::fromUtf8(c.nome) != QLatin1String("nothing checked") && QString::fromUtf8(c.nome) != QLatin1String("nothing found")
            && QString::fromUtf8(c.nome) != QLatin1String("sale and DAV filters together"))
            EXPECT_EQ(janela->pcFiltros->currentWidget(), c.aba(janela)) << c.nome;
        EXPECT_FALSE(dm->qrDin_VenSobEnc->Active()) << c.nome;
        EXPECT_TRUE(janela->btPesquisar->isEnabled() && !janela->btOK->isEnabled() && !janela->gdEncomendas->isEnabled()) << c.nome;
    }

    // A reference that does not exist is refused on leaving and cleared.
    Abre();
    Marca(janela->ckReferencia);
    DigitaESai(janela->edReferencia, "NAOEXISTE");
    EXPECT_EQ(mensagens, QStringList{"Aviso: A Referência não existe."});
    EXPECT_TRUE(janela->edReferencia->text().isEmpty());

    // Branch, series and ECF without a number ask first; No searches nothing, Yes searches.
    Abre();
    Marca(janela->ckDocumento);
    EscolheDado(janela->cbDocFilial, "001");
    DigitaESai(janela->edDocSerie, "1");
    DigitaESai(janela->edDocEcf, "001");
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Essa pesquisa fará uma busca demorada. Deseja continuar?"});
    EXPECT_FALSE(dm->qrDin_VenSobEnc->Active());
    respostas = {idYes};
    EXPECT_EQ(Pesquisa(), "V1E8 V1R2 V2A12 V3C1");
}

TEST_F(VendasEncomendaPesquisa, OrdenacoesEListasDePedidosEmAberto)
{
    // Each ordering run on the server over every demo link. Rows that tie on all the ordered
    // columns are one group "{...}" (their order is the server's). The links were made on
    // 209 (sale) and 206/204 days ago (DAV), the latch's sale link 203; the sale is of 210,
    // the DAV of 215 days ago; last changes: 209 and 204 for most, then the DAV's cancelled
    // handles (190), the sale's cancelled latch (180), received hinges (150), received latch (140).
    struct Caso {
        int ordenacao;
        const char* esperado;
    };
    const Caso casos[] = {
        {0, "V1E8 V1R2 V2A12 O1E5 O2A6 O2C6 V3C1 O3R1"},
        {1, "{V1E8 V1R2} V2A12 O3R1 O1E5 {O2A6 O2C6} V3C1"},
        {2, "V1E8 V2A12 O1E5 O2A6 O2C6 V3C1 V1R2 O3R1"},
        {3, "O1E5 {O2A6 O2C6} O3R1 {V1E8 V1R2} V2A12 V3C1"},
        {4, "{V1E8 V1R2} V2A12 V3C1 O1E5 {O2A6 O2C6} O3R1"},
        {5, "{O1E5 V1E8 V1R2} O3R1 {O2A6 O2C6 V2A12} V3C1"},
    };
    // The grid's rows grouped as `esperado` groups them, each group sorted.
    const auto agrupa = [this](const QString& esperado) {
        const QStringList linhas = Linhas();
        QStringList saida, grupo;
        int i = 0;
        bool dentro = false;
        for (const QString& p : esperado.split(' ')) {
            const QString linha = linhas.value(i++);
            dentro = dentro || p.startsWith('{');
            if (!dentro) {
                saida << linha;
                continue;
            }
            grupo << linha;
            if (p.endsWith('}')) {
                grupo.sort();
                saida << '{' + grupo.join(' ') + '}';
                grupo.clear();
                dentro = false;
            }
        }
        if (i < linhas.size())
            saida << "+" + linhas.mid(i).join(' ');
        return saida.join(' ');
    };
    for (const Caso& c : casos) {
        Abre();
        Marca(janela->ckPeriodoEnc);
        Data(janela->dtEncDe, 300);
        Data(janela->dtEncAte, 0);
        janela->cbOrdenacao->setCurrentIndex(c.ordenacao);
        janela->btPesquisar->click();
        EXPECT_EQ(agrupa(c.esperado), c.esperado) << c.ordenacao << " " << mensagens.join(" | ").toStdString();
    }

    // By document: "1/001-12001" sorts before "Orçamento 001-O/12001".
    Abre();
    Marca(janela->ckFornecedor);
    EscolheDado(janela->cbFilFor, "001");
    DigitaESai(janela->edCodFor, "1201");
    janela->cbOrdenacao->setCurrentIndex(4);
    janela->btPesquisar->click();
    EXPECT_EQ(Linhas().mid(2), QStringList({"O1E5", "O3R1"}));
    EXPECT_EQ(Campo("O1E5", "DOCUME"), QString::fromUtf8("Orçamento 001-O/12001"));
    EXPECT_EQ(Campo("V1E8", "DOCUME"), "1/001-12001");
    EXPECT_EQ(Campo("V1E8", "TIPO_OPE") + "|" + Campo("O1E5", "TIPO_OPE"), "Venda|DAV");
    EXPECT_EQ(Campo("V1E8", "PEDIDO"), Pedido94);
    EXPECT_EQ(Campo("V1E8", "SITENC") + "|" + Campo("V1R2", "SITENC"), "Encomendado|Recebido");
    EXPECT_EQ(Campo("V1E8", "SITPED") + "|" + Campo("V1E8", "NOMCLI"), "Em aberto|DISTRIBUIDORA DOBRADICAS LTDA");
    EXPECT_EQ(Campo("O3R1", "SITPED"), "Entregue");
    // Free on 94/1: 20 ordered, 8 + 2 + 5 linked; on the latch 94/3 nothing.
    EXPECT_EQ(Livres(), "5 5 5 0");
    // The DAV's total is the sum of its own items' paid values.
    EXPECT_EQ(Campo("O1E5", "VLRNOT2"), "98,00");

    // Both open-order lists: only open items; both orders while authorisation is not pending.
    const auto pedidos = [this] {
        QStringList r;
        TZQuery* q = dm->qr_QtdPedEmAberto;
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName("CODMAT").AsString().startsWith(QLatin1String("0120")))
                r << q->FieldByName("PED_EM_ABERTO").AsString() + "=" + QString::number(q->FieldByName("QTD_DISPONIVEL").AsFloat());
        return r.join(" | ");
    };
    EXPECT_EQ(pedidos(), Pedido94 + "=5 | 001      94 - Item : 2=24 | " + Pedido95 + "=10");
    Sql("UPDATE ZV_CFG SET PENAUT = 'T'");
    janela->btCancelar->click();
    janela->btPesquisar->click();
    EXPECT_EQ(pedidos(), Pedido94 + "=5 | 001      94 - Item : 2=24") << "only authorised orders under pending authorisation";
    ASSERT_TRUE(dm->FiltraPedidosGrade("001", "012001", 0, 0));
    EXPECT_EQ(dm->qr_PedEmAberto->RecordCount(), 1);
    Sql("UPDATE ZV_CFG SET PENAUT = 'F'");
    Sql("UPDATE ZV_IPE SET FLGEST = 'E' WHERE NUMPED = '      95'");
    janela->btCancelar->click();
    janela->btPesquisar->click();
    EXPECT_EQ(pedidos(), Pedido94 + "=5 | 001      94 - Item : 2=24") << "only open items";
    Sql("UPDATE ZV_IPE SET FLGEST = 'A' WHERE NUMPED = '      95'");

    // Cancelling returns to the filters with everything closed.
    janela->btCancelar->click();
    EXPECT_FALSE(dm->qrDin_VenSobEnc->Active() || dm->qr_PedEmAberto->Active() || dm->qr_QtdPedEmAberto->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled() && !janela->btCancelar->isEnabled() && !janela->btOK->isEnabled());
}

TEST_F(VendasEncomendaPesquisa, ChaveDaTabelaPeloTextoEscolhido)
{
    EXPECT_EQ(ObtemChaveTabela("TD_NAT", "CODTAB", "NATURE", "Venda"), "1");
    EXPECT_EQ(ObtemChaveTabela("ZV_USU", "CODUSU", "APEUSU", "CAIXA"), "  2");
    // The chosen text is a value, never part of the statement.
    EXPECT_EQ(ObtemChaveTabela("TD_NAT", "CODTAB", "NATURE", "x' OR '1'='1"), "");
    EXPECT_TRUE(mensagens.isEmpty());
    for (const char* tabela : {"TD_NAT; DELETE FROM TD_NAT", "TABELA_QUE_NAO_EXISTE"}) {
        mensagens.clear();
        EXPECT_EQ(ObtemChaveTabela(tabela, "CODTAB", "NATURE", "Venda"), "") << tabela;
        EXPECT_EQ(mensagens, QStringList{"Erro: Não foi possível obter a chave primária da tabela."}) << tabela;
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TD_NAT WHERE CODTAB = 1"), "1");
}

TEST_F(VendasEncomendaVinculos, VincularDesvincularERevincularMovemAsQuantidadesLivres)
{
    PesquisaReferencia("DOB1201");
    ASSERT_EQ(Ordenadas(), "O1E5 V1E8 V1R2");
    ASSERT_EQ(Livres(), "5 5 5");

    // Clearing the cell unlinks V1E8: its 8 go back to 94/1, seen on the other rows.
    DigitaCelula("V1E8", "PEDIDO", "");
    EXPECT_EQ(Ordenadas(), "O1E5 V1A8 V1R2");
    EXPECT_EQ(Campo("V1A8", "PEDIDO") + "|" + Campo("V1A8", "FILIPE") + "|" + Campo("V1A8", "NOMCLI"), "||");
    EXPECT_EQ(Livres(), "0 13 13");

    // Linked again through the picker (first open item, 94/1).
    EscolhePedido("V1A8", 0);
    EXPECT_EQ(Ordenadas(), "O1E5 V1E8 V1R2");
    EXPECT_EQ(Livres(), "5 5 5");
    EXPECT_EQ(Campo("V1E8", "NOMCLI"), "DISTRIBUIDORA DOBRADICAS LTDA");

    // The DAV row moves to 95/1: 5 free there, 10 back on 94/1.
    EscolhePedido("O1E5", 1);
    EXPECT_EQ(Campo("O1E5", "PEDIDO"), Pedido95);
    EXPECT_EQ(Livres(), "10 10 5");

    // 8 do not fit in the 5 left on 95/1: refused, the link as it was.
    mensagens.clear();
    EscolhePedido("V1E8", 1);
    EXPECT_EQ(mensagens, QStringList{"Aviso: A quantidade da encomenda é maior que a quantidade disponível para o pedido."});
    EXPECT_EQ(Campo("V1E8", "PEDIDO"), Pedido94);
    EXPECT_EQ(Livres(), "10 10 5");

    // Choosing the item already linked changes nothing.
    mensagens.clear();
    EscolhePedido("V1E8", 0);
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_EQ(Livres(), "10 10 5");

    // A typed order of another product is no choice: the cell goes back.
    DigitaCelula("V1E8", "PEDIDO", "001      94 - Item : 2");
    EXPECT_EQ(Campo("V1E8", "PEDIDO"), Pedido94);
    // Typed exactly as an open item of the hinge, it links as the picker does.
    DigitaCelula("O1E5", "PEDIDO", Pedido94);
    EXPECT_EQ(Campo("O1E5", "PEDIDO"), Pedido94);
    EXPECT_EQ(Livres(), "5 5 5");
    EscolhePedido("O1E5", 1);

    // Received rows take no edit: no picker, grey cells.
    Vai("V1R2");
    EXPECT_TRUE(dm->qrDin_VenSobEnc->FieldByName("QTDENC").ReadOnly && dm->qrDin_VenSobEnc->FieldByName("PEDIDO").ReadOnly);
    const int recebida = Vai("V1R2"), aberta = Vai("V1E8");
    const auto fundo = [this](int l) { return Celula(janela->gdEncomendas, l, "QTDENC").data(Qt::BackgroundRole).value<QBrush>().color(); };
    EXPECT_EQ(fundo(aberta), QColor(Qt::white));
    EXPECT_NE(fundo(recebida), QColor(Qt::white));
    pesquisas = 0;
    EscolhePedido("V1R2", 0);
    EXPECT_EQ(pesquisas, 0);
    // A double-click on an open row's order cell opens the picker (cancelled here).
    ClicaCelula(janela->gdEncomendas, Celula(janela->gdEncomendas, Vai("O1E5"), "PEDIDO"), true);
    EXPECT_EQ(pesquisas, 1);
    EXPECT_EQ(Livres(), "10 10 5");

    // Without permission 366 the picker is refused.
    PermissoesSessao[365] = false;
    mensagens.clear();
    EscolhePedido("V1E8", 1);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Usuário não tem permissão para modificar pedido da encomenda."});
    PermissoesSessao[365] = true;

    // Saved: the links as edited, nothing split.
    ASSERT_TRUE(janela->btOKClick()) << mensagens.join(" | ").toStdString();
    EXPECT_FALSE(dm->qrDin_VenSobEnc->Active());
    EXPECT_EQ(Valor("SELECT STRING_AGG(COALESCE(TRIM(NUMIPE),'-')||'/'||FLGEST||'/'||QTDENC, ' ' ORDER BY FILPED NULLS FIRST, FLGEST) "
                    "FROM ZV_IVEXIPE WHERE CODMAT = '012001'"),
          "94/E/8.0000 94/R/2.0000 95/E/5.0000");
}

TEST_F(VendasEncomendaRecusa, EscolhaRecusadaGuardaOUltimoVinculoAceito)
{
    PesquisaReferencia("DOB1201");
    ASSERT_EQ(Ordenadas(), "O1E5 V1E8 V1R2");
    // The DAV's hinges unlinked, the sale's moved to 95/1, which keeps 2 free.
    DigitaCelula("O1E5", "PEDIDO", "");
    EscolhePedido("V1E8", 1);
    ASSERT_EQ(Campo("V1E8", "PEDIDO"), Pedido95);
    ASSERT_EQ(Livres(), "2 18 0");

    // 5 do not fit in 2: the row stays unlinked and "A Encomendar", as last accepted.
    mensagens.clear();
    EscolhePedido("O1A5", 1);
    EXPECT_EQ(mensagens, QStringList{"Aviso: A quantidade da encomenda é maior que a quantidade disponível para o pedido."});
    EXPECT_EQ(Ordenadas(), "O1A5 V1E8 V1R2");
    EXPECT_EQ(Campo("O1A5", "PEDIDO") + "|" + Campo("O1A5", "FILIPE") + "|" + Campo("O1A5", "NUMIPE"), "||");
    EXPECT_EQ(Livres(), "2 18 0");

    // Saved as shown: no row whose status and link disagree.
    ASSERT_TRUE(janela->btOKClick()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT STRING_AGG(COALESCE(TRIM(NUMIPE),'-')||'/'||FLGEST||'/'||QTDENC, ' ' ORDER BY FILPED NULLS FIRST, FLGEST) "
                    "FROM ZV_IVEXIPE WHERE CODMAT = '012001'"),
          "95/E/8.0000 94/R/2.0000 -/A/5.0000");
}

TEST_F(VendasEncomendaForaDaLista, LivreDeItemQueNaoEstaEmAbertoPartedoQueALinhaMostra)
{
    // Order 94 awaiting authorisation under pending authorisation: none of its items is listed.
    Sql("UPDATE ZV_CFG SET PENAUT = 'T'");
    Sql("UPDATE ZV_PED SET FLGEST = 'A' WHERE NUMPED = '      94'");
    PesquisaReferencia("DOB1201");
    ASSERT_EQ(Livres(), "5 5 5");
    // Unlinking 8 frees them on the rows still linked to 94/1.
    DigitaCelula("V1E8", "PEDIDO", "");
    EXPECT_EQ(Ordenadas(), "O1E5 V1A8 V1R2");
    EXPECT_EQ(Livres(), "0 13 13");
}

TEST_F(VendasEncomendaSeparacoes, SeparacoesNaoRepetemAsLinhas)
{
    // Separations of two branches whose stock branch and sequence are a hinge link's key.
    Sql("INSERT INTO ZV_IVO (CODFIL, SEQUEN, FLGEST, FILVOL) "
        "SELECT F.CODFIL, LPAD(CAST(IXI.SEQUEN AS VARCHAR(10)), 10, ' '), 'P', IXI.CODFIL "
        "FROM ZV_IVEXIPE IXI CROSS JOIN (VALUES ('001'), ('002')) F(CODFIL) WHERE IXI.CODMAT = '012001'");
    PesquisaReferencia("DOB1201");
    EXPECT_EQ(Ordenadas(), "O1E5 V1E8 V1R2");
}

TEST_F(VendasEncomendaGravacao, RegrasDaQuantidadeEGravacaoComRestos)
{
    PesquisaReferencia("PUX1202");
    ASSERT_EQ(Ordenadas(), "O2A6 O2C6 V2A12");
    struct Caso {
        const char* digitado;
        bool arredonda;
        QList<int> respostas;
        const char* fica;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"13", false, {}, "12", "Aviso: Não é permitido aumentar a quantidade da encomenda."},
        {"0", false, {}, "12", "Aviso: A quantidade da encomenda não pode ser 0."},
        {"-6", false, {}, "12", "Aviso: A quantidade da encomenda não pode ser 0."},
        {"7", false, {}, "12", "Aviso: A quantidade inserida deve ser um número múltiplo do número: 6."},
        {"3", true, {idNo}, "12",
         "Aviso: A quantidade inserida deve ser um número múltiplo do número: 6.\nO sistema sugere 6. Deseja adicionar essa quantidade ao item?"},
        {"3", true, {idYes}, "6",
         "Aviso: A quantidade inserida deve ser um número múltiplo do número: 6.\nO sistema sugere 6. Deseja adicionar essa quantidade ao item?"},
        {"13", false, {}, "12", "Aviso: Não é permitido aumentar a quantidade da encomenda."},
        {"3", true, {idYes}, "6",
         "Aviso: A quantidade inserida deve ser um número múltiplo do número: 6.\nO sistema sugere 6. Deseja adicionar essa quantidade ao item?"},
    };
    for (const Caso& c : casos) {
        Sql(c.arredonda ? "UPDATE ZV_CFG SET ARREDONDAM = 'T'" : "UPDATE ZV_CFG SET ARREDONDAM = 'F'");
        mensagens.clear();
        respostas = c.respostas;
        DigitaCelula(Linhas().filter("V2A").value(0), "QTDENC", c.digitado);
        EXPECT_EQ(Linhas().filter("V2A").value(0), QStringLiteral("V2A") + c.fica) << c.digitado;
        EXPECT_EQ(mensagens.join(" | "), QString::fromUtf8(c.mensagem)) << c.digitado;
    }
    Sql("UPDATE ZV_CFG SET ARREDONDAM = 'F'");
    ASSERT_TRUE(janela->btOKClick()) << mensagens.join(" | ").toStdString();

    // The hinge of the DAV, linked to 94/1, lowered from 5 to 2.
    PesquisaReferencia("DOB1201");
    DigitaCelula("O1E5", "QTDENC", "2");
    EXPECT_EQ(Ordenadas(), "O1E2 V1E8 V1R2");
    ASSERT_TRUE(janela->btOKClick()) << mensagens.join(" | ").toStdString();

    // Each lowered row stays with its quantity and an unlinked remainder takes the rest.
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODMAT||':'||COALESCE(FILIVE,'-')||COALESCE(FILPED,'-')||':'||FLGEST||':'||QTDENC||':'"
                    "||COALESCE(TRIM(NUMIPE),'-'), ' ' ORDER BY CODMAT, FILPED NULLS FIRST, FLGEST, QTDENC) "
                    "FROM ZV_IVEXIPE WHERE CODMAT IN ('012001','012002')"),
          "012001:001-:E:8.0000:94 012001:001-:R:2.0000:94 012001:-001:A:3.0000:- 012001:-001:E:2.0000:94 "
          "012002:001-:A:6.0000:- 012002:001-:A:6.0000:- 012002:-001:A:6.0000:- 012002:-001:C:6.0000:-");
    // Remainders: the operation date of their row, key and dates by the database.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IVEXIPE WHERE CODMAT IN ('012001','012002') AND FLGEST = 'A' "
                    "AND DATINC >= CURRENT_DATE AND ATU_EM IS NOT NULL "
                    "AND DATOPE = CASE WHEN FILIVE IS NULL THEN CURRENT_DATE - 205 ELSE CURRENT_DATE - 210 END"),
          "2");
    // The DAV item's linked quantity follows its links ('E' only).
    EXPECT_EQ(Valor("SELECT QTDVIN FROM ZV_IOR WHERE NUMPED = '00012001' AND NUMITE = 1").toDouble(), 2);
}

TEST_F(VendasEncomendaFalha, FalhaNaGravacaoNaoEscreveNadaEGuardaAsEdicoes)
{
    const QString antes = Valor("SELECT STRING_AGG(CODFIL||SEQUEN||FLGEST||QTDENC, ' ' ORDER BY SEQUEN) FROM ZV_IVEXIPE");
    PesquisaReferencia("DOB1201");
    DigitaCelula("O1E5", "QTDENC", "2");
    DigitaCelula("V1E8", "PEDIDO", "");
    // Another user removes the sale's link meanwhile: its update touches no row.
    Sql("DELETE FROM ZV_IVEXIPE WHERE FILIVE = '001' AND SEQIVE = '     12001' AND NUMIVE = 1 AND FLGEST = 'E'");
    const QString semLinha = Valor("SELECT STRING_AGG(CODFIL||SEQUEN||FLGEST||QTDENC, ' ' ORDER BY SEQUEN) FROM ZV_IVEXIPE");
    mensagens.clear();
    EXPECT_FALSE(janela->btOKClick());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro: Erro ao gravar encomenda :\n")) << mensagens[0].toStdString();
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODFIL||SEQUEN||FLGEST||QTDENC, ' ' ORDER BY SEQUEN) FROM ZV_IVEXIPE"), semLinha)
        << "no remainder, no update";
    EXPECT_NE(semLinha, antes);
    EXPECT_EQ(Valor("SELECT QTDVIN FROM ZV_IOR WHERE NUMPED = '00012001' AND NUMITE = 1").toDouble(), 5);
    // The window keeps the edits and stays in the edit state.
    EXPECT_TRUE(janela->btOK->isEnabled());
    EXPECT_EQ(Ordenadas(), "O1E2 V1A8 V1R2");
}

TEST_F(VendasEncomendaFalha, ErroDoServidorNaoSujaORegistroComAsChamadasSeguintes)
{
    Sql("CREATE FUNCTION ZV_TESTE_FALHA_ENC() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'FALHA DE TESTE'; END $$ "
        "LANGUAGE plpgsql; CREATE TRIGGER TG_TESTE_FALHA_ENC BEFORE UPDATE ON ZV_IVEXIPE FOR EACH ROW "
        "EXECUTE FUNCTION ZV_TESTE_FALHA_ENC()");
    const QString antes = Valor("SELECT STRING_AGG(CODFIL||SEQUEN||FLGEST||QTDENC, ' ' ORDER BY SEQUEN) FROM ZV_IVEXIPE");
    QFile log(ArquivoLogErro());
    const qint64 inicio = log.exists() ? log.size() : 0;
    PesquisaReferencia("DOB1201");
    // The DAV row lowered: a remainder, the row's update (refused by the server), then the DAV item.
    DigitaCelula("O1E5", "QTDENC", "2");
    mensagens.clear();
    EXPECT_FALSE(janela->btOKClick());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains("FALHA DE TESTE")) << mensagens[0].toStdString();
    EXPECT_EQ(Valor("SELECT STRING_AGG(CODFIL||SEQUEN||FLGEST||QTDENC, ' ' ORDER BY SEQUEN) FROM ZV_IVEXIPE"), antes);
    EXPECT_EQ(Valor("SELECT QTDVIN FROM ZV_IOR WHERE NUMPED = '00012001' AND NUMITE = 1").toDouble(), 5);
    QString novo;
    if (log.open(QIODevice::ReadOnly)) {
        log.seek(inicio);
        novo = QString::fromUtf8(log.readAll());
    }
    EXPECT_FALSE(novo.contains("PROCESSA_ENCOMENDA")) << novo.toStdString();
    Sql("DROP TRIGGER TG_TESTE_FALHA_ENC ON ZV_IVEXIPE; DROP FUNCTION ZV_TESTE_FALHA_ENC()");
}

namespace {
class VendasEncomendaNoPrograma : public ZVPrograma::TTesteNoPrograma {};
} // namespace

TEST_F(VendasEncomendaNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmVendasSobEncomenda, nullptr) << "made at start-up";
    ASSERT_NE(frmPedAbe, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("Vendas\\Títulos > Vendas Sob Encomenda"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmVendasSobEncomenda*>(principal->LocalizaFormulario(QStringLiteral("frmVendasSobEncomenda")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmVendasSobEncomenda);
    EXPECT_EQ(j->windowTitle(), "Vendas sob encomenda");
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    j->ckSituacao->click();
    j->cbSituacao->setCurrentIndex(j->cbSituacao->findData("E"));
    j->btPesquisarClick();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(j->btOK->isEnabled());
}
