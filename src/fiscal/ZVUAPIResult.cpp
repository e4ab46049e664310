/*
 * Turns the middleware's JSON answer into the control and content parts of a TAPIResult.
 * TAPIResultHelper::LeJSON parses the bytes, finds the object that carries the answer and gives
 * each block to its helper, which supplies a default for each member it reads. When no control
 * block came, the answer's own text becomes the message and the abort mark decides the error flag.
 */
#include "ZVUAPIResult.h"

#include "ZVUEscritorJSON.h"
#include "ZVUJSONUtil.h"
#include "ZVUZelvarException.h"

#include <QJsonDocument>
#include <nlohmann/json.hpp>

const QString MarcaAborte = QStringLiteral("**ABORTE**");

TAPIResult::TAPIResult() : m_controle(std::make_unique<TControle>()), m_conteudo(std::make_unique<TConteudo>()) {}

TAPIResult::~TAPIResult() = default;

TControle* TAPIResult::Controle()
{
    // The constructor creates this part, so it is null only after DefineControle was given null.
    if (!m_controle)
        m_controle = std::make_unique<TControle>();
    return m_controle.get();
}

TConteudo* TAPIResult::Conteudo()
{
    if (!m_conteudo)
        m_conteudo = std::make_unique<TConteudo>();
    return m_conteudo.get();
}

// Takes ownership of the object. Passing the part already held must do nothing, because reset
// would delete it and keep a dangling pointer.
void TAPIResult::DefineControle(TControle* controle)
{
    if (controle != m_controle.get())
        m_controle.reset(controle);
}

// Follows the same ownership rule as DefineControle, including the test for the part already held.
void TAPIResult::DefineConteudo(TConteudo* conteudo)
{
    if (conteudo != m_conteudo.get())
        m_conteudo.reset(conteudo);
}

void TControleHelper::LeJSON(TControle& controle, const QJsonObject& objeto)
{
    controle.Erro = TJSONUtil::LeBooleano(&objeto, QStringLiteral("err"), false);
    controle.Codigo = TEnum::ObtemCodigoRetorno(TJSONUtil::LeTexto(&objeto, QStringLiteral("cod"), QString()));
    // Here the abort mark is only cut from the text; the error flag comes from "err" alone.
    controle.Mensagem = TJSONUtil::LeTexto(&objeto, QStringLiteral("msg"), QString()).remove(MarcaAborte);
}

void TConteudoHelper::LeJSON(TConteudo& conteudo, const QJsonObject& objeto)
{
    conteudo.Inteiro = TJSONUtil::LeInt64(&objeto, QStringLiteral("int"), 0);
    conteudo.Texto = TJSONUtil::LeTexto(&objeto, QStringLiteral("str"), QString());
    conteudo.Moeda = TJSONUtil::LeMoeda(&objeto, QStringLiteral("curr"), Currency());
    conteudo.Logico = TJSONUtil::LeBooleano(&objeto, QStringLiteral("bool"), false);
    conteudo.Data = TJSONUtil::LeDataHora(&objeto, QStringLiteral("date"), QDateTime());
    // A reused object may still hold the last answer's members, so it is emptied before the read.
    conteudo.Livre = QJsonObject();
    conteudo.TemLivre = TJSONUtil::LeObjeto(&objeto, QStringLiteral("livre"), conteudo.Livre);
}

namespace {
// The member under its name as written, in lower case or in upper case; null when none.
const nlohmann::ordered_json* Membro(const nlohmann::ordered_json& objeto, const std::string& nome)
{
    // A mixed-case spelling such as "Result" is not found when "result" is asked for. A member
    // that is not an object is passed over and the next spelling tried.
    for (const QString& n : {QString::fromStdString(nome), QString::fromStdString(nome).toLower(),
                             QString::fromStdString(nome).toUpper()}) {
        const auto it = objeto.find(n.toStdString());
        if (it != objeto.end() && it->is_object())
            return &*it;
    }
    return nullptr;
}
} // namespace

// Both checks come before resultado is touched, so malformed text or a top-level array raises and
// leaves its earlier contents in place.
void TAPIResultHelper::LeJSON(TAPIResult& resultado, const QByteArray& textoJSON, bool comConteudo)
{
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(textoJSON, &erro);
    if (erro.error != QJsonParseError::NoError)
        throw Exception(erro.errorString());
    if (!documento.isObject())
        throw Exception(QStringLiteral("O retorno não é um objeto JSON."));
    const QJsonObject raiz = documento.object();
    QJsonObject objetoR = raiz;
    TJSONUtil::LeObjeto(&raiz, QStringLiteral("result"), objetoR);

    TControle* controle = resultado.Controle();
    QJsonObject blocoControle;
    if (TJSONUtil::LeObjeto(&objetoR, QStringLiteral("controle"), blocoControle)) {
        TControleHelper::LeJSON(*controle, blocoControle);
    } else {
        // The message is R's text with its members in the order the middleware wrote them.
        const auto ordenado = nlohmann::ordered_json::parse(textoJSON.begin(), textoJSON.end());
        // QJsonObject keeps its members sorted by key, which is why the text had to be parsed a
        // second time.
        const nlohmann::ordered_json* r = Membro(ordenado, "result");
        const QString texto = QString::fromUtf8(EscreveJSON(r ? *r : ordenado));
        controle->Codigo = TEnumCodigoRetorno::crDesconhecido;
        // Tested on the text that still has the mark; the removal below works on a copy.
        controle->Erro = texto.contains(MarcaAborte);
        controle->Mensagem = QString(texto).remove(MarcaAborte);
    }
    QJsonObject blocoConteudo;
    // When the block is not wanted or did not come, resultado keeps the content it had before the
    // call.
    if (comConteudo && TJSONUtil::LeObjeto(&objetoR, QStringLiteral("conteudo"), blocoConteudo))
        TConteudoHelper::LeJSON(*resultado.Conteudo(), blocoConteudo);
}
