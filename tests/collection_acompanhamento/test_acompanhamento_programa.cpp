// The collection follow-up in the started program: a payment promise recorded from the
// partner history's "Promessa pagamento" in each of the three cases (the start-up window is
// what the history reaches), and the three collection-run windows opened from the main menu
// with the switch off and on, each run twice, their rows checked in the database.
#include "ZVDHISPAR.h"
#include "ZVFCarCob.h"
#include "ZVFDATPRO.h"
#include "ZVFGerCob.h"
#include "ZVFHISPAR.h"
#include "ZVFManSPC.h"
#include "ZVTestePrograma.h"
#include "ZVUDataSet.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using ZVPrograma::Espera;

QString U(const char* t) { return QString::fromUtf8(t); }

class AcompanhamentoNoPrograma : public ZVPrograma::TTesteNoPrograma {
public:
    // This static hides the base one of the same name, and gtest calls it once before the first
    // test of the suite. The base set-up therefore has to be called by hand here, and the rows
    // below are shared by both tests rather than seeded again for each.
    static void SetUpTestSuite()
    {
        TTesteNoPrograma::SetUpTestSuite();
        // Three sales with an instalment due in ten days stand for the three promise cases.
        // Customer 9 has no call, 11 has two calls with a ZV_COB link to sale 913302, and 13 has
        // two calls but no link. The fourth sale, of customer 402, is the one already overdue, by
        // 40 days. Keys are padded with leading blanks, and comparisons further down repeat that
        // padding exactly.
        ExecutaComoSuperusuario(Banco(), QStringLiteral(
            "SET search_path = zelvar, oracle, pg_catalog, public;"
            "UPDATE ZV_CFG SET COB_FIL_GERENTE = '001', COB_COD_GERENTE = '     1';"
            "INSERT INTO ZV_VEN (CODFIL, SEQUEN, FILCLI, CODCLI, FILCOB, ENDCOB, NUMECF, CODSER, NUMNOT, DATHOR, VLRLIQ, FILPGT, CODPGT) VALUES"
            " ('001', '    913301', '001', '     9', '001', 1, '007', 'A', '9331', LOCALTIMESTAMP(0) - INTERVAL '1 day', 100, '001', '002'),"
            " ('001', '    913302', '001', '    11', '001', 1, '007', 'A', '9332', LOCALTIMESTAMP(0) - INTERVAL '1 day', 100, '001', '002'),"
            " ('001', '    913303', '001', '    13', '001', 1, '007', 'A', '9333', LOCALTIMESTAMP(0) - INTERVAL '1 day', 100, '001', '002'),"
            " ('001', '    913304', '001', '   402', '001', 1, '007', 'A', '9334', LOCALTIMESTAMP(0) - INTERVAL '60 days', 100, '001', '002');"
            "INSERT INTO ZV_REC (CODFIL, SEQUEN, NUMPAR, SUBPAR, DATVEN, VLRPAR, FLGEST) VALUES"
            " ('001', '    913301', ' 1', ' 0', CURRENT_DATE + 10, 100, 'A'),"
            " ('001', '    913302', ' 1', ' 0', CURRENT_DATE + 10, 100, 'A'),"
            " ('001', '    913303', ' 1', ' 0', CURRENT_DATE + 10, 100, 'A'),"
            " ('001', '    913304', ' 1', ' 0', CURRENT_DATE - 40, 100, 'A');"
            "INSERT INTO ZV_SUP (CODFIL, SEQUEN, FILCLI, CODCLI, SITUAC, PERFIL) VALUES"
            " ('001', '    913301', '001', '    11', 'A', 'C'),"
            " ('002', '    913302', '001', '    11', 'N', 'C'),"
            " ('001', '    913303', '001', '    13', 'A', 'C'),"
            " ('002', '    913304', '001', '    13', 'N', 'C');"
            "INSERT INTO ZV_COB (CODFIL, SEQUEN, FILCLI, CODCLI, FILREC, SEQREC, NUMPAR, SUBPAR, FILSUP, SEQSUP) VALUES"
            " ('001', '    913301', '001', '    11', '001', '    913302', ' 1', ' 0', '001', '    913301');"));
    }

protected:
    // Gives one string per row, the fields trimmed and joined with '|'. Trimming drops the key
    // padding, so a stored '    913304' in branch 002 reads as "002|913304", and a missing date
    // leaves nothing after its bar, as in "001|". A query without rows gives an empty list, so
    // check the size before indexing.
    QStringList Linhas(const QString& sql)
    {
        TZQuery q(ConexaoPadrao());
        q.SQL().Add(sql);
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList l;
            for (int i = 0; i < q.FieldCount(); ++i)
                l << q.Fields(i).AsString().trimmed();
            r << l.join('|');
        }
        return r;
    }
    static void Tecla(QWidget* w, int tecla)
    {
        // sendEvent delivers synchronously and does not take ownership, so the event can live on
        // the stack. Just the press is sent, with no release after it.
        QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

// The history's customer searched, its sale picked, the instalment's "Promessa pagamento"
// pressed; the promise window that comes up gets the date and OK.
TEST_F(AcompanhamentoNoPrograma, PromessaPeloHistoricoNosTresCasos)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    ASSERT_NE(FrmDatPro, nullptr) << "created at start-up";
    ASSERT_NE(dmDataPromessa, nullptr);
    EXPECT_EQ(FrmDatPro->Dm(), dmDataPromessa);

    // A QPointer turns null if the window is destroyed by its own close, which makes the delete at
    // the end of the test harmless in either case.
    QPointer<TfrmHistParc> hist = new TfrmHistParc(nullptr);
    hist->show();
    const QDate data = QDate::currentDate().addDays(4);
    const QString dia = data.toString(Qt::ISODate);
    // Plays the clerk for one sale and returns what was seen: the promise window's two labels
    // followed by the message boxes. When a step fails it returns a description instead, so the
    // EXPECT_EQ of the caller prints the reason.
    const auto promete = [&](const QString& codcli, const QString& sequen) {
        hist->ComboParCod->setText(codcli);
        // Setting the text from code moves no focus, so the exit handler is called directly.
        hist->ComboParCodExit();
        hist->ComboEvento->setCurrentIndex(hist->ComboEvento->findData(QStringLiteral("02")));
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
        // the signal is raised by hand.
        emit hist->ComboEvento->activated(hist->ComboEvento->currentIndex());
        hist->btPesquisar->click();
        TZQuery* ev = dmHistParc->DimEventos;
        bool achou = false;
        // Record numbers start at 1. The loop ends as soon as the sale is found, which leaves the
        // cursor on its row for the detail load that follows.
        for (int i = 1; i <= ev->RecordCount() && !achou; ++i) {
            ev->SetRecNo(i);
            achou = ev->FieldByName("TIPEVE").AsString() == "VEN" && ev->FieldByName("CHVEVE").AsString() == sequen;
        }
        if (!achou)
            return QStringLiteral("venda não listada");
        hist->CarregaDetalhesEvento();
        // Row 1 is the instalment wanted, since the seed gives each of these sales a single one.
        dmHistParc->Parcelas->SetRecNo(1);
        QString vista;
        // Armed before the click because the promise window is modal: the click does not return
        // until it closes, and the timer fires inside its event loop. The labels are read before
        // OK is pressed.
        QTimer::singleShot(50, [&] {
            if (auto* f = qobject_cast<TFrmDatPro*>(QApplication::activeModalWidget())) {
                vista = f->lb_Identificacao->text() + " " + f->lb_Parcela->text();
                f->dt_datapromessa->setDate(data);
                f->bt_Ok->click();
            }
        });
        // Emptied here so that the returned text holds just the boxes raised by this click.
        caixas.clear();
        hist->bt_Cobranca->click();
        Espera(20);
        // An empty text means the promise window was never handled. The message then reports the
        // state of the instalments, and reads the status field only when the dataset is open and
        // has a row.
        if (vista.isEmpty())
            return QStringLiteral("sem janela: %1 linhas, botão %2, %3 | %4")
                .arg(dmHistParc->Parcelas->RecordCount()).arg(hist->bt_Cobranca->isEnabled())
                .arg(dmHistParc->Parcelas->Active() && !dmHistParc->Parcelas->IsEmpty() ? dmHistParc->Parcelas->FieldByName(U("Situação")).AsString() : QString())
                .arg(caixas.join(" | "));
        return vista + " " + caixas.join(" | ");
    };
    const QString ok = U("Data de Promessa atualizada com sucesso");

    // No open call: a new call and its link.
    EXPECT_EQ(promete("9", "    913301"), "A/007-9331 1/0 " + ok);
    const QStringList novo = Linhas("SELECT CODFIL, SITUAC, DESSUP, TO_CHAR(DATPRO, 'YYYY-MM-DD'), SEQUEN FROM ZV_SUP WHERE CODCLI = '     9'");
    // Stops the test here unless exactly one call was created, because novo[0] is read next.
    ASSERT_EQ(novo.size(), 1);
    EXPECT_EQ(novo[0].section('|', 0, 3), "001|N|Cobranca de JOAO SILVEIRA|" + dia);
    // The new call's number is generated, so it cannot be written as a constant. It is taken from
    // the fifth field of the row just read and compared with the number stored in the link.
    EXPECT_EQ(Linhas("SELECT FILSUP, SEQSUP FROM ZV_COB WHERE SEQREC = '    913301'"), QStringList{"001|" + novo[0].section('|', 4)});

    // Under an open call: both open calls of the customer get the date.
    EXPECT_EQ(promete("11", "    913302"), "A/007-9332 1/0 " + ok);
    EXPECT_EQ(Linhas("SELECT CODFIL, TO_CHAR(DATPRO, 'YYYY-MM-DD') FROM ZV_SUP WHERE CODCLI = '    11' ORDER BY 1"),
              (QStringList{"001|" + dia, "002|" + dia}));
    // The seeded link is still the single one: a promise under an open call must not add another.
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM ZV_COB WHERE SEQREC = '    913302'"), QStringList{"1"});

    // Open calls without it: the highest key gets the date and the link.
    EXPECT_EQ(promete("13", "    913303"), "A/007-9333 1/0 " + ok);
    // The call in branch 001 keeps its empty date, which proves that the other open call was left
    // alone.
    EXPECT_EQ(Linhas("SELECT CODFIL, TO_CHAR(DATPRO, 'YYYY-MM-DD') FROM ZV_SUP WHERE CODCLI = '    13' ORDER BY 1"),
              (QStringList{"001|", "002|" + dia}));
    EXPECT_EQ(Linhas("SELECT FILSUP, SEQSUP FROM ZV_COB WHERE SEQREC = '    913303'"), QStringList{"002|913304"});
    EXPECT_TRUE(dmHistParc->Parcelas->Active()) << "reopened after the promise";
    hist->close();
    delete hist.data();
}

