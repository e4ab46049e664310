// "Atualização Financeira" driven as a person (or a report window) uses it.
#include "ZVCGrade.h"
#include "ZVDATUFIN.h"
#include "ZVFATUFIN.h"
#include "ZVFPRINC.h"
#include "ZVTesteFinanceiro.h"
#include "ZVTestePrograma.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Sends the key synchronously: sendEvent returns after the window has handled it, so a test can
// read the result of an F12 run on the very next line.
void Tecla(QWidget* w, int tecla)
{
    QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class AtualizacaoFinanceira : public ZVTesteFinanceiro {
protected:
    // The hook is static and outlives a test. One test installs a lambda that captures its
    // fixture, so the hook is cleared here before the fixture goes away.
    void TearDown() override
    {
        TdmAtualizaFinanc::AntesDeExecutar = nullptr;
        ZVTesteFinanceiro::TearDown();
    }
    // Counts queue rows still marked 'N'. The tests rely on the fixture having drained the queue,
    // so one Lancamento gives a count of exactly 1.
    int Pendentes() { return Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE FLGEST = 'N'")).toInt(); }
    // Shows the window modally; `olhar` runs once the run had time to end, then the window is
    // closed if it is still open. Answers exec()'s result.
    int Executa(TfrmAtualizaFinanc& w, const std::function<void()>& olhar, int ms = 300)
    {
        // The timer has to be armed before exec(), which blocks; it then fires inside the dialog's
        // own event loop. The captured references stay valid meanwhile because this frame is
        // waiting in exec().
        QTimer::singleShot(ms, &w, [&] {
            if (olhar)
                olhar();
            // A clean automatic run may have closed the window already; otherwise reject() is what
            // lets exec() return and the test go on.
            if (w.isVisible())
                w.reject();
        });
        return w.exec();
    }
};

TEST_F(AtualizacaoFinanceira, ManualEsperaF12EAtualizaOsPendentes)
{
    Lancamento(QStringLiteral("-20"));
    ASSERT_EQ(Pendentes(), 1);
    TfrmAtualizaFinanc w(nullptr, Conexao());
    char antes = 0, depois = 0;
    // The starting values are the opposite of those expected, so the test fails if the lambda
    // never runs.
    bool atualizarDepois = true, sairDepois = false;
    QString texto;
    Executa(w, [&] {
        antes = w.Situacao();
        EXPECT_EQ(Pendentes(), 1) << "nothing runs before F12";
        Tecla(&w, Qt::Key_F12);
        depois = w.Situacao();
        atualizarDepois = w.bt_Atualizar->isEnabled();
        sairDepois = w.bt_Sair->isEnabled();
        texto = w.mmMensagem->toPlainText();
    });
    EXPECT_EQ(antes, 'A');
    EXPECT_EQ(depois, 'S');
    EXPECT_EQ(texto, QStringLiteral("Atualizado com sucesso!"));
    EXPECT_FALSE(atualizarDepois);
    EXPECT_TRUE(sairDepois);
    EXPECT_FALSE(w.Concluido) << "only an automatic run concludes";
    EXPECT_EQ(Pendentes(), 0);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(QStringLiteral(" | ")).toStdString();
}

// An automatic run needs no key: it starts on its own, keeps the compact layout while clean, and
// ends exec() with Accepted.
TEST_F(AtualizacaoFinanceira, AutomaticaLimpaFechaSozinhaConcluida)
{
    Lancamento(QStringLiteral("12.34"));
    TfrmAtualizaFinanc w(nullptr, Conexao());
    // Set before exec(), as the window starts its run without any further call from the test.
    w.Automatico = true;
    bool compacta = false;
    // Read at 100 ms because the window closes itself soon after; the 3000 ms timer below turns a
    // window that stays open into a Rejected result instead of a hung test.
    QTimer::singleShot(100, &w, [&] { compacta = w.Compacta(); });
    // The window closes itself half a second after the clean run.
    QTimer::singleShot(3000, &w, [&] { w.reject(); });
    EXPECT_EQ(w.exec(), int(QDialog::Accepted));
    EXPECT_TRUE(compacta);
    EXPECT_TRUE(w.Concluido);
    EXPECT_EQ(Pendentes(), 0);
}

TEST_F(AtualizacaoFinanceira, AutomaticaSemTesourariaCresceENaoConclui)
{
    Lancamento(QStringLiteral("5"));
    // The entry belongs to branch 001 but the account is removed from branch 003: one branch
    // without a treasury account stops the run for all of them.
    Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET TESSEQ = NULL WHERE CODFIL = '003'"));
    TfrmAtualizaFinanc w(nullptr, Conexao());
    w.Automatico = true;
    char situacao = 0;
    bool compacta = true, automatico = true, aberta = false;
    QString texto;
    Executa(w, [&] {
        situacao = w.Situacao();
        compacta = w.Compacta();
        automatico = w.Automatico;
        aberta = w.isVisible();
        texto = w.mmMensagem->toPlainText();
    }, 900);
    EXPECT_EQ(situacao, 'T');
    EXPECT_TRUE(aberta) << "waits for the user";
    EXPECT_FALSE(compacta);
    // The test set this to true; the window itself drops the automatic mode when it meets a
    // problem.
    EXPECT_FALSE(automatico);
    EXPECT_FALSE(w.Concluido);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Conta de tesouraria não informada para alguma filial."))) << texto.toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE FLGEST = 'N' AND ORIGEM = 'FIN'")).toInt(), 1)
        << "the run stops before any update";
}

