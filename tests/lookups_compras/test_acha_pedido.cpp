// The purchase-order search driven as a person uses it, in both entries, against the demo
// orders (and a replenishment order between branches made here); the plain text of the
// orders' rich-text notes.
#include "../lookups/PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVDLCPED.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVFLCPED.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Exercises the purchase-order search in its two modes and in the entry that picks orders of one
// supplier with their items. The scripts given to Roteiro play the user while an entry of f is
// waiting on the dialog, and the global dmAchaPed holds the order query and the item query that
// the tests read through Linhas. The key arguments go both ways: a valid pair is accepted without
// a window, so a test clears them before it wants the dialog. The last test leaves the dialog
// alone and checks the server function RTF2TXT.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {
class AchaPedido : public PesquisaTeste {
protected:
    void SetUp() override
    {
        PesquisaTeste::SetUp();
        hoje = Valor("SELECT CAST(CURRENT_DATE AS DATE)").toDate();
        DataInicialPeriodo = QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0));
        DataFinalPeriodo = QDateTime(hoje, QTime(0, 0));
        // Branch 001 as the supplier of a replenishment order of branch 002.
        // (The demo may already hold partner 0 under another name.)
        Conexao()->ExecSQL("INSERT INTO ZV_CLI (FILCLI, CODCLI, NOMCLI, ULTNOM, SIGNAT) VALUES ('001', '     0', 'MATRIZ', 'LOJA 001', 0) "
                           "ON CONFLICT (FILCLI, CODCLI) DO UPDATE SET NOMCLI = EXCLUDED.NOMCLI, ULTNOM = EXCLUDED.ULTNOM, SIGNAT = 0");
        Conexao()->ExecSQL("INSERT INTO ZV_REL (FILPAR, CODPAR, TIPPAR) VALUES ('001', '     0', 'F') ON CONFLICT DO NOTHING");
        // The first of the month is the earliest day of the session period, so the order falls
        // inside it on whatever day the test runs. There is no conflict clause: the insert fails
        // if branch 002 already has an order 9.
        Conexao()->ExecSQL("INSERT INTO ZV_PED (CODFIL, NUMPED, FLGEST, FILFOR, CODFOR, DATPED) "
                           "VALUES ('002', '         9', 'A', '001', '     0', date_trunc('month', CURRENT_DATE))");
        f = CriaFrmAchaPed();
    }
    void TearDown() override
    {
        delete frmAchaPed;
        delete dmAchaPed;
        delete frmAchaPar;
        delete frmAchaGra;
        PesquisaTeste::TearDown();
    }
    void Roteiro(std::function<void(TfrmAchaPed&)> r)
    {
        DefineRoteiroPesquisas([this, r](TfrmAchaBase& d) {
            if (auto* p = qobject_cast<TfrmAchaPed*>(&d)) {
                ++mostrados;
                if (r)
                    r(*p);
            } else {
                d.reject();
            }
        });
    }
    // "branch;number" (number trimmed) of the rows seen, in grid order.
    static QStringList Linhas(TZQuery* q)
    {
        // Takes the query as an argument because both the order list and the item list carry
        // CODFIL and NUMPED; item rows therefore show which order they belong to. A closed query
        // gives an empty list.
        QStringList r;
        if (!q->Active())
            return r;
        for (int i = 0; i < q->RecordCount(); ++i)
            r << q->ValorLinha(i, q->IndiceCampo("CODFIL")).toString() + ";" +
                     q->ValorLinha(i, q->IndiceCampo("NUMPED")).toString().trimmed();
        return r;
    }
    static QStringList Pedidos() { return Linhas(dmAchaPed->qrDin_Pedido); }
    static void Escolhe(TfrmAchaBase& d, const QString& chave)
    {
        const int linha = Pedidos().indexOf(chave);
        ASSERT_GE(linha, 0) << chave.toStdString();
        d.EscolheLinha(linha);
    }
    QDate hoje;
    TfrmAchaPed* f = nullptr;
    int mostrados = 0;
};
} // namespace

