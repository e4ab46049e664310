#pragma once
// The partner of the fiscal document. TipoParceiro: 0 not classified, 1 services are
// withheld from it, 2 a final-consumer kind, 3 takes the alternative ICMS rate, 5 another
// branch of the same group.
#include <QString>
#include <QtGlobal>

class TImpostosParceiro {
public:
    bool OptanteSimples = false;
    QString InscricaoEstadual;
    quint8 TipoPessoa = 0;
    bool ConsumidorFinal = true;
    quint8 TipoParceiro = 0;
    qint32 CodigoPais = 1058;
    quint8 CategoriaParceiro = 4;
    bool CalculaICMSEspecial = false;
    QString InscricaoRegimeEspecial;
    QString CodigoEmpresa;

    const QString& ChaveParceiro() const { return FChaveParceiro; }
    // A key blank after trimming is refused (the old one stays) with a message.
    void SetChaveParceiro(const QString& texto);
    bool Valida() const;
    // The inscription, trimmed and in upper case, contains "ISENTO".
    bool InscricaoIsenta() const;

private:
    QString FChaveParceiro;
};