TEST_F(AtualizacaoFinanceira, FalhaDaAtualizacaoEDesfeitaMostradaETerminaComoProblema)
{
    const QString seq = Lancamento(QStringLiteral("7"));
    // The hook receives the name of each routine before it runs. Returning lets that routine
    // proceed, throwing makes it fail.
    TdmAtualizaFinanc::AntesDeExecutar = [this](const QString& rotina) {
        // The routine's work so far is part of the transaction that the failure rolls back.
        if (rotina != QLatin1String("AtualizaFinanceiro"))
            return;
        // Empties the whole queue before failing. Without a full rollback the final count for this
        // entry would be 0 instead of 1.
        Conexao()->ExecSQL(QStringLiteral("DELETE FROM TL_FIN"));
        throw Exception(QStringLiteral("falha simulada"));
    };
    TfrmAtualizaFinanc w(nullptr, Conexao());
    w.Automatico = true;
    char situacao = 0;
    bool aberta = false, atualizar = false;
    Executa(w, [&] {
        situacao = w.Situacao();
        aberta = w.isVisible();
        atualizar = w.bt_Atualizar->isEnabled();
    }, 900);
    // An assertion that stops the test, because the next line indexes the list and would read past
    // its end if no box had been shown.
    ASSERT_EQ(caixas.size(), 1) << caixas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(caixas[0], QStringLiteral("Aviso: Erro atualizando financeiro. Erro: falha simulada"));
    // Decided: a failed step leaves the update incomplete, so even with no diagnostics the run
    // ends as a problem and an automatic caller is not told it concluded.
    EXPECT_EQ(situacao, 'E');
    EXPECT_TRUE(aberta);
    EXPECT_TRUE(atualizar) << "a new run is possible";
    EXPECT_FALSE(w.Concluido);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE FLGEST = 'N' AND ORIGEM = 'FIN' AND SEQORI = '%1'").arg(seq)).toInt(), 1)
        << "rolled back whole";
}

