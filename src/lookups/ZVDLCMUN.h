#pragma once
// The data module of the municipality search (TfrmLocalizaMunicipios): qrMun, the result
// query over ZV_MUN, rebuilt on every search.
#include <QObject>
#include <QString>

class TSqlAdd;
class TZConnection;
class TZQuery;

// The filters of a municipality search, as typed.
struct TFiltroMunicipio {
    QString nome;    // "Inicia com:"
    QString contem;  // "Contém:"
    QString cep;     // a postal code within the municipality's range
    QString uf;
    // Every filter blank after trimming.
    bool Vazio() const;
};

// The search statement: one condition per filled filter, by name.
void MontaSqlMunicipios(TSqlAdd& sql, const TFiltroMunicipio& f);

class TdmLocalizaMunicipios : public QObject {
    Q_OBJECT
public:
    explicit TdmLocalizaMunicipios(QObject* dono = nullptr, TZConnection* conexao = nullptr);
    ~TdmLocalizaMunicipios() override;
    TZQuery* qrMun;
};

extern TdmLocalizaMunicipios* dmLocalizaMunicipios;
TdmLocalizaMunicipios* CriaDmLocalizaMunicipios();
