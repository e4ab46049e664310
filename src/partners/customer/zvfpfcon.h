#pragma once
// TfrmPreFaturaContrato "Pré-Faturamento de Contratos": lists the active contracts whose
// next billing is due (by branch or by customer, optionally anticipating up to 12 months),
// lets the user mark those to bill and, on "C&onfirmar", writes the months of anticipation
// into their status (FLGEST) in one transaction; the billing itself runs elsewhere.
// The block buttons act on the rows selected in the grid (Ctrl/Shift click).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QWidget;
class TZGrade;
class TZQuery;
class TdmPreFaturaContrato;

class TfrmPreFaturaContrato : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPreFaturaContrato(QWidget* pai = nullptr, TdmPreFaturaContrato* dm = nullptr);
    ~TfrmPreFaturaContrato() override;

    TdmPreFaturaContrato* Dm() const { return m_dm; }

    QCheckBox *chkFilCli, *chkCliente;
    QComboBox *cbFilial, *cbFilcli, *cb_order;
    QLineEdit *cdcliente, *edNome, *edSobrenome;
    QToolButton* btCliente;
    QSpinBox* sp_Antecipacao;
    QPushButton *btPesquisar, *btCancelar, *btConfirma;
    TZGrade* gd;
    QToolButton *sbTudo, *sbNada, *sbMarca, *sbDesmarca, *sbAjuda;
    QWidget* pnBotoes;

    void btPesquisarClick();
    void btConfirmaClick();
    void btCancelarClick();
    void cdclienteExit();
    void LocalizaCliente(const QString& filial, const QString& codigo);
    void MarcaTodos(bool marca);
    void MarcaBloco(bool marca);
    void sbAjudaClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TZQuery& Contratos() const;
    void Estado(bool resultado);
    void chkFilCliClick();
    void chkClienteClick();
    static void Pinta(QWidget* w, bool branco);
    TdmPreFaturaContrato* m_dm;
    bool m_resultado = false;
};
