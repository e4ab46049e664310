#include "ZVUPedidoEletronico.h"

#include "ZVUZelvarException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool NomeArquivoPedidoValido(const QString& nome)
{
    if (nome.trimmed().isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        return false;
    for (const QChar c : nome)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

QByteArray ConteudoArquivoPedido(const QStringList& linhas)
{
    QByteArray r;
    for (const QString& l : linhas) {
        r += l.toLatin1();
        r += "\r\n";
    }
    return r;
}

void GravaArquivoPedido(const QString& caminho, const QStringList& linhas,
                        const std::function<void(const std::function<void()>& substitui)>& marca)
{
    QSaveFile novo(caminho);
    novo.setDirectWriteFallback(false);
    if (!novo.open(QIODevice::WriteOnly))
        throw TZelvarException(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(caminho, novo.errorString()));
    const QByteArray conteudo = ConteudoArquivoPedido(linhas);
    if (novo.write(conteudo) != conteudo.size()) {
        const QString erro = novo.errorString();
        novo.cancelWriting();
        throw TZelvarException(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, erro));
    }
    // A copy of the earlier file puts it back should the database commit fail after the
    // new file took its place.
    QString copia;
    const bool existia = QFileInfo::exists(caminho);
    bool substituido = false;
    const auto substitui = [&] {
        if (existia) {
            copia = caminho + QStringLiteral(".anterior");
            for (int i = 1; QFileInfo::exists(copia); ++i)
                copia = caminho + QStringLiteral(".anterior%1").arg(i);
            if (!QFile::copy(caminho, copia))
                throw TZelvarException(QStringLiteral("Não foi possível guardar o arquivo anterior %1").arg(caminho));
        }
        if (!novo.commit()) {
            if (!copia.isEmpty())
                QFile::remove(copia);
            copia.clear();
            throw TZelvarException(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, novo.errorString()));
        }
        substituido = true;
    };
    try {
        marca(substitui);
        if (!substituido)
            substitui();
    } catch (...) {
        if (substituido) {
            QFile::remove(caminho);
            if (!copia.isEmpty())
                QFile::rename(copia, caminho);
        } else {
            novo.cancelWriting();
        }
        throw;
    }
    if (!copia.isEmpty())
        QFile::remove(copia);
}

QString SecaoPastaPedidoEletronico(const QString& apelido, const QString& filcli, const QString& codcli)
{
    return QStringLiteral("_frmPedidoEletronico") + apelido + filcli + codcli + QStringLiteral("path");
}

QString PastaParaIni(const QString& pasta)
{
    QString r = pasta;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return r;
}

QString PastaDeIni(const QString& valor)
{
    return QDir::toNativeSeparators(valor);
}

QString MeuCodigoEspecial(const QString& meucod)
{
    return meucod.trimmed().rightJustified(7, QLatin1Char('0'));
}

QString MensagemFilialNaoDefinida(const QString& qual)
{
    return qual + QStringLiteral("\r\nPara definição acesse, Config >>> Outros >>> Ambiente >>> Empresa >>> Geral");
}
