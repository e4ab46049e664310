#pragma once
// The NF-e exchange folder: requests written for the separate NF-e issuing program and the
// answers it writes back next to them. Stateless; every operation is a class function.
//
// Files (folder = TD_FIL.PATNFE, base name = prefix + parts, each part trimmed and filled
// on the left with "0": CNPJ to 14, series to 3, number to 9, voiding identifier to 10; a
// longer part is kept whole; every part must be digits only, so that no value can steer
// the path):
//   kind                prefix  parts                    answer
//   status query        "cs"    CNPJ, series, number     .stat
//   cancellation        "canc"  CNPJ, series, number     .canc
//   voiding             "inut"  CNPJ, identifier         .inut
//   correction letter   "cc"    CNPJ, series, number     .cee
// The request is <base>.erp; the answer <base><answer ext>, renamed to <answer>.ok once
// read; <base>.ok and <base>.erro are markers of the issuing program. Writing a request
// first deletes, in this order, .erp, the answer, .ok, .erro and the answer's .ok.
//
// Request lines: a tag directly followed by its trimmed value, each line ended by CR LF,
// UTF-8. Cancellation and voiding begin with the byte-order mark EF BB BF; status query
// and correction letter do not.
//   status query:      <versao>1.00 <cnpj> <serie> <nnf> [<tpconsulta>0|1]
//   cancellation:      <versao>1.01 <cnpj> <serie> <nnf> <xJust>
//   voiding:           <versao>1.00 <id> <cuf> <ano> <cnpj> <serie> <nnfini> <nnffim> <xJust>
//   correction letter: <versao>1.00 <cnpj> <serie> <nnf> <xcorrecao> [<idsre>0|1]
//
// Answer lines, each decoded from UTF-8: the tag is the text up to the first ">" when the
// line holds both "<" and ">"; tags are compared exactly (case included). <xmotivo> starts
// the motive anew; a line without tags is appended to it as it stands; other tags are
// ignored. The reader waits for the answer: RodadasEspera rounds of a pause of PausaEspera
// milliseconds, each followed by a look for the file (30 x 3 s). The wait keeps the event
// loop running, so windows keep painting.
#include <QString>
#include <memory>

class TRetornoStatusNFE;

class TRetornoNFE {
public:
    // Query type 0 or 1 (any other writes no <tpconsulta> line).
    static void EscreveConsultaStatus(const QString& pasta, const QString& cnpj, const QString& serie,
                                      const QString& numero, int tipoConsulta);
    static void EscreveCancelamento(const QString& pasta, const QString& cnpj, const QString& serie,
                                    const QString& numero, const QString& justificativa);
    static void EscreveInutilizacao(const QString& pasta, const QString& id, const QString& codigoUf,
                                    const QString& ano, const QString& cnpj, const QString& serie,
                                    const QString& numeroInicial, const QString& numeroFinal,
                                    const QString& justificativa);
    // Destination 1 the state tax authority (<idsre>0), 2 the federal revenue (<idsre>1).
    static void EscreveCartaCorrecao(const QString& pasta, const QString& cnpj, const QString& serie,
                                     const QString& numero, const QString& correcao, int destino);

    // The answer, or null when it did not come within the wait.
    static std::unique_ptr<TRetornoStatusNFE> LeRetornoStatus(const QString& pasta, const QString& cnpj,
                                                              const QString& serie, const QString& numero);
    static std::unique_ptr<TRetornoStatusNFE> LeRetornoCancelamento(const QString& pasta, const QString& cnpj,
                                                                    const QString& serie, const QString& numero);
    static std::unique_ptr<TRetornoStatusNFE> LeRetornoCartaCorrecao(const QString& pasta, const QString& cnpj,
                                                                     const QString& serie, const QString& numero);
    static std::unique_ptr<TRetornoStatusNFE> LeRetornoInutilizacao(const QString& pasta, const QString& cnpj,
                                                                    const QString& id);

    static QString NomeConsultaStatus(const QString& cnpj, const QString& serie, const QString& numero);
    static QString NomeCancelamento(const QString& cnpj, const QString& serie, const QString& numero);
    static QString NomeCartaCorrecao(const QString& cnpj, const QString& serie, const QString& numero);
    static QString NomeInutilizacao(const QString& cnpj, const QString& id);

    // Raises when the folder is blank or cannot be reached.
    static void ValidaCaminho(const QString& pasta);
    // Parses an answer file's bytes.
    static std::unique_ptr<TRetornoStatusNFE> InterpretaRetorno(const QByteArray& conteudo);

    // The wait for an answer (tests shorten the pause).
    static int RodadasEspera;  // 30
    static int PausaEspera;    // 3000 milliseconds
};
