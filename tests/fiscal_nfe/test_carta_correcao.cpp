// The correction-letter dialog driven as the fiscal staff use it, on a note of the demo
// company: a letter sent through the exchange folder (issuing-program stand-in) and through
// the branch middleware (stand-in) lands in ZV_CEE with what came back; refused letters and
// failed sends store nothing; a letter whose row cannot be stored keeps what was registered
// in the message. The service object's refusals are checked on their own.
#include "ZVDCONNT.h"
#include "ZVFCDCEE.h"
#include "ZVTEmissorNFe.h"
#include "ZVTServidorMiddleware.h"
#include "ZVTesteNFe.h"
#include "ZVTesteSessaoNFe.h"
#include "ZVUCartaCorrecaoDFe.h"
#include "ZVUDataSet.h"
#include "ZVURetornoNFE.h"
#include "ZVTesteControles.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <nlohmann/json.hpp>

namespace {
const QString Cnpj = QStringLiteral("11222333000181");
const QString Sucesso = QStringLiteral("Operação realizada com sucesso.");
const QStringList MembrosCarta{"FILIAL", "CNPJ", "SERIE", "NUMEROECF", "NUMERONOTA", "TEXTOCARTA", "DATA"};
const QStringList MembrosImpressao{"Filial", "CNPJ", "Serie", "ECF", "Numero", "ProtocoloEvento"};

// Builds the content of a successful letter answer: "str" carries the protocol and "date" the
// registration time, which end up in PROTOC and DATREG.
QByteArray ConteudoCarta(const QString& protocolo, const QString& data)
{
    nlohmann::ordered_json c;
    c["str"] = protocolo.toStdString();
    c["date"] = data.toStdString();
    return QByteArray::fromStdString(c.dump());
}
} // namespace

