// The goods receipt as a receiver uses it: the note typed, items entered by the supplier's
// reference, a bar code and from the supplier's orders, quantities and a new reference typed
// into the grid, saved and read back from the database; a conflicting reference that rolls
// the whole save back; the block and the supervisor's unblock; rows deleted and renumbered;
// the printed list; and the rules behind them.
#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVFAchaBase.h"
#include "ZVDLCGRA.h"
#include "ZVFDUMMY.h"
#include "ZVFLCGRA.h"
#include "ZVFPRINC.h"
#include "ZVFRELAT.h"
#include "ZVFRCPRO.h"
#include "ZVFTZPED.h"
#include "ZVFckaut.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVRtf.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMascaraCampo.h"
#include "ZVUMensagem.h"
#include "ZVURCPRO.h"
#include "ZVUSessao.h"
#include "Zvdrcpro.h"
#include "zvfrRece.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QPushButton>
#include <QToolButton>
#include <memory>

// GoogleTest looks for PrintTo in the namespace of the argument's type, so this one stays outside
// the anonymous namespace below, where the lookup for QString would not reach it. Without it a
// failed comparison of two strings would not show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A receipt of D'AVILA with five counted items (for deleting rows in the middle), grade items
// with storage locations, a product that takes no decimals, and an authorised order (190) of
// D'AVILA with two open items.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
UPDATE ZV_GRA SET LOCALI = '010203' WHERE CODMAT = '006002';
UPDATE ZV_GRA SET LOCALI = '010101' WHERE CODMAT = '006003';
UPDATE ZV_GRA SET LOCALI = '090909' WHERE CODMAT = '006001';
UPDATE ZV_PRO SET DECIMA = 'F' WHERE CODMAT = '007003';
INSERT INTO ZV_RCP (CODFIL, SEQUEN, FILFOR, CODFOR, TIPFOR, CODSER, SUBSER, NUMNOT, DATRCP, FILUSU, CODUSU)
VALUES ('001', '       950', '001', '     8', 'F', 'R', NULL, '      950', LOCALTIMESTAMP(0), '001', '  1');
INSERT INTO ZV_IRC (CODFIL, SEQUEN, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, CODBUS) VALUES
    ('001', '       950', 1, '001', '006001', 0, 0, 1, 'PF6'),
    ('001', '       950', 2, '001', '006002', 0, 0, 2, 'PC6'),
    ('001', '       950', 3, '001', '006003', 0, 0, 3, 'AR6'),
    ('001', '       950', 4, '001', '007003', 73, 85, 4, 'LX50-UN'),
    ('001', '       950', 5, '001', '007002', 73, 84, 5, 'TA18');
INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, TIPFOR, FILFOR, CODFOR, FILUSU, CODUSU, CODMOE, QTDTOT, VLRTOT, VLRLIQ)
VALUES ('001', '     190', '2', 'F', '001', '     8', '001', '  2', 1, 22, 4.70, 4.70);
INSERT INTO ZV_IPE (CODFIL, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS, FLGEST, QTDPED, QTDITE) VALUES
    ('001', '     190', 1, 1, '001', '006002', 0, 0, 'PC6', 'A', 12, 12),
    ('001', '     190', 2, 2, '001', '006003', 0, 0, 'AR6', 'A', 10, 10);
)SQL";

// The numbers count from 1 and the array from 0, so 239 sets element 238, and 0 must not be
// passed. The fill comes first, so a call replaces the earlier set instead of adding to it.
void Permissoes(std::initializer_list<int> numeros)
{
    PermissoesSessao.fill(false);
    for (int n : numeros)
        PermissoesSessao[n - 1] = true;
}

// Drives one receipt window over one data module on the test connection. The tests of receipt 950
// count on the rows of kFixture as inserted there, although several of them delete, renumber or
// change those rows, so no test may build on what another one stored.
class RecepcaoProdutos : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        // The base goes first because kFixture runs on s_banco and changes products that must
        // already be there: its UPDATEs would match no row on an empty table and pass without an
        // error.
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

    // Puts back everything a test may have changed outside its own locals: the temporary folder,
    // the recorded messages, the queued answers, the session globals and the search script. The
    // window itself is opened by each test, since some queue answers or change the database first.
    void SetUp() override
    {
        pasta = std::make_unique<QTemporaryDir>();
        // On Unix Qt takes its temporary path from TMPDIR, so files written there land in this
        // test's own folder and go away with it. MenuAbreAJanela reads its TESTE.INI from the same
        // place.
        qputenv("TMPDIR", pasta->path().toUtf8());
        mensagens.clear();
        respostas.clear();
        // Stands in for the message boxes, which would otherwise wait for a user. Each one is kept
        // as "title: text", for example "Erro: Dados incompletos.", and answered at once, so a
        // test must queue its answers before the action that asks.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            // Messages of the types below 3 get OK without taking an answer from the queue, so an
            // error shown between two questions does not shift the answers meant for them.
            if (m.tipo < 3)
                return int(idOK);
            // Answers are used in order and each only once. With none left a question gets No,
            // which is why the tests set idYes again before every action that needs it.
            return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
        });
        // Comes before the assignments below, so that they have the last word on the session.
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        // Codes are kept padded to their column width, here three characters, in the form the
        // fixture's rows also use. The nickname below matters too: it ends the ini section
        // "_frmBuscaPedidosCAIXA" that two tests read.
        CodigoUsuario = QStringLiteral("  2");
        ApelidoUsuario = QStringLiteral("CAIXA");
        Permissoes({239});
        // Made on the same connection that Valor and Linhas read from. Abre hands the window a
        // bare pointer to it, so it must outlive the window.
        dm = std::make_unique<TdmRecProduto>(nullptr, Conexao());
        DefineRoteiroPesquisas([](TfrmAchaBase&) {});
    }
    // The order matters: the window closes while its data module and the message answers still
    // exist, then its deferred deletion is carried out, and only then are the module and the
    // handlers dropped. The handlers are global and hold this fixture or locals of the test, so
    // none may stay for the next one.
    void TearDown() override
    {
        // Null when the test already closed the window and its deletion ran.
        if (janela) {
            // Replaces whatever answers the test left over. A Yes here would save a receipt that
            // is still open, as the close in ReferenciaEmUsoDesfazAGravacaoInteira does.
            respostas = {idNo};
            janela->close();
        }
        // A closed window is only marked for deletion, and no event loop runs here to carry it
        // out. The deletion has to happen before dm is reset, because the window works on that
        // module.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        DefineRespostaMensagens(nullptr);
        DefineRoteiroPesquisas(nullptr);
        TfrmBuscaPedidos::DefineRoteiro(nullptr);
        // The supervisor test sets a callback that captures a local string by reference, which is
        // gone once the test body ends.
        CriaFrmAutoriza()->AoMostrar = nullptr;
        qunsetenv("TMPDIR");
    }
    // Reads through the connection the window saves with, so inside an open transaction it would
    // also see rows not yet committed. The rollback tests therefore check InTransaction() besides
    // the values.
    static QVariant Valor(const QString& sql) { return Conexao()->ExecSQLScalar(sql); }
    // Gives one string per row, with the fields trimmed and joined by a blank. An empty or null
    // field still takes its place and shows as two blanks in a row: "001 001 8 F  001 2" has an
    // empty FLGEST between F and 001.
    static QStringList Linhas(const QString& sql)
    {
        TZQuery q(Conexao());
        q.SQL().Add(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList campos;
            for (int i = 0; i < q.FieldCount(); ++i)
                campos << q.Fields(i).AsString().trimmed();
            r << campos.join(QLatin1Char(' '));
        }
        return r;
    }

    // Replaces the pointer in janela without closing what it held, so a test that opens the window
    // twice must have closed the first one and let its deletion run.
    TfrmRecProduto* Abre()
    {
        janela = new TfrmRecProduto(nullptr, dm.get());
        ZVControles::Ativa(janela);
        return janela;
    }
    TZQuery* Itens() const { return dm->Item; }
    // The note typed field by field, each left with Tab (the number's exit loads the receipt).
    void Nota(const QString& fornecedor, const QString& serie, const QString& subserie, const QString& numero)
    {
        ZVControles::DigitaESai(janela->ComboDlgFor, fornecedor);
        ZVControles::DigitaESai(janela->edNroSerie, serie);
        ZVControles::DigitaESai(janela->edSubserie, subserie);
        // Has to be the last of the four, because leaving it looks the receipt up with the other
        // three. In the normal case the window is then editing, either a stored receipt or a new
        // one.
        ZVControles::DigitaESai(janela->edNroNota, numero);
    }
    // A cell of the current row typed through its editor and left.
    void Digita(const char* campo, const QString& texto)
    {
        // Types into the current row of the dataset, so a test first moves there with VaiParaLinha
        // or adds a row. An ASSERT that fails in here leaves only this helper and the calling test
        // goes on.
        TZGrade* g = janela->DBGridItens;
        const QString nome = QString::fromLatin1(campo);
        // Lets pending events settle first, so that the record number read next is the one the
        // grid ends on.
        QApplication::processEvents();
        // RecNo counts from 1 and the grid from 0: record 4 is grid row 3. The lower bound keeps
        // an empty dataset, whose record number may be 0, from asking for row -1.
        const int linha = std::max(Itens()->RecNo() - 1, 0);
        QWidget* editor = ZVControles::EditaCelula(g, linha, nome);
        ASSERT_TRUE(editor) << campo;
        // The cell's editor can be the line edit itself or a wider control with a line edit
        // inside, so both are tried.
        auto* texto_ = qobject_cast<QLineEdit*>(editor);
        if (!texto_)
            texto_ = editor->findChild<QLineEdit*>();
        ASSERT_TRUE(texto_) << campo;
        ZVControles::Substitui(texto_, texto);
        ZVControles::ConfirmaCelula(g, editor);
    }
    // A new row: "Inclui um item", the search code typed.
    void NovoItem(const QString& codigo)
    {
        // The click leaves the new row as the current one, which is where Digita types. If the
        // code finds no product the row is taken out again, so the row count has to be checked by
        // the caller where that can happen.
        janela->btIncluiItem->click();
        Digita("CODBUS", codigo);
    }
    // Moves to a row as a click on its number cell does.
    void VaiParaLinha(int linha) { ZVControles::ClicaCelula(janela->DBGridItens, ZVControles::Celula(janela->DBGridItens, linha, "NUMITE")); }
    // Reads the current row without trimming, so tests trim codes that may come back padded. The
    // row given to VaiParaLinha counts from 0, one less than NUMITE in a list numbered from 1.
    QString Campo(const char* c) const { return Itens()->FieldByName(QString::fromLatin1(c)).AsString(); }

    std::unique_ptr<QTemporaryDir> pasta;
    QStringList mensagens;
    // Consumed from the front by the message handler; a test that assigns a list discards what was
    // still queued.
    QList<int> respostas;
    QList<bool> emTransacao;
    std::unique_ptr<TdmRecProduto> dm;
    // Becomes null by itself when the window is deleted, and this is how tests tell a window that
    // really closed from one that refused to.
    QPointer<TfrmRecProduto> janela;
};
} // namespace

