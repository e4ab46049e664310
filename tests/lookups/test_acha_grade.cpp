// The grade-item search driven as a person uses it (typed filters, F4, rows chosen, Space,
// Enter, F6, Esc) through the script seam of the search dialogs, against the demo items;
// and its statement run on the real server for a table of filter combinations.
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVDLCGRA.h"
#include "ZVFLCGRA.h"
#include "ZVDLCCLA.h"
#include "ZVFLCCLA.h"
#include "ZVFLCPAR.h"
#include "ZVFLOTPSQ.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUGradeSaldo.h"
#include "ZVUIniBanco.h"
#include "ZVUIniLocal.h"
#include "ZVUSQLAD.h"
#include "ZVUZelvarException.h"
#include "zvflcsim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

// Readable texts in failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
// The grocery items of the purchase suggestion's demo rows (db/demo/740) meet this suite's
// broad listings (a department, a word, every reference); the listings leave them out.
bool ItemDaSugestaoDeCompra(const QString& refpro)
{
    // Built once, on the first call. The comparison is exact and case sensitive, so "cf5" or a
    // padded "CF5 " would count as a normal item.
    static const QStringList itens{"CF5", "AC1", "OS9", "FP1"};
    return itens.contains(refpro);
}

// Fixture for the tests that go through the dialogs. A test installs a script with Roteiro, then
// calls a Localiza or Seleciona method; the script runs while the dialog is shown, does the typing
// and closes it, and the test then checks what the call returned. The same dialog object lives
// through a test, so texts, ticks and the last result carry over from one call to the next unless
// the test recreates it.
class AchaGrade : public PesquisaTeste {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the permissions are cleared so that each test starts
        // with none granted. SimilarComESemPermissao depends on this for its first half and grants
        // the one it needs itself.
        PesquisaTeste::SetUp();
        PermissoesSessao.fill(false);
        f = CriaFrmAchaGra();
    }
    void TearDown() override
    {
        // The dialogs are deleted through their globals, the reverse of SetUp: they go before the
        // base fixture is torn down. A test that deletes frmAchaGra itself must create it again
        // and store the new pointer in f.
        delete frmAchaGra;
        delete FrmAchaSimilar;
        delete frmAchaPar;
        PesquisaTeste::TearDown();
    }
    // The script of the next shows of the grade dialog; counts them. Other dialogs shown
    // from it go to `outro`.
    void Roteiro(std::function<void(TfrmAchaGra&)> r, std::function<void(TfrmAchaBase&)> outro = nullptr)
    {
        // Both scripts are captured by value, so a temporary lambda given to Roteiro stays usable
        // for later shows. The wrapper also holds `this`, so it must not run after the fixture is
        // gone.
        DefineRoteiroPesquisas([this, r, outro](TfrmAchaBase& d) {
            if (auto* g = qobject_cast<TfrmAchaGra*>(&d)) {
                // Count and caption are taken before the script runs, so they are right even when
                // an ASSERT in the script returns early. The caption must be read at this point
                // because closing the dialog resets it.
                ++mostrados;
                titulos << d.windowTitle();
                if (r)
                    r(*g);
            } else if (outro) {
                outro(d);
            }
        });
    }
    // The references listed (row positions: `todas`, the suggestion's items included).
    static QStringList Referencias(TZQuery* q, bool todas = false)
    {
        // A closed query gives an empty list, so a search that never opened its result shows up as
        // a plain list mismatch in the test.
        QStringList r;
        if (!q->Active())
            return r;
        for (int i = 0; i < q->RecordCount(); ++i) {
            // Cells are read by row index instead of walking the query with First and Next, since
            // the stock and lot views of the dialog follow the current row.
            const QString refpro = q->ValorLinha(i, q->IndiceCampo("REFPRO")).toString();
            if (todas || !ItemDaSugestaoDeCompra(refpro))
                r << refpro;
        }
        return r;
    }
    static QStringList Resultado() { return Referencias(dmAchaGra->qrDin_Grade); }
    // Chooses the row of a reference.
    static void EscolheReferencia(TfrmAchaBase& d, const QString& ref)
    {
        // The full list is needed because its index is used as the grid row. With rows CF5,
        // CP100-AZ-M the filtered list would give 0 for CP100-AZ-M and the row of CF5 would be
        // chosen; the full list gives 1.
        const int linha = Referencias(dmAchaGra->qrDin_Grade, true).indexOf(ref);
        // ASSERT returns from this helper alone. The calling script goes on with the row that was
        // current before, so later failures in the same script may follow from this one.
        ASSERT_GE(linha, 0) << ref.toStdString();
        d.EscolheLinha(linha);
    }
    // Another pointer to the dialog held by frmAchaGra, not a second owner: TearDown deletes the
    // global. It dangles as soon as that global is deleted and must be set again from
    // CriaFrmAchaGra.
    TfrmAchaGra* f = nullptr;
    // Shows of the grade dialog since the last reset; tests set it to 0 before the call they
    // measure. Shows of other dialogs do not count.
    int mostrados = 0;
    // Captions in the order of the shows. It is not emptied within a test, so last() is the
    // caption of the latest show.
    QStringList titulos;
};
} // namespace

