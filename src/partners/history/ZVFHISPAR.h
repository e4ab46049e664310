#pragma once
// TfrmHistParc: the MDI window "Histórico de Parceiro" (component name "frmHistParc",
// menu permission 323). For one partner it lists the events of a kind (sales, receipts,
// purchases, payables, cheques, DAVs, orders, deliveries, e-mails, calls, register
// changes...) filtered by the status tree, the period, the document branch and, for sales,
// a product; shows the chosen event's items, instalments or text (loaded 300 ms after the
// last row change, so scrolling loads once), its record view, the partner's financial
// summary, debts and monthly chart on their own tabs (each loaded the first time it is shown
// after a search), re-sends e-mails, unpacks their attachments, and prints eight reports.
//
// Ways in: the menu (by name through the shell), AbreHistoricoParceiro (registered on the
// seam of ZVUHistoricoParceiro.h at start-up), and the partner register (the second opener
// of that seam), which fills edParFil and ComboParCod, picks the kind "Cadastros" and calls
// ComboParCodExit and btPesquisarClick.
//
// Per user (local INI, section "_frmHistParc" + nickname): the kind ("SelEve"), the order
// ("ComboOrdena") and the pane geometry; the detail grids keep a column layout per grid and
// kind. The partner of the last search is also in FilialParceiroHistorico and
// CodigoParceiroHistorico, for the payment-promise dialog.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TZGrade;
class TZQuery;
class TdmHistParc;
class TRBPopupMenu;
class TCompactFile;
struct TFiltroRelatorioHistorico;

// The partner of the history's last search, read by the payment-promise dialog.
extern QString FilialParceiroHistorico;
extern QString CodigoParceiroHistorico;

class TfrmHistParc : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHistParc(QWidget* pai = nullptr, TdmHistParc* dm = nullptr);
    ~TfrmHistParc() override;
    TdmHistParc* Dm() const { return m_dm; }

    // Tool bar and partner.
    QToolButton* btImpressao;
    QPushButton *btPesquisar, *btCadastro;
    QComboBox *edParFil, *edFilFil;
    QLineEdit *ComboParCod, *DBNOMPAR, *dbUltNom;
    QToolButton* ComboParCodBotao;
    // Search conditions.
    QTabWidget* PageControl1;
    QWidget *tsEvento, *tsFiltros;
    QLabel* lb_spc;
    QCheckBox* CheckBoxPer;
    QDateEdit *DtInicial, *DtFinal;
    QComboBox *ComboEvento, *DBComboOrd;
    QLineEdit *comboProduto, *DBDESMAT, *DBESPMAT;
    QToolButton* comboProdutoBotao;
    QTreeWidget* Tree;
    QPushButton *bt_Contrair, *bt_Expandir, *bt_Desmarca, *bt_Marca;
    // Pages.
    QTabWidget* PageControl2;
    QWidget *tsPrinc, *tsGrafico, *tsResumo, *pg_Dividas;
    QSplitter* ttSplitter;
    QWidget *pn_Eventos, *pn_Itens, *pn_Parcelas, *pnlMemoMSGEVE, *pn_BtnEnviaMail, *pn_BtnEmail;
    QToolBar *tb_BtnEmail, *tb_Cobranca;
    TZGrade *grdEventos, *grdItens, *grdParcelas, *gd_Dividas;
    QTextEdit* DBMemoMSGEVE;
    QToolButton *bt_EnviaMail, *bt_AnexosMail, *bt_Cobranca;
    QMenu *me_EnviaMail, *me_AnexoMail;
    QAction *ime_ReenviaMail, *ime_SalvaAnexos, *ime_VisualizaAnexo;
    QTimer* tmrEventos;
    // Financial summary: the value labels by column name (RFC_VLRVEN, VLRSAL, ...) and the
    // captions painted with them.
    QLabel *lbRFF_VLRVEN, *lbRFC_VLRVEN, *lbVLRSAL, *DB_renego;
    QWidget *pnPagas, *pnTotalGeral, *pnRecebidas;
    QLabel* ValorResumo(const QString& campo) const;
    QWidget* DBChartBar;
    TRBPopupMenu* RBPopupMenu;
    QAction *MenuCompras, *MenuVendas, *MenuVendasItens, *MenuCadastros, *MenuEventos, *MenuGrafico, *MenuResumo,
        *MenuDividas;

    // Handlers (public: the partner register and tests call them as the Part's events).
    void ComboParCodExit();
    void ComboParCodCustomDlg();
    void btPesquisarClick();
    void btCadastroClick();
    void btImpressaoClick();
    // The partner register's way in: the key into edParFil and ComboParCod, the kind
    // "Cadastros", then ComboParCodExit and btPesquisarClick.
    void AbrePeloCadastro(const QString& filial, const QString& codigo);
    void SelecionaParceiro(const QString& filial, const QString& codigo);
    void SelecionaProduto(const QString& referencia);
    void comboProdutoExit();
    void comboProdutoCustomDlg();
    void ComboEventoCloseUp();
    void CheckBoxPerClick();
    void AtivaPagina(int pagina, bool carrega);
    bool PaginaCarregada(int pagina) const { return pagina >= 1 && pagina <= 4 && m_carregada[pagina]; }
    // Event query and filter tree.
    void MontaArvoreFiltros();
    void TreeEnter();
    void PesquisaEventos();
    bool ArvoreMarcada() const { return m_arvoreMarcada; }
    // Details.
    void CarregaDetalhesEvento();
    int CargasDetalhes() const { return m_cargasDetalhes; }
    void MostraDetalhesEvento();
    void bt_CobrancaClick();
    void grdParcelasFieldChanged();
    // E-mail.
    void bt_EnviaMailClick();
    // Saves every attachment (visualizar false) into a chosen folder, or opens each from the
    // temporary folder.
    void ime_SalvaAnexosClick(bool visualizar);
    const QStringList& ArquivosTemporarios() const { return m_temporarios; }
    // Financial tabs.
    void AbreResumoFinanceiro(int modo);
    void AjustaResumoFinanceiro(int modo);
    double TotalDividas() const { return m_totalDivida; }
    // Printouts (Padrão items).
    void btImpVenClick(const QString& modelo = QString());
    void btImpComClick(const QString& modelo = QString());
    void btImpCadClick(const QString& modelo = QString());
    void MenuEventosClick();
    void MenuResumoClick();
    void MenuImpDividasClick(const QString& modelo = QString());
    void MenuImpVenItePadraoClick(const QString& modelo = QString());
    void MenuGraficoClick();

    QString FilialPesquisa() const { return m_filcli; }
    QString CodigoPesquisa() const { return m_codcli; }
    QString TipoEventoAtual() const { return m_tipo; }
    QString ChaveEventoAtual() const { return m_chave; }
    QString FilialEventoAtual() const { return m_codfil; }

    // Seam of the default-printer check of the chart printout (tests).
    static void DefineTesteImpressoraPadrao(std::function<bool()> teste);
    // Seam of the payment-promise dialog (the bank-collection window): branch, sale sequence,
    // instalment and sub-instalment; true when a promise was saved (Parcelas is reopened).
    using TMostraParcela = std::function<bool(const QString&, const QString&, const QString&, const QString&)>;
    static void DefineMostraParcela(TMostraParcela mostra);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void changeEvent(QEvent* e) override;

