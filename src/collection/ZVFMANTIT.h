#pragma once
// TfrmManTitulo, "Manutenção de Cobrança Escritural": searches collection titles, shows their
// customer, instructions and bank returns, edits and marks them, validates the pending
// instructions and saves; from here the remittance is written, a return read, files
// regenerated and the collection component reached. Data and rules: TdmManTitulo.
//
// Two marks gate the remittance: validated (a validation without blocking problems) and
// saved (a successful save); a search, a discard or opening the remittance clears both.
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TZGrade;
class TdmManTitulo;
class TCobreBemFiltro;
struct TPainelTitulos;

// The collection component: installed when its setting is on and its window exists.
bool ComponenteCobrancaInstalado();
// The mode handed to the component's window: 0 remittance, 1 bank slips, 2 reading a bank
// file, 3 the button itself.
extern int ModoCobreBem;

class TfrmManTitulo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmManTitulo(QWidget* pai = nullptr, TdmManTitulo* dm = nullptr);
    ~TfrmManTitulo() override;
    TdmManTitulo* Dm() const { return m_dm; }

    // Search panel: value criteria (check box and editor), states, date pairs and flags.
    QCheckBox *chkFilialDoc, *chkECF, *chkSerie, *chkNumero, *chkParcela, *chkCliente, *chkPortador, *chkBanco,
        *chkAgencia, *chkConta, *chkCarteira, *chkEspecie;
    QComboBox *cbFilialDoc, *cbCliFilial, *cbPortador, *cbBanco, *cbCarteira, *cbEspecie;
    QLineEdit *edECF, *edSerie, *edNumero, *cdCliCodigo, *edCliNome, *edAgencia, *edConta;
    QAction* acCliCodigo;
    QSpinBox* spParcela;
    QCheckBox *ckAberto, *ckPago, *ckInconsistente, *ckCancelado, *ckProtestado;
    QCheckBox* chkDatas[6];
    QDateEdit *dtDe[6], *dtAte[6];
    QCheckBox *ckRetornoProblemas, *ckRetornoRejeicoes, *ckNuncaEnviado, *ckEnvioPendente;
    QWidget* pnFiltros;

    QToolButton *sbPesquisar, *sbCancelar, *sbValidar, *sbGerar, *sbLer, *sbRegerar, *sbDesfaz, *sbOk, *btCobreBem,
        *bt_Inverter, *bt_Enviar, *bt_NaoEnviar, *btnFinanceiro, *sbProtestar;
    QCheckBox* ckAceite;
    TZGrade *gdTitulos, *gdInstrucoes, *gdRetornos;
    QTabWidget* pgDetalhes;
    QWidget* pgCliente;
    QLabel *lbEndereco, *lbNome, *lbSobrenome, *lbCep, *lbCidade, *lbUf, *lbParceiro;
    // Detail editors of the current title (bound to the list's fields).
    QComboBox *cbCodPrt, *cbCodBai, *cbCodMor, *cbCodDes, *cbCarteiraTit, *cbEspecieTit, *cbSituacao;
    QLineEdit *edPrzPrt, *edPrzBai, *edJurMor, *edJurDes, *edNosNum, *edAgeCob, *edDigCob;
    QDateEdit *dtDatMor, *dtDatDes;

    bool Validado() const { return m_validado; }
    bool Gravado() const { return m_gravado; }
    const TCobreBemFiltro* Filtro() const { return m_filtro.get(); }

    QString MontaFiltro();
    void sbPesquisarClick();
    void sbCancelarClick();
    void sbValidarClick();
    void sbOkClick();
    void sbDesfazClick();
    void sbGerarClick();
    void sbLerClick();
    void sbRegerarClick();
    void btCobreBemClick(const QString& item);
    void MarcaTodos(int modo);
    void sbProtestarClick();
    void ckAceiteClick();
    void btnFinanceiroClick();
    // The customer criterion: leaving the code, or the dialog (empty code).
    void cdCliCodigoExit();
    void BuscaCliente(const QString& filial, const QString& codigo);
    // Moving to a title: read-only rows, the protest button, the customer, returns and
    // instructions of the title, the "Aceite" box.
    void AtualizaTitulo();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void MontaPainel();
    void MontaPaginaFatura(QWidget* p);
    void MontaPaginaTitulo(QWidget* p);
    void MontaPaginaRemessa(QWidget* p);
    void MontaBotoes();
    void MontaGrade();
    void MontaDetalhes();
    void MontaPaginasTitulo();
    void MontaPaginaCliente(QWidget* cliente);
    void MostraCliente();
    // The detail editors enabled (window colour) or not (button face).
    void Habilita2(bool sim);
    // The protest type and term follow the protest state.
    void MostraProtesto(bool protestado);
    void LigaCriterios();
    void HabilitaFiltros(bool sim);
    void EstadoListado(bool listado);
    void AtualizaRodapes();
    TPainelTitulos Painel() const;
    QToolButton* Botao(const char* nome, const QString& texto, const QString& dica = QString());

    TdmManTitulo* m_dm;
    std::unique_ptr<TCobreBemFiltro> m_filtro;
    bool m_validado = false, m_gravado = false;
    bool m_movendo = false;
    bool m_mostrada = false;
    bool m_buscandoCliente = false;
};
