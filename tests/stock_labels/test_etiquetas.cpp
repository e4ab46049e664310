// The product labels window as staff use it: each selection run on the demo rows (rows and
// quantities), the panel's enabling per selection and its locking, the refusals of the
// search, references typed in the grid, and printing (checks, the built-in layout and a
// format's template to PDF, the print connection closed after a failure). The completion
// rules of typed codes are checked as plain functions and through the fields.
#include "ZVCGrade.h"
#include "ZVDETQPR.h"
#include "ZVFAchaBase.h"
#include "ZVFETQPR.h"
#include "ZVRModelo.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"
#include "ZVUDataSet.h"
#include "ZVUETQPR.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVUSessao.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QTableWidget>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <set>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// Rows of the label list as (REFPRO, QTDETI), whatever their order.
using Lista = std::multiset<std::pair<QString, double>>;

// A number typed into a spin box over what it held, then left with Tab.
void DigitaNumero(QSpinBox* s, int valor)
{
    s->setFocus(Qt::TabFocusReason);
    s->selectAll();
    Teclas(s, QString::number(valor));
    Tecla(s, Qt::Key_Tab);
}

// The page's tab clicked on the tab bar.
void ClicaAba(QTabWidget* abas, QWidget* pagina)
{
    QTabBar* barra = abas->tabBar();
    const QPoint p = barra->tabRect(abas->indexOf(pagina)).center();
    QMouseEvent aperta(QEvent::MouseButtonPress, p, barra->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(barra, &aperta);
    QMouseEvent solta(QEvent::MouseButtonRelease, p, barra->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(barra, &solta);
    QApplication::processEvents();
}

class Etiquetas : public ZVDatabaseTest {
public:
    void SetUp() override
    {
        pasta = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", pasta->path().toUtf8());
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("1");
        ApelidoUsuario = QStringLiteral("GERENTE");
        DBGeral = Conexao();
        pesquisas = 0;
        DefineRoteiroPesquisas([this](TfrmAchaBase&) { ++pesquisas; });
        AbreJanela();
    }
    // A new window (and data module) as the menu opens it, the second price from the wholesale
    // table (both start on the configuration's one).
    void AbreJanela()
    {
        janela.reset();
        dm = std::make_unique<TdmEtiquetasProd>(nullptr, Conexao());
        janela = std::make_unique<TfrmEtiquetasProd>(nullptr, dm.get());
        janela->resize(1100, 800);
        Ativa(janela.get());
        const int atacado = janela->luTabelaSegundoPreco->findText(QStringLiteral("Tabela atacado"));
        ASSERT_GE(atacado, 0);
        Escolhe(janela->luTabelaSegundoPreco, atacado);
    }
    void TearDown() override
    {
        janela.reset();
        dm.reset();
        DBGeral = nullptr;
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        qunsetenv("TMPDIR");
    }
    static void Executa(const QString& sql) { ExecutaComoSuperusuario(s_banco, "SET search_path = zelvar, oracle; " + sql); }

    void Seleciona(int selecao) { janela->grSelecao->button(selecao)->click(); }
    // The demo label products only, over today.
    void SomenteDemo() { DigitaESai(janela->edProdutoInicia, QStringLiteral("ETQ")); }
    // REFPRO -> QTDETI of every row, in list order (a reference may repeat).
    Lista Linhas() const
    {
        Lista r;
        TZQuery* q = dm->DinProduto;
        if (!q->Active())
            return r;
        for (int i = 0; i < q->RecordCount(); ++i)
            r.emplace(q->ValorLinha(i, q->IndiceCampo("REFPRO")).toString().trimmed(),
                      q->ValorLinha(i, q->IndiceCampo("QTDETI")).toDouble());
        return r;
    }
    QVariant Valor(int linha, const char* campo) const { return dm->DinProduto->ValorLinha(linha, dm->DinProduto->IndiceCampo(campo)); }
    int LinhaDe(const QString& referencia, const char* campo = nullptr, const QString& valor = QString()) const
    {
        for (int i = 0; i < dm->DinProduto->RecordCount(); ++i)
            if (Valor(i, "REFPRO").toString().trimmed() == referencia &&
                (!campo || Valor(i, campo).toString().trimmed() == valor))
                return i;
        return -1;
    }
    void Pesquisa() { janela->btPesquisa->click(); }
    void EscolheFormato(int codigo)
    {
        const int i = janela->cbFormato->findData(codigo);
        ASSERT_GE(i, 0) << codigo;
        Escolhe(janela->cbFormato, i);
    }
    // A row typed in the "Nenhuma" list: reference typed in its cell, the cell left.
    void DigitaReferencia(int linha, const QString& texto)
    {
        TZGrade* g = janela->grdProduto;
        if (linha >= dm->DinProduto->RecordCount()) {
            // A new row: Insert in an empty list, Down past the last row otherwise.
            g->setFocus();
            if (dm->DinProduto->IsEmpty()) {
                Tecla(g, Qt::Key_Insert);
            } else {
                ClicaCelula(g, Celula(g, dm->DinProduto->RecordCount() - 1, QStringLiteral("REFPRO")));
                Tecla(g, Qt::Key_Down);
            }
        }
        QWidget* editor = EditaCelula(g, linha, QStringLiteral("REFPRO"));
        auto* e = qobject_cast<QLineEdit*>(editor);
        if (!e)
            e = editor ? editor->findChild<QLineEdit*>() : nullptr;
        ASSERT_NE(e, nullptr);
        e->selectAll();
        Teclas(e, texto);
        ConfirmaCelula(g, editor);
        QApplication::processEvents();
    }
    // The quantity typed in its cell; the cell left unless `fica` (the editor is returned).
    QWidget* DigitaQuantidade(int linha, const QString& texto, bool fica = false)
    {
        TZGrade* g = janela->grdProduto;
        QWidget* editor = EditaCelula(g, linha, QStringLiteral("QTDETI"));
        auto* e = qobject_cast<QLineEdit*>(editor);
        if (!e)
            e = editor ? editor->findChild<QLineEdit*>() : nullptr;
        EXPECT_NE(e, nullptr);
        if (!e)
            return nullptr;
        e->selectAll();
        if (texto.isEmpty())
            Tecla(e, Qt::Key_Delete);
        Teclas(e, texto);
        if (!fica)
            ConfirmaCelula(g, editor);
        return e;
    }

    std::unique_ptr<QTemporaryDir> pasta;
    std::unique_ptr<TdmEtiquetasProd> dm;
    std::unique_ptr<TfrmEtiquetasProd> janela;
    QStringList mensagens;
    int pesquisas = 0;
};

struct Caso {
    const char* nome;
    int selecao;
    std::function<void(TfrmEtiquetasProd&)> opcoes;
    Lista esperado;
    // Puts back what the options changed (after Cancelar).
    std::function<void(TfrmEtiquetasProd&)> desfaz = nullptr;
    QStringList avisos = {};
};

// The branch of a branch combo chosen with the arrow keys.
void EscolheFilial(QComboBox* c, const char* filial)
{
    Escolhe(c, c->findData(QString::fromLatin1(filial)));
    ASSERT_EQ(c->currentData().toString(), QString::fromLatin1(filial));
}

// Options of the panel used by the table of selections, and what puts them back.
void DesfazFilial(TfrmEtiquetasProd& j)
{
    EscolheFilial(j.edFilial, "001");
    j.chkFilial->click();
}
// Series, ECF and number of "NF Emitida" typed (empty texts erase them).
void NotaEmitida(TfrmEtiquetasProd& j, const char* serie, const char* ecf, const char* numero)
{
    ClicaAba(j.nb_Filtros, j.pgOutros);
    DigitaESai(j.ed_CodSer, QString::fromLatin1(serie));
    DigitaESai(j.ed_NumEcf, QString::fromLatin1(ecf));
    DigitaESai(j.ed_NumNot, QString::fromLatin1(numero));
}
void SemNotaEmitida(TfrmEtiquetasProd& j) { NotaEmitida(j, "", "", ""); }
void Natureza(TfrmEtiquetasProd& j, int codigo)
{
    ClicaAba(j.nb_Filtros, j.pgOutros);
    j.ch_Natureza->click();
    Escolhe(j.cb_Nature, j.cb_Nature->findData(codigo));
    ASSERT_EQ(j.cb_Nature->currentData().toInt(), codigo);
}
void SemNatureza(TfrmEtiquetasProd& j) { j.ch_Natureza->click(); }
void Formato(TfrmEtiquetasProd& j, int codigo)
{
    ClicaAba(j.nb_Filtros, j.pgOutros);
    j.ckFormato->click();
    Escolhe(j.cbGridFormato, j.cbGridFormato->findData(codigo));
    ASSERT_EQ(j.cbGridFormato->currentData().toInt(), codigo);
}
void SemFormato(TfrmEtiquetasProd& j) { j.ckFormato->click(); }

TEST_F(Etiquetas, CadaSelecaoSobreOsDadosDeDemonstracao)
{
    const QString acucar = QStringLiteral("7893000870020");
    Executa(QStringLiteral("UPDATE ZV_VEN SET CODNAT = 1 WHERE CODFIL = '001' AND SEQUEN = '      8701'"));
    const std::vector<Caso> casos = {
        // Purchases 8701 (coffee 12, sugar 1, milk 5) and 8702 (coffee 3); stock: coffee 9, sugar 2.
        // Milk has no price in the second table: never listed here.
        {"compra, informada 0: menor entre comprado e estoque", seCompra, [](TfrmEtiquetasProd&) {},
         {{"ETQ-CAFE", 9}, {"ETQ-CAFE", 3}, {acucar, 1}}},
        {"compra, comprada", seCompra, [](TfrmEtiquetasProd& j) { j.rbQTDcomprada->click(); },
         {{"ETQ-CAFE", 12}, {"ETQ-CAFE", 3}, {acucar, 1}}},
        {"compra, até o saldo", seCompra, [](TfrmEtiquetasProd& j) { j.rbQTDestoque->click(); },
         {{"ETQ-CAFE", 9}, {"ETQ-CAFE", 9}, {acucar, 2}}},
        {"compra, menor valor 5", seCompra,
         [](TfrmEtiquetasProd& j) {
             j.rbQTDmenorvalor->click();
             DigitaNumero(j.QtdInformada, 5);
         },
         {{"ETQ-CAFE", 5}, {"ETQ-CAFE", 3}, {acucar, 1}}},
        {"compra, informada 4", seCompra, [](TfrmEtiquetasProd& j) { DigitaNumero(j.QtdInformada, 4); },
         {{"ETQ-CAFE", 4}, {"ETQ-CAFE", 4}, {acucar, 4}}},
        // Programmed prices: coffee in both tables, milk in the first only (second price 0).
        {"reajuste programado", seProgramado, [](TfrmEtiquetasProd&) {}, {{"ETQ-CAFE", 9}, {"ETQ-LEITE", 0}}},
        {"reajuste efetivado: estoque negativo", seEfetivado, [](TfrmEtiquetasProd&) {}, {{"ETQ-FEIJAO", -2}}},
        {"venda: menor entre vendido e estoque", seVenda, [](TfrmEtiquetasProd&) {}, {{"ETQ-CAFE", 2}, {"ETQ-FEIJAO", -2}}},
        {"venda, até o saldo", seVenda, [](TfrmEtiquetasProd& j) { j.rbQTDestoque->click(); },
         {{"ETQ-CAFE", 9}, {"ETQ-FEIJAO", -2}}},
        {"DAV: quantidades dos itens", seDav, [](TfrmEtiquetasProd&) {}, {{"ETQ-CAFE", 3}, {acucar, 1}}},
        {"cadastro, 0 dá uma etiqueta", seCadastro, [](TfrmEtiquetasProd&) {},
         {{"ETQ-CAFE", 1}, {acucar, 1}, {"ETQ-FEIJAO", 1}}},
        {"cadastro, 3", seCadastro, [](TfrmEtiquetasProd& j) { DigitaNumero(j.QtdInformada, 3); },
         {{"ETQ-CAFE", 3}, {acucar, 3}, {"ETQ-FEIJAO", 3}}},
        {"cadastro, exceto EAN13", seCadastro, [](TfrmEtiquetasProd& j) { Escolhe(j.cbReferencia, 1); },
         {{"ETQ-CAFE", 1}, {"ETQ-FEIJAO", 1}}},
        {"cadastro, somente EAN13", seCadastro, [](TfrmEtiquetasProd& j) { Escolhe(j.cbReferencia, 2); }, {{acucar, 1}}},
        {"nenhuma, sem filtro: lista vazia", seNenhuma, [](TfrmEtiquetasProd&) {}, {}},
        // "Somente Filial": the branch's purchases, sales and balance rows.
        {"compra, somente filial 001", seCompra, [](TfrmEtiquetasProd& j) { j.chkFilial->click(); },
         {{"ETQ-CAFE", 9}, {"ETQ-CAFE", 3}, {acucar, 1}}, [](TfrmEtiquetasProd& j) { j.chkFilial->click(); }},
        {"programado, somente filial 002: sem saldo nela", seProgramado,
         [](TfrmEtiquetasProd& j) {
             j.chkFilial->click();
             EscolheFilial(j.edFilial, "002");
         },
         {{"ETQ-CAFE", 0}, {"ETQ-LEITE", 0}}, DesfazFilial},
        {"efetivado, somente filial 002", seEfetivado,
         [](TfrmEtiquetasProd& j) {
             j.chkFilial->click();
             EscolheFilial(j.edFilial, "002");
         },
         {{"ETQ-FEIJAO", 0}}, DesfazFilial},
        {"venda, somente filial 001, até o saldo", seVenda,
         [](TfrmEtiquetasProd& j) {
             j.chkFilial->click();
             j.rbQTDestoque->click();
         },
         {{"ETQ-CAFE", 9}, {"ETQ-FEIJAO", -2}}, [](TfrmEtiquetasProd& j) { j.chkFilial->click(); }},
        // "NF Emitida" and "Natureza" (the demo sale: series D1, ECF 001, number 8701, nature 1).
        {"venda, série, ECF e número da nota", seVenda,
         [](TfrmEtiquetasProd& j) { NotaEmitida(j, "d1", "001", "8701"); },
         {{"ETQ-CAFE", 2}, {"ETQ-FEIJAO", -2}}, SemNotaEmitida},
        {"venda, outro ECF", seVenda, [](TfrmEtiquetasProd& j) { NotaEmitida(j, "", "002", ""); }, {},
         SemNotaEmitida, {"Aviso: Nenhuma situação foi encontrada."}},
        {"venda, outra série", seVenda, [](TfrmEtiquetasProd& j) { NotaEmitida(j, "XX", "", ""); }, {},
         SemNotaEmitida, {"Aviso: Nenhuma situação foi encontrada."}},
        {"venda, natureza da nota", seVenda, [](TfrmEtiquetasProd& j) { Natureza(j, 1); },
         {{"ETQ-CAFE", 2}, {"ETQ-FEIJAO", -2}}, SemNatureza},
        {"venda, outra natureza", seVenda, [](TfrmEtiquetasProd& j) { Natureza(j, 2); }, {}, SemNatureza,
         {"Aviso: Nenhuma situação foi encontrada."}},
        // "Somente do Formato": sugar's labels are of format 2 (the product joined in, or the
        // register's own column).
        {"compra, somente do formato 2", seCompra, [](TfrmEtiquetasProd& j) { Formato(j, 2); }, {{acucar, 1}}, SemFormato},
        {"cadastro, somente do formato 2", seCadastro, [](TfrmEtiquetasProd& j) { Formato(j, 2); }, {{acucar, 1}}, SemFormato},
        {"venda, somente do formato 1", seVenda, [](TfrmEtiquetasProd& j) { Formato(j, 1); },
         {{"ETQ-CAFE", 2}, {"ETQ-FEIJAO", -2}}, SemFormato},
        // Producer and department. Coffee's producer 001/401 is no registered producer: its
        // search opens and, cancelled, leaves the code as typed.
        {"compra, produtor 001/401", seCompra,
         [](TfrmEtiquetasProd& j) {
             ClicaAba(j.nb_Filtros, j.pgProdutos);
             j.CheckBoxMarca->click();
             EscolheFilial(j.edMarcaFil, "001");
             DigitaESai(j.ComboDlgMarca, QStringLiteral("401"));
         },
         {{"ETQ-CAFE", 9}, {"ETQ-CAFE", 3}}, [](TfrmEtiquetasProd& j) { j.CheckBoxMarca->click(); }},
        {"venda, departamento 1", seVenda,
         [](TfrmEtiquetasProd& j) {
             ClicaAba(j.nb_Filtros, j.pgProdutos);
             j.CheckBoxDepto->click();
             Escolhe(j.ComboDepto, j.ComboDepto->findData(1));
         },
         {{"ETQ-FEIJAO", -2}}, [](TfrmEtiquetasProd& j) { j.CheckBoxDepto->click(); }},
        // Basic reference and brand name.
        {"cadastro, referência básica", seCadastro,
         [](TfrmEtiquetasProd& j) {
             ClicaAba(j.nb_Filtros, j.pgProdutos);
             j.ckREFBAS->click();
             DigitaESai(j.edREFBAS, QStringLiteral("ETQB-CAFE"));
         },
         {{"ETQ-CAFE", 1}},
         [](TfrmEtiquetasProd& j) {
             DigitaESai(j.edREFBAS, QString());
             j.ckREFBAS->click();
         }},
        {"compra, marca inicia com", seCompra,
         [](TfrmEtiquetasProd& j) {
             ClicaAba(j.nb_Filtros, j.pgProdutos);
             DigitaESai(j.edMarIni, QStringLiteral("AROMA"));
         },
         {{"ETQ-CAFE", 9}, {"ETQ-CAFE", 3}}, [](TfrmEtiquetasProd& j) { DigitaESai(j.edMarIni, QString()); }},
        {"cadastro, marca contém", seCadastro,
         [](TfrmEtiquetasProd& j) {
             ClicaAba(j.nb_Filtros, j.pgProdutos);
             DigitaESai(j.edMarCon, QStringLiteral("do campo"));
         },
         {{"ETQ-CAFE", 1}}, [](TfrmEtiquetasProd& j) { DigitaESai(j.edMarCon, QString()); }},
        // "Nenhuma" with a product code: its grade items, one label each.
        {"nenhuma, código do produto", seNenhuma,
         [](TfrmEtiquetasProd& j) {
             ClicaAba(j.nb_Filtros, j.pgProdutos);
             j.ch_CodPro->click();
             EscolheFilial(j.cb_FilPro, "001");
             DigitaESai(j.cd_CodPro, QStringLiteral("087002"));
         },
         {{acucar, 1}}, [](TfrmEtiquetasProd& j) { j.ch_CodPro->click(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Seleciona(c.selecao);
        SomenteDemo();
        c.opcoes(*janela);
        mensagens.clear();
        Pesquisa();
        EXPECT_EQ(Linhas(), c.esperado);
        EXPECT_EQ(mensagens, c.avisos);
        if (janela->EtiquetasMostradas())
            janela->btCancela->click();
        if (c.desfaz)
            c.desfaz(*janela);
        // Back to the presets the cases start from.
        janela->rbQTDinformada->click();
        DigitaNumero(janela->QtdInformada, 0);
        Escolhe(janela->cbReferencia, 0);
    }
}

// Each ordering on each selection family: the references in list order. Descriptions: ACUCAR <
// CAFE < FEIJAO < LEITE; ESPMAT: CRISTAL (sugar) < INTEGRAL (milk) < PRETO (beans) <
// TORRADO (coffee); item numbers: coffee 1 in both purchases and the DAV, sugar 2.
TEST_F(Etiquetas, OrdenacaoDasLinhas)
{
    const QString acucar = QStringLiteral("7893000870020");
    struct Ordem {
        int selecao, ordem;
        QStringList esperado;
    };
    const Ordem casos[] = {
        {seCadastro, 1, {acucar, "ETQ-CAFE", "ETQ-FEIJAO"}},
        {seCadastro, 3, {acucar, "ETQ-FEIJAO", "ETQ-CAFE"}},
        {seCadastro, 4, {acucar, "ETQ-FEIJAO", "ETQ-CAFE"}},
        {seCadastro, 5, {acucar, "ETQ-CAFE", "ETQ-FEIJAO"}},
        {seCadastro, 6, {acucar, "ETQ-CAFE", "ETQ-FEIJAO"}},
        {seCompra, 1, {acucar, "ETQ-CAFE", "ETQ-CAFE"}},
        {seCompra, 2, {"ETQ-CAFE", "ETQ-CAFE", acucar}},
        {seCompra, 4, {acucar, "ETQ-CAFE", "ETQ-CAFE"}},
        {seProgramado, 3, {"ETQ-LEITE", "ETQ-CAFE"}},
        {seProgramado, 6, {"ETQ-CAFE", "ETQ-LEITE"}},
        {seEfetivado, 5, {"ETQ-FEIJAO"}},
        {seVenda, 1, {"ETQ-CAFE", "ETQ-FEIJAO"}},
        {seVenda, 3, {"ETQ-FEIJAO", "ETQ-CAFE"}},
        {seDav, 2, {"ETQ-CAFE", acucar}},
        {seDav, 4, {acucar, "ETQ-CAFE"}},
        {seDav, 5, {acucar, "ETQ-CAFE"}},
    };
    for (const Ordem& c : casos) {
        SCOPED_TRACE(testing::Message() << "selecao " << c.selecao << ", ordem " << c.ordem);
        Seleciona(c.selecao);
        SomenteDemo();
        ClicaAba(janela->nb_Filtros, janela->pgFiltros);
        Escolhe(janela->cb_Ordena, janela->cb_Ordena->findData(c.ordem));
        ASSERT_EQ(janela->cb_Ordena->currentData().toInt(), c.ordem);
        mensagens.clear();
        Pesquisa();
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
        QStringList ordem;
        for (int i = 0; i < dm->DinProduto->RecordCount(); ++i)
            ordem << Valor(i, "REFPRO").toString().trimmed();
        EXPECT_EQ(ordem, c.esperado);
        if (janela->EtiquetasMostradas())
            janela->btCancela->click();
    }
}

TEST_F(Etiquetas, PrecosDocumentosEPromocaoDasLinhas)
{
    Seleciona(seProgramado);
    SomenteDemo();
    Pesquisa();
    int i = LinhaDe("ETQ-CAFE");
    ASSERT_GE(i, 0);
    EXPECT_DOUBLE_EQ(Valor(i, "PRECOV").toDouble(), 13.5);
    EXPECT_DOUBLE_EQ(Valor(i, "PRECOV2").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(Valor(LinhaDe("ETQ-LEITE"), "PRECOV2").toDouble(), 0);
    // A programmed price carries no promotional price (coffee has one in force).
    EXPECT_TRUE(Valor(i, "PRECOP").isNull());
    janela->btCancela->click();

    // The purchase's document and supplier, the promotion in force and the pack factor.
    Seleciona(seCompra);
    Escolhe(janela->cb_Ordena, janela->cb_Ordena->findData(2));
    Pesquisa();
    i = LinhaDe("ETQ-CAFE", "NUMNOT", "8701");
    ASSERT_GE(i, 0);
    EXPECT_EQ(Valor(i, "SEQCOM").toString().trimmed(), "8701");
    EXPECT_EQ(Valor(i, "NOMCLI").toString(), "D'AVILA");
    EXPECT_DOUBLE_EQ(Valor(i, "PRECOP").toDouble(), 10.99);
    EXPECT_DOUBLE_EQ(Valor(i, "FATCON").toDouble(), 6);
    EXPECT_TRUE(Valor(i, "LOCALI").toString().startsWith("RUA 3, PRAT 2"));
    EXPECT_TRUE(Valor(LinhaDe(QStringLiteral("7893000870020")), "PRECOP").isNull());
    janela->btCancela->click();

    // The sale carries its note, its customer and its seller.
    Seleciona(seVenda);
    Pesquisa();
    i = LinhaDe("ETQ-FEIJAO");
    ASSERT_GE(i, 0);
    EXPECT_EQ(Valor(i, "SEQVEN").toString().trimmed(), "8701");
    EXPECT_EQ(Valor(i, "NOMCLI").toString(), "JOAO");
    EXPECT_EQ(Valor(i, "APEUSU").toString().trimmed(), "GERENTE");
}

// A promotion is in force from its start to its end as moments of the server's clock: one
// that ended a second ago and one that starts in a minute give no promotional price, in the
// list and in a typed row. The location comes from the grade item's balance rows of the
// current branch that carry one, whatever their sub-stock; another branch's is not read,
// and no row is repeated.
TEST_F(Etiquetas, PromocaoPorMomentoELocalizacaoDosSaldosDaFilial)
{
    Executa(QStringLiteral(
        "INSERT INTO ZV_CPM (FILCPM, FILPRE, SEQPRE, PRECOP, DATINI, DATVAL, FILUSU, CODUSU) "
        "SELECT '001', PRE.FILPRE, PRE.SEQUEN, 4.49, AGORA() - INTERVAL '1 day', AGORA() - INTERVAL '1 second', '001', '1' "
        "  FROM ZV_PRE PRE WHERE PRE.CODMAT = '087002' AND PRE.FILPRE = '001' AND PRE.CODPRE = 1;"
        "INSERT INTO ZV_CPM (FILCPM, FILPRE, SEQPRE, PRECOP, DATINI, DATVAL, FILUSU, CODUSU) "
        "SELECT '001', PRE.FILPRE, PRE.SEQUEN, 7.49, AGORA() + INTERVAL '1 minute', AGORA() + INTERVAL '10 days', '001', '1' "
        "  FROM ZV_PRE PRE WHERE PRE.CODMAT = '087005' AND PRE.FILPRE = '001' AND PRE.CODPRE = 1;"
        "INSERT INTO ZV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV, LOCAL1) VALUES "
        "('001', '001', '087002', 0, 0, 1, 0, 0, 'GONDOLA 5'), ('002', '001', '087005', 0, 0, 0, 0, 0, 'OUTRA LOJA') "
        "ON CONFLICT (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL) DO UPDATE SET LOCAL1 = EXCLUDED.LOCAL1"));
    const QString acucar = QStringLiteral("7893000870020");
    Seleciona(seCadastro);
    SomenteDemo();
    Pesquisa();
    ASSERT_TRUE(janela->EtiquetasMostradas()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(Linhas(), (Lista{{acucar, 1}, {"ETQ-CAFE", 1}, {"ETQ-FEIJAO", 1}}));
    EXPECT_TRUE(Valor(LinhaDe(acucar), "PRECOP").isNull()) << "ended a second ago";
    EXPECT_TRUE(Valor(LinhaDe("ETQ-FEIJAO"), "PRECOP").isNull()) << "starts in a minute";
    EXPECT_DOUBLE_EQ(Valor(LinhaDe("ETQ-CAFE"), "PRECOP").toDouble(), 10.99);
    EXPECT_EQ(Valor(LinhaDe(acucar), "LOCALI").toString().trimmed(), "GONDOLA 5");
    EXPECT_EQ(Valor(LinhaDe("ETQ-CAFE"), "LOCALI").toString().trimmed(), "RUA 3, PRAT 2");
    EXPECT_FALSE(Valor(LinhaDe("ETQ-FEIJAO"), "LOCALI").toString().contains("OUTRA LOJA"));
    janela->btCancela->click();

    Seleciona(seNenhuma);
    Pesquisa();
    DigitaReferencia(0, acucar);
    EXPECT_DOUBLE_EQ(Valor(0, "PRECOV").toDouble(), 5);
    EXPECT_TRUE(Valor(0, "PRECOP").isNull());
}

TEST_F(Etiquetas, FiltrosDeNotaDavPromocaoEClasse)
{
    // The DAV typed as 8701 is searched as 00008701.
    Seleciona(seDav);
    ClicaAba(janela->nb_Filtros, janela->pgOutros);
    DigitaESai(janela->DBNUMORC, QStringLiteral("8701"));
    EXPECT_EQ(janela->DBNUMORC->text(), "00008701");
    Pesquisa();
    EXPECT_EQ(Linhas(), (Lista{{"ETQ-CAFE", 3}, {"7893000870020", 1}}));
    janela->btCancela->click();

    // The purchase note 8702: coffee only.
    Seleciona(seCompra);
    SomenteDemo();
    DigitaESai(janela->ed_com_NumNot, QStringLiteral("8702"));
    EXPECT_EQ(janela->ed_com_NumNot->text(), "     8702");
    Pesquisa();
    EXPECT_EQ(Linhas(), (Lista{{"ETQ-CAFE", 3}}));
    janela->btCancela->click();

    // Programmed prices of that purchase: coffee's purchased quantity.
    Seleciona(seProgramado);
    Pesquisa();
    EXPECT_EQ(Linhas(), (Lista{{"ETQ-CAFE", 3}}));
    janela->btCancela->click();

    // A purchase note without programmed prices: two warnings, no list.
    DigitaESai(janela->ed_com_NumNot, QStringLiteral("999"));
    mensagens.clear();
    Pesquisa();
    EXPECT_EQ(mensagens, (QStringList{
                             "Aviso: Nenhuma situação foi encontrada. Verifique a data das compras e se a mesmas possuem itens.",
                             "Aviso: Verifique se os preços dos produtos das compras seleciondas foram programados."}));
    EXPECT_FALSE(janela->EtiquetasMostradas());
    DigitaESai(janela->ed_com_NumNot, QString());

    // A class checked before switching to DAV still filters (here: none of the DAV's items).
    Seleciona(seCadastro);
    ClicaAba(janela->nb_Filtros, janela->pgProdutos);
    if (!janela->CheckBoxClasse[0]->isEnabled())
        GTEST_SKIP() << "the demo configuration has no first class caption";
    janela->CheckBoxClasse[0]->click();
    Escolhe(janela->ComboClasse[0], 0);
    const int classe = janela->ComboClasse[0]->currentData().toInt();
    Executa(QStringLiteral("UPDATE ZV_PRO SET CLASS1 = %1 WHERE CODMAT = '087005'").arg(classe));
    Pesquisa();
    EXPECT_EQ(Linhas(), (Lista{{"ETQ-FEIJAO", 1}}));
    janela->btCancela->click();
    Seleciona(seDav);
    EXPECT_TRUE(janela->CheckBoxClasse[0]->isChecked());
    EXPECT_FALSE(janela->CheckBoxClasse[0]->isEnabled());
    DigitaESai(janela->DBNUMORC, QString());
    mensagens.clear();
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Nenhuma situação foi encontrada."});
    // "Nenhuma" with a class: every item of the class.
    Seleciona(seNenhuma);
    Pesquisa();
    EXPECT_EQ(Linhas(), (Lista{{"ETQ-FEIJAO", 1}}));
}

TEST_F(Etiquetas, RecusasDaPesquisa)
{
    // "Cadastro" needs a filter of the page "Produtos".
    Seleciona(seCadastro);
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Para a seleção \"Cadastro\" deve ser informado pelo menos um filtro da aba Produtos"});
    EXPECT_EQ(janela->nb_Filtros->currentWidget(), janela->pgProdutos);
    EXPECT_FALSE(janela->EtiquetasMostradas());

    // A promotion branch without validity.
    mensagens.clear();
    Seleciona(seCompra);
    janela->ck_PromoSemFilial->click();
    EXPECT_FALSE(janela->ChkFilPromo->isEnabled());
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Para filtrar promoções é necessário informar o período da validade."});
    janela->ck_PromoSemFilial->click();
    EXPECT_TRUE(janela->ChkFilPromo->isEnabled());
    EXPECT_FALSE(janela->ChkFilPromo->isChecked());

    // Hours that are no time.
    mensagens.clear();
    ClicaAba(janela->nb_Filtros, janela->pgFiltros);
    janela->chkHoras->click();
    EXPECT_TRUE(janela->HoraDe->isVisible());
    DigitaESai(janela->HoraDe, QStringLiteral("2599"));
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso !!!: Intervalo de Horas Inválido..."});

    // Hours that select: the purchases of 09:00 and 10:00 only from 09:30 on.
    mensagens.clear();
    DigitaESai(janela->HoraDe, QStringLiteral("0930"));
    DigitaESai(janela->HoraAte, QStringLiteral("2359"));
    SomenteDemo();
    Pesquisa();
    EXPECT_EQ(Linhas(), (Lista{{"ETQ-CAFE", 3}}));

    // A typed text with a quote is a value, not SQL.
    janela->btCancela->click();
    DigitaESai(janela->edProdutoInicia, QStringLiteral("ETQ' OR '1'='1"));
    mensagens.clear();
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Nenhuma situação foi encontrada."});
}

TEST_F(Etiquetas, HabilitacaoDoPainelPorSelecao)
{
    struct Linha {
        int selecao;
        bool periodo, comprada, estoque, informada, menorValor, filial, formato, produtor, classes, tabelas, natureza,
            nfEmitida, nfCompra, dav, codigo, produto;
    };
    // Price tables and "Outros Filtros" are unchanged in DAV and "Nenhuma": enabled here, as
    // the selection before left them.
    const Linha tabela[] = {
        {seCompra, true, true, true, true, true, true, true, true, true, true, false, false, true, false, false, true},
        {seProgramado, true, false, true, true, true, true, true, true, true, true, false, false, true, false, false, true},
        {seEfetivado, true, false, true, true, true, true, true, true, true, true, false, false, false, false, false, true},
        {seVenda, true, false, true, true, true, true, true, true, true, true, true, true, false, false, false, true},
        {seDav, true, false, false, false, false, false, false, false, false, true, false, false, false, true, false, false},
        {seCadastro, false, false, false, true, false, false, true, true, true, true, false, false, false, false, true, true},
        {seNenhuma, false, false, false, false, false, false, false, false, true, true, false, false, false, false, true, false},
    };
    // The branch and format combos with their boxes unchecked, then checked: "Somente Filial"'s
    // combo is enabled in "Cadastro" while the box itself is not, and left as it was in
    // "Reajuste Programado" (here: as "Compra" left it).
    const bool filialMarcada[] = {true, true, true, true, false, true, false};
    const bool formatoMarcado[] = {true, true, true, true, false, true, false};
    for (const bool marcadas : {false, true}) {
        if (marcadas) {
            Seleciona(seCompra);
            janela->chkFilial->click();
            janela->ckFormato->click();
        }
        for (const Linha& l : tabela) {
            SCOPED_TRACE(testing::Message() << "selecao " << l.selecao << (marcadas ? ", caixas marcadas" : ""));
            Seleciona(l.selecao);
            TfrmEtiquetasProd& j = *janela;
            EXPECT_EQ(j.DateDe->isEnabled(), l.periodo);
            EXPECT_EQ(j.chkHoras->isEnabled(), l.periodo);
            EXPECT_EQ(j.rbQTDcomprada->isEnabled(), l.comprada);
            EXPECT_EQ(j.rbQTDestoque->isEnabled(), l.estoque);
            EXPECT_EQ(j.rbQTDinformada->isEnabled(), l.informada);
            EXPECT_EQ(j.QtdInformada->isEnabled(), l.informada);
            EXPECT_EQ(j.rbQTDmenorvalor->isEnabled(), l.menorValor);
            EXPECT_EQ(j.chkFilial->isEnabled(), l.filial);
            EXPECT_EQ(j.edFilial->isEnabled(), marcadas && filialMarcada[l.selecao]);
            EXPECT_EQ(j.ckFormato->isEnabled(), l.formato);
            EXPECT_EQ(j.cbGridFormato->isEnabled(), marcadas && formatoMarcado[l.selecao]);
            EXPECT_EQ(j.CheckBoxMarca->isEnabled(), l.produtor);
            EXPECT_EQ(j.CheckBoxDepto->isEnabled(), l.produtor);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(j.CheckBoxClasse[i]->isEnabled(), l.classes && dm->TamanhoClasse(i + 1) > 0) << i + 1;
            EXPECT_EQ(j.luTabelaPreco->isEnabled(), l.tabelas);
            EXPECT_EQ(j.luTabelaSegundoPreco->isEnabled(), l.tabelas);
            EXPECT_EQ(j.pgOutros->isEnabled(), l.tabelas);
            EXPECT_EQ(j.ch_Natureza->isEnabled(), l.natureza);
            EXPECT_EQ(j.gbNFEmitida->isEnabled(), l.nfEmitida);
            EXPECT_EQ(j.gbNFCompra->isEnabled(), l.nfCompra);
            EXPECT_EQ(j.gbDav->isEnabled(), l.dav);
            EXPECT_EQ(j.ch_CodPro->isEnabled(), l.codigo);
            for (QGroupBox* g : {j.gbRefBas, j.gbNome, j.gbEspecificacao, j.gbMarca})
                EXPECT_EQ(g->isEnabled(), l.produto) << g->objectName().toStdString();
            // The ordering's value 2 belongs to selections 0 and 4 only.
            const int item = j.cb_Ordena->findData(2);
            if (l.selecao == seCompra)
                EXPECT_EQ(j.cb_Ordena->itemText(item), "Número do Item");
            else if (l.selecao == seDav)
                EXPECT_EQ(j.cb_Ordena->itemText(item), "Itens do Orçamento");
            else
                EXPECT_EQ(item, -1);
        }
    }
    // "Reajuste Programado" after DAV: "Somente Filial" enabled because it is checked, its
    // branch combo left disabled; unchecked, the box too stays as DAV left it.
    Seleciona(seDav);
    Seleciona(seProgramado);
    EXPECT_TRUE(janela->chkFilial->isEnabled());
    EXPECT_FALSE(janela->edFilial->isEnabled());
    Seleciona(seCompra);
    janela->chkFilial->click();
    janela->ckFormato->click();
    Seleciona(seDav);
    Seleciona(seProgramado);
    EXPECT_FALSE(janela->chkFilial->isEnabled());
    // "Nenhuma" unchecked the hours; dependent fields follow their boxes.
    EXPECT_FALSE(janela->chkHoras->isChecked());
    Seleciona(seCadastro);
    EXPECT_FALSE(janela->ComboDepto->isEnabled());
    janela->CheckBoxDepto->click();
    EXPECT_TRUE(janela->ComboDepto->isEnabled());
    Escolhe(janela->ComboDepto, 0);
    janela->CheckBoxDepto->click();
    EXPECT_FALSE(janela->ComboDepto->isEnabled());
    EXPECT_EQ(janela->ComboDepto->currentIndex(), -1);
    EXPECT_FALSE(janela->cd_CodPro->isEnabled());
    janela->ch_CodPro->click();
    EXPECT_TRUE(janela->cd_CodPro->isEnabled());
    EXPECT_TRUE(janela->cb_FilPro->isEnabled());
}

TEST_F(Etiquetas, TravaEDestravaOPainel)
{
    Seleciona(seCadastro);
    janela->CheckBoxMarca->click();
    SomenteDemo();
    const bool antes[] = {janela->cd_CodPro->isEnabled(), janela->edMarcaFil->isEnabled(), janela->edProdutoInicia->isEnabled(),
                          janela->ChkFilPromo->isEnabled()};
    Pesquisa();
    ASSERT_TRUE(janela->EtiquetasMostradas());
    EXPECT_FALSE(janela->btPesquisa->isEnabled());
    EXPECT_TRUE(janela->btImprime->isEnabled());
    EXPECT_TRUE(janela->cbFormato->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{janela->rbSelecao, janela->cd_CodPro, janela->edProdutoInicia,
                                                      janela->ChkFilPromo, janela->FiltroData, janela->pgFiltros, janela->pgOutros})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    janela->btCancela->click();
    EXPECT_TRUE(janela->btPesquisa->isEnabled());
    EXPECT_FALSE(janela->btImprime->isEnabled());
    EXPECT_FALSE(janela->cbFormato->isEnabled());
    const bool depois[] = {janela->cd_CodPro->isEnabled(), janela->edMarcaFil->isEnabled(), janela->edProdutoInicia->isEnabled(),
                           janela->ChkFilPromo->isEnabled()};
    EXPECT_TRUE(std::equal(std::begin(antes), std::end(antes), std::begin(depois)));
    EXPECT_TRUE(janela->rbSelecao->isEnabled());
}

TEST_F(Etiquetas, ReferenciaDigitadaPreencheLinhaEPrecos)
{
    Seleciona(seNenhuma);
    Pesquisa();
    ASSERT_TRUE(janela->EtiquetasMostradas());
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_TRUE(dm->DinProduto->IsEmpty());
    // An EAN: the row takes the grade reference, the product's columns and the prices.
    DigitaReferencia(0, QStringLiteral("7890000870011"));
    EXPECT_EQ(Valor(0, "REFPRO").toString().trimmed(), "ETQ-CAFE");
    EXPECT_EQ(Valor(0, "DESMAT").toString(), "ETQ CAFE");
    EXPECT_DOUBLE_EQ(Valor(0, "PRECOV").toDouble(), 12);
    EXPECT_DOUBLE_EQ(Valor(0, "PRECOV2").toDouble(), 11);
    EXPECT_DOUBLE_EQ(Valor(0, "PRECOP").toDouble(), 10.99);
    EXPECT_EQ(pesquisas, 0);
    // A basic reference: its grade item; no promotion in force.
    janela->grdProduto->setFocus();
    DigitaReferencia(1, QStringLiteral("ETQB-FEIJAO"));
    EXPECT_EQ(Valor(1, "REFPRO").toString().trimmed(), "ETQ-FEIJAO");
    EXPECT_DOUBLE_EQ(Valor(1, "PRECOV").toDouble(), 8);
    EXPECT_TRUE(Valor(1, "PRECOP").isNull());
    // Milk has no price in the second table: all prices empty.
    DigitaReferencia(2, QStringLiteral("ETQ-LEITE"));
    EXPECT_EQ(Valor(2, "DESMAT").toString(), "ETQ LEITE");
    EXPECT_TRUE(Valor(2, "PRECOV").isNull());
    EXPECT_TRUE(Valor(2, "PRECOV2").isNull());
    // An unknown text opens the grade search; cancelled, the row keeps the text.
    DigitaReferencia(3, QStringLiteral("NAOEXISTE"));
    EXPECT_EQ(pesquisas, 1);
    EXPECT_TRUE(Valor(3, "DESMAT").isNull());
}

TEST_F(Etiquetas, ConferenciasAntesDeImprimir)
{
    Seleciona(seCadastro);
    SomenteDemo();
    Pesquisa();
    ASSERT_TRUE(janela->EtiquetasMostradas());
    // No format.
    janela->btImprime->click();
    EXPECT_EQ(mensagens, QStringList{": Informe o formato da etiqueta"});
    // A row without quantity: the grid goes to it.
    EscolheFormato(0);
    ClicaCelula(janela->grdProduto, Celula(janela->grdProduto, 0, QStringLiteral("REFPRO")));
    const int semQuantidade = 1;
    DigitaQuantidade(semQuantidade, QString());
    mensagens.clear();
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta->path()).filePath("nada.pdf");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprime->click(); }, impressao), -1);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe a quantidade para cada produto!"});
    EXPECT_EQ(dm->DinProduto->RecNo(), semQuantidade + 1);
    // Every row deleted.
    while (!dm->DinProduto->IsEmpty())
        janela->btnApagaRegistro->click();
    mensagens.clear();
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprime->click(); }, impressao), -1);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Informe ao menos um produto!"});
    EXPECT_FALSE(dm->db_Impressao->Connected());
}

