/*
 * Tests the database by opening one shared query on TV_DIA and looking for a first row.
 * VerificaProblemasNaBase creates the module if needed, so it can be called at any time, and
 * BaseSemProblemas is its negation with the query closed afterwards. Exceptions end inside the
 * check and become a warning.
 */
#include "ZVDVEBAS.h"

#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

TdmVeProblemasNaBase* dmVeProblemasNaBase = nullptr;

TdmVeProblemasNaBase* CriaDmVeProblemasNaBase()
{
    if (!dmVeProblemasNaBase)
        dmVeProblemasNaBase = new TdmVeProblemasNaBase();
    return dmVeProblemasNaBase;
}

// Created at start-up and kept for the whole run; its query takes the session's connection
// when it opens.
static TRegistraCriacaoInicial s_registro(900, "dmVeProblemasNaBase", [](QObject*) -> QObject* { return CriaDmVeProblemasNaBase(); });

TdmVeProblemasNaBase::TdmVeProblemasNaBase(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmVeProblemasNaBase"));
    qr_Diag = new TZQuery(nullptr, this);
    qr_Diag->Name = QStringLiteral("qr_Diag");
    qr_Diag->SQL().Add(QStringLiteral("SELECT MSGERR,TIPDIA,TIPERR,CODFIL,DATOPE,APEUSU,NUMECF"));
    qr_Diag->SQL().Add(QStringLiteral("FROM TV_DIA"));
}

TdmVeProblemasNaBase::~TdmVeProblemasNaBase()
{
    if (dmVeProblemasNaBase == this)
        dmVeProblemasNaBase = nullptr;
}

bool VerificaProblemasNaBase(bool manterAberto)
{
    try {
        TZQuery* q = CriaDmVeProblemasNaBase()->qr_Diag;
        // An open query would keep its old rows, so it is closed to make Open read the view
        // afresh.
        q->Close();
        q->Open();
        // The answer is taken before closing, while the rows are still there to be tested.
        const bool problemas = !q->IsEmpty();
        if (!manterAberto)
            q->Close();
        return problemas;
    } catch (const std::exception& e) {
        MostraMensagem(QStringLiteral("Problemas durante a auditoria da base de dados:\n\n") + MensagemExcecao(e),
                       QStringLiteral("Aviso"), 1);
        return false;
    } catch (...) {
        // Something thrown that is not a std::exception carries no readable text, so the warning
        // shows its heading alone.
        MostraMensagem(QStringLiteral("Problemas durante a auditoria da base de dados:\n\n"), QStringLiteral("Aviso"), 1);
        return false;
    }
}

bool BaseSemProblemas() { return !VerificaProblemasNaBase(false); }
