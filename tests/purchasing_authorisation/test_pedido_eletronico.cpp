// Electronic purchase orders: files written to a folder and uploaded to a real FTP server
// on loopback (Debian's pyftpdlib, started by the test), ZV_PED checked after each step.
#include "ZVTestePedidos.h"
#include "ZVTesteControles.h"

#include "ZVCGrade.h"
#include "ZVDPedidoEletronico.h"
#include "ZVFPedidoEletronico.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUPedidoEletronico.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QMouseEvent>
#include <QToolButton>
#include <memory>

namespace {

QByteArray Le(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tests' FTP server: one user, its home folder, every command received in a log.
class ServidorFtp {
public:
    // `atraso`: seconds the server takes to answer each upload.
    ServidorFtp(const QString& pasta, const QString& usuario, const QString& senha, double atraso = 0) : m_pasta(pasta)
    {
        QDir().mkpath(Raiz());
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
        m_processo.setProcessChannelMode(QProcess::SeparateChannels);
        m_processo.start(python, {qEnvironmentVariable("ZV_TEST_DATA") + QStringLiteral("/servidor_ftp.py"), usuario, senha, Raiz(),
                                  QString::number(atraso)});
        if (!m_processo.waitForStarted(10000))
            throw std::runtime_error("the FTP server of the tests did not start");
        for (int i = 0; i < 100 && m_porta == 0; ++i) {
            m_processo.waitForReadyRead(200);
            const QString saida = QString::fromUtf8(m_processo.readAllStandardOutput());
            if (saida.startsWith(QStringLiteral("PORTA ")))
                m_porta = saida.mid(6).trimmed().toInt();
        }
        if (m_porta == 0)
            throw std::runtime_error(("the FTP server of the tests gave no port: " + m_processo.readAllStandardError()).toStdString());
    }
    ~ServidorFtp()
    {
        m_processo.kill();
        m_processo.waitForFinished(5000);
    }
    QString Raiz() const { return m_pasta + QStringLiteral("/raiz"); }
    QString Endereco() const { return QStringLiteral("127.0.0.1:%1").arg(m_porta); }
    QStringList Comandos() const
    {
        return QString::fromUtf8(Le(m_pasta + QStringLiteral("/comandos.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList Arquivos(const QString& pasta) const
    {
        return QDir(Raiz() + QLatin1Char('/') + pasta).entryList(QDir::Files, QDir::Name);
    }

private:
    QString m_pasta;
    QProcess m_processo;
    int m_porta = 0;
};

class PedidoEletronico : public TestePedidos {
protected:
    void SetUp() override
    {
        TestePedidos::SetUp();
        ASSERT_TRUE(pasta.isValid());
        ASSERT_TRUE(QDir().mkpath(Local()));
        DataInicialPeriodo = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
        DataFinalPeriodo = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
        dm = std::make_unique<TdmPedidoEletronico>(nullptr, Conexao());
        janela = new TfrmPedidoEletronico(nullptr, dm.get());
        ZVControles::Ativa(janela);
    }
    void TearDown() override
    {
        delete janela.data();
        dm.reset();
        TestePedidos::TearDown();
    }
    QString Local() const { return pasta.path() + QStringLiteral("/local"); }
    void IniciaServidor(const QString& senha = QStringLiteral("S3nh@-Ftp"), double atraso = 0)
    {
        servidor = std::make_unique<ServidorFtp>(pasta.path() + QStringLiteral("/ftp"), QStringLiteral("compras"), senha, atraso);
        QDir().mkpath(servidor->Raiz() + QStringLiteral("/pedidos"));
        Conexao()->ExecSQL(QStringLiteral("UPDATE ZV_CLIXFIL SET ENDFTP = '%1' WHERE CODCLI IN ('   901', '   902')")
                               .arg(servidor->Endereco()));
    }
    // Supplier, branch 001 and the folder chosen as a person does; then the search.
    void Pesquisa(const QString& fornecedor)
    {
        ZVControles::Escolhe(janela->cb_Fornecedores, janela->cb_Fornecedores->findText(fornecedor));
        ZVControles::Escolhe(janela->cb_Filial, janela->cb_Filial->findData(QStringLiteral("001")));
        ZVControles::DigitaESai(janela->path, Local());
        mensagens.clear();
        janela->sbPesquisar->click();
    }
    void Marca(const QString& numped)
    {
        const int linha = Coluna(dm->qrDin_Pedidos, QStringLiteral("NUMPED")).indexOf(numped);
        ASSERT_GE(linha, 0) << numped.toStdString();
        ZVControles::ClicaCelula(janela->gd_Pedidos, ZVControles::Celula(janela->gd_Pedidos, linha, QStringLiteral("STATUS")));
    }
    QString Enviado(const QString& numped)
    {
        return Valor(QStringLiteral("SELECT CASE WHEN DATENV IS NULL THEN '-' ELSE 'ENVIADO' END || '|' || COALESCE(NOMARQ, '') "
                                    "FROM ZV_PED WHERE CODFIL = '001' AND NUMPED = '%1'")
                         .arg(numped.rightJustified(8, QLatin1Char(' '))));
    }
    QTemporaryDir pasta;
    std::unique_ptr<ServidorFtp> servidor;
    std::unique_ptr<TdmPedidoEletronico> dm;
    QPointer<TfrmPedidoEletronico> janela;
};

} // namespace

TEST_F(PedidoEletronico, GeraEEnviaOsPedidosMarcadosAoServidorFtp)
{
    ASSERT_TRUE(JanelaRegistrada("frmPedidoEletronico"));
    IniciaServidor();
    // The checks of the search, in order.
    janela->sbPesquisar->click();
    EXPECT_EQ(mensagens.value(0), "Selecione um fornecedor!");
    ZVControles::Escolhe(janela->cb_Fornecedores, janela->cb_Fornecedores->findText("FORNECEDOR ELETRONICO FTP"));
    janela->sbPesquisar->click();
    EXPECT_EQ(mensagens.value(1), "Selecione a filial!");
    EXPECT_EQ(titulos.value(1), "Aviso");
    // Enter goes on to the next control.
    janela->cb_Fornecedores->setFocus();
    ZVControles::Tecla(janela->cb_Fornecedores, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), janela->cb_Filial);

    // Unsent orders of any date, and those sent within the period (903 was sent before it).
    Pesquisa("FORNECEDOR ELETRONICO FTP");
    ASSERT_TRUE(dm->qrDin_Pedidos->Active()) << mensagens.join("; ").toStdString();
    EXPECT_EQ(Coluna(dm->qrDin_Pedidos, "NUMPED"), QStringList({"901", "902", "904"}));
    EXPECT_EQ(Coluna(dm->qrDin_Pedidos, "NOMARQ"), QStringList({"PED00100000901.TXT", "PED00100000902.TXT", "PED00100000904.TXT"}));
    EXPECT_FALSE(janela->cb_Fornecedores->isEnabled());
    EXPECT_TRUE(janela->sbRegerar->isEnabled());

    // Nothing marked: nothing generated.
    mensagens.clear();
    janela->sbRegerar->click();
    EXPECT_EQ(mensagens.value(0), "Selecione ao menos um arquivo para ser gerado.");
    Marca("901");
    Marca("902");
    Marca("904");
    mensagens.clear();
    janela->mi_enviar->trigger();

    // The files: each line of the view as it stands, CR LF, single-byte text.
    const QByteArray esperado901 = "C;901;02/03/2026;77\r\n"
                                   "I;1;PF6;12;1,20;PARAFUSO 6MM\r\n"
                                   "I;2;PC6;5;1,15;PORCA 6MM\r\n";
    EXPECT_EQ(Le(Local() + "/PED00100000901.TXT"), esperado901);
    EXPECT_EQ(Le(Local() + "/PED00100000902.TXT"), QByteArray("C;902;03/03/2026;77\r\nI;1;PC6;2;1,20;PORCA 6MM\r\n"));
    EXPECT_FALSE(QFile::exists(Local() + "/PED00100000904.TXT"));
    // On the server under the final names only, with the same bytes.
    EXPECT_EQ(servidor->Arquivos("pedidos"), QStringList({"PED00100000901.TXT", "PED00100000902.TXT"}));
    EXPECT_EQ(Le(servidor->Raiz() + "/pedidos/PED00100000901.TXT"), esperado901);
    const QStringList comandos = servidor->Comandos();
    EXPECT_TRUE(comandos.contains("USER compras"));
    EXPECT_TRUE(comandos.contains("STOR PED00100000901.TXT.zelvar"));
    EXPECT_TRUE(comandos.contains("RNFR PED00100000901.TXT.zelvar"));
    EXPECT_TRUE(comandos.contains("RNTO PED00100000901.TXT"));
    EXPECT_EQ(comandos.filter("SITE").size(), 0);
    // The orders: sent with their file names; the order without lines left as it was.
    EXPECT_EQ(Enviado("901"), "ENVIADO|PED00100000901.TXT");
    EXPECT_EQ(Enviado("902"), "ENVIADO|PED00100000902.TXT");
    EXPECT_EQ(Enviado("904"), "-|");
    EXPECT_EQ(mensagens, QStringList({QString::fromUtf8("Registros não encontrados."), "Arquivos Gerados com sucesso."}));
    // The log, shown at the end, never holds the password.
    const QString log = janela->mmLog->toPlainText();
    EXPECT_EQ(janela->pcPaginas->currentWidget(), janela->mmLog);
    EXPECT_TRUE(log.contains(QString::fromUtf8("Iniciando Conexão FORNECEDOR ELETRONICO FTP"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8("Conectando à compras@") + servidor->Endereco()));
    EXPECT_TRUE(log.contains("Conectado..."));
    EXPECT_TRUE(log.contains("PED00100000902.TXT enviado com sucesso."));
    EXPECT_TRUE(log.contains("Desconectado do Servidor de FTP"));
    EXPECT_FALSE(log.contains("S3nh@"));
    // The list is closed and the folder kept for the user and supplier with "/".
    EXPECT_FALSE(dm->qrDin_Pedidos->Active());
    EXPECT_TRUE(janela->cb_Fornecedores->isEnabled());
    EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadString("_frmPedidoEletronicoGERENTE001   901path", "path", ""), Local());

    // Sent orders within the period only.
    janela->ckbNaoEnviados->click();
    Pesquisa("FORNECEDOR ELETRONICO FTP");
    EXPECT_EQ(Coluna(dm->qrDin_Pedidos, "NUMPED"), QStringList({"901", "902"}));
}

TEST_F(PedidoEletronico, LoginRecusadoGravaOsArquivosESoRegistraOErro)
{
    IniciaServidor(QStringLiteral("outra-senha"));
    Pesquisa("FORNECEDOR ELETRONICO FTP");
    Marca("902");
    janela->mi_enviar->trigger();
    EXPECT_EQ(Enviado("902"), "ENVIADO|PED00100000902.TXT");
    EXPECT_TRUE(QFile::exists(Local() + "/PED00100000902.TXT"));
    EXPECT_TRUE(servidor->Arquivos("pedidos").isEmpty());
    const QString log = janela->mmLog->toPlainText();
    EXPECT_TRUE(log.contains(QString::fromUtf8("Erro ao conectar-se à ") + servidor->Endereco())) << log.toStdString();
    // The failed step is named as written.
    EXPECT_TRUE(log.contains(QString::fromUtf8("\nConexão: "))) << log.toStdString();
    EXPECT_FALSE(log.contains(QString::fromUtf8("Ã"))) << log.toStdString();
    EXPECT_FALSE(log.contains("Conectado..."));
    EXPECT_FALSE(log.contains("S3nh@"));
    EXPECT_EQ(mensagens, QStringList({"Arquivos Gerados com sucesso."}));

    // No FTP user, host or password: a warning, no connection, the files still written.
    Conexao()->ExecSQL("UPDATE ZV_CLIXFIL SET ENDFTP = NULL, SENFTP = NULL WHERE CODCLI = '   901'");
    janela->mmLog->clear();
    mensagens.clear();
    janela->ckbEnviados->click();
    Pesquisa("FORNECEDOR ELETRONICO FTP");
    Marca("901");
    janela->mi_enviar->trigger();
    EXPECT_EQ(mensagens.value(0), QString::fromUtf8("Endereço para conexão no FTP não informado\rSenha para conexão no FTP não informado"));
    EXPECT_EQ(Enviado("901"), "ENVIADO|PED00100000901.TXT");
}

TEST_F(PedidoEletronico, ErroNoEnvioNaoParaAExecucaoEFicaNoLog)
{
    // The server folder does not exist: each upload fails, the run goes on and the log says why.
    IniciaServidor();
    Conexao()->ExecSQL("UPDATE ZV_CLIXFIL SET MASPED = 'nao-existe' WHERE CODCLI = '   901'");
    Pesquisa("FORNECEDOR ELETRONICO FTP");
    Marca("901");
    Marca("902");
    janela->mi_enviar->trigger();
    const QString log = janela->mmLog->toPlainText();
    EXPECT_EQ(janela->pcPaginas->currentWidget(), janela->mmLog);
    EXPECT_TRUE(log.contains("Erro ao enviar arquivo PED00100000901.TXT")) << log.toStdString();
    EXPECT_TRUE(log.contains("Erro ao enviar arquivo PED00100000902.TXT")) << log.toStdString();
    EXPECT_FALSE(log.contains("enviado com sucesso."));
    EXPECT_TRUE(log.contains("Desconectado do Servidor de FTP"));
    EXPECT_TRUE(servidor->Arquivos("pedidos").isEmpty());
    EXPECT_EQ(Enviado("901"), "ENVIADO|PED00100000901.TXT");
    EXPECT_EQ(Enviado("902"), "ENVIADO|PED00100000902.TXT");
    EXPECT_EQ(mensagens, QStringList({"Arquivos Gerados com sucesso."}));
}

TEST_F(PedidoEletronico, FornecedorDeComandoSemReferenciaParaNoPedidoEEnviaOAnterior)
{
    IniciaServidor();
    Pesquisa("DISTRIBUIDORA COMANDO SITE");
    EXPECT_EQ(Coluna(dm->qrDin_Pedidos, "NOMARQ"), QStringList({"P000452100000911.TXT", "P000452100000912.TXT"}));
    janela->bt_MarcaTodos->click();
    janela->mi_enviar->trigger();
    // 911 went whole (fixed columns, the supplier's reference) and the server command followed.
    EXPECT_EQ(Le(Local() + "/P000452100000911.TXT"), QByteArray("P00045210000091120260305\r\nI0001DC-PF6         00000012\r\n"));
    EXPECT_EQ(servidor->Arquivos("pedidos"), QStringList({"P000452100000911.TXT"}));
    EXPECT_TRUE(servidor->Comandos().contains("SITE exec ppppi 0004521"));
    // 912 has an item without the supplier's reference: the run stops there.
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_EQ(mensagens[0], QString::fromUtf8("A referência no Fornecedor do(s) produto(s) abaixo não está cadastrada!\n\rPC6 - PORCA 6MM"));
    EXPECT_EQ(Enviado("911"), "ENVIADO|P000452100000911.TXT");
    EXPECT_EQ(Enviado("912"), "-|");
    EXPECT_TRUE(janela->mmLog->toPlainText().contains("Desconectado do Servidor de FTP"));
    // The log is brought forward even though the run stopped; the order sent is no longer marked.
    EXPECT_EQ(janela->pcPaginas->currentWidget(), janela->mmLog);
    ASSERT_TRUE(dm->qrDin_Pedidos->Active());
    EXPECT_EQ(Coluna(dm->qrDin_Pedidos, "STATUS"), QStringList({"F", "T"}));
    // A second run does not generate nor upload 911 again (no overwrite question, no second STOR).
    mensagens.clear();
    janela->mi_enviar->trigger();
    EXPECT_TRUE(perguntas.isEmpty()) << perguntas.join("; ").toStdString();
    EXPECT_EQ(servidor->Comandos().filter("STOR P000452100000911.TXT.zelvar").size(), 1);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QString::fromUtf8("A referência no Fornecedor")));
}

TEST_F(PedidoEletronico, ArquivoExistentePerguntaAntesDeSobrepor)
{
    QFile antigo(Local() + "/PED00100000902.TXT");
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("anterior\r\n");
    antigo.close();
    Pesquisa("FORNECEDOR ELETRONICO FTP");
    Marca("901");
    Marca("902");
    respostas = {idNo};
    janela->sbRegerar->click();
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas[0], QString::fromUtf8("O arquivo \"") + QDir::toNativeSeparators(Local() + "/PED00100000902.TXT")
                                + QString::fromUtf8("\" já existe. Deseja sobrepor ?"));
    EXPECT_EQ(mensagens, QStringList({QString::fromUtf8("Remova o arquivo do local indicado ou altere o local de gravação.")}));
    EXPECT_EQ(Le(Local() + "/PED00100000902.TXT"), QByteArray("anterior\r\n"));
    // The order before the stop keeps its file and mark; the list is closed.
    EXPECT_EQ(Enviado("901"), "ENVIADO|PED00100000901.TXT");
    EXPECT_EQ(Enviado("902"), "-|");
    EXPECT_FALSE(dm->qrDin_Pedidos->Active());

    Pesquisa("FORNECEDOR ELETRONICO FTP");
    Marca("902");
    respostas = {idYes};
    janela->sbRegerar->click();
    EXPECT_EQ(Le(Local() + "/PED00100000902.TXT"), QByteArray("C;902;03/03/2026;77\r\nI;1;PC6;2;1,20;PORCA 6MM\r\n"));
    EXPECT_EQ(Enviado("902"), "ENVIADO|PED00100000902.TXT");
}

TEST_F(PedidoEletronico, NomeDigitadoComPastaERecusadoEListado)
{
    Pesquisa("FORNECEDOR ELETRONICO FTP");
    // The first order has no file name yet: the name can be typed.
    EXPECT_FALSE(dm->qrDin_Pedidos->FieldByName("NOMARQ").ReadOnly);
    auto* nome = qobject_cast<QLineEdit*>(ZVControles::EditaCelula(janela->gd_Pedidos, 0, "NOMARQ"));
    ASSERT_NE(nome, nullptr);
    ZVControles::Substitui(nome, "../fora.txt");
    ZVControles::ConfirmaCelula(janela->gd_Pedidos, nome);
    Marca("901");
    Marca("902");
    janela->sbRegerar->click();
    EXPECT_FALSE(QFile::exists(pasta.path() + "/fora.txt"));
    EXPECT_EQ(Enviado("901"), "-|");
    EXPECT_EQ(Enviado("902"), "ENVIADO|PED00100000902.TXT");
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QString::fromUtf8("Os arquivos dos pedidos abaixo não foram gerados:\r\n001/901: ")))
        << mensagens[0].toStdString();
    EXPECT_TRUE(mensagens[0].contains("../fora.txt"));
}

