#pragma once
// TXMLNFe: one NF-e as the import frame read it from a file (header, parties, items,
// totals, transport, instalments and referenced documents), for the windows that take
// the document into a purchase or a sale.
//
// Every amount, quantity and rate is an exact 4-decimal Currency; a field the file did
// not carry keeps its initial value (0, empty, null date). The document owns its two
// parties (with their addresses), its three lists and everything in them, and the file's
// text lines; destroying it releases all of that. Items point back to it.
//
// The partner objects keep the foundation's names: the trade name is TParceiro::Fantasia,
// the kind of document TParceiro::PessoaJuridica (true for a CNPJ); an address's state and
// postal code are TEndereco::Uf and Cep; a product's code, bar code and NCM are
// CodigoProduto, CodigoBarras and Ncm; the unit is Medida->Unidade; a nature's CFOP Cfop.
#include "ZVUCurrency.h"
#include "ZVUEnumeradores.h"
#include "ZVUXMLItemNFe.h"
#include "ZVUXMLRefNFe.h"

#include <QDateTime>
#include <QStringList>
#include <cstdint>
#include <memory>

class TParceiro;
class TRecebimento;

class TXMLNFe : public TZelvarObject {
public:
    explicit TXMLNFe(const QString& chave = QString());
    ~TXMLNFe() override;

    uint8_t TipoImportacao = 0; // 0 own NF-e, 1 purchase
    QString Filial;              // the current branch once the reading checked it
    QString Modelo;              // mod
    QString Numero;              // nNF
    QString Serie;               // serie
    QString UF;                  // state abbreviation of cUF
    QDateTime DataEmissao;
    QDateTime DataSaidaEntrada;
    TEnumFinalidadeNFe Finalidade = TEnumFinalidadeNFe::fnNormal;

    Currency BaseICMS;
    Currency ValorICMS;
    Currency BaseICMSST;
    Currency ValorICMSST;
    Currency ValorProdutos;
    Currency ValorFrete;
    Currency ValorSeguro;
    Currency ValorDesconto; // positive
    Currency ValorOutrasDespesas;
    Currency ValorIPI;
    Currency ValorNota;
    Currency ValorPIS;
    Currency ValorCOFINS;
    Currency ValorServicos;
    Currency BaseISSQN;
    Currency ValorISSQN;

    // Who pays the freight: modFrete 0 gives 1, 1 gives 2, 2 gives 0, 9 gives 3.
    int ModalidadeFrete = 0;
    Currency ValorICMSRetidoTransporte;
    Currency AliquotaICMSRetidoTransporte;
    Currency QuantidadeVolumes;
    QString EspecieVolumes;
    Currency PesoLiquido;
    Currency PesoBruto;
    QString ObservacaoContribuinte;

    std::unique_ptr<TParceiro> Emitente;
    std::unique_ptr<TParceiro> Destinatario;
    TZelvarListaDe<TXMLItemNFe> Itens;
    TZelvarListaDe<TXMLRefNFe> NotasReferenciadas;
    TZelvarListaDe<TRecebimento> Duplicatas;
    QStringList ConteudoXML; // the file's text, line by line
};