TEST_F(AchaPedido, ChaveDigitadaPesquisaEDatas)
{
    // A replenishment order's key is accepted whatever the mode.
    Roteiro([](TfrmAchaPed& d) { d.Tecla(Qt::Key_Escape); });
    QString fil = "002", num = "         9";
    // The third argument asks for purchase orders, yet this is a replenishment order: the mode
    // limits the list, not a key already given.
    EXPECT_TRUE(f->LocalizaPedido(fil, num, false));
    EXPECT_EQ(mostrados, 0);

    Roteiro([this](TfrmAchaPed& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa pedidos de compra");
        EXPECT_TRUE(d.ComboDlgFor->isVisible());
        EXPECT_TRUE(d.bt_Marca->isHidden());
        // Purchase orders only, by date, branch and number.
        d.Tecla(Qt::Key_F4);
        const QStringList todos = Pedidos();
        EXPECT_EQ(todos.mid(0, 3), QStringList({"001;1", "001;3", "001;4"}));
        // Order 2 comes after 4 because the date outranks the number. Order 9 of branch 002 is
        // absent, being a replenishment order.
        EXPECT_EQ(todos.value(3), "001;2");
        EXPECT_EQ(todos.size(), 4);
        EXPECT_EQ(d.Selecao(), QStringList{"001;         1"}) << "the first row";
        EXPECT_EQ(d.Grade()->FiguraCelula(todos.indexOf("001;3"), "FLGEST"), 50);
        EXPECT_EQ(d.Grade()->FiguraCelula(todos.indexOf("001;1"), "FLGEST"), 83);
        EXPECT_EQ(d.Grade()->FiguraCelula(todos.indexOf("001;4"), "FLGEST"), 24);

        // Situations: only the delivered one; none ticked: every state.
        for (const char* c : {"ckAberto", "ckCancelado", "ckAutorizado", "ckReprovado"})
            d.Marca(c, false);
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Pedidos(), QStringList{"001;3"});
        d.Marca("ckEntregue", false);
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Pedidos().size(), 4);

        // The supplier's order number.
        d.Marca("ckPEDFOR");
        d.Digita("edPEDFOR", " PF-101 ");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Pedidos(), QStringList{"001;2"});
        d.Marca("ckPEDFOR", false);

        // Dates: error boxes, and the search ends.
        mensagens.clear();
        d.DefineData("edFinal", hoje.addDays(3));
        d.Tecla(Qt::Key_F4);
        // The final date goes back to today before the start is moved, or its own box would appear
        // again instead of the one for the start.
        d.DefineData("edFinal", hoje);
        d.DefineData("edInicial", hoje.addDays(1));
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Mostradas(), QStringList({"Data final não pode ser maior que a de hoje|Erro|0",
                                            "Data inicial não pode ser maior que a data final|Erro|0"}));
        // Without this the start would stay at tomorrow and the product searches below would end
        // in the date error.
        d.DefineData("edInicial", QDate(hoje.year(), hoje.month(), 1));

        // The product reference ticked and left empty finds nothing; OK then refuses.
        mensagens.clear();
        d.Marca("cbProduto");
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_F12);
        EXPECT_EQ(Mostradas(), QStringList({"Nenhum pedido satisfaz a condição|Erro|0", "Nenhum pedido foi selecionado|Erro|0"}));
        d.Digita("edRefPro", "CP100-AZ-P");
        d.Tecla(Qt::Key_Tab, "edRefPro");
        EXPECT_EQ(d.lbDesmat->text(), "CAMISA POLO");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Pedidos(), QStringList({"001;1", "001;3"}));
        Escolhe(d, "001;3");
        d.Tecla(Qt::Key_F12);
    });
    // fil and num still hold 002 and 9, a valid key that would be accepted without opening the
    // dialog.
    fil.clear();
    num.clear();
    ASSERT_TRUE(f->LocalizaPedido(fil, num, false));
    EXPECT_EQ(fil, "001");
    EXPECT_EQ(num, "         3");
}

TEST_F(AchaPedido, PedidosDeReposicao)
{
    Roteiro([](TfrmAchaPed& d) {
        EXPECT_EQ(d.windowTitle(), "Pesquisa pedidos de reposição");
        EXPECT_EQ(d.lbFornecedor->text(), "Filial:");
        EXPECT_FALSE(d.ComboDlgFor->isVisible());
        d.Marca("CheckBoxFor");
        d.EscolheItem("edForFil", "001 (Matriz)");
        d.Tecla(Qt::Key_F4);
        EXPECT_EQ(Pedidos(), QStringList{"002;9"});
        // The only row found is already the current one, so OK can follow without choosing it. 002
        // is the ordering branch, 001 the one picked as supplier.
        d.Tecla(Qt::Key_F12);
    });
    QString fil, num;
    ASSERT_TRUE(f->LocalizaPedido(fil, num, true));
    EXPECT_EQ(fil + num, "002         9");
    // Reposicao is static, so its value outlives the call and the form itself, and a later test in
    // the same process can still see it.
    EXPECT_TRUE(TfrmAchaPed::Reposicao) << "until the supplier entry";
}