// Branch 001 gets both an exchange folder and a middleware address, and Canal picks the one a test
// uses by writing SISDFE. The dialogs work on dm, which is a member of the fixture and so outlives
// the dialogs created in the tests.
class CartaCorrecao : public NFeJanelaTeste {
protected:
    void SetUp() override
    {
        NFeJanelaTeste::SetUp();
        TRetornoNFE::PausaEspera = 10;
        // Letters already present would upset the row counts the tests rely on.
        Conexao()->ExecSQL("DELETE FROM ZV_CEE");
        Conexao()->ExecSQL("UPDATE TD_FIL SET PATNFE = " + QuotedStr(dir.path())
                           + ", CGCFIL = '11.222.333/0001-81', IP_MIDDLE = '127.0.0.1', PORTA_MIDDLE = "
                           + QuotedStr(servidor.Porta()) + " WHERE CODFIL = '001'");
        servidor.EsperaMembros("TNFeAPI/CartaCorrecao", MembrosCarta);
        servidor.EsperaMembros("TNFeAPI/ImprimeEventoNFe", MembrosImpressao);
        dm = std::make_unique<TDmConsultaNota>(nullptr, Conexao());
    }
    void TearDown() override
    {
        EXPECT_TRUE(servidor.Falhas().isEmpty()) << servidor.Falhas().join('\n').toStdString();
        TRetornoNFE::PausaEspera = 3000;
        // Just one test raises this value; restoring it here also covers a run of that test that
        // ends early.
        TRetornoNFE::RodadasEspera = 30;
        NFeJanelaTeste::TearDown();
    }
    // 1 sends through the exchange folder, 0 through the middleware.
    void Canal(int sisdfe) { Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CFG SET SISDFE = %1").arg(sisdfe)); }
    // The dialog on note 102 (authorised NF-e of branch 001), shown, the text typed.
    std::unique_ptr<TfrmCartaCorrecao> Abre(const QString& texto)
    {
        // The note has to be open in dm before the dialog is built on it. The dialog is opened
        // with show() and not exec(), so control returns to the test, which then works the buttons
        // itself.
        EXPECT_TRUE(dm->AbreNota("001", "       102"));
        auto f = std::make_unique<TfrmCartaCorrecao>(dm.get());
        f->show();
        f->mmTEXTOC->setPlainText(texto);
        return f;
    }
    int Cartas() { return Valor("SELECT COUNT(*) FROM ZV_CEE").toInt(); }

    QTemporaryDir dir;
    TServidorMiddleware servidor;
    std::unique_ptr<TDmConsultaNota> dm;
};

TEST_F(CartaCorrecao, PelaPastaParaAReceitaGravaComProtocoloDaResposta)
{
    Canal(1);
    TEmissorNFe emissor(dir.path());
    // Status 2 is the one that counts as registered; the next test goes through the refused ones.
    emissor.Responde("cc", {"<versao>1.00", "<cstat>2", "<nprot>135260000001234", "<data>10/12/2026 14:30:00",
                            "<xmotivo>135 Evento registrado e vinculado a NF-e"});
    auto f = Abre(QStringLiteral("Correção da razão social\r\ndo destinatário"));
    EXPECT_TRUE(f->rgSEFAZ->isVisibleTo(f.get()));
    // The choice shows up twice: as idsre 1 in the request and as INDEMI R in the row. Left alone,
    // the request carries idsre 0, as the test of refused statuses checks.
    f->rbReceita->setChecked(true);
    f->sb_Ok->click();

    EXPECT_EQ(Textos(), QStringList({"Deseja enviar a carta de correção?", Sucesso}));
    EXPECT_EQ(f->result(), QDialog::Accepted);
    ASSERT_EQ(emissor.Pedidos.size(), 1);
    const TPedidoNFe& p = emissor.Pedidos[0];
    EXPECT_TRUE(emissor.Falhas().isEmpty()) << emissor.Falhas().join('\n').toStdString();
    // The series as the issuing program knows it (TD_SER.SEREXT), the text without accents
    // and joined into one line, the federal revenue as destination.
    EXPECT_EQ(p.nome, "cc" + Cnpj + "001000001002");
    EXPECT_EQ(p.valores.value("<xcorrecao>"), "Correcao da razao socialdo destinatario");
    EXPECT_EQ(p.valores.value("<idsre>"), "1");
    EXPECT_EQ(Cartas(), 1);
    // Joined into one string so that one comparison covers the row. A NULL in one of the columns
    // would make the whole result NULL and fail the test.
    EXPECT_EQ(Valor("SELECT INDEMI || '|' || TEXTOC || '|' || PROTOC || '|' || TO_CHAR(DATREG, 'DD/MM/YYYY HH24:MI') "
                    "|| '|' || FILVEN || '|' || TRIM(SEQVEN) || '|' || CODFIL FROM ZV_CEE")
                  .toString(),
              "R|Correcao da razao socialdo destinatario|135260000001234|10/12/2026 14:30|001|102|001");
    // SEQUEN and DATINC come from the database.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ZV_CEE WHERE TRIM(SEQUEN) <> '' AND DATINC IS NOT NULL").toInt(), 1);
    // The letters dataset was reopened with the new letter.
    EXPECT_EQ(dm->qrCartaConsulta->RecordCount(), 1);
    EXPECT_EQ(dm->qrCartaConsulta->FieldByName("SEFAZ").AsString(), "Receita Federal");
    EXPECT_FALSE(dm->qrCartaConsulta->UpdatesPending());
}

TEST_F(CartaCorrecao, PelaPastaCadaStatusRecusadoNaoGravaNada)
{
    Canal(1);
    // Statuses 1 and 5 have fixed texts and ignore the reason sent. Status 8 puts a prefix before
    // it, and 9 shows it as it came.
    const struct {
        const char* cstat;
        const char* motivo;
    } casos[] = {
        {"1", "Carta de correção rejeitada."},
        {"5", "Solicitação não enviada."},
        {"8", "Erro de importação. Erro: 999 Falha no XML"},
        {"9", "999 Falha no XML"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cstat);
        mensagens.clear();
        TEmissorNFe emissor(dir.path());
        emissor.Responde("cc", {"<versao>1.00", QStringLiteral("<cstat>") + c.cstat, "<xmotivo>999 Falha no XML"});
        auto f = Abre(QStringLiteral("Correção do endereço de entrega"));
        f->sb_Ok->click();
        ASSERT_EQ(mensagens.size(), 2);
        EXPECT_EQ(mensagens[1].mensagem, QStringLiteral("Não foi possível corrigir a NF-e no SEFAZ.\r\nMotivo: ")
                                             + QString::fromUtf8(c.motivo));
        EXPECT_EQ(mensagens[1].titulo, "Aviso");
        EXPECT_TRUE(f->isVisible()) << "the dialog stays open";
        EXPECT_EQ(emissor.Pedidos.value(0).valores.value("<idsre>"), "0");
        f->close();
    }
    EXPECT_EQ(Cartas(), 0);
}

TEST_F(CartaCorrecao, PeloMiddlewareGravaEImprime)
{
    Canal(0);
    servidor.Responde("TNFeAPI/CartaCorrecao",
                      TServidorMiddleware::Resposta(false, "1", "", ConteudoCarta("135260000009999", "11/12/2026 09:05:00")));
    servidor.Responde("TNFeAPI/ImprimeEventoNFe", TServidorMiddleware::Resposta(false, "1", "Impresso"));
    auto f = Abre(QStringLiteral("Correção do CFOP informado na nota"));
    EXPECT_FALSE(f->rgSEFAZ->isVisibleTo(f.get())) << "the destination is the folder's choice only";
    f->sb_Ok->click();

    EXPECT_EQ(Textos(), QStringList({"Deseja enviar a carta de correção?", Sucesso}));
    const auto servicos = servidor.Servicos();
    ASSERT_EQ(servicos.size(), 2);
    EXPECT_EQ(servicos[0].caminho, "TNFeAPI/CartaCorrecao");
    // Parsed and compared by member, so NUMERONOTA must arrive as the number 1002 and the series
    // as the string "1".
    const auto carta = nlohmann::ordered_json::parse(servicos[0].dados.toStdString());
    EXPECT_EQ(carta["SERIE"], "1") << "the internal series code";
    EXPECT_EQ(carta["CNPJ"], Cnpj.toStdString());
    EXPECT_EQ(carta["NUMERONOTA"], 1002);
    EXPECT_EQ(carta["TEXTOCARTA"], "Correcao do CFOP informado na nota");
    const auto impressao = nlohmann::ordered_json::parse(servicos[1].dados.toStdString());
    EXPECT_EQ(impressao["ProtocoloEvento"], "135260000009999");
    EXPECT_EQ(Valor("SELECT INDEMI || '|' || PROTOC || '|' || TO_CHAR(DATREG, 'DD/MM/YYYY HH24:MI:SS') FROM ZV_CEE")
                  .toString(),
              "S|135260000009999|11/12/2026 09:05:00");
    EXPECT_EQ(SessaoMiddleware, 43) << "a new session for each request";
}

TEST_F(CartaCorrecao, PeloMiddlewareFalhaDeEnvioOuDeImpressao)
{
    Canal(0);
    // The send refused: its message, nothing stored, the dialog open.
    servidor.Responde("TNFeAPI/CartaCorrecao", TServidorMiddleware::Resposta(true, "2", "Nota não autorizada"));
    auto f = Abre(QStringLiteral("Correção do CFOP informado na nota"));
    f->sb_Ok->click();
    EXPECT_EQ(Textos().value(1), "Não foi possível corrigir a NF-e no SEFAZ.\r\nMotivo: Nota não autorizada");
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Cartas(), 0);

