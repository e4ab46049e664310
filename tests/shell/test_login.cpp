// The login dialog driven as a person drives it: typing into its fields and pressing OK.
#include "ZVTesteSessao.h"
#include "ZVFDUMMY.h"
#include "ZVFESPER.h"
#include "ZVFPRINC.h"
#include "ZVFSEMBDE.h"
#include "ZVFSENHA.h"
#include "ZVUAliasBanco.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUSessao.h"

#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QGroupBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

class Login : public ZVSessaoTest {
protected:
    // A database login of this test only (roles belong to the whole cluster) whose user has
    // every permission but the access to this program (241).
    static QString SemAcesso()
    {
        static const QString nome = [] {
            const QString n = QStringLiteral("SEM241_%1").arg(QCoreApplication::applicationPid());
            ExecutaComoSuperusuario(s_banco, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(n));
            ExecutaComoSuperusuario(s_banco, QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'Tarvix25'").arg(n));
            Executa(QStringLiteral("INSERT INTO ZV_USU (FILUSU, CODUSU, APEUSU, PERMIS, SIGNAT, CSENHA) VALUES "
                                   "('001', '99', '%1', OVERLAY(REPEAT('S', 1000) PLACING 'N' FROM 241 FOR 1), 1, UPPER(MD5('Tarvix25')))")
                        .arg(n));
            AplicaDireitos(QStringLiteral("001"), QStringLiteral("99"));
            return n;
        }();
        return nome;
    }
    static void TearDownTestSuite()
    {
        ZVSessaoTest::TearDownTestSuite();
        try {
            ExecutaComoSuperusuario("postgres", QStringLiteral("DROP ROLE IF EXISTS \"SEM241_%1\"").arg(QCoreApplication::applicationPid()));
        } catch (const std::exception&) {
        }
    }
};

TEST_F(Login, GerenteEscolheFilialNaSegundaPassagemEFicaRegistrado)
{
    TfrmSenha* d = AbreLogin();
    Digita(d->edtUsuario, Usuario().toLower());
    Digita(d->edtSenha, QStringLiteral("Tarvix25"));
    Digita(d->edtZelvar, QStringLiteral("Tarvix25"));
    EXPECT_EQ(d->edtUsuario->text(), Usuario());
    d->btnOK->click();

    // Three branches and none typed: the dialog asks for one and stays open.
    EXPECT_EQ(mensagens, QStringList{"Indique o local de trabalho!"});
    EXPECT_FALSE(LoginConcluido);
    EXPECT_TRUE(SessaoRegistrada);
    ASSERT_EQ(d->EditFilial->count(), 3);
    EXPECT_EQ(d->EditFilial->itemText(1), "002 (Loja Centro)");
    // Both connections registered the session: two open access rows, signed.
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM ZV_UID WHERE TERMIN = 'F' AND NOMSIS = 'ZelvarMerkantoTarvix' "
                       "AND VERSIS = '5.4d-R2' AND LENGTH(ASSINA) = 32").toInt(),
              2);

    // Kept for a person to look at: the dialog with the branch choice revealed.
    QDir().mkpath("telas");
    d->grab().save("telas/login_escolha_filial.png");

    d->EditFilial->setCurrentIndex(1);
    d->btnOK->click();
    EXPECT_TRUE(LoginConcluido);
    EXPECT_FALSE(d->isVisible());
    // The second OK with the same credentials neither reconnects nor registers again.
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM ZV_UID").toInt(), 2);

    EXPECT_EQ(ApelidoUsuario, Usuario());
    EXPECT_EQ(CodigoUsuario.trimmed(), "98");
    EXPECT_EQ(FilialUsuario, "001");
    EXPECT_EQ(FilialAtual, "002");
    EXPECT_EQ(TipoBancoSessao, 1);
    EXPECT_EQ(TipoBancoTexto, "1");
    EXPECT_EQ(SenhaBanco, "Tarvix25");
    EXPECT_EQ(NivelUsuario, 1);
    EXPECT_TRUE(TemPermissao(241));
    EXPECT_TRUE(TemPermissao(1000));
    EXPECT_EQ(d->LegendaJanelaPrincipal, "Zelvar Merkanto Tarvix - Loja Centro - 61.987.453/0002-29");
    EXPECT_EQ(d->PaineisStatus.value(0), "002");
    EXPECT_EQ(d->PaineisStatus.value(1), Usuario());
    // The header row of the reports of this session.
    TZQuery* cabecalho = ObtemDummy()->IDFCFG;
    cabecalho->Open();
    EXPECT_EQ(cabecalho->FieldByName("VERSAO").AsString(), "54d/PGSQL-194");
    EXPECT_EQ(cabecalho->FieldByName("APEUSU").AsString(), Usuario());
    EXPECT_EQ(cabecalho->FieldByName("CODFIL").AsString(), "002");
    cabecalho->Close();
    // The second connection's server and database are kept for the branch of the login.
    EXPECT_EQ(Consulta("SELECT DATBAS FROM TD_FIL WHERE CODFIL = '001'").toString(), s_banco);
}

