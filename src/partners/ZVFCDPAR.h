#pragma once
// TfrmParceiro: the MDI window "Cadastro de Parceiros" (component name "frmParceiro").
// Office staff find a partner by branch and code (typed, or through the partner search)
// or start a new one with the next free code, and edit it on thirteen tabs. The datasets
// live in TdmParceiro; this window holds the controls, the browse and edit states, the
// permission gates of the tabs, the person-type, marital-status and name rules, and the
// small operations the save and the tabs call (ExisteLocalidade, MensagemInscricaoEstadual,
// PodeRemoverPlaca, DefineUsuarioProspeccao, PodeAlterarDocumentoContato).
//
// Another window opens the register on a partner with DefineParceiroSelecionado(branch,
// code) before opening "frmParceiro"; ("NEW", "NEW") asks for a new partner.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "ZVUParceiroRegras.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QKeyEvent;
class QPlainTextEdit;
class TConsultaCNPJ;
class TConsultaCPF;
class ZVBuscaCep;
class QTabWidget;
class QTextEdit;
class QVBoxLayout;
class QToolButton;
class TZGrade;
class TZQuery;
class TZRecordViewPanel;
class TZRichEdit;
class TdmParceiro;
class TfrmCaraterizacaoCadastro;
class TRBPopupMenu;
class QAction;

class TfrmParceiro : public QWidget {
    Q_OBJECT
public:
    explicit TfrmParceiro(QWidget* pai = nullptr, TdmParceiro* dm = nullptr);
    ~TfrmParceiro() override;

    TdmParceiro* Dm() const { return m_dm; }

