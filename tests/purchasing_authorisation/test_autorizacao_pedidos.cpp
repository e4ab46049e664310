// Order authorisation and the monthly budgets, driven as a manager uses the windows.
#include "ZVTestePedidos.h"
#include "ZVTesteControles.h"

#include "ZVCGrade.h"
#include "ZVDAutPed.h"
#include "ZVFAchaBase.h"
#include "ZVFAutPed.h"
#include "ZVFVerbasMensais.h"
#include "ZVURegistroJanelas.h"
#include "ZVUVerbasMensais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Opens the authorisation window on its own data module and drives it through its controls. The
// expected values start from the rows of the script, where 931 and 934 are open, 932 is authorised
// and 933 is rejected, not from what another test saved.
class AutorizacaoPedidos : public TestePedidos {
protected:
    void SetUp() override
    {
        TestePedidos::SetUp();
        dm = std::make_unique<TdmAutPed>(nullptr, Conexao());
        janela = new TfrmAutPed(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        // Closing with unsaved changes asks whether to save. Without this No the default answer is
        // Yes, and the edits left by a test would be written while it is being torn down.
        respostas = {idNo};
        if (janela)
            janela->close();
        // The window was built on the data module's pointer, so it is deleted before the module is
        // released. Deleting a null pointer does nothing, which covers a window that is already
        // gone.
        delete janela.data();
        dm.reset();
        TestePedidos::TearDown();
    }
    // The orders of January 2025, every status.
    void Pesquisa()
    {
        // A click toggles the box, so it is sent only when the period is not yet ticked.
        if (!janela->ckPeriodo->isChecked())
            janela->ckPeriodo->click();
        DigitaData(janela->dtInicial, QDate(2025, 1, 1));
        DigitaData(janela->dtFinal, QDate(2025, 1, 31));
        // A failed ASSERT leaves only this helper, not the test that called it, and it compiles
        // only in functions returning void. That is why the helpers that assert return nothing.
        ASSERT_EQ(janela->dtInicial->date(), QDate(2025, 1, 1));
        ASSERT_EQ(janela->dtFinal->date(), QDate(2025, 1, 31));
        mensagens.clear();
        janela->btPesquisar->click();
        ASSERT_TRUE(dm->qrDin_Pedido->Active()) << mensagens.join("; ").toStdString();
    }
    // Position among the rows now shown, so it shifts when a filter is on and is -1 for an order
    // that is not listed. Ask for it again for each edit rather than keeping the number.
    int Linha(const QString& numped) { return Coluna(dm->qrDin_Pedido, "NUMPED").indexOf(numped); }
    // The status chosen in the grid's list, as a person does.
    void Situacao(const QString& numped, const QString& texto)
    {
        // The cast gives null when the cell opens no list, which is also how the permission test
        // recognises a status that may not be changed.
        auto* lista = qobject_cast<QComboBox*>(ZVControles::EditaCelula(janela->gdPedidos, Linha(numped), "FLGEST"));
        ASSERT_NE(lista, nullptr) << numped.toStdString();
        ZVControles::Escolhe(lista, lista->findText(texto));
        // findText gives -1 for an unknown text, so the choice is checked here, before the cell is
        // confirmed.
        ASSERT_EQ(lista->currentText(), texto);
        ZVControles::ConfirmaCelula(janela->gdPedidos, lista);
    }
    void Observacao(const QString& numped, const QString& texto)
    {
        QWidget* editor = ZVControles::EditaCelula(janela->gdPedidos, Linha(numped), "OBSERV");
        auto* e = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(e, nullptr);
        ZVControles::Substitui(e, texto);
        ZVControles::ConfirmaCelula(janela->gdPedidos, e);
    }
    // The budget window, shown modally; `olha` runs while it is open, then "&Sair".
    void Verbas(const std::function<void(TfrmVerbasMensais*)>& olha)
    {
        // The timer is set before the click because the click does not return until the modal
        // window closes; the window's own event loop then runs the lambda. Capturing by reference
        // holds for the same reason: `olha` is still alive. Without the click on btSair the call
        // would never come back.
        QTimer::singleShot(0, [&] {
            olha(janela->Verbas());
            janela->Verbas()->btSair->click();
        });
        janela->btVerbas->click();
    }
    // A buyer's row of the budget window: limit, month, rejected, to authorise, to reject,
    // left, picture.
    QString Verba(const QString& apelido)
    {
        TZQuery* v = dm->VerbasMensais;
        const int linha = Coluna(v, "APEUSU").indexOf(apelido);
        // A buyer without a row gives an empty string, which matches none of the expected texts.
        if (linha < 0)
            return QString();
        QStringList r;
        // QString::number writes a point and no thousands separator, so these values read 6070.00
        // while the grid footers read 6.000,00.
        for (const char* c : {"LIMCOM", "AUTORIZADO", "REPROVADO", "AUTORIZAR", "REPROVAR", "DISPONIVEL"})
            r << QString::number(v->ValorLinha(linha, v->IndiceCampo(c)).toDouble(), 'f', 2);
        r << QString::number(janela->Verbas()->gdVerbas->FiguraCelula(linha, "FIXO"));
        return r.join(QLatin1Char('|'));
    }
    static void VaiAoMes(TfrmVerbasMensais* v, const QString& mes)
    {
        // Goes backwards only, and gives up after 60 months so that a wrong label cannot hang the
        // test. To reach 01/2025 the window may start no later than 01/2030.
        for (int i = 0; i < 60 && v->lbMesAno->text() != mes; ++i)
            v->btAnterior->click();
    }
    std::unique_ptr<TdmAutPed> dm;
    // Becomes null by itself if the window is destroyed, which TearDown tests before closing it.
    QPointer<TfrmAutPed> janela;
};

} // namespace

