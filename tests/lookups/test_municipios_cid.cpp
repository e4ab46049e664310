// The municipality search and the disease and medicine lookups driven as a person uses
// them, against the demo rows.
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVDLCCID.h"
#include "ZVDLCMUN.h"
#include "ZVFLCCID.h"
#include "ZVFLCMUN.h"
#include "ZVUSQLAD.h"

#include <QLineEdit>
#include <QToolButton>

namespace {
// Runs scripted municipality searches on one form per test. Localiza queues the keystrokes and
// opens the search; Nomes reads the rows it left in the shared data module. Because f stays the
// same within a test, filters and rows carry over from one Localiza call to the next.
class Municipios : public PesquisaTeste {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the form is created and goes down after the form and
        // data module are deleted, so both live inside whatever the base provides. Keep this
        // nesting when adding objects.
        PesquisaTeste::SetUp();
        f = CriaFrmLocalizaMunicipios();
    }
    void TearDown() override
    {
        delete frmLocalizaMunicipios;
        delete dmLocalizaMunicipios;
        PesquisaTeste::TearDown();
    }
    // Returns the code that LocalizarMunicipios wrote into its argument while roteiro drove the
    // dialog. The script has to be registered before the call, since the dialog runs inside it.
    QString Localiza(std::function<void(TfrmAchaBase&)> roteiro)
    {
        DefineRoteiroPesquisas(roteiro);
        // A marker no search answers with: if a closing path left the argument alone, the test
        // would see "antes" rather than "0" and fail.
        QString codigo = "antes";
        f->LocalizarMunicipios(codigo);
        return codigo;
    }
    // Lists the names in result order by walking the dialog's own query. The walk leaves that
    // query at its end, so a script that needs a current row must choose one afterwards.
    QStringList Nomes() const
    {
        QStringList r;
        TZQuery* q = dmLocalizaMunicipios->qrMun;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("NOMCID").AsString();
        return r;
    }
    TfrmLocalizaMunicipios* f = nullptr;
};
} // namespace

