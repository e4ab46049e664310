#pragma once
// "Visualizar Alterações de Configurações" (frmAltConf, menu Tabelas, permission 42): the
// configuration change log with who made each change and from which session, narrowed by the
// filters of the tabs "Filtros" and "Outros Filtros" (data module TdmAltConf). "&Pesquisar"
// (F4) checks the filters and lists; "&Cancelar" empties the list; Esc closes the window.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TZGrade;
class TdmAltConf;

class TfrmAltConf : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAltConf(QWidget* pai = nullptr);
    ~TfrmAltConf() override;
    TdmAltConf* Dm() const { return m_dm; }

    QCheckBox *ckUsuario, *ckTabela, *ckOperacao;
    QComboBox *cbUsuario, *cbOperacao;
    QDateEdit *dtInicial, *dtFinal;
    QLineEdit* edTabela;
    QLineEdit *edDeInicia, *edDeContem, *edParaInicia, *edParaContem, *edColunaInicia, *edColunaContem;
    QLineEdit *edUsuarioSOInicia, *edUsuarioSOContem, *edMaquinaInicia, *edMaquinaContem, *edVersaoInicia, *edVersaoContem;
    QPushButton *btPesquisar, *btCancelar;
    TZGrade* grdAlteracoes;

    void btPesquisarClick();
    void btCancelarClick();
    void PesquisaAlteracoes();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* MontaFiltros();
    QWidget* MontaOutrosFiltros();
    TdmAltConf* m_dm;
    bool m_primeiraVez = true;
};