// LocalizaGrade first tries the given text as a key and opens the dialog when that fails. The
// table runs both outcomes, then come a failure while the filters are prepared and the key lookup
// that has no dialog at all.
TEST_F(AchaGrade, ReferenciaDigitadaRespondeSemJanela)
{
    // Esc ends every show at once, so a case that opens the dialog answers false and the loop goes
    // on.
    Roteiro([](TfrmAchaGra& d) { d.Tecla(Qt::Key_Escape); });
    // One call of LocalizaGrade: the text, the service flag and the three switches in the order of
    // the parameters. `mostra` gives both expectations, since a case that opens the dialog is
    // closed with Esc and must return false.
    struct Caso {
        const char* ref;
        const char* servico;
        bool buscaReferencias, propria, exclui, mostra;
    };
    // The switches `propria` and `exclui` do not refuse a direct match: CB200 and SRV-AR are
    // answered although they fall outside them. The service flag does refuse: CP100-AZ-P is
    // answered with no flag and opens the dialog with "E".
    const Caso casos[] = {
        {"CP100-AZ-P", "", false, false, false, false},
        {"CD'300", "", false, false, false, false},        // an apostrophe in the key
        {"SRV-AR", "", false, false, true, false},         // a service with ExcluiServicos
        {"CB200", "", false, true, false, false},          // outside production with own production only
        {"SRV-AR", "E", false, false, false, false},
        {"CP100", "", true, false, false, false},          // base reference
        {"7890000000017", "", true, false, false, false},  // sale code
        {"CP100", "", false, false, false, true},          // a base reference is no grade reference
        {"cp100-az-p", "", false, false, false, true},     // not in stored form
        {" CP100-AZ-P", "", false, false, false, true},    // never trimmed
        {"   ", "", true, false, false, true},
        {"CP100-AZ-P", "E", false, false, false, true},    // not flagged "E": the dialog opens
    };
    for (const Caso& c : casos) {
        mostrados = 0;
        // A fresh copy for each case, because LocalizaGrade takes the text by reference and writes
        // the chosen item into it. A direct answer must leave it alone: "7890000000017" is not
        // replaced by the grade reference it belongs to.
        QString ref = QString::fromUtf8(c.ref);
        const bool achou = f->LocalizaGrade(ref, c.servico, c.buscaReferencias, c.propria, c.exclui);
        EXPECT_EQ(achou, !c.mostra) << c.ref;
        EXPECT_EQ(mostrados, c.mostra ? 1 : 0) << c.ref;
        EXPECT_EQ(ref, QString::fromUtf8(c.ref)) << "the caller's text stays as typed";
    }
    // The last row of the table is the one that opens the dialog with the flag "E", so its caption
    // carries the suffix for that flag.
    EXPECT_EQ(titulos.last(), "Pesquisa grade - Requer Equipamento");
    EXPECT_EQ(f->windowTitle(), "Pesquisa grade") << "closing resets the caption";

    // The filters cannot be prepared: the message, and the call ends with the silent abort.
    Conexao()->ExecSQL("ALTER TABLE ZV_CFG RENAME COLUMN PREZER TO PREZER_X");
    mostrados = 0;
    QString outra = "NAO EXISTE";
    // The renamed column makes the preparation fail. EXPECT_THROW is used rather than ASSERT_THROW
    // so that the test goes on to the next line and the column gets its name back even when the
    // check fails.
    EXPECT_THROW(f->LocalizaGrade(outra), EAbort);
    Conexao()->ExecSQL("ALTER TABLE ZV_CFG RENAME COLUMN PREZER_X TO PREZER");
    EXPECT_EQ(mostrados, 0);
    EXPECT_EQ(Mostradas(), QStringList{"Não foi possível preparar os filtros|Erro|0"});
    EXPECT_EQ(outra, "NAO EXISTE");

    // The four-part key, without a window.
    QString fil = "x", cod = "y";
    // Values that no lookup would return, so the comparison below proves that all four parts were
    // written.
    int cor = -1, tam = -1;
    ASSERT_TRUE(f->ObtemChaveGrade("CP100-VM-P", fil, cod, cor, tam));
    EXPECT_EQ(QStringList({fil, cod, QString::number(cor), QString::number(tam)}), QStringList({"001", "005001", "2", "1"}));
    // `fil` is marked again and checked after both failing calls: a lookup without a match leaves
    // the caller's variable as it was.
    fil = "x";
    EXPECT_FALSE(f->ObtemChaveGrade("CP100", fil, cod, cor, tam)) << "a base reference has no key";
    EXPECT_FALSE(f->ObtemChaveGrade("  ", fil, cod, cor, tam));
    EXPECT_EQ(fil, "x");
}

// One long session with the dialog: a search by name, the stock and lot views following the
// current row, and the row returned by Enter. The later calls reuse the dialog on purpose, to see
// what it keeps between shows and what closing, a service flag and the cancel button undo.
TEST_F(AchaGrade, NomeDigitadoF4SaldoLotesEEnterDevolvem)
{
    Roteiro([](TfrmAchaGra& d) {
        EXPECT_EQ(d.focusWidget(), d.CheckBoxRef);
        // Typed in lower case and checked in upper case on the next line: the field converts while
        // typing.
        d.Digita("edGradeInicia", "camisa");
        EXPECT_EQ(d.edGradeInicia->text(), "CAMISA");
        d.Tecla(Qt::Key_F4);
        // Inactive items and the item priced only in another table are left out.
        ASSERT_EQ(Resultado(), QStringList({"CP100-AZ-M", "CP100-AZ-P", "CP100-VM-P"}));
        EXPECT_TRUE(d.Grade()->isEnabled());
        EXPECT_TRUE(d.btCancelar->isEnabled());
        EXPECT_EQ(d.Grade()->CamposMostrados().value(0).toUpper(), "REFPRO") << "no tick column outside ticking";
        EXPECT_EQ(dmAchaGra->qrDin_Grade->FieldByName("PRECOV").DisplayFormat.isEmpty(), false);

        // The stock of the current row, following the row.
        EscolheReferencia(d, "CP100-AZ-P");
        d.Clica("bt_MostraSaldo");
        ASSERT_TRUE(d.pn_Saldo->isVisible());
        TZQuery* saldo = dmAchaGra->qr_SaldoEstoque;
        ASSERT_TRUE(saldo->Active());
        // One record per branch, with one quantity column per stock kind, so a value is read by
        // looking up CODFIL and naming the column.
        EXPECT_EQ(saldo->RecordCount(), 2) << "branches 001 and 002";
        // One column per active stock kind: the main stock (0, where the demo's registered
        // purchases of this item entered 2 + 1 + 1 + 10) first, then the store's kind 1.
        EXPECT_EQ(saldo->Lookup({"CODFIL"}, {"001"}, "QTD1").toDouble(), 14);
        EXPECT_EQ(saldo->Lookup({"CODFIL"}, {"001"}, "QTD2").toDouble(), 12);
        EscolheReferencia(d, "CP100-AZ-M");
        // Nothing is clicked between the two checks. Moving from CP100-AZ-P to CP100-AZ-M must be
        // enough to take QTD2 from 12 to 7.
        EXPECT_EQ(saldo->Lookup({"CODFIL"}, {"001"}, "QTD2").toDouble(), 7);

        // The lots: only active ones with a positive balance while the tick is set.
        EscolheReferencia(d, "CP100-AZ-P");
        d.Clica("bt_MostraLote");
        ASSERT_TRUE(d.pLote->isVisible());
        TZQuery* lotes = d.freLotes1->qr_Lote;
        // Referencias serves here just to count the lot rows; the references themselves do not
        // matter.
        EXPECT_EQ(Referencias(lotes).size(), 1);
        EXPECT_EQ(lotes->FieldByName("NUMLOT").AsString(), "L-2026-01");
        TZQuery* saldos = d.freLotes1->qr_SaldoLote;
        QStringList linhas;
        // Each balance becomes one text, branch/kind/QTDEST/RESERV, so a whole row is compared at
        // once: "001/Loja/10/2" is branch 001, kind Loja, QTDEST 10 and RESERV 2.
        for (saldos->First(); !saldos->Eof(); saldos->Next())
            linhas << saldos->FieldByName("CODFIL").AsString() + "/" + saldos->FieldByName("DESMUL").AsString() + "/"
                    + QString::number(saldos->FieldByName("QTDEST").AsFloat()) + "/"
                    + QString::number(saldos->FieldByName("RESERV").AsFloat());
        EXPECT_EQ(linhas.size(), 3);
        EXPECT_TRUE(linhas.contains("001/Loja/10/2")) << linhas.join(' ').toStdString();
        EXPECT_TRUE(linhas.contains("002/Loja/5/0"));
        EXPECT_EQ(linhas.last().left(3), "002") << "ordered by branch";
        d.freLotes1->ck_SomenteSaldoPositivo->setChecked(false);
        EXPECT_EQ(lotes->RecordCount(), 2) << "the used-up lot, shown again without a new query";
        // Ticked again so that the next items are checked under the default filter, with used-up
        // lots hidden.
        d.freLotes1->ck_SomenteSaldoPositivo->setChecked(true);
        EscolheReferencia(d, "CP100-VM-P");
        EXPECT_TRUE(lotes->IsEmpty()) << "an item without lots shows two empty grids";
        EXPECT_TRUE(saldos->IsEmpty());
        EscolheReferencia(d, "CP100-AZ-M");
        EXPECT_EQ(lotes->FieldByName("NUMLOT").AsString(), "L-2026-M1");

        // Enter in the grid chooses the row.
        d.Tecla(Qt::Key_Return, "GridItens");
    });
    // "X" matches no item, which is what makes the dialog open. With a stored reference here the
    // call would answer directly and the script, with its checks, would never run.
    QString ref = "X";
    ASSERT_TRUE(f->LocalizaGrade(ref));
    // The answer is the row chosen last in the script, not the first row of the result or the one
    // whose stock was opened.
    EXPECT_EQ(ref, "CP100-AZ-M");
    EXPECT_FALSE(f->pn_Saldo->isVisible()) << "closing hides the views";
    EXPECT_FALSE(f->pLote->isVisible());

    // The next call shows the last result; OK before a new search returns the current row.
    Roteiro([](TfrmAchaGra& d) {
        // Three rows before any F4 in this show: the result of the previous call is still open,
        // and so is its typed name. OK may therefore answer without a new search.
        EXPECT_EQ(Resultado().size(), 3);
        EXPECT_EQ(d.edGradeInicia->text(), "CAMISA");
        EscolheReferencia(d, "CP100-VM-P");
        d.Clica("btOk");
    });
    ref = "X";
    ASSERT_TRUE(f->LocalizaGrade(ref));
    EXPECT_EQ(ref, "CP100-VM-P");

    // A service flag hides the other rows of the result at once; Esc keeps the caller's text.
    Roteiro([](TfrmAchaGra& d) {
        // The rows found by the earlier search are still in the query, but none of them carries
        // the flag "B", so the list looks empty without a new search.
        EXPECT_TRUE(dmAchaGra->qrDin_Grade->IsEmpty());
        d.Tecla(Qt::Key_Escape);
    });
    // Again a text that matches no item, and one that differs from the earlier "X", so the check
    // after Esc cannot pass on a leftover value.
    ref = "NADA";
    EXPECT_FALSE(f->LocalizaGrade(ref, "B"));
    EXPECT_EQ(ref, "NADA");

    // Cancel closes the result and the views.
    Roteiro([](TfrmAchaGra& d) {
        d.Digita("edGradeInicia", "CAMISA");
        d.Tecla(Qt::Key_F4);
        d.Clica("bt_MostraSaldo");
        d.Clica("btCancelar");
        // The cancel button is not Esc: it closes the query, hides the stock view and disables its
        // own button, while the dialog stays open. That is why the script still needs an Esc to
        // end.
        EXPECT_FALSE(dmAchaGra->qrDin_Grade->Active());
        EXPECT_FALSE(d.pn_Saldo->isVisible());
        EXPECT_FALSE(d.bt_MostraSaldo->isEnabled());
        EXPECT_FALSE(d.btCancelar->isEnabled());
        EXPECT_TRUE(d.isVisible());
        d.Tecla(Qt::Key_Escape);
    });
    ref = "X";
    // The result is ignored because the checks of this part sit in the script; the call is there
    // to show the dialog.
    f->LocalizaGrade(ref);
}