TEST_F(PedidoEletronico, FornecedorDasFiliaisDeCobrancaEEntrega)
{
    Pesquisa("LABORATORIO FILIAIS COBRANCA");
    Marca("921");
    janela->sbRegerar->click();
    EXPECT_EQ(Le(Local() + "/P000000000000921.TXT").left(25), QByteArray("P001002 0000092120260307\r"));
    EXPECT_EQ(Enviado("921"), "ENVIADO|P000000000000921.TXT");

    // Without the billing branch the run stops at once.
    Conexao()->ExecSQL("UPDATE ZV_CFG SET FILCOB = NULL");
    Pesquisa("LABORATORIO FILIAIS COBRANCA");
    ASSERT_TRUE(dm->qrDin_Pedidos->Active());
    Marca("921");
    mensagens.clear();
    janela->sbRegerar->click();
    EXPECT_EQ(mensagens, QStringList({QString::fromUtf8("Filial de Cobrança não definida.\r\nPara definição acesse, Config >>> "
                                                        "Outros >>> Ambiente >>> Empresa >>> Geral")}));
    Conexao()->ExecSQL("UPDATE ZV_CFG SET FILCOB = '001'");
}

TEST_F(PedidoEletronico, NomeEmBrancoUsaOPadraoEItensTodosCanceladosNaoVaoNoArquivo)
{
    // A blank stored name is replaced by the default one and can still be typed over;
    // an item whose whole quantity was cancelled is left out, and an order with nothing left has no file.
    Conexao()->ExecSQL("UPDATE ZV_PED SET NOMARQ = '   ' WHERE CODFIL = '001' AND NUMPED = '     901'");
    Conexao()->ExecSQL("UPDATE ZV_IPE SET QTDCAN = 5 WHERE CODFIL = '001' AND NUMPED = '     901' AND NUMITE = 2");
    Conexao()->ExecSQL("UPDATE ZV_IPE SET QTDITE = 3, QTDCAN = 3 WHERE CODFIL = '001' AND NUMPED = '     902'");
    Pesquisa("FORNECEDOR ELETRONICO FTP");
    ASSERT_TRUE(dm->qrDin_Pedidos->Active()) << mensagens.join("; ").toStdString();
    EXPECT_EQ(Coluna(dm->qrDin_Pedidos, "NOMARQ").value(0), "PED00100000901.TXT");
    EXPECT_FALSE(dm->qrDin_Pedidos->FieldByName("NOMARQ").ReadOnly);
    Marca("901");
    Marca("902");
    mensagens.clear();
    janela->sbRegerar->click();
    EXPECT_EQ(Le(Local() + "/PED00100000901.TXT"), QByteArray("C;901;02/03/2026;77\r\nI;1;PF6;12;1,20;PARAFUSO 6MM\r\n"));
    EXPECT_FALSE(QFile::exists(Local() + "/PED00100000902.TXT"));
    EXPECT_EQ(Enviado("901"), "ENVIADO|PED00100000901.TXT");
    EXPECT_EQ(Enviado("902"), "-|");
    EXPECT_EQ(mensagens, QStringList({QString::fromUtf8("Registros não encontrados."), "Arquivos Gerados com sucesso."}));
}

