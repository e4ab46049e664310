/*
 * Registers correction letters for NF-e notes and has the resulting event printed. EnviaCarta and
 * ImprimeEvento validate their arguments, then load the branch with LeConfiguracaoFilial, whose
 * Mensageria picks the route: JSON calls through TClientWS, or files in the branch's folder
 * through TRetornoNFE. The folder route reports a numeric status that has to be mapped to success
 * or an exception, while the middleware route has a ready error flag to test. The session
 * identifier belongs to the caller and is replaced on each middleware call.
 */
#include "ZVUCartaCorrecaoDFe.h"

#include "ZVUAPIResult.h"
#include "ZVUClientWS.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUEnumeradores.h"
#include "ZVUFNGER.h"
#include "ZVUFabricaConexaoUni.h"
#include "ZVUHelperConexaoUni.h"
#include "ZVUJSONUtil.h"
#include "ZVURetornoNFE.h"
#include "ZVURetornoStatusNFE.h"
#include "ZVUSQLAD.h"
#include "ZVUZelvarException.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace {

const QString ServicoCarta = QStringLiteral("TNFeAPI/CartaCorrecao");
const QString ServicoImpressao = QStringLiteral("TNFeAPI/ImprimeEventoNFe");

std::string Texto(const QString& t) { return TJSONUtil::FiltraCaracteres(t).toStdString(); }

void ConfereMiddleware(const TConfiguracaoFilialDFe& cfg)
{
    if (cfg.Ip.trimmed().isEmpty() || cfg.Porta.trimmed().isEmpty())
        throw TZelvarException(QStringLiteral("Não foram encontradas as configurações de IP e Porta do Middleware da "
                                              "Filial. Informe em ZVConfig >> Outros >> Filiais >> Middleware"));
}

int NumeroNota(const QString& numero) { return TextoParaInteiro(numero.trimmed()); }

} // namespace

TCartaCorrecaoDFe::TCartaCorrecaoDFe(const QString& servidor, const QString& base, const QString& usuario,
                                     uint8_t tipoBanco, const QString& senha)
{
    QString sigla;
    ObtemSiglaBanco(tipoBanco, sigla);
    // Held by the unique_ptr until Conecta has succeeded: when a constructor throws, the
    // destructor does not run, so a raw pointer would leak. After release() the object owns the
    // connection and its destructor deletes it.
    std::unique_ptr<TZConnection> conexao(TFabricaConexaoUni::CriaConexao(servidor, base, sigla, usuario, senha));
    TZConnection* c = conexao.get();
    THelperConexaoUni::Conecta(c);
    Conexao = conexao.release();
}

TCartaCorrecaoDFe::~TCartaCorrecaoDFe()
{
    // An exception leaving a destructor would end the program, so a failed disconnect is swallowed
    // and the connection object is still deleted below.
    try {
        THelperConexaoUni::Desconecta(Conexao);
    } catch (...) {
    }
    delete Conexao;
}

// The inner join means that a branch whose CODCID has no row in ZV_MUN also counts as not found.
// On false, the configuration is left untouched.
bool TCartaCorrecaoDFe::LeConfiguracaoFilial(const QString& filial, TConfiguracaoFilialDFe& cfg)
{
    TZQuery q(Conexao);
    TSqlAdd sql(q);
    // The first two digits of the municipality code are the state's: 3550308 gives "35". The
    // server's clock is read in the same row, so the letter's date does not depend on the
    // workstation.
    sql.AdicionaLinha(QStringLiteral("SELECT DFIL.CGCFIL, DFIL.UFLOJA, CAST(SUBSTR(TO_CHAR(MUN.CODIBG),1,2) AS CHAR(2)) "
                                     "AS ESTIBG, CFG.SISDFE, DFIL.IP_MIDDLE, DFIL.PORTA_MIDDLE, DFIL.PATNFE, "
                                     "Agora() AS DATEMI"));
    sql.AdicionaLinha(QStringLiteral("  FROM TD_FIL DFIL"));
    sql.AdicionaLinha(QStringLiteral(" INNER JOIN ZV_MUN MUN ON MUN.CODIGO = DFIL.CODCID"));
    sql.AdicionaLinha(QStringLiteral(" CROSS JOIN ZV_CFG CFG"));
    sql.AdicionaFormatoSql(QStringLiteral(" WHERE DFIL.CODFIL = '%s'"), true, {filial});
    q.Open();
    const bool achou = !q.IsEmpty();
    if (achou) {
        // The branch's CNPJ by its digits, however the register wrote it.
        cfg.Cnpj = q.FieldByName(QStringLiteral("CGCFIL")).AsString().remove(QRegularExpression(QStringLiteral("[^0-9]")));
        cfg.Uf = q.FieldByName(QStringLiteral("UFLOJA")).AsString().trimmed();
        cfg.EstadoIbge = q.FieldByName(QStringLiteral("ESTIBG")).AsString().trimmed();
        cfg.Mensageria = int(q.FieldByName(QStringLiteral("SISDFE")).AsInteger());
        cfg.Ip = q.FieldByName(QStringLiteral("IP_MIDDLE")).AsString().trimmed();
        cfg.Porta = q.FieldByName(QStringLiteral("PORTA_MIDDLE")).AsString().trimmed();
        cfg.Pasta = q.FieldByName(QStringLiteral("PATNFE")).AsString().trimmed();
        cfg.Agora = q.FieldByName(QStringLiteral("DATEMI")).AsDateTime();
    }
    q.Close();
    return achou;
}