// ---------------------------------------------------------------- rules

TEST(RegrasRecepcao, ChaveDaNotaNormalizada)
{
    // Every part of the note's key is brought to the form the columns hold, or a typed key would
    // not match a stored one: the series is trimmed and put in capitals, the subseries padded to
    // 3, the number to 9 and the supplier to 6.
    EXPECT_EQ(NormalizaSerieRecepcao(" ab "), "AB");
    EXPECT_EQ(NormalizaSubserieRecepcao("1"), "  1");
    // A blank subseries becomes empty, not three blanks. An empty one is stored as NULL, and a
    // receipt without subseries is found only by a key without one.
    EXPECT_EQ(NormalizaSubserieRecepcao("   "), "");
    EXPECT_EQ(NormalizaNumeroNotaRecepcao("123"), "      123");
    EXPECT_EQ(NormalizaCodigoFornecedorRecepcao("8"), "     8");
    // The order's key is the branch followed by the number padded to 8, so "190" becomes five
    // blanks and 190, as in the fixture's NUMPED.
    EXPECT_EQ(ChavePedidoRecepcao("001", "190"), "001     190");
}

TEST(RegrasRecepcao, ChecagensDaGravacao)
{
    // An empty list is an error of its own. Otherwise the messages follow the order of the items,
    // and each names the item by its numite and not by its place in the list.
    EXPECT_EQ(VerificaGravacaoRecepcao({}), QStringList{"Inclua no mínimo um item!"});
    TItemRecepcao semBusca;
    semBusca.numite = 1;
    TItemRecepcao fracao;
    fracao.numite = 2;
    fracao.codbus = "PF6";
    fracao.aceitaDecimais = false;
    // 2.5 is refused only because the product takes no decimals. The copy made below keeps that
    // flag and has quantity 3, and it passes without a message.
    fracao.quantidade = 2.5;
    TItemRecepcao semProduto;
    semProduto.numite = 3;
    semProduto.codbus = "X";
    semProduto.produtoEncontrado = false;
    TItemRecepcao inteiro = fracao;
    inteiro.numite = 4;
    inteiro.quantidade = 3;
    EXPECT_EQ(VerificaGravacaoRecepcao({semBusca, fracao, semProduto, inteiro}),
              (QStringList{"Não foi informado o código de busca para o item nº 1!",
                           "Quantidade não pode ter decimais no item nº 2!", "Produto não foi encontrado no item nº3!"}));
    // A missing quantity is a separate check, used by the block and not by the save. Item 7 is
    // named before item 1 because the list is in that order, and semBusca is reported since nobody
    // gave it a quantity.
    TItemRecepcao zero = inteiro;
    zero.quantidade = 0;
    zero.numite = 7;
    EXPECT_EQ(FaltaQuantidadeRecepcao({inteiro, zero, semBusca}),
              "\r\nInforme a quantidade para o item nº 7!\r\nInforme a quantidade para o item nº 1!");
    // An empty text means that nothing is missing. Each line of a refusal starts with its own line
    // break, which is why the block's message reads "Erro: " followed by a break.
    EXPECT_EQ(FaltaQuantidadeRecepcao({inteiro}), "");
}

TEST(RegrasRecepcao, NovasReferencias)
{
    // In these rules the old reference tells the grade items apart: two rows with "A" are the same
    // item. An empty new reference means that none was typed.
    const auto item = [](const char* nova, const char* antiga) {
        TItemRecepcao i;
        i.novaReferencia = QString::fromLatin1(nova);
        i.referencia = QString::fromLatin1(antiga);
        return i;
    };
    // The same new reference on two rows of one grade item passes; on two grade items it is refused.
    EXPECT_EQ(ReferenciaRepetidaRecepcao({item("N1", "A"), item("N1", "A"), item("", "B")}), "");
    EXPECT_EQ(ReferenciaRepetidaRecepcao({item("N1", "A"), item("N1", "B")}),
              "A Nova referência N1 está repetida para itens diferentes!");
    // Two different new references on one grade item are refused too.
    EXPECT_EQ(ReferenciaRepetidaRecepcao({item("X", "A"), item("Y", "A")}),
              "A referência A recebeu Novas referências diferentes: X e Y!");
    // The first row of each old reference keeps it; a reference kept as it is, or none, stores nothing.
    EXPECT_EQ(GuardaReferenciaAntigaRecepcao({item("N1", "A"), item("N1", "A"), item("A", "A"), item("", "B"), item("N2", "B")}),
              (QVector<bool>{true, false, false, false, true}));
    // Saved without the OK checks (the close question), one old reference on two rows with
    // different new references still becomes a single bar code.
    EXPECT_EQ(GuardaReferenciaAntigaRecepcao({item("X", "A"), item("Y", "A")}), (QVector<bool>{true, false}));
}