// F4 and Esc from a list of the panel and from the grid; the ordering and the detailed display
// as the user left them across a Cancelar and a new search.
TEST_F(Etiquetas, AtalhosOrdenacaoEExibicaoDetalhadaEntrePesquisas)
{
    Seleciona(seCompra);
    SomenteDemo();
    Escolhe(janela->cb_Ordena, janela->cb_Ordena->findData(2));
    ASSERT_EQ(janela->cb_Ordena->currentText(), QStringLiteral("Número do Item"));
    // F4 with the ordering list focused searches (it does not open the list).
    Tecla(janela->cb_Ordena, Qt::Key_F4);
    ASSERT_TRUE(janela->EtiquetasMostradas());
    ASSERT_FALSE(dm->DinProduto->IsEmpty());
    janela->btZoom->click();
    EXPECT_FALSE(Celula(janela->grdProduto, 0, QStringLiteral("DESMAT")).isValid());
    EXPECT_TRUE(janela->pnProduto->isVisible());
    // Esc from the grid: Cancelar. The ordering chosen stays.
    janela->grdProduto->setFocus();
    Tecla(janela->grdProduto, Qt::Key_Escape);
    EXPECT_FALSE(janela->EtiquetasMostradas());
    EXPECT_TRUE(janela->btPesquisa->isEnabled());
    EXPECT_EQ(janela->cb_Ordena->currentData().toInt(), 2);
    // The radio of the current selection clicked again: still the same ordering.
    Seleciona(seCompra);
    EXPECT_EQ(janela->cb_Ordena->currentData().toInt(), 2);
    // A new search with the detailed display still on: its columns stay hidden.
    janela->cb_Ordena->setFocus();
    Tecla(janela->cb_Ordena, Qt::Key_F4);
    ASSERT_TRUE(janela->EtiquetasMostradas());
    EXPECT_TRUE(janela->pnProduto->isVisible());
    for (const char* campo : {"DESMAT", "ESPMAT", "NOMDIV", "NOMSUB"})
        EXPECT_FALSE(Celula(janela->grdProduto, 0, QString::fromLatin1(campo)).isValid()) << campo;
    EXPECT_TRUE(Celula(janela->grdProduto, 0, QStringLiteral("REFPRO")).isValid());
    janela->grdProduto->setFocus();
    Tecla(janela->grdProduto, Qt::Key_Escape);
    ASSERT_FALSE(janela->EtiquetasMostradas());
    // Another selection without that entry: back to no ordering.
    Seleciona(seVenda);
    EXPECT_EQ(janela->cb_Ordena->currentData().toInt(), 0);
    // Esc with nothing to cancel closes the window.
    ASSERT_FALSE(janela->btCancela->isEnabled());
    QPointer<TfrmEtiquetasProd> vigia(janela.get());
    Tecla(janela->cb_Ordena, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!vigia)
        (void)janela.release(); // freed itself when closed
    EXPECT_TRUE(!vigia || !vigia->isVisible());
}