    // Sent, but the printing failed: stored, and the long success message.
    mensagens.clear();
    servidor.Responde("TNFeAPI/CartaCorrecao",
                      TServidorMiddleware::Resposta(false, "1", "", ConteudoCarta("135260000007777", "11/12/2026 10:00:00")));
    servidor.Responde("TNFeAPI/ImprimeEventoNFe", TServidorMiddleware::Resposta(true, "0", "Impressora desligada"));
    // The same dialog is used again: a refused send leaves it ready for another try with the text
    // already typed.
    f->sb_Ok->click();
    EXPECT_EQ(Textos().value(1), "Operação realizada com sucesso, mas ocorreu um erro ao tentar realizar a impressão."
                                 "\r\n\r\nErro: Impressora desligada\r\n\r\nTente utilizar a opção de reimpressão ou "
                                 "entre em contato com o suporte técnico.");
    // The letter is already registered when the printing fails, so the row must be kept and the
    // dialog still ends as accepted.
    EXPECT_EQ(Cartas(), 1);
    EXPECT_EQ(f->result(), QDialog::Accepted);
}

TEST_F(CartaCorrecao, LinhaQueNaoPodeSerGravadaGuardaOQueFoiRegistradoNaMensagem)
{
    Canal(0);
    // A trigger that raises on insert makes the store fail after the middleware has registered the
    // letter. It is created over a superuser connection, apart from the one the dialog uses.
    ExecutaComoSuperusuario(s_banco, "CREATE FUNCTION zelvar.TG_RECUSA() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                     "'tabela bloqueada'; END $$ LANGUAGE plpgsql; CREATE TRIGGER TG_RECUSA BEFORE INSERT "
                                     "ON zelvar.ZV_CEE FOR EACH ROW EXECUTE FUNCTION zelvar.TG_RECUSA()");
    servidor.Responde("TNFeAPI/CartaCorrecao",
                      TServidorMiddleware::Resposta(false, "1", "", ConteudoCarta("135260000005555", "11/12/2026 11:00:00")));
    auto f = Abre(QStringLiteral("Correção do peso bruto da carga"));
    f->sb_Ok->click();
    // Removed before the first check, because a failing ASSERT returns from the test and would
    // leave the trigger behind.
    ExecutaComoSuperusuario(s_banco, "DROP TRIGGER TG_RECUSA ON zelvar.ZV_CEE; DROP FUNCTION zelvar.TG_RECUSA()");

    ASSERT_EQ(mensagens.size(), 2);
    const TMensagemMostrada& m = mensagens[1];
    EXPECT_EQ(m.titulo, "Erro");
    EXPECT_EQ(m.tipo, 0) << "an error box, also written to the error log";
    EXPECT_TRUE(m.mensagem.startsWith("Erro ao efetuar operação!\r\n")) << m.mensagem.toStdString();
    EXPECT_TRUE(m.mensagem.contains("tabela bloqueada"));
    // With no row stored, the message is where the protocol, date and text survive.
    EXPECT_TRUE(m.mensagem.contains("Protocolo: 135260000005555"));
    EXPECT_TRUE(m.mensagem.contains("Data de registro: 11/12/2026 11:00:00"));
    EXPECT_TRUE(m.mensagem.contains("Texto enviado: Correcao do peso bruto da carga"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Cartas(), 0);
    EXPECT_FALSE(Conexao()->InTransaction()) << "the failed store rolled back what it opened";
    EXPECT_EQ(servidor.Servicos().size(), 1) << "nothing printed";
}

// The wait for the answer (the issuing program's file, the middleware's reply) takes no
// input: F12, a click on O&K and the window's close pressed while it lasts send no second
// letter and ask nothing, during the wait or after it.
TEST_F(CartaCorrecao, TeclasECliquesDuranteAEsperaNaoEnviamOutraCarta)
{
    // Raised so that the folder wait does not give up before the delayed answer of this test
    // arrives.
    TRetornoNFE::RodadasEspera = 300;
    for (const int sisdfe : {1, 0}) {
        SCOPED_TRACE(sisdfe == 1 ? "pasta de troca" : "middleware");
        Conexao()->ExecSQL("DELETE FROM ZV_CEE");
        mensagens.clear();
        Canal(sisdfe);
        TEmissorNFe emissor(dir.path());
        const QStringList resposta{"<versao>1.00", "<cstat>2", "<nprot>135260000001234", "<data>10/12/2026 14:30:00"};
        // Two answers of each channel ready, so that a second letter would go through too.
        for (int i = 0; i < 2; ++i) {
            emissor.Responde("cc", resposta, 400);
            servidor.Responde("TNFeAPI/CartaCorrecao", TServidorMiddleware::Resposta(
                                                           false, "1", "", ConteudoCarta("135260000009999", "11/12/2026 09:05:00")));
            servidor.Responde("TNFeAPI/ImprimeEventoNFe", TServidorMiddleware::Resposta(false, "1", "Impresso"));
        }
        // Delays the middleware's reply as the 400 passed to emissor.Responde delays the answer
        // file, so that the timer at 100 ms falls inside the wait on either channel.
        servidor.AtrasoServico = 400;
        auto f = Abre(QStringLiteral("Correção do endereço de entrega"));
        bool apertou = false;
        int cartasNaHora = -1;
        // Fires from the event processing that goes on during the wait. With f as its context the
        // timer is dropped if the dialog is destroyed first, so the captured references are not
        // used too late.
        QTimer::singleShot(100, f.get(), [&] {
            // Taken at the moment of the keys: 0 shows that the first letter was still under way,
            // without which the rest of the test would prove nothing.
            cartasNaHora = Cartas();
            ZVControles::Tecla(f.get(), Qt::Key_F12);
            const QPoint meio = f->sb_Ok->rect().center();
            // Press and release are sent as mouse events, because click() would call the button
            // directly and not pass through the input that the wait must block. sendEvent delivers
            // at once and leaves ownership with the caller, so these can live on the stack; the
            // posted key event further down belongs to the queue and is allocated with new.
            QMouseEvent aperta(QEvent::MouseButtonPress, meio, f->sb_Ok->mapToGlobal(meio), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f->sb_Ok, &aperta);
            QMouseEvent solta(QEvent::MouseButtonRelease, meio, f->sb_Ok->mapToGlobal(meio), Qt::LeftButton, Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(f->sb_Ok, &solta);
            // What the window system hands over later is dropped as well.
            QCoreApplication::postEvent(f.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier));
            apertou = true;
        });
        // Starts the first letter. The call returns when the send, the wait and the store are
        // over, so the timer above has to be set beforehand.
        ZVControles::Tecla(f->mmTEXTOC, Qt::Key_F12);
        // Delivers what is still queued, so that a second letter started by late input after the
        // wait would show in the counts below.
        QApplication::processEvents();
        servidor.AtrasoServico = 0;

        EXPECT_TRUE(apertou);
        EXPECT_EQ(cartasNaHora, 0) << "the keys came while the answer was awaited";
        EXPECT_EQ(Textos(), QStringList({"Deseja enviar a carta de correção?", Sucesso}));
        EXPECT_EQ(Cartas(), 1);
        // The folder counts one request file; the middleware counts two services because the
        // printing follows the letter.
        if (sisdfe == 1)
            EXPECT_EQ(emissor.Pedidos.size(), 1);
        else
            EXPECT_EQ(servidor.Servicos().size(), 2) << "one letter and its printing";
        EXPECT_EQ(f->result(), QDialog::Accepted);
    }
}

TEST_F(CartaCorrecao, TextoCurtoVazioContadorEDesfaz)
{
    Canal(0);
    // Blanks alone count as an empty text and get their own message, apart from the one about the
    // minimum length.
    auto f = Abre(QStringLiteral("   "));
    f->sb_Ok->click();
    EXPECT_EQ(Textos(), QStringList({"Justifique a correção!"}));

    // Fourteen letters and blanks around them: refused before any question.
    mensagens.clear();
    // Eighteen characters typed, fourteen after trimming, one below the minimum.
    f->mmTEXTOC->setPlainText(QStringLiteral("  Abcdefghijklmn  "));
    f->sb_Ok->click();
    EXPECT_EQ(Textos(), QStringList({"Justificativa da correção de NF-e precisa ter no mínimo 15 caracteres!"}));
    EXPECT_EQ(mensagens[0].titulo, "Aviso");
    EXPECT_TRUE(servidor.Requisicoes.isEmpty());

    // The counter: red up to 15 characters, the window's text colour from 16 on.
    const QColor normal = f->palette().color(QPalette::WindowText);
    f->mmTEXTOC->setPlainText(QString(15, 'x'));
    EXPECT_EQ(f->lblChar->text(), "Caracteres = 15");
    EXPECT_EQ(f->lblChar->palette().color(QPalette::WindowText), QColor(Qt::red));
    f->mmTEXTOC->setPlainText(QString(16, 'x'));
    EXPECT_EQ(f->lblChar->text(), "Caracteres = 16");
    EXPECT_EQ(f->lblChar->palette().color(QPalette::WindowText), normal);
    // The field cuts a longer text: 1200 characters go in and 1000 remain.
    f->mmTEXTOC->setPlainText(QString(1200, 'x'));
    EXPECT_EQ(f->mmTEXTOC->toPlainText().size(), 1000);
    f->mmTEXTOC->clear();
    EXPECT_FALSE(f->lblChar->isVisible());

    // Desfaz with a text asks; No keeps the dialog, Yes closes it and drops the new row.
    f->mmTEXTOC->setPlainText(QStringLiteral("texto começado"));
    mensagens.clear();
    resposta = idNo;
    f->sb_Desfaz->click();
    EXPECT_EQ(Textos(), QStringList({"Deseja abandonar alterações?"}));
    EXPECT_TRUE(f->isVisible());
    resposta = idYes;
    f->sb_Desfaz->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Rejected);
    // Back in browse state with no record: the row begun for the new letter was cancelled, not
    // posted.
    EXPECT_EQ(dm->qrCartaConsulta->State(), TZDataSetState::dsBrowse);
    EXPECT_EQ(dm->qrCartaConsulta->RecordCount(), 0);
}

