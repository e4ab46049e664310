/*
 * Cancels an issued NF-e by one of two independent routes. The folder route reads the branch from
 * the database, asks for the note's status through files in its exchange folder, and from that
 * answer cancels the note, voids its number, or stops because nothing is left to do. The
 * middleware route posts the cancellation as JSON to the branch's service and turns to the
 * headquarters only when the branch doesn't have the note, then takes protocol and date from the
 * returned event XML. Only the folder route uses the connection opened by the constructor, both
 * for the branch data and for the void request counter. Failures on either route reach the caller
 * as exceptions.
 */
#include "ZVUCancelaNFE.h"

#include "ZVUAPIResult.h"
#include "ZVUClientWS.h"
#include "ZVUDataSet.h"
#include "ZVUFabricaConexaoUni.h"
#include "ZVUHelperConexaoUni.h"
#include "ZVUJSONUtil.h"
#include "ZVURetornoNFE.h"
#include "ZVURetornoStatusNFE.h"
#include "ZVUSQLAD.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"
#include "pcnLeitor.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace {

const QString ServicoCancelamento = QStringLiteral("TNFeAPI/CancelarNFeSefaz");

// Counts characters after trimming the ends, so padding can't reach the minimum: "  erro  " counts
// as 4 and is refused, while exactly 15 pass. Both routes test this before any query, file or
// request.
bool JustificativaCurta(const QString& justificativa) { return justificativa.trimmed().size() < 15; }

bool Branco(const QString& texto) { return texto.trimmed().isEmpty(); }

// Codes whose answers carry no event document.
bool SemEvento(TEnumCodigoRetorno codigo)
{
    return codigo == TEnumCodigoRetorno::cr1 || codigo == TEnumCodigoRetorno::cr3 || codigo == TEnumCodigoRetorno::cr4;
}

// Branch data for one folder cancellation. The CNPJ is kept as digits only because it is used to
// find the answer files.
struct TDadosFilial {
    QString cnpj;
    QString uf;
    // First two digits of the municipality's IBGE code, which identify the state: 3550308 gives
    // 35. Used only when a number is voided.
    QString estadoIbge;
    QString pasta;
};

} // namespace

// The unique_ptr owns the connection until it is open. If connecting throws, the destructor of
// this half-built object doesn't run, so only that pointer can free it; release() then hands
// ownership to Conexao.
TCancelaNFE::TCancelaNFE(const QString& servidor, const QString& base, const QString& usuario, const QString& tipoBanco,
                         const QString& senha)
{
    std::unique_ptr<TZConnection> conexao(TFabricaConexaoUni::CriaConexao(servidor, base, tipoBanco, usuario, senha));
    TZConnection* c = conexao.get();
    THelperConexaoUni::Conecta(c);
    Conexao = conexao.release();
}

TCancelaNFE::~TCancelaNFE()
{
    // An exception leaving a destructor would end the program, so a failed disconnect is swallowed
    // and the connection is still deleted.
    try {
        THelperConexaoUni::Desconecta(Conexao);
    } catch (...) {
    }
    delete Conexao;
}

// ---------------------------------------------------------------- exchange folder

