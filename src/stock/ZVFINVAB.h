#pragma once
// TfrmInventarioAberto ("Inventários Abertos"): the check that grade items are not already
// in an open inventory of the session's branch, and the list window that shows the
// collisions (columns "Inventário", "Referência", "Produto").
//
// VerificaInventarioAberto(condicao, mostraLista, limite) is true when nothing collides.
// The condition is an SQL fragment over iin (the items being checked) and aINV (an open
// inventory they would collide with), or a one-row query "... FROM DUAL" giving FILMAT,
// CODMAT, CODCOR and CODTAM (the inventory being edited counts too). Both are code-made
// texts: values in them are quoted by the caller. With mostraLista the list opens modally,
// otherwise "Este produto está no inventário [...] que esta em aberto!" is shown. The
// new-inventory dialog passes limite > 0 only when its product limit is ticked and its
// audit option is not.
#include <QDialog>

class QLabel;
class TZGrade;
class TdmInventario;

class TfrmInventarioAberto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInventarioAberto(TdmInventario* dm, QWidget* pai = nullptr);
    ~TfrmInventarioAberto() override;

    static bool VerificaInventarioAberto(const QString& condicao, bool mostraLista, int limite = 0,
                                         TdmInventario* dm = nullptr, QWidget* pai = nullptr);

    QLabel* pnTexto;
    TZGrade* Grade;

private:
    TdmInventario* m_dm;
};