// SelecionaGrades opens the same dialog with a tick column and returns a list instead of one
// reference. The parts check the order of the list, the tick buttons, a cancelled choice with a
// supplier preset, and that a service flag from an earlier call does not leak into this mode.
TEST_F(AchaGrade, MarcacaoDevolveReferenciasEmOrdemDaGrade)
{
    Roteiro([](TfrmAchaGra& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa grade");
        d.Digita("edGradeInicia", "CAMISA");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(Resultado().size(), 3);
        EXPECT_TRUE(d.bt_MarcaTodos->isVisible());
        // The tick column is the field VIRTUAL and comes first here; in LocalizaGrade the first
        // column is REFPRO.
        EXPECT_EQ(d.Grade()->CamposMostrados().value(0).toUpper(), "VIRTUAL");
        EXPECT_EQ(d.Grade()->Colunas().value(0).titulo, "Selecionar");
        EXPECT_EQ(d.Grade()->model()->index(0, 0).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
        // Ticked bottom up: row 2 (CP100-VM-P), then row 0 (CP100-AZ-M). The list below comes back
        // as CP100-AZ-M, CP100-VM-P, so it follows the rows of the grid and not the order of
        // ticking.
        d.EscolheLinha(2);
        d.Tecla(Qt::Key_Space);
        d.EscolheLinha(0);
        d.Tecla(Qt::Key_Space);
        d.Tecla(Qt::Key_F12);
    });
    // An old entry shows that a confirmed choice replaces the list rather than adding to it. The
    // cancelled choice further down uses the same entry to show the opposite.
    QStringList lista{"antiga"};
    ASSERT_TRUE(f->SelecionaGrades(lista));
    EXPECT_EQ(lista, QStringList({"CP100-AZ-M", "CP100-VM-P"}));
    EXPECT_FALSE(dmAchaGra->qrDin_Grade->Active()) << "the result is closed after the dialog";
    // Ticking edits the rows of the result, so the table itself is counted to see that its three
    // items are still there.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_GRA WHERE REFPRO LIKE 'CP100%'").toInt(), 3);

    // The tick buttons, and a double click that ticks the row and confirms.
    Roteiro([](TfrmAchaGra& d) {
        // No name is typed: the field still holds CAMISA from the previous show, although the
        // result was closed.
        d.Tecla(Qt::Key_F4);
        // Three rows ticked, inverted to none, then row 1 ticked by Space. Enter confirms and must
        // leave that tick standing, so the list is CP100-AZ-P alone.
        d.Clica("bt_MarcaTodos");
        d.Clica("bt_InvSelecao");
        d.EscolheLinha(1);
        d.Tecla(Qt::Key_Space);
        d.Tecla(Qt::Key_Return, "GridItens");
    });
    lista = {"antiga"};
    ASSERT_TRUE(f->SelecionaGrades(lista));
    EXPECT_EQ(lista, QStringList({"CP100-AZ-P"}));

    // Cancel leaves the list; a supplier preset narrows the search to its items.
    Roteiro([](TfrmAchaGra& d) {
        EXPECT_TRUE(d.ckFornecedor->isChecked());
        EXPECT_EQ(d.edFilFor->currentData().toString(), "002");
        EXPECT_EQ(d.edCodFor->text(), "    12");
        // Without the supplier this prefix would also match the three CP100 items, whose names
        // begin with CAMISA. CB200 alone proves that the preset took part in the search.
        d.Digita("edGradeInicia", "CAMIS");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado(), QStringList({"CB200"}));
        // A row is ticked before Esc so that the unchanged list shows a discarded choice, not an
        // empty one.
        d.Tecla(Qt::Key_Space);
        d.Tecla(Qt::Key_Escape);
    });
    lista = {"antiga"};
    EXPECT_FALSE(f->SelecionaGrades(lista, false, false, "002", "    12"));
    EXPECT_EQ(lista, QStringList({"antiga"}));

    // Right after a direct answer with the flag "E", every service flag is listed again.
    QString ref = "SRV-AR";
    // This call answers without a window, so nothing is closed that could reset the flag "E". The
    // next call must drop it by itself.
    ASSERT_TRUE(f->LocalizaGrade(ref, "E"));
    Roteiro([](TfrmAchaGra& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa grade");
        // The supplier preset belonged to the previous call and must be gone as well.
        EXPECT_FALSE(d.ckFornecedor->isChecked());
        d.Marca("ckREFBAS");
        d.Digita("edREFBAS", "SV%");
        d.Tecla(Qt::Key_F4);
        // Both service items are listed although SRV-AR is the one flagged "E"; with the flag
        // still in force SRV-GAR would be missing.
        EXPECT_EQ(Resultado(), QStringList({"SRV-GAR", "SRV-AR"}));
        d.Tecla(Qt::Key_F12);
    });
    lista.clear();
    ASSERT_TRUE(f->SelecionaGrades(lista));
    EXPECT_TRUE(lista.isEmpty()) << "no row ticked still closes with OK";
}

