// "Reajuste Automático" (the product-action window in mode 0) driven offscreen as a buyer uses
// it, on the demo's grocery items (db/demo/984) priced in the tables 001/1 "Tabela varejo",
// 001/2 "Tabela atacado" (the chocolate drink in dollars) and 001/3 "Tabela antiga"; the
// fixture below gives them producers, brands, departments, classes and suppliers:
//   001/098401 coffee      producer and supplier 001/401 (brand AROMA DO CAMPO), Alimentos, class 1
//   001/098402 chocolate   producer and supplier 001/402 (brand DOCE VIDA), Alimentos, class 1
//   001/098403 detergent   producer 001/402 (DOCE VIDA), supplier 001/401, Limpeza, class 2
// The programmed rows are read back from TW_PRE.
#include "ZVDACAOPROD.h"
#include "ZVFACAOPRO.h"
#include "ZVFPRINC.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUInicioPrograma.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QAction>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <functional>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace, where QString lives. Moved into the anonymous namespace below, it would no longer be
// found and failed comparisons would lose their readable quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ZVControles;

namespace {

// Person codes are stored left-padded with blanks to six characters, hence '   401'. The detergent
// has producer 402 but supplier 401, so a producer filter and a supplier filter give different
// rows and cannot be mistaken for each other. The ZV_REL insert tolerates rows already there; the
// ZV_PXF one does not, so it counts on running once per database.
const char* kFixture = R"SQL(
SET search_path = zelvar, oracle, pg_catalog, public;
INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '   401', 'M'), ('001', '   402', 'M') ON CONFLICT DO NOTHING;
UPDATE ZV_PRO SET FILMAR = '001', CODMAR = '   401', TIPMAR = 'M', ITEMAR = 1, DEPART = 1, CLASS1 = 1
 WHERE FILMAT = '001' AND CODMAT = '098401';
UPDATE ZV_PRO SET FILMAR = '001', CODMAR = '   402', TIPMAR = 'M', ITEMAR = 1, DEPART = 1, CLASS1 = 1
 WHERE FILMAT = '001' AND CODMAT = '098402';
UPDATE ZV_PRO SET FILMAR = '001', CODMAR = '   402', TIPMAR = 'M', ITEMAR = 1, DEPART = 3, CLASS1 = 2
 WHERE FILMAT = '001' AND CODMAT = '098403';
INSERT INTO ZV_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, PRECOM) VALUES
    ('001', '098401', 0, 0, '001', '   401', 11.20),
    ('001', '098402', 0, 0, '001', '   402', 5.40),
    ('001', '098403', 0, 0, '001', '   401', 1.10);
)SQL";

// Gives one sorted string of item/table pairs, such as "098402/1 098402/2", that a test can
// compare whole. STRING_AGG over no rows is NULL, which COALESCE turns into an empty text, so
// "nothing programmed" compares equal to "". A price programmed twice appears twice; items outside
// 0984xx are left out.
const char* kProgramados = "SELECT COALESCE(STRING_AGG(CODMAT||'/'||CODPRE, ' ' ORDER BY CODMAT, CODPRE), '') "
                           "FROM TW_PRE WHERE CODMAT LIKE '0984%'";

