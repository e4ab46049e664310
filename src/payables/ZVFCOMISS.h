#pragma once
// TfrmComissao "Gerenciar Comissão": each search has the database recalculate the branch's
// commissions of the sales period (CALCULA_COMISSAO) and lists those matching the filters
// (TdmComissao, ZVDCOMISS.h). The user edits base, percentage, value, type and situation of
// rows, marks the rows to save and saves them with "O&K": a move from "Autorizado" to "Pago"
// writes the payment into the beneficiary's current account, from "Pago" back to "Aberto" its
// reversal, in the same transaction as the commissions. Unmarked rows lose their changes.
//
// States: search (filters enabled) and editing (after a search that found rows).
#include <QWidget>

#include "ZVUCurrency.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TdmComissao;
class TZField;
class TZGrade;
struct TFiltroComissao;

class TfrmComissao : public QWidget {
    Q_OBJECT
public:
    explicit TfrmComissao(QWidget* pai = nullptr, TdmComissao* dm = nullptr);
    ~TfrmComissao() override;

    TdmComissao* dm;
    QTabWidget* pcFiltros;
    QGroupBox* pnFiltros;
    // "Indicador"
    QCheckBox* ckIndicador;
    QComboBox* edIndFil;
    QLineEdit* dbComboDlgInd;
    QToolButton* dbComboDlgIndBotao;
    QLineEdit* edNomInd;
    // "Vendedor"
    QCheckBox* ckVendedor;
    QComboBox* cbVendedor;
    // "Período da Venda:" (row "Vendas")
    QCheckBox *ckDesde, *ckAte;
    QDateEdit *dtDesde, *dtAte;
    // "Situação"
    QCheckBox *ckSituacaoCom, *ckSituacaoPar;
    QComboBox *ed_SituacaoCom, *ed_situacaopar;
    // "Favorecido"
    QCheckBox* ckFavorecido;
    QComboBox* cbFavorecido;
    // "Documento:"
    QComboBox* edCODFIL;
    QLineEdit *edCODSER, *edSUBSER, *edNUMNOT, *edNUMPAR;
    // "Cliente"
    QCheckBox* ckCliente;
    QComboBox* edCliFil;
    QLineEdit* edCliCod;
    QToolButton* edCliCodBotao;
    QLineEdit* edNomCli;
    QComboBox* cbOrdenacao;
    QPushButton *btPesquisar, *btDesfaz, *btOk;
    // Grid toolbar.
    QToolButton *btReplicar, *btInverter, *btMarcarTodos, *btDesmarcarTodos, *btDetalhes;
    QAction *acReplicarTodos, *acReplicarMarcados;
    TZGrade* GridIndicadores;

    Currency TotalMarcado() const { return m_totalMarcado; }
    Currency TotalBase() const { return m_totalBase; }

    void btPesquisarClick();
    void btOkClick();
    void btDesfazClick();
    void InverterClick();
    void MarcarTodosClick(bool marca);
    // Copies the current column's value of the current row to every row or the marked ones.
    void Replicar(bool todos);
    // The situation chosen in the grid's combo for the current row.
    void db_situacaoCloseUp(const QString& codigo);
    // Row rules of the current row (read-only columns by situation and permission 273).
    void AjustaEdicaoLinha();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* MontaGeral();
    QWidget* MontaBotoes();
    QWidget* MontaGrade();
    void FormShow();
    void LigaCheck(QCheckBox* ck, const QList<QWidget*>& controles);
    QString ValidaPesquisa(TFiltroComissao& f);
    void Recalcula(const TFiltroComissao& f);
    void PreparaListagem();
    void CampoMudou(TZField& campo);
    void AtualizaRodape();
    void SomaBase();
    void EstadoPesquisa();
    void EstadoEdicao();
    void BuscaIndicador(const QString& filial, const QString& codigo);
    void BuscaCliente(const QString& filial, const QString& codigo);
    Currency m_totalMarcado;
    Currency m_totalBase;
    bool m_recalculando = false;
    bool m_mostrado = false;
};