// Follows one list from search to save: each status change must show in the footers and in the
// budget window before anything is written, and F12 then writes only the orders that changed.
TEST_F(AutorizacaoPedidos, GerenteAutorizaEReprovaEVeAsVerbasMudarem)
{
    ASSERT_TRUE(JanelaRegistrada("frmAutPed"));
    Pesquisa();
    // Delivered and transmitted orders are never listed.
    EXPECT_EQ(Coluna(dm->qrDin_Pedido, "NUMPED"), QStringList({"931", "932", "933", "934"}));
    EXPECT_EQ(Coluna(dm->qrDin_Pedido, "DESPED"), QStringList({"Pedido", "Pedido", "Pedido", QString::fromUtf8("Reposição")}));
    // The net footer adds up authorised orders only. At first that is 932 with 6,000.00;
    // authorising 931 adds 5,000.00 and makes 11,000.00, and rejecting 932 later leaves 5,000.00.
    EXPECT_EQ(janela->gdPedidos->TextoRodape("VLRLIQ"), "6.000,00");
    EXPECT_FALSE(janela->gbCriterios->isEnabled());

    // 931 authorised: the footers follow; the budget of CAIXA (6,070.00 authorised or
    // delivered this month) goes negative.
    Situacao("931", "Autorizado");
    EXPECT_EQ(dm->qrDin_Pedido->FieldByName("FLGEST").AsString(), "2");
    EXPECT_EQ(janela->gdPedidos->TextoRodape("VLRLIQ"), "11.000,00");
    EXPECT_EQ(janela->gdPedidos->TextoRodape("VLRTOT"), "11.100,00");
    QString caixa, dezembro, janeiro;
    Verbas([&](TfrmVerbasMensais* v) {
        VaiAoMes(v, "01/2025");
        caixa = Verba("CAIXA");
        janeiro = v->gdVerbas->TextoRodape("AUTORIZAR");
        v->btAnterior->click();
        dezembro = v->lbMesAno->text() + "|" + QString::number(dm->VerbasMensais->RecordCount()) + "|"
            + v->gdVerbas->TextoRodape("DISPONIVEL");
        // Back to January on purpose: the window keeps the month it was left on, and the second
        // opening below reads its figures without moving to a month.
        v->btProximo->click();
    });
    // What is left is the limit less authorised less to authorise: 10,000 - 6,070 - 5,000 =
    // -1,070, and a negative balance shows picture 85.
    EXPECT_EQ(caixa, "10000.00|6070.00|1000.00|5000.00|0.00|-1070.00|85");
    EXPECT_EQ(janeiro, "5.000,00");
    EXPECT_EQ(dezembro, "12/2024|0|0,00");
    EXPECT_EQ(janela->MesVerbas(), "01/2025");

    // 932 rejected: less authorised this month, more to reject; shown again from scratch.
    Situacao("932", "Reprovado");
    EXPECT_EQ(janela->gdPedidos->TextoRodape("VLRLIQ"), "5.000,00");
    Verbas([&](TfrmVerbasMensais*) { caixa = Verba("CAIXA"); });
    // Rejecting 932 moves its 6,000 out of the authorised 6,070, leaving 70, and into the column
    // to reject. The balance becomes 10,000 - 70 - 5,000 = 4,930, so the picture returns to 84.
    EXPECT_EQ(caixa, "10000.00|70.00|1000.00|5000.00|6000.00|4930.00|84");
    Observacao("933", "Fornecedor sem estoque");

    // Highest log number before the save, or 0 for an empty log, so that the count further down
    // sees only the updates made by this save.
    const QString antes = Valor("SELECT COALESCE(MAX(ID), 0) FROM TST_ATUALIZACOES");
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(janela, &f12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("; ").toStdString();
    EXPECT_FALSE(dm->qrDin_Pedido->Active());
    EXPECT_TRUE(janela->btPesquisar->isEnabled());
    // Status and approver where the status changed; only the remark on 933; 934 untouched.
    EXPECT_EQ(Linhas("SELECT TRIM(NUMPED), FLGEST, COALESCE(FILAPR, '-'), COALESCE(CODAPR, '-'), COALESCE(OBSERV, '-') FROM ZV_PED "
                     "WHERE NUMPED IN ('     931', '     932', '     933', '     934') ORDER BY NUMPED"),
              QStringList({"931|2|001|1|-", "932|0|001|1|-", "933|0|-|-|Fornecedor sem estoque", "934|A|-|-|-"}));
    // One update each for 931, 932 and 933; a fourth would mean that the untouched 934 was written
    // too.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM TST_ATUALIZACOES WHERE TABELA = 'zv_ped' AND ID > " + antes), "3");
    // Authorisation pending: the nuts waiting on order are linked to order 931.
    EXPECT_EQ(Linhas("SELECT TRIM(NUMIPE), ITEIPE, FLGEST, QTDENC FROM ZV_IVEXIPE WHERE DATINC = '2025-01-01'"),
              QStringList({"931|1|E|4"}));
}

TEST_F(AutorizacaoPedidos, PermissaoDeReposicaoSoAlteraPedidosDeReposicao)
{
    // 263 + 1 + 736 keeps the string at 1000 positions, with the single S at index 263 counted
    // from zero. It replaces the full permissions given by SetUp and must come before the search
    // and the edits.
    DefinePermissoesSessao(QString(263, QLatin1Char('N')) + QLatin1Char('S') + QString(736, QLatin1Char('N')));
    Pesquisa();
    // Without this check a missing 931 would give row -1, and the null editor expected next would
    // prove nothing.
    ASSERT_GE(Linha("931"), 0);
    EXPECT_EQ(qobject_cast<QComboBox*>(ZVControles::EditaCelula(janela->gdPedidos, Linha("931"), "FLGEST")), nullptr);
    EXPECT_EQ(dm->qrDin_Pedido->FieldByName("FLGEST").AsString(), "A");
    Situacao("934", "Reprovado");
    janela->btOK->click();
    // The notice speaks of authorisations only: the rejection of 934 is saved all the same, as the
    // next query shows.
    EXPECT_EQ(mensagens, QStringList({"Nenhum pedido foi autorizado!"}));
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_PED WHERE NUMPED = '     934'"), "0");
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_PED WHERE NUMPED = '     931'"), "A");
}

TEST_F(AutorizacaoPedidos, FalhaNaGravacaoMantemAsAlteracoesNaTela)
{
    Pesquisa();
    Situacao("931", "Autorizado");
    // This remark makes the save fail, while the change to 931 is a good one. Together they show
    // that the save is all or nothing: 931 must stay open in the database because 933 was refused.
    Observacao("933", "FALHA");
    janela->btOK->click();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains("valor recusado pelo teste")) << mensagens[0].toStdString();
    // Nothing written; the list keeps the user's changes.
    EXPECT_EQ(Linhas("SELECT FLGEST, COALESCE(FILAPR, '-') FROM ZV_PED WHERE NUMPED = '     931'"), QStringList({"A|-"}));
    EXPECT_EQ(Valor("SELECT COALESCE(OBSERV, '-') FROM ZV_PED WHERE NUMPED = '     933'"), "-");
    ASSERT_TRUE(dm->qrDin_Pedido->Active());
    // In order 931 to 934: 931 keeps the new status, and the other three stand as they were read.
    EXPECT_EQ(Coluna(dm->qrDin_Pedido, "FLGEST"), QStringList({"2", "2", "0", "A"}));
    EXPECT_TRUE(janela->btOK->isEnabled());
    // Corrected, it saves.
    Observacao("933", "Corrigido");
    // Drops the text of the failed attempt, so that an empty list afterwards means the second save
    // raised nothing.
    mensagens.clear();
    janela->btOK->click();
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("; ").toStdString();
    EXPECT_EQ(Linhas("SELECT FLGEST, FILAPR FROM ZV_PED WHERE NUMPED = '     931'"), QStringList({"2|001"}));
}

