#pragma once
// The ICMS figures of one state, as origin or destination of a fiscal document.
#include <QString>

class TImpostosUF {
public:
    double AliquotaInterestadual = 0;
    double AliquotaInterna = 0;
    bool TributaOperacaoInterna = false;
    double AliquotaInterestadualImportados = 0;
    double PercentualFCP = 0;

    const QString& SiglaUF() const { return FSiglaUF; }
    // A code blank after trimming is refused (the old one stays) with a message.
    void SetSiglaUF(const QString& texto);
    bool Valida() const;

private:
    QString FSiglaUF;
};
