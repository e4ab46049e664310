#pragma once
// "Pesquisa de Inventário": finds stock counts (ZV_INV, key branch CODFIL + sequence SEQUEN)
// for the inventory window, following the search-dialog contract of TfrmAchaBase
// (ZVFAchaBase.h) with these differences: the direct lookup runs also for a blank key; only
// inventories with at least one item line are ever listed; an empty result says nothing;
// a branch shown in the branch combo filters even with its tick clear; Enter runs the OK
// action from any control (and, while no result is open, also moves to the next control).
#include "ZVFAchaBase.h"

#include "ZVDLCINV.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TzvFiltroData;

class TfrmAchaInv : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaInv(QWidget* pai = nullptr, TdmAchaInv* dm = nullptr);
    ~TfrmAchaInv() override;

    bool LocalizaInventario(QString& filial, QString& sequencia);
    // The filters as the controls hold them; the date conditions are the inspector's (its
    // error on bounds out of order passes out).
    TFiltroInventario Filtro() const;

    TdmAchaInv* dm;
    QCheckBox *CheckBoxitem, *CheckBoxCriador, *CheckBoxEncerrador, *CheckBoxTitulo, *CheckBoxFilial,
        *CheckBoxEstoque, *CheckBoxStatus;
    QLineEdit* DBREFPRO;
    QToolButton* btBuscaRef;
    QComboBox *luCriador, *luEncerrador;
    QLineEdit* edTitulo;
    QComboBox* edPesquisa;
    TzvFiltroData* FiltroData;
    QComboBox* ComboBoxEstoque;
    QComboBox* ComboBoxStatus;

    void GridItensChanged() { GradeAlterada(); }
    void btPesquisarClick() override;

protected:
    bool ExisteChave() override;
    void MontaSql() override;
    void ConfiguraColunas() override;
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void BuscaReferencia(const QString& referencia);
    TFiltroInventario m_filtro;
};

extern TfrmAchaInv* frmAchaInv;
TfrmAchaInv* CriaFrmAchaInv();
