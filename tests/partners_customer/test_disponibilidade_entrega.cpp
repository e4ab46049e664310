// "Disponibilidade de Entrega" driven offscreen: JOAO's (001/7) address loaded with the
// coherence question for the demo's Wednesday window off the quarter hours, a week marked
// through the selection buttons, saved, reopened and read back from ZV_HRE; a save refused
// by the database keeps the marks and the window in editing.
#include "ZVDDISENT.h"
#include "ZVFDISENT.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegrasCliente.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

namespace {

// Checks how marked quarter hours become delivery windows, first in the plain rules and then
// through the window and the ZV_HRE table. Semana() builds a week for the rules from inclusive
// ranges of day and slot, with day 0 as Sunday and slots 0 to 95. The window tests count
// differently: grid rows 1 to 96 are the slots and column day + 1 is the day, so slot 32 is row
// 33. The saving tests choose an address, mark through Seleciona() and the buttons, click bt_ok,
// and check the marks with Marcadas() and the stored rows with Gravadas().
TMarcasSemana Semana(std::initializer_list<std::tuple<int, int, int>> faixas)
{
    TMarcasSemana m{};
    for (const auto& [dia, de, ate] : faixas)
        for (int s = de; s <= ate; ++s)
            m[dia][s] = true;
    return m;
}

TEST(RegrasEntrega, MarcasViramJanelasMaximas)
{
    // Slot s covers minutes 15s to 15s + 15, and a run of marked slots becomes one window. Monday
    // 32 to 47 gives 32 * 15 = 480 and 48 * 15 = 720; the gap from 48 to 55 makes the next run a
    // second window, starting at 56 * 15 = 840. The last slot ends at 1440.
    struct Caso {
        const char* nome;
        TMarcasSemana marcas;
        QList<TJanelaEntrega> janelas;
    } casos[] = {
        {"segunda manha e tarde", Semana({{1, 32, 47}, {1, 56, 71}}), {{1, 480, 720}, {1, 840, 1080}}},
        {"domingo inteiro", Semana({{0, 0, 95}}), {{0, 0, 1440}}},
        {"sabado ate 23:45", Semana({{6, 92, 94}}), {{6, 1380, 1425}}},
        {"meia-noite de sexta", Semana({{5, 95, 95}}), {{5, 1425, 1440}}},
        {"semana vazia", TMarcasSemana{}, {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(JanelasDasMarcas(c.marcas), c.janelas) << c.nome;

    // Both ends must be multiples of 15, with 1439 also accepted as the end of the day. 480-500
    // fails on its end, 7-15 on its start.
    struct Quarto {
        int ini, fim;
        bool nosQuartos;
    } quartos[] = {{480, 720, true}, {490, 610, false}, {480, 500, false}, {0, 1439, true}, {0, 1440, true}, {7, 15, false}};
    for (const Quarto& q : quartos)
        EXPECT_EQ(JanelaNosQuartos(q.ini, q.fim), q.nosQuartos) << q.ini << "-" << q.fim;
}

// Gives each test an open window and the same four stored windows for one address. Nothing is
// loaded until the test chooses that address.
class JanelaEntrega : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Questions are recorded in mensagens as well as in perguntas, so mensagens has to be
        // cleared before an exact check that follows a question.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.mensagem;
            if (m.tipo >= 3) {
                perguntas << m.mensagem;
                return resposta;
            }
            return int(idOK);
        });
        // The seeded rows carry branch 001, so 002 in a stored window shows that the save wrote
        // it.
        FilialAtual = QStringLiteral("002");
        // JOAO's address as the demo has it (the tests of the suite share the database).
        Conexao()->ExecSQL("DELETE FROM ZV_HRE WHERE FILCLI = '001' AND CODCLI = '     7'");
        // Wednesday 490-500 is what raises the question on loading. Tuesday has no row, which the
        // refused save relies on.
        Conexao()->ExecSQL("INSERT INTO ZV_HRE (CODFIL, FILCLI, CODCLI, FILEND, NUMEND, DIASEM, HORINI, HORFIM) VALUES "
                           "('001', '001', '     7', '001', 1, 1, 480, 720), ('001', '001', '     7', '001', 1, 1, 780, 1080),"
                           "('001', '001', '     7', '001', 1, 3, 490, 500), ('001', '001', '     7', '001', 1, 5, 0, 1439)");
        dm = std::make_unique<TdmDISENT>(nullptr, Conexao());
        janela = new TfrmDISENT(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        delete janela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineRespostaMensagens(nullptr);
    }
    // Partner typed and left, then the first address chosen in the list.
    void EscolheEndereco(const QString& filial, const QString& codigo)
    {
        // The order matters: branch and code identify the partner whose addresses fill the list,
        // and only then is there an entry 0 to choose. Choosing it loads the week and may raise
        // the question, so resposta must be set beforehand.
        ZVControles::Escolhe(janela->cb_filcli, janela->cb_filcli->findData(filial));
        ZVControles::Digita(janela->ed_codcli, codigo);
        ZVControles::Escolhe(janela->cb_endcli, 0);
    }
    void Seleciona(int dia, int de, int ate)
    {
        // Selected ranges add up in the table, so the old selection is cleared first. Seleciona(1,
        // 33, 48) takes column 2, Monday from minute 480 to 720.
        janela->gdHoras->clearSelection();
        janela->gdHoras->setRangeSelected(QTableWidgetSelectionRange(de, dia + 1, ate, dia + 1), true);
    }
    QString Gravadas()
    {
        // Reads the table directly, not through the window. The order inside the aggregate makes
        // the text comparable, and an address without rows gives NULL, which reads as an empty
        // string.
        TZQuery q(Conexao());
        q.SQL().Add("SELECT STRING_AGG(CODFIL || ':' || DIASEM || ':' || HORINI || '-' || HORFIM, ',' ORDER BY DIASEM, HORINI)"
                    "  FROM ZV_HRE WHERE FILCLI = '001' AND CODCLI = '     7' AND FILEND = '001' AND NUMEND = 1");
        q.Open();
        return q.Fields(0).AsString();
    }
    QList<int> Marcadas(int dia)
    {
        // Returns grid rows, one higher than the slots Semana() takes.
        QList<int> r;
        for (int l = 1; l <= 96; ++l)
            if (janela->Marcada(l, dia + 1))
                r << l;
        return r;
    }
    static QList<int> Faixa(int de, int ate)
    {
        QList<int> r;
        for (int i = de; i <= ate; ++i)
            r << i;
        return r;
    }
    std::unique_ptr<TdmDISENT> dm;
    QPointer<TfrmDISENT> janela;
    QStringList mensagens, perguntas;
    int resposta = idYes;
};

TEST_F(JanelaEntrega, MarcaGravaEReabreASemana)
{
    EscolheEndereco("001", "7");
    EXPECT_EQ(janela->ed_codcli->text(), "     7");
    EXPECT_EQ(janela->ed_nomcli->text(), "JOAO SILVA");
    // The demo's Wednesday 490-500 is off the quarter hours: asked, then shown widened.
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].startsWith("Esta divisão em minutos está incoerente"));
    ASSERT_TRUE(janela->Editando());
    // A window from a to b fills rows a / 15 + 1 to b / 15: 480-720 gives 33 to 48 and 780-1080
    // gives 53 to 72.
    EXPECT_EQ(Marcadas(1), Faixa(33, 48) + Faixa(53, 72));
    // 490 falls in the slot 480-495 and 500 in 495-510, so both are marked and the window grows to
    // 480-510.
    EXPECT_EQ(Marcadas(3), Faixa(33, 34));
    EXPECT_EQ(Marcadas(5), Faixa(1, 96)); // HORFIM 1439 reaches the last slot
    EXPECT_FALSE(janela->cb_filcli->isEnabled());

    // Clears the whole week, whatever is selected.
    janela->bt_desmarhr->click();
    for (int d = 0; d < 7; ++d)
        EXPECT_TRUE(Marcadas(d).isEmpty()) << d;
    Seleciona(1, 33, 48);
    janela->bt_marcatudohr->click();
    Seleciona(1, 57, 72);
    janela->bt_marcatudohr->click();
    Seleciona(0, 1, 96);
    janela->bt_marcatudohr->click();
    Seleciona(6, 93, 96);
    janela->bt_marcatudohr->click();
    // Taking row 96 back out leaves Saturday with rows 93 to 95, minutes 1380 to 1425.
    Seleciona(6, 96, 96);
    janela->bt_desmartudohr->click();
    // The selection shrinks to its top-left cell after marking.
    ASSERT_EQ(janela->gdHoras->selectedRanges().size(), 1);
    EXPECT_EQ(janela->gdHoras->selectedRanges()[0].rowCount() * janela->gdHoras->selectedRanges()[0].columnCount(), 1);
    EXPECT_EQ(janela->gdHoras->currentRow(), 96);
    EXPECT_EQ(janela->gdHoras->currentColumn(), 7);
    // A double-click on an empty cell marks it, on a marked one unmarks it.
    const QModelIndex celula = janela->gdHoras->model()->index(10, 3);
    ZVControles::ClicaCelula(janela->gdHoras, celula, true);
    EXPECT_EQ(Marcadas(2), Faixa(10, 10));
    ZVControles::ClicaCelula(janela->gdHoras, celula, true);
    EXPECT_TRUE(Marcadas(2).isEmpty());

    janela->bt_ok->click();
    EXPECT_FALSE(janela->Editando());
    EXPECT_FALSE(janela->gdHoras->isEnabled());
    // The save replaces the address's whole week: the old Wednesday and Friday rows are gone
    // because their marks were cleared.
    EXPECT_EQ(Gravadas(), "002:0:0-1440,002:1:480-720,002:1:840-1080,002:6:1380-1425");
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(DISTINCT SEQUEN) FROM ZV_HRE WHERE CODCLI = '     7'").toInt(), 4);

    // Reopened: on quarter hours now, no question, the same slots.
    perguntas.clear();
    EscolheEndereco("001", "     7");
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_EQ(Marcadas(0), Faixa(1, 96));
    EXPECT_EQ(Marcadas(1), Faixa(33, 48) + Faixa(57, 72));
    EXPECT_EQ(Marcadas(6), Faixa(93, 95));
    for (int d : {2, 3, 4, 5})
        EXPECT_TRUE(Marcadas(d).isEmpty()) << d;

    // An empty week removes every window of the address.
    janela->bt_desmarhr->click();
    janela->bt_ok->click();
    EXPECT_EQ(Gravadas(), "");
}

