#pragma once
// TfrmReportCheques: the report holder of "Impressão de Documentos", created by the report
// window for each print (never shown itself). Its report rpCheques (designer dsCheques) reads
// the print list dmChequesPagos->qrDinCheques through plCheques, in the list's order and
// filter, one band per document; plDocumentos gives saved layouts the instalments each
// document pays (the built-in layout does not print them).
//
// Built-in layout (ModeloCheques): one detail band per document, 10-point fields: the amount
// between '#' marks on the right, the two lines of the amount in words, the payee, and on the
// last line the city with the payment day, the month's full name and the year.
#include <QWidget>
#include <memory>

class TdmChequesPagos;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloCheques();

class TfrmReportCheques : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReportCheques(TdmChequesPagos* dm = nullptr, QWidget* pai = nullptr);
    ~TfrmReportCheques() override;
    TRBReport* rpCheques;
    TRBDesigner* dsCheques;

private:
    TdmChequesPagos* m_dm;
    std::unique_ptr<TZQueryPipeline> plCheques, plDocumentos;
};
