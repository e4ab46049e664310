// The purchase log written by a save and the report printed after it; the wiring of the
// save's commands.
#include "RBPOPMEN.h"
#include "ZVDCDCOM.h"
#include "ZVFCDCOM.h"
#include "ZVFRELAT.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUZelvarException.h"
#include "zvfrComp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>

namespace {
void LinhasDataset(TZQuery* q, const QString& titulo, QStringList& linhas)
{
    linhas << titulo;
    if (!q || !q->Active())
        return;
    q->DisableControls();
    struct Reabilita {
        TZQuery* q;
        ~Reabilita() { q->EnableControls(); }
    } reabilita{q};
    if (q->IsEmpty())
        return;
    for (int i = 0; i < q->FieldCount(); ++i)
        linhas << QStringLiteral("Campo: ") + q->Fields(i).FieldName() + QStringLiteral(" | Valor: ") + q->Fields(i).AsString();
}
} // namespace

void TfrmRegCompras::GravaLogCompra()
{
    // 1.
    if (!TIniFile(ObtemArquivoIni()).ReadBool(QStringLiteral("LOG"), QStringLiteral("LogCompras"), false))
        return;
    // 2. - 3.
    const QString pasta = ObtemPastaPrograma() + QStringLiteral("Log");
    QDir().mkpath(pasta);
    const QString arquivo = pasta + QStringLiteral("/Compras.log");
    // 4.
    QStringList linhas;
    LinhasDataset(Dm()->qrDin_Compra, QStringLiteral("Log de Compra"), linhas);
    LinhasDataset(Dm()->qr_Produto, QStringLiteral("Log de Produtos"), linhas);
    LinhasDataset(Dm()->qr_Servicos, QStringLiteral("Log de Serviços"), linhas);
    QString erro;
    if (!AnexaArquivoTexto(arquivo, linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), &erro))
        throw Exception(erro);
}

void TfrmRegCompras::ImprimeCompra()
{
    TdmRegCompras* dm = Dm();
    // 1. The characterisation queries read through the printing connection (the checks
    // connect it for the save; it goes when the save ends).
    if (!dm->db_Impressao->Connected())
        dm->ConectaImpressao();
    dm->AtivaCaracterizacoes(true);
    struct Desliga {
        TdmRegCompras* dm;
        ~Desliga()
        {
            try {
                dm->AtivaCaracterizacoes(false);
                dm->FechaPedidosImpressao();
            } catch (...) {
            }
        }
    } desliga{dm};
    // The order items this purchase received, for the templates that list them (the save
    // closed the order-items query when it wrote them).
    TZQuery* c = dm->qrDin_Compra;
    if (c->Active() && !c->IsEmpty())
        dm->AbrePedidosImpressao(c->FieldByName(QStringLiteral("CODFIL")).AsString(),
                                 c->FieldByName(QStringLiteral("SEQUEN")).AsString());
    // 2.
    const QString modelo = ObtemCaminhoRelatorio(pmRelatorios->RBList.value(0), ModeloImpressao);
    // 3.
    QWidget* formulario = nullptr;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm]() -> QWidget* { return new TfrmReportCompras(dm); }, formulario, QStringLiteral("rpCompra"),
        QStringLiteral("dsCompra"), !ModeloImpressao.isEmpty() && QFileInfo(modelo).isFile() ? modelo : QString(), QString(),
        QString(), QString(), QString(), QString(), QString(), false, true, QString());
    janela->exec();
    delete janela;
}

void TfrmRegCompras::LigaComandosGravacao()
{
    connect(btDesativa, &QToolButton::clicked, this, [this] { BtDesativaClick(); });
    LigaNotasReferencia();
}
