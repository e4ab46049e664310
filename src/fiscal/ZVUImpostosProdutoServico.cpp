/*
 * Frees the parts of a profile and checks the required ones. A missing destination part is not
 * reported.
 */
#include "ZVUImpostosProdutoServico.h"

#include "ZVUImpostosFederais.h"
#include "ZVUImpostosImportacao.h"
#include "ZVUImpostosNaturezaProduto.h"
#include "ZVUImpostosValidacao.h"

TImpostosProdutoServico::~TImpostosProdutoServico()
{
    // Both pointers may hold the same object, which is then freed once, by the delete of the
    // origin part.
    if (ImpostosEstaduaisDestino != ImpostosEstaduaisOrigem)
        delete ImpostosEstaduaisDestino;
    delete ImpostosEstaduaisOrigem;
    delete ImpostosFederais;
    delete CFOPsPorNatureza;
    delete ImpostosImportacao;
}

bool TImpostosProdutoServico::Valida()
{
    if (!ImpostosFederais)
        AdicionaMensagemImpostos(QStringLiteral("É obrigatório informar os Impostos Federais |TImpostosProdutoServico.Valida|."));
    // There is no return after the first message, so one call reports both missing parts.
    if (!ImpostosEstaduaisOrigem)
        AdicionaMensagemImpostos(QStringLiteral("É obrigatório informar os Impostos Estaduais |TImpostosProdutoServico.Valida|."));
    // The pointer tests come first, so Valida is not called on a null federal part.
    return ImpostosFederais && ImpostosEstaduaisOrigem && ImpostosFederais->Valida();
}
