#pragma once
// TfrmCadCpm: "Cadastro de Promoções", the dialog that generates many promotions at once. The
// user lists price tables, payment plans, a period, branches and products (each with its
// promotional price and quantities); "O&K" appends to the promotions' working set
// (TdmPromocoes::quPromocoes) one row per product x plan x table x branch whose product has
// a price in the table, and closes with the OK result. Nothing is saved here: the rows reach
// ZV_CPM when the promotions window saves. Created by the promotions window ("Múltiplos"),
// shown modally and freed after it closes.
//
// The lists live in TdmCadCpm (the start-up module "dmCadCpm" unless one is given) and start
// empty on every opening. The product grid is enabled only while both dates are filled.
// Keys: Esc "&Cancelar" (or closes), F12 "O&K", Enter the next control (not in grids).
#include <QDialog>
#include <QString>
#include <QVariantMap>

class QDateEdit;
class QGroupBox;
class QMenu;
class QAction;
class QPushButton;
class QSplitter;
class QToolButton;
class TZGrade;
class TZQuery;
class TdmCadCpm;
class TdmPromocoes;
struct TItemGradeCadCpm;

class TfrmCadCpm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCadCpm(QWidget* pai = nullptr, TdmCadCpm* dm = nullptr, TdmPromocoes* promocoes = nullptr);
    ~TfrmCadCpm() override;

    TdmCadCpm* Dm() const { return m_dm; }

    QWidget* pnTopo;
    QGroupBox *gbTabelas, *gbPlanos, *gbPeriodo, *gbFiliais;
    // The products area: its panel and the group "Produtos" inside it.
    QWidget* Panel2;
    QGroupBox* GroupBox3;
    QSplitter* spDivisor;
    QDateEdit *dtDatIni, *dtDatFim;
    TZGrade *gdPro, *gdPla, *gdTpr, *gdFil;
    QPushButton *btIncPro, *btExcPro, *btIncPla, *btExcPla, *btInsTpr, *btExcTpr, *bt_IncluirFiliais,
        *bt_ExcluirFiliais;
    QToolButton* bt_Replicar;
    QMenu* pm_Replicar;
    QAction *mi_ReplicarTodos, *mi_ReplicarMarcados;
    QPushButton *btDesfaz, *btOK;

    void btIncProClick();
    void btIncPlaClick();
    void btInsTprClick();
    void bt_IncluirFiliaisClick();
    void btExcProClick();
    void btExcPlaClick();
    void btExcTprClick();
    void bt_ExcluirFiliaisClick();
    // Both dates filled: the products area enabled and window-coloured; else greyed.
    void HabilitaProdutos();

    // The reference editors: a typed reference (or none, for the search) brings its items.
    void IncluiProdutos(const QString& referencia);
    void IncluiProdutosBase(const QString& referenciaBase);
    // True (after its messages) when a list holds an entry twice.
    bool ExisteDuplicidade();

    // Replicates the current product cell to every row, or to the ticked ones.
    void bt_ReplicarClick(bool todos);
    // Enables the replicate button for the price and quantity columns, with its captions.
    void AtualizaReplicar();

    void btDesfazClick();
    void btOKClick();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void MontaTopo();
    void MontaProdutos();
    void MontaBotoes();
    void ConfiguraGradeProdutos();
    void ConfiguraEditoresListas();
    void AjustaTopo();
    bool PerguntasPeriodo();
    void Inclui(TZQuery* lista, TZGrade* grade);
    void Exclui(TZQuery* lista, const QString& pergunta);
    void PreencheProduto(const TItemGradeCadCpm& item, const QVariant valores[3]);
    void GuardaValores(QVariant valores[3]) const;
    void NovaLinhaProduto(bool& primeira);
    bool ReferenciaDigitada(QObject* objeto, QEvent* evento);
    bool GeraProduto(int linha);
    void AcrescentaPromocao(const QVariantMap& produto, const QVariantMap& tabela, const QString& seqpre,
                            const QVariantMap& plano, const QVariant& filial);
    TdmCadCpm* m_dm;
    TdmPromocoes* m_promocoes;
    // Set while code fills product rows: the reference fields' change handlers stay quiet.
    bool m_preenchendo = false;
};