// What F4 checks before it runs the statement. Each table row prepares one faulty panel and names
// the message, the field that gets the focus and the page brought to the front; the second part
// covers the question asked before a slow search.
TEST_F(AchaGrade, VerificacoesDaPesquisa)
{
    struct Caso {
        // Runs inside the shown dialog, before F4, on a panel that was just created.
        std::function<void(TfrmAchaGra&)> prepara;
        QString mensagem;  // "text|title|kind"; empty: the search runs
        // Object name of the widget that must have the focus after F4; empty when the case does
        // not check it.
        QString foco;
        // Index of the page of Fichario that must be in front after F4; -1 when the case does not
        // check it.
        int pagina;
    };
    const QString semCondicao =
        "Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa|Aviso|1";
    const QVector<Caso> casos = {
        {[](TfrmAchaGra& d) { d.Marca("CheckBoxRef"); }, "Entre com o código da referência|Erro|0", "edReferencia", 0},
        {[](TfrmAchaGra& d) { d.Marca("ckREFBAS"); }, "Entre com o código da referência básica|Erro|0", "edREFBAS", 0},
        {[](TfrmAchaGra& d) { d.Marca("ckREFEAN"); }, "Entre com o código da referência de venda|Erro|0", "edREFEAN", 0},
        {[](TfrmAchaGra& d) {
             // The reference ticks are exclusive, so the second one clears the first. The message
             // must ask for the supplier's reference, not for the grade reference.
             d.Marca("CheckBoxRef");
             d.Marca("ckREFFOR");
         },
         "Entre com o código da referência fornecedor|Erro|0", "edREFFOR", 0},
        {[](TfrmAchaGra& d) { d.Marca("CheckBoxProdutor"); }, "Entre com a Filial e o Produtor|Erro|0", "edMarcaFil", 1},
        {[](TfrmAchaGra& d) { d.Marca("ckFornecedor"); }, "Entre com a Filial e o Fornecedor|Erro|0", "edFilFor", 1},
        {[](TfrmAchaGra& d) {
             // An upper limit alone is refused: the range needs its first price even when the
             // second one is filled.
             d.Marca("ckPrecoVenda");
             d.Digita("edPrecoDe", "");
             d.Digita("edPrecoAte", "5,00");
         },
         "Informe o preço do venda inicial.|Aviso|1", "", -1},
        {[](TfrmAchaGra& d) {
             d.Marca("ckPrecoVenda");
             d.Digita("edPrecoDe", "10,00");
             d.Digita("edPrecoAte", "5,00");
             d.Tecla(Qt::Key_Tab);
         },
         "O preço do venda inicial não pode ser maior que o final.|Aviso|1", "", -1},
        {[](TfrmAchaGra&) {}, semCondicao, "CheckBoxRef", 0},
        {[](TfrmAchaGra& d) { d.edREFEAN->setText("  "); }, semCondicao, "CheckBoxRef", 0},
        // A reference tick with blanks is text: the other checks are skipped.
        {[](TfrmAchaGra& d) {
             // The single blank counts as a filled reference. The producer tick without branch and
             // code would normally give "Entre com a Filial e o Produtor", but here no message may
             // come and the search must run.
             d.Marca("ckREFFOR");
             d.Digita("edREFFOR", " ");
             d.Marca("CheckBoxProdutor");
         },
         "", "", -1},
    };
    for (int i = 0; i < casos.size(); ++i) {
        const Caso& c = casos[i];
        mensagens.clear();
        // A new dialog per case, because ticks and texts survive between shows and would mix the
        // cases. `f` is set again as the old object is gone.
        delete frmAchaGra;
        f = CriaFrmAchaGra();
        // Capturing `c` and `i` by reference is enough because LocalizaGrade below runs the script
        // within the same turn of the loop.
        Roteiro([&](TfrmAchaGra& d) {
            c.prepara(d);
            // Starts on the other page, so the page check proves that F4 changed it: a case
            // expecting page 0 starts on 1, the others start on 0.
            d.Fichario->setCurrentIndex(c.pagina == 0 ? 1 : 0);
            d.Tecla(Qt::Key_F4);
            EXPECT_EQ(Mostradas(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem}) << i;
            if (!c.foco.isEmpty()) {
                EXPECT_EQ(d.focusWidget() ? d.focusWidget()->objectName() : QString(), c.foco) << i;
            }
            if (c.pagina >= 0) {
                EXPECT_EQ(d.Fichario->currentIndex(), c.pagina) << i;
            }
            // Only a search that passed its checks opens the result (all the active items here).
            EXPECT_EQ(dmAchaGra->qrDin_Grade->Active(), c.mensagem.isEmpty()) << i;
        });
        // An empty text is no reference, so the dialog opens for each case.
        QString ref;
        f->LocalizaGrade(ref);
    }

    // The slow-search question: two letters with no panel filter; No keeps the last result.
    delete frmAchaGra;
    f = CriaFrmAchaGra();
    // The answer given to questions from here on. It is changed to idYes in the middle of the
    // script, when the slow search has to go through.
    resposta = idNo;
    Roteiro([this](TfrmAchaGra& d) {
        // A first search that is not slow gives the three rows that must survive the refused one.
        d.Digita("edGradeInicia", "CAMISA");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(Resultado().size(), 3);
        mensagens.clear();
        d.Digita("edGradeInicia", "CA");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Mostradas(), QStringList{"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?|Pesquisa grade|3"});
        EXPECT_EQ(Resultado().size(), 3) << "No leaves the previous result";
        mensagens.clear();
        d.Digita("edGradeInicia", "CAM");
        d.Tecla(Qt::Key_F4);
        EXPECT_TRUE(mensagens.isEmpty()) << "three letters are not slow";
        d.Digita("edGradeInicia", "CA");
        // The same two letters as before, now with a department. That filter makes the question
        // unnecessary and the result is larger than the refused one: CB200 joins the three CP100
        // items.
        d.Marca("CheckBoxDepto");
        d.EscolheItem("ComboDepto", "Alimentos");
        d.Tecla(Qt::Key_F4);
        EXPECT_TRUE(mensagens.isEmpty()) << "a department chosen";
        EXPECT_EQ(Resultado(), QStringList({"CP100-AZ-M", "CP100-AZ-P", "CP100-VM-P", "CB200"}));
        // Unticking the department clears it, so it no longer filters.
        d.Marca("CheckBoxDepto", false);
        EXPECT_EQ(d.ComboDepto->currentIndex(), -1);
        // Both texts now have two letters and no panel filter is left, so each of them asks its
        // own question.
        d.Digita("edEspeIni", "AL");
        resposta = idYes;
        d.Tecla(Qt::Key_F4);
        // The messages were last emptied before the search for CAM, and neither that search nor
        // the one with the department added any. Both entries therefore come from this F4.
        EXPECT_EQ(mensagens.size(), 2) << "asked for the name and for the long description";
        EXPECT_EQ(Resultado(), QStringList({"CP100-AZ-M", "CP100-AZ-P", "CP100-VM-P"}));
    });
    QString ref;
    f->LocalizaGrade(ref);
}