void TCancelaNFE::CancelaViaArquivo(const QString& filial, const QString& serie, const QString& numero,
                                    const QString& dataEmissao, const QString& justificativa)
{
    if (JustificativaCurta(justificativa))
        throw TZelvarException(
            QStringLiteral("Justificativa do cancelamento de NF-e precisa ter no mínimo 15 caracteres!"));

    // Filled inside its own block, so the query is closed and destroyed before the file exchange
    // begins.
    TDadosFilial fil;
    {
        TZQuery q(Conexao);
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("SELECT FIL.CGCFIL, FIL.UFLOJA, CAST(SUBSTR(TO_CHAR(MUN.CODIBG),1,2) AS CHAR(2)) "
                                         "AS ESTIBG, FIL.PATNFE"));
        sql.AdicionaLinha(QStringLiteral("  FROM TD_FIL FIL"));
        sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_MUN MUN ON MUN.CODIGO = FIL.CODCID"));
        sql.AdicionaFormatoSql(QStringLiteral(" WHERE CODFIL = '%s'"), true, {filial});
        q.Open();
        // The inner join makes this cover two cases: an unknown branch, and a branch whose city
        // code has no row in ZV_MUN.
        if (q.IsEmpty())
            throw TZelvarException(QStringLiteral("Não foi possível fazer consulta no banco!"));
        // The branch's CNPJ by its digits, however the register wrote it.
        fil.cnpj = q.FieldByName(QStringLiteral("CGCFIL")).AsString().remove(QRegularExpression(QStringLiteral("[^0-9]")));
        fil.uf = q.FieldByName(QStringLiteral("UFLOJA")).AsString().trimmed();
        fil.estadoIbge = q.FieldByName(QStringLiteral("ESTIBG")).AsString().trimmed();
        fil.pasta = q.FieldByName(QStringLiteral("PATNFE")).AsString().trimmed();
        q.Close();
    }

    try {
        TRetornoNFE::EscreveConsultaStatus(fil.pasta, fil.cnpj, serie, numero, 0);
    } catch (const std::exception&) {
        throw TZelvarException(QStringLiteral("Não foi possível criar o arquivo de consulta!"));
    }
    // A null result means no answer file was obtained, which differs from an answer carrying a bad
    // status; the error names the file to look for.
    const std::unique_ptr<TRetornoStatusNFE> status = TRetornoNFE::LeRetornoStatus(fil.pasta, fil.cnpj, serie, numero);
    if (!status)
        throw TZelvarException(QStringLiteral("Arquivo de consulta de status ")
                               + TRetornoNFE::NomeConsultaStatus(fil.cnpj, serie, numero)
                               + QStringLiteral(" não encontrado!"));

    const QString& s = status->Status;
    // Must come before the rejected case below: status 2 with reason 206 would otherwise match
    // there and request a second voiding of the same number.
    if ((s == QLatin1String("2") && status->CodigoMotivo() == 206) || s == QLatin1String("3") || s == QLatin1String("6"))
        return; // already voided or cancelled: nothing more to do

    if (s == QLatin1String("1")) {
        // Authorised: cancel it, naming the note as the status answer did.
        TRetornoNFE::EscreveCancelamento(fil.pasta, status->CNPJ, status->Serie, status->Numero, justificativa);
        const std::unique_ptr<TRetornoStatusNFE> cancelamento =
            TRetornoNFE::LeRetornoCancelamento(fil.pasta, fil.cnpj, serie, numero);
        if (!cancelamento)
            throw TZelvarException(QStringLiteral("Arquivo de cancelamento não encontrado."));
        // Only status 3 counts as cancelled; any other answer becomes an exception with the reason
        // it brought.
        if (cancelamento->Status != QLatin1String("3"))
            throw TZelvarException(cancelamento->Motivo);
        return;
    }

    // A note in these states has no authorisation to cancel, so its number is voided instead. The
    // fresh id names the request, and the answer is looked up by that id rather than by series and
    // number.
    if (s == QLatin1String("2") || s == QLatin1String("12")) {
        // Rejected or denied: void the number.
        const QString id = QString::number(ProximoIdInutilizacao());
        // Two-digit year, taken by position from a date written dd/mm/yyyy: "25/03/2024" gives
        // "24". Another layout would yield the wrong characters without an error.
        const QString ano = dataEmissao.mid(8, 2);
        // The number is passed as both first and last of the range, so exactly one is voided.
        TRetornoNFE::EscreveInutilizacao(fil.pasta, id, fil.estadoIbge, ano, status->CNPJ, status->Serie, numero, numero,
                                         justificativa);
        const std::unique_ptr<TRetornoStatusNFE> inutilizacao = TRetornoNFE::LeRetornoInutilizacao(fil.pasta, fil.cnpj, id);
        if (!inutilizacao)
            throw TZelvarException(QStringLiteral("Arquivo de inutilização não encontrado."));
        // Besides status 4, a reason text containing 563 or 256 also ends the call normally;
        // anything else is thrown.
        if (inutilizacao->Status == QLatin1String("4") || inutilizacao->Motivo.contains(QLatin1String("563"))
            || inutilizacao->Motivo.contains(QLatin1String("256")))
            return;
        throw TZelvarException(inutilizacao->Motivo);
    }

    throw TZelvarException(status->Motivo);
}

