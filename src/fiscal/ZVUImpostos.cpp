/*
 * Runs one tax calculation: prepares the document's totals, picks a calculator by nature, and
 * turns the collected messages into one exception.
 */
#include "ZVUImpostos.h"

#include "ZVUCalculoImpostosImportacao.h"
#include "ZVUCalculoImpostosVenda.h"
#include "ZVUImpostosConfiguracoes.h"
#include "ZVUImpostosDocumento.h"
#include "ZVUImpostosItemDocumentoList.h"
#include "ZVUImpostosNatureza.h"
#include "ZVUImpostosValidacao.h"
#include "ZVUZelvarException.h"

TImpostos::TImpostos()
{
    TImpostosValidacao::Inicializa();
}

TImpostos::~TImpostos()
{
    delete Configuracoes;
    delete Documento;
    delete CalculoImpostos;
}

void TImpostos::CalculaImpostos()
{
    // Stays false when the document has no items or an exception leaves the method.
    Calculado = false;
    TImpostosValidacao* validacao = TImpostosValidacao::Instancia();
    validacao->Limpa();
    if (Documento && (!Documento->Itens || Documento->Itens->Count() == 0))
        return;
    if (Documento) {
        Documento->TotalizaItens();
        // Otherwise the document's own freight is kept, since SomaFrete overwrites it.
        if (Documento->FreteInformadoPorItem)
            Documento->SomaFrete();
    }
    delete CalculoImpostos;
    // If creating the new calculator throws, the destructor must not find the deleted one here.
    CalculoImpostos = nullptr;
    if (Documento && Documento->Natureza && Documento->Natureza->Tipo == 14)
        CalculoImpostos = new TCalculoImpostosImportacao(this);
    else
        CalculoImpostos = new TCalculoImpostosVenda(this);
    CalculoImpostos->FDocumento = Documento;
    CalculoImpostos->Configuracoes = Configuracoes;
    CalculoImpostos->Calcula();
    CalculoImpostos->ValidaPosCalculo();
    // The results are already in the document at this point, so after an exception check Calculado
    // before using them.
    if (validacao->TemMensagens())
        throw Exception(validacao->MontaTexto(999));
    Calculado = true;
}