// The buyer filter changes what is seen and summed, but not what is saved, and an order set back
// to the status it was read with no longer counts as changed.
TEST_F(AutorizacaoPedidos, FiltroDoCompradorEVoltaAoStatusLido)
{
    Pesquisa();
    // 934 (GERENTE's) rejected, 931 authorised and set back to open.
    Situacao("934", "Reprovado");
    Situacao("931", "Autorizado");
    Situacao("931", "Em Aberto");
    // Only 932 counts again: 934 is rejected and 931 is back to open.
    EXPECT_EQ(janela->gdPedidos->TextoRodape("VLRLIQ"), "6.000,00");
    // The footers follow the buyer filter at once: GERENTE's 934 authorised counts only while shown.
    Situacao("934", "Autorizado");
    // Kept as text instead of a fixed amount, to be compared once the filter is off again; the
    // check after it makes sure that 934 really added something.
    const QString todos = janela->gdPedidos->TextoRodape("VLRLIQ");
    EXPECT_NE(todos, "6.000,00");
    janela->ckComprador->click();
    ZVControles::Escolhe(janela->cbComprador, janela->cbComprador->findText("Operador de Caixa"));
    EXPECT_EQ(Coluna(dm->qrDin_Pedido, "NUMPED"), QStringList({"931", "932", "933"}));
    EXPECT_EQ(janela->gdPedidos->TextoRodape("VLRLIQ"), "6.000,00");
    janela->ckComprador->click();
    EXPECT_EQ(janela->gdPedidos->TextoRodape("VLRLIQ"), todos);
    Situacao("934", "Reprovado");
    // Only CAIXA's orders seen; OK still saves GERENTE's.
    janela->ckComprador->click();
    ZVControles::Escolhe(janela->cbComprador, janela->cbComprador->findText("Operador de Caixa"));
    EXPECT_EQ(Coluna(dm->qrDin_Pedido, "NUMPED"), QStringList({"931", "932", "933"}));
    const QString antes = Valor("SELECT COALESCE(MAX(ID), 0) FROM TST_ATUALIZACOES");
    janela->btOK->click();
    EXPECT_EQ(mensagens, QStringList({"Nenhum pedido foi autorizado!"}));
    EXPECT_EQ(Linhas("SELECT TRIM(NUMPED), FLGEST, COALESCE(FILAPR, '-') FROM ZV_PED WHERE NUMPED IN ('     931', '     934') "
                     "ORDER BY NUMPED"),
              QStringList({"931|A|-", "934|0|001"}));
    // The keys of all updates are joined with commas, so this one value proves both that 934 was
    // written and that 931, changed and changed back, was not.
    EXPECT_EQ(Valor("SELECT STRING_AGG(CHAVE, ',') FROM TST_ATUALIZACOES WHERE ID > " + antes), "001/934");
}

