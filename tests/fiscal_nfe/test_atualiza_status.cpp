// The NF-e status update window driven as a user does it, against the issuing-program
// stand-in on a scratch exchange folder: the pending notes of the demo branch are queried,
// the answered ones get their access key and state, the others keep theirs; the progress
// texts, the filters, a failing sale, unanswered notes and closing under a running update.
#include "ZVDFacadeNFE.h"
#include "ZVFATUNF.h"
#include "ZVTEmissorNFe.h"
#include "ZVTesteSessaoNFe.h"
#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVURetornoNFE.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
const QString Cnpj = QStringLiteral("11222333000181");
const QString Chave1 = QStringLiteral("35261211222333000181550010000010011000010012");
const QString Chave3 = QStringLiteral("35261211222333000181550010000010031000010037");
const QString Monitorando = QStringLiteral("Monitorando arquivos de resposta");

// Expected text of one monitoring round, with its \r\n line ends and no blank after "Tentativa:",
// because Mostrou compares whole strings. Rodada(2, 3, 15) gives 2 processed, 3 in total, attempt
// 15 of 15.
QString Rodada(int processados, int total, int tentativa)
{
    return QStringLiteral("Processados: %1\r\nTotal: %2\r\nTentativa:%3 de 15").arg(processados).arg(total).arg(tentativa);
}
} // namespace

class AtualizaStatus : public NFeJanelaTeste {
protected:
    void SetUp() override
    {
        NFeJanelaTeste::SetUp();
        // These settings are static and outlive the test, so the short waits chosen here would
        // stay in force for later tests if TearDown did not put longer values back.
        TRetornoNFE::PausaEspera = 5;
        TRetornoNFE::RodadasEspera = 2;
        TdmFacadeNFE::IntervaloRetorno = 60;
        // The callback holds this fixture's address, which is why TearDown clears it before the
        // fixture goes away. A progress entry is stored before aoProgresso runs, so a hook that
        // reacts to a text finds it already in the list.
        TdmFacadeNFE::AoMostrarProgresso = [this](const QString& etapa, const QString& mensagem) {
            progresso << QPair<QString, QString>(etapa, mensagem);
            if (aoProgresso)
                aoProgresso(etapa, mensagem);
        };
        Conexao()->ExecSQL("UPDATE ZV_CFG SET SISDFE = 1");
        Conexao()->ExecSQL("UPDATE TD_FIL SET PATNFE = " + QuotedStr(dir.path())
                           + ", CGCFIL = '11.222.333/0001-81' WHERE CODFIL = '001'");
        // Besides the demo notes (101 pending, 102 with its key, 103 cancelled here, 104
        // typed by hand): a denied one, one cancelled on both sides, one out of the period.
        Conexao()->ExecSQL(
            "INSERT INTO ZV_VEN (CODFIL, SEQUEN, DATHOR, NUMECF, CODSER, NUMNOT, CNT_RO, MODNOT, FLGEST, FLGNFE) VALUES "
            "('001', '       105', '2026-12-02 18:00:00', '000', '1', '  1005', 0, '55', 'A', '2'),"
            "('001', '       106', '2026-12-02 18:10:00', '000', '1', '  1006', 0, '55', 'C', '3'),"
            "('001', '       107', '2026-12-05 08:00:00', '000', '1', '  1007', 0, '55', 'A', '0')");
    }
    void TearDown() override
    {
        TRetornoNFE::PausaEspera = 3000;
        TRetornoNFE::RodadasEspera = 30;
        TdmFacadeNFE::IntervaloRetorno = 5000;
        TdmFacadeNFE::AoMostrarProgresso = nullptr;
        NFeJanelaTeste::TearDown();
    }
    // Opens the window through the registry under its form name and fills the three filters. The
    // result is a QPointer, which turns null by itself once the window is deleted; the closing
    // test relies on that. A branch missing from the combo gives -1 from findData, which leaves no
    // branch selected.
    QPointer<TfrmAtuNF> Abre(const QDate& inicio, const QDate& fim, const QString& filial = QStringLiteral("001"))
    {
        auto* w = qobject_cast<TfrmAtuNF*>(FabricaJanela("frmatunf")(nullptr));
        w->show();
        w->cb_Filial->setCurrentIndex(w->cb_Filial->findData(filial));
        w->cb_DataIni->setDate(inicio);
        w->cb_DataFim->setDate(fim);
        return w;
    }
    // Returns state and key as one string, such as "0|-". COALESCE is needed because joining a
    // NULL with || gives NULL for the whole expression. SEQUEN is right-aligned in ten characters,
    // so the seven blanks fit three-digit sequences alone.
    QString Nota(const QString& seq)
    {
        return Valor("SELECT COALESCE(FLGNFE, '-') || '|' || COALESCE(CHAVEA, '-') FROM ZV_VEN WHERE CODFIL = '001' "
                     "AND SEQUEN = '       " + seq + "'").toString();
    }
    static QStringList Resposta(const QString& cstat, const QString& chave, const QString& motivo,
                                const QString& protocolo = QStringLiteral("135260000000001"))
    {
        return {"<versao>1.00", "<cnpj>11222333000181", "<cstat>" + cstat, "<chnfe>" + chave, "<nprot>" + protocolo,
                "<xmotivo>" + motivo};
    }
    // Looks for the exact pair anywhere in the run, so it proves that a text was shown or not
    // shown, not when or how often.
    bool Mostrou(const QString& etapa, const QString& mensagem) const
    {
        return progresso.contains(QPair<QString, QString>(etapa, mensagem));
    }