// The promotion validity with "Somente" and "Exceto", without branch (NULL or blank) and of a branch.
TEST_F(Etiquetas, FiltrosDaValidadeDaPromocao)
{
    const auto referencias = [this] {
        std::set<QString> r;
        for (const auto& [ref, qtd] : Linhas())
            r.insert(ref);
        return r;
    };
    const auto validadeDesde = [this](const QDate& dia) {
        janela->FiltroData->Inferior(1)->SetChecked(true);
        janela->FiltroData->Inferior(1)->DefineData(QDateTime(dia, QTime()));
    };
    const QDate hoje = QDate::currentDate();
    Seleciona(seCadastro);
    SomenteDemo();
    // Promotions ending from today on: the coffee's.
    validadeDesde(hoje);
    Pesquisa();
    EXPECT_EQ(referencias(), (std::set<QString>{"ETQ-CAFE"}));
    janela->btCancela->click();
    // "Exceto": every other product, the beans with their expired promotion too.
    janela->rbExcetoValidade->click();
    Pesquisa();
    EXPECT_FALSE(referencias().count("ETQ-CAFE"));
    EXPECT_TRUE(referencias().count("ETQ-FEIJAO"));
    janela->btCancela->click();
    janela->rbSomenteValidade->click();
    // Without branch: NULL, and a blank branch alike.
    janela->ck_PromoSemFilial->click();
    Pesquisa();
    EXPECT_EQ(referencias(), (std::set<QString>{"ETQ-CAFE"}));
    janela->btCancela->click();
    Executa(QStringLiteral("UPDATE ZV_CPM SET FILPRO = '   ' WHERE FILPRO IS NULL AND PRECOP = 10.99"));
    Pesquisa();
    EXPECT_EQ(referencias(), (std::set<QString>{"ETQ-CAFE"}));
    janela->btCancela->click();
    janela->ck_PromoSemFilial->click();
    // Branch 001 over the last month: the beans, with no promotional price in force.
    validadeDesde(hoje.addDays(-30));
    janela->ChkFilPromo->click();
    Escolhe(janela->DBFilialPromo, janela->DBFilialPromo->findText(QStringLiteral("001"), Qt::MatchStartsWith));
    Pesquisa();
    EXPECT_EQ(referencias(), (std::set<QString>{"ETQ-FEIJAO"}));
    const int i = LinhaDe("ETQ-FEIJAO");
    ASSERT_GE(i, 0);
    EXPECT_TRUE(Valor(i, "PRECOP").isNull());
}

