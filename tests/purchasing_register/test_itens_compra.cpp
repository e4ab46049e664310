// The products grid of the purchase register as a buyer uses it on a new purchase: a
// reference typed into its cell and the cell left, the multi-selection of the grade search,
// the cell's button; the refusals with their messages and the rows they remove or restore;
// the NCM typed and searched; the CFOP lists filtered by the states; the column layout, the
// per-row locks and the colours read back from the grid.
#include "ZVCGrade.h"
#include "ZVDCDCOM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCOM.h"
#include "ZVFLCGRA.h"
#include "ZVFDigitacaoAtacado.h"
#include "ZVFPedCompra.h"
#include "ZVTestDb.h"
#include "ZVTesteRegistroCompra.h"
#include "ZVTesteControles.h"
#include "ZVTesteSeletorNCM.h"
#include "ZVUDataSet.h"
#include "ZVUDataHora.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGERDatas.h"
#include "ZVULocalizaNCM.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

using namespace ZVControles;

namespace {

void Permissoes(std::initializer_list<int> numeros)
{
    PermissoesSessao.fill(false);
    for (int n : numeros)
        PermissoesSessao[n - 1] = true;
}

const QString PerguntaXml = QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?");

class ItensCompra : public TesteRegistroCompra {
protected:
    void SetUp() override
    {
        mensagens.clear();
        respostas.clear();
        respostas[PerguntaXml] = idNo;
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            if (m.tipo < 3)
                return int(idOK);
            return respostas.value(m.mensagem, int(idYes));
        });
        // A search nobody scripted is cancelled, and noted.
        DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
            dialogos << QString::fromLatin1(d.metaObject()->className());
            d.reject();
        });
        IniciaSessaoCompra({35, 39, 259});
        // What happens around the save is tested here; its checks have their own suite.
        DefineValidacaoCompra([](TfrmRegCompras&) { return true; });
        dm = std::make_unique<TdmRegCompras>(nullptr, Conexao(), Conexao());
    }
    void TearDown() override
    {
        // The window is left without saving: a save hook of the test (its captures are gone
        // now) is not run, and a refused close would leave the window alive after its data
        // module.
        DefineGravacaoCompra(nullptr);
        if (janela) {
            respostas[QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?")] = idNo;
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(janela.isNull()) << "the window did not close";
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        DefineValidacaoCompra(nullptr);
    }
    // The window on a new purchase of the supplier 001/   401, note 1/950, typed as the
    // buyer types the keys; the products tab in front.
    void NovaCompra(const char* numero = "950", bool fichaProdutos = true)
    {
        AbreJanela();
        ASSERT_NO_FATAL_FAILURE(DigitaChaves(numero));
        if (fichaProdutos)
            janela->Fichario->setCurrentWidget(janela->FichaProdutos);
        QApplication::processEvents();
        mensagens.clear();
        dialogos.clear();
    }
    TZQuery* Itens() const { return dm->qr_Produto; }
    QString Txt(const char* campo) const { return Itens()->FieldByName(QString::fromLatin1(campo)).AsString(); }
    QStringList Coluna(const char* campo) const
    {
        QStringList l;
        const int c = Itens()->IndiceCampo(QString::fromLatin1(campo));
        for (int r = 0; r < Itens()->RecordCount(); ++r)
            l << Itens()->ValorLinha(r, c).toString();
        return l;
    }
    // A new row through the include command (an empty row is reused), the reference typed
    // into its cell and the cell left with Tab.
    void DigitaReferencia(const QString& texto)
    {
        if (Itens()->IsEmpty() || !Txt("REFPRO").isEmpty())
            janela->btIncluiItem->click();
        DigitaNaCelula(Itens()->RecNo() - 1, "REFPRO", texto);
    }
    void DigitaNaCelula(int linha, const char* campo, const QString& texto)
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
        SaiDaCelula(editor);
    }
    // The cell's value taken in as leaving it does, and Tab to the next cell.
    void SaiDaCelula(QWidget* editor)
    {
        ConfirmaCelula(janela->gd_Produtos, editor);
        Tecla(janela->gd_Produtos, Qt::Key_Tab);
    }
    // The cell's list editor opened and one of its entries chosen (the cell then left).
    QStringList ItensDaLista(int linha, const char* campo)
    {
        QWidget* editor = EditaCelula(janela->gd_Produtos, linha, QString::fromLatin1(campo));
        auto* c = qobject_cast<QComboBox*>(editor);
        QStringList l;
        for (int i = 0; c && i < c->count(); ++i)
            l << c->itemText(i);
        if (editor)
            ConfirmaCelula(janela->gd_Produtos, editor);
        return l;
    }
    void EscolheNaLista(int linha, const char* campo, const QString& inicio)
    {
        TZGrade* g = janela->gd_Produtos;
        QWidget* editor = EditaCelula(g, linha, QString::fromLatin1(campo));
        auto* c = qobject_cast<QComboBox*>(editor);
        ASSERT_NE(c, nullptr) << campo;
        int k = -1;
        for (int i = 0; i < c->count() && k < 0; ++i)
            if (c->itemText(i).startsWith(inicio))
                k = i;
        ASSERT_GE(k, 0) << inicio.toStdString();
        Escolhe(c, k);
        ConfirmaCelula(g, c);
    }
    QColor FundoCelula(int linha, const char* campo)
    {
        return Celula(janela->gd_Produtos, linha, QString::fromLatin1(campo)).data(Qt::BackgroundRole).value<QColor>();
    }
    // The tab of a page clicked on its tab bar.
    // The products tab brought to front as the buyer does: the note's net value typed first
    // (the items wait for it), then the tab clicked.
    void MostraFichaProdutos()
    {
        if (Txt(dm->qrDin_Compra, "VLRLIQ").isEmpty() || dm->qrDin_Compra->FieldByName("VLRLIQ").AsFloat() == 0) {
            ClicaAba(janela->pcNegocios, janela->tsTotais);
            janela->edValorLiq->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            janela->edValorLiq->selectAll();
            Teclas(janela->edValorLiq, QStringLiteral("100,00"));
            Tecla(janela->edValorLiq, Qt::Key_Tab);
        }
        ClicaAba(janela->Fichario, janela->FichaProdutos);
        ASSERT_EQ(janela->Fichario->currentWidget(), janela->FichaProdutos) << mensagens.join('|').toStdString();
        ASSERT_TRUE(janela->gd_Produtos->isVisible());
    }
    static QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
    static QColor Papel(QPalette::ColorRole r) { return QApplication::palette().color(r); }

    QStringList dialogos;
};

} // namespace

