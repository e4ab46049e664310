#pragma once
// The tax engine's one collector of validation messages. Every object of the engine adds
// its Portuguese messages here instead of raising; the calculation then fails with one
// exception whose text is MontaTexto(999). There is one collector per process:
//     TImpostosValidacao::Inicializa();                       // created when needed, emptied
//     TImpostosValidacao::Instancia()->AdicionaMensagem(0, TImpostosValidacao::IdentificaItem(2), texto);
#include <QString>

class TMensagemValidacaoList;

class TImpostosValidacao {
public:
    // The existing collector, or a new one when there is none.
    static TImpostosValidacao* Instancia();
    // Creates the collector when needed and empties it.
    static void Inicializa();
    // "[ITEM: n]", the prefix of the messages about the item at position n (from 1).
    static QString IdentificaItem(int numero);

    ~TImpostosValidacao();
    TImpostosValidacao(const TImpostosValidacao&) = delete;
    TImpostosValidacao& operator=(const TImpostosValidacao&) = delete;

    void Limpa();
    // A message of type 3 (debug) is dropped.
    void AdicionaMensagem(int tipo, const QString& prefixo, const QString& texto);
    bool TemMensagens() const;
    // One line per message ("prefix text", or the text alone), then, when more than
    // `maximo` messages exist, a line "Mais (n) mensagens...".
    void MontaTexto(int maximo, QString& texto) const;
    QString MontaTexto(int maximo) const;

private:
    TImpostosValidacao() = default;
    TMensagemValidacaoList* FMensagens = nullptr;
};

// Shorthand of the engine: adds a message of type 0 to the collector.
void AdicionaMensagemImpostos(const QString& texto, const QString& prefixo = QString());