// Goes through the checks in the order the search makes them, correcting one input at a time, and
// ends with the question asked on closing.
TEST_F(AutorizacaoPedidos, ChecagensDaPesquisaEPerguntaAoFechar)
{
    DigitaData(janela->dtInicial, QDate(2025, 2, 1));
    DigitaData(janela->dtFinal, QDate(2025, 1, 1));
    janela->btPesquisar->click();
    // value(0) gives an empty string when no message came, so the comparison fails where indexing
    // with [0] would be out of range.
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Data inicial não pode ser maior que a data final!"));
    janela->ckPedido->click();
    // Puts the period right, 1 February to 1 March, so that the search gets past the date check
    // and stops at the order box ticked without a number.
    DigitaData(janela->dtFinal, QDate(2025, 3, 1));
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens.value(1), "Informe os dados do Pedido!");
    // Typing 934 finds the order with blanks before the digits.
    ZVControles::DigitaESai(janela->edNumPed, "934");
    EXPECT_EQ(janela->edNumPed->text(), "     934");
    janela->btPesquisar->click();
    EXPECT_EQ(Coluna(dm->qrDin_Pedido, "NUMPED"), QStringList({"934"}));
    Situacao("934", "Autorizado");
    respostas = {idCancel};
    janela->close();
    // Cancel must leave the window open with the change still pending, or the second close would
    // have nothing to ask about or save.
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(perguntas.value(0),
              QString::fromUtf8("Foram alterados dados das autorizações. Deseja gravar as alterações antes de sair da tela?"));
    respostas = {idYes};
    janela->close();
    EXPECT_EQ(Valor("SELECT FLGEST FROM ZV_PED WHERE NUMPED = '     934'"), "2");
}