// Keeps the event loop turning for at least ms milliseconds; a plain sleep would hold back timers
// and queued events.
void Espera(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Goes through the tab bar's mouse handling, as a user's click does, instead of setting the page
// index. The tab must already be laid out, since the click lands on the centre of its rectangle.
void ClicaAba(QTabWidget* abas, int indice)
{
    QTabBar* barra = abas->tabBar();
    const QPoint p = barra->tabRect(indice).center();
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument is the state after the event: left held on the press, none on the
        // release.
        QMouseEvent e(t, p, barra->mapToGlobal(p), Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(barra, &e);
    }
    QApplication::processEvents();
}

// A number typed over the spin's text and the field left.
void DigitaNumero(QAbstractSpinBox* s, const QString& texto)
{
    // The order matters: a widget only gets the keyboard focus in an active window, and the events
    // must be processed before the keys are sent.
    QApplication::setActiveWindow(s->window());
    s->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Selecting and deleting first makes the typed text replace the old number instead of joining
    // it.
    s->selectAll();
    Tecla(s, Qt::Key_Delete);
    Teclas(s, texto);
    // Leaving the field makes the spin box interpret the text, so value() is up to date for the
    // next step.
    Tecla(s, Qt::Key_Tab);
}

// By the start of the entry: a deactivated entry carries a suffix.
void EscolheTexto(QComboBox* c, const QString& texto) { Escolhe(c, c->findText(texto, Qt::MatchStartsWith)); }
// Selects by the entry's data, not its caption. An absent value reaches Escolhe as index -1.
void EscolheDado(QComboBox* c, const QVariant& dado) { Escolhe(c, c->findData(dado)); }

// ---------------------------------------------------------------------------------------
// The window on a test database

class ReajusteAutomatico : public ZVDatabaseTest {
public:
    // Runs once for the whole suite, the base part first because the fixture is loaded into
    // s_banco. The tests therefore share one database, and whatever one of them changes outside a
    // rolled-back transaction is seen by the next.
    static void SetUpTestSuite()
    {
        ZVDatabaseTest::SetUpTestSuite();
        ExecutaComoSuperusuario(s_banco, QString::fromUtf8(kFixture));
    }

protected:
    void SetUp() override
    {
        // Messages are recorded and answered with OK, so none waits for a user in the middle of a
        // test.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m;
            return int(idOK);
        });
        // The first test expects these values on the programmed rows as FILUSU and CODUSU. The
        // user code is blank-padded to three characters.
        FilialAtual = FilialUsuario = CodigoLoja = QStringLiteral("001");
        CodigoUsuario = QStringLiteral("  1");
        // Rows programmed by an earlier test would upset the counts over the whole table.
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM TW_PRE"));
        dm = new TdmAcaoProd();
        janela = new TfrmAcaoPro(nullptr, dm);
    }
    void TearDown() override
    {
        // The window was built on the module, so it is deleted first. The message handler captured
        // this fixture and must be removed before the fixture goes.
        delete janela;
        delete dm;
        DefineRespostaMensagens(nullptr);
    }
    // ConfiguraAcao(modo) with the steps run inside the modal window, which is then closed
    // with "Fechar" when the steps left it open.
    void NaJanela(const std::function<void()>& passos, int modo = 0)
    {
        // Set by the timer callback. Without it, a window that never opened would skip the steps,
        // and all the expectations in them, without failing the test.
        bool rodou = false;
        // ConfiguraAcao blocks while the window is open, so the steps are queued beforehand and
        // run from the window's own event loop. An ASSERT that fails inside them leaves only the
        // steps; the window is still closed afterwards.
        QTimer::singleShot(0, janela, [&] {
            rodou = true;
            Ativa(janela);
            passos();
            if (janela->isVisible())
                janela->btFecha->click();
        });
        janela->ConfiguraAcao(modo);
        EXPECT_TRUE(rodou);
    }
    QString Escalar(const QString& sql) { return Conexao()->ExecSQLScalar(sql).toString(); }
    // Joins title and text as "Aviso|Preços Programados", so a single list comparison checks the
    // number, order, titles and texts of the messages.
    QStringList Textos() const
    {
        QStringList r;
        for (const TMensagemMostrada& m : mensagens)
            r << m.titulo + QLatin1Char('|') + m.mensagem;
        return r;
    }

    // Both objects are created in SetUp and deleted in TearDown. One window thus serves all
    // NaJanela calls of a test, which lets a test see what closing it keeps.
    TdmAcaoProd* dm = nullptr;
    TfrmAcaoPro* janela = nullptr;
    // Grows over the whole test, across several openings of the window, unless the test clears it.
    QList<TMensagemMostrada> mensagens;
};

