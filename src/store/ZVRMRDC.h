#pragma once
// TfrmRMRDC: the report holder of the daily cash summary map. rp_MRDC (A4 landscape) prints one
// line per printer serial and CRZ of dmMRDC's QryLinhas with the header of the branch, the
// totals (QryTotais), the observation and the signature block; the rate columns 1 to 6 are
// headed from the print run's slots, the seventh "Outros %". de_MRDC is its designer.
#include <QStringList>
#include <QWidget>
#include <memory>

class TdmMRDC;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloMRDC(const QStringList& aliquotas);

class TfrmRMRDC : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRMRDC(TdmMRDC* dm, QWidget* pai = nullptr);
    ~TfrmRMRDC() override;
    TRBReport* rp_MRDC;
    TRBDesigner* de_MRDC;

private:
    std::unique_ptr<TZQueryPipeline> m_linhas, m_totais, m_filial, m_usuario, m_mapa;
};