TEST(RegrasRecepcao, TextoDoProdutoELocalizacao)
{
    // The grade's description, colour and size are joined to the name by dashes, and the product
    // code loses its padding on either side. The second case, with colour and size 0, shows
    // neither UNICA nor UNICO.
    EXPECT_EQ(TextoProdutoReferencia("SOQUETE", false, "CANO ALTO", 71, "BRANCA", 82, "M", "001", "  7001"),
              "\"SOQUETE - CANO ALTO - BRANCA - M\", Código: 001-7001");
    EXPECT_EQ(TextoProdutoReferencia("PORCA", true, "", 0, "UNICA", 0, "UNICO", "001", "006002  "),
              "\"PORCA\", Código: 001-006002");
    // The cases cover the edges of a mask. A short value stops without trailing separators (AB1234
    // gives AB.12.34), dots already there are not doubled, the parts after the semicolon add
    // nothing to the text, and an empty mask or value comes back as it was. Characters beyond the
    // mask are kept: 01020304 through 99.99 fills 01.02 and then appends 0304.
    struct Caso {
        const char *local, *mascara, *esperado;
    } casos[] = {{"010203", "99.99.99", "01.02.03"},
                 {"01.02.03", "99.99.99;1;_", "01.02.03"},
                 {"AB1234", "AA\\.AA\\.AA\\.AA\\.AA;0", "AB.12.34"},
                 {"010203", "", "010203"},
                 {"", "99.99.99", ""},
                 {"ab12", ">LL-99", "AB-12"},
                 {"01020304", "99.99", "01.020304"}};
    // The location through the configured mask, by the foundation's mask rules.
    for (const Caso& c : casos)
        EXPECT_EQ(FormataComMascara(c.local, c.mascara), c.esperado) << c.local << " " << c.mascara;
}

// ---------------------------------------------------------------- the window

TEST_F(RecepcaoProdutos, MenuAbreAJanela)
{
    // The menu makes the window here, so janela stays null and the tear-down has nothing to close;
    // the test closes the form itself.
    auto m = std::make_unique<TfrmMenu>();
    QSettings ini(QDir(pasta->path()).filePath(QStringLiteral("TESTE.INI")), QSettings::IniFormat);
    m->LeLayout(ini);
    m->AplicaPermissoes();
    m->show();
    m->ExecutaAcao(QStringLiteral("acComRec"));
    // The cast gives null if the action opened nothing or some other form, so the assertion below
    // covers both.
    auto* form = qobject_cast<TfrmRecProduto*>(m->FormAtual());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Recepção de Produtos");
    EXPECT_EQ(form->cbFilFor->currentData().toString(), "001");
    EXPECT_TRUE(form->cbFilFor->currentText().startsWith("001 ("));
    // Before a note is loaded there is nothing to save, so OK is off while the search is on.
    EXPECT_FALSE(form->Editando());
    EXPECT_FALSE(form->OkBtn->isEnabled());
    EXPECT_TRUE(form->btnBusca->isEnabled());
    form->close();
}

TEST_F(RecepcaoProdutos, NotaSemSubserieSoAchaRecepcaoSemSubserie)
{
    Abre();
    // Receipt 2 of the demo: series 1, no subseries, note 777.
    Nota("8", "1", "", "777");
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(dm->qrDin_Recepcao->FieldByName("SEQUEN").AsString().trimmed(), "2");
    // The key cannot change while its receipt is open; the note has to be saved or abandoned
    // first.
    EXPECT_FALSE(janela->ComboDlgFor->isEnabled());
    EXPECT_EQ(janela->lbNomeFornecedor->text().isEmpty(), false);
    // The question comes even though nothing was typed after loading, so a Yes is needed each time
    // the receipt is abandoned in this test.
    respostas = {idYes};
    janela->BtnDesfaz->click();
    EXPECT_EQ(mensagens.last(), "Abandono de alteração: Foram alterados dados da recepção. Deseja abandonar as alterações?");
    EXPECT_FALSE(janela->Editando());
    // The same note with subseries 1 is another, new receipt; receipt 1 (subseries 1, note 501)
    // is found with its items.
    Nota("8", "1", "1", "777");
    ASSERT_TRUE(janela->Editando());
    // A new receipt has no SEQUEN until it is saved, and this together with the image is how it
    // differs from one that was found.
    EXPECT_TRUE(dm->qrDin_Recepcao->FieldByName("SEQUEN").IsNull());
    EXPECT_TRUE(janela->imgNova->isVisible());
    EXPECT_EQ(dm->qrDin_Recepcao->FieldByName("SUBSER").AsString(), "  1");
    respostas = {idYes};
    janela->BtnDesfaz->click();
    Nota("8", "1", "1", "501");
    EXPECT_EQ(dm->qrDin_Recepcao->FieldByName("SEQUEN").AsString().trimmed(), "1");
    EXPECT_EQ(Itens()->RecordCount(), 2);
    EXPECT_FALSE(janela->imgNova->isVisible());
    // An incomplete key is told.
    respostas = {idYes};
    janela->BtnDesfaz->click();
    mensagens.clear();
    // Only the series is emptied; the supplier is filled in already. Leaving the number is what
    // raises the error, and the window stays in the choosing state.
    ZVControles::DigitaESai(janela->edNroSerie, "");
    ZVControles::DigitaESai(janela->edNroNota, "12");
    EXPECT_EQ(mensagens, QStringList{"Erro: Dados incompletos."});
    EXPECT_FALSE(janela->Editando());
}