// The sales wording of the empty result follows the branch of "NF Emitida" being filled.
TEST_F(Etiquetas, ResultadoVazioComFilialDaNotaEmitida)
{
    Seleciona(seVenda);
    Escolhe(janela->ed_CodFil, 0);
    ASSERT_FALSE(janela->ed_CodFil->currentText().isEmpty());
    Seleciona(seCadastro);
    DigitaESai(janela->edProdutoInicia, QStringLiteral("NAO HA ESTE PRODUTO"));
    mensagens.clear();
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Nenhuma situação foi encontrada. Verifique a data das vendas e se as mesmas possuem itens."});
}

// A row appended below the last one and left untouched is dropped when printing, not blamed.
TEST_F(Etiquetas, LinhaEmBrancoAcrescentadaNaoImpedeAImpressao)
{
    Seleciona(seCadastro);
    DigitaESai(janela->edProdutoInicia, QStringLiteral("ETQ CAFE"));
    Pesquisa();
    ASSERT_EQ(dm->DinProduto->RecordCount(), 1);
    EscolheFormato(0);
    DigitaQuantidade(0, QStringLiteral("2"));
    TZGrade* g = janela->grdProduto;
    ClicaCelula(g, Celula(g, 0, QStringLiteral("REFPRO")));
    Tecla(g, Qt::Key_Down);
    mensagens.clear();
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta->path()).filePath("branco.pdf");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprime->click(); }, impressao), 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(Linhas(), (Lista{{"ETQ-CAFE", 2}}));
}

