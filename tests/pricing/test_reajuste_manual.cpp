// "Reajuste Manual de Preços" driven offscreen as a buyer uses it, over a small fixture: the
// pen RJM-1 (psychological price accepted, producer 9801, brand "MARCA RJM", priced in the
// tables 9901 and 9902), the pencil RJM-2 (no psychological price, supplier 9802), an
// inactive grade item RJM-3 and the configuration's auxiliary product RJM-4 (both priced,
// never listed). The searches refused and found, the multiplier, the suggestion taken, a
// price replicated, the rows programmed into TW_PRE (checked in the database), a failed
// programming that keeps the edits, the cancel and close questions, and the window opened
// from the menu of the started program.
#include "ZVCGrade.h"
#include "ZVDREAJMANUAL.h"
#include "ZVFPRINC.h"
#include "ZVFREAJMANUAL.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteMenus.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesTela.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <memory>

// Must stay outside the anonymous namespace: googletest finds a PrintTo by the namespace of its
// argument, and QString lives in the global one. With it a failed EXPECT_EQ shows the quoted text
// instead of the string's raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// The client codes are stored right-aligned in six positions ('  9801'), the form a typed "9801"
// must be brought to before it matches. RJM-2 has a null GRAATI and is still expected in the
// lists, so only 'F' makes an item inactive. RJM-3 and RJM-4 are priced in table 9901, so their
// absence from a result comes from the filters and not from a missing price. The flags differ on
// purpose of comparison: FLGEST is 'T' for RJM-1 and 'F' for RJM-2.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI) VALUES ('001', '  9801', 'PRODUTOR RJM'), ('001', '  9802', 'FORNECEDOR RJM');
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '  9801', 'M'), ('001', '  9802', 'F');
INSERT INTO ZV_MAR (FILMAR, CODMAR, ITEMAR, DESMAR, TIPMAR) VALUES ('001', '  9801', 1, 'MARCA RJM', 'M');
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, SIGNAT, FILMAR, CODMAR, TIPMAR, ITEMAR) VALUES
    ('001', 'RJM01', 'RJM', 'REAJUSTE CANETA', 'AZUL', 1, '001', '  9801', 'M', 1),
    ('001', 'RJM02', 'RJM', 'REAJUSTE LAPIS', 'PRETO', 1, NULL, NULL, NULL, NULL);
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, PREPSI, GRAATI, ITEDIV, ITESUB) VALUES
    ('001', 'RJM01', 0, 0, 'RJM-1', '001', 1, 'T', 'T', 'AZ', 'U'),
    ('001', 'RJM02', 0, 0, 'RJM-2', '001', 1, 'F', NULL, 'PT', 'U'),
    ('001', 'RJM01', 1, 0, 'RJM-3', '001', 1, 'T', 'F', 'VM', 'U'),
    ('001', 'RJM02', 1, 0, 'RJM-4', '001', 1, 'T', 'T', 'BR', 'U');
UPDATE ZV_CFG SET FILMAT_AUX = '001', CODMAT_AUX = 'RJM02', CODCOR_AUX = 1, CODTAM_AUX = 0;
INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE) VALUES ('001', 9901, 'RJM VAREJO'), ('001', 9902, 'RJM ATACADO');
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, FLGEST, CODMOE) VALUES
    ('001', 'RJM01', 0, 0, '001', 9901, 10, 'T', 1),
    ('001', 'RJM01', 0, 0, '001', 9902, 8.5, 'T', 1),
    ('001', 'RJM02', 0, 0, '001', 9901, 4.2, 'F', 1),
    ('001', 'RJM01', 1, 0, '001', 9901, 5, 'T', 1),
    ('001', 'RJM02', 1, 0, '001', 9901, 1, 'T', 1);
-- Two suppliers of RJM-1: a search without the supplier filter must not list it twice.
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR) VALUES ('001', 'RJM02', 0, 0, '001', '  9802'),
    ('001', 'RJM01', 0, 0, '001', '  9801'), ('001', 'RJM01', 0, 0, '001', '  9803');
)SQL";

// The background expected on a changed row, compared with the colour the grid gives for
// BackgroundRole.
const QColor kEscuro(0, 0, 128);