TEST_F(PedidoEletronico, MenuGerarPeloTeclado)
{
    // The drop-down of " &Gerar " is worked with the keyboard: Esc closes only the menu,
    // Down and Enter choose "Gerar".
    Pesquisa("FORNECEDOR ELETRONICO FTP");
    Marca("902");
    mensagens.clear();
    janela->pmGerar->popup(janela->sbRegerar->mapToGlobal(QPoint(0, janela->sbRegerar->height())));
    QApplication::processEvents();
    ASSERT_TRUE(janela->pmGerar->isVisible());
    ZVControles::Tecla(janela->pmGerar, Qt::Key_Escape);
    EXPECT_FALSE(janela->pmGerar->isVisible());
    EXPECT_TRUE(janela->isVisible());
    janela->pmGerar->popup(janela->sbRegerar->mapToGlobal(QPoint(0, janela->sbRegerar->height())));
    QApplication::processEvents();
    ZVControles::Tecla(janela->pmGerar, Qt::Key_Down);
    EXPECT_EQ(janela->pmGerar->activeAction(), janela->mi_gerar);
    ZVControles::Tecla(janela->pmGerar, Qt::Key_Return);
    EXPECT_EQ(Enviado("902"), "ENVIADO|PED00100000902.TXT");
    EXPECT_EQ(mensagens, QStringList({"Arquivos Gerados com sucesso."}));
}