// A reference typed into the cell fills the row when the cell is left; leaving it again
// unchanged searches nothing; a reference still in the cell when F12 is pressed is filled
// before the save runs.
TEST_F(ItensCompra, ReferenciaDigitadaPreencheALinha)
{
    NovaCompra();
    DigitaReferencia("RC857");
    ASSERT_EQ(Itens()->RecordCount(), 1) << (mensagens + dialogos).join('|').toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('|').toStdString();
    struct Campo {
        const char *nome, *valor;
    } campos[] = {{"REFPRO", "RC857"},    {"OLDREFPRO", "RC857"}, {"CODBUS", "RC857"},      {"NUMITE", "1"},
                  {"FILMAT", "001"},      {"CODMAT", "  857"},    {"DESMAT", "REGCOMP CANETA"}, {"ESPMAT", "AZUL"},
                  {"CODNCM", "96081000"}, {"OLD_CODNCM", "96081000"}, {"SITPIS", "50"},     {"SITCOF", "50"},
                  {"EXISTE_PXF", "T"},    {"USALOT", "F"},        {"REDITEDIF", "10"},      {"CMEDCOM", "UN"}};
    for (const Campo& c : campos)
        EXPECT_EQ(Txt(c.nome).toStdString(), c.valor) << c.nome;
    EXPECT_EQ(*janela->ReferenciasInformadas, QStringList{"RC857"});
    EXPECT_DOUBLE_EQ(Itens()->FieldByName("PESBRU").AsFloat(), 0.02);

    // Left again without a change: no search, no question.
    SaiDaCelula(EditaCelula(janela->gd_Produtos, 0, "REFPRO"));
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();

}

// A reference typed and F12 pressed with the cell still open: the save sees it filled.
TEST_F(ItensCompra, ReferenciaAbertaResolvidaAntesDeGravar)
{
    NovaCompra();
    DigitaReferencia("RC857");
    QStringList naGravacao;
    DefineGravacaoCompra([&](TfrmRegCompras&) {
        naGravacao = Coluna("DESMAT");
        return 0;
    });
    janela->btIncluiItem->click();
    QWidget* editor = EditaCelula(janela->gd_Produtos, 1, "REFPRO");
    auto* ed = editor->findChild<QLineEdit*>();
    ASSERT_NE(ed, nullptr);
    Teclas(ed, "RC858");
    Tecla(ed, Qt::Key_F12);
    EXPECT_EQ(naGravacao, (QStringList{"REGCOMP CANETA", "REGCOMP TINTA"})) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna("NUMITE"), (QStringList{"1", "2"}));
}

// The window closed (the title bar's close) while a cell editor is still open, with text
// typed and not taken in: it closes at once when the buyer does not save, nothing is saved,
// and the editor goes with it.
TEST_F(ItensCompra, FechaComCelulaAberta)
{
    int gravacoes = 0;
    DefineGravacaoCompra([&gravacoes](TfrmRegCompras&) { return ++gravacoes, 0; });
    respostas[QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?")] = idNo;
    for (const char* campo : {"REFPRO", "CODNCM", "PERDES_TOT", "DESCFO"}) {
        SCOPED_TRACE(campo);
        NovaCompra();
        DigitaReferencia("RC857");
        if (QString::fromLatin1(campo) != QLatin1String("REFPRO"))
            ASSERT_EQ(Txt("DESMAT"), "REGCOMP CANETA") << mensagens.join('|').toStdString();
        else
            janela->btIncluiItem->click();
        const int linha = Itens()->RecNo() - 1;
        QWidget* editor = EditaCelula(janela->gd_Produtos, linha, QString::fromLatin1(campo));
        ASSERT_NE(editor, nullptr);
        QPointer<QWidget> vivo(editor);
        if (auto* ed = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>())
            Teclas(ed, QStringLiteral("96"));
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(janela.isNull());
        EXPECT_TRUE(vivo.isNull());
    }
    EXPECT_EQ(gravacoes, 0);
    // The program goes on: a new window works as before.
    NovaCompra();
    DigitaReferencia("RC858");
    EXPECT_EQ(Coluna("REFPRO"), QStringList{"RC858"}) << mensagens.join('|').toStdString();
}

// Each refusal gives its message and removes the row, or gives the row its previous
// reference back (a service); the repeated reference asks, and No removes the new row.
TEST_F(ItensCompra, RecusasDaReferenciaDigitada)
{
    NovaCompra();
    DigitaReferencia("RC857");
    ASSERT_EQ(Itens()->RecordCount(), 1);
    struct Caso {
        const char* referencia;
        QString mensagem;
        int linhas;
        int permissoes;
    } casos[] = {
        {"AUX", "Aviso: A refência informada é do \"Produto Auxiliar de Uso interno\". Este produto não pode ser alterado.", 1, 0},
        {"RC860", "Aviso: Esse Produto não pode ser comprado nessa Filial.", 1, 0},
        {"RC862", "Aviso: Não é possível inserir produtos que sejam headers de Kits", 1, 0},
        {"XYZ-NADA", "Aviso: Nenhum produto foi encontrado com este código!", 1, 0},
        {"RC857", "Confirmação: Este item já foi informado RC857. Deseja Repeti-lo? ", 1, 0},
        {"RC858", "Aviso: Usuário não tem permissão para registrar um item de compra que não esteja vinculado a um pedido.", 1, 259},
    };
    respostas[QStringLiteral("Este item já foi informado RC857. Deseja Repeti-lo? ")] = idNo;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.referencia);
        mensagens.clear();
        janela->btIncluiItem->click();
        ASSERT_EQ(Itens()->RecordCount(), 2);
        if (c.permissoes)
            Permissoes({35, 39});
        DigitaNaCelula(1, "REFPRO", QString::fromLatin1(c.referencia));
        Permissoes({35, 39, 259});
        ASSERT_FALSE(mensagens.isEmpty());
        EXPECT_EQ(mensagens.first(), c.mensagem) << mensagens.join('|').toStdString();
        EXPECT_EQ(Itens()->RecordCount(), c.linhas) << mensagens.join('|').toStdString();
        EXPECT_EQ(Coluna("REFPRO"), QStringList{"RC857"});
    }
    // A service typed over a filled row: the row keeps its reference, no rule ran.
    mensagens.clear();
    DigitaNaCelula(0, "REFPRO", "SRV-AR");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não é permitido a inclusão de serviços na guia de Produtos"});
    EXPECT_EQ(Coluna("REFPRO"), QStringList{"RC857"});
    EXPECT_EQ(Txt("DESMAT"), "REGCOMP CANETA");
    // The same on a new row leaves it empty, still there to be typed.
    mensagens.clear();
    janela->btIncluiItem->click();
    DigitaNaCelula(1, "REFPRO", "SRV-AR");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Não é permitido a inclusão de serviços na guia de Produtos"});
    EXPECT_EQ(Coluna("REFPRO"), (QStringList{"RC857", ""}));
    // The include command on that empty row does nothing.
    janela->btIncluiItem->click();
    EXPECT_EQ(Itens()->RecordCount(), 2);
}

