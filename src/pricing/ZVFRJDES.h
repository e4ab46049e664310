#pragma once
// TfrmReajManualDesc: the window "Reajuste Manual de Descontos" (component name
// frmReajManualDesc, menu Produtos > Preços > Reajuste dos Descontos). The user types an
// ordered list of supplier discounts (percentage and discount type) in the grid, chooses the
// grade items by one grade reference ("Código") or by a supplier with optional product
// filters, and presses "P&rogramar" (F12): the discounts of the chosen items are replaced by
// the list, for every supplier link of each item (reference mode) or for the chosen supplier.
// With an empty list the run only deletes, after a question.
//
// The list lives in memory only (the data module's Descontos): "&Cancelar" empties it, and
// closing asks before it goes; the filters keep their values between runs. A window whose
// filters cannot be prepared is not created (Cria answers null after saying so).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TSequence;
class TZGrade;
class TZNavegador;
class TdmReajManualDesc;
struct TFiltroReajManualDesc;
struct TZAparenciaCelula;

class TfrmReajManualDesc : public QWidget {
    Q_OBJECT
public:
    explicit TfrmReajManualDesc(QWidget* pai = nullptr, TdmReajManualDesc* dm = nullptr);
    ~TfrmReajManualDesc() override;
    static TfrmReajManualDesc* Cria(QWidget* pai = nullptr, TdmReajManualDesc* dm = nullptr);
    TdmReajManualDesc* Dm() const { return m_dm; }

    // Reference mode.
    QGroupBox* gbReferencia;
    QCheckBox* CheckBoxRef;
    QLineEdit* ComboCodRef;
    QToolButton* btCodRef;
    // Supplier mode: the supplier panel and the product filters.
    QWidget* pnFornecedor;
    QComboBox* DBComboFILFOR;
    QLineEdit* DBCODFOR;
    QToolButton* btFornecedor;
    QGroupBox *gbNome, *gbGrade, *gbOutros;
    QLineEdit *edGradeInicia, *edGradeCom, *Eddivisao, *Edsubdivisao;
    QCheckBox* CheckBoxMarca;
    QComboBox* edMarcaFil;
    QLineEdit* ComboDlgMarca;
    QToolButton* btMarca;
    QLineEdit* edNomeMarca;
    QCheckBox* CheckBoxDepto;
    QComboBox* ComboDepto;
    QCheckBox* CheckBoxClasse[4];
    QComboBox* ComboClasse[4];
    // The discount list.
    TZGrade* GridDescon;
    TZNavegador* Navegador;
    QComboBox* ComboTipoDesconto;
    QPushButton *btPesquisar, *btSair;

    // "P&rogramar": the run.
    void btPesquisarClick();
    // "&Cancelar": the list emptied (after the question when it holds changes).
    void btSairClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool Prepara();
    void CriaReferencia(QWidget* pai);
    void CriaFornecedor(QWidget* pai);
    void CriaFiltrosProduto(QWidget* pai);
    void CriaOutrosFiltros(QGroupBox* grupo);
    void CriaLista(QWidget* pai);
    void LigaEventos();
    void FormShow();
    void CheckBoxRefClick();
    void CheckBoxClick(QCheckBox* caixa, QComboBox* combo);
    void CheckBoxMarcaClick();
    void Confirma(const QString& filial, const QString& codigo, const QString& tipo);
    void SaiCodigo(QComboBox* filial, QLineEdit* codigo, const QString& tipo);
    void ComboCodRefCustomDlg();
    TFiltroReajManualDesc Filtro() const;
    // Steps of the run.
    bool PostaLinha();
    bool ConfereFiltro(const TFiltroReajManualDesc& f);
    void Executa(const TFiltroReajManualDesc& f);
    void PintaCelula(const QString& campo, TZAparenciaCelula& aparencia) const;

    TdmReajManualDesc* m_dm;
    TSequence* m_contador;
    bool m_mostrado = false;
};