    // Key area and commands.
    QComboBox* EditFilial;
    QLineEdit* EditCodigo;
    QLabel *lb_spc, *lb_aviso;
    QWidget* tbBotoes;
    QPushButton *btnBusca, *btnDesfaz, *btnProtege, *BtnNovo, *btHistorico;
    QToolButton* btDesativa;
    QMenu* pm_Desativa;
    // OK ("O&K", F12) saves in the window's mode; its drop-down menu chooses the mode and
    // saves at once: "Salva" only saves, "Salva e Imprime" > "Padrão" or a template of the
    // report folder's "HiParCad" saves and prints the registration sheet.
    QToolButton* OkBtn;
    TRBPopupMenu* PopupMenuPrincipal;
    QAction *MenuItemSalva, *MenuItemSalvaImprime, *MenuPadrao;
    // Main panel: names and the tabs.
    QWidget *pnPrincipal, *pnNome;
    QLineEdit *DBNOMCLI, *DBULTNOM, *DBNOMTRA;
    QLabel *lbNOMCLI, *lbULTNOM, *lb_Desativa;
    QTabWidget* Fichario;
    QWidget *tsIdentificacao, *tsEnderecos, *tsFinanceiro, *tsSPC, *tsParentes, *tsVeiculos, *tsObservacoes,
        *tsContaCorrente, *tsPersonalizado, *tsBonus, *tsAcordos, *tsCreditScore, *tsMeuCodigo;
    // Identification.
    QWidget* pnIdentificacao;
    QComboBox *DBFLGTIP, *DBCODSEX, *DBESTCIV, *DBTIPDOC, *DBCODPAI, *cb_TipoEntidade, *DBPOREMP, *DBTIPEMP,
        *DBISENTO, *DBSEXCON, *DBCATEG1, *DBCATEG2, *DBCATEG3, *cbPP_USU, *cbFidelizacao;
    QLabel *lbCODSEX, *lbESTCIV, *lb_TipoEntidade, *lbPOREMP, *lbTIPEMP, *lbDATNAS, *lbID_ORG, *lbID_EST, *lbID_DAT,
        *lbDATA01, *lbDATA02, *lbDATA03;
    QLineEdit *DBNUMDOC, *DBINSEST, *DBID_ORG, *DBID_EST, *DBID_DAT, *DBDATNAS, *DBCODEXT, *DBFILVIN, *DBCODVIN,
        *DBNOMVIN, *DBNOMGUI, *DBNOMFIA, *DBDATA01, *DBDATA02, *DBDATA03, *DBLIMCHE, *DBVALOR1, *DBVALLIM,
        *DBCODNAE, *DBPP_INI, *DBPP_FIM, *edPerfilFidelidade;
    QCheckBox *DBENTISE, *DBNAODIV, *DBISECHE, *DBATUCUS, *DBUSAREF, *DBPP_FLG, *ck_Cliente, *ck_Usuario, *DBEDICRE;
    // Credit controls: not subject to the bureau's collection, the denial state, the date of
    // the last credit analysis and the summary of the payment history (read only).
    QCheckBox* cb_CobSpc;
    QCheckBox *DBICM_CF, *DBCALL_C, *DBSIMPLE; // financial "Geral"
    QComboBox* db_ClienteDenegado;
    QGroupBox* gbResumoHistorico;
    QLineEdit *dt_DATCRE, *edTOTPAR, *edTOTATR, *edMAIATR, *edMEDATR, *edULTCOM;
    // Supplier settings the roles enable: electronic orders and the special regime.
    QCheckBox *ck_pedele, *DB_REGESP;
    // The carrier's RNTC (enabled for carriers).
    QLineEdit* DBCOD_RNTC;
    // Deactivated partner: the picture button and the reason beside the name.
    QToolButton* DesativadoCli;
    QList<QCheckBox*> CaixasPapeis; // the ten roles, in the order of their letters
    QGroupBox *gbConjuge, *gbCodConjuge, *gbCategorias, *gbVinculo, *gbCodExt, *gbDatas, *gbProspeccao, *gbLimite;
    QWidget* pnConjuge;
    QLineEdit *DBCONJUGCli, *DBDOCCON, *DBNASCONCli, *DBDDTCON, *DBTELCON, *DBDDCCON, *DBCELCON, *DBE_MCON, *DBFILCON,
        *DBCODCON;
    QPushButton* btCNAE;
    // Addresses: the grid, the sub-tabs "Endereço", "Personalizado" and "Disponibilidade"
    // (FicharioEnd), the address form (Brazilian or foreign) and its commands.
    TZGrade *gd_Enderecos, *gdEndPref;
    QWidget* tbEndPref;
    QTabWidget* FicharioEnd;
    QWidget *tsEndereco, *tsEnderecoTP, *tbDisponibilidade, *pnEndereco, *bvEstrangeiro;
    QLineEdit *DBNUMFON, *DBEMAIL, *DBNUMCEL, *edNOMCID, *DBENDERECli, *DBNUMEROCli, *DBCODCEPCLI, *DBCODLOGCli,
        *DBINSESTEND, *DBNUMDOCEND, *DBINSMUNEND, *ed_TIPLOG, *DBEstranCli, *DBCOMPLECli, *DBBAIRROCli, *DBCODDDI,
        *DBCODDDD, *DBDDDFAX, *DBNUMFAX, *DBLOCTRA, *DBCONTAT;
    QLabel *lbINSESTEND, *lbNUMDOCEND, *lbINSMUNEND, *lbNUMCEL, *lbEMAIL, *lbCidade, *lbUF, *lbCEP, *lbIBGE;
    QComboBox *DBCODPAI_END, *DBENDPRI, *DBREGAR, *DBDESEND, *cbUF, *DBCODIBG, *DBREGIAO;
    QPushButton *btIncluiEndereco, *btExcluiEndereco, *bt_desativaend, *btnBuscaCEPCli;
    TZRecordViewPanel* rvEnderecoTP;
    QTableWidget* gdHoras; // delivery windows of the current address, by quarter hour
    // Documents.
    QLabel* lbCODCRC;
    QLineEdit* DBCODCRC;
    QPushButton* bt_ConsultaDocumento;
    // Financial.
    // Financial "Geral", "Vendas" and "Compras".
    QWidget *pnFinanceiro, *pnVendas, *pnAreasIndicador, *pnCompras, *ts_FinVendas, *ts_FinCompras;
    QComboBox *cbPlano, *cbPortador, *cbVendedor, *DBTIPDES, *DBDEPART, *DBCODFRE, *DBCODFRE_ENC;
    QComboBox* DBClassesIndicador[4];
    QLabel* lbClassesIndicador[4];
    QLineEdit *DBDESCON, *DBE_MFIN, *DBCODCUS, *ed_SUFRAMA, *ed_PercVendPrinc, *DBSpinEditCMSIND, *DBPARPED, *DBPREENT,
        *DBPRIPAR, *DBPERIOD;
    QGroupBox* gb_ObsFornecedor; // shown for suppliers by the roles
    TZRichEdit* DBOBSFOR;        // OBSFOR: RTF shown as plain text
    // SPC.
    QStackedWidget* pcSPC;
    QGroupBox* gbConjugeSPC;
    // Time at work, at the address, married and at the previous job, in years and months.
    QSpinBox *se_AnoTra, *se_MesTra, *se_AnoMor, *se_MesMor, *se_AnoCas, *se_MesCas, *se_AnoAnt, *se_MesAnt;
    // Relatives and contacts.
    QGroupBox* gbContatos;
    TZGrade* grParentes;
    QPushButton *btIncluiContato, *btExcluiContato;
    // Other tabs.
    TZGrade *grVeiculos, *grLimites, *grBonus, *grAcordos, *grSugestoes, *grMeuCodigo;
    QWidget *tbVeiculos, *tbBonus, *tbAcordos, *pnContaCorrente;
    TZRichEdit* DBOBSERV; // OBSERV: RTF shown as plain text
    // Current account: the limits (grLimites), the bearers per branch of the current limit,
    // the billing-day rules, the last billings and the billing form.
    TZGrade *grPortadorFil, *gddatas, *gdfxc;
    QPushButton *btIncluiLimite, *btExcluiLimite, *tbPortadInclui, *tbExcluirPortad, *btIncluiFat, *btExcluiFat;
    QComboBox* DBGLOBAL;
    // Credit score: the points tree, the suggestions, and the limit and maximum instalment
    // with their committed and available amounts.
    QTreeWidget* tvPontos;
    QPlainTextEdit* DBSugestoes;
    QLineEdit *DBLIMMAX, *DBPREMAX, *DBLIMCOM, *DBLIMDIS, *DBPRECOM, *DBPREDIS;
    TZRecordViewPanel* rvClienteTP;

