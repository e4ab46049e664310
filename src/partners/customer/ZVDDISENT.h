#pragma once
// TdmDISENT: the data of the delivery availability register ("Disponibilidade de Entrega").
//
//   qr_end        the partner's addresses (:FILCLI, :CODCLI) with the display text ENDERECO
//   qr_hre        the delivery windows of one address (:FILCLI, :CODCLI, :FILEND, :NUMEND),
//                 cached, written through up_hre (SEQUEN given by the database)
//   qr_coerencia  the start and end of the same windows, for the quarter-hour test
#include <QList>
#include <QObject>
#include <QString>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;
struct TJanelaEntrega;

class TdmDISENT : public QObject {
    Q_OBJECT
public:
    explicit TdmDISENT(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmDISENT() override;

    // The connection given, else the default connection as it is when asked (the module
    // may be built before the session connects).
    TZConnection* Conexao() const;
    TZQuery *qr_end, *qr_hre, *qr_coerencia;
    TZELVARUpdateSQL* up_hre;

    void AbreEnderecos(const QString& filcli, const QString& codcli);
    // True when a stored window of the address does not fall on quarter hours.
    bool JanelasForaDosQuartos(const QString& filcli, const QString& codcli, const QString& filend, int numend);
    void AbreJanelas(const QString& filcli, const QString& codcli, const QString& filend, int numend);
    // Replaces the stored windows of the address (qr_hre as opened) by `janelas`, written
    // under `codfil`, in one transaction. On failure the database is rolled back, qr_hre is
    // back as read and the error reaches the caller.
    void Grava(const QString& codfil, const QString& filcli, const QString& codcli, const QString& filend, int numend,
               const QList<TJanelaEntrega>& janelas);

private:
    TZConnection* m_conexao;
};

extern TdmDISENT* dmDISENT;
TdmDISENT* CriaDmDISENT();
