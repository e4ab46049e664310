// "Reajuste Manual de Descontos" and "Lançamentos de Preços da Concorrência" driven offscreen as
// a buyer uses them, the rows checked in the database after.
//
// Discounts: the pen DXC01 (grade items DXC-1 with suppliers A 9811 and B 9812, DXC-2 with A;
// producer 9813), the pencil DXC02 (DXC-3 with B, DXC-5 with no supplier link) and DXC03
// (DXC-4 with A, "DESCONTO" only in its ESPMAT), each link with a discount of its own
// before every case.
//
// Competitor prices: four grade items CNC-1..CNC-4 priced in the lists 9951 "CNC VAREJO" (all
// but CNC-4) and 9952 "CNC ATACADO" of branch 001, and CNC-1 in the list 9952 of branch 002;
// "Concor 1" has collected CNC-1 (11, before 12) and CNC-2 (21) in "CNC VAREJO".
#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVDRJDES.h"
#include "ZVFLCCNC.h"
#include "ZVFLCGRA.h"
#include "ZVFPRINC.h"
#include "ZVFRJDES.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTesteDatas.h"
#include "ZVTesteMenus.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesTela.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUParametrosConexao.h"
#include "ZVUSessao.h"
#include "Zvdlccnc.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one, and not in the unnamed namespace below. It also makes the elements of
// a QStringList readable in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// These are plain INSERTs with no cleanup before them, so the script is run once for a suite,
// while the two scripts after it delete first and can be repeated before each case. Supplier and
// producer codes are padded on the left to six characters, and the joins and expectations rely on
// that form. The last INSERT skips lists 9951 and 9952 of branch 001, where the same items already
// have prices.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI) VALUES ('001', '  9811', 'FORNECEDOR DXA'), ('001', '  9812', 'FORNECEDOR DXB'),
    ('001', '  9813', 'PRODUTOR DXC');
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '  9811', 'F'), ('001', '  9812', 'F'), ('001', '  9813', 'M');
INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, SIGNAT, FILMAR, CODMAR, TIPMAR, ITEMAR) VALUES
    ('001', 'DXC01', 'DXC', 'DESCONTO CANETA', 'AZUL', 1, '001', '  9813', 'M', 1),
    ('001', 'DXC02', 'DXC', 'DESCONTO LAPIS', 'GRAFITE', 1, NULL, NULL, NULL, NULL),
    ('001', 'DXC03', 'DXC', 'OUTRO ITEM', 'DESCONTO ESPECIAL', 1, NULL, NULL, NULL, NULL),
    ('001', 'CNC01', 'CNC', 'CONCORRENCIA ARROZ', '5KG', 1, NULL, NULL, NULL, NULL),
    ('001', 'CNC02', 'CNC', 'CONCORRENCIA FEIJAO', '1KG', 1, NULL, NULL, NULL, NULL),
    ('001', 'CNC03', 'CNC', 'CONCORRENCIA OLEO', '900ML', 1, NULL, NULL, NULL, NULL),
    ('001', 'CNC04', 'CNC', 'CONCORRENCIA SAL', '1KG', 1, NULL, NULL, NULL, NULL);
UPDATE ZV_PRO SET DEPART = 2, CLASS1 = CASE CODMAT WHEN 'DXC01' THEN 1 ELSE 2 END WHERE CODMAT IN ('DXC01', 'DXC03');
INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB) VALUES
    ('001', 'DXC01', 0, 0, 'DXC-1', '001', 1, 'AZ', 'U'), ('001', 'DXC01', 1, 0, 'DXC-2', '001', 1, 'VM', 'U'),
    ('001', 'DXC02', 0, 0, 'DXC-3', '001', 1, 'PT', 'U'), ('001', 'DXC02', 1, 0, 'DXC-5', '001', 1, 'BR', 'U'),
    ('001', 'DXC03', 0, 0, 'DXC-4', '001', 1, 'UN', 'U'),
    ('001', 'CNC01', 0, 0, 'CNC-1', '001', 1, 'UN', 'U'), ('001', 'CNC02', 0, 0, 'CNC-2', '001', 1, 'UN', 'U'),
    ('001', 'CNC03', 0, 0, 'CNC-3', '001', 1, 'UN', 'U'), ('001', 'CNC04', 0, 0, 'CNC-4', '001', 1, 'UN', 'U');
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR) VALUES
    ('001', 'DXC01', 0, 0, '001', '  9811'), ('001', 'DXC01', 0, 0, '001', '  9812'), ('001', 'DXC01', 1, 0, '001', '  9811'),
    ('001', 'DXC02', 0, 0, '001', '  9812'), ('001', 'DXC03', 0, 0, '001', '  9811');
INSERT INTO ZV_TPR (CODFIL, CODPRE, DESPRE) VALUES ('001', 9951, 'CNC VAREJO'), ('001', 9952, 'CNC ATACADO'),
    ('002', 9952, 'CNC ATACADO LOJA');
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, FLGEST, CODMOE) VALUES
    ('001', 'CNC01', 0, 0, '001', 9951, 10, 'T', 1), ('001', 'CNC02', 0, 0, '001', 9951, 20, 'T', 1),
    ('001', 'CNC03', 0, 0, '001', 9951, 30, 'T', 1),
    ('001', 'CNC01', 0, 0, '001', 9952, 9, 'T', 1), ('001', 'CNC02', 0, 0, '001', 9952, 18, 'T', 1),
    ('001', 'CNC03', 0, 0, '001', 9952, 27, 'T', 1), ('001', 'CNC04', 0, 0, '001', 9952, 4, 'T', 1),
    ('001', 'CNC01', 0, 0, '002', 9952, 8, 'T', 1);
-- The grade search lists the items priced in the configured table.
INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, FLGEST, CODMOE)
SELECT '001', P.CODMAT, 0, 0, CFG.FILPRE, CFG.CODPRE, 1, 'T', 1
  FROM ZV_CFG CFG CROSS JOIN (VALUES ('CNC01'), ('CNC02'), ('CNC03'), ('CNC04'), ('DXC02')) AS P (CODMAT)
 WHERE NOT (CFG.FILPRE = '001' AND CFG.CODPRE IN (9951, 9952));
)SQL";

// What "Concor 1" has collected in "CNC VAREJO" before every case.
const char* kPrecosIniciais = R"SQL(
DELETE FROM ZV_CNC WHERE (CODFIL, SEQUEN) IN (SELECT FILPRE, SEQUEN FROM ZV_PRE WHERE CODMAT LIKE 'CNC%');
INSERT INTO ZV_CNC (CODFIL, SEQUEN, CODCNC, PREATU, DATATU, PREANT, DATANT)
SELECT PRE.FILPRE, PRE.SEQUEN, 1, V.PREATU, CURRENT_DATE - 10, V.PREANT, V.DATANT
  FROM ZV_PRE PRE JOIN (VALUES ('CNC01', 11, 12, CURRENT_DATE - 40), ('CNC02', 21, NULL, NULL)) AS V (CODMAT, PREATU, PREANT, DATANT)
    ON V.CODMAT = PRE.CODMAT
 WHERE PRE.FILPRE = '001' AND PRE.CODPRE = 9951
)SQL";

// Each supplier link of the discount fixture with a discount of its own.
const char* kDescontosIniciais = R"SQL(
DELETE FROM ZV_DXG WHERE CODMAT LIKE 'DXC%';
INSERT INTO ZV_DXG (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMDES, DESCON, TIPDES) VALUES
    ('001', '001', 'DXC01', 0, 0, '001', '  9811', 1, 3, 1), ('001', '001', 'DXC01', 0, 0, '001', '  9812', 1, 4, 1),
    ('001', '001', 'DXC01', 1, 0, '001', '  9811', 1, 5, 2), ('001', '001', 'DXC02', 0, 0, '001', '  9812', 1, 6, 2),
    ('001', '001', 'DXC03', 0, 0, '001', '  9811', 1, 7, 3)
)SQL";

