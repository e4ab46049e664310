#pragma once
// A fiscal document built the way the callers build it: the facade, then the settings
// and the document, then branch, partner, nature and the two states, then each item
// with a goods profile (two state parts and the federal part). The defaults describe an
// internal sale (SP to SP, nature 9, CFOP 5102/6102) by a normal-regime branch to a
// contributor (inscription "123456"), ICMS 18 %.
#include "ZVUComissao.h"
#include "ZVUImpostos.h"
#include "ZVUImpostosConfiguracoes.h"
#include "ZVUImpostosDocumento.h"
#include "ZVUImpostosEstaduais.h"
#include "ZVUImpostosFederais.h"
#include "ZVUImpostosFilial.h"
#include "ZVUImpostosImportacao.h"
#include "ZVUImpostosItemDocumento.h"
#include "ZVUImpostosItemDocumentoList.h"
#include "ZVUImpostosMunicipais.h"
#include "ZVUImpostosNatureza.h"
#include "ZVUImpostosNaturezaProduto.h"
#include "ZVUImpostosParceiro.h"
#include "ZVUImpostosProduto.h"
#include "ZVUImpostosServico.h"
#include "ZVUImpostosUF.h"
#include "ZVUImpostosValidacao.h"
#include "ZVUZelvarException.h"

#include <QString>

struct CenarioImpostos {
    TImpostos impostos;
    TImpostosConfiguracoes* cfg = new TImpostosConfiguracoes;
    TImpostosDocumento* doc = new TImpostosDocumento;
    TImpostosFilial* filial = new TImpostosFilial;
    TImpostosParceiro* parceiro = new TImpostosParceiro;
    TImpostosNatureza* natureza = new TImpostosNatureza;
    TImpostosUF* origem = new TImpostosUF;
    TImpostosUF* destino = new TImpostosUF;

    explicit CenarioImpostos(const QString& ufOrigem = QStringLiteral("SP"), const QString& ufDestino = QStringLiteral("SP"))
    {
        impostos.Configuracoes = cfg;
        impostos.Documento = doc;
        doc->Filial = filial;
        doc->Parceiro = parceiro;
        doc->Natureza = natureza;
        doc->UFOrigem = origem;
        doc->UFDestino = destino;
        filial->UF = ufOrigem;
        filial->RegimeTributario = 1;
        parceiro->SetChaveParceiro(QStringLiteral("001     7"));
        parceiro->TipoPessoa = 1;
        parceiro->InscricaoEstadual = QStringLiteral("123456");
        parceiro->ConsumidorFinal = false;
        natureza->CFOPInterno = QStringLiteral("510200");
        natureza->CFOPInterestadual = QStringLiteral("610200");
        origem->SetSiglaUF(ufOrigem);
        origem->AliquotaInterna = 18;
        origem->AliquotaInterestadual = 12;
        origem->AliquotaInterestadualImportados = 4;
        destino->SetSiglaUF(ufDestino);
        destino->AliquotaInterna = 18;
        destino->AliquotaInterestadual = 12;
        destino->AliquotaInterestadualImportados = 4;
    }

    // A partner that is neither a contributor nor registered (a final consumer).
    void ParceiroConsumidor()
    {
        parceiro->TipoPessoa = 0;
        parceiro->InscricaoEstadual.clear();
        parceiro->ConsumidorFinal = true;
    }

    // A goods item of value `preco` (list price preco / quantidade) with ICMS kind `tipo`
    // and rate 18 % in both state parts.
    TImpostosItemDocumento* AdicionaItem(double preco, double quantidade = 1, TTipoICMS tipo = 1,
                                         const QString& chave = QString())
    {
        auto* item = new TImpostosItemDocumento;
        auto* ps = new TImpostosProduto;
        ps->ImpostosEstaduaisOrigem = new TImpostosEstaduais;
        ps->ImpostosEstaduaisDestino = new TImpostosEstaduais;
        ps->ImpostosFederais = new TImpostosFederais;
        for (TImpostosEstaduais* e : {ps->ImpostosEstaduaisOrigem, ps->ImpostosEstaduaisDestino}) {
            e->TipoICMS = tipo;
            e->AliquotaICMS = 18;
        }
        item->Chave = chave.isEmpty() ? QString::number(doc->Itens->Count() + 1) : chave;
        item->ChaveProduto = QStringLiteral("001/") + QString::number(doc->Itens->Count() + 100).rightJustified(6);
        item->SetPrecoUnitarioSemVariacoes(preco / quantidade);
        item->SetPrecoVenda(preco);
        item->SetQuantidadeVendida(quantidade);
        item->ProdutoServico = ps;
        doc->Itens->Add(item);
        return item;
    }

    // A service item (service profile, ISS rate `iss`).
    TImpostosItemDocumento* AdicionaServico(double preco, double iss = 0)
    {
        auto* item = new TImpostosItemDocumento;
        auto* ps = new TImpostosServico;
        ps->ImpostosEstaduaisOrigem = new TImpostosEstaduais;
        ps->ImpostosEstaduaisDestino = new TImpostosEstaduais;
        ps->ImpostosFederais = new TImpostosFederais;
        ps->ImpostosMunicipais = new TImpostosMunicipais;
        ps->ImpostosMunicipais->AliquotaISS = iss;
        item->Chave = QString::number(doc->Itens->Count() + 1);
        item->SetPrecoUnitarioSemVariacoes(preco);
        item->SetPrecoVenda(preco);
        item->SetQuantidadeVendida(1);
        item->ProdutoServico = ps;
        doc->Itens->Add(item);
        return item;
    }

    TImpostosItemDocumento* Item(int posicao) const { return doc->Itens->Items(posicao); }
    static TImpostosEstaduais* O(TImpostosItemDocumento* i) { return i->ProdutoServico->ImpostosEstaduaisOrigem; }
    static TImpostosEstaduais* D(TImpostosItemDocumento* i) { return i->ProdutoServico->ImpostosEstaduaisDestino; }
    static TImpostosFederais* F(TImpostosItemDocumento* i) { return i->ProdutoServico->ImpostosFederais; }

    void Calcula() { impostos.CalculaImpostos(); }
    // The exception text of the calculation, empty when it succeeds.
    QString Falha()
    {
        try {
            impostos.CalculaImpostos();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    static QString Mensagens() { return TImpostosValidacao::Instancia()->MontaTexto(999); }
};

#define ESPERA_CENT(esperado, obtido) EXPECT_NEAR((esperado), (obtido), 0.000001)