// The row of a search dialog's result whose column holds the value (trimmed), or -1.
int LinhaDaPesquisa(TfrmAchaBase& d, const char* campo, const QString& valor)
{
    TZQuery* q = d.Consulta();
    if (!q->Active())
        return -1;
    for (int i = 0; i < q->RecordCount(); ++i)
        if (q->ValorLinha(i, q->IndiceCampo(QString::fromLatin1(campo))).toString().trimmed() == valor)
            return i;
    return -1;
}

// The product, producer, supplier and DAV lookups of the panel through the real searches: a
// code found at once, a search picked, a search cancelled.
TEST_F(Etiquetas, BuscasDoPainel)
{
    std::function<void(TfrmAchaBase&)> roteiro;
    QStringList abertas;
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        abertas << d.objectName();
        if (roteiro)
            roteiro(d);
    });
    const auto procura = [this](const QString& nome, const char* campo, const QString& valor, bool confirma) {
        return [=, this](TfrmAchaBase& d) {
            d.Digita(QStringLiteral("edNomeInicia"), nome);
            d.Tecla(Qt::Key_F4);
            const int linha = LinhaDaPesquisa(d, campo, valor);
            ASSERT_GE(linha, 0) << valor.toStdString()  << " rows " << (d.Consulta()->Active() ? d.Consulta()->RecordCount() : -1) << mensagens.join(QLatin1Char(10)).toStdString();
            d.EscolheLinha(linha);
            if (confirma)
                d.Tecla(Qt::Key_F12);
        };
    };
    // The product search asks before a slow search: yes.
    DefineRespostaMensagens([this](const TMensagemMostrada& m) {
        mensagens << m.titulo + ": " + m.mensagem;
        return int(m.mensagem.contains(QStringLiteral("demorada")) ? idYes : idOK);
    });
    const auto escolheFilial = [](QComboBox* c, const char* filial) {
        Escolhe(c, c->findData(QString::fromLatin1(filial)));
        ASSERT_EQ(c->currentData().toString(), QString::fromLatin1(filial));
    };

    // The product search lists products of a grade only; the demo label products have none.
    Executa(QStringLiteral("UPDATE ZV_PRO SET CODGRA = 530 WHERE FILMAT = '001' AND CODMAT = '087005'"));
    // Product: a code of branch 001 found at once, its description shown.
    Seleciona(seCadastro);
    ClicaAba(janela->nb_Filtros, janela->pgProdutos);
    janela->ch_CodPro->click();
    escolheFilial(janela->cb_FilPro, "001");
    DigitaESai(janela->cd_CodPro, QStringLiteral("087001"));
    EXPECT_TRUE(abertas.isEmpty()) << abertas.join(',').toStdString();
    EXPECT_EQ(janela->ed_DesPro->text(), "ETQ CAFE");
    // An unknown code opens the search; cancelled, nothing changes but the typed code.
    roteiro = nullptr;
    DigitaESai(janela->cd_CodPro, QStringLiteral("99999"));
    EXPECT_EQ(abertas, QStringList{"frmAchaPro"});
    EXPECT_EQ(janela->cd_CodPro->text(), "99999");
    EXPECT_EQ(janela->ed_DesPro->text(), "ETQ CAFE");
    // Picked in the search: branch, code and description of the product chosen.
    roteiro = procura(QStringLiteral("ETQ FEIJAO"), "CODMAT", QStringLiteral("087005"), true);
    janela->btCodPro->click();
    EXPECT_EQ(abertas.size(), 2);
    EXPECT_EQ(janela->cd_CodPro->text(), "087005");
    EXPECT_EQ(janela->cb_FilPro->currentData().toString(), "001");
    EXPECT_EQ(janela->ed_DesPro->text(), "ETQ FEIJAO");
    // The product picked is the one the search lists.
    mensagens.clear();
    Pesquisa();
    EXPECT_EQ(Linhas(), (Lista{{"ETQ-FEIJAO", 1}}));
    janela->btCancela->click();
    janela->ch_CodPro->click();

    // Producer: 001/9 found at once; a partner that is no producer opens the search, which
    // cancelled leaves the code as typed; picked, the producer chosen and its name.
    abertas.clear();
    roteiro = nullptr;
    janela->CheckBoxMarca->click();
    escolheFilial(janela->edMarcaFil, "001");
    DigitaESai(janela->ComboDlgMarca, QStringLiteral("9"));
    EXPECT_TRUE(abertas.isEmpty());
    EXPECT_EQ(janela->ComboDlgMarca->text(), "     9");
    EXPECT_EQ(janela->DBNOMMAR->text(), "JOAO");
    DigitaESai(janela->ComboDlgMarca, QStringLiteral("401"));
    EXPECT_EQ(abertas, QStringList{"frmAchaPar"});
    EXPECT_EQ(janela->ComboDlgMarca->text(), "   401");
    EXPECT_EQ(janela->DBNOMMAR->text(), "JOAO");
    roteiro = procura(QStringLiteral("JOAO PEDRO"), "CODCLI", QStringLiteral("12"), true);
    janela->btMarca->click();
    EXPECT_EQ(janela->edMarcaFil->currentData().toString(), "002");
    EXPECT_EQ(janela->ComboDlgMarca->text(), "    12");
    EXPECT_EQ(janela->DBNOMMAR->text(), "JOAO PEDRO");
    janela->CheckBoxMarca->click();

    // Supplier: 001/8 found at once, nothing shown.
    abertas.clear();
    roteiro = nullptr;
    Seleciona(seCompra);
    ClicaAba(janela->nb_Filtros, janela->pgOutros);
    escolheFilial(janela->ed_com_filfor, "001");
    DigitaESai(janela->DB_com_codfor, QStringLiteral("8"));
    EXPECT_TRUE(abertas.isEmpty());
    EXPECT_EQ(janela->DB_com_codfor->text(), "     8");
    EXPECT_EQ(janela->ed_com_filfor->currentData().toString(), "001");
    // Not found, the search closed without a row selected: both fields emptied.
    DigitaESai(janela->DB_com_codfor, QStringLiteral("999"));
    EXPECT_EQ(abertas, QStringList{"frmAchaPar"});
    EXPECT_EQ(janela->DB_com_codfor->text().trimmed(), "");
    EXPECT_EQ(janela->ed_com_filfor->currentIndex(), -1);
    // Not found, a supplier picked and confirmed.
    escolheFilial(janela->ed_com_filfor, "001");
    roteiro = procura(QStringLiteral("DISTRIBUIDORA"), "CODCLI", QStringLiteral("401"), true);
    DigitaESai(janela->DB_com_codfor, QStringLiteral("998"));
    EXPECT_EQ(abertas.size(), 2);
    EXPECT_EQ(janela->DB_com_codfor->text(), "   401");
    EXPECT_EQ(janela->ed_com_filfor->currentData().toString(), "001");
    // Not found, a supplier selected but the search cancelled: the fields still take it.
    roteiro = procura(QStringLiteral("INDUSTRIA"), "CODCLI", QStringLiteral("402"), false);
    DigitaESai(janela->DB_com_codfor, QStringLiteral("997"));
    EXPECT_EQ(abertas.size(), 3);
    EXPECT_EQ(janela->DB_com_codfor->text(), "   402");
    EXPECT_EQ(janela->ed_com_filfor->currentData().toString(), "001");
    // The supplier filters the purchases: 001/8's.
    DigitaESai(janela->DB_com_codfor, QStringLiteral("8"));
    SomenteDemo();
    Pesquisa();
    EXPECT_EQ(Linhas(), (Lista{{"ETQ-CAFE", 9}, {"ETQ-CAFE", 3}, {"7893000870020", 1}}));
    janela->btCancela->click();

    // DAV: the budget search cancelled changes nothing; picked, its branch and number.
    Seleciona(seDav);
    ClicaAba(janela->nb_Filtros, janela->pgOutros);
    roteiro = nullptr;
    janela->btDav->click();
    EXPECT_EQ(abertas.size(), 4);
    EXPECT_EQ(abertas.last(), "frmAchaOrd");
    EXPECT_EQ(janela->DBNUMORC->text(), "");
    EXPECT_EQ(janela->cbFilOrc->currentIndex(), -1);
    roteiro = [](TfrmAchaBase& d) {
        d.DefineData(QStringLiteral("dtde"), QDate::currentDate());
        d.DefineData(QStringLiteral("dtate"), QDate::currentDate());
        d.Tecla(Qt::Key_F4);
        const int linha = LinhaDaPesquisa(d, "NUMPED", QStringLiteral("00008701"));
        ASSERT_GE(linha, 0);
        d.EscolheLinha(linha);
        d.Tecla(Qt::Key_F12);
    };
    janela->btDav->click();
    EXPECT_EQ(janela->DBNUMORC->text(), "00008701");
    EXPECT_EQ(janela->cbFilOrc->currentData().toString(), "001");
    mensagens.clear();
    Pesquisa();
    EXPECT_EQ(Linhas(), (Lista{{"ETQ-CAFE", 3}, {"7893000870020", 1}}));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
}

