#pragma once
// "Pesquisa Sugestão de Lista de Presentes": finds gift-list suggestions (ZV_SLI, key branch
// CODFIL + number SEQUEN right-aligned with blanks to 10) for the gift-list register. It
// follows the search-dialog contract of TfrmAchaBase (ZVFAchaBase.h): LocalizaSugestaoLista
// answers true at once, showing nothing, when branch and number both hold text and name a
// stored list; otherwise the dialog opens and OK writes the chosen list's key back.
//
// Filters on two pages: "Filtros" (number, branch, description starting with / containing)
// and "+ Filtros" (the name of a product of the list, its reference, its ESPMAT, division
// and subdivision). At least one must be given. Each list found is shown once, inactive ones
// too; the items of the selected list are shown below it. Data in TdmAchaSli (ZVDACHASLI.h).
#include "ZVFAchaBase.h"

#include "ZVDACHASLI.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

class TfrmAchaSli : public TfrmAchaBase {
    Q_OBJECT
public:
    explicit TfrmAchaSli(QWidget* pai = nullptr, TdmAchaSli* dm = nullptr);
    ~TfrmAchaSli() override;

    bool LocalizaSugestaoLista(QString& filial, QString& numero);
    // The filters as the controls hold them.
    TFiltroSugestaoLista Filtro() const;

    TdmAchaSli* dm;
    QTabWidget* pcFiltros;
    QWidget *tsFiltros, *tsMaisFiltros;
    QLineEdit *ed_Sequen, *edNomeInicia, *edNomeContem;
    QCheckBox* chfilial;
    QComboBox* cbFilial;
    QLineEdit *edProdutoInicia, *edProdutoCom, *edREFBAS, *ed_EspIni, *ed_EspCon, *edDivisao, *edSubdivisao;
    TZGrade* gd_Itens;

    void chfilialClick();

protected:
    bool ExisteChave() override;
    bool VerificaFiltros() override;
    void MontaSql() override;
    void ConfiguraColunas() override;
    void LinhaAlterada() override;
    void FormShow() override;
    void FormClose() override;

private:
    void MontaTela();
    QWidget* MontaFiltros();
    QWidget* MontaMaisFiltros();
    void PreparaTextos();
    TFiltroSugestaoLista m_filtro;
};

extern TfrmAchaSli* frmAchaSli;
TfrmAchaSli* CriaFrmAchaSli();
