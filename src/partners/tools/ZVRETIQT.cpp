/*
 * Wraps three queries of the data module in pipelines owned here, registers them by name on the
 * report and points the designer at that same report; dm is read at once, so it must not be null.
 */
#include "ZVRETIQT.h"

#include "ZVDETIQT.h"
#include "ZVRDesigner.h"
#include "ZVRRelatorio.h"
#include "ZVUMalaDiretaRegras.h"
#include "ZVURelPipeline.h"

TfrmReportEtiquetas::TfrmReportEtiquetas(TdmImprimeEtiquetas* dm, QWidget* pai) : QWidget(pai)
{
    setObjectName(QStringLiteral("frmReportEtiquetas"));
    m_etq = std::make_unique<TZQueryPipeline>(dm->qrDinEtiqueta);
    m_faturas = std::make_unique<TZQueryPipeline>(dm->qrFatAberto);
    m_cheques = std::make_unique<TZQueryPipeline>(dm->qrCheques);
    rpEtq = new TRBReport(this);
    rpEtq->setObjectName(QStringLiteral("rpEtq"));
    rpEtq->Modelo = ModeloEtiquetasPadrao();
    rpEtq->DefinePipeline(QString(), m_etq.get());
    rpEtq->DefinePipeline(QStringLiteral("plEtq"), m_etq.get());
    rpEtq->DefinePipeline(QStringLiteral("plFatAberto"), m_faturas.get());
    rpEtq->DefinePipeline(QStringLiteral("plCheques"), m_cheques.get());
    dsEtq = new TRBDesigner(this);
    dsEtq->setObjectName(QStringLiteral("dsEtq"));
    dsEtq->Report = rpEtq;
}

// Members are destroyed before the QWidget base deletes its children, so a report left to its
// parent would outlive its pipelines.
TfrmReportEtiquetas::~TfrmReportEtiquetas()
{
    // The report goes before the pipelines it reads.
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