// Runs the event loop for at least this long, so that queued work is done while a test waits. It
// is a plain delay and does not check that anything happened; the caller asserts that afterwards.
void Espera(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The filters a case fills in, the answer to the slow-search question, and what it expects.
struct CasoPesquisa {
    const char* nome;
    // Runs on a newly made window just before the search button is clicked, so a case starts with
    // no filter left from the one before.
    std::function<void(TfrmReajManual*)> preenche;
    QStringList linhas;    // "REFPRO/CODPRE" of the rows listed, in order (empty: none)
    // Compared with all messages of the case joined by " | ", so a second, unexpected message
    // fails the case as well.
    QString mensagem;      // the message shown (empty: none)
};

// Each test gets its own data module and window over a database shared by the whole suite.
// Messages are answered by a handler instead of being shown, and what was programmed is read back
// from TW_PRE through the test's own connection.
class ReajusteManual : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        // Loaded once for the suite, so the tests share these rows and must leave them as they
        // are. Only TW_PRE is emptied between tests.
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    void SetUp() override
    {
        // Installed before the window is made, so that a message given during creation is recorded
        // and can be printed by the ASSERT below. The lambda holds this, which is why TearDown has
        // to remove it.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            titulos << m.titulo;
            // Scripted answers are used up from the front. With none left, types 3 and up are
            // answered with idYes and the others with idOK, so a test that sets no answer agrees
            // to every question.
            return respostas.isEmpty() ? int(m.tipo >= 3 ? idYes : idOK) : respostas.takeFirst();
        });
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        // Padded like the other codes. Programados trims it, which is why the expected rows show
        // 7.
        CodigoUsuario = QStringLiteral("  7");
        ApelidoUsuario = QStringLiteral("GERENTE");
        DBGeral = Conexao();
        LimpaEstadoPaineis();
        // Programados lists the whole table, so rows left by an earlier test would appear in this
        // one's result.
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM TW_PRE"));
        // The window works on this module through a plain pointer, so the module has to be made
        // first and outlive the window.
        dm = std::make_unique<TdmReajManual>(nullptr, Conexao());
        janela = TfrmReajManual::Cria(nullptr, dm.get());
        // A failed ASSERT here skips the test body, but TearDown still runs; it therefore has to
        // cope with a null window.
        ASSERT_NE(janela, nullptr) << mensagens.join(" | ").toStdString();
        Ativa(janela);
    }
    void TearDown() override
    {
        if (janela) {
            // A test may end with edits pending, and closing would then ask whether to save.
            // Assigning the list also drops answers the test did not use; without idNo the default
            // idYes would program the rows.
            respostas = {idNo};
            janela->close();
        }
        // A deferred delete is not carried out by ordinary event processing at this level, so it
        // is delivered by hand. Otherwise the closed window could still exist when the module is
        // destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The QPointer is null if the window has already gone, and deleting null does nothing.
        // This covers a window that is still there after the close.
        delete janela.data();
        DefineRespostaMensagens(nullptr);
        DBGeral = nullptr;
    }
    TZQuery* Q() const { return dm->qrDin_Grade; }
    TZGrade* G() const { return janela->dbgGrade; }
    // click() does nothing on a disabled button, and the button is disabled while rows are listed.
    // A second search in the same window therefore needs the first result programmed or cancelled
    // beforehand.
    void Pesquisa() { janela->btPesquisar->click(); }
    void PesquisaNome(const QString& texto)
    {
        Substitui(janela->edGradeInicia, texto);
        Pesquisa();
    }
    // The rows listed as "REFPRO/CODPRE".
    QStringList Linhas() const
    {
        // A closed query gives the same empty list as a search that found nothing. A test that
        // must tell the two apart checks Q()->Active() itself.
        QStringList r;
        if (!Q()->Active())
            return r;
        const int ref = Q()->IndiceCampo(QStringLiteral("REFPRO")), pre = Q()->IndiceCampo(QStringLiteral("CODPRE"));
        for (int i = 0; i < Q()->RecordCount(); ++i)
            r << Q()->ValorLinha(i, ref).toString() + QLatin1Char('/') + Q()->ValorLinha(i, pre).toString();
        return r;
    }
    // Zero-based, and -1 when the row is not listed. RecNo counts from 1, so "RJM-1/9902", at
    // index 1 of the full list, is record 2.
    int Linha(const QString& chave) const { return static_cast<int>(Linhas().indexOf(chave)); }
    QVariant Valor(const QString& chave, const char* campo) const
    {
        // The key must be in the list, since an unknown one passes row -1 on. This is why the
        // tests assert the number of rows before they read values.
        return Q()->ValorLinha(Linha(chave), Q()->IndiceCampo(QString::fromLatin1(campo)));
    }
    // Use it for amounts that are present; whether a field is null is tested on Valor, as for
    // PRESUG after a suggestion is taken.
    double Numero(const QString& chave, const char* campo) const { return CurrencyDeVariant(Valor(chave, campo)).ParaReal(); }
    void Clica(const QString& chave, const char* campo) { ClicaCelula(G(), Celula(G(), Linha(chave), QString::fromLatin1(campo))); }
    void DigitaPreco(const QString& chave, const QString& texto)
    {
        // The cell's editor may be a line edit or a widget that contains one, so both are tried.
        // The text goes into the line edit, but the editor as a whole is what gets confirmed.
        QWidget* e = EditaCelula(G(), Linha(chave), QStringLiteral("PRECOV"));
        auto* l = qobject_cast<QLineEdit*>(e);
        if (!l && e)
            l = e->findChild<QLineEdit*>();
        // An ASSERT in a helper leaves only the helper. The calling test goes on and fails again
        // at its next check.
        ASSERT_NE(l, nullptr);
        l->setText(texto);
        ConfirmaCelula(G(), e);
    }
    // The button's pop-up menu (the drop-down of the replicate button shown as it drops) and
    // one of its items.
    void Menu(QToolButton* botao, QMenu* menu, const QString& item)
    {
        // A button with a menu attached has that menu opened directly; the others open theirs from
        // their click handler.
        if (botao->menu())
            AbreMenu(menu);
        else
            botao->click();
        QAction* a = ItemDoMenu(menu, item);
        ASSERT_NE(a, nullptr) << item.toStdString();
        a->trigger();
        // Triggering an action from code does not hide the menu it belongs to, so it is closed
        // explicitly.
        FechaMenu(menu);
    }
    // The programmed rows: "REFPRO/CODPRE=PRECOV FLGEST CODMOE FILUSU CODUSU FLGAPL", by reference.
    QStringList Programados() const
    {
        // One string is built in the database and split on ';'. TO_CHAR gives four decimals, so
        // 15.9 reads "15.9000", and the blanks it pads with are trimmed. A null FLGEST shows as
        // '-' and a null ULTREA adds " sem data", so the expected strings without that ending also
        // check that the date was filled. A null in a column not covered this way, such as CODMOE,
        // makes the whole text null, and STRING_AGG leaves that row out.
        const QString s = Conexao()
                              ->ExecSQLScalar(QStringLiteral(
                                  "SELECT STRING_AGG(GRA.REFPRO || '/' || TW.CODPRE || '=' || TRIM(TO_CHAR(TW.PRECOV, '9990.0000')) || ' ' "
                                  "|| COALESCE(TW.FLGEST, '-') || ' ' || TW.CODMOE || ' ' || TW.FILUSU || ' ' || TRIM(TW.CODUSU) || ' ' "
                                  "|| TW.FLGAPL || CASE WHEN TW.ULTREA IS NULL THEN ' sem data' ELSE '' END, ';' "
                                  "ORDER BY GRA.REFPRO, TW.CODPRE) FROM TW_PRE TW JOIN ZV_GRA GRA ON GRA.FILMAT = TW.FILMAT "
                                  "AND GRA.CODMAT = TW.CODMAT AND GRA.CODCOR = TW.CODCOR AND GRA.CODTAM = TW.CODTAM"))
                              .toString();
        // With no rows STRING_AGG is null and the string empty. Splitting an empty string would
        // give a list with one empty entry, not an empty list.
        return s.isEmpty() ? QStringList() : s.split(QLatin1Char(';'));
    }

    std::unique_ptr<TdmReajManual> dm;
    // Becomes null by itself when the window is deleted, which the tests use to check that closing
    // really destroyed it.
    QPointer<TfrmReajManual> janela;
    // Both lists grow through the whole test, so a test clears mensagens before it compares the
    // list with the messages of a later step.
    QStringList mensagens, titulos;
    QList<int> respostas;
};

