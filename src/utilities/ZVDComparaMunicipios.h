#pragma once
// TdmComparaMunicipios: the data of the comparison of ZV_MUN with the IBGE table
// (TfrmCompararMunicipios), created at start-up.
//
//     qr_Municipios            every municipality with the IBGE municipality its CODIBG
//                              points at (inner join: those without one are never compared)
//     qr_MunicipiosIBGE        the IBGE municipalities of a state (:SIGEST), database order
//     qr_MunicipiosDiferentes  the listed municipalities by code, with the in-memory
//                              VIRTUAL ('T' marked), SUGESTAO and NEW_CODIBG
//
// The listed codes and the new IBGE codes reach the SQL as parameters.
#include <QList>
#include <QObject>
#include <QStringList>

class TZQuery;
struct TMunicipioIbge;

class TdmComparaMunicipios : public QObject {
    Q_OBJECT
public:
    explicit TdmComparaMunicipios(QObject* owner = nullptr);
    ~TdmComparaMunicipios() override;

    TZQuery *qr_Municipios, *qr_MunicipiosIBGE, *qr_MunicipiosDiferentes;

    void AbreMunicipios();
    // The IBGE municipalities of the state, in the database's order.
    QList<TMunicipioIbge> MunicipiosDoEstado(const QString& sigest);
    void AbreDiferentes(const QStringList& codigos);
    // CODIBG of each (code, new IBGE code) in one transaction (the caller's when open); on
    // failure rolled back and raised.
    void AtualizaCodigos(const QList<std::pair<QString, QString>>& alteracoes);
    void FechaDiferentes();
};

extern TdmComparaMunicipios* dmComparaMunicipios;
TdmComparaMunicipios* CriaDmComparaMunicipios();
