/*
 * Holds the rules as a cached dataset over ZV_PIV: edits gather in qrRegras, and Grava sends them
 * through the three statements of updRegras inside one transaction. AbreRegras has to run before
 * there is anything to edit, and running it again drops whatever Grava has not written. The class
 * captions take a separate path, read afresh from ZV_CFG at each call of TitulosClasses.
 */
#include "ZVDCDPIV.h"

#include "ZVUDataSet.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmProdIndisp::TdmProdIndisp(QObject* owner, TZConnection* conexao)
    : QObject(owner), m_conexao(conexao ? conexao : ConexaoPadrao())
{
    setObjectName(QStringLiteral("dmProdIndisp"));
    qrRegras = new TZQuery(m_conexao, this);
    qrRegras->Name = QStringLiteral("qrRegras");
    qrRegras->CachedUpdates = true;
    qrRegras->KeyFields = QStringLiteral("CODFIL;SEQUEN");
    for (const char* l :
         {"SELECT PIV.CODFIL, PIV.SEQUEN, CAST(PIV.CODCL1 AS VARCHAR(6)) AS CODCL1,",
          "       CAST(PIV.CODCL2 AS VARCHAR(6)) AS CODCL2, CAST(PIV.CODCL3 AS VARCHAR(6)) AS CODCL3,",
          "       CAST(PIV.CODCL4 AS VARCHAR(6)) AS CODCL4, CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4",
          "  FROM ZV_PIV PIV LEFT OUTER JOIN TD_CL1 CL1 ON CL1.CODTAB = PIV.CODCL1",
          "       LEFT OUTER JOIN TD_CL2 CL2 ON CL2.CODTAB = PIV.CODCL2",
          "       LEFT OUTER JOIN TD_CL3 CL3 ON CL3.CODTAB = PIV.CODCL3",
          "       LEFT OUTER JOIN TD_CL4 CL4 ON CL4.CODTAB = PIV.CODCL4",
          " ORDER BY PIV.CODFIL, PIV.SEQUEN"})
        qrRegras->SQL().Add(QString::fromLatin1(l));
    updRegras = new TZELVARUpdateSQL(this);
    updRegras->setObjectName(QStringLiteral("updRegras"));
    updRegras->InsertSQL().Add(QStringLiteral("INSERT INTO ZV_PIV (CODFIL, SEQUEN, CODCL1, CODCL2, CODCL3, CODCL4)"));
    updRegras->InsertSQL().Add(QStringLiteral("VALUES (:CODFIL, :SEQUEN, :CODCL1, :CODCL2, :CODCL3, :CODCL4)"));
    updRegras->ModifySQL().Add(QStringLiteral("UPDATE ZV_PIV SET CODFIL = :CODFIL, SEQUEN = :SEQUEN, CODCL1 = :CODCL1,"));
    updRegras->ModifySQL().Add(QStringLiteral("       CODCL2 = :CODCL2, CODCL3 = :CODCL3, CODCL4 = :CODCL4"));
    // The OLD_ parameters carry the key as it was read, so a rule whose CODFIL or SEQUEN was
    // edited still finds its row.
    updRegras->ModifySQL().Add(QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"));
    updRegras->DeleteSQL().Add(QStringLiteral("DELETE FROM ZV_PIV WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"));
    qrRegras->SetUpdateObject(updRegras);

    qrConfig = new TZQuery(m_conexao, this);
    qrConfig->Name = QStringLiteral("qrConfig");
    qrConfig->SQL().Add(QStringLiteral("SELECT CLASS1, CLASS2, CLASS3, CLASS4 FROM ZV_CFG"));
}

TdmProdIndisp::~TdmProdIndisp() = default;

void TdmProdIndisp::AbreRegras()
{
    if (qrRegras->Active()) {
        // A record still in edit is cancelled first; CancelUpdates then drops the changes already
        // posted to the cache, so reopening starts from the table alone.
        if (qrRegras->State() != TZDataSetState::dsBrowse)
            qrRegras->Cancel();
        qrRegras->CancelUpdates();
        qrRegras->Close();
    }
    qrRegras->Open();
}

QStringList TdmProdIndisp::TitulosClasses()
{
    QStringList t;
    qrConfig->Close();
    qrConfig->Open();
    // An empty ZV_CFG still gives four entries, all empty, so indexes 0 to 3 stay valid for
    // classes 1 to 4.
    for (const char* c : {"CLASS1", "CLASS2", "CLASS3", "CLASS4"})
        t << (qrConfig->IsEmpty() ? QString() : qrConfig->FieldByName(QString::fromLatin1(c)).AsString().trimmed());
    qrConfig->Close();
    return t;
}

void TdmProdIndisp::Grava()
{
    {
        // When ApplyUpdates throws, both Commit and the CommitUpdates below are skipped, so the
        // changes remain pending in the cache.
        TTransacaoEscopo t(*m_conexao);
        qrRegras->ApplyUpdates();
        t.Commit();
    }
    qrRegras->CommitUpdates();
}