// ---------------------------------------------------------------------------------------
// The search: checks in order, the filters and what they find

TEST_F(ReajusteManual, PesquisaConfereEFiltra)
{
    const QString naoAceita = QStringLiteral("Preencha pelo menos uma das condições acima antes de iniciar a pesquisa");
    const QString nada = QStringLiteral("Nenhum item de grade satisfaz a condição");
    // Captured by reference in the cases below, which is sound because they run inside this same
    // function.
    const auto tabela = [](TfrmReajManual* j, const char* nome) {
        j->CheckBoxTabela->setChecked(true);
        Escolhe(j->Cmbtabela, j->Cmbtabela->findText(QString::fromLatin1(nome)));
    };
    const std::vector<CasoPesquisa> casos = {
        {"código sem referência", [](TfrmReajManual* j) { j->CheckBoxRef->setChecked(true); }, {},
         QStringLiteral("Entre com o código da referência")},
        {"tabela marcada sem tabela", [](TfrmReajManual* j) {
             // The name is filled in so that the missing table is the only thing left to object
             // to.
             j->CheckBoxTabela->setChecked(true);
             Substitui(j->edGradeInicia, QStringLiteral("REAJUSTE"));
         }, {}, QStringLiteral("Selecione a Tabela de Preços!...")},
        {"só a tabela", [&](TfrmReajManual* j) { tabela(j, "RJM VAREJO"); }, {}, naoAceita},
        {"só a faixa de preço", [](TfrmReajManual* j) {
             // The range 1 to 100 would take in all three listed prices, so the refusal comes from
             // the missing main condition and not from an empty result.
             j->cb_Valor->setChecked(true);
             DigitaESai(j->ed_ValIni, QStringLiteral("1"));
             DigitaESai(j->ed_ValFim, QStringLiteral("100"));
         }, {}, naoAceita},
        {"nome: ativos, sem o produto auxiliar", [](TfrmReajManual* j) { Substitui(j->edGradeInicia, QStringLiteral("REAJUSTE")); },
         {"RJM-1/9901", "RJM-1/9902", "RJM-2/9901"}, {}},
        {"nome e tabela", [&](TfrmReajManual* j) {
             // The name alone gives three rows; table 9902 prices only RJM-1, so one is left.
             Substitui(j->edGradeInicia, QStringLiteral("REAJUSTE"));
             tabela(j, "RJM ATACADO");
         }, {"RJM-1/9902"}, {}},
        {"código e referência", [](TfrmReajManual* j) {
             j->CheckBoxRef->setChecked(true);
             Substitui(j->edReferencia, QStringLiteral("RJM-2"));
         }, {"RJM-2/9901"}, {}},
        // DESMAT and ESPMAT joined; a typed "%" is a wildcard.
        {"contém com curinga", [](TfrmReajManual* j) { Substitui(j->edGradeCom, QStringLiteral("CANETA%AZUL")); },
         {"RJM-1/9901", "RJM-1/9902"}, {QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?")}},
        {"produtor digitado", [](TfrmReajManual* j) {
             // Leaving the field is what completes the typed code to its stored form. "REA"
             // matches all three rows, and the producer takes out RJM-2, which has no brand. Three
             // letters are enough to search without the slow-search question.
             j->CheckBoxMarca->setChecked(true);
             Escolhe(j->edMarcaFil, j->edMarcaFil->findData(QStringLiteral("001")));
             DigitaESai(j->ComboDlgMarca, QStringLiteral("9801"));
             Substitui(j->edGradeInicia, QStringLiteral("REA"));
         }, {"RJM-1/9901", "RJM-1/9902"}, {}},
        {"fornecedor digitado", [](TfrmReajManual* j) {
             // RJM-2 is tied to supplier 9802 only through ZV_PXF, while RJM-1 has 9801 and 9803
             // there, so just the pencil remains.
             j->CheckBoxFornec->setChecked(true);
             Escolhe(j->ComboFilFornec, j->ComboFilFornec->findData(QStringLiteral("001")));
             DigitaESai(j->ComboDlgFornec, QStringLiteral("9802"));
             Substitui(j->edGradeInicia, QStringLiteral("REA"));
         }, {"RJM-2/9901"}, {}},
        {"marca inicia com", [](TfrmReajManual* j) {
             Substitui(j->edmarcaini, QStringLiteral("MARCA R"));
             Substitui(j->edGradeInicia, QStringLiteral("REA"));
         }, {"RJM-1/9901", "RJM-1/9902"}, {}},
        {"faixa de preço", [](TfrmReajManual* j) {
             // Of the prices 10, 8.5 and 4.2 only 8.5 lies between 8 and 9,5. The upper bound is
             // typed with a decimal comma.
             Substitui(j->edGradeInicia, QStringLiteral("REAJUSTE"));
             j->cb_Valor->setChecked(true);
             DigitaESai(j->ed_ValIni, QStringLiteral("8"));
             DigitaESai(j->ed_ValFim, QStringLiteral("9,5"));
         }, {"RJM-1/9902"}, {}},
        {"aspas no nome", [](TfrmReajManual* j) { Substitui(j->edGradeInicia, QStringLiteral("X' OR '1'='1")); }, {}, nada},
    };
    for (const CasoPesquisa& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case gets a new window over the same data module. With nothing edited, closing asks
        // no question.
        janela->close();
        // The old window has to be gone before the next one is made on the same module; close()
        // alone may leave its deletion pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LimpaEstadoPaineis();
        janela = TfrmReajManual::Cria(nullptr, dm.get());
        Ativa(janela);
        mensagens.clear();
        c.preenche(janela);
        Pesquisa();
        EXPECT_EQ(mensagens.join(" | "), c.mensagem);
        EXPECT_EQ(Linhas(), c.linhas);
        // Grid and search button are never enabled together: rows listed give the grid the turn,
        // and a refused or empty search leaves the filters open.
        EXPECT_EQ(janela->dbgGrade->isEnabled(), !c.linhas.isEmpty());
        EXPECT_EQ(janela->btPesquisar->isEnabled(), c.linhas.isEmpty());
    }
    // A bound typed is shown as an amount; one that is no number is refused and cleared.
    janela->cb_Valor->setChecked(true);
    // This goes on in the window of the last case, which listed nothing and so is still at its
    // filters.
    DigitaESai(janela->ed_ValIni, QStringLiteral("8"));
    EXPECT_EQ(janela->ed_ValIni->text(), "8,00");
    DigitaESai(janela->ed_ValIni, QStringLiteral("abc"));
    // last() needs a list that is not empty. The message of the last case is still in it, so a
    // missing refusal shows up as a different text.
    EXPECT_EQ(mensagens.last(), "Valor  Inválido");
    EXPECT_EQ(titulos.last(), "Erro");
    EXPECT_TRUE(janela->ed_ValIni->text().isEmpty());
}

TEST_F(ReajusteManual, ProdutorDigitadoCompletaENomeia)
{
    janela->CheckBoxMarca->setChecked(true);
    Escolhe(janela->edMarcaFil, janela->edMarcaFil->findData(QStringLiteral("001")));
    DigitaESai(janela->ComboDlgMarca, QStringLiteral("9801"));
    // Two blanks are put in front to fill six positions, giving the key stored in ZV_CLI; the name
    // beside it is found with that key.
    EXPECT_EQ(janela->ComboDlgMarca->text(), "  9801");
    EXPECT_EQ(janela->lbNomeMarca->text(), "PRODUTOR RJM");
}

TEST_F(ReajusteManual, PesquisaCurtaRecusadaNaoAbre)
{
    respostas = {idNo};
    // Two letters bring up the question, while the three of "REA" in the search cases do not.
    Substitui(janela->edGradeInicia, QStringLiteral("RE"));
    Pesquisa();
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?")});
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Reajuste Manual de Preços")});
    // Checks that the query was never opened; an empty list of rows would not show the difference.
    EXPECT_FALSE(Q()->Active());
}

// ---------------------------------------------------------------------------------------
// Editing and programming

TEST_F(ReajusteManual, CalculaAcataSugestaoEPrograma)
{
    PesquisaNome(QStringLiteral("REAJUSTE"));
    ASSERT_EQ(Linhas().size(), 3);
    // The price is 4.2 here. RJM-2 takes no psychological price, so this 4.99 must still stand
    // after the multiplication, when the price is 6.3.
    EXPECT_DOUBLE_EQ(Numero("RJM-2/9901", "PRESUG"), 4.99);
    // Record 2 of 3 is made current, so a calculation that ended on the first or last row would be
    // noticed.
    Q()->SetRecNo(Linha("RJM-1/9902") + 1);
    janela->se_Mult->setValue(1.5);
    janela->bt_Mult->click();
    // Unrounded, the suggestion refreshed only where the product takes one; the current row kept.
    EXPECT_EQ(Q()->RecNo(), Linha("RJM-1/9902") + 1);
    // By 1.5 the prices go from 10 to 15, from 8.5 to 12.75 and from 4.2 to 6.3. The suggestion
    // for 15 becomes 15.9.
    EXPECT_DOUBLE_EQ(Numero("RJM-1/9901", "PRECOV"), 15.0);
    EXPECT_DOUBLE_EQ(Numero("RJM-1/9902", "PRECOV"), 12.75);
    EXPECT_DOUBLE_EQ(Numero("RJM-2/9901", "PRECOV"), 6.3);
    EXPECT_DOUBLE_EQ(Numero("RJM-1/9901", "PRESUG"), 15.9);
    EXPECT_DOUBLE_EQ(Numero("RJM-2/9901", "PRESUG"), 4.99);

    // A product without psychological price refuses the tick.
    Clica("RJM-2/9901", "ACASUG");
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("O produto selecionado não aceita preço psicológico.")});
    EXPECT_EQ(Valor("RJM-2/9901", "ACASUG").toString(), "F");
    Clica("RJM-1/9901", "ACASUG");
    EXPECT_EQ(Valor("RJM-1/9901", "ACASUG").toString(), "T");
    // Taking the suggestion moves 15.9 into the price, empties PRESUG and removes the tick, so a
    // second click finds nothing selected.
    janela->bt_Acatar->click();
    EXPECT_DOUBLE_EQ(Numero("RJM-1/9901", "PRECOV"), 15.9);
    EXPECT_TRUE(Valor("RJM-1/9901", "PRESUG").isNull());
    EXPECT_EQ(Valor("RJM-1/9901", "ACASUG").toString(), "F");
    // Nothing ticked any more: nothing to take.
    mensagens.clear();
    janela->bt_Acatar->click();
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Não existem itens com preços sugeridos selecionados.")});

    mensagens.clear();
    janela->SpeGrava->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    // All three rows are stored although only one suggestion was taken, because the multiplier had
    // put every row into edit. The 12.75 and 6.3 are the multiplied prices.
    EXPECT_EQ(Programados(), (QStringList{"RJM-1/9901=15.9000 T 1 001 7 F", "RJM-1/9902=12.7500 T 1 001 7 F",
                                          "RJM-2/9901=6.3000 F 1 001 7 F"}));
    // Back to the filters; the current prices untouched.
    EXPECT_FALSE(Q()->Active());
    EXPECT_FALSE(G()->isEnabled());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    // The table list stays disabled because its check box is not ticked; being back at the filters
    // does not enable it.
    EXPECT_FALSE(janela->Cmbtabela->isEnabled());
    // Programming writes to TW_PRE only, so ZV_PRE still has 10 and not 15.9.
    EXPECT_EQ(Conexao()->ExecSQLScalar(QStringLiteral("SELECT PRECOV FROM ZV_PRE WHERE CODMAT = 'RJM01' AND CODCOR = 0 AND CODPRE = 9901"))
                  .toDouble(),
              10.0);
}

