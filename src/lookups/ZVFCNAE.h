#pragma once
// "Pesquisa CNAE - Classificação Nacional de Atividades Econômicas": the partner register's
// list of economic activities. Not modal and without an answer of its own: the user picks a
// first-level entry, the entry's whole branch of ZV_NAE shows as a tree, and OK (or a
// double click on a seven-character code) hands the chosen node's text ("4711302 - NAME")
// to the partner register through DefineCNAE, which stores the code.
//
//     CriaFrmCNAE()->Exibe();
//
// The partner register plugs its own DefineCNAE in with DefineDestinoCNAE; until it does,
// the default checks the text as the register does, says "Nenhum código de CNAE foi
// selecionado!" when it is not a code, and keeps the code and name (CNAEDefinido).
#include <QDialog>
#include <QString>
#include <QVector>
#include <functional>

class QComboBox;
class QToolButton;
class QTreeWidget;

// The text of the tree's current node.
extern QString CNAESelecionado;

// The register's DefineCNAE: true when it took the code (it shows its own warning when not).
using TDefineCNAE = std::function<bool(const QString& texto)>;
// An empty function puts the default back.
void DefineDestinoCNAE(TDefineCNAE destino);
bool DefineCNAE(const QString& texto);
// What the default kept: characters 1 to 7 and 10 onward of the last text it took.
struct TCNAEDefinido {
    QString codigo, nome;
};
const TCNAEDefinido& CNAEDefinido();

// One ZV_NAE row of a branch.
struct TLinhaCNAE {
    QString nome;  // CODNAE || ' - ' || NOMNAE
    int nivel = 0;
    QString codigo;
};
// The parent of each row, in order: -1 for a root. A level-1 row is a root; a row of level
// L hangs under the last row read at level L - 1, or under the first row when there is none.
QVector<int> AninhaCNAE(const QVector<TLinhaCNAE>& linhas);

class TfrmCNAE : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCNAE(QWidget* pai = nullptr);
    ~TfrmCNAE() override;

    // Shows the form without waiting.
    void Exibe();
    // Loads the branch of the combo's current entry (its close-up).
    void db_nivel1CloseUp();
    void btOkClick();
    void btCancelarClick();
    void TreeViewDblClick();

    QComboBox* db_nivel1;
    QTreeWidget* TreeView;
    QToolButton *btContrai, *btExpande, *btCancelar, *btOk;

protected:
    void showEvent(QShowEvent* e) override;
};

extern TfrmCNAE* frmCNAE;
// The instance, made on first use and kept.
TfrmCNAE* CriaFrmCNAE();
