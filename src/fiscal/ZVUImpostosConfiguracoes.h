#pragma once
// The switches of one tax calculation.
#include <QString>

class TImpostosConfiguracoes {
public:
    bool ConsideraUFDestino = true;
    bool CalculaCSTSempre = false;
    bool ValidaEnquadramentoIPI = false;
    bool ValidaCEST = false;
    double PercentualPartilhaUFDestino = 0;
    double PercentualBaseIPITransferencia = 90.0;
    double PercentualBaseIPITransferenciaTipo1 = 90.0;
    bool ContribuintePeloCadastro = false;
    bool TodosConsumidoresFinais = false;
    bool ImprimeBaseSTRetido = true;

    const QString& ChaveParceiroVendaAoConsumidor() const { return FChaveParceiroVendaAoConsumidor; }
    // A key blank after trimming is refused (the old one stays) with a message.
    void SetChaveParceiroVendaAoConsumidor(const QString& texto);

private:
    QString FChaveParceiroVendaAoConsumidor;
};
