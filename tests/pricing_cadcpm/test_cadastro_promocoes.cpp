// "Cadastro de Promoções" driven offscreen as a pricing clerk uses it, over a small fixture:
// the pen CPM-1 priced in the three tables "CPM TAB 1..3", the pencil CPM-2 priced in tables
// 1 and 3 only, the shirt of base reference CPMB3 with four grade items priced in table 1,
// and the plans "CPM A" and "CPM B". The lists are filled through the grids and their
// editors; the rows the generation leaves in the promotions' working set are checked.
#include "ZVCGrade.h"
#include "ZVDCDCPM.h"
#include "ZVFAchaBase.h"
#include "ZVFCDCPM.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteDatas.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZvdPromo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <memory>

// Declared in the global namespace, where QString lives, so that gtest finds it by
// argument-dependent lookup and a failed comparison shows quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// The pencil has no row for 9912, and that gap is what makes the generation ask its question. The
// cross join adds a price of 99 to each of the six grade items for each configuration row, so a
// generated row showing 99 would reveal that the wrong price table was read.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
INSERT INTO ZV_PLA (FILPGT, CODPGT, DESPGT, APEPGT, SIGNAT) VALUES
    ('001', '91', 'PLANO CPM A', 'CPM A', 0), ('001', '92', 'PLANO CPM B', 'CPM B', 0);
INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE, SIGNAT) VALUES
    ('001', 9911, 'CPM TAB 1', 0), ('001', 9912, 'CPM TAB 2', 0), ('001', 9913, 'CPM TAB 3', 0),
    ('001', 9914, 'CPM TAB INATIVA', -1);
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, SIGNAT, REFBAS) VALUES
    ('001', 'CPM01', 'CPM', 'CANETA CPM', 'AZUL', 1, 'CPMB1'),
    ('001', 'CPM02', 'CPM', 'LAPIS CPM', 'PRETO', 1, 'CPMB2'),
    ('001', 'CPM03', 'CPM', 'CAMISA CPM', 'MALHA', 1, 'CPMB3');
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB, ORDDIV, ORDSUB) VALUES
    ('001', 'CPM01', 0, 0, 'CPM-1', '001', 1, 'AZ', 'U', 1, 1),
    ('001', 'CPM02', 0, 0, 'CPM-2', '001', 1, 'PT', 'U', 1, 1),
    ('001', 'CPM03', 1, 1, 'CPM-3-BP', '001', 1, 'BR', 'P', 1, 1),
    ('001', 'CPM03', 1, 2, 'CPM-3-BM', '001', 1, 'BR', 'M', 1, 2),
    ('001', 'CPM03', 2, 1, 'CPM-3-VP', '001', 1, 'VM', 'P', 2, 1),
    ('001', 'CPM03', 2, 2, 'CPM-3-VM', '001', 1, 'VM', 'M', 2, 2);
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, FLGEST, CODMOE) VALUES
    ('001', 'CPM01', 0, 0, '001', 9911, 10, 'T', 1),
    ('001', 'CPM01', 0, 0, '001', 9912, 11, 'T', 1),
    ('001', 'CPM01', 0, 0, '001', 9913, 12, 'T', 1),
    ('001', 'CPM02', 0, 0, '001', 9911, 4, 'T', 1),
    ('001', 'CPM02', 0, 0, '001', 9913, 5, 'T', 1),
    ('001', 'CPM03', 1, 1, '001', 9911, 30, 'T', 1),
    ('001', 'CPM03', 1, 2, '001', 9911, 30, 'T', 1),
    ('001', 'CPM03', 2, 1, '001', 9911, 30, 'T', 1),
    ('001', 'CPM03', 2, 2, '001', 9911, 30, 'T', 1);
-- Every item also priced in the configuration's table (what the searches list and the
-- product view shows), at a price no generated row may take.
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, FLGEST, CODMOE)
SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, CFG.FILPRE, CFG.CODPRE, 99, 'T', 1
  FROM ZV_GRA GRA CROSS JOIN ZV_CFG CFG WHERE GRA.CODMAT LIKE 'CPM0%';
UPDATE ZV_PRO SET CODGRA = (SELECT MIN(CODTAB) FROM TD_GRA) WHERE CODMAT LIKE 'CPM0%';
)SQL";

