#pragma once
// TFrmConNot: the MDI window "Manutenção de Notas" (component name "frmConNot", permission 38
// checked by the menu). Office staff type or search a note's branch, series, ECF and number
// and see the sale on its pages: data, items (three kit views), electronic document, notes,
// instalments with their cheques or current-account entries, user-defined columns, change
// log, authorisations, point-of-sale operations, sellers, sales billed by a "CC" note and
// correction letters. Its datasets belong to TDmConsultaNota (DmConsultaNota).
//
// Other windows open a note here the way a person does (the DAV and future-delivery windows):
//
//     auto* j = new TFrmConNot(pai);               // when none is showing
//     j->DefineChave("001", "N1", "001", "8921");  // the four key fields
//     j->EdnotaExit();                              // opens it, or says why not
//     j->show();
//
// Two states: no note (key fields usable, "&Busca" on; "Financeiro", "&Desfaz" and "O&K" off)
// and a note open (its pages filled, the fields its rights allow opened). Keys: Esc closes,
// F4 searches, F12 saves, Enter moves to the next control.
//
// Opening a note: ZVFCONNTAbertura.cpp; the pages: ZVFCONNTPaginas*.cpp.
#include <QWidget>

class QAction;
class QComboBox;
class QMenu;
class TRBPopupMenu;
class QGroupBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;
class TDmConsultaNota;
class TZGrade;
class TZQuery;
class TZRecordViewPanel;
class TZRichEdit;
struct TDireitosVenda;
struct TZAparenciaCelula;
enum class TVisaoKit;

class TFrmConNot : public QWidget {
    Q_OBJECT
public:
    explicit TFrmConNot(QWidget* pai = nullptr, TDmConsultaNota* dm = nullptr);
    ~TFrmConNot() override;
    TDmConsultaNota* Dm() const { return m_dm; }

    // ---- key and tools
    QComboBox* Edfilial;
    QComboBox* cb_Serie;
    QLineEdit* EdECF;
    QLineEdit* Ednota;
    QGroupBox* rgKit;
    QRadioButton *rbItens, *rbHeaders, *rbImpresso;
    QToolButton *btnFinanceiro, *btBusca, *btDesfaz, *btOk;
    QLabel *lb_Devolucao, *lb_Estorno;
    // ---- customer, addresses, vehicle
    QLineEdit *Edfilcli, *Maskcli, *DBNOMCLI, *DBULTNOM;
    QToolButton* btBuscaCli;
    QGroupBox* gbEnderecos;
    QComboBox *cb_EndEnt, *cb_EndCob, *cb_EndFat;
    QLineEdit *DBPLACAS, *DBQTD_KM;
    QCheckBox* ckImprim;
    // ---- pages
    QTabWidget* pcNota;
    QWidget *tsDados, *tsItens, *tsDocEletronico, *tsObservacoes, *tsParcelas, *tsPersonalizado, *tsAlteracoes,
        *tsAutorizacoes, *tsOperacoes, *tsVendedores, *tsVendasFaturadas, *tsCartaCorrecao;
    // "&1 - Dados da Nota"
    QLineEdit *DBDATHOR, *DBCNT_RO, *DBNATUREZA, *DBEMAILC, *DBAPEPGT, *DBVLRNOT, *DBDESCONTO_PER, *DBDESCONTO_VAL,
        *DBVLRLIQ, *DBBASUBS1, *DBSUBSTT1, *DBAPEUSU, *DBCODGUI, *DBNOMIND, *DBCMSIND_PER, *DBVLRSAD, *DBVLRIBP,
        *DBVLRFRE1, *DBDOCNFP;
    QComboBox *DBCODCTR, *DBFLGEST, *cb_apeven, *cb_vdd_principal, *ed_IndFil;
    QGroupBox* gbDocNFP;
    QCheckBox* ckNaoExportar;
    // "&2 - Itens"
    TZGrade* grdItens;
    QComboBox *cb_apevdd, *DBCODENQ, *DBCODCES, *DBSITIPI, *DBTRAIMP;
    // "&3 - Doc. Eletrônico"
    QComboBox* DBFLGNFE;
    QLineEdit *DBCHAVEA, *DBPROAUT, *DBDATAUT, *DBPROCAN, *DBDATCAN, *DBSATSER, *DBSATCFE, *DBCHVCAN, *DBSATCAN,
        *DBNUMNFS;
    // "&4 - Observações"
    TZRichEdit *DBOBSERV, *DBOBSFIS;
    // "&5 - Parcelas"
    TZGrade *grdParcelas, *grdCheques, *grdLanca;
    QWidget* pnDetalhe;
    QSplitter* spDetalhe;
    QStackedWidget* nbDetalhe;
    QWidget *pgCheques, *pgLancamentos;
    QComboBox* cbTipCCC;
    // "&6 - Personalizado"
    TZRecordViewPanel* pnPersonalizado;
    // "&7 - Alterações", "&8 - Autorizações", "&9 - Operações"
    TZGrade *grdLog, *grdAut, *grdOpe;
    QTextEdit *DBMSGLOG, *DBTIPOPE, *DBDOCUME;
    // "Vendedores", "Vendas Faturadas", "Carta de Correção Eletrônica"
    QToolBar* tbVendedores;
    TZGrade *grdVendedores, *grdVendasFaturadas, *grdCartas;
    QComboBox* DBCHAVE_VEN;