nlohmann::ordered_json TCartaCorrecaoDFe::MontaDadosCarta(const QString& filial, const QString& cnpj,
                                                          const QString& serie, const QString& numeroEcf, int numero,
                                                          const QString& texto, const QDateTime& data)
{
    // The order of insertion matters: ordered_json keeps it, and TClientWS signs the serialised
    // text, so moving a member changes the signature. The note number goes as a JSON number, the
    // rest as strings.
    nlohmann::ordered_json d = nlohmann::ordered_json::object();
    d["FILIAL"] = Texto(filial);
    d["CNPJ"] = Texto(cnpj);
    d["SERIE"] = Texto(serie);
    d["NUMEROECF"] = Texto(numeroEcf);
    d["NUMERONOTA"] = numero;
    d["TEXTOCARTA"] = Texto(texto);
    d["DATA"] = Texto(data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    return d;
}

nlohmann::ordered_json TCartaCorrecaoDFe::MontaDadosImpressao(const QString& filial, const QString& cnpj,
                                                              const QString& serie, const QString& numeroEcf,
                                                              int numero, const QString& protocolo)
{
    // Unlike the letter's, these member names are in mixed case and the ECF goes under "ECF", so
    // the two builders cannot share their keys.
    nlohmann::ordered_json d = nlohmann::ordered_json::object();
    d["Filial"] = Texto(filial);
    d["CNPJ"] = Texto(cnpj);
    d["Serie"] = Texto(serie);
    d["ECF"] = Texto(numeroEcf);
    d["Numero"] = numero;
    d["ProtocoloEvento"] = Texto(protocolo);
    return d;
}

void TCartaCorrecaoDFe::EnviaCarta(const QString& filial, const QString& serie, const QString& numeroEcf,
                                   const QString& numero, const QString& modelo, const QString& texto, bool paraSefaz,
                                   qint64& sessao)
{
    // Blanks at the ends do not count: 14 letters followed by three spaces are refused. The text
    // itself is passed on untrimmed.
    if (texto.trimmed().size() < 15)
        throw TZelvarException(QStringLiteral("Texto de correção de NF-e precisa ter no mínimo 15 caracteres!"));
    if (TEnum::ObtemModeloDocumento(modelo) != TEnumModeloDocumento::md55)
        throw TZelvarException(QStringLiteral("Modelo da Nota não definido com NF-e!"));
    TConfiguracaoFilialDFe cfg;
    if (!LeConfiguracaoFilial(filial, cfg))
        throw TZelvarException(QStringLiteral("Não foi possível carregar configuração da Filial!"));
    // True selects the exchange folder. The ECF number and the session matter to the middleware
    // alone, paraSefaz to the folder alone.
    if (TEnum::ObtemMensageriaDFe(cfg.Mensageria))
        EnviaViaArquivo(cfg, serie, numero, texto, paraSefaz);
    else
        EnviaViaMiddleware(cfg, filial, serie, numeroEcf, numero, texto, sessao);
}

void TCartaCorrecaoDFe::EnviaViaMiddleware(const TConfiguracaoFilialDFe& cfg, const QString& filial,
                                           const QString& serie, const QString& numeroEcf, const QString& numero,
                                           const QString& texto, qint64& sessao)
{
    ConfereMiddleware(cfg);
    // The true forces a new session, so the identifier passed in is not reused and sessao comes
    // back with the one just opened.
    const std::unique_ptr<TAPIResult> r =
        TClientWS::Executa(TClientWS::MontaURLBase(cfg.Ip, cfg.Porta), ServicoCarta, true,
                           MontaDadosCarta(filial, cfg.Cnpj, serie, numeroEcf, NumeroNota(numero), texto, cfg.Agora),
                           sessao);
    // Tested before the assignments below, so a refused letter leaves Protocolo and DataRegistro
    // as they were.
    if (r->Controle()->Erro)
        throw TZelvarException(r->Controle()->Mensagem);
    Protocolo = r->Conteudo()->Texto;
    DataRegistro = r->Conteudo()->Data;
}

// Writes the request file, reads the answer file for the same CNPJ, series and number, and turns
// its status into a normal return or an exception. Status 2 is the one that returns.
void TCartaCorrecaoDFe::EnviaViaArquivo(const TConfiguracaoFilialDFe& cfg, const QString& serie,
                                        const QString& numero, const QString& texto, bool paraSefaz)
{
    QString serieExterna;
    {
        // The files are named by the external series, so CODSER is translated first. The block
        // ends the query before the file exchange starts.
        TZQuery q(Conexao);
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("SELECT SEREXT"));
        sql.AdicionaLinha(QStringLiteral("  FROM TD_SER "));
        sql.AdicionaFormatoSql(QStringLiteral(" WHERE CODSER = '%s'  "), true, {serie});
        q.Open();
        if (!q.IsEmpty())
            serieExterna = q.FieldByName(QStringLiteral("SEREXT")).AsString().trimmed();
        q.Close();
    }
    try {
        TRetornoNFE::EscreveCartaCorrecao(cfg.Pasta, cfg.Cnpj, serieExterna, numero, texto, paraSefaz ? 1 : 2);
    } catch (const std::exception& e) {
        throw TZelvarException(QStringLiteral("Não foi possível criar o arquivo de correção!\r\nDetalhe: ")
                               + MensagemExcecao(e));
    }
    const std::unique_ptr<TRetornoStatusNFE> r =
        TRetornoNFE::LeRetornoCartaCorrecao(cfg.Pasta, cfg.Cnpj, serieExterna, numero);
    // A null result means that no answer was found; the message names the file so that the user
    // can look for it.
    if (!r)
        throw TZelvarException(QStringLiteral("Arquivo de correção ")
                               + TRetornoNFE::NomeCartaCorrecao(cfg.Cnpj, serieExterna, numero)
                               + QStringLiteral(" não encontrado!"));
    bool ok = false;
    const int status = r->Status.trimmed().toInt(&ok);
    // A status that is not a number, such as an empty one, becomes -1 and reaches the default
    // branch, which shows the reason given in the answer.
    switch (ok ? status : -1) {
    case 1:
        throw TZelvarException(QStringLiteral("Carta de correção rejeitada."));
    case 2: {
        Protocolo = r->Protocolo;
        // "<data>" or "<dataemissao>", read as a date (DD/MM/YYYY, or YYYY-MM-DD with a time).
        const QString d = r->Data.trimmed();
        // Three readings are tried in turn. "05/03/2024 14:07:09" fits the first; "05/03/2024"
        // fails it and becomes midnight of that day.
        QDateTime data = QDateTime::fromString(d, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!data.isValid())
            data = QDateTime(QDate::fromString(d.left(10), QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
        // Cutting at 19 characters drops fractions and the zone: "2024-03-05T14:07:09-03:00" is
        // read as 14:07:09, the clock time as written, with no conversion.
        if (!data.isValid())
            data = QDateTime::fromString(d.left(19), Qt::ISODate);
        // An empty date is accepted and leaves DataRegistro invalid, so callers should test
        // isValid() before showing it; a filled but unreadable one raises the error.
        if (!data.isValid() && !d.isEmpty())
            throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(d));
        DataRegistro = data;
        return;
    }
    case 5:
        throw TZelvarException(QStringLiteral("Solicitação não enviada."));
    case 8:
        throw TZelvarException(QStringLiteral("Erro de importação. Erro: ") + r->Motivo);
    default:
        throw TZelvarException(r->Motivo);
    }
}

void TCartaCorrecaoDFe::ImprimeEvento(const QString& filial, const QString& serie, const QString& numeroEcf,
                                      const QString& numero, const QString& protocolo, qint64& sessao)
{
    if (protocolo.trimmed().isEmpty())
        throw TZelvarException(QStringLiteral("Protocolo do Evento não informado."));
    TConfiguracaoFilialDFe cfg;
    if (!LeConfiguracaoFilial(filial, cfg))
        throw TZelvarException(QStringLiteral("Não foi possível carregar configuração da Filial!"));
    // Must stay ahead of ConfereMiddleware, or a branch on the exchange folder with no middleware
    // address would get an error instead of a quiet return.
    if (TEnum::ObtemMensageriaDFe(cfg.Mensageria))
        return; // the issuing program prints its own events
    ConfereMiddleware(cfg);
    const std::unique_ptr<TAPIResult> r =
        TClientWS::Executa(TClientWS::MontaURLBase(cfg.Ip, cfg.Porta), ServicoImpressao, true,
                           MontaDadosImpressao(filial, cfg.Cnpj, serie, numeroEcf, NumeroNota(numero), protocolo),
                           sessao);
    if (r->Controle()->Erro)
        throw TZelvarException(r->Controle()->Mensagem);
}
