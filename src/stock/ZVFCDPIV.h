#pragma once
// TfrmProdIndisp: the MDI window "Produtos indisponíveis para venda" (opened as
// "frmProdIndisp" by the menu action acIndVen, permission 289). It keeps the rules that make
// products unavailable for sale: each rule names one value of each of the four product
// classes or leaves a class open. Every branch's rules are listed and edited together in
// the grid (a combo of the class list per column, titled with the configured class
// captions); "Inclui" appends a rule, "Exclui" deletes the current one, O&K (F12) checks
// for repeated rules over the whole list and writes everything in one transaction.
// A rule left with no class is dropped when its row is posted. "&Desfaz" (Esc) and
// closing the window ask before pending changes are abandoned.
#include <QStringList>
#include <QWidget>

class QPushButton;
class TZGrade;
class TdmProdIndisp;

class TfrmProdIndisp : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProdIndisp(QWidget* pai = nullptr, TdmProdIndisp* dm = nullptr);
    ~TfrmProdIndisp() override;

    TdmProdIndisp* Dm() const { return m_dm; }
    TZGrade* grdRegras;
    QPushButton *btInclui, *btExclui, *btDesfaz, *btOk;

    // O&K: true when the rules were written.
    bool GravaRegras();
    void AjustaTitulos();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Inclui();
    void Exclui();
    void Desfaz();
    void Alterado();
    void HabilitaBotoes(bool alterado);
    void AntesDeGravarLinha();
    TdmProdIndisp* m_dm;
    bool m_fechando = false;
};
