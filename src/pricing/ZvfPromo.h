#pragma once
// TfrmPromocoes: the MDI window "Promoções" (component name "frmPromocoes", menu Produtos >
// Preços > Promoções, action acPromoc). Promotions (ZV_CPM) are searched by product, table,
// plan, branch, user and validity, or an empty set is started with "&Novo"; the rows show in
// GridPromocoes over TdmPromocoes::quPromocoes with their normal price, discount, user and lot.
//
// Two modes (HabilitaPesquisa): search mode (filters enabled, the working set closed) and
// edit mode (grid, its toolbar, "&Desfaz" and "O&K" enabled) after a search with rows or
// "Novo". "&Desfaz" drops the working set and returns to search mode.
//
// The choice of several plans is kept per workstation in the local INI file, section
// "PLANO": "PlanoPagamento" (the box) and "ListaPlanoPagamento" (the ticked plans' names,
// comma-separated), written after each search and "Novo" and read when the window shows.
//
// Data in TdmPromocoes (the start-up module "dmPromocoes" unless one is given).
#include <QColor>
#include <QDate>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TSequence;
class TZGrade;
class TdmPromocoes;
class TzvFiltroData;
struct TFiltroPromocoes;

class TfrmPromocoes : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPromocoes(QWidget* pai = nullptr, TdmPromocoes* dm = nullptr);
    ~TfrmPromocoes() override;
    // The window as the menu opens it: null (after "Não foi possível preparar os filtros.")
    // when the configuration cannot be read.
    static TfrmPromocoes* Cria(QWidget* pai = nullptr, TdmPromocoes* dm = nullptr);

    TdmPromocoes* Dm() const { return m_dm; }
    TSequence* Contador() const { return m_contador.get(); }
    // The server's date when the window was made: rows ending before it are red.
    QDate DataServidor() const { return m_dataServidor; }

    // Filters.
    QWidget* pnFiltros;
    QTabWidget* pcFiltros;
    QWidget *tsFiltros, *tsGrade, *tsOutros;
    QLineEdit *edNomIni, *edNomCon, *edMarIni, *edMarCon;
    QCheckBox *ckDepto, *ckClasse1, *ckClasse2, *ckClasse3, *ckClasse4, *ckProdutor, *ckRefBas;
    QComboBox *cbDepto, *cbClasse1, *cbClasse2, *cbClasse3, *cbClasse4, *cbFilMar;
    QLineEdit *edCodMar, *edNomMar, *edRefBas;
    QToolButton* btMarca;
    QCheckBox* ckReferencia;
    QLineEdit *edReferencia, *edDivisao, *edSubdivisao;
    QRadioButton *rbDivInicia, *rbDivSomente, *rbSubInicia, *rbSubSomente;
    TzvFiltroData* fdValidade;
    QCheckBox *ckUsuario, *ckUmPlano, *ckVariosPlanos, *ckTabela, *ckFilial, *ckSemFilial;
    QComboBox *cbUsuario, *cbPlano, *cbPlanos, *cbTabela, *cbFilial;
    QToolButton *btMarcaPlanos, *btInvertePlanos, *btDesmarcaPlanos;
    QComboBox* cbOrdenacao;
    QPushButton *btNovo, *btPesquisar;

    // Grid, its toolbar, details and bottom bar.
    TZGrade* GridPromocoes;
    QToolButton *btInclui, *btExclui, *btZoom, *btReplicar, *btMultiplos, *btExcluiSelecionados, *btInverte, *btMarcaTodas,
        *btDesmarcaTodas;
    QGroupBox* pnDetalhes;
    QTreeWidget* lvDetalhes;
    QLabel* lbNota;
    QPushButton *btDesfaz, *btOK;

    void btPesquisarClick();
    void btNovoClick();
    void btZoomClick();
    // "Múltiplos": the generation dialog, then the rows numbered again.
    void btMultiplosClick();
    void btDesfazClick();
    void btMarcaClick();
    void edCodMarExit();

    void HabilitaPesquisa(bool pesquisa, const QColor& cor);
    bool ModoPesquisa() const { return m_pesquisa; }
    bool DetalheAtivo() const { return m_detalhe; }

    // The multiple-plan list.
    void CarregaPlanos();
    void GravaPlanosIni();
    // The ticked plans as an SQL list: each name in single quotes, joined by commas.
    QString ListaPlanos() const;
    QStringList PlanosMarcados() const;
    int ContaPlanosMarcados() const;
    // 1 tick all, 0 invert, -1 untick all.
    void MarcaPlanos(int modo);
    void AlternaPlano(int indice);

    // Numbers the rows 1..n in grid order.
    void Renumera();
    void MarcaColunasSomenteLeitura();
    TFiltroPromocoes Filtro() const;

    // ------------------------------------------------ row editing (ZvfPromoEdicao.cpp)
    void btIncluiClick();
    void btExcluiClick();
    void btExcluiSelecionadosClick();
    // 1 tick every row, 0 invert, -1 untick every row.
    void MarcaLinhas(int modo);
    // Resolves a grade reference (the grade search when none or unknown) into the current row.
    bool Confirma(const QString& referencia);
    // Fills rows by base reference (the product selection when empty or unknown).
    void ConfirmaProduto(const QString& referenciaBase);
    void LimpaLote();
    // The multiple grade selection of the reference column (its button, Enter on an empty
    // reference, Ctrl+F4): one row per chosen reference, all with the current row's price.
    void SelecionaReferencias();
    // The lot of the current row by number (empty: the lot search opens).
    void LocalizaLote(const QString& numero);
    // The search button of the REFPRO, REFBAS and NUMLOT editors.
    void BotaoEditor(const QString& campo);
    // What a value typed in the grid sets off (GridPromocoesFieldChanged).
    void GridPromocoesFieldChanged(const QString& campo);
    // Copies the current cell's value to every row (todos) or to the ticked rows.
    void Replica(bool todos);
    // The replicate button and its menu follow the grid's current column.
    void AtualizaReplicar();

    // ------------------------------------------------ save and print (ZvfPromoGrava.cpp)
    // "O&K" (F12, Yes in the close question): the cell being edited posted, then Grava; true
    // when the rows were written (the window is back in search mode). A failed write goes to
    // the program's handling of database errors and the window stays in edit mode.
    bool btOKClick();
    // "Salva": saves without printing from now on.
    void MenuItemSalvaClick();
    // "Padrão" (empty template) or a saved template listed under "Salva e Imprime": saves and
    // prints the rows written.
    void MenuPadraoClick(const QString& modelo = QString());
    // The save: "<<TODOS>>" rows expanded over the item's tables, every row checked (the
    // messages together, nothing written when any fails), the set written in one transaction,
    // printed when asked, and read again. True when the rows were saved.
    bool Grava();
    bool ImpressaoPedida() const { return m_imprime; }

    // The drop-down of "O&K" (the arrow beside it): "Salva", "Salva e Imprime" > "Padrão" and
    // the templates of the report folder's "PromocaoProdutos" (remembered as "RecepcaoProdutos").
    class TRBPopupMenu* pmOK = nullptr;
    QToolButton* btMenuOK = nullptr;
    class QAction *MenuItemSalva = nullptr, *MenuItemSalvaImprime = nullptr, *MenuPadrao = nullptr;

