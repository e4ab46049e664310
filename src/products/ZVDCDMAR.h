#pragma once
// TdmMarca: the data of the brands register (TfrmMarca). A producer is a partner of the
// manufacturers' view TV_MAR; its brands are rows of ZV_MAR keyed by the producer and the
// brand number ITEMAR, which is unique over the whole table (the highest number plus one).
//
//     dm.qrProdutor  NOMCLI, FILCLI, CODCLI of the chosen producer (FILMAR, CODMAR)
//     dm.qrMarca     the producer's brands by description, cached (UpdateMarca)
//     dm.qrSequen    the highest brand number of the table (ULTIMO)
#include <QObject>

class TZConnection;
class TZELVARUpdateSQL;
class TZQuery;

class TdmMarca : public QObject {
    Q_OBJECT
public:
    explicit TdmMarca(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmMarca() override;

    TZConnection* Conexao() const { return m_conexao; }
    TZQuery *qrProdutor, *qrMarca, *qrSequen;
    TZELVARUpdateSQL* UpdateMarca;

    // The next brand number: the highest of the table plus one.
    int ProximoItem();
    void FechaTabelas();

private:
    TZConnection* m_conexao;
};

extern TdmMarca* dmMarca;
TdmMarca* CriaDmMarca();
