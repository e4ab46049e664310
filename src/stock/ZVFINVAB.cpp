/*
 * Checks whether products matching a condition already sit in open inventories, and tells the user
 * when they do. The check runs the query on the data module and returns true when no row comes
 * back; otherwise it shows either this modal grid or a single message, and returns false. The grid
 * reads the same Abertos dataset the check has just filled, so the query must run before the
 * window is shown.
 */
#include "ZVFINVAB.h"

#include "ZVCGrade.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVUSessao.h"
#include "ZvdInven.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

TfrmInventarioAberto::TfrmInventarioAberto(TdmInventario* dm, QWidget* pai) : QDialog(pai), m_dm(dm)
{
    setObjectName(QStringLiteral("frmInventarioAberto"));
    setWindowTitle(QStringLiteral("Inventários Abertos"));
    auto* raiz = new QVBoxLayout(this);
    pnTexto = new QLabel(QStringLiteral("Os produtos abaixo já possuem inventários abertos."), this);
    pnTexto->setObjectName(QStringLiteral("pnTexto"));
    raiz->addWidget(pnTexto);
    Grade = new TZGrade(this);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->ReadOnly = true;
    Grade->SetSelected({QStringLiteral("INVENTARIO\t13\tInventário\tT"), QStringLiteral("REFERENCIA\t20\tReferência\tT"),
                        QStringLiteral("PRODUTO\t83\tProduto\tT")});
    Grade->SetDataSet(dm->Abertos);
    raiz->addWidget(Grade);
    auto* ok = new QPushButton(QStringLiteral("O&K"), this);
    ok->setObjectName(QStringLiteral("btOk"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    raiz->addWidget(ok);
    resize(900, 400);
}

TfrmInventarioAberto::~TfrmInventarioAberto() = default;

bool TfrmInventarioAberto::VerificaInventarioAberto(const QString& condicao, bool mostraLista, int limite,
                                                    TdmInventario* dm, QWidget* pai)
{
    // Owns the module created when the caller passes none; declared at function scope so it
    // outlives the window and the final Close.
    std::unique_ptr<TdmInventario> proprio;
    if (!dm) {
        proprio = std::make_unique<TdmInventario>();
        dm = proprio.get();
    }
    dm->ConsultaAbertos(condicao, FilialAtual, limite);
    if (dm->Abertos->IsEmpty()) {
        dm->Abertos->Close();
        return true;
    }
    if (mostraLista) {
        // The window lives only in this block, so its grid is destroyed before Abertos is closed
        // below.
        TfrmInventarioAberto janela(dm, pai);
        janela.exec();
    } else {
        // Only the first row is named, even if the query found several inventories.
        dm->Abertos->First();
        MostraMensagem(QStringLiteral("Este produto está no inventário [") +
                           dm->Abertos->FieldByName(QStringLiteral("INVENTARIO")).AsString() +
                           QStringLiteral("] que esta em aberto!"),
                       QStringLiteral("Atenção"), 0);
    }
    dm->Abertos->Close();
    return false;
}
