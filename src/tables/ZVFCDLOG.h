#pragma once
// TfrmLogradouro ("Cadastro de Logradouros"): the streets of the current district of
// TfrmBairro, as a list edited in memory and written together by "O&K". A new street starts
// with the municipality's first CEP prefix; each street needs a type, a name and an
// eight-character CEP whose first five lie in the municipality's range. The CEP of a stored
// street is read-only. Created once, shown modally, hidden when closed.
//
// Keys: F4 search, F10 new, F12 save, Esc cancel (closes when "&Cancelar" is off).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TdmLogradouro;
class TZGrade;

class TfrmLogradouro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogradouro(QWidget* pai = nullptr, TdmLogradouro* dm = nullptr);
    ~TfrmLogradouro() override;
    TdmLogradouro* Dm() const { return m_dm; }

    QLabel *lbCidade, *lbBairro;
    QLineEdit* edFiltro;
    QPushButton *btNovo, *btPesquisar, *btCancelar, *btOk;
    QToolButton *btIncluir, *btExcluir;
    TZGrade* grLogradouro;

    // Takes the current district of `bairros` and shows the window modally.
    void Mostra(QWidget* bairros);
    void btPesquisarClick();
    void btNovoClick();
    void btIncluirClick();
    void btExcluirClick();
    bool btOkClick();
    bool btCancelarClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override { close(); }

private:
    void MontaTela();
    void Conecta();
    void Habilita(bool editando);
    void VoltaAPesquisa();
    void PreencheTipos();
    bool ConfereLogradouros();

    TdmLogradouro* m_dm;
};

TfrmLogradouro* CriaFrmLogradouro();
extern TfrmLogradouro* frmLogradouro;