// An empty reference left opens the multi-selection: the ticked items fill rows in order;
// the one the branch does not buy goes, alone; a kit header ends the selection there.
TEST_F(ItensCompra, SelecaoMultiplaPreencheLinhas)
{
    NovaCompra();
    // The references ticked, in the order of the search's rows (the order of the list).
    QStringList ordem;
    const auto seleciona = [&](const QStringList& referencias) {
        DefineRoteiroPesquisas([&ordem, referencias](TfrmAchaBase& d) {
            if (!qobject_cast<TfrmAchaGra*>(&d)) {
                d.reject();
                return;
            }
            d.Digita("edGradeInicia", "REGCOMP");
            d.Tecla(Qt::Key_F4);
            TZQuery* r = d.Grade()->DataSet();
            ordem.clear();
            for (int i = 0; i < r->RecordCount(); ++i) {
                const QString ref = r->ValorLinha(i, r->IndiceCampo("REFPRO")).toString();
                if (referencias.contains(ref)) {
                    d.EscolheLinha(i);
                    d.Tecla(Qt::Key_Space);
                    ordem << ref;
                }
            }
            d.Tecla(Qt::Key_F12);
        });
    };
    seleciona({"RC857", "RC860", "RC858"});
    janela->btIncluiItem->click();
    DigitaNaCelula(0, "REFPRO", QString());
    EXPECT_EQ(mensagens, QStringList{"Aviso: Esse Produto não pode ser comprado nessa Filial."});
    QStringList refs = Coluna("REFPRO");
    refs.sort();
    EXPECT_EQ(refs, (QStringList{"RC857", "RC858"})) << "only the refused item's row went";
    EXPECT_EQ(Coluna("NUMITE").size(), 2);
    EXPECT_EQ(Itens()->State(), TZDataSetState::dsBrowse);

    // A kit header in the selection: its warning, and what follows it is not inserted.
    mensagens.clear();
    seleciona({"RC859", "RC862", "RC861"});
    janela->btIncluiItem->click();
    DigitaNaCelula(2, "REFPRO", QString());
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens.first(), "Aviso: Não é possível inserir produtos que sejam headers de Kits");
    ASSERT_EQ(ordem.size(), 3);
    refs = Coluna("REFPRO");
    const int kit = ordem.indexOf("RC862");
    for (int i = 0; i < ordem.size(); ++i)
        EXPECT_EQ(refs.contains(ordem[i]), i < kit) << ordem[i].toStdString() << ": the selection stops at the kit header";

    // The cell's button: a reference already in the purchase asks, and No ends the entry.
    mensagens.clear();
    respostas[QStringLiteral("Este Produto já foi informado RC857. Deseja repeti-lo? ")] = idNo;
    seleciona({"RC857"});
    janela->btIncluiItem->click();
    const int antes = Itens()->RecordCount();
    QWidget* editor = EditaCelula(janela->gd_Produtos, Itens()->RecNo() - 1, "REFPRO");
    auto* botao = editor->findChild<QToolButton*>("botao");
    ASSERT_NE(botao, nullptr);
    botao->click();
    QApplication::processEvents();
    EXPECT_EQ(mensagens, QStringList{"Confirmação: Este Produto já foi informado RC857. Deseja repeti-lo? "});
    EXPECT_EQ(Itens()->RecordCount(), antes - 1) << "the new row went";

    // Nothing ticked: the message, and the row typed goes.
    mensagens.clear();
    DefineRoteiroPesquisas([](TfrmAchaBase& d) { d.reject(); });
    janela->btIncluiItem->click();
    const int comVazia = Itens()->RecordCount();
    DigitaNaCelula(comVazia - 1, "REFPRO", QString());
    EXPECT_EQ(mensagens, QStringList{"Aviso: Nenhum Produto foi selecionado."});
    EXPECT_EQ(Itens()->RecordCount(), comVazia - 1);
}

// Deleting a row renumbers the rest and forgets its reference.
TEST_F(ItensCompra, ExclusaoRenumera)
{
    NovaCompra();
    for (const char* r : {"RC857", "RC858", "RC859"})
        DigitaReferencia(QString::fromLatin1(r));
    ASSERT_EQ(Coluna("REFPRO"), (QStringList{"RC857", "RC858", "RC859"})) << mensagens.join('|').toStdString();
    ClicaCelula(janela->gd_Produtos, Celula(janela->gd_Produtos, 1, "DESMAT"));
    janela->btExcluiItem->click();
    EXPECT_EQ(Coluna("REFPRO"), (QStringList{"RC857", "RC859"}));
    EXPECT_EQ(Coluna("NUMITE"), (QStringList{"1", "2"}));
    EXPECT_EQ(*janela->ReferenciasInformadas, (QStringList{"RC857", "RC859"}));
}