TEST(CartaCorrecaoTexto, RemoveAcentosComoALista)
{
    // The replacement follows a fixed list, not a general rule: the third row holds letters
    // outside it, such as Ò and Ö, which must come out unchanged. Line ends are deleted without a
    // blank in their place, so "linha\ndois" becomes "linhadois".
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"ÁÃÀÄÂ ÉÈËÊ ÍÌÏÎ ÓÕÔ ÚÙÜÛ Ç Ñ", "AAAAA EEEE IIII OOO UUUU C N"},
        {"áãàäâ éèëê íìïî óõô úùüû ç ñ", "aaaaa eeee iiii ooo uuuu c n"},
        {"Ò Ö ò ö ý", "Ò Ö ò ö ý"},
        {"linha um\r\nlinha\ndois\r", "linha umlinhadois"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TfrmCartaCorrecao::RemoveAcentos(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida));
}

// ---------------------------------------------------------------- the service object

class CartaCorrecaoServico : public CartaCorrecao {
protected:
    std::unique_ptr<TCartaCorrecaoDFe> Cria()
    {
        const auto& c = ZVTestConfig::Get();
        return std::make_unique<TCartaCorrecaoDFe>(QStringLiteral("%1:%2").arg(c.host).arg(c.port), s_banco, c.owner,
                                                   uint8_t(1), c.ownerPassword);
    }
};