    // Window state.
    bool Editando() const { return m_editando; }
    bool NovoParceiro() const { return m_novo; }
    bool NomeUnido() const { return m_nomeUnido; }
    bool CreditScoreAtivo() const { return m_creditScore; }
    int NumeroEndereco() const { return m_numeroEndereco; }
    int PermissaoContaCorrente() const { return m_permissaoCC; }
    // What the main window's scratch record receives (address type, plan and seller keys).
    QString TmpDesend, TmpFilCodPla, TmpFilCodVen;

    // Operations.
    void DefineEdicao(bool editando);
    bool PodeAlterarParceiro();
    void DefineParceiroFilial(bool filial);
    void LeCliente(bool novo);
    void EditCodigoExit();
    void btnBuscaClick();
    void BtnNovoClick();
    void btnDesfazClick();
    void btHistoricoClick();
    void FicharioChange(int indice);
    bool ExisteLocalidade(const QString& tipo, const QString& cidade, const QString& bairro, const QString& estado);
    void MensagemInscricaoEstadual(const QString& inscricao, const QString& estado, QString& mensagem);
    bool PodeRemoverPlaca(const QString& placa);
    bool DefineUsuarioProspeccao(const QString& apelido);
    bool PodeAlterarDocumentoContato();
    // Person type, marital status, names.
    void DBFLGTIPChange();
    void DBFLGTIPCloseUp();
    void DBESTCIVCloseUp();
    void DBESTCIVChange();
    void DBFLGTIPExit();
    void DBCODPAIExit();
    void cb_TipoEntidadeCloseUp();
    void DBNAODIVClick();
    void DBDESCONExit();
    void UnirNome(bool unir);
    void LimpaDadosConjuge();
    void MostraTemposSpc();
    void AtualizaTituloContatos();
    void DestacaCamposObrigatorios();
    // Addresses.
    void IncluiEndereco();
    void ExcluiEndereco();
    void DesativaEndereco();
    void AtualizaBotaoDesativaEnd();
    void MostraEnderecoAtual();
    void DBDESENDCloseUp();
    void Brasileira(bool somenteMostra, bool brasileira);
    void DBCODPAI_ENDExit();
    void PreencheMunicipio();
    void BuscaCepEndereco(bool limpa);
    void btnBuscaCEPCliClick();
    void DBCODLOGCliExit();
    void cbUFChange();
    void cbUFExit();
    void DBCODIBGDropDown();
    void DBCODIBGCloseUp();
    void PreencheComboAR();
    void MostraMarcaAR();
    QString ObtemDescricaoAR(const QVariant& codarc);
    void DBREGARCloseUp();
    void DBENDPRIDropDown();
    void DBENDPRICloseUp();
    void CarregaEnderecoLim();
    void FiltraEnderecoTP();
    void MostraRegiao();
    void FicharioEndChange();
    // Documents.
    void EditDocChange();
    void DBNUMDOCEnter();
    void DBNUMDOCExit();
    void DBNUMDOCENDExit();
    void VerificaCRC(const QString& tipoPessoa);
    void LimpaInscricaoEnderecos();
    void CopiaInscricaoEndereco();
    void bt_ConsultaDocumentoClick();
    void PreencheDadosConsulta(const TConsultaCNPJ* cnpj, const TConsultaCPF* cpf);
    QString DocumentoAoEntrar() const { return m_docEntrada; }
    // Delivery hours.
    void CarregaDisponibilidade();
    void PreencheSelecaoHoras(const QString& texto);
    // Current account.
    void TabContaCorrenteShow();
    void HabilitaContaCorrente(bool podeEditarLimites);
    void btIncluiLimiteClick();
    void btExcluiLimiteClick();
    void gdlimcccRowChanged();
    bool LimiteComChave() const;
    void tbPortadIncluiClick();
    void tbExcluirPortadClick();
    void btIncluiFatClick();
    void btExcluiFatClick();
    void DBGLOBALCloseUp();
    // The error lines of the bearers per branch (empty when all are valid).
    QString ValidaPortadoresFilial();
    // Vehicles.
    QPushButton *btIncluiVeiculo, *btExcluiVeiculo, *bt_Inverter, *bt_Marca, *bt_Desmar;
    QMenu *pm_InvVei, *pm_MarVei, *pm_DesVei;
    void btIncluiVeiculoClick();
    void btExcluiVeiculoClick();
    // modo 0 inverts, 1 ticks, 2 unticks a switch column (NACION, TRAFEG, VEIATI) in every row.
    void MarcaColunaVeiculos(const QString& campo, int modo);
    // Plates of other partners' vehicles taken over in this edit (they leave at the save).
    const QStringList& PlacasTransferidas() const { return m_placasTransferidas; }
    // Contacts and spouse.
    void btIncluiParentesClick();
    void btExcluiParentesClick();
    // Links the spouse's partner record (empty branch and code: the search dialog) and
    // copies the spouse's data.
    void VinculaConjuge(const QString& filial, const QString& codigo);
    QToolButton* btBuscaConjuge = nullptr;
    // SPC: the flags normalised when the tab shows.
    void Ficha4Show();
    // Credit limit and credit score.
    void CarregaCreditScore();
    void CreditScoreShow();
    void Ficha3Show();
    void DBVALOR1Exit();
    void DBLIMMAXChange();
    void RecalculaDisponivel(QLineEdit* maximo, QLineEdit* comprometido, QLineEdit* disponivel);
    // Presentation.
    void AjustaEstadoFichas(bool editando);
    void BloqueiaCamposSemPermissao();
    // Save: the OK command and the check-and-write it runs (true only when written).
    void OKBtnClick();
    bool GravaParceiro();
    // Save-and-print: the menu's choices, the mode, the template chosen (empty: the report
    // holder's own layout), the picture number the OK button shows (50 save, 33 save and
    // print) and the sheet query of the partner in the key fields.
    void MenuItemSalvaClick();
    void MenuPadraoClick(const QString& modelo = QString());
    bool ImprimeAposGravar() const { return m_imprimir; }
    QString ModeloFicha() const { return m_modeloFicha; }
    int ImagemOk() const { return m_imagemOk; }
    void MontaConsultaFicha(TZQuery* query) const;
    bool TemVinculo() const;
    // Roles: the boxes' rules, who may change them, the letters read at the load.
    void HabilitaPapeis();
    void cBoxClienteClick();
    void cBoxUsuariosClick();
    void cBoxFornecedorClick();
    void ck_pedeleClick();
    void cBoxTransportadorClick();
    QString PapeisCarregados() const { return m_papeis; }
    const QList<TReferenciaPapel>& MapaReferenciasPapel() const { return m_mapaPapeis; }
    // Deactivation: the reasons' menu, the button, the flip and how the state shows.
    void PreencheMotivosInativacao();
    void btnDesativaClick();
    void AlternaSituacao(const QVariant& motivo);
    void MostraSituacao();
    // What the save runs after its commit, set by the windows that own them: the customer
    // questionnaire (a failure only warns) and the purchase-simulation update.
    static std::function<void(const QString& filial, const QString& codigo)> AbreQuestionario;
    static std::function<void()> AtualizaSimulacao;