// A buyer without the right to items outside an order crosses the reference cell of a row
// already filled: the row stays, nothing is said; a reference typed over it is refused.
TEST_F(ItensCompra, SemPermissaoCruzaReferenciaPreenchida)
{
    NovaCompra();
    DigitaReferencia("RC857");
    DigitaReferencia("RC858");
    ASSERT_EQ(Coluna("REFPRO"), (QStringList{"RC857", "RC858"})) << mensagens.join('|').toStdString();
    Permissoes({35, 39});
    mensagens.clear();
    for (int linha : {0, 1, 0}) {
        SaiDaCelula(EditaCelula(janela->gd_Produtos, linha, "REFPRO"));
        ClicaCelula(janela->gd_Produtos, Celula(janela->gd_Produtos, 1 - linha, "REFPRO"));
    }
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna("REFPRO"), (QStringList{"RC857", "RC858"}));
    DigitaNaCelula(0, "REFPRO", "RC859");
    EXPECT_EQ(mensagens, QStringList{"Aviso: Usuário não tem permissão para registrar um item de compra que não esteja vinculado a um pedido."});
    EXPECT_EQ(Coluna("REFPRO"), QStringList{"RC858"});
}

// The NCM typed into its cell is checked; the search takes only a code of 8 or 2 digits.
TEST_F(ItensCompra, NCMDigitadoEPesquisado)
{
    NovaCompra();
    DigitaReferencia("RC857");
    struct Caso {
        const char* codigo;
        QString mensagem;
        const char* fica;
    } casos[] = {{"1234567", "Aviso: Código Inválido.", ""},
                 {"12345678", "Aviso: Código Inválido", ""},
                 {"96089999", "Aviso: Este código está desativado.", ""},
                 {"96", "", "96"},
                 {"96081000", "", "96081000"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        mensagens.clear();
        DigitaNaCelula(0, "CODNCM", QString::fromLatin1(c.codigo));
        EXPECT_EQ(mensagens.join('|'), c.mensagem);
        EXPECT_EQ(Txt("CODNCM"), c.fica);
    }
    // The search through the NCM picker, its mode from the cell's code: a heading row and a
    // deactivated code are refused by the picker and leave the code; a full code is taken in
    // complete mode, a chapter in genre mode.
    TModoPesquisaNCM modo = TModoPesquisaNCM::Genero;
    const auto pesquisa = [&](const char* cabecalho, const char* codigo) {
        ZVSeletorNCM::Responde([&modo, cabecalho, codigo](TfrmNCM& f) {
            modo = f.Modo();
            if (modo == TModoPesquisaNCM::Genero)
                ZVSeletorNCM::EscolheGenero(f, codigo);
            else
                ZVSeletorNCM::EscolheCodigo(f, cabecalho, codigo);
        });
        QWidget* editor = EditaCelula(janela->gd_Produtos, 0, "CODNCM");
        editor->findChild<QToolButton*>("botao")->click();
        QApplication::processEvents();
    };
    struct Pesquisa {
        const char* cabecalho;
        const char* codigo;
        TModoPesquisaNCM modo;
        QString mensagem;
        const char* fica;
    } pesquisas[] = {{"9608", "9608", TModoPesquisaNCM::Completo, "Aviso: Código Inválido!", "96081000"},
                     {"9608", "96089999", TModoPesquisaNCM::Completo, "Aviso: Este código está desativado!", "96081000"},
                     {"2201", "22011000", TModoPesquisaNCM::Completo, "", "22011000"}};
    for (const Pesquisa& p : pesquisas) {
        SCOPED_TRACE(p.codigo);
        mensagens.clear();
        pesquisa(p.cabecalho, p.codigo);
        EXPECT_EQ(modo, p.modo);
        EXPECT_EQ(mensagens.join('|'), p.mensagem);
        EXPECT_EQ(Txt("CODNCM"), p.fica);
    }
    DigitaNaCelula(0, "CODNCM", "96");
    pesquisa("", "22");
    EXPECT_EQ(modo, TModoPesquisaNCM::Genero);
    EXPECT_EQ(Txt("CODNCM"), "22");
}

// The CFOP lists follow the states of branch and note; a chosen item CFOP that gives
// credit with a crediting PIS CST leaves NATBCC open, another CST closes it.
TEST_F(ItensCompra, CFOPFiltradoPelosEstadosENATBCC)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("INSERT INTO zelvar.TD_CFO (CODTAB, CODCFO, DESCFO, CFOATI) VALUES"
                                                    " (857, '2102', '2102 - Compra de outro estado', 'T'),"
                                                    " (858, '3102', '3102 - Importação', 'T'),"
                                                    " (859, '1556', '1556 - Uso e consumo', 'T')"));
    NovaCompra();
    DigitaReferencia("RC857");
    ASSERT_EQ(Txt("SITPIS"), "50");
    EXPECT_EQ(UFFilial, "SP");
    // The note from Paraná: the item's list drops down with the codes from another state.
    EscolheUF("PR");
    QStringList codigos;
    for (const QString& l : ItensDaLista(0, "DESCFO"))
        codigos << l.left(4);
    EXPECT_EQ(janela->FiltroCFOPItens, "INICIAL_CFOP = '2'");
    EXPECT_EQ(codigos, QStringList{"2102"});
    EscolheNaLista(0, "DESCFO", "2102");
    EXPECT_EQ(Txt("CFOCOD"), "2102");
    EXPECT_EQ(Txt("CODCFO"), "857");
    EXPECT_EQ(Txt("CFOP_GERACREDITO"), "T");
    // A crediting CFOP with PIS CST 50: NATBCC open, and drawn so.
    EXPECT_FALSE(Itens()->FieldByName("NATBCC").ReadOnly);
    EXPECT_EQ(FundoCelula(0, "NATBCC"), Papel(QPalette::ToolTipBase));
    // CSTs without credit close it.
    EscolheNaLista(0, "SITPIS", "70");
    EscolheNaLista(0, "SITCOF", "70");
    EXPECT_EQ(Txt("SITPIS"), "70");
    EXPECT_EQ(Txt("SITCOF"), "70");
    EXPECT_TRUE(Itens()->FieldByName("NATBCC").ReadOnly);
    EXPECT_TRUE(Txt("NATBCC").isEmpty());
    EXPECT_EQ(FundoCelula(0, "NATBCC"), Papel(QPalette::Button));

    // The header's list drops down (a click on it) with the codes from another state too.
    QMouseEvent aperta(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(janela->DBNATURE, &aperta);
    QApplication::processEvents();
    EXPECT_EQ(janela->FiltroCFOP, "INICIAL_CFOP = '2'");
    QStringList cabecalho;
    for (int i = 0; i < janela->DBNATURE->count(); ++i)
        cabecalho << janela->DBNATURE->itemText(i).left(4);
    EXPECT_EQ(cabecalho, QStringList{"2102"});
    janela->DBNATURE->hidePopup();
}

