#pragma once
// One item (det) of an NF-e as the import read it: the issuer's product data, the
// quantities and values of the item and the issuer's view of its taxes. Every amount,
// quantity and rate is an exact 4-decimal Currency. The item owns its product (with the
// unit) and its operation nature, and points back to the document that holds it.
#include "ZVUCurrency.h"
#include "ZVUZelvarObject.h"

#include <QVariant>
#include <memory>

class TXMLNFe;
class TProdutoServico;
class TNatureza;

class TXMLItemNFe : public TZelvarObject {
public:
    explicit TXMLItemNFe(const QVariant& chave = QVariant());
    ~TXMLItemNFe() override;

    TXMLNFe* NFe = nullptr; // not owned
    int NumeroItem = 0;     // nItem
    std::unique_ptr<TProdutoServico> ProdutoServico;
    std::unique_ptr<TNatureza> Natureza; // null when the item has no CFOP
    QString TipoItem;                    // "0" product, "1" service

    Currency Quantidade;         // quantity moved, starts as qCom
    Currency QuantidadeOriginal; // qCom
    Currency QuantidadeTributavel;
    Currency ValorUnitario;
    Currency ValorProduto;
    Currency ValorDesconto; // vDesc with its sign turned: zero or negative
    // The note's discount apportioned to this item; the reading leaves it 0 (an own NF-e
    // records it as the sale item's DESRAT).
    Currency ValorDescontoRateado;
    Currency ValorFrete;
    Currency ValorSeguro;
    Currency ValorOutrasDespesas;
    int IndicadorTotal = 1; // indTot
    QString NumeroFCI;

    // ICMS: kind "0" Tributado, "1" Não Tributado, "2" Isento, "3" Substituído,
    // "4" Isento no Estado; CST is the origin digit followed by the CST or CSOSN. Both
    // stay empty when no ICMS group was recognised.
    QString TipoICMS;
    QString CST;
    QString CalculoSubstituicao;
    Currency AliquotaICMS;
    Currency ReducaoBaseICMS;
    Currency BaseICMS;
    Currency ValorICMS;
    QString ModalidadeBaseST;
    Currency MargemValorAgregadoST;
    Currency ReducaoBaseICMSST;
    Currency BaseICMSST;
    Currency AliquotaICMSST;
    Currency ValorICMSST;
    Currency BaseICMSSTRetido;
    Currency ValorICMSSTRetido;
    Currency ValorICMSOperacao;
    Currency PercentualDiferimento;
    Currency ValorICMSDiferido;
    Currency AliquotaCreditoSN;
    Currency ValorCreditoSN;
    Currency BaseFCP;
    Currency AliquotaFCP;
    Currency ValorFCP;
    Currency BaseFCPST;
    Currency AliquotaFCPST;
    Currency ValorFCPST;
    Currency BaseFCPSTRetido;
    Currency AliquotaFCPSTRetido;
    Currency ValorFCPSTRetido;

    QString CSTIPI;
    Currency BaseIPI;
    Currency AliquotaIPI;
    Currency ValorIPI;
    QString CSTPIS;
    Currency BasePIS;
    Currency AliquotaPIS;
    Currency ValorPIS;
    QString CSTCOFINS;
    Currency BaseCOFINS;
    Currency AliquotaCOFINS;
    Currency ValorCOFINS;
    Currency BaseISSQN;
    Currency AliquotaISSQN;
    Currency ValorISSQN;
    QString SituacaoTributariaISSQN; // cSitTrib

    // Replacement cost of the matched product and its tolerance check.
    Currency CustoReposicaoPreco;
    Currency CustoReposicaoGrade;
    Currency ToleranciaValorReposicao;
    Currency ToleranciaPercentualReposicao;
    Currency CustoReposicaoCalculado;
    Currency DiferencaValorReposicao;
    Currency DiferencaPercentualReposicao;

    // NumeroItem in decimal, as the origins of conversion errors show it.
    QString NumeroItemTexto() const { return QString::number(NumeroItem); }
};