    // Whether any partner dataset holds changes (the undo and close questions).
    bool HaAlteracoes(bool fechamento) const;

    // Agreements, preferred delivery addresses, bonus rules and fidelity
    // (ZVFCDPARAcordos.cpp).
    QPushButton *btAddDes, *btDelDes, *btIncluiEndPref, *btExcluiEndPref, *tbIncluiBonus, *tbExcluiBonus;
    QLabel* MemoFidelizacao;
    void btAddDesClick();
    void btDelDesClick();
    bool LocalizaReferenciaAcordo(const QString& referencia);
    void AjustaTitulosClasses();
    void btIncluiEndPrefClick();
    void btExcluiEndPrefClick();
    void tbIncluiBonusClick();
    void tbExcluiBonusClick();
    void PreencheComboIMG();
    void fcTreeComboChange();
    // The financial sub-tabs (pg_fin): bank accounts, electronic-order settings, the partner
    // references, CNAE, the sales combos, credit references and observations
    // (ZVFCDPARFinanceiro.cpp).
    QTabWidget* pg_fin;
    QWidget *ts_FinGeral, *ts_ContasBancarias, *ts_Fidelizacao, *ts_FinBonus, *ts_ReferenciaCredito;
    TZGrade *gd_cbp, *gd_RefCredito;
    QPushButton *bt_incluir, *bt_excluir, *bt_inc, *bt_del, *tb_NovoRFC, *tb_ExcluiRFC, *btnAddObs;
    QLineEdit *ed_SenhaFTP, *ed_desc_codnae, *cd_CodFia, *edCodgui, *DBMAXBON, *DBVENBON, *edOBSOUT;
    QComboBox *cb_FilFia, *edFilgui;
    QToolButton *btBuscaVin, *btBuscaFia, *btBuscaGui;
    QWidget* tbObs;
    void pg_finChange();
    void bt_incluirClick();
    void bt_excluirClick();
    void bt_incClick();
    void bt_delClick();
    bool ConfirmaExclusaoMeuCodigo();
    void LocalizaVinculo(QString& filial, QString& codigo);
    void LocalizaIndicadorPadrao(QString& filial, QString& codigo);
    void ConfirmaFiador(QString& filial, QString& codigo);
    bool DefineCNAE(const QString& entrada);
    // The CNAE window hands its entries to this window (the last one that plugged itself in);
    // unplugged only by the window that is plugged.
    void LigaCNAE();
    void DesligaCNAE();
    void MostraDescricaoCNAE(const QString& codigo);
    void ed_codcnaeExit();
    void tb_NovoRFCClick();
    void tb_ExcluiRFCClick();
    void HabilitaObservacao(bool livre);
    void btnAddObsClick();
    // The personalised tab (pharmacy, own columns, characterisation), prospecting, picture
    // and registration date (ZVFCDPARPersonalizado.cpp).
    QTabWidget* pc_Personalizado;
    QWidget *ts_Farmacia, *ts_Campos, *ts_caracterizacao;
    TZGrade *grdoe, *grdru;
    QPushButton *btIncluiDoenca, *btExcluiDoenca, *btIncluiRemedio, *btExcluiRemedio;
    QLabel* IMGCLI;
    QLineEdit* DBDATOPE;
    void ConfiguraFichaPersonalizada(bool somenteNumeracao);
    void ConfiguraPersonalizadoEndereco(bool somenteLayout);
    bool CaracterizacaoParceiroEmUso() const { return m_caracterizacaoEmUso; }
    bool CaracterizacaoEnderecoEmUso() const { return m_caracterizacaoEndEmUso; }
    void MostraUsuarioProspeccao();
    void IMGCLIDblClick();
    void DBDATOPEExit();
    void PesquisaDoenca();
    void PesquisaRemedio();