// The rows of kDescontosIniciais in the text form and order that Descontos() returns. For example,
// the link of DXC-2 with supplier 9811, discount 5 of type 2, reads "DXC-2/9811 1:5.00:2". A
// change to that script has to be repeated here.
const QStringList kIniciais = {"DXC-1/9811 1:3.00:1", "DXC-1/9812 1:4.00:1", "DXC-2/9811 1:5.00:2", "DXC-3/9812 1:6.00:2",
                               "DXC-4/9811 1:7.00:3"};

// Keeps the event loop turning for at least the given time. A plain sleep would block the very
// events, such as window creation and closing, that the caller is waiting for.
void Espera(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A cell's editor is either a line edit itself or a composite holding one, like the reference cell
// with its search button. Without an editor the result is null, and the caller turns that into a
// test failure.
QLineEdit* LinhaDoEditor(QWidget* editor)
{
    auto* ed = qobject_cast<QLineEdit*>(editor);
    return ed ? ed : editor ? editor->findChild<QLineEdit*>() : nullptr;
}

// The cell's editor opened, the text typed over it and the cell left.
void DigitaCelula(TZGrade* g, int linha, const char* campo, const QString& texto)
{
    // A read-only cell or an unknown field shows up as a missing line edit. The fatal assertion
    // leaves only this helper, not the calling test, so later checks of that test may fail as a
    // consequence.
    QWidget* editor = EditaCelula(g, linha, QString::fromLatin1(campo));
    QLineEdit* ed = LinhaDoEditor(editor);
    ASSERT_NE(ed, nullptr) << campo;
    Substitui(ed, texto);
    ConfirmaCelula(g, editor);
}

// The same yyyy-MM-dd form that the price query produces with TO_CHAR. Negative values lie in the
// past, so Data(-10) matches CURRENT_DATE - 10 in the script.
QString Data(int dias) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("yyyy-MM-dd")); }

// Answers and records the message boxes.
class Mensagens {
public:
    // The handler keeps a pointer to this object, so it must be removed before the object dies;
    // both fixtures do that in TearDown.
    void Liga()
    {
        // Scripted answers are used up from the front. Once they run out, boxes of type 3 and
        // above are answered Yes and the others OK, so a test needs to script only the answers
        // that differ.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            textos << m.mensagem;
            titulos << m.titulo;
            return respostas.isEmpty() ? int(m.tipo >= 3 ? idYes : idOK) : respostas.takeFirst();
        });
    }
    // Forgets what was shown but not the answers still queued: one that no box has used will go to
    // the next box.
    void Limpa()
    {
        textos.clear();
        titulos.clear();
    }
    // Both lists grow together, so the title at an index belongs to the text at the same index.
    QStringList textos, titulos;
    QList<int> respostas;
};

// ---------------------------------------------------------------------------------------
// Manual discount adjustment

