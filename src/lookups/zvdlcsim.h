#pragma once
// The data module of the similar-products search: Similares lists the grade items
// registered (ZV_SIM) as similar to one grade reference (parameter REFPRO), the similar
// item's columns named SIM... .
#include <QObject>

class TZConnection;
class TZQuery;

class TdmAchaSimilar : public QObject {
    Q_OBJECT
public:
    explicit TdmAchaSimilar(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmAchaSimilar() override;
    TZQuery* Similares;
    // Opens Similares for the reference (as given).
    void AbreSimilares(const QString& referencia);
};

extern TdmAchaSimilar* dmAchaSimilar;
TdmAchaSimilar* CriaDmAchaSimilar();