// The grid's layout on a branch without pass-through columns, the column locks after an
// item is filled, the per-row locks that follow the CST, the PIS CST and the origin, and the
// colours read back from the grid; a picture of the grid is kept for a person to look at.
TEST_F(ItensCompra, ColunasTravasECoresDaGrade)
{
    NovaCompra();
    TZGrade* g = janela->gd_Produtos;
    QStringList campos, grupos;
    for (const QString& linha : g->Selected()) {
        campos << linha.section('\t', 0, 0).toUpper();
        grupos << linha.section('\t', 4, 4);
    }
    EXPECT_EQ(campos.size(), 95) << "the five gross and pass-through columns are out";
    EXPECT_EQ(campos.mid(0, 6), (QStringList{"VIRTUAL", "NUMITE", "SITMOV", "REFPRO", "DESMAT", "ESPMAT"}));
    EXPECT_EQ(campos.last(), "VLRFCP_RET");
    for (const char* fora : {"VLRBRU_UNI", "VLRBRU_TOT", "VLRDES", "PERDES_BRU", "REPASE"})
        EXPECT_FALSE(campos.contains(fora)) << fora;
    EXPECT_EQ(grupos[campos.indexOf("VLRUNI")], "Valor Líquido");
    EXPECT_EQ(grupos[campos.indexOf("CODCSTDIF")], "Impostos na Visão da Empresa");
    EXPECT_EQ(grupos[campos.indexOf("BASFCP")], "Fundo de Combate à Pobreza (FCP)");
    EXPECT_EQ(g->Selected()[campos.indexOf("QTDMOV")].section('\t', 2, 2), " Quantidade~ Movimentada ");
    EXPECT_TRUE(g->TemRodape());
    for (const char* c : {"REFPRO", "DESCFO", "PERDES_TOT", "DESORI", "CODCST", "CODCSTDIF", "DESDOM", "SITPIS", "SITCOF",
                          "SITIPI", "CODNCM", "NATBCC"})
        EXPECT_NE(g->EditorColuna(c), nullptr) << c;
    QStringList ipi;
    for (const QString& t : g->EditorColuna("SITIPI")->itens)
        ipi << t.left(2);
    EXPECT_EQ(ipi, (QStringList{"00", "01", "02", "03", "04", "05"}));

    DigitaReferencia("RC857");
    DigitaReferencia("RC858");
    ASSERT_EQ(Coluna("REFPRO"), (QStringList{"RC857", "RC858"})) << mensagens.join('|').toStdString();
    // Locked after the fill: descriptions grey, the quantity open and yellow in a new purchase.
    EXPECT_TRUE(Itens()->FieldByName("DESMAT").ReadOnly);
    EXPECT_FALSE(Itens()->FieldByName("QTDCOM").ReadOnly);
    EXPECT_EQ(FundoCelula(0, "DESMAT"), Papel(QPalette::Button));
    EXPECT_EQ(FundoCelula(0, "QTDCOM"), Papel(QPalette::ToolTipBase));
    EXPECT_EQ(g->FiguraCelula(0, "SITMOV"), 24) << "a new item";
    // The lot product of a new purchase has its lot open; the pen has none.
    ClicaCelula(g, Celula(g, 1, "DESMAT"));
    EXPECT_FALSE(Itens()->FieldByName("NUMLOT").ReadOnly);
    EXPECT_EQ(FundoCelula(1, "NUMLOT"), Papel(QPalette::ToolTipBase));
    EXPECT_EQ(FundoCelula(0, "NUMLOT"), Papel(QPalette::Button));
    // PIS: the pen's CST 50 opens its values (white), the ink without CST keeps them grey.
    EXPECT_EQ(FundoCelula(0, "PERPIS"), QColor(Qt::white));
    EXPECT_EQ(FundoCelula(1, "PERPIS"), Papel(QPalette::Button));
    EXPECT_EQ(FundoCelula(0, "BASPIS"), Papel(QPalette::Button));

    // CST 60 locks the reduction (grey); CST 90 opens the ICMS kind (white).
    EscolheNaLista(0, "CODCST", "60");
    EXPECT_EQ(Txt("CODCST").trimmed(), "60");
    EXPECT_TRUE(Itens()->FieldByName("REDITE").ReadOnly);
    EXPECT_EQ(FundoCelula(0, "REDITE"), Papel(QPalette::Button));
    EXPECT_EQ(FundoCelula(0, "DESDOM"), Papel(QPalette::Button));
    EscolheNaLista(0, "CODCST", "90");
    EXPECT_FALSE(Itens()->FieldByName("REDITE").ReadOnly);
    EXPECT_FALSE(Itens()->FieldByName("DESDOM").ReadOnly);
    EXPECT_EQ(FundoCelula(0, "REDITE"), Papel(QPalette::Base));
    EXPECT_EQ(FundoCelula(0, "DESDOM"), QColor(Qt::white));
    // Origin 5 opens the FCI code.
    EscolheNaLista(0, "DESORI", "5");
    EXPECT_EQ(Txt("CODORI"), "5");
    EXPECT_FALSE(Itens()->FieldByName("CODFCI").ReadOnly);
    EXPECT_EQ(FundoCelula(0, "CODFCI"), Papel(QPalette::ToolTipBase));

    const QString arquivo = qEnvironmentVariable("ZV_CAPTURA_ITENS", QDir::temp().filePath("itens_compra.png"));
    EXPECT_TRUE(g->grab().save(arquivo));

    // Without permission 35 every cell is grey.
    Permissoes({39, 259});
    g->viewport()->update();
    for (const char* c : {"REFPRO", "QTDCOM", "SITPIS", "DESCFO"})
        EXPECT_EQ(FundoCelula(0, c), Papel(QPalette::Button)) << c;
}