TEST_F(ReajusteAutomatico, SemFiltroProgramaCadaLinhaDePrecoComMoedaEUsuario)
{
    NaJanela([&] {
        EXPECT_EQ(janela->windowTitle(), "Reajuste de Preços");
        EXPECT_EQ(janela->btProcessa->text(), "&Programa");
        EXPECT_EQ(janela->btProcessa->toolTip(), "Programa o reajuste. Via teclado use F12.");
        EXPECT_EQ(janela->Notebook->currentIndex(), 0);
        EXPECT_EQ(janela->pcFiltros->currentIndex(), 0);
        EXPECT_EQ(janela->sp_Decimais->value(), 2);
        DigitaNumero(janela->SpeMultiplica, QStringLiteral("1,1"));
        janela->btProcessa->click();
        // Run twice: every price programmed twice.
        Tecla(janela, Qt::Key_F12);
        EXPECT_TRUE(janela->isVisible()) << "the window stays open with its filters";
    });
    EXPECT_EQ(Textos(), (QStringList{"Aviso|Preços Programados", "Aviso|Preços Programados"}));
    EXPECT_EQ(mensagens.value(0).tipo, 2);
    // The expected count is read from the price table, as no filter is set and the demo holds more
    // than the fixture's items need to assume.
    const int precos = Escalar("SELECT COUNT(*) FROM ZV_PRE").toInt();
    // The second run adds its rows to those of the first and does not replace them.
    EXPECT_EQ(Escalar("SELECT COUNT(*) FROM TW_PRE").toInt(), 2 * precos);
    // Each row: its price row's table, item and currency, the price times 1,1 rounded by the
    // database to 2 decimals, the session's user, pending, no active flag.
    EXPECT_EQ(Escalar("SELECT COUNT(*) FROM TW_PRE W JOIN ZV_PRE P ON P.FILPRE = W.FILPRE AND P.CODPRE = W.CODPRE "
                      "AND P.FILMAT = W.FILMAT AND P.CODMAT = W.CODMAT AND P.CODCOR = W.CODCOR AND P.CODTAM = W.CODTAM "
                      "WHERE W.PRECOV = ROUND(P.PRECOV * 1.1, 2) AND W.CODMOE IS NOT DISTINCT FROM P.CODMOE "
                      "AND W.FILUSU = '001' AND W.CODUSU = '  1' AND W.FLGAPL = 'F' AND W.FLGEST IS NULL "
                      "AND W.ULTREA IS NOT NULL AND TRIM(W.SEQUEN) <> ''").toInt(),
              2 * precos);
    // MAX folds the equal rows of the two runs into one value. The column shows four decimals,
    // though the price was rounded to two.
    EXPECT_EQ(Escalar("SELECT MAX(PRECOV) || '/' || MAX(CODMOE) FROM TW_PRE WHERE CODMAT = '098402' AND CODPRE = 1"),
              "10.9900/1");
    // The dollar table keeps currency 2: the price is multiplied, not converted.
    EXPECT_EQ(Escalar("SELECT MAX(PRECOV) || '/' || MAX(CODMOE) FROM TW_PRE WHERE CODMAT = '098402' AND CODPRE = 2"),
              "2.3100/2");
}

