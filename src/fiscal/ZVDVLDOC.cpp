/*
 * Finds the partner that holds a document number, running one reusable query against two tables in
 * turn. The shared instance is created on the first request, directly or through the registry, and
 * its destructor clears the global pointer.
 */
#include "ZVDVLDOC.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

TdmValidaDocumento* dmValidaDocumento = nullptr;

TdmValidaDocumento* CriaDmValidaDocumento()
{
    if (!dmValidaDocumento)
        dmValidaDocumento = new TdmValidaDocumento();
    return dmValidaDocumento;
}

static TRegistraCriacaoInicial s_registro(200, "dmValidaDocumento", [](QObject*) -> QObject* { return CriaDmValidaDocumento(); });

TdmValidaDocumento::TdmValidaDocumento(QObject* owner, TZConnection* conexao) : QObject(owner)
{
    setObjectName(QStringLiteral("dmValidaDocumento"));
    qr_docume = new TZQuery(conexao ? conexao : ConexaoPadrao(), this);
    qr_docume->setObjectName(QStringLiteral("qr_docume"));
}

TdmValidaDocumento::~TdmValidaDocumento()
{
    if (dmValidaDocumento == this)
        dmValidaDocumento = nullptr;
}

bool TdmValidaDocumento::LocalizaDocumento(const QString& numero, QString& filial, QString& codigo)
{
    // Only the FROM line changes, so both tables need FILCLI, CODCLI and NUMDOC. A number present
    // in both is answered from ZV_CLI, and the second query does not run.
    for (const QString& tabela : {QStringLiteral("  FROM ZV_CLI          "), QStringLiteral("  FROM ZV_END          ")}) {
        qr_docume->Close();
        TSqlAdd sql(qr_docume);
        sql.AdicionaLinha(QStringLiteral("SELECT FILCLI,CODCLI   "));
        sql.AdicionaLinha(tabela);
        sql.AdicionaLinhaValor(QStringLiteral(" WHERE NUMDOC = :NUMDOC "), QStringLiteral("NUMDOC"), numero);
        qr_docume->Open();
        if (!qr_docume->IsEmpty()) {
            // Takes the first row and copies its values before the query closes.
            filial = qr_docume->FieldByName(QStringLiteral("FILCLI")).AsString();
            codigo = qr_docume->FieldByName(QStringLiteral("CODCLI")).AsString();
            qr_docume->Close();
            return true;
        }
    }
    // On false, filial and codigo keep whatever the caller had in them.
    qr_docume->Close();
    return false;
}
