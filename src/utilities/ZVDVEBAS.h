#pragma once
// The data module of "Problemas na base de dados": the database's diagnostic view TV_DIA,
// which lists the operations the database finds inconsistent (no row on a consistent
// database), and the checks the main window runs after login and on its alert timer.
//
//     if (!BaseSemProblemas())            // the view lists something
//         ...                             // show TfrmVeProblemasNaBase
//
// A failing read never stops the caller: a warning is shown and the check answers that
// there are no problems.
#include <QObject>

class TZQuery;

class TdmVeProblemasNaBase : public QObject {
    Q_OBJECT
public:
    explicit TdmVeProblemasNaBase(QObject* owner = nullptr);
    ~TdmVeProblemasNaBase() override;

    // The view's rows (read only), on the session's main connection.
    TZQuery* qr_Diag;
};

extern TdmVeProblemasNaBase* dmVeProblemasNaBase;
TdmVeProblemasNaBase* CriaDmVeProblemasNaBase();

// True when TV_DIA lists at least one row. With manterAberto the query stays open (the
// window's grid shows its rows); otherwise it is closed again. A failure shows the warning
// "Problemas durante a auditoria da base de dados:", two line feeds and the error's text,
// and answers false.
bool VerificaProblemasNaBase(bool manterAberto);
// True when the view lists nothing (or its check failed after the warning).
bool BaseSemProblemas();