TEST_F(Etiquetas, ImprimeNoLeiauteInternoENoModeloDoFormato)
{
    Seleciona(seCadastro);
    DigitaESai(janela->edProdutoInicia, QStringLiteral("ETQ CAFE"));
    Pesquisa();
    ASSERT_EQ(dm->DinProduto->RecordCount(), 1);
    // A second row typed by reference; quantities 3 and 2 (the last typed without leaving the cell).
    DigitaReferencia(1, QStringLiteral("ETQ-FEIJAO"));
    EscolheFormato(0);
    DigitaQuantidade(0, QStringLiteral("3"));
    QWidget* editor = DigitaQuantidade(1, QStringLiteral("2"), true);
    ASSERT_NE(editor, nullptr);

    // The built-in layout, F8 pressed while the quantity is still being typed.
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta->path()).filePath("interno.pdf");
    QString relatorio;
    impressao.relatorio = &relatorio;
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { Tecla(editor, Qt::Key_F8); }, impressao), 1);
    EXPECT_EQ(relatorio, "rpEtiquetasProd");
    EXPECT_EQ(dm->qrImpressao->Active(), false);
    EXPECT_FALSE(dm->db_Impressao->Connected());
    const QString texto = TextoPdf(impressao.pdf);
    for (const char* esperado : {"Referência:", "Localização:", "Uni. med.:", "Ref. Básica:", "Peso Bruto:", "Peso Líq.:",
                                 "Preço de venda:", "Preço unit.:", "ETQ-CAFE", "ETQB-CAFE", "CAFE TORRADO 500G", "$12,00",
                                 "ETQ-FEIJAO", "$8,00", "RUA 3, PRAT 2"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("ETQ-CAFE")), 3);
    EXPECT_EQ(texto.count(QStringLiteral("ETQ-FEIJAO")), 2);
    const QImage pagina = PrimeiraPaginaPdf(impressao.pdf);
    EXPECT_FALSE(pagina.isNull());

    // A format with a template in the report folder (set without a trailing separator).
    TRBModelo modelo;
    modelo.nome = QStringLiteral("Gôndola");
    TRBElemento texto1 = ElementoRelatorio(TRBTipoElemento::Texto, 0, 40, QStringLiteral("MODELO GONDOLA"));
    TRBElemento ref = ElementoRelatorio(TRBTipoElemento::Campo, 40, 40, QString(), QStringLiteral("REFPRO"));
    TRBElemento unit = ElementoRelatorio(TRBTipoElemento::Campo, 80, 30, QString(), QStringLiteral("VLRUNT"), QStringLiteral("#,##0.00"));
    modelo.bandas << BandaRelatorio(TRBTipoBanda::Detalhe, 6, {texto1, ref, unit});
    QDir(pasta->path()).mkpath(QStringLiteral("rel/ETIQUETAS"));
    modelo.Salva(QDir(pasta->path()).filePath("rel/ETIQUETAS/TESTE.rtm"));
    Executa(QStringLiteral("UPDATE ZV_CFG SET RBPATH = '%1'; UPDATE TD_ETI SET RBFILE = 'ETIQUETAS\\TESTE.rtm' WHERE CODTAB = 1")
                .arg(QDir(pasta->path()).filePath("rel")));
    EscolheFormato(1);
    impressao.pdf = QDir(pasta->path()).filePath("modelo.pdf");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprime->click(); }, impressao), 1);
    const QString texto2 = TextoPdf(impressao.pdf);
    EXPECT_EQ(texto2.count(QStringLiteral("MODELO GONDOLA")), 5) << texto2.toStdString();
    // The coffee's pack price: 12.00 over a factor of 6; the beans, typed by hand, have none.
    EXPECT_EQ(texto2.count(QStringLiteral("2,00")), 3) << texto2.toStdString();
    EXPECT_FALSE(texto2.contains(QStringLiteral("8,00"))) << texto2.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("MODELO GONDOLA")));
}

