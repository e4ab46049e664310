#pragma once
// TfrmProdXFor: the modal list "Produtos não vendidos por este fornecedor". A save that
// holds grade items without a link to its supplier shows them here; the links are created
// only when the buyer confirms with "O&K" (F12). "&Cancelar" (F6) and any other way of
// closing count as a refusal. The answer starts false at every showing.
#include <QDialog>

class QPushButton;
class TZGrade;
class TZQuery;

// The buyer's last answer, shared with the callers.
extern bool ProdutosFornecedorConfirmados;

class TfrmProdXFor : public QDialog {
    Q_OBJECT
public:
    // lista: the grade items without a link (DESMAT, ESPMAT), supplied by the caller.
    explicit TfrmProdXFor(TZQuery* lista, QWidget* pai = nullptr);

    TZGrade* grProdutos;
    QPushButton *btOk, *btCancelar;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