    QTemporaryDir dir;
    QList<QPair<QString, QString>> progresso;
    std::function<void(const QString&, const QString&)> aoProgresso;
};

TEST_F(AtualizaStatus, NotasPendentesRecebemChaveEEstadoDasRespostas)
{
    TEmissorNFe emissor(dir.path());
    // Answers in the order of the queries (by number): 1001, 1003, 1005.
    emissor.Responde("cs", Resposta("1", Chave1, "100 Autorizado o uso da NF-e"));
    emissor.Responde("cs", Resposta("3", Chave3, "101 Cancelamento de NF-e homologado"));
    emissor.Responde("cs", Resposta("5", QStringLiteral("41261211222333000181550010000010051000010050"), "Em processamento"));
    // The end date covers its whole day: note 105 is dated 2 December at 18:00 and is still
    // queried with 2 December as the end.
    const QPointer<TfrmAtuNF> w = Abre(QDate(2026, 12, 1), QDate(2026, 12, 2));
    w->bt_Atualizar->click();

    EXPECT_TRUE(emissor.Falhas().isEmpty()) << emissor.Falhas().join('\n').toStdString();
    QStringList nomes;
    for (const TPedidoNFe& p : emissor.Pedidos)
        nomes << p.nome;
    // A query is named after its kind, the CNPJ, the series in three digits and the number in
    // nine, so number 1001 of series 1 ends in 001000001001. The list comparison also fixes the
    // ascending order, which the prepared answers depend on.
    EXPECT_EQ(nomes, QStringList({"cs" + Cnpj + "001000001001", "cs" + Cnpj + "001000001003", "cs" + Cnpj + "001000001005"}));
    EXPECT_EQ(Nota("101"), "1|" + Chave1);
    EXPECT_EQ(Nota("103"), "3|" + Chave3);
    EXPECT_EQ(Nota("105"), "2|-") << "a status 5 answer is read but changes nothing";
    EXPECT_EQ(Nota("102"), "1|35261211222333000181550010000010021000010020");

    // All three answers were there for the first round: one round and the run ends.
    EXPECT_TRUE(Mostrou("", "Processo iniciado!"));
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(Mostrou("Criação de arquivos de consulta", QStringLiteral("Criados: %1").arg(n)));
    // The round is reported with nothing processed and again with 3 of 3, both as attempt 1. With
    // no note left waiting, a report for attempt 2 would mean the run kept polling.
    EXPECT_TRUE(Mostrou(Monitorando, Rodada(0, 3, 1)));
    EXPECT_TRUE(Mostrou(Monitorando, Rodada(3, 3, 1)));
    EXPECT_FALSE(Mostrou(Monitorando, Rodada(3, 3, 2)));
    EXPECT_EQ(progresso.last(), (QPair<QString, QString>("", "Processo finalizado!")));
    EXPECT_EQ(w->mm_Resultado->toPlainText(), "Processando consultas de NF-e\nProcesso finalizado!");
    EXPECT_TRUE(w->bt_Atualizar->isEnabled());
    EXPECT_FALSE(w->mm_Resultado->isReadOnly());
    w->close();
}

TEST_F(AtualizaStatus, SemNotasPendentesTerminaSemConsultar)
{
    const QPointer<TfrmAtuNF> w = Abre(QDate(2026, 11, 1), QDate(2026, 11, 30));
    w->bt_Atualizar->click();
    ASSERT_EQ(progresso.size(), 3);
    EXPECT_EQ(progresso[1].second, "Nenhuma NF sem chave de acesso encontrada!");
    EXPECT_EQ(progresso[2].second, "Processo finalizado!");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    w->close();
}