TEST_F(RecepcaoProdutos, NovaRecepcaoComItensPedidosENovaReferencia)
{
    Abre();
    Nota("8", "x", "", "4410");
    ASSERT_TRUE(janela->Editando());
    EXPECT_EQ(janela->edNroSerie->text(), "X");
    EXPECT_EQ(janela->edNroNota->text(), "     4410");
    // By the supplier's own reference, then by a bar code.
    NovoItem("007004");
    // The typed code is a reference of the supplier, and it leads to product 007001 in colour 71
    // and size 82. CODBUS keeps what was typed while the product fields hold what was found, as
    // the saved rows show below.
    EXPECT_EQ(Campo("REFPRO"), "SQ10-BR-M");
    EXPECT_EQ(Campo("NUMITE"), "1");
    Digita("QTDITE", "6");
    NovoItem("7893460000017");
    EXPECT_EQ(Campo("REFPRO"), "SQ10-PR-G");
    EXPECT_EQ(Campo("CODBUS"), "7893460000017");
    EXPECT_EQ(Campo("NOMITDIV"), "PRETA");
    Digita("QTDITE", "4");
    Digita("NOVAREF", "SQ10-PRETO-G");
    // The authorised order 190, typed with its short number.
    TfrmBuscaPedidos::DefineRoteiro([&](TfrmBuscaPedidos& f) {
        // The box starts as this user last left it, so it is clicked only when it is off. A click
        // without the test could turn it off instead.
        if (!f.cbAutoriza->isChecked())
            f.cbAutoriza->click();
        TZGrade* g = f.grdPedidos;
        f.grdPedidos->setFocus();
        // The orders grid needs a row before its cells can be typed, and Insert makes it.
        ZVControles::Tecla(g, Qt::Key_Insert);
        for (const auto& [campo, texto] : {std::pair<const char*, const char*>{"CODFIL", "001"}, {"NUMPED", "190"}}) {
            QWidget* editor = ZVControles::EditaCelula(g, 0, QString::fromLatin1(campo));
            auto* linha = qobject_cast<QLineEdit*>(editor);
            ASSERT_TRUE(linha) << campo;
            ZVControles::Substitui(linha, QString::fromLatin1(texto));
            ZVControles::ConfirmaCelula(g, editor);
        }
        f.sbtnPesquisa->click();
        EXPECT_EQ(f.lbMensagem->text(), "Foram encontrados 2 itens de pedidos.");
        EXPECT_EQ(f.lbMensagem->palette().color(QPalette::WindowText), QColor(Qt::blue));
        f.sbtnConfirma->click();
    });
    // The script registered above runs inside this click, so the items of the order are in the
    // list when it returns: two typed and two brought make the 4 expected next.
    janela->btnPedidos->click();
    ASSERT_EQ(Itens()->RecordCount(), 4);
    VaiParaLinha(3);
    EXPECT_EQ(Campo("REFPRO"), "AR6");
    EXPECT_EQ(Campo("NUMITE"), "4");
    // Items from an order arrive with quantity 0 and not with the 10 ordered, because the receiver
    // has to enter what was counted.
    EXPECT_EQ(Itens()->FieldByName("QTDITE").AsFloat(), 0);
    Digita("QTDITE", "10");
    VaiParaLinha(2);
    EXPECT_EQ(Campo("REFPRO"), "PC6");
    Digita("QTDITE", "12");
    // The choice stays for this user.
    EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadString("_frmBuscaPedidosCAIXA", "Autorizados", ""), "T");

    janela->MenuItemSalva->trigger();
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
    // The sequence is given on saving, so the row is looked up by the note's key. The condition on
    // SUBSER also shows that an empty subseries went in as NULL.
    const QString seq = Valor("SELECT SEQUEN FROM ZV_RCP WHERE CODSER = 'X' AND NUMNOT = '     4410' AND SUBSER IS NULL").toString();
    ASSERT_FALSE(seq.trimmed().isEmpty());
    EXPECT_EQ(Linhas("SELECT CODFIL, FILFOR, CODFOR, TIPFOR, FLGEST, FILUSU, CODUSU FROM ZV_RCP WHERE SEQUEN = '" + seq + "'"),
              QStringList{"001 001 8 F  001 2"});
    EXPECT_EQ(Linhas("SELECT NUMITE, CODMAT, CODCOR, CODTAM, QTDITE, CODBUS FROM ZV_IRC WHERE SEQUEN = '" + seq
                     + "' ORDER BY NUMITE"),
              (QStringList{"1 007001 71 82 6 007004", "2 007001 72 83 4 7893460000017", "3 006002 0 0 12 PC6",
                           "4 006003 0 0 10 AR6"}));
    // The new reference takes the place of the old one on the grade item. The old one, SQ10-PR-G,
    // moves to the bar codes, so labels already printed with it still find the same colour and
    // size.
    EXPECT_EQ(Valor("SELECT REFPRO FROM ZV_GRA WHERE CODMAT = '007001' AND CODCOR = 72 AND CODTAM = 83").toString(), "SQ10-PRETO-G");
    EXPECT_EQ(Linhas("SELECT CODEAN, CODMAT, CODCOR, CODTAM, USOEAN FROM ZV_EAN WHERE CODEAN = 'SQ10-PR-G'"),
              QStringList{"SQ10-PR-G 007001 72 83 0"});
    EXPECT_EQ(Valor("SELECT ETIQUE FROM ZV_PRO WHERE CODMAT = '007001'").toInt(), 0);
    // The window is back to choosing, the supplier kept.
    EXPECT_EQ(janela->ComboDlgFor->text(), "     8");
    EXPECT_TRUE(janela->edNroNota->text().isEmpty());
}

TEST_F(RecepcaoProdutos, ReferenciaEmUsoDesfazAGravacaoInteira)
{
    Abre();
    Nota("8", "R", "", "950");
    ASSERT_EQ(Itens()->RecordCount(), 5);
    // On OK a reference another item holds is refused by its product.
    VaiParaLinha(0);
    // PC6 belongs to product 006002, while this row is 006001. The refusal names the product that
    // holds the reference.
    Digita("NOVAREF", "PC6");
    mensagens.clear();
    janela->OkBtn->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Referência repetida: \r\n\"PORCA 6MM - ACO\", Código: 001-006002"});
    EXPECT_TRUE(janela->Editando());
    // Two grade items given one new reference are refused on OK.
    Digita("NOVAREF", "NOVA-1");
    VaiParaLinha(1);
    Digita("NOVAREF", "NOVA-1");
    mensagens.clear();
    janela->OkBtn->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: A Nova referência NOVA-1 está repetida para itens diferentes!"});
    // Closing with Yes saves without those checks: the database refuses the reference, the
    // whole save is rolled back and the receipt stays open as typed.
    Digita("NOVAREF", "");
    VaiParaLinha(0);
    Digita("NOVAREF", "");
    VaiParaLinha(2);
    Digita("QTDITE", "33");
    VaiParaLinha(3);
    Digita("NOVAREF", "PF6");
    mensagens.clear();
    // This Yes answers the close question and leads to a save, which is the way around the two
    // checks of OK shown above.
    respostas = {idYes};
    janela->close();
    // The pointer is still set, so the failed save kept the window from closing and the typed data
    // was not lost.
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->isVisible());
    // The first message is the close question and the second is the refusal, so nothing else was
    // reported in between.
    ASSERT_EQ(mensagens.size(), 2) << mensagens.join("\n").toStdString();
    EXPECT_EQ(mensagens[1], "Erro: No item nº4 a referência PF6 já é utilizada pelo produto: \r\nPARAFUSO 6MM ACO");
    EXPECT_EQ(Valor("SELECT REFPRO FROM ZV_GRA WHERE CODMAT = '006001'").toString(), "PF6");
    EXPECT_EQ(Valor("SELECT REFPRO FROM ZV_GRA WHERE CODMAT = '007003'").toString(), "LX50-UN");
    // Row 4 would have moved its old reference, LX50-UN, to the bar codes. The refusal must leave
    // neither that bar code nor a changed reference behind.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_EAN WHERE CODEAN IN ('LX50-UN', 'SQ10-PF6')").toInt(), 0);
    // Row 3 was typed as 33 and comes before the row that failed. Finding 3 here shows that the
    // rollback covers the rows ahead of the error too.
    EXPECT_EQ(Valor("SELECT QTDITE FROM ZV_IRC WHERE SEQUEN = '       950' AND NUMITE = 3").toDouble(), 3);
    EXPECT_EQ(Valor("SELECT REFPRO FROM ZV_GRA WHERE CODMAT = '006001' AND CODCOR = 0").toString(), "PF6");
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Itens()->RecordCount(), 5);
    // SetRecNo counts from 1, so 3 and 4 here are the rows that VaiParaLinha calls 2 and 3.
    Itens()->SetRecNo(3);
    EXPECT_EQ(Itens()->FieldByName("QTDITE").AsFloat(), 33);
    Itens()->SetRecNo(4);
    EXPECT_EQ(Campo("NOVAREF"), "PF6");
    // Corrected, the same save goes through: the first rows were written after all.
    VaiParaLinha(3);
    Digita("NOVAREF", "LX50-NOVA");
    mensagens.clear();
    janela->MenuItemSalva->trigger();
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
    // Nobody touched row 3 after the failed save. Its 33 is stored now only if the window still
    // treats the row as changed after the rollback; a save that marked rows as done when sending
    // them would lose it.
    EXPECT_EQ(Valor("SELECT QTDITE FROM ZV_IRC WHERE SEQUEN = '       950' AND NUMITE = 3").toDouble(), 33);
    EXPECT_EQ(Valor("SELECT REFPRO FROM ZV_GRA WHERE CODMAT = '007003'").toString(), "LX50-NOVA");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_EAN WHERE CODEAN = 'LX50-UN' AND CODMAT = '007003'").toInt(), 1);
}