private:
    void MontaTela();
    // The screen, one area, page or menu at a time, then its wiring.
    void MontaBarraFerramentas(QVBoxLayout* raiz);
    void MontaGrupoParceiro(QVBoxLayout* esquerda);
    void MontaCondicoesBusca(QVBoxLayout* esquerda);
    void MontaAbaEvento();
    void MontaAbaFiltros();
    void MontaPaginaEventos(QHBoxLayout* corpo);
    void MontaPaginaGrafico();
    void MontaResumoFinanceiro();
    void MontaPaginaDividas();
    void MontaMenuImpressao();
    void LigaBusca();
    void LigaPaginas();
    void FormCreate();
    void FormShow();
    void FormActivate();
    void LeIni();
    void GravaIni();
    void GuardaPosicoesPaineis();
    void HabilitaProduto();
    void AdicionaGrupoFiltro(int numero);
    void LimpaArvoreFiltros();
    void PreparaGradeEventos();
    void FalhaEventos(const QString& texto);
    void grdEventosRowChanged();
    void tmrEventosTimer();
    void grdItensRowChanged();
    void grdParcelasRowChanged();
    void ConfiguraGradeIni(TZGrade* grade);
    void AbreDivida();
    void CarregaDividas();
    void AbreGrafico();
    void AtualizaRodapeDividas();
    void MostraResumo();
    bool FocoNaGrade(const QWidget* grade) const;
    QString TextoFilial(const QComboBox* combo) const;
    void DefineFilial(QComboBox* combo, const QString& filial);
    // Printouts.
    bool PreparaImpressao(); // debts precondition
    void Imprime(const QString& relatorio, const QString& designer, const QString& modelo);
    TFiltroRelatorioHistorico FiltroRelatorio() const;
    void AbreContatos();

    TdmHistParc* m_dm;
    TCompactFile* Compact;
    QString m_filcli, m_codcli;
    bool m_carregada[5] = {false, false, false, false, false};
    bool m_arvoreMarcada = false;
    QString m_geometria[6];
    QStringList m_temporarios;
    bool m_temporariosCriada = false;
    QString m_tipo, m_codfil, m_chave;
    QString m_parcela, m_subparcela, m_situacao;
    double m_totalDivida = 0;
    int m_cargasDetalhes = 0;
    bool m_mostrado = false;
    bool m_fechando = false;
};

extern TfrmHistParc* frmHistParc;
// Opens the history (creating it as an MDI child when absent) on the partner: the code is
// trimmed and right-aligned to 6; when the partner exists it is selected and searched.
// True when the window is open on the partner.
bool AbreHistoricoParceiroJanela(const QString& filial, const QString& codigo);
// The same window from the partner register (AbrePeloCadastro); true when it searched the
// partner.
bool AbreHistoricoParceiroCadastro(const QString& filial, const QString& codigo);