TEST_F(ReajusteAutomatico, FiltrosDaTelaComCodigoCompletadoTabelaEDecimais)
{
    NaJanela([&] {
        ClicaAba(janela->pcFiltros, 1);
        EXPECT_FALSE(janela->edMarcaFil->isEnabled());
        // Ticking the box is what enables the producer's fields, so it must come before they are
        // filled in.
        janela->CheckBoxMarca->click();
        EXPECT_TRUE(janela->edMarcaFil->isEnabled());
        EscolheDado(janela->edMarcaFil, QStringLiteral("001"));
        // The short code is padded to the stored six-character form, and the producer's name is
        // then looked up with it.
        Digita(janela->ComboDlgMarca, QStringLiteral("402"));
        EXPECT_EQ(janela->ComboDlgMarca->text(), "   402");
        EXPECT_EQ(janela->DBNOMMAR->text(), "INDUSTRIA");
        janela->CheckBoxDepto->click();
        EscolheTexto(janela->ComboDepto, QStringLiteral("Limpeza"));
        janela->CheckBoxTabela->click();
        EscolheTexto(janela->ComboTabela, QStringLiteral("Tabela atacado"));
        DigitaNumero(janela->SpeMultiplica, QStringLiteral("0,9"));
        DigitaNumero(janela->sp_Decimais, QStringLiteral("1"));
        janela->btProcessa->click();
    });
    EXPECT_EQ(Textos(), QStringList{"Aviso|Preços Programados"});
    // 2,19 x 0,9 = 1,971: the detergent alone (producer 402 in Limpeza), wholesale only.
    EXPECT_EQ(Escalar(kProgramados), "098403/2");
    // kProgramados sees only the 0984xx items; this count shows that no other product was
    // programmed either.
    EXPECT_EQ(Escalar("SELECT COUNT(*) FROM TW_PRE").toInt(), 1);
    // With one decimal 1,971 becomes 2,0; the default two decimals would have given 1.9700, so the
    // typed setting was used.
    EXPECT_EQ(Escalar("SELECT PRECOV::TEXT FROM TW_PRE"), "2.0000");
}

// The checks before anything is programmed, in their order; each stops the action.
TEST_F(ReajusteAutomatico, VerificacoesParamAntesDeProgramar)
{
    // The first three texts are typed into the window. The last two are the expected message, as
    // Textos joins it, and the object name of the field that must hold the focus afterwards.
    struct Caso {
        const char* nome;
        const char* de;
        const char* ate;
        const char* multiplicador;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {"faixa sem Até", "5", "", "2", "Aviso|Informe os valores de Preço.", "ed_ValIni"},
        {"faixa sem De", "", "5", "2", "Aviso|Informe os valores de Preço.", "ed_ValIni"},
        {"Até abaixo de De", "5,50", "5,4", "2", "Aviso|O valor Final é menor que o Inicial.", "ed_ValFim"},
        {"a faixa vem antes do multiplicador", "", "", "0", "Aviso|Informe os valores de Preço.", "ed_ValIni"},
        {"multiplicador zero", "1", "9", "0", "Erro|Multiplicador não pode ser zero", "SpeMultiplica"},
    };
    // All cases run in one opening of the window, so each also shows that the refusal before it
    // left the window usable.
    NaJanela([&] {
        // Ticked once for all cases: the range check is active even in the last one, where 1 to 9
        // passes and the multiplier is reached.
        janela->cb_Valor->click();
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Each case must see only its own message.
            mensagens.clear();
            Substitui(janela->ed_ValIni, QString::fromUtf8(c.de));
            Substitui(janela->ed_ValFim, QString::fromUtf8(c.ate));
            DigitaNumero(janela->SpeMultiplica, QString::fromUtf8(c.multiplicador));
            janela->btProcessa->click();
            EXPECT_EQ(Textos(), QStringList{QString::fromUtf8(c.mensagem)});
            // A refused action puts the focus on the field to be corrected.
            QWidget* foco = QApplication::focusWidget();
            ASSERT_NE(foco, nullptr);
            // A spin box takes the focus in its inner editor.
            if (qobject_cast<QAbstractSpinBox*>(foco->parentWidget()))
                foco = foco->parentWidget();
            EXPECT_EQ(foco->objectName(), c.foco);
        }
        // Placed after the loop, so the list still holds the message of the last case, the zero
        // multiplier.
        EXPECT_EQ(mensagens.value(0).tipo, 0) << "the multiplier's message is an error";
    });
    EXPECT_EQ(Escalar("SELECT COUNT(*) FROM TW_PRE").toInt(), 0);

    // The class captions cannot be read: the window is not shown.
    mensagens.clear();
    // Hiding a column makes the reading of the captions fail. It is renamed back right after the
    // call, because the later tests use the same database.
    Conexao()->ExecSQL(QStringLiteral("ALTER TABLE ZV_CFG RENAME COLUMN CLASS4 TO CLASS4_TESTE"));
    // Called directly and not through NaJanela: with no window shown, the steps would not run and
    // the check on rodou would fail.
    janela->ConfiguraAcao(0);
    Conexao()->ExecSQL(QStringLiteral("ALTER TABLE ZV_CFG RENAME COLUMN CLASS4_TESTE TO CLASS4"));
    EXPECT_EQ(Textos(), QStringList{"Erro|Não foi possível preparar os filtros"});
    EXPECT_EQ(mensagens.value(0).tipo, 0);
    EXPECT_FALSE(janela->isVisible());
}

