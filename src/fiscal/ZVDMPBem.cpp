/*
 * Configures a connection without opening it and publishes the first instance through a global
 * pointer.
 */
#include "ZVDMPBem.h"
#include "ZVUDataSet.h"

TdmMPBem* dmMPBem = nullptr;

TdmMPBem::TdmMPBem(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("dmMPBem"));
    DB = new TZConnection(this);
    DB->ProviderName = QStringLiteral("Oracle");
    DB->LoginPrompt = false;
    DB->SetSpecificOption(QStringLiteral("Oracle.Direct"), QStringLiteral("True"));
    DB->SetSpecificOption(QStringLiteral("PostgreSQL.Charset"), QStringLiteral("latin1"));
    // A second instance leaves the pointer on the first, so destroying the second does not clear
    // it.
    if (!dmMPBem)
        dmMPBem = this;
}

TdmMPBem::~TdmMPBem()
{
    if (dmMPBem == this)
        dmMPBem = nullptr;
}