class DescontosManuais : public ZVDatabaseTest {
public:
    // The base class goes first because the fixture is loaded into its s_banco. It is loaded with
    // superuser rights, once for all the tests of this suite.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    // The message handler is connected before anything can show a box, since a modal box without
    // an answer would hang an offscreen run. The discounts are reset before the data module and
    // the window exist, so both start from the known rows.
    void SetUp() override
    {
        msg.Liga();
        // All three branch settings point to 001, the branch under which the fixture's items,
        // links and discounts are stored.
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        DBGeral = Conexao();
        LimpaEstadoPaineis();
        Conexao()->ExecSQL(QString::fromUtf8(kDescontosIniciais));
        dm = std::make_unique<TdmReajManualDesc>();
        Abre();
    }
    // The window goes first, while the data module, the message handler and the connection it uses
    // are still there.
    void TearDown() override
    {
        DefineRoteiroPesquisas(nullptr);
        if (janela) {
            // Rows left in the list bring up the question about abandoning them, and a No would
            // keep the window open. The assignment also discards answers a test left unused.
            msg.respostas = {idYes};
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // If closing has already destroyed the window, the QPointer is null and this delete does
        // nothing. Otherwise the window is destroyed here and not carried into the next test.
        delete janela.data();
        DefineRespostaMensagens(nullptr);
        DBGeral = nullptr;
    }
    // Tests call this again after closing the window, to get one with empty filters on the same
    // data module. If creation fails, the boxes shown so far explain why.
    void Abre()
    {
        janela = TfrmReajManualDesc::Cria(nullptr, dm.get());
        ASSERT_NE(janela, nullptr) << msg.textos.join(" | ").toStdString();
        Ativa(janela);
    }
    TZQuery* D() const { return dm->Descontos; }
    TZGrade* G() const { return janela->GridDescon; }

    // A discount typed in a new row at the end of the list: the percentage and the type by
    // its caption.
    void Digita(const QString& desconto, const QString& tipo)
    {
        // Down on the last row of the grid appends a row; from a row further up it would only move
        // the cursor. That is why the last row is made current first. In an empty list the key
        // alone creates the first row.
        G()->setFocus();
        if (!D()->IsEmpty())
            G()->setCurrentIndex(Celula(G(), D()->RecordCount() - 1, QStringLiteral("DESCON")));
        Tecla(G(), Qt::Key_Down);
        const int linha = D()->LinhaAtual();
        DigitaCelula(G(), linha, "DESCON", desconto);
        // An empty type stops here and leaves a row that has a percentage but no type, which is
        // what the validation test needs.
        if (tipo.isEmpty())
            return;
        auto* lista = qobject_cast<QComboBox*>(EditaCelula(G(), linha, QStringLiteral("TIPDES")));
        ASSERT_NE(lista, nullptr);
        // The type is picked by its caption because that is what the user sees, while the table
        // stores the number: "DDesconto 2" ends up as TIPDES 2.
        Escolhe(lista, lista->findText(tipo));
        ConfirmaCelula(G(), lista);
    }
    // The branch is chosen before the code because a supplier is identified by the two together.
    // Leaving the code field completes it: "9811" becomes "  9811".
    void Supplier(const char* codigo)
    {
        Escolhe(janela->DBComboFILFOR, janela->DBComboFILFOR->findData(QStringLiteral("001")));
        DigitaESai(janela->DBCODFOR, QString::fromLatin1(codigo));
    }
    void Programa() { janela->btPesquisar->click(); }
    // The discounts of the fixture's items: "REFPRO/supplier NUMDES:DESCON:TIPDES".
    QStringList Descontos() const
    {
        // A row whose branch is not 001 or whose SEQUEN is blank gets " ?" at its end, so it
        // matches no expected text and the comparison fails. This covers two columns the tests do
        // not spell out.
        const QString s = Conexao()
                              ->ExecSQLScalar(QStringLiteral(
                                  "SELECT STRING_AGG(GRA.REFPRO || '/' || TRIM(DXG.CODFOR) || ' ' || DXG.NUMDES || ':' || DXG.DESCON || ':' "
                                  "|| DXG.TIPDES || CASE WHEN DXG.CODFIL = '001' AND TRIM(DXG.SEQUEN) <> '' THEN '' ELSE ' ?' END, ';' "
                                  "ORDER BY GRA.REFPRO, DXG.CODFOR, DXG.NUMDES) FROM ZV_DXG DXG JOIN ZV_GRA GRA ON GRA.FILMAT = DXG.FILMAT "
                                  "AND GRA.CODMAT = DXG.CODMAT AND GRA.CODCOR = DXG.CODCOR AND GRA.CODTAM = DXG.CODTAM "
                                  "WHERE DXG.CODMAT LIKE 'DXC%'"))
                              .toString();
        // STRING_AGG over no rows gives NULL, which arrives as an empty string. Splitting that
        // would yield a list with one empty entry, not an empty list.
        return s.isEmpty() ? QStringList() : s.split(QLatin1Char(';'));
    }
    // The fixture's discounts with those of `trocados` (references/suppliers) replaced by `novos`.
    static QStringList Esperado(const QStringList& trocados, const QStringList& novos)
    {
        // Each replaced link receives the whole list of new discounts. Replacing two links by two
        // discounts keeps three of the five initial rows and adds 2 x 2, seven in all. An empty
        // list of new discounts describes a deletion.
        QStringList r;
        for (const QString& d : kIniciais)
            if (!trocados.contains(d.section(QLatin1Char(' '), 0, 0)))
                r << d;
        for (const QString& t : trocados)
            for (const QString& n : novos)
                r << t + QLatin1Char(' ') + n;
        // The replaced links were appended at the end, so sorting restores the order by reference,
        // supplier and number in which the query returns them.
        r.sort();
        return r;
    }

    // Declared before the window pointer because the window works on this data module. Each test
    // builds a new one, so no typed rows pass from one test to the next.
    std::unique_ptr<TdmReajManualDesc> dm;
    // Becomes null by itself when the window is destroyed, which lets the tests check that closing
    // really removed it.
    QPointer<TfrmReajManualDesc> janela;
    Mensagens msg;
};

// Three discounts for one reference go to every supplier of its items, numbered in grid order,
// "7,5" stored as 7.5; the product filters hidden by "Código" play no part. The middle one
// deleted and the run repeated: renumbered 1, 2.
TEST_F(DescontosManuais, ReferenciaTrocaOsDescontosDeTodosOsFornecedores)
{
    // No product has this name. If the hidden filter still took part, the run would select nothing
    // and the discounts of DXC-1 would stay as they were.
    Substitui(janela->edGradeInicia, QStringLiteral("NADA DISSO"));
    janela->CheckBoxRef->setChecked(true);
    EXPECT_FALSE(janela->gbNome->isVisible());
    EXPECT_FALSE(janela->pnFornecedor->isVisible());
    Substitui(janela->ComboCodRef, QStringLiteral("DXC-1"));
    // The types are typed in the order 2, 1, 3, so the expected numbers 1, 2, 3 can only come from
    // the position in the grid.
    Digita(QStringLiteral("10"), QStringLiteral("DDesconto 2"));
    Digita(QStringLiteral("7,5"), QStringLiteral("DDesconto 1"));
    Digita(QStringLiteral("2"), QStringLiteral("DDesconto 3"));
    Programa();
    EXPECT_EQ(msg.textos, QStringList{"Descontos adicionados!"});
    EXPECT_EQ(msg.titulos, QStringList{"Concluído"});
    // Both suppliers of DXC-1 receive all three discounts, six rows, and their old discounts of 3
    // and 4 are gone. The links of the other references keep theirs.
    EXPECT_EQ(Descontos(), Esperado({"DXC-1/9811", "DXC-1/9812"}, {"1:10.00:2", "2:7.50:1", "3:2.00:3"}));
    // The numbering is also written back to the grid, where the last row typed now shows 3.
    EXPECT_EQ(D()->FieldByName("NUMDES").DisplayText(), "3");

    // SetRecNo counts from 1, so this is the 7.5 discount. The former third row has to become
    // number 2 in the next run, with no gap left.
    D()->SetRecNo(2);
    janela->Navegador->Clica(nbDelete);
    msg.Limpa();
    Programa();
    EXPECT_EQ(msg.textos, QStringList{"Descontos adicionados!"});
    EXPECT_EQ(Descontos(), Esperado({"DXC-1/9811", "DXC-1/9812"}, {"1:10.00:2", "2:2.00:3"}));
}

// Supplier mode: only the chosen supplier's discounts of the items the filters select; the
// slow-search question when "Inicia com" is short. Typed texts are bound ("%" a wildcard).
TEST_F(DescontosManuais, FornecedorEFiltrosEscolhemOsItens)
{
    // The question depends on the length of "Inicia com": "DESC" passes without it, while an empty
    // field, or "DE" in the refusal test, brings it up, even when other filters are set.
    const QString demorada = QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?");
    // An empty question means that the run must not ask. An empty list of replaced links means
    // that the run reports success without changing a row.
    struct Caso {
        const char* nome;
        const char* fornecedor;
        std::function<void(TfrmReajManualDesc*)> filtra;
        QStringList trocados;
        QString pergunta;
    };
    // The filters choose the items and the supplier then narrows them to its own links. "DESCONTO"
    // at the start of the name finds DXC-1, DXC-2, DXC-3 and DXC-5, but supplier 9811 is linked
    // only to the first two. DXC-4 is left out because its name starts with "OUTRO ITEM".
    const std::vector<Caso> casos = {
        {"nome inicia", "9811", [](TfrmReajManualDesc* j) { Substitui(j->edGradeInicia, QStringLiteral("DESCONTO")); },
         {"DXC-1/9811", "DXC-2/9811"}, {}},
        // In ESPMAT only; the description followed by it.
        {"contém na especificação", "9811", [](TfrmReajManualDesc* j) { Substitui(j->edGradeCom, QStringLiteral("ESPECIAL")); },
         {"DXC-4/9811"}, demorada},
        {"contém com curinga", "9811", [](TfrmReajManualDesc* j) { Substitui(j->edGradeCom, QStringLiteral("CANETA%AZUL")); },
         {"DXC-1/9811", "DXC-2/9811"}, demorada},
        {"divisão", "9811", [](TfrmReajManualDesc* j) {
             // "VM" is the division of DXC-2 alone, so DXC-1 drops out although it shares the
             // product and the supplier.
             Substitui(j->edGradeInicia, QStringLiteral("DESC"));
             Substitui(j->Eddivisao, QStringLiteral("VM"));
         }, {"DXC-2/9811"}, {}},
        {"produtor", "9812", [](TfrmReajManualDesc* j) {
             // Only the pen DXC01 has producer 9813. Of its two items only DXC-1 is linked to
             // supplier 9812, so a single link changes.
             j->CheckBoxMarca->setChecked(true);
             Escolhe(j->edMarcaFil, j->edMarcaFil->findData(QStringLiteral("001")));
             DigitaESai(j->ComboDlgMarca, QStringLiteral("9813"));
             Substitui(j->edGradeInicia, QStringLiteral("DESC"));
         }, {"DXC-1/9812"}, {}},
        // Department and the configured class 1 (domain codes); DXC03 shares the department only.
        {"departamento e classe", "9811", [](TfrmReajManualDesc* j) {
             // Both DXC01 and DXC03 are in department 2, but only DXC01 has class 1. If the class
             // were ignored, DXC-4/9811 would change as well.
             j->CheckBoxDepto->setChecked(true);
             Escolhe(j->ComboDepto, j->ComboDepto->findText(QStringLiteral("Bebidas")));
             j->CheckBoxClasse[0]->setChecked(true);
             Escolhe(j->ComboClasse[0], j->ComboClasse[0]->findText(QStringLiteral("Nacional")));
         }, {"DXC-1/9811", "DXC-2/9811"}, demorada},
        // The link of DXC-5 is missing: nothing for it, nothing else touched.
        {"item sem fornecedor", "9811", [](TfrmReajManualDesc* j) { Substitui(j->edGradeInicia, QStringLiteral("DESCONTO LAPIS")); }, {},
         {}},
        {"aspas no nome", "9811", [](TfrmReajManualDesc* j) { Substitui(j->edGradeInicia, QStringLiteral("X' OR '1'='1")); }, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case has changed the table, so the initial discounts are restored before
        // each comparison.
        Conexao()->ExecSQL(QString::fromUtf8(kDescontosIniciais));
        // A new window clears the filters of the previous case. Its discount row is still in the
        // list, so closing asks; the default Yes empties the list, which matters because the data
        // module is shared with the next window.
        janela->close();
        // Qt destroys a window closed this way only when its deferred delete event is delivered.
        // Sending it now makes sure the old window is gone before the next one opens on the same
        // data module.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Abre();
        Supplier(c.fornecedor);
        c.filtra(janela);
        Digita(QStringLiteral("12"), QStringLiteral("DDesconto 1"));
        // Drops the question asked by the closing above, so that only the messages of the run are
        // compared.
        msg.Limpa();
        Programa();
        QStringList esperadas;
        if (!c.pergunta.isEmpty())
            esperadas << c.pergunta;
        esperadas << QStringLiteral("Descontos adicionados!");
        EXPECT_EQ(msg.textos, esperadas);
        // Comparing the whole set of discounts also catches a run that touches a link outside the
        // selection, not only one that misses a link.
        EXPECT_EQ(Descontos(), Esperado(c.trocados, {"1:12.00:1"}));
    }
    EXPECT_EQ(janela->edNomeMarca->text(), "");
    // The code typed as "9811" has been padded to the six characters in which the database stores
    // it.
    EXPECT_EQ(janela->DBCODFOR->text(), "  9811");
    // Only the classes with a caption in the configuration can be ticked.
    EXPECT_EQ(janela->CheckBoxClasse[0]->text(), "Origem");
    EXPECT_FALSE(janela->CheckBoxClasse[1]->isEnabled());
}

// The button of "Código" finds the reference with the grade search.
TEST_F(DescontosManuais, BotaoDoCodigoUsaABuscaDeGrade)
{
    // Counts the dialogs opened, so that a click that opens none, or more than one, is noticed.
    int buscas = 0;
    // The script acts in place of the user inside the modal search. It refers to a local variable
    // of this test, and TearDown removes it before it closes the window.
    DefineRoteiroPesquisas([&buscas](TfrmAchaBase& d) {
        ++buscas;
        auto* g = qobject_cast<TfrmAchaGra*>(&d);
        ASSERT_NE(g, nullptr);
        g->Digita("edGradeInicia", "DESCONTO LAPIS");
        g->Tecla(Qt::Key_F4);
        // Two grade items belong to "DESCONTO LAPIS", but the fixture gives only DXC-3 a price in
        // the configured table, and the search lists priced items only. One row is therefore
        // expected, and F12 takes it.
        ASSERT_EQ(g->Consulta()->RecordCount(), 1);
        g->Tecla(Qt::Key_F12);
    });
    janela->CheckBoxRef->setChecked(true);
    janela->btCodRef->click();
    EXPECT_EQ(buscas, 1);
    EXPECT_EQ(janela->ComboCodRef->text(), "DXC-3");
    Digita(QStringLiteral("4"), QStringLiteral("DDesconto 2"));
    Programa();
    // Supplier 9812 is the only one linked to DXC-3, so exactly one link changes although no
    // supplier was chosen.
    EXPECT_EQ(Descontos(), Esperado({"DXC-3/9812"}, {"1:4.00:2"}));
}

// An empty list asks first; No leaves everything, Yes deletes the selected items' discounts.
TEST_F(DescontosManuais, ListaVaziaApagaDepoisDaPergunta)
{
    // The text is compared exactly, including the space at its end.
    const QString pergunta =
        QStringLiteral("Isto fará com que todos os itens selecionados pelo filtro acima fiquem sem desconto. Deseja continuar? ");
    janela->CheckBoxRef->setChecked(true);
    Substitui(janela->ComboCodRef, QStringLiteral("DXC-1"));
    // Only this first run has a scripted answer. The second finds the queue empty and gets the
    // default Yes.
    msg.respostas = {idNo};
    Programa();
    EXPECT_EQ(msg.textos, QStringList{pergunta});
    EXPECT_EQ(msg.titulos, QStringList{"Confirmação"});
    EXPECT_EQ(Descontos(), kIniciais);
    msg.Limpa();
    Programa();
    EXPECT_EQ(msg.textos, (QStringList{pergunta, "Descontos apagados!"}));
    // Both suppliers of DXC-1 lose their discounts; the other three links are compared too and
    // must remain.
    EXPECT_EQ(Descontos(), Esperado({"DXC-1/9811", "DXC-1/9812"}, {}));
}

// What stops a run before anything is written, in the order the run meets it.
TEST_F(DescontosManuais, ExecucaoRecusadaNaoGrava)
{
    // The case without a supplier needs no preparation, because a new window starts without one.
    const auto sem = [](TfrmReajManualDesc*) {};
    struct Caso {
        const char* nome;
        std::function<void(TfrmReajManualDesc*)> prepara;
        QList<int> respostas;
        QStringList mensagens;
    };
    // The supplier is asked for before the slow search is weighed: the second case has an empty
    // name filter as well, yet shows only the supplier message. In the third, "DE" is too short to
    // avoid the question, and No ends the run.
    const std::vector<Caso> casos = {
        {"código sem referência", [](TfrmReajManualDesc* j) { j->CheckBoxRef->setChecked(true); }, {},
         {"Entre com o código da referência"}},
        {"sem fornecedor", sem, {}, {"Selecione o Fornecedor!"}},
        {"busca demorada recusada", [](TfrmReajManualDesc* j) {
             Escolhe(j->DBComboFILFOR, j->DBComboFILFOR->findData(QStringLiteral("001")));
             DigitaESai(j->DBCODFOR, QStringLiteral("9811"));
             Substitui(j->edGradeInicia, QStringLiteral("DE"));
         }, {idNo}, {"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        janela->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Abre();
        c.prepara(janela);
        // With a row in the list the run does not ask the question about deleting discounts, which
        // would otherwise mix with the messages expected here.
        Digita(QStringLiteral("12"), QStringLiteral("DDesconto 1"));
        msg.Limpa();
        msg.respostas = c.respostas;
        Programa();
        EXPECT_EQ(msg.textos, c.mensagens);
        EXPECT_EQ(Descontos(), kIniciais);
    }
    // The messages are cleared in each turn of the loop, so this title belongs to the last case
    // only.
    EXPECT_EQ(msg.titulos, QStringList{"Reajuste Manual de Descontos"});

    // A row without its type cannot be posted: the run stops there.
    janela->CheckBoxRef->setChecked(true);
    // The window of the last case is used again, so its row of 12 % is still in the list. The row
    // added below is the one that has no type.
    Substitui(janela->ComboCodRef, QStringLiteral("DXC-1"));
    Digita(QStringLiteral("3"), QString());
    msg.Limpa();
    Programa();
    // Each missing field adds a line that ends in a carriage return, and the comparison includes
    // it.
    EXPECT_EQ(msg.textos, QStringList{"Informe o tipo de desconto!\r"});
    EXPECT_EQ(msg.titulos, QStringList{"Erro"});
    EXPECT_EQ(Descontos(), kIniciais);
    // Neither: both messages in one box.
    D()->FieldByName("DESCON").Clear();
    msg.Limpa();
    Programa();
    EXPECT_EQ(msg.textos, QStringList{"Informe o desconto!\rInforme o tipo de desconto!\r"});
}

// A failing insert takes the delete back with it; the error reaches the user.
TEST_F(DescontosManuais, FalhaNaInclusaoDesfazAExclusao)
{
    // The trigger makes the database itself refuse a discount above 50, so the failure occurs in
    // the middle of the run, after the old discounts have been deleted.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "SET search_path = zelvar, oracle, pg_catalog, public;"
        "CREATE OR REPLACE FUNCTION DXC_RECUSA() RETURNS trigger AS $$ BEGIN "
        "IF NEW.DESCON > 50 THEN RAISE EXCEPTION 'desconto recusado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
        "CREATE TRIGGER TG_DXC_RECUSA BEFORE INSERT ON ZV_DXG FOR EACH ROW EXECUTE FUNCTION DXC_RECUSA();"));
    // A destructor drops the trigger even when an assertion leaves the test early; otherwise it
    // would still be in place for the later tests of the suite. The schema is written out because
    // this second script sets no search path.
    struct Remove {
        ~Remove() { ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP TRIGGER TG_DXC_RECUSA ON zelvar.ZV_DXG")); }
    } remove;
    janela->CheckBoxRef->setChecked(true);
    Substitui(janela->ComboCodRef, QStringLiteral("DXC-1"));
    // The discount of 10 is accepted by the trigger and the one of 60 is not. The initial rows can
    // therefore only reappear if both the delete and the accepted insert are undone.
    Digita(QStringLiteral("10"), QStringLiteral("DDesconto 1"));
    Digita(QStringLiteral("60"), QStringLiteral("DDesconto 1"));
    Programa();
    ASSERT_EQ(msg.textos.size(), 1);
    EXPECT_TRUE(msg.textos.first().contains(QStringLiteral("desconto recusado"))) << msg.textos.first().toStdString();
    EXPECT_EQ(Descontos(), kIniciais);
    // A transaction left open after the error would keep its locks and draw later statements on
    // this connection into it.
    EXPECT_FALSE(Conexao()->InTransaction());
}

// "&Cancelar" and closing ask while the list holds rows; No keeps it, Yes empties it.
TEST_F(DescontosManuais, CancelarEFecharPerguntam)
{
    // Leaving by the button and closing the window have to ask the same question, so both are
    // compared with one text.
    const QStringList pergunta{"Dados alterados. Deseja abandonar alterações?"};
    Digita(QStringLiteral("10"), QStringLiteral("DDesconto 1"));
    msg.respostas = {idNo};
    janela->btSair->click();
    EXPECT_EQ(msg.textos, pergunta);
    EXPECT_EQ(msg.titulos, QStringList{"Abandono de alteração"});
    EXPECT_EQ(D()->RecordCount(), 1);
    msg.Limpa();
    msg.respostas = {idNo};
    janela->close();
    EXPECT_EQ(msg.textos, pergunta);
    // An accepted close would destroy the window and null the pointer, so this must hold before
    // the window is used again.
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(D()->RecordCount(), 1);
    msg.Limpa();
    msg.respostas = {idYes};
    // Here Yes empties the list but the window is still there; the next steps use it to try
    // leaving with nothing to lose.
    janela->btSair->click();
    EXPECT_EQ(D()->RecordCount(), 0);
    // Nothing to lose: no question.
    msg.Limpa();
    janela->btSair->click();
    janela->close();
    // The window disappears only when its deferred delete is delivered. Without this line the last
    // check would still find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(msg.textos.isEmpty()) << msg.textos.join(" | ").toStdString();
    EXPECT_FALSE(janela);
}

// ---------------------------------------------------------------------------------------
// Competitor prices

TEST(RegrasConcorrencia, MarcaDoPrecoDigitado)
{
    // The arguments are the row's present mark, the typed price, the current price as text and the
    // mark expected afterwards. An unmarked row becomes "T" whatever is typed. A row marked "F"
    // becomes "T" only if the two texts differ, so "0,00" against an empty price counts as a
    // change.
    struct Caso {
        const char *marca, *digitado, *atual, *resultado;
    };
    const Caso casos[] = {
        {"", "30,00", "30,00", "T"},   // a new row: its collected price is kept, even the list's own
        {"F", "11,00", "11,00", "F"},  // as read, the same price
        {"F", "12,00", "11,00", "T"},
        {"F", "0,00", "", "T"},        // as read, never collected
        {"T", "11,00", "11,00", "T"},  // a mark stays
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MarcaPrecoConcorrencia(c.marca, c.digitado, c.atual), c.resultado) << c.marca << " " << c.digitado;
}

// Each test starts with the window open, nothing searched and the two collected prices of "Concor
// 1" restored.
class PrecosConcorrencia : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    void SetUp() override
    {
        msg.Liga();
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        DBGeral = Conexao();
        LimpaEstadoPaineis();
        // The script deletes the collected prices of all the CNC items, for any competitor and
        // list, so copies and added rows from an earlier test do not remain.
        Conexao()->ExecSQL(QString::fromUtf8(kPrecosIniciais));
        dm = std::make_unique<TdmLctoConc>();
        janela = TfrmLctoConc::Cria(nullptr, dm.get());
        Ativa(janela);
    }
    void TearDown() override
    {
        DefineRoteiroPesquisas(nullptr);
        if (janela) {
            // The question here is whether to save before leaving, so No is the answer that
            // discards the edits. In the discounts window, which asks about abandoning them, it is
            // Yes.
            msg.respostas = {idNo};
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        DefineRespostaMensagens(nullptr);
        DBGeral = nullptr;
    }
    TZQuery* Q() const { return dm->Pesquisa; }
    TZGrade* G() const { return janela->grdItens; }
    // Fails when the caption is not in the list. Without the check, findText's -1 would clear the
    // selection and the test would go on with nothing chosen.
    void Escolhe2(QComboBox* c, const char* texto)
    {
        const int i = c->findText(QString::fromUtf8(texto));
        ASSERT_GE(i, 0) << texto;
        Escolhe(c, i);
    }
    void Procura(const char* concorrente, const char* tabela)
    {
        Escolhe2(janela->Edconc1, concorrente);
        Escolhe2(janela->LookupComboTab1, tabela);
    }
    // Must follow Procura: ticking the box is refused, and undone, until a source competitor and
    // list have been chosen.
    void CopiaPara(const char* concorrente, const char* tabela)
    {
        janela->ChkCopia->setChecked(true);
        Escolhe2(janela->Edconc2, concorrente);
        Escolhe2(janela->LookupComboTab2, tabela);
    }
    void Pesquisa() { Tecla(janela->btPesquisar, Qt::Key_F4); }
    void Grava() { Tecla(G(), Qt::Key_F12); }
    // Reads the rows by index without moving the current record, so it can be called while a row
    // is being edited. The references are trimmed to compare with the plain texts of the tests.
    QStringList Referencias() const
    {
        QStringList r;
        for (int i = 0; i < Q()->RecordCount(); ++i)
            r << Q()->ValorLinha(i, Q()->IndiceCampo("REFPRO")).toString().trimmed();
        return r;
    }
    // The row is looked up by its reference at each use, since its position may change as rows are
    // added and removed. A reference that is not listed gives -1.
    int Linha(const char* ref) const { return static_cast<int>(Referencias().indexOf(QString::fromLatin1(ref))); }
    // A new row with the reference typed.
    void NovaReferencia(const QString& ref)
    {
        janela->btInclui->click();
        DigitaCelula(G(), Q()->LinhaAtual(), "REFPRO", ref);
    }
    // Competitor prices of the fixture's items: "REFPRO cCODCNC FILPRE/CODPRE: PREATU PREANT DATATU DATANT".
    QStringList Precos() const
    {
        // Missing prices and dates become "-", because a NULL inside the concatenation would make
        // the whole row vanish from the result. The order starts with the competitor, so rows of
        // competitor 2 come after the initial ones and can simply be appended to Iniciais().
        const QString s =
            Conexao()
                ->ExecSQLScalar(QStringLiteral(
                    "SELECT STRING_AGG(GRA.REFPRO || ' c' || CNC.CODCNC || ' ' || PRE.FILPRE || '/' || PRE.CODPRE || ': ' "
                    "|| COALESCE(TRIM(TO_CHAR(CNC.PREATU, '9990.00')), '-') || ' ' || COALESCE(TRIM(TO_CHAR(CNC.PREANT, '9990.00')), '-') "
                    "|| ' ' || COALESCE(TO_CHAR(CNC.DATATU, 'YYYY-MM-DD'), '-') || ' ' || COALESCE(TO_CHAR(CNC.DATANT, 'YYYY-MM-DD'), '-'), "
                    "';' ORDER BY CNC.CODCNC, PRE.FILPRE, PRE.CODPRE, GRA.REFPRO) FROM ZV_CNC CNC "
                    "JOIN ZV_PRE PRE ON PRE.FILPRE = CNC.CODFIL AND PRE.SEQUEN = CNC.SEQUEN JOIN ZV_GRA GRA ON GRA.FILMAT = PRE.FILMAT "
                    "AND GRA.CODMAT = PRE.CODMAT AND GRA.CODCOR = PRE.CODCOR AND GRA.CODTAM = PRE.CODTAM WHERE GRA.REFPRO LIKE 'CNC-%'"))
                .toString();
        return s.isEmpty() ? QStringList() : s.split(QLatin1Char(';'));
    }
    QStringList Iniciais() const
    {
        return {"CNC-1 c1 001/9951: 11.00 12.00 " + Data(-10) + " " + Data(-40), "CNC-2 c1 001/9951: 21.00 - " + Data(-10) + " -"};
    }

    std::unique_ptr<TdmLctoConc> dm;
    QPointer<TfrmLctoConc> janela;
    Mensagens msg;
};

// The search refuses incomplete and equal choices; nothing is copied then.
TEST_F(PrecosConcorrencia, BuscaConfereAsEscolhas)
{
    // With no competitor and list chosen there is nothing to search, and the destination is locked
    // until copying is ticked.
    EXPECT_FALSE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->Edconc2->isEnabled());
    // Copying needs the source pair first.
    janela->ChkCopia->setChecked(true);
    EXPECT_EQ(msg.textos, QStringList{"Precisa ser Selecionado o Concorrente acima!..."});
    EXPECT_FALSE(janela->ChkCopia->isChecked());
    Escolhe2(janela->Edconc1, "Concor 1");
    msg.Limpa();
    janela->ChkCopia->setChecked(true);
    EXPECT_EQ(msg.textos, QStringList{"Precisa ser Selecionada a Tabela de Preços acima!..."});
    EXPECT_FALSE(janela->ChkCopia->isChecked());

    struct Caso {
        const char *nome, *concorrente, *tabela, *mensagem;
    };
    // A null entry leaves its combo as it is, so the rows complete the destination step by step:
    // nothing, the competitor only, then a full pair equal to the source.
    const Caso casos[] = {
        {"destino sem concorrente", nullptr, nullptr, "Selecione o Concorrente acima!"},
        {"destino sem tabela", "Concor 2", nullptr, "Selecione a Tabela de Preços acima!"},
        {"destino igual à origem", "Concor 1", "CNC VAREJO", "O Concorrente e Tabela de Preços não podem ser iguais!"},
    };
    // Completes the source pair. From here on the box stays ticked and the checks concern the
    // destination alone.
    Escolhe2(janela->LookupComboTab1, "CNC VAREJO");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        janela->ChkCopia->setChecked(false);
        janela->ChkCopia->setChecked(true);
        if (c.concorrente)
            Escolhe2(janela->Edconc2, c.concorrente);
        if (c.tabela)
            Escolhe2(janela->LookupComboTab2, c.tabela);
        msg.Limpa();
        janela->btPesquisar->click();
        EXPECT_EQ(msg.textos, QStringList{QString::fromUtf8(c.mensagem)});
        // A refused search must leave the query closed and the window out of editing, or the user
        // would be working on rows of an incomplete choice.
        EXPECT_FALSE(Q()->Active());
        EXPECT_FALSE(janela->EmEdicao());
    }
    EXPECT_EQ(Precos(), Iniciais());
}

// A copy carries the source's items over as keys only, to the target list's branch alone; it
// stays when the editing is cancelled, and a second copy adds nothing.
TEST_F(PrecosConcorrencia, CopiaLevaOsItensUmaVez)
{
    // The four dashes are both prices and both dates: the copy creates the rows without the 11 and
    // 21 collected from the source. CNC-1 is also priced in list 9952 of branch 002, and no row
    // may appear there.
    const QStringList copiados = Iniciais() + QStringList{"CNC-1 c2 001/9952: - - - -", "CNC-2 c2 001/9952: - - - -"};
    // The second pass meets the rows left by the first. The same two copied rows are expected
    // after each, so a copy that inserted them again would fail here.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        Procura("Concor 1", "CNC VAREJO");
        CopiaPara("Concor 2", "CNC ATACADO");
        Pesquisa();
        EXPECT_TRUE(msg.textos.isEmpty()) << msg.textos.join(" | ").toStdString();
        ASSERT_TRUE(janela->EmEdicao());
        EXPECT_EQ(Referencias(), (QStringList{"CNC-1", "CNC-2"}));
        // The copied row has no price at all in the table; the entry column shows that as zero.
        EXPECT_EQ(Celula(G(), 0, "PRECO1").data().toString(), "0,00");
        // While rows are being edited the choices are locked, so the rows on screen cannot drift
        // away from the pair they were read for.
        EXPECT_FALSE(janela->Edconc1->isEnabled());
        EXPECT_FALSE(janela->btPesquisar->isEnabled());
        // Escape ends the editing and closes the query, but the copied rows were already stored by
        // the search and are found again below.
        Tecla(G(), Qt::Key_Escape);
        EXPECT_FALSE(janela->EmEdicao());
        EXPECT_FALSE(Q()->Active());
        EXPECT_TRUE(janela->btPesquisar->isEnabled());
        EXPECT_EQ(Precos(), copiados);
    }
}