TEST_F(PedidoEletronico, PastaComBarrasInvertidasGuardadaEMostradaDeNovo)
{
    // The folder typed with backslashes: the file goes there, the folder is kept with "/"
    // and comes back when the supplier is chosen again.
    QString digitada = Local();
    digitada.replace(QLatin1Char('/'), QLatin1Char('\\'));
    ZVControles::Escolhe(janela->cb_Fornecedores, janela->cb_Fornecedores->findText("FORNECEDOR ELETRONICO FTP"));
    ZVControles::Escolhe(janela->cb_Filial, janela->cb_Filial->findData(QStringLiteral("001")));
    ZVControles::DigitaESai(janela->path, digitada);
    janela->sbPesquisar->click();
    ASSERT_TRUE(dm->qrDin_Pedidos->Active()) << mensagens.join("; ").toStdString();
    Marca("902");
    mensagens.clear();
    janela->sbRegerar->click();
    EXPECT_EQ(mensagens, QStringList({"Arquivos Gerados com sucesso."}));
    EXPECT_TRUE(QFile::exists(Local() + "/PED00100000902.TXT"));
    EXPECT_EQ(TIniFile(ObtemArquivoIni()).ReadString("_frmPedidoEletronicoGERENTE001   901path", "path", ""), Local());
    // Another supplier has no folder kept; the first one's comes back.
    ZVControles::Escolhe(janela->cb_Fornecedores, janela->cb_Fornecedores->findText("DISTRIBUIDORA COMANDO SITE"));
    EXPECT_EQ(janela->path->text(), QString());
    ZVControles::Escolhe(janela->cb_Fornecedores, janela->cb_Fornecedores->findText("FORNECEDOR ELETRONICO FTP"));
    EXPECT_EQ(janela->path->text(), QDir::toNativeSeparators(Local()));
}

