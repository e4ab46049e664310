#pragma once
// Helpers of the NF-e channel tests.
#include "ZVUZelvarException.h"

#include <QString>
#include <functional>

struct TFalha {
    bool houve = false;
    QString classe;
    QString mensagem;
};

// Runs the step and reports the exception it raised, if any.
inline TFalha Falha(const std::function<void()>& passo)
{
    try {
        passo();
    } catch (const std::exception& e) {
        return {true, NomeClasseExcecao(e), MensagemExcecao(e)};
    }
    return {};
}
