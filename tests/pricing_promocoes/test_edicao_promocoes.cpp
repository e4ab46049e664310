// Building promotion rows in the promotions window as a person does, over a shirt of four
// grade items (EDT-1..EDT-4, base reference EDB-1, 20 to 23 in the retail table), a cap without
// lots (EDT-5, base reference EDB-2, wholesale table only) and the demo's floor tile sold by
// lot (PC800-CX, lot T-300): references typed, chosen several at once (button, Enter, Ctrl+F4)
// or spread from a base reference, table, plan, discount both ways, the lot, replicate to all
// and to the ticked rows, removal of stored and new rows, and the data module's current-row
// lookups with texts that must reach the server bound.
#include "ZVCGrade.h"
#include "ZVFAchaBase.h"
#include "ZVFLCGRA.h"
#include "ZVFLCLOT.h"
#include "ZVFLCPRO.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUIniLocal.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUZelvarObject.h"
#include "ZvdPromo.h"
#include "ZvfPromo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// The sequence of an item's price row in a table.
QString SeqPre(const char* codmat, int cor, int tabela)
{
    return ConexaoPadrao()
        ->ExecSQLScalar(QString("SELECT SEQUEN FROM ZV_PRE WHERE FILMAT = '001' AND CODMAT = '%1' AND CODCOR = %2 "
                                "AND CODTAM = 0 AND FILPRE = '001' AND CODPRE = %3")
                            .arg(codmat)
                            .arg(cor)
                            .arg(tabela))
        .toString();
}

// The shirt, the cap and their prices; two stored promotions of the cap and the shirt's EDT-1.
void CriaItens(const QString& banco)
{
    ExecutaComoSuperusuario(
        banco,
        "SET search_path = zelvar, oracle;"
        "INSERT INTO ZV_PRO (FILMAT, CODMAT, DESPRO, DESMAT, ESPMAT, REFBAS, TIPPRO, IIPTPR, SIGNAT, QTDMUL, UNIDAD, "
        "VALCON, DEPART, CLASS1, USALOT, CODGRA) VALUES "
        "('001', '099401', 'EDT CAMISA', 'EDT CAMISA', 'MALHA', 'EDB-1', '0', 'T', 1, 1, 'PC', 0, 2, 1, 'T', 1),"
        "('001', '099402', 'EDT BONE', 'EDT BONE', 'ABA', 'EDB-2', '0', 'T', 1, 1, 'PC', 0, 3, 5, 'F', 1);"
        "INSERT INTO ZV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO, CODFIL, SIGNAT, ITEDIV, ITESUB) VALUES "
        "('001', '099401', 0, 0, 'EDT-1', '001', 1, 'AZUL', 'P'), ('001', '099401', 1, 0, 'EDT-2', '001', 1, 'VERDE', 'P'),"
        "('001', '099401', 2, 0, 'EDT-3', '001', 1, 'ROSA', 'P'), ('001', '099401', 3, 0, 'EDT-4', '001', 1, 'PRETA', 'P'),"
        "('001', '099402', 0, 0, 'EDT-5', '001', 1, 'UNICA', 'U');"
        "INSERT INTO ZV_PRE (FILMAT, CODMAT, CODCOR, CODTAM, FILPRE, CODPRE, PRECOV, CODMOE) VALUES "
        "('001', '099401', 0, 0, '001', 1, 20, 1), ('001', '099401', 1, 0, '001', 1, 21, 1),"
        "('001', '099401', 2, 0, '001', 1, 22, 1), ('001', '099401', 3, 0, '001', 1, 23, 1),"
        "('001', '099401', 0, 0, '001', 2, 0, 1), ('001', '099402', 0, 0, '001', 2, 12, 1);"
        "UPDATE ZV_PLA SET DATMIN = TIMESTAMP '1900-01-01', DATMAX = TIMESTAMP '2999-12-31';"
        "INSERT INTO ZV_CPM (FILCPM, FILPRE, SEQPRE, PRECOP, DATVAL, FILUSU, CODUSU) "
        "SELECT '001', PRE.FILPRE, PRE.SEQUEN, CASE WHEN PRE.CODMAT = '099402' THEN 4.5 ELSE 3.5 END, CURRENT_DATE + 10, "
        "'001', '  1' FROM ZV_PRE PRE WHERE (PRE.CODMAT = '099402' AND PRE.CODPRE = 2)"
        "   OR (PRE.CODMAT = '099401' AND PRE.CODCOR = 0 AND PRE.CODPRE = 1);");
}

