// "Movimentação de Saída" driven offscreen on the notes of September 2026 (db/demo/896, ECF
// 096): the period of whole days, branch and printer filters, the order of the rows, a
// cancelled item ticked with its note's own state, read-only fields but FLGCAN, a period
// without sales, the refused period, the keys, the print to PDF, and the window opened from
// the started program's menu.
#include "ZVCGrade.h"
#include "ZVDSAIMV.h"
#include "ZVFPRINC.h"
#include "ZVFSAIMV.h"
#include "ZVTRelatorioPdf.h"
#include "ZVTestDb.h"
#include "ZVTesteControles.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using namespace ZVControles;

namespace {

// Each test gets its own data module and window, built directly without the main program; the
// fixture's members carry the state shared between the helpers and the test bodies.
class JanelaSaidasMovimentacao : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        // Every message is recorded as "title: text" and answered OK, so no box waits for a user
        // and a test can compare the exact wording, as in "Aviso: Data inicial...".
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            mensagens << m.titulo + ": " + m.mensagem;
            return int(idOK);
        });
        IniciaEstadoSessao();
        TipoBancoSessao = 1;
        FilialAtual = FilialUsuario = QStringLiteral("001");
        // All permissions are granted, so a result here depends on the filters and the data, not
        // on the user's rights.
        PermissoesSessao.fill(true);
        // The module comes before the window, which receives its raw pointer.
        dm = std::make_unique<TdmSaidasMovimentacao>(nullptr, Conexao());
        janela = new TfrmSaidasMovimentacao(nullptr, dm.get());
        janela->resize(1200, 700);
        Ativa(janela);
    }
    // The order matters: the window goes first, then the module it points to, and last the message
    // handler, which captures this fixture and must not outlive it.
    void TearDown() override
    {
        if (janela)
            janela->close();
        // Closing may only schedule the window's deletion. Running the deferred deletes here lets
        // the QPointer become null, and the delete that follows then does nothing; if the window
        // is still there, that delete frees it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete janela.data();
        dm.reset();
        DefineRespostaMensagens(nullptr);
    }
    // Runs one search from any state. A list still open is cancelled first, because the filter
    // fields stay disabled until then. An empty branch means no selection, so rows of all branches
    // qualify; an empty ECF likewise leaves that filter out.
    void Filtra(const QString& filial, const QString& ecf, const QDate& de, const QDate& ate)
    {
        if (janela->btCancelar->isEnabled())
            janela->btCancelar->click();
        if (filial.isEmpty())
            janela->cbFilial->setCurrentIndex(-1);
        else
            Escolhe(janela->cbFilial, janela->cbFilial->findData(filial));
        DigitaESai(janela->edECF, ecf);
        janela->edDataInicial->setDate(de);
        janela->edDataFinal->setDate(ate);
        janela->btPesquisar->click();
    }
    // Note/item of each row, in the grid's order.
    QStringList Linhas() const
    {
        // Rows are read by number, e.g. "8961/1" for item 1 of note 8961. A closed query also
        // gives an empty list, so an empty result alone does not prove that a search ran.
        QStringList r;
        TZQuery* q = dm->QryVendas;
        for (int l = 0; q->Active() && l < q->RecordCount(); ++l)
            r << q->ValorLinha(l, q->IndiceCampo("NUMNOT")).toString().trimmed() + "/"
                     + q->ValorLinha(l, q->IndiceCampo("NUMITE")).toString();
        return r;
    }

    std::unique_ptr<TdmSaidasMovimentacao> dm;
    // Becomes null by itself when the window is destroyed, which the Esc test and TearDown rely
    // on.
    QPointer<TfrmSaidasMovimentacao> janela;
    QStringList mensagens;
};

TEST_F(JanelaSaidasMovimentacao, FiltrosPeriodoEOrdemDasLinhas)
{
    // Shown: the current month, no branch, filters open.
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(janela->edDataInicial->date(), QDate(hoje.year(), hoje.month(), 1));
    EXPECT_EQ(janela->edDataFinal->date(), QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    EXPECT_FALSE(janela->btCancelar->isEnabled() || janela->btImprime->isEnabled());

    // The cases vary one filter at a time around the same notes: ECF 096 has six rows in September
    // without a branch, two of them on the 13th, and none for branch 002.
    const struct {
        const char* filial;
        const char* ecf;
        QDate de, ate;
        QStringList linhas;
    } casos[] = {
        {"", "096", QDate(2026, 9, 1), QDate(2026, 9, 30), {"8961/1", "8961/2", "8962/1", "8963/1", "8963/2", "8964/1"}},
        {"001", "096", QDate(2026, 9, 13), QDate(2026, 9, 13), {"8963/1", "8963/2"}},
        {"002", "096", QDate(2026, 9, 1), QDate(2026, 9, 30), {}},
        {"001", "", QDate(2026, 9, 10), QDate(2026, 9, 10), {"8961/1", "8961/2"}},
        {"", "097", QDate(2026, 9, 1), QDate(2026, 9, 30), {}},
    };
    for (const auto& c : casos) {
        Filtra(c.filial, c.ecf, c.de, c.ate);
        EXPECT_EQ(Linhas(), c.linhas) << c.filial << "/" << c.ecf << " " << c.de.toString().toStdString();
        EXPECT_TRUE(janela->btCancelar->isEnabled());
        EXPECT_FALSE(janela->btPesquisar->isEnabled() || janela->cbFilial->isEnabled() || janela->edECF->isEnabled());
        // A search without rows still leaves the window in its searched state, with Cancel
        // enabled; only printing depends on there being rows.
        EXPECT_EQ(janela->btImprime->isEnabled(), !c.linhas.isEmpty());
    }

    // The cancelled item is ticked and keeps its note's state; only FLGCAN is writable.
    Filtra("", "096", QDate(2026, 9, 13), QDate(2026, 9, 13));
    TZQuery* q = dm->QryVendas;
    // The item number is enough to find the row only because the period is a single day: over the
    // whole month, notes 8961 and 8963 both have an item 2.
    ASSERT_TRUE(q->Locate(QStringList{"NUMITE"}, QVariantList{2}));
    EXPECT_EQ(q->FieldByName("FLGCAN").AsString(), "T");
    EXPECT_EQ(q->FieldByName("FLGEST").AsString(), "A");
    EXPECT_EQ(q->FieldByName("NOMCLI").AsString(), "RENATA");
    EXPECT_EQ(q->FieldByName("TIPPRO").AsString(), "Material");
    EXPECT_EQ(q->FieldByName("VLRMOV").DisplayText(), "8,00");
    EXPECT_FALSE(q->FieldByName("FLGCAN").ReadOnly);
    EXPECT_TRUE(q->FieldByName("NOMCLI").ReadOnly && q->FieldByName("VLRMOV").ReadOnly);
    // RecNo counts from 1 and grid rows from 0, so record 2 is row 1. A valid check state shows
    // that the cell is drawn as a check box; its value was tested above through the field.
    EXPECT_TRUE(Celula(janela->grdVendas, q->RecNo() - 1, "FLGCAN").data(Qt::CheckStateRole).isValid());
    q->First();
    EXPECT_EQ(q->FieldByName("FLGCAN").AsString(), "F");

    // "&Cancelar" closes the list and opens the filters again.
    janela->btCancelar->click();
    // The query object belongs to the module, so the pointer stays usable after Cancel closes the
    // list.
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled() && janela->cbFilial->isEnabled());
    EXPECT_FALSE(janela->btImprime->isEnabled());
}

