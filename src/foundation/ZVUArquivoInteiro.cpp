#include "ZVUArquivoInteiro.h"

#include "ZVUZelvarException.h"

#include <QDir>
#include <QFile>

namespace {
[[noreturn]] void RecusaArquivoGrande(const QFile& f)
{
    throw EInOutError(QStringLiteral("O arquivo %1 tem mais de %2 MB e não foi lido.")
                          .arg(QDir::toNativeSeparators(f.fileName()))
                          .arg(TamanhoMaximoArquivoInteiro / (1024 * 1024)));
}
} // namespace

QByteArray LeArquivoInteiro(QFile& f)
{
    if (!f.isSequential()) {
        if (f.size() - f.pos() > TamanhoMaximoArquivoInteiro)
            RecusaArquivoGrande(f);
        return f.readAll();
    }
    // A device or a pipe tells no size: read in pieces up to the limit.
    QByteArray dados;
    for (;;) {
        const QByteArray parte = f.read(64 * 1024);
        if (parte.isEmpty())
            return dados;
        dados += parte;
        if (dados.size() > TamanhoMaximoArquivoInteiro)
            RecusaArquivoGrande(f);
    }
}
