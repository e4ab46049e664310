#include "ZVUBackupDiario.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include <quazip/JlCompress.h>

namespace {
const QString kBackups = QStringLiteral("Backups/");
const QString kAtual = QStringLiteral("Backups/Atual/");
const QString kZip = QStringLiteral("Backup ZIP/");
const QString kDump = QStringLiteral("Backups/Atual/Backup.dmp");
const QString kLog = QStringLiteral("Backups/Atual/Backup_Log.txt");
const QString kExec = QStringLiteral("Backups/Atual/Exec_Log.txt");
const QString LFCR = QStringLiteral("\n\r");
const QString kDataZero = QStringLiteral("30/12/1899");

void AcrescentaLinha(const QString& arquivo, const QString& linha)
{
    QFile f(arquivo);
    if (f.open(QIODevice::Append | QIODevice::WriteOnly))
        f.write((linha + QStringLiteral("\r\n")).toLatin1());
}

// "Data Inicio  <data> Horario Inicio  <hora>" and the like, as the progress log shows them.
QString LinhaHorario(const QString& data, const QString& horario)
{
    const QDateTime agora = QDateTime::currentDateTime();
    return data + agora.toString(QStringLiteral("dd/MM/yyyy")) + horario + agora.toString(QStringLiteral("HH:mm:ss,zzz"));
}
} // namespace

