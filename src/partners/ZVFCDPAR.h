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

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTextEdit;
class QToolButton;
class TZGrade;
class TZQuery;
class TZRecordViewPanel;
class TZRichEdit;
class TdmParceiro;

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
    QPushButton *btnBusca, *btnDesfaz, *btnProtege, *BtnNovo, *btHistorico, *btnOK;
    QToolButton* btDesativa;
    QMenu *pm_Desativa, *pm_Salvar;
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
    QList<QCheckBox*> CaixasPapeis; // the ten roles, in the order of their letters
    QGroupBox *gbConjuge, *gbCodConjuge, *gbCategorias, *gbVinculo, *gbCodExt, *gbDatas, *gbProspeccao, *gbLimite;
    QWidget* pnConjuge;
    QLineEdit *DBCONJUGCli, *DBDOCCON, *DBNASCONCli, *DBDDTCON, *DBTELCON, *DBDDCCON, *DBCELCON, *DBE_MCON, *DBFILCON,
        *DBCODCON;
    QPushButton* btCNAE;
    // Addresses.
    TZGrade *grEnderecos, *grEndPref;
    QWidget* tbEndPref;
    QLineEdit *DBNUMFON, *DBEMAIL, *DBNUMCEL, *DBESTADO, *DBNOMCID, *DBCODIBG, *DBENDERE, *DBNUMERO, *DBCODCEP,
        *DBCODLOG, *DBINSEST_END, *DBCGC_END, *DBINSMUN;
    QLabel *lbINSEST_END, *lbCGC_END, *lbINSMUN, *lbNUMCEL, *lbEMAIL;
    QComboBox *cbPaisEndereco, *cbEnderecoPrincipal, *cbRetornoCorreio;
    QPushButton *btIncluiEndereco, *bt_desativaend;
    TZRecordViewPanel* rvEnderecoTP;
    // Financial.
    QWidget* pnFinanceiro;
    QComboBox *cbPlano, *cbPortador, *cbVendedor, *DBTIPDES;
    QLineEdit* DBDESCON;
    QGroupBox* gb_ObsFornecedor; // shown for suppliers by the roles
    TZRichEdit* DBOBSFOR;        // OBSFOR: RTF shown as plain text
    // SPC.
    QStackedWidget* pcSPC;
    QGroupBox* gbConjugeSPC;
    // Relatives and contacts.
    QGroupBox* gbContatos;
    TZGrade* grParentes;
    QPushButton *btIncluiContato, *btExcluiContato;
    // Other tabs.
    TZGrade *grVeiculos, *grLimites, *grBonus, *grAcordos, *grSugestoes, *grMeuCodigo;
    QWidget *tbVeiculos, *tbBonus, *tbAcordos, *pnContaCorrente;
    TZRichEdit* DBOBSERV; // OBSERV: RTF shown as plain text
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
    void AtualizaTituloContatos();
    void DestacaCamposObrigatorios();
    // The first address of a partner without one (stand-in for the address include).
    void IncluiEndereco();
    // Whether any partner dataset holds changes (the undo and close questions).
    bool HaAlteracoes(bool fechamento) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MontaTela();
    void Criacao();
    void Mostra();
    void LePermissoes();
    void MostraCliente();
    void CarregaPapeis();
    void MostraFidelidade();
    void RegraFornecedor();
    void PosicionaPainelConjuge();
    void AplicaTipoPessoaFisica(bool fisica);
    void CorTipoDesconto();
    void VoltaIdentificacao(const QString& mensagem);
    void LimpaInscricaoEnderecos();
    bool SomenteDigitos(QObject* objeto) const;
    void Centraliza();
    QString FlgTipCombo() const;
    QString EstCivCombo() const;
    QString Campo(const char* nome) const;
    void EditaCliente();
    void Grava(const char* campo, const QVariant& valor);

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
    int m_permissaoCC = 45;
    QString m_papeis;
    QString m_docValidacao, m_filValidacao, m_codValidacao;
    QString m_chaveVinculo, m_chaveIndicador, m_chaveFiador;
    QStringList m_limitesApagados, m_itensApagados;
    QList<QPointer<QWidget>> m_bloqueadosFilial;
    // Permissions read when shown.
    bool m_p148 = false, m_p155 = false, m_p156 = false, m_p157 = false, m_p158 = false, m_p159 = false,
         m_p160 = false, m_p164 = false, m_p193 = false, m_p393 = false;
};

extern TfrmParceiro* frmParceiro;