TEST_F(AutorizacaoPedidos, FornecedorPelaPesquisaEPesquisaSemPedidos)
{
    // An unknown code opens the supplier search; the supplier chosen there fills code and name.
    int mostradas = 0;
    // The script runs inside the search window while the code field is being left, and counts its
    // calls so that a second opening would be noticed. It refers to a local variable, so it is
    // removed right after use.
    DefineRoteiroPesquisas([&](TfrmAchaBase& d) {
        ++mostradas;
        d.Digita("edNomeInicia", "D'AVILA");
        d.Tecla(Qt::Key_F4);
        d.Tecla(Qt::Key_Return);
    });
    janela->ckParceiro->click();
    ZVControles::Escolhe(janela->cbFilFor, janela->cbFilFor->findData(QStringLiteral("001")));
    ZVControles::DigitaESai(janela->edCodFor, "777");
    DefineRoteiroPesquisas(nullptr);
    EXPECT_EQ(mostradas, 1);
    // The code comes back padded with blanks to six characters, the form in which the tables hold
    // it.
    EXPECT_EQ(janela->edCodFor->text(), "     8");
    EXPECT_EQ(janela->edNomFor->text(), "D'AVILA");
    // Only that supplier's orders (934 is a replenishment of branch 002's own row).
    Pesquisa();
    EXPECT_EQ(Coluna(dm->qrDin_Pedido, "NUMPED"), QStringList({"931", "932", "933"}));
    // Leaves the open list, since the criteria are disabled while one is shown and the next search
    // needs them.
    janela->btCancelar->click();

    // No order found: an error, the list closed, the window still searching.
    janela->ckPedido->click();
    ZVControles::DigitaESai(janela->edNumPed, "999");
    mensagens.clear();
    janela->btPesquisar->click();
    EXPECT_EQ(mensagens, QStringList({QString::fromUtf8("Nenhuma pedido satisfaz a condição")}));
    // titulos is not emptied together with mensagens, so index 0 is the title of the first message
    // since SetUp; an earlier message in this test would take its place.
    EXPECT_EQ(titulos.value(0), "Erro");
    EXPECT_FALSE(dm->qrDin_Pedido->Active());
    EXPECT_TRUE(janela->gbCriterios->isEnabled());
    // With nothing searched the budget view and OK are not offered.
    mensagens.clear();
    EXPECT_FALSE(janela->btVerbas->isEnabled());
    EXPECT_FALSE(janela->btOK->isEnabled());
    // Qt ignores click() on a disabled button, but the key goes to the window itself, so F12 tests
    // the window's own check that there is something to save.
    janela->btVerbas->click();
    ZVControles::Tecla(janela, Qt::Key_F12);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("; ").toStdString();
    EXPECT_FALSE(janela->Verbas()->isVisible());
}

