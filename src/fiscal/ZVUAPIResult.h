#pragma once
// The parsed answer of the branch middleware: a control block (message, return code, error
// flag) and a content block (free-form object, date, integer, text, Boolean, amount). A
// result owns exactly one of each; the accessors create an empty part when none is held,
// and setting a part frees the one held before.
#include "ZVUCurrency.h"
#include "ZVUEnumeradores.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>

class TControle {
public:
    QString Mensagem; // "msg", every "**ABORTE**" removed
    TEnumCodigoRetorno Codigo = TEnumCodigoRetorno::crDesconhecido; // "cod"
    bool Erro = false; // "err"
};

class TConteudo {
public:
    bool TemLivre = false; // a "livre" object came
    QJsonObject Livre;     // "livre": members depend on the service (a copy of the answer's)
    QDateTime Data;        // "date"; null when absent or blank
    qint64 Inteiro = 0;    // "int"
    QString Texto;         // "str"
    bool Logico = false;   // "bool"
    Currency Moeda;        // "curr"
};

class TAPIResult {
public:
    TAPIResult();
    ~TAPIResult();
    TControle* Controle();
    TConteudo* Conteudo();
    void DefineControle(TControle* controle);
    void DefineConteudo(TConteudo* conteudo);

private:
    std::unique_ptr<TControle> m_controle;
    std::unique_ptr<TConteudo> m_conteudo;
};

class TControleHelper {
public:
    // Reads "err" (Boolean), "cod" (text, converted) and "msg" (text, "**ABORTE**" removed).
    static void LeJSON(TControle& controle, const QJsonObject& objeto);
};

class TConteudoHelper {
public:
    // Reads "int", "str", "curr", "bool", "date" and "livre".
    static void LeJSON(TConteudo& conteudo, const QJsonObject& objeto);
};

class TAPIResultHelper {
public:
    // R is the object under "result", or the whole object when there is none. Without a
    // "controle" block the code is 0, the message is the JSON text of R without
    // "**ABORTE**", and the error flag is set when that text held "**ABORTE**". The content
    // block is read only when wanted.
    static void LeJSON(TAPIResult& resultado, const QByteArray& textoJSON, bool comConteudo);
};

// "**ABORTE**": the middleware's mark of an answer that must abort the operation.
extern const QString MarcaAborte;