TEST_F(Login, RecusasFicamNoDialogoComAMensagemDaRegra)
{
    struct Caso {
        QString usuario, senha, senhaZelvar, filial;
        QString mensagem;  // empty: stops without a message
        QString foco;
        QString antes, depois;
    };
    const QString t = QStringLiteral("Zelvar Merkanto Tarvix");
    const QList<Caso> casos = {
        {"", "x", "x", "", "Informe o usuário!", "edtUsuario"},
        {Usuario(), "", "x", "", "", "edtSenha"},
        {Usuario(), "errada", "Tarvix25", "", "Usuário ou senha inválida. Conexão cancelada!", "edtUsuario"},
        {Usuario(), "Tarvix25", "errada", "", "Senha de acesso ao " + t + " inválida!", "edtZelvar"},
        // The cashier's own rights: the database answers for the digests it may not read.
        {"CAIXA", "Tarvix25", "Tarvix26", "", "Senha de acesso ao " + t + " inválida!", "edtZelvar"},
        {"LEGADO", "Tarvix25", "Tarvix26", "", "Senha de acesso ao " + t + " não confere com a do banco de dados!", "edtZelvar"},
        {"INATIVO", "Tarvix25", "Tarvix25", "", "Usuário inativo não pode acessar o " + t + ".", "edtSenha"},
        {SemAcesso(), "Tarvix25", "Tarvix25", "", "Usuário não tem acesso ao " + t + ".", "edtSenha"},
        {Usuario(), "Tarvix25", "Tarvix25", "001",
         "Versão da base de dados (195) maior que a configurada para o sistema (194).\r\n\r\nFaça o \"upgrade\" do Zelvar para continuar.",
         "edtUsuario", "UPDATE ZV_IDF SET VERBAS = 195", "UPDATE ZV_IDF SET VERBAS = 194"},
        {Usuario(), "Tarvix25", "Tarvix25", "001",
         "Detalhe da versão configurada para o sistema () é diferente da base (X).\r\n\r\nUtilize a versão correta do Zelvar para continuar.",
         "edtUsuario", "UPDATE ZV_IDF SET VERDET = 'X'", "UPDATE ZV_IDF SET VERDET = NULL"},
        {Usuario(), "Tarvix25", "Tarvix25", "001",
         "Versão configurada para o sistema (194) maior que a da base (193).\r\n\r\nEntre em contato com o administrador do banco de dados para que ele faça a atualização.",
         "edtUsuario", "UPDATE ZV_IDF SET VERBAS = 193", "UPDATE ZV_IDF SET VERBAS = 194"},
        // Another release only warns; the login goes on to the branch choice.
        {Usuario(), "Tarvix25", "Tarvix25", "",
         "Release do sistema (2) está diferente da base de dados (3).\r\n\r\nFaça a atualização.|Indique o local de trabalho!",
         "EditFilial", "UPDATE ZV_IDF SET RELEASE = 3", "UPDATE ZV_IDF SET RELEASE = 2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.usuario.toStdString() + " / " + c.mensagem.toStdString());
        if (!c.antes.isEmpty())
            Executa(c.antes);
        mensagens.clear();
        IniciaEstadoSessao();
        TfrmSenha* d = AbreLogin();
        Digita(d->edtUsuario, c.usuario);
        Digita(d->edtSenha, c.senha);
        Digita(d->edtZelvar, c.senhaZelvar);
        d->EditFilial->setEditText(c.filial);
        d->btnOK->click();
        if (!c.depois.isEmpty())
            Executa(c.depois);
        EXPECT_EQ(mensagens.join("|"), c.mensagem);
        EXPECT_FALSE(LoginConcluido);
        EXPECT_TRUE(d->isVisible());
        ASSERT_TRUE(d->focusWidget());
        EXPECT_EQ(d->focusWidget()->objectName(), c.foco);
    }
    // No password reaches the error log.
    QFile log(ArquivoLogErro());
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray texto = log.readAll();
        EXPECT_FALSE(texto.contains("Tarvix25"));
        EXPECT_FALSE(texto.contains("errada"));
    }
}