TEST_F(AutorizacaoPedidos, AtivarAJanelaReleONomeDoFornecedor)
{
    ZVControles::Escolhe(janela->cbFilFor, janela->cbFilFor->findData(QStringLiteral("001")));
    ZVControles::DigitaESai(janela->edCodFor, "8");
    const QString nome = Valor("SELECT MIN(NOMCLI) FROM TV_PVD WHERE FILCLI = '001' AND CODCLI = '     8'");
    // An empty name would equal an empty field, and the comparison below would pass without any
    // name having been looked up.
    ASSERT_FALSE(nome.isEmpty());
    EXPECT_EQ(janela->edNomFor->text(), nome);
    // Renamed in another window meanwhile: coming back shows the new name.
    Conexao()->ExecSQL("UPDATE ZV_CLI SET NOMCLI = 'FORNECEDOR RENOMEADO' WHERE FILCLI = '001' AND CODCLI = '     8'");
    // A second window has to take the activation first: the name is read again when the window
    // becomes active, and activating one that already is would change nothing.
    QWidget outra;
    ZVControles::Ativa(&outra);
    ZVControles::Ativa(janela);
    EXPECT_EQ(janela->edNomFor->text(), "FORNECEDOR RENOMEADO");
}

// Checks the budget arithmetic and the month steps directly, with no window and no database.
TEST(VerbasMensais, CalculoENavegacao)
{
    QVector<TVerbaComprador> verbas(1);
    verbas[0].filusu = "001";
    verbas[0].codusu = "  2";
    verbas[0].limcom = 10000;
    verbas[0].autorizadoFixo = 6000;
    verbas[0].reprovadoFixo = 1000;
    // The two letters are the status as read and the status now. Only the first two orders count:
    // the third falls in February and the fourth belongs to buyer 9, who has no budget row.
    QVector<TPedidoVerba> pedidos = {{QDate(2025, 1, 5), "001", "  2", Currency(5000), "A", "2"},
                                     {QDate(2025, 1, 6), "001", "  2", Currency(1000), "0", "2"},
                                     {QDate(2025, 2, 6), "001", "  2", Currency(700), "A", "2"},
                                     {QDate(2025, 1, 7), "001", "  9", Currency(300), "A", "0"}};
    CalculaVerbas("01/2025", verbas, pedidos);
    // 5,000 from the open order and 1,000 from the rejected one make 6,000 to authorise. The
    // second also leaves the rejected total, 1,000 - 1,000 = 0, and the balance is 10,000 - 6,000
    // - 6,000 = -2,000.
    EXPECT_EQ(verbas[0].autorizar, Currency(6000));
    EXPECT_EQ(verbas[0].reprovado, Currency(0));
    EXPECT_EQ(verbas[0].disponivel, Currency(-2000));
    // Repeated calculations do not accumulate.
    CalculaVerbas("01/2025", verbas, pedidos);
    EXPECT_EQ(verbas[0].autorizar, Currency(6000));
    EXPECT_EQ(FiguraVerba(verbas[0].disponivel), 85);
    // Zero is the boundary: a budget used up exactly still has the normal picture, and only a
    // negative balance changes it.
    EXPECT_EQ(FiguraVerba(Currency(0)), 84);
    // The steps cross the year in both directions, and 09 to 10 checks that the month keeps two
    // digits.
    EXPECT_EQ(MesAnterior("01/2025"), "12/2024");
    EXPECT_EQ(ProximoMes("12/2024"), "01/2025");
    EXPECT_EQ(ProximoMes("09/2025"), "10/2025");
}
