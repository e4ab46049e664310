#pragma once
// The state taxes of a product for one state (origin or destination of the document),
// and the one-byte codes the engine compares as numbers.
#include <QString>
#include <QtGlobal>

// ICMS kind: 0 not given, 1 taxed, 2 not taxed, 3 exempt, 4 tax substitution, 5 exempt in
// internal operations only (TEnum::ObtemTipoICMS gives it from the register's code).
using TTipoICMS = quint8;
// Role of the branch in the substitution of an item: 0 none, 1 retained earlier in the
// chain, 2 retained in this document.
using TModalidadeST = quint8;
// Goods-origin code 0..8 (1, 2 and 3 are the foreign origins, 4 the basic productive process).
using TOrigemProduto = quint8;

class TImpostosEstaduais {
public:
    double PercentualMVA = 0;
    double PercentualReducaoBase = 0;
    double PercentualReducaoForcada = 0;
    bool SubstituicaoTributaria = true;
    TTipoICMS TipoICMS = 1;
    double AliquotaICMS = 0;
    double PercentualReducao7 = 0;
    double PercentualReducao12 = 0;
    double PercentualMVASimples = 0;
    quint8 ModalidadeReducao = 2;
    double PercentualReducaoST = 0;
    quint8 AbrangenciaReducaoST = 3;
    double AliquotaICMSAlternativa = 0;
    bool UsaAliquotaAlternativa = false;
    bool ReduzICMSProprioST = false;
    double PercentualFCP = 0;
    // Further settings of the state register that the caller may fill; the engine only
    // carries them over in an own-branch transfer.
    QString CodigoBeneficioFiscal;
    double PercentualDiferimento = 0;

    // Takes every setting of `origem` except PercentualReducaoForcada and PercentualFCP.
    void CopiaDe(const TImpostosEstaduais& origem);
};