// The database is filled once for the suite, while the data modules and the window are rebuilt for
// each test. Tests act through the window's controls and read the results from the query objects
// of dm and promocoes.
class CadastroPromocoes : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        // The base set-up comes first, because the fixture is then loaded into s_banco.
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    void SetUp() override
    {
        // Each message is recorded as "text|title|type", for example "Deseja remover o
        // plano?|Confirmação|3", so one string comparison covers all three. The lambda captures
        // this, so TearDown has to unregister it.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem + QStringLiteral("|") + m.titulo + QStringLiteral("|") + QString::number(m.tipo);
            // Each message takes one queued answer, plain notices included, so a test must queue
            // answers in the order the messages appear. With the queue empty, type 3 and above
            // gets Yes and the rest get OK.
            return respostas.isEmpty() ? int(m.tipo >= 3 ? idYes : idOK) : respostas.takeFirst();
        });
        // The session values end up in the generated rows: the padded user code "  7" is later
        // checked, trimmed, as "001/7/GERENTE".
        FilialAtual = FilialUsuario = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  7");
        ApelidoUsuario = QStringLiteral("GERENTE");
        promocoes = std::make_unique<TdmPromocoes>(nullptr, Conexao());
        // The working set must be open before the window is used, since the generation appends its
        // rows to it.
        promocoes->AbreVazio();
        dm = std::make_unique<TdmCadCpm>(nullptr, Conexao());
        Abre();
    }
    void TearDown() override
    {
        // The window is destroyed while the message handler and both data modules it points to
        // still exist.
        janela.reset();
        DefineRespostaMensagens(nullptr);
        // Drops the search script a test may have installed, so that it cannot drive a search in
        // the next test.
        DefineRoteiroPesquisas(nullptr);
    }
    void Abre()
    {
        // The new window is built before the assignment destroys the old one. The dm object is
        // reused, so the empty lists expected after a second Abre come from opening the window,
        // not from a fresh data module.
        janela = std::make_unique<TfrmCadCpm>(nullptr, dm.get(), promocoes.get());
        janela->resize(1000, 600);
        Ativa(janela.get());
    }
    void Periodo(const QString& inicio, const QString& fim)
    {
        // Dates are typed as bare digits, day, month, year: "01032030" is 1 March 2030.
        DigitaData(janela->dtDatIni, inicio);
        DigitaData(janela->dtDatFim, fim);
    }
    // "Inclui" and the entry chosen in the new row's drop-down.
    void IncluiNaLista(QPushButton* inclui, TZGrade* g, const QString& campo, const QString& texto)
    {
        inclui->click();
        QApplication::processEvents();
        // RecNo counts from 1 and grid rows from 0, so a new third record is edited at row 2.
        auto* combo = qobject_cast<QComboBox*>(EditaCelula(g, g->DataSet()->RecNo() - 1, campo));
        // A failed ASSERT leaves this helper only. The test goes on, and its later checks on the
        // lists then report the missing row.
        ASSERT_NE(combo, nullptr);
        const int i = combo->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        Escolhe(combo, i);
        // The choice reaches the dataset when the cell is confirmed, so this has to follow the
        // selection.
        ConfirmaCelula(g, combo);
    }
    void Tabela(const QString& t) { IncluiNaLista(janela->btInsTpr, janela->gdTpr, "DESPRE", t); }
    void Plano(const QString& p) { IncluiNaLista(janela->btIncPla, janela->gdPla, "APEPGT", p); }
    void Filial(const QString& f) { IncluiNaLista(janela->bt_IncluirFiliais, janela->gdFil, "CODFIL", f); }
    // Text typed into a product cell and the cell left.
    void DigitaProduto(int linha, const QString& campo, const QString& texto)
    {
        QWidget* editor = EditaCelula(janela->gdPro, linha, campo);
        ASSERT_NE(editor, nullptr);
        // A cell's editor is either a line edit itself or a composite widget whose inner line edit
        // is named "texto". Confirming still needs the outer editor, so both pointers are kept.
        auto* ed = qobject_cast<QLineEdit*>(editor);
        if (!ed)
            ed = editor->findChild<QLineEdit*>(QStringLiteral("texto"));
        ASSERT_NE(ed, nullptr);
        Substitui(ed, texto);
        ConfirmaCelula(janela->gdPro, editor);
    }
    // A new product row with its price, then its reference.
    void Produto(const QString& ref, const QString& preco)
    {
        janela->btIncPro->click();
        // The row is taken right after the click, while the new record is the current one.
        const int linha = dm->qrPro->RecNo() - 1;
        DigitaProduto(linha, "PRECOP", preco);
        // The reference goes last because leaving that cell looks the product up, and the price
        // must already be in the row to be carried along.
        DigitaProduto(linha, "REFPRO", ref);
    }
    QStringList Coluna(TZQuery* q, const char* campo) const
    {
        // Values are read by row index instead of First and Next, so the check does not depend on
        // the current record. Trimming removes the padding of fixed-width codes.
        QStringList r;
        const int c = q->IndiceCampo(campo);
        for (int l = 0; l < q->RecordCount(); ++l)
            r << q->ValorLinha(l, c).toString().trimmed();
        return r;
    }
    // "REFPRO/DESPRE/APEPGT/FILPRO" of every working row, in order.
    QStringList Geradas() const
    {
        // A null branch reads as empty text, so a row without one ends in a slash: "CPM-1/CPM TAB
        // 1/CPM A/".
        TZQuery* q = promocoes->quPromocoes;
        QStringList r;
        for (int l = 0; l < q->RecordCount(); ++l) {
            const auto v = [&](const char* c) { return q->ValorLinha(l, q->IndiceCampo(c)).toString().trimmed(); };
            r << v("REFPRO") + "/" + v("DESPRE") + "/" + v("APEPGT") + "/" + v("FILPRO");
        }
        return r;
    }

    // Grows until a test clears it, so tests clear it just before the action whose messages they
    // compare.
    QStringList mensagens;
    QList<int> respostas;
    // Members are destroyed in reverse order. The window holds plain pointers to both data
    // modules, so it must stay declared after them.
    std::unique_ptr<TdmPromocoes> promocoes;
    std::unique_ptr<TdmCadCpm> dm;
    std::unique_ptr<TfrmCadCpm> janela;
};

