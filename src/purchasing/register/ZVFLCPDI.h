#pragma once
// TfrmImportaPedCompra: the dialog "Pesquisa para Importação de Compras" of the purchase
// register's "Importar Integração de Compras". It lists the purchases waiting in the
// integration tables (period, and with "Fornecedor:" ticked the supplier, series, subseries
// and note number) and copies the chosen one into a new purchase of the register: header
// (ImportaCabecalho), items with their values and order lines (ImportaItens,
// CalculaValoresItem) and instalments (ImportaParcelas). An item whose values are below one
// cent stops the import after its warning, and the dialog stays open. Created for one use;
// the register prepares itself around the copied purchase after an OK.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class TZGrade;
class TZQuery;
class TdmAchaPDI;
class TfrmRegCompras;

class TfrmImportaPedCompra : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportaPedCompra(TfrmRegCompras* registro);
    ~TfrmImportaPedCompra() override;

    TdmAchaPDI* dmAchaPDI;
    QDateEdit *edInicial, *edFinal;
    QCheckBox* CheckBoxFor;
    QComboBox* edForFil;
    QLineEdit *ComboDlgFor, *edNOMCLI, *edULTNOM, *edNroSerie, *edSubserie, *edNroNota;
    QToolButton* btComboDlgFor;
    QPushButton *btPesquisar, *btOK;
    TZGrade* GridItens;

    void FormShow();
    void CheckBoxForClick();
    void ComboDlgForCustomDlg();
    void ComboDlgForExit();
    bool LocalizaFornecedor(const QString& filial, const QString& codigo);
    void btPesquisarClick();
    void btOKClick();
    // The three steps of the import, in this order; false when one stopped it.
    void ImportaCabecalho();
    bool ImportaItens();
    bool CalculaValoresItem(TZQuery& origem);
    void ImportaParcelas();
    // The chosen note number without its leading zeros, left-filled to 9 characters.
    QString NotaImportada;
    // An imported item was linked to an order item (the save settles it).
    bool PedidoVinculado() const { return m_pedidoVinculado; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int resultado) override;

private:
    TfrmRegCompras* m_registro;
    bool m_mostrado = false;
    // A header was inserted by an OK of this dialog (an import stopped half-way leaves it).
    bool m_cabecalhoInserido = false;
    bool m_pedidoVinculado = false;
    void DescartaTentativaAnterior();
};
