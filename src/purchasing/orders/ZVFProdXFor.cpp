/*
 * Shows the products not linked to the supplier and leaves the buyer's answer in a global that
 * outlives the dialog. The constructor resets the answer, only the OK button sets it to true, and
 * the function keys go through the same two buttons.
 */
#include "ZVFProdXFor.h"

#include "ZVCGrade.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

bool ProdutosFornecedorConfirmados = false;

TfrmProdXFor::TfrmProdXFor(TZQuery* lista, QWidget* pai) : QDialog(pai)
{
    // Reset here because Esc and the window's close button run neither button handler.
    ProdutosFornecedorConfirmados = false;
    setObjectName(QStringLiteral("frmProdXFor"));
    setWindowTitle(QStringLiteral("Produtos não vendidos por este fornecedor"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    grProdutos = new TZGrade(this);
    grProdutos->setObjectName(QStringLiteral("grProdutos"));
    grProdutos->SetSelected({QStringLiteral("DESMAT\t40\tDescrição\tF"), QStringLiteral("ESPMAT\t40\tEspecificação\tF")});
    grProdutos->ReadOnly = true;
    grProdutos->SetDataSet(lista);
    raiz->addWidget(grProdutos);
    auto* aviso = new QLabel(QStringLiteral("ATENÇÃO: estes produtos não estão relacionados ao fornecedor. Caso os produtos da "
                                            "lista acima estejam corretos, é necessário confirmar a relação."),
                             this);
    aviso->setWordWrap(true);
    raiz->addWidget(aviso);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    for (QPushButton* b : {btOk, btCancelar}) {
        // Keeps Enter from pressing a button, which could confirm the links by accident.
        b->setAutoDefault(false);
        barra->addWidget(b);
    }
    raiz->addLayout(barra);
    connect(btOk, &QPushButton::clicked, this, [this] {
        ProdutosFornecedorConfirmados = true;
        accept();
    });
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        ProdutosFornecedorConfirmados = false;
        reject();
    });
}

// click() runs the button's own handler, so keys and mouse set the answer in one place. Other keys
// go on to QDialog, which closes on Esc.
void TfrmProdXFor::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F12) {
        btOk->click();
        return;
    }
    if (e->key() == Qt::Key_F6) {
        btCancelar->click();
        return;
    }
    QDialog::keyPressEvent(e);
}
