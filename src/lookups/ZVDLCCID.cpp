/*
 * Keeps one shared data module for the disease search and one for the medicine search, each built
 * on the first call of its creating function, which a static object also registers under the
 * module's name. Each module owns one query, given a plain code and description SELECT.
 */
#include "ZVDLCCID.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"

Tdmlccid* dmlccid = nullptr;
Tdmlcdro* dmlcdro = nullptr;

Tdmlccid* CriaDmlccid()
{
    if (!dmlccid)
        dmlccid = new Tdmlccid();
    return dmlccid;
}

Tdmlcdro* CriaDmlcdro()
{
    if (!dmlcdro)
        dmlcdro = new Tdmlcdro();
    return dmlcdro;
}

static TRegistraCriacaoInicial s_cid(324, "dmlccid", [](QObject*) -> QObject* { return CriaDmlccid(); });
static TRegistraCriacaoInicial s_dro(324, "dmlcdro", [](QObject*) -> QObject* { return CriaDmlcdro(); });

Tdmlccid::Tdmlccid(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmlccid"));
    qrDinPes = new TZQuery(conexao ? conexao : ConexaoPadrao(), this);
    qrDinPes->Name = QStringLiteral("qrDinPes");
    qrDinPes->SQL().Add(QStringLiteral("SELECT CODCID, DESCID FROM ZV_CID"));
}

Tdmlccid::~Tdmlccid()
{
    // Only the shared instance clears the global pointer; destroying a separately built module
    // leaves the shared one reachable.
    if (dmlccid == this)
        dmlccid = nullptr;
}

Tdmlcdro::Tdmlcdro(QObject* dono, TZConnection* conexao)
    : QObject(dono)
{
    setObjectName(QStringLiteral("dmlcdro"));
    qrPes = new TZQuery(conexao ? conexao : ConexaoPadrao(), this);
    qrPes->Name = QStringLiteral("qrPes");
    qrPes->SQL().Add(QStringLiteral("SELECT CODDRO, DESDRO FROM ZV_DRO"));
}

Tdmlcdro::~Tdmlcdro()
{
    if (dmlcdro == this)
        dmlcdro = nullptr;
}
