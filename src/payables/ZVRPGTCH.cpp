#include "ZVRPGTCH.h"

#include "ZVDPGTCH.h"
#include "ZVRDesigner.h"
#include "ZVRModelo.h"
#include "ZVRRelatorio.h"
#include "ZVUDataSet.h"
#include "ZVURelPipeline.h"

namespace {
using B = TRBTipoBanda;
using T = TRBTipoElemento;

TRBElemento Campo(double x, double y, double largura, const QString& campo, int alinhamento = 0,
                  const QString& formato = QString())
{
    TRBElemento e = ElementoRelatorio(T::Campo, x, largura, QString(), campo, formato, alinhamento);
    e.nome = QStringLiteral("db") + campo;
    e.y = y;
    e.tamanho = 10;
    e.altura = 5;
    return e;
}
// The paid items of the document the report stands on: read again whenever the report asks
// for them from the start (a document without items prints none).
class TPipelineDocumentosCheque : public TZQueryPipeline {
public:
    explicit TPipelineDocumentosCheque(TdmChequesPagos* dm) : TZQueryPipeline(dm->qrDocumentos), m_dm(dm) {}
    void First() override
    {
        plDocumentosMasterRecordPositionChange();
        TZQueryPipeline::First();
    }
    void plDocumentosMasterRecordPositionChange()
    {
        TZQuery* lista = m_dm->qrDinCheques;
        if (lista->Active() && !lista->IsEmpty() && !lista->FieldByName(QStringLiteral("DOCUME")).AsString().trimmed().isEmpty())
            m_dm->AbreDocumentosPagos();
        else
            m_dm->qrDocumentos->Close();
    }

private:
    TdmChequesPagos* m_dm;
};
} // namespace

TRBModelo ModeloCheques()
{
    TRBModelo m;
    m.nome = QStringLiteral("Cheques");
    m.largura = 180;
    m.altura = 80;
    m.esquerda = m.direita = m.superior = m.inferior = 0;
    // The amount on the right half; the words across most of the band; the payee; the city
    // and the date on the last line, from the middle to the right.
    // The expanded-print codes stand around the amount but are not printed (a saved text
    // layout makes them visible to send them to the printer).
    TRBElemento liga = Campo(5, 2, 6, QStringLiteral("LIGAEXPANDIDO"));
    TRBElemento desliga = Campo(176, 2, 4, QStringLiteral("DESLIGAEXPANDIDO"));
    liga.visivel = desliga.visivel = false;
    QVector<TRBElemento> detalhe{liga, Campo(90, 2, 85, QStringLiteral("VALORFORMATADO"), 2), desliga,
                                 Campo(5, 12, 170, QStringLiteral("EXTENSO1")),
                                 Campo(5, 19, 170, QStringLiteral("EXTENSO2")),
                                 Campo(5, 26, 170, QStringLiteral("NOMINAL")),
                                 Campo(90, 36, 40, QStringLiteral("CIDADE")),
                                 Campo(131, 36, 8, QStringLiteral("DATPGT"), 0, QStringLiteral("dd")),
                                 Campo(140, 36, 25, QStringLiteral("DATPGT"), 0, QStringLiteral("MMMM")),
                                 Campo(166, 36, 12, QStringLiteral("DATPGT"), 0, QStringLiteral("yyyy"))};
    m.bandas = {BandaRelatorio(B::Detalhe, 45, detalhe)};
    return m;
}

TfrmReportCheques::TfrmReportCheques(TdmChequesPagos* dm, QWidget* pai)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmChequesPagos())
{
    setObjectName(QStringLiteral("frmReportCheques"));
    rpCheques = new TRBReport(this);
    rpCheques->setObjectName(QStringLiteral("rpCheques"));
    rpCheques->Modelo = ModeloCheques();
    plCheques = std::make_unique<TZQueryPipeline>(m_dm->qrDinCheques);
    plDocumentos = std::make_unique<TPipelineDocumentosCheque>(m_dm);
    rpCheques->DefinePipeline(QString(), plCheques.get());
    rpCheques->DefinePipeline(QStringLiteral("plCheques"), plCheques.get());
    rpCheques->DefinePipeline(QStringLiteral("plDocumentos"), plDocumentos.get());
    dsCheques = new TRBDesigner(this);
    dsCheques->setObjectName(QStringLiteral("dsCheques"));
    dsCheques->Report = rpCheques;
}

TfrmReportCheques::~TfrmReportCheques()
{
    // The report goes before the pipelines it reads (the report window may have deleted it).
    for (TRBReport* r : findChildren<TRBReport*>())
        delete r;
}
