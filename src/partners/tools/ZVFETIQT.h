#pragma once
// TfrmImprimeEtiquetas: the MDI window "Mala Direta" (component name "frmImprimeEtiquetas",
// menu permission 41). The user states the criteria on four tabs (or picks one partner under
// "Busca Direta:"), searches (F4), reviews the partners and addresses in the grid, marks the
// rows to print ("Imprimir"), prints labels (graphic, or to a text printer through
// "imprime.txt" in the temporary folder copied to the typed port; F8) or letters of the
// chosen correspondence format (F9), and may register the letters sent in ZV_COR. Printing
// ends the result: the user searches again. Esc undoes the search, or closes the window.
//
// The fidelity class and the correspondence format chosen last stay for the rest of the
// process, also when the window is closed and opened again.
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class TRBPopupMenu;
class TZGrade;
class TdmImprimeEtiquetas;
struct TCriteriosMalaDireta;

class TfrmImprimeEtiquetas : public QWidget {
    Q_OBJECT
public:
    explicit TfrmImprimeEtiquetas(QWidget* pai = nullptr, TdmImprimeEtiquetas* dm = nullptr);
    ~TfrmImprimeEtiquetas() override;
    TdmImprimeEtiquetas* Dm() const { return m_dm; }

    // "Busca Direta:".
    QCheckBox* cbParceiro;
    QComboBox* cbFilial;
    QLineEdit *cbCodigo, *edNomePar;
    QToolButton* cbCodigoBotao;
    QTabWidget* PageControl;
    QWidget *ts1, *ts2, *ts3, *ts4, *pnPapeis, *pnCriterios;
    // "&1.Geral".
    QCheckBox *ckPessoa, *ckSexo, *ckEstCiv, *ckVinculado, *ckFidelizacao, *ckAniversario, *ckDatNas, *CkIdade, *CBORDEM;
    QComboBox *cbPessoa, *cbSexo, *cbEstCiv, *cbVinFil, *cbOrdem;
    QLineEdit *VinCod, *edVinNome, *edDiaIni, *edMesIni, *edDiaFim, *edMesFim, *edIdadeDe, *edIdadeAte;
    QToolButton* VinCodBotao;
    QTreeWidget* cbFide;
    QRadioButton *rbParceiro, *rbContato, *rbAmbos;
    // "&2.Classificação": the ten roles in the order of their letters (M T A R I O N X C F).
    QCheckBox* ckPapel[10];
    QCheckBox *ckUsuario, *cbCli;
    // "&3. - Endereços".
    QCheckBox *ckCidade, *ckRegiao, *ckCobranca, *ckCorrespondencia, *ckNotaFiscal, *ckUnico;
    QComboBox *cbCidade, *cbRegiao;
    // "&4.+ Filtros".
    QCheckBox *ckCateg[3], *ckTipoCC, *ckDataFatura, *ckExcetoCC, *ckAtualizacao, *ckFilial, *ckPeriodo;
    QComboBox *cbCateg[3], *cbTipoCC, *cbEndereco, *cbFilialCad;
    QDateEdit *edDataFatura, *edAtuDe, *edAtuAte, *edPerDe, *edPerAte;
    QPushButton* btPesquisar;
    // Result.
    TZGrade* grdEtiquetas;
    QToolButton *bt_InvImprimir, *bt_MarcaTodosImprimir, *bt_DesmarcaTodosImprimir;
    QLineEdit* edPorta;
    QComboBox* cbFormato;
    QPushButton *btCorrespondencia, *btDesfaz;
    QToolButton* btImprime;
    TRBPopupMenu* RBPopupMenu;
    QAction *miGrafico, *miTexto, *miGraficoPadrao, *miTextoPadrao;

    // Handlers, as a person triggers them.
    void Checa();
    void cbParceiroClick();
    void cbCliClick();
    void cbCodigoExit();
    void VinCodExit();
    void cbCodigoCustomDlg();
    void VinCodCustomDlg();
    void cbFideChange();
    void btPesquisarClick();
    void bt_InvImprimirClick();
    void bt_MarcaTodosImprimirClick();
    void bt_DesmarcaTodosImprimirClick();
    void btDesfazClick();
    void BloqueiaFiltros(bool bloqueia);
    // Labels: the "&Etiquetas" button itself (sender null) prints nothing; a menu item under
    // "Gráfico" prints graphic labels, any other sender (the "Texto" items, F8) text labels.
    void btImprimeClick(QAction* origem);
    void PadraoClick(QAction* item);
    void btCorrespondenciaClick();
    void cbFormatoCloseUp();
    void GravaCor();
    void PreencheComboIMG();

    // The empty date of the date fields.
    static QDate DataVazia();
    // The fidelity code and the format code kept for the process (0 and -1 before a choice).
    static int CodigoFidelidade();
    static int CodigoFormato();
    // The criteria as the controls hold them.
    TCriteriosMalaDireta Criterios() const;
    bool EmResultado() const;

    // The window's keys (also previewed from its controls); true when the key was handled.
    bool FormKeyDown(QKeyEvent* e);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void MontaTela();
    // The screen: the direct search, the criteria tabs, the result and the label menu.
    void MontaBuscaDireta(QVBoxLayout* esquerda);
    void MontaAbaGeral();
    void MontaAbaClassificacao();
    void MontaAbaEnderecos();
    void MontaAbaFiltros();
    void MontaResultado(QHBoxLayout* raiz);
    void MontaMenuEtiquetas();
    void LigaEventos();
    void FormShow();
    void EstadoCriterios();
    void EstadoResultado();
    void FimImpressao();
    void SelecionaParceiro(QComboBox* filial, QLineEdit* codigo, QLineEdit* nome, bool dialogo);
    bool Verifica(bool condicao, const QString& mensagem, QWidget* aba, QWidget* campo);

    TdmImprimeEtiquetas* m_dm;
    bool m_mostrado = false;
};