TEST_F(JanelaEntrega, GravacaoRecusadaMostraOErroEMantemAsMarcas)
{
    resposta = idYes;
    EscolheEndereco("001", "     7");
    const QString antes = Gravadas();
    // Adding a constraint also checks the rows already stored. None is on Tuesday, so it goes in,
    // and the save then fails on the new Tuesday mark.
    Conexao()->ExecSQL("ALTER TABLE ZV_HRE ADD CONSTRAINT CK_TESTE_TERCA CHECK (DIASEM <> 2)");
    Seleciona(2, 40, 44);
    janela->bt_marcatudohr->click();
    mensagens.clear();
    janela->bt_ok->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("Erro ao gravar a disponibilidade de entrega")) << mensagens[0].toStdString();
    EXPECT_TRUE(janela->Editando());
    EXPECT_EQ(Marcadas(2), Faixa(40, 44));
    // The old rows must survive intact, even though a successful save would have replaced them.
    EXPECT_EQ(Gravadas(), antes);

    Conexao()->ExecSQL("ALTER TABLE ZV_HRE DROP CONSTRAINT CK_TESTE_TERCA");
    // Nothing is marked again: the marks kept from the failed save are what gets stored. Rows 40
    // to 44 become 39 * 15 = 585 to 44 * 15 = 660.
    janela->bt_ok->click();
    EXPECT_FALSE(janela->Editando());
    EXPECT_TRUE(Gravadas().contains("002:2:585-660")) << Gravadas().toStdString();
    EXPECT_FALSE(Gravadas().contains("490")) << "the widened Wednesday is stored on quarter hours";
}