// The detailed display by its button: four columns hidden, the grid 327 pixels high, the
// panel's line and its division captions following the row moved to with the arrow keys.
TEST_F(Etiquetas, ExibicaoDetalhadaSegueALinha)
{
    Seleciona(seCadastro);
    SomenteDemo();
    Escolhe(janela->cb_Ordena, janela->cb_Ordena->findData(1));
    Pesquisa();
    ASSERT_EQ(dm->DinProduto->RecordCount(), 3);
    TZGrade* g = janela->grdProduto;
    EXPECT_EQ(janela->btZoom->toolTip(), QStringLiteral("Ativar exibição detalhada"));
    EXPECT_FALSE(janela->pnProduto->isVisible());
    const auto linhaDoPainel = [this] {
        QStringList r;
        for (int c = 0; c < 3; ++c)
            r << (janela->gdProduto->item(0, c) ? janela->gdProduto->item(0, c)->text() : QString());
        for (int c = 3; c < 5; ++c)
            r << janela->gdProduto->horizontalHeaderItem(c)->text();
        return r;
    };

    janela->btZoom->click();
    EXPECT_TRUE(janela->btZoom->isChecked());
    EXPECT_EQ(janela->btZoom->toolTip(), QStringLiteral("Desativa exibição detalhada"));
    EXPECT_TRUE(janela->pnProduto->isVisible());
    EXPECT_EQ(g->height(), 327);
    for (const char* campo : {"DESMAT", "ESPMAT", "NOMDIV", "NOMSUB"})
        EXPECT_FALSE(Celula(g, 0, QString::fromLatin1(campo)).isValid()) << campo;
    EXPECT_EQ(linhaDoPainel(), (QStringList{"ETQ ACUCAR", "CRISTAL 1KG", "KG", "UNICA", "UNICO"}));
    ClicaCelula(g, Celula(g, 0, QStringLiteral("REFPRO")));
    Tecla(g, Qt::Key_Down);
    EXPECT_EQ(linhaDoPainel(), (QStringList{"ETQ CAFE", "TORRADO 500G", "PC", "UNICA", "UNICO"}));
    Tecla(g, Qt::Key_Down);
    EXPECT_EQ(linhaDoPainel(), (QStringList{"ETQ FEIJAO", "PRETO 1KG", "PC", "UNICA", "UNICO"}));
    Tecla(g, Qt::Key_Up);
    EXPECT_EQ(linhaDoPainel().first(), "ETQ CAFE");

    // Off: the columns back, the panel hidden, the grid free to grow.
    janela->btZoom->click();
    EXPECT_FALSE(janela->btZoom->isChecked());
    EXPECT_EQ(janela->btZoom->toolTip(), QStringLiteral("Ativa exibição detalhada"));
    EXPECT_FALSE(janela->pnProduto->isVisible());
    EXPECT_EQ(g->maximumHeight(), QWIDGETSIZE_MAX);
    for (const char* campo : {"DESMAT", "ESPMAT", "NOMDIV", "NOMSUB"})
        EXPECT_TRUE(Celula(g, 0, QString::fromLatin1(campo)).isValid()) << campo;
    // Moving with the display off leaves the panel's line alone.
    Tecla(g, Qt::Key_Down);
    EXPECT_EQ(linhaDoPainel().first(), "ETQ CAFE");
}