TEST_F(RecepcaoProdutos, LinhasDoMeioExcluidasERenumeradas)
{
    Abre();
    Nota("8", "R", "", "950");
    ASSERT_EQ(Itens()->RecordCount(), 5);
    VaiParaLinha(1);
    // After this deletion the former third row moves up to index 1, so going to the same index
    // again deletes items 2 and 3, and not 2 and 4.
    janela->btExcluiItem->click();
    VaiParaLinha(1);
    janela->btExcluiItem->click();
    janela->MenuItemSalva->trigger();
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
    // Items 1, 4 and 5 are left and become 1, 2 and 3, each with its own quantity. The quantities
    // 1, 4 and 5 show that rows were renumbered and not mixed up.
    EXPECT_EQ(Linhas("SELECT NUMITE, CODMAT, QTDITE FROM ZV_IRC WHERE SEQUEN = '       950' ORDER BY NUMITE"),
              (QStringList{"1 006001 1", "2 007003 4", "3 007002 5"}));
}

TEST_F(RecepcaoProdutos, InsertNoMeioDaListaIncluiNoFim)
{
    Abre();
    // With no note open there is nothing to store, and the action only switches off the printing
    // that would follow each save.
    janela->MenuItemSalva->trigger(); // printing off
    Nota("8", "R", "", "950");
    ASSERT_EQ(Itens()->RecordCount(), 5);
    VaiParaLinha(1);
    // Insert is pressed on the second row, yet the new item goes to the end as number 6. LX50-UN
    // is already in row 4, so the same product may appear twice.
    ZVControles::Tecla(janela->DBGridItens, Qt::Key_Insert);
    Digita("CODBUS", "LX50-UN");
    Digita("QTDITE", "3");
    mensagens.clear();
    janela->MenuItemSalva->trigger();
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IRC WHERE SEQUEN = '       950'").toInt(), 6);
    EXPECT_EQ(Valor("SELECT QTDITE FROM ZV_IRC WHERE SEQUEN = '       950' AND NUMITE = 6").toDouble(), 3);
    // Saved again after a deletion in the middle.
    Nota("8", "R", "", "950");
    VaiParaLinha(1);
    janela->btExcluiItem->click();
    janela->MenuItemSalva->trigger();
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
    // Six rows less one must end at number 5; a gap left by the deleted row would show as 6.
    EXPECT_EQ(Valor("SELECT MAX(NUMITE) FROM ZV_IRC WHERE SEQUEN = '       950'").toInt(), 5);
}

TEST_F(RecepcaoProdutos, ErroDeGravacaoMostradoDepoisDoRollback)
{
    // The trigger refuses every UPDATE of an item, whereas loading the receipt only reads. The
    // save therefore fails inside the database, after the window's own checks have passed.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "SET search_path = zelvar, oracle, pg_catalog, public;\n"
        "CREATE FUNCTION ZV_IRC_RECUSA_TESTE() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'itens recusados pelo teste'; END $$;\n"
        "CREATE TRIGGER TR_IRC_RECUSA_TESTE BEFORE UPDATE ON ZV_IRC FOR EACH ROW EXECUTE FUNCTION ZV_IRC_RECUSA_TESTE();\n"));
    // Whether the save's transaction was still open when each message showed (kept by the
    // fixture: the close of the tear-down still answers through this).
    DefineRespostaMensagens([this](const TMensagemMostrada& m) {
        mensagens << m.titulo + ": " + m.mensagem;
        // Taken at the moment the message shows, when a real user would be reading it. Entries
        // line up with those of mensagens, so the two lists are cleared together.
        emTransacao << Conexao()->InTransaction();
        if (m.tipo < 3)
            return int(idOK);
        return respostas.isEmpty() ? int(idNo) : respostas.takeFirst();
    });
    Abre();
    janela->MenuItemSalva->trigger(); // printing off
    Nota("8", "R", "", "950");
    VaiParaLinha(0);
    Digita("QTDITE", "9");
    mensagens.clear();
    emTransacao.clear();
    janela->MenuItemSalva->trigger();
    EXPECT_TRUE(janela->Editando());
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(mensagens.join("\n").contains("itens recusados pelo teste")) << mensagens.join("\n").toStdString();
    // A message shown before the rollback would hold the transaction, and its locks, for as long
    // as the user took to answer.
    EXPECT_FALSE(emTransacao.contains(true));
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Itens()->FieldByName("QTDITE").AsFloat(), 9);
    // The database has the old 1 while the grid above still has the typed 9, so the user can try
    // again without retyping.
    EXPECT_EQ(Valor("SELECT QTDITE FROM ZV_IRC WHERE SEQUEN = '       950' AND NUMITE = 1").toDouble(), 1);
}

TEST_F(RecepcaoProdutos, ChecagensDaGravacaoMantemOsDados)
{
    Abre();
    Nota("8", "Q", "", "1");
    NovoItem("LX50-UN");
    // The comma is the decimal sign when typing and gives 2.5. The fixture marks product 007003 as
    // taking no decimals, which is what makes this quantity wrong.
    Digita("QTDITE", "2,5");
    mensagens.clear();
    janela->MenuItemSalva->trigger();
    EXPECT_EQ(mensagens, QStringList{"Erro: Quantidade não pode ter decimais no item nº 1!"});
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Itens()->FieldByName("QTDITE").AsFloat(), 2.5);
    // The checks come before the first write, so not even the receipt's header is stored.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_RCP WHERE CODSER = 'Q'").toInt(), 0);
    // A search code nothing answers leaves the new row out.
    mensagens.clear();
    NovoItem("NAO-EXISTE");
    EXPECT_EQ(Itens()->RecordCount(), 1);
    // Typed over an existing row, it gives the row its previous code back.
    VaiParaLinha(0);
    // A row that already has a product goes back to its last good code, unlike a new row, which is
    // removed. The product fields stay in step with the code.
    Digita("CODBUS", "NAO-EXISTE");
    EXPECT_EQ(Campo("CODBUS").trimmed(), "LX50-UN");
    EXPECT_EQ(Campo("CODMAT"), "007003");
    Digita("QTDITE", "2");
    janela->MenuItemSalva->trigger();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IRC IRC JOIN ZV_RCP RCP ON RCP.SEQUEN = IRC.SEQUEN AND RCP.CODFIL = IRC.CODFIL "
                    "WHERE RCP.CODSER = 'Q'").toInt(), 1);
}

TEST_F(RecepcaoProdutos, CodigoEmBrancoAbreABuscaDeGrade)
{
    Abre();
    Nota("8", "Q", "", "2");
    // The grade search, shown with an empty key: a name typed, F4, the row of PF6 chosen.
    QStringList chaves;
    bool escolhe = true;
    // One script serves both searches. It reads escolhe by reference, so changing that variable
    // later is enough to make the next search cancel.
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        auto* g = qobject_cast<TfrmAchaGra*>(&d);
        ASSERT_TRUE(g);
        chaves << g->edGradeInicia->text();
        if (!escolhe) {
            d.Tecla(Qt::Key_Escape);
            return;
        }
        d.Digita("edGradeInicia", "PARAFUSO");
        d.Tecla(Qt::Key_F4);
        // The search's own result is scanned for PF6, because its place in the list depends on the
        // products stored. If it is missing, linha stays at -1 and the assertion stops the script.
        TZQuery* grade = dmAchaGra->qrDin_Grade;
        int linha = -1;
        for (int i = 0; i < grade->RecordCount(); ++i)
            if (grade->ValorLinha(i, grade->IndiceCampo("REFPRO")).toString().trimmed() == "PF6")
                linha = i;
        ASSERT_GE(linha, 0);
        d.EscolheLinha(linha);
        d.Clica("btOk");
    });
    // A new row left with Enter, nothing typed in its code.
    janela->btIncluiItem->click();
    // Enter on the code cell with nothing typed opens the search during this very key press, so
    // chaves is filled when it returns.
    ZVControles::Tecla(janela->DBGridItens, Qt::Key_Return);
    ASSERT_EQ(chaves.size(), 1);
    EXPECT_EQ(chaves[0], "");
    EXPECT_EQ(Itens()->RecordCount(), 1);
    EXPECT_EQ(Campo("CODMAT"), "006001");
    EXPECT_EQ(Campo("CODBUS").trimmed(), "PF6");
    EXPECT_EQ(Campo("NUMITE"), "1");
    // Left again with Tab: the row keeps its product, no new search.
    VaiParaLinha(0);
    ZVControles::ClicaCelula(janela->DBGridItens, ZVControles::Celula(janela->DBGridItens, 0, "CODBUS"));
    ZVControles::Tecla(janela->DBGridItens, Qt::Key_Tab);
    // The count stays at 1: a blank entry calls the search only for a row that has no product yet.
    EXPECT_EQ(chaves.size(), 1);
    // A second blank row whose search is cancelled is left out.
    escolhe = false;
    janela->btIncluiItem->click();
    ZVControles::Tecla(janela->DBGridItens, Qt::Key_Return);
    EXPECT_EQ(chaves.size(), 2);
    // Cancelling gives the new row no product, so it is dropped, and the quantity typed next goes
    // to the first row.
    EXPECT_EQ(Itens()->RecordCount(), 1);
    Digita("QTDITE", "3");
    janela->MenuItemSalva->trigger();
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
    EXPECT_EQ(Linhas("SELECT IRC.NUMITE, IRC.CODMAT, IRC.QTDITE, IRC.CODBUS FROM ZV_IRC IRC JOIN ZV_RCP RCP ON "
                     "RCP.SEQUEN = IRC.SEQUEN AND RCP.CODFIL = IRC.CODFIL WHERE RCP.CODSER = 'Q' AND RCP.NUMNOT = '        2'"),
              QStringList{"1 006001 3 PF6"});
}