TEST_F(JanelaEntrega, SemParceiroOuRecusandoADivisaoNadaCarrega)
{
    // An address is put in the list by hand, with its branch and number as data, because without a
    // partner the list has nothing to choose. The handler is then called directly.
    janela->cb_endcli->addItem("x", QStringList{"001", "1"});
    janela->cb_endcli->setCurrentIndex(0);
    janela->cb_endcliCloseUp();
    EXPECT_EQ(mensagens, QStringList{"Informe um Parceiro!"});
    EXPECT_FALSE(janela->Editando());

    // Answering no abandons the load: the grid stays disabled with a single row and no slots.
    resposta = idNo;
    EscolheEndereco("001", "     7");
    EXPECT_EQ(perguntas.size(), 1);
    EXPECT_FALSE(janela->Editando());
    EXPECT_FALSE(janela->gdHoras->isEnabled());
    EXPECT_EQ(janela->gdHoras->rowCount(), 1);

    // Leaving the address list with Tab loads the address chosen (now agreeing) ...
    resposta = idYes;
    // The refusal must leave the address list usable, or the user could not try the same address
    // again.
    ASSERT_TRUE(janela->cb_endcli->isEnabled());
    janela->cb_endcli->setFocus(Qt::TabFocusReason);
    ZVControles::Sai(janela->cb_endcli);
    EXPECT_EQ(perguntas.size(), 2);
    EXPECT_TRUE(janela->Editando());
    // Leaves editing, so that the last check starts with no week loaded.
    janela->bt_desfaz->click();
    // ... and without a partner asks for one.
    janela->ed_codcli->clear();
    ASSERT_TRUE(janela->cb_endcli->isEnabled());
    janela->cb_endcli->setFocus(Qt::TabFocusReason);
    // Drops the questions recorded so far, leaving only what the next exit raises.
    mensagens.clear();
    ZVControles::Sai(janela->cb_endcli);
    EXPECT_EQ(mensagens, QStringList{"Informe um Parceiro!"});
    EXPECT_FALSE(janela->Editando());
}

} // namespace