private:
    void ImprimePromocoes();
    void RecarregaConjunto();
    void FinalizaGravacao();
    void GravaConjunto();
    // The template chosen for the next print (none: the built-in layout).
    QString m_modeloImpressao;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void FormCreate();
    void FormShow();
    void MontaTela();
    QWidget* MontaPaginaFiltros();
    QWidget* MontaPaginaGrade();
    QWidget* MontaPaginaOutros();
    QWidget* MontaPlanos(QWidget* pai);
    void MontaGrade();
    void MontaEditores();
    void MontaBarraGrade();
    void MontaRodape();
    void Conecta();
    void ConectaCaixas();
    void PreencheListas();
    void CoresGrade(const QString& campo, struct TZAparenciaCelula& a);
    void AbreConjunto();
    void EntraEdicao();
    void DesligaDetalhe();
    void MostraDetalhe();
    void AtualizaTextoPlanos();
    void AplicaCaixaPlanos();
    void HabilitaCaixa(QCheckBox* caixa, std::initializer_list<QWidget*> controles);
    void LiberaControlesDeCaixas(bool pesquisa, const QColor& cor);
    void MostraProdutor(const QString& filial, const QString& codigo);
    void DesfazAlteracoes();
    void VoltaPesquisa();
    QCheckBox* CheckClasse(int n) const;
    // Row editing: the grid's editors, field changes, replicate (ZvfPromoEdicao.cpp).
    void ConectaEdicao();
    void SaiReferencia();
    void SaiTabela();
    void SaiPlano();
    void SaiLote();
    bool EspalhaReferencias(const QString& referenciaBase, const struct TValoresMantidosPromo& mantidos, bool novaLinha);
    void AposReplicar(const QString& campo);
    bool TeclaEdicao(QObject* objeto, QEvent* evento);
    void FechaEditor(const class QPersistentModelIndex& celula);
    // Save and print: the "O&K" menu (ZvfPromoGrava.cpp).
    void MontaMenuGrava();
    QComboBox* ComboClasse(int n) const;

    TdmPromocoes* m_dm;
    std::unique_ptr<TSequence> m_contador;
    QDate m_dataServidor;
    bool m_imprime = false;
    bool m_mostrada = false;
    bool m_pesquisa = true;
    bool m_detalhe = false;
    bool m_buscando = false;

    // Row editing (ZvfPromoEdicao.cpp): the leave check of the reference and the grid's
    // field changes held off while code fills rows; the key filter of the grid's editors.
    bool m_suspendeReferencia = false;
    bool m_suspendeCampos = false;
    QObject* m_filtroEdicao = nullptr;
};