TEST_F(RecepcaoProdutos, EncerraELiberaComSupervisor)
{
    Abre();
    Nota("8", "R", "", "950");
    // A row without quantity refuses the block.
    VaiParaLinha(1);
    // Index 1 is item 2, the number named in the refusal below.
    Digita("QTDITE", "0");
    mensagens.clear();
    ZVControles::Tecla(janela->DBGridItens, Qt::Key_F6);
    EXPECT_EQ(mensagens, QStringList{"Erro: \r\nInforme a quantidade para o item nº 2!"});
    // The button's caption tells the state: "E&ncerra" offers to block an open receipt and
    // "&Libera" to unblock a blocked one. The tests read the state from it throughout.
    EXPECT_EQ(janela->BtnEncerra->text(), "E&ncerra");
    Digita("QTDITE", "7");
    ZVControles::Tecla(janela->DBGridItens, Qt::Key_F6);
    EXPECT_EQ(janela->BtnEncerra->text(), "&Libera");
    EXPECT_EQ(janela->BtnEncerra->toolTip(), "Libera os lançamentos de recepção. Via teclado use F6");
    EXPECT_FALSE(janela->btIncluiItem->isEnabled());
    // Closing with Yes stores the block (and prints the list: printing is on since the window opened).
    respostas = {idYes};
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta->path()).filePath("bloqueio.pdf");
    // The helper runs the action and returns how many reports it printed, so 1 shows that this
    // close printed the list once.
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->close(); }, impressao), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_RCP WHERE SEQUEN = '       950'").toString(), "E");
    EXPECT_EQ(Valor("SELECT QTDITE FROM ZV_IRC WHERE SEQUEN = '       950' AND NUMITE = 2").toDouble(), 7);

    // Reopened, nothing may change until a supervisor unblocks it.
    Abre();
    Nota("8", "R", "", "950");
    EXPECT_FALSE(janela->OkBtn->isEnabled());
    EXPECT_FALSE(janela->BtnExcluir->isEnabled());
    EXPECT_FALSE(janela->btIncluiItem->isEnabled());
    EXPECT_TRUE(janela->imgEncerrada->isVisible());
    EXPECT_TRUE(janela->edObserv->isReadOnly());
    QString quem;
    // Called when the authorisation form shows, so the form is filled in without a user. The name
    // is read by reference, and the second attempt only changes quem.
    CriaFrmAutoriza()->AoMostrar = [&](TfrmAutoriza& f) {
        f.edNome->setText(quem);
        f.edSenha->setText(QStringLiteral("Tarvix25"));
        f.btnOk->click();
        // A refused name can leave the form open, and without the reject the click that opened it
        // would not return.
        if (f.isVisible())
            f.reject();
    };
    quem = "CAIXA";
    mensagens.clear();
    janela->BtnEncerra->click();
    EXPECT_TRUE(mensagens.contains("Mensagem: Desbloqueio não autorizado!")) << mensagens.join("\n").toStdString();
    EXPECT_EQ(janela->BtnEncerra->text(), "&Libera");
    quem = "GERENTE";
    janela->BtnEncerra->click();
    EXPECT_EQ(janela->BtnEncerra->text(), "E&ncerra");
    EXPECT_TRUE(janela->OkBtn->isEnabled());
    EXPECT_TRUE(janela->btIncluiItem->isEnabled());
    janela->MenuItemSalva->trigger();
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
    // The state becomes A, and the branch and code of the supervisor who unblocked it are stored
    // with the receipt.
    EXPECT_EQ(Linhas("SELECT FLGEST, FILSUP, CODSUP FROM ZV_RCP WHERE SEQUEN = '       950'"), QStringList{"A 001 1"});
}

TEST_F(RecepcaoProdutos, EncerraComF6GravaComF12ETravaOsItens)
{
    Abre();
    janela->MenuItemSalva->trigger(); // printing off
    Nota("8", "R", "", "950");
    ASSERT_EQ(Itens()->RecordCount(), 5);
    ZVControles::Tecla(janela->DBGridItens, Qt::Key_F6);
    EXPECT_EQ(janela->BtnEncerra->text(), "&Libera");
    EXPECT_TRUE(janela->imgEncerrada->isVisible());
    // OK stays on although the items are locked, because the block itself still has to be saved.
    // Once it is stored and reopened, OK is off as well.
    EXPECT_TRUE(janela->OkBtn->isEnabled());
    EXPECT_FALSE(janela->btnPedidos->isEnabled());
    EXPECT_FALSE(janela->BtnExcluir->isEnabled());
    EXPECT_TRUE(janela->edObserv->isReadOnly());
    // Once blocked, the grid takes no edit, no new row and no deletion.
    const auto confereTravada = [&] {
        // Used twice, right after blocking and again after reopening, since the lock must hold
        // both for a block only in memory and for a stored one.
        VaiParaLinha(1);
        for (const char* campo : {"QTDITE", "CODBUS"}) {
            ZVControles::EditaCelula(janela->DBGridItens, 1, campo);
            // The attempt to edit may do nothing at all, so what is checked is that no editor sits
            // in the cell afterwards.
            EXPECT_FALSE(janela->DBGridItens->indexWidget(ZVControles::Celula(janela->DBGridItens, 1, campo))) << campo;
        }
        ZVControles::Tecla(janela->DBGridItens, Qt::Key_Insert);
        VaiParaLinha(4);
        // Down on the last row would normally start a new one, so the lock has to stop it as well
        // as Insert and Ctrl+Delete.
        ZVControles::Tecla(janela->DBGridItens, Qt::Key_Down);
        ZVControles::Tecla(janela->DBGridItens, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(Itens()->RecordCount(), 5);
    };
    confereTravada();
    // F12 stores the block.
    mensagens.clear();
    ZVControles::Tecla(janela->DBGridItens, Qt::Key_F12);
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_RCP WHERE SEQUEN = '       950'").toString(), "E");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IRC WHERE SEQUEN = '       950'").toInt(), 5);
    // Reopened blocked: the same.
    Nota("8", "R", "", "950");
    EXPECT_EQ(janela->BtnEncerra->text(), "&Libera");
    EXPECT_FALSE(janela->OkBtn->isEnabled());
    confereTravada();
    // Closing with Yes changes nothing.
    respostas = {idYes};
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Linhas("SELECT NUMITE, QTDITE FROM ZV_IRC WHERE SEQUEN = '       950' ORDER BY NUMITE").size(), 5);
}

