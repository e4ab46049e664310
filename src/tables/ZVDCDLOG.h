#pragma once
// TdmLogradouro: the streets of a district (TfrmLogradouro), created at start-up.
//
//     qr_Logradouro   the list, cached; up_Logradouro keyed by the old CODTAB (given by the
//                     database on insert)
//     qr_BuscaCEP     the municipality's CEPINI
//     qr_PesquisaCEP  the municipality when a CEP prefix lies in its range (as text, bounds
//                     included)
//     qr_tiplog       the street types already used
//
// A new row starts with the municipality's five-digit CEPINI and the district's code; its
// CEP may be typed while it is new, a stored street's CEP is read-only. Codes, CEPs and the
// filter reach the SQL as parameters.
#include <QObject>
#include <QString>

class TZELVARUpdateSQL;
class TZQuery;

class TdmLogradouro : public QObject {
    Q_OBJECT
public:
    explicit TdmLogradouro(QObject* owner = nullptr);
    ~TdmLogradouro() override;

    TZQuery *qr_Logradouro, *qr_BuscaCEP, *qr_PesquisaCEP, *qr_tiplog;
    TZELVARUpdateSQL* up_Logradouro;
    // The parents' keys (taken when the window is shown).
    QString CodigoBairro;
    QString CodigoMunicipio;

    bool Pesquisa(const QString& filtro);
    void AbreNovo();
    void AbreTipos();
    QString CepInicialMunicipio();
    // The CEP's first five characters lie in the municipality's range.
    bool CepNaFaixa(const QString& cep);
    // The current row's CEP editable or not.
    void LiberaCep(bool livre);
    void Grava();
    bool Alterado() const;
    void Fecha();
};

extern TdmLogradouro* dmLogradouro;
TdmLogradouro* CriaDmLogradouro();