// Only the rows put into edit are programmed: a row ticked in "Replicar" that took the copied
// price, and a typed price; the rest stays out. A changed row is painted dark.
TEST_F(ReajusteManual, ReplicaParaMarcadosEProgramaSoEditados)
{
    PesquisaNome(QStringLiteral("REAJUSTE"));
    ASSERT_EQ(Linhas().size(), 3);
    // The detail list takes the place of the descriptive columns.
    janela->btZoom->click();
    ASSERT_TRUE(janela->lbDetalhe->isVisible());
    ASSERT_EQ(janela->lbDetalhe->count(), 4);
    EXPECT_EQ(janela->lbDetalhe->item(0)->text(), "REAJUSTE CANETA");
    EXPECT_FALSE(G()->CamposMostrados().contains(QStringLiteral("DESMAT"), Qt::CaseInsensitive));
    // The click does two things: it ticks the row and makes it current, so the detail list changes
    // from the pen to the pencil.
    Clica("RJM-2/9901", "REPLIC");
    EXPECT_EQ(janela->lbDetalhe->item(0)->text(), "REAJUSTE LAPIS");
    // Typing here makes this row current again, and its price is the one replicated. Four decimals
    // check that the copy is not rounded to cents.
    DigitaPreco("RJM-1/9901", QStringLiteral("11,1111"));
    Menu(janela->btReplicar, janela->pmReplicar, QStringLiteral("Replicar preço somente para marcados"));
    EXPECT_DOUBLE_EQ(Numero("RJM-2/9901", "PRECOV"), 11.1111);
    EXPECT_DOUBLE_EQ(Numero("RJM-1/9902", "PRECOV"), 8.5);
    // repaint() draws at once instead of queuing the work, so the grid has been painted with the
    // new values before the colours are read.
    G()->viewport()->repaint();
    EXPECT_EQ(Celula(G(), Linha("RJM-2/9901"), "REFPRO").data(Qt::BackgroundRole).value<QBrush>().color(), kEscuro);
    EXPECT_NE(Celula(G(), Linha("RJM-1/9902"), "REFPRO").data(Qt::BackgroundRole).value<QBrush>().color(), kEscuro);
    janela->SpeGrava->click();
    // RJM-2 receives the price alone and keeps its own flag 'F'. RJM-1/9902 was neither ticked nor
    // typed in and is not stored.
    EXPECT_EQ(Programados(), (QStringList{"RJM-1/9901=11.1111 T 1 001 7 F", "RJM-2/9901=11.1111 F 1 001 7 F"}));
    EXPECT_FALSE(janela->lbDetalhe->isVisible());
    // The second search shows that the column hidden by the detail list is back.
    PesquisaNome(QStringLiteral("REAJUSTE"));
    EXPECT_TRUE(G()->CamposMostrados().contains(QStringLiteral("DESMAT"), Qt::CaseInsensitive));
}

