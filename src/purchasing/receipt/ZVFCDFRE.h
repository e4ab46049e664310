#pragma once
// TfrmFrete: the MDI window "Registro de Fretes" (component name "frmFrete", opened by the
// menu action acComFre for permission 109). Purchase staff type a carrier's bill key
// (carrier, series, subseries, number): its exit opens the saved bill or starts a new one
// with its defaults; the purchases the freight carried are attached through the
// multi-selection purchase dialog only (each one checked by AdicionaCompra), and O&K (F12)
// checks the bill (ZVUCDFRE.h) and saves it with all its links in one transaction, the
// freight cost spread over the purchased items (TdmFrete::RateioFretes).
//
// States: key entry (no bill), new bill, saved bill (only the controls whose Tag is 1 or more
// stay writable; kind, method, purchases and instalments fixed), saved cancelled bill (only
// O&K and Desfaz act). HabilitaEdicao moves between them.
//
// After a new bill is saved, a branch with an ICMS-substitution-on-freight profile (CODSTF)
// and purchases whose ST total is above 0 get the payable offered through the payables
// title window; until that window exists, the seam DefineTituloFrete receives the call.
#include "ZVUCurrency.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TZGrade;
class TZQuery;
class QResizeEvent;
class TZRichEdit;
class TdmFrete;
struct TChaveFrete;
struct TDadosVerificacaoFrete;
struct TPerfilSTFrete;

class TfrmFrete : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFrete(QWidget* pai = nullptr, TdmFrete* dm = nullptr);
    ~TfrmFrete() override;

    TdmFrete* Dm() const { return m_dm; }

    // Key strip and tool buttons.
    QComboBox* EditFilial;
    QLineEdit *EditCodigo, *edNroSerie, *edSubserie, *edNroNota;
    QToolButton* btCodigo;
    QLabel *lbFatura, *lbFatNumNot;
    QToolButton *btFinanceiro, *btBusca, *btDesfaz, *BtDesativa, *btOK;
    // Partner strip.
    QWidget* pnParceiro;
    QLabel *imgParceiro, *imgEstado;
    QLineEdit *DBNOMCLI, *DBULTNOM;
    QComboBox* cbEndereco;
    QGroupBox *ckSemCompromisso, *rgRateio;
    QRadioButton *rbConhecimento, *rbConhecimentoFatura, *rbPeso, *rbValor;
    // Body.
    QTabWidget* Fichario;
    QGroupBox *gbTotais, *gbClassificacao, *gbFiscais, *gbOutros;
    QLineEdit *DBVLRTOT, *DBOUTTAX, *DBDESCON, *DBVLRLIQ;
    QComboBox *DBCODMOE, *DBCODSET, *cbConta;
    QComboBox *DBUFNOTA, *DBCODCFO, *DBTIPFRE, *DBCODTRI, *DBNATFRE, *DBSITPIS, *DBSITCOF, *DBNATBCC;
    QLineEdit *DBESPDOC, *DBCHAVEA;
    QDateEdit *DBDATCMP, *DBDATOPE;
    QLineEdit *DBPERFRE, *DBBASFRE, *DBICMFRE, *DBOUTICM, *DBISEICM;
    QComboBox* DBTIPTRP;
    TZGrade* GridParcelas;
    QToolButton *btInsereParcela, *btApagaParcela, *btParcelar;
    QLineEdit *DBVLTXJU, *DBVLTXMU;
    QComboBox *DBINCOJU, *DBINTPJU, *DBMOEJUR, *DBINTPMU;
    TZGrade* GridItens = nullptr;
    QToolButton *btInsereItens, *btApagaItens;
    TZGrade *GridCTR, *GridCentroCusto;
    QComboBox* lkContaCentro;
    QToolButton *btInsereCTR, *btApagaCTR, *btInsereCusto, *btApagaCusto;
    TZRichEdit *DBOBSFAT, *DBOBSERV;

    Currency TotalCompras() const { return m_totalCompras; }
    Currency TotalParcelas() const { return m_totalParcelas; }
    // The text of "Valor do Frete" when the field was last entered (plain number).
    QString FreteAoEntrar() const { return m_freteAoEntrar; }

    // Operations.
    void HabilitaEdicao(bool editando, bool novo);
    bool CarregaFrete();
    bool GravaFrete();
    void btOKClick();
    void btDesfazClick();
    void btBuscaClick();
    void BtDesativaClick();
    void ValidaTransportadora(const QString& filial, const QString& codigo);
    void AdicionaCompra(const QString& filial, const QString& sequencia);
    void AtualizaValoresCorrigidos();
    void DBVIRTUALCustomDlg();
    void btInsereItensClick();
    void btApagaItensClick();
    void LeTipoRateio();
    // Instalments: numbers and total, the due-date order, "Parcelar".
    void NumeraParcelas();
    bool VencimentosEmOrdem() const;
    void btCondCompraClick();
    // The net value from freight, insurance and discount (on leaving those fields).
    void CalcVlrLiqExit();
    // The chosen account's default cost-centre split (the document's TITCTA changed).
    void SrcCompraDataChange();
    void DefineUnidadeNegocioPadrao();
    void CalculaICMSFrete();
    void HabilitaNATBCC();
    void btnFinanceiroClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* e) override;
    void AjustaMetades();

