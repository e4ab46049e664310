#pragma once
// Sending an NF-e correction letter (carta de correção eletrônica) through the branch's
// channel, the branch middleware ("TNFeAPI/CartaCorrecao") or the NF-e exchange folder
// (request "cc...erp", answer ".cee"), and asking the middleware to print the registered
// event ("TNFeAPI/ImprimeEventoNFe"; a branch on the exchange folder prints its own).
//
// The object works on a database connection of its own, opened with the session's
// credentials by the constructor. A successful send leaves the protocol and the
// registration date in Protocolo and DataRegistro; every failure is an exception whose
// text the caller shows.
//
//     TCartaCorrecaoDFe c(ServidorConexao, BaseConexao, usuario, TipoBancoSessao, SenhaBanco);
//     c.EnviaCarta(codfil, codser, numecf, numnot, modnot, texto, true, SessaoMiddleware);
//     c.ImprimeEvento(codfil, codser, numecf, numnot, c.Protocolo, SessaoMiddleware);
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>

class TZConnection;

// The branch's NF-e channel as the letter reads it.
struct TConfiguracaoFilialDFe {
    QString Cnpj;        // CGCFIL by its digits
    QString Uf;          // UFLOJA
    QString EstadoIbge;  // the state's two-digit IBGE code
    int Mensageria = 0;  // ZV_CFG.SISDFE: 0 middleware, 1 exchange folder
    QString Ip;          // IP_MIDDLE
    QString Porta;       // PORTA_MIDDLE
    QString Pasta;       // PATNFE
    QDateTime Agora;     // the database server's time (DATEMI)
};

class TCartaCorrecaoDFe {
public:
    // Database kind 0 Oracle, 1 PostgreSQL. Connection errors propagate.
    TCartaCorrecaoDFe(const QString& servidor, const QString& base, const QString& usuario, uint8_t tipoBanco,
                      const QString& senha);
    ~TCartaCorrecaoDFe();
    TCartaCorrecaoDFe(const TCartaCorrecaoDFe&) = delete;
    TCartaCorrecaoDFe& operator=(const TCartaCorrecaoDFe&) = delete;

    TZConnection* Conexao = nullptr;
    QString Protocolo;
    QDateTime DataRegistro;

    // Series is the note's CODSER; the model its MODNOT; toSefaz chooses the state tax
    // authority (else the federal revenue's contingency service, exchange folder only).
    void EnviaCarta(const QString& filial, const QString& serie, const QString& numeroEcf, const QString& numero,
                    const QString& modelo, const QString& texto, bool paraSefaz, qint64& sessao);
    void ImprimeEvento(const QString& filial, const QString& serie, const QString& numeroEcf, const QString& numero,
                       const QString& protocolo, qint64& sessao);

    // False when the branch has no row.
    bool LeConfiguracaoFilial(const QString& filial, TConfiguracaoFilialDFe& configuracao);
    static nlohmann::ordered_json MontaDadosCarta(const QString& filial, const QString& cnpj, const QString& serie,
                                                  const QString& numeroEcf, int numero, const QString& texto,
                                                  const QDateTime& data);
    static nlohmann::ordered_json MontaDadosImpressao(const QString& filial, const QString& cnpj,
                                                      const QString& serie, const QString& numeroEcf, int numero,
                                                      const QString& protocolo);

private:
    void EnviaViaMiddleware(const TConfiguracaoFilialDFe& cfg, const QString& filial, const QString& serie,
                            const QString& numeroEcf, const QString& numero, const QString& texto, qint64& sessao);
    void EnviaViaArquivo(const TConfiguracaoFilialDFe& cfg, const QString& serie, const QString& numero,
                         const QString& texto, bool paraSefaz);
};