// A row only ticked in "Replicar" keeps its price, flag and currency, and is stored all the
// same; the rows left alone are not.
TEST_F(ReajusteManual, ReplicarMarcadoSemMudarValoresAindaProgramaALinha)
{
    PesquisaNome(QStringLiteral("REAJUSTE"));
    ASSERT_EQ(Linhas().size(), 3);
    // Ticking the box is itself an edit of the row, and that decides what gets stored, not a
    // difference in the values.
    Clica("RJM-2/9901", "REPLIC");
    janela->SpeGrava->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Programados(), QStringList{"RJM-2/9901=4.2000 F 1 001 7 F"});
}

// Programming with nothing edited stores nothing and says nothing; a currency chosen in the
// list shows its name, paints the row and is what gets programmed.
TEST_F(ReajusteManual, MoedaEscolhidaNaListaEProgramada)
{
    PesquisaNome(QStringLiteral("REAJUSTE"));
    janela->SpeGrava->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    EXPECT_TRUE(Programados().isEmpty());
    // The window must be back at its filters, or the next search would click a disabled button.
    EXPECT_TRUE(janela->btPesquisar->isEnabled());

    PesquisaNome(QStringLiteral("REAJUSTE"));
    QWidget* e = EditaCelula(G(), Linha("RJM-1/9902"), QStringLiteral("CODMOE"));
    auto* lista = qobject_cast<QComboBox*>(e);
    ASSERT_NE(lista, nullptr);
    Escolhe(lista, lista->findText(QStringLiteral("Dólar americano")));
    ConfirmaCelula(G(), e);
    // Ends the row's edit state, so that the name and the colour below come from the stored value
    // and not from an open editor.
    Q()->CheckBrowseMode();
    EXPECT_EQ(Celula(G(), Linha("RJM-1/9902"), "CODMOE").data().toString(), "Dólar americano");
    G()->viewport()->repaint();
    EXPECT_EQ(Celula(G(), Linha("RJM-1/9902"), "REFPRO").data(Qt::BackgroundRole).value<QBrush>().color(), kEscuro);
    EXPECT_NE(Celula(G(), Linha("RJM-1/9901"), "REFPRO").data(Qt::BackgroundRole).value<QBrush>().color(), kEscuro);
    janela->SpeGrava->click();
    // The name picked in the list is stored as its code, 2, where the untouched rows have 1. The
    // price 8.5 stays as it was.
    EXPECT_EQ(Programados(), QStringList{"RJM-1/9902=8.5000 T 2 001 7 F"});
}

