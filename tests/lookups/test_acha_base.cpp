// The frame of the search dialogs seen from a dialog of its own: ticking mode (the list
// filled from the ticked rows in grid order, nothing written to the database, cancel
// leaving the list alone) and the script seam cancelling a dialog the script left open.
#include "PesquisaTeste.h"
#include "ZVCGrade.h"
#include "ZVUSQLAD.h"

#include <QApplication>
#include <QMouseEvent>

namespace {
// A search over the partners of branch 001 by name, with the tick column.
class TfrmAchaTeste : public TfrmAchaBase {
public:
    TfrmAchaTeste()
    {
        setObjectName("frmAchaTeste");
        q = new TZQuery(ConexaoPadrao(), this);
        q->CachedUpdates = true;
        CamposChave = {"FILCLI", "CODCLI"};
        TextoNenhumaEscolha = "Nenhum teste foi selecionado";
        TipoNenhumaEscolha = 1;
        TextoVazio = "Nenhum teste satisfaz a condição";
        DefineConsulta(q);
    }
    bool SelecionaParceiros(QStringList& lista)
    {
        return Seleciona(lista, [](TZQuery& d) {
            return d.FieldByName("FILCLI").AsString() + ";" + d.FieldByName("CODCLI").AsString().trimmed();
        });
    }
    bool LocalizaTeste(QString& fil, QString& cod)
    {
        QStringList chave{fil, cod};
        if (!Localiza(chave))
            return false;
        fil = chave[0];
        cod = chave[1];
        return true;
    }
    TZQuery* q;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override
    {
        TSqlAdd sql(q);
        sql.AdicionaLinhaSe("SELECT TO_CHAR('F') AS VIRTUAL,", MultiplaSelecao());
        sql.AdicionaLinhaSe("SELECT", !MultiplaSelecao());
        sql.AdicionaLinha("       FILCLI, CODCLI, NOMCLI FROM ZV_CLI WHERE FILCLI = '001' AND NOMCLI IN ('JOAO','MARIANA','MARIA')");
        sql.AdicionaLinha(" ORDER BY NOMCLI, ULTNOM");
    }
};

class AchaBase : public PesquisaTeste {};
} // namespace

TEST_F(AchaBase, MarcacaoEncheALista)
{
    TfrmAchaTeste d;
    DefineRoteiroPesquisas([](TfrmAchaBase& b) {
        b.Tecla(Qt::Key_F4);
        // JOAO SILVA, JOAO SILVEIRA, MARIA DA SILVA, MARIANA COSTA
        ASSERT_EQ(b.Consulta()->RecordCount(), 4);
        b.Tecla(Qt::Key_Space);  // JOAO SILVA
        b.EscolheLinha(3);
        b.Tecla(Qt::Key_Space);  // MARIANA
        b.EscolheLinha(1);
        b.Tecla(Qt::Key_Space);
        b.Tecla(Qt::Key_Space);  // JOAO SILVEIRA ticked and unticked
        b.EscolheLinha(2);
        b.Tecla(Qt::Key_Space);  // MARIA
        b.Tecla(Qt::Key_F12);
    });
    QStringList lista{"antiga"};
    ASSERT_TRUE(d.SelecionaParceiros(lista));
    EXPECT_EQ(lista, (QStringList{"001;7", "001;100", "001;11"})) << "one entry per ticked row, in grid order";
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CLI WHERE NOMCLI IN ('JOAO','MARIANA','MARIA')").toInt(), 4);
    EXPECT_FALSE(d.MultiplaSelecao());

    // Cancelled: the list stays as it was.
    DefineRoteiroPesquisas([](TfrmAchaBase& b) {
        b.Tecla(Qt::Key_F4);
        b.Tecla(Qt::Key_Space);
        b.Tecla(Qt::Key_Escape);
    });
    QStringList outra{"antiga"};
    EXPECT_FALSE(d.SelecionaParceiros(outra));
    EXPECT_EQ(outra, QStringList{"antiga"});
}

namespace {
// A left click on a cell of the grid, as the mouse gives it.
void ClicaCelula(TZGrade* g, int linha, int coluna)
{
    const QPoint p = g->visualRect(g->model()->index(linha, coluna)).center();
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, p, g->viewport()->mapToGlobal(p), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &e);
    }
}
} // namespace

TEST_F(AchaBase, MarcacaoEhACaixaDaGradeEOCliqueAlterna)
{
    TfrmAchaTeste d;
    DefineRoteiroPesquisas([](TfrmAchaBase& b) {
        b.Tecla(Qt::Key_F4);
        TZGrade* g = b.Grade();
        QAbstractItemModel* m = g->model();
        ASSERT_EQ(m->rowCount(), 4);
        auto marca = [m](int linha) { return m->index(linha, 0).data(Qt::CheckStateRole); };
        EXPECT_EQ(marca(0), QVariant(Qt::Unchecked)) << "VIRTUAL drawn as the grid's check box";
        EXPECT_FALSE(m->index(0, 0).data(Qt::DisplayRole).isValid()) << "no 'F' text under the box";
        ClicaCelula(g, 1, 0);
        EXPECT_EQ(marca(1), QVariant(Qt::Checked));
        ClicaCelula(g, 2, 2);  // a click on the name only moves the cursor
        EXPECT_EQ(marca(2), QVariant(Qt::Unchecked));
        EXPECT_EQ(g->currentIndex().row(), 2);
        ClicaCelula(g, 3, 0);
        ClicaCelula(g, 3, 0);  // ticked and unticked
        EXPECT_EQ(marca(3), QVariant(Qt::Unchecked));
        b.Tecla(Qt::Key_F12);
    });
    QStringList lista;
    ASSERT_TRUE(d.SelecionaParceiros(lista));
    EXPECT_EQ(lista, QStringList{"001;9"});
    EXPECT_EQ(d.Consulta()->UpdatesPending(), true) << "the ticks stay in memory, nothing applied";

    // Out of ticking mode the column is no check box any more.
    const TZEditorColuna* e = d.Grade()->EditorColuna("VIRTUAL");
    EXPECT_TRUE(!e || e->tipo != TZEditorColuna::ecMarca);
}

TEST_F(AchaBase, RoteiroQueDeixaODialogoAbertoCancela)
{
    TfrmAchaTeste d;
    DefineRoteiroPesquisas([](TfrmAchaBase& b) {
        b.Tecla(Qt::Key_F4);
        b.EscolheLinha(1);
        b.Tecla(Qt::Key_F12, "btOK");
    });
    QString fil = "001", cod = "x";
    ASSERT_TRUE(d.LocalizaTeste(fil, cod));
    EXPECT_EQ(fil + cod, "001     9");

    DefineRoteiroPesquisas([](TfrmAchaBase& b) {
        EXPECT_TRUE(b.isVisible());
        b.EscolheLinha(0);
    });
    fil = "001";
    cod = "x";
    EXPECT_FALSE(d.LocalizaTeste(fil, cod));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(fil + cod, "001x");

    // OK with no choice: the dialog's text in the box it asked for, and it stays open.
    DefineRoteiroPesquisas([](TfrmAchaBase& b) {
        b.LimpaChaveEscolhida();
        b.Clica("btOK");
        EXPECT_TRUE(b.isVisible());
    });
    EXPECT_FALSE(d.LocalizaTeste(fil, cod));
    EXPECT_EQ(Mostradas(), QStringList{"Nenhum teste foi selecionado|Aviso|1"});
}
