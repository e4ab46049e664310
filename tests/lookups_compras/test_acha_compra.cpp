// The purchase search driven as a person uses it (ticks, typed boxes, F4, rows chosen,
// Space, F10, F12, Esc) through the script seam of the search dialogs, against the demo
// purchases; the reads without the dialog; the statement's filters on the real server.
#include "../lookups/PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVDLCCOM.h"
#include "ZVFLCCOM.h"
#include "ZVFLCPAR.h"
#include "ZVTesteDatas.h"
#include "ZVUDataSetModel.h"
#include "ZVUSQLAD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Runs the purchase search against a live database, mostly through its dialog and partly through
// the reads that need none. A test first hands Roteiro a lambda that plays the user, then calls an
// entry of f; the lambda runs while that call waits on the dialog, and the test checks what comes
// back through the reference arguments. Both sides meet in the global dmAchaCom, whose query fills
// the grid and is read back by Resultado as short keys such as 001/4. The last test leaves the
// dialog out and runs the built statement on its own query.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
// Holds the dialog under test, the server's date and a count of purchase dialogs shown. GoogleTest
// builds a new fixture for each test, so the count starts at zero; a test that checks it after
// several calls has to reset it.
class AchaCompra : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        // The date comes from the server, not from the local clock, so that hoje and the session
        // period agree with the dates the statements see even when the two clocks differ.
        hoje = Valor("SELECT CAST(CURRENT_DATE AS DATE)").toDate();
        DataInicialPeriodo = QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0));
        DataFinalPeriodo = QDateTime(hoje, QTime(0, 0));
        f = CriaFrmAchaCom();
    }
    void TearDown() override
    {
        // The form goes before the data module whose query feeds its grid, and both before the
        // base tear-down, the reverse of SetUp. A pointer that is still null is harmless to
        // delete.
        delete frmAchaCom;
        delete dmAchaCom;
        delete frmAchaPar;
        PesquisaTeste::TearDown();
    }
    void Roteiro(std::function<void(TfrmAchaCom&)> r)
    {
        // The stored script keeps its own copy of r plus the fixture pointer. A search dialog
        // other than the purchase one is rejected at once, so an auxiliary search opened on the
        // way cannot leave the test waiting. With an empty r the dialog is counted but nothing is
        // done in it.
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            if (auto* p = qobject_cast<TfrmAchaCom*>(&d)) {
                ++mostrados;
                if (r)
                    r(*p);
            } else {
                d.reject();
            }
        });
    }
    // "branch/sequence" of the rows seen, in grid order.
    static QStringList Resultado()
    {
        QStringList r;
        TZQuery* q = dmAchaCom->qrDin_Compra;
        if (!q->Active())
            return r;
        // Rows are read by index because walking with First and Next would move the current row,
        // which is the one OK would return. The stored sequence is padded, so nine spaces and a 1
        // become 001/1.
        for (int i = 0; i < q->RecordCount(); ++i)
            r << q->ValorLinha(i, q->IndiceCampo("CODFIL")).toString() + "/" +
                     q->ValorLinha(i, q->IndiceCampo("SEQUEN")).toString().trimmed();
        return r;
    }
    // The same, sorted (rows of one note may come in any order).
    static QStringList Ordenado(QStringList l)
    {
        // The list is a copy, so the caller's one keeps the grid order. Keys compare as text:
        // 001/8701 comes before 002/1, and would also come before 001/9.
        l.sort();
        return l;
    }
    static void Escolhe(TfrmAchaBase& d, const QString& chave)
    {
        const int linha = Resultado().indexOf(chave);
        // indexOf gives -1 for a key that is not listed. ASSERT returns only from this helper, so
        // the test is marked as failed but the calling script goes on with whatever row was
        // current.
        ASSERT_GE(linha, 0) << chave.toStdString();
        d.EscolheLinha(linha);
    }
    static void Situacoes(TfrmAchaCom& d, bool q, bool a, bool dv)
    {
        d.Marca("CheckBoxEnt", q);
        d.Marca("CheckBoxAbe", a);
        d.Marca("CheckBoxCan", dv);
    }
    QDate hoje;
    TfrmAchaCom* f = nullptr;
    int mostrados = 0;
};
} // namespace