// Two products, two plans, three tables, no branch; the pencil has no price in table 2 and
// the question is answered No: its rows come from table 1 only, for every plan.
TEST_F(CadastroPromocoes, GeracaoSemFilialRespondendoNao)
{
    EXPECT_EQ(janela->windowTitle(), "Cadastro de Promoções");
    Periodo("01032030", "31032030");
    for (const char* t : {"CPM TAB 1", "CPM TAB 2", "CPM TAB 3"})
        Tabela(t);
    Plano("CPM A");
    Plano("CPM B");
    Produto("CPM-1", "8,50");
    Produto("CPM-2", "3,25");
    // Row 1 is the pencil. Its quantity is checked further down in the last generated row.
    DigitaProduto(1, "QTDCPM", "100");
    ASSERT_EQ(Coluna(dm->qrPro, "REFPRO"), QStringList({"CPM-1", "CPM-2"}));
    EXPECT_EQ(Coluna(dm->qrPro, "NOMPRO"), QStringList({"CANETA CPM AZUL", "LAPIS CPM PRETO"}));
    EXPECT_EQ(Coluna(dm->qrTpr, "CODPRE"), QStringList({"9911", "9912", "9913"}));
    EXPECT_EQ(Coluna(dm->qrPla, "CODPGT"), QStringList({"91", "92"}));

    // One No for each plan. With a single No queued, the second question would fall back to Yes
    // and the pencil would be removed.
    respostas = {idNo, idNo};
    mensagens.clear();
    janela->btOK->click();
    const QString pergunta = "Produto LAPIS CPM PRETOcom preço não cadastrado na tabela CPM TAB 2. Deseja removê-lo?|Aviso|3";
    EXPECT_EQ(mensagens, QStringList({pergunta, pergunta})) << "once per plan";
    EXPECT_EQ(janela->result(), QDialog::Accepted);
    // The pen gives 2 plans by 3 tables, six rows with the plan as the outer loop. For the pencil,
    // No at table 2 also ends that plan's remaining tables, so its price in table 3 gives no row
    // and it adds one row per plan: eight in all.
    EXPECT_EQ(Geradas(), QStringList({"CPM-1/CPM TAB 1/CPM A/", "CPM-1/CPM TAB 2/CPM A/", "CPM-1/CPM TAB 3/CPM A/",
                                      "CPM-1/CPM TAB 1/CPM B/", "CPM-1/CPM TAB 2/CPM B/", "CPM-1/CPM TAB 3/CPM B/",
                                      "CPM-2/CPM TAB 1/CPM A/", "CPM-2/CPM TAB 1/CPM B/"}));

    // Every column of a generated row, as the working set keeps it.
    TZQuery* q = promocoes->quPromocoes;
    // The last row is the pencil in table 1 under plan CPM B, which explains the values below:
    // promotional price 3.25 as typed, list price 4 from the fixture.
    q->Last();
    const auto v = [q](const char* c) { return q->FieldByName(c).AsString().trimmed(); };
    EXPECT_EQ(v("FILCPM"), "001");
    EXPECT_EQ(v("FILUSU") + "/" + v("CODUSU") + "/" + v("APEUSU"), "001/7/GERENTE");
    EXPECT_EQ(v("FILPRE"), "001");
    // The fixture leaves SEQUEN to the database, so the expected key has to be looked up.
    EXPECT_EQ(v("SEQPRE"), Conexao()->ExecSQLScalar("SELECT TRIM(SEQUEN) FROM ZV_PRE WHERE CODMAT = 'CPM02' AND CODPRE = 9911").toString());
    EXPECT_EQ(v("FILPGT") + "/" + v("CODPGT"), "001/92");
    EXPECT_EQ(q->FieldByName("PRECOP").AsCurrency(), Currency::DoTexto("3.25"));
    EXPECT_EQ(q->FieldByName("PRECOV").AsCurrency(), Currency::DoTexto("4"));
    EXPECT_EQ(q->FieldByName("QTDCPM").AsCurrency(), Currency::DoTexto("100"));
    EXPECT_EQ(q->FieldByName("DATINI").AsDate(), QDate(2030, 3, 1));
    EXPECT_EQ(q->FieldByName("DATVAL").AsDate(), QDate(2030, 3, 31));
    EXPECT_EQ(v("FILMAT") + "/" + v("CODMAT") + "/" + v("CODCOR") + "/" + v("CODTAM"), "001/CPM02/0/0");
    EXPECT_EQ(v("DESMAT") + "/" + v("ESPMAT") + "/" + v("ITEDIV") + "/" + v("ITESUB") + "/" + v("REFBAS"),
              "LAPIS CPM/PRETO/PT/U/CPMB2");
    EXPECT_EQ(v("NOVO"), "T");
    EXPECT_TRUE(q->FieldByName("FILPRO").IsNull());
    // The rows are pending inserts in memory; the count on ZV_CPM then confirms that the database
    // has none of them.
    EXPECT_EQ(q->UpdateStatus(), TZUpdateStatus::usInserted);
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_CPM WHERE FILPRE = '001' AND SEQPRE IN "
                                       "(SELECT SEQUEN FROM ZV_PRE WHERE CODMAT LIKE 'CPM%')").toInt(), 0)
        << "nothing is saved by the dialog";
}

