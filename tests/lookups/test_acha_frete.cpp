// The freight-document search driven as a person uses it (script seam of the search
// dialogs) against the demo freight documents of the carrier 001/    10: 1 open (carries
// two purchases), 2 settled, 3 returned with its purchase document entered again, 4
// returned without subseries whose purchase document was cancelled; and the freight
// register's two open bills of that carrier (9205 and 9206, series F1, May 2025).
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVFLCFRE.h"
#include "ZVFLCPAR.h"
#include "ZVUSQLAD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Each test gets a new dialog in f, a session period from 1 January 2026 to today and a mostrados
// count starting at 0. The tests differ in the script they install through Roteiro, which acts on
// the dialog while the Localiza call is still running.
class AchaFrete : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        f = CriaFrmAchaFre();
        // The start date matters to the expected rows: with it a search finds freights 1, 2 and 3
        // but not 4 or the two 2025 bills. The end is today because the dialog refuses a later
        // final date.
        DataInicialPeriodo = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        DataFinalPeriodo = QDateTime(QDate::currentDate(), QTime(0, 0));
    }
    void TearDown() override
    {
        // Both forms go before the base fixture is torn down, the reverse of the order in SetUp.
        // Deleting a null pointer does nothing, so a null frmAchaPar needs no check.
        delete frmAchaFre;
        delete frmAchaPar;
        PesquisaTeste::TearDown();
    }
    // Installs r as the script for the next showings of the dialog and counts each one, even when
    // r is empty. The count is not reset here, so a test that calls Roteiro several times checks
    // the sum. Whatever r captures by reference must live until the dialog has closed.
    void Roteiro(std::function<void(TfrmAchaBase&)> r)
    {
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            ++mostrados;
            if (r)
                r(d);
        });
    }
    // The SEQUEN column of the open result, trimmed.
    static QStringList Sequencias(TZQuery* q)
    {
        // A closed query and an open one without rows both give an empty list; a test that must
        // tell them apart checks Active() itself.
        QStringList r;
        if (!q->Active())
            return r;
        // This moves the query's own cursor and leaves it at the end, so anything that depends on
        // the selected row has to be read before the call or after a new selection.
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("SEQUEN").AsString().trimmed();
        return r;
    }
    static void EscolheFilial(TfrmAchaBase& d, const QString& filial)
    {
        // The branch is found by the item's data, not by the text shown. An unknown branch gives
        // index -1, which leaves the combo with nothing selected.
        auto* c = qobject_cast<QComboBox*>(d.Controle("edForFil"));
        c->setCurrentIndex(c->findData(filial));
    }
    TfrmAchaFre* f = nullptr;
    int mostrados = 0;
};
} // namespace

