#pragma once
// TfrmMarca: the MDI window "Marcas" (component name "frmMarca"). The user picks a
// producer (a partner of type "M", confirmed through the producer search), searches its
// brands and keeps them in a grid; OK writes every change in one transaction, Cancel
// drops what is pending. Adding a brand first writes the brands already pending, so the
// next brand number counts them (what is written then stays, whatever Cancel does).
//
// Modes: search (branch and producer editable, the grid panel off) and edit (the
// reverse). Keys: F4 searches, F12 confirms, Esc cancels (or closes in search mode),
// Enter moves to the next control outside the grid.
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TZGrade;
class TdmMarca;

class TfrmMarca : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMarca(QWidget* pai = nullptr, TdmMarca* dm = nullptr);
    ~TfrmMarca() override;

    TdmMarca* Dm() const { return m_dm; }

    QComboBox* CBFILMAR;
    QLineEdit* DBPRODUTOR;
    QToolButton* btProdutor;
    QLineEdit* DBNOMEPRO;
    QPushButton* btnPesquisa;
    QWidget* pnGrade;
    TZGrade* gdMarca;
    QPushButton *btnInclui, *btnExclui, *btnCancela, *btnOK;

    // 1 edit, 2 search.
    void Habilita(int modo);
    int Modo() const { return m_modo; }
    // Runs the producer search (partners of type "M") for a branch and code; a chosen
    // producer goes into the branch combo and the code field and, for "MARCA", is read.
    void Confirma(const QString& filial, const QString& codigo, const QString& alvo);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* ev) override;

private:
    void Pesquisa();
    void Inclui();
    void Exclui();
    void Ok();
    void Cancela();
    void ProdutorSaiu();
    void AtualizaBotoes();
    bool Pendente() const;
    // qrProdutor holds the producer of the branch and code shown.
    bool ProdutorConfirmado() const;
    TdmMarca* m_dm;
    int m_modo = 2;
};
