#pragma once
// The federal taxes of a product: IPI, PIS and COFINS, profit taxes, service withholdings.
#include <QString>
#include <QtGlobal>

class TImpostosFederais {
public:
    bool SemPISCOFINS = false;
    bool ExcecaoTributacaoInterna = false;
    bool RetemImpostosServico = true;
    double AliquotaIPI = 0;
    double AliquotaTributoLucro2 = 0;
    QString CSTIPI;
    QString CSTPISCOFINS;
    double ValorPISUnidade = 0;
    double ValorCOFINSUnidade = 0;
    double AliquotaPIS = 0;
    double AliquotaPISImportacao = 0;
    double AliquotaCOFINS = 0;
    double AliquotaCOFINSImportacao = 0;
    double AliquotaTributoLucro1 = 0;
    qint32 CodigoEnquadramentoIPI = 0;
    bool ExcluiICMSBasePISCOFINS = false;

    bool Valida() const { return true; }
};