TEST_F(AchaCompra, LeiturasSemJanela)
{
    Roteiro([](TfrmAchaCom& d) { d.Tecla(Qt::Key_Escape); });
    struct Caso {
        const char *fil, *seq;
        bool existe;
    };
    // The two accepted keys are written at the full stored width of ten. The last one has quotes
    // that would make the condition true if it went into the statement unescaped; it must be
    // compared as one value and find nothing.
    const Caso casos[] = {
        {"001", "         1", true},
        {"002", "         1", true},
        {"001", "1", false},           // never padded
        {"   ", "          ", false},  // blank key: the dialog
        {"001", "X' OR '1'='1", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.seq);
        mostrados = 0;
        // Fresh copies, because LocalizaCompra takes them by reference; the check below expects
        // the sequence unchanged both when the key exists and when the dialog was cancelled.
        QString fil = c.fil, seq = c.seq;
        EXPECT_EQ(f->LocalizaCompra(fil, seq), c.existe);
        EXPECT_EQ(mostrados, c.existe ? 0 : 1);
        EXPECT_EQ(seq, QString::fromLatin1(c.seq));
    }

    // Distinct letters show whether a failed read wrote to one of the five outputs. Neither the
    // blank sequence nor the unknown 99 may touch them.
    QString filfor = "a", codfor = "b", codser = "c", subser = "d", numnot = "e";
    EXPECT_FALSE(f->ObtemDadosCompra("001", "  ", filfor, codfor, codser, subser, numnot));
    EXPECT_FALSE(f->ObtemDadosCompra("001", "        99", filfor, codfor, codser, subser, numnot));
    EXPECT_EQ(QStringList({filfor, codfor, codser, subser, numnot}), QStringList({"a", "b", "c", "d", "e"}));
    ASSERT_TRUE(f->ObtemDadosCompra("001", "         3", filfor, codfor, codser, subser, numnot));
    EXPECT_EQ(QStringList({filfor, codfor, codser, subser, numnot}),
              QStringList({"001", "     8", "1", "  2", "     1003"}));

    QString fil = "x", seq = "y";
    EXPECT_FALSE(f->ObtemCompraPorChave("  ", fil, seq));
    EXPECT_FALSE(f->ObtemCompraPorChave("3526'", fil, seq));
    EXPECT_EQ(fil + seq, "xy");
    ASSERT_TRUE(f->ObtemCompraPorChave("35261211222333000181550010000010011000010010", fil, seq));
    EXPECT_EQ(fil + seq, "001         1");
    EXPECT_FALSE(dmAchaCom->qrDin_Compra->Active());
}

