#pragma once
// TdmMunicipios: the data of the municipality register (TfrmMunicipios), created at start-up.
//
//     qrDinMun              the municipality being edited with CID_UF ("name - UF"); cached,
//                           updMun keyed by the old CODIGO (update of the six data columns,
//                           insert of all seven, delete)
//     qrEST                 the states (TD_EST), for the UF and state lists
//     qr_IBG                the IBGE municipalities of one state (VIRTUAL the name, CODIBG),
//                           ordered by the name without accents
//     qrDinVerificaLimites  the one municipality whose CEP range meets the one typed
//     qrDinMax              the next code from SQMUN
//
// The typed code, the CEPs and the state reach the SQL as parameters.
#include <QObject>
#include <QString>

class TZELVARUpdateSQL;
class TZQuery;

class TdmMunicipios : public QObject {
    Q_OBJECT
public:
    explicit TdmMunicipios(QObject* owner = nullptr);
    ~TdmMunicipios() override;

    TZQuery *qrDinMun, *qrEST, *qr_IBG, *qrDinVerificaLimites, *qrDinMax;
    TZELVARUpdateSQL* updMun;

    // The municipality of this code (compared trimmed); false when there is none.
    bool CarregaMunicipio(const QString& codigo);
    // No row: ready for a new municipality.
    void AbreVazio();
    void AbreEstados();
    void AbreIBG(const QString& sigest);
    // Another municipality (not `codigo`) whose range meets cepini..codcep, bounds included;
    // true when one was found (qrDinVerificaLimites then holds it).
    bool ProcuraConflito(const QString& codigo, const QString& cepini, const QString& codcep);
    // The cached row written in one transaction (one of the caller's when open); a new row
    // first takes its code from SQMUN inside it. On failure the transaction is rolled back,
    // the error raised and the change stays pending.
    void GravaMunicipio(bool novo);
    void ExcluiMunicipio();
    bool Alterado() const;
    void FechaTabelas();
};

extern TdmMunicipios* dmMunicipios;
TdmMunicipios* CriaDmMunicipios();