// How the filter panel reacts to its own ticks: which fields become enabled, hidden, emptied or
// focused, and what that means for the rows found. It is one script in one show, so every block
// starts from the state the previous one left.
TEST_F(AchaGrade, PainelDeFiltros)
{
    Roteiro([](TfrmAchaGra& d) {
        // The reference ticks are exclusive; reference mode hides the eight groups.
        d.Marca("CheckBoxRef");
        EXPECT_TRUE(d.edReferencia->isEnabled());
        EXPECT_FALSE(d.gbNome->isVisible());
        d.Marca("ckREFEAN");
        // Ticking the sale reference clears the grade reference, and the edit field of the cleared
        // tick is disabled with it.
        EXPECT_FALSE(d.CheckBoxRef->isChecked());
        EXPECT_FALSE(d.edReferencia->isEnabled());
        EXPECT_FALSE(d.gbNome->isVisible()) << "still hidden under the sale reference";
        EXPECT_EQ(d.focusWidget(), d.edREFEAN);
        d.Marca("ckREFEAN", false);
        EXPECT_TRUE(d.gbNome->isVisible());

        // A grade reference ticked with text leaves the name out of the statement.
        d.Digita("edGradeInicia", "CAPA");
        d.Marca("CheckBoxRef");
        // CAPA would not match this item, whose name begins with CAMISA, so finding it shows that
        // the name was left out. The lower case is accepted here, while the same text given
        // straight to LocalizaGrade finds no direct match.
        d.Digita("edReferencia", "cp100-az-p");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado(), QStringList({"CP100-AZ-P"}));

        // The base reference empties the texts and choices but leaves the ticks.
        d.Marca("CheckBoxRef", false);
        // A department, a text and the name from the block above are filled in, to see which of
        // them the base reference clears.
        d.Marca("CheckBoxDepto");
        d.EscolheItem("ComboDepto", "Bebidas");
        d.Digita("edMarIni", "POLO");
        d.Marca("ckREFBAS");
        EXPECT_TRUE(d.edGradeInicia->text().isEmpty());
        EXPECT_TRUE(d.edMarIni->text().isEmpty());
        EXPECT_EQ(d.ComboDepto->currentIndex(), -1);
        // The tick stays although its choice is gone. With no department chosen it does not
        // filter, which is why "C%" below finds items of every kind of name.
        EXPECT_TRUE(d.CheckBoxDepto->isChecked());
        d.Digita("edREFBAS", "C%");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado(), QStringList({"CP100-AZ-M", "CP100-AZ-P", "CP100-VM-P", "CB200", "CD'300"}));
        // The status picture of the items.
        d.Marca("ckAtivos", false);
        d.Tecla(Qt::Key_F4);
        // The position is taken from the full list because FiguraCelula expects a grid row.
        const int inativo = Referencias(dmAchaGra->qrDin_Grade, true).indexOf("CB200-X");
        ASSERT_GE(inativo, 0);
        EXPECT_EQ(d.Grade()->FiguraCelula(inativo, "SIGNAT"), 9);
        EXPECT_EQ(d.Grade()->FiguraCelula(0, "SIGNAT"), 50);
        d.Marca("ckAtivos");

        // The class ticks follow the configured names; the labels name the classes.
        EXPECT_TRUE(d.CheckBoxClasse[0]->isEnabled());
        EXPECT_FALSE(d.CheckBoxClasse[1]->isEnabled());
        EXPECT_EQ(d.DBTextClass[0]->text(), "Origem");
        // The array counts from 0 and the labels from 1, so index 3 carries the label of the
        // fourth class.
        EXPECT_EQ(d.DBTextClass[3]->text(), "4ª Classe");
        EXPECT_TRUE(d.ck_cla->text().startsWith("Classifica")) << "the configured name";

        // Producer and supplier codes typed are looked up right-aligned to six.
        d.Marca("ckREFBAS", false);
        d.Marca("CheckBoxProdutor");
        // EscolheItem picks by the text shown, while the branch code is kept as item data. The
        // text is therefore found through the code first.
        d.EscolheItem("edMarcaFil", d.edMarcaFil->itemText(d.edMarcaFil->findData("001")));
        d.Digita("ComboDlgMarca", "9");
        // Leaving the field is what starts the lookup: "9" becomes five blanks and the 9, and the
        // name label is filled from the record found.
        d.Tecla(Qt::Key_Tab, "ComboDlgMarca");
        EXPECT_EQ(d.ComboDlgMarca->text(), "     9");
        EXPECT_EQ(d.DBNOMMAR->text(), "JOAO");
        d.Marca("ckFornecedor");
        d.EscolheItem("edFilFor", d.edFilFor->itemText(d.edFilFor->findData("002")));
        d.Digita("edCodFor", "12");
        d.Tecla(Qt::Key_Tab, "edCodFor");
        EXPECT_EQ(d.edCodFor->text(), "    12");
        EXPECT_EQ(d.DBNOMCLI->text(), "JOAO PEDRO");
        // The supplier filter has to go before the search. Supplier 002/12 has CB200 and the
        // producer has the CP100 items, so both together would find nothing.
        d.Marca("ckFornecedor", false);
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado(), QStringList({"CP100-AZ-M", "CP100-AZ-P", "CP100-VM-P"})) << "the producer's items";
        d.Tecla(Qt::Key_Escape);
    });
    QString ref;
    EXPECT_FALSE(f->LocalizaGrade(ref));
}