// Yes at the first plan drops the pencil (listed first) after its rows for table 1 and plan A;
// the pen is then generated in full, for both branches.
TEST_F(CadastroPromocoes, GeracaoComFiliaisRespondendoSim)
{
    Periodo("01032030", "31032030");
    for (const char* t : {"CPM TAB 1", "CPM TAB 2", "CPM TAB 3"})
        Tabela(t);
    Plano("CPM A");
    Plano("CPM B");
    Filial("001 (Matriz)");
    Filial("002 (Loja Centro)");
    EXPECT_EQ(Coluna(dm->qrFil, "CODFIL"), QStringList({"001", "002"}));
    // The pencil is entered first so that its removal happens while the pen is still waiting to be
    // generated.
    Produto("CPM-2", "3");
    Produto("CPM-1", "9");
    // The read-only columns of the working set stay read-only after the generation.
    promocoes->quPromocoes->FieldByName("DESMAT").ReadOnly = true;
    respostas = {idYes};
    mensagens.clear();
    janela->btOK->click();
    // A second question would also be answered Yes by default, so this count is what proves that
    // it was asked once.
    EXPECT_EQ(mensagens.size(), 1) << mensagens.join("\n").toStdString();
    // Two rows for the pencil, one per branch, then 2 plans by 3 tables by 2 branches for the pen:
    // fourteen rows, with the branch changing fastest.
    QStringList esperadas{"CPM-2/CPM TAB 1/CPM A/001", "CPM-2/CPM TAB 1/CPM A/002"};
    for (const char* p : {"CPM A", "CPM B"})
        for (const char* t : {"CPM TAB 1", "CPM TAB 2", "CPM TAB 3"})
            for (const char* f : {"001", "002"})
                esperadas << QStringLiteral("CPM-1/%1/%2/%3").arg(t, p, f);
    EXPECT_EQ(Geradas(), esperadas);
    EXPECT_TRUE(promocoes->quPromocoes->FieldByName("DESMAT").ReadOnly);
}