    // The characterisation frames: the partner's (use 'C') on the page "Caracterização" and
    // the current address's (use 'E') on the address page "Personalizado".
    TfrmCaraterizacaoCadastro *frmCaraterizacaoCadastro1, *frmCaraterizacaoCadastro2;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    // The screen, one area, tab or group at a time (ZVFCDPAR.cpp).
    void MontaAreaChave(QVBoxLayout* raiz);
    void MontaBarraBotoes(QVBoxLayout* raiz);
    void MontaPainelPrincipal(QVBoxLayout* raiz);
    void MontaAbaIdentificacao();
    void MontaDadosIdentificacao(QGridLayout* id, int& linha);
    void MontaGrupoConjuge(QGridLayout* id, int& linha);
    void MontaGruposCadastro(QGridLayout* id, int& linha);
    void MontaGruposCredito(QGridLayout* id, int& linha);
    void MontaAbaFinanceiro();
    void MontaFinanceiroGeral();
    void MontaFinanceiroVendas();
    void MontaFinanceiroCompras();
    void MontaPaginasSpc();
    void MontaAbaParentes();
    void MontaAbasGrades();
    void VinculaCamposCliente();
    void LigaRegrasTela();
    void Criacao();
    void Mostra();
    void LePermissoes();
    // The steps of LeCliente (ZVFCDPAR.cpp).
    void IniciaCarga();
    void IniciaNovoCliente(const QString& filial, const QString& codigo);
    bool AbreClienteExistente(const QString& filial, const QString& codigo);
    void CarregaIdentificacao(const QString& filial, const QString& codigo);
    void CarregaEnderecosContatos();
    void CarregaAbasCliente();
    void AjustaTelaCarregada();
    void MostraCliente();
    void CarregaPapeis();
    void MostraFidelidade();
    void RegraFornecedor();
    void PosicionaPainelConjuge();
    void AplicaTipoPessoaFisica(bool fisica);
    void CorTipoDesconto();
    void VoltaIdentificacao(const QString& mensagem);
    bool SomenteDigitos(QObject* objeto) const;
    void Centraliza();
    QString FlgTipCombo() const;
    QString EstCivCombo() const;
    QString Campo(const char* nome) const;
    void EditaCliente();
    void Grava(const char* campo, const QVariant& valor);
    void MontaAbaEnderecos();
    // Enter and exit rules of the address and document controls; true when w has one.
    bool FocoEnderecoDocumento(QWidget* w, bool entrada);
    void LigaAbaEnderecos();
    void EditaEndereco();
    QString CampoEnd(const char* nome) const;
    void GravaEnd(const char* nome, const QVariant& valor);