// The NCM picker that answers the registers' NCM searches in the program, as a buyer without
// the NCM register's permission meets it: the genre mode lists the chapters; the complete
// one lists a heading's codes, leaving out the deactivated ones when asked.
TEST_F(ItensCompra, SeletorNCMDoPrograma)
{
    QStringList listados;
    QString escolhido;
    ZVSeletorNCM::Responde([&](TfrmNCM& f) {
        EXPECT_EQ(f.windowTitle(), "NCM - Nomenclatura Comum do Mercosul");
        EXPECT_TRUE(f.gdNCM->ReadOnly);
        for (int i = 0; i < f.db_nivelGen->count(); ++i)
            listados << f.db_nivelGen->itemText(i).left(2);
        ZVSeletorNCM::EscolheGenero(f, "96");
    });
    EXPECT_TRUE(LocalizaNCM("9", nullptr, escolhido));
    EXPECT_EQ(listados, (QStringList{"22", "64", "96"}));
    EXPECT_EQ(escolhido, "96");
    ZVSeletorNCM::Responde([&](TfrmNCM& f) {
        ZVSeletorNCM::EscolheNaLista(f.db_nivelComp, "9608 (");
        f.CkExibeDesativado->click();
        listados.clear();
        for (int i = 0; i < f.gdNCM->Modelo()->rowCount(); ++i)
            listados << ZVControles::Celula(f.gdNCM, i, "CODNCM").data().toString();
        ZVSeletorNCM::ClicaCodigo(f, "96081000", true);
    });
    EXPECT_TRUE(LocalizaNCM("96089999", nullptr, escolhido));
    EXPECT_EQ(listados, (QStringList{"9608", "96081000"}));
    EXPECT_EQ(escolhido, "96081000");
}

// A CFOP code may have several rows: the item takes the key of the row chosen in the cell's
// list, with that row's description, and another row of the same code is told apart.
TEST_F(ItensCompra, CFOPEscolhidoPelaChave)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("INSERT INTO zelvar.TD_CFO (CODTAB, CODCFO, DESCFO, CFOATI) VALUES"
                                                    " (857, '1556', 'Uso e consumo', 'T'),"
                                                    " (858, '1556', 'Uso e consumo no ativo imobilizado', 'T')"));
    NovaCompra();
    DigitaReferencia("RC857");
    EscolheUF("SP");
    QStringList lista = ItensDaLista(0, "DESCFO");
    EXPECT_TRUE(lista.contains("1556 - Uso e consumo no ativo imobilizado - ATIVADO")) << lista.join('|').toStdString();
    struct Caso {
        const char *texto, *chave, *descricao;
    } casos[] = {{"1556 - Uso e consumo no ativo", "858", "Uso e consumo no ativo imobilizado"},
                 {"1556 - Uso e consumo - ATIVADO", "857", "Uso e consumo"},
                 {"1102 - ", "2", "1102 - Compra para comercialização"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EscolheNaLista(0, "DESCFO", QString::fromUtf8(c.texto));
        EXPECT_EQ(Txt("CODCFO"), c.chave);
        EXPECT_EQ(Txt("DESCFO"), QString::fromUtf8(c.descricao));
        EXPECT_EQ(Txt("CFOCOD"), QString::fromUtf8(c.texto).left(4));
    }
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('|').toStdString();
}

// What a new row takes from the registers: the purchase's CFOP (a row with its own CFOP
// keeps it), the pass-through flag of the supplier's product only when it is 'T', the
// presumed-profit PIS/COFINS of a product without purchase CSTs, the lot open only for a lot
// product that is not kept by individual lots.
TEST_F(ItensCompra, IncluiItemPreencheDoCadastro)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "UPDATE zelvar.ZV_CFG SET MOSTRA_REPASSE = 'T';"
        "UPDATE zelvar.TD_FIL SET TIPLUC = 'P' WHERE CODFIL = '001';"
        "INSERT INTO zelvar.ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, REPASE)"
        " VALUES ('001', '  859', 0, 0, '001', '   401', '1');"
        "INSERT INTO zelvar.TD_CFO (CODTAB, CODCFO, DESCFO, CFOATI) VALUES (857, '1556', 'Uso e consumo', 'T')"));
    NovaCompra();
    QStringList campos;
    for (const QString& linha : janela->gd_Produtos->Selected())
        campos << linha.section('\t', 0, 0).toUpper();
    EXPECT_TRUE(campos.contains("REPASE"));
    EXPECT_TRUE(campos.contains("PERDES_BRU"));
    EscolheUF("SP");
    EscolheCFOPCabecalho("1102");
    ASSERT_EQ(dm->qrDin_Compra->FieldByName("CODCFO").AsString(), "2") << mensagens.join('|').toStdString();
    for (const char* r : {"RC857", "RC858", "RC859"})
        DigitaReferencia(QString::fromLatin1(r));
    ASSERT_EQ(Coluna("REFPRO"), (QStringList{"RC857", "RC858", "RC859"})) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna("CODCFO"), (QStringList{"2", "2", "2"}));
    EXPECT_EQ(Coluna("CFOCOD"), (QStringList{"1102", "1102", "1102"}));
    EXPECT_EQ(Coluna("REPASE"), (QStringList{"T", "F", "F"})) << "only a 'T' of the supplier's product passes";
    EXPECT_EQ(Coluna("SITPIS"), (QStringList{"50", "98", "98"}));
    EXPECT_EQ(Coluna("SITCOF"), (QStringList{"50", "98", "98"}));
    ClicaCelula(janela->gd_Produtos, Celula(janela->gd_Produtos, 1, "DESMAT"));
    for (const char* c : {"VLRPIS", "VLRCOF", "PERPIS", "PERCOF"})
        EXPECT_EQ(Itens()->FieldByName(c).AsFloat(), 0.0) << c;
    EXPECT_TRUE(Txt("NATBCC").isEmpty());
    EXPECT_TRUE(Itens()->FieldByName("NATBCC").ReadOnly);
    EXPECT_FALSE(Itens()->FieldByName("NUMLOT").ReadOnly) << "a lot product";
    ClicaCelula(janela->gd_Produtos, Celula(janela->gd_Produtos, 2, "DESMAT"));
    EXPECT_TRUE(Itens()->FieldByName("NUMLOT").ReadOnly) << "kept by individual lots";
    EXPECT_EQ(FundoCelula(2, "NUMLOT"), Papel(QPalette::Button));

    // The first row given its own CFOP, then another reference typed over it: the CFOP stays.
    EscolheNaLista(0, "DESCFO", "1556");
    ASSERT_EQ(Txt("CFOCOD"), "1556");
    DigitaNaCelula(0, "REFPRO", "RC861");
    EXPECT_EQ(Coluna("REFPRO"), (QStringList{"RC861", "RC858", "RC859"})) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna("CFOCOD"), (QStringList{"1556", "1102", "1102"}));
}