// Each run window from the menu: closed at once after its refusal with the switch off; with
// it on ('T', empty or NULL), its texts as the clerk sees them, OK twice (F12 for the second
// where F12 runs; in "Gera Cobranças" F12 does nothing), the statement and the rows checked;
// the switch is read again when the window is activated later (still on: it stays; switched
// off meanwhile: the refusal and it closes), else Esc closes it.
TEST_F(AcompanhamentoNoPrograma, JanelasDeExecucaoPeloMenu)
{
    QStringList caixas;
    ASSERT_TRUE(IniciaPrograma(caixas));
    // Title and kind of every box, with its text.
    DefineRespostaMensagens([&caixas](const TMensagemMostrada& m) {
        caixas << QStringLiteral("%1 (%2): %3").arg(m.titulo).arg(m.tipo).arg(m.mensagem);
        return int(idOK);
    });
    struct Caso {
        const char* menu;
        const char* titulo;
        // The expected memo text, one entry per line, with an empty QString for a blank line.
        // Trailing and double blanks are part of the comparison, so they must not be tidied.
        QStringList memo;
        const char* dica;
        const char* recusa;
        const char* comando;
        bool f12;
        // The value is spliced into the UPDATE as raw SQL, so the quotes belong to it: "'T'" and
        // "''" are string literals, while NULL stands bare.
        const char* liga; // the switch's value that keeps the window open
        bool desliga;     // switched off while open (else closed with Esc)
        // A count that must be above zero after the first run and the same after the second.
        const char* contagem;
    };
    const Caso casos[] = {
        {"A Receber > Gera Cartas de Cobrança", "Gera Cartas de Cobrança",
         {U("Ao executar essa rotina, o sistema irá gerar uma "), U("relação atualizada dos clientes em dívida com a "),
          U("empresa. A partir dessa relação, poderão ser "), U("emitidas cartas de cobrança."), QString(),
          U("Pressione o botão 'Ok' para iniciar a geração.")},
         "Confirmar a gravação dos registros. Via teclado use F12", "Não há permissão para Gerar Cartas de Cobrança.",
         "select InsereCartasCobranca();", true, "'T'", false, "SELECT COUNT(*) FROM ZV_CAC"},
        {"A Receber > Registro e Baixa no SPC", "Registro e Baixa no SPC",
         {U("Ao executar essa rotina, o sistema definirá os clientes"), U("que deverão ir para o SPC por estarem em dívida "),
          U("com a empresa. No caso daqueles que já saldaram "), U("as suas dívidas ou as renegociaram, o sistema "),
          U("solicitará  a baixa dos mesmos no SPC."), QString(), U("Você poderá incluir os clientes no SPC por Filial, "),
          U("por Empresa ou de forma Geral, para isso verifique"), U("as configurações da Filial no ZelvarConfig."), QString(),
          U("Pressione o botão 'Ok' para iniciar o processo.")},
         "Confirma a ação. Via teclado use F12.", "Não há permissão para utilizar Registro e Baixa no SPC.",
         "select MantemSPC();", true, "NULL", false, "SELECT COUNT(*) FROM ZV_DEV WHERE REGEXC IS NULL"},
        {"A Receber > Gera Cobranças", "Gera Cobranças",
         {U("Ao executar essa rotina, o sistema identifica quais "), U("clientes estão em dívida com a empresa, depois "),
          U("gera chamados para que os atendentes entrem em "), U("contato com esses clientes para uma negociação."), QString(),
          U("Pressione o botão 'Ok' e os atendimentos serão"), U("gerados para a filial corrente. ")},
         "Confirmar ação sobre o(s) cheque(s). Via teclado use F12.", "Não há permissão para Gerar Cobranças.",
         "select GeraCobrancas('001');", false, "''", true,
         "SELECT COUNT(*) FROM ZV_SUP SUP JOIN ZV_COB COB ON COB.FILSUP = SUP.CODFIL AND COB.SEQSUP = SUP.SEQUEN"
         " WHERE SUP.CODFIL = '001' AND SUP.SITUAC IN ('A','N')"},
    };
    const QString exito = U("Informação (2): Processo executado com êxito.");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.menu);
        QAction* item = principal->ItemMenu(U(c.menu));
        ASSERT_NE(item, nullptr);
        const QString recusa = U("Aviso! (2): ") + U(c.recusa) + "\r\n" + U("Utilize o ZelvarConfig para obter esta permissão.");

        ConexaoPadrao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET COB_USA_SAC = 'F'"));
        caixas.clear();
        // No timer is needed with the switch off, as the window closes by itself after the refusal
        // and the trigger returns.
        item->trigger();
        EXPECT_EQ(caixas, QStringList{recusa});
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        ConexaoPadrao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET COB_USA_SAC = %1").arg(QString::fromLatin1(c.liga)));
        caixas.clear();
        QStringList comandos, contagens, memo;
        QString titulo, dica;
        bool f12Rodou = false, abertaAposAtivar = false, fechada = false;
        // Everything done to the open window has to happen in this callback, because the trigger
        // below blocks until the window closes. Results go into the locals above and are checked
        // afterwards. If another window or none is active, the lists stay empty.
        QTimer::singleShot(50, [&] {
            auto* f = qobject_cast<TfrmExecucaoCobranca*>(QApplication::activeModalWidget());
            if (!f)
                return;
            QPointer<TfrmExecucaoCobranca> janela = f;
            titulo = f->windowTitle();
            dica = f->btOk->toolTip();
            memo = f->Memo1->toPlainText().split('\n');
            f->btOk->click();
            comandos << f->UltimoComando();
            contagens << Linhas(U(c.contagem)).join("");
            // The keys typed in the memo reach the window's own.
            const qsizetype antes = caixas.size();
            // A new message box is the sign that F12 ran the routine. If none appears, the button
            // is clicked instead, so every case ends with two runs and two success boxes.
            Tecla(f->Memo1, Qt::Key_F12);
            f12Rodou = caixas.size() > antes;
            if (!f12Rodou)
                f->btOk->click();
            comandos << f->UltimoComando();
            contagens << Linhas(U(c.contagem)).join("");
            // A later activation reads the switch again.
            QEvent ativa(QEvent::WindowActivate);
            QApplication::sendEvent(f, &ativa);
            // Gives a close that was queued during the activation time to take effect before the
            // visibility is read.
            Espera(30);
            abertaAposAtivar = janela && janela->isVisible();
            if (c.desliga) {
                ConexaoPadrao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET COB_USA_SAC = 'F'"));
                QApplication::sendEvent(f, &ativa);
                Espera(30);
            } else {
                Tecla(f->Memo1, Qt::Key_Escape);
            }
            fechada = !janela || !janela->isVisible();
            // A window still open at this point would keep the trigger from returning, so it is
            // closed here and the failure is reported by the check on fechada.
            if (!fechada)
                janela->close();
        });
        item->trigger();
        EXPECT_EQ(titulo, U(c.titulo));
        EXPECT_EQ(memo, c.memo) << "the text line by line";
        EXPECT_EQ(dica, U(c.dica));
        EXPECT_EQ(f12Rodou, c.f12);
        EXPECT_EQ(comandos, QStringList(2, c.comando));
        // Guards the two indexed reads below when the callback found no window.
        ASSERT_EQ(contagens.size(), 2);
        EXPECT_NE(contagens[0], "0") << "the run wrote its rows";
        EXPECT_EQ(contagens[1], contagens[0]) << "a second run changes nothing";
        EXPECT_TRUE(abertaAposAtivar) << "activated again with the switch on";
        EXPECT_TRUE(fechada) << (c.desliga ? "switched off, then activated" : "Esc");
        // Order matters: two success boxes first, then the refusal, which is expected just in the
        // case that switches off while open.
        EXPECT_EQ(caixas, QStringList(2, exito) + (c.desliga ? QStringList{recusa} : QStringList()));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace
