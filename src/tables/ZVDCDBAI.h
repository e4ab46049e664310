#pragma once
// TdmBairro: the districts of a municipality (TfrmBairro), created at start-up.
//
//     qr_Bairro   the list, cached; up_Bairro keyed by the old CODBAI
//     qr_Seq      the next district code, PROXIMOCODIGO('ZV_BAI', branch)
//
// Every new row takes its code at once (a code of a row never saved is not given back) and
// the municipality's code. The filter reaches the SQL as a parameter.
#include <QObject>
#include <QString>

class TZELVARUpdateSQL;
class TZQuery;

class TdmBairro : public QObject {
    Q_OBJECT
public:
    explicit TdmBairro(QObject* owner = nullptr);
    ~TdmBairro() override;

    TZQuery *qr_Bairro, *qr_Seq;
    TZELVARUpdateSQL* up_Bairro;
    // The municipality whose districts are listed (the key new rows take).
    QString CodigoMunicipio;

    // The municipality's districts whose name holds the filter anywhere (all without one);
    // false when there is none (the list is then closed).
    bool Pesquisa(const QString& filtro);
    // An empty list for new districts.
    void AbreNovo();
    // The cached changes in one transaction (the caller's when open); on failure rolled
    // back, raised, and left pending.
    void Grava();
    bool Alterado() const;
    // Drops the pending changes and closes the list.
    void Fecha();
};

extern TdmBairro* dmBairro;
TdmBairro* CriaDmBairro();
