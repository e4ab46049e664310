#pragma once
// One item of a fiscal document: its tax profile and values (set by the caller) and,
// after the calculation, every base, rate, value and code computed for it. The item owns
// its profile, its commission rule and its remark lines. Amounts are doubles in reais
// except the Currency fields (fixed point, four decimals).
#include "ZVUCurrency.h"
#include "ZVUImpostosEstaduais.h"

#include <QString>
#include <QStringList>

class TImpostosProdutoServico;
class TComissao;

class TImpostosItemDocumento {
public:
    TImpostosItemDocumento();
    ~TImpostosItemDocumento();
    TImpostosItemDocumento(const TImpostosItemDocumento&) = delete;
    TImpostosItemDocumento& operator=(const TImpostosItemDocumento&) = delete;

    QString Chave;
    TImpostosProdutoServico* ProdutoServico = nullptr;
    double BaseIPI = 0;
    double ValorICMSST = 0;
    double BaseICMS = 0;
    double ValorIPI = 0;
    double BaseICMSST = 0;
    double ValorICMS = 0;
    double ValorDescontoAcrescimo = 0;
    bool TributacaoInternaForcada = false;
    TModalidadeST ModalidadeST = 0;
    double PercentualMVA = 0;
    TTipoICMS TipoICMS = 1;
    double ValorOutrasDespesas = 0;
    double ValorFrete = 0;
    double ValorSeguro = 0;
    double ValorICMSOperacao = 0;
    double BaseICMSOperacao = 0;
    double PercentualReducaoBaseICMS = 0;
    double AliquotaICMS = 0;
    double AliquotaICMSST = 0;
    double PercentualReducaoBaseST = 0;
    double PrecoUnitarioImportacao = 0;
    double ValorIPIFrete = 0;
    bool ItemPromocao = false;
    double ValorCOFINS = 0;
    double ValorPIS = 0;
    double ValorTributoLucro2 = 0;
    double BaseCOFINS = 0;
    double BasePIS = 0;
    double ValorTributoLucro1 = 0;
    double ValorOutrasDeducoes = 0;
    double ValorComissao = 0;
    double ValorDespesaVariavel1 = 0;
    double PercentualMargemLiquida = 0;
    double ValorDespesaVariavel2 = 0;
    double ValorLiquido = 0;
    double ValorDeducaoComissao = 0;
    TComissao* Comissao = nullptr;
    double PercentualDespesaVariavel1 = 0; // negative: the branch's
    double PercentualDespesaVariavel2 = 0; // negative: the branch's
    QString CSTICMS;
    bool CSTSemCalculo = false;
    QString CSTInformado;
    QString CFOP;
    double ValorCreditoSimples = 0;
    double BaseServico = 0;
    double ValorISS = 0;
    double AliquotaIPI = 0;
    QString CSTIPI;
    double AliquotaPIS = 0;
    QString CSTPIS;
    double AliquotaCOFINS = 0;
    QString CSTCOFINS;
    double AliquotaICMSAplicada = 0;
    double PercentualReducaoAplicado = 0;
    Currency BaseII;
    Currency AliquotaII;
    Currency ValorII;
    double ValorPISRegular = 0;
    double AliquotaPISRegular = 0;
    double ValorCOFINSRegular = 0;
    double AliquotaCOFINSRegular = 0;
    Currency ValorAcessorioRateado;
    qint32 CodigoEnquadramentoIPI = 0;
    QStringList InformacoesComplementares;
    quint8 SemICMS = 0;
    double PercentualFCPDestino = 0;
    double PercentualPartilhaDestino = 0;
    double ValorFCPDestino = 0;
    double ValorICMSUFOrigem = 0;
    double BaseICMSUFDestino = 0;
    double ValorICMSUFDestino = 0;
    double ValorICMSParceiroEspecial = 0;
    double ValorComissaoAdicional = 0;
    double ValorTransferencia = 0;
    bool CalculaComissaoAdicional = false;
    Currency ValorUnitarioFOB;
    Currency PesoRateio;
    Currency ValorFOB;
    Currency ValorFreteEstrangeiro;
    Currency ValorSeguroEstrangeiro;
    Currency ValorAduaneiro;
    Currency ValorCIFEstrangeiro;
    Currency ValorAduaneiroUnitario;
    Currency ValorFOBReais;
    double ValorIPINaoDestacado = 0;
    double AliquotaIPINaoDestacado = 0;
    double BaseIPINaoDestacado = 0;
    double AliquotaInternaDestino = 0;
    double AliquotaInterestadualDIFAL = 0;
    Currency ValorOutrasDespesasAduaneiras;
    double ValorSTRetido = 0;
    double BaseSTRetida = 0;
    QString ChaveProduto;
    double AliquotaRetencao3 = 0;
    double ValorRetencao1 = 0;
    double ValorRetencao2 = 0;
    double AliquotaRetencao1 = 0;
    double AliquotaRetencao2 = 0;
    double BaseRetencao = 0;
    double ValorRetencao3 = 0;
    double BaseFCPDestino = 0;
    double BaseFCP = 0;
    double ValorFCP = 0;
    double PercentualFCP = 0;
    double AliquotaSTComFCP = 0;
    double ValorFCPST = 0;
    double BaseFCPST = 0;
    double PercentualFCPST = 0;
    Currency PercentualReducaoEfetiva;
    Currency AliquotaICMSEfetiva;
    Currency BaseICMSEfetiva;
    Currency ValorICMSEfetivo;

    double PrecoUnitarioSemVariacoes() const { return FPrecoUnitarioSemVariacoes; }
    double PrecoVenda() const { return FPrecoVenda; }
    double QuantidadeVendida() const { return FQuantidadeVendida; }
    // The three setters store a value above 0; 0 or below is refused (the old value
    // stays) with a message.
    void SetPrecoUnitarioSemVariacoes(double valor);
    void SetPrecoVenda(double valor);
    void SetQuantidadeVendida(double valor);
    // The variations the caller gave, or, when it gave 0, PrecoVenda less the list price
    // times the quantity.
    double ValorVariacoes() const;
    void SetValorVariacoes(double valor) { FValorVariacoes = valor; }
    // PrecoVenda - ValorVariacoes + ValorDescontoAcrescimo - ValorIPI.
    double ValorBaseSemVariacoes() const;
    // PrecoVenda + ValorDescontoAcrescimo + ValorFrete + ValorSeguro + ValorOutrasDespesas.
    double ValorTotal() const;
    // The profile is a TImpostosProduto.
    bool EhProduto() const;

private:
    double FPrecoUnitarioSemVariacoes = 0;
    double FPrecoVenda = 0;
    double FQuantidadeVendida = 0;
    double FValorVariacoes = 0;
};