TEST_F(AtualizacaoFinanceira, FalhaDoCartaoAvisaEAAtualizacaoSegue)
{
    const QString seq = Lancamento(QStringLiteral("8"));
    // Fails the card step alone; the later routine passes through the hook untouched. The run
    // still ends as 'E', although the financial update itself is done.
    TdmAtualizaFinanc::AntesDeExecutar = [](const QString& rotina) {
        if (rotina == QLatin1String("CriaTEF"))
            throw Exception(QStringLiteral("sem cartões"));
    };
    TfrmAtualizaFinanc w(nullptr, Conexao());
    char situacao = 0;
    Executa(w, [&] {
        Tecla(&w, Qt::Key_F12);
        situacao = w.Situacao();
    });
    ASSERT_EQ(caixas.size(), 1) << caixas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(caixas[0], QStringLiteral("Aviso: Erro criando TEF. Erro: sem cartões"));
    EXPECT_EQ(situacao, 'E');
    // No filter on FLGEST here: 0 means the entry has left the queue altogether, not that it
    // merely changed state.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE ORIGEM = 'FIN' AND SEQORI = '%1'").arg(seq)).toInt(), 0)
        << "the update still ran";
}

TEST_F(AtualizacaoFinanceira, SemContaDeChequeTrocoParaAntesDaAtualizacao)
{
    const QString seq = Lancamento(QStringLiteral("6"));
    // The key is stored with leading blanks, so the literal must carry the same padding or the
    // UPDATE would match no row and the test would lose its setup.
    Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CTB SET CHETRO = 'T' WHERE FILCTA = '001' AND SEQCTA = '         3'"));
    Conexao()->ExecSQL(QStringLiteral("UPDATE TD_FIL SET SEQ_CT = NULL WHERE CODFIL = '001'"));
    TfrmAtualizaFinanc w(nullptr, Conexao());
    w.Automatico = true;
    char situacao = 0;
    QString texto;
    Executa(w, [&] {
        situacao = w.Situacao();
        texto = w.mmMensagem->toPlainText();
    }, 900);
    // 'C' is distinct from the 'T' of a missing treasury account, so the two refusals can be told
    // apart by state as well as by text.
    EXPECT_EQ(situacao, 'C');
    EXPECT_FALSE(w.Concluido);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Conta de cheque-troco não informada para alguma filial."))) << texto.toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE FLGEST = 'N' AND ORIGEM = 'FIN' AND SEQORI = '%1'").arg(seq)).toInt(), 1)
        << "the run stops before any update";
}

// In the half second before a clean automatic run closes the window, neither Esc nor a close
// request ends it first: the caller is told the update concluded.
TEST_F(AtualizacaoFinanceira, EscNaEsperaFinalNaoFechaComoIncompleta)
{
    TfrmAtualizaFinanc w(nullptr, Conexao());
    w.Automatico = true;
    bool tentou = false, abertaDepois = false;
    QTimer vigia;
    // Polling every 10 ms finds the 'S' state well inside the half second it lasts before the
    // window closes.
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, &w, [&] {
        if (tentou || w.Situacao() != 'S')
            return;
        tentou = true;
        // Three separate ways out are tried in turn: the key, the close event and a direct
        // reject(). The window must survive them all and still end as Accepted.
        Tecla(&w, Qt::Key_Escape);
        w.close();
        w.reject();
        abertaDepois = w.isVisible();
    });
    vigia.start();
    QTimer::singleShot(3000, &w, [&] { w.reject(); });
    EXPECT_EQ(w.exec(), int(QDialog::Accepted));
    EXPECT_TRUE(tentou);
    EXPECT_TRUE(abertaDepois);
    EXPECT_TRUE(w.Concluido);
}

