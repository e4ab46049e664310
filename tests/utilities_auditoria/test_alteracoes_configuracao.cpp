// "Visualizar Alterações de Configurações" driven through its filters: a configuration change
// made here appears with its session and user, each filter narrows the list as the window
// says (a quote in a text included), the checks stop a search with their messages, and the
// window opens from the menu of the started program.
#include "ZVCGrade.h"
#include "ZVDALTCO.h"
#include "ZVFALTCO.h"
#include "ZVTestDb.h"
#include "ZVTesteDatas.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Each test starts with three known rows in TL_CFG and a newly opened window. Tests fill the
// window's filters, click btPesquisar and read the result from the data module's qrDin_AltConf;
// messages land in caixas instead of waiting for a person.
class AlteracoesConfiguracao : public ZVDatabaseTest {
protected:
    void SetUp() override
    {
        DefinePermissoesSessao(QString(1000, QLatin1Char('S')));
        // Answers each message with OK and keeps its text. The lambda holds this fixture's
        // address, so TearDown has to remove it before the fixture is gone.
        DefineRespostaMensagens([this](const TMensagemMostrada& m) {
            caixas << m.mensagem;
            return int(idOK);
        });
        // The tests compare whole lists, so changes already logged must go first.
        Executa("DELETE FROM TL_CFG");
        // Includes 925003, which only the first test inserts, so that a row left from an earlier
        // run cannot collide with it.
        Executa("DELETE FROM ZV_UID WHERE CODUID IN (925001, 925002, 925003)");
        Executa("INSERT INTO ZV_UID (CODUID, USEROS, NOMMAQ, NOMSIS, VERSIS, VERBAS, DATOPE) VALUES"
                " (925001, 'maria', 'CAIXA01', 'Tarvix', '5.4d-R2', 194, CURRENT_TIMESTAMP(0)),"
                " (925002, 'joao', 'ESCRITORIO', 'Tarvix', '5.3a-R1', 193, CURRENT_TIMESTAMP(0))");
        // A (changed by GERENTE at CAIXA01), B (included by CAIXA at ESCRITORIO), C (deleted
        // by a user and a session that no longer exist).
        Executa("INSERT INTO TL_CFG (TABELA, DATOPE, FILUSU, CODUSU, COLUNA, DE, PARA, OPERAD, CODUID) VALUES"
                " ('ZV_CFG', TIMESTAMP '2026-12-01 08:00:00', '001', '  1', 'NOMEMP', 'O''BRIEN LTDA', 'LOJA NOVA', 'A', 925001),"
                " ('ZV_OUT', TIMESTAMP '2026-12-02 23:59:59', '001', '  2', NULL, NULL, NULL, 'I', 925002),"
                " ('ZV_CFG', TIMESTAMP '2026-12-03 00:00:00', '009', '999', 'DIAS', 'AÇÃO', 'FIM', 'E', 999999)");
        janela = new TfrmAltConf();
        janela->show();
        QApplication::processEvents();
        // Only messages caused by the test itself are to count, not those from opening the window.
        caixas.clear();
    }
    void TearDown() override
    {
        delete janela;
        DefineRespostaMensagens(nullptr);
    }
    // The literals contain accents such as "AÇÃO", so the bytes are read as UTF-8.
    static void Executa(const char* sql) { Conexao()->ExecSQL(QString::fromUtf8(sql)); }
    // The tables and columns listed, "TABELA/COLUNA" in the list's order.
    QStringList Listados() const
    {
        QStringList r;
        // A closed query gives an empty list, the same as a search that found nothing. A null
        // column reads as empty text, which is why row B is listed as "ZV_OUT/".
        TZQuery* q = janela->Dm()->qrDin_AltConf;
        if (!q->Active())
            return r;
        // Starts from the first row wherever the cursor was left.
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("TABELA").AsString() + "/" + q->FieldByName("COLUNA").AsString();
        return r;
    }
    TfrmAltConf* janela = nullptr;
    QStringList caixas;
};