    // ---- what other windows and the tools call
    // The four key fields (the branch combo by its code, the series as given, the ECF and
    // number as typed).
    void DefineChave(const QString& filial, const QString& serie, const QString& ecf, const QString& numero);
    // Opens the note of the four key fields (through the note search when the key is not one
    // note), or resets the window; failures are shown here.
    void EdnotaExit();
    void EdECFExit();
    void btBuscaClick();
    void rgKitClick();
    void ExibeItens();
    void ComboSerie();
    void CarregaCliente(const QString& filial, const QString& codigo);
    void HabilitaEnderecos(bool habilita);
    void LimpaNota();
    void grdParcelasRowChanged();
    void grdParcelasDblClick();
    // The row-change handler of the instalments' grid (not while a note is being opened).
    void SegueParcela();
    TVisaoKit VisaoKit() const;
    // Flags read at creation and kept for the save and the print.
    bool MultiplosVendedores() const { return m_multiplosVendedores; }
    bool MensageriaArquivo() const { return m_mensageriaArquivo; }
    bool ImprimeAposGravar() const { return m_imprimeAposGravar; }
    bool OrdemAlfabetica() const { return m_ordemAlfabetica; }
    bool NotaAberta() const;

    // ---- correcting and saving (ZVFCONNTEdicao.cpp, ZVFCONNTGrava.cpp)
    QToolButton* btBuscaInd;
    QToolButton *btIncluiCarta, *btImprimirCarta;
    TRBPopupMenu* pmGrava;
    QAction *MenuItemSalva, *MenuItemSalvaImprime, *SIPadrao, *SIAlfabetica;
    // Saves the note; `sender` is the control that asked (btOk or MenuItemSalva clear the
    // print-after-save flag; the window itself, for F12 and the print routes, keeps it).
    void btOkClick(QObject* sender);
    void btDesfazClick();
    // True when the window may close (asks while "&Desfaz" is enabled and data changed).
    bool FormCloseQuery();
    void btnFinanceiroClick();
    void SIPadraoClick();
    void SIAlfabeticaClick();
    void MenuRBEventItem(QAction* item);
    void btIncluiCartaClick();
    void btImprimirCartaClick();
    // Prepares the report data of the open note; the amount in words is kept for the report.
    void ConfigRelatorio();
    QString ValorPorExtenso() const { return m_valorExtenso; }
    void CarregaIndicador(const QString& filial, const QString& codigo);
    // The CEST list of the combo by the NCM (blank: all codes again when it was filtered).
    void FiltraCEST(const QString& ncm);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    struct TChaveAberta;
    // Construction and pages (ZVFCONNTPaginas*.cpp).
    void MontaTela();
    QWidget* MontaCabecalho();
    QWidget* MontaCliente();
    void MontaPaginaDados();
    void MontaPaginaItens();
    void MontaPaginaDocEletronico();
    void MontaPaginaObservacoes();
    void MontaPaginaParcelas();
    void MontaPaginasConsulta();
    void MontaPaginaVendedores();
    void VinculaCampos();
    void FormCreate();
    void FormShow();
    // Opening (ZVFCONNTAbertura.cpp), one function per step group.
    bool LocalizaNota(TChaveAberta& chave);
    void AbreVenda(const TChaveAberta& chave);
    void FormataVenda();
    void NotaInexistente();
    void CarregaNota();
    void FormataItens();
    void AbreParcelas();
    void AbreEnderecos();
    void PosicionaEndereco(QComboBox* combo, TZQuery* lista, const char* campoFilial, const char* campoNumero);
    void AbreVendasFaturadas();
    void AbreLancamentos();
    void DireitosLancamentos();
    bool ClienteBloqueado();
    void AplicaDireitosVenda();
    void MostraDireitosVendedores(const TDireitosVenda& d);
    void FinalizaAbertura();
    void TravaCliente(bool trava);
    void MostraDetalheParcelas();
    void AcrescentaObservacaoNotaRelacionada();
    void PreencheCombosDominio();
    void AtualizaIndicador();
    void ListaEnderecos(QComboBox* combo, TZQuery* lista);
    void EscolheEndereco(QComboBox* combo, TZQuery* lista, const char* campoFilial, const char* campoNumero);
    void BloqueiaVenda(bool bloqueia);
    // Editing (ZVFCONNTEdicao.cpp).
    void MontaEdicao();
    void LigaEdicao();
    void LigaCamposLancamentos();
    void LigaCamposItens();
    void VendedorEscolhido(QComboBox* combo, const char* campoFilial, const char* campoCodigo);
    void VendedorDeixado(const char* campoChave, const char* campoFilial, const char* campoCodigo);
    void cb_apevddCloseUp();
    void btInsereGradeClick();
    void btApagaGradeClick();
    void DBCHAVE_VENCloseUp();
    void DBCHAVE_VENExit();
    void cd_IndicadorExit();
    void DBCMSINDExit();
    void ck_docnfpClick();
    void CB_IMPRIMClick();
    void grdItensCalcCellColors(const QString& campo, TZAparenciaCelula& aparencia);
    void grdItensCellChanged();
    void DBCODCESCloseUp();
    QString TextoCEST(const QString& codigo) const;
    void gdLancaCalcCellColors(const QString& campo, TZAparenciaCelula& aparencia);
    void gdLancaFieldChanged(const QString& campo);
    void LancamentoAlterado();
    bool FiltraTecla(QObject* o, QKeyEvent* k);
    // Saving (ZVFCONNTGrava.cpp), one function per step group.
    bool ConfereCabecalho();
    bool ConfereComissoes();
    bool ConfereLancamentos();
    bool ConfereEnquadramentoIPI();
    bool AplicaGravacao();
    void ImprimeSegundaVia();
    void MontaMenuGravacao();
    TDmConsultaNota* m_dm;
    bool m_mostrado = false;
    bool m_multiplosVendedores = false;
    bool m_mensageriaArquivo = false;
    bool m_imprimeAposGravar = true;
    bool m_ordemAlfabetica = false;
    bool m_ligandoEnderecos = false;
    bool m_carregando = false;
    bool m_abrindo = false;
    bool m_cestFiltrado = false;
    bool m_revertendoPlaca = false;
    QString m_valorExtenso;
    QString m_modeloEscolhido;
};

// The window being shown, if any (freed when closed).
extern TFrmConNot* FrmConNot;