private:
    void MontaTela();
    QWidget* MontaGeral();
    QWidget* MontaParcelas();
    QWidget* MontaCompras();
    QWidget* MontaRateios();
    void FormCreate();
    void FormShow();
    void PreencheCombos();
    void Vincula();
    bool FormKeyDown(int tecla);
    bool PodeFechar();
    bool TemPendencias() const;
    void EditCodigoExit();
    void edSubserieExit();
    void edNroNotaExit();
    void EnderecosPadrao(bool comEstado);
    void NovoDocumento(const TChaveFrete& chave);
    void CarregaCentrosSalvos();
    void MostraEstado();
    void ckSemCompromissoClick();
    void cbContaChange();
    void MostraConta();
    void AtualizaRodapes();
    void DescartaLinhaCompra();
    void FechaLinhaCompra();
    TDadosVerificacaoFrete DadosVerificacao() const;
    TChaveFrete ChaveMostrada() const;
    void TrataErroGravacao(const class Exception& e);
    void DesligaEventosDocumento(bool desliga) { m_eventosDocumento = !desliga; }
    void CampoDinheiroEnter(QLineEdit* campo);
    void dt_EmissaoExit();
    void DBDATOPEExit();
    void ed_EndForChange(int indice);
    void PageControlChange();
    void GridParcelasUpdateFooter();
    void btInsereParcCompraClick();
    void btApagaParcCompraClick();
    // The cost-centre (business-unit) grid: values and percentages in step, footers.
    void CentroFieldChanged(TZGrade* grade, TZQuery* q, const QString& campo);
    void CentroUpdateFooter(TZGrade* grade, TZQuery* q);
    void CalculaPercentuaisCentros(TZGrade* grade, TZQuery* q, Currency total);

    TdmFrete* m_dm;
    bool m_mostrada = false;
    bool m_eventosDocumento = true;
    bool m_abrindo = false;
    bool m_eventosParcelas = true;
    bool m_eventosCentros = true;
    Currency m_totalCompras, m_totalParcelas;
    QString m_freteAoEntrar, m_freteAoSair;
    QWidget *m_abaRateios = nullptr, *m_abaObservacoes = nullptr;
    QGroupBox *m_grupoCTR = nullptr, *m_grupoFatura = nullptr;
};

// The payables title window's PreparaTituloFrete (the ST payable of a freight bill): until
// that window exists, this seam receives the freight window, the branch's ST profile and the
// ST total.
using TTituloFrete = std::function<void(TfrmFrete&, const TPerfilSTFrete&, Currency)>;
void DefineTituloFrete(TTituloFrete titulo);
