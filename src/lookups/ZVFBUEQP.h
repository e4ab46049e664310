#pragma once
// "Busca Equipamento": finds a customer's equipment (ZV_EQP), optionally of one type of the
// type tree (ZV_TEQ) or of that type and all its sub-types, and answers its key: branch
// (3 characters) and sequence right-aligned with blanks to 10.
//
//     DefineParceiroSelecionado(contrato.FILCLI, contrato.CODCLI);  // or ("", "") to free it
//     if (frmBusEqui->LocalizaEquipamento(fil, seq)) { ... }
//
// An existing key answers true at once with the stored key. Otherwise the dialog shows;
// the preselected customer, when complete, is locked in it. However the dialog closes (OK,
// F12, double click, Esc), it ends with the current row when one was made current, and
// otherwise says "Nenhum equipamento foi selecionado." and answers false with both
// variables empty. The customer is required for a search. The type tree and the chosen
// key are rebuilt at each showing.
#include "ZVFAchaBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TdmBusEqui;

class TfrmBusEqui : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmBusEqui(QWidget* pai = nullptr, TdmBusEqui* dm = nullptr);
    ~TfrmBusEqui() override;

    bool LocalizaEquipamento(QString& filial, QString& sequencia);
    void btPesquisarClick() override;
    void btOKClick() override;
    // Leaving the customer code (and its button, with an empty key).
    void ed_codcliExit(bool pelaBotao = false);
    void gd_eqpCellChanged() { GradeAlterada(); }

    TdmBusEqui* dm;
    QComboBox* cb_filcli;
    QLineEdit* ed_codcli;
    QLineEdit* ed_nomcli;
    QCheckBox* ck_teq;
    QTreeWidget* cb_equi;
    QCheckBox* ck_filho;
    QTextEdit* mmObserv;

protected:
    bool ExisteChave() override { return false; }
    void MontaSql() override;
    void FormShow() override;
    void FormClose() override;
    void done(int r) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CarregaTipos();
    void CarregaFilhos(QTreeWidgetItem* no, int profundidade);
    void TravaCliente(bool travado);
    QString FilialCliente() const;
};

extern TfrmBusEqui* frmBusEqui;
TfrmBusEqui* CriaFrmBusEqui();