TEST_F(Login, FilialFixaSubstituiADigitadaComAviso)
{
    Executa("UPDATE ZV_USU SET FILATV = '002' WHERE APEUSU = '" + Usuario() + "'");
    TfrmSenha* d = AbreLogin();
    Digita(d->edtUsuario, Usuario());
    Digita(d->edtSenha, "Tarvix25");
    Digita(d->edtZelvar, "Tarvix25");
    d->EditFilial->setEditText("001");
    d->btnOK->click();
    Executa("UPDATE ZV_USU SET FILATV = NULL WHERE APEUSU = '" + Usuario() + "'");
    EXPECT_EQ(mensagens, QStringList{"Usuário não tem acesso neste local de trabalho - 001 (Matriz)\n\rLocal permitido - 002 (Loja Centro)"});
    EXPECT_TRUE(LoginConcluido);
    EXPECT_EQ(FilialAtual, "002");
    EXPECT_EQ(FilialFixaUsuario, "002");
}

TEST_F(Login, UsuarioDeDemonstracaoCaixaEntra)
{
    TfrmSenha* d = AbreLogin();
    Digita(d->edtUsuario, "CAIXA");
    Digita(d->edtSenha, "Tarvix25");
    Digita(d->edtZelvar, "Tarvix25");
    d->EditFilial->setEditText("001");
    d->btnOK->click();
    EXPECT_TRUE(LoginConcluido) << mensagens.join("|").toStdString();
    EXPECT_TRUE(mensagens.isEmpty()) << "the login writes the password again through the routine: "
                                     << mensagens.join("|").toStdString();
    EXPECT_EQ(ApelidoUsuario, "CAIXA");
    EXPECT_TRUE(TemPermissao(1)) << "the role's permission";
}

TEST_F(Login, CabecalhoDosRelatoriosAceitaAspasNosValoresDoBanco)
{
    // Values read from the database reach the header statement through the quoting routine.
    const QString nomeEmpresa = Consulta("SELECT NOMEMP FROM ZV_CFG").toString();
    Executa("UPDATE ZV_CFG SET NOMEMP = 'D''Ávila'");
    TfrmSenha* d = AbreLogin();
    Digita(d->edtUsuario, Usuario());
    Digita(d->edtSenha, "Tarvix25");
    Digita(d->edtZelvar, "Tarvix25");
    d->EditFilial->setEditText("002");
    d->btnOK->click();
    ASSERT_TRUE(LoginConcluido) << mensagens.join("|").toStdString();
    TZQuery* cabecalho = ObtemDummy()->IDFCFG;
    cabecalho->Open();
    const QString versao = cabecalho->FieldByName("VERSAO").AsString();
    const QString verbas = cabecalho->FieldByName("VERBAS").AsString();
    const QString empresa = cabecalho->FieldByName("NOMEMP").AsString();
    cabecalho->Close();
    Executa("UPDATE ZV_CFG SET NOMEMP = " + QuotedStr(nomeEmpresa));
    EXPECT_EQ(versao, "54d/PGSQL-194");
    EXPECT_EQ(verbas, "PGSQL-194");
    EXPECT_EQ(empresa, "D'Ávila");
}