TEST_F(AchaPedido, PedidosDoFornecedorComItens)
{
    // A null pointer is the answer both for an unknown supplier, before any window opens, and for
    // a cancelled dialog; otherwise the caller owns the list.
    EXPECT_EQ(f->SelecionaPedidosFornecedor("001", "99", {"CP100-AZ-P"}, true), nullptr) << "unknown supplier";
    EXPECT_EQ(mostrados, 0);

    Roteiro([](TfrmAchaPed& d) {
        EXPECT_FALSE(d.CheckBoxFor->isEnabled());
        EXPECT_TRUE(d.ckAutorizado->isChecked());
        EXPECT_FALSE(d.ckAberto->isChecked());
        EXPECT_FALSE(d.ckAberto->isEnabled());
        EXPECT_EQ(d.DBNOMFOR->text(), "D'AVILA");
        d.Tecla(Qt::Key_F4);
        // Authorised orders holding one of the references.
        ASSERT_EQ(Pedidos(), QStringList({"001;1", "001;2"}));
        EXPECT_TRUE(d.pnDetalhes->isHidden()) << "nothing ticked yet";
        TZQuery* itens = dmAchaPed->qr_DetPedido;
        // Tick the later order first.
        Escolhe(d, "001;2");
        d.Tecla(Qt::Key_Space);
        Escolhe(d, "001;1");
        d.Tecla(Qt::Key_Space);
        // Selecao follows the order of ticking here; after bt_Marca has ticked everything it
        // follows the grid.
        EXPECT_EQ(d.Selecao(), QStringList({"001;         2", "001;         1"}));
        EXPECT_TRUE(d.pnDetalhes->isVisibleTo(&d));
        // Open items not yet received: one of each order, ticked.
        QStringList refs;
        for (itens->First(); !itens->Eof(); itens->Next())
            refs << itens->FieldByName("REFPRO").AsString() + "/" + itens->FieldByName("VIRTUAL").AsString();
        EXPECT_EQ(refs, QStringList({"CP100-AZ-P/T", "MS100-E/T"}));
        itens->First();
        EXPECT_EQ(itens->FieldByName("OBSERV").AsString(), "Entregar pela manhã\nLigar antes");
        // Both items carry T and the inversion turns them to F. Space then takes order 1 out, and
        // with it its item, leaving only the one of order 2.
        d.Clica("bt_InverteDet");
        d.Tecla(Qt::Key_Space, "GridItens");  // unticks order 001;1
        EXPECT_EQ(d.Selecao(), QStringList({"001;         2"}));
        EXPECT_EQ(Linhas(itens), QStringList{"001;2"});
        d.Clica("bt_Marca");
        EXPECT_EQ(d.Selecao(), QStringList({"001;         1", "001;         2"})) << "grid order";
        d.Tecla(Qt::Key_F12);
    });
    std::unique_ptr<QStringList> r = f->SelecionaPedidosFornecedor("001", "     8", {"CP100-AZ-P", "MS100-E"}, true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(*r, QStringList({"001;         1", "001;         2"}));
    TZQuery* itens = dmAchaPed->qr_DetPedido;
    // After OK the item query stays open, because the item ticks are read from it; on cancel it is
    // closed.
    ASSERT_TRUE(itens->Active());
    QStringList marcas;
    for (itens->First(); !itens->Eof(); itens->Next())
        marcas << itens->FieldByName("VIRTUAL").AsString();
    // The F on the item of order 1 survives the order being unticked and ticked again, instead of
    // starting over as T.
    EXPECT_EQ(marcas, QStringList({"F", "F"})) << "the items unticked by the user";
    // The filters return to their defaults.
    EXPECT_FALSE(f->CheckBoxFor->isChecked());
    EXPECT_TRUE(f->CheckBoxFor->isEnabled());
    EXPECT_TRUE(f->ckAberto->isChecked());
    EXPECT_FALSE(TfrmAchaPed::Reposicao);

    // Cancel: none, and the items closed.
    Roteiro([](TfrmAchaPed& d) {
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_Escape);
    });
    EXPECT_EQ(f->SelecionaPedidosFornecedor("001", "     8", {"CP100-AZ-P"}, false), nullptr);
    EXPECT_FALSE(itens->Active());
}

TEST_F(AchaPedido, TextoDeNotasRtf)
{
    EXPECT_EQ(Valor("SELECT RTF2TXT(OBSERV) FROM ZV_PED WHERE NUMPED = '         4'").toString(), "Sem pressa");
    EXPECT_TRUE(Valor("SELECT RTF2TXT(NULL)").isNull());
    // The colour table gives no text and bold is dropped. The tab word becomes a tab character
    // without the space after it, and the escaped braces and backslash stay as characters. Code
    // 231 becomes ç, while the x after it, a fallback for readers without Unicode, is skipped. The
    // closing paragraph mark leaves no line break at the end.
    EXPECT_EQ(Valor("SELECT RTF2TXT('{\\rtf1{\\colortbl;\\red0;}\\b Negrito\\b0\\tab \\{x\\}\\\\ \\u231 xo\\par}')").toString(),
              "Negrito\t{x}\\ ço");
    // A line break of the source ends a control word, but not a word after an escaped
    // backslash, which is text.
    for (const auto& [rtf, texto] : QList<QPair<QString, QString>>{
             {"{\\rtf1 Misture\\par\r\nAsse}", "Misture\nAsse"},
             {"{\\rtf1 C:\\\\par\r\nAsse}", "C:\\parAsse"}})
        EXPECT_EQ(Valor("SELECT RTF2TXT(" + SqlLiteral(rtf) + ")").toString().toStdString(), texto.toStdString()) << rtf.toStdString();
}
