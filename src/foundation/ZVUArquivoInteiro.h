#pragma once
// Files that the program reads whole into memory: NF-e XML, data-collector files, the answers
// of the NF-e issuing program. No real one comes near 50 MB; a larger file (a wrong choice, a
// device, a file that keeps growing) is refused with a message before it is read, instead of
// filling the memory while the window waits.
//
//     QFile f(caminho);
//     if (!f.open(QIODevice::ReadOnly)) ...       // the caller's own message
//     const QByteArray dados = LeArquivoInteiro(f); // EInOutError when too large
#include <QByteArray>
#include <QtGlobal>

class QFile;

constexpr qint64 TamanhoMaximoArquivoInteiro = 50LL * 1024 * 1024;

// The open file from its current position to its end. Raises EInOutError ("O arquivo <name>
// tem mais de 50 MB e não foi lido.") when it is larger than TamanhoMaximoArquivoInteiro: a
// regular file before anything is read, a device or pipe as soon as the limit is passed.
QByteArray LeArquivoInteiro(QFile& f);
