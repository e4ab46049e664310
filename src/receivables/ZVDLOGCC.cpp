/*
 * Supplies the two result sets of the customer's change log, both keyed by branch and customer
 * code. The SQL is fixed once in the constructor, so Abre only swaps the parameter values and
 * reopens, and Fecha closes both. One shared instance is created on demand through CriaDmLogCC and
 * kept in dmLogCC, which the destructor clears.
 */
#include "ZVDLOGCC.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"

TdmLogCC* dmLogCC = nullptr;

TdmLogCC* CriaDmLogCC()
{
    // The object is made on the first call with neither owner nor connection, and later calls
    // return that same pointer.
    if (!dmLogCC)
        dmLogCC = new TdmLogCC();
    return dmLogCC;
}

// The callback ignores its argument, so the object it creates gets no owner. Its explicit QObject*
// return type is needed because the lambda would otherwise return TdmLogCC*.
static TRegistraCriacaoInicial s_registro(300, "dmLogCC", [](QObject*) -> QObject* { return CriaDmLogCC(); });

// The columns both lists of the log give, after their message.
static const char* const ColunasLog = "       USU.APEUSU, UID.NOMMAQ, UID.NOMSIS, UID.USEROS, UID.VERBAS, UID.VERSIS";

TdmLogCC::TdmLogCC(QObject* owner, TZConnection* conexao)
    : QObject(owner)
    , m_conexao(conexao)
{
    setObjectName(QStringLiteral("dmLogCC"));
    qr_Ccc = new TZQuery(m_conexao, this);
    qr_Ccc->Name = QStringLiteral("qr_Ccc");
    // DISTINCT folds the customer's many entries into one row. A customer without entries in
    // ZV_CCC gives no row.
    qr_Ccc->SQL().Assign({QStringLiteral("SELECT DISTINCT CCC.FILCLI || '/' || CCC.CODCLI AS CODCLI, CLI.NOMCLI, CLI.ULTNOM"),
                          QStringLiteral("  FROM ZV_CCC CCC"),
                          QStringLiteral(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = CCC.FILCLI AND CLI.CODCLI = CCC.CODCLI"),
                          QStringLiteral(" WHERE CCC.FILCLI = :FILCLI"), QStringLiteral("   AND CCC.CODCLI = :CODCLI")});
    const QString colunas = QString::fromLatin1(ColunasLog);
    qr_Log = new TZQuery(m_conexao, this);
    qr_Log->Name = QStringLiteral("qr_Log");
    // Both halves of the UNION must give the same columns in the same order, which is why they
    // share colunas and cast MSGLOG to the same CHAR(100). The first half filters on the old
    // customer stored in the log, the second on the customer the entry has now, so a type change
    // follows the entry when it moves. ORDER BY 1 sorts the joined result by DATOPE.
    qr_Log->SQL().Assign({
        QStringLiteral("SELECT LCCC.DATOPE, CCC.NUMDOC,"),
        QStringLiteral("       CAST('Cliente - De: '||LCCC.FILCLI_DE||'/'||TRIM(LCCC.CODCLI_DE)||'-'||CLI.NOMCLI||' para '||"
                       "LCCC.FILCLI_PARA||'/'||TRIM(LCCC.CODCLI_PARA)||'-'||CL2.NOMCLI AS CHAR(100)) AS MSGLOG,"),
        colunas,
        QStringLiteral("  FROM TL_CCC LCCC"),
        QStringLiteral(" INNER JOIN ZV_CCC CCC ON CCC.CODFIL = LCCC.FILCCC AND CCC.SEQUEN = LCCC.SEQCCC"),
        QStringLiteral(" INNER JOIN ZV_USU USU ON USU.FILUSU = LCCC.FILUSU AND USU.CODUSU = LCCC.CODUSU"),
        QStringLiteral(" INNER JOIN ZV_CLI CLI ON CLI.FILCLI = LCCC.FILCLI_DE AND CLI.CODCLI = LCCC.CODCLI_DE"),
        QStringLiteral(" INNER JOIN ZV_CLI CL2 ON CL2.FILCLI = LCCC.FILCLI_PARA AND CL2.CODCLI = LCCC.CODCLI_PARA"),
        QStringLiteral("  LEFT JOIN ZV_UID UID ON UID.CODUID = LCCC.CODUID"),
        QStringLiteral(" WHERE LCCC.FILCLI_DE = :FILCLI"),
        QStringLiteral("   AND LCCC.CODCLI_DE = :CODCLI"),
        QStringLiteral("   AND LCCC.FILCLI_DE IS NOT NULL"),
        QStringLiteral("   AND LCCC.CODCLI_DE IS NOT NULL"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT LCCC.DATOPE, CCC.NUMDOC,"),
        QStringLiteral("       CAST('Tipo - De: '||DCC.DESCCC||' para '||DC2.DESCCC AS CHAR(100)) AS MSGLOG,"),
        colunas,
        QStringLiteral("  FROM TL_CCC LCCC"),
        QStringLiteral(" INNER JOIN ZV_CCC CCC ON CCC.CODFIL = LCCC.FILCCC AND CCC.SEQUEN = LCCC.SEQCCC"),
        QStringLiteral(" INNER JOIN ZV_USU USU ON USU.FILUSU = LCCC.FILUSU AND USU.CODUSU = LCCC.CODUSU"),
        QStringLiteral(" INNER JOIN TD_CCC DCC ON DCC.CODTAB = LCCC.TIPCCC_DE"),
        QStringLiteral(" INNER JOIN TD_CCC DC2 ON DC2.CODTAB = LCCC.TIPCCC_PARA"),
        QStringLiteral("  LEFT JOIN ZV_UID UID ON UID.CODUID = LCCC.CODUID"),
        QStringLiteral(" WHERE CCC.FILCLI = :FILCLI"),
        QStringLiteral("   AND CCC.CODCLI = :CODCLI"),
        QStringLiteral("   AND LCCC.TIPCCC_DE IS NOT NULL"),
        QStringLiteral(" ORDER BY 1"),
    });
}

TdmLogCC::~TdmLogCC()
{
    // Another instance may be destroyed while the shared one lives, so the global is cleared only
    // when it points here.
    if (dmLogCC == this)
        dmLogCC = nullptr;
}

void TdmLogCC::Abre(const QString& filcli, const QString& codcli)
{
    // Each query is closed before its parameters change, so the rows of the previous customer
    // don't remain.
    for (TZQuery* q : {qr_Ccc, qr_Log}) {
        q->Close();
        q->ParamByName(QStringLiteral("FILCLI")).SetAsString(filcli);
        q->ParamByName(QStringLiteral("CODCLI")).SetAsString(codcli);
        q->Open();
    }
}

void TdmLogCC::Fecha()
{
    qr_Ccc->Close();
    qr_Log->Close();
}