// F6 from the grade dialog, first without the permission and then with it, followed by the
// similar-item dialog called on its own for an item that has none.
TEST_F(AchaGrade, SimilarComESemPermissao)
{
    const QString similar = "FrmAchaSimilar";
    Roteiro(
        [](TfrmAchaGra& d) {
            d.Digita("edGradeInicia", "CAMISA");
            d.Tecla(Qt::Key_F4);
            EscolheReferencia(d, "CP100-AZ-P");
            EXPECT_TRUE(d.btSimilar->isEnabled());
            // The button is enabled even without the permission; the refusal comes as a message
            // when the key is pressed, and the grade dialog stays open.
            d.Tecla(Qt::Key_F6);
            EXPECT_TRUE(d.isVisible());
            d.Tecla(Qt::Key_Escape);
        },
        [](TfrmAchaBase&) { ADD_FAILURE() << "no similar search without the permission"; });
    QString ref;
    EXPECT_FALSE(f->LocalizaGrade(ref));
    EXPECT_EQ(Mostradas(), QStringList{"Usuário sem permissão \"312 - Acessar produtos similares\"|Aviso Permissão|1"});

    // With the permission the similar item chosen is the dialog's answer.
    PermissoesSessao[311] = true;
    // Permission numbers count from 1 and the array from 0, so number 312 is stored at index 311.
    ASSERT_TRUE(TemPermissao(312));
    mensagens.clear();
    Roteiro(
        [](TfrmAchaGra& d) {
            // No search is typed: the rows of the previous call are still listed.
            EscolheReferencia(d, "CP100-AZ-P");
            d.Tecla(Qt::Key_F6);
        },
        [](TfrmAchaBase& s) {
            EXPECT_EQ(s.windowTitle(), "Pesquisa de Produtos Similares");
            TZQuery* q = s.Consulta();
            QStringList refs;
            for (int i = 0; i < q->RecordCount(); ++i)
                refs << q->ValorLinha(i, q->IndiceCampo("SIMREFPRO")).toString();
            // Sorted because the order of the similar items is not what this test checks.
            refs.sort();
            ASSERT_EQ(refs, QStringList({"CB200", "CP100-AZ-M"}));
            for (int i = 0; i < q->RecordCount(); ++i)
                if (q->ValorLinha(i, q->IndiceCampo("SIMREFPRO")).toString() == "CB200")
                    s.EscolheLinha(i);
            // One OK ends both dialogs: the similar item chosen becomes the answer of
            // LocalizaGrade, in place of CP100-AZ-P, the row it started from.
            s.Tecla(Qt::Key_F12);
        });
    ref.clear();
    ASSERT_TRUE(f->LocalizaGrade(ref));
    EXPECT_EQ(ref, "CB200");

    // An item without similar ones: an empty list, OK refused, Esc answers false.
    DefineRoteiroPesquisas([](TfrmAchaBase& s) {
        EXPECT_EQ(s.Consulta()->RecordCount(), 0);
        s.Tecla(Qt::Key_F12);
        EXPECT_TRUE(s.isVisible());
        s.Tecla(Qt::Key_Escape);
    });
    QString sim = "antes";
    // CB200 is listed as similar to CP100-AZ-P, yet its own list is empty, so this lookup does not
    // follow the relation backwards.
    EXPECT_FALSE(CriaFrmAchaSimilar()->LocalizaSimilar("CB200", sim));
    EXPECT_EQ(sim, "antes");
    EXPECT_EQ(Mostradas(), QStringList{"Nenhum item de grade foi selecionado|Erro|0"});
}

// The spelling tick and the sort order are written to the INI file when the dialog closes. The
// second half sends that file through the database and back, as a logout and a login would.
TEST_F(AchaGrade, GrafiaEOrdemVoltamNaProximaSessao)
{
    Roteiro([](TfrmAchaGra& d) {
        EXPECT_TRUE(d.ckGrafia->isChecked()) << "default";
        EXPECT_EQ(d.dbOrdenar->currentIndex(), 0);
        d.Marca("ckGrafia", false);
        d.dbOrdenar->setCurrentIndex(2);
        d.Digita("edGradeInicia", "CAMISA");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado(), QStringList({"CP100-VM-P", "CP100-AZ-P", "CP100-AZ-M"})) << "by division and size order";
        d.Tecla(Qt::Key_Escape);
    });
    QString ref;
    f->LocalizaGrade(ref);
    // Read after LocalizaGrade returned, since the values are saved on closing. The section name
    // carries the user's nickname, so users sharing one file keep separate settings.
    const TIniFile ini(ObtemArquivoIni());
    EXPECT_EQ(ini.ReadSectionValues("_frmAchaGraJOAOckGrafia"), QStringList({"Grafia=0", "Ordena=2"}));

    // A new session: the INI goes to the database at logout and comes back after the login.
    Conexao()->ExecSQL("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, CFGINI) VALUES ('001', '    77', 'JOAO', 'T')");
    QString erro;
    GravaIniBanco(ObtemArquivoIni(), "JOAO", "001", "    77", "VQ", erro, Conexao());
    ASSERT_EQ(erro, "");
    // With the file removed and the dialog deleted, neither can supply the old values; what comes
    // back must have been in the database.
    QFile::remove(ObtemArquivoIni());
    delete frmAchaGra;
    // Created before the file is restored below. The settings therefore have to be read when the
    // dialog is shown, not when it is created.
    f = CriaFrmAchaGra();
    {
        TIniFile novo(ObtemArquivoIni());
        LeIniBanco(novo, "JOAO", "001", "    77", "VQ", erro, Conexao());
    }
    Roteiro([](TfrmAchaGra& d) {
        EXPECT_FALSE(d.ckGrafia->isChecked());
        EXPECT_EQ(d.dbOrdenar->currentIndex(), 2);
    });
    f->LocalizaGrade(ref);
}

// A user can point to another user whose grid layout is used. User 82 (JOAO) points to user 81
// (MODELO) through FILINI and CODINI, and the grid must save its layout under MODELO.
TEST_F(AchaGrade, LayoutDaGradePeloModeloDoUsuario)
{
    Conexao()->ExecSQL("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU) VALUES ('001', '    81', 'MODELO')");
    Conexao()->ExecSQL("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, FILINI, CODINI) VALUES ('001', '    82', 'JOAO', '001', '    81')");
    // Both globals identify the logged-in user and must be set before the dialog looks for the
    // model.
    FilialUsuario = "001";
    CodigoUsuario = "    82";
    f->Grade()->IniAttributes.Enabled = true;
    f->Grade()->IniAttributes.FileName = ObtemArquivoIni();
    Roteiro([](TfrmAchaGra& d) {
        // On opening the section still has the user's own nickname; the search is what switches it
        // to the model's.
        EXPECT_EQ(d.Grade()->IniAttributes.SectionName, "_frmAchaGraGridItensJOAOFalse");
        d.Digita("edGradeInicia", "CAMISA");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(d.Grade()->IniAttributes.SectionName, "_frmAchaGraGridItensMODELOFalse");
        // A changed width gives the grid something to save when it closes.
        d.Grade()->DefineLarguraColuna("DESMAT", 44);
        d.Tecla(Qt::Key_Escape);
    });
    QString ref;
    f->LocalizaGrade(ref);
    const TIniFile ini(ObtemArquivoIni());
    EXPECT_TRUE(ini.SectionExists("_frmAchaGraGridItensMODELOFalse")) << "saved under the model's section";

    // No model: the user's own nickname; the lookup's failure is swallowed.
    EXPECT_EQ(dmAchaGra->ObtemUsuarioModelo("JOAO", "001", "    82"), "MODELO");
    EXPECT_EQ(dmAchaGra->ObtemUsuarioModelo("NINGUEM", "001", "x'"), "");
}

// ------------------------------------------------------------------ the statement

namespace {
// One filter and the references expected from it. The function changes a filter that has its
// default values, so a case names just what it is about.
struct CasoSql {
    const char* nome;
    std::function<void(TFiltroGrade&)> filtro;
    QStringList esperado;
};

// Fixture for the statement alone: it skips the dialog and its checks, fills a TFiltroGrade
// directly and runs what MontaSqlGrades builds.
class SqlGrades : public PesquisaTeste {
protected:
    // Returns the references in the order the server gave them, so a comparison covers the sorting
    // as well as the rows. The items of the purchase suggestion are left out.
    QStringList Roda(const TFiltroGrade& f)
    {
        TZQuery q(Conexao());
        {
            // The builder writes into the query's SQL and lives in its own block, so it is gone
            // before the query opens.
            TSqlAdd sql(q);
            MontaSqlGrades(sql, f);
        }
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            if (!ItemDaSugestaoDeCompra(q.FieldByName("REFPRO").AsString()))
                r << q.FieldByName("REFPRO").AsString();
        return r;
    }
};
} // namespace

