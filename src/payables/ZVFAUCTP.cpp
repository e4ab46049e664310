/*
 * Registers the window factory under "frmAutorizacao" and builds that window on TfrmProgramacao,
 * creating its data module when the caller passes none.
 */
#include "ZVFAUCTP.h"

#include "ZVDAUCTP.h"
#include "ZVURegistroJanelas.h"

static TRegistraJanela s_registro("frmAutorizacao", [](QWidget* pai) -> QWidget* { return new TfrmAutorizacao(pai); });

TfrmAutorizacao::TfrmAutorizacao(QWidget* pai, TdmAutorizacao* dm)
    : TfrmProgramacao(pai, dm ? dm : CriaDmAutorizacao(), QStringLiteral("frmAutorizacao"),
                      QString::fromUtf8("Autorização de Pagamentos"))
{
}

TfrmAutorizacao::~TfrmAutorizacao() = default;