// A code that is not a reference: an extra bar code and a base reference naming one grade
// item fill the row with that item, the code typed kept as the code searched.
TEST_F(ItensCompra, CodigoDeBarrasEReferenciaBase)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("INSERT INTO zelvar.ZV_EAN (FILMAT, CODMAT, CODCOR, CODTAM, CODEAN)"
                                                    " VALUES ('001', '  858', 0, 0, '7890000008582')"));
    NovaCompra();
    DigitaReferencia("7890000008582");
    DigitaReferencia("B-RC857");
    EXPECT_EQ(Coluna("REFPRO"), (QStringList{"RC858", "RC857"})) << (mensagens + dialogos).join('|').toStdString();
    EXPECT_EQ(Coluna("OLDREFPRO"), (QStringList{"RC858", "RC857"}));
    EXPECT_EQ(Coluna("CODBUS"), (QStringList{"7890000008582", "B-RC857"}));
    EXPECT_EQ(Coluna("DESMAT"), (QStringList{"REGCOMP TINTA", "REGCOMP CANETA"}));
    EXPECT_EQ(*janela->ReferenciasInformadas, (QStringList{"RC858", "RC857"}));
}

// A branch that types wholesale: a code naming one grade item fills the row at once; a base
// reference opens the colour-by-size matrix and each typed cell becomes a row with its
// quantity, the first one in the row typed.
TEST_F(ItensCompra, DigitacaoAtacado)
{
    ExecutaComoSuperusuario(s_banco, QStringLiteral("UPDATE zelvar.TD_FIL SET DIGITACAO_ATACADO = 'T' WHERE CODFIL = '001'"));
    NovaCompra();
    ASSERT_TRUE(janela->DigitacaoAtacado);
    DigitaReferencia("B-RC857");
    ASSERT_EQ(Coluna("REFPRO"), QStringList{"RC857"}) << (mensagens + dialogos).join('|').toStdString();
    EXPECT_EQ(Txt("CODBUS"), "B-RC857");

    bool matriz = false;
    // The matrix answered once it is on screen.
    auto* vigia = new QTimer(janela);
    vigia->setInterval(20);
    QObject::connect(vigia, &QTimer::timeout, [&matriz, vigia] {
        auto* m = qobject_cast<TfrmDigitacaoAtacado*>(QApplication::activeModalWidget());
        if (!m)
            return;
        vigia->stop();
        matriz = true;
        for (const auto& [campo, quantidade] : {std::pair{"T_5322", "3"}, std::pair{"T_5321", "2"}}) {
            QWidget* editor = EditaCelula(m->grMatriz, 0, QString::fromLatin1(campo));
            ASSERT_NE(editor, nullptr) << campo;
            auto* ed = qobject_cast<QLineEdit*>(editor);
            ASSERT_NE(ed, nullptr) << campo;
            ed->selectAll();
            Teclas(ed, QString::fromLatin1(quantidade));
            ConfirmaCelula(m->grMatriz, editor);
        }
        m->btOk->click();
    });
    vigia->start();
    DigitaReferencia("PR177");
    vigia->stop();
    EXPECT_TRUE(matriz);
    EXPECT_EQ(Coluna("REFPRO"), (QStringList{"RC857", "PR177-P38", "PR177-P39"})) << (mensagens + dialogos).join('|').toStdString();
    EXPECT_EQ(Coluna("QTDCOM"), (QStringList{"0", "2", "3"}));
    EXPECT_EQ(Coluna("NUMITE"), (QStringList{"1", "2", "3"}));
    // The matrix's entries are noted as informed (the single item is noted by the item rules).
    EXPECT_EQ(*janela->ReferenciasInformadas, (QStringList{"PR177-P38", "PR177-P39"}));
}

// The detail panel shows the current item and follows the row; the history command hands
// the item's reference over only while the history is shown.
TEST_F(ItensCompra, DetalhesEHistoricoDoItem)
{
    NovaCompra();
    MostraFichaProdutos();
    DigitaReferencia("RC857");
    DigitaReferencia("RC858");
    janela->btZoom->click();
    EXPECT_TRUE(janela->pnlZoom->isVisible());
    EXPECT_EQ(janela->btZoom->toolTip(), "Desativa exibição detalhada");
    ClicaCelula(janela->gd_Produtos, Celula(janela->gd_Produtos, 0, "DESMAT"));
    ASSERT_EQ(janela->lvProduto->topLevelItemCount(), 1);
    EXPECT_EQ(janela->lvProduto->topLevelItem(0)->text(0), "REGCOMP CANETA");
    EXPECT_EQ(janela->lvProduto->topLevelItem(0)->text(1), "AZUL");
    ClicaCelula(janela->gd_Produtos, Celula(janela->gd_Produtos, 1, "DESMAT"));
    ASSERT_EQ(janela->lvProduto->topLevelItemCount(), 1);
    EXPECT_EQ(janela->lvProduto->topLevelItem(0)->text(0), "REGCOMP TINTA");

    QString mostrada, duranteHistorico;
    DefineHistoricoProduto([&](const QString& r) {
        mostrada = r;
        duranteHistorico = ObtemReferenciaHistorico();
    });
    janela->btHistorico->click();
    DefineHistoricoProduto(nullptr);
    EXPECT_EQ(mostrada, "RC858");
    EXPECT_EQ(duranteHistorico, "RC858");
    EXPECT_TRUE(ObtemReferenciaHistorico().isEmpty());

    janela->btZoom->click();
    EXPECT_FALSE(janela->pnlZoom->isVisible());
    EXPECT_EQ(janela->btZoom->toolTip(), "Ativa exibição detalhada");
}

