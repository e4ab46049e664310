#pragma once
// TfrmSugVen: "Sugerir ao Vender" (component name "frmSugVen", menu Produtos > Sugerir ao
// Vender, permission 288), the general cross-sell rules of the chain: each rule names a grade
// item to suggest to the seller when a product of its department, classes or producer is
// sold. A modal dialog, created by the menu's action on first use and kept for the run; each
// showing reopens the rules. Data and rules in TdmSugVen (ZVDSUGVEN.h).
//
// The rules are panels of a scrolling control grid (cgSugVen) whose rows and columns follow
// the size of the panel that holds it (DimensaoGradeSugestoes). The current rule's panel holds
// the controls; the others show what their rule names, and a click on one makes it current.
// Its navigator inserts, deletes, posts and cancels a rule. The item to suggest is typed by
// reference ("Ref. Item Grade", a known one taken without a dialog) or found with the grade
// search; the producer by code (right-aligned to 6) in the chosen branch, or found with the
// producer search. Any choice enables "O&K" (F12) and "&Desfaz" (Esc); OK checks every rule
// and writes the changes in one transaction. "&Sugere" rebuilds the table the points of sale
// read (TR_CXG) from what is stored.
#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TGradeControleSugVen;
class TZNavegador;
class TZVinculoCampo;
class TdmSugVen;

class TfrmSugVen : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSugVen(QWidget* pai = nullptr, TdmSugVen* dm = nullptr);
    ~TfrmSugVen() override;
    TdmSugVen* Dm() const { return m_dm; }

    // Tool bar.
    QPushButton *sbGerarSug, *btDesfaz, *btOk;
    // The panel of the rules, its navigator and control grid.
    QWidget* paSugVen;
    TZNavegador* nvSugVen;
    TGradeControleSugVen* cgSugVen;
    // The current rule's panel: "Classes" and "Geral".
    QWidget* pnRegra;
    QGroupBox *gbClasses, *gbGeral;
    QLabel *lbClass1, *lbClass2, *lbClass3, *lbClass4;
    QComboBox *cbClass1, *cbClass2, *cbClass3, *cbClass4, *cbDepartamento, *cbFilialMarca;
    QLineEdit *cdCodigoMarca, *edNomeMarca;
    QToolButton* btCodigoMarca;
    QLineEdit *cdRefPro, *edDesmat, *edEspmat, *edItediv, *edItesub;
    QToolButton* btRefPro;

    // The control grid: rows and columns shown, the panels (one per rule) and the row whose
    // panel holds the controls (-1 without rules); the text a rule's panel shows.
    int LinhasGrade() const;
    int ColunasGrade() const;
    int PaineisGrade() const;
    int LinhaEditada() const;
    QString TextoPainel(int linha) const;
    // A click on a rule's panel.
    void ClicaPainel(int linha);

    // Handlers, named as the window's events.
    void cdRefProExit();
    void cdRefProCustomDlg();
    void cdCodigoMarcaExit();
    void cdCodigoMarcaCustomDlg();
    // OK: true when every rule was accepted and the changes were written.
    bool btOkClick();
    void btDesfazClick();
    void sbGerarSugClick();

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    // The screen.
    void MontaTela();
    QWidget* MontaBarra();
    QWidget* MontaPainelRegra();
    QGroupBox* MontaClasses();
    QGroupBox* MontaGeral();
    void VinculaCampos();
    void LigaEventos();
    // FormShow and FormActivate.
    void PreencheListas();
    void IniciaRegras();
    void MostraRegra();
    void HabilitaConfirmacao(bool habilita);
    void DescartaDigitacao();
    void EscolheItem(const QString& referencia);
    void EscolheProdutor(const QString& filial, const QString& codigo);
    // The field being typed is left (its exit runs) and bound values reach the rule.
    void SaiDoCampo();
    bool PodeFechar();
    void Desfaz();
    bool ValidaRegras();
    bool FormKeyDown(int tecla);

    TdmSugVen* m_dm;
    TZVinculoCampo* m_vinculos[6] = {};
    bool m_mostrando = false;
    bool m_saindo = false;
    bool m_filtroInstalado = false;
};