TEST_F(AchaCompra, PesquisaDatasSituacoesENotaIdentificada)
{
    Roteiro([this](TfrmAchaCom& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa compra");
        EXPECT_EQ(d.edInicial->date(), DataInicialPeriodo.date());
        EXPECT_FALSE(d.btNovo->isVisible());
        EXPECT_EQ(d.ComboFilial->currentData().toString(), "001") << "the session's branch";
        EXPECT_EQ(d.edFINNFE->currentData().toString(), "1");

        // The period limits the list; the old purchase of note 900 is outside it.
        d.Tecla(Qt::Key_F4);
        const QStringList todas = Resultado();
        // Sequence 7 of branch 001 is the one missing here. It turns up further down, once its
        // note is fully identified.
        EXPECT_EQ(Ordenado(todas), QStringList({"001/1", "001/2", "001/3", "001/4", "001/5", "001/6", "001/8701", "001/8702",
                                                 "002/1"}));
        EXPECT_EQ(todas.last(), "002/1") << "ordered by branch first";

        // Situations: only returned purchases; none ticked lists every situation.
        Situacoes(d, false, false, true);
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Ordenado(Resultado()), QStringList({"001/2", "001/3"}));
        Situacoes(d, false, false, false);
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Resultado().size(), 9);

        // Pictures: freight document 29, paid 50, returned 9, open 24.
        TZGrade* g = d.Grade();
        EXPECT_EQ(g->FiguraCelula(Resultado().indexOf("001/5"), "FLGEST"), 29);
        EXPECT_EQ(g->FiguraCelula(Resultado().indexOf("001/1"), "FLGEST"), 50);
        EXPECT_EQ(g->FiguraCelula(Resultado().indexOf("001/2"), "FLGEST"), 9);
        EXPECT_EQ(g->FiguraCelula(Resultado().indexOf("001/4"), "FLGEST"), 24);
        // Freight cells of a purchase without a freight document are hatched.
        int coluna = -1;
        TZQuery* q = dmAchaCom->qrDin_Compra;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (g->Modelo()->CampoDaColuna(c) == q->IndiceCampo("TRANOMCLI"))
                coluna = c;
        ASSERT_GE(coluna, 0);
        // A cell for which the model gives no background converts to a default QBrush, whose style
        // is NoBrush, so it counts as not hatched.
        auto pincel = [&](const QString& chave) {
            return g->model()->data(g->model()->index(Resultado().indexOf(chave), coluna), Qt::BackgroundRole).value<QBrush>().style();
        };
        EXPECT_EQ(pincel("001/1"), Qt::TexturePattern);
        EXPECT_NE(pincel("001/5"), Qt::TexturePattern);

        // Dates.
        mensagens.clear();
        d.DefineData("edFinal", hoje.addDays(1));
        d.Tecla(Qt::Key_F4);
        // The final date has to return to today before the start moves to tomorrow. With both at
        // tomorrow the start would not lie after the end, and the second box could not appear.
        d.DefineData("edFinal", hoje);
        d.DefineData("edInicial", hoje.addDays(1));
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Mostradas(), QStringList({"Data final não pode ser maior que a de hoje|Erro|0",
                                            "Data inicial não pode ser maior que a data final|Erro|0"}));
        d.DefineData("edInicial", hoje);
        // Erased and typed as a person does: the blank date takes the digits from the day on.
        ZVControles::ApagaData(d.edInicial);
        EXPECT_EQ(d.edInicial->date(), d.edInicial->minimumDate()) << "blank";
        ZVControles::DigitaData(d.edInicial, hoje.addDays(-3).toString("ddMMyyyy"));
        EXPECT_EQ(d.edInicial->date(), hoje.addDays(-3));
        d.DefineData("edInicial", hoje);

        // A fully identified note: neither situation nor period; the subseries plays no part.
        Situacoes(d, false, false, true);
        // The returned-only tick and a period of just today are still in force here, and purchase
        // 7 lies outside that period. It must be found all the same, since supplier, series and
        // number together name one note.
        d.Marca("CheckBoxFor");
        d.EscolheItem("edForFil", "001 (Matriz)");
        d.Digita("ComboDlgFor", "8");
        d.Tecla(Qt::Key_Tab, "ComboDlgFor");
        EXPECT_EQ(d.ComboDlgFor->text(), "     8") << "right-aligned to 6";
        EXPECT_FALSE(d.DBNOMFOR->text().isEmpty());
        d.Marca("ckDocumento");
        d.Digita("edNroSerie", "1");
        d.Digita("edNroNota", "900");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(d.edNroNota->text(), "      900");
        EXPECT_EQ(Resultado(), QStringList{"001/7"});

        // Nothing found, then OK.
        mensagens.clear();
        d.Digita("edNroNota", "777");
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_F12);
        EXPECT_EQ(Mostradas(), QStringList({"Nenhuma compra satisfaz a condição|Erro|0",
                                            "Nenhuma compra foi selecionada|Erro|0"}));
        EXPECT_TRUE(d.isVisible());

        d.Digita("edNroNota", "1003");
        d.Digita("edSubserie", "2");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(d.edSubserie->text(), "  2");
        EXPECT_EQ(Ordenado(Resultado()), QStringList({"001/3", "001/4"}));
        Escolhe(d, "001/4");
        d.Tecla(Qt::Key_F12);
    });
    QString fil, seq;
    ASSERT_TRUE(f->LocalizaCompra(fil, seq));
    EXPECT_EQ(fil + seq, "001         4");
    EXPECT_EQ(DataFinalPeriodo.date(), hoje) << "the dates go back to the session";
}

