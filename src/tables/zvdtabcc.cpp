/*
 * Reads the current-account types and, for one chosen type, its discount steps, which are edited
 * in a cache and written together. PesquisaDescontos drops the previous list before binding the
 * new type. The work on a list ends with GravaDescontos, which writes it, or with FechaLista,
 * which discards it; both leave DinGridCC closed.
 */
#include "zvdtabcc.h"

#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTransacao.h"
#include "ZVUUpSQL.h"

TdmTabDesDccc* dmTabDesDccc = nullptr;

TdmTabDesDccc* CriaDmTabDesDccc()
{
    if (!dmTabDesDccc)
        dmTabDesDccc = new TdmTabDesDccc();
    return dmTabDesDccc;
}

static TRegistraCriacaoInicial s_registro(400, "dmTabDesDccc", [](QObject*) -> QObject* { return CriaDmTabDesDccc(); });

TdmTabDesDccc::TdmTabDesDccc(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmTabDesDccc"));
    TipoCC = new TZQuery(nullptr, this);
    TipoCC->Name = QStringLiteral("TipoCC");
    TipoCC->SQL().SetText(QStringLiteral("SELECT CODTAB, DESCCC FROM TD_CCC ORDER BY DESCCC"));
    DinGridCC = new TZQuery(nullptr, this);
    DinGridCC->Name = QStringLiteral("DinGridCC");
    // The steps of the type the search binds (the grid keeps its columns over one text).
    DinGridCC->SQL().SetText(QStringLiteral("SELECT *\n  FROM ZV_DESXDCCC\n WHERE CODCCC = :CODCCC\n ORDER BY PGTATE"));
    DinGridCC->CachedUpdates = true;
    Salva = new TZELVARUpdateSQL(this);
    // The three key columns can themselves be changed, so the stored row is found by the old
    // values: a step moved from 10 to 15 days is updated where PGTATE is still 10.
    const QString chave = QStringLiteral(" WHERE CODFIL = :OLD_CODFIL AND CODCCC = :OLD_CODCCC AND PGTATE = :OLD_PGTATE");
    Salva->SetSQL(ukModify, {QStringLiteral("UPDATE ZV_DESXDCCC SET CODFIL = :CODFIL, CODCCC = :CODCCC, PERDES = :PERDES, "
                                            "PGTATE = :PGTATE"),
                             chave});
    Salva->SetSQL(ukInsert, {QStringLiteral("INSERT INTO ZV_DESXDCCC (CODFIL, CODCCC, PERDES, PGTATE)"),
                             QStringLiteral(" VALUES (:CODFIL, :CODCCC, :PERDES, :PGTATE)")});
    Salva->SetSQL(ukDelete, {QStringLiteral("DELETE FROM ZV_DESXDCCC"), chave});
    DinGridCC->SetUpdateObject(Salva);
}

TdmTabDesDccc::~TdmTabDesDccc()
{
    if (dmTabDesDccc == this)
        dmTabDesDccc = nullptr;
}

void TdmTabDesDccc::AbreTipos()
{
    TipoCC->Close();
    TipoCC->Open();
}

void TdmTabDesDccc::PesquisaDescontos(const QVariant& tipo)
{
    // Pending steps of the previous type are lost here, so they have to be saved before another
    // search.
    FechaLista();
    DinGridCC->ParamByName(QStringLiteral("CODCCC")).SetValue(tipo);
    DinGridCC->Open();
}

void TdmTabDesDccc::GravaDescontos()
{
    if (DinGridCC->State() != TZDataSetState::dsBrowse)
        DinGridCC->Post();
    TTransacaoEscopo transacao(DinGridCC->Connection());
    DinGridCC->ApplyUpdates();
    transacao.Commit();
    // Cleared only after the commit; an error earlier leaves the steps pending and the list open.
    DinGridCC->CommitUpdates();
    DinGridCC->Close();
}

void TdmTabDesDccc::FechaLista()
{
    if (DinGridCC->Active()) {
        if (DinGridCC->State() != TZDataSetState::dsBrowse)
            DinGridCC->Cancel();
        DinGridCC->CancelUpdates();
    }
    DinGridCC->Close();
}