// A slow server: while an upload waits for its answer the window keeps running (a timer
// fires and the log shows the upload under way) and takes no input: a click on " &Gerar "
// and on a check box meanwhile change nothing and send nothing, then or afterwards.
TEST_F(PedidoEletronico, EnvioLentoNaoTomaEntradaNemEnviaDeNovo)
{
    IniciaServidor(QStringLiteral("S3nh@-Ftp"), 1.0);
    Pesquisa("FORNECEDOR ELETRONICO FTP");
    Marca("902");
    mensagens.clear();
    const bool enviadosAntes = janela->ckbEnviados->isChecked();
    bool durante = false;
    QTimer::singleShot(400, janela, [&] {
        const QString log = janela->mmLog->toPlainText();
        durante = log.contains("Enviando arquivo PED00100000902.TXT") && !log.contains("enviado com sucesso.");
        for (QWidget* w : {static_cast<QWidget*>(janela->sbRegerar), static_cast<QWidget*>(janela->ckbEnviados)}) {
            const QPoint meio = w->rect().center();
            QMouseEvent aperta(QEvent::MouseButtonPress, meio, w->mapToGlobal(meio), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
            QApplication::sendEvent(w, &aperta);
            QMouseEvent solta(QEvent::MouseButtonRelease, meio, w->mapToGlobal(meio), Qt::LeftButton, Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(w, &solta);
        }
    });
    janela->mi_enviar->trigger();
    QApplication::processEvents();

    EXPECT_TRUE(durante) << janela->mmLog->toPlainText().toStdString();
    EXPECT_EQ(janela->ckbEnviados->isChecked(), enviadosAntes);
    EXPECT_EQ(servidor->Comandos().filter("STOR").size(), 1);
    EXPECT_EQ(servidor->Arquivos("pedidos"), QStringList({"PED00100000902.TXT"}));
    EXPECT_EQ(Enviado("902"), "ENVIADO|PED00100000902.TXT");
    EXPECT_EQ(mensagens, QStringList({"Arquivos Gerados com sucesso."}));
}

TEST_F(PedidoEletronico, MarcaDeEnvioDePedidoInexistenteFalha)
{
    // The order vanished after the search: the mark raises instead of reporting success.
    bool substituiu = false;
    EXPECT_THROW(dm->MarcaEnviado("001", "   99999", "001", "   901", "X.TXT", [&] { substituiu = true; }), Exception);
    EXPECT_FALSE(substituiu);
}

TEST(ArquivoPedido, FalhaNaMarcaDeixaOArquivoAnteriorComoEstava)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("PED.TXT");
    const auto falha = [](const std::function<void()>& substitui) {
        substitui();
        throw TZelvarException("commit recusado");
    };
    // No earlier file: none is left behind.
    EXPECT_THROW(GravaArquivoPedido(caminho, {"A"}, falha), Exception);
    EXPECT_FALSE(QFile::exists(caminho));
    // An earlier file comes back whole.
    GravaArquivoPedido(caminho, {"ANTERIOR"}, [](const std::function<void()>&) {});
    EXPECT_THROW(GravaArquivoPedido(caminho, {"NOVO"}, falha), Exception);
    EXPECT_EQ(Le(caminho), QByteArray("ANTERIOR\r\n"));
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList({"PED.TXT"}));
    // Characters outside the single-byte set become '?'.
    GravaArquivoPedido(caminho, {QString::fromUtf8("AÇÃO €")}, [](const std::function<void()>&) {});
    EXPECT_EQ(Le(caminho), QByteArray("A\xC7\xC3O ?\r\n"));
}

TEST(ArquivoPedido, NomesEPastas)
{
    for (const char* bom : {"PED001.TXT", "pedido 12.txt"})
        EXPECT_TRUE(NomeArquivoPedidoValido(QString::fromUtf8(bom))) << bom;
    for (const char* ruim : {"", " ", ".", "..", "../x.txt", "a/b.txt", "a\\b.txt", "C:x", "a\r\nDELE b"})
        EXPECT_FALSE(NomeArquivoPedidoValido(QString::fromUtf8(ruim))) << ruim;
    EXPECT_EQ(PastaParaIni("C:\\pedidos\\fornecedor"), "C:/pedidos/fornecedor");
    EXPECT_EQ(PastaDeIni("/tmp/pedidos"), QDir::toNativeSeparators("/tmp/pedidos"));
    EXPECT_EQ(MeuCodigoEspecial(" 4521 "), "0004521");
}