// First collection on copied rows: current and previous both the typed price, no previous
// date. Second collection: the current price and date move to the previous ones. A row left
// alone and one typed with its own price are not touched.
TEST_F(PrecosConcorrencia, DuasColetasDeslocamOPrecoAtual)
{
    Procura("Concor 1", "CNC VAREJO");
    CopiaPara("Concor 2", "CNC ATACADO");
    Pesquisa();
    // Five days back, so the date of the first collection can be told apart from that of the
    // second when it moves to the previous one.
    DigitaData(janela->DtColeta, QDate::currentDate().addDays(-5).toString(QStringLiteral("ddMMyyyy")));
    DigitaCelula(G(), Linha("CNC-1"), "PRECO1", QStringLiteral("15"));
    Grava();
    EXPECT_TRUE(msg.textos.isEmpty()) << msg.textos.join(" | ").toStdString();
    EXPECT_FALSE(janela->EmEdicao());
    // The row had no earlier price, so the typed 15 fills both price columns, while the previous
    // date stays empty.
    const QString primeira = "CNC-1 c2 001/9952: 15.00 15.00 " + Data(-5) + " -";
    EXPECT_EQ(Precos(), (Iniciais() + QStringList{primeira, "CNC-2 c2 001/9952: - - - -"}));

    // The same pair again (the copy box still ticked adds nothing).
    Pesquisa();
    ASSERT_TRUE(janela->EmEdicao());
    janela->DtColeta->setDate(QDate::currentDate());
    // 16.5 becomes the current price with today's date, and 15.00 moves to the previous price with
    // the date of five days ago. CNC-2 has not been typed in either round and still has no price.
    DigitaCelula(G(), Linha("CNC-1"), "PRECO1", QStringLiteral("16,5"));
    Grava();
    EXPECT_EQ(Precos(), (Iniciais() + QStringList{"CNC-1 c2 001/9952: 16.50 15.00 " + Data(0) + " " + Data(-5),
                                                  "CNC-2 c2 001/9952: - - - -"}));

    // Competitor 1: CNC-1 typed with its own current price; CNC-2, collected once by someone else
    // (no previous price), keeps its current one as the previous.
    janela->ChkCopia->setChecked(false);
    // With the box unticked the search opens the source pair, competitor 1 in "CNC VAREJO"; while
    // it was ticked, the destination pair was opened.
    Pesquisa();
    // 11 is the price already stored, so the row must keep its old date of ten days ago. For CNC-2
    // the typed 22 pushes the 21 and its date to the previous columns.
    DigitaCelula(G(), Linha("CNC-1"), "PRECO1", QStringLiteral("11"));
    DigitaCelula(G(), Linha("CNC-2"), "PRECO1", QStringLiteral("22"));
    Grava();
    // The first two rows are those of competitor 1, thanks to the order of the query.
    EXPECT_EQ(Precos().mid(0, 2), (QStringList{Iniciais().first(), "CNC-2 c1 001/9951: 22.00 21.00 " + Data(0) + " " + Data(-10)}));
}