TEST_F(AchaFrete, ChaveExistenteRespondeSemJanelaOutraAbreComTodosOsFiltros)
{
    // The script only looks and presses nothing, so each showing ends without a choice and
    // LocalizaFrete returns false.
    Roteiro([](TfrmAchaBase& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa Frete");
        EXPECT_TRUE(d.Controle("pnlBuscaConvencional")->isVisible());
        EXPECT_TRUE(d.btPesquisar->isVisible());
        EXPECT_FALSE(d.Controle("btNovo")->isVisible());
        EXPECT_FALSE(d.Controle("lbAviso")->isVisible());
    });
    // The sequence is matched at its full width of ten characters, padded on the left. This one
    // exists, so the answer comes without showing the window.
    QString fil = "001", seq = "         2";
    ASSERT_TRUE(f->LocalizaFrete(fil, seq));
    EXPECT_EQ(mostrados, 0);
    EXPECT_EQ(seq, "         2");

    // None of these equals a stored key: the first lacks the padding, the second has no document
    // and the third is compared as plain text, quotes included. Each opens the dialog once and
    // must leave the branch as it was.
    for (QString s : {QString("2"), QString("         9"), QString("         2' OR '1'='1")}) {
        fil = "001";
        EXPECT_FALSE(f->LocalizaFrete(fil, s)) << s.toStdString();
        EXPECT_EQ(fil, "001");
    }
    fil.clear();
    seq.clear();
    EXPECT_FALSE(f->LocalizaFrete(fil, seq));
    // Three unmatched keys and one empty key make 4; the exact match added nothing.
    EXPECT_EQ(mostrados, 4);
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaFrete, TransportadoraDigitadaF4MostraAsComprasEOKDevolveOFrete)
{
    Roteiro([](TfrmAchaBase& d) {
        auto& fre = static_cast<TfrmAchaFre&>(d);
        EXPECT_EQ(TfrmAchaBase::DataDe(fre.edInicial), QDate(2026, 1, 1)) << "the session period";
        d.Marca("CheckBoxFor");
        EscolheFilial(d, "001");
        d.Digita("ComboDlgFor", "10");
        // Return triggers the check of the typed code: "10" becomes "    10", six characters wide,
        // and the carrier's name is filled in.
        d.Tecla(Qt::Key_Return, "ComboDlgFor");
        EXPECT_EQ(fre.ComboDlgFor->text(), "    10") << "the code is padded and checked as a carrier";
        EXPECT_EQ(fre.DBNOMFOR->text(), "TRANSPORTES RAPIDOS");
        // Leaves out settled documents, which removes freight 2 from the result.
        d.Marca("CheckBoxEnt", false);
        d.Tecla(Qt::Key_F4);
        // Read while the first row is still selected, before Sequencias moves the cursor below.
        EXPECT_EQ(d.ChaveEscolhida(), (QStringList{"001", "         1"}));
        EXPECT_TRUE(fre.GridDetalhes->isVisible());
        EXPECT_EQ(fre.dm->Compra->RecordCount(), 2) << "the two purchases freight 1 carried";
        EXPECT_EQ(d.Grade()->FiguraCelula(0, "FLGEST"), 24) << "an open freight document";
        EXPECT_EQ(fre.GridDetalhes->FiguraCelula(0, "FLGEST"), 50);
        EXPECT_EQ(fre.GridDetalhes->FiguraCelula(1, "FLGEST"), 9) << "the returned purchase";
        EXPECT_EQ(Sequencias(d.Consulta()), (QStringList{"1", "3"})) << "settled unticked; 4 is before the period";
        // Rows count from 0, so this selects freight 3, the document that F12 then confirms and
        // LocalizaFrete returns.
        d.EscolheLinha(1);
        EXPECT_FALSE(fre.GridDetalhes->isVisible()) << "freight 3 carried no purchase";
        EXPECT_FALSE(fre.btNovo->isEnabled()) << "Novo only in note mode";
        d.Tecla(Qt::Key_F12);
    });
    QString fil, seq;
    ASSERT_TRUE(f->LocalizaFrete(fil, seq));
    EXPECT_EQ(fil, "001");
    EXPECT_EQ(seq, "         3");
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();
}

TEST_F(AchaFrete, DatasSemResultadoESemEscolhaMostramASuaMensagem)
{
    const QDate hoje = QDate::currentDate();
    // The first two cases break a date rule and never reach a result. The third has equal dates,
    // which are accepted, so its message comes from a search that found nothing.
    struct Caso {
        QDate inicial, final;
        QString esperado;
    } casos[] = {
        {hoje, hoje.addDays(1), "Data final não pode ser maior que a de hoje|Erro|0"},
        {hoje.addDays(-1), hoje.addDays(-2), "Data inicial não pode ser maior que a data final|Erro|0"},
        {hoje, hoje, "Nenhum Frete satisfaz a condição|Erro|0"},
    };
    for (const Caso& c : casos) {
        mensagens.clear();
        // c is captured by reference, which holds because the script runs inside LocalizaFrete in
        // the same turn of the loop.
        Roteiro([&c](TfrmAchaBase& d) {
            d.DefineData("edInicial", c.inicial);
            d.DefineData("edFinal", c.final);
            d.Clica("btPesquisar");
            EXPECT_FALSE(d.Consulta()->Active());
            EXPECT_FALSE(d.Grade()->isEnabled());
            d.Clica("btOK");
            EXPECT_TRUE(d.isVisible()) << "OK without a freight document keeps the dialog";
        });
        QString fil = "001", seq;
        EXPECT_FALSE(f->LocalizaFrete(fil, seq));
        // The order counts: first the message of the search, then the one OK gives when no
        // document is selected.
        EXPECT_EQ(Mostradas(), (QStringList{c.esperado, "Nenhum frete foi selecionada|Erro|0"}))
            << c.esperado.toStdString();
    }
    EXPECT_EQ(DataFinalPeriodo.date(), hoje) << "the dialog's dates go back to the session period";
}