class EdicaoPromocoes : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        CriaItens(s_banco);
    }

protected:
    void SetUp() override
    {
        FilialUsuario = "001";
        CodigoUsuario = "  2";
        ApelidoUsuario = "CAIXA";
        FilialAtual = "001";
        mensagens.clear();
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return m.tipo >= 3 ? int(idYes) : int(idOK);
        });
        TIniFile(ObtemArquivoIni()).EraseSection("PLANO");
        dm = std::make_unique<TdmPromocoes>();
        janela = TfrmPromocoes::Cria(nullptr, dm.get());
        ASSERT_TRUE(janela);
        Ativa(janela);
    }
    void TearDown() override
    {
        DefineRoteiroPesquisas(nullptr);
        if (janela) {
            DefineRespostaMensagens([](const TMensagemMostrada&) { return int(idNo); });
            janela->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frmAchaGra;
        delete frmAchaPro;
        delete frmAchaLot;
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }

    TZQuery* Q() const { return dm->quPromocoes; }
    TZGrade* G() const { return janela->GridPromocoes; }
    QVariant Valor(int linha, const char* campo) const { return Q()->ValorLinha(linha, Q()->IndiceCampo(campo)); }
    // A column of every row seen, in grid order.
    QString Coluna(const char* campo) const
    {
        QStringList r;
        for (int l = 0; l < Q()->RecordCount(); ++l) {
            const QVariant v = Valor(l, campo);
            r << (v.isNull() ? QString("-") : v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString::number(v.toDouble()));
        }
        return r.join(' ');
    }

    // The cell's line editor opened, the text typed over it and the cell left.
    void DigitaCelula(int linha, const char* campo, const QString& texto)
    {
        QWidget* editor = EditaCelula(G(), linha, campo);
        QLineEdit* ed = Linha(editor);
        ASSERT_TRUE(ed) << campo;
        Substitui(ed, texto);
        ConfirmaCelula(G(), editor);
    }
    // The list editor's entry whose stored value (or, for a plain list, whose text) is `valor`,
    // chosen with the arrows.
    void EscolheCelula(int linha, const char* campo, const QString& valor)
    {
        auto* c = qobject_cast<QComboBox*>(EditaCelula(G(), linha, campo));
        ASSERT_TRUE(c) << campo;
        const int i = c->findData(valor) >= 0 ? c->findData(valor) : c->findText(valor);
        ASSERT_GE(i, 0) << valor.toStdString();
        Escolhe(c, i);
        ConfirmaCelula(G(), c);
    }
    static QLineEdit* Linha(QWidget* editor)
    {
        auto* ed = qobject_cast<QLineEdit*>(editor);
        return ed ? ed : editor ? editor->findChild<QLineEdit*>("texto") : nullptr;
    }
    // A new working set with one new row.
    void NovaLinha()
    {
        janela->btNovo->click();
        ASSERT_TRUE(Q()->Active());
        janela->btInclui->click();
        ASSERT_EQ(Q()->RecordCount(), 1);
    }
    // The script of the next search dialogs; counts the grade dialogs shown.
    void Grades(std::function<void(TfrmAchaGra&)> roteiro)
    {
        DefineRoteiroPesquisas([this, roteiro](TfrmAchaBase& d) {
            if (auto* g = qobject_cast<TfrmAchaGra*>(&d)) {
                ++gradesMostradas;
                if (roteiro)
                    roteiro(*g);
            } else if (auto* p = qobject_cast<TfrmAchaPro*>(&d)) {
                ++produtosMostrados;
                if (produtos)
                    produtos(*p);
            }
        });
    }
    // Ticks the first n grade items of the shirt in the grade dialog (kept in `escolhidas`, in
    // the dialog's order) and confirms.
    std::function<void(TfrmAchaGra&)> MarcaCamisas(int n)
    {
        return [this, n](TfrmAchaGra& d) {
            escolhidas.clear();
            d.Digita("edGradeInicia", "EDT CAMISA");
            d.Tecla(Qt::Key_F4);
            for (int i = 0; i < n; ++i) {
                d.EscolheLinha(i);
                escolhidas << d.Consulta()->FieldByName("REFPRO").AsString();
                d.Tecla(Qt::Key_Space);
            }
            d.Tecla(Qt::Key_F12);
        };
    }

    QStringList mensagens;
    std::unique_ptr<TdmPromocoes> dm;
    QPointer<TfrmPromocoes> janela;
    int gradesMostradas = 0;
    int produtosMostrados = 0;
    std::function<void(TfrmAchaPro&)> produtos;
    QStringList escolhidas;
};