TEST_F(AlteracoesConfiguracao, UmaAlteracaoComSessaoEUsuario)
{
    // Removes the three prepared rows, so the single record found below can only be the change
    // made here.
    Executa("DELETE FROM TL_CFG");
    // The change is made by user 001/1 (GERENTE) in a session of this connection.
    Executa("INSERT INTO ZV_UID (CODUID, SESSION_ID, TERMIN, USEROS, NOMMAQ, NOMSIS, VERSIS, VERBAS, DATOPE) VALUES"
            " (925003, USERENV('SESSIONID'), 'F', 'ana', 'BALCAO', 'Tarvix', '5.4d-R2', 194, CURRENT_TIMESTAMP(0))");
    // The last argument of set_config, true, limits the setting to the current transaction. The
    // update must therefore run before the commit, or the log would not know the user. '001  1' is
    // branch 001 followed by user 1 padded to three characters.
    Conexao()->StartTransaction();
    Conexao()->ExecSQLScalar(QStringLiteral("SELECT set_config('zv.usuario', '001  1', true)"));
    Executa("UPDATE ZV_CFG SET NOMEMP = 'LOJA H7'");
    Conexao()->Commit();
    // Ends the access row only after the change is logged, since the log finds its session through
    // the open row of this connection.
    Executa("UPDATE ZV_UID SET TERMIN = 'T' WHERE CODUID = 925003");
    janela->ckTabela->setChecked(true);
    janela->edTabela->setText("ZV_CFG");
    janela->edColunaInicia->setText("NOMEMP");
    janela->btPesquisar->click();
    TZQuery* q = janela->Dm()->qrDin_AltConf;
    ASSERT_TRUE(q->Active()) << caixas.join("|").toStdString();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("PARA").AsString(), "LOJA H7");
    EXPECT_EQ(q->FieldByName("OPERACAO").AsString(), "ALTERAÇÃO");
    EXPECT_EQ(q->FieldByName("APEUSU").AsString(), "GERENTE");
    EXPECT_EQ(q->FieldByName("NOMMAQ").AsString() + "|" + q->FieldByName("USEROS").AsString(), "BALCAO|ana");
    EXPECT_TRUE(janela->btCancelar->isEnabled());
    // Cancelling closes the list and disables its own button, which a successful search had
    // enabled.
    janela->btCancelar->click();
    EXPECT_FALSE(q->Active());
    EXPECT_FALSE(janela->btCancelar->isEnabled());
}