// The four searches depend on their order: each starts with the filters the previous one left,
// which is why the second clears EdNome and the third clears edCEP before typing their own.
TEST_F(Municipios, EnterEscolheOMunicipioEEscOuNadaEscolhidoDaoZero)
{
    // Enter in a filter field before any search closes with "0".
    EXPECT_EQ(Localiza([](TfrmAchaBase& d) {
                  EXPECT_EQ(d.windowTitle(), "Localizar Municípios");
                  d.Digita("EdNome", "sa");
                  d.Tecla(Qt::Key_Return);
                  EXPECT_FALSE(d.isVisible());
              }),
              "0");

    // A postal code finds the municipality whose range holds it.
    EXPECT_EQ(Localiza([](TfrmAchaBase& d) {
                  d.Digita("EdNome", "");
                  d.Digita("edCEP", "11060001");
                  d.Tecla(Qt::Key_F4);
                  EXPECT_EQ(d.Grade()->model()->rowCount(), 1);
                  // With a row found, the same Enter now chooses it. The code comes back
                  // right-aligned in six characters, so 3 is five blanks and the digit.
                  d.Tecla(Qt::Key_Return);
              }),
              "     3");

    // Only the state: all of its municipalities by name; Esc answers "0" whatever is current.
    EXPECT_EQ(Localiza([this](TfrmAchaBase& d) {
                  d.Digita("edCEP", "");
                  // Typed in lower case, yet the next search reads the field back as "SP".
                  d.Digita("edUF", "sp");
                  d.Tecla(Qt::Key_F4);
                  EXPECT_EQ(Nomes(), (QStringList{"SANTA BÁRBARA D'OESTE", "SANTOS", "SÃO JOSÉ DOS CAMPOS", "SÃO PAULO"}));
                  // Makes a row current first, so the "0" that follows shows that Esc ignores the
                  // selection. It also repositions the query after Nomes ran to its end.
                  d.EscolheLinha(2);
                  d.Tecla(Qt::Key_Escape);
              }),
              "0");

    // The filters and the rows stay; a double-click on a row chooses it.
    EXPECT_EQ(Localiza([](TfrmAchaBase& d) {
                  EXPECT_EQ(qobject_cast<QLineEdit*>(d.Controle("edUF"))->text(), "SP");
                  d.EscolheLinha(3);
                  // Calls the OK handler directly; no mouse event is sent here.
                  d.btOKClick();
              }),
              "     1");
    // Closing without a choice must be silent as well, so no message may have piled up over the
    // four searches. On failure the shown texts are printed.
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

// Three searches in one showing: no filter gives the first message, "D'OESTE" finds one row
// silently, and state AM gives the second. Exactly two messages therefore also proves that the
// apostrophe search raised none.
TEST_F(Municipios, MensagensSimplesEApostrofoNoNome)
{
    Localiza([](TfrmAchaBase& d) {
        d.Tecla(Qt::Key_F4);
        d.Digita("EdContem", "D'OESTE");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(d.Grade()->model()->rowCount(), 1);
        // The name filter must go before the state is tried, or the empty result could come from
        // the name instead of from AM.
        d.Digita("EdContem", "");
        d.Digita("edUF", "AM");
        d.Tecla(Qt::Key_F4);
    });
    // An ASSERT, because the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[0].mensagem, "Informe ao menos uma condição de busca");
    EXPECT_EQ(mensagens[1].mensagem, "Nenhum município encontrado");
    EXPECT_EQ(mensagens[0].tipo, 2);
}

TEST(SqlMunicipios, TextosDigitadosVaoIntactosEProtegidos)
{
    // No connection is given: the query just holds the text and is never opened.
    TZQuery q(nullptr);
    TSqlAdd sql(&q);
    // The third value is a lone blank and yields no clause. The apostrophe in D'O is doubled,
    // giving '%D''O%', so it stays inside its literal.
    MontaSqlMunicipios(sql, {"SANTA B", "D'O", " ", "SP"});
    // Line ends are unified and the outer blanks cut, so the comparison rests on the clauses
    // alone. WHERE 1 = 1 lets each condition start with AND, whichever of them are present.
    EXPECT_EQ(q.SQL().Text().replace("\r\n", "\n").trimmed(),
              "SELECT *\n  FROM ZV_MUN\n WHERE 1 = 1\n   AND UPPER(NOMCID) LIKE 'SANTA B%'\n"
              "   AND UPPER(NOMCID) LIKE '%D''O%'\n   AND SIGEST = 'SP'\n ORDER BY NOMCID");
}

// ------------------------------------------------------------------ diseases and medicines

namespace {
// Both lookups hand their result over in global variables, which the tests read after ValidaCid,
// ValidaDroga or Exibe. The dialogs and their data modules are globals too, created anew for each
// test.
class DoencasRemedios : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        cid = CriaFrmlccid();
        dro = CriaFrmlcdro();
        // Markers that match no expected result: a global still holding its marker shows that a
        // failed validation or a cancelled dialog wrote nothing.
        CodigoCid = "X";
        DescricaoCid = "Y";
        CodigoDroga = -1;
        DescricaoDroga = "Z";
    }
    void TearDown() override
    {
        delete frmlccid;
        delete frmlcdro;
        delete dmlccid;
        delete dmlcdro;
        PesquisaTeste::TearDown();
    }
    Tfrmlccid* cid = nullptr;
    Tfrmlcdro* dro = nullptr;
};
} // namespace

