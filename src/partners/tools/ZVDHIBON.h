#pragma once
// TdmHistoricoBonus: the data module of the bonus history ("Histórico de Bônus"): the chosen
// customer (qrParceiro, by FILPAR and CODPAR) and the bonus list (qrHisBonus, rebuilt at
// each search by MontaSqlHistoricoBonus). It only reads.
//
// Situation of a bonus (DESSIT): "Resgatado" when redeemed (DATRES); "Expirado" when not
// redeemed, its operation day plus ZV_CFG.DIAS_BONUS days (ADD_DAY; NULL counts 0) is
// before today and it was made on or before ZV_CFG.DATA_BONUS (NULL counts 01/01/1900); else
// "Em Aberto". Days are compared as days: a validity that ends today is still open.
#include "ZVUHistParcRegras.h"

#include <QObject>
#include <QStringList>

class TZConnection;
class TZQuery;

enum class TSituacaoBonus { EmAberto = 0, Expirado = 1, Resgatado = 2 };

struct TFiltroBonus {
    bool filial = false;
    QString codFilial;
    bool parceiro = false;
    QString filcli, codcli;         // code as typed (padded to 6 here)
    bool situacao = false;
    TSituacaoBonus codSituacao = TSituacaoBonus::EmAberto;
    QStringList condicoesData;      // TzvFiltroData::MontaCondicoes of the "Operação" row
};

// The situation texts as shown ("Em Aberto", "Expirado", "Resgatado").
QString TextoSituacaoBonus(TSituacaoBonus s);
// The statement of the bonus list; a situation filter keeps exactly the rows whose DESSIT
// shows it.
TSqlHistorico MontaSqlHistoricoBonus(const TFiltroBonus& filtro);

class TdmHistoricoBonus : public QObject {
    Q_OBJECT
public:
    explicit TdmHistoricoBonus(QObject* owner = nullptr, TZConnection* conexao = nullptr);
    ~TdmHistoricoBonus() override;
    TZQuery *qrParceiro, *qrHisBonus;
    // qrParceiro reopened on the customer; true when it exists.
    bool AbreParceiro(const QString& filcli, const QString& codcli);
    void AbreHistorico(const TFiltroBonus& filtro);

private:
    TZConnection* m_conexao;
};

extern TdmHistoricoBonus* dmHistoricoBonus;
TdmHistoricoBonus* CriaDmHistoricoBonus();