// Repeated entries stop "O&K" with one message per list; empty lists stop it with theirs.
TEST_F(CadastroPromocoes, RepeticoesEListasVazias)
{
    // F12 in a date field acts like the OK button. With everything empty the product list is the
    // one reported; the steps below fill one list at a time to reach the plan message and then the
    // table message.
    Tecla(janela->dtDatIni, Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList({"Informe ao menos um produto.|Erro|0"}));
    EXPECT_TRUE(janela->isVisible());

    // The period comes before the product, because the product grid is disabled without it.
    Periodo("01032030", "31032030");
    Produto("CPM-1", "8");
    mensagens.clear();
    janela->btOK->click();
    EXPECT_EQ(mensagens, QStringList({"Informe ao menos um plano.|Erro|0"}));
    Plano("CPM A");
    mensagens.clear();
    janela->btOK->click();
    EXPECT_EQ(mensagens, QStringList({"Informe ao menos uma tabela de preços|Erro|0"}));

    Plano("CPM A");
    Tabela("CPM TAB 1");
    Tabela("CPM TAB 1");
    Produto("CPM-1", "8");
    Filial("001 (Matriz)");
    Filial("001 (Matriz)");
    mensagens.clear();
    janela->btOK->click();
    // One message per list, in the order plans, tables, products, branches: a repeated plan does
    // not keep the other lists from being checked.
    EXPECT_EQ(mensagens, QStringList({"O plano CPM A está duplicado.|Aviso|1", "A tabela CPM TAB 1 está duplicada.|Aviso|1",
                                      "O produto CANETA CPM AZUL está duplicado.|Aviso|1",
                                      "A filial 001 está duplicada.|Aviso|1"}));
    EXPECT_TRUE(promocoes->quPromocoes->IsEmpty());

    // Removing asks first; No keeps the row.
    respostas = {idNo, idYes};
    mensagens.clear();
    // The first answer is No, so both plans stay; the second click gets Yes and one is left.
    janela->btExcPla->click();
    EXPECT_EQ(dm->qrPla->RecordCount(), 2);
    janela->btExcPla->click();
    EXPECT_EQ(dm->qrPla->RecordCount(), 1);
    EXPECT_EQ(mensagens.value(0), "Deseja remover o plano?|Confirmação|3");

    // Esc cancels: nothing added, and the next opening starts with empty lists.
    Tecla(janela->dtDatIni, Qt::Key_Escape);
    EXPECT_EQ(janela->result(), QDialog::Rejected);
    EXPECT_TRUE(promocoes->quPromocoes->IsEmpty());
    Abre();
    EXPECT_TRUE(dm->qrPro->IsEmpty());
    EXPECT_TRUE(dm->qrPla->IsEmpty());
}