// Items added by reference: refused ones go with their message; an accepted one takes the
// list's price as its starting price and keeps a typed price equal to it. A row read from the
// database keeps its reference.
TEST_F(PrecosConcorrencia, ReferenciasDigitadas)
{
    Procura("Concor 1", "CNC VAREJO");
    Pesquisa();
    ASSERT_EQ(Referencias(), (QStringList{"CNC-1", "CNC-2"}));
    // Changing the reference of a stored row would attach its collected price to another product,
    // so only new rows accept one.
    EXPECT_FALSE(Celula(G(), 0, "REFPRO").flags() & Qt::ItemIsEditable);
    struct Caso {
        const char *referencia, *mensagem;
    };
    // The refusals are a reference already in the grid, one without a grade item, and CNC-4, which
    // exists but has a price only in "CNC ATACADO".
    const Caso recusadas[] = {
        {"CNC-1", "A referência CNC-1 já existe!"},
        {"NADA-9", "A referência NADA-9 não existe!"},
        {"CNC-4", "Produto não pertence a tabela de preços selecionada!"},
    };
    for (const Caso& c : recusadas) {
        SCOPED_TRACE(c.referencia);
        msg.Limpa();
        NovaReferencia(QString::fromLatin1(c.referencia));
        EXPECT_EQ(msg.textos, QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(msg.titulos, QStringList{"Aviso"});
        // The refused row has to be gone, otherwise the next reference would be typed with an
        // empty row still in the grid.
        EXPECT_EQ(Referencias(), (QStringList{"CNC-1", "CNC-2"}));
    }

    msg.Limpa();
    NovaReferencia(QStringLiteral("CNC-3"));
    EXPECT_TRUE(msg.textos.isEmpty()) << msg.textos.join(" | ").toStdString();
    const int nova = Linha("CNC-3");
    ASSERT_GE(nova, 0);
    EXPECT_EQ(Q()->ValorLinha(nova, Q()->IndiceCampo("DESMAT")).toString(), "CONCORRENCIA OLEO");
    // 30 is the price of CNC-3 in list 9951, not one collected from the competitor. It serves as
    // the starting price of the new row.
    EXPECT_DOUBLE_EQ(CurrencyDeVariant(Q()->ValorLinha(nova, Q()->IndiceCampo("PREATU"))).ParaReal(), 30.0);
    // Saved without a price: refused.
    Grava();
    EXPECT_EQ(msg.textos, QStringList{"Preencha o campo preço"});
    EXPECT_EQ(msg.titulos, QStringList{"Erro"});
    // The typed price equals the starting one. On a stored row that would count as no change, but
    // on a new row it has to be kept.
    DigitaCelula(G(), nova, "PRECO1", QStringLiteral("30"));
    // A row without reference: refused too, then removed.
    janela->btInclui->click();
    msg.Limpa();
    Grava();
    EXPECT_EQ(msg.textos, QStringList{"Preencha o campo referência"});
    // Removes the current row, which is the empty one just added; CNC-3 stays and is stored by the
    // next save.
    janela->btApaga->click();
    msg.Limpa();
    Grava();
    EXPECT_TRUE(msg.textos.isEmpty()) << msg.textos.join(" | ").toStdString();
    // Unlike a copied row at its first collection, a row added here starts from a price of its
    // own, so the previous price is filled together with a previous date, both as of today.
    EXPECT_EQ(Precos(), (Iniciais() + QStringList{"CNC-3 c1 001/9951: 30.00 30.00 " + Data(0) + " " + Data(0)}));
}

// The grade search of the reference cell: a choice is checked at once; none is said.
TEST_F(PrecosConcorrencia, BotaoDaReferenciaAbreABuscaDeGrade)
{
    Procura("Concor 1", "CNC VAREJO");
    Pesquisa();
    int buscas = 0;
    QString escolha = QStringLiteral("CNC-3");
    // One script plays both searches. With an empty choice it returns without picking a row;
    // otherwise it looks for the reference among the rows found.
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        ++buscas;
        auto* g = qobject_cast<TfrmAchaGra*>(&d);
        ASSERT_NE(g, nullptr);
        if (escolha.isEmpty())
            return;
        g->Digita("edGradeInicia", "CONCORRENCIA");
        g->Tecla(Qt::Key_F4);
        // "CONCORRENCIA" finds more than one product, so the rows are walked until the wanted
        // reference is current, and F12 then takes that row.
        for (int i = 0; i < g->Consulta()->RecordCount(); ++i) {
            g->EscolheLinha(i);
            if (g->Consulta()->FieldByName("REFPRO").AsString().trimmed() == escolha)
                break;
        }
        g->Tecla(Qt::Key_F12);
    });
    // The search button exists only inside the open editor of the reference cell, so each use adds
    // a row and opens that cell first. Events are processed afterwards so that work queued by the
    // click is finished before the checks.
    const auto botao = [this] {
        janela->btInclui->click();
        QWidget* editor = EditaCelula(G(), Q()->LinhaAtual(), QStringLiteral("REFPRO"));
        auto* b = editor ? editor->findChild<QToolButton*>() : nullptr;
        ASSERT_NE(b, nullptr);
        b->click();
        QApplication::processEvents();
    };
    escolha.clear();
    botao();
    EXPECT_EQ(buscas, 1);
    EXPECT_EQ(msg.textos, QStringList{"Nenhum registro encontrado!..."});
    // The search without a choice leaves its empty row in the grid. It is removed so that the
    // second attempt starts from the two stored rows.
    janela->btApaga->click();
    msg.Limpa();
    escolha = QStringLiteral("CNC-3");
    botao();
    EXPECT_EQ(buscas, 2);
    EXPECT_TRUE(msg.textos.isEmpty()) << msg.textos.join(" | ").toStdString();
    EXPECT_EQ(Referencias(), (QStringList{"CNC-1", "CNC-2", "CNC-3"}));
    // The division comes from the chosen grade item, which shows that the choice fills the
    // descriptive columns and not only the reference.
    EXPECT_EQ(Q()->FieldByName("ITEDIV").AsString(), "UN");
    // The detail line shows the current row in place of the descriptive columns.
    janela->btZoom->click();
    ASSERT_TRUE(janela->pnlZoom->isVisible());
    ASSERT_EQ(janela->pnlZoom->topLevelItemCount(), 1);
    EXPECT_EQ(janela->pnlZoom->topLevelItem(0)->text(0), "CONCORRENCIA OLEO");
    EXPECT_FALSE(G()->CamposMostrados().contains(QStringLiteral("DESMAT"), Qt::CaseInsensitive));
}