// Multiplier 1 changes nothing but puts every row into edit: all are programmed. The marking
// menus act on every row (the suggestion only where the product takes one).
TEST_F(ReajusteManual, MultiplicadorUmEMenusDeMarca)
{
    // The table filter leaves one row that takes psychological prices and one that does not, which
    // is all the marking menus need to show the difference.
    Substitui(janela->edGradeInicia, QStringLiteral("REAJUSTE"));
    janela->CheckBoxTabela->setChecked(true);
    Escolhe(janela->Cmbtabela, janela->Cmbtabela->findText(QStringLiteral("RJM VAREJO")));
    Pesquisa();
    ASSERT_EQ(Linhas(), (QStringList{"RJM-1/9901", "RJM-2/9901"}));
    Menu(janela->btMarcaTodos, janela->pmMarca, QStringLiteral("Marcar todos na coluna 'Acatar'"));
    EXPECT_EQ(Valor("RJM-1/9901", "ACASUG").toString(), "T");
    EXPECT_EQ(Valor("RJM-2/9901", "ACASUG").toString(), "F");
    Menu(janela->btDesmarca, janela->pmDesmarca, QStringLiteral("Desmarcar todos na coluna 'Acatar'"));
    Menu(janela->btInverte, janela->pmInverte, QStringLiteral("Inverter coluna 'Ativo'"));
    EXPECT_EQ(Valor("RJM-1/9901", "FLGEST").toString(), "F");
    EXPECT_EQ(Valor("RJM-2/9901", "FLGEST").toString(), "T");
    // Inverting twice brings the flags back to 'T' and 'F', so the programmed rows at the end
    // carry the values of the fixture.
    Menu(janela->btInverte, janela->pmInverte, QStringLiteral("Inverter coluna 'Ativo'"));
    janela->se_Mult->setValue(1);
    janela->bt_Mult->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
    janela->SpeGrava->click();
    EXPECT_EQ(Programados(), (QStringList{"RJM-1/9901=10.0000 T 1 001 7 F", "RJM-2/9901=4.2000 F 1 001 7 F"}));
}