TEST_F(AchaCompra, SelecaoMultiplaSoDeCompraSelecionavel)
{
    Roteiro([this](TfrmAchaCom& d) {
        EXPECT_TRUE(d.MultiplaSelecao());
        d.Tecla(Qt::Key_F4);
        // No freight note, no complementary note.
        ASSERT_EQ(Ordenado(Resultado()), QStringList({"001/1", "001/2", "001/3", "001/4", "001/5"}));
        EXPECT_TRUE(d.chkMostraTodos->isVisible());
        EXPECT_EQ(d.Grade()->ColunasFixas(), 2);
        d.Clica("bt_MarcaTodos");
        // Returned and freight-attached purchases refuse the tick, also through Space.
        Escolhe(d, "001/2");
        d.Tecla(Qt::Key_Space);
        Escolhe(d, "001/4");
        // Space toggles. Purchase 4 got its tick from bt_MarcaTodos and loses it here, while 001/2
        // never had one and refuses it, so only 001/1 remains marked. The Space after the list is
        // shortened ticks 001/4 again, which is why both come back.
        d.Tecla(Qt::Key_Space);
        TZQuery* q = dmAchaCom->qrDin_Compra;
        QStringList marcadas;
        for (int i = 0; i < q->RecordCount(); ++i)
            if (q->ValorLinha(i, q->IndiceCampo("VIRTUAL")).toString() == "T")
                marcadas << Resultado().value(i);
        EXPECT_EQ(marcadas, QStringList({"001/1"}));
        // Only the selectable rows while "Visualizar todos os itens" is off.
        d.Marca("chkMostraTodos", false);
        EXPECT_EQ(Ordenado(Resultado()), QStringList({"001/1", "001/4"}));
        Escolhe(d, "001/4");
        d.Tecla(Qt::Key_Space);
        d.Tecla(Qt::Key_F12);
    });
    QStringList lista{"antiga"};
    ASSERT_TRUE(f->SelecionaCompras(lista, false));
    lista.sort();
    EXPECT_EQ(lista, QStringList({"001         1", "001         4"}));
    EXPECT_FALSE(f->MultiplaSelecao());

    // Nothing ticked: OK gives an empty list.
    Roteiro([](TfrmAchaCom& d) {
        d.Marca("chkMostraTodos", true);
        d.Tecla(Qt::Key_F4);
        // In ticking mode OK without a tick is an answer, true with an empty list, unlike the
        // refusal a single search gives when it has no row.
        d.Tecla(Qt::Key_F12);
    });
    ASSERT_TRUE(f->SelecionaCompras(lista, true));
    EXPECT_TRUE(lista.isEmpty());
}

TEST_F(AchaCompra, NotaCanceladaNovoEReprocessada)
{
    // Note 1002 (null subseries) was cancelled and never reprocessed: Novo ends the dialog.
    Roteiro([](TfrmAchaCom& d) {
        EXPECT_TRUE(d.lbNotaCancelada->isVisible());
        EXPECT_FALSE(d.pnFiltrosCompra->isVisible());
        EXPECT_TRUE(d.btNovo->isVisible());
        EXPECT_FALSE(d.btPesquisar->isVisible());
        // The rows are there without F4, so this entry searches by itself from the note passed in;
        // the filters and the search button stay hidden.
        ASSERT_EQ(Resultado(), QStringList{"001/2"});
        EXPECT_TRUE(d.btNovo->isEnabled());
        d.Tecla(Qt::Key_F10);
    });
    QString fil = "001", seq = "         2", filfor = "001", codfor = "     8", codser = "1", subser, numnot = "     1002";
    // True here does not mean that a purchase was chosen: Novo reports through ReprocessaNota and
    // empties the key, so a caller must look at the flag first.
    ASSERT_TRUE(f->LocalizaCompraNota(fil, seq, filfor, codfor, codser, subser, numnot));
    EXPECT_TRUE(f->ReprocessaNota);
    EXPECT_TRUE((fil + seq).isEmpty());
    EXPECT_FALSE(f->ModoNotaCancelada());

    // Note 1003 already has a live purchase: Novo refuses; the live one is chosen.
    mensagens.clear();
    Roteiro([this](TfrmAchaCom& d) {
        ASSERT_EQ(Ordenado(Resultado()), QStringList({"001/3", "001/4"}));
        Escolhe(d, "001/4");
        EXPECT_FALSE(d.btNovo->isEnabled()) << "only on a returned purchase";
        Escolhe(d, "001/3");
        // 001/3 is returned, so the button is enabled, but 001/4 is a live purchase of the same
        // note and blocks a second one. The refusal must close its lookup query and leave the
        // dialog open.
        d.Clica("btNovo");
        EXPECT_EQ(Mostradas(), QStringList{"Este documento já foi reprocessado.|Aviso!|2"});
        EXPECT_FALSE(d.dm->qrDin_BuscaCompra->Active());
        EXPECT_TRUE(d.isVisible());
        Escolhe(d, "001/4");
        d.Tecla(Qt::Key_F12);
    });
    fil.clear();
    seq.clear();
    codser = "1";
    subser = "  2";
    numnot = "     1003";
    ASSERT_TRUE(f->LocalizaCompraNota(fil, seq, filfor, codfor, codser, subser, numnot));
    // The previous call left the flag at true. It has to be cleared on this one, or a caller would
    // take the chosen purchase for a request to reprocess.
    EXPECT_FALSE(f->ReprocessaNota);
    EXPECT_EQ(fil + seq, "001         4");
    EXPECT_EQ(numnot, "     1003");
    EXPECT_FALSE(f->ModoNotaCancelada());

    // The next plain call shows the filters again.
    Roteiro([](TfrmAchaCom& d) {
        EXPECT_TRUE(d.pnFiltrosCompra->isVisible());
        EXPECT_TRUE(d.edNroNota->text().isEmpty());
        d.Tecla(Qt::Key_Escape);
    });
    fil.clear();
    seq.clear();
    EXPECT_FALSE(f->LocalizaCompra(fil, seq));
}

