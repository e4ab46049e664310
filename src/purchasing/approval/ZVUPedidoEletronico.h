#pragma once
// Rules of the electronic purchase orders, without windows: the order file's name check,
// the order file itself (single-byte lines ended by CR LF, written so that a failure leaves
// the earlier file as it was), the folder kept per user and supplier in the local INI file,
// and the messages of the supplier checks.
#include <QString>
#include <QStringList>
#include <functional>

// A name usable as one plain file inside the chosen folder and the server folder: not empty,
// no folder separators, not "." nor "..", no control characters.
bool NomeArquivoPedidoValido(const QString& nome);

// The order file's bytes: every line as single-byte text (characters outside it become
// '?'), each followed by CR LF; nothing else.
QByteArray ConteudoArquivoPedido(const QStringList& linhas);

// Writes the order file at `caminho` and, while the new file is still apart, runs `marca`
// (the database mark of the order, committed inside it). The new file replaces the earlier
// one only when `marca` succeeds; when `marca` or the replacement fails the earlier file
// (or its absence) is left as it was and the error is raised again.
void GravaArquivoPedido(const QString& caminho, const QStringList& linhas, const std::function<void(const std::function<void()>& substitui)>& marca);

// Local INI section of the folder of a user and supplier, and the folder as stored ("/"
// instead of "\") and as shown again (the platform's separators).
QString SecaoPastaPedidoEletronico(const QString& apelido, const QString& filcli, const QString& codcli);
QString PastaParaIni(const QString& pasta);
QString PastaDeIni(const QString& valor);

// The supplier's code at the supplier filled on the left with zeros to 7 characters.
QString MeuCodigoEspecial(const QString& meucod);

// Text of the supplier checks (the configuration path of the message).
QString MensagemFilialNaoDefinida(const QString& qual);