// A failed save keeps the rows; saving again stores the previous price and date as read, not
// those of the failed try.
TEST_F(PrecosConcorrencia, FalhaAoGravarMantemLinhas)
{
    // The trigger refuses a price above 1000. It acts on UPDATE because saving changes the rows
    // that the search has read, which already exist in the table.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "SET search_path = zelvar, oracle, pg_catalog, public;"
        "CREATE OR REPLACE FUNCTION CNC_RECUSA() RETURNS trigger AS $$ BEGIN "
        "IF NEW.PREATU > 1000 THEN RAISE EXCEPTION 'preço recusado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
        "CREATE TRIGGER TG_CNC_RECUSA BEFORE UPDATE ON ZV_CNC FOR EACH ROW EXECUTE FUNCTION CNC_RECUSA();"));
    // Drops the trigger on leaving the test, also after a failed assertion, so that later saves in
    // this suite do not meet it.
    struct Remove {
        ~Remove() { ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP TRIGGER TG_CNC_RECUSA ON zelvar.ZV_CNC")); }
    } remove;
    Procura("Concor 1", "CNC VAREJO");
    Pesquisa();
    // 13 would be accepted by itself and 2000 is refused. CNC-1 must still show 11.00 in the table
    // afterwards, so the whole save succeeds or fails together.
    DigitaCelula(G(), Linha("CNC-1"), "PRECO1", QStringLiteral("13"));
    DigitaCelula(G(), Linha("CNC-2"), "PRECO1", QStringLiteral("2000"));
    Grava();
    ASSERT_EQ(msg.textos.size(), 1);
    EXPECT_TRUE(msg.textos.first().contains(QStringLiteral("preço recusado"))) << msg.textos.first().toStdString();
    EXPECT_EQ(Precos(), Iniciais());
    ASSERT_TRUE(janela->EmEdicao());
    // Only the refused price is typed again. The 13 typed for CNC-1 has to be still in the grid
    // and be stored by the second save.
    DigitaCelula(G(), Linha("CNC-2"), "PRECO1", QStringLiteral("25"));
    msg.Limpa();
    Grava();
    EXPECT_TRUE(msg.textos.isEmpty()) << msg.textos.join(" | ").toStdString();
    // The previous price of CNC-1 is 11.00. Had the failed try already moved the prices in the
    // grid, the 13 would appear in both columns.
    EXPECT_EQ(Precos(), (QStringList{"CNC-1 c1 001/9951: 13.00 11.00 " + Data(0) + " " + Data(-10),
                                     "CNC-2 c1 001/9951: 25.00 21.00 " + Data(0) + " " + Data(-10)}));
}

