/*
 * Lets the user pick one open purchase-order item and hands the choice back through the position
 * of a shared dataset. The caller filters qr_PedEmAberto first and then calls Escolhe, which shows
 * the dialog and, on OK, leaves the dataset on the chosen row. One shared picker is made on first
 * demand; others bound to a different data module can exist beside it.
 */
#include "ZVFPEDAB.h"

#include "ZVCGrade.h"
#include "ZVDLCENC.h"
#include "ZVUDataSet.h"
#include "ZVURegistroJanelas.h"

#include <QHBoxLayout>
#include <QToolButton>

TfrmPedAbe* frmPedAbe = nullptr;

TfrmPedAbe* CriaFrmPedAbe()
{
    // Start-up and later callers both come through here, so the first one makes the picker and the
    // rest receive the same.
    if (!frmPedAbe)
        frmPedAbe = new TfrmPedAbe(nullptr, CriaDmVendasSobEncomenda());
    return frmPedAbe;
}

static TRegistraCriacaoInicial s_registro(300, "frmPedAbe", [](QObject*) -> QObject* { return CriaFrmPedAbe(); });

TfrmPedAbe::TfrmPedAbe(QWidget* pai, TdmVendasSobEncomenda* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmVendasSobEncomenda())
{
    setObjectName(QStringLiteral("frmPedAbe"));
    setWindowTitle(QStringLiteral("Pedidos em aberto"));
    TextoNenhumaEscolha = QStringLiteral("Não foram encontrados pedidos em aberto.");
    TipoNenhumaEscolha = 1;
    CamposChave = {QStringLiteral("PED_EM_ABERTO")};
    pnFiltros->hide();
    btPesquisar->hide();
    btCancelar = new QToolButton(this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setText(QStringLiteral("&Cancelar"));
    btCancelar->setToolTip(QStringLiteral("Via teclado use ESC."));
    btCancelar->setAutoRaise(true);
    BarraBotoes->insertWidget(2, btCancelar);
    connect(btCancelar, &QToolButton::clicked, this, [this] { reject(); });
    DefineConsulta(dm->qr_PedEmAberto);
    ConfiguraColunas();
    resize(760, 320);
}

TfrmPedAbe::~TfrmPedAbe()
{
    // A private picker must not clear the pointer to the shared one when it goes.
    if (frmPedAbe == this)
        frmPedAbe = nullptr;
}

void TfrmPedAbe::ConfiguraColunas()
{
    const auto c = [](const char* campo, int largura, const char* titulo) {
        return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t')
               + QString::fromUtf8(titulo) + QStringLiteral("\tT");
    };
    Grade()->SetSelected({c("PED_EM_ABERTO", 26, "Pedido"), c("DATENT", 12, "Previsão de Entrega"),
                          c("QTDITE", 10, "Quantidade"), c("SITPED", 12, "Situação"), c("FILFOR", 5, "Filial do Fornecedor"),
                          c("CODFOR", 8, "Código do Fornecedor"), c("NOMCLI", 30, "Nome do Fornecedor")});
}

void TfrmPedAbe::FormShow()
{
    TfrmAchaBase::FormShow();
    TZGrade* g = Grade();
    // Without rows the grid is disabled and there is no first cell to select.
    g->setEnabled(Consulta()->Active() && !Consulta()->IsEmpty());
    if (g->isEnabled()) {
        g->setFocus();
        g->setCurrentIndex(g->model()->index(0, 0));
    }
}

bool TfrmPedAbe::Escolhe()
{
    // A key left from an earlier showing must not pass for this one's choice.
    LimpaChaveEscolhida();
    TZQuery* q = dm->qr_PedEmAberto;
    if (q->Active())
        q->First();
    if (ExibeDialogo() != QDialog::Accepted || !q->Active() || q->IsEmpty())
        return false;
    // The row chosen is the dataset's current one (the grid keeps them together).
    q->Locate(QStringLiteral("PED_EM_ABERTO"), ChaveEscolhida().value(0));
    return true;
}