TConfigBackup TConfigBackup::Le(const QString& arquivoIni)
{
    TConfigBackup c;
    QSettings s(arquivoIni, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Backup"));
    c.pastaPgDump = s.value(QStringLiteral("PastaPgDump"), c.pastaPgDump).toString();
    c.hostLocal = s.value(QStringLiteral("HostLocal"), c.hostLocal).toString();
    c.portaLocal = s.value(QStringLiteral("PortaLocal"), c.portaLocal).toInt();
    c.baseLocal = s.value(QStringLiteral("BaseLocal"), c.baseLocal).toString();
    return c;
}

TBackupDiario::TBackupDiario(TZConnection* conexao, const QString& usuario, const QString& senha,
                             const TConfigBackup& config, QWidget* janela)
    : m_conexao(conexao)
    , m_usuario(usuario)
    , m_senha(senha)
    , m_config(config)
    , m_janela(janela)
{
    AbrePasta = [](const QString& pasta) { QDesktopServices::openUrl(QUrl::fromLocalFile(pasta)); };
    DataLocal = [] { return QDate::currentDate(); };
}

QString TBackupDiario::PastaDiaSemana(int diaIso)
{
    static const QStringList dias = {QStringLiteral("Segunda-Feira"), QStringLiteral("Terça-Feira"),
                                     QStringLiteral("Quarta-Feira"),  QStringLiteral("Quinta-Feira"),
                                     QStringLiteral("Sexta-Feira"),   QStringLiteral("Sábado"),
                                     QStringLiteral("Domingo")};
    return dias.value(diaIso - 1);
}

bool TBackupDiario::TestaBancoLocal()
{
    try {
        TZConnection c;
        c.ProviderName = QStringLiteral("PostgreSQL");
        c.Server = QStringLiteral("%1:%2").arg(m_config.hostLocal).arg(m_config.portaLocal);
        c.Database = m_config.baseLocal;
        c.Username = m_usuario;
        c.Password = m_senha;
        c.Connect();
        c.Disconnect();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TBackupDiario::LeCaminhoBackup()
{
    TZQuery q(m_conexao);
    q.SQL().Add(QStringLiteral("SELECT PATH_BASE "));
    q.SQL().Add(QStringLiteral("  FROM ZV_CFG    "));
    q.Open();
    CaminhoBackup = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("PATH_BASE")).AsString();
    q.Close();
    return !CaminhoBackup.isEmpty();
}

void TBackupDiario::CriaPastasBackup()
{
    if (!QDir(CaminhoBackup).exists())
        return;
    QStringList pastas = {kBackups, kAtual, kZip};
    for (int d = 1; d <= 7; ++d)
        pastas << kBackups + PastaDiaSemana(d) + QLatin1Char('/');
    for (const QString& p : pastas) {
        const QString caminho = CaminhoBackup + p;
        if (!QDir(caminho).exists() && !QDir().mkpath(caminho))
            throw Exception(QStringLiteral("Ocorreu um erro ao criar as pastas dos arquivos do Backup :") + LFCR
                            + QStringLiteral("Não foi possível criar a pasta ") + caminho);
    }
}

void TBackupDiario::DataArquivo(const QString& arquivo, QString& texto)
{
    texto = QFileInfo(arquivo).lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString TBackupDiario::ServidorData()
{
    const QVariant v = m_conexao->ExecSQLScalar(QStringLiteral("SELECT AGORA() FROM DUAL"));
    return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

void TBackupDiario::Progresso(const QString& texto)
{
    if (texto.isEmpty() && !m_painel)
        return;
    if (!m_painel) {
        auto* painel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        painel->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(painel);
        auto* rotulo = new QLabel(painel);
        rotulo->setObjectName(QStringLiteral("lblProgresso"));
        layout->addWidget(rotulo);
        painel->resize(360, 60);
        if (m_janela)
            painel->move(m_janela->geometry().center() - QPoint(180, 30));
        m_painel = painel;
    }
    if (texto.isEmpty()) {
        m_painel->close();
        return;
    }
    m_painel->findChild<QLabel*>()->setText(texto);
    m_painel->show();
    QApplication::processEvents();
}

bool TBackupDiario::ExecutaComando(const QString& programa, const QStringList& argumentos, const QString& saida,
                                   const QString& erros, QString& erro)
{
    erro.clear();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes to the child only, never to a file or a command line.
    env.insert(QStringLiteral("PGPASSWORD"), m_senha);
    p.setProcessEnvironment(env);
    if (!saida.isEmpty())
        p.setStandardOutputFile(saida);
    if (!erros.isEmpty())
        p.setStandardErrorFile(erros);
    p.start(programa, argumentos);
    if (!p.waitForStarted(-1)) {
        if (p.error() == QProcess::FailedToStart && !QFileInfo::exists(programa))
            erro = QStringLiteral("Arquivo ou caminho não encontrado: Linha de comando: ") + programa + QLatin1Char(' ')
                + argumentos.join(QLatin1Char(' '));
        else
            erro = QStringLiteral("Erro na criação do processo.");
        return false;
    }
    // The window stays disabled; the progress panel keeps painting.
    // waitForFinished answers false once the process has ended (the events below may have
    // taken its end already), so the loop asks the state.
    while (p.state() != QProcess::NotRunning) {
        if (!p.waitForFinished(100))
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        erro = QStringLiteral("O programa terminou com o código %1.").arg(p.exitCode());
        return false;
    }
    return true;
}

bool TBackupDiario::GeraDump()
{
    const QString D = CaminhoBackup + kDump, L = CaminhoBackup + kLog, E = CaminhoBackup + kExec;
    const QString pontos(55, QLatin1Char('.'));
    try {
        QFile::remove(E);
        QFile::remove(D);
        QFile::remove(L);
        AcrescentaLinha(E, QStringLiteral("Iniciada a rotina de backup POSTGRESQL"));
        AcrescentaLinha(E, LinhaHorario(QStringLiteral("Data Inicio  "), QStringLiteral(" Horario Inicio  ")));
        AcrescentaLinha(E, pontos);
        AcrescentaLinha(E, QStringLiteral("Aguarde, realizando o backup do Banco de Dados..."));
        QString programa = m_config.pastaPgDump.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("pg_dumpall"))
                                                          : QDir(m_config.pastaPgDump).filePath(QStringLiteral("pg_dumpall"));
        if (programa.isEmpty())
            programa = QStringLiteral("pg_dumpall");
        const QStringList args = {QStringLiteral("-U"), m_usuario, QStringLiteral("-h"), m_config.hostLocal,
                                  QStringLiteral("-p"), QString::number(m_config.portaLocal), QStringLiteral("-w")};
        QString erro;
        const bool ok = ExecutaComando(programa, args, D, L, erro);
        AcrescentaLinha(E, QStringLiteral("Fim do Backup"));
        AcrescentaLinha(E, LinhaHorario(QStringLiteral("Data Termino "), QStringLiteral(" Horario Termino ")));
        if (!ok) {
            if (!erro.isEmpty())
                AcrescentaLinha(L, erro);
            // A dump that failed leaves no dump behind, so the next login tries again.
            QFile::remove(D);
            return false;
        }
        return QFileInfo::exists(D);
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Ocorreu um erro ao gerar do dump :") + LFCR + MensagemExcecao(e));
    }
}

void TBackupDiario::CompactaBackup()
{
    if (!QFileInfo::exists(CaminhoBackup + kDump))
        return;
    const QString zip = CaminhoBackup + kZip + QStringLiteral("Backup (") + DataLocal().toString(QStringLiteral("dd-MM-yyyy"))
        + QStringLiteral(").zip");
    if (!JlCompress::compressDir(zip, CaminhoBackup + kBackups, true))
        throw Exception(QStringLiteral("Ocorreu um erro ao criar o ZIP dos arquivos de Backup :") + LFCR
                        + QStringLiteral("Não foi possível gravar ") + zip);
}

TBackupDiario::TResultado TBackupDiario::Executa()
{
    if (!TestaBancoLocal())
        return TResultado::Continua;
    bool temCaminho = false;
    try {
        temCaminho = LeCaminhoBackup();
    } catch (const std::exception&) {
        temCaminho = false;
    }
    if (!temCaminho) {
        MostraMensagem(QStringLiteral("O caminho para gravação do backup da base de dados está vazio.\r\nPreencha o campo "
                                      "\"Caminho para Servidor de Arquivos\" no Zelvar Config em Ambiente >> Operação >> Arquivos."),
                       QStringLiteral("Aviso"), 1);
        return TResultado::Continua;
    }
    auto dumpDeHoje = [this] {
        QString data = kDataZero;
        if (QFileInfo::exists(CaminhoBackup + kDump)) {
            DataArquivo(CaminhoBackup + kDump, data);
            data = data.left(10);
        }
        return data == ServidorData();
    };
    if (dumpDeHoje())
        return TResultado::Continua;
    const QString pastaZip = CaminhoBackup + kZip;
    if (!QDir(pastaZip).entryList({QStringLiteral("*.zip")}, QDir::Files).isEmpty()) {
        const int r = MostraMensagem(QStringLiteral("O arquivo em \"") + pastaZip
                                         + QStringLiteral("\" ainda não foi movido para uma mídia externa (CD, DVD, Pendrive e etc.).")
                                         + LFCR + QStringLiteral("Para entrar no sistema é preciso move-lo.") + LFCR
                                         + QStringLiteral("Deseja mover o arquivo agora?"),
                                     QStringLiteral("Aviso"), 3);
        if (r == idYes)
            AbrePasta(pastaZip);
        return TResultado::Encerra;
    }

    if (m_janela)
        m_janela->setEnabled(false);
    struct Reabilita {
        TBackupDiario* b;
        ~Reabilita()
        {
            b->Progresso(QString());
            if (b->m_janela)
                b->m_janela->setEnabled(true);
        }
    } reabilita{this};
    try {
        CriaPastasBackup();
        if (dumpDeHoje()) {
            MostraMensagem(QStringLiteral("O backup da base de dados já foi realizado hoje!"), QStringLiteral("Informação"), 2);
            return TResultado::Continua;
        }
        Progresso(QStringLiteral("Efetuando backup da base de dados..."));
        if (!GeraDump())
            return TResultado::Encerra;
        if (QDir(CaminhoBackup + kAtual).exists()) {
            Progresso(QStringLiteral("Salvando arquivos..."));
            const QString destino = CaminhoBackup + kBackups + PastaDiaSemana(DataLocal().dayOfWeek()) + QLatin1Char('/');
            for (const QString& nome : {QStringLiteral("Backup.dmp"), QStringLiteral("Backup_Log.txt"), QStringLiteral("Exec_Log.txt")}) {
                QFile::remove(destino + nome);
                QFile::copy(CaminhoBackup + kAtual + nome, destino + nome);
            }
        } else {
            MostraMensagem(QStringLiteral("O arquivos atuais não foram encontrados em \"") + CaminhoBackup + kAtual + QStringLiteral("\"."),
                           QStringLiteral("Aviso"), 1);
        }
        Progresso(QStringLiteral("Compactando arquivos do backup..."));
        CompactaBackup();
        Progresso(QString());
        const int r = MostraMensagem(
            QStringLiteral("O Backup da base de dados foi efetuado com sucesso!") + LFCR + QStringLiteral("O arquivo em \"") + pastaZip
                + QStringLiteral("\" deve ser movido para uma mídia externa (CD, DVD, Pendrive e etc.)") + LFCR
                + QStringLiteral("e de preferência ser deixado fora da empresa.") + LFCR + QStringLiteral("Deseja mover o arquivo agora?"),
            QStringLiteral("Aviso"), 3);
        if (r == idYes)
            AbrePasta(pastaZip);
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
        return TResultado::Encerra;
    }
    return TResultado::Continua;
}