TEST_F(RecepcaoProdutos, ExcluiARecepcao)
{
    Abre();
    Nota("8", "R", "", "950");
    respostas = {idYes};
    janela->BtnExcluir->click();
    EXPECT_TRUE(mensagens.contains("Exclusão: Confirma a exclusão desta recepção?"));
    EXPECT_FALSE(janela->Editando());
    // Both tables are checked, because items left without their receipt would not be seen from the
    // window.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_RCP WHERE SEQUEN = '       950'").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IRC WHERE SEQUEN = '       950'").toInt(), 0);
}

TEST_F(RecepcaoProdutos, ExclusaoRecusadaMantemARecepcao)
{
    // The trigger refuses only the receipt's own row. The items go first, so their deletion has
    // already succeeded when the error comes, and this makes the rollback worth testing.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "SET search_path = zelvar, oracle, pg_catalog, public;\n"
        "CREATE FUNCTION ZV_RCP_RECUSA_TESTE() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'exclusao recusada pelo teste'; END $$;\n"
        "CREATE TRIGGER TR_RCP_RECUSA_TESTE BEFORE DELETE ON ZV_RCP FOR EACH ROW EXECUTE FUNCTION ZV_RCP_RECUSA_TESTE();\n"));
    Abre();
    Nota("8", "R", "", "950");
    ASSERT_EQ(Itens()->RecordCount(), 5);
    respostas = {idYes};
    mensagens.clear();
    janela->BtnExcluir->click();
    EXPECT_EQ(mensagens.value(0), "Exclusão: Confirma a exclusão desta recepção?");
    // Filtered by text, since the exact number of messages is not the point here; the question
    // checked above is also in the list.
    const QStringList erros = mensagens.filter(QStringLiteral("Não foi possível excluir!"));
    ASSERT_FALSE(erros.isEmpty()) << mensagens.join("\n").toStdString();
    EXPECT_TRUE(erros[0].startsWith("Erro: Não foi possível excluir!\r\n")) << erros[0].toStdString();
    EXPECT_TRUE(erros[0].contains("exclusao recusada pelo teste")) << erros[0].toStdString();
    // Rolled back whole: the items deleted before the receipt refused are stored again, and
    // the window shows the receipt as stored.
    EXPECT_FALSE(Conexao()->InTransaction());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_RCP WHERE SEQUEN = '       950'").toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_IRC WHERE SEQUEN = '       950'").toInt(), 5);
    // A failed deletion does not return the window to choosing a note, so the receipt can still be
    // worked on.
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Itens()->RecordCount(), 5);
    EXPECT_EQ(janela->edNroNota->text(), "      950");
}

TEST_F(RecepcaoProdutos, DoisPedidosDigitados)
{
    Abre();
    Nota("8", "P", "", "78");
    // Items of orders 190 (authorised: PC6, AR6) and 105 (in delivery: PC6) that the search
    // brings with "Somente Autorizados" off, counted from the orders themselves.
    const auto conta = [](const char* pedidos) {
        // The expected numbers come from the tables and not from the script, using the supplier,
        // the states of the item and those of its order. The two assertions below stop the test if
        // the data no longer holds the 2 and 1 items it relies on.
        return Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_IPE IPE JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND "
                                    "PED.NUMPED = IPE.NUMPED WHERE PED.FILFOR = '001' AND PED.CODFOR = '     8' "
                                    "AND IPE.FLGEST IN ('A', 'E') AND PED.FLGEST IN ('2', 'E') AND PED.NUMPED IN (%1)")
                         .arg(QString::fromLatin1(pedidos)))
            .toInt();
    };
    const int do190 = conta("'     190'");
    const int do105 = conta("'     105'");
    ASSERT_EQ(do190, 2);
    ASSERT_EQ(do105, 1);
    TfrmBuscaPedidos::DefineRoteiro([&](TfrmBuscaPedidos& f) {
        if (f.cbAutoriza->isChecked())
            f.cbAutoriza->click();
        // With "all orders" ticked the orders grid is disabled and no number could be typed, so
        // the box must be off before the grid gets the focus.
        if (f.CheckBoxTodos->isChecked())
            f.CheckBoxTodos->click();
        TZGrade* g = f.grdPedidos;
        g->setFocus();
        ZVControles::Tecla(g, Qt::Key_Insert);
        const auto digita = [g](int linha, const char* campo, const char* texto) {
            QWidget* editor = ZVControles::EditaCelula(g, linha, QString::fromLatin1(campo));
            auto* l = qobject_cast<QLineEdit*>(editor);
            ASSERT_TRUE(l) << campo;
            ZVControles::Substitui(l, QString::fromLatin1(texto));
            ZVControles::ConfirmaCelula(g, editor);
        };
        digita(0, "CODFIL", "001");
        digita(0, "NUMPED", "190");
        // Down on the last row gives the next one.
        ZVControles::Tecla(g, Qt::Key_Down);
        digita(1, "CODFIL", "001");
        digita(1, "NUMPED", "105");
        f.sbtnPesquisa->click();
        EXPECT_EQ(f.lbMensagem->text(), QStringLiteral("Foram encontrados %1 itens de pedidos.").arg(do190 + do105));
        f.sbtnConfirma->click();
    });
    janela->btnPedidos->click();
    ASSERT_EQ(Itens()->RecordCount(), do190 + do105);
    QStringList referencias;
    for (int i = 0; i < do190 + do105; ++i) {
        VaiParaLinha(i);
        referencias << Campo("REFPRO");
        // Numbering runs on across the orders, from 1 to 3, and does not start again with each
        // one.
        EXPECT_EQ(Campo("NUMITE"), QString::number(i + 1));
    }
    // Order 105's item, then order 190's, each in its own order.
    EXPECT_EQ(referencias, (QStringList{"PC6", "PC6", "AR6"}));
}

TEST_F(RecepcaoProdutos, PedidosTodosEConfirmaDuasVezes)
{
    Abre();
    Nota("8", "P", "", "77");
    // The supplier's order items by status, counted here from the orders themselves.
    const auto conta = [](const char* itens, const char* pedidos) {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM ZV_IPE IPE JOIN ZV_PED PED ON PED.CODFIL = IPE.CODFIL AND "
                                    "PED.NUMPED = IPE.NUMPED WHERE PED.FILFOR = '001' AND PED.CODFOR = '     8' "
                                    "AND IPE.FLGEST IN (%1) AND PED.FLGEST IN (%2)")
                         .arg(QString::fromLatin1(itens), QString::fromLatin1(pedidos)))
            .toInt();
    };
    const int autorizados = conta("'A'", "'2'");
    const int abertos = conta("'A', 'E'", "'2', 'E'");
    ASSERT_GE(autorizados, 2);
    ASSERT_GT(abertos, autorizados) << "order 105 (E) adds its item";
    const auto roteiro = [&](bool soAutorizados, int esperado) {
        // The inner script outlives this call's parameters, so it copies them. Holding references
        // would leave it reading values that are gone if the window were opened again later.
        TfrmBuscaPedidos::DefineRoteiro([=](TfrmBuscaPedidos& f) {
            if (f.cbAutoriza->isChecked() != soAutorizados)
                f.cbAutoriza->click();
            if (!f.CheckBoxTodos->isChecked())
                f.CheckBoxTodos->click();
            // With all orders chosen there is nothing to type, so the grid is off, and confirming
            // stays off until a search has found something.
            EXPECT_FALSE(f.grdPedidos->isEnabled());
            EXPECT_FALSE(f.sbtnConfirma->isEnabled());
            f.sbtnPesquisa->click();
            EXPECT_EQ(f.lbMensagem->text(), QStringLiteral("Foram encontrados %1 itens de pedidos.").arg(esperado));
            f.sbtnConfirma->click();
        });
        janela->btnPedidos->click();
    };
    roteiro(true, autorizados);
    EXPECT_EQ(Itens()->RecordCount(), autorizados);
    // Confirming again brings the same items again, numbered on.
    roteiro(true, autorizados);
    // The second confirmation adds to the list and does not replace it or merge equal products:
    // with 2 authorised items the list has 4 rows, numbered 1 to 4.
    ASSERT_EQ(Itens()->RecordCount(), 2 * autorizados);
    QStringList primeira, segunda;
    int n = 0;
    for (Itens()->First(); !Itens()->Eof(); Itens()->Next(), ++n) {
        EXPECT_EQ(Campo("NUMITE"), QString::number(n + 1));
        EXPECT_EQ(Itens()->FieldByName("QTDITE").AsFloat(), 0);
        (n < autorizados ? primeira : segunda) << Campo("REFPRO");
    }
    EXPECT_EQ(primeira, segunda);
    EXPECT_TRUE(primeira.contains("PC6") && primeira.contains("AR6"));
    roteiro(false, abertos);
    // The wider search brings the authorised items once more along with those in delivery. With 2
    // authorised and 3 open items the total would be 2 + 2 + 3 = 7.
    EXPECT_EQ(Itens()->RecordCount(), 2 * autorizados + abertos);
    // An order list that names no order finds nothing, in red.
    TfrmBuscaPedidos::DefineRoteiro([](TfrmBuscaPedidos& f) {
        // Without "all orders" and with no order typed, the search has nothing to look for. It
        // must not fall back to every order of the supplier.
        if (f.CheckBoxTodos->isChecked())
            f.CheckBoxTodos->click();
        f.sbtnPesquisa->click();
        EXPECT_EQ(f.lbMensagem->text(), "Nenhum pedido foi encontrado.");
        EXPECT_EQ(f.lbMensagem->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_FALSE(f.sbtnConfirma->isEnabled());
        f.sbtnCancela->click();
    });
    janela->btnPedidos->click();
    EXPECT_EQ(Itens()->RecordCount(), 2 * autorizados + abertos);
    EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadString("_frmBuscaPedidosCAIXA", "Autorizados", ""), "F");
}

