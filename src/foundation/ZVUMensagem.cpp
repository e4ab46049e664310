#include "ZVUMensagem.h"

#include "ZVUFNGER.h"
#include "ZVUZelvarException.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>

static TRespostaMensagem g_resposta;

void DefineRespostaMensagens(TRespostaMensagem resposta) { g_resposta = std::move(resposta); }
bool RespostaMensagensDefinida() { return static_cast<bool>(g_resposta); }

// <temporary folder>/<program name>.LOG
QString ArquivoLogErro()
{
    return ObtemPastaTemporaria() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
        + QStringLiteral(".LOG");
}

void GravaLogErro(const QString& mensagem, const QString& titulo, const QString& origem)
{
    const QString quando = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QString bloco = QStringLiteral("\r\n") + quando + QStringLiteral(" - ") + titulo + QStringLiteral(" - ") + origem
        + QStringLiteral("\r\n") + QString(mensagem).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'))
        + QStringLiteral("\r\n");
    // A log that cannot be written (a full disk, a file of another user) is reported on the
    // standard error output; it never ends the program nor the work that was logging.
    QString erro, arquivo;
    try {
        arquivo = ArquivoLogErro();
        if (AnexaArquivoTexto(arquivo, bloco, &erro))
            return;
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    qWarning("%s", qPrintable(QStringLiteral("Falha ao gravar o registro de erros %1: %2\n%3").arg(arquivo, erro, bloco)));
}

int MostraMensagem(const QString& mensagem, const QString& tituloInformado, int tipo, const QString& origem)
{
    const QString texto = mensagem.left(4096);
    const QString titulo = tituloInformado.left(4096);
    int r;
    if (g_resposta) {
        r = g_resposta({texto, titulo, tipo});
    } else {
        QMessageBox::Icon icone = QMessageBox::Critical;
        QMessageBox::StandardButtons botoes = QMessageBox::Ok;
        switch (tipo) {
        case 1: icone = QMessageBox::Warning; break;
        case 2: icone = QMessageBox::Information; break;
        case 3: icone = QMessageBox::Question; botoes = QMessageBox::Yes | QMessageBox::No; break;
        case 4: icone = QMessageBox::Question; botoes = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        case 5: icone = QMessageBox::Question; botoes = QMessageBox::Ok | QMessageBox::Cancel; break;
        default: break;
        }
        QMessageBox box(icone, titulo, texto, botoes, QApplication::activeWindow());
        // Captions in the program's language, whatever the translations installed.
        const std::pair<QMessageBox::StandardButton, const char*> legendas[] = {
            {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "Cancelar"}, {QMessageBox::Yes, "&Sim"}, {QMessageBox::No, "&Não"}};
        for (const auto& [botao, legenda] : legendas)
            if (QAbstractButton* b = box.button(botao))
                b->setText(QString::fromUtf8(legenda));
        const int b = box.exec();
        switch (b) {
        case QMessageBox::Ok: r = idOK; break;
        case QMessageBox::Yes: r = idYes; break;
        case QMessageBox::No: r = idNo; break;
        default: r = idCancel; break;
        }
    }
    if (tipo == 0)
        GravaLogErro(texto, titulo, origem);
    return r;
}

void MostraErroOriginal(const QString& texto, const QString& mensagemTecnica)
{
    MostraMensagem(texto + QStringLiteral("\r\r*** Mensagem original:\r") + mensagemTecnica, QStringLiteral("Erro"), 0);
}

int PerguntaComBotoes(const QString& mensagem, const QString& titulo, const QString& textoSim, const QString& textoNao)
{
    if (g_resposta)
        return g_resposta({mensagem, titulo, 3});
    QMessageBox box(QMessageBox::Question, titulo, mensagem, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.button(QMessageBox::Yes)->setText(textoSim);
    box.button(QMessageBox::No)->setText(textoNao);
    const int b = box.exec();
    if (b == QMessageBox::Yes)
        return idYes;
    if (b == QMessageBox::No)
        return idNo;
    return idCancel;
}

QString TextoErroArquivo(int codigo)
{
    switch (codigo) {
    case 0: return QString();
    case 2: return QStringLiteral("Arquivo não foi encontrado");
    case 3: return QStringLiteral("Nome de arquivo inválido");
    case 4: return QStringLiteral("Muitos arquivos abertos");
    case 5: return QStringLiteral("Acesso negado");
    case 100: return QStringLiteral("Fim de arquivo encontrado");
    case 101: return QStringLiteral("Disco cheio");
    case 106: return QStringLiteral("Entrada inválida");
    default: return QStringLiteral("Falha no acesso ao arquivo");
    }
}