TEST_F(JanelaSaidasMovimentacao, PeriodoInvertidoTeclasEFilialSoDaLista)
{
    janela->edDataInicial->setDate(QDate(2026, 9, 30));
    janela->edDataFinal->setDate(QDate(2026, 9, 1));
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList{"Aviso: Data inicial do campo período não pode ser maior que a final!"});
    EXPECT_FALSE(dm->QryVendas->Active());

    // Typed keys never choose a branch.
    janela->cbFilial->setCurrentIndex(-1);
    // A combo box normally jumps to the entry matching the typed keys; here the index must stay at
    // -1.
    janela->cbFilial->setFocus();
    Teclas(janela->cbFilial, "002");
    EXPECT_EQ(janela->cbFilial->currentIndex(), -1);

    // F6 searches, F8 prints (preview), Esc cancels and then closes.
    janela->edDataInicial->setDate(QDate(2026, 9, 1));
    janela->edDataFinal->setDate(QDate(2026, 9, 30));
    DigitaESai(janela->edECF, "096");
    Tecla(janela->edECF, Qt::Key_F6);
    // The printing and Esc steps below need an open list, so the test stops here if F6 found none.
    ASSERT_TRUE(dm->QryVendas->Active());
    // The folder and the PDF in it are removed when this object goes out of scope, so it has to
    // live until the last read of the file.
    QTemporaryDir pasta;
    TImpressaoTeste o;
    o.pdf = pasta.filePath("saidas.pdf");
    QString relatorio;
    o.relatorio = &relatorio;
    // The result is the number of pages printed, so at least 1 means that F8 really produced a
    // report.
    EXPECT_GE(ImprimeRelatorioDaAcao([&] { Tecla(janela->grdVendas, Qt::Key_F8); }, o), 1);
    EXPECT_EQ(relatorio, "rpSaidasMovimentacao");
    const QString texto = TextoPdf(o.pdf);
    for (const char* esperado : {"Dados da movimentação de saídas de mercadorias", "Nome do cliente", "Cancelado?", "RENATA",
                                 "ALVES", "096", "N1", "10/09/2026", "Devolução de mercadoria", "Emitido em"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(PrimeiraPaginaPdf(o.pdf).isNull());
    Tecla(janela->grdVendas, Qt::Key_Escape);
    EXPECT_FALSE(dm->QryVendas->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    // With the list closed the same key now closes the window. It is sent to a filter field, which
    // is enabled again.
    Tecla(janela->edECF, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing may destroy the window or only hide it; both are accepted, and the null test comes
    // first to avoid using a deleted window.
    EXPECT_TRUE(janela.isNull() || !janela->isVisible());
}

// Kept apart from the fixture above, since here the started program supplies the module and the
// window.
class SaidasMovimentacaoNoPrograma : public ZVPrograma::TTesteNoPrograma {};

} // namespace

TEST_F(SaidasMovimentacaoNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(dmSaidasMovimentacao, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("Vendas\\Títulos > Movimentação de Saída"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    // The cast gives null both when no such form is open and when it is of another type; the
    // recorded boxes in the failure text help tell why.
    auto* j = qobject_cast<TfrmSaidasMovimentacao*>(principal->LocalizaFormulario(QStringLiteral("frmSaidasMovimentacao")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_EQ(j->Dm(), dmSaidasMovimentacao);
    // The parent shows that the window was opened inside the main window's MDI area and not on its
    // own.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    j->edDataInicial->setDate(QDate(2026, 9, 1));
    j->edDataFinal->setDate(QDate(2026, 9, 30));
    j->btPesquisar->click();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    // Printing is enabled only when rows were found, so this also proves that the search reached
    // the demo notes.
    EXPECT_TRUE(j->btImprime->isEnabled());
}