    TdmParceiro* m_dm;
    bool m_editando = false;
    bool m_novo = false;
    bool m_nomeUnido = false;
    bool m_creditScore = false;
    bool m_imprimir = false;
    bool m_carregando = false;
    bool m_regraEstadoCivil = true;
    bool m_mostrada = false;
    bool m_fechando = false;
    bool m_caracterizacaoCarregada = false;
    bool m_usuarioMarcado = false;
    int m_numeroEndereco = 1;
    bool m_mostrandoEndereco = false;
    QString m_filtroEnderecoTP;
    QString m_docEntrada;
    ZVBuscaCep* m_buscaCep = nullptr;
    int m_permissaoCC = 45;
    QString m_papeis;
    QList<TReferenciaPapel> m_mapaPapeis;
    bool m_isentoPadrao = false;
    void MontaControlesGravacao();
    void MontaMenuGravacao();
    void DefineImagemOk(int imagem);
    void ImprimeFicha();
    QString m_modeloFicha;
    int m_imagemOk = 50;
    void MontaAbaContaCorrente();
    void MontaAbaCreditScore();
    void MontaAbaSpc();
    void MontaAbaContatos();
    void MontaAbaVeiculos();
    bool VeiculoIntocado();
    void grVeiculoFieldChanged(const QString& campo);
    void SalvaVeiculos();
    bool m_mudandoVeiculo = false;
    QStringList m_placasTransferidas;
    void ContatosAbertos();
    // The keys of the contacts and vehicles grids; true when taken.
    bool TeclaGrade(QWidget* grade, QKeyEvent* k);
    bool m_vinculandoConjuge = false;
    int m_ultimoContato = 0;
    QComboBox* cbTEM_TC = nullptr;
    QList<QCheckBox*> m_marcasSpc;
    QList<QComboBox*> m_ocupacoesSpc;
    void PreparaCredito();
    QString m_valor1Carregado;
    void AbreContaCorrente();
    void DefineListasContaCorrente();
    bool ContaCorrenteEditavel();
    QString m_limiteFiltrado; // TIPCCC|CODCLI|FILCLI of the limit whose bearers are shown
    void RestauraAposFalha(bool uneNome);
    // The steps of GravaParceiro (ZVFCDPARGrava.cpp), in their order; false stops the save.
    struct TEstadoGravacao;
    bool IniciaGravacao(TEstadoGravacao& s);
    void AplicaPadroesParceiro(TEstadoGravacao& s);
    void VerificaContaCorrente(TEstadoGravacao& s);
    void VerificaConsumidorRevenda(TEstadoGravacao& s);
    bool VerificaPessoaFisica(TEstadoGravacao& s);
    void VerificaNomes(TEstadoGravacao& s);
    bool VerificaCodigoAlternativo(TEstadoGravacao& s);
    void VerificaIdentificacao(TEstadoGravacao& s);
    void VerificaVinculoFiador(TEstadoGravacao& s);
    bool VerificaCamposConfiguraveis(TEstadoGravacao& s);
    void VerificaDadosPessoais(TEstadoGravacao& s, int tipo, int estciv);
    void VerificaContatosAdicionais(TEstadoGravacao& s);
    void VerificaDocumentosConfiguraveis(TEstadoGravacao& s, int tipo);
    bool VerificaCamposEnderecos(TEstadoGravacao& s);
    bool VerificaMarcaRetornoCorreio(TEstadoGravacao& s);
    void VerificaTamanhoObservacoes(TEstadoGravacao& s);
    void VerificaProspeccao(TEstadoGravacao& s);
    void VerificaEnderecosAtivos(TEstadoGravacao& s);
    void VerificaColunasPersonalizadas(TEstadoGravacao& s);
    void VerificaPapeisRemovidos(TEstadoGravacao& s);
    void VerificaVeiculos(TEstadoGravacao& s);
    void VerificaRegrasBonus(TEstadoGravacao& s);
    void VerificaEnderecosPreferenciais(TEstadoGravacao& s);
    void VerificaAcordosComerciais(TEstadoGravacao& s);
    bool VerificaCaracterizacao(TEstadoGravacao& s);
    bool DecideGravacao(TEstadoGravacao& s);
    bool ConfirmaIdentificacao(TEstadoGravacao& s);
    bool VerificaContasBancarias(TEstadoGravacao& s);
    void GravaNoBanco(TEstadoGravacao& s);
    void ConcluiGravacao(TEstadoGravacao& s);
    void MostraNomeGravado(bool uneNome);
    QString m_docValidacao, m_filValidacao, m_codValidacao;
    QString m_chaveVinculo, m_chaveIndicador, m_chaveFiador;
    QStringList m_limitesApagados, m_itensApagados;
    QList<QPointer<QWidget>> m_bloqueadosFilial;
    // Permissions read when shown.
    void MontaComplementos();
    void MontaAcordos();
    void MontaFinanceiroComplementos();
    void MontaContasBancarias();
    void MontaBonusFinanceiro();
    void MontaMeuCodigo();
    void MontaReferenciasParceiro();
    void MontaCnae();
    void MontaReferenciasCredito();
    void MontaObservacoes();
    void MontaPersonalizado();
    // The window's show and the partner load call these for the parts above.
    void PreparaComplementos();
    void CarregaComplementos();
    void MostraReferenciasParceiro();
    bool AcordoEmBranco();
    bool BonusEmBranco();
    void AcordoAlterado(const QString& campo);
    void BonusAlterado(const QString& campo);
    void ContaBancariaAlterada(const QString& campo);
    void EnderecoPreferencialAlterado(const QString& campo);
    void ResolveReferencia(int qual, QString filial, QString codigo);
    void SaiCodigoReferencia(int qual);
    void ComboVendasAlterado(QComboBox* combo);
    bool m_mudandoAcordo = false, m_mudandoBonus = false, m_mudandoConta = false, m_mudandoPreferencial = false;
    bool m_postandoRFC = false;
    QString m_referenciaAcordo;
    int m_ultimaReferencia = 0;
    bool m_caracterizacaoEmUso = false, m_caracterizacaoEndEmUso = false;
    QString m_filialVinculo, m_codigoVinculo, m_filialIndicador, m_codigoIndicador, m_filialFiador, m_codigoFiador;
    QString m_textoPlano, m_textoPortador, m_textoVendedor;
    bool m_p148 = false, m_p155 = false, m_p156 = false, m_p157 = false, m_p158 = false, m_p159 = false,
         m_p160 = false, m_p164 = false, m_p193 = false, m_p393 = false;
};

extern TfrmParceiro* frmParceiro;
