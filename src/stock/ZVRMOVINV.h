#pragma once
// TfrmRelMovInv: the report holder of the inventory movement report. Its report rpMovInv
// (designer rdMovInv) prints one block per grade item of TdmMovInven::qrItens (main
// pipeline, also "plItens") with its average-cost movements ("plMovimentos", linked by the
// grade item), with the built-in layout of ModeloMovInvPadrao unless a MOVINV template is
// loaded.
#include <QWidget>
#include <memory>

class TdmMovInven;
class TRBDesigner;
class TRBReport;
class TZQueryPipeline;
struct TRBModelo;

TRBModelo ModeloMovInvPadrao();

class TfrmRelMovInv : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRelMovInv(TdmMovInven* dm, QWidget* pai = nullptr);
    ~TfrmRelMovInv() override;
    TRBReport* rpMovInv;
    TRBDesigner* rdMovInv;

private:
    std::unique_ptr<TZQueryPipeline> m_itens, m_movimentos;
};
