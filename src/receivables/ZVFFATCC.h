#pragma once
// Tfrmfatcc: the MDI window "Faturamento C/C" (component name "frmFatCC", permission 97
// checked by the menu). The finance staff choose an account type and filters, list every
// customer (or billing address) whose next billing date has come and who owes a positive
// balance, adjust bearer and discount or surcharge per row, tick rows and bill them: per
// customer one invoice with its items and instalments, in a transaction of its own, the run
// shown in the progress window "Processando registros" (TfrmProcesso).
//
// Two states: filtering (left panel enabled, "Pesquisar" only) and list (panel greyed, grid,
// "Processar", "Cancelar" and the selection buttons). Keys: F4 searches, F12 processes, Esc
// cancels the list or, without one, closes the window; Enter moves to the next control
// outside the grid.
#include "ZVDFATCC.h"
#include "ZVDFATCCRegras.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TZGrade;
class TZField;
class TfrmProcesso;

class Tfrmfatcc : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmfatcc(QWidget* pai = nullptr, Tdmfatcc* dm = nullptr);
    ~Tfrmfatcc() override;
    Tdmfatcc* Dm() const { return m_dm; }

    QWidget* pnFiltros;
    QComboBox* lctipccc;
    QCheckBox* chkfilial;
    QComboBox* cbfilial;
    QCheckBox* chcliente;
    QComboBox* cbfilcli;
    QLineEdit* cdcliente;
    QToolButton* cdclienteBotao;
    QLineEdit *edNomCli, *edUltNom;
    QCheckBox* chkcateg[3];
    QComboBox* cbcateg[3];
    QCheckBox* ch_faturar;
    QDateEdit* dt_datamaxima;
    QCheckBox* ck_MarcadosFat;
    QSpinBox* sp_Antecipacao;
    QComboBox* cbOrdem;
    QPushButton *btPesquisar, *btInverter, *btMarcarTodos, *btDesmarcarTodos, *btCancelar, *btProcessar;
    TZGrade* gd;

    void btPesquisarClick();
    void btCancelarClick();
    void btProcessarClick();
    // "Inverter seleção" (0), "Marcar todos" (1), "Desmarcar todos" (2).
    void Selecao(int modo);
    void BuscaCliente(bool dialogo);
    // The run over the ticked rows (the progress window calls it).
    void ProcessaFaturamento(TfrmProcesso& janela);
    bool Filtrando() const;
    // The cut-off of the last search.
    QDate DataCorte() const { return m_corte; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaFiltros();
    QWidget* MontaCliente(QWidget* pai);
    QWidget* MontaBotoes();
    void MontaGrade();
    void LigaEventos();
    void PreparaTela();
    void DefineEstado(bool filtrando);
    void ColoreFiltros(bool filtrando);
    TCriteriosFatCC Criterios() const;
    void LimpaCliente();
    void ConfiguraLista();
    void CampoAlterado(TZField& campo);
    TContextoFatCC Contexto() const;
    bool FormKeyDown(QKeyEvent* e);
    Tdmfatcc* m_dm;
    bool m_mostrado = false;
    bool m_modoFaixa = false;
    bool m_recalculando = false;
    QDate m_corte;
    TCriteriosFatCC m_criterios;
};