// A price the database refuses: the error reaches the caller (the program's error display),
// the run is rolled back whole and no success is announced.
TEST_F(ReajusteAutomatico, ErroDoBancoDesfazOReajusteInteiro)
{
    // The trigger stands in for a refusal by the database: any row priced above 1000 raises an
    // error during the insert.
    ExecutaComoSuperusuario(s_banco, QStringLiteral(
        "SET search_path = zelvar, oracle, pg_catalog, public;"
        "CREATE OR REPLACE FUNCTION RAU_RECUSA() RETURNS trigger AS $$ BEGIN "
        "IF NEW.PRECOV > 1000 THEN RAISE EXCEPTION 'preço recusado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
        "CREATE TRIGGER TG_RAU_RECUSA BEFORE INSERT ON TW_PRE FOR EACH ROW EXECUTE FUNCTION RAU_RECUSA();"));
    // A guard object, so the trigger is dropped however the test ends. Left in place, it would
    // refuse rows in later tests on the same database.
    struct Remove {
        ~Remove() { ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP TRIGGER TG_RAU_RECUSA ON zelvar.TW_PRE")); }
    } remove;
    NaJanela([&] {
        // Most prices times 60 pass; the coffee's 18,90 becomes 1134 and is refused.
        DigitaNumero(janela->SpeMultiplica, QStringLiteral("60"));
        // Calls the method itself instead of clicking, because an exception must not travel
        // through Qt's event handling; here it arrives straight at the check.
        EXPECT_ANY_THROW(janela->ProgramaReajuste());
    });
    // The window shows neither a success nor an error message of its own; the exception alone
    // carries the failure.
    EXPECT_TRUE(mensagens.isEmpty()) << Textos().join(" | ").toStdString();
    EXPECT_FALSE(Conexao()->InTransaction());
    // The rows accepted before the refused one are gone too.
    EXPECT_EQ(Escalar("SELECT COUNT(*) FROM TW_PRE").toInt(), 0);
}

// "Produto" clears and locks the group filters; closing clears the group filters and the
// price bounds and keeps the product, table, multiplier and decimals for the next call.
TEST_F(ReajusteAutomatico, UnicoProdutoEOQueOFechamentoGuarda)
{
    NaJanela([&] {
        ClicaAba(janela->pcFiltros, 1);
        // Group filters are filled in first, so that ticking the product below has something to
        // clear.
        janela->CheckBoxDepto->click();
        EscolheTexto(janela->ComboDepto, QStringLiteral("Alimentos"));
        janela->CheckBoxClasse[0]->click();
        EXPECT_EQ(janela->CheckBoxClasse[0]->text(), "Origem") << "captioned from the configuration";
        EscolheTexto(janela->ComboClasse[0], QStringLiteral("Nacional"));
        ClicaAba(janela->pcFiltros, 0);
        janela->CheckProduto->click();
        // The combos lose their selection and the boxes their tick; the whole group is then
        // disabled.
        EXPECT_EQ(janela->ComboDepto->currentIndex(), -1);
        EXPECT_FALSE(janela->CheckBoxDepto->isChecked());
        EXPECT_EQ(janela->ComboClasse[0]->currentIndex(), -1);
        EXPECT_FALSE(janela->gbGrupoProdutos->isEnabled());
        EscolheDado(janela->EdtFilial, QStringLiteral("001"));
        Digita(janela->comboDlgcodigo, QStringLiteral("098403"));
        EXPECT_EQ(janela->edtproduto->text(), "DETERGENTE NEUTRO");
        janela->cb_Valor->click();
        // The range holds the detergent's wholesale price of 2,19, so all three filters agree on
        // one row.
        Substitui(janela->ed_ValIni, QStringLiteral("2"));
        Substitui(janela->ed_ValFim, QStringLiteral("2,40"));
        janela->CheckBoxTabela->click();
        EscolheTexto(janela->ComboTabela, QStringLiteral("Tabela atacado"));
        DigitaNumero(janela->SpeMultiplica, QStringLiteral("1"));
        DigitaNumero(janela->sp_Decimais, QStringLiteral("3"));
        janela->btProcessa->click();
    });
    EXPECT_EQ(Escalar(kProgramados), "098403/2");
    // Reopens the same window object, so what is read here is what closing it left behind.
    NaJanela([&] {
        EXPECT_TRUE(janela->CheckProduto->isChecked());
        EXPECT_EQ(janela->comboDlgcodigo->text(), "098403");
        EXPECT_EQ(janela->EdtFilial->currentData().toString(), "001");
        EXPECT_TRUE(janela->CheckBoxTabela->isChecked());
        EXPECT_EQ(janela->ComboTabela->currentText(), "Tabela atacado");
        EXPECT_DOUBLE_EQ(janela->SpeMultiplica->value(), 1.0);
        EXPECT_EQ(janela->sp_Decimais->value(), 3);
        EXPECT_TRUE(janela->ed_ValIni->text().isEmpty());
        EXPECT_TRUE(janela->ed_ValFim->text().isEmpty());
        // Unticking reverses the lock: the group filters are available again and the product code
        // is not.
        janela->CheckProduto->click();
        EXPECT_TRUE(janela->gbGrupoProdutos->isEnabled());
        EXPECT_FALSE(janela->comboDlgcodigo->isEnabled());
    });
    // Mode 1 shows its own page and leaves the price table out.
    NaJanela(
        [&] {
            EXPECT_EQ(janela->windowTitle(), "Novo Inventário");
            EXPECT_EQ(janela->btProcessa->text(), "O&K");
            EXPECT_EQ(janela->btProcessa->toolTip(), "Insere novo inventário. Via teclado use F12.");
            EXPECT_EQ(janela->Notebook->currentIndex(), 1);
            // The box was still ticked at the last closing; mode 1 unticks it.
            EXPECT_FALSE(janela->CheckBoxTabela->isChecked());
            EXPECT_EQ(janela->CampoMultEst->currentIndex(), -1);
            EXPECT_GT(janela->CampoMultEst->count(), 0);
        },
        1);
    // The window was closed without processing, so there is no inventory number to return.
    EXPECT_TRUE(janela->NumeroInventario().isEmpty());
    // The one message comes from the single run in the first opening; reopening and closing add
    // none.
    EXPECT_TRUE(mensagens.size() == 1) << Textos().join(" | ").toStdString();
}

// Which filters take part, on the database: each filter alone, a single product with the
// group filters it switches off and those it keeps, and typed texts that stay values.
TEST_F(ReajusteAutomatico, CadaFiltroSeleciona)
{
    // Builds a price table choice as description, tab and key. The key is the three-character
    // branch followed by the table code: "0013" is table 3 of branch 001.
    const auto tabela = [](const char* despre, const char* chave) {
        return QString::fromUtf8(despre) + QLatin1Char('\t') + QString::fromLatin1(chave);
    };
    // ajusta changes a freshly made filter and esperado is the result in the form of kProgramados.
    // Cases expecting all seven pairs show a filter that takes no part because it is unticked or
    // only half filled in.
    struct Caso {
        const char* nome;
        std::function<void(TFiltroAcaoProd&)> ajusta;
        const char* esperado;
    } casos[] = {
        {"tabela", [&](auto& f) { f.tabela = true; f.tabelaEscolhida = tabela("Tabela antiga", "0013"); }, "098401/3"},
        {"tabela desmarcada", [&](auto& f) { f.tabelaEscolhida = tabela("Tabela antiga", "0013"); },
         "098401/1 098401/2 098401/3 098402/1 098402/2 098403/1 098403/2"},
        {"produtor com o código completado", [](auto& f) { f.produtor = true; f.filialProdutor = "001"; f.codigoProdutor = "402"; },
         "098402/1 098402/2 098403/1 098403/2"},
        {"produtor sem código", [](auto& f) { f.produtor = true; f.filialProdutor = "001"; },
         "098401/1 098401/2 098401/3 098402/1 098402/2 098403/1 098403/2"},
        {"departamento", [](auto& f) { f.departamento = 3; }, "098403/1 098403/2"},
        {"classe 1", [](auto& f) { f.classes[0] = 2; }, "098403/1 098403/2"},
        {"fornecedor", [](auto& f) { f.fornecedor = true; f.filialFornecedor = "001"; f.codigoFornecedor = "   401"; },
         "098401/1 098401/2 098401/3 098403/1 098403/2"},
        {"marca inicia com", [](auto& f) { f.marca = true; f.marcaInicia = "AROMA"; }, "098401/1 098401/2 098401/3"},
        {"marca contém com % digitado", [](auto& f) { f.marca = true; f.marcaContem = "CE%VI"; },
         "098402/1 098402/2 098403/1 098403/2"},
        {"aspas na marca são texto", [](auto& f) { f.marca = true; f.marcaInicia = "X' OR '1'='1"; }, ""},
        {"faixa de preço", [](auto& f) { f.preco = true; f.precoInicial = "2,00"; f.precoFinal = "2,40"; }, "098402/2 098403/2"},
        {"faixa pela metade", [](auto& f) { f.preco = true; f.precoInicial = "2,00"; },
         "098401/1 098401/2 098401/3 098402/1 098402/2 098403/1 098403/2"},
        {"único produto deixa o grupo de lado",
         [](auto& f) {
             // The four group values below all contradict the detergent: producer 401, department
             // 1, class 1 and supplier 402. Were any one of them applied, the result would be
             // empty.
             f.produto = true; f.filialProduto = "001"; f.codigoProduto = "098403";
             f.produtor = true; f.filialProdutor = "001"; f.codigoProdutor = "401";
             f.departamento = 1; f.classes[0] = 1;
             f.fornecedor = true; f.filialFornecedor = "001"; f.codigoFornecedor = "   402";
         },
         "098403/1 098403/2"},
        {"único produto guarda a marca", [](auto& f) {
             // The detergent's brand is DOCE VIDA, so the empty result shows that the brand filter
             // still counts beside a single product.
             f.produto = true; f.filialProduto = "001"; f.codigoProduto = "098403";
             f.marca = true; f.marcaContem = "AROMA";
         }, ""},
        {"único produto, tabela e faixa", [&](auto& f) {
             // Table and price range also stay in force: without the table, the detergent's other
             // prices would depend on the range alone.
             f.produto = true; f.filialProduto = "001"; f.codigoProduto = "098403";
             f.tabela = true; f.tabelaEscolhida = tabela("Tabela atacado", "0012");
             f.preco = true; f.precoInicial = "2"; f.precoFinal = "2,40";
         }, "098403/2"},
        {"único produto sem filial", [](auto& f) { f.produto = true; f.codigoProduto = "098403"; },
         "098401/1 098401/2 098401/3 098402/1 098402/2 098403/1 098403/2"},
    };
    // Multiplier 1 with two decimals, then the branch and code of the user. The cases look only at
    // which rows are chosen, not at their prices.
    TReajusteAutomatico r{QStringLiteral("1"), 2, QStringLiteral("001"), QStringLiteral("  1")};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new filter for each case, so no setting carries over.
        TFiltroAcaoProd f;
        c.ajusta(f);
        // The module writes inside the caller's transaction. Opening one here and rolling it back
        // gives each case an empty TW_PRE without deleting anything.
        Conexao()->StartTransaction();
        dm->ProgramaReajuste(f, r);
        EXPECT_TRUE(Conexao()->InTransaction()) << "the module leaves the caller's transaction open";
        EXPECT_EQ(Escalar(kProgramados), c.esperado);
        Conexao()->Rollback();
    }
    // The code is everything after the three branch characters, so "001871" splits into 001 and
    // 871, not into a one-digit code.
    EXPECT_EQ(SeparaTabelaPreco(QStringLiteral("Atacado Loja Centro\t001871")).codigo, "871");
    EXPECT_EQ(SeparaTabelaPreco(QStringLiteral("Atacado Loja Centro\t001871")).filial, "001");
}