// The collection date never lies in the future; closing while editing asks, Cancel keeps the
// window, No throws the edits away.
TEST_F(PrecosConcorrencia, DataDeColetaEFechamento)
{
    Procura("Concor 1", "CNC VAREJO");
    Pesquisa();
    // Tomorrow's date is typed as a user would type it, and the field falls back to today.
    DigitaData(janela->DtColeta, QDate::currentDate().addDays(1).toString(QStringLiteral("ddMMyyyy")));
    EXPECT_EQ(janela->DtColeta->date(), QDate::currentDate());
    DigitaCelula(G(), Linha("CNC-2"), "PRECO1", QStringLiteral("19"));
    // Cancel keeps the window, the rows and the typed 19. The second closing therefore finds the
    // same unsaved edit and asks again, this time answered with No.
    msg.respostas = {idCancel};
    janela->close();
    EXPECT_EQ(msg.textos,
              QStringList{"Foram alterados dados do lançamento. Deseja gravar as alterações antes de sair da tela?"});
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->isVisible());
    msg.respostas = {idNo};
    janela->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
    // The typed 19 must not have reached the table; CNC-2 still has 21.00.
    EXPECT_EQ(Precos(), Iniciais());
}

// ---------------------------------------------------------------------------------------
// The started program

class DescontosConcorrenciaNoPrograma : public ZVPrograma::TTesteNoPrograma {
public:
    static void SetUpTestSuite()
    {
        TTesteNoPrograma::SetUpTestSuite();
        // The two scripts can be joined because the first ends with a semicolon.
        // kDescontosIniciais is not loaded here, so the fixture's items have no discounts in this
        // suite.
        ExecutaComoSuperusuario(Banco(), QString::fromUtf8(kFixture) + QString::fromUtf8(kPrecosIniciais));
    }
};