TEST_F(DoencasRemedios, ValidacaoPreencheOsGlobaisSoQuandoOCodigoExiste)
{
    // The whole text is looked up as one code. Were its apostrophe to end the literal, the OR part
    // would match rows and the answer would be true.
    EXPECT_FALSE(cid->ValidaCid("I10' OR '1'='1"));
    // Codes are matched with their case: "i10" fails where "I10" succeeds below.
    EXPECT_FALSE(cid->ValidaCid("i10"));
    EXPECT_EQ(CodigoCid, "X");
    EXPECT_TRUE(cid->ValidaCid("I10"));
    EXPECT_EQ(CodigoCid, "I10");
    EXPECT_EQ(DescricaoCid, QStringLiteral("HIPERTENSÃO ESSENCIAL (PRIMÁRIA)"));
    // The query is closed again after a successful validation, which is why a later showing starts
    // with an empty grid.
    EXPECT_FALSE(dmlccid->qrDinPes->Active());

    // Two kinds of refusal, text that is no number and a number with no row; both leave
    // CodigoDroga at -1 and show no message.
    EXPECT_FALSE(dro->ValidaDroga("abc"));
    EXPECT_FALSE(dro->ValidaDroga("999"));
    EXPECT_EQ(CodigoDroga, -1);
    EXPECT_TRUE(dro->ValidaDroga("103"));
    EXPECT_EQ(CodigoDroga, 103);
    EXPECT_EQ(DescricaoDroga, QStringLiteral("LOSARTANA POTÁSSICA 50MG"));
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(DoencasRemedios, PesquisaEscolhaECancelamento)
{
    // OK before any search closes the dialog as cancelled.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa Doenças");
        EXPECT_EQ(d.focusWidget(), d.Controle("edInicia"));
        d.Tecla(Qt::Key_F12);
    });
    EXPECT_EQ(cid->Exibe(), QDialog::Rejected);
    EXPECT_EQ(CodigoCid, "X");

    // Blanks only: no condition for diseases (trimmed); "Contém" alone finds every row
    // whose description contains the text.
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        d.Digita("edInicia", "  ");
        d.Tecla(Qt::Key_F4);
        // The refused search leaves the grid disabled; it is enabled after the search below finds
        // rows.
        EXPECT_FALSE(d.Grade()->isEnabled());
        d.Digita("edInicia", "");
        // Typed in lower case, but it matches descriptions held in capitals.
        d.Digita("edContem", "diabetes");
        d.Tecla(Qt::Key_F4);
        EXPECT_TRUE(d.Grade()->isEnabled());
        EXPECT_EQ(d.Grade()->model()->rowCount(), 2);
        d.EscolheLinha(1);
        d.Tecla(Qt::Key_Return);
    });
    EXPECT_EQ(cid->Exibe(), QDialog::Accepted);
    EXPECT_EQ(CodigoCid, "E10");
    EXPECT_EQ(DescricaoCid, "DIABETES MELLITUS INSULINO-DEPENDENTE");
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0].mensagem, "Selecione pelo menos uma condição!");

    // A validation closes the query: the next showing starts with an empty grid, and Enter
    // in it closes as cancelled.
    EXPECT_TRUE(cid->ValidaCid("J45"));
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        EXPECT_EQ(d.Grade()->model()->rowCount(), 0);
        // The second argument names the control that gets the key, here the grid rather than a
        // filter field.
        d.Tecla(Qt::Key_Return, "gd");
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    });
    EXPECT_EQ(cid->Exibe(), QDialog::Rejected);
    // J45 was set by the validation above, so the cancelled showing has kept it.
    EXPECT_EQ(CodigoCid, "J45");

    // Medicines: blanks are a condition (untrimmed); an apostrophe is searched as typed; the
    // code comes back as a number.
    mensagens.clear();
    DefineRoteiroPesquisas([](TfrmAchaBase& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa Remédios");
        d.Digita("edInicia", "  ");
        // The blanks reach the database and match nothing, hence the "Nenhum registro" message at
        // the end instead of the one asking for a condition.
        d.Tecla(Qt::Key_F4);
        d.Digita("edInicia", "");
        d.Digita("edContem", "D'ALI");
        d.Tecla(Qt::Key_F4);
        // A failed ASSERT here leaves just the script; the checks after Exibe still run.
        ASSERT_EQ(d.Grade()->model()->rowCount(), 1);
        emit d.Grade()->doubleClicked(d.Grade()->currentIndex());
    });
    EXPECT_EQ(dro->Exibe(), QDialog::Accepted);
    EXPECT_EQ(CodigoDroga, 105);
    EXPECT_EQ(DescricaoDroga, QStringLiteral("ÁGUA D'ALIBOUR"));
    ASSERT_EQ(mensagens.size(), 1) << Mostradas().join("\n").toStdString();
    EXPECT_EQ(mensagens[0].mensagem, "Nenhum registro satisfaz a condição de pesquisa");
}
