#pragma once
// TfrmBairro ("Cadastro de Bairros"): the districts of the municipality shown in
// TfrmMunicipios, as a list edited in memory and written together by "O&K". "&Pesquisar"
// lists them (the filter matching anywhere in the name), "&Novo" starts an empty list;
// "&Logradouros." or a double click opens the streets of the current district
// (TfrmLogradouro). Created once, shown modally, hidden when closed.
//
// Keys, only in the filter box: F4 search, F10 new, Esc cancel (closes when "&Cancelar" is
// off).
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TdmBairro;
class TZGrade;

class TfrmBairro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBairro(QWidget* pai = nullptr, TdmBairro* dm = nullptr);
    ~TfrmBairro() override;
    TdmBairro* Dm() const { return m_dm; }

    QLabel* lbCidade;
    QLineEdit* edFiltro;
    QPushButton *btNovo, *btPesquisar, *btLogradouros, *btCancelar, *btOk;
    QToolButton *btIncluir, *btExcluir;
    TZGrade* grBairro;

    // Takes the municipality shown in `municipios` and shows the window modally.
    void Mostra(QWidget* municipios);
    void btPesquisarClick();
    void btNovoClick();
    void btIncluirClick();
    void btExcluirClick();
    void btLogradourosClick();
    // False when refused or failed.
    bool btOkClick();
    // False when the user kept the changes.
    bool btCancelarClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override;
    void closeEvent(QCloseEvent* e) override;
    // Esc outside the filter box does nothing; a close asked otherwise goes through closeEvent.
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override { close(); }

private:
    void MontaTela();
    void Conecta();
    void HabilitaEdicao(bool editando);
    void VoltaAPesquisa();

    TdmBairro* m_dm;
};

TfrmBairro* CriaFrmBairro();
extern TfrmBairro* frmBairro;