TEST_F(AlteracoesConfiguracao, CadaFiltroRestringeALista)
{
    struct Caso {
        const char* nome;
        std::function<void(TfrmAltConf&)> preenche;
        QStringList esperados;
    };
    // B is dated one second before midnight and C exactly at midnight, so the date cases show both
    // limits to be inclusive: up to 02/12 still gives B, from 03/12 already gives C. "o'brien"
    // finds "O'BRIEN LTDA" and "ção" finds "AÇÃO", so upper and lower case do not matter, accented
    // letters included. The unfiltered case lists C although its user and session have no rows. A
    // ticked operation without a choice narrows nothing, unlike a ticked user.
    const std::vector<Caso> casos = {
        {"sem filtro", [](TfrmAltConf&) {}, {"ZV_CFG/NOMEMP", "ZV_OUT/", "ZV_CFG/DIAS"}},
        {"usuário",
         [](TfrmAltConf& j) {
             j.ckUsuario->setChecked(true);
             j.cbUsuario->setCurrentIndex(j.cbUsuario->findText("GERENTE"));
         },
         {"ZV_CFG/NOMEMP"}},
        {"usuário desmarcado ignora a escolha", [](TfrmAltConf& j) { j.cbUsuario->setCurrentIndex(j.cbUsuario->findText("GERENTE")); },
         {"ZV_CFG/NOMEMP", "ZV_OUT/", "ZV_CFG/DIAS"}},
        {"só inicial", [](TfrmAltConf& j) { j.dtInicial->setDate(QDate(2026, 12, 3)); }, {"ZV_CFG/DIAS"}},
        {"só final", [](TfrmAltConf& j) { j.dtFinal->setDate(QDate(2026, 12, 2)); }, {"ZV_CFG/NOMEMP", "ZV_OUT/"}},
        {"tabela",
         [](TfrmAltConf& j) {
             j.ckTabela->setChecked(true);
             j.edTabela->setText("ZV_OUT");
         },
         {"ZV_OUT/"}},
        {"de inicia com aspas", [](TfrmAltConf& j) { j.edDeInicia->setText("o'brien"); }, {"ZV_CFG/NOMEMP"}},
        {"de contém acento", [](TfrmAltConf& j) { j.edDeContem->setText("ção"); }, {"ZV_CFG/DIAS"}},
        {"para inicia com", [](TfrmAltConf& j) { j.edParaInicia->setText("LOJA"); }, {"ZV_CFG/NOMEMP"}},
        {"para contém", [](TfrmAltConf& j) { j.edParaContem->setText("I"); }, {"ZV_CFG/DIAS"}},
        {"coluna", [](TfrmAltConf& j) { j.edColunaContem->setText("MEM"); }, {"ZV_CFG/NOMEMP"}},
        {"operação",
         [](TfrmAltConf& j) {
             j.ckOperacao->setChecked(true);
             // Found by the stored code "I", not by the text the list shows.
             j.cbOperacao->setCurrentIndex(j.cbOperacao->findData("I"));
         },
         {"ZV_OUT/"}},
        {"operação sem escolha", [](TfrmAltConf& j) { j.ckOperacao->setChecked(true); }, {"ZV_CFG/NOMEMP", "ZV_OUT/", "ZV_CFG/DIAS"}},
        {"usuário do SO", [](TfrmAltConf& j) { j.edUsuarioSOInicia->setText("MAR"); }, {"ZV_CFG/NOMEMP"}},
        {"máquina", [](TfrmAltConf& j) { j.edMaquinaContem->setText("CRITO"); }, {"ZV_OUT/"}},
        {"versão", [](TfrmAltConf& j) { j.edVersaoInicia->setText("5.3"); }, {"ZV_OUT/"}},
        {"nada satisfaz", [](TfrmAltConf& j) { j.edVersaoContem->setText("%'; DROP TABLE TL_CFG; --"); }, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        caixas.clear();
        // A new window for each case, because filters left by the case before would narrow this
        // one too. TearDown deletes the last one.
        delete janela;
        janela = new TfrmAltConf();
        janela->show();
        QApplication::processEvents();
        c.preenche(*janela);
        janela->btPesquisar->click();
        EXPECT_EQ(Listados(), c.esperados);
        // The message appears only when nothing is found; a search with results must stay silent.
        EXPECT_EQ(caixas, c.esperados.isEmpty() ? QStringList{"Nenhuma Alteração de Configuração satisfaz a condição."} : QStringList{});
    }
    // All three rows are still there, so the last case's text, with its quote and SQL words, was
    // only searched for.
    EXPECT_EQ(Conexao()->ExecSQLScalar("SELECT COUNT(*) FROM TL_CFG").toInt(), 3);
}

TEST_F(AlteracoesConfiguracao, ConferenciasAntesDaPesquisa)
{
    // Each click must stop at one check, so the cause of one message is removed before the next is
    // set up. The order in caixas is the order of the clicks.
    janela->ckUsuario->setChecked(true);
    janela->btPesquisar->click();
    janela->ckUsuario->setChecked(false);
    janela->dtInicial->setDate(QDate(2026, 12, 3));
    janela->dtFinal->setDate(QDate(2026, 12, 2));
    janela->btPesquisar->click();
    // Equal dates pass: the next message is about the table, not the dates.
    janela->dtFinal->setDate(QDate(2026, 12, 3));
    janela->ckTabela->setChecked(true);
    janela->btPesquisar->click();
    EXPECT_EQ(caixas, (QStringList{"Selecione o usuário", "Data inicial não pode ser maior que a data final", "Informe a tabela"}));
    // None of the three clicks reached the query.
    EXPECT_FALSE(janela->Dm()->qrDin_AltConf->Active());
    EXPECT_FALSE(janela->btCancelar->isEnabled());
}

TEST_F(AlteracoesConfiguracao, DataDigitadaEApagadaDeNovo)
{
    // "Inicial" typed as a person types it narrows the list; erased again, it narrows nothing.
    ZVControles::DigitaData(janela->dtInicial, "03122026");
    EXPECT_EQ(janela->dtInicial->date(), QDate(2026, 12, 3));
    janela->btPesquisar->click();
    EXPECT_EQ(Listados(), QStringList{"ZV_CFG/DIAS"});
    ZVControles::ApagaData(janela->dtInicial);
    janela->btPesquisar->click();
    EXPECT_EQ(Listados(), (QStringList{"ZV_CFG/NOMEMP", "ZV_OUT/", "ZV_CFG/DIAS"}));
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join("|").toStdString();
}

class AlteracoesConfiguracaoNoPrograma : public ZVPrograma::TTesteNoPrograma {};

TEST_F(AlteracoesConfiguracaoNoPrograma, AbrePeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    // The search works through this data module, so the test stops here if the start of the
    // program did not make it.
    ASSERT_NE(dmAltConf, nullptr) << "made at start-up";
    QAction* item = principal->ItemMenu(QStringLiteral("Tabelas > Alterações de Configurações"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ZVPrograma::Espera(50);
    auto* j = qobject_cast<TfrmAltConf*>(principal->LocalizaFormulario(QStringLiteral("frmAltConf")));
    ASSERT_NE(j, nullptr) << caixas.join(" | ").toStdString();
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(j->parentWidget()), nullptr);
    j->btPesquisar->click();
    // An empty result would have shown a message, so this also requires at least one logged change
    // in the program's database.
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(" | ").toStdString();
    EXPECT_TRUE(j->Dm()->qrDin_AltConf->Active());
    // Esc closes it, with its sub-window, and the list with it.
    QPointer<QMdiSubWindow> sub(qobject_cast<QMdiSubWindow*>(j->parentWidget()));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(j, &esc);
    ZVPrograma::Espera(50);
    // Deletions put off with deleteLater may still be waiting after the pause, so they are carried
    // out here before the form is looked up.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(principal->LocalizaFormulario(QStringLiteral("frmAltConf")), nullptr);
    // The data module outlives the window, so its query can still be asked after the form is gone.
    EXPECT_FALSE(dmAltConf->qrDin_AltConf->Active());
    // The pointer is null if the sub-window was destroyed; if it still exists it must at least be
    // hidden.
    EXPECT_TRUE(!sub || !sub->isVisible());
}

}  // namespace
