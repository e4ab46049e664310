#pragma once
// TdmCadEquip: the data of the customer equipment register.
//
//   qrEquip       every equipment of one customer (FILCLI, CODCLI) with its type's DESTIP;
//                 cached, written through upEquip (all columns, by the old key)
//   qrParceiro    the customer's addresses (FILIAL = address type " - " city) and name
//   qr_Endereco   the details of one address
//   qrLog         the change log of one equipment (TL_EQP), newest first
//   qr_Contratos  the contracts whose items use one equipment
//   qr_Produtor   the brands of one producer (ZV_MAR)
//   UsoGeral      one-off reads (next key, producer name, types, tree levels)
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

class TdmCadEquip : public QObject {
    Q_OBJECT
public:
    explicit TdmCadEquip(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmCadEquip() override;

    // The connection given, else the default connection as it is when asked (the module
    // may be built before the session connects).
    TZConnection* Conexao() const;
    TZQuery *qrEquip, *qrParceiro, *qr_Endereco, *qrLog, *qr_Contratos, *qr_Produtor, *UsoGeral;
    TZELVARUpdateSQL* upEquip;

    void AbreEquipamentos(const QString& filcli, const QString& codcli);
    void AbreEnderecos(const QString& filcli, const QString& codcli);
    void AbreEndereco(const QString& filcli, const QString& codcli, const QString& codfil, const QString& numend);
    void AbreLog(const QString& codfil, const QString& sequen);
    void AbreContratos(const QString& codfil, const QString& sequen);
    // The producer's name (TV_MAR); empty when none.
    QString NomeProdutor(const QString& filmar, const QString& codmar);
    // Opens the producer's brands; false when it has none.
    bool AbreMarcas(const QString& filmar, const QString& codmar);
    // ProximoCodigo('ZV_EQP', branch), right-aligned with spaces to 10.
    QString ProximaChave(const QString& codfil);
    // Writes every pending change in one transaction (unless one is open); a failure rolls
    // back and keeps the changes pending.
    void Grava();
    void Fecha();

private:
    TZConnection* m_conexao;
};

extern TdmCadEquip* dmCadEquip;
TdmCadEquip* CriaDmCadEquip();