// Each label prints the characterisations of its own product: the characterisation queries
// follow the print list as the report moves through it.
TEST_F(Etiquetas, CaracterizacoesSeguemAEtiquetaImpressa)
{
    Executa(QStringLiteral(
        "INSERT INTO TD_CRT (CODTAB, DESCRT, USODET, ORDCRT) VALUES (87001, 'SABOR', 'P', 1);"
        "INSERT INTO ZV_CRTXPRO (FILMAT, CODMAT, CODCRT, USODET, DESCRT) VALUES"
        " ('001', '087001', 87001, 'P', 'SABOR FORTE'), ('001', '087005', 87001, 'P', 'SABOR CASEIRO')"));
    // The declared characterisations are read when the window opens.
    AbreJanela();

    // A label of the reference with a sub-report over the product's characterisations.
    TRBModelo modelo;
    modelo.nome = QStringLiteral("Caracterização");
    TRBElemento sub = ElementoRelatorio(TRBTipoElemento::SubRelatorio, 60, 80, QString());
    sub.pipeline = QStringLiteral("pl_CaracterizacaoPro");
    sub.modelo = std::make_shared<TRBModelo>();
    sub.modelo->bandas = {BandaRelatorio(TRBTipoBanda::Detalhe, 6, {ElementoRelatorio(TRBTipoElemento::Campo, 0, 80, QString(), QStringLiteral("SABOR"))})};
    modelo.bandas << BandaRelatorio(TRBTipoBanda::Detalhe, 8,
                                    {ElementoRelatorio(TRBTipoElemento::Campo, 0, 50, QString(), QStringLiteral("REFPRO")), sub});
    QDir(pasta->path()).mkpath(QStringLiteral("rel/ETIQUETAS"));
    modelo.Salva(QDir(pasta->path()).filePath("rel/ETIQUETAS/CRT.rtm"));
    Executa(QStringLiteral("UPDATE ZV_CFG SET RBPATH = '%1'; UPDATE TD_ETI SET RBFILE = 'ETIQUETAS\\CRT.rtm' WHERE CODTAB = 1")
                .arg(QDir(pasta->path()).filePath("rel")));

    // Sugar (none), coffee and beans, two labels each.
    Seleciona(seCadastro);
    SomenteDemo();
    DigitaNumero(janela->QtdInformada, 2);
    Escolhe(janela->cb_Ordena, janela->cb_Ordena->findData(1));
    Pesquisa();
    ASSERT_EQ(dm->DinProduto->RecordCount(), 3);
    EscolheFormato(1);
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta->path()).filePath("caracterizacao.pdf");
    ASSERT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprime->click(); }, impressao), 1);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    QStringList linhas;
    for (const QString& l : TextoPdf(impressao.pdf).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            linhas << l.simplified();
    EXPECT_EQ(linhas, (QStringList{"7893000870020", "7893000870020", "ETQ-CAFE", "SABOR FORTE", "ETQ-CAFE", "SABOR FORTE",
                                   "ETQ-FEIJAO", "SABOR CASEIRO", "ETQ-FEIJAO", "SABOR CASEIRO"}));
    EXPECT_FALSE(dm->db_Impressao->Connected());
}

TEST_F(Etiquetas, ConexaoDeImpressaoFechadaAposFalha)
{
    Seleciona(seCadastro);
    SomenteDemo();
    Pesquisa();
    Executa(QStringLiteral("UPDATE ZV_CFG SET RBPATH = '%1'; UPDATE TD_ETI SET RBFILE = 'NAO_EXISTE.rtm' WHERE CODTAB = 1")
                .arg(pasta->path()));
    EscolheFormato(1);
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta->path()).filePath("falha.pdf");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprime->click(); }, impressao), -1);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro: ")) << mensagens[0].toStdString();
    EXPECT_FALSE(dm->db_Impressao->Connected());
    // The list is still there and prints with another format.
    EXPECT_TRUE(janela->EtiquetasMostradas());
    EscolheFormato(0);
    impressao.pdf = QDir(pasta->path()).filePath("depois.pdf");
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->btImprime->click(); }, impressao), 1);
    EXPECT_FALSE(dm->db_Impressao->Connected());
}

TEST_F(Etiquetas, CodigosDigitadosSaoCompletados)
{
    Seleciona(seVenda);
    ClicaAba(janela->nb_Filtros, janela->pgOutros);
    DigitaESai(janela->ed_NumEcf, QStringLiteral("12"));
    EXPECT_EQ(janela->ed_NumEcf->text(), " 12");
    DigitaESai(janela->ed_NumNot, QStringLiteral("8701"));
    EXPECT_EQ(janela->ed_NumNot->text(), "  8701");
    Seleciona(seCompra);
    DigitaESai(janela->ed_com_NumNot, QStringLiteral("1234"));
    EXPECT_EQ(janela->ed_com_NumNot->text(), "     1234");
    DigitaESai(janela->ed_com_SubSer, QStringLiteral("7"));
    EXPECT_EQ(janela->ed_com_SubSer->text(), "  7");
}

TEST(RegrasEtiquetas, CompletaQuantidadeECaminho)
{
    EXPECT_EQ(CompletaCodigo(QStringLiteral(" 12 "), 3), " 12");
    EXPECT_EQ(CompletaCodigo(QStringLiteral("1234"), 9), "     1234");
    EXPECT_EQ(CompletaNumeroDav(QStringLiteral("123")), "00000123");
    EXPECT_EQ(CompletaNumeroDav(QStringLiteral("AB12345678")), "12345678");
    EXPECT_EQ(QuantidadeInteira(QVariant(2.9)), 2);
    EXPECT_EQ(QuantidadeInteira(QVariant(QStringLiteral("3,5"))), 3);
    EXPECT_EQ(QuantidadeInteira(QVariant(-1)), -1);
    EXPECT_EQ(QuantidadeInteira(QVariant()), 0);
    EXPECT_EQ(CaminhoModeloEtiqueta(QStringLiteral("/rel"), QStringLiteral("ETIQUETAS\\A.rtm")), "/rel/ETIQUETAS/A.rtm");
    EXPECT_EQ(CaminhoModeloEtiqueta(QStringLiteral("/rel/"), QStringLiteral("A.rtm")), "/rel/A.rtm");
    EXPECT_EQ(OrdemEtiquetas(seVenda, 2), "");
    EXPECT_EQ(OrdemEtiquetas(seDav, 2), " ORDER BY NUMITE, DESMAT, ESPMAT");
    // The demo format's template is one the report layer reads.
    const TRBModelo demo = TRBModelo::Carrega(QStringLiteral(ZV_RELATORIOS_ESTOQUE "/ETIQUETAS/ETQ_GONDOLA.rtm"));
    EXPECT_FALSE(demo.bandas.isEmpty());
    TFiltroEtiquetas f;
    f.selecao = seCadastro;
    EXPECT_TRUE(SemFiltroCadastro(f));
    f.validade = QStringLiteral(" AND (1 = 1)");
    EXPECT_TRUE(SemFiltroCadastro(f));
    f.refBas = QStringLiteral("X");
    EXPECT_FALSE(SemFiltroCadastro(f));
}

} // namespace