int TCancelaNFE::ProximoIdInutilizacao()
{
    // The counter row is raised first, which locks it until the commit, and read in the
    // same transaction. When two workstations create the row at once, the second insert
    // fails on the unique key and is tried again as an update.
    for (int tentativa = 0;; ++tentativa) {
        // True only while the INSERT runs, so the handler can tell a lost race to create the row
        // from a failure in the update, the read or the commit. It lives outside the try so that
        // the handler can see it.
        bool inserindo = false;
        try {
            TTransacaoEscopo transacao(*Conexao);
            TZQuery q(Conexao);
            q.SQL().Add(QStringLiteral("UPDATE ZV_COD SET ULTCOD = ULTCOD + 1 WHERE CODTAB = 'INU' AND FILCOD = '001'"));
            // Zero updated rows means the counter doesn't exist yet. The first call inserts it and
            // returns 1; the next one updates it and returns 2.
            if (q.ExecSQL() == 0) {
                inserindo = true;
                q.SQL().Clear();
                q.SQL().Add(QStringLiteral("INSERT INTO ZV_COD (CODTAB, FILCOD, ULTCOD) VALUES('INU','001',1)"));
                q.ExecSQL();
                inserindo = false;
            }
            q.SQL().Clear();
            q.SQL().Add(QStringLiteral("SELECT MAX(ULTCOD) AS ULTCOD FROM ZV_COD WHERE CODTAB = 'INU' AND FILCOD = '001'"));
            q.Open();
            const int id = int(q.FieldByName(QStringLiteral("ULTCOD")).AsInteger());
            q.Close();
            transacao.Commit();
            return id;
        } catch (const EDatabaseError&) {
            // Only a failed INSERT on the first pass is retried, in a new transaction whose UPDATE
            // should now find the other workstation's row. A second failure, or one from any other
            // statement, goes to the caller.
            if (!inserindo || tentativa >= 1)
                throw;
        }
    }
}

// ---------------------------------------------------------------- middleware