// A failing insert rolls the whole run back and keeps the edits; corrected, it is stored.
TEST_F(ReajusteManual, FalhaAoProgramarMantemEdicoes)
{
    // Makes the database itself refuse any price above 1000, so the failure comes in the middle of
    // storing and not from a check in the window.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "SET search_path = zelvar, oracle, pg_catalog, public;"
        "CREATE OR REPLACE FUNCTION RJM_RECUSA() RETURNS trigger AS $$ BEGIN "
        "IF NEW.PRECOV > 1000 THEN RAISE EXCEPTION 'preço recusado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
        "CREATE TRIGGER TG_RJM_RECUSA BEFORE INSERT ON TW_PRE FOR EACH ROW EXECUTE FUNCTION RJM_RECUSA();"));
    // The destructor removes the trigger even when an ASSERT leaves the test early. The database
    // is shared, so a trigger left behind would act on later tests and make creating it again
    // fail. The function may stay, as it is created with OR REPLACE.
    struct Remove {
        ~Remove()
        {
            // The table is named with its schema because no search_path is set in this call.
            ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP TRIGGER TG_RJM_RECUSA ON zelvar.TW_PRE"));
        }
    } remove;
    PesquisaNome(QStringLiteral("REAJUSTE"));
    DigitaPreco("RJM-1/9901", QStringLiteral("12"));
    // 12 would be accepted and 5000 is refused. TW_PRE must then be empty, so neither row may be
    // kept without the other.
    DigitaPreco("RJM-2/9901", QStringLiteral("5000"));
    Q()->CheckBrowseMode();
    janela->SpeGrava->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens.first().contains(QStringLiteral("preço recusado"))) << mensagens.first().toStdString();
    EXPECT_TRUE(Programados().isEmpty());
    // The values below can be read only while the query is open, so the test stops here if the
    // edits were lost.
    ASSERT_TRUE(Q()->Active());
    EXPECT_TRUE(G()->isEnabled());
    EXPECT_DOUBLE_EQ(Numero("RJM-1/9901", "PRECOV"), 12.0);
    // Only the refused price is typed again. The 12 is stored as well, which shows that its row
    // was still marked as edited after the rollback.
    DigitaPreco("RJM-2/9901", QStringLiteral("50"));
    janela->SpeGrava->click();
    EXPECT_EQ(Programados(), (QStringList{"RJM-1/9901=12.0000 T 1 001 7 F", "RJM-2/9901=50.0000 F 1 001 7 F"}));
}

