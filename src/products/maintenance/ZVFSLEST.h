#pragma once
// TfrmSalEst: the MDI window "Saldo Estoque" (component name "frmSalEst"): the stock of one
// product per active branch and active stock kind, today or at the end of a past day, with
// its reservations, storage locations and pending purchase orders; the retail price, the
// promotions in force, the quantities pending by operation nature and the purchase
// deliveries still expected. Data in TdmSalEst (ZVDSLEST.h).
//
// Ways in: the menu (Produtos > Saldo) by name, a reference handed over with
// DefineReferenciaHistorico (searched when the window shows), and the stock entries'
// balance button through MostraSaldoEstoque (ZVUManutencaoProduto.h), which this window
// answers: the window already showing (or a new one) searches the entry's reference.
//
// The product field takes a grade reference, a product's base reference (refused for a
// product that uses a grade) or a barcode. A search locks the product and the date until
// "&Cancelar" or Esc; a second Esc closes. "&Recalcula" asks for a user with permission 150
// and rebuilds the movement summary (ATUALIZAMOV) of every shown row and active kind in one
// transaction. Per user (local INI, section "_frmSalEst" + nickname): the branch the grid
// stands on after a search.
#include "ZVDSLEST.h"

#include <QList>
#include <QString>
#include <QWidget>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TZGrade;
class TfreSaldoNatureza;

class TfrmSalEst : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSalEst(QWidget* pai = nullptr, TdmSalEst* dm = nullptr);
    ~TfrmSalEst() override;
    TdmSalEst* Dm() const { return m_dm; }

    // Left panel.
    QDateEdit* edFinal;
    QLineEdit* ComboDlgProduto;
    QToolButton* ComboDlgProdutoBotao;
    QLineEdit *DBDESMAT, *DBESPMAT, *DBITEDIV, *DBITESUB, *DBDESDEP;
    QLabel *lbNOMDIV, *lbNOMSUB;
    QGroupBox* gbClasses;
    QLabel* lbClasse[4];
    QLineEdit* DBCLASSE[4];
    QPushButton *sbDesfaz, *btPesquisar;
    // Pages.
    QTabWidget* PageControl1;
    QWidget *tsFilial, *tsNatureza, *tsEntregas;
    QLabel *lbPrecoVarejo, *lbPreco;
    QPushButton* RecalculaSaldo;
    TZGrade* griditens;
    TfreSaldoNatureza* freSaldoNatureza;
    TZGrade* grdEntregas;
    QGroupBox* gbPromocoes;
    TZGrade* grdPromocoes;

    // Handlers, named as the window's events.
    void btPesquisarClick();
    void ComboDlgProdutoExit();
    void LocalizaProduto(const QString& texto);
    void ComboDlgProdutoCustomDlg();
    void sbDesfazClick();
    void HabilitaPesquisa(bool entrada);
    void PageControl1Change();
    void griditensRowChanged();
    void RecalculaSaldoClick();
    // Reads (grava false) or writes the remembered branch.
    void ConfiguracaoFilial(bool grava);

    bool EmResultado() const { return m_resultado; }
    QString FilialLembrada() const { return m_filial; }

    // The stock entries' balance button: the window showing (or a new one in the main
    // window's work area) searches the reference.
    static void MostraSaldo(QWidget* chamador, const QString& referencia);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriaPainelEsquerdo(QWidget* painel);
    void CriaPaginas(QWidget* painel);
    void CriaPromocoes(QWidget* painel);
    void LigaEventos();
    void FormShow();
    void MostraDetalhe();
    void ColunasSaldo(bool comLocalizacao);
    void FormatosSaldo();
    void RodapesSaldo();
    void MostraPromocoes(bool mostra);
    bool ConfereFiltros(const QString& referencia);
    void PosicionaFilialLembrada();

    TdmSalEst* m_dm;
    bool m_mostrado = false;
    bool m_resultado = false;
    // Moves of the balance's cursor by code do not change the remembered branch.
    bool m_posicionando = false;
    bool m_localizando = false;
    QString m_filial;
    QList<TdmSalEst::TEstoque> m_estoques;
    int m_alturaPromocoes = 0;
};

// The window open now (null when none).
extern TfrmSalEst* frmSalEst;