// The product area stays disabled until both dates are filled; the period questions.
TEST_F(CadastroPromocoes, PeriodoDaPromocao)
{
    EXPECT_FALSE(janela->gdPro->isEnabled());
    EXPECT_FALSE(janela->GroupBox3->isEnabled());
    const QPoint p = janela->gdPro->viewport()->rect().center();
    // The press is sent straight to the viewport of a disabled grid, and the window is expected to
    // react to it with the message about the period.
    QMouseEvent clique(QEvent::MouseButtonPress, p, janela->gdPro->viewport()->mapToGlobal(p), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(janela->gdPro->viewport(), &clique);
    ASSERT_EQ(mensagens.size(), 1) << mensagens.join("\n").toStdString();
    EXPECT_TRUE(mensagens[0].startsWith("Favor preencher o período da promoção !|")) << mensagens[0].toStdString();

    DigitaData(janela->dtDatIni, "10032030");
    EXPECT_FALSE(janela->gdPro->isEnabled());
    DigitaData(janela->dtDatFim, "01032030");
    // Filling both dates is enough to enable the grid, even with 10 March as the start and 1 March
    // as the end. The order of the dates is tested when a product is brought in.
    EXPECT_TRUE(janela->gdPro->isEnabled());
    EXPECT_TRUE(janela->GroupBox3->isEnabled());

    // The end before the start: refused, the typed reference brings nothing.
    mensagens.clear();
    Produto("CPM-1", "5");
    EXPECT_EQ(mensagens, QStringList({"Data inicial deve ser inferior ou igual a data final.|Aviso|2"}));
    EXPECT_TRUE(janela->dtDatFim->hasFocus());
    EXPECT_TRUE(Coluna(dm->qrPro, "NOMPRO").join("").isEmpty());

    // Empty dates: Yes to either question stops; No to both goes on with an open period.
    ApagaData(janela->dtDatIni);
    ApagaData(janela->dtDatFim);
    EXPECT_FALSE(janela->gdPro->isEnabled());
    mensagens.clear();
    respostas = {idYes};
    // Called directly, since the grid is disabled while the dates are empty and nothing can be
    // typed into it.
    janela->IncluiProdutos("CPM-1");
    EXPECT_EQ(mensagens, QStringList({"É interessante que se informe a data inicial da promoção. Deseja informar?|Aviso|3"}));
    EXPECT_TRUE(janela->dtDatIni->hasFocus());
    mensagens.clear();
    respostas = {idNo, idYes};
    janela->IncluiProdutos("CPM-1");
    // Two questions were asked; index 1 is the one about the end date, reached because the first
    // was answered No.
    EXPECT_EQ(mensagens.value(1), "É interessante que se informe a data final da promoção. Deseja informar?|Aviso|3");
    EXPECT_TRUE(janela->dtDatFim->hasFocus());
    respostas = {idNo, idNo};
    janela->IncluiProdutos("CPM-1");
    EXPECT_EQ(Coluna(dm->qrPro, "REFPRO").last(), "CPM-1");
    dm->qrPro->Last();
    // The open period is stored as a null end date in the new row.
    EXPECT_TRUE(dm->qrPro->FieldByName("DATFIM").IsNull());
}

// A typed base reference brings all its grade items with the kept price; the searches give
// several references or base references.
TEST_F(CadastroPromocoes, ReferenciaBasicaESelecoes)
{
    Periodo("01032030", "31032030");
    janela->btIncPro->click();
    DigitaProduto(0, "PRECOP", "25");
    DigitaProduto(0, "QTDMIN", "2");
    // The base reference is typed after the price and the minimum quantity, so that both are in
    // the row when it is expanded into four.
    DigitaProduto(0, "REFBAS", "CPMB3");
    // The items follow the fixture's division and subdivision order, (1,1), (1,2), (2,1), (2,2),
    // which is not alphabetical.
    EXPECT_EQ(Coluna(dm->qrPro, "REFPRO"), QStringList({"CPM-3-BP", "CPM-3-BM", "CPM-3-VP", "CPM-3-VM"}));
    EXPECT_EQ(Coluna(dm->qrPro, "PRECOP"), QStringList(4, "25"));
    EXPECT_EQ(Coluna(dm->qrPro, "QTDMIN"), QStringList(4, "2"));
    EXPECT_EQ(Coluna(dm->qrPro, "DATFIM").value(3), QDate(2030, 3, 31).toString(Qt::ISODate));

    // A reference that does not exist opens the grade selection: every ticked item is added.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        // The script is played when the search dialog opens, so it is set before the typing that
        // opens it: tick the filter, type the value, F4 to search, mark the rows, F12 to accept.
        d.Marca("ckREFBAS");
        d.Digita("edREFBAS", "CPMB1");
        d.Tecla(Qt::Key_F4);
        d.Clica("bt_MarcaTodos");
        d.Tecla(Qt::Key_F12);
    });
    janela->btIncPro->click();
    // Rows 0 to 3 hold the shirt's items, so the new row is 4.
    DigitaProduto(4, "REFPRO", "NAO EXISTE");
    EXPECT_EQ(Coluna(dm->qrPro, "REFPRO").mid(4), QStringList({"CPM-1"})) << mensagens.join("\n").toStdString();

    // Enter on an empty base-reference cell: the product selection, one row per base
    // reference with its first grade item.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        d.Marca("ckREFBAS");
        // The wildcard matches CPMB1, CPMB2 and CPMB3, one selected product for each.
        d.Digita("edREFBAS", "CPMB%");
        d.Tecla(Qt::Key_F4);
        d.Clica("bt_MarcaTodos");
        d.Tecla(Qt::Key_F12);
    });
    janela->btIncPro->click();
    QWidget* editor = EditaCelula(janela->gdPro, 5, "REFBAS");
    auto* texto = editor->findChild<QLineEdit*>(QStringLiteral("texto"));
    ASSERT_NE(texto, nullptr);
    Tecla(texto, Qt::Key_Return);
    QApplication::processEvents();
    QStringList novas = Coluna(dm->qrPro, "REFPRO").mid(5);
    // Sorted because the check is about which items came, not the order they came in. The shirt
    // contributes CPM-3-BP alone out of its four items.
    std::sort(novas.begin(), novas.end());
    EXPECT_EQ(novas, QStringList({"CPM-1", "CPM-2", "CPM-3-BP"})) << mensagens.join("\n").toStdString();
}