TEST_F(AtualizacaoFinanceira, DiagnosticosDeixamAJanelaEmProblema)
{
    // Account 914999 does not exist, so the update raises one diagnostic for this entry. The count
    // of 1 below depends on SetUp having resolved the older ones.
    Lancamento(QStringLiteral("9"), QStringLiteral("'001', 914999, 'G'"));
    TfrmAtualizaFinanc w(nullptr, Conexao());
    char situacao = 0;
    int linhas = 0;
    QString quem, detalhe;
    // This static hook captures a local variable, so it is reset right after the window ends;
    // TearDown does not clear it.
    TfrmAtualizaFinanc::AoMostrarDetalhe = [&](QDialog& visor) {
        if (auto* t = visor.findChild<QTextEdit*>(QStringLiteral("mmDetalhe")))
            detalhe = t->toPlainText();
    };
    Executa(w, [&] {
        Tecla(&w, Qt::Key_F12);
        situacao = w.Situacao();
        linhas = w.Dm()->qr_Dia->RecordCount();
        quem = w.Dm()->qr_Dia->FieldByName(QStringLiteral("APEUSU")).AsString();
        // The signal is emitted directly with an empty index, so the detail shown cannot depend on
        // which cell was clicked.
        emit w.gd_Diag->doubleClicked(QModelIndex());
    });
    TfrmAtualizaFinanc::AoMostrarDetalhe = nullptr;
    EXPECT_EQ(situacao, 'E');
    EXPECT_EQ(linhas, 1);
    EXPECT_FALSE(quem.trimmed().isEmpty()) << "who ran the update";
    EXPECT_TRUE(detalhe.contains(QStringLiteral("conta não cadastrada"))) << detalhe.toStdString();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(QStringLiteral(" | ")).toStdString();
}

class AtualizacaoFinanceiraNoPrograma : public ZVPrograma::TTesteNoPrograma {};

// Covers the path from the menu to the stored result. This fixture is not ZVTesteFinanceiro, so
// the test drains the queue and resolves old diagnostics itself.
TEST_F(AtualizacaoFinanceiraNoPrograma, AbrePeloMenuEAtualizaComF12)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ConexaoPadrao()->ExecSQL(QStringLiteral("SELECT AtualizaFinanceiro()"));
    ConexaoPadrao()->ExecSQL(QStringLiteral("UPDATE TL_DIA SET DATRES = LOCALTIMESTAMP(0) WHERE DATRES IS NULL"));
    // One entry waits for the run that F12 starts.
    const QString seq = ConexaoPadrao()
                            ->ExecSQLScalar(QStringLiteral(
                                "INSERT INTO ZV_FIN (CODFIL, FILNUM, SEQNUM, TIPNUM, FILGER, SEQGER, TIPGER, DATOPE, VLRMOV)"
                                " VALUES ('001', '001', 914001, 'N', '001', 2, 'G', TIMESTAMP '2026-12-11 10:00:00', -12)"
                                " RETURNING SEQUEN"))
                            .toString();
    QAction* item = principal->ItemMenu(QStringLiteral("Fluxo Financeiro > Atualização Financeira"));
    ASSERT_NE(item, nullptr);
    char antes = 0, depois = 0;
    QString titulo;
    // The menu action creates the window and blocks while it is open, so the timer is armed first
    // and finds the window as the active modal widget. If another widget is there, the title stays
    // empty and the check below fails.
    QTimer::singleShot(300, principal, [&] {
        auto* w = qobject_cast<TfrmAtualizaFinanc*>(QApplication::activeModalWidget());
        if (!w)
            return;
        titulo = w->windowTitle();
        antes = w->Situacao();
        Tecla(w, Qt::Key_F12);
        depois = w->Situacao();
        w->reject();
    });
    item->trigger();
    ZVPrograma::Espera(50);
    EXPECT_EQ(titulo, QStringLiteral("Atualização Financeira")) << caixas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(antes, 'A');
    EXPECT_EQ(depois, 'S');
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Both halves are checked: the entry has left the queue, and it appears exactly once in
    // TV_RFIN_FIN.
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TL_FIN WHERE ORIGEM = 'FIN' AND SEQORI = '%1'").arg(seq)).toInt(), 0);
    EXPECT_EQ(ConexaoPadrao()->ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TV_RFIN_FIN WHERE CODFIL = '001' AND SEQUEN = '%1'").arg(seq)).toInt(), 1);
}
} // namespace
