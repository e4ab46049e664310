/*
 * Builds the queries behind the brand register and hands out one shared instance of them. The
 * constructor prepares a lookup of the producer, the producer's cached brand list with the
 * statements that store its edits, and a query for the highest brand number, but opens none of
 * them. The caller sets FILMAR and CODMAR before opening the first two, takes new numbers from
 * ProximoItem and closes all three with FechaTabelas.
 */
#include "ZVDCDMAR.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUUpSQL.h"

TdmMarca* dmMarca = nullptr;

TdmMarca* CriaDmMarca()
{
    if (!dmMarca)
        dmMarca = new TdmMarca();
    return dmMarca;
}

static TRegistraCriacaoInicial s_registro(301, "dmMarca", [](QObject*) -> QObject* { return CriaDmMarca(); });

TdmMarca::TdmMarca(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmMarca"));
    qrProdutor = new TZQuery(m_conexao, this);
    qrProdutor->Name = QStringLiteral("qrProdutor");
    qrProdutor->SQL().Add(QStringLiteral("SELECT NOMCLI, FILCLI, CODCLI FROM TV_MAR"));
    qrProdutor->SQL().Add(QStringLiteral(" WHERE FILCLI = :FILMAR AND CODCLI = :CODMAR"));

    qrMarca = new TZQuery(m_conexao, this);
    qrMarca->Name = QStringLiteral("qrMarca");
    qrMarca->SQL().Add(QStringLiteral("SELECT MAR.* FROM ZV_MAR MAR"));
    qrMarca->SQL().Add(QStringLiteral(" WHERE MAR.FILMAR = :FILMAR AND MAR.CODMAR = :CODMAR"));
    qrMarca->SQL().Add(QStringLiteral(" ORDER BY MAR.DESMAR"));
    qrMarca->CachedUpdates = true;
    qrMarca->KeyFields = QStringLiteral("FILMAR;CODMAR;ITEMAR");
    UpdateMarca = new TZELVARUpdateSQL(this);
    UpdateMarca->InsertSQL().Add(QStringLiteral("INSERT INTO ZV_MAR (FILMAR, CODMAR, TIPMAR, ITEMAR, DESMAR)"));
    UpdateMarca->InsertSQL().Add(QStringLiteral("VALUES (:FILMAR, :CODMAR, :TIPMAR, :ITEMAR, :DESMAR)"));
    UpdateMarca->ModifySQL().Add(QStringLiteral("UPDATE ZV_MAR SET FILMAR = :FILMAR, CODMAR = :CODMAR, TIPMAR = :TIPMAR,"));
    UpdateMarca->ModifySQL().Add(QStringLiteral("       ITEMAR = :ITEMAR, DESMAR = :DESMAR"));
    // The OLD_ parameters carry the key as it was read, so a row whose ITEMAR went from 7 to 9 is
    // still found under 7.
    UpdateMarca->ModifySQL().Add(QStringLiteral(" WHERE FILMAR = :OLD_FILMAR AND CODMAR = :OLD_CODMAR AND ITEMAR = :OLD_ITEMAR"));
    UpdateMarca->DeleteSQL().Add(QStringLiteral("DELETE FROM ZV_MAR"));
    UpdateMarca->DeleteSQL().Add(QStringLiteral(" WHERE FILMAR = :OLD_FILMAR AND CODMAR = :OLD_CODMAR AND ITEMAR = :OLD_ITEMAR"));
    qrMarca->SetUpdateObject(UpdateMarca);
    // Every row is fetched as the query opens: the grid and the numbers see them all.
    qrMarca->AfterOpen = [](TZQuery& q) {
        q.Last();
        q.First();
    };

    qrSequen = new TZQuery(m_conexao, this);
    qrSequen->Name = QStringLiteral("qrSequen");
    qrSequen->SQL().Add(QStringLiteral("select max(itemar) as ultimo from ZV_MAR"));
}

TdmMarca::~TdmMarca()
{
    // Only the shared instance clears the pointer, after which CriaDmMarca builds a new one.
    if (dmMarca == this)
        dmMarca = nullptr;
}

int TdmMarca::ProximoItem()
{
    // Closing first makes the maximum be read again: with 41 as the highest stored number the
    // result is 42. Brands still waiting in qrMarca's cache are not counted.
    qrSequen->Close();
    qrSequen->Open();
    return int(qrSequen->FieldByName(QStringLiteral("ULTIMO")).AsInteger()) + 1;
}

void TdmMarca::FechaTabelas()
{
    qrProdutor->Close();
    qrMarca->Close();
    qrSequen->Close();
}
