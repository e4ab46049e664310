#pragma once
// The collector windows of the inventory:
//   TfrmEscolheColetor  "Primeiro escolha um tipo de coletor": the layouts of TD_COL by name
//                       (one column "Coletores"); Escolhe() is true on OK with the layout
//                       as the current row of TdmInventario::Coletores.
//   TfrmColetor         "Dados do Coletor": the session's readings (TW_IIN) with the product
//                       found for each, not-found rows first, painted white on red; found rows
//                       black on a pale blue. MostraDados() is true on "O&K" (F12), false on
//                       "&Cancelar" (Esc).
#include <QDialog>

class QPushButton;
class TZGrade;
class TdmInventario;

class TfrmEscolheColetor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEscolheColetor(TdmInventario* dm, QWidget* pai = nullptr);
    bool Escolhe();
    TZGrade* Grade;
    QPushButton *btOk, *btCancela;
};

class TfrmColetor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmColetor(TdmInventario* dm, QWidget* pai = nullptr);
    ~TfrmColetor() override;
    bool MostraDados();
    TZGrade* Grade;
    QPushButton *btOk, *btCancela;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TdmInventario* m_dm;
};
