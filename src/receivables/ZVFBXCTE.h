#pragma once
// TfrmContasAEstornar: the MDI window "Estorno de Contas" (component name
// "frmContasAEstornar", permission 18 checked by the menu). Finance staff find received
// sales instalments (received here or at the point of sale), mark those to undo and press
// "  &OK": the window checks the dates, the open cash sessions and the bank titles already
// paid, then hands the marked instalments to the documents dialog (TfrmRastreioOperacoes),
// which runs the database's reversal and hands its open transaction back; the window
// commits it. Nothing of ZV_REC is written by the window itself.
//
// Two states as every search window: criteria ("&Pesquisar", F4) and result (grid, "  &OK"
// F12, "&Cancelar" Esc). Enter moves to the next control outside grids.
#include "ZVURastreio.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TZGrade;
class TzvFiltroData;
class TdmContasAEstornar;
struct TCriteriosEstorno;

class TfrmContasAEstornar : public QWidget {
    Q_OBJECT
public:
    explicit TfrmContasAEstornar(QWidget* pai = nullptr, TdmContasAEstornar* dm = nullptr);
    ~TfrmContasAEstornar() override;
    TdmContasAEstornar* Dm() const { return m_dm; }

    QWidget* pnCriterios;
    QCheckBox* ckParceiro;
    QComboBox* edParFil;
    QLineEdit* ComboDlgPar;
    QToolButton* ComboDlgParBotao;
    QLineEdit* DBNOMPAR;
    QComboBox* edCODFIL;
    QLineEdit *edCODSER, *edSUBSER, *edNUMNOT, *edNUMPAR;
    TzvFiltroData* FiltroData;
    QCheckBox* ckPortador;
    QComboBox* ComboPortador;
    QDateEdit* DtPgto;
    QComboBox* DBComboOrd;
    QPushButton *btPesquisar, *btCancelar, *btOK;
    QToolButton *btZoom, *btFinanceiro;
    TZGrade* grdItens;
    QWidget* pnDetalhe;
    QTreeWidget* lvParceiro;

    void BuscaParceiro(bool dialogo);
    void btPesquisarClick();
    void btCancelarClick();
    // "  &OK": the checks, the documents dialog, the commit; true when reversed.
    bool btOKClick();
    void ZoomClick();
    void FinanceiroClick();
    void AtualizaRodapes();
    QString TextoRodape(const QString& campo) const;
    void ReiniciaTela();
    // A mark was changed since the search.
    bool DadosAlterados = false;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    QWidget* MontaCriterios();
    QWidget* MontaBotoes();
    QWidget* MontaResultado();
    void MontaGrade();
    void LigaEventos();
    bool FormKeyDown(QKeyEvent* e);
    void HabilitaCriterios(bool habilita);
    TCriteriosEstorno Criterios() const;
    bool ExecutaEstorno(const QList<TNota>& notas);
    void AtualizaDetalhe();
    TdmContasAEstornar* m_dm;
    bool m_mostrado = false;
    bool m_zoom = false;
};