// One table row per condition, run against the demo items. Several cases add a second condition to
// show how the two combine or which of them is ignored.
TEST_F(SqlGrades, CadaCondicaoNoServidor)
{
    const QStringList cp{"CP100-AZ-M", "CP100-AZ-P", "CP100-VM-P"};
    const QVector<CasoSql> casos = {
        {"nome inicia", [](TFiltroGrade& f) { f.nomeInicia = "CAMISA"; }, cp},
        {"nome e especificação juntos", [](TFiltroGrade& f) { f.nomeContem = "POLOALGODAO"; }, cp},
        {"nome com apóstrofo", [](TFiltroGrade& f) { f.nomeInicia = "CAPA D'A"; }, {"CD'300"}},
        {"apóstrofo que fecharia o texto", [](TFiltroGrade& f) { f.nomeContem = "' OR '1'='1"; }, {}},
        {"especificação inicia", [](TFiltroGrade& f) { f.espInicia = "malha"; }, {"CB200"}},
        {"especificação contém", [](TFiltroGrade& f) { f.espContem = "FRIA"; }, {"CB200"}},
        {"marca inicia", [](TFiltroGrade& f) { f.marcaInicia = "POLO"; }, cp},
        {"marca contém", [](TFiltroGrade& f) { f.marcaContem = "TREL"; }, {"CB200"}},
        {"divisão", [](TFiltroGrade& f) { f.divisao = "VERM"; }, {"CP100-VM-P"}},
        {"subdivisão", [](TFiltroGrade& f) {
             f.nomeInicia = "CAMISA";
             f.subdivisao = "M";
         }, {"CP100-AZ-M"}},
        {"referência de grade", [](TFiltroGrade& f) {
             // No name begins with XYZ. The item is still found because the grade reference
             // replaces the name condition.
             f.ref = true;
             f.referencia = "CP100-AZ-P";
             f.nomeInicia = "XYZ";
         }, {"CP100-AZ-P"}},
        {"referência básica parcial", [](TFiltroGrade& f) {
             // The percent sign is the user's own wildcard and is passed on as a pattern, so the
             // base reference may be partial.
             f.refBas = true;
             f.refBasica = "CP%";
         }, cp},
        {"referência de venda", [](TFiltroGrade& f) {
             f.refEan = true;
             f.refVenda = "7890000000017";
         }, {"CP100-AZ-P"}},
        {"referência de venda com apóstrofo", [](TFiltroGrade& f) {
             f.refEan = true;
             f.refVenda = "7892222'22";
         }, {"CD'300"}},
        {"referência do fornecedor", [](TFiltroGrade& f) {
             // Order 4 gives the rows by reference. Cases whose rows have different names use it
             // to get a list that is easy to keep up to date.
             f.refFor = true;
             f.refFornecedor = "FOR-CP%";
             f.ordem = 4;
         }, {"CP100-AZ-M", "CP100-AZ-P"}},
        {"referência do fornecedor e o fornecedor", [](TFiltroGrade& f) {
             // Both conditions apply together. The pattern finds CP100 items and supplier 002/12
             // has CB200, so nothing is left.
             f.refFor = true;
             f.refFornecedor = "FOR-CP%";
             f.fornecedor = true;
             f.filFor = "002";
             f.codFor = "    12";
         }, {}},
        {"fornecedor", [](TFiltroGrade& f) {
             f.fornecedor = true;
             f.filFor = "002";
             f.codFor = "    12";
         }, {"CB200"}},
        {"produtor", [](TFiltroGrade& f) {
             // Codes are compared as stored, right-aligned to six characters. The dialog does this
             // padding, so a filter filled by hand must bring it along.
             f.produtor = true;
             f.filMar = "001";
             f.codMar = "     9";
         }, cp},
        {"departamento", [](TFiltroGrade& f) {
             f.departamento = 1;
             f.ordem = 4;
         }, {"AC700", "CB200", "CP100-AZ-M", "CP100-AZ-P", "CP100-VM-P", "ETQ-FEIJAO"}},
        {"classe", [](TFiltroGrade& f) { f.classe[0] = 2; }, {"CB200"}},
        {"serviço com equipamento", [](TFiltroGrade& f) { f.servico = "E"; }, {"SRV-AR"}},
        {"sem serviços", [](TFiltroGrade& f) {
             // The pattern would match SRV-AR and SRV-GAR; excluding the services removes both.
             f.refBas = true;
             f.refBasica = "SV%";
             f.excluiServicos = true;
         }, {}},
        {"só serviços", [](TFiltroGrade& f) {
             f.refBas = true;
             f.refBasica = "%";
             f.somenteServicos = true;
             f.ordem = 4;
         }, {"SRV-AR", "SRV-GAR"}},
        {"desativados também", [](TFiltroGrade& f) {
             // Turning `ativos` off adds the inactive CB200-X to the active CB200; it does not
             // list the inactive items alone.
             f.refBas = true;
             f.refBasica = "CB200";
             f.ativos = false;
             f.ordem = 4;
         }, {"CB200", "CB200-X"}},
        {"produção própria", [](TFiltroGrade& f) {
             f.proprioTerceiro = true;
             f.origem = "P";
             f.ordem = 4;
         }, {"CP100-AZ-M", "CP100-AZ-P", "CP100-VM-P", "SRV-AR"}},
        {"produto controlado", [](TFiltroGrade& f) {
             f.lpc = true;
             f.codigoLpc = 1;
         }, {"AC700"}},
        {"classificação", [](TFiltroGrade& f) {
             f.classificacao = true;
             f.filCla = "001";
             f.seqCla = "         2";
         }, {"AC700"}},
        {"palavras ignorando a grafia", [](TFiltroGrade& f) { f.palavras = "ACUCAR"; }, {"AC700", "7893000870020"}},
        {"palavras como digitadas", [](TFiltroGrade& f) {
             f.palavras = "ACUCAR";
             f.grafia = false;
         }, {"7893000870020"}},  // the labels' demo sugar is written without accents
        {"palavras associadas", [](TFiltroGrade& f) { f.palavras = "adocante CRISTAL"; }, {"AC700"}},
        {"palavras com apóstrofo", [](TFiltroGrade& f) { f.palavras = "D'AGUA CHUVA"; }, {"CD'300"}},
        {"preço de venda", [](TFiltroGrade& f) {
             // The range is given twice, as typed and as numbers, and a case must fill both with
             // the same values.
             f.preco = true;
             f.precoDe = "80,00";
             f.precoAte = "90,00";
             f.valor1 = 80;
             f.valor2 = 90;
         }, {"CP100-AZ-P"}},
        {"ordem por referência básica e divisão", [](TFiltroGrade& f) {
             f.refBas = true;
             f.refBasica = "C%";
             f.ordem = 1;
         }, {"CB200", "CD'300", "CP100-AZ-M", "CP100-AZ-P", "CP100-VM-P"}},
        {"ordem por referência básica e ordem da divisão", [](TFiltroGrade& f) {
             // The three items share one base reference, so the division order decides: here
             // CP100-VM-P comes before the AZ items, while order 1 puts it last.
             f.refBas = true;
             f.refBasica = "CP%";
             f.ordem = 3;
         }, {"CP100-VM-P", "CP100-AZ-P", "CP100-AZ-M"}},
        // The auxiliary item and an item without a price in the configured table never show.
        {"nunca o item auxiliar", [](TFiltroGrade& f) {
             // The pattern matches every reference, so this is the full list of active, priced
             // items. A new demo item of that kind must be added here or to
             // ItemDaSugestaoDeCompra, or this case fails.
             f.refBas = true;
             f.refBasica = "%";
             f.ordem = 4;
         }, {"7893000870020", "AC700", "BT992-M38", "BT992-M39", "BT992-P38", "BT992-P39", "CB200", "CD'300",
            "CP100-AZ-M", "CP100-AZ-P", "CP100-VM-P", "ETQ-CAFE", "ETQ-FEIJAO", "ETQ-LEITE", "PC6", "PF6", "RC857",
            "RC858", "RC859", "RC860", "RC861", "RC862",
            "SLDEST-CAN-UN", "SLDEST-KIT", "SLDEST-LAP-CX", "SLDEST-LAP-UN", "SLDEST-REG-M", "SLDEST-REG-P",
            "SLDGRA-CAM-AZ-GG", "SLDGRA-CAM-AZ-P", "SLDGRA-CAM-VD-P", "SLDGRA-CX-6", "SRV-AR", "SRV-GAR"}},
    };
    for (const CasoSql& c : casos) {
        // A new filter for each case, so no condition carries over to the next.
        TFiltroGrade f;
        c.filtro(f);
        EXPECT_EQ(Roda(f), c.esperado) << c.nome;
    }
}