TEST_F(AchaFrete, FiltrosDaPesquisaNoServidor)
{
    // Starts with a period wide enough for all six documents; each case narrows its own copy, so
    // no case affects the next.
    TFiltroFrete todos;
    todos.inicial = QDate(2025, 1, 1);
    todos.final = QDate(2026, 12, 31);
    // Some rules the cases fix: no status ticked finds the same as all ticked; the carrier codes
    // count only when transportadora is true; a series makes the period irrelevant, so freight 4
    // is found although the dates say 1 June 2026; and the final day is included.
    struct Caso {
        const char* nome;
        std::function<void(TFiltroFrete&)> ajuste;
        // Compared as a list, so the order of the rows is checked too.
        QStringList esperado;
    } casos[] = {
        {"todas as situações", [](TFiltroFrete&) {}, {"1", "2", "3", "4", "9205", "9206"}},
        {"só quitadas", [](TFiltroFrete& x) { x.aberta = x.devolvida = false; }, {"2"}},
        {"nenhuma situação marcada", [](TFiltroFrete& x) { x.quitada = x.aberta = x.devolvida = false; }, {"1", "2", "3", "4", "9205", "9206"}},
        {"período de 2026", [](TFiltroFrete& x) { x.inicial = QDate(2026, 1, 1); }, {"1", "2", "3"}},
        {"último dia inteiro", [](TFiltroFrete& x) { x.inicial = x.final = QDate(2026, 3, 5); }, {"3"}},
        {"transportadora", [](TFiltroFrete& x) { x.transportadora = true; x.filFor = "001"; x.codFor = "    10"; },
         {"1", "2", "3", "4", "9205", "9206"}},
        {"outra transportadora", [](TFiltroFrete& x) { x.transportadora = true; x.filFor = "001"; x.codFor = "     8"; }, {}},
        {"transportadora sem a caixa", [](TFiltroFrete& x) { x.filFor = "001"; x.codFor = "     8"; }, {"1", "2", "3", "4", "9205", "9206"}},
        {"código com apóstrofo", [](TFiltroFrete& x) { x.transportadora = true; x.filFor = "001"; x.codFor = "1' OR '1'='1"; }, {}},
        {"série ignora o período",
         [](TFiltroFrete& x) { x.inicial = x.final = QDate(2026, 6, 1); x.serie = "2"; x.numero = "     1004"; }, {"4"}},
        {"série, subsérie e número",
         [](TFiltroFrete& x) { x.serie = "1"; x.subserie = "  1"; x.numero = "     1002"; }, {"2"}},
    };
    TdmAchaFre* dm = f->dm;
    for (const Caso& c : casos) {
        TFiltroFrete x = todos;
        c.ajuste(x);
        // MontaPesquisa only prepares the query. The test opens it, and closes it again before the
        // next filter is built.
        dm->MontaPesquisa(x);
        dm->qrDin_Frete->Open();
        EXPECT_EQ(Sequencias(dm->qrDin_Frete), c.esperado) << c.nome;
        dm->qrDin_Frete->Close();
    }
}