TEST_F(RecepcaoProdutos, ListaImpressaEmPdf)
{
    // The report's heading comes from this shared query. It is closed, moved to the test
    // connection and given fixed values, so the company and user names looked for in the PDF do
    // not depend on stored data.
    TZQuery* cabecalho = ObtemDummy()->IDFCFG;
    cabecalho->Close();
    cabecalho->SetConnection(Conexao());
    cabecalho->ParamCheck = false;
    cabecalho->SQL().Clear();
    cabecalho->SQL().Add("SELECT '54d' AS VERSAO, '54d' AS VEREXE, 'PGSQL' AS VERBAS, 'EMPRESA RCP' AS NOMEMP, "
                         "'CAIXA' AS APEUSU, '001' AS CODFIL FROM DUAL");
    cabecalho->Open();
    Abre();
    EXPECT_TRUE(janela->ImprimeAposGravar());
    Nota("8", "R", "", "950");
    const QString pdf = QDir(pasta->path()).filePath("recepcao.pdf");
    TImpressaoTeste impressao;
    impressao.pdf = pdf;
    // The standard print action saves first and then prints, so one click must both end the
    // editing and give one report.
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { janela->MenuPadrao->trigger(); }, impressao), 1);
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
    const QString texto = TextoPdf(pdf);
    // The locations are stored without dots, such as 010203, and expected as 01.02.03, so this
    // also shows that the configured mask reaches the report.
    for (const char* esperado : {"Recepção de Produtos", "EMPRESA RCP", "Cod. Fornecedor:", "Nº Nota:", "950", "Razão Social:",
                                 "Busca", "Localização", "01.01.01", "01.02.03", "09.09.09", "ARRUELA", "por CAIXA",
                                 "Zelvar Tarvix - Versão: 54d"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // Ordered by storage location.
    EXPECT_LT(texto.indexOf("01.01.01"), texto.indexOf("01.02.03"));
    // By location the items come as 3, 2 and 1, the reverse of their numbers, so a list left in
    // item order would fail here. The search above has already shown that each text is present, so
    // no position is -1.
    EXPECT_LT(texto.indexOf("01.02.03"), texto.indexOf("09.09.09"));
    // "Salva" turns printing off for the rest of the window's life.
    Nota("8", "R", "", "950");
    janela->MenuItemSalva->trigger();
    EXPECT_FALSE(janela->ImprimeAposGravar());
}

TEST_F(RecepcaoProdutos, ModeloDaPastaDeRelatoriosNoSalvaEImprime)
{
    // A template kept in the configured report folder, under Recepcao.
    const QString base = QDir(pasta->path()).filePath("relatorios");
    // The folder is made first, because the template is saved into it below.
    ASSERT_TRUE(QDir().mkpath(base + "/Recepcao"));
    Conexao()->ExecSQL("UPDATE ZV_CFG SET RBPATH = " + SqlLiteral(base));
    {
        // Takes the report's built-in layout and saves it under a new name. The block ends before
        // the window opens, so the window can know the template only from the folder.
        TfrmReportRecepcao modelos(dm.get());
        TRBModelo m = modelos.rpRecepcao->Modelo;
        m.nome = "Conferencia";
        m.Salva(base + "/Recepcao/Conferencia.RTM");
    }
    Abre();
    Nota("8", "R", "", "950");
    // The menu is really opened before its entries are read, so a list that is filled when it
    // shows is complete by then.
    janela->pmImprime->popup(janela->OkBtn->mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    QAction* modelo = nullptr;
    for (QAction* a : janela->MenuItemSalvaImprime->menu()->actions())
        if (a->text().compare("Conferencia", Qt::CaseInsensitive) == 0)
            modelo = a;
    janela->pmImprime->close();
    ASSERT_TRUE(modelo) << "the template of the report folder";
    QString arquivo;
    TImpressaoTeste impressao;
    impressao.pdf = QDir(pasta->path()).filePath("modelo.pdf");
    // Runs while the report window is open, the only time its template can be read. The name is
    // copied out and compared after the window has closed.
    impressao.aberto = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFRMRELATORIOS*>(w); r && r->isVisible())
                arquivo = r->ObtemRelatorio()->TemplateFileName;
    };
    EXPECT_EQ(ImprimeRelatorioDaAcao([&] { modelo->trigger(); }, impressao), 1);
    EXPECT_EQ(QFileInfo(arquivo).fileName(), "Conferencia.RTM");
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
}

TEST_F(RecepcaoProdutos, TeclasF12NaCelulaEEsc)
{
    Abre();
    Nota("8", "R", "", "950");
    // Esc asks before abandoning; No keeps the receipt.
    janela->DBGridItens->setFocus();
    // No answer is queued, so the question gets the default No and the receipt stays open.
    ZVControles::Tecla(janela->edNumVol, Qt::Key_Escape);
    EXPECT_EQ(mensagens.value(0), "Abandono de alteração: Foram alterados dados da recepção. Deseja abandonar as alterações?");
    EXPECT_TRUE(janela->Editando());
    // A quantity still open in its cell goes in with F12 (printing turned off through "Salva" first).
    janela->MenuItemSalva->trigger();
    Nota("8", "R", "", "950");
    VaiParaLinha(0);
    // The cell is not confirmed on purpose. F12 goes to the open editor, and the save must first
    // take the 8 from it, or the stored quantity would remain 1.
    QWidget* editor = ZVControles::EditaCelula(janela->DBGridItens, 0, "QTDITE");
    auto* linha = qobject_cast<QLineEdit*>(editor);
    ASSERT_TRUE(linha);
    ZVControles::Substitui(linha, "8");
    ZVControles::Tecla(linha, Qt::Key_F12);
    EXPECT_FALSE(janela->Editando()) << mensagens.join("\n").toStdString();
    EXPECT_EQ(Valor("SELECT QTDITE FROM ZV_IRC WHERE SEQUEN = '       950' AND NUMITE = 1").toDouble(), 8);
    // Esc with nothing open closes the window.
    ZVControles::Tecla(janela->cbFilFor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
}
