/*
 * Looks up the items registered as similar to one grade reference. CriaDmAchaSimilar builds the
 * shared module on first use and returns the same one afterwards. The constructor writes the SQL
 * once, so AbreSimilares only has to close the query, set its parameter and open it again.
 */
#include "zvdlcsim.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"

TdmAchaSimilar* dmAchaSimilar = nullptr;

TdmAchaSimilar* CriaDmAchaSimilar()
{
    if (!dmAchaSimilar)
        dmAchaSimilar = new TdmAchaSimilar();
    return dmAchaSimilar;
}

static TRegistraCriacaoInicial s_registro(321, "dmAchaSimilar", [](QObject*) -> QObject* { return CriaDmAchaSimilar(); });

TdmAchaSimilar::TdmAchaSimilar(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmAchaSimilar"));
    Similares = new TZQuery(conexao ? conexao : ConexaoPadrao(), this);
    Similares->Name = QStringLiteral("Similares");
    // TV_IPR is joined twice: IPR is the item that the reference selects, IPRS the similar one.
    // Both have the same column names, so those of IPRS need the SIM aliases.
    for (const char* l : {"SELECT SIM.*,", "IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB, IPR.UNIDAD, IPR.PRECOV,",
                          "IPRS.REFPRO AS SIMREFPRO,", "IPRS.DESMAT AS SIMDESMAT,", "IPRS.ESPMAT AS SIMESPMAT,",
                          "IPRS.ITEDIV AS SIMITEDIV,", "IPRS.ITESUB AS SIMITESUB,", "IPRS.UNIDAD AS SIMUNIDAD,",
                          "IPRS.PRECOV AS SIMPRECOV",
                          "FROM ZV_SIM SIM INNER JOIN TV_IPR IPR ON SIM.FILMAT = IPR.FILMAT AND SIM.CODMAT = IPR.CODMAT "
                          "AND SIM.CODCOR = IPR.CODCOR AND SIM.CODTAM = IPR.CODTAM",
                          "INNER JOIN TV_IPR IPRS ON SIM.FILSIM = IPRS.FILMAT AND SIM.CODSIM = IPRS.CODMAT "
                          "AND SIM.CORSIM = IPRS.CODCOR AND SIM.TAMSIM = IPRS.CODTAM",
                          "WHERE IPR.REFPRO=:REFPRO"})
        Similares->SQL().Add(QString::fromLatin1(l));
}

TdmAchaSimilar::~TdmAchaSimilar()
{
    // A module built apart from the shared one must not clear the global when it is destroyed.
    if (dmAchaSimilar == this)
        dmAchaSimilar = nullptr;
}

void TdmAchaSimilar::AbreSimilares(const QString& referencia)
{
    Similares->Close();
    Similares->ParamByName(QStringLiteral("REFPRO")).SetAsString(referencia);
    Similares->Open();
}