// The top panel's rule, the replicate button and its captions.
TEST_F(CadastroPromocoes, LayoutEReplicacao)
{
    janela->resize(1000, 600);
    QApplication::processEvents();
    // The table box is 209 wide unless half the panel less 3 is smaller. At a window width of 1000
    // the half is far above 209; at 400 it is below 200 and takes over.
    const int metade = janela->pnTopo->width() / 2 - 3;
    EXPECT_EQ(janela->gbPlanos->width(), metade);
    EXPECT_EQ(janela->gbTabelas->width(), 209);
    janela->resize(400, 600);
    QApplication::processEvents();
    EXPECT_EQ(janela->gbTabelas->width(), janela->pnTopo->width() / 2 - 3);

    janela->resize(1000, 600);
    Periodo("01032030", "31032030");
    Produto("CPM-1", "8");
    Produto("CPM-2", "3");
    // A full grade reference brings that one item, unlike the base reference CPMB3, which brings
    // four.
    Produto("CPM-3-BP", "20");
    ClicaCelula(janela->gdPro, Celula(janela->gdPro, 2, "VIRTUAL"));
    EXPECT_EQ(Coluna(dm->qrPro, "VIRTUAL"), QStringList({"F", "F", "T"}));
    EditaCelula(janela->gdPro, 0, "NOMPRO");
    // The product name is not a column that can be replicated, so standing on it disables the
    // button.
    EXPECT_FALSE(janela->bt_Replicar->isEnabled());
    DigitaProduto(0, "QTDCPM", "50");
    // Called directly, so that the button's state and captions are up to date for the column just
    // edited.
    janela->AtualizaReplicar();
    ASSERT_TRUE(janela->bt_Replicar->isEnabled());
    EXPECT_EQ(janela->mi_ReplicarTodos->text(), "Replicar 'Quantidade Disponível' para todos");
    EXPECT_EQ(janela->mi_ReplicarMarcados->text(), "Replicar 'Quantidade Disponível' para marcados");
    janela->bt_Replicar->click();
    // The button copies row 0's 50 to the marked row 2 and leaves the unmarked row 1 at 0; the
    // menu entry for all rows then fills that one too.
    EXPECT_EQ(Coluna(dm->qrPro, "QTDCPM"), QStringList({"50", "0", "50"}));
    janela->mi_ReplicarTodos->trigger();
    EXPECT_EQ(Coluna(dm->qrPro, "QTDCPM"), QStringList({"50", "50", "50"}));
}

} // namespace
