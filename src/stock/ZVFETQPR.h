#pragma once
// TfrmEtiquetasProd: the MDI window "Etiquetas de Produtos" (registered as "frmEtiquetasProd",
// menu Produtos > Etiquetas, action acEtProd, permission 235). Staff choose where the
// products come from and narrow them on the filter panel (left), press "&Pesquisar" (F4) and
// get the label list (right): one row per product line with its number of labels and prices.
// They adjust quantities, add rows by typing a reference (or through the grade search),
// delete rows, choose the label format and press "&Imprimir" (F8): every row is repeated as
// many times as its quantity and printed through the report window, in the built-in layout
// (format 0) or the format's template. "&Cancelar" (Esc) drops the list and frees the panel.
//
// States: filtering (panel free, list closed) and labels shown (list open and editable,
// panel locked with HabilitaPainel). The SQL lives in TdmEtiquetasProd and the statement's
// rules in ZVUETQPR.h; this class reads the controls into a TFiltroEtiquetas.
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class QToolButton;
class TZGrade;
class TdmEtiquetasProd;
class TzvFiltroData;
struct TFiltroEtiquetas;

// The data module shared by every opening of the window (created on first use).
TdmEtiquetasProd* DmEtiquetasProd();

class TfrmEtiquetasProd : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEtiquetasProd(QWidget* pai = nullptr, TdmEtiquetasProd* dm = nullptr);
    ~TfrmEtiquetasProd() override;

    TdmEtiquetasProd* Dm() const { return m_dm; }

    // Filter panel, page "Filtros".
    QWidget* pn_Esquerda;
    QTabWidget* nb_Filtros;
    QWidget *pgFiltros, *pgProdutos, *pgPromocao, *pgOutros;
    QGroupBox* rbSelecao;
    QButtonGroup* grSelecao;
    QCheckBox* chkHoras;
    QDateEdit *DateDe, *DateAte;
    QLineEdit *HoraDe, *HoraAte;
    QRadioButton *rbQTDcomprada, *rbQTDestoque, *rbQTDinformada, *rbQTDmenorvalor;
    QCheckBox* chkFilial;
    QComboBox* edFilial;
    QSpinBox* QtdInformada;
    QComboBox *luTabelaPreco, *luTabelaSegundoPreco, *cbReferencia, *cb_Ordena;
    // Page "Produtos".
    QGroupBox *gbProduto, *gbRefBas, *gbNome, *gbEspecificacao, *gbMarca;
    QCheckBox* ch_CodPro;
    QComboBox* cb_FilPro;
    QLineEdit* cd_CodPro;
    QToolButton* btCodPro;
    QLabel* ed_DesPro;
    QCheckBox* CheckBoxMarca;
    QComboBox* edMarcaFil;
    QLineEdit* ComboDlgMarca;
    QToolButton* btMarca;
    QLabel* DBNOMMAR;
    QCheckBox* CheckBoxDepto;
    QComboBox* ComboDepto;
    QCheckBox* CheckBoxClasse[4];
    QLabel* DBTextClass[4];
    QComboBox* ComboClasse[4];
    QCheckBox* ckREFBAS;
    QLineEdit *edREFBAS, *edProdutoInicia, *edProdutoContem, *edEspecificacaoInicia, *edEspecificacaoContem, *edMarIni,
        *edMarCon;
    // Page "Promoção".
    QGroupBox *gbFilialPromo, *gbValidade;
    QCheckBox *ChkFilPromo, *ck_PromoSemFilial;
    QComboBox* DBFilialPromo;
    TzvFiltroData* FiltroData;
    QRadioButton *rbSomenteValidade, *rbExcetoValidade;
    QGroupBox* rgDataEntre;
    // Page "Outros Filtros".
    QGroupBox *gbNFEmitida, *gbNatureza, *gbEtiqueta, *gbNFCompra, *gbDav;
    QComboBox* ed_CodFil;
    QLineEdit *ed_CodSer, *ed_NumEcf, *ed_NumNot;
    QCheckBox* ch_Natureza;
    QComboBox* cb_Nature;
    QCheckBox* ckFormato;
    QComboBox* cbGridFormato;
    QComboBox *ed_com_CodFil, *ed_com_filfor;
    QLineEdit *DB_com_codfor, *ed_com_CodSer, *ed_com_SubSer, *ed_com_NumNot;
    QToolButton* btFornecedor;
    QComboBox* cbFilOrc;
    QLineEdit* DBNUMORC;
    QToolButton* btDav;
    QToolButton* btPesquisa;
    // Label list.
    QWidget* pnGrade;
    QToolButton *btZoom, *btnApagaRegistro;
    TZGrade* grdProduto;
    QGroupBox* pnProduto;
    QTableWidget* gdProduto;
    QComboBox* cbFormato;
    QToolButton *btImprime, *btCancela;

    // Operations (buttons, keys and handlers run these).
    void btPesquisaClick();
    void btImprimeClick();
    void btCancelaClick();
    void btnApagaRegistroClick();
    void btZoomClick();
    void AjustaSelecao(int selecao);
    void DesativaPesquisa(bool desativa);
    void BuscaReferencia();
    void BuscaProduto(const QString& filial, const QString& codigo);
    void BuscaProdutor(const QString& filial, const QString& codigo);
    void BuscaFornecedor(const QString& filial, const QString& codigo);
    void BuscaDav();
    // The panel's state as the search reads it (Q, S and the period not yet applied).
    TFiltroEtiquetas Filtro() const;
    bool EtiquetasMostradas() const { return m_mostradas; }
    bool Detalhado() const { return m_detalhado; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaPainel();
    void MontaPaginaFiltros();
    void MontaPaginaProdutos();
    void MontaPaginaPromocao();
    void MontaPaginaOutros();
    void MontaGrade();
    void VinculaEventos();
    void FormShow();
    bool PreparaPeriodo(TFiltroEtiquetas& f);
    bool PreparaValidade(TFiltroEtiquetas& f);
    void MostraEtiquetas();
    void ReferenciaDigitada();
    bool PreencheReferencia(const QString& referencia);
    void VoltaReferencia();
    void LinhaAlterada();
    void AjustaOrdenacao(int selecao);
    void DefineTabela(QComboBox* combo, int linha);
    void Habilita(QWidget* w, bool habilita);
    void Pinta(QWidget* w, bool branco);
    void PintaCampos();
    void SegueCaixa(QCheckBox* caixa, const QList<QWidget*>& campos);
    void chkHorasClick();
    void ClicaQuantidade(QRadioButton* botao);
    QString FilialDe(const QComboBox* c) const;

    TdmEtiquetasProd* m_dm;
    bool m_mostradas = false;
    bool m_detalhado = false;
    bool m_buscando = false;
    bool m_mostrado = false;
    bool m_filialHabilitada = true;
};