// A stored purchase whose supplier view is the document's ("Editar NF-e" offered, the
// products tab not in front at first): each row's reduction is locked and grey.
TEST_F(ItensCompra, VisaoDoFornecedorTravadaForaDaFicha)
{
    NovaCompra("7001", false);
    ASSERT_EQ(Coluna("NUMITE"), QStringList{"1"});
    ASSERT_FALSE(janela->bt_EditarNFE->isHidden());
    EXPECT_FALSE(janela->bt_EditarNFE->isVisible()) << "the products tab is not in front";
    MostraFichaProdutos();
    ClicaCelula(janela->gd_Produtos, Celula(janela->gd_Produtos, 0, "DESMAT"));
    EXPECT_TRUE(Itens()->FieldByName("REDITE").ReadOnly);
    EXPECT_EQ(FundoCelula(0, "REDITE"), Papel(QPalette::Button));
}

// The reference cell's button: a reference already in the purchase, answered Yes, is added
// again; a buyer without the right to items outside an order gets the warning, no search,
// and the cell's text emptied.
TEST_F(ItensCompra, BotaoDaReferenciaRepeteOuRecusa)
{
    NovaCompra();
    DigitaReferencia("RC857");
    DefineRoteiroPesquisas([this](TfrmAchaBase& d) {
        dialogos << QString::fromLatin1(d.metaObject()->className());
        if (!qobject_cast<TfrmAchaGra*>(&d)) {
            d.reject();
            return;
        }
        d.Digita("edGradeInicia", "REGCOMP");
        d.Tecla(Qt::Key_F4);
        TZQuery* r = d.Grade()->DataSet();
        for (int i = 0; i < r->RecordCount(); ++i)
            if (r->ValorLinha(i, r->IndiceCampo("REFPRO")).toString() == QLatin1String("RC857")) {
                d.EscolheLinha(i);
                d.Tecla(Qt::Key_Space);
            }
        d.Tecla(Qt::Key_F12);
    });
    const auto clicaBotao = [this](int linha) {
        QWidget* editor = EditaCelula(janela->gd_Produtos, linha, "REFPRO");
        auto* botao = editor ? editor->findChild<QToolButton*>("botao") : nullptr;
        EXPECT_NE(botao, nullptr);
        if (botao)
            botao->click();
        QApplication::processEvents();
        return editor ? editor->findChild<QLineEdit*>() : nullptr;
    };
    mensagens.clear();
    janela->btIncluiItem->click();
    clicaBotao(1);
    EXPECT_EQ(mensagens, QStringList{"Confirmação: Este Produto já foi informado RC857. Deseja repeti-lo? "});
    EXPECT_EQ(Coluna("REFPRO"), (QStringList{"RC857", "RC857"}));
    EXPECT_EQ(Coluna("NUMITE"), (QStringList{"1", "2"}));

    Permissoes({35, 39});
    mensagens.clear();
    dialogos.clear();
    QLineEdit* texto = clicaBotao(1);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Usuário não tem permissão para registrar um item de compra que não esteja vinculado a um pedido."});
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('|').toStdString();
    ASSERT_NE(texto, nullptr);
    EXPECT_TRUE(texto->text().isEmpty());
}

// Items typed as a buyer types them, the keyboard never leaving the grid: F2 opens the cell,
// Enter takes the value in and goes on, a rule's question in between is a real modal box
// that takes the focus for a moment; then F12, pressed where the focus is, saves.
TEST_F(ItensCompra, DigitacaoComEnterEPerguntaDaRegraSemPerderOTeclado)
{
    NovaCompra();
    MostraFichaProdutos();
    DigitaReferencia("RC857");
    ASSERT_EQ(Itens()->RecordCount(), 1) << mensagens.join('|').toStdString();
    DefineRespostaMensagens([this](const TMensagemMostrada& m) {
        mensagens << m.titulo + ": " + m.mensagem;
        QWidget* ativa = QApplication::activeWindow();
        QDialog caixa(ativa);
        QTimer::singleShot(0, &caixa, &QDialog::accept);
        caixa.exec();
        // The window manager gives the activation back to the window under the box.
        ativa->activateWindow();
        QApplication::processEvents();
        return m.tipo < 3 ? int(idOK) : int(idYes);
    });
    bool gravou = false;
    DefineGravacaoCompra([&](TfrmRegCompras&) {
        gravou = true;
        return 0;
    });
    TZGrade* g = janela->gd_Produtos;
    janela->btIncluiItem->click();
    QApplication::setActiveWindow(janela->window());
    g->setFocus();
    g->setCurrentIndex(Celula(g, 1, "REFPRO"));
    QApplication::processEvents();
    Tecla(g, Qt::Key_F2);
    auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(ed, nullptr);
    Teclas(ed, "RC857");
    Tecla(ed, Qt::Key_Return);
    // The repeated reference asked about, and taken.
    EXPECT_TRUE(mensagens.join('|').contains("Deseja Repeti-lo?")) << mensagens.join('|').toStdString();
    EXPECT_EQ(Coluna("REFPRO"), (QStringList{"RC857", "RC857"}));
    QWidget* foco = QApplication::focusWidget();
    ASSERT_TRUE(foco == g || (foco && g->isAncestorOf(foco))) << (foco ? foco->metaObject()->className() : "nenhum");
    EXPECT_NE(g->CampoSelecionado().toUpper(), "REFPRO");
    Tecla(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_TRUE(gravou) << mensagens.join('|').toStdString();
}