// A typed reference fills the item; the table gives the price row and the normal price; the
// discount works both ways; another item drops a price row that is not its own; an unknown
// text (quotes and all) opens the grade search and, with nothing chosen, leaves no item.
TEST_F(EdicaoPromocoes, ReferenciaTabelaEDescontoNaLinha)
{
    NovaLinha();
    Grades(nullptr);
    DigitaCelula(0, "REFPRO", "EDT-1");
    EXPECT_EQ(gradesMostradas, 0);
    EXPECT_EQ(Valor(0, "DESMAT").toString(), "EDT CAMISA");
    EXPECT_EQ((QStringList{Valor(0, "REFBAS").toString(), Valor(0, "OLDREF").toString(), Valor(0, "ITEDIV").toString(),
                           Valor(0, "CODMAT").toString(), Valor(0, "USALOT").toString()}),
              (QStringList{"EDB-1", "EDB-1", "AZUL", "099401", "T"}));
    EXPECT_FALSE(Q()->FieldByName("NUMLOT").ReadOnly);

    EscolheCelula(0, "DESPRE", "Tabela varejo");
    EXPECT_EQ(Valor(0, "FILPRE").toString(), "001");
    EXPECT_EQ(Valor(0, "SEQPRE").toString(), SeqPre("099401", 0, 1));
    EXPECT_EQ(Valor(0, "VIRPRE").toString(), "F");
    EXPECT_DOUBLE_EQ(Valor(0, "PRECOV").toDouble(), 20);

    DigitaCelula(0, "PERCDE", "15");
    EXPECT_EQ(Q()->FieldByName("PRECOP").AsCurrency(), Currency(17));
    DigitaCelula(0, "PRECOP", "25");
    EXPECT_DOUBLE_EQ(Valor(0, "PERCDE").toDouble(), 0);
    DigitaCelula(0, "PRECOP", "15");
    EXPECT_DOUBLE_EQ(Valor(0, "PERCDE").toDouble(), 25);

    // A plan gives its key and state; the empty entry takes it off again (any plan).
    EscolheCelula(0, "APEPGT", "DESAT --> Desativado");
    EXPECT_EQ(Valor(0, "FILPGT").toString() + "/" + Valor(0, "CODPGT").toString(), "001/004");
    EXPECT_EQ(Valor(0, "PLANO_ATIVO").toString(), "F");
    EscolheCelula(0, "APEPGT", "");
    EXPECT_TRUE(Valor(0, "FILPGT").isNull() && Valor(0, "CODPGT").isNull());
    EXPECT_EQ(Valor(0, "PLANO_ATIVO").toString(), "T");

    // A table whose price is 0 keeps the normal price shown.
    EscolheCelula(0, "DESPRE", "Tabela atacado");
    EXPECT_EQ(Valor(0, "SEQPRE").toString(), SeqPre("099401", 0, 2));
    EXPECT_DOUBLE_EQ(Valor(0, "PRECOV").toDouble(), 20);

    // The cap has no price row of the shirt's: the row loses its price row and table.
    DigitaCelula(0, "REFPRO", "EDT-5");
    EXPECT_EQ(Valor(0, "CODMAT").toString(), "099402");
    EXPECT_TRUE(Valor(0, "SEQPRE").isNull());
    EXPECT_TRUE(Valor(0, "DESPRE").isNull());
    EXPECT_TRUE(Q()->FieldByName("NUMLOT").ReadOnly);

    // Not a reference: the grade search opens on it; cancelled, the row has no item.
    Grades([](TfrmAchaGra& d) { d.Tecla(Qt::Key_Escape); });
    DigitaCelula(0, "REFPRO", "X' OR '1'='1");
    EXPECT_EQ(gradesMostradas, 1);
    EXPECT_TRUE(Valor(0, "CODMAT").isNull());
    EXPECT_TRUE(Valor(0, "DESMAT").isNull());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
}