TEST_F(AchaFrete, ModoNotaPesquisaDeImediatoENovoSoParaDocumentoAusente)
{
    // Freight 3: returned, its purchase document exists again: Novo refuses, OK returns it.
    Roteiro([](TfrmAchaBase& d) {
        auto& fre = static_cast<TfrmAchaFre&>(d);
        EXPECT_FALSE(fre.pnlBuscaConvencional->isVisible());
        EXPECT_TRUE(fre.lbAviso->isVisible());
        EXPECT_FALSE(d.btPesquisar->isVisible());
        EXPECT_TRUE(fre.CheckBoxFor->isChecked());
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"3"}) << "searched at once";
        EXPECT_TRUE(fre.btNovo->isEnabled());
        // Novo is enabled for a returned document, yet pressing it only gives the message checked
        // below and keeps the dialog open, so OK can still choose the freight.
        d.Clica("btNovo");
        EXPECT_TRUE(d.isVisible());
        d.Clica("btOK");
    });
    QString fil, seq, filFor = "001", codFor = "    10", ser = "1", sub = "  1", num = "     1003", nada;
    ASSERT_TRUE(f->LocalizaFreteNota(fil, seq, filFor, codFor, ser, sub, num, nada));
    EXPECT_EQ(seq, "         3");
    EXPECT_EQ(Mostradas(), QStringList{"Este documento já foi reprocessado.|Aviso!|2"});
    // Note mode lasts for one call only.
    EXPECT_FALSE(f->ModoNota());

    // Freight 4: no subseries, its purchase document cancelled, dated outside the period.
    mensagens.clear();
    Roteiro([](TfrmAchaBase& d) {
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"4"});
        d.Clica("btNovo");
        EXPECT_FALSE(d.isVisible()) << "Novo ends the dialog";
    });
    // Filled in on purpose, so that finding both empty afterwards proves Novo cleared them. True
    // with an empty key is how the caller tells a new document from a chosen one. Unlike
    // LocalizaFrete, an existing key does not skip the window here.
    fil = "001";
    seq = "         4";
    ser = "2";
    sub = "";
    num = "     1004";
    ASSERT_TRUE(f->LocalizaFreteNota(fil, seq, filFor, codFor, ser, sub, num, nada));
    EXPECT_TRUE(fil.isEmpty());
    EXPECT_TRUE(seq.isEmpty());
    EXPECT_TRUE(mensagens.isEmpty()) << Mostradas().join("\n").toStdString();

    // An open freight document never offers Novo; the full panel is back afterwards.
    Roteiro([](TfrmAchaBase& d) {
        EXPECT_EQ(Sequencias(d.Consulta()), QStringList{"1"});
        EXPECT_FALSE(static_cast<TfrmAchaFre&>(d).btNovo->isEnabled());
    });
    num = "     1001";
    ser = "1";
    sub = "  1";
    // Nothing is chosen, so the answer is false and the key stays empty, which makes the
    // LocalizaFrete call below open the dialog.
    EXPECT_FALSE(f->LocalizaFreteNota(fil, seq, filFor, codFor, ser, sub, num, nada));
    Roteiro([](TfrmAchaBase& d) { EXPECT_TRUE(static_cast<TfrmAchaFre&>(d).pnlBuscaConvencional->isVisible()); });
    EXPECT_FALSE(f->LocalizaFrete(fil, seq));
    // Three showings in note mode and one ordinary search.
    EXPECT_EQ(mostrados, 4);
}

TEST_F(AchaFrete, DadosDoFreteSemJanelaEIsNullDoBanco)
{
    // An empty script still counts showings, which lets the test prove that ObtemDadosFrete opens
    // no window.
    Roteiro(nullptr);
    QString filFor, codFor, ser, sub, num;
    ASSERT_TRUE(f->ObtemDadosFrete("001", "         2", filFor, codFor, ser, sub, num));
    EXPECT_EQ((QStringList{filFor, codFor, ser, sub, num}), (QStringList{"001", "    10", "1", "  1", "     1002"}));
    EXPECT_FALSE(f->dm->qrDin_Frete->Active());
    EXPECT_FALSE(f->ObtemDadosFrete("001", "", filFor, codFor, ser, sub, num));
    EXPECT_FALSE(f->ObtemDadosFrete("001", "        99", filFor, codFor, ser, sub, num));
    // A failed lookup leaves the output arguments alone: num still holds the value read for
    // freight 2.
    EXPECT_EQ(num, "     1002");
    EXPECT_EQ(mostrados, 0);

    // ISNULL is also an operator keyword of PostgreSQL: called as a function it answers.
    EXPECT_EQ(Valor("SELECT ISNULL(NULL)").toString(), "T");
    // Trimming leaves an empty string, which PostgreSQL itself does not treat as NULL; this
    // function must answer "T" for it as well.
    EXPECT_EQ(Valor("SELECT ISNULL(LTRIM(RTRIM('   ')))").toString(), "T");
    EXPECT_EQ(Valor("SELECT ISNULL('1')").toString(), "F");
    // The same rule applied to a stored column: a purchase whose subseries is null or blank has to
    // be counted.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TV_CMP WHERE ISNULL(LTRIM(RTRIM(SUBSER))) = 'T' AND CODFIL = '001' "
                    "AND SEQUEN = '      9104'").toInt(), 1);
}