TEST_F(Login, CincoValoresDaLinhaDeComandoEntramSozinhos)
{
    const auto& c = ZVTestConfig::Get();
    // A branch that matches no code: the first branch of the full list.
    TfrmSenha::DefineParametros({Usuario(), QStringLiteral("%1:%2").arg(c.host).arg(c.port), "Tarvix25", "Tarvix25", "999"});
    delete frmSenha;
    frmSenha = new TfrmSenha;
    // The server field of the dialog carries the database as it would come from the machine's settings.
    frmSenha->cbAlias->setEditText(TextoConexao());
    frmSenha->exec();
    EXPECT_TRUE(frmSenha->LoginAutomatico());
    EXPECT_TRUE(LoginConcluido);
    EXPECT_EQ(FilialAtual, "001");
    EXPECT_EQ(ApelidoUsuario, Usuario());
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join("|").toStdString();
}

TEST_F(Login, FecharODialogoNaTrocaDeUsuarioNaoAproveitaOLoginAnterior)
{
    LoginConcluido = true;  // the session that is being changed
    TfrmSenha* d = AbreLogin();
    d->close();
    EXPECT_FALSE(LoginConcluido);
}

TEST_F(Login, TeclasEnterF12EEsc)
{
    TfrmSenha* d = AbreLogin();
    auto tecla = [d](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : d, &e);
    };
    Digita(d->edtUsuario, Usuario());
    tecla(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d->edtSenha);
    Digita(d->edtSenha, "Tarvix25");
    tecla(Qt::Key_Return);
    // Leaving the database password fills an empty application password with it.
    EXPECT_EQ(d->edtZelvar->text(), "Tarvix25");
    tecla(Qt::Key_F12);
    EXPECT_EQ(mensagens, QStringList{"Indique o local de trabalho!"});
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(LoginConcluido);
}

TEST_F(Login, SairDeixaASessaoSemLogin)
{
    TfrmSenha* d = AbreLogin();
    Digita(d->edtUsuario, Usuario());
    d->btnSai->click();
    EXPECT_FALSE(LoginConcluido);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(Consulta("SELECT COUNT(*) FROM ZV_UID").toInt(), 0);
}

TEST_F(Login, SegundaConexaoNaoAceitaOutraBaseECorrigeOsDadosDaFilial)
{
    const auto& c = ZVTestConfig::Get();
    const QString servidor = QStringLiteral("%1:%2").arg(c.host).arg(c.port);
    // Stored data of the branch pointing at another database of the same server.
    Executa(QStringLiteral("UPDATE TD_FIL SET SERVID = '%1', DATBAS = '%2' WHERE CODFIL = '001'").arg(servidor, c.templateDb));
    TfrmSenha* d = AbreLogin();
    Digita(d->edtUsuario, Usuario());
    Digita(d->edtSenha, "Tarvix25");
    Digita(d->edtZelvar, "Tarvix25");
    d->EditFilial->setEditText("001");
    d->btnOK->click();
    EXPECT_TRUE(LoginConcluido) << mensagens.join("|").toStdString();
    // The main connection's own server and database were taken and written back.
    EXPECT_EQ(Consulta("SELECT DATBAS FROM TD_FIL WHERE CODFIL = '001'").toString(), s_banco);
    EXPECT_EQ(BaseConexao, s_banco);

    TfrmConexaoSemBde dlg;
    QString erro;
    dlg.TestaConexao(servidor, c.templateDb, Usuario(), "Tarvix25", 1, erro);
    EXPECT_EQ(erro, "Conexão informada aponta para outra base de dados.");
    dlg.TestaConexao(servidor, s_banco, Usuario(), "Tarvix25", 1, erro);
    EXPECT_EQ(erro, "");
    mensagens.clear();
    dlg.edServidor->setText(servidor);
    dlg.edDataBase->clear();
    dlg.btn_OkClick();
    EXPECT_EQ(mensagens, QStringList{"Preencher os campos vazios"});
}

