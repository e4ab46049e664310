#pragma once
// Cancelling an issued NF-e or NFC-e at the tax authority, or voiding its number when it
// was never authorised, through the branch's channel: the NF-e exchange folder
// (CancelaViaArquivo) or the branch middleware (CancelaViaMiddleware), which falls back to
// the head office's middleware when the branch's does not know the note.
//
// The object works on a database connection of its own, opened with the session's
// credentials by the constructor, so that its reads and its numbering never touch the
// caller's transaction. A normal return means the tax authority has the document cancelled
// or voided; every failure is an exception whose text the caller shows.
//
//     TCancelaNFE c(ServidorConexao, BaseConexao, usuario, sigla /* "ORA" or "PG" */, SenhaBanco);
//     c.CancelaViaArquivo(filial, serieExterna, numero, "05/03/2024", justificativa);
#include "ZVUEnumeradores.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json_fwd.hpp>

class TZConnection;

class TCancelaNFE {
public:
    // Database kind "ORA" or "PG". Connection errors propagate.
    TCancelaNFE(const QString& servidor, const QString& base, const QString& usuario, const QString& tipoBanco,
                const QString& senha);
    // Without a connection of its own: enough for the middleware, which reads nothing here.
    TCancelaNFE() = default;
    ~TCancelaNFE();
    TCancelaNFE(const TCancelaNFE&) = delete;
    TCancelaNFE& operator=(const TCancelaNFE&) = delete;

    TZConnection* Conexao = nullptr;

    // Issue date as DD/MM/YYYY. Asks the issuing program for the note's status, then
    // cancels it (authorised), voids its number (rejected or denied) or does nothing
    // (already cancelled or voided).
    void CancelaViaArquivo(const QString& filial, const QString& serie, const QString& numero,
                           const QString& dataEmissao, const QString& justificativa);
    // Sends "TNFeAPI/CancelarNFeSefaz" to the branch's middleware (and to the head office's
    // when the branch's does not know the note), each time with a new session in the given
    // variable; gives back the return code and, from the event document of the answer,
    // the protocol and the registration date.
    void CancelaViaMiddleware(const QString& filial, const QString& cnpj, const QString& serie,
                              const QString& numeroEcf, int numero, const QString& justificativa,
                              const QDateTime& dataHora, const QString& ipFilial, const QString& portaFilial,
                              const QString& hostMatriz, const QString& portaMatriz, qint64& sessaoFilial,
                              qint64& sessaoMatriz, TEnumCodigoRetorno& codigo, QString& protocolo,
                              QDateTime& dataRegistro);

    // The next voiding request identifier of the chain (ZV_COD 'INU' of branch '001'): the
    // counter is raised and read in one transaction, so two workstations never share one.
    int ProximoIdInutilizacao();
    static nlohmann::ordered_json MontaDadosCancelamento(const QString& filial, const QString& cnpj,
                                                         const QString& serie, const QString& numeroEcf, int numero,
                                                         const QString& justificativa, const QDateTime& dataHora);
    // Protocol (nProt) and registration date (dhRegEvento) of the event document under
    // result/conteudo/livre/XMLEVENTO; a blank document leaves both as they are.
    static void LeXMLEvento(const QString& resposta, QString& protocolo, QDateTime& dataRegistro);
};