nlohmann::ordered_json TCancelaNFE::MontaDadosCancelamento(const QString& filial, const QString& cnpj,
                                                           const QString& serie, const QString& numeroEcf, int numero,
                                                           const QString& justificativa, const QDateTime& dataHora)
{
    // Every text field goes through the same character filter before becoming UTF-8; the note
    // number skips it and is sent as a JSON integer.
    const auto texto = [](const QString& t) { return TJSONUtil::FiltraCaracteres(t).toStdString(); };
    nlohmann::ordered_json dados = nlohmann::ordered_json::object();
    dados["FILIAL"] = texto(filial);
    dados["CNPJ"] = texto(cnpj);
    dados["SERIE"] = texto(serie);
    dados["NUMEROECF"] = texto(numeroEcf);
    dados["NUMERONOTA"] = numero;
    dados["JUSTIFICATIVA"] = texto(justificativa);
    dados["DATA"] = texto(dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    return dados;
}

void TCancelaNFE::LeXMLEvento(const QString& resposta, QString& protocolo, QDateTime& dataRegistro)
{
    const QJsonObject documento = QJsonDocument::fromJson(resposta.toUtf8()).object();
    // Starts as the whole document, so that an answer without a "result" wrapper can be read from
    // its top level.
    QJsonObject resultado = documento;
    TJSONUtil::LeObjeto(&documento, QStringLiteral("result"), resultado);
    QJsonObject conteudo, livre;
    TJSONUtil::LeObjeto(&resultado, QStringLiteral("conteudo"), conteudo);
    // The lookup of "conteudo" isn't tested on its own: if it is missing, the object stays empty
    // and the failure shows here. Text that isn't valid JSON ends here too, since it parses to an
    // empty object.
    if (!TJSONUtil::LeObjeto(&conteudo, QStringLiteral("livre"), livre))
        throw TZelvarException(QStringLiteral("Erro na leitura do Retorno!"));

    const QString xml = TJSONUtil::LeTexto(&livre, QStringLiteral("XMLEVENTO"), QString());
    // No event XML is not an error: the outputs keep what the caller put in them, which
    // CancelaViaMiddleware has already cleared.
    if (Branco(xml))
        return;
    TLeitor leitor;
    leitor.CarregaTexto(xml);
    if (!xml.contains(QLatin1String("procEventoNFe")))
        throw Exception(QStringLiteral("Tag \"procEventoNFe\" não encontrada no XML do Cancelamento."));
    QString grupo;
    if (leitor.ExtraiGrupo(1, QStringLiteral("retEvento"), grupo).isEmpty())
        throw Exception(QStringLiteral("Tag \"retEvento\" não encontrada no XML do Cancelamento."));
    // Sought at level 2, inside the retEvento just extracted, because the event request in the
    // same XML has an infEvento of its own; protocol and registration date belong to the reply.
    if (leitor.ExtraiGrupo(2, QStringLiteral("infEvento"), grupo).isEmpty())
        throw Exception(QStringLiteral("Tag \"infEvento\" não encontrada no XML do Cancelamento."));
    QVariant valor;
    protocolo = leitor.LeCampo(TTipoCampoLeitor::tcStr, QStringLiteral("nProt"), valor).toString();
    dataRegistro = leitor.LeCampo(TTipoCampoLeitor::tcDatHor, QStringLiteral("dhRegEvento"), valor).toDateTime();
}

void TCancelaNFE::CancelaViaMiddleware(const QString& filial, const QString& cnpj, const QString& serie,
                                       const QString& numeroEcf, int numero, const QString& justificativa,
                                       const QDateTime& dataHora, const QString& ipFilial, const QString& portaFilial,
                                       const QString& hostMatriz, const QString& portaMatriz, qint64& sessaoFilial,
                                       qint64& sessaoMatriz, TEnumCodigoRetorno& codigo, QString& protocolo,
                                       QDateTime& dataRegistro)
{
    // Outputs are reset before any check, so an exception never leaves values from an earlier
    // call. The code is set only from an accepted answer; if its XML then proves unreadable, the
    // exception leaves with the code already filled.
    codigo = TEnumCodigoRetorno::crDesconhecido;
    protocolo.clear();
    dataRegistro = QDateTime();
    if (JustificativaCurta(justificativa))
        throw Exception(QStringLiteral("Justificativa do cancelamento precisa ter no mínimo 15 caracteres!"));
    if (Branco(ipFilial) || Branco(portaFilial))
        throw Exception(QStringLiteral("IP e Porta do Middleware da Filial não informados "
                                       "[ZVConfig >> Outros >> Filiais >> Middleware]."));

    // The answer's code, and the protocol and date of its event document when it has one.
    const auto aceita = [&](TAPIResult& resultado, const QString& resposta) {
        codigo = resultado.Controle()->Codigo;
        if (SemEvento(codigo)) {
            protocolo.clear();
            dataRegistro = QDateTime();
        } else {
            LeXMLEvento(resposta, protocolo, dataRegistro);
        }
    };

    QString resposta;
    TClientWS::ExecutaServico(TClientWS::MontaURLBase(ipFilial, portaFilial), ServicoCancelamento, resposta, true,
                              MontaDadosCancelamento(filial, cnpj, serie, numeroEcf, numero, justificativa, dataHora),
                              sessaoFilial);
    const std::unique_ptr<TAPIResult> daFilial = TClientWS::TrataRetorno(resposta, true);
    if (!daFilial->Controle()->Erro) {
        aceita(*daFilial, resposta);
        return;
    }
    // crMenos1 is the "note not found" answer and the only error that lets the headquarters be
    // tried. Any other error ends here, since the branch did not report the note as missing.
    if (daFilial->Controle()->Codigo != TEnumCodigoRetorno::crMenos1)
        throw Exception(QStringLiteral("Erro ao cancelar nota no Middleware da Filial: ") + daFilial->Controle()->Mensagem);
    // The headquarters address is required only at this point, so a branch without one can still
    // cancel the notes its own middleware holds.
    if (Branco(hostMatriz) || Branco(portaMatriz))
        throw Exception(QStringLiteral("Nota não encontrada na base do Middleware da Filial. \r\nCaso a nota tenha sido "
                                       "emitida pelo Middleware da Matriz, informe as configurações de IP e Porta no "
                                       "menu Configurações do Zelvar Merkanto Web e tente novamente."));

    QString respostaMatriz;
    // Sends the same data again, but with the headquarters' own session variable, so the two
    // servers' sessions don't mix.
    TClientWS::ExecutaServico(TClientWS::MontaURLBase(hostMatriz, portaMatriz), ServicoCancelamento, respostaMatriz,
                              true,
                              MontaDadosCancelamento(filial, cnpj, serie, numeroEcf, numero, justificativa, dataHora),
                              sessaoMatriz);
    const std::unique_ptr<TAPIResult> daMatriz = TClientWS::TrataRetorno(respostaMatriz, true);
    if (daMatriz->Controle()->Erro) {
        if (daMatriz->Controle()->Codigo == TEnumCodigoRetorno::crMenos1)
            throw Exception(QStringLiteral("Nota não encontrada na base do Middleware da Filial e da Matriz."));
        throw Exception(QStringLiteral("- Nota não encontrada na base do Middleware da Filial.\r\n- Ocorreu um erro ao "
                                       "tentar cancelar pelo Middleware da Matriz: ")
                        + daMatriz->Controle()->Mensagem);
    }
    aceita(*daMatriz, respostaMatriz);
}