// Compares lines of the statement instead of running it, since one test server cannot run the
// forms of both databases. The filter's tipoBanco decides which form is built.
TEST_F(SqlGrades, TextoDoComandoNosDoisBancos)
{
    TFiltroGrade f;
    // The apostrophe must appear doubled inside the literal: X'Y becomes 'X''Y'. With `grafia` off
    // the first argument of produtos_nomes is 0.
    f.palavras = "X'Y";
    f.grafia = false;
    f.excluiServicos = true;
    f.tipoBanco = 0;
    TZQuery q(Conexao());
    TSqlAdd sql(q);
    MontaSqlGrades(sql, f);
    // A copy of the lines, taken before the second statement is built into the same query.
    const QStringList linhas = q.SQL().Lines();
    EXPECT_TRUE(linhas.contains("(select filmat,codmat,codcor,codtam from table (produtos_nomes(0,'X''Y')))"));
    EXPECT_TRUE(linhas.contains("AND IPR.TIPPRO <> '1'"));
    EXPECT_TRUE(linhas.contains("CROSS JOIN ZV_CFG CFG"));
    EXPECT_EQ(linhas.last(), "ORDER BY IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB");
    EXPECT_FALSE(linhas.join('\n').contains("ZV_PXF")) << "joins only when a filter needs them";
    // The same filter is reused with the other database type, which drops the "table (...)" around
    // the function call. excluiServicos is still set, and the line for services alone must appear
    // even so.
    f.tipoBanco = 1;
    f.somenteServicos = true;
    TSqlAdd pg(q);
    MontaSqlGrades(pg, f);
    EXPECT_TRUE(q.SQL().Lines().contains("(select filmat,codmat,codcor,codtam from produtos_nomes(0,'X''Y'))"));
    EXPECT_TRUE(q.SQL().Lines().contains("AND IPR.TIPPRO =  '1'"));
}

// The classification search has the same two ways as the grade search, a direct match or a dialog,
// but it returns through its two parameters and has no result value to test.
TEST_F(AchaGrade, ClassificacaoEncontradaOuEscolhida)
{
    Tfrmlccla* c = CriaFrmlccla();
    int mostrado = 0;
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        ++mostrado;
        // Just the fixed beginning of the caption, 15 characters, is compared.
        EXPECT_EQ(d.windowTitle().left(15), "Localização de ");
        d.Digita("ed_descla", "vest");
        d.Tecla(Qt::Key_F4);
        // Lower case finds upper case; the inactive one is never listed.
        ASSERT_EQ(d.Consulta()->RecordCount(), 1);
        EXPECT_EQ(d.Consulta()->FieldByName("DESCLA").AsString(), "VESTUARIO");
        d.reject();  // the window's close button: the current row still goes back
    });
    // Each part is passed by reference and comes back in stored form: "1" goes in and the padded
    // key of the row found comes out.
    QString fil = "001", seq = "1";  // not padded: not found
    c->LocalizaClassificacao(fil, seq);
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(fil + "|" + seq, "001|         1");
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_FALSE(dmlccla->qr_cla->Active()) << "every close closes the list";

    // A key that exists comes back as stored, without a window.
    mostrado = 0;
    fil = "001";
    seq = "         2";
    c->LocalizaClassificacao(fil, seq);
    EXPECT_EQ(mostrado, 0);
    EXPECT_EQ(seq, "         2");

    // Closed before any search: two empty texts and the no-choice message while closing;
    // OK without a choice shows it too and empties the list.
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        d.Tecla(Qt::Key_F12);
        EXPECT_TRUE(d.isVisible());
        d.Tecla(Qt::Key_Escape);
    });
    // Neither part is a stored key, so the dialog opens. Both must come back empty, which tells a
    // caller that nothing was chosen.
    fil = "x'";
    seq = "";
    c->LocalizaClassificacao(fil, seq);
    EXPECT_EQ(fil + seq, "");
    // Two equal messages: the first from F12 with nothing chosen, the second from closing with
    // Esc.
    EXPECT_EQ(Mostradas(), QStringList({"Nenhuma Classificação foi selecionada|Erro|0",
                                        "Nenhuma Classificação foi selecionada|Erro|0"}));
    // This test created the dialog and TearDown does not know it, so it is deleted here.
    delete frmlccla;
}

// The lot panel used without the grade dialog, first with an item that has a lot and then with a
// query that cannot open.
TEST_F(AchaGrade, QuadroDeLotesQueNaoAbreAvisaEAborta)
{
    TfreLotes quadro;
    // The four-part key of CP100-AZ-M: branch, item, colour 1 and size 2. It leads to the same lot
    // L-2026-M1 that the dialog shows for that item.
    quadro.MostraLotes("001", "005001", "1", "2");
    EXPECT_EQ(quadro.qr_Lote->FieldByName("NUMLOT").AsString(), "L-2026-M1");
    EXPECT_FALSE(quadro.qr_Lote->FieldByName("VIRTUAL").Visible) << "the tick column is hidden";
    EXPECT_TRUE(quadro.qr_Lote->FieldByName("NUMLOT").ReadOnly);
    EXPECT_EQ(quadro.qr_SaldoLote->RecordCount(), 1);

    Conexao()->ExecSQL("ALTER TABLE ZV_LOT RENAME COLUMN LOTATI TO LOTATI_X");
    // As EXPECT_THROW does not stop the test, the next line gives the column its name back in
    // every outcome.
    EXPECT_THROW(quadro.MostraLotes("001", "005001", "1", "1"), EAbort);
    Conexao()->ExecSQL("ALTER TABLE ZV_LOT RENAME COLUMN LOTATI_X TO LOTATI");
    // ASSERT, because the lines below read the first message and need it to exist.
    ASSERT_EQ(mensagens.size(), 1);
    // Just the beginning is compared, as the error text that follows it comes from outside the
    // panel.
    EXPECT_TRUE(mensagens[0].mensagem.startsWith("Não foi possível abrir a consulta. Erro: ")) << mensagens[0].mensagem.toStdString();
    EXPECT_EQ(mensagens[0].titulo, "Erro");
}