// ---------------------------------------------------------------------------------------
// The started program

class ReajusteNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(ReajusteNoPrograma, AbrePeloMenuComOModuloNaConexaoDaSessao)
{
    // Collects the texts of the message boxes shown by the running program, without their titles.
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    // The window and its module are start-up objects, made before the login.
    ASSERT_NE(frmAcaoPro, nullptr);
    ASSERT_NE(dmAcaoProd, nullptr);
    EXPECT_EQ(frmAcaoPro->Dm(), dmAcaoProd);
    ConexaoPadrao()->ExecSQL(QStringLiteral("DELETE FROM TW_PRE"));

    QAction* item = principal->ItemMenu(QStringLiteral("Produtos > Preços > Reajuste Automático"));
    ASSERT_NE(item, nullptr);
    QString titulo;
    // Queued before the menu action is triggered, since that call does not return until the modal
    // window closes.
    QTimer::singleShot(0, [&] {
        // The window is looked up as the active modal one, proving that the menu opened it. If
        // something else is there, titulo stays empty and the check on it fails.
        auto* j = qobject_cast<TfrmAcaoPro*>(QApplication::activeModalWidget());
        if (!j)
            return;
        titulo = j->windowTitle();
        Ativa(j);
        j->CheckBoxTabela->click();
        EscolheTexto(j->ComboTabela, QStringLiteral("Tabela antiga"));
        DigitaNumero(j->SpeMultiplica, QStringLiteral("2"));
        j->btProcessa->click();
        j->btFecha->click();
    });
    item->trigger();
    // Lets events still queued after the closing run before the results are read.
    Espera(50);
    EXPECT_EQ(titulo, "Reajuste de Preços");
    EXPECT_EQ(caixas, QStringList{"Preços Programados"});
    const int antigos = ConexaoPadrao()->ExecSQLScalar("SELECT COUNT(*) FROM ZV_PRE WHERE FILPRE = '001' AND CODPRE = 3").toInt();
    // Without this, an empty price table would make the final comparison pass as zero equal to
    // zero.
    EXPECT_GT(antigos, 0);
    // The join to ZV_USU ties the row to the user who logged in, GERENTE, rather than to codes set
    // by the test.
    EXPECT_EQ(ConexaoPadrao()
                  ->ExecSQLScalar("SELECT COUNT(*) FROM TW_PRE W JOIN ZV_USU U ON U.FILUSU = W.FILUSU AND U.CODUSU = W.CODUSU "
                                  "WHERE U.APEUSU = 'GERENTE' AND W.CODPRE = 3 AND W.PRECOV = 34")
                  .toInt(),
              1) << "the coffee's 17,00 doubled";
    // Only rows of the chosen table were programmed, one for each of its prices.
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar("SELECT COUNT(*) FROM TW_PRE").toInt(), antigos);
}

} // namespace