TEST_F(CartaCorrecaoServico, RecusasAntesDeEnviar)
{
    Canal(0);
    auto c = Cria();
    // Passed by reference to the calls. Its value of 0 at the end shows that no session was
    // opened.
    qint64 sessao = 0;
    const QString texto = QStringLiteral("Correção do CFOP informado");
    // Each row has one thing wrong, so the message names the check that stopped it: text length,
    // model, branch, then middleware address. SetUp gives such an address to branch 001 alone,
    // which is why the last row uses 002.
    const struct {
        const char* filial;
        const char* modelo;
        QString texto;
        const char* mensagem;
    } casos[] = {
        {"001", "55", QStringLiteral("  Abcdefghijklmn  "), "Texto de correção de NF-e precisa ter no mínimo 15 caracteres!"},
        {"001", "65", texto, "Modelo da Nota não definido com NF-e!"},
        {"999", "55", texto, "Não foi possível carregar configuração da Filial!"},
        {"002", "55", texto,
         "Não foram encontradas as configurações de IP e Porta do Middleware da Filial. Informe em ZVConfig >> Outros >> "
         "Filiais >> Middleware"},
    };
    for (const auto& k : casos) {
        const TFalha f = Falha([&] { c->EnviaCarta(k.filial, "1", "000", "  1002", k.modelo, k.texto, true, sessao); });
        EXPECT_EQ(f.classe, "TZelvarException") << k.mensagem;
        EXPECT_EQ(f.mensagem, QString::fromUtf8(k.mensagem));
    }
    EXPECT_EQ(Falha([&] { c->ImprimeEvento("001", "1", "000", "  1002", " ", sessao); }).mensagem,
              "Protocolo do Evento não informado.");
    // A branch on the exchange folder prints its own events.
    Canal(1);
    // On the folder channel the call returns without an error and without a request to the
    // middleware.
    EXPECT_FALSE(Falha([&] { c->ImprimeEvento("001", "1", "000", "  1002", "135", sessao); }).houve);
    EXPECT_TRUE(servidor.Requisicoes.isEmpty());
    EXPECT_EQ(sessao, 0);
}