// Several grade references at once fill the row and append one row each, with the first
// row's price; from the editor's button, Enter on an empty reference and Ctrl+F4.
TEST_F(EdicaoPromocoes, SelecaoMultiplaDeReferencias)
{
    struct Caso {
        const char* nome;
        std::function<void()> abre;
    };
    const QList<Caso> casos{
        {"botao", [this] {
             QWidget* editor = EditaCelula(G(), 0, "REFPRO");
             auto* botao = editor ? editor->findChild<QToolButton*>("botao") : nullptr;
             ASSERT_TRUE(botao);
             botao->click();
         }},
        {"enter", [this] {
             QLineEdit* ed = Linha(EditaCelula(G(), 0, "REFPRO"));
             ASSERT_TRUE(ed);
             Substitui(ed, "");
             Tecla(ed, Qt::Key_Return);
         }},
        {"ctrl+f4", [this] { Tecla(G(), Qt::Key_F4, Qt::ControlModifier); }},
    };
    for (const Caso& c : casos) {
        janela->btDesfaz->click();
        NovaLinha();
        DigitaCelula(0, "PRECOP", "9,5");
        gradesMostradas = 0;
        Grades(MarcaCamisas(3));
        c.abre();
        EXPECT_EQ(gradesMostradas, 1) << c.nome;
        ASSERT_EQ(escolhidas.size(), 3) << c.nome;
        EXPECT_EQ(Coluna("REFPRO"), escolhidas.join(' ')) << c.nome;
        EXPECT_EQ(Coluna("PRECOP"), "9.5 9.5 9.5") << c.nome;
        EXPECT_EQ(Coluna("NRLINHA"), "1 2 3") << c.nome;
        EXPECT_EQ(Coluna("NOVO"), "T T T") << c.nome;
        EXPECT_EQ(Coluna("APEUSU"), "CAIXA CAIXA CAIXA") << c.nome;
        // The editor does not write anything back when the rows are done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(G()->viewport()->findChildren<QLineEdit*>().isEmpty()) << c.nome;
        EXPECT_EQ(Coluna("REFPRO"), escolhidas.join(' ')) << c.nome;
    }

    // Nothing chosen: the message, and the new row being typed is dropped.
    janela->btDesfaz->click();
    NovaLinha();
    Grades([](TfrmAchaGra& d) { d.Tecla(Qt::Key_Escape); });
    mensagens.clear();
    Tecla(G(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(mensagens, QStringList{"Aviso: Nenhum Produto foi selecionado!"});
    EXPECT_EQ(Q()->RecordCount(), 0);
}

// A base reference of four grade items: the row and three appended rows, each with the same
// price, quantities, validity, plan and branch and its own price row in the row's table.
// Typing the row's own base reference again does nothing; Enter on an empty one opens the
// product selection.
TEST_F(EdicaoPromocoes, ReferenciaBasicaEspalhaOsItens)
{
    NovaLinha();
    EscolheCelula(0, "DESPRE", "Tabela varejo");
    EscolheCelula(0, "APEPGT", "AVISTA");
    DigitaCelula(0, "PRECOP", "15");
    DigitaCelula(0, "QTDCPM", "5");
    DigitaCelula(0, "DATVAL", QDate::currentDate().addDays(9).toString("dd/MM/yyyy"));
    EscolheCelula(0, "FILPRO", janela->cbFilial->itemText(janela->cbFilial->findData("001")));
    Grades(nullptr);
    DigitaCelula(0, "REFBAS", "EDB-1");
    EXPECT_EQ(gradesMostradas + produtosMostrados, 0);
    EXPECT_EQ(Coluna("REFPRO"), "EDT-1 EDT-2 EDT-3 EDT-4");
    EXPECT_EQ(Coluna("PRECOP"), "15 15 15 15");
    EXPECT_EQ(Coluna("QTDCPM"), "5 5 5 5");
    EXPECT_EQ(Coluna("FILPGT") + "/" + Coluna("CODPGT"), "001 001 001 001/001 001 001 001");
    EXPECT_EQ(Coluna("FILPRO"), "001 001 001 001");
    EXPECT_EQ(Coluna("DESPRE"), "Tabela varejo Tabela varejo Tabela varejo Tabela varejo");
    EXPECT_EQ(Coluna("PRECOV"), "20 21 22 23");
    EXPECT_EQ(Coluna("PERCDE"), QString("25 %1 %2 %3")
                                    .arg(PercentualDescontoPromocao(21, 15))
                                    .arg(PercentualDescontoPromocao(22, 15))
                                    .arg(PercentualDescontoPromocao(23, 15)));
    QStringList seqs;
    for (int cor = 0; cor < 4; ++cor)
        seqs << SeqPre("099401", cor, 1).trimmed();
    EXPECT_EQ(Coluna("SEQPRE"), seqs.join(' '));
    EXPECT_EQ(Coluna("NRLINHA"), "1 2 3 4");
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(Valor(l, "DATVAL").toDateTime().date(), QDate::currentDate().addDays(9)) << l;

    // The base reference the row already has: nothing moves, nothing opens.
    Q()->SetRecNo(2);
    janela->ConfirmaProduto(" EDB-1 ");
    EXPECT_EQ(Q()->RecordCount(), 4);
    EXPECT_EQ(Coluna("REFPRO"), "EDT-1 EDT-2 EDT-3 EDT-4");
    EXPECT_EQ(gradesMostradas + produtosMostrados, 0);

    // Enter on an empty base reference: the products chosen (the cap) go in the current row.
    produtos = [](TfrmAchaPro& d) {
        d.Digita("edNomeInicia", "EDT BONE");
        d.Tecla(Qt::Key_F4);
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_Space);
        d.Tecla(Qt::Key_F12);
    };
    janela->btInclui->click();
    QLineEdit* ed = Linha(EditaCelula(G(), 4, "REFBAS"));
    ASSERT_TRUE(ed);
    Substitui(ed, "");
    Tecla(ed, Qt::Key_Return);
    EXPECT_EQ(produtosMostrados, 1) << mensagens.join(" | ").toStdString();
    EXPECT_EQ(Coluna("REFPRO"), "EDT-1 EDT-2 EDT-3 EDT-4 EDT-5");
    // An unknown base reference with nothing chosen keeps the row's item and base reference.
    produtos = [](TfrmAchaPro& d) { d.Tecla(Qt::Key_Escape); };
    DigitaCelula(4, "REFBAS", "NAO' EXISTE");
    EXPECT_EQ(produtosMostrados, 2);
    EXPECT_EQ(Valor(4, "REFBAS").toString(), "EDB-2");
    EXPECT_EQ(Q()->RecordCount(), 5);
}

// "Exclui" hides a stored promotion (both dates 01/01/1900, written with the other changes)
// and drops a new row; the tick buttons; "Excluir itens selecionados" does the same to the
// ticked rows only.
TEST_F(EdicaoPromocoes, ExcluiArmazenadasENovas)
{
    Substitui(janela->edNomIni, "EDT");
    janela->btPesquisar->click();
    ASSERT_EQ(Coluna("PRECOP"), "4.5 3.5") << mensagens.join(" | ").toStdString();
    janela->btInclui->click();
    DigitaCelula(2, "PRECOP", "7,77");
    janela->btInclui->click();
    DigitaCelula(3, "PRECOP", "8,88");
    ASSERT_EQ(Coluna("PRECOP"), "4.5 3.5 7.77 8.88");

    // The grid's own Ctrl+Delete removes nothing: rows go only through "Exclui".
    Q()->SetRecNo(1);
    G()->setFocus();
    Tecla(G(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Coluna("PRECOP"), "4.5 3.5 7.77 8.88");

    Q()->SetRecNo(4);
    janela->btExclui->click();
    EXPECT_EQ(Coluna("PRECOP"), "4.5 3.5 7.77");
    Q()->SetRecNo(1);
    janela->btExclui->click();
    EXPECT_EQ(Coluna("PRECOP"), "3.5 7.77");
    EXPECT_EQ(Coluna("NRLINHA"), "1 2");

    janela->btMarcaTodas->click();
    EXPECT_EQ(Coluna("VIRTUAL"), "T T");
    janela->btInverte->click();
    EXPECT_EQ(Coluna("VIRTUAL"), "F F");
    janela->btMarcaTodas->click();
    janela->btDesmarcaTodas->click();
    EXPECT_EQ(Coluna("VIRTUAL"), "F F");
    ClicaCelula(G(), Celula(G(), 0, "VIRTUAL"));
    EXPECT_EQ(Coluna("VIRTUAL"), "T F");
    janela->btExcluiSelecionados->click();
    EXPECT_EQ(Coluna("PRECOP"), "7.77");
    ClicaCelula(G(), Celula(G(), 0, "VIRTUAL"));
    janela->btExcluiSelecionados->click();
    EXPECT_EQ(Q()->RecordCount(), 0);

    // Both stored promotions are kept for the save, removed by their dates.
    Q()->ApplyUpdates();
    EXPECT_EQ(Conexao()
                  ->ExecSQLScalar("SELECT COUNT(*) FROM ZV_CPM WHERE PRECOP IN (3.5, 4.5) AND DATINI = DATE '1900-01-01' "
                                  "AND DATVAL = DATE '1900-01-01'")
                  .toInt(),
              2);
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_CPM WHERE PRECOP IN (7.77, 8.88)").toInt(), 0);
}

// Replicate copies the current cell to the ticked rows (the button) or to all (the menu),
// sets off what choosing it there would; only the columns that may be copied enable it.
TEST_F(EdicaoPromocoes, ReplicaParaMarcadasETodas)
{
    NovaLinha();
    EscolheCelula(0, "DESPRE", "Tabela varejo");
    Grades(nullptr);
    DigitaCelula(0, "REFBAS", "EDB-1");
    ASSERT_EQ(Q()->RecordCount(), 4);
    QAction* todos = janela->btReplicar->menu()->findChild<QAction*>("miReplicarTodos");
    QAction* marcados = janela->btReplicar->menu()->findChild<QAction*>("miReplicarMarcados");

    ClicaCelula(G(), Celula(G(), 0, "DESMAT"));
    EXPECT_FALSE(janela->btReplicar->isEnabled());
    ClicaCelula(G(), Celula(G(), 0, "DESPRE"));
    EXPECT_TRUE(janela->btReplicar->isEnabled());
    EXPECT_EQ(todos->text(), S("Replicar 'Tabela de Preços' para todos"));
    EXPECT_EQ(marcados->text(), S("Replicar 'Tabela de Preços' para marcados"));

    // The discount to the ticked rows: their price follows.
    DigitaCelula(0, "PERCDE", "10");
    ClicaCelula(G(), Celula(G(), 0, "VIRTUAL"));
    ClicaCelula(G(), Celula(G(), 2, "VIRTUAL"));
    ClicaCelula(G(), Celula(G(), 0, "PERCDE"));
    janela->btReplicar->click();
    EXPECT_EQ(Coluna("PRECOP"), "18 - 19.8 -");

    // A plan to every row: its key and state come along.
    EscolheCelula(1, "APEPGT", "DESAT --> Desativado");
    ClicaCelula(G(), Celula(G(), 1, "APEPGT"));
    todos->trigger();
    EXPECT_EQ(Coluna("CODPGT"), "004 004 004 004");
    EXPECT_EQ(Coluna("PLANO_ATIVO"), "F F F F");

    // Every table: each row keeps its table's name and loses its price row, for the save to expand.
    EscolheCelula(3, "DESPRE", "<<TODOS>>");
    ClicaCelula(G(), Celula(G(), 3, "DESPRE"));
    todos->trigger();
    EXPECT_EQ(Coluna("DESPRE"), "<<TODOS>> <<TODOS>> <<TODOS>> <<TODOS>>");
    EXPECT_EQ(Coluna("SEQPRE"), "- - - -");
    for (int l = 0; l < 4; ++l)
        EXPECT_TRUE(Valor(l, "FILPRE").toString().trimmed().isEmpty()) << l;
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(" | ").toStdString();
}

// The lot of an item sold by lot comes from the lot search by number; erasing it drops the
// whole lot; an item without lots keeps the lot column closed.
TEST_F(EdicaoPromocoes, LoteDoItem)
{
    NovaLinha();
    Grades(nullptr);
    DigitaCelula(0, "REFPRO", "PC800-CX");
    EXPECT_DOUBLE_EQ(Valor(0, "PRECOV").toDouble(), 0);
    ASSERT_FALSE(Q()->FieldByName("NUMLOT").ReadOnly);
    DigitaCelula(0, "NUMLOT", "T-300");
    EXPECT_EQ((QStringList{Valor(0, "FILLOT").toString(), Valor(0, "SEQLOT").toString().trimmed(),
                           Valor(0, "LOT_CODFOR").toString().trimmed(), Valor(0, "LOT_NOMFOR").toString(),
                           Valor(0, "NUMLOT").toString()}),
              (QStringList{"001", "9014", "8", "D'AVILA", "T-300"}));
    EXPECT_TRUE(Q()->FieldByName("LOT_NOMFOR").ReadOnly);
    DigitaCelula(0, "NUMLOT", "");
    for (const char* c : {"FILLOT", "SEQLOT", "LOT_FILFOR", "LOT_CODFOR", "LOT_NOMFOR", "LOT_ULTNOM", "NUMLOT"})
        EXPECT_TRUE(Valor(0, c).isNull()) << c;
    // Another item drops the lot it had.
    DigitaCelula(0, "NUMLOT", "T-300");
    ASSERT_FALSE(Valor(0, "SEQLOT").isNull());
    DigitaCelula(0, "REFPRO", "EDT-5");
    EXPECT_TRUE(Valor(0, "SEQLOT").isNull());
    EXPECT_TRUE(Valor(0, "NUMLOT").isNull());
    EXPECT_TRUE(Q()->FieldByName("NUMLOT").ReadOnly);
}

// The data module's lookups of the current row, without a window; texts with quotes go bound.
class LinhaAtualPromocoes : public ZVDatabaseTest {
public:
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        CriaItens(s_banco);
    }

protected:
    void SetUp() override
    {
        dm = std::make_unique<TdmPromocoes>(nullptr, Conexao());
        dm->AbreVazio();
    }
    TZQuery* Q() const { return dm->quPromocoes; }
    void Item(const char* codmat, int cor)
    {
        Q()->Append();
        for (const auto& [c, v] : {std::pair<const char*, QVariant>{"FILMAT", "001"}, {"CODMAT", codmat}, {"CODCOR", cor},
                                   {"CODTAM", 0}})
            Q()->FieldByName(c).SetValue(v);
    }
    std::unique_ptr<TdmPromocoes> dm;
};

TEST_F(LinhaAtualPromocoes, ExisteProdutoPorReferencia)
{
    QVariantMap item;
    ASSERT_TRUE(dm->ExisteProduto("EDT-3", &item));
    EXPECT_EQ(item.value("CODCOR").toInt(), 2);
    EXPECT_EQ(item.value("REFBAS").toString(), "EDB-1");
    EXPECT_EQ(item.value("USALOT").toString(), "T");
    for (const char* ref : {"", "EDT-", "X' OR '1'='1", "EDT-3' --"})
        EXPECT_FALSE(dm->ExisteProduto(ref)) << ref;
}

TEST_F(LinhaAtualPromocoes, PrecoDaTabelaEValidacao)
{
    struct Caso {
        const char* nome;
        const char* codmat;
        int cor;
        QString filial;
        int tabela;
        QString seqpre;  // empty: none
        double precov;   // the normal price after (the row starts with 99)
    };
    const Caso casos[] = {
        {"preco da tabela", "099401", 1, "001", 1, SeqPre("099401", 1, 1), 21},
        {"preco zero mantem o normal", "099401", 0, "001", 2, SeqPre("099401", 0, 2), 99},
        {"sem linha de preco", "099402", 0, "001", 1, "", 99},
        {"filial com aspas", "099401", 0, "0' OR '1'='1", 1, "", 99},
    };
    for (const Caso& c : casos) {
        Item(c.codmat, c.cor);
        Q()->FieldByName("PRECOV").SetValue(99);
        Q()->FieldByName("REFPRO").SetAsString("X");
        dm->PreencheTabelaPreco(c.filial, c.tabela);
        EXPECT_EQ(Q()->FieldByName("TPRFIL").AsString(), c.filial) << c.nome;
        EXPECT_EQ(Q()->FieldByName("TPRCOD").AsInteger(), c.tabela) << c.nome;
        EXPECT_EQ(Q()->FieldByName("FILPRE").AsString(), c.filial) << c.nome;
        EXPECT_EQ(Q()->FieldByName("SEQPRE").AsString(), c.seqpre) << c.nome;
        EXPECT_DOUBLE_EQ(Q()->FieldByName("PRECOV").AsFloat(), c.precov) << c.nome;
        EXPECT_EQ(dm->ValidaTabelaPreco(), !c.seqpre.isEmpty()) << c.nome;
        Q()->Post();
    }
    // A price row of another item is not the row's: cleared; a row left with nothing is dropped.
    const int antes = Q()->RecordCount();
    Item("099402", 0);
    Q()->FieldByName("FILPRE").SetAsString("001");
    Q()->FieldByName("SEQPRE").SetAsString(SeqPre("099401", 0, 1));
    Q()->FieldByName("DESPRE").SetAsString("Tabela varejo");
    EXPECT_FALSE(dm->ValidaTabelaPreco());
    EXPECT_EQ(Q()->RecordCount(), antes);
    Item("099402", 0);
    Q()->FieldByName("PRECOP").SetValue(5);
    Q()->FieldByName("FILPRE").SetAsString("001");
    Q()->FieldByName("SEQPRE").SetAsString(SeqPre("099401", 0, 1));
    Q()->FieldByName("DESPRE").SetAsString("Tabela varejo");
    EXPECT_FALSE(dm->ValidaTabelaPreco());
    EXPECT_EQ(Q()->RecordCount(), antes + 1);
    EXPECT_TRUE(Q()->FieldByName("SEQPRE").IsNull());
    EXPECT_TRUE(Q()->FieldByName("DESPRE").IsNull());
}

} // namespace