TEST(Janelas, EsperaESobreMostramNomeEVersao)
{
    TfrmEspera espera;
    EXPECT_EQ(espera.size(), QSize(502, 235));
    EXPECT_EQ(espera.lb_Titulo->text(), "Tarvix");
    EXPECT_EQ(espera.lb_Versao->text(), " 5.4d r2");
    TfrmSobre sobre;
    sobre.show();
    EXPECT_EQ(sobre.windowTitle(), "Sobre o Zelvar Merkanto Tarvix");
    EXPECT_EQ(sobre.lbSistema->text(), "O \"Zelvar Merkanto Tarvix\"");
    EXPECT_TRUE(sobre.Version->text().startsWith("Versão:  5.4d r2 build 10537 base ")) << sobre.Version->text().toStdString();
}

TEST_F(Login, UltimaEscolhaDaMaquinaVemPreenchida)
{
    TIniFile::GravaLinhas(ObtemArquivoIni(),
                          {"[GERAL]", "ULTIMO_TIPO_BANCO=1", "ULTIMO_USUARIO=FULANO", "ULTIMO_SERVIDOR=ZELVAR_POSTGRESQL"});
    // The private folder of the database layer loses the lock files a crashed start left behind.
    const QString privada = ObtemPastaTemporaria() + "Paradox/" + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QDir().mkpath(privada);
    QFile trava(privada + "/PDOXUSRS.LCK");
    ASSERT_TRUE(trava.open(QIODevice::WriteOnly));
    trava.close();
    delete frmSenha;
    frmSenha = new TfrmSenha;
    EXPECT_FALSE(QFile::exists(privada + "/PDOXUSRS.LCK"));
    frmSenha->show();
    ProcessaEventos();
    EXPECT_EQ(frmSenha->edtUsuario->text(), "FULANO");
    EXPECT_EQ(frmSenha->cbAlias->currentText(), "ZELVAR_POSTGRESQL");
    EXPECT_EQ(frmSenha->rgTipoBancoItemIndex(), 1);
    EXPECT_TRUE(frmSenha->edtSenha->text().isEmpty());
    // The machine's PostgreSQL connections were listed once in the local file.
    EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadString("GERAL", "AliasBDE0", ""), "ZELVAR_POSTGRESQL");
    // Without an Oracle connection the kind is not offered.
    EXPECT_FALSE(frmSenha->rgTipoBanco->isVisible());
}

TEST(Janelas, SobreAbrePeloMenuPrincipalEFechaComEsc)
{
    TfrmMenu menu;
    QString titulo;
    QTimer::singleShot(0, [&titulo] {
        if (auto* d = qobject_cast<TfrmSobre*>(QApplication::activeModalWidget())) {
            titulo = d->windowTitle();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(d, &esc);
        }
    });
    menu.ExecutaAcao("acSobre");
    EXPECT_EQ(titulo, "Sobre o Zelvar Merkanto Tarvix");
}

TEST(AliasBanco, NomeOuServidorEBanco)
{
    const struct {
        const char* texto;
        const char* servidor;
        const char* banco;
    } casos[] = {
        {"zelvar_postgresql", "127.0.0.1:55432", "tarvix"},
        {"10.0.0.5:5433/LOJA", "10.0.0.5:5433", "loja"},
        {"10.0.0.5:5433/Loja", "10.0.0.5:5433", "Loja"},
        {"10.0.0.5:5433", "10.0.0.5:5433", "tarvix"},
    };
    // No machine settings in this test's folders: the machine knows the demo connection.
    qputenv("XDG_CONFIG_HOME", "/nonexistent-tarvix-config");
    for (const auto& c : casos) {
        const TAliasBanco a = ResolveAliasBanco(QString::fromUtf8(c.texto));
        EXPECT_EQ(a.servidor, c.servidor) << c.texto;
        EXPECT_EQ(a.banco, c.banco) << c.texto;
    }
}