TEST_F(AchaCompra, FornecedorEFinalidadeTravados)
{
    Roteiro([](TfrmAchaCom& d) {
        EXPECT_TRUE(d.CheckBoxFor->isChecked());
        EXPECT_FALSE(d.CheckBoxFor->isEnabled());
        EXPECT_FALSE(d.ComboDlgFor->isEnabled());
        EXPECT_EQ(d.ComboDlgFor->text(), "    12");
        EXPECT_EQ(d.edFINNFE->currentData().toString(), "2");
        d.Tecla(Qt::Key_F4);
        ASSERT_EQ(Resultado(), QStringList{"001/6"});
        d.Tecla(Qt::Key_F12);
    });
    QString fil, seq;
    ASSERT_TRUE(f->LocalizaCompraFornecedor(fil, seq, "002", "    12", "2"));
    EXPECT_EQ(fil + seq, "001         6");
    EXPECT_TRUE(f->CheckBoxFor->isEnabled());
    // Only the lock on the supplier tick is lifted; the ticks of supplier and purpose themselves
    // stay from this call.
    EXPECT_TRUE(f->CheckBoxFor->isChecked());
    EXPECT_TRUE(f->ckFinalidade->isChecked());
    EXPECT_FALSE(f->ComboDlgFor->isEnabled()) << "until the tick is toggled";

    // A purpose that no purchase has.
    fil.clear();
    seq.clear();
    Roteiro([](TfrmAchaCom& d) {
        d.Tecla(Qt::Key_F4);
        EXPECT_TRUE(Resultado().isEmpty());
        d.Tecla(Qt::Key_Escape);
    });
    EXPECT_FALSE(f->LocalizaCompraFornecedor(fil, seq, "002", "    12", "4"));
}

TEST_F(AchaCompra, FiltrosNoServidor)
{
    struct Caso {
        const char* nome;
        std::function<void(TFiltroCompra&)> prepara;
        QStringList chaves;
    };
    // Each case changes only the filters it needs; the rest keep the struct's defaults and the
    // period of this month. The quoted series must find nothing rather than break the statement.
    const QVector<Caso> casos = {
        {"filial 002", [](TFiltroCompra& p) { p.filial = true; p.codFilial = "002"; }, {"002/1"}},
        {"sem complementar", [](TFiltroCompra& p) { p.admiteComplementar = false; p.filial = true; p.codFilial = "001"; },
         {"001/1", "001/2", "001/3", "001/4", "001/5", "001/8701", "001/8702"}},
        // A purchase without a purpose counts as '0'.
        {"finalidade 0", [](TFiltroCompra& p) { p.finalidade = true; p.finNFe = "0"; }, {"002/1"}},
        {"ordem por documento", [](TFiltroCompra& p) { p.ordenacao = 1; p.documento = true; p.numero = "     1003"; },
         {"001/3", "001/4"}},
        {"série com aspas", [](TFiltroCompra& p) { p.documento = true; p.serie = "1'"; }, {}},
    };
    TZQuery q(Conexao());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TFiltroCompra p;
        p.inicial = QDate(hoje.year(), hoje.month(), 1);
        p.final = hoje;
        c.prepara(p);
        TSqlAdd sql(q);
        MontaSqlCompras(sql, p);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName("CODFIL").AsString() + "/" + q.FieldByName("SEQUEN").AsString().trimmed();
        q.Close();
        // For a negative ordenacao the keys are sorted before comparing. With ordenacao 1 the
        // server's own order is compared as it comes, 001/3 before 001/4.
        if (p.ordenacao < 0)
            r.sort();
        EXPECT_EQ(r, c.chaves);
    }
}
