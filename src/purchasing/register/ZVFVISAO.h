#pragma once
// TfrmVisao: the dialog "Comparação entre Visões (Fornecedor x Empresa)". For every product
// item of the purchase on screen it shows the ICMS and ST values of the supplier's view
// beside the company's (the ...DIF columns), one pair of columns per value under a shared
// group title, each pair green when both read as the same number and light yellow in bold
// when they differ. Read-only; it changes nothing in the purchase. One instance (frmVisao)
// is made on first use and reused; O&K (F12) or Esc closes it.
//
//     TfrmVisao::Instancia(dm, janela)->MostraComparacao();
#include <QDialog>
#include <QPointer>

class QPushButton;
class TZGrade;
class TdmRegCompras;
struct TZAparenciaCelula;

class TfrmVisao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVisao(TdmRegCompras* dm, QWidget* pai = nullptr);
    static TfrmVisao* Instancia(TdmRegCompras* dm, QWidget* pai);

    TZGrade* gd_ComparaImposto;
    QPushButton* bt_OK;

    void MostraComparacao();
    void PreencheComparacao();
    void MontaColunas();
    void FormataCampos();
    void gd_ComparaImpostoCalcCellColors(const QString& campo, TZAparenciaCelula& a);
    void bt_OKClick();
    // The pair a compared field belongs to: the other field's name (empty for NUMITE).
    static QString CampoPar(const QString& campo);
    // Both values of the pair read as the same number ("010" and "10" are equal).
    static bool ValoresIguais(const QVariant& a, const QVariant& b);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TdmRegCompras* m_dm;
};

extern QPointer<TfrmVisao> frmVisao;