TEST_F(DescontosConcorrenciaNoPrograma, AbremPeloMenu)
{
    QStringList caixas;
    // The texts of the message boxes collect in caixas. The empty-list run further down asks its
    // question first, and idYes lets it go on.
    ASSERT_TRUE(IniciaPrograma(caixas, idYes));
    // The data modules are start-up objects, made before the login.
    ASSERT_NE(dmReajManualDesc, nullptr);
    ASSERT_NE(dmLctoConc, nullptr);

    // Looks up the action by its path of captions, so a renamed or moved menu entry fails here and
    // not later as a missing window.
    QAction* descontos = principal->ItemMenu(QStringLiteral("Produtos > Preços > Reajuste dos Descontos"));
    ASSERT_NE(descontos, nullptr);
    descontos->trigger();
    Espera(50);
    // The window is found by its form name among those the main window knows. The QPointer turns
    // null if it is destroyed in the meantime.
    QPointer<TfrmReajManualDesc> d =
        qobject_cast<TfrmReajManualDesc*>(principal->LocalizaFormulario(QStringLiteral("frmReajManualDesc")));
    ASSERT_NE(d, nullptr) << caixas.join(" | ").toStdString();
    // Opened from the menu, the form has to use the data module created at start-up and not one of
    // its own.
    EXPECT_EQ(d->Dm(), dmReajManualDesc);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(d->parentWidget()), nullptr);
    // An empty list for one reference, on the session's connection.
    d->CheckBoxRef->setChecked(true);
    Substitui(d->ComboCodRef, QStringLiteral("DXC-1"));
    d->btPesquisar->click();
    // DXC-1 has no discounts here, and the run still reports success. The point is that the query
    // works on the connection of the running program.
    EXPECT_EQ(caixas.last(), "Descontos apagados!");

    QAction* concorrencia = principal->ItemMenu(QStringLiteral("Produtos > Concorrência"));
    ASSERT_NE(concorrencia, nullptr);
    concorrencia->trigger();
    Espera(50);
    QPointer<TfrmLctoConc> l = qobject_cast<TfrmLctoConc*>(principal->LocalizaFormulario(QStringLiteral("frmLctoConc")));
    ASSERT_NE(l, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(l->Dm(), dmLctoConc);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(l->parentWidget()), nullptr);
    Escolhe(l->Edconc1, l->Edconc1->findText(QStringLiteral("Concor 1")));
    Escolhe(l->LookupComboTab1, l->LookupComboTab1->findText(QStringLiteral("CNC VAREJO")));
    l->btPesquisar->click();
    // The two rows are CNC-1 and CNC-2, the prices that kPrecosIniciais collects for "Concor 1".
    EXPECT_EQ(dmLctoConc->Pesquisa->RecordCount(), 2);
    // Closes the frame around the form, as the user does in the main window. The form inside has
    // to be destroyed with it, which the null pointer shows after the events have run.
    qobject_cast<QMdiSubWindow*>(l->parentWidget())->close();
    Espera(50);
    EXPECT_FALSE(l);
}

} // namespace