TEST_F(AtualizaStatus, VendaQueFalhaMostraErroEConsultaSegueAteQuinzeRodadas)
{
    // Answers written as the issuing program would, once the queries exist: 1001 with a key
    // the sale cannot hold (its update fails), 1005 complete; 1003 never answers.
    aoProgresso = [this](const QString&, const QString& mensagem) {
        // The text "Criados: 3" comes once in a run, so the answers are written a single time;
        // other texts return at once.
        if (mensagem != QLatin1String("Criados: 3"))
            return;
        const auto escreve = [this](const QString& numero, const QStringList& linhas) {
            QFile f(dir.filePath("cs" + Cnpj + "001" + numero + ".stat"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(linhas.join("\r\n").toUtf8() + "\r\n");
        };
        escreve("000001001", Resposta("1", Chave1 + "99999", "100 Autorizado o uso da NF-e"));
        escreve("000001005", Resposta("2", QStringLiteral("41261211222333000181550010000010051000010050"), "110 Uso Denegado"));
    };
    const QPointer<TfrmAtuNF> w = Abre(QDate(2026, 12, 1), QDate(2026, 12, 2));
    w->bt_Atualizar->click();

    bool erro = false;
    for (const auto& p : progresso)
        if (p.first == QLatin1String("Erro")) {
            erro = true;
            EXPECT_TRUE(p.second.startsWith("Erro ao gravar retorno.")) << p.second.toStdString();
        }
    EXPECT_TRUE(erro);
    // The failed sale keeps state 0 and no key, while 105 still gets both of its values: one
    // failing update must not undo or stop the others.
    EXPECT_EQ(Nota("101"), "0|-");
    EXPECT_EQ(Nota("103"), "1|35261211222333000181550010000010031000010037");
    EXPECT_EQ(Nota("105"), "2|41261211222333000181550010000010051000010050");
    // Processed counts answers read, not sales stored: 1001 failed to store and still counts with
    // 1005, giving 2 of 3. Note 1003 stays open, which keeps the rounds going up to the limit of
    // 15.
    EXPECT_TRUE(Mostrou(Monitorando, Rodada(2, 3, 15)));
    EXPECT_FALSE(Mostrou(Monitorando, Rodada(2, 3, 16)));
    EXPECT_EQ(progresso.last().second, "Processo finalizado!");
    w->close();
}

TEST_F(AtualizaStatus, FechaDuranteAtualizacaoEncerraAntes)
{
    // No answer ever comes; closing at the first round ends the run after it.
    QPointer<TfrmAtuNF> w = Abre(QDate(2026, 12, 1), QDate(2026, 12, 2));
    // Runs inside the click below, so the window is asked to close while its own update is on the
    // call stack. The check on w covers texts that arrive after it is gone.
    aoProgresso = [&w](const QString& etapa, const QString&) {
        if (etapa == QLatin1String("Monitorando arquivos de resposta") && w)
            w->close();
    };
    w->bt_Atualizar->click();
    EXPECT_TRUE(Mostrou(Monitorando, Rodada(0, 3, 1)));
    EXPECT_FALSE(Mostrou(Monitorando, Rodada(0, 3, 2)));
    EXPECT_EQ(progresso.last().second, "Processo finalizado!");
    // No event loop runs here, so a pending deferred deletion is delivered by hand; without this
    // call w could still point to the window when it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "closed once the run had ended";
}

TEST_F(AtualizaStatus, FiltrosRecusadosAntesDeEscrever)
{
    // Each row breaks one filter. The date 1899-12-30 is the one the window takes as not filled
    // in, and in the last row the start lies one day after the end.
    const struct {
        const char* filial;
        QDate inicio;
        QDate fim;
        const char* mensagem;
    } casos[] = {
        {"", QDate(2026, 12, 1), QDate(2026, 12, 2), "Filial deve ser informada!"},
        {"001", QDate(1899, 12, 30), QDate(2026, 12, 2), "Data inicial deve ser informada!"},
        {"001", QDate(2026, 12, 1), QDate(1899, 12, 30), "Data final deve ser informada!"},
        {"001", QDate(2026, 12, 3), QDate(2026, 12, 2), "Data final deve ser maior ou igual a data inicial!"},
    };
    for (const auto& c : casos) {
        mensagens.clear();
        progresso.clear();
        const QPointer<TfrmAtuNF> w = Abre(c.inicio, c.fim, QString::fromLatin1(c.filial));
        if (!*c.filial)
            w->cb_Filial->setCurrentIndex(-1);
        w->bt_Atualizar->click();
        // A single warning is expected, so the checks stop at the first filter that fails; the
        // empty progress list shows that the run did not begin.
        EXPECT_EQ(Textos(), QStringList({QString::fromUtf8(c.mensagem)}));
        EXPECT_EQ(mensagens.value(0).titulo, "Aviso");
        EXPECT_TRUE(progresso.isEmpty());
        w->close();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(AtualizaStatus, PastaInexistenteTerminaComErroNoMemo)
{
    // Replaces the folder set by SetUp with a subfolder that is not created. The filters pass, so
    // the error arises inside the run and is shown at the end of the memo, after which the button
    // is enabled again.
    Conexao()->ExecSQL("UPDATE TD_FIL SET PATNFE = " + QuotedStr(dir.filePath("nao-existe")) + " WHERE CODFIL = '001'");
    const QPointer<TfrmAtuNF> w = Abre(QDate(2026, 12, 1), QDate(2026, 12, 2));
    w->bt_Atualizar->click();
    EXPECT_TRUE(w->mm_Resultado->toPlainText().endsWith(
        "Erro ao atualizar NF-e: TRetornoNFE: Caminho de integração com NF-e (PATNFE) não existe (ou não pode ser acessado)!"))
        << w->mm_Resultado->toPlainText().toStdString();
    EXPECT_TRUE(w->bt_Atualizar->isEnabled());
    w->close();
}
