#pragma once
// The operation nature of the fiscal document. Tipo: 9 sale (the default), 8 transfer out
// to another branch, 13 without own ICMS, 14 import, 15 not given; see EhSaida.
#include <QString>
#include <QtGlobal>

class TImpostosNatureza {
public:
    bool TributaICMS = true;
    QString CodigoTributacaoEspecial;
    quint8 Tipo = 9;
    QString CSTFixo;
    QString CSTFixoST;
    QString CFOPInterno;
    QString CFOPInterestadual;
    bool CalculaComissaoAdicional = false;
    bool TrataComoInterna = false;
    bool ForcaConsumidorFinal = false;

    bool Valida() const;
    // Types 1, 3, 6 to 10 go out; 0, 2, 4, 13 and 14 do not; the others go out when the
    // internal CFOP does not begin with '1' or '2'.
    bool EhSaida() const;
    // A special taxation code not blank after trimming.
    bool TemTributacaoEspecial() const { return !CodigoTributacaoEspecial.trimmed().isEmpty(); }
};