// "&Cancelar" (Esc while it is enabled) and closing ask only with edits; the answers decide.
TEST_F(ReajusteManual, CancelarEFecharPerguntam)
{
    PesquisaNome(QStringLiteral("REAJUSTE"));
    // With nothing edited, Esc drops the list without asking and leaves the window open.
    Tecla(G(), Qt::Key_Escape);
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_FALSE(Q()->Active());
    EXPECT_TRUE(janela->isVisible());

    PesquisaNome(QStringLiteral("REAJUSTE"));
    // The tick alone is enough for the window to count as edited.
    Clica("RJM-2/9901", "REPLIC");
    respostas = {idNo};
    janela->SpeCancela->click();
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Dados alterados. Deseja abandonar alterações?")});
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Abandono de alteração")});
    EXPECT_TRUE(Q()->Active());
    respostas = {idYes};
    janela->SpeCancela->click();
    EXPECT_FALSE(Q()->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_TRUE(Programados().isEmpty());

    PesquisaNome(QStringLiteral("REAJUSTE"));
    DigitaPreco("RJM-1/9902", QStringLiteral("9"));
    // The second cancel asked its question too, and that one would spoil the exact comparison
    // below.
    mensagens.clear();
    // idCancel stops the close: window, edits and connection all stay. idYes further down stores
    // first and then closes.
    respostas = {idCancel};
    janela->close();
    EXPECT_EQ(mensagens, QStringList{QStringLiteral("Dados alterados. Salvar alterações antes de fechar ?")});
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(dm->db_Rgpro->Connected());
    respostas = {idYes};
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    // Closing the window also disconnects the module's connection. Programados still works
    // afterwards because it reads through the test's connection.
    EXPECT_FALSE(dm->db_Rgpro->Connected());
    EXPECT_EQ(Programados(), QStringList{"RJM-1/9902=9.0000 T 1 001 7 F"});
}

// ---------------------------------------------------------------------------------------
// The started program

class ReajusteManualNoPrograma : public ZVPrograma::TTesteNoPrograma {
public:
    // The rows are loaded before the program starts, since the test itself only calls
    // IniciaPrograma.
    static void SetUpTestSuite()
    {
        TTesteNoPrograma::SetUpTestSuite();
        ExecutaComoSuperusuario(Banco(), QString::fromUtf8(kFixture));
    }
};

TEST_F(ReajusteManualNoPrograma, AbrePeloMenuEProgramaNaConexaoPropria)
{
    // Collects the texts of the message boxes. It is expected to stay empty, and is printed when a
    // step fails.
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    // The data module is a start-up object, made before the login.
    ASSERT_NE(dmReajManual, nullptr);

    QAction* item = principal->ItemMenu(QStringLiteral("Produtos > Preços > Reajuste Manual"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Espera(50);
    QPointer<TfrmReajManual> j = qobject_cast<TfrmReajManual*>(principal->LocalizaFormulario(QStringLiteral("frmReajManual")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmReajManual);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    EXPECT_TRUE(dmReajManual->db_Rgpro->Connected());
    // The window works on a connection of its own, so what the checks below read through the
    // default one must have been committed.
    EXPECT_NE(dmReajManual->db_Rgpro, ConexaoPadrao());
    Substitui(j->edGradeInicia, QStringLiteral("REAJUSTE"));
    j->btPesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    ASSERT_EQ(dmReajManual->qrDin_Grade->RecordCount(), 3);
    // Doubling turns 10, 8.5 and 4.2 into 20, 17 and 8.4, so exactly one row is expected at 20.
    j->se_Mult->setValue(2);
    j->bt_Mult->click();
    j->SpeGrava->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    // DISTINCT reduces the three rows to one branch and user pair. Rows stored under different
    // users would give a list with a comma and fail the comparison.
    const QString usuario = ConexaoPadrao()
                                ->ExecSQLScalar(QStringLiteral("SELECT STRING_AGG(DISTINCT FILUSU || '/' || TRIM(CODUSU), ',') FROM TW_PRE WHERE CODMAT LIKE 'RJM%'"))
                                .toString();
    EXPECT_EQ(usuario, FilialUsuario + QLatin1Char('/') + CodigoUsuario.trimmed());
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TW_PRE WHERE CODMAT LIKE 'RJM%'")).toInt(), 3);
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TW_PRE WHERE CODMAT LIKE 'RJM%' AND PRECOV = 20")).toInt(), 1);
    // Inside the main window the form sits in an MDI subwindow, so that is what gets closed; the
    // form's own connection must be released with it.
    qobject_cast<QMdiSubWindow*>(j->parentWidget())->close();
    Espera(50);
    EXPECT_FALSE(dmReajManual->db_Rgpro->Connected());
}

} // namespace
